// The input module: keyboard, mouse and first joystick read through
// DirectInput into per-code states that game code reads once per frame, and
// the command maps that turn keys and buttons into numbered commands.
#pragma once
#include <cstdint>

struct PlatWindow;

// Key codes: the DIK scan code plus these modifier bits.
enum : int {
  QIN_ALT = 0x100,
  QIN_CTRL = 0x200,
  QIN_SHIFT = 0x400,
  QIN_KEY_CODES = 2014  // scan code 221 with all three modifiers is the highest
};

using QInKeyCallback = void (*)(int code);
using QInTextHook = void (*)(int ascii, void* arg);

struct QInMouseState {
  int32_t x, y;    // virtual cursor, inside the area
  float nx, ny;    // -1..1 about the area's centre
  int32_t dx, dy;  // this poll's movement, device units x 1.3
  float ndx, ndy;  // movement over the half area
  int32_t left, right, middle;  // 1 newly pressed, 2 held, 4 released, 0 up
};

struct QInJoyCalibration {
  struct Axis {
    int32_t min, max;
    float scale;   // 2 / (max - min)
    float centre;  // (min + max) / 2
    int32_t dead_zone;  // 1/10000 of the range
  };
  Axis x, y, z, rz;
};

struct PlatDIJoyState2;
using QInJoyState = PlatDIJoyState2;

// ---- Module ----
// Runs at engine start with the main window; later calls return 1 at once.
// 0 on success, -1 when DirectInput cannot be created.
int qInInit(PlatWindow* window, void* instance);
// First step of the engine shutdown: 1 when not initialised, else 0.
int qInShutdown();
int qInIsReady();
void qInPoll(int dispatch);
// Once per frame in game: the keyboard poll with dispatch.
void qInKbdPollDispatch();
void qInFlush();
// Window deactivation and activation; a resumed device is flushed.
void qInSuspend();
void qInResume();
int qInKbdUseBegin();
int qInMouseUseBegin();
int qInMouseUseEnd();
void qInKbdSuspend();
void qInKbdResume();

// ---- Keyboard ----
int qInKbdInit();  // 0 success, 1 failure
int qInKbdShutdown();
void qInKbdPoll(int dispatch);
void qInKbdFlush();
// After a flush, when the game takes the keyboard back from a page: every key
// still held down reads as held (2), never as newly pressed, so a held
// command acts again and no press callback fires for it.
void qInKbdTakeHeld();
// Returns the state and advances it: released (4 bit) becomes 0, 1 becomes 2.
int qInKeyState(int code);
// -1 when the code already has a callback.
int qInSetKeyCallback(int code, QInKeyCallback callback);
void qInClearKeyCallbacks();
void qInSetTextHook(QInTextHook hook, void* arg);
// The first non-modifier press (with modifier bits); 0 without one, unless waiting.
int qInNextKey(int wait);
int qInKeyToAscii(int code);

// ---- Mouse ----
int qInMouseInit();  // 1
int qInMouseShutdown();  // 1
// The level the next qInMouseInit uses; returns the previous one.
int qInMouseSetCoopLevel(int level);
void qInMouseSetArea(int width, int height);
void qInMouseCentre();
// Polls with dispatch; 0 or the DirectInput result of the poll.
int qInMouseRead(QInMouseState* out);
QInMouseState* qInGetMouseState();
int qInNextMouseButton(int wait);

// ---- Joystick ----
int qInJoyInit(PlatWindow* window);  // 1 with a joystick, 0 without
int qInJoyShutdown();
// 1 when all four dead zones were accepted.
int qInSetJoyCalibration(QInJoyCalibration* c);
QInJoyCalibration* qInGetJoyCalibration();
int qInJoyPresent();
int qInJoyAxisCount();
// The current state, or null when absent or the device was lost.
QInJoyState* qInJoyPoll(int dispatch);
int qInJoyButtonState(int button);  // buttons 1 to 10
int qInNextJoyButton(int wait);
// 0xffff when suspended, n above 3, or the hat centred.
int qInJoyPov(int n);
void qInJoyFlush();

// ---- Errors ----
// 1 for success; otherwise reports "DirectInput Error [NAME]" and returns 0.
int qInError(int32_t code, const char* file, int line);

// ---- Command maps (CQCommandMap.h holds the map itself) ----
using QInCommandCallback = void (*)(int command);
class CQCommandMap;

void qInCreateCommandMap(int count);
void qInDestroyCommandMap();
CQCommandMap* qInGetCommandMap();
// Null pushes a copy of the current map.
void qInPushCommandMap(CQCommandMap* map);
void qInPopCommandMap();
void qInRebuildCommandMap();
void qInClearCommandMap();

int qInGetKey1(int command);
int qInGetKey2(int command);
int qInGetJoyButton(int command);
int qInGetMouseButton(int command);
int qInFindCommandByKey1(int code);
int qInFindCommandByKey2(int code);
int qInFindCommandByJoyButton(int button);
int qInFindCommandByMouseButton(int button);
void qInSetKey1(int code, int command);
void qInSetKey2(int code, int command);
void qInSetJoyButton(int button, int command);
void qInSetMouseButton(int button, int command);
void qInSetCommand(int command, const char* name, int key1, int key2, int joystick, int mouse);
int qInSetCommandCallback(int command, QInCommandCallback callback);
int qInCommandState(int command);
void qInGetCommandName(int command, char* out, int size);
const char* qInKeyName(int code, char* out, int size);
const char* qInJoyButtonName(int button, char* out, int size);
const char* qInMouseButtonName(int button, char* out, int size);
