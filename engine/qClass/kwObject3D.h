// The object3d class record: the ordinary movable object, with its local
// transform and the cached node-to-world matrix that the hierarchy keeps.
#pragma once
#include <cstdint>

#include "qMath/qMath.h"

struct Node;

// Object3D::object_flags.
enum : uint32_t {
  KW_OBJ_CHANGED = 0x01,       // the local matrix must be rebuilt from rotate, scale, translate
  KW_OBJ_OPACITY_ON = 0x02,
  KW_OBJ_TINT_ON = 0x04,
  KW_OBJ_IDENTITY = 0x08,      // no transform of its own
  KW_OBJ_MATRIX_GIVEN = 0x10,  // the matrix was set directly: never rebuilt
  KW_OBJ_CACHE_STALE = 0x20    // world_matrix is out of date
};

struct Object3D {
  uint32_t object_flags;
  float opacity;
  Vec3 tint_colour;
  float tint_weight;
  Angles rotate;
  Vec3 scale;
  Matrix34 matrix;        // its translation row is the object's translation
  Matrix34 world_matrix;  // node-to-world, valid while single_parent_chain and not stale
};

// A new object3d node: rotate 0, scale 1, identity matrix, changed and
// identity, queued for its update; only on the list of all nodes. Null when
// the pool is full.
Node* kwObject3DNew();
