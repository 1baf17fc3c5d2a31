// The first demo world: ground tiles, towers with levels of detail, the
// carrier and its jet, the sun and fog, the camera with its window and
// display; its fixed flight path and one frame of its view on either path.
#include "game/DemoWorld.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "qClass/kwCamera.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwLOD.h"
#include "qClass/kwLight.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwRender.h"
#include "qClass/kwWindow.h"
#include "qClass/kwWorld.h"
#include "qError/qError.h"
#include "qImage/qImgTexture.h"
#include "qModel/kModel.h"
#include "qRender/qRender.h"
#include "qVideo/qVideo.h"

namespace {

constexpr float kDegree = 0.01745329252f;
constexpr float kCell = 250.0f;  // 16 x 16 cells over the ground
constexpr int kTiles = 16;
constexpr int kSeaColumns = 4;  // the eastern columns are sea
constexpr float kSeaEdge = kDemoGroundSize / 2 - kSeaColumns * kCell;
const Vec3 kSky{0.62f, 0.72f, 0.86f};

Vec3 sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 cross(const Vec3& a, const Vec3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Material* flat(int r, int g, int b) {
  Material m{};
  kModMatlReset(&m);
  m.r = static_cast<float>(r);
  m.g = static_cast<float>(g);
  m.b = static_cast<float>(b);
  m.color16 = static_cast<uint16_t>(qVidPackColor(r, g, b));
  return kModMatlFind(&m);
}

Material* textured(const char* name) {
  Material m{};
  kModMatlReset(&m);
  m.flags |= KMOD_MATL_TEXTURED;
  m.texture = qImgAddTexture(name);
  return kModMatlFind(&m);
}

// A quadrilateral facing `out` (the model's front faces turn their first
// three vertices one way: the order is reversed when they turn the other).
void quad(Model3D* model, Vec3 v[4], QVidUV uv[4], const Vec3& out, Material* material, int two_sided = 0) {
  if (dot(cross(sub(v[2], v[1]), sub(v[0], v[1])), out) < 0) {
    std::swap(v[0], v[3]);
    std::swap(v[1], v[2]);
    std::swap(uv[0], uv[3]);
    std::swap(uv[1], uv[2]);
  }
  kModAddPolygonNoNormals(model, 4, v, material->flags & KMOD_MATL_TEXTURED ? uv : nullptr, 0, nullptr, nullptr,
                          material, 0, two_sided, nullptr);
}

// The five faces of a box above its base (no floor); uv repeats once per
// `tile` units on the sides.
void box(Model3D* model, const Vec3& lo, const Vec3& hi, Material* sides, Material* top, float tile) {
  const float w = (hi.x - lo.x) / tile, d = (hi.z - lo.z) / tile, h = (hi.y - lo.y) / tile;
  struct Face {
    Vec3 v[4];
    Vec3 out;
    float across;
  } faces[] = {
      {{{lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}}, {0, 0, 1}, w},
      {{{hi.x, lo.y, lo.z}, {lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}}, {0, 0, -1}, w},
      {{{hi.x, lo.y, hi.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}}, {1, 0, 0}, d},
      {{{lo.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, hi.y, lo.z}}, {-1, 0, 0}, d},
  };
  for (Face& f : faces) {
    QVidUV uv[4] = {{0, h}, {f.across, h}, {f.across, 0}, {0, 0}};
    quad(model, f.v, uv, f.out, sides);
  }
  Vec3 roof[4] = {{lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}};
  QVidUV uv[4] = {{0, d}, {w, d}, {w, 0}, {0, 0}};
  quad(model, roof, uv, {0, 1, 0}, top);
}

Model3D* groundTile(Material* material) {
  Model3D* m = kModModel3DNew();
  if (!m) return nullptr;
  const float h = kCell / 2;
  Vec3 v[4] = {{-h, 0, h}, {h, 0, h}, {h, 0, -h}, {-h, 0, -h}};
  QVidUV uv[4] = {{0, 4}, {4, 4}, {4, 0}, {0, 0}};
  quad(m, v, uv, {0, 1, 0}, material);
  return m;
}

Node* object(const char* name, Model3D* model, float x, float y, float z, float heading = 0) {
  Node* n = kwObject3DNew();
  if (!n) return nullptr;
  kwNodeSetDescription(n, name);
  if (model) kwNodeSetGraphics(n, model);
  kwObject3DTranslate(n, x, y, z);
  if (heading != 0) kwObject3DRotate(n, 0, heading, 0);
  return n;
}

// A tower of two levels of detail: striped and roofed near, one grey block far.
Node* tower(int index, float x, float z, Model3D* near_model, Model3D* far_model) {
  std::string name = "tower_" + std::to_string(index);
  Node* base = object(name.c_str(), nullptr, x, 0, z);
  Node* lods[2] = {kwLODNew(), kwLODNew()};
  if (!base || !lods[0] || !lods[1]) return nullptr;
  kwLODSetRanges(lods[0], 0, 700);
  kwLODSetRanges(lods[1], 700, 3000);
  Model3D* models[2] = {near_model, far_model};
  for (int i = 0; i < 2; ++i) {
    kwNodeSetDescription(lods[i], (name + (i ? "_far" : "_near")).c_str());
    kwNodeAddChild(base, lods[i]);
    kwNodeAddChild(lods[i], object((name + (i ? "_block" : "_detail")).c_str(), models[i], 0, 0, 0));
  }
  return base;
}

// The carrier's hull with its textured deck, 200 units long.
Model3D* carrierModel() {
  Model3D* m = kModModel3DNew();
  if (!m) return nullptr;
  box(m, {-15, 0, -100}, {15, 12, 100}, flat(96, 100, 108), textured("deck"), 12);
  box(m, {9, 12, -20}, {15, 30, 10}, flat(120, 124, 130), flat(70, 72, 78), 10);  // the island
  return m;
}

// A jet of a fuselage, wings and a fin, 12 units long, nose toward -z.
Model3D* jetModel() {
  Model3D* m = kModModel3DNew();
  if (!m) return nullptr;
  Material* grey = flat(150, 158, 170);
  box(m, {-0.8f, 0, -6}, {0.8f, 1.4f, 6}, grey, flat(120, 128, 140), 2);
  Vec3 wings[4] = {{-5, 0.7f, 2}, {5, 0.7f, 2}, {1, 0.7f, -3}, {-1, 0.7f, -3}};
  QVidUV none[4] = {};
  quad(m, wings, none, {0, 1, 0}, flat(130, 138, 150), 1);
  Vec3 fin[4] = {{0, 1.4f, 5.5f}, {0, 4.5f, 6}, {0, 4.5f, 4.5f}, {0, 1.4f, 2.5f}};
  quad(m, fin, none, {1, 0, 0}, flat(110, 118, 130), 1);
  return m;
}

int fail(const char* what) {
  qErrReport(QERR_MISSING, __FILE__, __LINE__, "The demo world has no room for %s.", what);
  return -1;
}

}  // namespace

int DemoWorldBuild(DemoWorld* out) {
  *out = DemoWorld{};
  qImgAddPath("qbd");
  qImgAddTextureLibrary("texture", 0, 0);
  Node* world = kwWorldNew();
  if (!world) return fail("the world");
  out->world = world;
  kwNodeSetDescription(world, "world1");
  kwWorldSetOrigin(world, -kDemoGroundSize / 2, kDemoGroundSize / 2);
  kwWorldSetExtents(world, kDemoGroundSize, -kDemoGroundSize);
  kwWorldSetPartition(world, kCell, -kCell);
  kwWorldSetFogState(world, 1);
  kwWorldSetFogColor(world, kSky.x, kSky.y, kSky.z);
  kwWorldSetFogRange(world, 900, 1500);
  kwWorldSetFogAltitude(world, 500, 1000);

  // The device takes no palette textures: its grass is in screen colours.
  Model3D* grass = groundTile(textured(qVidHardwareMode ? "grass_hw" : "grass"));
  Model3D* sea = groundTile(textured("sea"));
  if (!grass || !sea) return fail("the ground");
  for (int row = 0; row < kTiles; ++row) {
    for (int col = 0; col < kTiles; ++col) {
      float x = -kDemoGroundSize / 2 + (col + 0.5f) * kCell, z = kDemoGroundSize / 2 - (row + 0.5f) * kCell;
      std::string name = "ground_" + std::to_string(col) + "_" + std::to_string(row);
      Node* tile = object(name.c_str(), col >= kTiles - kSeaColumns ? sea : grass, x, 0, z);
      if (!tile) return fail("the ground");
      kwNodeSetCanModify(tile, 1);
      kwNodeAddChild(world, tile);
    }
  }

  Model3D* near_model = kModModel3DNew();
  Model3D* far_model = kModModel3DNew();
  if (!near_model || !far_model) return fail("the towers");
  box(near_model, {-15, 0, -15}, {15, 120, 15}, textured("hazard"), flat(170, 40, 30), 30);
  box(far_model, {-15, 0, -15}, {15, 120, 15}, flat(150, 130, 90), flat(170, 40, 30), 30);
  const float spots[][2] = {{-600, 400},  {-300, -200}, {0, 300},     {250, -500}, {-900, -700},
                            {600, 700},   {-1200, 200}, {400, 100},   {-500, 900}, {800, -200}};
  int index = 0;
  for (const auto& s : spots) {
    Node* t = tower(index++, s[0], s[1], near_model, far_model);
    if (!t) return fail("the towers");
    kwNodeAddChild(world, t);
  }

  Node* carrier = object("acarrier_01", nullptr, kSeaEdge + 500, 0, 0);
  Node* hull = object("healthy", carrierModel(), 0, 0, 0);
  Node* jet = object("f18_00", nullptr, kSeaEdge + 495, 12, 40, 10 * kDegree);
  Node* jet_body = object("healthy", jetModel(), 0, 0, 0);
  if (!carrier || !hull || !jet || !jet_body) return fail("the carrier");
  kwNodeAddChild(carrier, hull);
  kwNodeAddChild(jet, jet_body);
  kwNodeAddChild(world, carrier);
  kwNodeAddChild(world, jet);

  Node* sun = kwLightNew();
  if (!sun) return fail("the sun");
  out->sun = sun;
  kwNodeSetDescription(sun, "sun");
  kwLightSetDirectedSource(sun);
  kwLightSetOrientation(sun, -50 * kDegree, 30 * kDegree, 0);
  kwLightSetDiffuse(sun, 0.8f);
  kwLightSetAmbient(sun, 0.3f);
  // A directed source lights (and dims) toward its colour, within its
  // ranges of its place: the whole ground, the shade a haze that meets the fog.
  kwLightSetColor(sun, 0.3f, 0.36f, 0.48f);
  kwLightSetRanges(sun, 10000, 20000);
  kwWorldAddLight(world, sun);

  const int w = qVidGetRenderWidth() > 0 ? qVidGetRenderWidth() : 640;
  const int h = qVidGetRenderHeight() > 0 ? qVidGetRenderHeight() : 480;
  Node* display = kwDisplayNew();
  Node* window = kwWindowNew();
  Node* camera = kwCameraNew();
  if (!display || !window || !camera) return fail("the view");
  out->display = display;
  out->window = window;
  out->camera = camera;
  kwNodeSetDescription(display, "display");
  kwDisplaySetResolution(display, w, h);
  kwDisplaySetClearColor(display, kSky.x, kSky.y, kSky.z);
  kwNodeSetDescription(window, "window1");
  kwWindowSetResolution(window, w, h);
  kwNodeAddChild(display, window);
  kwNodeSetDescription(camera, "camera1");
  kwCameraSetWorld(camera, world);
  kwCameraSetWindow(camera, window);
  kwCameraSetNearFarClip(camera, 1.0f, 1500.0f);
  kwCameraSetFOV(camera, 60 * kDegree, 45 * kDegree);
  kwCameraSetLODMultiplier(camera, 1.0f);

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
  kwCameraSetRotate(demo.camera, -6.0f * kDegree, heading, 0);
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
