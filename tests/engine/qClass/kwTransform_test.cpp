// Boxes recomputed through the update list, cells that follow moving nodes,
// node-to-world matrices with the object3d cache, and the box helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kwSceneFixture.h"
#include "qError/qError.h"
#include "qUtil/qUtlRandom.h"

using namespace kwtest;

namespace {

class Transforms : public SceneTest {};


void expectBox(const Node* n, std::vector<float> want) {
  ASSERT_TRUE(n->flags & KW_BBOX_VALID) << n->desc;
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(n->bbox[k], want[k], 1e-5f) << n->desc << " [" << k << "]";
}

// The node-to-world build as every caller runs it: on a pushed identity level.
int buildWorld(Node* n, Matrix34* out) {
  qMthPush(out);
  qMthLoadIdentity();
  int r = kwNodeBuildNodeToAncestorMatrix(n, 1);
  qMthPop();
  return r;
}

TEST_F(Transforms, BoxUnionsPropagateUpwardsInOneFlush) {
  FakeModel& small = fakeModel({0, 0, 0, 1, 2, 1});
  FakeModel& big = fakeModel({-1, -1, -1, 1, 1, 1});
  Node* root = object("root");
  Node* a = object("a");
  Node* b = object("b");
  Node* lod = named("lod");  // no box step of its own: its box comes from the children box alone
  lod->class_type = KW_CLASS_LOD;
  kwNodeAddChild(lod, root);
  kwNodeAddChild(root, a);
  kwNodeAddChild(a, b);
  translate(a, 0, 10, 0);
  translate(b, 5, 0, 0);
  kwNodeSetGraphics(a, asModel(&big));
  kwNodeSetGraphics(b, asModel(&small));
  kwListFlushUpdates();
  expectBox(b, {0, 0, 0, 1, 2, 1});
  expectBox(a, {-1, -1, -1, 6, 2, 1});  // its model united with b moved by (5, 0, 0)
  expectBox(root, {-1, 9, -1, 6, 12, 1});
  expectBox(lod, {-1, 9, -1, 6, 12, 1});
  EXPECT_FALSE(root->flags & KW_GRAPHICS_BBOX_VALID);
  EXPECT_TRUE(b->update_flags & KW_UPDATE_BSPHERE);

  kwNodeSetGraphics(a, nullptr);  // only the children box is left
  kwListFlushUpdates();
  expectBox(a, {5, 0, 0, 6, 2, 1});
  expectBox(root, {5, 10, 0, 6, 12, 1});
  expectBox(lod, {5, 10, 0, 6, 12, 1});

  kwNodeDeleteChild(a, b);  // neither box: no box at all, up to the root
  kwListFlushUpdates();
  EXPECT_FALSE(a->flags & KW_BBOX_VALID);
  EXPECT_FALSE(root->flags & KW_BBOX_VALID);
  EXPECT_FALSE(lod->flags & KW_BBOX_VALID);
  EXPECT_EQ(kwListCount(KW_LIST_UPDATE), 0);
}

TEST_F(Transforms, ARotatedChildBoxIsCarriedIntoTheParentsSpace) {
  FakeModel& m = fakeModel({0, 0, -2, 1, 1, 0});
  Node* p = object("p");
  Node* c = object("c");
  kwNodeAddChild(p, c);
  rotate(c, 0, kHalfPi, 0);  // heading a quarter turn: local -z becomes world -x
  kwNodeSetGraphics(c, asModel(&m));
  kwListFlushUpdates();
  expectBox(p, {-2, 0, -1, 0, 1, 0});
}

TEST_F(Transforms, AMovingObjectChangesPartitionCellInTheFlush) {
  FakeModel& m = fakeModel({-5, 0, -5, 5, 1, 5});
  Node* w = world("world");
  Node* o = object("tank");
  translate(o, 50, 0, -20);
  kwNodeSetGraphics(o, asModel(&m));
  kwListFlushUpdates();
  kwNodeAddChild(w, o);
  EXPECT_EQ(o->cell_col, 0);
  EXPECT_EQ(w->child_count, 0);  // a node in a cell is not among the world's children
  EXPECT_EQ(o->parents[0], w);

  translate(o, 250, 0, -20);
  kwListFlushUpdates();
  EXPECT_EQ(o->cell_col, 2);
  EXPECT_EQ(partition.cells[std::make_pair(2, 0)], (std::vector<Node*>{o}));
  EXPECT_TRUE(partition.cells[std::make_pair(0, 0)].empty());
  EXPECT_EQ(o->parent_count, 1);

  int touches = partition.touches;
  translate(o, 260, 0, -20);  // same cell: only touched
  kwListFlushUpdates();
  EXPECT_EQ(o->cell_col, 2);
  EXPECT_EQ(partition.touches, touches + 1);

  translate(o, -500, 0, 0);  // beyond the grid: a direct child of the world
  kwListFlushUpdates();
  EXPECT_EQ(o->cell_col, -1);
  EXPECT_EQ(w->child_count, 1);
  EXPECT_EQ(o->parent_count, 1);
  Vec3 pos;
  kwNodeGetWorldPosition(o, &pos);
  expectVec(pos, -500, 0, 0);
}

TEST_F(Transforms, ALandmarkStaysOutOfEveryCellWhateverItsBox) {
  FakeModel& m = fakeModel({-5, 0, -5, 5, 1, 5});
  Node* w = world("world");
  Node* o = object("tower");
  kwNodeSetLandmark(o, 1);
  translate(o, 50, 0, -20);
  kwNodeSetGraphics(o, asModel(&m));
  kwListFlushUpdates();
  kwNodeAddChild(w, o);
  translate(o, 150, 0, -20);
  kwListFlushUpdates();
  EXPECT_EQ(o->cell_col, -1);
  EXPECT_EQ(o->cell_row, -1);
  EXPECT_EQ(w->child_count, 1);
  EXPECT_TRUE(partition.cells.empty() || partition.cells.begin()->second.empty());
}

TEST_F(Transforms, WorldPositionsFollowTranslationsAndRotationsOfTheChain) {
  Node* w = world("world");
  Node* a = object("a");
  Node* b = object("b");
  kwNodeAddChild(w, a);
  kwNodeAddChild(a, b);
  translate(a, 10, 0, 0);
  translate(b, 0, 5, -3);
  Vec3 pos;
  EXPECT_EQ(kwNodeGetWorldPosition(b, &pos), KW_OK);
  expectVec(pos, 10, 5, -3);

  rotate(a, 0, kHalfPi, 0);  // b sits 3 forward of a, and forward is now -x
  EXPECT_EQ(kwNodeGetWorldPosition(b, &pos), KW_OK);
  expectVec(pos, 7, 5, 0);

  Vec3 p = {0, 0, -1};
  EXPECT_EQ(kwNodeLocalToWorld(b, &p), KW_OK);
  expectVec(p, 6, 5, 0);

  Angles ang;
  EXPECT_EQ(kwNodeGetWorldAngles(b, &ang), KW_OK);
  EXPECT_NEAR(ang.y, kHalfPi, 1e-5f);
  EXPECT_NEAR(ang.x, 0, 1e-5f);

  // The whole transform: b's origin and its forward point land where the
  // calls above put them.
  Matrix34 world_of_b;
  EXPECT_EQ(kwNodeGetWorldMatrix(b, &world_of_b), KW_OK);
  expectVec(world_of_b.t, 7, 5, 0);
  Vec3 forward = {0, 0, -1};
  qMthPush(&world_of_b);
  qMthTransformPoints(&forward, 1);
  qMthPop();
  expectVec(forward, 6, 5, 0);
  EXPECT_EQ(kwNodeGetWorldMatrix(nullptr, &world_of_b), KW_NULL);

  // From b's origin towards its local forward point: heading a quarter turn,
  // level; towards its local right: level too.
  Vec3 at = {0, 0, 0};
  EXPECT_EQ(kwNodeGetAxisAngles(b, &at, &ang), KW_OK);
  expectVec(at, 7, 5, 0);
  EXPECT_NEAR(ang.y, kHalfPi, 1e-5f);
  EXPECT_NEAR(ang.x, 0, 1e-5f);
  EXPECT_NEAR(ang.z, 0, 1e-5f);

  FakeModel& m = fakeModel({0, 0, 0, 2, 2, 2});
  kwNodeSetGraphics(b, asModel(&m));
  kwListFlushUpdates();
  Vec3 centre;
  EXPECT_EQ(kwNodeGetWorldCenter(b, &centre), KW_OK);  // (1, 1, 1) of b is (1, 6, -2) of a
  expectVec(centre, 8, 6, -1);
}

TEST_F(Transforms, TheCachedWorldMatrixEqualsAFreshRebuildAfterEveryKindOfMove) {
  Node* w = world("world");
  Node* a = object("a");
  Node* b = object("b");
  Node* c = object("c");
  kwNodeAddChild(w, a);
  kwNodeAddChild(a, b);
  kwNodeAddChild(b, c);
  translate(c, 1, 2, 3);
  qUtlSRand(7);
  auto rnd = [] { return (qUtlRand() % 2001 - 1000) / 100.0f; };
  Node* movers[] = {a, b, c};
  for (int step = 0; step < 40; ++step) {
    Node* n = movers[qUtlRand() % 3];
    if (qUtlRand() % 2)
      translate(n, rnd(), rnd(), rnd());
    else
      rotate(n, rnd() / 10, rnd() / 5, rnd() / 10);
    Vec3 pos;
    kwNodeGetWorldPosition(c, &pos);  // fills or uses the cache
    ASSERT_FALSE(rec(c)->object_flags & KW_OBJ_CACHE_STALE);
    Matrix34 cached = rec(c)->world_matrix;

    // The same chain with every cache out of play.
    for (Node* m : movers) m->flags &= ~KW_SINGLE_PARENT_CHAIN;
    Matrix34 fresh;
    ASSERT_EQ(buildWorld(c, &fresh), KW_OK);
    for (Node* m : movers) m->flags |= KW_SINGLE_PARENT_CHAIN;

    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) ASSERT_NEAR(cached.r[i][j], fresh.r[i][j], 1e-5f) << step;
    ASSERT_NEAR(cached.t.x, fresh.t.x, 1e-4f) << step;
    ASSERT_NEAR(cached.t.y, fresh.t.y, 1e-4f) << step;
    ASSERT_NEAR(cached.t.z, fresh.t.z, 1e-4f) << step;
    expectVec(pos, fresh.t.x, fresh.t.y, fresh.t.z);
  }
}

TEST_F(Transforms, ANodeMovedUnderANewParentDoesNotKeepItsOldCachedMatrix) {
  Node* w = world("world");
  Node* here = object("here");
  Node* there = object("there");
  Node* rider = object("rider");
  kwNodeAddChild(w, here);
  kwNodeAddChild(w, there);
  translate(here, 10, 0, 0);
  translate(there, 0, 0, 40);
  kwNodeAddChild(here, rider);
  Vec3 pos;
  kwNodeGetWorldPosition(rider, &pos);
  expectVec(pos, 10, 0, 0);
  kwNodeDeleteChild(here, rider);
  kwNodeAddChild(there, rider);
  kwNodeGetWorldPosition(rider, &pos);
  expectVec(pos, 0, 0, 40);
}

TEST_F(Transforms, ChainsWithAMultiParentNodeOrOver15NodesAreRefused) {
  Node* a = object("a");
  Node* b = object("b");
  Node* c = object("c");
  kwNodeAddChild(a, c);
  kwNodeAddChild(b, c);
  translate(a, 1, 0, 0);
  int reports = qErrReportCount();
  Matrix34 m;
  EXPECT_EQ(buildWorld(c, &m), KW_REFUSED);
  EXPECT_GT(qErrReportCount(), reports);
  Vec3 pos = {9, 9, 9};
  EXPECT_EQ(kwNodeGetWorldPosition(c, &pos), KW_OK);  // still 0: the partial product, here nothing
  expectVec(pos, 0, 0, 0);

  // Fifteen nodes are the longest chain; sixteen are refused.
  std::vector<Node*> chain{object("n0")};
  for (int i = 1; i < 16; ++i) {
    chain.push_back(object("n"));
    kwNodeAddChild(chain[i - 1], chain[i]);
    translate(chain[i], 1, 0, 0);
  }
  EXPECT_EQ(kwNodeGetWorldPosition(chain[14], &pos), KW_OK);
  expectVec(pos, 14, 0, 0);
  reports = qErrReportCount();
  EXPECT_EQ(buildWorld(chain[15], &m), KW_REFUSED);
  EXPECT_GT(qErrReportCount(), reports);
  EXPECT_EQ(buildWorld(chain[14], &m), KW_OK);
  EXPECT_EQ(m.t.x, 14.0f);
  EXPECT_EQ(kwNodeBuildNodeToAncestorMatrix(nullptr, 1), KW_NULL);
  EXPECT_EQ(kwNodeGetWorldPosition(nullptr, &pos), KW_REFUSED);
}

TEST_F(Transforms, AClassWithoutATransformInTheChainEndsTheBuildWith3) {
  Node* window = named("window");
  window->class_type = KW_CLASS_WINDOW;
  Node* o = object("o");
  kwNodeAddChild(window, o);
  Matrix34 m;
  EXPECT_EQ(buildWorld(o, &m), KW_WRONG_CLASS);
}

TEST_F(Transforms, BoxCornersComeInTheFixedOrderThroughTheLocalMatrix) {
  Node* o = object("o");
  FakeModel& m = fakeModel({1, 2, 3, 4, 5, 6});
  kwNodeSetGraphics(o, asModel(&m));
  kwListFlushUpdates();
  Vec3 c[8];
  ASSERT_EQ(kwNodeGetBBoxCorners(o, c), KW_OK);
  const float want[8][3] = {{1, 2, 6}, {4, 2, 6}, {4, 2, 3}, {1, 2, 3}, {1, 5, 6}, {4, 5, 6}, {4, 5, 3}, {1, 5, 3}};
  for (int i = 0; i < 8; ++i) expectVec(c[i], want[i][0], want[i][1], want[i][2]);

  translate(o, 10, 0, 0);
  kwListFlushUpdates();
  ASSERT_EQ(kwNodeGetBBoxCorners(o, c), KW_OK);
  expectVec(c[0], 11, 2, 6);

  float box[6];
  EXPECT_EQ(kwNodeGetBBox(o, box), KW_OK);
  EXPECT_EQ(box[3], 4.0f);
  Node* empty = object("empty");
  EXPECT_EQ(kwNodeGetBBox(empty, box), KW_REFUSED);
  EXPECT_EQ(kwNodeGetBBoxCorners(empty, c), KW_REFUSED);

  // Through the stack top too; a plain node has no local matrix (3) but still
  // gets its corners through the top.
  Matrix34 top;
  qMthPush(&top);
  qMthLoadIdentity();
  qMthTranslate(0, 100, 0);
  ASSERT_EQ(kwNodeGetViewBBoxCorners(o, c), KW_OK);
  expectVec(c[0], 11, 102, 6);
  Node* plain = named("plain");
  plain->flags |= KW_BBOX_VALID;
  for (int k = 0; k < 6; ++k) plain->bbox[k] = m.box[k];
  EXPECT_EQ(kwNodeGetViewBBoxCorners(plain, c), KW_WRONG_CLASS);
  expectVec(c[0], 1, 102, 6);
  qMthPop();
}

TEST_F(Transforms, SpheresUseTheShiftAndAddSquareRootWithItsExactValues) {
  Vec3 centre;
  float r = 0;
  const float two_cube[6] = {-2, 5, 7, 2, 5, 7};  // half extent (2, 0, 0): root of 4
  kwBBoxSphere(two_cube, &centre, &r);
  EXPECT_EQ(r, 2.0f);
  expectVec(centre, 0, 5, 7);
  const float unit_xy[6] = {0, 0, 0, 2, 2, 0};  // half extent (1, 1, 0): root of 2 is 1.5
  kwBBoxSphere(unit_xy, &centre, &r);
  EXPECT_EQ(r, 1.5f);
  const float cube[6] = {-1, -1, -1, 1, 1, 1};  // root of 3: 0x40400000 -> 0x3FE00000
  kwBBoxSphere(cube, &centre, &r);
  EXPECT_EQ(r, 1.75f);

  Vec3 pts[8] = {{4, 0, 0}, {0, 0, 0}, {2, 1, 0}, {1, 0, 0}, {3, 0, 0}, {0, 0, 0}, {4, 0, 0}, {0, 0, 0}};
  kwPointsBoundingSphere(pts, &centre, &r);
  expectVec(centre, 2, 0.5f, 0);
  EXPECT_EQ(r, 2.0625f);  // root of 4.25: (0x40880000 >> 1) + 0x1FC00000 = 0x40040000
  kwBBoxCenter(cube, &centre);
  expectVec(centre, 0, 0, 0);
}

TEST_F(Transforms, AClassWithoutAnUpdateIsReportedAndItsFlagsStillCleared) {
  Node* window = named("window");
  window->class_type = KW_CLASS_WINDOW;
  window->flags |= KW_NEEDS_UPDATE;
  window->update_flags = KW_UPDATE_GRAPHICS_BBOX | KW_UPDATE_BSPHERE;
  int reports = qErrReportCount();
  EXPECT_EQ(kwNodeUpdate(window), KW_WRONG_CLASS);
  EXPECT_GT(qErrReportCount(), reports);
  EXPECT_FALSE(window->flags & KW_NEEDS_UPDATE);
  EXPECT_EQ(window->update_flags, KW_UPDATE_BSPHERE);
}

TEST_F(Transforms, AGivenMatrixIsNeverRebuiltFromTheAngles) {
  Node* o = object("o");
  Matrix34 given = {{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}, {3, 4, 5}};
  kwObject3DSetMatrix(o, &given);
  Vec3 p = {0, 0, -1};
  kwNodeLocalToWorld(o, &p);
  expectVec(p, 2, 4, 5);
}

}  // namespace
