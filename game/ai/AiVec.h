// The vehicle's axes as its matrix rows hold them (right, up, back), and the
// pilots' rule for a usable direction.
#pragma once
#include <cmath>

#include "game/world/Vehicle.h"
#include "qMath/qMath.h"

namespace ai {

// Below this length a direction is taken as undefined.
inline constexpr float kTinyLength = 1e-4f;
// The unit vector; false (and the vector left alone) when it is too short
// to give a direction.
inline bool Unit(Vec3* a) {
  const float l = qMthVecLength(*a);
  if (!(l > kTinyLength) || !std::isfinite(l)) return false;
  *a = qMthVecScale(*a, 1 / l);
  return true;
}
inline Vec3 Right(const CVehicle* v) { return qMthMatrixRow(v->matrix, 0); }
inline Vec3 Up(const CVehicle* v) { return qMthMatrixRow(v->matrix, 1); }
inline Vec3 Back(const CVehicle* v) { return qMthMatrixRow(v->matrix, 2); }
inline Vec3 Forward(const CVehicle* v) { return qMthVecScale(Back(v), -1); }
// The offset in the vehicle's axes: x right, y up, z back.
inline Vec3 ToLocal(const CVehicle* v, const Vec3& d) { return qMthRotateVectorInverse(v->matrix, d); }

}  // namespace ai
