// The instruments of a HUD view and the HUD's once-only pieces, as far as
// the views and the HUD drive them. Until each instrument is built they
// read nothing and draw nothing; they keep the values they are given.
#pragma once
#include <cstdint>

#include "game/hud/CHudElement.h"
#include "game/hud/CHudRadar.h"
#include "qVideo/qVideo.h"

class CHudTimer : public CHudElement {};
class CHudArmorFuel : public CHudElement {};
class CHudAltitude : public CHudElement {};
#include "game/hud/CHudSpeed.h"
#include "game/hud/CHudTape.h"

class CHudInset : public CHudElement {
 public:
  int32_t cockpit_display = 0;  // drawn into the middle cockpit display
};

class CHudCurrentWeapons : public CHudElement {
 public:
  // Its widgets show by their own values.
  void Show() override {}
  void Hide() override {}
};

class CHudAimpoint : public CHudElement {
 public:
  // 0 the light set's shapes, 1 the dark set's.
  void SetColors(int dark) { dark_colors = dark; }
  int32_t dark_colors = 0;
};

class CHudGbMarker : public CHudElement {
 public:
  int32_t cross_shown = 0;
};

class CHudObjectives : public CHudElement {
 public:
  QVidRect clip_rect = {};
};

#include "game/hud/CHudTargets.h"

class CHudStoresPage : public CHudElement {};

class CHudMfd : public CHudElement {
 public:
  // The map page fitted to the MFD frame.
  void FitMap() { ++map_fits; }
  CHudStoresPage stores_page;
  int32_t map_fits = 0;
};

enum { HUD_LAMP_COUNT = 10 };
// WEPS_MODE, ILS, STALL, SYSDMG, GEAR, FLAPS, BRAKE, FUEL, TIMEx2, ALTITUDE.
enum { HUD_LAMP_WEPS_MODE, HUD_LAMP_ILS, HUD_LAMP_STALL, HUD_LAMP_SYSDMG, HUD_LAMP_GEAR, HUD_LAMP_FLAPS,
       HUD_LAMP_BRAKE, HUD_LAMP_FUEL, HUD_LAMP_TIME, HUD_LAMP_ALTITUDE };

class CHudIdiots : public CHudElement {
 public:
  void SetLamp(int lamp, int state) {
    if (lamp >= 0 && lamp < HUD_LAMP_COUNT) states[lamp] = state;
  }
  void RestoreStates(const int32_t* saved) {
    for (int i = 0; i < HUD_LAMP_COUNT; ++i) states[i] = saved[i];
  }
  void Detach() override {
    for (int32_t& s : states) s = 0;
    CHudElement::Detach();
  }
  int32_t states[HUD_LAMP_COUNT] = {};
};

// The once-only pieces in the HUD root: decorations, scoreboard, map page.
#include "game/hud/CHudBackground.h"
class CHudNetplay : public CHudElement {};
class CHudMapPage : public CHudElement {};

// The filled bar of the left cockpit display: four points in a pixel colour.
class CHudBlackoutBar : public CTwoDElement {
 public:
  int32_t points[4][2] = {};
  uint32_t pixel = 0;
};
