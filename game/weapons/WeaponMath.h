// Small vector sums of the weapon layer.
#pragma once
#include <cmath>

#include "game/world/VecOps.h"
#include "qMath/qMath.h"

namespace wm {

using vec::Add;
using vec::Dot;
using vec::Length;
using vec::Scale;
using vec::Sub;
inline Vec3 Unit(Vec3 a) {
  qMthNormalize(&a);
  return a;
}
// A vehicle-local direction in world axes, and back (rows are the axes).
inline Vec3 ToWorld(const Matrix34& m, const Vec3& v) {
  return {v.x * m.r[0][0] + v.y * m.r[1][0] + v.z * m.r[2][0], v.x * m.r[0][1] + v.y * m.r[1][1] + v.z * m.r[2][1],
          v.x * m.r[0][2] + v.y * m.r[1][2] + v.z * m.r[2][2]};
}
inline Vec3 ToLocal(const Matrix34& m, const Vec3& v) {
  return {v.x * m.r[0][0] + v.y * m.r[0][1] + v.z * m.r[0][2], v.x * m.r[1][0] + v.y * m.r[1][1] + v.z * m.r[1][2],
          v.x * m.r[2][0] + v.y * m.r[2][1] + v.z * m.r[2][2]};
}
inline Vec3 PointToWorld(const Matrix34& m, const Vec3& p) { return Add(ToWorld(m, p), m.t); }

// The time t at which a shot of that speed from the origin meets a target at
// offset d moving at rv; false when it never does.
inline bool InterceptTime(const Vec3& d, const Vec3& rv, float speed, float* t) {
  const float a = Dot(rv, rv) - speed * speed;
  const float b = 2 * Dot(d, rv);
  const float c = Dot(d, d);
  if (std::fabs(a) < 1e-6f) {
    if (b >= 0) return false;
    *t = -c / b;
    return true;
  }
  const float disc = b * b - 4 * a * c;
  if (disc < 0) return false;
  const float r = std::sqrt(disc);
  const float t1 = (-b - r) / (2 * a), t2 = (-b + r) / (2 * a);
  const float best = t1 > 0 && (t1 < t2 || t2 <= 0) ? t1 : t2;
  if (best <= 0) return false;
  *t = best;
  return true;
}

}  // namespace wm
