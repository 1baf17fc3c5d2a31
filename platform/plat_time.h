// The one clock: monotonic 64-bit microseconds since the layer started, with a
// manual mode that tests drive by hand.
#pragma once
#include <cstdint>

// Microseconds since the first call; never goes backwards.
uint64_t platTimeMicros();
// Milliseconds, wrapped to 32 bits like the Windows tick count.
uint32_t platTickCount();
// Performance counter and its frequency (counts per second).
uint64_t platPerfCounter();
uint64_t platPerfFrequency();
// Sleeps (manual clock: advances the clock instead).
void platSleep(uint32_t ms);

// Manual clock for deterministic tests: time moves only by platClockAdvance
// (and platSleep). Switching back resumes the real clock from the same value.
void platClockSetManual(bool manual);
bool platClockIsManual();
void platClockAdvance(uint64_t micros);
// The manual clock from a given value, for a run that must repeat to the
// microsecond: called before anything has read the clock.
void platClockStartManual(uint64_t now_us);
