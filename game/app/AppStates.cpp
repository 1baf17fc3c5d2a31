// The application states besides the in-game state.
#include "game/app/AppStates.h"

#include "game/app/CInGameState.h"
#include "game/app/Vantir2App.h"
#include "game/app/Vantir2Calls.h"
#include "game/settings/Settings.h"
#include "platform/plat_time.h"
#include "qUtil/qUtlRunning.h"
#include "qVideo/qVideo.h"

namespace {

Vantir2Calls& C = vantir2_calls;

// The renderer draws into the render buffer (on_render) or the back buffer,
// within that rectangle.
void targetBuffer(bool on_render, const ViewRect* rect) {
  // The rectangle supplies both the clip area and the colour depth, so it must not be null; pixels
  // and pitch come from whichever buffer is chosen.
  const QVidRect r = vidRect(rect);
  if (on_render) C.qRndrSetTarget(qVidGetRenderPixels(), &r, rect->depth, qVidGetRenderPitch());
  else C.qRndrSetTarget(qVidGetBackPixels(), &r, rect->depth, qVidGetBackPitch());
}

// Looks the application up at the moment of the change and, without one, leaves the current state
// in place. The pickers return members of the application, so the states live as long as it does
// and nobody deletes them.
void replaceBy(CQGameState* (*pick)(Vantir2App&)) {
  if (Vantir2App* app = TheApp()) C.ReplaceState(pick(*app));
}

CQGameState* inGame(Vantir2App& app) { return &app.in_game_state; }
CQGameState* demoIntro(Vantir2App& app) { return &app.demo_intro_state; }
CQGameState* quit(Vantir2App& app) { return &app.quit_state; }

constexpr int kCursorShowMs = 5000;  // the idle end's pause with the cursor shown
constexpr int kExitPauseMs = 1000;

}  // namespace

// Set by CAfterActionState::Enter once the constructor has returned and cleared by its Exit, so
// the button actions test it before use.
CAfterActionScreen* g_after_action_screen = nullptr;
CTestGameState g_test_game_state;

// ---- The introduction ----

int CDemoIntroState::Enter() {
  C.qSndLoadConfig(qutl_main_window, "sounds.qrd");
  C.CQFmvPlayer_Play("fmv.qrd", "DEMO_INTRO");
  C.PlayMusic("fmv_snd_music");
  C.CQFmvPlayer_Play("fmv.qrd", "DEMO_STANDBY");
  C.qImgAddPath("..\\data\\common\\images\\dialog\\shared");
  targetBuffer(GetReplicate() != 0, GetRender());
  C.qSndLoadSet("DIALOG");
  C.CreateFrontEndScreens();
  return 1;
}

int CDemoIntroState::Tick() {
  C.GoToMainMenu(0);
  return 0;
}

void CDemoIntroState::Exit() { C.ShowCursor(0); }

// ---- The fast start ----

int CFastStartState::Enter() {
  const ViewRect* display = GetDisplay();
  targetBuffer(false, display);
  C.qTwoDSetEffectTarget(qVidGetBackPixels(), display->width, display->height, qVidGetBackPitch());
  C.qRndrSetStride(GetVStride());
  return 1;
}

int CFastStartState::Tick() {
  // The first tick already hands over, so what Enter set up serves this state for a single tick.
  replaceBy(inGame);
  return 0;
}

// ---- The dialog state ----

int CDialogState::Enter() {
  C.ShowCursor(1);
  return 1;
}

int CDialogState::Tick() {
  // Only a result of 1 leads into the game; any other answer goes to the introduction.
  replaceBy(C.PlayerNameDialog() == 1 ? inGame : demoIntro);
  return 0;
}

void CDialogState::Exit() { C.ShowCursor(0); }

// ---- The quit ----

int CQuitState::Enter() {
  Vantir2App* app = TheApp();
  // The front-end screens go before the engine, and the sound device closes last.
  if (app && !app->quitting) {
    C.DestroyFrontEndScreens();
    C.ShutdownEngine();
    C.qSndCloseDevice();
  }
  return 1;
}

// ---- The after-action screen ----

CAfterActionScreen::CAfterActionScreen()
    : new_game([](CTwoDButton* b) {
        if (g_after_action_screen) g_after_action_screen->OnNewGame();
        // The qualified name bypasses virtual dispatch, so the plain button's click runs and not
        // an override's.
        b->CTwoDButton::OnClick();
      }),
      exit_button([](CTwoDButton* b) {
        b->CTwoDButton::OnClick();
        // Comes last because it requests a state change, and the state's Exit deletes the screen
        // that holds this button; b must not be used afterwards.
        if (g_after_action_screen) g_after_action_screen->OnExit();
      }) {
  C.HudScoreboardSetBlend(0);
  static const char* const kNames[] = {"AANEWGAME", "AAEXITBTN"};
  CTwoDButton* const buttons[] = {&new_game, &exit_button};
  // Names and buttons pair up by index, and the last argument is the length of both arrays.
  loaded = C.LoadDialogScreen(this, "AFTERACTION", kNames, buttons, 2);
  C.qInMouseUseBegin();
  // Only the winner starts the next game.
  new_game.enabled = C.HudScoreboardLocalLeads();
  new_game.RefreshEnabled();
  SetActive(1);
}

CAfterActionScreen::~CAfterActionScreen() {
  SetActive(0);
  C.qInMouseUseEnd();
}

void CAfterActionScreen::Update(float seconds) {
  clock += seconds;
  // The blend follows the clock and then holds: 0.25 s shown gives 0.25, and from 1 s on it stays
  // 1.
  C.HudScoreboardSetBlend(clock < 1.0 ? static_cast<float>(clock) : 1.0f);
  C.qVidLockBack();
  C.DrawDialogScreen(this, seconds);
  C.HudScoreboardTick(seconds);
  C.qVidUnlockBack();
  const QVidRect window = vidRect(GetWindow());
  C.qVidPresent(&window, &window, 1, 1);
}

void CAfterActionScreen::OnNewGame() { C.ShowMultiplayerScreen(); }

void CAfterActionScreen::OnExit() { replaceBy(quit); }

int CAfterActionState::Enter() {
  C.qVidSetSwapMode(0);
  C.qTwoDSetDoubleBuffered(0);
  targetBuffer(!qVidHardwareMode, GetWindow());
  C.qSndLoadSet("DIALOG");
  C.qInPushCommandMap();
  screen = new CAfterActionScreen;
  g_after_action_screen = screen;
  // Taken after the screen is built, so loading time does not count as time shown.
  last_micros = platTimeMicros();
  return 1;
}

int CAfterActionState::Tick() {
  C.qInPoll(0);
  C.qUtlTimerUpdate();
  const uint64_t now = platTimeMicros();
  const double seconds = static_cast<double>(now - last_micros) / 1e6;
  last_micros = now;
  if (!screen) return 0;
  screen->Update(static_cast<float>(seconds));
  // Time counts from the screen's opening; Tick adds to the clock whether or not input arrived.
  if (screen->clock > kIdleSeconds) {
    C.ShowCursor(1);
    C.Sleep(kCursorShowMs);
    C.ShowCursor(0);
    // Restarts the measurement after the five-second sleep, which a further tick would otherwise
    // add to the clock.
    last_micros = platTimeMicros();
    replaceBy(quit);
  }
  return 0;
}

void CAfterActionState::Exit() {
  delete screen;
  screen = nullptr;
  g_after_action_screen = nullptr;
  C.qInPopCommandMap();
  // The pause comes before the unload, so the DIALOG sounds stay loaded while it lasts.
  C.Sleep(kExitPauseMs);
  C.qSndUnloadSet("DIALOG");
}

// ---- The test screen ----

CTestGameScreen::CTestGameScreen() : test_button([](CTwoDButton* b) { b->CTwoDButton::OnClick(); }) {
  static const char* const kNames[] = {"TEST_BTN"};
  CTwoDButton* const buttons[] = {&test_button};
  loaded = C.LoadDialogScreen(this, "TESTGAME", kNames, buttons, 1);
  SetActive(1);
}

CTestGameScreen::~CTestGameScreen() { SetActive(0); }

CTestGameState::~CTestGameState() { delete screen; }

int CTestGameState::Enter() {
  saved_swap_mode = C.qVidSetSwapMode(0);
  C.qTwoDSetDoubleBuffered(0);
  targetBuffer(false, GetWindow());
  C.qInPushCommandMap();
  // This state has no Exit of its own, so a screen from an earlier Enter may still exist; deleting
  // null is harmless the first time.
  delete screen;
  screen = new CTestGameScreen;
  return 1;
}

int CTestGameState::Tick() {
  C.qInPoll(1);
  const float seconds = C.qUtlTimerUpdate();
  C.qVidLockBack();
  if (screen) C.DrawDialogScreen(screen, seconds);
  C.qVidUnlockBack();
  C.qVidPresent(nullptr, nullptr, 1, 1);
  return 0;
}
