// Quaternions: arithmetic, conversions to and from angles and matrices,
// exponential and logarithm, and interpolation.
#include <cmath>

#include "qMath/qMthInternal.h"

// Does quaternion algebra on values stored w first, then x, y, z. Rotations are unit quaternions
// whose w is the cosine of half the angle, and exponential, logarithm, power and interpolation all
// work on that half angle. Results are built complete before they are stored, so an output may be
// the same object as an input of its type. Where a length comes from qMthFastSqrt it is
// approximate, and the result is only near unit length.
static Vec3 VecPart(const Quaternion& q) { return {q.x, q.y, q.z}; }

// The rotation angle's half of q from its vector length s: atan2 of the pair
// folded so that w < 0 gives the negative angle.
static float HalfAngle(float s, float w) {
  // With s = 0.866 and w = -0.5 this gives -60 degrees, not 120: the half angle of -q about the
  // same axis, which is the same rotation by the short way.
  return w >= 0.0f ? std::atan2(s, w) : -std::atan2(s, -w);
}

void qMthQuatAdd(const Quaternion* a, const Quaternion* b, Quaternion* out) {
  *out = {a->w + b->w, a->x + b->x, a->y + b->y, a->z + b->z};
}

void qMthQuatNegate(const Quaternion* a, Quaternion* out) {
  *out = {-a->w, -a->x, -a->y, -a->z};
}

void qMthQuatScale(const Quaternion* a, Quaternion* out, float k) {
  *out = {a->w * k, a->x * k, a->y * k, a->z * k};
}

float qMthQuatDot(const Quaternion* a, const Quaternion* b) {
  return a->w * b->w + a->x * b->x + a->y * b->y + a->z * b->z;
}

float qMthQuatNormSquared(const Quaternion* a) { return qMthQuatDot(a, a); }

void qMthQuatConjugate(const Quaternion* a, Quaternion* out) {
  *out = {a->w, -a->x, -a->y, -a->z};
}

void qMthQuatMultiply(const Quaternion* a, const Quaternion* b, Quaternion* out) {
  *out = {a->w * b->w - a->x * b->x - a->y * b->y - a->z * b->z,
          a->w * b->x + a->x * b->w + a->y * b->z - a->z * b->y,
          a->w * b->y + a->y * b->w + a->z * b->x - a->x * b->z,
          a->w * b->z + a->z * b->w + a->x * b->y - a->y * b->x};
}

void qMthQuatMultiplyConjugate(const Quaternion* a, const Quaternion* b, Quaternion* out) {
  Quaternion cb;
  // For a unit b the conjugate is the inverse, so the product is the rotation that, multiplied by
  // b, gives a.
  qMthQuatConjugate(b, &cb);
  qMthQuatMultiply(a, &cb, out);
}

void qMthQuatNormalize(const Quaternion* a, Quaternion* out) {
  // A norm squared of 2 is divided by 1.5, not 1.414, and comes out 0.943 long. Zero stays zero,
  // as qMthFastSqrt(0) is tiny but not 0.
  qMthQuatScale(a, out, 1.0f / qMthFastSqrt(qMthQuatNormSquared(a)));
}

void qMthQuatFromTwoAngles(Quaternion* out, float heading, float pitch) {
  float sh = std::sin(0.5f * heading), ch = std::cos(0.5f * heading);
  float sp = std::sin(0.5f * pitch), cp = std::cos(0.5f * pitch);
  *out = {ch * cp, ch * sp, sh * cp, -sh * sp};
}

// The product of heading about y, pitch about x and roll about z, multiplied out. With roll 0 it
// reduces to qMthQuatFromTwoAngles.
void qMthQuatFromAngles(Quaternion* out, float heading, float pitch, float roll) {
  float sh = std::sin(0.5f * heading), ch = std::cos(0.5f * heading);
  float sp = std::sin(0.5f * pitch), cp = std::cos(0.5f * pitch);
  float sr = std::sin(0.5f * roll), cr = std::cos(0.5f * roll);
  *out = {cr * cp * ch + sr * sp * sh, cr * sp * ch + sr * sh * cp, cr * sh * cp - sr * sp * ch,
          sr * cp * ch - cr * sp * sh};
}

// Row i is the image of axis i, for a unit q. The translation is not written, so qMthQuatToAngles
// clears it itself.
void qMthQuatToMatrix(const Quaternion* q, Matrix34* out) {
  float w = q->w, x = q->x, y = q->y, z = q->z;
  float r[3][3] = {{1.0f - 2.0f * y * y - 2.0f * z * z, 2.0f * x * y + 2.0f * w * z,
                    2.0f * x * z - 2.0f * w * y},
                   {2.0f * x * y - 2.0f * w * z, 1.0f - 2.0f * x * x - 2.0f * z * z,
                    2.0f * y * z + 2.0f * w * x},
                   {2.0f * x * z + 2.0f * w * y, 2.0f * y * z - 2.0f * w * x,
                    1.0f - 2.0f * x * x - 2.0f * y * y}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out->r[i][j] = r[i][j];
}

void qMthQuatToAngles(const Quaternion* q, Angles* out) {
  Matrix34 m;
  qMthQuatToMatrix(q, &m);
  m.t = {0.0f, 0.0f, 0.0f};
  qMthMatrixToAngles(&m, out);
}

void qMthQuatRotate(const Quaternion* q, const Vec3* v, Vec3* out) {
  Vec3 u = VecPart(*q), p = *v;
  // Holds for a unit q only, where w*w - u.u equals 2*w*w - 1.
  float a = 2.0f * q->w * q->w - 1.0f;
  float b = 2.0f * qMthVecDot(u, p);
  float c = 2.0f * q->w;
  Vec3 x = qMthVecCross(u, p);
  *out = {a * p.x + b * u.x + c * x.x, a * p.y + b * u.y + c * x.y, a * p.z + b * u.z + c * x.z};
}

void qMthQuatExp(const Vec3* v, Quaternion* out) {
  float theta = std::sqrt(qMthVecDot(*v, *v));
  if (theta == 0.0f) {
    *out = {1.0f, 0.0f, 0.0f, 0.0f};
    return;
  }
  float k = std::sin(theta) / theta;
  *out = {std::cos(theta), v->x * k, v->y * k, v->z * k};
}

void qMthQuatLog(const Quaternion* q, Vec3* out) {
  // Without a vector part there is no axis and s / s would be undefined; both 1 and -1 give a zero
  // logarithm.
  if (q->x == 0.0f && q->y == 0.0f && q->z == 0.0f) {
    *out = {0.0f, 0.0f, 0.0f};
    return;
  }
  float s = qMthFastSqrt(q->x * q->x + q->y * q->y + q->z * q->z);
  float k = HalfAngle(s, q->w) / s;
  *out = {q->x * k, q->y * k, q->z * k};
}

void qMthQuatPower(const Quaternion* q, Quaternion* out, float t) {
  if (q->x == 0.0f && q->y == 0.0f && q->z == 0.0f) {
    *out = *q;
    return;
  }
  float s = qMthFastSqrt(q->x * q->x + q->y * q->y + q->z * q->z);
  float theta = HalfAngle(s, q->w) * t;
  float k = std::sin(theta) / s;
  *out = {std::cos(theta), q->x * k, q->y * k, q->z * k};
}

void qMthQuatBetween(const Vec3* a, const Vec3* b, Quaternion* out) {
  Vec3 h = {a->x + b->x, a->y + b->y, a->z + b->z};
  if (h.x != 0.0f || h.y != 0.0f || h.z != 0.0f) {
    qMthNormalize(&h);
    // With h halfway between unit a and b, a.h and a x h are the cosine and sine of half the
    // angle: x to y gives (0.707, 0, 0, 0.707).
    Vec3 c = qMthVecCross(*a, h);
    if (c.x != 0.0f || c.y != 0.0f || c.z != 0.0f || qMthVecDot(*a, *b) >= 0.0f) {
      *out = {qMthVecDot(*a, h), c.x, c.y, c.z};
      return;
    }
  }
  // Opposite directions: a half turn about a perpendicular of a.
  Vec3 p;
  qMthPerpendicular2D(a, &p);
  *out = {0.0f, p.x, p.y, p.z};
}

void qMthQuatSlerp(const Quaternion* a, const Quaternion* b, float t, Quaternion* out) {
  if (t == 0.0f) {
    *out = *a;
    return;
  }
  if (t == 1.0f) {
    *out = *b;
    return;
  }
  Quaternion qa = *a, qb = *b;
  float d = qMthQuatDot(&qa, &qb);
  // q and -q are the same rotation; flipping one makes the blend take the shorter arc.
  if (d < 0.0f) {
    qMthQuatNegate(&qb, &qb);
    d = -d;
  }
  float ka, kb;
  // Under about 18 degrees s nears 0, so plain linear weights are used, without normalizing.
  if (d > 0.95f) {
    ka = 1.0f - t;
    kb = t;
  } else {
    float s = qMthFastSqrt(1.0f - d * d);
    float theta = std::atan2(s, d);
    ka = std::sin((1.0f - t) * theta) / s;
    kb = std::sin(t * theta) / s;
  }
  *out = {ka * qa.w + kb * qb.w, ka * qa.x + kb * qb.x, ka * qa.y + kb * qb.y,
          ka * qa.z + kb * qb.z};
}
