// A scripted take-off from the demo carrier: the jet set up on the deck, the
// stand-in table's keys pressed through the input module, the controls and
// the flight model run frame by frame until it climbs past 100 units above
// the deck with its gear up; and the cockpit's view ahead in that climb.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/demo/demo_player.h"
#include "game/flight/Flight.h"
#include "game/flight/VehicleParts.h"
#include "game/vehicles/PlayerControls.h"
#include "game/world/World.h"
#include "platform/plat_dinput.h"
#include "qInput/qInput.h"

namespace carrier_take_off_test {

constexpr int kSpace = 57, kNoseUp = 208, kAfterburner = 30;

class CarrierTakeOff : public DemoFlightTest {
 protected:
  static void frame(CVehicle* jet) { FlyFrame(jet); }

  // The catapult's launch, the lift-off, gear up and a pull-up, then the
  // climb to 100 units above the deck. Call with ASSERT_NO_FATAL_FAILURE.
  void launchAndClimb(CVehicle* jet) {
    const float deck = jet->position.y;
    frame(jet);  // the flight model's first frame probes the deck
    ASSERT_EQ(jet->surface_class, SURFACE_DECK);
    platDIScriptKey(kSpace, true);
    frame(jet);
    platDIScriptKey(kSpace, false);
    ASSERT_TRUE(jet->catapult_launched);
    platDIScriptKey(kAfterburner, true);
    const Vec3 at_launch = jet->position;
    for (int i = 0; i < 60; ++i) frame(jet);
    EXPECT_GT(qMthDistance(&at_launch, &jet->position), 1.0f) << "the catapult moves the jet";

    for (int i = 0; i < 30 * 20 && jet->surface_class != SURFACE_NONE; ++i) frame(jet);
    ASSERT_EQ(jet->surface_class, SURFACE_NONE) << "no lift-off within 20 s of the launch";
    ToggleGear(jet);
    platDIScriptKey(kNoseUp, true);
    for (int i = 0; i < 30; ++i) frame(jet);
    platDIScriptKey(kNoseUp, false);
    for (int i = 0; i < 30 * 60 && jet->position.y < deck + 100; ++i) frame(jet);
    ASSERT_GT(jet->position.y, deck + 100);
  }
};

TEST_F(CarrierTakeOff, TheJetLaunchesFromTheDeckAndClimbsPastAHundredUnitsWithItsGearUp) {
  CVehicle* jet = SetUpJetOnDeck();
  ASSERT_NE(jet, nullptr);
  ASSERT_NO_FATAL_FAILURE(launchAndClimb(jet));
  EXPECT_EQ(jet->state, VEHICLE_LIVE);
  EXPECT_FALSE(jet->gear_down);
  EXPECT_EQ(jet->gear_position, 0);
}

class CarrierClimbView : public CarrierTakeOff, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    driver_ = GetParam();
    CarrierTakeOff::SetUp();
  }
};

// Climbing out over the sea, the lower half of the cockpit's view ahead is
// sea, fog and sky: no flat grey of the jet's own body between the horizon
// and the sea (the sea, the grass and the fog all lean towards blue or
// green; the body's greys do not).
TEST_P(CarrierClimbView, TheViewAheadInTheClimbShowsNoneOfTheJetsOwnBody) {
  CVehicle* jet = SetUpJetOnDeck();
  ASSERT_NE(jet, nullptr);
  ASSERT_NO_FATAL_FAILURE(launchAndClimb(jet));
  ASSERT_EQ(g_view.type, VIEW_COCKPIT);
  const std::vector<uint16_t> pixels = ViewFrame(jet);
  ASSERT_EQ(pixels.size(), size_t{DemoScreen::kWidth} * DemoScreen::kHeight);
  int grey = 0, lower = 0;
  for (size_t i = pixels.size() / 2; i < pixels.size(); ++i, ++lower) {
    const uint16_t p = pixels[i];
    const int r = (p >> 11) << 3, g = ((p >> 5) & 63) << 2, b = (p & 31) << 3;
    grey += std::max({r, g, b}) - std::min({r, g, b}) <= 30;
  }
  EXPECT_LT(grey, lower / 100) << "grey pixels in the lower half of the view";
}

INSTANTIATE_TEST_SUITE_P(Paths, CarrierClimbView, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param ? "Direct3D" : "Software");
                         });

}  // namespace carrier_take_off_test
