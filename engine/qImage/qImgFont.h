// Bitmap fonts: one image per font holding the glyphs of '!' to '~' side by
// side, cut apart at columns of the key colour; the fonts named in
// "fonts.qrd", handed out by number, and the measuring of strings. Drawing
// them is the renderer's (qRndrDrawText).
#pragma once
#include <cstdint>

#include "qVideo/qVidImage.h"

enum : int32_t {
  QIMG_FONT_SLOTS = 20,    // the font numbers 0 to 19
  QIMG_FONT_GLYPHS = 95,   // characters 33 to 127
  QIMG_FONT_SCANNED = 94,  // the scan fills 33 to 126; 127 has no width
};

// left is the glyph's first column; right is one past the gap column after
// it, so right - left is its advance; top 0, bottom the image height - 1.
struct QImgGlyphRect {
  int32_t left, top, right, bottom;
};

struct QImgFont {
  QImgImage* image;     // marked transparent when loaded; the font owns it
  int32_t space_width;  // the image width / 95 - 1
  QImgGlyphRect glyphs[QIMG_FONT_GLYPHS];
};

// The glyph a character draws with: 33 to 127 their own, any other "!".
inline const QImgGlyphRect& qImgFontGlyph(const QImgFont* font, unsigned char c) {
  return font->glyphs[c >= 33 && c < 128 ? c - 33 : 0];
}

// At engine start, after the video open (qImgInit with "fonts.qrd"): the
// images named by the key "FONTS", in order, found with qImgFind once
// "..\data\common\fonts" is on the image search path. A name without an
// image leaves its slot to the next font found; names past the twentieth
// are ignored. Replaces fonts loaded before. 0, or -1 when the file or its
// key is missing (reported).
int qImgLoadFonts(const char* fonts_file);
int qImgFreeFonts();  // 1; the slots are empty after
// Slot n, or slot 0 when n is out of range or its slot is empty; null
// when slot 0 is empty too.
QImgFont* qImgGetFont(int n);
// Cuts the image into glyph rectangles and sets the space width; glyphs the
// scan does not reach get no width. 95 when all 94 were found, else the
// number found plus 1.
int qImgFontFindGlyphs(QImgFont* font);
// 1 when every pixel of the column is the key colour; 0 for columns outside the image.
int qImgFontIsGap(const QImgImage* image, int column);
// The size of a text in pixels: its widest line and its lines times the
// image height; characters below 33 or from 128 on measure as '!'. Without
// a font the outputs are left as they are.
void qImgTextSize(const char* text, int font, int* width, int* height);
