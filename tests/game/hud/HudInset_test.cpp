// The inset: its geometry on screen with and without Replicate, the title by
// mode, the text's time, and the calls on the current view's inset.
#include <gtest/gtest.h>

#include "game/game_links.h"
#include "game/hud/CHud.h"
#include "game/hud/CHudInset.h"
#include "game/settings/Settings.h"
#include "hud_fixture.h"
#include "qUtil/qLoc.h"

namespace {

// Checks the HUD's inset, both as a CHudInset driven directly and through the Hud calls that act
// on the current view's inset. The window camera's table of calls is replaced, so the mode the HUD
// gives the camera lands in this variable and can be read back. A direct test fills the layout
// fields, then calls Attach and Show; the others need Layout and HudInit first and end with
// HudShutdown. The stored mode, the Replicate flag and the camera table are globals shared by the
// tests, so the fixture resets them around each one.
int g_inset_test_camera = -1;

class HudInsetTest : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    g_hud_inset_mode = HUD_INSET_MODE_NONE;
    g_inset_test_camera = -1;
    g_window_camera_calls = NoCallsOf<WindowCameraCalls>();
    g_window_camera_calls.set_window_camera_mode = [](int mode) { g_inset_test_camera = mode; };
    g_window_camera_calls.get_window_camera_mode = [] { return g_inset_test_camera; };
  }
  void TearDown() override {
    // The table is global, so the program's own calls go back in before another test can meet the
    // lambdas.
    g_window_camera_calls = ProgramLinks().hud_window_camera;
    g_hud_inset_mode = HUD_INSET_MODE_NONE;
    SetReplicate(0);
    HudTest::TearDown();
  }
  // POSITION (10 20) and MED_DIM (200 150) with the border.
  static void Lay(CHudInset* inset) {
    // The x is measured from the right edge of the screen and the y from the top.
    inset->position[0] = 10;
    inset->position[1] = 20;
    inset->sizes[1][0] = 200;
    inset->sizes[1][1] = 150;
    inset->border_on = 1;
  }
};

TEST_F(HudInsetTest, OnScreenTheWindowHangsFromTheRightEdge) {
  CHudInset inset;
  Lay(&inset);
  inset.Attach();
  // 640 - 10 = 630 is the window's right edge, which puts its left edge at 630 - 200 = 430.
  EXPECT_EQ(inset.x, 630);
  EXPECT_EQ(inset.y, 20);
  EXPECT_EQ(inset.shown, 0) << "hidden after attach";
  // Attach lays the border one pixel inside the left and right edges and one outside the top and
  // bottom (431..629, 19..171). Show then puts it exactly on the window, 430..630 and 20..170.
  EXPECT_EQ(inset.border.points[0].x, 431);
  EXPECT_EQ(inset.border.points[0].y, 19);
  EXPECT_EQ(inset.border.points[2].x, 629);
  EXPECT_EQ(inset.border.points[2].y, 171);
  EXPECT_EQ(inset.title_x, 630 - 200 + 5) << "the title's default place inside the window";
  EXPECT_EQ(inset.title_y, 20 + 150 - 14);

  inset.Show();
  EXPECT_EQ(inset.shown, 1);
  EXPECT_EQ(g_inset_test_camera, HUD_INSET_MARKER) << "with no mode stored the camera's first mode";
  EXPECT_EQ(inset.window_x, 430);
  EXPECT_EQ(inset.window_y, 20);
  EXPECT_EQ(inset.window_w, 200);
  EXPECT_EQ(inset.window_h, 150);
  EXPECT_EQ(inset.border.points[0].x, 430);
  EXPECT_EQ(inset.border.points[2].x, 630);
  EXPECT_EQ(inset.border.points[2].y, 170);
  EXPECT_FLOAT_EQ(inset.clear_poly[0].x, 430);
  EXPECT_FLOAT_EQ(inset.clear_poly[2].y, 170);
  EXPECT_FLOAT_EQ(inset.clear_poly[3].z, 100);
  QVidRect r;
  ASSERT_EQ(inset.GetRect(&r), 1);
  EXPECT_EQ(r.left, 430);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right, 630);
  EXPECT_EQ(r.bottom, 170);

  SetReplicate(1);
  // The halved place is read after CycleSize has laid the window again: 430 / 2 = 215, 20 / 2 =
  // 10, 200 / 2 = 100 and 150 / 2 = 75.
  inset.CycleSize(1);
  EXPECT_EQ(inset.window_x, 215) << "render coordinates are halved";
  EXPECT_EQ(inset.window_y, 10);
  EXPECT_EQ(inset.window_w, 100);
  EXPECT_EQ(inset.window_h, 75);

  inset.Hide();
  EXPECT_EQ(inset.GetRect(&r), 0);
  // 0 is the camera switched off, unlike the -1 the fixture starts with, so Hide must have made
  // the call.
  EXPECT_EQ(g_inset_test_camera, 0);
}

TEST_F(HudInsetTest, TextKeepsItsVisibilityAtMinusOneAndLivesItsSeconds) {
  CHudInset inset;
  Lay(&inset);
  inset.Attach();
  EXPECT_EQ(inset.SetText("hidden inset", 3), 0) << "nothing while the inset is not shown";
  inset.Show();
  // Hides the text alone while the inset stays shown, which gives the -1 below a hidden state to
  // keep.
  inset.text.Show(0);
  ASSERT_EQ(inset.SetText("Destroy the bunker", -1), 1);
  EXPECT_STREQ(inset.text.Text(), "Destroy the bunker");
  EXPECT_NE(inset.text.display_flags & QTWOD_HIDDEN, 0u) << "-1 leaves a hidden text hidden";
  ASSERT_EQ(inset.SetText("100% of the targets", 3), 1);
  EXPECT_STREQ(inset.text.Text(), "100% of the targets") << "a text's % is shown as it is";
  EXPECT_EQ(inset.text.display_flags & QTWOD_HIDDEN, 0u);
  EXPECT_NE(inset.text.display_flags & QTWOD_TIMED, 0u);
  EXPECT_FLOAT_EQ(inset.text.display_timer, 3);
  EXPECT_EQ(inset.text.x, 630 - 200 + 5);
  // 0 seconds, as the objective and marker views give it: kept, drawn.
  ASSERT_EQ(inset.SetText("Destroy the bunker", 0), 1);
  // A whole second passes and the text is neither hidden nor timed, so 0 seconds is no timer that
  // has already run out.
  inset.Update(1.0f);
  EXPECT_EQ(inset.text.display_flags & (QTWOD_HIDDEN | QTWOD_TIMED), 0u);
}

TEST_F(HudInsetTest, TheCallsReachTheCurrentViewsInsetAndTheTwoDCockpitNeverSwitchesItOff) {
  EXPECT_EQ(HudHideInset(), 0) << "no view, nothing";
  SetVideoMode(3);
  ASSERT_NO_FATAL_FAILURE(Layout(DemoLayoutText()));
  HudInit(nullptr, nullptr, nullptr);
  HudSelectView(1);
  CHudInset* third = HudInstance().current_view->GetInset();
  HudShowInset();
  EXPECT_EQ(third->shown, 1);
  EXPECT_EQ(HudHideInset(), 1) << "it was shown";
  EXPECT_EQ(g_inset_test_camera, 0) << "and the window camera is off";
  EXPECT_EQ(HudHideInset(), 0);
  HudSetInsetMode(0);
  EXPECT_EQ(g_hud_inset_mode, 0) << "the outside view takes mode 0";
  EXPECT_STREQ(third->title.Text(), "");

  SetReplicate(1);
  HudSelectView(2);
  // Makes sure the next call meets the 2D cockpit, where mode 0 is replaced by HUD_INSET_TARGET in
  // the stored mode, the camera and the title alike.
  ASSERT_EQ(HudGetViewId(), HUD_VIEW_COCKPIT_2D);
  HudSetInsetMode(0);
  EXPECT_EQ(g_hud_inset_mode, HUD_INSET_TARGET);
  EXPECT_EQ(g_inset_test_camera, HUD_INSET_TARGET);
  EXPECT_STREQ(HudInstance().current_view->GetInset()->title.Text(), QLocMessage(4111));
  HudShutdown();
}

// The HUD starts with the window-camera mode the player last chose; every
// activation of the outside view puts the inset back at its size and gives
// the camera the stored mode again, 7 while none is stored.
TEST_F(HudInsetTest, TheHudStartsWithThePlayersModeAndEachActivationReappliesTheStoredOne) {
  ASSERT_NO_FATAL_FAILURE(Layout(DemoLayoutText()));
  // The choice has to come before HudInit, which applies it to the first view.
  HudSetChosenInsetMode(HUD_INSET_TARGET);
  HudInit(nullptr, nullptr, nullptr);
  CHudInset* third = HudInstance().current_view->GetInset();
  EXPECT_EQ(g_hud_inset_mode, HUD_INSET_TARGET);
  EXPECT_EQ(g_inset_test_camera, HUD_INSET_TARGET);
  EXPECT_STREQ(third->title.Text(), QLocMessage(4111));
  EXPECT_EQ(third->shown, 1);
  EXPECT_EQ(third->window_w, 160) << "placed at its size";
  // Wipes what the camera was given, so the mode read after leaving view 1 and returning can come
  // just from that activation.
  g_inset_test_camera = -1;
  HudSelectView(3);
  HudSelectView(1);
  EXPECT_EQ(g_inset_test_camera, HUD_INSET_TARGET) << "the stored mode, not the first one";
  HudShutdown();

  // Clears the mode stored by the first start, which would otherwise compete with the marker
  // chosen next.
  g_hud_inset_mode = HUD_INSET_MODE_NONE;
  // The window camera's mode chosen at the program's start, the marker.
  HudSetChosenInsetMode(HUD_INSET_MARKER);
  HudInit(nullptr, nullptr, nullptr);
  EXPECT_EQ(g_inset_test_camera, HUD_INSET_MARKER);
  EXPECT_STREQ(HudInstance().current_view->GetInset()->title.Text(), QLocMessage(16390));
  HudShutdown();
}

}  // namespace
