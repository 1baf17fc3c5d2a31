// The input devices: DirectInput start and stop, the buffered keyboard with
// its key table, the mouse's virtual cursor, the joystick, and error names.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/plat_dinput.h"
#include "platform/plat_time.h"
#include "platform/plat_window.h"
#include "qError/qError.h"
#include "qInput/qInInternal.h"
#include "qInput/qInput.h"

namespace {

enum : uint8_t { kPresent = 1, kSuspended = 2 };
constexpr int kEvents = 128;
constexpr int kJoyButtons = 10;

struct KeyEntry {
  int32_t state = 0;
  QInKeyCallback callback = nullptr;
};

PlatDInput* g_di = nullptr;
PlatWindow* g_window = nullptr;
bool g_ready = false;

// Keyboard.
PlatDIDevice* g_kbd = nullptr;
uint8_t g_kbd_status = 0;
int g_kbd_uses = 0;
KeyEntry g_keys[QIN_KEY_CODES];
int g_mods = 0;
PlatDIObjectData* g_events = nullptr;  // kEvents records
int g_event_mods[kEvents];             // modifiers applied to each event of the last read
int g_pressed_as[256];                 // the code each held scan code was pressed under
QInTextHook g_text_hook = nullptr;
void* g_text_arg = nullptr;

// Mouse.
PlatDIDevice* g_mouse = nullptr;
uint8_t g_mouse_status = 0;
int g_mouse_uses = 0;
int g_mouse_level = PLAT_DISCL_EXCLUSIVE | PLAT_DISCL_FOREGROUND;
PlatDIMouseState g_mouse_now, g_mouse_before;
QInMouseState g_mouse_rec = {};
int g_area_w = 0, g_area_h = 0, g_half_w = 0, g_half_h = 0;
float g_inv_half_w = 0, g_inv_half_h = 0;

// Joystick.
PlatDIDevice* g_joy = nullptr;
uint8_t g_joy_status = 0;
int g_joy_uses = 0;  // nothing raises it: the game polls the joystick itself
int g_joy_axes = 0;
uint32_t g_joy_ff = 0;
QInJoyState g_joy_now, g_joy_before;
QInJoyCalibration g_calibration = {};

int modifierBit(int scan) {
  switch (scan) {
    case 29: case 157: return QIN_CTRL;
    case 42: case 54: return QIN_SHIFT;
    case 56: case 184: return QIN_ALT;
    default: return 0;
  }
}

bool validCode(int code) { return code >= 0 && code < QIN_KEY_CODES; }

// Current and previous "down" into 0 up, 1 new, 2 held, 4 released.
int32_t buttonState(bool now, bool before) {
  if (now) return before ? 2 : 1;
  return before ? 4 : 0;
}

void pressKey(int code) {
  if (!validCode(code)) return;
  int32_t& s = g_keys[code].state;
  s = s == 1 ? 3 : 1;
  if (g_text_hook) g_text_hook(qInKeyToAscii(code), g_text_arg);
}

void releaseKey(int code) {
  // A second release must not carry the state past the 4 bit.
  if (validCode(code)) g_keys[code].state |= 4;
}

// The key table's step for one event; returns the code it counted as and
// stores the modifiers it applied.
int keyEvent(const PlatDIObjectData& e, int* applied) {
  int scan = static_cast<int>(e.ofs & 0xFF);
  bool down = (e.data & 0x80) != 0;
  *applied = 0;
  if (int bit = modifierBit(scan)) {
    g_mods = down ? (g_mods | bit) : (g_mods & ~bit);
    if (down) pressKey(scan); else releaseKey(scan);
    return scan;
  }
  if (!down) {
    // The release goes to the code the press counted as, so a modifier let go
    // first does not leave that code held for ever.
    int code = g_pressed_as[scan] ? g_pressed_as[scan] : scan;
    g_pressed_as[scan] = 0;
    *applied = code & (QIN_ALT | QIN_CTRL | QIN_SHIFT);
    releaseKey(code);
    return code;
  }
  int code = scan;
  if (g_mods) {
    bool apply = true;
    if (_qInMapBindsKey(scan)) {
      static const int kCombos[7] = {QIN_ALT, QIN_CTRL, QIN_ALT | QIN_CTRL, QIN_SHIFT,
                                     QIN_ALT | QIN_SHIFT, QIN_CTRL | QIN_SHIFT, QIN_ALT | QIN_CTRL | QIN_SHIFT};
      apply = std::any_of(std::begin(kCombos), std::end(kCombos),
                          [scan](int m) { return _qInMapBindsKey(scan | m); });
    }
    if (apply) {
      if (g_keys[scan].state != 0) g_keys[scan].state = 4;
      *applied = g_mods;
      code = scan | g_mods;
    }
  }
  g_pressed_as[scan] = code;
  pressKey(code);
  return code;
}

// Reads up to `max` events into g_events; -1 on a failure other than a lost
// device (reported), else the count.
int readEvents(uint32_t max) {
  uint32_t n = max;
  int32_t r = platDIGetDeviceData(g_kbd, g_events, &n);
  if (r == DIERR_INPUTLOST || r == DIERR_NOTACQUIRED) {
    platDIAcquire(g_kbd);
  } else if (platDIFailed(r)) {
    qInError(r, __FILE__, __LINE__);
    return -1;
  }
  return static_cast<int>(n);
}

void setMouseNormals() {
  g_mouse_rec.nx = static_cast<float>(g_mouse_rec.x - g_half_w) * g_inv_half_w;
  g_mouse_rec.ny = static_cast<float>(g_mouse_rec.y - g_half_h) * g_inv_half_h;
  g_mouse_rec.ndx = static_cast<float>(g_mouse_rec.dx) * g_inv_half_w;
  g_mouse_rec.ndy = static_cast<float>(g_mouse_rec.dy) * g_inv_half_h;
}

void mouseFlush() {
  if (!(g_mouse_status & kPresent)) return;
  g_mouse_before = g_mouse_now;
  g_mouse_rec.dx = g_mouse_rec.dy = 0;
  g_mouse_rec.left = g_mouse_rec.right = g_mouse_rec.middle = 0;
  setMouseNormals();
}

int32_t mousePoll(int dispatch) {
  g_mouse_rec.dx = g_mouse_rec.dy = 0;
  if (!g_mouse) return DIERR_NOTINITIALIZED;
  if (!platDIIsAcquired(g_mouse) && platDIFailed(platDIAcquire(g_mouse))) return DIERR_INPUTLOST;
  PlatDIMouseState s;
  int32_t r = platDIPoll(g_mouse);
  if (!platDIFailed(r)) r = platDIGetMouseState(g_mouse, &s);
  if (r == DIERR_INPUTLOST || r == DIERR_NOTACQUIRED) {
    platDIAcquire(g_mouse);
    return r;
  }
  if (platDIFailed(r)) return r;
  g_mouse_before = g_mouse_now;
  g_mouse_now = s;
  g_mouse_rec.dx = static_cast<int32_t>(static_cast<float>(s.x) * 1.3f);
  g_mouse_rec.dy = static_cast<int32_t>(static_cast<float>(s.y) * 1.3f);
  g_mouse_rec.x = std::clamp(g_mouse_rec.x + g_mouse_rec.dx, 0, std::max(0, g_area_w - 1));
  g_mouse_rec.y = std::clamp(g_mouse_rec.y + g_mouse_rec.dy, 0, std::max(0, g_area_h - 1));
  setMouseNormals();
  int32_t* fields[3] = {&g_mouse_rec.left, &g_mouse_rec.right, &g_mouse_rec.middle};
  for (int b = 0; b < 3; ++b)
    *fields[b] = buttonState(g_mouse_now.buttons[b] & 0x80, g_mouse_before.buttons[b] & 0x80);
  if (dispatch)
    for (int b = 0; b < 3; ++b)
      if (*fields[b] == 1) _qInDispatchMouseButton(b + 1);
  return DI_OK;
}

int32_t g_mouse_result = DI_OK;

bool joyDown(const QInJoyState& s, int button) { return (s.buttons[button - 1] & 0x80) != 0; }

// Waiting loops keep the window's events flowing, or no key could come.
void waitForInput() {
  platWaitMessage(10);
  platSleep(1);
}

}  // namespace

// ---- Module ----

int qInInit(PlatWindow* window, void* /*instance*/) {
  if (g_ready) return 1;
  int32_t r = platDICreate(0x500, &g_di);
  if (platDIFailed(r)) {
    qInError(r, __FILE__, __LINE__);
    g_di = nullptr;
    return -1;
  }
  g_window = window;
  if (qInKbdInit() == 0) g_kbd_status = kPresent;
  qInMouseInit();
  qInJoyInit(window);
  qInKbdUseBegin();
  qInMouseUseBegin();
  g_ready = true;
  return 0;
}

int qInShutdown() {
  if (!g_ready) return 1;
  qInJoyShutdown();
  qInKbdShutdown();
  qInMouseShutdown();
  platDIRelease(g_di);
  g_di = nullptr;
  g_window = nullptr;
  g_kbd_uses = g_mouse_uses = 0;
  g_ready = false;
  return 0;
}

int qInIsReady() { return g_ready ? 1 : 0; }

void qInPoll(int dispatch) {
  if (g_mouse_status == kPresent && g_mouse_uses > 0) g_mouse_result = mousePoll(dispatch);
  if (g_joy_status == kPresent && g_joy_uses != 0) qInJoyPoll(dispatch);
  if (g_kbd_status == kPresent && g_kbd_uses > 0) qInKbdPoll(dispatch);
}

void qInKbdPollDispatch() { qInKbdPoll(1); }

void qInFlush() {
  qInKbdFlush();
  qInJoyFlush();
  mouseFlush();
}

void qInSuspend() {
  for (uint8_t* s : {&g_joy_status, &g_mouse_status, &g_kbd_status})
    if ((*s & kPresent) && !(*s & kSuspended)) *s |= kSuspended;
}

void qInResume() {
  if (!g_ready) return;
  if (g_joy_status & kSuspended) {
    qInJoyFlush();
    g_joy_status &= ~kSuspended;
  }
  qInKbdResume();
  if (g_mouse_status & kSuspended) {
    mouseFlush();
    g_mouse_status &= ~kSuspended;
  }
}

int qInKbdUseBegin() {
  if (!(g_kbd_status & kPresent)) return g_kbd_uses;
  if (g_kbd_uses == 0) qInKbdFlush();
  return ++g_kbd_uses;
}

int qInMouseUseBegin() {
  if (!(g_mouse_status & kPresent)) return g_mouse_uses;
  if (g_mouse_uses == 0) mouseFlush();
  return ++g_mouse_uses;
}

int qInMouseUseEnd() {
  if (g_mouse_uses > 0) --g_mouse_uses;
  return g_mouse_uses;
}

void qInKbdSuspend() {
  if (g_kbd_status & kPresent) g_kbd_status |= kSuspended;
}

void qInKbdResume() {
  if (!(g_kbd_status & kSuspended)) return;
  qInKbdFlush();
  g_kbd_status &= ~kSuspended;
}

// ---- Keyboard ----

int qInKbdInit() {
  if (!g_di) return 1;
  if (g_kbd) qInKbdShutdown();
  int32_t r = platDICreateDevice(g_di, PlatDIDeviceKind::Keyboard, 0, &g_kbd);
  if (!platDIFailed(r)) r = platDISetCooperativeLevel(g_kbd, g_window, PLAT_DISCL_NONEXCLUSIVE | PLAT_DISCL_BACKGROUND);
  if (!platDIFailed(r)) r = platDISetBufferSize(g_kbd, kEvents);
  if (!platDIFailed(r)) r = platDISetDataFormat(g_kbd);
  if (!platDIFailed(r)) r = platDIAcquire(g_kbd);
  if (platDIFailed(r)) {
    qInError(r, __FILE__, __LINE__);
    platDIDeviceRelease(g_kbd);
    g_kbd = nullptr;
    return 1;
  }
  g_events = new PlatDIObjectData[kEvents];
  qInKbdFlush();
  qInClearKeyCallbacks();
  return 0;
}

int qInKbdShutdown() {
  if (g_kbd) {
    platDIUnacquire(g_kbd);
    platDIDeviceRelease(g_kbd);
  }
  g_kbd = nullptr;
  delete[] g_events;
  g_events = nullptr;
  g_kbd_status = 0;
  return 0;
}

void qInKbdPoll(int dispatch) {
  if (!g_kbd) return;
  int n = readEvents(kEvents);
  if (n <= 0) return;
  for (int i = 0; i < n; ++i) keyEvent(g_events[i], &g_event_mods[i]);
  if (!dispatch) return;
  for (int i = 0; i < n; ++i) {
    int code = static_cast<int>(g_events[i].ofs & 0xFF) | g_event_mods[i];
    if (!validCode(code)) continue;
    KeyEntry& k = g_keys[code];
    if (k.callback && (k.state & 1)) {
      k.callback(code);
      k.state = 0;
    }
  }
}

void qInKbdFlush() {
  if (g_kbd) {
    for (;;) {
      int n = readEvents(kEvents);
      if (n <= 0) break;
      for (int i = 0; i < n; ++i) {
        int scan = static_cast<int>(g_events[i].ofs & 0xFF);
        if (int bit = modifierBit(scan)) g_mods = (g_events[i].data & 0x80) ? (g_mods | bit) : (g_mods & ~bit);
      }
    }
  }
  for (KeyEntry& k : g_keys) k.state = 0;
  std::fill(std::begin(g_pressed_as), std::end(g_pressed_as), 0);
  g_mods = 0;
}

int qInKeyState(int code) {
  if (!validCode(code)) return 0;
  int32_t& s = g_keys[code].state;
  int v = s;
  if (v & 4) s = 0;
  else if (v == 1) s = 2;
  return v;
}

int qInSetKeyCallback(int code, QInKeyCallback callback) {
  if (!validCode(code) || g_keys[code].callback) return -1;
  g_keys[code].callback = callback;
  return 0;
}

void qInClearKeyCallbacks() {
  for (KeyEntry& k : g_keys) k.callback = nullptr;
}

void qInSetTextHook(QInTextHook hook, void* arg) {
  g_text_hook = hook;
  g_text_arg = arg;
}

int qInNextKey(int wait) {
  if (!g_kbd) return 0;
  for (;;) {
    int n = readEvents(1);
    if (n < 0) return 0;
    if (n == 1) {
      int applied = 0;
      int code = keyEvent(g_events[0], &applied);
      bool press = (g_events[0].data & 0x80) != 0;
      if (press && !modifierBit(static_cast<int>(g_events[0].ofs & 0xFF))) return code;
      continue;
    }
    if (!wait) return 0;
    waitForInput();
  }
}

// ---- Mouse ----

int qInMouseInit() {
  if (!g_di) return 1;
  if (g_mouse) qInMouseShutdown();
  int32_t r = platDICreateDevice(g_di, PlatDIDeviceKind::Mouse, 0, &g_mouse);
  if (!platDIFailed(r)) r = platDISetDataFormat(g_mouse);
  if (!platDIFailed(r)) r = platDISetCooperativeLevel(g_mouse, g_window, static_cast<uint32_t>(g_mouse_level));
  if (!platDIFailed(r)) r = platDISetBufferSize(g_mouse, 16);
  if (platDIFailed(r)) {
    qInError(r, __FILE__, __LINE__);
    platDIDeviceRelease(g_mouse);
    g_mouse = nullptr;
    return 1;
  }
  g_mouse_now = g_mouse_before = PlatDIMouseState{};
  g_mouse_rec.left = g_mouse_rec.right = g_mouse_rec.middle = 0;
  g_mouse_status = kPresent;
  platDIAcquire(g_mouse);  // a refusal now is retried by every poll
  if (g_area_w == 0 || g_area_h == 0) {
    int w = 0, h = 0;
    if (g_window) platWindowGetClientSize(g_window, &w, &h);
    qInMouseSetArea(w, h);
  }
  qInMouseCentre();
  return 1;
}

int qInMouseShutdown() {
  if (g_mouse) {
    platDIUnacquire(g_mouse);
    platDIDeviceRelease(g_mouse);
  }
  g_mouse = nullptr;
  g_mouse_status = 0;
  return 1;
}

int qInMouseSetCoopLevel(int level) {
  int before = g_mouse_level;
  g_mouse_level = level;
  return before;
}

void qInMouseSetArea(int width, int height) {
  g_area_w = std::max(0, width);
  g_area_h = std::max(0, height);
  g_half_w = g_area_w / 2;
  g_half_h = g_area_h / 2;
  // An empty area has no scale: its normalised values stay 0.
  g_inv_half_w = g_half_w ? 1.0f / static_cast<float>(g_half_w) : 0.0f;
  g_inv_half_h = g_half_h ? 1.0f / static_cast<float>(g_half_h) : 0.0f;
}

void qInMouseCentre() {
  g_mouse_rec.x = g_half_w;
  g_mouse_rec.y = g_half_h;
  g_mouse_rec.dx = g_mouse_rec.dy = 0;
  setMouseNormals();
  platDISetCursorPos(g_window, g_half_w, g_half_h);
}

int qInMouseRead(QInMouseState* out) {
  if (g_mouse_status & kPresent) g_mouse_result = mousePoll(1);
  if (out) *out = g_mouse_rec;
  return g_mouse_result;
}

QInMouseState* qInGetMouseState() { return &g_mouse_rec; }

int qInNextMouseButton(int wait) {
  if (!g_mouse) return 0;
  for (;;) {
    mousePoll(0);
    const int32_t states[3] = {g_mouse_rec.left, g_mouse_rec.right, g_mouse_rec.middle};
    for (int b = 0; b < 3; ++b) {
      if (states[b] == 2) {
        mouseFlush();
        return b + 1;
      }
    }
    if (!wait) return 0;
    waitForInput();
  }
}

// ---- Joystick ----

namespace {
bool takeFirstJoystick(int index, const char*, void*) {
  return platDIFailed(platDICreateDevice(g_di, PlatDIDeviceKind::Joystick, index, &g_joy));
}
}  // namespace

int qInJoyInit(PlatWindow* window) {
  if (!g_di) return 0;
  if (g_joy) qInJoyShutdown();
  g_joy = nullptr;
  platDIEnumJoysticks(g_di, takeFirstJoystick, nullptr);
  if (!g_joy) return 0;
  PlatDIJoyCaps caps;
  int32_t r = platDISetDataFormat(g_joy);
  if (!platDIFailed(r)) r = platDIGetJoyCaps(g_joy, &caps);
  if (!platDIFailed(r)) {
    g_joy_axes = caps.axes;
    g_joy_ff = caps.flags & PLAT_DIDC_FORCEFEEDBACK;
    uint32_t level = g_joy_ff ? (PLAT_DISCL_EXCLUSIVE | PLAT_DISCL_FOREGROUND) : (PLAT_DISCL_EXCLUSIVE | PLAT_DISCL_BACKGROUND);
    r = platDISetCooperativeLevel(g_joy, window, level);
  }
  if (platDIFailed(r)) {
    qInError(r, __FILE__, __LINE__);
    platDIDeviceRelease(g_joy);
    g_joy = nullptr;
    return 0;
  }
  QInJoyCalibration c = {};
  QInJoyCalibration::Axis* axes[4] = {&c.x, &c.y, &c.z, &c.rz};
  const int32_t dead[4] = {1000, 1000, 0, 2500};
  for (int a = 0; a < 4; ++a) {
    axes[a]->min = -1000;
    axes[a]->max = 1000;
    axes[a]->dead_zone = dead[a];
  }
  qInSetJoyCalibration(&c);
  platDIAcquire(g_joy);
  g_joy_now = g_joy_before = QInJoyState{};
  g_joy_status = kPresent;
  return 1;
}

int qInJoyShutdown() {
  if (g_joy) {
    platDIUnacquire(g_joy);
    platDIDeviceRelease(g_joy);
  }
  g_joy = nullptr;
  g_joy_status = 0;
  g_joy_axes = 0;
  return 0;
}

int qInSetJoyCalibration(QInJoyCalibration* c) {
  if (!c) return 0;
  QInJoyCalibration::Axis* axes[4] = {&c->x, &c->y, &c->z, &c->rz};
  const PlatDIAxis ids[4] = {PlatDIAxis::X, PlatDIAxis::Y, PlatDIAxis::Z, PlatDIAxis::Rz};
  int accepted = g_joy ? 1 : 0;
  for (int a = 0; a < 4; ++a) {
    QInJoyCalibration::Axis& axis = *axes[a];
    if (g_joy && platDIFailed(platDISetAxisRange(g_joy, ids[a], axis.min, axis.max)))
      platDIGetAxisRange(g_joy, ids[a], &axis.min, &axis.max);
    axis.centre = (static_cast<float>(axis.min) + static_cast<float>(axis.max)) * 0.5f;
    axis.scale = axis.max != axis.min ? 2.0f / static_cast<float>(axis.max - axis.min) : 0.0f;
    if (g_joy && platDIFailed(platDISetAxisDeadZone(g_joy, ids[a], axis.dead_zone))) accepted = 0;
  }
  g_calibration = *c;
  return accepted;
}

QInJoyCalibration* qInGetJoyCalibration() { return &g_calibration; }
int qInJoyPresent() { return (g_joy_status & kPresent) ? 1 : 0; }
int qInJoyAxisCount() { return g_joy_axes; }

QInJoyState* qInJoyPoll(int dispatch) {
  if (!g_joy || !(g_joy_status & kPresent)) return nullptr;
  QInJoyState s;
  int32_t r = platDIPoll(g_joy);
  if (!platDIFailed(r)) r = platDIGetJoyState(g_joy, &s);
  if (r == DIERR_INPUTLOST || r == DIERR_NOTACQUIRED) {
    platDIAcquire(g_joy);
    return nullptr;
  }
  if (platDIFailed(r)) {
    qInError(r, __FILE__, __LINE__);
    return nullptr;
  }
  g_joy_before = g_joy_now;
  g_joy_now = s;
  if (dispatch)
    for (int b = 1; b <= kJoyButtons; ++b)
      if (qInJoyButtonState(b) == 1) _qInDispatchJoyButton(b);
  return &g_joy_now;
}

int qInJoyButtonState(int button) {
  if (button < 1 || button > kJoyButtons) return 0;
  return buttonState(joyDown(g_joy_now, button), joyDown(g_joy_before, button));
}

int qInNextJoyButton(int wait) {
  if (!g_joy) return 0;
  for (;;) {
    qInJoyPoll(1);
    for (int b = 1; b <= kJoyButtons; ++b) {
      if (qInJoyButtonState(b) == 1) {
        qInJoyFlush();
        return b;
      }
    }
    if (!wait) return 0;
    waitForInput();
  }
}

int qInJoyPov(int n) {
  if ((g_joy_status & kSuspended) || n < 0 || n > 3) return 0xffff;
  uint32_t v = g_joy_now.pov[n];
  return (v & 0xFFFF) == 0xFFFF ? 0xffff : static_cast<int>(v);
}

void qInJoyFlush() {
  for (QInJoyState* s : {&g_joy_now, &g_joy_before}) {
    std::fill(s->buttons, s->buttons + kJoyButtons, 0);
    std::fill(std::begin(s->pov), std::end(s->pov), 0xFFFFFFFFu);
  }
}

// ---- Errors ----

int qInError(int32_t code, const char* file, int line) {
  if (code == DI_OK) return 1;
  const char* name = platDIResultName(code);
  qErrReport(QERR_MISSING, file, line, "DirectInput Error [%s]\n", name ? name : "Unknown Error");
  return 0;
}
