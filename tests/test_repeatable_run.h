// The program's whole-mission runs the same on every machine and every
// run: each frame the same length, with the platform's manual clock (which
// the input script and the loading road read) moving with it, and the
// generator, which the engine seeds from the wall clock as the world loads,
// started from one fixed value instead, the effects' table with it: the
// program's own repeatable hooks (RepeatableRun.h).
#pragma once
#include <cstdint>

#include "game/app/RepeatableRun.h"

inline constexpr float kRunFrameSeconds = kRepeatableFrameSeconds;
inline constexpr uint64_t kRunFrameMicros = kRepeatableFrameMicros;
inline constexpr uint32_t kRunRandomStart = 1234;

// Before the program is made; the platform's clock already manual.
inline void MakeRunRepeatable() { InstallRepeatableHooks(kRunRandomStart); }
