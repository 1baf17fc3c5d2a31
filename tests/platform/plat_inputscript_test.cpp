// Scripted input for whole runs: timed lines played on the quit-after
// clock into the scripted keyboard, mouse and joysticks; malformed lines reported
// and skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/plat_dinput.h"
#include "platform/plat_inputrecord.h"
#include "platform/plat_inputscript.h"
#include "platform/plat_time.h"
#include "platform/plat_window.h"
#include "test_temp_dir.h"

namespace {

class InputScript : public ::testing::Test {
 protected:
  TestTempDir dir;
  PlatDInput* di = nullptr;
  PlatWindow* window = nullptr;

  void SetUp() override {
    platClockSetManual(true);
    platDIScriptReset();
  }
  void TearDown() override {
    if (di) platDIRelease(di);
    platDIScriptReset();
    if (window) platWindowDestroy(window);
    platShutdown();
    unsetenv("KELVO_INPUT_SCRIPT");
    platClockSetManual(false);
  }
  // The window opens with the script; time then moves only when asked.
  void open(const std::string& script) {
    const std::string path = (dir.path() / "input.txt").string();
    std::ofstream(path) << script;
    setenv("KELVO_INPUT_SCRIPT", path.c_str(), 1);
    window = platWindowCreate("input", 320, 200, platDefWindowProc, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(platDICreate(0x500, &di), DI_OK);
  }
  PlatDIDevice* keyboard() {
    PlatDIDevice* d = nullptr;
    EXPECT_EQ(platDICreateDevice(di, PlatDIDeviceKind::Keyboard, 0, &d), DI_OK);
    EXPECT_EQ(platDISetCooperativeLevel(d, window, PLAT_DISCL_NONEXCLUSIVE | PLAT_DISCL_BACKGROUND), DI_OK);
    EXPECT_EQ(platDISetBufferSize(d, 16), DI_OK);
    EXPECT_EQ(platDISetDataFormat(d), DI_OK);
    EXPECT_EQ(platDIAcquire(d), DI_OK);
    return d;
  }
  // The events that reached the keyboard, as "code+" and "code-".
  std::string keys(PlatDIDevice* d) {
    PlatDIObjectData out[16];
    uint32_t n = 16;
    EXPECT_EQ(platDIGetDeviceData(d, out, &n), DI_OK);
    std::string s;
    for (uint32_t i = 0; i < n; ++i) s += std::to_string(out[i].ofs) + ((out[i].data & 0x80) ? "+ " : "- ");
    return s;
  }
  void after(uint64_t ms) {
    platClockAdvance(ms * 1000);
    PlatMessage m;
    while (platPeekMessage(&m, true)) {
    }
  }
};

TEST_F(InputScript, KeysArriveWhenDueInTheOrderOfTheirTimes) {
  open("# a comment, then a blank line\n\n"
       "300 key 57 up\n"
       "100 key 57 down   # space\n"
       "100 key 30 down\n"
       "1000 key 1 down\n");
  PlatDIDevice* d = keyboard();
  after(99);
  EXPECT_EQ(keys(d), "");
  after(1);
  EXPECT_EQ(keys(d), "57+ 30+ ");
  after(200);
  EXPECT_EQ(keys(d), "57- ");
  EXPECT_EQ(platInputScriptNextDue(), platTimeMicros() + 700 * 1000);
  // Waiting for a message wakes for the next line, whose key the window hears.
  EXPECT_EQ(platWaitMessage(5000), 1);
  EXPECT_EQ(keys(d), "1+ ");
  EXPECT_EQ(platInputScriptNextDue(), UINT64_MAX);
  platDIDeviceRelease(d);
}

// A key line reaches the window as a real key does, by its USB HID usage:
// Escape, Pause, the keypad's Enter and the arrows; a code no key has
// posts nothing.
TEST_F(InputScript, KeyLinesPostTheWindowsKeyMessagesToo) {
  open("10 key 1 down\n20 key 1 up\n30 key 197 down\n40 key 156 down\n50 key 208 down\n60 key 84 down\n");
  platClockAdvance(100 * 1000);
  std::string seen;
  PlatMessage m;
  while (platPeekMessage(&m, true))
    if (m.message == PLAT_WM_KEYDOWN || m.message == PLAT_WM_KEYUP)
      seen += std::to_string(m.wparam) + (m.message == PLAT_WM_KEYDOWN ? "+ " : "- ");
  EXPECT_EQ(seen, "41+ 41- 72+ 88+ 81+ ");
  for (const int dik : {1, 14, 28, 43, 57, 156, 197, 200, 208, 29, 54})
    EXPECT_EQ(platDIKeyFromUsage(platDIUsageFromKey(dik)), dik) << dik;
}

TEST_F(InputScript, JoystickLinesAttachTheJoysticksTheyNameAndMoveThem) {
  open("0 axis 1 X 32767\n"
       "0 axis 1 RZ -32768\n"
       "50 button 1 3 down\n"
       "50 hat 1 0 27000\n"
       "60 hat 1 0 centre\n");
  int count = 0;
  platDIEnumJoysticks(di, [](int, const char*, void* n) { return ++*static_cast<int*>(n), true; }, &count);
  EXPECT_EQ(count, 2);
  PlatDIDevice* j = nullptr;
  ASSERT_EQ(platDICreateDevice(di, PlatDIDeviceKind::Joystick, 1, &j), DI_OK);
  ASSERT_EQ(platDISetDataFormat(j), DI_OK);
  ASSERT_EQ(platDISetAxisRange(j, PlatDIAxis::X, -1000, 1000), DI_OK);
  ASSERT_EQ(platDISetAxisRange(j, PlatDIAxis::Rz, -1000, 1000), DI_OK);
  ASSERT_EQ(platDIAcquire(j), DI_OK);
  after(0);
  PlatDIJoyState2 s;
  ASSERT_EQ(platDIPoll(j), DI_OK);
  ASSERT_EQ(platDIGetJoyState(j, &s), DI_OK);
  EXPECT_EQ(s.x, 1000);
  EXPECT_EQ(s.rz, -1000);
  EXPECT_EQ(s.buttons[3], 0);
  after(50);
  ASSERT_EQ(platDIPoll(j), DI_OK);
  ASSERT_EQ(platDIGetJoyState(j, &s), DI_OK);
  EXPECT_EQ(s.buttons[3], 0x80);
  EXPECT_EQ(s.pov[0], 27000u);
  after(10);
  ASSERT_EQ(platDIPoll(j), DI_OK);
  ASSERT_EQ(platDIGetJoyState(j, &s), DI_OK);
  EXPECT_EQ(s.pov[0], 0xFFFFFFFFu);
  platDIDeviceRelease(j);
}

// A place is read once: the next read has only the motion since.
TEST_F(InputScript, MouseLinesMovePlaceAndPressTheMouse) {
  open("0 mouse move 12 -7\n"
       "50 mouse move 3 4\n"
       "50 mouse button 0 down\n"
       "80 mouse button 0 up\n"
       "90 mouse to 200 150\n");
  PlatDIDevice* m = nullptr;
  ASSERT_EQ(platDICreateDevice(di, PlatDIDeviceKind::Mouse, 0, &m), DI_OK);
  ASSERT_EQ(platDISetDataFormat(m), DI_OK);
  ASSERT_EQ(platDIAcquire(m), DI_OK);
  PlatDIMouseState s;
  const struct {
    uint64_t ms;
    int dx, dy;
    uint8_t left;
    bool placed;
    int px, py;
  } steps[] = {{0, 12, -7, 0, false, 0, 0},
               {50, 3, 4, 0x80, false, 0, 0},
               {30, 0, 0, 0, false, 0, 0},
               {10, 0, 0, 0, true, 200, 150},
               {10, 0, 0, 0, false, 0, 0}};
  for (const auto& step : steps) {
    after(step.ms);
    ASSERT_FALSE(platDIFailed(platDIPoll(m)));
    ASSERT_EQ(platDIGetMouseState(m, &s), DI_OK);
    EXPECT_EQ(s.x, step.dx) << step.ms;
    EXPECT_EQ(s.y, step.dy) << step.ms;
    EXPECT_EQ(s.buttons[0], step.left) << step.ms;
    EXPECT_EQ(s.placed, step.placed) << step.ms;
    if (step.placed) {
      EXPECT_EQ(s.px, step.px);
      EXPECT_EQ(s.py, step.py);
    }
  }
  platDIDeviceRelease(m);
}

struct BadLine {
  const char* line;
  const char* why;
};

class MalformedLine : public InputScript, public ::testing::WithParamInterface<BadLine> {};

// Each bad line is named on stderr with its number and skipped; the good
// lines around it still play.
TEST_P(MalformedLine, IsReportedAndSkipped) {
  testing::internal::CaptureStderr();
  open(std::string("10 key 2 down\n") + GetParam().line + "\n20 key 3 down\n");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("input.txt line 2: " + std::string(GetParam().why)), std::string::npos) << err;
  PlatDIDevice* d = keyboard();
  after(20);
  EXPECT_EQ(keys(d), "2+ 3+ ");
  platDIDeviceRelease(d);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, MalformedLine,
    ::testing::Values(BadLine{"soon key 2 down", "the time is not a whole number"},
                      BadLine{"-5 key 2 down", "the time is not a whole number"},
                      BadLine{"15", "no event"},
                      BadLine{"15 wheel 1 down", "the event is not key, axis, button, hat or mouse"},
                      BadLine{"15 hat 0 0 36000", "the hat's way is not 0 to 35999 or centre"},
                      BadLine{"15 hat 0 4 0", "the hat is not 0 to 3"},
                      BadLine{"15 mouse 1 down", "a mouse line is"},
                      BadLine{"15 mouse move 1 x", "a mouse move is two whole numbers"},
                      BadLine{"15 mouse button 4 down", "the mouse button is not 0 to 3"},
                      BadLine{"15 mouse to 3 -1", "a mouse place is two whole numbers"},
                      BadLine{"15 key 2", "a key line is"},
                      BadLine{"15 key 0 down", "the DIK code is not 1 to 255"},
                      BadLine{"15 key 2 pressed", "the key is neither down nor up"},
                      BadLine{"15 axis 0 W 10", "the axis is not X, Y, Z or RZ"},
                      BadLine{"15 axis 0 X 40000", "the raw position is not"},
                      BadLine{"15 axis 16 X 0", "the joystick is not 0 to 15"},
                      BadLine{"15 button 0 200 down", "the button is not 0 to 127"},
                      BadLine{"99999999999999999999 key 2 down", "the time is not a whole number"}),
    [](const testing::TestParamInfo<BadLine>& info) { return "Line" + std::to_string(info.index); });

class ControlCharacterLine : public InputScript, public ::testing::WithParamInterface<int> {};

// A line of one control character: white space (tab, line feed, vertical
// tab, form feed, carriage return) is a blank line, any other is a
// malformed one, reported with its number; the lines around it play.
TEST_P(ControlCharacterLine, IsBlankOrReportedAndSkipped) {
  const char c = static_cast<char>(GetParam());
  testing::internal::CaptureStderr();
  open("10 key 2 down\n" + std::string(1, c) + "\n20 key 3 down\n");
  const std::string err = testing::internal::GetCapturedStderr();
  if (std::string(" \t\n\v\f\r").find(c) != std::string::npos)
    EXPECT_EQ(err, "");
  else
    EXPECT_NE(err.find("input.txt line 2: the time is not a whole number of milliseconds; line skipped"),
              std::string::npos)
        << err;
  PlatDIDevice* d = keyboard();
  after(20);
  EXPECT_EQ(keys(d), "2+ 3+ ");
  platDIDeviceRelease(d);
}

INSTANTIATE_TEST_SUITE_P(Characters, ControlCharacterLine,
                         ::testing::Values(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                                           21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 127),
                         [](const testing::TestParamInfo<int>& info) { return "Code" + std::to_string(info.param); });

// Control characters inside a line's words make it malformed: a NUL does
// not end a number early, and a form feed between words splits them as a
// space does.
TEST_F(InputScript, ControlCharactersInsideALineMakeItMalformedOrSplitItsWords) {
  testing::internal::CaptureStderr();
  using namespace std::string_literals;
  open("10 key 2 down\n15\0 key 4 down\n15 key 5\x01 down\n15\fkey\v6 down\n20 key 3 down\n"s);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("input.txt line 2: the time is not a whole number"), std::string::npos) << err;
  EXPECT_NE(err.find("input.txt line 3: the DIK code is not 1 to 255"), std::string::npos) << err;
  EXPECT_EQ(err.find("line 4"), std::string::npos) << err;
  PlatDIDevice* d = keyboard();
  after(20);
  EXPECT_EQ(keys(d), "2+ 6+ 3+ ");
  platDIDeviceRelease(d);
}

// A recording holds what was played, at the whole millisecond it was played
// (a line due between two passes reaches the game at the later one), after
// its two header lines; read back as a script it plays with nothing
// reported and gives its seed.
TEST_F(InputScript, PlayedEventsAreRecordedAsLinesThatPlayThemAgain) {
  const std::string recording = (dir.path() / "recording.txt").string();
  ASSERT_TRUE(platInputRecordOpen(recording.c_str(), "--fast-start --seed 5", 5));
  open("10 key 2 down\n25 axis 0 RZ -300\n40 mouse move 3 -4\n40 mouse button 1 down\n50 button 0 7 up\n"
       "50 hat 0 0 4500\n50 mouse to 320 240\n");
  for (int ms : {10, 20, 10, 10}) after(ms);
  platInputRecordClose();
  std::ifstream in(recording);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text,
            "# kelvo --fast-start --seed 5\nseed 5\n10 key 2 down\n30 axis 0 RZ -300\n40 mouse move 3 -4\n"
            "40 mouse button 1 down\n50 button 0 7 up\n50 hat 0 0 4500\n50 mouse to 320 240\n");
  uint32_t seed = 0;
  EXPECT_TRUE(platInputScriptSeed(recording.c_str(), &seed));
  EXPECT_EQ(seed, 5u);
  testing::internal::CaptureStderr();
  platInputScriptLoad(recording.c_str(), platTimeMicros());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Lines added while the script plays join it in time order, each played
// when due and after those due at the same time before it, and recorded
// as its own.
TEST_F(InputScript, AddedLinesPlayWhenDueAmongTheScriptsAndAreRecorded) {
  const std::string recording = (dir.path() / "recording.txt").string();
  ASSERT_TRUE(platInputRecordOpen(recording.c_str(), "", 1));
  open("10 key 2 down\n30 key 3 down\n");
  PlatDIDevice* d = keyboard();
  after(10);
  EXPECT_EQ(keys(d), "2+ ");
  platInputScriptAdd("20 key 3 up\n0 key 4 down\nnot a line\n", "added", platTimeMicros());
  after(0);
  EXPECT_EQ(keys(d), "4+ ");
  after(20);
  EXPECT_EQ(keys(d), "3+ 3- ");
  platInputRecordClose();
  std::ifstream in(recording);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "# kelvo\nseed 1\n10 key 2 down\n10 key 4 down\n30 key 3 down\n30 key 3 up\n");
  platDIDeviceRelease(d);
}

struct SeedCase {
  const char* script;
  bool found;
  uint32_t seed;
};

class SeedLine : public ::testing::TestWithParam<SeedCase> {};

// Only a whole "seed N" line in range gives a seed; a bad one is no seed, and
// the run is then not repeatable.
TEST_P(SeedLine, GivesTheRecordingsSeed) {
  TestTempDir dir;
  const std::string path = (dir.path() / "input.txt").string();
  std::ofstream(path) << GetParam().script;
  uint32_t seed = 12345;
  testing::internal::CaptureStderr();
  EXPECT_EQ(platInputScriptSeed(path.c_str(), &seed), GetParam().found);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(seed, GetParam().found ? GetParam().seed : 12345u);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SeedLine,
    ::testing::Values(SeedCase{"# kelvo\nseed 42\n10 key 2 down\n", true, 42}, SeedCase{"# seed 9\nseed 0\n", true, 0},
                      SeedCase{"seed 4294967295 # the largest\n", true, 4294967295u}, SeedCase{"seed -1\n", false, 0},
                      SeedCase{"seed 4294967296\n", false, 0}, SeedCase{"seed 12 13\n", false, 0},
                      SeedCase{"seed\n", false, 0}, SeedCase{"10 key 2 down\n", false, 0}),
    [](const testing::TestParamInfo<SeedCase>& info) { return "Script" + std::to_string(info.index); });

TEST_F(InputScript, AnUnreadableScriptIsReportedAndPlaysNothing) {
  testing::internal::CaptureStderr();
  setenv("KELVO_INPUT_SCRIPT", (dir.path() / "absent.txt").c_str(), 1);
  window = platWindowCreate("input", 320, 200, platDefWindowProc, nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(window, nullptr);  // the run goes on without it
  EXPECT_NE(err.find("absent.txt cannot be read"), std::string::npos) << err;
  EXPECT_EQ(platInputScriptNextDue(), UINT64_MAX);
}

}  // namespace
