// The working polygon and its one Sutherland-Hodgman clipper: the camera-
// space pass (far reject, near cut) and the screen pass (four edges), each
// told once and instantiated per vertex format.
#include "qModel/kModel.h"

Vec3 kModPolyCamera[KMOD_MAX_POLY_VERTICES];
Vec3 kModPolyScreen[KMOD_MAX_POLY_VERTICES];
QVidUV kModPolyUV[KMOD_MAX_POLY_VERTICES];
float kModShadeA[KMOD_MAX_POLY_VERTICES];
float kModShadeB[KMOD_MAX_POLY_VERTICES];
float kModShadeC[KMOD_MAX_POLY_VERTICES];

namespace {

// What travels with a vertex besides its position.
enum : unsigned { CARRY_UV = 1, CARRY_SHADE = 2, CARRY_SHADE3 = 4 };

// Position (x, y, z or x, y, w), then u, v and the three shades.
struct ClipVertex {
  float p[3];
  float a[5];
};

struct ClipPolygon {
  ClipVertex v[KMOD_MAX_POLY_VERTICES];
  int n;
};

template <unsigned carry>
void gather(const Vec3* pos, int n, ClipPolygon* out) {
  for (int i = 0; i < n; ++i) {
    ClipVertex& c = out->v[i];
    c.p[0] = pos[i].x;
    c.p[1] = pos[i].y;
    c.p[2] = pos[i].z;
    if (carry & CARRY_UV) {
      c.a[0] = kModPolyUV[i].u;
      c.a[1] = kModPolyUV[i].v;
    }
    if (carry & (CARRY_SHADE | CARRY_SHADE3)) c.a[2] = kModShadeA[i];
    if (carry & CARRY_SHADE3) {
      c.a[3] = kModShadeB[i];
      c.a[4] = kModShadeC[i];
    }
  }
  out->n = n;
}

template <unsigned carry>
void scatter(const ClipPolygon& in, Vec3* pos) {
  for (int i = 0; i < in.n; ++i) {
    const ClipVertex& c = in.v[i];
    pos[i] = {c.p[0], c.p[1], c.p[2]};
    if (carry & CARRY_UV) kModPolyUV[i] = {c.a[0], c.a[1]};
    if (carry & (CARRY_SHADE | CARRY_SHADE3)) kModShadeA[i] = c.a[2];
    if (carry & CARRY_SHADE3) {
      kModShadeB[i] = c.a[3];
      kModShadeC[i] = c.a[4];
    }
  }
}

// One plane: a vertex is inside when p[axis] >= value, or (below) when
// p[axis] < value. False when the output would not fit the arrays, which a
// convex polygon never reaches.
template <unsigned carry>
bool clipPlane(const ClipPolygon& in, ClipPolygon* out, int axis, float value, bool below) {
  auto inside = [&](const ClipVertex& v) { return below ? v.p[axis] < value : v.p[axis] >= value; };
  auto emit = [&](const ClipVertex& v) {
    if (out->n == KMOD_MAX_POLY_VERTICES) return false;
    out->v[out->n++] = v;
    return true;
  };
  auto crossing = [&](const ClipVertex& p, const ClipVertex& c) {
    float t = (value - p.p[axis]) / (c.p[axis] - p.p[axis]);
    ClipVertex x = p;
    for (int k = 0; k < 3; ++k) x.p[k] = p.p[k] + t * (c.p[k] - p.p[k]);
    x.p[axis] = value;
    if (carry & CARRY_UV)
      for (int k = 0; k < 2; ++k) x.a[k] = p.a[k] + t * (c.a[k] - p.a[k]);
    if (carry & (CARRY_SHADE | CARRY_SHADE3)) x.a[2] = p.a[2] + t * (c.a[2] - p.a[2]);
    if (carry & CARRY_SHADE3)
      for (int k = 3; k < 5; ++k) x.a[k] = p.a[k] + t * (c.a[k] - p.a[k]);
    return x;
  };
  out->n = 0;
  for (int i = 0; i < in.n; ++i) {
    const ClipVertex& p = in.v[i == 0 ? in.n - 1 : i - 1];
    const ClipVertex& c = in.v[i];
    bool p_in = inside(p), c_in = inside(c);
    if (p_in != c_in && !emit(crossing(p, c))) return false;
    if (c_in && !emit(c)) return false;
  }
  return true;
}

template <unsigned carry>
int clipNearFar(const KModClipBox* box, int* count) {
  int n = *count;
  if (n > KMOD_MAX_POLY_VERTICES) return 0;
  const Vec3* v = kModPolyCamera;
  // The far plane only rejects: a polygon with any vertex nearer goes on
  // whole, far part included.
  if (box->flags & KMOD_PLANE_FAR) {
    int i = 0;
    while (i < n && v[i].z >= box->max.z) ++i;
    if (i == n) return 0;
  }
  if (!(box->flags & KMOD_PLANE_NEAR)) return 1;
  int i = 0;
  while (i < n && v[i].z >= box->min.z) ++i;
  if (i == n) return n >= 3;
  ClipPolygon in, out;
  gather<carry>(v, n, &in);
  if (!clipPlane<carry>(in, &out, 2, box->min.z, false) || out.n < 3) return 0;
  scatter<carry>(out, kModPolyCamera);
  *count = out.n;
  return 1;
}

bool outsideEdge(const KModClipBox* box, const Vec3& v, int edge) {
  switch (edge) {
    case 0: return !(v.x >= box->min.x);
    case 1: return !(v.x < box->x_limit);
    case 2: return !(v.y >= box->min.y);
    default: return !(v.y < box->y_limit);
  }
}

template <unsigned carry>
int clipScreen(const KModClipBox* box, int* count) {
  int n = *count;
  if (n > KMOD_MAX_POLY_VERTICES) return 0;
  uint32_t edges = box->flags & KMOD_PLANES_SCREEN;
  bool touched = false;
  for (int i = 0; i < n && !touched; ++i)
    for (int e = 0; e < 4 && !touched; ++e) touched = (edges >> e & 1) && outsideEdge(box, kModPolyScreen[i], e);
  if (!touched) return n >= 3;
  ClipPolygon buffers[2];
  int cur = 0;
  gather<carry>(kModPolyScreen, n, &buffers[cur]);
  const float value[4] = {box->min.x, box->x_limit, box->min.y, box->y_limit};
  for (int e = 0; e < 4; ++e) {
    if (!(edges >> e & 1)) continue;
    if (!clipPlane<carry>(buffers[cur], &buffers[1 - cur], e / 2, value[e], e & 1)) return 0;
    cur = 1 - cur;
    if (buffers[cur].n < 3) return 0;
  }
  scatter<carry>(buffers[cur], kModPolyScreen);
  *count = buffers[cur].n;
  return 1;
}

}  // namespace

int kModClipNearFar(const KModClipBox* box, int* count) { return clipNearFar<0>(box, count); }
int kModClipNearFarShade3(const KModClipBox* box, int* count) { return clipNearFar<CARRY_SHADE3>(box, count); }
int kModClipNearFarUV(const KModClipBox* box, int* count) { return clipNearFar<CARRY_UV>(box, count); }
int kModClipNearFarUVShade(const KModClipBox* box, int* count) {
  return clipNearFar<CARRY_UV | CARRY_SHADE>(box, count);
}
int kModClipNearFarUVShade3(const KModClipBox* box, int* count) {
  return clipNearFar<CARRY_UV | CARRY_SHADE3>(box, count);
}

// The software path does not read w after the clip (its depth comes from
// the gradient triangle) but gets it right anyway, so kModClipScreen and
// kModClipScreenW are one.
int kModClipScreen(const KModClipBox* box, int* count) { return clipScreen<0>(box, count); }
int kModClipScreenShade(const KModClipBox* box, int* count) { return clipScreen<CARRY_SHADE>(box, count); }
int kModClipScreenW(const KModClipBox* box, int* count) { return clipScreen<0>(box, count); }
int kModClipScreenWShade3(const KModClipBox* box, int* count) { return clipScreen<CARRY_SHADE3>(box, count); }
int kModClipScreenWUV(const KModClipBox* box, int* count) { return clipScreen<CARRY_UV>(box, count); }
int kModClipScreenWUVShade3(const KModClipBox* box, int* count) {
  return clipScreen<CARRY_UV | CARRY_SHADE3>(box, count);
}

int kModScreenRejectTest(const KModClipBox* box, int count) {
  uint32_t edges = box->flags & KMOD_PLANES_SCREEN;
  const Vec3* v = kModPolyScreen;
  auto allOutside = [&](auto outside) {
    for (int i = 0; i < count; ++i)
      if (!outside(v[i])) return false;
    return true;
  };
  if ((edges & KMOD_PLANE_LEFT) && allOutside([&](const Vec3& p) { return p.x < box->min.x; })) return 0;
  if ((edges & KMOD_PLANE_RIGHT) && allOutside([&](const Vec3& p) { return p.x >= box->max.x; })) return 0;
  if ((edges & KMOD_PLANE_TOP) && allOutside([&](const Vec3& p) { return p.y < box->min.y; })) return 0;
  if ((edges & KMOD_PLANE_BOTTOM) && allOutside([&](const Vec3& p) { return p.y >= box->max.y; })) return 0;
  return 1;
}
