// The polygon clipper: the answer codes, the contour tables, the degenerate
// meetings of ground meshes, and areas checked against an independent clipper.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geo_fixture.h"
#include "qGeometry/qGeoWeiler.h"
#include "qUtil/qUtlRandom.h"

namespace {

using geo_test::Poly;
using geo_test::rect;

// Shoelace sum: each edge adds u.a\*v.b - v.a\*u.b, and half the total is the signed area,
// positive when the points run anticlockwise. The corners (0,0), (4,0), (4,4), (0,4) add 0 + 16 +
// 16 + 0 = 32, giving 16. It takes a pointer and a count so that it can read one contour in place
// from a result's shared point array.
double area(const WeilerPoint* p, int n) {
  double s = 0;
  for (int i = 0; i < n; ++i) {
    const WeilerPoint &u = p[i], &v = p[(i + 1) % n];
    // The casts come before the products, so large coordinates are not rounded to float precision
    // before the subtraction.
    s += static_cast<double>(u.a) * v.b - static_cast<double>(v.a) * u.b;
  }
  return s / 2;
}

// The areas keep their signs, so contours of opposite winding in one table would cancel. An empty
// table gives 0. Callers that don't fix the winding of their input take the absolute value.
double tableArea(const WeilerResult& r, int t) {
  double s = 0;
  for (const WeilerContour& c : r.table[t]) s += area(&r.points[static_cast<size_t>(c.first)], c.point_count);
  return s;
}

// Contours are slices of the one points array, given by a start and a count. This copies the slice
// out, so a test can keep it or shift it without touching the result. The index is not checked
// here, so callers check the table's size first.
Poly contour(const WeilerResult& r, int t, size_t i) {
  const WeilerContour& c = r.table[t][i];
  return Poly(r.points.begin() + c.first, r.points.begin() + c.first + c.point_count);
}

// Whether a contour visits exactly these corners, in any rotation.
bool sameCorners(Poly got, Poly want) {
  if (got.size() != want.size()) return false;
  // Each shift tries another starting corner but keeps the direction, so the same corners in
  // reverse order do not match. Heights are not compared.
  for (size_t shift = 0; shift < got.size(); ++shift) {
    bool all = true;
    for (size_t i = 0; all && i < got.size(); ++i) {
      const WeilerPoint &g = got[(i + shift) % got.size()], &w = want[i];
      all = std::fabs(g.a - w.a) < 1e-3f && std::fabs(g.b - w.b) < 1e-3f;
    }
    if (all) return true;
  }
  return false;
}

// The table holds one contour, visiting these corners.
void expectOne(const WeilerResult& r, int t, const Poly& corners) {
  // A fatal failure leaves only this helper and the calling test goes on. The size check also
  // keeps contour() from indexing an empty table.
  ASSERT_EQ(r.table[t].size(), 1u) << "table " << t + 1;
  EXPECT_TRUE(sameCorners(contour(r, t, 0), corners)) << "table " << t + 1;
}

// Holds one region and the result that its runs reuse, and frees both when the test's scope ends,
// also when an ASSERT leaves early. The region is null when weiler_init refuses the polygon, so
// tests check it where that matters.
struct Clip {
  WeilerRegion* region;
  WeilerResult result;
  int32_t code = -1;
  explicit Clip(const Poly& r) : region(weiler_init(r.data(), static_cast<int>(r.size()), 0)) {}
  ~Clip() {
    weiler_free_result(&result);
    weiler_free(region);
  }
  // The default mode 7 asks for all three tables. The next run writes into the same result, so a
  // test must finish checking one answer before it runs again.
  int32_t run(const Poly& s, int mode = 7) {
    return code = weiler_clip(region, mode, s.data(), static_cast<int>(s.size()), &result);
  }
};

TEST(WeilerPointInPolygon, TellsInsideOutsideAndBoundary) {
  // A concave "L": the notch at the upper right is outside.
  Poly l = {{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {2, 2, 0}, {2, 4, 0}, {0, 4, 0}};
  // The expected answers are 1 inside, 0 on the boundary and -1 outside. Several points lie level
  // with a horizontal edge or a vertex, where counting crossings along a line is easiest to get
  // wrong: (1,2) is inside, while (6,2), (-1,0) and (4.5,2) are outside.
  struct Case {
    float a, b;
    int want;
  } cases[] = {
      {1, 1, 1},  {3, 1, 1},   {1, 3, 1},  {3, 3, -1}, {5, 1, -1}, {-1, 2, -1}, {2, 0, 0},
      {4, 1, 0},  {0, 0, 0},   {2, 2, 0},  {3, 2, 0},  {2, 3, 0},  {1, 4, 0},   {6, 2, -1},
      {-1, 0, -1}, {1, 2, 1}, {4.5f, 2, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(weilerPointInPolygon(c.a, c.b, l.data(), static_cast<int>(l.size())), c.want) << c.a << "," << c.b;
}

TEST(WeilerClip, AnswersDisjointInsideAndEqualWithoutCutting) {
  Clip clip(rect(0, 0, 4, 4));
  ASSERT_NE(clip.region, nullptr);
  EXPECT_EQ(clip.run(rect(10, 10, 12, 12)), WEILER_DISJOINT);
  EXPECT_TRUE(clip.result.points.empty());
  EXPECT_EQ(clip.run(rect(4, 0, 6, 4)), WEILER_DISJOINT);  // boxes only touching

  EXPECT_EQ(clip.run(rect(1, 1, 2, 2)), WEILER_SUBJECT_INSIDE);
  expectOne(clip.result, 0, rect(1, 1, 2, 2));
  EXPECT_TRUE(clip.result.table[1].empty());

  EXPECT_EQ(clip.run(rect(0.0005f, 0, 4, 3.9995f)), WEILER_SUBJECT_INSIDE);  // the region within 0.001
  ASSERT_EQ(clip.result.table[0].size(), 1u);
}

TEST(WeilerClip, ARegionInsideTheSubjectComesBackAsABridgedHole) {
  Clip clip(rect(2, 2, 4, 4));
  EXPECT_EQ(clip.run(rect(0, 0, 10, 10)), WEILER_REGION_INSIDE);
  expectOne(clip.result, 0, rect(2, 2, 4, 4));
  ASSERT_EQ(clip.result.table[1].size(), 1u);
  // The bridge is walked out and back, so its two end points are each visited twice: 4 subject
  // corners, 4 region corners and 2 repeats.
  EXPECT_EQ(clip.result.table[1][0].point_count, 4 + 4 + 2);
  // The two passes along the bridge cancel in the shoelace sum, leaving the subject's 100 less the
  // hole's 4.
  EXPECT_NEAR(tableArea(clip.result, 1), 100 - 4, 1e-4);
  // The bridge joins the subject's corner of greatest a (then b) to the region's.
  Poly bridged = contour(clip.result, 1, 0);
  EXPECT_EQ(bridged[0].a, 10);
  EXPECT_EQ(bridged[0].b, 10);
  // The subject's four corners and the return to the first fill indices 0 to 4, so the hole begins
  // at 5.
  EXPECT_EQ(bridged[5].a, 4);
  EXPECT_EQ(bridged[5].b, 4);
  // A region going the other way round still makes a hole.
  Poly cw = rect(2, 2, 4, 4);
  std::reverse(cw.begin(), cw.end());
  Clip turned(cw);
  EXPECT_EQ(turned.run(rect(0, 0, 10, 10)), WEILER_REGION_INSIDE);
  // The sign matters here: a hole running the same way as the subject would add its area and give
  // 104 instead of 96.
  EXPECT_NEAR(tableArea(turned.result, 1), 96, 1e-4);
}

TEST(WeilerClip, SquaresOverlappingAtACornerGiveTheThreePieces) {
  Clip clip(rect(0, 0, 4, 4));
  // Table 0 is the subject inside the region, table 1 the subject outside it, and table 2 the
  // region outside the subject. Both squares measure 16 and share 4, so the last two tables hold
  // 12 each.
  EXPECT_EQ(clip.run(rect(2, 2, 6, 6)), WEILER_CROSSING);
  expectOne(clip.result, 0, rect(2, 2, 4, 4));
  expectOne(clip.result, 1, {{4, 2, 0}, {6, 2, 0}, {6, 6, 0}, {2, 6, 0}, {2, 4, 0}, {4, 4, 0}});
  EXPECT_NEAR(tableArea(clip.result, 2), 12, 1e-4);
  // Only the tables the mode asks for.
  EXPECT_EQ(clip.run(rect(2, 2, 6, 6), WEILER_SUBJECT_OUTSIDE), WEILER_CROSSING);
  // The run before filled all three tables of this same result, so the empty ones also show that
  // old contours are dropped.
  EXPECT_TRUE(clip.result.table[0].empty());
  EXPECT_EQ(clip.result.table[1].size(), 1u);
  EXPECT_TRUE(clip.result.table[2].empty());
}

TEST(WeilerClip, DegenerateMeetingsOfGroundMeshes) {
  struct Case {
    const char* what;
    Poly region, subject;
    int32_t code;
    // For a crossing, inside + outside is the subject's area and inside + region_outside the
    // region's, as in 4 + 12 = 16 for the collinear subject. Without a cut the leftover is not
    // reported: a subject of 4 inside a region of 16 has 0 here, not 12.
    double inside, outside, region_outside;  // areas of the three tables
  } cases[] = {
      {"shared edge only", rect(0, 0, 4, 4), rect(4, 0, 8, 4), WEILER_DISJOINT, 0, 0, 0},
      {"touching corners", rect(0, 0, 4, 4), {{4, 4, 0}, {8, 4, 0}, {8, 8, 0}}, WEILER_DISJOINT, 0, 0, 0},
      {"vertex on an edge from outside", rect(0, 0, 4, 4), {{4, 2, 0}, {8, 0, 0}, {8, 4, 0}}, WEILER_DISJOINT, 0, 0, 0},
      {"collinear overlap on two edges", rect(0, 0, 4, 4), rect(2, 0, 6, 4), WEILER_CROSSING, 8, 8, 8},
      {"subject inside along a shared edge", rect(0, 0, 4, 4), rect(0, 0, 2, 2), WEILER_SUBJECT_INSIDE, 4, 0, 0},
      {"subject with collinear extra points", rect(0, 0, 4, 4),
       {{2, 2, 0}, {4, 2, 0}, {6, 2, 0}, {6, 4, 0}, {6, 6, 0}, {2, 6, 0}}, WEILER_CROSSING, 4, 12, 12},
      {"region touching the subject from inside", {{0, 0, 0}, {2, 1, 0}, {1, 2, 0}}, rect(0, 0, 4, 4),
       WEILER_CROSSING, 1.5, 14.5, 0},
      {"subject vertex on a region vertex, crossing", rect(0, 0, 4, 4), {{4, 4, 0}, {2, 6, 0}, {2, 2, 0}},
       WEILER_CROSSING, 2, 2, 14},
      {"region equal to the subject but rotated", rect(0, 0, 4, 4), {{4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0}},
       WEILER_SUBJECT_INSIDE, 16, 0, 0},
  };
  for (const Case& c : cases) {
    Clip clip(c.region);
    ASSERT_NE(clip.region, nullptr) << c.what;
    EXPECT_EQ(clip.run(c.subject), c.code) << c.what;
    // Signed areas are compared, so a contour turning clockwise fails too.
    EXPECT_NEAR(tableArea(clip.result, 0), c.inside, 1e-4) << c.what;
    EXPECT_NEAR(tableArea(clip.result, 1), c.outside, 1e-4) << c.what;
    EXPECT_NEAR(tableArea(clip.result, 2), c.region_outside, 1e-4) << c.what;
  }
}

TEST(WeilerClip, BadAndDegenerateInputFailsCleanlyAndKeepsTheRegion) {
  Poly square = rect(0, 0, 4, 4);
  EXPECT_EQ(weiler_init(nullptr, 4, 0), nullptr);
  EXPECT_EQ(weiler_init(square.data(), 0, 0), nullptr);
  Poly line = {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}};
  EXPECT_EQ(weiler_init(line.data(), 3, 0), nullptr);
  Poly dots = {{0, 0, 0}, {0.005f, 0, 0}, {0, 0.005f, 0}};  // all within 0.01 of each other
  EXPECT_EQ(weiler_init(dots.data(), 3, 0), nullptr);

  Clip clip(square);
  // The null cases call weiler_clip directly, because run() always passes its own region and
  // result.
  WeilerResult result;
  EXPECT_EQ(weiler_clip(nullptr, 7, square.data(), 4, &result), WEILER_ERROR);
  EXPECT_EQ(weiler_clip(clip.region, 7, nullptr, 4, &result), WEILER_ERROR);
  EXPECT_EQ(weiler_clip(clip.region, 7, square.data(), 0, &result), WEILER_ERROR);
  EXPECT_EQ(weiler_clip(clip.region, 7, square.data(), 4, nullptr), WEILER_ERROR);
  // Comparisons with NaN are false, so a bounding box or tolerance test can miss a bad coordinate
  // among good ones.
  Poly nan = {{1, 1, 0}, {NAN, 2, 0}, {3, 1, 0}};
  EXPECT_EQ(clip.run(nan), WEILER_ERROR);
  EXPECT_EQ(clip.run(rect(2, 2, 6, 6)), WEILER_CROSSING);  // still usable
}

TEST(WeilerClip, ASubjectOfNoAreaHasNothingToCut) {
  // Inside the region's box, so that only the subject itself decides.
  const Poly degenerate[] = {
      {{1, 1, 0}, {2, 2, 0}, {3, 3, 0}},                       // collinear
      {{1, 1, 0}, {3, 1, 0}, {2, 1.00000005f, 0}},             // a sliver
      {{1, 1, 0}, {1.0005f, 1, 0}, {1, 1.0005f, 0}, {1, 1, 0}},  // points within 0.001 of each other
      {{1, 1, 0}, {3, 3, 0}},                                  // two points
  };
  Clip clip(rect(0, 0, 4, 4));
  for (const Poly& subject : degenerate) {
    // A subject without area is an ordinary answer, not WEILER_ERROR: there is simply nothing to
    // cut.
    EXPECT_EQ(clip.run(subject), WEILER_DISJOINT) << subject.size() << " points";
    for (const auto& t : clip.result.table) EXPECT_TRUE(t.empty());
    EXPECT_TRUE(clip.result.points.empty());
  }
}

TEST(WeilerClip, OutputsTakeTheirHeightsFromTheSubjectPlane) {
  // The region's 50 must not reach the output. At its corner (4,4) the subject's plane gives 1 + 4
  // + 8 = 13.
  Clip clip(rect(0, 0, 4, 4, 50));
  // h = 1 + a + 2b
  Poly tilted = {{2, 2, 7}, {6, 2, 11}, {6, 6, 19}, {2, 6, 15}};
  ASSERT_EQ(clip.run(tilted), WEILER_CROSSING);
  for (const WeilerPoint& p : clip.result.points) EXPECT_NEAR(p.h, 1 + p.a + 2 * p.b, 1e-4) << p.a << "," << p.b;
}

TEST(WeilerClip, FarFromTheOriginGivesTheSameContoursAsNearIt) {
  // Near 100000 neighbouring floats are 1/128 apart, so these whole coordinates are exact, but
  // products near 1e10 are 1024 apart in float. Areas of a few units would vanish if the clipper
  // multiplied untranslated floats.
  const float off = 100000;
  Clip near_clip(rect(0, 0, 4, 4));
  Clip far_clip(rect(off, off, off + 4, off + 4));
  ASSERT_EQ(near_clip.run(rect(2, 2, 6, 6)), WEILER_CROSSING);
  ASSERT_EQ(far_clip.run(rect(off + 2, off + 2, off + 6, off + 6)), WEILER_CROSSING);
  for (int t = 0; t < 3; ++t) {
    ASSERT_EQ(near_clip.result.table[t].size(), far_clip.result.table[t].size());
    for (size_t i = 0; i < near_clip.result.table[t].size(); ++i) {
      Poly moved = contour(near_clip.result, t, i);
      for (WeilerPoint& p : moved) p.a += off, p.b += off;
      EXPECT_TRUE(sameCorners(contour(far_clip.result, t, i), moved));
    }
  }
  const WeilerPoint* kept = nullptr;
  ASSERT_EQ(weiler_region_points(far_clip.region, &kept), 4);
  EXPECT_EQ(kept[0].a, off);  // the caller's coordinates, not the translated ones
}

// The convex hull of random points on a small grid: collinear and shared
// coordinates are frequent between two such polygons.
Poly randomConvex(int grid) {
  // Builds the hull in two passes over the sorted points and returns it anticlockwise. Points that
  // coincide or lie on one line leave fewer than three corners, which the caller must skip.
  std::vector<std::pair<int, int>> pts;
  int n = 3 + qUtlRand() % 6;
  for (int i = 0; i < n; ++i) pts.push_back({qUtlRand() % grid, qUtlRand() % grid});
  std::sort(pts.begin(), pts.end());
  pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
  // Positive when o, a, b turn left. The passes drop a point at zero as well, so no hull corner
  // lies on a straight side.
  auto turn = [](std::pair<int, int> o, std::pair<int, int> a, std::pair<int, int> b) {
    return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
  };
  std::vector<std::pair<int, int>> hull(2 * pts.size() + 1);
  size_t k = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    while (k >= 2 && turn(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
    hull[k++] = pts[i];
  }
  // The way back starts from the next to last point, since the last is already on the hull. The
  // limit t keeps this pass from removing corners of the first one.
  for (size_t i = pts.size() - 1, t = k + 1; i-- > 0;) {
    while (k >= t && turn(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
    hull[k++] = pts[i];
  }
  Poly out;
  // The second pass ends on the starting point again, so the final entry is left out.
  for (size_t i = 0; i + 1 < k; ++i) out.push_back({static_cast<float>(hull[i].first), static_cast<float>(hull[i].second), 0});
  return out;
}

TEST(WeilerClip, RandomConvexPairsSplitTheirAreasAsAnIndependentClipperDoes) {
  qUtlSRand(1234);
  int checked = 0;
  for (int iter = 0; iter < 3000; ++iter) {
    Poly reg = randomConvex(8), sub = randomConvex(8);
    if (reg.size() < 3 || sub.size() < 3) continue;
    Clip clip(reg);
    ASSERT_NE(clip.region, nullptr);
    int32_t code = clip.run(sub);
    // The area expected comes from the fixture's own convex clipper, so an error in the clipper
    // under test cannot hide in both numbers.
    double inside = std::fabs(geo_test::area(geo_test::convexIntersection(sub, reg)));
    double a_sub = std::fabs(area(sub.data(), static_cast<int>(sub.size())));
    double a_reg = std::fabs(area(reg.data(), static_cast<int>(reg.size())));
    SCOPED_TRACE(::testing::Message() << "iteration " << iter << " code " << code);
    ASSERT_NE(code, WEILER_ERROR);
    switch (code) {
      case WEILER_DISJOINT: EXPECT_NEAR(inside, 0, 1e-3); break;
      case WEILER_SUBJECT_INSIDE: EXPECT_NEAR(inside, a_sub, 1e-3); break;
      // The subject less its hole is one bridged contour in table 1, so that area is checked as
      // well as the overlap.
      case WEILER_REGION_INSIDE:
        EXPECT_NEAR(inside, a_reg, 1e-3);
        EXPECT_NEAR(std::fabs(tableArea(clip.result, 1)), a_sub - a_reg, 1e-3);
        break;
      case WEILER_CROSSING:
        EXPECT_NEAR(std::fabs(tableArea(clip.result, 0)), inside, 1e-3);
        EXPECT_NEAR(std::fabs(tableArea(clip.result, 1)), a_sub - inside, 1e-3);
        EXPECT_NEAR(std::fabs(tableArea(clip.result, 2)), a_reg - inside, 1e-3);
        break;
    }
    ++checked;
  }
  // Skipped hulls don't count, so this guards against a run that passes because hardly a pair was
  // tested.
  EXPECT_GT(checked, 1000);
}

// Star-shaped polygons rounded onto the grid: concave corners, collinear
// runs and vertices on edges. Whatever the clip answers, the pieces add up.
Poly randomStar(float ca, float cb) {
  Poly p;
  int n = 3 + qUtlRand() % 6;
  // The angles rise in even steps and each radius is 1 to 4, which makes the shape star-shaped
  // about its centre until the corners are rounded.
  for (int i = 0; i < n; ++i) {
    float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
    float radius = static_cast<float>(1 + qUtlRand() % 4);
    p.push_back({std::round(ca + radius * std::cos(angle)), std::round(cb + radius * std::sin(angle)), 0});
  }
  return p;
}

TEST(WeilerClip, CrossingPiecesOfConcaveGridPolygonsAddUpToBothPolygons) {
  qUtlSRand(77);
  for (int iter = 0; iter < 3000; ++iter) {
    Poly reg = randomStar(4, 4);
    Poly sub = randomStar(static_cast<float>(3 + qUtlRand() % 4), static_cast<float>(3 + qUtlRand() % 4));
    Clip clip(reg);
    if (!clip.region) continue;  // rounded flat
    int32_t code = clip.run(sub);
    SCOPED_TRACE(::testing::Message() << "iteration " << iter << " code " << code);
    // Only a crossing is cut into the three tables whose sums are compared below.
    if (code != WEILER_CROSSING) continue;
    double inside = std::fabs(tableArea(clip.result, 0));
    // The fixture's clipper handles convex shapes, so here the check is on sums: the shared part
    // must complete both the subject and, below, the region.
    EXPECT_NEAR(inside + std::fabs(tableArea(clip.result, 1)), std::fabs(area(sub.data(), static_cast<int>(sub.size()))),
                1e-3);
    EXPECT_NEAR(inside + std::fabs(tableArea(clip.result, 2)), std::fabs(area(reg.data(), static_cast<int>(reg.size()))),
                1e-3);
  }
}

}  // namespace
