// The engine's application: the main loop, a stack of up to 16 states, the
// queue of requested state changes and the engine's start and shutdown.
#pragma once
#include <cstdint>
#include <deque>

#include "app/shell/CQGameState.h"
#include "platform/plat_app.h"

class CQGameFrame;

// One queued request; freed once the run loop has applied it.
struct QStateTransition {
  int32_t kind = 0;  // 1 pop, 2 push, 3 replace; anything else is dropped
  CQGameState* target = nullptr;
  int32_t param = 0;  // to Suspend (push) and Resume (pop)
};

enum : int32_t { QSTATE_POP = 1, QSTATE_PUSH = 2, QSTATE_REPLACE = 3 };
enum { QAPP_STACK_SIZE = 16 };
// The exit code after a fatal error box.
enum { QAPP_FATAL_EXIT_CODE = 1 };

class CQGameApp : public PlatWinApp {
 public:
  CQGameApp();
  ~CQGameApp() override;

  // Sets active to 1 (Deactivate: 0); returns the previous value.
  virtual int Activate();
  virtual int Deactivate();
  // Starts the engine modules with their PASSED/FAILED lines; returns 1.
  virtual int InitEngine(PlatWindow* window);
  virtual void ShutdownEngine();
  // The CD-audio handler, then the top state's; 0 with an empty stack.
  virtual int OnMciNotify(int wparam, int lparam);
  // Before each idle wait of Run.
  virtual void OnIdleWait(int) {}
  // After each pass of Run that did not end the program.
  virtual void AfterPass() {}
  // The game's frame window.
  virtual CQGameFrame* CreateMainFrame() = 0;

  // Creates, shows and paints the frame; 0 when it has no window.
  int InitInstance() override;
  int Run() override;
  // One pass of Run: true when the program ends, with Run's result in *result.
  bool RunPass(int* result);

  CQGameFrame* GetFrame() const;
  CQGameState* GetCurrentState() const;
  // The "New Game" start: the engine, then a replace to initial_state.
  int StartEngine();
  // After the engine started: active, not quitting, initial_state queued.
  void EnterInitialState();

  // Requests: queued, applied by the run loop one per pass. Each returns the
  // current state as it was.
  CQGameState* ReplaceState(CQGameState* target, int param);
  CQGameState* PushState(CQGameState* target, int param);
  CQGameState* PopState(int param);
  // Pops down to target (null: to the bottom state); the state that will be
  // on top, or null when nothing was requested.
  CQGameState* PopToState(CQGameState* target, int param);


  CQGameState* initial_state = nullptr;
  int32_t top_index = -1;
  int32_t active = 0;
  int32_t quitting = 0;
  CQGameState* stack[QAPP_STACK_SIZE] = {};
  std::deque<QStateTransition> transitions;

 private:
  void Apply(const QStateTransition& request, CQGameState* current);
  void PaceToDisplay();
  int first_idle_ = 1;
  uint64_t next_frame_us_ = 0;  // when the next paced pass is due
};

// The text of the fatal file-error box for an error cause.
const char* qAppFileErrorText(int cause);
