// Camera nodes: the record, its setters, and the per-frame set-up of the
// matrices, listener, frustum and footprint.
#include "qClass/kwCamera.h"

#include <cmath>

#include "qClass/kwClass.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwList.h"
#include "qClass/kwTransform.h"
#include "qMath/qMath.h"
#include "qUtil/qUtlMemory.h"
#include "qUtil/qUtlTimer.h"

namespace {

// The one listener: its position at the previous set-up, for the velocity.
struct KWListenerState {
  Vec3 previous;
  // False until the first listener set-up, so that one reports no velocity instead of a leap from
  // the origin.
  bool have_previous;
};
// Shared by every camera flagged KW_CAM_LISTENER: after a switch, the first velocity is measured
// from the former listener's position, and updateListener drops it if it is too fast.
KWListenerState g_listener = {};
void* g_user_pointer = nullptr;

// Null when the node is refused, with the code in *result; callers read that code only after a
// null.
Camera* record(Node* node, int* result) {
  return static_cast<Camera*>(kwNodeClassRecord(node, KW_CLASS_CAMERA, result, __FILE__, __LINE__));
}

// The node and its record, both of the given class; 5 or 3 otherwise.
int checkNode(Node* node, int class_type) {
  // Starts at KW_OK so that the answer for an accepted node does not depend on the lookup writing
  // a code.
  int r = KW_OK;
  kwNodeClassRecord(node, class_type, &r, __FILE__, __LINE__);
  return r;
}

// The place every translation setter and getter works on.
Vec3& position(Camera* cam) { return (cam->camera_flags & KW_CAM_MATRIX_GIVEN) ? cam->matrix.t : cam->translate; }

// A camera's children cache world matrices that include the camera's own
// transform, so they are marked under a root camera too; the camera itself
// is only queued under a parent, as a root camera is recomputed by each set-up.
void transformChanged(Node* node, Camera* cam) {
  for (int i = 0; i < node->child_count; ++i) kwNodeMarkSubtreeStale(node->children[i]);
  if (!node->parent_count) return;
  // updateCamera skips a queued camera that lacks this flag.
  cam->camera_flags |= KW_CAM_CHANGED;
  kwNodeQueueUpdate(node, 0);
}

void rotationChanged(Node* node, Camera* cam) {
  cam->frustum.rotated = 1;
  transformChanged(node, cam);
}

// fov = base / zoom; a zero zoom divides as 1.
float zoomedFov(float base, float zoom) { return zoom != 0 ? base / zoom : base; }

// To be called after every change of fov, since the half angles and inverse tangents are derived
// here and both dirty flags make the next set-up rebuild the frustum and the footprint. A fov of
// pi/2 gives a half angle of pi/4 and an inverse tangent of 1.
void deriveFov(Camera* cam) {
  cam->frustum_dirty = 1;
  cam->clip_points_dirty = 1;
  for (int i = 0; i < 2; ++i) {
    cam->half_fov[i] = cam->fov[i] / 2;
    cam->inv_tan_half_fov[i] = 1.0f / std::tan(cam->half_fov[i]);
  }
}

// The class's update hook: rebuilds the local matrix from the angles and translation. A matrix
// that was given directly is kept, and only the changed flag is cleared.
int updateCamera(Node* node) {
  int r;
  Camera* cam = record(node, &r);
  if (!cam) return r;
  if (!(cam->camera_flags & KW_CAM_CHANGED)) return KW_OK;
  if (!(cam->camera_flags & KW_CAM_MATRIX_GIVEN)) {
    Matrix34 m;
    // The pushed level works in m, so m still holds the result after the pop.
    qMthPush(&m);
    qMthLoadIdentity();
    qMthRotateAngles(&cam->rotate, &cam->translate, nullptr);
    qMthPop();
    cam->matrix = m;
  }
  cam->camera_flags &= ~KW_CAM_CHANGED;
  return KW_OK;
}

// The class's multiply hook. It works from the angles and translation, not from cam->matrix,
// because that copy is refreshed only by updateCamera, which transformChanged does not queue for a
// root camera.
int multiplyCamera(Node* node, int) {
  int r;
  Camera* cam = record(node, &r);
  if (!cam) return r;
  if (cam->camera_flags & KW_CAM_MATRIX_GIVEN)
    qMthMultiply(&cam->matrix, 1);
  else
    qMthRotateAngles(&cam->rotate, &cam->translate, nullptr);
  return KW_OK;
}

// Builds the camera-to-world matrix on a pushed level and derives the world position, angles and
// view vector from it.
void computeMatrices(Node* node, Camera* cam, const Vec3* offset) {
  Matrix34 m;
  qMthPush(&m);
  qMthLoadIdentity();
  kwNodeBuildNodeToAncestorMatrix(node, 1);
  Matrix34* top = qMthTopMatrix();
  // Added after the hierarchy is multiplied in, so the offset runs along world axes, whatever way
  // the camera is turned.
  if (offset) {
    top->t.x += offset->x;
    top->t.y += offset->y;
    top->t.z += offset->z;
  }
  cam->mtw_matrix = *top;
  qMthPop();
  cam->world_translate = cam->mtw_matrix.t;
  // The camera looks down its own negative z axis: an unrotated one gets (0, 0, -1).
  cam->view_vector = {-cam->mtw_matrix.r[2][0], -cam->mtw_matrix.r[2][1], -cam->mtw_matrix.r[2][2]};
  qMthMatrixToAngles(&cam->mtw_matrix, &cam->world_rotate);
  // The caller's level (the render pushes one) is left at the identity.
  if (qMthStack.top > 0) qMthLoadIdentity();
  qMthSetCamera(&cam->mtw_matrix);
}

void updateListener(Camera* cam) {
  const KWSoundLibrary* sound = kwGetSoundLibrary();
  if (!sound->set_listener) return;
  Vec3 velocity = {0, 0, 0};
  float dt = qutl_frame_time;
  // A frame time of 0 would divide by zero; the velocity then stays 0.
  if (dt != 0 && g_listener.have_previous) {
    velocity = {(cam->world_translate.x - g_listener.previous.x) / dt,
                (cam->world_translate.y - g_listener.previous.y) / dt,
                (cam->world_translate.z - g_listener.previous.z) / dt};
    // A jump (a cut to another view) is no motion the Doppler shift should hear.
    float speed = qMthVecLength(velocity);
    // Without a speed of sound the limit is 0, no speed is below it, and the listener is always
    // reported at rest.
    float limit = sound->get_speed_of_sound ? sound->get_speed_of_sound() : 0.0f;
    // Written as a negated "less than" so that a NaN speed also ends as zero velocity.
    if (!(speed < limit)) velocity = {0, 0, 0};
  }
  // Stored after a jump too, so the next frame measures from the new place and reports normal
  // motion again.
  g_listener.previous = cam->world_translate;
  g_listener.have_previous = true;
  sound->set_listener(&cam->mtw_matrix, &velocity);
}

// The corners are in camera space, so moving or turning the camera does not outdate them; only the
// fov and clip distances do. With both fovs at pi/2 and far at 100, d is 100 and e is -100, and
// the first corner is (100, -100, -100).
void computeFootprint(Camera* cam) {
  cam->clip_points_dirty = 0;
  cam->footprint_origin = {0, 0, 0};
  float far = cam->far_clip;
  float d = std::tan(cam->fov[0] / 2) * far;
  float e = -std::tan(cam->fov[1] / 2) * far;
  cam->far_corners[0] = {d, e, -far};
  cam->far_corners[1] = {-d, e, -far};
  cam->far_corners[2] = {d, -e, -far};
  cam->far_corners[3] = {-d, -e, -far};
}

}  // namespace

void kwCameraInstallClass() {
  // Starts from the installed table so that the hooks not replaced here keep their values.
  KWClassOps ops = *kwClassGetOps(KW_CLASS_CAMERA);
  ops.update = updateCamera;
  ops.multiply_local = multiplyCamera;
  kwClassSetOps(KW_CLASS_CAMERA, &ops);
}

Node* kwCameraNew() {
  kwCameraInstallClass();
  Node* node = kwNodeNew();
  if (!node) return nullptr;
  // Zeroed memory leaves the world, window, horizons, clip distances and fovs unset; only fields
  // that need another start value are written below.
  auto* cam = static_cast<Camera*>(qUtlCalloc(1, static_cast<int>(sizeof(Camera))));
  cam->zoom_factor[0] = cam->zoom_factor[1] = 1.0f;
  // All three flags start at 1 so that the first set-up computes everything.
  cam->clip_points_dirty = 1;
  cam->frustum_dirty = 1;
  cam->frustum.rotated = 1;
  node->class_type = KW_CLASS_CAMERA;
  node->class_data = cam;
  kwListAddFirst(KW_LIST_CAMERAS, node);
  return node;
}

int kwCameraAddChild(Node* node, Node* child) {
  int r;
  if (!record(node, &r)) return r;
  return kwNodeLinkChild(node, child);
}

int kwCameraDeleteChild(Node* node, Node* child) {
  int r;
  if (!record(node, &r)) return r;
  return kwNodeUnlinkChild(node, child);
}

int kwCameraSetActive(Node* node, int value) {
  int r;
  if (!record(node, &r)) return r;
  return kwNodeSetActive(node, value);
}

int kwCameraSetWorld(Node* node, Node* world) {
  int r;
  Camera* cam = record(node, &r);
  if (!cam) return r;
  // Checked before the store, so a refused world leaves the former one in place.
  if ((r = checkNode(world, KW_CLASS_WORLD)) != KW_OK) return r;
  cam->world = world;
  return KW_OK;
}

Node* kwCameraGetWorld(Node* node) {
  int r;
  Camera* cam = record(node, &r);
  return cam ? cam->world : nullptr;
}

int kwCameraSetWindow(Node* node, Node* window) {
  int r;
  Camera* cam = record(node, &r);
  if (!cam) return r;
  // Checked like the world: the render reads the window's record as a Window.
  if ((r = checkNode(window, KW_CLASS_WINDOW)) != KW_OK) return r;
  cam->window = window;
  return KW_OK;
}

int kwCameraSetRotate(Node* node, float pitch, float heading, float roll) {
  int r;
  Camera* cam = record(node, &r);
  if (!cam) return r;
  cam->rotate = {pitch, heading, roll};
  // From here on the position is `translate` again, and the translation row of a matrix given
  // earlier no longer counts.
  cam->camera_flags &= ~KW_CAM_MATRIX_GIVEN;
  rotationChanged(node, cam);
  return KW_OK;
}

// KW_CAM_MATRIX_GIVEN is left alone: while it is set, the sums gather in `rotate` but the matrix
// remains the transform in use.
int kwCameraAddRotate(Node* node, float dp, float dh, float dr) {
  int r;
  Camera* cam = record(node, &r);
  if (!cam) return r;
  cam->rotate.x += dp;
  cam->rotate.y += dh;
  cam->rotate.z += dr;
  rotationChanged(node, cam);
  return KW_OK;
}

int kwCameraGetRotate(Node* node, float* pitch, float* heading, float* roll) {
  int r;
  Camera* cam = record(node, &r);
  if (!cam) return r;
  if (pitch) *pitch = cam->rotate.x;
  if (heading) *heading = cam->rotate.y;
  if (roll) *roll = cam->rotate.z;
  return KW_OK;
}

int kwCameraSetTranslate(Node* node, float x, float y, float z) {
  int r;
  Camera* cam = record(node, &r);
  if (!cam) return r;
  position(cam) = {x, y, z};
  transformChanged(node, cam);
  return KW_OK;
}

int kwCameraAddTranslate(Node* node, float dx, float dy, float dz) {
  int r;
  Camera* cam = record(node, &r);
  if (!cam) return r;
  // A reference into the record, so the sums land in the matrix row or in `translate`, whichever
  // is in use.
  Vec3& p = position(cam);
  p.x += dx;
  p.y += dy;
  p.z += dz;
  transformChanged(node, cam);
  return KW_OK;
}

int kwCameraGetTranslate(Node* node, float* x, float* y, float* z) {
  int r;
  Camera* cam = record(node, &r);
  if (!cam) return r;
  const Vec3& p = position(cam);
  if (x) *x = p.x;
  if (y) *y = p.y;
  if (z) *z = p.z;
  return KW_OK;
}

int kwCameraSetNearFarClip(Node* node, float near_clip, float far_clip) {
  int r;
  Camera* cam = record(node, &r);
  if (!cam) return r;
  cam->near_clip = near_clip;
  cam->far_clip = far_clip;
  // The frustum stays clean because it holds only plane normals, which the distances do not
  // change.
  cam->clip_points_dirty = 1;
  return KW_OK;
}

int kwCameraGetNearFarClip(Node* node, float* near_clip, float* far_clip) {
  int r;
  Camera* cam = record(node, &r);
  if (!cam) return r;
  if (near_clip) *near_clip = cam->near_clip;
  if (far_clip) *far_clip = cam->far_clip;
  return KW_OK;
}

int kwCameraSetZoom(Node* node, float h, float v) {
  int r;
  Camera* cam = record(node, &r);
  if (!cam) return r;
  cam->zoom_factor[0] = h;
  cam->zoom_factor[1] = v;
  for (int i = 0; i < 2; ++i) {
    float f = zoomedFov(cam->base_fov[i], cam->zoom_factor[i]);
    // A base of 1.0 at zoom 0.5 would give 2.0 and is cut to 1.396; the zoom factor itself is kept
    // as given.
    cam->fov[i] = f > KW_CAMERA_MAX_ZOOM_FOV ? KW_CAMERA_MAX_ZOOM_FOV : f;
  }
  deriveFov(cam);
  return KW_OK;
}

int kwCameraGetZoom(Node* node, float* h, float* v) {
  int r;
  Camera* cam = record(node, &r);
  if (!cam) return r;
  if (h) *h = cam->zoom_factor[0];
  if (v) *v = cam->zoom_factor[1];
  return KW_OK;
}

int kwCameraSetFOV(Node* node, float h, float v) {
  int r;
  Camera* cam = record(node, &r);
  if (!cam) return r;
  cam->base_fov[0] = h;
  cam->base_fov[1] = v;
  for (int i = 0; i < 2; ++i) cam->fov[i] = zoomedFov(cam->base_fov[i], cam->zoom_factor[i]);
  deriveFov(cam);
  return KW_OK;
}

int kwCameraGetFOV(Node* node, float* h, float* v) {
  int r;
  Camera* cam = record(node, &r);
  if (!cam) return r;
  // The base angle is returned, not the zoomed one: after a base of 0.8 at zoom 2 this answers
  // 0.8, while fov is 0.4.
  if (h) *h = cam->base_fov[0];
  if (v) *v = cam->base_fov[1];
  return KW_OK;
}

int kwCameraSetLODMultiplier(Node* node, float m) {
  int r;
  Camera* cam = record(node, &r);
  if (!cam) return r;
  cam->lod_multiplier = m;
  float square = m * m;
  // The square is tested, not m, so a multiplier so small that its square underflows to 0 also
  // gives 0 and not infinity. A multiplier of 2 gives 0.25.
  cam->lod_factor = square != 0 ? 1.0f / square : 0.0f;
  return KW_OK;
}

int kwCameraGetLODMultiplier(Node* node, float* m) {
  int r;
  Camera* cam = record(node, &r);
  if (!cam) return r;
  if (m) *m = cam->lod_multiplier;
  return KW_OK;
}

int kwCameraSetHorizon(Node* node, Node* horizon) {
  int r;
  Camera* cam = record(node, &r);
  if (!cam) return r;
  // Stored without a class check, so null is accepted and removes the horizon.
  cam->horizon = horizon;
  return KW_OK;
}

int kwCameraSetHorizonXZ(Node* node, Node* horizon) {
  int r;
  Camera* cam = record(node, &r);
  if (!cam) return r;
  cam->horizon_xz = horizon;
  return KW_OK;
}

int kwCameraSetListener(Node* node, int on) {
  int r;
  Camera* cam = record(node, &r);
  if (!cam) return r;
  if (on)
    cam->camera_flags |= KW_CAM_LISTENER;
  else
    cam->camera_flags &= ~KW_CAM_LISTENER;
  return KW_OK;
}

int kwCameraSetZone(Node* node, const uint8_t set[4]) {
  int r;
  Camera* cam = record(node, &r);
  if (!cam) return r;
  if (!set) return kwReportNullNode(__FILE__, __LINE__);
  // The record holds three zones: a larger count would send every reader of
  // the set past its end.
  int count = set[0];
  if (count == 0 || count > 3) return KW_OK;
  for (int i = 1; i <= count; ++i)
    if (set[i] == 255) return KW_OK;
  // Reached only by a valid set such as {2, 5, 7, 0}; a refused one, such as {2, 5, 255, 0},
  // leaves the former zones and the active flag as they were.
  for (int i = 0; i < 4; ++i) cam->zone_set[i] = set[i];
  cam->zone_set_active = 1;
  return KW_OK;
}

// One pointer for the whole program, not one per camera.
void kwCameraSetUserPointer(void* pointer) { g_user_pointer = pointer; }
void* kwCameraGetUserPointer() { return g_user_pointer; }

int kwCameraSetup(Node* node) {
  int r;
  if (!record(node, &r)) return r;
  return kwCameraSetupOffset(node, nullptr);
}

int kwCameraSetupOffset(Node* node, const Vec3* offset) {
  int r;
  Camera* cam = record(node, &r);
  if (!cam) return r;
  // Must come first: the listener, the frustum's turn to world space and the near and far points
  // all use this frame's matrix or position.
  computeMatrices(node, cam, offset);
  if (cam->camera_flags & KW_CAM_LISTENER) updateListener(cam);
  const KWModelLibrary* model = kwGetModelLibrary();
  // Rebuilt before the transform hook below, which turns the result to world space.
  if (cam->frustum_dirty) {
    cam->frustum_dirty = 0;
    if (model->set_frustum) model->set_frustum(cam);
  }
  if (model->transform_frustum) model->transform_frustum(cam);
  if (cam->clip_points_dirty) computeFootprint(cam);
  // Refreshed on every set-up, as both points move with the camera: at the origin, unrotated, with
  // near at 1, the near point is (0, 0, -1).
  qMthAddScaled(&cam->world_translate, &cam->view_vector, cam->near_clip, &cam->near_point);
  qMthAddScaled(&cam->world_translate, &cam->view_vector, cam->far_clip, &cam->far_point);
  return KW_OK;
}

int kwCameraCheckView(Node* node) {
  int r;
  Camera* cam = record(node, &r);
  if (!cam) return r;
  // A camera whose world was never set fails here with the null-node code; the first failed check
  // decides the answer.
  if ((r = checkNode(cam->world, KW_CLASS_WORLD)) != KW_OK) return r;
  return checkNode(cam->window, KW_CLASS_WINDOW);
}
