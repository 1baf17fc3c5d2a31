// The stored camera, the camera-facing tops, projection and the gradients.
#include <algorithm>
#include <cmath>

#include "engine/qMath/qMthTestUtil.h"

namespace {

// A camera at pos with those angles, stored as the current one.
void PlaceCamera(float pitch, float heading, float roll, const Vec3& pos) {
  Matrix34 cam;
  qMthMatrixFromAngles(&cam, pitch, heading, roll);
  cam.t = pos;
  qMthSetCamera(&cam);
}

}  // namespace

using Camera = MatrixStackTest;

TEST_F(Camera, WorldPointsReachCameraSpaceWithYDownAndZForward) {
  PlaceCamera(0.0f, 0.0f, 0.0f, {0.0f, 0.0f, 10.0f});
  qMthSetProjection(0.0f, 0.0f, 320.0f, 240.0f, 1.0f, 1.0f, 1.0f, 1000.0f);
  Matrix34 top;
  qMthPush(&top);
  qMthLoadInverseCamera();
  Vec3 p = Through({1.0f, 2.0f, 0.0f});
  EXPECT_VEC3_NEAR(p, 1.0f, -2.0f, 10.0f, 1e-6f);
  Vec3 s;
  qMthProjectPoints(&p, &s, 1);
  EXPECT_VEC3_NEAR(s, 352.0f, 192.0f, 0.1f, 1e-4f);

  // Turned to face -x, a point 10 along -x is dead ahead.
  PlaceCamera(0.0f, kQMthPi / 2, 0.0f, {0.0f, 0.0f, 0.0f});
  qMthLoadInverseCamera();
  EXPECT_VEC3_NEAR(Through({-10.0f, 0.0f, 0.0f}), 0.0f, 0.0f, 10.0f, 1e-5f);
  qMthLoadCamera();
  EXPECT_VEC3_NEAR(Through({0.0f, 0.0f, 10.0f}), -10.0f, 0.0f, 0.0f, 1e-5f);
  qMthPop();
}

TEST_F(Camera, ProjectionAndUnprojectionAreInverses) {
  qMthSetProjection(10.0f, 20.0f, 160.0f, 100.0f, 2.0f, 1.5f, 0.5f, 900.0f);
  float sx, sy;
  qMthGetProjectionScale(&sx, &sy);
  EXPECT_EQ(sx, 320.0f);
  EXPECT_EQ(sy, 150.0f);

  const Vec3 centre_line[2] = {{0.0f, 0.0f, 4.0f}, {0.0f, 0.0f, 0.25f}};
  Vec3 s[2];
  qMthProjectPoints(centre_line, s, 2);
  EXPECT_VEC3_NEAR(s[0], 170.0f, 120.0f, 0.25f, 0.0f);
  EXPECT_VEC3_NEAR(s[1], 170.0f, 120.0f, 4.0f, 0.0f);
  qMthProjectPointsDepth(centre_line, s, 2);
  EXPECT_VEC3_NEAR(s[0], 170.0f, 120.0f, 0.125f, 0.0f);

  Vec3 p = {2.0f, -1.0f, 8.0f}, screen, back;
  qMthProjectPoints(&p, &screen, 1);
  EXPECT_VEC3_NEAR(screen, 170.0f + 80.0f, 120.0f - 18.75f, 0.125f, 1e-4f);
  qMthUnprojectScreen(&screen, &back, 1);
  EXPECT_VEC3_NEAR(back, 2.0f, -1.0f, 8.0f, 1e-5f);

  // Into the world through the camera, here 5 up and facing -z.
  PlaceCamera(0.0f, 0.0f, 0.0f, {0.0f, 5.0f, 0.0f});
  qMthUnprojectPoints(&screen, &back, 1);
  EXPECT_VEC3_NEAR(back, 2.0f, 6.0f, -8.0f, 1e-5f);
  float height;
  qMthViewDepths(&p, &height, 1);
  EXPECT_NEAR(height, 6.0f, 1e-6f);
  EXPECT_EQ(qMthStack.top, 0);
}

TEST_F(Camera, FaceCameraSeesTheLevelBelowFromTheCamera) {
  PlaceCamera(0.0f, 0.0f, 0.0f, {0.0f, 0.0f, 0.0f});
  Matrix34 world, view;
  qMthPush(&world);
  qMthLoadIdentity();
  qMthTranslate(0.0f, 3.0f, -20.0f);
  qMthPush(&view);
  qMthFaceCamera();
  EXPECT_VEC3_NEAR(Through({1.0f, 0.0f, 0.0f}), 1.0f, -3.0f, 20.0f, 1e-5f);
  qMthPop();
  qMthLoadIdentity();  // an identity object: the view is the inverse camera
  qMthPush(&view);
  qMthFaceCamera();
  EXPECT_VEC3_NEAR(Through({1.0f, 2.0f, -3.0f}), 1.0f, -2.0f, 3.0f, 1e-6f);
  qMthPop();
  qMthPop();
}

TEST_F(Camera, FaceCameraYawTurnsTheObjectToTheHeadingAboutItsPlace) {
  PlaceCamera(0.0f, 0.0f, 0.0f, {0.0f, 0.0f, 0.0f});
  Matrix34 world, view;
  qMthPush(&world);
  qMthLoadIdentity();
  const Angles turned = {0.0f, 0.3f, 0.0f};
  const Vec3 place = {5.0f, 0.0f, -20.0f};
  qMthRotateAngles(&turned, &place, nullptr);
  // Whatever the fresh level held beforehand plays no part.
  qMthMatrixFromAngles(&view, 0.4f, 2.0f, 0.1f);
  qMthPush(&view);
  qMthFaceCameraYaw(1.0f);
  // Forward of heading 1 from the object's place, in camera space (y, z negated).
  Vec3 origin = Through({0.0f, 0.0f, 0.0f});
  EXPECT_VEC3_NEAR(origin, 5.0f, 0.0f, 20.0f, 1e-5f);
  EXPECT_VEC3_NEAR(qMthVecSub(Through({0.0f, 0.0f, -1.0f}), origin), -std::sin(1.0f), 0.0f,
                   std::cos(1.0f), 1e-5f);
  qMthPop();
  qMthPop();
}

TEST_F(Camera, FaceCameraAxisGivesTheObjectTheCamerasOrientation) {
  PlaceCamera(-0.3f, 1.2f, 0.05f, {4.0f, 10.0f, 2.0f});
  Matrix34 world, view;
  qMthPush(&world);
  qMthLoadIdentity();
  const Angles tilted = {0.2f, 0.5f, 0.1f};
  const Vec3 place = {-6.0f, 1.0f, -30.0f};
  qMthRotateAngles(&tilted, &place, nullptr);
  qMthPush(&view);
  qMthFaceCameraAxis();
  // The object's axes become the camera's: right, down and forward on screen.
  Vec3 origin = Through({0.0f, 0.0f, 0.0f});
  EXPECT_VEC3_NEAR(qMthVecSub(Through({1.0f, 0.0f, 0.0f}), origin), 1.0f, 0.0f, 0.0f, 1e-4f);
  EXPECT_VEC3_NEAR(qMthVecSub(Through({0.0f, 1.0f, 0.0f}), origin), 0.0f, -1.0f, 0.0f, 1e-4f);
  EXPECT_VEC3_NEAR(qMthVecSub(Through({0.0f, 0.0f, -1.0f}), origin), 0.0f, 0.0f, 1.0f, 1e-4f);
  qMthPop();
  // And it stays where it was.
  qMthLoadInverseCamera();
  Vec3 place_view = Through(place);
  EXPECT_VEC3_NEAR(origin, place_view.x, place_view.y, place_view.z, 1e-4f);
  qMthPop();
}

TEST(Gradients, PlaneGradientOfALinearValue) {
  float dx, dy;
  // s = 2x + 3y + 1 over (0, 0), (1, 0), (0, 1), b the reference corner.
  qMthPlaneGradient(&dx, &dy, 0, 0, 1, 0, 0, 1, 1, 3, 4);
  EXPECT_NEAR(dx, 2.0f, kTol);
  EXPECT_NEAR(dy, 3.0f, kTol);
  qMthPlaneGradient(&dx, &dy, 0, 0, 1, 1, 2, 2, 1, 3, 4);  // collinear
  EXPECT_EQ(dx, 0.0f);
  EXPECT_EQ(dy, 0.0f);
}

TEST(Gradients, TextureGradientsGivePerspectiveCorrectInverseDepthAndCoordinates) {
  qMthSetProjection(0.0f, 0.0f, 100.0f, 100.0f, 1.0f, 1.0f, 1.0f, 1000.0f);
  // plane x, y, c, then u x, y, c, then v x, y, c.
  struct Case {
    const char* what;
    Vec3 tri[3];
    float uv[6];
    float want[9];
    float tol;
  } cases[] = {
      {"facing at z = 10 with u = X, v = Y: u/z = x/sx",
       {{0, 0, 10}, {1, 0, 10}, {0, 1, 10}},
       {0, 0, 1, 0, 0, 1},
       {0, 0, 0.1f, 0.01f, 0, 0, 0, 0.01f, 0},
       1e-7f},
      {"the plane z = 10 + X with u = z: 1/z = 0.1 - 0.001 x and u/z = 1",
       {{0, 0, 10}, {1, 0, 11}, {0, 1, 10}},
       {10, 0, 11, 0, 10, 1},
       {-0.001f, 0, 0.1f, 0, 0, 1, 0, 0.01f, 0},
       1e-6f},
      {"a plane through the eye",
       {{0, 0, 0}, {1, 0, 10}, {0, 1, 10}},
       {0, 0, 1, 0, 0, 1},
       {0, 0, 1000, 0, 0, 0, 0, 0, 0},
       -1.0f},
      {"a degenerate triangle",
       {{0, 0, 10}, {1, 0, 10}, {2, 0, 10}},
       {0, 0, 1, 0, 0, 1},
       {0, 0, 1000, 0, 0, 0, 0, 0, 0},
       0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    float g[9];
    qMthTextureGradients(c.tri, c.uv, &g[0], &g[2], &g[3], &g[5], &g[6], &g[8]);
    // The eye case only fixes the plane; its coordinates may be anything finite.
    int n = c.tol < 0.0f ? 3 : 9;
    for (int i = 0; i < n; ++i) EXPECT_NEAR(g[i], c.want[i], std::max(c.tol, 0.0f)) << i;
    for (float v : g) EXPECT_TRUE(std::isfinite(v));
  }
}
