// Turrets read from "TURRET" sections over hand-made nodes in the demo world,
// stepped on the vehicle clock against one target vehicle: which become
// live, bursts, the launch glow, knock-out, the upward-only search and the
// table's bound.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/app/GameLinks.h"
#include "game/demo/demo_player.h"
#include "game/weapons/Weapons.h"
#include "game/world/WeaponShared.h"
#include "game/world/World.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qReader/qRdr.h"
#include "qUtil/qUtlList.h"
#include "qWeapon/qWeapon.h"
#include "tools/qrd/qrd_text.h"

namespace {

// Reads turrets from compiled text over nodes built by hand and steps them on the global vehicle
// clock against one movable target. In most tests site builds the node, read fills a Turret from
// its section, and run updates it and returns the clock times of its shots. The search for enemies
// is replaced by turretFind, which offers g_turret_target and logs how it was asked. The weapons
// must be loaded before a turret is read, because an unknown weapon leaves it dead.
CVehicle g_turret_target{};
std::vector<bool> g_turret_only_above;

TargetRef turretFind(const Vec3&, int32_t, bool only_above, bool) {
  g_turret_only_above.push_back(only_above);
  // Height 0 is the dividing line, wherever the turret stands. An empty reference means that no
  // enemy was found.
  if (only_above && g_turret_target.position.y < 0) return {};
  return {TARGET_VEHICLE, &g_turret_target};
}

class TurretTest : public DemoPlayerTest {
 protected:
  void SetUp() override {
    // A failed ASSERT in the base SetUp returns only from that function; the wrapper makes this
    // one stop as well.
    ASSERT_NO_FATAL_FAILURE(DemoPlayerTest::SetUp());
    qWepInit();
    LoadWeapons(demo_.world, "weapons.qrd", 0);
    ASSERT_NE(qWepFind("wep_01"), nullptr);
    ResetTurrets();
    // About 141 from a turret at the origin, which is inside the default detection range of 200.
    place({0, 100, -100});
    g_turret_only_above.clear();
    g_weapon_calls.find_nearest_enemy = turretFind;
    g_vehicle_clock = 0;
    g_vehicle_dt = 0.1f;
  }
  void TearDown() override {
    FreeTurrets();
    qRdrFree(tree_);
    qWepUnload();
    g_weapon_calls = ProgramLinks().weapon;
    DemoPlayerTest::TearDown();
  }

  // A turret node with its parts under the world; parts named in `parts`.
  Node* site(const std::string& name, bool healthy = true, const char* extra = nullptr) {
    Node* n = kwObject3DNew();
    kwNodeSetDescription(n, name.c_str());
    kwNodeAddChild(demo_.world, n);
    // With these offsets the tip ends up at {0, 2, -2} from the site: one up for yaw, one for
    // pitch and two forward.
    Node* yaw = child(n, "yaw", 0, 1, 0);
    Node* pitch = child(yaw, "pitch", 0, 1, 0);
    child(pitch, "tip", 0, 0, -2);
    if (healthy) child(n, "healthy", 0, 0, 0);
    if (extra) child(n, extra, 0, 0, 0);
    // Flushed once the whole subtree is attached, before a test or the reader looks for the nodes.
    kwListFlushUpdates();
    return n;
  }
  static Node* child(Node* parent, const char* name, float x, float y, float z) {
    Node* c = kwObject3DNew();
    kwNodeSetDescription(c, name);
    kwObject3DTranslate(c, x, y, z);
    kwNodeAddChild(parent, c);
    return c;
  }
  QRdrNode* section(const std::string& text) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(qrdCompile("{ " + text + " }", "t.qrd", &bytes, &error)) << error;
    // Only the latest tree is kept: a pointer returned by an earlier call is invalid after this.
    qRdrFree(tree_);
    tree_ = qRdrNodeNew(0, 1);
    EXPECT_GT(qRdrRead(bytes, tree_), 0);
    return tree_;
  }
  Turret read(Node* node, const std::string& text) {
    Turret t;
    ReadTurret(&t, node, section(text));
    return t;
  }
  // Steps the turret; the times of its shots.
  std::vector<float> run(Turret* t, float seconds) {
    std::vector<float> shots;
    // The clock carries on from the previous call, and it advances even when the turret is dead.
    // The small margin keeps rounding in the summed steps from adding a frame, so one second at
    // 0.1 gives ten steps.
    for (float end = g_vehicle_clock + seconds; g_vehicle_clock < end - 1e-4f; g_vehicle_clock += g_vehicle_dt) {
      // A shot is noticed by the change of the counter, so each frame adds at most one time to the
      // list.
      const int before = t->shots;
      if (t->alive) UpdateTurret(t);
      if (t->shots != before) shots.push_back(g_vehicle_clock);
    }
    return shots;
  }
  // Both points move together, so it does not matter which of them the turret aims at.
  static void place(const Vec3& at) { g_turret_target.position = g_turret_target.target_point = at; }
  QRdrNode* tree_ = nullptr;
};

struct LiveCase {
  const char* what;
  const char* text;
  bool healthy;
  bool live;
};
class TurretLiveTest : public TurretTest, public ::testing::WithParamInterface<LiveCase> {};

// The yaw part may be left out of PARTS, but a part that is named and not found makes the turret
// dead.
TEST_P(TurretLiveTest, OnlyAllPartsAHealthyPartAndAKnownWeaponMakeALiveTurret) {
  const LiveCase& c = GetParam();
  const Turret t = read(site("tst_1", c.healthy), c.text);
  EXPECT_EQ(t.alive, c.live);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TurretLiveTest,
    ::testing::Values(LiveCase{"three_parts", "PARTS { yaw pitch tip } WEAPON { NAME wep_01 }", true, true},
                      LiveCase{"two_parts", "PARTS { pitch tip } WEAPON { NAME wep_01 }", true, true},
                      LiveCase{"no_parts", "WEAPON { NAME wep_01 }", true, false},
                      LiveCase{"no_healthy", "PARTS { yaw pitch tip } WEAPON { NAME wep_01 }", false, false},
                      LiveCase{"missing_part", "PARTS { yaw barrel tip } WEAPON { NAME wep_01 }", true, false},
                      LiveCase{"unknown_weapon", "PARTS { yaw pitch tip } WEAPON { NAME wep_99 }", true, false}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(TurretTest, BadValuesKeepTheirDefaults) {
  const Turret t = read(site("tst_1"), "PARTS { yaw pitch tip } WEAPON { NAME wep_01 FIRE_RATE -2 } PITCH { 10 } "
                                       "YAW { 1 2 3 }");
  // The negative rate is refused, and so are a PITCH of one value and a YAW of three, so the
  // interval stays at 1 and each pair of limits stays equal.
  EXPECT_FLOAT_EQ(t.fire_interval, 1.0f);
  EXPECT_FLOAT_EQ(t.detection_range, 200.0f);
  EXPECT_EQ(t.ammo, 50);
  EXPECT_EQ(t.team, TEAM_ENEMY);
  EXPECT_EQ(t.pitch_min, t.pitch_max);
  EXPECT_EQ(t.yaw_min, t.yaw_max);
  // The fire point is raised by the yaw part, the pitch part and the tip.
  EXPECT_FLOAT_EQ(t.fire_point.y, 2.0f);
}

// The same burst at any frame rate: two seconds of aimed time, a shot every
// 0.2 s of it, then the three-second pause.
class TurretBurstTest : public TurretTest, public ::testing::WithParamInterface<float> {};

TEST_P(TurretBurstTest, FireLimitsFireTwoSecondsOfAimedTimeAtTheFireRateThenPauseThree) {
  g_vehicle_dt = GetParam();
  Turret t = read(site("tst_1"), "PARTS { yaw pitch tip } WEAPON { NAME wep_01 FIRE_LIMITS { 2 3 } FIRE_RATE 0.2 }");
  ASSERT_TRUE(t.alive);
  const std::vector<float> shots = run(&t, 8);
  ASSERT_FALSE(shots.empty());
  // Times are counted from the first shot because the turret has to aim before its burst begins.
  const float first = shots.front();
  int in_burst = 0, in_pause = 0, after = 0;
  for (size_t i = 0; i < shots.size(); ++i) {
    const float s = shots[i];
    if (s < first + 2 - 1e-3f) {
      ++in_burst;
      if (i > 0) {
        // Shots fall on frames, so a gap may be up to one frame short of the rate: at a frame of
        // 0.1 s a gap of 0.1 s still passes.
        EXPECT_GE(shots[i] - shots[i - 1], 0.2f - g_vehicle_dt - 1e-3f) << "shot " << i;
      }
    } else if (s < first + 5 - 2 * g_vehicle_dt) {  // the burst ends within a frame of its length
      ++in_pause;
    } else {
      ++after;
    }
  }
  // Two seconds at one shot per 0.2 s make ten, whatever the frame time.
  EXPECT_EQ(in_burst, 10);
  EXPECT_EQ(in_pause, 0) << ::testing::PrintToString(shots);
  // The next burst is due about 5 s after the first shot, so the eight seconds must show some of
  // it.
  EXPECT_GT(after, 0);
}

// The suffix is the rounded frame rate: 0.1 becomes at_10_fps.
INSTANTIATE_TEST_SUITE_P(FrameTimes, TurretBurstTest, ::testing::Values(0.1f, 1.0f / 30, 1.0f / 60, 1.0f / 120),
                         [](const auto& info) { return "at_" + std::to_string(std::lround(1 / info.param)) + "_fps"; });

TEST_F(TurretTest, TheLaunchGlowPrecedesEachShotByItsDuration) {
  Node* n = site("tst_1", true, "glow");
  Turret t = read(n, "PARTS { yaw pitch tip } EFFECT { glow 0.5 } WEAPON { NAME wep_04 FIRE_RATE 2 }");
  ASSERT_TRUE(t.alive);
  ASSERT_NE(t.effect, nullptr);
  EXPECT_FALSE(t.effect->flags & KW_ACTIVE);
  // Once aimed the glow shows; the shot follows its 0.5 s later.
  g_vehicle_dt = 0.125f;  // exact steps: a fire time falls on a frame
  float glow = -1;
  // Goes one frame at a time, for at most 50 frames or 6.25 s, so that the frame in which the glow
  // appears is known.
  for (int i = 0; i < 50 && glow < 0; ++i) {
    EXPECT_TRUE(run(&t, 0.125f).empty());
    // run has already moved the clock past the frame it stepped, so one step is taken off again.
    if (t.effect->flags & KW_ACTIVE) glow = g_vehicle_clock - g_vehicle_dt;
  }
  ASSERT_GE(glow, 0);
  // The clock is now one step past the glow, so these three frames fall 0.125, 0.25 and 0.375 s
  // after it. The next run starts at exactly 0.5 s, where the shot is due.
  std::vector<float> shots = run(&t, 0.375f);
  EXPECT_TRUE(shots.empty());
  shots = run(&t, 0.25f);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_NEAR(shots[0], glow + 0.5f, 1e-3f);
  EXPECT_FALSE(t.effect->flags & KW_ACTIVE);
  shots = run(&t, 2.75f);
  ASSERT_EQ(shots.size(), 1u);
  // The new glow waits for the full interval of 2 s after the shot, so shots are 2.5 s apart and
  // not 2.
  EXPECT_NEAR(shots[0], glow + 0.5f + 2 + 0.5f, 1e-3f);
}

TEST_F(TurretTest, ADestroyedDeactivateNodeSilencesTheTurretForGood) {
  site("tst_1", true, "power");
  Node* n = kwListFindNode(KW_LIST_ALL, "tst_1");
  Turret t = read(n, "PARTS { yaw pitch tip } DEACTIVATE { tst_1 power } WEAPON { NAME wep_01 }");
  ASSERT_NE(t.deactivate, nullptr);
  EXPECT_FALSE(run(&t, 1).empty());
  // An inactive node counts as destroyed. The turret notices it during an update and clears its
  // own alive flag.
  kwNodeSetActive(t.deactivate, 0);
  EXPECT_TRUE(run(&t, 1).empty());
  EXPECT_FALSE(t.alive);
  // run skips a turret that is not alive, so bringing the node back has no effect.
  kwNodeSetActive(t.deactivate, 1);
  EXPECT_TRUE(run(&t, 1).empty());
}

TEST_F(TurretTest, ShootUpOnlySearchesAboveAndIgnoresEnemiesBelow) {
  Turret t = read(site("tst_1"), "PARTS { yaw pitch tip } WEAPON { NAME wep_01 } SHOOT_UP_ONLY 1");
  // The target is now below height 0, so turretFind returns nothing to an upward-only search.
  place({0, -50, -100});
  EXPECT_TRUE(run(&t, 1).empty());
  ASSERT_FALSE(g_turret_only_above.empty());
  EXPECT_TRUE(g_turret_only_above.back());
  place({0, 50, -100});
  EXPECT_FALSE(run(&t, 1).empty());
}

TEST_F(TurretTest, BeyondTheDetectionRangeNothingFires) {
  Turret t = read(site("tst_1"), "PARTS { yaw pitch tip } WEAPON { NAME wep_01 DETECTION_RANGE 100 }");
  // 150 is beyond the given 100 but within the default 200, so the value from the section has to
  // be in force. turretFind ignores distance, which leaves the check to the turret.
  place({0, 0, -150});
  EXPECT_TRUE(run(&t, 1).empty());
  EXPECT_FALSE(t.aimed);
}

TEST_F(TurretTest, TheTableTakes129TurretsAndTheSamSitesJoinTheSamList) {
  // One site more than the table takes, all matched by the prefix tst_. The check on tst_129 shows
  // that the last node exists and that the table sets the limit.
  for (int i = 0; i < 130; ++i) site("tst_" + std::to_string(i));
  ASSERT_EQ(kwListFindNode(KW_LIST_ALL, "tst_129") != nullptr, true);
  ReadTurretList(section("TURRET { tst_ { PARTS { yaw pitch tip } WEAPON { NAME wep_04 } } }"));
  EXPECT_EQ(TurretCount(), TURRET_MAX);
  // Each of these turrets carries wep_04, which puts it on the SAM list; of the two demo sites
  // below only one joins.
  EXPECT_EQ(qListCount(g_sam_refs), TURRET_MAX);
  EXPECT_TRUE(TurretsEnabled());
  // The table is full, so it has to be emptied before the demo sites can be read into it.
  FreeTurrets();
  ReadTurrets("ai.qrd");  // the demo mission's archive is not open: reported, none made
  EXPECT_EQ(TurretCount(), 0);
  ASSERT_EQ(qRdrOpenArchive("qbd\\c1\\m01\\qrdr.qbd", 0), 1);
  ReadTurrets("ai.qrd");
  ASSERT_EQ(TurretCount(), 2);  // the demo gun site and SAM site
  EXPECT_STREQ(TurretAt(0)->node->desc, "aaa_01");
  EXPECT_STREQ(TurretAt(1)->node->desc, "sam_01");
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(TurretAt(i)->alive) << TurretAt(i)->node->desc;
  EXPECT_NE(TurretAt(1)->effect, nullptr);  // the launch glow
  EXPECT_EQ(qListCount(g_sam_refs), 1);
  DisableTurrets();
  EXPECT_FALSE(TurretsEnabled());
  FreeTurrets();
  EXPECT_EQ(TurretCount(), 0);
  // Freeing the turrets also clears the SAM list, leaving a null pointer.
  EXPECT_EQ(g_sam_refs, nullptr);
}

}  // namespace
