// The frame's instant-mission command in the program, in a child process in a
// mirror of the run tree (program_child.h): sent to the window while it waits
// on its splash, it starts the engine and flies its mission by the fast
// start, with neither the introduction nor the main menu on the way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/app/Vantir2Menu.h"
#include "program_child.h"
#include "test_run_mirror.h"
#include "test_temp_dir.h"

namespace menu_start_test {

// The child's exit codes, each the step that failed.
enum : int {
  kFlown = 0,
  kNoWindow = 2,
  kStartedUnasked = 3,
  kNoEngine = 4,
  kNotTheFastStart = 5,
  kThroughTheMenus = 6,
  kNoFlight = 7,
  kNotItsMission = 8,
};

// The campaign's second mission: not the one a fast start flies unless
// chosen.
constexpr int kTheatre = 1, kMission = 5;

int startByCommand(const std::filesystem::path& mirror) {
  ProgramChildStart(mirror);
  Vantir2App app;
  app.options.start = 0;  // no start of its own: the window waits for a command
  if (!app.InitInstance()) return kNoWindow;
  if (!ProgramFrames(app, 30) || app.engine_running || app.GetCurrentState()) return kStartedUnasked;
  platPostMessage(app.GetFrame()->GetSafeHwnd(), PLAT_WM_COMMAND, InstantMissionCommand(kTheatre, kMission), 0);
  if (!ProgramFrames(app, 1) || !app.engine_running) return kNoEngine;
  if (app.initial_state != &app.fast_start_state) return kNotTheFastStart;
  bool fast_start = false;
  for (int i = 0; i < 3000 && app.in_game_state.flight_seconds <= 0; ++i) {
    const std::string state = ProgramStateName(app);
    if (state == "mission start") fast_start = true;
    if (state == "introduction" || state == "main menu" || state == "new game") return kThroughTheMenus;
    if (!ProgramFrames(app, 1)) return kNoFlight;
  }
  if (!fast_start) return kNotTheFastStart;
  if (app.in_game_state.flight_seconds <= 0 || !g_mission.loaded || !g_player_vehicle) return kNoFlight;
  if (g_mission.theatre != kTheatre || g_mission.mission != kMission) return kNotItsMission;
  app.ExitInstance();
  return kFlown;
}

TEST(MenuStart, AnInstantMissionCommandOnTheSplashFliesItsMissionByTheFastStart) {
  TestTempDir mirror;
  MirrorRunTree(mirror.path());
  EXPECT_EXIT(std::_Exit(startByCommand(mirror.path())), ::testing::ExitedWithCode(kFlown), "");
}

}  // namespace menu_start_test
