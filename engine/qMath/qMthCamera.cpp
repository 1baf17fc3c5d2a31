// The stored camera and its inverse, the perspective projection and the
// screen gradients of the rasterisers.
#include <cmath>

#include "qMath/qMthInternal.h"

// Keeps the current camera, its inverse and the projection constants as globals, and uses them to
// move points between camera space, the screen and the space the camera is placed in. Both
// matrices are set together by qMthSetCamera, while qMthSetProjection precomputes the scales,
// centre and reciprocals, so it has to run before points are projected or unprojected or texture
// gradients taken. Points are row vectors, multiplied by the rows of r before t is added. The
// gradient functions turn a triangle into values that vary linearly across the screen.
Matrix34 qMthCamera = {{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
                       {0.0f, 0.0f, 0.0f}};
Matrix34 qMthInverseCamera = qMthCamera;
QMthProjection qMthProjection = {};

void qMthSetCamera(const Matrix34* camera) {
  Matrix34 cam = *camera;
  for (int i = 1; i < 3; ++i)
    for (int j = 0; j < 3; ++j) cam.r[i][j] = -cam.r[i][j];
  Matrix34 inv;
  // The transpose is the inverse only while the camera's rows are perpendicular and of unit
  // length, so a scaled camera must not be passed in.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) inv.r[i][j] = cam.r[j][i];
  inv.t = {0.0f, 0.0f, 0.0f};
  // With inv.t still zero this only turns cam.t; its negation makes the inverse take the camera's
  // position to the origin.
  Vec3 t = qMthTransformPoint(inv, cam.t);
  inv.t = {-t.x, -t.y, -t.z};
  qMthCamera = cam;
  qMthInverseCamera = inv;
}

void qMthLoadCamera() { qMthLoadMatrix(&qMthCamera); }

void qMthLoadInverseCamera() { qMthLoadMatrix(&qMthInverseCamera); }

void qMthViewDepths(const Vec3* pts, float* out, int count) {
  const Matrix34& c = qMthCamera;
  for (int i = 0; i < count; ++i)
    out[i] = pts[i].x * c.r[0][1] + pts[i].y * c.r[1][1] + pts[i].z * c.r[2][1] + c.t.y;
}

void qMthSetProjection(float ox, float oy, float hw, float hh, float fx, float fy, float k1,
                       float k2) {
  QMthProjection& p = qMthProjection;
  p.ox = ox;
  p.oy = oy;
  p.hw = hw;
  p.hh = hh;
  p.fx = fx;
  p.fy = fy;
  p.k1 = k1;
  p.k2 = k2;
  p.sx = fx * hw;
  p.sy = fy * hh;
  p.cx = ox + hw;
  p.cy = oy + hh;
  p.inv_fx = 1.0f / fx;
  p.inv_fy = 1.0f / fy;
  p.inv_sx = 1.0f / p.sx;
  p.inv_sy = 1.0f / p.sy;
}

void qMthGetProjectionScale(float* sx, float* sy) {
  *sx = qMthProjection.sx;
  *sy = qMthProjection.sy;
}

// Screen x and y of camera-space points, z' = depth / z.
static void Project(const Vec3* src, Vec3* dst, int count, float depth) {
  const QMthProjection& p = qMthProjection;
  for (int i = 0; i < count; ++i) {
    // The copy lets src and dst be the same array.
    Vec3 s = src[i];
    float w = 1.0f / s.z;
    dst[i] = {s.x * p.sx * w + p.cx, s.y * p.sy * w + p.cy, depth * w};
  }
}

void qMthProjectPoints(const Vec3* src, Vec3* dst, int count) { Project(src, dst, count, 1.0f); }

void qMthProjectPointsDepth(const Vec3* src, Vec3* dst, int count) {
  Project(src, dst, count, qMthProjection.k1);
}

void qMthUnprojectScreen(const Vec3* src, Vec3* dst, int count) {
  const QMthProjection& p = qMthProjection;
  for (int i = 0; i < count; ++i) {
    Vec3 s = src[i];
    // Expects s.z to hold 1 / z, as qMthProjectPoints leaves it. With sx = cx = 320, a point with
    // x = 1, z = 2 projects to x = 480, z = 0.5, and comes back as (480 - 320) / 320 * 2 = 1.
    float z = 1.0f / s.z;
    dst[i] = {(s.x - p.cx) * p.inv_sx * z, (s.y - p.cy) * p.inv_sy * z, z};
  }
}

void qMthUnprojectPoints(const Vec3* src, Vec3* dst, int count) {
  qMthUnprojectScreen(src, dst, count);
  for (int i = 0; i < count; ++i) dst[i] = qMthTransformPoint(qMthCamera, dst[i]);
}

void qMthSetCameraValues(float a, float b) {
  qMthProjection.camera_values[0] = a;
  qMthProjection.camera_values[1] = b;
}

void qMthPlaneGradient(float* out_dx, float* out_dy, float xa, float ya, float xb, float yb,
                       float xc, float yc, float sa, float sb, float sc) {
  float p = xa - xb, q = ya - yb, r = xc - xb, u = yc - yb;
  float D = u * p - r * q;
  // D is twice the signed screen area, so corners on one line give zero gradients instead of a
  // division by zero.
  if (D == 0.0f) {
    *out_dx = 0.0f;
    *out_dy = 0.0f;
    return;
  }
  float da = sa - sb, dc = sc - sb;
  *out_dx = -(q * dc - u * da) / D;
  *out_dy = -(r * da - p * dc) / D;
}

// The 3D gradient g of a value over the plane of edges e1, e2 whose changes
// along them are d1, d2; false for a degenerate triangle.
static bool PlaneGradient3D(const Vec3& e1, const Vec3& e2, float d1, float d2, Vec3* g) {
  float g11 = qMthVecDot(e1, e1), g12 = qMthVecDot(e1, e2), g22 = qMthVecDot(e2, e2);
  // This equals the squared length of e1 x e2. The solved a and b give the one gradient lying in
  // the plane with g.e1 = d1 and g.e2 = d2.
  float det = g11 * g22 - g12 * g12;
  if (det == 0.0f) return false;
  float a = (d1 * g22 - d2 * g12) / det;
  float b = (d2 * g11 - d1 * g12) / det;
  *g = {a * e1.x + b * e2.x, a * e1.y + b * e2.y, a * e1.z + b * e2.z};
  return true;
}

void qMthTextureGradients(const Vec3 tri[3], const float uv[6], float plane_xy[2], float* plane_c,
                          float u_xy[2], float* u_c, float v_xy[2], float* v_c) {
  const QMthProjection& pr = qMthProjection;
  Vec3 e1 = {tri[1].x - tri[0].x, tri[1].y - tri[0].y, tri[1].z - tri[0].z};
  Vec3 e2 = {tri[2].x - tri[0].x, tri[2].y - tri[0].y, tri[2].z - tri[0].z};
  Vec3 n = qMthVecCross(e1, e2);
  float d = qMthVecDot(n, tri[0]);
  if (d == 0.0f) {
    // A plane through the eye is seen edge-on.
    plane_xy[0] = plane_xy[1] = 0.0f;
    *plane_c = 1000.0f;
  } else {
    // On the plane n.P = d, 1 / z is linear in screen offsets from (cx, cy): plane_xy holds its
    // slopes and plane_c its value at the centre. A triangle facing the eye at z = 2 gives slopes
    // 0 and plane_c 0.5.
    plane_xy[0] = n.x / (d * pr.sx);
    plane_xy[1] = n.y / (d * pr.sy);
    *plane_c = n.z / d;
  }
  float* xy[2] = {u_xy, v_xy};
  float* c[2] = {u_c, v_c};
  for (int k = 0; k < 2; ++k) {
    float s0 = uv[k], s1 = uv[2 + k], s2 = uv[4 + k];
    Vec3 g;
    if (!PlaneGradient3D(e1, e2, s1 - s0, s2 - s0, &g)) {
      xy[k][0] = xy[k][1] = 0.0f;
      *c[k] = 0.0f;
      continue;
    }
    // The value at P is g.P + k0. Dividing by z makes it linear on screen, so the outputs describe
    // u / z and v / z, and dividing by the interpolated 1 / z recovers u and v.
    float k0 = s0 - qMthVecDot(g, tri[0]);
    xy[k][0] = g.x / pr.sx + k0 * plane_xy[0];
    xy[k][1] = g.y / pr.sy + k0 * plane_xy[1];
    *c[k] = g.z + k0 * *plane_c;
  }
}
