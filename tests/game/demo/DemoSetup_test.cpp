// The vehicles' set-up over the demo world and the first theatre's vehicle
// files: the demo jet becomes the player's aircraft where the world put it,
// with its cockpit nodes, its gear found and down, and the carrier's
// landing direction.
#include <gtest/gtest.h>

#include <cmath>

#include "game/demo/demo_player.h"
#include "game/vehicles/PlayerSetup.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"

namespace {

using DemoSetupTest = DemoPlayerTest;

TEST_F(DemoSetupTest, TheDemoJetIsThePlayersOnTheDeckWithItsGearDown) {
  SetUpJetOnDeck();
  ASSERT_NE(g_player_vehicle, nullptr);
  EXPECT_EQ(g_player_vehicle->node_name, "pilotjet_00");
  EXPECT_EQ(g_player_vehicle->type_name, "pilotjet");
  EXPECT_NEAR(g_player_vehicle->position.x, 1495, 1e-3f);
  EXPECT_NEAR(g_player_vehicle->position.y, 12, 1e-3f);
  EXPECT_NE(g_setup.player_healthy, nullptr);
  EXPECT_NE(g_setup.cockpit1, nullptr);
  EXPECT_NE(g_setup.cockpit2, nullptr);
  EXPECT_NE(g_setup.g372, nullptr);
  EXPECT_NEAR(g_setup.cockpit_eye.z, -3.5f, 1e-5f);
  EXPECT_NE(g_setup.carrier, nullptr);
  EXPECT_EQ(g_player_vehicle->healthy_node, g_setup.player_healthy);

  const VehicleParts& parts = g_player_vehicle->parts;
  ASSERT_NE(parts.gear_on, nullptr);
  ASSERT_NE(parts.gear_off, nullptr);
  for (Node* part : parts.gear) EXPECT_NE(part, nullptr);
  EXPECT_TRUE(g_player_vehicle->gear_down);
  EXPECT_EQ(g_player_vehicle->gear_position, 1.0f);
  EXPECT_TRUE(parts.gear_on->flags & KW_ACTIVE);
  float pitch = 0, heading = 0, roll = 0;
  kwObject3DGetRotate(parts.gear[GEAR_LGEAR_01], &pitch, &heading, &roll);
  EXPECT_NEAR(pitch, 1.57f, 1e-5f);
}

}  // namespace
