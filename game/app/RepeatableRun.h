// A run that repeats to the byte (a recorded flight and its replay): every
// frame the same length on the platform's manual clock, the generator from
// one seed wherever the engine would seed it from the wall clock, and the
// mission's load on the main thread between frames.
#pragma once
#include <cstdint>

inline constexpr float kRepeatableFrameSeconds = 1.0f / 30;
inline constexpr uint64_t kRepeatableFrameMicros = 33333;

// The hooks alone: each frame's time moves the clock one frame, and the
// world's load and the weather start the generator from `seed`. Before the
// program is made, the clock already manual.
void InstallRepeatableHooks(uint32_t seed);
// The whole mode, first thing in the program: the clock manual from 0, the
// hooks, the load between frames.
void StartRepeatableRun(uint32_t seed);
bool RepeatableRunOn();
// After each pass of the program's loop: a pass that took no frame time (a
// page's) moves the clock a frame; in a window the pass waits for the real
// clock, so that a player can fly it.
void RepeatableRunAfterPass();
