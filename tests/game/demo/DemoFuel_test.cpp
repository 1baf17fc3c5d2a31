// The demo jet's tank against the demo mission: launched from the deck and
// flown level at a cruise setting, it covers the way out to the targets and
// back with half the tank left, and lasts the mission's twenty minutes; the
// idle key works on the deck before the launch.
#include <gtest/gtest.h>

#include <cmath>

#include "game/demo/demo_player.h"
#include "game/flight/Flight.h"
#include "game/flight/VehicleParts.h"
#include "game/vehicles/PlayerControls.h"
#include "game/world/World.h"
#include "platform/plat_dinput.h"
#include "qInput/qInput.h"

namespace demo_fuel_test {

constexpr int kSpace = 57, kNoseUp = 208, kNoseDown = 200, kIdle = 41, kCruise = 5;  // 5: the 80 % preset
// The mission's targets lie up to 23 km from the carrier; there and back
// with a quarter more for the search and the fight.
constexpr float kRoundTrip = 2 * 2300 * 1.25f;
constexpr int kMissionSeconds = 20 * 60;  // the first mission's timer
constexpr float kCruiseHeight = 300;

class DemoFuel : public DemoFlightTest {
 protected:
  static void frame(CVehicle* jet) { FlyFrame(jet); }
  static void press(CVehicle* jet, int dik) {
    platDIScriptKey(dik, true);
    frame(jet);
    platDIScriptKey(dik, false);
    frame(jet);
  }
};

TEST_F(DemoFuel, AtCruiseTheTankLastsTheWayToTheTargetsAndBackAndTheWholeMission) {
  CVehicle* jet = SetUpJetOnDeck();
  ASSERT_NE(jet, nullptr);
  const float full = jet->fuel;
  frame(jet);
  ASSERT_EQ(jet->surface_class, SURFACE_DECK);
  press(jet, kSpace);
  ASSERT_TRUE(jet->catapult_launched);
  for (int i = 0; i < 30 * 20 && jet->surface_class != SURFACE_NONE; ++i) frame(jet);
  ASSERT_EQ(jet->surface_class, SURFACE_NONE) << "no lift-off within 20 s of the launch";
  ToggleGear(jet);
  press(jet, kCruise);
  EXPECT_FLOAT_EQ(jet->throttle_command, 0.8f);

  // A climb to the patrol's height, then level: the nose eased whenever the
  // climb rate strays from the one wanted.
  float flown = 0, fuel_back = -1;
  int seconds = 0;
  for (; seconds < kMissionSeconds && jet->state == VEHICLE_LIVE && jet->fuel > 0; ++seconds) {
    for (int i = 0; i < 30; ++i) {
      const float wanted = jet->position.y < kCruiseHeight ? 3.0f : 0.0f, climb = jet->velocity.y;
      platDIScriptKey(kNoseDown, climb > wanted + 0.5f);
      platDIScriptKey(kNoseUp, climb < wanted - 0.5f);
      const Vec3 before = jet->position;
      frame(jet);
      flown += std::hypot(jet->position.x - before.x, jet->position.z - before.z);
    }
    if (fuel_back < 0 && flown >= kRoundTrip) fuel_back = jet->fuel;
  }
  platDIScriptKey(kNoseDown, false);
  platDIScriptKey(kNoseUp, false);
  EXPECT_EQ(jet->state, VEHICLE_LIVE);
  EXPECT_GT(jet->position.y, kCruiseHeight - 50);
  EXPECT_GT(fuel_back, full / 2) << "back at the carrier after " << kRoundTrip << " units";
  EXPECT_EQ(seconds, kMissionSeconds) << "the tank ran dry after " << flown << " units";
  EXPECT_GT(jet->fuel, 0);
}

TEST_F(DemoFuel, OnTheDeckTheIdleKeyTakesTheThrottleBackAndTheCatapultGivesItFull) {
  CVehicle* jet = SetUpJetOnDeck();
  ASSERT_NE(jet, nullptr);
  frame(jet);
  ASSERT_EQ(jet->surface_class, SURFACE_DECK);
  ASSERT_FALSE(jet->catapult_launched);
  press(jet, kIdle);
  EXPECT_EQ(jet->throttle_command, 0);
  for (int i = 0; i < 30 * 3; ++i) frame(jet);
  EXPECT_EQ(jet->throttle, 0) << "the throttle follows the idle command on the deck";
  const float fuel = jet->fuel;
  for (int i = 0; i < 30 * 10; ++i) frame(jet);
  EXPECT_EQ(jet->fuel, fuel) << "an idling engine on the deck burns nothing";
  press(jet, kSpace);
  EXPECT_TRUE(jet->catapult_launched);
  EXPECT_EQ(jet->throttle, 1);
}

}  // namespace demo_fuel_test
