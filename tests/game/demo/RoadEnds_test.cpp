// How the program ends, anywhere on the road: the window closed in each state
// ends it with code 0 and no thread left; a file of the run tree missing or
// cut short is named on stderr and in the error log, and the program goes on
// in the front end or ends cleanly. Each case is one run of the whole program
// in a child process in a mirror of the run tree (program_child.h).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "game/mission/MissionCalls.h"
#include "program_child.h"
#include "test_run_mirror.h"
#include "test_temp_dir.h"

namespace road_ends_test {

using EndRecord = ProgramRecord;

struct ChildRun {
  InputScript script;
  int close_ms = -1;           // the window's close is asked for then; -1: never
  // The mission loads on the program's own loading thread, as a window's
  // run outside the repeatable mode loads; else between the briefing's
  // frames, as a headless run does.
  bool loader_thread = false;
};

// The child's exit codes besides 0, which is an end with one thread left.
enum : int { kNoEnd = 3, kThreadsLeft = 5, kThrew = 6 };

int runProgram(const std::filesystem::path& mirror, const ChildRun& run) {
  // A hang ends the child by its signal instead of stalling the suite.
  alarm(300);
  std::ofstream(mirror / "keys.txt") << run.script.Text();
  ProgramChildStart(mirror);
  if (run.close_ms >= 0) setenv("KELVO_QUIT_AFTER_MS", std::to_string(run.close_ms).c_str(), 1);
  if (run.loader_thread) g_briefing_host.threaded = 1;
  EndRecord record;
  // The introduction plays its movies before its state is on the stack:
  // the movies it began stand for it.
  ProgramRecordedRun(&record, {.movies = true, .movie_state = "introduction"});
  int result = -1;
  bool ended = false;
  try {
    Vantir2App app;
    if (!app.InitInstance()) {
      record.Line("no start");
      app.ExitInstance();
      result = 1;
      ended = true;
    }
    for (int pass = 0; pass < 6000 && !ended; ++pass) {
      ended = ProgramRecordedPass(app, &result);
      if (!ended) record.State(ProgramStateName(app));
    }
  } catch (const std::exception& e) {
    record.Line(std::string("threw ") + e.what());
  } catch (...) {
    record.Line("threw");
  }
  platShutdown();
  const int threads = ProgramThreads();
  record.Line("exit code " + std::to_string(result) + " threads " + std::to_string(threads));
  std::ofstream(mirror / "end.txt") << record.Text();
  if (record.Text().find("threw") != std::string::npos) return kThrew;
  if (!ended) return kNoEnd;
  return threads == 1 ? 0 : kThreadsLeft;
}

std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The state the record had entered last by that time.
std::string stateAt(const std::string& record, int ms) {
  std::istringstream in(record);
  std::string at;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("state ", 0) != 0) continue;
    const size_t name = line.find(' ', 6);
    if (std::stoi(line.substr(6, name - 6)) > ms) break;
    at = line.substr(name + 1);
  }
  return at;
}

const std::filesystem::path kUserSettings = std::filesystem::path("Quellmarch") / "VantirEmberGateDemo" / "0.169" /
                                            "HKEY_CURRENT_USER.reg";

// ---- The window closed ----

struct CloseCase {
  const char* state;  // the state the close meets
  ChildRun run;
};

// The road as the player takes it, and the debrief of a crash on the deck.
InputScript flying() {
  InputScript s = toTheCatapult();
  climbOut(s);
  return s;
}
InputScript crashed() {
  InputScript s = toTheCatapult();
  s.Key(17500, kNoseDown, 3000);
  return s;
}
InputScript toTheMenu() {
  InputScript s;
  s.Key(300, kSpace);
  return s;
}

// A case's name for the test's: letters and digits, the rest '_'.
std::string caseName(std::string name) {
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}
std::string closeCaseName(const ::testing::TestParamInfo<CloseCase>& info) {
  return caseName(std::string(info.param.state) + (info.param.run.loader_thread ? " on the loading thread" : ""));
}

class WindowClosed : public ::testing::TestWithParam<CloseCase> {};

// The close lands in the state the case names; the program ends with code 0
// (the loader's thread joined, the engine and the files closed) and only the
// test's own thread is left.
TEST_P(WindowClosed, EndsTheProgramWithCodeZeroAndNoThreadLeft) {
  const CloseCase& c = GetParam();
  TestTempDir mirror;
  MirrorRunTree(mirror.path());
  EXPECT_EXIT(std::_Exit(runProgram(mirror.path(), c.run)), ::testing::ExitedWithCode(0), "");
  const std::string record = fileText(mirror.path() / "end.txt");
  EXPECT_EQ(stateAt(record, c.run.close_ms), c.state) << record;
  EXPECT_NE(record.find("exit code 0 threads 1"), std::string::npos) << record;
  // The settings were written back as the program ended; the whole run
  // tree gave no file fault.
  EXPECT_TRUE(std::filesystem::exists(mirror.path() / kUserSettings)) << record;
  const std::string log = fileText(mirror.path() / "game" / "kelvo.err");
  EXPECT_EQ(log.find("kelvo: "), std::string::npos) << log;
}

InputScript aboutBox() {
  InputScript s = toTheMenu();
  s.Key(3000, kPause);
  return s;
}
InputScript debriefConfirmation() {
  InputScript s = crashed();
  s.Click(30000, kDebriefMainMenu);
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    EveryState, WindowClosed,
    ::testing::Values(CloseCase{"introduction", {InputScript{}, 1000}}, CloseCase{"main menu", {toTheMenu(), 4000}},
                      CloseCase{"new game", {toTheCatapult(), 4000}},
                      CloseCase{"briefing", {toTheCatapult(), 5600}},
                      CloseCase{"briefing", {toTheCatapult(), 5600, true}},
                      CloseCase{"loadout", {toTheCatapult(), 12500}}, CloseCase{"flight", {flying(), 22000}},
                      CloseCase{"debrief", {crashed(), 29000}},
                      CloseCase{"confirmation", {debriefConfirmation(), 31000}},
                      CloseCase{"about box", {aboutBox(), 4000}}),
    closeCaseName);

// ---- A file of the run tree missing or damaged ----

// How a run ends without the file.
enum class Without {
  NoStart,      // the program does not start: code 1
  NoMission,    // the mission cannot be loaded, its message names the file: code 1
  RoadGoesOn,   // the road goes on to the quit through the closing image: code 0
  FlightGoesOn  // the mission is flown without it until the window closes: code 0
};

struct DamageCase {
  const char* file;   // from the mirror's root
  bool truncate;      // cut to its first half, else taken away
  const char* named;  // the file as the program names it
  Without end;
  // Reached on the loaded world of the first mission, by its row of the
  // new-game page (the pilot has won the first mission).
  bool second_mission = false;
};

// The lost road to its end: the crash, the debrief, the main menu, the
// About box and the quit; the window closes at 60 s whatever state the
// program is in.
InputScript lostRoad() {
  InputScript s = crashed();
  s.Click(30000, kDebriefMainMenu).Click(31500, kConfirmYes);
  s.Key(32500, kPause).DialogClick(34000, kAboutOk).Click(35500, kMenuQuit);
  return s;
}

// The first mission flown, left by Escape, Main Menu and Yes; the new-game
// page's second row, the second mission, on the same world.
InputScript secondMissionRoad() {
  InputScript s = toTheCatapult();
  climbOut(s);
  s.Key(23000, kEscape).Click(24500, kPausedMainMenu).Click(26000, kConfirmYes);
  s.Click(27500, kMenuNewGame).Click(29000, {380, 201});
  return s;
}

// The file's name as a pattern for the child's terminal output: the
// separators and dots stand for any character.
std::string namePattern(const std::string& name) {
  std::string out;
  for (char c : name) out += std::isalnum(static_cast<unsigned char>(c)) || c == '_' ? std::string(1, c) : ".";
  return out;
}

class DamagedDataFile : public ::testing::TestWithParam<DamageCase> {};

// The terminal gets a line naming the file (and the mission's failure names
// it too), so does the error log once the window has opened it; no crash,
// no hang, no thread left, the exit code as the case says.
TEST_P(DamagedDataFile, IsNamedAndTheProgramGoesOnOrEndsCleanly) {
  const DamageCase& c = GetParam();
  TestTempDir mirror;
  MirrorRunTree(mirror.path());
  ASSERT_TRUE(MirrorDamageFile(mirror.path(), c.file, c.truncate)) << c.file;
  if (c.second_mission) {
    ASSERT_TRUE(MirrorPilotWon(mirror.path(), "ace", 1));
  }
  const std::string named = namePattern(c.named);
  const std::string said = (c.end == Without::NoMission ? "kelvo: the mission cannot be loaded: " : "kelvo: ") +
                           std::string("[^\n]*") + named;
  const InputScript script = c.second_mission ? secondMissionRoad() : lostRoad();
  EXPECT_EXIT(std::_Exit(runProgram(mirror.path(), {script, 60000})), ::testing::ExitedWithCode(0), said);
  const std::string record = fileText(mirror.path() / "end.txt");
  const bool fails = c.end == Without::NoStart || c.end == Without::NoMission;
  EXPECT_NE(record.find(fails ? "exit code 1 threads 1" : "exit code 0 threads 1"), std::string::npos) << record;
  EXPECT_EQ(record.find("no start") != std::string::npos, c.end == Without::NoStart) << record;
  if (c.end == Without::RoadGoesOn) {
    EXPECT_NE(record.find(" closing image\n"), std::string::npos) << record;
  }
  if (c.end == Without::FlightGoesOn) {
    EXPECT_EQ(stateAt(record, 60000), "flight") << record;
  }
  if (c.end != Without::NoStart) {
    const std::string log = fileText(mirror.path() / "game" / "kelvo.err");
    EXPECT_NE(log.find(c.named), std::string::npos) << log;
  }
}

std::string damageCaseName(const ::testing::TestParamInfo<DamageCase>& info) {
  return caseName(std::string(info.param.file) + (info.param.truncate ? "_cut" : "_gone") +
                  (info.param.second_mission ? "_second" : ""));
}

INSTANTIATE_TEST_SUITE_P(
    RunTree, DamagedDataFile,
    ::testing::Values(
        // The messages and the settings' database: before the window.
        DamageCase{"game/Messages.dll", false, "Messages.dll", Without::NoStart},
        DamageCase{"game/Messages.dll", true, "Messages.dll", Without::NoStart},
        DamageCase{"game/qbd/qrdr.qbd", false, "qbd\\qrdr.qbd", Without::NoStart},
        DamageCase{"game/qbd/qrdr.qbd", true, "qbd\\qrdr.qbd", Without::NoStart},
        // The world, the scripts that build it, the mission's and the
        // theatre's records.
        DamageCase{"game/qbd/demo.qbd", false, "qbd\\demo.qbd", Without::NoMission},
        DamageCase{"game/qbd/demo.qbd", true, "qbd\\demo.qbd", Without::NoMission},
        DamageCase{"game/qbd/interp.qbd", false, "interp.qbd", Without::NoMission},
        DamageCase{"game/qbd/interp.qbd", true, "interp.qbd", Without::NoMission},
        DamageCase{"game/qbd/c1/m01/qrdr.qbd", false, "qbd\\c1\\m01\\qrdr.qbd", Without::NoMission},
        DamageCase{"game/qbd/c1/m01/qrdr.qbd", true, "qbd\\c1\\m01\\qrdr.qbd", Without::NoMission},
        DamageCase{"game/qbd/c1/qrdr.qbd", false, "qbd\\c1\\qrdr.qbd", Without::NoMission},
        // The second mission's records, on the world the first one loaded.
        DamageCase{"game/qbd/c1/m05/qrdr.qbd", false, "qbd\\c1\\m05\\qrdr.qbd", Without::NoMission, true},
        // What the mission does without: its animations, the map page.
        DamageCase{"data/anim/demo.qbd", false, "..\\data\\anim\\demo.qbd", Without::FlightGoesOn},
        DamageCase{"data/anim/demo.qbd", true, "..\\data\\anim\\demo.qbd", Without::FlightGoesOn},
        DamageCase{"game/maps/m1.qmap", false, "maps\\m1.qmap", Without::RoadGoesOn},
        // The About box's page.
        DamageCase{"game/resources/dlg103.qrd", false, "dlg103.qrd", Without::RoadGoesOn},
        DamageCase{"game/resources/dlg103.qrd", true, "dlg103.qrd", Without::RoadGoesOn}),
    damageCaseName);

}  // namespace road_ends_test
