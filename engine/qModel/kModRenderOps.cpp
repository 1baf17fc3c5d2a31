// The model library's calls that the camera render makes, handed to the
// scene graph in its table so that the scene graph stays below the model
// library.
#include "qClass/kwRender.h"
#include "qModel/kModIntersect.h"
#include "qModel/kModel.h"

namespace {

// The routine in use changes with the pool's mode: looked up at each call.
int drawCurrent(Node* node, int clip_flags) { return kModDrawRoutine(node, clip_flags); }

const KWModelRenderOps kRenderOps = [] {
  KWModelRenderOps ops{};
  ops.draw = drawCurrent;
  ops.sphere_in_frustum = kModSphereInFrustum;
  ops.hse_test_sphere = kModHseTestSphere;
  ops.set_view = kModSetView;
  ops.set_alpha = kModSetAlpha;
  ops.set_ambient = kModSetAmbient;
  ops.set_overwrite = kModSetOverwrite;
  ops.get_fog_enable = kModGetFogEnable;
  ops.get_fog_near = kModGetFogNear;
  ops.point_in_polygon_init = kModDIPointInPolygonInit;
  ops.point_in_polygon = kModDIPointInPolygon;
  ops.set_regions = kModSetRegions;
  ops.region_visible = kModRegionVisible;
  return ops;
}();

// At load, as the scene classes install their own hooks, so that no order
// of the start-ups matters.
const int g_installed = (kwSetModelRenderOps(&kRenderOps), 1);

}  // namespace
