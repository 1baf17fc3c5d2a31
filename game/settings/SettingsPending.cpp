// The game settings until their rules arrive: "D3DFlag" (0 software, 1
// Direct3D) and "VMode" are stored per user; the rest are this run's values
// at their defaults. "detail.qrd" is opened only to find the database.
#include "app/qAppSettings.h"
#include "game/settings/Settings.h"
#include "qClass/kwCamera.h"
#include "qClass/kwList.h"
#include "qClass/kwWindow.h"
#include "qError/qError.h"
#include "qInput/qInput.h"
#include "qReader/qRdr.h"

namespace {

// Two settings live in the engine's store; the others sit in one static record that the accessors
// read and write directly. Loading resets that record and then applies the stored video mode,
// which sizes the three rectangles. The bind calls belong after that, since they hand a
// rectangle's size and origin to a scene node and keep the node's pointer. A later mode change
// resizes only the rectangles; a bound node takes the new size when it is bound again.
struct Values {
  int full_screen = 1, hud = 1, joystick = 1, network = 0, cd_audio = 1, replicate = 0;
  ViewRect render{}, display{}, window{};
  Node* camera = nullptr;
};
Values v;

int intSetting(const char* name, int fallback) {
  QSetting* s = qAppFindSetting(name);
  return s && s->kind == QSETTING_INT ? s->value.i : fallback;
}

void setInt(const char* name, int value) {
  // Before registration there is no entry to write, so the value is dropped.
  if (QSetting* s = qAppFindSetting(name); s && s->kind == QSETTING_INT) s->value.i = value;
}

Node* findBound(int list, const char* name) {
  Node* node = name ? kwListFindNode(list, name) : nullptr;
  if (!node) qErrReport(QERR_MISSING, __FILE__, __LINE__, "Cannot find node %s", name ? name : "(null)");
  return node;
}

void sizeRect(ViewRect* r, int width, int height) {
  // The whole rectangle is overwritten below, so the bound node is carried across; a width of 640
  // gives a last column of 639.
  Node* node = r->node;
  *r = ViewRect{0, 0, width, height, width, height, width - 1, height - 1, 16, node};
}

}  // namespace

int LoadSettings() {
  QRdrNode* detail = qRdrOpen("detail.qrd", 0);
  if (!detail) return 0;
  qRdrFree(detail);
  // VMode stands for both entries: a second load finds it and does not put the defaults back over
  // the current values.
  if (!qAppFindSetting("VMode")) {
    qAppAddSetting("D3DFlag", QSETTING_INT, 4, QSETTING_USER)->value.i = 0;
    qAppAddSetting("VMode", QSETTING_INT, 4, QSETTING_USER)->value.i = 5;
  }
  qAppLoadSettings();
  // This also unbinds the nodes, and must precede SetVideoMode, whose sizes it would otherwise
  // wipe to zero.
  v = Values{};
  SetVideoMode(GetVMode());
  return 1;
}

int SaveSettings() {
  v.network = 0;
  return qAppSaveSettings();
}

int GetVMode() { return intSetting("VMode", 5); }

void SetVideoMode(int mode) {
  struct Size {
    int mode, render_w, render_h, w, h, replicate;
  };
  static const Size sizes[] = {{3, 320, 240, 640, 480, 1}, {5, 640, 480, 640, 480, 0},
                               {6, 800, 600, 800, 600, 0}, {7, 1024, 768, 1024, 768, 0}};
  for (const Size& s : sizes) {
    if (s.mode != mode) continue;
    setInt("VMode", mode);
    sizeRect(&v.render, s.render_w, s.render_h);
    sizeRect(&v.display, s.w, s.h);
    sizeRect(&v.window, s.w, s.h);
    v.replicate = s.replicate;
    return;
  }
  // An unlisted mode, say 4, leaves the rectangles and replicate alone, but GetVMode then returns
  // 0.
  setInt("VMode", 0);
}

int GetD3DFlag() { return intSetting("D3DFlag", 0); }
int GetFullScreen() { return v.full_screen; }
void SetFullScreen(int on) { v.full_screen = on; }
int GetHUDFlag() { return v.hud; }
void SetHUDFlag(int on) { v.hud = on; }
int GetJoystick() { return v.joystick; }
// Until input is ready the request is taken unchecked.
void SetJoystick(int on) { v.joystick = on && (!qInIsReady() || qInJoyPresent()) ? on : 0; }
int GetNetwork() { return v.network; }
int GetCDAudio() { return v.cd_audio; }
int GetReplicate() { return v.replicate; }
int GetVStride() { return 1; }
ViewRect* GetRender() { return &v.render; }
ViewRect* GetDisplay() { return &v.display; }
ViewRect* GetWindow() { return &v.window; }
Node* GetCameraNode() { return v.camera; }

namespace {

using NodePair = int (*)(Node*, int, int);

// The node takes the rectangle's size and origin.
void bindRect(ViewRect* rect, int list, const char* name, NodePair resolution, NodePair origin) {
  Node* node = findBound(list, name);
  // An earlier binding survives a failed lookup.
  if (!node) return;
  rect->node = node;
  resolution(node, rect->width, rect->height);
  origin(node, rect->left, rect->top);
}

}  // namespace

void BindRenderNode(const char* name) {
  bindRect(&v.render, KW_LIST_WINDOWS, name, kwWindowSetResolution, kwWindowSetOrigin);
}

void BindDisplayNode(const char* name) {
  bindRect(&v.display, KW_LIST_DISPLAYS, name, kwDisplaySetResolution, kwDisplaySetOrigin);
}

void BindCameraNode(const char* name) {
  Node* node = findBound(KW_LIST_CAMERAS, name);
  if (!node) return;
  v.camera = node;
  float h = 0, vertical = 0;
  // Loading a stored VMode of 0 leaves the rectangles zero-sized, hence the height test before the
  // division. At 640 by 480, a vertical angle of 45 gives 60 across.
  if (v.render.height > 0 && kwCameraGetFOV(node, &h, &vertical) == KW_OK)
    kwCameraSetFOV(node, vertical * static_cast<float>(v.render.width) / static_cast<float>(v.render.height), vertical);
  kwCameraSetListener(node, 1);
}

// Accessors the frame menu needs
void SetD3DFlag(int on) { setInt("D3DFlag", on); }
void SetCDAudio(int track) { v.cd_audio = track; }
