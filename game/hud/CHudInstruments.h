// The instruments of a HUD view and the HUD's once-only pieces, as far as
// the views and the HUD drive them. Until each instrument is built they
// read nothing and draw nothing; they keep the values they are given.
#pragma once
#include <cstdint>

#include "game/hud/CHudElement.h"
#include "game/hud/CHudRadar.h"
#include "qTwoD/CTwoDText.h"
#include "qVideo/qVideo.h"

struct CVehicle;

class CHudTimer : public CHudElement {};
class CHudArmorFuel : public CHudElement {};
class CHudAltitude : public CHudElement {};
class CHudSpeed : public CHudElement {
 public:
  float g_force = 0;
};
class CHudTape : public CHudElement {};

class CHudInset : public CHudElement {
 public:
  int32_t cockpit_display = 0;  // drawn into the middle cockpit display
};

class CHudCurrentWeapons : public CHudElement {
 public:
  // Its widgets show by their own values.
  void Show() override {}
  void Hide() override {}
  // Written by the stores page.
  CTwoDText gun_count, missile_count, gun_name, missile_name;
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

class CHudTargets : public CHudElement {
 public:
  int32_t color_mode = 0;  // 0 light, 1 dark
  int32_t forward = 1;     // the boxes of the forward view are drawn
};

#include "game/hud/CHudMfd.h"

#include "game/hud/CHudIdiots.h"

// The once-only pieces in the HUD root: decorations, scoreboard, map page.
class CHudBackground : public CHudElement {};
#include "game/hud/CHudNetplay.h"
class CHudMapPage : public CHudElement {
 public:
  // The MFD frame it is drawn in, and the vehicle it centres on.
  QVidRect frame = {};
  CVehicle* followed = nullptr;
};

// The filled bar of the left cockpit display: four points in a pixel colour.
class CHudBlackoutBar : public CTwoDElement {
 public:
  int32_t points[4][2] = {};
  uint32_t pixel = 0;
};
