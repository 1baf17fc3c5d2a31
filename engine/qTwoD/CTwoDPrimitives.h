// The vector elements of the head-up display and the pages: line,
// polyline, filled circle and filled polygon, and the image load the
// display uses.
#pragma once
#include <cstdint>

#include "qMath/qMath.h"
#include "qRender/qRender.h"
#include "qTwoD/CTwoDElement.h"

// The start point is the element's x, y.
class CTwoDLine : public CTwoDElement {
 public:
  CTwoDLine(int x0, int y0, int x1, int y1, uint32_t colour);
  void SetEnds(int x0, int y0, int x1, int y1);
  void Render() override;

  int32_t end_x = 0, end_y = 0;
  uint32_t colour = 0;
  int32_t clipping = 0;
  // With clipping: the rectangle drawn into for this line (the 2D clip box
  // is restored to the view's after); null keeps the current box.
  const QVidRect* clip_rect = nullptr;
  int32_t dashes = 0;  // below 2: solid
};

class CTwoDPolyline : public CTwoDElement {
 public:
  enum { kMaxPoints = 21 };
  // Point i of 0..20, the count growing to i + 1; point 0 is also the
  // position. Other indices change nothing.
  void SetPoint(int i, int px, int py);
  void Render() override;

  QRndrPoint points[kMaxPoints] = {};
  int32_t count = 0;
  uint32_t colour = 0;
  const QVidRect* clip_rect = nullptr;  // null: no clipping
};

// The centre is x, y.
class CTwoDCircle : public CTwoDElement {
 public:
  CTwoDCircle(int cx = 0, int cy = 0, int radius = 0, uint32_t colour = 0);
  void Render() override;
  // Hidden circles are hit too.
  int HitTest(int px, int py) override;
  bool Contains(int px, int py) const;

  int32_t radius = 0;
  int32_t hit_radius_squared = 0;
  uint32_t colour = 0;
};

class CTwoDPolygon : public CTwoDElement {
 public:
  enum { kMaxPoints = 21 };
  // Point i of 0..20 (z 0); point 0 also sets the position. Marks the
  // polygon dirty whatever the index, though others change nothing else.
  void SetPoint(int i, float px, float py);
  void Render() override;

  Vec3 points[kMaxPoints] = {};
  int32_t count = 0;
  uint32_t colour = 0;
};

// The named image with a video surface of its own, or null.
QImgImage* qTwoDLoadImage(const char* name);
