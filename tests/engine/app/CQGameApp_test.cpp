// The application shell: requests, the passes that apply them, the loop's
// end, the engine start and its log lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <new>
#include <regex>
#include <sstream>

#include <sys/wait.h>

#include "app_fixture.h"
#include "qError/qError.h"
#include "qUtil/qUtlLog.h"
#include "test_temp_dir.h"

namespace apptest {
namespace {

using Events = std::vector<std::string>;

// With nothing on the stack there is no old state to tell or to leave, so ReplaceState returns
// null and the log holds no OnLeaving and no Exit.
TEST_F(AppTest, AReplaceOnAnEmptyStackEntersTheTargetAsTheBottomStateWithoutAnExit) {
  RecordingState a("A");
  app->Activate();
  EXPECT_EQ(app->ReplaceState(&a, 0), nullptr);
  EXPECT_EQ(g_events, (Events{"A.OnQueued"}));
  EXPECT_EQ(app->GetCurrentState(), nullptr);  // requests never change the stack themselves
  pass();
  EXPECT_EQ(g_events, (Events{"A.OnQueued", "A.Enter"}));
  EXPECT_EQ(app->GetCurrentState(), &a);
  EXPECT_EQ(app->top_index, 0);
}

// The first pass ticks A, which queues both pushes. A pass that finds a request applies one and
// ticks nothing, so top_index goes from 0 to 1 to 2 before C gets its first tick.
TEST_F(AppTest, TwoRequestsMadeInOneTickTakeTwoPassesWithNoTick) {
  RecordingState a("A"), b("B"), c("C");
  enter({&a});
  a.on_tick = [&] {
    app->PushState(&b, 3);
    app->PushState(&c, 4);
    a.on_tick = nullptr;
  };
  pass();
  EXPECT_EQ(g_events, (Events{"A.Tick", "B.OnQueued", "C.OnQueued"}));
  g_events.clear();
  pass();
  EXPECT_EQ(g_events, (Events{"A.Suspend(3)", "B.Enter"}));
  g_events.clear();
  pass();
  EXPECT_EQ(g_events, (Events{"B.Suspend(4)", "C.Enter"}));
  g_events.clear();
  pass();
  EXPECT_EQ(g_events, (Events{"C.Tick"}));
  EXPECT_EQ(app->top_index, 2);
}

// The old state has already left when the new one's Enter is tried. A zero from Enter therefore
// has to bring A back through a fresh Enter, and top_index stays 0.
TEST_F(AppTest, AReplaceWhoseEnterFailsExitsAndReentersTheOldStateWhichStaysOnTop) {
  RecordingState a("A"), b("B");
  enter({&a});
  b.enter_result = 0;
  EXPECT_EQ(app->ReplaceState(&b, 0), &a);
  pass();
  EXPECT_EQ(g_events, (Events{"A.OnLeaving", "B.OnQueued", "A.Exit", "B.Enter", "A.Enter"}));
  EXPECT_EQ(app->GetCurrentState(), &a);
  EXPECT_EQ(app->top_index, 0);
}

// Unlike a failed replace, which enters the old state again, a failed push sends A nothing after
// Suspend(9). A still gets ticks, so a state must cope with a tick while it believes itself
// suspended.
TEST_F(AppTest, APushWhoseEnterFailsLeavesTheOldTopSuspendedAndOnTop) {
  RecordingState a("A"), b("B");
  enter({&a});
  b.enter_result = 0;
  app->PushState(&b, 9);
  pass();
  pass();  // the next pass ticks the old top; it was never resumed
  EXPECT_EQ(g_events, (Events{"B.OnQueued", "A.Suspend(9)", "B.Enter", "A.Tick"}));
  EXPECT_EQ(app->GetCurrentState(), &a);
  EXPECT_EQ(app->top_index, 0);
}

TEST_F(AppTest, PopToStateOfTheBottomPopsEveryLevelAndNotifiesOnlyTheTop) {
  RecordingState a("A"), b("B"), c("C");
  enter({&a, &b, &c});
  // A null target stands for the bottom state, and the return value is the state that will end up
  // on top.
  EXPECT_EQ(app->PopToState(nullptr, 6), &a);
  // Both pops are requested while C is still on top, so C hears OnLeaving twice and B never does.
  EXPECT_EQ(g_events, (Events{"C.OnLeaving", "C.OnLeaving"}));
  // One transition is queued for each level to remove: from index 2 down to 0 makes two.
  EXPECT_EQ(app->transitions.size(), 2u);
  g_events.clear();
  pass();
  pass();
  // The code 6 goes to whichever state a pop uncovers. B is therefore resumed in the first pass
  // only to exit in the second.
  EXPECT_EQ(g_events, (Events{"C.Exit", "B.Resume(6)", "B.Exit", "A.Resume(6)"}));
  EXPECT_EQ(app->GetCurrentState(), &a);
  EXPECT_EQ(app->top_index, 0);
}

TEST_F(AppTest, PopToStateOfAMiddleStatePopsTheLevelsAboveIt) {
  RecordingState a("A"), b("B"), c("C");
  enter({&a, &b, &c});
  // Just C lies above B, so a single pop and a single pass are enough.
  EXPECT_EQ(app->PopToState(&b, 2), &b);
  pass();
  EXPECT_EQ(g_events, (Events{"C.OnLeaving", "C.Exit", "B.Resume(2)"}));
  EXPECT_EQ(app->GetCurrentState(), &b);
}

TEST_F(AppTest, PopToStateOfTheTopOrOfAnAbsentStateRequestsNothing) {
  RecordingState a("A"), b("B"), absent("X");
  enter({&a, &b});
  // The top needs no pop and an absent state can't be reached by popping. Null reports that
  // nothing was queued.
  EXPECT_EQ(app->PopToState(&b, 1), nullptr);
  EXPECT_EQ(app->PopToState(&absent, 1), nullptr);
  EXPECT_TRUE(app->transitions.empty());
  EXPECT_TRUE(g_events.empty());
}

TEST_F(AppTest, APushOntoAFullStackIsRefusedWithAReportAndTheTopStaysEntered) {
  std::vector<std::unique_ptr<RecordingState>> states;
  for (int i = 0; i < QAPP_STACK_SIZE; ++i) states.push_back(std::make_unique<RecordingState>("S" + std::to_string(i)));
  app->Activate();
  app->ReplaceState(states[0].get(), 0);
  pass();
  // The replace above filled index 0, so the loop starts at 1. Each push gets its own pass because
  // a pass applies one request.
  for (int i = 1; i < QAPP_STACK_SIZE; ++i) {
    app->PushState(states[i].get(), 0);
    pass();
  }
  ASSERT_EQ(app->top_index, QAPP_STACK_SIZE - 1);
  RecordingState extra("X");
  g_events.clear();
  // The report count keeps running, so the test compares it with its value before the push.
  int reports = qErrReportCount();
  app->PushState(&extra, 0);
  pass();
  pass();
  EXPECT_EQ(qErrReportCount(), reports + 1);
  // The full stack shows up when the request is applied, not when it is made: X is still told it
  // was queued. One of the two passes goes to the refusal and the other ticks S15, the last of 16
  // states.
  EXPECT_EQ(g_events, (Events{"X.OnQueued", "S15.Tick"}));
  EXPECT_EQ(app->GetCurrentState(), states[15].get());
  EXPECT_EQ(app->top_index, QAPP_STACK_SIZE - 1);
}

TEST_F(AppTest, PoppingTheOnlyStateAndPushingOntoAnEmptyStackTouchNoEmptySlot) {
  RecordingState a("A"), b("B");
  enter({&a});
  app->PopState(4);
  pass();
  EXPECT_EQ(g_events, (Events{"A.OnLeaving", "A.Exit"}));
  EXPECT_EQ(app->GetCurrentState(), nullptr);
  // An index of -1 marks the empty stack.
  EXPECT_EQ(app->top_index, -1);
  g_events.clear();
  app->PopState(4);  // nothing left to pop
  pass();
  app->PushState(&b, 5);
  pass();
  // The pop on the empty stack leaves no event, and the push has no old top to suspend, so B goes
  // straight to Enter at index 0.
  EXPECT_EQ(g_events, (Events{"B.OnQueued", "B.Enter"}));
  EXPECT_EQ(app->GetCurrentState(), &b);
  EXPECT_EQ(app->top_index, 0);
}

TEST_F(AppTest, RequestsWithoutATargetAreRefusedAndQueueNothing) {
  RecordingState a("A");
  enter({&a});
  int reports = qErrReportCount();
  // A refused request returns the current top, so the return value alone does not tell a caller
  // that it failed.
  EXPECT_EQ(app->PushState(nullptr, 0), &a);
  EXPECT_EQ(app->ReplaceState(nullptr, 0), &a);
  EXPECT_TRUE(app->transitions.empty());
  EXPECT_TRUE(g_events.empty());  // the top was not told it is leaving
  EXPECT_EQ(qErrReportCount(), reports + 2);
}

TEST_F(AppTest, ANonZeroTickEndsRunAfterThePassWithTheResultOfExitInstance) {
  RecordingState a("A");
  enter({&a});
  a.tick_result = 1;
  // Run gives the 7 from ExitInstance, not the 1 returned by the tick.
  EXPECT_EQ(app->Run(), 7);
  EXPECT_EQ(app->exits, 1);
  EXPECT_EQ(app->active, 0);
  EXPECT_EQ(g_events, (Events{"A.Tick"}));
}

TEST_F(AppTest, AnInactiveApplicationTicksNothingAndWaitsInIdleSteps) {
  RecordingState a("A");
  enter({&a});
  app->Deactivate();
  RecordingState b("B");
  app->PushState(&b, 0);  // stays queued while inactive
  // Drops the B.OnQueued event of the push, so that the log shows just the two passes.
  g_events.clear();
  uint64_t before = platTimeMicros();
  pass();
  pass();
  // The argument is 1 for the first wait and 0 for the next.
  EXPECT_EQ(g_events, (Events{"OnIdleWait(1)", "OnIdleWait(0)"}));
  EXPECT_EQ(platTimeMicros() - before, 20000u);  // two 10 ms waits
  EXPECT_EQ(app->transitions.size(), 1u);
}

// A page's passes follow the display's frames on the real clock; runs on
// the virtual clock go on at once.
TEST_F(AppTest, APacedStateWaitsForTheNextDisplayFrameOnlyOnTheRealClock) {
  RecordingState a("A");
  enter({&a});
  uint64_t before = platTimeMicros();
  for (int i = 0; i < 4; ++i) pass();
  EXPECT_EQ(platTimeMicros(), before);  // the virtual clock is not moved
  // From here on the passes take real time, measured below with steady_clock.
  platClockSetManual(false);
  auto passes = [&](int n) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) pass();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  };
  // Seven passes have six gaps between them: 6 * 1000 / 60 is 100 ms, less 1 for the cast that
  // rounds down to whole milliseconds.
  EXPECT_GE(passes(7), 6 * 1000 / 60 - 1);  // at least six frames apart
  // Pacing delays ticks but drops none: 4 on the virtual clock and 7 on the real one.
  EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "A.Tick"), 11);
}

TEST_F(AppTest, MciNotificationsReachTheCdHandlerAndTheTopStateOrGiveZero) {
  // No state is on the stack yet, so there is nobody to ask and the answer is 0.
  EXPECT_EQ(app->OnMciNotify(1, 2), 0);
  RecordingState a("A");
  enter({&a});
  EXPECT_EQ(app->OnMciNotify(1, 2), 5);
  // The same notification sent as a window message must bring the state's answer back to the
  // sender.
  EXPECT_EQ(platSendMessage(app->GetFrame()->GetSafeHwnd(), PLAT_MM_MCINOTIFY, 3, 4), 5);
  EXPECT_EQ(g_events, (Events{"A.OnMciNotify(1)", "A.OnMciNotify(3)"}));
}

TEST_F(AppTest, StartEngineActivatesClearsQuittingAndQueuesTheInitialState) {
  RecordingState intro("I");
  app->initial_state = &intro;
  // Set beforehand so that the check below proves the start clears it.
  app->quitting = 1;
  EXPECT_EQ(app->StartEngine(), 1);
  EXPECT_EQ(app->active, 1);
  EXPECT_EQ(app->quitting, 0);
  EXPECT_EQ(g_events, (Events{"InitEngine", "I.OnQueued"}));
  pass();  // the activation the window posted
  pass();
  EXPECT_EQ(app->GetCurrentState(), &intro);
}

TEST_F(AppTest, AFailedEngineStartShutsDownAndRunsExitInstanceWithoutQuitting) {
  RecordingState intro("I");
  app->initial_state = &intro;
  app->init_result = 0;
  // The caller gets ExitInstance's 7, not the 0 of the failed InitEngine.
  EXPECT_EQ(app->StartEngine(), 7);
  EXPECT_EQ(g_events, (Events{"InitEngine", "ShutdownEngine"}));
  EXPECT_EQ(app->exits, 1);
  EXPECT_TRUE(app->transitions.empty());
  // Empties the message queue, removing each message as it is read, to show that no quit message
  // was posted.
  PlatMessage m;
  while (platPeekMessage(&m, true)) EXPECT_NE(m.message, static_cast<uint32_t>(PLAT_WM_QUIT));
}

// A child killed by a signal does not count, since WIFEXITED is false for it.
bool exitedWithFailure(int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; }

TEST_F(AppTest, AnExceptionThatReachesTheLoopShowsItsBoxAndEndsWithANonZeroCode) {
  struct Case {
    std::function<void()> thrower;
    // A regular expression matched against the child's standard error, hence the escaped full
    // stop.
    const char* box;
  } cases[] = {
      {[] { throw std::bad_alloc(); }, "Memory Error: Fatal out-of-memory error, Freeing some disk space may help"},
      {[] { throw PlatFileException(13); }, "File Error: The disk is full\\."},
      {[] { throw 5; }, "General Error: Fatal error, please contact tech support"},
  };
  RecordingState a("A");
  enter({&a});
  // EXPECT_EXIT runs its statement in a child process, so the parent's app stays entered and
  // unharmed for the next case.
  for (const Case& c : cases) {
    a.on_tick = c.thrower;
    // The headless box is a line on standard error.
    EXPECT_EXIT(std::exit(app->Run()), exitedWithFailure, c.box);
  }
}

// Causes 0 and 1 both give an empty text. 15 lies just past the last known cause, and -1 covers
// the negative side.
TEST(FileErrorText, CausesMapToTheirTextsAndUnknownCausesToUnknownError) {
  struct Case {
    int cause;
    const char* text;
  } cases[] = {{0, ""},
               {1, ""},
               {2, "The file could not be located"},
               {13, "The disk is full."},
               {14, "The end of file was reached."},
               {15, "Unknown error"},
               {-1, "Unknown error"}};
  for (const Case& c : cases) EXPECT_STREQ(qAppFileErrorText(c.cause), c.text) << c.cause;
}

// The engine start writes to standard output, so it runs in a child process
// whose output goes to a log file.
TEST(InitEngine, PrintsOneLinePerModuleInOrderWithTheGivenSpacingAndSetsRunning) {
  TestTempDir dir;
  std::string base = (dir.path() / "engine").string();
  // Status 0 needs both a result of 1 and the running flag set. The logs are closed before the
  // exit so that the parent reads complete text.
  EXPECT_EXIT(
      {
        qUtlOpenLogs(base.c_str());
        platShutdown();
        TestApp app;  // the engine class's own start
        int result = app.CQGameApp::InitEngine(nullptr);
        qUtlCloseLogs();
        std::exit(result == 1 && qUtlIsRunning() == 1 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  std::ifstream in(base + ".out");
  std::stringstream text;
  text << in.rdbuf();
  // The order and the spacing are fixed, but just qUtlInit and qWepInit have to pass; the other
  // modules may report either result.
  const std::regex expected(
      "File started\n---\n"
      "kModInit:  (PASSED|FAILED)\n"
      "kClsInit:  (PASSED|FAILED)\n"
      "qEffInit:  (PASSED|FAILED)\n"
      "qRndrInit: (PASSED|FAILED)\n"
      "qSndInit:  (PASSED|FAILED)\n"
      "qUtlInit:  PASSED\n"
      "qWepInit:  PASSED\n"
      "qImgInit:  (PASSED|FAILED)\n"
      "qInInit:  (PASSED|FAILED)\n");
  // regex_match must cover the whole text, so a missing, extra or reordered line fails.
  EXPECT_TRUE(std::regex_match(text.str(), expected)) << text.str();
}

}  // namespace
}  // namespace apptest
