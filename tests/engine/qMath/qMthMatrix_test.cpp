// The matrix stack, its transforms, angles of matrices and the inverse.
#include <cmath>

#include "engine/qMath/qMthTestUtil.h"
#include "qError/qError.h"

namespace {

// The same angle up to whole turns.
void ExpectSameAngle(float got, float want, float tol) {
  float d = std::remainder(got - want, 2.0f * kQMthPi);
  EXPECT_NEAR(d, 0.0f, tol) << "got " << got << " want " << want;
}

}  // namespace

using MatrixStack = MatrixStackTest;

TEST_F(MatrixStack, IdentityFlagFollowsLoadsAndIsClearedByEveryTransform) {
  Matrix34 m;
  qMthPush(&m);
  EXPECT_EQ(qMthTopIsIdentity(), 0);
  EXPECT_EQ(qMthTopMatrix(), &m);
  qMthLoadIdentity();
  EXPECT_EQ(qMthTopIsIdentity(), 1);
  qMthTranslate(1.0f, 2.0f, 3.0f);
  EXPECT_EQ(qMthTopIsIdentity(), 0);
  EXPECT_VEC3_NEAR(m.t, 1.0f, 2.0f, 3.0f, 0.0f);
  ExpectRotationNear(m, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 0.0f);

  // A copy push takes the matrix and the flag of the level below.
  Matrix34 c;
  qMthPushCopy(&c);
  EXPECT_EQ(qMthTopIsIdentity(), 0);
  EXPECT_VEC3_NEAR(c.t, 1.0f, 2.0f, 3.0f, 0.0f);
  qMthPop();
  qMthLoadIdentity();
  qMthPushCopy(&c);
  EXPECT_EQ(qMthTopIsIdentity(), 1);

  // Each transform on an identity top clears the flag.
  static const Matrix34 one = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}};
  void (*ops[])() = {[] { qMthScale(1, 1, 1); }, [] { qMthRotateX(0); }, [] { qMthRotateY(0); },
                     [] { qMthRotateZ(0); }, [] { qMthLoadMatrix(&one); },
                     [] { qMthMultiply(&one, 1); }};
  for (auto op : ops) {
    qMthLoadIdentity();
    op();
    EXPECT_EQ(qMthTopIsIdentity(), 0);
  }

  // A write through the top's pointer is not skipped as if it were the identity.
  qMthLoadIdentity();
  qMthTopMatrix()->t = {4.0f, 5.0f, 6.0f};
  EXPECT_EQ(qMthTopIsIdentity(), 0);
  EXPECT_VEC3_NEAR(Through({1.0f, 0.0f, 0.0f}), 5.0f, 5.0f, 6.0f, 0.0f);
  qMthPop();
  qMthPop();
}

TEST_F(MatrixStack, RotationsTurnAboutTheTopsOwnAxes) {
  Matrix34 m;
  qMthPush(&m);
  qMthLoadIdentity();
  qMthRotateY(kQMthPi / 2);
  EXPECT_VEC3_NEAR(Through({1.0f, 0.0f, 0.0f}), 0.0f, 0.0f, -1.0f, 1e-6f);
  EXPECT_VEC3_NEAR(Through({0.0f, 0.0f, -1.0f}), -1.0f, 0.0f, 0.0f, 1e-6f);  // faces -x

  // Translation goes along the rotated axes; rotating later keeps it.
  qMthTranslate(1.0f, 0.0f, 0.0f);
  EXPECT_VEC3_NEAR(m.t, 0.0f, 0.0f, -1.0f, 1e-6f);
  qMthRotateX(kQMthPi / 2);
  EXPECT_VEC3_NEAR(m.t, 0.0f, 0.0f, -1.0f, 1e-6f);
  // The new rotation applies first: y -> z (pitch), then the heading: z -> x.
  EXPECT_VEC3_NEAR(Through({0.0f, 1.0f, 0.0f}), 1.0f, 0.0f, -1.0f, 1e-6f);

  qMthLoadIdentity();
  qMthRotateZ(kQMthPi / 2);
  EXPECT_VEC3_NEAR(Through({1.0f, 0.0f, 0.0f}), 0.0f, 1.0f, 0.0f, 1e-6f);
  qMthLoadIdentity();
  qMthRotateX(kQMthPi / 2);
  EXPECT_VEC3_NEAR(Through({0.0f, 0.0f, -1.0f}), 0.0f, 1.0f, 0.0f, 1e-6f);  // pitch up
  qMthPop();
}

TEST_F(MatrixStack, MultiplyAppliesTheArgumentFirstAndHonoursTheMode) {
  Matrix34 top, m;
  qMthMatrixFromAngles(&m, 0.0f, kQMthPi / 2, 0.0f);
  m.t = {0.0f, 7.0f, 0.0f};
  qMthPush(&top);

  // Onto an identity top the matrix is copied whole, in every mode.
  for (int mode : {1, 2, 3}) {
    qMthLoadIdentity();
    qMthMultiply(&m, mode);
    EXPECT_VEC3_NEAR(top.t, 0.0f, 7.0f, 0.0f, 0.0f);
    EXPECT_EQ(qMthTopIsIdentity(), 0);
  }

  for (int mode : {1, 3}) {
    qMthLoadIdentity();
    qMthTranslate(10.0f, 0.0f, 0.0f);
    qMthMultiply(&m, mode);
    // (1, 0, 0) -> m -> (0, 7, -1) -> +10 x.
    EXPECT_VEC3_NEAR(Through({1.0f, 0.0f, 0.0f}), 10.0f, 7.0f, -1.0f, 1e-6f);
  }

  qMthLoadIdentity();
  qMthTranslate(5.0f, 0.0f, 0.0f);
  qMthMultiply(&m, 2);
  EXPECT_VEC3_NEAR(top.t, 5.0f, 0.0f, 0.0f, 0.0f);
  EXPECT_VEC3_NEAR(Through({1.0f, 0.0f, 0.0f}), 5.0f, 0.0f, -1.0f, 1e-6f);
  qMthPop();
}

TEST_F(MatrixStack, RotateAnglesScalesRowsAndPlacesTheOrigin) {
  Matrix34 top;
  qMthPush(&top);
  qMthLoadIdentity();
  const Angles a = {0.0f, kQMthPi / 2, 0.0f};
  const Vec3 pos = {1.0f, 2.0f, 3.0f}, scale = {2.0f, 1.0f, 3.0f};
  qMthRotateAngles(&a, &pos, &scale);
  EXPECT_VEC3_NEAR(Through({1.0f, 0.0f, 0.0f}), 1.0f, 2.0f, 1.0f, 1e-6f);
  EXPECT_VEC3_NEAR(Through({0.0f, 0.0f, 1.0f}), 4.0f, 2.0f, 3.0f, 1e-6f);

  qMthLoadIdentity();
  qMthScale(2.0f, 3.0f, 4.0f);
  ExpectRotationNear(top, {{2, 0, 0}, {0, 3, 0}, {0, 0, 4}}, 0.0f);
  EXPECT_VEC3_NEAR(top.t, 0.0f, 0.0f, 0.0f, 0.0f);
  qMthPop();
}

TEST(AnglesMatrix, RotationAppliesRollThenPitchThenHeading) {
  struct Case {
    float p, h, r;
    Vec3 in, want;
  } cases[] = {
      {0.0f, 0.0f, kQMthPi / 2, {1, 0, 0}, {0, 1, 0}},
      {kQMthPi / 2, 0.0f, 0.0f, {0, 0, -1}, {0, 1, 0}},
      {0.0f, kQMthPi / 2, 0.0f, {0, 0, -1}, {-1, 0, 0}},
      // Roll first: x goes up, and the heading leaves the vertical alone.
      {0.0f, kQMthPi / 2, kQMthPi / 2, {1, 0, 0}, {0, 1, 0}},
      // Pitch before heading: forward goes up first and stays up.
      {kQMthPi / 2, kQMthPi / 2, 0.0f, {0, 0, -1}, {0, 1, 0}},
      {kQMthPi / 2, kQMthPi / 2, 0.0f, {1, 0, 0}, {0, 0, -1}},
  };
  for (const Case& c : cases) {
    Matrix34 m;
    qMthMatrixFromAngles(&m, c.p, c.h, c.r);
    m.t = {0.0f, 0.0f, 0.0f};
    Vec3 p = c.in;
    p = {p.x * m.r[0][0] + p.y * m.r[1][0] + p.z * m.r[2][0],
         p.x * m.r[0][1] + p.y * m.r[1][1] + p.z * m.r[2][1],
         p.x * m.r[0][2] + p.y * m.r[1][2] + p.z * m.r[2][2]};
    SCOPED_TRACE(testing::Message() << c.p << " " << c.h << " " << c.r);
    EXPECT_VEC3_NEAR(p, c.want.x, c.want.y, c.want.z, 1e-6f);
  }
}

TEST(AnglesMatrix, MatrixToAnglesRecoversAnglesInEveryQuadrantAndNearThePoles) {
  const float pitches[] = {0.0f, 0.7f, -0.7f, 1.2f, -1.2f, 1.5607964f, -1.5607964f};
  const float headings[] = {0.0f, 0.5f, -0.5f, 2.5f, -2.5f, 3.1f};
  const float rolls[] = {0.0f, 0.3f, -0.3f, 1.4f, -1.4f, 2.5f, -2.5f};
  for (float p : pitches)
    for (float h : headings)
      for (float r : rolls) {
        Matrix34 m;
        qMthMatrixFromAngles(&m, p, h, r);
        Angles a;
        float heading = qMthMatrixToAngles(&m, &a);
        // Within 0.01 rad of the poles the heading carries the rounding of cos(pitch).
        float tol = std::fabs(p) > 1.5f ? 2e-4f : 2e-5f;
        EXPECT_EQ(heading, a.y);
        EXPECT_NEAR(a.x, p, tol) << p << " " << h << " " << r;
        ExpectSameAngle(a.y, h, tol);
        ExpectSameAngle(a.z, r, tol);
        EXPECT_NEAR(qMthMatrixHeading(&m), h, tol);
      }
}

TEST(AnglesMatrix, HeadingAtAPoleIsZeroEvenWithSignedZeros) {
  // Pitched straight up: the third row is (0, -1, -0).
  Matrix34 up = {{{1, 0, 0}, {0, -0.0f, 1}, {0, -1, -0.0f}}, {0, 0, 0}};
  Angles a;
  EXPECT_EQ(qMthMatrixHeading(&up), 0.0f);
  EXPECT_EQ(qMthMatrixToAngles(&up, &a), 0.0f);
  EXPECT_NEAR(a.x, kQMthPi / 2, kTol);
  EXPECT_NEAR(a.z, 0.0f, kTol);
  Matrix34 turned = {{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}, {0, 0, 0}};  // heading pi/2
  qMthMatrixToAngles(&turned, &a);
  EXPECT_VEC3_NEAR(a, 0.0f, kQMthPi / 2, 0.0f, kTol);
}

TEST_F(MatrixStack, PointsThroughTheTop) {
  Matrix34 top;
  qMthPush(&top);
  qMthLoadIdentity();
  Vec3 pts[2] = {{1, 2, 3}, {4, 5, 6}}, dst[2];
  qMthTransformPoints(pts, 2);
  qMthRotatePoints(pts, 2);
  EXPECT_VEC3_NEAR(pts[1], 4.0f, 5.0f, 6.0f, 0.0f);
  qMthRotatePointsTo(pts, dst, 2);  // an identity top copies
  EXPECT_VEC3_NEAR(dst[0], 1.0f, 2.0f, 3.0f, 0.0f);

  qMthRotateY(kQMthPi / 2);
  qMthTranslate(0.0f, 0.0f, 10.0f);  // along the top's z, which is world x
  Vec3 p = {1.0f, 0.0f, 0.0f};
  qMthRotatePoints(&p, 1);
  EXPECT_VEC3_NEAR(p, 0.0f, 0.0f, -1.0f, 1e-6f);
  qMthRotatePointsTo(&p, dst, 1);
  EXPECT_VEC3_NEAR(dst[0], -1.0f, 0.0f, 0.0f, 1e-6f);
  EXPECT_VEC3_NEAR(Through({0.0f, 0.0f, 0.0f}), 10.0f, 0.0f, 0.0f, 1e-6f);

  // The inverse rotation walks records of 24 bytes: every other Vec3.
  Vec3 recs[4] = {{0, 0, -1}, {7, 7, 7}, {1, 0, 0}, {8, 8, 8}};
  qMthRotatePointsInverse(recs, 2);
  EXPECT_VEC3_NEAR(recs[0], 1.0f, 0.0f, 0.0f, 1e-6f);
  EXPECT_VEC3_NEAR(recs[1], 7.0f, 7.0f, 7.0f, 0.0f);
  EXPECT_VEC3_NEAR(recs[2], 0.0f, 0.0f, 1.0f, 1e-6f);
  EXPECT_VEC3_NEAR(recs[3], 8.0f, 8.0f, 8.0f, 0.0f);
  qMthPop();
}

TEST(Box, CornersComeInTheSceneGraphsOrder) {
  Matrix34 m = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {10, 0, 0}};
  const float box[6] = {0, 0, 0, 1, 2, 3};
  Vec3 out[8];
  qMthTransformBox(&m, box, out);
  const Vec3 want[8] = {{10, 0, 3}, {11, 0, 3}, {11, 0, 0}, {10, 0, 0},
                        {10, 2, 3}, {11, 2, 3}, {11, 2, 0}, {10, 2, 0}};
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_VEC3_NEAR(out[i], want[i].x, want[i].y, want[i].z, 0.0f);
  }
}

TEST(Inverse, InvertsWithPivotingAndRefusesSingularMatrices) {
  // The first pivot is 0, so rows must be exchanged.
  Matrix34 m = {{{0, 2, 0}, {-3, 0, 0}, {0, 0, 1}}, {4, 6, 8}};
  Matrix34 inv;
  ASSERT_EQ(qMthInvertMatrix(&m, &inv, 1), 1);
  ExpectRotationNear(inv, {{0, -1.0f / 3, 0}, {0.5f, 0, 0}, {0, 0, 1}}, 1e-7f);
  // p' = p.R + t undone: -t.R^-1 = -(3, -4/3, 8).
  EXPECT_VEC3_NEAR(inv.t, -3.0f, 4.0f / 3, -8.0f, 1e-6f);

  Matrix34 diag = {{{2, 0, 0}, {0, 4, 0}, {0, 0, 8}}, {2, 4, 8}}, out;
  out.t = {5, 5, 5};
  ASSERT_EQ(qMthInvertMatrix(&diag, &out, 0), 1);
  ExpectRotationNear(out, {{0.5f, 0, 0}, {0, 0.25f, 0}, {0, 0, 0.125f}}, 0.0f);
  EXPECT_VEC3_NEAR(out.t, 5.0f, 5.0f, 5.0f, 0.0f);
  ASSERT_EQ(qMthInvertMatrix(&diag, &diag, 1), 1);  // in place
  EXPECT_VEC3_NEAR(diag.t, -1.0f, -1.0f, -1.0f, 0.0f);

  Matrix34 flat = {{{1, 2, 3}, {2, 4, 6}, {0, 0, 1}}, {0, 0, 0}};
  Matrix34 untouched = {{{9, 9, 9}, {9, 9, 9}, {9, 9, 9}}, {9, 9, 9}};
  EXPECT_EQ(qMthInvertMatrix(&flat, &untouched, 1), 0);
  ExpectRotationNear(untouched, {{9, 9, 9}, {9, 9, 9}, {9, 9, 9}}, 0.0f);
  EXPECT_VEC3_NEAR(untouched.t, 9.0f, 9.0f, 9.0f, 0.0f);
}

TEST_F(MatrixStack, OverflowIsReportedAndRefusedWithoutTouchingCallersMatrices) {
  static Matrix34 levels[QMTH_STACK_LEVELS];
  for (int i = 1; i < QMTH_STACK_LEVELS; ++i) {
    qMthPush(&levels[i]);
    qMthLoadIdentity();
    qMthTranslate(static_cast<float>(i), 0.0f, 0.0f);
  }
  ASSERT_EQ(qMthStack.top, QMTH_STACK_LEVELS - 1);

  int reports = qErrReportCount();
  Matrix34 extra = {{{7, 7, 7}, {7, 7, 7}, {7, 7, 7}}, {7, 7, 7}};
  qMthPushCopy(&extra);
  EXPECT_GT(qErrReportCount(), reports);
  EXPECT_EQ(qMthStack.top, QMTH_STACK_LEVELS - 1);
  EXPECT_EQ(extra.t.x, 7.0f);

  // Work at the refused depth still composes on the deepest level, but lands
  // in neither matrix.
  qMthTranslate(100.0f, 0.0f, 0.0f);
  EXPECT_VEC3_NEAR(Through({0.0f, 0.0f, 0.0f}), 131.0f, 0.0f, 0.0f, 0.0f);
  EXPECT_EQ(levels[QMTH_STACK_LEVELS - 1].t.x, 31.0f);
  EXPECT_EQ(extra.t.x, 7.0f);

  // Its pop balances the refused push, not the deepest real one.
  qMthPop();
  EXPECT_EQ(qMthStack.top, QMTH_STACK_LEVELS - 1);
  EXPECT_EQ(qMthTopMatrix(), &levels[QMTH_STACK_LEVELS - 1]);
  EXPECT_VEC3_NEAR(Through({0.0f, 0.0f, 0.0f}), 31.0f, 0.0f, 0.0f, 0.0f);
  for (int i = 1; i < QMTH_STACK_LEVELS; ++i) qMthPop();
}

TEST_F(MatrixStack, UnderflowAndWorkOnTheBaseAreReportedAndChangeNothing) {
  int reports = qErrReportCount();
  qMthPop();
  EXPECT_EQ(qMthStack.top, 0);
  EXPECT_GT(qErrReportCount(), reports);

  reports = qErrReportCount();
  qMthTranslate(1.0f, 2.0f, 3.0f);
  EXPECT_GT(qErrReportCount(), reports);
  EXPECT_EQ(qMthTopIsIdentity(), 1);
  Vec3 p = {1.0f, 2.0f, 3.0f};
  qMthTransformPoints(&p, 1);
  EXPECT_VEC3_NEAR(p, 1.0f, 2.0f, 3.0f, 0.0f);

  // A null matrix is refused the same way and its pop balances it.
  Matrix34 m;
  qMthPush(&m);
  qMthLoadIdentity();
  qMthPush(nullptr);
  qMthPop();
  EXPECT_EQ(qMthTopMatrix(), &m);
  qMthPop();
}
