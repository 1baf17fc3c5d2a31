// The one mission countdown: seconds elapsed since the objectives were read
// and seconds left, both counted in frame time.
#pragma once
#include <cstdint>

class CMissionTimer {
 public:
  void Clear();
  void SetCountdown(float seconds) { remaining = seconds; }
  // Expiry then only stops the countdown at 0.
  void SetNoLoss(int flag) { no_loss = flag; }
  // May take the time left below 0; the next IsExpired reports it.
  void Adjust(float seconds) { remaining += seconds; }
  float GetRemaining() const { return remaining; }
  float GetElapsed() const { return elapsed; }
  int IsRunning() const { return running; }
  void Start() { running = 1; }
  void Stop() { running = 0; }
  // Every frame, with the frame time: elapsed always grows, the time left
  // shrinks while running.
  void Tick(float frame_seconds);
  // 0 when stopped or time is left; at or below 0: 1, or with no-loss the
  // time left becomes 0 and the answer is 0.
  int IsExpired();

  float elapsed = 0;
  float remaining = 0;
  int32_t running = 0;
  int32_t no_loss = 0;
};

extern CMissionTimer g_mission_timer;
