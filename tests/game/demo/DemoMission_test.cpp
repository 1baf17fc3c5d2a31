// The first demo mission flown whole in the program, each case in a child
// process in a mirror of the run tree: the start, the mission's load, the
// launch from the catapult, the enemy's wake and attack, and the
// objectives' decision, at a fixed frame time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/app/Vantir2App.h"
#include "game/ai/RouteGraph.h"
#include "game/app/Vantir2Calls.h"
#include "game/mission/Mission.h"
#include "game/vehicles/PlayerPlacement.h"
#include "game/weapons/Weapons.h"
#include "game/world/World.h"
#include "platform/plat_dinput.h"
#include "platform/plat_window.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qEffect/qEffAnim.h"
#include "qUtil/qUtlTimer.h"
#include "test_run_mirror.h"
#include "test_temp_dir.h"

namespace demo_mission_test {

constexpr float kDt = 1.0f / 30;
constexpr int kSpace = 57;
constexpr int kFramesPerSecond = 30;

// How the case ends the fight once the enemy attacks.
enum class Ending { EnemiesAndTargetDestroyed, CarrierDestroyed };

struct MissionCase {
  const char* name;
  Ending ending;
  bool won;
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
};

// The program's frame in the in-game state, at the fixed frame time.
bool pass(Vantir2App& app) {
  int result = 0;
  return app.RunPass(&result) == 0;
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

// The whole mission in this (child) process; the exit code says how far it came.
int flyMission(const MissionCase& c, const std::filesystem::path& mirror) {
  std::filesystem::current_path(mirror / "game");
  setenv("XDG_RUNTIME_DIR", mirror.c_str(), 1);
  setenv("XDG_CONFIG_HOME", mirror.c_str(), 1);
  setenv("KELVO_INPUT_SCRIPT", (mirror / "keys.txt").c_str(), 1);
  setenv("KELVO_QUIT_AFTER_MS", "120000", 1);
  platShutdown();
  g_mission = CMission{};
  // The virtual clock: every frame is the same length, whatever the machine.
  vantir2_calls.qUtlTimerUpdate = [] {
    qutl_frame_time = kDt;
    return kDt;
  };
  Vantir2App app;
  app.options.start = CMD_FAST_START;  // straight into the mission, past the menu
  if (!app.InitInstance()) return kNoStart;
  for (int i = 0; i < 100000 && app.in_game_state.flight_seconds <= 0; ++i)
    if (!pass(app)) return kPassFailed;
  CVehicle* jet = g_player_vehicle;
  if (!jet || !g_mission.loaded) return kNoFlight;
  // The mission's stations: the cannon and the missiles on the pylons, and
  // again after a respawn from the mission's launch list.
  auto armed = [&] { return jet->loadout[0] >= 0 && jet->loadout[2] >= 0 && jet->pylons[0].rounds > 0; };
  if (!armed()) return kStationsEmpty;
  if (g_player_mission.launch.empty() || !PlacePlayerAtStart(g_player_mission.launch, 0)) return kNoLaunchList;
  RespawnPlayer(false, 0);
  if (!armed()) return kStationsEmpty;

  // The catapult: the trigger key throws the jet off the deck; the launch's
  // events wake the AI.
  const Vec3 deck = jet->position;
  platDIScriptKey(kSpace, true);
  for (int i = 0; i < 10; ++i) pass(app);
  platDIScriptKey(kSpace, false);
  auto launched = [&] {
    const float dx = g_player_vehicle->position.x - deck.x, dz = g_player_vehicle->position.z - deck.z;
    return dx * dx + dz * dz > 100.0f * 100.0f;
  };
  if (!flyUntil(app, 30, launched)) return kNoLaunch;
  CVehicle* enemy = firstEnemy();
  if (!enemy || enemy->ai_disabled) return kAiAsleep;
  if (!flyUntil(app, 90, enemyAttacksPlayer)) return kNoAttack;

  // The bridge on route net 2's road falls: its animation's event parts the
  // road at the edge the bridge carries.
  Animation* fall = qEffAnimFind("bridge_01_destroyed");
  Node* bridge = kwListFindNode(KW_LIST_ALL, "bridge_01");
  RouteGraph* road = FindRouteGraph(2);
  if (!fall || !bridge || !road || road->edges.size() < 3 || road->edges[2].blocked) return kNoBridge;
  qEffAnimActivate(fall, bridge, 0, 0, 0);
  if (!flyUntil(app, 5, [&] { return road->edges[2].blocked; })) return kRoadWhole;

  if (c.ending == Ending::EnemiesAndTargetDestroyed) {
    // Aiming by script is impractical: the hits come through the vehicles'
    // own damage handler, and the ground target's healthy part goes.
    for (CVehicle* v = g_vehicle_list.first; v; v = v->next)
      if (v->state == VEHICLE_AI && v->team > TEAM_ALLIED) OnVehicleHit(v, nullptr, nullptr, 1e6f);
    Node* target = kwListFindNode(KW_LIST_ALL, "bam_healthy");
    if (!target) return kNoTarget;
    kwNodeSetActive(target, 0);
  } else {
    Node* healthy = ResolveNodePath({"acarrier_01", "healthy"});
    if (!healthy) return kNoTarget;
    kwNodeSetActive(healthy, 0);
  }
  if (!flyUntil(app, 30, [] { return g_mission.won || g_mission.lost; })) return kWrongOutcome;
  if ((g_mission.won != 0) != c.won || (g_mission.lost != 0) == c.won) return kWrongOutcome;
  for (CVehicle* v = g_vehicle_list.first; v; v = v->next)
    if (!finite(v)) return kNotFinite;
  app.ExitInstance();
  return kOk;
}

class DemoMission : public ::testing::TestWithParam<MissionCase> {};

TEST_P(DemoMission, FliesFromTheCatapultIntoTheFightAndTheObjectivesDecide) {
  TestTempDir mirror;
  MirrorRunTree(mirror.path());
  const MissionCase c = GetParam();
  EXPECT_EXIT(std::_Exit(flyMission(c, mirror.path())), ::testing::ExitedWithCode(kOk), "");
}

INSTANTIATE_TEST_SUITE_P(Endings, DemoMission,
                         ::testing::Values(MissionCase{"EnemiesAndTargetDestroyedWin", Ending::EnemiesAndTargetDestroyed, true},
                                           MissionCase{"CarrierDestroyedLoses", Ending::CarrierDestroyed, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace demo_mission_test
