// The per-frame driver with every call it makes real, over jets in an empty
// world: the hold, the AI's activation, wake and passive start, escorts, the
// ground look-ahead's turn, remote vehicles and the wandering warning. What
// the AI, the shadow, the camera and the network's smoothing did is read
// off the vehicles and the views.
#include <gtest/gtest.h>

#include <vector>

#include "engine_scene.h"
#include "game/flight/test_jet.h"
#include "game/mission/VehicleDriver.h"
#include "game/vehicles/CameraViews.h"
#include "game/vehicles/PlayerSetup.h"
#include "game/vehicles/Vehicles.h"
#include "game/world/World.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qUtil/qUtlRandom.h"
#include "qUtil/qUtlTimer.h"

namespace vehicle_driver_test {

class VehicleDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFlightGlobals(0.1f);
    g_flight_calls = ProgramLinks().flight;
    g_vehicle_clock = 0;
    g_ground_check_index = 0;
    g_setup = {};
    g_driver_mission = {};
    g_view = ViewState{};
    qUtlSRand(3);
    player_ = add(VEHICLE_LIVE, MODE_JET, {0, 100, 0});
    g_player_vehicle = g_current_vehicle = g_viewed_vehicle = player_;
    pinned_ = player_->position;
  }
  void TearDown() override {
    while (g_vehicle_list.first) DestroyVehicle(g_vehicle_list.first);
    g_player_vehicle = g_current_vehicle = g_viewed_vehicle = nullptr;
    g_hold_animation = nullptr;
    g_setup = {};
    g_view = ViewState{};
    g_vehicle_clock = 0;
    qutl_frame_time = 0;
    ResetFlightGlobals();
    g_flight_calls = ProgramLinks().flight;
  }

  // A jet at rest in the air (a tank or a ship stands on nothing).
  CVehicle* add(int32_t state, int32_t mode, Vec3 at) {
    TestJetSpec shape;
    shape.position = at;
    shape.player = false;
    CVehicle* v = MakeTestJet(shape).release();
    v->state = state;
    v->mode = mode;
    v->not_pursuit_dwell = 10;
    // Far from its next loiter: the AI's first step sets the time anew.
    v->loiter_time = 0;
    VehicleListAppend(v);
    return v;
  }
  // An AI aircraft that stays active: its home state keeps it awake.
  CVehicle* aiJet(Vec3 at, int32_t mode = MODE_JET) {
    CVehicle* v = add(VEHICLE_AI, mode, at);
    v->ai_home_state = 4;
    return v;
  }
  // Frames of the driver; the player's jet is held where the test put it,
  // at rest, so that only the others fly.
  void frames(int n, float dt = 0.1f) {
    qutl_frame_time = dt;
    for (int i = 0; i < n; ++i) {
      UpdateVehicles();
      hold();
    }
  }
  void hold() {
    player_->position = player_->matrix.t = pinned_;
    player_->velocity = {0, 0, 0};
  }
  // Whether the AI pilot stepped in the frame: its first step since the
  // loiter time was cleared sets it again.
  static bool aiStepped(CVehicle* v) { return v->loiter_time > 0; }

  CVehicle* player_ = nullptr;
  Vec3 pinned_ = {0, 0, 0};
};

TEST_F(VehicleDriverTest, TheHoldFreezesMovementAndAiWhileTheClockCameraAndShadowGoOn) {
  EngineScene scene;
  CVehicle* tank = add(VEHICLE_LIVE, MODE_TANK, {10, 0, 0});
  // Heading along +x at 5 units a second (a negative drive speed is forward).
  tank->angles.y = -1.5707964f;
  tank->drive_speed = -5;
  CVehicle* jet = aiJet({0, 100, 50});
  // The player's shadow, with no ground under it, goes out when the shadow
  // is updated; the camera's move sets the sky's reference point.
  player_->node = kwObject3DNew();
  player_->shadow_node = kwObject3DNew();
  kwNodeSetActive(player_->shadow_node, 1);
  g_view.sky_reference = {1e6f, 1e6f, 1e6f};
  int anim_stand_in = 0;
  g_hold_animation = reinterpret_cast<Animation*>(&anim_stand_in);
  frames(30);
  EXPECT_FLOAT_EQ(tank->position.x, 10);
  EXPECT_FALSE(aiStepped(jet));
  EXPECT_FLOAT_EQ(jet->position.y, 100);
  EXPECT_NEAR(g_vehicle_clock, 3.0f, 1e-4f);
  EXPECT_FALSE(player_->shadow_node->flags & KW_ACTIVE);
  EXPECT_NE(g_view.sky_reference.x, 1e6f);

  g_hold_animation = nullptr;
  frames(1);
  EXPECT_NEAR(tank->position.x, 10.5f, 1e-4f);
  EXPECT_TRUE(aiStepped(jet));
  player_->node = player_->shadow_node = nullptr;
}

TEST_F(VehicleDriverTest, AiPilotsStayPassiveForTheFirstTwoSeconds) {
  CVehicle* jet = aiJet({0, 100, 500});
  int steps = 0;
  auto frame = [&] {
    jet->loiter_time = 0;
    frames(1);
    steps += aiStepped(jet);
  };
  for (int i = 0; i < 20; ++i) frame();  // 2.0 s: the clock must pass 2, not reach it
  EXPECT_TRUE(jet->active);
  EXPECT_LE(steps, 1);
  const int before = steps;
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(steps, before + 5);
}

struct WakeCase {
  float y;         // the AI jet's height when it wakes; the player flies at 100
  float expected;  // its height after the wake
};
class WakeHeightTest : public VehicleDriverTest, public ::testing::WithParamInterface<WakeCase> {};

// The jet flies on for the frame after its wake: a hundredth of a unit.
TEST_P(WakeHeightTest, AWakingAiJetIsKeptWithin304Point8OfThePlayer) {
  CVehicle* jet = aiJet({0, GetParam().y, 0});
  jet->collision_point_count = 2;
  frames(1);
  ASSERT_TRUE(jet->active);
  EXPECT_NEAR(jet->position.y, GetParam().expected, 0.05f);
  EXPECT_NEAR(jet->contact_prev_points[1].y, GetParam().expected, 0.05f);
  EXPECT_GE(jet->ai_wake_time, g_vehicle_clock);
  EXPECT_LE(jet->ai_wake_time, g_vehicle_clock + jet->not_pursuit_dwell);
}
INSTANTIATE_TEST_SUITE_P(Heights, WakeHeightTest,
                         ::testing::Values(WakeCase{5000, 404.8f}, WakeCase{-900, -204.8f}, WakeCase{300, 300}));

TEST_F(VehicleDriverTest, AVehicleOnAPathIsNotClampedWhenItWakes) {
  CVehicle* jet = aiJet({0, 5000, 0});
  jet->on_path = true;
  frames(1);
  EXPECT_TRUE(jet->active);
  EXPECT_FLOAT_EQ(jet->position.y, 5000);
}

TEST_F(VehicleDriverTest, TwoEscortsFlyOnOppositeSidesOfThePlayer) {
  CVehicle* a = aiJet({0, 100, 100});
  CVehicle* b = aiJet({0, 100, 200});
  CVehicle* c = aiJet({0, 100, 300});
  for (CVehicle* v : {a, b, c}) v->current_target = {TARGET_VEHICLE, player_};
  a->attack_angle = 3.0f;
  a->attack_angle_time = 42;
  c->is_smart = true;
  c->attack_angle = 1.0f;
  frames(1);
  EXPECT_FLOAT_EQ(a->attack_angle, 1.5707964f);
  EXPECT_FLOAT_EQ(b->attack_angle, 3 * 1.5707964f);
  EXPECT_FLOAT_EQ(b->attack_angle_time, 42);
  EXPECT_FLOAT_EQ(c->attack_angle, 0);

  // Near a side already, the first keeps its angle (brought into 0..2 pi).
  a->attack_angle = 1.7f - 6.2831855f;
  frames(1);
  EXPECT_NEAR(a->attack_angle, 1.7f, 1e-5f);
  EXPECT_NEAR(b->attack_angle, 6.2831855f - 1.7f, 1e-5f);
}

TEST_F(VehicleDriverTest, OneAircraftAFrameRunsTheGroundLookAheadInTurn) {
  CVehicle* jets[3] = {aiJet({0, 100, 100}), aiJet({0, 100, 200}, MODE_HELI), aiJet({0, 100, 300})};
  CVehicle* tank = add(VEHICLE_AI, MODE_TANK, {0, 0, 50});
  tank->ai_home_state = 4;  // active, but never looks ahead
  // Each look-ahead that finds clear air ends a climb away from the ground:
  // every vehicle starts each frame climbing, and the one that looked no
  // longer does. Five active in each frame: the player's and the tank's
  // turns pass with no look-ahead.
  std::vector<const CVehicle*> looked;
  for (int i = 0; i < 7; ++i) {
    for (CVehicle* v = g_vehicle_list.first; v; v = v->next) v->ai_substate = 2;
    frames(1);
    for (CVehicle* v : jets)
      if (v->ai_substate != 2) looked.push_back(v);
    EXPECT_EQ(tank->ai_substate, 2);
  }
  EXPECT_EQ(looked, (std::vector<const CVehicle*>{jets[0], jets[1], jets[2], jets[0]}));
}

TEST_F(VehicleDriverTest, AnAiVehicleWithoutReasonToWakeGoesInactive) {
  CVehicle* jet = add(VEHICLE_AI, MODE_JET, {0, 100, 5000});
  jet->activation_zone = {1000 * 1000, 500, -500};
  CVehicle* target = add(VEHICLE_LIVE, MODE_TANK, {0, 0, 0});
  jet->target = {TARGET_VEHICLE, target};
  frames(1);
  EXPECT_TRUE(jet->active);
  target->state = VEHICLE_DEAD;
  frames(1);
  EXPECT_FALSE(jet->active);
  EXPECT_FALSE(target->active);
  jet->position.z = 500;  // the player inside its cylinder
  frames(1);
  EXPECT_TRUE(jet->active);
  jet->ai_disabled = 1;
  frames(1);
  EXPECT_FALSE(jet->active);
}

TEST_F(VehicleDriverTest, ARemoteVehicleIsSmoothedButNeverActive) {
  CVehicle* remote = add(VEHICLE_REMOTE, MODE_JET, {0, 100, 9000});
  remote->velocity = {0, 0, 50};
  // Its peer's last state lies 100 units on: each frame closes 0.35 of the gap.
  remote->net_target_position = {0, 100, 9100};
  remote->net_target_orientation = remote->orientation;
  frames(3);
  EXPECT_FALSE(remote->active);
  EXPECT_NEAR(remote->position.z, 9100 - 100 * 0.65f * 0.65f * 0.65f, 1e-2f);
  EXPECT_EQ(g_active_vehicle_count, 1);  // the player alone
  EXPECT_EQ(g_visited_vehicle_count, 2);
}

TEST_F(VehicleDriverTest, WanderingWarningsAre180SecondsApartAndARadiusOf0DisablesThem) {
  // Each warning puts the next one 180 s off.
  int warnings = 0;
  auto wander = [&](int seconds) {
    for (int i = 0; i < seconds; ++i) {
      const float next = g_setup.wandering_time;
      frames(1, 1.0f);
      warnings += g_setup.wandering_time != next;
    }
  };
  g_driver_mission.wander_radius_sq = 100 * 100;
  pinned_ = {0, 100, 500};
  hold();
  wander(400);
  EXPECT_EQ(warnings, 3);  // just after 0, 180 and 360 seconds

  warnings = 0;
  g_driver_mission.wander_radius_sq = 0;
  wander(400);
  EXPECT_EQ(warnings, 0);

  // Inside the circle, or with a player start state, none either.
  g_driver_mission.wander_radius_sq = 1000 * 1000;
  wander(400);
  g_driver_mission = {1, 100, {0, 0, 0}};
  wander(400);
  EXPECT_EQ(warnings, 0);
}

}  // namespace vehicle_driver_test
