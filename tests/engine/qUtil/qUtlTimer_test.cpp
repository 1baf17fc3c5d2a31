// The frame timer on the manual clock.
#include <gtest/gtest.h>

#include "platform/plat_time.h"
#include "qUtil/qUtlTimer.h"

namespace {

class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Switched before the timer starts, so that the start time comes from the manual clock too.
    platClockSetManual(true);
    qUtlTimerStart();
  }
  void TearDown() override { platClockSetManual(false); }
  void frame(uint64_t micros) {
    platClockAdvance(micros);
    qUtlTimerUpdate();
  }
};

TEST_F(TimerTest, ALongPauseIsClampedWhileTheRawTimeKeepsIt) {
  frame(20000);
  // Ten seconds count as 0.125 in the scaled times: the total is 0.02 + 0.125 = 0.145 against a
  // raw total of 10.02.
  frame(10000000);
  EXPECT_FLOAT_EQ(qutl_frame_time, 0.125f);
  EXPECT_FLOAT_EQ(qutl_raw_frame_time, 10.0f);
  EXPECT_FLOAT_EQ(qutl_total_time, 0.02f + 0.125f);
  EXPECT_FLOAT_EQ(qutl_raw_total_time, 10.02f);
}

TEST_F(TimerTest, AScaleAppliesToTheNextFrameOnly) {
  // Half of 0.04 gives 0.02 for the first frame; the second counts in full, so the total is 0.06.
  qUtlTimerSetScale(0.5f);
  frame(40000);
  EXPECT_FLOAT_EQ(qutl_frame_time, 0.02f);
  EXPECT_FLOAT_EQ(qutl_raw_frame_time, 0.04f);
  frame(40000);
  EXPECT_FLOAT_EQ(qutl_frame_time, 0.04f);
  EXPECT_FLOAT_EQ(qutl_total_time, 0.06f);
}

TEST_F(TimerTest, FramesShorterThanAMillisecondStillHaveTheirTime) {
  frame(400);
  EXPECT_FLOAT_EQ(qutl_frame_time, 0.0004f);
  frame(0);
  EXPECT_EQ(qutl_frame_time, 0.0f);
}

TEST_F(TimerTest, AMonthOfUptimeDoesNotCoarsenTheFrameTime) {
  // Thirty days are 2,592,000 seconds, where neighbouring floats lie 0.25 apart. The difference
  // must therefore be taken before converting to float, or a frame of 0.001 would vanish.
  platClockAdvance(30ull * 24 * 3600 * 1000000);
  qUtlTimerStart();
  frame(1000);
  EXPECT_FLOAT_EQ(qutl_frame_time, 0.001f);
  frame(16667);
  EXPECT_FLOAT_EQ(qutl_frame_time, 0.016667f);
  EXPECT_FLOAT_EQ(qutl_raw_total_time, 0.017667f);
}

TEST_F(TimerTest, StartClearsTheTimesAndTakesTheClockAsThePreviousUpdate) {
  frame(50000);
  // These three seconds pass before the restart, so the next frame must measure 0.01 and not 3.01.
  platClockAdvance(3000000);
  qUtlTimerStart();
  EXPECT_EQ(qutl_frame_time, 0.0f);
  EXPECT_EQ(qutl_total_time, 0.0f);
  EXPECT_EQ(qutl_raw_total_time, 0.0f);
  frame(10000);
  EXPECT_FLOAT_EQ(qutl_raw_frame_time, 0.01f);
}

}  // namespace
