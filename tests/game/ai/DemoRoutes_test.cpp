// The first demo mission's route records as the program's archives hold
// them: its nets and their graphs, and its placements becoming vehicles.
#include <gtest/gtest.h>

#include "game/ai/Ai.h"
#include "game/ai/RouteGraph.h"
#include "game/ai/RouteRecords.h"
#include "game/vehicles/PlayerSetup.h"
#include "game/vehicles/Vehicles.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwWorld.h"
#include "qReader/qRdr.h"
#include "qUtil/qUtlRandom.h"
#include "route_fixture.h"

namespace {

class DemoRoutesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OpenDemoRecords());
  }
  void TearDown() override {
    FreeMissionRecords(1);
    FreeVehicles();
    g_player_vehicle = g_current_vehicle = g_viewed_vehicle = nullptr;
    g_setup = {};
    g_setup_options = {};
    kwNodeArrayShutdown();
    qRdrShutdown();
  }
};

TEST_F(DemoRoutesTest, TheNetsNodesAndNetTypesLoadWithTheirGraphs) {
  ASSERT_EQ(g_nets.entries.size(), 5u);
  EXPECT_EQ(g_nodes.entries.size(), 2u);
  EXPECT_EQ(g_net_types.entries.size(), 1u);
  // The patrol's three circuits.
  for (int net : {1, 4, 5}) {
    const RouteGraph* patrol = FindRouteGraph(net);
    ASSERT_NE(patrol, nullptr) << net;
    EXPECT_EQ(patrol->style, 3);
    EXPECT_EQ(patrol->destinations.size(), 2u);
    for (const RouteVertex& v : patrol->vertices)
      for (const RouteTableEntry& t : v.table) EXPECT_GE(t.distance, 0.0f);
  }
  const RouteGraph* road = FindRouteGraph(2);
  ASSERT_NE(road, nullptr);
  EXPECT_EQ(road->edges[2].node, "bridge_01");
  const RouteGraph* lane = FindRouteGraph(3);
  ASSERT_NE(lane, nullptr);
  EXPECT_EQ(lane->vertices.size(), 4u);
}

TEST_F(DemoRoutesTest, ThePlacementsBecomeTheMissionsVehicles) {
  ASSERT_EQ(MissionPlacements().size(), 7u);
  ASSERT_NO_FATAL_FAILURE(PlaceDemoVehicles(false));

  ASSERT_EQ(g_vehicle_list.count, 7);
  CVehicle* jet = g_vehicle_list.first;
  EXPECT_EQ(g_player_vehicle, jet);
  EXPECT_EQ(jet->node_name, "pilotjet_00");
  EXPECT_EQ(jet->route_net, -1);
  EXPECT_NEAR(jet->position.x, 1495, 1e-3f);
  EXPECT_NEAR(jet->position.z, 40, 1e-3f);
  // The patrol's three aircraft, each on a circuit of its own.
  const int nets[] = {1, 5, 4};
  int n = 0;
  for (CVehicle* enemy : {jet->next, jet->next->next, jet->next->next->next}) {
    EXPECT_EQ(enemy->team, 2);
    EXPECT_EQ(enemy->route_net, nets[n++]) << enemy->node_name;
    EXPECT_EQ(enemy->state, VEHICLE_AI);
    EXPECT_EQ(enemy->ai_state, 4);  // a style-3 net: route to the destinations
    EXPECT_EQ(enemy->attack_zone.radius_sq, 400.0f * 400.0f);
  }
  CVehicle* fighter = jet->next;
  EXPECT_EQ(fighter->node_name, "fighter_a_01");
  EXPECT_EQ(fighter->route_node, 1);  // the circuit's southern midpoint
  EXPECT_EQ(fighter->route_next, 1);  // toward the south-east corner
  // The tank column on the road and the boat on the sea lane.
  const struct {
    const char* name;
    int net, mode;
  } ground[] = {{"tank_a_01", 2, MODE_TANK}, {"tank_a_02", 2, MODE_TANK}, {"ship_a_01", 3, MODE_SHIP}};
  CVehicle* v = jet->next->next->next->next;
  for (const auto& g : ground) {
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->node_name, g.name);
    EXPECT_EQ(v->route_net, g.net) << g.name;
    EXPECT_EQ(v->mode, g.mode) << g.name;
    EXPECT_EQ(v->team, 2) << g.name;
    v = v->next;
  }
}

}  // namespace
