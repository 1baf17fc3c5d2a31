// The engine keywords over a live scene: a fresh node pool, model library
// and texture table per test on a 5-6-5 software screen, in the scratch
// directory of InterpTest.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "app/qAppSettings.h"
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
    qVidHardwareMode = 0;
    qVidSetPixelFormat(5, 6, 5, 0xF800, 0x07E0, 0x001F);
    qImgFreeAll();
    kModModel3DPoolFree();
    kwNodeArrayShutdown();
    kwSetNodeArraySize(256);
    kwNodeArrayInit();
    kModInit();
    kModModel3DPoolInit();
    qInterpKeywordState = {};
  }
  void TearDown() override {
    kwNodeArrayShutdown();
    kModModel3DPoolFree();
    qImgFreeAll();
    qAppFreeSettings();
    qInterpKeywordState = {};
    InterpTest::TearDown();
  }

  static Node* Find(const char* name) { return kwListFindNode(KW_LIST_ALL, name); }

  // Runs the lines through the interpreter's own text path, as a script.
  int Run(const std::string& text) { return RunText(in, text); }

  RecordingInterp in;
};
