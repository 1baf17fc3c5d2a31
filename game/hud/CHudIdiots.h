// The IDIOTS panel: the row of ten warning lamps, in the order of the HUD's
// saved lamp states.
#pragma once
#include <cstdint>

#include "game/hud/CHudElement.h"
#include "game/hud/CHudLamp.h"

enum { HUD_LAMP_COUNT = 10 };
// WEPS_MODE, ILS, STALL, SYSDMG, GEAR, FLAPS, BRAKE, FUEL, TIMEx2, ALTITUDE.
enum { HUD_LAMP_WEPS_MODE, HUD_LAMP_ILS, HUD_LAMP_STALL, HUD_LAMP_SYSDMG, HUD_LAMP_GEAR, HUD_LAMP_FLAPS,
       HUD_LAMP_BRAKE, HUD_LAMP_FUEL, HUD_LAMP_TIME, HUD_LAMP_ALTITUDE };

// The lamp blocks' keys, by lamp.
extern const char* const kHudLampKeys[HUD_LAMP_COUNT];

class CHudIdiots : public CHudElement {
 public:
  // Each lamp block present, then the mode block, the same inside it.
  void Read(QRdrNode* block) override;
  // The ten lamps in order, each shown in its saved state.
  void Attach() override;
  // Every lamp off, out of the group.
  void Detach() override;
  void SetLamp(int lamp, int state);
  // Lamp i takes saved[i].
  void RestoreStates(const int32_t* saved);

  CHudLamp lamps[HUD_LAMP_COUNT];
  const int32_t* saved_states = nullptr;  // the HUD's, set by the view
};
