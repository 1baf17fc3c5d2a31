// The command-binding page: the commands of one set in five lists in step
// (name, primary key, secondary key, joystick button, mouse button), a click
// on a binding list capturing the next key or button for the selected
// command, a right click clearing it. The bindings are the "CmdMap" setting.
#pragma once
#include <string>
#include <vector>

#include "app/shell/CQGameState.h"
#include "game/frontend/FrontendScreens.h"
#include "game/frontend/Options.h"
#include "qTwoD/CTwoDListBox.h"
#include "qTwoD/CTwoDText.h"

class CCommandsScreen;

// What a list shows and a capture on it binds.
enum : int {
  COMMAND_LIST_NAME = 0,
  COMMAND_LIST_KEY1 = 1,
  COMMAND_LIST_KEY2 = 2,
  COMMAND_LIST_JOYSTICK = 3,
  COMMAND_LIST_MOUSE = 4,
  COMMAND_LISTS = 5
};
// Escape ends a capture; the key codes are scan codes, as "CmdMap" stores them.
inline constexpr int kCaptureCancelKey = 1;
// Frames after a mouse binding in which the mouse list takes no click, so
// that the click just bound does not start another capture.
inline constexpr int kMouseLockFrames = 10;
// The longest command name a row shows.
inline constexpr int kCommandNameMax = 40;

class CCommandList : public CTwoDListBox {
 public:
  CCommandList(CCommandsScreen* page, int kind) : page(page), kind(kind) {}
  // The list's keys; "MOUSERECT { dy dx height width }" from the base gives
  // the rectangle that takes clicks, as a list line has no picture.
  int Load(QRdrNode* entry, CTwoDScreen* screen) override;
  // A row picked in any list shows that command in all five.
  void SelectItem(int index) override;
  void OnClick() override;
  void OnRightClick() override;

  CCommandsScreen* page;
  int kind;
};

class CCommandsScreen : public CTwoDScreen {
 public:
  explicit CCommandsScreen(int vmode);
  // The screen's own update, then the capture's step.
  void Update(float dt) override;

  // The set's commands that have a name, one row each in every list; then command 0.
  void ShowSet(int set);
  // Scrolls the lists to the row and shows its description; ends any capture.
  void ShowCommand(int row);
  // The selected row's command, 0 without one.
  int SelectedCommand() const;
  // Left click on a binding list (refused on the mouse list while locked).
  void StartCapture(int kind);
  // Right click: the selected command loses that binding.
  void ClearBinding(int kind);
  // Code k becomes the selected command's binding of that kind; the key or
  // button leaves every other command that had it as the same kind.
  void Bind(int kind, int code);

  // One row: its command and the texts of the five lists, owned.
  struct Row {
    int command = 0;
    std::string texts[COMMAND_LISTS];
  };
  std::vector<Row> rows;

  CCommandList lists[COMMAND_LISTS];
  CPageCycleButton set_cycle;
  CTwoDActionButton next_set, prev_set, next_command, prev_command, resume;
  CTwoDText press_a_key, description;
  int set = 0;
  int row = 0;
  int capture = 0;  // 0 none, else the list kind being captured
};

// Enter suspends the keyboard's command dispatch and builds the page over
// the current command map; exit deletes the page and rebuilds the map.
class CCommandsState : public CQGameState {
 public:
  ~CCommandsState() override;
  int Enter() override;
  int Tick() override;
  void Exit() override;
  void OnActivate(int active) override;

  CCommandsScreen* page = nullptr;
};
extern CCommandsState g_commands_state;
// Counted down by the page's frames without a capture; program-wide.
extern int g_command_mouse_lock;

void PushCommandsState();
