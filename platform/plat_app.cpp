// Application object and frame window over the platform message queue.
#include "platform/plat_app.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

// Runs the program's message loop and routes window messages to virtual handlers. PlatWinApp::Run
// pumps until the quit message, and PreTranslateMessage can consume a message before it is
// dispatched. The static Proc finds the window object through the window's user data, keeps
// window_ set from the create message to the destroy message, and hands the message to WindowProc.
// The thread priority is worked out from a nice value read once, so repeated calls do not add up.
void platRaiseThreadPriority() {
  // Linux keeps a nice value per thread; the process's is its first thread's.
  static const int normal = [] {
    // getpriority can return -1 as a real nice value, so errno, cleared first, is what tells a
    // failure.
    errno = 0;
    int nice_value = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::getpid()));
    return errno ? 0 : nice_value;
  }();
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), normal - 2);
}

PlatWinApp::~PlatWinApp() { delete main_window; }

int PlatWinApp::Run() {
  while (PumpMessage()) {
  }
  return ExitInstance();
}

int PlatWinApp::PumpMessage() {
  if (!platGetMessage(&current_message)) return 0;
  if (!PreTranslateMessage(&current_message)) platDispatchMessage(&current_message);
  return 1;
}

PlatFrameWnd::~PlatFrameWnd() { DestroyWindow(); }

int PlatFrameWnd::Create(const char* title, int width, int height) {
  if (window_) return 0;
  return platWindowCreate(title, width, height, Proc, this) ? 1 : 0;
}

void PlatFrameWnd::DestroyWindow() {
  // window_ is not cleared here; Proc does that once the destroy message has been handled.
  if (window_) platWindowDestroy(window_);
}

void PlatFrameWnd::UpdateWindow() {
  if (window_) platSendMessage(window_, PLAT_WM_PAINT, 0, 0);
}

void PlatFrameWnd::OnDestroy() { platDefWindowProc(window_, PLAT_WM_DESTROY, 0, 0); }

int64_t PlatFrameWnd::WindowProc(uint32_t message, int64_t wparam, int64_t lparam) {
  switch (message) {
    case PLAT_WM_CREATE: return OnCreate() < 0 ? -1 : 0;
    case PLAT_WM_DESTROY: OnDestroy(); return 0;
    case PLAT_WM_CLOSE: OnClose(); return 0;
    case PLAT_WM_PAINT: OnPaint(); return 0;
    case PLAT_WM_SIZE: OnSize(static_cast<int>(wparam), static_cast<int>(lparam)); return 0;
    case PLAT_WM_MOVE: OnMove(static_cast<int>(wparam), static_cast<int>(lparam)); return 0;
    case PLAT_WM_ACTIVATE: OnActivate(static_cast<int>(wparam), nullptr, 0); return 0;
    case PLAT_MM_MCINOTIFY: return OnMciNotify(wparam, lparam);
    case PLAT_WM_COMMAND: OnCommand(static_cast<int>(wparam)); return 0;
    default: return platDefWindowProc(window_, message, wparam, lparam);
  }
}

int64_t PlatFrameWnd::Proc(PlatWindow* window, uint32_t message, int64_t wparam, int64_t lparam) {
  auto* self = static_cast<PlatFrameWnd*>(platWindowUserData(window));
  if (!self) return platDefWindowProc(window, message, wparam, lparam);
  // Set before WindowProc runs, so that OnCreate can already use the window handle.
  if (message == PLAT_WM_CREATE) self->window_ = window;
  int64_t result = self->WindowProc(message, wparam, lparam);
  // The window is freed when its destroy message returns.
  if (message == PLAT_WM_DESTROY || (message == PLAT_WM_CREATE && result < 0)) self->window_ = nullptr;
  return result;
}
