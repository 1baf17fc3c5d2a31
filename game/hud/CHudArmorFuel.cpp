// The fuel readout's keys, widgets and warnings, and the cockpit feed's
// calls on the current view's readout.
#include "game/hud/CHudArmorFuel.h"

#include "game/hud/CHud.h"
#include "game/hud/Hud.h"
#include "game/settings/Settings.h"
#include "qMath/qMthBound.h"
#include "qSound/qSound.h"

float g_hud_last_fuel = 0;

namespace {
constexpr size_t kFaceLength = 29;
}

void CHudArmorFuel::Read(QRdrNode* block) {
  laid_out = 1;
  HudReadWithModes(block, GetVMode(), [this](QRdrNode* b) {
    HudReadPair(b, "POSITION", &x, &y);
    HudReadPair(b, "FUEL_T_OFF", &label_offset[0], &label_offset[1]);
    HudReadPair(b, "FUEL_V_OFF", &value_offset[0], &value_offset[1]);
    HudReadFont(b, "TEXT_FONT", kFaceLength, &font);
  });
}

void CHudArmorFuel::Attach() {
  if (attached) return;
  // A view with no block attaches without fonts, sounds or widgets.
  if (!laid_out) {
    CHudElement::Attach();
    return;
  }
  const HudColors& c = (hud ? *hud : HudInstance()).current;
  for (CTwoDText* t : {&value_text, &label_text}) {
    t->CreateFont(font.face.c_str(), font.height, font.weight, 0, 0, 0, 0);
    t->SetColors(c.rgb, c.rgb);
  }
  value_text.SetAlignment(QTWOD_ALIGN_RIGHT);
  label_text.Printf("%s", "FL");
  label_text.SetPosition(x + label_offset[0], y + label_offset[1]);
  value_text.SetPosition(x + value_offset[0], y + value_offset[1]);
  low_fuel = 0;
  low_fuel_sound = qSndFind("snd_lowfuel");
  bingo_fuel_sound = qSndFind("snd_bingofuel");
  low_fuel_voice = bingo_fuel_voice = nullptr;
  group.Add(&label_text);
  label_text.Show(1);
  group.Add(&value_text);
  value_text.Show(1);
  CHudElement::Attach();
}

void CHudArmorFuel::Detach() {
  low_fuel = 0;
  bingo_fuel = 0;
  CHudElement::Detach();
}

// The feed reaches only the current view, so a view shown later may hold an old number; it is
// printed again from the shared fraction.
void CHudArmorFuel::Show() {
  CHudElement::Show();
  SetFuel(g_hud_last_fuel);
}

void CHudArmorFuel::RefreshColors(const HudColors& c) {
  CHudElement::RefreshColors(c);
  value_text.SetColors(c.rgb, c.rgb);
  label_text.SetColors(c.rgb, c.rgb);
}

// Adding 0.5 rounds to the nearest percent: 0.756 becomes 76.1 and prints 76. The shared value
// keeps the unrounded fraction.
void CHudArmorFuel::SetFuel(float fraction) {
  value_text.Printf("%d", qMthBoundedInt(fraction * 100 + 0.5f, 1 << 20));
  g_hud_last_fuel = fraction;
}

void CHudArmorFuel::SetLowFuel(int on) {
  // A repeated on call ends here, so the sound plays once per onset and can play again only after
  // the warning has been switched off.
  if (on && low_fuel) return;
  if (on) {
    HudSetFuelLamp(2);
    if (low_fuel_sound) low_fuel_voice = qSndPlay(low_fuel_sound, 1.0f);
    low_fuel = 1;
  } else {
    // Low fuel has been covering the bingo state on the one shared lamp; when it ends, the lamp
    // goes back to 1 if bingo is still on, otherwise to 0.
    HudSetFuelLamp(bingo_fuel ? 1 : 0);
    low_fuel = 0;
  }
}

void CHudArmorFuel::SetBingoFuel(int on) {
  if (on && bingo_fuel) return;
  if (on) {
    // Low fuel takes precedence: the lamp stays at 2 while it is on, though the bingo sound still
    // plays.
    HudSetFuelLamp(low_fuel ? 2 : 1);
    if (bingo_fuel_sound) bingo_fuel_voice = qSndPlay(bingo_fuel_sound, 1.0f);
    bingo_fuel = 1;
  } else {
    HudSetFuelLamp(low_fuel ? 2 : 0);
    bingo_fuel = 0;
  }
}

namespace {
CHudArmorFuel* currentFuel() {
  CHud& hud = HudInstance();
  // Null until the HUD is initialised and has a current view, or when that view returns no
  // readout. The three calls below then do nothing, and a fuel level given at that time is not
  // kept for later.
  return hud.initialised && hud.current_view ? hud.current_view->GetArmorFuel() : nullptr;
}
}  // namespace

void HudSetFuelLevel(float fraction) {
  if (CHudArmorFuel* f = currentFuel()) f->SetFuel(fraction);
}
void HudSetLowFuelWarning(int on) {
  if (CHudArmorFuel* f = currentFuel()) f->SetLowFuel(on);
}
void HudSetBingoFuelWarning(int on) {
  if (CHudArmorFuel* f = currentFuel()) f->SetBingoFuel(on);
}
