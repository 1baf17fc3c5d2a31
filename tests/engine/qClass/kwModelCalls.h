// Test tables of the scene graph's calls into the model library, laid over
// the one in place: a fixture installs the fake pool, a test adds the few
// calls it records.
#pragma once
#include <cstddef>
#include <cstring>

#include "qClass/kwClass.h"

namespace kwtest {

// Installs the entries set in extra over the table in place; the others stay.
inline void installModelCalls(const KWModelLibrary& extra) {
  using Slot = void (*)();
  constexpr size_t n = sizeof(KWModelLibrary) / sizeof(Slot);
  static_assert(n * sizeof(Slot) == sizeof(KWModelLibrary), "the table holds function pointers only");
  Slot base[n];
  Slot over[n];
  std::memcpy(base, kwGetModelLibrary(), sizeof base);
  std::memcpy(over, &extra, sizeof over);
  for (size_t i = 0; i < n; ++i)
    if (over[i]) base[i] = over[i];
  KWModelLibrary merged;
  std::memcpy(&merged, base, sizeof merged);
  kwSetModelLibrary(&merged);
}

}  // namespace kwtest
