// The network game's count line as a player sees it: the game's record on
// the timed draw list, and whether its glyphs are on the picture shown.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "qImage/qImage.h"
#include "qRender/qRender.h"
#include "qTwoD/TwoDDrawItem.h"
#include "qVideo/qVideo.h"

// The "net:" text record on the draw list, or null.
inline const TwoDDrawItem* NetLineRecord() {
  for (const TwoDDrawItem* i = TwoDDrawItem::Head(); i; i = i->next)
    if (i->kind == QTWOD_ITEM_TEXT && std::strncmp(i->text, "net:", 4) == 0) return i;
  return nullptr;
}

// The share of the glyph pixels of the text drawn in that font at (x, y)
// that the picture shown has: the glyphs drawn again on two cleared screens
// of the caller's own (one black, one white, so that no glyph colour hides).
// 0 when nothing would be drawn. Between the program's frames only: the
// next frame sets its own target again.
inline double TextOnScreen(const char* text, int x, int y, int font) {
  QImgImage* shot = qVidCaptureBuffer(QVID_BUFFER_PRIMARY);
  if (!shot) return 0;
  const int w = shot->width, h = shot->height;
  const QVidRect screen{0, 0, w, h};
  std::vector<uint16_t> black(static_cast<size_t>(w) * h, 0), white(black.size(), 0xFFFF);
  for (std::vector<uint16_t>* s : {&black, &white}) {
    qRndrSetTarget(s->data(), &screen, 16, w * 2);
    qRndrDrawText(text, x, y, font);
  }
  const auto* shown = static_cast<const uint16_t*>(shot->pixels);
  int glyph = 0, matched = 0;
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col) {
      const size_t i = static_cast<size_t>(row) * w + col;
      if (black[i] == 0 && white[i] == 0xFFFF) continue;
      const uint16_t drawn = black[i] != 0 ? black[i] : white[i];
      ++glyph;
      matched += shown[static_cast<size_t>(row) * shot->row_length + col] == drawn;
    }
  qImgRelease(shot);
  return glyph > 0 ? static_cast<double>(matched) / glyph : 0;
}

// The text is on the screen: every glyph pixel but a few that a HUD element
// may draw over. Texts that share most of their glyphs (a count's digit)
// tell apart.
inline bool TextShown(const char* text, int x, int y, int font) { return TextOnScreen(text, x, y, font) >= 0.98; }
