// The pilot-log page and its state.
#include "game/frontend/PilotLog.h"

#include <cstdio>

#include "app/shell/CQGameApp.h"
#include "game/frontend/Frontend.h"
#include "game/mission/Mission.h"
#include "game/settings/Settings.h"
#include "platform/plat_file.h"
#include "qInput/qInput.h"
#include "qUtil/qLoc.h"
#include "qVideo/qVideo.h"

// Shows the pilot's campaign results on a page and writes the same lines to a text file.
// PilotLogLine formats one campaign position, and both Fill for the page and PilotLogText for the
// file loop over it, so the two cannot differ in wording. Enter lets the base class bring up the
// page and then fills it, so the results are read afresh on each entry.
CPilotLogState g_pilot_log_state;

namespace {

constexpr int kMissionTitleBase = 36943;  // + the mission number
constexpr int kTextFont = 5;
// Seven flight rows fit above the saved line: the row at index 6 starts at 132 + 6 * 28 = 300 and
// its pitch ends at 328, just short of 330.
constexpr int kTextX = 300, kPilotY = 100, kFirstFlightY = 132, kFlightPitch = 28, kSavedY = 330;

void saveLogClick(CTwoDButton* b) {
  const std::string text = PilotLogText(), file = PilotLogFile();
  // The result is not looked at: only platReplaceFile returning 0 counts as saved, and the page
  // names the file either way.
  platMkdir("SavedGames");
  const bool ok = platReplaceFile(file.c_str(), text.data(), text.size()) == 0;
  if (CPilotLogScreen* page = g_pilot_log_state.Page()) {
    page->saved.SetText(((ok ? "Saved as " : "Could not save ") + file).c_str());
    page->saved.Show(1);
    page->MarkAllDirty();
  }
  PlainButtonClick(b);
}

void place(CTwoDScreen* screen, CTwoDText* text, int y) {
  screen->ApplyFont(text, kTextFont);
  text->SetPosition(kTextX, y);
  screen->Add(text);
}

}  // namespace

std::string PilotLogLine(int position) {
  if (position < 0 || position >= kCampaignLength) return {};
  const int m = kCampaignMissions[position];
  const int index = PilotResultIndex(kCampaignTheatre, m);
  char line[160];
  // A mission without a result slot (negative index) reads as not yet won, like one that is not
  // completed.
  const MissionResult* r = index >= 0 ? &g_mission.pilot_status.results[index] : nullptr;
  if (r && r->completed) {
    // Negative times count as 0 and fractions are dropped. Minutes are not folded into hours: 3725
    // seconds gives 62:05.
    const long whole = r->seconds > 0 ? static_cast<long>(r->seconds) : 0;
    std::snprintf(line, sizeof line, "C%d-M%d %s: won, score %d, %02ld:%02ld", kCampaignTheatre, m,
                  QLocMessage(kMissionTitleBase + m), r->score, whole / 60, whole % 60);
  } else {
    std::snprintf(line, sizeof line, "C%d-M%d %s: not yet won", kCampaignTheatre, m, QLocMessage(kMissionTitleBase + m));
  }
  return line;
}

std::string PilotLogText() {
  std::string text = std::string("Pilot ") + GetPlayerName() + "\n";
  for (int i = 0; i < kCampaignLength; ++i) text += PilotLogLine(i) + "\n";
  return text;
}

std::string PilotLogFile() { return std::string("SavedGames/") + GetPlayerName() + ".log"; }

CPilotLogScreen::CPilotLogScreen(int vmode) : CTwoDScreen(vmode), save_log(saveLogClick) {
  if (Load("dialog.qrd", "PILOTLOG", 0)) {
    BindButton(&save_log, "SAVELOG_BTN");
    BindButton(&print_log, "PRINTLOG_BTN");
    BindButton(&done, "DONE_BTN");
  }
  place(this, &pilot, kPilotY);
  for (int i = 0; i < kCampaignLength; ++i) place(this, &flights[i], kFirstFlightY + i * kFlightPitch);
  place(this, &saved, kSavedY);
  EndLoad();
  SetChildFlags(0);
  SetCursor(&screen_cursor);
  print_log.enabled = 0;
  print_log.RefreshEnabled();
}

void CPilotLogScreen::Fill() {
  pilot.SetText((std::string("Pilot ") + GetPlayerName()).c_str());
  pilot.Show(1);
  for (int i = 0; i < kCampaignLength; ++i) {
    flights[i].SetText(PilotLogLine(i).c_str());
    flights[i].Show(1);
  }
  // Clears the message of an earlier save, which would otherwise still stand on the next visit.
  saved.SetText("");
  MarkAllDirty();
}

CTwoDScreen* CPilotLogState::Build() { return new CPilotLogScreen(GetVMode()); }

int CPilotLogState::Enter() {
  CScreenState::Enter();
  if (CPilotLogScreen* page = Page()) page->Fill();
  return 1;
}

int CPilotLogState::Tick() { return StillTick(); }

void PushPilotLogState() {
  if (g_frontend.app) g_frontend.app->PushState(&g_pilot_log_state, 0);
}
