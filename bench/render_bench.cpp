// Software renderer speed: every fill routine over full rows of a 640-wide
// target, against a memset of the same bytes in the same run; spans per
// second through the span buffer at a typical depth complexity; and flat
// triangles per second at typical sizes; textured pixels per second of each
// textured rasteriser over a view-filling polygon in perspective, against a
// memset of the same pixels.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "qImage/qImgTexture.h"
#include "qRender/qRndrInternal.h"
#include "qRender/qRender.h"
#include "qUtil/qUtlRandom.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;

struct Scene {
  std::vector<uint16_t> target = std::vector<uint16_t>(static_cast<size_t>(kWidth) * kHeight, 0x1234);
  std::vector<uint16_t> texels = std::vector<uint16_t>(256 * 256);
  std::vector<uint8_t> indices = std::vector<uint8_t>(256 * 256);
  std::vector<uint8_t> mask = std::vector<uint8_t>(256 * 256);
  std::vector<uint16_t> shades = std::vector<uint16_t>(256 * 33);

  Scene() {
    qVidSetPixelFormat(5, 6, 5, 0xF800, 0x07E0, 0x001F);
    qRndrInit();
    QVidRect r{0, 0, kWidth, kHeight};
    qRndrSetTarget(target.data(), &r, 16, kWidth * 2);
    qRndrSelectSpans();
    qUtlSRand(7);
    // Textures of varied texels: a third keyed or see-through, a third half
    // translucent, the rest opaque, so every branch of the routines runs.
    for (auto& t : texels) t = static_cast<uint16_t>(qUtlRand() % 3 == 0 ? 0 : qUtlRand() | 1);
    for (auto& i : indices) i = static_cast<uint8_t>(qUtlRand() % 3 == 0 ? 0 : 1 + qUtlRand() % 255);
    for (auto& m : mask) m = static_cast<uint8_t>(qUtlRand() % 3 == 0 ? 0 : qUtlRand() % 2 ? 255 : 128);
    for (auto& s : shades) s = static_cast<uint16_t>(qUtlRand());
    QRndrTexSpanState& t = *qRndrGetTexSpanState();
    t.tex_mask = mask.data();
    t.tex_shades = shades.data();
    t.du = static_cast<int32_t>(0.7 * (1 << 20));
    t.dv = static_cast<int32_t>(0.3 * (1 << 20));
    t.u_mask = 255;
    t.v_mask = 255 << 20;
    t.alpha = 128;
    t.alpha_scale = 0.6f;
    t.level = 40 << 16;
    t.level_step = 1 << 14;
  }
  uint16_t* row(int y) { return target.data() + static_cast<size_t>(y) * kWidth; }
};

Scene& scene() {
  static Scene s;
  return s;
}

using Clock = std::chrono::steady_clock;

// Runs fill once per row, row after row, then a memset of the same bytes as
// often, and reports pixels per second and the time against the memset's.
template <class Fill>
void runRows(benchmark::State& state, Fill fill) {
  Scene& s = scene();
  int y = 0;
  auto start = Clock::now();
  for (auto _ : state) {
    fill(s.row(y));
    benchmark::ClobberMemory();
    y = y + 1 == kHeight ? 0 : y + 1;
  }
  auto fill_time = Clock::now() - start;
  y = 0;
  start = Clock::now();
  for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
    std::memset(s.row(y), 0x5A, kWidth * 2);
    benchmark::ClobberMemory();
    y = y + 1 == kHeight ? 0 : y + 1;
  }
  auto memset_time = Clock::now() - start;
  state.SetItemsProcessed(state.iterations() * kWidth);
  state.counters["x_memset"] = std::chrono::duration<double>(fill_time).count() /
                               std::chrono::duration<double>(memset_time).count();
}

void texFill(benchmark::State& state, QRndrFillTexFn fn, bool palette) {
  Scene& s = scene();
  QRndrTexSpanState& t = *qRndrGetTexSpanState();
  t.tex_pixels = palette ? static_cast<const void*>(s.indices.data()) : s.texels.data();
  runRows(state, [&](uint16_t* row) {
    t.span_dest = row;
    fn(3 << 20, 5 << 20, kWidth, 12);
  });
}

void BM_FillFlat(benchmark::State& state) {
  runRows(state, [](uint16_t* row) {
    qRndrGetTexSpanState()->span_dest = row;
    qRndrFillFlat(0x7BEF, kWidth);
  });
}
BENCHMARK(BM_FillFlat);

void flatBlend(benchmark::State& state, QRndrFillFlatBlendFn fn) {
  runRows(state, [&](uint16_t* row) {
    qRndrGetTexSpanState()->span_dest = row;
    fn(0x7BEF, 128, kWidth);
  });
}
BENCHMARK_CAPTURE(flatBlend, qRndrFillFlatBlend565, qRndrFillFlatBlend565);
BENCHMARK_CAPTURE(flatBlend, qRndrFillFlatBlend555, qRndrFillFlatBlend555);

#define KELVO_TEX_BENCH(fn, palette) BENCHMARK_CAPTURE(texFill, fn, fn, palette)
KELVO_TEX_BENCH(qRndrFillTex, false);
KELVO_TEX_BENCH(qRndrFillPal, true);
KELVO_TEX_BENCH(qRndrFillPalShaded, true);
KELVO_TEX_BENCH(qRndrFillTexKey, false);
KELVO_TEX_BENCH(qRndrFillPalKey, true);
KELVO_TEX_BENCH(qRndrFillTexMask565, false);
KELVO_TEX_BENCH(qRndrFillTexMask555, false);
KELVO_TEX_BENCH(qRndrFillPalMask565, true);
KELVO_TEX_BENCH(qRndrFillPalMask555, true);
KELVO_TEX_BENCH(qRndrFillTexAlpha565, false);
KELVO_TEX_BENCH(qRndrFillTexAlpha555, false);
KELVO_TEX_BENCH(qRndrFillPalAlpha565, true);
KELVO_TEX_BENCH(qRndrFillPalAlpha555, true);
KELVO_TEX_BENCH(qRndrFillTexMaskAlpha565, false);
KELVO_TEX_BENCH(qRndrFillTexMaskAlpha555, false);
KELVO_TEX_BENCH(qRndrFillPalMaskAlpha565, true);
KELVO_TEX_BENCH(qRndrFillPalMaskAlpha555, true);
KELVO_TEX_BENCH(qRndrFillTexKeyAlpha, false);
KELVO_TEX_BENCH(qRndrFillPalKeyAlpha565, true);
KELVO_TEX_BENCH(qRndrFillPalKeyAlpha555, true);

void litBlend(benchmark::State& state, QRndrLitBlendFn fn) {
  runRows(state, [&](uint16_t* row) { fn(row, kWidth, 40 << 16, 1 << 14); });
}
BENCHMARK_CAPTURE(litBlend, qRndrFillLit565, qRndrFillLit565);
BENCHMARK_CAPTURE(litBlend, qRndrFillLit555, qRndrFillLit555);

// A frame of spans as the rasterisers hand them over: polygons of 4 to 120
// pixels across at random depths, about three surfaces deep over the view.
struct SpanFrame {
  struct Item {
    int row;
    QRndrSpan span;
  };
  std::vector<Item> items;
  SpanFrame() {
    qUtlSRand(2108);
    long covered = 0;
    while (covered < 3L * kWidth * kHeight) {
      int w = 4 + qUtlRand() % 117, h = 4 + qUtlRand() % 60;
      int x = qUtlRand() % (kWidth - w), y = qUtlRand() % (kHeight - h);
      float z = 0.05f + static_cast<float>(qUtlRand()) / 32767.0f, slope = (qUtlRand() % 200 - 100) * 1e-5f;
      for (int r = y; r < y + h; ++r) {
        float z0 = z + static_cast<float>(r - y) * slope * 0.5f;
        items.push_back({r, QRndrSpan{nullptr, x, x + w - 1, z0, z0 + slope * static_cast<float>(w - 1), slope}});
      }
      covered += static_cast<long>(w) * h;
    }
  }
};

void BM_SpanBufferInsert(benchmark::State& state) {
  static SpanFrame frame;
  qRndrHseOpen(kHeight);
  QRndrPieces pieces;
  long count = 0;
  for (auto _ : state) {
    qRndrHseReset();
    for (const SpanFrame::Item& item : frame.items) {
      *qRndrHsePending() = item.span;
      qRndrHseInsert(item.row, &pieces);
      benchmark::DoNotOptimize(pieces.count);
    }
    count += static_cast<long>(frame.items.size());
  }
  state.SetItemsProcessed(count);
  state.counters["spans_per_frame"] = static_cast<double>(frame.items.size());
}
BENCHMARK(BM_SpanBufferInsert)->Unit(benchmark::kMillisecond);

// Opaque flat triangles of about `area` pixels at random places and depths
// over a 640 x 480 view, a frame's worth (three surfaces deep, at most 2000
// triangles) between span buffer resets.
void BM_RasterFlat(benchmark::State& state) {
  Scene& s = scene();
  qRndrHseOpen(kHeight);
  const float side = std::sqrt(2.0f * static_cast<float>(state.range(0)));
  std::vector<QRndrScreenVertex> tris;
  qUtlSRand(2110);
  const long per_frame = std::min(2000L, 3L * kWidth * kHeight / state.range(0));
  for (long i = 0; i < per_frame; ++i) {
    float x = static_cast<float>(qUtlRand() % static_cast<int>(kWidth - side - 2)) + 1.0f;
    float y = static_cast<float>(qUtlRand() % static_cast<int>(kHeight - side - 2)) + 1.0f;
    float w = 0.05f + static_cast<float>(qUtlRand()) / 32767.0f;
    float skew = static_cast<float>(qUtlRand() % 100) / 100.0f * side;
    tris.push_back({x + skew, y, w});
    tris.push_back({x + side, y + side, w});
    tris.push_back({x, y + side * 0.9f, w});
  }
  (void)s;
  long drawn = 0;
  for (auto _ : state) {
    qRndrHseReset();
    for (size_t i = 0; i < tris.size(); i += 3) qRndrRasterFlat(&tris[i], &tris[i], 3, 0x7BEF);
    drawn += static_cast<long>(tris.size() / 3);
  }
  state.SetItemsProcessed(drawn);
}
BENCHMARK(BM_RasterFlat)->Arg(16)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

// A floor in perspective over the whole 640 x 480 view, tilted so its depth
// changes along rows too, in the scene's 256 x 256 texture repeated eight
// times each way; drawn once a frame after a span-buffer reset. Argument:
// 0 opaque, 1 lit, 2 keyed, 3 translucent; the adaptive segments of the
// renderer's default selection (32 to 512 pixels).
void BM_RasterTextured(benchmark::State& state) {
  Scene& s = scene();
  qRndrHseOpen(kHeight);
  qRndrSetAdaptiveCorrection(32, 512, 0.1f);
  static QImgImage image{};
  image.width = image.height = 256;
  image.row_length = 256;
  image.pixel_count = 256 * 256;
  image.flags = QIMG_FLAG_16BIT;
  image.pixels = s.texels.data();
  qRndrPrepareTexture(&image);
  static QImgTextureEntry entry{};
  entry.image = &image;
  const QRndrScreenVertex view[4] = {{0, 0, 0.05f}, {kWidth, 0, 0.2f}, {kWidth, kHeight, 1.0f}, {0, kHeight, 0.85f}};
  const QVidUV uv[3] = {{0, 0}, {8, 0}, {8, 8}};
  const float light[3] = {40, 250, 120};
  const long pixels = static_cast<long>(kWidth) * kHeight;
  auto start = Clock::now();
  for (auto _ : state) {
    qRndrHseReset();
    switch (state.range(0)) {
      case 0: qRndrRasterTextured(&entry, view, nullptr, view, uv, 4, -1); break;
      case 1: qRndrRasterTexturedLit(&entry, view, nullptr, view, uv, light, 4, 0, -1); break;
      case 2: qRndrRasterTexturedKey(&entry, view, view, uv, 4, -1); break;
      default: qRndrRasterTexturedBlend(&entry, view, nullptr, view, uv, 4, 128, -1); break;
    }
    benchmark::ClobberMemory();
  }
  auto draw_time = Clock::now() - start;
  start = Clock::now();
  for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
    std::memset(s.target.data(), 0x5A, static_cast<size_t>(pixels) * 2);
    benchmark::ClobberMemory();
  }
  auto memset_time = Clock::now() - start;
  state.SetItemsProcessed(state.iterations() * pixels);
  state.counters["x_memset"] = std::chrono::duration<double>(draw_time).count() /
                               std::chrono::duration<double>(memset_time).count();
}
BENCHMARK(BM_RasterTextured)->ArgName("kind")->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace
