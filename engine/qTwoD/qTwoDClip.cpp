// The clip box and the segment clipping against it, one axis at a time.
#include "qTwoD/qTwoDClip.h"

namespace {

QTwoDClipBox g_box = {};

float& axis(Vec3& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }
float axis(const Vec3& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

// p onto the plane axis i = to, the other coordinates following the segment
// towards q. Only called for a p outside the range that q is not beyond on
// the same side, so the two never share the value and nothing divides by 0.
void moveOnto(Vec3& p, const Vec3& q, int i, float to) {
  const float t = (to - axis(p, i)) / (axis(q, i) - axis(p, i));
  for (int k = 0; k < 3; ++k)
    if (k != i) axis(p, k) += t * (axis(q, k) - axis(p, k));
  axis(p, i) = to;
}

int clipAxis(Vec3& a, Vec3& b, int i, float lo, float hi, int& moved_a, int& moved_b) {
  if ((axis(a, i) > hi && axis(b, i) > hi) || (axis(a, i) < lo && axis(b, i) < lo)) {
    moved_a = moved_b = 1;
    return 0;
  }
  if (axis(a, i) > hi) {
    moveOnto(a, b, i, hi);
    moved_a = 1;
  } else if (axis(a, i) < lo) {
    moveOnto(a, b, i, lo);
    moved_a = 1;
  }
  if (axis(b, i) < lo) {
    moveOnto(b, a, i, lo);
    moved_b = 1;
  } else if (axis(b, i) > hi) {
    moveOnto(b, a, i, hi);
    moved_b = 1;
  }
  return 1;
}

}  // namespace

void qTwoDSetClipRect(const Vec3* min, const Vec3* max) {
  if (!min || !max) return;
  g_box.min = *min;
  g_box.max = *max;
  g_box.min_x = static_cast<int32_t>(min->x);
  g_box.min_y = static_cast<int32_t>(min->y);
  g_box.max_x = static_cast<int32_t>(max->x);
  g_box.max_y = static_cast<int32_t>(max->y);
}

const QTwoDClipBox* qTwoDGetClipBox() { return &g_box; }

int qTwoDClipLine(Vec3* a, Vec3* b, int* moved_a, int* moved_b) {
  int ma = 0, mb = 0, r = 0;
  if (a && b)
    r = clipAxis(*a, *b, 0, g_box.min.x, g_box.max.x, ma, mb) &&
        clipAxis(*a, *b, 1, g_box.min.y, g_box.max.y, ma, mb);
  if (moved_a) *moved_a = ma;
  if (moved_b) *moved_b = mb;
  return r;
}

int qTwoDClipSegmentZ(Vec3* a, Vec3* b) {
  if (!a || !b) return 0;
  int ma = 0, mb = 0;
  return clipAxis(*a, *b, 2, g_box.min.z, g_box.max.z, ma, mb);
}
