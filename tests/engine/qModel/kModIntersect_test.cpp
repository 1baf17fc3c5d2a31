// Intersection tests on real models: segments that cross a face from its
// front only (or from either side when it shows its back), altitudes that
// take the first polygon in model order, tests under a node's transform,
// box faces, the multi-point forms, the footprint polygon and the regions.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model_fixture.h"
#include "qMath/qMath.h"
#include "qModel/kModIntersect.h"

namespace {

class Intersect : public ModelTest {
 protected:
  Matrix34 top;
  Material* ground = nullptr;
  Material* rock = nullptr;

  void SetUp() override {
    ModelTest::SetUp();
    qMthPush(&top);
    qMthLoadIdentity();
    Material g = flat(0, 200, 0, 3);
    ground = kModMatlFind(&g);
    Material r = flat(90, 90, 90);
    rock = kModMatlFind(&r);
  }
  void TearDown() override {
    qMthPop();
    kwZoneMode = 1;
    kModRegionSetClear(&kModRegions);
    ModelTest::TearDown();
  }

  // A square of side s facing up at height y (facing down with flip),
  // corner at the origin, running towards -z.
  Model3D* square(Material* m, float s, float y, bool back_face = false, bool flip = false) {
    Model3D* model = kModModel3DNew();
    Vec3 v[] = {{0, y, 0}, {s, y, 0}, {s, y, -s}, {0, y, -s}};
    if (flip) std::swap(v[1], v[3]);
    const uint8_t region[4] = {1, 7, 0, 0};
    EXPECT_EQ(kModAddPolygonNoNormals(model, 4, v, nullptr, 0, nullptr, nullptr, m, 0, back_face, region), 0);
    return model;
  }
};

TEST_F(Intersect, ASegmentHitsAFaceOnlyFromItsFrontUnlessItShowsItsBack) {
  Model3D* one_sided = square(ground, 10, 0);
  Model3D* two_sided = square(ground, 10, 0, true);
  struct Case {
    const char* what;
    Vec3 start, end;
    bool one, two;
  } cases[] = {
      {"down through the middle", {5, 1, -5}, {5, -1, -5}, true, true},
      {"ending exactly on the face", {5, 1, -5}, {5, 0, -5}, false, false},
      {"up from behind", {5, -1, -5}, {5, 1, -5}, false, true},
      {"down beside it", {15, 1, -5}, {15, -1, -5}, false, false},
      {"above it all along", {0, 2, 0}, {10, 1, -10}, false, false},
  };
  for (const Case& c : cases) {
    KWHit hit{};
    EXPECT_EQ(kModDISegment(one_sided, &hit, &c.start, &c.end), c.one ? 1 : 0) << c.what;
    EXPECT_EQ(kModDISegment(two_sided, &hit, &c.start, &c.end), c.two ? 1 : 0) << c.what;
  }
  KWHit hit{};
  const Vec3 a = {2, 4, -3}, b = {2, -4, -3};
  ASSERT_EQ(kModDISegment(one_sided, &hit, &a, &b), 1);
  EXPECT_FLOAT_EQ(hit.point.y, 0);
  EXPECT_FLOAT_EQ(hit.point.x, 2);
  EXPECT_FLOAT_EQ(hit.normal.y, 1);
  EXPECT_EQ(hit.material, ground);
  EXPECT_EQ(hit.polygon_attr, 3);  // the soil
  EXPECT_EQ(hit.zone_set[0], 1);
  EXPECT_EQ(hit.zone_set[1], 7);
}

TEST_F(Intersect, ASegmentIsTestedInTheModelsSpaceAndItsHitCarriedBack) {
  Model3D* m = square(ground, 10, 0);
  // The node turned a quarter about z and moved: the face stands upright.
  Matrix34 node;
  qMthMatrixFromAngles(&node, 0, 0, kQMthPi / 2);
  node.t = {100, 0, 0};
  qMthLoadMatrix(&node);
  Vec3 ends[3] = {{3, 5, -5}, {3, -5, -5}, {3, 0, -5}};  // model space: above, below, the crossing
  qMthTransformPoints(ends, 3);
  Vec3 facing = {0, 1, 0};
  qMthRotatePoints(&facing, 1);
  ASSERT_GT(std::fabs(facing.x), 0.99f);
  KWHit hit{};
  ASSERT_EQ(kModDISegment(m, &hit, &ends[0], &ends[1]), 1);
  EXPECT_NEAR(hit.point.x, ends[2].x, 1e-4);
  EXPECT_NEAR(hit.point.y, ends[2].y, 1e-4);
  EXPECT_NEAR(hit.point.z, -5, 1e-4);
  EXPECT_NEAR(hit.normal.x, facing.x, 1e-5);
  EXPECT_NEAR(hit.normal.y, facing.y, 1e-5);
  const Vec3 start = ends[0], end = ends[1];
  // A top that cannot be inverted answers no hit.
  Matrix34 flat_matrix = {};
  qMthLoadMatrix(&flat_matrix);
  EXPECT_EQ(kModDISegment(m, &hit, &start, &end), 0);
}

TEST_F(Intersect, TheAltitudeIsTheFirstPolygonInModelOrderThatLiesUnderThePoint) {
  // Two triangles sharing the diagonal from (0, 0) to (10, -10); the second
  // one higher.
  Model3D* m = kModModel3DNew();
  const Vec3 low[] = {{0, 0, 0}, {10, 0, 0}, {10, 0, -10}};
  const Vec3 high[] = {{0, 2, 0}, {10, 2, -10}, {0, 2, -10}};
  kModAddPolygonNoNormals(m, 3, low, nullptr, 0, nullptr, nullptr, ground, 0, 0, nullptr);
  kModAddPolygonNoNormals(m, 3, high, nullptr, 0, nullptr, nullptr, rock, 0, 0, nullptr);
  KWHit hit{};
  const Vec3 on_edge = {5, 100, -5};
  ASSERT_EQ(kModDIAltitude(m, &hit, &on_edge), 1);
  EXPECT_EQ(hit.material, ground);
  EXPECT_FLOAT_EQ(hit.point.y, 0);
  const Vec3 in_high = {2, 100, -8};
  ASSERT_EQ(kModDIAltitude(m, &hit, &in_high), 1);
  EXPECT_EQ(hit.material, rock);
  EXPECT_FLOAT_EQ(hit.point.y, 2);
  EXPECT_FLOAT_EQ(hit.point.x, 2);
  // A surface above the point is not under it; nor is a point off the model.
  const Vec3 below = {2, 1, -8};
  EXPECT_EQ(kModDIAltitude(m, &hit, &below), 0);
  const Vec3 off = {20, 100, -5};
  EXPECT_EQ(kModDIAltitude(m, &hit, &off), 0);

  // Through the node's transform, and moved by its morph.
  qMthTranslate(0, 5, 0);
  ASSERT_EQ(kModDIAltitude(m, &hit, &in_high), 1);
  EXPECT_FLOAT_EQ(hit.point.y, 7);
  const int fixed[] = {-1};
  kModModel3DSetMorph(m, fixed, 1.0f, 0, 0);
  m->morph_factor = 0.5f;
  ASSERT_EQ(kModDIAltitude(m, &hit, &in_high), 1);
  EXPECT_FLOAT_EQ(hit.point.y, 7.5f);
}

TEST_F(Intersect, ManyPointsTakeOnlyFacesThatLookUpBelowTheirLimit) {
  Model3D* up = square(ground, 10, 0);
  Model3D* down = square(rock, 10, 3, false, true);
  const Vec3 points[] = {{5, 1, -5}, {5, -2, -5}, {50, 1, -5}, {2, 1, -2}};
  const uint8_t active[] = {1, 1, 1, 0};
  KWHitList lists[4] = {};
  Node node{};
  EXPECT_EQ(kModDIPoints(&node, down, points, active, 4, 0, lists), 0);
  EXPECT_EQ(kModDIPoints(&node, up, points, active, 4, 0, lists), 1);
  ASSERT_EQ(lists[0].count, 1);
  EXPECT_EQ(lists[0].hits[0].node, &node);
  EXPECT_FLOAT_EQ(lists[0].hits[0].point.y, 0);
  EXPECT_EQ(lists[1].count, 0);  // the surface is above the point
  EXPECT_EQ(lists[2].count, 0);
  EXPECT_EQ(lists[3].count, 0);  // not active
  // The argument raises the limit; a full list takes no more.
  EXPECT_EQ(kModDIPoints(&node, up, points, active, 2, 2, lists), 2);
  EXPECT_EQ(lists[1].count, 1);
  lists[0].count = KW_MAX_HITS;
  EXPECT_EQ(kModDIPoints(&node, up, points, active, 1, 0, lists), 0);
  EXPECT_EQ(lists[0].count, KW_MAX_HITS);
}

TEST_F(Intersect, SegmentSetsAppendEachCrossingToItsOwnList) {
  Model3D* m = square(ground, 10, 0);
  const Vec3 segments[] = {{5, 1, -5}, {5, -1, -5}, {5, -1, -5}, {5, 1, -5}, {1, 1, -1}, {1, -1, -1}};
  const uint8_t active[] = {1, 1, 0};
  KWHitList lists[3] = {};
  Node node{};
  EXPECT_EQ(kModDIPointSet(&node, m, segments, active, 3, lists), 1);
  EXPECT_EQ(lists[0].count, 1);
  EXPECT_EQ(lists[1].count, 0);  // from behind
  EXPECT_EQ(lists[2].count, 0);  // not active
  EXPECT_EQ(lists[0].hits[0].node, &node);
}

TEST_F(Intersect, ABoxIsHitOnTheFaceASegmentEntersBy) {
  const float box[6] = {-1, -1, -1, 1, 1, 1};
  Matrix34 identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {10, 0, 0}};
  Vec3 corners[8];
  qMthTransformBox(&identity, box, corners);
  KWHit hit{};
  const Vec3 a = {10, 0, 5}, b = {10, 0, -5};
  ASSERT_EQ(kModDISegmentBox(corners, &hit, &a, &b), 1);
  EXPECT_FLOAT_EQ(hit.point.z, 1);
  EXPECT_FLOAT_EQ(hit.normal.z, 1);
  EXPECT_EQ(hit.material, nullptr);
  // From inside out, no face is crossed from its front.
  const Vec3 inside = {10, 0, 0};
  EXPECT_EQ(kModDISegmentBox(corners, &hit, &inside, &b), 0);
  // A mirrored box still faces out.
  Matrix34 mirror = {{{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {10, 0, 0}};
  qMthTransformBox(&mirror, box, corners);
  const Vec3 c = {20, 0, 0}, d = {0, 0, 0};
  ASSERT_EQ(kModDISegmentBox(corners, &hit, &c, &d), 1);
  EXPECT_FLOAT_EQ(hit.point.x, 11);

  KWHitList lists[2] = {};
  const Vec3 segments[] = {a, b, inside, b};
  const uint8_t active[] = {1, 1};
  qMthTransformBox(&identity, box, corners);
  EXPECT_EQ(kModDIPointSetBox(nullptr, lists, segments, active, 2, corners), 1);
  EXPECT_EQ(lists[0].count, 1);
  EXPECT_EQ(lists[1].count, 0);
}

TEST_F(Intersect, TheFootprintHoldsPointsInsideItsEdgesByTheMargin) {
  // The camera's order: inside lies to the left of each edge seen from above
  // (x right, -z up the page).
  const Vec3 square_points[] = {{0, 0, 0}, {10, 0, 0}, {10, 0, -10}, {0, 0, -10}};
  ASSERT_EQ(kModDIPointInPolygonInit(square_points, 4), 1);
  const Vec3 centre = {5, 0, -5}, near_edge = {9, 0, -5}, outside = {12, 0, -5};
  EXPECT_EQ(kModDIPointInPolygon(&centre, 0), 1);
  EXPECT_EQ(kModDIPointInPolygon(&near_edge, 0), 1);
  EXPECT_EQ(kModDIPointInPolygon(&near_edge, 2), 0);
  EXPECT_EQ(kModDIPointInPolygon(&outside, 0), 0);
  EXPECT_EQ(kModDIPointInPolygon(&outside, -3), 1);
  // 65 points are refused, and then every point is inside.
  std::vector<Vec3> many(65);
  for (int i = 0; i < 65; ++i)
    many[static_cast<size_t>(i)] = {std::cos(i * 0.0966f), 0, std::sin(i * 0.0966f)};
  EXPECT_EQ(kModDIPointInPolygonInit(many.data(), 65), 0);
  const Vec3 far_away = {1e6f, 0, 1e6f};
  EXPECT_EQ(kModDIPointInPolygon(&far_away, 0), 1);
  EXPECT_EQ(kModDIPointInPolygonInit(many.data(), 64), 1);
}

TEST_F(Intersect, ARegionSetShowsItsRegionsAnd255) {
  const uint8_t seven[4] = {1, 7, 0, 0};
  kModSetRegions(seven);
  EXPECT_EQ(kModRegionVisible(7), 1);
  EXPECT_EQ(kModRegionVisible(255), 1);
  EXPECT_EQ(kModRegionVisible(8), 0);
  kwZoneMode = 0;  // zones switched off
  EXPECT_EQ(kModRegionVisible(8), 1);
  kwZoneMode = 1;
  const uint8_t any_after_two[4] = {3, 2, 255, 4};
  kModSetRegions(any_after_two);
  EXPECT_EQ(kModRegionVisible(9), 1);
  kModRegionSetClear(&kModRegions);
  EXPECT_EQ(kModRegionVisible(9), 1);  // an empty set shows every region
  EXPECT_EQ(kModRegions.regions[0], 255);
}

}  // namespace
