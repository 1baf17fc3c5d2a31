// The software renderer: its start-up and render target, the image blit, the
// span and pixel fill routines, the span buffer that removes hidden surfaces
// row by row, and the polygon rasterisers. Set-up, target and blit calls take
// the renderer's lock (the loading screen's thread blits while the main thread
// loads); the span buffer, the fills and the rasterisers run on the main
// thread only.
#pragma once
#include <cstdint>

#include "qVideo/qVideo.h"

// ---- Start-up and render target ----

int qRndrInit();            // once at engine start, before the video open; 0
int qRndrShutdown();        // at engine shutdown; 0
int qRndrSetupAfterOpen();  // after every video open, so the fills match the screen; 0
// Copies the screen format from the video layer and fills the fill-routine
// table by format and the GfxFlags setting; a target that is not 16-bit
// keeps the table as it was. 0.
int qRndrSelectSpans();

// The buffer drawn into. A rectangle sets the clip size (right - left by
// bottom - top) and the clip rectangle; non-zero bits set the bytes per
// pixel. The video locks pass neither, changing only the pixels and the
// pitch. The clip never reaches past a video buffer's own size nor past the
// pitch. Returns span length x bytes per pixel.
int qRndrSetTarget(uint16_t* pixels, const QVidRect* rect, int bits_per_pixel, int pitch);
int qRndrSetClipSize(const QVidRect* rect);  // clip size only; null does nothing; the width
uint16_t* qRndrGetTarget(int* width, int* height, int* bits, int* pitch);
void qRndrSetStride(int stride);  // kept, read by nothing

// ---- Perspective texturing (script commands) ----

void qRndrSetPerspectiveDeltaX(int n);  // span length: largest power of two <= max(n, 8)
void qRndrSetAdaptiveCorrection(int short_span, int long_span, float threshold);
void qRndrSetPerspectiveFarZ(float z);      // keeps 1 / z; 0 is ignored
void qRndrSetInverseZTolerance(float t);    // t, 1 + t, 1 / (1 + t) (0 when 1 + t is 0)

// Fills an image's software-texture fields; the texture table calls it for
// every image it loads.
void qRndrPrepareTexture(QImgImage* image);
void qRndrSetFullIntensity(float* out);  // 255

// ---- Image blit ----

// Puts (the source rectangle of) an image at x, y of the target: through the
// image's own surface when it has one and the target is the back buffer,
// else qRndrBlitSoftware. key: the colour (or index) a transparent image
// without a mask leaves out.
void qRndrBlit(QImgImage* image, int x, int y, int key, const QVidRect* src);
// Sources wider or higher than 2048 draw nothing; the source is clipped to
// the image and the destination to the clip size, so no rectangle reaches
// outside either buffer.
void qRndrBlitSoftware(QImgImage* image, int x, int y, int key, const QVidRect* src);

// ---- Per-polygon values, set by the polygon submitters ----

extern float qRndrDepthScale;   // 1 + priority x 0.01
extern float qRndrDepthOffset;  // 0
extern int32_t qRndrFrontFacing;

// ---- Colour records ----

// One colour in the forms the fills need.
struct QRndrColorRamp {
  float r, g, b;              // 0..1
  int32_t red, green, blue;   // channel values in their pixel positions
  uint16_t packed;
  uint32_t packed_pair;       // packed in both halves
  // Entry k: the channels times 31 - k, red and blue shifted left by 11,
  // green right by 5, as the lit blend adds them.
  uint32_t ramp[32];
};
void qRndrBuildColorRamp(QRndrColorRamp* record, int32_t red, int32_t green, int32_t blue);

// ---- Span and pixel fill routines ----

// Every routine fills `count` pixels from the texture span state's
// span_dest; the rasterisers set the state before each call.
using QRndrFillFlatFn = void (*)(uint32_t colour, int count);
using QRndrFillFlatBlendFn = void (*)(uint32_t colour, int alpha, int count);
// Pixel i takes the texel at u + i x du, v + i x dv (12.20 fixed point).
using QRndrFillTexFn = void (*)(int32_t u, int32_t v, int count, int v_shift);
// Works on pixels already drawn; level and step are 16.16 on the 0..255 scale.
using QRndrLitBlendFn = void (*)(uint16_t* dest, int count, int32_t level, int32_t level_step);

struct QRndrSpanRoutines {
  QRndrFillFlatFn fill_flat;
  QRndrFillFlatBlendFn fill_flat_blend;
  QRndrFillTexFn fill_tex;
  QRndrFillTexFn fill_pal;
  QRndrFillTexFn key_tex_mask;
  QRndrFillTexFn key_tex;
  QRndrFillTexFn key_pal_mask;
  QRndrFillTexFn key_pal;
  QRndrFillTexFn blend_tex;
  QRndrFillTexFn blend_pal;
  QRndrFillTexFn keyblend_tex_mask;
  QRndrFillTexFn keyblend_pal_mask;
  QRndrFillTexFn keyblend_tex;
  QRndrFillTexFn keyblend_pal;
  QRndrLitBlendFn lit_blend;
};

// The texture span state: one record, valid for one routine call.
struct QRndrTexSpanState {
  uint16_t* span_dest;       // first pixel of the run
  const void* tex_pixels;    // 16-bit texels or 8-bit indices
  const uint16_t* tex_shades;  // the shade table from the chosen level on
  const uint8_t* tex_mask;   // one byte per texel, or null
  int32_t du, dv;            // 12.20 steps per pixel
  int32_t u_mask;            // width - 1
  int32_t v_mask;            // (height - 1) << 20
  int32_t alpha;             // 0..255, the alpha and keyed-alpha routines
  float alpha_scale;         // 0..1, the mask-times-alpha routines
  int32_t level, level_step;  // 16.16 on the 0..255 scale
};

const QRndrSpanRoutines* qRndrGetSpanRoutines();
QRndrTexSpanState* qRndrGetTexSpanState();

// The opaque, keyed and shaded texture routines serve widths 8 to 1024 and
// draw nothing for others; the masked and alpha ones serve any power of two.
void qRndrFillFlat(uint32_t colour, int count);
void qRndrFillFlatBlend565(uint32_t colour, int alpha, int count);
void qRndrFillFlatBlend555(uint32_t colour, int alpha, int count);
void qRndrFillTex(int32_t u, int32_t v, int count, int v_shift);
void qRndrFillPal(int32_t u, int32_t v, int count, int v_shift);
void qRndrFillPalShaded(int32_t u, int32_t v, int count, int v_shift);
void qRndrFillTexKey(int32_t u, int32_t v, int count, int v_shift);
void qRndrFillPalKey(int32_t u, int32_t v, int count, int v_shift);
void qRndrFillTexMask565(int32_t u, int32_t v, int count, int v_shift);
void qRndrFillTexMask555(int32_t u, int32_t v, int count, int v_shift);
void qRndrFillPalMask565(int32_t u, int32_t v, int count, int v_shift);
void qRndrFillPalMask555(int32_t u, int32_t v, int count, int v_shift);
void qRndrFillTexAlpha565(int32_t u, int32_t v, int count, int v_shift);
void qRndrFillTexAlpha555(int32_t u, int32_t v, int count, int v_shift);
void qRndrFillPalAlpha565(int32_t u, int32_t v, int count, int v_shift);
void qRndrFillPalAlpha555(int32_t u, int32_t v, int count, int v_shift);
void qRndrFillTexMaskAlpha565(int32_t u, int32_t v, int count, int v_shift);
void qRndrFillTexMaskAlpha555(int32_t u, int32_t v, int count, int v_shift);
void qRndrFillPalMaskAlpha565(int32_t u, int32_t v, int count, int v_shift);
void qRndrFillPalMaskAlpha555(int32_t u, int32_t v, int count, int v_shift);
void qRndrFillTexKeyAlpha(int32_t u, int32_t v, int count, int v_shift);
void qRndrFillPalKeyAlpha565(int32_t u, int32_t v, int count, int v_shift);
void qRndrFillPalKeyAlpha555(int32_t u, int32_t v, int count, int v_shift);
void qRndrFillLit565(uint16_t* dest, int count, int32_t level, int32_t level_step);
void qRndrFillLit555(uint16_t* dest, int count, int32_t level, int32_t level_step);
