// Node lists: marking during walks and purging after them, the order of the
// world step, the update list, name searches and deleting whole lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kwSceneFixture.h"
#include "qError/qError.h"

using namespace kwtest;

namespace {

// Drives the node lists through walks whose callbacks delete, move, add and clear nodes while the
// walk is still running. Removing a node only marks its cell, and the purge after the walk unlinks
// marked cells and releases deleted nodes, so many tests look at the state both during and after a
// walk. The callbacks are plain functions without captures and pass their results through the
// globals and static variables here, which a test has to set before it starts the walk. Later
// tests cover the frame step, the update list that puts children before parents, the name searches
// and the deletion of whole lists.
class NodeLists : public SceneTest {};

// Holds the order in which callbacks ran. It is shared by the tests, so each one that reads it
// clears it first.
std::vector<std::string> g_log;
Node* g_victim = nullptr;

void logName(Node* n) { g_log.push_back(n->desc); }

// Runs in the middle of a walk, so the delete succeeds but the record must stay valid: the walk
// still needs the cell and the node after the callback returns.
void deleteSelf(Node* n) {
  logName(n);
  EXPECT_EQ(kwNodeDelete(n), KW_OK);
  EXPECT_TRUE(kwNodeInUse(n));  // released only after the walk
}

// g_victim has to be set before the walk starts, as with deleteVictim below.
void clearVictimCallback(Node* n) {
  logName(n);
  kwNodeSetActionCallback(g_victim, nullptr);
}

void deleteVictim(Node* n) {
  logName(n);
  kwNodeDelete(g_victim);
}

TEST_F(NodeLists, ACallbackThatDeletesItsOwnNodeHasItReleasedAfterTheWalk) {
  g_log.clear();
  Node* first = named("first");
  Node* self = named("self");
  Node* last = named("last");
  kwNodeAppendActionCallback(first, logName);
  kwNodeAppendActionCallback(self, deleteSelf);
  kwNodeAppendActionCallback(last, logName);
  // Counted after the three nodes exist, so the one released by the walk shows up as exactly one
  // less.
  int in_use = kwNodeCountInUse();

  kwListRunCallbacks(kwListHead(1));
  EXPECT_EQ(g_log, (std::vector<std::string>{"first", "self", "last"}));
  EXPECT_FALSE(kwNodeInUse(self));
  EXPECT_EQ(kwNodeCountInUse(), in_use - 1);
  EXPECT_EQ(listNodes(1, true), (std::vector<Node*>{first, last}));
  EXPECT_FALSE(onList(KW_LIST_ALL, self));
  EXPECT_EQ(kwListWalkFlag(), 1);

  g_log.clear();
  // A second walk shows that the purge joined the neighbours properly: last is still reached from
  // first.
  kwListRunCallbacks(kwListHead(1));
  EXPECT_EQ(g_log, (std::vector<std::string>{"first", "last"}));
}

TEST_F(NodeLists, ANodeDeletedByAnEarlierCallbackIsNotCalledLaterInTheWalk) {
  g_log.clear();
  Node* killer = named("killer");
  Node* victim = named("victim");
  kwNodeAppendActionCallback(killer, deleteVictim);
  kwNodeAppendActionCallback(victim, logName);
  g_victim = victim;
  // Deleting it twice in one walk still releases it once.
  kwNodeAppendActionCallback(named("again"), deleteVictim);
  // Taken before the walk. Two callbacks delete the same node, yet the count may drop by only one.
  int in_use = kwNodeCountInUse();
  kwListRunCallbacks(kwListHead(1));
  EXPECT_EQ(g_log, (std::vector<std::string>{"killer", "again"}));
  EXPECT_EQ(kwNodeCountInUse(), in_use - 1);
  Node* a = kwNodeNew();
  Node* b = kwNodeNew();
  // The released record is the next one handed out. Had it been released twice, it could be handed
  // out twice and b would be the same node as a.
  EXPECT_EQ(a, victim);
  EXPECT_NE(b, victim);
}

TEST_F(NodeLists, ACallbackThatClearsAnotherNodesCallbackStopsItWithinTheSameWalk) {
  g_log.clear();
  Node* remover = named("remover");
  Node* victim = named("victim");
  kwNodeAppendActionCallback(remover, clearVictimCallback);
  kwNodeAppendActionCallback(victim, logName);
  g_victim = victim;
  kwListRunCallbacks(kwListHead(1));
  EXPECT_EQ(g_log, (std::vector<std::string>{"remover"}));
  EXPECT_EQ(listNodes(1, true), (std::vector<Node*>{remover}));
  // Clearing a callback takes the node off its priority list only. The node itself lives on.
  EXPECT_TRUE(kwNodeInUse(victim));
}

TEST_F(NodeLists, InactiveNodesAreSkippedAndNodesAddedAtTheTailDuringAWalkAreVisited) {
  g_log.clear();
  // The lambda below is used as a function pointer and cannot capture, so the nodes it needs are
  // static and are assigned on each run.
  static Node* late;
  late = named("late");
  Node* head_added = named("head");
  static Node* head_ptr;
  head_ptr = head_added;
  Node* adder = named("adder");
  kwNodeAppendActionCallback(adder, [](Node* n) {
    logName(n);
    // This call adds at the tail, ahead of the walk, so late is still reached in the same pass.
    // The next one adds at the head, behind the walk, so head has to wait for the next pass.
    kwNodeAppendActionCallback(late, logName);
    kwNodeSetActionCallback(head_ptr, logName);
  });
  Node* sleeper = named("sleeper");
  kwNodeAppendActionCallback(sleeper, logName);
  sleeper->flags &= ~KW_ACTIVE;
  kwListRunCallbacks(kwListHead(1));
  EXPECT_EQ(g_log, (std::vector<std::string>{"adder", "late"}));
}

int g_sequence_steps = 0, g_animate_steps = 0;
Node* g_pushed = nullptr;    // moved by a callback of the first list
Node* g_animated = nullptr;  // moved by every animate step

TEST_F(NodeLists, TheWorldStepStepsSequencesAnimatesAndUpdatesAfterEachNonemptyPriorityList) {
  g_log.clear();
  g_sequence_steps = g_animate_steps = 0;
  KWClassOps seq = {}, anim = {};
  seq.step = [](Node*) { return ++g_sequence_steps, 0; };
  anim.step = [](Node*) {
    ++g_animate_steps;
    // Each step moves the node to an x equal to the step number, so the matrix tells which step
    // was the last one to be flushed.
    translate(g_animated, static_cast<float>(g_animate_steps), 0, 0);
    return 0;
  };
  kwClassSetOps(KW_CLASS_SEQ, &seq);
  kwClassSetOps(KW_CLASS_ANIMATE, &anim);
  Node* s = named("seq");
  s->class_type = KW_CLASS_SEQ;
  kwListAddFirst(KW_LIST_SEQUENCES, s);
  Node* a = named("anim");
  a->class_type = KW_CLASS_ANIMATE;
  kwListAddFirst(KW_LIST_ANIMATES, a);
  Node* idle = named("idle");
  idle->class_type = KW_CLASS_ANIMATE;
  idle->flags &= ~KW_ACTIVE;
  kwListAddFirst(KW_LIST_ANIMATES, idle);

  // This frame comes before g_animated is set, so it relies on the animate step not being reached
  // when no list has callbacks.
  kwListRunFrame();  // no callbacks anywhere: nothing is stepped
  EXPECT_EQ(g_sequence_steps, 0);
  EXPECT_EQ(g_animate_steps, 0);

  g_pushed = object("pushed");
  g_animated = object("animated");
  Node* late = named("late");
  Node* early = named("early");
  // The priorities are the reverse of the order of creation, so the log shows that the lists run
  // by priority, lowest number first.
  kwNodeSetActionPriority(late, 3);
  kwNodeSetActionPriority(early, 0);
  kwNodeSetActionCallback(late, [](Node* n) {
    logName(n);
    // Written while the second list runs. A count of 1 means the sequences were stepped once,
    // after the first list, and not yet for this one.
    g_log.push_back("seq " + std::to_string(g_sequence_steps));
    g_log.push_back(g_pushed->flags & KW_NEEDS_UPDATE ? "pushed pending" : "pushed updated");
  });
  kwNodeSetActionCallback(early, [](Node* n) {
    logName(n);
    translate(g_pushed, 5, 0, 0);
  });
  kwListRunFrame();
  // The first list's move was flushed before the next list ran.
  EXPECT_EQ(g_log, (std::vector<std::string>{"early", "late", "seq 1", "pushed updated"}));
  // Two priority lists had callbacks, so there are two steps. Stepping once per list, empty ones
  // included, would give a higher count.
  EXPECT_EQ(g_sequence_steps, 2);
  EXPECT_EQ(g_animate_steps, 2);  // the inactive animate is not stepped
  // The flush follows the animate step, so its last move is in place by the frame's end.
  EXPECT_FALSE(g_animated->flags & (KW_NEEDS_UPDATE | KW_ON_UPDATE_LIST));
  EXPECT_EQ(rec(g_animated)->matrix.t.x, 2.0f);
  EXPECT_EQ(kwListHead(KW_LIST_UPDATE), nullptr);
}

// Records the order in which camera nodes are updated.
std::vector<Node*> g_updates;

// Makes a node of the camera class whose update only notes that it happened. The eight zeroed
// bytes merely give the node a record that is not null, so it must not be read as a real Camera.
Node* camera(SceneTest&, const char* name) {
  static const KWClassOps ops = [] {
    KWClassOps o{};
    o.update = [](Node* n) { return g_updates.push_back(n), 0; };
    return o;
  }();
  kwClassSetOps(KW_CLASS_CAMERA, &ops);
  Node* n = kwNodeNew();
  kwNodeSetDescription(n, name);
  n->class_type = KW_CLASS_CAMERA;
  n->class_data = qUtlCalloc(1, 8);
  kwListAddFirst(KW_LIST_CAMERAS, n);
  return n;
}

TEST_F(NodeLists, QueuingANodeAppendsItsNonWorldAncestorsNearestFirstAndUpdatesChildrenFirst) {
  Node* w = world("world");
  Node* top = camera(*this, "top");
  Node* mid = camera(*this, "mid");
  Node* leaf = camera(*this, "leaf");
  kwNodeAddChild(w, top);
  // The cameras are linked directly, past the routing by class that kwNodeAddChild does.
  kwNodeLinkChild(top, mid);
  kwNodeLinkChild(mid, leaf);
  kwListFlushUpdates();
  ASSERT_EQ(kwListCount(KW_LIST_UPDATE), 0);
  for (Node* n : {w, top, mid, leaf}) EXPECT_FALSE(n->flags & (KW_ON_UPDATE_LIST | KW_NEEDS_UPDATE)) << n->desc;

  // Building the chain has already caused updates. The record is emptied so that only those from
  // the queuing below are counted.
  g_updates.clear();
  kwNodeQueueUpdate(leaf, 0);
  // Queuing one leaf brings in each ancestor behind it and stops below the world, so walking the
  // list from the head updates a child before its parent.
  EXPECT_EQ(listNodes(KW_LIST_UPDATE), (std::vector<Node*>{leaf, mid, top}));
  EXPECT_TRUE(top->flags & KW_ON_UPDATE_LIST);
  EXPECT_FALSE(w->flags & KW_ON_UPDATE_LIST);
  kwListFlushUpdates();
  auto first = [](Node* n) { return std::find(g_updates.begin(), g_updates.end(), n) - g_updates.begin(); };
  // A node may be updated more than once, so both its first and its last position are needed. The
  // reverse search is turned back into a normal index: in leaf, mid, top the last top is at 3 - 0
  // - 1 = 2.
  auto last = [](Node* n) { return g_updates.rend() - std::find(g_updates.rbegin(), g_updates.rend(), n) - 1; };
  // Holds only if top was updated exactly once. If it were missing, first would give the size of
  // the record and last would give -1.
  ASSERT_EQ(first(top), last(top));
  EXPECT_LT(last(leaf), last(mid));
  EXPECT_LT(last(mid), last(top));
  EXPECT_EQ(first(leaf), 0);
  EXPECT_EQ(kwListCount(KW_LIST_UPDATE), 0);
  for (Node* n : {top, mid, leaf}) EXPECT_FALSE(n->flags & KW_ON_UPDATE_LIST) << n->desc;

  // Queuing the parent first still updates the child before it.
  g_updates.clear();
  // After this call the list holds mid and top. Queuing leaf next has to place both behind it, or
  // a parent would be updated before its child.
  kwNodeQueueUpdate(mid, 0);
  kwNodeQueueUpdate(leaf, 0);
  EXPECT_EQ(listNodes(KW_LIST_UPDATE), (std::vector<Node*>{leaf, mid, top}));
  kwListFlushUpdates();
  EXPECT_EQ(g_updates.front(), leaf);
}

TEST_F(NodeLists, ANodeQueuedAgainAfterItsUpdateKeepsItsUpdateCellThroughThePurge) {
  Node* n = object("obj");
  static Node* target;
  // Static because the driver's callback has no captures.
  target = n;
  Node* driver = named("driver");
  kwNodeSetActionCallback(driver, [](Node*) {
    translate(target, 2, 0, 0);
    kwListFlushUpdates();        // a query inside a callback flushes under the walk: the cell is only marked
    translate(target, 1, 0, 0);  // and the node moves again afterwards
  });
  // Empties the update list first, so that the node's only updates are the ones the callback
  // causes.
  kwListFlushUpdates();
  kwListRunCallbacks(kwListHead(1));
  // The walk's purge kept the cell, so the second move is not lost.
  EXPECT_TRUE(n->flags & KW_ON_UPDATE_LIST);
  // There must be one cell and not two: the second move takes the marked cell back into use, and
  // the purge has to notice that the mark is gone.
  EXPECT_EQ(listNodes(KW_LIST_UPDATE, true), (std::vector<Node*>{n}));
  EXPECT_EQ(kwListHead(KW_LIST_UPDATE)->deleted, 0);
  kwListFlushUpdates();
  EXPECT_FALSE(n->flags & (KW_ON_UPDATE_LIST | KW_NEEDS_UPDATE));
  // The position of the second move. A value of 2 would mean that the update queued after the
  // inner flush was dropped.
  EXPECT_EQ(rec(n)->matrix.t.x, 1.0f);
  EXPECT_EQ(kwListHead(KW_LIST_UPDATE), nullptr);
}

TEST_F(NodeLists, RemoveAnswers1OnlyForAnEmptyListAndMarksNothingForAStranger) {
  Node* a = kwNodeNew();
  EXPECT_EQ(kwListRemove(KW_LIST_CAMERAS, a), 1);
  kwListAddFirst(KW_LIST_CAMERAS, a);
  Node* stranger = kwNodeNew();
  // The answer 0 covers both a node that was found and one that was not, as long as the list is
  // not empty. Only has_deleted tells the two apart.
  EXPECT_EQ(kwListRemove(KW_LIST_CAMERAS, stranger), 0);
  EXPECT_EQ(kwNodeLists[KW_LIST_CAMERAS].has_deleted, 0);
  EXPECT_EQ(kwListRemove(KW_LIST_CAMERAS, a), 0);
  EXPECT_EQ(kwNodeLists[KW_LIST_CAMERAS].has_deleted, 1);
  EXPECT_EQ(kwListCount(KW_LIST_CAMERAS), 1);  // marked cells still count
  EXPECT_EQ(kwListPurgeDeleted(), 0);
  EXPECT_EQ(kwListCount(KW_LIST_CAMERAS), 0);
  // The last cell is gone, so the tail has to be reset along with the head, or the next append
  // would link to a recycled cell.
  EXPECT_EQ(kwNodeLists[KW_LIST_CAMERAS].tail, nullptr);
}

TEST_F(NodeLists, APurgeUnlinksEveryMarkedCellWhereverItLiesAndKeepsTheRest) {
  std::vector<Node*> n;
  for (int i = 0; i < 6; ++i) {
    n.push_back(kwNodeNew());
    // Adding directly puts nodes on a priority list without a callback, which the normal calls do
    // not do. This gives full control over the order of the cells.
    kwListAddLast(2, n[i]);
  }
  n[0]->action_callback = [](Node*) {};  // the direct adds above: only n[0] has a callback
  n[0]->action_priority = 2;
  // One marked cell is the tail and the other lies between two that stay, so both ways of
  // unlinking are tried in a single purge.
  kwListRemove(2, n[5]);
  kwListRemove(2, n[3]);
  kwListPurgeOne(2);
  EXPECT_EQ(listNodes(2, true), (std::vector<Node*>{n[0], n[1], n[2], n[4]}));

  // The walk marks the cells of nodes without callbacks; the next purge takes them.
  kwListRunCallbacks(kwListHead(2));
  // n[0] is the one cell the walk left unmarked. Marking it as well makes the purge empty the
  // list, head included.
  kwListRemove(2, n[0]);
  kwListPurgeDeleted();
  EXPECT_EQ(kwListHead(2), nullptr);
  EXPECT_EQ(kwNodeLists[2].tail, nullptr);
  // The callback was set by hand, so it is also taken back by hand and the node no longer claims a
  // place on the list.
  n[0]->action_callback = nullptr;
}

TEST_F(NodeLists, CellsAreRecycledThroughThePool) {
  int before = kwListCellsInUse();
  std::vector<Node*> nodes;
  for (int i = 0; i < 50; ++i) nodes.push_back(kwNodeNew());
  // Each new node takes one cell, for its place on the list of all nodes.
  EXPECT_EQ(kwListCellsInUse(), before + 50);
  int peak = kwListCellsPeak();
  for (Node* n : nodes) kwNodeDelete(n);
  EXPECT_EQ(kwListCellsInUse(), before);
  for (int i = 0; i < 50; ++i) kwNodeNew();
  // The second fifty nodes reuse the cells given back by the first fifty. A pool that lost cells
  // would raise the peak.
  EXPECT_EQ(kwListCellsPeak(), peak);
}

TEST_F(NodeLists, NameSearchesByPrefixExactNameAndDigitPattern) {
  for (const char* name : {"Tank1", "Tank12", "TankA", "Tank7", "Jeep1", "Tank"}) named(name);
  // A search has two phases: the call with a text only stores it and answers null, and each call
  // with null then gives the next match until none is left. The position is kept between the
  // calls, so two searches of the same kind cannot be interleaved.
  auto collect = [](Node* (*find)(const char*, int), const char* text) {
    std::vector<std::string> out;
    EXPECT_EQ(find(text, KW_LIST_ALL), nullptr);
    while (Node* n = find(nullptr, KW_LIST_ALL)) out.push_back(n->desc);
    return out;
  };
  // List 6 holds the newest node first.
  EXPECT_EQ(collect(kwListFindPattern, "Tank*"), (std::vector<std::string>{"Tank7", "Tank1"}));
  EXPECT_EQ(collect(kwListFindPrefix, "Tank1"), (std::vector<std::string>{"Tank12", "Tank1"}));
  EXPECT_EQ(collect(kwListFindExact, "Tank"), (std::vector<std::string>{"Tank"}));
  EXPECT_EQ(collect(kwListFindPrefix, "").size(), 6u);
  EXPECT_EQ(collect(kwListFindPattern, "*ank*"), (std::vector<std::string>{}));

  EXPECT_STREQ(kwListFindNode(KW_LIST_ALL, "TankA")->desc, "TankA");
  EXPECT_EQ(kwListFindNode(KW_LIST_ALL, "tanka"), nullptr);
}

TEST_F(NodeLists, ASearchSurvivesThePurgeOfTheCellItStandsOn) {
  Node* a = named("Item1");
  Node* b = named("Item2");
  named("Item3");
  EXPECT_EQ(kwListFindPrefix("Item", KW_LIST_ALL), nullptr);
  // Newest first, the order is Item3, Item2, Item1. After this answer the search already stands on
  // Item2, the node deleted next.
  EXPECT_STREQ(kwListFindPrefix(nullptr, KW_LIST_ALL)->desc, "Item3");
  kwNodeDelete(b);  // the cursor's cell goes back to the pool
  kwNodeDelete(a);
  // Both remaining matches are gone, so the search must end here and not follow the recycled cell.
  EXPECT_EQ(kwListFindPrefix(nullptr, KW_LIST_ALL), nullptr);
}

TEST_F(NodeLists, DeletingAllNodesTakesParentsBeforeTheChildrenTheyHeld) {
  Node* parent = object("parent");
  Node* child = object("child");  // newer: first on list 6
  kwNodeAddChild(parent, child);
  FakeModel& model = fakeModel();
  // Gives the model a reference held by the child, which must be dropped when the whole list is
  // deleted.
  kwNodeSetGraphics(child, asModel(&model));
  // The child comes first on the list but still has a parent, so deleting in plain list order
  // would be refused. The parent has to go first and release its link.
  EXPECT_EQ(kwListDeleteAll(KW_LIST_ALL), 0);
  EXPECT_EQ(kwNodeCountInUse(), 0);
  EXPECT_EQ(kwListHead(KW_LIST_ALL), nullptr);
  EXPECT_EQ(kwNodeLists[KW_LIST_ALL].tail, nullptr);
  EXPECT_EQ(model.refs, 0);
  EXPECT_EQ(model.freed, 1);  // left without references, so freed
  // The parent's record went back first, so the child's heads the free list.
  EXPECT_EQ(kwNodeNew(), child);
  EXPECT_EQ(kwNodeNew(), parent);
}

TEST_F(NodeLists, DeletingAListWithUndeletableNodesReportsAndKeepsThem) {
  Node* plain = named("plain");
  Node* cam_parent = object("holder");
  Node* cam = kwNodeNew();
  cam->class_type = KW_CLASS_CAMERA;
  cam->class_data = qUtlCalloc(1, 8);
  kwListAddFirst(KW_LIST_CAMERAS, cam);
  // A node that has a parent is not deleted. The holder is outside the list being emptied, so
  // nothing in that call can free the camera from it.
  kwNodeAddChild(cam_parent, cam);  // the holder is not on list 8
  int reports = qErrReportCount();
  EXPECT_EQ(kwListDeleteAll(KW_LIST_CAMERAS), 1);
  EXPECT_GT(qErrReportCount(), reports);
  EXPECT_TRUE(kwNodeInUse(cam));
  EXPECT_TRUE(onList(KW_LIST_CAMERAS, cam));

  EXPECT_EQ(_kwListDeleteANode(plain), KW_WRONG_CLASS);
  // This time the holder is on the list too, so it goes, and the camera can follow. Only the node
  // without a deletable class remains and causes the answer 1.
  EXPECT_EQ(kwListDeleteAll(KW_LIST_ALL), 1);  // the plain node stays
  EXPECT_TRUE(kwNodeInUse(plain));
  EXPECT_EQ(listNodes(KW_LIST_ALL), (std::vector<Node*>{plain}));
}

TEST_F(NodeLists, ADeferredReleaseRefusedAfterRelinkingLeavesTheNodeFindable) {
  static Node* doomed;
  static Node* holder;
  doomed = object("doomed");
  holder = object("holder");
  Node* driver = named("driver");
  kwNodeSetActionCallback(driver, [](Node*) {
    // Inside a walk this takes the node off its lists and leaves the release for later. The link
    // on the next line then gives it a parent, so the late release is refused.
    kwNodeDelete(doomed);
    kwNodeAddChild(holder, doomed);  // linked again before the walk ends
  });
  kwListRunCallbacks(kwListHead(1));
  EXPECT_TRUE(kwNodeInUse(doomed));
  // The delete had already removed the node from this list. A refused release has to put it back,
  // or the node would live on where no search or list deletion could reach it.
  EXPECT_TRUE(onList(KW_LIST_ALL, doomed));
  EXPECT_EQ(kwListFindNode(KW_LIST_ALL, "doomed"), doomed);
}

TEST_F(NodeLists, RemovingFromAllListsCoversClassUpdateAndPriorityLists) {
  Node* cam = kwNodeNew();
  cam->class_type = KW_CLASS_CAMERA;
  cam->class_data = qUtlCalloc(1, 8);
  kwListAddFirst(KW_LIST_CAMERAS, cam);
  // Set before the callback, so that the callback puts the node on list 5 and not on the default
  // list 1.
  kwNodeSetActionPriority(cam, 5);
  kwNodeSetActionCallback(cam, [](Node*) {});
  kwNodeQueueUpdate(cam, 0);
  cam->flags &= ~KW_NEEDS_UPDATE;  // as the delete does: a queued node keeps its update cell
  kwNodeRemoveFromLists(cam);
  // The removal only marks the cells. The purge is what takes them out, and it also clears the
  // flag for the update list.
  kwListPurgeDeleted();
  for (int list : {int(KW_LIST_CAMERAS), 5, int(KW_LIST_UPDATE), int(KW_LIST_ALL)}) EXPECT_FALSE(onList(list, cam)) << list;
  EXPECT_FALSE(cam->flags & KW_ON_UPDATE_LIST);
  kwListAddFirst(KW_LIST_ALL, cam);  // back where deletion expects it
}

}  // namespace
