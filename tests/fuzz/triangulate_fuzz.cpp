// The triangulators on arbitrary polygons of a small grid (collinear runs,
// repeated points, self-crossings, zero areas): TRIANGULATE always gives
// n - 2 triangles of its vertices whose signed areas add up to the
// polygon's, convexify only convex pieces of positive winding, and the ring
// triangulation either refuses or covers exactly the ring, never the hole,
// with no bridge from the outline to the hole running through a point.
//
// Input: whitespace is skipped; of every other byte the low four bits are a
// value. The first value is the outer polygon's point count for the ring
// (0: no ring), the rest are (a, b) pairs, the outer polygon first, then the
// inner one; TRIANGULATE and convexify take all the points as one polygon.
#include <cmath>
#include <cstdint>
#include <vector>

#include "qGeometry/qGeoConvex.h"

namespace {

void check(bool holds) {
  if (!holds) __builtin_trap();
}

double orient(const WeilerPoint& p, const WeilerPoint& q, const WeilerPoint& r) {
  return (static_cast<double>(q.a) - p.a) * (static_cast<double>(r.b) - p.b) -
         (static_cast<double>(q.b) - p.b) * (static_cast<double>(r.a) - p.a);
}

void checkTriangulate(const std::vector<WeilerPoint>& p) {
  const int n = static_cast<int>(p.size());
  QGeoTriangles* t = TRIANGULATE(n, p.data(), nullptr, 0);
  if (n < 3) {
    check(t == nullptr);
    return;
  }
  check(t != nullptr && t->count == n - 2 && t->stride == 1);
  check(t->entries.size() == static_cast<size_t>(t->count) * 3);
  double sum = 0;
  for (int i = 0; i < t->count; ++i) {
    const int32_t* e = &t->entries[static_cast<size_t>(i) * 3];
    for (int k = 0; k < 3; ++k) check(e[k] >= 0 && e[k] < n);
    sum += orient(p[static_cast<size_t>(e[0])], p[static_cast<size_t>(e[1])], p[static_cast<size_t>(e[2])]) / 2;
  }
  check(std::fabs(sum - weilerSignedArea(p.data(), n)) < 1e-6 * (1 + std::fabs(sum)));
  qGeoTrianglesFree(t);

  std::vector<WeilerContour> table = {{n, 0}};
  QGeoPieces* pieces = convexify(table, n, p.data());
  check(pieces != nullptr && pieces->piece_count == static_cast<int32_t>(pieces->pieces.size()));
  check(pieces->value_count == static_cast<int32_t>(pieces->points.size()));
  for (const QGeoPiece& piece : pieces->pieces) {
    check(piece.point_count == 3 || piece.point_count == 4);
    check(piece.first >= 0 && static_cast<size_t>(piece.first) + static_cast<size_t>(piece.point_count) * 3 <=
                                  pieces->points.size());
    std::vector<WeilerPoint> q;
    for (int k = 0; k < piece.point_count; ++k) {
      const float* v = &pieces->points[static_cast<size_t>(piece.first) + static_cast<size_t>(k) * 3];
      q.push_back({v[0], v[1], v[2]});
    }
    check(weilerSignedArea(q.data(), piece.point_count) > 0);
    for (int k = 0; k < piece.point_count; ++k)
      check(orient(q[static_cast<size_t>(k)], q[static_cast<size_t>((k + 1) % piece.point_count)],
                   q[static_cast<size_t>((k + 2) % piece.point_count)]) >= 0);
  }
  qGeoPiecesFree(pieces);
}

void checkRing(const std::vector<WeilerPoint>& outer, std::vector<WeilerPoint> inner) {
  const int n = static_cast<int>(outer.size()), m = static_cast<int>(inner.size());
  QGeoRing* r = qGeoTriangulateRing(n, outer.data(), m, inner.data());
  if (!r) return;
  check(n >= 3 && m >= 3);
  check(r->points.size() == static_cast<size_t>(r->count) * 3);
  auto from = [](const std::vector<WeilerPoint>& side, const WeilerPoint& q) {
    for (const WeilerPoint& s : side)
      if (s.a == q.a && s.b == q.b) return true;
    return false;
  };
  double covered = 0;
  for (int i = 0; i < r->count; ++i) {
    const WeilerPoint* t = &r->points[static_cast<size_t>(i) * 3];
    int outer_corners = 0, inner_corners = 0;
    for (int k = 0; k < 3; ++k) {
      check(std::isfinite(t[k].h));
      outer_corners += from(outer, t[k]);
      inner_corners += from(inner, t[k]);
    }
    // Never the outer polygon or the hole itself (points both share are either).
    check((outer_corners < 3 || inner_corners > 0) && (inner_corners < 3 || outer_corners > 0));
    // A side from a point of the outline only to one of the hole only is a
    // bridge, and no bridge runs through another point.
    for (int k = 0; k < 3; ++k) {
      const WeilerPoint &p = t[k], &q = t[(k + 1) % 3];
      const bool p_out = from(outer, p) && !from(inner, p), p_in = from(inner, p) && !from(outer, p);
      const bool q_out = from(outer, q) && !from(inner, q), q_in = from(inner, q) && !from(outer, q);
      if (!((p_out && q_in) || (p_in && q_out))) continue;
      const double da = static_cast<double>(q.a) - p.a, db = static_cast<double>(q.b) - p.b;
      auto through = [&](const WeilerPoint& x) {
        const double along = (static_cast<double>(x.a) - p.a) * da + (static_cast<double>(x.b) - p.b) * db;
        return orient(p, q, x) == 0 && along > 0 && along < da * da + db * db;
      };
      for (const WeilerPoint& x : outer) check(!through(x));
      for (const WeilerPoint& x : inner) check(!through(x));
    }
    covered += std::fabs(orient(t[0], t[1], t[2])) / 2;
  }
  double want = std::fabs(weilerSignedArea(outer.data(), n)) - std::fabs(weilerSignedArea(inner.data(), m));
  check(std::fabs(covered - want) <= 1e-4 * std::fmax(1.0, std::fabs(weilerSignedArea(outer.data(), n))) + 1e-9);
  // Every outer point has h = a - b, and so has the plane the inner points take.
  QGeoPlane plane = qGeoPlaneOf(n, outer.data());
  if (std::fabs(plane.h) > 0.1f)
    for (const WeilerPoint& q : inner) check(std::fabs(q.h - (q.a - q.b)) < 1e-3f);
  qGeoRingFree(r);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<int> values;
  for (size_t i = 0; i < size && values.size() < 121; ++i) {
    uint8_t c = data[i];
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
    values.push_back(c & 15);
  }
  if (values.empty()) return 0;
  const size_t outer_count = static_cast<size_t>(values[0]);
  std::vector<WeilerPoint> all, outer, inner;
  for (size_t i = 1; i + 1 < values.size(); i += 2) {
    WeilerPoint p = {static_cast<float>(values[i]), static_cast<float>(values[i + 1]),
                     static_cast<float>(values[i] - values[i + 1])};
    all.push_back(p);
    (outer.size() < outer_count ? outer : inner).push_back(p);
  }
  checkTriangulate(all);
  if (outer_count > 0) checkRing(outer, inner);
  return 0;
}
