// The page states, the main menu and the closing image.
#include "game/frontend/FrontendScreens.h"

#include "app/shell/CQGameApp.h"
#include "game/frontend/Commands.h"
#include "game/frontend/Configure.h"
#include "game/frontend/Debrief.h"
#include "game/frontend/Frontend.h"
#include "game/frontend/Loadout.h"
#include "game/frontend/Options.h"
#include "game/frontend/NewGame.h"
#include "game/frontend/PilotLog.h"
#include "game/hud/Hud.h"
#include "game/mission/Mission.h"
#include "game/settings/Settings.h"
#include "game/vehicles/CameraViews.h"
#include "game/world/World.h"
#include "platform/plat_stream.h"
#include "platform/plat_time.h"
#include "platform/plat_window.h"
#include "qError/qError.h"
#include "qImage/qImage.h"
#include "qImage/qImgTexture.h"
#include "qInput/qInput.h"
#include "qRender/qRender.h"
#include "qSound/qSound.h"
#include "qUtil/qLoc.h"
#include "qUtil/qUtlPath.h"
#include "qUtil/qUtlTimer.h"
#include "qVideo/qVideo.h"

// Runs the 2D pages as states on the application's stack: entering one saves the swap mode, aims
// the renderer at the back buffer and pushes an empty command map, and leaving it undoes the swap
// and map changes. Between the two, a tick polls input, filters stale clicks, updates the screen
// under the back buffer's lock and presents. Button clicks arrive inside that update and mostly
// push or pop states through g_frontend.app. The main menu keeps three screens and picks one by
// g_main_menu_mode, which must be set before its state is pushed. The mission-load helpers run in
// the order begin, load, player check, report.
FrontendLinks g_frontend;
int g_main_menu_mode = 0;
// One-shot: a mission restart sets it, and the next main-menu tick that reaches its present clears
// it instead of flipping.
int g_main_menu_skip_present = 0;
CMainMenuState g_main_menu_state;
CTimedImageState g_timed_image_state;
QSndVoice* g_intro_music = nullptr;



namespace {

constexpr char kDialogFile[] = "dialog.qrd";
constexpr char kDialogImages[] = "..\\data\\common\\images\\dialog\\shared";
constexpr int kMsgLeaveMission = 36989;
constexpr int kKeyEscape = 1;

uint64_t nowMs() { return g_frontend.now_ms ? g_frontend.now_ms() : platTimeMicros() / 1000; }

void push(CQGameState* s) {
  // Without an application the request is dropped, and so is a null state, so a link that was not
  // filled in makes its button do nothing here.
  if (g_frontend.app && s) g_frontend.app->PushState(s, 0);
}
void pop() {
  if (g_frontend.app) g_frontend.app->PopState(0);
}
void freePausedSounds() {
  if (g_frontend.free_paused_sounds) g_frontend.free_paused_sounds();
}

// The renderer draws into the back buffer (or the render buffer) within the Window.
void targetWindow(bool on_render) {
  const ViewRect* w = GetWindow();
  const QVidRect r = {w->left, w->top, w->right, w->bottom};
  if (on_render) qRndrSetTarget(qVidGetRenderPixels(), &r, w->depth, qVidGetRenderPitch());
  else qRndrSetTarget(qVidGetBackPixels(), &r, w->depth, qVidGetBackPitch());
}

// Swapping off, one page; the previous swap mode.
int goSinglePage() {
  const int saved = qVidSetSwapMode(0);
  qTwoDSetDoubleBuffered(0);
  return saved;
}
void restoreSwap(int saved) {
  qTwoDSetDoubleBuffered(saved);
  qVidSetSwapMode(saved);
}

// One frame of a screen: input, the dirty elements drawn, then the page shown
// unless the flag asks to skip one flip.
void drawFrame(CTwoDScreen* screen, int* skip_present, StaleClickGuard* guard) {
  qUtlTimerUpdate();
  qInPoll(0);
  guard->Filter();
  if (screen) {
    qVidLockBack();
    screen->Update(qutl_frame_time);
    qVidUnlockBack();
  }
  // The flag is spent by the frame it suppresses; the frame after it presents again.
  if (*skip_present) *skip_present = 0;
  else qVidPresent(nullptr, nullptr, 1, 1);
}

void redraw(CTwoDScreen* s, StaleClickGuard* guard) {
  qVidLockBack();
  s->SetActive(1);
  s->SetCursor(&s->screen_cursor);
  // Another page may have drawn over this one, so everything is redrawn, not just what changed
  // since it was last active.
  s->MarkAllDirty();
  guard->Resume(s);
  qVidUnlockBack();
}

void deactivateDrawingBackdrop(CTwoDScreen* s) {
  qVidLockBack();
  s->SetActive(0);
  // The backdrop without its controls stays in the back buffer for whatever page comes on top.
  s->DrawBackdrop();
  qVidUnlockBack();
}

// ---- Main-menu button actions ----

void newGameClick(CTwoDButton* b) {
  PlainButtonClick(b);
  push(&g_new_game_state);
}
void multiplayerClick(CTwoDButton* b) {
  PlainButtonClick(b);
  ShowMultiplayerScreen();
}
void configureClick(CTwoDButton* b) {
  PlainButtonClick(b);
  PushOptionsState();
}
void commandsClick(CTwoDButton* b) {
  PlainButtonClick(b);
  PushCommandsState();
}
void creditsClick(CTwoDButton* b) {
  PlainButtonClick(b);
  PushCreditsState();
}
void instantActionClick(CTwoDButton* b) {
  PlainButtonClick(b);
  GoToInstantAction(0);
}
void resumeClick(CTwoDButton* b) {
  // Escape on the in-mission menu reaches this action too, so the test also keeps that key from
  // popping the menu with no mission under it.
  if (!g_mission.loaded) return;
  PlainButtonClick(b);
  pop();
}
void resumeActionClick(CTwoDButton* b) {
  PlainButtonClick(b);
  pop();
}
void restartMissionClick(CTwoDButton* b) {
  // Nothing to restart without a mission: the menu stays.
  if (!g_mission.loaded) return;
  PlainButtonClick(b);
  // The click runs inside the menu's update, which holds the back buffer locked. The lock is let
  // go for the HUD shutdown and the load, and taken again before any return, because the tick
  // unlocks it afterwards.
  qVidUnlockBack();
  CloseHud();
  MissionLoadBegin();
  const bool flies = MissionLoadFlies(MissionPlacedPlayer(g_mission.Restart()));
  qVidLockBack();
  // The failure has been reported and the quit posted by now; the menu stays on the stack until
  // the program ends.
  if (!flies) return;
  // The menu's update is still running, and its present would otherwise put the menu on show once
  // more after the restart.
  g_main_menu_skip_present = 1;
  freePausedSounds();
  pop();
}
// The confirmation page decides: its yes leads to the start menu.
void mainMenuClick(CTwoDButton* b) {
  PlainButtonClick(b);
  // The menu goes first, so a confirmation page lies directly over what was under the menu and a
  // "no" goes back there.
  pop();
  ShowMultiExit(QLocMessage(kMsgLeaveMission));
}
void quitClick(CTwoDButton*) {
  freePausedSounds();
  pop();
  if (g_frontend.app) g_frontend.app->quitting = 1;
  // The closing image takes the menu's place on the stack. With -1 seconds it waits the default
  // 10000 ms, then g_frontend.quit replaces it.
  ShowTimedImage(g_frontend.quit, 1, -1);
}

}  // namespace

// ---- Shared button actions ----

void BackButtonClick(CTwoDButton* button) {
  pop();
  PlainButtonClick(button);
}

void PlainButtonClick(CTwoDButton* button) {
  // The qualified name skips the virtual call. An action button's OnClick runs its action, and
  // most actions call this function, so a virtual call here would recurse without end.
  if (button) button->CTwoDButton::OnClick();
}

void FinishScreenLoad(CTwoDScreen* s) {
  s->EndLoad();
  s->SetChildFlags(0);
  s->SetCursor(&s->screen_cursor);
}

// ---- Clicks a page did not see pressed ----

void StaleClickGuard::Resume(CTwoDScreen* screen) {
  // For example, with left = 1 the guard arms, the update sees 0 and 0, and left is 1 again
  // afterwards, so the next page resumed in the same frame arms itself as well.
  QInMouseState* m = qInGetMouseState();
  if (!m) {
    screen->Update(0.0f);
    return;
  }
  // Each page resumed on the way down a stack sees the same state: each
  // arms itself, so the buttons are given back once the update is done.
  const int32_t left = m->left, right = m->right;
  held = (left | right) != 0;
  m->left = m->right = 0;
  screen->Update(0.0f);
  m->left = left;
  m->right = right;
}

void StaleClickGuard::Filter() {
  QInMouseState* m = held ? qInGetMouseState() : nullptr;
  if (!m) return;
  // The buttons are cleared below even on the poll that disarms the guard, so the page does not
  // see the release either; it gets the mouse back from the next poll.
  if (!((m->left | m->right) & 3)) held = 0;  // up, or let go in this poll
  m->left = m->right = 0;
}

// ---- The page pattern ----

CScreenState::~CScreenState() {
  // The screen is deactivated before it is deleted, since Destroy itself does not do that.
  if (screen) screen->SetActive(0);
  Destroy();
}

void CScreenState::Create() {
  // A screen already built is kept even if the display mode has changed since; Enter compares the
  // modes and rebuilds it.
  if (!screen) {
    screen = Build();
    built_vmode = GetVMode();
  }
  screen->SetActive(0);
  created = 1;
}

CTwoDScreen* CScreenState::Rebuild(CTwoDScreen* old) {
  // The old screen is gone before the new one is built, so an override that carries choices over
  // has to read them before it deletes.
  delete old;
  return Build();
}

void CScreenState::Destroy() {
  delete screen;
  screen = nullptr;
  created = 0;
}

int CScreenState::Enter() {
  // A fresh entry owes nothing to an earlier resume, so a guard left armed is dropped.
  stale_click.held = 0;
  saved_swap_mode = goSinglePage();
  targetWindow(false);
  if (loads_sounds) qSndLoadSet("DIALOG");
  // Pairs with the pop in ScreenStateExit, as the saved swap mode does with its restore. Suspend
  // and resume touch neither, so every Enter needs exactly one exit.
  qInPushCommandMap(nullptr);
  if (build_every_enter || !screen) {
    delete screen;
    screen = Build();
    built_vmode = GetVMode();
  } else if (built_vmode != GetVMode()) {
    // Rebuild deletes the old screen, so the pointer it returns must replace the member at once.
    screen = Rebuild(screen);
    built_vmode = GetVMode();
  }
  screen->SetActive(1);
  return 1;
}

int CScreenState::Tick() {
  drawFrame(screen, &skip_present, &stale_click);
  return 0;
}

void CScreenState::ScreenStateExit() {
  if (screen) {
    qVidLockBack();
    screen->SetActive(0);
    qVidUnlockBack();
  }
  // Key presses left over from this page are not passed on to the state that follows.
  qInKbdFlush();
  qInPopCommandMap();
  restoreSwap(saved_swap_mode);
}

void CScreenState::ScreenStateExitDelete() {
  ScreenStateExit();
  Destroy();
}

int CScreenState::StillTick() {
  qInPoll(0);
  stale_click.Filter();
  if (screen) {
    qVidLockBack();
    screen->Update(0.0f);
    qVidUnlockBack();
  }
  // Unlike Tick, this presents every time and leaves skip_present as it is.
  qVidPresent(nullptr, nullptr, 1, 1);
  return 0;
}

void CScreenState::ScreenStateSuspend() {
  if (screen) deactivateDrawingBackdrop(screen);
}

void CScreenState::ScreenStateResume(int p) {
  // Any other value of p leaves the screen inactive and undrawn.
  if (screen && p == 0) redraw(screen, &stale_click);
}


// ---- The main menu ----

void MainMenuOrigin(int vmode, int* x, int* y) {
  // A mode not listed leaves both outputs untouched, so the caller's values must already be
  // usable.
  switch (vmode) {
    case 2:
    case 4: *x = 0, *y = -40; break;
    case 3:
    case 5: *x = 0, *y = 0; break;
    case 6: *x = 112, *y = 60; break;
    case 7: *x = 192, *y = 144; break;
    default: break;
  }
}

void CResumeMissionButton::Update(float dt) {
  // Hidden and deaf while no mission is loaded.
  Show(g_mission.loaded ? 1 : 0);
  if (g_mission.loaded) CTwoDActionButton::Update(dt);
}

CMainMenuScreen::CMainMenuScreen(int mode, int vmode)
    : CTwoDScreen(vmode),
      mode(mode),
      resume_mission(resumeClick),
      new_game(newGameClick),
      instant_action(instantActionClick),
      multiplayer(multiplayerClick),
      commands(commandsClick),
      quit(quitClick),
      restart_mission(restartMissionClick),
      resume_action(resumeActionClick),
      restart_action(PlainButtonClick),
      configure(configureClick),
      main_menu(mainMenuClick),
      plain2(PlainButtonClick),
      credits(creditsClick) {
  MainMenuOrigin(vmode, &origin_x, &origin_y);
  static const char* const kSections[] = {"MAINMENU0", "MAINMENU1", "MAINMENU2"};
  // A mode outside 0 to 2 is stopped before it can index the section names. Such a screen, or one
  // whose section fails to load, has no button bound but is still finished below.
  if (mode >= 0 && mode <= 2 && Load(kDialogFile, kSections[mode], 0)) {
    const struct {
      CTwoDButton* button;
      const char* name;
    } binds[] = {{&new_game, "NEWGAME_BTN"},         {&multiplayer, "MULTI_BTN_DEMO"},
                 {&configure, "CONFIGURE_BTN"},      {&quit, "QUIT_BTN"},
                 {&credits, "CREDITS_BTN"},          {&resume_mission, "RESUME_MISSION_BTN"},
                 {&restart_mission, "RESTART_MISSION_BTN"}, {&main_menu, "MAINMENU_BTN"},
                 {&resume_action, "RESUME_ACT_BTN"}, {&restart_action, "RESTART_ACT_BTN"},
                 {&commands, "COMMANDS_BTN"},        {&instant_action, "INSTANT_ACTION_BTN"}};
    for (const auto& b : binds) BindButton(b.button, b.name);
  }
  FinishScreenLoad(this);
}

CMainMenuState::~CMainMenuState() { DestroyScreens(); }

void CMainMenuState::CreateScreens() {
  // The mode is noted only for a new set, so a screen added to an existing set is built for the
  // same mode as the others. Once all three exist the call changes nothing, which lets Tick make
  // it every frame.
  if (!created) built_vmode = GetVMode();
  for (int m = 0; m < 3; ++m)
    if (!screens[m]) {
      screens[m] = new CMainMenuScreen(m, built_vmode);
      screens[m]->SetActive(0);
    }
  created = 1;
}

void CMainMenuState::DestroyScreens() {
  for (CMainMenuScreen*& s : screens) {
    if (s) s->SetActive(0);
    delete s;
    s = nullptr;
  }
  created = 0;
  // No screen is active now, so the next tick activates the current one after a rebuild.
  active_mode = -1;
}

CMainMenuScreen* CMainMenuState::Current() const {
  // Null for a mode outside 0 to 2 and for a screen not built; callers test the result.
  return g_main_menu_mode >= 0 && g_main_menu_mode < 3 ? screens[g_main_menu_mode] : nullptr;
}

int CMainMenuState::Enter() {
  qSndLoadSet("DIALOG");
  saved_swap_mode = goSinglePage();
  targetWindow(false);
  // Built again for a display mode other than the one they were built for.
  if (created && built_vmode != GetVMode()) DestroyScreens();
  if (!created) CreateScreens();
  for (CMainMenuScreen* s : screens)
    if (s) s->SetActive(0);
  active_mode = -1;
  escape_pressed = 0;
  stale_click.held = 0;
  qInPushCommandMap(nullptr);
  return 1;
}

int CMainMenuState::Tick() {
  qUtlTimerUpdate();
  qInPoll(0);
  stale_click.Filter();
  if (g_intro_music) {
    qSndStop(g_intro_music);
    g_intro_music = nullptr;
  }
  // The activation loop below uses all three pointers without a test, so they must exist by here.
  CreateScreens();
  qVidLockBack();
  // A screen is activated only when the mode changes, so its looping sounds
  // play on instead of restarting every frame.
  if (active_mode != g_main_menu_mode) {
    for (CMainMenuScreen* s : screens) s->SetActive(0);
    active_mode = g_main_menu_mode;
    if (CMainMenuScreen* s = Current()) s->SetActive(1);
  }
  if (CMainMenuScreen* s = Current()) s->Update(qutl_frame_time);
  qVidUnlockBack();
  // Escape leaves the menu over a mission as its resume button does, when
  // it comes up after going down on this menu: the press that opened the
  // menu does not close it, and the flight is not given a held Escape,
  // which would open the menu again.
  const int escape = qInKeyState(kKeyEscape);
  if (escape & 1) escape_pressed = 1;
  // This runs after the unlock because the resume actions pop the state and draw nothing. On the
  // start menu the press is used up without effect.
  if (CMainMenuScreen* s = Current(); s && (escape & 4) && escape_pressed) {
    escape_pressed = 0;
    if (g_main_menu_mode == 1) resumeClick(&s->resume_mission);
    else if (g_main_menu_mode == 2) resumeActionClick(&s->resume_action);
  }
  if (g_main_menu_skip_present) g_main_menu_skip_present = 0;
  else qVidPresent(nullptr, nullptr, 1, 1);
  return 0;
}

void CMainMenuState::Exit() {
  for (CMainMenuScreen* s : screens)
    if (s) s->SetActive(0);
  active_mode = -1;
  qInKbdFlush();
  qInPopCommandMap();
  restoreSwap(saved_swap_mode);
}

void CMainMenuState::Suspend(int) {
  if (CMainMenuScreen* s = Current()) deactivateDrawingBackdrop(s);
  active_mode = -1;
}

void CMainMenuState::Resume(int) {
  qInKbdFlush();
  if (CMainMenuScreen* s = Current()) {
    redraw(s, &stale_click);
    // The redraw has already activated this screen; without this the next tick would activate it
    // again and restart its looping sounds.
    active_mode = g_main_menu_mode;
  }
}

void GoToMainMenu(int mode) {
  // Set before the push, since the state reads the mode to choose its screen.
  g_main_menu_mode = mode;
  push(&g_main_menu_state);
}

void CreateMainMenuScreens() { g_main_menu_state.CreateScreens(); }
void DestroyMainMenuScreens() { g_main_menu_state.DestroyScreens(); }

void CreateFrontEndScreens() {
  // The target follows the replicate setting while the pages are built; each page's Enter aims at
  // the back buffer again.
  targetWindow(GetReplicate() != 0);
  g_new_game_state.Create();
  CreateMainMenuScreens();
  CreateInstantActionScreen();
  g_debrief_state.Create();
  CreateInstantActionPlayerScreen();
  CreateInstantActionEnemyScreen();
  g_options_state.Create();
}

void DestroyFrontEndScreens() {
  g_new_game_state.Destroy();
  // The pilot-log and loadout pages are freed here too, although CreateFrontEndScreens does not
  // make them.
  g_pilot_log_state.Destroy();
  DestroyMainMenuScreens();
  DestroyInstantActionScreen();
  g_debrief_state.Destroy();
  DestroyInstantActionPlayerScreen();
  DestroyInstantActionEnemyScreen();
  g_options_state.Destroy();
  g_loadout_state.Destroy();
}

void CreateNewGameScreen() { g_new_game_state.Create(); }

// ---- Missions loaded from a page ----

void ReportMissionNotLoaded(int (*box)(const char*, const char*, unsigned)) {
  const std::string fault = qErrFirstFileFault();
  const std::string why = fault.empty() ? "kelvo.err says why" : fault;
  platEchoToTerminal(("kelvo: the mission cannot be loaded: " + why + "\n").c_str());
  if (box) box("Mission Error", ("The mission cannot be loaded: " + why).c_str(), PLAT_MB_ICONERROR);
  // Posting the quit returns at once, so the caller must still back out of what it was doing.
  platPostQuitMessage(1);
}

void MissionLoadBegin() {
  ApplyChosenVideoMode();
  // Faults from an earlier load would otherwise be named as the cause of this one's failure.
  qErrClearFileFaults();
}

bool MissionLoadFlies(int loaded) {
  if (loaded) return true;
  ReportMissionNotLoaded(platMessageBox);
  return false;
}

int MissionPlacedPlayer(int loaded) {
  if (!loaded || g_player_vehicle) return loaded;
  // A mission whose own files are gone places no aircraft: nothing to fly.
  qErrReport(QERR_MISSING, __FILE__, __LINE__, "The mission placed no aircraft for the player.");
  return 0;
}

// ---- The closing image ----

uint64_t TimedImageDuration(float seconds) {
  // 2.5 gives 2500 and -1 gives 10000; fractions of a millisecond are cut off.
  return seconds > 0 ? static_cast<uint64_t>(static_cast<double>(seconds) * 1000.0) : 10000;
}

void ShowTimedImage(CQGameState* next, int replace, float seconds) {
  // There is one shared state, so its fields are filled before the push and a second call
  // overwrites them.
  g_timed_image_state.next = next;
  g_timed_image_state.replace = replace;
  g_timed_image_state.duration_ms = TimedImageDuration(seconds);
  push(&g_timed_image_state);
}

int CTimedImageState::Enter() {
  qUtlPathListAdd(nullptr, "qbd");
  qImgAddPath(kDialogImages);
  image = qImgFind("market1");
  saved_swap_mode = goSinglePage();
  targetWindow(false);
  if (image) {
    qVidLockBack();
    qRndrBlit(image, 0, 0, -1, nullptr);
    qVidUnlockBack();
  }
  qVidPresent(nullptr, nullptr, 1, 1);
  // The monotonic clock: the wait ends once, whatever a millisecond counter would do.
  start_ms = nowMs();
  moved_on = 0;
  return 1;
}

int CTimedImageState::Tick() {
  if (moved_on || nowMs() - start_ms < duration_ms || !g_frontend.app) return 0;
  // State changes are queued, so another tick may come before this one takes effect; the flag
  // keeps it from being requested twice.
  moved_on = 1;
  if (replace) {
    g_frontend.app->ReplaceState(next, 0);
  } else {
    g_frontend.app->PopState(0);
    g_frontend.app->PushState(next, 0);
  }
  return 0;
}

void CTimedImageState::Exit() {
  restoreSwap(saved_swap_mode);
  // Gives back the image that Enter found; each entry finds it again.
  qImgRelease(image);
  image = nullptr;
}
