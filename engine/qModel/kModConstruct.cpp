// Building models: polygons cleaned of colinear vertices, tested for
// planarity (a fan of triangles when not planar), split into a fan of
// quadrilaterals when larger than a polygon is kept, welded into the
// model's vertices; texture coordinates made affine and snapped; bounds,
// morph set-up, clones and the per-model setters.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "qError/qError.h"
#include "qMath/qMath.h"
#include "qModel/kModInternal.h"

namespace {

// Turns caller polygons into model data and then adjusts whole models. kModAddPolygon copies its
// arrays into an Input, and addInput cleans and tests it; a polygon that is bent or too large goes
// through addPieces, which sends each part back to addInput. What passes is welded into the
// model's shared vertex and normal arrays and stored as indices, so changing a shared vertex moves
// every polygon that uses it. The weld, colinear and coplanar tolerances are read from kModState
// at each call. The functions after that compute bounds, set up morphing, clone, and change flags
// or materials in place.
KModState& S = kModState;

// The vertex, normal and polygon arrays the drawing works with hold this
// many entries; construction warns from nine tenths of it on.
constexpr int kArrayLimit = 1024;
// This is where adding stops, not only where the warning starts. Counts are whole numbers, so 922
// is the first one past it.
constexpr float kWarnAt = kArrayLimit * 0.9f;  // 921.6
constexpr int kPolygonLimit = 64;
// 57 vertices pass and 58 are refused.
constexpr float kPolygonWarnAt = kPolygonLimit * 0.9f;  // 57.6
// Larger polygons are split into a fan of quadrilaterals.
constexpr int kLargestKept = 48;

// One polygon on its way in: the arrays move together when a vertex goes.
struct Input {
  std::vector<Vec3> v;
  std::vector<Vec3> normals;  // empty without normals
  // Has one entry per vertex even when the caller gave none, so erase and the pieces can index it
  // without a test.
  std::vector<QVidUV> uvs;
  std::vector<Vec3> morph;  // empty without morph positions

  // Index i must mean the same vertex in each array, so a vertex is removed from all of them or
  // from none. Empty arrays stand for absent data and are passed over.
  void erase(size_t i) {
    v.erase(v.begin() + static_cast<long>(i));
    if (!normals.empty()) normals.erase(normals.begin() + static_cast<long>(i));
    uvs.erase(uvs.begin() + static_cast<long>(i));
    if (!morph.empty()) morph.erase(morph.begin() + static_cast<long>(i));
  }
};

// Formats into the shared qErrBuffer and reports it straight away, before another message can
// replace the text.
void warnLimit(const char* what, int count) {
  std::snprintf(qErrBuffer, sizeof qErrBuffer,
                "%s: Line %d: WARNING: Model %s count = %d\n         Approaching max allowable: %d\n",
                "qModel\\kmod_const", __LINE__, what, count, kArrayLimit);
  qErrReportBuffer(QERR_INTERNAL);
}

// Drops every vertex (but the first) that lies on the line of its
// neighbours, pass after pass until none goes. True when any went.
bool dropColinear(Input& p) {
  // Compared with the components of a cross product, which grow with both edge lengths, so this is
  // not an angle: two edges of length 0.01 at a right angle give only 0.0001.
  const double tol = S.colinear_tolerance;
  bool dropped = false;
  for (bool again = true; again;) {
    again = false;
    const size_t n = p.v.size();
    // Starts at 1, so vertex 0 survives and stays the origin of the fans and of the texture map.
    // The last vertex takes vertex 0 as its next neighbour. A vertex that repeats its neighbour
    // gives a zero cross product and goes too.
    for (size_t i = 1; i < n; ++i) {
      Vec3 c = qMthVecCross(qMthVecSub(p.v[i - 1], p.v[i]), qMthVecSub(p.v[(i + 1) % n], p.v[i]));
      if (std::fabs(c.x) <= tol && std::fabs(c.y) <= tol && std::fabs(c.z) <= tol) {
        p.erase(i);
        dropped = again = true;
        // The erase made n and the later indices stale, and the neighbours of the gap may now be
        // colinear, so the scan starts again. Each pass removes a vertex or ends the loop; a
        // polygon that is all one line shrinks to a single vertex, which the caller rejects.
        break;
      }
    }
  }
  return dropped;
}

// Newell's plane; every vertex within the coplanarity tolerance of it.
bool isPlanar(const std::vector<Vec3>& v) {
  const size_t n = v.size();
  Vec3 normal{0, 0, 0}, centroid{0, 0, 0};
  for (size_t i = 0; i < n; ++i) {
    const Vec3& a = v[i];
    const Vec3& b = v[(i + 1) % n];
    // Summing over all edges makes the normal depend on no particular three vertices, so one
    // slightly displaced corner does not decide the plane.
    normal.x += (a.y - b.y) * (a.z + b.z);
    normal.y += (a.z - b.z) * (a.x + b.x);
    normal.z += (a.x - b.x) * (a.y + b.y);
    centroid = {centroid.x + a.x, centroid.y + a.y, centroid.z + a.z};
  }
  qMthNormalize(&normal);
  const float k = 1.0f / static_cast<float>(n);
  centroid = {centroid.x * k, centroid.y * k, centroid.z * k};
  // The plane is put through the centroid, which spreads the error over the vertices instead of
  // measuring it from one of them.
  const float d = -qMthVecDot(centroid, normal);
  for (const Vec3& p : v)
    if (std::fabs(qMthVecDot(normal, p) + d) > S.coplanar_tolerance) return false;
  return true;
}

// Shifts the coordinates by whole numbers so that the smallest u and v land in 0 to 1; a repeating
// texture looks the same after it. For u of 2.25 and 3.5 the floor is 2, giving 0.25 and 1.5; a
// smallest u of -0.25 has floor -1 and becomes 0.75. The list must not be empty.
void subtractFloors(std::vector<QVidUV>& uvs) {
  float min_u = uvs[0].u, min_v = uvs[0].v;
  for (const QVidUV& t : uvs) {
    min_u = std::fmin(min_u, t.u);
    min_v = std::fmin(min_v, t.v);
  }
  const float fu = std::floor(min_u), fv = std::floor(min_v);
  for (QVidUV& t : uvs) {
    t.u -= fu;
    t.v -= fv;
  }
}

// Vertices 3 and on take the coordinates of the affine map that vertices 0,
// 1 and 2 define, in the plane of the two axes the polygon faces most.
void affineUVs(const std::vector<Vec3>& v, std::vector<QVidUV>& uvs) {
  Vec3 n;
  qMthTriangleNormal(&v[0], &v[1], &v[2], &n);
  const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
  // Leaves out the axis with the largest normal component. Projecting along it keeps the most
  // area, while another axis could flatten the triangle to a line and make det zero.
  auto project = [&](const Vec3& p, float* a, float* b) {
    if (ax >= ay && ax >= az) {
      *a = p.y;
      *b = p.z;
    } else if (ay >= az) {
      *a = p.z;
      *b = p.x;
    } else {
      *a = p.x;
      *b = p.y;
    }
  };
  float a0, b0, a1, b1, a2, b2;
  project(v[0], &a0, &b0);
  project(v[1], &a1, &b1);
  project(v[2], &a2, &b2);
  const float da1 = a1 - a0, db1 = b1 - b0, da2 = a2 - a0, db2 = b2 - b0;
  // Twice the signed area of the projected first triangle, and the divisor for all four
  // coefficients.
  const float det = da1 * db2 - da2 * db1;
  float A = 0, B = 0, C = 0, D = 0;
  // With no area there is no map to solve for. The coefficients then stay 0, and vertices 3 and on
  // all take the coordinates of vertex 0.
  if (det != 0.0f) {
    const float du1 = uvs[1].u - uvs[0].u, du2 = uvs[2].u - uvs[0].u;
    const float dv1 = uvs[1].v - uvs[0].v, dv2 = uvs[2].v - uvs[0].v;
    // Cramer's rule. For the unit square (0,0), (1,0), (1,1), (0,1) with u = 0, 1, 1 at the first
    // three, det is 1, A is 1 and B is 0, so the fourth corner gets u = 0.
    A = (du1 * db2 - du2 * db1) / det;
    B = (da1 * du2 - da2 * du1) / det;
    C = (dv1 * db2 - dv2 * db1) / det;
    D = (da1 * dv2 - da2 * dv1) / det;
  }
  for (size_t i = 3; i < v.size(); ++i) {
    float a, b;
    project(v[i], &a, &b);
    uvs[i].u = A * (a - a0) + B * (b - b0) + uvs[0].u;
    uvs[i].v = C * (a - a0) + D * (b - b0) + uvs[0].v;
  }
}

// Rounds to the nearest 1/256 by adding half a step before cutting: 0.3 becomes 77.3 steps, then
// 77/256 = 0.3008. That is nearest only from 0 up, since trunc cuts towards zero.
float snap(float c) { return std::trunc((c + 1.0f / 512.0f) * 256.0f) / 256.0f; }

// Declared ahead because addInput and addPieces call each other. The recursion ends: a
// quadrilateral can only break into triangles, and triangles skip the planarity and size tests.
int addInput(Model3D* model, Input& p, bool with_normals, bool with_morph, Material* material, int priority,
             int show_back_face, const uint8_t* region);

// Each piece through the whole road again; 2.
int addPieces(Model3D* model, const Input& p, const std::vector<std::vector<size_t>>& pieces, bool with_normals,
              bool with_morph, Material* material, int priority, int show_back_face, const uint8_t* region) {
  // The result of each piece is not looked at. A piece that is refused is left out and the rest
  // still go in, so the 2 returned means the polygon was split, not that every piece was stored.
  for (const std::vector<size_t>& which : pieces) {
    Input piece;
    for (size_t i : which) {
      piece.v.push_back(p.v[i]);
      if (with_normals) piece.normals.push_back(p.normals[i]);
      piece.uvs.push_back(p.uvs[i]);
      if (with_morph) piece.morph.push_back(p.morph[i]);
    }
    addInput(model, piece, with_normals, with_morph, material, priority, show_back_face, region);
  }
  return 2;
}

// Returns 0 when the polygon is stored whole, 1 when it is refused and 2 when it is split. Expects
// a material that is not null, and alters p by dropping vertices from it. The order matters:
// colinear vertices go before the planarity and size tests, so those see the final count.
int addInput(Model3D* model, Input& p, bool with_normals, bool with_morph, Material* material, int priority,
             int show_back_face, const uint8_t* region) {
  const int given = static_cast<int>(p.v.size());
  if (given < 3) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "ERROR: You're trying to add a Polygon with only (%d) verts", given);
    return 1;
  }
  if (given > kPolygonWarnAt) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Poly vertex count approaching limit (%d / %d)", given, kPolygonLimit);
    return 1;
  }
  if (dropColinear(p) && p.v.size() < 3) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Discarding Polygon: (%d of %d) verts after 'check_colinearity()'",
               static_cast<int>(p.v.size()), given);
    return 1;
  }
  const size_t n = p.v.size();
  // Three points always share a plane, so triangles skip the test; this is also what stops the
  // pieces of a fan from being split again.
  if (n > 3 && !isPlanar(p.v)) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Attempting to add non-planar polygon (%d verts), triangulating...",
               static_cast<int>(n));
    std::vector<std::vector<size_t>> fan;
    // Makes n - 2 triangles around vertex 0: five vertices give 0 1 2, 0 2 3 and 0 3 4, in the
    // original winding.
    for (size_t i = 1; i + 1 < n; ++i) fan.push_back({0, i, i + 1});
    return addPieces(model, p, fan, with_normals, with_morph, material, priority, show_back_face, region);
  }
  if (n > kLargestKept) {
    std::vector<std::vector<size_t>> fan;
    // Each piece starts on the vertex where the one before ended: 0 1 2 3, then 0 3 4 5. With 49
    // vertices the last piece is the triangle 0 47 48.
    for (size_t h = 1; h < n; h += 2) {
      std::vector<size_t> piece = {0};
      for (size_t k = h; k < h + 3 && k < n; ++k) piece.push_back(k);
      // Happens when n is even: with 50 vertices h reaches 49 and the piece is only 0 49. That
      // edge already belongs to the piece 0 47 48 49, so skipping it loses no area.
      if (piece.size() < 3) {
        qErrReport(QERR_DATA, __FILE__, __LINE__, "Attempting to add polygon with only %d verts",
                   static_cast<int>(piece.size()));
        continue;
      }
      fan.push_back(piece);
    }
    return addPieces(model, p, fan, with_normals, with_morph, material, priority, show_back_face, region);
  }

  Model3DPolygon poly{};
  // The vertex count shares this word with the flag bits. Only the lowest bit of show_back_face is
  // looked at.
  poly.flags = static_cast<uint32_t>(n) | ((show_back_face & 1) ? KMOD_POLY_BACK_FACE : 0u) |
               (with_normals ? KMOD_POLY_NORMALS : 0u);
  poly.priority = priority;
  // Without a region the four bytes stay 0, which kModModel3DSetRegion takes as not yet set.
  if (region)
    for (int k = 0; k < 4; ++k) poly.region[k] = region[k];
  poly.material = material;
  for (size_t i = 0; i < n; ++i) {
    const int index = with_morph ? kModAddMorphVertex(model, &p.v[i], &p.morph[i]) : kModAddVertex(model, &p.v[i]);
    if (index < 0) return 1;  // the polygon goes; welded vertices stay
    poly.vertex_indices.push_back(index);
    if (with_normals) {
      const int normal = kModAddNormal(model, &p.normals[i]);
      if (normal < 0) return 1;
      poly.normal_indices.push_back(normal);
    }
  }
  if (material->flags & KMOD_MATL_TEXTURED) {
    poly.uvs = p.uvs;
    // First of two passes. Taking the floors off here keeps the numbers small before the map and
    // the rounding.
    subtractFloors(poly.uvs);
    // The colinear pass has run, so the first three vertices span a real triangle within the
    // tolerance. Triangles have no further vertex to correct.
    if (n > 3) affineUVs(p.v, poly.uvs);
    for (QVidUV& t : poly.uvs) {
      t.u = snap(t.u);
      t.v = snap(t.v);
    }
    // Repeated because rounding can reach the next whole number: a smallest u of 0.999 snaps to
    // 1.0 and has to come back to 0. The affine map may also have moved the minimum.
    subtractFloors(poly.uvs);
  }
  // Reached only when each index is valid, so the model never holds a half-built polygon.
  model->polygons.push_back(std::move(poly));
  return 0;
}

}  // namespace

// ---- Polygons and their vertices ----

int kModAddPolygon(Model3D* model, int n, const Vec3* vertices, const Vec3* normals, const QVidUV* uvs, int with_morph,
                   const Vec3* morph_vertices, const QVidUV* morph_uvs, Material* material, int priority,
                   int show_back_face, const uint8_t* region) {
  (void)morph_uvs;  // morph positions move vertices only
  // Returns what addInput returns: 0 stored, 1 refused, 2 split.
  if (!model || !vertices) return 1;
  // The count is tested before the copies below, since a negative n would make the range vertices
  // to vertices + n invalid.
  if (n < 3) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "ERROR: You're trying to add a Polygon with only (%d) verts", n);
    return 1;
  }
  if (n > kPolygonWarnAt) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Poly vertex count approaching limit (%d / %d)", n, kPolygonLimit);
    return 1;
  }
  // Both the flag and the positions are needed; with either missing the vertices are added by the
  // ordinary weld.
  const bool morph = with_morph && morph_vertices;
  Input p;
  // The cleaning erases from these copies, so the caller's arrays are not changed.
  p.v.assign(vertices, vertices + n);
  if (normals) p.normals.assign(normals, normals + n);
  if (uvs)
    p.uvs.assign(uvs, uvs + n);
  else
    p.uvs.assign(n, QVidUV{0, 0});
  if (morph) p.morph.assign(morph_vertices, morph_vertices + n);
  // Every polygon has a material to draw with.
  if (!material) material = kModMatlDefault();
  return addInput(model, p, normals != nullptr, morph, material, priority, show_back_face, region);
}

int kModAddPolygonNoNormals(Model3D* model, int n, const Vec3* vertices, const QVidUV* uvs, int with_morph,
                            const Vec3* morph_vertices, const QVidUV* morph_uvs, Material* material, int priority,
                            int show_back_face, const uint8_t* region) {
  return kModAddPolygon(model, n, vertices, nullptr, uvs, with_morph, morph_vertices, morph_uvs, material, priority,
                        show_back_face, region);
}

// Returns the index of the first vertex within the weld tolerance on each axis, not the nearest
// one, or appends a new vertex. The stored position stays that of the vertex that came first.
// Returns -1 on a null argument or a full array.
int kModAddVertex(Model3D* model, const Vec3* v) {
  if (!model || !v) return -1;
  const float tol = S.weld_tolerance;
  for (size_t i = 0; i < model->vertices.size(); ++i) {
    const Vec3& w = model->vertices[i];
    if (std::fabs(w.x - v->x) <= tol && std::fabs(w.y - v->y) <= tol && std::fabs(w.z - v->z) <= tol)
      return static_cast<int>(i);
  }
  // Taken before the append, so it is both the current size and the index of the new vertex. The
  // search comes first, so a model at its limit can still reuse its vertices.
  const int count = static_cast<int>(model->vertices.size());
  if (count > kWarnAt) {
    warnLimit("vertex", count);
    return -1;
  }
  model->vertices.push_back(*v);
  return count;
}

// Like kModAddVertex, but position and offset must both match exactly: two vertices that start
// together and move apart have to stay separate.
int kModAddMorphVertex(Model3D* model, const Vec3* v, const Vec3* morph_position) {
  if (!model || !v || !morph_position) return -1;
  const Vec3 offset = qMthVecSub(*morph_position, *v);
  for (size_t i = 0; i < model->vertices.size() && i < model->morph_offsets.size(); ++i) {
    const Vec3& w = model->vertices[i];
    const Vec3& o = model->morph_offsets[i];
    if (w.x == v->x && w.y == v->y && w.z == v->z && o.x == offset.x && o.y == offset.y && o.z == offset.z)
      return static_cast<int>(i);
  }
  // Refused before it is appended: the arrays stay within their limit.
  const int count = static_cast<int>(model->vertices.size()) + 1;
  if (count > kWarnAt) {
    warnLimit("vertex", count);
    return -1;
  }
  model->vertices.push_back(*v);
  // Vertices added without morphing have no offset yet. Padding with zeros up to the one just
  // appended keeps offset i belonging to vertex i.
  model->morph_offsets.resize(model->vertices.size() - 1, Vec3{0, 0, 0});
  model->morph_offsets.push_back(offset);
  return count - 1;
}

int kModAddNormal(Model3D* model, const Vec3* n) {
  if (!model || !n) return -1;
  for (size_t i = 0; i < model->normals.size(); ++i) {
    const Vec3& m = model->normals[i];
    // A fixed tolerance, unlike the settable one for vertices; normals this close share an index.
    if (std::fabs(m.x - n->x) < 0.0001f && std::fabs(m.y - n->y) < 0.0001f && std::fabs(m.z - n->z) < 0.0001f)
      return static_cast<int>(i);
  }
  const int count = static_cast<int>(model->normals.size()) + 1;
  if (count > kWarnAt) {
    warnLimit("normal", count);
    return -1;
  }
  model->normals.push_back(*n);
  return count - 1;
}

// ---- Bounds ----

float kModModel3DBounds(Model3D* model, float box[6]) {
  // The box holds the minimum x, y, z and then the maximum. For KMOD_KIND_POINTS it is input: the
  // caller's box is left alone and only centre and radius are computed from it.
  if (!model || !box) return 0.0f;
  if (model->kind != KMOD_KIND_POINTS) {
    bool any = false;
    float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    auto take = [&](const Vec3& p) {
      const float c[3] = {p.x, p.y, p.z};
      for (int k = 0; k < 3; ++k) {
        // The first point sets both ends; without the test, the starting zeros would pull the
        // origin into each box. A model without any points keeps the zero box.
        if (!any || c[k] < lo[k]) lo[k] = c[k];
        if (!any || c[k] > hi[k]) hi[k] = c[k];
      }
      any = true;
    };
    for (const Vec3& v : model->vertices) take(v);
    for (const Model3DPointLight& light : model->point_lights)
      for (const Vec3& p : light.positions) take(p);
    // Counts each vertex at its full offset as well as at rest, so the box also covers the
    // positions in between.
    for (size_t i = 0; i < model->morph_offsets.size() && i < model->vertices.size(); ++i)
      take(Vec3{model->vertices[i].x + model->morph_offsets[i].x, model->vertices[i].y + model->morph_offsets[i].y,
                model->vertices[i].z + model->morph_offsets[i].z});
    if (model->kind == KMOD_KIND_FACADE) {
      // Turned to face the camera: symmetric about the origin.
      auto extent = [&](int k) { return std::fmax(std::fabs(lo[k]), std::fabs(hi[k])); };
      float s = std::fmax(extent(0), extent(2));
      float sy = extent(1);
      // Turns the box into a cube with the largest extent: extents 1, 3 and 2 give -3 to 3 on each
      // axis instead of 2, 3 and 2.
      if (model->flags & KMOD_OWN_AXIS) s = sy = std::fmax(s, sy);
      lo[0] = lo[2] = -s;
      hi[0] = hi[2] = s;
      lo[1] = -sy;
      hi[1] = sy;
    }
    for (int k = 0; k < 3; ++k) {
      box[k] = lo[k];
      box[k + 3] = hi[k];
    }
  }
  const float hx = (box[3] - box[0]) * 0.5f, hy = (box[4] - box[1]) * 0.5f, hz = (box[5] - box[2]) * 0.5f;
  model->centre = {box[0] + hx, box[1] + hy, box[2] + hz};
  // Half the diagonal. The fast root errs upwards, so the sphere still encloses the box: for a 2
  // by 2 by 2 box it is 1.75, not 1.732. A zero box gives a tiny radius rather than 0.
  model->radius = qMthFastSqrt(hx * hx + hy * hy + hz * hz);
  return model->radius;
}

// ---- Whole models ----

int kModModel3DIsAnimated(const Model3D* model) {
  if (!model) return 0;
  if (model->flags & (KMOD_ANIMATED | KMOD_MORPHING | KMOD_SCROLL)) return 1;
  for (const Model3DPolygon& p : model->polygons)
    if (kModMatlIsSpecial(p.material)) return 1;
  return 0;
}

// Gives each vertex an upward offset of amount unless it is held. Held are those listed in fixed
// and, when min_uses is above 0, those used by fewer polygons than that. In a flat grid of
// quadrilaterals with min_uses 4, inner vertices rise while edge vertices (2 uses) and corners (1)
// stay.
void kModModel3DSetMorph(Model3D* model, const int* fixed, float amount, int count, int min_uses) {
  if (!model) return;
  const size_t n = model->vertices.size();
  std::vector<uint8_t> keep(n, 0);
  // A null list is allowed, and indices outside the vertex array are ignored.
  for (int k = 0; fixed && k < count; ++k)
    if (fixed[k] >= 0 && static_cast<size_t>(fixed[k]) < n) keep[fixed[k]] = 1;
  if (min_uses > 0) {
    std::vector<int> uses(n, 0);
    for (const Model3DPolygon& p : model->polygons) {
      std::vector<int32_t> seen = p.vertex_indices;
      std::sort(seen.begin(), seen.end());
      // Welding can give a polygon the same vertex twice; it should count as one use.
      seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
      for (int32_t i : seen)
        if (i >= 0 && static_cast<size_t>(i) < n) ++uses[i];
    }
    for (size_t i = 0; i < n; ++i)
      if (uses[i] < min_uses) keep[i] = 1;
  }
  // Replaces whatever offsets the model had, one for each vertex.
  model->morph_offsets.assign(n, Vec3{0, 0, 0});
  for (size_t i = 0; i < n; ++i)
    if (!keep[i]) model->morph_offsets[i] = {0, amount, 0};
  model->morph_factor = 1.0f;
  model->flags |= KMOD_MORPHING;
}

// Copies geometry always and materials on request. With copy_materials 0 both models share the
// materials, so a later change of colour or texture shows in both; special_only limits the copying
// to those kModMatlIsSpecial picks. Centre and radius are not carried over here; kModModel3DBounds
// computes them.
Model3D* kModModel3DClone(const Model3D* model, int copy_materials, int special_only) {
  if (!model) return nullptr;
  Model3D* m = kModModel3DNew();
  if (!m) return nullptr;
  m->kind = model->kind;
  m->flags = model->flags & 0x3F;
  m->morph_factor = model->morph_factor;
  m->scroll_rate_1 = model->scroll_rate_1;
  m->scroll_rate_2 = model->scroll_rate_2;
  m->extra = model->extra;
  m->point_lights = model->point_lights;
  m->morph_offsets = model->morph_offsets;
  m->vertices = model->vertices;
  m->normals = model->normals;
  // Maps each source material to its copy, so polygons that shared a material in the source share
  // one copy in the clone.
  std::unordered_map<Material*, Material*> copies;
  for (const Model3DPolygon& from : model->polygons) {
    Model3DPolygon p{};
    p.flags = from.flags & (KMOD_POLY_COUNT_MASK | KMOD_POLY_BACK_FACE | KMOD_POLY_NORMALS);
    p.priority = from.priority;
    std::copy(std::begin(from.region), std::end(from.region), p.region);
    p.vertex_indices = from.vertex_indices;
    p.normal_indices = from.normal_indices;
    p.material = from.material;
    if (copy_materials && from.material && (!special_only || kModMatlIsSpecial(from.material))) {
      auto found = copies.find(from.material);
      if (found == copies.end()) found = copies.emplace(from.material, kModMatlCopy(from.material)).first;
      p.material = found->second;
    }
    // Coordinates go along only with a textured material, the same rule addInput follows.
    if (p.material && (p.material->flags & KMOD_MATL_TEXTURED)) p.uvs = from.uvs;
    m->polygons.push_back(std::move(p));
  }
  return m;
}

Model3D* kModModel3DCopy(const Model3D* model, int copy_materials) {
  return kModModel3DClone(model, copy_materials, 0);
}

void kModModel3DSetKind(Model3D* model, int kind) {
  if (model) model->kind = kind;
}

// Returns the whole previous flags word, not just the lighting bit, or 0 for a null model.
uint32_t kModModel3DSetLighting(Model3D* model, int on) {
  if (!model) return 0;
  const uint32_t old = model->flags;
  if (on)
    model->flags |= KMOD_LIT;
  else
    model->flags &= ~KMOD_LIT;
  return old;
}

void kModModel3DSetPriority(Model3D* model, int priority) {
  if (!model) return;
  for (Model3DPolygon& p : model->polygons) p.priority = priority;
}

void kModModel3DSetShowBackFace(Model3D* model, int flag) {
  if (!model) return;
  for (Model3DPolygon& p : model->polygons)
    if (flag)
      p.flags |= KMOD_POLY_BACK_FACE;
    else
      p.flags &= ~KMOD_POLY_BACK_FACE;
}

// Fills only polygons whose first region byte is 0, so a region set earlier is kept. A region that
// itself begins with 0 leaves them open to the next call.
void kModModel3DSetRegion(Model3D* model, const uint8_t region[4]) {
  if (!model || !region) return;
  for (Model3DPolygon& p : model->polygons)
    if (p.region[0] == 0) std::copy(region, region + 4, p.region);
}

// Writes to the materials, not the polygons, so the change reaches everything that shares them.
// Textured materials are skipped.
void kModModel3DSetColor(Model3D* model, int value) {
  if (!model) return;
  for (Model3DPolygon& p : model->polygons) {
    Material* m = p.material;
    if (!m || (m->flags & KMOD_MATL_TEXTURED)) continue;
    m->r = static_cast<float>(value);
    m->g = m->b = 0.0f;
    // Puts the low 8 bits of value in the high byte and keeps the low byte: 0x3456 with value 0x12
    // becomes 0x1256. The r above takes value unmasked.
    m->color16 = static_cast<uint16_t>((m->color16 & 0x00FF) | ((value & 0xFF) << 8));
    m->param_a = 1.0f;
  }
}

// ---- Cycle textures of the first polygon's material ----

namespace {
// Null for a null model or one without polygons. The cycle functions act on this one material,
// whatever the other polygons use.
Material* firstMaterial(Model3D* model) {
  return model && !model->polygons.empty() ? model->polygons[0].material : nullptr;
}
}  // namespace

int kModModel3DSetCycle(Model3D* model, int n) {
  if (!model) {
    std::fprintf(stderr, "%s(%d): ERROR setting model cycle texture. Model 3D pointer is NULL.\n", __FILE__, __LINE__);
    return -1;
  }
  return kModMatlSetCycle(firstMaterial(model), n);
}

int kModModel3DAddCycleFrame(Model3D* model, QImgTextureEntry* entry) {
  return kModMatlAddCycleFrame(firstMaterial(model), entry);
}

int kModModel3DSetCycleLoop(Model3D* model, int flag) {
  Material* m = firstMaterial(model);
  return m ? SetCycleTextureLoop(m, flag) : 0;
}

int kModModel3DSetCycleSpeed(Model3D* model, float speed) {
  Material* m = firstMaterial(model);
  return m ? SetCycleTextureSpeed(m, speed) : 0;
}

int kModModel3DSetCycleFrame(Model3D* model, int index) {
  Material* m = firstMaterial(model);
  // Stops before frame_count is used as a divisor or frames is indexed.
  if (!m || !m->cycle || m->cycle->frame_count < 1 || !m->cycle->frames) return 0;
  CycleTexture& c = *m->cycle;
  // Past the end it wraps round, but a negative index goes to the first frame: with 4 frames, 5
  // gives 1 and -1 gives 0.
  if (index >= c.frame_count) index %= c.frame_count;
  if (index < 0) index = 0;
  m->texture = c.frames[index];
  // Kept in step with the texture just set, so position and picture name the same frame.
  c.position = static_cast<float>(index);
  return 1;
}

int kModModel3DResetCycle(Model3D* model) { return kModModel3DSetCycleFrame(model, 0); }

// A material used by several polygons is passed on once for each of them.
void kModModel3DResetWrittenTextures(Model3D* model) {
  if (!model) return;
  for (Model3DPolygon& p : model->polygons)
    if (p.material && (p.material->flags & KMOD_MATL_TEXTURED)) kModMatlUnloadWrittenTextures(p.material);
}
