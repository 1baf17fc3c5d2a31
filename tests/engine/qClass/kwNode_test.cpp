// The node pool: reuse order, the full pool, creation defaults, refused
// releases and deletes, the class routes of free, setters and callbacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CQSaveRegistry.h"
#include "kwSceneFixture.h"
#include "qClass/kwWorld.h"
#include "qError/qError.h"

using namespace kwtest;

namespace {

// Exercises the node pool through its public calls, from taking a record with kwNodeNew to giving
// it back with kwNodeDelete or kwNodeFree, along with the lists and callbacks a node joins in
// between. The tests read node fields directly and compare counters, list contents and the count
// of error reports before and after a call, so a refusal has to show that it left no trace. Pool,
// lists, class routines and save handlers are shared module state reached through free functions.
// A test that shuts the pool down must therefore initialise it again before it can take records.
class NodePool : public SceneTest {};

void noop(Node*) {}

TEST_F(NodePool, The8251stNodeOfTheDefaultPoolIsNullAndAReleaseHandsThatRecordBack) {
  ASSERT_EQ(kwNodeArraySize(), 8250);
  std::vector<Node*> nodes;
  // Emptying the pool takes all 8250 records, after which the free head reads -1 and a further
  // take gives null and an error report.
  for (int i = 0; i < 8250; ++i) {
    Node* n = kwNodeNew();
    ASSERT_NE(n, nullptr) << i;
    nodes.push_back(n);
  }
  EXPECT_EQ(kwNodeCountInUse(), 8250);
  EXPECT_EQ(kwNodeFreeHead(), -1);
  int reports = qErrReportCount();
  EXPECT_EQ(kwNodeNew(), nullptr);
  EXPECT_GT(qErrReportCount(), reports);

  // A record from the middle of the array shows that the pool returns the released one, not a
  // neighbour of the last one taken. It is then the only free record, so the take after it fails
  // again.
  Node* victim = nodes[1234];
  EXPECT_EQ(kwNodeDelete(victim), KW_OK);
  EXPECT_EQ(kwNodeCountInUse(), 8249);
  EXPECT_EQ(kwNodeNew(), victim);
  EXPECT_EQ(kwNodeNew(), nullptr);
}

// The free list works as a stack: releasing a and then b puts b on top, so the takes return b,
// then a.
TEST_F(NodePool, RecordsAreReusedLastReleasedFirst) {
  Node* a = kwNodeNew();
  Node* b = kwNodeNew();
  Node* c = kwNodeNew();
  EXPECT_EQ(b, a + 1);  // a fresh pool hands out records in index order
  EXPECT_EQ(c, a + 2);
  EXPECT_EQ(kwNodeDelete(a), KW_OK);
  EXPECT_EQ(kwNodeDelete(b), KW_OK);
  EXPECT_EQ(kwNodeNew(), b);
  EXPECT_EQ(kwNodeNew(), a);
  // With both released records in use again, and c still holding a + 2, the chain goes on to the
  // first record never taken, a + 3.
  EXPECT_EQ(kwNodeNew(), a + 3);
}

TEST_F(NodePool, ANewNodeCarriesTheCreationDefaultsAndHeadsTheAllNodesList) {
  // This first node keeps n from being alone on the list, so finding n at the head proves that new
  // nodes are inserted first.
  kwNodeNew();
  Node* n = kwNodeNew();
  // The whole word is compared, so an extra default bit fails the test just as a missing one does.
  EXPECT_EQ(n->flags, 0x0108001Cu);
  EXPECT_EQ(n->action_priority, 1);
  EXPECT_EQ(n->zone_id, 255);
  EXPECT_EQ(n->cell_col, -1);
  EXPECT_EQ(n->cell_row, -1);
  EXPECT_STREQ(n->desc, "Default_node_name");
  EXPECT_EQ(n->update_flags, 0u);
  EXPECT_EQ(n->class_type, KW_CLASS_NODE);
  EXPECT_EQ(n->class_data, nullptr);
  EXPECT_EQ(n->action_callback, nullptr);
  EXPECT_EQ(n->damage_handler, nullptr);
  EXPECT_EQ(n->child_count + n->parent_count, 0);
  ASSERT_NE(kwListHead(KW_LIST_ALL), nullptr);
  EXPECT_EQ(kwListHead(KW_LIST_ALL)->node, n);

  // The same record taken again after a release is zeroed again too.
  kwNodeSetDescription(n, "changed");
  // These fields are zero in a new node, so they need other values here for the check after reuse
  // to tell a zeroed record from an untouched one.
  n->draw_flags = 0x20000000;
  n->bsphere_radius = 9;
  ASSERT_EQ(kwNodeDelete(n), KW_OK);
  Node* again = kwNodeNew();
  ASSERT_EQ(again, n);
  EXPECT_EQ(again->draw_flags, 0u);
  EXPECT_EQ(again->bsphere_radius, 0.0f);
  EXPECT_STREQ(again->desc, "Default_node_name");
}

TEST_F(NodePool, TheFreeLinkKeepsItsUpperBitsAcrossTakeAndRelease) {
  Node* n = kwNodeNew();
  // The mark lies outside KW_FREE_LINK_MASK, so both the release and the next take must rewrite
  // the index bits alone and not assign the whole field.
  n->free_link |= KW_FREE_LINK_READ_MARK;
  ASSERT_EQ(kwNodeDelete(n), KW_OK);
  EXPECT_EQ(n->free_link & KW_FREE_LINK_READ_MARK, KW_FREE_LINK_READ_MARK);
  EXPECT_EQ(n->free_link & KW_FREE_LINK_MASK, 1u);  // the old head, record 1
  EXPECT_EQ(kwNodeNew(), n);
  EXPECT_EQ(n->free_link & KW_FREE_LINK_READ_MARK, KW_FREE_LINK_READ_MARK);
}

// Creation fixes the size. Before creation the first setting wins, and a second one is reported
// and ignored: 3 stays although 5 follows.
TEST_F(NodePool, TheArraySizeIsFixedByItsFirstSettingAndByCreation) {
  kwSetNodeArraySize(100);  // after creation: keeps the created size
  EXPECT_EQ(kwNodeArraySize(), 8250);

  kwNodeArrayShutdown();
  EXPECT_EQ(kwNodeArraySize(), 0);
  EXPECT_EQ(kwIsInitialized(), 0);
  kwSetNodeArraySize(3);
  int reports = qErrReportCount();
  kwSetNodeArraySize(5);
  EXPECT_GT(qErrReportCount(), reports);
  kwNodeArrayInit();
  EXPECT_EQ(kwIsInitialized(), 1);
  EXPECT_EQ(kwNodeArraySize(), 3);
  // Three takes succeed and the fourth gives null, so the setting governs the records really
  // handed out and not just the size reported.
  EXPECT_NE(kwNodeNew(), nullptr);
  EXPECT_NE(kwNodeNew(), nullptr);
  EXPECT_NE(kwNodeNew(), nullptr);
  EXPECT_EQ(kwNodeNew(), nullptr);

  // Sizes the 24-bit free link cannot address are refused.
  kwNodeArrayShutdown();
  // A refused size leaves the size at 0, so each later value in the loop is judged by itself and
  // not turned away as a second setting.
  for (int bad : {0, -1, 0x00FFFFFF}) {
    kwSetNodeArraySize(bad);
    EXPECT_EQ(kwNodeArraySize(), 0) << bad;
  }
}

TEST_F(NodePool, NamesLongerThan35CharactersAreCut) {
  Node* n = kwNodeNew();
  std::string forty(40, 'x');
  // The first three characters differ from the rest so that the comparison also shows which end is
  // cut: the first 35 stay and the last five go.
  forty.replace(0, 3, "abc");
  kwNodeSetDescription(n, forty.c_str());
  EXPECT_EQ(std::string(n->desc), forty.substr(0, 35));
  // The boundary case: 35 characters is the longest name that is kept whole.
  std::string whole(35, 'y');
  kwNodeSetDescription(n, whole.c_str());
  EXPECT_EQ(std::string(n->desc), whole);
  EXPECT_EQ(kwNodeSetDescription(nullptr, "x"), KW_NULL);
}

TEST_F(NodePool, SetActiveChangesTheFlagOnlyFor0And1AndRefusesClassesWithoutIt) {
  Node* n = object("obj");
  // The value 2 is tried while the flag is set and -1 while it is clear, so together they show
  // that other values keep the flag in either state and still return KW_OK.
  EXPECT_EQ(kwNodeSetActive(n, 2), KW_OK);
  EXPECT_TRUE(n->flags & KW_ACTIVE);
  EXPECT_EQ(kwNodeSetActive(n, 0), KW_OK);
  EXPECT_FALSE(n->flags & KW_ACTIVE);
  EXPECT_EQ(kwNodeSetActive(n, -1), KW_OK);
  EXPECT_FALSE(n->flags & KW_ACTIVE);
  EXPECT_EQ(kwNodeSetActive(n, 1), KW_OK);
  EXPECT_TRUE(n->flags & KW_ACTIVE);

  Node* window = kwNodeNew();
  window->class_type = KW_CLASS_WINDOW;
  int reports = qErrReportCount();
  EXPECT_EQ(kwNodeSetActive(window, 0), KW_WRONG_CLASS);
  EXPECT_GT(qErrReportCount(), reports);
  EXPECT_TRUE(window->flags & KW_ACTIVE);
  EXPECT_EQ(kwNodeSetActive(kwNodeNew(), 1), KW_WRONG_CLASS);  // plain node

  // A sound goes through its own class routine.
  static int sound_calls;
  // A lambda without captures is needed for the function pointer, and it can reach a static but
  // not an ordinary local. The static outlives the test, so it is reset by hand in case the test
  // is repeated.
  sound_calls = 0;
  KWClassOps sound = {};
  sound.set_active = [](Node*, int) { return ++sound_calls, 0; };
  kwClassSetOps(KW_CLASS_SOUND, &sound);
  Node* s = kwNodeNew();
  s->class_type = KW_CLASS_SOUND;
  EXPECT_EQ(kwNodeSetActive(s, 0), KW_OK);
  EXPECT_EQ(sound_calls, 1);
  // The class routine above only counts its calls, so the flag still being set shows that the
  // generic code did not clear it as well.
  EXPECT_TRUE(s->flags & KW_ACTIVE);
}

TEST_F(NodePool, FlagSettersZoneAndTheZoneCheckThatOnlyClears) {
  Node* n = kwNodeNew();
  struct Case {
    int (*set)(Node*, int);
    uint32_t bit;
  } cases[] = {{kwNodeSetAltitudeSurface, KW_ALTITUDE_SURFACE}, {kwNodeSetIntersectSurface, KW_INTERSECT_SURFACE},
               {kwNodeSetIntersectBBox, KW_INTERSECT_BBOX},     {kwNodeSetProximity, KW_PROXIMITY},
               {kwNodeSetLandmark, KW_LANDMARK},                {kwNodeSetCanModify, KW_CAN_MODIFY},
               {kwNodeSetClipTo, KW_CLIP_TO},                   {kwNodeSetOverwrite, KW_OVERWRITE}};
  for (const Case& c : cases) {
    // Keeping all the other bits lets each comparison cover the whole word, so a setter that
    // disturbs a neighbouring flag fails. The 7 below shows that the value is taken as on or off
    // and is not stored in the word.
    uint32_t others = n->flags & ~c.bit;
    EXPECT_EQ(c.set(n, 7), KW_OK);
    EXPECT_EQ(n->flags, others | c.bit);
    EXPECT_EQ(c.set(n, 0), KW_OK);
    EXPECT_EQ(n->flags, others);
    EXPECT_EQ(c.set(nullptr, 1), KW_NULL);
  }

  EXPECT_EQ(kwNodeSetDIZoneCheck(n, 0), KW_OK);
  EXPECT_FALSE(n->flags & KW_DI_ZONE_CHECK);
  EXPECT_EQ(kwNodeSetDIZoneCheck(n, 1), KW_OK);
  EXPECT_FALSE(n->flags & KW_DI_ZONE_CHECK);

  int zone = 0;
  EXPECT_EQ(kwNodeSetZone(n, 0x1234), KW_OK);
  EXPECT_EQ(kwNodeGetZone(n, &zone), KW_OK);
  // Only the low eight bits of the zone are kept: 0x1234 becomes 0x34.
  EXPECT_EQ(zone, 0x34);
  EXPECT_EQ(kwNodeGetZone(nullptr, &zone), KW_NULL);
}

TEST_F(NodePool, AReleaseOrDeleteRefusedForAModelOrLinksChangesNothing) {
  FakeModel& model = fakeModel();
  model.box[3] = 1;
  Node* with_model = kwNodeNew();
  kwNodeSetGraphics(with_model, asModel(&model));
  Node* parent = object("parent");
  Node* child = object("child");
  kwNodeAddChild(parent, child);

  // One node for each ground of refusal: a model attached, a child, and a parent. Count and list
  // are compared after both calls, so a delete that unlinked the node before finding the release
  // refused would be caught.
  for (Node* n : {with_model, parent, child}) {
    int in_use = kwNodeCountInUse();
    int on_all = kwListCount(KW_LIST_ALL);
    EXPECT_EQ(kwNodeRelease(n), KW_REFUSED);
    EXPECT_EQ(kwNodeDelete(n), KW_REFUSED);
    EXPECT_EQ(kwNodeCountInUse(), in_use);
    EXPECT_EQ(kwListCount(KW_LIST_ALL), on_all);
    EXPECT_TRUE(onList(KW_LIST_ALL, n));
    EXPECT_TRUE(kwNodeInUse(n));
  }
  EXPECT_EQ(model.refs, 1);

  // Dropping the model removes the only ground for refusal, so the same delete now succeeds.
  kwNodeSetGraphics(with_model, nullptr);
  EXPECT_EQ(model.refs, 0);
  EXPECT_EQ(kwNodeDelete(with_model), KW_OK);
  EXPECT_FALSE(kwNodeInUse(with_model));
  EXPECT_FALSE(onList(KW_LIST_ALL, with_model));
}

TEST_F(NodePool, ARecordAlreadyReleasedIsNotReleasedAgain) {
  Node* a = kwNodeNew();
  Node* b = kwNodeNew();
  ASSERT_EQ(kwNodeDelete(a), KW_OK);
  int in_use = kwNodeCountInUse();
  EXPECT_EQ(kwNodeRelease(a), KW_REFUSED);
  EXPECT_EQ(kwNodeDelete(a), KW_REFUSED);
  EXPECT_EQ(kwNodeCountInUse(), in_use);
  // Had it been threaded in twice, two takes would hand out the same record.
  Node* x = kwNodeNew();
  Node* y = kwNodeNew();
  EXPECT_NE(x, y);
  // b was never released, so it must not come out of the free list either.
  EXPECT_NE(y, b);
  // This node lies outside the pool's array, so it has no index that could be put on the free
  // list.
  Node stray{};
  EXPECT_EQ(kwNodeRelease(&stray), KW_REFUSED);
  EXPECT_EQ(kwNodeRelease(nullptr), KW_NULL);
}

TEST_F(NodePool, FreeRoutesByClassAndRefusesPlainNodesAndNodesWithParents) {
  static int world_frees;
  world_frees = 0;
  KWClassOps ops = {};
  // The comma expression counts the call and then passes on the result of the delete.
  ops.free_node = [](Node* n) { return ++world_frees, kwNodeDelete(n); };
  kwClassSetOps(KW_CLASS_LIGHT, &ops);

  Node* plain = kwNodeNew();
  EXPECT_EQ(kwNodeFree(plain), KW_REFUSED);
  EXPECT_TRUE(kwNodeInUse(plain));

  Node* light = kwNodeNew();
  light->class_type = KW_CLASS_LIGHT;
  light->class_data = qUtlCalloc(1, 8);
  // The class routine above does not take the light off this list itself, so the empty list below
  // shows that the free and delete path does.
  kwListAddFirst(KW_LIST_LIGHTS, light);
  EXPECT_EQ(kwNodeFree(light), KW_OK);
  EXPECT_EQ(world_frees, 1);
  EXPECT_FALSE(kwNodeInUse(light));
  EXPECT_EQ(kwListCount(KW_LIST_LIGHTS), 0);

  Node* parent = object("p");
  Node* child = object("c");
  kwNodeAddChild(parent, child);
  EXPECT_EQ(kwNodeFree(child), KW_REFUSED);
  EXPECT_EQ(kwNodeDetach(child), KW_OK);
  EXPECT_EQ(kwNodeFree(child), KW_OK);  // object3d: the generic delete
  EXPECT_FALSE(kwNodeInUse(child));
  EXPECT_EQ(kwNodeFree(nullptr), KW_NULL);
}

TEST_F(NodePool, CallbacksJoinTheirPriorityListFirstOrLastAndLeaveItWhenCleared) {
  Node* a = kwNodeNew();
  Node* b = kwNodeNew();
  Node* c = kwNodeNew();
  EXPECT_EQ(kwNodeSetActionCallback(a, noop), KW_OK);
  EXPECT_EQ(kwNodeSetActionCallback(b, noop), KW_OK);
  EXPECT_EQ(kwNodeAppendActionCallback(c, noop), KW_OK);
  // Setting inserts at the front and appending at the back: a, then b a, then b a c. All three use
  // list 1, the priority given at creation.
  EXPECT_EQ(listNodes(1), (std::vector<Node*>{b, a, c}));

  // Replacing one callback by another leaves the list as it is.
  EXPECT_EQ(kwNodeSetActionCallback(a, [](Node*) {}), KW_OK);
  EXPECT_EQ(listNodes(1), (std::vector<Node*>{b, a, c}));

  EXPECT_EQ(kwNodeSetActionCallback(b, nullptr), KW_OK);
  EXPECT_EQ(listNodes(1), (std::vector<Node*>{a, c}));

  EXPECT_EQ(kwNodeSetActionPriority(a, 4), KW_OK);
  EXPECT_EQ(listNodes(1), (std::vector<Node*>{c}));
  EXPECT_EQ(listNodes(4), (std::vector<Node*>{a}));
  EXPECT_EQ(kwNodeSetActionPriority(c, 4), KW_OK);  // a move inserts first
  EXPECT_EQ(listNodes(4), (std::vector<Node*>{c, a}));
  EXPECT_EQ(kwNodeSetActionPriority(b, 0), KW_OK);  // no callback: only stored
  EXPECT_EQ(b->action_priority, 0);
  EXPECT_EQ(kwListCount(0), 0);
}

TEST_F(NodePool, APriorityOutOfRangeTakesTheNodeOffEveryListAndRefusesNewCallbacks) {
  Node* n = kwNodeNew();
  kwNodeSetActionCallback(n, noop);
  // An out-of-range priority is accepted and stored, but it names no list, so the node leaves list
  // 1 and joins no other.
  EXPECT_EQ(kwNodeSetActionPriority(n, 9), KW_OK);
  EXPECT_EQ(n->action_priority, 9);
  for (int list = 0; list < KW_ACTION_PRIORITIES; ++list) EXPECT_FALSE(onList(list, n)) << list;
  int reports = qErrReportCount();
  // Even clearing the callback is refused while the priority names no list, so the old callback
  // stays in place.
  EXPECT_EQ(kwNodeSetActionCallback(n, nullptr), KW_REFUSED);
  EXPECT_GT(qErrReportCount(), reports);
  EXPECT_EQ(n->action_callback, noop);
  // Deleting it touches no priority list.
  EXPECT_EQ(kwNodeDelete(n), KW_OK);
}

TEST_F(NodePool, AttachingAModelTakesAReferenceAndItsBoxAndQueuesTheNode) {
  FakeModel& m1 = fakeModel();
  FakeModel& m2 = fakeModel();
  m1.box[0] = -1;
  m1.box[4] = 2;
  Node* n = kwNodeNew();
  // Emptying the update queue and clearing the flag first means that the queueing seen below comes
  // from the attach and not from creation.
  kwListFlushUpdates();
  n->flags &= ~KW_NEEDS_UPDATE;
  EXPECT_EQ(kwNodeSetGraphics(n, asModel(&m1)), KW_OK);
  EXPECT_EQ(m1.refs, 1);
  EXPECT_TRUE(n->flags & KW_GRAPHICS_BBOX_VALID);
  EXPECT_EQ(n->graphics_bbox[0], -1.0f);
  EXPECT_EQ(n->graphics_bbox[4], 2.0f);
  EXPECT_TRUE(n->flags & (KW_ON_UPDATE_LIST | KW_NEEDS_UPDATE));
  EXPECT_TRUE(n->update_flags & KW_UPDATE_GRAPHICS_BBOX);
  EXPECT_EQ(kwListHead(KW_LIST_UPDATE)->node, n);
  Model3D* got = nullptr;
  EXPECT_EQ(kwNodeGetGraphics(n, &got), KW_OK);
  EXPECT_EQ(got, asModel(&m1));

  // A swap releases the old model and takes the new one. The node is already queued, so it must
  // not be entered a second time.
  kwNodeSetGraphics(n, asModel(&m2));
  EXPECT_EQ(m1.refs, 0);
  EXPECT_EQ(m2.refs, 1);
  EXPECT_EQ(kwListCount(KW_LIST_UPDATE), 1);  // queued once
  kwNodeSetGraphics(n, nullptr);
  EXPECT_EQ(m2.refs, 0);
  EXPECT_FALSE(n->flags & KW_GRAPHICS_BBOX_VALID);
}

// The tests recognise this routine by its address in the registry.
int saveProbe(QSaveContext*, void*) { return 1; }

TEST_F(NodePool, TheSceneSaveChunkIsRegisteredOnlyWhileTheSaveSwitchIsOn) {
  // Registration happens inside kwNodeArrayInit, so the pool is shut down first and created again
  // once the registry, handlers and switch are set.
  kwNodeArrayShutdown();
  qAppCreateSaveRegistry();
  kwSetWorldSaveHandlers(saveProbe, nullptr);
  kwSetSaveEnable(0);
  kwNodeArrayInit();
  for (QSaveHandler* h : qAppGetSaveRegistry()->handlers) EXPECT_STRNE(h->name, "KWWorld");

  kwNodeArrayShutdown();
  kwSetSaveEnable(1);
  kwNodeArrayInit();
  QSaveHandler* found = nullptr;
  for (QSaveHandler* h : qAppGetSaveRegistry()->handlers)
    if (std::string(h->name) == "KWWorld") found = h;
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->order, 1000);
  EXPECT_EQ(found->save, saveProbe);
  qAppFreeSaveRegistry();
  // The handlers outlast a pool shutdown, as the second half of this test shows, so they are
  // cleared by hand to keep them out of later tests.
  kwSetWorldSaveHandlers(nullptr, nullptr);
}

TEST_F(NodePool, ShutdownTearsDownWhatDeletionRefusedAndLeavesAnEmptyPool) {
  Node* plain = kwNodeNew();
  Node* parent = object("p");
  Node* child = object("c");
  kwNodeAddChild(parent, child);
  kwNodeAddChild(parent, plain);  // a plain node refuses every deletion
  kwNodeSetActionCallback(child, noop);
  EXPECT_EQ(kwNodeArrayShutdown(), 0);
  EXPECT_EQ(kwNodeArraySize(), 0);
  EXPECT_EQ(kwNodeCountInUse(), 0);
  EXPECT_EQ(kwNodeFreeHead(), -1);
  EXPECT_EQ(kwIsInitialized(), 0);
  EXPECT_EQ(kwListCellsInUse(), 0);
  for (int list = 0; list < KW_LIST_COUNT; ++list) EXPECT_EQ(kwListHead(list), nullptr) << list;
  EXPECT_EQ(kwNodeNew(), nullptr);
  // Creates a pool again so that the test ends with a live one, as it began.
  kwNodeArrayInit();
}

// The engine shutdown clears the whole module in one call: the pool, its
// lists and every table the layers above installed read as at start, and
// the scene's save chunk goes back to the world node's own routines.
TEST_F(NodePool, TheEngineShutdownLeavesTheSceneGraphAsItWasAtStart) {
  KWClassOps camera{};
  camera.update = [](Node*) { return 0; };
  kwClassSetOps(KW_CLASS_CAMERA, &camera);
  // Static storage keeps the table valid whether or not the setter holds on to the pointer.
  static const KWSoundLibrary sound = [] {
    KWSoundLibrary s{};
    s.get_speed_of_sound = [] { return 1.0f; };
    return s;
  }();
  kwSetSoundLibrary(&sound);
  static const KWTwoDLibrary two_d = {[](float) {}};
  kwSetTwoDLibrary(&two_d);
  kwSetWorldSaveHandlers(saveProbe, nullptr);
  kwAddReleaseWatcher(noop);
  Node* n = object("kept");
  kwListAddFirst(KW_LIST_CAMERAS, n);

  EXPECT_EQ(kwShutdown(), 0);
  EXPECT_EQ(kwNodeArraySize(), 0);
  EXPECT_EQ(kwIsInitialized(), 0);
  EXPECT_EQ(kwListCellsInUse(), 0);
  EXPECT_EQ(kwListHead(KW_LIST_CAMERAS), nullptr);
  EXPECT_EQ(kwClassGetOps(KW_CLASS_CAMERA)->update, nullptr);
  EXPECT_EQ(kwGetModelLibrary()->bounds, nullptr);
  EXPECT_EQ(kwGetSoundLibrary()->get_speed_of_sound, nullptr);
  EXPECT_EQ(kwGetTwoDLibrary()->update_effects, nullptr);
  // The watcher list is empty again: the same watcher goes in as a new one.
  EXPECT_EQ(kwAddReleaseWatcher(noop), 0);
  kwRemoveReleaseWatcher(noop);

  // The registry has to exist before the pool is created, because creation is what enters the
  // chunk.
  qAppCreateSaveRegistry();
  kwNodeArrayInit();
  QSaveHandler* found = nullptr;
  for (QSaveHandler* h : qAppGetSaveRegistry()->handlers)
    if (std::string(h->name) == "KWWorld") found = h;
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->save, kwWorldSaveChunk);
  qAppFreeSaveRegistry();
  // The shutdown also emptied the model table, so the fake one is put back before the fixture's
  // teardown.
  kwSetModelLibrary(&kFakeModelOps);
}

}  // namespace
