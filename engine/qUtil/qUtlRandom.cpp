/*
 * Steps one shared 32-bit seed by a wrapping multiply and add, and returns its bits 16 to 30.
 */
#include "qUtil/qUtlRandom.h"

#include <atomic>

namespace {
std::atomic<uint32_t> g_seed{1};
}

void qUtlSRand(uint32_t seed) { g_seed.store(seed, std::memory_order_relaxed); }

int qUtlRand() {
  uint32_t s = g_seed.load(std::memory_order_relaxed) * 214013u + 2531011u;
  g_seed.store(s, std::memory_order_relaxed);
  return static_cast<int>((s >> 16) & 0x7FFF);
}
