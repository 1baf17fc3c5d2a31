// The countdown readout: its texts and warnings by time left, and the
// mission's command on the current view's timer.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/app/GameLinks.h"
#include "game/hud/CHudTimer.h"
#include "game/hud/Hud.h"
#include "hud_fixture.h"

namespace {

// Checks how seconds left become a readout, then how a view's timer shows it. HudReadTimer needs
// no HUD: it takes a time and returns the text, the warning flag, and a message with its duration,
// so a table of times covers it. The timer test sets the countdown in HudFacts, shows the timer
// with HudTimerCommand and steps it with Update, which adds messages to the flight readout and
// hides the timer once the countdown stops.
struct TimerCase {
  float remaining;
  const char* text;
  bool warning;
  int message;
  float message_seconds;
};

class HudTimerReadingTest : public ::testing::TestWithParam<TimerCase> {};

// The time is rounded to whole seconds before the limits apply: 119.6 becomes 120 and gives no
// warning, 119.4 becomes 119 and does. Negative times and NaN read as zero, and 1e30 stops at
// 99:59:59, since it would not fit an integer.
TEST_P(HudTimerReadingTest, ShowsTheRoundedTimeAndItsWarning) {
  const TimerCase& c = GetParam();
  const HudTimerReading r = HudReadTimer(c.remaining);
  EXPECT_STREQ(r.text, c.text);
  EXPECT_EQ(r.warning, c.warning);
  EXPECT_EQ(r.message, c.message);
  EXPECT_FLOAT_EQ(r.message_seconds, c.message_seconds);
}

INSTANTIATE_TEST_SUITE_P(
    Times, HudTimerReadingTest,
    ::testing::Values(TimerCase{3600.0f, "01:00:00", false, 0, 0}, TimerCase{3599.6f, "01:00:00", false, 0, 0},
                      TimerCase{3599.4f, "00:59:59", false, 0, 0}, TimerCase{120.0f, "00:02:00", false, 0, 0},
                      TimerCase{119.4f, "00:01:59", true, 16392, 3.0f}, TimerCase{119.6f, "00:02:00", false, 0, 0},
                      TimerCase{60.4f, "00:01:00", true, 0, 0}, TimerCase{59.0f, "00:00:59", true, 16393, 3.0f},
                      TimerCase{10.2f, "00:00:10", true, 16394, 0.01f}, TimerCase{1.0f, "00:00:01", true, 16403, 0.01f},
                      TimerCase{0.4f, "00:00:00", true, 0, 0}, TimerCase{-30.0f, "00:00:00", true, 0, 0},
                      TimerCase{std::numeric_limits<float>::quiet_NaN(), "00:00:00", true, 0, 0},
                      TimerCase{1e30f, "99:59:59", false, 0, 0}));

TEST(HudTimerReadingCount, EachOfTheLastTenSecondsHasItsOwnMessage) {
  // The numbers rise as the time falls: 10 seconds give 16394 and 1 second gives 16403.
  for (int s = 1; s <= 10; ++s) EXPECT_EQ(HudReadTimer(static_cast<float>(s)).message, 16394 + 10 - s) << s;
}

using HudTimerTest = HudTest;

TEST_F(HudTimerTest, CountsDownOnTheCurrentViewAndHidesWhenTheCountdownStops) {
  ASSERT_NO_FATAL_FAILURE(Layout(DemoLayoutText()));
  HudInit(nullptr, nullptr, nullptr);
  HudSelectView(1);
  CHudTimer* timer = HudInstance().current_view->GetTimer();
  HudFacts().countdown_running = 1;
  HudFacts().countdown_remaining = 119.4f;
  HudTimerCommand(1);
  EXPECT_EQ(g_hud_timer_shown, 1);
  // Clears messages left from the start, so that the two updates below account for the whole
  // count.
  HudResetFlightReadout();
  timer->Update(0.01f);
  timer->Update(0.01f);
  EXPECT_STREQ(timer->text.Text(), "00:01:59");
  EXPECT_EQ(timer->text.mode, QTWOD_FLASH_COLOURS);
  EXPECT_EQ(HudGetFlightReadout().message_count, 2) << "the warning is added in every frame of its second";
  EXPECT_FLOAT_EQ(HudGetFlightReadout().last_seconds, 3.0f);

  HudFacts().countdown_remaining = 600.0f;
  timer->Update(0.01f);
  EXPECT_STREQ(timer->text.Text(), "00:10:00");
  EXPECT_EQ(timer->text.mode, QTWOD_FLASH_NONE) << "the flash stops above two minutes";

  HudFacts().countdown_running = 0;
  // The timer takes itself off the screen in this call; no second HudTimerCommand is given.
  timer->Update(0.01f);
  EXPECT_EQ(g_hud_timer_shown, 0);
  EXPECT_EQ(timer->group.active, 0);
  const int messages = HudGetFlightReadout().message_count;
  timer->Update(0.01f);
  EXPECT_EQ(HudGetFlightReadout().message_count, messages) << "a hidden timer is not updated";
  HudShutdown();
}

}  // namespace
