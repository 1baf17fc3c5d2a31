// The engine keywords over a live scene: a fresh node pool, model library
// and texture table per test on a 5-6-5 software screen, in the scratch
// directory of InterpTest.
#pragma once
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine_scene.h"
#include "interp_fixture.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qImage/qImgTexture.h"
#include "qInterp/qInterpKeywords.h"
#include "qModel/kModel.h"
#include "qVideo/qVideo.h"

class KeywordTest : public InterpTest {
 protected:
  void SetUp() override {
    InterpTest::SetUp();
    scene_.emplace(EngineSceneOptions{.node_pool = 256});
    qInterpKeywordState = {};
  }
  void TearDown() override {
    scene_.reset();
    qInterpKeywordState = {};
    InterpTest::TearDown();
  }

  static Node* Find(const char* name) { return kwListFindNode(KW_LIST_ALL, name); }

  // Runs the lines through the interpreter's own text path, as a script.
  int Run(const std::string& text) { return RunText(in, text); }

  RecordingInterp in;
  std::optional<EngineScene> scene_;
};

// Whether text holds part.
inline bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
