// The demo effects and the demo animation file over the demo world, as the
// run tree holds them: every effect binds to its template, every animation
// binds (and gives back every node it made when unloaded), and an explosion
// in mid-growth draws as recorded (every second pixel of the middle of the
// screen, software path).
#include <gtest/gtest.h>

#include <cstring>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "game/demo/DemoWorld.h"
#include "platform/plat_app.h"
#include "platform/plat_ddraw.h"
#include "platform/plat_window.h"
#include "qClass/kwCamera.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qEffect/qEffAnim.h"
#include "qEffect/qEffEffects.h"
#include "qEffect/qEffect.h"
#include "qImage/qImage.h"
#include "qImage/qImgTexture.h"
#include "qModel/kModel.h"
#include "qReader/qRdr.h"
#include "qRender/qRender.h"
#include "qUtil/qUtlList.h"
#include "qUtil/qUtlTimer.h"
#include "qVideo/qVideo.h"
#include "qWeapon/qWeapon.h"
#include "game/demo/demo_screen.h"
#include "test_golden.h"

namespace {

// Fixture that gives each test its own screen, reader, effect system and demo world. Effects and
// animations are not loaded here: a test calls loadEffects and then, if it needs them,
// loadAnimations, so that the animations' effect references have effects to bind to.
class DemoEffectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure inside Open only returns from Open; the wrapper makes it end SetUp as well.
    ASSERT_NO_FATAL_FAILURE(screen_.Open("demo effects", 0));
    qRdrShutdown();
    qRdrInit("");
    // Success is 1 here, but 0 for DemoWorldBuild and for both loaders below.
    ASSERT_EQ(qRdrOpenArchive("qbd\\qrdr.qbd", 1), 1);
    qEffInit();
    ASSERT_EQ(DemoWorldBuild(&demo_), 0);
  }
  // Runs even when SetUp stopped early. The animations go first, while the nodes and effects they
  // refer to still exist, and the screen opened first closes last.
  void TearDown() override {
    qEffAnimFreeAll();
    kwNodeArrayShutdown();
    qEffShutdown();
    qRdrShutdown();
    screen_.Close();
  }

  int loadEffects() { return qEffLoadEffects(demo_.world, demo_.camera, "effects.qrd"); }

  int loadAnimations() {
    qEffSetWorld(demo_.world);
    // EXPECT, because ASSERT can't be used in a function that returns a value; the load's own
    // result goes back to the caller to check.
    EXPECT_EQ(qEffAnimSetFile(KELVO_DATA_DIR "/anim/demo.qbd"), 0);
    return qEffAnimLoadAll(nullptr);
  }

  DemoScreen screen_;
  DemoWorld demo_;
};

}  // namespace

TEST_F(DemoEffectsTest, EveryDemoEffectBindsToItsTemplateInTheDemoWorld) {
  ASSERT_EQ(loadEffects(), 0);
  // In the order of the effect file's records: the position in this list is also the index each
  // effect must have.
  const char* names[] = {"explosion", "splash", "muzzle_flash", "smoke", "catapult_steam"};
  ASSERT_EQ(qEffEffects.count, 5);
  for (int i = 0; i < 5; ++i) {
    const EffectDef& e = qEffEffects.records[i];
    EXPECT_EQ(qEffFindEffect(names[i]), i) << names[i];
    EXPECT_EQ(e.index, i) << names[i];
    ASSERT_NE(e.model, nullptr) << names[i];
    // The template is the world's node named after the effect with "fx_" in front, such as
    // "fx_smoke".
    EXPECT_EQ(e.node, kwListFindNode(KW_LIST_ALL, (std::string("fx_") + names[i]).c_str()));
    const Material* m = e.model->polygons[0].material;
    ASSERT_NE(m->cycle, nullptr) << names[i];
    // Every frame is in the demo texture library.
    for (int f = 0; f < m->cycle->frame_count; ++f) {
      ASSERT_NE(m->cycle->frames[f], nullptr);
      EXPECT_EQ(m->cycle->frames[f]->state, QIMG_TEX_LOADED) << m->cycle->frames[f]->name;
      // The loaded state alone is not enough: the frame must also hold an image other than the
      // default one.
      EXPECT_NE(m->cycle->frames[f]->image, qImgGetDefaultImage()) << m->cycle->frames[f]->name;
    }
  }
}

// The parameter is the copy setting: 0 lets animations share the world's node trees, 1 gives them
// copies.
class DemoAnimationsTest : public DemoEffectsTest, public ::testing::WithParamInterface<int> {};

TEST_P(DemoAnimationsTest, EveryDemoAnimationBindsToTheDemoWorldAndItsEffectsAndGivesBackWhatItMade) {
  ASSERT_EQ(loadEffects(), 0);
  // Counted after the effects are loaded, so that the comparison at the end covers only the nodes
  // the animations make.
  const int nodes = kwNodeCountInUse();
  // Must precede the load, which is when the trees are copied.
  qEffSetCopyNodeTrees(GetParam());
  ASSERT_EQ(loadAnimations(), 0);
  ASSERT_EQ(qEffAnimCount(), 31);
  // Entry 0 is skipped, so the count of 31 means 30 animations are checked; the effect references
  // below also start at 1.
  for (int i = 1; i < qEffAnimCount(); ++i) {
    const Animation& a = qEffAnimTable()[i];
    EXPECT_NE(a.state, QEFF_ANIM_INVALID) << a.name;
    ASSERT_NE(a.root, nullptr) << a.name;
    EXPECT_NE(a.action_node, nullptr) << a.name;
    for (int r = 1; r < a.effect_ref_count; ++r) EXPECT_GE(a.effect_refs[r].index, 0) << a.name;
    // With copies, every root but the world is a copy of its own.
    const bool copied = GetParam() && a.root != demo_.world;
    EXPECT_EQ((a.flags & QEFF_ANIM_TREE_COPIED) != 0, copied) << a.name;
    if (copied) {
      // The original of that name is still there beside the copy.
      bool original = false;
      for (KWListCell* c = kwListHead(KW_LIST_ALL); c; c = c->next)
        original = original || (c->node != a.root && std::strcmp(c->node->desc, a.root_name) == 0);
      EXPECT_TRUE(original) << a.name;
    }
  }
  const Animation* launch = qEffAnimFind("carrier_launch");
  ASSERT_NE(launch, nullptr);
  EXPECT_EQ(launch->effect_refs[1].index, qEffFindEffect("catapult_steam"));
  // Freed here rather than left to TearDown, so that the node count can be compared; TearDown then
  // frees an already empty table.
  qEffAnimFreeAll();
  EXPECT_EQ(kwNodeCountInUse(), nodes);
}

INSTANTIATE_TEST_SUITE_P(TreeCopies, DemoAnimationsTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param ? "Copied" : "Shared");
                         });

// The lost jet's healthy part, hidden after the crash of either aircraft, is
// shown again when a restart resets the animations.
TEST_F(DemoEffectsTest, AJetsCrashGivesItsHealthyPartBackWhenTheAnimationsAreReset) {
  ASSERT_EQ(loadEffects(), 0);
  ASSERT_EQ(loadAnimations(), 0);
  Node* jet = kwListFindNode(KW_LIST_ALL, "pilotjet_00");
  ASSERT_NE(jet, nullptr);
  Node* healthy = kwNodeFindDescendant(jet, "healthy");
  ASSERT_NE(healthy, nullptr);
  // Both crashes play on the same jet, so the second starts from what the first one's reset left.
  for (const char* name : {"pilotjet", "fury"}) {
    Animation* crash = qEffAnimFind(name);
    ASSERT_NE(crash, nullptr) << name;
    ASSERT_NE(qEffAnimActivate(crash, jet, 0, 0, 0), nullptr) << name;
    qutl_frame_time = 0.5f;
    kwListRunFrame();
    kwNodeSetActive(healthy, 0);  // as the game's after-crash step does
    qEffAnimResetAll(1);
    EXPECT_NE(healthy->flags & KW_ACTIVE, 0u) << name;
  }
}

TEST_F(DemoEffectsTest, AnExplosionInMidGrowthDrawsAsRecorded) {
  ASSERT_EQ(loadEffects(), 0);
  // Out over the sea, level, looking north (-z) at a burst 60 units ahead.
  kwCameraSetTranslate(demo_.camera, 1700, 40, 500);
  kwCameraSetRotate(demo_.camera, 0, 0, 0);
  kwListFlushUpdates();
  qEffSpawnEffect(qEffFindEffect("explosion"), {1700, 40, 440});
  qutl_frame_time = 0.125f;
  kwListRunFrame();
  kwListRunFrame();
  ASSERT_EQ(qListCount(qEffEffects.running), 1);
  // Two frames of 0.125 s add 0.75 each, a growth of 6 a second. These values are exact in binary,
  // so the floats can be compared for equality.
  EXPECT_EQ(static_cast<const EffectDef*>(qListGetAt(qEffEffects.running, 0))->scale, 6.5f);  // 5 + 2 x 0.75
  DemoWorldDraw(demo_);
  const QVidBuffer* b = qVidGetBuffer(QVID_BUFFER_RENDER);
  PlatDDLocked m = platDDSurfaceMemory(b->surface);
  const std::string dump = goldenDump(80, 60, [&](int x, int y) {
    // The pitch is in bytes and a pixel takes two, hence the halving. The 80 by 60 samples, two
    // pixels apart, span x 240 to 398 and y 180 to 298.
    return m.pixels[(180 + y * 2) * (m.pitch / 2) + 240 + x * 2];
  });
  goldenExpect(std::string(KELVO_GOLDEN_DIR) + "/explosion_mid_growth.txt", dump);
}

TEST_F(DemoEffectsTest, TheDamageTriggeredTargetStartsOnceWhenItsPointsRunOut) {
  ASSERT_EQ(loadEffects(), 0);
  ASSERT_EQ(loadAnimations(), 0);
  Animation* target = qEffAnimFind("target_destroyed");
  ASSERT_NE(target, nullptr);
  ASSERT_NE(target->trigger, nullptr);
  EXPECT_STREQ(target->trigger->desc, "tower_0");
  DamageHandler* h = target->trigger->damage_handler;
  ASSERT_NE(h, nullptr);
  ASSERT_NE(h->hit, nullptr);
  EXPECT_EQ(h->effect, nullptr);  // hits only
  EXPECT_EQ(h->owner, target);
  WeaponHit hit{};
  // The handler is called directly, with no weapon fired. The points start at 100: this hit leaves
  // 40, and the next takes them to -20 and starts the animation.
  h->hit(h->owner, nullptr, &hit, 60);
  EXPECT_EQ(target->state, QEFF_ANIM_IDLE);
  h->hit(h->owner, nullptr, &hit, 60);
  EXPECT_EQ(target->state, QEFF_ANIM_RUNNING);
  // Counted once the animation runs, so that a second instance started by the further hits would
  // show as extra nodes.
  const int nodes = kwNodeCountInUse();
  for (int i = 0; i < 4; ++i) h->hit(h->owner, nullptr, &hit, 60);
  EXPECT_EQ(target->next_instance, nullptr);
  EXPECT_EQ(kwNodeCountInUse(), nodes);
  // Hits go on being subtracted after the start: -20 less four times 60.
  EXPECT_EQ(qEffAnimGetHealth(target), -260.0f);
}

namespace {
// Global because the callback is a plain function; the test clears it before each recording.
std::vector<std::pair<std::string, int>> demo_events;
void keepDemoEvent(Animation* a, void*, int value) { demo_events.emplace_back(a->name, value); }
}  // namespace

TEST_F(DemoEffectsTest, TheLaunchAnimationRaises914Then10AndTheCatapultReleasesWith951) {
  ASSERT_EQ(loadEffects(), 0);
  ASSERT_EQ(loadAnimations(), 0);
  demo_events.clear();
  Animation* launch = qEffAnimFind("mission_launch");
  Animation* catapult = qEffAnimFind("carrier_launch");
  ASSERT_TRUE(launch && catapult);
  EXPECT_EQ(launch->state, QEFF_ANIM_RUNNING);  // started by the load
  // Attached before the first frame is run, so event 914 is still caught although the animation is
  // already running.
  qEffAnimSetCallback(launch, keepDemoEvent, nullptr);
  qEffAnimSetCallback(catapult, keepDemoEvent, nullptr);
  qutl_frame_time = 0.1f;
  for (int i = 0; i < 8; ++i) kwListRunFrame();
  using E = std::pair<std::string, int>;
  EXPECT_EQ(demo_events, (std::vector<E>{{"mission_launch", 914}, {"mission_launch", 10}, {"mission_launch", 0}}));

  demo_events.clear();
  Node* jet = kwListFindNode(KW_LIST_ALL, "pilotjet_00");
  ASSERT_NE(jet, nullptr);
  float x = 0, y = 0, z0 = 0, z1 = 0;
  kwObject3DGetTranslate(jet, &x, &y, &z0);
  // The returned pointer must be the catapult itself, not another instance, since the callback and
  // the state checked below belong to it.
  ASSERT_EQ(qEffAnimActivate(catapult, nullptr, 0, 0, 0), catapult);
  // Thirty frames of 0.1 s reach 3.0 s, short of the stroke's end, so 951 must not have come yet;
  // the five frames further down pass it at 3.5 s.
  for (int i = 0; i < 30; ++i) kwListRunFrame();  // the stroke ends at 3.3 s
  EXPECT_EQ(demo_events, (std::vector<E>{{"carrier_launch", 10}, {"carrier_launch", 11}}));
  kwObject3DGetTranslate(jet, &x, &y, &z1);
  EXPECT_LT(z1 - z0, -5.0f);  // along the deck
  for (int i = 0; i < 5; ++i) kwListRunFrame();
  EXPECT_EQ(demo_events, (std::vector<E>{{"carrier_launch", 10}, {"carrier_launch", 11}, {"carrier_launch", 951},
                                          {"carrier_launch", 0}}));
  // Its end stops it, and the stop puts the aircraft's saved state back.
  EXPECT_EQ(catapult->state, QEFF_ANIM_IDLE);
  kwObject3DGetTranslate(jet, &x, &y, &z1);
  // Exact equality holds because the saved position is put back, not worked out again.
  EXPECT_EQ(z1, z0);
}
