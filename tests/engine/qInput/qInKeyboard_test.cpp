// The keyboard: key states between reads, modifiers against the current
// map, callbacks in the dispatch pass, the text hook and a lost device.
#include <string>
#include <vector>

#include "input_fixture.h"
#include "qError/qError.h"

using namespace intest;

namespace {

std::vector<int> g_fired;
void record(int code) { g_fired.push_back(code); }

std::string g_text;
void textHook(int ascii, void* arg) {
  g_text += ascii ? static_cast<char>(ascii) : '0';
  ++*static_cast<int*>(arg);
}

class KeyboardTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    g_fired.clear();
    g_text.clear();
  }
};

TEST_F(KeyboardTest, StatesAdvanceWhenReadAndATapBetweenPollsFiresOnce) {
  key(kA, true);
  qInKbdPoll(0);
  EXPECT_EQ(qInKeyState(kA), 1);
  EXPECT_EQ(qInKeyState(kA), 2);
  qInKbdPoll(0);
  EXPECT_EQ(qInKeyState(kA), 2);  // still held
  key(kA, false);
  qInKbdPoll(0);
  EXPECT_EQ(qInKeyState(kA), 6);
  EXPECT_EQ(qInKeyState(kA), 0);

  ASSERT_EQ(qInSetKeyCallback(kQ, record), 0);
  EXPECT_EQ(qInSetKeyCallback(kQ, record), -1);
  tap(kQ);
  tap(kS);
  qInKbdPoll(0);
  EXPECT_EQ(qInKeyState(kS), 5);
  EXPECT_EQ(qInKeyState(kS), 0);
  EXPECT_TRUE(g_fired.empty());  // no dispatch asked for
  tap(kQ);
  qInKbdPollDispatch();
  EXPECT_EQ(g_fired, std::vector<int>{kQ});
  EXPECT_EQ(qInKeyState(kQ), 0);
}

TEST_F(KeyboardTest, OnlyASecondPressOverAnUnreadPressGivesThree) {
  key(kA, true);
  key(kA, true);  // its release was never seen
  qInKbdPoll(0);
  EXPECT_EQ(qInKeyState(kA), 3);
  EXPECT_EQ(qInKeyState(kA), 3);  // 3 stays until released
  key(kA, false);
  key(kA, true);
  qInKbdPoll(0);
  EXPECT_EQ(qInKeyState(kA), 1);  // released (7), then pressed over a state other than 1
}

TEST_F(KeyboardTest, ModifiersApplyOnlyWhenTheMapBindsTheCombination) {
  // No binding of A at all: Shift+A is its own code.
  key(kLShift, true);
  tap(kA);
  key(kLShift, false);
  qInKbdPoll(0);
  EXPECT_EQ(qInKeyState(QIN_SHIFT | kA), 5);
  EXPECT_EQ(qInKeyState(kA), 0);

  // Only the bare A bound: Shift+A counts as A.
  qInSetKey1(kA, 10);
  key(kLShift, true);
  key(kA, true);
  qInKbdPoll(0);
  EXPECT_EQ(qInKeyState(kA), 1);
  EXPECT_EQ(qInKeyState(QIN_SHIFT | kA), 0);
  key(kA, false);
  key(kLShift, false);
  qInKbdPoll(0);
  qInKeyState(kA);

  // The text still hears the capital: Shift+A typed while only A is bound.
  int calls = 0;
  g_text.clear();
  qInSetTextHook(textHook, &calls);
  key(kLShift, true);
  tap(kA);
  key(kLShift, false);
  qInKbdPoll(0);
  qInSetTextHook(nullptr, nullptr);
  EXPECT_EQ(g_text, "0A");
  EXPECT_EQ(qInKeyState(kA), 5);
  qInKeyState(kA);

  // Ctrl+A bound too: held Shift now applies, and an unread bare A is released.
  qInSetKey2(QIN_CTRL | kA, 11);
  tap(kA);
  key(kLShift, true);
  key(kA, true);
  qInKbdPoll(0);
  EXPECT_EQ(qInKeyState(QIN_SHIFT | kA), 1);
  EXPECT_EQ(qInKeyState(kA), 4);
}

TEST_F(KeyboardTest, AKeyReleasedAfterItsModifierReleasesTheCodeItWasPressedAs) {
  key(kLShift, true);
  key(kA, true);
  qInKbdPoll(0);
  EXPECT_EQ(qInKeyState(QIN_SHIFT | kA), 1);
  key(kLShift, false);
  key(kA, false);
  qInKbdPoll(0);
  EXPECT_EQ(qInKeyState(QIN_SHIFT | kA), 6);
  EXPECT_EQ(qInKeyState(QIN_SHIFT | kA), 0);
  EXPECT_EQ(qInKeyState(kA), 0);
}

TEST_F(KeyboardTest, TheTextHookHearsEveryPressAndNextKeySkipsModifiers) {
  int calls = 0;
  qInSetTextHook(textHook, &calls);
  key(kLCtrl, true);
  key(kLCtrl, false);
  key(kLShift, true);
  tap(k1);
  key(kLShift, false);
  tap(kQ);
  qInKbdPoll(0);
  EXPECT_EQ(g_text, "00!q");  // Ctrl and Shift give character 0
  EXPECT_EQ(calls, 4);
  qInSetTextHook(nullptr, nullptr);

  key(kLCtrl, true);
  key(kLAlt, true);
  key(kF1, true);
  EXPECT_EQ(qInNextKey(0), QIN_CTRL | QIN_ALT | kF1);
  key(kLCtrl, false);
  EXPECT_EQ(qInNextKey(0), 0);  // releases and modifiers give nothing
  EXPECT_EQ(qInKeyState(QIN_CTRL | QIN_ALT | kF1), 1);
}

TEST_F(KeyboardTest, ALostKeyboardIsAcquiredAgainAndOtherErrorsAreReported) {
  tap(kA);
  platDIInjectFault(PlatDIOp::GetDeviceData, DIERR_INPUTLOST, 1);
  qInKbdPoll(0);
  EXPECT_EQ(qInKeyState(kA), 0);  // the lost poll contributes nothing
  tap(kS);
  qInKbdPoll(0);
  EXPECT_EQ(qInKeyState(kS), 5);

  int reports = qErrReportCount();
  platDIInjectFault(PlatDIOp::GetDeviceData, DIERR_GENERIC, 1);
  tap(kQ);
  qInKbdPoll(0);
  EXPECT_EQ(qErrReportCount(), reports + 1);
  EXPECT_EQ(qInKeyState(kQ), 0);
  qInKbdPoll(0);  // the events stayed in the buffer
  EXPECT_EQ(qInKeyState(kQ), 5);
}

TEST_F(KeyboardTest, ASuspendedKeyboardIsNotPolledAndResumingFlushesIt) {
  key(kA, true);
  qInPoll(0);
  EXPECT_EQ(qInKeyState(kA), 1);
  qInSuspend();
  tap(kS);
  qInPoll(0);
  EXPECT_EQ(qInKeyState(kS), 0);
  qInResume();
  qInPoll(0);
  EXPECT_EQ(qInKeyState(kS), 0);  // dropped by the flush
  EXPECT_EQ(qInKeyState(kA), 0);
}

// The flush forgets every state; taking the keyboard back after it, the keys
// still held (read before the flush or still in its buffer) read as held, not
// as new presses, and Shift held goes on modifying; keys let go stay up.
TEST_F(KeyboardTest, KeysHeldThroughAFlushReadHeldWhenTheKeyboardIsTakenBack) {
  key(kA, true);
  qInKbdPoll(0);
  key(kQ, true);
  tap(kS);
  key(kLShift, true);
  qInKbdFlush();
  EXPECT_EQ(qInKeyState(kA), 0);
  EXPECT_EQ(qInKeyState(kQ), 0);
  qInKbdTakeHeld();
  EXPECT_EQ(qInKeyState(kA), 2);
  EXPECT_EQ(qInKeyState(kQ), 2);
  EXPECT_EQ(qInKeyState(kS), 0);
  tap(k1);
  qInKbdPoll(0);
  EXPECT_EQ(qInKeyState(QIN_SHIFT | k1), 5);
  key(kA, false);
  key(kQ, false);
  key(kLShift, false);
  qInKbdPoll(0);
  EXPECT_EQ(qInKeyState(kA), 6);
  qInKbdFlush();
  qInKbdTakeHeld();
  for (const int k : {kA, kQ, kLShift}) EXPECT_EQ(qInKeyState(k), 0) << k;
}

TEST_F(KeyboardTest, ErrorsAreReportedByNameAndSuccessIsNot) {
  int reports = qErrReportCount();
  EXPECT_EQ(qInError(DI_OK, __FILE__, __LINE__), 1);
  EXPECT_EQ(qErrReportCount(), reports);
  EXPECT_EQ(qInError(DIERR_INPUTLOST, __FILE__, __LINE__), 0);
  EXPECT_EQ(qInError(static_cast<int32_t>(0x80001234u), __FILE__, __LINE__), 0);
  EXPECT_EQ(qErrReportCount(), reports + 2);
}

TEST_F(KeyboardTest, AFailedDirectInputStartLeavesTheModuleUnready) {
  qInShutdown();
  EXPECT_EQ(qInShutdown(), 1);
  platDIInjectFault(PlatDIOp::Create, DIERR_OUTOFMEMORY, 1);
  EXPECT_EQ(qInInit(window, nullptr), -1);
  EXPECT_EQ(qInIsReady(), 0);
  tap(kA);
  qInPoll(0);
  EXPECT_EQ(qInKeyState(kA), 0);
  EXPECT_EQ(qInInit(window, nullptr), 0);
  EXPECT_EQ(qInInit(window, nullptr), 1);
  EXPECT_EQ(qInIsReady(), 1);
}

}  // namespace
