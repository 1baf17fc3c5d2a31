// Comparisons with single-precision tolerances for the math tests, and a
// guard that leaves the global matrix stack at its base after each test.
#pragma once
#include <gtest/gtest.h>

#include "qMath/qMath.h"

constexpr float kTol = 2e-6f;

#define EXPECT_VEC3_NEAR(v, ex, ey, ez, tol) \
  do {                                       \
    const Vec3 v_ = (v);                     \
    EXPECT_NEAR(v_.x, (ex), (tol));          \
    EXPECT_NEAR(v_.y, (ey), (tol));          \
    EXPECT_NEAR(v_.z, (ez), (tol));          \
  } while (0)

#define EXPECT_QUAT_NEAR(q, ew, ex, ey, ez, tol) \
  do {                                           \
    const Quaternion q_ = (q);                   \
    EXPECT_NEAR(q_.w, (ew), (tol));              \
    EXPECT_NEAR(q_.x, (ex), (tol));              \
    EXPECT_NEAR(q_.y, (ey), (tol));              \
    EXPECT_NEAR(q_.z, (ez), (tol));              \
  } while (0)

inline void ExpectRotationNear(const Matrix34& m, const float (&want)[3][3], float tol) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(m.r[i][j], want[i][j], tol) << "row " << i << " col " << j;
}

// Fails the test when it leaves levels pushed, then empties the stack so the
// next test starts at the base.
class MatrixStackTest : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_EQ(qMthStack.top, 0);
    EXPECT_EQ(qMthStack.refused, 0);
    while (qMthStack.refused > 0 || qMthStack.top > 0) qMthPop();
  }
};

// A point through the current transform.
inline Vec3 Through(const Vec3& p) {
  Vec3 q = p;
  qMthTransformPoints(&q, 1);
  return q;
}
