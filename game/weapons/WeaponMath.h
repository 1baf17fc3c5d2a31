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

}  // namespace wm
