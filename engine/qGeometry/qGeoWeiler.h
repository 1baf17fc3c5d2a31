// A 2D polygon clipper of the Weiler-Atherton kind: a clip region made once
// from a closed outline, then many subject polygons clipped against it.
// Points lie in the ground plane (a, b) = (x, -z) and carry a height h.
#pragma once
#include <cstdint>
#include <vector>

struct WeilerPoint {
  float a, b, h;
};

struct WeilerContour {
  int32_t point_count;
  int32_t first;  // index of its first point in WeilerResult::points
};

// The clip's answers; contours are not closed by a repeated point.
struct WeilerResult {
  // [0] inside both polygons, [1] the subject outside the region, [2] the
  // region outside the subject.
  std::vector<WeilerContour> table[3];
  std::vector<WeilerPoint> points;
};

// weiler_clip mode bits: which tables are filled.
enum : int { WEILER_INSIDE = 1, WEILER_SUBJECT_OUTSIDE = 2, WEILER_REGION_OUTSIDE = 4 };

// weiler_clip results.
enum : int32_t {
  WEILER_ERROR = 0,
  WEILER_DISJOINT = 1,
  WEILER_CROSSING = 2,
  WEILER_SUBJECT_INSIDE = 3,  // table 1: the subject
  WEILER_REGION_INSIDE = 4    // table 1: the region; table 2: the subject with the region as a bridged hole
};

struct WeilerRegion;

// Null for null, empty or degenerate (fewer than three distinct points, no area) outlines.
WeilerRegion* weiler_init(const WeilerPoint* points, int count, int orientation);
// Every failure leaves the result empty and the region usable. A subject of
// no area (a sliver, fewer than three distinct points) is disjoint.
int32_t weiler_clip(WeilerRegion* region, int mode, const WeilerPoint* subject, int count, WeilerResult* result);
void weiler_free(WeilerRegion* region);
void weiler_free_result(WeilerResult* result);
// The region's points as kept (near-duplicates dropped), in the caller's coordinates.
int weiler_region_points(const WeilerRegion* region, const WeilerPoint** points);

// 1 inside, -1 outside, 0 on the boundary; only a and b are read.
int weilerPointInPolygon(float a, float b, const WeilerPoint* poly, int n);
// Positive for a contour turning anticlockwise in (a, b), in double precision.
double weilerSignedArea(const WeilerPoint* points, int n);
