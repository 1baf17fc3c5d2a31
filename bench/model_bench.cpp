// Software model drawing speed: models per second through the whole road
// (transform, back faces, fog and light, clip, project, rasterise) on a
// 320 x 240 target, for a flat cube (some 120 pixels across), a lit and
// fogged textured cube (60 pixels) and a lit textured sphere of 96 faces
// (150 pixels), turning a little every draw; and the same sphere crossing
// the near plane and the window's edge, where its polygons are clipped.
#include <benchmark/benchmark.h>

#include <cmath>
#include <deque>
#include <vector>

#include "engine_scene.h"
#include "qClass/kwCamera.h"
#include "qClass/kwLight.h"
#include "qClass/kwNode.h"
#include "qClass/kwWindow.h"
#include "qImage/qImgTexture.h"
#include "qModel/kModel.h"
#include "qRender/qRender.h"
#include "qVideo/qVideo.h"

namespace {

// Draws one model per iteration into a 16-bit picture in memory. A single Scene, built on first
// use, sets up the renderer, camera, fog and light and makes the models; each benchmark passes one
// of them and a position to drawModels, which turns it, tests it against the frustum and draws it.
// The set-up is global engine state shared by all four benchmarks, so a change to it moves every
// figure.
constexpr int kWidth = 320, kHeight = 240;

// The renderer and the materials are given the addresses of members (target, texels, image,
// entry), so a Scene has to stay where it was built and outlive the drawing.
struct Scene {
  std::vector<uint16_t> target = std::vector<uint16_t>(static_cast<size_t>(kWidth) * kHeight, 0);
  std::vector<uint16_t> texels = std::vector<uint16_t>(64 * 64);
  QImgImage image{};
  QImgTextureEntry entry{};
  Light light{};
  Node light_node{};
  Model3D* flat_cube = nullptr;
  Model3D* textured_cube = nullptr;
  Model3D* sphere = nullptr;
  EngineScene engine{{.renderer = true}};

  Scene() {
    QVidRect r{0, 0, kWidth, kHeight};
    // The last argument is the row length in bytes: 320 pixels of 2 bytes, 640.
    qRndrSetTarget(target.data(), &r, 16, kWidth * 2);
    qRndrSelectSpans();
    qRndrHseOpen(kHeight);

    Node* window = kwWindowNew();
    kwWindowSetResolution(window, kWidth, kHeight);
    Node* camera = kwCameraNew();
    kwCameraSetWindow(camera, window);
    kwCameraSetNearFarClip(camera, 1.0f, 1000.0f);
    kwCameraSetFOV(camera, 1.2f, 0.9f);
    // Comes after the window, clip planes and field of view are set, and before the model drawer
    // is given the camera.
    kwCameraSetup(camera);
    kModSetView(static_cast<Camera*>(camera->class_data));

    // Repeatable noise: the product wraps at 32 bits and its upper half becomes the texel, so 0
    // gives 0, 1 gives 40503 and 2 gives 15470.
    for (int i = 0; i < 64 * 64; ++i) texels[static_cast<size_t>(i)] = static_cast<uint16_t>(i * 2654435761u >> 16);
    image.width = image.height = 64;
    image.pixel_count = 64 * 64;
    image.row_length = 64;
    image.flags = QIMG_FLAG_16BIT;
    image.pixels = texels.data();
    qRndrPrepareTexture(&image);
    entry.image = &image;

    // Between 5 and 30 lies the textured cube at distance 8, whose corners reach from about 6.3 to
    // 9.7; the sphere at distance 3 with radius 1 ends at 4, short of the fog.
    kModSetFogNear(5);
    kModSetFogFar(30);
    kModSetFogBottom(900);
    kModSetFogTop(1000);
    // Position and direction are written directly in view space, and the direction is of unit
    // length: 0.09 + 0.16 + 0.75 = 1.
    light.view_position = {3, -4, -2};
    light.diffuse = 0.5f;
    light.colour = {1.0f, 0.9f, 0.7f};
    light.directional = 1;
    light.view_direction = {0.3f, -0.4f, -0.866f};
    light.point_source = 1;
    light.applies = 1;
    light_node.flags = KW_ACTIVE;
    Node* nodes[] = {&light_node};
    Light* lights[] = {&light};
    kModLightSetup(nodes, lights, 1);
    Vec3 ambient{0.2f, 0.2f, 0.3f};
    kModSetAmbient(&ambient, 0.1f);

    flat_cube = cube(material(false));
    textured_cube = cube(material(true));
    sphere = uvSphere(material(true), 12, 8);
  }

  Material* material(bool with_texture) {
    Material m{};
    // The reset has to come first: the texture flag is then added to whatever flags it leaves.
    kModMatlReset(&m);
    m.color16 = static_cast<uint16_t>(qVidPackColor(200, 120, 60));
    if (with_texture) {
      m.flags |= KMOD_MATL_TEXTURED;
      m.texture = &entry;
    }
    return kModMatlFind(&m);
  }

  static void face(Model3D* m, const Vec3 (&v)[4], Material* material) {
    const QVidUV uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    kModAddPolygonNoNormals(m, 4, v, uv, 0, nullptr, nullptr, material, 0, 0, nullptr);
  }

  // A cube from -1 to 1 on each axis. The corners of each face are ordered so that the cross
  // product of its first two edges points outward; reversing one would turn that face inside out
  // for the back-face test.
  static Model3D* cube(Material* material) {
    Model3D* m = kModModel3DNew();
    const Vec3 faces[6][4] = {
        {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}},     {{-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}},
        {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},     {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}},
        {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}}, {{1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}}};
    for (const auto& f : faces) face(m, f, material);
    float box[6];
    kModModel3DBounds(m, box);
    return m;
  }

  // Quads between rings of latitude, outward facing; triangles at the poles.
  static Model3D* uvSphere(Material* material, int around, int rings) {
    Model3D* m = kModModel3DNew();
    // A point of the unit sphere: j = 0 is the bottom pole, j = rings the top. The remainder makes
    // column 12 the very same points as column 0, so the seam closes without a gap.
    auto at = [&](int i, int j) {
      float a = 6.2831853f * static_cast<float>(i % around) / static_cast<float>(around);
      float b = 3.1415927f * static_cast<float>(j) / static_cast<float>(rings) - 1.5707963f;
      return Vec3{std::cos(b) * std::sin(a), std::sin(b), std::cos(b) * std::cos(a)};
    };
    for (int j = 0; j < rings; ++j)
      for (int i = 0; i < around; ++i) {
        const QVidUV uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        // At a pole two corners of a quad would fall together, hence triangles there. With 12
        // columns and 8 rings this makes 24 triangles and 72 quads, the 96 faces.
        if (j == 0 || j == rings - 1) {
          Vec3 v[3] = {at(i, j), at(i + 1, j + 1), at(i, j + 1)};
          if (j == rings - 1) v[1] = at(i + 1, j);
          kModAddPolygonNoNormals(m, 3, v, uv, 0, nullptr, nullptr, material, 0, 0, nullptr);
        } else {
          Vec3 v[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
          kModAddPolygonNoNormals(m, 4, v, uv, 0, nullptr, nullptr, material, 0, 0, nullptr);
        }
      }
    float box[6];
    kModModel3DBounds(m, box);
    return m;
  }
};

// Built on the first call, which the benchmarks make while passing their model, before the timed
// loop begins.
Scene& scene() {
  static Scene s;
  return s;
}

// The position serves as a view-space one: it goes straight into the matrix and the frustum test,
// with no camera transform between. The model's radius must be valid, as the test relies on it.
void drawModels(benchmark::State& state, Model3D* model, Vec3 at) {
  Scene& s = scene();
  kModSetFogEnable(1);
  Node node{};
  node.graphics_data = model;
  float turn = 0.0f;
  for (auto _ : state) {
    qRndrHseReset();
    Matrix34 world, level;
    qMthMatrixFromAngles(&world, 0.3f, turn, 0.1f);
    world.t = at;
    turn += 0.01f;
    // Set afresh for every draw, because the test receives its address and the draw takes what is
    // left in it.
    uint32_t flags = KMOD_PLANES_ALL;
    qMthPush(&level);
    qMthLoadMatrix(&world);
    // A non-zero result means out of view and skips the draw; a model placed there would time only
    // the test.
    if (!kModSphereInFrustum(&at, &flags, model->radius)) kModDrawRoutine(&node, static_cast<int>(flags));
    qMthPop();
    benchmark::DoNotOptimize(s.target.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("models");
}

void BM_FlatCube(benchmark::State& state) { drawModels(state, scene().flat_cube, {0, 0, -4}); }
void BM_LitFoggedTexturedCube(benchmark::State& state) { drawModels(state, scene().textured_cube, {0, 0, -8}); }
void BM_LitTexturedSphere(benchmark::State& state) { drawModels(state, scene().sphere, {0, 0, -3}); }
// With radius 1 the sphere spans depths 0.4 to 2.4, across the near plane at 1.
void BM_ClippedSphere(benchmark::State& state) { drawModels(state, scene().sphere, {-1.9f, 0, -1.4f}); }

BENCHMARK(BM_FlatCube);
BENCHMARK(BM_LitFoggedTexturedCube);
BENCHMARK(BM_LitTexturedSphere);
BENCHMARK(BM_ClippedSphere);

}  // namespace
