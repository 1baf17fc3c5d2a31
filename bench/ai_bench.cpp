// The computer pilots' frame over the demo world: 100 AI vehicles (jets and
// helicopters on the patrol net, tanks on the road) with the player as their
// target, each frame one AI step per vehicle, the ground look-ahead for one
// vehicle in turn, and a line-of-sight segment from every vehicle to the
// player as the weapon layer tests it; beside the same frame with the AI
// disabled, and the parts one kind at a time.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "game/ai/Ai.h"
#include "game/ai/RouteGraph.h"
#include "game/app/GameLinks.h"
#include "game/demo/DemoWorld.h"
#include "game/vehicles/PlayerSetup.h"
#include "game/world/World.h"
#include "qReader/qRdr.h"
#include "qUtil/qUtlRandom.h"
#include "qWeapon/qWeapon.h"
#include "demo_open.h"

namespace {

constexpr int kVehicles = 100;

struct Demo {
  DemoWorld world;
  bool ready = false;
  std::vector<std::unique_ptr<CVehicle>> vehicles;
  std::unique_ptr<CVehicle> player;

  Demo() {
    // The AI's calls below it, as the program installs them.
    ai_calls = ProgramLinks().ai;
    if (!DemoBenchOpen("ai bench", &world)) return;
    qRdrOpenArchive("qbd\\qrdr.qbd", 1);
    qRdrOpenArchive("qbd\\c1\\m01\\qrdr.qbd", 0);
    qRdrOpenArchive("qbd\\c1\\qrdr.qbd", 0);
    qWepInit();
    if (qWepLoad(world.world, "weapons.qrd", 0) != 0 || qWepCount() == 0) return;
    LoadMissionRecords(1, 101);
    if (!FindRouteGraph(1) || !FindRouteGraph(2)) return;
    g_setup.world = world.world;
    qUtlSRand(73);
    player = make(MODE_JET, TEAM_ALLIED, {0, 300, 0}, {0, 0, -50});
    player->state = VEHICLE_LIVE;
    g_player_vehicle = player.get();
    for (int i = 0; i < kVehicles; ++i) {
      const int kind = i % 10;  // 4 jets, 3 helicopters, 3 tanks in every 10
      const int32_t mode = kind < 4 ? MODE_JET : kind < 7 ? MODE_HELI : MODE_TANK;
      const int32_t net = mode == MODE_TANK ? 2 : 1;
      const RouteGraph* g = FindRouteGraph(net);
      const int vertex = i % static_cast<int>(g->vertices.size());
      Vec3 at = g->vertices[static_cast<size_t>(vertex)].position;
      at.x += static_cast<float>(qUtlRand() % 200) - 100;
      at.z += static_cast<float>(qUtlRand() % 200) - 100;
      CVehicle* v = add(make(mode, TEAM_ENEMY, at, mode == MODE_TANK ? Vec3{0, 0, -5} : Vec3{0, 0, -40}));
      v->route_net = net;
      v->route_node = vertex;
      v->route_next = g->ChooseNextEdge(vertex, -1);
      v->ai_state = v->ai_home_state = g->style == 3 ? 4 : 0;
      v->visible_to_player = true;
      v->is_smart = i % 3 == 0;
      // A gun and a missile of the theatre's weapons.
      for (int s = 0; s < 2; ++s) {
        WeaponSlot& slot = v->weapon_slots[s];
        slot.weapon = qWepGet(s % qWepCount());
        slot.flags = SLOT_USABLE;
        slot.rounds = 1000;
        slot.max_range_sq = 1500.0f * 1500.0f;
        slot.fire_interval = 0.1f;
      }
      v->current_slot = &v->weapon_slots[0];
      v->current_slot_index = 0;
      v->gun_mount_count = mode == MODE_JET ? 0 : 1;
      v->gun_mounts[0].muzzle_position = at;
    }
    AIBuildGroups();
    ready = true;
  }

  std::unique_ptr<CVehicle> make(int32_t mode, int32_t team, Vec3 at, Vec3 velocity) {
    auto v = std::make_unique<CVehicle>();
    v->mode = mode;
    v->team = team;
    v->state = VEHICLE_AI;
    v->active = true;
    v->fixed_wing = mode == MODE_JET;
    v->matrix = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, at};
    v->position = v->target_point = at;
    v->velocity = velocity;
    v->heading_dir = {0, 0, -1};
    v->health = v->health_max = 100;
    v->flight_ceiling = 1000;
    v->attack_zone = {1500.0f * 1500.0f, 1000, -1000};
    v->return_zone = {3000.0f * 3000.0f, 2000, -2000};
    v->pursuit_range_min_sq = 400, v->pursuit_range_max_sq = 1600;
    v->attack_time = 60;
    v->not_pursuit_dwell = 3;
    v->jet_params.fd_speed = 50;
    v->loiter_time = 0;
    v->current_slot_index = -1;
    VehicleListAppend(v.get());
    return v;
  }
  CVehicle* add(std::unique_ptr<CVehicle> v) {
    vehicles.push_back(std::move(v));
    return vehicles.back().get();
  }
};

Demo& demo() {
  static Demo d;
  return d;
}

// The driver's frame as the AI sees it: the gate, the step, the ground
// look-ahead of one vehicle in turn, and the line of sight to the player.
void aiFrame(Demo& d, int* turn, bool mode_filter, int32_t mode, bool sight) {
  g_vehicle_clock += 1.0f / 30;
  int index = 0;
  for (auto& owned : d.vehicles) {
    CVehicle* v = owned.get();
    if (mode_filter && v->mode != mode) continue;
    if (v->ai_disabled) continue;
    if (index++ == *turn) AIAvoidGround(v);
    if (sight) v->visible_to_player = !AISegmentHits(v, v->target_point, d.player->target_point);
    AIUpdate(v);
    v->fire_request = 0;
  }
  if (++*turn >= index) *turn = 0;
}

void run(benchmark::State& state, bool disabled, bool mode_filter = false, int32_t mode = MODE_JET,
         bool sight = true) {
  Demo& d = demo();
  if (!d.ready) {
    state.SkipWithError("the demo world or its route nets did not load");
    return;
  }
  if (disabled) AIDisableAll();
  else AIEnableAll();
  int turn = 0, count = 0;
  for (auto& v : d.vehicles) count += !mode_filter || v->mode == mode;
  for (auto _ : state) aiFrame(d, &turn, mode_filter, mode, sight);
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["us_per_vehicle"] = benchmark::Counter(static_cast<double>(state.iterations() * count),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                         benchmark::Counter::kIs1000);
  AIEnableAll();
}

void BM_AiFrame100(benchmark::State& state) { run(state, false); }
void BM_AiFrame100Disabled(benchmark::State& state) { run(state, true); }
// The same frame without the line-of-sight segments: the pilots' own share.
void BM_AiFrame100NoSight(benchmark::State& state) { run(state, false, false, MODE_JET, false); }
void BM_AiFrameJets(benchmark::State& state) { run(state, false, true, MODE_JET); }
void BM_AiFrameHelicopters(benchmark::State& state) { run(state, false, true, MODE_HELI); }
void BM_AiFrameTanks(benchmark::State& state) { run(state, false, true, MODE_TANK); }

// One line-of-sight segment over the demo world, the cost the frame pays
// once per vehicle.
void BM_AiSightSegment(benchmark::State& state) {
  Demo& d = demo();
  if (!d.ready) {
    state.SkipWithError("the demo world did not load");
    return;
  }
  CVehicle* v = d.vehicles.front().get();
  for (auto _ : state) benchmark::DoNotOptimize(AISegmentHits(v, v->target_point, d.player->target_point));
}

BENCHMARK(BM_AiFrame100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AiFrame100Disabled)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AiFrame100NoSight)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AiFrameJets)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AiFrameHelicopters)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AiFrameTanks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AiSightSegment)->Unit(benchmark::kMicrosecond);

}  // namespace
