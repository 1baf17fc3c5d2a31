// The demo jet flown down the carrier's approach corridor (the site table
// filled as the HUD's landing guidance will fill it): the landing key hands
// it to "carrier_approach", which sets it on its spot for rearming.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "game/demo/demo_player.h"
#include "game/vehicles/Commands.h"
#include "game/vehicles/LandingApproach.h"
#include "game/vehicles/PlayerPlacement.h"
#include "qClass/kwList.h"
#include "qClass/kwTransform.h"
#include "qUtil/qUtlTimer.h"

namespace demo_landing_approach_test {

class DemoLandingApproach : public DemoPlayerTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DemoPlayerTest::SetUp());
    ASSERT_EQ(qRdrOpenArchive("qbd\\c1\\m01\\qrdr.qbd", 1), 1);
    ASSERT_NO_FATAL_FAILURE(LoadDemoAnimations());
    g_player_mission = {};
    g_player_mission.offer_loadout = false;
  }
  void TearDown() override {
    g_player_mission = {};
    g_landing_sites.Clear();
    g_landing_zones.clear();
    g_ils_settings = {};
    g_approach_valid = 0;
    DemoPlayerTest::TearDown();
  }
  template <class Until>
  bool run(int frames, Until until) {
    for (int i = 0; i < frames; ++i) {
      if (until()) return true;
      qutl_frame_time = 1.0f / 30;
      kwListRunFrame();
    }
    return until();
  }
};

TEST_F(DemoLandingApproach, ScriptedApproachAndTheLandingKeyStartTheCarrierApproach) {
  CVehicle* jet = SetUpJetOnDeck();
  ASSERT_NE(jet, nullptr);
  ASSERT_NE(g_setup.landing_vector1, nullptr);
  ASSERT_NE(g_setup.landing_vector1b, nullptr);
  ReadIlsSettings();
  ASSERT_FLOAT_EQ(g_ils_settings.flight_vector_thres, 12);
  Vec3 stern, bow;
  kwNodeGetWorldPosition(g_setup.landing_vector1, &stern);
  kwNodeGetWorldPosition(g_setup.landing_vector1b, &bow);
  LandingSite site;
  site.node = g_setup.carrier;
  site.corridor1_start = stern;
  site.corridor1_end = bow;
  ASSERT_TRUE(g_landing_sites.Add(site, "acarrier_01"));
  g_landing_zones = {{"", {"acarrier_01"}, "acarrier_01"}};

  // Astern on the corridor's line, a little high, flying toward the bow.
  const Vec3 along = {bow.x - stern.x, bow.y - stern.y, bow.z - stern.z};
  const float len = std::sqrt(along.x * along.x + along.y * along.y + along.z * along.z);
  const Vec3 d = {along.x / len, along.y / len, along.z / len};
  PlacePlayer({stern.x - d.x * 600, stern.y + 30, stern.z - d.z * 600}, {0, 0, 0}, 60, 0.4f);
  jet->velocity = {d.x * 60, d.y * 60 - 2, d.z * 60};
  ASSERT_TRUE(CheckIlsApproach(0));
  OnCommandKey(CMD_AUTO_LAND);
  EXPECT_EQ(g_approach_valid, 0);
  EXPECT_EQ(g_approach_lz_node, g_setup.carrier);
  std::printf("landing key: carrier_approach on %s\n", g_approach_site_name);
  // The animation takes the aircraft, then puts it on its spot at rest.
  ASSERT_TRUE(run(30, [&] { return jet->state == VEHICLE_DEAD; })) << "carrier_approach did not take the jet";
  ASSERT_TRUE(run(30 * 5, [&] { return jet->state == VEHICLE_LIVE; })) << "not set down";
  EXPECT_NEAR(jet->position.x, stern.x, 0.5f);
  EXPECT_NEAR(jet->position.z, stern.z, 0.5f);
  // A second press before the lamp finds the approach again does nothing.
  OnCommandKey(CMD_AUTO_LAND);
  EXPECT_EQ(g_approach_valid, 0);
}

}  // namespace demo_landing_approach_test
