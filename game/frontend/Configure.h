// The configure page: the display mode, the driver, three sound and detail
// cycles and two volume sliders. Built at every enter, deleted at exit.
#pragma once
#include "game/frontend/FrontendScreens.h"
#include "game/frontend/Options.h"
#include "qTwoD/CTwoDSlider.h"

class CConfigureScreen : public CTwoDScreen {
 public:
  explicit CConfigureScreen(int vmode);

  CTwoDActionButton back, reset;
  CPageCycleButton resolution, driver, music, effects, lighting;
  CTwoDSlider cd_volume, sfx_volume;
};

class CConfigureState : public CScreenState {
 public:
  CConfigureState() { loads_sounds = 1, build_every_enter = 1; }
  void Exit() override { ScreenStateExitDelete(); }
  CConfigureScreen* Page() const { return static_cast<CConfigureScreen*>(screen); }

 protected:
  CTwoDScreen* Build() override;
};
extern CConfigureState g_configure_state;

// The video mode that "RESOLUTION" sets for its item; 0 for none.
int ConfigureItemVideoMode(int item);

void PushConfigureState();
