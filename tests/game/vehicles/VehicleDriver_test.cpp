// The per-frame driver over vehicles without scene nodes, its calls into the
// other rooms recorded: the hold, the AI's activation and wake, escorts, the
// ground look-ahead's turn, remote vehicles, the wandering warning and the
// gun ray.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_links.h"
#include "game/vehicles/CameraViews.h"
#include "game/vehicles/PlayerSetup.h"
#include "game/vehicles/VehicleDriver.h"
#include "game/vehicles/Vehicles.h"
#include "game/world/World.h"
#include "qUtil/qUtlRandom.h"
#include "qUtil/qUtlTimer.h"

namespace {

std::vector<std::string> g_calls;
std::vector<const CVehicle*> g_ai_updated, g_ground_checked, g_smoothed;
int g_aimpoints = 0, g_aim_hit_seen = -1, g_warnings = 0;
Vec3 g_far_seen = {0, 0, 0};

VehicleDriverCalls recording() {
  VehicleDriverCalls c = NoCallsOf<VehicleDriverCalls>();
  c.PlayerControls = [](CVehicle*) { g_calls.push_back("PlayerControls"); };
  c.AIUpdate = [](CVehicle* v) { g_ai_updated.push_back(v); };
  c.AIAvoidGround = [](CVehicle* v) { g_ground_checked.push_back(v); };
  c.UpdateShadow = [](CVehicle*) { g_calls.push_back("UpdateShadow"); };
  c.UpdateViewedVehicleCamera = [](CVehicle*) { g_calls.push_back("Camera"); };
  c.SmoothRemoteVehicle = [](CVehicle* v) { g_smoothed.push_back(v); };
  c.FlyJet = MoveOnVelocity;
  c.PlayWanderWarning = [] { ++g_warnings; };
  c.WeaponBallistics = [](const WeaponDef*, float* velocity, float* range) {
    *velocity = 100;
    *range = 400;
    return true;
  };
  c.HudSetAimpoint = [](int, int hit, const Matrix34*, const Vec3* far_point, const Vec3*) {
    ++g_aimpoints;
    g_aim_hit_seen = hit;
    g_far_seen = *far_point;
  };
  return c;
}

class VehicleDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vehicle_driver_calls = recording();
    g_calls.clear();
    g_ai_updated.clear();
    g_ground_checked.clear();
    g_smoothed.clear();
    g_aimpoints = g_warnings = 0;
    g_vehicle_clock = 0;
    g_ground_check_index = 0;
    g_setup = {};
    g_driver_mission = {};
    qUtlSRand(3);
    player_ = add(VEHICLE_LIVE, MODE_JET, {0, 100, 0});
    g_player_vehicle = g_current_vehicle = g_viewed_vehicle = player_;
  }
  void TearDown() override {
    while (g_vehicle_list.first) DestroyVehicle(g_vehicle_list.first);
    g_player_vehicle = g_current_vehicle = g_viewed_vehicle = nullptr;
    g_hold_animation = nullptr;
    vehicle_driver_calls = ProgramLinks().driver;
    g_vehicle_clock = 0;
    qutl_frame_time = 0;
  }

  CVehicle* add(int32_t state, int32_t mode, Vec3 at) {
    auto* v = new CVehicle;
    v->state = state;
    v->mode = mode;
    v->position = v->matrix.t = at;
    v->not_pursuit_dwell = 10;
    VehicleListAppend(v);
    return v;
  }
  // An AI aircraft that stays active: its home state keeps it awake.
  CVehicle* aiJet(Vec3 at, int32_t mode = MODE_JET) {
    CVehicle* v = add(VEHICLE_AI, mode, at);
    v->ai_home_state = 4;
    return v;
  }
  static void frames(int n, float dt = 0.1f) {
    qutl_frame_time = dt;
    for (int i = 0; i < n; ++i) UpdateVehicles();
  }

  CVehicle* player_ = nullptr;
};

TEST_F(VehicleDriverTest, TheHoldFreezesMovementAndAiWhileTheClockCameraAndShadowGoOn) {
  CVehicle* tank = add(VEHICLE_LIVE, MODE_TANK, {10, 0, 0});
  // Heading along +x at 5 units a second (a negative drive speed is forward).
  tank->angles.y = -1.5707964f;
  tank->drive_speed = -5;
  aiJet({0, 100, 50});
  int anim_stand_in = 0;
  g_hold_animation = reinterpret_cast<Animation*>(&anim_stand_in);
  frames(30);
  EXPECT_FLOAT_EQ(tank->position.x, 10);
  EXPECT_TRUE(g_ai_updated.empty());
  EXPECT_NEAR(g_vehicle_clock, 3.0f, 1e-4f);
  EXPECT_EQ(g_calls.size(), 60u);
  EXPECT_EQ(g_calls[0], "Camera");
  EXPECT_EQ(g_calls[1], "UpdateShadow");

  g_hold_animation = nullptr;
  frames(1);
  EXPECT_NEAR(tank->position.x, 10.5f, 1e-4f);
  EXPECT_EQ(g_ai_updated.size(), 1u);
}

TEST_F(VehicleDriverTest, AiPilotsStayPassiveForTheFirstTwoSeconds) {
  CVehicle* jet = aiJet({0, 100, 500});
  frames(20);  // 2.0 s: the clock must pass 2, not reach it
  EXPECT_TRUE(jet->active);
  EXPECT_LE(g_ai_updated.size(), 1u);
  const size_t before = g_ai_updated.size();
  frames(5);
  EXPECT_EQ(g_ai_updated.size(), before + 5);
}

struct WakeCase {
  float y;         // the AI jet's height when it wakes; the player flies at 100
  float expected;  // its height after the wake
};
class WakeHeightTest : public VehicleDriverTest, public ::testing::WithParamInterface<WakeCase> {};

TEST_P(WakeHeightTest, AWakingAiJetIsKeptWithin304Point8OfThePlayer) {
  CVehicle* jet = aiJet({0, GetParam().y, 0});
  jet->collision_point_count = 2;
  frames(1);
  ASSERT_TRUE(jet->active);
  EXPECT_FLOAT_EQ(jet->position.y, GetParam().expected);
  EXPECT_FLOAT_EQ(jet->contact_prev_points[1].y, GetParam().expected);
  EXPECT_GE(jet->ai_wake_time, g_vehicle_clock);
  EXPECT_LE(jet->ai_wake_time, g_vehicle_clock + jet->not_pursuit_dwell);
}
INSTANTIATE_TEST_SUITE_P(Heights, WakeHeightTest,
                         ::testing::Values(WakeCase{5000, 404.8f}, WakeCase{-900, -204.8f}, WakeCase{300, 300}));

TEST_F(VehicleDriverTest, AVehicleOnAPathIsNotClampedWhenItWakes) {
  CVehicle* jet = aiJet({0, 5000, 0});
  jet->on_path = true;
  frames(1);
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
  add(VEHICLE_AI, MODE_TANK, {0, 0, 50})->ai_home_state = 4;  // active, but never looks ahead
  // Five active in each frame: the player's and the tank's turns pass with
  // no look-ahead.
  frames(7);
  EXPECT_EQ(g_ground_checked, (std::vector<const CVehicle*>{jets[0], jets[1], jets[2], jets[0]}));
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
  frames(3);
  EXPECT_EQ(g_smoothed, (std::vector<const CVehicle*>{remote, remote, remote}));
  EXPECT_FALSE(remote->active);
  EXPECT_FLOAT_EQ(remote->position.z, 9000);
  EXPECT_EQ(g_active_vehicle_count, 1);  // the player alone
  EXPECT_EQ(g_visited_vehicle_count, 2);
}

TEST_F(VehicleDriverTest, WanderingWarningsAre180SecondsApartAndARadiusOf0DisablesThem) {
  g_driver_mission.wander_radius_sq = 100 * 100;
  player_->position = {0, 100, 500};
  frames(400, 1.0f);
  EXPECT_EQ(g_warnings, 3);  // just after 0, 180 and 360 seconds

  g_warnings = 0;
  g_driver_mission.wander_radius_sq = 0;
  frames(400, 1.0f);
  EXPECT_EQ(g_warnings, 0);

  // Inside the circle, or with a player start state, none either.
  g_driver_mission.wander_radius_sq = 1000 * 1000;
  frames(400, 1.0f);
  g_driver_mission = {1, 100, {0, 0, 0}};
  frames(400, 1.0f);
  EXPECT_EQ(g_warnings, 0);
}

TEST_F(VehicleDriverTest, AGunRayWithoutAHitLeavesThePipperAtItsFarPoint) {
  static char weapon_stand_in[8];
  // The second gun selected; the current slot is a missile's, without one here.
  player_->current_gun = 1;
  player_->loadout[1] = 2;
  player_->current_slot_index = 7;
  player_->weapon_slots[2].weapon = reinterpret_cast<WeaponDef*>(weapon_stand_in);
  player_->matrix = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 100, 0}};
  SetViewType(VIEW_CHASE);
  g_aim_hit = 1;  // the last frame's hit
  g_aim_point = {1, 2, 3};
  UpdateGunAimPoint();
  EXPECT_EQ(g_aim_hit, 0);
  EXPECT_EQ(g_aim_hit_seen, 0);
  EXPECT_FLOAT_EQ(g_far_seen.z, -10000);
  EXPECT_FLOAT_EQ(g_far_seen.y, 100);

  // Outside the HUD views the pipper is not fed.
  SetViewType(VIEW_HIGH);
  UpdateGunAimPoint();
  EXPECT_EQ(g_aimpoints, 1);
  g_view = ViewState{};
}

}  // namespace
