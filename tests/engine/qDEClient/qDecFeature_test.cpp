// Craters and quicksand cut into a ground read from a world file: where the
// circle goes in its cell, when neighbours and full cells refuse, the bowl's
// polygons and heights, the materials, and the pools after refusals.
#include <gtest/gtest.h>

#include <cstdlib>

#include "declient_fixture.h"

namespace {

using namespace dec_test;

// One impact and where its crater's centre must end up. The edge name also becomes the suffix of
// the generated test's name.
struct Pull {
  const char* edge;
  float x, z;          // the impact, radius 20, in cell (0, 0): x 0 .. 100, z 0 .. -100
  float want_x, want_z;
};

class CentrePull : public DecTest, public ::testing::WithParamInterface<Pull> {};

// The centre is read back from the bowl's lowest vertex, which lies under the moved centre, so
// this checks the cut model and not the parameters.
TEST_P(CentrePull, ACraterNearACellEdgeIsMovedInsideWithAUnitToSpare) {
  init();
  const Pull& c = GetParam();
  ASSERT_EQ(dig(c.x, c.z), 0);
  ASSERT_EQ(features().size(), 1u);
  const Vec3 centre = floorCentre(features()[0]);
  EXPECT_FLOAT_EQ(centre.x, c.want_x);
  EXPECT_FLOAT_EQ(centre.z, c.want_z);
}

// A circle reaching past an edge moves back by the overhang plus one. East: 95 + 20 = 115
// overhangs x = 100 by 15, so the centre goes 16 west to 79. South: -95 - 20 = -115 overhangs z =
// -100 by 15, giving -79. The inside case spans x 20 .. 60 and z -80 .. -40 and stays put.
INSTANTIATE_TEST_SUITE_P(Edges, CentrePull,
                         ::testing::Values(Pull{"west", 5, -50, 21, -50},  // dx - r = -15: 16 east
                                           Pull{"east", 95, -50, 79, -50}, Pull{"north", 50, -5, 50, -21},
                                           Pull{"south", 50, -95, 50, -79}, Pull{"inside", 40, -60, 40, -60}),
                         [](const auto& info) { return std::string(info.param.edge); });

TEST_F(DecTest, ACraterOverlappingAnotherFailsAndChangesNothingOneClearOfItIsCut) {
  init();
  ASSERT_EQ(dig(35, -50), 0);
  // Settles pending list updates from the first crater, so that they cannot show up as a change
  // made by the refused one.
  kwListFlushUpdates();
  const Pools before = pools();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(dig(65, -50), -1);  // 30 apart
  // The text names the stage that gave up. Overlap is caught as "Build Failed", while an obstacle
  // gives "Clip Failed" and a lack of models "Tesselation Failed".
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("Failed to instance crater: Build Failed"),
            std::string::npos);
  // Pools also holds the ground nodes' model pointers, so a ground cut and then left with another
  // model would show here even if the counts agreed.
  EXPECT_TRUE(pools() == before);
  EXPECT_EQ(features().size(), 1u);

  // Gives the cell uncut ground again. The next pair lies at x 4 .. 44 and 55 .. 95, clear of the
  // cell's edges, so neither centre is moved and the distance stays 51.
  qDecRemoveAll();
  ASSERT_EQ(dig(24, -50), 0);
  EXPECT_EQ(dig(75, -50), 0);  // 51 apart
  EXPECT_EQ(features().size(), 2u);
  EXPECT_EQ(cell(0, 0)->dec_feature_count, 2);
}

// The margin is 5 units between the two boxes, not 5 around each: boxes of
// craters of radius 10 reach 9.7493 either side of their centres in x.
struct Gap {
  // Units left between the facing sides of the two boxes, and below it what qDecCrater must return
  // for that.
  float gap;
  int result;
};
class NeighbourGap : public DecTest, public ::testing::WithParamInterface<Gap> {};

TEST_P(NeighbourGap, CratersKeepFiveUnitsBetweenTheirBoxes) {
  init();
  ASSERT_EQ(dig(30, -50, 10), 0);
  // The rim's corners lie a seventh of a turn apart, and the second one reaches farthest in x: 10
  // * sin(102.86 degrees) = 9.7493.
  const float reach = 10.0f * std::sin(2 * 6.2831853f / 7);
  // Level with the first: the top edge of the second rim lies in line with
  // a corner of the first.
  EXPECT_EQ(dig(30 + 2 * reach + GetParam().gap, -50, 10), GetParam().result);
}

// 7 is the telling case: it passes with five units between the boxes, but would fail if each box
// carried its own five, which would need 10.
INSTANTIATE_TEST_SUITE_P(Gaps, NeighbourGap, ::testing::Values(Gap{3, -1}, Gap{7, 0}, Gap{12, 0}),
                         [](const auto& info) { return "gap_" + std::to_string(static_cast<int>(info.param.gap)); });

TEST_F(DecTest, ACellHoldingItsMostFeaturesRefusesTheNext) {
  init();
  kwWorldSetMaxDECFeatureCount(world, 2);
  ASSERT_EQ(dig(25, -25, 10), 0);
  ASSERT_EQ(dig(75, -75, 10), 0);
  const Pools before = pools();
  // 50 units from both earlier craters and clear of the edges, so the limit of two is what refuses
  // it.
  EXPECT_EQ(dig(25, -75, 10), -1);
  EXPECT_TRUE(pools() == before);
  // dig still passes ground_0_0 as the node here. The full cell (0, 0) would refuse, so the cell
  // counted against must come from the point.
  EXPECT_EQ(dig(125, -75, 10), 0);  // the next cell has room
}

TEST_F(DecTest, ACraterInsideOneGroundPolygonHasSevenSidesAndSevenFloorTriangles) {
  init();
  ASSERT_EQ(dig(50, -50), 0);
  const Model3D* bowl = features()[0]->graphics_data;
  // One quadrilateral per rim edge leads down to the inner ring, and one triangle per ring edge
  // closes the floor at its centre.
  EXPECT_EQ(polygonsOf(bowl, 4), 7);
  EXPECT_EQ(polygonsOf(bowl, 3), 7);
  EXPECT_EQ(bowl->polygons.size(), 14u);
  // The ground's quadrilateral became a ring of triangles around the rim.
  EXPECT_EQ(polygonsOf(ground(0, 0)->graphics_data, 4), 0);
  // A polygon with one hole splits into as many triangles as it has corners, hole included: 4
  // outer and 7 rim corners give 11.
  EXPECT_EQ(polygonsOf(ground(0, 0)->graphics_data, 3), 4 + 7);
  EXPECT_EQ(cell(0, 0)->dec_feature_count, 1);
}

TEST_F(DecTest, EveryPointTheClipAddsAddsASideAndAFloorTriangle) {
  init();
  // The ground of cell (0, 0) split into four quadrilaterals.
  Node* g = ground(0, 0);
  Model3D* split = kModModel3DNew();
  Material* m = g->graphics_data->polygons[0].material;
  // Corners are in the node's own space, whose origin is the cell's centre. The seams at local 0
  // therefore run along x = 50 and z = -50 in the world.
  for (float a : {-50.0f, 0.0f})
    for (float b : {-50.0f, 0.0f}) {
      const Vec3 v[4] = {{a, kGround, -b}, {a + 50, kGround, -b}, {a + 50, kGround, -b - 50}, {a, kGround, -b - 50}};
      const QVidUV uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      ASSERT_EQ(kModAddPolygonNoNormals(split, 4, v, uv, 0, nullptr, nullptr, m, 0, 0, nullptr), 0);
    }
  // The material was read from the old model and is already used by the new polygons, so the old
  // model can be dropped here and not earlier.
  kwNodeDropModel(g);
  kwNodeSetGraphics(g, split);
  kwListFlushUpdates();
  // Off the point where the seams meet, so that no rim corner falls on a seam and each crossing
  // adds a point of its own.
  ASSERT_EQ(dig(45, -52), 0);
  const QDecFeature& f = *qdec.features.back();
  // The circle crosses the lines x = 50 and z = -50 twice each.
  EXPECT_EQ(f.outline.size(), 7u + 4u);
  const Model3D* bowl = features()[0]->graphics_data;
  EXPECT_EQ(polygonsOf(bowl, 4), static_cast<int>(f.outline.size()));
  EXPECT_EQ(polygonsOf(bowl, 3), static_cast<int>(f.outline.size()));
}

// With depth 4 the ring lies at 100 - 1.5 * 4 = 94 and the centre at 100 - 2 * 4 = 92. The 15
// vertices are 7 rim, 7 ring and 1 centre, so neighbouring polygons share their corners.
TEST_F(DecTest, TheFloorLiesTwiceTheDepthAndTheInnerRingOneAndAHalfBelowTheRim) {
  init();
  ASSERT_EQ(dig(50, -50), 0);  // depth 4 at height 100
  const Model3D* bowl = features()[0]->graphics_data;
  int ring = 0, rim = 0;
  for (const Vec3& v : bowl->vertices) {
    ring += std::fabs(v.y - 94.0f) < 1e-4f;
    rim += std::fabs(v.y - 100.0f) < 1e-4f;
  }
  EXPECT_FLOAT_EQ(floorCentre(features()[0]).y, 92.0f);
  EXPECT_EQ(ring, 7);
  EXPECT_EQ(rim, 7);
  EXPECT_EQ(bowl->vertices.size(), 15u);
}

TEST_F(DecTest, TheCraterTextureFollowsTheGroundAndFallsBackToTheDefaultAndTheSurface) {
  init();
  // Grass is the first ground listed under TEXTURE_ANIM and follows the default, which holds entry
  // 0.
  const Material* grass_crater = qdec.textures[1].material;
  ASSERT_NE(grass_crater, nullptr);
  EXPECT_STREQ(grass_crater->texture->name, "crater_grass");
  ASSERT_EQ(dig(50, -50), 0);
  for (const Model3DPolygon& p : features()[0]->graphics_data->polygons) {
    EXPECT_EQ(p.material, grass_crater);
    EXPECT_EQ(p.uvs.size(), p.vertex_indices.size());
  }
  // Another surface: entry 0.
  QDecCraterParams p = crater(150, -50);
  // The configuration lists grass and rock but no mud, so the lookup finds no match.
  p.surface = textured("mud");
  ASSERT_EQ(qDecCrater(&p), 0);
  EXPECT_STREQ(features()[1]->graphics_data->polygons[0].material->texture->name, "crater");
}

TEST_F(DecTest, WithoutADefaultTextureACraterTakesTheSurfaceAndUntexturedOnesARandomColour) {
  init("{ CRATER { POINTS 7 } }");
  QDecCraterParams p = crater(50, -50);
  ASSERT_EQ(qDecCrater(&p), 0);
  for (const Model3DPolygon& poly : features()[0]->graphics_data->polygons) EXPECT_EQ(poly.material, p.surface);
  p = crater(150, -50);
  // Clearing the flags turns texturing off, so the surface's material must not be used even though
  // p.surface is still set.
  p.flags = 0;
  ASSERT_EQ(qDecCrater(&p), 0);
  for (const Model3DPolygon& poly : features()[1]->graphics_data->polygons) {
    EXPECT_NE(poly.material, p.surface);
    EXPECT_FALSE(poly.material->flags & KMOD_MATL_TEXTURED);
  }
}

TEST_F(DecTest, QuicksandCyclesItsFloorThroughItsFramesAndSidesWithTheFirst) {
  init();
  QDecQuickSandParams p{};
  qDecGetQuickSandParams(&p);
  EXPECT_EQ(p.points, 9);
  EXPECT_FLOAT_EQ(p.radius, 15.0f);
  p.x = 50, p.y = kGround, p.z = -50;
  ASSERT_EQ(qDecQuickSand(&p), 0);
  const Model3D* bowl = features()[0]->graphics_data;
  // Nine points give nine sides, polygons 0 .. 8, followed by nine floor triangles from polygon 9
  // on. The two indices below rely on that order.
  ASSERT_EQ(bowl->polygons.size(), 18u);
  const Material* side = bowl->polygons[0].material;
  const Material* floor = bowl->polygons[9].material;
  EXPECT_STREQ(side->texture->name, "qsand_a");
  EXPECT_EQ(side->soil, 0);
  EXPECT_FALSE(side->flags & KMOD_MATL_CYCLE);
  ASSERT_TRUE(floor->flags & KMOD_MATL_CYCLE);
  ASSERT_NE(floor->cycle, nullptr);
  EXPECT_EQ(floor->cycle->frame_count, 2);
  EXPECT_STREQ(floor->cycle->frames[1]->name, "qsand_b");
  EXPECT_FLOAT_EQ(floor->cycle->speed, 2.5f);
  EXPECT_EQ(floor->cycle->loop, 1);
  EXPECT_EQ(floor->soil, 3);
  // Its texture 4.5 times as fine as a crater's: 0.15 per unit at radius
  // 15 (the model library keeps coordinates in 256ths and may shift a
  // polygon's by whole numbers).
  const Model3DPolygon& tri = bowl->polygons[9];
  // A floor triangle starts at the centre, which lies twice the depth of 2 below the ground, at
  // 96. The loop measures the other two corners from it, since differences are unaffected by a
  // whole-number shift.
  const Vec3& c = bowl->vertices[static_cast<size_t>(tri.vertex_indices[0])];
  EXPECT_FLOAT_EQ(c.y, kGround - 4.0f);
  for (size_t k = 1; k < 3; ++k) {
    const Vec3& v = bowl->vertices[static_cast<size_t>(tri.vertex_indices[k])];
    EXPECT_NEAR(tri.uvs[k].u - tri.uvs[0].u, (v.x - c.x) * 0.15f, 1.0f / 256);
    EXPECT_NEAR(tri.uvs[k].v - tri.uvs[0].v, (v.z - c.z) * 0.15f, 1.0f / 256);
  }
}

TEST_F(DecTest, QuicksandWithoutNamesIsUntexturedAndWithoutItsSectionRefused) {
  init("{ QUICK_SAND { POINTS 7 } }");
  QDecQuickSandParams p{};
  qDecGetQuickSandParams(&p);
  p.x = 50, p.y = kGround, p.z = -50;
  ASSERT_EQ(qDecQuickSand(&p), 0);
  for (const Model3DPolygon& poly : features()[0]->graphics_data->polygons)
    EXPECT_FALSE(poly.material->flags & KMOD_MATL_TEXTURED);
  // The first configuration has to go before init reads another. config closes the earlier
  // archive, so its QUICK_SAND section cannot be found again.
  qDecShutdown();
  init("{ CRATER { POINTS 7 } }");
  qDecGetQuickSandParams(&p);
  p.x = 150, p.y = kGround, p.z = -50;
  EXPECT_EQ(qDecQuickSand(&p), -1);
}

TEST_F(DecTest, RemovingAllFeaturesGivesTheGroundItsWorldFileModelAgain) {
  init();
  // Counted after init, so that whatever init itself creates is not taken for something the
  // features left behind.
  const int models = kModGetModel3DCount();
  const int nodes = kwNodeCountInUse();
  ASSERT_EQ(dig(50, -50), 0);
  ASSERT_EQ(dig(150, -150), 0);
  QDecQuickSandParams q{};
  qDecGetQuickSandParams(&q);
  q.x = 150, q.y = kGround, q.z = -50;
  ASSERT_EQ(qDecQuickSand(&q), 0);
  ASSERT_EQ(features().size(), 3u);
  qDecRemoveAll();
  EXPECT_TRUE(features().empty());
  EXPECT_EQ(qDecFeatureCount(), 0);
  EXPECT_EQ(kwNodeCountInUse(), nodes);
  EXPECT_EQ(kModGetModel3DCount(), models);
  for (int col = 0; col < 2; ++col)
    for (int row = 0; row < 2; ++row) {
      // The model is judged by its shape, one polygon of four corners, as the ring of triangles
      // around a rim is what a leftover cut would show.
      const Model3D* m = ground(col, row)->graphics_data;
      ASSERT_EQ(m->polygons.size(), 1u);
      EXPECT_EQ(m->polygons[0].vertex_indices.size(), 4u);
      EXPECT_EQ(cell(col, row)->dec_feature_count, 0);
    }
  // The same places take craters again.
  EXPECT_EQ(dig(50, -50), 0);
}

TEST_F(DecTest, AThousandRefusedCratersLeaveThePoolsAsTheyWere) {
  init();
  ASSERT_EQ(dig(50, -50), 0);
  // The one crater already dug fills cell (0, 0). The other cells still have room, so each case
  // below must spoil its random position or size in a way that fails wherever it lands.
  kwWorldSetMaxDECFeatureCount(world, 1);
  kwListFlushUpdates();
  const Pools before = pools();
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 1000; ++i) {
    QDecCraterParams p = crater(static_cast<float>(qUtlRand() % 200), -static_cast<float>(qUtlRand() % 200));
    switch (i % 5) {
      case 0: p.x = 50, p.z = -50; break;        // on the first crater: its cell is full
      case 1: p.x = -300; break;                 // beyond the partition
      case 2: p.radius = 80; break;              // wider than a cell
      case 3: p.points = 1 << 30; break;         // an outline no model could hold
      // x runs from 50 to 56, so this lands on the first crater again, slightly off its centre.
      case 4: p.x = 50 + static_cast<float>(i % 7), p.z = -55; break;
    }
    ASSERT_EQ(qDecCrater(&p), -1) << i;
  }
  ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(pools() == before);
}

TEST_F(DecTest, AFailedBowlTakesItsNodeAndTheCutGroundAwayAgain) {
  init();
  // Room for the ground's new model and none for the bowl's.
  while (kModModel3DNew()) {
  }
  // Finds one of the empty models the loop above took: in use, without polygons and referenced by
  // nothing. The ground's models have polygons and are passed over.
  Model3D* spare = nullptr;
  for (int i = 0; i < kModGetModel3DArraySize() && !spare; ++i)
    if (Model3D* m = kModModel3DAt(i); m && m->in_use && m->polygons.empty() && m->ref_count == 0) spare = m;
  ASSERT_NE(spare, nullptr);
  // Leaves exactly one free model. The cut ground takes it, and the bowl, built afterwards, gets
  // none.
  kModModel3DFree(spare);
  const Pools before = pools();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(dig(50, -50), -1);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("Failed to instance crater: Tesselation Failed"),
            std::string::npos);
  EXPECT_TRUE(pools() == before);
  EXPECT_TRUE(features().empty());
}

TEST_F(DecTest, ACraterOverAnObstacleFailsItsClipAndChangesNothing) {
  init();
  Model3D* rock = kModModel3DNew();
  // The node is not moved, so these are world coordinates: a 10 x 10 square at ground height,
  // wholly within the crater's circle.
  const Vec3 v[4] = {{45, kGround, -45}, {55, kGround, -45}, {55, kGround, -55}, {45, kGround, -55}};
  kModAddPolygonNoNormals(rock, 4, v, nullptr, 0, nullptr, nullptr, kModMatlDefault(), 0, 0, nullptr);
  Node* n = kwObject3DNew();
  kwNodeSetGraphics(n, rock);
  // Makes the rock take part in the crater's clip, which then fails.
  kwNodeSetClipTo(n, 1);
  kwListFlushUpdates();
  ASSERT_EQ(kwNodeAddChild(world, n), KW_OK);
  const Pools before = pools();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(dig(50, -50), -1);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("Failed to instance crater: Clip Failed"), std::string::npos);
  EXPECT_TRUE(pools() == before);
}

TEST_F(DecTest, TheWeldToleranceIsTheModelsOwnAgainAfterEveryCrater) {
  init();
  kModSetWeldTolerance(0.25f);
  ASSERT_EQ(dig(50, -50), 0);
  EXPECT_FLOAT_EQ(kModGetWeldTolerance(), 0.25f);
  // The same spot again overlaps the first crater and fails, so the tolerance is checked after a
  // refusal as well as after a success.
  EXPECT_EQ(dig(50, -50), -1);
  EXPECT_FLOAT_EQ(kModGetWeldTolerance(), 0.25f);
}

}  // namespace
