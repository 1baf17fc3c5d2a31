// The debrief page and its state, and the way into it.
#include "game/frontend/Debrief.h"

#include <cstdio>
#include <string>

#include "app/shell/CQGameApp.h"
#include "game/frontend/Frontend.h"
#include "game/hud/Hud.h"
#include "game/mission/Mission.h"
#include "game/mission/MissionTimer.h"
#include "game/mission/PilotFile.h"
#include "game/settings/Settings.h"
#include "game/vehicles/CameraViews.h"
#include "game/world/MissionStats.h"
#include "game/world/MissionLog.h"
#include "game/world/World.h"
#include "qRender/qRender.h"
#include "qSound/qSound.h"
#include "qUtil/qLoc.h"
#include "qVideo/qVideo.h"

// Closes a flight: it works out the numbers, shows them, records the result and leads on to the
// next mission, a restart, the main menu or the pilot log. GoToDebrief silences the sounds and
// pushes the state, whose Enter computes the shared debrief values, has the page fill its texts
// from them and then records the result. The button handlers load a mission while the page is
// still up and pop the state only when that load can fly, so a failed load leaves the player here.
CDebriefState g_debrief_state;

const char* const kDebriefCountKeys[kDebriefCountTexts] = {
    "ENEMY_TOT_AIR",    "ENEMY_OST_AIR",     "ENEMY_TOT_SHIPS",   "ENEMY_OST_SHIPS",  "ENEMY_TOT_GND",
    "ENEMY_OST_GND",    "ENEMY_TOT_SITES",   "ENEMY_OST_SITES",   "ALLIED_TOT_AIR",   "ALLIED_OST_AIR",
    "ALLIED_TOT_SHIPS", "ALLIED_OST_SHIPS",  "ALLIED_TOT_GND",    "ALLIED_OST_GND",   "ALLIED_TOT_SITES",
    "ALLIED_OST_SITES", "SHELLS_EXPENDED",   "SHELLS_HIT",        "SHELLS_HR",        "MISSILES_EXPENDED",
    "MISSILES_HIT",     "MISSILES_HR",       "BOMBS_EXPENDED",    "BOMBS_HIT",        "BOMBS_HR"};

const char* const kDebriefLineKeys[kDebriefLines] = {
    "ENEMY_UNDERLINE",        "ENEMY_TOTAL_UNDERLINE", "ENEMY_OST_UNDERLINE", "ALLIED_UNDERLINE",
    "ALLIED_TOTAL_UNDERLINE", "ALLIED_OST_UNDERLINE",  "EXPENDED_UNDERLINE",  "HIT_UNDERLINE",
    "RATIO_UNDERLINE"};

namespace {

constexpr char kDialogFile[] = "dialog.qrd";
constexpr int kMsgTitleWon = 28680;
constexpr int kMsgTitleLost = 28681;
constexpr int kMsgEscortLost = 28685;
constexpr int kMsgEscortSafe = 28686;
constexpr int kMsgMission = 12305;
constexpr int kMsgCampaign = 12306;
constexpr int kMsgPrimaryOne = 32774;
constexpr int kMsgPrimaryMany = 16384;
constexpr int kMsgSecondaryOne = 32775;
constexpr int kMsgSecondaryMany = 16385;
constexpr int kMsgClock = 16386;
constexpr int kMsgLeaveMission = 36989;
// The values shown as a percentage: the three hit ratios.
constexpr int kRatioValues[] = {19, 22, 25};
// The escort mission, whose fourth objective follows the escorted aircraft.
constexpr int kEscortTheatre = 1, kEscortMission = 5, kEscortObjective = 3;

void pop() {
  if (g_frontend.app) g_frontend.app->PopState(0);
}

// The numbers are places in the value table, which start at 1, so value 19 is counts[18], the text
// bound to SHELLS_HR.
bool isRatio(int value) {
  for (const int r : kRatioValues)
    if (r == value) return true;
  return false;
}

bool playerDead() { return !PlayerLives(); }

// The escort's line: only for the escort mission, raising the allied air
// losses by one when the escorted aircraft was followed as a moving target.
void fillSpecialInfo(CTwoDText& text) {
  // The text is emptied first, so a page shown again after another mission does not keep the old
  // line.
  text.SetText("");
  const CMission& m = g_mission;
  if (m.theatre != kEscortTheatre || m.mission != kEscortMission || m.objective_count <= kEscortObjective) return;
  const CObjective& o = m.objectives[kEscortObjective];
  const bool moving = o.moving_view || o.view_group >= 0;
  // This changes the shared value table, so it has to run before the counts are printed and once
  // for each computation of the values. Value 9 is the text bound to ALLIED_TOT_AIR.
  if (moving) ++g_debrief_values.values[9];
  if (!playerDead() && m.IsWon()) text.SetText(QLocMessage(moving ? kMsgEscortLost : kMsgEscortSafe));
}

// The cast holds only because these two functions are handed to BindPrimitive for the line
// elements alone.
void setLineColour(CTwoDElement* e, uint32_t pixel) { static_cast<CTwoDLine*>(e)->colour = pixel; }
void setLineEnds(CTwoDElement* e, int x0, int y0, int x1, int y1) {
  e->SetPosition(x0, y0);
  static_cast<CTwoDLine*>(e)->SetEnds(x0, y0, x1, y1);
}

// ---- The buttons ----

void mainMenuClick(CTwoDButton* b) {
  PlainButtonClick(b);
  // After the last listed mission there is nothing left to go on to, so the menu opens at once;
  // otherwise the player is asked first.
  if (g_mission.IsLastListedMission()) LeaveToMainMenu();
  else ShowMultiExit(QLocMessage(kMsgLeaveMission));
}

void nextMissionClick(CTwoDButton* b) {
  PlainButtonClick(b);
  // The back buffer is released for the load and locked again on both ways out, so the caller
  // finds it as it was.
  qVidUnlockBack();
  CloseHud();
  MissionLoadBegin();
  // Continue picks the mission, and the two calls around it tell whether the player was placed and
  // the flight can begin. On a failure the page stays, with the HUD already closed.
  if (!MissionLoadFlies(MissionPlacedPlayer(g_mission.Continue(1, 0)))) {
    qVidLockBack();
    return;
  }
  qVidLockBack();
  if (GetHUDFlag()) HudShow();
  g_debrief_state.skip_present = 1;
  pop();
}

void restartMissionClick(CTwoDButton* b) {
  PlainButtonClick(b);
  qVidUnlockBack();
  CloseHud();
  MissionLoadBegin();
  // The outcome is kept in a variable so that the back buffer is locked again before either way
  // out.
  const bool flies = MissionLoadFlies(MissionPlacedPlayer(g_mission.Restart()));
  qVidLockBack();
  if (!flies) return;
  g_debrief_state.skip_present = 1;
  // A restart drops the sounds held from the pause, when a handler for that is set.
  if (g_frontend.free_paused_sounds) g_frontend.free_paused_sounds();
  pop();
  ResetDebriefValues();
}

void flightLogClick(CTwoDButton* b) {
  PlainButtonClick(b);
  if (CDebriefScreen* page = g_debrief_state.Page()) {
    // The page is made inactive before the pilot log is pushed over it; Resume makes it live again
    // on the way back.
    qVidLockBack();
    page->SetCursor(&page->screen_cursor);
    page->SetActive(0);
    qVidUnlockBack();
  }
  PushPilotLogState();
}

}  // namespace

void FormatDebriefClock(char* out, int size, const char* prefix, float elapsed_seconds) {
  // Fractions are cut off and a negative time counts as 0. For 3725.9 seconds the whole part is
  // 3725, which gives 01:02:05.
  const long whole = elapsed_seconds > 0 ? static_cast<long>(elapsed_seconds) : 0;
  std::snprintf(out, static_cast<size_t>(size), "%s%02ld:%02ld:%02ld", prefix ? prefix : "", whole / 3600,
                whole / 60 % 60, whole % 60);
}

void FormatObjectiveCount(char* out, int size, int n, int one_message, int many_message) {
  // Only 1 takes the singular message; 0 goes through the other one, with "0" inserted.
  if (n == 1) {
    std::snprintf(out, static_cast<size_t>(size), "%s", QLocMessage(one_message));
    return;
  }
  // The number goes in as text: nothing of it is read as a format.
  const std::string number = std::to_string(n);
  QLocFormatMessage(out, size, many_message, number.c_str());
}

// ---- CDebriefScreen ----

CDebriefScreen::CDebriefScreen(int vmode)
    : CTwoDScreen(vmode),
      main_menu(mainMenuClick),
      next_mission(nextMissionClick),
      restart_mission(restartMissionClick),
      flight_log(flightLogClick) {
  MainMenuOrigin(vmode, &origin_x, &origin_y);
  // The lines are made before the section is read, as binding needs their pointers. They start
  // with no length and get their ends through setLineEnds.
  for (auto& line : lines) line = std::make_unique<CTwoDLine>(0, 0, 0, 0, 0xFFFFu);
  if (Load(kDialogFile, "DEBRIEF", 0)) {
    BindButton(&main_menu, "MAIN_MENU_BTN");
    BindButton(&next_mission, "NEXT_MISSION_BTN");
    BindButton(&restart_mission, "RESTART_MISSION_BTN");
    BindButton(&flight_log, "FLIGHT_LOG_BTN");
    const struct {
      CTwoDText* text;
      const char* name;
    } texts[] = {{&miss_camp, "MISS_CAMP"},   {&timer, "TIMER"},         {&mis_stat, "MIS_STAT"},
                 {&pil_stat, "PIL_STAT"},     {&pri_obj, "PRI_OBJ_COMP"}, {&sec_obj, "SEC_OBJ_COMP"},
                 {&spec_info, "SPEC_INFO"}};
    for (const auto& t : texts) BindPrimitive(t.text, t.name);
    for (int i = 0; i < kDebriefCountTexts; ++i) BindPrimitive(&counts[i], kDebriefCountKeys[i]);
    const CTwoDLineKeys keys{setLineColour, setLineEnds};
    for (int i = 0; i < kDebriefLines; ++i) BindPrimitive(lines[i].get(), kDebriefLineKeys[i], &keys);
  }
  EndLoad();
  SetChildFlags(0);
  SetCursor(&screen_cursor);
}

CDebriefScreen::~CDebriefScreen() {
  SetActive(0);
  Clear();
}

// Rewrites every text from the debrief values, so ComputeDebriefValues must have run. The escort
// line comes before the counts because it may raise one of them.
void CDebriefScreen::Fill() {
  for (CTwoDText& c : counts) c.SetText("");
  DebriefValues& d = g_debrief_values;
  SetMissionTitle(QLocMessage(g_mission.IsWon() ? kMsgTitleWon : kMsgTitleLost));
  fillSpecialInfo(spec_info);
  mis_stat.SetText(d.title);
  pil_stat.SetText(d.outcome_text);
  char text[256];
  for (int i = 0; i < kDebriefCountTexts; ++i) {
    const int value = i + 1;
    // A ratio gets a percent sign: value 19 holding 40 reads "40%", while value 18 holding 40
    // reads "40".
    std::snprintf(text, sizeof text, isRatio(value) ? "%d%%" : "%d", d.values[value]);
    counts[i].SetText(text);
  }
  // The first message is copied before QLocMessage is called again for the same line, so the
  // result does not depend on the first pointer outliving the second call.
  const std::string campaign = QLocMessage(kMsgCampaign);
  std::snprintf(text, sizeof text, "%s %d %s %d", campaign.c_str(), g_mission.theatre, QLocMessage(kMsgMission),
                g_mission.mission);
  miss_camp.SetText(text);
  // Values 26 and 27 lie beyond the 25 count texts and hold the completed primary and secondary
  // objectives.
  FormatObjectiveCount(text, sizeof text, d.values[26], kMsgPrimaryOne, kMsgPrimaryMany);
  pri_obj.SetText(text);
  FormatObjectiveCount(text, sizeof text, d.values[27], kMsgSecondaryOne, kMsgSecondaryMany);
  sec_obj.SetText(text);
  FormatDebriefClock(text, sizeof text, QLocMessage(kMsgClock), g_mission_timer.GetElapsed());
  timer.SetText(text);
  // The kill and shell lines show; the missile, bomb and clock texts keep
  // the section's visibility.
  for (CTwoDElement* e : {static_cast<CTwoDElement*>(&mis_stat), static_cast<CTwoDElement*>(&pil_stat),
                          static_cast<CTwoDElement*>(&pri_obj), static_cast<CTwoDElement*>(&sec_obj),
                          static_cast<CTwoDElement*>(&spec_info), static_cast<CTwoDElement*>(&miss_camp)})
    e->Show(1);
  // The first 19 texts run from the enemy air total to the shell hit ratio; the six after them
  // belong to missiles and bombs.
  for (int i = 0; i < 19; ++i) counts[i].Show(1);
  for (auto& line : lines) line->Show(1);
  MarkAllDirty();
}

// ---- The state ----

CDebriefState::CDebriefState() { loads_sounds = 1; }

CTwoDScreen* CDebriefState::Build() { return new CDebriefScreen(GetVMode()); }

CDebriefScreen* CDebriefState::Page() const { return static_cast<CDebriefScreen*>(screen); }

int CDebriefState::Enter() {
  CScreenState::Enter();
  if (GetReplicate()) {
    // With replication on, drawing goes to the render surface, limited to the window.
    const ViewRect* w = GetWindow();
    const QVidRect r = {w->left, w->top, w->right, w->bottom};
    qRndrSetTarget(qVidGetRenderPixels(), &r, w->depth, qVidGetRenderPitch());
  }
  CDebriefScreen* page = Page();
  const bool won = g_mission.IsWon() != 0;
  // Going on takes a won mission, a living player and a mission left in the list. A player who
  // died in a won mission can still restart it.
  page->next_mission.enabled = won && PlayerLives() && !g_mission.IsLastListedMission();
  page->next_mission.RefreshEnabled();
  // The order matters: the values are computed, then the page is filled, and only then is the
  // result recorded, because a failed save replaces the outcome text that Fill has just written.
  ComputeDebriefValues();
  page->Fill();
  // A result that could not be kept says so on the page.
  if (g_mission.RecordResult() < 0) page->pil_stat.SetText(PilotSaveFailedText());
  if (g_debrief_values.outcome == 1 && g_mission.debrief_sound) qSndPlay(g_mission.debrief_sound, 1.0f);
  // The outcome in the output log: the whole-mission runs read it.
  std::printf("%s\n", won ? "mission won" : "mission lost");
  std::fflush(stdout);
  LogMissionEvent("the debrief: mission %s, %s", won ? "won" : "lost",
                  *MissionEndCause() ? MissionEndCause() : "the flight was left");
  return 1;
}

void CDebriefState::Suspend(int) {
  // The page is kept and only made inactive, so that Resume can bring it back.
  if (!screen) return;
  qVidLockBack();
  screen->SetActive(0);
  qVidUnlockBack();
}

void CDebriefState::Resume(int) { ScreenStateResume(0); }

void LeaveToMainMenu() {
  // The HUD is turned off in the settings and closed before the menu opens.
  SetHUDFlag(0);
  HudSelectView(0);
  CloseHud();
  GoToMainMenu(0);
}

void GoToDebrief() {
  // The captured list serves only to stop what is playing; it is freed at once, so these sounds
  // cannot be resumed later.
  if (QSndSnapshot* playing = qSndCapturePlaying()) {
    qSndStopCaptured(playing);
    qSndFreeCaptured(playing);
  }
  if (g_frontend.app) g_frontend.app->PushState(&g_debrief_state, 0);
}
