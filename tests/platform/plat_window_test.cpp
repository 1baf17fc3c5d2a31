// The message queue behaves as the run loop expects of Win32.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/plat_paint.h"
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

struct BadQuitAfter {
  const char* name;
  const char* value;
};

class QuitAfterValueTest : public QueueTest, public ::testing::WithParamInterface<BadQuitAfter> {};

// A value the user mistyped must not leave the program running for ever.
TEST_P(QuitAfterValueTest, IsRefusedWithAMessageAndNoWindow) {
  setenv("KELVO_QUIT_AFTER_MS", GetParam().value, 1);
  EXPECT_EXIT(std::exit(platWindowCreate("t", 320, 200, recordingProc, nullptr) == nullptr ? 0 : 1),
              ::testing::ExitedWithCode(0),
              "KELVO_QUIT_AFTER_MS=.* is not a whole number of milliseconds \\(0 or more\\)");
  EXPECT_EQ(platMainWindow(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(NotWholeNumbers, QuitAfterValueTest,
                         ::testing::Values(BadQuitAfter{"Word", "abc"}, BadQuitAfter{"Negative", "-5"},
                                           BadQuitAfter{"Empty", ""}, BadQuitAfter{"WithUnit", "3000ms"},
                                           BadQuitAfter{"Fraction", "1.5"}, BadQuitAfter{"LeadingBlank", " 20"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Beyond the largest deadline the clock can hold, a value is refused with
// its own line rather than taken as some other time.
class QuitAfterRangeTest : public QueueTest, public ::testing::WithParamInterface<BadQuitAfter> {};

TEST_P(QuitAfterRangeTest, IsRefusedWithTheLargestValueNamed) {
  setenv("KELVO_QUIT_AFTER_MS", GetParam().value, 1);
  EXPECT_EXIT(std::exit(platWindowCreate("t", 320, 200, recordingProc, nullptr) == nullptr ? 0 : 1),
              ::testing::ExitedWithCode(0),
              "KELVO_QUIT_AFTER_MS=[0-9]+ is out of range \\(at most 4611686018427387 milliseconds\\)");
}

INSTANTIATE_TEST_SUITE_P(TooLarge, QuitAfterRangeTest,
                         ::testing::Values(BadQuitAfter{"OneOver", "4611686018427388"},
                                           BadQuitAfter{"TwentyDigits", "99999999999999999999"},
                                           BadQuitAfter{"PastSixtyFourBits", "99999999999999999999999"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QueueTest, QuitAfterOfZeroOrTheLargestValueIsAccepted) {
  setenv("KELVO_QUIT_AFTER_MS", "0", 1);
  PlatWindow* w = platWindowCreate("t", 320, 200, recordingProc, nullptr);
  ASSERT_NE(w, nullptr);
  drain();
  platWindowDestroy(w);
  drain();
  setenv("KELVO_QUIT_AFTER_MS", "4611686018427387", 1);
  w = platWindowCreate("t", 320, 200, recordingProc, nullptr);
  ASSERT_NE(w, nullptr);
  drain();
  platClockAdvance(uint64_t{1} << 40);
  PlatMessage m;
  EXPECT_FALSE(platPeekMessage(&m, false));  // not due for a very long time
}

// Without KELVO_PLATFORM=headless the layer wants a real display: none, one
// that does not answer, or an unknown backend ends the create with one line
// that says what was tried and how to run without a window.
struct NoDisplay {
  const char* name;
  const char* display;   // null: unset
  const char* platform;  // null: unset
  const char* says;
};

class NoDisplayTest : public QueueTest, public ::testing::WithParamInterface<NoDisplay> {};

TEST_P(NoDisplayTest, CreateFailsWithOneLineOnTheTerminal) {
  const NoDisplay& c = GetParam();
  EXPECT_EXIT(
      {
        platShutdown();
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
        c.display ? setenv("DISPLAY", c.display, 1) : unsetenv("DISPLAY");
        c.platform ? setenv("KELVO_PLATFORM", c.platform, 1) : unsetenv("KELVO_PLATFORM");
        bool refused = platWindowCreate("t", 320, 200, recordingProc, nullptr) == nullptr;
        std::exit(refused && platBackend() == PlatBackend::Headless ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), c.says);
}

INSTANTIATE_TEST_SUITE_P(
    Displays, NoDisplayTest,
    ::testing::Values(
        NoDisplay{"NoneSet", nullptr, nullptr,
                  "^[^\n]*DISPLAY and WAYLAND_DISPLAY are not set[^\n]*KELVO_PLATFORM=headless[^\n]*\n$"},
        // Display 32767 has no server: SDL must not settle for its offscreen driver.
        NoDisplay{"NoServer", ":32767", nullptr,
                  "^[^\n]*tried DISPLAY=:32767: [^\n]*KELVO_PLATFORM=headless[^\n]*\n$"},
        NoDisplay{"NoServerWithSdlAskedFor", ":32767", "sdl", "DISPLAY=:32767: .*KELVO_PLATFORM=headless"},
        NoDisplay{"UnknownBackend", ":32767", "headles",
                  "KELVO_PLATFORM=headles is not a backend .*KELVO_PLATFORM=headless"}),
    [](const auto& info) { return std::string(info.param.name); });

// In a window (SDL's dummy display and its software renderer), a frame the
// same as the one shown is not uploaded and presented again: an idle page
// would keep the renderer busy at the display's rate. A changed pixel, or a
// window that lost what it showed, shows the next frame.
TEST_F(QueueTest, AWindowShowsAFrameOnlyWhenItDiffersFromTheOneItShows) {
  EXPECT_EXIT(
      {
        platShutdown();
        setenv("KELVO_PLATFORM", "sdl", 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        PlatWindow* w = platWindowCreate("t", 64, 48, recordingProc, nullptr);
        if (!w || platBackend() != PlatBackend::Sdl) std::exit(2);
        std::vector<uint16_t> frame(64 * 48, 0x1234);
        auto shownAfter = [&](int paints) {
          const unsigned before = platWindowShownCount();
          for (int i = 0; i < paints; ++i) platWindowPaintPixels(w, frame.data(), 64, 48, 64 * 2, false);
          return platWindowShownCount() - before;
        };
        const unsigned first = shownAfter(3);
        frame[64 * 47 + 63] = 0x4321;  // the last pixel
        const unsigned changed = shownAfter(2);
        platWindowPaintLost();
        const unsigned lost = shownAfter(2);
        std::exit(first == 1 && changed == 1 && lost == 1 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(QueueTest, SleepAdvancesTheManualClock) {
  uint32_t t0 = platTickCount();
  platSleep(40);
  EXPECT_EQ(platTickCount() - t0, 40u);
}

// Headless a box only says its line, so a test reads what it would have
// shown from the record: every box counted, the last eight kept in order, a
// null caption or text kept as empty.
TEST(MessageBoxRecord, CountsEveryBoxAndKeepsTheLastEight) {
  const uint64_t before = platMessageBoxCount();
  EXPECT_EQ(platMessageBox(nullptr, nullptr, PLAT_MB_ICONERROR), PLAT_IDOK);
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(platMessageBox(("Box " + std::to_string(i)).c_str(), "text", PLAT_MB_OK), PLAT_IDOK);
  EXPECT_EQ(platMessageBoxCount(), before + 10);
  const std::vector<PlatShownBox> kept = platLastMessageBoxes();
  ASSERT_EQ(kept.size(), PLAT_SHOWN_BOXES_KEPT);
  for (size_t i = 0; i < kept.size(); ++i) {
    EXPECT_EQ(kept[i].caption, "Box " + std::to_string(i + 1));
    EXPECT_EQ(kept[i].text, "text");
  }
  platMessageBox(nullptr, nullptr, PLAT_MB_ICONWARNING);
  const PlatShownBox last = platLastMessageBoxes().back();
  EXPECT_EQ(last.caption, "");
  EXPECT_EQ(last.text, "");
  EXPECT_EQ(last.flags, unsigned{PLAT_MB_ICONWARNING});
  EXPECT_EQ(platLastMessageBoxes().front().caption, "Box 2");
}

}  // namespace

// The pointer's window positions land on the picture's pixels whatever the
// full screen did to it: scaled, between bars, on a high-density screen.
struct PointerCase {
  const char* name;
  int out_w, out_h, window_w, window_h;
  int x, y;            // in the window
  int want_x, want_y;  // in the 640 x 480 picture
};
class PointerToPicture : public ::testing::TestWithParam<PointerCase> {};

TEST_P(PointerToPicture, UndoesTheFit) {
  const PointerCase& c = GetParam();
  const PlatPaintRect where = platPaintFit(640, 480, c.out_w, c.out_h);
  int x = c.x, y = c.y;
  platPaintToPicture(where, 640, 480, c.out_w, c.out_h, c.window_w, c.window_h, &x, &y);
  EXPECT_EQ(x, c.want_x);
  EXPECT_EQ(y, c.want_y);
}

// Every pixel of the picture has a window point that lands on it: where a
// script or the program puts the system pointer.
TEST_P(PointerToPicture, AWindowPointForEachPixelLandsBackOnIt) {
  const PointerCase& c = GetParam();
  const PlatPaintRect where = platPaintFit(640, 480, c.out_w, c.out_h);
  for (int px = 0; px < 640; ++px) {
    const int py = px * 479 / 639;
    int x = px, y = py;
    platPaintFromPicture(where, 640, 480, c.out_w, c.out_h, c.window_w, c.window_h, &x, &y);
    platPaintToPicture(where, 640, 480, c.out_w, c.out_h, c.window_w, c.window_h, &x, &y);
    ASSERT_EQ(x, px);
    ASSERT_EQ(y, py) << "pixel " << px << "," << py;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, PointerToPicture,
    ::testing::Values(PointerCase{"AWindowOfThePicturesSize", 640, 480, 640, 480, 418, 235, 418, 235},
                      PointerCase{"FullScreenScaledUp", 1024, 768, 1024, 768, 669, 376, 418, 235},
                      PointerCase{"WideScreenWithBars", 1920, 1080, 1920, 1080, 240 + 720, 540, 320, 240},
                      PointerCase{"ABarClampsToTheEdge", 1920, 1080, 1920, 1080, 10, 1079, 0, 479},
                      PointerCase{"HighDensityPixels", 2048, 1536, 1024, 768, 512, 384, 320, 240}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PointerToPictureBeforeAnyPaint, LeavesThePositionAlone) {
  int x = 5, y = 7;
  platPaintToPicture(PlatPaintRect{0, 0, 0, 0}, 640, 480, 640, 480, 640, 480, &x, &y);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 7);
}
