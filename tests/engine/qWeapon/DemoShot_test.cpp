// The first theatre's weapons over the demo world: the file loads whole,
// every effect and sound it names binds, and a cannon shot at the jet on
// the carrier's deck reaches the jet's handler with the shooter and the
// point of impact.
#include <gtest/gtest.h>

#include <vector>

#include "game/demo/DemoWorld.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwTransform.h"
#include "qEffect/qEffect.h"
#include "qReader/qRdr.h"
#include "qUtil/qUtlTimer.h"
#include "qWeapon/qWeapon.h"
#include "game/demo/demo_screen.h"

namespace {

struct Hit {
  void* owner;
  WeaponHit hit;
  float damage;
};
std::vector<Hit> g_hits;
int recordHit(void* owner, WeaponDef*, const WeaponHit* hit, float damage) {
  g_hits.push_back({owner, *hit, damage});
  return 0;
}

class DemoShotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_hits.clear();
    ASSERT_NO_FATAL_FAILURE(screen_.Open("demo shot", 0));
    ASSERT_EQ(DemoWorldBuild(&demo_), 0);
    qRdrShutdown();
    qRdrInit("");
    ASSERT_EQ(qRdrOpenArchive("qbd\\qrdr.qbd", 1), 1);
    ASSERT_EQ(qRdrOpenArchive("qbd\\c1\\qrdr.qbd", 0), 1);
    qEffInit();
    ASSERT_EQ(qEffLoadEffects(demo_.world, demo_.camera, "effects.qrd"), 0);
    qWepInit();
    ASSERT_EQ(qWepLoad(demo_.world, "weapons.qrd", 0), 0);
  }
  void TearDown() override {
    qWepUnload();
    qEffShutdown();
    qRdrShutdown();
    kwNodeArrayShutdown();
    screen_.Close();
  }

  DemoScreen screen_;
  DemoWorld demo_;
};

TEST_F(DemoShotTest, TheTheatresWeaponsLoadWithTheirEffects) {
  for (const char* key : {"wep_01", "wep_04", "wep_05", "wep_06", "wep_11", "wep_12", "wep_29"})
    EXPECT_NE(qWepFind(key), nullptr) << key;
  EXPECT_GE(qWepPoolSize(), 200);
  WeaponDef* cannon = qWepFind("wep_01");
  EXPECT_GE(cannon->fire.effect, 0);
  EXPECT_GE(cannon->impact[0].effect, 0);
  WeaponDef* bomb = qWepFind("wep_05");
  EXPECT_TRUE(bomb->flags & QWEP_CRATER);
  EXPECT_EQ(bomb->crater_min, 8);
  EXPECT_TRUE(qWepFind("wep_04")->flags & QWEP_HOMING);
  EXPECT_TRUE(qWepFind("wep_06")->flags & QWEP_LEAD);
}

TEST_F(DemoShotTest, ACannonShotAtTheJetReachesItsHandlerWithTheShooterAndThePoint) {
  Node* jet = kwListFindNode(KW_LIST_ALL, "pilotjet_00");
  ASSERT_NE(jet, nullptr);
  int owner = 0;
  ASSERT_EQ(qWepSetHitHandler(&owner, jet, recordHit), 0);
  // The jet's aim point on its body: the node's box centre lies behind it,
  // stretched by the wingtip trails.
  Node* aim = kwNodeFindDescendant(jet, "target");
  ASSERT_NE(aim, nullptr);
  Vec3 centre;
  ASSERT_EQ(kwNodeGetWorldPosition(aim, &centre), KW_OK);
  // From 60 units behind and 20 above, at the jet's aim point.
  const Vec3 from = {centre.x, centre.y + 20, centre.z + 60};
  Vec3 d = {0, -20, -60};
  qMthNormalize(&d);
  WeaponDef* cannon = qWepFind("wep_01");
  ASSERT_NE(qWepFire(cannon, demo_.camera, nullptr, from, d, {}, nullptr), nullptr);
  for (int i = 0; i < 30 && cannon->active; ++i) {
    qutl_frame_time = 1.0f / 60;
    weapon_tick(nullptr);
  }
  ASSERT_EQ(g_hits.size(), 1u);
  EXPECT_EQ(g_hits[0].owner, &owner);
  EXPECT_EQ(g_hits[0].damage, cannon->damage);
  EXPECT_TRUE(kwNodeHasAncestor(g_hits[0].hit.node, jet));
  EXPECT_EQ(qWepGetLastShooter(), demo_.camera);
  const Vec3& point = qWepGetLastImpact()->point;
  EXPECT_EQ(point.x, g_hits[0].hit.point.x);
  EXPECT_EQ(point.z, g_hits[0].hit.point.z);
  EXPECT_LT(qMthDistance(&point, &centre), 30.0f);
  EXPECT_EQ(qWepPoolFree(), qWepPoolSize());
  qWepClearHitHandler(jet);
}

}  // namespace
