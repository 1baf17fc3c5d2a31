// The landing-site table made from the mission's landing zones: each found
// site with its centre and its landing vectors, in the zones' order.
#include <gtest/gtest.h>

#include "game/app/GameLinks.h"
#include "game/hud/CHudObjectives.h"
#include "game/vehicles/LandingApproach.h"
#include "game/vehicles/LandingSites.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwTransform.h"
#include "qClass/kwWorld.h"
#include "vehicle_tree.h"

namespace {

class LandingSitesTest : public ::testing::Test {
 protected:
  void SetUp() override { world_ = OpenSetupScene(); }
  void TearDown() override {
    ResetLandingSites();
    g_landing_zones.clear();
    g_ils_approach_calls = ProgramLinks().hud_ils_approach;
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
  g_landing_zones = {{"Carrier", {"pilotjet_00"}, "acarrier_01"}, {"Lost", {}, "no_such_node"},
                     {"Strip", {}, "strip_01"}};
  g_ils_approach_calls.find_sites();
  ASSERT_EQ(g_landing_sites.count, 2);
  const LandingSite& c = g_landing_sites.sites[0];
  EXPECT_STREQ(c.name, "acarrier_01");
  EXPECT_EQ(c.node, carrier);
  EXPECT_FLOAT_EQ(c.corridor1_start.z, 500);
  EXPECT_FLOAT_EQ(c.corridor1_end.y, 5);
  EXPECT_EQ(c.corridor1_target, v1b);
  EXPECT_EQ(c.corridor2_target, nullptr);
  EXPECT_FLOAT_EQ(c.corridor2_start.x, 0);
  EXPECT_STREQ(g_landing_sites.sites[1].name, "strip_01");
  EXPECT_EQ(g_landing_sites.sites[1].node, strip);
  // The lamp reads the same table, and its end.
  HudLandingSite site;
  ASSERT_TRUE(g_ils_approach_calls.site(1, &site));
  EXPECT_EQ(site.node, strip);
  EXPECT_FALSE(g_ils_approach_calls.site(2, &site));
  // A second mission starts from an empty table.
  g_landing_zones.clear();
  g_ils_approach_calls.find_sites();
  EXPECT_EQ(g_landing_sites.count, 0);
  EXPECT_FALSE(g_ils_approach_calls.site(0, &site));
}

}  // namespace
