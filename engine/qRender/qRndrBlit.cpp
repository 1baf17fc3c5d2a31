// The image blit: an image, or a rectangle of it, into the render target,
// masked, colour-keyed, through a palette or copied.
#include <algorithm>
#include <cstring>

#include "qRender/qRndrInternal.h"

namespace {

QRndrState& S = qRndrState;

enum : int64_t { kMaxSource = 2048 };

// The clipped blit: rows and columns of the target, and where they start in
// the image.
struct BlitArea {
  const QImgImage* image;
  int64_t stride;          // image pixels per row
  int64_t src_x, src_y;    // first source pixel
  int64_t dst_x, dst_y;    // first target pixel
  int64_t width, height;
};

uint16_t* targetRow(int64_t y) {
  return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(S.pixels) + y * S.pitch);
}

// Runs draw(target pixel, source index) over the area, row by row.
template <class Draw>
void forEachPixel(const BlitArea& a, Draw draw) {
  for (int64_t row = 0; row < a.height; ++row) {
    uint16_t* out = targetRow(a.dst_y + row) + a.dst_x;
    int64_t in = (a.src_y + row) * a.stride + a.src_x;
    for (int64_t col = 0; col < a.width; ++col) draw(out + col, in + col);
  }
}

template <bool k555, class Source>
void drawMasked(const BlitArea& a, Source colour) {
  const uint8_t* mask = a.image->mask;
  forEachPixel(a, [&](uint16_t* out, int64_t i) {
    int32_t m = mask[i];
    if (m <= kRndrAlphaNone<k555>) return;
    if (m >= kRndrAlphaFull) *out = colour(i);
    else *out = qRndrBlendPixel<k555>(colour(i), *out, m);
  });
}

// The image's kind is asked once a blit, not once a pixel.
template <class Source, class Value>
void drawKeyed(const BlitArea& a, int key, Source colour, const Value* values) {
  forEachPixel(a, [&](uint16_t* out, int64_t i) {
    if (values[i] != key) *out = colour(i);
  });
}

template <class Source>
void drawImage(const BlitArea& a, int key, Source colour, const void* keyed_values) {
  const QImgImage* image = a.image;
  if (image->mask) {
    if (qRndrIs555()) drawMasked<true>(a, colour);
    else drawMasked<false>(a, colour);
  } else if (image->flags & QIMG_FLAG_TRANSPARENT) {
    // Palette images compare the index byte with the key, 16-bit ones the pixel.
    if (image->palette_size != 0) drawKeyed(a, key, colour, static_cast<const uint8_t*>(keyed_values));
    else drawKeyed(a, key, colour, static_cast<const uint16_t*>(keyed_values));
  } else {
    forEachPixel(a, [&](uint16_t* out, int64_t i) { *out = colour(i); });
  }
}

// A plain copy of 16-bit pixels: one block when image rows and target rows
// are the same length and the area is whole rows of both, else row by row.
void copyPixels(const BlitArea& a) {
  const uint16_t* pixels = static_cast<const uint16_t*>(a.image->pixels);
  if (a.dst_x == 0 && a.width == S.clip_width && a.width == a.stride && int64_t{S.pitch} == a.stride * 2) {
    std::memmove(targetRow(a.dst_y), pixels + a.src_y * a.stride, static_cast<size_t>(a.width * a.height) * 2);
    return;
  }
  for (int64_t row = 0; row < a.height; ++row)
    std::memmove(targetRow(a.dst_y + row) + a.dst_x, pixels + (a.src_y + row) * a.stride + a.src_x,
                 static_cast<size_t>(a.width) * 2);
}

}  // namespace

void qRndrBlit(QImgImage* image, int x, int y, int key, const QVidRect* src) {
  if (!image) return;
  uint16_t* target = nullptr;
  void (*blit)(QImgImage*, int, int, int, const QVidRect*) = nullptr;
  {
    QRNDR_LOCK();
    target = S.pixels;
    blit = S.blit;
  }
  // The video layer is asked outside the renderer's lock (see qRndrLock).
  if (image->surface && target && target == qVidGetBackPixels()) {
    qVidBlitImageSurface(image, x, y, src);
    return;
  }
  if (blit) blit(image, x, y, key, src);
}

void qRndrBlitSoftware(QImgImage* image, int x, int y, int key, const QVidRect* src) {
  if (!image || !image->pixels) return;
  bool palette = image->palette_size != 0;
  if (palette ? !image->palette : !(image->flags & QIMG_FLAG_16BIT)) return;
  QRNDR_LOCK();
  if (!S.pixels) return;

  int64_t left = 0, top = 0, right = image->width, bottom = image->height;
  if (src) {
    left = src->left;
    top = src->top;
    right = src->right;
    bottom = src->bottom;
  }
  if (right - left < 0 || right - left > kMaxSource || bottom - top < 0 || bottom - top > kMaxSource) return;

  // The source rectangle is clipped to the image first; the destination
  // moves with its left and top edges.
  int64_t dx = x, dy = y;
  if (left < 0) {
    dx -= left;
    left = 0;
  }
  if (top < 0) {
    dy -= top;
    top = 0;
  }
  right = std::min<int64_t>(right, image->width);
  bottom = std::min<int64_t>(bottom, image->height);
  int64_t w = right - left, h = bottom - top;
  if (w <= 0 || h <= 0) return;

  int64_t cw = S.clip_width, ch = S.clip_height;
  if (dx + w <= 0 || dx >= cw || dy + h <= 0 || dy >= ch) return;
  int64_t x0 = std::max<int64_t>(dx, 0), x1 = std::min(dx + w - 1, cw - 1);
  int64_t y0 = std::max<int64_t>(dy, 0), y1 = std::min(dy + h - 1, ch - 1);

  BlitArea a;
  a.image = image;
  a.stride = image->row_length > 0 ? image->row_length : image->width;
  a.src_x = left + (x0 - dx);
  a.src_y = top + (y0 - dy);
  a.dst_x = x0;
  a.dst_y = y0;
  a.width = x1 - x0 + 1;
  a.height = y1 - y0 + 1;

  if (palette) {
    const uint8_t* indices = static_cast<const uint8_t*>(image->pixels);
    const uint16_t* colours = image->palette;
    drawImage(a, key, [&](int64_t i) -> uint32_t { return colours[indices[i]]; }, indices);
    return;
  }
  const uint16_t* pixels = static_cast<const uint16_t*>(image->pixels);
  if (!image->mask && !(image->flags & QIMG_FLAG_TRANSPARENT)) {
    copyPixels(a);
    return;
  }
  drawImage(a, key, [&](int64_t i) -> uint32_t { return pixels[i]; }, pixels);
}
