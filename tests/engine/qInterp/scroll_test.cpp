// Scrolling textures: a node's own scroll callback, the shared "ScrollAlways"
// node and its registry across deleted nodes and scenes, and switching off.
#include <vector>

#include "keyword_fixture.h"
#include "qClass/kwObject3D.h"
#include "qInterp/qInterpScroll.h"
#include "qUtil/qUtlTimer.h"

namespace {

class ScrollTest : public KeywordTest {
 protected:
  void SetUp() override {
    KeywordTest::SetUp();
    // The scroll registry is global and not part of the scene, so nodes listed by an earlier test
    // could still be there.
    qInterpScrollClear(1);
    // This is the material that the polygons made by Belt pick up, so their model has a texture to
    // scroll.
    Run("TextureAdd rock\nMatlNew\nMatlTexture rock\n");
  }
  void TearDown() override {
    KeywordTest::TearDown();
    qInterpScrollClear(1);
  }

  // A node whose model has one textured triangle, its first coordinate at 0, 0.
  Node* Belt(const char* name) {
    Run(std::string("ModelNew ") + name +
        "\nModelPolygonBegin\n"
        "ModelPolygonVertex 0 0 0\nModelPolygonUV 0 0\nModelPolygonVertex 1 0 0\nModelPolygonUV 1 0\n"
        "ModelPolygonVertex 0 1 0\nModelPolygonUV 0 1\nModelPolygonEnd\n");
    Node* node = Find(name);
    // Not fatal, because the ASSERT macros can only be used in functions that return void.
    EXPECT_NE(node, nullptr);
    EXPECT_NE(node->graphics_data, nullptr);
    return node;
  }
  // The coordinate starts at 0, 0, so its value is the whole distance scrolled so far.
  static QVidUV First(const Node* node) { return node->graphics_data->polygons[0].uvs[0]; }

  // One world step of a quarter second in a new video frame.
  static void Frame() {
    qutl_frame_time = 0.25f;
    // A model moves once per video frame by its frame stamp. Without a new frame number a second
    // step would move nothing.
    ++qVidFrameCounter;
    kwListRunFrame();
  }

  // Searches the whole node array by description instead of asking the registry, so a second
  // shared node that the registry has lost track of would be found.
  static std::vector<Node*> SharedNodes() {
    std::vector<Node*> found;
    for (int i = 0; i < kwNodeArraySize(); ++i) {
      Node* n = &kwNodeArray()[i];
      if (kwNodeInUse(n) && std::string(n->desc) == "ScrollAlways") found.push_back(n);
    }
    return found;
  }
};

TEST_F(ScrollTest, ANullNodeOrANodeWithoutAModelFailsAndChangesNothing) {
  Run("NewObject3D bare\n");
  Node* bare = Find("bare");
  ASSERT_NE(bare, nullptr);
  const int nodes = kwNodeCountInUse();
  // Both modes are tried with both bad nodes. The unchanged node count shows that a failed call
  // does not leave a shared node behind.
  for (int always : {0, 1}) {
    for (Node* node : {static_cast<Node*>(nullptr), bare}) {
      EXPECT_FALSE(qInterpSetScroll(node, 1.0f, 1.0f, always)) << always;
      EXPECT_EQ(kwNodeCountInUse(), nodes);
      EXPECT_EQ(qInterpScrollRegistry.shared_node, nullptr);
      EXPECT_TRUE(qInterpScrollRegistry.nodes.empty());
      EXPECT_EQ(bare->action_callback, nullptr);
    }
  }
  Run("FindNode bare\nObject3DSetScrollAlways on 1 1\nObject3DSetScroll on 1 1\n");
  EXPECT_TRUE(SharedNodes().empty());
  EXPECT_EQ(bare->action_callback, nullptr);
}

TEST_F(ScrollTest, OwnCallbackAndSharedNodeEachMoveTheModelOncePerFrameAtItsRates) {
  Node* own = Belt("own");
  Node* belt = Belt("belt");
  Node* tread = Belt("tread");
  Run("FindNode own\nObject3DSetScroll on 2 0\n"
      "FindNode belt\nObject3DSetScrollAlways on 1 0\nFindNode tread\nObject3DSetScrollAlways on 0 -2\n"
      "FindNode belt\nObject3DSetScrollAlways on 1 0\n");
  EXPECT_EQ(g_printed, "");
  EXPECT_EQ(own->action_callback, qInterpScrollNode);
  EXPECT_EQ(belt->action_callback, nullptr);
  // Registered twice, listed twice; the model's frame stamp still moves it once.
  EXPECT_EQ(qInterpScrollRegistry.nodes, (std::vector<Node*>{belt, tread, belt}));
  EXPECT_EQ(qInterpScrollRegistry.node_count, 3);
  for (Node* n : {own, belt, tread}) EXPECT_NE(n->graphics_data->flags & KMOD_SCROLL, 0u) << n->desc;
  Frame();
  // Distance is rate times time: 2 * 0.25 = 0.5 for own, 1 * 0.25 for belt although it is listed
  // twice, and -2 * 0.25 = -0.5 for tread.
  EXPECT_FLOAT_EQ(First(own).u, 0.5f);
  EXPECT_FLOAT_EQ(First(belt).u, 0.25f);
  EXPECT_FLOAT_EQ(First(tread).v, -0.5f);
  Frame();
  // The coordinate goes on to 1.0 and is not wrapped back to 0 there.
  EXPECT_FLOAT_EQ(First(own).u, 1.0f);
  EXPECT_FLOAT_EQ(First(belt).u, 0.5f);
}

TEST_F(ScrollTest, TheFirstAlwaysScrollMakesOneSharedNodeLaterOnesReuseItAndANewSceneGetsANewOne) {
  Node* belt = Belt("belt");
  Node* tread = Belt("tread");
  ASSERT_TRUE(qInterpSetScroll(belt, 1.0f, 0.0f, 1));
  std::vector<Node*> shared = SharedNodes();
  ASSERT_EQ(shared.size(), 1u);
  EXPECT_EQ(shared[0], qInterpScrollRegistry.shared_node);
  EXPECT_EQ(shared[0]->class_type, KW_CLASS_OBJECT3D);
  EXPECT_EQ(shared[0]->action_callback, qInterpScrollAll);
  ASSERT_TRUE(qInterpSetScroll(tread, 1.0f, 0.0f, 1));
  // Equal lists mean the same single node, not a replacement of it.
  EXPECT_EQ(SharedNodes(), shared);

  // The mission teardown takes the shared node and every listed node.
  kwDeleteAllNodes();
  EXPECT_EQ(qInterpScrollRegistry.shared_node, nullptr);
  EXPECT_TRUE(qInterpScrollRegistry.nodes.empty());
  EXPECT_EQ(qInterpScrollRegistry.node_count, 0);
  Node* next = Belt("next");
  ASSERT_TRUE(qInterpSetScroll(next, 1.0f, 0.0f, 1));
  ASSERT_EQ(SharedNodes().size(), 1u);
  EXPECT_EQ(SharedNodes()[0]->action_callback, qInterpScrollAll);
  Frame();
  EXPECT_FLOAT_EQ(First(next).u, 0.25f);
}

// However the shared node stops serving, the next always-scroll makes one
// that does, and it scrolls the nodes listed before.
struct SharedLoss {
  const char* name;
  void (*lose)(Node* shared);
};

class SharedLossTest : public ScrollTest, public testing::WithParamInterface<SharedLoss> {};

// The registry's pointer alone is not enough to go by: the record may be free, in use by squatter,
// or still the old node with a callback that no longer scrolls. In each case a new shared node is
// needed, and belt, listed before the loss, must go on scrolling with tread.
TEST_P(SharedLossTest, TheNextAlwaysScrollMakesASharedNodeThatServesEveryListedNode) {
  Node* belt = Belt("belt");
  Node* tread = Belt("tread");
  ASSERT_TRUE(qInterpSetScroll(belt, 1.0f, 0.0f, 1));
  Node* old = qInterpScrollRegistry.shared_node;
  ASSERT_NE(old, nullptr);
  GetParam().lose(old);
  // A new node may take the old record over.
  Run("NewObject3D squatter\n");
  ASSERT_TRUE(qInterpSetScroll(tread, 1.0f, 0.0f, 1));
  Node* now = qInterpScrollRegistry.shared_node;
  ASSERT_NE(now, nullptr);
  EXPECT_TRUE(kwNodeInUse(now));
  EXPECT_EQ(now->action_callback, qInterpScrollAll);
  EXPECT_STREQ(now->desc, "ScrollAlways");
  EXPECT_NE(Find("squatter"), now);
  Frame();
  EXPECT_FLOAT_EQ(First(belt).u, 0.25f);
  EXPECT_FLOAT_EQ(First(tread).u, 0.25f);
}

// Does nothing. Its address stands for a callback that belongs to someone other than the scroll
// code.
void otherCallback(Node*) {}

// The name of each entry becomes part of the test's name, so it has to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Ways, SharedLossTest,
    testing::Values(SharedLoss{"deleted", [](Node* n) { ASSERT_EQ(kwNodeDelete(n), KW_OK); }},
                    SharedLoss{"given_another_callback", [](Node* n) { kwNodeSetActionCallback(n, otherCallback); }},
                    SharedLoss{"callback_cleared", [](Node* n) { kwNodeSetActionCallback(n, nullptr); }}),
    [](const testing::TestParamInfo<SharedLoss>& info) { return std::string(info.param.name); });

TEST_F(ScrollTest, ADeletedNodeLeavesTheListSoTheRecordThatReplacesItIsNotScrolled) {
  Node* belt = Belt("belt");
  Node* tread = Belt("tread");
  ASSERT_TRUE(qInterpSetScroll(belt, 1.0f, 0.0f, 1));
  ASSERT_TRUE(qInterpSetScroll(tread, 1.0f, 0.0f, 1));
  // belt is listed a second time, so deleting it has to remove both entries and not stop at the
  // first.
  ASSERT_TRUE(qInterpSetScroll(belt, 1.0f, 0.0f, 1));
  Run("DeleteTree belt\n");
  EXPECT_EQ(qInterpScrollRegistry.nodes, std::vector<Node*>{tread});
  EXPECT_EQ(qInterpScrollRegistry.node_count, 1);
  // The freed record comes back as another node whose model has its scroll
  // flag set, as the game sets it for models it scrolls itself.
  Node* reuse = Belt("reuse");
  // Fatal, because the test means something only if the pool hands out the very record that belt
  // had.
  ASSERT_EQ(reuse, belt);
  kModSetTextureScroll(reuse->graphics_data, 1, 1.0f, 0.0f);
  Frame();
  // The flag alone moves nothing. With an entry for the old belt still listed, this would be 0.25.
  EXPECT_FLOAT_EQ(First(reuse).u, 0.0f);
  EXPECT_FLOAT_EQ(First(tread).u, 0.25f);
}

// Both keywords' off branch: the model's flag off, nothing moves any more,
// no report, and a callback that is not the scroll's own stays.
struct Off {
  const char* name;
  const char* on;
  const char* off;
};

class ScrollOffTest : public ScrollTest, public testing::WithParamInterface<Off> {};

TEST_P(ScrollOffTest, SwitchingOffStopsTheScrollAndNeverFails) {
  Node* belt = Belt("belt");
  Node* other = Belt("other");
  kwNodeSetActionCallback(other, otherCallback);
  Run(std::string("FindNode belt\n") + GetParam().on);
  Frame();
  ASSERT_FLOAT_EQ(First(belt).u, 0.25f);
  g_printed.clear();
  // Off runs on three nodes: belt, which scrolls, other, which has a model that never did, and
  // bare, which has no model. None of them may cause a report.
  Run(std::string("FindNode belt\n") + GetParam().off + "FindNode other\n" + GetParam().off + "NewObject3D bare\n" +
      GetParam().off);
  EXPECT_EQ(g_printed, "");
  EXPECT_EQ(belt->graphics_data->flags & KMOD_SCROLL, 0u);
  EXPECT_EQ(belt->action_callback, nullptr);
  EXPECT_TRUE(qInterpScrollRegistry.nodes.empty());
  EXPECT_EQ(other->action_callback, otherCallback);
  Frame();
  // The coordinate stays where the scroll left it and is not set back to 0.
  EXPECT_FLOAT_EQ(First(belt).u, 0.25f);
  // Stopping a null node succeeds, while qInterpSetScroll fails on one.
  EXPECT_TRUE(qInterpStopScroll(nullptr));
}

INSTANTIATE_TEST_SUITE_P(
    Keywords, ScrollOffTest,
    testing::Values(Off{"own_callback", "Object3DSetScroll on 1 0\n", "Object3DSetScroll off 0 0\n"},
                    Off{"always", "Object3DSetScrollAlways on 1 0\n", "Object3DSetScrollAlways off 0 0\n"}),
    [](const testing::TestParamInfo<Off>& info) { return std::string(info.param.name); });

TEST_F(ScrollTest, ClearingWithoutFreeSwitchesListedModelsOffAndWithFreeEmptiesTheList) {
  Node* belt = Belt("belt");
  ASSERT_TRUE(qInterpSetScroll(belt, 1.0f, 0.0f, 1));
  // Clearing with 0 takes the flag off but keeps the rates and the list, so belt stays registered
  // while standing still.
  qInterpScrollClear(0);
  EXPECT_EQ(belt->graphics_data->flags & KMOD_SCROLL, 0u);
  EXPECT_FLOAT_EQ(belt->graphics_data->scroll_rate_1, 1.0f);
  EXPECT_EQ(qInterpScrollRegistry.nodes, std::vector<Node*>{belt});
  Frame();
  EXPECT_FLOAT_EQ(First(belt).u, 0.0f);
  qInterpScrollClear(1);
  EXPECT_TRUE(qInterpScrollRegistry.nodes.empty());
  EXPECT_EQ(qInterpScrollRegistry.node_count, 0);
  EXPECT_NE(qInterpScrollRegistry.shared_node, nullptr);  // a scene node: it goes with the scene
}

}  // namespace
