// The instant-action pages and the copy of their choices into the game
// options when an instant-action mission loads.
#include "game/frontend/InstantAction.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "app/shell/CQGameApp.h"
#include "game/frontend/Frontend.h"
#include "game/hud/Hud.h"
#include "game/mission/GameSetup.h"
#include "game/mission/Mission.h"
#include "game/mission/MissionCalls.h"
#include "game/settings/Settings.h"
#include "qImage/qImage.h"
#include "qInput/qInput.h"
#include "qUtil/qLoc.h"
#include "qVideo/qVideo.h"

// Zero-based. It lives outside the pages so that enemyTypeClick can read it from the enemy page,
// while fightClick adds one to get the theatre SetMission takes.
int g_instant_theatre_index = 0;
int g_instant_action_mode = 0;

// The order must match the enemies array and the columns of kTheatreTypes. Entries 6 and 7 name
// the same type, but no row of that table turns on or enables both, so the toggles for one theatre
// give it once at most.
const char* const kInstantEnemyTypes[CInstantActionEnemyScreen::kToggles] = {
    "heli_a", "heli_b", "vtol_a", "attack_a", "fighter_a", "fighter_b", "pilotjet", "pilotjet"};

namespace {

constexpr char kDialogFile[] = "dialog.qrd";
constexpr int kLoadingText = 16409;
constexpr int kTimeEditLength = 4;
constexpr int kEscapeKey = 1;  // scan code

void selectAs(CTwoDRadioGroup& to, const CTwoDRadioGroup& from) { to.Select(from.selected_index); }

// The choices a page built again for another display mode keeps.
void carryChoices(const CInstantActionScreen& from, CInstantActionScreen* to) {
  // The environment is the page's one lasting choice; its other controls are push buttons with
  // nothing to carry.
  selectAs(to->environment, from.environment);
}

void carryChoices(const CInstantActionPlayerScreen& from, CInstantActionPlayerScreen* to) {
  // Pointers to members let one loop pair each group with its namesake on the new page. A group
  // added to the class has to be listed here too, or a rebuild puts it back to what the
  // constructor gives.
  for (auto group : {&CInstantActionPlayerScreen::ord, &CInstantActionPlayerScreen::fuel,
                     &CInstantActionPlayerScreen::time, &CInstantActionPlayerScreen::action})
    selectAs(to->*group, from.*group);
  // Replaces the "5" the new page's constructor has just put in the field.
  to->time_edit.SetText(from.time_edit.GetText());
}

void carryChoices(const CInstantActionEnemyScreen& from, CInstantActionEnemyScreen* to) {
  for (auto group : {&CInstantActionEnemyScreen::enemy_type, &CInstantActionEnemyScreen::enemy_qty,
                     &CInstantActionEnemyScreen::enemy_skill, &CInstantActionEnemyScreen::ground_targets})
    selectAs(to->*group, from.*group);
  // The constructor leaves the toggles disabled on the first theatre's preset, so the enabled flag
  // must come across as well as the state. RefreshEnabled follows once both are set.
  for (int i = 0; i < CInstantActionEnemyScreen::kToggles; ++i) {
    to->enemies[i].enabled = from.enemies[i].enabled;
    to->enemies[i].SetState(from.enemies[i].state);
    to->enemies[i].RefreshEnabled();
  }
}

// A page whose screen is a Screen built from the VMode; its controls are
// the player's choices, which a screen built again keeps.
template <class Screen>
class CInstantPageState : public CScreenState {
 public:
  explicit CInstantPageState(int sounds) { loads_sounds = sounds; }
  // The cast relies on Build and Rebuild making nothing but a Screen; a null screen stays null.
  Screen* Page() const { return static_cast<Screen*>(screen); }

 protected:
  CTwoDScreen* Build() override { return new Screen(GetVMode()); }
  // Takes ownership of the old page. The new one is built first so the old choices can still be
  // read, then the old one is deleted here, and the caller must go on with the returned pointer.
  CTwoDScreen* Rebuild(CTwoDScreen* old) override {
    auto* built = new Screen(GetVMode());
    carryChoices(*static_cast<Screen*>(old), built);
    delete old;
    return built;
  }
};

// An option box over the instant-action page: Escape closes it, as a click
// outside it does.
template <class Screen>
class COptionBoxState : public CInstantPageState<Screen> {
 public:
  COptionBoxState() : CInstantPageState<Screen>(0) {}
  int Tick() override {
    CScreenState::Tick();
    // Tested after the base Tick, so the page has had its frame before the key can close it.
    // BackButtonClick gets null because no button was pressed.
    if (qInKeyState(kEscapeKey) & 1) BackButtonClick(nullptr);
    return 0;
  }
};

class CInstantActionPlayerState : public COptionBoxState<CInstantActionPlayerScreen> {
 public:
  void Exit() override {
    // The field gives the keyboard back with its page.
    if (CInstantActionPlayerScreen* p = Page()) p->time_edit.SetFocus(0);
    ScreenStateExit();
  }
};

// These states hold the pages, and the pages hold the choices, so the two option pages must still
// be built when ApplyInstantActionSettings runs. The 1 asks this state to load the sounds; the
// option boxes pass 0.
CInstantPageState<CInstantActionScreen> g_instant_action_state(1);
CInstantActionPlayerState g_instant_action_player_state;
COptionBoxState<CInstantActionEnemyScreen> g_instant_action_enemy_state;

void push(CQGameState* s) {
  if (g_frontend.app) g_frontend.app->PushState(s, 0);
}

// The areas around the page's first background picture.
void placeOutsideAreas(CTwoDScreen* s, CClickOutsideArea (&areas)[4]) {
  // Call this only after a successful Load, as both callers do: it reads images[0].
  QImgImage* picture = s->images[0].image;
  if (!picture) return;
  const ViewRect* w = GetWindow();
  const QVidRect r = {s->images[0].x, s->images[0].y, s->images[0].x + picture->width,
                      s->images[0].y + picture->height};
  ClickOutsideRect rects[4];
  ClickOutsideRects(w->width, w->height, r, rects);
  for (int i = 0; i < 4; ++i) {
    areas[i].rect = rects[i].rect;
    areas[i].used = rects[i].used ? 1 : 0;
    // Unused areas are added too; their GetHitRect returns null, so they offer nothing to hit.
    s->Add(&areas[i]);
  }
}

// ---- Clicks ----

void enemyTypeClick(CTwoDButton*) {
  // Runs for a click on the enemy-type group and again from environmentClick, so the toggles
  // follow both the type item and the theatre. With the page not built, or a theatre outside 0..2,
  // nothing changes.
  CInstantActionEnemyScreen* page = InstantActionEnemyScreen();
  EnemyToggleSet set;
  if (!page || !EnemyTogglesFor(g_instant_theatre_index, page->enemy_type.selected_index, &set)) return;
  for (int i = 0; i < CInstantActionEnemyScreen::kToggles; ++i) {
    // The player's own picks do not survive this: item 0 puts the theatre's preset in their place
    // and any other item clears all the toggles.
    CTwoDToggleButton& t = page->enemies[i];
    t.enabled = set.enabled[i];
    t.SetState(set.state[i]);
    t.RefreshEnabled();
  }
}

void environmentClick(CTwoDButton* b) {
  PlainButtonClick(b);
  // The index must be stored before enemyTypeClick reads it, or the toggles would show the types
  // of the theatre just left.
  if (CInstantActionScreen* page = InstantActionScreen()) g_instant_theatre_index = page->environment.selected_index;
  enemyTypeClick(nullptr);
}

void timeClick(CTwoDButton* b) {
  PlainButtonClick(b);
  CInstantActionPlayerScreen* page = InstantActionPlayerScreen();
  if (!page) return;
  // Item 0 is the sortie with a time limit; ApplyInstantActionSettings reads any other item as no
  // limit. The minutes can be edited only while they count, and a field switched off also gives up
  // the keyboard.
  const int on = page->time.selected_index == 0;
  page->time_edit.SetActive(on);
  if (!on) page->time_edit.SetFocus(0);
}

// The page opens over the main menu (or the new-game page above it): back
// to the menu.
void mainMenuClick(CTwoDButton* b) {
  CQGameApp* app = g_frontend.app;
  // When PopToState reports that it could not reach the main menu, a single pop closes the top
  // state instead.
  if (app && !app->PopToState(&g_main_menu_state, 0)) app->PopState(0);
  PlainButtonClick(b);
}

void playerOptionsClick(CTwoDButton*) { PushInstantActionPlayerState(); }
void enemyOptionsClick(CTwoDButton*) { PushInstantActionEnemyState(); }

void fightClick(CTwoDButton* b) {
  SetHUDFlag(0);
  HudSelectView(0);
  // Taken before End and SetMission, so the splash and the choice of branch below go by the same
  // answer.
  const bool world = g_mission.world_loaded != 0;
  if (world) mission_calls.ShowSplashBackground(QLocMessage(kLoadingText));
  g_mission.End();
  // Theatres count from one: index 0 starts theatre 1.
  g_mission.SetMission(g_instant_theatre_index + 1, kInstantActionMission);
  CQGameApp* app = g_frontend.app;
  if (!world) {
    // The in-game state's enter loads the mission on a fresh world.
    if (app) {
      app->PopToState(nullptr, 0);
      app->ReplaceState(g_frontend.mission_start, 0);
    }
  } else {
    // The load runs with the back buffer unlocked. It is locked again afterwards because this
    // handler is entered with the lock held and has to return that way.
    qVidUnlockBack();
    MissionLoadBegin();
    // Works from the inside out: the mission starts, the player is placed, and the result says
    // whether the mission flies. Only then is the stack popped to the in-game state; otherwise
    // this handler leaves the stack alone.
    const bool flies = MissionLoadFlies(MissionPlacedPlayer(g_mission.Start(1)));
    g_instant_action_state.skip_present = 1;
    qVidLockBack();
    if (flies && app) app->PopToState(g_frontend.in_game, 0);
  }
  PlainButtonClick(b);
}

}  // namespace

// ---- Pieces ----

void CClickOutsideArea::OnClick() { BackButtonClick(nullptr); }

// Edges are inclusive. The areas above and below span the full width, while left and right cover
// just the picture's rows, so no two overlap. For a 640 x 480 window and a picture {160, 120, 480,
// 360} they are {0, 0, 639, 119}, {0, 120, 159, 360}, {481, 120, 639, 360} and {0, 361, 639, 479}.
void ClickOutsideRects(int width, int height, const QVidRect& p, ClickOutsideRect out[4]) {
  const QVidRect rects[4] = {{0, 0, width - 1, p.top - 1},
                             {0, p.top, p.left - 1, p.bottom},
                             {p.right + 1, p.top, width - 1, p.bottom},
                             {0, p.bottom + 1, width - 1, height - 1}};
  // A picture without area has no outside either.
  const bool picture = p.right > p.left && p.bottom > p.top;
  for (int i = 0; i < 4; ++i) {
    out[i].rect = rects[i];
    // A picture touching the window's left edge gives the left area a right edge of -1, below its
    // left edge of 0, which marks it unused. The rectangle is written all the same.
    out[i].used = picture && rects[i].right >= rects[i].left && rects[i].bottom >= rects[i].top;
  }
}

// For theatre 1, item 0 sets toggles 1, 3, 5 and 7 on and disables all eight; item 1 sets all
// eight off and enables those same four for the player.
bool EnemyTogglesFor(int theatre_index, int type_item, EnemyToggleSet* out) {
  // Each theatre's own four types.
  static const int32_t kTheatreTypes[3][CInstantActionEnemyScreen::kToggles] = {
      {1, 0, 1, 0, 1, 0, 1, 0}, {0, 1, 0, 1, 0, 1, 0, 1}, {1, 1, 1, 1, 0, 0, 0, 0}};
  // On false the output is left unwritten, so a caller must test the result before reading it.
  if (theatre_index < 0 || theatre_index > 2 || !out) return false;
  // Item 0 fixes the theatre's types; another lets the player pick among them.
  for (int i = 0; i < CInstantActionEnemyScreen::kToggles; ++i) {
    out->state[i] = type_item == 0 ? kTheatreTypes[theatre_index][i] : 0;
    out->enabled[i] = type_item == 0 ? 0 : kTheatreTypes[theatre_index][i];
  }
  return true;
}

// Reads leading blanks, one sign, then digits, and stops at the first other character: "5" gives
// 300, "12:30" gives 720, "-2" gives -120 and "abc" gives 0.
int32_t InstantTimeLimitSeconds(const char* text) {
  if (!text) return 0;
  const char* c = text;
  while (*c == ' ' || *c == '\t') ++c;
  const bool negative = *c == '-';
  if (*c == '-' || *c == '+') ++c;
  // Minutes past this give seconds beyond 32 bits: the digits stop counting.
  constexpr int64_t kMaxMinutes = INT32_MAX / 60 + 1;
  int64_t minutes = 0;
  // Capping after each digit keeps the product within 64 bits however long the text is. The cap is
  // 35791395 minutes, or 2147483700 seconds, just past the 32-bit range, so the clamp below turns
  // it into the nearest limit.
  for (; *c >= '0' && *c <= '9'; ++c) minutes = std::min<int64_t>(minutes * 10 + (*c - '0'), kMaxMinutes);
  const int64_t seconds = (negative ? -minutes : minutes) * 60;
  return static_cast<int32_t>(std::clamp<int64_t>(seconds, INT32_MIN, INT32_MAX));
}

void CTimeEditField::OnClick() {
  CTwoDEditField::OnClick();
  // An inactive field takes no focus, which keeps the minutes closed while the time group says
  // there is no limit.
  if (active) SetFocus(1);
}

// ---- Screens ----

CInstantActionScreen::CInstantActionScreen(int vmode)
    : CTwoDScreen(vmode),
      fight(fightClick),
      main_menu(mainMenuClick),
      player_options(playerOptionsClick),
      enemy_options(enemyOptionsClick),
      environment(environmentClick) {
  // Controls are bound only when the section loads, but the steps after the block run either way,
  // so a failed load still leaves a finished page object.
  if (Load(kDialogFile, "INSTANTACTION", 1)) {
    BindButton(&fight, "FIGHT_BTN");
    BindButton(&main_menu, "MAINMENU_BTN");
    BindButton(&environment, "ENVIRONMENT");
    BindButton(&player_options, "POPTS_BTN");
    BindButton(&enemy_options, "EOPTS_BTN");
  }
  FinishScreenLoad(this);
  // A default for a fresh page; on a rebuild carryChoices selects the old page's item over it.
  environment.Select(0);
}

CInstantActionPlayerScreen::CInstantActionPlayerScreen(int vmode)
    : CTwoDScreen(vmode), ord(PlainButtonClick), fuel(PlainButtonClick), time(timeClick), action(PlainButtonClick) {
  // Four digits reach 9999 minutes, which is 599940 seconds, so typed text stays far from the
  // limits in InstantTimeLimitSeconds.
  time_edit.SetMaxLength(kTimeEditLength);
  if (Load(kDialogFile, "INSTANTACTION_SUB1", 1)) {
    BindButton(&ord, "ORD");
    BindButton(&fuel, "FUEL");
    BindButton(&time, "TIME");
    BindButton(&action, "ACTION");
    BindButton(&time_edit, "TIME_EDIT");
    placeOutsideAreas(this, outside);
  }
  time_edit.SetText("5");
  FinishScreenLoad(this);
}

CInstantActionEnemyScreen::CInstantActionEnemyScreen(int vmode)
    : CTwoDScreen(vmode),
      enemy_type(enemyTypeClick),
      enemy_qty(PlainButtonClick),
      enemy_skill(PlainButtonClick),
      ground_targets(PlainButtonClick) {
  if (Load(kDialogFile, "INSTANTACTION_SUB2", 1)) {
    BindButton(&enemy_type, "ENEMY_TYPE");
    BindButton(&enemy_qty, "ENEMY_QTY");
    BindButton(&enemy_skill, "ENEMY_SKILL");
    BindButton(&ground_targets, "GROUND_TARGETS");
    // The file's entries count from one: enemies[0] binds to "ENEMY1" and enemies[7] to "ENEMY8".
    for (int i = 0; i < kToggles; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "ENEMY%d", i + 1);
      BindButton(&enemies[i], name);
    }
    placeOutsideAreas(this, outside);
  }
  FinishScreenLoad(this);
  // The first theatre's preset, whatever the theatre chosen so far.
  enemy_type.Select(0);
  EnemyToggleSet set;
  // The result needs no test, since theatre 0 is in range. Disabling the toggles below agrees with
  // item 0, for which EnemyTogglesFor enables none.
  EnemyTogglesFor(0, 0, &set);
  for (int i = 0; i < kToggles; ++i) {
    enemies[i].enabled = 0;
    enemies[i].SetState(set.state[i]);
    enemies[i].RefreshEnabled();
  }
}

// ---- States and operations ----

CInstantActionScreen* InstantActionScreen() { return g_instant_action_state.Page(); }
CInstantActionPlayerScreen* InstantActionPlayerScreen() { return g_instant_action_player_state.Page(); }
CInstantActionEnemyScreen* InstantActionEnemyScreen() { return g_instant_action_enemy_state.Page(); }
CScreenState& InstantActionState() { return g_instant_action_state; }
CScreenState& InstantActionPlayerState() { return g_instant_action_player_state; }
CScreenState& InstantActionEnemyState() { return g_instant_action_enemy_state; }

void GoToInstantAction(int mode) {
  // Stored before the push, so the mode is in place by the time the state is entered.
  g_instant_action_mode = mode;
  push(&g_instant_action_state);
}

void PushInstantActionPlayerState() { push(&g_instant_action_player_state); }
void PushInstantActionEnemyState() { push(&g_instant_action_enemy_state); }

void CreateInstantActionScreen() {
  g_instant_action_state.Create();
  // The hook stays set after the pages are destroyed; the function it names tests each page for
  // null.
  g_game_setup_front_end.apply_instant_action = ApplyInstantActionSettings;
}
void CreateInstantActionPlayerScreen() { g_instant_action_player_state.Create(); }
void CreateInstantActionEnemyScreen() { g_instant_action_enemy_state.Create(); }
void CreateInstantActionScreens() {
  CreateInstantActionScreen();
  CreateInstantActionPlayerScreen();
  CreateInstantActionEnemyScreen();
}
void DestroyInstantActionScreen() { g_instant_action_state.Destroy(); }
void DestroyInstantActionPlayerScreen() { g_instant_action_player_state.Destroy(); }
void DestroyInstantActionEnemyScreen() { g_instant_action_enemy_state.Destroy(); }

// Each option page is copied on its own, and one that is not built leaves its settings as they
// were. The main page adds nothing here, because fightClick has already handed its theatre to
// SetMission.
void ApplyInstantActionSettings(CGameSetup* s) {
  if (!s) return;
  if (CInstantActionPlayerScreen* p = InstantActionPlayerScreen()) {
    // Items 0, 1 and 2 are guns only, limited stores and unlimited ammunition. Each case writes
    // all three flags so that none lingers from an earlier sortie; an index outside 0..2 changes
    // none of them.
    switch (p->ord.selected_index) {
      case 0: s->guns_only = 1, s->unlimited_ammo_a = s->unlimited_ammo_b = 0; break;
      case 1: s->guns_only = s->unlimited_ammo_a = s->unlimited_ammo_b = 0; break;
      case 2: s->guns_only = 0, s->unlimited_ammo_a = s->unlimited_ammo_b = 1; break;
      default: break;
    }
    s->action_switch = p->action.selected_index == 0;
    // Mind the opposite senses: item 0 turns action_switch on, but for fuel and time item 0 is the
    // limited case and any other index lifts the limit.
    s->unlimited_fuel = p->fuel.selected_index != 0;
    s->no_time_limit = p->time.selected_index != 0;
    // Stored even when no_time_limit is set, so a reader must look at that flag first.
    s->time_limit = static_cast<float>(InstantTimeLimitSeconds(p->time_edit.GetText()));
  }
  if (CInstantActionEnemyScreen* e = InstantActionEnemyScreen()) {
    const int qty = e->enemy_qty.selected_index, skill = e->enemy_skill.selected_index;
    // The quantity is stored as it stands, but skill counts from one: items 0..2 become 1..3. An
    // index out of range keeps the old value.
    if (qty >= 0 && qty <= 2) s->reinforcement_level = qty;
    if (skill >= 0 && skill <= 2) s->skill = skill + 1;
    switch (e->ground_targets.selected_index) {
      case 0: s->ground_target_a = s->ground_target_b = 1; break;
      case 1: s->ground_target_a = 1, s->ground_target_b = 0; break;
      case 2: s->ground_target_a = s->ground_target_b = 0; break;
      default: break;
    }
    // Without the clear, types from an earlier copy would pile up. The list can end empty, since
    // an enemy-type item other than 0 starts with all toggles off.
    s->enemy_types.clear();
    // The first theatre's preset adds heli_a, vtol_a, fighter_a and pilotjet, in that order.
    for (int i = 0; i < CInstantActionEnemyScreen::kToggles; ++i)
      if (e->enemies[i].state) s->enemy_types.emplace_back(kInstantEnemyTypes[i]);
  }
}
