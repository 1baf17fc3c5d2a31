// Camera nodes: one view of a world through a window, with its transform,
// clip distances, field of view and zoom, LOD multiplier, zone set, horizon
// nodes and the 3D-sound listener; kwCameraSetupOffset turns them into the
// matrices, frustum and footprint that the render and the model library read.
// The record is written field by field into world files, in this order.
#pragma once
#include <cstdint>

#include "qClass/kwNode.h"
#include "qMath/qMath.h"

// Camera::camera_flags.
enum : uint32_t {
  KW_CAM_LISTENER = 0x1,      // listener of 3D sound
  KW_CAM_MATRIX_GIVEN = 0x2,  // `matrix` was given directly; its translation row is the position
  KW_CAM_CHANGED = 0x4        // transform changed since the last update
};

// The widest field of view a zoom may give, radians (80 degrees).
constexpr float KW_CAMERA_MAX_ZOOM_FOV = 1.396f;

// Frustum planes in plane-bit order: left, right, top, bottom, near, far.
enum { KW_FRUSTUM_PLANES = 6 };

// Kept by the model library's view set-up (kModSetFrustum, kModTransformFrustum).
struct KWFrustum {
  Vec3 view_normal[KW_FRUSTUM_PLANES];  // inward normals in camera space
  int32_t rotated;                      // 1 at creation and after each rotation change
  Vec3 world_normal[KW_FRUSTUM_PLANES];
  int32_t reserved;
};

struct Camera {
  Node* world;
  Node* window;
  Node* horizon;     // moved to the camera's position each frame, or null
  Node* horizon_xz;  // moved to the camera's x and z each frame, or null
  uint32_t camera_flags;
  Vec3 translate;  // relative to the parent
  Angles rotate;
  Vec3 world_translate;  // the set-up's results, from here to view_vector
  Angles world_rotate;
  Matrix34 mtw_matrix;  // camera to world
  Vec3 view_vector;     // minus the third row of mtw_matrix
  Matrix34 matrix;      // local matrix; used while KW_CAM_MATRIX_GIVEN is set
  float near_clip;
  float far_clip;
  Vec3 near_point;
  Vec3 far_point;
  float lod_multiplier;  // 0 after creation
  float lod_factor;      // 1 / lod_multiplier^2; 0 while the multiplier is 0
  float zoom_factor[2];  // horizontal, vertical
  float base_fov[2];     // radians at zoom 1
  float fov[2];
  float half_fov[2];
  int32_t clip_points_dirty;
  Vec3 footprint_origin;
  Vec3 far_corners[4];  // camera space: (d, e), (-d, e), (d, -e), (-d, -e) at z = -far
  int32_t frustum_dirty;
  KWFrustum frustum;
  float inv_tan_half_fov[2];
  uint32_t reserved;
  int32_t zone_set_active;  // zone_set was given explicitly
  uint8_t zone_set[4];      // count (0..3), then up to three zone numbers
};

// Installs the camera's hooks into the class table; every constructor does
// it, so a table reset is undone by the next camera.
void kwCameraInstallClass();

// Operations answer 0, 5 for a null node or record, 3 (reported "Bad Class
// Found") for a node of another class.
Node* kwCameraNew();  // lists 6 and 8; null when the pool is full
int kwCameraAddChild(Node* camera, Node* child);
int kwCameraDeleteChild(Node* camera, Node* child);
int kwCameraSetActive(Node* camera, int value);
// The world must be a world node (3), with its record (5).
int kwCameraSetWorld(Node* camera, Node* world);
Node* kwCameraGetWorld(Node* camera);  // null on any refusal
// The window must be a window node (3), with its record (5).
int kwCameraSetWindow(Node* camera, Node* window);
// Rotation setters clear KW_CAM_MATRIX_GIVEN (Set only) and mark the frustum
// turned; translations go into the matrix's row while it is given. Under a
// parent every transform setter queues the camera for its update.
int kwCameraSetRotate(Node* camera, float pitch, float heading, float roll);
int kwCameraAddRotate(Node* camera, float dp, float dh, float dr);
int kwCameraGetRotate(Node* camera, float* pitch, float* heading, float* roll);
int kwCameraSetTranslate(Node* camera, float x, float y, float z);
int kwCameraAddTranslate(Node* camera, float dx, float dy, float dz);
int kwCameraGetTranslate(Node* camera, float* x, float* y, float* z);
int kwCameraSetNearFarClip(Node* camera, float near_clip, float far_clip);
int kwCameraGetNearFarClip(Node* camera, float* near_clip, float* far_clip);
// fov = base / zoom per axis, at most KW_CAMERA_MAX_ZOOM_FOV; a zoom of 0
// divides as 1.
int kwCameraSetZoom(Node* camera, float h, float v);
int kwCameraGetZoom(Node* camera, float* h, float* v);
// The base field of view; fov = base / zoom, not limited.
int kwCameraSetFOV(Node* camera, float h, float v);
int kwCameraGetFOV(Node* camera, float* h, float* v);
// A multiplier of 0 leaves the factor at 0, as on a fresh camera.
int kwCameraSetLODMultiplier(Node* camera, float m);
int kwCameraGetLODMultiplier(Node* camera, float* m);
int kwCameraSetHorizon(Node* camera, Node* node);
int kwCameraSetHorizonXZ(Node* camera, Node* node);
int kwCameraSetListener(Node* camera, int on);
// Ignored (0) for a count of 0 or above 3, or when a listed zone is 255.
int kwCameraSetZone(Node* camera, const uint8_t set[4]);
// Kept for the game; the scene graph never reads it.
void kwCameraSetUserPointer(void* pointer);
void* kwCameraGetUserPointer();

// The per-frame set-up, at the start of every render of the camera: its
// world matrix on the matrix stack (offset, when given, added to its world
// position), the listener, the frustum (recomputed when dirty, turned to
// world space always), the footprint corners when dirty, the near and far
// points. Leaves the caller's matrix-stack top at the identity.
int kwCameraSetup(Node* camera);
int kwCameraSetupOffset(Node* camera, const Vec3* offset);

// What a render entry point checks before it draws: the camera, its world
// and its window exist with their records (5) and are of their classes (3).
int kwCameraCheckView(Node* camera);
