// The hardware model draw routine against a recording driver table: the
// routine each polygon reaches with which shade arrays, texture coordinates
// through the near and the screen clip, the layer bias on the device depth,
// vertex normals, points and the matrix by kind.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <vector>

#include "light_fixture.h"
#include "qImage/qImgTexture.h"
#include "qModel/kModel.h"
#include "view_fixture.h"

namespace {

enum Routine { FLAT, LIT, TEXTURED, TEXTURED_LIT, TEXTURED_COLOR_LIT, POINT };

struct Call {
  Routine routine;
  std::vector<Vec3> v;
  std::vector<QVidUV> uv;
  std::vector<float> k, a, c;  // empty when the routine got none
  bool has_a = false, has_c = false;
  int priority = 0, opacity = 0, overwrite = 0;
  float alpha = 0.0f;
  uint32_t color = 0;
  QVidTexture* texture = nullptr;
};

std::vector<Call> g_calls;

Call& record(Routine r, const Vec3* v, int n) {
  Call& c = g_calls.emplace_back();
  c.routine = r;
  c.v.assign(v, v + n);
  return c;
}
void shades(Call& c, const QVidUV* uv, const float* k, const float* a, const float* f, int n) {
  if (uv) c.uv.assign(uv, uv + n);
  if (k) c.k.assign(k, k + n);
  c.has_a = a != nullptr;
  c.has_c = f != nullptr;
  if (a) c.a.assign(a, a + n);
  if (f) c.c.assign(f, f + n);
}

void recFlat(const Vec3* v, uint32_t color, int alpha, int n, int32_t key, int overwrite) {
  Call& c = record(FLAT, v, n);
  c.color = color;
  c.opacity = alpha;
  c.priority = key;
  c.overwrite = overwrite;
}
void recLit(const Vec3* v, uint32_t color, float, float, float, const float* k, const float* a, const float* f,
            int alpha, int n, int32_t key, int overwrite) {
  Call& c = record(LIT, v, n);
  shades(c, nullptr, k, a, f, n);
  c.color = color;
  c.opacity = alpha;
  c.priority = key;
  c.overwrite = overwrite;
}
void recTextured(const Vec3* v, const QVidUV* uv, int n, QVidTexture* t, int32_t key, float alpha, int overwrite) {
  Call& c = record(TEXTURED, v, n);
  shades(c, uv, nullptr, nullptr, nullptr, n);
  c.texture = t;
  c.priority = key;
  c.alpha = alpha;
  c.overwrite = overwrite;
}
template <Routine R>
void recTexturedLit(const Vec3* v, const QVidUV* uv, const float* k, const float* a, const float* f, int n,
                    QVidTexture* t, int32_t key, float alpha, int overwrite) {
  Call& c = record(R, v, n);
  shades(c, uv, k, a, f, n);
  c.texture = t;
  c.priority = key;
  c.alpha = alpha;
  c.overwrite = overwrite;
}
void recPoint(const Vec3* v, uint32_t color) { record(POINT, v, 1).color = color; }

class DrawHW : public ViewTest, protected TestLights {
 protected:
  static constexpr int kWidth = 64, kHeight = 48;

  void SetUp() override {
    scene_options.hardware_mode = 1;
    ViewTest::SetUp();
    kModSetFogEnable(0);
    kModLightSetup(nullptr, nullptr, 0);
    view(kWidth, kHeight);
    // Camera space is the world itself: x right, y down, z forward.
    Matrix34 m = {{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, {0, 0, 0}};
    qMthSetCamera(&m);
    saved_ = QVidDriverTable;
    QVidDriverTable.draw_poly_flat = recFlat;
    QVidDriverTable.draw_poly_lit = recLit;
    QVidDriverTable.draw_poly_textured = recTextured;
    QVidDriverTable.draw_poly_textured_lit = recTexturedLit<TEXTURED_LIT>;
    QVidDriverTable.draw_poly_textured_color_lit = recTexturedLit<TEXTURED_COLOR_LIT>;
    QVidDriverTable.draw_point = recPoint;
    g_calls.clear();
  }
  void TearDown() override {
    QVidDriverTable = saved_;
    g_calls.clear();
    kModLightSetup(nullptr, nullptr, 0);
    Vec3 none{0, 0, 0};
    kModSetAmbient(&none, 0.0f);
    ViewTest::TearDown();
  }

  static Material* flat(int r, int g, int b, int opacity = 255) { return testFlatMaterial(r, g, b, opacity); }
  Material* textured() {
    QImgTextureEntry& e = entries_.emplace_back();
    e.texture = &texture_;
    e.state = 1;
    Material m{};
    kModMatlReset(&m);
    m.flags |= KMOD_MATL_TEXTURED;
    m.texture = &e;
    return kModMatlFind(&m);
  }
  static void polygon(Model3D* m, std::vector<Vec3> v, Material* material, int priority = 0,
                      std::vector<QVidUV> uv = {}, std::vector<Vec3> normals = {}) {
    ASSERT_EQ(kModAddPolygon(m, static_cast<int>(v.size()), v.data(), normals.empty() ? nullptr : normals.data(),
                             uv.empty() ? nullptr : uv.data(), 0, nullptr, nullptr, material, priority, 1, nullptr),
              0);
  }
  // Draws the model with its world matrix on the level below the routine's;
  // its bounds as the scene graph keeps them.
  static void draw(Model3D* m, int clip_flags = 0, const Matrix34* world = nullptr, uint32_t draw_flags = 0) {
    float box[6];
    kModModel3DBounds(m, box);
    Node node{};
    node.graphics_data = m;
    node.draw_flags = draw_flags;
    Matrix34 level;
    qMthPush(&level);
    if (world) qMthLoadMatrix(world);
    else qMthLoadIdentity();
    kModDrawModelHW(&node, clip_flags);
    qMthPop();
  }
  static void fog(float near_distance, float far_distance) {
    kModSetFogEnable(1);
    kModSetFogNear(near_distance);
    kModSetFogFar(far_distance);
  }
  static void ambient(float intensity) {
    Vec3 white{1, 1, 1};
    kModSetAmbient(&white, intensity);
  }
  // A facing triangle at depth z.
  static std::vector<Vec3> facing(float z) { return {{0, 0, z}, {0, 1, z}, {1, 0, z}}; }

  struct QVidDriverTable saved_{};
  QVidTexture texture_{};
  std::deque<QImgTextureEntry> entries_;
};

const float kVisible = 1.0f / 255.0f;

// A floor from z 0.5 to 3 across the near plane at 1: its new vertices lie
// on the near plane, v interpolated in camera space (a fifth of the way).
TEST_F(DrawHW, ANearClipGivesTheNewVerticesCameraSpaceUvAndTheDeviceDepthOne) {
  Model3D* m = kModModel3DNew();
  polygon(m, {{-1, 1, 0.5f}, {1, 1, 0.5f}, {1, 1, 3}, {-1, 1, 3}}, textured(), 0, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  draw(m, KMOD_PLANE_NEAR);
  ASSERT_EQ(g_calls.size(), 1u);
  const Call& c = g_calls[0];
  EXPECT_EQ(c.routine, TEXTURED);
  EXPECT_EQ(c.texture, &texture_);
  int on_near = 0;
  for (size_t i = 0; i < c.v.size(); ++i) {
    if (std::fabs(c.v[i].z - 1.0f) > 1e-6f) {
      EXPECT_NEAR(c.v[i].z, 1.0f / 3.0f, 1e-6f);  // near / z
      EXPECT_FLOAT_EQ(c.uv[i].v, 1.0f);
      continue;
    }
    ++on_near;
    EXPECT_NEAR(c.uv[i].v, 0.2f, 1e-5f);
  }
  EXPECT_EQ(on_near, 2);
}

// A wall receding from x' = -32 (w 0.1) to x' = 48 (w 0.5), cut at the left
// edge two fifths along: u there is the perspective-correct 0.2 / 0.26, not 0.4.
TEST_F(DrawHW, AScreenClipInterpolatesUvTimesWAndDividesItBack) {
  Model3D* m = kModModel3DNew();
  polygon(m, {{-20, -1, 10}, {1, -1, 2}, {1, 1, 2}, {-20, 1, 10}}, textured(), 0, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  draw(m, KMOD_PLANE_LEFT);
  ASSERT_EQ(g_calls.size(), 1u);
  const Call& c = g_calls[0];
  int on_edge = 0;
  for (size_t i = 0; i < c.v.size(); ++i) {
    EXPECT_GE(c.v[i].x, 0.0f);
    if (c.v[i].x != 0.0f) continue;
    ++on_edge;
    EXPECT_NEAR(c.v[i].z, 0.26f, 1e-5f);
    EXPECT_NEAR(c.uv[i].u, 0.2f / 0.26f, 1e-4f);
  }
  EXPECT_EQ(on_edge, 2);
}

TEST_F(DrawHW, WithTheInsetViewOnAPolygonIsDrawnAgainMovedIntoItAndNearer) {
  kModInsetEnabled = 1;
  kModInset.clip = {KMOD_PLANES_SCREEN, {-1e4f, -1e4f, 0}, {1e4f, 1e4f, 0}, 1e4f, 1e4f};  // holds the whole view
  kModInset.scale_x = kModInset.scale_y = 0.5f;
  kModInset.offset_x = 2;
  Model3D* m = kModModel3DNew();
  polygon(m, facing(2), flat(0, 200, 0));
  polygon(m, facing(4), textured(), 0, {{0, 0}, {0, 1}, {1, 0}});
  draw(m);
  ASSERT_EQ(g_calls.size(), 4u);
  for (size_t k = 0; k < 4; k += 2) {
    const Call& drawn = g_calls[k];
    const Call& inset = g_calls[k + 1];
    EXPECT_EQ(inset.routine, drawn.routine);
    ASSERT_EQ(inset.v.size(), drawn.v.size());
    for (size_t i = 0; i < drawn.v.size(); ++i) {
      EXPECT_FLOAT_EQ(inset.v[i].x, drawn.v[i].x * 0.5f + 2);
      EXPECT_FLOAT_EQ(inset.v[i].y, drawn.v[i].y * 0.5f);
      EXPECT_FLOAT_EQ(inset.v[i].z, drawn.v[i].z + 1.0f);  // 1 / the near distance of 1
    }
    ASSERT_EQ(inset.uv.size(), drawn.uv.size());
    for (size_t i = 0; i < drawn.uv.size(); ++i) {
      EXPECT_FLOAT_EQ(inset.uv[i].u, drawn.uv[i].u);
      EXPECT_FLOAT_EQ(inset.uv[i].v, drawn.uv[i].v);
    }
  }
  // Off, as nothing in the program switches it on: drawn once.
  kModResetView();
  g_calls.clear();
  draw(m);
  EXPECT_EQ(g_calls.size(), 2u);
}

struct PriorityCase {
  int priority;
  float scale;
};
class Priorities : public DrawHW, public ::testing::WithParamInterface<PriorityCase> {};

TEST_P(Priorities, APolygonsPriorityScalesEveryDeviceDepthByTwoHundredthsAStep) {
  const PriorityCase& p = GetParam();
  Model3D* m = kModModel3DNew();
  polygon(m, facing(8), flat(10, 200, 30), p.priority);
  polygon(m, facing(8), textured(), p.priority, {{0, 0}, {1, 0}, {0, 1}});
  draw(m);
  ASSERT_EQ(g_calls.size(), 2u);
  for (const Call& c : g_calls) {
    EXPECT_EQ(c.priority, p.priority);
    for (const Vec3& v : c.v) EXPECT_FLOAT_EQ(v.z, 0.125f * p.scale);
  }
}
INSTANTIATE_TEST_SUITE_P(Layers, Priorities,
                         ::testing::Values(PriorityCase{0, 1.0f}, PriorityCase{1, 1.02f}, PriorityCase{-2, 0.96f}));

struct RoutingCase {
  const char* name;
  bool textured, fog, light;
  Routine routine;
  bool has_a, has_c;
};
class Routing : public DrawHW, public ::testing::WithParamInterface<RoutingCase> {};

// Fog alone passes the fog amounts and no light intensities; light passes
// the intensities; neither reaches the unlit routines.
TEST_P(Routing, EachPolygonReachesItsRoutineWithTheShadesItsStateAsksFor) {
  const RoutingCase& r = GetParam();
  if (r.fog) fog(5, 10);
  if (r.light) ambient(0.5f);
  Model3D* m = kModModel3DNew();
  if (r.textured) polygon(m, facing(8), textured(), 0, {{0, 0}, {1, 0}, {0, 1}});
  else polygon(m, facing(8), flat(200, 100, 50, 128));
  kModSetAlpha(0.5f);
  draw(m);
  kModSetAlpha(1.0f);
  ASSERT_EQ(g_calls.size(), 1u);
  const Call& c = g_calls[0];
  EXPECT_EQ(c.routine, r.routine);
  if (r.routine == FLAT || r.routine == LIT) EXPECT_EQ(c.opacity, 64);  // trunc(128 x 0.5)
  else EXPECT_FLOAT_EQ(c.alpha, 0.5f);
  if (r.routine == FLAT || r.routine == TEXTURED) return;
  EXPECT_EQ(c.has_a, r.has_a);
  EXPECT_EQ(c.has_c, r.has_c);
  ASSERT_EQ(c.k.size(), 3u);  // the dimming always goes
  for (float k : c.k) EXPECT_EQ(k, 0.0f);
  if (r.has_c) {
    for (float f : c.c) EXPECT_NEAR(f, 0.6f, 0.02f);  // 8 to 8.06 from the camera
  }
  if (r.has_a) {
    for (float a : c.a) EXPECT_NEAR(a, 0.5f, kVisible);
  }
}
INSTANTIATE_TEST_SUITE_P(
    States, Routing,
    ::testing::Values(RoutingCase{"textured_plain", true, false, false, TEXTURED, false, false},
                      RoutingCase{"textured_fog", true, true, false, TEXTURED_LIT, false, true},
                      RoutingCase{"textured_light", true, false, true, TEXTURED_LIT, true, false},
                      RoutingCase{"textured_both", true, true, true, TEXTURED_LIT, true, true},
                      RoutingCase{"flat_plain", false, false, false, FLAT, false, false},
                      RoutingCase{"flat_fog", false, true, false, LIT, false, true},
                      RoutingCase{"flat_light", false, false, true, LIT, true, false}),
    [](const ::testing::TestParamInfo<RoutingCase>& info) { return std::string(info.param.name); });

// Uniform light: the clip does not carry the shades, so the two vertices
// it adds take vertex 0's rather than whatever the arrays held.
TEST_F(DrawHW, AUniformlyLitPolygonGainingVerticesAtTheNearPlaneGivesThemVertexZerosShades) {
  ambient(0.5f);
  std::fill(kModShadeA, kModShadeA + KMOD_MAX_POLY_VERTICES, 0.77f);
  std::fill(kModShadeB, kModShadeB + KMOD_MAX_POLY_VERTICES, 0.77f);
  Model3D* m = kModModel3DNew();
  polygon(m, {{-1, 1, 0.5f}, {1, 1, 0.5f}, {1, 1, 3}, {-1, 1, 3}}, textured(), 0, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  draw(m, KMOD_PLANE_NEAR);
  ASSERT_EQ(g_calls.size(), 1u);
  const Call& c = g_calls[0];
  ASSERT_EQ(c.routine, TEXTURED_LIT);
  ASSERT_GT(c.v.size(), 4u - 1);
  for (size_t i = 0; i < c.v.size(); ++i) {
    EXPECT_FLOAT_EQ(c.a[i], c.a[0]);
    EXPECT_FLOAT_EQ(c.k[i], c.k[0]);
  }
  EXPECT_NEAR(c.a[0], 0.5f, kVisible);
}

// A sun straight above (camera-space y is down): the vertex whose normal
// faces it is not dimmed, the one whose normal faces away is.
TEST_F(DrawHW, VertexNormalsShadeThroughTheColorLitRoutineOnlyWithVertexShadingOn) {
  Light& sun = light({0, 0, 0}, 1.0f, 0.0f);
  sun.directed_source = 1;
  sun.point_source = 0;
  sun.view_direction = {0, -1, 0};
  setUpLights();
  Model3D* m = kModModel3DNew();
  polygon(m, facing(8), textured(), 0, {{0, 0}, {1, 0}, {0, 1}}, {{0, -1, 0}, {0, 1, 0}, {0, -1, 0}});
  draw(m);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].routine, TEXTURED_LIT);
  EXPECT_EQ(kModPolyNormalsInUse, nullptr);

  g_calls.clear();
  kModSetVertexShading(1);
  draw(m);
  kModSetVertexShading(0);
  ASSERT_EQ(g_calls.size(), 1u);
  const Call& c = g_calls[0];
  ASSERT_EQ(c.routine, TEXTURED_COLOR_LIT);
  ASSERT_EQ(c.k.size(), 3u);
  EXPECT_LT(c.k[0], c.k[1]);
  EXPECT_FLOAT_EQ(c.k[0], c.k[2]);
  EXPECT_EQ(kModPolyNormalsInUse, nullptr);  // nothing left pointing at a finished model
}

// The cockpit bit means nothing on this path: the node's own matrix (here
// a shift of 1 to the right, 4 screen pixels at depth 8) places the model.
TEST_F(DrawHW, ANodeWithTheCockpitBitIsDrawnWithItsOwnMatrix) {
  Model3D* m = kModModel3DNew();
  polygon(m, facing(8), flat(1, 2, 3));
  Matrix34 shift = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {1, 0, 0}};
  draw(m, 0, &shift, KMOD_DRAW_COCKPIT_VIEW);
  ASSERT_EQ(g_calls.size(), 1u);
  float min_x = 1e9f;
  for (const Vec3& v : g_calls[0].v) min_x = std::min(min_x, v.x);
  EXPECT_FLOAT_EQ(min_x, 36.0f);
}

TEST_F(DrawHW, APointsModelDrawsEachVertexInFrontAsADevicePointAtItsDeviceDepth) {
  Model3D* m = kModModel3DNew();
  Material* red = flat(250, 0, 0);
  polygon(m, {{0, 0, 4}, {1, 0, 4}, {0, 1, -4}}, red);
  kModModel3DSetKind(m, KMOD_KIND_POINTS);
  draw(m);
  ASSERT_EQ(g_calls.size(), 2u);
  for (const Call& c : g_calls) {
    EXPECT_EQ(c.routine, POINT);
    EXPECT_EQ(c.color, red->color16);
    EXPECT_FLOAT_EQ(c.v[0].z, 0.25f);
  }
}

}  // namespace
