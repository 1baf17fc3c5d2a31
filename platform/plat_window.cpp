// Main window and message queue over SDL2 or the headless backend.
#include "platform/plat_window.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>  // program_invocation_short_name
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <string>

#include "platform/plat_inputrecord.h"
#include "platform/plat_inputscript.h"
#include "platform/plat_paint.h"
#include "platform/plat_sdl.h"
#include "platform/plat_stream.h"
#include "platform/plat_time.h"

// Made and freed only by platWindowCreate and platWindowDestroy. Headless, sdl stays null, and so
// do renderer and texture, since platSdlRenderer makes nothing without it.
struct PlatWindow {
  PlatWndProc proc = nullptr;
  void* user = nullptr;
  std::string title;
  int width = 0;
  int height = 0;
  SDL_Window* sdl = nullptr;
  // What the layer draws the window with; freed before the window.
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  // Format and size of the cached texture. platSdlTexture compares them to decide whether it can
  // be reused, and tests texture for null first, so old values do no harm.
  Uint32 texture_format = 0;
  int texture_width = 0;
  int texture_height = 0;
};

namespace {

// All of this is guarded by g_lock. platShutdown resets it by assigning a fresh Layer, so a new
// field needs an initialiser that is right for a layer not yet started.
struct Layer {
  bool started = false;
  PlatBackend backend = PlatBackend::Headless;
  PlatWindow* main = nullptr;
  std::deque<PlatMessage> queue;
  // Fires once: pump clears it when it posts the close, platWindowDestroy when the main window
  // goes.
  bool quit_after = false;
  uint64_t quit_deadline = 0;  // platTimeMicros when the close is due
  // Why no window can be opened: no display, or one that does not answer.
  // Empty when the backend chosen is the one asked for.
  std::string display_error;
};

// Recursive because calls nest with it held: platShutdown calls platWindowDestroy, platSdlTexture
// calls platSdlRenderer, and a handler run from platWindowCreate or platWindowDestroy may call
// back into the layer.
std::recursive_mutex g_lock;  // the queue is also fed from other threads (posts)
// The _any kind, since std::condition_variable cannot wait on a recursive mutex.
std::condition_variable_any g_posted;
Layer g_layer;

constexpr const char* kHowHeadless = "; set KELVO_PLATFORM=headless to run without a window";

// Unset and empty look the same here; quitAfterMs reads its variable directly because it must tell
// them apart.
std::string envText(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// SDL's stand-ins for a display draw nowhere: a window on them would wait
// for ever unseen, so they count only when the user names them.
bool virtualDriver(const char* name) {
  return name && (std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0);
}

// Opens SDL's video on `driver` (null: SDL's own choice); the reason when
// it cannot.
std::string openVideo(const char* driver) {
  // SDL reads the hint while video initialises, so it has to be set first.
  if (driver) SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return SDL_GetError();
  const char* chosen = SDL_GetCurrentVideoDriver();
  // The name must match exactly: SDL_VIDEODRIVER=dummy is accepted, but a list such as x11,dummy
  // that ends up on dummy is refused.
  if (virtualDriver(chosen) && envText("SDL_VIDEODRIVER") != chosen) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return std::string("only SDL's ") + chosen + " driver answered";
  }
  return "";
}

// Chooses the backend once. started is set before anything is tried, so a failure is kept, not
// retried, until platShutdown. The backend stays Headless unless an attempt succeeds;
// display_error is what tells a failed display from a headless run that was asked for.
void start() {
  if (g_layer.started) return;
  g_layer.started = true;
  g_layer.backend = PlatBackend::Headless;
  g_layer.display_error.clear();
  std::string choice = envText("KELVO_PLATFORM");
  // Leaves display_error empty, which lets platWindowCreate go on without SDL.
  if (choice == "headless") return;
  if (!choice.empty() && choice != "sdl") {
    g_layer.display_error = "KELVO_PLATFORM=" + choice + " is not a backend (headless or sdl)";
    return;
  }
  // Otherwise SDL adds SDL_QUIT when its last window is asked to close, and translate would turn
  // one click into two PLAT_WM_CLOSE messages.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  std::string x11 = envText("DISPLAY"), wayland = envText("WAYLAND_DISPLAY"), tried;
  // Returns true on success; a failure adds its reason to tried, separated by "; ", so the final
  // line names each attempt.
  auto attempt = [&](const char* driver, const std::string& what) {
    std::string why = openVideo(driver);
    if (why.empty()) return true;
    tried += (tried.empty() ? "" : "; ") + what + ": " + why;
    return false;
  };
  bool opened = false;
  // A driver named by the user is the only one tried. No hint is set, as SDL reads this variable
  // itself.
  if (!envText("SDL_VIDEODRIVER").empty()) {
    opened = attempt(nullptr, "SDL_VIDEODRIVER=" + envText("SDL_VIDEODRIVER"));
  } else {
    if (!x11.empty()) opened = attempt("x11", "DISPLAY=" + x11);
    if (!opened && !wayland.empty()) opened = attempt("wayland", "WAYLAND_DISPLAY=" + wayland);
    // Asked for a window without either: whatever SDL finds (a console's KMS).
    if (!opened && x11.empty() && wayland.empty() && choice == "sdl")
      opened = attempt(nullptr, "any SDL video driver");
    // Takes back the driver name openVideo forced, so it does not outlast these attempts.
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  }
  if (opened) {
    g_layer.backend = PlatBackend::Sdl;
    return;
  }
  SDL_Quit();
  // Nothing was tried when both display variables and SDL_VIDEODRIVER are empty and KELVO_PLATFORM
  // did not ask for sdl.
  if (tried.empty())
    g_layer.display_error = "no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not set)";
  else
    g_layer.display_error = "cannot open a window (tried " + tried + ")";
}

// The one line on the terminal for a window that cannot be opened.
void reportNoWindow(const std::string& why, const char* advice) {
  // advice is joined on without a separator, so it must bring its own punctuation or space.
  std::string line = std::string(program_invocation_short_name) + ": " + why + advice + "\n";
  platEchoToTerminal(line.c_str());
}

// Longer than any run, and still a deadline the microsecond clock can hold.
constexpr uint64_t kQuitAfterMostMs = UINT64_MAX / 4000;

// KELVO_QUIT_AFTER_MS: 1 and the milliseconds; 0 when unset; -1 when it is
// not a whole number of 0 or more; -2 when it is more than kQuitAfterMostMs.
int quitAfterMs(uint64_t* ms) {
  const char* v = std::getenv("KELVO_QUIT_AFTER_MS");
  if (!v) return 0;
  if (!*v) return -1;
  uint64_t n = 0;
  bool over = false;
  // The scan goes on after the value is too large, so a bad character further along still gives -1
  // rather than -2.
  for (const char* c = v; *c; ++c) {
    if (*c < '0' || *c > '9') return -1;
    // Tests before multiplying, so n cannot overflow. With a limit of 25 and n = 2, digit 5 gives
    // (25 - 5) / 10 = 2 and passes; digit 6 gives 19 / 10 = 1 and is over.
    if (n > (kQuitAfterMostMs - static_cast<uint64_t>(*c - '0')) / 10) over = true;
    if (!over) n = n * 10 + static_cast<uint64_t>(*c - '0');
  }
  if (over) return -2;
  *ms = n;
  return 1;
}

// The texture goes first: destroying a renderer also frees its textures, so the other order would
// free it twice. The nulls make a second call harmless.
void freeDrawing(PlatWindow* w) {
  if (w->texture) SDL_DestroyTexture(w->texture);
  if (w->renderer) SDL_DestroyRenderer(w->renderer);
  w->texture = nullptr;
  w->renderer = nullptr;
}

// Stamps the time but leaves g_layer alone, so platSendMessage can use it without the lock.
PlatMessage makeMessage(PlatWindow* window, uint32_t message, int64_t wparam, int64_t lparam) {
  PlatMessage m;
  m.window = window;
  m.message = message;
  m.wparam = wparam;
  m.lparam = lparam;
  m.time = platTickCount();
  return m;
}

// The caller holds g_lock. The notify wakes a headless platWaitMessage.
void post(PlatWindow* window, uint32_t message, int64_t wparam, int64_t lparam) {
  g_layer.queue.push_back(makeMessage(window, message, wparam, lparam));
  g_posted.notify_all();
}

// Latin-1 characters of a UTF-8 text; others are dropped (no key produces them).
void postText(const char* utf8) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(utf8);
  while (*s) {
    unsigned c = *s++;
    if (c >= 0x80) {
      // Two-byte form: C3 A9 becomes (3 << 6) | 0x29 = 0xE9. Longer forms and stray bytes are
      // skipped with their continuation bytes.
      if ((c & 0xE0) == 0xC0 && (*s & 0xC0) == 0x80) {
        c = ((c & 0x1F) << 6) | (*s++ & 0x3F);
      } else {
        while ((*s & 0xC0) == 0x80) ++s;
        continue;
      }
      // Two bytes reach up to U+07FF: C4 80 gives 0x100, already past Latin-1.
      if (c > 0xFF) continue;
    }
    post(g_layer.main, PLAT_WM_CHAR, c, 0);
  }
}

// Turns one SDL event into queued messages, with g_lock held by pump. Events that arrive without a
// main window are dropped.
void translate(const SDL_Event& e) {
  PlatWindow* w = g_layer.main;
  if (!w) return;
  switch (e.type) {
    case SDL_QUIT: post(w, PLAT_WM_CLOSE, 0, 0); break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: post(w, PLAT_WM_CLOSE, 0, 0); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: post(w, PLAT_WM_ACTIVATE, 1, 0); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: post(w, PLAT_WM_ACTIVATE, 0, 0); break;
        case SDL_WINDOWEVENT_EXPOSED:
          platWindowPaintLost();
          post(w, PLAT_WM_PAINT, 0, 0);
          break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED: platWindowPaintLost(); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          platWindowPaintLost();
          // Stored before the message is handled, so platWindowGetClientSize may already be ahead
          // of an older PLAT_WM_SIZE still in the queue.
          w->width = e.window.data1;
          w->height = e.window.data2;
          post(w, PLAT_WM_SIZE, e.window.data1, e.window.data2);
          break;
        case SDL_WINDOWEVENT_MOVED: post(w, PLAT_WM_MOVE, e.window.data1, e.window.data2); break;
        default: break;
      }
      break;
    // SDL numbers its scancodes by USB HID usage, so they pass through unchanged.
    case SDL_KEYDOWN: post(w, PLAT_WM_KEYDOWN, e.key.keysym.scancode, e.key.repeat ? 1 : 0); break;
    case SDL_KEYUP: post(w, PLAT_WM_KEYUP, e.key.keysym.scancode, 0); break;
    case SDL_TEXTINPUT: postText(e.text.text); break;
    case SDL_MOUSEMOTION: {
      // The pages' pointer follows where the system pointer is: the
      // recording keeps that, not the motion.
      int x = e.motion.x, y = e.motion.y;
      // Converted first, so that the recording and the message hold the same picture pixel.
      platWindowPointToPicture(&x, &y);
      platInputRecordMousePlace(x, y);
      post(w, PLAT_WM_MOUSEMOVE, x, y);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // Side buttons also come out as 2, like the middle one.
      int button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
      platInputRecordMouseButton(button, e.type == SDL_MOUSEBUTTONDOWN);
      int x = e.button.x, y = e.button.y;
      platWindowPointToPicture(&x, &y);
      // For x = 500, y = 300 this is 300 * 65536 + 500 = 19661300. The mask keeps a negative x out
      // of y's bits: -1 is stored as 0xFFFF, so a reader must sign-extend the low 16 bits.
      int64_t pos = (static_cast<int64_t>(y) << 16) | (x & 0xFFFF);
      post(w, e.type == SDL_MOUSEBUTTONDOWN ? PLAT_WM_MOUSEDOWN : PLAT_WM_MOUSEUP, button, pos);
      break;
    }
    case SDL_MOUSEWHEEL: post(w, PLAT_WM_MOUSEWHEEL, e.wheel.y, 0); break;
    default: break;
  }
}

// Moves backend events and the quit-after close into the queue.
void pump() {
  // Callers hold g_lock. Starting here means a queue call can be the first use of the layer.
  start();
  if (g_layer.backend == PlatBackend::Sdl) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) translate(e);
  }
  platInputScriptPlay(platTimeMicros());
  if (g_layer.quit_after && g_layer.main && platTimeMicros() >= g_layer.quit_deadline) {
    // Cleared before posting, so a handler that ignores the close is not asked again.
    g_layer.quit_after = false;
    post(g_layer.main, PLAT_WM_CLOSE, 0, 0);
  }
}

}  // namespace

PlatBackend platBackend() {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  start();
  return g_layer.backend;
}

// The window goes while SDL is still up. Its handler may post PLAT_WM_QUIT on the way out; the
// fresh Layer drops that message and clears started.
void platShutdown() {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  if (g_layer.main) platWindowDestroy(g_layer.main);
  if (g_layer.started && g_layer.backend == PlatBackend::Sdl) SDL_Quit();
  platInputScriptClear();
  platInputRecordClose();
  g_layer = Layer{};
}

PlatWindow* platWindowCreate(const char* title, int width, int height, PlatWndProc proc, void* user) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  start();
  // Refused without a line on the terminal, unlike the failures below.
  if (g_layer.main) return nullptr;  // one main window per run
  if (!g_layer.display_error.empty()) {
    reportNoWindow(g_layer.display_error, kHowHeadless);
    return nullptr;
  }
  uint64_t quit_ms = 0;
  // Checked before the window is allocated, so a refusal has nothing to undo.
  int quit = quitAfterMs(&quit_ms);
  if (quit == -1) {
    reportNoWindow("KELVO_QUIT_AFTER_MS=" + envText("KELVO_QUIT_AFTER_MS") + " is not a whole number of milliseconds",
                   " (0 or more)");
    return nullptr;
  }
  if (quit == -2) {
    std::string most = " (at most " + std::to_string(kQuitAfterMostMs) + " milliseconds)";
    reportNoWindow("KELVO_QUIT_AFTER_MS=" + envText("KELVO_QUIT_AFTER_MS") + " is out of range", most.c_str());
    return nullptr;
  }
  auto* w = new PlatWindow;
  w->proc = proc;
  w->user = user;
  w->title = title ? title : "";
  w->width = width;
  w->height = height;
  if (g_layer.backend == PlatBackend::Sdl) {
    w->sdl = SDL_CreateWindow(w->title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                              SDL_WINDOW_SHOWN);
    if (!w->sdl) {
      reportNoWindow(std::string("cannot create the window (") + SDL_GetError() + ")", kHowHeadless);
      delete w;
      return nullptr;
    }
  }
  // Set before PLAT_WM_CREATE, so the handler can already use platMainWindow, platSdlRenderer and
  // platSendMessage, which all go by main.
  g_layer.main = w;
  // The handler runs with g_lock held. When it refuses, the window is freed without a
  // PLAT_WM_DESTROY.
  if (proc && proc(w, PLAT_WM_CREATE, 0, 0) < 0) {
    freeDrawing(w);
    if (w->sdl) SDL_DestroyWindow(w->sdl);
    g_layer.main = nullptr;
    delete w;
    return nullptr;
  }
  // With SDL the focus event brings this message through translate.
  if (g_layer.backend == PlatBackend::Headless) post(w, PLAT_WM_ACTIVATE, 1, 0);
  const uint64_t opened = platTimeMicros();
  if (quit > 0) {
    g_layer.quit_after = true;
    // 1500 gives opened + 1500000. With 0 the deadline is already reached, and the next pump posts
    // the close. kQuitAfterMostMs keeps the product within a quarter of the 64-bit range.
    g_layer.quit_deadline = opened + quit_ms * 1000;
  }
  // Scripted and recorded input run on the same clock as the quit.
  platInputRecordStart(opened);
  if (const char* script = std::getenv("KELVO_INPUT_SCRIPT"); script && *script) platInputScriptLoad(script, opened);
  return w;
}

void platWindowDestroy(PlatWindow* window) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  if (!window) return;
  // Sent while the window is whole and still main: platDefWindowProc compares it with
  // platMainWindow to decide whether to post the quit.
  if (window->proc) window->proc(window, PLAT_WM_DESTROY, 0, 0);
  // Drops only this window's messages, which would point at freed memory. PLAT_WM_QUIT carries a
  // null window and stays, so the run loop still ends.
  for (auto it = g_layer.queue.begin(); it != g_layer.queue.end();) {
    if (it->window == window) it = g_layer.queue.erase(it);
    else ++it;
  }
  freeDrawing(window);
  if (window->sdl) SDL_DestroyWindow(window->sdl);
  if (g_layer.main == window) {
    g_layer.main = nullptr;
    // A deadline left armed would close the next window created.
    g_layer.quit_after = false;
  }
  delete window;
}

void* platWindowUserData(PlatWindow* window) { return window ? window->user : nullptr; }

void platWindowSetTitle(PlatWindow* window, const char* title) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  if (!window) return;
  window->title = title ? title : "";
  if (window->sdl) SDL_SetWindowTitle(window->sdl, window->title.c_str());
}

void platWindowGetClientSize(PlatWindow* window, int* width, int* height) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  if (width) *width = window ? window->width : 0;
  if (height) *height = window ? window->height : 0;
}

void platWindowRaise(PlatWindow* window) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  if (window && window->sdl) {
    SDL_RestoreWindow(window->sdl);
    SDL_RaiseWindow(window->sdl);
  }
}

PlatWindow* platMainWindow() {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  return g_layer.main;
}

SDL_Window* platSdlWindow() {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  return g_layer.main ? g_layer.main->sdl : nullptr;
}

// The window's messages speak in the picture's pixels, as they would if the
// picture filled the window: a full screen scales it.
void platWindowPointToPicture(int* x, int* y) {
  int ww = 0, wh = 0;
  if (SDL_Window* w = platSdlWindow()) SDL_GetWindowSize(w, &ww, &wh);
  platPaintWindowToPicture(ww, wh, x, y);
}

void platWindowPictureToPoint(int* x, int* y) {
  int ww = 0, wh = 0;
  if (SDL_Window* w = platSdlWindow()) SDL_GetWindowSize(w, &ww, &wh);
  platPaintPictureToWindow(ww, wh, x, y);
}

SDL_Renderer* platSdlRenderer() {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  PlatWindow* w = g_layer.main;
  if (!w || !w->sdl) return nullptr;
  // The present waits for the display's vertical blank, as a flip did: a
  // flight does not hold a core at full load. Only windows wait; headless
  // runs have no renderer.
  if (!w->renderer) w->renderer = SDL_CreateRenderer(w->sdl, -1, SDL_RENDERER_PRESENTVSYNC);
  // Falls back to a renderer without the vertical blank wait when the first request fails.
  if (!w->renderer) w->renderer = SDL_CreateRenderer(w->sdl, -1, 0);
  return w->renderer;
}

// Keeps one texture. Asking for the same format and size returns it again; another size, say 800 x
// 600 after 640 x 480, destroys it, so callers must not hold the pointer across such a call.
SDL_Texture* platSdlTexture(Uint32 format, int width, int height) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  PlatWindow* w = g_layer.main;
  SDL_Renderer* renderer = platSdlRenderer();
  if (!renderer) return nullptr;
  if (w->texture && w->texture_format == format && w->texture_width == width && w->texture_height == height)
    return w->texture;
  if (w->texture) SDL_DestroyTexture(w->texture);
  w->texture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, width, height);
  w->texture_format = format;
  w->texture_width = width;
  w->texture_height = height;
  return w->texture;
}

// Pumps first, so input that has just arrived is seen. Without remove the same message is reported
// again next time; out may be null.
int platPeekMessage(PlatMessage* out, bool remove) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  pump();
  if (g_layer.queue.empty()) return 0;
  if (out) *out = g_layer.queue.front();
  if (remove) g_layer.queue.pop_front();
  return 1;
}

// Takes the message into a local, so PLAT_WM_QUIT is noticed even when out is null.
int platGetMessage(PlatMessage* out) {
  PlatMessage m;
  while (!platPeekMessage(&m, true)) platWaitMessage(10);
  if (out) *out = m;
  return m.message == PLAT_WM_QUIT ? 0 : 1;
}

int64_t platDispatchMessage(const PlatMessage* message) {
  if (!message || !message->window) return 0;
  PlatWndProc proc;
  {
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    // Only the pointer is compared; the window is read after it has matched, since a stale message
    // may name a freed one.
    if (message->window != g_layer.main) return 0;  // window already gone
    proc = message->window->proc;
  }
  // Called after the lock taken here is released, so a slow handler does not block posts from
  // other threads.
  if (!proc) return platDefWindowProc(message->window, message->message, message->wparam, message->lparam);
  return proc(message->window, message->message, message->wparam, message->lparam);
}

// Skips the queue: the handler runs at once on the calling thread, and its result is returned.
int64_t platSendMessage(PlatWindow* window, uint32_t message, int64_t wparam, int64_t lparam) {
  PlatMessage m = makeMessage(window, message, wparam, lparam);
  return platDispatchMessage(&m);
}

void platPostMessage(PlatWindow* window, uint32_t message, int64_t wparam, int64_t lparam) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  post(window, message, wparam, lparam);
}

void platPostQuitMessage(int exit_code) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  post(nullptr, PLAT_WM_QUIT, exit_code, 0);
}

int platWaitMessage(uint32_t timeout_ms) {
  // Fixed before the loop, so early wakeups do not stretch the wait.
  uint64_t deadline = platTimeMicros() + static_cast<uint64_t>(timeout_ms) * 1000;
  std::unique_lock<std::recursive_mutex> lock(g_lock);
  for (;;) {
    // Pumped before the deadline is tested, so a timeout of 0 still collects pending input.
    pump();
    if (!g_layer.queue.empty()) return 1;
    uint64_t now = platTimeMicros();
    if (now >= deadline) return 0;
    uint64_t until = deadline;
    if (g_layer.quit_after && g_layer.main && g_layer.quit_deadline < until) until = g_layer.quit_deadline;
    // Sleeps to the earliest thing due. With now 1000, deadline 11000, quit at 8000 and script at
    // 5000, until is 5000 and the wait 4000. The max turns an overdue script time into no wait.
    until = std::min(until, std::max(now, platInputScriptNextDue()));
    uint64_t wait_us = until > now ? until - now : 0;
    if (platClockIsManual()) {
      // Deterministic: waiting takes exactly the time asked for.
      platClockAdvance(wait_us);
      continue;
    }
    if (g_layer.backend == PlatBackend::Sdl) {
      // SDL does not know g_lock; holding it through the sleep would block posts from other
      // threads.
      lock.unlock();
      // The null event leaves what arrived in SDL's queue for pump. Adding 1 rounds up: 2500 us
      // waits 3 ms, and a remainder under 1 ms does not become a busy loop.
      const int woken = SDL_WaitEventTimeout(nullptr, static_cast<int>(wait_us / 1000) + 1);
      lock.lock();
      // Waited to the end with nothing come and nothing of ours due: the
      // caller's next look pumps the events, and one pump fewer a frame
      // keeps an idle page light.
      const uint64_t after = platTimeMicros();
      if (!woken && after >= deadline && platInputScriptNextDue() > after &&
          !(g_layer.quit_after && g_layer.main && g_layer.quit_deadline <= after) && g_layer.queue.empty())
        return 0;
    } else {
      // Gives up g_lock while waiting. A wakeup proves nothing by itself; the loop looks at the
      // queue again.
      g_posted.wait_for(lock, std::chrono::microseconds(wait_us));
    }
  }
}

int64_t platDefWindowProc(PlatWindow* window, uint32_t message, int64_t, int64_t) {
  switch (message) {
    case PLAT_WM_CLOSE: platWindowDestroy(window); return 0;
    case PLAT_WM_DESTROY:
      if (window == platMainWindow()) platPostQuitMessage(0);
      return 0;
    default: return 0;
  }
}

namespace {

// Boxes come from any thread (the network's lost session, the allocator).
std::mutex g_boxes_lock;
// At most PLAT_SHOWN_BOXES_KEPT entries, while g_box_count goes on counting.
std::deque<PlatShownBox> g_boxes;
uint64_t g_box_count = 0;

}  // namespace

uint64_t platMessageBoxCount() {
  std::lock_guard<std::mutex> lock(g_boxes_lock);
  return g_box_count;
}

std::vector<PlatShownBox> platLastMessageBoxes() {
  std::lock_guard<std::mutex> lock(g_boxes_lock);
  return {g_boxes.begin(), g_boxes.end()};
}

int platMessageBox(const char* caption, const char* text, unsigned flags) {
  caption = caption ? caption : "";
  text = text ? text : "";
  {
    // Held only for the record, not while the modal box is open.
    std::lock_guard<std::mutex> lock(g_boxes_lock);
    ++g_box_count;
    // The out-of-memory box still shows when its record cannot be kept.
    try {
      g_boxes.push_back({caption, text, flags});
      if (g_boxes.size() > PLAT_SHOWN_BOXES_KEPT) g_boxes.pop_front();
    } catch (const std::bad_alloc&) {
    }
  }
  if (platBackend() == PlatBackend::Sdl) {
    // The mask isolates the icon bits: 0x30 gives a warning, while 0x40 or no icon gives
    // information.
    Uint32 kind = (flags & 0xF0) == PLAT_MB_ICONERROR     ? SDL_MESSAGEBOX_ERROR
                  : (flags & 0xF0) == PLAT_MB_ICONWARNING ? SDL_MESSAGEBOX_WARNING
                                                          : SDL_MESSAGEBOX_INFORMATION;
    // When SDL cannot show the box, its text still reaches standard error below.
    if (SDL_ShowSimpleMessageBox(kind, caption, text, platSdlWindow()) == 0) return PLAT_IDOK;
  }
  std::fprintf(stderr, "%s: %s\n", caption, text);
  std::fflush(stderr);
  return PLAT_IDOK;
}

void platBeep() {}
