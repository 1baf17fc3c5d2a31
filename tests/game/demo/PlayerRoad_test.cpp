// The whole game as a new player takes it, in the program: one input script
// (keys, mouse moves and clicks on the platform's scripted input) played in a
// child process in a mirror of the run tree, every frame a thirtieth of a
// second on the manual clock. The introduction skipped by a key, the main
// menu, a new pilot typed on the new-game page, the first mission's briefing
// while it loads (on a loading thread), the loadout on the deck, the launch,
// the fight, the debrief, the second mission open to the pilot, an option
// changed and kept after a restart of the program, the About box, and the quit
// through the closing image; the mission also lost, and left by Escape and
// resumed. The states are recorded as the program enters them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/frontend/Briefing.h"
#include "game/frontend/Debrief.h"
#include "game/frontend/Dialogs.h"
#include "game/frontend/FrontendScreens.h"
#include "game/frontend/Loadout.h"
#include "game/frontend/Multiplayer.h"
#include "game/frontend/NewGame.h"
#include "game/frontend/Options.h"
#include "game/mission/PilotFile.h"
#include "game/world/MissionStats.h"
#include "game/world/World.h"
#include "platform/plat_ddraw.h"
#include "platform/plat_dinput.h"
#include "program_child.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qReader/CQarFile.h"
#include "qVideo/qVideo.h"
#include "test_golden_png.h"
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

// What a variant does besides its script, frame by frame.
enum class Fight { None, Won };

struct RoadRun {
  RoadRecord* record = nullptr;
  bool clock_moved = false;  // the frame time was taken in this pass
  QimgRgba briefing;         // its last frame
};
RoadRun g_run;

// The patrol circuit's farthest fighter from the player, on the ground plane.
float patrolDistance() {
  float far = 0;
  for (CVehicle* v = g_vehicle_list.first; v && g_player_vehicle; v = v->next)
    if (v->group == 1 && v->state != VEHICLE_DEAD && v->type_name == "fighter_a")
      far = std::max(far, std::hypot(v->position.x - g_player_vehicle->position.x,
                                     v->position.z - g_player_vehicle->position.z));
  return far;
}

// Aiming by script is impractical: once the patrol has come 400 units closer
// than it was at the catapult, the patrol circuit's aircraft (route net 1)
// are destroyed through their own damage handler and the ground target's
// healthy part goes, as the whole-mission test does.
class WinningFight {
 public:
  void Frame() {
    CVehicle* jet = g_player_vehicle;
    if (done_ || !jet || !g_mission.loaded) return;
    if (at_catapult_ < 0 && jet->catapult_launched) at_catapult_ = patrolDistance();
    if (at_catapult_ < 0 || patrolDistance() > at_catapult_ - 400) return;
    done_ = true;
    g_run.record->Line("the patrol comes: destroyed");
    for (CVehicle* v = g_vehicle_list.first; v; v = v->next)
      if (v->state == VEHICLE_AI && v->group == 1) OnVehicleHit(v, nullptr, nullptr, 1e6f);
    if (Node* target = kwListFindNode(KW_LIST_ALL, "bam_healthy")) kwNodeSetActive(target, 0);
  }

 private:
  float at_catapult_ = -1;
  bool done_ = false;
};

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
  // The generator from one fixed value, so that each run takes the same
  // course; the frame time below instead of the fixed one.
  MakeRunRepeatable();
  RoadRecord record(mirror);
  g_run.record = &record;
  // The frame time from the clock, at the timer's scale, one frame a call.
  vantir2_calls.qUtlTimerUpdate = [] {
    platClockAdvance(kRunFrameMicros);
    g_run.clock_moved = true;
    qUtlTimerUpdate();
    if (BriefingIsRunning()) {
      g_run.record->State("briefing");
      g_run.briefing = screenShot();
    }
    return qutl_frame_time;
  };
  // The mission loads on a worker thread, as in a window. Joined before the
  // briefing's next frame, it leaves the frames and the clock the same on a
  // slow machine.
  g_briefing_host.threaded = 1;
  g_briefing_host.start_worker = [](void (*body)(void*), void* arg) {
    std::thread(body, arg).join();
    g_run.record->Line("the mission loaded on its thread");
    return true;
  };
  g_briefing_host.join_worker = [] {};
  g_dialog_host.before_pump = [](CDlgCmn* dialog, int) {
    g_run.clock_moved = true;  // the dialog's wait moves the clock
    if (dialog->template_id == 103) g_run.record->State("about box");
  };
  Vantir2App app;
  RoadRecord::start_us = platTimeMicros();
  if (!app.InitInstance()) return kNoStart;
  WinningFight winning;
  int result = -1, state_frames = 0, flight_frames = -1;
  std::string last;
  bool ended = false, in_flight = false, menu_shot = false;
  for (int pass = 0; pass < 6000 && !ended; ++pass) {
    g_run.clock_moved = false;
    ended = app.RunPass(&result);
    // The pages take their frame time from the clock without moving it.
    if (!g_run.clock_moved) platClockAdvance(kRunFrameMicros);
    if (ended) break;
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
    if (fight == Fight::Won) winning.Frame();
    // Screenshots and values a few frames into a state.
    state_frames = state == last ? state_frames + 1 : 0;
    last = state;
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
    if (state == "flight" && g_player_vehicle && g_player_vehicle->catapult_launched &&
        g_player_vehicle->state == VEHICLE_LIVE && ++flight_frames == 60)
      record.Shot("flight", screenShot());
  }
  if (!g_run.briefing.rgba.empty()) record.Shot("briefing", g_run.briefing);
  record.Line("exit code " + std::to_string(result) + " threads " + std::to_string(ProgramThreads()));
  record.Close();
  g_briefing_host = BriefingHost{};
  g_dialog_host = DialogHost{};
  if (!ended) return kNoEnd;
  if (result != 0) return kExitCode;
  return ProgramThreads() == 1 ? kEnded : kThreadsLeft;
}

// The variant run in a child process in the mirror; what it recorded.
std::string roadInChild(const std::filesystem::path& mirror, const InputScript& script, Fight fight) {
  EXPECT_EXIT(std::_Exit(playRoad(mirror, script.Text(), fight)), ::testing::ExitedWithCode(kEnded), "");
  std::ifstream in(mirror / "road.txt");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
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

std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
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

// Won: two missiles off the rail at the ship the HUD offers first, the patrol
// coming at the jet, the objectives decided and the debrief; its main menu
// and the confirmation; the new-game page now lists the second mission; the
// options page's enemy skill one step on, back, the About box by its key and
// its OK, and the quit through the closing image. A second start of the
// program shows the skill as it was left.
TEST(PlayerRoad, ANewPlayerWinsTheFirstMissionOpensTheSecondChangesAnOptionAndQuits) {
  TestTempDir mirror;
  MirrorRunTree(mirror.path());
  InputScript s = toTheCatapult();
  climbOut(s);
  s.Key(21000, kStation2).Key(21800, kFireMissile).Key(23200, kFireMissile);
  s.Click(32000, kDebriefMainMenu).Click(33500, kConfirmYes);
  s.Click(35000, kMenuNewGame).Click(36500, kNewGameMainMenu);
  s.Click(38000, kMenuConfigure).Click(39500, kOptionsSkill).Click(41000, kOptionsBack);
  s.Key(42500, kPause).DialogClick(44000, kAboutOk).Click(45500, kMenuQuit);
  const std::string road = roadInChild(mirror.path(), s, Fight::Won);

  // Each state the program passes through, one a pass: the start from the
  // new-game page pops down to the introduction first; the confirmation's
  // yes puts the main menu over it, so the quit shows it for one pass.
  EXPECT_EQ(statesOf(road),
            "introduction, main menu, new game, main menu, introduction, mission start, briefing, flight, loadout, "
            "flight, debrief, confirmation, main menu, new game, main menu, options, skill item 1, options, skill "
            "item 2, main menu, about box, main menu, confirmation, closing image, quit")
      << road;
  // The key skips the introduction, and the stand-by sequence after it
  // plays: the two take 4.6 s without it.
  EXPECT_GT(timeOf(road, "state main menu"), 1500) << road;
  EXPECT_LT(timeOf(road, "state main menu"), 2500) << road;
  EXPECT_NE(road.find("the mission loaded on its thread"), std::string::npos) << road;
  EXPECT_NE(road.find("debrief \"Mission Accomplished\" enemy aircraft 3 of 3 missiles 2 of 2"), std::string::npos)
      << road;
  EXPECT_NE(road.find("missions of ace: C1-M1 Patrol and Strike | C1-M5 (not yet flown)"), std::string::npos) << road;
  EXPECT_NE(road.find("exit code 0 threads 1"), std::string::npos) << road;
  // The screens along the road, loosely: lit, in many colours, the HUD's
  // green over the flight.
  for (const char* name : {"menu", "briefing", "flight", "debrief"}) {
    const ShotFigures f = shotOf(road, name);
    EXPECT_GE(f.lit_percent, 60) << name << "\n" << road;
    EXPECT_GE(f.colours, 40) << name << "\n" << road;
  }
  EXPECT_GE(shotOf(road, "flight").green, 300) << road;
  EXPECT_LT(shotOf(road, "menu").green, 50) << road;
  keepShotsOnFailure(mirror.path());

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
            "flight, debrief, confirmation, main menu, confirmation, closing image, quit")
      << road;
  EXPECT_NE(road.find("debrief \"Mission Failed\" enemy aircraft 0 of 0 missiles 0 of 0"), std::string::npos) << road;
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
            "flight, main menu, flight, main menu, flight, confirmation, main menu, confirmation, closing image, quit")
      << road;
  // The flights, in order: the deck before the loadout, the launch up to
  // Escape, the resumed one, which went on, live, and the pass between the
  // menu and the confirmation.
  const std::vector<JetLeg> legs = jetLegs(road);
  ASSERT_EQ(legs.size(), 4u) << road;
  const JetLeg& resumed = legs[2];
  EXPECT_TRUE(resumed.from_live && resumed.to_live) << road;
  EXPECT_GT(resumed.Length(), 40.0f) << road;
  EXPECT_NE(road.find("exit code 0 threads 1"), std::string::npos) << road;
}

}  // namespace player_road_test
