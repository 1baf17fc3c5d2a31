// The working polygon's clipper: the far reject and near cut in camera
// space, the four screen edges, what each vertex format carries through a
// cut, the vertex limit, and the inset's reject test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "qModel/kModel.h"

namespace {

using ClipFn = int (*)(const KModClipBox*, int*);

// A box of near 1 and far 100 over a 0..10 x 0..8 screen whose reject bounds
// reach one pixel further.
KModClipBox box(uint32_t flags) { return {flags, {0, 0, 1}, {11, 9, 100}, 10, 8}; }

void setCamera(std::initializer_list<Vec3> v) {
  int i = 0;
  for (const Vec3& p : v) kModPolyCamera[i++] = p;
}
void setScreen(std::initializer_list<Vec3> v) {
  int i = 0;
  for (const Vec3& p : v) kModPolyScreen[i++] = p;
}

// Every carried array filled with a value of its own per entry.
void fillCarried() {
  for (int i = 0; i < KMOD_MAX_POLY_VERTICES; ++i) {
    kModPolyUV[i] = {static_cast<float>(i), 10.0f * i};
    kModShadeA[i] = 100.0f + i;
    kModShadeB[i] = 200.0f + i;
    kModShadeC[i] = 300.0f + i;
  }
}

TEST(ClipNearFar, TheFarPlaneRejectsAPolygonWhollyBeyondItAndKeepsOneReachingNearerWhole) {
  KModClipBox b = box(KMOD_PLANE_FAR | KMOD_PLANE_NEAR);
  setCamera({{0, 0, 100}, {1, 0, 150}, {0, 1, 100}});
  int n = 3;
  EXPECT_EQ(kModClipNearFar(&b, &n), 0);
  setCamera({{0, 0, 99}, {1, 0, 150}, {0, 1, 100}});
  EXPECT_EQ(kModClipNearFar(&b, &n), 1);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(kModPolyCamera[1].z, 150.0f);
}

TEST(ClipNearFar, AVertexBehindTheNearPlaneGivesTwoNewVerticesExactlyOnIt) {
  KModClipBox b = box(KMOD_PLANE_NEAR);
  setCamera({{0, 0, 5}, {2, 0, 5}, {0, 2, 0.5f}});
  int n = 3;
  ASSERT_EQ(kModClipNearFar(&b, &n), 1);
  ASSERT_EQ(n, 4);
  // The walk starts with the edge from the last vertex to the first.
  EXPECT_EQ(kModPolyCamera[0].z, 1.0f);
  EXPECT_NEAR(kModPolyCamera[0].y, 2.0f - 2.0f * (0.5f / 4.5f), 1e-6f);
  EXPECT_EQ(kModPolyCamera[1].x, 0.0f);
  EXPECT_EQ(kModPolyCamera[2].x, 2.0f);
  EXPECT_EQ(kModPolyCamera[3].z, 1.0f);
  EXPECT_NEAR(kModPolyCamera[3].x, 2.0f - 2.0f * (4.0f / 4.5f), 1e-6f);
  // Every vertex behind, or the planes not asked for: nothing is left, or nothing is cut.
  setCamera({{0, 0, 0.5f}, {2, 0, 0.9f}, {0, 2, -3}});
  n = 3;
  EXPECT_EQ(kModClipNearFar(&b, &n), 0);
  b.flags = KMOD_PLANES_SCREEN;
  EXPECT_EQ(kModClipNearFar(&b, &n), 1);
  EXPECT_EQ(n, 3);
}

struct Format {
  const char* name;
  ClipFn fn;
  bool screen;  // the screen pass (w travels with x and y) or the camera pass
  bool uv, a, bc;
};

class ClipFormats : public ::testing::TestWithParam<Format> {};

// A triangle whose last vertex lies outside: the cut gives the crossing of
// the edge into the first vertex (t = 0.25 from the last), the first two
// vertices, and the crossing of the edge out of the second (t = 0.75).
TEST_P(ClipFormats, CarryExactlyTheirValuesThroughACut) {
  const Format& f = GetParam();
  fillCarried();
  KModClipBox b = box(f.screen ? KMOD_PLANE_LEFT : KMOD_PLANE_NEAR);
  if (f.screen)
    setScreen({{3, 1, 0.5f}, {3, 5, 0.25f}, {-1, 2, 0.125f}});  // left edge at 0
  else
    setCamera({{4, 1, 4}, {4, 5, 4}, {0, 2, 0}});  // near plane at 1
  int n = 3;
  ASSERT_EQ(f.fn(&b, &n), 1);
  ASSERT_EQ(n, 4);
  const Vec3* p = f.screen ? kModPolyScreen : kModPolyCamera;
  auto lerp = [](float a, float b, float t) { return a + t * (b - a); };
  EXPECT_FLOAT_EQ(p[0].y, lerp(2, 1, 0.25f));
  EXPECT_FLOAT_EQ(p[3].y, lerp(5, 2, 0.75f));
  if (f.screen) {
    EXPECT_FLOAT_EQ(p[0].z, lerp(0.125f, 0.5f, 0.25f));  // w
    EXPECT_FLOAT_EQ(p[3].z, lerp(0.25f, 0.125f, 0.75f));
  }
  auto expectArray = [&](bool carried, auto get, float base, float step, const char* what) {
    if (!carried) {
      for (int i = 0; i < KMOD_MAX_POLY_VERTICES; ++i) ASSERT_EQ(get(i), base + step * i) << what << " " << i;
      return;
    }
    EXPECT_FLOAT_EQ(get(0), lerp(base + 2 * step, base, 0.25f)) << what;
    EXPECT_EQ(get(1), base) << what;
    EXPECT_EQ(get(2), base + step) << what;
    EXPECT_FLOAT_EQ(get(3), lerp(base + step, base + 2 * step, 0.75f)) << what;
  };
  expectArray(f.uv, [](int i) { return kModPolyUV[i].u; }, 0, 1, "u");
  expectArray(f.uv, [](int i) { return kModPolyUV[i].v; }, 0, 10, "v");
  expectArray(f.a, [](int i) { return kModShadeA[i]; }, 100, 1, "shade A");
  expectArray(f.bc, [](int i) { return kModShadeB[i]; }, 200, 1, "shade B");
  expectArray(f.bc, [](int i) { return kModShadeC[i]; }, 300, 1, "shade C");
}

INSTANTIATE_TEST_SUITE_P(
    Variants, ClipFormats,
    ::testing::Values(Format{"NearFar", kModClipNearFar, false, false, false, false},
                      Format{"NearFarShade3", kModClipNearFarShade3, false, false, true, true},
                      Format{"NearFarUV", kModClipNearFarUV, false, true, false, false},
                      Format{"NearFarUVShade", kModClipNearFarUVShade, false, true, true, false},
                      Format{"NearFarUVShade3", kModClipNearFarUVShade3, false, true, true, true},
                      Format{"Screen", kModClipScreen, true, false, false, false},
                      Format{"ScreenShade", kModClipScreenShade, true, false, true, false},
                      Format{"ScreenW", kModClipScreenW, true, false, false, false},
                      Format{"ScreenWShade3", kModClipScreenWShade3, true, false, true, true},
                      Format{"ScreenWUV", kModClipScreenWUV, true, true, false, false},
                      Format{"ScreenWUVShade3", kModClipScreenWUVShade3, true, true, true, true}),
    [](const ::testing::TestParamInfo<Format>& info) { return std::string(info.param.name); });

TEST(ClipScreen, TheLeftAndTopBoundsAreInsideAndTheRightAndBottomLimitsOutside) {
  struct Case {
    uint32_t flags;
    float x, y;
    int kept;
  } cases[] = {{KMOD_PLANE_LEFT, 0, 4, 1},   {KMOD_PLANE_RIGHT, 10, 4, 0}, {KMOD_PLANE_TOP, 5, 0, 1},
               {KMOD_PLANE_BOTTOM, 5, 8, 0}, {KMOD_PLANE_RIGHT, 9.999f, 4, 1}};
  for (const Case& c : cases) {
    KModClipBox b = box(c.flags);
    // A sliver along the bound: each vertex on it (x or y as the edge reads).
    bool vertical = c.flags & (KMOD_PLANE_LEFT | KMOD_PLANE_RIGHT);
    for (int i = 0; i < 3; ++i)
      kModPolyScreen[i] = vertical ? Vec3{c.x, 1.0f + i, 1} : Vec3{1.0f + i, c.y, 1};
    int n = 3;
    EXPECT_EQ(kModClipScreen(&b, &n), c.kept) << "flags " << c.flags << " at " << c.x << ", " << c.y;
  }
}

TEST(ClipScreen, EdgesNotAskedForLeaveThePolygonBeyondThem) {
  KModClipBox b = box(KMOD_PLANE_TOP);
  setScreen({{-10, 2, 1}, {5, 2, 1}, {5, 6, 1}});
  int n = 3;
  ASSERT_EQ(kModClipScreen(&b, &n), 1);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(kModPolyScreen[0].x, -10.0f);
}

TEST(ClipScreen, A57GonThroughEveryPlaneStaysWithinTheWorkingArrays) {
  // A regular 57-gon tilted so that its lowest vertex alone lies behind the
  // near plane, then cut by four edges set just inside its extremes: as
  // many new vertices as the passes can make.
  for (int i = 0; i < 57; ++i) {
    float a = -1.5707963f + 6.2831853f * i / 57.0f;
    kModPolyCamera[i] = {10 * std::cos(a), 10 * std::sin(a) * 0.8f, 6.99f + 10 * std::sin(a) * 0.6f};
  }
  KModClipBox b = box(KMOD_PLANES_ALL);
  int n = 57;
  ASSERT_EQ(kModClipNearFar(&b, &n), 1);
  ASSERT_EQ(n, 58);
  qMthSetProjection(0, 0, 5, 4, 1, 1, 1, 100);
  qMthProjectPoints(kModPolyCamera, kModPolyScreen, n);
  std::vector<float> xs, ys;
  for (int i = 0; i < n; ++i) {
    xs.push_back(kModPolyScreen[i].x);
    ys.push_back(kModPolyScreen[i].y);
  }
  std::sort(xs.begin(), xs.end());
  std::sort(ys.begin(), ys.end());
  // The two new vertices share the top; the other edges cut one or two.
  b.min.x = (xs[0] + xs[1]) / 2;
  b.x_limit = (xs[n - 1] + xs[n - 2]) / 2;
  b.min.y = (ys[1] + ys[2]) / 2;
  b.y_limit = (ys[n - 1] + ys[n - 2]) / 2;
  ASSERT_EQ(kModClipScreen(&b, &n), 1);
  EXPECT_GT(n, 58);
  EXPECT_LE(n, KMOD_MAX_POLY_VERTICES);
  for (int i = 0; i < n; ++i) {
    EXPECT_GE(kModPolyScreen[i].x, b.min.x);
    EXPECT_LE(kModPolyScreen[i].x, b.x_limit);
    EXPECT_GE(kModPolyScreen[i].y, b.min.y);
    EXPECT_LE(kModPolyScreen[i].y, b.y_limit);
  }
}

TEST(ClipScreen, APolygonWhoseCutWouldOutgrowTheArraysIsDropped) {
  // A comb of 28 teeth reaching past the right edge: each tooth turns one
  // vertex into two, 85 in all.
  for (int i = 0; i < 56; ++i) kModPolyScreen[i] = {i % 2 ? 20.0f : 1.0f, i * 0.1f, 1};
  kModPolyScreen[56] = {0.5f, 2.8f, 1};
  KModClipBox b = box(KMOD_PLANE_RIGHT);
  int n = 57;
  EXPECT_EQ(kModClipScreen(&b, &n), 0);
  EXPECT_EQ(n, 57);
}

TEST(ScreenReject, APolygonIsRejectedOnlyWhenWhollyBeyondOneRejectBound) {
  KModClipBox b = box(KMOD_PLANES_SCREEN);
  setScreen({{10.5f, 2, 1}, {10.9f, 2, 1}, {10.5f, 3, 1}});  // past the clip limit, inside the reject bound
  EXPECT_EQ(kModScreenRejectTest(&b, 3), 1);
  setScreen({{11, 2, 1}, {12, 2, 1}, {11, 3, 1}});
  EXPECT_EQ(kModScreenRejectTest(&b, 3), 0);
  setScreen({{-1, 2, 1}, {12, 2, 1}, {11, 3, 1}});  // across the view
  EXPECT_EQ(kModScreenRejectTest(&b, 3), 1);
  setScreen({{5, -1, 1}, {6, -2, 1}, {5, -3, 1}});
  EXPECT_EQ(kModScreenRejectTest(&b, 3), 0);
  b.flags = 0;
  EXPECT_EQ(kModScreenRejectTest(&b, 3), 1);
}

}  // namespace
