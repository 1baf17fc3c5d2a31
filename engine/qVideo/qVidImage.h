// The image record as the video layer sees it: 16-bit or palette pixels, an
// optional mask, ownership flags and an optional surface of its own. The
// image module owns the record and its calls; the video layer only reads and
// repoints pixels and creates 16-bit images for read-back.
#pragma once
#include <cstdint>

struct PlatDDSurface;

enum : uint8_t {
  QIMG_FLAG_16BIT = 0x01,
  QIMG_FLAG_TRANSPARENT = 0x02,
  QIMG_FLAG_MASK_FOLLOWS = 0x08,
  QIMG_FLAG_SHARED_PALETTE = 0x10,
  QIMG_FLAG_OWN_PIXELS = 0x20,
  QIMG_FLAG_OWN_MASK = 0x40,
  QIMG_FLAG_OWN_PALETTE = 0x80,
};

struct QImgImage {
  int32_t pixel_count;
  int16_t width;
  int16_t height;
  uint8_t tag;
  uint8_t flags;
  uint8_t log2_width;
  uint8_t log2_height;
  uint16_t hw_flags;
  int16_t palette_size;
  void* pixels;
  uint8_t* mask;
  uint16_t* palette;
  float frame_ratio;
  int32_t v_shift;
  int32_t u_mask;
  int32_t v_mask;
  PlatDDSurface* surface;
  int32_t row_length;  // pixels per row
};
