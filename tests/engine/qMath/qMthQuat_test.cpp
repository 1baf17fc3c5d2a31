// Quaternions: products, conversions to and from angles and matrices,
// exponential and logarithm, and interpolation.
#include <cmath>

#include "engine/qMath/qMthTestUtil.h"

namespace {

// The rotation of (pitch p, heading h, roll r), roll applied first, written
// out from the three plane rotations.
void AnglesRotation(float p, float h, float r, float out[3][3]) {
  // Independent reference for the quaternion code: it uses only sines and cosines and calls
  // nothing from the math library, so an error there cannot cancel out in the comparison.
  float sp = std::sin(p), cp = std::cos(p), sh = std::sin(h), ch = std::cos(h);
  float sr = std::sin(r), cr = std::cos(r);
  // Points multiply as row vectors, so each row is where an axis lands: with r = pi/2 the first
  // row of Rz is (0, 1, 0), taking x to y.
  const float Rz[3][3] = {{cr, sr, 0}, {-sr, cr, 0}, {0, 0, 1}};
  const float Rx[3][3] = {{1, 0, 0}, {0, cp, sp}, {0, -sp, cp}};
  const float Ry[3][3] = {{ch, 0, -sh}, {0, 1, 0}, {sh, 0, ch}};
  float zx[3][3] = {};
  // For row vectors the left factor applies first, so Rz * Rx is roll then pitch. The sum relies
  // on zx starting at zero.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) zx[i][j] += Rz[i][k] * Rx[k][j];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // The caller passes an uninitialised array, so each element is cleared before the sum.
      out[i][j] = 0.0f;
      for (int k = 0; k < 3; ++k) out[i][j] += zx[i][k] * Ry[k][j];
    }
}

// Unit quaternion, w first, turning by angle about (x, y, z). The axis is not normalised here, so
// it must have unit length: (0.6, 0, 0.8) does. A quarter turn about y gives (0.7071, 0, 0.7071,
// 0).
Quaternion AxisAngle(float x, float y, float z, float angle) {
  float s = std::sin(angle / 2);
  return {std::cos(angle / 2), x * s, y * s, z * s};
}

}  // namespace

TEST(Quaternions, HamiltonProductAndIdentity) {
  const Quaternion one = {1, 0, 0, 0}, i = {0, 1, 0, 0}, j = {0, 0, 1, 0}, k = {0, 0, 0, 1};
  const Quaternion q = {0.5f, -0.25f, 2.0f, 3.0f};
  Quaternion out;
  qMthQuatMultiply(&one, &q, &out);
  EXPECT_QUAT_NEAR(out, 0.5f, -0.25f, 2.0f, 3.0f, 0.0f);
  qMthQuatMultiply(&q, &one, &out);
  EXPECT_QUAT_NEAR(out, 0.5f, -0.25f, 2.0f, 3.0f, 0.0f);
  // The products of i and j fix the handedness and the operand order: ij = k but ji = -k.
  qMthQuatMultiply(&i, &j, &out);
  EXPECT_QUAT_NEAR(out, 0, 0, 0, 1, 0.0f);
  qMthQuatMultiply(&j, &i, &out);
  EXPECT_QUAT_NEAR(out, 0, 0, 0, -1, 0.0f);
  qMthQuatMultiply(&k, &k, &out);
  EXPECT_QUAT_NEAR(out, -1, 0, 0, 0, 0.0f);

  // In place, the output being the first input.
  Quaternion a = {1, 2, 3, 4};
  const Quaternion b = {5, 6, 7, 8};
  // w = 5 - 12 - 21 - 32 = -60. The other components still need the old a.w of 1, so the product
  // must not overwrite its input before it has read it.
  qMthQuatMultiply(&a, &b, &a);
  EXPECT_QUAT_NEAR(a, -60, 12, 30, 24, 0.0f);

  Quaternion u = AxisAngle(0.6f, 0.0f, 0.8f, 1.1f);
  qMthQuatMultiplyConjugate(&u, &u, &out);
  EXPECT_QUAT_NEAR(out, 1, 0, 0, 0, 1e-6f);
}

TEST(Quaternions, ComponentArithmetic) {
  // These values and their results are exact in binary floating point, which allows a tolerance of
  // 0.
  const Quaternion a = {1, 2, 3, 4}, b = {-1, 0.5f, 2, -2};
  Quaternion out;
  qMthQuatAdd(&a, &b, &out);
  EXPECT_QUAT_NEAR(out, 0, 2.5f, 5, 2, 0.0f);
  qMthQuatNegate(&a, &out);
  EXPECT_QUAT_NEAR(out, -1, -2, -3, -4, 0.0f);
  qMthQuatScale(&a, &out, 0.5f);
  EXPECT_QUAT_NEAR(out, 0.5f, 1, 1.5f, 2, 0.0f);
  qMthQuatConjugate(&a, &out);
  EXPECT_QUAT_NEAR(out, 1, -2, -3, -4, 0.0f);
  EXPECT_EQ(qMthQuatDot(&a, &b), -1 + 1 + 6 - 8.0f);
  EXPECT_EQ(qMthQuatNormSquared(&a), 30.0f);
  const Quaternion two = {2, 0, 0, 0};
  qMthQuatNormalize(&two, &out);  // the approximate root of 4 is exact
  EXPECT_QUAT_NEAR(out, 1, 0, 0, 0, 0.0f);
}

TEST(Quaternions, FromAnglesMatchesTheAnglesRotation) {
  Quaternion q;
  // The heading is the first argument, ahead of pitch and roll, so 0.8 shows up as the half angle
  // 0.4 in y.
  qMthQuatFromAngles(&q, 0.8f, 0.0f, 0.0f);
  EXPECT_QUAT_NEAR(q, std::cos(0.4f), 0.0f, std::sin(0.4f), 0.0f, 1e-7f);

  const float cases[][3] = {{0.0f, 0.8f, 0.0f},   {0.5f, 0.0f, 0.0f},  {0.0f, 0.0f, -0.7f},
                            {0.3f, -2.2f, 0.9f},  {-1.2f, 2.8f, -2.5f}, {1.5f, 0.4f, 0.2f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c[0] << " " << c[1] << " " << c[2]);
    float want[3][3];
    AnglesRotation(c[0], c[1], c[2], want);
    // The cases are stored as pitch, heading, roll, hence the swapped first two indices.
    qMthQuatFromAngles(&q, c[1], c[0], c[2]);
    Matrix34 m;
    m.t = {7, 7, 7};
    qMthQuatToMatrix(&q, &m);
    ExpectRotationNear(m, want, 1e-6f);
    EXPECT_VEC3_NEAR(m.t, 7.0f, 7.0f, 7.0f, 0.0f);  // translation not written

    Angles back;
    qMthQuatToAngles(&q, &back);
    // Every pitch in the table lies inside +-pi/2 and can be compared directly. Heading and roll
    // may come back a whole turn away, so they are compared modulo 2 pi.
    EXPECT_NEAR(back.x, c[0], 2e-5f);
    EXPECT_NEAR(std::remainder(back.y - c[1], 2 * kQMthPi), 0.0f, 2e-5f);
    EXPECT_NEAR(std::remainder(back.z - c[2], 2 * kQMthPi), 0.0f, 2e-5f);
  }

  // Heading and pitch only, pitch applied first.
  qMthQuatFromTwoAngles(&q, kQMthPi / 2, kQMthPi / 2);
  // Each half angle has sine and cosine 0.7071, so all products are 0.5. The sign of z shows the
  // order: heading times pitch contains ji = -k, while the reverse would give +0.5.
  EXPECT_QUAT_NEAR(q, 0.5f, 0.5f, 0.5f, -0.5f, 1e-6f);
}

TEST(Quaternions, RotateTurnsVectorsAsTheMatrixDoes) {
  // The last case is a half turn, v' = 2(a.v)a - v: 1.2 * (0.6, 0.8, 0) - (1, 0, 0) = (-0.28,
  // 0.96, 0).
  struct Case {
    Quaternion q;
    Vec3 v, want;
  } cases[] = {
      {AxisAngle(0, 1, 0, kQMthPi / 2), {1, 0, 0}, {0, 0, -1}},
      {AxisAngle(0, 0, 1, kQMthPi / 2), {1, 0, 0}, {0, 1, 0}},
      {AxisAngle(1, 0, 0, kQMthPi / 2), {0, 0, -1}, {0, 1, 0}},
      {AxisAngle(0.6f, 0.8f, 0, kQMthPi), {1, 0, 0}, {-0.28f, 0.96f, 0}},
  };
  for (Case& c : cases) {
    Vec3 out = c.v;
    // Source and destination are the same vector, so this also covers rotating in place.
    qMthQuatRotate(&c.q, &out, &out);
    EXPECT_VEC3_NEAR(out, c.want.x, c.want.y, c.want.z, 1e-6f);
    Matrix34 m;
    qMthQuatToMatrix(&c.q, &m);
    Vec3 r = {c.v.x * m.r[0][0] + c.v.y * m.r[1][0] + c.v.z * m.r[2][0],
              c.v.x * m.r[0][1] + c.v.y * m.r[1][1] + c.v.z * m.r[2][1],
              c.v.x * m.r[0][2] + c.v.y * m.r[1][2] + c.v.z * m.r[2][2]};
    EXPECT_VEC3_NEAR(r, c.want.x, c.want.y, c.want.z, 1e-6f);
  }
}

TEST(Quaternions, ExpLogAndPower) {
  const Vec3 zero = {0, 0, 0};
  Quaternion q;
  qMthQuatExp(&zero, &q);
  EXPECT_QUAT_NEAR(q, 1, 0, 0, 0, 0.0f);
  // The exponential takes the axis times half the turn: length pi/4 gives a quarter turn, with w =
  // cos(pi/4).
  const Vec3 quarter = {0, kQMthPi / 4, 0};
  qMthQuatExp(&quarter, &q);
  EXPECT_QUAT_NEAR(q, 0.70710678f, 0, 0.70710678f, 0, 1e-7f);

  Vec3 v = {5, 5, 5};
  const Quaternion one = {1, 0, 0, 0};
  qMthQuatLog(&one, &v);
  EXPECT_VEC3_NEAR(v, 0.0f, 0.0f, 0.0f, 0.0f);
  // A vector part of length 0.5 keeps the approximate root exact: a turn of
  // pi/3 about y, whose log is (0, pi/6, 0).
  const Quaternion sixth = {0.86602540f, 0, 0.5f, 0};
  qMthQuatLog(&sixth, &v);
  EXPECT_VEC3_NEAR(v, 0.0f, kQMthPi / 6, 0.0f, 1e-6f);

  // Squaring doubles the half angle from pi/6 to pi/3, so w = 0.5 and y = 0.8660.
  qMthQuatPower(&sixth, &q, 2.0f);
  EXPECT_QUAT_NEAR(q, 0.5f, 0, 0.86602540f, 0, 1e-6f);
  const Quaternion negated_w = {-0.86602540f, 0, 0.5f, 0};
  qMthQuatPower(&negated_w, &q, 1.0f);  // the same rotation as -q
  EXPECT_QUAT_NEAR(q, 0.86602540f, 0, -0.5f, 0, 1e-6f);
  // With no vector part there is no axis to turn about, and the input comes back unchanged: w
  // stays 0.25 rather than becoming 0.25 cubed.
  const Quaternion scalar = {0.25f, 0, 0, 0};
  qMthQuatPower(&scalar, &q, 3.0f);
  EXPECT_QUAT_NEAR(q, 0.25f, 0, 0, 0, 0.0f);
}

TEST(Quaternions, BetweenTakesOneDirectionToAnother) {
  const Vec3 x = {1, 0, 0}, minus_z = {0, 0, -1}, minus_x = {-1, 0, 0};
  Quaternion q;
  qMthQuatBetween(&x, &x, &q);
  EXPECT_QUAT_NEAR(q, 1, 0, 0, 0, 1e-7f);
  // The axis is x cross -z = +y, and the quarter turn gives w = y = cos(pi/4).
  qMthQuatBetween(&x, &minus_z, &q);
  EXPECT_QUAT_NEAR(q, 0.70710678f, 0, 0.70710678f, 0, 1e-6f);
  Vec3 turned;
  qMthQuatRotate(&q, &x, &turned);
  EXPECT_VEC3_NEAR(turned, 0.0f, 0.0f, -1.0f, 1e-6f);

  // Opposite: a half turn about the perpendicular of x, (0, -1, 0).
  qMthQuatBetween(&x, &minus_x, &q);
  // The cross product of opposite directions is zero and yields no axis. A half turn has w =
  // cos(pi/2) = 0.
  EXPECT_QUAT_NEAR(q, 0, 0, -1, 0, 0.0f);
  qMthQuatRotate(&q, &x, &turned);
  EXPECT_VEC3_NEAR(turned, -1.0f, 0.0f, 0.0f, 1e-6f);
}

TEST(Quaternions, SlerpEndPointsMidpointAndTheShorterArc) {
  const Quaternion a = {1, 0, 0, 0}, b = AxisAngle(0, 1, 0, kQMthPi / 2);
  const Quaternion minus_b = {-b.w, -b.x, -b.y, -b.z};
  Quaternion out;
  qMthQuatSlerp(&a, &b, 0.0f, &out);
  EXPECT_QUAT_NEAR(out, 1, 0, 0, 0, 0.0f);
  qMthQuatSlerp(&a, &minus_b, 1.0f, &out);  // t exactly 1 gives b as given
  EXPECT_QUAT_NEAR(out, minus_b.w, minus_b.x, minus_b.y, minus_b.z, 0.0f);

  // The midpoint is the eighth turn. The approximate root in the divisor
  // leaves it slightly short of unit length, so compare the direction.
  for (const Quaternion* end : {&b, &minus_b}) {
    // The dot product of a with minus_b is negative, so that end must be flipped to take the
    // shorter arc. Both ends therefore share one expected result.
    qMthQuatSlerp(&a, end, 0.5f, &out);
    float n = std::sqrt(qMthQuatNormSquared(&out));
    EXPECT_NEAR(n, 1.0f, 0.05f);
    EXPECT_QUAT_NEAR(out, 0.92387953f * n, 0, 0.38268343f * n, 0, 1e-6f);
  }

  // q and -q are the same rotation: every t gives q.
  const Quaternion q = AxisAngle(0.6f, 0, 0.8f, 0.9f), minus_q = {-q.w, -q.x, -q.y, -q.z};
  // Values outside 0 to 1 check extrapolation too. Exactly 1 is left out because it returns the
  // end as given, here minus_q.
  for (float t : {-0.5f, 0.25f, 0.5f, 0.75f, 1.5f}) {
    qMthQuatSlerp(&q, &minus_q, t, &out);
    EXPECT_QUAT_NEAR(out, q.w, q.x, q.y, q.z, 1e-6f);
  }

  // Close quaternions blend linearly.
  const Quaternion c = AxisAngle(0, 1, 0, 0.2f);
  // The blend is not renormalised: w is (1 + 0.9950) / 2 = 0.9975, where a true arc would give
  // cos(0.05) = 0.9988.
  qMthQuatSlerp(&a, &c, 0.5f, &out);
  EXPECT_QUAT_NEAR(out, (1 + std::cos(0.1f)) / 2, 0, std::sin(0.1f) / 2, 0, 1e-7f);
}
