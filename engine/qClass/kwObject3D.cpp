// Object3d nodes: the record, its transform setters, opacity and tint. The
// matrix itself is rebuilt by the node update (kwNodeUpdate) unless given.
#include "qClass/kwObject3D.h"

#include "qClass/kwHierarchy.h"
#include "qClass/kwTransform.h"
#include "qUtil/qUtlMemory.h"

namespace {

// Each call first resolves the node to its Object3D through record and returns that lookup's code
// if it fails. Transform setters then write the record, adjust the identity and matrix-given flags
// and finish in marked, which leaves the rebuilding for later. Rotation and scale have their own
// fields, but translation lives only in the matrix, so it reads back at once. Opacity and tint
// setters neither mark nor queue anything.
constexpr Matrix34 kIdentity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}};

Object3D* record(Node* node, int* result) {
  return static_cast<Object3D*>(kwNodeClassRecord(node, KW_CLASS_OBJECT3D, result, __FILE__, __LINE__));
}

// Comes last in every transform setter, after the fields and flags are written. Without it the
// subtree's cached world matrices would not be marked stale.
void marked(Node* node, Object3D* obj) {
  obj->object_flags |= KW_OBJ_CHANGED;
  kwNodeMarkSubtreeStale(node);
  kwNodeQueueUpdate(node, 0);
}

bool nonZero(const Vec3& v) { return v.x != 0 || v.y != 0 || v.z != 0; }

// 0..1; what is not above 0 (a NaN too) becomes 0.
float unit(float v) { return v > 0 ? (v < 1 ? v : 1.0f) : 0.0f; }

int setFlag(Node* node, uint32_t bit, int on) {
  int r;
  Object3D* obj = record(node, &r);
  if (!obj) return r;
  if (on)
    obj->object_flags |= bit;
  else
    obj->object_flags &= ~bit;
  return KW_OK;
}

// Null outputs are skipped, so a caller can ask for a single component.
void get3(const Vec3& v, float* x, float* y, float* z) {
  if (x) *x = v.x;
  if (y) *y = v.y;
  if (z) *z = v.z;
}

}  // namespace

Node* kwObject3DNew() {
  Node* node = kwNodeNew();
  if (!node) return nullptr;
  auto* obj = static_cast<Object3D*>(qUtlCalloc(1, static_cast<int>(sizeof(Object3D))));
  // Opaque, so that switching opacity on without a value does not hide it.
  obj->opacity = 1.0f;
  // Class and record must be attached before the reset, which looks them up through record;
  // otherwise it would refuse and leave the scale at the zeros from the allocation.
  node->class_type = KW_CLASS_OBJECT3D;
  node->class_data = obj;
  kwObject3DReset(node);
  return node;
}

int kwObject3DReset(Node* node) {
  int r;
  Object3D* obj = record(node, &r);
  if (!obj) return r;
  obj->rotate = {0, 0, 0};
  obj->scale = {1, 1, 1};
  obj->matrix = kIdentity;
  // Flags 0x16 (given, tint, opacity) become 0x0E here, and 0x0F once marked adds the changed bit.
  obj->object_flags = (obj->object_flags & ~KW_OBJ_MATRIX_GIVEN) | KW_OBJ_IDENTITY;
  marked(node, obj);
  return KW_OK;
}

int kwObject3DAddChild(Node* node, Node* child) {
  int r;
  // The lookup serves only as a class check on the parent; the child is passed on unchecked.
  if (!record(node, &r)) return r;
  return kwNodeLinkChild(node, child);
}

int kwObject3DDeleteChild(Node* node, Node* child) {
  int r;
  if (!record(node, &r)) return r;
  return kwNodeUnlinkChild(node, child);
}

int kwObject3DSetOpacity(Node* node, float opacity) {
  int r;
  Object3D* obj = record(node, &r);
  if (!obj) return r;
  // Does not touch KW_OBJ_OPACITY_ON, which has its own setter.
  obj->opacity = opacity;
  return KW_OK;
}

int kwObject3DGetOpacity(Node* node, float* opacity) {
  int r;
  Object3D* obj = record(node, &r);
  if (!obj) return r;
  if (opacity) *opacity = obj->opacity;
  return KW_OK;
}

int kwObject3DSetOpacityIsSet(Node* node, int on) { return setFlag(node, KW_OBJ_OPACITY_ON, on); }
int kwObject3DSetTintIsSet(Node* node, int on) { return setFlag(node, KW_OBJ_TINT_ON, on); }

int kwObject3DSetTint(Node* node, const Vec3* colour, float weight) {
  int r;
  Object3D* obj = record(node, &r);
  if (!obj) return r;
  // The weight is stored even when colour is null, which keeps the old colour. A weight of 1.5
  // becomes 1.
  obj->tint_weight = unit(weight);
  if (colour) obj->tint_colour = {unit(colour->x), unit(colour->y), unit(colour->z)};
  return KW_OK;
}

int kwObject3DScale(Node* node, float sx, float sy, float sz) {
  int r;
  Object3D* obj = record(node, &r);
  if (!obj) return r;
  obj->object_flags &= ~KW_OBJ_MATRIX_GIVEN;
  obj->scale = {sx, sy, sz};
  // Identity objects push no matrix in the scene queries, so a flag left set would hide the scale.
  // Scaling back to 1 does not restore it, as rotation or translation may remain.
  if (sx != 1 || sy != 1 || sz != 1) obj->object_flags &= ~KW_OBJ_IDENTITY;
  marked(node, obj);
  return KW_OK;
}

int kwObject3DGetScale(Node* node, float* sx, float* sy, float* sz) {
  int r;
  Object3D* obj = record(node, &r);
  if (!obj) return r;
  get3(obj->scale, sx, sy, sz);
  return KW_OK;
}

int kwObject3DRotate(Node* node, float pitch, float heading, float roll) {
  int r;
  Object3D* obj = record(node, &r);
  if (!obj) return r;
  obj->object_flags &= ~KW_OBJ_MATRIX_GIVEN;
  obj->rotate = {pitch, heading, roll};
  if (nonZero(obj->rotate)) obj->object_flags &= ~KW_OBJ_IDENTITY;
  marked(node, obj);
  return KW_OK;
}

int kwObject3DAddRotate(Node* node, float dp, float dh, float dr) {
  int r;
  Object3D* obj = record(node, &r);
  if (!obj) return r;
  // Adds to the stored angles, without wrapping: 350 plus 20 gives 370. After kwObject3DSetMatrix
  // these are still the earlier angles, not the given matrix's.
  return kwObject3DRotate(node, obj->rotate.x + dp, obj->rotate.y + dh, obj->rotate.z + dr);
}

int kwObject3DGetRotate(Node* node, float* pitch, float* heading, float* roll) {
  int r;
  Object3D* obj = record(node, &r);
  if (!obj) return r;
  get3(obj->rotate, pitch, heading, roll);
  return KW_OK;
}

int kwObject3DTranslate(Node* node, float x, float y, float z) {
  int r;
  Object3D* obj = record(node, &r);
  if (!obj) return r;
  // KW_OBJ_MATRIX_GIVEN stays as it is, so a given matrix is moved without losing its other rows.
  obj->matrix.t = {x, y, z};
  if (nonZero(obj->matrix.t)) obj->object_flags &= ~KW_OBJ_IDENTITY;
  marked(node, obj);
  return KW_OK;
}

int kwObject3DAddTranslate(Node* node, float dx, float dy, float dz) {
  int r;
  Object3D* obj = record(node, &r);
  if (!obj) return r;
  const Vec3& t = obj->matrix.t;
  // The sums are passed by value, so overwriting the row that t refers to does no harm.
  return kwObject3DTranslate(node, t.x + dx, t.y + dy, t.z + dz);
}

int kwObject3DGetTranslate(Node* node, float* x, float* y, float* z) {
  int r;
  Object3D* obj = record(node, &r);
  if (!obj) return r;
  get3(obj->matrix.t, x, y, z);
  return KW_OK;
}

int kwObject3DSetMatrix(Node* node, const Matrix34* matrix) {
  int r;
  Object3D* obj = record(node, &r);
  if (!obj) return r;
  if (!matrix) return kwReportNullNode(__FILE__, __LINE__);
  // The rotate and scale fields keep their old values, and a later Rotate or Scale returns to
  // them.
  obj->matrix = *matrix;
  obj->object_flags = (obj->object_flags & ~KW_OBJ_IDENTITY) | KW_OBJ_MATRIX_GIVEN;
  marked(node, obj);
  return KW_OK;
}

// Points into the live record: rotation and scale changes may still await the update, and writing
// through it bypasses marked and the flags.
Matrix34* kwObject3DGetMatrix(Node* node) {
  if (!node || node->class_type != KW_CLASS_OBJECT3D || !node->class_data) return nullptr;
  return &static_cast<Object3D*>(node->class_data)->matrix;
}
