// Lazy box and matrix recomputation, node-to-world matrices and box helpers.
#include "qClass/kwTransform.h"

#include <vector>

#include "qClass/kwChildIndex.h"
#include "qClass/kwClass.h"
#include "qClass/kwList.h"
#include "qClass/kwObject3D.h"
#include "qError/qError.h"

namespace {

// Null both for a node of another class and for an object3d node whose record is missing; callers
// that must tell the two apart look at class_type as well.
Object3D* object3D(Node* node) {
  return node->class_type == KW_CLASS_OBJECT3D ? static_cast<Object3D*>(node->class_data) : nullptr;
}

// Classes that keep a record every box and matrix operation reads.
bool needsRecord(const Node* node) {
  // Worlds, LODs and the other classes fall to the default, so the box getters accept them with a
  // null class_data.
  switch (node->class_type) {
    case KW_CLASS_CAMERA:
    case KW_CLASS_OBJECT3D:
    case KW_CLASS_ANIMATE:
    case KW_CLASS_LIGHT:
    case KW_CLASS_SOUND:
      return true;
    default:
      return false;
  }
}

// world_matrix can stand in for walking the chain only while the single-parent flag is set and no
// transform above or at the node has marked the cache stale. A node reached by several paths has
// no single world matrix to keep.
bool cacheFresh(Node* node) {
  Object3D* obj = object3D(node);
  return obj && (node->flags & KW_SINGLE_PARENT_CHAIN) && !(obj->object_flags & KW_OBJ_CACHE_STALE);
}

// out may be the same array as a or b: each element is computed from the elements at its own index
// alone. kwNodeUpdateChildrenBBox relies on this to grow children_bbox in place.
void unionBox(const float a[6], const float b[6], float out[6]) {
  for (int i = 0; i < 3; ++i) {
    out[i] = a[i] < b[i] ? a[i] : b[i];
    out[i + 3] = a[i + 3] > b[i + 3] ? a[i + 3] : b[i + 3];
  }
}

// The box starts from the first point, so count must be at least 1.
void boundsOfPoints(const Vec3* points, int count, float box[6]) {
  box[0] = box[3] = points[0].x;
  box[1] = box[4] = points[0].y;
  box[2] = box[5] = points[0].z;
  for (int i = 1; i < count; ++i) {
    const Vec3& p = points[i];
    if (p.x < box[0]) box[0] = p.x;
    if (p.y < box[1]) box[1] = p.y;
    if (p.z < box[2]) box[2] = p.z;
    if (p.x > box[3]) box[3] = p.x;
    if (p.y > box[4]) box[4] = p.y;
    if (p.z > box[5]) box[5] = p.z;
  }
}

// The translation lives only in the matrix itself, so it is copied out first and fed back with the
// angles and scale. The pushed level is stored in m, which therefore still holds the product after
// the pop.
void rebuildObjectMatrix(Object3D* obj) {
  Matrix34 m;
  Vec3 translate = obj->matrix.t;
  qMthPush(&m);
  qMthLoadIdentity();
  qMthRotateAngles(&obj->rotate, &translate, &obj->scale);
  qMthPop();
  obj->matrix = m;
}

int reportUnrecognized(const char* who, Node* node) {
  qErrReport(QERR_DATA, __FILE__, __LINE__, "%s(): Unrecognized node class type:\n  node = %s class_type = %d\n", who,
             node->desc, node->class_type);
  return KW_WRONG_CLASS;
}

// Moves a node whose box changed under a world to the cell that now holds it.
void placeInWorld(Node* world, Node* node, const float box[6]) {
  // Column and row -1 stand for no cell. Landmarks keep that value whatever their size, and so do
  // all nodes when no partition hook is installed. The cell is looked up by the x range (box[0],
  // box[3]) and the z range (box[2], box[5]); height plays no part.
  const KWWorldPartitionOps* part = kwGetWorldPartitionOps();
  int col = -1, row = -1;
  if (!(node->flags & KW_LANDMARK) && part->find_cell_for_bbox)
    part->find_cell_for_bbox(world, &col, box[0], box[3], box[2], box[5], &row);
  if (col != node->cell_col || row != node->cell_row) {
    const KWClassOps* ops = kwClassGetOps(KW_CLASS_WORLD);
    // Both hooks are checked before the node is taken out, so it is not removed from the world
    // without a way to put it back.
    if (!ops->delete_child || !part->insert_in_cell) return;
    ops->delete_child(world, node);
    part->insert_in_cell(world, node, col, row);
  } else if (col >= 0 && part->cell_touch) {
    part->cell_touch(world, col, row);
  }
}

// A child's box changed: the parent's children box is recomputed in this flush.
void queueParent(Node* parent) {
  // The list flag keeps a parent with several changed children from being queued twice; the update
  // flag is set in either case.
  parent->update_flags |= KW_UPDATE_CHILDREN_BBOX;
  parent->flags |= KW_NEEDS_UPDATE;
  if (!(parent->flags & KW_ON_UPDATE_LIST)) kwListAddLast(KW_LIST_UPDATE, parent);
}

// Runs fn with the node-to-world matrix on the top of a pushed level.
template <typename Fn>
int withWorldMatrix(Node* node, Fn fn) {
  // The level is stored in m and starts as the identity, as the chain build expects. fn must read
  // or use the top before the pop, and it runs whatever the build answers; that answer is
  // returned.
  Matrix34 m;
  qMthPush(&m);
  qMthLoadIdentity();
  int r = kwNodeBuildNodeToAncestorMatrix(node, 1);
  fn();
  qMthPop();
  return r;
}

}  // namespace

// Worlds and LODs count as having an identity transform: the top stays as it is and the answer is
// KW_OK, so a chain can pass through them. An object flagged as identity skips the multiplication
// for the same reason.
int kwNodeMultiplyLocal(Node* node, int mode) {
  switch (node->class_type) {
    case KW_CLASS_WORLD:
    case KW_CLASS_LOD:
      return KW_OK;
    case KW_CLASS_OBJECT3D: {
      Object3D* obj = object3D(node);
      if (!obj) return kwReportNullClassData(__FILE__, __LINE__);
      if (!(obj->object_flags & KW_OBJ_IDENTITY)) qMthMultiply(&obj->matrix, mode);
      return KW_OK;
    }
    case KW_CLASS_CAMERA:
    case KW_CLASS_ANIMATE:
    case KW_CLASS_LIGHT:
    case KW_CLASS_SOUND: {
      const KWClassOps* ops = kwClassGetOps(node->class_type);
      // A class without the hook installed is treated as having no transform of its own, not as an
      // error.
      return ops->multiply_local ? ops->multiply_local(node, mode) : KW_OK;
    }
    default:
      return KW_WRONG_CLASS;
  }
}

int kwNodeUpdateGraphicsBBox(Node* node) {
  if (!node) return kwReportNullNode(__FILE__, __LINE__);
  const KWModelLibrary* models = kwGetModelLibrary();
  if (node->graphics_data) {
    if (models->bounds) models->bounds(node->graphics_data, node->graphics_bbox);
    node->flags |= KW_GRAPHICS_BBOX_VALID;
  } else {
    // Only the flag goes down; the old numbers stay in graphics_bbox, so readers must test the
    // flag first.
    node->flags &= ~KW_GRAPHICS_BBOX_VALID;
  }
  return KW_OK;
}

int kwNodeUpdateChildrenBBox(Node* node) {
  if (!node) return kwReportNullNode(__FILE__, __LINE__);
  // The flag is dropped first and raised again only if at least one child gave a box, so a node
  // whose children are all empty ends without a children box.
  node->flags &= ~KW_CHILDREN_BBOX_VALID;
  if (!node->child_count || node->class_type == KW_CLASS_WORLD) return KW_OK;
  bool any = false;
  for (int i = 0; i < node->child_count; ++i) {
    Node* child = node->children[i];
    Vec3 corners[8];
    // The corners come back in the child's parent space, which is this node's own space, so the
    // boxes of all children can be joined directly. For example, an unrotated, unscaled child with
    // x from -1 to 1, moved by 5, adds the range 4 to 6.
    if (!(child->flags & KW_BBOX_VALID) || kwNodeGetBBoxCorners(child, corners) != KW_OK) continue;
    float box[6];
    boundsOfPoints(corners, 8, box);
    if (any)
      unionBox(node->children_bbox, box, node->children_bbox);
    else
      for (int k = 0; k < 6; ++k) node->children_bbox[k] = box[k];
    any = true;
  }
  if (any) node->flags |= KW_CHILDREN_BBOX_VALID;
  return KW_OK;
}

int kwNodeUpdateBBox(Node* node) {
  if (!node) return kwReportNullNode(__FILE__, __LINE__);
  if (node->class_type == KW_CLASS_WORLD) return KW_OK;
  // The index is told of every change here, including the case below where the box disappears.
  kwChildIndexNodeChanged(node);
  bool graphics = node->flags & KW_GRAPHICS_BBOX_VALID;
  bool children = node->flags & KW_CHILDREN_BBOX_VALID;
  if (graphics && children) {
    unionBox(node->graphics_bbox, node->children_bbox, node->bbox);
  } else if (graphics || children) {
    const float* from = graphics ? node->graphics_bbox : node->children_bbox;
    for (int k = 0; k < 6; ++k) node->bbox[k] = from[k];
  } else {
    // A box that goes away must leave the parents' children boxes too.
    bool had_box = node->flags & KW_BBOX_VALID;
    node->flags &= ~KW_BBOX_VALID;
    if (had_box)
      for (int i = 0; i < node->parent_count; ++i)
        if (node->parents[i]->class_type != KW_CLASS_WORLD) queueParent(node->parents[i]);
    return KW_OK;
  }
  node->flags |= KW_BBOX_VALID;
  node->update_flags |= KW_UPDATE_BSPHERE;

  // Moving to another cell rewrites the parents array.
  std::vector<Node*> parents(node->parents, node->parents + node->parent_count);
  // The corners depend on the node alone, so they are computed for the first world parent and
  // reused for further ones.
  bool have_extent = false;
  float extent[6] = {0, 0, 0, 0, 0, 0};  // the box's corners in the parents' space
  for (Node* parent : parents) {
    // A parent that is not a world only gets queued; its own update later carries the change
    // further up. A world has no box to recompute, so the node is placed in its cells at once.
    if (parent->class_type != KW_CLASS_WORLD) {
      queueParent(parent);
      continue;
    }
    if (!have_extent) {
      Vec3 corners[8];
      kwNodeGetBBoxCorners(node, corners);
      boundsOfPoints(corners, 8, extent);
      have_extent = true;
    }
    placeInWorld(parent, node, extent);
  }
  return KW_OK;
}

// The order matters: first the graphics and children boxes, then the local matrix, and last the
// joined box, because kwNodeUpdateBBox places the node in a world with corners taken through that
// matrix.
int kwNodeUpdate(Node* node) {
  if (!node) return kwReportNullNode(__FILE__, __LINE__);
  bool recomputed = false;
  if (node->update_flags & KW_UPDATE_GRAPHICS_BBOX) {
    kwNodeUpdateGraphicsBBox(node);
    recomputed = true;
  }
  if (node->update_flags & KW_UPDATE_CHILDREN_BBOX) {
    kwNodeUpdateChildrenBBox(node);
    recomputed = true;
  }
  node->update_flags &= ~(KW_UPDATE_GRAPHICS_BBOX | KW_UPDATE_CHILDREN_BBOX);

  int result = KW_OK;
  bool box_done = false;
  const KWClassOps* ops = kwClassGetOps(node->class_type);
  switch (node->class_type) {
    case KW_CLASS_OBJECT3D:
      if (Object3D* obj = object3D(node)) {
        if (obj->object_flags & KW_OBJ_CHANGED) {
          // A matrix that was given directly is kept; rebuilding it from the angles and scale
          // would overwrite it.
          if (!(obj->object_flags & KW_OBJ_MATRIX_GIVEN)) rebuildObjectMatrix(obj);
          obj->object_flags &= ~KW_OBJ_CHANGED;
        }
      }
      // Runs even when neither part of the box was recomputed: a node that merely moved keeps its
      // own box but may need another cell, and its parents' boxes change.
      kwNodeUpdateBBox(node);
      box_done = true;
      break;
    case KW_CLASS_CAMERA:
    case KW_CLASS_ANIMATE:
      if (ops->update) ops->update(node);
      kwNodeUpdateBBox(node);
      box_done = true;
      break;
    case KW_CLASS_WORLD:
      if (ops->update) ops->update(node);
      break;
    case KW_CLASS_LOD:
    case KW_CLASS_SEQ:
      break;
    default:
      result = reportUnrecognized("kwNodeUpdate", node);
      break;
  }
  // Reached by classes that did not join their box above, such as LODs, and only when one of its
  // parts is new. For a world the call returns at once.
  if (recomputed && !box_done) kwNodeUpdateBBox(node);
  node->flags &= ~KW_NEEDS_UPDATE;
  return result;
}

// The walk stops at children already marked, which keeps repeated moves cheap. This depends on
// kwNodeBuildNodeToAncestorMatrix clearing the mark from the root downwards: a node is cleared
// only after its ancestors, so marked nodes do not hide cleared ones below them.
void kwNodeMarkSubtreeStale(Node* node) {
  if (!node) return;
  if (Object3D* obj = object3D(node)) obj->object_flags |= KW_OBJ_CACHE_STALE;
  node->update_flags |= KW_UPDATE_BSPHERE;
  node->flags |= KW_MATRIX_STALE;
  kwChildIndexNodeChanged(node);
  for (int i = 0; i < node->child_count; ++i)
    if (!(node->children[i]->flags & KW_MATRIX_STALE)) kwNodeMarkSubtreeStale(node->children[i]);
}

int kwNodeGetBBox(Node* node, float out[6]) {
  if (!node) return kwReportNullNode(__FILE__, __LINE__);
  if (needsRecord(node) && !node->class_data) return kwReportNullClassData(__FILE__, __LINE__);
  // The six numbers are copied even when the box is not valid; the return value tells whether they
  // mean anything.
  for (int k = 0; k < 6; ++k) out[k] = node->bbox[k];
  return (node->flags & KW_BBOX_VALID) ? KW_OK : KW_REFUSED;
}

int kwNodeGetBBoxCorners(Node* node, Vec3 out[8]) {
  if (!node) return kwReportNullNode(__FILE__, __LINE__);
  if (needsRecord(node) && !node->class_data) return kwReportNullClassData(__FILE__, __LINE__);
  if (!(node->flags & KW_BBOX_VALID)) return KW_REFUSED;
  Matrix34 m;
  qMthPush(&m);
  // Starting from the identity leaves only the node's own transform in m. For a class without one,
  // m stays the identity and the corners are those of bbox unchanged.
  qMthLoadIdentity();
  kwNodeMultiplyLocal(node, 1);
  qMthPop();
  qMthTransformBox(&m, node->bbox, out);
  return KW_OK;
}

int kwNodeGetViewBBoxCorners(Node* node, Vec3 out[8]) {
  if (!node) return kwReportNullNode(__FILE__, __LINE__);
  if (needsRecord(node) && !node->class_data) return kwReportNullClassData(__FILE__, __LINE__);
  if (!(node->flags & KW_BBOX_VALID)) return KW_REFUSED;
  int result = KW_OK;
  // For these classes the local transform is left out, so their corners pass through the caller's
  // matrix alone.
  switch (node->class_type) {
    case KW_CLASS_WINDOW:
    case KW_CLASS_DISPLAY:
    case KW_CLASS_LIGHT:
    case KW_CLASS_SWITCH:
    case KW_CLASS_NODE:
      result = KW_WRONG_CLASS;
      break;
    default:
      break;
  }
  Matrix34 m;
  // The level starts as a copy of the caller's top, so the caller must have loaded the matrix that
  // leads from the parent's space to the view.
  qMthPushCopy(&m);
  if (result == KW_OK) kwNodeMultiplyLocal(node, 1);
  qMthPop();
  qMthTransformBox(&m, node->bbox, out);
  return result;
}

void kwBBoxCenter(const float box[6], Vec3* out) {
  out->x = (box[0] + box[3]) / 2;
  out->y = (box[1] + box[4]) / 2;
  out->z = (box[2] + box[5]) / 2;
}

// The sphere goes through the box's corners. The box 0, 0, 0, 2, 4, 4 has half sizes 1, 2, 2, so
// its centre is (1, 2, 2) and its radius the root of 9, about 3.
void kwBBoxSphere(const float box[6], Vec3* centre, float* radius) {
  float hx = (box[3] - box[0]) / 2, hy = (box[4] - box[1]) / 2, hz = (box[5] - box[2]) / 2;
  centre->x = box[0] + hx;
  centre->y = box[1] + hy;
  centre->z = box[2] + hz;
  *radius = qMthFastSqrt(hx * hx + hy * hy + hz * hz);
}

void kwPointsBoundingSphere(const Vec3 points[8], Vec3* centre, float* radius) {
  float box[6];
  boundsOfPoints(points, 8, box);
  kwBBoxSphere(box, centre, radius);
}

int kwNodeBuildNodeToAncestorMatrix(Node* node, int mode) {
  if (!node) return kwReportNullNode(__FILE__, __LINE__);
  // The cached matrix is loaded over the top, not multiplied onto it, so whatever the caller had
  // loaded there is replaced.
  if (cacheFresh(node)) {
    qMthLoadMatrix(&object3D(node)->world_matrix);
    return KW_OK;
  }

  Node* chain[KW_MAX_CHAIN];
  int count = 0;
  for (Node* cur = node;;) {
    if (cur->parent_count > 1) {
      qErrReport(QERR_MISSING, __FILE__, __LINE__, "node has multiple parents; count = %d.\n  node = %s class_type = %d\n",
                 cur->parent_count, cur->desc, cur->class_type);
      return KW_REFUSED;
    }
    // Tested before the write, so the array cannot overflow: 15 nodes fit and a sixteenth is
    // refused.
    if (count == KW_MAX_CHAIN) {
      qErrReport(QERR_MISSING, __FILE__, __LINE__, "node chain longer than %d nodes.\n  node = %s class_type = %d\n",
                 KW_MAX_CHAIN, node->desc, node->class_type);
      return KW_REFUSED;
    }
    chain[count++] = cur;
    if (!cur->parent_count) break;
    cur = cur->parents[0];
  }

  // Pending updates must run before the matrices are read, since kwNodeUpdate is where a changed
  // object's matrix is rebuilt. The search goes from the node upwards, passes over worlds and
  // hands only the first queued node to kwNodeUpdateUp.
  for (int i = 0; i < count; ++i) {
    Node* n = chain[i];
    if (n->class_type == KW_CLASS_WORLD || !(n->flags & KW_ON_UPDATE_LIST)) continue;
    kwNodeUpdateUp(n);
    break;
  }

  // The chain was collected from the node up, so it is walked backwards to multiply the root
  // first.
  for (int i = count - 1; i >= 0; --i) {
    Node* n = chain[i];
    n->flags &= ~KW_MATRIX_STALE;
    Object3D* obj = object3D(n);
    if (!obj) {
      int r = n->class_type == KW_CLASS_OBJECT3D ? kwReportNullClassData(__FILE__, __LINE__)
                                                 : kwNodeMultiplyLocal(n, mode);
      if (r == KW_WRONG_CLASS) {
        qErrReport(QERR_DATA, __FILE__, __LINE__,
                   "%s: Line %d: kwNodeBuildNodeToAncestorMatrix(): Unrecognized node class type:\n"
                   "  node = %s class_type = %d\n",
                   __FILE__, __LINE__, n->desc, n->class_type);
      }
      if (r) return r;
      continue;
    }
    // Three cases: outside a single-parent chain the matrix is multiplied and nothing cached; a
    // stale cache is multiplied and then stored; a fresh cache replaces the top, since it already
    // contains all ancestors. Without rotation or scale, a fresh parent at (5, 0, 0) loads that,
    // and a stale child at (0, 2, 0) stores (5, 2, 0).
    bool own = !(obj->object_flags & KW_OBJ_IDENTITY);
    if (!(n->flags & KW_SINGLE_PARENT_CHAIN)) {
      if (own) qMthMultiply(&obj->matrix, mode);
    } else if (obj->object_flags & KW_OBJ_CACHE_STALE) {
      if (own) qMthMultiply(&obj->matrix, mode);
      qMthGetTop(&obj->world_matrix);
      obj->object_flags &= ~KW_OBJ_CACHE_STALE;
    } else {
      qMthLoadMatrix(&obj->world_matrix);
    }
  }
  return KW_OK;
}

int kwNodeGetWorldPosition(Node* node, Vec3* out) {
  if (!node) {
    kwReportNullNode(__FILE__, __LINE__);
    return KW_REFUSED;
  }
  // The translation of the node-to-world matrix is where the node's local origin lands, so no
  // point has to be transformed.
  if (cacheFresh(node)) {
    *out = object3D(node)->world_matrix.t;
    return KW_OK;
  }
  withWorldMatrix(node, [&] { *out = qMthTopMatrix()->t; });
  return KW_OK;
}

int kwNodeGetWorldCenter(Node* node, Vec3* out) {
  if (!node) return kwReportNullNode(__FILE__, __LINE__);
  // out first holds the centre in the node's own space and is then transformed in place.
  kwBBoxCenter(node->bbox, out);
  if (cacheFresh(node)) {
    qMthPush(&object3D(node)->world_matrix);  // read only: nothing writes this level
    qMthTransformPoints(out, 1);
    qMthPop();
    return KW_OK;
  }
  return withWorldMatrix(node, [&] { qMthTransformPoints(out, 1); });
}

int kwNodeGetWorldAngles(Node* node, Angles* out) {
  if (!node) return kwReportNullNode(__FILE__, __LINE__);
  return withWorldMatrix(node, [&] { qMthMatrixToAngles(qMthTopMatrix(), out); });
}

int kwNodeGetWorldMatrix(Node* node, Matrix34* out) {
  if (!node) return kwReportNullNode(__FILE__, __LINE__);
  return withWorldMatrix(node, [&] { *out = *qMthTopMatrix(); });
}

int kwNodeLocalToWorld(Node* node, Vec3* point) {
  if (!node) return kwReportNullNode(__FILE__, __LINE__);
  return withWorldMatrix(node, [&] { qMthTransformPoints(point, 1); });
}

int kwNodeGetAxisAngles(Node* node, Vec3* point, Angles* out) {
  if (!node) return kwReportNullNode(__FILE__, __LINE__);
  // These are points one unit from the node's origin, not directions, so they take the translation
  // too. An unrotated, unscaled node at (10, 0, 0) turns them into (10, 0, -1) and (11, 0, 0), and
  // the angles run from point to those places.
  Vec3 axes[2] = {{0, 0, -1}, {1, 0, 0}};
  int r = withWorldMatrix(node, [&] {
    qMthTransformPoints(point, 1);
    qMthTransformPoints(axes, 2);
  });
  qMthAnglesTo(point, &axes[0], out);
  // Set after qMthAnglesTo, which is given the whole of out, so that this pitch is the value left
  // in z.
  out->z = qMthPitchTo(point, &axes[1]);
  return r;
}
