// PNG art to image blocks and back. Blocks always hold 5-6-5 colours (the
// engine turns them into 5-5-5 on a 5-5-5 screen); art for 5-5-5 keeps five
// bits of green, so that conversion is exact.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "qimg_block.h"

struct QImgImage;

// 8-bit RGBA, rows top down, no padding.
struct QimgRgba {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba{};
};

enum class QimgFormat { k565, k555 };
enum class QimgKind {
  k16Bit,         // 16-bit pixels; a mask from the alpha when any pixel is not opaque
  kOwnPalette,    // 8-bit indices and a palette of the image's own colours (opaque)
  kSharedPalette  // 8-bit indices into a library palette; a mask as for 16-bit
};

struct QimgOptions {
  QimgFormat format = QimgFormat::k565;
  QimgKind kind = QimgKind::k16Bit;
  std::vector<uint16_t> shared_palette{};  // the library palette, for kSharedPalette
  uint8_t tag = 0;
  uint16_t hw_flags = 0;
};

// PNG file bytes to RGBA and back (any PNG colour type in, RGBA out).
bool qimgReadPng(const std::vector<uint8_t>& bytes, QimgRgba& out, std::string& error);
bool qimgWritePng(const QimgRgba& image, std::vector<uint8_t>& out, std::string& error);

// The 5-6-5 value a block stores for a colour, rounded to the format.
uint16_t qimgPackColour(uint8_t r, uint8_t g, uint8_t b, QimgFormat format);

bool qimgEncode(const QimgRgba& image, const QimgOptions& options, QimgBlock& out, std::string& error);
// A library palette from a PNG of at most 256 pixels: one entry per pixel in
// row order, the rest black; alpha is ignored.
bool qimgPaletteFromRgba(const QimgRgba& image, QimgFormat format, std::vector<uint16_t>& out,
                         std::string& error);
// An image as the engine read it on a screen of the given format (its
// palette in place, shared or own) back to RGBA; alpha from the mask.
bool qimgDecodeImage(const QImgImage* image, QimgFormat screen, QimgRgba& out, std::string& error);
