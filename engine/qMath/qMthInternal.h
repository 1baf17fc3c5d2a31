// Small helpers shared by the math library's files; not for other modules.
#pragma once
#include "qMath/qMath.h"

inline float _qMthDot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline Vec3 _qMthCross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline Vec3 _qMthRow(const Matrix34& m, int i) { return {m.r[i][0], m.r[i][1], m.r[i][2]}; }

void _qMthSetIdentity(Matrix34* m);
// out = a.b (a applied first), translation included; out may alias either.
void _qMthProduct(const Matrix34& a, const Matrix34& b, Matrix34* out);
// p.R + t
Vec3 _qMthTransform(const Matrix34& m, const Vec3& p);
