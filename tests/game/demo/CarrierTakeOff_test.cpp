// A scripted take-off from the demo carrier: the jet set up on the deck, the
// stand-in table's keys pressed through the input module, the controls and
// the flight model run frame by frame until it climbs past 100 units above
// the deck with its gear up.
#include <gtest/gtest.h>

#include "game/demo/demo_player.h"
#include "game/flight/Flight.h"
#include "game/vehicles/PlayerControls.h"
#include "game/vehicles/VehicleParts.h"
#include "game/world/World.h"
#include "platform/plat_dinput.h"
#include "qInput/qInput.h"

namespace carrier_take_off_test {

constexpr int kSpace = 57, kNoseUp = 208, kAfterburner = 30;
constexpr float kDt = 1.0f / 30;

class CarrierTakeOff : public DemoFlightTest {
 protected:
  void frame(CVehicle* jet) {
    qutl_frame_time = g_vehicle_dt = kDt;
    qInKbdPoll(0);
    PlayerControls(jet);
    FlyJet(jet);
    UpdateGear(jet);
    PlayerWeaponInput();
    g_vehicle_clock += kDt;
  }
};

TEST_F(CarrierTakeOff, TheJetLaunchesFromTheDeckAndClimbsPastAHundredUnitsWithItsGearUp) {
  CVehicle* jet = SetUpJetOnDeck();
  ASSERT_NE(jet, nullptr);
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
  EXPECT_GT(jet->position.y, deck + 100);
  EXPECT_EQ(jet->state, VEHICLE_LIVE);
  EXPECT_FALSE(jet->gear_down);
  EXPECT_EQ(jet->gear_position, 0);
}

}  // namespace carrier_take_off_test
