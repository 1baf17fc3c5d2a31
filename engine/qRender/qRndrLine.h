// The line walk shared by the 2D lines and the thick particle lines, and the
// clipping of wild coordinates to a box without walking what lies outside.
#pragma once
#include <cmath>
#include <cstdint>

// A box of pixels, both ends inclusive.
struct QRndrBox {
  int64_t left, top, right, bottom;
  bool empty() const { return left > right || top > bottom; }
  bool holds(int64_t x, int64_t y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// Truncation toward zero of a float that may be wild: not-a-number gives 0,
// and values no coordinate holds are held at +-2^40.
inline int64_t qRndrTruncate(float v) {
  constexpr float kLimit = 1099511627776.0f;  // 2^40
  if (!(v == v)) return 0;
  if (v > kLimit) return static_cast<int64_t>(kLimit);
  if (v < -kLimit) return -static_cast<int64_t>(kLimit);
  return static_cast<int64_t>(v);
}

// Walks the line from (x0, y0) to (x1, y1) the way the line routine steps
// it: along the major axis (x when |dx| > |dy|, else y), major + 1 pixels,
// the error starting at major >> 1, growing by minor per step and dropping
// by major, with a step along the minor axis, whenever it is greater than
// major. visit(k, x, y) gets step k (0 at the first end) of every pixel that
// lies in the box; the steps before the box are skipped in closed form, so
// the walk costs no more than the box is long.
template <class Visit>
void qRndrWalkLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1, const QRndrBox& box, Visit visit) {
  if (box.empty()) return;
  const int64_t dx = x1 - x0, dy = y1 - y0;
  const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  if (adx >= (int64_t{1} << 32) || ady >= (int64_t{1} << 32)) return;  // no 32-bit line is that long
  const bool x_major = adx > ady;
  const int64_t major = x_major ? adx : ady, minor = x_major ? ady : adx;
  const int64_t major_step = (x_major ? dx : dy) < 0 ? -1 : 1;
  const int64_t minor_step = (x_major ? dy : dx) < 0 ? -1 : 1;
  const int64_t major_start = x_major ? x0 : y0, minor_start = x_major ? y0 : x0;
  const int64_t major_lo = x_major ? box.left : box.top, major_hi = x_major ? box.right : box.bottom;
  const int64_t minor_lo = x_major ? box.top : box.left, minor_hi = x_major ? box.bottom : box.right;

  // The steps whose major coordinate lies in the box.
  int64_t first = major_step > 0 ? major_lo - major_start : major_start - major_hi;
  int64_t last = major_step > 0 ? major_hi - major_start : major_start - major_lo;
  if (first < 0) first = 0;
  if (last > major) last = major;
  if (first > last) return;

  // Minor steps taken in the first k steps: floor((e0 + k x minor - 1) /
  // major), none while that sum is 0; the error is what remains. Unsigned:
  // both factors are below 2^32 and the sum stays below 2^64.
  const uint64_t e0 = static_cast<uint64_t>(major) >> 1;
  uint64_t m = 0, e = e0;
  if (major > 0) {
    uint64_t a = e0 + static_cast<uint64_t>(first) * static_cast<uint64_t>(minor);
    m = a == 0 ? 0 : (a - 1) / static_cast<uint64_t>(major);
    e = a - m * static_cast<uint64_t>(major);
  }
  for (int64_t k = first; k <= last; ++k) {
    int64_t pm = minor_start + minor_step * static_cast<int64_t>(m);
    if (pm >= minor_lo && pm <= minor_hi) {
      int64_t pM = major_start + major_step * k;
      if (x_major) visit(k, pM, pm);
      else visit(k, pm, pM);
    } else if (minor_step > 0 ? pm > minor_hi : pm < minor_lo) {
      return;  // past the box for good
    }
    e += static_cast<uint64_t>(minor);
    if (e > static_cast<uint64_t>(major)) {
      e -= static_cast<uint64_t>(major);
      ++m;
    }
  }
}

// Cohen-Sutherland: moves both ends of the line along it onto the box,
// truncating toward zero; false when the line misses the box.
inline bool qRndrClipToBox(int64_t* x0, int64_t* y0, int64_t* x1, int64_t* y1, const QRndrBox& box) {
  if (box.empty()) return false;
  auto code = [&](int64_t x, int64_t y) {
    return (x < box.left ? 1 : 0) | (x > box.right ? 2 : 0) | (y < box.top ? 4 : 0) | (y > box.bottom ? 8 : 0);
  };
  int c0 = code(*x0, *y0), c1 = code(*x1, *y1);
  // Each pass puts one end on one more edge; four edges per end at most.
  for (int pass = 0; pass < 8; ++pass) {
    if (!(c0 | c1)) return true;
    if (c0 & c1) return false;
    const bool first = c0 != 0;
    const int c = first ? c0 : c1;
    const double ax = static_cast<double>(*x0), ay = static_cast<double>(*y0);
    const double bx = static_cast<double>(*x1), by = static_cast<double>(*y1);
    double x = 0.0, y = 0.0;
    if (c & 1) {
      x = static_cast<double>(box.left);
      y = ay + (by - ay) * (x - ax) / (bx - ax);
    } else if (c & 2) {
      x = static_cast<double>(box.right);
      y = ay + (by - ay) * (x - ax) / (bx - ax);
    } else if (c & 4) {
      y = static_cast<double>(box.top);
      x = ax + (bx - ax) * (y - ay) / (by - ay);
    } else {
      y = static_cast<double>(box.bottom);
      x = ax + (bx - ax) * (y - ay) / (by - ay);
    }
    const int64_t nx = static_cast<int64_t>(std::trunc(x)), ny = static_cast<int64_t>(std::trunc(y));
    if (first) {
      *x0 = nx;
      *y0 = ny;
      c0 = code(nx, ny);
    } else {
      *x1 = nx;
      *y1 = ny;
      c1 = code(nx, ny);
    }
  }
  return !(c0 | c1);
}
