// The message queue behaves as the run loop expects of Win32.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/plat_time.h"
#include "platform/plat_window.h"

namespace {

std::vector<uint32_t> g_seen;

int64_t recordingProc(PlatWindow* w, uint32_t message, int64_t wparam, int64_t lparam) {
  g_seen.push_back(message);
  return platDefWindowProc(w, message, wparam, lparam);
}

class QueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platShutdown();
    platClockSetManual(true);
    g_seen.clear();
    unsetenv("KELVO_QUIT_AFTER_MS");
  }
  void TearDown() override {
    platShutdown();
    platClockSetManual(false);
    unsetenv("KELVO_QUIT_AFTER_MS");
  }
  // Drops whatever the create posted (the activation).
  void drain() {
    PlatMessage m;
    while (platPeekMessage(&m, true)) {
    }
  }
};

TEST_F(QueueTest, RunsHeadlessInTests) { EXPECT_EQ(platBackend(), PlatBackend::Headless); }

TEST_F(QueueTest, CreateSendsCreateThenPostsActivation) {
  PlatWindow* w = platWindowCreate("t", 320, 200, recordingProc, nullptr);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(g_seen[0], PLAT_WM_CREATE);
  PlatMessage m;
  ASSERT_TRUE(platPeekMessage(&m, true));
  EXPECT_EQ(m.message, PLAT_WM_ACTIVATE);
  EXPECT_EQ(m.wparam, 1);
  EXPECT_EQ(platMainWindow(), w);
  EXPECT_EQ(platWindowCreate("second", 1, 1, recordingProc, nullptr), nullptr);
}

TEST_F(QueueTest, PeekWithoutRemovalKeepsTheMessageAndOrderIsFifo) {
  PlatWindow* w = platWindowCreate("t", 320, 200, recordingProc, nullptr);
  drain();
  platPostMessage(w, PLAT_WM_USER + 1, 7, 8);
  platPostMessage(w, PLAT_WM_USER + 2, 0, 0);
  PlatMessage m;
  ASSERT_TRUE(platPeekMessage(&m, false));
  EXPECT_EQ(m.message, PLAT_WM_USER + 1u);
  ASSERT_TRUE(platPeekMessage(&m, false));
  EXPECT_EQ(m.message, PLAT_WM_USER + 1u);  // still there
  ASSERT_TRUE(platGetMessage(&m));
  EXPECT_EQ(m.wparam, 7);
  EXPECT_EQ(m.lparam, 8);
  platDispatchMessage(&m);
  EXPECT_EQ(g_seen.back(), PLAT_WM_USER + 1u);
  ASSERT_TRUE(platGetMessage(&m));
  EXPECT_EQ(m.message, PLAT_WM_USER + 2u);
  EXPECT_FALSE(platPeekMessage(&m, false));
}

TEST_F(QueueTest, QuitMessageEndsGetMessageWithItsCode) {
  platWindowCreate("t", 320, 200, recordingProc, nullptr);
  drain();
  platPostQuitMessage(3);
  PlatMessage m;
  EXPECT_EQ(platGetMessage(&m), 0);
  EXPECT_EQ(m.message, PLAT_WM_QUIT);
  EXPECT_EQ(m.wparam, 3);
}

TEST_F(QueueTest, WaitReturnsAfterTheTimeoutWhenNothingArrives) {
  platWindowCreate("t", 320, 200, recordingProc, nullptr);
  drain();
  uint64_t before = platTimeMicros();
  EXPECT_EQ(platWaitMessage(10), 0);
  EXPECT_EQ(platTimeMicros() - before, 10000u);
  platPostMessage(platMainWindow(), PLAT_WM_USER, 0, 0);
  before = platTimeMicros();
  EXPECT_EQ(platWaitMessage(10), 1);
  EXPECT_EQ(platTimeMicros(), before);  // a waiting message wakes at once
}

TEST_F(QueueTest, CloseDestroysTheMainWindowAndPostsQuit) {
  PlatWindow* w = platWindowCreate("t", 320, 200, recordingProc, nullptr);
  drain();
  platPostMessage(w, PLAT_WM_CLOSE, 0, 0);
  platPostMessage(w, PLAT_WM_USER, 0, 0);  // dropped with the window
  PlatMessage m;
  ASSERT_TRUE(platGetMessage(&m));
  platDispatchMessage(&m);
  EXPECT_EQ(platMainWindow(), nullptr);
  ASSERT_EQ(g_seen.size(), 3u);
  EXPECT_EQ(g_seen[1], PLAT_WM_CLOSE);
  EXPECT_EQ(g_seen[2], PLAT_WM_DESTROY);
  EXPECT_EQ(platGetMessage(&m), 0);
}

TEST_F(QueueTest, QuitAfterClosesTheWindowWhenItsTimeComes) {
  setenv("KELVO_QUIT_AFTER_MS", "250", 1);
  PlatWindow* w = platWindowCreate("t", 320, 200, recordingProc, nullptr);
  drain();
  platClockAdvance(249000);
  PlatMessage m;
  EXPECT_FALSE(platPeekMessage(&m, false));
  // A long wait wakes at the deadline, not at its own timeout.
  uint64_t before = platTimeMicros();
  EXPECT_EQ(platWaitMessage(1000), 1);
  EXPECT_EQ(platTimeMicros() - before, 1000u);
  ASSERT_TRUE(platPeekMessage(&m, true));
  EXPECT_EQ(m.message, PLAT_WM_CLOSE);
  EXPECT_EQ(m.window, w);
  platClockAdvance(1000000);
  EXPECT_FALSE(platPeekMessage(&m, false));  // only once
}

TEST_F(QueueTest, SleepAdvancesTheManualClock) {
  uint32_t t0 = platTickCount();
  platSleep(40);
  EXPECT_EQ(platTickCount() - t0, 40u);
}

}  // namespace
