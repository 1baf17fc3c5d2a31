// The renderer state shared by the module's files, its lock, and the blend
// arithmetic that the blit and the fills share.
#pragma once
#include <cstdint>
#include <mutex>

#include "qRender/qRender.h"

struct QRndrSpanBuffer {
  int32_t rows;
  QRndrSpan** heads;  // rows + QRNDR_SPAN_ROW_SLACK
  QRndrSpan* pool;    // the frame's records and, after them, two spare
  QRndrSpan* cursor;  // the pending span; the record after it is its scratch
  QRndrSpan* limit;   // the cursor never passes it, so both stay inside the pool
  QRndrSpan idle[2];  // the pending span before the buffer is opened
  QRndrHseRoutine insert, query;  // the current routines
  int32_t overflow_reported;      // this frame
};

// The screen effects' target and buffers, the pending tint, the ripple in
// progress and the palette shade.
struct QRndrEffects {
  uint16_t* pixels;
  int32_t width, height;  // never more than the rows hold (row_length)
  int32_t pitch, row_length;
  uint16_t* copy;  // width x height of the target, rows of `width`
  int32_t copy_size;
  uint8_t* random;  // 25 bytes per back-buffer column
  int32_t random_size;
  int32_t tint_pending;
  QVidRect tint_rect;
  uint16_t tint_colour;
  double tint_amount;  // 0..1
  QVidRect ripple_bounds;  // right and bottom exclusive, inside the target
  int32_t ripple_cx, ripple_cy;
  int32_t shade_index, shade_set;  // -1 none
};

// One polygon waiting in the transparent or the overwrite list, with the
// per-polygon values it was submitted with.
struct QRndrPolyEntry {
  int32_t kind;  // the overwrite list's: QRNDR_ENTRY_FLAT, _TEXTURED, _LIT
  QImgTextureEntry* texture;  // null: flat
  int32_t count;
  QRndrScreenVertex vertices[QRNDR_MAX_POLY_VERTICES];
  QRndrScreenVertex gradient[3];
  QVidUV uv[3];
  Vec3 camera[3];
  int32_t has_camera;
  float shades[QRNDR_MAX_POLY_VERTICES];  // textured lit: per vertex, 0..255
  // 0..255 for flat polygons and textures without transparent texels in the
  // transparent list, 0..1 for the others; the overwrite list keeps what
  // was submitted.
  float alpha;
  uint32_t colour;
  int32_t front_facing;
  float depth_offset, depth_scale;
  int32_t shade_index;
};
enum : int32_t { QRNDR_ENTRY_FLAT = 0, QRNDR_ENTRY_TEXTURED = 1, QRNDR_ENTRY_LIT = 2 };

struct QRndrLists {
  QRndrPolyEntry transparent[QRNDR_MAX_TRANSPARENT_POLYS];
  int32_t transparent_count;
  QRndrPolyEntry overwrite[QRNDR_MAX_OVERWRITE_POLYS];
  int32_t overwrite_count;
  QRndrLightPoint points[QRNDR_MAX_LIGHT_POINTS];
  int32_t point_count;
  QRndrLightPoint* flare_sources[QRNDR_MAX_FLARE_SOURCES];  // into points
  int32_t flare_count;
  QImgTextureEntry* flare_textures[QRNDR_FLARE_TEXTURES];
  int32_t flares_enabled;  // all four textures set
};

struct QRndrState {
  // Target. requested_* are the clip size as last set; clip_* the part of it
  // that lies inside the buffer (limit_*) the pixels belong to.
  uint16_t* pixels;
  int32_t requested_width, requested_height;
  int32_t limit_width, limit_height;
  int32_t clip_width, clip_height;
  int32_t pitch;            // bytes
  int32_t bytes_per_pixel;  // 1 after start-up, 2 once a 16-bit target is set
  QVidRect clip_rect;
  int32_t stride[2];

  // Perspective texturing.
  int32_t requested_span;
  int32_t span_length;  // power of two, at least 8
  int32_t span_log2;
  float span_length_f;
  int32_t span_bytes;   // span_length x bytes_per_pixel
  float far_z_recip;
  int32_t adaptive_short, adaptive_long;
  float adaptive_threshold;
  float z_tolerance, z_tolerance_plus, z_tolerance_recip;

  // The screen format, copied from the video layer by the selection.
  int32_t red_bits, green_bits, blue_bits;
  uint32_t red_mask, green_mask, blue_mask;
  int32_t red_shift, green_shift, blue_shift;

  // Which GfxFlags setting the selection reads ("GfxFlags_HW" or
  // "GfxFlags_SW", chosen at start-up), and the all-bits value that stands
  // in when it does not exist. Looked up when used: the settings list can
  // be freed and rebuilt under a kept pointer.
  const char* gfx_flags_name;
  int32_t gfx_flags_builtin;

  QRndrSpanRoutines spans;
  QRndrTexSpanState tex;
  void (*blit)(QImgImage* image, int x, int y, int key, const QVidRect* src);

  QRndrSpanBuffer hse;

  // Fog, light and polygon-light colours, and the current blend colour the
  // lit blend draws toward.
  QRndrColorRamp fog, light, poly_light, blend;

  QRndrEffects fx;

  QRndrClipPolygon clip_polygons[QRNDR_MAX_CLIP_POLYGONS];
  int32_t clip_polygon_count;

  // The lit rasteriser's texture planes of its last call, which the other
  // triangles of one fan reuse: valid only for the same texture entry and
  // first image.
  struct {
    const QImgTextureEntry* texture;
    const QImgImage* first;
    QImgImage* image;
    QRndrTexGradients planes;
    float scale;
    float x_ref, w_ref;  // where the adaptive segment length measures w from
  } lit_mapping;

  QRndrLists lists;
};

extern QRndrState qRndrState;

// Set-up, target and blit calls hold it. Nothing holding it calls the video
// layer, whose own lock is held when the video locks call in here.
std::recursive_mutex& qRndrLock();
#define QRNDR_LOCK() std::lock_guard<std::recursive_mutex> qrndr_guard_(qRndrLock())

// Releases the span buffer and points the pending span at the idle records.
void qRndrHseClear();

// A colour record from 0..1 channels in the renderer's copy of the screen
// format.
void qRndrPackColor(QRndrColorRamp* record, float r, float g, float b);

// Every stored clip polygon into the span buffer, in the order added.
void qRndrInsertClipPolygons();

// Effect buffers go before the state is cleared; the rest of the effect
// state to its start-up values.
void qRndrEffectsReset();

// 5-5-5 unless the screen's green channel has 6 bits.
inline bool qRndrIs555() { return qRndrState.green_bits == 5; }

// Source c over destination d by a (0..255), channel by channel: each
// change is cut to its own field, so a darker source never borrows from the
// channel above.
template <bool k555>
inline uint16_t qRndrBlendPixel(uint32_t c, uint32_t d, int32_t a) {
  constexpr int32_t kRed = k555 ? 0x7C00 : 0xF800;
  constexpr int32_t kGreen = k555 ? 0x03E0 : 0x07E0;
  constexpr int32_t kRedLow = k555 ? 0x3FF : 0x7FF;
  int32_t ci = static_cast<int32_t>(c), di = static_cast<int32_t>(d);
  int32_t dr = ((((ci & kRed) - (di & kRed)) * a) >> 8) & ~kRedLow;
  int32_t dg = ((((ci & kGreen) - (di & kGreen)) * a) >> 8) & ~0x1F;
  int32_t db = (((ci & 0x1F) - (di & 0x1F)) * a) >> 8;
  return static_cast<uint16_t>(di + dr + dg + db);
}

// Global-alpha thresholds: at or below the first nothing is drawn, from the
// second on the source is copied.
template <bool k555>
inline constexpr int32_t kRndrAlphaNone = k555 ? 7 : 3;
inline constexpr int32_t kRndrAlphaFull = 252;
