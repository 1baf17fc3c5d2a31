// Cutting ground patches to an outline: ClipPatch replaces, in new models,
// every ground polygon of a world partition cell that a closed outline
// crosses by its pieces outside the outline, drops the polygons inside it
// and rings a polygon that holds the whole outline; the patch record keeps
// the new models until the feature is built, and the helpers build the
// feature's own model. Ground is what is `can_modify`; nodes that are
// `clip_to` must be kept clear of. Messages go through qErrReport.
#pragma once
#include <cstdint>
#include <vector>

#include "qMath/qMath.h"

struct Node;
struct Model3D;
struct Material;
struct KWCell;
struct QVidUV;

struct QGeoPatchPair {
  Node* node;      // the ground node
  Model3D* model;  // its new model, until the patch is applied
};

struct QGeoPatchEntry {
  int32_t pair_count;
  std::vector<QGeoPatchPair> pairs;
  KWCell* cell;
};

struct QGeoPatch {
  int32_t outline_count;
  std::vector<Vec3> outline;  // as finally cut: every point where the outline met a ground edge added
  int32_t entry_count;
  std::vector<QGeoPatchEntry> entries;
};

// Cuts the outline (count points, any winding, x and z with the height in
// y) out of the ground of the cell: the world's direct children and the
// cell's nodes, every one that is active. Returns the number of ground nodes
// that got a new model (at least 1), 0 when nothing could be cut, the outline
// touches a `clip_to` node or a clip failed (the patch record and the model
// pool then as before the call), -1 (reported) for a null cell, outline or
// patch. Nothing in the scene changes before qGeoPatchApply.
int32_t ClipPatch(int count, const Vec3* outline, KWCell* cell, QGeoPatch* patch);

// A zeroed patch record.
QGeoPatch* qGeoPatchNew();
// Frees the record, its outline and its entries, and the new models of
// entries not applied: a feature that fails after its clip gives them back.
void qGeoPatchFree(QGeoPatch* patch);
// Once the feature is built: every ground node gets its new model (the old
// one is freed unless something else holds it), each entry's cell counts
// one feature more (at most 255), and the pairs are emptied. 0.
int qGeoPatchApply(QGeoPatch* patch);
// The feature's node under the world: an object3d in the zone of the first
// patched ground node that has one (else every zone), `clip_to`, holding a
// new empty model, which is returned. Null for both on failure, the node
// deleted.
Model3D* qGeoPatchToSequence(const QGeoPatch* patch, Node* world, Node** node_out);
// Adds a polygon of the feature's model: without a material, one of a
// random colour; no normals, priority 0, front face only, no region. The
// model library's result (0 added, 1 refused, 2 added as several), or -1
// (reported) below 3 vertices.
int32_t qGeoMakePolygon(Model3D* model, int count, const Vec3* vertices, Material* material, const QVidUV* uvs);
