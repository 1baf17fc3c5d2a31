// PNG through libpng's simplified interface, and the colour rules between
// 8-bit channels, block colours and screen pixels.
#include "qimg_png.h"

#include <png.h>

#include <cstdio>
#include <unordered_map>

#include "qVideo/qVidImage.h"

namespace {

// The largest side an image record holds (int16).
constexpr int kMaxSide = 32767;
// The most pixels art may have (4096 x 4096): checked from the header before
// decoding, so that a small file claiming a vast image is refused at once.
constexpr uint64_t kMaxPixels = uint64_t{1} << 24;

// Scales 0..255 to 0..max, rounding to the nearest step; the 127 is half the divisor. With max 31,
// c = 128 gives (3968 + 127) / 255 = 16, and 255 gives exactly 31.
int toBits(int c, int max) { return (c * max + 127) / 255; }
// Repeats the top bits in the freed low bits, so that 0 stays 0 and 31 becomes 255; a plain shift
// would stop at 248. 16 becomes 128 | 4 = 132, which toBits turns back into 16.
uint8_t fromBits5(int v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); }
uint8_t fromBits6(int v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }

std::string at(int x, int y) { return " at " + std::to_string(x) + "," + std::to_string(y); }

std::string hexColour(const uint8_t* p) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", p[0], p[1], p[2]);
  return text;
}

}  // namespace

// Reads in two steps: the begin call parses only the header, so both size limits are checked
// before the pixel buffer is allocated. If the second step fails, out already has its new size and
// holds no usable picture.
bool qimgReadPng(const std::vector<uint8_t>& bytes, QimgRgba& out, std::string& error) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
    error = std::string("not a PNG: ") + png.message;
    return false;
  }
  // The begin call leaves libpng state attached to png, so a refusal after it has to free that
  // state first.
  if (png.width == 0 || png.height == 0 || png.width > kMaxSide || png.height > kMaxSide) {
    png_image_free(&png);
    error = "a PNG of " + std::to_string(png.width) + " x " + std::to_string(png.height) +
            " pixels: sides run from 1 to " + std::to_string(kMaxSide);
    return false;
  }
  // Sides that each pass the test above can still be too many together: 8192 x 4096 is 33,554,432
  // pixels, twice the limit.
  if (uint64_t{png.width} * png.height > kMaxPixels) {
    png_image_free(&png);
    error = "a PNG of " + std::to_string(png.width) + " x " + std::to_string(png.height) + " pixels: at most " +
            std::to_string(kMaxPixels) + " pixels";
    return false;
  }
  // Asking for RGBA here makes libpng convert any colour type. It must be set before
  // PNG_IMAGE_SIZE, which takes the bytes per pixel from the format.
  png.format = PNG_FORMAT_RGBA;
  out.width = static_cast<int>(png.width);
  out.height = static_cast<int>(png.height);
  out.rgba.assign(PNG_IMAGE_SIZE(png), 0);
  if (!png_image_finish_read(&png, nullptr, out.rgba.data(), 0, nullptr)) {
    error = std::string("bad PNG: ") + png.message;
    png_image_free(&png);
    return false;
  }
  return true;
}

bool qimgWritePng(const QimgRgba& image, std::vector<uint8_t>& out, std::string& error) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGBA;
  if (image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) {
    error = "pixel data does not match the size";
    return false;
  }
  png_alloc_size_t size = 0;
  // This call only measures: it encodes without a buffer and puts the needed length in size. The
  // second call does the writing into a buffer of that length.
  if (!png_image_write_get_memory_size(png, size, 0, image.rgba.data(), 0, nullptr)) {
    error = std::string("cannot write the PNG: ") + png.message;
    return false;
  }
  out.assign(size, 0);
  if (!png_image_write_to_memory(&png, out.data(), &size, 0, image.rgba.data(), 0, nullptr)) {
    error = std::string("cannot write the PNG: ") + png.message;
    return false;
  }
  // The write call sets size to the bytes it really used, so the buffer is cut to match.
  out.resize(size);
  return true;
}

uint16_t qimgPackColour(uint8_t r, uint8_t g, uint8_t b, QimgFormat format) {
  int green = toBits(g, 63);
  if (format == QimgFormat::k555) {
    // Five bits, widened so that a 5-6-5 screen shows nearly the same green
    // and the reader's 5-5-5 conversion gives exactly these five bits.
    int g5 = toBits(g, 31);
    // For g = 128, g5 is 16 and green becomes 32 | 1 = 33; dropping its lowest bit gives 16 again.
    green = (g5 << 1) | (g5 >> 4);
  }
  return static_cast<uint16_t>((toBits(r, 31) << 11) | (green << 5) | toBits(b, 31));
}

// Colours are packed before any palette lookup, so art colours that round to the same value count
// as one: reds 254 and 255 both become 31. On failure out may be partly filled and must not be
// used.
bool qimgEncode(const QimgRgba& image, const QimgOptions& options, QimgBlock& out, std::string& error) {
  const int w = image.width;
  const int h = image.height;
  // The exact byte count matters as much as the sides, since the loops below read four bytes for
  // each of the w * h pixels without further checks.
  if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide || image.rgba.size() != static_cast<size_t>(w) * h * 4) {
    error = "an image needs 1 to " + std::to_string(kMaxSide) + " pixels a side";
    return false;
  }
  const size_t n = static_cast<size_t>(w) * h;
  std::vector<uint16_t> colours(n);
  std::vector<uint8_t> alpha(n);
  bool see_through = false;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* p = &image.rgba[i * 4];
    colours[i] = qimgPackColour(p[0], p[1], p[2], options.format);
    alpha[i] = p[3];
    see_through |= p[3] != 255;
  }

  out = QimgBlock{};
  out.width = static_cast<int16_t>(w);
  out.height = static_cast<int16_t>(h);
  out.tag = options.tag;
  out.hw_flags = options.hw_flags;
  // Palette colours are 16-bit too, and the reader converts and extends
  // only 16-bit palettes.
  out.flags = QIMG_FLAG_16BIT;
  // The mask takes the alpha bytes as they are, partial values included. An image with its own
  // palette must not enter here: its case below still reads alpha, which this move empties.
  if (see_through && options.kind != QimgKind::kOwnPalette) {
    out.flags |= QIMG_FLAG_TRANSPARENT | QIMG_FLAG_MASK_FOLLOWS;
    out.mask = std::move(alpha);
  }

  switch (options.kind) {
    case QimgKind::k16Bit:
      out.pixels = std::move(colours);
      return true;

    case QimgKind::kOwnPalette: {
      if (see_through) {
        // The reader drops the mask of an image with a palette of its own.
        for (size_t i = 0; i < n; ++i)
          if (alpha[i] != 255) {
            error = "a pixel" + at(static_cast<int>(i % w), static_cast<int>(i / w)) +
                    " is not opaque, and an image with its own palette cannot be transparent";
            return false;
          }
      }
      // Maps a packed colour to its index. Indices are given in the order colours first appear, so
      // the same art always yields the same block.
      std::unordered_map<uint16_t, uint16_t> index;
      out.pixels.resize(n);
      for (size_t i = 0; i < n; ++i) {
        auto found = index.find(colours[i]);
        if (found == index.end()) {
          // Tested only when a new colour turns up, so exactly 256 colours pass and the 257th is
          // refused; indices therefore fit the one byte they are written in.
          if (out.palette.size() == QIMG_LIBRARY_PALETTE_COLOURS) {
            error = "more than 256 colours" + at(static_cast<int>(i % w), static_cast<int>(i / w));
            return false;
          }
          found = index.emplace(colours[i], static_cast<uint16_t>(out.palette.size())).first;
          out.palette.push_back(colours[i]);
        }
        out.pixels[i] = found->second;
      }
      // At least 1 here, since the image has at least one pixel; a size of 0 would make the writer
      // treat the indices as colours.
      out.palette_size = static_cast<int16_t>(out.palette.size());
      return true;
    }

    case QimgKind::kSharedPalette: {
      if (options.shared_palette.size() != QIMG_LIBRARY_PALETTE_COLOURS) {
        error = "a shared palette has 256 colours";
        return false;
      }
      std::unordered_map<uint16_t, uint16_t> index;
      // Going backwards lets lower entries overwrite higher ones. If entries 0 and 200 are both
      // black, black pixels get index 0; duplicates are common because short palettes are filled
      // up with black.
      for (int i = QIMG_LIBRARY_PALETTE_COLOURS - 1; i >= 0; --i)
        index[options.shared_palette[i]] = static_cast<uint16_t>(i);  // the first entry wins
      out.flags |= QIMG_FLAG_SHARED_PALETTE;
      // Only the size and the flag go into the block. out.palette stays empty, as the colours live
      // in the library.
      out.palette_size = QIMG_LIBRARY_PALETTE_COLOURS;
      out.pixels.resize(n);
      for (size_t i = 0; i < n; ++i) {
        auto found = index.find(colours[i]);
        if (found == index.end()) {
          // The match is exact on packed values, so the palette must have been made for the same
          // format as the image. The message shows the art's own colour, not the packed one.
          error = "colour " + hexColour(&image.rgba[i * 4]) + at(static_cast<int>(i % w), static_cast<int>(i / w)) +
                  " is not in the palette";
          return false;
        }
        out.pixels[i] = found->second;
      }
      return true;
    }
  }
  // Reached only with a kind outside the enum, since each case returns.
  error = "unknown kind of block";
  return false;
}

bool qimgPaletteFromRgba(const QimgRgba& image, QimgFormat format, std::vector<uint16_t>& out,
                         std::string& error) {
  // Only the pixel count is limited, not the shape: 16 x 16 and 256 x 1 both fill the whole
  // palette.
  const size_t n = static_cast<size_t>(image.width) * image.height;
  if (n == 0 || n > QIMG_LIBRARY_PALETTE_COLOURS || image.rgba.size() != n * 4) {
    error = "a palette is a PNG of 1 to 256 pixels";
    return false;
  }
  out.assign(QIMG_LIBRARY_PALETTE_COLOURS, 0);
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* p = &image.rgba[i * 4];
    out[i] = qimgPackColour(p[0], p[1], p[2], format);
  }
  return true;
}

bool qimgDecodeImage(const QImgImage* image, QimgFormat screen, QimgRgba& out, std::string& error) {
  if (!image || image->width < 1 || image->height < 1 || !image->pixels) {
    error = "no image";
    return false;
  }
  // Indexed images need their palette attached by the caller when it is shared; without this test
  // the loop below would read through a null pointer.
  const bool indexed = image->palette_size != 0;
  if (indexed && !image->palette) {
    error = "the image uses a shared palette: give the palette";
    return false;
  }
  if (!indexed && !(image->flags & QIMG_FLAG_16BIT)) {
    error = "8-bit pixels without a palette have no colour";
    return false;
  }
  out.width = image->width;
  out.height = image->height;
  const size_t n = static_cast<size_t>(image->width) * image->height;
  out.rgba.assign(n * 4, 0);
  for (size_t i = 0; i < n; ++i) {
    const uint16_t v = indexed ? image->palette[static_cast<const uint8_t*>(image->pixels)[i]]
                               : static_cast<const uint16_t*>(image->pixels)[i];
    uint8_t* p = &out.rgba[i * 4];
    // The values are already in the screen's layout, so the shifts must match it. 0x7C00 is full
    // red in 5-5-5, but read as 5-6-5 it would give red 15 and green 32.
    if (screen == QimgFormat::k555) {
      p[0] = fromBits5((v >> 10) & 0x1F);
      p[1] = fromBits5((v >> 5) & 0x1F);
    } else {
      p[0] = fromBits5(v >> 11);
      p[1] = fromBits6((v >> 5) & 0x3F);
    }
    p[2] = fromBits5(v & 0x1F);
    p[3] = image->mask ? image->mask[i] : 255;
  }
  return true;
}
