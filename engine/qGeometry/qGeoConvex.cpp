// Convexify, the leftmost-vertex triangulator, the ring triangulation around
// a hole, the Newell plane and the winding fix.
#include "qGeometry/qGeoConvex.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "qMath/qMath.h"

namespace {

// A vertex this close to the diagonal (u, w) of the leftmost corner counts
// as lying on it: clipped ground pieces carry crossing points on their edges.
constexpr double kOnDiagonal = 1e-4;
// Triangles of less area are slivers, not pieces.
constexpr double kMinArea = 1e-7;

double orient(const WeilerPoint& p, const WeilerPoint& q, const WeilerPoint& r) {
  return (static_cast<double>(q.a) - p.a) * (static_cast<double>(r.b) - p.b) -
         (static_cast<double>(q.b) - p.b) * (static_cast<double>(r.a) - p.a);
}

// Whether the direction from the polygon's vertex at `at` towards p lies
// within its interior angle (prev, at, next), for a polygon of winding sign s.
bool inCone(const WeilerPoint& prev, const WeilerPoint& at, const WeilerPoint& next, const WeilerPoint& p, double s) {
  if (s * orient(prev, at, next) >= 0)  // convex corner
    return s * orient(at, p, prev) > 0 && s * orient(p, at, next) > 0;
  return !(s * orient(at, p, next) >= 0 && s * orient(p, at, prev) >= 0);
}

}  // namespace

void qGeoPiecesFree(QGeoPieces* pieces) { delete pieces; }
void qGeoTrianglesFree(QGeoTriangles* triangles) { delete triangles; }
void qGeoRingFree(QGeoRing* ring) { delete ring; }

// The leftmost vertex v of a simple polygon is convex. When no other vertex
// lies in the triangle (u, v, w) of its neighbours, that triangle is an ear;
// otherwise the vertex in it farthest from the line (u, w) sees v, and the
// diagonal to it splits the polygon in two. Vertices on (u, w) itself count,
// so that no ear is cut whose long side runs through one.
QGeoTriangles* TRIANGULATE(int n, const WeilerPoint* points, const int32_t* entries, int with_texture) {
  if (n < 3 || !points) {
    std::fprintf(stderr, "Error in TRIANGULATE: only %d verts received\n", n);
    return nullptr;
  }
  const int stride = with_texture ? 2 : 1;
  auto* out = new QGeoTriangles{0, stride, {}};
  out->entries.reserve(static_cast<size_t>(n - 2) * 3 * static_cast<size_t>(stride));
  // Polygons are lists of vertex numbers 0 .. n-1; the entries go out at the end.
  std::vector<std::vector<int>> work(1);
  for (int i = 0; i < n; ++i) work[0].push_back(i);
  if (entries)
    for (int i = 0; i < n; ++i)
      if (entries[i * stride] < 0) {
        std::fprintf(stderr, "%s %d: TRIANGULATE: bad vertex entry %d\n", __FILE__, __LINE__, entries[i * stride]);
        delete out;
        return nullptr;
      }
  auto at = [&](int vertex) -> const WeilerPoint& {
    return points[entries ? entries[vertex * stride] : vertex];
  };
  auto emit = [&](int x, int y, int z) {
    for (int vertex : {x, y, z})
      for (int k = 0; k < stride; ++k)
        out->entries.push_back(entries ? entries[vertex * stride + k] : (k == 0 ? vertex : 0));
    ++out->count;
  };
  double whole = 0;
  for (int i = 0; i < n; ++i) whole += orient(at(0), at(i), at((i + 1) % n));
  const double s = whole < 0 ? -1 : 1;

  while (!work.empty()) {
    std::vector<int> poly = std::move(work.back());
    work.pop_back();
    const int m = static_cast<int>(poly.size());
    if (m == 3) {
      emit(poly[0], poly[1], poly[2]);
      continue;
    }
    int vi = 0;
    for (int i = 1; i < m; ++i) {
      const WeilerPoint &p = at(poly[static_cast<size_t>(i)]), &q = at(poly[static_cast<size_t>(vi)]);
      if (p.a < q.a || (p.a == q.a && p.b < q.b)) vi = i;
    }
    const int ui = (vi + m - 1) % m, wi = (vi + 1) % m;
    const WeilerPoint &u = at(poly[static_cast<size_t>(ui)]), &v = at(poly[static_cast<size_t>(vi)]),
                      &w = at(poly[static_cast<size_t>(wi)]);
    const double t = orient(u, v, w) < 0 ? -1 : 1;
    const double uw = std::hypot(static_cast<double>(w.a) - u.a, static_cast<double>(w.b) - u.b);
    const float lo = std::min({u.b, v.b, w.b}), hi = std::max({u.b, v.b, w.b});
    // The best candidate: farthest from (u, w); among equals, one that sees v
    // (a pinched contour visits a point twice), then the nearest to v.
    int best = -1;
    double best_far = 0, best_dist = std::numeric_limits<double>::infinity();
    bool best_sees = false;
    for (int i = 0; i < m; ++i) {
      if (i == ui || i == vi || i == wi) continue;
      const WeilerPoint& c = at(poly[static_cast<size_t>(i)]);
      if (c.b < lo || c.b > hi) continue;
      double far = t * orient(w, u, c);
      if (!(t * orient(u, v, c) > 0 && t * orient(v, w, c) > 0 && far >= -kOnDiagonal * uw)) continue;
      far = std::max(far, 0.0);
      bool sees = inCone(at(poly[static_cast<size_t>((i + m - 1) % m)]), c, at(poly[static_cast<size_t>((i + 1) % m)]),
                         v, s);
      double dist = (static_cast<double>(c.a) - v.a) * (static_cast<double>(c.a) - v.a) +
                    (static_cast<double>(c.b) - v.b) * (static_cast<double>(c.b) - v.b);
      bool better = best < 0 || sees > best_sees ||
                    (sees == best_sees && (far > best_far || (far == best_far && dist < best_dist)));
      if (better) {
        best = i;
        best_far = far;
        best_dist = dist;
        best_sees = sees;
      }
    }
    std::vector<int> first, second;
    if (best < 0) {
      first = {poly[static_cast<size_t>(ui)], poly[static_cast<size_t>(vi)], poly[static_cast<size_t>(wi)]};
      for (int i = 0; i < m; ++i)
        if (i != vi) second.push_back(poly[static_cast<size_t>(i)]);
    } else {
      for (int i = vi;; i = (i + 1) % m) {
        first.push_back(poly[static_cast<size_t>(i)]);
        if (i == best) break;
      }
      for (int i = best;; i = (i + 1) % m) {
        second.push_back(poly[static_cast<size_t>(i)]);
        if (i == vi) break;
      }
    }
    // Both parts share the diagonal's two ends and nothing else.
    const size_t sizes = first.size() + second.size();
    if (first.size() == 3 && sizes != static_cast<size_t>(m) + 2) {
      std::fprintf(stderr, "Error in recursive triangulate 1\n");
      delete out;
      return nullptr;
    }
    if (second.size() == 3 && sizes != static_cast<size_t>(m) + 2) {
      std::fprintf(stderr, "Error in recursive triangulate 2\n");
      delete out;
      return nullptr;
    }
    if (first.size() < 3 || first.size() >= static_cast<size_t>(m)) {
      std::fprintf(stderr, "Error in recursive triangulate 3\n");
      delete out;
      return nullptr;
    }
    if (second.size() < 3 || second.size() >= static_cast<size_t>(m)) {
      std::fprintf(stderr, "Error in recursive triangulate 4\n");
      delete out;
      return nullptr;
    }
    work.push_back(std::move(second));
    work.push_back(std::move(first));
  }
  return out;
}

QGeoPieces* convexify(const std::vector<WeilerContour>& table, int point_count, const WeilerPoint* points) {
  if (point_count <= 0 || !points) {
    std::fprintf(stderr, "convexify(): One or more inputs are null\n");
    return nullptr;
  }
  auto* out = new QGeoPieces{0, {}, 0, {}};
  auto piece = [&](std::initializer_list<WeilerPoint> corners) {
    out->pieces.push_back({static_cast<int32_t>(corners.size()), static_cast<int32_t>(out->points.size())});
    for (const WeilerPoint& p : corners) out->points.insert(out->points.end(), {p.a, p.b, p.h});
  };
  std::vector<WeilerPoint> c;
  for (const WeilerContour& contour : table) {
    if (contour.point_count < 3) continue;
    if (contour.first < 0 || contour.first > point_count || contour.point_count > point_count - contour.first) {
      std::fprintf(stderr, "%s %d: convexify(): contour outside its %d points\n", __FILE__, __LINE__, point_count);
      delete out;
      return nullptr;
    }
    c.assign(points + contour.first, points + contour.first + contour.point_count);
    // The corner rule below and the triangles' orientation assume positive winding.
    if (weilerSignedArea(c.data(), static_cast<int>(c.size())) < 0) std::reverse(c.begin() + 1, c.end());
    const int n = static_cast<int>(c.size());
    // A piece of no positive area covers nothing.
    auto triangle = [&](int x, int y, int z) {
      const WeilerPoint &p = c[static_cast<size_t>(x)], &q = c[static_cast<size_t>(y)], &r = c[static_cast<size_t>(z)];
      if (orient(p, q, r) > 2 * kMinArea) piece({p, q, r});
    };
    if (n == 3) {
      triangle(0, 1, 2);
    } else if (n == 4) {
      int wrong = -1;
      for (int j = 0; j < 4 && wrong < 0; ++j) {
        const WeilerPoint &p = c[static_cast<size_t>(j)], &q = c[static_cast<size_t>((j + 1) % 4)],
                          &r = c[static_cast<size_t>((j + 2) % 4)];
        if ((r.a - p.a) * (q.b - p.b) - (q.a - p.a) * (r.b - p.b) > 0) wrong = j;
      }
      if (wrong < 0) {
        if (weilerSignedArea(c.data(), 4) > kMinArea) piece({c[0], c[1], c[2], c[3]});
      } else if ((wrong + 1) % 2 == 1) {
        triangle(0, 1, 3);
        triangle(1, 2, 3);
      } else {
        triangle(0, 1, 2);
        triangle(0, 2, 3);
      }
    } else {
      QGeoTriangles* tri = TRIANGULATE(n, c.data(), nullptr, 0);
      if (!tri) {
        delete out;
        return nullptr;
      }
      for (int t = 0; t < tri->count; ++t) {
        // Collinear runs of the contour may leave slivers.
        triangle(tri->entries[static_cast<size_t>(t) * 3], tri->entries[static_cast<size_t>(t) * 3 + 1],
                 tri->entries[static_cast<size_t>(t) * 3 + 2]);
      }
      qGeoTrianglesFree(tri);
    }
  }
  out->piece_count = static_cast<int32_t>(out->pieces.size());
  out->value_count = static_cast<int32_t>(out->points.size());
  return out;
}

QGeoPlane qGeoPlaneOf(int count, const WeilerPoint* p) {
  QGeoPlane plane = {0, 0, 0, 0};
  if (count <= 0 || !p) return plane;
  float na = 0, nb = 0, nh = 0, ca = 0, cb = 0, ch = 0;
  for (int i = 0; i < count; ++i) {
    const WeilerPoint &u = p[i], &v = p[(i + 1) % count];
    na += (u.b - v.b) * (u.h + v.h);
    nb += (u.h - v.h) * (u.a + v.a);
    nh += (u.a - v.a) * (u.b + v.b);
    ca += u.a;
    cb += u.b;
    ch += u.h;
  }
  float len2 = na * na + nb * nb + nh * nh;
  if (len2 == 0) return plane;
  float len = qMthFastSqrt(len2);
  plane.a = na / len;
  plane.b = nb / len;
  plane.h = nh / len;
  float inv = 1.0f / static_cast<float>(count);
  plane.d = -(plane.a * ca * inv + plane.b * cb * inv + plane.h * ch * inv);
  return plane;
}

int qGeoTriangleWinding(int count, WeilerPoint* points, int fix) {
  if (count < 3 || !points) return 0;
  if (orient(points[0], points[1], points[2]) > 0) return 1;
  if (!fix) return 0;
  std::reverse(points + 1, points + count);
  return 1;
}

namespace {

// Whether the open segments pq and rs cross at one point inside both.
bool properlyCross(const WeilerPoint& p, const WeilerPoint& q, const WeilerPoint& r, const WeilerPoint& s) {
  double d1 = orient(p, q, r), d2 = orient(p, q, s), d3 = orient(r, s, p), d4 = orient(r, s, q);
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// Whether q lies on the segment from p to r: near enough to its line that
// (p, r, q) would be a sliver, and strictly between its ends.
bool onSegment(const WeilerPoint& p, const WeilerPoint& r, const WeilerPoint& q) {
  if (std::fabs(orient(p, r, q)) > 2 * kMinArea) return false;
  const double da = static_cast<double>(r.a) - p.a, db = static_cast<double>(r.b) - p.b;
  const double along = (static_cast<double>(q.a) - p.a) * da + (static_cast<double>(q.b) - p.b) * db;
  return along > 0 && along < da * da + db * db;
}

}  // namespace

// Every outer boundary edge, inner boundary edge and bridge between the two
// that crosses nothing accepted before it and runs through no other point;
// then each triangle of three such edges that spans both contours and holds
// no other vertex, as long as its edges may still border one (a boundary
// edge one triangle, a bridge two).
QGeoRing* qGeoTriangulateRing(int n, const WeilerPoint* outer, int m, WeilerPoint* inner) {
  if (n < 3 || m < 3 || !outer || !inner || n + m > QGEO_RING_MAX_POINTS) {
    std::fprintf(stderr, "%s %d: qGeoTriangulateRing: bad ring of %d outer and %d inner points\n", __FILE__, __LINE__,
                 n, m);
    return nullptr;
  }
  QGeoPlane plane = qGeoPlaneOf(n, outer);
  if (plane.h != 0)
    for (int j = 0; j < m; ++j) inner[j].h = -(plane.a * inner[j].a + plane.b * inner[j].b + plane.d) / plane.h;

  const int total = n + m;
  std::vector<WeilerPoint> pts(outer, outer + n);
  pts.insert(pts.end(), inner, inner + m);
  std::vector<int8_t> count(static_cast<size_t>(total) * static_cast<size_t>(total), 0);
  std::vector<std::pair<int, int>> accepted;
  auto edge = [&](int x, int y) -> int8_t& { return count[static_cast<size_t>(x) * static_cast<size_t>(total) + static_cast<size_t>(y)]; };
  auto accept = [&](int x, int y, int8_t uses) {
    edge(x, y) = edge(y, x) = uses;
    accepted.push_back({x, y});
  };
  for (int i = 0; i < n; ++i) accept(i, (i + 1) % n, 1);
  for (int j = 0; j < m; ++j) accept(n + j, n + (j + 1) % m, 1);
  for (int i = 0; i < n; ++i)
    for (int j = n; j < total; ++j) {
      if (edge(i, j) != 0) continue;
      // A bridge through another point (an outer corner in line with an
      // edge of the hole) runs along the edges at that point: the triangle
      // between them has no area, and the one beside it carries the point
      // on its side, so the ring comes out a triangle short.
      bool crosses = false;
      for (int k = 0; k < total && !crosses; ++k)
        crosses = k != i && k != j &&
                  onSegment(pts[static_cast<size_t>(i)], pts[static_cast<size_t>(j)], pts[static_cast<size_t>(k)]);
      for (size_t k = 0; k < accepted.size() && !crosses; ++k)
        crosses = properlyCross(pts[static_cast<size_t>(i)], pts[static_cast<size_t>(j)],
                                pts[static_cast<size_t>(accepted[k].first)], pts[static_cast<size_t>(accepted[k].second)]);
      if (!crosses) accept(i, j, 2);
    }

  auto* ring = new QGeoRing{0, {}};
  std::vector<int> around;
  double covered = 0;
  for (int i = 0; i < total; ++i) {
    around.clear();
    for (int k = 0; k < total; ++k)
      if (k != i && edge(i, k) > 0) around.push_back(k);
    for (size_t x = 0; x < around.size(); ++x)
      for (size_t y = 0; y < around.size(); ++y) {
        const int b = around[x], c = around[y];
        if (b == c || edge(i, b) <= 0 || edge(i, c) <= 0 || edge(b, c) <= 0) continue;
        // Three outer points are the polygon itself, three inner ones the hole.
        if ((i < n) == (b < n) && (b < n) == (c < n)) continue;
        const WeilerPoint &pb = pts[static_cast<size_t>(b)], &pc = pts[static_cast<size_t>(c)],
                          &pi = pts[static_cast<size_t>(i)];
        double twice = orient(pb, pc, pi);
        if (std::fabs(twice) <= 2 * kMinArea) continue;
        const double s = twice < 0 ? -1 : 1;
        bool empty = true;
        for (int k = 0; k < total && empty; ++k) {
          if (k == i || k == b || k == c) continue;
          const WeilerPoint& q = pts[static_cast<size_t>(k)];
          empty = !(s * orient(pb, pc, q) > 0 && s * orient(pc, pi, q) > 0 && s * orient(pi, pb, q) > 0);
        }
        if (!empty) continue;
        ring->points.insert(ring->points.end(), {pb, pc, pi});
        ++ring->count;
        covered += std::fabs(twice) / 2;
        --edge(i, b), --edge(b, i), --edge(i, c), --edge(c, i), --edge(b, c), --edge(c, b);
      }
  }
  const double want = std::fabs(weilerSignedArea(outer, n)) - std::fabs(weilerSignedArea(inner, m));
  if (std::fabs(covered - want) > 1e-4 * std::max(1.0, std::fabs(weilerSignedArea(outer, n)))) {
    std::fprintf(stderr, "%s %d: qGeoTriangulateRing: triangles cover %g of a ring of %g\n", __FILE__, __LINE__,
                 covered, want);
    delete ring;
    return nullptr;
  }
  return ring;
}
