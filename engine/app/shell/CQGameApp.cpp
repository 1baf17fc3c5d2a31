// Application shell: run loop, state stack, transition queue, engine start.
#include "app/shell/CQGameApp.h"

#include <cstdio>
#include <new>

#include "app/shell/CQGameFrame.h"
#include "platform/plat_time.h"
#include "platform/plat_window.h"
#include "qClass/kwNode.h"
#include "qEffect/qEffect.h"
#include "qError/qError.h"
#include "qImage/qImage.h"
#include "qInput/qInput.h"
#include "qModel/kModel.h"
#include "qNetwork/qNetwork.h"
#include "qReader/qRdr.h"
#include "qRender/qRender.h"
#include "qSound/qSound.h"
#include "qUtil/qUtlList.h"
#include "qUtil/qUtlRunning.h"
#include "qUtil/qUtlTimer.h"
#include "qVideo/qVideo.h"
#include "qWeapon/qWeapon.h"

namespace {

const char* passed(bool ok) { return ok ? "PASSED" : "FAILED"; }

// The box for an exception that reached the run loop.
void showFatalError(std::exception_ptr error) {
  const char* caption = "General Error";
  const char* text = "Fatal error, please contact tech support";
  // Rethrowing is how the type comes back out of an exception_ptr. An exception that is neither of
  // the two named types lands in the last handler, which leaves the general caption and text set
  // above.
  try {
    std::rethrow_exception(error);
  } catch (const std::bad_alloc&) {
    caption = "Memory Error";
    text = "Fatal out-of-memory error, Freeing some disk space may help";
  } catch (const PlatFileException& e) {
    caption = "File Error";
    text = qAppFileErrorText(e.cause);
  } catch (...) {
  }
  platMessageBox(caption, text, PLAT_MB_ICONERROR);
}

}  // namespace

const char* qAppFileErrorText(int cause) {
  static const char* const texts[] = {
      "",
      "",
      "The file could not be located",
      "All or part of the path is invalid",
      "The permitted number of open files was exceeded.",
      "The file could not be accessed.",
      "There was an attempt to use an invalid file handle.",
      "The current working directory cannot be removed.",
      "There are no more directory entries.",
      "There was an error trying to set the file pointer.",
      "There was a hardware error.",
      "SHARE.EXE was not loaded, or a shared region was locked.",
      "There was an attempt to lock a region that was already locked.",
      "The disk is full.",
      "The end of file was reached.",
  };
  // Causes 0 to 14 index the table: 13 gives "The disk is full.", while 15 or -1 gives "Unknown
  // error". Causes 0 and 1 give an empty text.
  if (cause < 0 || cause >= static_cast<int>(sizeof texts / sizeof texts[0])) return "Unknown error";
  return texts[cause];
}

CQGameApp::CQGameApp() = default;
CQGameApp::~CQGameApp() = default;

int CQGameApp::Activate() {
  int was = active;
  active = 1;
  return was;
}

int CQGameApp::Deactivate() {
  int was = active;
  active = 0;
  return was;
}

// The modules' results feed only the printed lines: a module that answers FAILED does not stop the
// start, and the method still returns 1. StartEngine's shutdown branch is therefore for an
// override that returns 0.
int CQGameApp::InitEngine(PlatWindow* window) {
  qListPoolInit(0);
  qRdrInit(nullptr);
  std::printf("kModInit:  %s\n", passed(kModInit() == 0));
  std::printf("kClsInit:  %s\n", passed(kClsInit() == 0));
  std::printf("qEffInit:  %s\n", passed(qEffInit() == 0));
  std::printf("qRndrInit: %s\n", passed(qRndrInit() == 0));
  // Tested the other way round from its neighbours: qSndInit passes with a non-zero result, the
  // other modules with 0.
  std::printf("qSndInit:  %s\n", passed(qSndInit(window) != 0));
  std::printf("qUtlInit:  %s\n", passed(qUtlInit() == 0));
  std::printf("qWepInit:  %s\n", passed(qWepInit() == 0));
  std::printf("qImgInit:  %s\n", passed(qImgInit(nullptr, 1) == 0));
  if (qVidHardwareMode == QVID_DRIVER_EXCLUSIVE) qInMouseSetCoopLevel(QVID_EXCLUSIVE_MOUSE_LEVEL);
  std::printf("qInInit:  %s\n", passed(qInInit(window, instance) == 0));
  std::fflush(stdout);
  qUtlTimerStart();
  // From here on CQGameFrame::OnPaint leaves the window to the renderer, and its OnSize and OnMove
  // start to pass window changes to the video layer.
  qUtlSetRunning(1);
  return 1;
}

// The list pool and the reader were started first and go last, so they are still there while the
// modules between them shut down.
void CQGameApp::ShutdownEngine() {
  qInShutdown();
  qImgShutdown();
  qUtlShutdown();
  qRndrShutdown();
  qEffShutdown();
  qWepShutdown();
  kwShutdown();
  kModShutdown();
  qSndShutdown();
  qRdrShutdown();
  qListPoolFree();
}

int CQGameApp::OnMciNotify(int wparam, int lparam) {
  qSndCdNotify(wparam, lparam);
  CQGameState* current = GetCurrentState();
  return current ? current->OnMciNotify(wparam, lparam) : 0;
}

int CQGameApp::InitInstance() {
  CQGameFrame* frame = CreateMainFrame();
  main_window = frame;
  if (!frame || !frame->GetSafeHwnd()) return 0;
  // The window already exists here, so messages raised during its creation met a null app. The
  // frame's handlers check for that.
  frame->app = this;
  frame->UpdateWindow();
  return 1;
}

// The unchecked cast holds because InitInstance stores a CQGameFrame in main_window.
CQGameFrame* CQGameApp::GetFrame() const { return static_cast<CQGameFrame*>(main_window); }

CQGameState* CQGameApp::GetCurrentState() const {
  return top_index >= 0 && top_index < QAPP_STACK_SIZE ? stack[top_index] : nullptr;
}

int CQGameApp::StartEngine() {
  CQGameFrame* frame = GetFrame();
  if (InitEngine(frame ? frame->GetSafeHwnd() : nullptr)) {
    EnterInitialState();
    return 1;
  }
  ShutdownEngine();
  return ExitInstance();
}

void CQGameApp::EnterInitialState() {
  active = 1;
  quitting = 0;
  // This only queues the state; its Enter runs in the first active pass of the loop. On an empty
  // stack Apply puts it in slot 0.
  ReplaceState(initial_state, 0);
}

// OnLeaving and OnQueued run now, inside the caller; Exit and Enter wait for Apply. The current
// state is read from the stack, not from the queue, so two requests made before the next pass both
// see the same top state.
CQGameState* CQGameApp::ReplaceState(CQGameState* target, int param) {
  CQGameState* current = GetCurrentState();
  if (!target) {
    qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "ReplaceState without a target state");
    return current;
  }
  transitions.push_back({QSTATE_REPLACE, target, param});
  if (current) current->OnLeaving();
  target->OnQueued();
  return current;
}

CQGameState* CQGameApp::PushState(CQGameState* target, int param) {
  CQGameState* current = GetCurrentState();
  if (!target) {
    qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "PushState without a target state");
    return current;
  }
  transitions.push_back({QSTATE_PUSH, target, param});
  // The current state gets no OnLeaving here because it stays on the stack; Apply calls its
  // Suspend instead.
  target->OnQueued();
  return current;
}

CQGameState* CQGameApp::PopState(int param) {
  CQGameState* current = GetCurrentState();
  // On an empty stack the request is still queued, and Apply drops it.
  transitions.push_back({QSTATE_POP, nullptr, param});
  if (current) current->OnLeaving();
  return current;
}

CQGameState* CQGameApp::PopToState(CQGameState* target, int param) {
  if (!target) {
    // PopState only queues, so top_index stands still during the loop: with top_index 3 three pops
    // are queued and slot 0 remains. When the bottom state is already on top nothing is queued,
    // yet that state is returned.
    for (int i = 0; i < top_index; ++i) PopState(param);
    return top_index >= 0 ? stack[0] : nullptr;
  }
  for (int i = top_index; i >= 0; --i) {
    if (stack[i] != target) continue;
    if (i == top_index) return nullptr;
    // One pop for each state above the target: target in slot 1 with top_index 3 queues two. The
    // states between are resumed and then exited in later passes, but not ticked, since a waiting
    // request takes precedence over Tick.
    for (int k = i; k < top_index; ++k) PopState(param);
    return target;
  }
  return nullptr;
}

// Slots 0..top_index always hold states and top_index is -1 when the stack
// is empty, so Resume and Suspend never meet an empty slot.
void CQGameApp::Apply(const QStateTransition& request, CQGameState* current) {
  switch (request.kind) {
    case QSTATE_POP:
      if (!current) return;
      current->Exit();
      // The slot is cleared and top_index lowered before Resume, so GetCurrentState already
      // answers with the resumed state inside that call.
      stack[top_index--] = nullptr;
      if (top_index >= 0) stack[top_index]->Resume(request.param);
      return;
    case QSTATE_PUSH:
      if (!request.target) return;
      // The last slot is 15, so a push at top_index 15 is refused. The test stands before Suspend,
      // which keeps the current state running when there is no room above it.
      if (top_index >= QAPP_STACK_SIZE - 1) {
        qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "state stack full (%d states): push refused", QAPP_STACK_SIZE);
        return;
      }
      if (current) current->Suspend(request.param);
      // The index moves only after Enter has succeeded, so during Enter GetCurrentState still
      // gives the state below.
      if (request.target->Enter()) stack[++top_index] = request.target;
      return;
    case QSTATE_REPLACE: {
      if (!request.target) return;
      if (current) current->Exit();
      int slot = top_index < 0 ? 0 : top_index;
      if (request.target->Enter()) {
        stack[slot] = request.target;
        top_index = slot;
      } else if (current) {
        // The new state refused, so the old one, which has already had its Exit, is entered again
        // and keeps its slot.
        current->Enter();
      }
      return;
    }
    default: return;
  }
}

// Window messages come first, then the network, then exactly one kind of work: apply one request,
// or tick the top state and perhaps pace it, or wait idle when inactive.
bool CQGameApp::RunPass(int* result) {
  PlatMessage waiting;
  while (platPeekMessage(&waiting, false)) {
    if (!PumpMessage()) {
      *result = ExitInstance();
      return true;
    }
  }
  qNetReceive(-1);
  CQGameState* current = GetCurrentState();
  if (active) {
    // Armed again in active passes, so that the first OnIdleWait after a deactivation gets 1 and
    // the following ones get 0.
    first_idle_ = 1;
    if (!transitions.empty()) {
      // The request is copied and taken off the queue before it is applied. A state hook that
      // queues another one adds it behind, for a later pass.
      QStateTransition request = transitions.front();
      transitions.pop_front();
      Apply(request, current);
    } else if (current && current->Tick()) {
      // Clearing the active flag keeps the state from being ticked again before the quit message
      // reaches PumpMessage.
      Deactivate();
      platPostQuitMessage(0);
    } else if (current && current->PacedByDisplay()) {
      PaceToDisplay();
    }
    return false;
  }
  // A message that came in since the loop above is handled by the next pass rather than after a
  // wait.
  if (platPeekMessage(&waiting, false)) return false;
  OnIdleWait(first_idle_);
  platWaitMessage(10);
  first_idle_ = 0;
  return false;
}

// A display frame at 60 Hz. On the virtual clock a wait would only move
// the clock, so runs on it keep their pace.
constexpr uint64_t kDisplayFrameUs = 1000000 / 60;

void CQGameApp::PaceToDisplay() {
  if (platClockIsManual()) return;
  const uint64_t now = platTimeMicros();
  // A late pass does not wait, and the count starts again from it.
  if (next_frame_us_ <= now) {
    next_frame_us_ = now + kDisplayFrameUs;
    return;
  }
  // Keeps the due time at most one frame ahead; otherwise messages that end waits early would push
  // it further and further. Example: due at 10000, a message ends the wait at 2000, and the due
  // time becomes 26666; a pass at 3000 pulls it back to 19666. The wait is rounded up to whole
  // milliseconds, so 16666 becomes 17.
  if (next_frame_us_ > now + kDisplayFrameUs) next_frame_us_ = now + kDisplayFrameUs;
  // A message (a key, the mouse, the window) ends the wait at once.
  platWaitMessage(static_cast<uint32_t>((next_frame_us_ - now + 999) / 1000));
  next_frame_us_ += kDisplayFrameUs;
}

int CQGameApp::Run() {
  platRaiseThreadPriority();
  first_idle_ = 1;
  // The try covers the whole loop, AfterPass included, so an exception from a state's hook ends
  // the program through the error box and not through std::terminate.
  try {
    int result = 0;
    while (!RunPass(&result)) AfterPass();
    return result;
  } catch (...) {
    // The framework's last resort: no state can be trusted any more.
    showFatalError(std::current_exception());
    return QAPP_FATAL_EXIT_CODE;
  }
}
