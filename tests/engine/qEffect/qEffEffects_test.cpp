// Effects over a small scene with real models: binding the effects file's
// entries, the entries it skips, spawning at distances from the camera, the
// pool of finished instances, copies that fail, a whole mission's cycle, and
// the animation events that spawn effects and set a model's texture frame.
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "engine_scene.h"
#include "qClass/kwCamera.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwWorld.h"
#include "qEffect/qEffAnim.h"
#include "qEffect/qEffAnimInternal.h"
#include "qEffect/qEffEffects.h"
#include "qEffect/qEffect.h"
#include "qError/qError.h"
#include "qImage/qImgTexture.h"
#include "qModel/kModMaterial.h"
#include "qModel/kModel.h"
#include "qReader/CQarFile.h"
#include "qReader/qRdr.h"
#include "qUtil/qUtlList.h"
#include "qUtil/qUtlTimer.h"
#include "qVideo/qVideo.h"
#include "test_files.h"
#include "test_temp_dir.h"
#include "tools/qanim/qanim_text.h"
#include "tools/qrd/qrd_text.h"

namespace {

// Two entries that bind ("boom" with three maps, "puff" without any) and one
// whose template is not in the scene.
const char kEffects[] =
    "{ EFFECTS {"
    "  { t_boom NAME boom MAPS { b1 b2 b3 } SPEED 4.0 LOOPING ON }"
    "  { t_puff NAME puff }"
    "  { t_gone NAME gone MAPS { b1 } }"
    "} }";

class EffectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene_.emplace(EngineSceneOptions{.effects = {qEffInit, qEffShutdown}});
    buildScene();
  }
  void TearDown() override {
    scene_.reset();
    qutl_frame_time = 0;
  }

  std::optional<EngineScene> scene_;

  // A one-quad model whose material shows the texture.
  static Model3D* quad(const char* texture) {
    Model3D* m = kModModel3DNew();
    Material q{};
    kModMatlReset(&q);
    q.flags |= KMOD_MATL_TEXTURED;
    q.texture = qImgAddTexture(texture);
    const Vec3 v[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    const QVidUV uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    kModAddPolygonNoNormals(m, 4, v, uv, 0, nullptr, nullptr, kModMatlFind(&q), 0, 0, nullptr);
    return m;
  }

  static Node* object(const char* name, Model3D* model = nullptr) {
    Node* n = kwObject3DNew();
    kwNodeSetDescription(n, name);
    if (model) kwNodeSetGraphics(n, model);
    return n;
  }

  // The templates: "t_boom" a plain node whose model sits on a child (found
  // depth first), "t_puff" with its own; the parent of the instances; the
  // camera at the origin.
  void buildScene() {
    boom = object("t_boom");
    kwNodeAddChild(boom, object("t_boom_gfx", quad("b0")));
    kwNodeAddChild(boom, object("t_boom_spare"));
    puff = object("t_puff", quad("p0"));
    parent = object("fx_parent");
    camera = kwCameraNew();
    kwNodeSetDescription(camera, "eye");
    kwCameraSetTranslate(camera, 0, 0, 0);
  }

  static std::vector<uint8_t> compile(const std::string& text) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(qrdCompile(text, "effects.qrd", &bytes, &error)) << error;
    return bytes;
  }

  // The text as "effects.qrd" in an archive the reader searches, then loaded.
  int load(const std::string& text = kEffects) {
    const std::string archive = (dir_.path() / ("fx" + std::to_string(archives_++) + ".qbd")).string();
    const std::vector<uint8_t> bytes = compile(text);
    CQarFile qar;
    EXPECT_EQ(qar.Create(archive.c_str()), 1);
    EXPECT_EQ(qar.AddEntry("effects.qrd", bytes.data(), static_cast<int>(bytes.size())), 1);
    EXPECT_EQ(qar.Close(), 1);
    qRdrCloseArchives(1);  // the reader takes an entry from the first archive holding it
    EXPECT_EQ(qRdrOpenArchive(archive.c_str(), 0), 1);
    return qEffLoadEffects(parent, camera, "effects.qrd");
  }

  static void frame(float dt) {
    qutl_frame_time = dt;
    kwListRunFrame();
  }

  static EffectDef* running(int i) { return static_cast<EffectDef*>(qListGetAt(qEffEffects.running, i)); }
  static int runningCount() { return qListCount(qEffEffects.running); }
  static int pooledCount() { return qListCount(qEffEffects.pool); }
  static bool linkedUnder(Node* node, Node* p) {
    for (int i = 0; i < node->parent_count; ++i)
      if (node->parents[i] == p) return true;
    return false;
  }

  Node* boom = nullptr;
  Node* puff = nullptr;
  Node* parent = nullptr;
  Node* camera = nullptr;
  TestTempDir dir_;
  int archives_ = 0;
};

}  // namespace

TEST_F(EffectsTest, EntriesBindToTheirTemplatesWhoseModelsCycleThroughTheirMaps) {
  ASSERT_EQ(load(), 0);
  ASSERT_EQ(qEffEffects.count, 3);
  EXPECT_EQ(qEffFindEffect("boom"), 0);
  EXPECT_EQ(qEffFindEffect("puff"), 1);
  EXPECT_EQ(qEffFindEffect("Boom"), -1);  // exact names only
  EXPECT_EQ(qEffFindEffect("boo"), -1);
  EXPECT_EQ(qEffFindEffect(nullptr), -1);

  const EffectDef& b = qEffEffects.records[0];
  EXPECT_EQ(b.index, 0);
  EXPECT_EQ(b.node, boom);
  EXPECT_EQ(b.model, boom->children[0]->graphics_data);
  // Templates are never shown, hit or stood on themselves.
  EXPECT_FALSE(boom->flags & (KW_ACTIVE | KW_ALTITUDE_SURFACE | KW_INTERSECT_SURFACE));
  const CycleTexture* cycle = b.model->polygons[0].material->cycle;
  ASSERT_NE(cycle, nullptr);
  ASSERT_EQ(cycle->frame_count, 3);
  EXPECT_EQ(cycle->loop, 1);
  EXPECT_EQ(cycle->speed, 4.0f);
  EXPECT_STREQ(cycle->frames[0]->name, "b1");
  EXPECT_STREQ(cycle->frames[2]->name, "b3");
  ASSERT_NE(qImgFindTexture("b2"), nullptr);
  EXPECT_NE(qImgFindTexture("b2")->state, QIMG_TEX_REGISTERED);  // the load loaded them

  // Without maps the model keeps its own texture, not a cycle of no frames.
  EXPECT_EQ(qEffEffects.records[1].index, 1);
  EXPECT_EQ(qEffEffects.records[1].model->polygons[0].material->cycle, nullptr);
}

TEST_F(EffectsTest, ALoadWithoutAFileFailsAndASecondLoadChangesNothing) {
  EXPECT_EQ(qEffLoadEffects(parent, camera, "effects.qrd"), -1);
  EXPECT_EQ(qEffEffects.loaded, 0);
  ASSERT_EQ(load(), 0);
  EffectDef* records = qEffEffects.records;
  EXPECT_EQ(load("{ EFFECTS { { t_puff NAME other } } }"), 0);
  EXPECT_EQ(qEffEffects.records, records);
  EXPECT_EQ(qEffFindEffect("other"), -1);
  qEffFreeEffects();
  EXPECT_EQ(qEffEffects.loaded, 0);
  EXPECT_EQ(qEffFindEffect("boom"), -1);
}

TEST_F(EffectsTest, BadEntriesAreReportedAndSkippedAndTheRestStillBind) {
  const int reports = qErrReportCount();
  ASSERT_EQ(load("{ EFFECTS {"
                 "  not_a_list"
                 "  { t_boom MAPS { b1 } }"           // no NAME
                 "  { t_boom NAME odd MAPS { b1 7 } }"  // a map that is not a name
                 "  { 5 NAME numbered }"              // no template name
                 "  { t_boom NAME listed MAPS b1 }"   // maps that are no list
                 "  { t_puff NAME puff }"
                 "} }"),
            0);
  EXPECT_EQ(qErrReportCount() - reports, 5);
  ASSERT_EQ(qEffEffects.count, 6);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(qEffEffects.records[i].index, -1) << i;
  EXPECT_EQ(qEffFindEffect("odd"), -1);
  EXPECT_EQ(qEffFindEffect("puff"), 5);
  EXPECT_EQ(boom->children[0]->graphics_data->polygons[0].material->cycle, nullptr);
  // A file without the list loads with no effects.
  qEffFreeEffects();
  EXPECT_EQ(load("{ SOMETHING else }"), 0);
  EXPECT_EQ(qEffEffects.count, 0);
}

TEST_F(EffectsTest, AnEffectWithinSevenAndAHalfUnitsIsBackInThePoolAfterOneFrame) {
  ASSERT_EQ(load(), 0);
  qEffSpawnEffect(0, {0, 0, 7});
  ASSERT_EQ(runningCount(), 1);
  EffectDef* inst = running(0);
  EXPECT_EQ(inst->scale, 0.0f);
  Node* node = inst->node;
  EXPECT_NE(node, boom);
  EXPECT_TRUE(node->flags & KW_ACTIVE);
  EXPECT_TRUE(linkedUnder(node, parent));

  frame(0.02f);
  EXPECT_EQ(runningCount(), 0);
  ASSERT_EQ(pooledCount(), 1);
  EXPECT_EQ(qListGetAt(qEffEffects.pool, 0), inst);
  EXPECT_FALSE(node->flags & KW_ACTIVE);
  EXPECT_EQ(node->action_callback, nullptr);
  EXPECT_EQ(node->parent_count, 0);
}

TEST_F(EffectsTest, AnEffectTwentyUnitsAwayStartsAtAQuarterOfTheScaleAndGrowRate) {
  ASSERT_EQ(load(), 0);
  kwCameraSetTranslate(camera, 30, 0, 0);
  qEffSpawnEffect(0, {30, 12, -16});  // 20 units from the camera, 36 from the origin
  ASSERT_EQ(runningCount(), 1);
  EffectDef* inst = running(0);
  EXPECT_FLOAT_EQ(inst->scale, 1.25f);
  EXPECT_FLOAT_EQ(inst->grow_rate, 1.5f);
  float sx, sy, sz, x, y, z;
  kwObject3DGetScale(inst->node, &sx, &sy, &sz);
  EXPECT_FLOAT_EQ(sx, 1.25f);
  EXPECT_FLOAT_EQ(sz, 1.25f);
  kwObject3DGetTranslate(inst->node, &x, &y, &z);
  EXPECT_EQ(y, 12.0f);
  EXPECT_EQ(z, -16.0f);
  frame(0.125f);
  EXPECT_FLOAT_EQ(inst->scale, 1.25f + 1.5f * 0.125f);
}

TEST_F(EffectsTest, AnInstanceGrowsThenShrinksAndIsRecycledWhenItsLifeEnds) {
  ASSERT_EQ(load(), 0);
  qEffSpawnEffect(0, {0, 0, -100});
  EffectDef* inst = running(0);
  EXPECT_EQ(inst->scale, 5.0f);
  // Frames of an eighth of a second: two grow, five shrink, the eighth ends it.
  frame(0.125f);
  frame(0.125f);
  EXPECT_FLOAT_EQ(inst->scale, 5.0f + 2 * 6.0f * 0.125f);
  for (int i = 0; i < 5; ++i) frame(0.125f);
  EXPECT_FLOAT_EQ(inst->scale, 6.5f - 5 * 3.75f * 0.125f);
  float sx, sy, sz;
  kwObject3DGetScale(inst->node, &sx, &sy, &sz);
  EXPECT_FLOAT_EQ(sy, inst->scale);
  EXPECT_EQ(runningCount(), 1);
  frame(0.125f);
  EXPECT_EQ(runningCount(), 0);
  EXPECT_EQ(pooledCount(), 1);

  // A long frame shrinks no further than a hundredth.
  qEffSpawnEffect(0, {0, 0, -20});
  frame(0.9f);
  EXPECT_EQ(inst->scale, 0.01f);
}

TEST_F(EffectsTest, TwoSpawnsInOneFrameMakeTwoCopiesThatLaterSpawnsReuse) {
  ASSERT_EQ(load(), 0);
  const int nodes = kwNodeCountInUse();
  qEffSpawnEffect(0, {0, 0, -100});
  qEffSpawnEffect(0, {10, 0, -100});
  EXPECT_EQ(qEffEffects.copies, 2);
  EXPECT_EQ(kwNodeCountInUse(), nodes + 2 * 3);  // each copy: the node and its two children
  ASSERT_EQ(runningCount(), 2);
  EXPECT_NE(running(0)->node, running(1)->node);
  // Each copy's model is its own, with its own cycle.
  Model3D* a = running(0)->model;
  Model3D* b = running(1)->model;
  EXPECT_NE(a, b);
  EXPECT_NE(a, qEffEffects.records[0].model);
  EXPECT_NE(a->polygons[0].material->cycle, b->polygons[0].material->cycle);
  for (int i = 0; i < 9; ++i) frame(0.125f);
  EXPECT_EQ(pooledCount(), 2);

  kModModel3DSetCycleFrame(a, 2);
  qEffSpawnEffect(0, {0, 0, -50});
  qEffSpawnEffect(0, {0, 0, -60});
  EXPECT_EQ(qEffEffects.copies, 2);
  EXPECT_EQ(kwNodeCountInUse(), nodes + 2 * 3);
  EXPECT_EQ(pooledCount(), 0);
  // A reused instance starts its cycle again.
  EXPECT_STREQ(a->polygons[0].material->texture->name, "b1");
  qEffSpawnEffect(0, {0, 0, -70});
  EXPECT_EQ(qEffEffects.copies, 3);
  // The pool serves each effect its own instances.
  for (int i = 0; i < 9; ++i) frame(0.125f);
  qEffSpawnEffect(1, {0, 0, -70});
  EXPECT_EQ(qEffEffects.copies, 4);
  EXPECT_EQ(pooledCount(), 3);
}

class EffectsIndexTest : public EffectsTest, public ::testing::WithParamInterface<int> {};

TEST_P(EffectsIndexTest, AnIndexOfNoBoundEntrySpawnsNothing) {
  ASSERT_EQ(load(), 0);
  EXPECT_EQ(qEffFindEffect("gone"), 2);
  EXPECT_EQ(qEffEffects.records[2].index, -1);  // its template is missing
  const int nodes = kwNodeCountInUse();
  qEffSpawnEffect(GetParam(), {0, 0, -100});
  EXPECT_EQ(qEffEffects.spawns, 0);
  EXPECT_EQ(runningCount(), 0);
  EXPECT_EQ(kwNodeCountInUse(), nodes);
}

INSTANTIATE_TEST_SUITE_P(Indices, EffectsIndexTest, ::testing::Values(-1, -2, 2, 3, 4, INT_MAX, INT_MIN));

TEST_F(EffectsTest, NothingSpawnsBeforeTheEffectsAreLoaded) {
  qEffSpawnEffect(0, {0, 0, -100});
  EXPECT_EQ(kwNodeCountInUse(), 6);
}

TEST_F(EffectsTest, ACopyThatFindsThePoolFullSpawnsNothingAndLeavesNoPartOfItself) {
  ASSERT_EQ(load(), 0);
  std::vector<Node*> filler;
  while (Node* n = kwNodeNew()) filler.push_back(n);
  // Room for two of the three nodes of a copy.
  kwNodeDelete(filler.back());
  filler.pop_back();
  kwNodeDelete(filler.back());
  filler.pop_back();
  const int nodes = kwNodeCountInUse();
  ASSERT_EQ(nodes, kwNodeArraySize() - 2);
  const int models = kModGetModel3DCount();
  qEffSpawnEffect(0, {0, 0, -100});
  EXPECT_EQ(kwNodeCountInUse(), nodes);
  EXPECT_EQ(kModGetModel3DCount(), models);
  EXPECT_EQ(runningCount(), 0);
  EXPECT_EQ(qEffEffects.spawns, 0);
  // With room again the effect spawns.
  for (Node* n : filler) kwNodeDelete(n);
  qEffSpawnEffect(0, {0, 0, -100});
  EXPECT_EQ(runningCount(), 1);
}

TEST_F(EffectsTest, AnAnimationsTreeCopyIsWholeOrNoneAndItsDeletionGivesBackEveryNode) {
  const int nodes = kwNodeCountInUse();
  kwNodeAddChild(parent, boom);
  Node* copy = qEffAnimCopyTree(boom);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(kwNodeCountInUse(), nodes + 3);
  ASSERT_EQ(copy->child_count, 2);
  kwNodeAddChild(parent, copy);
  qEffAnimDeleteTree(copy);  // linked where the runner put it: it goes all the same
  EXPECT_EQ(kwNodeCountInUse(), nodes);
  EXPECT_EQ(parent->child_count, 1);

  std::vector<Node*> filler;
  while (kwNodeCountInUse() < kwNodeArraySize() - 2) filler.push_back(kwNodeNew());
  const int models = kModGetModel3DCount();
  EXPECT_EQ(qEffAnimCopyTree(boom), nullptr);
  EXPECT_EQ(kwNodeCountInUse(), kwNodeArraySize() - 2);
  EXPECT_EQ(kModGetModel3DCount(), models);
  for (Node* n : filler) kwNodeDelete(n);
}

TEST_F(EffectsTest, AMissionCycleLoadsSpawnsEmptiesTheSceneFreesAndLoadsAgain) {
  ASSERT_EQ(load(), 0);
  qEffSpawnEffect(0, {0, 0, -100});
  qEffSpawnEffect(0, {0, 0, -100});
  qEffSpawnEffect(1, {0, 0, -3});
  frame(0.125f);  // the near one is pooled, two still run
  EXPECT_EQ(runningCount(), 2);
  EXPECT_EQ(pooledCount(), 1);

  // The mission ends as the game shuts its world down: textures, the scene,
  // models and materials go first, then the effects' records.
  qImgFreeTextures();
  kwDeleteAllNodes();
  kModFreeModels();
  kModFreeMaterials();
  qEffFreeEffects();
  EXPECT_EQ(qEffEffects.records, nullptr);
  EXPECT_EQ(qEffEffects.pool, nullptr);

  buildScene();
  ASSERT_EQ(load(), 0);
  qEffSpawnEffect(0, {0, 0, -100});
  ASSERT_EQ(runningCount(), 1);
  EXPECT_EQ(qEffEffects.copies, 1);
  for (int i = 0; i < 9; ++i) frame(0.125f);
  EXPECT_EQ(pooledCount(), 1);
}

namespace {

// The effects loaded, a world with a crate 50 units before the camera, and
// a screen whose model cycles through three maps; animations on the world.
class AnimEffectsTest : public EffectsTest {
 protected:
  void SetUp() override {
    EffectsTest::SetUp();
    ASSERT_EQ(load(), 0);
    world = kwWorldNew();
    kwNodeSetDescription(world, "world1");
    crate = object("crate");
    kwObject3DTranslate(crate, 0, 0, -50);
    // A quarter turn: the crate's x runs along the world's -z.
    kwObject3DRotate(crate, 0, 1.5707964f, 0);
    kwNodeAddChild(world, crate);
    Model3D* model = quad("s0");
    kModModel3DSetCycle(model, 3);
    for (const char* map : {"s1", "s2", "s3"}) kModModel3DAddCycleFrame(model, qImgAddTexture(map));
    screen = object("screen", model);
    kwNodeAddChild(world, screen);
    qEffSetWorld(world);
  }

  Animation* run(const std::string& events, Node* reference = nullptr, Vec3 offset = {0, 0, 0}) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(
        qanimCompile({{"{ ANIMATIONS { { NAME a ROOT world1 SEQUENCES { { NAME s EVENTS { " + events + " } } } } } }",
                       "t.qanim", "", 0}},
                     {}, &bytes, &error))
        << error;
    const std::string file = (dir_.path() / "anims.qbd").string();
    EXPECT_TRUE(testWriteFile(file, bytes));
    qEffAnimSetFile(file.c_str());
    EXPECT_EQ(qEffAnimLoadAll(nullptr), 0);
    Animation* a = qEffAnimFind("a");
    EXPECT_NE(a, nullptr);
    if (!a) return nullptr;
    return reference ? _qEffAnimActivateRelative(a, nullptr, reference, &offset, nullptr)
                     : _qEffAnimActivate(a, nullptr, 0, 0, 0);
  }

  static Vec3 at(Node* n) {
    Vec3 v{};
    kwObject3DGetTranslate(n, &v.x, &v.y, &v.z);
    return v;
  }
  static const char* shown(Node* n) {
    return static_cast<Model3D*>(n->graphics_data)->polygons[0].material->texture->name;
  }

  Node* world = nullptr;
  Node* crate = nullptr;
  Node* screen = nullptr;
};

}  // namespace

TEST_F(AnimEffectsTest, AnEffectEventSpawnsItsEffectAtItsNodesPointPlusTheOffset) {
  ASSERT_NE(run("{ effect EFFECT puff NODE crate OFFSET { 1.0 2.0 3.0 } }"
                "{ effect EFFECT boom OFFSET { 0.0 0.0 -40.0 } }"),
            nullptr);
  frame(0.1f);
  ASSERT_EQ(runningCount(), 2);
  // The offset is the world's, not the turned crate's; without a node it is a world point.
  EXPECT_EQ(running(0)->index, 1);
  const Vec3 p = at(running(0)->node);
  EXPECT_NEAR(p.x, 1, 1e-4f);
  EXPECT_NEAR(p.y, 2, 1e-4f);
  EXPECT_NEAR(p.z, -47, 1e-4f);
  EXPECT_EQ(running(1)->index, 0);
  const Vec3 q = at(running(1)->node);
  EXPECT_NEAR(q.x, 0, 1e-4f);
  EXPECT_NEAR(q.z, -40, 1e-4f);
}

TEST_F(AnimEffectsTest, AnEffectEventOnTheActivationNodeSpawnsAtTheActivationPoint) {
  // The start's point is in the crate's turned frame: its x runs along the world's -z.
  ASSERT_NE(run("{ effect EFFECT puff NODE -200 OFFSET { 0.0 1.0 0.0 } }", crate, {4, 0, 0}), nullptr);
  frame(0.1f);
  ASSERT_EQ(runningCount(), 1);
  const Vec3 p = at(running(0)->node);
  EXPECT_NEAR(p.x, 0, 1e-3f);
  EXPECT_NEAR(p.y, 1, 1e-3f);
  EXPECT_NEAR(p.z, -54, 1e-3f);
}

TEST_F(AnimEffectsTest, ATextureFrameEventShowsTheNamedFrameOfTheModelsCycle) {
  Model3D* model = static_cast<Model3D*>(screen->graphics_data);
  ASSERT_NE(run("{ texture_frame FLAGS { SET_FRAME } NODE screen FRAME 2 }"
                "{ texture_frame TIME 0.15 FROM SEQUENCE FLAGS { SET_FRAME } NODE screen FRAME 4 }"
                "{ texture_frame TIME 0.25 FROM SEQUENCE NODE screen FRAME 0 }"),
            nullptr);
  frame(0.1f);
  EXPECT_STREQ(shown(screen), "s3");
  EXPECT_EQ(model->polygons[0].material->cycle->position, 2.0f);
  frame(0.1f);
  EXPECT_STREQ(shown(screen), "s2");  // past the last frame it counts round again
  // Without its flag the event leaves the frame alone.
  frame(0.1f);
  frame(0.1f);
  EXPECT_STREQ(shown(screen), "s2");
}
