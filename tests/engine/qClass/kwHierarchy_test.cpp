// Links: order of the arrays, single-parent chains, refused links and
// unlinks, class routing, roots and descendant searches.
#include <gtest/gtest.h>

#include <vector>

#include "kwSceneFixture.h"
#include "qError/qError.h"

using namespace kwtest;

namespace {

// Small graphs of nodes are built here and each link is checked from both ends, since a parent
// keeps its children in one array and a child keeps its parents in another. Most tests link
// through kwNodeAddChild, which picks the work by the parent's class, then read the arrays, the
// counts and the flags. The single-parent flag follows from the links above a node, so linking or
// unlinking high up must also reach the nodes further down. Refused calls must leave both arrays
// as they were, and several tests compare the error report count before and after to see that the
// refusal was reported.
class Hierarchy : public SceneTest {};

// The arrays are copied into vectors, so one comparison checks both length and order. A node
// without links gives an empty vector even when its array pointer is null.
std::vector<Node*> children(Node* n) { return std::vector<Node*>(n->children, n->children + n->child_count); }
std::vector<Node*> parents(Node* n) { return std::vector<Node*>(n->parents, n->parents + n->parent_count); }

TEST_F(Hierarchy, LinksKeepLinkOrderAndAnUnlinkClosesTheGap) {
  Node* p = object("p");
  Node* a = object("a");
  Node* b = object("b");
  Node* c = object("c");
  for (Node* n : {a, b, c}) EXPECT_EQ(kwNodeAddChild(p, n), KW_OK);
  EXPECT_EQ(children(p), (std::vector<Node*>{a, b, c}));
  EXPECT_EQ(parents(b), (std::vector<Node*>{p}));
  // Linking queues updates as well. Flushing here makes sure that the flags and the list head
  // checked below come from the unlink alone.
  kwListFlushUpdates();

  // The middle child goes, so c has to move down from index 2 to index 1.
  EXPECT_EQ(kwNodeDeleteChild(p, b), KW_OK);
  EXPECT_EQ(children(p), (std::vector<Node*>{a, c}));
  EXPECT_EQ(b->parent_count, 0);
  EXPECT_EQ(b->parents, nullptr);
  // The parent must recompute its children box.
  EXPECT_TRUE(p->update_flags & KW_UPDATE_CHILDREN_BBOX);
  EXPECT_TRUE(p->flags & KW_NEEDS_UPDATE);
  EXPECT_EQ(kwListHead(KW_LIST_UPDATE)->node, p);
}

TEST_F(Hierarchy, UnlinkingAPairThatIsNotLinkedIsRefusedAndChangesNothing) {
  Node* p = object("p");
  Node* a = object("a");
  Node* stranger = object("stranger");
  kwNodeAddChild(p, a);
  int reports = qErrReportCount();
  EXPECT_EQ(kwNodeUnlinkChild(p, stranger), KW_REFUSED);
  EXPECT_GT(qErrReportCount(), reports);
  EXPECT_EQ(children(p), (std::vector<Node*>{a}));
  // The link runs from p to a, so asking for it in the other direction must fail too and must not
  // remove the real one.
  EXPECT_EQ(kwNodeUnlinkChild(a, p), KW_REFUSED);
  EXPECT_EQ(parents(a), (std::vector<Node*>{p}));
}

TEST_F(Hierarchy, ALinkThatWouldCloseACycleIsRefused) {
  Node* a = object("a");
  Node* b = object("b");
  Node* c = object("c");
  kwNodeAddChild(a, b);
  kwNodeAddChild(b, c);
  // a already reaches c through b, so c over a would give the loop a, b, c, a. The next line tries
  // the shortest loop, a node under itself.
  EXPECT_EQ(kwNodeAddChild(c, a), KW_REFUSED);
  EXPECT_EQ(kwNodeAddChild(b, b), KW_REFUSED);
  EXPECT_EQ(c->child_count, 0);
  EXPECT_EQ(a->parent_count, 0);
  // A second path to the same node is no cycle.
  EXPECT_EQ(kwNodeAddChild(a, c), KW_OK);
}

TEST_F(Hierarchy, ASecondParentClearsTheSingleParentChainBelowAndUnlinkingItRestoresIt) {
  Node* p1 = object("p1");
  Node* p2 = object("p2");
  Node* c = object("c");
  Node* g = object("g");
  Node* shared = object("shared");  // also under another parent: never set again from above
  Node* other = object("other");
  kwNodeAddChild(p1, c);
  kwNodeAddChild(c, g);
  kwNodeAddChild(g, shared);
  kwNodeAddChild(other, shared);
  EXPECT_FALSE(shared->flags & KW_SINGLE_PARENT_CHAIN);
  for (Node* n : {c, g}) EXPECT_TRUE(n->flags & KW_SINGLE_PARENT_CHAIN) << n->desc;

  // c now has two parents, so the flag goes from c and from everything below it. p1 lies above the
  // change and keeps its own.
  kwNodeAddChild(p2, c);
  for (Node* n : {c, g, shared}) EXPECT_FALSE(n->flags & KW_SINGLE_PARENT_CHAIN) << n->desc;
  EXPECT_TRUE(p1->flags & KW_SINGLE_PARENT_CHAIN);

  // c is back to one parent and the flag returns to c and g. The walk down must stop at shared,
  // which still has both g and other above it.
  EXPECT_EQ(kwNodeDeleteChild(p2, c), KW_OK);
  for (Node* n : {c, g}) EXPECT_TRUE(n->flags & KW_SINGLE_PARENT_CHAIN) << n->desc;
  EXPECT_FALSE(shared->flags & KW_SINGLE_PARENT_CHAIN);

  // Unlinking from a parent without the flag leaves the chain as it is.
  kwNodeAddChild(p2, c);
  // With the flag taken from p2 by hand, the unlink has no set flag to pass on. c stays unflagged
  // although p1 is its only parent again.
  kwNodeMarkSingleParent(p2, 0);
  kwNodeDeleteChild(p2, c);
  EXPECT_FALSE(c->flags & KW_SINGLE_PARENT_CHAIN);
  EXPECT_EQ(kwNodeMarkSingleParent(nullptr, 1), 1);
}

TEST_F(Hierarchy, AddChildRoutesByTheParentsClass) {
  Node* child = object("child");
  Node* seq = named("seq");
  // Setting the class type by hand changes the routing without giving the node a record, which is
  // enough to see which branch the call takes.
  seq->class_type = KW_CLASS_SEQ;
  int reports = qErrReportCount();
  EXPECT_EQ(kwNodeAddChild(seq, child), KW_REFUSED);
  EXPECT_GT(qErrReportCount(), reports);
  EXPECT_EQ(seq->child_count, 0);
  EXPECT_EQ(child->parent_count, 0);

  Node* bare = named("bare object");
  bare->class_type = KW_CLASS_OBJECT3D;  // no record
  EXPECT_EQ(kwNodeAddChild(bare, child), KW_NULL);
  EXPECT_EQ(kwNodeDeleteChild(bare, child), KW_NULL);

  Node* plain = named("plain");
  EXPECT_EQ(kwNodeAddChild(plain, child), KW_REFUSED);
  EXPECT_EQ(kwNodeDeleteChild(plain, child), KW_REFUSED);
  EXPECT_EQ(kwNodeAddChild(nullptr, child), KW_NULL);
  EXPECT_EQ(kwNodeAddChild(plain, nullptr), KW_NULL);

  Node* lod = named("lod");
  lod->class_type = KW_CLASS_LOD;
  EXPECT_EQ(kwNodeAddChild(lod, child), KW_OK);
  EXPECT_EQ(kwNodeDeleteChild(lod, child), KW_OK);
  EXPECT_EQ(kwNodeDeleteChild(lod, child), KW_OK);  // LOD answers 0 whatever the unlink gave

  // A lambda without captures is needed for the function pointer, so the counter has to be static.
  // It is reset because a static keeps its value if the test runs again in the same process.
  static int world_adds;
  world_adds = 0;
  KWClassOps w = {};
  w.add_child = [](Node* p, Node* c) { return ++world_adds, kwNodeLinkChild(p, c); };
  kwClassSetOps(KW_CLASS_WORLD, &w);
  Node* wn = named("world");
  wn->class_type = KW_CLASS_WORLD;
  EXPECT_EQ(kwNodeAddChild(wn, child), KW_OK);
  EXPECT_EQ(world_adds, 1);
}

TEST_F(Hierarchy, DetachUnlinksTheNodeFromEveryParent) {
  Node* a = object("a");
  Node* b = object("b");
  Node* c = object("c");
  kwNodeAddChild(a, c);
  kwNodeAddChild(b, c);
  EXPECT_EQ(kwNodeDetach(c), KW_OK);
  EXPECT_EQ(c->parent_count, 0);
  EXPECT_EQ(a->child_count + b->child_count, 0);
  // A node without parents counts as a single-parent chain, so losing the last link sets the flag
  // and does not clear it.
  EXPECT_TRUE(c->flags & KW_SINGLE_PARENT_CHAIN);
}

TEST_F(Hierarchy, TheRootIsRefusedAboveAMultiParentNodeAndDescendantsAreFoundDepthFirst) {
  Node* root = object("root");
  Node* a = object("a");
  Node* b = object("b");
  // Both grandchildren carry the same name, so the search result shows which branch was walked
  // first. From root the order is a, then a1 below it, and only then b.
  Node* a1 = object("x");
  Node* b1 = object("x");
  kwNodeAddChild(root, a);
  kwNodeAddChild(root, b);
  kwNodeAddChild(a, a1);
  kwNodeAddChild(b, b1);
  EXPECT_EQ(kwNodeGetRoot(a1), root);
  EXPECT_EQ(kwNodeGetRoot(root), root);
  EXPECT_EQ(kwNodeFindDescendant(root, "x"), a1);
  EXPECT_EQ(kwNodeFindDescendant(root, "root"), root);
  EXPECT_EQ(kwNodeFindDescendant(b, "x"), b1);
  EXPECT_EQ(kwNodeFindDescendant(root, "none"), nullptr);

  Node* other = object("other");
  // The second parent sits one level above a1. This shows that the climb checks every step, while
  // b1 still has a single way up through b.
  kwNodeAddChild(other, a);
  int reports = qErrReportCount();
  EXPECT_EQ(kwNodeGetRoot(a1), nullptr);  // a has two parents
  EXPECT_GT(qErrReportCount(), reports);
  EXPECT_EQ(kwNodeGetRoot(b1), root);
}

}  // namespace
