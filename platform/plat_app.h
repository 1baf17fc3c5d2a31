// The application and frame-window classes that the engine's shell derives
// from: a Win32-style application object with its message pump, and a main
// window whose messages arrive as virtual handlers.
#pragma once
#include <cstdint>
#include <exception>

#include "platform/plat_window.h"

class PlatFrameWnd;

// A file error that reaches the run loop; `cause` uses the codes of the
// engine's file-error table (2 not found, 3 bad path, 13 disk full, ...).
struct PlatFileException : std::exception {
  explicit PlatFileException(int c) : cause(c) {}
  const char* what() const noexcept override { return "file error"; }
  int cause;
};

// Raises the calling thread to the framework's highest thread priority, two
// steps above the process's normal one; without the privilege to raise it
// the thread keeps its priority. Repeated calls give the same priority.
void platRaiseThreadPriority();

class PlatWinApp {
 public:
  PlatWinApp() = default;
  PlatWinApp(const PlatWinApp&) = delete;
  PlatWinApp& operator=(const PlatWinApp&) = delete;
  // Deletes the main window object, which outlives its window.
  virtual ~PlatWinApp();

  // Start-up; a result of 0 ends the program before Run.
  virtual int InitInstance() { return 1; }
  // Dispatches messages until the quit message; returns ExitInstance.
  virtual int Run();
  // The program's exit code: the quit message's code.
  virtual int ExitInstance() { return static_cast<int>(current_message.wparam); }
  // Non-zero consumes the message before it is dispatched.
  virtual int PreTranslateMessage(PlatMessage*) { return 0; }
  // Takes one message (waiting for it), translates and dispatches it;
  // 0 when it was the quit message.
  int PumpMessage();

  PlatFrameWnd* main_window = nullptr;
  PlatMessage current_message;
  void* instance = nullptr;  // the program's instance handle (none on this platform)
};

class PlatFrameWnd {
 public:
  PlatFrameWnd() = default;
  PlatFrameWnd(const PlatFrameWnd&) = delete;
  PlatFrameWnd& operator=(const PlatFrameWnd&) = delete;
  // Destroys the window when it still exists.
  virtual ~PlatFrameWnd();

  // Creates the main window with a client area of width x height; 0 when
  // the create fails (OnCreate returning -1 fails it).
  int Create(const char* title, int width, int height);
  void DestroyWindow();
  PlatWindow* GetSafeHwnd() const { return window_; }
  // Paints the window now (the window update after showing it).
  void UpdateWindow();

  // Handlers. The defaults do the framework's default processing.
  virtual int OnCreate() { return 0; }
  virtual void OnDestroy();
  virtual void OnClose() { DestroyWindow(); }
  virtual void OnPaint() {}
  virtual void OnSize(int, int) {}
  virtual void OnMove(int, int) {}
  // code: 0 inactive, non-zero active.
  virtual void OnActivate(int, PlatFrameWnd*, int) {}
  virtual int64_t OnMciNotify(int64_t, int64_t) { return 0; }
  virtual void OnCommand(int) {}
  // Every message reaches the window here first.
  virtual int64_t WindowProc(uint32_t message, int64_t wparam, int64_t lparam);

 private:
  static int64_t Proc(PlatWindow* window, uint32_t message, int64_t wparam, int64_t lparam);
  PlatWindow* window_ = nullptr;
};
