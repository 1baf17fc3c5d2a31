// Two enemy jets on a patrol circuit against the player's jet, flown by the
// per-frame driver and the flight model for two minutes over a flat ground:
// every value stays finite, every aircraft above the ground, and the enemy
// attacks.
#include <gtest/gtest.h>

#include "ai_fixture.h"
#include "game/game_links.h"
#include "game/flight/test_jet.h"

namespace {

class AiFlightTest : public AiFixture {
 protected:
  void SetUp() override {
    AiFixture::SetUp();
    ResetFlightGlobals(1.0f / 30);
    g_vehicle_clock = 0;
    g_ground_check_index = 0;
  }
  void TearDown() override {
    qutl_frame_time = 0;
    AiFixture::TearDown();
    ResetFlightGlobals();
  }

  CVehicle* Jet(const TestJetSpec& shape) {
    CVehicle* v = MakeTestJet(shape).release();
    v->node_name = "jet_" + std::to_string(g_vehicle_list.count);
    v->active = shape.player;
    v->state = shape.player ? VEHICLE_LIVE : VEHICLE_AI;
    v->activation_zone = {1e12f, 1e6f, -1e6f};
    v->attack_zone = {2000.0f * 2000.0f, 1000, -1000};
    v->return_zone = {4000.0f * 4000.0f, 2000, -2000};
    v->attack_time = 60;
    v->not_pursuit_dwell = 3;
    v->flight_ceiling = 800;
    v->pursuit_range_min_sq = 16, v->pursuit_range_max_sq = 64;
    v->route_net = -1;
    v->route_node = v->route_next = -1;
    v->team = shape.player ? TEAM_ALLIED : TEAM_ENEMY;
    v->target_point = v->position;
    v->visible_to_player = true;
    VehicleListAppend(v);
    return v;
  }
};

TEST_F(AiFlightTest, TwoMinutesOfCombatKeepEveryValueFiniteAndEveryAircraftAboveTheGround) {
  Graph(1, 0, {{-1500, 300, -1500}, {1500, 300, -1500}, {1500, 300, 1500}, {-1500, 300, 1500}},
        {{0, 1}, {1, 2}, {2, 3}, {0, 3}});
  TestJetSpec player = LevelSpec(60, 0, 1);
  player.position = {0, 400, 2500};
  CVehicle* p = Jet(player);
  p->level_off = 1;
  std::vector<CVehicle*> enemies;
  for (int i = 0; i < 2; ++i) {
    TestJetSpec shape = LevelSpec(50, 0, 1);
    shape.player = false;
    shape.position = {-1500.0f + 200 * i, 300, -1400};
    CVehicle* e = Jet(shape);
    e->route_net = 1;
    e->route_node = 0;
    e->route_next = 0;
    e->ai_state = e->ai_home_state = 0;
    e->is_smart = i == 0;
    e->attack_angle_time = 0;
    Arm(e, 0, WEAPON_CANNON, 0, 600, 600, 400);
    Arm(e, 1, WEAPON_AAM | WEAPON_HEAT_SEEKING, 100, 1500, 1500, 200);
    enemies.push_back(e);
  }
  qutl_frame_time = 1.0f / 30;
  bool attacked = false;
  for (int frame = 0; frame < 120 * 30; ++frame) {
    UpdateVehicles();
    for (CVehicle* v = g_vehicle_list.first; v; v = v->next) {
      ASSERT_TRUE(ControlsFinite(v)) << "frame " << frame;
      ASSERT_GT(v->position.y, 0) << v->node_name << " at frame " << frame;
    }
    for (CVehicle* e : enemies) attacked = attacked || e->ai_state == 1;
  }
  EXPECT_TRUE(attacked);
  // The weapons fire what the pilots ask for: an AI shot costs a round.
  int shots = 0;
  for (CVehicle* e : enemies) shots += 20 - e->weapon_slots[0].rounds - e->weapon_slots[1].rounds;
  EXPECT_GT(shots, 0);
}

}  // namespace
