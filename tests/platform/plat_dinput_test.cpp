// Our DirectInput: key codes from HID usages, buffered keyboard events,
// mouse movement between reads, scripted joysticks, and injected faults.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/plat_dinput.h"
#include "platform/plat_window.h"

namespace {

// Each test gets an input object and a window, with the scripted state reset on both sides.
// Devices belong to the test, which has to release them before the fixture releases the input
// object.
class DInputTest : public ::testing::Test {
 protected:
  PlatDInput* di = nullptr;
  PlatWindow* window = nullptr;

  void SetUp() override {
    platDIScriptReset();
    window = platWindowCreate("input", 320, 200, platDefWindowProc, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(platDICreate(0x500, &di), DI_OK);
  }
  void TearDown() override {
    platDIRelease(di);
    platDIScriptReset();
    platWindowDestroy(window);
    platShutdown();
  }
  // Returns an acquired keyboard whose event buffer holds the given number of events. Buffer size
  // and data format come before acquiring, because an acquired device refuses a new size and a
  // device without a format cannot be acquired.
  PlatDIDevice* keyboard(uint32_t buffer) {
    PlatDIDevice* d = nullptr;
    EXPECT_EQ(platDICreateDevice(di, PlatDIDeviceKind::Keyboard, 0, &d), DI_OK);
    EXPECT_EQ(platDISetCooperativeLevel(d, window, PLAT_DISCL_NONEXCLUSIVE | PLAT_DISCL_BACKGROUND), DI_OK);
    EXPECT_EQ(platDISetBufferSize(d, buffer), DI_OK);
    EXPECT_EQ(platDISetDataFormat(d), DI_OK);
    EXPECT_EQ(platDIAcquire(d), DI_OK);
    return d;
  }
};

TEST(DInputKeys, HidUsagesMapToTheScanCodesOfTheSameKeys) {
  // Keys of the extended set have 128 added to the scan code of their plain counterpart: Return is
  // 28 and the keypad's Enter is 28 + 128 = 156. The arrows, Delete, right Alt and the keypad's
  // slash follow the same rule.
  struct Case {
    int usage, dik;
    const char* key;
  } cases[] = {{4, 30, "A"},       {20, 16, "Q"},      {29, 44, "Z"},          {30, 2, "1"},
               {39, 11, "0"},      {40, 28, "Return"}, {41, 1, "Escape"},      {44, 57, "Space"},
               {58, 59, "F1"},     {69, 88, "F12"},    {82, 200, "Up"},        {80, 203, "Left"},
               {88, 156, "pad Enter"}, {98, 82, "pad 0"}, {224, 29, "left Ctrl"}, {229, 54, "right Shift"},
               {230, 184, "right Alt"}, {76, 211, "Delete"}, {84, 181, "pad /"}};
  for (const Case& c : cases) EXPECT_EQ(platDIKeyFromUsage(c.usage), c.dik) << c.key;
  // Usages without a key give 0, and so do values outside the table on either side. 0xE8 is the
  // first one after the modifiers, which end at 0xE7.
  for (int usage : {0, 1, 102, 0xE8, 5000, -1}) EXPECT_EQ(platDIKeyFromUsage(usage), 0) << usage;
}

TEST(DInputResults, SharedWordsTakeTheFirstHeaderNameAndOthersHaveNone) {
  EXPECT_STREQ(platDIResultName(DIERR_INPUTLOST), "DIERR_INPUTLOST");
  EXPECT_STREQ(platDIResultName(DIERR_NOTACQUIRED), "DIERR_NOTACQUIRED");
  // Two constants with the same value cannot be told apart, so the name returned may differ from
  // the one the caller wrote.
  EXPECT_STREQ(platDIResultName(DIERR_OTHERAPPHASPRIO), "DIERR_READONLY");
  EXPECT_STREQ(platDIResultName(DIERR_NOTFOUND), "DIERR_OBJECTNOTFOUND");
  EXPECT_EQ(platDIResultName(DI_OK), nullptr);
  EXPECT_EQ(platDIResultName(0x12345678), nullptr);
  EXPECT_TRUE(platDIFailed(DIERR_INPUTLOST));
  // An overflow counts as success, because the events delivered with it are good.
  EXPECT_FALSE(platDIFailed(DI_BUFFEROVERFLOW));
}

TEST_F(DInputTest, KeyEventsReachOnlyAnAcquiredKeyboardInOrder) {
  PlatDIDevice* d = keyboard(8);
  platDIScriptKey(30, true);
  platDIScriptKey(30, false);
  ASSERT_EQ(platDIUnacquire(d), DI_OK);
  platDIScriptKey(31, true);  // lost: nobody holds the keyboard
  PlatDIObjectData out[8];
  // The count goes in as the room in the array and comes out as the number of events delivered. It
  // has to be set again before each read, and a failed read leaves it at 0.
  uint32_t n = 8;
  EXPECT_EQ(platDIGetDeviceData(d, out, &n), DIERR_NOTACQUIRED);
  EXPECT_EQ(n, 0u);
  // Acquiring starts an empty buffer, as DirectInput does.
  ASSERT_EQ(platDIAcquire(d), DI_OK);
  n = 8;
  EXPECT_EQ(platDIGetDeviceData(d, out, &n), DI_OK);
  // The two events from before the release are gone as well, not just the one sent while nobody
  // held the keyboard.
  EXPECT_EQ(n, 0u);
  platDIScriptKey(30, true);
  platDIScriptKey(30, false);
  n = 8;
  ASSERT_EQ(platDIGetDeviceData(d, out, &n), DI_OK);
  ASSERT_EQ(n, 2u);
  EXPECT_EQ(out[0].ofs, 30u);
  // Bit 0x80 is set for a press and clear for a release.
  EXPECT_EQ(out[0].data & 0x80, 0x80u);
  EXPECT_EQ(out[1].data & 0x80, 0u);
  EXPECT_LT(out[0].sequence, out[1].sequence);
  platDIDeviceRelease(d);
}

TEST_F(DInputTest, AFullBufferKeepsTheOldestEventsAndSaysSoOnce) {
  PlatDIDevice* d = keyboard(2);
  // The buffer holds two events, so 16 and 17 stay and 18 is dropped.
  for (int code : {16, 17, 18}) platDIScriptKey(code, true);
  PlatDIObjectData out[4];
  // Reading one event at a time shows that the overflow is reported with the first read only. The
  // second read has room for four, finds just 17 and returns plain success.
  uint32_t n = 1;
  EXPECT_EQ(platDIGetDeviceData(d, out, &n), DI_BUFFEROVERFLOW);
  EXPECT_EQ(out[0].ofs, 16u);
  n = 4;
  EXPECT_EQ(platDIGetDeviceData(d, out, &n), DI_OK);
  ASSERT_EQ(n, 1u);
  EXPECT_EQ(out[0].ofs, 17u);
  platDIDeviceRelease(d);
}

TEST_F(DInputTest, AnInjectedLossUnacquiresUntilAcquiredAgain) {
  PlatDIDevice* d = keyboard(8);
  // One failing call is enough to lose the device. The next read fails because the keyboard is no
  // longer acquired, and only acquiring it again helps.
  platDIInjectFault(PlatDIOp::GetDeviceData, DIERR_INPUTLOST, 1);
  PlatDIObjectData out[1];
  uint32_t n = 1;
  EXPECT_EQ(platDIGetDeviceData(d, out, &n), DIERR_INPUTLOST);
  EXPECT_FALSE(platDIIsAcquired(d));
  n = 1;
  EXPECT_EQ(platDIGetDeviceData(d, out, &n), DIERR_NOTACQUIRED);
  EXPECT_EQ(platDIAcquire(d), DI_OK);
  n = 1;
  EXPECT_EQ(platDIGetDeviceData(d, out, &n), DI_OK);
  // Failed calls are counted too: the injected loss, the refused read and the good one.
  EXPECT_EQ(platDICallCount(PlatDIOp::GetDeviceData), 3);
  platDIDeviceRelease(d);
}

TEST_F(DInputTest, SetupCallsRefuseWhatDirectInputRefuses) {
  PlatDIDevice* d = nullptr;
  ASSERT_EQ(platDICreateDevice(di, PlatDIDeviceKind::Keyboard, 0, &d), DI_OK);
  EXPECT_EQ(platDIAcquire(d), DIERR_INVALIDPARAM);  // no data format yet
  EXPECT_EQ(platDISetCooperativeLevel(d, window, PLAT_DISCL_EXCLUSIVE | PLAT_DISCL_FOREGROUND), DIERR_UNSUPPORTED);
  // Exclusive and nonexclusive contradict each other, which is a bad parameter, while a valid
  // exclusive request is merely unsupported.
  EXPECT_EQ(platDISetCooperativeLevel(d, window, PLAT_DISCL_EXCLUSIVE | PLAT_DISCL_NONEXCLUSIVE | 8),
            DIERR_INVALIDPARAM);
  ASSERT_EQ(platDISetDataFormat(d), DI_OK);
  ASSERT_EQ(platDIAcquire(d), DI_OK);
  EXPECT_EQ(platDISetBufferSize(d, 16), DIERR_ACQUIRED);
  platDIDeviceRelease(d);
  PlatDInput* other = nullptr;
  // Version 0x200 is too old and 0x700 too new, each with its own error, and a refusal leaves the
  // output pointer null.
  EXPECT_EQ(platDICreate(0x200, &other), DIERR_OLDDIRECTINPUTVERSION);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(platDICreate(0x700, &other), DIERR_BETADIRECTINPUTVERSION);
}

TEST_F(DInputTest, MouseMovementAddsUpBetweenReadsAndButtonsStayHeld) {
  PlatDIDevice* m = nullptr;
  ASSERT_EQ(platDICreateDevice(di, PlatDIDeviceKind::Mouse, 0, &m), DI_OK);
  ASSERT_EQ(platDISetDataFormat(m), DI_OK);
  ASSERT_EQ(platDIAcquire(m), DI_OK);
  // Movement is summed until it is read: 3 + 7 = 10 across, -4 + 0 down and 1 + 0 on the wheel.
  platDIScriptMouseMove(3, -4, 1);
  platDIScriptMouseMove(7, 0, 0);
  platDIScriptMouseButton(1, true);
  PlatDIMouseState s;
  ASSERT_EQ(platDIGetMouseState(m, &s), DI_OK);
  EXPECT_EQ(s.x, 10);
  EXPECT_EQ(s.y, -4);
  EXPECT_EQ(s.z, 1);
  EXPECT_EQ(s.buttons[0], 0);
  EXPECT_EQ(s.buttons[1], 0x80);
  // Reading takes the movement away, so x is 0 the second time. Buttons are a state and stay at
  // 0x80 until they are released.
  ASSERT_EQ(platDIGetMouseState(m, &s), DI_OK);
  EXPECT_EQ(s.x, 0);
  EXPECT_EQ(s.buttons[1], 0x80);
  platDIDeviceRelease(m);
}

namespace {
// The last argument is the caller's counter, and returning true asks for the next joystick.
bool countJoysticks(int, const char*, void* n) {
  ++*static_cast<int*>(n);
  return true;
}
}  // namespace

TEST_F(DInputTest, HeadlessHasNoJoystickUntilOneIsAttached) {
  int count = 0;
  platDIEnumJoysticks(di, countJoysticks, &count);
  EXPECT_EQ(count, 0);
  PlatDIDevice* j = nullptr;
  // With nothing attached, index 0 is an error at creation and not a device that fails later.
  EXPECT_EQ(platDICreateDevice(di, PlatDIDeviceKind::Joystick, 0, &j), DIERR_DEVICENOTREG);
  platDIScriptAttachJoystick({});
  platDIEnumJoysticks(di, countJoysticks, &count);
  EXPECT_EQ(count, 1);
}

TEST_F(DInputTest, JoystickAxesMapOntoTheirRangeWithTheDeadZoneAtTheCentre) {
  PlatDIScriptJoystick stick;
  stick.flags = PLAT_DIDC_FORCEFEEDBACK;
  platDIScriptAttachJoystick(stick);
  PlatDIDevice* j = nullptr;
  ASSERT_EQ(platDICreateDevice(di, PlatDIDeviceKind::Joystick, 0, &j), DI_OK);
  PlatDIJoyCaps caps;
  ASSERT_EQ(platDIGetJoyCaps(j, &caps), DI_OK);
  EXPECT_EQ(caps.axes, 4);
  EXPECT_EQ(caps.buttons, 10);
  EXPECT_EQ(caps.flags, PLAT_DIDC_FORCEFEEDBACK);
  ASSERT_EQ(platDISetDataFormat(j), DI_OK);
  ASSERT_EQ(platDISetAxisRange(j, PlatDIAxis::X, -1000, 1000), DI_OK);
  ASSERT_EQ(platDISetAxisDeadZone(j, PlatDIAxis::X, 1000), DI_OK);  // a tenth of the throw
  ASSERT_EQ(platDIAcquire(j), DI_OK);
  // The dead zone ends near 3277 of 32768, so 3000 reads as 0. Half the throw gives 500: the part
  // outside the zone is not stretched, which would give about 444.
  struct Case {
    int raw, x;
  } cases[] = {{32767, 1000}, {-32768, -1000}, {3000, 0}, {-3000, 0}, {16384, 500}};
  for (const Case& c : cases) {
    // Axis, button and hat are scripted before the poll, and the state is read after it.
    platDIScriptJoyAxis(0, PlatDIAxis::X, c.raw);
    platDIScriptJoyButton(0, 2, true);
    platDIScriptJoyPov(0, 0, 9000);
    PlatDIJoyState2 s;
    ASSERT_EQ(platDIPoll(j), DI_OK);
    ASSERT_EQ(platDIGetJoyState(j, &s), DI_OK);
    EXPECT_EQ(s.x, c.x) << c.raw;
    EXPECT_EQ(s.buttons[2], 0x80);
    EXPECT_EQ(s.pov[0], 9000u);
    EXPECT_EQ(s.pov[1], 0xFFFFFFFFu);  // the joystick has one hat
  }
  platDIDeviceRelease(j);
}

TEST_F(DInputTest, AFourAxisStickHasTheRudderAsRzAndAnUnpluggedOneIsLostUntilPluggedBackIn) {
  PlatDIScriptJoystick stick;
  stick.axes = 4;
  platDIScriptAttachJoystick(stick);
  PlatDIDevice* j = nullptr;
  ASSERT_EQ(platDICreateDevice(di, PlatDIDeviceKind::Joystick, 0, &j), DI_OK);
  ASSERT_EQ(platDISetDataFormat(j), DI_OK);
  // Setting a range for Rx succeeds although this stick has no such axis. Its movement is dropped,
  // so Rx reads 0 while Rz reaches 1000.
  for (PlatDIAxis a : {PlatDIAxis::Z, PlatDIAxis::Rx, PlatDIAxis::Rz}) ASSERT_EQ(platDISetAxisRange(j, a, -1000, 1000), DI_OK);
  ASSERT_EQ(platDIAcquire(j), DI_OK);
  platDIScriptJoyAxis(0, PlatDIAxis::Rz, 32767);
  platDIScriptJoyAxis(0, PlatDIAxis::Rx, 32767);  // not an axis of this stick
  PlatDIJoyState2 s;
  ASSERT_EQ(platDIPoll(j), DI_OK);
  ASSERT_EQ(platDIGetJoyState(j, &s), DI_OK);
  EXPECT_EQ(s.rz, 1000);
  EXPECT_EQ(s.rx, 0);

  platDIScriptPlugJoystick(0, false);
  EXPECT_EQ(platDIPoll(j), DIERR_INPUTLOST);
  EXPECT_FALSE(platDIIsAcquired(j));
  // Acquiring works even while the stick is unplugged. The loss shows only at the next poll, which
  // gives the device up again, so it must be acquired once more after it is plugged in.
  EXPECT_EQ(platDIAcquire(j), DI_OK);
  EXPECT_EQ(platDIPoll(j), DIERR_INPUTLOST);  // still unplugged
  platDIScriptPlugJoystick(0, true);
  ASSERT_EQ(platDIAcquire(j), DI_OK);
  ASSERT_EQ(platDIPoll(j), DI_OK);
  ASSERT_EQ(platDIGetJoyState(j, &s), DI_OK);
  // The axis was not scripted again: its position outlives the unplugging.
  EXPECT_EQ(s.rz, 1000);
  platDIDeviceRelease(j);
}

}  // namespace
