// The pilots' small vector sums, and the vehicle's axes as its matrix rows
// hold them (right, up, back).
#pragma once
#include <cmath>

#include "game/world/Vehicle.h"
#include "game/world/VecOps.h"
#include "qMath/qMath.h"

namespace ai {

using vec::Add;
using vec::Dot;
using vec::Length;
using vec::Scale;
using vec::Sub;
// Below this length a direction is taken as undefined.
inline constexpr float kTinyLength = 1e-4f;
// The unit vector; false (and the vector left alone) when it is too short
// to give a direction.
inline bool Unit(Vec3* a) {
  const float l = Length(*a);
  if (!(l > kTinyLength) || !std::isfinite(l)) return false;
  *a = Scale(*a, 1 / l);
  return true;
}
inline Vec3 Row(const Matrix34& m, int i) { return {m.r[i][0], m.r[i][1], m.r[i][2]}; }
inline Vec3 Right(const CVehicle* v) { return Row(v->matrix, 0); }
inline Vec3 Up(const CVehicle* v) { return Row(v->matrix, 1); }
inline Vec3 Back(const CVehicle* v) { return Row(v->matrix, 2); }
inline Vec3 Forward(const CVehicle* v) { return Scale(Back(v), -1); }
// The offset in the vehicle's axes: x right, y up, z back.
inline Vec3 ToLocal(const CVehicle* v, const Vec3& d) { return {Dot(d, Right(v)), Dot(d, Up(v)), Dot(d, Back(v))}; }
inline bool Finite(const Vec3& a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }

}  // namespace ai
