// The confirmation page and the lobby page with their states.
#include "game/frontend/Multiplayer.h"

#include "app/shell/CQGameApp.h"
#include "game/frontend/Frontend.h"
#include "game/settings/Settings.h"
#include "qUtil/qUtlString.h"
#include "qVideo/qVideo.h"

char g_multi_exit_text[kMultiExitTextSize] = {};
CMultiExitState g_multi_exit_state;
CMultiplayerState g_multiplayer_state;

namespace {

constexpr char kDialogFile[] = "dialog.qrd";

// The page goes before the main menu comes: nothing under the menu is left
// that could take a click meant for another page.
void yesClick(CTwoDButton* b) {
  PlainButtonClick(b);
  // Leaving a network game's mission leaves its session too.
  if (GetNetwork()) LeaveNetGame();
  if (g_frontend.app) g_frontend.app->PopState(0);
  LeaveToMainMenu();
}

// The page below redraws itself for the 1.
void noClick(CTwoDButton* b) {
  if (g_frontend.app) g_frontend.app->PopState(1);
  PlainButtonClick(b);
}

void playClick(CTwoDButton* b) {
  PlainButtonClick(b);
  g_multiplayer_state.pending = CMultiplayerState::kJoinDialog;
}

void newSessionClick(CTwoDButton* b) {
  PlainButtonClick(b);
  g_multiplayer_state.pending = CMultiplayerState::kHostDialog;
}

}  // namespace

void MultiExitOrigin(int vmode, int* x, int* y) {
  switch (vmode) {
    case 2:
    case 4: *x = 0, *y = 108; break;
    case 3:
    case 5: *x = 124, *y = 148; break;
    case 6: *x = 236, *y = 208; break;
    case 7: *x = 316, *y = 292; break;
    default: break;
  }
}

// The lobby stands where the main menu does.
void MultiplayerOrigin(int vmode, int* x, int* y) { MainMenuOrigin(vmode, x, y); }

void ShowMultiExit(const char* text) {
  qUtlStringCopy(g_multi_exit_text, text ? text : "", sizeof g_multi_exit_text);
  if (g_frontend.app) g_frontend.app->PushState(&g_multi_exit_state, 0);
}

void ShowMultiplayerScreen() {
  g_multiplayer_state.pending = CMultiplayerState::kNothing;
  if (g_frontend.app) g_frontend.app->PushState(&g_multiplayer_state, 0);
}

// ---- The confirmation ----

CMultiExitScreen::CMultiExitScreen(int vmode) : CTwoDScreen(vmode), yes(yesClick), no(noClick) {
  MultiExitOrigin(vmode, &origin_x, &origin_y);
  if (Load(kDialogFile, "MULTIEXIT", 0)) {
    BindButton(&yes, "YES_BTN");
    BindButton(&no, "NO_BTN");
    BindPrimitive(&message, "MESSAGE");
  }
  FinishScreenLoad(this);
  message.SetText(g_multi_exit_text);
}

CMultiExitState::CMultiExitState() {
  loads_sounds = 1;
  build_every_enter = 1;
}

CTwoDScreen* CMultiExitState::Build() { return new CMultiExitScreen(GetVMode()); }

// ---- The lobby ----

CMultiplayerScreen::CMultiplayerScreen(int vmode)
    : CTwoDScreen(vmode), back(BackButtonClick), play(playClick), new_session(newSessionClick) {
  MultiplayerOrigin(vmode, &origin_x, &origin_y);
  if (Load(kDialogFile, "MULTIPLAYER", 0)) {
    BindButton(&back, "BACK_BTN");
    BindButton(&play, "PLAY_BTN");
    BindButton(&new_session, "NEW_SESS_BTN");
  }
  FinishScreenLoad(this);
}

CMultiplayerState::CMultiplayerState() {
  loads_sounds = 1;
  build_every_enter = 1;
}

CTwoDScreen* CMultiplayerState::Build() { return new CMultiplayerScreen(GetVMode()); }

int CMultiplayerState::Tick() {
  CScreenState::Tick();
  const Pending asked = pending;
  pending = kNothing;
  if (asked == kNothing) return 0;
  if (asked == kJoinDialog) RunJoinDialog();
  else RunHostDialog(DefaultPlayerName(), "");
  // The dialog drew over the page: all of it again, unless the page is
  // already on its way out.
  if (screen && screen->active) {
    qVidLockBack();
    screen->MarkAllDirty();
    qVidUnlockBack();
  }
  return 0;
}
