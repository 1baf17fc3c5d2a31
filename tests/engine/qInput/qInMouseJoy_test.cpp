// The mouse's virtual cursor and buttons, and the joystick's buttons, hats,
// calibration and loss, all driven by scripted devices.
#include <vector>

#include "input_fixture.h"

using namespace intest;

namespace {

using MouseTest = InputTest;

// Feeds scripted moves, button levels and device faults to the mouse and joystick readers and
// checks the state after each read. A scripted change shows only at the next qInMouseRead,
// qInJoyPoll or qInPoll, and a button steps through 1 pressed, 2 held, 4 released and 0 up as
// reads go by. A newly pressed button also fires its command's callback, collected in the shared
// g_commands. Joysticks are attached in attachDevices, which the base SetUp calls before qInInit,
// and an injected fault is spent after the given number of matching calls.
TEST_F(MouseTest, MovementIsScaledByOnePointThreeAndTheCursorStaysInTheArea) {
  qInMouseSetArea(100, 50);
  qInMouseCentre();
  int cx = -1, cy = -1;
  platDIScriptCursorPos(&cx, &cy);
  EXPECT_EQ(cx, 50);
  EXPECT_EQ(cy, 25);
  // The cases build on each other, starting from x = 50. The scaled step is cut toward zero (1 *
  // 1.3 gives 1), and dx keeps the full step even when the cursor stops at an edge: 50 + 130 is
  // held at 99 while dx stays 130.
  struct Case {
    int move, dx, x;
  } cases[] = {{10, 13, 63}, {-10, -13, 50}, {1, 1, 51}, {-1, -1, 50}, {100, 130, 99}, {-500, -650, 0}};
  for (const Case& c : cases) {
    platDIScriptMouseMove(c.move, 0, 0);
    QInMouseState s;
    ASSERT_EQ(qInMouseRead(&s), 0);
    EXPECT_EQ(s.dx, c.dx) << c.move;
    EXPECT_EQ(s.x, c.x) << c.move;
    // Both normalised values divide by half the width. Position is measured from the centre and
    // stays within -1 to 1, but movement can exceed that: 130 / 50 = 2.6.
    EXPECT_FLOAT_EQ(s.ndx, static_cast<float>(c.dx) / 50.0f);
    EXPECT_FLOAT_EQ(s.nx, static_cast<float>(c.x - 50) / 50.0f);
  }
  platDIScriptMouseMove(0, 40, 0);
  QInMouseState s;
  qInMouseRead(&s);
  EXPECT_EQ(s.y, 49);  // 25 + 52, held at height - 1
  EXPECT_FLOAT_EQ(s.ny, 24.0f / 25.0f);
}

TEST_F(MouseTest, ButtonsGoThroughPressedHeldReleasedAndDispatchTheirCommand) {
  qInSetCommand(7, "Fire", 0, 0, 0, 1);
  CQCommandMap* map = qInGetCommandMap();
  map->callbacks[7] = onCommand;  // a mouse-only command keeps its callback in the map itself
  g_commands.clear();
  QInMouseState s;
  // One value for each read: two with the button down, two with it up. The callback must run on
  // the first alone, which is why g_commands ends with a single 7.
  const int expected[] = {1, 2, 4, 0};
  const bool held[] = {true, true, false, false};
  for (int i = 0; i < 4; ++i) {
    platDIScriptMouseButton(0, held[i]);
    qInMouseRead(&s);
    EXPECT_EQ(s.left, expected[i]) << i;
    EXPECT_EQ(s.right, 0);
  }
  EXPECT_EQ(g_commands, std::vector<int>{7});
  EXPECT_EQ(qInCommandState(7), 0);

  platDIScriptMouseButton(1, true);
  qInMouseRead(nullptr);
  qInMouseRead(nullptr);
  // The script counts buttons from 0 and the module from 1, so scripted button 1 is reported as 2.
  EXPECT_EQ(qInNextMouseButton(0), 2);
  EXPECT_EQ(qInGetMouseState()->right, 0);  // flushed
  EXPECT_EQ(qInNextMouseButton(0), 2);      // still held
  platDIScriptMouseButton(1, false);
  qInMouseRead(nullptr);
  EXPECT_EQ(qInNextMouseButton(0), 0);
}

TEST_F(MouseTest, ALostMouseReportsInputLostAndTheNextReadWorks) {
  platDIScriptMouseMove(10, 0, 0);
  platDIInjectFault(PlatDIOp::GetState, DIERR_INPUTLOST, 1);
  QInMouseState s;
  EXPECT_EQ(qInMouseRead(&s), DIERR_INPUTLOST);
  // The failed read still fills the caller's state, with no movement in it.
  EXPECT_EQ(s.dx, 0);
  // Re-acquiring dropped the movement made while the mouse was lost.
  platDIScriptMouseMove(10, 0, 0);
  EXPECT_EQ(qInMouseRead(&s), 0);
  // 13 is the second move alone; had the lost one been kept, the sum would be 26.
  EXPECT_EQ(s.dx, 13);

  // Unacquired and refused again: the poll gives up with input lost.
  platDIInjectFault(PlatDIOp::GetState, DIERR_NOTACQUIRED, 1);
  platDIInjectFault(PlatDIOp::Acquire, DIERR_OTHERAPPHASPRIO, 2);
  // The first read passes on the error that caused the loss, the second says input lost while the
  // mouse is still refused, and the third works because the two armed refusals are spent.
  EXPECT_EQ(qInMouseRead(&s), DIERR_NOTACQUIRED);
  EXPECT_EQ(qInMouseRead(&s), DIERR_INPUTLOST);
  EXPECT_EQ(qInMouseRead(&s), 0);
}

TEST_F(MouseTest, TheMouseTakesTheWindowSizeAndAShutDownMouseIsNotRead) {
  EXPECT_EQ(qInGetMouseState()->x, 320);
  EXPECT_EQ(qInGetMouseState()->y, 240);
  // The call returns the level it replaces, so the 5 seen first is the default.
  EXPECT_EQ(qInMouseSetCoopLevel(9), 5);
  EXPECT_EQ(qInMouseSetCoopLevel(5), 9);
  EXPECT_EQ(qInMouseShutdown(), 1);
  platDIScriptMouseMove(10, 0, 0);
  qInPoll(0);
  EXPECT_EQ(qInGetMouseState()->dx, 0);
  EXPECT_EQ(qInMouseInit(), 1);
  qInMouseUseBegin();
  platDIScriptMouseMove(10, 0, 0);
  qInPoll(0);
  // Again 13 and not 26: the move made while the mouse was shut down does not arrive late.
  EXPECT_EQ(qInGetMouseState()->dx, 13);
}

TEST_F(MouseTest, AShutdownPutsTheModuleBackAsItStarts) {
  qInMouseSetArea(100, 50);
  qInMouseCentre();
  qInMouseSetCoopLevel(9);
  ASSERT_EQ(qInShutdown(), 0);
  EXPECT_EQ(qInIsReady(), 0);
  EXPECT_EQ(qInGetMouseState()->x, 0);
  // The old level returned here is the default, not the 9 set above, so the shutdown reset it.
  // Passing 5 leaves that default in place for the next start.
  EXPECT_EQ(qInMouseSetCoopLevel(5), PLAT_DISCL_EXCLUSIVE | PLAT_DISCL_FOREGROUND);
  // The next start takes the window's size again, not the area set before.
  ASSERT_EQ(qInInit(window, nullptr), 0);
  EXPECT_EQ(qInGetMouseState()->x, 320);
  EXPECT_EQ(qInGetMouseState()->y, 240);
}

TEST_F(InputTest, WithoutAJoystickItsCallsAnswerNothing) {
  EXPECT_EQ(qInJoyPresent(), 0);
  EXPECT_EQ(qInJoyPoll(1), nullptr);
  EXPECT_EQ(qInJoyButtonState(1), 0);
  // 0xffff is the answer for a centred hat, so a caller without a joystick sees a hat at rest; 0
  // would be a real direction.
  EXPECT_EQ(qInJoyPov(0), 0xffff);
  EXPECT_EQ(qInNextJoyButton(0), 0);
}

class JoystickTest : public InputTest {
 protected:
  void attachDevices() override {
    PlatDIScriptJoystick j;
    j.axes = 3;
    j.povs = 2;
    platDIScriptAttachJoystick(j);
  }
};

TEST_F(JoystickTest, TheFirstJoystickIsCalibratedAndItsButtonsDispatch) {
  ASSERT_EQ(qInJoyPresent(), 1);
  EXPECT_EQ(qInJoyAxisCount(), 3);
  const QInJoyCalibration* c = qInGetJoyCalibration();
  EXPECT_EQ(c->x.min, -1000);
  EXPECT_EQ(c->rz.max, 1000);
  // The scale is 2 / (max - min), here 2 / 2000, which maps the range onto -1 to 1 about the
  // centre.
  EXPECT_FLOAT_EQ(c->y.scale, 0.001f);
  EXPECT_FLOAT_EQ(c->z.centre, 0.0f);
  // DirectInput counts dead zones in ten-thousandths of the travel from centre to end: 1000 is 10
  // percent and 2500 is 25 percent.
  EXPECT_EQ(c->x.dead_zone, 1000);
  EXPECT_EQ(c->z.dead_zone, 0);
  EXPECT_EQ(c->rz.dead_zone, 2500);

  platDIScriptJoyAxis(0, PlatDIAxis::X, 32767);
  // Ten percent of 32767 is about 3276, so a raw 2000 reads as the centre.
  platDIScriptJoyAxis(0, PlatDIAxis::Y, 2000);  // inside the dead zone
  QInJoyState* s = qInJoyPoll(0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->x, 1000);
  EXPECT_EQ(s->y, 0);

  qInSetCommand(4, "Gun", 0, 0, 3, 0);
  qInGetCommandMap()->callbacks[4] = onCommand;
  g_commands.clear();
  const int expected[] = {1, 2, 4, 0};
  const bool held[] = {true, true, false, false};
  for (int i = 0; i < 4; ++i) {
    platDIScriptJoyButton(0, 2, held[i]);  // button 3
    qInJoyPoll(1);
    EXPECT_EQ(qInJoyButtonState(3), expected[i]) << i;
  }
  EXPECT_EQ(g_commands, std::vector<int>{4});

  platDIScriptJoyButton(0, 0, true);
  EXPECT_EQ(qInNextJoyButton(0), 1);
  EXPECT_EQ(qInJoyButtonState(1), 0);  // flushed
}

TEST_F(JoystickTest, HatsReadAsDegreesAndCentredHatsAsFFFF) {
  platDIScriptJoyPov(0, 0, 27000);
  qInJoyPoll(0);
  // Hats are in hundredths of a degree, so 27000 is 270 degrees.
  EXPECT_EQ(qInJoyPov(0), 27000);
  EXPECT_EQ(qInJoyPov(1), 0xffff);  // centred
  EXPECT_EQ(qInJoyPov(4), 0xffff);
  EXPECT_EQ(qInJoyPov(-1), 0xffff);
  qInSuspend();
  EXPECT_EQ(qInJoyPov(0), 0xffff);
  qInResume();
  EXPECT_EQ(qInJoyPov(0), 0xffff);  // the resume flushed the hats
  qInJoyPoll(0);
  EXPECT_EQ(qInJoyPov(0), 27000);
}

TEST_F(JoystickTest, ARefusedRangeReadsBackTheDevicesOwnAndALostPollGivesNull) {
  QInJoyCalibration c = *qInGetJoyCalibration();
  c.x.min = -50;
  c.x.max = 50;
  // The single fault hits the first property set, the range of X. The call still succeeds and
  // writes the range in force back into the caller's structure.
  platDIInjectFault(PlatDIOp::SetProperty, DIERR_INVALIDPARAM, 1);
  EXPECT_EQ(qInSetJoyCalibration(&c), 1);  // the dead zones went through
  EXPECT_EQ(c.x.min, -1000);
  EXPECT_EQ(c.x.max, 1000);
  EXPECT_EQ(qInGetJoyCalibration()->x.max, 1000);

  // A refused dead zone fails the whole calibration.
  c.x.min = -50;
  c.x.max = 50;
  platDIInjectFault(PlatDIOp::SetProperty, DIERR_INVALIDPARAM, 2);  // X's range and dead zone
  EXPECT_EQ(qInSetJoyCalibration(&c), 0);
  EXPECT_EQ(c.x.max, 1000);

  c.x.min = -50;
  c.x.max = 50;
  platDIResetCounters();
  EXPECT_EQ(qInSetJoyCalibration(&c), 1);
  // A range and a dead zone for each of x, y, z and rz.
  EXPECT_EQ(platDICallCount(PlatDIOp::SetProperty), 8);
  EXPECT_FLOAT_EQ(qInGetJoyCalibration()->x.scale, 0.02f);
  platDIScriptJoyAxis(0, PlatDIAxis::X, -32768);
  ASSERT_NE(qInJoyPoll(0), nullptr);
  EXPECT_EQ(qInJoyPoll(0)->x, -50);

  platDIInjectFault(PlatDIOp::Poll, DIERR_INPUTLOST, 1);
  EXPECT_EQ(qInJoyPoll(0), nullptr);
  EXPECT_NE(qInJoyPoll(0), nullptr);
}

}  // namespace

namespace {

class FourAxisTest : public InputTest {
 protected:
  void attachDevices() override {
    PlatDIScriptJoystick j;
    j.axes = 4;
    platDIScriptAttachJoystick(j);
  }
};

// Raw jitter on each axis, in device units of -32768..32767, and whether the
// calibrated reading must be exactly the centre.
TEST_F(FourAxisTest, JitterInsideADeadZoneReadsExactlyTheCentreAndOutsideItDoesNot) {
  ASSERT_EQ(qInJoyAxisCount(), 4);
  const QInJoyCalibration* c = qInGetJoyCalibration();
  // The raw values straddle each dead zone's edge: about 3276 for X and Y (10 percent) and 8191
  // for Rz (25 percent). Z has none, so a raw 40 already reads off centre.
  struct Case {
    PlatDIAxis axis;
    int raw;
    bool centre;
  } cases[] = {
      {PlatDIAxis::X, 3270, true},    {PlatDIAxis::X, -3270, true},  {PlatDIAxis::X, 1, true},
      {PlatDIAxis::X, 3300, false},   {PlatDIAxis::Y, -3000, true},  {PlatDIAxis::Y, 2500, true},
      {PlatDIAxis::Y, -3400, false},  {PlatDIAxis::Rz, 8100, true},  {PlatDIAxis::Rz, -8100, true},
      {PlatDIAxis::Rz, 8300, false},  {PlatDIAxis::Z, 40, false},    {PlatDIAxis::Z, 0, true},
  };
  for (const Case& k : cases) {
    platDIScriptJoyAxis(0, k.axis, k.raw);
    const QInJoyState* s = qInJoyPoll(0);
    ASSERT_NE(s, nullptr);
    const float value = static_cast<float>(k.axis == PlatDIAxis::X   ? s->x
                                           : k.axis == PlatDIAxis::Y ? s->y
                                           : k.axis == PlatDIAxis::Z ? s->z
                                                                     : s->rz);
    const float centre = k.axis == PlatDIAxis::X   ? c->x.centre
                         : k.axis == PlatDIAxis::Y ? c->y.centre
                         : k.axis == PlatDIAxis::Z ? c->z.centre
                                                   : c->rz.centre;
    EXPECT_EQ(value == centre, k.centre) << static_cast<int>(k.axis) << " " << k.raw;
    platDIScriptJoyAxis(0, k.axis, 0);
  }
}

TEST_F(FourAxisTest, ARangeOfOddSumHasTheCentreTheDeviceReadsInsideTheDeadZone) {
  QInJoyCalibration c = *qInGetJoyCalibration();
  c.x.min = -1000;
  // The arithmetic middle of -1000 and 1001 is 0.5, which no integer reading can equal, so the
  // stored centre has to be the whole number the device itself reports at rest.
  c.x.max = 1001;
  ASSERT_EQ(qInSetJoyCalibration(&c), 1);
  for (int raw : {0, 1500, -3000}) {
    platDIScriptJoyAxis(0, PlatDIAxis::X, raw);
    const QInJoyState* s = qInJoyPoll(0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(static_cast<float>(s->x), qInGetJoyCalibration()->x.centre) << raw;
  }
}

TEST_F(FourAxisTest, AnUnpluggedStickLetsGoOfItsButtonsAndAnswersAgainOncePluggedIn) {
  platDIScriptJoyButton(0, 0, true);
  platDIScriptJoyAxis(0, PlatDIAxis::X, 32767);
  ASSERT_NE(qInJoyPoll(0), nullptr);
  EXPECT_EQ(qInJoyButtonState(1), 1);
  platDIScriptPlugJoystick(0, false);
  EXPECT_EQ(qInJoyPoll(0), nullptr);
  // The failed poll moves the held button on as if it had been let go, 1 to 4 and then 0, so a
  // command bound to it does not stay stuck.
  EXPECT_EQ(qInJoyButtonState(1), 4);  // let go
  EXPECT_EQ(qInJoyPoll(0), nullptr);
  EXPECT_EQ(qInJoyButtonState(1), 0);
  // The unplugged stick still counts as present, and polling goes on until it answers again.
  EXPECT_EQ(qInJoyPresent(), 1);
  platDIScriptPlugJoystick(0, true);
  const QInJoyState* s = qInJoyPoll(0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->x, 1000);
  // The scripted button is still down, and after the release above it counts as a new press.
  EXPECT_EQ(qInJoyButtonState(1), 1);
}

}  // namespace
