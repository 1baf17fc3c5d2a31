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

// Turns DirectInput's buffered keyboard events and polled mouse and joystick snapshots into small
// press, hold and release states. Everything lives in the one global S: polls write it, the state
// readers consume from it and the flushes clear it. qInPoll reads a device when its status is
// exactly kPresent and its use count is not zero, so the suspended bit stops the reading without
// giving the device up. Start-up creates the DirectInput object first, because the device inits
// give up without it, and shutdown releases the devices before that object.
enum : uint8_t { kPresent = 1, kSuspended = 2 };
constexpr int kEvents = 128;
constexpr int kJoyButtons = 10;

// state is 0 up, 1 pressed and not yet read, 2 held, 3 pressed again before the first press was
// read; the 4 bit is added by a release. A tap between two reads is therefore 1 | 4 = 5 and keeps
// its press.
struct KeyEntry {
  int32_t state = 0;
  QInKeyCallback callback = nullptr;
};

// The module's whole state; qInShutdown puts it back as it starts.
struct QInState {
  PlatDInput* di = nullptr;
  PlatWindow* window = nullptr;
  bool ready = false;

  // Keyboard.
  PlatDIDevice* kbd = nullptr;
  uint8_t kbd_status = 0;
  int kbd_uses = 0;
  KeyEntry keys[QIN_KEY_CODES];
  // Modifier bits applied to the next key press; a flush zeroes them and qInKbdTakeHeld builds
  // them again from held.
  int mods = 0;
  PlatDIObjectData events[kEvents];
  int event_mods[kEvents] = {};  // modifiers applied to each event of the last read
  int pressed_as[256] = {};      // the code each held scan code was pressed under
  // Scan codes down as of the last event read or discarded: a flush forgets
  // the states, not which keys the player still holds.
  bool held[256] = {};
  QInTextHook text_hook = nullptr;
  void* text_arg = nullptr;

  // Mouse.
  PlatDIDevice* mouse = nullptr;
  uint8_t mouse_status = 0;
  int mouse_uses = 0;
  int mouse_level = PLAT_DISCL_EXCLUSIVE | PLAT_DISCL_FOREGROUND;
  // The last two good snapshots. A button's state comes from comparing them, so a failed poll must
  // leave both alone.
  PlatDIMouseState mouse_now, mouse_before;
  QInMouseState mouse_rec = {};
  int32_t mouse_result = DI_OK;
  int area_w = 0, area_h = 0, half_w = 0, half_h = 0;
  float inv_half_w = 0, inv_half_h = 0;

  // Joystick.
  PlatDIDevice* joy = nullptr;
  uint8_t joy_status = 0;
  int joy_uses = 0;  // nothing raises it: the game polls the joystick itself
  int joy_axes = 0;
  uint32_t joy_ff = 0;
  QInJoyState joy_now, joy_before;
  QInJoyCalibration calibration = {};
};

QInState S;

// The left and right key of a modifier share one bit, so a binding does not tell them apart.
int modifierBit(int scan) {
  switch (scan) {
    case 29: case 157: return QIN_CTRL;
    case 42: case 54: return QIN_SHIFT;
    case 56: case 184: return QIN_ALT;
    default: return 0;
  }
}

// Needed even for codes built from a real event: scan 222 with all three modifiers is 222 + 0x700
// = 2014, one past the table.
bool validCode(int code) { return code >= 0 && code < QIN_KEY_CODES; }

// Current and previous "down" into 0 up, 1 new, 2 held, 4 released.
int32_t buttonState(bool now, bool before) {
  if (now) return before ? 2 : 1;
  return before ? 4 : 0;
}

// `typed`: the code whose character the text hook hears.
void pressKey(int code, int typed) {
  if (!validCode(code)) return;
  int32_t& s = S.keys[code].state;
  // Any state but 1 becomes 1, so a press after an unread tap (5) drops the old release bit and
  // reads as a fresh press.
  s = s == 1 ? 3 : 1;
  if (S.text_hook) S.text_hook(qInKeyToAscii(typed), S.text_arg);
}

void releaseKey(int code) {
  // A second release must not carry the state past the 4 bit.
  if (validCode(code)) S.keys[code].state |= 4;
}

// The key table's step for one event; returns the code it counted as and
// stores the modifiers it applied.
int keyEvent(const PlatDIObjectData& e, int* applied) {
  int scan = static_cast<int>(e.ofs & 0xFF);
  bool down = (e.data & 0x80) != 0;
  *applied = 0;
  // Recorded before any decision about codes, so held follows the physical keys whatever the
  // command map does with them.
  S.held[scan] = down;
  // A modifier counts under its own bare scan code, never combined with the others, so it can be
  // bound like a plain key.
  if (int bit = modifierBit(scan)) {
    S.mods = down ? (S.mods | bit) : (S.mods & ~bit);
    if (down) pressKey(scan, scan); else releaseKey(scan);
    return scan;
  }
  if (!down) {
    // The release goes to the code the press counted as, so a modifier let go
    // first does not leave that code held for ever.
    int code = S.pressed_as[scan] ? S.pressed_as[scan] : scan;
    // Cleared so that a further release without a press falls back to the bare scan code.
    S.pressed_as[scan] = 0;
    *applied = code & (QIN_ALT | QIN_CTRL | QIN_SHIFT);
    releaseKey(code);
    return code;
  }
  int code = scan;
  // A held modifier normally joins the code. If the map binds the bare key, it joins only when the
  // map also binds that key with some modifier combination, not necessarily the one held. With
  // Ctrl down and scan 30 bound alone the code stays 30, so the command still works; once any
  // modified form of 30 is bound too, the code is 30 | 0x200 = 542.
  if (S.mods) {
    bool apply = true;
    if (_qInMapBindsKey(scan)) {
      static const int kCombos[7] = {QIN_ALT, QIN_CTRL, QIN_ALT | QIN_CTRL, QIN_SHIFT,
                                     QIN_ALT | QIN_SHIFT, QIN_CTRL | QIN_SHIFT, QIN_ALT | QIN_CTRL | QIN_SHIFT};
      apply = std::any_of(std::begin(kCombos), std::end(kCombos),
                          [scan](int m) { return _qInMapBindsKey(scan | m); });
    }
    if (apply) {
      // pressed_as is about to point at the combined code, so the coming release will not reach
      // the bare one. Marking it released here keeps it from staying held.
      if (S.keys[scan].state != 0) S.keys[scan].state = 4;
      *applied = S.mods;
      code = scan | S.mods;
    }
  }
  S.pressed_as[scan] = code;
  // A held Shift always reaches the text: a command map that binds the bare
  // key keeps its command, not the typist's capital.
  pressKey(code, scan | (S.mods & QIN_SHIFT));
  return code;
}

// Reads up to `max` events into S.events; -1 on a failure other than a lost
// device (reported), else the count.
int readEvents(uint32_t max) {
  // n goes in as the room in S.events and comes out as the number of events delivered.
  uint32_t n = max;
  int32_t r = platDIGetDeviceData(S.kbd, S.events, &n);
  if (r == DIERR_INPUTLOST || r == DIERR_NOTACQUIRED) {
    // Losing the device is expected and not reported; it is acquired again for the next read.
    platDIAcquire(S.kbd);
  } else if (platDIFailed(r)) {
    qInError(r, __FILE__, __LINE__);
    return -1;
  }
  return static_cast<int>(n);
}

// Derives the normalised values from the integer ones, so it must follow every change to x, y, dx
// or dy. In an area 640 wide half_w is 320, and x = 480 gives (480 - 320) / 320 = 0.5.
void setMouseNormals() {
  S.mouse_rec.nx = static_cast<float>(S.mouse_rec.x - S.half_w) * S.inv_half_w;
  S.mouse_rec.ny = static_cast<float>(S.mouse_rec.y - S.half_h) * S.inv_half_h;
  S.mouse_rec.ndx = static_cast<float>(S.mouse_rec.dx) * S.inv_half_w;
  S.mouse_rec.ndy = static_cast<float>(S.mouse_rec.dy) * S.inv_half_h;
}

// Clears movement and button states but keeps the pointer's place and mouse_now. A button still
// down therefore reads 2 at the next poll, not a new press.
void mouseFlush() {
  if (!(S.mouse_status & kPresent)) return;
  S.mouse_before = S.mouse_now;
  S.mouse_rec.dx = S.mouse_rec.dy = 0;
  S.mouse_rec.left = S.mouse_rec.right = S.mouse_rec.middle = 0;
  setMouseNormals();
}

int32_t mousePoll(int dispatch) {
  // Cleared before anything can fail, so a poll that returns early does not repeat the last
  // movement.
  S.mouse_rec.dx = S.mouse_rec.dy = 0;
  if (!S.mouse) return DIERR_NOTINITIALIZED;
  if (!platDIIsAcquired(S.mouse) && platDIFailed(platDIAcquire(S.mouse))) return DIERR_INPUTLOST;
  // Read into a local first; the stored snapshots shift only once the read has succeeded.
  PlatDIMouseState s;
  int32_t r = platDIPoll(S.mouse);
  if (!platDIFailed(r)) r = platDIGetMouseState(S.mouse, &s);
  if (r == DIERR_INPUTLOST || r == DIERR_NOTACQUIRED) {
    platDIAcquire(S.mouse);
    return r;
  }
  if (platDIFailed(r)) return r;
  S.mouse_before = S.mouse_now;
  S.mouse_now = s;
  // The conversion cuts toward zero and the fraction is not carried over: 3 units give 3.9 and
  // move 3, 5 give 6.5 and move 6.
  S.mouse_rec.dx = static_cast<int32_t>(static_cast<float>(s.x) * 1.3f);
  S.mouse_rec.dy = static_cast<int32_t>(static_cast<float>(s.y) * 1.3f);
  // The motion moves the pointer from where it was put, if it was (a tablet
  // or a remote desktop gives no motion, only a place), else from where it was.
  const int to_x = (s.placed ? s.px : S.mouse_rec.x) + S.mouse_rec.dx;
  const int to_y = (s.placed ? s.py : S.mouse_rec.y) + S.mouse_rec.dy;
  // std::clamp needs its upper bound not below the lower, hence the inner max: an empty area pins
  // the pointer to 0 instead of giving a bound of -1.
  S.mouse_rec.x = std::clamp(to_x, 0, std::max(0, S.area_w - 1));
  S.mouse_rec.y = std::clamp(to_y, 0, std::max(0, S.area_h - 1));
  setMouseNormals();
  int32_t* fields[3] = {&S.mouse_rec.left, &S.mouse_rec.right, &S.mouse_rec.middle};
  for (int b = 0; b < 3; ++b)
    *fields[b] = buttonState(S.mouse_now.buttons[b] & 0x80, S.mouse_before.buttons[b] & 0x80);
  // Runs after the whole record is stored, so a callback sees the position and all three buttons
  // of this poll. Buttons are numbered 1 left, 2 right, 3 middle.
  if (dispatch)
    for (int b = 0; b < 3; ++b)
      if (*fields[b] == 1) _qInDispatchMouseButton(b + 1);
  return DI_OK;
}


// Buttons count from 1; the caller keeps the number in range.
bool joyDown(const QInJoyState& s, int button) { return (s.buttons[button - 1] & 0x80) != 0; }

// Waiting loops keep the window's events flowing, or no key could come.
void waitForInput() {
  platWaitMessage(10);
  platSleep(1);
}

}  // namespace

// ---- Module ----

int qInInit(PlatWindow* window, void* /*instance*/) {
  if (S.ready) return 1;
  int32_t r = platDICreate(0x500, &S.di);
  if (platDIFailed(r)) {
    qInError(r, __FILE__, __LINE__);
    S.di = nullptr;
    return -1;
  }
  S.window = window;
  // qInKbdInit leaves the status to its caller, while the mouse and joystick inits set their own.
  // A device that fails to start does not fail the module.
  if (qInKbdInit() == 0) S.kbd_status = kPresent;
  qInMouseInit();
  qInJoyInit(window);
  // Must follow the inits: an absent device is not counted as in use, so qInPoll would then skip
  // it.
  qInKbdUseBegin();
  qInMouseUseBegin();
  S.ready = true;
  return 0;
}

int qInShutdown() {
  if (!S.ready) return 1;
  qInJoyShutdown();
  qInKbdShutdown();
  qInMouseShutdown();
  platDIRelease(S.di);
  // Also drops the key callbacks, the text hook, the calibration and the mouse level; a later
  // qInInit starts from the defaults.
  S = QInState{};
  return 0;
}

int qInIsReady() { return S.ready ? 1 : 0; }

void qInPoll(int dispatch) {
  if (S.mouse_status == kPresent && S.mouse_uses > 0) S.mouse_result = mousePoll(dispatch);
  if (S.joy_status == kPresent && S.joy_uses != 0) qInJoyPoll(dispatch);
  if (S.kbd_status == kPresent && S.kbd_uses > 0) qInKbdPoll(dispatch);
}

void qInKbdPollDispatch() { qInKbdPoll(1); }

void qInFlush() {
  qInKbdFlush();
  qInJoyFlush();
  mouseFlush();
}

// Only sets a bit: the devices stay acquired and their states stand until the resume flushes them.
void qInSuspend() {
  for (uint8_t* s : {&S.joy_status, &S.mouse_status, &S.kbd_status})
    if ((*s & kPresent) && !(*s & kSuspended)) *s |= kSuspended;
}

void qInResume() {
  if (!S.ready) return;
  if (S.joy_status & kSuspended) {
    qInJoyFlush();
    S.joy_status &= ~kSuspended;
  }
  // Keyboard events buffered during the suspension are drained and thrown away here, so typing
  // meant for another window does not act in the game.
  qInKbdResume();
  if (S.mouse_status & kSuspended) {
    mouseFlush();
    S.mouse_status &= ~kSuspended;
  }
}

int qInKbdUseBegin() {
  if (!(S.kbd_status & kPresent)) return S.kbd_uses;
  // The first user starts from an empty buffer; later ones must not wipe the input of those
  // already reading.
  if (S.kbd_uses == 0) qInKbdFlush();
  return ++S.kbd_uses;
}

int qInMouseUseBegin() {
  if (!(S.mouse_status & kPresent)) return S.mouse_uses;
  if (S.mouse_uses == 0) mouseFlush();
  return ++S.mouse_uses;
}

int qInMouseUseEnd() {
  if (S.mouse_uses > 0) --S.mouse_uses;
  return S.mouse_uses;
}

void qInKbdSuspend() {
  if (S.kbd_status & kPresent) S.kbd_status |= kSuspended;
}

void qInKbdResume() {
  if (!(S.kbd_status & kSuspended)) return;
  qInKbdFlush();
  S.kbd_status &= ~kSuspended;
}

// ---- Keyboard ----

int qInKbdInit() {
  if (!S.di) return 1;
  if (S.kbd) qInKbdShutdown();
  int32_t r = platDICreateDevice(S.di, PlatDIDeviceKind::Keyboard, 0, &S.kbd);
  // Background and non-exclusive: DirectInput goes on delivering keys when the window is not in
  // front, so it is the suspended bit that keeps them from the game.
  if (!platDIFailed(r)) r = platDISetCooperativeLevel(S.kbd, S.window, PLAT_DISCL_NONEXCLUSIVE | PLAT_DISCL_BACKGROUND);
  if (!platDIFailed(r)) r = platDISetBufferSize(S.kbd, kEvents);
  if (!platDIFailed(r)) r = platDISetDataFormat(S.kbd);
  // Last in the chain, as DirectInput refuses a new data format or buffer size on an acquired
  // device. The first failure skips the remaining steps and lands in the one cleanup below.
  if (!platDIFailed(r)) r = platDIAcquire(S.kbd);
  if (platDIFailed(r)) {
    qInError(r, __FILE__, __LINE__);
    platDIDeviceRelease(S.kbd);
    S.kbd = nullptr;
    return 1;
  }
  qInKbdFlush();
  // Callbacks registered before this call are lost; register them after the keyboard is up.
  qInClearKeyCallbacks();
  return 0;
}

int qInKbdShutdown() {
  if (S.kbd) {
    platDIUnacquire(S.kbd);
    platDIDeviceRelease(S.kbd);
  }
  S.kbd = nullptr;
  S.kbd_status = 0;
  std::fill(std::begin(S.held), std::end(S.held), false);
  return 0;
}

void qInKbdPoll(int dispatch) {
  if (!S.kbd) return;
  int n = readEvents(kEvents);
  if (n <= 0) return;
  // The whole batch goes into the key table before any callback runs, so a callback sees the
  // states as of the last event.
  for (int i = 0; i < n; ++i) keyEvent(S.events[i], &S.event_mods[i]);
  if (!dispatch) return;
  for (int i = 0; i < n; ++i) {
    int code = static_cast<int>(S.events[i].ofs & 0xFF) | S.event_mods[i];
    if (!validCode(code)) continue;
    KeyEntry& k = S.keys[code];
    // The 1 bit also catches 3 and 5, so a tap that began and ended within one batch still fires.
    // Zeroing the state afterwards stops the tap's release event from firing it again and hides
    // the press from qInKeyState.
    if (k.callback && (k.state & 1)) {
      k.callback(code);
      k.state = 0;
    }
  }
}

void qInKbdFlush() {
  if (S.kbd) {
    for (;;) {
      // Loops because more events than one buffer holds may be waiting. They update held but reach
      // neither the text hook nor the callbacks.
      int n = readEvents(kEvents);
      if (n <= 0) break;
      for (int i = 0; i < n; ++i) {
        int scan = static_cast<int>(S.events[i].ofs & 0xFF);
        S.held[scan] = (S.events[i].data & 0x80) != 0;
        if (int bit = modifierBit(scan)) S.mods = (S.events[i].data & 0x80) ? (S.mods | bit) : (S.mods & ~bit);
      }
    }
  }
  for (KeyEntry& k : S.keys) k.state = 0;
  std::fill(std::begin(S.pressed_as), std::end(S.pressed_as), 0);
  S.mods = 0;
}

// Works on bare scan codes, which suits the release: the flush emptied pressed_as, so letting go
// later ends this same code. A key that already has a state keeps it.
void qInKbdTakeHeld() {
  for (int scan = 1; scan < 256; ++scan) {
    if (!S.held[scan]) continue;
    if (S.keys[scan].state == 0) S.keys[scan].state = 2;
    S.mods |= modifierBit(scan);
  }
}

// Reading consumes: a tap (5) is returned once and is 0 afterwards, and a new press reads 1 once,
// then 2. Two readers of one code in a frame would thus see different values.
int qInKeyState(int code) {
  if (!validCode(code)) return 0;
  int32_t& s = S.keys[code].state;
  int v = s;
  if (v & 4) s = 0;
  else if (v == 1) s = 2;
  return v;
}

int qInSetKeyCallback(int code, QInKeyCallback callback) {
  if (!validCode(code) || S.keys[code].callback) return -1;
  S.keys[code].callback = callback;
  return 0;
}

void qInClearKeyCallbacks() {
  for (KeyEntry& k : S.keys) k.callback = nullptr;
}

void qInSetTextHook(QInTextHook hook, void* arg) {
  S.text_hook = hook;
  S.text_arg = arg;
}

int qInNextKey(int wait) {
  if (!S.kbd) return 0;
  for (;;) {
    // One event at a time, so whatever follows the returned press stays buffered for the next
    // poll. The event still passes through keyEvent, which updates the key table and calls the
    // text hook.
    int n = readEvents(1);
    if (n < 0) return 0;
    if (n == 1) {
      int applied = 0;
      int code = keyEvent(S.events[0], &applied);
      bool press = (S.events[0].data & 0x80) != 0;
      if (press && !modifierBit(static_cast<int>(S.events[0].ofs & 0xFF))) return code;
      continue;
    }
    if (!wait) return 0;
    waitForInput();
  }
}

// ---- Mouse ----

int qInMouseInit() {
  if (!S.di) return 1;
  if (S.mouse) qInMouseShutdown();
  int32_t r = platDICreateDevice(S.di, PlatDIDeviceKind::Mouse, 0, &S.mouse);
  if (!platDIFailed(r)) r = platDISetDataFormat(S.mouse);
  if (!platDIFailed(r)) r = platDISetCooperativeLevel(S.mouse, S.window, static_cast<uint32_t>(S.mouse_level));
  if (!platDIFailed(r)) r = platDISetBufferSize(S.mouse, 16);
  if (platDIFailed(r)) {
    qInError(r, __FILE__, __LINE__);
    platDIDeviceRelease(S.mouse);
    S.mouse = nullptr;
    return 1;
  }
  S.mouse_now = S.mouse_before = PlatDIMouseState{};
  S.mouse_rec.left = S.mouse_rec.right = S.mouse_rec.middle = 0;
  S.mouse_status = kPresent;
  platDIAcquire(S.mouse);  // a refusal now is retried by every poll
  // An area set earlier survives a restart of the mouse; the window is measured only when there is
  // none.
  if (S.area_w == 0 || S.area_h == 0) {
    int w = 0, h = 0;
    if (S.window) platWindowGetClientSize(S.window, &w, &h);
    qInMouseSetArea(w, h);
  }
  qInMouseCentre();
  return 1;
}

int qInMouseShutdown() {
  if (S.mouse) {
    platDIUnacquire(S.mouse);
    platDIDeviceRelease(S.mouse);
  }
  S.mouse = nullptr;
  S.mouse_status = 0;
  return 1;
}

int qInMouseSetCoopLevel(int level) {
  int before = S.mouse_level;
  S.mouse_level = level;
  return before;
}

// Does not move the pointer; the next successful poll clamps it into the new area.
void qInMouseSetArea(int width, int height) {
  S.area_w = std::max(0, width);
  S.area_h = std::max(0, height);
  S.half_w = S.area_w / 2;
  S.half_h = S.area_h / 2;
  // An empty area has no scale: its normalised values stay 0.
  S.inv_half_w = S.half_w ? 1.0f / static_cast<float>(S.half_w) : 0.0f;
  S.inv_half_h = S.half_h ? 1.0f / static_cast<float>(S.half_h) : 0.0f;
}

void qInMouseCentre() {
  S.mouse_rec.x = S.half_w;
  S.mouse_rec.y = S.half_h;
  S.mouse_rec.dx = S.mouse_rec.dy = 0;
  setMouseNormals();
  platDISetCursorPos(S.window, S.half_w, S.half_h);
}

int qInMouseRead(QInMouseState* out) {
  if (S.mouse_status & kPresent) S.mouse_result = mousePoll(1);
  if (out) *out = S.mouse_rec;
  return S.mouse_result;
}

// Points at the live record, which every poll and flush changes; copy it to keep a value.
QInMouseState* qInGetMouseState() { return &S.mouse_rec; }

int qInNextMouseButton(int wait) {
  if (!S.mouse) return 0;
  for (;;) {
    mousePoll(0);
    const int32_t states[3] = {S.mouse_rec.left, S.mouse_rec.right, S.mouse_rec.middle};
    for (int b = 0; b < 3; ++b) {
      // Waits for 2, a button seen down in two successive polls, so a fresh press is not reported
      // at once. If several are down the lowest number wins.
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
// True means this stick could not be created and the enumeration should try the next.
bool takeFirstJoystick(int index, const char*, void*) {
  return platDIFailed(platDICreateDevice(S.di, PlatDIDeviceKind::Joystick, index, &S.joy));
}
}  // namespace

int qInJoyInit(PlatWindow* window) {
  if (!S.di) return 0;
  if (S.joy) qInJoyShutdown();
  S.joy = nullptr;
  platDIEnumJoysticks(S.di, takeFirstJoystick, nullptr);
  if (!S.joy) return 0;
  PlatDIJoyCaps caps;
  int32_t r = platDISetDataFormat(S.joy);
  if (!platDIFailed(r)) r = platDIGetJoyCaps(S.joy, &caps);
  if (!platDIFailed(r)) {
    S.joy_axes = caps.axes;
    S.joy_ff = caps.flags & PLAT_DIDC_FORCEFEEDBACK;
    // A force-feedback stick is taken for the foreground, so DirectInput withdraws it when the
    // window goes behind; a plain one stays readable there.
    uint32_t level = S.joy_ff ? (PLAT_DISCL_EXCLUSIVE | PLAT_DISCL_FOREGROUND) : (PLAT_DISCL_EXCLUSIVE | PLAT_DISCL_BACKGROUND);
    r = platDISetCooperativeLevel(S.joy, window, level);
  }
  if (platDIFailed(r)) {
    qInError(r, __FILE__, __LINE__);
    platDIDeviceRelease(S.joy);
    S.joy = nullptr;
    return 0;
  }
  QInJoyCalibration c = {};
  QInJoyCalibration::Axis* axes[4] = {&c.x, &c.y, &c.z, &c.rz};
  // In the order of axes: x and y ignore 10% of the range around the centre, z nothing, rz 25%.
  const int32_t dead[4] = {1000, 1000, 0, 2500};
  for (int a = 0; a < 4; ++a) {
    axes[a]->min = -1000;
    axes[a]->max = 1000;
    axes[a]->dead_zone = dead[a];
  }
  // Before the acquire, since DirectInput does not change these properties on an acquired device.
  qInSetJoyCalibration(&c);
  platDIAcquire(S.joy);
  S.joy_now = S.joy_before = QInJoyState{};
  S.joy_status = kPresent;
  return 1;
}

int qInJoyShutdown() {
  if (S.joy) {
    platDIUnacquire(S.joy);
    platDIDeviceRelease(S.joy);
  }
  S.joy = nullptr;
  S.joy_status = 0;
  S.joy_axes = 0;
  return 0;
}

// Writes into the caller's struct: a range the device refuses is replaced by the one it has, then
// centre and scale are computed and the result is stored. Without a joystick the values are stored
// all the same and the result is 0.
int qInSetJoyCalibration(QInJoyCalibration* c) {
  if (!c) return 0;
  QInJoyCalibration::Axis* axes[4] = {&c->x, &c->y, &c->z, &c->rz};
  const PlatDIAxis ids[4] = {PlatDIAxis::X, PlatDIAxis::Y, PlatDIAxis::Z, PlatDIAxis::Rz};
  int accepted = S.joy ? 1 : 0;
  for (int a = 0; a < 4; ++a) {
    QInJoyCalibration::Axis& axis = *axes[a];
    if (S.joy && platDIFailed(platDISetAxisRange(S.joy, ids[a], axis.min, axis.max)))
      platDIGetAxisRange(S.joy, ids[a], &axis.min, &axis.max);
    // The device reads exactly this inside the dead zone, even for a range
    // of odd sum, so that "at the centre" can be an equality.
    axis.centre = static_cast<float>((static_cast<int64_t>(axis.min) + axis.max) / 2);
    // For -1000..1000 this is 0.001, which maps distance from the centre onto -1..1. An empty
    // range gives 0 instead of a division by zero.
    axis.scale = axis.max != axis.min ? 2.0f / static_cast<float>(axis.max - axis.min) : 0.0f;
    if (S.joy && platDIFailed(platDISetAxisDeadZone(S.joy, ids[a], axis.dead_zone))) accepted = 0;
  }
  S.calibration = *c;
  return accepted;
}

QInJoyCalibration* qInGetJoyCalibration() { return &S.calibration; }
int qInJoyPresent() { return (S.joy_status & kPresent) ? 1 : 0; }
int qInJoyAxisCount() { return S.joy_axes; }

QInJoyState* qInJoyPoll(int dispatch) {
  if (!S.joy || !(S.joy_status & kPresent)) return nullptr;
  QInJoyState s;
  int32_t r = platDIPoll(S.joy);
  if (!platDIFailed(r)) r = platDIGetJoyState(S.joy, &s);
  if (r == DIERR_INPUTLOST || r == DIERR_NOTACQUIRED) {
    // An unplugged stick lets go: its buttons read released and its axes
    // rest at their centres until it answers again.
    S.joy_before = S.joy_now;
    S.joy_now = QInJoyState{};
    S.joy_now.x = static_cast<int32_t>(S.calibration.x.centre);
    S.joy_now.y = static_cast<int32_t>(S.calibration.y.centre);
    S.joy_now.z = static_cast<int32_t>(S.calibration.z.centre);
    S.joy_now.rz = static_cast<int32_t>(S.calibration.rz.centre);
    platDIAcquire(S.joy);
    return nullptr;
  }
  if (platDIFailed(r)) {
    qInError(r, __FILE__, __LINE__);
    return nullptr;
  }
  S.joy_before = S.joy_now;
  S.joy_now = s;
  if (dispatch)
    for (int b = 1; b <= kJoyButtons; ++b)
      if (qInJoyButtonState(b) == 1) _qInDispatchJoyButton(b);
  return &S.joy_now;
}

int qInJoyButtonState(int button) {
  if (button < 1 || button > kJoyButtons) return 0;
  return buttonState(joyDown(S.joy_now, button), joyDown(S.joy_before, button));
}

int qInNextJoyButton(int wait) {
  if (!S.joy) return 0;
  for (;;) {
    // Polls with dispatch, so the command bound to the button runs before its number is returned.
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
  if ((S.joy_status & kSuspended) || n < 0 || n > 3) return 0xffff;
  uint32_t v = S.joy_now.pov[n];
  // DirectInput marks a centred hat by a low word of 0xFFFF, whatever the high word holds, so only
  // the low word is tested.
  return (v & 0xFFFF) == 0xFFFF ? 0xffff : static_cast<int>(v);
}

// Releases the buttons and centres the hats in both snapshots; the axes keep their last values.
void qInJoyFlush() {
  for (QInJoyState* s : {&S.joy_now, &S.joy_before}) {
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
