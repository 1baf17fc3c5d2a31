// What the pilots' tests share: vehicles without scene nodes in the vehicle
// list over a flat ground at height 0, a route graph built from a net
// record, weapons whose traits and ranges the test gives, and the wingman's
// voices (played by the mission above) recorded.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/game_links.h"
#include "game/ai/Ai.h"
#include "game/ai/RouteGraph.h"
#include "game/ai/RouteRecords.h"
#include "game/mission/VehicleDriver.h"
#include "game/vehicles/VehicleMove.h"
#include "game/vehicles/PlayerSetup.h"
#include "game/vehicles/flat_ground.h"
#include "game/vehicles/Vehicles.h"
#include "game/weapons/Weapons.h"
#include "game/world/PlayerTuning.h"
#include "game/world/World.h"
#include "qWeapon/qWeapon.h"
#include "qUtil/qUtlRandom.h"
#include "qUtil/qUtlTimer.h"

// A weapon the test arms a vehicle with: its definition and its traits.
struct TestWeapon {
  WeaponDef def{};
  WeaponTraits traits{};
};

inline std::vector<TestWeapon*> g_test_weapons;
inline std::vector<std::string> g_voices;

inline AiCalls RecordingAiCalls() {
  AiCalls c = ProgramLinks().ai;
  c.PlayNamedVoice = [](const char* name) { g_voices.push_back(name); };
  return c;
}

// The decoys released so far, by type.
inline std::vector<int> ReleasedDecoys() {
  std::vector<int> out;
  for (const DecoyRecord& d : DecoyList()) out.push_back(d.type);
  return out;
}

// Every value the pilots write, finite.
inline ::testing::AssertionResult ControlsFinite(const CVehicle* v) {
  const float values[] = {v->roll_input,    v->roll_control,  v->pitch_input, v->pitch_control, v->drive_input,
                          v->drive_control, v->throttle_command, v->ai_point.x, v->ai_point.y,  v->ai_point.z,
                          v->position.x,    v->position.y,    v->position.z,  v->velocity.x,    v->velocity.y,
                          v->velocity.z};
  for (float f : values)
    if (!std::isfinite(f)) return ::testing::AssertionFailure() << v->node_name << " has a non-finite value";
  return ::testing::AssertionSuccess();
}

class AiFixture : public FlatGroundScene {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(FlatGroundScene::SetUp());
    ground(0);
    g_setup.world = world;
    ai_calls = RecordingAiCalls();
    FreeDecoys();
    g_test_weapons.clear();
    g_voices.clear();
    g_vehicle_clock = 100;
    g_incoming_missiles = nullptr;
    g_player_tuning_now = PlayerTuningNow{};
    g_ai_ground_objects.clear();
    qUtlSRand(7);
  }
  void TearDown() override {
    while (g_vehicle_list.first) DestroyVehicle(g_vehicle_list.first);
    g_player_vehicle = g_current_vehicle = g_viewed_vehicle = nullptr;
    FreeRouteGraphs();
    ai_calls = ProgramLinks().ai;
    g_incoming_missiles = nullptr;
    g_ai_ground_objects.clear();
    g_vehicle_clock = 0;
    for (TestWeapon* w : g_test_weapons) delete w;
    g_test_weapons.clear();
    FreeDecoys();
    g_setup.world = nullptr;
    FlatGroundScene::TearDown();
  }

  // A vehicle heading along -z, level, alive and active, armed with nothing.
  CVehicle* Add(int32_t mode, int32_t team, Vec3 at, Vec3 velocity = {0, 0, 0}) {
    auto* v = new CVehicle;
    v->mode = mode;
    v->team = team;
    v->state = VEHICLE_AI;
    v->active = true;
    v->fixed_wing = mode == MODE_JET || mode == MODE_WINGMAN || mode == MODE_PLANE;
    v->matrix = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, at};
    v->orientation = {0, 0, 0, 1};
    v->position = v->target_point = at;
    v->velocity = velocity;
    v->forward = {0, 0, -1};
    v->up = {0, 1, 0};
    v->heading_dir = {0, 0, -1};
    v->health = v->health_max = 100;
    v->flight_ceiling = 1000;
    v->attack_zone = {160000, 400, -400};
    v->return_zone = {490000, 700, -700};
    v->activation_zone = {1e12f, 1e6f, -1e6f};
    v->attack_time = 60;
    v->not_pursuit_dwell = 3;
    v->route_net = -1;
    v->route_node = v->route_next = -1;
    v->is_smart = true;
    v->loiter_time = 1e9f;
    v->current_slot_index = -1;
    v->node_name = "vehicle_" + std::to_string(g_vehicle_list.count);
    VehicleListAppend(v);
    return v;
  }

  // The weapon in slot i of the vehicle, usable with rounds; squared ranges
  // as the slot keeps them.
  WeaponSlot& Arm(CVehicle* v, int i, uint32_t traits, float min_range, float max_range, float range = 0,
                  float speed = 300) {
    auto* w = new TestWeapon;
    w->traits.flags = traits;
    w->def.traits = &w->traits;
    w->def.velocity = speed;
    w->def.range = range > 0 ? range : max_range;
    g_test_weapons.push_back(w);
    WeaponSlot& s = v->weapon_slots[i];
    s.weapon = &w->def;
    s.flags = SLOT_USABLE;
    s.rounds = 10;
    s.min_range_sq = min_range * min_range;
    s.max_range_sq = max_range * max_range;
    s.fire_interval = 0.5f;
    s.next_fire_time = 0;
    if (!v->current_slot) {
      v->current_slot = &s;
      v->current_slot_index = i;
    }
    return s;
  }

  // A net record's graph under the id: the points, the edges, the style.
  RouteGraph& Graph(int32_t id, int32_t style, const std::vector<Vec3>& points,
                    const std::vector<std::pair<int, int>>& edges, const std::vector<int>& destinations = {}) {
    CCENet net;
    net.Init();
    net.style = style;
    net.vertices = points;
    for (auto [a, b] : edges) net.edges.push_back({a, b, ""});
    int priority = 0;
    for (int d : destinations) net.destinations.push_back({d, priority++});
    g_route_graphs.emplace_back();
    g_route_graphs.back().Build(net, id);
    return g_route_graphs.back();
  }
};
