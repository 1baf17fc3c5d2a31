// The camera render traversal: frame set-up, the footprint cell culling
// into diamond rings, per-cell lights and fog, the depth-first node
// traversal with its clip-mask, LOD, opacity and tint stacks, and the
// software, Direct3D and subtree views with their flushes and flares.
#include "qClass/kwRender.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "qClass/kwCamera.h"
#include "qClass/kwClass.h"
#include "qClass/kwQuery.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwLOD.h"
#include "qClass/kwLight.h"
#include "qClass/kwList.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwQuery.h"
#include "qClass/kwSequence.h"
#include "qClass/kwTransform.h"
#include "qClass/kwWindow.h"
#include "qClass/kwWorld.h"
#include "qError/qError.h"
#include "qMath/qMthBound.h"
#include "qRender/qRender.h"
#include "qUtil/qUtlTimer.h"
#include "qVideo/qVideo.h"


namespace {

// One bit for each frustum plane. A set bit means the plane still has to be tested further down; a
// mask of 0 means the parent lies wholly inside and its children can skip the test.
constexpr uint32_t kAllPlanes = 0x3F;
constexpr uint32_t kFarPlane = 0x20;
// Pitch or roll beyond which the footprint takes all four far corners (10 degrees).
constexpr float kFootprintTilt = 0.174533f;
// Nested LODs, opacities and tints beyond these are drawn without a stack
// entry of their own.
enum { kStackDepth = 64 };

// Column and row are kept unclamped, so with a virtual partition they may lie off the grid. The
// offsets are then the distance from the edge cell drawn in their place.
struct RingEntry {
  int32_t column, row;
  int32_t wrap;
  float offset_x, offset_z;
  uint32_t clip_mask;
};

struct TintEntry {
  Vec3 colour;
  float weight;
};

// State shared by the whole traversal. setUpFrame fills the node and record pointers and endFrame
// clears them, while the dynamic LOD and HSE settings last from frame to frame. There is a single
// instance, so one render must end before the next begins.
struct KWRenderState {
  Node* camera_node = nullptr;
  Camera* camera = nullptr;
  Node* world_node = nullptr;
  World* world = nullptr;
  Window* window = nullptr;

  // True below a node that has put its own transform on the matrix stack; refreshSphere then
  // recomputes spheres instead of using the stored ones.
  bool sphere_flag = false;
  // Entry 0 is the base that setUpFrame empties, hence one slot more than the depth: lod_depth may
  // reach kStackDepth and still index the array.
  KWLODEntry lod[kStackDepth + 1] = {};
  int lod_depth = 0;
  float opacity[kStackDepth] = {};
  int opacity_top = -1;
  TintEntry tint[kStackDepth] = {};
  int tint_top = -1;
  bool overwrite = false;
  // The ring being drawn. It is 0 outside renderCells too, which keeps the HSE test away from the
  // world's direct children and from subtree views.
  int ring = 0;

  int dynamic_lod = 0;
  float target_frame_time = 0.04f;
  float lod_factor = 1.0f;
  float lod_step = 0.05f;
  float lod_minimum = 0.6f;
  int hse_test = 1;

  uint8_t zone_set[4] = {};
  int current_zone[4] = {};

  RingEntry rings[KW_RENDER_RINGS][KW_RENDER_RING_CELLS] = {};
  int ring_count[KW_RENDER_RINGS] = {};
};

KWRenderState R;

const KWModelLibrary& models() { return *kwGetModelLibrary(); }

void renderNode(Node* node, int siblings, uint32_t mask);
void renderObject3D(Node* node, int siblings, uint32_t mask);

// ---- Model library calls, each with its plain answer when not installed ----

uint32_t sphereInFrustum(const Vec3* centre, uint32_t* mask, float radius) {
  // 0 means not outside. Without the library function nothing is culled and the mask stays as it
  // came in.
  return models().sphere_in_frustum ? models().sphere_in_frustum(centre, mask, radius) : 0;
}
bool hseShows(const Vec3* centre, float radius) {
  return !models().hse_test_sphere || models().hse_test_sphere(centre, radius);
}
bool zoneVisible(int zone) { return kwZoneMode == 0 || !models().region_visible || models().region_visible(zone); }
void setAlpha(float a) {
  if (models().set_alpha) models().set_alpha(a);
}
void setAmbient(const Vec3* colour, float weight) {
  if (models().set_ambient) models().set_ambient(colour, weight);
}
void setOverwrite(int on) {
  if (models().set_overwrite) models().set_overwrite(on);
}
void setFogEnable(int on) {
  const KWModelLibrary* scene = kwGetModelLibrary();
  if (scene->set_fog_enable) scene->set_fog_enable(on);
}

float distance(const Vec3& a, const Vec3& b) {
  float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Nodes with this flag may keep a sphere and a world matrix between visits. For the others both
// depend on the parent they are reached through and are worked out on each visit.
bool singleChain(const Node* node) { return node->flags & KW_SINGLE_PARENT_CHAIN; }

// ---- The frame ----

void stepDynamicLOD() {
  if (!R.dynamic_lod) return;
  // One step per frame, down when the last frame took too long, up otherwise. With the starting
  // values a 0.05 s frame against the 0.04 s target takes the factor from 1.0 to 0.95, and
  // repeated slow frames stop at 0.6.
  if (qutl_frame_time > R.target_frame_time) R.lod_factor -= R.lod_step;
  else R.lod_factor += R.lod_step;
  if (R.lod_factor > 1.0f) R.lod_factor = 1.0f;
  if (R.lod_factor < R.lod_minimum) R.lod_factor = R.lod_minimum;
  kwCameraSetLODMultiplier(R.camera_node, R.lod_factor);
}

// The window's closed clear polygons while they are switched on.
template <class F>
void forEachClearPolygon(F f) {
  const Window* w = R.window;
  if (!w || !(w->clear_polygon_word & KW_CLEAR_FLAG)) return;
  uint32_t closed = w->clear_polygon_word & KW_CLEAR_COUNT_MASK;
  for (uint32_t i = 0; i < closed && i < KW_CLEAR_POLYGONS; ++i) {
    const KWClearPolygon& p = w->clear_polygons[i];
    // The count shares its word with other bits, so it is masked, then held to the vertex limit.
    // Callbacks can rely on at least one vertex.
    int n = static_cast<int>(p.count & KW_CLEAR_COUNT_MASK);
    if (n > 0) f(p, n > KW_CLEAR_POLYGON_VERTICES ? KW_CLEAR_POLYGON_VERTICES : n);
  }
}

// The zone set of the view: with ground, the ground's under the camera
// unless the mode lets the camera's own set stand.
void chooseZones(bool ground) {
  Camera* cam = R.camera;
  // With zone culling off nothing is copied, so kwCameraGetCurrentZone goes on giving the set of
  // the last frame that chose one.
  if (kwZoneMode == 0) return;
  if (ground && !(kwZoneMode == 1 && cam->zone_set_active)) {
    KWHitList hits;
    int mode = kwZoneMode;
    kwZoneMode = 0;  // the ground's zone is found whatever zone it lies in
    kwDIAltitudeBelow(R.world_node, &cam->world_translate, &hits);
    kwZoneMode = mode;
    if (hits.count > 0) {
      // Ground without zones of its own leaves the camera's previous set standing; only finding no
      // ground at all empties it.
      if (hits.hits[0].zone_set[0]) std::memcpy(cam->zone_set, hits.hits[0].zone_set, 4);
    } else {
      std::memset(cam->zone_set, 0, 4);
    }
  }
  std::memcpy(R.zone_set, cam->zone_set, 4);
  for (int i = 0; i < 4; ++i) R.current_zone[i] = cam->zone_set[i];
  if (models().set_regions) models().set_regions(R.zone_set);
}

// Common to the three entry points: 0, or the view check's result.
int setUpFrame(Node* camera_node, bool software, bool ground_zones, int* first_light_point, Matrix34* level) {
  // Checked before anything is pushed, so a caller that gets an error returns without a pop. On
  // success the new matrix level stays on the stack in the caller's own storage, and the caller
  // has to pop it.
  int r = kwCameraCheckView(camera_node);
  if (r != KW_OK) return r;
  *first_light_point = qRndrGetLightPointCount();
  qMthPush(level);
  qMthLoadIdentity();
  R.camera_node = camera_node;
  R.camera = static_cast<Camera*>(camera_node->class_data);
  R.world_node = R.camera->world;
  R.world = static_cast<World*>(R.world_node->class_data);
  R.window = static_cast<Window*>(R.camera->window->class_data);
  R.sphere_flag = false;
  R.opacity_top = R.tint_top = -1;
  R.overwrite = false;
  R.ring = 0;
  // Needs R.camera_node, and comes before kwCameraSetup so that the new multiplier is already set
  // when the camera is prepared.
  stepDynamicLOD();
  kwWorldSetupLights(R.world_node);
  kwCameraSetup(camera_node);
  // Works on R.camera rather than on an argument, so it can only follow the assignments above.
  kwCameraMoveHorizons();
  if (models().set_view) models().set_view(R.camera);
  kwWorldUpdateLights(R.world_node);
  kwWorldUpdateSounds(R.world_node);
  R.lod_depth = 0;
  R.lod[0] = {};
  if (software) {
    // With several cameras the window's clear polygons are kept out of the software picture by
    // clipping. The Direct3D path clears depth over them after its scene instead.
    if (kwListCount(KW_LIST_CAMERAS) > 1) {
      qRndrClearClipPolygons();
      forEachClearPolygon([](const KWClearPolygon& p, int n) { qRndrAddClipPolygon(p.vertices, n); });
    }
    qRndrHseReset();
  }
  chooseZones(ground_zones);
  return KW_OK;
}

// ---- Cell culling ----

void addToRing(int column, int row, int cam_column, int cam_row, int wrap, float ox, float oz, uint32_t mask) {
  // Rings are diamonds: from a camera in cell (5, 5), cell (7, 4) falls in ring 2 + 1 = 3. Drawing
  // them by number goes roughly front to back, which lets the HSE test drop farther cells behind
  // nearer ones. A cell beyond either limit is reported and not drawn.
  int ring = std::abs(column - cam_column) + std::abs(row - cam_row);
  if (ring >= KW_RENDER_RINGS) {
    qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "Error: Need more diamond tiler rings.");
    return;
  }
  if (R.ring_count[ring] >= KW_RENDER_RING_CELLS) {
    qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "Error: Need more diamond tiler cells per ring.");
    return;
  }
  R.rings[ring][R.ring_count[ring]++] = {column, row, wrap, ox, oz, mask};
}

// The cell's sphere; a cell whose heights are not known yet stands at
// height 0 with the radius of its diagonal.
void cellSphere(const World* w, const KWCell* cell, float ox, float oz, Vec3* centre, float* radius) {
  // The valid sphere belongs to the cell as stored, so the offsets are added for a repeated cell.
  // In the other case fabs is needed because cell_radius_neg is kept with its sign for the
  // footprint margin in cullCells.
  if (cell->cell_flags & KW_CELL_HEIGHTS_VALID) {
    *centre = {cell->sphere_centre.x + ox, cell->sphere_centre.y, cell->sphere_centre.z + oz};
    *radius = cell->sphere_radius;
  } else {
    *centre = {cell->x0 + w->half_cell_x + ox, 0.0f, cell->z0 + w->half_cell_z + oz};
    *radius = std::fabs(w->cell_radius_neg);
  }
}

// The camera's footprint on the ground, world space, prepared for the
// point-in-polygon test; its x and z bounds.
void prepareFootprint(float* min_x, float* max_x, float* min_z, float* max_z) {
  Camera* cam = R.camera;
  // Five points at most, plus the spare slot that find_convex_hull_xz writes behind the last one.
  Vec3 points[6];
  int n;
  const Angles& a = cam->world_rotate;
  bool tilted = std::fabs(a.x) > kFootprintTilt || std::fabs(a.z) > kFootprintTilt;
  points[0] = cam->footprint_origin;
  if (tilted) {
    for (int i = 0; i < 4; ++i) points[1 + i] = cam->far_corners[i];
    n = 5;
  } else {
    points[1] = cam->far_corners[0];  // the two lower corners
    points[2] = cam->far_corners[1];
    n = 3;
  }
  Matrix34 level;
  qMthPush(&level);
  qMthLoadIdentity();
  // For a nearly level camera only the heading is applied, which matches the three-point
  // footprint; the small pitch or roll is ignored.
  Angles turn = tilted ? a : Angles{0.0f, a.y, 0.0f};
  qMthRotateAngles(&turn, &cam->world_translate, nullptr);
  qMthTransformPoints(points, n);
  qMthPop();
  // Seen from above, some of the five tilted points can fall inside the outline of the others, and
  // their order is not that of a polygon. The level case is already a triangle and needs no hull.
  if (tilted) n = find_convex_hull_xz(points, n);
  if (models().point_in_polygon_init && !models().point_in_polygon_init(points, n))
    qErrReport(QERR_INTERNAL, __FILE__, __LINE__,
               "%s: Line %d: ERROR from kModDIPointInPolygonInit() for camera frustrum footprint.\n", __FILE__,
               __LINE__);
  *min_x = *max_x = points[0].x;
  *min_z = *max_z = points[0].z;
  for (int i = 1; i < n; ++i) {
    *min_x = std::fmin(*min_x, points[i].x);
    *max_x = std::fmax(*max_x, points[i].x);
    *min_z = std::fmin(*min_z, points[i].z);
    *max_z = std::fmax(*max_z, points[i].z);
  }
}

bool inFootprint(const Vec3& centre, float margin) {
  return !models().point_in_polygon || models().point_in_polygon(&centre, margin);
}

// Fills the rings with the cells to draw. The footprint's bounds give a rectangle of cells, and
// each one then passes the visibility mask, the footprint polygon and, for cells on the grid, the
// frustum, so the cheaper tests run first.
void cullCells(bool virtual_partition) {
  // Cleared before the early return, so a world without cells does not draw the previous frame's
  // rings.
  for (int& c : R.ring_count) c = 0;
  World* w = R.world;
  Node* wn = R.world_node;
  if (!w->cells || w->columns <= 0 || w->rows <= 0) return;
  const Vec3& eye = R.camera->world_translate;
  float min_x, max_x, min_z, max_z;
  prepareFootprint(&min_x, &max_x, &min_z, &max_z);
  int cc, cr, c0, r0, c1, r1;
  if (!virtual_partition) {
    kwWorldGetCellIndex(wn, &cc, eye.x, eye.z, &cr);
    kwWorldGetCellIndex(wn, &c0, min_x, max_z, &r0);
    kwWorldGetCellIndex(wn, &c1, max_x, min_z, &r1);
  } else {
    int dummy_c, dummy_r, inside;
    kwWorldGetCellIndexWrap(wn, &cc, eye.x, eye.z, &cr, &dummy_c, &dummy_r, &inside);
    kwWorldGetCellIndexWrap(wn, &c0, min_x, max_z, &r0, &dummy_c, &dummy_r, &inside);
    kwWorldGetCellIndexWrap(wn, &c1, max_x, min_z, &r1, &dummy_c, &dummy_r, &inside);
  }
  // The bounds were looked up as opposite corners; ordering them here lets the loops run upwards
  // whichever way columns and rows follow x and z.
  if (c0 > c1) std::swap(c0, c1);
  if (r0 > r1) std::swap(r0, r1);
  // Unclamped, a rectangle far beyond the grid would walk cells nobody can
  // see: the rings end 49 cells from the camera anyway.
  auto hold = [](int v, int centre) {
    // Holds a bound to within KW_RENDER_RINGS of the camera's cell. With 50 rings and the camera
    // in column 10, a bound of 200 becomes 60.
    return v < centre - KW_RENDER_RINGS ? centre - KW_RENDER_RINGS : (v > centre + KW_RENDER_RINGS ? centre + KW_RENDER_RINGS : v);
  };
  if (virtual_partition) c0 = hold(c0, cc), c1 = hold(c1, cc), r0 = hold(r0, cr), r1 = hold(r1, cr);
  auto clampTo = [](int v, int n) { return v < 0 ? 0 : (v >= n ? n - 1 : v); };
  // The cell whose visibility mask decides what can be seen. A camera off the grid uses the
  // nearest edge cell.
  const KWCell* own = &w->cells[clampTo(cr, w->rows)][clampTo(cc, w->columns)];
  for (int row = r0; row <= r1; ++row) {
    for (int col = c0; col <= c1; ++col) {
      // Off the grid the nearest edge cell is repeated, moved by whole cells: with 16 columns,
      // column 18 draws column 15 with an offset of three cell widths.
      int kc = clampTo(col, w->columns), kr = clampTo(row, w->rows);
      bool wrap = kc != col || kr != row;
      const KWCell* cell = &w->cells[kr][kc];
      // The two cells need a visibility bit in common; a cell with an empty mask is therefore not
      // drawn from anywhere.
      if (!(cell->visibility_mask & own->visibility_mask)) continue;
      float ox = wrap ? static_cast<float>(col - kc) * w->cell_size_x : 0.0f;
      float oz = wrap ? static_cast<float>(row - kr) * w->cell_size_z : 0.0f;
      Vec3 centre{cell->x0 + w->half_cell_x + ox, 0.0f, cell->z0 + w->half_cell_z + oz};
      if (!inFootprint(centre, w->cell_radius_neg)) continue;
      uint32_t mask = kAllPlanes;
      // Repeated cells skip the sphere test and keep all six planes, leaving the frustum culling
      // to their nodes. For the others the test narrows the mask that the cell's nodes start from.
      if (!wrap) {
        Vec3 sc;
        float radius;
        cellSphere(w, cell, 0.0f, 0.0f, &sc, &radius);
        if (sphereInFrustum(&sc, &mask, radius)) continue;
      }
      addToRing(col, row, cc, cr, wrap, ox, oz, mask);
    }
  }
}

// ---- Drawing the cells ----

void applyCellLights(const Vec3& centre, float radius) {
  // Sets for each light whether it reaches the cell about to be drawn. This holds until the next
  // cell; renderCells switches all of them on again at its end.
  for (int i = 0; i < R.world->light_count; ++i) {
    Light* l = R.world->light_records[i];
    if (l) l->applies = kwLightReachesSphere(l, &centre, radius);
  }
}

void renderCells() {
  World* w = R.world;
  cullCells(w->virtual_partition != 0);
  const int fog_on = models().get_fog_enable ? models().get_fog_enable() : 0;
  const float fog_near = models().get_fog_near ? models().get_fog_near() : 0.0f;
  bool displaced = false;
  for (int ring = 0; ring < KW_RENDER_RINGS; ++ring) {
    R.ring = ring;
    for (int e = 0; e < R.ring_count[ring]; ++e) {
      const RingEntry& entry = R.rings[ring][e];
      auto clampTo = [](int v, int n) { return v < 0 ? 0 : (v >= n ? n - 1 : v); };
      KWCell* cell = &w->cells[clampTo(entry.row, w->rows)][clampTo(entry.column, w->columns)];
      // A repeated cell is drawn by moving the camera the opposite way and leaving the nodes where
      // they are. The flag spares a set-up for each ordinary cell and marks that the camera has to
      // be put back before the next one.
      if (entry.wrap) {
        Vec3 offset{-entry.offset_x, 0.0f, -entry.offset_z};
        kwCameraSetupOffset(R.camera_node, &offset);
        displaced = true;
      } else if (displaced) {
        kwCameraSetup(R.camera_node);
        displaced = false;
      }
      Vec3 centre;
      float radius;
      // No offset here: the camera has been moved instead, so the cell's own position is the right
      // one.
      cellSphere(w, cell, 0.0f, 0.0f, &centre, &radius);
      // The camera's own cell, ring 0, is drawn without asking.
      if (ring > 0 && R.hse_test && !hseShows(&centre, radius)) continue;
      applyCellLights(centre, radius);
      if (fog_on) {
        float d = distance(R.camera->world_translate, centre);
        // Fog is on only for cells that may reach into it, with a tenth of the radius to spare.
        // For radius 10 and fog starting at 100, a cell at distance 88 gives 99 and goes without,
        // one at 90 gives 101 and gets it.
        setFogEnable(d + 1.1f * radius >= fog_near ? 1 : 0);
      }
      const int count = cell->node_count;
      // The count at the start is passed on as the number of siblings; the second condition ends
      // the loop in time if the list gets shorter while drawing.
      for (int i = 0; i < count && i < cell->node_count; ++i) {
        Node* node = cell->nodes[i];
        if (!node) continue;
        // Only nodes with this text in their description are repeated beyond the grid, so the rest
        // appear once, in their real cell.
        if (entry.wrap && !std::strstr(node->desc, KW_VAP_STATICS)) continue;
        renderNode(node, count, entry.clip_mask);
      }
    }
  }
  if (displaced) kwCameraSetup(R.camera_node);
  // The world's direct children are drawn next and belong to no cell, so every light applies to
  // them again, and the camera must be back in its true place.
  for (int i = 0; i < w->light_count; ++i)
    if (w->light_records[i]) w->light_records[i]->applies = 1;
  if (fog_on) setFogEnable(1);
  R.ring = 0;
}

void renderWorld() {
  renderCells();
  Node* wn = R.world_node;
  // Two siblings are claimed even for an only child: no parent box has been tested for it, and a
  // count of 1 would skip its frustum test.
  for (int i = 0; i < wn->child_count; ++i) renderNode(wn->children[i], 2, kAllPlanes);
}

// ---- The per-node steps ----

// The sphere the frustum test reads: recomputed from the box corners under
// the current top when it may have moved. False when it cannot be.
bool refreshSphere(Node* node) {
  bool chain = singleChain(node);
  if (!(node->update_flags & KW_UPDATE_BSPHERE) && !R.sphere_flag && chain) return true;
  Vec3 corners[8];
  // Without a valid box there are no corners to build a sphere from; the callers decide what that
  // means for the node.
  if (!(node->flags & KW_BBOX_VALID)) return false;
  kwNodeGetViewBBoxCorners(node, corners);
  kwPointsBoundingSphere(corners, &node->bsphere_centre, &node->bsphere_radius);
  // A node with several parents keeps the flag, because the sphere just computed fits only the
  // path it was reached by.
  if (chain) node->update_flags &= ~KW_UPDATE_BSPHERE;
  return true;
}

// The frustum test of one node; false when it is outside. `mask` comes in
// as the parent's and leaves as the planes the node's sphere still cuts.
bool frustumVisible(Node* node, uint32_t* mask) {
  // With no sphere to test, an Object3D counts as outside, while the other classes are drawn with
  // the parent's mask unchanged.
  if (!refreshSphere(node)) return node->class_type != KW_CLASS_OBJECT3D;
  uint32_t m = *mask;
  bool landmark = node->flags & KW_LANDMARK;
  // A landmark is not cut off by distance: the far plane leaves the mask for its whole subtree,
  // and an answer naming just that plane does not hide it.
  if (landmark) m &= ~kFarPlane;
  uint32_t out = sphereInFrustum(&node->bsphere_centre, &m, node->bsphere_radius);
  if (out && !(landmark && out == kFarPlane)) return false;
  *mask = m;
  return true;
}

bool wantsTest(const Node* node, int siblings, uint32_t mask) {
  // An only child was covered by its parent's test, and a zero mask has no planes left. Nodes off
  // a single parent chain are tested regardless, which also renews their sphere for this path.
  return (mask != 0 && siblings > 1) || !singleChain(node);
}

// The node's transform on a new level (camera, animate, light, sound).
void pushLocal(Node* node, Matrix34* level) {
  qMthPushCopy(level);
  kwNodeMultiplyLocal(node, 1);
}

void drawModel(Node* node, uint32_t mask) {
  if (node->graphics_data && models().draw) models().draw(node, static_cast<int>(mask));
}

void renderChildren(Node* node, uint32_t mask) {
  const int n = node->child_count;
  for (int i = 0; i < n && i < node->child_count; ++i) renderNode(node->children[i], n, mask);
}

// Camera, animate, light and sound nodes.
void renderCommon(Node* node, int siblings, uint32_t mask) {
  if (!(node->flags & KW_ACTIVE)) return;
  node->flags &= ~KW_MATRIX_STALE;
  bool saved_flag = R.sphere_flag;
  // The test runs before the push, so this return has neither a matrix level nor the sphere flag
  // to undo.
  if (wantsTest(node, siblings, mask) && !frustumVisible(node, &mask)) return;
  node->flags |= KW_DRAWN;
  Matrix34 level;
  pushLocal(node, &level);
  R.sphere_flag = true;
  drawModel(node, mask);
  renderChildren(node, mask);
  qMthPop();
  R.sphere_flag = saved_flag;
}

void pushOpacity(float opacity) {
  if (R.opacity_top + 1 < kStackDepth) R.opacity[++R.opacity_top] = opacity;
  // The value replaces the enclosing opacity and is not multiplied with it: 0.5 inside 0.5 still
  // draws at 0.5.
  setAlpha(opacity);
}
void popOpacity() {
  if (R.opacity_top >= 0) --R.opacity_top;
  setAlpha(R.opacity_top >= 0 ? R.opacity[R.opacity_top] : 1.0f);
}

// Overwrite mode for an overwrite node's subtree; true when this node
// switched it on.
bool beginOverwrite(const Node* node) {
  // A nested overwrite node gets false, so its endOverwrite leaves the mode on for the rest of the
  // outer subtree.
  if (!(node->flags & KW_OVERWRITE) || R.overwrite) return false;
  R.overwrite = true;
  setOverwrite(1);
  return true;
}
void endOverwrite(bool began) {
  if (!began) return;
  R.overwrite = false;
  setOverwrite(0);
}

void renderObject3D(Node* node, int siblings, uint32_t mask) {
  if (!(node->flags & KW_ACTIVE)) return;
  auto* obj = static_cast<Object3D*>(node->class_data);
  if (!obj) return;
  node->flags &= ~KW_MATRIX_STALE;
  bool saved_flag = R.sphere_flag;
  bool hse_ring = R.hse_test && R.ring > 0;
  // In the outer rings an object with siblings is tested even when its mask is 0, because the HSE
  // test below reads the sphere that frustumVisible refreshes.
  bool test = wantsTest(node, siblings, mask) || (hse_ring && siblings > 1);
  if (test && !frustumVisible(node, &mask)) return;
  if (hse_ring && siblings > 1 && !R.overwrite && !hseShows(&node->bsphere_centre, node->bsphere_radius)) return;
  node->flags |= KW_DRAWN;

  bool pushed = false;
  // An identity object adds no matrix level and leaves the sphere flag alone, so its children can
  // go on using their stored spheres.
  if (!(obj->object_flags & KW_OBJ_IDENTITY)) {
    pushed = true;
    // The object's own world_matrix serves as the stack level, so the product stays there after
    // the pop. While it is current and the object has a single parent chain, pushing it again
    // replaces the multiplication; with several parents each path needs its own product.
    if (!singleChain(node) || (obj->object_flags & KW_OBJ_CACHE_STALE)) {
      qMthPushCopy(&obj->world_matrix);
      qMthMultiply(&obj->matrix, 1);
      if (singleChain(node)) obj->object_flags &= ~KW_OBJ_CACHE_STALE;
    } else {
      qMthPush(&obj->world_matrix);
    }
    R.sphere_flag = true;
  }
  bool began = beginOverwrite(node);
  bool opacity = obj->object_flags & KW_OBJ_OPACITY_ON;
  bool tint = obj->object_flags & KW_OBJ_TINT_ON;
  if (opacity) pushOpacity(obj->opacity);
  if (tint) {
    if (R.tint_top + 1 < kStackDepth) R.tint[++R.tint_top] = {obj->tint_colour, obj->tint_weight};
    setAmbient(&obj->tint_colour, obj->tint_weight);
  }
  drawModel(node, mask);
  const int n = node->child_count;
  for (int i = 0; i < n && i < node->child_count; ++i) {
    Node* child = node->children[i];
    if (child->class_type == KW_CLASS_OBJECT3D) {
      // Object3D children are called directly, so the zone check that renderNode makes for the
      // other classes has to be repeated here.
      if (zoneVisible(child->zone_id)) renderObject3D(child, n, mask);
    } else {
      renderNode(child, n, mask);
    }
  }
  if (tint) {
    if (R.tint_top >= 0) --R.tint_top;
    // The enclosing tint is set again for the siblings that follow; with none left, a null colour
    // and weight 0 switch tinting off.
    if (R.tint_top >= 0) setAmbient(&R.tint[R.tint_top].colour, R.tint[R.tint_top].weight);
    else setAmbient(nullptr, 0.0f);
  }
  if (opacity) popOpacity();
  endOverwrite(began);
  if (pushed) qMthPop();
  R.sphere_flag = saved_flag;
}

void renderLOD(Node* node, int siblings, uint32_t mask) {
  if (!(node->flags & KW_ACTIVE)) return;
  auto* lod = static_cast<LOD*>(node->class_data);
  if (!lod) return;
  node->flags &= ~KW_MATRIX_STALE;
  // Every mode but 0 needs a current sphere before the evaluation, so this refresh cannot wait for
  // the frustum test.
  if (lod->lod_mode != 0 && !refreshSphere(node)) return;
  KWLODView view;
  if (!kwLODEvaluate(node, R.camera, &R.lod[R.lod_depth], &view)) return;
  if (mask != 0 && siblings > 1 && !frustumVisible(node, &mask)) return;
  node->flags |= KW_DRAWN;
  if (!node->child_count) return;
  bool pushed_lod = R.lod_depth < kStackDepth;
  if (pushed_lod) {
    // Children work on a copy of this level's entry, so what a nested LOD changes in it does not
    // come back here. At full depth they share the last entry, and pushed_lod keeps the count
    // balanced.
    R.lod[R.lod_depth + 1] = R.lod[R.lod_depth];
    ++R.lod_depth;
  }
  Matrix34 level;
  if (view.scaled) {
    qMthPushCopy(&level);
    qMthScale(view.scale.x, view.scale.y, view.scale.z);
  }
  if (view.faded) pushOpacity(view.opacity);
  bool began = beginOverwrite(node);
  renderChildren(node, mask);
  endOverwrite(began);
  if (view.faded) popOpacity();
  if (view.scaled) qMthPop();
  if (pushed_lod) --R.lod_depth;
}

void renderSequence(Node* node, int siblings, uint32_t mask) {
  auto* seq = static_cast<SEQ*>(node->class_data);
  if (!(node->flags & KW_ACTIVE) || !seq || !seq->seq_active) return;
  if (mask != 0 && siblings > 1 && !frustumVisible(node, &mask)) return;
  node->flags |= KW_DRAWN;
  // The sequence draws one child, that of its current entry; an index outside the entries draws
  // nothing.
  if (seq->current < 0 || seq->current >= seq->seq_count) return;
  Node* child = kwSequenceEntries(seq)[seq->current].child;
  if (child) renderNode(child, node->child_count, mask);
}

void renderSwitch(Node* node, int siblings, uint32_t mask) {
  if (!(node->flags & KW_ACTIVE) || !node->class_data) return;
  if (mask != 0 && siblings > 1 && !frustumVisible(node, &mask)) return;
  node->flags |= KW_DRAWN;
  const int n = node->child_count;
  for (int i = 0; i < n && i < node->child_count; ++i)
    if (kwSwitchShowsChild(node, i)) renderNode(node->children[i], n, mask);
}

void renderNode(Node* node, int siblings, uint32_t mask) {
  // A node in a hidden zone takes its whole subtree with it, since children are reached only
  // through their parent.
  if (!node || !zoneVisible(node->zone_id)) return;
  switch (node->class_type) {
    case KW_CLASS_CAMERA:
    case KW_CLASS_ANIMATE:
    case KW_CLASS_LIGHT:
    case KW_CLASS_SOUND: renderCommon(node, siblings, mask); break;
    case KW_CLASS_OBJECT3D: renderObject3D(node, siblings, mask); break;
    case KW_CLASS_LOD: renderLOD(node, siblings, mask); break;
    case KW_CLASS_SEQ: renderSequence(node, siblings, mask); break;
    case KW_CLASS_SWITCH: renderSwitch(node, siblings, mask); break;
    default: std::fprintf(stderr, "Unrecognized node rendering type: %s\n", node->desc); break;
  }
}

// ---- Convex hull ----

float pseudoAngle(const Vec3& a, const Vec3& b) {
  const float quarter = 1.570796f;
  // Held so that |dz| + |dx| still fits: the points come from the world file.
  int dz = qMthBoundedInt(a.z - b.z, 1 << 29);
  int dx = qMthBoundedInt(b.x - a.x, 1 << 29);
  int sum = std::abs(dz) + std::abs(dx);
  float t = sum ? static_cast<float>(dz) / static_cast<float>(sum) : 0.0f;
  if (dx >= 0) return dz < 0 ? (t + 4.0f) * quarter : t * quarter;
  return (2.0f - t) * quarter;
}

// The frame's nodes may go before the next render: nothing keeps them.
void endFrame() {
  // A null R.camera also makes kwCameraMoveHorizons do nothing when it is called between frames.
  R.camera_node = nullptr;
  R.camera = nullptr;
  R.world_node = nullptr;
  R.world = nullptr;
  R.window = nullptr;
}

void endEffects(int update_effects) {
  const KWTwoDLibrary* two_d = kwGetTwoDLibrary();
  if (update_effects && two_d->update_effects) two_d->update_effects(qutl_frame_time);
}

}  // namespace

// Wraps the outline from the point with the greatest z, each time taking the smallest angle above
// the last one. It reorders p in place, hull points first, returns their number and needs room for
// n + 1 points. For (0,0), (10,0), (10,10), (0,10) and (5,5) in x and z it starts at (10,10), goes
// through (10,0) and (0,0) to (0,10) and returns 4; (5,5) is left behind them.
int find_convex_hull_xz(Vec3* p, int n) {
  if (!p || n <= 0) return 0;
  int start = 0;
  for (int i = 1; i < n; ++i)
    if (p[i].z > p[start].z + 0.1f) start = i;
  // The copy of the start closes the outline: the walk is over when it is the next point, or when
  // no larger angle is left.
  p[n] = p[start];
  float angle = 0.0f;
  for (int m = 0; m < n; ++m) {
    std::swap(p[m], p[start]);
    int next = n;
    float limit = 6.2831855f;
    for (int i = m + 1; i <= n; ++i) {
      float a = pseudoAngle(p[m], p[i]);
      if (a > angle && a < limit) {
        next = i;
        limit = a;
      }
    }
    if (next == n) return m + 1;
    start = next;
    angle = limit;
  }
  qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "Returning from find_convex_hull_xz in unexpected line.");
  return 0;
}

void kwCameraSetDynamicLOD(int on, float frame_rate) {
  if (on && !R.dynamic_lod) R.lod_factor = 1.0f;  // each switch-on starts at full detail
  R.dynamic_lod = on;
  // A rate of 25 gives 0.04 s per frame, which is also what a rate of 0 falls back to.
  R.target_frame_time = frame_rate != 0.0f ? 1.0f / frame_rate : 0.04f;
}

// Covers the test of whole cells in renderCells as well as the one for single objects.
void kwCameraSetObjectHSETest(int on) { R.hse_test = on; }

void kwCameraGetCurrentZone(int* out) {
  // Room for four values is needed: the zone count, then up to three zone numbers.
  if (out)
    for (int i = 0; i < 4; ++i) out[i] = R.current_zone[i];
}

// The first horizon follows the camera in all three axes, the second only in x and z and keeps its
// own height. The lists are stepped once, after both have moved.
void kwCameraMoveHorizons() {
  Camera* cam = R.camera;
  if (!cam) return;
  bool moved = false;
  const Vec3& p = cam->world_translate;
  if (cam->horizon) {
    kwObject3DTranslate(cam->horizon, p.x, p.y, p.z);
    moved = true;
  }
  if (cam->horizon_xz) {
    float x, y, z;
    if (kwObject3DGetTranslate(cam->horizon_xz, &x, &y, &z) == KW_OK) {
      kwObject3DTranslate(cam->horizon_xz, p.x, y, p.z);
      moved = true;
    }
  }
  if (moved) kwListStepAll();
}

int kwCameraRender(Node* camera, int update_effects) {
  Matrix34 level;
  int first;
  int r = setUpFrame(camera, true, true, &first, &level);
  if (r != KW_OK) return r;
  renderWorld();
  // Drops the level that setUpFrame pushed; the flushes and flares below run without it.
  qMthPop();
  qRndrFlushTransparent();
  endEffects(update_effects);
  qRndrFlushOverwrite();
  // The index was taken before the frame was set up, so only light points added since then are
  // considered.
  qRndrCullLightPoints(first);
  qRndrDrawFlares();
  // A second flush, so that anything transparent queued by the effects or flares is drawn before
  // the tint.
  qRndrFlushTransparent();
  qRndrApplyTint();
  endFrame();
  return KW_OK;
}

int kwCameraRenderHardware(Node* camera, int update_effects) {
  Matrix34 level;
  int first;
  int r = setUpFrame(camera, false, true, &first, &level);
  if (r != KW_OK) return r;
  // Begun only after a successful set-up, so the early return leaves no scene open.
  qVidBeginScene();
  renderWorld();
  qMthPop();
  QVidDriverTable.flush_transparent();
  endEffects(update_effects);
  QVidDriverTable.flush_transparent();
  QVidDriverTable.flush_overwrite();
  const int sources = qRndrCollectFlares(first);
  const Vec3 eye = R.camera->world_translate;
  for (int i = 0; i < sources; ++i) {
    Vec3 at;
    qRndrGetFlareSource(i, &at);
    KWHitList hits;
    kwDISetFirstHitOnly(1);
    // Set inside the loop because every segment query resets the skip flags to 0. One hit is
    // enough to hide a flare; that setting does persist and is switched off again for later
    // queries.
    kwDISetSkipFlags(KW_RAY_TRANSPARENT);
    kwDISegment(R.world_node, &hits, eye.x, eye.y, eye.z, at.x, at.y, at.z);
    kwDISetFirstHitOnly(0);
    // An empty list means nothing but KW_RAY_TRANSPARENT nodes stands between the eye and the
    // source.
    if (hits.count == 0) qRndrDrawFlare(i);
  }
  QVidDriverTable.flush_transparent();
  QVidDriverTable.flush_overwrite();
  QVidDriverTable.draw_tint();
  qVidEndScene();
  if (kwListCount(KW_LIST_CAMERAS) > 1) {
    forEachClearPolygon([](const KWClearPolygon& p, int n) {
      // Depth can only be cleared by rectangle, so each polygon is replaced by its bounds. Reading
      // vertex 0 is fine because forEachClearPolygon skips empty polygons.
      float x0 = p.vertices[0].x, x1 = x0, y0 = p.vertices[0].y, y1 = y0;
      for (int i = 1; i < n; ++i) {
        x0 = std::fmin(x0, p.vertices[i].x);
        x1 = std::fmax(x1, p.vertices[i].x);
        y0 = std::fmin(y0, p.vertices[i].y);
        y1 = std::fmax(y1, p.vertices[i].y);
      }
      QVidRect rect{static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1),
                    static_cast<int32_t>(y1)};
      qVidClearDepth(&rect);
    });
  }
  endFrame();
  return KW_OK;
}

int kwCameraRenderSubtree(Node* camera, Node* node, int hardware) {
  if (!camera || !node) return KW_REFUSED;
  Matrix34 level;
  int first;
  // The camera's own zone set, not the ground's.
  int r = setUpFrame(camera, !hardware, false, &first, &level);
  if (r != KW_OK) return r;
  if (hardware) qVidBeginScene();
  Matrix34 place;
  // A second level, under the one from setUpFrame, that holds the place of the node's parent; the
  // two pops below match the two pushes.
  qMthPush(&place);
  qMthLoadIdentity();
  // With exactly one parent the node appears where it stands in the world. With none or several
  // there is no single place, and it is drawn with its own transform alone.
  if (node->parent_count == 1) kwNodeBuildNodeToAncestorMatrix(node->parents[0], 1);
  // As in renderWorld, the 2 makes sure that the frustum test is made.
  renderNode(node, 2, kAllPlanes);
  qMthPop();
  if (hardware) {
    QVidDriverTable.flush_transparent();
    QVidDriverTable.flush_overwrite();
    QVidDriverTable.draw_tint();
    qVidEndScene();
  } else {
    qRndrFlushTransparent();
    qRndrFlushOverwrite();
  }
  qMthPop();
  endFrame();
  return KW_OK;
}
