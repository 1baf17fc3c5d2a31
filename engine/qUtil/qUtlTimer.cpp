// The frame timer works on the platform clock's 64-bit microseconds: a
// millisecond tick would give every other frame a time of 0 at today's frame
// rates, and a float clock loses resolution as the uptime grows. Only the
// difference of two readings becomes a float.
#include "qUtil/qUtlTimer.h"

#include "platform/plat_time.h"

float qutl_frame_time = 0.0f;
float qutl_raw_frame_time = 0.0f;
float qutl_total_time = 0.0f;
float qutl_raw_total_time = 0.0f;
float qutl_last_time = 0.0f;
float qutl_time_scale = 1.0f;
float qutl_max_frame_time = 0.125f;
int32_t qutl_clamp_frame_time = 1;

namespace {
uint64_t g_start_us = 0;
uint64_t g_last_us = 0;
double g_total = 0.0;  // the scaled total, summed without float drift
}  // namespace

void qUtlTimerStart() {
  qutl_frame_time = 0.0f;
  qutl_raw_frame_time = 0.0f;
  qutl_total_time = 0.0f;
  qutl_raw_total_time = 0.0f;
  g_total = 0.0;
  g_start_us = g_last_us = platTimeMicros();
  qutl_last_time = static_cast<float>(static_cast<double>(g_last_us) * 1e-6);
}

void qUtlTimerUpdate() {
  uint64_t now = platTimeMicros();
  uint64_t step = now > g_last_us ? now - g_last_us : 0;  // the clock is monotonic; never negative
  qutl_raw_frame_time = static_cast<float>(static_cast<double>(step) * 1e-6);
  // The raw total is the elapsed time itself, so it needs no running sum.
  qutl_raw_total_time = static_cast<float>(static_cast<double>(now > g_start_us ? now - g_start_us : 0) * 1e-6);
  qutl_frame_time = qutl_raw_frame_time * qutl_time_scale;
  qutl_time_scale = 1.0f;
  if (qutl_clamp_frame_time && qutl_frame_time > qutl_max_frame_time) qutl_frame_time = qutl_max_frame_time;
  g_total += qutl_frame_time;
  qutl_total_time = static_cast<float>(g_total);
  g_last_us = now;
  qutl_last_time = static_cast<float>(static_cast<double>(now) * 1e-6);
}

void qUtlTimerSetScale(float scale) { qutl_time_scale = scale; }
