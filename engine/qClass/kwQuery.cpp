// Scene queries: the descent through the class hierarchy with the nodes'
// transforms on the matrix stack, the cells under a point, along a segment
// (a walk clipped to the grid) or inside a square, and the world's direct
// children; the polygon tests are the model library's.
#include "qClass/kwQuery.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "qClass/kwChildIndex.h"
#include "qClass/kwClass.h"
#include "qClass/kwList.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwLOD.h"
#include "qClass/kwSequence.h"
#include "qClass/kwTransform.h"
#include "qClass/kwWorld.h"
#include "qClass/kwState.h"
#include "qError/qError.h"
#include "qMath/qMath.h"

int32_t kwZoneMode = 1;

namespace {

KWState& K = kwState;

enum class Kind { Altitude, Segment, Points, Segments };

// Everything one query reads and writes; the proximity sight test saves and
// restores it around the segment query it runs inside another query.
struct KWQueryState {
  Kind kind = Kind::Altitude;
  Vec3 point{};       // the altitude point (its y never filters: see kwDIAltitude)
  Vec3 start{}, end{};
  float lo[3] = {}, hi[3] = {};  // the box the segment spans
  KWHitList* hits = nullptr;
  // The multi forms: points (segments as start and end pairs), their count
  // (points or segments), the argument passed through, one list each.
  const Vec3* points = nullptr;
  int count = 0;
  int arg = 0;
  KWHitList* lists = nullptr;
  // The multi segment form over the world's children: the box around every
  // segment that started finite, so that a child beside all of them is passed
  // over without trying each segment.
  bool has_span = false;
  float span_lo[3] = {}, span_hi[3] = {};
  // The proximity query.
  Node* world = nullptr;
  const char* prefix = nullptr;
  float radius = 0;
  bool use_distance = false;
  bool sight_test = false;
  // Whether the node testNode is about to test is a cell's or a world child,
  // tested under the query's identity top: only such a node's box is kept.
  bool top_level = false;
};

KWQueryState S;
const KWModelLibrary& models() { return *kwGetModelLibrary(); }

// Far above any surface: the altitude tests keep every surface under (x, z).
constexpr float kAboveEverything = FLT_MAX;
// How far past the grid a virtual partition's segment walk goes, in cells:
// beyond that the repeated border cells are not walked.
constexpr int kVirtualWalkCells = 64;

bool zoneVisible(int zone) { return !models().region_visible || models().region_visible(zone); }

bool listFull(const KWHitList* list) {
  if (list->count < KW_MAX_HITS) return false;
  qErrReport(QERR_DATA, __FILE__, __LINE__, "Database intersections array is full");
  return true;
}

void flushUpdates() {
  if (kwListHead(KW_LIST_UPDATE)) kwListFlushUpdates();
}

World* worldRecord(Node* world) {
  int r;
  return static_cast<World*>(kwNodeClassRecord(world, KW_CLASS_WORLD, &r, __FILE__, __LINE__));
}

bool hasGrid(const World* w) { return w->cells && w->columns > 0 && w->rows > 0; }

// The cell under (x, z) in an unbounded grid; false for a position that no
// cell index can hold.
bool cellOf(const World* w, float x, float z, int* col, int* row) {
  const double c = std::floor(static_cast<double>((x - w->origin_x) * w->inv_cell_x));
  const double r = std::floor(static_cast<double>((z - w->origin_z) * w->inv_cell_z));
  if (!std::isfinite(c) || !std::isfinite(r) || std::fabs(c) > 1e8 || std::fabs(r) > 1e8) return false;
  *col = static_cast<int>(c);
  *row = static_cast<int>(r);
  return true;
}

bool insideGrid(const World* w, int col, int row) { return col >= 0 && row >= 0 && col < w->columns && row < w->rows; }

// The node's box corners in world space under the current top.
bool worldCorners(Node* node, Vec3 corners[8]) {
  if (!(node->flags & KW_BBOX_VALID)) return false;
  kwNodeGetViewBBoxCorners(node, corners);
  return true;
}

void cornerRange(const Vec3 corners[8], float lo[3], float hi[3]) {
  lo[0] = hi[0] = corners[0].x;
  lo[1] = hi[1] = corners[0].y;
  lo[2] = hi[2] = corners[0].z;
  for (int i = 1; i < 8; ++i) {
    lo[0] = std::min(lo[0], corners[i].x), hi[0] = std::max(hi[0], corners[i].x);
    lo[1] = std::min(lo[1], corners[i].y), hi[1] = std::max(hi[1], corners[i].y);
    lo[2] = std::min(lo[2], corners[i].z), hi[2] = std::max(hi[2], corners[i].z);
  }
}

// The node's box range in world space under the current top. A top-level
// object (a cell's or a world child, under the query's identity top) keeps
// it while its matrix and box stay as they were, so that the queries of every
// vehicle and projectile pass over the others without transforming each
// one's box.
bool worldRange(Node* node, bool top_level, float lo[3], float hi[3]) {
  auto* obj = node->class_type == KW_CLASS_OBJECT3D ? static_cast<Object3D*>(node->class_data) : nullptr;
  const ptrdiff_t slot = K.nodes ? node - K.nodes : -1;
  if (!top_level || !obj || !(node->flags & KW_BBOX_VALID) || slot < 0 || slot >= K.size) {
    Vec3 corners[8];
    if (!worldCorners(node, corners)) return false;
    cornerRange(corners, lo, hi);
    return true;
  }
  std::vector<KWChildBox>& boxes = K.child_boxes;
  if (boxes.size() != static_cast<size_t>(K.size)) boxes.assign(static_cast<size_t>(K.size), KWChildBox{});
  KWChildBox& b = boxes[static_cast<size_t>(slot)];
  const bool identity = obj->object_flags & KW_OBJ_IDENTITY;
  const bool kept = b.node == node && b.identity == identity &&
                    (identity || std::memcmp(&b.matrix, &obj->matrix, sizeof b.matrix) == 0) &&
                    std::memcmp(b.bbox, node->bbox, sizeof b.bbox) == 0;
  if (!kept) {
    Vec3 corners[8];
    if (!worldCorners(node, corners)) return false;
    cornerRange(corners, b.lo, b.hi);
    b.node = node;
    b.identity = identity;
    b.matrix = obj->matrix;
    std::memcpy(b.bbox, node->bbox, sizeof b.bbox);
  }
  std::copy(b.lo, b.lo + 3, lo);
  std::copy(b.hi, b.hi + 3, hi);
  return true;
}

void spanSegment() {
  S.lo[0] = std::min(S.start.x, S.end.x), S.hi[0] = std::max(S.start.x, S.end.x);
  S.lo[1] = std::min(S.start.y, S.end.y), S.hi[1] = std::max(S.start.y, S.end.y);
  S.lo[2] = std::min(S.start.z, S.end.z), S.hi[2] = std::max(S.start.z, S.end.z);
}

bool isSegmentKind() { return S.kind == Kind::Segment || S.kind == Kind::Segments; }

// In first-hit mode a segment that has hit something is done; for the multi
// form each segment on its own.
void dropFinishedSegments(uint8_t* active) {
  if (!K.first_hit_only || S.kind != Kind::Segments) return;
  for (int i = 0; i < S.count; ++i)
    if (S.lists[i].count > 0) active[i] = 0;
}

bool anyActive(const uint8_t* active) {
  for (int i = 0; i < S.count; ++i)
    if (active[i]) return true;
  return false;
}

bool segmentDone() { return K.first_hit_only && S.kind == Kind::Segment && S.hits->count > 0; }

// The segment's box against one segment of the multi form.
bool segmentOverlaps(int i, const float lo[3], const float hi[3]) {
  const Vec3& a = S.points[2 * i];
  const Vec3& b = S.points[2 * i + 1];
  const float sl[3] = {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
  const float sh[3] = {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
  for (int k = 0; k < 3; ++k)
    if (!(sl[k] < hi[k] && sh[k] > lo[k])) return false;
  return true;
}

// The open overlap test of segmentOverlaps: a box that no segment meets
// misses their span too.
bool boxesMeet(const float a_lo[3], const float a_hi[3], const float lo[3], const float hi[3]) {
  for (int k = 0; k < 3; ++k)
    if (!(a_lo[k] < hi[k] && a_hi[k] > lo[k])) return false;
  return true;
}

// The box around the multi form's finite segments, for the world's children.
void spanSegments(const uint8_t* active) {
  S.has_span = false;
  for (int i = 0; i < S.count; ++i) {
    if (!active[i]) continue;
    const Vec3& a = S.points[2 * i];
    const Vec3& b = S.points[2 * i + 1];
    const float sl[3] = {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
    const float sh[3] = {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
    for (int k = 0; k < 3; ++k) {
      S.span_lo[k] = S.has_span ? std::min(S.span_lo[k], sl[k]) : sl[k];
      S.span_hi[k] = S.has_span ? std::max(S.span_hi[k], sh[k]) : sh[k];
    }
    S.has_span = true;
  }
}

// The node's own filters, by query.
bool passesFilter(const Node* node) {
  if (!(node->flags & KW_ACTIVE)) return false;
  if (S.kind == Kind::Altitude || S.kind == Kind::Points) {
    if (!(node->flags & KW_ALTITUDE_SURFACE)) return false;
    return !(node->flags & KW_DI_ZONE_CHECK) || zoneVisible(node->zone_id);
  }
  if (!(node->flags & KW_INTERSECT_SURFACE) || (node->flags & K.skip)) return false;
  return zoneVisible(node->zone_id);
}

// The model of a node against the query; the hit's node and the count are
// the scene graph's to set.
void testModel(Node* node, uint8_t* active) {
  Model3D* model = node->graphics_data;
  if (!model) return;
  switch (S.kind) {
    case Kind::Altitude: {
      if (!models().altitude || listFull(S.hits)) return;
      KWHit& hit = S.hits->hits[S.hits->count];
      if (models().altitude(model, &hit, &S.point)) {
        hit.node = node;
        ++S.hits->count;
      }
      return;
    }
    case Kind::Segment: {
      if (!models().segment || listFull(S.hits)) return;
      KWHit& hit = S.hits->hits[S.hits->count];
      if (models().segment(model, &hit, &S.start, &S.end)) {
        hit.node = node;
        ++S.hits->count;
      }
      return;
    }
    case Kind::Points:
      if (models().points) models().points(node, model, S.points, active, S.count, S.arg, S.lists);
      return;
    case Kind::Segments:
      if (models().point_set) models().point_set(node, model, S.points, active, S.count, S.lists);
      dropFinishedSegments(active);
      return;
  }
}

bool verticalLineHits(Node* node, bool top_level) {
  float lo[3], hi[3];
  if (!node || !worldRange(node, top_level, lo, hi)) return false;
  return S.point.x >= lo[0] && S.point.x <= hi[0] && S.point.z >= lo[2] && S.point.z <= hi[2];
}

bool pointsInBox(Node* node, bool top_level, uint8_t* active) {
  float lo[3], hi[3];
  if (!node || !worldRange(node, top_level, lo, hi)) return false;
  bool any = false;
  for (int i = 0; i < S.count; ++i) {
    if (!active[i]) continue;
    const Vec3& p = S.points[i];
    if (p.x < lo[0] || p.x > hi[0] || p.z < lo[2] || p.z > hi[2])
      active[i] = 0;
    else
      any = true;
  }
  return any;
}

// The box pre-test of the query; false when the node's subtree is missed.
// An intersect_bbox node hit on its box is recorded here (*boxed).
bool boxTest(Node* node, bool top_level, uint8_t* active, bool* boxed) {
  *boxed = false;
  switch (S.kind) {
    case Kind::Altitude: return verticalLineHits(node, top_level);
    case Kind::Points: return pointsInBox(node, top_level, active);
    case Kind::Segment: {
      float lo[3], hi[3];
      if (!worldRange(node, top_level, lo, hi)) return false;
      for (int k = 0; k < 3; ++k)
        if (!(S.lo[k] < hi[k] && S.hi[k] > lo[k])) return false;
      if (!(node->flags & KW_INTERSECT_BBOX)) return true;
      *boxed = true;
      Vec3 corners[8];
      worldCorners(node, corners);
      if (!models().segment_box || listFull(S.hits)) return false;
      KWHit& hit = S.hits->hits[S.hits->count];
      if (!models().segment_box(corners, &hit, &S.start, &S.end)) return false;
      hit.node = node;
      hit.material = nullptr;
      hit.polygon_attr = 0;
      std::memset(hit.zone_set, 0, sizeof hit.zone_set);
      ++S.hits->count;
      return true;
    }
    case Kind::Segments: {
      float lo[3], hi[3];
      if (!worldRange(node, top_level, lo, hi)) return false;
      for (int i = 0; i < S.count; ++i)
        if (active[i] && !segmentOverlaps(i, lo, hi)) active[i] = 0;
      if (!anyActive(active)) return false;
      if (!(node->flags & KW_INTERSECT_BBOX)) return true;
      *boxed = true;
      Vec3 corners[8];
      worldCorners(node, corners);
      if (models().point_set_box) models().point_set_box(node, S.lists, S.points, active, S.count, corners);
      dropFinishedSegments(active);
      return true;
    }
  }
  return false;
}

bool wantsBoxTest(const Node* node, int siblings) {
  if (siblings > 1) return true;
  return isSegmentKind() && (node->flags & KW_INTERSECT_BBOX);
}

int testNode(Node* node, int siblings, const uint8_t* mask);

// A top-level object whose kept box misses the query: what testNode does for
// it, its filters and the stale mark it clears, without the rest of its
// set-up. False when the node must be tested in full.
bool passedOver(Node* node, const uint8_t* mask) {
  if (!node) return false;
  // testNode's own first refusals, which need no box.
  if (!passesFilter(node) || (S.kind == Kind::Segment && segmentDone())) return true;
  bool live = S.kind != Kind::Segments;  // for the multi form: a segment still asking
  for (int i = 0; !live && mask && i < S.count; ++i) live = mask[i] && !(K.first_hit_only && S.lists[i].count > 0);
  if (!live) return true;
  if (node->class_type != KW_CLASS_OBJECT3D || !node->class_data) return false;
  float lo[3], hi[3];
  if (!worldRange(node, true, lo, hi)) return false;
  bool meets = false;
  switch (S.kind) {
    case Kind::Altitude:
      meets = S.point.x >= lo[0] && S.point.x <= hi[0] && S.point.z >= lo[2] && S.point.z <= hi[2];
      break;
    case Kind::Segment:
      meets = true;
      for (int k = 0; k < 3; ++k) meets = meets && S.lo[k] < hi[k] && S.hi[k] > lo[k];
      break;
    case Kind::Points:
      for (int i = 0; mask && i < S.count && !meets; ++i) {
        const Vec3& p = S.points[i];
        meets = mask[i] && p.x >= lo[0] && p.x <= hi[0] && p.z >= lo[2] && p.z <= hi[2];
      }
      break;
    case Kind::Segments:
      if (S.has_span && !boxesMeet(S.span_lo, S.span_hi, lo, hi)) break;
      for (int i = 0; mask && i < S.count && !meets; ++i)
        meets = mask[i] && !(K.first_hit_only && S.lists[i].count > 0) && segmentOverlaps(i, lo, hi);
      break;
  }
  if (meets) return false;
  if ((S.kind == Kind::Altitude || S.kind == Kind::Segment) && listFull(S.hits)) return true;
  node->flags &= ~KW_MATRIX_STALE;
  return true;
}

// Each child, told how many siblings it has.
int testChildren(Node* node, uint8_t* active) {
  int result = 1;
  for (int i = 0; i < node->child_count; ++i) {
    if (segmentDone()) break;
    if (S.kind == Kind::Segments && !anyActive(active)) break;
    int r = testNode(node->children[i], node->child_count, active);
    if (r == 0) result = 0;
  }
  return result;
}

// Pushes the node's own transform as the render does; false when nothing
// was pushed.
bool pushObject(Node* node, Object3D* obj, Matrix34* level) {
  if (obj->object_flags & KW_OBJ_IDENTITY) return false;
  const bool chain = node->flags & KW_SINGLE_PARENT_CHAIN;
  if (!chain) {
    qMthPushCopy(level);
    qMthMultiply(&obj->matrix, 1);
  } else if (obj->object_flags & KW_OBJ_CACHE_STALE) {
    qMthPushCopy(&obj->world_matrix);
    qMthMultiply(&obj->matrix, 1);
    if (!(obj->object_flags & KW_OBJ_CHANGED)) obj->object_flags &= ~KW_OBJ_CACHE_STALE;
  } else {
    qMthPush(&obj->world_matrix);
  }
  return true;
}

int reportUntestable(const Node* node) {
  qErrReport(QERR_DATA, __FILE__, __LINE__, "Unrecognized node class type:  node = %s class_type = %d", node->desc,
             node->class_type);
  return KW_WRONG_CLASS;
}

int testNode(Node* node, int siblings, const uint8_t* mask) {
  const bool top_level = S.top_level;
  S.top_level = false;
  if (!node || !passesFilter(node)) return 1;
  if (S.kind == Kind::Segment && segmentDone()) return 1;
  uint8_t active[KW_MAX_QUERY_POINTS] = {};
  if (mask) std::memcpy(active, mask, sizeof active);
  if (S.kind == Kind::Segments) {
    dropFinishedSegments(active);
    if (!anyActive(active)) return 1;
  }
  if ((S.kind == Kind::Altitude || S.kind == Kind::Segment) && listFull(S.hits)) return 1;
  node->flags &= ~KW_MATRIX_STALE;
  const int before = S.kind == Kind::Altitude || S.kind == Kind::Segment ? S.hits->count : 0;
  auto found = [&] { return S.hits && S.hits->count > before ? 0 : 1; };
  bool boxed = false;
  switch (node->class_type) {
    case KW_CLASS_CAMERA:
    case KW_CLASS_ANIMATE:
    case KW_CLASS_LIGHT: {
      Matrix34 level;
      qMthPushCopy(&level);
      kwNodeMultiplyLocal(node, 1);
      testModel(node, active);
      testChildren(node, active);
      qMthPop();
      return found();
    }
    case KW_CLASS_OBJECT3D: {
      auto* obj = static_cast<Object3D*>(node->class_data);
      if (!obj) return 1;
      if (wantsBoxTest(node, siblings) && !boxTest(node, top_level, active, &boxed)) return 1;
      if (boxed) return found();
      Matrix34 level;
      const bool pushed = pushObject(node, obj, &level);
      testModel(node, active);
      testChildren(node, active);
      if (pushed) qMthPop();
      return found();
    }
    case KW_CLASS_LOD: {
      auto* lod = static_cast<LOD*>(node->class_data);
      // Only the nearest level of detail holds the surfaces.
      if (!lod || lod->near_sq > 5.0f) return 1;
      if (wantsBoxTest(node, siblings) && !boxTest(node, top_level, active, &boxed)) return 1;
      if (boxed) return found();
      testChildren(node, active);
      return found();
    }
    case KW_CLASS_SEQ: {
      auto* seq = static_cast<SEQ*>(node->class_data);
      if (!seq || !seq->seq_active) return 1;
      if (wantsBoxTest(node, siblings) && !boxTest(node, top_level, active, &boxed)) return 1;
      if (boxed) return found();
      if (seq->current >= 0 && seq->current < seq->seq_count) {
        Node* shown = kwSequenceEntries(seq)[seq->current].child;
        testNode(shown, 1, active);
      }
      return found();
    }
    case KW_CLASS_SOUND:
      return S.kind == Kind::Altitude ? 0 : 1;
    default:
      return reportUntestable(node);
  }
}

// A top-level node (a cell's or a world child) as the walk over its list
// tests it; false when the walk ends.
bool testTopLevel(Node* node, int siblings, const uint8_t* mask) {
  if (segmentDone()) return false;
  if (passedOver(node, mask)) return true;
  S.top_level = true;
  testNode(node, siblings, mask);
  S.top_level = false;
  return true;
}

// The nodes of one cell from `from`, each told the cell's count plus one so
// that each runs its box test.
void walkCellNodes(const KWCell* cell, int from, const uint8_t* mask) {
  const int n = cell->node_count;
  for (int i = from; i < n && i < cell->node_count; ++i)
    if (!testTopLevel(cell->nodes[i], n + 1, mask)) return;
}

void walkWorldChildren(Node* world, int from, const uint8_t* mask) {
  for (int i = from; i < world->child_count; ++i)
    if (!testTopLevel(world->children[i], world->child_count + 1, mask)) return;
}

bool topLevelRange(Node* node, float lo[3], float hi[3]) { return worldRange(node, true, lo, hi); }

// The ground rectangle (x, z) every box that meets the query overlaps; an
// empty one (x0 > x1) when no box can.
void queryRectangle(const uint8_t* mask, float* x0, float* z0, float* x1, float* z1) {
  *x0 = *z0 = 1, *x1 = *z1 = 0;
  bool first = true;
  auto take = [&](float lx, float lz, float hx, float hz) {
    *x0 = first ? lx : std::min(*x0, lx), *z0 = first ? lz : std::min(*z0, lz);
    *x1 = first ? hx : std::max(*x1, hx), *z1 = first ? hz : std::max(*z1, hz);
    first = false;
  };
  switch (S.kind) {
    case Kind::Altitude: take(S.point.x, S.point.z, S.point.x, S.point.z); return;
    case Kind::Segment: take(S.lo[0], S.lo[2], S.hi[0], S.hi[2]); return;
    case Kind::Points:
      for (int i = 0; mask && i < S.count; ++i)
        if (mask[i]) take(S.points[i].x, S.points[i].z, S.points[i].x, S.points[i].z);
      return;
    case Kind::Segments:
      for (int i = 0; mask && i < S.count; ++i) {
        if (!mask[i]) continue;
        const Vec3& a = S.points[2 * i];
        const Vec3& b = S.points[2 * i + 1];
        take(std::min(a.x, b.x), std::min(a.z, b.z), std::max(a.x, b.x), std::max(a.z, b.z));
      }
      return;
  }
}

bool hitListFull() { return (S.kind == Kind::Altitude || S.kind == Kind::Segment) && S.hits->count >= KW_MAX_HITS; }

// A list of top-level nodes in its order (the world's children, cell null,
// or the cell's nodes), those whose box cannot meet the query left out by the
// grid over their boxes. Once the hit list is full the rest are walked one by
// one, as each of them reports the full list.
void testTopLevelList(Node* world, const KWCell* cell, const uint8_t* mask) {
  auto walk = [&](int from) { cell ? walkCellNodes(cell, from, mask) : walkWorldChildren(world, from, mask); };
  float x0, z0, x1, z1;
  queryRectangle(mask, &x0, &z0, &x1, &z1);
  if (!kwChildIndexGather(world, cell, topLevelRange, x0, z0, x1, z1)) {
    walk(0);
    return;
  }
  struct Done {
    ~Done() { kwChildIndexDone(); }
  } done;
  const int n = cell ? cell->node_count : world->child_count;
  int next = 0;
  for (const int32_t i : K.child_index.found) {
    if (hitListFull()) break;
    if (cell && (i >= n || i >= cell->node_count)) return;
    if (!cell && i >= world->child_count) return;
    Node* node = cell ? cell->nodes[i] : world->children[i];
    if (!testTopLevel(node, (cell ? n : world->child_count) + 1, mask)) return;
    next = i + 1;
  }
  if (hitListFull()) walk(next);
}

void testCell(Node* world, const KWCell* cell, const uint8_t* mask) { testTopLevelList(world, cell, mask); }
void testWorldChildren(Node* world, const uint8_t* mask) { testTopLevelList(world, nullptr, mask); }

// The clamped border cell of a virtual partition for a cell outside the
// grid, and the shift that carries positions into it.
void clampCell(const World* w, int col, int row, int* ccol, int* crow, float* dx, float* dz) {
  *ccol = std::clamp(col, 0, w->columns - 1);
  *crow = std::clamp(row, 0, w->rows - 1);
  *dx = static_cast<float>(*ccol - col) * w->cell_size_x;
  *dz = static_cast<float>(*crow - row) * w->cell_size_z;
}


// One cell of the segment walk; with a virtual partition a cell outside the
// grid is its border cell, the segment shifted into it and the hits found
// there shifted back.
void walkCell(Node* world, const World* w, int col, int row) {
  if (insideGrid(w, col, row)) {
    testCell(world, &w->cells[row][col], nullptr);
    return;
  }
  if (!w->virtual_partition) return;
  int ccol, crow;
  float dx, dz;
  clampCell(w, col, row, &ccol, &crow, &dx, &dz);
  const int before = S.hits->count;
  const Vec3 start = S.start, end = S.end;
  S.start.x += dx, S.start.z += dz;
  S.end.x += dx, S.end.z += dz;
  spanSegment();
  testCell(world, &w->cells[crow][ccol], nullptr);
  S.start = start, S.end = end;
  spanSegment();
  for (int i = before; i < S.hits->count; ++i) S.hits->hits[i].point.x -= dx, S.hits->hits[i].point.z -= dz;
}

// The part [t0, t1] of the segment inside the rectangle of cell coordinates
// [lo, hi] (columns in u, rows in v); false when it misses.
bool clipToCells(float u0, float v0, float du, float dv, double lo_u, double hi_u, double lo_v, double hi_v,
                 double* t0, double* t1) {
  *t0 = 0;
  *t1 = 1;
  auto clip = [&](double p, double q) {
    // p t <= q
    if (p == 0) return q >= 0;
    const double t = q / p;
    if (p < 0) {
      if (t > *t1) return false;
      *t0 = std::max(*t0, t);
    } else {
      if (t < *t0) return false;
      *t1 = std::min(*t1, t);
    }
    return true;
  };
  return clip(-du, u0 - lo_u) && clip(du, hi_u - u0) && clip(-dv, v0 - lo_v) && clip(dv, hi_v - v0) && *t0 <= *t1;
}

// The cells the segment crosses, from the start's, in the order it crosses
// them: each axis steps when its next cell boundary comes first (both on a
// tie), until both next boundaries lie beyond the end.
void walkSegment(Node* world, const World* w) {
  const float u0 = (S.start.x - w->origin_x) * w->inv_cell_x;
  const float v0 = (S.start.z - w->origin_z) * w->inv_cell_z;
  const float du = (S.end.x - S.start.x) * w->inv_cell_x;
  const float dv = (S.end.z - S.start.z) * w->inv_cell_z;
  if (!std::isfinite(u0) || !std::isfinite(v0) || !std::isfinite(du) || !std::isfinite(dv)) return;
  const double margin = w->virtual_partition ? kVirtualWalkCells : 0;
  double t0, t1;
  if (!clipToCells(u0, v0, du, dv, -margin, w->columns + margin, -margin, w->rows + margin, &t0, &t1)) return;
  // The walk starts where the segment enters the grid (or its margin).
  const double su = u0 + t0 * du, sv = v0 + t0 * dv;
  const double eu = u0 + t1 * du, ev = v0 + t1 * dv;
  const double lo_u = -margin, hi_u = w->columns + margin - 1, lo_v = -margin, hi_v = w->rows + margin - 1;
  int col = static_cast<int>(std::clamp(std::floor(su), lo_u, hi_u));
  int row = static_cast<int>(std::clamp(std::floor(sv), lo_v, hi_v));
  const int end_col = static_cast<int>(std::clamp(std::floor(eu), lo_u, hi_u));
  const int end_row = static_cast<int>(std::clamp(std::floor(ev), lo_v, hi_v));
  const int step_col = du > 0 ? 1 : -1, step_row = dv > 0 ? 1 : -1;
  // The crossing parameters along the whole segment (0..1), 2 for an axis
  // that never steps.
  auto next = [&](int cell, int step, float origin, float delta) -> double {
    if (delta == 0) return 2;
    const double boundary = step > 0 ? cell + 1 : cell;
    return (boundary - origin) / delta;
  };
  double next_col = next(col, step_col, u0, du), next_row = next(row, step_row, v0, dv);
  const double delta_col = du != 0 ? 1.0 / std::fabs(du) : 0, delta_row = dv != 0 ? 1.0 / std::fabs(dv) : 0;
  // Every step moves one axis towards its end cell: the walk is bounded
  // whatever rounding does.
  int steps = std::abs(end_col - col) + std::abs(end_row - row) + 2;
  walkCell(world, w, col, row);
  while (steps-- > 0) {
    if (segmentDone()) return;
    if (next_col > t1 && next_row > t1) return;
    const bool step_c = next_col <= next_row, step_r = next_row <= next_col;
    bool moved = false;
    // An axis already in its end cell (rounding) steps no further.
    if (step_c) {
      if (col != end_col) col += step_col, next_col += delta_col, moved = true;
      else next_col = 3;
    }
    if (step_r) {
      if (row != end_row) row += step_row, next_row += delta_row, moved = true;
      else next_row = 3;
    }
    if (moved) walkCell(world, w, col, row);
  }
}


// The segment query on the stored segment into S.hits.
int runSegment(Node* world, World* w) {
  S.kind = Kind::Segment;
  spanSegment();
  Matrix34 identity;
  qMthPush(&identity);
  qMthLoadIdentity();
  if (hasGrid(w)) {
    const bool misses = S.lo[0] >= w->max_x || S.hi[0] < w->origin_x || S.lo[2] > w->origin_z || S.hi[2] <= w->min_z;
    if (w->virtual_partition || !misses) walkSegment(world, w);
  }
  if (!segmentDone()) kwDISegmentChildren(world);
  qMthPop();
  K.skip = 0;
  return S.hits->count > 0 ? 0 : 1;
}

}  // namespace


void kwDISetFirstHitOnly(int on) { K.first_hit_only = on; }
void kwDISetSkipFlags(int mask) { K.skip = static_cast<uint32_t>(mask); }

int kwDIVerticalLineHitsBox(Node* node) { return verticalLineHits(node, false) ? 1 : 0; }

int kwDIPointsInBox(Node* node, uint8_t* active) { return pointsInBox(node, false, active) ? 1 : 0; }

int kwDISegmentBoxTest(Node* node) {
  if (!node) return 0;
  bool boxed;
  uint8_t active[KW_MAX_QUERY_POINTS];
  std::memset(active, 1, sizeof active);
  return boxTest(node, false, active, &boxed) ? 1 : 0;
}

int kwDIAltitudeNode(Node* node, int siblings) {
  S.kind = Kind::Altitude;
  return testNode(node, siblings, nullptr);
}

int kwDISegmentNode(Node* node, int siblings) {
  S.kind = Kind::Segment;
  return testNode(node, siblings, nullptr);
}

int kwDISegmentChildren(Node* world) {
  if (!world) return 1;
  const int before = S.hits ? S.hits->count : 0;
  testWorldChildren(world, nullptr);
  return S.hits && S.hits->count > before ? 0 : 1;
}

int kwDIAltitude(Node* world, KWHitList* hits, float x, float y, float z) {
  if (!hits) return 1;
  hits->count = 0;
  World* w = worldRecord(world);
  if (!w) return KW_NULL;
  flushUpdates();
  S = {};
  S.kind = Kind::Altitude;
  S.hits = hits;
  (void)y;
  S.point = {x, kAboveEverything, z};
  Matrix34 identity;
  qMthPush(&identity);
  qMthLoadIdentity();
  int col, row;
  if (hasGrid(w) && cellOf(w, x, z, &col, &row)) {
    if (insideGrid(w, col, row)) {
      testCell(world, &w->cells[row][col], nullptr);
    } else if (w->virtual_partition) {
      int ccol, crow;
      float dx, dz;
      clampCell(w, col, row, &ccol, &crow, &dx, &dz);
      S.point.x += dx, S.point.z += dz;
      testCell(world, &w->cells[crow][ccol], nullptr);
      S.point = {x, kAboveEverything, z};
    }
  }
  testWorldChildren(world, nullptr);
  qMthPop();
  return hits->count > 0 ? 0 : 1;
}

int kwDIAltitudeBelow(Node* world, const Vec3* point, KWHitList* hits) {
  if (!hits) return 0;
  if (!point || kwDIAltitude(world, hits, point->x, point->y, point->z) != 0 || hits->count == 0) {
    hits->count = 0;
    hits->hits[0].zone_set[0] = 0;
    return 0;
  }
  const float y = point->y;
  int chosen = 0;
  for (int i = 1; i < hits->count; ++i) {
    const KWHit& h = hits->hits[i];
    const KWHit& c = hits->hits[chosen];
    if (h.point.y > y) continue;
    if (c.point.y > y || h.point.y > c.point.y || (h.point.y == c.point.y && c.zone_set[0] == 0)) chosen = i;
  }
  if (chosen) hits->hits[0] = hits->hits[chosen];
  hits->count = 1;
  return 0;
}

int kwDIAltitudeMulti(Node* world, Vec3* points, int count, int arg, KWHitList lists[]) {
  if (!points || !lists || count <= 0) return 0;
  if (count > KW_MAX_QUERY_POINTS) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "More test pnts than space for: %d", count);
    count = KW_MAX_QUERY_POINTS;
  }
  for (int i = 0; i < count; ++i) lists[i].count = 0;
  World* w = worldRecord(world);
  if (!w) return KW_NULL;
  flushUpdates();
  // Points shifted into border cells are tested where they were shifted to.
  Vec3 work[KW_MAX_QUERY_POINTS];
  std::copy(points, points + count, work);
  S = {};
  S.kind = Kind::Points;
  S.points = work;
  S.count = count;
  S.arg = arg;
  S.lists = lists;
  Matrix34 identity;
  qMthPush(&identity);
  qMthLoadIdentity();
  if (hasGrid(w)) {
    int cell_col[KW_MAX_QUERY_POINTS], cell_row[KW_MAX_QUERY_POINTS];
    bool has_cell[KW_MAX_QUERY_POINTS] = {};
    for (int i = 0; i < count; ++i) {
      int col, row;
      if (!cellOf(w, points[i].x, points[i].z, &col, &row)) continue;
      if (!insideGrid(w, col, row)) {
        if (!w->virtual_partition) continue;
        int ccol, crow;
        float dx, dz;
        clampCell(w, col, row, &ccol, &crow, &dx, &dz);
        work[i].x += dx, work[i].z += dz;
        col = ccol, row = crow;
      }
      has_cell[i] = true;
      cell_col[i] = col, cell_row[i] = row;
    }
    bool done[KW_MAX_QUERY_POINTS] = {};
    for (int i = 0; i < count; ++i) {
      if (!has_cell[i] || done[i]) continue;
      uint8_t mask[KW_MAX_QUERY_POINTS] = {};
      for (int j = i; j < count; ++j) {
        if (has_cell[j] && !done[j] && cell_col[j] == cell_col[i] && cell_row[j] == cell_row[i]) {
          mask[j] = 1;
          done[j] = true;
        }
      }
      testCell(world, &w->cells[cell_row[i]][cell_col[i]], mask);
    }
    std::copy(points, points + count, work);
  }
  uint8_t all[KW_MAX_QUERY_POINTS] = {};
  std::fill(all, all + count, uint8_t{1});
  testWorldChildren(world, all);
  qMthPop();
  return 0;
}

int kwDISegment(Node* world, KWHitList* hits, float sx, float sy, float sz, float ex, float ey, float ez) {
  if (!hits) return 1;
  hits->count = 0;
  World* w = worldRecord(world);
  if (!w) {
    K.skip = 0;
    return KW_NULL;
  }
  flushUpdates();
  S = {};
  S.hits = hits;
  S.start = {sx, sy, sz};
  S.end = {ex, ey, ez};
  if (!qMthVecFinite(S.start) || !qMthVecFinite(S.end)) {
    K.skip = 0;
    return 1;
  }
  return runSegment(world, w);
}

int kwDISegmentNearest(Node* world, const Vec3* start, const Vec3* end, KWHitList* hits) {
  if (!start || !end || !hits) return 1;
  int r = kwDISegment(world, hits, start->x, start->y, start->z, end->x, end->y, end->z);
  if (r != 0) return r;
  int nearest = 0;
  float best = qMthDistanceSquared(start, &hits->hits[0].point);
  for (int i = 1; i < hits->count; ++i) {
    const float d = qMthDistanceSquared(start, &hits->hits[i].point);
    if (d < best) best = d, nearest = i;
  }
  hits->count = nearest;
  return 0;
}

int kwDISegmentMulti(Node* world, Vec3* points, int count, KWHitList lists[]) {
  if (!points || !lists || count <= 0) {
    K.skip = 0;
    return 1;
  }
  if (count > KW_MAX_QUERY_POINTS) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "More test pnts than space for: %d", count);
    count = KW_MAX_QUERY_POINTS;
  }
  const int segments = count / 2;
  for (int i = 0; i < segments; ++i) lists[i].count = 0;
  World* w = worldRecord(world);
  if (!w) {
    K.skip = 0;
    return KW_NULL;
  }
  flushUpdates();
  // Segments shifted into border cells are tested where they were shifted
  // to; the caller's points are never written.
  Vec3 work[KW_MAX_QUERY_POINTS];
  std::copy(points, points + 2 * segments, work);
  S = {};
  S.kind = Kind::Segments;
  S.points = work;
  S.count = segments;
  S.lists = lists;
  uint8_t active[KW_MAX_QUERY_POINTS] = {};
  for (int i = 0; i < segments; ++i) active[i] = qMthVecFinite(points[2 * i]) && qMthVecFinite(points[2 * i + 1]);
  Matrix34 identity;
  qMthPush(&identity);
  qMthLoadIdentity();
  if (hasGrid(w)) {
    // The rectangle of cells spanned by every segment's start and end cells,
    // those of segments that miss the partition left out.
    uint8_t in_grid[KW_MAX_QUERY_POINTS] = {};
    int lo_c = 0, hi_c = -1, lo_r = 0, hi_r = -1;
    bool any = false;
    for (int i = 0; i < segments; ++i) {
      if (!active[i]) continue;
      const Vec3 &a = points[2 * i], &b = points[2 * i + 1];
      const float lx = std::min(a.x, b.x), hx = std::max(a.x, b.x), lz = std::min(a.z, b.z), hz = std::max(a.z, b.z);
      if (!w->virtual_partition && (lx >= w->max_x || hx < w->origin_x || lz > w->origin_z || hz <= w->min_z)) continue;
      in_grid[i] = 1;
      for (const Vec3* p : {&a, &b}) {
        int col, row;
        if (!cellOf(w, p->x, p->z, &col, &row)) continue;
        const int m = w->virtual_partition ? kVirtualWalkCells : 0;
        col = std::clamp(col, -m, w->columns - 1 + m);
        row = std::clamp(row, -m, w->rows - 1 + m);
        if (!any) lo_c = hi_c = col, lo_r = hi_r = row, any = true;
        lo_c = std::min(lo_c, col), hi_c = std::max(hi_c, col);
        lo_r = std::min(lo_r, row), hi_r = std::max(hi_r, row);
      }
    }
    for (int row = lo_r; any && row <= hi_r; ++row) {
      for (int col = lo_c; col <= hi_c; ++col) {
        if (insideGrid(w, col, row)) {
          testCell(world, &w->cells[row][col], in_grid);
        } else if (w->virtual_partition) {
          int ccol, crow;
          float dx, dz;
          clampCell(w, col, row, &ccol, &crow, &dx, &dz);
          int before[KW_MAX_QUERY_SEGMENTS];
          for (int i = 0; i < 2 * segments; ++i) work[i].x += dx, work[i].z += dz;
          for (int i = 0; i < segments; ++i) before[i] = lists[i].count;
          testCell(world, &w->cells[crow][ccol], in_grid);
          std::copy(points, points + 2 * segments, work);
          for (int i = 0; i < segments; ++i)
            for (int k = before[i]; k < lists[i].count; ++k) lists[i].hits[k].point.x -= dx, lists[i].hits[k].point.z -= dz;
        }
      }
    }
  }
  spanSegments(active);
  testWorldChildren(world, active);
  qMthPop();
  K.skip = 0;
  for (int i = 0; i < segments; ++i)
    if (lists[i].count > 0) return 0;
  return 1;
}

int kwDIProximityNode(Node* node) {
  if (!node || listFull(S.hits)) return 1;
  if (!(node->flags & KW_ACTIVE) || !zoneVisible(node->zone_id)) return 1;
  if (S.prefix && std::strncmp(node->desc, S.prefix, std::strlen(S.prefix)) != 0) return 1;
  if (!(node->flags & KW_PROXIMITY)) {
    int result = 1;
    for (int i = 0; i < node->child_count; ++i)
      if (kwDIProximityNode(node->children[i]) == 0) result = 0;
    return result;
  }
  if (!(node->flags & KW_BBOX_VALID)) return 1;
  // The box's sphere in world space.
  Vec3 corners[8];
  Matrix34 m;
  qMthPush(&m);
  qMthLoadIdentity();
  const int built = kwNodeBuildNodeToAncestorMatrix(node, 1);
  if (built == KW_OK) qMthTransformBox(qMthTopMatrix(), node->bbox, corners);
  qMthPop();
  if (built != KW_OK) return 1;
  Vec3 centre;
  float radius;
  kwPointsBoundingSphere(corners, &centre, &radius);
  float gap_sq = 0;
  if (S.use_distance) {
    const float gap = qMthDistance(&S.point, &centre) - radius;
    gap_sq = gap < 0 ? 0 : gap * gap;
    if (gap_sq > S.radius * S.radius) return 1;
  }
  if (S.sight_test && (node->flags & KW_PROXIMITY_SIGHT_TEST)) {
    // A segment query inside this one: its state is this query's.
    const KWQueryState outer = S;
    const int first = K.first_hit_only;
    const uint32_t skip = K.skip;
    const uint32_t own = node->flags & KW_INTERSECT_SURFACE;
    node->flags &= ~KW_INTERSECT_SURFACE;
    KWHitList sight;
    K.first_hit_only = 1;
    K.skip = KW_RAY_TRANSPARENT;
    const bool hidden =
        kwDISegment(outer.world, &sight, outer.point.x, outer.point.y, outer.point.z, centre.x, centre.y, centre.z) == 0;
    node->flags |= own;
    S = outer;
    K.first_hit_only = first;
    K.skip = skip;
    if (hidden) return 1;
  }
  KWHit& hit = S.hits->hits[S.hits->count];
  hit = {};
  hit.node = node;
  hit.point = centre;
  hit.aux = std::bit_cast<uint32_t>(gap_sq);
  hit.polygon_attr = 0;
  ++S.hits->count;
  return 0;
}

int kwDIProximity(Node* world, const Vec3* point, const char* prefix, float radius, int use_distance, int sight_test,
                  KWHitList* hits) {
  if (!hits) return 1;
  World* w = worldRecord(world);
  if (!w) return KW_NULL;
  flushUpdates();
  hits->count = 0;
  if (!point || !qMthVecFinite(*point) || !std::isfinite(radius)) return 1;
  S = {};
  S.hits = hits;
  S.point = *point;
  S.world = world;
  S.prefix = prefix && *prefix ? prefix : nullptr;
  S.radius = radius;
  S.use_distance = use_distance != 0;
  S.sight_test = sight_test != 0;
  if (hasGrid(w)) {
    int c0, r0, c1, r1;
    kwWorldGetCellIndex(world, &c0, point->x - radius, point->z - radius, &r0);
    kwWorldGetCellIndex(world, &c1, point->x + radius, point->z + radius, &r1);
    for (int row = std::min(r0, r1); row <= std::max(r0, r1); ++row)
      for (int col = std::min(c0, c1); col <= std::max(c0, c1); ++col) {
        if (!insideGrid(w, col, row)) continue;
        const KWCell& cell = w->cells[row][col];
        for (int i = 0; i < cell.node_count; ++i) kwDIProximityNode(cell.nodes[i]);
      }
  }
  for (int i = 0; i < world->child_count; ++i) kwDIProximityNode(world->children[i]);
  return hits->count > 0 ? 0 : 1;
}
