// Polygon-by-polygon intersection tests for the scene queries, the camera
// footprint's point test and the region set.
#include "qModel/kModIntersect.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "qMath/qMath.h"
#include "qModel/kModInternal.h"
#include "qModel/kModel.h"

// Answers geometric queries against models and boxes: the ground under points, the crossings of
// segments, and whether a point lies in a footprint. A model query brings vertices and query into
// one space, gathers each polygon into a shared buffer, tests it there and writes a hit record.
// The caller must have the model's matrix on top of the stack first. The buffers in S are reused
// by every model query, so two queries must not overlap. The footprint and the region set are
// separate state that lasts from one setter call to the next.
KModRegionSet kModRegions = {0, {255, 255, 255}};

namespace {

// Points on an edge count as inside: shared edges belong to the first polygon.
constexpr float kEdgeTolerance = -0.0001f;

// The first two fields are scratch space, overwritten by each query and each polygon. The
// footprint fields persist until kModDIPointInPolygonInit runs again.
struct KModIntersectState {
  std::vector<Vec3> world;             // the model's vertices for the test at hand
  Vec3 polygon[KMOD_MAX_POLY_VERTICES];  // one polygon's vertices
  int footprint_count = 0;
  Vec3 footprint[KMOD_MAX_FOOTPRINT];
  Vec3 footprint_normal[KMOD_MAX_FOOTPRINT];
};
KModIntersectState S;

// The model's vertices, morphed when it morphs, and carried through the top
// when in_world.
const std::vector<Vec3>& vertices(const Model3D* model, bool in_world) {
  S.world = model->vertices;
  // Morphing needs an offset for every vertex; with fewer, the model is tested in its unmorphed
  // shape rather than reading past the offsets.
  if ((model->flags & KMOD_MORPHING) && model->morph_factor != 0 && model->morph_offsets.size() >= S.world.size()) {
    for (size_t i = 0; i < S.world.size(); ++i) {
      const Vec3& d = model->morph_offsets[i];
      S.world[i].x += d.x * model->morph_factor;
      S.world[i].y += d.y * model->morph_factor;
      S.world[i].z += d.z * model->morph_factor;
    }
  }
  // The returned reference is to S.world itself, so it holds good only until the next call.
  // Callers passing false stay in model space.
  if (in_world && !S.world.empty()) qMthTransformPoints(S.world.data(), static_cast<int>(S.world.size()));
  return S.world;
}

// One polygon's vertices into S.polygon; 0 for a record that breaks the
// construction limits (never tested).
int gather(const Model3DPolygon& p, const std::vector<Vec3>& v) {
  const int n = static_cast<int>(p.vertex_indices.size());
  // The upper limit is the size of S.polygon, and fewer than three vertices have no plane.
  if (n < 3 || n > KMOD_MAX_POLY_VERTICES) return 0;
  for (int i = 0; i < n; ++i) {
    const int32_t k = p.vertex_indices[static_cast<size_t>(i)];
    if (k < 0 || static_cast<size_t>(k) >= v.size()) return 0;
    S.polygon[i] = v[static_cast<size_t>(k)];
  }
  return n;
}

// The plane normal of vertices 0, 1 and 2, towards the polygon's front.
Vec3 planeNormal(const Vec3* poly) {
  Vec3 n = qMthVecCross(qMthVecSub(poly[1], poly[0]), qMthVecSub(poly[2], poly[0]));
  qMthNormalize(&n);
  return n;
}

// (x, z) inside the polygon's outline on the x-z plane.
bool insideOutline(const Vec3* poly, int n, float x, float z) {
  // Each product is edge length times the point's distance inside that edge, so the polygon must
  // be convex. For (x, z) corners (0,0), (0,1), (1,0), the point (0.25, 0.25) gives 0.25, 0.5 and
  // 0.25, all inside. The opposite winding, a polygon facing down, turns the signs negative and
  // fails. Because of the length factor, an edge 10 long tolerates only 0.00001 units outside.
  for (int i = 0; i < n; ++i) {
    const Vec3& a = poly[i];
    const Vec3& b = poly[(i + 1) % n];
    if ((x - a.x) * (b.z - a.z) - (z - a.z) * (b.x - a.x) <= kEdgeTolerance) return false;
  }
  return true;
}

// Solves the plane equation through vertex 0 for y. With normal (0.6, 0.8, 0), vertex 0 at height
// 10 and x 4 further on, the height is 10 - 2.4 / 0.8 = 7. A vertical plane has no single height,
// so vertex 0's stands in and the division by zero is avoided.
float heightAt(const Vec3* poly, const Vec3& n, float x, float z) {
  if (n.y == 0) return poly[0].y;
  return poly[0].y - (n.x * (x - poly[0].x) + n.z * (z - poly[0].z)) / n.y;
}

// The two axes of the plane that drops the normal's largest component, in
// the order that keeps the polygon's winding.
void planeAxes(const Vec3& n, int* u, int* v) {
  const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
  // Dropping the largest component keeps the projection from collapsing to a line. Normal (0, 1,
  // 0) gives u = z and v = x; (0, -1, 0) swaps them, so interior points give positive products in
  // insidePlane for either facing.
  const int k = ax >= ay && ax >= az ? 0 : (ay >= az ? 1 : 2);
  const float sign = k == 0 ? n.x : (k == 1 ? n.y : n.z);
  *u = (k + 1) % 3;
  *v = (k + 2) % 3;
  if (sign < 0) std::swap(*u, *v);
}

float axis(const Vec3& p, int k) { return k == 0 ? p.x : (k == 1 ? p.y : p.z); }

bool insidePlane(const Vec3* poly, int n, const Vec3& normal, const Vec3& p) {
  int u, v;
  planeAxes(normal, &u, &v);
  for (int i = 0; i < n; ++i) {
    const Vec3& a = poly[i];
    const Vec3& b = poly[(i + 1) % n];
    const float c = (axis(b, u) - axis(a, u)) * (axis(p, v) - axis(a, v)) -
                    (axis(b, v) - axis(a, v)) * (axis(p, u) - axis(a, u));
    if (c <= kEdgeTolerance) return false;
  }
  return true;
}

// The plain segment test: crossed from the front to the back (either way
// when two_sided), at a point inside the polygon.
bool segmentCrosses(const Vec3* poly, int n, bool two_sided, const Vec3& start, const Vec3& end, Vec3* normal,
                    Vec3* point) {
  const Vec3 nrm = planeNormal(poly);
  // Signed distances from the plane, positive in front. A one-sided polygon needs the end behind
  // it, which is tested first to leave early; an endpoint exactly on the plane is no crossing.
  const float de = qMthVecDot(qMthVecSub(end, poly[0]), nrm);
  if (!two_sided && de >= 0) return false;
  const float ds = qMthVecDot(qMthVecSub(start, poly[0]), nrm);
  if (!((ds > 0 && de < 0) || (ds < 0 && de > 0))) return false;
  // The signs differ here, so the divisor cannot be zero and t lies between 0 and 1. Distances 3
  // and -1 give t = 0.75.
  const float t = ds / (ds - de);
  const Vec3 p = {start.x + t * (end.x - start.x), start.y + t * (end.y - start.y), start.z + t * (end.z - start.z)};
  if (!insidePlane(poly, n, nrm, p)) return false;
  *normal = nrm;
  *point = p;
  return true;
}

// The texture coordinates at a point of the polygon, from the affine map of
// its first three vertices; false without them.
bool uvAt(const Model3DPolygon& p, const Vec3* poly, const Vec3& normal, const Vec3& at, QVidUV* out) {
  if (p.uvs.size() < 3) return false;
  int u, v;
  planeAxes(normal, &u, &v);
  const float e1u = axis(poly[1], u) - axis(poly[0], u), e1v = axis(poly[1], v) - axis(poly[0], v);
  const float e2u = axis(poly[2], u) - axis(poly[0], u), e2v = axis(poly[2], v) - axis(poly[0], v);
  const float wu = axis(at, u) - axis(poly[0], u), wv = axis(at, v) - axis(poly[0], v);
  // Writes the point as vertex 0 plus a times the first edge plus b times the second, by Cramer's
  // rule. Edges (2, 0) and (0, 4) with offset (1, 1) give det 8, a 0.5 and b 0.25. Three vertices
  // in a line give det 0 and no coordinates.
  const float det = e1u * e2v - e1v * e2u;
  if (det == 0) return false;
  const float a = (wu * e2v - wv * e2u) / det;
  const float b = (e1u * wv - e1v * wu) / det;
  const QVidUV& t0 = p.uvs[0];
  const QVidUV& t1 = p.uvs[1];
  const QVidUV& t2 = p.uvs[2];
  out->u = t0.u + a * (t1.u - t0.u) + b * (t2.u - t0.u);
  out->v = t0.v + a * (t1.v - t0.v) + b * (t2.v - t0.v);
  return true;
}

// The point and the polygon must be in the same space. Each later hit that qualifies replaces the
// position noted before.
void notePaintPosition(const Model3DPolygon& p, const Vec3* poly, const Vec3& normal, const Vec3& at) {
  QVidUV uv;
  if (kModWriteTextureEnabled() && uvAt(p, poly, normal, at, &uv)) kModSetWriteTexturePos(uv.u, uv.v);
}

// The node is left untouched: append sets it for the list queries, while the single-hit queries
// leave it to their caller.
void fillHit(KWHit* hit, const Model3DPolygon& p, const Vec3& normal, const Vec3& point) {
  hit->normal = normal;
  hit->point = point;
  std::memcpy(hit->zone_set, p.region, sizeof hit->zone_set);
  hit->aux = 0;
  hit->material = p.material;
  hit->polygon_attr = p.material ? p.material->soil : 0;
}

bool append(KWHitList* list, Node* node, const Model3DPolygon& p, const Vec3& normal, const Vec3& point) {
  // A full list drops further hits and keeps the earlier ones.
  if (list->count >= KW_MAX_HITS) return false;
  KWHit& hit = list->hits[list->count++];
  fillHit(&hit, p, normal, point);
  hit.node = node;
  return true;
}

// The box's faces as quadrilaterals facing out of it.
void boxFaces(const Vec3 c[8], Vec3 faces[6][4]) {
  // The table expects corners 0 to 3 around one face and 4 to 7 around the opposite one, with
  // corner i joined to corner i + 4.
  static const int kFaces[6][4] = {{3, 2, 1, 0}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {3, 0, 4, 7}, {1, 2, 6, 5}};
  Vec3 centre = {0, 0, 0};
  for (int i = 0; i < 8; ++i) centre.x += c[i].x / 8, centre.y += c[i].y / 8, centre.z += c[i].z / 8;
  for (int f = 0; f < 6; ++f) {
    for (int k = 0; k < 4; ++k) faces[f][k] = c[kFaces[f][k]];
    const Vec3 mid = {(faces[f][0].x + faces[f][2].x) / 2, (faces[f][0].y + faces[f][2].y) / 2,
                      (faces[f][0].z + faces[f][2].z) / 2};
    // A mirroring transform turns the corners inside out.
    const Vec3 n = qMthVecCross(qMthVecSub(faces[f][1], faces[f][0]), qMthVecSub(faces[f][2], faces[f][0]));
    // Swapping corners 1 and 3 reverses the winding while 0 and 2, from which the midpoint was
    // taken, stay put. Without it the one-sided segment test would see a mirrored box from the
    // inside.
    if (qMthVecDot(n, qMthVecSub(mid, centre)) < 0)
      std::swap(faces[f][1], faces[f][3]);
  }
}

void boxHit(KWHit* hit, const Vec3& normal, const Vec3& point) {
  hit->normal = normal;
  hit->point = point;
  std::memset(hit->zone_set, 0, sizeof hit->zone_set);
  hit->aux = 0;
  hit->polygon_attr = 0;
  hit->material = nullptr;
}

}  // namespace

int kModDIAltitude(Model3D* model, KWHit* hit, const Vec3* point) {
  if (!model || !hit || !point) return 0;
  const std::vector<Vec3>& v = vertices(model, true);
  // The first polygon in the model's order that lies at or below the point ends the search;
  // heights of different polygons are not compared.
  for (const Model3DPolygon& p : model->polygons) {
    const int n = gather(p, v);
    if (!n || !insideOutline(S.polygon, n, point->x, point->z)) continue;
    const Vec3 normal = planeNormal(S.polygon);
    const float height = heightAt(S.polygon, normal, point->x, point->z);
    if (height > point->y) continue;
    fillHit(hit, p, normal, {point->x, height, point->z});
    return 1;
  }
  return 0;
}

int kModDIPoints(Node* node, Model3D* model, const Vec3* points, const uint8_t* active, int count, int height_limit,
                 KWHitList* lists) {
  if (!model || !points || !active || !lists) return 0;
  const std::vector<Vec3>& v = vertices(model, true);
  int appended = 0;
  for (const Model3DPolygon& p : model->polygons) {
    const int n = gather(p, v);
    if (!n) continue;
    const Vec3 normal = planeNormal(S.polygon);
    // Only polygons facing up count as ground. This also keeps heightAt from meeting a normal
    // whose y is zero.
    if (normal.y <= 0) continue;
    for (int i = 0; i < count; ++i) {
      if (!active[i] || !insideOutline(S.polygon, n, points[i].x, points[i].z)) continue;
      const float height = heightAt(S.polygon, normal, points[i].x, points[i].z);
      // The limit lets ground a little above the point count. A point at height 10 with limit 3
      // takes a surface at 12.5 but not one at 14.
      if (height > points[i].y + static_cast<float>(height_limit)) continue;
      appended += append(&lists[i], node, p, normal, {points[i].x, height, points[i].z});
    }
  }
  return appended;
}

int kModDISegment(Model3D* model, KWHit* hit, const Vec3* start, const Vec3* end) {
  if (!model || !hit || !start || !end) return 0;
  Matrix34 top, inverse;
  qMthGetTop(&top);
  const bool identity = qMthTopIsIdentity();
  Vec3 s = *start, e = *end;
  if (!identity) {
    // Taking the two endpoints into model space saves transforming every vertex. A matrix that
    // cannot be inverted gives no hit.
    if (!qMthInvertMatrix(&top, &inverse, 1)) return 0;
    s = qMthTransformPoint(inverse, s);
    e = qMthTransformPoint(inverse, e);
  }
  const std::vector<Vec3>& v = vertices(model, false);
  for (const Model3DPolygon& p : model->polygons) {
    const int n = gather(p, v);
    Vec3 normal, point;
    if (!n || !segmentCrosses(S.polygon, n, p.flags & KMOD_POLY_BACK_FACE, s, e, &normal, &point)) continue;
    // Must come before the point is taken back through the top, because S.polygon is still in
    // model space here.
    if (p.material && (p.material->flags & KMOD_MATL_WRITABLE)) notePaintPosition(p, S.polygon, normal, point);
    if (!identity) {
      point = qMthTransformPoint(top, point);
      normal = qMthRotateVector(top, normal);
      // A top that scales would otherwise leave the normal at other than unit length.
      qMthNormalize(&normal);
    }
    fillHit(hit, p, normal, point);
    return 1;
  }
  return 0;
}

int kModDISegmentBox(const Vec3 corners[8], KWHit* hit, const Vec3* start, const Vec3* end) {
  if (!corners || !hit || !start || !end) return 0;
  Vec3 faces[6][4];
  boxFaces(corners, faces);
  // The faces are one-sided and point outwards, so a segment entering the box hits, while one that
  // starts inside and leaves does not. The corners must be in the same space as the segment.
  for (auto& face : faces) {
    Vec3 normal, point;
    if (!segmentCrosses(face, 4, false, *start, *end, &normal, &point)) continue;
    boxHit(hit, normal, point);
    return 1;
  }
  return 0;
}

int kModDIPointSet(Node* node, Model3D* model, const Vec3* segments, const uint8_t* active, int count,
                   KWHitList* lists) {
  if (!model || !segments || !active || !lists) return 0;
  // Here the model goes to world space once and serves all the segments, which come as pairs:
  // segment i runs from element 2i to 2i + 1.
  const std::vector<Vec3>& v = vertices(model, true);
  int any = 0;
  for (const Model3DPolygon& p : model->polygons) {
    const int n = gather(p, v);
    if (!n) continue;
    for (int i = 0; i < count; ++i) {
      Vec3 normal, point;
      // The full-list check comes before the crossing test, so a hit that could not be stored does
      // not move the paint position either.
      if (!active[i] || lists[i].count >= KW_MAX_HITS ||
          !segmentCrosses(S.polygon, n, p.flags & KMOD_POLY_BACK_FACE, segments[2 * i], segments[2 * i + 1], &normal,
                          &point))
        continue;
      if (p.material && (p.material->flags & KMOD_MATL_TEXTURED)) notePaintPosition(p, S.polygon, normal, point);
      // One segment may collect hits from several polygons, in polygon order and not by distance.
      // The result says whether anything was added, unlike kModDIPoints, which counts.
      any |= append(&lists[i], node, p, normal, point) ? 1 : 0;
    }
  }
  return any;
}

int kModDIPointSetBox(Node* node, KWHitList* lists, const Vec3* segments, const uint8_t* active, int count,
                      const Vec3 corners[8]) {
  if (!lists || !segments || !active || !corners) return 0;
  Vec3 faces[6][4];
  boxFaces(corners, faces);
  int any = 0;
  for (int i = 0; i < count; ++i) {
    if (!active[i]) continue;
    for (auto& face : faces) {
      Vec3 normal, point;
      if (lists[i].count >= KW_MAX_HITS ||
          !segmentCrosses(face, 4, false, segments[2 * i], segments[2 * i + 1], &normal, &point))
        continue;
      KWHit& hit = lists[i].hits[lists[i].count++];
      boxHit(&hit, normal, point);
      hit.node = node;
      any = 1;
      // One hit per segment is enough for a box, so the remaining faces are skipped.
      break;
    }
  }
  return any;
}

int kModDIPointInPolygonInit(const Vec3* points, int n) {
  // Cleared before the checks, so refused input leaves no footprint rather than the previous one.
  S.footprint_count = 0;
  if (!points || n > KMOD_MAX_FOOTPRINT || n < 0) return 0;
  for (int i = 0; i < n; ++i) {
    const Vec3& p = points[i];
    const Vec3& q = points[(i + 1) % n];
    S.footprint[i] = p;
    // This normal points inwards for the same winding that insideOutline accepts. The edge from
    // (x, z) = (0, 0) to (0, 10) gives (1, 0, 0) once normalised, with the inside at positive x.
    Vec3 normal = {q.z - p.z, 0, p.x - q.x};
    qMthNormalize(&normal);
    S.footprint_normal[i] = normal;
  }
  S.footprint_count = n;
  return 1;
}

int kModDIPointInPolygon(const Vec3* point, float margin) {
  if (!point) return 0;
  for (int i = 0; i < S.footprint_count; ++i) {
    const Vec3& p = S.footprint[i];
    const Vec3& n = S.footprint_normal[i];
    // As the normals are unit length, this is the distance inside the edge. A margin of 2 demands
    // two units inside each edge, and -2 allows two units outside.
    if ((point->x - p.x) * n.x + (point->z - p.z) * n.z < margin) return 0;
  }
  return 1;
}

void kModRegionSetClear(KModRegionSet* set) {
  if (!set) return;
  set->count = 0;
  std::fill(std::begin(set->regions), std::end(set->regions), uint8_t{255});
}

void kModSetRegions(const uint8_t set[4]) {
  kModRegionSetClear(&kModRegions);
  if (!set) return;
  // Element 0 is the count and the regions follow it. It is capped at the three places available,
  // so {5, 1, 2, 3} keeps 1, 2 and 3; places not filled keep 255.
  kModRegions.count = std::min<uint8_t>(set[0], 3);
  for (int i = 0; i < kModRegions.count; ++i) kModRegions.regions[i] = set[1 + i];
}

int kModRegionVisible(int region) {
  // An empty set hides nothing, and region 255 is visible whatever the set holds. Otherwise a set
  // holding just 7 shows region 7 and hides 8, while a 255 among the counted entries matches every
  // region.
  if (kwZoneMode == 0 || region == 255 || kModRegions.count == 0) return 1;
  for (int i = 0; i < kModRegions.count && i < 3; ++i)
    if (kModRegions.regions[i] == region || kModRegions.regions[i] == 255) return 1;
  return 0;
}
