// The bitmap fonts on arbitrary bytes, taken two ways: as a font's image,
// whose glyph scan cuts rectangles that lie inside it, in order, and
// measures text with them; and as the font list "fonts.qrd", which the
// loader reads (with no font images to find) without harm.
#include <cstdint>
#include <cstdio>

#include "fuzz_files.h"
#include "qImage/qImage.h"
#include "qImage/qImgFont.h"
#include "qReader/qRdr.h"
#include "qVideo/qVideo.h"

namespace {

void scan(const uint8_t* data, size_t size) {
  FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!file) return;
  QImgImage* image = qImgRead(file);
  std::fclose(file);
  if (!image) return;
  QImgFont font{image, 0, {}};
  const int found = qImgFontFindGlyphs(&font);
  fuzzCheck(found >= 1 && found <= QIMG_FONT_GLYPHS);
  fuzzCheck(font.space_width == image->width / QIMG_FONT_GLYPHS - 1);
  int previous = 0;
  for (int i = 0; i < found - 1; ++i) {
    const QImgGlyphRect& g = font.glyphs[i];
    fuzzCheck(g.left >= previous && g.left < g.right && g.right <= image->width);
    fuzzCheck(g.top == 0 && g.bottom == image->height - 1);
    previous = g.right;
  }
  for (int i = found - 1; i < QIMG_FONT_GLYPHS; ++i) fuzzCheck(font.glyphs[i].right == font.glyphs[i].left);
  fuzzCheck(qImgFontIsGap(image, -1) == 0 && qImgFontIsGap(image, image->width) == 0);
  qImgRelease(image);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzFile list("fonts.qrd");
  static const bool ready = [] {
    qVidSetPixelFormat(5, 6, 5, 0xF800, 0x07E0, 0x001F);
    qRdrInit("");
    return true;
  }();
  (void)ready;
  scan(data, size);
  list.Write(data, size);
  if (qImgLoadFonts(list.path()) == 0) {
    // No image is there to find: every slot stays empty.
    fuzzCheck(qImgGetFont(0) == nullptr);
  }
  qImgFreeFonts();
  return 0;
}
