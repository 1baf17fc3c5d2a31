// The particles on the Direct3D driver: the "SnowFX" texture filled with the
// colour and its ramp, and one textured quad per streak inside the clip.
#include <gtest/gtest.h>

#include "engine/qVideo/d3d_fixture.h"
#include "qClass/kwCamera.h"
#include "qClass/kwNode.h"
#include "qTwoD/CTwoDSnowFX.h"

namespace {

class SnowHardwareTest : public d3d_test::D3DDriverTest {
 protected:
  void SetUp() override {
    D3DDriverTest::SetUp();
    ASSERT_EQ(open(), 0);
    kwNodeArrayInit();
    camera = kwCameraNew();
  }
  void TearDown() override {
    kwNodeArrayShutdown();
    D3DDriverTest::TearDown();
    qVidHardwareMode = QVID_DRIVER_SOFTWARE;  // the driver type outlives the close
  }
  Node* camera = nullptr;
  QVidRect area{0, 0, 640, 480};
};

TEST_F(SnowHardwareTest, TheTextureTakesTheColourWithItsRampAndEachStreakIsAQuad) {
  CTwoDSnow snow(1);
  ASSERT_NE(snow.texture, nullptr);
  ASSERT_NE(snow.texture_image, nullptr);
  EXPECT_EQ(snow.texture_image->width, 16);
  EXPECT_EQ(snow.texture_image->height, 8);
  snow.camera = camera;
  snow.clip_rect = &area;
  snow.wind_speed = 0;
  snow.intensity = 1;
  snow.colour = 0xFFFF;
  snow.Update(0.1f);  // the previous camera position is this camera's
  // One flake at (0, 0, 1): its streak runs from (320, 264) up to (320,
  // 240), three pixels wide.
  snow.Current(0) = {0, 0, 1.0f};
  const uint16_t before = d3d_test::renderPixel(321, 250);
  snow.Update(0.1f);
  const auto* texels = static_cast<const uint16_t*>(snow.texture_image->pixels);
  for (int y = 0; y < 8; ++y) {
    EXPECT_EQ(texels[y * 16], 0xFFFF);
    EXPECT_EQ(snow.texture_image->mask[y * 16 + 1], 15);
    EXPECT_EQ(snow.texture_image->mask[y * 16 + 15], 239);
  }
  EXPECT_NE(d3d_test::renderPixel(321, 250), before);
  EXPECT_EQ(d3d_test::renderPixel(330, 250), before);

  // A clip that leaves a corner out draws no quad.
  qVidClearRender(nullptr);
  const QVidRect narrow{0, 0, 322, 480};
  snow.clip_rect = &narrow;
  snow.Current(0) = {0, 0, 1.0f};
  snow.Draw();
  EXPECT_EQ(d3d_test::renderPixel(321, 250), before);
}

// The effect layer draws inside the camera's scene: the streaks leave that
// scene open, so the screen tint drawn after them still reaches the screen;
// alone they open and close their own.
TEST_F(SnowHardwareTest, StreaksInsideTheCamerasSceneLeaveItOpenForTheTint) {
  CTwoDSnow snow(1);
  snow.camera = camera;
  snow.clip_rect = &area;
  snow.intensity = 1;
  snow.colour = 0xFFFF;
  snow.Update(0.1f);
  qVidClearRender(nullptr);
  ASSERT_EQ(qVidBeginScene(), 0);
  snow.Draw();
  EXPECT_EQ(qVidInScene(), 1);
  const QVidRect whole{0, 0, 640, 480};
  qVidSetTint(qVidPackColor(255, 0, 0), &whole, 1.0);
  qVidDrawTint();
  qVidEndScene();
  EXPECT_EQ(d3d_test::renderPixel(100, 100), qVidPackColor(255, 0, 0));
  snow.Draw();
  EXPECT_EQ(qVidInScene(), 0);
}

}  // namespace
