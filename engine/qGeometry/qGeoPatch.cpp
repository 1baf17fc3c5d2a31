// ClipPatch and the patch record: the outline snapped to the ground's
// vertices and edges, obstacles refused, each ground polygon copied, cut
// into convex pieces, dropped or ringed, the crossing points merged into the
// outline; the new models applied to the scene once the feature is built.
#include "qGeometry/qGeoPatch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_set>

#include "qClass/kwHierarchy.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwTransform.h"
#include "qClass/kwWorld.h"
#include "qError/qError.h"
#include "qGeometry/qGeoConvex.h"
#include "qGeometry/qGeoWeiler.h"
#include "qModel/kModel.h"
#include "qUtil/qUtlRandom.h"
#include "qVideo/qVideo.h"

namespace {

// Polygons within this of the outline's rectangle are clipped; the rest are
// copied without a clip.
constexpr float kNear = 1.0f;
// Outline points this close to a ground vertex or edge move onto it, so
// that the clip meets the ground's own points instead of slivers beside them.
constexpr float kSnapTo = 0.1f;
// Points the clip returns this close to an outline vertex or edge are the
// outline's own.
constexpr float kMergeTo = 0.01f;
// The model library refuses vertices from this count on.
constexpr size_t kModelVertexLimit = 922;

struct Rect {
  float lo_a, lo_b, hi_a, hi_b;
};

Rect rectOf(const WeilerPoint* p, size_t n) {
  Rect r = {p[0].a, p[0].b, p[0].a, p[0].b};
  for (size_t i = 1; i < n; ++i) {
    r.lo_a = std::min(r.lo_a, p[i].a);
    r.lo_b = std::min(r.lo_b, p[i].b);
    r.hi_a = std::max(r.hi_a, p[i].a);
    r.hi_b = std::max(r.hi_b, p[i].b);
  }
  return r;
}

Rect grown(const Rect& r, float by) { return {r.lo_a - by, r.lo_b - by, r.hi_a + by, r.hi_b + by}; }

bool overlaps(const Rect& x, const Rect& y) {
  return x.lo_a <= y.hi_a && y.lo_a <= x.hi_a && x.lo_b <= y.hi_b && y.lo_b <= x.hi_b;
}

// The ground plane: a = x, b = -z, the height carried.
WeilerPoint toPlane(const Vec3& v) { return {v.x, -v.z, v.y}; }
Vec3 toSpace(const WeilerPoint& p) { return {p.a, p.h, -p.b}; }

// A candidate node with its model's vertices in the world's ground plane.
struct Placed {
  Node* node;
  Model3D* model;
  bool moved;  // a local transform other than the identity
  Matrix34 to_local;
  std::vector<WeilerPoint> plane;
  bool has_box;
  Rect box;  // the graphics box in the world
};

// False for a transform that cannot be undone: such a node is left alone.
bool place(Node* node, Placed* out) {
  out->node = node;
  out->model = node->graphics_data;
  Matrix34 to_world;
  qMthPush(&to_world);
  qMthLoadIdentity();
  kwNodeMultiplyLocal(node, 1);
  out->moved = !qMthTopIsIdentity();
  qMthPop();
  if (out->moved && !qMthInvertMatrix(&to_world, &out->to_local, 1)) return false;
  std::vector<Vec3> world(out->model->vertices);
  out->has_box = (node->flags & KW_GRAPHICS_BBOX_VALID) != 0;
  Vec3 corners[8];
  if (out->has_box) {
    Matrix34 identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}};
    qMthTransformBox(out->moved ? &to_world : &identity, node->graphics_bbox, corners);
  }
  if (out->moved) {
    qMthPush(&to_world);
    qMthTransformPoints(world.data(), static_cast<int>(world.size()));
    qMthPop();
  }
  out->plane.clear();
  for (const Vec3& v : world) out->plane.push_back(toPlane(v));
  if (out->has_box) {
    WeilerPoint c[8];
    for (int k = 0; k < 8; ++k) c[k] = toPlane(corners[k]);
    out->box = rectOf(c, 8);
  }
  return true;
}

// A polygon's points in the ground plane; false when an index is bad.
bool gather(const Placed& g, const Model3DPolygon& poly, std::vector<WeilerPoint>* out) {
  out->clear();
  for (int32_t index : poly.vertex_indices) {
    if (index < 0 || static_cast<size_t>(index) >= g.plane.size()) return false;
    out->push_back(g.plane[static_cast<size_t>(index)]);
  }
  return true;
}

struct Outline {
  std::vector<WeilerPoint> points;
  Rect rect;
  WeilerRegion* region = nullptr;
  bool stale = true;  // moved since the region was made

  ~Outline() { weiler_free(region); }
  void moved() {
    rect = points.empty() ? Rect{0, 0, 0, 0} : rectOf(points.data(), points.size());
    stale = true;
  }
  // The clipper's region of the outline as it now stands; null (reported by
  // the clipper) for one that has no area.
  WeilerRegion* current() {
    if (stale) {
      weiler_free(region);
      region = weiler_init(points.data(), static_cast<int>(points.size()), 0);
      stale = false;
    }
    return region;
  }
};

// An outline point near a polygon edge moves onto it (the height along it).
bool moveOntoEdge(WeilerPoint* o, const WeilerPoint& p, const WeilerPoint& q) {
  const float da = q.a - p.a, db = q.b - p.b;
  auto between = [](float x, float e0, float e1) { return (x > e0 && x < e1) || (x > e1 && x < e0); };
  float t;
  if (std::fabs(da) < kSnapTo) {
    if (std::fabs(o->a - p.a) > kSnapTo || !between(o->b, p.b, q.b)) return false;
    t = (o->b - p.b) / db;
  } else if (std::fabs(db) < kSnapTo) {
    if (std::fabs(o->b - p.b) > kSnapTo || !between(o->a, p.a, q.a)) return false;
    t = (o->a - p.a) / da;
  } else {
    const float ta = (o->a - p.a) / da, tb = (o->b - p.b) / db;
    if (std::fabs(ta - tb) > kSnapTo || !(ta > 0 && ta < 1) || !(tb > 0 && tb < 1)) return false;
    t = ((o->a - p.a) * da + (o->b - p.b) * db) / (da * da + db * db);
    if (std::fabs(p.a + t * da - o->a) > kSnapTo || std::fabs(p.b + t * db - o->b) > kSnapTo) return false;
  }
  *o = {p.a + t * da, p.b + t * db, p.h + t * (q.h - p.h)};
  return true;
}

// Each outline point near a vertex of the polygon takes its place and
// height; else one near an edge moves onto it. True when any moved.
bool snapOutline(std::vector<WeilerPoint>& outline, const std::vector<WeilerPoint>& poly) {
  bool moved = false;
  for (WeilerPoint& o : outline) {
    bool done = false;
    for (const WeilerPoint& v : poly)
      if (std::fabs(o.a - v.a) <= kSnapTo && std::fabs(o.b - v.b) <= kSnapTo) {
        moved = moved || o.a != v.a || o.b != v.b || o.h != v.h;
        o = v;
        done = true;
        break;
      }
    for (size_t k = 0; !done && k < poly.size(); ++k) done = moveOntoEdge(&o, poly[k], poly[(k + 1) % poly.size()]);
    moved = moved || done;
  }
  return moved;
}

// A point of the clip that is an outline vertex replaces it; one on an
// outline edge is inserted into it; any other is not the outline's.
void mergePoint(Outline& outline, const WeilerPoint& p) {
  std::vector<WeilerPoint>& o = outline.points;
  for (WeilerPoint& v : o)
    if (std::fabs(v.a - p.a) <= kMergeTo && std::fabs(v.b - p.b) <= kMergeTo) {
      if (v.a != p.a || v.b != p.b) outline.stale = true;
      v = p;
      return;
    }
  for (size_t k = 0; k < o.size(); ++k) {
    const WeilerPoint &s = o[k], &e = o[(k + 1) % o.size()];
    const float da = e.a - s.a, db = e.b - s.b, len2 = da * da + db * db;
    if (len2 <= 0) continue;
    const float t = ((p.a - s.a) * da + (p.b - s.b) * db) / len2;
    if (!(t > 0 && t < 1)) continue;
    if (std::fabs(s.a + t * da - p.a) > kMergeTo || std::fabs(s.b + t * db - p.b) > kMergeTo) continue;
    o.insert(o.begin() + static_cast<long>(k) + 1, p);
    outline.stale = true;
    return;
  }
}

// A material of random colour: it marks pieces that have no texture to fit.
Material* randomMaterial() {
  Material m{};
  kModMatlReset(&m);
  m.r = static_cast<float>(qUtlRand()) * 255.0f / static_cast<float>(QUTL_RAND_MAX);
  m.g = static_cast<float>(qUtlRand()) * 255.0f / static_cast<float>(QUTL_RAND_MAX);
  m.b = static_cast<float>(qUtlRand()) * 255.0f / static_cast<float>(QUTL_RAND_MAX);
  Vec3 rgb = {m.r, m.g, m.b};
  m.color16 = static_cast<uint16_t>(qVidPackColorFloat(&rgb));
  return kModMatlFind(&m);
}

// The source polygon's texture mapping, an affine map in its own (x, z)
// anchored at its second vertex.
struct UVFit {
  bool textured = false;
  bool flat = false;  // the first three vertices collinear in x and z
  Vec3 anchor{};
  QVidUV at{};
  float du_dx = 0, du_dz = 0, dv_dx = 0, dv_dz = 0;

  UVFit(const Model3D* model, const Model3DPolygon& poly) {
    const size_t n = poly.vertex_indices.size();
    textured = poly.material && (poly.material->flags & KMOD_MATL_TEXTURED) && poly.uvs.size() == n && n >= 3;
    if (!textured) return;
    const Vec3 &p0 = model->vertices[static_cast<size_t>(poly.vertex_indices[0])],
               &p1 = model->vertices[static_cast<size_t>(poly.vertex_indices[1])],
               &p2 = model->vertices[static_cast<size_t>(poly.vertex_indices[2])];
    const QVidUV &t0 = poly.uvs[0], &t1 = poly.uvs[1], &t2 = poly.uvs[2];
    anchor = p1;
    at = t1;
    const float x0 = p0.x - p1.x, z0 = p0.z - p1.z, x2 = p2.x - p1.x, z2 = p2.z - p1.z;
    const float det = x0 * z2 - x2 * z0;
    flat = det == 0;
    if (flat) return;
    du_dx = ((t0.u - t1.u) * z2 - (t2.u - t1.u) * z0) / det;
    du_dz = (x0 * (t2.u - t1.u) - x2 * (t0.u - t1.u)) / det;
    dv_dx = ((t0.v - t1.v) * z2 - (t2.v - t1.v) * z0) / det;
    dv_dz = (x0 * (t2.v - t1.v) - x2 * (t0.v - t1.v)) / det;
  }
  QVidUV of(const Vec3& p) const {
    if (flat) return at;
    const float x = p.x - anchor.x, z = p.z - anchor.z;
    return {at.u + du_dx * x + du_dz * z, at.v + dv_dx * x + dv_dz * z};
  }
};

// One ground node's new model on its way.
struct Rebuild {
  const Placed& g;
  Model3D* model;

  // A piece of the source polygon (world ground-plane points) into the new
  // model, in the node's own space. False when the model is full.
  bool addPiece(const Model3DPolygon& src, const UVFit& fit, const WeilerPoint* pts, int n) {
    if (n < 3) {
      qErrReport(QERR_MISSING, __FILE__, __LINE__, "Attempting to add child polygon with (%d) vertices", n);
      return true;
    }
    std::vector<Vec3> v;
    for (int k = 0; k < n; ++k) v.push_back(toSpace(pts[k]));
    if (g.moved) {
      Matrix34 to_local = g.to_local;
      qMthPush(&to_local);
      qMthTransformPoints(v.data(), n);
      qMthPop();
    }
    std::vector<QVidUV> uvs;
    if (fit.textured)
      for (const Vec3& p : v) uvs.push_back(fit.of(p));
    Material* material = fit.textured ? src.material : randomMaterial();
    int result = kModAddPolygonNoNormals(model, n, v.data(), fit.textured ? uvs.data() : nullptr, 0, nullptr,
                                         nullptr, material, src.priority, (src.flags & KMOD_POLY_BACK_FACE) ? 1 : 0,
                                         src.region);
    return !(result == 1 && model->vertices.size() >= kModelVertexLimit);
  }
};

// Vertices that no polygon uses any more go, so that features cut one after
// another into the same ground do not fill the model with them.
void dropUnusedVertices(Model3D* model) {
  std::vector<int32_t> to(model->vertices.size(), -1);
  for (const Model3DPolygon& p : model->polygons)
    for (int32_t i : p.vertex_indices) to[static_cast<size_t>(i)] = 0;
  // Pieces were welded in without offsets: they stay where they are cut.
  const bool morph = !model->morph_offsets.empty();
  if (morph) model->morph_offsets.resize(model->vertices.size(), Vec3{0, 0, 0});
  int32_t kept = 0;
  for (size_t i = 0; i < to.size(); ++i) {
    if (to[i] < 0) continue;
    to[i] = kept;
    model->vertices[static_cast<size_t>(kept)] = model->vertices[i];
    if (morph) model->morph_offsets[static_cast<size_t>(kept)] = model->morph_offsets[i];
    ++kept;
  }
  model->vertices.resize(static_cast<size_t>(kept));
  if (morph) model->morph_offsets.resize(static_cast<size_t>(kept));
  for (Model3DPolygon& p : model->polygons)
    for (int32_t& i : p.vertex_indices) i = to[static_cast<size_t>(i)];
}

// Clips every polygon of one ground node against the outline into the
// node's new model, a copy of its model (lights, normals and all) whose
// polygons are given again one by one: each as it was, or its pieces in its
// place. *changed tells whether any was cut; false when the patch must fail.
bool rebuildNode(const Placed& g, Outline& outline, WeilerResult& result, Model3D* model, bool* changed) {
  Rebuild r{g, model};
  const Rect near = grown(outline.rect, kNear);
  std::vector<WeilerPoint> poly;
  std::vector<Model3DPolygon> copies;
  copies.swap(model->polygons);
  *changed = false;
  for (size_t i = 0; i < g.model->polygons.size(); ++i) {
    const Model3DPolygon& src = g.model->polygons[i];
    const int n = static_cast<int>(src.vertex_indices.size());
    if (n <= 2) {
      qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "Skipping clip of polygon with (%d) verts", n);
      continue;
    }
    if (!gather(g, src, &poly)) {
      qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "Error getting linear buffer of polygon vertices");
      continue;
    }
    int32_t code = WEILER_DISJOINT;
    if (overlaps(rectOf(poly.data(), poly.size()), near)) {
      WeilerRegion* region = outline.current();
      if (!region) return false;
      code = weiler_clip(region, WEILER_INSIDE | WEILER_SUBJECT_OUTSIDE, poly.data(), n, &result);
    }
    const UVFit fit(g.model, src);
    switch (code) {
      case WEILER_DISJOINT:
        model->polygons.push_back(std::move(copies[i]));
        break;
      case WEILER_CROSSING: {
        *changed = true;
        // Every inside piece: they hold the points where the outline crosses the edges.
        for (const WeilerContour& c : result.table[0])
          for (int k = 0; k < c.point_count; ++k) mergePoint(outline, result.points[static_cast<size_t>(c.first + k)]);
        QGeoPieces* pieces = convexify(result.table[1], static_cast<int>(result.points.size()), result.points.data());
        if (!pieces) return false;
        bool ok = true;
        for (const QGeoPiece& piece : pieces->pieces) {
          std::vector<WeilerPoint> pts;
          for (int k = 0; k < piece.point_count; ++k) {
            const float* v = &pieces->points[static_cast<size_t>(piece.first) + static_cast<size_t>(k) * 3];
            pts.push_back({v[0], v[1], v[2]});
          }
          ok = ok && r.addPiece(src, fit, pts.data(), piece.point_count);
        }
        qGeoPiecesFree(pieces);
        if (!ok) return false;
        break;
      }
      case WEILER_SUBJECT_INSIDE:
        *changed = true;
        break;
      case WEILER_REGION_INSIDE: {
        if (result.table[1].empty()) {
          qErrReport(QERR_DEFAULTED, __FILE__, __LINE__, "\nWEILER_CLIP_IN_SUBJ\n\tclip.outside.num_polys = 0\n");
          return false;
        }
        *changed = true;
        const WeilerPoint* kept = nullptr;
        const int m = weiler_region_points(outline.current(), &kept);
        std::vector<WeilerPoint> inner(kept, kept + m);
        QGeoRing* ring = qGeoTriangulateRing(n, poly.data(), m, inner.data());
        if (!ring || ring->count < n + m) {
          qGeoRingFree(ring);
          return false;
        }
        for (const WeilerPoint& p : inner) mergePoint(outline, p);
        bool ok = true;
        for (int t = 0; t < ring->count && ok; ++t) {
          WeilerPoint* tri = &ring->points[static_cast<size_t>(t) * 3];
          qGeoTriangleWinding(3, tri, 1);
          ok = r.addPiece(src, fit, tri, 3);
        }
        qGeoRingFree(ring);
        if (!ok) return false;
        break;
      }
      default:
        return false;
    }
  }
  if (*changed) dropUnusedVertices(model);
  return true;
}

// The world whose partition the cell belongs to, or null.
Node* worldOfCell(const KWCell* cell) {
  for (KWListCell* c = kwListHead(KW_LIST_WORLDS); c; c = c->next) {
    if (c->deleted || !c->node || c->node->class_type != KW_CLASS_WORLD || !c->node->class_data) continue;
    const World* w = static_cast<const World*>(c->node->class_data);
    for (int row = 0; w->cells && row < w->rows; ++row)
      if (cell >= w->cells[row] && cell < w->cells[row] + w->columns) return c->node;
  }
  return nullptr;
}

void freeModels(std::vector<QGeoPatchPair>& pairs) {
  for (QGeoPatchPair& p : pairs) kModModel3DFree(p.model);
  pairs.clear();
}

}  // namespace

int32_t ClipPatch(int count, const Vec3* outline_in, KWCell* cell, QGeoPatch* patch) {
  if (!cell || !outline_in) {
    qErrReport(QERR_DEFAULTED, __FILE__, __LINE__, "Null Area Partition (0x%08x) or null Outline (0x%08x) passed to ClipPatch",
               static_cast<unsigned>(reinterpret_cast<uintptr_t>(cell)),
               static_cast<unsigned>(reinterpret_cast<uintptr_t>(outline_in)));
    return -1;
  }
  if (!patch) {
    qErrReport(QERR_DEFAULTED, __FILE__, __LINE__, "Null patch record passed to ClipPatch");
    return -1;
  }
  Outline outline;
  for (int i = 0; i < count; ++i) outline.points.push_back(toPlane(outline_in[i]));
  outline.moved();

  // The world's direct children, then the cell's nodes, each once.
  std::vector<Node*> candidates;
  std::unordered_set<Node*> seen;
  auto consider = [&](Node* n) {
    if (n && (n->flags & KW_ACTIVE) && seen.insert(n).second) candidates.push_back(n);
  };
  if (Node* world = worldOfCell(cell))
    for (int i = 0; i < world->child_count; ++i) consider(world->children[i]);
  for (int i = 0; i < cell->node_count; ++i) consider(cell->nodes[i]);

  std::vector<Placed> ground, obstacles;
  for (Node* n : candidates) {
    if (!n->graphics_data || !(n->flags & (KW_CAN_MODIFY | KW_CLIP_TO))) continue;
    Placed p;
    if (!place(n, &p)) continue;
    if (n->flags & KW_CLIP_TO) obstacles.push_back(p);
    if (n->flags & KW_CAN_MODIFY) ground.push_back(std::move(p));
  }

  std::vector<WeilerPoint> poly;
  for (const Placed& g : ground) {
    if (g.has_box && !overlaps(g.box, grown(outline.rect, kNear))) continue;
    for (const Model3DPolygon& src : g.model->polygons) {
      if (src.vertex_indices.size() <= 2 || !gather(g, src, &poly)) continue;
      if (overlaps(rectOf(poly.data(), poly.size()), grown(outline.rect, kNear)) && snapOutline(outline.points, poly))
        outline.moved();
    }
  }
  if (!outline.current()) return 0;

  WeilerResult result;
  for (const Placed& o : obstacles) {
    if (o.has_box && !overlaps(o.box, grown(outline.rect, kNear))) continue;
    for (const Model3DPolygon& src : o.model->polygons) {
      if (src.vertex_indices.size() <= 2 || !gather(o, src, &poly)) continue;
      if (!overlaps(rectOf(poly.data(), poly.size()), grown(outline.rect, kNear))) continue;
      int32_t code = weiler_clip(outline.current(), WEILER_REGION_OUTSIDE, poly.data(), static_cast<int>(poly.size()),
                                 &result);
      if (code == WEILER_DISJOINT) continue;
      if (code == WEILER_ERROR)
        qErrReport(QERR_DATA, __FILE__, __LINE__, "Weiler algorithm clip error occurred.");
      else if (code == WEILER_CROSSING && result.table[2].empty())
        qErrReport(QERR_DATA, __FILE__, __LINE__, "Intersection found, no polygons...");
      weiler_free_result(&result);
      return 0;
    }
  }

  QGeoPatchEntry entry{0, {}, cell};
  entry.pairs.reserve(ground.size());
  bool failed = false;
  for (const Placed& g : ground) {
    if (g.has_box && !overlaps(g.box, grown(outline.rect, kNear))) continue;
    Model3D* model = kModModel3DClone(g.model, 0, 0);
    if (!model) {
      failed = true;
      break;
    }
    bool changed = false;
    if (!rebuildNode(g, outline, result, model, &changed)) {
      kModModel3DFree(model);
      failed = true;
      break;
    }
    if (!changed) {
      kModModel3DFree(model);
      continue;
    }
    entry.pairs.push_back({g.node, model});
  }
  weiler_free_result(&result);
  if (failed || entry.pairs.empty()) {
    freeModels(entry.pairs);
    return 0;
  }
  entry.pairs.shrink_to_fit();
  entry.pair_count = static_cast<int32_t>(entry.pairs.size());
  patch->outline.clear();
  for (const WeilerPoint& p : outline.points) patch->outline.push_back(toSpace(p));
  patch->outline_count = static_cast<int32_t>(patch->outline.size());
  patch->entries.push_back(std::move(entry));
  patch->entry_count = static_cast<int32_t>(patch->entries.size());
  return patch->entries.back().pair_count;
}

QGeoPatch* qGeoPatchNew() { return new QGeoPatch{0, {}, 0, {}}; }

void qGeoPatchFree(QGeoPatch* patch) {
  if (!patch) return;
  for (QGeoPatchEntry& e : patch->entries) freeModels(e.pairs);
  delete patch;
}

int qGeoPatchApply(QGeoPatch* patch) {
  if (!patch) return 0;
  for (QGeoPatchEntry& e : patch->entries) {
    for (QGeoPatchPair& p : e.pairs) {
      Model3D* old = p.node->graphics_data;
      kwNodeSetGraphics(p.node, p.model);
      if (old && old != p.model) kModModel3DFree(old);
    }
    if (e.cell && e.cell->dec_feature_count < 255) ++e.cell->dec_feature_count;
    std::vector<QGeoPatchPair>().swap(e.pairs);
    e.pair_count = 0;
  }
  return 0;
}

Model3D* qGeoPatchToSequence(const QGeoPatch* patch, Node* world, Node** node_out) {
  if (node_out) *node_out = nullptr;
  Node* node = kwObject3DNew();
  if (!node) return nullptr;
  kwNodeSetZone(node, 255);
  bool zoned = false;
  for (size_t e = 0; patch && !zoned && e < patch->entries.size(); ++e)
    for (const QGeoPatchPair& p : patch->entries[e].pairs)
      if ((p.node->flags & KW_CAN_MODIFY) && p.node->zone_id != 255) {
        kwNodeSetZone(node, p.node->zone_id);
        zoned = true;
        break;
      }
  kwNodeSetClipTo(node, 1);
  Model3D* model = kModModel3DNew();
  if (!model || kwNodeAddChild(world, node) != KW_OK) {
    kModModel3DFree(model);
    kwNodeDelete(node);
    return nullptr;
  }
  kwNodeSetGraphics(node, model);
  if (node_out) *node_out = node;
  return model;
}

int32_t qGeoMakePolygon(Model3D* model, int count, const Vec3* vertices, Material* material, const QVidUV* uvs) {
  if (count < 3) {
    qErrReport(QERR_MISSING, __FILE__, __LINE__, "Attempting to generate polygon with (%d) vertices", count);
    return -1;
  }
  if (!material) material = randomMaterial();
  return kModAddPolygonNoNormals(model, count, vertices, uvs, 0, nullptr, nullptr, material, 0, 0, nullptr);
}
