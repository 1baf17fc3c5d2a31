// Reader trees for the vehicle tests, compiled from text by the project's
// own compiler, freed when they go.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qReader/qRdr.h"
#include "tools/qrd/qrd_text.h"

struct RdrTreeFree {
  void operator()(QRdrNode* tree) const { qRdrFree(tree); }
};
using RdrTree = std::unique_ptr<QRdrNode, RdrTreeFree>;

inline RdrTree CompileTree(const std::string& text) {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(qrdCompile(text, "test.qrd", &bytes, &error)) << error;
  RdrTree tree(qRdrNodeNew(0, 1));
  EXPECT_GT(qRdrRead(bytes, tree.get()), 0);
  return tree;
}
