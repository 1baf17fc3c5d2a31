// The font tool's face reader on arbitrary bytes: a face it renders gives a
// strip whose pixels and mask fill its sides and whose width the engine's
// glyph scan reads the space width from.
#include <cstdint>
#include <string>

#include "fuzz_files.h"
#include "qImage/qImgFont.h"
#include "qfont_render.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzFile face("face.ttf");
  face.Write(data, size);
  QfontOptions options;
  options.pixel_height = 9;
  QfontStrip strip;
  std::string error;
  if (!qfontRender(face.path(), options, strip, error)) {
    fuzzCheck(!error.empty());
    return 0;
  }
  const QimgBlock& b = strip.block;
  const size_t pixels = static_cast<size_t>(b.width) * b.height;
  fuzzCheck(b.width > 0 && b.height > 0 && b.pixels.size() == pixels && b.mask.size() == pixels);
  fuzzCheck(b.width / QIMG_FONT_GLYPHS - 1 == strip.space && strip.glyph_columns <= b.width);
  return 0;
}
