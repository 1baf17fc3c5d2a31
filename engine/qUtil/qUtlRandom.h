// The engine's one random generator: seedable, 15-bit results (RAND_MAX 32767),
// the sequence of the classic linear congruential rand(). Nothing calls the C
// library's rand.
#pragma once
#include <cstdint>

enum { QUTL_RAND_MAX = 32767 };
void qUtlSRand(uint32_t seed);
int qUtlRand();
