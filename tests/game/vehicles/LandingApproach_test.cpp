// The landing approach: the corridor test over the site table, the landing
// zones it must match and the approach animation the landing key starts,
// run by the effects module over a small scene.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine_scene.h"
#include "game/vehicles/LandingApproach.h"
#include "game/vehicles/Vehicles.h"
#include "game/world/Vehicle.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwWorld.h"
#include "qEffect/qEffAnim.h"
#include "qEffect/qEffect.h"
#include "qReader/qRdr.h"
#include "qUtil/qUtlTimer.h"
#include "test_files.h"
#include "tools/qanim/qanim_text.h"

namespace landing_test {

// The demo's two approaches in brief: each tells the game it has begun.
constexpr char kApproaches[] = R"({ ANIMATIONS {
  { NAME carrier_approach ROOT acarrier_01 FLAGS { CALLBACK }
    SEQUENCES { { NAME approach EVENTS { { game_callback VALUE 11 } } } } }
  { NAME runway_approach ROOT strip_01 FLAGS { CALLBACK }
    SEQUENCES { { NAME approach EVENTS { { game_callback VALUE 11 } } } } }
} })";

// These are globals because the animation callback is a plain function and cannot reach the
// fixture. SetUp assigns the nodes anew for each test.
Node* g_target1 = nullptr;
Node* g_target2 = nullptr;
Node* g_carrier = nullptr;
std::vector<std::string> g_starts;

// The approach's own callback: which one began, and on which corridor's
// target when it was given one.
void began(Animation* a, void* user, int value) {
  // Both scripts send 11 as their begin event; any other value is not a start and is not recorded.
  if (value != 11) return;
  // The node shows what the approach runs on. The suffix is added only for a corridor's target, so
  // an approach left on its own root is recorded by name alone.
  Node* on = qEffAnimGetNode(a);
  g_starts.push_back(std::string(static_cast<const char*>(user)) +
                     (on == g_target1 ? " on target1" : on == g_target2 ? " on target2" : ""));
}

// A carrier with two corridors ending at the origin (along +z and +x), and
// a strip with one along -z ending at (5000, 0, 0).
LandingSite carrier() {
  // The node and targets are read from the globals at the time of the call, so SetUp must create
  // them before it adds this site.
  LandingSite s;
  s.node = g_carrier;
  s.corridor1_start = {0, 0, -1000};
  s.corridor1_end = {0, 0, 0};
  s.corridor2_start = {-1000, 0, 0};
  s.corridor2_end = {0, 0, 0};
  s.corridor1_target = g_target1;
  s.corridor2_target = g_target2;
  return s;
}
// No second corridor is set, so a flight along +x, which would suit the carrier's second corridor,
// must be refused here.
LandingSite strip() {
  LandingSite s;
  s.corridor1_start = {5000, 0, 1000};
  s.corridor1_end = {5000, 0, 0};
  s.corridor1_target = g_target1;
  return s;
}

class LandingTest : public ::testing::Test {
 protected:
  // The nodes get the names that the scripts give as ROOT before the animations are loaded. The
  // script text is compiled to a temporary file, because the effects module loads its animations
  // from a file.
  void SetUp() override {
    qEffInit();
    world_ = kwWorldNew();
    kwNodeSetDescription(world_, "world1");
    g_carrier = child("acarrier_01", world_);
    g_target1 = child("landing_vector1", g_carrier);
    g_target2 = child("landing_vector2", g_carrier);
    child("strip_01", world_);
    qEffSetWorld(world_);
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(qanimCompile({{kApproaches, "approach.qanim", "anim\\approach.qanim", 0}}, {}, &bytes, &error))
        << error;
    path_ = testTempPath("approach", ".qbd");
    ASSERT_TRUE(testWriteFile(path_, bytes));
    ASSERT_EQ(qEffAnimSetFile(path_.c_str()), 0);
    ASSERT_EQ(qEffAnimLoadAll(nullptr), 0);
    for (const char* name : {"carrier_approach", "runway_approach"}) {
      Animation* a = qEffAnimFind(name);
      ASSERT_NE(a, nullptr) << name;
      // The callback's user pointer is the animation's name. It is a string literal, so it stays
      // valid for the whole run, and began() only reads it despite the const_cast.
      qEffAnimSetCallback(a, began, const_cast<char*>(name));
    }
    g_player_vehicle = &player;
    g_starts.clear();
    g_ils_settings = {};
    g_landing_sites.Clear();
    // The tests refer to these sites by index: 0 is the carrier, 1 the strip and 2 a strip that no
    // landing zone names.
    g_landing_sites.Add(carrier(), "acarrier_01");
    g_landing_sites.Add(strip(), "strip_01");
    g_landing_sites.Add(strip(), "unlisted_strip");
    // The two zones name their sites in different fields: the carrier in the last one, the strip
    // in the first. Between them they cover both ways of matching a site, and each leads to its
    // own approach.
    g_landing_zones = {{"", {}, "acarrier_01"}, {"strip_01", {}, ""}};
    g_approach_valid = 0;
  }
  void TearDown() override {
    g_player_vehicle = nullptr;
    g_landing_sites.Clear();
    g_landing_zones.clear();
    g_ils_settings = {};
    // The animations are freed while the effects module is still running, and the temporary file
    // is deleted last.
    qEffAnimFreeAll();
    qEffShutdown();
    std::remove(path_.c_str());
  }
  Node* child(const char* name, Node* parent) {
    Node* n = kwObject3DNew();
    kwNodeSetDescription(n, name);
    kwNodeAddChild(parent, n);
    return n;
  }
  void fly(Vec3 position, Vec3 velocity) {
    player.position = position;
    player.velocity = velocity;
  }
  // The frames in which a started approach runs its first event.
  void animate() {
    for (int frame = 0; frame < 3; ++frame) {
      // The frame time is set by hand, so three frames always advance the animations by 0.3 s,
      // however fast the test runs.
      qutl_frame_time = 0.1f;
      kwListRunFrame();
    }
  }
  // As a member, the scene is built before SetUp and destroyed after TearDown, so it outlasts the
  // effects module that runs over it.
  EngineScene scene_;
  Node* world_ = nullptr;
  std::string path_;
  CVehicle player;
};

struct ApproachCase {
  const char* name;
  int site;
  Vec3 position, velocity;
  bool demo_limits;  // 12 degrees; else the defaults' 0.26
  bool valid;
  int target;  // the corridor's target, 1 or 2; 0 for none
};
// googletest finds this overload by argument type and prints the case's name instead of its raw
// bytes.
void PrintTo(const ApproachCase& c, std::ostream* os) { *os << c.name; }

class ApproachTest : public LandingTest, public ::testing::WithParamInterface<ApproachCase> {};

TEST_P(ApproachTest, CorridorTest) {
  const ApproachCase& c = GetParam();
  if (c.demo_limits) g_ils_settings.flight_vector_thres = g_ils_settings.position_vector_thres = 12;
  fly(c.position, c.velocity);
  // The flag starts at 1 so that a refused approach has to clear it, and the target starts at null
  // so that a match has to set it.
  g_approach_valid = 1;
  g_approach_target = nullptr;
  EXPECT_EQ(CheckIlsApproach(c.site), c.valid);
  EXPECT_EQ(g_approach_valid, c.valid ? 1 : 0);
  if (c.valid) {
    EXPECT_EQ(g_approach_target, c.target == 1 ? g_target1 : g_target2);
    EXPECT_EQ(std::string(g_approach_site_name), g_landing_sites.sites[c.site].name);
  }
}

// Position and flight direction must both be within the limit of the same corridor. For the
// slightly-off case the offset is sqrt(50 * 50 + 20 * 20) = 54 over 600, or 5.1 degrees, and the
// velocity is 5 over 80, or 3.6 degrees: inside 12, outside 0.26. The jet flying across matches
// the second corridor's direction but not its position. With no velocity, or at the corridor's
// end, there is no direction to measure and the approach is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, ApproachTest,
    ::testing::Values(
        // 300 off a 1000-long corridor is 16.7 degrees out of the position cone.
        ApproachCase{"AlongButOutsideThePositionCone", 0, {300, 0, -1000}, {0, 0, 80}, true, false, 0},
        ApproachCase{"InsideTheConeFlyingAcross", 0, {0, 0, -500}, {80, 0, 0}, true, false, 0},
        ApproachCase{"SlightlyOffWithinTheCone", 0, {50, 20, -600}, {-5, 0, 80}, true, true, 1},
        ApproachCase{"ExactlyAlignedPassesTheDefaults", 0, {0, 0, -500}, {0, 0, 80}, false, true, 1},
        ApproachCase{"SlightlyOffFailsTheDefaults", 0, {50, 20, -600}, {-5, 0, 80}, false, false, 0},
        ApproachCase{"SecondCorridorOfTheCarrier", 0, {-600, 10, 20}, {80, -2, 0}, true, true, 2},
        ApproachCase{"SiteWithoutSecondCorridor", 1, {4000, 0, 0}, {80, 0, 0}, true, false, 0},
        ApproachCase{"ZeroVelocity", 0, {0, 0, -500}, {0, 0, 0}, true, false, 0},
        ApproachCase{"AtTheCorridorsEnd", 0, {0, 0, 0}, {0, 0, 80}, true, false, 0},
        ApproachCase{"PastTheTableEnd", 3, {5000, 0, 500}, {0, 0, -80}, true, false, 0},
        ApproachCase{"NegativeIndex", -1, {0, 0, -500}, {0, 0, 80}, true, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LandingTest, KeyStartsTheCarrierApproachOnceAndClearsIt) {
  fly({0, 0, -500}, {0, 0, 80});
  ASSERT_TRUE(CheckIlsApproach(0));
  StartAutoLanding();
  animate();
  EXPECT_EQ(g_starts, std::vector<std::string>{"carrier_approach"});
  // Starting the approach uses up the valid flag, so the key cannot start it again until
  // CheckIlsApproach sets the flag once more.
  EXPECT_EQ(g_approach_valid, 0);
  // A second press waits until the lamp's rule finds the approach again.
  StartAutoLanding();
  animate();
  EXPECT_EQ(g_starts.size(), 1u);
  ASSERT_TRUE(CheckIlsApproach(0));
  StartAutoLanding();
  animate();
  EXPECT_EQ(g_starts.size(), 2u);
}

// Unlike the carrier's approach, which is recorded without a target, the runway's is moved from
// its root to the target of the matched corridor.
TEST_F(LandingTest, RunwayApproachStartsOnTheCorridorsTarget) {
  fly({5000, 0, 500}, {0, 0, -80});
  ASSERT_TRUE(CheckIlsApproach(1));
  StartAutoLanding();
  animate();
  EXPECT_EQ(g_starts, std::vector<std::string>{"runway_approach on target1"});
}

TEST_F(LandingTest, SiteTheLandingZonesDoNotNameStartsNothingAndStaysValid) {
  fly({5000, 0, 500}, {0, 0, -80});
  ASSERT_TRUE(CheckIlsApproach(2));
  StartAutoLanding();
  animate();
  EXPECT_TRUE(g_starts.empty());
  // Nothing was started, so the flag is not used up.
  EXPECT_EQ(g_approach_valid, 1);
  // Without a landing-zone list nothing matches either.
  g_landing_zones.clear();
  // The carrier started its approach with the list in place, so the empty list alone makes the
  // difference here.
  fly({0, 0, -500}, {0, 0, 80});
  ASSERT_TRUE(CheckIlsApproach(0));
  StartAutoLanding();
  animate();
  EXPECT_TRUE(g_starts.empty());
}

TEST_F(LandingTest, FindAndSetTheApproachSite) {
  EXPECT_EQ(FindLandingSite("strip_01"), &g_landing_sites.sites[1]);
  // The whole name must match: a leading part of a listed name finds nothing.
  EXPECT_EQ(FindLandingSite("strip_0"), nullptr);
  EXPECT_EQ(FindLandingSite("nowhere"), nullptr);
  g_approach_valid = 1;
  // The result tells whether a landing zone names the site. Choosing a site also clears the valid
  // flag, since no corridor has been checked for it yet. A site without a zone returns false, but
  // its name is stored all the same.
  EXPECT_TRUE(SetApproachSite(FindLandingSite("strip_01")));
  EXPECT_EQ(g_approach_valid, 0);
  EXPECT_FALSE(SetApproachSite(FindLandingSite("unlisted_strip")));
  EXPECT_STREQ(g_approach_site_name, "unlisted_strip");
  // An emptied name ends the table before its count.
  g_landing_sites.sites[1].name[0] = '\0';
  // The third site is still in the table and counted, but the search stops at the empty name
  // before it.
  EXPECT_EQ(FindLandingSite("unlisted_strip"), nullptr);
}

TEST_F(LandingTest, SiteTableIsBoundedAndNamesAreCut) {
  g_landing_sites.Clear();
  const std::string longName(400, 'n');
  // The 400-character name is longer than the field. It is cut to LANDING_SITE_NAME_SIZE - 1
  // characters, which leaves room for the terminating zero, and the site is still added.
  for (int i = 0; i < LANDING_SITES_MAX; ++i) EXPECT_TRUE(g_landing_sites.Add(strip(), longName.c_str()));
  // A full table refuses the site and returns false, so the new name cannot be found afterwards.
  EXPECT_FALSE(g_landing_sites.Add(strip(), "one_more"));
  EXPECT_EQ(std::string(g_landing_sites.sites[0].name), longName.substr(0, LANDING_SITE_NAME_SIZE - 1));
  EXPECT_EQ(FindLandingSite("one_more"), nullptr);
  EXPECT_FALSE(CheckIlsApproach(LANDING_SITES_MAX));
}

TEST(IlsSettingsTest, WithoutTheFileTheDefaultsStand) {
  qRdrShutdown();
  qRdrInit("");
  // Two fields are spoiled first, so the test fails if reading without a file merely leaves the
  // settings as they were.
  g_ils_settings.flight_vector_thres = 99;
  g_ils_settings.max_speed = 1;
  ReadIlsSettings();
  EXPECT_FLOAT_EQ(g_ils_settings.flight_vector_thres, 0.2617994f);
  EXPECT_FLOAT_EQ(g_ils_settings.position_vector_thres, 0.2617994f);
  EXPECT_FLOAT_EQ(g_ils_settings.max_pitch, 0.2617994f);
  EXPECT_FLOAT_EQ(g_ils_settings.max_speed, 18.004f);
  // The ranges are held squared: 8 gives 64 and 0.5 gives 0.25, each times kIlsRangeFactor. They
  // must be compared with a squared distance.
  EXPECT_FLOAT_EQ(g_ils_settings.max_range, 8 * 8 * kIlsRangeFactor);
  EXPECT_FLOAT_EQ(g_ils_settings.min_range, 0.5f * 0.5f * kIlsRangeFactor);
  qRdrShutdown();
}

}  // namespace landing_test
