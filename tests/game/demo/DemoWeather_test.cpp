// The first demo mission's weather over the demo world: its snow, switched
// on as the flight begins, falls over the main 3D view the in-game frame
// draws (software path).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/demo/demo_player.h"
#include "game/mission/MissionContent.h"
#include "qTwoD/CTwoDSnowFX.h"

namespace demo_weather_test {

class DemoWeather : public DemoPlayerTest {
 protected:
  void TearDown() override {
    CWeather::Free();
    DemoPlayerTest::TearDown();
  }
};

TEST_F(DemoWeather, TheDemoMissionsSnowFallsOverTheMainViewOnceTheFlightBegins) {
  CVehicle* jet = SetUpJetOnDeck();
  ASSERT_NE(jet, nullptr);
  ASSERT_EQ(qRdrOpenArchive("qbd\\c1\\m01\\qrdr.qbd", 0), 1);
  ASSERT_EQ(CWeather::Load("weather.qrd"), 1);
  ASSERT_NE(CWeather::effect, nullptr);
  const std::vector<uint16_t> before = ViewFrame(jet);
  CWeather::Enable(1);  // as the flight begins
  ViewFrame(jet);
  const std::vector<uint16_t> snowing = ViewFrame(jet);
  ASSERT_EQ(snowing.size(), before.size());
  int flakes = 0;
  for (size_t i = 0; i < before.size(); ++i) flakes += snowing[i] != before[i];
  EXPECT_GT(flakes, 100) << "the flakes' streaks over the view";
  EXPECT_NE(CWeather::effect->lines[0].x, -1) << "the flakes moved with the view";
}

// Over a page the view is a small window (the loadout's preview): the
// streaks stay inside it and leave the page around it as it was.
TEST_F(DemoWeather, OnTheSoftwarePathTheSnowStaysInsideTheEffectLayersWindow) {
  CVehicle* jet = SetUpJetOnDeck();
  ASSERT_NE(jet, nullptr);
  ASSERT_EQ(qRdrOpenArchive("qbd\\c1\\m01\\qrdr.qbd", 0), 1);
  ASSERT_EQ(CWeather::Load("weather.qrd"), 1);
  const int width = qVidGetRenderWidth();
  const QVidRect window{40, 30, width / 2, qVidGetRenderHeight() / 2};
  CWeather::Enable(1);
  ViewFrame(jet, &window);
  // Two frames of falling snow: only the streaks move between them.
  const std::vector<uint16_t> before = ViewFrame(jet, &window);
  const std::vector<uint16_t> snowing = ViewFrame(jet, &window);
  ASSERT_EQ(snowing.size(), before.size());
  int inside = 0, outside = 0;
  for (size_t i = 0; i < before.size(); ++i) {
    if (snowing[i] == before[i]) continue;
    const int x = static_cast<int>(i) % width, y = static_cast<int>(i) / width;
    const bool in = x >= window.left && x <= window.right && y >= window.top && y <= window.bottom;
    ++(in ? inside : outside);
  }
  EXPECT_GT(inside, 20) << "the flakes' streaks inside the window";
  EXPECT_EQ(outside, 0) << "streaks drawn outside the window";
}

}  // namespace demo_weather_test
