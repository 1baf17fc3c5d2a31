// The main window and its message queue: the part of Win32 that the run loop,
// the frame window and the input layer stand on. One backend at a time: SDL2
// with a real window on the display (X11 through DISPLAY, Wayland through
// WAYLAND_DISPLAY), or headless when KELVO_PLATFORM=headless asks for it.
// Without a display that answers, the main window is not created: one line
// on the terminal says what was tried and how to run headless. SDL's
// offscreen and dummy drivers count only when SDL_VIDEODRIVER names them.
// KELVO_QUIT_AFTER_MS=N (a whole number of 0 or more; anything else refuses
// the window) posts PLAT_WM_CLOSE to the main window N ms after it opens, so
// a whole run can be driven without a person.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct PlatWindow;

enum PlatMessageId : uint32_t {
  PLAT_WM_NULL = 0,
  PLAT_WM_CREATE = 1,      // sent by platWindowCreate; a negative result fails the create
  PLAT_WM_DESTROY = 2,     // sent by platWindowDestroy
  PLAT_WM_CLOSE = 3,       // the user (or KELVO_QUIT_AFTER_MS) asks to close
  PLAT_WM_QUIT = 4,        // posted by platPostQuitMessage; wparam = exit code
  PLAT_WM_ACTIVATE = 5,    // wparam: 1 active, 0 inactive
  PLAT_WM_PAINT = 6,       // the window's contents were lost
  PLAT_WM_SIZE = 7,        // wparam width, lparam height (client area)
  PLAT_WM_MOVE = 8,        // wparam x, lparam y
  PLAT_WM_KEYDOWN = 9,     // wparam: USB HID usage of the key; lparam: 1 when repeated
  PLAT_WM_KEYUP = 10,      // wparam: USB HID usage of the key
  PLAT_WM_CHAR = 11,       // wparam: character (Latin-1)
  PLAT_WM_MOUSEMOVE = 12,  // wparam x, lparam y (client pixels)
  PLAT_WM_MOUSEDOWN = 13,  // wparam button (0 left, 1 right, 2 middle), lparam (y << 16) | x
  PLAT_WM_MOUSEUP = 14,    // as PLAT_WM_MOUSEDOWN
  PLAT_WM_MOUSEWHEEL = 15, // wparam: wheel steps, positive away from the user
  PLAT_WM_COMMAND = 16,    // wparam: menu command number
  PLAT_MM_MCINOTIFY = 17,  // wparam, lparam: the notification's words
  PLAT_WM_USER = 0x400     // first application-defined message
};

struct PlatMessage {
  PlatWindow* window = nullptr;  // null for thread messages (PLAT_WM_QUIT)
  uint32_t message = PLAT_WM_NULL;
  int64_t wparam = 0;
  int64_t lparam = 0;
  uint32_t time = 0;  // platTickCount when posted
};

using PlatWndProc = int64_t (*)(PlatWindow* window, uint32_t message, int64_t wparam, int64_t lparam);

// Which backend the layer runs on; chosen once, on first use. Headless also
// when no display could be opened (nothing is drawn, no window is made).
enum class PlatBackend { Headless, Sdl };
PlatBackend platBackend();
// Tears the backend down (tests call it between cases); the next call starts it again.
void platShutdown();

// Creates the (one) main window; the handler receives PLAT_WM_CREATE before
// this returns, then PLAT_WM_ACTIVATE(1) is posted. Null when the create fails
// (no display, a bad KELVO_QUIT_AFTER_MS: said on the terminal).
PlatWindow* platWindowCreate(const char* title, int width, int height, PlatWndProc proc, void* user);
// Sends PLAT_WM_DESTROY and frees the window; its queued messages are dropped.
void platWindowDestroy(PlatWindow* window);
void* platWindowUserData(PlatWindow* window);
void platWindowSetTitle(PlatWindow* window, const char* title);
void platWindowGetClientSize(PlatWindow* window, int* width, int* height);
// Brings the window to the front and restores it when minimised.
void platWindowRaise(PlatWindow* window);
PlatWindow* platMainWindow();
// A point of the main window (in its own points, as SDL reports the pointer)
// into the pixels of the picture it shows, the full-screen scaling undone,
// and back; unchanged without a main window on a display.
void platWindowPointToPicture(int* x, int* y);
void platWindowPictureToPoint(int* x, int* y);

// Queue calls with Win32 semantics. Peek reports the oldest message (removing
// it only when asked); Get blocks and returns 0 when it took PLAT_WM_QUIT.
int platPeekMessage(PlatMessage* out, bool remove);
int platGetMessage(PlatMessage* out);
int64_t platDispatchMessage(const PlatMessage* message);
int64_t platSendMessage(PlatWindow* window, uint32_t message, int64_t wparam, int64_t lparam);
void platPostMessage(PlatWindow* window, uint32_t message, int64_t wparam, int64_t lparam);
void platPostQuitMessage(int exit_code);
// Waits until a message is queued or timeout_ms pass; 1 when one is waiting.
int platWaitMessage(uint32_t timeout_ms);
// Default handling: CLOSE destroys the window; DESTROY of the main window
// posts the quit message; everything else returns 0.
int64_t platDefWindowProc(PlatWindow* window, uint32_t message, int64_t wparam, int64_t lparam);

// Message boxes: a modal box over the window, or one line on standard error
// when headless. Returns PLAT_IDOK.
enum : unsigned { PLAT_MB_OK = 0, PLAT_MB_ICONERROR = 0x10, PLAT_MB_ICONWARNING = 0x30, PLAT_MB_ICONINFO = 0x40 };
enum : int { PLAT_IDOK = 1 };
int platMessageBox(const char* caption, const char* text, unsigned flags);
// What the boxes said, on either backend, so that a headless run can be
// asked what it showed: how many since the process started, and the last
// PLAT_SHOWN_BOXES_KEPT of them, oldest first.
struct PlatShownBox {
  std::string caption, text;
  unsigned flags = 0;
};
inline constexpr size_t PLAT_SHOWN_BOXES_KEPT = 8;
uint64_t platMessageBoxCount();
std::vector<PlatShownBox> platLastMessageBoxes();
// The error beep; silent when headless.
void platBeep();
