// The mission countdown: it follows frame time, running or not, and its
// expiry, with and without no-loss.
#include <gtest/gtest.h>

#include <vector>

#include "game/mission/MissionTimer.h"

namespace {

struct TimerCase {
  const char* name;
  float countdown;
  bool start;
  bool no_loss;
  std::vector<float> frames;
  float adjust;
  float elapsed;
  float remaining;
  int expired;
};

class Countdown : public ::testing::TestWithParam<TimerCase> {};

TEST_P(Countdown, FollowsTheFrameTimeAndExpiresAsItsModeSays) {
  const TimerCase& c = GetParam();
  CMissionTimer timer;
  timer.Clear();
  timer.SetCountdown(c.countdown);
  timer.SetNoLoss(c.no_loss);
  if (c.start) timer.Start();
  for (float dt : c.frames) timer.Tick(dt);
  timer.Adjust(c.adjust);
  EXPECT_EQ(timer.IsExpired(), c.expired);
  EXPECT_FLOAT_EQ(timer.GetElapsed(), c.elapsed);
  EXPECT_FLOAT_EQ(timer.GetRemaining(), c.remaining);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Countdown,
    ::testing::Values(
        // Stopped: elapsed still counts, the time left stands.
        TimerCase{"stopped", 20, false, false, {0.5f, 0.25f}, 0, 0.75f, 20, 0},
        TimerCase{"running", 20, true, false, {0.5f, 0.25f}, 0, 0.75f, 19.25f, 0},
        // Slow frames count as the frame time says, not as the clock does.
        TimerCase{"slow_frames", 1, true, false, {0.1f, 0.1f, 0.1f}, 0, 0.3f, 0.7f, 0},
        TimerCase{"run_out", 1, true, false, {0.5f, 0.5f}, 0, 1, 0, 1},
        // No-loss: at 0 it shows 0 and never expires.
        TimerCase{"no_loss", 1, true, true, {0.75f, 0.75f}, 0, 1.5f, 0, 0},
        TimerCase{"adjust_below_zero", 20, true, false, {}, -30, 0, -10, 1},
        TimerCase{"adjust_stopped", 20, false, false, {}, -30, 0, -10, 0}),
    [](const auto& info) { return info.param.name; });

TEST(Countdown, ClearStopsItAndDropsNoLoss) {
  CMissionTimer timer;
  timer.SetCountdown(5);
  timer.SetNoLoss(1);
  timer.Start();
  timer.Tick(1);
  timer.Clear();
  EXPECT_EQ(timer.IsRunning(), 0);
  EXPECT_EQ(timer.no_loss, 0);
  EXPECT_EQ(timer.GetElapsed(), 0);
  EXPECT_EQ(timer.GetRemaining(), 0);
}

}  // namespace
