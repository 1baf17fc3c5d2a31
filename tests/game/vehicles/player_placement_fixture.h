// The player's aircraft placed among a fighter and a tank in a scene of
// plain nodes, with the two aircraft types: the placement's and the
// animation events' tests start from it.
#pragma once
#include <gtest/gtest.h>

#include <cmath>

#include "game/vehicles/CameraViews.h"
#include "game/vehicles/PlayerPlacement.h"
#include "game/vehicles/PlayerSetup.h"
#include "game/vehicles/Vehicles.h"
#include "game/world/World.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwWorld.h"
#include "qModel/kModel.h"
#include "game/vehicles/vehicle_tree.h"

// Builds a small scene with three placed vehicles before each test and clears the shared globals
// after it. SetUp opens the scene and reads the vehicle types first, then makes the nodes and
// passes the vehicle records to PlaceVehicles, after which the player is taken from
// g_player_vehicle. Tests add nodes of their own through node and deckLaunch, which hang them
// under the world that SetUp stored.
inline float speed(const CVehicle* v) {
  return std::sqrt(v->velocity.x * v->velocity.x + v->velocity.y * v->velocity.y + v->velocity.z * v->velocity.z);
}
// The speed along the nose.
inline float forwardSpeed(const CVehicle* v) {
  // A signed dot product: velocity {0, 0, -10} with forward {0, 0, -1} gives 10, and flying tail
  // first gives -10. It equals a speed only while forward has unit length.
  return v->velocity.x * v->forward.x + v->velocity.y * v->forward.y + v->velocity.z * v->forward.z;
}

class PlayerPlacementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world_ = OpenSetupScene();
    g_player_mission = {};
    g_present_skip = 0;
    tree_ = CompileTree(R"({ {
        pilotjet { mode jet }
        fury { mode jet }
        fighter_a { mode jet }
        tank_a { }
      } })");
    ASSERT_EQ(ReadVehicleTypes(tree_.get(), {}), 4);
    for (const char* source : {"pilotjet", "fighter_a", "tank_a"}) node(source);
    node("pilotjet_00");
    CCEVeh player, fighter, tank;
    player.name = "pilotjet_00";
    player.position = {5, 7, 9};
    fighter.name = "fighter_a_01";
    tank.name = "tank_a_01";
    ASSERT_EQ(PlaceVehicles({player, fighter, tank}), 0);
    // Read only after placement has returned 0; the two limits are then fixed by hand so that
    // tests can rely on them.
    player_ = g_player_vehicle;
    player_->fuel_capacity = 100;
    player_->health_max = 50;
  }
  void TearDown() override {
    FreeVehicles();
    g_player_vehicle = g_current_vehicle = g_viewed_vehicle = nullptr;
    g_setup = {};
    g_setup_options = {};
    g_player_mission = {};
    g_window_camera = WindowCamera{};
    kwNodeArrayShutdown();
    kModShutdown();
  }

  Node* node(const char* name, Node* parent = nullptr, Vec3 at = {0, 0, 0}) {
    Node* n = kwObject3DNew();
    kwNodeSetDescription(n, name);
    if (parent) kwObject3DAddChild(parent, n);
    else kwWorldAddChild(world_, n);
    kwObject3DTranslate(n, at.x, at.y, at.z);
    return n;
  }
  CVehicle* vehicleNamed(const char* name) {
    for (CVehicle* v = g_vehicle_list.first; v; v = v->next)
      if (v->node_name == name) return v;
    return nullptr;
  }
  // A launch point on the carrier's deck.
  void deckLaunch(Vec3 at = {50, 3, 60}) {
    Node* carrier = node("acarrier_01");
    node("deck_spot", carrier, at);
    // The carrier is given as a pattern, which acarrier_01 fits. It stands at the origin, so the
    // spot's offset is also its world position.
    g_player_mission.launch = {{{}, {"acarrier*", "deck_spot"}}};
  }

  Node* world_ = nullptr;
  RdrTree tree_;
  CVehicle* player_ = nullptr;
};
