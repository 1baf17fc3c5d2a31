// One flying frame of the first demo mission as the program runs it: the
// application's pass in the in-game state (the vehicles and their AI, the
// weapons, the objectives, the 3D view at 640 x 480 and the present), headless,
// from a fixed scripted flight: the launch from the catapult and ten
// seconds in the air, on the manual clock at 30 frames a second. The median
// frame is the "median_ms" counter, its thread time "median_cpu_ms". Run from the build tree on one core:
//   taskset -c 0 build/default/bench/game_bench
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "game/app/Vantir2App.h"
#include "game/app/Vantir2Calls.h"
#include "game/mission/Mission.h"
#include "game/world/World.h"
#include "platform/plat_dinput.h"
#include "platform/plat_inputscript.h"
#include "platform/plat_stream.h"
#include "platform/plat_time.h"
#include "platform/plat_window.h"
#include "qUtil/qUtlTimer.h"
#include "test_run_mirror.h"

namespace {

constexpr float kDt = 1.0f / 30;
constexpr uint64_t kFrameMicros = 33333;
constexpr int kSpace = 57;
constexpr int kFlightFrames = 10 * 30;
using Clock = std::chrono::steady_clock;

// The program in a mirror of the run tree (its logs and lock land there),
// flying; the mirror goes at the end of the run.
struct GameRun {
  std::filesystem::path dir;
  Vantir2App app;
  bool ready = false;

  bool pass() {
    int result = 0;
    return app.RunPass(&result) == 0;
  }
  bool start() {
    dir = std::filesystem::temp_directory_path() / ("kelvo_game_bench_" + std::to_string(::getpid()));
    MirrorRunTree(dir);
    std::filesystem::current_path(dir / "game");
    setenv("KELVO_PLATFORM", "headless", 1);
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    setenv("KELVO_INPUT_SCRIPT", (dir / "keys.txt").c_str(), 1);
    platClockSetManual(true);
    vantir2_calls.qUtlTimerUpdate = [] {
      platClockAdvance(kFrameMicros);
      qutl_frame_time = kDt;
      return kDt;
    };
    app.options.start = CMD_FAST_START;
    if (!app.InitInstance()) return false;
    for (int i = 0; i < 100000 && app.in_game_state.flight_seconds <= 0; ++i)
      if (!pass()) return false;
    platInputScriptClear();
    if (!g_player_vehicle) return false;
    platDIScriptKey(kSpace, true);
    for (int i = 0; i < 10; ++i) pass();
    platDIScriptKey(kSpace, false);
    for (int i = 0; i < kFlightFrames; ++i)
      if (!pass()) return false;
    // The program's logs took the terminal; the figures go there again.
    std::fflush(stdout);
    std::fflush(stderr);
    platRestoreStream(stdout);
    platRestoreStream(stderr);
    return g_player_vehicle && g_player_vehicle->state != VEHICLE_DEAD;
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

void BM_GameFrame(benchmark::State& state) {
  GameRun& run = game();
  if (!run.ready) {
    state.SkipWithError("the demo mission could not be flown");
    return;
  }
  std::vector<double> times, cpu_times;
  for (auto _ : state) {
    const auto start = Clock::now();
    const double cpu_start = threadCpuMs();
    run.pass();
    cpu_times.push_back(threadCpuMs() - cpu_start);
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  state.counters["median_ms"] = median(times);
  state.counters["median_cpu_ms"] = median(cpu_times);
  int vehicles = 0;
  for (CVehicle* v = g_vehicle_list.first; v; v = v->next) vehicles += v->state != VEHICLE_DEAD;
  state.counters["vehicles"] = vehicles;
}
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMillisecond);

}  // namespace
