// The region test's switch and set under the names the game reads them by:
// the zone mode (0: every region counts as visible to kModRegionVisible) and
// the last camera's zone set.
#pragma once
#include "qClass/kwQuery.h"
#include "qModel/kModIntersect.h"

inline int32_t& kModRegionCulling = kwZoneMode;
inline KModRegionSet& kModCurrentRegions = kModRegions;
