// Text in the bitmap fonts: each glyph's rectangle of the font image
// blitted in turn, with line feeds back to the starting column.
#include <algorithm>
#include <climits>

#include "qImage/qImgFont.h"
#include "qRender/qRndrInternal.h"

void qRndrDrawText(const char* text, int x, int y, int font_number) {
  if (!text) return;
  const QImgFont* font = qImgGetFont(font_number);
  if (!font) return;
  const int64_t line = font->image->height;
  int64_t clip_height = 0;
  {
    QRNDR_LOCK();
    clip_height = qRndrState.clip_height;
  }
  // Tested once, for the first line; the blit clips the lines below.
  if (int64_t{y} + line >= clip_height) return;
  auto place = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); };
  int64_t cx = x, cy = y;
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
    if (*c == ' ') {
      cx += font->space_width;
    } else if (*c == '\n') {
      cy += line;
      cx = x;
    } else if (*c != '\r') {
      const QImgGlyphRect& g = qImgFontGlyph(font, *c);
      const QVidRect src{g.left, g.top, g.right, g.bottom};
      // Outside the renderer's lock: the blit may reach the video layer.
      qRndrBlit(font->image, place(cx), place(cy), 0, &src);
      cx += g.right - g.left;
    }
  }
}
