// The screen effects: the tint's weights and rectangle, waves, noise under
// a fixed seed, the ripple's mirrored octants against a pixel-by-pixel
// reference, blur, the green filter, particle lines, the palette shade, and
// wild rectangles that must stay inside the target.
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "qUtil/qUtlRandom.h"
#include "render_fixture.h"
#include "test_golden.h"

namespace {

constexpr int kW = 32, kH = 24, kPad = 3;

// A gradient under a grid of lines every fourth row and column, drawn in
// its inverse: each pixel differs from its neighbours, and a moved or
// blurred line shows.
uint16_t patternPixel(int x, int y, bool f555) {
  // Green has 6 bits in 565 and 5 in 555. At (5, 1) the channels are 5, 7 and 30; at (4, 1), on a
  // grid line, 4, 6 and 30 turn into 27, 57 and 1 in 565.
  const int green_max = f555 ? 31 : 63;
  Channels c{{x & 31, (y * 2 + x) & green_max, 31 - (y & 31)}};
  if (x % 4 == 0 || y % 4 == 0) c = Channels{{31 - c.c[0], green_max - c.c[1], 31 - c.c[2]}};
  return joinPixel(c, f555);
}

class EffectsTest : public RenderTest {
 protected:
  void SetUp() override { useFormat(false); }
  void TearDown() override { qRndrEffectsFree(); }

  // Puts everything back to the start: format, pattern, seed, buffers and the saved copy. Tests
  // call it again halfway to draw a second time from the same state.
  void useFormat(bool f555) {
    format555 = f555;
    // No back buffer from an earlier test: the buffers take the target's size.
    testing::internal::CaptureStdout();
    qVidInitState();
    testing::internal::GetCapturedStdout();
    start(f555);
    target = TestTarget(kW, kH, kPad);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) target.at(x, y) = patternPixel(x, y, f555);
    target.select();
    // The buffers are sized for the effect target when no video is open,
    // and the allocation clears the target, as a video open does.
    qUtlSRand(1234);
    attach();
    qRndrEffectsAlloc();
    // The allocation has dropped the first attachment, which served only to give the size; without
    // a second one the effects would have no target to draw on.
    attach();
    // Taken last, after the steps that could touch the pixels, and packed without the row padding,
    // which is why original() steps by kW.
    before = target.copy();
  }
  void attach() { qRndrSetEffectTarget(target.pixels(), kW, kH, target.pitch()); }
  uint16_t original(int x, int y) const { return before[static_cast<size_t>(y) * kW + x]; }
  std::string dump() {
    return goldenDump(kW, kH, [&](int x, int y) { return target.at(x, y); });
  }
  // Pixels that differ from the pattern, counted outside the area [l, r) x [t, b).
  int changedOutside(int l, int t, int r, int b) {
    int n = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if ((x < l || x >= r || y < t || y >= b) && target.at(x, y) != original(x, y)) ++n;
    return n;
  }

  bool format555 = false;
  TestTarget target{kW, kH, kPad};
  std::vector<uint16_t> before;
};

// ---- Golden images ----

struct GoldenCase {
  // Names both the test and the golden file, so renaming a case means renaming its file.
  const char* name;
  std::function<void()> draw;
};

const QVidRect kHalfRect{4, 2, 20, 18};

const GoldenCase kGoldenCases[] = {
    {"tint_half", [] {
       qRndrSetTint(0xF81F, &kHalfRect, 0.5);
       qRndrApplyTint();
     }},
    {"wave_columns", [] { qRndrWaveColumns(3, 5, 1, nullptr); }},
    {"wave_rows", [] {
       QVidRect r{2, 2, 30, 20};
       qRndrWaveRows(-2, 4, 2, &r);
     }},
    {"noise_full", [] { qRndrNoise(nullptr, 0xF800, 1.0, 0x07E0, 0x001F); }},
    {"noise_half", [] {
       QVidRect r{4, 4, 28, 20};
       qRndrNoise(&r, 0xFFFF, 0.5, 0x0000, 0x8410);
     }},
    {"ripple", [] { qRndrRipple(16, 12, 2, 9, 2, 1.5f, 0.3f, nullptr); }},
    {"ripple_edge", [] { qRndrRipple(3, 20, 1, 8, -2, 2.0f, 0.0f, nullptr); }},
    {"blur_both", [] {
       QVidRect r{3, 3, 20, 15};
       qRndrBlur(&r, 0);
     }},
    {"green_filter", [] {
       QVidRect r{5, 5, 17, 9};
       qRndrGreenFilter(&r);
     }},
    {"thick_lines", [] {
       // The second pair is an offset from the first point, not an end point: 28 - 60 = -32 puts
       // the end of the last line beyond the left edge.
       QRndrLineRecord lines[] = {
           {20, 4, -16, 3, 0xFFE0, 0.0f, 1.0f, 2},   // fading out toward (20, 4)
           {6, 20, 4, -14, 0x07FF, 1.0f, 0.5f, 3},   // steep, stacked sideways
           {28, 22, -60, 0, 0xF800, 1.0f, 1.0f, 1},  // runs off the left edge
       };
       qRndrDrawLines(lines, 3, nullptr);
     }},
};

class EffectsGoldenTest : public EffectsTest, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(EffectsGoldenTest, DrawsTheSamePixelsAsTheGoldenFile) {
  const GoldenCase& c = GetParam();
  c.draw();
  EXPECT_TRUE(target.guardsIntact());
  std::string first = dump();
  // The same seed gives the same pixels again.
  useFormat(false);
  c.draw();
  EXPECT_EQ(dump(), first);
  goldenExpect(std::string(KELVO_GOLDEN_DIR) + "/" + c.name + ".txt", first);
}

INSTANTIATE_TEST_SUITE_P(Effects, EffectsGoldenTest, ::testing::ValuesIn(kGoldenCases),
                         [](const testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.name); });

// ---- Tint ----

TEST_F(EffectsTest, TintAtZeroKeepsThePixelsAndAtOneGivesTheColourOverItsRectangle) {
  for (bool f555 : {false, true}) {
    useFormat(f555);
    const uint16_t colour = f555 ? 0x7C1F : 0xF81F;
    qRndrSetTint(colour, &kHalfRect, 0.0);
    qRndrApplyTint();
    EXPECT_EQ(target.copy(), before);
    qRndrSetTint(colour, &kHalfRect, 1.0);
    qRndrApplyTint();
    // Right inclusive, bottom exclusive.
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        bool inside = x >= 4 && x <= 20 && y >= 2 && y < 18;
        EXPECT_EQ(target.at(x, y), inside ? colour : original(x, y)) << f555 << " " << x << "," << y;
      }
  }
}

TEST_F(EffectsTest, TintWeighsEachChannelByThirtySecondsOfTheAmount) {
  for (bool f555 : {false, true}) {
    useFormat(f555);
    const uint16_t colour = f555 ? 0x56B5 : 0xAD55;
    const double amount = 0.3;
    qRndrSetTint(colour, nullptr, amount);
    qRndrApplyTint();
    // The weights are cut separately: 0.3 * 32 = 9.6 gives 9 and 0.7 * 32 = 22.4 gives 22. They
    // add up to 31, so the result comes out slightly dark.
    const int h = static_cast<int>(amount * 32), c = static_cast<int>((1 - amount) * 32);
    Channels t = splitPixel(colour, f555);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        Channels p = splitPixel(original(x, y), f555), want;
        // Two divisions, not one: tint 21 over pixel 10 gives 189 / 32 = 5 plus 220 / 32 = 6, so
        // 11, where dividing the sum 409 once would give 12.
        for (int i = 0; i < 3; ++i) want.c[i] = t.c[i] * h / 32 + p.c[i] * c / 32;
        ASSERT_EQ(target.at(x, y), joinPixel(want, f555)) << x << "," << y;
      }
    EXPECT_TRUE(target.guardsIntact());
  }
}

TEST_F(EffectsTest, APendingTintIsAppliedEveryFrameUntilItEnds) {
  qRndrSetTint(0x0000, nullptr, 0.5);
  qRndrApplyTint();
  std::vector<uint16_t> once = target.copy();
  qRndrApplyTint();
  // The tint stays pending after it is applied, so a second call darkens the pixels further until
  // tint_pending is cleared.
  EXPECT_NE(target.copy(), once);
  qRndrState.fx.tint_pending = 0;  // as the light points end it
  once = target.copy();
  qRndrApplyTint();
  EXPECT_EQ(target.copy(), once);
}

using EffectsVideoTest = RenderVideoTest;

TEST_F(EffectsVideoTest, TheVideoLockHandsTheEffectsTheBufferItLocked) {
  ASSERT_EQ(open(QVID_640x480x16), 0);
  ASSERT_EQ(qVidLockRender(), 0);
  // No effect target is set here by hand: locking the render buffer has to do it, or the tint
  // would have nowhere to go.
  qRndrSetTint(0xFFFF, nullptr, 1.0);
  qRndrApplyTint();
  // The buffers came with the open: noise has its table.
  QVidRect corner{0, 0, 8, 1};
  // The three colours are the same, so at density 1 the eight pixels are known without knowing the
  // random sequence.
  qRndrNoise(&corner, 0x0001, 1.0, 0x0001, 0x0001);
  const QVidBuffer* b = qVidGetBuffer(QVID_BUFFER_RENDER);
  ASSERT_NE(b, nullptr);
  // The pitch is in bytes, two per pixel. The last pixel of the last row shows that the tint
  // reached the full size of the buffer.
  const uint16_t* row = b->pixels + (b->height - 1) * (b->pitch / 2);
  EXPECT_EQ(row[b->width - 1], 0xFFFF);
  EXPECT_EQ(b->pixels[7], 0x0001);
  EXPECT_EQ(b->pixels[8], 0xFFFF);
  qVidUnlockRender();
  qRndrShutdown();
}

// ---- Waves ----

TEST_F(EffectsTest, AWaveOfPeriodOneMovesEveryColumnAndRowByTheSameShift) {
  const int amplitude = 4, phase = 1;
  // 4 * sin(1) = 3.37, cut to 3. The shift is asserted so that the ranges below rest on a known
  // value other than 0.
  const int s = static_cast<int>(amplitude * std::sin(static_cast<float>(phase)));
  ASSERT_EQ(s, 3);
  qRndrWaveColumns(amplitude, 1, phase, nullptr);
  // Up by s over rows 0 .. bottom - s - 1 of columns 0 .. right - 1.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      // With bottom 23 and s = 3 the rows 0 to 19 change, reading rows 3 to 22. Rows 20 to 23 and
      // column 31 keep their pixels.
      uint16_t want = x < kW - 1 && y <= kH - 1 - s - 1 ? original(x, y + s) : original(x, y);
      ASSERT_EQ(target.at(x, y), want) << x << "," << y;
    }
  useFormat(false);
  // The shift is -3, so columns 0 to 27 read from 3 pixels to the right; columns 28 to 31 and row
  // 23 stay.
  qRndrWaveRows(-amplitude, 1, phase, nullptr);
  // Left by s over columns 0 .. right - s - 1 of rows 0 .. bottom - 1.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      uint16_t want = y < kH - 1 && x < kW - 1 - s ? original(x + s, y) : original(x, y);
      ASSERT_EQ(target.at(x, y), want) << x << "," << y;
    }
}

TEST_F(EffectsTest, WavesOfNoAmplitudeOrNoPeriodChangeNothing) {
  qRndrWaveColumns(0, 3, 2, nullptr);
  qRndrWaveRows(0, 3, 2, nullptr);
  qRndrWaveColumns(5, 0, 1, nullptr);
  qRndrWaveRows(5, -4, 1, nullptr);
  EXPECT_EQ(target.copy(), before);
}

// ---- Noise ----

TEST_F(EffectsTest, NoiseAtDensityZeroWritesNothingAndAtOneEveryPixelOfItsRectangle) {
  const uint16_t colours[3] = {0x0001, 0x0002, 0x0003};  // none is in the pattern
  qRndrNoise(nullptr, colours[0], 0.0, colours[1], colours[2]);
  EXPECT_EQ(target.copy(), before);
  const QVidRect r{5, 3, 25, 19};
  qRndrNoise(&r, colours[0], 1.0, colours[1], colours[2]);
  int seen[3] = {};
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      uint16_t p = target.at(x, y);
      ASSERT_TRUE(p >= 1 && p <= 3) << x << "," << y;
      ++seen[p - 1];
    }
  for (int n : seen) EXPECT_GT(n, 0);
  EXPECT_EQ(changedOutside(r.left, r.top, r.right, r.bottom), 0);
}

TEST_F(EffectsTest, NoiseWithoutItsTableDrawsNothing) {
  // TearDown frees the buffers a second time, so freeing has to be repeatable.
  qRndrEffectsFree();
  qRndrNoise(nullptr, 0x0001, 1.0, 0x0002, 0x0003);
  EXPECT_EQ(target.copy(), before);
}

// ---- Ripple ----

// The ripple worked out for one destination at a time, straight from its
// definition: what the octants and their mirror images must add up to.
std::vector<uint16_t> referenceRipple(const std::vector<uint16_t>& in, int cx, int cy, int inner, int outer,
                                      int amplitude, float wavelength, float phase) {
  // The output starts as a copy and the sources are read from the input, so a moved pixel never
  // becomes the source of another. The effect, which works on the target itself, has to give the
  // same result.
  std::vector<uint16_t> out = in;
  // At least 1, because the displacement is divided by r below; with inner = 0 a plain inner - 1
  // would be -1.
  const int rlo = std::max(inner - 1, 1);
  for (int y = 0; y < kH - 1; ++y)
    for (int x = 0; x < kW - 1; ++x) {
      long ox = x - cx, oy = y - cy;
      if (std::abs(ox) > outer || std::abs(oy) > outer) continue;
      long q = ox * ox + oy * oy;
      long sx = ox, sy = oy;
      if (q < long{outer} * outer && q > long{inner} * inner) {
        uint32_t bits = std::bit_cast<uint32_t>(static_cast<float>(q));
        // An approximate square root: halving the bits of a float halves its exponent, and
        // 0x1FC00000, half the bits of 1.0f, restores the bias. q = 16 gives exactly 4.0, while q
        // = 8 gives 3.0 instead of 2.83. With a true root some pixels would get another r and so
        // another source.
        long r = static_cast<long>(std::bit_cast<float>((bits >> 1) + 0x1FC00000u));
        r = std::clamp<long>(r, rlo, outer);
        float d = static_cast<float>(amplitude) * std::sin(static_cast<float>(r) / wavelength + phase);
        float k = d * (1.0f / static_cast<float>(r));
        // The displacement along the radius is split by ox / r and oy / r, then cut toward zero:
        // 1.9 at r = 5 and ox = 4 gives 1.52 and moves 1 pixel.
        sx = ox + static_cast<long>(k * static_cast<float>(ox));
        sy = oy + static_cast<long>(k * static_cast<float>(oy));
      }
      long fx = cx + sx, fy = cy + sy;
      // A source outside the bounds leaves the destination as it is; it is not clamped to the
      // edge.
      if (fx < 0 || fx >= kW - 1 || fy < 0 || fy >= kH - 1) continue;
      out[static_cast<size_t>(y) * kW + x] = in[static_cast<size_t>(fy) * kW + fx];
    }
  return out;
}

TEST_F(EffectsTest, TheRippleMatchesItsDefinitionInsideAndAtTheEdgeOfItsBounds) {
  struct Case {
    int cx, cy, inner, outer, amplitude;
    float wavelength, phase;
  };
  const Case cases[] = {
      {15, 11, 2, 9, 2, 1.5f, 0.3f},   // wholly inside: the mirrored octants
      {15, 11, 0, 8, -3, 0.7f, 1.0f},  // pulled inwards, from the centre on
      {2, 21, 1, 8, 3, 2.0f, 0.0f},    // the bottom-left corner cuts it
      {29, 1, 3, 12, 2, 3.0f, 2.0f},   // and the top-right
  };
  for (const Case& c : cases) {
    useFormat(false);
    std::vector<uint16_t> want = referenceRipple(before, c.cx, c.cy, c.inner, c.outer, c.amplitude, c.wavelength,
                                                 c.phase);
    qRndrRipple(c.cx, c.cy, c.inner, c.outer, c.amplitude, c.wavelength, c.phase, nullptr);
    EXPECT_EQ(target.copy(), want) << c.cx << "," << c.cy;
    // Rules out a pass in which neither the ripple nor the reference moved anything.
    EXPECT_NE(target.copy(), before);
    EXPECT_TRUE(target.guardsIntact());
  }
}

TEST_F(EffectsTest, ARippleWithEqualRadiiOrOutsideItsBoundsDoesNothing) {
  qRndrRipple(16, 12, 6, 6, 3, 1.0f, 0.0f, nullptr);
  qRndrRipple(16, 12, 9, 4, 3, 1.0f, 0.0f, nullptr);  // inner clamped to outer
  // Radius 10 around x = 200 starts at 190, right of the target. The last call lies inside the
  // target, but its box, 15 to 25 on both axes, misses the 4 by 4 bounds.
  qRndrRipple(200, 12, 2, 10, 3, 1.0f, 0.0f, nullptr);
  QVidRect away{0, 0, 4, 4};
  qRndrRipple(20, 20, 1, 5, 2, 1.0f, 0.0f, &away);
  EXPECT_EQ(target.copy(), before);
}

// ---- Blur ----

TEST_F(EffectsTest, BlurOfAOnePixelRectangleLeavesItUnchanged) {
  // Both are one column wide, so the horizontal pass finds no neighbour inside the rectangle; the
  // single pixel has no vertical one either.
  const QVidRect pixel{7, 9, 8, 10}, column{7, 2, 8, 20};
  for (int type : {0, 1, 2}) {
    qRndrBlur(&pixel, type);
    EXPECT_EQ(target.copy(), before) << type;
  }
  qRndrBlur(&column, 1);
  EXPECT_EQ(target.copy(), before);
}

TEST_F(EffectsTest, BlurAveragesEachChannelWithItsNeighbours) {
  for (bool f555 : {false, true}) {
    useFormat(f555);
    const QVidRect r{2, 3, 12, 9};
    qRndrBlur(&r, 1);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        uint16_t want = original(x, y);
        // The first and last columns of the rectangle, 2 and 11, lack a neighbour inside it and
        // keep their pixels. The others are worked out from the original pixels, so the blur must
        // not read a left neighbour that it has already written.
        if (y >= r.top && y < r.bottom && x > r.left && x < r.right - 1) {
          Channels a = splitPixel(original(x - 1, y), f555), b = splitPixel(original(x, y), f555),
                   c = splitPixel(original(x + 1, y), f555), out;
          for (int i = 0; i < 3; ++i) out.c[i] = (a.c[i] + 2 * b.c[i] + c.c[i]) / 4;
          want = joinPixel(out, f555);
        }
        ASSERT_EQ(target.at(x, y), want) << f555 << " " << x << "," << y;
      }
  }
}

TEST_F(EffectsTest, BothPassesAreTheVerticalThenTheHorizontal) {
  const QVidRect r{1, 1, 30, 22};
  qRndrBlurRows(&r);
  qRndrBlurColumns(&r);
  std::vector<uint16_t> two = target.copy();
  useFormat(false);
  // Type 7 is none of the values 0 to 2 and runs both passes. Their order matters, since the
  // division by 4 cuts after each pass.
  qRndrBlur(&r, 7);
  EXPECT_EQ(target.copy(), two);
}

// ---- Green filter ----

TEST_F(EffectsTest, TheGreenFilterKeepsGreenAndNeverPassesTheRowsEnd) {
  for (bool f555 : {false, true}) {
    useFormat(f555);
    const uint16_t green = f555 ? 0x03E0 : 0x07E0;
    // Right inclusive, bottom exclusive; a right beyond the target is cut.
    QVidRect r{3, 4, kW + 5, 10};
    qRndrGreenFilter(&r);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        bool inside = x >= 3 && y >= 4 && y < 10;
        EXPECT_EQ(target.at(x, y), inside ? original(x, y) & green : original(x, y)) << x << "," << y;
      }
    EXPECT_TRUE(target.guardsIntact());
  }
}

// ---- Thick lines ----

TEST_F(EffectsTest, AThickLineStacksItsWidthAndFadesItsAlpha) {
  // Opaque from start to end: three rows from y = 5 down.
  qRndrThickLine(nullptr, 4, 5, 12, 5, 0xFFFF, 1.0f, 1.0f, 3);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      bool inside = x >= 4 && x <= 12 && y >= 5 && y <= 7;
      ASSERT_EQ(target.at(x, y), inside ? 0xFFFF : original(x, y)) << x << "," << y;
    }
  // Alpha 0 to 1 over 11 steps: the first pixel is left, the last fully drawn.
  useFormat(false);
  qRndrThickLine(nullptr, 4, 12, 14, 12, 0x0000, 1.0f, 0.0f, 1);
  EXPECT_EQ(target.at(4, 12), original(4, 12));
  // Pixel i of 11 gets alpha 255 * i / 11: i = 10 gives 231 and i = 5 gives 115. The end's alpha
  // is passed before the start's.
  EXPECT_EQ(target.at(14, 12), referenceBlend(0x0000, original(14, 12), 231, false));
  EXPECT_EQ(target.at(9, 12), referenceBlend(0x0000, original(9, 12), 115, false));
}

TEST_F(EffectsTest, AThickLineLeftOfTheShrunkClipDrawsNothing) {
  const QVidRect clip{10, 0, kW, kH};
  qRndrThickLine(&clip, 10, 3, 11, 20, 0xFFFF, 1.0f, 1.0f, 2);  // left of 10 + 2
  qRndrThickLine(nullptr, 0, 4, 0, 18, 0xFFFF, 1.0f, 1.0f, 1);   // left of 0 + 1
  qRndrThickLine(nullptr, 3, 3, 20, 3, 0xFFFF, 1.0f, 1.0f, 0);   // no width
  EXPECT_EQ(target.copy(), before);
}

// ---- Palette shade ----

TEST_F(EffectsTest, TheShadeIndexIsTheSetTimes32PlusTheLevel) {
  EXPECT_EQ(qRndrGetShadeIndex(), -1);
  EXPECT_EQ(qRndrGetShadeSet(), -1);
  const Vec3 grey{0.5f, 0.5f, 0.5f};
  qRndrSetShadeRGB(&grey, 100.0f);
  const QImgShadeSet toward_grey{0, 0, 0, 0.5f, 0.5f, 0.5f, 0, 1};
  // The set exists because the call above made it, so the lookup has to come after.
  const int set = qImgFindShadeSetExact(&toward_grey);
  ASSERT_GE(set, 0);
  EXPECT_EQ(qRndrGetShadeIndex(), set * 32 + 12);
  qRndrSetShade(&toward_grey, 1000.0f);
  // The level is held to 0 to 31. A larger one would run into the 32 indices of the next set.
  EXPECT_EQ(qRndrGetShadeIndex(), set * 32 + 31);
  qRndrSetShade(&toward_grey, -5.0f);
  EXPECT_EQ(qRndrGetShadeIndex(), set * 32);
  qRndrSetShade(nullptr, 50.0f);
  EXPECT_EQ(qRndrGetShadeIndex(), -1);
  qRndrSetShadeSet(&toward_grey);
  EXPECT_EQ(qRndrGetShadeSet(), set);
  qRndrSetShadeSet(nullptr);
  EXPECT_EQ(qRndrGetShadeSet(), -1);
  qImgFreePalettes();  // the shade sets go with the palettes, for the tests after
}

// ---- Wild input ----

TEST_F(EffectsTest, WildRectanglesAndArgumentsStayInsideTheTarget) {
  const int wild[] = {INT_MIN, -100000, -7, -1, 0, 1, 5, kW - 1, kW, kW + 1, 1000, INT_MAX};
  const int n = sizeof wild / sizeof wild[0];
  auto pick = [&] { return wild[qUtlRand() % n]; };
  qUtlSRand(99);
  for (int i = 0; i < 400; ++i) {
    QVidRect r{pick(), pick(), pick(), pick()};
    switch (i % 9) {
      case 0: qRndrSetTint(0x1234, &r, pick()); qRndrApplyTint(); break;
      case 1: qRndrWaveColumns(pick(), pick(), pick(), &r); break;
      case 2: qRndrWaveRows(pick(), pick(), pick(), &r); break;
      case 3: qRndrNoise(&r, 1, 1.0, 2, 3); break;
      case 4: qRndrRipple(pick(), pick(), pick(), pick() % 64, pick(), 1.0f + static_cast<float>(i % 3), 0.5f, &r); break;
      case 5: qRndrBlur(&r, i % 3); break;
      case 6: qRndrGreenFilter(&r); break;
      case 7: qRndrThickLine(&r, pick(), pick(), pick(), pick(), 0xFFFF, 1.0f, 0.5f, pick() % 40); break;
      // Dividing by a wavelength of 0 gives no finite value and the phase is NaN, so the sine
      // yields NaN, and converting that to an integer unchecked would be undefined.
      case 8: qRndrRipple(pick() % 40, pick() % 40, 0, pick(), pick() % 64, 0.0f, NAN, nullptr); break;
    }
    ASSERT_TRUE(target.guardsIntact()) << "step " << i;
  }
}

}  // namespace
