// The demo world through the whole engine, as the program shows it: built
// from the demo content, seen from a fixed camera on either path, the same
// pixels on every run and as recorded (every eighth pixel of every eighth
// row of 640 x 480). KELVO_DEMO_DUMP=file writes the whole frame's pixels.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/demo/DemoWorld.h"
#include "platform/plat_app.h"
#include "platform/plat_ddraw.h"
#include "platform/plat_window.h"
#include "qClass/kwCamera.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qImage/qImage.h"
#include "qImage/qImgTexture.h"
#include "qModel/kModel.h"
#include "qRender/qRender.h"
#include "qUtil/qUtlTimer.h"
#include "qVideo/qVideo.h"
#include "game/demo/demo_screen.h"
#include "test_golden.h"

namespace {

constexpr int kStep = 8;

class DemoWorldTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(screen_.Open("demo world", GetParam()));
    ASSERT_EQ(DemoWorldBuild(&demo_), 0);
  }
  void TearDown() override {
    kwNodeArrayShutdown();
    screen_.Close();
  }

  // The view from a fixed place over the shore, looking out to the carrier
  // with its jet on the deck, or (inland) back over the grass.
  std::string frame(bool inland = false) {
    kwCameraSetTranslate(demo_.camera, inland ? 950 : 1330, 35, 150);
    kwCameraSetRotate(demo_.camera, inland ? -0.3f : -0.12f, inland ? 1.57f : -0.85f, 0);
    kwListRunFrame();
    DemoWorldDraw(demo_);
    const QVidBuffer* b = qVidGetBuffer(QVID_BUFFER_RENDER);
    PlatDDLocked m = platDDSurfaceMemory(b->surface);
    if (const char* dump = std::getenv("KELVO_DEMO_DUMP")) {
      if (FILE* f = std::fopen(dump, "wb")) {
        for (int y = 0; y < DemoScreen::kHeight; ++y) std::fwrite(m.pixels + y * (m.pitch / 2), 2, DemoScreen::kWidth, f);
        std::fclose(f);
      }
    }
    return DemoScreen::Dump(kStep);
  }

  DemoScreen screen_;
  DemoWorld demo_;
};

TEST_P(DemoWorldTest, TheDemoWorldFromAFixedCameraDrawsTheSamePixelsEveryRunAndAsRecorded) {
  EXPECT_EQ(kwListFindNode(KW_LIST_WORLDS, "world1"), demo_.world);
  EXPECT_EQ(kwListFindNode(KW_LIST_CAMERAS, "camera1"), demo_.camera);
  EXPECT_EQ(kwListFindNode(KW_LIST_WINDOWS, "window1"), demo_.window);
  EXPECT_EQ(kwListFindNode(KW_LIST_DISPLAYS, "display"), demo_.display);
  std::string first = frame();
  EXPECT_EQ(frame(), first);
  goldenExpect(std::string(KELVO_GOLDEN_DIR) + (GetParam() ? "/demo_world_d3d.txt" : "/demo_world_sw.txt"), first);
}

// The ground's grass is a palette texture: the Direct3D path must show it in
// its colours, not as a stand-in.
TEST_P(DemoWorldTest, TheGroundSeenInlandFromTheShoreDrawsAsRecorded) {
  goldenExpect(std::string(KELVO_GOLDEN_DIR) + (GetParam() ? "/demo_ground_d3d.txt" : "/demo_ground_sw.txt"),
               frame(true));
}

INSTANTIATE_TEST_SUITE_P(Paths, DemoWorldTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param ? "Direct3D" : "Software");
                         });

}  // namespace
