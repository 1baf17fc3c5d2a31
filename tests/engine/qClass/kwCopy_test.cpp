// Deep copies (settings, transforms, children, cloned or shared models,
// copy_as_self, refused classes leaving nothing behind) and the subtree
// utilities (tree deletion, searches, walks, model switches).
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "engine/qClass/kwModelCalls.h"
#include "kwSceneFixture.h"
#include "qClass/kwCamera.h"
#include "qClass/kwCopy.h"
#include "qClass/kwLOD.h"
#include "qClass/kwLight.h"
#include "qClass/kwSequence.h"
#include "qClass/kwSound.h"
#include "qClass/kwWindow.h"
#include "qClass/kwWorld.h"
#include "qError/qError.h"

using namespace kwtest;

namespace {

// A deque keeps the addresses of its elements when it grows at the end. Nodes hold pointers to
// these clones, which a growing vector would leave dangling.
std::deque<FakeModel>* g_clones = nullptr;
bool g_refuse_clone = false;

const KWModelLibrary kLibrary = [] {
  KWModelLibrary ops{};
  ops.clone = [](Model3D* m, int copy_materials, int) -> Model3D* {
    if (g_refuse_clone) return nullptr;
    FakeModel& c = g_clones->emplace_back(*fake(m));
    // The copied record brings the source's reference count with it. It starts again at 0, so that
    // later counts show only the references taken by the copied nodes.
    c.refs = 0;
    c.cloned_from = fake(m);
    c.cloned_materials = copy_materials;
    return asModel(&c);
  };
  ops.is_animated = [](Model3D* m) { return fake(m)->animated; };
  ops.is_facade = [](Model3D* m) { return fake(m)->facade; };
  ops.set_lighting = [](Model3D* m, int on) { fake(m)->lit = on; };
  ops.reset_written_textures = [](Model3D* m) { ++fake(m)->resets; };
  return ops;
}();

// A callback that does nothing: it gives a node a place on a callback list and an address to
// compare.
void tick(Node*) {}

class Copies : public SceneTest {
 protected:
  std::deque<FakeModel> clones;

  void SetUp() override {
    SceneTest::SetUp();
    g_clones = &clones;
    // A test that stopped at a failed ASSERT may have left the switch on, so it is cleared for
    // each test.
    g_refuse_clone = false;
    kwtest::installModelCalls(kLibrary);
  }
  void TearDown() override {
    // The base class takes the scene down first, while the model library and the clone store are
    // still in place; only then are they withdrawn.
    SceneTest::TearDown();
    kwSetModelLibrary(nullptr);
    g_clones = nullptr;
  }

  Node* modelled(const char* name, FakeModel& model) {
    Node* n = object(name);
    kwNodeSetGraphics(n, asModel(&model));
    return n;
  }

  static std::vector<std::string> childNames(Node* n) {
    std::vector<std::string> out;
    for (int i = 0; i < n->child_count; ++i) out.emplace_back(n->children[i]->desc);
    return out;
  }
};

TEST_F(Copies, AnObjectTreeCopiesNamesSettingsTransformsAndChildrenInOrder) {
  FakeModel& hull = fakeModel({-1, -1, -1, 1, 1, 1});
  Node* body = modelled("body", hull);
  translate(body, 1, 2, 3);
  rotate(body, 0.1f, 0.2f, 0.3f);
  kwObject3DScale(body, 2, 2, 2);
  kwObject3DSetOpacity(body, 0.5f);
  kwObject3DSetOpacityIsSet(body, 1);
  kwNodeSetLandmark(body, 1);
  kwNodeSetCanModify(body, 1);
  kwNodeSetClipTo(body, 1);
  kwNodeSetOverwrite(body, 1);
  kwNodeSetIntersectBBox(body, 1);
  kwNodeSetProximity(body, 1);
  // These two switches go off where those above go on, so the comparison below covers cleared bits
  // as well as set ones.
  kwNodeSetAltitudeSurface(body, 0);
  kwNodeSetDIZoneCheck(body, 0);
  kwNodeSetZone(body, 7);
  body->flags |= 0x20000000u;
  body->draw_flags = 0x20000000u;
  for (const char* name : {"wing_l", "wing_r"}) kwObject3DAddChild(body, object(name));
  kwListFlushUpdates();

  Node* copy = kwNodeCopyTree(body, 1, 0);
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy, body);
  EXPECT_STREQ(copy->desc, "body");
  // Only these bits are compared. The flag word also holds a node's own state, such as
  // KW_ON_UPDATE_LIST, which need not match the prototype's.
  const uint32_t carried = KW_ACTIVE | KW_ALTITUDE_SURFACE | KW_INTERSECT_SURFACE | KW_INTERSECT_BBOX |
                           KW_PROXIMITY | KW_LANDMARK | KW_CAN_MODIFY | KW_CLIP_TO | KW_DI_ZONE_CHECK |
                           KW_OVERWRITE | KW_GAME_BITS;
  EXPECT_EQ(copy->flags & carried, body->flags & carried);
  EXPECT_EQ(copy->draw_flags, 0x20000000u);
  EXPECT_EQ(copy->zone_id, 7);
  float x, y, z;
  kwObject3DGetTranslate(copy, &x, &y, &z);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(z, 3);
  kwObject3DGetRotate(copy, &x, &y, &z);
  EXPECT_EQ(y, 0.2f);
  kwObject3DGetScale(copy, &x, &y, &z);
  EXPECT_EQ(x, 2);
  EXPECT_EQ(rec(copy)->opacity, 0.5f);
  EXPECT_TRUE(rec(copy)->object_flags & KW_OBJ_OPACITY_ON);
  // The copied transform is not the identity, so the copy must not carry the mark that says it is.
  EXPECT_FALSE(rec(copy)->object_flags & KW_OBJ_IDENTITY);

  EXPECT_EQ(childNames(copy), (std::vector<std::string>{"wing_l", "wing_r"}));
  for (int i = 0; i < copy->child_count; ++i) {
    // Each child is a node of its own whose single parent is the copy; had the children been
    // shared, they would show two parents.
    EXPECT_NE(copy->children[i], body->children[i]);
    ASSERT_EQ(copy->children[i]->parent_count, 1);
    EXPECT_EQ(copy->children[i]->parents[0], copy);
  }
  // Cloned by default, sharing the prototype's materials.
  ASSERT_EQ(clones.size(), 1u);
  EXPECT_EQ(copy->graphics_data, asModel(&clones[0]));
  EXPECT_EQ(clones[0].cloned_from, &hull);
  EXPECT_EQ(clones[0].cloned_materials, 0);
  // The one reference is the copied node's. The hull still has only the prototype's, so the copy
  // holds nothing of the original model.
  EXPECT_EQ(clones[0].refs, 1);
  EXPECT_EQ(hull.refs, 1);
}

TEST_F(Copies, TheOptionsChooseBetweenClonesAndSharedModelsAndAreRestored) {
  struct Case {
    int copy_models, copy_materials, animated_only, animated;
    bool cloned;
  };
  // Sharing has two causes here: copy_models is 0, which wins over the materials option and an
  // animated model, or animated_only is 1 and the model is not animated.
  const Case cases[] = {
      {1, 0, 0, 0, true}, {1, 1, 0, 0, true}, {0, 1, 0, 1, false}, {1, 0, 1, 0, false}, {1, 1, 1, 1, true},
  };
  for (const Case& k : cases) {
    FakeModel& m = fakeModel();
    m.animated = k.animated;
    Node* proto = modelled("proto", m);
    // Clones pile up over the cases, so each case counts from where the last one ended.
    const size_t before = clones.size();
    Node* copy = kwNodeCopyTreeEx(proto, k.copy_models, k.copy_materials, k.animated_only);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(clones.size() - before, k.cloned ? 1u : 0u) << k.copy_models << k.copy_materials << k.animated_only;
    if (k.cloned) {
      EXPECT_EQ(clones.back().cloned_materials, k.copy_materials);
      EXPECT_EQ(m.refs, 1);
    } else {
      EXPECT_EQ(copy->graphics_data, asModel(&m));
      // A shared model is referenced by both the prototype and its copy.
      EXPECT_EQ(m.refs, 2);
    }
  }
  // The defaults again: models cloned, materials shared.
  FakeModel& m = fakeModel();
  // The last case ran with every option at 1. Had those options stayed in force, this clone would
  // have copied its materials too.
  Node* copy = kwNodeCopyByClass(modelled("again", m));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(clones.back().cloned_from, &m);
  EXPECT_EQ(clones.back().cloned_materials, 0);
}

TEST_F(Copies, ALightChildIsLeftOutOfAnObjectCopyWithAReport) {
  Node* body = object("body");
  kwObject3DAddChild(body, object("gear"));
  kwObject3DAddChild(body, kwLightNew());
  const int reports = qErrReportCount();
  Node* copy = kwNodeCopyTree(body, 1, 0);
  ASSERT_NE(copy, nullptr);
  // Leaving out the light does not fail the whole copy: the gear still arrives, and the report is
  // the only sign that a child is missing.
  EXPECT_EQ(childNames(copy), (std::vector<std::string>{"gear"}));
  EXPECT_GT(qErrReportCount(), reports);
}

TEST_F(Copies, ARefusedCopyTakesBackEveryNodeAndCloneItMade) {
  // A camera refuses a child it cannot copy; an object refuses a model that
  // cannot be cloned. Neither leaves a node, a callback or a clone behind.
  struct Case {
    const char* what;
    bool camera_with_sound;
    bool refuse_clone;
  };
  for (const Case& k : {Case{"camera with a sound", true, false}, Case{"refused clone", false, true}}) {
    Node* root = k.camera_with_sound ? kwCameraNew() : object("root");
    Node* arm = object("arm");
    kwNodeSetGraphics(arm, asModel(&fakeModel()));
    // The callback puts the arm on a list, so a copy of the arm that was not fully taken back
    // would show there as well as in the node count.
    kwNodeSetActionCallback(arm, tick);
    kwNodeAddChild(root, arm);
    kwNodeAddChild(arm, object("hand"));
    if (k.camera_with_sound) kwNodeAddChild(root, kwSoundNew());
    kwNodeSetGraphics(root, asModel(&fakeModel()));
    kwListFlushUpdates();
    // Both counts are taken when the tree is complete, so any difference afterwards comes from the
    // copy.
    const int in_use = kwNodeCountInUse();
    const size_t callbacks = listNodes(1).size();
    g_refuse_clone = k.refuse_clone;

    EXPECT_EQ(kwNodeCopyTree(root, 1, 0), nullptr) << k.what;
    // The purge comes before the count, so that nodes which are deleted but still waiting to be
    // freed do not distort it.
    kwListPurgeDeleted();
    EXPECT_EQ(kwNodeCountInUse(), in_use) << k.what;
    EXPECT_EQ(listNodes(1).size(), callbacks) << k.what;
    // The clone records stay in the deque after a failed copy, so the test looks at their
    // reference counts and not at their number.
    for (const FakeModel& c : clones) EXPECT_EQ(c.refs, 0) << k.what;
    g_refuse_clone = false;
  }
}

TEST_F(Copies, ACopyAsSelfChildIsLinkedUnderTheCopyAndSurvivesItsDeletion) {
  Node* turret = object("turret");
  Node* gun = object("gun");
  kwObject3DAddChild(turret, gun);
  // With this flag the copy links the gun itself instead of making a new one, so the gun ends up
  // with two parents, the original turret first.
  gun->flags |= KW_COPY_AS_SELF;
  Node* copy = kwNodeCopyTree(turret, 1, 0);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->child_count, 1);
  EXPECT_EQ(copy->children[0], gun);
  ASSERT_EQ(gun->parent_count, 2);
  EXPECT_EQ(gun->parents[0], turret);
  EXPECT_EQ(gun->parents[1], copy);
  // A second parent means there is no longer one single way up from the gun, so the flag has to be
  // cleared.
  EXPECT_FALSE(gun->flags & KW_SINGLE_PARENT_CHAIN);

  EXPECT_EQ(kwNodeDeleteTree(copy), KW_OK);
  kwListPurgeDeleted();
  // Deleting the copy removes only its link to the gun. The turret still holds the gun, so the
  // node must outlive the purge.
  EXPECT_TRUE(kwNodeInUse(gun));
  ASSERT_EQ(gun->parent_count, 1);
  EXPECT_EQ(gun->parents[0], turret);
}

TEST_F(Copies, ClassesWithoutACopyAreRefusedWithAReport) {
  // Makes a node of a class by hand with a zeroed record. The record is not null, so a refusal has
  // to come from the class and not from a missing record.
  auto handMade = [](int class_type) {
    Node* n = kwNodeNew();
    n->class_type = class_type;
    n->class_data = qUtlCalloc(1, 64);
    return n;
  };
  struct Case {
    const char* what;
    Node* node;
  };
  const Case cases[] = {
      {"world", kwWorldNew()},           {"sequence", kwSequenceNew()}, {"light", kwLightNew()},
      {"sound", kwSoundNew()},           {"plain", kwNodeNew()},        {"switch", handMade(KW_CLASS_SWITCH)},
      {"animate", handMade(KW_CLASS_ANIMATE)},
  };
  for (const Case& k : cases) {
    // All nodes of the table exist before the loop starts, so a changed count can only come from
    // the copy attempt.
    const int in_use = kwNodeCountInUse();
    const int reports = qErrReportCount();
    EXPECT_EQ(kwNodeCopyTree(k.node, 1, 0), nullptr) << k.what;
    EXPECT_EQ(kwNodeCountInUse(), in_use) << k.what;
    EXPECT_GT(qErrReportCount(), reports) << k.what;
  }
  EXPECT_EQ(kwNodeCopyTree(nullptr, 1, 0), nullptr);
}

TEST_F(Copies, TheCopyJoinsTheCallbackListAtItsHeadWithoutTheEnvironmentRecord) {
  Node* a = object("a");
  Node* b = object("b");
  kwNodeSetActionPriority(a, 3);
  kwNodeSetActionCallback(a, tick);
  kwNodeSetActionPriority(b, 3);
  kwNodeSetActionCallback(b, tick);
  int environment = 0;
  a->environment_data = &environment;
  Node* copy = kwNodeCopyTree(a, 1, 0);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->action_priority, 3);
  EXPECT_EQ(copy->action_callback, tick);
  // Priority 3 selects list 3, and each newcomer goes to the head: a, then b before it, then the
  // copy before both.
  EXPECT_EQ(listNodes(3), (std::vector<Node*>{copy, b, a}));
  EXPECT_EQ(copy->environment_data, nullptr);
}

TEST_F(Copies, ACameraCopyTakesTheViewAsItIsNowAtZoomOne) {
  Node* cam = kwCameraNew();
  Node* w = kwWorldNew();
  Node* win = kwWindowNew();
  kwCameraSetWorld(cam, w);
  kwCameraSetWindow(cam, win);
  kwCameraSetTranslate(cam, 4, 5, 6);
  kwCameraSetRotate(cam, 0.1f, 0.2f, 0.3f);
  kwCameraSetNearFarClip(cam, 1, 900);
  kwCameraSetLODMultiplier(cam, 2);
  kwCameraSetFOV(cam, 1.0f, 0.8f);
  kwCameraSetZoom(cam, 2, 2);
  kwCameraAddChild(cam, object("cockpit"));

  Node* copy = kwNodeCopyTree(cam, 1, 0);
  ASSERT_NE(copy, nullptr);
  const auto* c = static_cast<Camera*>(copy->class_data);
  // The world and the window are referred to, not copied: the copy looks at the same world through
  // the same window.
  EXPECT_EQ(c->world, w);
  EXPECT_EQ(c->window, win);
  expectVec(c->translate, 4, 5, 6);
  expectVec(c->rotate, 0.1f, 0.2f, 0.3f);
  EXPECT_EQ(c->near_clip, 1);
  EXPECT_EQ(c->far_clip, 900);
  EXPECT_EQ(c->lod_factor, 0.25f);
  // The zoom is folded into the base: 1.0 / 2 = 0.5 and 0.8 / 2 = 0.4. With the zoom factor back
  // at 1 the copy sees the same angles as the original.
  EXPECT_EQ(c->base_fov[0], 0.5f);
  EXPECT_EQ(c->base_fov[1], 0.4f);
  EXPECT_EQ(c->zoom_factor[0], 1);
  EXPECT_EQ(c->fov[0], 0.5f);
  EXPECT_EQ(childNames(copy), (std::vector<std::string>{"cockpit"}));
}

TEST_F(Copies, ALodCopyKeepsItsRangesRampsAndModelFade) {
  Node* lod = kwLODNew();
  kwLODSetMode(lod, 0);
  kwLODSetRanges(lod, 10, 100);
  const Vec3 length = {5, 0, 0}, end = {0.5f, 1, 1};
  kwLODSetScaleFade(lod, &length, &end, 0);
  kwLODSetOpacityFade(lod, 3, 4);
  kwLODSetModelFade(lod, 1, 10);
  kwLODAddChild(lod, object("far"));
  Node* copy = kwNodeCopyTree(lod, 1, 0);
  ASSERT_NE(copy, nullptr);
  const auto* from = static_cast<LOD*>(lod->class_data);
  const auto* to = static_cast<LOD*>(copy->class_data);
  EXPECT_EQ(to->lod_mode, 0);
  EXPECT_EQ(to->near_sq, from->near_sq);
  EXPECT_EQ(to->far_sq, from->far_sq);
  EXPECT_EQ(to->far_range, 100);
  expectVec(to->scale_fade_len, 5, 0, 0);
  expectVec(to->end_scale, 0.5f, 1, 1);
  EXPECT_EQ(to->uniform_scale, 0);
  EXPECT_EQ(to->near_fade_len, 3);
  EXPECT_EQ(to->far_fade_on, from->far_fade_on);
  EXPECT_EQ(to->model_fade_on, 1);
  // The comparison is exact, and the square of a fast root need not be exactly 100, so the wanted
  // value goes through the same root function.
  const float start = qMthFastSqrt(100);
  EXPECT_EQ(to->model_fade_start_sq, start * start);
  EXPECT_EQ(childNames(copy), (std::vector<std::string>{"far"}));
}

class Trees : public Copies {};

TEST_F(Trees, DeletingATreeKeepsChildrenSharedElsewhereAndFreesUnreferencedModels) {
  FakeModel& m = fakeModel();
  FakeModel& shared_model = fakeModel();
  Node* root = modelled("root", m);
  Node* leaf = object("leaf");
  Node* shared = object("shared");
  Node* other = object("other");
  kwObject3DAddChild(root, leaf);
  kwObject3DAddChild(root, shared);
  // The shared node now has two parents, so deleting the root may take away only one of its links.
  kwObject3DAddChild(other, shared);
  kwNodeSetGraphics(leaf, asModel(&shared_model));
  kwNodeSetGraphics(other, asModel(&shared_model));

  EXPECT_EQ(kwNodeDeleteTree(leaf), KW_REFUSED);  // it still has a parent
  EXPECT_EQ(kwNodeDeleteTree(root), KW_OK);
  kwListPurgeDeleted();
  EXPECT_FALSE(kwNodeInUse(root));
  EXPECT_FALSE(kwNodeInUse(leaf));
  EXPECT_TRUE(kwNodeInUse(shared));
  ASSERT_EQ(shared->parent_count, 1);
  EXPECT_EQ(shared->parents[0], other);
  // The root held the only reference to its model, so that model is freed once. The other model
  // had two references and loses just the leaf's, which leaves 1 and keeps it alive.
  EXPECT_EQ(m.freed, 1);
  EXPECT_EQ(shared_model.freed, 0);
  EXPECT_EQ(shared_model.refs, 1);
  EXPECT_EQ(kwNodeDeleteTree(nullptr), KW_REFUSED);
}

TEST_F(Trees, SearchesGoFromTheLastChildToTheFirstAndUniqueRefusesASecondMatch) {
  Node* root = object("root");
  Node* a = object("door");
  Node* b = object("door");
  Node* hatch = object("hatch_1");
  kwObject3DAddChild(root, a);
  kwObject3DAddChild(root, b);
  // The tree so far: root holds two nodes named door, and the first of them holds hatch_1. The
  // next lines put hatch_2 under hatch_1 and under the second door.
  kwObject3DAddChild(a, hatch);
  Node* twice = object("hatch_2");
  kwObject3DAddChild(hatch, twice);
  kwObject3DAddChild(b, twice);  // reached through two parents

  EXPECT_EQ(kwNodeFindSubNode(root, "root"), root);
  // Both doors match; the last child is searched first, so b is found.
  EXPECT_EQ(kwNodeFindSubNode(root, "door"), b);
  EXPECT_EQ(kwNodeFindSubNode(root, "hatch_1"), hatch);
  EXPECT_EQ(kwNodeFindSubNode(root, "none"), nullptr);

  EXPECT_EQ(kwNodeFindSubNodeEx(root, "root", 0, 0), nullptr);  // never the node itself
  EXPECT_EQ(kwNodeFindSubNodeEx(root, "door", 0, 0), b);
  EXPECT_EQ(kwNodeFindSubNodeEx(root, "door", 0, 1), nullptr);
  // The last two arguments ask for a prefix match and for a unique match. A node reached by two
  // paths is still one match, so hatch_2 counts as unique.
  EXPECT_EQ(kwNodeFindSubNodeEx(root, "hatch_2", 0, 1), twice);
  EXPECT_EQ(kwNodeFindSubNodeEx(root, "hatch", 1, 0), twice);
  // As a prefix, "hatch" fits hatch_1 and hatch_2, so the unique search refuses. Started from
  // hatch_1 it finds hatch_2 alone, since the start node is left out.
  EXPECT_EQ(kwNodeFindSubNodeEx(root, "hatch", 1, 1), nullptr);
  EXPECT_EQ(kwNodeFindSubNodeEx(hatch, "hatch", 1, 1), twice);
}

// The walk takes a plain function, which cannot carry the test's vector with it, so the visitor
// finds it through this pointer.
std::vector<std::string>* g_visited = nullptr;
int visit(Node* n) {
  g_visited->emplace_back(n->desc);
  return std::string(n->desc) == "stop" ? 1 : 0;
}

TEST_F(Trees, ForEachVisitsTheNodeThenItsChildrenFromTheLastAndStopsAtA1) {
  std::vector<std::string> visited;
  g_visited = &visited;
  Node* root = object("root");
  Node* a = object("a");
  kwObject3DAddChild(root, a);
  kwObject3DAddChild(a, object("a1"));
  kwObject3DAddChild(root, object("b"));
  EXPECT_EQ(kwNodeForEachInTree(root, visit), 0);
  EXPECT_EQ(visited, (std::vector<std::string>{"root", "b", "a", "a1"}));
  visited.clear();
  // The new child is the last one and is visited right after the root. Its result of 1 ends the
  // walk before b, a and a1 are reached.
  kwObject3DAddChild(root, object("stop"));
  EXPECT_EQ(kwNodeForEachInTree(root, visit), 1);
  EXPECT_EQ(visited, (std::vector<std::string>{"root", "stop"}));
  g_visited = nullptr;
}

int g_visits = 0;
// The comma expression counts the visit and yields 0, so this visitor never stops the walk.
int countVisit(Node*) { return ++g_visits, 0; }

TEST_F(Trees, ALadderOfSharedNodesIsWalkedAndUpdatedOnceANode) {
  // Each rung's two nodes sit under both nodes of the rung above: 2^40 paths
  // lead from the top to the bottom, which a walk along paths never ends.
  Node* top = object("top");
  std::vector<Node*> rung = {top};
  Node* bottom = nullptr;
  for (int level = 0; level < 40; ++level) {
    std::vector<Node*> next = {object("l"), object("r")};
    for (Node* parent : rung)
      for (Node* child : next) kwObject3DAddChild(parent, child);
    rung = next;
    bottom = next[0];
  }
  kwListFlushUpdates();
  g_visits = 0;
  EXPECT_EQ(kwNodeForEachInTree(top, countVisit), 0);
  // Forty rungs of two nodes and the top make 40 * 2 + 1 = 81 visits, one for each node.
  EXPECT_EQ(g_visits, 81);
  EXPECT_EQ(kwNodeFindSubNode(top, "none"), nullptr);
  EXPECT_EQ(kwNodeFindDescendant(top, "none"), nullptr);
  EXPECT_TRUE(kwNodeHasAncestor(bottom, top));
  // Forty different nodes are named "l", so the unique search gives null here because of many
  // matches, not because of none.
  EXPECT_EQ(kwNodeFindSubNodeEx(top, "l", 0, 1), nullptr);
  // A box at the bottom has to work its way up through all the rungs. The top must end with a
  // valid box and the update list must be empty, again without following every path.
  kwNodeSetGraphics(bottom, asModel(&fakeModel({0, 0, 0, 1, 1, 1})));
  kwListFlushUpdates();
  EXPECT_TRUE(top->flags & KW_BBOX_VALID);
  EXPECT_EQ(listNodes(KW_LIST_UPDATE).size(), 0u);
}

TEST_F(Trees, ModelSwitchesReachEveryModelOfTheSubtree) {
  FakeModel& top = fakeModel();
  FakeModel& below = fakeModel();
  Node* root = modelled("root", top);
  Node* child = modelled("child", below);
  kwObject3DAddChild(root, child);
  // A node without a model lies in the path of the walks, so the switches and the facade check
  // must cope with it.
  kwObject3DAddChild(root, object("bare"));

  EXPECT_EQ(kwNodeSetLighting(root, 0), KW_OK);
  EXPECT_EQ(top.lit, 0);
  EXPECT_EQ(below.lit, 0);
  EXPECT_EQ(kwNodeTreeLoadTextures(root), KW_OK);
  EXPECT_EQ(top.resets, 1);
  EXPECT_EQ(below.resets, 1);
  EXPECT_EQ(kwNodeSetLighting(nullptr, 1), KW_NULL);

  below.facade = 1;
  // The check looks at the one node it is given, so the root alone gives 0. Used as the visitor it
  // runs over the subtree, and its 1 at the child stops the walk and becomes the result.
  EXPECT_EQ(kwNodeHasFacadeModel(root), 0);
  EXPECT_EQ(kwNodeForEachInTree(root, kwNodeHasFacadeModel), 1);
}

}  // namespace
