// The frame time of the demo world at 640 x 480 x 16 on the software path,
// the camera flying its fixed path at 60 frames a second, the world step
// included: the median and the mean per frame, and beside them in the same
// run a full-frame memset and a full-frame flat span fill, with each's
// ratio to the memset. Run from the build tree on one core:
//   taskset -c 0 build/default/bench/demo_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <vector>

#include "game/demo/DemoWorld.h"
#include "platform/plat_app.h"
#include "platform/plat_window.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qImage/qImage.h"
#include "qModel/kModel.h"
#include "qRender/qRndrInternal.h"
#include "qRender/qRender.h"
#include "qUtil/qUtlTimer.h"
#include "qVideo/qVideo.h"
#include "demo_open.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
using Clock = std::chrono::steady_clock;

struct Demo {
  DemoWorld world;
  bool ready = false;

  Demo() {
    ready = DemoBenchOpen("demo bench", &world);
  }
};

Demo& demo() {
  static Demo d;
  return d;
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Full frames of a memset and of the flat span fill over the render buffer.
void referenceFills(int frames, double* memset_s, double* fill_s) {
  qVidLockRender();
  uint16_t* pixels = qVidGetRenderPixels();
  const int pitch = qVidGetRenderPitch() / 2;
  auto start = Clock::now();
  for (int f = 0; f < frames; ++f) {
    for (int y = 0; y < kHeight; ++y) std::memset(pixels + y * pitch, 0x5A, kWidth * 2);
    benchmark::ClobberMemory();
  }
  *memset_s = seconds(Clock::now() - start);
  start = Clock::now();
  for (int f = 0; f < frames; ++f) {
    for (int y = 0; y < kHeight; ++y) {
      qRndrGetTexSpanState()->span_dest = pixels + y * pitch;
      qRndrFillFlat(0x7BEF, kWidth);
    }
    benchmark::ClobberMemory();
  }
  *fill_s = seconds(Clock::now() - start);
  qVidUnlockRender();
}

void BM_DemoWorldFrame(benchmark::State& state) {
  Demo& d = demo();
  if (!d.ready) {
    state.SkipWithError("the demo world could not be built");
    return;
  }
  std::vector<double> frames;
  float t = 0;
  qutl_frame_time = 1.0f / 60;
  for (auto _ : state) {
    auto start = Clock::now();
    DemoWorldFly(d.world, t);
    kwListRunFrame();
    DemoWorldDraw(d.world);
    frames.push_back(seconds(Clock::now() - start));
    t += 1.0f / 60;
  }
  std::vector<double> sorted = frames;
  std::sort(sorted.begin(), sorted.end());
  double mean = 0;
  for (double f : frames) mean += f;
  mean /= static_cast<double>(frames.size());
  double memset_s, fill_s;
  const int n = 200;
  referenceFills(n, &memset_s, &fill_s);
  state.counters["median_ms"] = sorted[sorted.size() / 2] * 1e3;
  state.counters["mean_ms"] = mean * 1e3;
  state.counters["memset_ms"] = memset_s / n * 1e3;
  state.counters["frame_x_memset"] = sorted[sorted.size() / 2] / (memset_s / n);
  state.counters["span_fill_x_memset"] = fill_s / memset_s;
}
// A whole loop of the path and more.
BENCHMARK(BM_DemoWorldFrame)->Iterations(4000)->Unit(benchmark::kMillisecond);

}  // namespace
