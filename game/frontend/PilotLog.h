// The pilot-log page over the debrief: its section's page and three buttons.
#pragma once
#include "game/frontend/FrontendScreens.h"

class CPilotLogScreen : public CTwoDScreen {
 public:
  explicit CPilotLogScreen(int vmode);
  // Save and print give the click feedback only; done goes back.
  CTwoDActionButton save_log{PlainButtonClick}, print_log{PlainButtonClick}, done{BackButtonClick};
};

class CPilotLogState : public CScreenState {
 public:
  // Input, then the page updated with no time passing, then shown.
  int Tick() override;

 protected:
  CTwoDScreen* Build() override;
};

extern CPilotLogState g_pilot_log_state;
