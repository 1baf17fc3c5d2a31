// The new-game page: the pilot's name, the saved pilots, the campaign
// missions that pilot may fly, and the start of one of them.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/frontend/FrontendScreens.h"
#include "qTwoD/CTwoDEditField.h"
#include "qTwoD/CTwoDSlider.h"
#include "qTwoD/CTwoDText.h"

class CNewGameList;
class CNewGameScreen;

// One text row of a list, drawn every frame over the list's frame:
// highlighted while selected or under the mouse; a click selects it.
class CNewGameListRow : public CTwoDText {
 public:
  CNewGameListRow(const CTwoDText& prototype, CNewGameList* list, int index);
  void OnClick() override;
  void OnEnter() override;
  void OnLeave() override;
  // The highlight colour on, or the normal one.
  void Highlight(int on);

  CNewGameList* list;
  int32_t index;
  uint32_t normal_color = 0x282828;  // RGB (40, 40, 40)
  uint32_t highlight_color = 240;    // red 240
};

// The slider that scrolls a list.
class CNewGameSlider : public CTwoDSlider {
 public:
  void OnValueChanged() override;
  CNewGameList* list = nullptr;
};

// A scrolling list of text rows; the button's own area is the list's frame.
class CNewGameList : public CTwoDButton {
 public:
  enum { kVisibleMax = 10, kSpacing = 5 };
  using SelectAction = void (CNewGameScreen::*)(int index);

  // The button's keys, then "LIST_FONT" (a font slot of the screen, the
  // rows' look) and "SPACING" (read, not used: the spacing stays 5).
  int Load(QRdrNode* entry, CTwoDScreen* screen) override;
  // The frame has no click of its own: its rows have.
  void OnClick() override {}

  // Row i's text: the row is reused, or added to the screen.
  void SetRow(int i, const char* text);
  // Rows in use and visible (at most 10), the rows laid out and shown.
  void SetCounts(int in_use, int visible);
  // The highlight moves to row i (-1: none).
  void SetSelected(int i);
  // The first visible row becomes `first`, the rows move and show or hide.
  void ScrollTo(int first);
  // The slider's range and step for the rows in use and visible.
  void SetUpSlider();
  // A row's height and the spacing below it. Rows stand from the entry's
  // position, which the frame's image may surround.
  int RowPitch();
  // The row's select operation.
  void Select(int i);

  std::vector<std::unique_ptr<CNewGameListRow>> rows;
  CTwoDText prototype;
  int32_t selected = -1;
  int32_t first_visible = 0;
  int32_t visible = 0;
  int32_t in_use = 0;
  int32_t spacing = kSpacing;
  CNewGameSlider* slider = nullptr;
  CNewGameList* missions = nullptr;  // the pilot list's mission list
  CNewGameScreen* page = nullptr;
  SelectAction on_select = nullptr;

 private:
  void Layout();
};

// The name field: Enter creates the pilot.
class CPilotNameField : public CTwoDEditField {
 public:
  // At most kPilotNameMax characters, and only those a pilot's name takes;
  // no blank before the first character.
  CPilotNameField();
  void OnChar(int c) override;
  void OnEnterKey() override;
  // The text without blanks at either end: the pilot it names (a file name
  // cannot end in a blank; one between two words stays).
  std::string Name() const;
  CNewGameScreen* page = nullptr;
};

class CNewGameScreen : public CTwoDScreen {
 public:
  explicit CNewGameScreen(int vmode);

  // The pilot files of "SavedGames", one row each; the mission list emptied.
  void ListPilots();
  // The pilot of that name (its results read, or cleared) and its missions.
  void ListMissions(const char* pilot_name);
  // The missions the results open: each completed one and the one after.
  void FillMissions();
  void SelectPilot(int index);
  void SelectMission(int index);
  void OnStartClicked();
  void OnCreatePilot();
  void OnDeleteClicked();
  void OnMainMenuClicked();
  // Every tick before drawing: a field that differs from the player name
  // lists the missions of the field's name.
  void FollowName();
  // The campaign mission at list position i; `from_row`: chosen in the
  // mission list (a mission of the loaded theatre then continues its world).
  void StartMission(int position, int from_row);

  CPilotNameField name_field;
  CNewGameList pilots;
  CNewGameList missions;
  CNewGameSlider pilot_slider;
  CNewGameSlider mission_slider;
  CTwoDActionButton start, main_menu, remove, demo;
};

// How a chosen mission replaces the one loaded: the mission's own orders,
// which the tests replace by recorders.
struct NewGameLoads {
  void (*end)();
  int (*start)();                   // a fresh world, behind the loading screen
  int (*continue_theatre)(int m);   // mission m on the world as it is
};
extern NewGameLoads g_new_game_loads;

class CNewGameState : public CScreenState {
 public:
  CNewGameState();
  int Enter() override;
  int Tick() override;
  void Exit() override;
  void Suspend(int p) override;
  void Resume(int p) override;
  CNewGameScreen* Page() const { return static_cast<CNewGameScreen*>(screen); }

 protected:
  CTwoDScreen* Build() override;
};

extern CNewGameState g_new_game_state;
