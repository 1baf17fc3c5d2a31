// The first demo world, read from its world file: its fixed flight path and
// one frame of its view on either path.
#include "game/demo/DemoWorld.h"

#include <cmath>

#include "qClass/kClsFile.h"
#include "qClass/kwCamera.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwRender.h"
#include "qClass/kwWindow.h"
#include "qClass/kwWorld.h"
#include "qError/qError.h"
#include "qImage/qImgTexture.h"
#include "qMath/qMath.h"
#include "qRender/qRender.h"
#include "qVideo/qVideo.h"

namespace {


Node* find(int list, const char* name, const char* what) {
  Node* node = kwListFindNode(list, name);
  if (!node) qErrReport(QERR_MISSING, __FILE__, __LINE__, "The demo world has no %s \"%s\".", what, name);
  return node;
}

}  // namespace

int DemoWorldBuild(DemoWorld* out) {
  *out = DemoWorld{};
  // Built at build time from data/scripts/worlds/demo by kwrun.
  if (kClsReadFile(kDemoWorldFile) != 0) {
    qErrReport(QERR_MISSING, __FILE__, __LINE__, "The demo world %s cannot be read.", kDemoWorldFile);
    return -1;
  }
  qImgAddPath("qbd");
  qImgAddTextureLibrary("texture", 0, 0);
  out->world = find(KW_LIST_WORLDS, "world1", "world");
  out->camera = find(KW_LIST_CAMERAS, "camera1", "camera");
  out->window = find(KW_LIST_WINDOWS, "window1", "window");
  out->display = find(KW_LIST_DISPLAYS, "display", "display");
  out->sun = find(KW_LIST_LIGHTS, "sun", "light");
  if (!out->world || !out->camera || !out->window || !out->display || !out->sun) return -1;

  // The file holds the view at 640 x 480; the screen's own size wins.
  const int w = qVidGetRenderWidth() > 0 ? qVidGetRenderWidth() : 640;
  const int h = qVidGetRenderHeight() > 0 ? qVidGetRenderHeight() : 480;
  kwDisplaySetResolution(out->display, w, h);
  kwWindowSetResolution(out->window, w, h);

  qImgLoadTextures();
  DemoWorldFly(*out, 0);
  kwListFlushUpdates();
  return 0;
}

void DemoWorldFly(const DemoWorld& demo, float t) {
  // A loop of radius 1100 around the towers, 45 units up with a gentle
  // swell, looking along the path and a little down.
  const float turn = 6.2831853f / kDemoLoopSeconds;
  const float a = std::fmod(t, kDemoLoopSeconds) * turn;
  const float radius = 1100.0f;
  const float x = radius * std::sin(a), z = radius * std::cos(a);
  const float y = 45.0f + 12.0f * std::sin(3.0f * a);
  // Moving along (cos a, -sin a) in x and z: heading 0 faces -z.
  const float heading = std::atan2(-std::cos(a), std::sin(a));
  kwCameraSetTranslate(demo.camera, x, y, z);
  kwCameraSetRotate(demo.camera, -6.0f * kQMthDegree, heading, 0);
}

namespace {

// The render buffer as the renderer's target, its whole rectangle: the
// locks hand over only the pixels and the pitch. 0 when it cannot be locked.
int targetRenderBuffer() {
  if (qVidLockRender() != 0) return -1;
  QVidRect view{0, 0, qVidGetRenderWidth(), qVidGetRenderHeight()};
  qRndrSetTarget(qVidGetRenderPixels(), &view, 16, qVidGetRenderPitch());
  return 0;
}

}  // namespace

void DemoWorldOpenRenderer() {
  // The fill routines follow the target's format: a 16-bit target first.
  if (targetRenderBuffer() == 0) qVidUnlockRender();
  qRndrSetupAfterOpen();
  qRndrHseOpen(qVidGetRenderHeight());
  qVidSetClearEnable(1);
}

void DemoWorldDraw(const DemoWorld& demo) {
  qVidClearRender(nullptr);
  if (qVidHardwareMode) {
    kwCameraRenderHardware(demo.camera, 0);
    qRndrClearLightPoints();
    return;
  }
  if (targetRenderBuffer() != 0) return;
  kwCameraRender(demo.camera, 0);
  qRndrDrawLightPoints(0, 1.0f);
  qVidUnlockRender();
}

void DemoWorldPresent() {
  if (!qVidHardwareMode) qVidCopyRenderToBack(nullptr, nullptr);
  qVidPresent(nullptr, nullptr, 1, 0);
}
