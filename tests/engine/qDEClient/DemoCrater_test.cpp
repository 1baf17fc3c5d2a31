// An impact on the demo world as the weapons make one: a segment straight
// down onto the grass, the crater defaults with the hit's surface, point
// and node. The crater cut there looks as recorded (every eighth pixel of
// every eighth row of 640 x 480, software path) and starts the demo's
// "crater_puff" over the demo effects; a saved game rebuilds it without
// starting the puff again.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/CQSaveRegistry.h"
#include "game/demo/DemoWorld.h"
#include "platform/plat_app.h"
#include "platform/plat_ddraw.h"
#include "platform/plat_window.h"
#include "qClass/kwCamera.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwQuery.h"
#include "qClass/kwTransform.h"
#include "qDEClient/qDEClient.h"
#include "qEffect/qEffAnim.h"
#include "qEffect/qEffEffects.h"
#include "qEffect/qEffect.h"
#include "qImage/qImage.h"
#include "qImage/qImgTexture.h"
#include "qModel/kModel.h"
#include "qReader/qRdr.h"
#include "qRender/qRender.h"
#include "qUtil/qUtlList.h"
#include "qUtil/qUtlRandom.h"
#include "qUtil/qUtlTimer.h"
#include "qVideo/qVideo.h"
#include "game/demo/demo_screen.h"
#include "test_golden.h"
#include "test_temp_dir.h"

namespace {

constexpr int kStep = 8;
// Grass, clear of the towers: tile ground_6_5.
constexpr float kImpactX = -380, kImpactZ = 620;

class DemoCraterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(screen_.Open("demo crater", 0));
    ASSERT_EQ(DemoWorldBuild(&demo_), 0);
    qRdrShutdown();
    qRdrInit("");
    ASSERT_EQ(qRdrOpenArchive("qbd\\qrdr.qbd", 1), 1);
    qAppCreateSaveRegistry();
    // As a mission loads: the terrain features, then the animations.
    ASSERT_EQ(qDecInit(demo_.world), 0);
    qEffInit();
    // The effects before the animations, which bind to them.
    ASSERT_EQ(qEffLoadEffects(demo_.world, demo_.camera, "effects.qrd"), 0);
    qEffSetWorld(demo_.world);
    ASSERT_EQ(qEffAnimSetFile(KELVO_DATA_DIR "/anim/demo.qbd"), 0);
    ASSERT_EQ(qEffAnimLoad(), 0);
    qUtlSRand(51);
  }
  void TearDown() override {
    qDecShutdown();
    qEffShutdown();
    qAppFreeSaveRegistry();
    qRdrShutdown();
    kwNodeArrayShutdown();
    screen_.Close();
  }

  // What the weapons' impact handling does with a hit on the ground.
  int impact(float x, float z, bool textured = true) {
    KWHitList hits{};
    const Vec3 from = {x, 200, z}, to = {x, -50, z};
    if (kwDISegmentNearest(demo_.world, &from, &to, &hits) != 0) return -2;
    const KWHit& hit = hits.hits[hits.count];
    QDecCraterParams p{};
    qDecGetCraterParams(&p);
    p.surface = hit.material;
    p.x = hit.point.x, p.y = hit.point.y, p.z = hit.point.z;
    p.node = hit.node;
    if (!textured) p.flags = 0;
    return qDecCrater(&p);
  }

  std::string frame() {
    // Steeply enough from the south that the near wall faces the camera.
    kwCameraSetTranslate(demo_.camera, kImpactX, 60, kImpactZ + 50);
    kwCameraSetRotate(demo_.camera, -0.88f, 0, 0);
    kwListRunFrame();
    DemoWorldDraw(demo_);
    return DemoScreen::Dump(kStep);
  }

  DemoScreen screen_;
  DemoWorld demo_;
};

TEST_F(DemoCraterTest, AnImpactOnTheDemoGrassCutsACraterAsRecordedAndStartsItsPuff) {
  Animation* puff = qEffAnimFind("crater_puff");
  ASSERT_NE(puff, nullptr);
  ASSERT_EQ(puff->state, QEFF_ANIM_IDLE);
  const std::string untouched = frame();
  ASSERT_EQ(impact(kImpactX, kImpactZ), 0);
  EXPECT_EQ(puff->state, QEFF_ANIM_RUNNING);
  // Its own root, put at the crater and into the world while it runs.
  ASSERT_NE(puff->root, nullptr);
  EXPECT_STREQ(puff->root->desc, "crater_puff_root");
  EXPECT_EQ(kwNodeGetRoot(puff->root), demo_.world);
  Vec3 root_at{};
  kwNodeGetWorldPosition(puff->root, &root_at);
  EXPECT_NEAR(root_at.x, kImpactX, 0.01f);
  EXPECT_NEAR(root_at.z, kImpactZ, 0.01f);
  Node* feature = kwListFindNode(KW_LIST_ALL, "QDEC_FEATURE");
  ASSERT_NE(feature, nullptr);
  // The grass crater's own texture.
  EXPECT_STREQ(feature->graphics_data->polygons[0].material->texture->name, "crater_grass");
  EXPECT_EQ(feature->graphics_data->polygons[0].material->texture->state, QIMG_TEX_LOADED);
  const std::string cut = frame();
  // The demo's puff runs: its first event spawned the smoke.
  ASSERT_EQ(qListCount(qEffEffects.running), 1);
  const EffectDef* smoke = static_cast<const EffectDef*>(qListGetAt(qEffEffects.running, 0));
  EXPECT_STREQ(smoke->name, "smoke");
  // At the crater, half a unit up, not at the world's origin.
  Vec3 at;
  kwNodeGetWorldPosition(smoke->node, &at);
  EXPECT_NEAR(at.x, kImpactX, 0.01f);
  EXPECT_NEAR(at.z, kImpactZ, 0.01f);
  EXPECT_NE(cut, untouched);
  goldenExpect(std::string(KELVO_GOLDEN_DIR) + "/demo_crater_sw.txt", cut);

  // A saved game's crater comes back without its puff.
  _qEffAnimReset(puff, nullptr, 0);
  const TestTempDir scratch;
  const std::string save = (scratch.path() / "crater.sav").string();
  ASSERT_EQ(qAppSaveGame(save.c_str()), 1);
  ASSERT_EQ(qAppLoadGame(save.c_str()), 1);
  EXPECT_EQ(qDecFeatureCount(), 1);
  EXPECT_EQ(puff->state, QEFF_ANIM_IDLE);
  EXPECT_EQ(frame(), cut);
}

TEST_F(DemoCraterTest, AnUntexturedCraterIsCutWithoutItsPuff) {
  Animation* puff = qEffAnimFind("crater_puff");
  ASSERT_NE(puff, nullptr);
  ASSERT_EQ(impact(kImpactX, kImpactZ, false), 0);
  EXPECT_EQ(qDecFeatureCount(), 1);
  EXPECT_EQ(puff->state, QEFF_ANIM_IDLE);
  EXPECT_EQ(qListCount(qEffEffects.running), 0);
}

}  // namespace
