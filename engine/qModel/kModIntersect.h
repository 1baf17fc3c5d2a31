// Intersection tests against a model's polygons, for the scene queries
// (which call them with the node's world matrix on the matrix-stack top),
// the point-in-footprint test of the camera's cell culling, and the region
// set through which a camera hides the polygons and nodes of other regions.
#pragma once
#include <cstdint>

#include "qClass/kwQuery.h"
#include "qMath/qMath.h"

struct Model3D;

// Altitude at one point, world space: 1 at the first polygon in model order
// whose outline on the x-z plane holds (x, z) and whose surface there is not
// above y (the hit gets the normal, the point at that height, the region,
// the material and its soil), else 0.
int kModDIAltitude(Model3D* model, KWHit* hit, const Vec3* point);
// Every polygon facing up against every active point: each point inside an
// outline gets a hit (node included) appended to its list while the list
// has room, when the height is not above the point's y plus height_limit.
// The number of hits appended.
int kModDIPoints(Node* node, Model3D* model, const Vec3* points, const uint8_t* active, int count, int height_limit,
                 KWHitList* lists);
// The segment carried into the model's space by the inverse of the top: 1
// at the first polygon crossed from its front (or either way when it shows
// its back), the hit point and normal carried back; else 0, and 0 when the
// top cannot be inverted. On a writable material with texture writing on,
// the hit's texture coordinates become the next decal's position.
int kModDISegment(Model3D* model, KWHit* hit, const Vec3* start, const Vec3* end);
// The six faces of a box given by its eight corners (the scene graph's
// order), crossed from outside: 1 at the first.
int kModDISegmentBox(const Vec3 corners[8], KWHit* hit, const Vec3* start, const Vec3* end);
// count segments as start and end pairs, world space: every polygon against
// every active segment, each hit appended while its list has room; 1 when
// any hit.
int kModDIPointSet(Node* node, Model3D* model, const Vec3* segments, const uint8_t* active, int count,
                   KWHitList* lists);
int kModDIPointSetBox(Node* node, KWHitList* lists, const Vec3* segments, const uint8_t* active, int count,
                      const Vec3 corners[8]);

// The camera's footprint polygon in the x-z plane: 1, or 0 (and no polygon,
// so that every point is inside) for more than KMOD_MAX_FOOTPRINT points.
enum : int32_t { KMOD_MAX_FOOTPRINT = 64 };
int kModDIPointInPolygonInit(const Vec3* points, int n);
// 1 when the point lies inside every edge by at least margin.
int kModDIPointInPolygon(const Vec3* point, float margin);

// A count (0..3) and up to three region numbers; 255 accepts every region.
struct KModRegionSet {
  uint8_t count;
  uint8_t regions[3];
};
extern KModRegionSet kModRegions;  // the camera's, set by its render
void kModRegionSetClear(KModRegionSet* set);
// The render's zone set (count, then the numbers) becomes kModRegions.
void kModSetRegions(const uint8_t set[4]);
// 1 when zones are switched off (kwZoneMode 0), for region 255, with an
// empty set, or when the region (or a 255 met first) is in the set.
int kModRegionVisible(int region);
