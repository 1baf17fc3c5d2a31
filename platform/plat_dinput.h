// Our DirectInput: the system keyboard (buffered events of DIK scan codes),
// the system mouse (immediate relative state) and attached joysticks
// (immediate extended state), with the result codes the input module names.
// Under SDL the keyboard hears the window's key events, the mouse reads where
// the system pointer is and its buttons, and joysticks are SDL's, game
// controllers seen as a four-axis stick with throttle and rudder; headless
// there is no joystick unless a test attaches one, and every device is driven
// by the script calls.
// Main thread only, as DirectInput was for this program.
#pragma once
#include <cstdint>

struct PlatWindow;
struct PlatDInput;
struct PlatDIDevice;

// Result codes: the HRESULT words of the DirectInput 5 headers. Several
// share a value (READONLY, OTHERAPPHASPRIO and HANDLEEXISTS are all
// E_ACCESSDENIED; NOTFOUND and OBJECTNOTFOUND are one word).
enum : int32_t {
  DI_OK = 0,
  DI_BUFFEROVERFLOW = 1,  // success: events were dropped because the buffer was full
  DI_PROPNOEFFECT = 1,
  DIERR_UNSUPPORTED = static_cast<int32_t>(0x80004001u),
  DIERR_NOINTERFACE = static_cast<int32_t>(0x80004002u),
  DIERR_GENERIC = static_cast<int32_t>(0x80004005u),
  DIERR_NOAGGREGATION = static_cast<int32_t>(0x80040110u),
  DIERR_DEVICENOTREG = static_cast<int32_t>(0x80040154u),
  DIERR_OBJECTNOTFOUND = static_cast<int32_t>(0x80070002u),
  DIERR_NOTFOUND = DIERR_OBJECTNOTFOUND,
  DIERR_READONLY = static_cast<int32_t>(0x80070005u),
  DIERR_OTHERAPPHASPRIO = DIERR_READONLY,
  DIERR_HANDLEEXISTS = DIERR_READONLY,
  DIERR_NOTACQUIRED = static_cast<int32_t>(0x8007000Cu),
  DIERR_OUTOFMEMORY = static_cast<int32_t>(0x8007000Eu),
  DIERR_NOTINITIALIZED = static_cast<int32_t>(0x80070015u),
  DIERR_INPUTLOST = static_cast<int32_t>(0x8007001Eu),
  DIERR_INVALIDPARAM = static_cast<int32_t>(0x80070057u),
  DIERR_BADDRIVERVER = static_cast<int32_t>(0x80070077u),
  DIERR_ACQUIRED = static_cast<int32_t>(0x800700AAu),
  DIERR_OLDDIRECTINPUTVERSION = static_cast<int32_t>(0x8007047Eu),
  DIERR_BETADIRECTINPUTVERSION = static_cast<int32_t>(0x80070481u),
  DIERR_ALREADYINITIALIZED = static_cast<int32_t>(0x800704DFu),
};
inline bool platDIFailed(int32_t result) { return result < 0; }

// The symbolic name of a result as the DirectInput 5 headers name it (the
// first name of a shared word); null for any other value.
const char* platDIResultName(int32_t result);

// Cooperative level bits.
enum : uint32_t {
  PLAT_DISCL_EXCLUSIVE = 1,
  PLAT_DISCL_NONEXCLUSIVE = 2,
  PLAT_DISCL_FOREGROUND = 4,
  PLAT_DISCL_BACKGROUND = 8
};

// ---- Fault injection and counters (tests) ----

enum class PlatDIOp {
  Create, CreateDevice, SetDataFormat, SetCooperativeLevel, SetProperty, Acquire,
  GetDeviceData, Poll, GetState, Count
};
// The next `times` calls of `op` fail with `result`. DIERR_INPUTLOST and
// DIERR_NOTACQUIRED also leave the device unacquired, as losing it does.
void platDIInjectFault(PlatDIOp op, int32_t result, int times);
void platDIClearFaults();
// Calls of `op` since the last platDIResetCounters (failed ones included).
int platDICallCount(PlatDIOp op);
void platDIResetCounters();

// ---- The object and its devices ----

// `version` is the interface version the program was written for (0x500).
int32_t platDICreate(uint32_t version, PlatDInput** out);
void platDIRelease(PlatDInput* di);

enum class PlatDIDeviceKind { Keyboard, Mouse, Joystick };

// Attached joysticks, in enumeration order; the callback returns false to stop.
using PlatDIEnumJoyCallback = bool (*)(int index, const char* name, void* context);
int32_t platDIEnumJoysticks(PlatDInput* di, PlatDIEnumJoyCallback callback, void* context);
// `index` picks the joystick and is ignored for the keyboard and the mouse.
int32_t platDICreateDevice(PlatDInput* di, PlatDIDeviceKind kind, int index, PlatDIDevice** out);
void platDIDeviceRelease(PlatDIDevice* device);

// The data format of the device's kind (keyboard, mouse, extended joystick).
int32_t platDISetDataFormat(PlatDIDevice* device);
int32_t platDISetCooperativeLevel(PlatDIDevice* device, PlatWindow* window, uint32_t flags);
// Size of the event buffer in events; 0 means unbuffered.
int32_t platDISetBufferSize(PlatDIDevice* device, uint32_t events);
int32_t platDIAcquire(PlatDIDevice* device);
int32_t platDIUnacquire(PlatDIDevice* device);
bool platDIIsAcquired(PlatDIDevice* device);
// While the pointer is shown (a dialog over the game), no mouse holds it:
// it moves on the screen and the window reports where it is. Else an
// acquired exclusive mouse keeps it hidden and inside the window.
void platDISetPointerFree(bool free);

// One buffered event (16 bytes in the original record): the key's scan code,
// 0x80 in the low byte of `data` when pressed.
struct PlatDIObjectData {
  uint32_t ofs = 0;
  uint32_t data = 0;
  uint32_t time_stamp = 0;  // platTickCount when it happened
  uint32_t sequence = 0;
};
// Takes up to *count events, oldest first, and sets *count to the number
// taken. DI_BUFFEROVERFLOW when events were dropped since the last read.
int32_t platDIGetDeviceData(PlatDIDevice* device, PlatDIObjectData* out, uint32_t* count);

// Moves the device's new input into its state; needed before each read.
int32_t platDIPoll(PlatDIDevice* device);

struct PlatDIMouseState {
  int32_t x = 0, y = 0, z = 0;  // movement since the last read (z: the wheel)
  uint8_t buttons[4] = {};      // 0x80 down: left, right, middle, fourth
  // The pointer was put at (px, py), a pixel of the window's picture, since
  // the last read: the system pointer moved in a window (a mouse, a tablet,
  // a remote desktop alike), or a script placed it. The movement above is
  // then the movement since it was put.
  bool placed = false;
  int32_t px = 0, py = 0;
};
int32_t platDIGetMouseState(PlatDIDevice* device, PlatDIMouseState* out);

// The extended joystick state (272 bytes in the original record).
struct PlatDIJoyState2 {
  int32_t x = 0, y = 0, z = 0, rx = 0, ry = 0, rz = 0;
  int32_t slider[2] = {};
  uint32_t pov[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};  // hundredths of degrees, centred all ones
  uint8_t buttons[128] = {};  // 0x80 down
  int32_t vx = 0, vy = 0, vz = 0, vrx = 0, vry = 0, vrz = 0;
  int32_t vslider[2] = {};
  int32_t ax = 0, ay = 0, az = 0, arx = 0, ary = 0, arz = 0;
  int32_t aslider[2] = {};
  int32_t fx = 0, fy = 0, fz = 0, frx = 0, fry = 0, frz = 0;
  int32_t fslider[2] = {};
};
int32_t platDIGetJoyState(PlatDIDevice* device, PlatDIJoyState2* out);

struct PlatDIJoyCaps {
  int axes = 0;
  int buttons = 0;
  int povs = 0;
  uint32_t flags = 0;  // PLAT_DIDC_FORCEFEEDBACK when it has force feedback
};
inline constexpr uint32_t PLAT_DIDC_FORCEFEEDBACK = 0x100;
int32_t platDIGetJoyCaps(PlatDIDevice* device, PlatDIJoyCaps* out);

enum class PlatDIAxis { X, Y, Z, Rx, Ry, Rz, Count };
// Range of an axis (default 0..65535) and its dead zone in 1/10000 of the
// range (0..10000), inside which the axis reads as its centre.
int32_t platDISetAxisRange(PlatDIDevice* device, PlatDIAxis axis, int32_t min, int32_t max);
int32_t platDIGetAxisRange(PlatDIDevice* device, PlatDIAxis axis, int32_t* min, int32_t* max);
int32_t platDISetAxisDeadZone(PlatDIDevice* device, PlatDIAxis axis, int32_t dead_zone);

// Moves the system cursor to a client point of the window (a pixel of its
// picture).
void platDISetCursorPos(PlatWindow* window, int x, int y);

// ---- Keys ----

// The DIK scan code of a USB HID keyboard usage (what PLAT_WM_KEYDOWN and
// PLAT_WM_KEYUP carry); 0 for a usage with no DirectInput key.
int platDIKeyFromUsage(int usage);
// The HID usage of a DIK scan code (the first when two keys share one); 0
// for a code no usage maps to.
int platDIUsageFromKey(int dik);
// Presses of the key since the layer started, taken by a keyboard device or
// not: the MCI movie device's break key watches it.
uint32_t platDIKeyPresses(int dik);

// ---- Scripted input (headless tests; also works beside SDL) ----

// A key event for every acquired keyboard, as if the key were pressed or released.
void platDIScriptKey(int dik, bool down);
// Movement and buttons (0 left, 1 right, 2 middle, 3 fourth) for every mouse.
void platDIScriptMouseMove(int dx, int dy, int dz);
// The pointer put at a pixel of the window's picture, for every mouse (in a
// window the system pointer goes there too).
void platDIScriptMousePlace(int x, int y);
void platDIScriptMouseButton(int button, bool down);

struct PlatDIScriptJoystick {
  const char* name = "Scripted joystick";
  int axes = 4;
  int buttons = 10;
  int povs = 1;
  uint32_t flags = 0;
};
// Attaches a joystick after any real ones; its axes rest at the centre.
void platDIScriptAttachJoystick(const PlatDIScriptJoystick& joystick);
// The axis as a raw position in -32768..32767 (mapped onto the axis range).
// A joystick of n axes has the first n of X, Y, Z, Rz, Rx, Ry.
void platDIScriptJoyAxis(int joystick, PlatDIAxis axis, int raw);
void platDIScriptJoyButton(int joystick, int button, bool down);  // button from 0
// Unplugs the joystick (its device's polls then fail with DIERR_INPUTLOST)
// or plugs it back in, where its device finds it again.
void platDIScriptPlugJoystick(int joystick, bool plugged);
void platDIScriptJoyPov(int joystick, int hat, uint32_t value);
// Detaches scripted joysticks, drops pending scripted input, clears the
// faults and the counters, and forgets the cursor position.
void platDIScriptReset();
// Where platDISetCursorPos last put the cursor (client point); -1, -1 before.
void platDIScriptCursorPos(int* x, int* y);
