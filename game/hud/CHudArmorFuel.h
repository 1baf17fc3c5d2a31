// The fuel readout in percent, with the low-fuel and bingo warnings that
// the cockpit feed decides: the FUEL lamp steady while fuel is low,
// flashing while only the bingo warning is on, and each warning's sound
// once when it comes on.
#pragma once
#include <cstdint>

#include "game/hud/CHudElement.h"
#include "game/hud/HudLayout.h"
#include "qTwoD/CTwoDText.h"

class CHud;
struct QSndSound;
struct QSndVoice;

// The last fraction given to the current view's readout, shown again by a
// view that is shown later.
extern float g_hud_last_fuel;

class CHudArmorFuel : public CHudElement {
 public:
  ~CHudArmorFuel() override { group.Clear(); }
  void Read(QRdrNode* block) override;
  void Attach() override;
  void Detach() override;
  void Show() override;
  void RefreshColors(const HudColors& colors) override;

  // "%d" of the rounded percent.
  void SetFuel(float fraction);
  void SetLowFuel(int on);
  void SetBingoFuel(int on);

  CHud* hud = nullptr;  // null: the program's HUD
  int32_t laid_out = 0;  // a block was read: without one the view has no widgets
  CTwoDText label_text, value_text;
  int32_t x = 0, y = 0;
  int32_t label_offset[2] = {}, value_offset[2] = {};
  HudFont font;
  int32_t low_fuel = 0, bingo_fuel = 0;
  QSndSound* low_fuel_sound = nullptr;
  QSndSound* bingo_fuel_sound = nullptr;
  QSndVoice* low_fuel_voice = nullptr;
  QSndVoice* bingo_fuel_voice = nullptr;
};
