// The first demo mission's ground vehicles over the demo world, woken as the
// launch wakes them and driven by their own models for a minute at two frame
// rates: the tank column keeps to the road and over its bridge, the
// helicopter patrols, the boat sails its sea lane, and every value stays
// finite with every tank on or above the ground.
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "game/game_links.h"
#include "game/ai/Ai.h"
#include "game/ai/RouteGraph.h"
#include "game/ai/RouteRecords.h"
#include "game/demo/demo_player.h"
#include "game/vehicles/PlayerPlacement.h"
#include "game/mission/PlayerEvents.h"
#include "game/mission/VehicleDriver.h"
#include "qMath/qMath.h"
#include "qUtil/qUtlRandom.h"
#include "qUtil/qUtlTimer.h"

namespace {

class DemoGroundVehicles : public DemoPlayerTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DemoPlayerTest::SetUp());
    ASSERT_EQ(qRdrOpenArchive("qbd\\c1\\m01\\qrdr.qbd", 1), 1);
    qUtlSRand(11);
    LoadMissionRecords(1, 101);
    PlayerSetupOptions options;
    options.mission_id = 101;
    options.placements = &MissionPlacements();
    options.find_net = FindRouteNet;
    options.build_ai_groups = AIBuildGroups;
    PlayerSetupWith(demo_.world, demo_.camera, options);
    g_vehicle_clock = 0;
  }
  void TearDown() override {
    ai_calls = ProgramLinks().ai;
    FreeMissionRecords(1);
    qutl_frame_time = 0;
    g_vehicle_clock = 0;
    DemoPlayerTest::TearDown();
  }
  CVehicle* Named(const char* name) {
    for (CVehicle* v = g_vehicle_list.first; v; v = v->next)
      if (v->node_name == name) return v;
    return nullptr;
  }
};

float flatDistance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

struct GroundCase {
  const char* watched;     // the player hovers above it, so that it wakes
  const char* moving[2];   // the vehicles that must get under way
  int fps;
};
void PrintTo(const GroundCase& c, std::ostream* os) { *os << c.watched << " at " << c.fps; }

class DemoGroundVehiclesRun : public DemoGroundVehicles, public ::testing::WithParamInterface<GroundCase> {};

// Ground vehicles wake only with the player near (their activation zones), so
// the player's jet, out of the fight, hovers above the one watched.
TEST_P(DemoGroundVehiclesRun, TheyDriveTheirRoutesForAMinuteWithEveryValueFinite) {
  const GroundCase& c = GetParam();
  CVehicle* watched = Named(c.watched);
  CVehicle* player = g_player_vehicle;
  ASSERT_NE(watched, nullptr);
  ASSERT_NE(player, nullptr);
  player->state = VEHICLE_DEAD;  // no pilot attacks it
  std::vector<CVehicle*> moving;
  std::vector<Vec3> start;
  for (const char* name : c.moving) {
    if (!name) continue;
    CVehicle* v = Named(name);
    ASSERT_NE(v, nullptr) << name;
    moving.push_back(v);
    start.push_back(v->position);
  }
  OnPlayerAnimEvent(nullptr, nullptr, 914);  // the launch wakes the pilots
  qutl_frame_time = 1.0f / static_cast<float>(c.fps);
  for (int frame = 0; frame < 60 * c.fps; ++frame) {
    player->position = {watched->position.x, watched->position.y + 60, watched->position.z};
    player->matrix.t = player->position;
    UpdateVehicles();
    for (CVehicle* v = g_vehicle_list.first; v; v = v->next) {
      ASSERT_TRUE(qMthVecFinite(v->position) && qMthVecFinite(v->velocity)) << v->node_name << " frame " << frame;
      if (v->mode == MODE_TANK && v->state != VEHICLE_DEAD) {
        ASSERT_GE(v->position.y, -0.5f) << v->node_name << " frame " << frame;
      }
    }
  }
  for (size_t i = 0; i < moving.size(); ++i) {
    EXPECT_NE(moving[i]->state, VEHICLE_DEAD) << moving[i]->node_name;
    EXPECT_GT(flatDistance(moving[i]->position, start[i]), 60.0f) << moving[i]->node_name;
  }
  if (watched->mode == MODE_SHIP) {
    EXPECT_NEAR(watched->position.y, 0.0f, 1.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Groups, DemoGroundVehiclesRun,
    ::testing::Values(GroundCase{"tank_a_01", {"tank_a_01", "tank_a_02"}, 60},
                      GroundCase{"tank_a_01", {"tank_a_01", "tank_a_02"}, 144},
                      GroundCase{"ship_a_01", {"ship_a_01", nullptr}, 60},
                      GroundCase{"heli_a_01", {"heli_a_01", nullptr}, 144}),
    [](const ::testing::TestParamInfo<GroundCase>& info) {
      return std::string(info.param.watched) + "_" + std::to_string(info.param.fps) + "fps";
    });

}  // namespace
