// Object3d nodes: the ordinary movable object, with its model, its local
// transform (rotation, scale and translation, or a matrix given directly),
// an opacity and a tint for its subtree, and the cached node-to-world matrix
// that the hierarchy keeps. The record is written field by field into world
// files, in this order.
#pragma once
#include <cstdint>

#include "qClass/kwNode.h"
#include "qMath/qMath.h"

// Object3D::object_flags.
enum : uint32_t {
  KW_OBJ_CHANGED = 0x01,       // the local matrix must be rebuilt from rotate, scale, translate
  KW_OBJ_OPACITY_ON = 0x02,
  KW_OBJ_TINT_ON = 0x04,
  KW_OBJ_IDENTITY = 0x08,      // no transform of its own; set again only by kwObject3DReset
  KW_OBJ_MATRIX_GIVEN = 0x10,  // the matrix was set directly: never rebuilt
  KW_OBJ_CACHE_STALE = 0x20    // world_matrix is out of date
};

struct Object3D {
  uint32_t object_flags;
  float opacity;  // 1.0 opaque; not clamped
  Vec3 tint_colour;  // each 0..1
  float tint_weight;  // 0..1
  Angles rotate;
  Vec3 scale;
  Matrix34 matrix;        // its translation row is the object's translation
  Matrix34 world_matrix;  // node-to-world, valid while single_parent_chain and not stale
};

// Every operation answers 0, 3 for a node of another class ("Bad Class
// Found") and 5 for a null node or record. Every transform operation marks
// the object changed, its subtree stale, and queues it for its update.

// A new object3d node as kwObject3DReset leaves it, on the list of all
// nodes only. Null when the pool is full.
Node* kwObject3DNew();
// Rotate 0, scale 1, the identity matrix; changed and identity, no longer
// matrix-given (opacity and tint keep their switches).
int kwObject3DReset(Node* node);
int kwObject3DAddChild(Node* node, Node* child);
int kwObject3DDeleteChild(Node* node, Node* child);
int kwObject3DSetOpacity(Node* node, float opacity);
int kwObject3DGetOpacity(Node* node, float* opacity);
int kwObject3DSetOpacityIsSet(Node* node, int on);
int kwObject3DSetTintIsSet(Node* node, int on);
// Weight held to 0..1; a colour, when given, each component held to 0..1.
int kwObject3DSetTint(Node* node, const Vec3* colour, float weight);
// No longer matrix-given; a component other than 1 ends the identity.
int kwObject3DScale(Node* node, float sx, float sy, float sz);
int kwObject3DGetScale(Node* node, float* sx, float* sy, float* sz);
// No longer matrix-given; a non-zero rotation ends the identity.
int kwObject3DRotate(Node* node, float pitch, float heading, float roll);
int kwObject3DAddRotate(Node* node, float dp, float dh, float dr);
int kwObject3DGetRotate(Node* node, float* pitch, float* heading, float* roll);
// The matrix's translation row, given or built; a non-zero one ends the identity.
int kwObject3DTranslate(Node* node, float x, float y, float z);
int kwObject3DAddTranslate(Node* node, float dx, float dy, float dz);
int kwObject3DGetTranslate(Node* node, float* x, float* y, float* z);
// Copies the matrix, which is then never rebuilt from the angles.
int kwObject3DSetMatrix(Node* node, const Matrix34* matrix);
// The record's matrix; null for a node of another class.
Matrix34* kwObject3DGetMatrix(Node* node);
