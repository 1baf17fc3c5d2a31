// The pilot-log page and its state.
#include "game/frontend/PilotLog.h"

#include "app/shell/CQGameApp.h"
#include "game/frontend/Frontend.h"
#include "game/settings/Settings.h"
#include "qInput/qInput.h"
#include "qVideo/qVideo.h"

CPilotLogState g_pilot_log_state;

CPilotLogScreen::CPilotLogScreen(int vmode) : CTwoDScreen(vmode) {
  if (Load("dialog.qrd", "PILOTLOG", 0)) {
    BindButton(&save_log, "SAVELOG_BTN");
    BindButton(&print_log, "PRINTLOG_BTN");
    BindButton(&done, "DONE_BTN");
  }
  EndLoad();
  SetChildFlags(0);
  SetCursor(&screen_cursor);
}

CTwoDScreen* CPilotLogState::Build() { return new CPilotLogScreen(GetVMode()); }

int CPilotLogState::Tick() { return StillTick(); }

void PushPilotLogState() {
  if (g_frontend.app) g_frontend.app->PushState(&g_pilot_log_state, 0);
}
