// Vectors, directions and angles, the fast square root and exponential, and
// the ray-sphere intercept.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "qMath/qMthInternal.h"

Vec3 qMthLastDifference = {0.0f, 0.0f, 0.0f};

float qMthFastSqrt(float x) {
  return std::bit_cast<float>((std::bit_cast<uint32_t>(x) >> 1) + 0x1FC00000u);
}

float qMthFastExpNeg(float x) {
  if (x < 0.0f) return 1.0f;
  if (x > 5.0f) return 0.0f;
  return std::exp(-x);
}

float qMthAsin(float x) { return std::asin(std::clamp(x, -1.0f, 1.0f)); }

float qMthAcos(float x) { return std::acos(std::clamp(x, -1.0f, 1.0f)); }

float qMthNormalize(Vec3* v) {
  float len = std::sqrt(_qMthDot(*v, *v));
  if (len != 0.0f) {
    float k = 1.0f / len;
    v->x *= k;
    v->y *= k;
    v->z *= k;
  }
  return len;
}

float qMthDistanceSquared(const Vec3* a, const Vec3* b) {
  qMthLastDifference = {a->x - b->x, a->y - b->y, a->z - b->z};
  return _qMthDot(qMthLastDifference, qMthLastDifference);
}

float qMthDistance(const Vec3* a, const Vec3* b) { return std::sqrt(qMthDistanceSquared(a, b)); }

float qMthDistanceSquaredXZ(const Vec3* a, const Vec3* b) {
  qMthLastDifference.x = a->x - b->x;
  qMthLastDifference.z = a->z - b->z;
  return qMthLastDifference.x * qMthLastDifference.x + qMthLastDifference.z * qMthLastDifference.z;
}

float qMthDistanceXZ(const Vec3* a, const Vec3* b) {
  return std::sqrt(qMthDistanceSquaredXZ(a, b));
}

void qMthAddScaled(const Vec3* a, const Vec3* b, float k, Vec3* out) {
  *out = {a->x + k * b->x, a->y + k * b->y, a->z + k * b->z};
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
  float len = std::sqrt(xy[0] * xy[0] + xy[1] * xy[1]);
  if (len != 0.0f) {
    float k = 1.0f / len;
    xy[0] *= k;
    xy[1] *= k;
  }
}

void qMthNormalizeXZ(const Vec3* v, Vec3* out) {
  float xz[2] = {v->x, v->z};
  qMthNormalize2D(xz);
  out->x = xz[0];
  out->z = xz[1];
}

void qMthReflect(const Vec3* n, const Vec3* v, Vec3* out) {
  float k = -2.0f * _qMthDot(*n, *v);
  qMthAddScaled(v, n, k, out);
}

void qMthLerp(Vec3* a, const Vec3* b, float k) {
  float j = 1.0f - k;
  *a = {k * a->x + j * b->x, k * a->y + j * b->y, k * a->z + j * b->z};
}

float qMthDirectionTo(const Vec3* a, const Vec3* b, Vec3* out) {
  *out = {b->x - a->x, b->y - a->y, b->z - a->z};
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
  float k = 1.0f / qMthFastSqrt(v->x * v->x + v->y * v->y);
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
  float c = _qMthDot(*a, *b);
  if (c > 0.96f) {
    *out = Blend(*a, 1.0f - t, *b, t);
  } else if (c >= -0.96f) {
    float s = std::sqrt(1.0f - c * c);
    float theta = std::atan2(s, c);
    float inv = 1.0f / s;
    *out = Blend(*a, std::sin((1.0f - t) * theta) * inv, *b, std::sin(t * theta) * inv);
  } else {
    // Nearly opposite: the plane of a and b is ill-defined, so turn through a
    // fixed perpendicular of a instead.
    Vec3 p;
    qMthPerpendicular2D(a, &p);
    const float pi = 3.14159265358979f;
    *out = Blend(*a, std::cos(t * pi), p, std::sin(t * pi));
  }
}

void qMthAddScaledArray(Vec3* dst, const Vec3* src, const Vec3* dir, int count, float k) {
  for (int i = 0; i < count; ++i) qMthAddScaled(&src[i], &dir[i], k, &dst[i]);
}

void qMthTriangleNormal(const Vec3* a, const Vec3* b, const Vec3* c, Vec3* out) {
  Vec3 e1 = {b->x - a->x, b->y - a->y, b->z - a->z};
  Vec3 e2 = {c->x - a->x, c->y - a->y, c->z - a->z};
  *out = _qMthCross(e1, e2);
  qMthNormalize(out);
}

float qMthPitchTo(const Vec3* a, const Vec3* b) {
  float dx = b->x - a->x, dz = b->z - a->z;
  return std::atan2(b->y - a->y, std::sqrt(dx * dx + dz * dz));
}

void qMthAnglesTo(const Vec3* a, const Vec3* b, Angles* out) {
  float pitch = qMthPitchTo(a, b);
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
  Vec3 d = {p1->x - p2->x, p1->y - p2->y, p1->z - p2->z};
  float A = _qMthDot(d, d);
  if (A == 0.0f) return 0;
  float C = _qMthDot(*c, *c) - r * r;
  float B = _qMthDot(d, *c);
  float h;
  if (C != 0.0f) {
    float D = B * B - A * C;
    if (D < 0.0f) return 0;
    float s = qMthFastSqrt(D);
    float l = C >= 0.0f ? B : -B;
    // Of the two forms of the root take the one without cancellation.
    float denom = s < l ? l - s : s + l;
    if (!(denom > 0.0f)) return 0;
    h = std::fabs(C) / denom;
  } else {
    if (!(B > 0.0f)) return 0;
    h = 2.0f * B / A;
  }
  qMthAddScaled(c, &d, -h, out);
  qMthNormalize(out);
  return 1;
}
