// Renderer start-up, the fill-routine table, the render target and its clip,
// the perspective parameters and texture preparation.
#include <gtest/gtest.h>

#include <tuple>

#include "app/qAppSettings.h"
#include "render_fixture.h"

namespace {

// A reference to the renderer's one global state, not a copy, so the checks below read directly
// what the last qRndr call left there, including fields that no getter returns.
QRndrState& S = qRndrState;

TEST_F(RenderTest, StartUpSetsTheDefaults) {
  // Neither value is the default, so the checks further down pass only if qRndrInit really writes
  // both.
  qRndrDepthScale = 3.0f;
  qRndrFrontFacing = 0;
  qRndrInit();
  EXPECT_FLOAT_EQ(S.z_tolerance, 0.0001f);
  EXPECT_FLOAT_EQ(S.z_tolerance_plus, 1.0001f);
  EXPECT_EQ(S.span_length, 32);
  EXPECT_EQ(S.span_log2, 5);
  EXPECT_EQ(S.span_length_f, 32.0f);
  EXPECT_EQ(S.far_z_recip, 0.00333f);
  EXPECT_EQ(S.adaptive_short, 0);
  EXPECT_EQ(qRndrDepthScale, 1.0f);
  EXPECT_EQ(qRndrDepthOffset, 0.0f);
  EXPECT_EQ(qRndrFrontFacing, 1);
  // Starting from -1 shows that all four outputs are written even when there is no target and the
  // returned pointer is null.
  int w = -1, h = -1, bits = -1, pitch = -1;
  EXPECT_EQ(qRndrGetTarget(&w, &h, &bits, &pitch), nullptr);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(bits, 8);  // one byte per pixel until a 16-bit target is set
  EXPECT_EQ(pitch, 0);
  EXPECT_EQ(S.blit, qRndrBlitSoftware);
  // The blend colour starts as the fog colour, 0.04 grey.
  EXPECT_FLOAT_EQ(S.blend.r, 0.04f);
  EXPECT_EQ(S.light.packed, S.fog.packed);
}

TEST_F(RenderTest, TheTargetTakesItsClipFromTheRectangleAndItsDepthFromTheBits) {
  TestTarget t(64, 32);
  // The clip size is the difference of the edges: 44 - 4 = 40 wide and 22 - 2 = 20 high.
  QVidRect r{4, 2, 44, 22};
  EXPECT_EQ(qRndrSetTarget(t.pixels(), &r, 16, t.pitch()), 32 * 2);  // span length x bytes per pixel
  int w, h, bits, pitch;
  EXPECT_EQ(qRndrGetTarget(&w, &h, &bits, &pitch), t.pixels());
  EXPECT_EQ(w, 40);
  EXPECT_EQ(h, 20);
  EXPECT_EQ(bits, 16);
  // The pitch is in bytes: 64 pixels of 2 bytes.
  EXPECT_EQ(pitch, 128);
  EXPECT_EQ(S.clip_rect.left, 4);
  // What the video locks pass: pixels and pitch only, the clip stays.
  TestTarget other(64, 32);
  qRndrSetTarget(other.pixels(), nullptr, 0, other.pitch());
  EXPECT_EQ(qRndrGetTarget(&w, &h, &bits, nullptr), other.pixels());
  EXPECT_EQ(w, 40);
  EXPECT_EQ(bits, 16);
  // The clip size alone; null leaves it.
  QVidRect small{0, 0, 10, 5};
  EXPECT_EQ(qRndrSetClipSize(&small), 10);
  EXPECT_EQ(qRndrSetClipSize(nullptr), 10);
  qRndrGetTarget(&w, &h, nullptr, nullptr);
  EXPECT_EQ(h, 5);
  // Only the size was replaced: the left edge is still the 4 of the first rectangle, not the 0 in
  // small.
  EXPECT_EQ(S.clip_rect.left, 4);
}

// The pitch bounds the width: 128 bytes at 2 bytes per pixel leave 64 of the 5000 columns asked
// for.
TEST_F(RenderTest, TheClipNeverReachesPastThePitch) {
  TestTarget t(64, 32);
  QVidRect wide{0, 0, 5000, 32};
  qRndrSetTarget(t.pixels(), &wide, 16, t.pitch());
  int w;
  qRndrGetTarget(&w, nullptr, nullptr, nullptr);
  EXPECT_EQ(w, 64);
  // Right minus left is -2147483747, which does not fit in 32 bits. A wrapped difference would
  // come out as a huge positive width, so the expected 0 also covers the overflow.
  QVidRect backwards{100, 100, -2147483647, -2147483647};
  qRndrSetTarget(t.pixels(), &backwards, 16, t.pitch());
  qRndrGetTarget(&w, nullptr, nullptr, nullptr);
  EXPECT_EQ(w, 0);
}

TEST_F(RenderVideoTest, AClipSetForABiggerBufferIsCutToTheBufferTheLockHandsOver) {
  ASSERT_EQ(open(QVID_640x480x16), 0);
  QVidRect big{0, 0, 1024, 768};
  // The cut is in force as soon as this returns, before any lock. A pitch can only limit the
  // width, so the 480 below shows that the height is held to the buffer as well.
  qRndrSetTarget(qVidGetRenderPixels(), &big, 16, qVidGetRenderPitch());
  int w, h;
  qRndrGetTarget(&w, &h, nullptr, nullptr);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  // The lock hands the buffer over again and the clip stays within it.
  ASSERT_EQ(qVidLockRender(), 0);
  EXPECT_EQ(qRndrGetTarget(&w, &h, nullptr, nullptr), qVidGetRenderPixels());
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  qVidUnlockRender();
}

TEST_F(RenderTest, DeltaXGivesThePowerOfTwoSpanLength) {
  struct Case {
    // The request is rounded down to a power of two, but never below 8: 100 gives 64 and 513 gives
    // 512, while 5, 0 and -40 all give 8.
    int n, length, log2;
  } cases[] = {{5, 8, 3}, {100, 64, 6}, {32, 32, 5}, {8, 8, 3}, {0, 8, 3}, {-40, 8, 3}, {513, 512, 9}};
  // span_bytes depends on the pixel size, so a 16-bit target has to be selected before the loop
  // for the factor of 2 to hold.
  TestTarget t(8, 8);
  t.select();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    qRndrSetPerspectiveDeltaX(c.n);
    // The request is kept as it was passed, even when it is negative; only the derived fields are
    // rounded.
    EXPECT_EQ(S.requested_span, c.n);
    EXPECT_EQ(S.span_length, c.length);
    EXPECT_EQ(S.span_log2, c.log2);
    EXPECT_EQ(S.span_length_f, static_cast<float>(c.length));
    EXPECT_EQ(S.span_bytes, c.length * 2);
  }
}

TEST_F(RenderTest, ToleranceFarZAndAdaptiveCorrectionAreKept) {
  // The reciprocal is that of 1 + tolerance. At -1 the sum is 0, and 0 is stored in place of a
  // division by zero; at 1 it is 1 / 2 = 0.5.
  qRndrSetInverseZTolerance(-1.0f);
  EXPECT_EQ(S.z_tolerance_plus, 0.0f);
  EXPECT_EQ(S.z_tolerance_recip, 0.0f);
  qRndrSetInverseZTolerance(1.0f);
  EXPECT_EQ(S.z_tolerance_recip, 0.5f);
  // A far z of 0 has no reciprocal and gives the start-up value; 4 gives 1 / 4.
  qRndrSetPerspectiveFarZ(0.0f);
  EXPECT_EQ(S.far_z_recip, 0.00333f);
  qRndrSetPerspectiveFarZ(4.0f);
  EXPECT_EQ(S.far_z_recip, 0.25f);
  qRndrSetAdaptiveCorrection(12, 96, 0.5f);
  EXPECT_EQ(S.adaptive_short, 12);
  EXPECT_EQ(S.adaptive_long, 96);
  EXPECT_EQ(S.adaptive_threshold, 0.5f);
  // The argument is an output: the call writes 255 through the pointer.
  float full = 0;
  qRndrSetFullIntensity(&full);
  EXPECT_EQ(full, 255.0f);
}

TEST(RenderTexture, PreparationFillsTheSoftwareTextureFields) {
  struct Case {
    // v_shift is 20 - log2_w, and v_mask holds the row bits from bit 20 up. Masking v and shifting
    // it right by v_shift therefore gives row times width: at 256 x 64, row 3 is 3 << 20, and
    // shifted by 12 that is 768 = 3 x 256. u_mask is the rounded width less one.
    int w, h, log2_w, log2_h, v_shift, u_mask, v_mask;
  } cases[] = {
      {256, 64, 8, 6, 12, 255, 63 << 20},
      {1, 1, 0, 0, 20, 0, 0},
      {0, -3, 0, 0, 20, 0, 0},
      {100, 3, 6, 1, 14, 63, 1 << 20},  // sizes that are not powers of two round down
      {8, 2048, 3, 11, 17, 7, 2047 << 20},
      // Taller textures keep v's mask clear of the sign bit.
      {8, 4096, 3, 12, 17, 7, 2047 << 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    QImgImage image{};
    image.width = static_cast<int16_t>(c.w);
    image.height = static_cast<int16_t>(c.h);
    qRndrPrepareTexture(&image);
    EXPECT_EQ(image.log2_width, c.log2_w);
    EXPECT_EQ(image.log2_height, c.log2_h);
    EXPECT_EQ(image.frame_ratio, 1.0f);
    EXPECT_EQ(image.v_shift, c.v_shift);
    EXPECT_EQ(image.u_mask, c.u_mask);
    EXPECT_EQ(image.v_mask, c.v_mask);
  }
  // Null must be accepted; returning without a crash is the whole check.
  qRndrPrepareTexture(nullptr);
}

// ---- The fill-routine table ----

struct TableCase {
  // True for the 555 screen format, false for 565.
  bool f555;
  bool transparency;
};

class SpanTableTest : public RenderTest, public ::testing::WithParamInterface<TableCase> {
 protected:
  // The settings outlive a test, so the flags added by one case are dropped before the next.
  void TearDown() override { qAppFreeSettings(); }
};

// The order of the calls matters: qRndrInit leaves no target and one byte per pixel, and at that
// depth qRndrSelectSpans leaves the table alone. So the 16-bit target is selected between the two.
TEST_P(SpanTableTest, EntriesFollowTheFormatAndTheTransparencyBit) {
  const TableCase c = GetParam();
  qAppFreeSettings();
  QSetting* flags = qAppAddSetting("GfxFlags_SW", QSETTING_INT, 4, QSETTING_TRANSIENT);
  // Bit 2 turns transparency on. Bit 4 is set in both cases so that its clearing can be seen.
  flags->value.i = c.transparency ? 2 | 4 : 4;
  renderSetFormat(c.f555);
  qRndrInit();
  TestTarget t(8, 8);
  t.select();
  qRndrSelectSpans();
  EXPECT_EQ(flags->value.i & 4, 0);  // the multimedia bit is cleared in the setting itself
  const QRndrSpanRoutines& r = *qRndrGetSpanRoutines();
  bool a = c.f555, on = c.transparency;
  EXPECT_EQ(r.fill_flat, qRndrFillFlat);
  EXPECT_EQ(r.fill_flat_blend, a ? qRndrFillFlatBlend555 : qRndrFillFlatBlend565);
  EXPECT_EQ(r.fill_tex, qRndrFillTex);
  EXPECT_EQ(r.fill_pal, qRndrFillPal);
  EXPECT_EQ(r.key_tex, qRndrFillTexKey);
  EXPECT_EQ(r.key_pal, qRndrFillPalKey);
  EXPECT_EQ(r.lit_blend, a ? qRndrFillLit555 : qRndrFillLit565);
  // With transparency off, masked and blended entries fall back to the plain or keyed routine
  // instead of staying empty, so they can still be called.
  EXPECT_EQ(r.key_tex_mask, !on ? qRndrFillTexKey : a ? qRndrFillTexMask555 : qRndrFillTexMask565);
  EXPECT_EQ(r.key_pal_mask, !on ? qRndrFillPalKey : a ? qRndrFillPalMask555 : qRndrFillPalMask565);
  EXPECT_EQ(r.blend_tex, !on ? qRndrFillTex : a ? qRndrFillTexAlpha555 : qRndrFillTexAlpha565);
  EXPECT_EQ(r.blend_pal, !on ? qRndrFillPal : a ? qRndrFillPalAlpha555 : qRndrFillPalAlpha565);
  EXPECT_EQ(r.keyblend_tex_mask, !on ? qRndrFillTexKey : a ? qRndrFillTexMaskAlpha555 : qRndrFillTexMaskAlpha565);
  EXPECT_EQ(r.keyblend_pal_mask, !on ? qRndrFillPalKey : a ? qRndrFillPalMaskAlpha555 : qRndrFillPalMaskAlpha565);
  // The one blended entry here that uses the same routine for both formats; its palette
  // counterpart below has two.
  EXPECT_EQ(r.keyblend_tex, !on ? qRndrFillTexKey : qRndrFillTexKeyAlpha);
  EXPECT_EQ(r.keyblend_pal, !on ? qRndrFillPalKey : a ? qRndrFillPalKeyAlpha555 : qRndrFillPalKeyAlpha565);
  // Bit 8 is clear in every case, which gives the long adaptive spans; with it set they are 16 and
  // 64.
  EXPECT_EQ(S.adaptive_short, 32);
  EXPECT_EQ(S.adaptive_long, 512);
  EXPECT_FLOAT_EQ(S.adaptive_threshold, 0.1f);
}

INSTANTIATE_TEST_SUITE_P(FormatsAndFlags, SpanTableTest,
                         ::testing::Values(TableCase{false, false}, TableCase{false, true}, TableCase{true, false},
                                           TableCase{true, true}));

TEST_F(RenderTest, AMissingFlagsSettingCountsAsEveryBitAndA1BytePixelChoosesNothing) {
  qAppFreeSettings();
  qRndrInit();
  // One byte per pixel: the table stays as it was (empty after start-up).
  qRndrSelectSpans();
  EXPECT_EQ(qRndrGetSpanRoutines()->fill_flat, nullptr);
  // A missing setting reads as all ones, and clearing bit 4 leaves ~4. The flags are taken in even
  // though no table was chosen.
  EXPECT_EQ(S.gfx_flags_builtin, ~4);
  // Bit 8 chose the short adaptive spans.
  EXPECT_EQ(S.adaptive_short, 16);
  EXPECT_EQ(S.adaptive_long, 64);
  TestTarget t(8, 8);
  t.select();
  qRndrSelectSpans();
  // Bit 2 is among the assumed bits, so the first selection with a 16-bit target takes the
  // blending routine.
  EXPECT_EQ(qRndrGetSpanRoutines()->blend_tex, qRndrFillTexAlpha565);
}

TEST_F(RenderTest, TheHardwarePathReadsItsOwnFlagsSetting) {
  qAppFreeSettings();
  QSetting* sw = qAppAddSetting("GfxFlags_SW", QSETTING_INT, 4, QSETTING_TRANSIENT);
  sw->value.i = 2;
  QSetting* hw = qAppAddSetting("GfxFlags_HW", QSETTING_INT, 4, QSETTING_TRANSIENT);
  hw->value.i = 8 | 4;
  int32_t was = qVidHardwareMode;
  // The mode is 1 only while qRndrInit runs, so the choice between the two settings is made there
  // and the later qRndrSelectSpans still goes by it.
  qVidHardwareMode = 1;
  qRndrInit();
  qVidHardwareMode = was;
  TestTarget t(8, 8);
  t.select();
  qRndrSelectSpans();
  EXPECT_EQ(hw->value.i, 8);
  EXPECT_EQ(sw->value.i, 2);
  // The hardware flags lack bit 2, so this is the plain fill; the software setting's 2 would have
  // chosen a blending one.
  EXPECT_EQ(qRndrGetSpanRoutines()->blend_tex, qRndrFillTex);
  EXPECT_EQ(S.adaptive_short, 16);
  qAppFreeSettings();
}

TEST_F(RenderTest, TheSelectionRepacksTheColoursForTheScreenFormat) {
  for (bool f555 : {false, true}) {
    SCOPED_TRACE(f555 ? "555" : "565");
    renderSetFormat(f555);
    // Packed values belong to one format, so a change of format needs a new selection before the
    // colours are used.
    qRndrSelectSpans();
    // 0.04 x 255 + 0.5 truncates to 10 in every channel.
    EXPECT_EQ(S.fog.packed, qVidPackColor(10, 10, 10));
    EXPECT_EQ(S.blend.packed, qVidPackColor(10, 10, 10));
    // The multiplication puts the 16-bit colour in both halves of a 32-bit word: 0x0841 would
    // become 0x08410841.
    EXPECT_EQ(S.blend.packed_pair, S.blend.packed * 0x10001u);
  }
}

}  // namespace
