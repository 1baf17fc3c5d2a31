// Vectors, directions, angles of directions, the fast root and exponential,
// and the intercept solver.
#include <cmath>

#include "engine/qMath/qMthTestUtil.h"

// Feeds the math routines inputs whose results can be worked out by hand, such as 3-4-5 triangles,
// and compares the answers within a tolerance, or exactly where the rounding itself matters.
// Routines that write through an output pointer often get an output preset to marker values, which
// shows the components they must leave alone. The distance routines also store their difference in
// the global qMthLastDifference, so a check on it must come before the next distance call, and one
// test relies on what the previous call left there.
TEST(Vectors, NormalizeReturnsTheLengthAndLeavesAZeroVectorAlone) {
  Vec3 z = {0.0f, 0.0f, 0.0f};
  EXPECT_EQ(qMthNormalize(&z), 0.0f);
  EXPECT_VEC3_NEAR(z, 0.0f, 0.0f, 0.0f, 0.0f);
  Vec3 v = {3.0f, 0.0f, 4.0f};
  EXPECT_FLOAT_EQ(qMthNormalize(&v), 5.0f);
  EXPECT_VEC3_NEAR(v, 0.6f, 0.0f, 0.8f, kTol);
}

// The squares of these components leave the float range (above or below);
// the sums are formed wider, so lengths and directions stay exact floats.
TEST(Vectors, LengthsAndDirectionsOfHugeAndTinyVectorsSurviveTheirSquares) {
  struct Case {
    Vec3 v;
    float length;
    Vec3 unit;
  };
  // 3e19 squared is 9e38, above the float maximum of about 3.4e38, and 3e-25 squared is 9e-50,
  // below the smallest denormal. Squaring in float would give an infinite or a zero length.
  const Case cases[] = {
      {{3e19f, 0.0f, -4e19f}, 5e19f, {0.6f, 0.0f, -0.8f}},
      {{3e-25f, 0.0f, 4e-25f}, 5e-25f, {0.6f, 0.0f, 0.8f}},
      {{0.0f, -2e30f, 0.0f}, 2e30f, {0.0f, -1.0f, 0.0f}},
      {{1e-40f, 0.0f, 0.0f}, 1e-40f, {1.0f, 0.0f, 0.0f}},  // a denormal: 1 / length is no float
  };
  for (const Case& c : cases) {
    // Normalising works in place, so it gets a copy; c.v is still needed below as a distance end
    // point.
    Vec3 v = c.v;
    EXPECT_FLOAT_EQ(qMthNormalize(&v), c.length) << c.v.x << " " << c.v.y << " " << c.v.z;
    EXPECT_VEC3_NEAR(v, c.unit.x, c.unit.y, c.unit.z, kTol);
    Vec3 origin = {0.0f, 0.0f, 0.0f}, dir;
    EXPECT_FLOAT_EQ(qMthDistance(&c.v, &origin), c.length);
    EXPECT_FLOAT_EQ(qMthDirectionTo(&origin, &c.v, &dir), c.length);
    EXPECT_VEC3_NEAR(dir, c.unit.x, c.unit.y, c.unit.z, kTol);
    // The case with a height lies wholly on the y axis and has no ground direction to compare.
    if (c.v.y != 0.0f) continue;
    // The ground forms, with a height they must ignore.
    Vec3 raised = {c.v.x, 7.0f, c.v.z}, out = {0.0f, 9.0f, 0.0f};
    qMthNormalizeXZ(&raised, &out);
    EXPECT_VEC3_NEAR(out, c.unit.x, 9.0f, c.unit.z, kTol);
    EXPECT_FLOAT_EQ(qMthDistanceXZ(&raised, &origin), c.length);
  }
}

TEST(Vectors, DistancesStoreTheLastDifferenceAndTheGroundFormKeepsDy) {
  Vec3 a = {1.0f, 9.0f, 1.0f}, b = {4.0f, 2.0f, 5.0f};
  EXPECT_FLOAT_EQ(qMthDistanceSquared(&a, &b), 9.0f + 49.0f + 16.0f);
  // The stored difference is first minus second, and small whole numbers are exact in float, hence
  // the zero tolerance.
  EXPECT_VEC3_NEAR(qMthLastDifference, -3.0f, 7.0f, -4.0f, 0.0f);

  Vec3 c = {1.0f, 100.0f, 1.0f}, d = {-2.0f, -50.0f, 5.0f};
  // The full difference is (3, 150, -4), but the ground form writes just x and z. The 7 expected
  // in y below is left over from the qMthDistanceSquared call above, so the order of these calls
  // matters.
  EXPECT_FLOAT_EQ(qMthDistanceXZ(&c, &d), 5.0f);
  EXPECT_VEC3_NEAR(qMthLastDifference, 3.0f, 7.0f, -4.0f, 0.0f);
  EXPECT_FLOAT_EQ(qMthDistance(&a, &b), std::sqrt(74.0f));
}

TEST(Vectors, ReflectMirrorsTheNormalComponentAndKeepsAVectorInThePlane) {
  // Reflection subtracts twice the normal component: (1, -1, 0) has a dot product of -1 with n, so
  // y becomes -1 + 2 = 1.
  const Vec3 n = {0.0f, 1.0f, 0.0f};
  struct Case {
    Vec3 v, want;
  } cases[] = {
      {{1.0f, -1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}},
      {{0.0f, -2.0f, 0.0f}, {0.0f, 2.0f, 0.0f}},
      {{3.0f, 0.0f, -4.0f}, {3.0f, 0.0f, -4.0f}},  // lies in the plane: unchanged
  };
  for (const Case& c : cases) {
    Vec3 out;
    qMthReflect(&n, &c.v, &out);
    EXPECT_VEC3_NEAR(out, c.want.x, c.want.y, c.want.z, kTol);
  }
  Vec3 v = {2.0f, -3.0f, 1.0f};
  // Input and output are the same vector, so the dot product must be complete before the first
  // component is written.
  qMthReflect(&n, &v, &v);  // in place
  EXPECT_VEC3_NEAR(v, 2.0f, 3.0f, 1.0f, kTol);
}

TEST(Vectors, ScalarAndPlanarHelpersHandleZeroWithoutNaN) {
  Vec3 v = {2.0f, -4.0f, 8.0f}, out;
  // A zero divisor copies the vector unchanged instead of producing infinities.
  qMthDivideScalar(&v, &out, 0.0f);
  EXPECT_VEC3_NEAR(out, 2.0f, -4.0f, 8.0f, 0.0f);
  qMthDivideScalar(&v, &out, 4.0f);
  EXPECT_VEC3_NEAR(out, 0.5f, -1.0f, 2.0f, kTol);

  float zero[2] = {0.0f, 0.0f}, pair[2] = {-3.0f, 4.0f};
  qMthNormalize2D(zero);
  qMthNormalize2D(pair);
  EXPECT_EQ(zero[0], 0.0f);
  EXPECT_EQ(zero[1], 0.0f);
  EXPECT_NEAR(pair[0], -0.6f, kTol);
  EXPECT_NEAR(pair[1], 0.8f, kTol);

  Vec3 xz = {0.0f, 5.0f, -2.0f}, res = {7.0f, 7.0f, 7.0f};
  qMthNormalizeXZ(&xz, &res);
  EXPECT_VEC3_NEAR(res, 0.0f, 7.0f, -1.0f, kTol);  // y untouched
  Vec3 up = {0.0f, 5.0f, 0.0f};
  // With no ground length to divide by, x and z become 0; the y of 7 is still the marker set
  // before the first call.
  qMthNormalizeXZ(&up, &res);
  EXPECT_VEC3_NEAR(res, 0.0f, 7.0f, 0.0f, 0.0f);
}

TEST(Vectors, LerpWeightsTheFirstArgumentByK) {
  Vec3 a = {10.0f, 0.0f, 0.0f}, b = {0.0f, 10.0f, 0.0f};
  // The result replaces the first argument: 0.25 * 10 = 2.5 in x and 0.75 * 10 = 7.5 in y.
  qMthLerp(&a, &b, 0.25f);
  EXPECT_VEC3_NEAR(a, 2.5f, 7.5f, 0.0f, kTol);
  // A weight of 1 keeps a as the previous call left it, so this just divides (2.5, 7.5, 0) by its
  // length, about 7.906.
  qMthLerpNormalized(&a, &b, 1.0f);
  EXPECT_VEC3_NEAR(a, 0.31622777f, 0.94868330f, 0.0f, kTol);

  Vec3 from = {1.0f, 1.0f, 1.0f}, to = {1.0f, 4.0f, -3.0f}, dir;
  EXPECT_FLOAT_EQ(qMthDirectionTo(&from, &to, &dir), 5.0f);
  EXPECT_VEC3_NEAR(dir, 0.0f, 0.6f, -0.8f, kTol);
}

TEST(Vectors, SlerpDirectionCoversItsThreeRegimes) {
  const Vec3 x = {1.0f, 0.0f, 0.0f}, y = {0.0f, 1.0f, 0.0f}, z = {0.0f, 0.0f, 1.0f};
  Vec3 out;
  qMthSlerpDirection(&x, &y, 0.5f, &out);
  EXPECT_VEC3_NEAR(out, 0.70710678f, 0.70710678f, 0.0f, 1e-6f);
  // A quarter of the right angle between x and z is 22.5 degrees, giving its cosine in x and its
  // sine in z.
  qMthSlerpDirection(&x, &z, 0.25f, &out);
  EXPECT_VEC3_NEAR(out, 0.92387953f, 0.0f, 0.38268343f, 1e-6f);
  // Factors outside the range are clamped: -0.5 gives the first direction exactly, and 1 gives the
  // second without rounding error.
  qMthSlerpDirection(&x, &y, -0.5f, &out);
  EXPECT_VEC3_NEAR(out, 1.0f, 0.0f, 0.0f, 0.0f);
  qMthSlerpDirection(&x, &y, 1.0f, &out);
  EXPECT_VEC3_NEAR(out, 0.0f, 1.0f, 0.0f, 0.0f);

  // Close directions blend linearly without renormalising.
  const Vec3 near_x = {0.98006658f, 0.19866933f, 0.0f};
  // The two directions are 0.2 radians apart. Their plain average has a length of cos(0.1), about
  // 0.995, and a unit result would fail the check.
  qMthSlerpDirection(&x, &near_x, 0.5f, &out);
  EXPECT_VEC3_NEAR(out, 0.99003329f, 0.09933467f, 0.0f, 1e-6f);

  // Nearly opposite: a half turn through the perpendicular (0, -1, 0) of x.
  const Vec3 back = {-0.99995f, 0.0f, 0.01f};
  // Half of the half turn is 90 degrees, so the result is the perpendicular itself, outside the
  // plane of x and back.
  qMthSlerpDirection(&x, &back, 0.5f, &out);
  EXPECT_VEC3_NEAR(out, 0.0f, -1.0f, 0.0f, 1e-6f);
}

TEST(Vectors, PerpendicularUsesTheApproximateRootAndFallsBackToX) {
  Vec3 v = {3.0f, 4.0f, 7.0f}, out;
  // The result is (y, -x) over the root of x * x + y * y; z plays no part. Because the root is
  // 5.125 rather than 5, the output is slightly shorter than a unit vector.
  qMthPerpendicular2D(&v, &out);
  // The shift-and-add root of 25 is 5.125.
  EXPECT_VEC3_NEAR(out, 4.0f / 5.125f, -3.0f / 5.125f, 0.0f, kTol);
  Vec3 along_z = {0.0f, 0.0f, 1.0f};
  qMthPerpendicular2D(&along_z, &out);
  EXPECT_VEC3_NEAR(out, 1.0f, 0.0f, 0.0f, 0.0f);
}

TEST(Vectors, TriangleNormalAndMorphArrays) {
  Vec3 a = {1.0f, 1.0f, 1.0f}, b = {3.0f, 1.0f, 1.0f}, c = {1.0f, 1.0f, -4.0f}, n;
  // The edges from a are (2, 0, 0) and (0, 0, -5); their cross product in that order is (0, 10,
  // 0). Swapping b and c would turn the normal over.
  qMthTriangleNormal(&a, &b, &c, &n);
  EXPECT_VEC3_NEAR(n, 0.0f, 1.0f, 0.0f, kTol);

  const Vec3 src[2] = {{1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 0.0f}};
  const Vec3 dir[2] = {{2.0f, 0.0f, -2.0f}, {1.0f, 1.0f, 1.0f}};
  Vec3 dst[2];
  qMthAddScaledArray(dst, src, dir, 2, 0.5f);
  EXPECT_VEC3_NEAR(dst[0], 2.0f, 2.0f, 2.0f, 0.0f);
  EXPECT_VEC3_NEAR(dst[1], 0.5f, 0.5f, 0.5f, 0.0f);
}

// Recorded flights replay only while every sum keeps its float rounding:
// 1e8 + 1 rounds back to 1e8 before -1e8 comes in, and a product rounds
// before it is added (no fused multiply-add).
TEST(VectorValues, SumInFloatInXyzOrderAndRoundEachProductFirst) {
  // Floats near 1e8 are 8 apart, which is why the 1 is lost. Adding x and z first, or summing in
  // double, would give 1 instead of 0.
  const Vec3 big = {1e8f, 1.0f, -1e8f}, ones = {1.0f, 1.0f, 1.0f};
  EXPECT_EQ(qMthVecDot(big, ones), 0.0f);
  Matrix34 m = {{{1e8f, 1e8f, 0.0f}, {1.0f, 1.0f, 0.0f}, {-1e8f, -1e8f, 1.0f}}, {5.0f, 0.0f, 0.0f}};
  const Vec3 turned = qMthRotateVector(m, ones);
  EXPECT_EQ(turned.x, 0.0f);
  // The translation comes in last, after the rotated sum has reached 0. Added to 1e8 first, the 5
  // would round to 8.
  EXPECT_EQ(qMthTransformPoint(m, ones).x, 5.0f);
  // The inverse rotation takes the dot product with a whole inner triple, where the forward one
  // takes one element from each, so the critical numbers lie along the row here.
  Matrix34 rows = {{{1e8f, 1.0f, -1e8f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}, {0.0f, 0.0f, 0.0f}};
  EXPECT_EQ(qMthRotateVectorInverse(rows, ones).x, 0.0f);

  // (1 + 2^-13)(1 - 2^-13) = 1 - 2^-26 rounds to 1, so -1 + it is exactly 0.
  const float e = std::ldexp(1.0f, -13);
  const Vec3 a = {-1.0f, -1.0f, -1.0f}, b = {1 + e, 1 + e, 1 + e};
  // A fused multiply-add would keep the unrounded product and leave -2^-26 here instead of 0.
  const Vec3 sum = qMthVecAddScaled(a, b, 1 - e);
  EXPECT_EQ(sum.x, 0.0f);
  Vec3 out;
  qMthAddScaled(&a, &b, 1 - e, &out);
  EXPECT_EQ(out.z, 0.0f);
}

// Pitch is positive upwards, and heading grows from -z towards -x. Straight down has no ground
// direction, so its heading is expected to be 0.
TEST(Angles, AnglesToFollowTheHeadingZeroFacesMinusZConvention) {
  const Vec3 o = {0.0f, 0.0f, 0.0f};
  struct Case {
    Vec3 to;
    float pitch, heading;
  } cases[] = {
      {{0.0f, 0.0f, -10.0f}, 0.0f, 0.0f},
      {{-10.0f, 0.0f, 0.0f}, 0.0f, kQMthPi / 2},
      {{10.0f, 0.0f, 0.0f}, 0.0f, -kQMthPi / 2},
      {{0.0f, 0.0f, 10.0f}, 0.0f, kQMthPi},
      {{0.0f, 10.0f, -10.0f}, kQMthPi / 4, 0.0f},
      {{0.0f, -5.0f, 0.0f}, -kQMthPi / 2, 0.0f},
  };
  for (const Case& c : cases) {
    Angles a;
    qMthAnglesTo(&o, &c.to, &a);
    EXPECT_NEAR(a.x, c.pitch, kTol);
    EXPECT_NEAR(a.y, c.heading, kTol);
    EXPECT_EQ(a.z, 0.0f);
    EXPECT_NEAR(qMthPitchTo(&o, &c.to), c.pitch, kTol);
  }
}

TEST(Angles, ForwardVectorOfTheAnglesToAPointPointsAtIt) {
  const Vec3 from = {2.0f, -1.0f, 5.0f}, to = {5.0f, 3.0f, -7.0f};  // difference (3, 4, -12)
  Angles a;
  qMthAnglesTo(&from, &to, &a);
  a.z = 1.0f;  // roll does not move the forward direction
  Vec3 f;
  qMthForwardVector(&a, &f);
  EXPECT_VEC3_NEAR(f, 3.0f / 13, 4.0f / 13, -12.0f / 13, 1e-6f);

  const Angles up30 = {kQMthPi / 6, 0.0f, 0.0f};
  qMthForwardVector(&up30, &f);
  EXPECT_VEC3_NEAR(f, 0.0f, 0.5f, -0.86602540f, 1e-6f);
  // The ground form takes a heading alone and overwrites the whole vector: the 0.5 left in y must
  // become 0.
  qMthForwardVectorXZ(&f, kQMthPi / 2);
  EXPECT_VEC3_NEAR(f, -1.0f, 0.0f, 0.0f, 1e-6f);
  // Computing the direction must leave the matrix stack as deep as it was.
  EXPECT_EQ(qMthStack.top, 0);
}

// Halving the float's bit pattern halves the exponent but replaces the mantissa's root by a
// straight line. Powers of four have an even exponent and no mantissa bits, so they come out
// exact, while 2 gives 1.5 instead of 1.414.
TEST(FastFunctions, ApproximateRootIsExactForPowersOfFour) {
  EXPECT_EQ(qMthFastSqrt(4.0f), 2.0f);
  EXPECT_EQ(qMthFastSqrt(0.25f), 0.5f);
  EXPECT_EQ(qMthFastSqrt(2.0f), 1.5f);
  EXPECT_EQ(qMthFastSqrt(25.0f), 5.125f);
}

TEST(FastFunctions, ExpNegIsTheExponentialSoSmallDampingsStillDamp) {
  // Negative x is held at 1, and past 5 the result drops to 0: 5 still gives 0.0067, but 5.1 gives
  // nothing.
  struct Case {
    float x, want;
  } cases[] = {
      {-1.0f, 1.0f},         {0.0f, 1.0f},         {0.01f, 0.99004983f}, {1.0f / 60, 0.98347145f},
      {1.0f, 0.36787944f},   {2.5f, 0.08208500f},  {5.0f, 0.00673795f},  {5.1f, 0.0f},
      {1000.0f, 0.0f},
  };
  for (const Case& c : cases) EXPECT_NEAR(qMthFastExpNeg(c.x), c.want, 1e-7f) << c.x;
  // A rate of 2 per second at 240 frames per second.
  EXPECT_LT(qMthFastExpNeg(2.0f / 240), 1.0f);
}

// The standard functions return NaN outside -1 to 1. Clamping also covers values well outside,
// such as -1.5, not just rounding errors.
TEST(FastFunctions, InverseTrigClampsRoundingErrorsInsteadOfGivingNaN) {
  EXPECT_FLOAT_EQ(qMthAsin(1.0000001f), kQMthPi / 2);
  EXPECT_FLOAT_EQ(qMthAsin(-1.5f), -kQMthPi / 2);
  EXPECT_FLOAT_EQ(qMthAcos(-1.0000001f), kQMthPi);
  EXPECT_FLOAT_EQ(qMthAcos(1.2f), 0.0f);
  EXPECT_NEAR(qMthAsin(0.5f), kQMthPi / 6, kTol);
  EXPECT_NEAR(qMthAcos(0.5f), kQMthPi / 3, kTol);
}

TEST(Intercept, AProjectileMeetsATargetMovingAtConstantVelocity) {
  // Shooter at the origin, target 64 ahead crossing at 3 with speed 5: the
  // numbers make the approximate root exact, so the aim is (3, 0, -4) / 5.
  const Vec3 shooter = {0.0f, 0.0f, 0.0f}, target = {0.0f, 0.0f, -64.0f};
  const Vec3 crossing = {3.0f, 0.0f, 0.0f};
  Vec3 out = {9.0f, 9.0f, 9.0f};
  // At time 16 the target is at (48, 0, -64), a distance of 80, which is exactly 5 * 16; dividing
  // by 80 gives the aim.
  EXPECT_EQ(qMthIntersectRaySphere(&shooter, &target, 5.0f, &crossing, &out), 1);
  EXPECT_VEC3_NEAR(out, 0.6f, 0.0f, -0.8f, 1e-6f);

  // Standing target: straight at it, whatever the root's error.
  const Vec3 still = {0.0f, 0.0f, 0.0f};
  EXPECT_EQ(qMthIntersectRaySphere(&shooter, &target, 50.0f, &still, &out), 1);
  EXPECT_VEC3_NEAR(out, 0.0f, 0.0f, -1.0f, 1e-6f);

  // Closing at exactly the projectile speed: head on.
  const Vec3 closing = {0.0f, 0.0f, 5.0f};
  // Equal speeds cancel the quadratic term of the intercept equation, 25 - 25 = 0, so the time
  // must come from the linear part: both cover 32 and meet halfway.
  EXPECT_EQ(qMthIntersectRaySphere(&shooter, &target, 5.0f, &closing, &out), 1);
  EXPECT_VEC3_NEAR(out, 0.0f, 0.0f, -1.0f, 1e-6f);
}

// The target outruns the projectile, keeps its distance at equal speed, or crosses too fast; in
// the last call it starts at the shooter, which gives no direction to aim in.
TEST(Intercept, NoSolutionLeavesTheOutputUnchanged) {
  const Vec3 shooter = {0.0f, 0.0f, 0.0f}, target = {0.0f, 0.0f, -64.0f};
  const Vec3 fleeing = {0.0f, 0.0f, -10.0f}, fleeing_at_speed = {0.0f, 0.0f, -5.0f};
  const Vec3 sideways_fast = {20.0f, 0.0f, 0.0f};
  Vec3 out = {9.0f, 8.0f, 7.0f};
  EXPECT_EQ(qMthIntersectRaySphere(&shooter, &target, 5.0f, &fleeing, &out), 0);
  EXPECT_EQ(qMthIntersectRaySphere(&shooter, &target, 5.0f, &fleeing_at_speed, &out), 0);
  EXPECT_EQ(qMthIntersectRaySphere(&shooter, &target, 5.0f, &sideways_fast, &out), 0);
  EXPECT_EQ(qMthIntersectRaySphere(&shooter, &shooter, 5.0f, &fleeing, &out), 0);
  EXPECT_VEC3_NEAR(out, 9.0f, 8.0f, 7.0f, 0.0f);
}
