// The mission countdown.
#include "game/mission/MissionTimer.h"

CMissionTimer g_mission_timer;

void CMissionTimer::Clear() { *this = CMissionTimer{}; }

void CMissionTimer::Tick(float frame_seconds) {
  elapsed += frame_seconds;
  if (running) remaining -= frame_seconds;
}

int CMissionTimer::IsExpired() {
  if (!running || remaining > 0) return 0;
  if (!no_loss) return 1;
  // Clamped so a no-loss countdown doesn't sink further; it keeps running, so a later Adjust can
  // add time again.
  remaining = 0;
  return 0;
}
