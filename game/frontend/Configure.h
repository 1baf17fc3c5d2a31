// The configure page: the display mode, the driver, three sound and detail
// cycles and two volume sliders. Built at every enter, deleted at exit; the
// resolution and the driver show what is in effect, and a click on either
// shows the next item and applies it.
#pragma once
#include "game/frontend/FrontendScreens.h"
#include "game/frontend/Options.h"
#include "qTwoD/CTwoDSlider.h"

class CConfigureScreen : public CTwoDScreen {
 public:
  explicit CConfigureScreen(int vmode);

  CTwoDActionButton back, reset;
  CPageCycleButton resolution, driver, music, effects, lighting;
  // Both start at 67 and change nothing.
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
// The item of a video mode; the first for a mode no item has.
int ConfigureVideoModeItem(int mode);

void PushConfigureState();

// After the video opened a mode (at the start and at a change): the span
// buffer, the renderer's target on the back buffer, both pages black, and a
// line in the output log naming the renderer and the mode.
void PrepareVideoMode();
// At the start of every road into a flight (the first load and every later
// one): the mode the player chose is opened when it is not the one running,
// the rectangles, the pointer's area and the bound nodes follow it, and the
// HUD is closed for the load to build for the mode. A mode that cannot open
// is reported and the running one kept, as the choice too.
void ApplyChosenVideoMode();
