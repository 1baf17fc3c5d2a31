// Building a feature: the centre pulled into its cell, the outline, the test
// against its neighbours, the cut through ClipPatch and the bowl on its
// "QDEC_FEATURE" node; and the removal of every feature.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "qClass/kClsFile.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwWorld.h"
#include "qDEClient/qDecInternal.h"
#include "qEffect/qEffAnim.h"
#include "qError/qError.h"
#include "qGeometry/qGeoPatch.h"
#include "qModel/kModel.h"
#include "qVideo/qVideo.h"

namespace {

constexpr char kFeatureName[] = "QDEC_FEATURE";
// Points the clip adds meet the ground's vertices within this; the bowl's
// own vertices weld no wider, so its narrow quadrilaterals keep their corners.
constexpr float kWeldTolerance = 0.005f;
// The circle stays this far inside its cell.
constexpr float kCellMargin = 1.0f;
// Features keep this far apart (the new one's box against the other's).
constexpr float kNeighbourMargin = 5.0f;

// The model library's weld tolerance, restored on every way out.
struct WeldTolerance {
  float old = kModGetWeldTolerance();
  WeldTolerance() { kModSetWeldTolerance(kWeldTolerance); }
  ~WeldTolerance() { kModSetWeldTolerance(old); }
};

const char* nameOf(int32_t kind) { return kind == QDEC_KIND_CRATER ? "crater" : "quick sand"; }

int fail(int32_t kind, const char* stage) {
  qErrReport(QERR_DEFAULTED, __FILE__, __LINE__, "Failed to instance %s: %s Failed", nameOf(kind), stage);
  return -1;
}

World* worldRecord() {
  Node* w = qdec.world;
  return w && kwNodeInUse(w) && w->class_type == KW_CLASS_WORLD ? static_cast<World*>(w->class_data) : nullptr;
}

// The cell when it is one of the world's own, else null.
KWCell* cellOf(World* w, KWCell* cell) {
  for (int row = 0; w && w->cells && row < w->rows; ++row)
    if (cell >= w->cells[row] && cell < w->cells[row] + w->columns) return cell;
  return nullptr;
}

QDecFeature* standing(const void* p) {
  for (const auto& f : qdec.features)
    if (f.get() == p) return f.get();
  return nullptr;
}

// A ground material matches a table entry by record, or by texture: the
// world may hold several materials of one ground texture.
bool sameSurface(const Material* a, const Material* b) {
  if (!a || !b) return false;
  return a == b || ((a->flags & KMOD_MATL_TEXTURED) && (b->flags & KMOD_MATL_TEXTURED) && a->texture &&
                    a->texture == b->texture);
}

const QDecTexture* textureFor(const Material* surface) {
  for (size_t i = 1; i < qdec.textures.size(); ++i)
    if (sameSurface(qdec.textures[i].surface, surface)) return &qdec.textures[i];
  return &qdec.textures[0];
}

bool finite(float v) { return std::isfinite(v); }

struct Shape {
  uint32_t flags;
  int32_t points;
  float depth, radius, x, y, z;
};

bool sound(const Shape& s) {
  return s.points >= QDEC_MIN_POINTS && s.points <= QDEC_MAX_POINTS && finite(s.radius) && s.radius > 0 &&
         finite(s.depth) && finite(s.x) && finite(s.y) && finite(s.z);
}

// Moves the centre so that the circle lies in the cell with a unit to spare;
// false when it cannot (the cell is narrower than the circle).
bool pullIntoCell(const World& w, const KWCell& cell, float r, float* x, float* z) {
  const float W = w.cell_size_x, D = w.cell_size_z;  // D < 0: cells run toward -z
  if (2 * (r + kCellMargin) > W || 2 * (r + kCellMargin) > -D) return false;
  const float dx = *x - cell.x0;
  if (dx + r > W) *x -= dx + r - W + kCellMargin;
  else if (dx - r < 0) *x += r - dx + kCellMargin;
  const float dz = *z - cell.z0;
  if (dz - r >= D) {
    if (dz + r > 0) *z -= dz + r + kCellMargin;
  } else {
    *z += D - (dz - r) + kCellMargin;
  }
  return true;
}

bool touchesNeighbour(const QDecFeature& f, Node* node) {
  if (!node || std::strcmp(node->desc, kFeatureName) != 0) return false;
  const QDecFeature* o = standing(node->environment_data);
  if (!o || o->cell != f.cell) return false;
  return f.min_x < o->max_x + kNeighbourMargin && f.max_x > o->min_x - kNeighbourMargin &&
         f.min_z < o->max_z + kNeighbourMargin && f.max_z > o->min_z - kNeighbourMargin;
}

// The cell's nodes, and the world's direct children: a feature node joins
// its cell only at the next update of its box.
bool crowded(const QDecFeature& f) {
  for (int i = 0; i < f.cell->node_count; ++i)
    if (touchesNeighbour(f, f.cell->nodes[i])) return true;
  Node* world = qdec.world;
  for (int i = 0; i < world->child_count; ++i)
    if (touchesNeighbour(f, world->children[i])) return true;
  return false;
}

// Unlinks a feature node from every parent and frees it with its model.
void deleteFeatureNode(Node* node) {
  while (node->parent_count > 0)
    if (kwNodeDeleteChild(node->parents[node->parent_count - 1], node) != KW_OK) break;
  node->environment_data = nullptr;
  kwNodeDropModel(node);
  kwNodeFree(node);
}

bool added(int32_t result) { return result == 0 || result == 2; }

// The bowl: a quadrilateral per outline edge down to the inner ring, a
// triangle per edge from the ring to the floor's centre.
bool buildModel(QDecFeature& f, float x, float y, float z, float depth, float radius, bool textured) {
  Node* node = nullptr;
  Model3D* model = qGeoPatchToSequence(f.patch, qdec.world, &node);
  if (!model) return false;
  f.node = node;
  kwNodeSetDescription(node, kFeatureName);
  node->environment_data = &f;

  const float low = y - depth;
  const Vec3 centre = {x, low - depth, z};
  const size_t n = f.outline.size();
  std::vector<Vec3> inner(n);
  for (size_t i = 0; i < n; ++i) {
    const Vec3& v = f.outline[i];
    // 1.5 x depth below its rim vertex: a rim at the point's height gives
    // a ring halfway down to the floor, so sides and floor slope alike.
    // Halving the lowered height with the rim's and taking the depth off
    // again would sink the ring to the floor and flatten the bowl.
    inner[i] = {(v.x + centre.x) / 2, v.y - 1.5f * depth, (v.z + centre.z) / 2};
  }

  Material *side = nullptr, *floor = nullptr;
  if (f.kind == QDEC_KIND_CRATER) {
    if (textured) side = floor = f.texture->material ? f.texture->material : f.crater.surface;
  } else if (textured) {
    side = f.quicksand.side_material;
    floor = f.quicksand.floor_material;
  }
  const float s = (f.kind == QDEC_KIND_CRATER ? 1.0f : 4.5f) / (2 * radius);
  auto uv = [&](const Vec3& p) { return QVidUV{(p.x - x + radius) * s, (p.z - z + radius) * s}; };
  auto mapped = [](const Material* m) { return m && (m->flags & KMOD_MATL_TEXTURED); };

  for (size_t i = 0; i < n; ++i) {
    const size_t j = (i + 1) % n;
    const Vec3 quad[4] = {f.outline[i], f.outline[j], inner[j], inner[i]};
    const QVidUV quad_uv[4] = {uv(quad[0]), uv(quad[1]), uv(quad[2]), uv(quad[3])};
    if (!added(qGeoMakePolygon(model, 4, quad, side, mapped(side) ? quad_uv : nullptr))) return false;
  }
  for (size_t i = 0; i < n; ++i) {
    const size_t j = (i + 1) % n;
    const Vec3 tri[3] = {centre, inner[i], inner[j]};
    const QVidUV tri_uv[3] = {{radius * s, radius * s}, uv(tri[1]), uv(tri[2])};
    if (!added(qGeoMakePolygon(model, 3, tri, floor, mapped(floor) ? tri_uv : nullptr))) return false;
  }
  // Attached again now that it has polygons, so that its box is known.
  kwNodeSetGraphics(node, model);
  return true;
}

}  // namespace

int _qDecBuild(int32_t kind, const QDecCraterParams* crater, const QDecQuickSandParams* quicksand, int animate) {
  WeldTolerance weld;
  auto f = std::make_unique<QDecFeature>();
  f->kind = kind;
  Shape shape{};
  if (kind == QDEC_KIND_CRATER) {
    f->crater = *crater;
    shape = {crater->flags, crater->points, crater->depth, crater->radius, crater->x, crater->y, crater->z};
  } else {
    f->quicksand = *quicksand;
    shape = {quicksand->flags, quicksand->points, quicksand->depth, quicksand->radius, quicksand->x, quicksand->y,
             quicksand->z};
  }
  const bool textured = (shape.flags & QDEC_TEXTURED) != 0;
  if (kind == QDEC_KIND_CRATER && textured) f->texture = textureFor(crater->surface);
  if (kind == QDEC_KIND_QUICKSAND && textured && !quicksand->floor_material) {
    f->quicksand.floor_material = qdec.floor_material;
    f->quicksand.side_material = qdec.side_material;
  }
  if (!f->texture) f->texture = &qdec.textures[0];

  // Build: the cell under the point, its room, the circle in it, the neighbours.
  World* w = worldRecord();
  if (!sound(shape) || !w || !w->cells) return fail(kind, "Build");
  int col = -1, row = -1, inside = 0;
  kwWorldGetCellIndexWrap(qdec.world, nullptr, shape.x, shape.z, nullptr, &col, &row, &inside);
  // A point beyond the partition would be dragged into the nearest cell.
  f->cell = inside ? kwWorldGetCell(qdec.world, col, row) : nullptr;
  if (!f->cell || f->cell->dec_feature_count >= w->max_dec_features) return fail(kind, "Build");
  float x = shape.x, z = shape.z;
  const float r = shape.radius;
  if (!pullIntoCell(*w, *f->cell, r, &x, &z)) return fail(kind, "Build");
  f->outline.resize(static_cast<size_t>(shape.points));
  float angle = 0;
  for (Vec3& v : f->outline) {
    v = {x + r * std::sin(angle), shape.y, z + r * std::cos(angle)};
    angle += 6.2831853f / static_cast<float>(shape.points);
  }
  f->min_x = f->max_x = f->outline[0].x;
  f->min_z = f->max_z = f->outline[0].z;
  for (const Vec3& v : f->outline) {
    f->min_x = std::min(f->min_x, v.x), f->max_x = std::max(f->max_x, v.x);
    f->min_z = std::min(f->min_z, v.z), f->max_z = std::max(f->max_z, v.z);
  }
  if (crowded(*f)) return fail(kind, "Build");

  // Clip: the ground's new models wait in the patch record.
  std::unique_ptr<QGeoPatch, void (*)(QGeoPatch*)> patch(qGeoPatchNew(), qGeoPatchFree);
  f->patch = patch.get();
  const int32_t cut = ClipPatch(static_cast<int>(f->outline.size()), f->outline.data(), f->cell, f->patch);
  if (cut <= 0 || f->patch->outline.empty()) return fail(kind, "Clip");
  f->outline = f->patch->outline;

  // Tessellation: the bowl; a failure takes its node and model away again.
  if (!buildModel(*f, x, shape.y, z, shape.depth, r, textured)) {
    if (f->node) deleteFeatureNode(f->node);
    return fail(kind, "Tesselation");
  }

  qdec.records.push_back({kind, kind == QDEC_KIND_CRATER ? *crater : QDecCraterParams{},
                          kind == QDEC_KIND_QUICKSAND ? *quicksand : QDecQuickSandParams{}});
  for (const QGeoPatchEntry& e : f->patch->entries)
    for (const QGeoPatchPair& p : e.pairs)
      if (std::find(qdec.patched.begin(), qdec.patched.end(), p.node) == qdec.patched.end())
        qdec.patched.push_back(p.node);
  qGeoPatchApply(f->patch);
  f->patch = nullptr;
  patch.reset();
  if (kind == QDEC_KIND_CRATER && textured && animate && !f->texture->anim.empty())
    if (Animation* a = qEffAnimFind(f->texture->anim.c_str()))
      qEffAnimActivateAt(a, nullptr, x, shape.y, z, 0, 0, 0, 0, 0, 0);
  qdec.features.push_back(std::move(f));
  return 0;
}

int qDecCrater(const QDecCraterParams* params) {
  if (!params) return fail(QDEC_KIND_CRATER, "Build");
  return _qDecBuild(QDEC_KIND_CRATER, params, nullptr, 1);
}

int qDecQuickSand(const QDecQuickSandParams* params) {
  if (!qdec.enabled || !params) return -1;
  return _qDecBuild(QDEC_KIND_QUICKSAND, nullptr, params, 0);
}

void qDecRemoveAll() {
  World* w = worldRecord();
  for (Node* node : qdec.patched) {
    if (!kwNodeInUse(node)) continue;
    kClsReloadGraphics(node, 1);
    if (w && node->cell_col >= 0 && node->cell_row >= 0 && node->cell_row < w->rows && node->cell_col < w->columns)
      w->cells[node->cell_row][node->cell_col].dec_feature_count = 0;
  }
  // The cells of the features themselves: their ground may be a direct child.
  for (const auto& f : qdec.features)
    if (KWCell* cell = cellOf(w, f->cell)) cell->dec_feature_count = 0;
  // Each node once: one that cannot be deleted must not hold the loop.
  std::vector<Node*> seen;
  while (Node* node = kwListFindNode(KW_LIST_ALL, kFeatureName)) {
    if (std::find(seen.begin(), seen.end(), node) != seen.end()) {
      qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "Terrain feature node could not be deleted.");
      break;
    }
    seen.push_back(node);
    deleteFeatureNode(node);
  }
  qdec.features.clear();
  qdec.records.clear();
  qdec.patched.clear();
}
