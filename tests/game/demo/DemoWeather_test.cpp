// The first demo mission's weather over the demo world: its snow, switched
// on as the flight begins, falls over the main 3D view the in-game frame
// draws (software path).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/demo/demo_player.h"
#include "game/mission/MissionContent.h"
#include "qTwoD/CTwoDEffectLayer.h"
#include "qTwoD/CTwoDSnowFX.h"

namespace demo_weather_test {

class DemoWeather : public DemoPlayerTest {
 protected:
  void TearDown() override {
    CWeather::Free();
    DemoPlayerTest::TearDown();
  }
  // One frame as the in-game frame draws it: the viewed vehicle's camera,
  // then the view with its effects into the render buffer; its pixels.
  std::vector<uint16_t> frame(CVehicle* jet) {
    qutl_frame_time = 1.0f / 30;
    UpdateViewedVehicleCamera(jet);
    qVidClearRender(nullptr);
    std::vector<uint16_t> pixels;
    if (qVidLockRender() != 0) {
      ADD_FAILURE() << "render buffer not locked";
      return pixels;
    }
    const QVidRect view{0, 0, qVidGetRenderWidth(), qVidGetRenderHeight()};
    qRndrSetTarget(qVidGetRenderPixels(), &view, 16, qVidGetRenderPitch());
    qTwoDSetEffectTarget(qVidGetRenderPixels(), view.right, view.bottom, qVidGetRenderPitch());
    qTwoDSetEffectRect(0, &view);
    DrawViewEffects(0);
    for (int y = 0; y < view.bottom; ++y)
      for (int x = 0; x < view.right; ++x) pixels.push_back(qVidGetRenderPixels()[y * (qVidGetRenderPitch() / 2) + x]);
    qVidUnlockRender();
    return pixels;
  }
};

TEST_F(DemoWeather, TheDemoMissionsSnowFallsOverTheMainViewOnceTheFlightBegins) {
  CVehicle* jet = SetUpJetOnDeck();
  ASSERT_NE(jet, nullptr);
  ASSERT_EQ(qRdrOpenArchive("qbd\\c1\\m01\\qrdr.qbd", 0), 1);
  ASSERT_EQ(CWeather::Load("weather.qrd"), 1);
  ASSERT_NE(CWeather::effect, nullptr);
  const std::vector<uint16_t> before = frame(jet);
  CWeather::Enable(1);  // as the flight begins
  frame(jet);
  const std::vector<uint16_t> snowing = frame(jet);
  ASSERT_EQ(snowing.size(), before.size());
  int flakes = 0;
  for (size_t i = 0; i < before.size(); ++i) flakes += snowing[i] != before[i];
  EXPECT_GT(flakes, 100) << "the flakes' streaks over the view";
  EXPECT_NE(CWeather::effect->lines[0].x, -1) << "the flakes moved with the view";
}

}  // namespace demo_weather_test
