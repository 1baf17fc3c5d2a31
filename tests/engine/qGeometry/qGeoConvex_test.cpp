// Convexify, the triangulator, the ring around a hole, the plane and the
// winding fix: the shapes ground pieces take, and random polygons on a grid
// checked for tiling, winding and area.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "geo_fixture.h"
#include "qGeometry/qGeoConvex.h"

namespace {

using namespace geo_test;

// Copies the flat result into polygons. A piece's first is an offset in floats, not in points, so
// point k starts at first + 3k.
std::vector<Poly> piecesOf(const QGeoPieces* p) {
  std::vector<Poly> out;
  for (const QGeoPiece& piece : p->pieces) {
    Poly poly;
    for (int k = 0; k < piece.point_count; ++k) {
      const float* v = &p->points[static_cast<size_t>(piece.first) + static_cast<size_t>(k) * 3];
      poly.push_back({v[0], v[1], v[2]});
    }
    out.push_back(poly);
  }
  return out;
}

// Resolves the triangles' vertex indices into points. Each corner takes stride entries, with the
// vertex index first, so anything carried behind it is stepped over.
std::vector<Poly> trianglesOf(const QGeoTriangles* t, const Poly& points) {
  std::vector<Poly> out;
  for (int i = 0; i < t->count; ++i) {
    Poly tri;
    for (int k = 0; k < 3; ++k)
      tri.push_back(points[static_cast<size_t>(t->entries[static_cast<size_t>((i * 3 + k) * t->stride)])]);
    out.push_back(tri);
  }
  return out;
}

// Ring triangles are stored as points rather than indices, three in a row for each triangle.
std::vector<Poly> ringOf(const QGeoRing* r) {
  std::vector<Poly> out;
  for (int i = 0; i < r->count; ++i)
    out.push_back(Poly(r->points.begin() + i * 3, r->points.begin() + i * 3 + 3));
  return out;
}

// One contour through convexify.
std::vector<Poly> convexOne(const Poly& contour) {
  // A table entry is a point count followed by the index of the contour's first point.
  std::vector<WeilerContour> table = {{static_cast<int32_t>(contour.size()), 0}};
  QGeoPieces* p = convexify(table, static_cast<int>(contour.size()), contour.data());
  // A refusal becomes an empty list, which the callers' piece count or area checks then reject.
  if (!p) return {};
  EXPECT_EQ(p->piece_count, static_cast<int32_t>(p->pieces.size()));
  EXPECT_EQ(p->value_count, static_cast<int32_t>(p->points.size()));
  std::vector<Poly> out = piecesOf(p);
  qGeoPiecesFree(p);
  return out;
}

// Adds signed areas, so a piece with the wrong winding lowers the sum instead of hiding in it.
double totalArea(const std::vector<Poly>& polys) {
  double s = 0;
  for (const Poly& p : polys) s += area(p);
  return s;
}

// Compares ground positions exactly, which works because the pieces carry copies of the input
// corners; heights are ignored.
bool hasCorners(const Poly& p, const Poly& corners) {
  for (const WeilerPoint& c : corners)
    if (std::none_of(p.begin(), p.end(), [&](const WeilerPoint& q) { return q.a == c.a && q.b == c.b; }))
      return false;
  return true;
}

// A contour with the piece count it must give. Triangles and convex quadrilaterals stay whole,
// while the other shapes here fall into n - 2 triangles: 2 for the four-point dart, 3 for the
// pentagon, 4 for a hexagon.
struct ConvexCase {
  const char* name;
  Poly contour;
  size_t pieces;
  size_t corners;  // of the first piece
};

class Convexify : public ::testing::TestWithParam<ConvexCase> {};

TEST_P(Convexify, SplitsTheContourIntoConvexPositivePiecesOfItsArea) {
  const ConvexCase& c = GetParam();
  std::vector<Poly> pieces = convexOne(c.contour);
  ASSERT_EQ(pieces.size(), c.pieces);
  EXPECT_EQ(pieces[0].size(), c.corners);
  for (const Poly& p : pieces) EXPECT_TRUE(convexPositive(p));
  // Pieces turn anticlockwise whichever way the contour does, so their signed sum is compared with
  // the contour's absolute area.
  EXPECT_NEAR(totalArea(pieces), std::fabs(area(c.contour)), 1e-5);
  WeilerPoint bad;
  Poly positive = c.contour;
  // tiles() expects cover of the same sign as the polygon's winding. The pieces are positive, so a
  // clockwise contour has to be turned before the comparison.
  if (area(positive) < 0) std::reverse(positive.begin(), positive.end());
  EXPECT_TRUE(tiles(positive, pieces, &bad)) << bad.a << "," << bad.b << " covered " << bad.h;
}

// The dart appears with its reflex corner last, first, and in clockwise order, so the cut may not
// depend on the starting vertex or the winding.
INSTANTIATE_TEST_SUITE_P(
    Shapes, Convexify,
    ::testing::Values(
        ConvexCase{"convex_quadrilateral", {{0, 0, 0}, {4, 0, 0}, {5, 3, 0}, {0, 2, 0}}, 1, 4},
        ConvexCase{"dart", {{0, 0, 0}, {4, 2, 0}, {0, 4, 0}, {1, 2, 0}}, 2, 3},
        ConvexCase{"dart_turned", {{1, 2, 0}, {0, 0, 0}, {4, 2, 0}, {0, 4, 0}}, 2, 3},
        ConvexCase{"dart_clockwise", {{0, 4, 0}, {4, 2, 0}, {0, 0, 0}, {1, 2, 0}}, 2, 3},
        ConvexCase{"triangle", {{0, 0, 0}, {4, 0, 0}, {0, 3, 0}}, 1, 3},
        ConvexCase{"convex_pentagon", {{0, 0, 0}, {4, 0, 0}, {5, 3, 0}, {2, 5, 0}, {-1, 3, 0}}, 3, 3},
        ConvexCase{"l_hexagon", {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}, 4, 3},
        ConvexCase{"clockwise_square", {{0, 0, 0}, {0, 2, 0}, {2, 2, 0}, {2, 0, 0}}, 1, 4},
        // A crossing point on each side of a square, as the clipper leaves them.
        ConvexCase{"collinear_points", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}, {0, 2, 0}}, 4, 3},
        // The triangle at the leftmost corner holds a notch 5000 units away.
        ConvexCase{"far_notch",
                   {{0, 0, 0}, {10000, -6000, 0}, {10000, -1, 0}, {5000, 0, 0}, {10000, 1, 0}, {10000, 6000, 0}},
                   4, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Convexify, TheDartIsCutAlongTheDiagonalFromItsReflexCorner) {
  Poly dart = {{0, 0, 0}, {4, 2, 0}, {0, 4, 0}, {1, 2, 0}};
  std::vector<Poly> pieces = convexOne(dart);
  ASSERT_EQ(pieces.size(), 2u);
  // The other diagonal, from (0, 0) to (0, 4), runs outside the dart. Both halves must therefore
  // hold the ends of the cut from (1, 2) to (4, 2).
  for (const Poly& p : pieces) EXPECT_TRUE(hasCorners(p, {{1, 2, 0}, {4, 2, 0}}));
}

TEST(Convexify, TakesEveryContourOfATableAndSkipsShortOnes) {
  Poly points = rect(0, 0, 1, 1);
  Poly more = rect(5, 5, 6, 7);
  points.insert(points.end(), more.begin(), more.end());
  points.push_back({9, 9, 0});
  points.push_back({9, 10, 0});
  // The entries are out of point order, and the middle one has just two points. It is skipped
  // without failing the call, leaving two squares' worth of pieces with area 1 + 2 = 3.
  std::vector<WeilerContour> table = {{4, 0}, {2, 8}, {4, 4}};
  QGeoPieces* p = convexify(table, static_cast<int>(points.size()), points.data());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->piece_count, 2);
  EXPECT_NEAR(totalArea(piecesOf(p)), 3, 1e-6);
  qGeoPiecesFree(p);

  // Heights travel with the points.
  Poly tilted = {{0, 0, 1}, {2, 0, 3}, {2, 1, 4}, {1, 1, 3}, {1, 2, 4}, {0, 2, 3}};
  // The heights lie on the plane h = 1 + a + b, so a corner that lost or swapped its height shows
  // up at once.
  for (const Poly& piece : convexOne(tilted))
    for (const WeilerPoint& q : piece) EXPECT_FLOAT_EQ(q.h, 1 + q.a + q.b);
}

TEST(Convexify, RefusesMissingPointsAndContoursBeyondThem) {
  Poly square = rect(0, 0, 1, 1);
  std::vector<WeilerContour> table = {{4, 0}};
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(convexify(table, 0, square.data()), nullptr);
  EXPECT_EQ(convexify(table, 4, nullptr), nullptr);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("convexify(): One or more inputs are null\n"), std::string::npos);
  // Four points starting at index 2 would need six, but the array has four.
  std::vector<WeilerContour> beyond = {{4, 2}};
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(convexify(beyond, 4, square.data()), nullptr);
  ::testing::internal::GetCapturedStderr();
}

TEST(Triangulate, ReportsFewerThanThreeVertices) {
  Poly two = {{0, 0, 0}, {1, 0, 0}};
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(TRIANGULATE(2, two.data(), nullptr, 0), nullptr);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error in TRIANGULATE: only 2 verts received\n");
}

TEST(Triangulate, CarriesVertexAndTextureEntriesAlong) {
  // The L again, its points shuffled in the array and reached through entries.
  Poly points = {{1, 1, 0}, {0, 2, 0}, {0, 0, 0}, {2, 1, 0}, {1, 2, 0}, {2, 0, 0}};
  // Pairs of vertex index and texture index, in contour order. The final argument of 1 in the call
  // announces the second value of each pair and gives the result a stride of 2.
  const int32_t entries[] = {2, 100, 5, 101, 3, 102, 0, 103, 4, 104, 1, 105};
  QGeoTriangles* t = TRIANGULATE(6, points.data(), entries, 1);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->count, 4);
  EXPECT_EQ(t->stride, 2);
  for (int i = 0; i < t->count * 3; ++i) {
    int32_t vertex = t->entries[static_cast<size_t>(i) * 2], texture = t->entries[static_cast<size_t>(i) * 2 + 1];
    // Searching the whole array is unambiguous because texture values start at 100 and vertex
    // indices end at 5. The entry after the match is the texture that must have travelled with the
    // vertex.
    const int32_t* e = std::find(entries, entries + 12, vertex);
    ASSERT_NE(e, entries + 12);
    EXPECT_EQ(texture, *(e + 1));
  }
  // The outline in contour order, as the entries list it; the points array by itself does not
  // describe the L.
  Poly l = {points[2], points[5], points[3], points[0], points[4], points[1]};
  WeilerPoint bad;
  EXPECT_TRUE(tiles(l, trianglesOf(t, points), &bad));
  qGeoTrianglesFree(t);
}

TEST(Triangulate, TilesRandomGridPolygonsInTheirOwnWinding) {
  // The fixed seed makes the same 400 polygons come up on each run, so a reported iteration can be
  // repeated.
  qUtlSRand(4242);
  for (int iter = 0; iter < 400; ++iter) {
    Poly p = iter % 2 ? randomSkyline(2 + qUtlRand() % 9, 6) : randomStar(0, 0, 5 + qUtlRand() % 20, 1, 8);
    if (iter % 3 == 0) {
      std::reverse(p.begin(), p.end());
      for (WeilerPoint& q : p) q.a *= 1000, q.b *= 1000;  // far from the origin and clockwise
    }
    QGeoTriangles* t = TRIANGULATE(static_cast<int>(p.size()), p.data(), nullptr, 0);
    ASSERT_NE(t, nullptr);
    SCOPED_TRACE(::testing::Message() << "iteration " << iter << ", " << p.size() << " vertices");
    // The count holds even for degenerate input. Neighbouring skyline columns of equal height
    // repeat a point, and such points still use up a triangle, though one of no area.
    EXPECT_EQ(t->count, static_cast<int32_t>(p.size()) - 2);
    std::vector<Poly> tris = trianglesOf(t, p);
    // The factor turns clockwise polygons' triangles positive. The small negative allowance,
    // scaled to the polygon's area, leaves room for rounding in flat triangles; scaling
    // coordinates by 1000 multiplies areas by a million, so a fixed tolerance would not do.
    for (const Poly& tri : tris) EXPECT_GE(area(tri) * (area(p) < 0 ? -1 : 1), -1e-6 * std::fabs(area(p)));
    EXPECT_NEAR(totalArea(tris), area(p), 1e-6 * std::fabs(area(p)));
    WeilerPoint bad;
    EXPECT_TRUE(tiles(p, tris, &bad)) << bad.a << "," << bad.b << " covered " << bad.h;
    qGeoTrianglesFree(t);

    // The same polygon through convexify: here the pieces come out positive even when the input
    // was reversed.
    std::vector<Poly> pieces = convexOne(p);
    for (const Poly& piece : pieces) EXPECT_TRUE(convexPositive(piece));
    EXPECT_NEAR(totalArea(pieces), std::fabs(area(p)), 1e-6 * std::fabs(area(p)));
  }
}

TEST(Triangulate, AContourPinchedAtAPointIsTiledOnBothSidesOfIt) {
  // A square less a diamond that touches its top edge at (2, 4), as the
  // clipper leaves a ground square whose outline touches one of its edges.
  Poly p = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {2, 4, 0}, {3, 3, 0}, {2, 2, 0}, {1, 3, 0}, {2, 4, 0}, {0, 4, 0}};
  QGeoTriangles* t = TRIANGULATE(static_cast<int>(p.size()), p.data(), nullptr, 0);
  ASSERT_NE(t, nullptr);
  std::vector<Poly> tris = trianglesOf(t, p);
  EXPECT_NEAR(totalArea(tris), 14, 1e-6);
  for (const Poly& tri : tris) EXPECT_GE(area(tri), 0);
  WeilerPoint bad;
  EXPECT_TRUE(tiles(p, tris, &bad)) << bad.a << "," << bad.b << " covered " << bad.h;
  int cover;
  // coverage() declines points near a triangle's edge, so its result is asserted first; otherwise
  // the cover would say nothing.
  ASSERT_TRUE(coverage(tris, 2.05f, 2.9f, &cover));
  EXPECT_EQ(cover, 0);  // inside the diamond
  ASSERT_TRUE(coverage(tris, 0.5f, 3.9f, &cover));
  EXPECT_EQ(cover, 1);
  qGeoTrianglesFree(t);
}

TEST(TriangulateRing, ATriangleAroundASquareHoleGivesSevenTrianglesNoneTheOuterOne) {
  Poly outer = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
  Poly hole = rect(2, 2, 3, 3);
  QGeoRing* r = qGeoTriangulateRing(3, outer.data(), 4, hole.data());
  ASSERT_NE(r, nullptr);
  // One triangle for each side of either contour: 3 + 4 = 7.
  EXPECT_EQ(r->count, 7);
  std::vector<Poly> tris = ringOf(r);
  for (const Poly& tri : tris) {
    EXPECT_FALSE(hasCorners(tri, outer));
    int outer_corners = 0;
    // Counts corners belonging to the outer triangle, which all lie on an axis or on a + b = 10.
    // The hole's corners, between 2 and 3, meet none of these tests. With one or two outer
    // corners, each triangle spans the gap between the contours.
    for (const WeilerPoint& q : tri) outer_corners += q.a + q.b >= 9.99f || q.a == 0 || q.b == 0;
    EXPECT_TRUE(outer_corners == 1 || outer_corners == 2);
  }
  double total = 0;
  // Ring triangles come in either winding, so magnitudes are added. A signed sum would let them
  // cancel.
  for (const Poly& tri : tris) total += std::fabs(area(tri));
  EXPECT_NEAR(total, 50 - 1, 1e-5);
  int cover;
  ASSERT_TRUE(coverage(tris, 2.3f, 2.6f, &cover));
  EXPECT_EQ(cover, 0);
  qGeoRingFree(r);
}

TEST(TriangulateRing, NeverCoversATriangularHoleAndSetsItsHeightsFromTheOuterPlane) {
  // h = 2 + a - b over the outer square.
  Poly outer = {{0, 0, 2}, {10, 0, 12}, {10, 10, 2}, {0, 10, -8}};
  // The heights of 99 are there to be overwritten: the call writes the outer plane's height into
  // the caller's hole points. The corner (5, 6), for example, becomes 2 + 5 - 6 = 1.
  Poly hole = {{4, 4, 99}, {6, 4, 99}, {5, 6, 99}};
  QGeoRing* r = qGeoTriangulateRing(4, outer.data(), 3, hole.data());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->count, 4 + 3);
  for (const WeilerPoint& q : hole) EXPECT_NEAR(q.h, 2 + q.a - q.b, 1e-4);
  std::vector<Poly> tris = ringOf(r);
  for (const Poly& tri : tris) EXPECT_FALSE(hasCorners(tri, hole));
  int cover;
  ASSERT_TRUE(coverage(tris, 5, 4.5f, &cover));
  EXPECT_EQ(cover, 0);
  qGeoRingFree(r);
}

TEST(TriangulateRing, RandomHolesInRandomPolygonsAreRingedExactly) {
  qUtlSRand(99);
  int full = 0;
  for (int iter = 0; iter < 300; ++iter) {
    Poly outer = randomStar(0, 0, 3 + qUtlRand() % 12, 12, 20);
    Poly inner = randomStar(static_cast<float>(qUtlRand() % 5) - 2, static_cast<float>(qUtlRand() % 5) - 2,
                            3 + qUtlRand() % 10, 2, 5);
    // Every second hole is clockwise, since the two contours may turn the same way or opposite
    // ways.
    if (iter % 2) std::reverse(inner.begin(), inner.end());
    SCOPED_TRACE(::testing::Message() << "iteration " << iter);
    QGeoRing* r = qGeoTriangulateRing(static_cast<int>(outer.size()), outer.data(), static_cast<int>(inner.size()),
                                      inner.data());
    if (!r) continue;  // a vertex of the outline sees none of the hole: reported, refused
    ++full;
    std::vector<Poly> tris = ringOf(r);
    EXPECT_EQ(r->count, static_cast<int32_t>(outer.size() + inner.size()));
    int cover;
    for (int k = 0; k < 40; ++k) {
      float a = -20 + 40 * static_cast<float>(qUtlRand()) / static_cast<float>(QUTL_RAND_MAX);
      float b = -20 + 40 * static_cast<float>(qUtlRand()) / static_cast<float>(QUTL_RAND_MAX);
      if (!coverage(tris, a, b, &cover)) continue;
      // weilerPointInPolygon gives 1 inside and -1 outside, so a ring point is inside the outline
      // and outside the hole.
      bool in_ring = weilerPointInPolygon(a, b, outer.data(), static_cast<int>(outer.size())) == 1 &&
                     weilerPointInPolygon(a, b, inner.data(), static_cast<int>(inner.size())) == -1;
      // Triangles come in either winding: count coverage by magnitude.
      EXPECT_EQ(std::abs(cover) > 0, in_ring) << a << "," << b;
    }
    qGeoRingFree(r);
  }
  // Refused rings are skipped above, so this bound keeps the test from passing with hardly a ring
  // examined.
  EXPECT_GT(full, 200);
}

// Rings where a point lies in line with another point's bridge: a bridge
// through it would run along the edges there and leave a triangle out.
struct InLineRing {
  const char* name;
  Poly outer, hole;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name for the parameter
// instead of the struct's bytes.
void PrintTo(const InLineRing& c, std::ostream* os) { *os << c.name; }

class TriangulateRingInLine : public ::testing::TestWithParam<InLineRing> {};

TEST_P(TriangulateRingInLine, GivesEveryTriangleOfTheRingWithNoPointOnASide) {
  const InLineRing& c = GetParam();
  // The call writes heights into the hole, so it gets a copy; the parameter is const and has to
  // stay as it was.
  Poly hole = c.hole;
  const int n = static_cast<int>(c.outer.size()), m = static_cast<int>(hole.size());
  QGeoRing* r = qGeoTriangulateRing(n, c.outer.data(), m, hole.data());
  ASSERT_NE(r, nullptr);
  // A ring of n + m points with one hole is n + m triangles.
  EXPECT_EQ(r->count, n + m);
  const std::vector<Poly> tris = ringOf(r);
  qGeoRingFree(r);
  Poly all = c.outer;
  all.insert(all.end(), hole.begin(), hole.end());
  double total = 0;
  for (const Poly& tri : tris) {
    // A bridge running along points in line would give a triangle with no area. The count alone
    // would not reveal it.
    EXPECT_GT(std::fabs(area(tri)), 1e-3) << tri[0].a << "," << tri[0].b << " " << tri[1].a << "," << tri[1].b;
    total += std::fabs(area(tri));
    for (size_t k = 0; k < 3; ++k) {
      const WeilerPoint &p = tri[k], &q = tri[(k + 1) % 3];
      // Corners of both contours are tried against each side. onSegment excludes the ends, so a
      // triangle's own corners do not count, but any other point on the side would leave a
      // neighbour meeting it in mid-edge.
      for (const WeilerPoint& x : all)
        EXPECT_FALSE(onSegment(p, q, x)) << x.a << "," << x.b << " on the side " << p.a << "," << p.b << " " << q.a
                                         << "," << q.b;
    }
  }
  const double want = std::fabs(area(c.outer)) - std::fabs(area(hole));
  EXPECT_NEAR(total, want, 1e-5 * want);
  // Sampled points of the ring are covered once, those of the hole not at all.
  float lo_a = c.outer[0].a, hi_a = lo_a, lo_b = c.outer[0].b, hi_b = lo_b;
  for (const WeilerPoint& p : c.outer) {
    lo_a = std::fmin(lo_a, p.a), hi_a = std::fmax(hi_a, p.a);
    lo_b = std::fmin(lo_b, p.b), hi_b = std::fmax(hi_b, p.b);
  }
  int wrong = 0;
  for (int i = 0; i < 23; ++i)
    for (int j = 0; j < 23; ++j) {
      // The uneven offsets keep samples off the whole-number lines on which many of these edges
      // lie, where coverage() would decline them.
      const float a = lo_a + (hi_a - lo_a) * (static_cast<float>(i) + 0.37f) / 23;
      const float b = lo_b + (hi_b - lo_b) * (static_cast<float>(j) + 0.61f) / 23;
      int cover;
      if (!coverage(tris, a, b, &cover)) continue;
      const bool in_ring = weilerPointInPolygon(a, b, c.outer.data(), n) == 1 &&
                           weilerPointInPolygon(a, b, hole.data(), m) == -1;
      // The increment runs just for a mismatch, so the first bad sample is printed with its
      // position and the rest are merely counted.
      if (std::abs(cover) != (in_ring ? 1 : 0) && wrong++ == 0) ADD_FAILURE() << a << "," << b << " covered " << cover;
    }
  EXPECT_EQ(wrong, 0);
}

// The alignments can be read from the coordinates. In the first case (0, 6) is level with the
// hole's top edge at b = 6; in the second (0, 0) looks along the diagonal through (4, 4) and (6,
// 6); in the third the hole's corner (6, 8) continues the outer edge at a = 6.
INSTANTIATE_TEST_SUITE_P(
    Cases, TriangulateRingInLine,
    ::testing::Values(
        InLineRing{"an_outer_corner_in_line_with_an_edge_of_the_hole",
                   {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 6, 0}}, rect(4, 4, 6, 6)},
        InLineRing{"an_outer_corner_in_line_with_a_diagonal_of_the_hole", rect(0, 0, 10, 10), rect(4, 4, 6, 6)},
        InLineRing{"a_corner_of_the_hole_in_line_with_an_outer_edge",
                   {{6, 12, 0}, {6, 10, 0}, {0, 10, 0}, {0, 0, 0}, {12, 0, 0}, {12, 12, 0}},
                   {{6, 4, 0}, {8, 6, 0}, {6, 8, 0}, {4, 6, 0}}},
        // The second of two craters level with each other, inside a triangle
        // of the ring around the first: the top of its rim is in line with
        // the first rim's corner.
        InLineRing{"a_crater_rim_in_line_with_the_corner_of_its_triangle",
                   {{100, 100, 100}, {34.3388367f, 59.0096893f, 100}, {100, 0, 100}},
                   {{61.498558f, 40, 100},
                    {69.3168716f, 43.7651024f, 100},
                    {71.2478333f, 52.2252083f, 100},
                    {65.8373947f, 59.0096893f, 100},
                    {57.1597214f, 59.0096893f, 100},
                    {51.749279f, 52.2252121f, 100},
                    {53.6802406f, 43.7651024f, 100}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Both refusals are judged by the null result. The capture keeps their messages out of the test
// output, and the wording is not checked.
TEST(TriangulateRing, RefusesShortAndOversizedRings) {
  Poly tri = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
  Poly two = {{1, 1, 0}, {2, 1, 0}};
  std::vector<WeilerPoint> big(QGEO_RING_MAX_POINTS, WeilerPoint{1, 1, 0});
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(qGeoTriangulateRing(3, tri.data(), 2, two.data()), nullptr);
  EXPECT_EQ(qGeoTriangulateRing(3, tri.data(), QGEO_RING_MAX_POINTS, big.data()), nullptr);
  ::testing::internal::GetCapturedStderr();
}

TEST(GeoPlane, NewellPlaneGivesEachPointItsHeight) {
  // h = 3 + 0.5 a - 2 b, a non-convex outline.
  Poly p = {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {2, 1, 0}, {0, 3, 0}};
  for (WeilerPoint& q : p) q.h = 3 + 0.5f * q.a - 2 * q.b;
  QGeoPlane plane = qGeoPlaneOf(static_cast<int>(p.size()), p.data());
  // The plane satisfies a*x + b*y + h*z + d = 0 with z the height, so the height comes from
  // dividing by h. At (4, 3) the expected value is 3 + 2 - 6 = -1. The scale of the normal
  // cancels, so its approximate length does no harm here.
  for (const WeilerPoint& q : p) EXPECT_NEAR(-(plane.a * q.a + plane.b * q.b + plane.d) / plane.h, q.h, 1e-4);
  EXPECT_GT(plane.h, 0);  // anticlockwise: the normal points up the height axis
  // The fast square root: near unit length, not exactly.
  EXPECT_NEAR(plane.a * plane.a + plane.b * plane.b + plane.h * plane.h, 1, 0.1);

  // Collinear points define no plane, and the result is zero in all four fields rather than a
  // division by a zero length. The height formula above cannot be used on it.
  Poly line = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
  QGeoPlane zero = qGeoPlaneOf(3, line.data());
  EXPECT_EQ(zero.a, 0);
  EXPECT_EQ(zero.b, 0);
  EXPECT_EQ(zero.h, 0);
  EXPECT_EQ(zero.d, 0);
}

TEST(GeoWinding, KeepsPositiveTrianglesAndTurnsTheOthersRoundPointZero) {
  Poly ccw = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  // The first three points turn clockwise, and the heights 1 to 4 serve as labels that show where
  // each point ends up.
  Poly cw = {{0, 0, 1}, {0, 1, 2}, {1, 0, 3}, {1, -1, 4}};
  EXPECT_EQ(qGeoTriangleWinding(3, ccw.data(), 0), 1);
  EXPECT_EQ(qGeoTriangleWinding(4, cw.data(), 0), 0);
  EXPECT_EQ(cw[1].h, 2);  // unchanged without fix
  // With the fix flag set, point 0 stays and the others are reversed in place, heights included:
  // 1, 2, 3, 4 becomes 1, 4, 3, 2. The result reports the winding after the turn, so the later
  // call without the flag also gives 1.
  EXPECT_EQ(qGeoTriangleWinding(4, cw.data(), 1), 1);
  EXPECT_EQ(cw[0].h, 1);
  EXPECT_EQ(cw[1].h, 4);
  EXPECT_EQ(cw[2].h, 3);
  EXPECT_EQ(cw[3].h, 2);
  EXPECT_EQ(qGeoTriangleWinding(4, cw.data(), 0), 1);
}

}  // namespace
