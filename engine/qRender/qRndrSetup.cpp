// Renderer start-up, the fill-routine selection, the render target and its
// clip, the perspective parameters, texture preparation and colour records.
#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

#include "app/qAppSettings.h"
#include "qImage/qImage.h"
#include "qRender/qRndrInternal.h"

// Holds the one renderer state that the rasterisers read, and sets it up in stages. Start-up
// registers the video and image callbacks and fills in defaults, leaving the span table empty.
// Selecting the spans then reads the pixel format, repacks the colours and fills the table, but
// only once a target of two bytes a pixel has been set; until then the rasterisers find null fills
// and draw nothing. The target and clip setters keep the requested size apart from what the buffer
// can hold, and the clip is the smaller of the two.
QRndrState qRndrState;
float qRndrDepthScale = 1.0f;
float qRndrDepthOffset = 0.0f;
int32_t qRndrFrontFacing = 1;

// Recursive because start-up holds the lock while calling setters that take it again. The local
// static is built on first use, so it is ready however early it is called.
std::recursive_mutex& qRndrLock() {
  static std::recursive_mutex lock;
  return lock;
}

namespace {

QRndrState& S = qRndrState;

// A negative shift moves right. Distances of 31 or more give 0 instead of an undefined shift.
int32_t shiftLeft(int32_t value, int32_t shift) {
  if (shift >= 0) return shift < 31 ? value << shift : 0;
  return shift > -31 ? value >> -shift : 0;
}

// The callers subtract in 64 bits, so extreme rectangles cannot overflow; an inverted one comes
// out as size 0.
int32_t clampToInt(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, INT32_MAX)); }

}  // namespace

// The unclamped floats stay in the record, so it can be repacked when the pixel format changes.
void qRndrPackColor(QRndrColorRamp* record, float r, float g, float b) {
  record->r = r;
  record->g = g;
  record->b = b;
  auto byte = [](float c) { return static_cast<int32_t>(std::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f); };
  int32_t red = shiftLeft(byte(r), S.red_shift) & static_cast<int32_t>(S.red_mask);
  int32_t green = shiftLeft(byte(g), S.green_shift) & static_cast<int32_t>(S.green_mask);
  // The blue shift counts to the right, hence the minus sign: with a shift of 3, 255 becomes 31.
  // Red and green shift left and need their masks to drop the low bits.
  int32_t blue = shiftLeft(byte(b), -S.blue_shift);
  qRndrBuildColorRamp(record, red, green, blue);
}

namespace {

void rebuildColor(QRndrColorRamp* record) { qRndrPackColor(record, record->r, record->g, record->b); }

// The drawable part of the requested clip.
void applyClip() {
  // The requested size is left untouched, so a later, larger target gets the full request back.
  S.clip_width = std::min(S.requested_width, S.limit_width);
  S.clip_height = std::min(S.requested_height, S.limit_height);
}

// How far a target can be drawn: its rows hold pitch / 2 pixels, and a
// buffer of the video layer has its own size.
void targetLimit(const uint16_t* pixels, int pitch, int32_t* width, int32_t* height) {
  *width = pixels && pitch > 0 ? pitch / 2 : 0;
  *height = pixels ? INT32_MAX : 0;
  if (!pixels) return;
  for (int which = QVID_BUFFER_RENDER; which <= QVID_BUFFER_PRIMARY; ++which) {
    const QVidBuffer* b = qVidGetBuffer(which);
    if (b && b->pixels == pixels) {
      *width = std::min(*width, std::max(b->width, 0));
      *height = std::max(b->height, 0);
      return;
    }
  }
}

// Names ending in 555 or 565 depend on the channel layout; the others serve both.
void fillSpanTable(bool k555, bool transparency) {
  QRndrSpanRoutines& t = S.spans;
  t.fill_flat = qRndrFillFlat;
  t.fill_flat_blend = k555 ? qRndrFillFlatBlend555 : qRndrFillFlatBlend565;
  t.fill_tex = qRndrFillTex;
  t.fill_pal = qRndrFillPal;
  t.key_tex = qRndrFillTexKey;
  t.key_pal = qRndrFillPalKey;
  t.lit_blend = k555 ? qRndrFillLit555 : qRndrFillLit565;
  t.pixel = qRndrPutPixel;
  t.line = qRndrDrawLineRaw;
  t.dashed_line = qRndrDrawDashedRaw;
  t.clipped_line = qRndrDrawClippedLine;
  if (transparency) {
    t.key_tex_mask = k555 ? qRndrFillTexMask555 : qRndrFillTexMask565;
    t.key_pal_mask = k555 ? qRndrFillPalMask555 : qRndrFillPalMask565;
    t.blend_tex = k555 ? qRndrFillTexAlpha555 : qRndrFillTexAlpha565;
    t.blend_pal = k555 ? qRndrFillPalAlpha555 : qRndrFillPalAlpha565;
    t.keyblend_tex_mask = k555 ? qRndrFillTexMaskAlpha555 : qRndrFillTexMaskAlpha565;
    t.keyblend_pal_mask = k555 ? qRndrFillPalMaskAlpha555 : qRndrFillPalMaskAlpha565;
    t.keyblend_tex = qRndrFillTexKeyAlpha;
    t.keyblend_pal = k555 ? qRndrFillPalKeyAlpha555 : qRndrFillPalKeyAlpha565;
  } else {
    // Masks act as colour keys and translucency is ignored.
    t.key_tex_mask = qRndrFillTexKey;
    t.key_pal_mask = qRndrFillPalKey;
    t.blend_tex = qRndrFillTex;
    t.blend_pal = qRndrFillPal;
    t.keyblend_tex_mask = qRndrFillTexKey;
    t.keyblend_pal_mask = qRndrFillPalKey;
    t.keyblend_tex = qRndrFillTexKey;
    t.keyblend_pal = qRndrFillPalKey;
  }
}

}  // namespace

int qRndrInit() {
  // The video locks hand their buffer over through this, to the render
  // target and to the screen effects.
  static const QVidRenderTargetOps kTargets = {qRndrSetTarget, qRndrSetEffectTarget};
  qVidSetRenderTargetOps(&kTargets);
  // The texture table prepares every image it loads.
  static const QImgRenderOps kImages = {qRndrPrepareTexture};
  qImgSetRenderOps(&kImages);
  QRNDR_LOCK();
  qRndrHseClear();  // the pool goes before the state is cleared
  qRndrEffectsReset();
  // This also empties the span table and zeroes the channel masks and shifts.
  std::memset(&S, 0, sizeof S);
  qRndrHseClear();
  qRndrEffectsReset();
  qRndrSetInverseZTolerance(0.0001f);
  S.requested_span = 32;
  S.span_length = 32;
  S.span_log2 = 5;
  S.span_length_f = 32.0f;
  S.far_z_recip = 0.00333f;
  S.adaptive_short = 0;
  qRndrDepthOffset = 0.0f;
  qRndrDepthScale = 1.0f;
  qRndrFrontFacing = 1;
  // With the masks still zero, red and green pack to 0 here; only the float components matter
  // until the spans are selected.
  qRndrPackColor(&S.fog, 0.04f, 0.04f, 0.04f);
  S.light = S.fog;
  S.poly_light = S.fog;
  S.blend = S.fog;
  S.bytes_per_pixel = 1;
  S.stride[0] = S.stride[1] = 1;
  S.blit = qRndrBlitSoftware;
  S.fx.shade_index = -1;
  S.fx.shade_set = -1;
  S.gfx_flags_name = qVidHardwareMode ? "GfxFlags_HW" : "GfxFlags_SW";
  // All bits set: when no integer setting is found, both the short adaptive spans (8) and
  // transparency (2) are on.
  S.gfx_flags_builtin = -1;
  S.span_bytes = S.span_length * S.bytes_per_pixel;
  return 0;
}

int qRndrShutdown() {
  qRndrEffectsFree();
  return 0;
}

int qRndrSetupAfterOpen() {
  qRndrEffectsAlloc();
  return qRndrSelectSpans();
}

int qRndrSelectSpans() {
  int rb = 0, gb = 0, bb = 0, rs = 0, gs = 0, bs = 0;
  uint32_t rm = 0, gm = 0, bm = 0;
  // The video layer is asked before the renderer's lock is taken, as in qRndrSetTarget, so the
  // lock is not held across those calls.
  qVidGetPixelBits(&rb, &gb, &bb);
  qVidGetPixelMasks(&rm, &gm, &bm);
  qVidGetPixelShifts(&rs, &gs, &bs);
  QRNDR_LOCK();
  S.red_bits = rb;
  S.green_bits = gb;
  S.blue_bits = bb;
  S.red_mask = rm;
  S.green_mask = gm;
  S.blue_mask = bm;
  S.red_shift = rs;
  S.green_shift = gs;
  S.blue_shift = bs;
  // The colours were packed for the format known at start-up; repack them.
  rebuildColor(&S.fog);
  rebuildColor(&S.light);
  rebuildColor(&S.poly_light);
  rebuildColor(&S.blend);

  QSetting* setting = S.gfx_flags_name ? qAppFindSetting(S.gfx_flags_name) : nullptr;
  // A pointer, so clearing the bit below changes the stored setting itself, not a copy.
  int32_t* flags = setting && setting->kind == QSETTING_INT ? &setting->value.i : &S.gfx_flags_builtin;
  // The multimedia-extension routines are not part of this renderer.
  *flags &= ~4;
  if (*flags & 8) qRndrSetAdaptiveCorrection(16, 64, 0.1f);
  else qRndrSetAdaptiveCorrection(32, 512, 0.1f);
  // Without a 16-bit target the table keeps whatever it held before.
  if (S.bytes_per_pixel != 2) return 0;
  fillSpanTable(qRndrIs555(), (*flags & 2) != 0);
  return 0;
}

int qRndrSetTarget(uint16_t* pixels, const QVidRect* rect, int bits_per_pixel, int pitch) {
  int32_t limit_width = 0, limit_height = 0;
  targetLimit(pixels, pitch, &limit_width, &limit_height);
  QRNDR_LOCK();
  S.pixels = pixels;
  // A null rectangle keeps the previous requested size, and zero bits keep the previous pixel
  // size.
  if (rect) {
    S.requested_width = clampToInt(int64_t{rect->right} - rect->left);
    S.requested_height = clampToInt(int64_t{rect->bottom} - rect->top);
    S.clip_rect = *rect;
  }
  if (bits_per_pixel != 0) S.bytes_per_pixel = bits_per_pixel / 8;
  S.pitch = pitch;
  S.limit_width = limit_width;
  S.limit_height = limit_height;
  applyClip();
  S.span_bytes = S.span_length * S.bytes_per_pixel;
  return S.span_bytes;
}

int qRndrSetClipSize(const QVidRect* rect) {
  QRNDR_LOCK();
  // A null rectangle only asks for the current width.
  if (!rect) return S.clip_width;
  S.requested_width = clampToInt(int64_t{rect->right} - rect->left);
  S.requested_height = clampToInt(int64_t{rect->bottom} - rect->top);
  applyClip();
  return S.clip_width;
}

uint16_t* qRndrGetTarget(int* width, int* height, int* bits, int* pitch) {
  QRNDR_LOCK();
  // These are the clipped dimensions, which may be smaller than the buffer.
  if (width) *width = S.clip_width;
  if (height) *height = S.clip_height;
  if (bits) *bits = S.bytes_per_pixel * 8;
  if (pitch) *pitch = S.pitch;
  return S.pixels;
}

void qRndrSetStride(int stride) {
  QRNDR_LOCK();
  S.stride[0] = S.stride[1] = stride;
}

void qRndrSetPerspectiveDeltaX(int n) {
  QRNDR_LOCK();
  S.requested_span = n;
  // Rounded down to a power of two, at least 8, so that length and log2 agree: 20 gives 16 and 4,
  // and a negative n gives 8. The rasterisers use this length only while adaptive_short is 0.
  uint32_t length = std::bit_floor(static_cast<uint32_t>(std::max(n, 8)));
  S.span_length = static_cast<int32_t>(length);
  S.span_log2 = std::countr_zero(length);
  S.span_length_f = static_cast<float>(length);
  S.span_bytes = S.span_length * S.bytes_per_pixel;
}

// A short span of 0 turns the adaptation off. Otherwise a segment is about threshold x w / (dw/dx)
// pixels, held between the two: w 0.01, slope 0.00001 and threshold 0.1 give 100, which limits of
// 16 and 64 cut to 64.
void qRndrSetAdaptiveCorrection(int short_span, int long_span, float threshold) {
  QRNDR_LOCK();
  S.adaptive_short = short_span;
  S.adaptive_long = long_span;
  S.adaptive_threshold = threshold;
}

void qRndrSetPerspectiveFarZ(float z) {
  QRNDR_LOCK();
  // Zero is ignored and the previous reciprocal stays.
  if (z != 0.0f) S.far_z_recip = 1.0f / z;
}

void qRndrSetInverseZTolerance(float t) {
  QRNDR_LOCK();
  S.z_tolerance = t;
  S.z_tolerance_plus = 1.0f + t;
  S.z_tolerance_recip = S.z_tolerance_plus != 0.0f ? 1.0f / S.z_tolerance_plus : 0.0f;
}

void qRndrPrepareTexture(QImgImage* image) {
  if (!image) return;
  auto log2 = [](int size) { return size > 1 ? std::bit_width(static_cast<uint32_t>(size)) - 1 : 0; };
  int lw = log2(image->width), lh = log2(image->height);
  image->log2_width = static_cast<uint8_t>(lw);
  image->log2_height = static_cast<uint8_t>(lh);
  image->frame_ratio = 1.0f;
  // Masked v still has its row number 20 bits up; shifting by 20 - lw leaves row x 2^lw. For a
  // width of 64 the shift is 14, and row 3 becomes 192.
  image->v_shift = 20 - lw;
  image->u_mask = (1 << lw) - 1;
  // v carries 11 whole bits beside its sign: taller images repeat their
  // first 2048 rows rather than let the mask reach the sign bit, which
  // would turn texel indices negative.
  image->v_mask = ((1 << std::min(lh, 11)) - 1) << 20;
}

void qRndrSetFullIntensity(float* out) {
  // The lit rasteriser clamps its intensities to this same 0..255 scale.
  if (out) *out = 255.0f;
}

void qRndrBuildColorRamp(QRndrColorRamp* record, int32_t red, int32_t green, int32_t blue) {
  if (!record) return;
  record->red = red;
  record->green = green;
  record->blue = blue;
  record->packed = static_cast<uint16_t>(red | green | blue);
  // The same pixel twice, for writing two at once: 0x0841 becomes 0x08410841.
  record->packed_pair = record->packed | (static_cast<uint32_t>(record->packed) << 16);
  // Spreads the channels so that multiplying by up to 31 cannot carry from one into the next. In
  // 565, green starts at bit 0 (63 x 31 = 1953, under 2048), blue at bit 11 and red at bit 22 (31
  // x 31 = 961 each). Entry 0 is therefore the strongest and entry 31 is zero.
  uint32_t step = ((static_cast<uint32_t>(red | blue) & 0xFFFF) << 11) | ((static_cast<uint32_t>(green) & 0xFFFF) >> 5);
  for (int k = 0; k < 32; ++k) record->ramp[k] = static_cast<uint32_t>(31 - k) * step;
}

// Points into the shared state and takes no lock, so the entries change under the caller when the
// spans are selected again.
const QRndrSpanRoutines* qRndrGetSpanRoutines() { return &S.spans; }
QRndrTexSpanState* qRndrGetTexSpanState() { return &S.tex; }
