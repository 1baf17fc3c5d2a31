// Floats that may come from a file, as ints.
#pragma once

// Truncated toward zero, held within +-limit, not-a-number as 0. A plain cast
// of a value beyond int's range has no result at all.
inline int qMthBoundedInt(float v, int limit = 1 << 30) {
  if (!(v == v)) return 0;
  if (v >= static_cast<float>(limit)) return limit;
  if (v <= -static_cast<float>(limit)) return -limit;
  return static_cast<int>(v);
}
