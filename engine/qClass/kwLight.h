// Light nodes: point, directed or directional sources with near and far
// ranges, diffuse and ambient levels and a colour, attached to worlds and
// transformed each frame into world and camera space for the model
// library's lighting. The record is written field by field into world files,
// in this order.
#pragma once
#include <cstdint>

#include "qClass/kwNode.h"
#include "qMath/qMath.h"

struct Light {
  int32_t light_dirty;    // set by every setter, cleared by the update (1)
  int32_t range_limited;  // the per-cell range test applies (1)
  Angles orientation;     // relative to the parent
  Vec3 translate;         // relative to the parent
  Angles world_rotate;    // pitch and heading of the light's direction, roll 0
  Vec3 world_translate;
  Matrix34 light_matrix;  // work matrix of the traversals
  Vec3 world_position;    // used by point lights
  uint8_t reserved[12];
  Vec3 view_position;     // point lights, camera space
  Vec3 world_direction;   // the light's -z axis in the world ((0, 1, 0))
  Vec3 view_direction;    // the negated direction in camera space
  float diffuse;          // (0)
  float ambient;          // (1)
  Vec3 colour;            // (1, 1, 1)
  int32_t directional;      // (0)
  int32_t directed_source;  // (0)
  int32_t point_source;     // (1)
  int32_t saturated;        // (1)
  int32_t applies;          // lights the cell being drawn (1)
  float near_range;         // (32)
  float far_range;          // (64)
  float far_range_sq;       // (4096)
  float inv_range_span;     // 1 / (far_range - near_range) (0.03125)
  int32_t world_count;      // worlds the light is attached to
  Node** worlds;
};

// The fixed box of light and sound nodes: min (1, 1, -2), max (2, 2, -1).
extern const float kwLightSoundBox[6];

// Installs the light's hooks into the class table; every constructor does it.
void kwLightInstallClass();

// Light operations answer 0, 3 for another class, 5 for a null node or
// record; every setter marks the light dirty.
// Active, with the fixed box; lists 6 and 9. Null when the pool is full.
Node* kwLightNew();
// 1 (reported) while the light is attached to a world.
int kwLightFree(Node* node);
int kwLightDeleteChild(Node* node, Node* child);
int kwLightSetAmbient(Node* node, float ambient);
int kwLightSetDiffuse(Node* node, float diffuse);
int kwLightSetDirectional(Node* node, int on);
int kwLightSetDirectedSource(Node* node);  // no longer a point source
int kwLightSetPointSource(Node* node);     // no longer a directed source
int kwLightSetSaturated(Node* node, int on);
// Near the smaller, far the larger; equal ranges (reported) give far = near + 10.
int kwLightSetRanges(Node* node, float a, float b);
int kwLightGetRanges(Node* node, float* near_range, float* far_range);
int kwLightSetTranslate(Node* node, float x, float y, float z);
int kwLightSetOrientation(Node* node, float pitch, float heading, float roll);
// Also the renderer's light colour.
int kwLightSetColor(Node* node, float r, float g, float b);
int kwLightGetColor(Node* node, float* r, float* g, float* b);
// World position, direction and (directed or directional) the direction's
// angles, from the node-to-world matrix.
int kwLightTransform(Node* node, Light* light);
// Each render, for each light attached to the rendered world: an active
// light is transformed and taken into camera space (the camera set up).
int kwLightUpdate(Node* node);

// The per-cell rule: 1 when the light lights a cell of that sphere. Every
// light does, except a range-limited point source whose far range plus the
// radius does not reach the centre.
int kwLightReachesSphere(const Light* light, const Vec3* centre, float radius);
