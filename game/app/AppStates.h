// The application states other than the in-game state: the introduction,
// the fast start, the quit, the after-action screen of a network game, the
// dialog state and the test screen's state.
#pragma once
#include <cstdint>

#include "app/shell/CQGameState.h"
#include "game/frontend/FrontendScreens.h"
#include "game/frontend/StartupState.h"

// The initial state after "&New Game": the introduction movies, then the
// main menu over it.
class CDemoIntroState : public CQGameState {
 public:
  int Enter() override;
  int Tick() override;  // the main menu in its start form
  void Exit() override;  // hides the cursor
};

// The initial state after Fast Start and the instant missions: straight
// into the in-game state.
class CFastStartState : public CQGameState {
 public:
  int Enter() override;
  int Tick() override;
};

// Runs the player-name dialog: OK flies, Cancel goes back to the introduction.
class CDialogState : public CQGameState {
 public:
  int Enter() override;  // shows the cursor
  int Tick() override;
  void Exit() override;  // hides it
};

// Ends the program. The engine shuts down here unless the application's
// quitting flag says the main menu's quit already chose the plain exit.
class CQuitState : public CQGameState {
 public:
  int Enter() override;
  int Tick() override { return 1; }
};

// The after-action screen of a network game: its page with two buttons, the
// flight's scoreboard moving into the page's layout over the first second,
// and the seconds it has been shown.
class CAfterActionScreen : public CTwoDScreen {
 public:
  CAfterActionScreen();
  ~CAfterActionScreen() override;

  // The clock, the scoreboard's blend, then the page and the scoreboard
  // drawn and the Window rectangle presented.
  void Update(float seconds) override;
  void OnNewGame();  // AANEWGAME
  void OnExit();     // AAEXITBTN

  CTwoDActionButton new_game, exit_button;
  double clock = 0;  // seconds shown
  int loaded = 0;    // the section and both buttons were found
};

// While the after-action state is current.
extern CAfterActionScreen* g_after_action_screen;

class CAfterActionState : public CQGameState {
 public:
  // Idle this long, the screen ends the program.
  static constexpr double kIdleSeconds = 600.0;

  int Enter() override;
  // The screen's clock runs on the monotonic clock, so a wrapping
  // millisecond tick neither ends nor freezes it.
  int Tick() override;
  void Exit() override;

  CAfterActionScreen* screen = nullptr;
  uint64_t last_micros = 0;
};

class CTestGameScreen : public CTwoDScreen {
 public:
  CTestGameScreen();
  ~CTestGameScreen() override;
  CTwoDActionButton test_button;
  int loaded = 0;
};

// Shows the test screen; nothing makes it current.
class CTestGameState : public CQGameState {
 public:
  ~CTestGameState() override;
  int Enter() override;
  int Tick() override;

  int saved_swap_mode = 0;
  CTestGameScreen* screen = nullptr;
};

extern CTestGameState g_test_game_state;
