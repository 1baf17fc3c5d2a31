// The frame's two menus as data: popups of items with their ids, texts and
// marks. The frame attaches the demo menu; the full one carries every command
// the frame handles. Nothing here draws: the in-window menu and the tests
// read the same model.
#pragma once
#include <string>
#include <vector>

// An item's marks, as the frame keeps them for its item groups.
enum : int { MENU_MARK_ENABLED = 0, MENU_MARK_DISABLED = 1, MENU_MARK_CHECKED = 8 };

// The frame's command ids.
enum : int {
  CMD_OPEN = 101,
  CMD_NEW_GAME = 104,
  CMD_MANUAL = 106,
  CMD_ABOUT = 107,
  CMD_VMODE_3 = 519,
  CMD_VMODE_5 = 521,
  CMD_VMODE_7 = 528,
  CMD_VMODE_6 = 529,
  CMD_CD_DISABLED = 40003,  // 40004 .. 40013: tracks 1 .. 10
  CMD_CD_TRACK_10 = 40013,
  CMD_FULLSCREEN = 40014,
  CMD_FULL_HUD = 40015,
  CMD_JOYSTICK = 40016,
  CMD_FAST_START = 40017,
  CMD_MULTIPLAYER = 40019,
  CMD_INSTANT_ACTION = 40106,
  CMD_USE_QBD_FILES = 40107,
  CMD_USE_QBD_TEXTURES = 40108,
  CMD_ACCELERATOR_1 = 40109,
  CMD_ACCELERATOR_2 = 40110,
  CMD_ACCELERATOR_3 = 40111,
  CMD_CLOSE = 40112,
  CMD_VMODE_2 = 40113,
  CMD_VMODE_4 = 40114,
  CMD_SOFTWARE = 40115,
};

// The instant mission of a command: theatre 1 .. 3 and mission 1 .. 10, or
// false for any other id.
bool InstantMissionOf(int id, int* theatre, int* mission);
// The command of an instant mission; 0 outside theatres 1 .. 3, missions 1 .. 10.
int InstantMissionCommand(int theatre, int mission);
// The command that chooses a video mode (2 .. 7), 0 for another mode; and back.
int VideoModeCommand(int mode);
int VideoModeOf(int id);

struct MenuItem {
  int id = 0;  // 0: a popup (its items below) or a separator (no text)
  std::string text;
  bool grayed = false;
  bool checked = false;
  std::vector<MenuItem> items;
};

class CMenuModel {
 public:
  // The item with that id at any depth; null when there is none.
  MenuItem* Find(int id);
  const MenuItem* Find(int id) const;
  // 1 when the item was there and is gone.
  int Remove(int id);
  void Check(int id, bool on);
  void Enable(int id, bool on);
  void SetText(int id, const std::string& text);

  std::vector<MenuItem> popups;  // the bar: each a popup with its title
};

// MYMENU_DEMO: the menu the frame attaches.
CMenuModel BuildDemoMenu();
// MYMENU: the full command set (not attached).
CMenuModel BuildFullMenu();
