// The frame timer: one global frame time, stepped once per frame by the
// running state's tick. Seconds, 32-bit floats.
#pragma once
#include <cstdint>

extern float qutl_frame_time;      // scaled and clamped duration of the last frame
extern float qutl_raw_frame_time;  // unscaled duration of the last frame
extern float qutl_total_time;      // sum of qutl_frame_time since qUtlTimerStart
extern float qutl_raw_total_time;  // sum of qutl_raw_frame_time since qUtlTimerStart
extern float qutl_last_time;       // clock at the previous update (informational only)
extern float qutl_time_scale;      // applied to the next update only
extern float qutl_max_frame_time;  // upper bound of qutl_frame_time
extern int32_t qutl_clamp_frame_time;

// Clears the times and takes the clock as the previous update. Called once
// at the end of the engine start.
void qUtlTimerStart();
// The per-frame step; call it before anything reads the frame time.
void qUtlTimerUpdate();
// Scale for the next update only.
void qUtlTimerSetScale(float scale);
