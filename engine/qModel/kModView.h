// The view that the model drawing works in: the window's bounds and the
// projection a camera hands over before its view is drawn, the frustum
// planes and the sphere tests of the render traversal, the screen-projection
// helpers of the head-up display, and the working polygon with its clipper.
// Main thread only, once per camera view and per polygon.
#pragma once
#include <cstdint>

#include "qMath/qMath.h"
#include "qVideo/qVideo.h"

struct Camera;

// Frustum plane bits, shared by the sphere test, the render traversal and
// the draw routines. The screen bits are clipped after projection, the
// depth bits in camera space before it.
enum : uint32_t {
  KMOD_PLANE_LEFT = 0x01,
  KMOD_PLANE_RIGHT = 0x02,
  KMOD_PLANE_TOP = 0x04,
  KMOD_PLANE_BOTTOM = 0x08,
  KMOD_PLANE_NEAR = 0x10,
  KMOD_PLANE_FAR = 0x20,
  KMOD_PLANES_SCREEN = 0x0F,
  KMOD_PLANES_DEPTH = 0x30,
  KMOD_PLANES_ALL = 0x3F
};

// The bounds of one clip pass.
struct KModClipBox {
  uint32_t flags;  // the planes to clip against
  Vec3 min;        // left and top screen bounds, near distance
  Vec3 max;        // right and bottom bounds of the reject test, far distance
  float x_limit;   // right and bottom bounds of the clip
  float y_limit;
};

struct KModView {
  Camera* camera;  // the camera being rendered; null before the first set-up
  // Its flags are rewritten by the draw routine for every object: the planes
  // that the object's sphere crosses.
  KModClipBox clip;
  // The box, bounds included, in which a single point is drawn.
  float point_min_x, point_min_y;
  float point_max_x, point_max_y;
  float reject_area2;  // twice the small-polygon reject area, square pixels
};
extern KModView kModView;

// An inset view: the polygons inside its box drawn again, scaled and offset,
// elsewhere on the target. Nothing switches it on; it stays all zero.
struct KModInset {
  KModClipBox clip;
  float scale_x, scale_y;
  float offset_x, offset_y;
};
extern KModInset kModInset;
extern int32_t kModInsetEnabled;

// A polygon whose face normal dotted with its first vertex lies within this
// of 0 is edge-on and not drawn (0.005 at start).
extern float kModBfeTolerance;

// The start values of the view, the inset and the tolerances; by kModInit.
void kModResetView();

// Before anything of a camera's view is drawn (the camera render, the
// subtree render, the game's views): the window's bounds from the camera's
// window node (origin 0, 0 and the back buffer's size when it does not
// answer), the projection and the near and far distances.
void kModSetView(Camera* camera);
// The six inward frustum normals in the camera's own space (looking along
// -z, y up), in plane-bit order; by the camera set-up after a field of view
// or zoom change.
void kModSetFrustum(Camera* camera);
// The same normals turned into world space by the camera's matrix; every
// camera set-up, once the matrix is known.
void kModTransformFrustum(Camera* camera);

// A world-space sphere against the current camera's frustum. On entry flags
// holds the planes to test, on return the planes the sphere crosses. 0 when
// the sphere is not wholly outside any tested plane, else the bit of the
// first plane it lies wholly outside (near, sides, far in that order).
uint32_t kModSphereInFrustum(const Vec3* centre, uint32_t* flags, float radius);
// Whether any of a world-space sphere may still show through the span
// buffer: 1 visible or cannot tell, 0 hidden (also for a sphere under one
// pixel). A sampling of rows, not an exact test. Always 1 on the hardware
// path, which has no span buffer.
int kModHseTestSphere(const Vec3* centre, float radius);

// Script "SetSmallPolygonRejectArea": polygons under this many square
// pixels are not drawn.
void kModSetSmallPolygonReject(float area);
void kModSetBFETolerance(float tolerance);  // script "SetBFETolerance"
float kModGetBFETolerance();                // script "GetBFETolerance", which prints it
void kModGetScreenClip(Vec3* min, Vec3* max);

// Screen positions of world points for the head-up display and the game.
// Edge codes: 1 left of the view, 2 right, 4 above, 8 below. A point behind
// the near plane is put on the bottom edge (code 8) with its x squeezed
// from -5000..5000 into the view's width.
// The point clamped into the view; the y code replaces the x code.
int kModProjectToEdge(const Vec3* world, Vec3* screen);
// The same with the x and y codes added together.
int kModProjectToEdges(const Vec3* world, Vec3* screen);
// n points, unclamped (a point behind is placed on the top edge with code
// 8); the union of their codes.
int kModProjectPoints(const Vec3* world, Vec3* screen, int count);
// A screen point inside the view takes the span buffer's depth there as its
// z and goes back into the world: 0. 1 for a point outside the view (or
// one on nothing with a depth).
int kModUnprojectScreenPoint(Vec3* screen, Vec3* world);
// 1 when the point falls inside the current view. With the inset view on,
// a point in the inset's box is moved into the inset; otherwise the point
// is left as it is.
int kModMapScreenPoint(Vec3* screen);

// ---- The working polygon ----

// Vertices a working polygon holds: construction keeps polygons to 57, the
// near clip adds at most one to a convex polygon and the screen clip four.
// The renderer's polygon lists hold the same number.
enum : int32_t { KMOD_MAX_POLY_VERTICES = 64 };

extern Vec3 kModPolyCamera[KMOD_MAX_POLY_VERTICES];  // camera space, z forward
extern Vec3 kModPolyScreen[KMOD_MAX_POLY_VERTICES];  // x, y and w: 1/z, or near/z on the hardware path
extern QVidUV kModPolyUV[KMOD_MAX_POLY_VERTICES];
// Per-vertex intensities or fog amounts; the software path uses A only.
extern float kModShadeA[KMOD_MAX_POLY_VERTICES];
extern float kModShadeB[KMOD_MAX_POLY_VERTICES];
extern float kModShadeC[KMOD_MAX_POLY_VERTICES];

// The clip routines work in place on the working polygon: each takes the
// box and the vertex count, and returns 1 with the clipped polygon in the
// arrays and its count, or 0 when fewer than three vertices remain (or a
// polygon that cannot be kept within the arrays). Each carries along what
// its name says besides the position.
//
// Camera space: rejects a polygon wholly at or beyond the far distance
// (0x20) and cuts it at the near distance (0x10); new vertices lie at z =
// near exactly.
int kModClipNearFar(const KModClipBox* box, int* count);
int kModClipNearFarShade3(const KModClipBox* box, int* count);
int kModClipNearFarUV(const KModClipBox* box, int* count);
int kModClipNearFarUVShade(const KModClipBox* box, int* count);
int kModClipNearFarUVShade3(const KModClipBox* box, int* count);
// Screen space, edges left, right, top, bottom as the flags ask: inside is
// x >= min.x, x < x_limit, y >= min.y, y < y_limit. w always travels, being
// linear on the screen.
int kModClipScreen(const KModClipBox* box, int* count);
int kModClipScreenShade(const KModClipBox* box, int* count);
int kModClipScreenW(const KModClipBox* box, int* count);
int kModClipScreenWShade3(const KModClipBox* box, int* count);
int kModClipScreenWUV(const KModClipBox* box, int* count);
int kModClipScreenWUVShade3(const KModClipBox* box, int* count);
// 0 when every screen vertex lies outside one of the box's edges (x <
// min.x, x >= max.x, y < min.y, y >= max.y); 1 otherwise and without flags.
int kModScreenRejectTest(const KModClipBox* box, int count);
