// The player's controls over the input module with scripted keys and a
// scripted stick, on the stand-in command table's default keys, at 0.1 s
// frames.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/qInput/input_fixture.h"
#include "game/flight/GroundContact.h"
#include "game/vehicles/PlayerControls.h"
#include "game/vehicles/Vehicles.h"
#include "game/weapons/Weapons.h"
#include "game/world/World.h"
#include "qUtil/qUtlTimer.h"
#include "qWeapon/qWeapon.h"

namespace player_controls_test {

constexpr int kUp = 200, kDown = 208, kLeft = 203, kSpace = 57, kCtrl = 29, kShift = 42, kF = 33;
constexpr int kD = 32, kA = 30, kGrave = 41, kBackspace = 14;

class Controls : public intest::InputTest {
 protected:
  CVehicle jet;
  WeaponDef weapon{};  // a weapon without traits

  void SetUp() override {
    intest::InputTest::SetUp();
    BuildDefaultCommands();
    ResetPlayerControls();
    SetDoubleSpeed(0);
    qutl_frame_time = 0.1f;
    g_vehicle_clock = 10;
    g_ground = {};
    jet.state = VEHICLE_LIVE;
    jet.surface_class = SURFACE_NONE;
    jet.forward = {0, 0, -1};
    jet.up = {0, 1, 0};
    for (int32_t& l : jet.loadout) l = -1;
    g_player_vehicle = g_current_vehicle = &jet;
  }
  void TearDown() override {
    g_player_vehicle = g_current_vehicle = nullptr;
    g_incoming_missiles = nullptr;
    intest::InputTest::TearDown();
  }

  // One frame: the keys are read, then the controls and the fire keys run.
  void frame() {
    qInKbdPoll(0);
    PlayerControls(&jet);
    PlayerWeaponInput();
  }
  void hold(int dik, int frames) {
    key(dik, true);
    for (int i = 0; i < frames; ++i) frame();
  }
  // A loaded slot for a station (stations 0-1 guns, 2-6 pylons).
  void load(int station, int slot_number) {
    jet.loadout[station] = slot_number;
    WeaponSlot& slot = jet.weapon_slots[slot_number];
    slot.weapon = &weapon;
    slot.rounds = 4;
    slot.flags = SLOT_USABLE;
    slot.fire_interval = 0.5f;
    // A pylon station's rounds hang on its left pylon.
    if (station >= 2) jet.pylons[station - 2] = {{}, {}, &weapon, false, 4};
  }
};

TEST_F(Controls, AHeldKeyRampsTheStickAtTwoAndAHalfPerSecondAndAReversalSnapsItToCentreFirst) {
  key(kDown, true);  // nose up
  const float expected[] = {0.25f, 0.5f, 0.75f, 1.0f, 1.0f};
  for (float e : expected) {
    frame();
    EXPECT_NEAR(jet.pitch_input, e, 1e-5f);
  }
  EXPECT_FLOAT_EQ(jet.pitch_control, 1);
  key(kDown, false);
  key(kUp, true);  // reversed: centre, then down from there
  frame();
  EXPECT_NEAR(jet.pitch_input, -0.25f, 1e-5f);
  key(kUp, false);
  frame();  // the release is read with the press
  frame();
  EXPECT_EQ(jet.pitch_input, 0);  // released: centred at once
  hold(kLeft, 2);
  EXPECT_NEAR(jet.roll_input, 0.5f, 1e-5f);
}

// A throttle key or preset held for a frame, from a throttle with the
// afterburner on or off.
struct ThrottleCase {
  const char* name;
  int dik;
  bool fake_dynamics;
  float from;
  bool afterburner_before;
  float throttle;
  bool afterburner;
};
class Throttle : public Controls, public ::testing::WithParamInterface<ThrottleCase> {};

TEST_P(Throttle, KeysPresetsAndTheAfterburnerSetTheCommand) {
  const ThrottleCase c = GetParam();
  jet.fake_dynamics = c.fake_dynamics;
  jet.throttle_command = c.from;
  jet.afterburner = c.afterburner_before;
  hold(c.dik, 1);
  EXPECT_NEAR(jet.throttle_command, c.throttle, 1e-5f) << c.name;
  EXPECT_EQ(jet.afterburner, c.afterburner) << c.name;
}
INSTANTIATE_TEST_SUITE_P(
    Cases, Throttle,
    ::testing::Values(ThrottleCase{"idle", kGrave, false, 0.5f, false, 0, false},
                      ThrottleCase{"thirty", 2, false, 0, false, 0.3f, false},
                      ThrottleCase{"seventy", 4, false, 0, false, 0.7f, false},
                      ThrottleCase{"full", 7, false, 0, true, 1.0f, false},
                      ThrottleCase{"afterburner", kA, false, 0.6f, false, 1.75f, true},
                      ThrottleCase{"up ends the afterburner", kD, false, 1.75f, true, 1.0f, false},
                      ThrottleCase{"up", kD, false, 0.5f, false, 0.55f, false},
                      ThrottleCase{"up to five when faked", kD, true, 4.99f, false, 5.0f, false},
                      ThrottleCase{"down to minus five when faked", 31, true, -4.99f, false, -5.0f, false},
                      ThrottleCase{"down stops at zero", 31, false, 0.01f, false, 0, false}),
    [](const auto& info) {
      std::string s = info.param.name;
      for (char& ch : s)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return s;
    });

TEST_F(Controls, OnTheDeckTheThrottleIsLockedUntilTheTriggerLaunches) {
  jet.surface_class = SURFACE_DECK;
  jet.throttle_command = 0.2f;
  hold(kD, 3);
  key(kD, false);
  frame();
  EXPECT_FLOAT_EQ(jet.throttle_command, 0.2f);
  EXPECT_FALSE(jet.catapult_launched);
  hold(kSpace, 1);
  EXPECT_TRUE(jet.catapult_launched);
  EXPECT_FLOAT_EQ(jet.throttle_command, 1);
  EXPECT_FLOAT_EQ(jet.throttle, 1);
  EXPECT_EQ(jet.net_gun_fired, 0);  // the trigger launches; no gun on the deck
  key(kSpace, false);
  hold(kGrave, 1);  // the launch has begun: the throttle answers again
  EXPECT_FLOAT_EQ(jet.throttle_command, 0);
}

TEST_F(Controls, TheDoubleSpeedKeyTogglesOncePerPress) {
  hold(kBackspace, 3);
  EXPECT_FLOAT_EQ(qutl_time_scale, 2);
  key(kBackspace, false);
  frame();
  frame();
  hold(kBackspace, 1);
  key(kBackspace, false);
  frame();
  qutl_time_scale = 1;
  frame();
  EXPECT_FLOAT_EQ(qutl_time_scale, 1);
}

TEST_F(Controls, TheDogfightMissileWinsOverTheSelectedStationAndTheSelectionReturns) {
  load(6, 18);  // station 4 holds weapon 18
  load(3, 5);   // station 1 holds weapon 5
  jet.selected_station = 1;
  jet.lock_target_position = &jet.target_point;
  // Both fire commands in one frame (Ctrl after the F, so that F is Shift+F).
  key(kShift, true);
  key(kF, true);
  key(kCtrl, true);
  frame();
  EXPECT_EQ(jet.net_station_fired, 5);
  EXPECT_EQ(jet.selected_station, 1);
  EXPECT_EQ(jet.current_slot_index, 5);
  EXPECT_EQ(jet.lock_target_position, nullptr);  // Shift: unguided
  for (int dik : {kShift, kF, kCtrl}) key(dik, false);
  frame();
  key(kCtrl, true);
  frame();
  EXPECT_EQ(jet.net_station_fired, 2);
}

TEST_F(Controls, OnTheGroundMissilesAndGunsAreRefusedUnlessTheDynamicsAreFaked) {
  load(0, 1);  // the first gun
  load(3, 5);
  jet.selected_station = 1;
  jet.current_gun = 0;
  for (bool fake : {false, true}) {
    jet.fake_dynamics = fake;
    jet.surface_class = SURFACE_AIRSTRIP;
    key(kCtrl, true);
    key(kSpace, true);
    frame();
    EXPECT_EQ(jet.net_station_fired, fake ? 2 : 0);
    EXPECT_EQ(jet.net_gun_fired, fake ? 1 : 0);
    EXPECT_EQ(jet.fire_request, fake ? 1 : 0);
    if (fake) {
      frame();  // held, within the gun's interval: no new request
      EXPECT_EQ(jet.net_gun_fired, 1);
      EXPECT_EQ(jet.fire_request, 0);
    }
    key(kCtrl, false);
    key(kSpace, false);
    frame();
  }
}

TEST_F(Controls, TwoHeatSeekersInRangeDrawOneFlareAndTheNextComesASecondLater) {
  jet.flares = jet.chaff = 5;
  jet.position = {0, 100, 0};
  IncomingMissile second = {nullptr, &jet.target_point, {0, 100, 150}, 200, 1, 0, {0, 0, 0}};
  IncomingMissile first = {&second, &jet.position, {0, 100, 200}, 200, 1, 0, {0, 0, 0}};
  IncomingMissile far = {&first, &jet.position, {0, 100, 400}, 400, 1, 0, {0, 0, 0}};
  g_incoming_missiles = &far;
  AutoCountermeasures(&jet);
  EXPECT_EQ(jet.flares, 4);
  EXPECT_EQ(jet.chaff, 5);
  AutoCountermeasures(&jet);
  EXPECT_EQ(jet.flares, 4);
  g_vehicle_clock += 1;
  AutoCountermeasures(&jet);
  EXPECT_EQ(jet.flares, 3);
  // A radar seeker draws chaff in the same walk.
  g_vehicle_clock += 1;
  IncomingMissile radar = {&first, &jet.position, {0, 100, 100}, 300, 0, 0, {0, 0, 0}};
  g_incoming_missiles = &radar;
  AutoCountermeasures(&jet);
  EXPECT_EQ(jet.flares, 2);
  EXPECT_EQ(jet.chaff, 4);
}

class Stick : public Controls {
 protected:
  void attachDevices() override {
    PlatDIScriptJoystick j;
    j.axes = 4;
    platDIScriptAttachJoystick(j);
  }
  static void axis(PlatDIAxis a, int raw) { platDIScriptJoyAxis(0, a, raw); }
};

TEST_F(Stick, TheStickMovesTheControlsAndAJitterInsideTheDeadZoneLeavesTheKeysInCharge) {
  axis(PlatDIAxis::X, 32767);
  frame();
  EXPECT_NEAR(jet.roll_input, -1, 1e-3f);
  axis(PlatDIAxis::X, 0);
  // Jitter of up to 9% of the half range on the stick and the rudder.
  key(kDown, true);
  const int jitter[] = {2900, -2500, 1200, -3000, 700};
  for (int raw : jitter) {
    axis(PlatDIAxis::X, raw);
    axis(PlatDIAxis::Y, -raw);
    axis(PlatDIAxis::Rz, raw * 2);
    frame();
  }
  EXPECT_FLOAT_EQ(jet.pitch_input, 1);  // the key ramped it
  EXPECT_EQ(jet.roll_input, 0);         // centred, not the jitter
  EXPECT_EQ(jet.yaw_input, 0);
}

TEST_F(Stick, TheFirstThrottleReadingIsOnlyRememberedAndAWobbleUnderThreeHundredthsChangesNothing) {
  jet.throttle_command = 0.4f;
  axis(PlatDIAxis::Z, -16384);  // three quarters
  frame();
  EXPECT_FLOAT_EQ(jet.throttle_command, 0.4f);
  axis(PlatDIAxis::Z, -15000);  // 0.022 back
  frame();
  EXPECT_FLOAT_EQ(jet.throttle_command, 0.4f);
  axis(PlatDIAxis::Z, 0);  // half
  frame();
  EXPECT_NEAR(jet.throttle_command, 0.5f, 1e-3f);
  axis(PlatDIAxis::Z, 1500);
  frame();
  EXPECT_NEAR(jet.throttle_command, 0.5f, 1e-3f);
}

TEST_F(Stick, AnUnpluggedStickLeavesTheControlsCentredAndTheKeysInChargeAndWorksAgainOncePluggedBackIn) {
  axis(PlatDIAxis::X, -32768);
  frame();
  EXPECT_NEAR(jet.roll_input, 1, 1e-3f);
  platDIScriptPlugJoystick(0, false);
  frame();
  EXPECT_EQ(jet.roll_input, 0);
  hold(kLeft, 2);
  EXPECT_NEAR(jet.roll_input, 0.5f, 1e-5f);
  key(kLeft, false);
  platDIScriptPlugJoystick(0, true);
  frame();
  frame();
  EXPECT_NEAR(jet.roll_input, 1, 1e-3f);
}

}  // namespace player_controls_test
