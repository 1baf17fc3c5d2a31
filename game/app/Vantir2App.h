// The game's application: its start-up, the engine's start and shutdown,
// the program's exit, and one object of every state.
#pragma once
#include "app/shell/CQGameApp.h"
#include "game/app/AppStates.h"
#include "game/app/CInGameState.h"
#include "game/app/Vantir2Frame.h"
#include "game/app/Vantir2Options.h"

struct PlatInstanceLock;

class Vantir2App : public CQGameApp {
 public:
  Vantir2App();
  ~Vantir2App() override;

  // 0 ends the program at once (a line on stderr says why).
  int InitInstance() override;
  // 0 failure, 2 success.
  int InitEngine(PlatWindow* window) override;
  void ShutdownEngine() override;
  int ExitInstance() override;
  CQGameFrame* CreateMainFrame() override { return new Vantir2Frame; }
  void AfterPass() override;
  // The frame's "New Game": the engine starts and the initial state follows.
  // A failed start leaves the application as it was before it, so that a
  // later start can succeed; the program's own teardown waits for its exit.
  int StartGame();
  // The initial state becomes the fast-start state (non-zero) or the
  // start-up state.
  void SetFastStart(int flag);
  // What the command line asked for: its commands run once the frame is
  // there, the start command last.
  Vantir2Options options;
  void RunStartCommands(Vantir2Frame* frame);
  // 1 when no other copy of the program runs; else 0, with a line on stderr.
  int ActivatePreviousInstance();
  // The fatal allocation-failure handler: a box with messages 128 and 129,
  // then exit code 1.
  [[noreturn]] static void OnOutOfMemory();

  int world_loaded = 0;
  CStartupState startup_state;
  CDemoIntroState demo_intro_state;
  CFastStartState fast_start_state;
  CDialogState dialog_state;
  CInGameState in_game_state;
  CQuitState quit_state;
  CAfterActionState after_action_state;

  int class_registered = 0;  // InitInstance went past the single-instance check
  int settings_loaded = 0;   // LoadSettings succeeded
  int engine_running = 0;    // InitEngine went past the modules' start and nothing shut it down since

 private:
  PlatInstanceLock* instance_lock_ = nullptr;
};

// The one application object, while it exists (the states reach it).
Vantir2App* TheApp();

// 0.169 as "%.3f".
const char* GetVersionString();
// Opens the video layer with the D3DFlag, FullScreen and VMode settings and
// starts both pages black; 0, or the open's failure.
int OpenGameVideo(PlatWindow* window);
// The text of a message, "" when the library has none.
const char* Vantir2Message(int id);
// The lock file that keeps the program to one running copy.
inline constexpr char kVantir2LockName[] = "kelvo-vantir2.lock";
