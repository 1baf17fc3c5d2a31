// The demo campaign in the program, in a child process in a mirror of the
// run tree: the first mission won, the debrief's next mission loads the
// second on the world the first built, and it flies; past it there is none.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "game/mission/PilotFile.h"
#include "game/world/World.h"
#include "program_child.h"
#include "test_run_mirror.h"
#include "test_temp_dir.h"

namespace demo_campaign_test {

// The child's exit codes, each the step that failed.
enum : int { kFlown = 0, kNoFirst = 2, kNoContinue = 3, kNotTheSecond = 4, kSecondStalls = 5, kPastTheList = 6 };

int flyCampaign(const std::filesystem::path& mirror) {
  ProgramChildStart(mirror);
  Vantir2App app;
  app.options.start = CMD_FAST_START;
  if (!app.InitInstance()) return kNoFirst;
  for (int i = 0; i < 3000 && app.in_game_state.flight_seconds <= 0; ++i)
    if (!ProgramFrames(app, 1)) return kNoFirst;
  if (!g_mission.loaded || g_mission.mission != 1 || !g_player_vehicle) return kNoFirst;
  Node* const world = g_mission.world;
  g_mission.SetWon(1);
  if (g_mission.Continue(1, 0) != 1) return kNoContinue;
  if (g_mission.mission != 5 || !g_mission.loaded || g_mission.world != world || g_mission_list_position != 1 ||
      g_mission.objective_count != 2 || !g_player_vehicle)
    return kNotTheSecond;
  if (!ProgramFrames(app, 60) || !g_mission.loaded || !g_player_vehicle) return kSecondStalls;
  g_mission.SetWon(1);
  if (g_mission.Continue(1, 0) != 0 || g_mission.mission != 5) return kPastTheList;
  app.ExitInstance();
  return kFlown;
}

TEST(DemoCampaign, AfterTheFirstMissionTheSecondLoadsOnItsWorldAndFlies) {
  TestTempDir mirror;
  MirrorRunTree(mirror.path());
  EXPECT_EXIT(std::_Exit(flyCampaign(mirror.path())), ::testing::ExitedWithCode(kFlown), "");
}

}  // namespace demo_campaign_test
