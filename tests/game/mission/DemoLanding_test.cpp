// The demo mission's landing: its approach limits and the landing zones its
// launch entries name.
#include <gtest/gtest.h>

#include "game/mission/Mission.h"
#include "game/vehicles/LandingApproach.h"
#include "game/vehicles/Vehicles.h"
#include "qMath/qMath.h"
#include "qReader/qRdr.h"

namespace demo_landing_test {

// Both tests restart the reader, open the c1/m01 archive and check what its files put into the
// global landing settings and the global mission, which they empty again at the end so that later
// tests start clean.
TEST(DemoLandingTest, ApproachLimits) {
  qRdrShutdown();
  qRdrInit("");
  ASSERT_EQ(qRdrOpenArchive(KELVO_RUN_DIR "/qbd/c1/m01/qrdr.qbd", 0), 1);
  ReadIlsSettings();
  // The two ranges are held squared, so a range of 1500 is expected as 1500 * 1500 times the
  // factor.
  EXPECT_FLOAT_EQ(g_ils_settings.max_range, 1500.0f * 1500.0f * kIlsRangeFactor);
  EXPECT_FLOAT_EQ(g_ils_settings.min_range, 5.0f * 5.0f * kIlsRangeFactor);
  EXPECT_FLOAT_EQ(g_ils_settings.flight_vector_thres, 12);
  EXPECT_FLOAT_EQ(g_ils_settings.position_vector_thres, 12);
  EXPECT_FLOAT_EQ(g_ils_settings.max_pitch, 15 * kQMthDegree);
  EXPECT_FLOAT_EQ(g_ils_settings.max_roll, 15 * kQMthDegree);
  EXPECT_FLOAT_EQ(g_ils_settings.max_speed, 250 * 0.05144f);
  qRdrShutdown();
  g_ils_settings = {};
}

// The launch entries' landing zones name the carrier.
TEST(DemoLandingTest, LaunchEntriesNameTheCarrier) {
  qRdrShutdown();
  qRdrInit("");
  ASSERT_EQ(qRdrOpenArchive(KELVO_RUN_DIR "/qbd/c1/m01/qrdr.qbd", 0), 1);
  g_mission.ReadObjectives("objectives.qrd");
  bool carrier = false;
  // The |= keeps an earlier match, so one entry naming the carrier is enough wherever it stands.
  for (const MissionLaunchEntry& l : g_mission.file_values.launch) carrier |= l.lz == "acarrier_01";
  EXPECT_TRUE(carrier);
  g_mission.FreeObjectives();
  qRdrShutdown();
}

}  // namespace demo_landing_test
