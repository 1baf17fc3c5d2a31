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

}  // namespace demo_weather_test
