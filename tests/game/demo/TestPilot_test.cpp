// The first mission flown whole by the test pilot in the program: a child
// process in a mirror of the run tree, the fast start, the program's own
// repeatable run (every frame a thirtieth of a second on the manual clock,
// the generator from one fixed value), every effect on the game through the
// player's stick, keys and mouse, recorded as the program records a player.
// The pilot shoots the patrol down and strafes the bunker, and the mission
// is won by those hits; it orbits until the clock runs out; or it dives into
// the sea. What the child saw is written to the mirror and read here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "game/app/FlightTape.h"
#include "game/frontend/Debrief.h"
#include "game/mission/Mission.h"
#include "game/mission/PilotFile.h"
#include "game/settings/Settings.h"
#include "game/vehicles/CameraViews.h"
#include "game/vehicles/LandingApproach.h"
#include "game/vehicles/PlayerPlacement.h"
#include "game/vehicles/PlayerSetup.h"
#include "game/vehicles/Vehicles.h"
#include "game/world/MissionStats.h"
#include "mission_archive.h"
#include "platform/plat_inputrecord.h"
#include "platform/plat_inputscript.h"
#include "program_child.h"
#include "qClass/kwTransform.h"
#include "recorded_flight.h"
#include "test_pilot.h"
#include "test_repeatable_run.h"
#include "test_run_mirror.h"
#include "test_temp_dir.h"

namespace test_pilot_test {

namespace fs = std::filesystem;

enum : int { kFlown = 0, kNoFlight = 2, kProgramEnded = 3 };

// A stick for the pilot: the input script attaches a scripted joystick for
// an axis line, before the program's input starts.
void withStick(const fs::path& mirror) {
  std::ofstream(mirror / "keys.txt", std::ios::app) << InputScript().Stick(0).Text();
}

// The command line the flight runs with; its recording's first line keeps
// the options.
const char* const kCommandLine[] = {"kelvo", "--fast-start", "--software"};
constexpr int kCommandWords = 3;

// What the child read at the end, a "name value" line each.
class Record {
 public:
  template <class T>
  void Put(const char* name, const T& value) {
    out_ << name << ' ' << value << '\n';
  }
  void Close(const fs::path& to) { std::ofstream(to) << out_.str(); }

 private:
  std::ostringstream out_;
};

// The flight in this (child) process, run as the program's own loop runs a
// recorded flight (repeatable, its input recorded and its tape kept): the
// road to the deck, then the pilot until the debrief has shown for a second
// or `seconds` have passed; then the road out through the main menu's Quit.
// On the new-game road (`road`) the program starts without the fast start
// and the input script takes it there as a new player goes: the
// introduction skipped, New Game, a pilot's name, Start, the briefing; the
// pages, which leave the clock alone, are given a frame's time each by the
// repeatable run's end of pass.
int fly(const fs::path& mirror, PilotPlan plan, int seconds, bool road = false) {
  ProgramChildStart(mirror);
  const int words = road ? kCommandWords - 1 : kCommandWords;
  const char* const road_line[] = {kCommandLine[0], kCommandLine[2]};
  const char* const* line = road ? road_line : kCommandLine;
  std::string options;
  for (int i = 1; i < words; ++i) options += std::string(i > 1 ? " " : "") + line[i];
  platInputRecordOpen((mirror / "recording.txt").c_str(), options, kRunRandomStart);
  FlightTapeOpen((mirror / "tape.txt").c_str());
  Vantir2App app;
  std::string error;
  if (!ParseOptions(words, line, &app.options, &error) || !app.InitInstance()) return kNoFlight;
  const auto pass = [&] { return ProgramFrames(app, 1); };
  // The deck offers the loadout page, over the flight: its Takeoff. Back
  // on the deck from a landing the pilot stays on the loadout page.
  ProgramTakeoff takeoff;
  bool stay = false;
  const auto leaveLoadout = [&] { return takeoff.BeforePass(!stay); };
  // The states on the way, each once where it follows another.
  std::string road_states, last_state;
  for (int i = 0; i < 100000 && app.in_game_state.flight_seconds <= 0; ++i) {
    leaveLoadout();
    if (!pass()) return kProgramEnded;
    const std::string state = ProgramStateName(app);
    if (state != last_state) road_states += (road_states.empty() ? "" : ", ") + state;
    last_state = state;
  }
  // A named pilot: the won mission's result is kept in the pilot's file. (A
  // fast start names none, so the recording's replay keeps no file.)
  SetPlayerName("ace");
  TestPilot pilot(plan);
  Record record;
  int debrief_frames = 0, view_after_crash = -1, loadout_frames = 0;
  bool loss_animation = false;
  for (int i = 0; i < seconds * 30 && debrief_frames < 30 && loadout_frames < 30; ++i) {
    stay = pilot.phase() == TestPilot::Phase::Landed;
    if (leaveLoadout()) {
      loadout_frames += stay;
    } else if (app.GetCurrentState() == &app.in_game_state) {
      pilot.Fly();
    }
    if (!pass()) return kProgramEnded;
    // The jet stands dead on the deck until the flight begins.
    if (pilot.phase() != TestPilot::Phase::Deck && g_player_vehicle && g_player_vehicle->state == VEHICLE_DEAD &&
        view_after_crash < 0)
      view_after_crash = GetViewType();
    loss_animation |= g_player_mission.loss_run != nullptr;
    if (app.GetCurrentState() == &g_debrief_state) ++debrief_frames;
  }
  record.Put("road", road_states);
  record.Put("takeoff_clicked", takeoff.Clicked());
  record.Put("won", g_mission.won);
  record.Put("debrief", debrief_frames > 0);
  if (CDebriefScreen* page = g_debrief_state.Page(); page && debrief_frames > 0)
    record.Put("debrief_enemy_aircraft", page->counts[0].Text());
  record.Put("enemy_aircraft_down", GetKillCount(KILL_AIR, 1, 0) + GetKillCount(KILL_AIR, 1, 1));
  record.Put("enemy_aircraft_by_player", GetKillCount(KILL_AIR, 1, 1));
  record.Put("score", GetScore());
  CMission saved;
  if (saved.LoadPilot()) {
    const MissionResult& r = saved.pilot_status.results[PilotResultIndex(1, 1)];
    record.Put("pilot_completed", r.completed);
    record.Put("pilot_score", r.score);
  }
  record.Put("missiles_fired", pilot.missiles_fired());
  record.Put("view_after_crash", view_after_crash);
  record.Put("loss_animation", loss_animation);
  // What each vehicle down is worth: a thousand points a point of the
  // health it started with.
  for (CVehicle* v = g_vehicle_list.first; v; v = v->next)
    if (v != g_player_vehicle && v->state == VEHICLE_DEAD)
      record.Put(("worth_" + v->node_name).c_str(), static_cast<int>(v->health_max * 1000));
  record.Put("jet_alive", g_player_vehicle && g_player_vehicle->state != VEHICLE_DEAD);
  record.Put("landed", pilot.phase() == TestPilot::Phase::Landed);
  record.Put("loadout_open", loadout_frames);
  if (const CVehicle* jet = g_player_vehicle) {
    // Where the landing left the jet, beside the landing zone's spot.
    Vec3 spot = {0, 0, 0};
    if (g_setup.landing_vector1) kwNodeGetWorldPosition(g_setup.landing_vector1, &spot);
    record.Put("off_spot", std::hypot(jet->position.x - spot.x, jet->position.z - spot.z));
    record.Put("speed", std::sqrt(jet->velocity.x * jet->velocity.x + jet->velocity.y * jet->velocity.y +
                                  jet->velocity.z * jet->velocity.z));
    record.Put("surface", jet->surface_class);
    record.Put("catapult_launched", jet->catapult_launched);
  }
  record.Put("approach_valid", g_approach_valid);
  record.Put("approach_target", g_approach_target != nullptr);
  record.Put("approach_site", g_approach_site_name[0] ? g_approach_site_name : "(none)");
  record.Put("approach_zone_is_the_carrier", g_approach_lz_node && g_approach_lz_node == ResolveNodePath({"pilotjet_00"}));
  record.Put("gear_down", g_player_vehicle && g_player_vehicle->gear_down);
  record.Close(mirror / "record.txt");
  std::ofstream(mirror / "pilot.txt") << pilot.Log();
  // Out as the player leaves: the debrief's Main Menu, the confirmation's
  // Yes, the menu's Quit; the program ends itself.
  if (debrief_frames > 0) {
    InputScript out;
    out.Click(0, kDebriefMainMenu).Click(1500, kConfirmYes).Click(3000, kMenuQuit);
    platInputScriptAdd(out.Text(), "the road out", platTimeMicros());
    for (int i = 0; i < 3000 && pass(); ++i) {
    }
  }
  std::fflush(stdout);
  platShutdown();
  FlightTapeClose();
  return kFlown;
}

struct Flight {
  std::map<std::string, std::string> values;
  std::string events;  // the output log's mission lines
  std::string pilot;   // what the pilot did
  std::string recording, tape;  // the input as recorded, the flight's tape
  std::string Value(const std::string& name) const {
    const auto at = values.find(name);
    return at == values.end() ? "(none)" : at->second;
  }
  int Number(const std::string& name) const { return std::atoi(Value(name).c_str()); }
  bool Has(const std::string& event) const { return events.find(event) != std::string::npos; }
};

// The flight in a child process in a fresh mirror, the mirror prepared by
// `prepare` first.
template <class Prepare>
Flight flyInChild(PilotPlan plan, int seconds, Prepare prepare, bool road = false) {
  TestTempDir mirror;
  MirrorRunTree(mirror.path());
  withStick(mirror.path());
  prepare(mirror.path());
  EXPECT_EXIT(std::_Exit(fly(mirror.path(), plan, seconds, road)), ::testing::ExitedWithCode(kFlown), "");
  Flight f;
  std::ifstream record(mirror.path() / "record.txt");
  for (std::string line; std::getline(record, line);) {
    const size_t space = line.find(' ');
    if (space != std::string::npos) f.values[line.substr(0, space)] = line.substr(space + 1);
  }
  // The output log, where the mission's events are told.
  std::ifstream out(mirror.path() / "game" / "kelvo.out");
  for (std::string line; std::getline(out, line);)
    if (line.rfind("mission ", 0) == 0) f.events += line + '\n';
  f.pilot = MissionSourceText(mirror.path() / "pilot.txt");
  f.recording = recorded_flight::readAll(mirror.path() / "recording.txt");
  f.tape = recorded_flight::readAll(mirror.path() / "tape.txt");
  return f;
}
Flight flyInChild(PilotPlan plan, int seconds) {
  return flyInChild(plan, seconds, [](const fs::path&) {});
}

// The output log's kills by the player: victim and weapon, a line each.
std::string killsByThePlayer(const std::string& events) {
  std::istringstream in(events);
  std::string kills;
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find("kill: ");
    if (at == std::string::npos || line.find(" by the player with ") == std::string::npos) continue;
    const std::string what = line.substr(at + 6);
    kills += what.substr(0, what.find(' ')) + " with " + what.substr(what.rfind(' ') + 1) + '\n';
  }
  return kills;
}

// The patrol circuit's aircraft.
constexpr const char* kPatrol[] = {"fighter_a_01", "fighter_a_02", "heli_a_01"};

// Each of the patrol's aircraft falls to a missile or the cannon the pilot
// fired, and the bunker to the cannon; nothing else brings one down.
TEST(TestPilot, ThePatrolAndTheBunkerFallToThePilotsMissilesAndCannon) {
  const Flight f = flyInChild(PilotPlan::Fight, 600);
  const std::string story = f.events + f.pilot;
  const std::string kills = killsByThePlayer(f.events);
  for (const char* name : kPatrol) {
    const size_t at = kills.find(std::string(name) + " with ");
    ASSERT_NE(at, std::string::npos) << name << "\n" << story;
    const std::string weapon = kills.substr(at, kills.find('\n', at) - at);
    EXPECT_TRUE(weapon.ends_with("SR4") || weapon.ends_with("LR7") || weapon.ends_with("GUN")) << weapon;
  }
  EXPECT_NE(kills.find("bam_healthy with GUN"), std::string::npos) << story;
  EXPECT_FALSE(f.Has("crash: fighter") || f.Has("crash: heli")) << story;
  EXPECT_GT(f.Number("missiles_fired"), 0);
}

// The mission is won by those hits alone: the objectives complete, the
// kill counters and the debrief's column count the aircraft the pilot shot
// down, and the pilot's file keeps the mission as won with their score.
TEST(TestPilot, TheMissionIsWonByItsHitsAndTheDebriefAndPilotFileCountThem) {
  const Flight f = flyInChild(PilotPlan::Fight, 600);
  const std::string story = f.events + f.pilot;
  ASSERT_EQ(f.Value("won"), "1") << story;
  EXPECT_TRUE(f.Has("objective 1 complete") && f.Has("objective 2 complete")) << story;
  EXPECT_TRUE(f.Has("the debrief: mission won")) << story;
  int aircraft = 0, score = 0;
  const std::string kills = killsByThePlayer(f.events);
  for (const char* name : kPatrol)
    if (kills.find(std::string(name) + " with ") != std::string::npos)
      ++aircraft, score += f.Number(std::string("worth_") + name);
  EXPECT_EQ(aircraft, 3) << story;
  EXPECT_EQ(f.Number("enemy_aircraft_by_player"), aircraft);
  EXPECT_EQ(f.Number("enemy_aircraft_down"), aircraft);
  EXPECT_EQ(f.Value("debrief"), "1");
  EXPECT_EQ(f.Number("debrief_enemy_aircraft"), aircraft);
  EXPECT_GT(score, 0);
  EXPECT_EQ(f.Number("score"), score);
  EXPECT_EQ(f.Value("pilot_completed"), "1");
  EXPECT_EQ(f.Number("pilot_score"), score);
  EXPECT_EQ(f.Value("jet_alive"), "1");

  // The win's recording, replayed by the program as built, flies the same
  // flight: its tape and its log are the pilot's. It is the kept winning
  // flight; KELVO_UPDATE_GOLDEN=1 keeps this one.
  const recorded_flight::FlightRun replay =
      recorded_flight::runProgram(f.recording, recorded_flight::recordedOptions(f.recording), false, 900000);
  ASSERT_EQ(replay.exit_code, 0) << replay.errors;
  EXPECT_EQ(replay.tape, f.tape);
  EXPECT_EQ(replay.events, f.events);
  EXPECT_NE(replay.events.find("the debrief: mission won"), std::string::npos) << replay.events;
  if (recorded_flight::updating()) {
    const std::string base = (recorded_flight::kFlights / "won").string();
    recorded_flight::writeAll(base + ".input", f.recording);
    recorded_flight::writeAll(base + ".tape", replay.tape);
    recorded_flight::writeAll(base + ".events", replay.events);
    recorded_flight::writeAll(base + ".pilot", replay.pilot);
  }
}

// A mission of half a minute: the pilot, off the catapult with the gear
// up, circles above the carrier, alive, until the clock ends the mission,
// which is lost and not kept as won.
TEST(TestPilot, OrbitingTheCarrierTheCountdownRunsOutAndTheMissionIsLost) {
  const Flight f = flyInChild(PilotPlan::Orbit, 90, [](const fs::path& mirror) {
    const std::string shipped = MissionSourceText(KELVO_SOURCE_DIR "/data/c1/m01/qrdr/objectives.qrd");
    ReplaceMissionArchive(mirror, MissionTextReplaced(shipped, "MISSION_TIMER 1200", "MISSION_TIMER 30"));
  });
  const std::string story = f.events + f.pilot;
  EXPECT_TRUE(f.Has("the mission's time ran out")) << story;
  EXPECT_TRUE(f.Has("the debrief: mission lost")) << story;
  EXPECT_EQ(f.Value("won"), "0");
  EXPECT_EQ(f.Value("jet_alive"), "1") << story;
  EXPECT_EQ(f.Value("gear_down"), "0") << story;
  EXPECT_TRUE(f.Has("launch: the player leaves the catapult")) << story;
  EXPECT_FALSE(f.Has("crash: the player")) << story;
  EXPECT_NE(f.Value("pilot_completed"), "1");
}

// Nosed into the sea after the climb: the crash, the watching camera over
// the wreck, the loss animation, and the debrief of a lost mission.
TEST(TestPilot, DivingIntoTheSeaShowsTheCrashAndTheLossAndTheDebriefSaysLost) {
  const Flight f = flyInChild(PilotPlan::Dive, 90);
  const std::string story = f.events + f.pilot;
  EXPECT_TRUE(f.Has("crash: the player hits the ground or the sea")) << story;
  EXPECT_EQ(f.Number("view_after_crash"), VIEW_WATCH) << story;
  EXPECT_EQ(f.Value("loss_animation"), "1");
  EXPECT_TRUE(f.Has("the debrief: mission lost, the jet crashed")) << story;
  EXPECT_EQ(f.Value("debrief"), "1");
  EXPECT_EQ(f.Value("won"), "0");
  EXPECT_NE(f.Value("pilot_completed"), "1");
}

// Out east eight kilometres, then back by the HUD's landing-zone
// marker on the carrier, round to the deck's line astern, down its glide
// with the gear and flaps down and slow: the wires catch the jet and the
// landing sets it at rest on the carrier's landing spot, the approach
// forgotten and the loadout page open for the rearming. Nothing crashes.
TEST(TestPilot, BackByTheHudsMarkerTheWiresCatchTheJetAndItRearmsOnTheLandingSpot) {
  const Flight f = flyInChild(PilotPlan::Land, 600);
  const std::string story = f.events + f.pilot;
  EXPECT_TRUE(f.Has("launch: the player leaves the catapult")) << story;
  EXPECT_NE(f.pilot.find("turning back"), std::string::npos) << story;
  ASSERT_EQ(f.Value("landed"), "1") << story;
  EXPECT_GT(f.Number("loadout_open"), 0) << story;
  EXPECT_EQ(f.Value("jet_alive"), "1") << story;
  EXPECT_EQ(f.Value("gear_down"), "1");
  EXPECT_EQ(f.Value("surface"), std::to_string(SURFACE_DECK));
  EXPECT_LT(std::atof(f.Value("off_spot").c_str()), 0.5) << story;
  EXPECT_EQ(f.Value("speed"), "0");
  EXPECT_EQ(f.Value("catapult_launched"), "0");
  EXPECT_EQ(f.Value("approach_valid"), "0");
  EXPECT_EQ(f.Value("approach_target"), "0");
  EXPECT_EQ(f.Value("approach_site"), "acarrier_01");
  EXPECT_EQ(f.Value("approach_zone_is_the_carrier"), "1");
  EXPECT_FALSE(f.Has("crash: the player")) << story;
  EXPECT_FALSE(f.Has("the debrief")) << story;
}

// A new player's first mission, from the main menu's New Game on: the
// pilot shoots the patrol down and the bunker, the mission is won by those
// hits, and the new pilot's file keeps it as won.
TEST(TestPilot, TheNewGameRoadsFirstMissionIsWonByANewPilotsHits) {
  const Flight f = flyInChild(
      PilotPlan::Fight, 600,
      [](const fs::path& mirror) {
        std::ofstream(mirror / "keys.txt", std::ios::app) << toTheDeck().Text();
      },
      true);
  const std::string story = f.events + f.pilot;
  // The briefing plays and loads the mission inside the mission start's
  // pass; the loadout opens over the flight, and its Takeoff leaves it.
  EXPECT_EQ(f.Value("road"), "introduction, main menu, new game, main menu, introduction, mission start, flight");
  EXPECT_EQ(f.Value("takeoff_clicked"), "1");
  const std::string kills = killsByThePlayer(f.events);
  for (const char* name : kPatrol) EXPECT_NE(kills.find(std::string(name) + " with "), std::string::npos) << story;
  EXPECT_NE(kills.find("bam_healthy with GUN"), std::string::npos) << story;
  ASSERT_EQ(f.Value("won"), "1") << story;
  EXPECT_TRUE(f.Has("the debrief: mission won")) << story;
  EXPECT_EQ(f.Value("pilot_completed"), "1");
  EXPECT_EQ(f.Value("jet_alive"), "1") << story;
}

}  // namespace test_pilot_test
