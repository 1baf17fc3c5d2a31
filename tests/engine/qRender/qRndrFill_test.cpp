// The span and pixel fill routines: run lengths, thresholds, blending
// without borrow, keys and masks, texel addressing and its wrap, the widths
// each routine serves, shade levels and the lit blend.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "qUtil/qUtlRandom.h"
#include "render_fixture.h"

namespace {

// Draws short runs with the span fill routines into a one-row target and compares each result with
// a value worked out separately in the test. The routines take their texture, mask, steps, alpha
// and destination from the shared render state, which T aliases, so a test first picks a pixel
// format, then builds a texture, then changes single fields, and only then draws. Pixel values are
// chosen so that a wrong texel, shade row or run length shows up as a different colour. The lit
// routines differ: they are handed their destination and level directly, and take the colour they
// blend toward from a ramp that must be built first.
QRndrTexSpanState& T = qRndrState.tex;

class FillTest : public RenderTest {
 protected:
  static constexpr uint16_t kUnder = 0x5AD6;  // mid grey in both formats' bits

  // Puts the state back to a known start for one format. Anything set in T before this call is
  // lost, so texture() and the alpha fields must come after it. The row is replaced too, so
  // span_dest has to be aimed at the new pixels.
  void useFormat(bool f555) {
    start(f555);
    row = TestTarget(kRow, 1, 0, kUnder);
    T = QRndrTexSpanState{};
    T.span_dest = row.pixels();
  }
  void SetUp() override { useFormat(false); }

  // A width x height texture whose texel at (x, y) is ((y << 8) | x) + 1,
  // or, as indices, x + y * width + 1 through a palette of distinct colours.
  void texture(int width, int height) {
    // The loops find the whole log2 of each size, so the masks and the shift below are right only
    // for powers of two.
    int lw = 0, lh = 0;
    while ((1 << (lw + 1)) <= width) ++lw;
    while ((1 << (lh + 1)) <= height) ++lh;
    // The + 1 in the fills below keeps zero, the value the keyed routines skip, out of the first
    // texels. Indices are 8 bits wide and come round to 0 at the 256th texel, so palette tests
    // must look only at texels before that.
    texels.assign(static_cast<size_t>(width) * height, 0);
    indices.assign(texels.size(), 0);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        texels[static_cast<size_t>(y) * width + x] = static_cast<uint16_t>(((y << 8) | x) + 1);
        indices[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(x + y * width + 1);
      }
    // Shade s of index i sits at s * 256 + i. Every entry has its own value with the top bit set,
    // so a wrong level and a wrong index both give a colour the test can tell apart.
    shades.assign(256 * 33, 0);
    for (size_t i = 0; i < shades.size(); ++i) shades[i] = static_cast<uint16_t>(0x8000 | i);
    // A full mask makes the masked routines copy the texel unless a test lowers it.
    mask.assign(texels.size(), 255);
    T.tex_pixels = texels.data();
    T.tex_shades = shades.data();
    T.tex_mask = mask.data();
    // The two masks have different forms: u_mask is a plain column mask, while v_mask stays in
    // place at bit 20, above the fraction bits.
    T.u_mask = width - 1;
    T.v_mask = ((1 << lh) - 1) << 20;
    // Shifting a masked v right by this gives row times width in one step. For width 16, lw is 4
    // and the shift is 16, so row 1, held as 1 << 20, becomes 16.
    v_shift = 20 - lw;
    // Coordinates carry 20 fraction bits, so this steps one texel right per pixel and stays on the
    // same row.
    T.du = 1 << 20;
    T.dv = 0;
  }
  // Only the pixel pointer changes: the same state then reads 8-bit indices, so this must be
  // called after texture(), which points it back at the 16-bit texels.
  void usePalette() { T.tex_pixels = indices.data(); }
  uint16_t texel(int x, int y) const { return static_cast<uint16_t>(((y << 8) | x) + 1); }

  static constexpr int kRow = 64;
  TestTarget row{kRow, 1, 0, kUnder};
  std::vector<uint16_t> texels, shades;
  std::vector<uint8_t> indices, mask;
  int v_shift = 0;
};

TEST_F(FillTest, TheFlatFillWritesExactlyItsRunAtEveryAlignment) {
  // Four starting pixels cover every position of a 16-bit pixel within eight bytes. The longest
  // case ends at pixel 43 of 48, so an overrun shows either in the row's tail or in the guards.
  for (int offset = 0; offset < 4; ++offset)
    for (int count = 0; count <= 40; ++count) {
      TestTarget t(48, 1, 0, kUnder);
      T.span_dest = t.pixels() + offset;
      qRndrFillFlat(0x1234, count);
      for (int x = 0; x < 48; ++x)
        ASSERT_EQ(t.at(x, 0), x >= offset && x < offset + count ? 0x1234 : kUnder) << offset << " " << count;
      ASSERT_TRUE(t.guardsIntact());
    }
}

TEST_F(FillTest, GlobalAlphaDrawsNothingBlendsOrCopiesByTheFormatsThresholds) {
  // The cases sit on both sides of each threshold: 565 draws nothing up to 3 and 555 nothing up to
  // 7, while both copy from 252.
  struct Case {
    bool f555;
    int alpha;
    enum { kNone, kBlend, kCopy } expect;
  } cases[] = {{false, 0, Case::kNone},   {false, 3, Case::kNone},   {false, 4, Case::kBlend},
               {false, 251, Case::kBlend}, {false, 252, Case::kCopy}, {false, 255, Case::kCopy},
               {true, 7, Case::kNone},     {true, 8, Case::kBlend},   {true, 252, Case::kCopy}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.f555 ? "555 " : "565 ") << c.alpha);
    useFormat(c.f555);
    texture(8, 8);
    T.alpha = c.alpha;
    const uint16_t colour = 0x0842;
    auto expect = [&](uint16_t source) {
      return c.expect == Case::kNone ? kUnder : c.expect == Case::kCopy ? source : referenceBlend(source, kUnder, c.alpha, c.f555);
    };
    // Each routine gets a fresh row, as a blend over an earlier result would not match a reference
    // taken over kUnder. The ninth pixel shows whether the run stopped at 8. A failed ASSERT
    // leaves only this lambda, so the remaining routines are still checked.
    auto check = [&](const char* what, auto draw, auto source) {
      row = TestTarget(kRow, 1, 0, kUnder);
      T.span_dest = row.pixels();
      draw();
      for (int x = 0; x < 8; ++x) ASSERT_EQ(row.at(x, 0), expect(source(x))) << what << " pixel " << x;
      EXPECT_EQ(row.at(8, 0), kUnder) << what;
    };
    check("flat", [&] { (c.f555 ? qRndrFillFlatBlend555 : qRndrFillFlatBlend565)(colour, c.alpha, 8); },
          [&](int) { return colour; });
    check("tex", [&] { (c.f555 ? qRndrFillTexAlpha555 : qRndrFillTexAlpha565)(0, 0, 8, v_shift); },
          [&](int x) { return texel(x, 0); });
    // This one routine is run in both formats, unlike the pairs around it, and must still meet
    // each format's own thresholds.
    check("tex key", [&] { qRndrFillTexKeyAlpha(0, 0, 8, v_shift); }, [&](int x) { return texel(x, 0); });
    // From here on texels are indices, so the direct-colour checks have to come before it. Index x
    // + 1 at shade level 0 gives shades[x + 1].
    usePalette();
    check("pal", [&] { (c.f555 ? qRndrFillPalAlpha555 : qRndrFillPalAlpha565)(0, 0, 8, v_shift); },
          [&](int x) { return shades[x + 1]; });
    check("pal key", [&] { (c.f555 ? qRndrFillPalKeyAlpha555 : qRndrFillPalKeyAlpha565)(0, 0, 8, v_shift); },
          [&](int x) { return shades[x + 1]; });
  }
}

TEST_F(FillTest, MaskValuesLeaveBlendOrCopyTheTexel) {
  // Unlike the global alpha, the mask has the same limits in both formats: up to 7 leaves the
  // pixel and from 248 copies the texel.
  struct Case {
    int m;
    enum { kLeave, kBlend, kCopy } expect;
  } cases[] = {{0, Case::kLeave}, {7, Case::kLeave}, {8, Case::kBlend}, {247, Case::kBlend}, {248, Case::kCopy}};
  for (bool f555 : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (f555 ? "555 " : "565 ") << c.m);
      useFormat(f555);
      texture(8, 8);
      // The size does not change, so the vector keeps its storage and T.tex_mask still points at
      // it.
      mask.assign(mask.size(), static_cast<uint8_t>(c.m));
      auto expect = [&](uint16_t s) {
        return c.expect == Case::kLeave ? kUnder : c.expect == Case::kCopy ? s : referenceBlend(s, kUnder, c.m, f555);
      };
      (f555 ? qRndrFillTexMask555 : qRndrFillTexMask565)(0, 0, 8, v_shift);
      for (int x = 0; x < 8; ++x) ASSERT_EQ(row.at(x, 0), expect(texel(x, 0))) << "tex " << x;
      row = TestTarget(kRow, 1, 0, kUnder);
      T.span_dest = row.pixels();
      usePalette();
      (f555 ? qRndrFillPalMask555 : qRndrFillPalMask565)(0, 0, 8, v_shift);
      for (int x = 0; x < 8; ++x) ASSERT_EQ(row.at(x, 0), expect(shades[x + 1])) << "pal " << x;
    }
}

TEST_F(FillTest, MaskTimesAlphaIsRoundedThenTakesTheFormatsThresholds) {
  // The product is rounded to nearest before the thresholds apply: 9 x 0.5 is 4.5 and becomes 5,
  // which 565 blends but 555 drops, while 17 x 0.5 becomes 9 and passes in 555. Negative and NaN
  // scales must draw nothing.
  struct Case {
    bool f555;
    int m;
    float scale;
    int amount;  // -1: nothing drawn
  } cases[] = {{false, 255, 0.5f, 128},  {false, 9, 0.5f, 5},   {true, 9, 0.5f, -1},  {true, 17, 0.5f, 9},
               {false, 255, 1.0f, 255},  {false, 200, 0.0f, -1}, {false, 200, -3.0f, -1},
               {false, 200, 7.0f, 200},  // a scale above 1 is held to 1
               {false, 200, std::numeric_limits<float>::quiet_NaN(), -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.f555 ? "555 " : "565 ") << c.m << " x " << c.scale);
    useFormat(c.f555);
    texture(8, 8);
    mask.assign(mask.size(), static_cast<uint8_t>(c.m));
    T.alpha_scale = c.scale;
    (c.f555 ? qRndrFillTexMaskAlpha555 : qRndrFillTexMaskAlpha565)(0, 0, 4, v_shift);
    usePalette();
    // The palette run goes beside the direct one in the same row. Its u starts again at 0, so
    // pixel x shows texel x - 4.
    T.span_dest = row.pixels() + 4;
    (c.f555 ? qRndrFillPalMaskAlpha555 : qRndrFillPalMaskAlpha565)(0, 0, 4, v_shift);
    for (int x = 0; x < 8; ++x) {
      uint16_t s = x < 4 ? texel(x, 0) : shades[x - 4 + 1];
      uint16_t want = c.amount < 0 ? kUnder : c.amount >= 252 ? s : referenceBlend(s, kUnder, c.amount, c.f555);
      EXPECT_EQ(row.at(x, 0), want) << "pixel " << x;
    }
  }
}

TEST_F(FillTest, BlendsNeverBorrowBetweenChannels) {
  qUtlSRand(2109);
  for (bool f555 : {false, true}) {
    useFormat(f555);
    for (int i = 0; i < 20000; ++i) {
      // Two draws are combined so that the source can have any of its 16 bits set; the shift
      // leaves the lowest bit of d at 0.
      uint16_t s = static_cast<uint16_t>(qUtlRand() << 1 ^ qUtlRand()), d = static_cast<uint16_t>(qUtlRand() << 1);
      // A 555 pixel has 15 bits, so the top bit is cleared to keep the comparison to the three
      // channels.
      if (f555) {
        s &= 0x7FFF;
        d &= 0x7FFF;
      }
      int a = qUtlRand() % 256;
      row.at(0, 0) = d;
      (f555 ? qRndrFillFlatBlend555 : qRndrFillFlatBlend565)(s, a, 1);
      uint16_t want = a <= (f555 ? 7 : 3) ? d : a >= 252 ? s : referenceBlend(s, d, a, f555);
      ASSERT_EQ(row.at(0, 0), want) << std::hex << s << " over " << d << " by " << std::dec << a;
    }
  }
  // The plain case: black over white at half strength lowers every channel.
  useFormat(false);
  // All three differences are negative here, which is where packed arithmetic could take a bit
  // from the neighbouring channel. Half of 31, 63 and 31, rounded down, is 15, 31 and 15.
  row.at(0, 0) = 0xFFFF;
  qRndrFillFlatBlend565(0x0000, 128, 1);
  EXPECT_EQ(splitPixel(row.at(0, 0), false).c[0], 15);
  EXPECT_EQ(splitPixel(row.at(0, 0), false).c[1], 31);
  EXPECT_EQ(splitPixel(row.at(0, 0), false).c[2], 15);
}

TEST_F(FillTest, KeyedRoutinesSkipTexelZeroAndIndexZeroWhileOthersDrawThem) {
  texture(8, 8);
  texels[2] = 0;
  indices[2] = 0;
  // A nonzero colour for index 0 shows that the palette key tests the index and not the colour it
  // looks up.
  shades[0] = 0x0F0F;
  qRndrFillTexKey(0, 0, 4, v_shift);
  EXPECT_EQ(row.at(2, 0), kUnder);
  EXPECT_EQ(row.at(3, 0), texel(3, 0));
  qRndrFillTex(0, 0, 4, v_shift);
  EXPECT_EQ(row.at(2, 0), 0);
  usePalette();
  // The unkeyed draw just wrote 0 here, so the pixel is set back before the keyed palette run can
  // be seen to skip it.
  row.at(2, 0) = kUnder;
  qRndrFillPalKey(0, 0, 4, v_shift);
  EXPECT_EQ(row.at(2, 0), kUnder);
  EXPECT_EQ(row.at(1, 0), shades[2]);
  qRndrFillPal(0, 0, 4, v_shift);
  EXPECT_EQ(row.at(2, 0), 0x0F0F);
}

// Every texture routine, named, with whether it is served for any width.
struct TexRoutine {
  const char* name;
  QRndrFillTexFn fn;
  bool palette;
  // False means that only widths from 8 to 1024 are drawn; at other widths the routine leaves the
  // row untouched.
  bool any_width;
};
const TexRoutine kRoutines[] = {
    {"Tex", qRndrFillTex, false, false},
    {"Pal", qRndrFillPal, true, false},
    {"PalShaded", qRndrFillPalShaded, true, false},
    {"TexKey", qRndrFillTexKey, false, false},
    {"PalKey", qRndrFillPalKey, true, false},
    {"TexMask565", qRndrFillTexMask565, false, true},
    {"PalMask555", qRndrFillPalMask555, true, true},
    {"TexAlpha565", qRndrFillTexAlpha565, false, true},
    {"PalAlpha555", qRndrFillPalAlpha555, true, true},
    {"TexMaskAlpha555", qRndrFillTexMaskAlpha555, false, true},
    {"PalMaskAlpha565", qRndrFillPalMaskAlpha565, true, true},
    {"TexKeyAlpha", qRndrFillTexKeyAlpha, false, true},
    {"PalKeyAlpha565", qRndrFillPalKeyAlpha565, true, true},
};

TEST_F(FillTest, TexelsWrapBothWaysAndNegativeUStartsAtTheRightEdge) {
  for (const TexRoutine& r : kRoutines) {
    SCOPED_TRACE(r.name);
    useFormat(false);
    texture(16, 8);
    // With alpha, scale and mask all full, every routine copies its texel. One expected value then
    // fits them all, and the 555 routines can run in a 565 set-up because no channels are mixed.
    T.alpha = 255;
    T.alpha_scale = 1.0f;
    if (r.palette) usePalette();
    // From u = -2 texels on row 9 (beyond the height: row 1), stepping one
    // texel right and a quarter row down per pixel.
    T.dv = 1 << 18;
    r.fn(-(2 << 20), 9 << 20, 6, v_shift);
    for (int i = 0; i < 6; ++i) {
      // Columns run 14, 15, 0, 1, 2, 3 and rows 1, 1, 1, 1, 2, 2. The & on a negative i - 2 gives
      // the wrapped column, as -2 & 15 is 14.
      int u = (i - 2) & 15, v = (9 + i / 4) & 7;
      uint16_t want = r.palette ? shades[u + v * 16 + 1] : texel(u, v);
      ASSERT_EQ(row.at(i, 0), want) << "pixel " << i;
    }
    EXPECT_EQ(row.at(6, 0), kUnder);
  }
}

TEST_F(FillTest, TheSpecialisedRoutinesServeWidths8To1024AndTheOthersAnyWidth) {
  // The two ends of the served range and the nearest power of two outside each.
  for (int width : {4, 8, 1024, 2048}) {
    for (const TexRoutine& r : kRoutines) {
      SCOPED_TRACE(testing::Message() << r.name << " width " << width);
      useFormat(false);
      texture(width, 2);
      T.alpha = 255;
      T.alpha_scale = 1.0f;
      if (r.palette) usePalette();
      // Starting at column 1 makes the first pixel texel 1, whose direct value and palette index
      // are both 2.
      r.fn(1 << 20, 0, 3, v_shift);
      bool drawn = r.any_width || (width >= 8 && width <= 1024);
      uint16_t want = r.palette ? shades[2] : texel(1, 0);
      EXPECT_EQ(row.at(0, 0), drawn ? want : kUnder);
    }
  }
}

TEST_F(FillTest, TheShadedRoutinePicksOneOf32LevelsByIntensityOver8) {
  texture(8, 8);
  usePalette();
  T.level = 15 << 16;             // level 1 (15 / 8)
  T.level_step = 17 << 16;        // then 32 (level 4), 49 (6), 66 (8)
  qRndrFillPalShaded(0, 0, 4, v_shift);
  int levels[] = {1, 4, 6, 8};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(row.at(i, 0), shades[levels[i] * 256 + i + 1]) << i;
  // The highest intensity gives 255 / 8 = 31, the last level. The shade table has one more row
  // with other values, so a level one too high would be noticed.
  T.level = 255 << 16;
  T.level_step = 0;
  qRndrFillPalShaded(0, 0, 1, v_shift);
  EXPECT_EQ(row.at(0, 0), shades[31 * 256 + 1]);
}

TEST_F(FillTest, TheLitBlendShadesTowardTheBlendColourByIntensity) {
  for (bool f555 : {false, true}) {
    SCOPED_TRACE(f555 ? "555" : "565");
    useFormat(f555);
    const uint16_t pixel = f555 ? 0x7FFF : 0xFFFF;  // white under a dark red blend colour
    Channels blend = {{20, 4, 2}};
    QRndrColorRamp& b = qRndrState.blend;
    uint16_t packed = joinPixel(blend, f555);
    // The channels are passed still in their packed positions, not shifted down. The lit routines
    // get no colour argument, so they depend on this ramp.
    qRndrBuildColorRamp(&b, packed & (f555 ? 0x7C00 : 0xF800), packed & (f555 ? 0x03E0 : 0x07E0), packed & 0x1F);
    // The weights k and 31 - k add up to 31 but are divided by 32, so even k = 31 darkens
    // slightly: white's 31 becomes 30. At level 128, k is 16 and red is (31 * 16 + 20 * 15) >> 5 =
    // 24.
    auto mix = [&](int k) {
      Channels p = splitPixel(pixel, f555), out;
      for (int i = 0; i < 3; ++i) out.c[i] = (p.c[i] * k + blend.c[i] * (31 - k)) >> 5;
      return joinPixel(out, f555);
    };
    struct Case {
      int32_t level;
      uint16_t want;
    } cases[] = {
        {(8 << 16) - 1, pixel},  // below 8: left alone
        {8 << 16, mix(31)},      // 31/32 of the pixel, none of the colour
        {255 << 16, mix(0)},     // 31/32 of the colour
        {128 << 16, mix(16)},
        {256 << 16, packed},     // from 256 on: the colour itself
        {-(1 << 20), pixel},
    };
    for (const Case& c : cases) {
      // Each case must start from the unlit pixel, since the routine blends in place.
      row.at(0, 0) = pixel;
      (f555 ? qRndrFillLit555 : qRndrFillLit565)(row.pixels(), 1, c.level, 0);
      EXPECT_EQ(row.at(0, 0), c.want) << "level " << c.level / 65536.0;
    }
    // The level steps per pixel.
    for (int x = 0; x < 3; ++x) row.at(x, 0) = pixel;
    (f555 ? qRndrFillLit555 : qRndrFillLit565)(row.pixels(), 3, 4 << 16, 126 << 16);
    // The three levels are 4, 130 and 256: below the lower threshold, then (256 - 130) / 8 = 15
    // for the weight, then the full colour.
    EXPECT_EQ(row.at(0, 0), pixel);
    EXPECT_EQ(row.at(1, 0), mix(15));
    EXPECT_EQ(row.at(2, 0), packed);
  }
}

// A long run goes several pixels a step: every pixel must still get what the
// mix of its own level gives, across both thresholds, falling levels, a
// level that wraps, and the odd pixels after the last full step.
TEST_F(FillTest, ALongLitRunShadesEveryPixelByItsOwnLevel) {
  // Rising from 2 by 5, blending starts at pixel 2 and the full colour at pixel 51. Falling from
  // 270 by 4.5, blending starts at pixel 4 and stops after pixel 58. The last case is full through
  // pixel 5, then wraps to a negative level and leaves the rest alone.
  struct Case {
    const char* what;
    int32_t level, step;
    int count;
  } cases[] = {
      {"rising through both thresholds", 2 << 16, 5 << 16, 61},
      {"falling from full to none", 270 << 16, -(9 << 15), 64},
      {"an uneven step", (100 << 16) + 12345, 54321, 45},
      {"wrapping past the top of the word", INT32_MAX - (40 << 16), 8 << 16, 27},
  };
  qUtlSRand(7);
  for (bool f555 : {false, true}) {
    useFormat(f555);
    Channels blend = {{9, f555 ? 25 : 50, 27}};
    const uint16_t packed = joinPixel(blend, f555);
    qRndrBuildColorRamp(&qRndrState.blend, packed & (f555 ? 0x7C00 : 0xF800), packed & (f555 ? 0x03E0 : 0x07E0),
                        packed & 0x1F);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(f555 ? "555, " : "565, ") + c.what);
      std::vector<uint16_t> before(kRow);
      // The whole row is filled and later checked, not just the run, so pixels past count must
      // keep their random values.
      for (int x = 0; x < kRow; ++x) {
        before[x] = static_cast<uint16_t>(qUtlRand() << 1 ^ qUtlRand());
        row.at(x, 0) = before[x];
      }
      (f555 ? qRndrFillLit555 : qRndrFillLit565)(row.pixels(), c.count, c.level, c.step);
      for (int x = 0; x < kRow; ++x) {
        // The sum is done unsigned because signed overflow is undefined in C++; the cast back
        // gives the wrapped level.
        const int32_t level = static_cast<int32_t>(static_cast<uint32_t>(c.level) + static_cast<uint32_t>(x) *
                                                                                   static_cast<uint32_t>(c.step));
        uint16_t want = before[x];
        if (x < c.count && level >= (256 << 16)) {
          want = packed;
        } else if (x < c.count && level >= (8 << 16)) {
          // This takes off 16 fraction bits and divides by 8 in one shift. Levels from 8 up to
          // just under 256 give k from 31 down to 0.
          const int k = ((256 << 16) - level) >> 19;
          Channels p = splitPixel(before[x], f555), out;
          for (int i = 0; i < 3; ++i) out.c[i] = (p.c[i] * k + blend.c[i] * (31 - k)) >> 5;
          want = joinPixel(out, f555);
        }
        ASSERT_EQ(row.at(x, 0), want) << "pixel " << x << " at level " << level / 65536.0;
      }
    }
  }
}

}  // namespace
