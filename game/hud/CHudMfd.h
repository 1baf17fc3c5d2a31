// The multi-function display: a framed area of the HUD that shows one of
// four pages, the page pair being one for all views. Each view's MFD has its
// own stores, damage and objective-list pages; the map page is the HUD's one.
#pragma once
#include <cstdint>

#include "game/hud/CHudDamagePage.h"
#include "game/hud/CHudElement.h"
#include "game/hud/CHudObjListPage.h"
#include "game/hud/CHudStoresPage.h"
#include "qTwoD/CTwoDControl.h"

class CHudMapPage;

enum { HUD_MFD_STORES = 0, HUD_MFD_DAMAGE = 1, HUD_MFD_OBJECTIVES = 2, HUD_MFD_MAP = 3, HUD_MFD_PAGES = 4 };

// The page shown by every view's MFD, and the one before the last change.
struct HudMfdState {
  int32_t page = HUD_MFD_MAP;
  int32_t prev_page = HUD_MFD_STORES;
};
extern HudMfdState g_hud_mfd;

class CHudMfd : public CHudElement {
 public:
  CHudMfd();
  ~CHudMfd() override;
  CHudMfd(const CHudMfd&) = delete;
  CHudMfd& operator=(const CHudMfd&) = delete;

  // POSITION, HILITE, DIMS, the page blocks, then the mode blocks the same.
  void Read(QRdrNode* block) override;
  // The pages laid out at the MFD's corner; the map page starts current.
  void Attach() override;
  // Only the current page runs (and draws); nothing while hidden.
  void Update(float dt) override;
  void Show() override;
  void Hide() override;
  // The map page takes the frame inside the MFD; the stores page refreshes.
  void FitMap();

  int32_t x = 0, y = 0, width = 0, height = 0;
  CTwoDControl hilite;
  QImgImage* hilite_image = nullptr;  // owned
  CHudDamagePage damage_page;
  CHudStoresPage stores_page;
  CHudObjListPage obj_list_page;
  CHudMapPage* map_page = nullptr;  // the HUD's, set by the view
  CHudElement* pages[HUD_MFD_PAGES] = {};
  int32_t map_fits = 0;
};
