// DirectInput stand-in: keyboard event buffers fed by SDL's key events or by
// scripts, mouse and joystick immediate states, and fault injection.
#include "platform/plat_dinput.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/plat_faults.h"
#include "platform/plat_inputrecord.h"
#include "platform/plat_sdl.h"
#include "platform/plat_time.h"
#include "platform/plat_window.h"

namespace {

constexpr int kAxes = static_cast<int>(PlatDIAxis::Count);

struct Joystick {
  std::string name;
  int axes = 0, buttons = 0, povs = 0;
  uint32_t flags = 0;
  bool plugged = true;
  int raw[kAxes] = {};
  bool button[128] = {};
  uint32_t pov[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
};

PlatFaults<PlatDIOp> g_faults;
std::vector<PlatDIDevice*> g_devices;
std::vector<Joystick> g_scripted;  // scripted joysticks, listed after SDL's
bool g_sdl_joysticks = false;  // SDL's joystick subsystem is ours while an object lives
bool g_watching = false;
int g_objects = 0;
int g_cursor_x = -1, g_cursor_y = -1;
uint32_t g_sequence = 0;
std::array<std::atomic<uint32_t>, 256> g_presses{};  // by DIK code

// A call of `op`: counts it and returns the injected failure, if one is due.
int32_t enter(PlatDIOp op) { return g_faults.Enter(op); }

}  // namespace

struct PlatDInput {
  uint32_t version = 0;
};

struct PlatDIDevice {
  PlatDInput* di = nullptr;
  PlatDIDeviceKind kind = PlatDIDeviceKind::Keyboard;
  int joystick = -1;  // index into the joystick list when it was created
  int scripted_index = -1;  // into the scripted joysticks, -1 for SDL's
  // SDL's device: a game controller or a plain joystick, and which one it
  // is, so that it can be opened again once plugged back in.
  SDL_Joystick* sdl_joystick = nullptr;
  SDL_GameController* controller = nullptr;
  bool is_controller = false;
  SDL_JoystickGUID guid = {};
  bool format_set = false;
  bool acquired = false;
  uint32_t level = 0;
  PlatWindow* window = nullptr;
  uint32_t buffer_size = 0;
  std::deque<PlatDIObjectData> events;
  bool overflow = false;
  // Mouse: movement since the last read and the buttons held; where the
  // pointer was put since (a pixel of the picture); the system pointer's
  // window point as the last read saw it.
  int32_t mx = 0, my = 0, mz = 0;
  uint8_t mbuttons[4] = {};
  bool placed = false;
  int32_t px = 0, py = 0;
  int seen_x = -1, seen_y = -1;
  bool holds_pointer = false;
  // Joystick axes: range and dead zone.
  int32_t min[kAxes], max[kAxes], dead[kAxes];
  PlatDIJoyState2 joy;  // the state as of the last poll
  // A device joystick's raw state as last written to the input recording.
  bool recorded = false;
  int recorded_raw[kAxes] = {};
  uint8_t recorded_buttons[128] = {};
  uint32_t recorded_pov[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
};

namespace {

bool sdl() { return platBackend() == PlatBackend::Sdl; }

// A shown pointer (a dialog's) moves freely; else an acquired exclusive
// mouse owns it: hidden and held inside the window, where it still moves,
// so that the pages' pointer can follow it wherever it is put (SDL's
// relative mode would hide where a tablet or a remote desktop puts it).
bool g_pointer_free = false;

void letPointerGo(PlatDIDevice* d) {
  if (!d->holds_pointer) return;
  if (SDL_Window* w = platSdlWindow()) SDL_SetWindowGrab(w, SDL_FALSE);
  SDL_ShowCursor(SDL_ENABLE);
  d->holds_pointer = false;
}

void holdPointer(PlatDIDevice* d) {
  SDL_Window* w = sdl() ? platSdlWindow() : nullptr;
  const bool hold = d->acquired && d->kind == PlatDIDeviceKind::Mouse && (d->level & PLAT_DISCL_EXCLUSIVE) &&
                    !g_pointer_free && w;
  if (hold == d->holds_pointer) return;
  if (!hold) return letPointerGo(d);
  SDL_SetWindowGrab(w, SDL_TRUE);
  SDL_ShowCursor(SDL_DISABLE);
  d->holds_pointer = true;
}

// Where SDL has the system pointer now, as a window point.
void sdlPointer(int* x, int* y) {
  *x = *y = -1;
  if (sdl()) SDL_GetMouseState(x, y);
}

// Lost devices must be acquired again before they deliver anything.
int32_t deviceFault(PlatDIDevice* d, PlatDIOp op) {
  int32_t r = enter(op);
  if (r == DIERR_INPUTLOST || r == DIERR_NOTACQUIRED) {
    letPointerGo(d);
    d->acquired = false;
  }
  return r;
}

void feedKey(int dik, bool down) {
  if (dik <= 0 || dik > 255) return;
  if (down) ++g_presses[static_cast<size_t>(dik)];
  for (PlatDIDevice* d : g_devices) {
    if (d->kind != PlatDIDeviceKind::Keyboard || !d->acquired || d->buffer_size == 0) continue;
    if (d->events.size() >= d->buffer_size) {
      d->overflow = true;  // DirectInput keeps the oldest events
      continue;
    }
    PlatDIObjectData e;
    e.ofs = static_cast<uint32_t>(dik);
    e.data = down ? 0x80u : 0u;
    e.time_stamp = platTickCount();
    e.sequence = ++g_sequence;
    d->events.push_back(e);
  }
}

int SDLCALL watchKeys(void*, SDL_Event* e) {
  if ((e->type == SDL_KEYDOWN || e->type == SDL_KEYUP) && !e->key.repeat) {
    const int dik = platDIKeyFromUsage(static_cast<int>(e->key.keysym.scancode));
    if (dik > 0) platInputRecordKey(dik, e->type == SDL_KEYDOWN);
    feedKey(dik, e->type == SDL_KEYDOWN);
  }
  return 1;
}

// What changed on a device joystick since the recording last saw it; the
// script names the stick's X, Y, throttle and rudder only, its buttons and
// its hats.
void recordJoystick(PlatDIDevice* d, const int* raw, const PlatDIJoyState2& s) {
  if (!platInputRecording()) return;
  static const struct {
    PlatDIAxis axis;
    const char* name;
  } kScriptAxes[] = {{PlatDIAxis::X, "X"}, {PlatDIAxis::Y, "Y"}, {PlatDIAxis::Z, "Z"}, {PlatDIAxis::Rz, "RZ"}};
  for (const auto& a : kScriptAxes) {
    const int i = static_cast<int>(a.axis);
    if (d->recorded && d->recorded_raw[i] == raw[i]) continue;
    d->recorded_raw[i] = raw[i];
    platInputRecordAxis(d->joystick, a.name, std::clamp(raw[i], -32768, 32767));
  }
  for (int b = 0; b < 128; ++b) {
    if (d->recorded_buttons[b] == s.buttons[b]) continue;
    d->recorded_buttons[b] = s.buttons[b];
    platInputRecordButton(d->joystick, b, s.buttons[b] != 0);
  }
  for (int h = 0; h < 4; ++h) {
    if (d->recorded_pov[h] == s.pov[h]) continue;
    d->recorded_pov[h] = s.pov[h];
    platInputRecordHat(d->joystick, h, s.pov[h]);
  }
  d->recorded = true;
}


int sdlJoystickCount() { return g_sdl_joysticks ? std::max(0, SDL_NumJoysticks()) : 0; }
int joystickCount() { return sdlJoystickCount() + static_cast<int>(g_scripted.size()); }

Joystick* scripted(int index) {
  index -= sdlJoystickCount();
  return index >= 0 && index < static_cast<int>(g_scripted.size()) ? &g_scripted[index] : nullptr;
}
Joystick* scriptedOf(const PlatDIDevice* d) {
  const int i = d->scripted_index;
  return i >= 0 && i < static_cast<int>(g_scripted.size()) ? &g_scripted[i] : nullptr;
}

// The axes a device of n axes has, in the order DirectInput lists a stick's:
// X and Y, then the throttle Z, then the rudder Rz, then Rx and Ry.
constexpr PlatDIAxis kAxisOrder[kAxes] = {PlatDIAxis::X,  PlatDIAxis::Y,  PlatDIAxis::Z,
                                          PlatDIAxis::Rz, PlatDIAxis::Rx, PlatDIAxis::Ry};

// A game controller seen as a stick with throttle and rudder: the left stick
// is X and Y, the right stick's vertical the throttle Z and its horizontal
// the rudder Rz; its buttons in SDL's order (A, B, X, Y, Back, Guide, Start,
// the two stick presses, the two shoulders) are buttons 1 to 11, the left
// and right triggers buttons 12 and 13, and the D-pad is the hat.
constexpr int kControllerAxes = 4;
constexpr int kControllerButtons = 13;
const SDL_GameControllerAxis kControllerAxis[kControllerAxes] = {
    SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY, SDL_CONTROLLER_AXIS_RIGHTY, SDL_CONTROLLER_AXIS_RIGHTX};

Uint8 controllerHat(SDL_GameController* c) {
  Uint8 hat = SDL_HAT_CENTERED;
  if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_UP)) hat |= SDL_HAT_UP;
  if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN)) hat |= SDL_HAT_DOWN;
  if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) hat |= SDL_HAT_LEFT;
  if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) hat |= SDL_HAT_RIGHT;
  return hat;
}

// Opens SDL's device at an index as a controller when SDL knows it as one.
bool openSdl(PlatDIDevice* d, int index) {
  d->is_controller = SDL_IsGameController(index);
  d->guid = SDL_JoystickGetDeviceGUID(index);
  if (d->is_controller) {
    d->controller = SDL_GameControllerOpen(index);
    d->sdl_joystick = d->controller ? SDL_GameControllerGetJoystick(d->controller) : nullptr;
  } else {
    d->sdl_joystick = SDL_JoystickOpen(index);
  }
  return d->sdl_joystick != nullptr;
}

void closeSdl(PlatDIDevice* d) {
  if (d->controller) SDL_GameControllerClose(d->controller);
  else if (d->sdl_joystick) SDL_JoystickClose(d->sdl_joystick);
  d->controller = nullptr;
  d->sdl_joystick = nullptr;
}

// A device whose stick was unplugged takes it back once the same kind of
// stick is attached again and nobody holds it.
bool reopenSdl(PlatDIDevice* d) {
  closeSdl(d);
  for (int i = 0; i < sdlJoystickCount(); ++i) {
    const SDL_JoystickGUID g = SDL_JoystickGetDeviceGUID(i);
    if (std::memcmp(g.data, d->guid.data, sizeof g.data) != 0) continue;
    if (SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(i))) continue;  // open already
    const SDL_JoystickGUID keep = d->guid;
    if (openSdl(d, i)) return true;
    d->guid = keep;
  }
  return false;
}

// Raw position -32768..32767 onto the device's range, with its dead zone.
int32_t mapAxis(const PlatDIDevice* d, int axis, int raw) {
  int64_t lo = d->min[axis], hi = d->max[axis];
  int64_t centre = (lo + hi) / 2;
  if (std::abs(raw) * 10000LL < static_cast<int64_t>(d->dead[axis]) * 32768LL) return static_cast<int32_t>(centre);
  return static_cast<int32_t>(lo + (static_cast<int64_t>(raw) + 32768) * (hi - lo) / 65535);
}

uint32_t hatToPov(Uint8 hat) {
  switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return 0xFFFFFFFFu;
  }
}

// DIK codes by HID usage (0 none). Usages above 0xE7 have no key.
constexpr std::array<uint8_t, 0xE8> kUsageToDik = [] {
  std::array<uint8_t, 0xE8> t{};
  const uint8_t letters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                               49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  for (int i = 0; i < 26; ++i) t[4 + i] = letters[i];
  for (int i = 0; i < 10; ++i) t[30 + i] = static_cast<uint8_t>(2 + i);  // 1..9, 0
  const uint8_t row[] = {28, 1, 14, 15, 57, 12, 13, 26, 27, 43, 43, 39, 40, 41, 51, 52, 53, 58};
  for (size_t i = 0; i < sizeof row; ++i) t[40 + i] = row[i];  // Return .. Caps Lock
  for (int i = 0; i < 10; ++i) t[58 + i] = static_cast<uint8_t>(59 + i);  // F1..F10
  t[68] = 87;   // F11
  t[69] = 88;   // F12
  t[70] = 183;  // Print Screen: SYSRQ
  t[71] = 70;   // Scroll Lock
  t[72] = 197;  // Pause
  t[73] = 210;  // Insert
  t[74] = 199;  // Home
  t[75] = 201;  // Page Up: PRIOR
  t[76] = 211;  // Delete
  t[77] = 207;  // End
  t[78] = 209;  // Page Down: NEXT
  t[79] = 205;  // Right
  t[80] = 203;  // Left
  t[81] = 208;  // Down
  t[82] = 200;  // Up
  t[83] = 69;   // Num Lock
  t[84] = 181;  // keypad /
  t[85] = 55;   // keypad *
  t[86] = 74;   // keypad -
  t[87] = 78;   // keypad +
  t[88] = 156;  // keypad Enter
  const uint8_t pad[] = {79, 80, 81, 75, 76, 77, 71, 72, 73, 82, 83};  // keypad 1..9, 0, .
  for (size_t i = 0; i < sizeof pad; ++i) t[89 + i] = pad[i];
  t[100] = 86;  // the ISO key beside left Shift
  t[101] = 221;  // Application: APPS
  t[103] = 141;  // keypad =
  t[104] = 100;  // F13
  t[105] = 101;  // F14
  t[106] = 102;  // F15
  t[133] = 179;  // keypad ,
  t[135] = 115;  // international 1 (Ro)
  t[136] = 112;  // KANA
  t[137] = 125;  // YEN
  t[138] = 121;  // CONVERT
  t[139] = 123;  // NOCONVERT
  t[224] = 29;   // LCONTROL
  t[225] = 42;   // LSHIFT
  t[226] = 56;   // LMENU
  t[227] = 219;  // LWIN
  t[228] = 157;  // RCONTROL
  t[229] = 54;   // RSHIFT
  t[230] = 184;  // RMENU
  t[231] = 220;  // RWIN
  return t;
}();

// Names in the order the DirectInput 5 headers list them, so a shared word
// takes its first name.
struct ResultName {
  int32_t code;
  const char* name;
};
constexpr ResultName kResultNames[] = {
    {DIERR_UNSUPPORTED, "DIERR_UNSUPPORTED"},
    {DIERR_NOINTERFACE, "DIERR_NOINTERFACE"},
    {DIERR_GENERIC, "DIERR_GENERIC"},
    {DIERR_NOAGGREGATION, "DIERR_NOAGGREGATION"},
    {DIERR_DEVICENOTREG, "DIERR_DEVICENOTREG"},
    {DIERR_OBJECTNOTFOUND, "DIERR_OBJECTNOTFOUND"},
    {DIERR_READONLY, "DIERR_READONLY"},
    {DIERR_NOTACQUIRED, "DIERR_NOTACQUIRED"},
    {DIERR_OUTOFMEMORY, "DIERR_OUTOFMEMORY"},
    {DIERR_NOTINITIALIZED, "DIERR_NOTINITIALIZED"},
    {DIERR_INPUTLOST, "DIERR_INPUTLOST"},
    {DIERR_INVALIDPARAM, "DIERR_INVALIDPARAM"},
    {DIERR_BADDRIVERVER, "DIERR_BADDRIVERVER"},
    {DIERR_ACQUIRED, "DIERR_ACQUIRED"},
    {DIERR_OLDDIRECTINPUTVERSION, "DIERR_OLDDIRECTINPUTVERSION"},
    {DIERR_BETADIRECTINPUTVERSION, "DIERR_BETADIRECTINPUTVERSION"},
    {DIERR_ALREADYINITIALIZED, "DIERR_ALREADYINITIALIZED"},
};

bool validAxis(PlatDIDevice* d, PlatDIAxis axis) {
  int a = static_cast<int>(axis);
  return d && d->kind == PlatDIDeviceKind::Joystick && a >= 0 && a < kAxes;
}

}  // namespace

const char* platDIResultName(int32_t result) {
  for (const ResultName& r : kResultNames)
    if (r.code == result) return r.name;
  return nullptr;
}

void platDIInjectFault(PlatDIOp op, int32_t result, int times) { g_faults.Inject(op, result, times); }
void platDIClearFaults() { g_faults.Clear(); }
int platDICallCount(PlatDIOp op) { return g_faults.Calls(op); }
void platDIResetCounters() { g_faults.ResetCalls(); }

int32_t platDICreate(uint32_t version, PlatDInput** out) {
  if (!out) return DIERR_INVALIDPARAM;
  *out = nullptr;
  if (int32_t r = enter(PlatDIOp::Create)) return r;
  if (version < 0x300) return DIERR_OLDDIRECTINPUTVERSION;
  if (version > 0x500) return DIERR_BETADIRECTINPUTVERSION;
  if (sdl() && !g_sdl_joysticks) g_sdl_joysticks = SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) == 0;
  if (sdl() && !g_watching) {
    SDL_AddEventWatch(watchKeys, nullptr);
    g_watching = true;
  }
  *out = new PlatDInput{version};
  ++g_objects;
  return DI_OK;
}

void platDIRelease(PlatDInput* di) {
  if (!di) return;
  delete di;
  if (--g_objects > 0) return;
  // SDL may be shut down and started again after this; it must not keep our hooks.
  if (g_watching) SDL_DelEventWatch(watchKeys, nullptr);
  if (g_sdl_joysticks) SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
  g_watching = g_sdl_joysticks = false;
}

int32_t platDIEnumJoysticks(PlatDInput* di, PlatDIEnumJoyCallback callback, void* context) {
  if (!di || !callback) return DIERR_INVALIDPARAM;
  int sdl_count = sdlJoystickCount();
  for (int i = 0; i < joystickCount(); ++i) {
    const char* name = i < sdl_count ? SDL_JoystickNameForIndex(i) : scripted(i)->name.c_str();
    if (!callback(i, name ? name : "Joystick", context)) break;
  }
  return DI_OK;
}

int32_t platDICreateDevice(PlatDInput* di, PlatDIDeviceKind kind, int index, PlatDIDevice** out) {
  if (!out) return DIERR_INVALIDPARAM;
  *out = nullptr;
  if (!di) return DIERR_NOTINITIALIZED;
  if (int32_t r = enter(PlatDIOp::CreateDevice)) return r;
  auto* d = new PlatDIDevice;
  d->di = di;
  d->kind = kind;
  for (int a = 0; a < kAxes; ++a) {
    d->min[a] = 0;
    d->max[a] = 65535;
    d->dead[a] = 0;
  }
  if (kind == PlatDIDeviceKind::Joystick) {
    if (index < 0 || index >= joystickCount()) {
      delete d;
      return DIERR_DEVICENOTREG;
    }
    d->joystick = index;
    if (index < sdlJoystickCount()) {
      if (!openSdl(d, index)) {
        delete d;
        return DIERR_DEVICENOTREG;
      }
    } else {
      d->scripted_index = index - sdlJoystickCount();
    }
  }
  g_devices.push_back(d);
  *out = d;
  return DI_OK;
}

void platDIDeviceRelease(PlatDIDevice* device) {
  if (!device) return;
  platDIUnacquire(device);
  closeSdl(device);
  g_devices.erase(std::remove(g_devices.begin(), g_devices.end(), device), g_devices.end());
  delete device;
}

int32_t platDISetDataFormat(PlatDIDevice* device) {
  if (!device) return DIERR_INVALIDPARAM;
  if (int32_t r = enter(PlatDIOp::SetDataFormat)) return r;
  if (device->acquired) return DIERR_ACQUIRED;
  device->format_set = true;
  return DI_OK;
}

int32_t platDISetCooperativeLevel(PlatDIDevice* device, PlatWindow* window, uint32_t flags) {
  if (!device) return DIERR_INVALIDPARAM;
  if (int32_t r = enter(PlatDIOp::SetCooperativeLevel)) return r;
  bool one_mode = ((flags & PLAT_DISCL_EXCLUSIVE) != 0) != ((flags & PLAT_DISCL_NONEXCLUSIVE) != 0);
  bool one_place = ((flags & PLAT_DISCL_FOREGROUND) != 0) != ((flags & PLAT_DISCL_BACKGROUND) != 0);
  if (!one_mode || !one_place || !window) return DIERR_INVALIDPARAM;
  // DirectInput refuses an exclusive keyboard.
  if (device->kind == PlatDIDeviceKind::Keyboard && (flags & PLAT_DISCL_EXCLUSIVE)) return DIERR_UNSUPPORTED;
  device->level = flags;
  device->window = window;
  return DI_OK;
}

int32_t platDISetBufferSize(PlatDIDevice* device, uint32_t events) {
  if (!device) return DIERR_INVALIDPARAM;
  if (int32_t r = enter(PlatDIOp::SetProperty)) return r;
  if (device->acquired) return DIERR_ACQUIRED;
  device->buffer_size = events;
  return DI_OK;
}

int32_t platDIAcquire(PlatDIDevice* device) {
  if (!device) return DIERR_INVALIDPARAM;
  if (int32_t r = enter(PlatDIOp::Acquire)) return r;
  if (!device->format_set) return DIERR_INVALIDPARAM;
  if (device->acquired) return DI_PROPNOEFFECT;
  device->acquired = true;
  device->events.clear();
  device->overflow = false;
  device->mx = device->my = device->mz = 0;
  device->placed = false;
  holdPointer(device);
  if (device->kind == PlatDIDeviceKind::Mouse && sdl()) sdlPointer(&device->seen_x, &device->seen_y);
  return DI_OK;
}

int32_t platDIUnacquire(PlatDIDevice* device) {
  if (!device) return DIERR_INVALIDPARAM;
  if (!device->acquired) return DI_PROPNOEFFECT;
  device->acquired = false;
  holdPointer(device);
  return DI_OK;
}

void platDISetPointerFree(bool free) {
  g_pointer_free = free;
  for (PlatDIDevice* d : g_devices) holdPointer(d);
  // Where the free pointer went, the game's follows at the next read.
}

bool platDIIsAcquired(PlatDIDevice* device) { return device && device->acquired; }

int32_t platDIGetDeviceData(PlatDIDevice* device, PlatDIObjectData* out, uint32_t* count) {
  if (!device || !count || (!out && *count)) return DIERR_INVALIDPARAM;
  uint32_t want = *count;
  *count = 0;
  if (int32_t r = deviceFault(device, PlatDIOp::GetDeviceData)) return r;
  if (!device->acquired) return DIERR_NOTACQUIRED;
  if (device->buffer_size == 0) return DIERR_NOTINITIALIZED;  // not buffered
  uint32_t n = std::min<uint32_t>(want, static_cast<uint32_t>(device->events.size()));
  for (uint32_t i = 0; i < n; ++i) {
    out[i] = device->events.front();
    device->events.pop_front();
  }
  *count = n;
  bool overflow = device->overflow;
  device->overflow = false;
  return overflow ? DI_BUFFEROVERFLOW : DI_OK;
}

int32_t platDIPoll(PlatDIDevice* device) {
  if (!device) return DIERR_INVALIDPARAM;
  if (int32_t r = deviceFault(device, PlatDIOp::Poll)) return r;
  if (!device->acquired) return DIERR_NOTACQUIRED;
  if (device->kind != PlatDIDeviceKind::Joystick) return DI_PROPNOEFFECT;  // polled by interrupts
  // Raw positions first, from SDL or the script; then one mapping onto the ranges.
  PlatDIJoyState2 s;
  int raw[kAxes] = {};
  if (device->scripted_index < 0) {
    SDL_JoystickUpdate();
    if ((!device->sdl_joystick || !SDL_JoystickGetAttached(device->sdl_joystick)) && !reopenSdl(device)) {
      device->acquired = false;
      return DIERR_INPUTLOST;
    }
    if (SDL_GameController* c = device->controller) {
      for (int a = 0; a < kControllerAxes; ++a)
        raw[static_cast<int>(kAxisOrder[a])] = SDL_GameControllerGetAxis(c, kControllerAxis[a]);
      for (int b = 0; b <= SDL_CONTROLLER_BUTTON_RIGHTSHOULDER; ++b)
        s.buttons[b] = SDL_GameControllerGetButton(c, static_cast<SDL_GameControllerButton>(b)) ? 0x80 : 0;
      s.buttons[11] = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > 16384 ? 0x80 : 0;
      s.buttons[12] = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > 16384 ? 0x80 : 0;
      s.pov[0] = hatToPov(controllerHat(c));
    } else {
      SDL_Joystick* j = device->sdl_joystick;
      int naxes = std::min(SDL_JoystickNumAxes(j), kAxes);
      for (int a = 0; a < naxes; ++a) raw[static_cast<int>(kAxisOrder[a])] = SDL_JoystickGetAxis(j, a);
      int nbuttons = std::min(SDL_JoystickNumButtons(j), 128);
      for (int b = 0; b < nbuttons; ++b) s.buttons[b] = SDL_JoystickGetButton(j, b) ? 0x80 : 0;
      int nhats = std::min(SDL_JoystickNumHats(j), 4);
      for (int h = 0; h < nhats; ++h) s.pov[h] = hatToPov(SDL_JoystickGetHat(j, h));
    }
    recordJoystick(device, raw, s);
  } else if (Joystick* js = scriptedOf(device); js && js->plugged) {
    for (int a = 0; a < js->axes; ++a) raw[static_cast<int>(kAxisOrder[a])] = js->raw[static_cast<int>(kAxisOrder[a])];
    for (int b = 0; b < js->buttons && b < 128; ++b) s.buttons[b] = js->button[b] ? 0x80 : 0;
    for (int h = 0; h < js->povs && h < 4; ++h) s.pov[h] = js->pov[h];
  } else {
    device->acquired = false;  // unplugged
    return DIERR_INPUTLOST;
  }
  int32_t* axes[kAxes] = {&s.x, &s.y, &s.z, &s.rx, &s.ry, &s.rz};
  for (int a = 0; a < kAxes; ++a) *axes[a] = mapAxis(device, a, raw[a]);
  device->joy = s;
  return DI_OK;
}

int32_t platDIGetMouseState(PlatDIDevice* device, PlatDIMouseState* out) {
  if (!device || !out || device->kind != PlatDIDeviceKind::Mouse) return DIERR_INVALIDPARAM;
  if (int32_t r = deviceFault(device, PlatDIOp::GetState)) return r;
  if (!device->acquired) return DIERR_NOTACQUIRED;
  PlatDIMouseState s;
  s.x = device->mx;
  s.y = device->my;
  s.z = device->mz;
  for (int b = 0; b < 4; ++b) s.buttons[b] = device->mbuttons[b];
  s.placed = device->placed;
  s.px = device->px;
  s.py = device->py;
  if (sdl()) {
    // The system pointer's motion is where it went: where it is now, when
    // it moved, is where the pointer is (a mouse, a tablet or a remote
    // desktop alike), whatever motion SDL counted on the way.
    int at_x = -1, at_y = -1;
    const Uint32 held = SDL_GetMouseState(&at_x, &at_y);
    if (held & SDL_BUTTON(SDL_BUTTON_LEFT)) s.buttons[0] = 0x80;
    if (held & SDL_BUTTON(SDL_BUTTON_RIGHT)) s.buttons[1] = 0x80;
    if (held & SDL_BUTTON(SDL_BUTTON_MIDDLE)) s.buttons[2] = 0x80;
    if (held & SDL_BUTTON(SDL_BUTTON_X1)) s.buttons[3] = 0x80;
    if (at_x != device->seen_x || at_y != device->seen_y) {
      device->seen_x = at_x;
      device->seen_y = at_y;
      platWindowPointToPicture(&at_x, &at_y);
      s.placed = true;
      s.px = at_x;
      s.py = at_y;
      s.x = s.y = 0;
    }
  }
  device->mx = device->my = device->mz = 0;
  device->placed = false;
  *out = s;
  return DI_OK;
}

int32_t platDIGetJoyState(PlatDIDevice* device, PlatDIJoyState2* out) {
  if (!device || !out || device->kind != PlatDIDeviceKind::Joystick) return DIERR_INVALIDPARAM;
  if (int32_t r = deviceFault(device, PlatDIOp::GetState)) return r;
  if (!device->acquired) return DIERR_NOTACQUIRED;
  *out = device->joy;
  return DI_OK;
}

int32_t platDIGetJoyCaps(PlatDIDevice* device, PlatDIJoyCaps* out) {
  if (!device || !out || device->kind != PlatDIDeviceKind::Joystick) return DIERR_INVALIDPARAM;
  PlatDIJoyCaps c;
  if (device->controller) {
    c.axes = kControllerAxes;
    c.buttons = kControllerButtons;
    c.povs = 1;
    if (SDL_GameControllerHasRumble(device->controller)) c.flags |= PLAT_DIDC_FORCEFEEDBACK;
  } else if (SDL_Joystick* j = device->sdl_joystick) {
    c.axes = std::min(SDL_JoystickNumAxes(j), kAxes);
    c.buttons = SDL_JoystickNumButtons(j);
    c.povs = SDL_JoystickNumHats(j);
    if (SDL_JoystickHasRumble(j)) c.flags |= PLAT_DIDC_FORCEFEEDBACK;
  } else if (Joystick* js = scriptedOf(device)) {
    c.axes = js->axes;
    c.buttons = js->buttons;
    c.povs = js->povs;
    c.flags = js->flags;
  }
  *out = c;
  return DI_OK;
}

int32_t platDISetAxisRange(PlatDIDevice* device, PlatDIAxis axis, int32_t min, int32_t max) {
  if (!validAxis(device, axis) || min >= max) return DIERR_INVALIDPARAM;
  if (int32_t r = enter(PlatDIOp::SetProperty)) return r;
  device->min[static_cast<int>(axis)] = min;
  device->max[static_cast<int>(axis)] = max;
  return DI_OK;
}

int32_t platDIGetAxisRange(PlatDIDevice* device, PlatDIAxis axis, int32_t* min, int32_t* max) {
  if (!validAxis(device, axis) || !min || !max) return DIERR_INVALIDPARAM;
  *min = device->min[static_cast<int>(axis)];
  *max = device->max[static_cast<int>(axis)];
  return DI_OK;
}

int32_t platDISetAxisDeadZone(PlatDIDevice* device, PlatDIAxis axis, int32_t dead_zone) {
  if (!validAxis(device, axis) || dead_zone < 0 || dead_zone > 10000) return DIERR_INVALIDPARAM;
  if (int32_t r = enter(PlatDIOp::SetProperty)) return r;
  device->dead[static_cast<int>(axis)] = dead_zone;
  return DI_OK;
}

namespace {
// In a window, the system pointer to a pixel of the picture; the mice count
// it as seen there, so that the way there and back through the scaling does
// not move the pointer again.
void warpPointer(int x, int y) {
  SDL_Window* w = sdl() ? platSdlWindow() : nullptr;
  if (!w) return;
  platWindowPictureToPoint(&x, &y);
  SDL_WarpMouseInWindow(w, x, y);
  int at_x = 0, at_y = 0;
  sdlPointer(&at_x, &at_y);
  for (PlatDIDevice* d : g_devices) {
    if (d->kind != PlatDIDeviceKind::Mouse) continue;
    d->seen_x = at_x;
    d->seen_y = at_y;
  }
}
}  // namespace

void platDISetCursorPos(PlatWindow* window, int x, int y) {
  g_cursor_x = x;
  g_cursor_y = y;
  if (window) warpPointer(x, y);
}

int platDIKeyFromUsage(int usage) {
  return usage >= 0 && usage < static_cast<int>(kUsageToDik.size()) ? kUsageToDik[static_cast<size_t>(usage)] : 0;
}

int platDIUsageFromKey(int dik) {
  if (dik <= 0 || dik > 255) return 0;
  for (size_t usage = 0; usage < kUsageToDik.size(); ++usage)
    if (kUsageToDik[usage] == dik) return static_cast<int>(usage);
  return 0;
}

uint32_t platDIKeyPresses(int dik) { return dik > 0 && dik <= 255 ? g_presses[static_cast<size_t>(dik)].load() : 0; }

void platDIScriptKey(int dik, bool down) { feedKey(dik, down); }

void platDIScriptMouseMove(int dx, int dy, int dz) {
  for (PlatDIDevice* d : g_devices) {
    if (d->kind != PlatDIDeviceKind::Mouse || !d->acquired) continue;
    d->mx += dx;
    d->my += dy;
    d->mz += dz;
  }
}

void platDIScriptMousePlace(int x, int y) {
  // The place supersedes the motion before it.
  for (PlatDIDevice* d : g_devices) {
    if (d->kind != PlatDIDeviceKind::Mouse || !d->acquired) continue;
    d->placed = true;
    d->px = x;
    d->py = y;
    d->mx = d->my = 0;
  }
  warpPointer(x, y);
}

void platDIScriptMouseButton(int button, bool down) {
  if (button < 0 || button > 3) return;
  for (PlatDIDevice* d : g_devices)
    if (d->kind == PlatDIDeviceKind::Mouse) d->mbuttons[button] = down ? 0x80 : 0;
}

void platDIScriptAttachJoystick(const PlatDIScriptJoystick& joystick) {
  Joystick j;
  j.name = joystick.name ? joystick.name : "Joystick";
  j.axes = std::clamp(joystick.axes, 0, kAxes);
  j.buttons = std::clamp(joystick.buttons, 0, 128);
  j.povs = std::clamp(joystick.povs, 0, 4);
  j.flags = joystick.flags;
  g_scripted.push_back(j);
}

void platDIScriptJoyAxis(int joystick, PlatDIAxis axis, int raw) {
  int a = static_cast<int>(axis);
  if (Joystick* j = scripted(joystick); j && a >= 0 && a < kAxes) j->raw[a] = std::clamp(raw, -32768, 32767);
}

void platDIScriptPlugJoystick(int joystick, bool plugged) {
  if (Joystick* j = scripted(joystick)) j->plugged = plugged;
}

void platDIScriptJoyButton(int joystick, int button, bool down) {
  if (Joystick* j = scripted(joystick); j && button >= 0 && button < 128) j->button[button] = down;
}

void platDIScriptJoyPov(int joystick, int hat, uint32_t value) {
  if (Joystick* j = scripted(joystick); j && hat >= 0 && hat < 4) j->pov[hat] = value;
}

void platDIScriptReset() {
  g_scripted.clear();
  for (PlatDIDevice* d : g_devices) {
    d->events.clear();
    d->overflow = false;
    d->mx = d->my = d->mz = 0;
    d->placed = false;
    std::fill(std::begin(d->mbuttons), std::end(d->mbuttons), 0);
  }
  g_faults.Clear();
  g_faults.ResetCalls();
  g_cursor_x = g_cursor_y = -1;
}

void platDIScriptCursorPos(int* x, int* y) {
  if (x) *x = g_cursor_x;
  if (y) *y = g_cursor_y;
}
