// The free HUD calls on the program's HUD: safe before HudInit, after
// HudShutdown and with no current view.
#include <gtest/gtest.h>

#include "game/hud/Hud.h"
#include "hud_fixture.h"
#include "qMath/qMath.h"

namespace {

// Runs the free calls against HudInstance() and not the fixture's own hud_. PushEverything makes a
// whole frame's worth of them, and the tests repeat it with the HUD down or without a view, then
// look at what changed. The order inside it matters: the lamp, alert and G-force pushes come
// before HudSelectView(3), so they meet whatever view the test had set.
class HudCallsTest : public HudTest {
 protected:
  // Every push the game makes, as it would in a frame.
  static void PushEverything() {
    HudAddMessage("message", 2);
    HudAddColoredMessage("coloured", 0xff, 2, 0xff);
    HudShowAlert("alert", nullptr, nullptr, 1);
    HudSetGearLamp(2);
    HudSetStallLamp(2);
    HudSetHealth(0.5f);
    HudSetStationNames(3, "missile", "SR", "SR-4", 1);
    HudSetStationCount(3, 2);
    HudSelectStation(3);
    HudShowStoresPage(1);
    HudMapFollowVehicle(nullptr);
    HudSetGForce(3);
    HudSetForwardView(0);
    HudSelectView(3);
    HudUseDarkColors();
    HudShow();
    DrawFpsLine(1);
    HudTickTextures();
    HudFrameTick();
  }
};

TEST_F(HudCallsTest, PushesBeforeInitAndAfterShutdownDoNothing) {
  CHud& hud = HudInstance();
  // The same pushes and the same checks run twice. Between the rounds the HUD goes through a full
  // life, with a view selected and two shutdowns, so that anything left over from it would show in
  // the second.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round ? "after HudShutdown" : "before HudInit");
    PushEverything();
    EXPECT_EQ(HudGetViewId(), 0) << "no view is chosen by the calls, nor shown while the HUD is down";
    EXPECT_STREQ(hud.messages.Line(0)->Text(), "");
    EXPECT_STREQ(hud.alert.text.Text(), "");
    EXPECT_EQ(hud.lamp_states[HUD_LAMP_GEAR], 0);
    EXPECT_EQ(hud.dark_mode, 0);
    EXPECT_EQ(hud.virtual_cockpit_view.forward, 1);
    EXPECT_EQ(hud.debug.fps_flags, 0);
    EXPECT_EQ(HudGetFlightReadout().stall_lamp, 2) << "the flight's readout still records";
    if (round == 0) {
      ASSERT_NO_FATAL_FAILURE(Layout(DemoLayoutText()));
      HudInit(nullptr, nullptr, nullptr);
      HudSelectView(3);
      HudShutdown();
      HudShutdown();
      // Clears the stall state recorded in the first round; otherwise the second check of it would
      // pass on the old value.
      HudResetFlightReadout();
    }
  }
}

TEST_F(HudCallsTest, WithNoCurrentViewOnlyTheLampStatesAndTheSharedTextsChange) {
  ASSERT_NO_FATAL_FAILURE(Layout(DemoLayoutText()));
  HudInit(nullptr, nullptr, nullptr);
  HudInit(nullptr, nullptr, nullptr);
  CHud& hud = HudInstance();
  HudSelectView(0);
  ASSERT_EQ(HudGetViewId(), 0);
  PushEverything();
  // PushEverything has just selected view 3, so the HUD is put back to no view before the next
  // pushes.
  HudSelectView(0);
  // A value other than the 2 pushed before, so the check can tell this call from the earlier one.
  HudSetGearLamp(1);
  HudSetGForce(4);
  HudFrameTick();
  EXPECT_EQ(hud.lamp_states[HUD_LAMP_GEAR], 1);
  EXPECT_STREQ(hud.alert.text.Text(), "alert");
  EXPECT_EQ(HudGetViewId(), 0);
  HudSelectView(1);
  EXPECT_EQ(hud.third_person_view.idiots.lamps[HUD_LAMP_GEAR].state, 1);
  EXPECT_EQ(hud.third_person_view.speed.g_force, 0) << "the value pushed with no view went nowhere";
}

TEST_F(HudCallsTest, TheStallLampIgnoresTheStateItAlreadyHas) {
  ASSERT_NO_FATAL_FAILURE(Layout(DemoLayoutText()));
  HudInit(nullptr, nullptr, nullptr);
  CHud& hud = HudInstance();
  // Brings the lamp to 2, so that the next call with 2 repeats a known state. The later call with
  // 0 is a real change and must replace the mark.
  HudSetStallLamp(2);
  hud.third_person_view.idiots.lamps[HUD_LAMP_STALL].state = 7;  // marks what a second call would overwrite
  HudSetStallLamp(2);
  EXPECT_EQ(hud.third_person_view.idiots.lamps[HUD_LAMP_STALL].state, 7);
  HudSetStallLamp(0);
  EXPECT_EQ(hud.third_person_view.idiots.lamps[HUD_LAMP_STALL].state, 0);
}

TEST_F(HudCallsTest, TheForwardFlagReachesTheCockpitAndItsTargetBoxes) {
  ASSERT_NO_FATAL_FAILURE(Layout(DemoLayoutText()));
  HudInit(nullptr, nullptr, nullptr);
  // The flag is kept twice, in the cockpit view and in its target boxes, and one call must set
  // both. The test never selects the cockpit, so the flag has to reach it without that.
  HudSetForwardView(0);
  EXPECT_EQ(HudInstance().virtual_cockpit_view.forward, 0);
  EXPECT_EQ(HudInstance().virtual_cockpit_view.targets.forward, 0);
  HudSetForwardView(1);
  EXPECT_EQ(HudInstance().virtual_cockpit_view.targets.forward, 1);
}

TEST_F(HudCallsTest, MessagesTakeTheCurrentNormalColourOrTheirOwn) {
  ASSERT_NO_FATAL_FAILURE(Layout(DemoLayoutText()));
  HudInit(nullptr, nullptr, nullptr);
  CHud& hud = HudInstance();
  HudAddMessage("plain", 2);
  EXPECT_EQ(hud.messages.Line(0)->top_color, hud.current.rgb);
  HudUseDarkColors();
  HudAddMessage("dark", 2);
  EXPECT_EQ(hud.messages.Line(0)->bottom_color, hud.dark_norm.rgb);
  EXPECT_EQ(hud.messages.Line(1)->top_color, hud.light_norm.rgb) << "the older line keeps its colours";
  // The first colour is for the top of the text and the last for the bottom. They differ here so
  // that a swap would be seen.
  HudAddColoredMessage("kill", HudRedRgb(), 2, 0x00ff00);
  EXPECT_EQ(hud.messages.Line(0)->top_color, hud.red_rgb);
  EXPECT_EQ(hud.messages.Line(0)->bottom_color, 0x00ff00u);
}

}  // namespace

namespace {

// The expected angles are in radians and agree with atan2(-r22, -r20): the row -1, 0 gives 0, and
// 0, -1 gives a quarter turn. In 1, 1 both signs turn, which gives -3/4 of pi; that row is longer
// than one, so its length does not matter.
struct HeadingCase {
  float r20, r22;  // the third row's first and last entries
  float heading;
};

class MatrixHeadingTest : public ::testing::TestWithParam<HeadingCase> {};

TEST_P(MatrixHeadingTest, TheHeadingComesFromTheThirdRow) {
  Matrix34 m{};
  m.r[2][0] = GetParam().r20;
  m.r[2][2] = GetParam().r22;
  m.r[0][0] = 5;  // the other rows play no part
  EXPECT_NEAR(GetMatrixHeading(&m), GetParam().heading, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Rows, MatrixHeadingTest,
                         ::testing::Values(HeadingCase{-1, 0, 0}, HeadingCase{0, -1, 1.5707963f},
                                           HeadingCase{1, 1, -2.3561945f}, HeadingCase{0, 1, -1.5707963f}));

}  // namespace
