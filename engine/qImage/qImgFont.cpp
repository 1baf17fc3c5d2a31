// Bitmap fonts: loading them from the fonts file, the glyph column scan,
// the 20 slots and text measuring.
#include "qImage/qImgFont.h"

#include <algorithm>
#include <cstring>

#include "qError/qError.h"
#include "qImage/qImgInternal.h"
#include "qImage/qImgTexture.h"
#include "qReader/qRdr.h"

namespace {

QImgFontTable& F = qImgState.fonts;

bool usable(const QImgFont* font) { return font && font->image; }

}  // namespace

int qImgFontIsGap(const QImgImage* image, int column) {
  if (!image || !image->pixels || column < 0 || column >= image->width) return 0;
  const int64_t stride = image->row_length > 0 ? image->row_length : image->width;
  // Palette images keep their key as an index, 16-bit ones as a pixel; an
  // 8-bit image without a palette has one byte a pixel too.
  const bool wide = image->palette_size == 0 && qImgBytesPerPixel(image) == 2;
  if ((image->height - 1) * stride + column >= image->pixel_count) return 0;  // rows beyond the pixels
  for (int64_t y = 0; y < image->height; ++y) {
    const int64_t i = y * stride + column;
    uint32_t v = wide ? static_cast<const uint16_t*>(image->pixels)[i] : static_cast<const uint8_t*>(image->pixels)[i];
    if (v != F.key) return 0;
  }
  return 1;
}

int qImgFontFindGlyphs(QImgFont* font) {
  if (!font || !font->image) return 1;
  const QImgImage* image = font->image;
  const int width = image->width, height = image->height;
  font->space_width = width / QIMG_FONT_GLYPHS - 1;
  // Glyphs the scan does not reach measure and draw as nothing.
  std::memset(font->glyphs, 0, sizeof font->glyphs);
  int found = 0, i = 0;
  while (i < width && qImgFontIsGap(image, i)) ++i;
  while (found < QIMG_FONT_SCANNED && i < width) {
    QImgGlyphRect& g = font->glyphs[found++];
    g.left = i;
    while (i < width && !qImgFontIsGap(image, i)) ++i;
    // Its advance takes in the gap column after it; a glyph that runs into
    // the right edge ends there.
    g.right = std::min(i + 1, width);
    g.top = 0;
    g.bottom = height - 1;
    while (i < width && qImgFontIsGap(image, i)) ++i;
  }
  return found + 1;
}

int qImgFreeFonts() {
  for (QImgFont& f : F.records) qImgRelease(f.image);
  F.records.clear();
  std::fill(std::begin(F.slots), std::end(F.slots), nullptr);
  return 1;
}

int qImgLoadFonts(const char* fonts_file) {
  const char* name = fonts_file ? fonts_file : "";
  QRdrNode* tree = qRdrOpen(name, 0);
  if (!tree) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Failed to read %s", name);
    return -1;
  }
  qImgAddPath("..\\data\\common\\fonts");
  QRdrNode* list = qRdrFindKey(tree, "FONTS");
  if (!list || list->type != QRDR_LIST || !list->value.list) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "%s file empty", name);
    qRdrFree(tree);
    return -1;
  }
  qImgFreeFonts();
  const int names = std::min(list->value.list[0].value.i - 1, static_cast<int>(QIMG_FONT_SLOTS));
  // One block of records in file order; the slots point into it, so it is
  // sized once and never grows.
  F.records.assign(static_cast<size_t>(std::max(names, 0)), QImgFont{});
  size_t record = 0;
  for (int k = 0; k < names; ++k) {
    const QRdrNode& entry = list->value.list[k + 1];
    QImgFont* font = &F.records[record];
    F.slots[k] = font;
    QImgImage* image = entry.type == QRDR_STRING ? qImgFind(entry.value.text) : nullptr;
    // A name without an image leaves its record to the next font found.
    if (!image) continue;
    image->flags |= QIMG_FLAG_TRANSPARENT;
    font->image = image;
    int result = qImgFontFindGlyphs(font);
    if (result != QIMG_FONT_GLYPHS)
      qErrReport(QERR_DATA, __FILE__, __LINE__, "Only found %d characters in font %s", result, name);
    ++record;
  }
  qRdrFree(tree);
  return 0;
}

void qImgInitFonts(const char* fonts_file) {
  qImgFreeFonts();
  F.key = 0;
  if (fonts_file) qImgLoadFonts(fonts_file);
}

QImgFont* qImgGetFont(int n) {
  QImgFont* font = n >= 0 && n < QIMG_FONT_SLOTS ? F.slots[n] : nullptr;
  if (usable(font)) return font;
  return usable(F.slots[0]) ? F.slots[0] : nullptr;
}

void qImgTextSize(const char* text, int font_number, int* width, int* height) {
  const QImgFont* font = qImgGetFont(font_number);
  if (!font || !text) return;
  const int line = font->image->height;
  int w = 0, h = line, x = 0;
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
    if (*c == ' ') {
      x += font->space_width;
    } else if (*c == '\n') {
      w = std::max(w, x);
      x = 0;
      h += line;
    } else if (*c != '\r') {
      const QImgGlyphRect& g = qImgFontGlyph(font, *c);
      x += g.right - g.left;
    }
    w = std::max(w, x);
  }
  if (width) *width = w;
  if (height) *height = h;
}
