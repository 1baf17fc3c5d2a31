// The pilot-log page over the debrief: the pilot's flights of the campaign,
// saved as a text file on request, and the way back.
#pragma once
#include <string>

#include "game/frontend/FrontendScreens.h"
#include "game/mission/PilotFile.h"
#include "qTwoD/CTwoDText.h"

class CPilotLogScreen : public CTwoDScreen {
 public:
  explicit CPilotLogScreen(int vmode);
  // The current pilot's name and results, one line each.
  void Fill();
  // Save writes the log beside the pilot's file; there is no printing, so
  // print stays disabled; done goes back.
  CTwoDActionButton save_log, print_log{PlainButtonClick}, done{BackButtonClick};
  CTwoDText pilot, flights[kCampaignLength], saved;
};

// The log's lines: the pilot, then each campaign mission with its result.
std::string PilotLogLine(int position);
std::string PilotLogText();
// The file Save Log writes: "SavedGames/NAME.log".
std::string PilotLogFile();

class CPilotLogState : public CScreenState {
 public:
  int Enter() override;
  // Input, then the page updated with no time passing, then shown.
  int Tick() override;
  CPilotLogScreen* Page() const { return static_cast<CPilotLogScreen*>(screen); }

 protected:
  CTwoDScreen* Build() override;
};

extern CPilotLogState g_pilot_log_state;
