// The stored camera, the camera-facing tops, projection and the gradients.
#include <cmath>

#include "engine/qMath/qMthTestUtil.h"

namespace {

Vec3 Through(const Vec3& p) {
  Vec3 q = p;
  qMthTransformPoints(&q, 1);
  return q;
}

Vec3 Minus(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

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
  PlaceCamera(0.0f, kPi / 2, 0.0f, {0.0f, 0.0f, 0.0f});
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
  EXPECT_VEC3_NEAR(Minus(Through({0.0f, 0.0f, -1.0f}), origin), -std::sin(1.0f), 0.0f,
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
  EXPECT_VEC3_NEAR(Minus(Through({1.0f, 0.0f, 0.0f}), origin), 1.0f, 0.0f, 0.0f, 1e-4f);
  EXPECT_VEC3_NEAR(Minus(Through({0.0f, 1.0f, 0.0f}), origin), 0.0f, -1.0f, 0.0f, 1e-4f);
  EXPECT_VEC3_NEAR(Minus(Through({0.0f, 0.0f, -1.0f}), origin), 0.0f, 0.0f, 1.0f, 1e-4f);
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
  float pxy[2], pc, uxy[2], uc, vxy[2], vc;

  // Facing the camera at z = 10, u = X and v = Y: u/z = x/sx.
  const Vec3 facing[3] = {{0, 0, 10}, {1, 0, 10}, {0, 1, 10}};
  const float xy_uv[6] = {0, 0, 1, 0, 0, 1};
  qMthTextureGradients(facing, xy_uv, pxy, &pc, uxy, &uc, vxy, &vc);
  EXPECT_NEAR(pxy[0], 0.0f, 1e-7f);
  EXPECT_NEAR(pxy[1], 0.0f, 1e-7f);
  EXPECT_NEAR(pc, 0.1f, 1e-7f);
  EXPECT_NEAR(uxy[0], 0.01f, 1e-7f);
  EXPECT_NEAR(uxy[1], 0.0f, 1e-7f);
  EXPECT_NEAR(uc, 0.0f, 1e-7f);
  EXPECT_NEAR(vxy[0], 0.0f, 1e-7f);
  EXPECT_NEAR(vxy[1], 0.01f, 1e-7f);
  EXPECT_NEAR(vc, 0.0f, 1e-7f);

  // The plane z = 10 + X: 1/z = 0.1 - 0.001 x; with u = z, u/z is 1 everywhere.
  const Vec3 sloped[3] = {{0, 0, 10}, {1, 0, 11}, {0, 1, 10}};
  const float z_uv[6] = {10, 0, 11, 0, 10, 1};
  qMthTextureGradients(sloped, z_uv, pxy, &pc, uxy, &uc, vxy, &vc);
  EXPECT_NEAR(pxy[0], -0.001f, 1e-8f);
  EXPECT_NEAR(pxy[1], 0.0f, 1e-8f);
  EXPECT_NEAR(pc, 0.1f, 1e-7f);
  EXPECT_NEAR(uxy[0], 0.0f, 1e-6f);
  EXPECT_NEAR(uxy[1], 0.0f, 1e-6f);
  EXPECT_NEAR(uc, 1.0f, 1e-6f);

  // Through the eye and degenerate: the fallbacks, never NaN.
  const Vec3 edge_on[3] = {{0, 0, 0}, {1, 0, 10}, {0, 1, 10}};
  qMthTextureGradients(edge_on, xy_uv, pxy, &pc, uxy, &uc, vxy, &vc);
  EXPECT_EQ(pxy[0], 0.0f);
  EXPECT_EQ(pxy[1], 0.0f);
  EXPECT_EQ(pc, 1000.0f);
  const Vec3 line[3] = {{0, 0, 10}, {1, 0, 10}, {2, 0, 10}};
  qMthTextureGradients(line, xy_uv, pxy, &pc, uxy, &uc, vxy, &vc);
  EXPECT_EQ(pc, 1000.0f);
  EXPECT_EQ(uxy[0], 0.0f);
  EXPECT_EQ(uxy[1], 0.0f);
  EXPECT_EQ(uc, 0.0f);
  EXPECT_EQ(vxy[0], 0.0f);
  EXPECT_EQ(vc, 0.0f);
}
