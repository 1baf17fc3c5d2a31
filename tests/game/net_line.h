// The network game's count line as a player sees it: the game's record on
// the timed draw list, and whether its glyphs are on the picture shown.
#pragma once
#include <cstring>

#include "game/drawn_on_screen.h"
#include "qRender/qRender.h"
#include "qTwoD/TwoDDrawItem.h"

// The "net:" text record on the draw list, or null.
inline const TwoDDrawItem* NetLineRecord() {
  for (const TwoDDrawItem* i = TwoDDrawItem::Head(); i; i = i->next)
    if (i->kind == QTWOD_ITEM_TEXT && std::strncmp(i->text, "net:", 4) == 0) return i;
  return nullptr;
}

// The share of the glyph pixels of the text drawn in that font at (x, y)
// that the picture shown has; 0 when nothing would be drawn.
inline double TextOnScreen(const char* text, int x, int y, int font) {
  return DrawnOnScreen([&] { qRndrDrawText(text, x, y, font); });
}

// The text is on the screen: every glyph pixel but a few that a HUD element
// may draw over. Texts that share most of their glyphs (a count's digit)
// tell apart.
inline bool TextShown(const char* text, int x, int y, int font) { return TextOnScreen(text, x, y, font) >= 0.98; }
