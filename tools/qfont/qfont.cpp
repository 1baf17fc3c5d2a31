// qfont: a font strip for the engine's bitmap fonts from a TrueType face.
//   qfont [--size PX] [--space N] [--colour RRGGBB] [--png OUT.png] FACE.ttf OUT
// OUT is an image block for an image library; --png writes the strip as a
// picture beside it for review (masked pixels transparent).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/plat_file.h"
#include "qfont_render.h"
#include "qimg_png.h"

namespace {

// Status 2 marks a bad command line; fail() returns 1 for work that could not be done.
int usage() {
  std::fprintf(stderr, "usage: qfont [--size PX] [--space N] [--colour RRGGBB] [--png OUT.png] FACE.ttf OUT\n");
  return 2;
}

int fail(const std::string& path, const std::string& message) {
  std::fprintf(stderr, "qfont: %s: %s\n", path.c_str(), message.c_str());
  return 1;
}

// Takes the text only if all of it parses and lies in lo..hi; otherwise *out keeps its value.
// Empty text needs its own test, since strtol then stops at the terminator just as after a full
// parse. An overflowing number comes back as the limit of long, outside the ranges used here.
bool number(const char* text, long lo, long hi, int base, long* out) {
  char* end = nullptr;
  long v = std::strtol(text, &end, base);
  if (!*text || *end || v < lo || v > hi) return false;
  *out = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QfontOptions options;
  std::string png;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // An option given last, without its value, falls through to the "--" test below and ends in
    // usage.
    bool has_value = i + 1 < argc;
    long v = 0;
    if (arg == "--size" && has_value) {
      if (!number(argv[++i], 4, 128, 10, &v)) return usage();
      options.pixel_height = static_cast<int>(v);
    } else if (arg == "--space" && has_value) {
      // A negative space makes qfontRender work one out from the face, so that value cannot be
      // asked for here.
      if (!number(argv[++i], 0, 300, 10, &v)) return usage();
      options.space = static_cast<int>(v);
    } else if (arg == "--colour" && has_value) {
      std::string hex = argv[++i];
      if (hex.size() != 6 || !number(hex.c_str(), 0, 0xFFFFFF, 16, &v)) return usage();
      // Each cast keeps the low byte: FF8000 gives red 255, green 128, blue 0.
      options.red = static_cast<uint8_t>(v >> 16);
      options.green = static_cast<uint8_t>(v >> 8);
      options.blue = static_cast<uint8_t>(v);
    } else if (arg == "--png" && has_value) {
      png = argv[++i];
    } else if (arg.starts_with("--")) {
      return usage();
    } else {
      files.push_back(arg);
    }
  }
  if (files.size() != 2) return usage();
  QfontStrip strip;
  std::string error;
  // Rendering comes before any write, so a face that fails leaves OUT untouched.
  if (!qfontRender(files[0], options, strip, error)) return fail(files[0], error);
  if (!platWriteFile(files[1].c_str(), qimgBlockBytes(strip.block))) return fail(files[1], "cannot write");
  if (!png.empty()) {
    QimgRgba rgba;
    rgba.width = strip.block.width;
    rgba.height = strip.block.height;
    for (size_t i = 0; i < strip.block.pixels.size(); ++i) {
      uint16_t p = strip.block.pixels[i];
      uint8_t a = strip.block.mask[i];
      // Widens 5-6-5 to 8 bits a channel: 31 becomes 255, 16 becomes 131. The mask, 0 or 255,
      // serves as alpha unchanged.
      rgba.rgba.insert(rgba.rgba.end(), {static_cast<uint8_t>((p >> 11) * 255 / 31),
                                         static_cast<uint8_t>((p >> 5 & 63) * 255 / 63),
                                         static_cast<uint8_t>((p & 31) * 255 / 31), a});
    }
    std::vector<uint8_t> bytes;
    // By now OUT is written, and it stays if the picture fails.
    if (!qimgWritePng(rgba, bytes, error)) return fail(png, error);
    if (!platWriteFile(png.c_str(), bytes)) return fail(png, "cannot write");
  }
  return 0;
}
