// The MFD's stores page: the aircraft's outline with a silhouette and a tag
// on each of nine pylons, the rounds left on each, the guns' ammunition, the
// chaff and flares, and the selected gun's and weapon's names, the pylon
// that fires next highlighted. The values are shared by every view's page.
#pragma once
#include <cstdint>
#include <string>

#include "game/hud/CHudElement.h"
#include "game/hud/HudLayout.h"
#include "qTwoD/CTwoDControl.h"
#include "qTwoD/CTwoDPrimitives.h"
#include "qTwoD/CTwoDText.h"

class CHudCurrentWeapons;

// Stations: 0 and 1 the guns, 2-6 the weapon stations, 7 chaff, 8 flares.
enum { HUD_STATIONS = 9, HUD_STATION_CHAFF = 7, HUD_STATION_FLARES = 8, HUD_PYLONS = 9 };
enum { HUD_STORES_LINES = 7, HUD_STORES_LINE_POINTS = 6, HUD_STORES_SILHOUETTES = 8, HUD_SILHOUETTE_POINTS = 7 };
// The names as the page keeps them.
enum { HUD_STATION_LONG_NAME = 28, HUD_STATION_SHORT_NAME = 11, HUD_STATION_TAG = 7 };

struct HudStoresState {
  int32_t counts[HUD_STATIONS] = {};
  int32_t flags[HUD_STATIONS] = {};  // set: the station's silhouettes show
  std::string long_names[HUD_STATIONS], short_names[HUD_STATIONS], tags[HUD_STATIONS];
  int32_t selected_gun = 0;      // 0 or 1
  // 2-8 once one is selected; never a gun's number, so a gun's count never
  // selects that gun.
  int32_t selected_station = -1;
};
extern HudStoresState g_hud_stores;

class CHudStoresPage : public CHudElement {
 public:
  CHudStoresPage();
  ~CHudStoresPage() override;
  CHudStoresPage(const CHudStoresPage&) = delete;
  CHudStoresPage& operator=(const CHudStoresPage&) = delete;

  // The WEAPON2 block.
  void Read(QRdrNode* block) override;
  // The widgets at the page origin (POSITION from the MFD's corner), once.
  void Layout(int mfd_x, int mfd_y);
  // The timed display runs out, then the page draws.
  void Update(float dt) override;
  // Every widget from the shared values.
  void Refresh();
  // Stations outside 0-8 are ignored by each.
  void Select(int station);
  void SetCount(int station, int count);
  // The names and flag already stored in the shared values.
  void SetNames(int station);

  // A bitmap-font label in colour index 7 (8 highlighted).
  struct Label : CTwoDLabel {
    Label() : CTwoDLabel(nullptr, 0, 0, kNormalFont) {}
  };
  enum { kNormalFont = 7, kHighlightFont = 8 };
  struct Point {
    int32_t x = 0, y = 0;
  };

  CHudCurrentWeapons* current_weapons = nullptr;  // the view's, set by the view
  Point position;
  CTwoDControl background;
  QImgImage* background_image = nullptr;  // owned
  CTwoDPolyline outline[HUD_STORES_LINES];
  CTwoDPolyline silhouettes[HUD_STORES_SILHOUETTES];
  Label tags[HUD_PYLONS];
  Label chaff, flares;
  Label pylon_counts[HUD_PYLONS - 1];  // pylons 0-3 and 5-8
  Label gun_ammo[2];
  CTwoDText arm_title, current_gun, current_weapon;

  // The keys' values.
  Point lines[HUD_STORES_LINES][HUD_STORES_LINE_POINTS];
  int32_t line_points[HUD_STORES_LINES] = {};
  int32_t line_count = 0;
  Point missile_large[HUD_SILHOUETTE_POINTS], missile_small[HUD_SILHOUETTE_POINTS];
  Point missile_pos[HUD_STORES_SILHOUETTES];
  uint32_t lines_pixel = 0, select_pixel = 0;
  Point station_text_pos[HUD_PYLONS];
  Point gun_ammo_pos, chaff_pos, flare_pos, arm_pos, cur_gun_pos, cur_mis_pos;
  HudFont arm_font;
  uint32_t arm_rgb = 0;
  int32_t laid_out = 0;

  int32_t timed = 0;
  float time_left = 0;

 private:
  // The count label and silhouette of a pylon, null for the centre pylon.
  Label* CountLabel(int pylon);
  CTwoDPolyline* Silhouette(int pylon);
  void ShowPylon(int pylon, int tag, int count_shown, int silhouette);
  void Normal(int station);
};
