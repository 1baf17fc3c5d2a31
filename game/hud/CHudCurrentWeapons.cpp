// The weapon readout's keys and widgets.
#include "game/hud/CHudCurrentWeapons.h"

#include "game/hud/CHud.h"
#include "game/settings/Settings.h"
#include "qReader/qRdr.h"

namespace {
// Lays out four texts, the counts and names of gun and missile, from a block's keys and puts them
// in the element's group. Read stores the places and the font and sets laid_out; Attach builds
// from them, so Read has to run first.
constexpr size_t kFaceLength = 29;
}

void CHudCurrentWeapons::Read(QRdrNode* block) {
  laid_out = 1;
  HudReadWithModes(block, GetVMode(), [this](QRdrNode* b) {
    HudReadPair(b, "POSITION", &x, &y);
    HudReadPair(b, "COLUMNS", &col0, &col1);
    qRdrGetInt(b, "GUN_Y", &gun_y);
    qRdrGetInt(b, "MIS_Y", &missile_y);
    HudReadFont(b, "TEXT_FONT", kFaceLength, &font);
  });
}

void CHudCurrentWeapons::Attach() {
  // Returns ahead of the base Attach, so attached stays unset as well.
  if (!laid_out) return;
  const HudColors& c = (hud ? *hud : HudInstance()).current;
  for (CTwoDText* t : {&gun_count, &missile_count, &gun_name, &missile_name}) {
    t->CreateFont(font.face.c_str(), font.height, font.weight, 0, 0, 0, 0);
    t->SetColors(c.rgb, c.rgb);
    t->Show(1);
    group.Add(t);
  }
  // The block's position is the origin for columns and rows: x 10, col0 30, y 5 and gun_y 12 put
  // the gun count at 40, 17.
  gun_count.SetPosition(x + col0, y + gun_y);
  missile_count.SetPosition(x + col0, y + missile_y);
  gun_count.SetAlignment(QTWOD_ALIGN_RIGHT);
  missile_count.SetAlignment(QTWOD_ALIGN_RIGHT);
  gun_name.SetPosition(x + col1, y + gun_y);
  missile_name.SetPosition(x + col1, y + missile_y);
  group.SetActive(1);
  CHudElement::Attach();
}

void CHudCurrentWeapons::RefreshColors(const HudColors& c) {
  CHudElement::RefreshColors(c);
  for (CTwoDText* t : {&gun_count, &missile_count, &gun_name, &missile_name}) t->SetColors(c.rgb, c.rgb);
}
