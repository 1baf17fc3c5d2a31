// The lives counter: icons and a count text. This build sets no icon
// images and never attaches the counter to a drawn group.
#pragma once
#include <cstdint>

#include "game/hud/CHudElement.h"
#include "qTwoD/CTwoDControl.h"
#include "qTwoD/CTwoDText.h"

class CHudLives : public CHudElement {
 public:
  enum { kIcons = 4 };
  CHudLives();
  void SetCount(int n);

  CTwoDControl icons[kIcons];
  CTwoDText count_text;
  int32_t lives = 0;
  int32_t icon_count = 0;
};
