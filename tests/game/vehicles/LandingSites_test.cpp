// The landing-site table made from the mission's landing zones: each found
// site with its centre and its landing vectors, in the zones' order; and the
// ILS lamp's test over it.
#include <gtest/gtest.h>

#include <string>

#include "game/hud/CHudAltitude.h"
#include "game/hud/CHudObjectives.h"
#include "game/vehicles/LandingApproach.h"
#include "game/vehicles/LandingSites.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwTransform.h"
#include "qClass/kwWorld.h"
#include "game/world/Vehicle.h"
#include "vehicle_tree.h"

namespace {

// Builds the landing-site table from a small scene or from one hand-made entry, then checks the
// table and the ILS lamp that depends on it. The first test creates nodes, lists zones in
// g_landing_zones and calls MakeLandingSites, which must look up each zone's node by name and
// gather the corridor nodes below it. The lamp tests add one site themselves, set the player, the
// altitude reading and the limits, and pass the result of IlsLampSite through HudSetIlsApproach
// before they read the lamp. The state is global, so each TearDown clears what its tests set.
class LandingSitesTest : public ::testing::Test {
 protected:
  void SetUp() override { world_ = OpenSetupScene(); }
  void TearDown() override {
    ResetLandingSites();
    g_landing_zones.clear();
    g_setup = {};
    kwNodeArrayShutdown();
    kModShutdown();
  }
  Node* node(const char* name, Node* parent, Vec3 at) {
    Node* n = kwObject3DNew();
    kwNodeSetDescription(n, name);
    kwObject3DTranslate(n, at.x, at.y, at.z);
    if (parent) kwObject3DAddChild(parent, n);
    else kwWorldAddChild(world_, n);
    return n;
  }
  Node* world_ = nullptr;
};

TEST_F(LandingSitesTest, EachFoundZoneGivesASiteWithItsVectorsAndAMissingOneLeavesNoGap) {
  Node* carrier = node("acarrier_01", nullptr, {100, 0, 200});
  node("landing_vector1", carrier, {0, 10, 300});
  Node* v1b = node("landing_vector1b", carrier, {0, 5, 0});
  Node* strip = node("strip_01", nullptr, {-500, 0, 0});
  // The missing node stands in the middle, so a skipped zone that still used up an index would
  // push strip_01 to 2.
  g_landing_zones = {{"Carrier", {"pilotjet_00"}, "acarrier_01"}, {"Lost", {}, "no_such_node"},
                     {"Strip", {}, "strip_01"}};
  MakeLandingSites();
  ASSERT_EQ(g_landing_sites.count, 2);
  const LandingSite& c = g_landing_sites.sites[0];
  EXPECT_STREQ(c.name, "acarrier_01");
  EXPECT_EQ(c.node, carrier);
  // Corridor points are in world coordinates: the carrier's z of 200 plus the child's 300 gives
  // 500.
  EXPECT_FLOAT_EQ(c.corridor1_start.z, 500);
  EXPECT_FLOAT_EQ(c.corridor1_end.y, 5);
  EXPECT_EQ(c.corridor1_target, v1b);
  // With no second pair of vectors below the carrier, the second corridor keeps a null target and
  // zero points.
  EXPECT_EQ(c.corridor2_target, nullptr);
  EXPECT_FLOAT_EQ(c.corridor2_start.x, 0);
  EXPECT_STREQ(g_landing_sites.sites[1].name, "strip_01");
  EXPECT_EQ(g_landing_sites.sites[1].node, strip);
  // The lamp reads the same table, and its end.
  ASSERT_NE(LandingSiteAt(1), nullptr);
  EXPECT_EQ(LandingSiteAt(1)->node, strip);
  EXPECT_EQ(LandingSiteAt(2), nullptr);
  // A second mission starts from an empty table.
  g_landing_zones.clear();
  MakeLandingSites();
  EXPECT_EQ(g_landing_sites.count, 0);
  EXPECT_EQ(LandingSiteAt(0), nullptr);
}

// ---- the ILS lamp

struct MarkerIlsCase {
  const char* name;
  float roll, pitch;
  bool gear, flaps;
  float radar_altitude;
  float distance;  // world units north of the site
  float speed;
  int friendly_fire;
  bool approach;
  bool site_active;
  int lamp;
};

// One site at (100, 0, 100); the player flies south from north of it, down
// its corridor or against it.
class MarkerIlsLampTest : public ::testing::TestWithParam<MarkerIlsCase> {
 protected:
  void SetUp() override {
    const MarkerIlsCase& c = GetParam();
    // The range limits are squared distances times a squared factor, so 50 and 800 are in world
    // units. The player is 30 above the site, so distances of 20, 400 and 900 give about 36, 401
    // and 900: below, inside and beyond the limits whether or not height counts.
    const float f = 0.005399568f * 0.005399568f;
    g_ils_settings.max_roll = 0.5236f;
    g_ils_settings.max_pitch = 0.1745f;
    g_ils_settings.max_speed = 20.0f;
    g_ils_settings.min_range = 50.0f * 50.0f * f;
    g_ils_settings.max_range = 800.0f * 800.0f * f;
    site_node_.flags = c.site_active ? uint32_t{KW_ACTIVE} : 0u;
    // In the base case z is -300 and way is -1, so the corridor runs from z -290 to -1300, the way
    // the velocity points. With approach false, way is 1 and it runs from -310 to 700, against the
    // velocity.
    const float z = 100 - c.distance, way = c.approach ? -1.0f : 1.0f;
    LandingSite site;
    site.node = &site_node_;
    site.position = {100, 0, 100};
    site.corridor1_start = {100, 30, z - way * 10};
    site.corridor1_end = {100, 30, z + way * 1000};
    site.corridor1_target = &target_;
    g_landing_sites.Clear();
    ASSERT_TRUE(g_landing_sites.Add(site, "strip_01"));
    // Only this field of the altitude display is changed, so its old value is kept and put back
    // afterwards.
    saved_altitude_ = g_hud_altitude.last_radar_alt;
    g_hud_altitude.last_radar_alt = c.radar_altitude;
    player_.position = {100, 30, z};
    player_.velocity = {0, 0, -c.speed};
    qMthMatrixFromAngles(&player_.matrix, c.pitch, 0, c.roll);
    player_.gear_down = c.gear;
    player_.flaps_down = c.flaps;
    g_player_vehicle = &player_;
  }
  void TearDown() override {
    // player_ dies with the fixture, so the global pointer to it must not outlast the test.
    g_player_vehicle = nullptr;
    ResetLandingSites();
    g_ils_settings = {};
    g_hud_altitude.last_radar_alt = saved_altitude_;
    g_hud_ils_lamp = {};
  }
  CVehicle player_{};
  Node site_node_{}, target_{};
  float saved_altitude_ = 0;
};

TEST_P(MarkerIlsLampTest, TheLampLightsOnlyOnAStableSlowApproachInRange) {
  Node* target = nullptr;
  const int site = IlsLampSite(GetParam().friendly_fire, &target);
  HudSetIlsApproach(site >= 0);
  CHudObjectives objectives;
  EXPECT_EQ(objectives.IlsLampState(), GetParam().lamp);
  if (GetParam().lamp) {
    EXPECT_EQ(site, 0);
    EXPECT_EQ(target, &target_);
  }
}

// The other cases start from this one and change a single field, so a dark lamp points to that
// condition alone.
const MarkerIlsCase kMarkerIlsApproach{"OnTheApproach", 0.3f, 0.1f, true, true, 450, 400, 15, 0, true, true, 2};
MarkerIlsCase markerIls(const char* name, void (*change)(MarkerIlsCase&)) {
  MarkerIlsCase c = kMarkerIlsApproach;
  c.name = name;
  c.lamp = 0;
  change(c);
  return c;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MarkerIlsLampTest,
    ::testing::Values(kMarkerIlsApproach, markerIls("GearUp", [](MarkerIlsCase& c) { c.gear = false; }),
                      markerIls("FlapsUp", [](MarkerIlsCase& c) { c.flaps = false; }),
                      markerIls("LowOverTheGround", [](MarkerIlsCase& c) { c.radar_altitude = 150; }),
                      markerIls("RolledPastTheLimit", [](MarkerIlsCase& c) { c.roll = -0.6f; }),
                      markerIls("PitchedPastTheLimit", [](MarkerIlsCase& c) { c.pitch = 0.2f; }),
                      markerIls("TooFast", [](MarkerIlsCase& c) { c.speed = 25; }),
                      markerIls("InsideTheNearLimit", [](MarkerIlsCase& c) { c.distance = 20; }),
                      markerIls("BeyondTheFarLimit", [](MarkerIlsCase& c) { c.distance = 900; }),
                      markerIls("TheApproachTestFails", [](MarkerIlsCase& c) { c.approach = false; }),
                      markerIls("TheSiteIsInactive", [](MarkerIlsCase& c) { c.site_active = false; }),
                      markerIls("ARoguePlayer", [](MarkerIlsCase& c) { c.friendly_fire = 2; })),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
