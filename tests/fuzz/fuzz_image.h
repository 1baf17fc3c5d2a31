// What the image harnesses check of every image the module hands out.
#pragma once
#include <cstdint>

#include "qImage/qImage.h"

// Reads every byte the image's buffers are said to hold, so that the
// sanitizers see a buffer that is short; a palette must hold the levels of
// `sets` shade sets.
inline void fuzzTouchImage(const QImgImage* image, int sets) {
  if (image->width <= 0 || image->height <= 0 || image->pixel_count != image->width * image->height) __builtin_trap();
  if (!image->pixels || !(image->flags & QIMG_FLAG_OWN_PIXELS)) __builtin_trap();
  uint32_t sum = 0;
  const auto* px = static_cast<const uint8_t*>(image->pixels);
  for (int i = 0; i < qImgByteSize(image); ++i) sum += px[i];
  // A palette of its own drops the mask and the flag with it.
  if (image->flags & QIMG_FLAG_MASK_FOLLOWS) {
    if (!image->mask) __builtin_trap();
    for (int i = 0; i < image->pixel_count; ++i) sum += image->mask[i];
  }
  if (image->palette_size != 0 && !(image->flags & QIMG_FLAG_SHARED_PALETTE) && !image->palette) __builtin_trap();
  if (image->palette_size != 0 && image->palette) {
    for (int i = 0; i < QIMG_PALETTE_BASE + QIMG_SHADE_SET_SIZE * sets; ++i) sum += image->palette[i];
  }
  static volatile uint32_t sink;
  sink = sink + sum;
}
