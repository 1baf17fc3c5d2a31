// The vector elements: each erases its patch, then draws with the
// renderer's 2D primitives.
#include "qTwoD/CTwoDPrimitives.h"

#include <cstdint>

#include "qImage/qImage.h"
#include "qModel/kModView.h"
#include "qRender/qRndrDisc.h"
#include "qTwoD/qTwoDClip.h"

// ---- CTwoDLine ----

CTwoDLine::CTwoDLine(int x0, int y0, int x1, int y1, uint32_t colour_in)
    : CTwoDElement(x0, y0), end_x(x1), end_y(y1), colour(colour_in) {}

void CTwoDLine::SetEnds(int x0, int y0, int x1, int y1) {
  SetPosition(x0, y0);
  end_x = x1;
  end_y = y1;
}

namespace {

void drawLine(int x0, int y0, int x1, int y1, uint32_t colour, int dashes) {
  if (dashes >= 2) qRndrDashedLine(x0, y0, x1, y1, colour, dashes);
  else qRndrLine(x0, y0, x1, y1, colour);
}

}  // namespace

// With clipping off, clip_rect is ignored and the end points go to the renderer as they are.
void CTwoDLine::Render() {
  DrawBackground();
  if (!clipping) {
    drawLine(x, y, end_x, end_y, colour, dashes);
    return;
  }
  // Only x and y are narrowed; the depth range of the current box is carried over. The box is
  // shared by all 2D clipping, so it has to be put back after the draw.
  if (clip_rect) {
    const QTwoDClipBox* box = qTwoDGetClipBox();
    const Vec3 lo{static_cast<float>(clip_rect->left), static_cast<float>(clip_rect->top), box->min.z};
    const Vec3 hi{static_cast<float>(clip_rect->right), static_cast<float>(clip_rect->bottom), box->max.z};
    qTwoDSetClipRect(&lo, &hi);
  }
  Vec3 a{static_cast<float>(x), static_cast<float>(y), 0};
  Vec3 b{static_cast<float>(end_x), static_cast<float>(end_y), 0};
  if (qTwoDClipLine(&a, &b, nullptr, nullptr))
    drawLine(static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x), static_cast<int>(b.y), colour,
             dashes);
  // Restores the box from the view's screen clip, not from the values found on entry. A caller
  // that works with a box of its own must set it again after this.
  if (clip_rect) {
    Vec3 lo, hi;
    kModGetScreenClip(&lo, &hi);
    qTwoDSetClipRect(&lo, &hi);
  }
}

// ---- CTwoDPolyline ----

void CTwoDPolyline::SetPoint(int i, int px, int py) {
  if (i < 0 || i >= kMaxPoints) return;
  points[i] = {px, py};
  // Points skipped on the way stay at (0, 0) but count as set: setting point 3 first makes the
  // count 4, and the line then starts with three points at the origin.
  if (count < i + 1) count = i + 1;
  if (i == 0) CTwoDElement::SetPosition(px, py);
  MarkDirty();
}

void CTwoDPolyline::Render() {
  DrawBackground();
  if (count < 2) return;
  if (clip_rect) {
    // The renderer is given the number of segments, one less than the points: 5 points make 4, as
    // in the loop below.
    qRndrPolyline(points, count - 1, clip_rect, colour);
    return;
  }
  for (int i = 0; i + 1 < count; ++i) qRndrLine(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, colour);
}

// ---- CTwoDCircle ----

CTwoDCircle::CTwoDCircle(int cx, int cy, int radius_in, uint32_t colour_in)
    : CTwoDElement(cx, cy), radius(radius_in), hit_radius_squared(radius_in * radius_in), colour(colour_in) {}

void CTwoDCircle::Render() {
  DrawBackground();
  qRndrFillCircle(x, y, radius, colour, 0);
}

bool CTwoDCircle::Contains(int px, int py) const {
  // In 64 bits: screen-far points must not wrap into a hit.
  const int64_t dx = int64_t{px} - x, dy = int64_t{py} - y;
  // The comparison is strict, so a point exactly on the edge misses: with radius 10 the limit is
  // 100, (9, 4) from the centre gives 97 and hits, (10, 0) gives 100 and does not. The limit is a
  // field of its own, so changing radius later does not move the hit area.
  return dx * dx + dy * dy < int64_t{hit_radius_squared};
}

int CTwoDCircle::HitTest(int px, int py) { return Contains(px, py) ? 1 : 0; }

// ---- CTwoDPolygon ----

void CTwoDPolygon::SetPoint(int i, float px, float py) {
  if (i >= 0 && i < kMaxPoints) {
    points[i] = {px, py, 0};
    if (count < i + 1) count = i + 1;
    if (i == 0) CTwoDElement::SetPosition(static_cast<int>(px), static_cast<int>(py));
  }
  MarkDirty();
}

void CTwoDPolygon::Render() {
  DrawBackground();
  if (count > 0) qRndrFillPolygon2D(points, count, colour);
}

// A name that is not found returns null before any video surface is asked for.
QImgImage* qTwoDLoadImage(const char* name) {
  QImgImage* image = qImgFind(name);
  if (image) qVidImageSurfaceNew(image);
  return image;
}
