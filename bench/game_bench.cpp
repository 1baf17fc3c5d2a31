// The flying frame of the first demo mission as the program runs it: the
// application's pass in the in-game state (the vehicles and their AI, the
// weapons, the objectives, the 3D view and the cockpit at 640 x 480 on the
// software path, the HUD with its radar, MFD and inset, the sound, the
// weather, the present), headless, on the manual clock at 30 frames a second
// and a seeded generator, from a fixed scripted flight: the launch from the
// catapult and ten seconds of flight near 1.5 km, then the measured frames, in which the
// cannon fires in bursts and a missile leaves every two seconds. The
// player's health is made whole after every pass, so that the frames stay in
// flight however the fight goes. In one run:
//   - BM_DemoWorldFrame: the engine's demo world, its camera on the fixed
//     path, step and draw, for scale;
//   - BM_GameFrame/shipped: the mission's frame with its own vehicles;
//   - BM_GameFrame/fifty_vehicles, hundred_vehicles, two_hundred_vehicles:
//     the same flight with the AI
//     vehicles made up to that many from the theatre's types, sent at the
//     player as the reinforcements are; the sim part's growth with the
//     count is the figure to watch.
// Every benchmark, its runs and its repetitions continue the one flight of
// the process (the program starts once): the player's health and its
// weapons' rounds are made whole after every pass, so that a later run
// shoots and is shot at as the first does. --benchmark_min_time sets how
// long each measures (15 s of flight is 450 frames at 30 a second);
// KELVO_BENCH_FRAMES fixes the count of measured passes instead.
// Counters: the median pass ("median_ms", its thread time "median_cpu_ms"),
// the median thread time of the pass's parts: "sim_ms" (the node lists'
// frame: vehicles, AI, weapons, animations), "view_ms" (the view's renders:
// the 3D world ahead and the inset's camera), "cockpit_ms" (the cockpit's
// model with its displays: radar, MFD, inset), "hud_ms" (the HUD's tick,
// which draws its symbology and texts and its displays' pictures, and the
// displays' upload) with "hud_share" of the median pass, "sound_ms" (the
// sound update), "present_ms" (the present); the live AI vehicles at the
// end ("vehicles"), the projectiles in flight on average ("projectiles")
// and at the end ("projectiles_end"). A measured pass with the
// HUD hidden fails the run: such a frame is not the one the player sees.
// KELVO_BENCH_DIRECT3D=1 flies the same on the Direct3D path (the CPU 3D
// device), which the program takes by itself
// where the device exists. Run from the build tree on one core:
//   taskset -c 0 build/default/bench/game_bench
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "game/ai/RouteGraph.h"
#include "game/app/GameLinks.h"
#include "game/app/Vantir2App.h"
#include "game/app/Vantir2Calls.h"
#include "game/flight/Flight.h"
#include "game/frontend/Loadout.h"
#include "game/hud/CHudView.h"
#include "game/hud/Hud.h"
#include "game/mission/EnemySpawns.h"
#include "game/mission/Mission.h"
#include "game/mission/MissionCalls.h"
#include "game/vehicles/PlayerPlacement.h"
#include "game/vehicles/PlayerSetup.h"
#include "game/vehicles/VehicleTypes.h"
#include "game/world/World.h"
#include "platform/plat_dinput.h"
#include "platform/plat_inputscript.h"
#include "platform/plat_stream.h"
#include "platform/plat_time.h"
#include "platform/plat_window.h"
#include "qUtil/qUtlRandom.h"
#include "qUtil/qUtlTimer.h"
#include "qWeapon/qWeapon.h"
#include "demo_open.h"
#include "test_repeatable_run.h"
#include "test_run_mirror.h"

namespace {

constexpr int kSpace = 57;      // the trigger: the catapult, then the cannon
constexpr int kLeftCtrl = 29;   // a missile from the selected station
constexpr int kNoseUp = 208, kNoseDown = 200;  // the arrow keys: down pulls the nose up
constexpr float kAltitude = 150;                // world units (1.5 km), held by the stick
constexpr int kFlightFrames = 10 * 30;
// The cannon in bursts of a third of a second every second, so that its
// rounds last the measured flights.
constexpr int kBurstEvery = 30, kBurstFrames = 10;
constexpr int kMissileEvery = 2 * 30;
using Clock = std::chrono::steady_clock;

// KELVO_BENCH_SMOKE: CI's smoke run, which only has to see every benchmark
// run, takes a couple of frames instead of the measured flight.
int iterations(int measured) { return std::getenv("KELVO_BENCH_SMOKE") ? 2 : measured; }
// KELVO_BENCH_DIRECT3D=1: the game flies on the Direct3D path (the CPU 3D
// device), the program's own choice where a device exists.
bool direct3d() { return std::getenv("KELVO_BENCH_DIRECT3D") != nullptr; }

// On a shared machine the thread's own time is the steadier figure.
double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The thread time of the pass's parts, summed over one pass through timing
// wrappers around the application's calls.
struct PassParts {
  double sim = 0, view = 0, cockpit = 0, hud = 0, sound = 0, present = 0;
};
PassParts g_parts;
Vantir2Calls g_real;

class PartTimer {
 public:
  explicit PartTimer(double* into) : into_(into), start_(threadCpuMs()) {}
  ~PartTimer() { *into_ += threadCpuMs() - start_; }

 private:
  double* into_;
  double start_;
};

void timeTheParts() {
  g_real = vantir2_calls;
  Vantir2Calls& c = vantir2_calls;
  c.kwListRunFrame = [] {
    PartTimer t(&g_parts.sim);
    g_real.kwListRunFrame();
  };
  c.DrawViewEffects = [](int main_view) {
    PartTimer t(&g_parts.view);
    g_real.DrawViewEffects(main_view);
  };
  c.qVidPresent = [](const QVidRect* a, const QVidRect* b, int w, int k) {
    PartTimer t(&g_parts.present);
    return g_real.qVidPresent(a, b, w, k);
  };
  c.CockpitPass = [](const ViewRect* window, const ViewRect* render) {
    PartTimer t(&g_parts.cockpit);
    g_real.CockpitPass(window, render);
  };
  c.HudTickTextures = [] {
    PartTimer t(&g_parts.hud);
    g_real.HudTickTextures();
  };
  c.HudFrameTick = [] {
    PartTimer t(&g_parts.hud);
    g_real.HudFrameTick();
  };
  c.qSndUpdate = [](int skip_commit, int run_queue) {
    PartTimer t(&g_parts.sound);
    g_real.qSndUpdate(skip_commit, run_queue);
  };
}

int liveAiVehicles() {
  int n = 0;
  for (CVehicle* v = g_vehicle_list.first; v; v = v->next) n += v != g_player_vehicle && v->state == VEHICLE_AI;
  return n;
}

// The program in a mirror of the run tree (its logs and lock land there),
// flying; the mirror goes at the end of the run.
struct GameRun {
  std::filesystem::path dir;
  Vantir2App app;
  bool ready = false;
  int frame = 0;
  int spawned = 0;
  bool firing = false;  // the measured flight shoots
  std::vector<float> full_rounds;  // the player's rounds by weapon slot at the launch

  bool inFlight() { return app.GetCurrentState() == &app.in_game_state; }
  // One pass of the program. The loadout page, which the aircraft's start on
  // the deck opens, is left at once by its TAKEOFF button.
  bool pass() {
    int result = 0;
    const bool ok = app.RunPass(&result) == 0;
    if (CLoadoutScreen* loadout = g_loadout_state.Page(); loadout && loadout->active && !g_loadout_state.leaving)
      loadout->takeoff.OnClick();
    if (CVehicle* p = g_player_vehicle) {
      p->health = p->health_max;
      for (size_t i = 0; i < full_rounds.size(); ++i)
        p->weapon_slots[i].rounds = std::max(p->weapon_slots[i].rounds, full_rounds[i]);
    }
    return ok;
  }
  // One pass of the scripted flight: the stick keeps the jet near its
  // altitude; in the measured flight the cannon fires in bursts and a
  // missile now and then.
  bool flightPass() {
    if (const CVehicle* p = g_player_vehicle) {
      // The nose's slope, not the climb rate: chasing a climb rate at low
      // speed pulls the nose up into the empty sky.
      const float slope = std::clamp((kAltitude - p->position.y) * 0.005f, -0.15f, 0.2f);
      platDIScriptKey(kNoseUp, p->forward.y < slope - 0.02f);
      platDIScriptKey(kNoseDown, p->forward.y > slope + 0.02f);
    }
    platDIScriptKey(kSpace, firing && frame % kBurstEvery < kBurstFrames);
    platDIScriptKey(kLeftCtrl, firing && frame % kMissileEvery == 0);
    ++frame;
    return pass();
  }
  bool onDeck() { return g_player_vehicle && g_player_vehicle->surface_class == SURFACE_DECK; }
  bool start() {
    // The program's links, as its main installs them, before the run's own.
    StartGameLinks(ProgramLinks());
    dir = std::filesystem::temp_directory_path() / ("kelvo_game_bench_" + std::to_string(::getpid()));
    MirrorRunTree(dir);
    std::filesystem::current_path(dir / "game");
    setenv("KELVO_PLATFORM", "headless", 1);
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    setenv("KELVO_INPUT_SCRIPT", (dir / "keys.txt").c_str(), 1);
    platClockSetManual(true);
    MakeRunRepeatable();
    // The HUD draws its damage order before the load's first seed.
    mission_calls.HudInit = [](const ViewRect* display, const ViewRect* window, Node* world) {
      qUtlSRand(kRunRandomStart);
      kMissionCalls.HudInit(display, window, world);
    };
    timeTheParts();
    // As "--software" and "--fast-start" on the command line.
    if (!direct3d()) app.options.commands.push_back({CMD_SOFTWARE});
    app.options.start = CMD_FAST_START;
    if (!app.InitInstance()) return false;
    for (int i = 0; i < 100000 && app.in_game_state.flight_seconds <= 0; ++i)
      if (!pass()) return false;
    platInputScriptClear();
    if (!g_player_vehicle) return false;
    // The trigger launches from the catapult; a press the loadout page took
    // is made again.
    for (int tries = 0; tries < 3 && onDeck(); ++tries) {
      platDIScriptKey(kSpace, true);
      for (int i = 0; i < 10; ++i) pass();
      platDIScriptKey(kSpace, false);
      for (int i = 0; i < 30; ++i) pass();
    }
    if (const CVehicle* p = g_player_vehicle)
      for (const WeaponSlot& slot : p->weapon_slots) full_rounds.push_back(slot.rounds);
    for (int i = 0; i < kFlightFrames; ++i)
      if (!flightPass()) return false;
    // The trigger still down as the loadout page opens launches under the
    // page, and the flight keeps the page's hidden HUD: shown again as the
    // flight's start does, so that the frames are the player's.
    EnsureHudShown();
    // The program's logs took the terminal; the figures go there again.
    std::fflush(stdout);
    std::fflush(stderr);
    platRestoreStream(stdout);
    platRestoreStream(stderr);
    return g_player_vehicle && g_player_vehicle->state != VEHICLE_DEAD && inFlight() && !onDeck();
  }

  // The AI vehicles made up to `count` from the theatre's types: aircraft on
  // a ring around the player, turned towards it and sent at it; boats and
  // tanks on their route nets.
  void fillTo(int count) {
    static const char* const kTypes[] = {"fighter_a", "heli_a", "vtol_a", "fighter_a", "tank_a",
                                         "fighter_a", "heli_a", "vtol_a", "fighter_a", "ship_a"};
    CVehicle* player = g_player_vehicle;
    for (int missing = count - liveAiVehicles(); missing > 0 && player; --missing, ++spawned) {
      const char* type = kTypes[spawned % std::size(kTypes)];
      const CVehicle* proto = FindVehicleType(type);
      if (!proto) continue;
      const bool ground = proto->mode == MODE_TANK || proto->mode == MODE_SHIP;
      const int32_t net = proto->mode == MODE_SHIP ? 3 : proto->mode == MODE_TANK ? 2 : 1;
      Vec3 at;
      if (ground) {
        const RouteGraph* g = FindRouteGraph(net);
        if (!g || g->vertices.empty()) continue;
        at = g->vertices[static_cast<size_t>(spawned) % g->vertices.size()].position;
      } else {
        const float bearing = static_cast<float>(spawned) * 2.39996f;  // the golden angle: spread round
        const float distance = 150.0f + static_cast<float>(spawned % 5) * 50.0f;
        at = {player->position.x - distance * std::sin(bearing), std::max(player->position.y, 100.0f),
              player->position.z - distance * std::cos(bearing)};
      }
      Angles angles = {0, 0, 0};
      qMthAnglesTo(&at, &player->position, &angles);
      const std::string name = std::string(type) + "_bench" + std::to_string(spawned);
      CVehicle* v = SpawnVehicle(type, name.c_str(), net, at, angles, TEAM_ENEMY, 0);
      if (!v) continue;
      if (ground) SnapToGround(v);
      else v->target = {TARGET_VEHICLE, player};
    }
  }

  ~GameRun() {
    if (ready) app.ExitInstance();
    std::error_code ignored;
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
  }
};

GameRun& game() {
  static GameRun run;
  static const bool started = (run.ready = run.start());
  (void)started;
  return run;
}

void BM_DemoWorldFrame(benchmark::State& state) {
  DemoWorld world;
  if (!DemoBenchOpen("demo bench", &world, direct3d() ? 1 : 0)) {
    state.SkipWithError("the demo world could not be built");
    DemoBenchClose();
    return;
  }
  qutl_frame_time = 1.0f / 60;
  std::vector<double> times, cpu_times;
  float t = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const double cpu_start = threadCpuMs();
    DemoBenchFrame(world, t);
    cpu_times.push_back(threadCpuMs() - cpu_start);
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    t += 1.0f / 60;
  }
  state.counters["median_ms"] = median(times);
  state.counters["median_cpu_ms"] = median(cpu_times);
  // The game opens the screen its own way.
  DemoBenchClose();
}
// A whole loop of the camera's path.
BENCHMARK(BM_DemoWorldFrame)->Iterations(iterations(3600))->Unit(benchmark::kMillisecond);

// Out of line, so that a profiler can collect the measured passes alone
// (callgrind's --toggle-collect='*measuredPass*').
[[gnu::noinline]] void measuredPass(GameRun& run) { run.flightPass(); }

void BM_GameFrame(benchmark::State& state, int ai_vehicles) {
  GameRun& run = game();
  if (!run.ready) {
    state.SkipWithError("the demo mission could not be flown");
    return;
  }
  run.firing = true;
  if (ai_vehicles > 0) {
    run.fillTo(ai_vehicles);
    // A few seconds for the newcomers to close in and open fire.
    for (int i = 0; i < iterations(90); ++i) run.flightPass();
  }
  std::vector<double> times, cpu_times, sim, view, cockpit, hud, sound, present;
  double projectiles = 0;
  int away = 0;     // measured passes outside the flight
  int hudless = 0;  // measured passes with the HUD hidden
  for (auto _ : state) {
    g_parts = {};
    const auto start = Clock::now();
    const double cpu_start = threadCpuMs();
    measuredPass(run);
    hudless += HudGetViewId() == HUD_VIEW_NONE;
    away += !run.inFlight();
    cpu_times.push_back(threadCpuMs() - cpu_start);
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    sim.push_back(g_parts.sim);
    view.push_back(g_parts.view);
    cockpit.push_back(g_parts.cockpit);
    hud.push_back(g_parts.hud);
    sound.push_back(g_parts.sound);
    present.push_back(g_parts.present);
    projectiles += qWepPoolSize() - qWepPoolFree();
  }
  const double frame_cpu = median(cpu_times);
  state.counters["median_ms"] = median(times);
  state.counters["median_cpu_ms"] = frame_cpu;
  state.counters["sim_ms"] = median(sim);
  state.counters["view_ms"] = median(view);
  state.counters["cockpit_ms"] = median(cockpit);
  state.counters["hud_ms"] = median(hud);
  state.counters["hud_share"] = frame_cpu > 0 ? median(hud) / frame_cpu : 0;
  state.counters["sound_ms"] = median(sound);
  state.counters["present_ms"] = median(present);
  state.counters["vehicles"] = liveAiVehicles();
  state.counters["projectiles"] = times.empty() ? 0 : projectiles / static_cast<double>(times.size());
  state.counters["projectiles_end"] = qWepPoolSize() - qWepPoolFree();
  if (away || !g_player_vehicle || g_player_vehicle->state == VEHICLE_DEAD || g_mission.IsEnded())
    state.SkipWithError("the flight did not stay in the air");
  else if (hudless)
    state.SkipWithError("the flight lost its HUD");
}
// KELVO_BENCH_FRAMES=N: exactly N measured passes, in one run, so that an
// instruction count (callgrind) covers the same frames of the same flight
// from one build to the next.
void fixedFrames(benchmark::internal::Benchmark* b) {
  if (const char* frames = std::getenv("KELVO_BENCH_FRAMES"); frames && std::atoi(frames) > 0)
    b->Iterations(std::atoi(frames));
}
BENCHMARK_CAPTURE(BM_GameFrame, shipped, 0)->Apply(fixedFrames)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GameFrame, fifty_vehicles, 50)->Apply(fixedFrames)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GameFrame, hundred_vehicles, 100)->Apply(fixedFrames)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GameFrame, two_hundred_vehicles, 200)->Apply(fixedFrames)->Unit(benchmark::kMillisecond);

}  // namespace
