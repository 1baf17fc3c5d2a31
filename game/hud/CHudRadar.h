// The radar scope: every vehicle within the selected range around the own
// aircraft, heading up, as a symbol by side and kind; the missiles in
// flight; two range rings, the lock-on ring and the range text; and a
// wobbling, noisy picture while jammed. Every view owns one; they share the
// HUD's one contact table.
#pragma once
#include <cstdint>
#include <string>

#include "game/hud/CHudElement.h"
#include "game/hud/CHudSymbols.h"
#include "game/hud/HudFacts.h"
#include "game/hud/HudLayout.h"
#include "qMath/qMath.h"
#include "qTwoD/CTwoDControl.h"
#include "qTwoD/CTwoDOffscreenGroup.h"

struct CVehicle;

enum { HUD_RADAR_CONTACTS = 100, HUD_RADAR_MISSILES = 100, HUD_RADAR_RANGES = 3 };
// World units in one nautical mile.
inline constexpr float kHudRadarUnitsPerMile = 185.2f;

struct RadarContact {
  Vec3 position;  // the vehicle's target point
  float heading = 0;
  int32_t domain = 0;
  int32_t team = 0;
  bool locked = false;
};

struct RadarContactTable {
  CVehicle* own_vehicle = nullptr;
  float ranges[HUD_RADAR_RANGES] = {5 * kHudRadarUnitsPerMile, 10 * kHudRadarUnitsPerMile,
                                    20 * kHudRadarUnitsPerMile};
  int32_t range_index = 0;
  int32_t min_range_index = 0;
  int32_t contact_count = 0;
  RadarContact contacts[HUD_RADAR_CONTACTS];
  CVehicle* locked_vehicle = nullptr;
  float lock_blink_time = 0;
  int32_t lock_blink_phase = 1;
  float jamming = 0;  // 0..1
  uint32_t noise_colours[3] = {};
};

// "%.1f" of n - 0.05 below 3 nautical miles, else "%d" of the rounded miles.
std::string HudRadarRangeText(float range);
// "%+d" of the height difference (world units) in thousands of feet.
std::string HudRadarAltitudeLabel(float height_difference);

class CHudRadar : public CHudElement {
 public:
  CHudRadar();
  ~CHudRadar() override;
  CHudRadar(const CHudRadar&) = delete;
  CHudRadar& operator=(const CHudRadar&) = delete;

  void Read(QRdrNode* block) override;
  void Attach() override;
  void Detach() override;
  void Show() override;
  void Hide() override;
  void Update(float dt) override;

  void RangeUp();
  void RangeDown();
  void SetMinRange(int index);
  // Rings and range text for the selected range.
  void Refresh();
  // This frame's contacts into the table.
  void GatherContacts();
  // The symbols, missiles and lock-on ring placed for the table.
  void Place();

  RadarContactTable* table = nullptr;
  CTwoDOffscreenGroup scope_group;
  CTwoDControl scope_control;
  CTwoDControl background_control;
  CTwoDControl hilite_control;
  int32_t position[2] = {};
  int32_t screen_centre[2] = {};
  int32_t image_centre[2] = {};
  int32_t pixel_radius = 60;
  CHudSymbol contact_symbols[HUD_RADAR_CONTACTS];
  CHudSymbol missile_symbols[HUD_RADAR_MISSILES];
  int32_t shown_contacts = 0;  // the symbols shown last frame
  uint32_t label_colour = 0xFFFFFF;
  HudFont label_font;
  enum {
    ALLIED_A, EMEMY_A_L, EMEMY_A_UL, ALLIED_S, ENEMY_G, P_OBJECTIVE, S_OBJECTIVE, ENEMY_S, HS_MISSILE,
    R_MISSILE, MY_MISSILE, kSymbolColours
  };
  uint32_t symbol_colours[kSymbolColours] = {};
  int32_t range_text_offset[2] = {};
  uint32_t range_text_colour = 0xFFFFFF;
  HudFont range_text_font;
  // An outline circle.
  class Ring : public CTwoDCircle {
   public:
    void Render() override;
  };
  Ring rings[3];
  uint32_t ring_colour = 0;
  Ring lock_ring;
  QImgImage* scope_image = nullptr;
  CTwoDFlashText jamming_text;
  std::string jamming_string;
  uint32_t jamming_colour = 0xFFFFFF;
  HudFont jamming_font;
  float jamming_flash_rate = 0.5f;
  CTwoDText range_text;
  std::string background_name, hilite_name;
  float read_ranges[HUD_RADAR_RANGES] = {5, 10, 20};  // nautical miles
  int32_t ranges_read = 0;
  int32_t laid_out = 0;  // a RADAR block was read

 private:
  void PlaceAt(float dx, float dz, float heading, CHudSymbol* symbol);
  float Range() const;
};
