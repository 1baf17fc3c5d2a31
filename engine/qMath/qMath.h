// The math library: vectors and angles, the global matrix stack with the
// camera and the projection, and quaternions. Single precision throughout.
// World: y up, x right, an object's forward is its -z axis; points are row
// vectors (p' = p.R + t) and the product A.B applies A first.
#pragma once
#include <cmath>
#include <cstdint>

struct Vec3 {
  float x, y, z;
};

// x pitch (about x), y heading (about y), z roll (about z), radians. The
// rotation applies roll, then pitch, then heading; heading 0 faces -z and a
// positive pitch points the forward direction up.
using Angles = Vec3;

// Rows r[i] are the images of the axes; t is the translation row. Twelve
// floats with no padding, in that order.
struct Matrix34 {
  float r[3][3];
  Vec3 t;
};

struct Quaternion {
  float w, x, y, z;
};

// Single precision, as every angle of the game and the engine uses it.
inline constexpr float kQMthPi = 3.14159265f;
// One degree in radians.
inline constexpr float kQMthDegree = kQMthPi / 180;

// ------------------------------------------------------- vectors as values
// The one vocabulary of small vector sums for the engine and the game. Each
// is the plain single-precision formula, components and terms in x, y, z
// order, so a result is bit for bit what the same sum written out gives
// (recorded flights replay on that); the pointer calls below sum in double.
inline Vec3 qMthVecAdd(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 qMthVecSub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 qMthVecScale(const Vec3& a, float k) { return {a.x * k, a.y * k, a.z * k}; }
// a + b.k
inline Vec3 qMthVecAddScaled(const Vec3& a, const Vec3& b, float k) {
  return {a.x + b.x * k, a.y + b.y * k, a.z + b.z * k};
}
inline float qMthVecDot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 qMthVecCross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float qMthVecLength(const Vec3& a) { return std::sqrt(qMthVecDot(a, a)); }
inline bool qMthVecFinite(const Vec3& a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }

// Row i of the rotation: the image of axis i (an object's right, up, back).
inline Vec3 qMthMatrixRow(const Matrix34& m, int i) { return {m.r[i][0], m.r[i][1], m.r[i][2]}; }
// v.R: a direction in the matrix's own axes, in the outer ones.
inline Vec3 qMthRotateVector(const Matrix34& m, const Vec3& v) {
  return {v.x * m.r[0][0] + v.y * m.r[1][0] + v.z * m.r[2][0], v.x * m.r[0][1] + v.y * m.r[1][1] + v.z * m.r[2][1],
          v.x * m.r[0][2] + v.y * m.r[1][2] + v.z * m.r[2][2]};
}
// v.R^T, the inverse for a rotation: an outer direction in the matrix's axes.
inline Vec3 qMthRotateVectorInverse(const Matrix34& m, const Vec3& v) {
  return {v.x * m.r[0][0] + v.y * m.r[0][1] + v.z * m.r[0][2], v.x * m.r[1][0] + v.y * m.r[1][1] + v.z * m.r[1][2],
          v.x * m.r[2][0] + v.y * m.r[2][1] + v.z * m.r[2][2]};
}
// p.R + t
inline Vec3 qMthTransformPoint(const Matrix34& m, const Vec3& p) { return qMthVecAdd(qMthRotateVector(m, p), m.t); }

// ---------------------------------------------------------------- vectors
// "out" may be the same object as an input unless said otherwise.

// a - b of the latest distance call, for callers that need the difference.
extern Vec3 qMthLastDifference;

// Returns the length; a zero vector is left unchanged.
float qMthNormalize(Vec3* v);
// The same as a value: the unit vector, or the zero vector itself.
inline Vec3 qMthVecNormalized(Vec3 a) {
  qMthNormalize(&a);
  return a;
}
float qMthDistanceSquared(const Vec3* a, const Vec3* b);
float qMthDistance(const Vec3* a, const Vec3* b);
// Ground plane only: stores dx and dz, the stored dy keeps its value.
float qMthDistanceSquaredXZ(const Vec3* a, const Vec3* b);
float qMthDistanceXZ(const Vec3* a, const Vec3* b);
// out = a + k.b
void qMthAddScaled(const Vec3* a, const Vec3* b, float k, Vec3* out);
// out = v / k; a copy of v when k is 0.
void qMthDivideScalar(const Vec3* v, Vec3* out, float k);
// (xy[0], xy[1]) normalised in place; a zero pair stays zero.
void qMthNormalize2D(float xy[2]);
// out.x, out.z = the normalised (x, z) of v (zeros for a zero pair); out.y untouched.
void qMthNormalizeXZ(const Vec3* v, Vec3* out);
// out = v - 2(n.v)n; a vector in the plane comes back as itself.
void qMthReflect(const Vec3* n, const Vec3* v, Vec3* out);
// a = k.a + (1 - k).b, in place.
void qMthLerp(Vec3* a, const Vec3* b, float k);
// out = normalised b - a; returns |b - a|.
float qMthDirectionTo(const Vec3* a, const Vec3* b, Vec3* out);
// qMthLerp, then qMthNormalize of a.
void qMthLerpNormalized(Vec3* a, const Vec3* b, float k);
// Between unit directions: t <= 0 gives a, t >= 1 gives b; nearly equal
// directions interpolate linearly (not normalised), nearly opposite ones
// turn through the perpendicular of a.
void qMthSlerpDirection(const Vec3* a, const Vec3* b, float t, Vec3* out);
// (v.y, -v.x, 0) scaled by 1 / approximate |(x, y)|; (1, 0, 0) when v.x is 0.
void qMthPerpendicular2D(const Vec3* v, Vec3* out);
// dst[i] = src[i] + k.dir[i] (morph targets).
void qMthAddScaledArray(Vec3* dst, const Vec3* src, const Vec3* dir, int count, float k);
// out = normalised (b - a) x (c - a).
void qMthTriangleNormal(const Vec3* a, const Vec3* b, const Vec3* c, Vec3* out);

// ----------------------------------------------------------------- angles

// Pitch and heading of the direction from a to b; roll 0.
void qMthAnglesTo(const Vec3* a, const Vec3* b, Angles* out);
float qMthPitchTo(const Vec3* a, const Vec3* b);
// Forward direction for the pitch (x) and heading (y) of a; roll is ignored.
void qMthForwardVector(const Angles* a, Vec3* out);
// (-sin h, 0, -cos h)
void qMthForwardVectorXZ(Vec3* out, float heading);

// ------------------------------------------------------------------ other

// The shift-and-add square root: the float's bit pattern halved plus
// 0x1FC00000. Exact for powers of four, otherwise above the true root.
float qMthFastSqrt(float x);
// e^-x for 0 <= x <= 5; 1 below 0, 0 above 5. Every per-frame damping is
// value * qMthFastExpNeg(rate * frame time), so it must not round small
// arguments to 1.
float qMthFastExpNeg(float x);
// There is no math-error hook: these clamp their argument into [-1, 1] so a
// rounding error never turns into a NaN.
float qMthAsin(float x);
float qMthAcos(float x);
// The line through c with direction -(p1 - p2) against the sphere of radius
// r about the origin: 1 and out = the unit direction from the centre to the
// point found, else 0 with out unchanged. With p1 the shooter, p2 the target
// position, r the projectile speed and c the target velocity, out is the
// direction that meets a target moving at constant velocity.
int qMthIntersectRaySphere(const Vec3* p1, const Vec3* p2, float r, const Vec3* c, Vec3* out);

// ------------------------------------------------------- the matrix stack

// 32 levels; level 0 is the base and holds no matrix of its own, so users
// push (at most 31 levels) before they load or multiply. Every user leaves
// the stack as found. Main thread only.
enum { QMTH_STACK_LEVELS = 32 };

struct QMatrixStackLevel {
  Matrix34* matrix;  // caller-owned
  int32_t identity;  // 1 when known to be the identity, so products can be skipped
};

struct QMatrixStack {
  int32_t top;  // index of the current level, 0 .. QMTH_STACK_LEVELS - 1
  // Pushes refused because the stack was full (each reported); their pops
  // only count this down. While it is non-zero every operation works on a
  // scratch level that starts as a copy of the deepest one, so no caller's
  // matrix is written by a transform it did not push.
  int32_t refused;
  QMatrixStackLevel levels[QMTH_STACK_LEVELS];
};

extern QMatrixStack qMthStack;

// Pushes m as the new top without copying; identity flag 0.
void qMthPush(Matrix34* m);
// Pushes m and copies the previous top's matrix and identity flag into it.
void qMthPushCopy(Matrix34* m);
// Drops the top level; a pop at level 0 is reported and ignored.
void qMthPop();

// The operations below act on the top. Every one except the pushes, the pop
// and qMthLoadIdentity clears the top's identity flag. At level 0 they are
// reported and change nothing; reads there see the identity.
void qMthLoadIdentity();
void qMthLoadMatrix(const Matrix34* m);
// Copies only the 3x3 part (nine floats by rows).
void qMthLoadRotation(const float r[9]);
void qMthGetTop(Matrix34* out);
// Write access to the top, so it clears the identity flag like a transform.
Matrix34* qMthTopMatrix();
int qMthTopIsIdentity();
// top = m.top (m applied first). An identity top becomes a copy of m in every
// mode. Mode 2: the rotations only, the top keeping its translation; modes 1
// and 3 (and any other): the full product.
void qMthMultiply(const Matrix34* m, int mode);
// Rows 0, 1, 2 scaled by sx, sy, sz; translation kept.
void qMthScale(float sx, float sy, float sz);
// Along the top's own axes: t += x.R[0] + y.R[1] + z.R[2].
void qMthTranslate(float x, float y, float z);
// top = Rx(a).top and likewise: rotation about the top's own axis; radians.
void qMthRotateX(float a);
void qMthRotateY(float a);
void qMthRotateZ(float a);
// Multiplies (mode 1) the matrix of a's rotation with row i scaled by
// scale[i] and translation position. Null position means none, null scale
// means unit scale.
void qMthRotateAngles(const Angles* a, const Vec3* position, const Vec3* scale);
// The rotation of those angles with zero translation.
void qMthMatrixFromAngles(Matrix34* out, float pitch, float heading, float roll);

// Points through the top, in place unless a destination is given; an
// identity top leaves them as they are (the "To" form copies).
void qMthRotatePoints(Vec3* pts, int count);
// p = p.R^T for records of 24 bytes (a Vec3 then 12 more bytes): rotates
// pts[0], pts[2], pts[4], ... (count of them).
void qMthRotatePointsInverse(Vec3* pts, int count);
void qMthRotatePointsTo(const Vec3* src, Vec3* dst, int count);
void qMthTransformPoints(Vec3* pts, int count);
// The eight corners of box (min x, min y, min z, max x, max y, max z) through
// m, in the scene graph's corner order: (min x, min y, max z),
// (max x, min y, max z), (max x, min y, min z), (min x, min y, min z), then
// the same four with max y.
void qMthTransformBox(const Matrix34* m, const float box[6], Vec3 out[8]);

// ----------------------------------------------------------------- camera

// The camera's node-to-world matrix with rows 1 and 2 negated (camera space
// has y down and z forward into the screen), and its inverse.
extern Matrix34 qMthCamera;
extern Matrix34 qMthInverseCamera;

void qMthSetCamera(const Matrix34* camera);
void qMthLoadCamera();         // top = qMthCamera
void qMthLoadInverseCamera();  // top = qMthInverseCamera
// out[i] = world height of the camera-space point pts[i].
void qMthViewDepths(const Vec3* pts, float* out, int count);
// top = below.INV: the object transform of the level below, seen from the camera.
void qMthFaceCamera();
// For objects that turn about y only: the level below turned about y from
// its own heading to the given one (keeping its place), seen from the camera.
void qMthFaceCameraYaw(float heading);
// For objects that turn towards the camera as a whole: the level below
// given the camera's orientation (keeping its place), seen from the camera.
void qMthFaceCameraAxis();

// ------------------------------------------------------------- projection

struct QMthProjection {
  float ox, oy;   // origin of the view
  float hw, hh;   // half width and height
  float fx, fy;   // projection factors
  float k1, k2;   // depth constants (k1: the hardware depth, near)
  float sx, sy;   // scales fx.hw and fy.hh
  float cx, cy;   // centre ox + hw and oy + hh
  float inv_fx, inv_fy, inv_sx, inv_sy;
  float camera_values[2];  // from qMthSetCameraValues, for the model code
};

extern QMthProjection qMthProjection;

void qMthSetProjection(float ox, float oy, float hw, float hh, float fx, float fy, float k1,
                       float k2);
void qMthGetProjectionScale(float* sx, float* sy);
// Camera space (z forward) to screen: x' = x.sx/z + cx, y' = y.sy/z + cy,
// z' = 1/z. Screen y grows downwards.
void qMthProjectPoints(const Vec3* src, Vec3* dst, int count);
// The same x' and y', with z' = k1/z.
void qMthProjectPointsDepth(const Vec3* src, Vec3* dst, int count);
// The inverse of qMthProjectPoints for points (x', y', 1/z).
void qMthUnprojectScreen(const Vec3* src, Vec3* dst, int count);
// qMthUnprojectScreen, then through qMthCamera into world space.
void qMthUnprojectPoints(const Vec3* src, Vec3* dst, int count);
void qMthSetCameraValues(float a, float b);

// ----------------------------------------------------- angles of matrices

// atan2(R[2][0], R[2][2]); 0 when both are 0.
float qMthMatrixHeading(const Matrix34* m);
// Pitch, heading and roll of a rotation; returns the heading.
float qMthMatrixToAngles(const Matrix34* m, Angles* out);

// Inverts the 3x3 part (Gauss-Jordan, partial pivoting). 0 and nothing
// written when singular; else 1, and with with_translation out.t = -m.t.R^-1
// (otherwise out.t is left as it was).
int qMthInvertMatrix(const Matrix34* m, Matrix34* out, int with_translation);
// Screen gradients of a value s over the triangle a, b, c (b the reference
// corner); both 0 for a degenerate triangle.
void qMthPlaneGradient(float* out_dx, float* out_dy, float xa, float ya, float xb, float yb,
                       float xc, float yc, float sa, float sb, float sc);
// Perspective-correct texturing set-up for a camera-space triangle with
// texture coordinates uv (u0, v0, u1, v1, u2, v2). With x, y the screen
// offsets from the projection centre: 1/z = plane_xy.(x, y) + plane_c,
// u/z = u_xy.(x, y) + u_c, v/z likewise.
void qMthTextureGradients(const Vec3 tri[3], const float uv[6], float plane_xy[2], float* plane_c,
                          float u_xy[2], float* u_c, float v_xy[2], float* v_c);

// ------------------------------------------------------------ quaternions
// Outputs may be the same object as an input. A unit q rotates v as
// q.v.q^-1; its matrix is the row-vector form of the same rotation.

void qMthQuatAdd(const Quaternion* a, const Quaternion* b, Quaternion* out);
void qMthQuatNegate(const Quaternion* a, Quaternion* out);
void qMthQuatScale(const Quaternion* a, Quaternion* out, float k);
float qMthQuatDot(const Quaternion* a, const Quaternion* b);
float qMthQuatNormSquared(const Quaternion* a);
void qMthQuatConjugate(const Quaternion* a, Quaternion* out);
// The Hamilton product a.b.
void qMthQuatMultiply(const Quaternion* a, const Quaternion* b, Quaternion* out);
// a.conj(b)
void qMthQuatMultiplyConjugate(const Quaternion* a, const Quaternion* b, Quaternion* out);
// a / approximate |a| (qMthFastSqrt), so only close to unit length.
void qMthQuatNormalize(const Quaternion* a, Quaternion* out);
// Pitch first, then heading.
void qMthQuatFromTwoAngles(Quaternion* out, float heading, float pitch);
// Heading first in the argument list; composes roll, pitch, heading as Angles does.
void qMthQuatFromAngles(Quaternion* out, float heading, float pitch, float roll);
// Writes the 3x3 part of a unit q; the translation is not written.
void qMthQuatToMatrix(const Quaternion* q, Matrix34* out);
void qMthQuatToAngles(const Quaternion* q, Angles* out);
// The rotation of v by a unit q.
void qMthQuatRotate(const Quaternion* q, const Vec3* v, Vec3* out);
void qMthQuatExp(const Vec3* v, Quaternion* out);
void qMthQuatLog(const Quaternion* q, Vec3* out);
void qMthQuatPower(const Quaternion* q, Quaternion* out, float t);
// The rotation that takes unit direction a to unit direction b; a half turn
// about the perpendicular of a for opposite directions.
void qMthQuatBetween(const Vec3* a, const Vec3* b, Quaternion* out);
// t exactly 0 gives a, exactly 1 gives b; the shorter arc; nearly equal
// quaternions interpolate linearly (not normalised).
void qMthQuatSlerp(const Quaternion* a, const Quaternion* b, float t, Quaternion* out);
