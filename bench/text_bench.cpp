// Text cost per Printf and draw, in one run: an unchanged text (the cached
// path: the comparison and one blit), a changed text (layout, shadow,
// gradient and the blit), and a changed text whose new character no glyph
// cache holds yet.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/plat_text.h"
#include "platform/plat_window.h"
#include "qRender/qRender.h"
#include "qTwoD/CTwoDText.h"
#include "qVideo/qVideo.h"

namespace {

// The headless 640 x 480 x 16 screen the program opens, its back buffer the
// target, and the video layer's own text context.
struct Stage {
  bool open = false;

  Stage() {
    setenv("KELVO_PLATFORM", "headless", 1);
    PlatWindow* window = platWindowCreate("text bench", 640, 480, platDefWindowProc, nullptr);
    qVidInitState();
    qRndrInit();
    if (!window || qVidOpen(window, 0, 1, QVID_640x480x16) != 0) return;
    qRndrSetupAfterOpen();
    if (qVidLockBack() != 0) return;
    const QVidBuffer* back = qVidGetBuffer(QVID_BUFFER_BACK);
    QVidRect whole{0, 0, back->width, back->height};
    qRndrSetTarget(back->pixels, &whole, 16, back->pitch);
    open = true;
  }
  static bool ready(benchmark::State& state) {
    static Stage stage;
    if (!stage.open) state.SkipWithError("the headless screen did not open");
    return stage.open;
  }
};

// A screen text as the pages use it: a bold face with a shadow and a gradient.
void styleText(CTwoDText& t) {
  t.CreateFont("Arial", 18, 700, 0, 0, 0, 2);
  t.shadow = 1;
  t.shadow_dx = t.shadow_dy = 1;
  t.SetColors(0x00FFFF, 0x0000FF);
  t.SetPosition(4, 4);
}

void BM_PrintfUnchanged(benchmark::State& state) {
  if (!Stage::ready(state)) return;
  CTwoDText t;
  styleText(t);
  t.Printf("SCORE %d", 12345);
  t.Render();
  for (auto _ : state) {
    t.Printf("SCORE %d", 12345);
    t.Render();
  }
}
BENCHMARK(BM_PrintfUnchanged);

void BM_PrintfChanged(benchmark::State& state) {
  if (!Stage::ready(state)) return;
  CTwoDText t;
  styleText(t);
  int score = 0;
  for (auto _ : state) {
    t.Printf("SCORE %d", ++score % 100000);
    t.Render();
  }
}
BENCHMARK(BM_PrintfChanged);

// Each text ends in a character the face has not drawn yet: Latin, Greek and
// Cyrillic letters in turn; when they run out, a new font (paused) starts
// with an empty cache.
void BM_PrintfGlyphMiss(benchmark::State& state) {
  if (!Stage::ready(state)) return;
  auto t = std::make_unique<CTwoDText>();
  styleText(*t);
  uint32_t code = 0x100;
  const long misses = platTextGlyphMisses();
  for (auto _ : state) {
    if (code > 0x4FF) {
      state.PauseTiming();
      t = std::make_unique<CTwoDText>();
      styleText(*t);
      code = 0x100;
      state.ResumeTiming();
    }
    char utf8[3] = {static_cast<char>(0xC0 | code >> 6), static_cast<char>(0x80 | (code & 0x3F)), 0};
    ++code;
    t->Printf("SCORE %s", utf8);
    t->Render();
  }
  // Glyphs rendered anew per call: 1 unless the cache failed to hold them.
  state.counters["misses"] =
      benchmark::Counter(static_cast<double>(platTextGlyphMisses() - misses), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PrintfGlyphMiss);

}  // namespace
