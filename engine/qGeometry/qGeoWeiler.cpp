// The Weiler-Atherton clipper. Both outlines are cut at every point where
// they meet (crossings, vertices on edges, collinear overlaps, shared
// vertices) into one planar graph; each graph edge knows on which side each
// polygon lies, and the wanted faces are walked off it as closed contours.
#include "qGeometry/qGeoWeiler.h"
#include "qMath/qMath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

namespace {

// Points this close in both a and b are one point.
constexpr float kSnap = 0.001f;
// Region points this close to their successor are dropped at creation.
constexpr float kRegionDrop = 0.01f;
// Beyond this the single-precision arithmetic is moved near the origin.
constexpr float kFar = 65536.0f;
// Contours of less area are slivers of the tolerances, not pieces.
constexpr double kMinArea = 1e-7;

#define WEILER_FAIL(text) std::fprintf(stderr, "%s %d: %s\n", __FILE__, __LINE__, text)

struct Split {
  float t;
  int id;
};

struct GraphEdge {
  int u, v;
  int region_dir;   // +1 the region runs u to v, -1 v to u, 0 not a region edge, 2 both ways
  int subject_dir;  // the same for the subject
};

struct Directed {
  int from, to;
  bool used;
};

bool near(const WeilerPoint& p, const WeilerPoint& q) {
  return std::fabs(p.a - q.a) <= kSnap && std::fabs(p.b - q.b) <= kSnap;
}

void box(const std::vector<WeilerPoint>& p, float out[4]) {
  out[0] = out[2] = p[0].a;
  out[1] = out[3] = p[0].b;
  for (const WeilerPoint& q : p) {
    out[0] = std::min(out[0], q.a);
    out[1] = std::min(out[1], q.b);
    out[2] = std::max(out[2], q.a);
    out[3] = std::max(out[3], q.b);
  }
}

// Drops every point within `tol` of its successor, cyclically.
void dropNear(std::vector<WeilerPoint>& p, float tol) {
  auto close = [tol](const WeilerPoint& x, const WeilerPoint& y) {
    return std::fabs(x.a - y.a) <= tol && std::fabs(x.b - y.b) <= tol;
  };
  std::vector<WeilerPoint> kept;
  for (size_t i = 0; i < p.size(); ++i)
    if (!close(p[i], p[(i + 1) % p.size()])) kept.push_back(p[i]);
  p.swap(kept);
}

float cross(float ax, float ay, float bx, float by) { return ax * by - ay * bx; }

// The parameter of P along AB when P lies within kSnap of the segment's inside.
bool onSegment(const WeilerPoint& p, const WeilerPoint& a, const WeilerPoint& b, float* t) {
  float dx = b.a - a.a, dy = b.b - a.b;
  float len2 = dx * dx + dy * dy;
  if (len2 <= 0) return false;
  float s = ((p.a - a.a) * dx + (p.b - a.b) * dy) / len2;
  if (s <= 0 || s >= 1) return false;
  float dist = std::fabs(cross(dx, dy, p.a - a.a, p.b - a.b)) / std::sqrt(len2);
  if (dist > kSnap) return false;
  *t = s;
  return true;
}

}  // namespace

struct WeilerRegion {
  int mode = 0;
  int orientation = 0;
  std::vector<WeilerPoint> given;   // kept points in the caller's coordinates
  std::vector<WeilerPoint> region;  // translated
  float translation[2] = {0, 0};
  bool translated = false;
  double region_area = 0;

  // Working buffers, reused from clip to clip.
  std::vector<WeilerPoint> subject;
  std::vector<WeilerPoint> verts;
  std::vector<std::vector<Split>> splits;  // region edges, then subject edges
  std::vector<GraphEdge> edges;
  std::vector<Directed> directed;
  std::vector<std::vector<int>> out;
  bool contact = false;
};

double weilerSignedArea(const WeilerPoint* p, int n) {
  double s = 0;
  for (int i = 0, j = n - 1; i < n; j = i++)
    s += static_cast<double>(p[j].a) * p[i].b - static_cast<double>(p[i].a) * p[j].b;
  return s / 2;
}

int weilerPointInPolygon(float pa, float pb, const WeilerPoint* poly, int n) {
  if (!poly || n <= 0) return -1;
  auto sign = [](float d) { return d > 0 ? 1 : (d < 0 ? -1 : 0); };
  const WeilerPoint* prev = &poly[n - 1];
  int sx0 = sign(prev->a - pa), sy0 = sign(prev->b - pb);
  if (sx0 == 0 && sy0 == 0) return 0;
  int crossings = 0;
  for (int i = 0; i < n; ++i) {
    const WeilerPoint* cur = &poly[i];
    int sx1 = sign(cur->a - pa), sy1 = sign(cur->b - pb);
    if (sx1 == 0 && sy1 == 0) return 0;
    bool straddles = (sy1 >= 0) != (sy0 >= 0);
    if (sx1 == sx0) {
      if (straddles) {
        if (sx1 == 1) ++crossings;
        if (sx1 == 0) return 0;
      }
    } else if (!straddles) {
      if (sy1 == 0 && sy0 == 0) return 0;
    } else {
      float x = cur->a + (prev->a - cur->a) * (pb - cur->b) / (prev->b - cur->b);
      if (x == pa) return 0;
      if (x > pa) ++crossings;
    }
    prev = cur;
    sx0 = sx1;
    sy0 = sy1;
  }
  return (crossings & 1) ? 1 : -1;
}

WeilerRegion* weiler_init(const WeilerPoint* points, int count, int orientation) {
  if (!points || count <= 0) {
    WEILER_FAIL("Bad clip region passed to Weiler Clip.");
    return nullptr;
  }
  auto* r = new WeilerRegion;
  r->orientation = orientation;
  r->given.assign(points, points + count);
  dropNear(r->given, kRegionDrop);
  r->region = r->given;
  if (!r->region.empty() && (std::fabs(r->region[0].a) >= kFar || std::fabs(r->region[0].b) >= kFar)) {
    r->translated = true;
    r->translation[0] = r->region[0].a;
    r->translation[1] = r->region[0].b;
    for (WeilerPoint& p : r->region) {
      p.a -= r->translation[0];
      p.b -= r->translation[1];
    }
  }
  for (const WeilerPoint& p : r->region)
    if (!std::isfinite(p.a) || !std::isfinite(p.b) || !std::isfinite(p.h)) r->region.clear();
  if (r->region.size() >= 3) r->region_area = weilerSignedArea(r->region.data(), static_cast<int>(r->region.size()));
  if (r->region.size() < 3 || std::fabs(r->region_area) < kMinArea) {
    WEILER_FAIL("weiler_init call to weilerInit failed.");
    delete r;
    return nullptr;
  }
  return r;
}

void weiler_free(WeilerRegion* region) { delete region; }

void weiler_free_result(WeilerResult* result) {
  if (!result) return;
  for (auto& t : result->table) std::vector<WeilerContour>().swap(t);
  std::vector<WeilerPoint>().swap(result->points);
}

int weiler_region_points(const WeilerRegion* region, const WeilerPoint** points) {
  if (!region) return 0;
  if (points) *points = region->given.data();
  return static_cast<int>(region->given.size());
}

namespace {

void emptyResult(WeilerResult* result) {
  for (auto& t : result->table) t.clear();
  result->points.clear();
}

void outputContour(WeilerResult* result, int table, const WeilerPoint* p, int n, bool reverse) {
  result->table[table].push_back({n, static_cast<int32_t>(result->points.size())});
  for (int i = 0; i < n; ++i) result->points.push_back(p[reverse ? n - 1 - i : i]);
}

// Subject ids: a subject vertex on a region vertex takes the region's id.
int vertexOf(WeilerRegion* r, const WeilerPoint& p, int first, int last) {
  for (int i = first; i < last; ++i)
    if (near(r->verts[static_cast<size_t>(i)], p)) return i;
  r->verts.push_back(p);
  return static_cast<int>(r->verts.size()) - 1;
}

void addSplit(std::vector<Split>& list, float t, int id) {
  for (const Split& s : list)
    if (s.id == id) return;
  list.push_back({t, id});
}

// The planar graph of both outlines cut at every meeting point.
void buildGraph(WeilerRegion* r) {
  const int n = static_cast<int>(r->region.size()), m = static_cast<int>(r->subject.size());
  r->verts.assign(r->region.begin(), r->region.end());
  std::vector<int> sid(static_cast<size_t>(m));
  r->contact = false;
  for (int j = 0; j < m; ++j) {
    sid[static_cast<size_t>(j)] = vertexOf(r, r->subject[static_cast<size_t>(j)], 0, n);
    if (sid[static_cast<size_t>(j)] < n) r->contact = true;
  }
  r->splits.assign(static_cast<size_t>(n + m), {});
  for (int i = 0; i < n; ++i) r->splits[static_cast<size_t>(i)] = {{0, i}, {1, (i + 1) % n}};
  for (int j = 0; j < m; ++j)
    r->splits[static_cast<size_t>(n + j)] = {{0, sid[static_cast<size_t>(j)]}, {1, sid[static_cast<size_t>((j + 1) % m)]}};

  for (int i = 0; i < n; ++i) {
    const WeilerPoint p0 = r->region[static_cast<size_t>(i)], p1 = r->region[static_cast<size_t>((i + 1) % n)];
    const int pid0 = i, pid1 = (i + 1) % n;
    for (int j = 0; j < m; ++j) {
      const WeilerPoint q0 = r->subject[static_cast<size_t>(j)], q1 = r->subject[static_cast<size_t>((j + 1) % m)];
      const int qid0 = sid[static_cast<size_t>(j)], qid1 = sid[static_cast<size_t>((j + 1) % m)];
      if (std::min(p0.a, p1.a) > std::max(q0.a, q1.a) + kSnap || std::min(q0.a, q1.a) > std::max(p0.a, p1.a) + kSnap ||
          std::min(p0.b, p1.b) > std::max(q0.b, q1.b) + kSnap || std::min(q0.b, q1.b) > std::max(p0.b, p1.b) + kSnap)
        continue;
      auto& rs = r->splits[static_cast<size_t>(i)];
      auto& ss = r->splits[static_cast<size_t>(n + j)];
      float t;
      // Vertices on the other's edge (also the ends of collinear overlaps).
      if (qid0 != pid0 && qid0 != pid1 && onSegment(q0, p0, p1, &t)) {
        addSplit(rs, t, qid0);
        r->contact = true;
      }
      if (pid0 != qid0 && pid0 != qid1 && onSegment(p0, q0, q1, &t)) {
        addSplit(ss, t, pid0);
        r->contact = true;
      }
      // Crossings of edges that are not parallel.
      float dx = p1.a - p0.a, dy = p1.b - p0.b, ex = q1.a - q0.a, ey = q1.b - q0.b;
      float denom = cross(dx, dy, ex, ey);
      float scale = std::sqrt((dx * dx + dy * dy) * (ex * ex + ey * ey));
      if (std::fabs(denom) <= 1e-6f * scale) continue;
      float wx = q0.a - p0.a, wy = q0.b - p0.b;
      float s = cross(wx, wy, ex, ey) / denom, u = cross(wx, wy, dx, dy) / denom;
      if (!(s >= 0 && s <= 1 && u >= 0 && u <= 1)) continue;
      WeilerPoint x = {p0.a + s * dx, p0.b + s * dy, q0.h + u * (q1.h - q0.h)};
      int id = -1;
      const std::pair<WeilerPoint, int> ends[4] = {{p0, pid0}, {p1, pid1}, {q0, qid0}, {q1, qid1}};
      for (const auto& e : ends)
        if (id < 0 && near(x, e.first)) id = e.second;
      if (id < 0)
        for (const Split& sp : rs)
          if (id < 0 && sp.id >= n && near(x, r->verts[static_cast<size_t>(sp.id)])) id = sp.id;
      if (id < 0) {
        r->verts.push_back(x);
        id = static_cast<int>(r->verts.size()) - 1;
      }
      if (id != pid0 && id != pid1) addSplit(rs, s, id);
      if (id != qid0 && id != qid1) addSplit(ss, u, id);
      r->contact = true;
    }
  }

  // Graph edges, one per pair of vertices, with each polygon's direction.
  std::map<std::pair<int, int>, size_t> index;
  r->edges.clear();
  for (int k = 0; k < n + m; ++k) {
    auto& list = r->splits[static_cast<size_t>(k)];
    std::stable_sort(list.begin(), list.end(), [](const Split& x, const Split& y) { return x.t < y.t; });
    for (size_t q = 0; q + 1 < list.size(); ++q) {
      int a = list[q].id, b = list[q + 1].id;
      if (a == b) continue;
      auto key = std::minmax(a, b);
      int dir = a == key.first ? 1 : -1;
      auto it = index.find(key);
      if (it == index.end()) {
        it = index.emplace(key, r->edges.size()).first;
        r->edges.push_back({key.first, key.second, 0, 0});
      }
      int& d = k < n ? r->edges[it->second].region_dir : r->edges[it->second].subject_dir;
      d = d == 0 ? dir : (d == dir ? dir : 2);
    }
  }
}

// Which side of a graph edge lies inside one polygon: [0] left of u to v, [1] right.
void sides(const WeilerRegion* r, const GraphEdge& e, int dir, const std::vector<WeilerPoint>& poly, double area,
           bool out[2]) {
  if (dir == 1 || dir == -1) {
    out[0] = (dir > 0) == (area > 0);
    out[1] = !out[0];
    return;
  }
  const WeilerPoint& p = r->verts[static_cast<size_t>(e.u)];
  const WeilerPoint& q = r->verts[static_cast<size_t>(e.v)];
  int in = weilerPointInPolygon((p.a + q.a) / 2, (p.b + q.b) / 2, poly.data(), static_cast<int>(poly.size()));
  if (in == 0)
    in = weilerPointInPolygon(p.a + (q.a - p.a) / 3, p.b + (q.b - p.b) / 3, poly.data(), static_cast<int>(poly.size()));
  out[0] = out[1] = in == 1 && dir == 0;
}

// Walks the faces that are in the set and not beside it: each contour keeps
// the face on its left and turns, at a vertex shared by several, to the first
// edge clockwise from the one it came along. 0 when a walk dead-ends.
int walkFaces(WeilerRegion* r, int set, WeilerResult* result, int table, bool reverse, int* found) {
  const double subject_area = weilerSignedArea(r->subject.data(), static_cast<int>(r->subject.size()));
  r->directed.clear();
  r->out.assign(r->verts.size(), {});
  for (const GraphEdge& e : r->edges) {
    bool in_r[2], in_s[2];
    sides(r, e, e.region_dir, r->region, r->region_area, in_r);
    sides(r, e, e.subject_dir, r->subject, subject_area, in_s);
    bool f[2];
    for (int s = 0; s < 2; ++s)
      f[s] = set == WEILER_INSIDE ? (in_r[s] && in_s[s]) : set == WEILER_SUBJECT_OUTSIDE ? (in_s[s] && !in_r[s])
                                                                                        : (in_r[s] && !in_s[s]);
    if (f[0] == f[1]) continue;
    Directed d = f[0] ? Directed{e.u, e.v, false} : Directed{e.v, e.u, false};
    r->out[static_cast<size_t>(d.from)].push_back(static_cast<int>(r->directed.size()));
    r->directed.push_back(d);
  }
  *found = 0;
  std::vector<WeilerPoint> ring;
  for (size_t start = 0; start < r->directed.size(); ++start) {
    if (r->directed[start].used) continue;
    ring.clear();
    size_t cur = start;
    for (;;) {
      Directed& d = r->directed[cur];
      d.used = true;
      ring.push_back(r->verts[static_cast<size_t>(d.from)]);
      const WeilerPoint& from = r->verts[static_cast<size_t>(d.from)];
      const WeilerPoint& at = r->verts[static_cast<size_t>(d.to)];
      float back = std::atan2(from.b - at.b, from.a - at.a);
      int best = -1;
      float best_turn = 0;
      for (int c : r->out[static_cast<size_t>(d.to)]) {
        const Directed& cand = r->directed[static_cast<size_t>(c)];
        if (cand.used && static_cast<size_t>(c) != start) continue;
        const WeilerPoint& to = r->verts[static_cast<size_t>(cand.to)];
        float turn = back - std::atan2(to.b - at.b, to.a - at.a);
        // Both angles lie in [-pi, pi]: one correction brings the turn into (0, 2 pi].
        if (turn <= 0) turn += 2 * kQMthPi;
        if (best < 0 || turn < best_turn) {
          best = c;
          best_turn = turn;
        }
      }
      if (best < 0) {
        WEILER_FAIL("weiler_clip call to gatherContours failed.");
        return 0;
      }
      if (static_cast<size_t>(best) == start) break;
      cur = static_cast<size_t>(best);
    }
    if (std::fabs(weilerSignedArea(ring.data(), static_cast<int>(ring.size()))) < kMinArea) continue;
    ++*found;
    if (result) outputContour(result, table, ring.data(), static_cast<int>(ring.size()), reverse);
  }
  return 1;
}

int greatestA(const std::vector<WeilerPoint>& p) {
  int best = 0;
  for (int i = 1; i < static_cast<int>(p.size()); ++i) {
    const WeilerPoint& q = p[static_cast<size_t>(i)];
    const WeilerPoint& b = p[static_cast<size_t>(best)];
    if (q.a > b.a + 1e-5f || (std::fabs(q.a - b.a) <= 1e-5f && q.b > b.b)) best = i;
  }
  return best;
}

bool properlyCross(const WeilerPoint& p, const WeilerPoint& q, const WeilerPoint& c, const WeilerPoint& d) {
  float d1 = cross(q.a - p.a, q.b - p.b, c.a - p.a, c.b - p.b);
  float d2 = cross(q.a - p.a, q.b - p.b, d.a - p.a, d.b - p.b);
  float d3 = cross(d.a - c.a, d.b - c.b, p.a - c.a, p.b - c.b);
  float d4 = cross(d.a - c.a, d.b - c.b, q.a - c.a, q.b - c.b);
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// The subject with the region as a hole, joined by a bridge between the
// subject's vertex of greatest a and a region vertex that sees it.
void bridgedContour(WeilerRegion* r, WeilerResult* result) {
  const auto& s = r->subject;
  const auto& g = r->region;
  const int m = static_cast<int>(s.size()), n = static_cast<int>(g.size());
  const int si = greatestA(s);
  int ri = greatestA(g);
  // Each move goes to a vertex nearer in a; the bound only guards odd input.
  for (int pass = 0; pass < n * n; ++pass) {
    int moved = -1;
    for (int k = 0; k < n && moved < 0; ++k) {
      int k1 = (k + 1) % n;
      if (k == ri || k1 == ri) continue;
      if (!properlyCross(g[static_cast<size_t>(ri)], s[static_cast<size_t>(si)], g[static_cast<size_t>(k)],
                         g[static_cast<size_t>(k1)]))
        continue;
      moved = g[static_cast<size_t>(k)].a >= g[static_cast<size_t>(k1)].a ? k : k1;
    }
    if (moved < 0) break;
    ri = moved;
  }
  // The hole must run against the outline, whatever the two orientations.
  const bool same = (weilerSignedArea(s.data(), m) > 0) == (r->region_area > 0);
  result->table[1].push_back({m + n + 2, static_cast<int32_t>(result->points.size())});
  for (int k = 0; k <= m; ++k) result->points.push_back(s[static_cast<size_t>((si + k) % m)]);
  for (int k = 0; k <= n; ++k)
    result->points.push_back(g[static_cast<size_t>(same ? (ri - k + n * 2) % n : (ri + k) % n)]);
}

// Back to the caller's coordinates, heights from the subject's plane.
void finishPoints(WeilerRegion* r, WeilerResult* result) {
  const WeilerPoint &p0 = r->subject[0], &p1 = r->subject[1], &p2 = r->subject[2];
  float ua = p1.a - p0.a, ub = p1.b - p0.b, uh = p1.h - p0.h;
  float va = p2.a - p0.a, vb = p2.b - p0.b, vh = p2.h - p0.h;
  float na = ub * vh - uh * vb, nb = uh * va - ua * vh, nh = ua * vb - ub * va;
  bool plane = nh != 0;
  float g = plane ? na / nh : 0, k = plane ? nb / nh : 0, l = plane ? -(g * p0.a + k * p0.b + p0.h) : 0;
  for (WeilerPoint& p : result->points) {
    if (plane) p.h = -(g * p.a + k * p.b + l);
    if (r->translated) {
      p.a += r->translation[0];
      p.b += r->translation[1];
    }
  }
}

}  // namespace

int32_t weiler_clip(WeilerRegion* r, int mode, const WeilerPoint* subject, int count, WeilerResult* result) {
  if (!r || r->region.empty() || !subject || count <= 0 || !result) {
    std::fprintf(stderr, "%s %d: Bad parameter(s) passed to Weiler Clip.\n", __FILE__, __LINE__);
    if (result) emptyResult(result);
    return WEILER_ERROR;
  }
  r->mode = mode;
  emptyResult(result);
  r->subject.assign(subject, subject + count);
  if (r->translated)
    for (WeilerPoint& p : r->subject) {
      p.a -= r->translation[0];
      p.b -= r->translation[1];
    }
  for (const WeilerPoint& p : r->subject)
    if (!std::isfinite(p.a) || !std::isfinite(p.b) || !std::isfinite(p.h)) {
      std::fprintf(stderr, "%s %d: Bad parameter(s) passed to Weiler Clip.\n", __FILE__, __LINE__);
      return WEILER_ERROR;
    }

  float rb[4], sb[4];
  box(r->region, rb);
  box(r->subject, sb);
  if (rb[2] <= sb[0] || sb[2] <= rb[0] || rb[3] <= sb[1] || sb[3] <= rb[1]) return WEILER_DISJOINT;

  dropNear(r->subject, kSnap);
  const int m = static_cast<int>(r->subject.size()), n = static_cast<int>(r->region.size());
  // A sliver or a polygon of near-duplicate points covers nothing to cut: the
  // caller keeps it as it is rather than failing a whole patch over it.
  if (m < 3 || std::fabs(weilerSignedArea(r->subject.data(), m)) < kMinArea) return WEILER_DISJOINT;
  const bool subject_ccw = weilerSignedArea(r->subject.data(), m) > 0;

  int candidate = 0;
  bool same = false;
  if (sb[0] <= rb[0] && sb[1] <= rb[1] && sb[2] >= rb[2] && sb[3] >= rb[3]) {
    same = m == n;
    for (int i = 0; same && i < m; ++i) {
      bool found = false;
      for (int j = 0; !found && j < n; ++j) {
        const WeilerPoint &p = r->subject[static_cast<size_t>(i)], &q = r->region[static_cast<size_t>(j)];
        found = std::fabs(p.a - q.a) <= kSnap && std::fabs(p.b - q.b) <= kSnap;
      }
      same = found;
    }
    if (same) candidate = WEILER_SUBJECT_INSIDE;
    bool all_in = !same;
    for (int j = 0; all_in && j < n; ++j)
      all_in = weilerPointInPolygon(r->region[static_cast<size_t>(j)].a, r->region[static_cast<size_t>(j)].b,
                                    r->subject.data(), m) != -1;
    if (all_in) candidate = WEILER_REGION_INSIDE;
  } else if (rb[0] <= sb[0] && rb[1] <= sb[1] && rb[2] >= sb[2] && rb[3] >= sb[3]) {
    bool all_in = true;
    for (int j = 0; all_in && j < m; ++j)
      all_in = weilerPointInPolygon(r->subject[static_cast<size_t>(j)].a, r->subject[static_cast<size_t>(j)].b,
                                    r->region.data(), n) != -1;
    if (all_in) candidate = WEILER_SUBJECT_INSIDE;
  }

  int32_t answer;
  if (!same) buildGraph(r);
  if (same || !r->contact) {
    if (candidate == WEILER_REGION_INSIDE) {
      if (mode & WEILER_INSIDE) outputContour(result, 0, r->region.data(), n, false);
      if (mode & WEILER_SUBJECT_OUTSIDE) bridgedContour(r, result);
      answer = WEILER_REGION_INSIDE;
    } else if (candidate == WEILER_SUBJECT_INSIDE) {
      if (mode & WEILER_INSIDE) outputContour(result, 0, r->subject.data(), m, false);
      answer = WEILER_SUBJECT_INSIDE;
    } else {
      return WEILER_DISJOINT;
    }
  } else {
    // Contours come out with their face on the left; turned to the subject's way round.
    const bool reverse = !subject_ccw;
    int inside = 0, outside = 0, region_outside = 0;
    if (!walkFaces(r, WEILER_INSIDE, (mode & WEILER_INSIDE) ? result : nullptr, 0, reverse, &inside) ||
        !walkFaces(r, WEILER_SUBJECT_OUTSIDE, (mode & WEILER_SUBJECT_OUTSIDE) ? result : nullptr, 1, reverse,
                   &outside) ||
        // Walked even when not wanted, so that the answer never depends on the mode.
        !walkFaces(r, WEILER_REGION_OUTSIDE, (mode & WEILER_REGION_OUTSIDE) ? result : nullptr, 2, reverse,
                   &region_outside)) {
      emptyResult(result);
      return WEILER_ERROR;
    }
    if (inside == 0) {
      emptyResult(result);
      return WEILER_DISJOINT;
    }
    if (outside == 0) {
      emptyResult(result);
      if (mode & WEILER_INSIDE) outputContour(result, 0, r->subject.data(), m, false);
      answer = WEILER_SUBJECT_INSIDE;
    } else {
      answer = WEILER_CROSSING;
    }
  }
  finishPoints(r, result);
  return answer;
}
