// The view set-up: window bounds on both paths, the projection, the frustum
// planes against points around a camera, the span-buffer sphere probe and
// the head-up display's projection helpers.
#include <gtest/gtest.h>

#include <cmath>

#include "view_fixture.h"

namespace {

struct Bounds {
  int hardware;
  int x, y;
  float min_x, max_x, x_limit, min_y, max_y, y_limit, point_max_x;
};

class ViewBounds : public ViewTest, public ::testing::WithParamInterface<Bounds> {};

TEST_P(ViewBounds, AWindowGivesTheClipRejectAndPointBoundsOfItsPath) {
  const Bounds& b = GetParam();
  qVidHardwareMode = b.hardware;
  view(320, 240, b.x, b.y);
  const KModView& v = kModView;
  EXPECT_FLOAT_EQ(v.clip.min.x, b.min_x);
  EXPECT_FLOAT_EQ(v.clip.max.x, b.max_x);
  EXPECT_FLOAT_EQ(v.clip.x_limit, b.x_limit);
  EXPECT_FLOAT_EQ(v.clip.min.y, b.min_y);
  EXPECT_FLOAT_EQ(v.clip.max.y, b.max_y);
  EXPECT_FLOAT_EQ(v.clip.y_limit, b.y_limit);
  EXPECT_FLOAT_EQ(v.point_min_x, static_cast<float>(b.x));
  EXPECT_FLOAT_EQ(v.point_max_x, b.point_max_x);
  EXPECT_EQ(v.clip.min.z, 1.0f);
  EXPECT_EQ(v.clip.max.z, 1000.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ViewBounds,
    ::testing::Values(Bounds{0, 0, 0, -0.499f, 321.499f, 320.499f, -0.499f, 241.499f, 240.499f, 319.999f},
                      Bounds{1, 0, 0, 0.0f, 320.001f, 320.001f, 0.0f, 240.001f, 240.001f, 319.999f},
                      Bounds{0, 10, 20, 9.501f, 331.499f, 330.499f, 19.501f, 261.499f, 260.499f, 329.999f}));

TEST_F(ViewTest, TheProjectionIsCentredOnTheWindowAndScaledByItsFieldOfView) {
  view(320, 240, 10, 20);
  EXPECT_FLOAT_EQ(qMthProjection.cx, 170.0f);
  EXPECT_FLOAT_EQ(qMthProjection.cy, 140.0f);
  EXPECT_NEAR(qMthProjection.sx, 160.0f, 1e-3f);  // tan 45 degrees is 1
  EXPECT_NEAR(qMthProjection.sy, 120.0f, 1e-3f);
  EXPECT_EQ(qMthProjection.k1, 1.0f);  // the hardware depth: 1 on the near plane
  EXPECT_FLOAT_EQ(qMthProjection.camera_values[0], kHalfPi);
}

TEST_F(ViewTest, ACameraWhoseWindowDoesNotAnswerTakesTheOriginAndTheBackBuffer) {
  Camera* c = view(320, 240, 10, 20);
  c->window = nullptr;
  kModSetView(c);
  EXPECT_FLOAT_EQ(kModView.point_min_x, 0.0f);
  EXPECT_FLOAT_EQ(kModView.point_max_x, static_cast<float>(qVidGetBackWidth()) - 0.001f);
}

TEST_F(ViewTest, TheRejectAreaIsKeptTwiceAndTheStartUpRestoresTheViewDefaults) {
  EXPECT_EQ(kModView.reject_area2, 4.0f);
  kModSetSmallPolygonReject(3.0f);
  EXPECT_EQ(kModView.reject_area2, 6.0f);
  view();
  kModInsetEnabled = 1;
  kModSetBFETolerance(0.1f);
  kModInit();
  EXPECT_EQ(kModView.reject_area2, 4.0f);
  EXPECT_EQ(kModView.camera, nullptr);
  EXPECT_EQ(kModView.clip.max.x, 320.0f);
  EXPECT_EQ(kModView.clip.y_limit, 199.0f);
  EXPECT_EQ(kModInsetEnabled, 0);
  EXPECT_EQ(kModGetBFETolerance(), 0.005f);
}

// The planes' normals are in the camera's own space, which looks along -z
// with y up; the drawing's camera space has z forward and y down. Known
// points around a camera pin both.
struct Around {
  const char* name;
  float heading;
  Vec3 world;
  uint32_t outside;  // the plane a small sphere there lies beyond, 0 in view
  int in_front;      // camera-space z > 0
  int screen_x;      // -1 left of the centre, 0 at it, 1 right of it
  int screen_y;      // -1 above, 0 at, 1 below
};

class PointsAround : public ViewTest, public ::testing::WithParamInterface<Around> {};

TEST_P(PointsAround, LieWhereTheFrustumAndTheProjectionBothPutThem) {
  const Around& a = GetParam();
  view();
  kwCameraSetRotate(camera_, 0.0f, a.heading, 0.0f);
  setUp();
  uint32_t flags = KMOD_PLANES_ALL;
  EXPECT_EQ(kModSphereInFrustum(&a.world, &flags, 0.5f), a.outside);
  Vec3 c = a.world;
  Matrix34 level;
  qMthPush(&level);
  qMthLoadInverseCamera();
  qMthTransformPoints(&c, 1);
  qMthPop();
  EXPECT_EQ(c.z > 0.0f, a.in_front != 0);
  if (!a.in_front) return;
  Vec3 s;
  qMthProjectPoints(&c, &s, 1);
  auto side = [](float v, float centre) { return v < centre - 0.5f ? -1 : v > centre + 0.5f ? 1 : 0; };
  EXPECT_EQ(side(s.x, 160.0f), a.screen_x);
  EXPECT_EQ(side(s.y, 120.0f), a.screen_y);
}

INSTANTIATE_TEST_SUITE_P(
    Camera, PointsAround,
    ::testing::Values(Around{"ahead", 0.0f, {0, 0, -10}, 0, 1, 0, 0}, Around{"behind", 0.0f, {0, 0, 10}, 0x10, 0, 0, 0},
                      Around{"left", 0.0f, {-100, 0, -10}, 0x01, 1, -1, 0},
                      Around{"right", 0.0f, {100, 0, -10}, 0x02, 1, 1, 0},
                      Around{"above", 0.0f, {0, 100, -10}, 0x04, 1, 0, -1},
                      Around{"below", 0.0f, {0, -100, -10}, 0x08, 1, 0, 1},
                      Around{"up_left_in_view", 0.0f, {-3, 3, -10}, 0, 1, -1, -1},
                      Around{"beyond_far", 0.0f, {0, 0, -2000}, 0x20, 1, 0, 0},
                      // Heading a quarter turn faces -x.
                      Around{"turned_ahead", kHalfPi, {-10, 0, 0}, 0, 1, 0, 0},
                      Around{"turned_left", kHalfPi, {-10, 0, 100}, 0x01, 1, -1, 0},
                      Around{"turned_behind", kHalfPi, {10, 0, 0}, 0x10, 0, 0, 0}),
    [](const ::testing::TestParamInfo<Around>& info) { return std::string(info.param.name); });

TEST_F(ViewTest, ASphereExactlyItsRadiusFromAPlaneIsInsideItAndExactlyBehindItIsOut) {
  view();
  struct Case {
    Vec3 centre;
    uint32_t result, flags;
  } cases[] = {
      {{0, 0, -1.5f}, 0, 0},       // 0.5 in front of the near plane at z = -1
      {{0, 0, -0.5f}, 0x10, 0},    // 0.5 behind it
      {{0, 0, -1.25f}, 0, 0x10},   // across it
      {{0, 0, -999.5f}, 0, 0},     // 0.5 short of the far plane
      {{0, 0, -1000.5f}, 0x20, 0}  // 0.5 beyond it
  };
  for (const Case& c : cases) {
    uint32_t flags = KMOD_PLANE_NEAR | KMOD_PLANE_FAR;
    EXPECT_EQ(kModSphereInFrustum(&c.centre, &flags, 0.5f), c.result) << c.centre.z;
    EXPECT_EQ(flags, c.flags) << c.centre.z;
  }
}

TEST_F(ViewTest, TheFirstPlaneASphereLiesBeyondEndsTheTestWithTheCrossingsSoFar) {
  view();
  Vec3 centre{-10, 0, -1};  // straddles the near plane, wholly left
  uint32_t flags = KMOD_PLANES_ALL;
  EXPECT_EQ(kModSphereInFrustum(&centre, &flags, 1.0f), 0x01u);
  EXPECT_EQ(flags, 0x10u);
  // Planes not asked for are not tested: inside the right plane, across the top one.
  flags = KMOD_PLANE_RIGHT | KMOD_PLANE_TOP;
  EXPECT_EQ(kModSphereInFrustum(&centre, &flags, 1.0f), 0u);
  EXPECT_EQ(flags, 0x04u);
}

TEST_F(ViewTest, TheFrustumFollowsAChangeOfFieldOfView) {
  view();
  Vec3 centre{-5, 0, -10};  // 26.6 degrees left of the axis
  uint32_t flags = KMOD_PLANE_LEFT;
  EXPECT_EQ(kModSphereInFrustum(&centre, &flags, 0.1f), 0u);
  kwCameraSetFOV(camera_, 0.5f, 0.5f);  // 14.3 degrees each side
  setUp();
  flags = KMOD_PLANE_LEFT;
  EXPECT_EQ(kModSphereInFrustum(&centre, &flags, 0.1f), 0x01u);
}

class SphereProbe : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    view();
    openSpanBuffer(240);
  }
  // A wall at inverse depth w over every row but `hole` (-1 none).
  static void wall(float w, int hole = -1) {
    for (int row = 0; row < 240; ++row)
      if (row != hole) insertSpan(row, 0, 319, w);
  }
};

TEST_F(SphereProbe, ASphereShowsInAnEmptyBufferAndHidesBehindANearerWall) {
  Vec3 centre{0, 0, -100};
  EXPECT_EQ(kModHseTestSphere(&centre, 10.0f), 1);
  wall(0.5f);  // at distance 2
  EXPECT_EQ(kModHseTestSphere(&centre, 10.0f), 0);
  Vec3 nearer{0, 0, -1.2f};  // in front of the wall
  EXPECT_EQ(kModHseTestSphere(&nearer, 0.1f), 1);
}

TEST_F(SphereProbe, ASphereReachingTheCameraPlaneIsVisibleAndOneUnderAPixelHidden) {
  wall(0.5f);
  Vec3 touching{0, 0, -1.00005f};
  EXPECT_EQ(kModHseTestSphere(&touching, 1.0f), 1);
  qRndrHseReset();
  Vec3 far_away{0, 0, -900};
  EXPECT_EQ(kModHseTestSphere(&far_away, 1.0f), 0);  // 160 / 899 of a pixel
  EXPECT_EQ(kModHseTestSphere(&far_away, 6.0f), 1);
}

TEST_F(SphereProbe, RowsAreSampledAtTheEndsTheMiddleAndEveryEighthFromIt) {
  Vec3 centre{0, 0, -100};  // rows 103 to 137 on the screen
  struct Case {
    int hole, visible;
  } cases[] = {{103, 1}, {137, 1}, {120, 1}, {112, 1}, {104, 1}, {128, 1}, {136, 1}, {123, 0}, {100, 0}};
  for (const Case& c : cases) {
    qRndrHseReset();
    wall(0.5f, c.hole);
    EXPECT_EQ(kModHseTestSphere(&centre, 10.0f), c.visible) << "hole in row " << c.hole;
  }
}

TEST_F(SphereProbe, ASphereOffTheWindowIsHiddenAndTheHardwarePathAlwaysSeesIt) {
  Vec3 right{190, 0, -100};  // its screen circle starts right of column 321
  EXPECT_EQ(kModHseTestSphere(&right, 10.0f), 0);
  qVidHardwareMode = 1;
  wall(0.5f);
  Vec3 centre{0, 0, -100};
  EXPECT_EQ(kModHseTestSphere(&centre, 10.0f), 1);
}

TEST_F(ViewTest, APointAboveAndLeftGivesTheTopCodeAloneOrBothCodesAdded) {
  view();
  Vec3 up_left{-100, 100, -10}, s;
  EXPECT_EQ(kModProjectToEdge(&up_left, &s), 4);
  EXPECT_FLOAT_EQ(s.x, 0.0f);
  EXPECT_FLOAT_EQ(s.y, 0.0f);
  EXPECT_EQ(kModProjectToEdges(&up_left, &s), 5);
  Vec3 down_right{100, -100, -10};
  EXPECT_EQ(kModProjectToEdges(&down_right, &s), 10);
  EXPECT_FLOAT_EQ(s.x, 319.999f);
  EXPECT_FLOAT_EQ(s.y, 238.999f);  // one pixel up from the bottom bound
  Vec3 ahead{0, 0, -10};
  EXPECT_EQ(kModProjectToEdge(&ahead, &s), 0);
  EXPECT_FLOAT_EQ(s.x, 160.0f);
  EXPECT_FLOAT_EQ(s.y, 120.0f);
}

TEST_F(ViewTest, APointBehindGoesToTheBottomEdgeWithItsXSqueezedAcrossTheView) {
  view(320, 240, 100, 0);
  Vec3 behind_left{-10, 0, 10}, s;  // mirrored in front: x = 260 - 160
  EXPECT_EQ(kModProjectToEdge(&behind_left, &s), 8);
  EXPECT_FLOAT_EQ(s.y, 239.999f);
  EXPECT_NEAR(s.x, 100.0f + 5100.0f * 320.499f / 10000.0f, 1e-3f);
  // The x range -5000..5000 spans the whole view, wherever it lies.
  Vec3 far_left{-1e6f, 0, 10}, far_right{1e6f, 0, 10};
  kModProjectToEdge(&far_left, &s);
  EXPECT_FLOAT_EQ(s.x, 100.0f);
  kModProjectToEdge(&far_right, &s);
  EXPECT_NEAR(s.x, 420.499f, 1e-3f);
  Vec3 points[3] = {{0, 0, -10}, {-10, 0, 10}, {0, 100, -10}}, out[3];
  EXPECT_EQ(kModProjectPoints(points, out, 3), 8 | 4);
  EXPECT_FLOAT_EQ(out[1].y, 0.0f);  // behind: on the top edge in this form
  EXPECT_LT(out[2].y, 0.0f);        // in front: not clamped
}

TEST_F(ViewTest, AScreenPointOverADrawnSpanGoesBackToItsWorldPoint) {
  view();
  openSpanBuffer(240);
  Vec3 world{2, -1, -8}, s;
  ASSERT_EQ(kModProjectToEdge(&world, &s), 0);
  insertSpan(static_cast<int>(s.y), 0, 319, 1.0f / 8.0f);
  Vec3 back;
  ASSERT_EQ(kModUnprojectScreenPoint(&s, &back), 0);
  EXPECT_FLOAT_EQ(s.z, 0.125f);
  EXPECT_NEAR(back.z, -8.0f, 1e-4f);
  EXPECT_NEAR(back.x, 2.0f, 0.1f);  // within the pixel the point fell in
  EXPECT_NEAR(back.y, -1.0f, 0.1f);
  Vec3 outside{320.5f, 10, 0};
  EXPECT_EQ(kModUnprojectScreenPoint(&outside, &back), 1);
}

TEST_F(ViewTest, MappingAScreenPointWithoutTheInsetKeepsItAndTellsWhetherItIsInView) {
  view();
  Vec3 in{100, 50, 0.5f}, out{-3, 50, 0.5f};
  EXPECT_EQ(kModMapScreenPoint(&in), 1);
  EXPECT_EQ(in.x, 100.0f);
  EXPECT_EQ(in.y, 50.0f);
  EXPECT_EQ(kModMapScreenPoint(&out), 0);
  EXPECT_EQ(out.x, -3.0f);
  // With an inset, a point in its box moves into it.
  kModInsetEnabled = 1;
  kModInset.clip.flags = KMOD_PLANES_SCREEN;
  kModInset.clip.min = {80, 40, 0};
  kModInset.clip.max = {160, 100, 0};
  kModInset.scale_x = kModInset.scale_y = 0.5f;
  kModInset.offset_x = 10;
  kModInset.offset_y = 20;
  EXPECT_EQ(kModMapScreenPoint(&in), 1);
  EXPECT_EQ(in.x, 60.0f);
  EXPECT_EQ(in.y, 45.0f);
  Vec3 beside{200, 50, 0};
  EXPECT_EQ(kModMapScreenPoint(&beside), 0);
  EXPECT_EQ(beside.x, 200.0f);
}

}  // namespace
