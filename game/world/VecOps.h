// The small vector sums the game's rooms share.
#pragma once
#include <cmath>

#include "qMath/qMath.h"

namespace vec {

inline Vec3 Add(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 Sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 Scale(const Vec3& a, float k) { return {a.x * k, a.y * k, a.z * k}; }
inline float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// {3, 4, 0} gives the root of 25, which is 5. A zero vector gives 0, so check the result before
// dividing by it to normalise.
inline float Length(const Vec3& a) { return std::sqrt(Dot(a, a)); }

}  // namespace vec
