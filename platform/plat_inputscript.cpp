// Timed input lines for whole runs, headless or in a window.
#include "platform/plat_inputscript.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

#include "platform/plat_dinput.h"
#include "platform/plat_inputrecord.h"
#include "platform/plat_window.h"

namespace {

enum class Kind { Key, Axis, Button, Hat, MouseMove, MousePlace, MouseButton };

struct Event {
  uint64_t due_us;
  Kind kind;
  int device;  // DIK code for a key, else the joystick
  int what;    // the axis or the button
  int value;   // raw axis position, or 1 down / 0 up; a mouse move's dy
};

std::mutex g_lock;
std::vector<Event> g_events;  // sorted by due time, file order kept
size_t g_next = 0;
// The pointer the script's moves steer, in the main window's pixels: the
// game's own dialogs read it from the window's messages, as a real mouse's.
int g_pointer_x = 0, g_pointer_y = 0;

// The window's pointer to (x, y), held inside the window; without a window
// where it is put.
void putPointer(int x, int y) {
  g_pointer_x = x;
  g_pointer_y = y;
  PlatWindow* w = platMainWindow();
  if (!w) return;
  int width = 0, height = 0;
  platWindowGetClientSize(w, &width, &height);
  g_pointer_x = std::clamp(x, 0, std::max(0, width - 1));
  g_pointer_y = std::clamp(y, 0, std::max(0, height - 1));
  platPostMessage(w, PLAT_WM_MOUSEMOVE, g_pointer_x, g_pointer_y);
}

void movePointer(int dx, int dy) { putPointer(g_pointer_x + dx, g_pointer_y + dy); }

// A key reaches the window too, as a real keyboard's does: the frame's own
// keys (Pause, F1) and the dialogs read its messages.
void pressKey(int dik, bool down) {
  PlatWindow* w = platMainWindow();
  const int usage = platDIUsageFromKey(dik);
  if (w && usage) platPostMessage(w, down ? PLAT_WM_KEYDOWN : PLAT_WM_KEYUP, usage, 0);
}

void pressPointer(int button, bool down) {
  PlatWindow* w = platMainWindow();
  if (!w) return;
  const int64_t at = (static_cast<int64_t>(g_pointer_y) << 16) | (g_pointer_x & 0xFFFF);
  platPostMessage(w, down ? PLAT_WM_MOUSEDOWN : PLAT_WM_MOUSEUP, button, at);
}

// The whole word: a NUL inside it ends no number early.
bool wholeNumber(const std::string& word, long long lo, long long hi, long long* out) {
  if (word.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(word.c_str(), &end, 10);
  if (errno != 0 || end != word.c_str() + word.size() || v < lo || v > hi) return false;
  *out = v;
  return true;
}

bool upDown(const std::string& word, int* out) {
  if (word == "down") *out = 1;
  else if (word == "up") *out = 0;
  else return false;
  return true;
}

bool axisName(const std::string& word, int* out) {
  if (word == "X") *out = static_cast<int>(PlatDIAxis::X);
  else if (word == "Y") *out = static_cast<int>(PlatDIAxis::Y);
  else if (word == "Z") *out = static_cast<int>(PlatDIAxis::Z);
  else if (word == "RZ") *out = static_cast<int>(PlatDIAxis::Rz);
  else return false;
  return true;
}

// A line's words, split where the stream splits them: at every white-space
// character (form feed and vertical tab too).
std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string s; in >> s;) w.push_back(s);
  return w;
}

// One line's words (at least one) into an event; the reason when it is
// malformed.
const char* parse(const std::vector<std::string>& w, uint64_t start_us, Event* e) {
  long long ms = 0, a = 0, b = 0;
  if (!wholeNumber(w[0], 0, LLONG_MAX / 1000 - static_cast<long long>(start_us / 1000) - 1, &ms))
    return "the time is not a whole number of milliseconds";
  e->due_us = start_us + static_cast<uint64_t>(ms) * 1000;
  if (w.size() < 2) return "no event";
  if (w[1] == "key") {
    e->kind = Kind::Key;
    if (w.size() != 4) return "a key line is <ms> key <DIK code> down|up";
    if (!wholeNumber(w[2], 1, 255, &a)) return "the DIK code is not 1 to 255";
    if (!upDown(w[3], &e->value)) return "the key is neither down nor up";
    e->device = static_cast<int>(a);
    return nullptr;
  }
  if (w[1] == "axis") {
    e->kind = Kind::Axis;
    if (w.size() != 5) return "an axis line is <ms> axis <joystick> X|Y|Z|RZ <raw>";
    if (!wholeNumber(w[2], 0, 15, &a)) return "the joystick is not 0 to 15";
    if (!axisName(w[3], &e->what)) return "the axis is not X, Y, Z or RZ";
    if (!wholeNumber(w[4], -32768, 32767, &b)) return "the raw position is not -32768 to 32767";
    e->device = static_cast<int>(a);
    e->value = static_cast<int>(b);
    return nullptr;
  }
  if (w[1] == "button") {
    e->kind = Kind::Button;
    if (w.size() != 5) return "a button line is <ms> button <joystick> <n> down|up";
    if (!wholeNumber(w[2], 0, 15, &a)) return "the joystick is not 0 to 15";
    if (!wholeNumber(w[3], 0, 127, &b)) return "the button is not 0 to 127";
    if (!upDown(w[4], &e->value)) return "the button is neither down nor up";
    e->device = static_cast<int>(a);
    e->what = static_cast<int>(b);
    return nullptr;
  }
  if (w[1] == "hat") {
    e->kind = Kind::Hat;
    if (w.size() != 5) return "a hat line is <ms> hat <joystick> <n> <hundredths of a degree>|centre";
    if (!wholeNumber(w[2], 0, 15, &a)) return "the joystick is not 0 to 15";
    if (!wholeNumber(w[3], 0, 3, &b)) return "the hat is not 0 to 3";
    e->device = static_cast<int>(a);
    e->what = static_cast<int>(b);
    long long at = 0;
    if (w[4] == "centre") e->value = -1;
    else if (wholeNumber(w[4], 0, 35999, &at)) e->value = static_cast<int>(at);
    else return "the hat's way is not 0 to 35999 or centre";
    return nullptr;
  }
  if (w[1] == "mouse") {
    if (w.size() == 5 && w[2] == "move") {
      e->kind = Kind::MouseMove;
      if (!wholeNumber(w[3], -100000, 100000, &a) || !wholeNumber(w[4], -100000, 100000, &b))
        return "a mouse move is two whole numbers of pixels";
      e->what = static_cast<int>(a);
      e->value = static_cast<int>(b);
      return nullptr;
    }
    if (w.size() == 5 && w[2] == "to") {
      e->kind = Kind::MousePlace;
      if (!wholeNumber(w[3], 0, 100000, &a) || !wholeNumber(w[4], 0, 100000, &b))
        return "a mouse place is two whole numbers of pixels, 0 or more";
      e->what = static_cast<int>(a);
      e->value = static_cast<int>(b);
      return nullptr;
    }
    if (w.size() == 5 && w[2] == "button") {
      e->kind = Kind::MouseButton;
      if (!wholeNumber(w[3], 0, 3, &a)) return "the mouse button is not 0 to 3";
      if (!upDown(w[4], &e->value)) return "the mouse button is neither down nor up";
      e->what = static_cast<int>(a);
      return nullptr;
    }
    return "a mouse line is <ms> mouse move <dx> <dy>, <ms> mouse to <x> <y> or <ms> mouse button <n> down|up";
  }
  return "the event is not key, axis, button, hat or mouse";
}

// "seed N": the recording's generator start (platInputScriptSeed), no event.
bool seedLine(const std::vector<std::string>& w) { return !w.empty() && w[0] == "seed"; }

// What a played event was, for a recording of the run.
void record(const Event& e) {
  static const char* const kAxes[] = {"X", "Y", "Z", "RX", "RY", "RZ"};
  switch (e.kind) {
    case Kind::Key: platInputRecordKey(e.device, e.value != 0); break;
    case Kind::Axis: platInputRecordAxis(e.device, kAxes[e.what], e.value); break;
    case Kind::Button: platInputRecordButton(e.device, e.what, e.value != 0); break;
    case Kind::Hat: platInputRecordHat(e.device, e.what, e.value < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(e.value)); break;
    case Kind::MouseMove: platInputRecordMouseMove(e.what, e.value); break;
    case Kind::MousePlace: platInputRecordMousePlace(e.what, e.value); break;
    case Kind::MouseButton: platInputRecordMouseButton(e.what, e.value != 0); break;
  }
}

}  // namespace

bool platInputScriptSeed(const char* path, uint32_t* seed) {
  std::ifstream file(path, std::ios::binary);
  int number = 0;
  for (std::string line; file && std::getline(file, line);) {
    ++number;
    const std::vector<std::string> w = words(line.substr(0, line.find('#')));
    if (!seedLine(w)) continue;
    long long n = 0;
    if (w.size() == 2 && wholeNumber(w[1], 0, UINT32_MAX, &n)) {
      *seed = static_cast<uint32_t>(n);
      return true;
    }
    std::fprintf(stderr, "kelvo: input script %s line %d: a seed line is seed <0..%u>; the run is not repeatable\n",
                 path, number, UINT32_MAX);
    return false;
  }
  return false;
}

namespace {

// The script's events in time order; `joysticks` the most any line names.
std::vector<Event> parseText(const std::string& text, const char* name, uint64_t start_us, int* joysticks) {
  std::vector<Event> events;
  std::istringstream in(text);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    // A line of white space alone (whatever its characters) is blank.
    const std::vector<std::string> w = words(line.substr(0, line.find('#')));
    if (w.empty() || seedLine(w)) continue;
    Event e{};
    if (const char* why = parse(w, start_us, &e)) {
      std::fprintf(stderr, "kelvo: input script %s line %d: %s; line skipped\n", name, number, why);
      continue;
    }
    if (e.kind == Kind::Axis || e.kind == Kind::Button || e.kind == Kind::Hat) *joysticks = std::max(*joysticks, e.device + 1);
    events.push_back(e);
  }
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.due_us < b.due_us; });
  return events;
}

}  // namespace

void platInputScriptLoadText(const std::string& text, const char* name, uint64_t start_us) {
  int joysticks = 0;
  std::vector<Event> events = parseText(text, name, start_us, &joysticks);
  // Six axes, so that RZ (the rudder) is one of them.
  PlatDIScriptJoystick stick;
  stick.axes = static_cast<int>(PlatDIAxis::Count);
  for (int i = 0; i < joysticks; ++i) platDIScriptAttachJoystick(stick);
  std::lock_guard<std::mutex> lock(g_lock);
  g_events = std::move(events);
  g_next = 0;
}

void platInputScriptAdd(const std::string& text, const char* name, uint64_t start_us) {
  int joysticks = 0;
  const std::vector<Event> events = parseText(text, name, start_us, &joysticks);
  std::lock_guard<std::mutex> lock(g_lock);
  // Played events stay where they are; the new ones join the rest in time
  // order, after those already due at the same time.
  g_events.insert(g_events.end(), events.begin(), events.end());
  std::stable_sort(g_events.begin() + static_cast<std::ptrdiff_t>(g_next), g_events.end(),
                   [](const Event& a, const Event& b) { return a.due_us < b.due_us; });
}

bool platInputScriptLoad(const char* path, uint64_t start_us) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "kelvo: input script %s cannot be read\n", path);
    platInputScriptClear();
    return false;
  }
  std::ostringstream text;
  text << file.rdbuf();
  platInputScriptLoadText(text.str(), path, start_us);
  return true;
}

void platInputScriptPlay(uint64_t now_us) {
  for (;;) {
    Event e;
    {
      std::lock_guard<std::mutex> lock(g_lock);
      if (g_next >= g_events.size() || g_events[g_next].due_us > now_us) return;
      e = g_events[g_next++];
    }
    record(e);
    switch (e.kind) {
      case Kind::Key:
        platDIScriptKey(e.device, e.value != 0);
        pressKey(e.device, e.value != 0);
        break;
      case Kind::Axis: platDIScriptJoyAxis(e.device, static_cast<PlatDIAxis>(e.what), e.value); break;
      case Kind::Button: platDIScriptJoyButton(e.device, e.what, e.value != 0); break;
      case Kind::Hat:
        platDIScriptJoyPov(e.device, e.what, e.value < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(e.value));
        break;
      case Kind::MouseMove:
        platDIScriptMouseMove(e.what, e.value, 0);
        movePointer(e.what, e.value);
        break;
      case Kind::MousePlace:
        putPointer(e.what, e.value);
        platDIScriptMousePlace(g_pointer_x, g_pointer_y);
        break;
      case Kind::MouseButton:
        platDIScriptMouseButton(e.what, e.value != 0);
        pressPointer(e.what, e.value != 0);
        break;
    }
  }
}

uint64_t platInputScriptNextDue() {
  std::lock_guard<std::mutex> lock(g_lock);
  return g_next < g_events.size() ? g_events[g_next].due_us : UINT64_MAX;
}

void platInputScriptClear() {
  std::lock_guard<std::mutex> lock(g_lock);
  g_events.clear();
  g_next = 0;
  g_pointer_x = g_pointer_y = 0;
}
