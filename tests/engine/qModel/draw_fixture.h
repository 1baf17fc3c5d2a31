// The software model drawing on an off-screen 16-bit target: a camera at
// the origin looking along -z through a small window, the model library
// with its pools, the span buffer, and models built through the
// construction calls.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "engine/qRender/render_fixture.h"
#include "qImage/qImgTexture.h"
#include "qModel/kModel.h"
#include "light_fixture.h"
#include "qUtil/qUtlTimer.h"
#include "view_fixture.h"

class DrawTest : public ViewTest, protected TestLights {
 protected:
  static constexpr int kWidth = 64, kHeight = 48;
  static constexpr uint16_t kBackground = 0x0841;

  void SetUp() override { start(false); }
  void start(bool f555) {
    f555_ = f555;
    scene_options.format555 = f555;
    scene_options.renderer = true;
    ViewTest::SetUp();
    target_.select();
    qRndrSelectSpans();
    kModSetFogEnable(0);
    kModLightSetup(nullptr, nullptr, 0);
    view(kWidth, kHeight);
    qRndrHseOpen(kHeight);
    newFrame();
  }
  void TearDown() override {
    kModLightSetup(nullptr, nullptr, 0);
    qutl_frame_time = 0;
    ViewTest::TearDown();
  }

  // The camera matrix whose camera space is the world itself (x right, y
  // down, z forward), for tests that place polygons by their camera-space
  // coordinates.
  static void cameraSpaceIsWorld() {
    Matrix34 m = {{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, {0, 0, 0}};
    qMthSetCamera(&m);
  }

  void newFrame() {
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) target_.at(x, y) = kBackground;
    qRndrHseReset();
    qRndrFlushTransparent();
    qRndrFlushOverwrite();
    qRndrClearLightPoints();
  }

  uint16_t pack(int r, int g, int b) const { return static_cast<uint16_t>(qVidPackColor(r, g, b)); }

  static Material* flat(int r, int g, int b, int opacity = 255) { return testFlatMaterial(r, g, b, opacity); }
  Material* textured(QImgTextureEntry* entry) {
    Material m{};
    kModMatlReset(&m);
    m.flags |= KMOD_MATL_TEXTURED;
    m.texture = entry;
    return kModMatlFind(&m);
  }
  // A 16 x 16 texture of four coloured quarters with a lighter grid.
  QImgTextureEntry* checkerTexture() {
    TestImage& t = images_.emplace_back(TestImage::make16(16, 16));
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        int q = (x >= 8) + 2 * (y >= 8);
        const int colours[4][3] = {{220, 60, 40}, {60, 200, 70}, {50, 90, 230}, {230, 210, 60}};
        int lift = (x % 4 == 0 || y % 4 == 0) ? 30 : 0;
        t.pixels[static_cast<size_t>(y) * 16 + x] =
            pack(std::min(255, colours[q][0] + lift), std::min(255, colours[q][1] + lift),
                 std::min(255, colours[q][2] + lift));
      }
    t.rebind();
    qRndrPrepareTexture(&t.image);
    QImgTextureEntry& e = entries_.emplace_back();
    e.image = &t.image;
    e.state = 1;
    return &e;
  }

  Model3D* model() { return kModModel3DNew(); }
  static void polygon(Model3D* m, std::initializer_list<Vec3> v, Material* material, int priority = 0,
                      int two_sided = 0, std::initializer_list<QVidUV> uv = {}) {
    std::vector<Vec3> vs(v);
    std::vector<QVidUV> uvs(uv);
    ASSERT_EQ(kModAddPolygonNoNormals(m, static_cast<int>(vs.size()), vs.data(), uvs.empty() ? nullptr : uvs.data(), 0,
                                      nullptr, nullptr, material, priority, two_sided, nullptr),
              0);
  }

  // Draws the model at the node's place: its world matrix on the level
  // below the draw routine's, as the camera traversal leaves it.
  void draw(Model3D* m, const Matrix34* world = nullptr, int clip_flags = 0, uint32_t draw_flags = 0) {
    Node node{};
    node.graphics_data = m;
    node.draw_flags = draw_flags;
    Matrix34 level;
    qMthPush(&level);
    if (world) qMthLoadMatrix(world);
    else qMthLoadIdentity();
    kModDrawModel(&node, clip_flags);
    qMthPop();
  }

  // A point light of a colour, the lights set up anew.
  Light& addLight(Vec3 view_position, float diffuse, Vec3 colour) {
    Light& l = light(view_position, diffuse);
    l.colour = colour;
    setUpLights();
    return l;
  }

  static const QRndrLists& lists() { return qRndrState.lists; }

  bool f555_ = false;
  TestTarget target_{kWidth, kHeight};
  std::deque<TestImage> images_;
  std::deque<QImgTextureEntry> entries_;
};
