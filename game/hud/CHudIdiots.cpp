// The warning-lamp panel.
#include "game/hud/CHudIdiots.h"

#include "game/hud/HudLayout.h"
#include "game/settings/Settings.h"

// Ties ten lamps to one index: key i, lamp i and saved state i belong together, so this table must
// keep the order of the saved array.
const char* const kHudLampKeys[HUD_LAMP_COUNT] = {"WEPS_MODE", "ILS",   "STALL", "SYSDMG", "GEAR",
                                                  "FLAPS",     "BRAKE", "FUEL",  "TIMEx2", "ALTITUDE"};

void CHudIdiots::Read(QRdrNode* block) {
  HudReadWithModes(block, GetVMode(), [this](QRdrNode* b) {
    for (int i = 0; i < HUD_LAMP_COUNT; ++i)
      if (QRdrNode* lamp = HudFindBlock(b, kHudLampKeys[i])) lamps[i].Read(lamp);
  });
}

void CHudIdiots::Attach() {
  if (attached) return;
  for (CHudLamp& lamp : lamps) {
    group.Add(&lamp);
    lamp.Show(1);
  }
  // Without saved states the lamps keep the state they already have.
  if (saved_states) RestoreStates(saved_states);
  group.SetActive(1);
  attached = 1;
}

void CHudIdiots::Detach() {
  if (!attached) return;
  // Switching off ends a running flash and puts BITMAP_OFF back.
  for (CHudLamp& lamp : lamps) lamp.SetState(HUD_LAMP_OFF);
  CHudElement::Detach();
}

void CHudIdiots::SetLamp(int lamp, int state) {
  // Indexes outside 0 to 9 are ignored.
  if (lamp >= 0 && lamp < HUD_LAMP_COUNT) lamps[lamp].SetState(state);
}

void CHudIdiots::RestoreStates(const int32_t* saved) {
  for (int i = 0; i < HUD_LAMP_COUNT; ++i) lamps[i].SetState(saved[i]);
}
