// Page 2 of the MFD: the mission's navigation markers as two-line rows
// (kind, name, range and bearing) coloured by kind, with a green box round
// the selected marker's row.
#pragma once
#include <cstdint>

#include "game/hud/CHudElement.h"
#include "game/hud/HudLayout.h"
#include "qTwoD/CTwoDControl.h"
#include "qTwoD/CTwoDPrimitives.h"
#include "qTwoD/CTwoDText.h"

struct QImgImage;

enum { HUD_OBJLIST_ROWS = 12, HUD_OBJLIST_SHOWN = 7 };

class CHudObjListPage : public CHudElement {
 public:
  CHudObjListPage();
  ~CHudObjListPage() override;
  CHudObjListPage(const CHudObjListPage&) = delete;
  CHudObjListPage& operator=(const CHudObjListPage&) = delete;

  // POSITION, BACKGROUND, TEXT_FONT.
  void Read(QRdrNode* block) override;
  // At the MFD's corner; the rows take the font.
  void AttachAt(int mfd_x, int mfd_y);
  // Lays out, fills and draws the rows.
  void Update(float dt) override;
  // The rows filled from the marker list; the highlight round the
  // selected one's row, hidden when no listed marker is selected.
  void Fill();

  struct Row {
    CTwoDText kind_text, name_text, range_text, heading_text;
  };

  int32_t position[2] = {};  // POSITION, relative to the MFD
  int32_t x = 0, y = 0;      // on the screen
  int32_t mfd_x = 0, mfd_y = 0;
  CTwoDControl background;
  QImgImage* background_image = nullptr;  // owned
  HudFont font;
  Row rows[HUD_OBJLIST_ROWS];
  QVidRect area = {};
  CTwoDPolyline highlight;
  QVidRect row_box = {};

 private:
  void LayOut();
};
