// The view set-up of the model drawing: window bounds and projection, the
// frustum planes and the sphere tests, and the head-up display's projection
// helpers.
#include <algorithm>
#include <cmath>

#include "qClass/kwCamera.h"
#include "qClass/kwWindow.h"
#include "qMath/qMath.h"
#include "qMath/qMthBound.h"
#include "qModel/kModel.h"
#include "qRender/qRender.h"
#include "qVideo/qVideo.h"

namespace {

constexpr KModView startView() {
  KModView v{};
  v.clip.max = {320.0f, 200.0f, 0.0f};
  v.clip.x_limit = 319.0f;
  v.clip.y_limit = 199.0f;
  v.reject_area2 = 4.0f;
  return v;
}

// A world point in camera space (z forward, y down), through the inverse
// camera on a level of its own.
Vec3 toCamera(const Vec3& world) {
  Matrix34 level;
  qMthPush(&level);
  qMthLoadInverseCamera();
  Vec3 p = world;
  qMthTransformPoints(&p, 1);
  qMthPop();
  return p;
}

bool windowAnswers(Node* window) {
  return window && window->class_type == KW_CLASS_WINDOW && window->class_data;
}

float nearDistance() { return kModView.clip.min.z; }

// Where a point behind the near plane goes: on the bottom edge, its x
// squeezed from -5000..5000 across the view.
void placeBehind(Vec3 p, Vec3* screen) {
  float n = nearDistance();
  p.z = p.z >= -n ? n : -p.z;
  qMthProjectPoints(&p, screen, 1);
  float x = screen->x < -5000.0f ? -5000.0f : (screen->x > 5000.0f ? 5000.0f : screen->x);
  const KModView& v = kModView;
  screen->x = v.point_min_x + (x + 5000.0f) / (10000.0f / (v.clip.x_limit - v.point_min_x));
}

// The edge codes of a projected point clamped into the point box: x code,
// y code.
void clampToView(Vec3* s, int* x_code, int* y_code) {
  const KModView& v = kModView;
  *x_code = *y_code = 0;
  if (s->x < v.point_min_x) {
    s->x = v.point_min_x;
    *x_code = 1;
  } else if (s->x > v.point_max_x) {
    s->x = v.point_max_x;
    *x_code = 2;
  }
  if (s->y < v.point_min_y) {
    s->y = v.point_min_y;
    *y_code = 4;
  } else if (s->y >= v.point_max_y) {
    s->y = v.point_max_y - 1.0f;
    *y_code = 8;
  }
}

// 0 in front of the near plane (x and y codes through the out parameters),
// else 8 with the point placed on the bottom edge.
int projectClamped(const Vec3* world, Vec3* screen, int* x_code, int* y_code) {
  Vec3 p = toCamera(*world);
  if (!(p.z > nearDistance())) {
    placeBehind(p, screen);
    screen->y = kModView.point_max_y;
    return 8;
  }
  qMthProjectPoints(&p, screen, 1);
  clampToView(screen, x_code, y_code);
  return 0;
}

bool inPointBox(const Vec3& s) {
  const KModView& v = kModView;
  return s.x >= v.point_min_x && s.x <= v.point_max_x && s.y >= v.point_min_y && s.y <= v.point_max_y;
}

}  // namespace

// The start values hold from program start, before kModInit.
KModView kModView = startView();
KModInset kModInset;
int32_t kModInsetEnabled = 0;
float kModBfeTolerance = 0.005f;

void kModResetView() {
  kModView = startView();
  kModInset = KModInset{};
  kModInsetEnabled = 0;
  kModBfeTolerance = 0.005f;
}

void kModSetView(Camera* camera) {
  KModView& v = kModView;
  v.camera = camera;
  if (!camera) return;
  v.clip.min.z = camera->near_clip;
  v.clip.max.z = camera->far_clip;
  int x0 = 0, y0 = 0, w = 0, h = 0;
  if (!windowAnswers(camera->window) || kwWindowGetOrigin(camera->window, &x0, &y0) != KW_OK) x0 = y0 = 0;
  if (!windowAnswers(camera->window) || kwWindowGetResolution(camera->window, &w, &h) != KW_OK) {
    w = qVidGetBackWidth();
    h = qVidGetBackHeight();
  }
  float fx0 = static_cast<float>(x0), fy0 = static_cast<float>(y0);
  float X1 = static_cast<float>(x0 + w), Y1 = static_cast<float>(y0 + h);
  if (!qVidHardwareMode) {
    // Pixel centres sit at + 0.5; the reject bounds reach one pixel beyond
    // the clip bounds.
    v.clip.min.x = fx0 + 0.5f - 0.999f;
    v.clip.min.y = fy0 + 0.5f - 0.999f;
    v.clip.max.x = X1 + 1.499f;
    v.clip.max.y = Y1 + 1.499f;
    v.clip.x_limit = X1 + 0.5f - 0.001f;
    v.clip.y_limit = Y1 + 0.5f - 0.001f;
  } else {
    v.clip.min.x = fx0;
    v.clip.min.y = fy0;
    v.clip.max.x = v.clip.x_limit = X1 + 0.001f;
    v.clip.max.y = v.clip.y_limit = Y1 + 0.001f;
  }
  v.point_min_x = fx0;
  v.point_min_y = fy0;
  v.point_max_x = X1 - 0.001f;
  v.point_max_y = Y1 - 0.001f;
  qMthSetProjection(fx0, fy0, static_cast<float>(w) / 2.0f, static_cast<float>(h) / 2.0f,
                    camera->inv_tan_half_fov[0], camera->inv_tan_half_fov[1], camera->near_clip,
                    camera->far_clip);
  qMthSetCameraValues(camera->fov[0], camera->fov[1]);
}

void kModSetFrustum(Camera* camera) {
  if (!camera) return;
  float a = camera->half_fov[0], b = camera->half_fov[1];
  float ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
  Vec3* n = camera->frustum.view_normal;
  n[0] = {ca, 0.0f, -sa};
  n[1] = {-ca, 0.0f, -sa};
  n[2] = {0.0f, -cb, -sb};
  n[3] = {0.0f, cb, -sb};
  n[4] = {0.0f, 0.0f, -1.0f};
  n[5] = {0.0f, 0.0f, 1.0f};
}

void kModTransformFrustum(Camera* camera) {
  if (!camera) return;
  const float(*r)[3] = camera->mtw_matrix.r;
  for (int i = 0; i < KW_FRUSTUM_PLANES; ++i) {
    const Vec3& n = camera->frustum.view_normal[i];
    camera->frustum.world_normal[i] = {n.x * r[0][0] + n.y * r[1][0] + n.z * r[2][0],
                                       n.x * r[0][1] + n.y * r[1][1] + n.z * r[2][1],
                                       n.x * r[0][2] + n.y * r[1][2] + n.z * r[2][2]};
  }
}

uint32_t kModSphereInFrustum(const Vec3* centre, uint32_t* flags, float r) {
  const Camera* cam = kModView.camera;
  uint32_t asked = *flags;
  // Without a view nothing can be ruled out: every asked plane is crossed.
  if (!cam) return 0;
  *flags = 0;
  const Vec3* n = cam->frustum.world_normal;
  // d >= r inside, -r < d < r crossing, d <= -r outside.
  auto test = [&](uint32_t bit, float d) {
    if (d <= -r) return bit;
    if (d < r) *flags |= bit;
    return 0u;
  };
  if (asked & KMOD_PLANE_NEAR)
    if (uint32_t out = test(KMOD_PLANE_NEAR, qMthVecDot(qMthVecSub(*centre, cam->near_point), n[4]))) return out;
  Vec3 v = qMthVecSub(*centre, cam->world_translate);
  for (int i = 0; i < 4; ++i) {
    uint32_t bit = 1u << i;
    if (asked & bit)
      if (uint32_t out = test(bit, qMthVecDot(v, n[i]))) return out;
  }
  if (asked & KMOD_PLANE_FAR)
    if (uint32_t out = test(KMOD_PLANE_FAR, qMthVecDot(qMthVecSub(*centre, cam->far_point), n[5]))) return out;
  return 0;
}

int kModHseTestSphere(const Vec3* centre, float r) {
  if (qVidHardwareMode) return 1;
  const KModClipBox& box = kModView.clip;
  Vec3 c = toCamera(*centre);
  float zn = c.z - r;
  if (zn <= 0.0001f) return 1;
  Vec3 s;
  qMthProjectPoints(&c, &s, 1);
  // Held so that centre +- radius still fits an int: the sphere comes from a file.
  constexpr int kHold = 1 << 28;
  int R = qMthBoundedInt(qMthProjection.sx * r / zn, kHold);
  if (R < 1) return 0;
  int cx = qMthBoundedInt(s.x, kHold);
  int left = cx - R, right = cx + R;
  if (static_cast<float>(left) >= box.max.x || static_cast<float>(right) < box.min.x) return 0;
  int cy = qMthBoundedInt(s.y, kHold);
  int top = cy - R, bottom = cy + R;
  if (static_cast<float>(top) > box.max.y - 2.0f || static_cast<float>(bottom) <= box.min.y) return 0;
  int x0 = std::max(left, static_cast<int>(box.min.x));
  int x1 = std::min(right, static_cast<int>(box.max.x - 2.0f));
  int first = std::max(top, static_cast<int>(box.min.y + 1.0f));
  int last = std::min(bottom, static_cast<int>(box.max.y - 2.0f));
  if (x0 > x1 || first > last) return 0;  // nothing of it on the view's rows and columns
  float depth = 1.0f / zn;  // the sphere's nearest point
  auto probe = [&](int row) {
    QRndrSpan* span = qRndrHsePending();
    span->x0 = x0;  // the test may move the start
    span->x1 = x1;
    span->z0 = span->z1 = depth;
    span->dz = 0.0f;
    int visible = 0;
    qRndrHseTest(row, &visible);
    return visible != 0;
  };
  if (probe(first) || probe(last)) return 1;
  if (last - first <= 1) return 0;
  int mid = first + (last - first) / 2;
  if (probe(mid)) return 1;
  for (int row = mid - 8; row > first; row -= 8)
    if (probe(row)) return 1;
  for (int row = mid + 8; row < last; row += 8)
    if (probe(row)) return 1;
  return 0;
}

void kModSetSmallPolygonReject(float area) { kModView.reject_area2 = 2.0f * area; }
void kModSetBFETolerance(float tolerance) { kModBfeTolerance = tolerance; }
float kModGetBFETolerance() { return kModBfeTolerance; }

void kModGetScreenClip(Vec3* min, Vec3* max) {
  if (min) *min = kModView.clip.min;
  if (max) *max = kModView.clip.max;
}

int kModProjectToEdge(const Vec3* world, Vec3* screen) {
  int x_code, y_code;
  if (int behind = projectClamped(world, screen, &x_code, &y_code)) return behind;
  return y_code ? y_code : x_code;
}

int kModProjectToEdges(const Vec3* world, Vec3* screen) {
  int x_code, y_code;
  if (int behind = projectClamped(world, screen, &x_code, &y_code)) return behind;
  return x_code + y_code;
}

int kModProjectPoints(const Vec3* world, Vec3* screen, int count) {
  const KModView& v = kModView;
  int codes = 0;
  for (int i = 0; i < count; ++i) {
    Vec3 p = toCamera(world[i]);
    Vec3& s = screen[i];
    if (!(p.z > nearDistance())) {
      placeBehind(p, &s);
      s.y = v.point_min_y;
      codes |= 8;
      continue;
    }
    qMthProjectPoints(&p, &s, 1);
    if (s.x < v.point_min_x) codes |= 1;
    if (s.x > v.point_max_x) codes |= 2;
    if (s.y < v.point_min_y) codes |= 4;
    if (s.y > v.point_max_y) codes |= 8;
  }
  return codes;
}

int kModUnprojectScreenPoint(Vec3* screen, Vec3* world) {
  if (!inPointBox(*screen)) return 1;
  float depth = 0.0f;
  qRndrHseDepthAt(static_cast<int>(screen->x), static_cast<int>(screen->y), &depth);
  if (!(depth > 0.0f)) return 1;  // no depth to go back from
  screen->z = depth;
  qMthUnprojectPoints(screen, world, 1);
  return 0;
}

int kModMapScreenPoint(Vec3* screen) {
  if (!kModInsetEnabled) return inPointBox(*screen) ? 1 : 0;
  Vec3 keep = kModPolyScreen[0];
  kModPolyScreen[0] = *screen;
  int inside = kModScreenRejectTest(&kModInset.clip, 1);
  kModPolyScreen[0] = keep;
  if (!inside) return 0;
  screen->x = screen->x * kModInset.scale_x + kModInset.offset_x;
  screen->y = screen->y * kModInset.scale_y + kModInset.offset_y;
  return 1;
}
