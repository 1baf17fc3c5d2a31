// The new-game page and its state.
#include "game/frontend/NewGame.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/shell/CQGameApp.h"
#include "game/frontend/Dialogs.h"
#include "game/frontend/Frontend.h"
#include "game/mission/Mission.h"
#include "game/mission/MissionCalls.h"
#include "game/mission/PilotFile.h"
#include "game/settings/Settings.h"
#include "platform/plat_dir.h"
#include "qInput/qInput.h"
#include "qRender/qRender.h"
#include "qSound/qSound.h"
#include "qTwoD/CTwoDScreenFile.h"
#include "qUtil/qLoc.h"
#include "qVideo/qVideo.h"

// Lists the saved pilots and the missions open to the current one, and starts the mission picked.
// The player name setting ties the page together: typing, picking a pilot and creating one all
// write it, then reload the pilot's results, from which the mission rows are rebuilt. A row's
// click goes through its list to a member function of the page, and a slider scrolls its list
// directly. Starting a mission either loads it at once, when a world is already loaded, or hands
// over to the mission start state. The screen state feeds the name field: it gives and takes the
// focus and compares the name on each tick.
CNewGameState g_new_game_state;
// The entries follow the struct's order: end, start, continue. The last two return
// MissionPlacedPlayer's result, which StartMission hands to MissionLoadFlies.
NewGameLoads g_new_game_loads = {
    [] { g_mission.End(); },
    [] { return MissionPlacedPlayer(g_mission.Start(1)); },
    [](int m) { return MissionPlacedPlayer(g_mission.Continue(0, m)); },
};

namespace {

constexpr char kSaveRoot[] = "SavedGames";
constexpr int kMissionTitleBase = 36943;  // + the mission number
constexpr int kLockedTitle = 36990;
constexpr int kStartingText = 16409;

// Button actions are plain functions without a page argument, so they reach the page through the
// global state. They rely on its screen being built.
void startClick(CTwoDButton*) { g_new_game_state.Page()->OnStartClicked(); }
void mainMenuClick(CTwoDButton*) { g_new_game_state.Page()->OnMainMenuClicked(); }
void deleteClick(CTwoDButton*) { g_new_game_state.Page()->OnDeleteClicked(); }
// The demo's other game: the instant-action sortie.
void demoClick(CTwoDButton* b) {
  PlainButtonClick(b);
  GoToInstantAction(0);
}

}  // namespace

// ---- Rows ----

CNewGameListRow::CNewGameListRow(const CTwoDText& prototype, CNewGameList* list, int index)
    : CTwoDText(prototype), list(list), index(index) {
  // Drawn every frame over the list's frame, which the page draws every frame.
  display_flags = 0;
  SetColors(normal_color, normal_color);
}

void CNewGameListRow::Highlight(int on) {
  const uint32_t c = on ? highlight_color : normal_color;
  SetColors(c, c);
}

void CNewGameListRow::OnClick() {
  if (list) list->Select(index);
}

void CNewGameListRow::OnEnter() {
  // Hovering recolours unselected rows only; otherwise the mouse leaving the selected row would
  // wipe out its highlight.
  if (list && list->selected != index) Highlight(1);
}

void CNewGameListRow::OnLeave() {
  if (list && list->selected != index) Highlight(0);
}

// ---- The slider ----

void CNewGameSlider::OnValueChanged() {
  if (!list) return;
  const int value = GetValue();
  // With 14 rows in use and 10 visible, 0 to 4 scroll the list and 5 is ignored. ScrollTo does not
  // write back to the slider, so the two cannot call each other in a loop.
  if (value <= list->in_use - list->visible) list->ScrollTo(value);
}

// ---- Lists ----

int CNewGameList::Load(QRdrNode* entry, CTwoDScreen* screen) {
  CTwoDButton::Load(entry, screen);
  int font = 0;
  // The font goes to the prototype, which each row copies when it is made, so it has to be set
  // before the first SetRow; rows that exist already would not change.
  if (screen && qTwoDInt(qTwoDOwnKey(entry, "LIST_FONT"), &font)) screen->ApplyFont(&prototype, font);
  qTwoDOwnKey(entry, "SPACING");  // the rows keep their own spacing
  return 1;
}

int CNewGameList::RowPitch() {
  // The font's line height: the prototype holds no text to measure.
  QVidRect line = {};
  prototype.MeasurePrefix(0, &line);
  return line.bottom - line.top + spacing;
}

void CNewGameList::SetRow(int i, const char* text) {
  if (i < 0) return;
  // Rows up to i are created as needed and are not removed again; a shorter list merely puts the
  // rest out of use. New rows stay hidden until Layout decides.
  while (static_cast<int>(rows.size()) <= i) {
    auto row = std::make_unique<CNewGameListRow>(prototype, this, static_cast<int>(rows.size()));
    row->Show(0);
    // The screen gets a raw pointer while the list owns the row. Because the vector holds
    // unique_ptrs, its growth does not move the row objects.
    if (owner) owner->Add(row.get());
    rows.push_back(std::move(row));
  }
  rows[i]->SetText(text);
}

void CNewGameList::Layout() {
  const int pitch = RowPitch();
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    CNewGameListRow& row = *rows[i];
    // With a pitch of 21 and first_visible 3, row 3 stands at base_y and row 5 at base_y + 42.
    // Rows scrolled out are still positioned, but hidden.
    row.SetPosition(base_x, base_y + (i - first_visible) * pitch);
    row.Show(i >= first_visible && i < first_visible + visible && i < in_use ? 1 : 0);
  }
}

void CNewGameList::SetCounts(int use, int shown) {
  // Counts are held to the rows that exist, so the SetRow calls must come first. Asking for 14 and
  // 14 gives 14 in use, 10 visible and a first row of at most 4.
  in_use = std::max(0, std::min(use, static_cast<int>(rows.size())));
  visible = std::max(0, std::min({shown, in_use, static_cast<int>(kVisibleMax)}));
  first_visible = std::max(0, std::min(first_visible, in_use - visible));
  // A selection beyond the rows in use is dropped, so that no hidden row stays selected.
  if (selected >= in_use) SetSelected(-1);
  Layout();
}

void CNewGameList::ScrollTo(int first) {
  first_visible = std::max(0, std::min(first, in_use - visible));
  Layout();
}

void CNewGameList::SetSelected(int i) {
  // The old row loses its highlight before the index changes, since the index is the only record
  // of which row has it.
  if (selected >= 0 && selected < static_cast<int>(rows.size())) rows[selected]->Highlight(0);
  selected = i >= 0 && i < static_cast<int>(rows.size()) ? i : -1;
  if (selected >= 0) rows[selected]->Highlight(1);
}

void CNewGameList::SetUpSlider() {
  if (!slider) return;
  const int c = in_use, v = visible, range = c - v;
  slider->minimum = 0;
  slider->maximum = std::max(0, range);
  // With 14 rows and 10 visible the range is 4 and the step 1; with 35 rows the step is 1 / (35 /
  // 10 + 1) = 0.25. An empty list takes the first branch, which keeps its visible count of 0 out
  // of the division.
  if (range <= 0) slider->step = 0.0f;
  else if (range < v) slider->step = 1.0f;
  else slider->step = 1.0f / static_cast<float>(c / v + 1);
  // The thumb stands where the list is scrolled to.
  slider->SetValue(first_visible);
}

void CNewGameList::Select(int i) {
  // The highlight is not touched here; the page's function decides what is selected.
  if (page && on_select && i >= 0 && i < in_use) (page->*on_select)(i);
}

// ---- The name field ----

CPilotNameField::CPilotNameField() { SetMaxLength(kPilotNameMax + 1); }

void CPilotNameField::OnChar(int c) {
  // The editing keys are control codes; of the printable characters only
  // those a pilot's name can hold are typed.
  if (c >= 32 && c != 127 && !PilotNameCharAllowed(c)) return;
  if (c == ' ' && Name().empty()) return;
  CTwoDEditField::OnChar(c);
}

std::string CPilotNameField::Name() const {
  const std::string text = GetText();
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  // "  Al Bo " has its first letter at 2 and its last at 6, so 5 characters are taken: "Al Bo".
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

void CPilotNameField::OnEnterKey() {
  if (page) page->OnCreatePilot();
}

// ---- The page ----

CNewGameScreen::CNewGameScreen(int vmode)
    : CTwoDScreen(vmode),
      start(startClick),
      main_menu(mainMenuClick),
      remove(deleteClick),
      demo(demoClick) {
  // The page, lists and sliders are linked by raw pointers. All are members of this one object, so
  // none outlives the others.
  name_field.page = this;
  pilots.page = missions.page = this;
  pilots.on_select = &CNewGameScreen::SelectPilot;
  missions.on_select = &CNewGameScreen::SelectMission;
  pilots.missions = &missions;
  pilots.slider = &pilot_slider;
  missions.slider = &mission_slider;
  pilot_slider.list = &pilots;
  mission_slider.list = &missions;
  if (Load("dialog.qrd", "NEWGAME", 0)) {
    const struct {
      CTwoDButton* button;
      const char* name;
    } binds[] = {{&name_field, "PLAYERNAME"}, {&pilots, "PLAYER_LIST_BOX"}, {&missions, "MISSION_LIST_BOX"},
                 {&pilot_slider, "P_THUMB_BTN"}, {&mission_slider, "M_THUMB_BTN"}, {&start, "STARTGAME"},
                 {&main_menu, "MAINMENU"},       {&remove, "DELETE"},            {&demo, "IAF_BTN_DEMO"}};
    for (const auto& b : binds) BindButton(b.button, b.name);
  }
  EndLoad();
  SetChildFlags(0);
  SetCursor(&screen_cursor);
}

void CNewGameScreen::ListPilots() {
  int found = 0;
  for (const std::string& file : platListFiles(kSaveRoot)) {
    const std::string name = PilotOfFile(file);
    // Files that yield no pilot name are skipped without using up a row, so the rows stay
    // contiguous.
    if (!name.empty()) pilots.SetRow(found++, name.c_str());
  }
  pilots.SetCounts(found, found);
  missions.SetCounts(0, 0);
  pilots.SetUpSlider();
  missions.SetUpSlider();
}

void CNewGameScreen::ListMissions(const char* pilot_name) {
  // The name may be the setting's own text, which the setter clears first.
  const std::string name = pilot_name ? pilot_name : "";
  pilots.SetSelected(-1);
  missions.SetSelected(-1);
  missions.ScrollTo(0);
  missions.SetCounts(0, 0);
  // The setting has to change before LoadPilot, which is given no name.
  SetPlayerName(name.c_str());
  // Set only when it names another pilot: setting it moves the cursor to the
  // end, and a blank typed before the next word stays.
  if (name_field.Name() != GetPlayerName()) name_field.SetText(GetPlayerName());
  g_mission.LoadPilot();  // a missing or unreadable file leaves the results cleared
  FillMissions();
}

void CNewGameScreen::FillMissions() {
  // The first mission is open to a pilot without any results.
  int available = 1;
  char label[QTWOD_TEXT_SIZE];
  for (int i = 0; i < kCampaignLength; ++i) {
    const int m = kCampaignMissions[i];
    const int index = PilotResultIndex(kCampaignTheatre, m);
    const bool completed = index >= 0 && g_mission.pilot_status.results[index].completed;
    // A mission shows its title only once completed; the next one, though open, still carries the
    // locked title.
    std::snprintf(label, sizeof label, "C%d-M%d %s", kCampaignTheatre, m,
                  QLocMessage(completed ? kMissionTitleBase + m : kLockedTitle));
    missions.SetRow(i, label);
    // Position i completed opens i + 1 missions and the one after: completing position 2 gives 4,
    // even if position 1 was not completed. The clamp below corrects the last position, which
    // would count one too many.
    if (completed && available < kCampaignLength) available = i + 2;
  }
  available = std::min({available, kCampaignLength, kPilotResultCount});
  missions.SetCounts(available, available);
  // Highlights the furthest open mission without starting it.
  missions.SetSelected(available - 1);
  missions.SetUpSlider();
}

void CNewGameScreen::SelectPilot(int index) {
  pilots.SetSelected(index);
  // The index is not checked here: it comes through CNewGameList::Select, which accepts only rows
  // in use.
  const char* name = pilots.rows[index]->Text();
  SetPlayerName(name);
  // Field and setting now agree, so FollowName does not list the missions a second time on the
  // next tick.
  name_field.SetText(GetPlayerName());
  missions.SetSelected(-1);
  missions.ScrollTo(0);
  // An unreadable file has cleared the results: only the first mission shows,
  // never what the previous pilot had opened.
  g_mission.LoadPilot();
  FillMissions();
}

void CNewGameScreen::SelectMission(int index) { StartMission(index, 1); }

void CNewGameScreen::OnStartClicked() {
  SetPlayerName(name_field.Name().c_str());
  // Position 0 and no row: the button begins the campaign's first mission afresh, whatever is
  // highlighted in the mission list.
  StartMission(0, 0);
}

void CNewGameScreen::OnCreatePilot() {
  pilots.SetSelected(-1);
  missions.SetSelected(-1);
  missions.SetCounts(0, 0);
  SetPlayerName(name_field.Name().c_str());
  // The field shows the name the pilot is saved under.
  if (name_field.Name() != name_field.GetText()) name_field.SetText(GetPlayerName());
  // The result is kept until both lists are rebuilt, so the box for a failed save comes after the
  // page is up to date.
  const int saved = g_mission.SavePilot();
  ListPilots();
  ListMissions(GetPlayerName());
  if (!saved) GameMessageBox(nullptr, PilotSaveFailedText(), "Kelvo", MB_OK | MB_ICONERROR);
}

void CNewGameScreen::OnDeleteClicked() {
  PlainButtonClick(&remove);
  const bool deleted = g_mission.DeletePilot();
  // The folder is read again whether or not the deletion succeeded.
  ListPilots();
  // The name and the results went with the file: left behind, the next save
  // (the page's own, or a mission's) would write the deleted pilot again.
  if (deleted) {
    g_mission.pilot_status = PilotStatus{};
    ListMissions("");
  }
}

void CNewGameScreen::OnMainMenuClicked() {
  SetPlayerName(name_field.Name().c_str());
  if (g_frontend.app) g_frontend.app->PopState(0);
  PlainButtonClick(&main_menu);
}

void CNewGameScreen::FollowName() {
  const std::string typed = name_field.Name();
  const char* current = GetPlayerName();
  // The name is compared without outer blanks, so a trailing blank reloads nothing. ListMissions
  // brings field and setting together, which keeps this from reading the file on each tick.
  if (typed != (current ? current : "")) ListMissions(typed.c_str());
}

void CNewGameScreen::StartMission(int position, int from_row) {
  if (position < 0 || position >= kCampaignLength) return;
  const int theatre = kCampaignTheatre, number = kCampaignMissions[position];
  // Read before the mission may be ended below; the later branch depends on whether a world was
  // there on entry.
  const int world = g_mission.world_loaded;
  if (world) mission_calls.ShowSplashBackground(QLocMessage(kStartingText));
  g_mission_list_position = position;
  int loaded_theatre = -1, loaded_mission = -1;
  // The world is kept only for a mission chosen in the list while one of the same theatre is
  // loaded. Otherwise the old mission is ended and the new one set for a fresh start.
  const bool same = from_row && g_mission.GetLoadedMission(&loaded_theatre, &loaded_mission) &&
                    loaded_theatre == theatre;
  if (!same) {
    g_new_game_loads.end();
    g_mission.SetMission(theatre, number);
  }
  CQGameApp* app = g_frontend.app;
  if (!world) {
    if (app) {
      app->PopToState(nullptr, 0);
      if (g_frontend.mission_start) app->ReplaceState(g_frontend.mission_start, 0);
    }
    return;
  }
  // The back buffer is released for the loading and locked again afterwards; the two calls must
  // stay paired.
  qVidUnlockBack();
  MissionLoadBegin();
  const bool flies = MissionLoadFlies(same ? g_new_game_loads.continue_theatre(number) : g_new_game_loads.start());
  g_new_game_state.skip_present = 1;
  qVidLockBack();
  // The states are popped only when the load ends in flight; otherwise the page remains.
  if (flies && app) app->PopToState(nullptr, 0);
}

// ---- The state ----

CNewGameState::CNewGameState() { loads_sounds = 1; }

// Page() casts the screen to CNewGameScreen without a check, so this must go on building that
// type.
CTwoDScreen* CNewGameState::Build() { return new CNewGameScreen(GetVMode()); }

int CNewGameState::Enter() {
  // Waiting keys are dropped before the page is set up, so none left from an earlier screen lands
  // in the name field.
  qInKbdFlush();
  CScreenState::Enter();
  if (GetReplicate()) {
    const ViewRect* w = GetWindow();
    const QVidRect r = {w->left, w->top, w->right, w->bottom};
    qRndrSetTarget(qVidGetRenderPixels(), &r, w->depth, qVidGetRenderPitch());
  }
  CNewGameScreen* page = Page();
  // A name that no pilot has, so that the follow-up reloads the real one.
  page->name_field.SetText("force_name_change");
  page->name_field.SetText(GetPlayerName());
  page->ListPilots();
  page->ListMissions(GetPlayerName());
  page->name_field.SetFocus(1);
  return 1;
}

int CNewGameState::Tick() {
  if (CNewGameScreen* page = Page()) page->FollowName();
  return CScreenState::Tick();
}

void CNewGameState::Exit() {
  // The field gives up the focus before the state is torn down, while the page can still be
  // reached.
  if (CNewGameScreen* page = Page()) page->name_field.SetFocus(0);
  ScreenStateExit();
}

void CNewGameState::Suspend(int) {
  // A suspended page must not go on taking keys; Resume gives the focus back.
  if (CNewGameScreen* page = Page()) page->name_field.SetFocus(0);
  ScreenStateSuspend();
}

void CNewGameState::Resume(int p) {
  if (CNewGameScreen* page = Page()) page->name_field.SetFocus(1);
  ScreenStateResume(p);
}
