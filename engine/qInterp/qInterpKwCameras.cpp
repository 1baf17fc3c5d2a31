// Cameras: their place, view, clipping and the window and world they show.
#include "qClass/kwCamera.h"
#include "qClass/kwRender.h"
#include "qInterp/qInterpKeywords.h"
#include "qInterp/qInterpKwHandlers.h"

namespace {

// One clip distance changed, the other kept.
void cameraSetClip(CQInterp& in, bool near_side) {
  // The new value is read before the camera is asked, and the other distance is passed back as it
  // was. On a camera at 2 and 500, "CameraSetFarClip 800" sets 2 and 800. A failed query changes
  // nothing and reports nothing.
  float value = in.NextArgFloat(0);
  float near_clip = 0, far_clip = 0;
  if (kwCameraGetNearFarClip(in.current_node, &near_clip, &far_clip) != KW_OK) return;
  if (near_side)
    kwCameraSetNearFarClip(in.current_node, value, far_clip);
  else
    kwCameraSetNearFarClip(in.current_node, near_clip, value);
}

}  // namespace

void qInterpKwCameraSetRotate(CQInterp& in, const char*) {
  Vec3 r = qInterpArgVec3(in);
  kwCameraSetRotate(in.current_node, r.x, r.y, r.z);
}

void qInterpKwCameraGetTranslate(CQInterp& in, const char*) {
  // A missing current node makes this a silent no-op, unlike keywords that report it.
  if (!in.current_node) return;
  float x = 0, y = 0, z = 0;
  if (kwCameraGetTranslate(in.current_node, &x, &y, &z) != KW_OK) return;
  in.Printf("%s --> ( %.2f %.2f %.2f )\n", in.current_node->desc, static_cast<double>(x), static_cast<double>(y),
            static_cast<double>(z));
}

void qInterpKwCameraSetActive(CQInterp& in, const char*) {
  kwCameraSetActive(in.current_node, in.NextArgBool(0));
}

void qInterpKwCameraSetDynamicLOD(CQInterp& in, const char*) {
  // Takes no node: the setting is not tied to the current camera, and the first argument is 1 on
  // each call.
  kwCameraSetDynamicLOD(1, in.NextArgFloat(0));
}

void qInterpKwCameraSetFOV(CQInterp& in, const char*) {
  // Degrees to radians, so 90 becomes about 1.571. Separate statements fix which argument is
  // horizontal, since the order of reads within one call is unspecified.
  float h = in.NextArgFloat(0) * QINTERP_DEGREES;
  float v = in.NextArgFloat(0) * QINTERP_DEGREES;
  kwCameraSetFOV(in.current_node, h, v);
}

void qInterpKwCameraSetHorizonXZ(CQInterp& in, const char*) {
  // The lookup by name leaves the current node as it is. An unknown name gives null, which is
  // passed on without a report.
  kwCameraSetHorizonXZ(in.current_node, qInterpArgNode(in));
}

void qInterpKwCameraSetHorizon(CQInterp& in, const char*) {
  kwCameraSetHorizon(in.current_node, qInterpArgNode(in));
}

void qInterpKwCameraSetLODMultiplier(CQInterp& in, const char*) {
  kwCameraSetLODMultiplier(in.current_node, in.NextArgFloat(0));
}

void qInterpKwCameraSetNearFarClip(CQInterp& in, const char*) {
  // Near must be read before far, as they are typed in that order.
  float near_clip = in.NextArgFloat(0);
  float far_clip = in.NextArgFloat(0);
  kwCameraSetNearFarClip(in.current_node, near_clip, far_clip);
}

void qInterpKwCameraSetNearClip(CQInterp& in, const char*) {
  cameraSetClip(in, true);
}

void qInterpKwCameraSetFarClip(CQInterp& in, const char*) {
  cameraSetClip(in, false);
}

void qInterpKwCameraSetObjectHSETest(CQInterp& in, const char*) {
  // Acts without a node, so it needs no camera to be current.
  kwCameraSetObjectHSETest(in.NextArgBool(0));
}

void qInterpKwCameraSetWindow(CQInterp& in, const char*) {
  kwCameraSetWindow(in.current_node, qInterpArgNode(in));
}

void qInterpKwCameraSetWorld(CQInterp& in, const char*) {
  kwCameraSetWorld(in.current_node, qInterpArgNode(in));
}

void qInterpKwCameraSetTranslate(CQInterp& in, const char*) {
  Vec3 t = qInterpArgVec3(in);
  kwCameraSetTranslate(in.current_node, t.x, t.y, t.z);
}

void qInterpKwNewCamera(CQInterp& in, const char*) {
  // The new camera becomes the current node and takes the next argument as its name, so the camera
  // keywords on the following lines set it up.
  qInterpAdoptNewNode(in, kwCameraNew());
}
