// The software renderer: its start-up and render target, the image blit, the
// span and pixel fill routines, the span buffer that removes hidden surfaces
// row by row, and the polygon rasterisers. Set-up, target and blit calls take
// the renderer's lock (the loading screen's thread blits while the main thread
// loads); the span buffer, the fills and the rasterisers run on the main
// thread only.
#pragma once
#include <cstdint>

#include "qImage/qImage.h"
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
// The 2D entries: a pixel, a line, a dashed line and a line clipped to an
// inclusive rectangle, in target pixels.
using QRndrPixelFn = void (*)(int x, int y, uint32_t colour);
using QRndrLineFn = void (*)(int x0, int y0, int x1, int y1, uint32_t colour);
using QRndrDashedLineFn = void (*)(int x0, int y0, int x1, int y1, uint32_t colour, int dashes);
using QRndrClippedLineFn = void (*)(int x0, int y0, int x1, int y1, const QVidRect* rect, uint32_t colour);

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
  QRndrPixelFn pixel;
  QRndrLineFn line;
  QRndrDashedLineFn dashed_line;
  QRndrClippedLineFn clipped_line;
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

// ---- Span buffer ----

// One covered interval of a row, with the inverse depth (1/z, larger is
// nearer) at both ends and its change per pixel.
struct QRndrSpan {
  QRndrSpan* next;  // the next span of the row, to the right
  int32_t x0, x1;   // first and last pixel, x0 <= x1
  float z0, z1, dz;
};

// Sizes the pool and the piece lists are made for. The pool holds
// (rows + QRNDR_SPAN_ROW_SLACK) x QRNDR_SPANS_PER_ROW records a frame; what
// a frame needs beyond it, or beyond a piece list, is drawn without
// hidden-surface removal (see qRndrHseInsert).
enum : int32_t {
  QRNDR_SPAN_ROW_SLACK = 128,
  QRNDR_SPANS_PER_ROW = 256,
  QRNDR_MAX_PIECES = 320,
  QRNDR_MAX_SPAN_ROWS = 8192,  // more rows than any window has
};

// The visible pieces of a pending span, left to right; touching pieces are
// reported as one.
struct QRndrPieces {
  QRndrSpan* span[QRNDR_MAX_PIECES];
  int32_t count;
};
using QRndrHseRoutine = void (*)(int row, QRndrPieces* pieces);

// Allocates the buffer for `rows` rows (0 to QRNDR_MAX_SPAN_ROWS), empties
// it and selects the ordinary insert and query; once, after a software
// video mode is open, with the window's height. 0.
int qRndrHseOpen(int rows);
// Empties every row and the pool; once per software camera view.
void qRndrHseReset();
// The pending span: callers fill x0, x1, z0, z1 and dz, then insert, query
// or test it. Always a writable record.
QRndrSpan* qRndrHsePending();
// The visible pieces of the pending span on the row. The insert links them
// into the row so they hide what comes later; the query leaves the row as
// it was. Rows outside the buffer give no pieces. When the pool or the
// piece list runs out, the rest of the span is reported as one last piece
// without being linked, so it is drawn without hidden-surface removal, and
// the frame reports it once.
void qRndrHseInsert(int row, QRndrPieces* pieces);
void qRndrHseQuery(int row, QRndrPieces* pieces);
// While the overwrite list is drawn: the pending span wins every overlap,
// and the query gives the whole span.
void qRndrHseInsertFront(int row, QRndrPieces* pieces);
void qRndrHseQueryAll(int row, QRndrPieces* pieces);
// 1 when some pixel of the pending span would be visible; nothing changes
// but the pending span's start.
void qRndrHseTest(int row, int* visible);
// The inverse depth stored at pixel x of the row; twice the far-Z
// reciprocal where nothing covers it, and always in hardware mode.
void qRndrHseDepthAt(int x, int row, float* depth);

// ---- Polygon rasterisers ----

// Every polygon the rasterisers and the lists take has at most this many
// vertices (the view clipping keeps them within it).
enum : int32_t { QRNDR_MAX_POLY_VERTICES = 64 };

// A screen vertex: pixel (i, j) has its centre at (i + 0.5, j + 0.5); w is
// the inverse depth, larger nearer.
struct QRndrScreenVertex {
  float x, y, w;
};

// A value that varies linearly over the screen: at pixel (i, j) it is
// c + i x dx + j x dy, the plane's value at the pixel's centre.
struct QRndrPlane {
  float c, dx, dy;
  float at(int32_t i, int32_t j) const { return c + static_cast<float>(i) * dx + static_cast<float>(j) * dy; }
  // At any screen point, pixel centres being at + 0.5.
  float atPoint(float x, float y) const { return c + (x - 0.5f) * dx + (y - 0.5f) * dy; }
};

// Convex polygons of 3 to 64 vertices, clipped to the view beforehand; the
// plane triangle gives the depth. A polygon covers the pixels whose centres
// lie in [left edge, right edge) on the rows whose centres lie in [top,
// bottom); what lies outside the target's clip is not drawn. The opaque one
// is inserted into the span buffer (hiding what comes later), the
// translucent one only queried. colour is a packed pixel, alpha 0..255.
void qRndrRasterFlat(const QRndrScreenVertex* vertices, const QRndrScreenVertex* plane, int count, uint32_t colour);
void qRndrRasterFlatBlend(const QRndrScreenVertex* vertices, const QRndrScreenVertex* plane, int count, int alpha,
                          uint32_t colour);

// ---- Full-screen effects ----

// They work on the effect target, the buffer the video layer locked last.
// Rectangles are {left, top, right, bottom} in its pixels, null for each
// effect's default, and every effect is clamped to the target.

// The copy buffer and the random table, sized for the back buffer (and at
// least for the effect target): after the video open, and freed at shutdown.
// The table is drawn from qUtlRand, so a seed before this fixes the noise.
void qRndrEffectsAlloc();
void qRndrEffectsFree();
// By the video locks; width and height are the buffer's, pitch in bytes.
void qRndrSetEffectTarget(uint16_t* pixels, int width, int height, int pitch);

// Fades the rectangle (right inclusive, bottom exclusive; default the whole
// target) towards the colour by amount 0..1. Under Direct3D it becomes the
// device's tint quad; in software it stays pending, applied every frame by
// qRndrApplyTint, until the light points end it.
void qRndrSetTint(uint32_t colour, const QVidRect* rect, double amount);
void qRndrApplyTint();

// Sine waves: column (or row) left + i, left + i + period, ... moves by
// trunc(amplitude x sin(phase + i / period)) pixels; up and left for a
// positive shift of a column or a negative one of a row. Period <= 0 does nothing.
void qRndrWaveColumns(int amplitude, int period, int phase, const QVidRect* rect);
void qRndrWaveRows(int amplitude, int period, int phase, const QVidRect* rect);

// Random pixels from the random table: its bytes choose colour1 (<= 84),
// colour2 or colour3 (> 170), and a pixel is written where the next byte is
// below density x 256. The row starts come from qUtlRand.
void qRndrNoise(const QVidRect* rect, uint32_t colour1, double density, uint32_t colour2, uint32_t colour3);

// Pushes the ring between the radii out (or in) by amplitude x sin(r /
// wavelength + phase) pixels at radius r; the bounds (default the whole
// target, right and bottom exclusive) limit what is read and written.
void qRndrRipple(int cx, int cy, int inner, int outer, int amplitude, float wavelength, float phase,
                 const QVidRect* rect);
// One step of the ripple in progress: the pixel at offset (sx, sy) from its
// centre to offset (dx, dy) of the copy buffer, when both lie in its bounds.
void qRndrRipplePixel(int dx, int dy, int sx, int sy);

// (a + 2b + c) / 4 per channel with the neighbours either side inside the
// rectangle (right and bottom exclusive); the rectangle's own edge rows or
// columns, which lack one, stay as they are. Type 1 left and right, 2 above
// and below, anything else both.
void qRndrBlur(const QVidRect* rect, int type);
void qRndrBlurBoth(const QVidRect* rect);
void qRndrBlurRows(const QVidRect* rect);     // above and below
void qRndrBlurColumns(const QVidRect* rect);  // left and right

// Keeps only the green of every pixel (right inclusive, bottom exclusive);
// under Direct3D a green tint quad of amount 0.3.
void qRndrGreenFilter(const QVidRect* rect);

// A particle line of the 2D library: drawn from (x + dx, y + dy) at the
// start alpha to (x, y) at the end alpha, width pixels thick.
struct QRndrLineRecord {
  int32_t x, y, dx, dy;
  uint32_t colour;  // a packed pixel in the low half
  float alpha_end, alpha_start;
  int32_t width;
};
static_assert(sizeof(QRndrLineRecord) == 32, "the 2D library hands over 32-byte records");
void qRndrDrawLines(const QRndrLineRecord* records, int count, const QVidRect* rect);
// Inside the clip (right and bottom exclusive; null the target) shrunk by
// the width on every side; the alpha (0..1) runs from start to end and is
// blended with the global-alpha thresholds of the format.
void qRndrThickLine(const QVidRect* clip, int x0, int y0, int x1, int y1, uint32_t colour, float alpha_end,
                    float alpha_start, int width);

// The palette shade the 8-bit texture spans draw with: the shade set of the
// record (found or added) x 32 + trunc(intensity / 8) in 0..31; none (-1)
// without a record. The RGB form blends toward that colour alone.
void qRndrSetShade(const QImgShadeSet* record, float intensity);
void qRndrSetShadeRGB(const Vec3* rgb, float intensity);
// The second shade set: the record's, or none (-1).
void qRndrSetShadeSet(const QImgShadeSet* record);
int32_t qRndrGetShadeIndex();
int32_t qRndrGetShadeSet();

// ---- 2D primitives ----

// Straight into the render target, colour a packed pixel; whatever lies
// outside the target's clip is not drawn, whatever the coordinates.
// Lines: both ends drawn, stepping along x when |dx| > |dy|, else along y.
void qRndrPutPixel(int x, int y, uint32_t colour);
void qRndrDrawLineRaw(int x0, int y0, int x1, int y1, uint32_t colour);
// Runs of (major + 1) / dashes + 1 pixels drawn and skipped in turn, from a
// drawn one; fewer than 1 dash draws the line solid.
void qRndrDrawDashedRaw(int x0, int y0, int x1, int y1, uint32_t colour, int dashes);
// Cut at the rectangle's edges (inclusive), nothing outside it drawn.
void qRndrDrawClippedLine(int x0, int y0, int x1, int y1, const QVidRect* rect, uint32_t colour);

// Through the fill-routine table, so nothing is drawn before a 16-bit
// target's routines are chosen.
void qRndrLine(int x0, int y0, int x1, int y1, uint32_t colour);
void qRndrDashedLine(int x0, int y0, int x1, int y1, uint32_t colour, int dashes);
struct QRndrPoint {
  int32_t x, y;
};
// segments + 1 points, each segment clipped to the inclusive rectangle.
void qRndrPolyline(const QRndrPoint* points, int segments, const QVidRect* rect, uint32_t colour);
void qRndrPixel(int x, int y, uint32_t colour);
// A circle outline (the midpoint method); nothing for a radius of 0 or less.
// The last argument is accepted and not read.
void qRndrCircle(int cx, int cy, int radius, uint32_t colour, int extra);
// A filled polygon of 3 to 64 vertices (x, y; z not read), by the
// rasterisers' pixel-centre rules except that each row's last pixel is
// left out; more vertices are refused with a report. No span buffer.
void qRndrFillPolygon2D(const Vec3* vertices, int count, uint32_t colour);

// Text in bitmap font n (qImgGetFont: font 0 for a bad number): a space
// advances by the font's space width, a line feed starts the next line at
// x one font height lower, a carriage return does nothing, and any other
// character is its glyph ("!" for those below 33 or from 128 on). Nothing
// is drawn without a font or when the first line would reach the clip height.
void qRndrDrawText(const char* text, int x, int y, int font);

// ---- Window clip polygons ----

// Clear polygons of the windows, put into the span buffer at every reset
// before anything is drawn, so that what lies behind them stays hidden.
enum : int32_t { QRNDR_MAX_CLIP_POLYGONS = 7, QRNDR_CLIP_POLYGON_VERTICES = 8 };
struct QRndrClipPolygon {
  Vec3 v[QRNDR_CLIP_POLYGON_VERTICES];  // z: the depth it takes in the span buffer
  int32_t count;
};
void qRndrClearClipPolygons();
// Keeps the first 8 vertices; the eighth polygon and after are ignored. The
// number in use.
int qRndrAddClipPolygon(const Vec3* vertices, int count);
// One polygon into the span buffer with the current insert routine, at the
// depth of its first vertex (the span buffer's reset calls it for each).
void qRndrSpanInsertClip(const Vec3* vertices, int count);

// ---- Textured polygon rasterisers ----

struct QImgTextureEntry;

// The texture planes of a polygon: the w that texture coordinates are
// divided by, and the numerators s = u.w.W and t = v.w.H (W, H the first
// frame's size), so that s / w and t / w are texels of the first frame.
struct QRndrTexGradients {
  QRndrPlane w, s, t;
};

// Textured polygons: the plane triangle gives the depth and, with its uv
// (1.0 = the texture's full width or height), the texture mapping; a
// mapping record (the plane triangle's three camera-space points, or null)
// maps with the projection's perspective instead. level: a shade index
// (shade set x 32 + level) whose palette colours are drawn, -1 for the base
// colours. The opaque and lit ones are inserted into the span buffer, the
// others only queried. Textures wider or higher than 2048, and images whose
// masks reach outside their own pixels, draw nothing.
void qRndrRasterTextured(QImgTextureEntry* texture, const QRndrScreenVertex* vertices, const Vec3* mapping,
                         const QRndrScreenVertex* plane, const QVidUV* uv, int count, int level);
// alpha 0..255.
void qRndrRasterTexturedBlend(QImgTextureEntry* texture, const QRndrScreenVertex* vertices, const Vec3* mapping,
                              const QRndrScreenVertex* plane, const QVidUV* uv, int count, int alpha, int level);
// Transparent texels (mask or colour 0) leave the target.
void qRndrRasterTexturedKey(QImgTextureEntry* texture, const QRndrScreenVertex* vertices,
                            const QRndrScreenVertex* plane, const QVidUV* uv, int count, int level);
// alpha 0..1.
void qRndrRasterTexturedKeyBlend(QImgTextureEntry* texture, const QRndrScreenVertex* vertices,
                                 const QRndrScreenVertex* plane, const QVidUV* uv, int count, float alpha, int level);
// intensities: 0..255 at the first three vertices, toward the current blend
// colour (or through a shade set for palette textures). same_mapping reuses
// the texture planes of this rasteriser's previous call, for the triangles
// of one fan.
void qRndrRasterTexturedLit(QImgTextureEntry* texture, const QRndrScreenVertex* vertices, const Vec3* mapping,
                            const QRndrScreenVertex* plane, const QVidUV* uv, const float* intensities, int count,
                            int same_mapping, int level);
// The frame of the texture's chain whose texel density suits the polygon:
// frame n when about 2n texels fall on a pixel at its nearest plane vertex.
QImgImage* qRndrPolygonTexture(QImgTextureEntry* texture, const QRndrScreenVertex* plane,
                               const QRndrTexGradients* gradients);

// ---- Polygon lists, light points and lens flares ----

// How many polygons each list holds a frame, and light points and flare
// sources; what comes beyond is dropped (polygons with a report).
enum : int32_t {
  QRNDR_MAX_TRANSPARENT_POLYS = 350,
  QRNDR_MAX_OVERWRITE_POLYS = 350,
  QRNDR_MAX_LIGHT_POINTS = 650,
  QRNDR_MAX_FLARE_SOURCES = 64,  // only the first 64 light points can flare
  QRNDR_FLARE_TEXTURES = 4,
};

// What a light point's light gives: a lens flare when `flare` is non-zero,
// and the distances over which the point and its flare fade out.
struct QRndrFlareRecord {
  int32_t flare;
  float near_distance, far_distance;
};
struct QRndrLightPoint {
  float x, y;   // screen position
  float depth;  // inverse depth, times the depth scale plus the depth offset
  int32_t colour;  // a packed pixel
  const QRndrFlareRecord* light;  // or null
};

// The model drawing hands every projected, clipped polygon here, with the
// per-polygon depth values set. gradient: the plane triangle (the first
// three projected vertices before the screen clip); uv its texture
// coordinates; camera its camera-space points, or null. overwrite: the
// object is drawn last over everything (cockpits, overlays).
// Flat: alpha 0..255; above 254 drawn at once, else listed as translucent.
void qRndrSubmitFlat(const QRndrScreenVertex* vertices, const QRndrScreenVertex* gradient, uint32_t colour, int alpha,
                     int count, int overwrite);
// Textured: alpha 0..1; opaque textures without transparent texels are
// drawn at once with the current palette shade, the rest listed.
void qRndrSubmitTextured(const QRndrScreenVertex* vertices, const Vec3* camera, const QRndrScreenVertex* gradient,
                         const QVidUV* uv, int count, QImgTextureEntry* texture, float alpha, int overwrite);
// Textured with per-vertex intensities 0..255 (shades), drawn at once as a
// fan of lit triangles unless the texture has transparent texels. alpha is
// kept with overwrite polygons only. vary: keep the current palette shade
// as it is rather than choose one toward the polygon-light colour.
void qRndrSubmitTexturedLit(const QRndrScreenVertex* vertices, const Vec3* camera, const QRndrScreenVertex* gradient,
                            const QVidUV* uv, const float* shades, int alpha, int count, QImgTextureEntry* texture,
                            int vary, int overwrite);
// After the scene of a software view: the translucent polygons far to near.
void qRndrFlushTransparent();
// Last: the overwrite polygons in submission order, in front of everything.
void qRndrFlushOverwrite();

// By the model drawing: the point's z becomes z x depth scale + depth
// offset; points beyond the 650th of a frame are ignored.
void qRndrAddLightPoint(const Vec3* point, int colour, const QRndrFlareRecord* light);
int qRndrGetLightPointCount();
void qRndrClearLightPoints();
// By the game after the view: draws and empties the list, and ends the
// pending software tint. scale 2.0 when the render buffer is shown
// pixel-doubled.
void qRndrDrawLightPoints(int y_offset, float scale);
// Whether the span buffer leaves the point's pixel visible.
bool qRndrLightPointVisible(const QRndrLightPoint* point);
// Software view: removes the points from `first` on that the span buffer
// hides and makes flare sources of the visible ones that flare.
void qRndrCullLightPoints(int first);
// Hardware view: the flare sources among the points from `first` on, for
// the camera's ray tests; their count.
int qRndrCollectFlares(int first);
// Flare source i's world position (unchanged when there is no such source).
void qRndrGetFlareSource(int i, Vec3* world);

// Script "LensFlareTexture": index 0..3; flares are drawn once all four are set.
void qRndrSetFlareTexture(int index, QImgTextureEntry* texture);
// Every flare source, then none are left.
void qRndrDrawFlares();
// Source i's flare, faded from the near to the far distance of its light.
void qRndrDrawFlare(int i);
// The four sprites of a flare along the line from the point through the
// view's centre, sized by the view's width x fade.
void qRndrDrawFlareChain(const QRndrLightPoint* point, float fade);
// A square sprite of half-size h around the centre, clipped to the view
// rectangle (right and bottom exclusive), on either path.
void qRndrDrawFlareSprite(const Vec3* centre, QImgTextureEntry* texture, float half_size, const QVidRect* view);
// One pixel, drawn only strictly inside the clip: tinted toward a pending
// tint, faded out beyond its light's near distance and gone from its far
// distance on. Position x scale, y x scale + y_offset.
void qRndrDrawLightPoint(const QRndrLightPoint* point, int y_offset, float scale);


// ---- Colour state ----

// Set a colour from r, g, b, clamped in place to 0..1; a change of less
// than 0.01 in every channel is ignored. Under Direct3D the device's colour
// follows.
void qRndrSetFogColor(Vec3* rgb);
void qRndrSetLightColor(Vec3* rgb);
void qRndrSetPolygonLightColor(Vec3* rgb);
// Make that colour the blend colour of the lit fills and qRndrBlendPixel,
// unless it is within 0.01 of it in every channel.
void qRndrUseFogColor();
void qRndrUseLightColor();
void qRndrUsePolygonLightColor();
// The pixel toward the blend colour by amount 0..256; main thread only.
void qRndrBlendPixel(uint16_t* pixel, int amount);
