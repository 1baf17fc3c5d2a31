// The whole game as a new player takes it, in the program: one input script
// (keys, mouse moves and clicks on the platform's scripted input) played in a
// child process in a mirror of the run tree, every frame a thirtieth of a
// second on the manual clock. The introduction skipped by a key, the main
// menu, a new pilot typed on the new-game page, the first mission's briefing
// drawn while it loads (between the frames, as a headless run loads), the
// loadout on the deck, the launch,
// the fight, the debrief, the second mission open to the pilot, an option
// changed and kept after a restart of the program, the About box, and the quit
// through the closing image; the mission also lost, and left by Escape and
// resumed. A second start finds the pilot, the option and a key binding as
// they were left; a damaged pilot or settings file is named and kept, and
// the game runs on. The states are recorded as the program enters them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/app/DebugCommands.h"
#include "game/frontend/Briefing.h"
#include "game/frontend/Commands.h"
#include "game/frontend/Debrief.h"
#include "game/frontend/Dialogs.h"
#include "game/frontend/FrontendScreens.h"
#include "game/frontend/Loadout.h"
#include "game/frontend/Multiplayer.h"
#include "game/frontend/NewGame.h"
#include "game/frontend/Options.h"
#include "game/hud/CHud.h"
#include "game/hud/CHudView.h"
#include "game/mission/PilotFile.h"
#include "game/vehicles/Commands.h"
#include "game/weapons/Weapons.h"
#include "game/world/MissionStats.h"
#include "game/world/World.h"
#include "platform/plat_ddraw.h"
#include "platform/plat_dinput.h"
#include "program_child.h"
#include "qReader/CQarFile.h"
#include "qVideo/qVideo.h"
#include "test_golden_png.h"
#include "test_pilot.h"
#include "test_repeatable_run.h"
#include "test_run_mirror.h"
#include "test_temp_dir.h"

namespace player_road_test {

// ---- What the child records ----

// The screen as shown (the primary surface), in 8-bit colours.
QimgRgba screenShot() {
  const QVidBuffer* b = qVidGetBuffer(QVID_BUFFER_PRIMARY);
  if (!b || !b->surface) return {};
  PlatDDLocked m = platDDSurfaceMemory(b->surface);
  if (!m.pixels) return {};
  return goldenRgba(m.pixels, m.pitch / 2, 640, 480);
}

// The loose checks of a screenshot, as one line: the share of pixels that are
// not black, the number of colours, and the pixels of the HUD's green.
std::string shotSummary(const QimgRgba& image) {
  size_t lit = 0, green = 0;
  std::set<uint32_t> colours;
  for (size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
    const uint8_t r = image.rgba[i], g = image.rgba[i + 1], b = image.rgba[i + 2];
    lit += (r | g | b) != 0;
    green += g >= 200 && r <= 80 && b <= 80;
    colours.insert(static_cast<uint32_t>(r) << 16 | g << 8 | b);
  }
  const size_t pixels = image.rgba.size() / 4;
  std::ostringstream o;
  o << "lit% " << (pixels ? lit * 100 / pixels : 0) << " colours " << colours.size() << " green " << green;
  return o.str();
}

class RoadRecord {
 public:
  explicit RoadRecord(std::filesystem::path dir) : dir_(std::move(dir)) {}
  void Line(const std::string& line) { out_ << ms() << ' ' << line << '\n'; }
  // The state, when it is another than the last one recorded.
  void State(const char* name) {
    if (last_ == name) return;
    last_ = name;
    out_ << ms() << " state " << name << '\n';
  }
  // A state entered earlier in the pass, at that clock.
  void StateAt(const char* name, uint64_t at_us) {
    last_ = name;
    out_ << (at_us - start_us) / 1000 << " state " << name << '\n';
  }
  void Shot(const std::string& name, const QimgRgba& image) {
    out_ << ms() << " shot " << name << ' ' << shotSummary(image) << '\n';
    if (!image.rgba.empty()) goldenWritePng((dir_ / (name + ".png")).string(), image);
  }
  void Close() { std::ofstream(dir_ / "road.txt") << out_.str(); }
  static uint64_t start_us;
  static int ms() { return static_cast<int>((platTimeMicros() - start_us) / 1000); }

 private:
  std::filesystem::path dir_;
  std::ostringstream out_;
  std::string last_;
};
uint64_t RoadRecord::start_us = 0;

// What a variant does besides its script, frame by frame: the won road's
// fight is flown by the test pilot.
enum class Fight { None, Won };

struct RoadRun {
  RoadRecord* record = nullptr;
  // What a road does besides its script, after each pass's record.
  void (*each_pass)(const std::string& state, int state_frames) = nullptr;
  // The won road's input from a second into the debrief on, at
  // milliseconds from then.
  InputScript after_debrief;
};
RoadRun g_run;

// The debrief page's values against the flight's.
void recordDebrief() {
  CDebriefScreen* page = g_debrief_state.Page();
  if (!page) return;
  const int enemy_air = GetKillCount(KILL_AIR, 1, 0) + GetKillCount(KILL_AIR, 1, 1);
  std::ostringstream o;
  o << "debrief \"" << page->mis_stat.Text() << "\" enemy aircraft " << page->counts[0].Text() << " of "
    << enemy_air << " missiles " << page->counts[19].Text() << " of " << GetShotCount(1);
  g_run.record->Line(o.str());
}

void recordMissions() {
  CNewGameScreen* page = g_new_game_state.Page();
  if (!page) return;
  std::string rows;
  for (int i = 0; i < page->missions.in_use; ++i) rows += std::string(i ? " | " : "") + page->missions.rows[i]->Text();
  g_run.record->Line("missions of " + std::string(page->name_field.GetText()) + ": " + rows);
}

// The child's exit codes.
enum : int { kEnded = 0, kNoStart = 2, kNoEnd = 3, kExitCode = 4, kThreadsLeft = 5 };

// One run of the program in the mirror with the script; the record lands in
// the mirror as "road.txt" beside the screenshots.
int playRoad(const std::filesystem::path& mirror, const std::string& script, Fight fight) {
  std::ofstream(mirror / "keys.txt") << script;
  ProgramChildStart(mirror);
  // The program's own repeatable run: the generator from one fixed value,
  // every frame a fixed time on the clock, the mission loaded between the
  // briefing's frames, a page's pass moved on by the pass's end.
  StartRepeatableRun(kRunRandomStart);
  RoadRecord record(mirror);
  g_run.record = &record;
  g_dialog_host.before_pump = [](CDlgCmn* dialog, int) {
    if (dialog->template_id == 103) g_run.record->State("about box");
  };
  Vantir2App app;
  RoadRecord::start_us = platTimeMicros();
  if (!app.InitInstance()) return kNoStart;
  // The won road's fight is the test pilot's, by the stick and the keys,
  // from the flight's first frame after the loadout to the debrief.
  ProgramTakeoff takeoff;
  TestPilot pilot(PilotPlan::Fight);
  bool pilot_flies = fight == Fight::Won;
  int result = -1, state_frames = 0, flight_frames = -1;
  std::string last;
  bool ended = false, in_flight = false, menu_shot = false;
  int briefings = BriefingShown().count;
  QimgRgba briefing;  // its last frame
  // Up to the program's own limit of a quarter of an hour.
  for (int pass = 0; pass < 30 * 900 && !ended; ++pass) {
    if (pilot_flies && !takeoff.BeforePass() && app.in_game_state.flight_seconds > 0 &&
        app.GetCurrentState() == &app.in_game_state)
      pilot.Fly();
    ended = app.RunPass(&result);
    if (ended) break;
    app.AfterPass();
    // The briefing shows within the pass that starts the mission; its last
    // frame is still on screen after it.
    if (const BriefingShowings shown = BriefingShown(); shown.count != briefings) {
      briefings = shown.count;
      record.StateAt("briefing", shown.shown_us);
      if (shown.loading_frames > 0) record.Line("the briefing draws while the mission loads");
      briefing = screenShot();
    }
    const std::string state = ProgramStateName(app);
    // The options page with the enemy skill it shows.
    if (state == "options" && g_options_state.Page())
      record.State(("options, skill item " + std::to_string(g_options_state.Page()->skill.index)).c_str());
    else record.State(state.c_str());
    // The jet as each flight begins and ends.
    if ((state == "flight") != in_flight && g_player_vehicle) {
      in_flight = state == "flight";
      const CVehicle& jet = *g_player_vehicle;
      std::ostringstream o;
      o << "jet " << (in_flight ? "flies" : "stops") << " at " << jet.position.x << ' ' << jet.position.y << ' '
        << jet.position.z << (jet.state == VEHICLE_LIVE ? " live" : " inert");
      record.Line(o.str());
    }
    // Screenshots and values a few frames into a state.
    state_frames = state == last ? state_frames + 1 : 0;
    last = state;
    if (g_run.each_pass) g_run.each_pass(state, state_frames);
    if (state_frames == 20) {
      if (state == "main menu" && !menu_shot) {
        menu_shot = true;
        record.Shot("menu", screenShot());
      } else if (state == "debrief") {
        record.Shot("debrief", screenShot());
        recordDebrief();
      } else if (state == "new game") {
        recordMissions();
      }
    }
    if (pilot_flies && state == "debrief" && state_frames == 30) {
      pilot_flies = false;
      platInputScriptAdd(g_run.after_debrief.Text(), "the road on", platTimeMicros());
    }
    if (state == "flight" && g_player_vehicle && g_player_vehicle->catapult_launched &&
        g_player_vehicle->state == VEHICLE_LIVE && ++flight_frames == 60)
      record.Shot("flight", screenShot());
  }
  if (fight == Fight::Won) std::ofstream(mirror / "pilot.txt") << pilot.Log();
  if (!briefing.rgba.empty()) record.Shot("briefing", briefing);
  record.Line("exit code " + std::to_string(result) + " threads " + std::to_string(ProgramThreads()));
  record.Close();
  g_dialog_host = DialogHost{};
  if (!ended) return kNoEnd;
  if (result != 0) return kExitCode;
  return ProgramThreads() == 1 ? kEnded : kThreadsLeft;
}

std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The child's error stream in a file from its start: what it writes before
// its log opens, and after the log closes.
void errorsToFile(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) ::dup2(fd, 2), ::close(fd);
}

// The variant run in a child process in the mirror; what it recorded. With
// `errors`, what the child wrote to its error stream and its log.
std::string roadInChild(const std::filesystem::path& mirror, const InputScript& script, Fight fight,
                        std::string* errors = nullptr) {
  const std::filesystem::path stream = mirror / "stderr.txt";
  EXPECT_EXIT(
      {
        if (errors) errorsToFile(stream);
        std::_Exit(playRoad(mirror, script.Text(), fight));
      },
      ::testing::ExitedWithCode(kEnded), "");
  if (errors) *errors = fileText(stream) + fileText(mirror / "game" / "kelvo.err");
  return fileText(mirror / "road.txt");
}

// After a failure the road's screenshots stay in the working directory, to
// be looked at.
void keepShotsOnFailure(const std::filesystem::path& mirror) {
  if (!::testing::Test::HasFailure()) return;
  const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  for (const auto& e : std::filesystem::directory_iterator(mirror))
    if (e.path().extension() == ".png")
      std::filesystem::copy_file(e.path(), "road_" + test + "_" + e.path().filename().string(),
                                 std::filesystem::copy_options::overwrite_existing);
}

// The states in the record, in order, as one line.
std::string statesOf(const std::string& record) {
  std::istringstream in(record);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find(" state ");
    if (at != std::string::npos) out += (out.empty() ? "" : ", ") + line.substr(at + 7);
  }
  return out;
}

// The milliseconds at which a record line holding `what` was written; -1
// when none.
int timeOf(const std::string& record, const std::string& what) {
  std::istringstream in(record);
  for (std::string line; std::getline(in, line);)
    if (line.find(what) != std::string::npos) return std::stoi(line);
  return -1;
}

// The mission's events in an output log, without their times: the lines
// "mission T s: EVENT" as "EVENT", one a line.
std::string missionEvents(const std::string& log) {
  std::istringstream in(log);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find(" s: ");
    if (line.rfind("mission ", 0) == 0 && at != std::string::npos) out += line.substr(at + 4) + "\n";
  }
  return out;
}

// The loose checks of a recorded screenshot.
struct ShotFigures {
  int lit_percent = -1, colours = -1, green = -1;
};
ShotFigures shotOf(const std::string& record, const std::string& name) {
  std::istringstream in(record);
  ShotFigures f;
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find(" shot " + name + " ");
    if (at == std::string::npos) continue;
    std::istringstream words(line.substr(at + 7 + name.size()));
    std::string word;
    words >> word >> f.lit_percent >> word >> f.colours >> word >> f.green;
  }
  return f;
}

// A flight from its beginning to its end, as the record has them.
struct JetLeg {
  Vec3 from{}, to{};
  bool from_live = false, to_live = false;
  float Length() const { return std::hypot(to.x - from.x, to.y - from.y, to.z - from.z); }
};
std::vector<JetLeg> jetLegs(const std::string& record) {
  std::vector<JetLeg> legs;
  std::istringstream in(record);
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find(" jet ");
    if (at == std::string::npos) continue;
    std::istringstream words(line.substr(at + 5));
    std::string how, word, condition;
    Vec3 p{};
    words >> how >> word >> p.x >> p.y >> p.z >> condition;
    const bool live = condition == "live";
    if (how == "flies") legs.push_back({p, p, live, live});
    else if (!legs.empty()) legs.back().to = p, legs.back().to_live = live;
  }
  return legs;
}

// The pilot's results as its file holds them.
bool readPilot(const std::filesystem::path& file, PilotStatus* out) {
  CQarFile archive;
  if (!archive.OpenRead(file.c_str())) return false;
  uint8_t bytes[kPilotStatusSize];
  int size = kPilotStatusSize;
  return archive.ReadEntry("Pilot_Status", bytes, &size) == 0 && DecodePilotStatus(bytes, static_cast<size_t>(size), out);
}

const std::filesystem::path kUserSettings = std::filesystem::path("Quellmarch") / "VantirEmberGateDemo" / "0.169" /
                                            "HKEY_CURRENT_USER.reg";

// ---- The roads ----

// Won: the test pilot flies the mission from the deck by the stick and the
// keys, shoots the patrol down with its missiles and cannon and strafes the
// bunker; the objectives decided and the debrief; its main menu and the
// confirmation; the new-game page now lists the second mission; the options
// page's enemy skill one step on, back, the About box by its key and its OK,
// and the quit through the closing image. A second start of the program
// shows the skill as it was left.
TEST(PlayerRoad, ANewPlayerWinsTheFirstMissionOpensTheSecondChangesAnOptionAndQuits) {
  TestTempDir mirror;
  MirrorRunTree(mirror.path());
  const InputScript script = toTheDeck(InputScript().Stick(0));
  g_run.after_debrief.Click(0, kDebriefMainMenu).Click(1500, kConfirmYes);
  g_run.after_debrief.Click(3000, kMenuNewGame).Click(4500, kNewGameMainMenu);
  g_run.after_debrief.Click(6000, kMenuConfigure).Click(7500, kOptionsSkill).Click(9000, kOptionsBack);
  g_run.after_debrief.Key(10500, kPause).DialogClick(12000, kAboutOk).Click(13500, kMenuQuit);
  const std::string road = roadInChild(mirror.path(), script, Fight::Won);
  const std::string flown = fileText(mirror.path() / "pilot.txt");

  // Each state the program passes through, one a pass: the start from the
  // new-game page pops down to the introduction first; the confirmation's
  // yes takes it away and puts the main menu over the debrief, so the
  // debrief shows for a pass then, and again on the quit's way.
  EXPECT_EQ(statesOf(road),
            "introduction, main menu, new game, main menu, introduction, mission start, briefing, flight, loadout, "
            "flight, debrief, confirmation, debrief, main menu, new game, main menu, options, skill item 1, options, "
            "skill item 2, main menu, about box, main menu, debrief, closing image, quit")
      << road;
  // The key skips the introduction, and the stand-by sequence after it
  // plays: the two take 4.6 s without it.
  EXPECT_GT(timeOf(road, "state main menu"), 1500) << road;
  EXPECT_LT(timeOf(road, "state main menu"), 2500) << road;
  EXPECT_NE(road.find("the briefing draws while the mission loads"), std::string::npos) << road;
  // The debrief counts the patrol and the missiles the pilot fired.
  const std::string counted = "debrief \"Mission Accomplished\" enemy aircraft 3 of 3 missiles ";
  const size_t debrief = road.find(counted);
  ASSERT_NE(debrief, std::string::npos) << road << flown;
  std::istringstream missiles(road.substr(debrief + counted.size()));
  int shown = -1, fired = -1;
  std::string of;
  missiles >> shown >> of >> fired;
  EXPECT_GT(fired, 0) << road;
  EXPECT_EQ(shown, fired) << road;
  EXPECT_NE(road.find("missions of ace: C1-M1 Patrol and Strike | C1-M5 (not yet won)"), std::string::npos) << road;
  EXPECT_NE(road.find("exit code 0 threads 1"), std::string::npos) << road;
  // The screens along the road, loosely: lit, in many colours, the HUD's
  // green over the flight (the cockpit view's: its displays take the lower
  // part of the screen).
  for (const char* name : {"menu", "briefing", "flight", "debrief"}) {
    const ShotFigures f = shotOf(road, name);
    EXPECT_GE(f.lit_percent, 60) << name << "\n" << road;
    EXPECT_GE(f.colours, 40) << name << "\n" << road;
  }
  EXPECT_GE(shotOf(road, "flight").green, 200) << road;
  EXPECT_LT(shotOf(road, "menu").green, 50) << road;
  keepShotsOnFailure(mirror.path());
  // The mission's story in the output log, an event a line.
  const std::string story = missionEvents(fileText(mirror.path() / "game" / "kelvo.out"));
  // Every kill is the player's, by a missile or the cannon: the patrol's
  // three aircraft, then the bunker's healthy part by the cannon; nothing
  // crashes, and the sky is cleared before the bunker goes.
  EXPECT_EQ(story.rfind("launch: the player leaves the catapult\n", 0), 0u) << story;
  std::istringstream lines(story);
  std::string kills;
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("kill: ", 0) == 0) {
      EXPECT_NE(line.find(" (enemy) by the player with "), std::string::npos) << story;
      kills += line.substr(6, line.find(' ', 6) - 6) + " ";
    }
  for (const char* name : {"fighter_a_01 ", "fighter_a_02 ", "heli_a_01 "})
    EXPECT_NE(kills.find(name), std::string::npos) << name << "\n" << story << flown;
  EXPECT_TRUE(kills.ends_with(" bam_healthy ")) << story;
  EXPECT_NE(story.find("kill: bam_healthy (enemy) by the player with GUN\n"), std::string::npos) << story;
  EXPECT_EQ(story.find("crash: "), std::string::npos) << story;
  EXPECT_LT(story.find("objective 1 complete: Clear the sky.\nobjective 4 awake: Return to ship.\n"),
            story.find("kill: bam_healthy"))
      << story;
  EXPECT_TRUE(story.ends_with("objective 2 complete: Hit the bunker.\n"
                              "the mission is won: every primary objective is done\n"
                              "the debrief: mission won, every primary objective is done\n"))
      << story;

  // The pilot's file holds the win, written whole: no file beside it.
  const std::filesystem::path saved = mirror.path() / "game" / "SavedGames";
  PilotStatus pilot;
  ASSERT_TRUE(readPilot(saved / "ace.000", &pilot));
  EXPECT_EQ(pilot.results[PilotResultIndex(1, 1)].completed, 1);
  EXPECT_EQ(pilot.results[PilotResultIndex(1, 5)].completed, 0);
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(saved)) files.push_back(e.path().filename().string());
  EXPECT_EQ(files, std::vector<std::string>{"ace.000"});
  const std::string settings = fileText(mirror.path() / kUserSettings);
  EXPECT_NE(settings.find("\"EnemySkill\"=dword:00000003"), std::string::npos) << settings;
  EXPECT_NE(settings.find("\"PlayerName\"=hex:61,63,65,00,"), std::string::npos) << settings;

  // The program started again: the options page shows the skill left there.
  InputScript again;
  again.Key(300, kSpace).Click(2500, kMenuConfigure).Click(4000, kOptionsBack).Click(5500, kMenuQuit);
  const std::string second = roadInChild(mirror.path(), again, Fight::None);
  EXPECT_EQ(statesOf(second),
            "introduction, main menu, options, skill item 2, main menu, introduction, closing image, quit")
      << second;
}

// Lost: the nose pushed down on the deck after the catapult, the jet crashes,
// the mission's loss plays into the debrief; its main menu, the confirmation,
// the quit. The pilot's file keeps no result.
TEST(PlayerRoad, ACrashOnTheDeckLosesTheMissionIntoTheDebriefAndThePilotKeepsNoResult) {
  TestTempDir mirror;
  MirrorRunTree(mirror.path());
  InputScript s = toTheCatapult();
  s.Key(17500, kNoseDown, 3000);
  s.Click(30000, kDebriefMainMenu).Click(31500, kConfirmYes).Click(33000, kMenuQuit);
  const std::string road = roadInChild(mirror.path(), s, Fight::None);
  EXPECT_EQ(statesOf(road),
            "introduction, main menu, new game, main menu, introduction, mission start, briefing, flight, loadout, "
            "flight, debrief, confirmation, debrief, main menu, debrief, closing image, quit")
      << road;
  EXPECT_NE(road.find("debrief \"Mission Failed\" enemy aircraft 0 of 0 missiles 0 of 0"), std::string::npos) << road;
  // The jet crashes once: the loss animation that follows leaves the wreck
  // a wreck.
  const std::string story = missionEvents(fileText(mirror.path() / "game" / "kelvo.out"));
  EXPECT_EQ(story,
            "launch: the player leaves the catapult\n"
            "crash: the player hits the ground or the sea\n"
            "the debrief: mission lost, the jet crashed\n")
      << story;
  EXPECT_NE(road.find("exit code 0 threads 1"), std::string::npos) << road;
  PilotStatus pilot;
  ASSERT_TRUE(readPilot(mirror.path() / "game" / "SavedGames" / "ace.000", &pilot));
  EXPECT_EQ(pilot.results[PilotResultIndex(1, 1)].completed, 0);
}

// Escape in flight opens the paused mission's menu; its resume flies on
// (the jet moves on, live); Escape again, the menu's way to the main menu,
// the confirmation, the quit.
TEST(PlayerRoad, EscapeInFlightPausesTheMissionAndItsResumeFliesOn) {
  TestTempDir mirror;
  MirrorRunTree(mirror.path());
  InputScript s = toTheCatapult();
  climbOut(s);
  s.Key(23000, kEscape).Click(24500, kPausedResume);
  s.Key(29000, kEscape).Click(30500, kPausedMainMenu).Click(32000, kConfirmYes).Click(33500, kMenuQuit);
  const std::string road = roadInChild(mirror.path(), s, Fight::None);
  EXPECT_EQ(statesOf(road),
            "introduction, main menu, new game, main menu, introduction, mission start, briefing, flight, loadout, "
            "flight, main menu, flight, main menu, flight, confirmation, flight, main menu, flight, closing image, quit")
      << road;
  // The flights, in order: the deck before the loadout, the launch up to
  // Escape, the resumed one, which went on, live, and the passes between
  // the menu and the confirmation, after the confirmation and before the
  // closing image.
  const std::vector<JetLeg> legs = jetLegs(road);
  ASSERT_EQ(legs.size(), 6u) << road;
  const JetLeg& resumed = legs[2];
  EXPECT_TRUE(resumed.from_live && resumed.to_live) << road;
  EXPECT_GT(resumed.Length(), 40.0f) << road;
  EXPECT_NE(road.find("exit code 0 threads 1"), std::string::npos) << road;
}

// An empty tank on the deck before the launch: the loadout page comes back
// and says why; it fills the tank, and its Takeoff leaves it again.
void drainOnTheDeck(const std::string& state, int state_frames) {
  static bool drained = false;
  CVehicle* jet = g_player_vehicle;
  if (state == "flight" && jet && !jet->catapult_launched && !drained && RoadRecord::ms() > 15000) {
    jet->fuel = 0;
    drained = true;
  }
  const CLoadoutScreen* page = g_loadout_state.Page();
  if (state != "loadout" || state_frames != 10 || !page) return;
  const bool shown = !(page->notice.display_flags & QTWOD_HIDDEN) && page->notice.Text()[0];
  g_run.record->Line(std::string("loadout says \"") + (shown ? page->notice.Text() : "") + "\"");
}

TEST(PlayerRoad, AnEmptyTankOnTheDeckBringsBackTheLoadoutWhichSaysWhy) {
  TestTempDir mirror;
  MirrorRunTree(mirror.path());
  InputScript s;
  s.Key(300, kSpace).Click(2500, kMenuNewGame).Type(3500, "ace").Key(4400, kEnter).Click(5000, kNewGameStart);
  s.Key(9000, kSpace).Key(10500, kSpace).Click(13000, kTakeoff).Click(20000, kTakeoff);
  s.Key(23000, kEscape).Click(24500, kPausedMainMenu).Click(26000, kConfirmYes).Click(27500, kMenuQuit);
  g_run.each_pass = drainOnTheDeck;
  const std::string road = roadInChild(mirror.path(), s, Fight::None);
  g_run.each_pass = nullptr;
  EXPECT_NE(road.find("loadout says \"\""), std::string::npos) << "the first opening asks for nothing\n" << road;
  EXPECT_NE(road.find("loadout says \"Out of fuel"), std::string::npos) << road;
  EXPECT_EQ(statesOf(road),
            "introduction, main menu, new game, main menu, introduction, mission start, briefing, flight, loadout, "
            "flight, loadout, flight, main menu, flight, confirmation, flight, main menu, flight, closing image, quit")
      << road;
}

// The nose-up key held from before the catapult lets go of the jet until
// after it: once the jet is the pilot's, the held key pulls the nose up.
void recordPitchAfterTheLaunch(const std::string& state, int) {
  static bool recorded = false;
  const CVehicle* jet = g_player_vehicle;
  if (recorded || state != "flight" || !jet || RoadRecord::ms() < 18500) return;
  recorded = true;
  g_run.record->Line("pitch input " + std::to_string(jet->pitch_input));
}

TEST(PlayerRoad, AKeyHeldThroughTheLaunchActsOnceTheJetIsThePilots) {
  TestTempDir mirror;
  MirrorRunTree(mirror.path());
  InputScript s = toTheCatapult();
  s.Key(15000, kNoseUp, 4000).Key(17300, kAfterburner, 6000);
  s.Key(21000, kEscape).Click(22500, kPausedMainMenu).Click(24000, kConfirmYes).Click(25500, kMenuQuit);
  g_run.each_pass = recordPitchAfterTheLaunch;
  const std::string road = roadInChild(mirror.path(), s, Fight::None);
  g_run.each_pass = nullptr;
  const size_t at = road.find("pitch input ");
  ASSERT_NE(at, std::string::npos) << road;
  EXPECT_GT(std::stof(road.substr(at + 12)), 0.5f) << road;
}

constexpr float kDeckHeight = 12.5f;  // the jet's, standing on the carrier's deck

// The pilot's cues after the launch: the word that the jet flies, the first
// time it shows, with the surface under the jet and its height above the
// deck then; the shoot cue each time it comes on, with the target it is for
// and how far that is.
void recordCues(const std::string& state, int) {
  static bool airborne = false, shoot = false;
  const CVehicle* jet = g_player_vehicle;
  CHudView* view = HudInstance().current_view;
  if (state != "flight" || !jet || !jet->catapult_launched || !view) return;
  const CTwoDText* line = HudInstance().messages.Line(0);
  if (!airborne && line && !(line->display_flags & QTWOD_HIDDEN) &&
      std::string(line->Text()) == "Airborne. Weapons free.") {
    airborne = true;
    g_run.record->Line("airborne message over surface " + std::to_string(jet->surface_class) + " at " +
                       std::to_string(std::lround(jet->position.y - kDeckHeight)) + " above the deck");
  }
  const CTwoDText& cue = view->GetTargets()->shoot_text;
  const bool shown = !(cue.display_flags & QTWOD_HIDDEN);
  if (shown && !shoot) {
    const TargetRef* t = CurrentTarget();
    std::ostringstream o;
    o << "shoot cue";
    if (t) {
      const Vec3 at = t->Position();
      o << " for a target at " << std::lround(qMthDistance(&at, &jet->position));
    }
    g_run.record->Line(o.str());
  }
  shoot = shown;
}

// Climbing out and on for 20 s: the word that the jet flies once it is off
// the deck, and the shoot cue only as the heat seeker's lock (1500 units)
// falls on a target, never for nothing.
TEST(PlayerRoad, TheWordThatTheJetFliesWaitsUntilItIsOffTheDeckAndTheShootCueForALock) {
  TestTempDir mirror;
  MirrorRunTree(mirror.path());
  InputScript s = toTheCatapult();
  climbOut(s);
  s.Key(40000, kEscape).Click(41500, kPausedMainMenu).Click(43000, kConfirmYes).Click(44500, kMenuQuit);
  g_run.each_pass = recordCues;
  const std::string road = roadInChild(mirror.path(), s, Fight::None);
  g_run.each_pass = nullptr;
  std::istringstream in(road);
  int words = 0, cues = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.find(" airborne message over surface 4 at ") != std::string::npos) {
      ++words;
      EXPECT_GE(std::stoi(line.substr(line.find(" at ") + 4)), 2) << line;
    }
    const size_t cue = line.find(" shoot cue");
    if (cue == std::string::npos) continue;
    ++cues;
    const size_t at = line.find(" for a target at ");
    ASSERT_NE(at, std::string::npos) << road;
    EXPECT_LE(std::stoi(line.substr(at + 17)), 1500) << line;
  }
  EXPECT_EQ(words, 1) << road;
  EXPECT_GE(cues, 1) << "the patrol comes within the heat seeker's range\n" << road;
}

// The current target and the HUD's lock on it, in words.
std::string targetWords() {
  const TargetRef* t = CurrentTarget();
  if (!t) return "none";
  const std::string words =
      t->kind == TARGET_VEHICLE ? static_cast<const CVehicle*>(t->object)->node_name : "a ground target";
  CHudView* view = HudInstance().current_view;
  const CHudTargets* hud = view ? view->GetTargets() : nullptr;
  return words + (hud && hud->locked_box && hud->lock_widget ? ", locked on the HUD" : ", not on the HUD");
}

// The target before and after N, pressed with the patrol ahead.
void recordNearest(const std::string& state, int) {
  static bool before = false, after = false;
  const int ms = RoadRecord::ms();
  if (state != "flight" || !g_player_vehicle) return;
  if (!before && ms >= 25800) {
    before = true;
    g_run.record->Line("before N: " + targetWords());
    const TargetRef* nearest = NearestTargetOnScreen();
    g_run.record->Line(std::string("nearest: ") +
                       (nearest && nearest->kind == TARGET_VEHICLE
                            ? static_cast<const CVehicle*>(nearest->object)->node_name
                            : nearest ? "a ground target" : "none"));
  }
  if (!after && ms >= 26600) {
    after = true;
    g_run.record->Line("after N: " + targetWords());
  }
}

// N makes the target nearest the nose the current one, and the HUD locks on it.
TEST(PlayerRoad, NLocksTheTargetNearestTheNose) {
  TestTempDir mirror;
  MirrorRunTree(mirror.path());
  InputScript s = toTheCatapult();
  climbOut(s);
  s.Key(26000, kNearest);
  s.Key(30000, kEscape).Click(31500, kPausedMainMenu).Click(33000, kConfirmYes).Click(34500, kMenuQuit);
  g_run.each_pass = recordNearest;
  const std::string road = roadInChild(mirror.path(), s, Fight::None);
  g_run.each_pass = nullptr;
  const size_t nearest = road.find(" nearest: ");
  ASSERT_NE(nearest, std::string::npos) << road;
  const std::string name = road.substr(nearest + 10, road.find('\n', nearest) - nearest - 10);
  ASSERT_NE(name, "none") << road;
  EXPECT_NE(road.find("after N: " + name + ", locked on the HUD"), std::string::npos) << road;
}

// ---- A second start ----

constexpr int kRebound = 36;  // J

// A new pilot "ace" typed and created by Enter on the new-game page, back to
// the main menu; the enemy skill one step on in the options.
InputScript pilotAndOption() {
  InputScript s;
  s.Key(300, kSpace).Click(2500, kMenuNewGame).Type(3500, "ace").Key(4400, kEnter).Click(5000, kNewGameMainMenu);
  s.Click(6500, kMenuConfigure).Click(8000, kOptionsSkill).Click(9500, kOptionsBack);
  return s;
}

// The pilots the new-game page lists and the name it shows.
void recordPilots(const std::string& state, int state_frames) {
  CNewGameScreen* page = g_new_game_state.Page();
  if (state != "new game" || state_frames != 20 || !page) return;
  std::string rows;
  for (int i = 0; i < page->pilots.in_use; ++i) rows += std::string(i ? " | " : "") + page->pilots.rows[i]->Text();
  g_run.record->Line("pilots " + rows + " name " + page->name_field.GetText());
}

// The command the gear key holds, as its name and its keys.
std::string gearBinding(int gear_command) {
  char name[64];
  qInGetCommandName(gear_command, name, sizeof name);
  return std::string(name) + " key1 " + std::to_string(qInGetKey1(gear_command)) + " gear key holds " +
         std::to_string(qInFindCommandByKey1(kGear));
}

// The binding page (which no button of the menu opens) pushed from the main
// menu after the options, the gear's command bound to J as the page binds a
// captured key, and the page left.
void rebindGear(const std::string& state, int state_frames) {
  static bool options_seen = false, bound = false;
  recordPilots(state, state_frames);
  options_seen = options_seen || state.rfind("options", 0) == 0;
  if (state == "main menu" && options_seen && !bound && state_frames == 10) PushCommandsState();
  CCommandsScreen* page = g_commands_state.page;
  if (state != "commands" || bound || !page || state_frames != 10) return;
  const int gear = qInFindCommandByKey1(kGear);
  for (int set = 0; page->SelectedCommand() != gear && set < GetCommandSetCount(); ++set) {
    page->ShowSet(set);
    for (size_t r = 0; r < page->rows.size(); ++r)
      if (page->rows[r].command == gear) page->ShowCommand(static_cast<int>(r));
  }
  bound = true;
  if (page->SelectedCommand() != gear) return g_run.record->Line("the gear's command is on no page");
  page->Bind(COMMAND_LIST_KEY1, kRebound);
  g_run.record->Line("bound " + gearBinding(gear));
  if (g_frontend.app) g_frontend.app->PopState(0);
}

// The binding of the command that J holds, in the main menu; the jet's gear
// as it moves in flight.
void recordBinding(const std::string& state, int state_frames) {
  static bool gear_down = true;
  recordPilots(state, state_frames);
  if (state == "main menu" && state_frames == 10) g_run.record->Line("now " + gearBinding(qInFindCommandByKey1(kRebound)));
  const CVehicle* jet = g_player_vehicle;
  if (state != "flight" || !jet || !jet->catapult_launched || jet->gear_down == gear_down) return;
  gear_down = jet->gear_down;
  g_run.record->Line(gear_down ? "gear down" : "gear up");
}

// A pilot created, an option and a key binding changed, and the program
// quit; started again in the same place, the program lists the pilot and
// shows its name, the option and the binding as they were left, and the
// binding flies.
TEST(PlayerRoad, ASecondStartFindsThePilotTheOptionAndTheBindingAsTheyWereLeft) {
  TestTempDir mirror;
  MirrorRunTree(mirror.path());
  InputScript first = pilotAndOption();
  first.Click(12000, kMenuQuit);
  g_run.each_pass = rebindGear;
  const std::string road = roadInChild(mirror.path(), first, Fight::None);
  EXPECT_EQ(statesOf(road),
            "introduction, main menu, new game, main menu, options, skill item 1, options, skill item 2, main menu, "
            "commands, main menu, introduction, closing image, quit")
      << road;
  const size_t bound = road.find(" bound ");
  ASSERT_NE(bound, std::string::npos) << road;
  const std::string binding = road.substr(bound + 7, road.find('\n', bound) - bound - 7);
  EXPECT_NE(binding.find(" key1 36 gear key holds 0"), std::string::npos) << road;

  // Started again: the new-game page has the pilot, whose first mission
  // starts with no name typed; climbing off the deck, G does nothing to the
  // gear and J raises it. Back in the menu, the options.
  InputScript again;
  again.Key(300, kSpace).Click(2500, kMenuNewGame).Click(5000, kNewGameStart);
  again.Key(9000, kSpace).Key(10500, kSpace).Click(13000, kTakeoff).Key(14000, kSpace, 300);
  again.Key(17300, kAfterburner, 14000).Key(20000, kNoseUp, 3000).Key(27000, kGear).Key(29000, kRebound);
  again.Key(32000, kEscape).Click(33500, kPausedMainMenu).Click(35000, kConfirmYes);
  again.Click(36500, kMenuConfigure).Click(38000, kOptionsBack).Click(39500, kMenuQuit);
  g_run.each_pass = recordBinding;
  const std::string second = roadInChild(mirror.path(), again, Fight::None);
  g_run.each_pass = nullptr;
  EXPECT_NE(second.find("pilots ace name ace"), std::string::npos) << second;
  EXPECT_NE(second.find("now " + binding), std::string::npos) << second;
  EXPECT_GT(timeOf(second, "gear up"), 29000) << second;
  EXPECT_LT(timeOf(second, "gear up"), 29500) << second;
  EXPECT_NE(second.find("state options, skill item 2"), std::string::npos) << second;
  EXPECT_NE(second.find("exit code 0 threads 1"), std::string::npos) << second;
}

// ---- Damaged files ----

// A pilot file as the program writes it.
std::string pilotFileBytes(const std::filesystem::path& dir) {
  const std::filesystem::path file = dir / "made.000";
  CQarFile archive;
  const uint8_t version[4] = {};
  uint8_t status[kPilotStatusSize];
  PilotStatus won;
  won.results[PilotResultIndex(1, 1)].completed = 1;
  EncodePilotStatus(won, status);
  EXPECT_TRUE(archive.Create(file.c_str()) && archive.AddEntry("VANTIR_SAVELOAD_VERSION", version, 4) &&
              archive.AddEntry("Pilot_Status", status, kPilotStatusSize) && archive.Close());
  return fileText(file);
}

const std::string kGoodSettings = "; HKEY_CURRENT_USER\\Quellmarch\\VantirEmberGateDemo\\0.169\n"
                                  "\"EnemySkill\"=dword:00000003\n";
constexpr char kBinaryGarbage[] = "\x7f\x00\x13\"Enemy\xffSkill\"=dword:\x02\n\x00";

struct Damage {
  const char* name;
  bool settings;  // else the pilot file
  std::string (*bytes)(const std::string& good);
  int skill_item;  // the enemy skill the options page first shows after it: 2 hard as stored, 1 the default
};

// The settings' other values stand around lines that cannot be read; a
// pilot file that cannot be read leaves the pilot with no results.
const Damage kDamages[] = {
    {"PilotFileCutInHalf", false, [](const std::string& good) { return good.substr(0, good.size() / 2); }, 2},
    {"PilotFileCutBeforeItsLastByte", false,
     [](const std::string& good) { return good.substr(0, good.size() - 1); }, 2},
    {"PilotFileOfGarbage", false, [](const std::string&) { return std::string(400, '\xa5'); }, 2},
    {"EmptyPilotFile", false, [](const std::string&) { return std::string(); }, 2},
    {"SettingsWithALineOfGarbage", true,
     [](const std::string& good) { return good + std::string("\x01\xff garbage=\n", 12) + "\"AutoGear\"=dword:1\n"; }, 2},
    {"SettingsCutInsideAValue", true,
     [](const std::string& good) { return good + "\"CmdMap\"=hex:01,02,\\\n  03,"; }, 2},
    {"SettingsOfBinaryGarbage", true,
     [](const std::string&) { return std::string(kBinaryGarbage, sizeof kBinaryGarbage - 1); }, 1},
};

// A damaged file: the program starts, says which file it could
// not read, runs on the defaults (the pilot "ace" is listed, its results
// cleared), and keeps the damaged file: a pilot file written over by the
// pilot's Enter, or the settings rewritten at the exit, leaves it beside the
// new one, byte for byte.
void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

class DamagedUserFile : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedUserFile, IsReportedAndKeptAndTheGameRunsOnDefaults) {
  const Damage& damage = GetParam();
  TestTempDir mirror;
  MirrorRunTree(mirror.path());
  const std::filesystem::path saved = mirror.path() / "game" / "SavedGames", pilot = saved / "ace.000";
  const std::filesystem::path settings = mirror.path() / kUserSettings;
  std::filesystem::create_directories(saved);
  std::filesystem::create_directories(settings.parent_path());
  const std::string good_pilot = pilotFileBytes(mirror.path());
  const std::string damaged = damage.bytes(damage.settings ? kGoodSettings : good_pilot);
  std::ofstream(pilot, std::ios::binary) << (damage.settings ? good_pilot : damaged);
  std::ofstream(settings, std::ios::binary) << (damage.settings ? damaged : kGoodSettings);
  std::ofstream(settings.parent_path() / "HKEY_LOCAL_MACHINE.reg") << "; HKEY_LOCAL_MACHINE\n";

  InputScript s = pilotAndOption();
  s.Click(11000, kMenuNewGame).Click(12500, kNewGameMainMenu).Click(14000, kMenuQuit);
  g_run.each_pass = recordPilots;
  std::string errors;
  const std::string road = roadInChild(mirror.path(), s, Fight::None, &errors);
  g_run.each_pass = nullptr;
  EXPECT_NE(road.find("exit code 0 threads 1"), std::string::npos) << road;
  EXPECT_EQ(statesOf(road).find("options, skill item " + std::to_string(damage.skill_item)),
            statesOf(road).find("options"))
      << road;
  EXPECT_NE(road.find("pilots ace name ace"), std::string::npos) << road;
  // The first mission only when nothing of the pilot's win could be read.
  EXPECT_NE(road.find(damage.settings ? "missions of ace: C1-M1 Patrol and Strike | C1-M5 (not yet won)\n"
                                      : "missions of ace: C1-M1 (not yet won)\n"),
            std::string::npos)
      << road;
  const std::filesystem::path file = damage.settings ? settings : pilot;
  const std::string shown = damage.settings ? file.string() : "SavedGames/ace.000";
  EXPECT_NE(errors.find("kelvo: " + shown + ": damaged"), std::string::npos) << errors;
  EXPECT_NE(errors.find("kelvo: " + shown + ": damaged: kept as " + shown + ".damaged"), std::string::npos) << errors;
  EXPECT_EQ(fileText(file.string() + ".damaged"), damaged);
  EXPECT_EQ(fileText(file).find("garbage"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(PlayerRoad, DamagedUserFile, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

// The fast start flown to a crash, the console's "health" that puts the
// jet back in the air on a life of the mission's, then the paused mission's
// restart: the output log tells each, one line apiece, among the launches
// and the crash.
int crashRespawnRestart(const std::filesystem::path& mirror) {
  ProgramChildStart(mirror);
  Vantir2App app;
  auto frames = [&](int n) { return ProgramFramesPastLoadout(app, n); };
  if (!ProgramFastStartToDeck(app) || !g_player_vehicle) return 10;
  ProgramPressKey(frames, kSpace);
  // The jet is the stroke's until it lets go.
  for (int i = 0; i < 30 * 5 && g_player_vehicle->state != VEHICLE_LIVE; ++i)
    if (!frames(1)) return 11;
  // The nose held down off the catapult puts the jet into the sea.
  platDIScriptKey(kNoseDown, true);
  for (int i = 0; i < 30 * 15 && g_player_vehicle->state != VEHICLE_DEAD; ++i)
    if (!frames(1)) return 11;
  platDIScriptKey(kNoseDown, false);
  if (g_player_vehicle->state != VEHICLE_DEAD) return 12;
  DebugRestoreHealth();
  if (g_player_vehicle->state != VEHICLE_LIVE || !frames(30)) return 13;
  ProgramPressKey(frames, kEscape);
  CMainMenuScreen* menu = g_main_menu_state.Current();
  if (app.GetCurrentState() != &g_main_menu_state || !menu) return 14;
  menu->restart_mission.OnClick();
  if (!frames(30) || app.GetCurrentState() != &app.in_game_state) return 15;
  ProgramPressKey(frames, kSpace);
  if (!frames(120)) return 16;
  app.ExitInstance();
  return 0;
}

TEST(PlayerRoad, ARespawnAndARestartOfTheMissionEachWriteOneLineToTheLog) {
  TestTempDir mirror;
  MirrorRunTree(mirror.path());
  EXPECT_EXIT(std::_Exit(crashRespawnRestart(mirror.path())), ::testing::ExitedWithCode(0), "");
  const std::string story = missionEvents(fileText(mirror.path() / "game" / "kelvo.out"));
  // Three lives: one in use from the load, one taken by the respawn; the
  // restart starts again from the file's.
  EXPECT_EQ(story,
            "launch: the player leaves the catapult\n"
            "crash: the player hits the ground or the sea\n"
            "respawn: the player flies again, spare lives 1\n"
            "restart: the mission starts again, spare lives 2\n"
            "launch: the player leaves the catapult\n")
      << story;
}

}  // namespace player_road_test
