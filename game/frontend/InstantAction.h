// The instant-action pages: the sortie's page (theatre, fight) and its two
// pop-up option pages, whose controls are the record of the player's
// choices until an instant-action mission copies them into the game options.
#pragma once
#include <cstdint>

#include "game/frontend/FrontendScreens.h"
#include "qTwoD/CTwoDEditField.h"

class CGameSetup;

// A radio group whose click is a plain function.
class CTwoDActionRadioGroup : public CTwoDRadioGroup {
 public:
  explicit CTwoDActionRadioGroup(void (*action)(CTwoDButton*) = nullptr) : action(action) {}
  void OnClick() override {
    if (action) action(this);
  }
  void (*action)(CTwoDButton*);
};

// An invisible area beside a pop-up page: a click on it pops the page.
class CClickOutsideArea : public CTwoDElement {
 public:
  const QVidRect* GetHitRect() override { return used ? &rect : nullptr; }
  void OnClick() override;
  QVidRect rect = {};
  int32_t used = 0;
};

// The four areas (above, left, right, below) of a width x height window
// around a picture; an area that would be empty, and every area of a picture
// without size, is not used.
struct ClickOutsideRect {
  QVidRect rect;
  bool used;
};
void ClickOutsideRects(int width, int height, const QVidRect& picture, ClickOutsideRect out[4]);

class CInstantActionScreen : public CTwoDScreen {
 public:
  explicit CInstantActionScreen(int vmode);
  CTwoDActionButton fight, main_menu, player_options, enemy_options;
  CTwoDActionRadioGroup environment;
};

// Takes the keyboard when clicked, so the minutes can be typed.
class CTimeEditField : public CTwoDEditField {
 public:
  void OnClick() override;
};

class CInstantActionPlayerScreen : public CTwoDScreen {
 public:
  explicit CInstantActionPlayerScreen(int vmode);
  CTwoDActionRadioGroup ord, fuel, time, action;
  CTimeEditField time_edit;
  CClickOutsideArea outside[4];
};

class CInstantActionEnemyScreen : public CTwoDScreen {
 public:
  enum { kToggles = 8 };
  explicit CInstantActionEnemyScreen(int vmode);
  CTwoDActionRadioGroup enemy_type, enemy_qty, enemy_skill, ground_targets;
  CTwoDToggleButton enemies[kToggles];
  CClickOutsideArea outside[4];
};

// The enemy toggles' states and enabled flags for a theatre index (0..2)
// and the "ENEMY_TYPE" item; false for a theatre outside 0..2.
struct EnemyToggleSet {
  int32_t state[CInstantActionEnemyScreen::kToggles];
  int32_t enabled[CInstantActionEnemyScreen::kToggles];
};
bool EnemyTogglesFor(int theatre_index, int type_item, EnemyToggleSet* out);
// The enemy type each toggle stands for.
extern const char* const kInstantEnemyTypes[CInstantActionEnemyScreen::kToggles];

// The minutes typed into "TIME_EDIT" as seconds: the leading decimal number
// (0 when there is none), held within 32 bits.
int32_t InstantTimeLimitSeconds(const char* text);

// The theatre index the environment group chose (theatre = index + 1).
extern int g_instant_theatre_index;
extern int g_instant_action_mode;

// The pages as their states hold them; null while not built.
CInstantActionScreen* InstantActionScreen();
CInstantActionPlayerScreen* InstantActionPlayerScreen();
CInstantActionEnemyScreen* InstantActionEnemyScreen();

// The page states, for the tests that drive them.
CScreenState& InstantActionState();
CScreenState& InstantActionPlayerState();
CScreenState& InstantActionEnemyState();
