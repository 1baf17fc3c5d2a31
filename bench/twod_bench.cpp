// The effect layer's per-frame cost over a 640 x 480 16-bit target: a
// full-screen flash tint, the tint with five glows, and 1000 snow flakes
// moved and drawn; a memset of the same target in the same run for scale.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "qClass/kwCamera.h"
#include "qClass/kwNode.h"
#include "qRender/qRender.h"
#include "qTwoD/CTwoDEffectLayer.h"
#include "qTwoD/CTwoDSnowFX.h"
#include "qVideo/qVideo.h"

namespace {

constexpr int kW = 640, kH = 480;

// The target the layer draws into, as the video lock hands it over.
struct Stage {
  std::vector<uint16_t> pixels = std::vector<uint16_t>(static_cast<size_t>(kW) * kH, 0x4208);
  const QVidRect whole{0, 0, kW, kH};
  const QVidRect tint_rect{0, 0, kW - 1, kH};  // right inclusive
  Node* camera = nullptr;

  Stage() {
    qVidSetPixelFormat(5, 6, 5, 0xF800, 0x07E0, 0x001F);
    qRndrInit();
    qRndrSetTarget(pixels.data(), &whole, 16, kW * 2);
    qRndrSelectSpans();
    qRndrSetEffectTarget(pixels.data(), kW, kH, kW * 2);
    qRndrEffectsAlloc();
    qTwoDSetEffectTarget(pixels.data(), kW, kH, kW * 2);
    qTwoDSetEffectRect(0, &tint_rect);
    kwNodeArrayInit();
    camera = kwCameraNew();
  }
  static Stage& get() {
    static Stage stage;
    return stage;
  }
};

void BM_MemsetTarget(benchmark::State& state) {
  Stage& s = Stage::get();
  for (auto _ : state) {
    std::memset(s.pixels.data(), 0x42, s.pixels.size() * 2);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemsetTarget);

// One frame of the layer, then the camera render's tint and the light
// points that end it.
void frame() {
  qTwoDUpdateEffects(1.0f / 30);
  qRndrApplyTint();
  qRndrDrawLightPoints(0, 1.0f);
}

void BM_FlashTint(benchmark::State& state) {
  Stage& s = Stage::get();
  for (auto _ : state) {
    qTwoDFlashScreen(0xF800, 0.5);
    frame();
    benchmark::DoNotOptimize(s.pixels.data());
  }
}
BENCHMARK(BM_FlashTint);

void BM_FlashTintAndFiveGlows(benchmark::State& state) {
  Stage& s = Stage::get();
  for (auto _ : state) {
    qTwoDFlashScreen(0xF800, 0.5);
    for (int i = 0; i < 5; ++i) qTwoDAddGlow(100 + 100 * i, 240, 0, 40, 4, 6.0f, 0.5f * i);
    frame();
    benchmark::DoNotOptimize(s.pixels.data());
  }
}
BENCHMARK(BM_FlashTintAndFiveGlows);

void BM_Snow1000(benchmark::State& state) {
  Stage& s = Stage::get();
  CTwoDSnow snow(1000);
  snow.camera = s.camera;
  snow.clip_rect = &s.whole;
  snow.colour = 0xFFFF;
  snow.wind_speed = 0.2f;
  snow.fall_speed = 0.5f;
  for (auto _ : state) {
    snow.Update(1.0f / 30);
    benchmark::DoNotOptimize(s.pixels.data());
  }
}
BENCHMARK(BM_Snow1000);

}  // namespace
