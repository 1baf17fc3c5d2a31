// The 2D cockpit view: its section's dashboard, view rectangle and clear
// polygon, what its activation changes and gives back, and the inset mode
// it starts with.
#include <gtest/gtest.h>

#include <cmath>

#include "game/app/GameLinks.h"
#include "game/hud/CHud.h"
#include "game/hud/CHudFirstPersonView.h"
#include "game/hud/CHudInset.h"
#include "game/settings/Settings.h"
#include "hud_fixture.h"
#include "qClass/kwCamera.h"
#include "qClass/kwNode.h"
#include "qClass/kwWindow.h"
#include "qError/qError.h"
#include "qUtil/qUtlList.h"

namespace {

// Each test starts the HUD from a layout text, then compares the view's own fields, the display
// and render rectangles and the main window's clear polygon with what that text asked for. The
// HUD, the rectangles and the camera hook are global, so SetUp builds the scene before the HUD
// starts and TearDown puts the globals back. This variable holds the last mode passed to the hook
// that SetUp installs; -1 means no call was seen.
int g_first_person_camera = -1;

// A scene with the main window and camera, and a HUD in display mode 3.
class HudFirstPersonTest : public HudTest {
 protected:
  // The order matters: the node array must exist before the window and the camera are made, and
  // the camera must carry the name "camera1" before BindCameraNode is given it.
  void SetUp() override {
    HudTest::SetUp();
    qListPoolInit(256);
    kwSetSaveEnable(0);
    kwSetNodeArraySize(64);
    ASSERT_EQ(kwNodeArrayInit(), 0);
    window_ = kwWindowNew();
    kwNodeSetDescription(window_, "window1");
    Node* camera = kwCameraNew();
    kwNodeSetDescription(camera, "camera1");
    SetVideoMode(3);
    BindCameraNode("camera1");
    g_hud_inset_mode = HUD_INSET_MODE_NONE;
    // The lambda captures nothing and writes to the global above. TearDown puts the program's own
    // links back, so later tests do not write here.
    g_window_camera_calls.set_window_camera_mode = [](int mode) { g_first_person_camera = mode; };
    // The window camera's mode chosen at the program's start, the marker.
    HudSetChosenInsetMode(HUD_INSET_MARKER);
  }
  void TearDown() override {
    // The HUD goes first, while the nodes and the replaced hook it was started with still exist.
    HudShutdown();
    g_window_camera_calls = ProgramLinks().hud_window_camera;
    g_hud_inset_mode = HUD_INSET_MODE_NONE;
    kwDeleteAllNodes();
    SetReplicate(0);
    HudTest::TearDown();
  }
  // The demo's sections with this FIRST_PERSON section in place of its own.
  void Start(const std::string& first_person) {
    std::string text = DemoLayoutText();
    // The search text includes the two-space indent and the opening brace, so a change in the demo
    // layout's formatting stops the test at the next check.
    const size_t at = text.find("  FIRST_PERSON {");
    ASSERT_NE(at, std::string::npos);
    // The cut drops whatever follows FIRST_PERSON, including the outer closing brace, which the
    // added "}" replaces. The section passed in must therefore balance its own braces.
    text = text.substr(0, at) + first_person + "\n}\n";
    ASSERT_NO_FATAL_FAILURE(Layout(text));
    HudInit(nullptr, nullptr, nullptr);
    ASSERT_EQ(HudInstance().cockpit_2d_built, 1);
  }
  CHudFirstPersonView& View() { return HudInstance().cockpit_2d_view; }
  Window* MainWindow() {
    int r = 0;
    return static_cast<Window*>(kwNodeClassRecord(window_, KW_CLASS_WINDOW, &r, __FILE__, __LINE__));
  }
  Node* window_ = nullptr;
};

TEST_F(HudFirstPersonTest, TheDemoDashboardShowsThreeBitmapsUnderTheInstruments) {
  ASSERT_NO_FATAL_FAILURE(Layout(DemoLayoutText()));
  HudInit(nullptr, nullptr, nullptr);
  CHudFirstPersonView& v = View();
  for (int k = 0; k < CHudFirstPersonView::kDashboard; ++k) {
    const bool used = k < 3;
    // Both sides are truth values, so this also demands that the slots from 3 up are hidden.
    EXPECT_EQ((v.dashboard[k].display_flags & QTWOD_HIDDEN) == 0, used) << k;
    // The flying frame clears the whole back buffer: the demo's panels are
    // drawn every frame, not only on dirty pages.
    if (used) {
      EXPECT_EQ(v.dashboard[k].display_flags & QTWOD_REDRAW_ON_DIRTY, 0u) << k;
    }
  }
  EXPECT_EQ(v.first, &v.dashboard[0]) << "the view group starts with the dashboard";
  EXPECT_EQ(v.dashboard[2].next, &v.targets) << "then the instruments, TARGET first";
  EXPECT_EQ(v.dashboard[1].x, 214);
  EXPECT_EQ(v.dashboard[1].y, 320);
  EXPECT_EQ(v.clear_poly_set, 1);
  EXPECT_FLOAT_EQ(v.clear_poly[1].z, 100.0f) << "integers and floats are both numbers";
  EXPECT_FLOAT_EQ(v.clear_poly[2].x, 640.0f);
}

TEST_F(HudFirstPersonTest, AStaticPanelRedrawsOnDirtyPagesOnly) {
  // The number after the position makes the difference: 1 for the left panel sets the
  // redraw-on-dirty flag, 0 for the right one leaves it clear.
  ASSERT_NO_FATAL_FAILURE(Start("  FIRST_PERSON {\n    DASHBOARD { { \"dash_left\" { 0 320 } 1 } { \"dash_right\" { 426 320 } 0 } }\n  }"));
  EXPECT_NE(View().dashboard[0].display_flags & QTWOD_REDRAW_ON_DIRTY, 0u);
  EXPECT_EQ(View().dashboard[1].display_flags & QTWOD_REDRAW_ON_DIRTY, 0u);
  EXPECT_EQ(View().dashboard[0].display_flags & QTWOD_HIDDEN, 0u);
}

TEST_F(HudFirstPersonTest, ActivationSwapsTheRectangleAndTheClearPolygonAndGivesThemBack) {
  ASSERT_NO_FATAL_FAILURE(Start("  FIRST_PERSON {\n    VIEW_RECT { 0 0 320 160 }\n"
                                "    CLEAR_POLY { { 1 2 3 } { 4 5 6.5 } { 7 8 9 } { 10 11 12 } }\n  }"));
  SetReplicate(1);
  Node* camera = GetCameraNode();
  ASSERT_NE(camera, nullptr);
  const float hfov = 1.2f;
  // The vertical angle 0.9 is deliberately not what the view derives. For 320 x 160 that is
  // asin(sin(1.2) * 0.5), about 0.485, so an angle left as it was fails the check below.
  kwCameraSetFOV(camera, hfov, 0.9f);
  Window* w = MainWindow();
  const int window_w = GetWindowWidth(), window_h = GetWindowHeight();

  HudSelectView(2);
  ASSERT_EQ(HudGetViewId(), HUD_VIEW_COCKPIT_2D);
  EXPECT_EQ(GetDisplay()->width, 320);
  EXPECT_EQ(GetDisplay()->height, 160);
  EXPECT_EQ(GetRender()->width, 160) << "the render rectangle is halved with Replicate";
  EXPECT_EQ(GetRender()->height, 80);
  float h = 0, v = 0;
  kwCameraGetFOV(camera, &h, &v);
  EXPECT_FLOAT_EQ(h, hfov);
  EXPECT_NEAR(v, std::asin(std::sin(hfov) * 160 / 320), 1e-5);
  EXPECT_FLOAT_EQ(w->clear_polygons[0].vertices[1].z, 6.5f);
  EXPECT_EQ(g_first_person_camera, HUD_INSET_MARKER) << "the mode chosen at start, the marker view";
  EXPECT_EQ(g_hud_inset_mode, HUD_INSET_MARKER);

  // Reset here, because the second activation is expected to pass the same mode as the first, and
  // a leftover value would hide a missing call.
  g_first_person_camera = -1;
  HudSelectView(1);
  EXPECT_EQ(GetDisplay()->width, window_w);
  EXPECT_EQ(GetDisplay()->height, window_h);
  kwCameraGetFOV(camera, &h, &v);
  EXPECT_NEAR(v, std::asin(std::sin(hfov) * window_h / window_w), 1e-5) << "the outside view's whole display";
  EXPECT_EQ(g_first_person_camera, HUD_INSET_MARKER) << "and its activation gives the camera the stored mode";
  // The polygon the layout's replaced is back: the one the inset had placed
  // at the activation's start.
  EXPECT_FLOAT_EQ(w->clear_polygons[0].vertices[1].x, View().inset.clear_poly[1].x);
  EXPECT_FLOAT_EQ(w->clear_polygons[0].vertices[1].y, View().inset.clear_poly[1].y);
  EXPECT_FLOAT_EQ(w->clear_polygons[0].vertices[1].z, 100);
}

TEST_F(HudFirstPersonTest, WithoutTheirKeysTheRectangleAndThePolygonAreNeverTouched) {
  ASSERT_NO_FATAL_FAILURE(Start("  FIRST_PERSON {\n    TIMER { POSITION { 1 2 } }\n  }"));
  SetReplicate(1);
  Window* w = MainWindow();
  const ViewRect display = *GetDisplay();
  const ViewRect render = *GetRender();
  // View 2 and then view 1, so both the activation and the giving back run with neither key in the
  // section.
  for (int view : {2, 1}) {
    HudSelectView(view);
    EXPECT_EQ(GetDisplay()->width, display.width) << view;
    EXPECT_EQ(GetDisplay()->left, display.left) << view;
    EXPECT_EQ(GetRender()->width, render.width) << view;
  }
  // Only the inset placed its window's polygon; the view kept nothing to
  // give back.
  EXPECT_EQ(View().clear_poly_set, 0);
  EXPECT_FLOAT_EQ(w->clear_polygons[0].vertices[0].y, View().inset.clear_poly[0].y);
  EXPECT_EQ(View().msg_x, 0) << "no MESSAGES: the message place stays (0, 0)";
  EXPECT_TRUE(View().msg_font_face.empty());
}

TEST_F(HudFirstPersonTest, DashboardEntriesPastTenAreIgnoredWithAReport) {
  std::string entries;
  // The x position is the entry's own index, so the loop below can tell which entry landed in
  // which slot.
  for (int k = 0; k < 12; ++k) entries += "      { \"dash_left\" { " + std::to_string(k) + " 0 } 0 }\n";
  // Taken before Start, since reading the layout is what raises the report. The check asks for
  // more reports than before, not for an exact number.
  const int reports = qErrReportCount();
  ASSERT_NO_FATAL_FAILURE(Start("  FIRST_PERSON {\n    DASHBOARD {\n" + entries + "    }\n  }"));
  EXPECT_GT(qErrReportCount(), reports);
  CHudFirstPersonView& v = View();
  for (int k = 0; k < CHudFirstPersonView::kDashboard; ++k) {
    EXPECT_EQ(v.dashboard[k].x, k);
    EXPECT_EQ(v.dashboard[k].display_flags & QTWOD_HIDDEN, 0u);
  }
  EXPECT_EQ(v.dashboard[9].next, &v.targets) << "the eleventh and twelfth are not in the group";
}

}  // namespace
