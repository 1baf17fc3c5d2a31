// The 2D primitives drawn straight into the render target (pixels, lines,
// dashed and clipped lines, circles, filled polygons), the window clip
// polygons that pre-occupy the span buffer, and the drawing of one light
// point. HUD and screen layouts are data, so everything is clipped to the
// target, and wild coordinates cost no more than what is visible.
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "qError/qError.h"
#include "qRender/qRndrDisc.h"
#include "qRender/qRndrInternal.h"
#include "qRender/qRndrLine.h"
#include "qRender/qRndrScan.h"

namespace {

QRndrState& S = qRndrState;

bool drawable() { return S.pixels && S.bytes_per_pixel == 2 && S.clip_width > 0 && S.clip_height > 0; }

QRndrBox targetBox() { return QRndrBox{0, 0, int64_t{S.clip_width} - 1, int64_t{S.clip_height} - 1}; }

uint16_t* pixelAt(int64_t x, int64_t y) {
  return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(S.pixels) + y * S.pitch) + x;
}

// The part of an inclusive rectangle inside the target.
QRndrBox withinTarget(const QVidRect& r) {
  QRndrBox t = targetBox();
  return QRndrBox{std::max<int64_t>(r.left, t.left), std::max<int64_t>(r.top, t.top),
                  std::min<int64_t>(r.right, t.right), std::min<int64_t>(r.bottom, t.bottom)};
}

// Steps k of a dashed line that are drawn: runs of n + 1 steps, drawing first.
struct Dashes {
  int64_t run;  // n + 1; 0 for a solid line
  bool drawn(int64_t k) const { return run == 0 || (k / run) % 2 == 0; }
};

void drawLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1, const QRndrBox& box, uint32_t colour,
              Dashes dashes) {
  qRndrWalkLine(x0, y0, x1, y1, box, [&](int64_t k, int64_t x, int64_t y) {
    if (dashes.drawn(k)) *pixelAt(x, y) = static_cast<uint16_t>(colour);
  });
}

int32_t toInt32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The polygon's vertices without repeats: a vertex at the x and y of the
// one kept before it goes, and so does a last one equal to the first.
// False when fewer than 3 are left.
bool cleanPolygon(const Vec3* vertices, int count, QRndrScreenVertex* out, int* kept) {
  int n = 0;
  for (int i = 0; i < count; ++i) {
    const Vec3& v = vertices[i];
    if (n > 0 && v.x == out[n - 1].x && v.y == out[n - 1].y) continue;
    out[n++] = QRndrScreenVertex{v.x, v.y, v.z};
  }
  if (n > 1 && out[n - 1].x == out[0].x && out[n - 1].y == out[0].y) --n;
  *kept = n;
  return n >= 3;
}

// ---- Circle ----

// floor(sqrt(v)) for 0 <= v < 2^62.
int64_t isqrt(int64_t v) {
  int64_t r = static_cast<int64_t>(std::sqrt(static_cast<double>(v)));
  while (r > 0 && r * r > v) --r;
  while ((r + 1) * (r + 1) <= v) ++r;
  return r;
}

// The midpoint walk's y at x, for an x it reaches before its end: the
// smallest y with x^2 + y^2 + y >= r^2.
int64_t circleY(int64_t r, int64_t x) {
  int64_t t = r * r - x * x;
  if (t <= 0) return 0;
  int64_t y = isqrt(t);
  while (y > 0 && x * x + (y - 1) * (y - 1) + (y - 1) >= r * r) --y;
  while (x * x + y * y + y < r * r) ++y;
  return y;
}

// One step of the midpoint walk from (x, y) with its decision d.
void circleStep(int64_t* x, int64_t* y, int64_t* d) {
  if (*d < 0) {
    *d += 2 * *x + 3;
  } else {
    *d += 2 * (*x - *y) + 5;
    --*y;
  }
  ++*x;
}

void circlePoints(int64_t cx, int64_t cy, int64_t x, int64_t y, uint32_t colour) {
  const int64_t points[8][2] = {{cx + y, cy + x}, {cx - y, cy + x}, {cx + y, cy - x}, {cx - y, cy - x},
                                {cx + x, cy + y}, {cx - x, cy + y}, {cx + x, cy - y}, {cx - x, cy - y}};
  for (const auto& p : points)
    if (p[0] >= INT_MIN && p[0] <= INT_MAX && p[1] >= INT_MIN && p[1] <= INT_MAX)
      S.spans.pixel(static_cast<int>(p[0]), static_cast<int>(p[1]), colour);
}

// Radii past this reach no screen from any 32-bit centre that a screen can
// see, and keep every square of the walk inside 64 bits.
constexpr int64_t kMaxRadius = int64_t{1} << 30;

}  // namespace

// ---- Pixels and lines ----

void qRndrPutPixel(int x, int y, uint32_t colour) {
  QRNDR_LOCK();
  if (!drawable() || !targetBox().holds(x, y)) return;
  *pixelAt(x, y) = static_cast<uint16_t>(colour);
}

void qRndrDrawLineRaw(int x0, int y0, int x1, int y1, uint32_t colour) {
  QRNDR_LOCK();
  if (drawable()) drawLine(x0, y0, x1, y1, targetBox(), colour, Dashes{0});
}

void qRndrDrawDashedRaw(int x0, int y0, int x1, int y1, uint32_t colour, int dashes) {
  QRNDR_LOCK();
  if (!drawable()) return;
  const int64_t major = std::max(std::abs(int64_t{x1} - x0), std::abs(int64_t{y1} - y0));
  // Fewer than one dash would divide by zero: such a line is drawn solid.
  Dashes d{dashes >= 1 ? (major + 1) / dashes + 1 : 0};
  drawLine(x0, y0, x1, y1, targetBox(), colour, d);
}

void qRndrDrawClippedLine(int x0, int y0, int x1, int y1, const QVidRect* rect, uint32_t colour) {
  if (!rect) return;
  QRNDR_LOCK();
  if (!drawable()) return;
  const QVidRect& r = *rect;
  auto code = [&](int64_t x, int64_t y) {
    return (x < r.left ? 1 : 0) | (x > r.right ? 2 : 0) | (y < r.top ? 4 : 0) | (y > r.bottom ? 8 : 0);
  };
  int64_t ax = x0, ay = y0, bx = x1, by = y1;
  const int ca = code(ax, ay), cb = code(bx, by);
  if (ca & cb) return;
  if (ca | cb) {
    const float dx = static_cast<float>(bx - ax), dy = static_cast<float>(by - ay);
    const float slope = dx != 0.0f ? dy / dx : 0.0f, inverse = dy != 0.0f ? dx / dy : 0.0f;
    for (int64_t* p : {&ax, &bx}) {
      int64_t* q = p == &ax ? &ay : &by;
      int64_t edge = *p < r.left ? r.left : *p > r.right ? r.right : *p;
      *q += qRndrTruncate(slope * static_cast<float>(edge - *p));
      *p = edge;
    }
    if ((ay < r.top && by < r.top) || (ay > r.bottom && by > r.bottom)) return;
    for (int64_t* q : {&ay, &by}) {
      int64_t* p = q == &ay ? &ax : &bx;
      int64_t edge = *q < r.top ? r.top : *q > r.bottom ? r.bottom : *q;
      *p += qRndrTruncate(inverse * static_cast<float>(edge - *q));
      *q = edge;
    }
  }
  // The cut ends may still stray past a corner: nothing outside the
  // rectangle is drawn all the same.
  drawLine(toInt32(ax), toInt32(ay), toInt32(bx), toInt32(by), withinTarget(r), colour, Dashes{0});
}

void qRndrLine(int x0, int y0, int x1, int y1, uint32_t colour) {
  QRndrLineFn line = qRndrGetSpanRoutines()->line;
  if (line) line(x0, y0, x1, y1, colour);
}

void qRndrDashedLine(int x0, int y0, int x1, int y1, uint32_t colour, int dashes) {
  QRndrDashedLineFn line = qRndrGetSpanRoutines()->dashed_line;
  if (line) line(x0, y0, x1, y1, colour, dashes);
}

void qRndrPolyline(const QRndrPoint* points, int segments, const QVidRect* rect, uint32_t colour) {
  QRndrClippedLineFn line = qRndrGetSpanRoutines()->clipped_line;
  if (!points || !rect || !line) return;
  for (int i = 0; i < segments; ++i) line(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, rect, colour);
}

void qRndrPixel(int x, int y, uint32_t colour) {
  QRndrPixelFn pixel = qRndrGetSpanRoutines()->pixel;
  if (pixel) pixel(x, y, colour);
}

// ---- Circle ----

void qRndrCircle(int cx, int cy, int radius, uint32_t colour, int /*extra*/) {
  if (radius <= 0 || radius > kMaxRadius) return;
  QRNDR_LOCK();
  if (!drawable() || !S.spans.pixel) return;
  const int64_t r = radius, w = S.clip_width, h = S.clip_height;
  if (int64_t{cx} + r < 0 || int64_t{cx} - r >= w || int64_t{cy} + r < 0 || int64_t{cy} - r >= h) return;
  // The x of the walk at which some point can be inside: cx +- x within the
  // width (for the points (cx +- x, cy +- y)) or cy +- x within the height
  // (for (cx +- y, cy +- x)). The walk is skipped ahead to each window.
  struct Window {
    int64_t from, to;
  };
  Window windows[4] = {{-int64_t{cx}, w - 1 - cx}, {int64_t{cx} - (w - 1), cx}, {-int64_t{cy}, h - 1 - cy},
                       {int64_t{cy} - (h - 1), cy}};
  std::sort(std::begin(windows), std::end(windows), [](const Window& a, const Window& b) { return a.from < b.from; });
  // The walk's state at x, and whether the point of that x was dealt with.
  int64_t x = 0, y = r, d = 1 - r;
  bool handled = false;
  for (const Window& win : windows) {
    const int64_t from = std::max<int64_t>(win.from, 0), to = std::min(win.to, r);
    if (from > to || (handled && to <= x)) continue;
    if (from - 1 > x) {
      // Over a gap: the state one step before the window, in closed form;
      // a y at or below x there means the walk ended in the gap.
      const int64_t j = from - 1, yj = circleY(r, j);
      if (yj <= j) return;
      x = j;
      y = yj;
      d = (j + 1) * (j + 1) + yj * yj - yj - r * r;
      handled = true;
    }
    for (;;) {
      if (!handled && x >= from) circlePoints(cx, cy, x, y, colour);
      handled = true;
      if (y <= x) return;  // the walk's last point
      if (x >= to) break;
      circleStep(&x, &y, &d);
      handled = false;
    }
  }
}

void qRndrFillCircle(int cx, int cy, int radius, uint32_t colour, int /*extra*/) {
  if (radius <= 0 || radius > kMaxRadius) return;
  QRNDR_LOCK();
  if (!drawable()) return;
  const int64_t r = radius, w = S.clip_width, h = S.clip_height;
  if (int64_t{cx} + r < 0 || int64_t{cx} - r >= w || int64_t{cy} + r < 0 || int64_t{cy} - r >= h) return;
  const int64_t first = std::max<int64_t>(0, cy - r), last = std::min<int64_t>(h - 1, cy + r);
  // The outline's half-width on each row offset 0..r: the midpoint walk
  // puts (x, y) on rows +-y and (y, x) on rows +-x. Past kWalkRadius the
  // walk would cost too much: the half-width is the rounded square root.
  constexpr int64_t kWalkRadius = 1 << 16;
  std::vector<int64_t> half;
  if (r <= kWalkRadius) {
    half.assign(static_cast<size_t>(r) + 1, -1);
    int64_t x = 0, y = r, d = 1 - r;
    for (;;) {
      half[static_cast<size_t>(y)] = std::max(half[static_cast<size_t>(y)], x);
      half[static_cast<size_t>(x)] = std::max(half[static_cast<size_t>(x)], y);
      if (y <= x) break;
      circleStep(&x, &y, &d);
    }
  }
  auto halfWidth = [&](int64_t dy) {
    if (!half.empty()) return half[static_cast<size_t>(dy)];
    return static_cast<int64_t>(std::llround(std::sqrt(static_cast<long double>(r * r - dy * dy))));
  };
  for (int64_t row = first; row <= last; ++row) {
    const int64_t hw = halfWidth(row > cy ? row - cy : cy - row);
    const int64_t from = std::max<int64_t>(0, cx - hw), to = std::min<int64_t>(w - 1, cx + hw);
    for (int64_t col = from; col <= to; ++col) *pixelAt(col, row) = static_cast<uint16_t>(colour);
  }
}

// ---- 2D polygon fill ----

void qRndrFillPolygon2D(const Vec3* vertices, int count, uint32_t colour) {
  if (!vertices || count < 3) return;
  if (count > QRNDR_MAX_POLY_VERTICES) {
    qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "2D polygon of %d vertices refused: at most %d", count,
               static_cast<int>(QRNDR_MAX_POLY_VERTICES));
    return;
  }
  QRndrScreenVertex v[QRNDR_MAX_POLY_VERTICES];
  int n = 0;
  if (!cleanPolygon(vertices, count, v, &n)) return;
  QRNDR_LOCK();
  QRndrFillFlatFn fill = S.spans.fill_flat;
  if (!drawable() || !fill) return;
  const int64_t last_column = int64_t{S.clip_width} - 1;
  qRndrScanPolygon(v, n, 0, int64_t{S.clip_height} - 1, [&](int64_t j, int64_t p, int64_t q) {
    // The row's last pixel is left out: q - p pixels from p.
    int64_t from = std::max<int64_t>(p, 0), to = std::min(q - 1, last_column);
    if (from > to) return;
    S.tex.span_dest = pixelAt(from, j);
    fill(colour, static_cast<int>(to - from + 1));
  });
}

// ---- Clip polygons ----

void qRndrClearClipPolygons() {
  QRNDR_LOCK();
  S.clip_polygon_count = 0;
}

int qRndrAddClipPolygon(const Vec3* vertices, int count) {
  QRNDR_LOCK();
  if (S.clip_polygon_count >= QRNDR_MAX_CLIP_POLYGONS) return S.clip_polygon_count;
  QRndrClipPolygon& p = S.clip_polygons[S.clip_polygon_count];
  p.count = vertices ? std::clamp<int>(count, 0, QRNDR_CLIP_POLYGON_VERTICES) : 0;
  for (int i = 0; i < p.count; ++i) p.v[i] = vertices[i];
  return ++S.clip_polygon_count;
}

void qRndrSpanInsertClip(const Vec3* vertices, int count) {
  if (!vertices || count < 3 || count > QRNDR_MAX_POLY_VERTICES) return;
  QRndrScreenVertex v[QRNDR_MAX_POLY_VERTICES];
  int n = 0;
  if (!cleanPolygon(vertices, count, v, &n)) return;
  const float z = vertices[0].z;
  QRndrSpanBuffer& H = S.hse;
  if (!H.heads) return;
  // Columns no screen has are not kept: the span buffer ignores them.
  constexpr int64_t kLastColumn = (int64_t{1} << 24) - 2;
  QRndrPieces pieces;
  qRndrScanPolygon(v, n, 0, int64_t{H.rows} + QRNDR_SPAN_ROW_SLACK - 1, [&](int64_t j, int64_t p, int64_t q) {
    p = std::max<int64_t>(p, 0);
    q = std::min(q, kLastColumn);
    if (p > q) return;
    QRndrSpan* span = H.cursor;
    span->x0 = static_cast<int32_t>(p);
    span->x1 = static_cast<int32_t>(q);
    span->z0 = span->z1 = z;
    span->dz = 0.0f;
    H.insert(static_cast<int>(j), &pieces);
  });
}

void qRndrInsertClipPolygons() {
  for (int i = 0; i < S.clip_polygon_count; ++i) qRndrSpanInsertClip(S.clip_polygons[i].v, S.clip_polygons[i].count);
}

// ---- Light point ----

namespace {

template <bool k555>
void drawLightPoint(const QRndrLightPoint& point, int64_t x, int64_t y) {
  uint32_t colour = static_cast<uint16_t>(point.colour);
  const QRndrEffects& fx = S.fx;
  if (fx.tint_pending) {
    int32_t a = static_cast<int32_t>(fx.tint_amount * 255.0);
    if (a >= kRndrAlphaFull) colour = fx.tint_colour;
    else if (a > kRndrAlphaNone<k555>) colour = qRndrBlendPixel<k555>(fx.tint_colour, colour, a);
  }
  uint16_t* pixel = pixelAt(x, y);
  const QRndrFlareRecord* light = point.light;
  if (light && light->far_distance != 0.0f) {
    if (point.depth == 0.0f) return;
    const float distance = 1.0f / point.depth, far = light->far_distance, near = light->near_distance;
    if (!(distance < far)) return;
    if (distance > near) {
      // 255 at the near distance down to 0 at the far one.
      const float fade = 255.0f / (far - near);
      const int64_t a = qRndrTruncate((far - distance) * fade);
      if (a <= kRndrAlphaNone<k555>) return;
      if (a < kRndrAlphaFull) {
        *pixel = qRndrBlendPixel<k555>(colour, *pixel, static_cast<int32_t>(a));
        return;
      }
    }
  }
  *pixel = static_cast<uint16_t>(colour);
}

}  // namespace

void qRndrDrawLightPoint(const QRndrLightPoint* point, int y_offset, float scale) {
  if (!point) return;
  QRNDR_LOCK();
  if (!drawable()) return;
  const int64_t x = qRndrTruncate(point->x * scale);
  const int64_t y = qRndrTruncate(point->y * scale + static_cast<float>(y_offset));
  // Strictly inside: a point at the clip width or height lies past the target.
  if (x < 0 || x >= S.clip_width || y < 0 || y >= S.clip_height) return;
  if (qRndrIs555()) drawLightPoint<true>(*point, x, y);
  else drawLightPoint<false>(*point, x, y);
}
