// Scene queries over a world's partition: the hit list they fill, and the
// calls the camera render makes of them (the ground's zone under the
// camera, the sight line to a lens flare).
#pragma once
#include <cstdint>

#include "qClass/kwNode.h"
#include "qMath/qMath.h"

enum { KW_MAX_HITS = 32 };

struct KWHit {
  Vec3 normal;
  Vec3 point;           // world space
  uint8_t zone_set[4];  // count (0..3), then up to three zone numbers
  uint32_t aux;
  int32_t polygon_attr;
  Node* node;
};

struct KWHitList {
  int32_t count;
  KWHit hits[KW_MAX_HITS];
};

// The highest altitude hit at or below the point as the only entry; count 0
// (and the first entry's zone set empty) when there is none. 0.
int kwDIAltitudeBelow(Node* world, const Vec3* point, KWHitList* hits);
// The hits of a segment on intersection surfaces; 0 when something was hit,
// 1 when nothing was.
int kwDISegment(Node* world, KWHitList* hits, float sx, float sy, float sz, float ex, float ey, float ez);
// Segment queries stop at their first hit.
void kwDISetFirstHitOnly(int on);
// The next segment query skips nodes with any of these flag bits.
void kwDISetSkipFlags(int mask);
