// The front end's roads through the whole program, as a player takes them:
// pages left and come back to, missions started again from the menus, and
// the pages that only a button opens. Each road is one run of the program in
// a child process in a mirror of the run tree (program_child.h), every frame
// a thirtieth of a second on the manual clock.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "game/frontend/Configure.h"
#include "game/frontend/InstantAction.h"
#include "game/frontend/PilotLog.h"
#include "game/world/World.h"
#include "program_child.h"
#include "test_pilot.h"
#include "test_run_mirror.h"
#include "test_temp_dir.h"

namespace front_end_road_test {


// The names of the pages ProgramStateName does not know.
std::string stateName(Vantir2App& app) {
  const CQGameState* s = app.GetCurrentState();
  if (s == &g_configure_state) return "configure";
  if (s == &InstantActionState()) return "instant action";
  if (s == &g_pilot_log_state) return "pilot log";
  return ProgramStateName(app);
}

// What a road looks at after each pass: the state's name and its frames.
using PassHook = void (*)(const std::string& state, int state_frames);
PassHook g_hook = nullptr;
// With a script here the test pilot wins the mission from the deck, by the
// stick and the keys, and a second into the debrief this input goes on.
const InputScript* g_after_win = nullptr;

enum : int { kNoEnd = 3, kThreadsLeft = 5 };

int runProgram(const std::filesystem::path& mirror, const InputScript& script, int close_ms) {
  alarm(300);  // a hang ends the child instead of stalling the suite
  std::ofstream(mirror / "keys.txt") << script.Text();
  ProgramChildStart(mirror);
  setenv("KELVO_QUIT_AFTER_MS", std::to_string(close_ms).c_str(), 1);
  ProgramRecord record;
  ProgramRecordedRun(&record);
  int result = -1, frames = 0;
  bool ended = false;
  std::string last;
  {
    Vantir2App app;
    if (!app.InitInstance()) return 1;
    ProgramTakeoff takeoff;
    TestPilot pilot(PilotPlan::Fight);
    bool pilot_flies = g_after_win != nullptr;
    // The pilot's win takes some nine minutes of flight.
    const int passes = pilot_flies ? 30 * 900 : 6000;
    for (int pass = 0; pass < passes && !ended; ++pass) {
      if (pilot_flies && !takeoff.BeforePass() && app.in_game_state.flight_seconds > 0 &&
          app.GetCurrentState() == &app.in_game_state)
        pilot.Fly();
      ended = ProgramRecordedPass(app, &result);
      if (ended) break;
      const std::string state = stateName(app);
      record.State(state);
      frames = state == last ? frames + 1 : 0;
      last = state;
      if (g_hook) g_hook(state, frames);
      if (pilot_flies && state == "debrief" && frames == 30) {
        pilot_flies = false;
        platInputScriptAdd(g_after_win->Text(), "the road on", platTimeMicros());
      }
    }
  }
  record.Line("exit code " + std::to_string(result));
  std::ofstream(mirror / "road.txt") << record.Text();
  if (!ended) return kNoEnd;
  return ProgramThreads() == 1 ? result : kThreadsLeft;
}

std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// How a road is run besides its script.
struct RoadOptions {
  int code = 0;                    // the child's exit code
  PassHook hook = nullptr;
  const char* damaged = nullptr;   // a file of the run tree taken away first
  const char* said = "";           // what the child writes on its error stream
  std::string* errors = nullptr;   // the error log, when given
  const InputScript* after_win = nullptr;  // the pilot's win, then this
};

// The road run in a child; what it recorded.
std::string road(const InputScript& script, int close_ms, const RoadOptions& o = {}) {
  TestTempDir mirror;
  MirrorRunTree(mirror.path());
  if (o.damaged) {
    EXPECT_TRUE(MirrorDamageFile(mirror.path(), o.damaged, false)) << o.damaged;
  }
  g_hook = o.hook;
  g_after_win = o.after_win;
  EXPECT_EXIT(std::_Exit(runProgram(mirror.path(), script, close_ms)), ::testing::ExitedWithCode(o.code), o.said);
  g_hook = nullptr;
  g_after_win = nullptr;
  if (o.errors) *o.errors = fileText(mirror.path() / "game" / "kelvo.err");
  return fileText(mirror.path() / "road.txt");
}

// The states from the first one entered at or after `ms`, in order.
std::string statesFrom(const std::string& record, int ms) {
  std::istringstream in(record);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("state ", 0) != 0) continue;
    const size_t name = line.find(' ', 6);
    if (std::stoi(line.substr(6, name - 6)) < ms) continue;
    out += (out.empty() ? "" : ", ") + line.substr(name + 1);
  }
  return out;
}

// The jet in flight, once a second: where it is and whether it lives.
void recordJet(const std::string& state, int frames) {
  const CVehicle* jet = g_player_vehicle;
  if (state != "flight" || frames % 30 != 29) return;
  std::ostringstream o;
  if (!jet) o << "no jet";
  else o << "jet at " << jet->position.x << ' ' << jet->position.y << ' ' << jet->position.z
         << (jet->state == VEHICLE_LIVE ? " live" : " inert") << (jet->catapult_launched ? " launched" : "");
  g_program_record->Line(o.str());
}

// The last jet line of the record.
std::string lastJet(const std::string& record) {
  const size_t at = record.rfind("jet at ");
  return at == std::string::npos ? "" : record.substr(at, record.find('\n', at) - at);
}

// Button centres of the pages besides those of program_child.h.
constexpr ScriptPoint kPausedRestart{160, 184}, kPausedConfigure{160, 280};
constexpr ScriptPoint kDebriefNext{200, 448}, kDebriefFlightLog{440, 448};
constexpr ScriptPoint kLogSave{160, 136}, kLogDone{160, 376}, kNewGameDemo{440, 416};
constexpr ScriptPoint kMenuInstantAction{440, 136}, kMenuCommands{440, 232};
constexpr ScriptPoint kInstantFight{160, 328}, kInstantMainMenu{160, 376};
constexpr ScriptPoint kOptionsConfigure{320, 428}, kConfigureBack{520, 428}, kCommandsResume{520, 436};

// The new game started again from the main menu, its briefing and key wait
// passed, the loadout's takeoff and the catapult, from `ms` on.
void startAgain(InputScript& s, int ms) {
  s.Click(ms, kMenuNewGame).Click(ms + 1500, kNewGameStart);
  s.Key(ms + 5500, kSpace).Key(ms + 7000, kSpace).Click(ms + 9500, kTakeoff).Key(ms + 10500, kSpace, 300);
}

// ---- The stale click ----

// Fly the first mission, Escape, the menu's Main Menu, the confirmation's
// Yes, then New Game and Start: the start's click, still released as the
// pages below the new mission come back one by one, is no click on them:
// the second flight goes on and leaves the catapult.
TEST(FrontEndRoad, EscapeMainMenuYesThenNewGameStartFlies) {
  InputScript s = toTheCatapult();
  climbOut(s);
  s.Key(23000, kEscape).Click(24500, kPausedMainMenu).Click(26000, kConfirmYes);
  startAgain(s, 27500);
  const std::string record = road(s, 48000, {.hook = recordJet});
  EXPECT_EQ(statesFrom(record, 23000),
            "main menu, flight, confirmation, flight, main menu, new game, briefing, new game, main menu, flight, "
            "loadout, flight")
      << record;
  EXPECT_NE(lastJet(record).find("live launched"), std::string::npos) << record;
  EXPECT_NE(record.find("exit code 0"), std::string::npos) << record;
}

// The same after a lost mission, from its debrief: Main Menu, Yes, New Game,
// Start.
TEST(FrontEndRoad, DebriefMainMenuYesThenNewGameStartFlies) {
  InputScript s = toTheCatapult();
  s.Key(17500, kNoseDown, 3000);
  s.Click(30000, kDebriefMainMenu).Click(31500, kConfirmYes);
  startAgain(s, 33000);
  const std::string record = road(s, 54000, {.hook = recordJet});
  EXPECT_EQ(statesFrom(record, 28000),
            "debrief, confirmation, debrief, main menu, new game, briefing, new game, main menu, debrief, flight, "
            "loadout, flight")
      << record;
  EXPECT_NE(lastJet(record).find("live launched"), std::string::npos) << record;
}

// Escape, Configure, its Back and Resume Mission; Escape, Restart Mission;
// after the restart's takeoff, Escape and Resume Mission: each resume
// flies on, and no page shows but the menu.
TEST(FrontEndRoad, ResumeAfterConfigureAndAfterRestartFliesOn) {
  InputScript s = toTheCatapult();
  climbOut(s);
  s.Key(23000, kEscape).Click(24500, kPausedConfigure).Click(26000, kOptionsBack).Click(27500, kPausedResume);
  s.Key(29000, kEscape).Click(30500, kPausedRestart);
  s.Click(33000, kTakeoff).Key(34000, kSpace, 300);
  s.Key(38000, kEscape).Click(39500, kPausedResume);
  const std::string record = road(s, 44000, {.hook = recordJet});
  EXPECT_EQ(statesFrom(record, 23000),
            "main menu, options, main menu, flight, main menu, flight, loadout, flight, main menu, flight")
      << record;
  EXPECT_NE(lastJet(record).find("live launched"), std::string::npos) << record;
}

// ---- A mission that does not load ----

// The debrief as it opens: a won mission's.
void recordTheWin(const std::string& state, int frames) {
  if (state == "debrief" && frames == 0 && g_mission.won) g_program_record->Line("won");
}

// Won by the test pilot's hits, without the second mission's own archive
// the debrief's Next Mission places no aircraft: as when the first mission
// cannot load, the terminal and the "Mission Error" box name the file, and
// the program ends with code 1 instead of flying nothing.
TEST(FrontEndRoad, NextMissionWithoutTheSecondMissionsFileNamesItAndEnds) {
  InputScript next;
  next.Click(0, kDebriefNext);
  std::string errors;
  const std::string record =
      road(toTheDeck(InputScript().Stick(0)), 900000,
           {.code = 1, .hook = recordTheWin, .damaged = "game/qbd/c1/m05/qrdr.qbd",
            .said = "kelvo: the mission cannot be loaded: [^\n]*qbd.c1.m05.qrdr.qbd", .errors = &errors,
            .after_win = &next});
  const std::string states = statesFrom(record, 0);
  const size_t debrief = states.find("debrief");
  ASSERT_NE(debrief, std::string::npos) << record;
  EXPECT_NE(record.find("won"), std::string::npos) << record;
  EXPECT_EQ(states.find("flight", debrief), std::string::npos) << record;
  EXPECT_NE(record.find("exit code 1"), std::string::npos) << record;
  EXPECT_NE(errors.find("Mission Error: The mission cannot be loaded: qbd\\c1\\m05\\qrdr.qbd"), std::string::npos)
      << errors;
}

// ---- Every page opens from a button ----

// The main menu's Instant Action and its way back, its Commands and their
// Resume, Configure's Display & Sound and their Back; then instant action's
// fight flies its sortie.
TEST(FrontEndRoad, InstantActionCommandsAndConfigureOpenFromTheirButtons) {
  InputScript s;
  s.Key(300, kSpace).Click(2500, kMenuInstantAction).Click(4000, kInstantMainMenu);
  s.Click(5500, kMenuCommands).Click(7000, kCommandsResume);
  s.Click(8500, kMenuConfigure).Click(10000, kOptionsConfigure).Click(11500, kConfigureBack).Click(13000, kOptionsBack);
  s.Click(14500, kMenuInstantAction).Click(16000, kInstantFight).Key(20000, kSpace).Key(21500, kSpace);
  s.Click(24000, kTakeoff).Key(25000, kSpace, 300);
  const std::string record = road(s, 32000, {.hook = recordJet});
  EXPECT_EQ(statesFrom(record, 2000),
            "instant action, main menu, commands, main menu, options, configure, options, main menu, "
            "instant action, main menu, introduction, mission start, briefing, flight, loadout, flight")
      << record;
  EXPECT_NE(lastJet(record).find("live launched"), std::string::npos) << record;
  EXPECT_NE(record.find("exit code 0"), std::string::npos) << record;
}

// ---- The new-game page's demo and the pilot log ----

// The pilot log's lines as the page shows them, and the file its save wrote.
void recordLog(const std::string& state, int frames) {
  CPilotLogScreen* page = g_pilot_log_state.Page();
  if (state != "pilot log" || !page || (frames != 10 && frames != 80)) return;
  std::string lines = page->pilot.Text();
  for (const CTwoDText& f : page->flights) lines += std::string(" | ") + f.Text();
  g_program_record->Line("log " + lines + " | " + page->saved.Text());
  if (frames == 80) g_program_record->Line("file " + fileText(PilotLogFile()));
}

// A lost mission: the debrief's Flight Log shows the pilot's flights, none
// won; Save Log writes them beside the pilot's file and says where; Done.
// Then the new-game page's Instant Action opens instant action, whose Main
// Menu goes back to the menu.
TEST(FrontEndRoad, ThePilotLogShowsAndSavesTheFlightsAndTheNewGameDemoOpensInstantAction) {
  InputScript s = toTheCatapult();
  s.Key(17500, kNoseDown, 3000);
  s.Click(30000, kDebriefFlightLog).Click(31500, kLogSave).Click(34000, kLogDone);
  s.Click(35500, kDebriefMainMenu).Click(37000, kConfirmYes).Click(38500, kMenuNewGame).Click(40000, kNewGameDemo);
  s.Click(41500, kInstantMainMenu);
  const std::string record = road(s, 44000, {.hook = recordLog});
  EXPECT_EQ(statesFrom(record, 28000),
            "debrief, pilot log, debrief, confirmation, debrief, main menu, new game, instant action, new game, "
            "main menu")
      << record;
  EXPECT_NE(record.find("log Pilot ace | C1-M1 Patrol and Strike: not yet won | C1-M5 Second Strike: not yet won | \n"),
            std::string::npos)
      << record;
  EXPECT_NE(record.find("| Saved as SavedGames/ace.log\nfile Pilot ace\nC1-M1 Patrol and Strike: not yet won\n"),
            std::string::npos)
      << record;
}

}  // namespace front_end_road_test
