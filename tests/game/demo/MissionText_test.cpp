// The first mission flown from an objectives file with values of the wrong
// type: the read goes on as the reader's rules say, so the mission still has
// its objectives, lives and markers and can be won, not only timed out.
#include <gtest/gtest.h>

#include <string>

#include "game/mission/Mission.h"
#include "mission_archive.h"
#include "program_child.h"
#include "test_run_mirror.h"
#include "test_temp_dir.h"

namespace mission_text_test {

// A float where a whole number belongs counts by its whole part; a marker
// without its position is left out alone. Neither fails the whole read.
TEST(FlightInPlay, AFloatLivesCountAndAMarkerWithoutPositionLeaveTheRestOfTheMission) {
  const std::string shipped = MissionSourceText(KELVO_SOURCE_DIR "/data/c1/m01/qrdr/objectives.qrd");
  std::string text = MissionTextReplaced(shipped, "PLAYER_LIVES 3\n", "PLAYER_LIVES 3.0\n");
  text = MissionTextReplaced(text, "MARKER1 { DESC \"SAM site\" POS { -1700.0 0.0 -1700.0 } }", "MARKER1 { DESC \"SAM site\" }");
  TestTempDir mirror;
  MirrorRunTree(mirror.path());
  ASSERT_NO_FATAL_FAILURE(ReplaceMissionArchive(mirror.path(), text));
  EXPECT_EXIT(
      {
        ProgramChildStart(mirror.path());
        Vantir2App app;
        if (!ProgramFastStartFlight(app, [&](int n) { return ProgramFramesPastLoadout(app, n); })) std::_Exit(2);
        ProgramFramesPastLoadout(app, 30);
        // Three lives read, the first in use from the load on.
        const bool held = g_mission.player_lives == 2 && g_mission.objective_count == 4 && !g_mission.ended &&
                          g_mission.file_values.markers.size() == 1;
        app.ExitInstance();
        std::_Exit(held ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace mission_text_test
