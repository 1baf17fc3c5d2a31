// What the geometry tests share: polygons in the ground plane, their areas,
// and random simple polygons on a small grid, where collinear runs, reflex
// corners and points on other edges are frequent.
#pragma once
#include <cmath>
#include <vector>

#include "qGeometry/qGeoWeiler.h"
#include "qUtil/qUtlRandom.h"

namespace geo_test {

using Poly = std::vector<WeilerPoint>;

inline Poly rect(float a0, float b0, float a1, float b1, float h = 0) {
  return {{a0, b0, h}, {a1, b0, h}, {a1, b1, h}, {a0, b1, h}};
}

inline double area(const Poly& p) { return weilerSignedArea(p.data(), static_cast<int>(p.size())); }

inline double orient(const WeilerPoint& p, const WeilerPoint& q, const WeilerPoint& r) {
  return (static_cast<double>(q.a) - p.a) * (static_cast<double>(r.b) - p.b) -
         (static_cast<double>(q.b) - p.b) * (static_cast<double>(r.a) - p.a);
}

// Whether x lies exactly on the segment pq, strictly between its ends.
inline bool onSegment(const WeilerPoint& p, const WeilerPoint& q, const WeilerPoint& x) {
  const double da = static_cast<double>(q.a) - p.a, db = static_cast<double>(q.b) - p.b;
  const double along = (static_cast<double>(x.a) - p.a) * da + (static_cast<double>(x.b) - p.b) * db;
  return orient(p, q, x) == 0 && along > 0 && along < da * da + db * db;
}

// Convex (collinear corners allowed) and turning anticlockwise.
inline bool convexPositive(const Poly& p) {
  if (area(p) <= 0) return false;
  for (size_t i = 0; i < p.size(); ++i)
    if (orient(p[i], p[(i + 1) % p.size()], p[(i + 2) % p.size()]) < -1e-4) return false;
  return true;
}

// A "skyline" over a baseline: columns of random heights from 1 to `high`,
// anticlockwise, `width` columns wide, every corner on the grid.
inline Poly randomSkyline(int width, int high, float a0 = 0, float b0 = 0) {
  Poly p = {{a0, b0, 0}, {a0 + static_cast<float>(width), b0, 0}};
  for (int col = width; col > 0; --col) {
    float h = static_cast<float>(1 + qUtlRand() % high);
    p.push_back({a0 + static_cast<float>(col), b0 + h, 0});
    p.push_back({a0 + static_cast<float>(col - 1), b0 + h, 0});
  }
  return p;
}

// A star around (ca, cb): anticlockwise, simple, concave at random.
inline Poly randomStar(float ca, float cb, int n, float r0, float r1) {
  Poly p;
  for (int i = 0; i < n; ++i) {
    float angle = 6.2831853f * (static_cast<float>(i) + 0.3f * static_cast<float>(qUtlRand() % 3)) /
                  static_cast<float>(n);
    float radius = r0 + (r1 - r0) * static_cast<float>(qUtlRand()) / static_cast<float>(QUTL_RAND_MAX);
    p.push_back({ca + radius * std::cos(angle), cb + radius * std::sin(angle), 0});
  }
  return p;
}

// How many times the convex pieces cover (a, b), each counted by its
// winding; false when the point lies too close to an edge of one to tell.
inline bool coverage(const std::vector<Poly>& pieces, float a, float b, int* cover) {
  WeilerPoint q = {a, b, 0};
  *cover = 0;
  for (const Poly& t : pieces) {
    const double s = area(t) < 0 ? -1 : 1;
    bool in = true;
    for (size_t i = 0; i < t.size(); ++i) {
      double e = s * orient(t[i], t[(i + 1) % t.size()], q);
      if (std::fabs(e) < 1e-6) return false;
      in = in && e > 0;
    }
    if (in) *cover += static_cast<int>(s);
  }
  return true;
}

// The convex pieces tile the polygon in its winding: every sampled point inside
// it is covered exactly once, every point outside not at all. *bad gets the
// first point that is not, with its cover in h.
inline bool tiles(const Poly& polygon, const std::vector<Poly>& pieces, WeilerPoint* bad) {
  float lo_a = polygon[0].a, hi_a = lo_a, lo_b = polygon[0].b, hi_b = lo_b;
  for (const WeilerPoint& p : polygon) {
    lo_a = std::fmin(lo_a, p.a), hi_a = std::fmax(hi_a, p.a);
    lo_b = std::fmin(lo_b, p.b), hi_b = std::fmax(hi_b, p.b);
  }
  const int once = area(polygon) < 0 ? -1 : 1;
  const int steps = 23;  // prime against the grids of the polygons
  for (int i = 0; i <= steps; ++i)
    for (int j = 0; j <= steps; ++j) {
      float a = lo_a + (hi_a - lo_a) * (static_cast<float>(i) + 0.37f) / steps;
      float b = lo_b + (hi_b - lo_b) * (static_cast<float>(j) + 0.61f) / steps;
      int inside = weilerPointInPolygon(a, b, polygon.data(), static_cast<int>(polygon.size()));
      int cover;
      if (inside == 0 || !coverage(pieces, a, b, &cover)) continue;
      if (cover != (inside == 1 ? once : 0)) {
        *bad = {a, b, static_cast<float>(cover)};
        return false;
      }
    }
  return true;
}

// Sutherland-Hodgman: the part of a subject inside a convex clipper (its
// area, whatever the subject's shape).
inline Poly convexIntersection(Poly subject, const Poly& clipper) {
  double orient_sign = area(clipper) > 0 ? 1 : -1;
  for (size_t i = 0; i < clipper.size() && !subject.empty(); ++i) {
    const WeilerPoint &c0 = clipper[i], &c1 = clipper[(i + 1) % clipper.size()];
    auto side = [&](const WeilerPoint& p) { return orient_sign * orient(c0, c1, p); };
    Poly out;
    for (size_t j = 0; j < subject.size(); ++j) {
      const WeilerPoint &p = subject[j], &q = subject[(j + 1) % subject.size()];
      double sp = side(p), sq = side(q);
      if (sp >= 0) out.push_back(p);
      if ((sp > 0 && sq < 0) || (sp < 0 && sq > 0)) {
        double t = sp / (sp - sq);
        out.push_back({static_cast<float>(p.a + t * (q.a - p.a)), static_cast<float>(p.b + t * (q.b - p.b)), 0});
      }
    }
    subject.swap(out);
  }
  return subject;
}

}  // namespace geo_test
