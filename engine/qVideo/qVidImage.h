// The image record: 16-bit or palette pixels, an optional mask, an optional
// palette with its shade levels, ownership flags, the fields the software
// rasteriser addresses a texture by, and an optional surface of its own.
// It lives with the video layer, whose surfaces, blits and textures read it;
// the image module above builds, reads and frees images (qImage/qImage.h).
#pragma once
#include <cstdint>

struct PlatDDSurface;

enum : uint8_t {
  QIMG_FLAG_16BIT = 0x01,           // 2 bytes per pixel; palette colours are 16-bit too
  QIMG_FLAG_TRANSPARENT = 0x02,     // the mask (or colour 0) marks see-through pixels
  QIMG_FLAG_MASK_FOLLOWS = 0x08,    // only meaningful while reading a data block
  QIMG_FLAG_SHARED_PALETTE = 0x10,  // a library palette: never freed with the image
  QIMG_FLAG_OWN_PIXELS = 0x20,
  QIMG_FLAG_OWN_MASK = 0x40,
  QIMG_FLAG_OWN_PALETTE = 0x80,
};

struct QImgImage {
  int32_t pixel_count;  // width x height
  int16_t width;
  int16_t height;
  uint8_t tag;  // stored as read; no meaning here
  uint8_t flags;
  uint8_t log2_width;   // set by the renderer's texture preparation
  uint8_t log2_height;
  uint16_t hw_flags;     // bit 0 clamp u, bit 1 clamp v of a hardware texture
  int16_t palette_size;  // non-zero: the pixels are 8-bit indices
  void* pixels;
  uint8_t* mask;  // one byte per pixel, 0 = transparent
  uint16_t* palette;  // base colours, then 32 x 256 entries per shade set
  float frame_ratio;
  int32_t v_shift;  // 20 - log2_width
  int32_t u_mask;   // width - 1
  int32_t v_mask;   // (height - 1) << 20
  PlatDDSurface* surface;
  int32_t row_length;  // pixels per row
};
