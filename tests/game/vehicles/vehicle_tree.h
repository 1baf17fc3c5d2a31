// Reader trees for the vehicle tests, compiled from text by the project's
// own compiler, freed when they go.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/vehicles/PlayerSetup.h"
#include "qClass/kwNode.h"
#include "qClass/kwWorld.h"
#include "qModel/kModel.h"
#include "qReader/qRdr.h"
#include "qUtil/qUtlList.h"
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

// A scene of 512 node records with the model pools, nothing saved, and an
// empty set-up over its new world.
inline Node* OpenSetupScene() {
  qListPoolInit(256);
  kwSetSaveEnable(0);
  kwSetNodeArraySize(512);
  EXPECT_EQ(kwNodeArrayInit(), 0);
  kModInit();
  kModModel3DPoolInit();
  Node* world = kwWorldNew();
  g_setup = {};
  g_setup.world = world;
  g_setup_options = {};
  return world;
}
