// What the pilots' tests share: vehicles without scene nodes in the vehicle
// list, a route graph built from a net record, and the pilots' calls
// replaced by scripted ones (weapon traits and ranges from a table, a flat
// ground at height 0, recorded decoys and voices).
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
#include "game/vehicles/Vehicles.h"
#include "game/weapons/Weapons.h"
#include "game/world/PlayerTuning.h"
#include "game/world/World.h"
#include "qWeapon/qWeapon.h"
#include "qUtil/qUtlRandom.h"
#include "qUtil/qUtlTimer.h"

// A weapon of the scripted table: its traits, muzzle speed and range.
struct TestWeapon {
  WeaponDef def{};
  uint32_t traits = 0;
  float speed = 0, range = 0;
};

inline std::vector<TestWeapon*> g_test_weapons;
inline std::vector<int> g_decoys_released;
inline std::vector<std::string> g_voices;

inline const TestWeapon* findTestWeapon(const WeaponDef* def) {
  for (const TestWeapon* w : g_test_weapons)
    if (&w->def == def) return w;
  return nullptr;
}

inline AiCalls ScriptedAiCalls() {
  AiCalls c = NoCallsOf<AiCalls>();
  c.WeaponTraitFlags = [](const WeaponDef* d) {
    const TestWeapon* w = findTestWeapon(d);
    return w ? w->traits : 0u;
  };
  c.WeaponBallistics = [](const WeaponDef* d, float* speed, float* range) {
    const TestWeapon* w = findTestWeapon(d);
    if (!w) return false;
    *speed = w->speed;
    *range = w->range;
    return true;
  };
  c.ReleaseCountermeasure = [](CVehicle*, int type, float, float) { g_decoys_released.push_back(type); };
  c.PlayNamedVoice = [](const char* name) { g_voices.push_back(name); };
  // The ground is the plane y = 0.
  c.SegmentHits = [](const CVehicle*, const Vec3& from, const Vec3& to) { return from.y < 0 || to.y < 0; };
  return c;
}

inline bool FiniteVec(const Vec3& a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }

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

class AiFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ai_calls = ScriptedAiCalls();
    g_test_weapons.clear();
    g_decoys_released.clear();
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
    w->traits = traits;
    w->speed = speed;
    w->range = range > 0 ? range : max_range;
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
