// The first demo mission's pilots as its records place them: the enemy
// group on the patrol net and its ring, and the pilots that the mission's
// load stops and its event 914 wakes to attack the player.
#include <gtest/gtest.h>

#include "ai_fixture.h"
#include "game/game_links.h"
#include "game/flight/Flight.h"
#include "game/mission/PlayerEvents.h"
#include "game/vehicles/PlayerSetup.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwWorld.h"
#include "qReader/qRdr.h"
#include "route_fixture.h"

namespace {

class AiDemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OpenDemoRecords());
    g_vehicle_clock = 0;
    ASSERT_NO_FATAL_FAILURE(PlaceDemoVehicles(true));
    for (CVehicle* v = g_vehicle_list.first; v; v = v->next) named_.push_back(v);
  }
  void TearDown() override {
    ai_calls = ProgramLinks().ai;
    FreeMissionRecords(1);
    FreeVehicles();
    g_player_vehicle = g_current_vehicle = g_viewed_vehicle = nullptr;
    g_setup = {};
    g_setup_options = {};
    kwNodeArrayShutdown();
    qRdrShutdown();
    g_vehicle_clock = 0;
    qutl_frame_time = 0;
  }
  CVehicle* Named(const char* name) {
    for (CVehicle* v : named_)
      if (v->node_name == name) return v;
    return nullptr;
  }
  std::vector<CVehicle*> named_;
};

// Each of the patrol's aircraft flies a circuit of its own, so each is alone
// in its ring (the rings join the vehicles of one net).
TEST_F(AiDemoTest, TheEnemyFightersAndTheHelicopterEachFlyACircuitOfTheirOwn) {
  const struct {
    const char* name;
    int net;
  } kPatrol[] = {{"fighter_a_01", 1}, {"fighter_a_02", 4}, {"heli_a_01", 5}};
  for (const auto& p : kPatrol) {
    CVehicle* v = Named(p.name);
    ASSERT_NE(v, nullptr) << p.name;
    EXPECT_EQ(v->route_net, p.net) << p.name;
    EXPECT_EQ(v->ai_state, 4) << p.name;
    EXPECT_EQ(v->group_next, v) << p.name;
  }
  EXPECT_EQ(g_player_vehicle->group_next, g_player_vehicle);  // off the nets: alone
}

TEST_F(AiDemoTest, ThePilotsStoppedAtTheLoadWakeOnEvent914AndAttackThePlayer) {
  // The whole driver runs; the player's jet is put back where the test
  // puts it after every frame, so only the enemy flies.
  CVehicle* fighter = Named("fighter_a_01");
  CVehicle* player = g_player_vehicle;
  ASSERT_NE(fighter, nullptr);
  ASSERT_NE(player, nullptr);
  player->position = player->target_point = {fighter->position.x, fighter->position.y, fighter->position.z + 250};
  player->matrix.t = player->position;
  fighter->visible_to_player = true;
  AIDisableAll();

  qutl_frame_time = 1.0f / 30;
  const Vec3 pinned = player->position;
  const Matrix34 pinned_matrix = player->matrix;
  auto run = [&](float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 30); ++i) {
      UpdateVehicles();
      player->position = player->target_point = pinned;
      player->matrix = pinned_matrix;
      player->velocity = {0, 0, 0};
      player->state = VEHICLE_LIVE;
    }
  };
  run(5);
  EXPECT_EQ(fighter->ai_state, 4);
  EXPECT_FALSE(fighter->active);

  OnPlayerAnimEvent(nullptr, nullptr, 914);
  EXPECT_EQ(fighter->ai_disabled, 0);
  EXPECT_LE(fighter->ai_wake_time, g_vehicle_clock + 10);
  run(11);
  EXPECT_EQ(fighter->ai_state, 1);
  EXPECT_EQ(fighter->current_target.object, player);

  // Event 913 stops them again and ends the attack.
  OnPlayerAnimEvent(nullptr, nullptr, 913);
  EXPECT_EQ(fighter->ai_state, 4);
  EXPECT_EQ(fighter->ai_disabled, 1);
}

}  // namespace
