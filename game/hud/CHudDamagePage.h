// The MFD's damage page: the aircraft's overall health in percent, and its
// parts and systems marked damaged or destroyed as damage builds up, in an
// order drawn once per mission.
#pragma once
#include <cstdint>

#include "game/hud/CHudElement.h"
#include "game/hud/HudLayout.h"
#include "qTwoD/CTwoDControl.h"
#include "qTwoD/CTwoDText.h"

enum { HUD_DAMAGE_PARTS = 10, HUD_DAMAGE_SYSTEMS = 8, HUD_DAMAGE_ORDER = 2 * HUD_DAMAGE_PARTS };

// Shared by the three views' pages.
struct HudDamageState {
  int32_t last_damage = 0;     // percent, at the previous HudSetHealth
  int32_t new_damage_sum = 0;  // percent since the last automatic switch
  int32_t part_hit[HUD_DAMAGE_PARTS] = {};
  int32_t damage_order[HUD_DAMAGE_ORDER] = {};
};
extern HudDamageState g_hud_damage;

// The damage in whole percent of a health fraction (1.0 intact), truncated
// toward zero from the exact product: 0.97, stored a little above, is 2.
int HudDamagePercent(float health);

class CHudDamagePage : public CHudElement {
 public:
  CHudDamagePage();
  ~CHudDamagePage() override;
  CHudDamagePage(const CHudDamagePage&) = delete;
  CHudDamagePage& operator=(const CHudDamagePage&) = delete;

  // POSITION, BACKGROUND, IDIOT_LEVEL, the ten parts, TEXT_FONT,
  // FONT_COLORS, the system texts and T_OVERALL.
  void Read(QRdrNode* block) override;
  // The widgets at the MFD's corner, once.
  void AttachAt(int mfd_x, int mfd_y);
  // The mission's damage order: each part twice, shuffled.
  static void DrawOrder();
  // health: 1.0 intact.
  void SetHealth(float health);
  // The automatic return runs, then the page draws.
  void Update(float dt) override;

  struct Part {
    CTwoDControl control;
    QImgImage* damaged = nullptr;   // owned
    QImgImage* destroyed = nullptr;  // owned
    int32_t x = 0, y = 0;
  };
  struct System {
    CTwoDText text;
    int32_t x = 0, y = 0;
  };

  int32_t saved_page = 0;
  int32_t active = 0;
  int32_t return_pending = 0;
  float return_time = 0;
  int32_t x = 0, y = 0;
  int32_t idiot_level = 0;
  CTwoDControl background;
  QImgImage* background_image = nullptr;  // owned
  Part parts[HUD_DAMAGE_PARTS];
  System systems[HUD_DAMAGE_SYSTEMS];
  uint32_t good = 0, warn = 0, danger = 0;
  CTwoDText overall;
  int32_t overall_x = 0, overall_y = 0;
  HudFont font;

};

// The part keys and the system keys, in their orders.
extern const char* const kHudDamagePartKeys[HUD_DAMAGE_PARTS];
extern const char* const kHudDamageSystemKeys[HUD_DAMAGE_SYSTEMS];
