// The first demo mission flown whole in the program, each case in a child
// process in a mirror of the run tree: the start, the mission's load, the
// launch from the catapult, the enemy's wake and attack, the objectives'
// decision (the win by the test pilot's missiles and cannon), the end
// animation and the debrief page, the restart from it, and the landing lamp
// on an approach to the carrier; and the world in play: the fighters' attacks, the helicopter's climb, the bridge's soil
// and fall, the shadow, the wandering warning, the carrier landing's spot,
// the gun ray and a tank set down off its road rejoining its net, with what
// the set-up fills for them; on a virtual clock (the platform's manual clock
// moves one fixed frame time a frame, and every wait of the loading road
// advances it), so a slow machine flies the same mission.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "game/ai/RouteGraph.h"
#include "game/app/Vantir2App.h"
#include "game/app/Vantir2Calls.h"
#include "game/app/Vantir2Menu.h"
#include "game/flight/VehicleParts.h"
#include "game/frontend/Debrief.h"
#include "game/frontend/Loadout.h"
#include "game/hud/CHud.h"
#include "game/hud/Hud.h"
#include "game/mission/Mission.h"
#include "game/mission/MissionCalls.h"
#include "game/mission/MissionContent.h"
#include "game/mission/MissionTimer.h"
#include "game/mission/PilotFile.h"
#include "game/settings/Settings.h"
#include "game/vehicles/CameraViews.h"
#include "game/vehicles/LandingApproach.h"
#include "game/vehicles/PlayerPlacement.h"
#include "game/mission/VehicleDriver.h"
#include "game/vehicles/VehicleMove.h"
#include "game/vehicles/PlayerSetup.h"
#include "game/vehicles/VehicleMotion.h"
#include "game/weapons/Weapons.h"
#include "game/world/MissionStats.h"
#include "game/world/World.h"
#include "platform/plat_ddraw.h"
#include "platform/plat_dinput.h"
#include "platform/plat_inputscript.h"
#include "platform/plat_time.h"
#include "platform/plat_window.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwTransform.h"
#include "qDEClient/qDEClient.h"
#include "qEffect/qEffAnim.h"
#include "qEffect/qEffAnimRun.h"
#include "qMath/qMath.h"
#include "qModel/kModMaterial.h"
#include "qUtil/qUtlRandom.h"
#include "qUtil/qUtlTimer.h"
#include "qWeapon/qWeapon.h"
#include "mission_archive.h"
#include "program_child.h"
#include "test_golden_png.h"
#include "test_pilot.h"
#include "test_repeatable_run.h"
#include "test_run_mirror.h"
#include "test_temp_dir.h"

namespace demo_mission_test {

constexpr int kSpace = 57;
constexpr int kFramesPerSecond = 30;
// The countdown case's time limit in the mission's file: short, so that it
// runs out before the fight.
constexpr float kShortCountdown = 30.0f;

// How the case ends the fight once the enemy wakes.
enum class Ending { EnemiesAndTargetDestroyed, CarrierDestroyed, CountdownRunsOut };

struct MissionCase {
  const char* name;
  Ending ending;
  bool won;
  // The debrief page's values read and the pilot named, the restart left on
  // the deck; else the restarted mission is launched again.
  bool debrief_page = false;
};
void PrintTo(const MissionCase& c, std::ostream* os) { *os << c.name; }

// The child's exit codes: each names the step that failed.
enum Exit : int {
  kOk = 0,
  kNoStart = 2,
  kPassFailed = 3,
  kNoFlight = 4,
  kStationsEmpty = 5,
  kNoLaunch = 6,
  kAiAsleep = 7,
  kNoAttack = 8,
  kNoTarget = 9,
  kWrongOutcome = 10,
  kNotFinite = 11,
  kNoLaunchList = 12,
  kNoBridge = 13,
  kRoadWhole = 14,
  kNoRestart = 15,
  kNoSecondLaunch = 16,
  kNoLoadout = 17,
  kNoDebrief = 18,
  kDebriefCountsWrong = 19,
  kLampOnDeck = 20,
  kNoCarrierSite = 21,
  kLampNeverLit = 22,
  kLampWentOut = 23,
  kLampStaysLit = 24,
  kNoFirstText = 25,
  kFirstTextStays = 26,
  kNoSecondText = 27,
  kNoFighterAttack = 28,
  kAttackNeverFired = 29,
  kHeliHeldItsHeight = 30,
  kNoVehicle = 31,
  kTankRacedOverTheBridge = 32,
  kBridgeFellEarly = 33,
  kNoShadow = 34,
  kShadowDidNotTurn = 35,
  kWarnedInside = 36,
  kNoWarning = 37,
  kNotFilled = 38,
  kNoTurn = 39,
  kNoLanding = 40,
  kWrongSpot = 41,
  kNoMissileSelected = 42,
  kRayOfTheMissile = 43,
  kNoGunRay = 44,
  kScoreNotRecorded = 45,
  kNoRejoin = 46,
  kTankSkippedAVertex = 47,
  kTankNeverArrived = 48,
  kTankLeftTheRoad = 49,
  kApproachNotKept = 50,
  kApproachOutlivesTheLamp = 51,
};

// What happened, frame by frame: the mission's messages, each vehicle's
// death, the end and the restart, and at the close every vehicle's state in
// exact (hexadecimal) floats. Two runs of one case write the same file.
class MissionEventLog {
 public:
  void Watch(int frame) {
    const HudFlightReadout& r = HudGetFlightReadout();
    if (r.message_count != messages_) {
      messages_ = r.message_count;
      out_ << frame << " message " << r.last_text << '\n';
    }
    const int ended = g_mission.IsEnded(), won = g_mission.IsWon(), lost = g_mission.IsLost();
    if (ended != ended_ || won != won_ || lost != lost_) {
      ended_ = ended, won_ = won, lost_ = lost;
      out_ << frame << " mission ended " << ended << " won " << won << " lost " << lost << '\n';
    }
    int alive = 0;
    for (CVehicle* v = g_vehicle_list.first; v; v = v->next) alive += v->state != VEHICLE_DEAD;
    if (alive != alive_) {
      alive_ = alive;
      out_ << frame << " vehicles alive " << alive << '\n';
    }
  }
  void Note(int frame, const char* what) { out_ << frame << ' ' << what << '\n'; }
  // Every vehicle's state, exactly.
  void Snapshot() {
    char line[256];
    for (CVehicle* v = g_vehicle_list.first; v; v = v->next) {
      std::snprintf(line, sizeof line, "vehicle %d state %d at %a %a %a speed %a %a %a health %a\n", v->id,
                    static_cast<int>(v->state), v->position.x, v->position.y, v->position.z, v->velocity.x,
                    v->velocity.y, v->velocity.z, v->health);
      out_ << line;
    }
  }
  void Close(const std::filesystem::path& to) { std::ofstream(to) << out_.str(); }

 private:
  std::ostringstream out_;
  int messages_ = -1, ended_ = -1, won_ = -1, lost_ = -1, alive_ = -1;
};

MissionEventLog* g_log = nullptr;
int g_frame = 0;
int g_takeoffs = 0;  // the loadout page's takeoffs so far

// The program's frame in the in-game state, at the fixed frame time. The
// loadout page, which the aircraft's starts and rearming stops open, is left
// at once by its TAKEOFF button.
bool pass(Vantir2App& app) {
  int result = 0;
  const bool ok = app.RunPass(&result) == 0;
  // The repeatable run's pace, when the case runs one: a page's pass moves
  // the clock a frame.
  if (ok) app.AfterPass();
  if (CLoadoutScreen* loadout = g_loadout_state.Page(); loadout && loadout->active && !g_loadout_state.leaving) {
    loadout->takeoff.OnClick();
    ++g_takeoffs;
    if (g_log) g_log->Note(g_frame, "takeoff from the loadout");
  }
  if (g_log) g_log->Watch(++g_frame);
  return ok;
}

template <class Until>
bool flyUntil(Vantir2App& app, int seconds, Until until) {
  for (int i = 0; i < seconds * kFramesPerSecond; ++i) {
    if (until()) return true;
    if (!pass(app)) return false;
  }
  return until();
}

bool finite(const CVehicle* v) {
  const float parts[] = {v->position.x, v->position.y, v->position.z,
                         v->velocity.x, v->velocity.y, v->velocity.z, v->health};
  for (float p : parts)
    if (!std::isfinite(p)) return false;
  return true;
}

CVehicle* firstEnemy() {
  for (CVehicle* v = g_vehicle_list.first; v; v = v->next)
    if (v != g_player_vehicle && v->state == VEHICLE_AI && v->team > TEAM_ALLIED) return v;
  return nullptr;
}

bool enemyAttacksPlayer() {
  for (CVehicle* v = g_vehicle_list.first; v; v = v->next)
    if (v->state == VEHICLE_AI && v->team > TEAM_ALLIED &&
        (v->current_target.object == g_player_vehicle || v->target.object == g_player_vehicle))
      return true;
  return false;
}

// The trigger key held for a third of a second: the catapult on the deck.
// The loadout page takes the keys while it is open: a press it swallowed is
// made again after its takeoff.
void pressLaunch(Vantir2App& app) {
  for (int tries = 0; tries < 3; ++tries) {
    const int takeoffs = g_takeoffs;
    platDIScriptKey(kSpace, true);
    for (int i = 0; i < 10; ++i) pass(app);
    platDIScriptKey(kSpace, false);
    if (g_takeoffs == takeoffs) return;
    pass(app);
  }
}

// The jet 100 units away from the deck.
bool offTheDeck(const Vec3& deck) {
  if (!g_player_vehicle) return false;
  const float dx = g_player_vehicle->position.x - deck.x, dz = g_player_vehicle->position.z - deck.z;
  return dx * dx + dz * dz > 100.0f * 100.0f;
}

// The launch has woken the AI.
int aiAwake() {
  CVehicle* enemy = firstEnemy();
  return !enemy || enemy->ai_disabled ? kAiAsleep : kOk;
}

// The jet thrown off the deck and 100 units away from it, the AI awake.
int launchFrom(Vantir2App& app, const Vec3 deck) {
  pressLaunch(app);
  if (!flyUntil(app, 30, [&] { return offTheDeck(deck); })) return kNoLaunch;
  return aiAwake();
}

// The case's end of the fight, then the decision.
int endTheFight(Vantir2App& app, const MissionCase& c) {
  if (c.ending == Ending::CarrierDestroyed) {
    Node* healthy = ResolveNodePath({"acarrier_01", "healthy"});
    if (!healthy) return kNoTarget;
    kwNodeSetActive(healthy, 0);
  }
  // The win is decided in the pilot's fight, before this.
  const int seconds = c.ending == Ending::CountdownRunsOut ? static_cast<int>(kShortCountdown) + 5 : 30;
  if (!flyUntil(app, seconds, [] { return g_mission.IsEnded() != 0; })) return kWrongOutcome;
  if ((g_mission.won != 0) != c.won) return kWrongOutcome;
  if (c.ending != Ending::CountdownRunsOut && (g_mission.lost != 0) == c.won) return kWrongOutcome;
  if (c.ending == Ending::CountdownRunsOut) {
    // Lost by the clock alone, which ends the mission with neither flag: the
    // carrier stands and the player flies.
    Node* healthy = ResolveNodePath({"acarrier_01", "healthy"});
    if (g_mission.lost || g_mission_timer.GetRemaining() > 0 || !healthy || !(healthy->flags & KW_ACTIVE) || !g_player_vehicle ||
        g_player_vehicle->state == VEHICLE_DEAD)
      return kWrongOutcome;
  }
  for (CVehicle* v = g_vehicle_list.first; v; v = v->next)
    if (!finite(v)) return kNotFinite;
  // The demo has no destruction animation for the carrier, whose reset at
  // the restart would bring its part back: the case does it by hand.
  if (c.ending == Ending::CarrierDestroyed) kwNodeSetActive(ResolveNodePath({"acarrier_01", "healthy"}), 1);
  return kOk;
}

// The run in the mirror on the virtual clock, before the program is made.
void prepareRun(const std::filesystem::path& mirror) {
  std::filesystem::current_path(mirror / "game");
  setenv("XDG_RUNTIME_DIR", mirror.c_str(), 1);
  setenv("XDG_CONFIG_HOME", mirror.c_str(), 1);
  setenv("KELVO_INPUT_SCRIPT", (mirror / "keys.txt").c_str(), 1);
  // On the virtual clock: a bound on a run that hangs, never reached by one that flies.
  setenv("KELVO_QUIT_AFTER_MS", "900000", 1);
  platShutdown();
  platClockSetManual(true);
  g_mission = CMission{};
  MakeRunRepeatable();
}

// The program started and flown to the deck: the jet armed and placed from
// the mission's launch list. kOk or the step that failed.
int startMission(Vantir2App& app) {
  app.options.start = CMD_FAST_START;  // straight into the mission, past the menu
  if (!app.InitInstance()) return kNoStart;
  for (int i = 0; i < 100000 && app.in_game_state.flight_seconds <= 0; ++i)
    if (!pass(app)) return kPassFailed;
  // The script's keys have passed the loading wait; the rest is pressed here.
  platInputScriptClear();
  CVehicle* jet = g_player_vehicle;
  if (!jet || !g_mission.loaded) return kNoFlight;
  // The mission's stations: the cannon and the missiles on the pylons, and
  // again after a respawn from the mission's launch list.
  auto armed = [&] { return jet->loadout[0] >= 0 && jet->loadout[2] >= 0 && jet->pylons[0].rounds > 0; };
  if (!armed()) return kStationsEmpty;
  if (g_player_mission.launch.empty() || !PlacePlayerAtStart(g_player_mission.launch, 0)) return kNoLaunchList;
  RespawnPlayer(false, 0);
  if (!armed()) return kStationsEmpty;
  return kOk;
}

// The bridge of route net 2's road shot down by the test pilot's cannon, its
// dives on the deck: the road stays whole until the hits add up to the
// fall's damage, then its edge over the bridge is blocked. kOk or the step
// that failed; `fly` a frame of the pilot's flight, false once it ends.
template <class Frame>
int strafeTheBridge(Frame fly) {
  RouteGraph* road = FindRouteGraph(2);
  Node* deck = kwListFindNode(KW_LIST_ALL, "bridge_01_deck");
  if (!road || road->edges.size() < 3 || road->edges[2].blocked || !deck || !g_player_vehicle) return kNoBridge;
  // The fall takes 200 points, a shell does 4: fifty shells at least.
  constexpr int kShellsForTheFall = 50;
  const int first = GetShotCount(0);
  for (int i = 0; i < 1200 * kFramesPerSecond && !road->edges[2].blocked; ++i) {
    if (!fly()) return kPassFailed;
    if (road->edges[2].blocked && GetShotCount(0) - first < kShellsForTheFall) return kBridgeFellEarly;
  }
  if (!road->edges[2].blocked || (deck->flags & KW_ACTIVE)) return kRoadWhole;
  return kOk;
}

// The test pilot's flight from the deck, in the run the kept winning
// flight was flown in (TestPilot_test.cpp): the program's own repeatable run
// on the software path, the loadout left by a click on its TAKEOFF, then off
// the catapult. In the fight the patrol is shot down by the pilot's
// missiles and cannon and the bunker strafed, until the objectives end the
// mission and the debrief page opens; in the orbit the pilot circles the
// carrier until the mission's clock ends it; on the bridge plan it strafes
// the road's bridge until it falls. The pilot's log lands in the mirror as
// "pilot.txt".
int flyThePilot(Vantir2App& app, const std::filesystem::path& mirror, PilotPlan plan) {
  StartRepeatableRun(kRunRandomStart);
  app.options.start = CMD_FAST_START;
  app.options.commands.push_back({CMD_SOFTWARE});
  if (!app.InitInstance()) return kNoStart;
  TestPilot pilot(plan);
  int clicked = -100, passes = 0;
  auto frame = [&](bool fly) {
    ++passes;
    CLoadoutScreen* loadout = g_loadout_state.Page();
    const bool on_loadout = loadout && loadout->active && !g_loadout_state.leaving;
    if (on_loadout && passes > clicked + 20) {
      clicked = passes;
      ++g_takeoffs;
      platInputScriptAdd(InputScript().Click(0, kTakeoff).Text(), "the loadout", platTimeMicros());
    }
    if (fly && !on_loadout && app.GetCurrentState() == &app.in_game_state) pilot.Fly();
    int result = 0;
    const bool ended = app.RunPass(&result);
    if (!ended) app.AfterPass();
    if (g_log) g_log->Watch(++g_frame);
    return !ended;
  };
  auto flown = [&](int seconds, auto until) {
    for (int i = 0; i < seconds * kFramesPerSecond; ++i) {
      if (until()) return true;
      if (!frame(true)) return false;
    }
    return until();
  };
  const int result = [&]() -> int {
    for (int i = 0; i < 100000 && app.in_game_state.flight_seconds <= 0; ++i)
      if (!frame(false)) return kPassFailed;
    if (!g_player_vehicle || !g_mission.loaded) return kNoFlight;
    SetPlayerName("ace");
    const Vec3 deck = g_player_vehicle->position;
    if (!flown(30, [&] { return offTheDeck(deck); })) return kNoLaunch;
    if (int e = aiAwake()) return e;
    if (g_log) g_log->Note(g_frame, "launched");
    // The orbit's mission runs for half a minute from the launch.
    if (plan == PilotPlan::Orbit)
      return flown(static_cast<int>(kShortCountdown) + 5, [] { return g_mission.IsEnded() != 0; }) ? kOk
                                                                                                   : kWrongOutcome;
    if (plan == PilotPlan::Bridge) return strafeTheBridge([&] { return frame(true); });
    if (!flown(90, enemyAttacksPlayer)) return kNoAttack;
    if (g_log) g_log->Note(g_frame, "attacked");
    // The kept winning flight opens the debrief at about 515 s.
    if (!flown(700, [&] { return app.GetCurrentState() == &g_debrief_state; })) return kWrongOutcome;
    return kOk;
  }();
  std::ofstream(mirror / "pilot.txt") << pilot.Log();
  // The stick back to the centre and the trigger up, for the flight after.
  platInputScriptAdd("0 axis 0 X 0\n0 axis 0 Y 0\n0 key 57 up\n", "the pilot's end", platTimeMicros());
  return result;
}

// The whole mission in this (child) process; the exit code says how far it
// came. The event log lands in the mirror as "events.txt".
int flyMission(const MissionCase& c, const std::filesystem::path& mirror) {
  MissionEventLog& log = *g_log;
  prepareRun(mirror);
  Vantir2App app;
  if (c.ending == Ending::EnemiesAndTargetDestroyed) {
    // A named pilot: the won mission's result is saved in the pilot's file.
    if (int e = flyThePilot(app, mirror, PilotPlan::Fight)) return e;
  } else if (c.ending == Ending::CountdownRunsOut) {
    if (int e = flyThePilot(app, mirror, PilotPlan::Orbit)) return e;
  } else {
    // The bridge on route net 2's road falls to the player's shells: its
    // animation's event parts the road at the edge the bridge carries.
    if (int e = flyThePilot(app, mirror, PilotPlan::Bridge)) return e;
  }
  // The flight's start on the deck opened the loadout page first.
  if (g_takeoffs == 0) return kNoLoadout;
  if (int e = endTheFight(app, c)) return e;

  // After the end delay and the end animation the debrief page opens.
  if (!flyUntil(app, 20, [&] { return app.GetCurrentState() == &g_debrief_state; })) return kNoDebrief;
  log.Note(g_frame, "debrief");
  CDebriefScreen* debrief = g_debrief_state.Page();
  if (!debrief || !debrief->active) return kNoDebrief;
  if (c.debrief_page) {
    // The fighters destroyed show among the enemy's losses, the shots fired
    // among the shells.
    const int enemy_air = GetKillCount(KILL_AIR, 1, 0) + GetKillCount(KILL_AIR, 1, 1);
    if (enemy_air == 0 || std::to_string(enemy_air) != debrief->counts[0].Text()) return kDebriefCountsWrong;
    if (std::to_string(GetShotCount(0)) != debrief->counts[16].Text()) return kDebriefCountsWrong;
    // The kills' score is the one the pilot's file keeps for the mission.
    CMission saved;
    if (GetScore() <= 0 || !saved.LoadPilot()) return kScoreNotRecorded;
    const MissionResult& result = saved.pilot_status.results[PilotResultIndex(g_mission.theatre, g_mission.mission)];
    if (!result.completed || result.score != GetScore()) return kScoreNotRecorded;
  }
  debrief->restart_mission.OnClick();
  if (!flyUntil(app, 1, [&] { return app.GetCurrentState() == &app.in_game_state; })) return kNoRestart;
  // The mission starts again: the jet waits on the deck for the catapult.
  if (!flyUntil(app, 10, [] { return !g_mission.IsEnded(); })) return kNoRestart;
  log.Note(g_frame, "restarted");
  if (g_mission.IsWon() || g_mission.IsLost() || !g_player_vehicle) return kNoRestart;
  auto onDeck = [] {
    return g_player_vehicle && g_player_vehicle->state == VEHICLE_LIVE && g_player_vehicle->surface_class == SURFACE_DECK;
  };
  if (!flyUntil(app, 10, onDeck)) return kNoRestart;
  if (c.debrief_page) {
    log.Snapshot();
    app.ExitInstance();
    return kOk;
  }
  if (launchFrom(app, g_player_vehicle->position) != kOk) return kNoSecondLaunch;
  log.Note(g_frame, "launched again");
  flyUntil(app, 5, [] { return g_mission.IsEnded() != 0; });
  if (g_mission.IsEnded()) return kNoSecondLaunch;
  log.Snapshot();
  app.ExitInstance();
  return kOk;
}

int flyMissionLogged(const MissionCase& c, const std::filesystem::path& mirror) {
  MissionEventLog log;
  g_log = &log;
  const int result = flyMission(c, mirror);
  log.Close(mirror / "events.txt");
  g_log = nullptr;
  return result;
}

// One case flown in a child process in its own mirror; its event log.
std::string flyInChild(const MissionCase& c) {
  TestTempDir mirror;
  MirrorRunTree(mirror.path());
  // The pilot's stick: the input script attaches a scripted joystick for an
  // axis line, before the program's input starts.
  std::ofstream(mirror.path() / "keys.txt", std::ios::app) << "0 axis 0 X 0\n";
  // The mission's own clock, cut to half a minute in its file.
  if (c.ending == Ending::CountdownRunsOut) {
    const std::string shipped = MissionSourceText(KELVO_SOURCE_DIR "/data/c1/m01/qrdr/objectives.qrd");
    ReplaceMissionArchive(mirror.path(), MissionTextReplaced(shipped, "MISSION_TIMER 1200",
                                                             "MISSION_TIMER " + std::to_string(static_cast<int>(kShortCountdown))));
  }
  auto read = [&](const char* name) {
    std::ifstream in(mirror.path() / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  EXPECT_EXIT(std::_Exit(flyMissionLogged(c, mirror.path())), ::testing::ExitedWithCode(kOk), "")
      << read("events.txt") << read("pilot.txt");
  return read("events.txt");
}

// The HUD's landing lamp: 2 while lit.
bool ilsLampLit() { return HudInstance().lamp_states[HUD_LAMP_ILS] == 2; }

// The lamp over a flown approach to the carrier, in this (child) process: off
// on the deck; lit, with the gear and flaps down, within a second of the
// jet's start astern of the carrier on its landing corridor, slow and
// level, and lit while it flies down it, its approach kept for the landing
// key; out, and the approach forgotten, once the gear comes up. The
// flight starts near the approach rather than flying the whole mission.
int flyIlsApproach(const std::filesystem::path& mirror) {
  prepareRun(mirror);
  Vantir2App app;
  if (int e = startMission(app)) return e;
  CVehicle* jet = g_player_vehicle;
  // The OBJECTIVES element finds the landing sites at its first update.
  for (int i = 0; i < kFramesPerSecond; ++i)
    if (!pass(app)) return kPassFailed;
  if (ilsLampLit()) return kLampOnDeck;
  const LandingSite* site = FindLandingSite("acarrier_01");
  if (!site) return kNoCarrierSite;
  const Vec3 stern = site->corridor1_start, bow = site->corridor1_end;
  const float dx = bow.x - stern.x, dz = bow.z - stern.z, len = std::sqrt(dx * dx + dz * dz);
  const Vec3 along = {dx / len, 0, dz / len};
  // Heading 0 faces -z.
  PlacePlayer({stern.x - along.x * 400, stern.y + 25, stern.z - along.z * 400},
              {0, std::atan2(-along.x, -along.z), 0}, 10, 0.3f);
  ResetGearAndFlaps(jet, true);
  bool lit = false;
  for (int i = 0; i < kFramesPerSecond && !lit; ++i) {
    if (!pass(app)) return kPassFailed;
    lit = ilsLampLit();
  }
  if (!lit) return kLampNeverLit;
  for (int i = 0; i < kFramesPerSecond; ++i) {
    if (!pass(app)) return kPassFailed;
    if (!ilsLampLit()) return kLampWentOut;
    // The lamp's approach is the one the landing key would fly.
    if (!g_approach_valid || std::strcmp(g_approach_site_name, "acarrier_01") != 0) return kApproachNotKept;
  }
  ResetGearAndFlaps(jet, false);
  pass(app);
  if (ilsLampLit()) return kLampStaysLit;
  if (g_approach_valid) return kApproachOutlivesTheLamp;
  app.ExitInstance();
  return kOk;
}

// A flight in a child process in its own mirror, which must come through.
// With `stick`, the pilot's joystick attached.
void flyWholeInChild(int (*fly)(const std::filesystem::path&), bool stick = false) {
  TestTempDir mirror;
  MirrorRunTree(mirror.path());
  if (stick) std::ofstream(mirror.path() / "keys.txt", std::ios::app) << "0 axis 0 X 0\n";
  EXPECT_EXIT(std::_Exit(fly(mirror.path())), ::testing::ExitedWithCode(kOk), "");
}

TEST(DemoMissionLanding, TheIlsLampLightsOnAFlownApproachToTheCarrierAndGoesOutWithTheGearUp) {
  flyWholeInChild(flyIlsApproach);
}

// The pixels of the screen as shown in one pure colour: magenta (0) or cyan (1).
int shownPixelsOf(int cyan) {
  const QVidBuffer* b = qVidGetBuffer(QVID_BUFFER_PRIMARY);
  if (!b || !b->surface) return -1;
  const PlatDDLocked m = platDDSurfaceMemory(b->surface);
  if (!m.pixels) return -1;
  const QimgRgba shot = goldenRgba(m.pixels, m.pitch / 2, m.width, m.height);
  int n = 0;
  for (size_t i = 0; i + 3 < shot.rgba.size(); i += 4) {
    const int r = shot.rgba[i], g = shot.rgba[i + 1], bl = shot.rgba[i + 2];
    n += (cyan ? r < 60 && g > 200 : r > 200 && g < 60) && bl > 200;
  }
  return n;
}

// The software path's frames over the deck, in this (child) process: a HUD
// text in magenta for a few frames, then another in cyan; once the first is
// gone from the HUD, none of its pixels is left on the screen.
int flySoftwareTexts(const std::filesystem::path& mirror) {
  prepareRun(mirror);
  Vantir2App app;
  app.options.commands.push_back({CMD_SOFTWARE});
  if (int e = startMission(app)) return e;
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i)
      if (!pass(app)) return false;
    return true;
  };
  if (!frames(kFramesPerSecond)) return kPassFailed;
  // The HUD takes its colours as 0xBBGGRR.
  constexpr uint32_t kMagenta = 0xff00ff, kCyan = 0xffff00;
  HudAddColoredMessage("WWWWWWWWWWWWWWWWWWWW", kMagenta, 0.2f, kMagenta);
  if (!frames(3)) return kPassFailed;
  if (shownPixelsOf(0) <= 0) return kNoFirstText;
  // Past the first text's time: the second shows alone.
  if (!frames(kFramesPerSecond)) return kPassFailed;
  HudAddColoredMessage("MMMMMMMMMM", kCyan, 1.0f, kCyan);
  if (!frames(3)) return kPassFailed;
  if (shownPixelsOf(1) <= 0) return kNoSecondText;
  if (shownPixelsOf(0) != 0) return kFirstTextStays;
  app.ExitInstance();
  return kOk;
}

TEST(DemoMissionSoftware, EachFrameClearsTheViewSoThatAnEarlierHudTextLeavesNoPixels) {
  flyWholeInChild(flySoftwareTexts);
}

class DemoMission : public ::testing::TestWithParam<MissionCase> {};

TEST_P(DemoMission, FliesFromTheCatapultIntoTheFightTheObjectivesDecideAndItRestarts) {
  const std::string events = flyInChild(GetParam());
  EXPECT_NE(events.find("debrief"), std::string::npos) << events;
  EXPECT_NE(events.find("restarted"), std::string::npos) << events;
  EXPECT_NE(events.find("launched again"), std::string::npos) << events;
}

INSTANTIATE_TEST_SUITE_P(Endings, DemoMission,
                         ::testing::Values(MissionCase{"EnemiesAndTargetDestroyedWin", Ending::EnemiesAndTargetDestroyed, true},
                                           MissionCase{"CarrierDestroyedLoses", Ending::CarrierDestroyed, false},
                                           MissionCase{"CountdownRunsOutLoses", Ending::CountdownRunsOut, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The win ends on the debrief page, which shows the flight's kills and
// shots, the pilot's file keeps the kills' score, and the page's restart puts
// the jet back on the deck.
TEST(DemoMissionDebrief, TheDebriefShowsTheFlightAndRestartsIt) {
  const std::string events =
      flyInChild(MissionCase{"EnemiesAndTargetDestroyedWin", Ending::EnemiesAndTargetDestroyed, true, true});
  EXPECT_NE(events.find("debrief"), std::string::npos) << events;
  EXPECT_NE(events.find("restarted"), std::string::npos) << events;
}

// Flown twice from the same random start, the mission takes the same course:
// the same outcome, the same events in the same frames, the same end state.
TEST(DemoMissionRerun, TwoRunsOfOneCaseLogTheSameEvents) {
  const MissionCase c{"EnemiesAndTargetDestroyedWin", Ending::EnemiesAndTargetDestroyed, true};
  const std::string first = flyInChild(c), second = flyInChild(c);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first, second);
}

// ---- The world in play: the shipped mission flown, and what it does ----

CVehicle* vehicleNamed(const char* name) {
  for (CVehicle* v = g_vehicle_list.first; v; v = v->next)
    if (v->node_name == name) return v;
  return nullptr;
}

// The program started, flown to the deck and thrown off it, the AI awake;
// then the case's flight, in this (child) process. kOk or the step that failed.
template <int (*Fly)(Vantir2App&)>
int launchedThen(const std::filesystem::path& mirror) {
  prepareRun(mirror);
  Vantir2App app;
  if (int e = startMission(app)) return e;
  const Vec3 deck = g_player_vehicle->position;
  if (int e = launchFrom(app, deck)) return e;
  if (int e = Fly(app)) return e;
  app.ExitInstance();
  return kOk;
}

float wrappedDifference(float a, float b) {
  float d = std::fmod(a - b, 2 * kQMthPi);
  if (d > kQMthPi) d -= 2 * kQMthPi;
  if (d < -kQMthPi) d += 2 * kQMthPi;
  return d;
}

// An enemy fighter's attack on the player, from its start to its end: it
// lasts seconds, and the cannon fires during it. The player, flown off the
// catapult, is put in the leading fighter's path 200 units ahead of it and
// slower, as a player who turns into the fight is met.
int flyFighterAttack(Vantir2App& app) {
  CVehicle* leader = vehicleNamed("fighter_a_01");
  if (!leader || leader->state == VEHICLE_DEAD) return kNoVehicle;
  const Vec3 nose = {-leader->matrix.r[2][0], 0, -leader->matrix.r[2][2]};
  const float flat = std::hypot(nose.x, nose.z);
  if (flat < 0.1f) return kNoVehicle;
  const Vec3 ahead = {leader->position.x + nose.x / flat * 200, leader->position.y, leader->position.z + nose.z / flat * 200};
  PlacePlayer(ahead, {0, std::atan2(-nose.x, -nose.z), 0}, 12, 0.4f);
  struct Attack {
    float since = -1;
    float cannon_rounds = 0;
  };
  std::vector<std::pair<CVehicle*, Attack>> fighters;
  for (CVehicle* v = g_vehicle_list.first; v; v = v->next)
    if (v->mode == MODE_JET && v != g_player_vehicle && v->team > TEAM_ALLIED) fighters.push_back({v, {}});
  if (fighters.empty()) return kNoVehicle;
  constexpr float kLasting = 3.0f;
  float longest = 0, first_burst = -1;
  for (int frame = 0; frame < 60 * kFramesPerSecond; ++frame) {
    if (!pass(app)) return kPassFailed;
    for (auto& [v, a] : fighters) {
      const bool attacking = v->state == VEHICLE_AI && v->ai_state == 1 && g_player_vehicle &&
                             v->current_target.object == g_player_vehicle;
      if (!attacking) {
        a.since = -1;
        continue;
      }
      if (a.since < 0) a = {g_vehicle_clock, v->weapon_slots[11].rounds};
      longest = std::max(longest, g_vehicle_clock - a.since);
      // The cannon reaches 250 units: its first burst comes from beyond 30.
      if (v->weapon_slots[11].rounds < a.cannon_rounds && first_burst < 0)
        first_burst = qMthDistance(&v->position, &g_player_vehicle->position);
      if (g_vehicle_clock - a.since >= kLasting && v->weapon_slots[11].rounds < a.cannon_rounds) {
        if (first_burst <= 30) return kAttackNeverFired;
        return kOk;
      }
    }
  }
  return longest >= kLasting ? kAttackNeverFired : kNoFighterAttack;
}

TEST(WorldInPlay, AnEnemyFightersAttackOnThePlayerLastsSecondsAndItsCannonFires) {
  flyWholeInChild(launchedThen<flyFighterAttack>);
}

// The helicopter of the patrol starts at 150 under its circuit's vertices
// at 300: it climbs toward them.
int flyHelicopterClimb(Vantir2App& app) {
  CVehicle* heli = vehicleNamed("heli_a_01");
  if (!heli || heli->mode != MODE_HELI) return kNoVehicle;
  const float start = heli->position.y;
  if (!flyUntil(app, 60, [&] { return heli->state == VEHICLE_DEAD || heli->position.y > start + 30; }))
    return kHeliHeldItsHeight;
  if (heli->state == VEHICLE_DEAD || heli->position.y > heli->flight_ceiling + 1) return kHeliHeldItsHeight;
  return kOk;
}

TEST(WorldInPlay, AHelicoptersHeightFollowsItsRoute) { flyWholeInChild(launchedThen<flyHelicopterClimb>); }

// The leading tank set down on the bridge's deck (soil "bridge"), the player
// flying low over it so that it wakes: it crawls at a fifth of its speed.
int flyTankOnBridge(Vantir2App& app) {
  CVehicle* tank = vehicleNamed("tank_a_01");
  if (!tank || tank->mode != MODE_TANK) return kNoVehicle;
  // Heading 0 faces -z: east, along the bridge, is -pi/2.
  tank->position = {-800, 4, 0};
  tank->angles = {0, -kQMthPi / 2, 0};
  qMthMatrixFromAngles(&tank->matrix, 0, tank->angles.y, 0);
  tank->matrix.t = tank->position;
  PlacePlayer({-900, 40, 0}, {0, -kQMthPi / 2, 0}, 15, 0.6f);
  const float top = tank->rates[1], turn = tank->turns[1];
  if (!flyUntil(app, 2, [&] { return tank->max_drive_speed < top; })) return kTankRacedOverTheBridge;
  if (std::fabs(tank->max_drive_speed - 0.2f * top) > 1e-4f || std::fabs(tank->max_turn_rate - 0.2f * turn) > 1e-4f)
    return kTankRacedOverTheBridge;
  for (int i = 0; i < 2 * kFramesPerSecond; ++i) {
    if (!pass(app)) return kPassFailed;
    if (std::hypot(tank->velocity.x, tank->velocity.z) > 0.2f * top + 1e-3f) return kTankRacedOverTheBridge;
  }
  return kOk;
}

TEST(WorldInPlay, ATankOnTheBridgeCrawlsAtAFifthOfItsSpeed) { flyWholeInChild(launchedThen<flyTankOnBridge>); }

// The pilot's shells on the bridge, the game's own damage path: it falls and
// blocks the road's edge 2-3.
int flyBridgeStrafe(const std::filesystem::path& mirror) {
  prepareRun(mirror);
  Vantir2App app;
  if (int e = flyThePilot(app, mirror, PilotPlan::Bridge)) return e;
  app.ExitInstance();
  return kOk;
}

TEST(WorldInPlay, ABridgeDestroyedByHitsBlocksItsRoadsEdge) { flyWholeInChild(flyBridgeStrafe, true); }

// Low over the sea the jet's shadow lies under it; rolled and pulled into a
// turn, the shadow's heading goes round with the jet's.
int flyShadowTurn(Vantir2App& app) {
  CVehicle* jet = g_player_vehicle;
  PlacePlayer({1000, 40, -600}, {0, 0, 0}, 20, 0.8f);
  Node* shadow = jet->shadow_node;
  if (!shadow) return kNoShadow;
  auto heading = [](const Matrix34& m) {
    Angles a;
    qMthMatrixToAngles(&m, &a);
    return a.y;
  };
  if (!flyUntil(app, 1, [&] { return (shadow->flags & KW_ACTIVE) != 0; })) return kNoShadow;
  const float start = heading(jet->matrix);
  constexpr int kRollRight = 205, kNoseUp = 208;
  platDIScriptKey(kRollRight, true);
  flyUntil(app, 1, [] { return false; });
  platDIScriptKey(kRollRight, false);
  platDIScriptKey(kNoseUp, true);
  flyUntil(app, 2, [] { return false; });
  platDIScriptKey(kNoseUp, false);
  pass(app);
  if (std::fabs(wrappedDifference(heading(jet->matrix), start)) < 0.3f) return kNoTurn;
  if (!(shadow->flags & KW_ACTIVE)) return kNoShadow;
  Matrix34 laid;
  if (kwNodeGetWorldMatrix(shadow, &laid) != 0) return kNoShadow;
  if (std::fabs(wrappedDifference(heading(laid), heading(jet->matrix))) > 0.05f) return kShadowDidNotTurn;
  return kOk;
}

TEST(WorldInPlay, TheJetsShadowTurnsWithTheJet) { flyWholeInChild(launchedThen<flyShadowTurn>); }

// Inside the mission's wandering radius nothing sounds; out beyond it the
// warning sounds at once, then not again for three minutes.
int flyWandering(Vantir2App& app) {
  if (!g_setup.wandering) return kNoWarning;
  flyUntil(app, 1, [] { return false; });
  if (g_setup.wandering_time > 0) return kWarnedInside;
  // The mission's area: 5000 units round (0, -1000).
  PlacePlayer({0, 400, -6100}, {0, 0, 0}, 20, 0.8f);
  if (!flyUntil(app, 1, [] { return g_setup.wandering_time > 0; })) return kNoWarning;
  const float next = g_setup.wandering_time;
  if (std::fabs(next - (g_vehicle_clock + 180)) > 1.5f) return kNoWarning;
  flyUntil(app, 2, [] { return false; });
  if (g_setup.wandering_time != next) return kNoWarning;
  return kOk;
}

TEST(WorldInPlay, TheWanderingWarningSoundsOutsideTheMissionsRadius) { flyWholeInChild(launchedThen<flyWandering>); }

// Set down slowly on the arrester wires along the landing direction, the
// gear down: the touchdown hooks, the landing animation takes the jet and
// its rearming event sets it down on the spot of the carrier's landing zone
// (the launch entry's start, the jet's own node, which the animation has
// moved to the stern's landing point).
int flyCarrierLanding(Vantir2App& app) {
  CVehicle* jet = g_player_vehicle;
  // Heading 0 faces -z, the landing direction; the wires lie at z 62 to 80.
  PlacePlayer({1497, 13.3f, 84}, {-0.06f, 0, 0}, 10, 0.2f);
  ResetGearAndFlaps(jet, true);
  if (!flyUntil(app, 3, [&] { return jet->state == VEHICLE_DEAD; })) return kNoLanding;
  if (!flyUntil(app, 5, [&] { return jet->state == VEHICLE_LIVE; })) return kNoLanding;
  if (std::strcmp(g_approach_site_name, "acarrier_01") != 0 || !g_approach_lz_node ||
      g_approach_lz_node != ResolveNodePath({"pilotjet_00"}))
    return kWrongSpot;
  Vec3 spot;
  kwNodeGetWorldPosition(g_setup.landing_vector1, &spot);
  if (std::hypot(jet->position.x - spot.x, jet->position.z - spot.z) > 0.5f) return kWrongSpot;
  return kOk;
}

TEST(WorldInPlay, ACarrierLandingRearmsOnTheSpotOfTheCarriersLandingZone) {
  flyWholeInChild(launchedThen<flyCarrierLanding>);
}

// With a missile station selected (F1), the gun ray still has the gun's
// reach (400 units; the missile's is 1500): diving at the carrier's deck it
// meets the deck from 200 units away and not from 600.
int flyGunRayWithAMissile(Vantir2App& app) {
  CVehicle* jet = g_player_vehicle;
  constexpr int kStation1 = 59;
  // 30 degrees down toward -z: the deck's middle lies twice the height ahead.
  for (const auto& [height, hits] : {std::pair{300.0f, 0}, std::pair{100.0f, 1}}) {
    PlacePlayer({1500, 12 + height, -20 + height * 1.7320508f}, {-0.5235988f, 0, 0}, 10, 0.5f);
    platDIScriptKey(kStation1, true);
    pass(app);
    platDIScriptKey(kStation1, false);
    pass(app);
    const WeaponDef* gun = jet->weapon_slots[jet->loadout[jet->current_gun]].weapon;
    if (jet->current_slot_index < 0 || jet->weapon_slots[jet->current_slot_index].weapon == gun)
      return kNoMissileSelected;
    if (g_aim_hit != hits) return hits ? kNoGunRay : kRayOfTheMissile;
  }
  return kOk;
}

TEST(WorldInPlay, TheGunRayKeepsTheSelectedGunsReachWhileAMissileIsSelected) {
  flyWholeInChild(launchedThen<flyGunRayWithAMissile>);
}

// What the mission's set-up fills for the driver, the ground vehicles and
// the catapult, as the real load leaves it.
int loadAndRead(const std::filesystem::path& mirror) {
  prepareRun(mirror);
  Vantir2App app;
  if (int e = startMission(app)) return e;
  const DriverMission& d = g_driver_mission;
  if (d.player_init != 0 || d.wander_radius_sq != 5000.0f * 5000.0f || d.wander_centre.z != -1000) return kNotFilled;
  const GroundSoils& s = g_ground_soils;
  const int expected[] = {kModFindSoil("bridge"), kModFindSoil("water"), kModFindSoil("quicksand"),
                          kModFindSoil("lava"),   kModFindSoil("death"), kModFindSoil("opensesame")};
  const int filled[] = {s.bridge, s.water, s.quicksand, s.lava, s.death, s.opensesame};
  for (int i = 0; i < 6; ++i)
    if (expected[i] < 0 || filled[i] != expected[i]) return kNotFilled;
  // No player-init state waits: the catapult may throw the jet.
  if (g_player_mission.init.present) return kNotFilled;
  app.ExitInstance();
  return kOk;
}

TEST(WorldInPlay, TheMissionsSetUpFillsWhatTheDriverAndTheGroundVehiclesRead) { flyWholeInChild(loadAndRead); }

const RouteEdge& edgeAt(const RouteGraph& g, int vertex, int slot) {
  const size_t entry = static_cast<size_t>(g.vertices[static_cast<size_t>(vertex)].first + slot);
  return g.edges[static_cast<size_t>(g.adjacency[entry])];
}

// The other end of a vertex's adjacency entry; -1 for none.
int otherEnd(const RouteGraph& g, int vertex, int slot) {
  if (vertex < 0 || slot < 0 || slot >= g.vertices[static_cast<size_t>(vertex)].degree) return -1;
  const RouteEdge& e = edgeAt(g, vertex, slot);
  return e.start == vertex ? e.end : e.start;
}

float horizontalDistance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The horizontal unit vector from a to b.
Vec3 unitAlong(const Vec3& a, const Vec3& b) {
  const float d = horizontalDistance(a, b);
  return {(b.x - a.x) / d, 0, (b.z - a.z) / d};
}

// The leading tank lifted off its road and dropped from 20 units, 40 beside
// the edge out of its net's dead end, a little nearer the dead end: as it
// lands it takes the dead end's vertex and that edge; it drives onto the
// road at the edge's far vertex, taking no other vertex before it arrives
// there (settling on the ground after the drop is no obstacle ahead), then
// goes on along the next edge, not back. The player is kept low over it, so
// that it stays awake.
int flyTankRejoin(Vantir2App& app) {
  CVehicle* tank = vehicleNamed("tank_a_01");
  if (!tank || tank->mode != MODE_TANK) return kNoVehicle;
  const RouteGraph* net = FindRouteGraph(tank->route_net);
  if (!net) return kNoVehicle;
  int end = -1;
  for (size_t k = 0; k < net->vertices.size() && end < 0; ++k)
    if (net->vertices[k].degree == 1) end = static_cast<int>(k);
  const int far = otherEnd(*net, end, 0);
  if (far < 0 || tank->route_node == end) return kNoVehicle;
  const Vec3 a = net->vertices[static_cast<size_t>(end)].position;
  const Vec3 b = net->vertices[static_cast<size_t>(far)].position;
  const float width = std::sqrt(edgeAt(*net, end, 0).width_sq);
  const Vec3 along = unitAlong(a, b);
  const float part = 0.48f * horizontalDistance(a, b);
  tank->position = {a.x + along.x * part - along.z * 40, a.y + 20, a.z + along.z * part + along.x * 40};
  tank->angles = {0, 0, 0};
  qMthMatrixFromAngles(&tank->matrix, 0, 0, 0);
  tank->matrix.t = tank->position;
  int frame = 0;
  auto frames = [&](int seconds, auto until) {
    for (int i = 0; i < seconds * kFramesPerSecond; ++i, ++frame) {
      if (until()) return true;
      if (frame % kFramesPerSecond == 0) PlacePlayer({tank->position.x, 60, tank->position.z + 120}, {0, 0, 0}, 0, 0);
      if (!pass(app)) return false;
    }
    return until();
  };
  if (!frames(30, [&] { return !tank->airborne && tank->route_node == end; })) return kNoRejoin;
  if (otherEnd(*net, end, tank->route_next) != far) return kNoRejoin;
  // At its top speed the drive takes about two and a half minutes.
  bool skipped = false;
  const bool arrived = frames(240, [&] {
    skipped = tank->route_node != end && (tank->route_node != far || horizontalDistance(tank->position, b) > width + 1);
    return skipped || tank->route_node == far;
  });
  if (skipped) return kTankSkippedAVertex;
  if (!arrived) return kTankNeverArrived;
  const int next = otherEnd(*net, far, tank->route_next);
  if (next < 0 || next == end) return kTankLeftTheRoad;
  // Twenty seconds on, it has turned onto the next edge and keeps to its road.
  const Vec3 onward = unitAlong(b, net->vertices[static_cast<size_t>(next)].position);
  const int turned = frame + 20 * kFramesPerSecond;
  if (!frames(21, [&] { return frame >= turned; })) return kPassFailed;
  const Vec3 off = {tank->position.x - b.x, 0, tank->position.z - b.z};
  const float ahead = off.x * onward.x + off.z * onward.z;
  const float aside = std::fabs(off.x * onward.z - off.z * onward.x);
  const float speed = std::hypot(tank->velocity.x, tank->velocity.z);
  const float heading = speed > 0 ? (tank->velocity.x * onward.x + tank->velocity.z * onward.z) / speed : 0;
  if (ahead < 0 || aside > width || heading < 0.9f || tank->route_node != far) return kTankLeftTheRoad;
  return kOk;
}

TEST(WorldInPlay, ATankSetDownOffItsRoadDrivesBackOntoItsNetAndFollowsIt) {
  flyWholeInChild(launchedThen<flyTankRejoin>);
}

}  // namespace demo_mission_test
