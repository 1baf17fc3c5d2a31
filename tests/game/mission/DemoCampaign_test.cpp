// The campaign's second demo mission as its files make it: read whole, a
// short strike from the carrier with a countdown of its own.
#include <gtest/gtest.h>

#include "game/mission/Mission.h"
#include "game/mission/MissionTimer.h"
#include "qReader/qRdr.h"

namespace demo_campaign_test {

TEST(DemoCampaignTest, TheSecondMissionsObjectivesReadWhole) {
  qRdrShutdown();
  qRdrInit("");
  ASSERT_EQ(qRdrOpenArchive(KELVO_RUN_DIR "/qbd/c1/m05/qrdr.qbd", 0), 1);
  CMission m;
  m.SetMission(1, 5);
  ASSERT_EQ(m.ReadObjectives("objectives.qrd"), 0);
  EXPECT_EQ(m.objective_count, 2);
  EXPECT_EQ(m.player_lives, 2);
  EXPECT_FLOAT_EQ(g_mission_timer.GetRemaining(), 600.0f);
  ASSERT_EQ(m.file_values.launch.size(), 1u);
  EXPECT_EQ(m.file_values.launch[0].lz, "acarrier_01");
  m.FreeObjectives();
  g_mission_timer.Clear();
  qRdrShutdown();
}

}  // namespace demo_campaign_test
