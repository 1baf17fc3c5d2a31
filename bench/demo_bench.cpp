// The frame time of the demo world at 640 x 480 x 16, the camera flying its
// fixed path at 60 frames a second, the world step included. In one run:
//   - the software path's render alone (step and draw) with its median and
//     mean, a full-frame memset, the screen clear and a flat span fill, each
//     fill's ratio to the memset;
//   - the software path's whole frame as the program makes it (step, draw,
//     the copy to the back buffer and the present into the headless
//     window's primary surface) and its ratio to the render alone;
//   - the Direct3D path's frame (the CPU 3D device) and its ratio to the
//     software render.
// Each run flies the path from its start; --benchmark_min_time sets how
// long (a whole loop of the path is 3600 frames). Run from the
// build tree on one core:
//   taskset -c 0 build/default/bench/demo_bench --benchmark_min_time=10
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/demo/DemoWorld.h"
#include "platform/plat_app.h"
#include "platform/plat_window.h"
#include "qRender/qRndrInternal.h"
#include "qUtil/qUtlTimer.h"
#include "qVideo/qVideo.h"
#include "demo_open.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// KELVO_BENCH_SMOKE: CI's smoke run, which only has to see every benchmark
// run, takes a couple of frames instead of the measured flight.
int iterations(int measured) { return std::getenv("KELVO_BENCH_SMOKE") ? 2 : measured; }

// The demo world on one path at a time: asking for the other closes it.
struct Demo {
  DemoWorld world;
  int driver = -1;
  bool ready = false;

  bool open(int want) {
    if (driver == want) return ready;
    if (driver >= 0) DemoBenchClose();
    driver = want;
    ready = DemoBenchOpen(want ? "demo bench (Direct3D)" : "demo bench", &world, want);
    return ready;
  }
};

Demo& demo() {
  static Demo d;
  return d;
}

// The software render's median frame, kept for the ratios of later runs.
double g_render_median = 0;

struct Frames {
  std::vector<double> times;
  double median() const {
    std::vector<double> s = times;
    std::sort(s.begin(), s.end());
    return s.empty() ? 0 : s[s.size() / 2];
  }
  double mean() const {
    double m = 0;
    for (double t : times) m += t;
    return times.empty() ? 0 : m / static_cast<double>(times.size());
  }
};

// Flies the world for the benchmark's iterations; `present` adds the copy
// and the present of the program's frame.
Frames fly(benchmark::State& state, const Demo& d, bool present) {
  Frames f;
  float t = 0;
  qutl_frame_time = 1.0f / 60;
  for (auto _ : state) {
    auto start = Clock::now();
    DemoBenchFrame(d.world, t);
    if (present) DemoWorldPresent();
    f.times.push_back(seconds(Clock::now() - start));
    t += 1.0f / 60;
  }
  return f;
}

// Full frames of a memset, of the screen clear and of the flat span fill
// over the render buffer, in seconds per frame.
struct Fills {
  double memset_s, clear_s, span_s;
};

Fills referenceFills(int frames) {
  Fills out{};
  qVidLockRender();
  uint16_t* pixels = qVidGetRenderPixels();
  const int pitch = qVidGetRenderPitch() / 2;
  auto start = Clock::now();
  for (int f = 0; f < frames; ++f) {
    for (int y = 0; y < kHeight; ++y) std::memset(pixels + y * pitch, 0x5A, kWidth * 2);
    benchmark::ClobberMemory();
  }
  out.memset_s = seconds(Clock::now() - start) / frames;
  start = Clock::now();
  for (int f = 0; f < frames; ++f) {
    for (int y = 0; y < kHeight; ++y) {
      qRndrGetTexSpanState()->span_dest = pixels + y * pitch;
      qRndrFillFlat(0x7BEF, kWidth);
    }
    benchmark::ClobberMemory();
  }
  out.span_s = seconds(Clock::now() - start) / frames;
  qVidUnlockRender();
  // The clear as a frame makes it, in a colour whose two bytes differ.
  qVidSetClearColor(0x7BEF);
  start = Clock::now();
  for (int f = 0; f < frames; ++f) {
    qVidClearRender(nullptr);
    benchmark::ClobberMemory();
  }
  out.clear_s = seconds(Clock::now() - start) / frames;
  qVidSetClearColor(0);
  return out;
}

void BM_DemoWorldFrame(benchmark::State& state) {
  Demo& d = demo();
  if (!d.open(0)) {
    state.SkipWithError("the demo world could not be built");
    return;
  }
  Frames f = fly(state, d, false);
  g_render_median = f.median();
  Fills fills = referenceFills(iterations(200));
  state.counters["median_ms"] = f.median() * 1e3;
  state.counters["mean_ms"] = f.mean() * 1e3;
  state.counters["memset_ms"] = fills.memset_s * 1e3;
  state.counters["clear_ms"] = fills.clear_s * 1e3;
  state.counters["frame_x_memset"] = f.median() / fills.memset_s;
  state.counters["clear_x_memset"] = fills.clear_s / fills.memset_s;
  state.counters["span_fill_x_memset"] = fills.span_s / fills.memset_s;
}
BENCHMARK(BM_DemoWorldFrame)->Unit(benchmark::kMillisecond);

// The program's whole frame on the software path, beside the render alone.
void BM_DemoWorldWholeFrame(benchmark::State& state) {
  Demo& d = demo();
  if (!d.open(0)) {
    state.SkipWithError("the demo world could not be built");
    return;
  }
  Frames f = fly(state, d, true);
  state.counters["median_ms"] = f.median() * 1e3;
  state.counters["mean_ms"] = f.mean() * 1e3;
  if (g_render_median > 0) state.counters["x_render"] = f.median() / g_render_median;
}
BENCHMARK(BM_DemoWorldWholeFrame)->Unit(benchmark::kMillisecond);

// The Direct3D path's whole frame, beside the software render.
void BM_DemoWorldFrameDirect3D(benchmark::State& state) {
  Demo& d = demo();
  if (!d.open(1)) {
    state.SkipWithError("the demo world could not be built on the Direct3D path");
    return;
  }
  Frames f = fly(state, d, true);
  state.counters["median_ms"] = f.median() * 1e3;
  state.counters["mean_ms"] = f.mean() * 1e3;
  if (g_render_median > 0) state.counters["x_software"] = f.median() / g_render_median;
}
BENCHMARK(BM_DemoWorldFrameDirect3D)->Unit(benchmark::kMillisecond);

}  // namespace
