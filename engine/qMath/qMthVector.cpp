// Vectors, directions and angles, the fast square root and exponential, and
// the ray-sphere intercept.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "qMath/qMthInternal.h"

// Measures, normalizes, blends and aims vectors, with sums of products formed in double and stored
// as float. The distance functions share this difference, a minus b: the squared versions write
// it, and the plain ones call them and then take the root from it. The XZ pair leaves y as an
// earlier call set it, so y is not part of an XZ result. Directions follow the rule that heading 0
// looks along minus z.
Vec3 qMthLastDifference = {0.0f, 0.0f, 0.0f};

namespace {

// Sums of products are formed in double and only the result is stored as a
// float: squares of large or tiny components would overflow or vanish in
// single precision, though the length itself is a float.
double dotWide(const Vec3& a, const Vec3& b) {
  return static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y + static_cast<double>(a.z) * b.z;
}

double lengthWide(double x, double y) { return std::sqrt(x * x + y * y); }

}  // namespace

// Halves the exponent by shifting the bits and restores its bias. Even powers of two are exact (4
// gives 2); others come out up to 6 percent high (2 gives 1.5). Zero gives 2^-64, so dividing by
// the result is defined, but a negative x gives a huge value, not a NaN.
float qMthFastSqrt(float x) {
  return std::bit_cast<float>((std::bit_cast<uint32_t>(x) >> 1) + 0x1FC00000u);
}

float qMthFastExpNeg(float x) {
  if (x < 0.0f) return 1.0f;
  // The curve is cut off here: exp(-5) is still about 0.0067, so there is a small step down to 0.
  if (x > 5.0f) return 0.0f;
  return std::exp(-x);
}

// Rounding can push a dot product of unit vectors just past 1, where asin would return NaN.
float qMthAsin(float x) { return std::asin(std::clamp(x, -1.0f, 1.0f)); }

float qMthAcos(float x) { return std::acos(std::clamp(x, -1.0f, 1.0f)); }

// Returns the length from before the division. A zero vector stays as it is and returns 0.
float qMthNormalize(Vec3* v) {
  double len = std::sqrt(dotWide(*v, *v));
  if (len != 0.0) {
    v->x = static_cast<float>(v->x / len);
    v->y = static_cast<float>(v->y / len);
    v->z = static_cast<float>(v->z / len);
  }
  return static_cast<float>(len);
}

float qMthDistanceSquared(const Vec3* a, const Vec3* b) {
  qMthLastDifference = qMthVecSub(*a, *b);
  return static_cast<float>(dotWide(qMthLastDifference, qMthLastDifference));
}

float qMthDistance(const Vec3* a, const Vec3* b) {
  qMthDistanceSquared(a, b);
  // The root is taken from the double sum, not from the float returned above, which could overflow
  // for differences past about 1.8e19.
  return static_cast<float>(std::sqrt(dotWide(qMthLastDifference, qMthLastDifference)));
}

float qMthDistanceSquaredXZ(const Vec3* a, const Vec3* b) {
  qMthLastDifference.x = a->x - b->x;
  qMthLastDifference.z = a->z - b->z;
  double x = qMthLastDifference.x, z = qMthLastDifference.z;
  return static_cast<float>(x * x + z * z);
}

float qMthDistanceXZ(const Vec3* a, const Vec3* b) {
  qMthDistanceSquaredXZ(a, b);
  return static_cast<float>(lengthWide(qMthLastDifference.x, qMthLastDifference.z));
}

void qMthAddScaled(const Vec3* a, const Vec3* b, float k, Vec3* out) {
  *out = qMthVecAddScaled(*a, *b, k);
}

void qMthDivideScalar(const Vec3* v, Vec3* out, float k) {
  if (k == 0.0f) {
    *out = *v;
    return;
  }
  float inv = 1.0f / k;
  *out = {v->x * inv, v->y * inv, v->z * inv};
}

void qMthNormalize2D(float xy[2]) {
  double len = lengthWide(xy[0], xy[1]);
  if (len != 0.0) {
    xy[0] = static_cast<float>(xy[0] / len);
    xy[1] = static_cast<float>(xy[1] / len);
  }
}

// Leaves out->y unwritten; the caller sets it, or passes v itself to keep its height.
void qMthNormalizeXZ(const Vec3* v, Vec3* out) {
  float xz[2] = {v->x, v->z};
  qMthNormalize2D(xz);
  out->x = xz[0];
  out->z = xz[1];
}

void qMthReflect(const Vec3* n, const Vec3* v, Vec3* out) {
  // n must be unit length: v = (1, -1, 0) on n = (0, 1, 0) gives k = 2 and (1, 1, 0).
  float k = static_cast<float>(-2.0 * dotWide(*n, *v));
  qMthAddScaled(v, n, k, out);
}

// k is the share of a that is kept, the reverse of t in qMthSlerpDirection: from 10 towards 20
// with k = 0.25 gives 17.5.
void qMthLerp(Vec3* a, const Vec3* b, float k) {
  float j = 1.0f - k;
  *a = {k * a->x + j * b->x, k * a->y + j * b->y, k * a->z + j * b->z};
}

float qMthDirectionTo(const Vec3* a, const Vec3* b, Vec3* out) {
  *out = qMthVecSub(*b, *a);
  return qMthNormalize(out);
}

void qMthLerpNormalized(Vec3* a, const Vec3* b, float k) {
  qMthLerp(a, b, k);
  qMthNormalize(a);
}

void qMthPerpendicular2D(const Vec3* v, Vec3* out) {
  if (v->x == 0.0f) {
    *out = {1.0f, 0.0f, 0.0f};
    return;
  }
  double x = v->x, y = v->y;
  // The fast root makes the result at most about 6 percent short: (1, 1, 0) gives (0.667, -0.667,
  // 0).
  float k = 1.0f / qMthFastSqrt(static_cast<float>(x * x + y * y));
  *out = {v->y * k, -v->x * k, 0.0f};
}

// (ka.a + kb.b)
static Vec3 Blend(const Vec3& a, float ka, const Vec3& b, float kb) {
  return {ka * a.x + kb * b.x, ka * a.y + kb * b.y, ka * a.z + kb * b.z};
}

void qMthSlerpDirection(const Vec3* a, const Vec3* b, float t, Vec3* out) {
  if (t <= 0.0f) {
    *out = *a;
    return;
  }
  if (t >= 1.0f) {
    *out = *b;
    return;
  }
  float c = static_cast<float>(dotWide(*a, *b));
  if (c > 0.96f) {
    *out = Blend(*a, 1.0f - t, *b, t);
  } else if (c >= -0.96f) {
    // Here |c| is at most 0.96, so s is at least 0.28 and the division below is well conditioned.
    float s = std::sqrt(1.0f - c * c);
    float theta = std::atan2(s, c);
    float inv = 1.0f / s;
    *out = Blend(*a, std::sin((1.0f - t) * theta) * inv, *b, std::sin(t * theta) * inv);
  } else {
    // Nearly opposite: the plane of a and b is ill-defined, so turn through a
    // fixed perpendicular of a instead.
    Vec3 p;
    qMthPerpendicular2D(a, &p);
    *out = Blend(*a, std::cos(t * kQMthPi), p, std::sin(t * kQMthPi));
  }
}

void qMthAddScaledArray(Vec3* dst, const Vec3* src, const Vec3* dir, int count, float k) {
  for (int i = 0; i < count; ++i) qMthAddScaled(&src[i], &dir[i], k, &dst[i]);
}

void qMthTriangleNormal(const Vec3* a, const Vec3* b, const Vec3* c, Vec3* out) {
  Vec3 e1 = qMthVecSub(*b, *a);
  Vec3 e2 = qMthVecSub(*c, *a);
  *out = qMthVecCross(e1, e2);
  // Three points on a line give a zero cross product, which stays a zero vector.
  qMthNormalize(out);
}

float qMthPitchTo(const Vec3* a, const Vec3* b) {
  float ground = static_cast<float>(lengthWide(b->x - a->x, b->z - a->z));
  return std::atan2(b->y - a->y, ground);
}

void qMthAnglesTo(const Vec3* a, const Vec3* b, Angles* out) {
  float pitch = qMthPitchTo(a, b);
  // The differences run from b to a because forward is minus z: a target at (0, 0, -1) from a
  // gives heading 0.
  float heading = std::atan2(a->x - b->x, a->z - b->z);
  *out = {pitch, heading, 0.0f};
}

void qMthForwardVector(const Angles* a, Vec3* out) {
  Matrix34 m;
  qMthMatrixFromAngles(&m, a->x, a->y, 0.0f);
  *out = {-m.r[2][0], -m.r[2][1], -m.r[2][2]};
}

void qMthForwardVectorXZ(Vec3* out, float heading) {
  *out = {-std::sin(heading), 0.0f, -std::cos(heading)};
}

int qMthIntersectRaySphere(const Vec3* p1, const Vec3* p2, float r, const Vec3* c, Vec3* out) {
  // The sphere is centred on the origin and the ray leaves c along p2 - p1, so |c - h*d| = r
  // becomes A*h*h - 2*B*h + C = 0.
  Vec3 d = qMthVecSub(*p1, *p2);
  float A = static_cast<float>(dotWide(d, d));
  if (A == 0.0f) return 0;
  float C = static_cast<float>(dotWide(*c, *c) - static_cast<double>(r) * r);
  float B = static_cast<float>(dotWide(d, *c));
  float h;
  if (C != 0.0f) {
    float D = static_cast<float>(static_cast<double>(B) * B - static_cast<double>(A) * C);
    // Must come before the root, since qMthFastSqrt does not signal a negative argument.
    if (D < 0.0f) return 0;
    float s = qMthFastSqrt(D);
    float l = C >= 0.0f ? B : -B;
    // Of the two forms of the root take the one without cancellation.
    float denom = s < l ? l - s : s + l;
    if (!(denom > 0.0f)) return 0;
    h = std::fabs(C) / denom;
  } else {
    // The ray starts on the sphere. One root is 0, so the other, 2B/A, counts if it lies ahead.
    if (!(B > 0.0f)) return 0;
    h = 2.0f * B / A;
  }
  qMthAddScaled(c, &d, -h, out);
  // The caller gets the direction from the sphere's centre to the hit, not the point itself.
  qMthNormalize(out);
  return 1;
}
