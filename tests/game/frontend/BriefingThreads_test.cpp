// The loader's calls to the briefing on the demo's "briefing.qrd": the
// script finished on the frame clock or not waited for, the load on a worker
// with its progress and label handed over, and the loads on the main thread
// when no worker starts. Also built with ThreadSanitizer (briefing_tsan_test).
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "engine/qTwoD/screen_fixture.h"
#include "game/frontend/Briefing.h"
#include "game/frontend/Frontend.h"
#include "platform/plat_time.h"

namespace {

// The loader's calls on the demo's screen file, the frames on a clock that
// moves a thirtieth of a second each.
class BriefingLoadTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    ASSERT_TRUE(openDemoScreens());
    platClockSetManual(true);
    frames = 0;
    g_briefing_host = BriefingHost();
    g_briefing_host.frame_time = [] {
      frames.fetch_add(1);
      return 1.0f / 30;
    };
    g_briefing_host.pump_events = [] { return 0; };
  }
  void TearDown() override {
    if (BriefingScreen()) BriefingStop(0);
    g_briefing_host = BriefingHost();
    platClockSetManual(false);
    ScreenFixture::TearDown();
  }
  static inline std::atomic<int> frames{0};
};

// The load's steps as the mission reports them.
int briefingTestLoad(void* out) {
  *static_cast<std::thread::id*>(out) = std::this_thread::get_id();
  for (int i = 1; i <= 10; ++i) BriefingSetProgress(i / 10.0f);
  BriefingSetLabel("Mission loaded");
  return 7;
}

TEST_F(BriefingLoadTest, TheDemoScriptRunsToItsEndOnTheFrameClockAndStopEndsAtOnceWithoutWaiting) {
  BriefingStart(1, 1);
  CBriefingScreen* s = BriefingScreen();
  ASSERT_NE(s, nullptr);
  EXPECT_GE(s->commands.size(), 10u);
  ASSERT_NE(s->gauge, nullptr);
  EXPECT_EQ(s->gauge->frame_count, 4);
  EXPECT_EQ(frames, 1);  // drawn once at the start
  BriefingGo();
  BriefingStop(0);
  EXPECT_EQ(BriefingScreen(), nullptr);
  EXPECT_EQ(frames, 1);

  BriefingStart(1, 1);
  BriefingGo();
  BriefingStop(1);  // no key: the prompt's five seconds end it
  EXPECT_EQ(BriefingScreen(), nullptr);
  EXPECT_GT(frames, 150);
  EXPECT_LT(frames, 400);
}

// What the program's records read after the pass that showed it.
TEST_F(BriefingLoadTest, ItsShowingIsKeptFromItsStartToTheEndOfItsScriptOnTheClock) {
  g_briefing_host.frame_time = [] {
    frames.fetch_add(1);
    platClockAdvance(33333);
    return 1.0f / 30;
  };
  const BriefingShowings before = BriefingShown();
  const uint64_t start = platTimeMicros();
  BriefingStart(1, 1);
  const BriefingShowings showing = BriefingShown();
  EXPECT_EQ(showing.count, before.count + 1);
  EXPECT_EQ(showing.shown_us, start);
  EXPECT_EQ(showing.gone_us, 0u);
  BriefingGo();
  BriefingStop(1);  // the prompt's five seconds
  const BriefingShowings gone = BriefingShown();
  EXPECT_EQ(gone.count, showing.count);
  EXPECT_EQ(gone.shown_us, start);
  EXPECT_EQ(gone.gone_us, platTimeMicros());
  EXPECT_GE(gone.gone_us - start, 5000000u);
}

TEST_F(BriefingLoadTest, TheThreadedLoadReportsThroughTheHandshakeAndTheMainThreadDraws) {
  g_briefing_host.threaded = 1;
  BriefingStart(1, 1);
  BriefingGo();
  std::thread::id loader;
  EXPECT_EQ(BriefingRunLoad(briefingTestLoad, &loader), 7);
  EXPECT_NE(loader, std::this_thread::get_id());
  CBriefingScreen* s = BriefingScreen();
  ASSERT_NE(s, nullptr);
  BriefingFrame();
  EXPECT_FLOAT_EQ(s->gauge->progress, 1.0f);
  EXPECT_STREQ(s->gauge->label.Text(), "Mission loaded");
  BriefingStop(1);
  EXPECT_EQ(BriefingScreen(), nullptr);
}

TEST_F(BriefingLoadTest, AWorkerThatCannotStartLoadsHereDrawingAtEachStep) {
  g_briefing_host.threaded = 1;
  g_briefing_host.start_worker = [](void (*)(void*), void*) { return false; };
  BriefingStart(1, 1);
  BriefingGo();
  const int before = frames;
  std::thread::id loader;
  EXPECT_EQ(BriefingRunLoad(briefingTestLoad, &loader), 7);
  EXPECT_EQ(loader, std::this_thread::get_id());
  EXPECT_EQ(frames - before, 11);
  // Its record counts the frames of the load, not the start's or a later one.
  EXPECT_EQ(BriefingShown().loading_frames, 11);
  BriefingFrame();
  EXPECT_EQ(BriefingShown().loading_frames, 11);
  BriefingStop(0);
}

TEST_F(BriefingLoadTest, AFailedLoadOnTheWorkerIsReportedAsAFailure) {
  g_briefing_host.threaded = 1;
  BriefingStart(1, 1);
  EXPECT_EQ(BriefingRunLoad([](void*) { return 0; }, nullptr), 0);
  EXPECT_EQ(BriefingRunLoad([](void*) -> int { throw std::runtime_error("lost"); }, nullptr), 0);
  BriefingStop(1);  // the script never started: no wait
  EXPECT_EQ(BriefingScreen(), nullptr);
}

}  // namespace
