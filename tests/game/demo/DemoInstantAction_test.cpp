// The instant-action sortie in the program, in a child process in a mirror
// of the run tree: started from the command line by the fast start, it flies
// on the pages' built-in choices; with heavy reinforcements chosen and the
// sortie restarted, the default enemy types are sent around the player.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "game/app/Vantir2Options.h"
#include "game/frontend/InstantAction.h"
#include "game/hud/Hud.h"
#include "game/mission/EnemySpawns.h"
#include "game/mission/Mission.h"
#include "game/vehicles/CameraViews.h"
#include "game/vehicles/VehicleTypes.h"
#include "game/world/World.h"
#include "program_child.h"
#include "qClass/kwList.h"
#include "test_run_mirror.h"
#include "test_temp_dir.h"

namespace demo_instant_action_test {

// The child's exit codes, each the step that failed.
enum : int {
  kFlown = 0,
  kNoSortie = 2,
  kNotTheBuiltInChoices = 3,
  kATypeIsMissing = 4,
  kRestartFails = 5,
  kNoneSent = 6,
  kSentOtherTypes = 7,
};

const std::vector<std::string> kDefaultEnemies = {"heli_a", "vtol_a", "fighter_a", "pilotjet"};

// The flight's own frames: a page pushed over it (the loadout on the deck)
// is left at once.
bool flightFrames(Vantir2App& app, int count) {
  for (int i = 0; i < count; ++i) {
    if (g_mission.loaded && app.GetCurrentState() != &app.in_game_state && app.transitions.empty())
      app.PopToState(&app.in_game_state, 0);
    if (!ProgramFrames(app, 1)) return false;
  }
  return true;
}

// The reinforcements in the vehicle list ("<type>_re<n>"), by type.
std::vector<std::string> sentTypes() {
  std::vector<std::string> types;
  for (CVehicle* v = g_vehicle_list.first; v; v = v->next)
    if (!v->type_name.empty() && v->node_name.rfind(v->type_name + "_re", 0) == 0) types.push_back(v->type_name);
  return types;
}

int flySortie(const std::filesystem::path& mirror) {
  ProgramChildStart(mirror);
  Vantir2App app;
  const char* argv[] = {"kelvo", "--mission", "1", "99"};
  std::string error;
  if (!ParseOptions(4, argv, &app.options, &error)) return kNoSortie;
  if (!app.InitInstance()) return kNoSortie;
  for (int i = 0; i < 3000 && app.in_game_state.flight_seconds <= 0; ++i)
    if (!flightFrames(app, 1)) return kNoSortie;
  if (!g_mission.loaded || g_mission.theatre != 1 || g_mission.mission != kInstantActionMission || !g_player_vehicle ||
      g_mission.objective_count != 2)
    return kNoSortie;
  // Nobody opened the pages: what they hold as built is what the sortie got.
  const CGameSetup& s = g_mission.game_setup;
  if (s.enemy_types != kDefaultEnemies || s.reinforcement_level != 0 || s.skill != 1 || !s.guns_only ||
      s.no_time_limit || Reinforcements().slot_count != 0)
    return kNotTheBuiltInChoices;
  // Each type is defined and has the source tree its copies are made from.
  for (const std::string& type : kDefaultEnemies) {
    const CVehicle* t = FindVehicleType(type.c_str());
    if (!t || !kwListFindNode(KW_LIST_ALL, t->node_name.c_str())) return kATypeIsMissing;
  }
  if (!flightFrames(app, 90) || !sentTypes().empty()) return kNotTheBuiltInChoices;
  // Heavy reinforcements, as a click on the enemy page chooses them, take
  // effect at the restart.
  CInstantActionEnemyScreen* enemies = InstantActionEnemyScreen();
  if (!enemies) return kNotTheBuiltInChoices;
  enemies->enemy_qty.items[2]->OnClick();
  CloseHud();
  if (g_mission.Restart() != 1 || !g_player_vehicle) return kRestartFails;
  if (Reinforcements().slot_count != 5 || Reinforcements().type_count != 4) return kRestartFails;
  // Ten seconds: one every 2.5 s while a slot is free.
  if (!flightFrames(app, 300)) return kNoneSent;
  const std::vector<std::string> sent = sentTypes();
  if (sent.size() < 3) return kNoneSent;
  for (const std::string& type : sent)
    if (std::find(kDefaultEnemies.begin(), kDefaultEnemies.end(), type) == kDefaultEnemies.end())
      return kSentOtherTypes;
  app.ExitInstance();
  return kFlown;
}

TEST(DemoInstantAction, TheSortieFliesOnTheBuiltInChoicesAndSendsTheDefaultTypesWhenAsked) {
  TestTempDir mirror;
  MirrorRunTree(mirror.path());
  EXPECT_EXIT(std::_Exit(flySortie(mirror.path())), ::testing::ExitedWithCode(kFlown), "");
}

}  // namespace demo_instant_action_test
