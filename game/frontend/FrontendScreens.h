// The front end's pages: each a screen of "dialog.qrd" and a state that
// lives for the program's life, the main menu in its three modes, and the
// timed closing image on the way out.
#pragma once
#include <cstdint>

#include "app/shell/CQGameState.h"
#include "qTwoD/CTwoDButton.h"
#include "qTwoD/CTwoDScreen.h"

class CQGameApp;

// What the front end reaches in the application above it, filled by the
// application once at its start. A null clock is the platform's.
struct FrontendLinks {
  CQGameApp* app = nullptr;
  CQGameState* mission_start = nullptr;  // replaces the menu to fly the chosen mission
  CQGameState* in_game = nullptr;        // the flying state a page pops back down to
  CQGameState* quit = nullptr;
  void (*free_paused_sounds)() = nullptr;
  uint64_t (*now_ms)() = nullptr;  // monotonic milliseconds
};
extern FrontendLinks g_frontend;

// A button whose click is a plain function.
class CTwoDActionButton : public CTwoDButton {
 public:
  explicit CTwoDActionButton(void (*action)(CTwoDButton*) = nullptr) : action(action) {}
  void OnClick() override {
    if (action) action(this);
  }
  void (*action)(CTwoDButton*);
};

// After a section is bound: the elements keep only their hidden bit, and the
// page's cursor is its own.
void FinishScreenLoad(CTwoDScreen* screen);

// Pops the current page, then the click feedback.
void BackButtonClick(CTwoDButton* button);
// The click feedback only.
void PlainButtonClick(CTwoDButton* button);

// A page that comes back while a mouse button is down, or just let go, did
// not see that press: the release is not a click on this page. Armed at the
// resume, it keeps the buttons from the page until they are up.
struct StaleClickGuard {
  // The resume's update of the screen, with the buttons hidden from it; the
  // guard armed when one was down.
  void Resume(CTwoDScreen* screen);
  // After each poll, before the page's update.
  void Filter();
  int held = 0;
};

// A page: enter prepares the display and input for 2D drawing and builds or
// activates the screen, tick draws one frame, exit keeps or deletes it.
class CScreenState : public CQGameState {
 public:
  ~CScreenState() override;
  int Enter() override;
  int Tick() override;
  void Exit() override { ScreenStateExit(); }
  void Suspend(int) override { ScreenStateSuspend(); }
  void Resume(int p) override { ScreenStateResume(p); }

  // Builds the screen unless it is built, deactivated; marks the page built.
  void Create();
  void Destroy();

  void ScreenStateExit();
  void ScreenStateExitDelete();
  // A tick with no time passing: input polled, the screen updated with a
  // frame time of 0, presented; 0.
  int StillTick();
  void ScreenStateSuspend();
  void ScreenStateResume(int p);

  CTwoDScreen* screen = nullptr;
  int created = 0;
  int built_vmode = 0;  // the display mode the screen was built for
  int saved_swap_mode = 0;
  int skip_present = 0;
  StaleClickGuard stale_click;

 protected:
  virtual CTwoDScreen* Build() = 0;
  // A kept screen built again for another display mode, which places pages
  // and sizes the backdrop they keep; a page whose controls hold the
  // player's choices carries them over. The old screen is inactive.
  virtual CTwoDScreen* Rebuild(CTwoDScreen* old);
  int loads_sounds = 0;       // the "DIALOG" set at enter
  int build_every_enter = 0;  // built at enter, deleted at exit
};

// Hidden and deaf while no mission is loaded.
class CResumeMissionButton : public CTwoDActionButton {
 public:
  using CTwoDActionButton::CTwoDActionButton;
  void Update(float dt) override;
};

// The main menu's page; mode 0 start, 1 in a mission, 2 in instant action.
class CMainMenuScreen : public CTwoDScreen {
 public:
  // vmode: the VMode setting, which places the page.
  CMainMenuScreen(int mode, int vmode);
  int mode;
  CResumeMissionButton resume_mission;
  // The first plain button opens instant action.
  CTwoDActionButton new_game, instant_action, multiplayer, commands, quit, restart_mission, resume_action,
      restart_action, configure, main_menu, plain2, credits;
};

// The main menu's origin for a VMode.
void MainMenuOrigin(int vmode, int* x, int* y);

class CMainMenuState : public CQGameState {
 public:
  ~CMainMenuState() override;
  int Enter() override;
  int Tick() override;
  void Exit() override;
  void Suspend(int) override;
  void Resume(int) override;

  void CreateScreens();
  void DestroyScreens();
  CMainMenuScreen* Current() const;

  CMainMenuScreen* screens[3] = {};
  int created = 0;
  int built_vmode = 0;  // the display mode the screens were built for
  int saved_swap_mode = 0;
  int active_mode = -1;  // the mode whose screen is active; -1 none
  int escape_pressed = 0;  // Escape went down while this menu was up
  StaleClickGuard stale_click;
};

extern int g_main_menu_mode;
extern int g_main_menu_skip_present;
extern CMainMenuState g_main_menu_state;

class CTimedImageState : public CQGameState {
 public:
  int Enter() override;
  int Tick() override;
  void Exit() override;

  CQGameState* next = nullptr;
  int replace = 0;
  uint64_t duration_ms = 10000;
  uint64_t start_ms = 0;
  int saved_swap_mode = 0;
  int moved_on = 0;  // the transition is queued
  QImgImage* image = nullptr;
};

extern CTimedImageState g_timed_image_state;
// The closing image's wait: seconds x 1000, or 10000 for 0 or less.
uint64_t TimedImageDuration(float seconds);
void ShowTimedImage(CQGameState* next, int replace, float seconds);

// The instant-action pages (InstantAction.cpp). The mode is kept; nothing reads it.
void GoToInstantAction(int mode);
void PushInstantActionPlayerState();
void PushInstantActionEnemyState();
void CreateInstantActionScreen();
void CreateInstantActionPlayerScreen();
void CreateInstantActionEnemyScreen();
void DestroyInstantActionScreen();
void DestroyInstantActionPlayerScreen();
void DestroyInstantActionEnemyScreen();
// The choices of the pages that exist, into the game options.
class CGameSetup;
void ApplyInstantActionSettings(CGameSetup* setup);

// The credits page over the main menu (Credits.cpp).
void PushCreditsState();
