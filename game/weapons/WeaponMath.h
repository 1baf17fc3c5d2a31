// The weapon layer's intercept: when a shot meets a moving target.
#pragma once
#include <cmath>

#include "qMath/qMath.h"

namespace wm {

// The time t at which a shot of that speed from the origin meets a target at
// offset d moving at rv; false when it never does.
inline bool InterceptTime(const Vec3& d, const Vec3& rv, float speed, float* t) {
  const float a = qMthVecDot(rv, rv) - speed * speed;
  const float b = 2 * qMthVecDot(d, rv);
  const float c = qMthVecDot(d, d);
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
