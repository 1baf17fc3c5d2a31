// The camera render: a camera's world culled cell by cell against its
// footprint, the visible cells drawn in diamond rings outward from the
// camera's cell, each cell's nodes traversed depth first with their
// transforms on the matrix stack and their spheres tested with a stack of
// clip masks, each visible model handed to the model library's draw
// routine; the software and the Direct3D view, and one subtree alone.
// Main thread only; every entry point leaves the stacks as it found them.
#pragma once
#include <cstdint>

#include "qClass/kwNode.h"
#include "qMath/qMath.h"

struct Camera;

// The view sizes of the ring table: rings by distance from the camera's
// cell (|column| + |row|), and visible cells per ring.
enum { KW_RENDER_RINGS = 50, KW_RENDER_RING_CELLS = 30 };

// The software view; 0, or the check's 3 or 5 when the camera, its world or
// its window is missing or of another class (nothing drawn).
int kwCameraRender(Node* camera, int update_effects);
// The Direct3D view, through the driver table; results as above.
int kwCameraRenderHardware(Node* camera, int update_effects);
// One subtree alone (cockpits and overlays), where it stands in its
// parent's space; 1 when either is null.
int kwCameraRenderSubtree(Node* camera, Node* node, int hardware);
// Script "CameraSetDynamicLOD": with on, the camera's LOD multiplier falls
// by 0.05 a frame (to 0.6) while frames take longer than 1 / frame_rate
// (0.04 s for 0) and rises again (to 1.0) while they do not.
void kwCameraSetDynamicLOD(int on, float frame_rate);
// Script "CameraSetObjectHSETest": from the second ring on, cells and
// objects hidden in the span buffer are skipped (on at start).
void kwCameraSetObjectHSETest(int on);
// The zone set found by the last render (4 bytes).
void kwCameraGetCurrentZone(int* out);
// The current camera's horizon nodes to its position (the x-z one keeping
// its height); by every render's set-up (outside a render nothing moves).
void kwCameraMoveHorizons();
// Gift wrapping in the x-z plane: the hull's points first in the array
// (which must hold n + 1 points); their count, 0 (reported) on failure.
int find_convex_hull_xz(Vec3* points, int n);
