// Convex pieces and triangles of ground-plane contours: convexify for the
// pieces the clipper leaves of a ground polygon, TRIANGULATE for the larger
// ones, the ring of triangles between a polygon and an outline lying inside
// it, the Newell plane and the winding fix. Points are (a, b) = (x, -z) with
// the height h carried; failures print on standard error with file and line.
#pragma once
#include <cstdint>
#include <vector>

#include "qGeometry/qGeoWeiler.h"

struct QGeoPiece {
  int32_t point_count;
  int32_t first;  // index of its first value in QGeoPieces::points (counting floats)
};

// convexify's output: triangles and convex quadrilaterals, every one turning
// with positive orientation in the ground plane.
struct QGeoPieces {
  int32_t piece_count;
  std::vector<QGeoPiece> pieces;
  int32_t value_count;        // floats used in points
  std::vector<float> points;  // (a, b, h) triples
};

// TRIANGULATE's output: per triangle three vertex entries of `stride` ints
// each (the vertex index, then its texture index when those travel along).
struct QGeoTriangles {
  int32_t count;
  int32_t stride;  // 1, or 2 with texture indices
  std::vector<int32_t> entries;
};

// qGeoTriangulateRing's output: three points per triangle.
struct QGeoRing {
  int32_t count;
  std::vector<WeilerPoint> points;
};

// Unit normal (by the engine's fast square root) and offset: n . p + d = 0.
struct QGeoPlane {
  float a, b, h;
  float d;
};

// Splits every contour of the table (fewer than 3 points: skipped) into
// convex pieces: triangles pass through, a quadrilateral stays whole when
// convex or is cut along the diagonal that avoids its reflex corner, larger
// contours go through TRIANGULATE. Contours are first brought to positive
// winding. Null (reported) when the points are missing or a contour reaches
// beyond them. Freed with qGeoPiecesFree.
QGeoPieces* convexify(const std::vector<WeilerContour>& table, int point_count, const WeilerPoint* points);
void qGeoPiecesFree(QGeoPieces* pieces);

// The n - 2 triangles of a simple polygon, in the polygon's own winding.
// entries: `stride` ints per vertex (index into points first), or null for
// the vertices 0 .. n-1 in order. Null (reported) below 3 vertices or for
// entries that index outside the points. Freed with qGeoTrianglesFree.
QGeoTriangles* TRIANGULATE(int n, const WeilerPoint* points, const int32_t* entries, int with_texture);
void qGeoTrianglesFree(QGeoTriangles* triangles);

// Largest ring qGeoTriangulateRing takes: its edge table is (n + m)^2.
enum { QGEO_RING_MAX_POINTS = 256 };

// The triangles of the ring between a polygon (outer) and a contour lying
// inside it (inner), each with a vertex of both. The inner points take their
// heights from the outer polygon's plane, in place. Null (reported) for
// fewer than 3 points on either side, more than QGEO_RING_MAX_POINTS in all,
// or triangles whose areas do not add up to the outer minus the inner area.
// Freed with qGeoRingFree.
QGeoRing* qGeoTriangulateRing(int outer_count, const WeilerPoint* outer, int inner_count, WeilerPoint* inner);
void qGeoRingFree(QGeoRing* ring);

// Newell's plane of a polygon; all zero for a zero normal.
QGeoPlane qGeoPlaneOf(int count, const WeilerPoint* points);
// 1 when the first three points turn with positive orientation in the
// ground plane; otherwise, with fix, reverses points 1 .. count-1 and gives
// 1, without it gives 0.
int qGeoTriangleWinding(int count, WeilerPoint* points, int fix);
