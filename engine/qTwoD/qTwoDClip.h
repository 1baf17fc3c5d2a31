// The 2D clip box and the line clipping the vector drawing does against it.
#pragma once
#include <cstdint>

#include "qMath/qMath.h"

struct QTwoDClipBox {
  Vec3 min, max;
  int32_t min_x, min_y, max_x, max_y;  // the x and y corners truncated
};

// Both corners as given, plus their x and y truncated.
void qTwoDSetClipRect(const Vec3* min, const Vec3* max);
const QTwoDClipBox* qTwoDGetClipBox();

// Clips the segment to the box in x, then in y, moving the ends that lie
// outside onto its edges; 1 when a part remains, 0 when none does (both
// flags then set). Each flag (may be null) tells whether its end moved.
int qTwoDClipLine(Vec3* a, Vec3* b, int* moved_a, int* moved_b);
// 0 when the segment lies wholly beyond the far z or wholly before the near
// z of the box; else 1, its ends moved onto those planes where outside.
int qTwoDClipSegmentZ(Vec3* a, Vec3* b);
