// The scene queries are not in this build yet: nothing is ever hit, so the
// camera keeps no ground zone and every lens flare shows.
#include "qClass/kwQuery.h"

int kwDIAltitudeBelow(Node*, const Vec3*, KWHitList* hits) {
  if (hits) {
    hits->count = 0;
    hits->hits[0].zone_set[0] = 0;
  }
  return 0;
}

int kwDISegment(Node*, KWHitList* hits, float, float, float, float, float, float) {
  if (hits) hits->count = 0;
  return 1;
}

void kwDISetFirstHitOnly(int) {}
void kwDISetSkipFlags(int) {}
