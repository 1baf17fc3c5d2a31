// The flying commands: the default table that names every command, gives
// its default keys, joystick and mouse buttons and files it into one of the
// four sets of the control-mapping screen; and the callbacks of the
// commands that act once per key press.
#pragma once
#include <cstdint>

struct CVehicle;

// Key codes: DirectInput scan codes; this added means with Shift.
inline constexpr int kShiftKey = 0x400;
// A description's message follows its name's by this much.
inline constexpr int kDescriptionOffset = 256;

// Commands with a callback but no default binding and no set.
enum : int {
  CMD_LEVEL_OFF = 38,
  CMD_NEXT_STATION = 30,
  CMD_WEAPON_CLASS = 31,
  CMD_NEXT_WEAPON_IN_CLASS = 32,
  CMD_PREV_TARGET = 35,
  CMD_NEXT_TARGET = 36,
  CMD_NEAREST_TARGET = 37,
  CMD_WINGMAN_FORMATION = 39,
  CMD_WINGMAN_ATTACK = 40,
  CMD_WINGMAN_BREAK_LEFT = 41,
  CMD_WINGMAN_BREAK_RIGHT = 42,
  CMD_PREV_WINDOW_CAMERA = 43,
  CMD_NEXT_WINDOW_CAMERA = 44,
  CMD_CYCLE_VIEW = 45,
  CMD_VIEW1 = 46,  // views 1 to 4: 46 to 49
  CMD_VIEW10 = 50,
  CMD_LOOK_FREE = 51,
  CMD_PADLOCK = 52,
  CMD_LOOK_FOLLOW = 53,
  CMD_MISSION_MENU = 65,
  CMD_RADAR_RANGE = 68,
  CMD_EJECT = 71,
  CMD_NEXT_MFD_PAGE = 72,
  CMD_MFD_FIRST_PAGE = 73,
  CMD_NEXT_MARKER = 74,
  CMD_PREV_MARKER = 75,
  CMD_AUTO_LAND = 76,
  CMD_HUD_DARK = 77,
  CMD_HUD_LIGHT = 78
};

// Empties the sets, clears the command map and builds the four sets.
void BuildDefaultCommands();
// The index of the new set; AddCommand fills the newest.
int AddCommandSet(const char* name);
void AddCommand(int command, int name_id, int key1, int key2, int joystick, int mouse);
int GetCommandSetCount();
// Empty for a set that does not exist.
const char* GetCommandSetName(int set);
int GetCommandCount(int set);
// The command number, 0 outside the set.
int GetCommand(int set, int index);
// The message id of the command's name, 0 for a command of no set.
int GetCommandNameId(int command);
// Localised texts in the shared message buffer; empty for a command of no set.
const char* GetCommandName(int command);
const char* GetCommandDescription(int command);
// Binds the callbacks of the once-per-press commands.
void RegisterPlayerCommands();

// The wingman's last spoken call (a sound group's name), null before any.
extern const char* g_wingman_last_call;

// The callbacks, one per command (the command number is passed).
void OnCommandKey(int command);
