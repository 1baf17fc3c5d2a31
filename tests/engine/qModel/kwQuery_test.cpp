// The scene queries over a world of real models: a 4 x 4 grid of cells of
// 100 units, a ground tile in every cell, a landmark platform as the
// world's direct child, walls and crates placed by the tests. Altitudes in
// and beyond the grid, the highest floor below a point, segments in
// first-hit mode and with the skip mask, the cell walk along one row and
// over whole worlds, box hits, proximity with its sight test.
#include <gtest/gtest.h>
#include <algorithm>
#include <set>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "model_fixture.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwList.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwQuery.h"
#include "qClass/kwWorld.h"
#include "qError/qError.h"

namespace {

constexpr float kCell = 100;

class Queries : public ModelTest {
 protected:
  Node* world = nullptr;
  Material* grass = nullptr;
  Material* stone = nullptr;
  Node* tiles[4][4] = {};

  void SetUp() override {
    scene_options.node_pool = 200;
    ModelTest::SetUp();
    kwDISetFirstHitOnly(0);
    Material g = flat(0, 200, 0, 1);
    grass = kModMatlFind(&g);
    Material s = flat(90, 90, 90, 2);
    stone = kModMatlFind(&s);
    world = kwWorldNew();
    kwWorldSetOrigin(world, 0, 0);
    kwWorldSetExtents(world, 4 * kCell, -4 * kCell);
    kwWorldSetPartition(world, kCell, -kCell);
    for (int row = 0; row < 4; ++row)
      for (int col = 0; col < 4; ++col)
        tiles[row][col] = place(quad(grass, {0, 0, 0}, {kCell, 0, 0}, {kCell, 0, -kCell}, {0, 0, -kCell}),
                                col * kCell, 0, -row * kCell);
    kwListFlushUpdates();
  }
  void TearDown() override {
    kwDISetFirstHitOnly(0);
    ModelTest::TearDown();
  }

  static Model3D* quad(Material* m, Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    Model3D* model = kModModel3DNew();
    const Vec3 v[] = {a, b, c, d};
    EXPECT_EQ(kModAddPolygonNoNormals(model, 4, v, nullptr, 0, nullptr, nullptr, m, 0, 0, nullptr), 0);
    return model;
  }

  // An object showing the model at (x, y, z), a surface for both kinds of
  // query, added to the world (into the cell of its box).
  Node* place(Model3D* model, float x, float y, float z, bool landmark = false) {
    Node* n = kwObject3DNew();
    kwNodeSetGraphics(n, model);
    kwObject3DTranslate(n, x, y, z);
    kwNodeSetAltitudeSurface(n, 1);
    kwNodeSetIntersectSurface(n, 1);
    if (landmark) kwNodeSetLandmark(n, 1);
    kwNodeAddChild(world, n);
    kwListFlushUpdates();
    return n;
  }

  // A wall across x at x0, facing -x, over the z range [z1, z0].
  Node* wall(float x0, float z0, float z1) {
    Node* n = place(quad(stone, {0, 0, z1}, {0, 0, z0}, {0, 50, z0}, {0, 50, z1}), x0, 0, 0);
    return n;
  }

  Model3D* platform(float side, float height) {
    return quad(stone, {0, height, 0}, {side, height, 0}, {side, height, -side}, {0, height, -side});
  }
};

TEST_F(Queries, TheAltitudeFindsTheGroundOfThePointsCellAndTheWorldsDirectChildren) {
  KWHitList hits;
  ASSERT_EQ(kwDIAltitude(world, &hits, 150, 0, -250), 0);
  ASSERT_EQ(hits.count, 1);
  EXPECT_EQ(hits.hits[0].node, tiles[2][1]);
  EXPECT_FLOAT_EQ(hits.hits[0].point.y, 0);
  EXPECT_EQ(hits.hits[0].material, grass);

  // A landmark platform stays the world's child and is found from anywhere
  // it reaches, even outside the grid.
  Node* tower = place(platform(60, 30), 380, 0, 20, true);
  ASSERT_EQ(tower->parent_count, 1);
  EXPECT_EQ(kwDIAltitude(world, &hits, 390, -999, -10), 0);
  ASSERT_EQ(hits.count, 2);
  EXPECT_EQ(hits.hits[1].node, tower);
  EXPECT_FLOAT_EQ(hits.hits[1].point.y, 30);
  // Outside the grid of a world without a virtual partition only the
  // direct children are tested.
  EXPECT_EQ(kwDIAltitude(world, &hits, 420, 0, 10), 0);
  ASSERT_EQ(hits.count, 1);
  EXPECT_EQ(hits.hits[0].node, tower);
  EXPECT_EQ(kwDIAltitude(world, &hits, -50, 0, 50), 1);
  EXPECT_EQ(hits.count, 0);
}

TEST_F(Queries, WithAVirtualPartitionAPointBeyondTheEdgeFindsTheBorderCellsGroundShifted) {
  kwWorldSetVirtualPartition(world, 1);
  kwListFlushUpdates();
  KWHitList hits;
  ASSERT_EQ(kwDIAltitude(world, &hits, 450, 0, -150), 0);
  ASSERT_EQ(hits.count, 1);
  // Tested one cell to the left, and reported where it was tested.
  EXPECT_FLOAT_EQ(hits.hits[0].point.x, 350);
  EXPECT_FLOAT_EQ(hits.hits[0].point.z, -150);
  EXPECT_FLOAT_EQ(hits.hits[0].point.y, 0);
}

TEST_F(Queries, AHitBeyondTheThirtySecondIsReportedAndSkippedAndTheListKeepsItsFirstOnes) {
  // The ground and 39 floors over one point: 40 surfaces for 32 entries.
  std::vector<Node*> floors;
  for (int k = 1; k < 40; ++k) floors.push_back(place(platform(50, static_cast<float>(k)), 110, 0, -110));
  for (bool nearest : {false, true}) {
    KWHitList hits;
    const int reports = qErrReportCount();
    if (nearest) {
      const Vec3 from{125, 100, -125}, to{125, -10, -125};
      ASSERT_EQ(kwDISegmentNearest(world, &from, &to, &hits), 0);
      // The nearest of the 32 kept, and no entry beyond the list.
      ASSERT_GE(hits.count, 0);
      ASSERT_LT(hits.count, KW_MAX_HITS);
    } else {
      ASSERT_EQ(kwDIAltitude(world, &hits, 125, 0, -125), 0);
      ASSERT_EQ(hits.count, KW_MAX_HITS);
      std::set<Node*> seen;
      for (int i = 0; i < hits.count; ++i) {
        EXPECT_TRUE(hits.hits[i].node == tiles[1][1] ||
                    std::find(floors.begin(), floors.end(), hits.hits[i].node) != floors.end());
        EXPECT_TRUE(seen.insert(hits.hits[i].node).second);  // each surface once
      }
    }
    EXPECT_GT(qErrReportCount(), reports) << nearest;
  }
}

TEST_F(Queries, AltitudeBelowKeepsTheHighestFloorAtOrBelowThePoint) {
  place(platform(50, 10), 110, 0, -110);
  place(platform(50, 20), 110, 0, -110);
  KWHitList hits;
  const Vec3 between = {130, 15, -130};
  EXPECT_EQ(kwDIAltitudeBelow(world, &between, &hits), 0);
  ASSERT_EQ(hits.count, 1);
  EXPECT_FLOAT_EQ(hits.hits[0].point.y, 10);
  const Vec3 above = {130, 25, -130};
  kwDIAltitudeBelow(world, &above, &hits);
  EXPECT_FLOAT_EQ(hits.hits[0].point.y, 20);
  // Nothing under a point off every surface: an empty list and zone set.
  const Vec3 off = {-500, 0, 500};
  hits.hits[0].zone_set[0] = 2;
  EXPECT_EQ(kwDIAltitudeBelow(world, &off, &hits), 0);
  EXPECT_EQ(hits.count, 0);
  EXPECT_EQ(hits.hits[0].zone_set[0], 0);
}

TEST_F(Queries, FirstHitModeStopsAtOneEntryAndTheSkipMaskLastsOneQuery) {
  Node* w1 = wall(120, -10, -90);
  Node* w2 = wall(220, -10, -90);
  Node* w3 = wall(320, -10, -90);
  KWHitList hits;
  ASSERT_EQ(kwDISegment(world, &hits, 10, 20, -50, 390, 20, -50), 0);
  ASSERT_EQ(hits.count, 3);
  EXPECT_EQ(hits.hits[0].node, w1);
  EXPECT_EQ(hits.hits[1].node, w2);
  EXPECT_EQ(hits.hits[2].node, w3);
  EXPECT_FLOAT_EQ(hits.hits[1].point.x, 220);

  kwDISetFirstHitOnly(1);
  ASSERT_EQ(kwDISegment(world, &hits, 10, 20, -50, 390, 20, -50), 0);
  EXPECT_EQ(hits.count, 1);
  EXPECT_EQ(hits.hits[0].node, w1);
  kwDISetFirstHitOnly(0);

  w1->flags |= KW_RAY_TRANSPARENT;
  kwDISetSkipFlags(KW_RAY_TRANSPARENT);
  kwDISegment(world, &hits, 10, 20, -50, 390, 20, -50);
  EXPECT_EQ(hits.count, 2);
  kwDISegment(world, &hits, 10, 20, -50, 390, 20, -50);
  EXPECT_EQ(hits.count, 3);  // the mask went with the query

  // The nearest hit's index comes back in count.
  const Vec3 from = {390, 20, -50}, to = {10, 20, -50};
  Node* back = wall(250, -10, -90);  // faces -x: the segment going -x meets its back
  (void)back;
  EXPECT_EQ(kwDISegmentNearest(world, &from, &to, &hits), 1);
  const Vec3 a = {10, 20, -50}, b = {390, 20, -50};
  ASSERT_EQ(kwDISegmentNearest(world, &a, &b, &hits), 0);
  EXPECT_EQ(hits.hits[hits.count].node, w1);
}

TEST_F(Queries, ASegmentAlongXWalksOnlyItsRow) {
  // A wall whose box has its centre in row 1 but reaches 8 units into row 0.
  Node* reaching = wall(150, -92, -160);
  ASSERT_EQ(reaching->cell_row, 1);
  KWHitList hits;
  // Along x at z = -95 the wall is crossed, but its cell is in the row the
  // walk does not enter.
  EXPECT_EQ(kwDISegment(world, &hits, 10, 20, -95, 390, 20, -95), 1);
  // One that runs in row 1 where it crosses the wall walks that cell.
  EXPECT_EQ(kwDISegment(world, &hits, 10, 20, -105, 390, 20, -95), 0);
  EXPECT_EQ(hits.hits[0].node, reaching);
  // Straight down it finds the ground.
  EXPECT_EQ(kwDISegment(world, &hits, 50, 10, -50, 50, -10, -50), 0);
  EXPECT_EQ(hits.hits[0].node, tiles[0][0]);
}

TEST_F(Queries, SegmentsFarBeyondTheGridOrNotFiniteEnd) {
  KWHitList hits;
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(kwDISegment(world, &hits, nan, 10, -50, 50, -10, -50), 1);
  EXPECT_EQ(kwDISegment(world, &hits, 50, 10, -50, inf, -10, -50), 1);
  // Across the whole world and far beyond it: clipped to the grid.
  EXPECT_EQ(kwDISegment(world, &hits, -1e30f, 10, 1e30f, 1e30f, 10, -1e30f), 1);
  kwWorldSetVirtualPartition(world, 1);
  kwListFlushUpdates();
  EXPECT_EQ(kwDISegment(world, &hits, -1e30f, 10, -50, 1e30f, 10, -50), 1);
  // Down beyond the edge finds the border cell's ground, carried back.
  ASSERT_EQ(kwDISegment(world, &hits, 450, 10, -50, 450, -10, -50), 0);
  EXPECT_FLOAT_EQ(hits.hits[0].point.x, 450);
}

TEST_F(Queries, AnIntersectBboxNodeGivesOneHitOnItsBoxAndNoneForItsModel) {
  Node* crate = place(platform(10, 5), 40, 0, -40);
  kwNodeSetIntersectBBox(crate, 1);
  kwListFlushUpdates();
  KWHitList hits;
  ASSERT_EQ(kwDISegment(world, &hits, 45, 20, -45, 45, 1, -45), 0);
  ASSERT_EQ(hits.count, 1);
  EXPECT_EQ(hits.hits[0].node, crate);
  EXPECT_EQ(hits.hits[0].material, nullptr);
  EXPECT_FLOAT_EQ(hits.hits[0].point.y, 5);
  kwNodeSetIntersectBBox(crate, 0);
  ASSERT_EQ(kwDISegment(world, &hits, 45, 20, -45, 45, 1, -45), 0);
  EXPECT_EQ(hits.hits[0].material, stone);
}

TEST_F(Queries, ManyPointsAndSegmentsEachGetTheirOwnList) {
  place(platform(50, 10), 110, 0, -110);
  Vec3 points[] = {{130, 20, -130}, {50, 20, -50}, {-50, 20, 50}, {130, 5, -130}};
  KWHitList lists[4];
  EXPECT_EQ(kwDIAltitudeMulti(world, points, 4, 0, lists), 0);
  EXPECT_EQ(lists[0].count, 2);  // the platform and the ground
  EXPECT_EQ(lists[1].count, 1);
  EXPECT_EQ(lists[2].count, 0);
  EXPECT_EQ(lists[3].count, 1);  // the platform is above it
  const int reports = qErrReportCount();
  std::vector<Vec3> many(25, Vec3{50, 20, -50});
  std::vector<KWHitList> many_lists(25);
  many_lists[24].count = -7;
  kwDIAltitudeMulti(world, many.data(), 25, 0, many_lists.data());
  EXPECT_GT(qErrReportCount(), reports);
  EXPECT_EQ(many_lists[23].count, 1);
  EXPECT_EQ(many_lists[24].count, -7);  // cut to 24

  Node* w = wall(220, -10, -90);
  Vec3 segments[] = {{10, 20, -50}, {390, 20, -50}, {50, 10, -250}, {50, -10, -250}, {390, 20, -50}, {10, 20, -50}};
  KWHitList seg_lists[3];
  EXPECT_EQ(kwDISegmentMulti(world, segments, 6, seg_lists), 0);
  ASSERT_EQ(seg_lists[0].count, 1);
  EXPECT_EQ(seg_lists[0].hits[0].node, w);
  ASSERT_EQ(seg_lists[1].count, 1);
  EXPECT_EQ(seg_lists[1].hits[0].node, tiles[2][0]);
  EXPECT_EQ(seg_lists[2].count, 0);  // the back of the wall
}

// The world's direct children against segments far apart: each child is
// found by the segment that reaches it and by no other, one between them
// by none, and a segment with an undefined end spoils nothing.
TEST_F(Queries, SegmentsFarApartEachFindTheWorldsChildTheyReach) {
  Node* west = place(platform(20, 30), 20, 0, -20, true);
  place(platform(20, 30), 190, 0, -190, true);  // between them, reached by none
  Node* east = place(platform(20, 30), 360, 0, -360, true);
  const float undefined = std::nanf("");
  Vec3 segments[] = {{30, 50, -30}, {30, 20, -30}, {undefined, 50, -190}, {200, 20, -200},
                     {370, 50, -370}, {370, 20, -370}};
  KWHitList lists[3];
  ASSERT_EQ(kwDISegmentMulti(world, segments, 6, lists), 0);
  auto nodes = [](const KWHitList& l) {
    std::vector<const Node*> found;
    for (int i = 0; i < l.count; ++i) found.push_back(l.hits[i].node);
    return found;
  };
  EXPECT_EQ(nodes(lists[0]), std::vector<const Node*>{west});
  EXPECT_EQ(lists[1].count, 0);
  EXPECT_EQ(nodes(lists[2]), std::vector<const Node*>{east});
}

// Which of the four queries over (x, z), looking down from 50 to 20, find
// the node: bit 0 the altitude, 1 the segment, 2 the points, 3 the segments.
int queriesFinding(Node* world, const Node* node, float x, float z) {
  auto has = [node](const KWHitList& l) {
    for (int i = 0; i < l.count; ++i)
      if (l.hits[i].node == node) return true;
    return false;
  };
  KWHitList hits, lists[1];
  int found = 0;
  kwDIAltitude(world, &hits, x, 0, z);
  found |= has(hits) ? 1 : 0;
  kwDISegment(world, &hits, x, 50, z, x, 20, z);
  found |= has(hits) ? 2 : 0;
  Vec3 point[] = {{x, 50, z}};
  kwDIAltitudeMulti(world, point, 1, 0, lists);
  found |= has(lists[0]) ? 4 : 0;
  Vec3 segment[] = {{x, 50, z}, {x, 20, z}};
  kwDISegmentMulti(world, segment, 2, lists);
  found |= has(lists[0]) ? 8 : 0;
  return found;
}

// The queries keep each object's world box from one query to the next: a
// box kept past a move would hide the object where it went.
TEST_F(Queries, AnObjectMovedBetweenQueriesIsFoundByEachWhereItIsNowAndNotWhereItWas) {
  enum class Move { Translate, SetMatrix, NewNodeInItsRecord };
  constexpr int kAll = 15;
  for (bool landmark : {false, true}) {
    for (Move move : {Move::Translate, Move::SetMatrix, Move::NewNodeInItsRecord}) {
      SCOPED_TRACE(testing::Message() << "landmark " << landmark << ", move " << static_cast<int>(move));
      Node* n = place(platform(20, 30), 110, 0, -110, landmark);
      ASSERT_EQ(queriesFinding(world, n, 120, -120), kAll);
      switch (move) {
        case Move::Translate: kwObject3DTranslate(n, 250, 0, -250); break;
        case Move::SetMatrix: {
          const Matrix34 m = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {250, 0, -250}};
          kwObject3DSetMatrix(n, &m);
          break;
        }
        case Move::NewNodeInItsRecord:
          kwNodeDelete(n);
          kwListFlushUpdates();
          n = place(platform(20, 30), 250, 0, -250, landmark);
          break;
      }
      EXPECT_EQ(queriesFinding(world, n, 120, -120), 0);
      EXPECT_EQ(queriesFinding(world, n, 260, -260), kAll);
      kwNodeDelete(n);
      kwListFlushUpdates();
    }
  }
}

// The world's direct children spread far beyond the grid, each changed by
// another call between queries: each query finds a child where its box is
// now and nowhere else, whichever call moved it or its box.
TEST_F(Queries, AWorldChildIsFoundWhereverACallLeavesItsBox) {
  enum class Change { Translate, Scale, MovedPart, MovedWhileOut, NewNodeInItsPlace, Reset };
  constexpr int kAll = 15;
  // Neighbours near and far, before and after it in the list.
  for (int i = 0; i < 6; ++i) place(platform(20, 30), -3000.0f + 1100 * i, 0, 900.0f - 700 * i, true);
  for (Change change : {Change::Translate, Change::Scale, Change::MovedPart, Change::MovedWhileOut,
                        Change::NewNodeInItsPlace, Change::Reset}) {
    SCOPED_TRACE(static_cast<int>(change));
    Node* n = place(platform(20, 30), 1500, 0, -1500, true);
    Node* part = nullptr;
    if (change == Change::MovedPart) {
      part = kwObject3DNew();
      kwNodeSetGraphics(part, platform(20, 30));
      kwNodeSetAltitudeSurface(part, 1);
      kwNodeSetIntersectSurface(part, 1);
      kwNodeAddChild(n, part);
    }
    place(platform(20, 30), 1600, 0, -1600, true);  // the last child, after it
    kwListFlushUpdates();
    Node* found = part ? part : n;
    ASSERT_EQ(queriesFinding(world, found, 1510, -1510), kAll);
    float at_x = -2500, at_z = 2480;  // where the change leaves it
    switch (change) {
      case Change::Translate: kwObject3DTranslate(n, -2510, 0, 2490); break;
      case Change::Scale:  // to a quarter about its corner
        kwObject3DScale(n, 0.25f, 1, 0.25f);
        at_x = 1502, at_z = -1502;
        break;
      case Change::MovedPart: kwObject3DTranslate(part, -4010, 0, 3990); break;
      case Change::MovedWhileOut: {
        // Taken out and put back last, where it was in the list: the list
        // reads as it did.
        Node* last = world->children[world->child_count - 1];
        kwNodeDeleteChild(world, last);
        kwObject3DTranslate(last, -2510, 0, 2490);
        kwListFlushUpdates();  // its new box settled while out of the world
        kwNodeAddChild(world, last);
        found = last;
        break;
      }
      case Change::NewNodeInItsPlace: {
        // The child deleted and its record given to a new child where it was
        // in the list, elsewhere.
        Node* last = world->children[world->child_count - 1];
        kwNodeDeleteChild(world, last);
        kwNodeSetGraphics(last, nullptr);
        ASSERT_EQ(kwNodeDelete(last), KW_OK);
        kwListFlushUpdates();
        found = place(platform(20, 30), -2510, 0, 2490, true);
        ASSERT_EQ(found, last);
        break;
      }
      case Change::Reset:
        kwObject3DReset(n);
        at_x = 10, at_z = -10;
        break;
    }
    EXPECT_EQ(queriesFinding(world, found, 1510, -1510), 0);
    EXPECT_EQ(queriesFinding(world, found, at_x, at_z), kAll);
    for (Node* gone : {world->children[world->child_count - 1], n}) {
      kwNodeDeleteChild(world, gone);
      kwNodeSetGraphics(gone, nullptr);
      if (gone != n || !part) kwNodeDelete(gone);
    }
    kwListFlushUpdates();
  }
}

// The world's children meet a query in their list's order, a large one among
// small ones far apart too; a long segment over a wide ground finds them all;
// a full list turns away, with a report, every child after it as before.
TEST_F(Queries, TheWorldsChildrenMeetAQueryInTheirOrderAndAFullListTurnsTheRestAway) {
  std::vector<Node*> order;
  for (int k = 0; k < 6; ++k) {
    const float far = k % 2 ? 5000.0f : -5000.0f;
    place(platform(20, 30), far, 0, far, true);  // elsewhere, between them
    // Floors over (1020, -1020), the third a wide one under the others.
    order.push_back(k == 2 ? place(platform(40000, 1), -19000, 0, 19000, true)
                           : place(platform(40, static_cast<float>(10 + k)), 1000, 0, -1000, true));
  }
  KWHitList hits;
  ASSERT_EQ(kwDIAltitude(world, &hits, 1020, 0, -1020), 0);
  std::vector<Node*> met;
  for (int i = 0; i < hits.count; ++i) met.push_back(hits.hits[i].node);
  EXPECT_EQ(met, order);
  kwDISetFirstHitOnly(1);
  ASSERT_EQ(kwDISegment(world, &hits, 1020, 50, -1020, 1020, 0, -1020), 0);
  ASSERT_EQ(hits.count, 1);
  EXPECT_EQ(hits.hits[0].node, order[0]);
  kwDISetFirstHitOnly(0);
  // From high over one far corner down onto the three children at the
  // other, over some thousands of cells.
  ASSERT_EQ(kwDISegment(world, &hits, -5000, 1000, -5000, 5012, 29.9f, 4992), 0);
  ASSERT_EQ(hits.count, 3);
  for (int i = 0; i < hits.count; ++i) EXPECT_NEAR(hits.hits[i].point.x, 5010, 1);

  // 40 more floors fill the list; the 8 that do not fit and the 3 far
  // children after them are each turned away with a report.
  for (int k = 0; k < 40; ++k) place(platform(40, 100.0f + k), 1000, 0, -1000, true);
  for (int k = 0; k < 3; ++k) place(platform(20, 30), 7000, 0, 7000.0f + 100 * k, true);
  const int reports = qErrReportCount();
  ASSERT_EQ(kwDIAltitude(world, &hits, 1020, 0, -1020), 0);
  ASSERT_EQ(hits.count, KW_MAX_HITS);
  EXPECT_EQ(hits.hits[KW_MAX_HITS - 1].point.y, 100 + (KW_MAX_HITS - 1 - 6));
  EXPECT_EQ(qErrReportCount() - reports, 14 + 3);
}

// A node grown past what a cell holds becomes a world child, and shrunk
// back returns to the end of its cell's list, which then reads as it did
// before it left: each query finds it in the list it is in now.
TEST_F(Queries, ANodeThatLeavesItsCellForTheWorldAndComesBackIsFoundInEach) {
  Node* n = place(platform(20, 30), 110, 0, -110);
  ASSERT_EQ(n->cell_col, 1);
  ASSERT_EQ(queriesFinding(world, n, 115, -115), 15);
  for (int round = 0; round < 2; ++round) {
    kwObject3DScale(n, 8, 1, 8);
    EXPECT_EQ(queriesFinding(world, n, 260, -260), 15);  // in another cell, which the first one does not see
    EXPECT_EQ(n->cell_col, -1);
    kwObject3DScale(n, 1, 1, 1);
    EXPECT_EQ(queriesFinding(world, n, 115, -115), 15);
    EXPECT_EQ(n->cell_col, 1);
    EXPECT_EQ(queriesFinding(world, n, 260, -260), 0);
  }
}

// Queries over two worlds in turn, and over a new world in a deleted one's
// record: each finds only its own children where they are.
TEST_F(Queries, QueriesOverTwoWorldsInTurnFindEachWorldsOwnChildren) {
  Node* mine = place(platform(20, 30), 1000, 0, -1000, true);
  Node* other_world = kwWorldNew();
  auto add = [&](Node* w, float x, float z) {
    Node* n = kwObject3DNew();
    kwNodeSetGraphics(n, platform(20, 30));
    kwObject3DTranslate(n, x, 0, z);
    kwNodeSetAltitudeSurface(n, 1);
    kwNodeSetIntersectSurface(n, 1);
    kwNodeSetLandmark(n, 1);
    kwNodeAddChild(w, n);
    kwListFlushUpdates();
    return n;
  };
  Node* theirs = add(other_world, 1000, -1000);
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(queriesFinding(world, mine, 1010, -1010), 15);
    EXPECT_EQ(queriesFinding(world, theirs, 1010, -1010), 0);
    EXPECT_EQ(queriesFinding(other_world, theirs, 1010, -1010), 15);
    EXPECT_EQ(queriesFinding(other_world, mine, 1010, -1010), 0);
    // Moved while the queries look at the other world.
    kwObject3DTranslate(mine, 3000, 0, -3000);
    EXPECT_EQ(queriesFinding(other_world, theirs, 1010, -1010), 15);
    EXPECT_EQ(queriesFinding(world, mine, 3010, -3010), 15);
    EXPECT_EQ(queriesFinding(world, mine, 1010, -1010), 0);
    kwObject3DTranslate(mine, 1000, 0, -1000);
  }
  kwNodeDeleteChild(other_world, theirs);
  kwNodeDelete(theirs);
  kwWorldFree(other_world);
  kwListFlushUpdates();
  Node* again = kwWorldNew();
  Node* new_one = add(again, 2000, -2000);
  EXPECT_EQ(queriesFinding(again, new_one, 2010, -2010), 15);
  EXPECT_EQ(queriesFinding(again, mine, 1010, -1010), 0);
  EXPECT_EQ(queriesFinding(world, mine, 1010, -1010), 15);
}

TEST_F(Queries, ProximityReportsMarkedNodesNearThePointAndTheSightTestKeepsTheOuterList) {
  Node* a = place(platform(10, 5), 20, 0, -20);
  Node* b = place(platform(10, 5), 60, 0, -20);
  Node* far = place(platform(10, 5), 260, 0, -260);
  for (Node* n : {a, b, far}) kwNodeSetProximity(n, 1);
  kwNodeSetDescription(a, "sam_a");
  kwNodeSetDescription(b, "sam_b");
  kwListFlushUpdates();
  KWHitList hits;
  const Vec3 p = {25, 5, -25};  // inside a's box
  // Radius 0 without distances: every proximity node of the point's cell.
  ASSERT_EQ(kwDIProximity(world, &p, nullptr, 0, 0, 0, &hits), 0);
  EXPECT_EQ(hits.count, 2);
  ASSERT_EQ(kwDIProximity(world, &p, nullptr, 30, 1, 0, &hits), 0);
  ASSERT_EQ(hits.count, 1);
  EXPECT_EQ(hits.hits[0].node, a);
  EXPECT_EQ(std::bit_cast<float>(hits.hits[0].aux), 0.0f);  // inside its sphere
  EXPECT_EQ(hits.hits[0].polygon_attr, 0);
  ASSERT_EQ(kwDIProximity(world, &p, "sam_b", 0, 0, 0, &hits), 0);
  ASSERT_EQ(hits.count, 1);
  EXPECT_EQ(hits.hits[0].node, b);

  // b behind a wall, seen through a sight test: left out, and both keep
  // their intersection surfaces; c, tested after b's sight line, still goes
  // into the outer list.
  wall(40, -5, -35);
  Node* c = place(platform(10, 5), 20, 0, -40);
  kwNodeSetProximity(c, 1);
  b->flags |= KW_PROXIMITY_SIGHT_TEST;
  a->flags |= KW_PROXIMITY_SIGHT_TEST;
  ASSERT_EQ(kwDIProximity(world, &p, nullptr, 0, 0, 1, &hits), 0);
  ASSERT_EQ(hits.count, 2);
  EXPECT_EQ(hits.hits[0].node, a);
  EXPECT_EQ(hits.hits[1].node, c);
  EXPECT_TRUE(a->flags & KW_INTERSECT_SURFACE);
  EXPECT_TRUE(b->flags & KW_INTERSECT_SURFACE);
}

TEST_F(Queries, ANodeOfAClassThatCannotBeTestedIsReportedAndItsSiblingsStillAre) {
  Node* group = kwObject3DNew();
  kwNodeSetAltitudeSurface(group, 1);
  Node* plain = kwNodeNew();
  kwNodeSetActive(plain, 1);
  kwNodeSetAltitudeSurface(plain, 1);
  kwNodeAddChild(group, plain);
  Node* floor = kwObject3DNew();
  kwNodeSetGraphics(floor, platform(40, 3));
  kwNodeSetAltitudeSurface(floor, 1);
  kwNodeAddChild(group, floor);
  kwObject3DTranslate(group, 10, 0, -10);
  kwNodeAddChild(world, group);
  kwListFlushUpdates();
  const int reports = qErrReportCount();
  KWHitList hits;
  ASSERT_EQ(kwDIAltitude(world, &hits, 20, 0, -20), 0);
  EXPECT_GT(qErrReportCount(), reports);
  EXPECT_EQ(hits.count, 2);  // the floor and the ground
  EXPECT_EQ(kwDIAltitude(nullptr, &hits, 0, 0, 0), KW_NULL);
}

}  // namespace
