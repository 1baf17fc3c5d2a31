// Deferred recomputation of boxes and local matrices, node-to-ancestor
// matrices on the matrix stack (cached for object3d nodes in single-parent
// chains), world-position helpers and the box and sphere operations.
// Boxes are min x, y, z, max x, y, z; corners come in the order
// (min x, min y, max z), (max x, min y, max z), (max x, min y, min z),
// (min x, min y, min z), then the same four with max y.
#pragma once
#include "qClass/kwNode.h"
#include "qMath/qMath.h"

// The longest chain the matrix build walks: the node and 14 ancestors.
enum { KW_MAX_CHAIN = 15 };

int kwNodeUpdate(Node* node);
int kwNodeUpdateBBox(Node* node);
int kwNodeUpdateChildrenBBox(Node* node);
int kwNodeUpdateGraphicsBBox(Node* node);
// Every transform setter calls this, then queues the node and sets needs_update.
void kwNodeMarkSubtreeStale(Node* node);

// 0 when bbox_valid, else 1.
int kwNodeGetBBox(Node* node, float out[6]);
// The corners of bbox in the parent's space; 1 when the box is not valid.
int kwNodeGetBBoxCorners(Node* node, Vec3 out[8]);
// Through the local matrix and then the matrix-stack top; 3 (corners still
// written) for classes without a local matrix.
int kwNodeGetViewBBoxCorners(Node* node, Vec3 out[8]);

void kwBBoxCenter(const float box[6], Vec3* out);
// The radius uses the shift-and-add square root.
void kwBBoxSphere(const float box[6], Vec3* centre, float* radius);
void kwPointsBoundingSphere(const Vec3 points[8], Vec3* centre, float* radius);

// Multiplies the chain's transforms, root first, onto the matrix-stack top
// (which the caller has pushed and loaded, normally with the identity).
// 1 for a chain with a multi-parent node or longer than KW_MAX_CHAIN.
int kwNodeBuildNodeToAncestorMatrix(Node* node, int mode);
// Multiplies only the node's own local transform onto the top; 3 for classes
// that have none (window, display, sequence, switch, plain).
int kwNodeMultiplyLocal(Node* node, int mode);

int kwNodeGetWorldPosition(Node* node, Vec3* out);
int kwNodeGetWorldCenter(Node* node, Vec3* out);
int kwNodeGetWorldAngles(Node* node, Angles* out);
// The node-to-world transform.
int kwNodeGetWorldMatrix(Node* node, Matrix34* out);
int kwNodeLocalToWorld(Node* node, Vec3* point);
// point goes to world space in place; out: pitch and heading from it towards
// the node's local (0, 0, -1), and in z the pitch towards its local (1, 0, 0).
int kwNodeGetAxisAngles(Node* node, Vec3* point, Angles* out);
