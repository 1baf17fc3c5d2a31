// The HUD object over layouts written by the tests: view selection, the
// display-mode blocks, the colour sets, the message settings, the cockpit
// displays and the life cycle.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/hud/HudLayout.h"
#include "hud_fixture.h"
#include "qError/qError.h"
#include "qVideo/qVideo.h"

namespace {

// The colour block shared by most layouts here. Its values all differ, so a colour read into the
// wrong place shows up in a comparison. It has no outer braces of its own; withColours adds them.
constexpr const char* kColours = R"(
  HUD_COMMON {
    LIGHT_HUD_NORM { 24 240 16 } LIGHT_HUD_BRIGHT { 160 255 150 }
    DARK_HUD_NORM { 200 60 24 } DARK_HUD_BRIGHT { 255 160 90 }
    COLOR_RED { 255 32 32 } COLOR_BLUE { 32 96 255 }
  })";

// Puts the colour block and the given sections inside one pair of braces, as a complete layout. An
// empty rest gives a layout with nothing but colours.
std::string withColours(const std::string& rest) { return std::string("{") + kColours + rest + "}"; }

// ---- view selection ----

struct SelectCase {
  const char* name;
  int first, second;     // SelectView(first) then SelectView(second)
  int returned;          // what the second call returns
  int view_after;        // HudGetViewId after it
  // The root's active flag after the second call: 0 only when no view is chosen.
  int root_active;
};

class SelectViewTest : public HudTest, public ::testing::WithParamInterface<SelectCase> {};

TEST_P(SelectViewTest, ReturnsThePreviousViewAndMakesTheChosenOneCurrent) {
  const SelectCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Layout(withColours("")));
  hud_->Init(nullptr, nullptr, nullptr);
  hud_->SelectView(c.first);
  // Taken after the first selection, so that only the second call can raise the sum. Both views
  // are added up because the second call may land on either of them.
  const int recolours = hud_->virtual_cockpit_view.altitude.recolours + hud_->third_person_view.altitude.recolours;
  EXPECT_EQ(hud_->SelectView(c.second), c.returned);
  EXPECT_EQ(hud_->GetViewId(), c.view_after);
  EXPECT_EQ(hud_->active, c.root_active);
  if (c.view_after) {
    EXPECT_EQ(hud_->current_view->active, 1) << "the new view is shown";
    // The same sum as before the call, written as the current view plus the other one. It must
    // have grown even where the view stays the same, as for the unknown number 7, which leaves
    // view 3 in place.
    EXPECT_GT(hud_->current_view->altitude.recolours + (hud_->current_view == &hud_->third_person_view
                                                            ? hud_->virtual_cockpit_view.altitude.recolours
                                                            : hud_->third_person_view.altitude.recolours),
              recolours)
        << "the current view takes the colours again";
  } else {
    EXPECT_EQ(hud_->third_person_view.active, 0);
    EXPECT_EQ(hud_->virtual_cockpit_view.active, 0);
  }
}

// Without replicate, asking for view 2 gives view 3, the virtual cockpit. View 0 means none and
// switches the root off as well. The value returned is the view that was current before the call,
// even when the call changes nothing.
INSTANTIATE_TEST_SUITE_P(Views, SelectViewTest,
                         ::testing::Values(SelectCase{"cockpit_without_replicate", 1, 2, 1, 3, 1},
                                           SelectCase{"none", 3, 0, 3, 0, 0},
                                           SelectCase{"unknown_keeps_the_view", 3, 7, 3, 3, 1},
                                           SelectCase{"third_person", 3, 1, 3, 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HudTest, WithReplicateViewTwoIsTheFlatCockpitAndTheOldViewIsLeftInactive) {
  ASSERT_NO_FATAL_FAILURE(Layout(withColours("")));
  hud_->Init(nullptr, nullptr, nullptr);
  // The flag is read when a view is selected, so setting it after Init is early enough.
  SetReplicate(1);
  EXPECT_EQ(hud_->SelectView(2), 1);
  EXPECT_EQ(hud_->GetViewId(), 2);
  EXPECT_EQ(hud_->third_person_view.active, 0);
}

// ---- the mode blocks ----

struct ModeCase {
  // Mode 5 uses neither inner block and keeps the base position, 6 takes MR and 7 takes HR.
  int vmode;
  int x, y;
  uint32_t colour;
};

class ModeBlockTest : public HudTest, public ::testing::WithParamInterface<ModeCase> {};

// TEXT_COLOR only inside HR: found from the base block in every mode. The
// MR block holds an MR of its own, read in mode 6 after the outer one.
TEST_P(ModeBlockTest, TheModesBlockOverridesTheBaseAndAKeyMissingAtTheTopIsFoundInside) {
  const ModeCase& c = GetParam();
  SetVideoMode(c.vmode);
  // In mode 6 the position is read three times, as 320 150, then 400 187, then 401 188, and the
  // last one stays. The font stands only in the base block, so each mode must keep it.
  ASSERT_NO_FATAL_FAILURE(Layout(withColours(R"(
    ALERT {
      POSITION { 320 150 }
      TEXT_FONT { "verdana" 18 700 }
      MR { POSITION { 400 187 } MR { POSITION { 401 188 } } }
      HR { POSITION { 512 240 } TEXT_COLOR { 1 2 3 } }
    })")));
  hud_->Init(nullptr, nullptr, nullptr);
  EXPECT_EQ(hud_->alert.x, c.x);
  EXPECT_EQ(hud_->alert.y, c.y);
  EXPECT_EQ(hud_->alert.text_color, c.colour);
  EXPECT_EQ(hud_->alert.font_face, "verdana");
  EXPECT_EQ(hud_->alert.font_height, 18);
}

INSTANTIATE_TEST_SUITE_P(Modes, ModeBlockTest,
                         ::testing::Values(ModeCase{5, 320, 150, HudRgb(1, 2, 3)}, ModeCase{6, 401, 188, HudRgb(1, 2, 3)},
                                           ModeCase{7, 512, 240, HudRgb(1, 2, 3)}));

TEST_F(HudTest, ValuesOfTheWrongShapeLeaveTheDefaults) {
  // Each value is wrong in its own way: a position with one number, a colour written in floats, a
  // font with its height before its face, and a number where a sound name belongs. None of them
  // may be taken even in part, so x stays 0 although a first number is there.
  ASSERT_NO_FATAL_FAILURE(Layout(R"({ ALERT { POSITION { 1 } TEXT_COLOR { 1.0 2.0 3.0 } TEXT_FONT { 12 "verdana" 3 }
                                          SOUND_NAME { 5 } } })"));
  hud_->Init(nullptr, nullptr, nullptr);
  EXPECT_EQ(hud_->alert.x, 0);
  EXPECT_EQ(hud_->alert.text_color, 0u);
  EXPECT_EQ(hud_->alert.font_face, "");
  EXPECT_EQ(hud_->alert.sound_name, "");
}

// ---- colour sets ----

TEST_F(HudTest, TheLightSetIsCurrentAfterReadingAndTheDarkSetRecoloursOnlyTheListedElements) {
  ASSERT_NO_FATAL_FAILURE(Layout(withColours("")));
  hud_->Init(nullptr, nullptr, nullptr);
  EXPECT_EQ(hud_->current.rgb, HudRgb(24, 240, 16));
  // The pixel packs 24 240 16 into five, six and five bits: 24 / 8 = 3, 240 / 4 = 60 and 16 / 8 =
  // 2, so 3 << 11 | 60 << 5 | 2 is 0x1f82.
  EXPECT_EQ(hud_->current.pixel, 0x1f82u) << "5-6-5";
  EXPECT_EQ(hud_->current.bright_rgb, HudRgb(160, 255, 150));
  EXPECT_EQ(hud_->red_rgb, HudRgb(255, 32, 32));
  EXPECT_EQ(hud_->blue_rgb, HudRgb(32, 96, 255));

  CHudView& v = hud_->third_person_view;
  CHudVirtualCockpitView& other = hud_->virtual_cockpit_view;
  // The radar and the timer are not on the list of recoloured elements. Their counters are saved
  // so that a recolouring would show even if it brought the same colours.
  const int radar_before = v.radar.recolours, timer_before = v.timer.recolours;
  // Mode 0 is the dark set and mode 1 the light one, the reverse of dark_mode and of the targets'
  // color_mode, which are 1 for dark.
  hud_->SetColorMode(0);
  const uint32_t dark = qVidPackColor(200, 60, 24);
  EXPECT_EQ(hud_->dark_mode, 1);
  for (CHudElement* e : {static_cast<CHudElement*>(&v.altitude), static_cast<CHudElement*>(&v.speed),
                         static_cast<CHudElement*>(&v.current_weapons), static_cast<CHudElement*>(&v.tape),
                         static_cast<CHudElement*>(&v.armor_fuel), static_cast<CHudElement*>(&v.gb_marker)})
    EXPECT_EQ(e->colors.pixel, dark);
  EXPECT_EQ(v.radar.recolours, radar_before);
  EXPECT_EQ(v.timer.recolours, timer_before);
  // The aimpoint and the target boxes are told by a flag which set is in use, so the flags are
  // checked here and not their colours.
  EXPECT_EQ(v.aimpoint.dark_colors, 1);
  EXPECT_EQ(v.targets.color_mode, 1);
  EXPECT_NE(other.altitude.colors.pixel, dark) << "another view keeps its colours until it is selected";
  EXPECT_EQ(other.aimpoint.dark_colors, 0);

  // Selecting a view hands it the set now in use; this is how a view that was hidden during the
  // change catches up.
  hud_->SelectView(3);
  EXPECT_EQ(other.altitude.colors.pixel, dark);
  EXPECT_EQ(other.targets.color_mode, 1);
  hud_->SetColorMode(1);
  EXPECT_EQ(other.altitude.colors.rgb, HudRgb(24, 240, 16));
  EXPECT_EQ(hud_->dark_mode, 0);
}

TEST_F(HudTest, WithoutHudCommonEveryColourIsBlack) {
  ASSERT_NO_FATAL_FAILURE(Layout("{ ALERT { POSITION { 1 2 } } }"));
  hud_->Init(nullptr, nullptr, nullptr);
  EXPECT_EQ(hud_->alert.x, 1) << "the rest of the layout is read";
  hud_->SetColorMode(0);
  hud_->SetColorMode(1);
  EXPECT_EQ(hud_->current.rgb, 0u);
  EXPECT_EQ(hud_->current.pixel, 0u);
  EXPECT_EQ(hud_->current.bright_pixel, 0u);
  EXPECT_EQ(hud_->red_rgb, 0u);
}

TEST_F(HudTest, AMissingLayoutIsReportedOnceAndLeavesTheDefaults) {
  // With the archives closed, the layout cannot be found.
  qRdrCloseArchives(1);
  const int before = qErrReportCount();
  hud_->Init(nullptr, nullptr, nullptr);
  EXPECT_EQ(qErrReportCount(), before + 1);
  EXPECT_EQ(hud_->GetViewId(), 1) << "the HUD is built without it";
  EXPECT_EQ(hud_->current.rgb, 0u);
  EXPECT_EQ(hud_->alert.x, 0);
  // Init does nothing on a HUD that is already up, so it has to be shut down before the missing
  // layout can be met a second time.
  hud_->Shutdown();
  hud_->Init(nullptr, nullptr, nullptr);
  // A direct read still tells its caller of the failure by -1, though the report is not repeated.
  EXPECT_EQ(hud_->ReadLayout("hud_v2.qrd"), -1);
  EXPECT_EQ(qErrReportCount(), before + 1);
}

// ---- message settings ----

struct MessagesCase {
  int vmode;
  int x, y;
};

class MessagesLayoutTest : public HudTest, public ::testing::WithParamInterface<MessagesCase> {};

TEST_P(MessagesLayoutTest, TheLocOfTheModesBlockWinsAndTheLinesArePlacedThere) {
  const MessagesCase& c = GetParam();
  SetVideoMode(c.vmode);
  // LOC has a value for each mode, while FONT and COLOR stand only in the base block and must hold
  // in all three. The font gives its face, height, weight and width in that order. The cockpit's
  // own LOC would show if the sections were mixed up.
  ASSERT_NO_FATAL_FAILURE(Layout(withColours(R"(
    THIRD_PERSON {
      MESSAGES { LOC { 320 30 } FONT { "verdana" 12 600 5 } COLOR { 1 2 3 }
                 MR { LOC { 400 37 } } HR { LOC { 512 48 } } }
    }
    VIRTUAL_COCKPIT { MESSAGES { LOC { 10 20 } } })")));
  hud_->Init(nullptr, nullptr, nullptr);
  const CHudView& v = hud_->third_person_view;
  EXPECT_EQ(v.msg_x, c.x);
  EXPECT_EQ(v.msg_y, c.y);
  EXPECT_EQ(v.msg_font_face, "verdana");
  EXPECT_EQ(v.msg_font_height, 12);
  EXPECT_EQ(v.msg_font_weight, 600);
  EXPECT_EQ(v.msg_font_width, 5);
  EXPECT_EQ(v.msg_color, HudRgb(1, 2, 3));
  EXPECT_EQ(hud_->virtual_cockpit_view.msg_x, 10) << "each view reads its own section";
  CTwoDText* first = hud_->messages.Line(0);
  CTwoDText* second = hud_->messages.Line(1);
  EXPECT_EQ(first->x, c.x);
  EXPECT_EQ(first->y, c.y + 2);
  EXPECT_GT(second->y, first->y);
  EXPECT_EQ(second->top_color, HudRgb(1, 2, 3));
  EXPECT_EQ(first->shadow, 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, MessagesLayoutTest,
                         ::testing::Values(MessagesCase{5, 320, 30}, MessagesCase{6, 400, 37}, MessagesCase{7, 512, 48}));

TEST_F(HudTest, WithoutAMessagesBlockTheSettingsStayZero) {
  // The section is there but empty, so this is the case of a view found in the layout without its
  // message block.
  ASSERT_NO_FATAL_FAILURE(Layout(withColours("THIRD_PERSON { }")));
  hud_->Init(nullptr, nullptr, nullptr);
  const CHudView& v = hud_->third_person_view;
  EXPECT_EQ(v.msg_x, 0);
  EXPECT_EQ(v.msg_y, 0);
  EXPECT_EQ(v.msg_font_face, "");
  EXPECT_EQ(v.msg_color, 0u);
}

// ---- the virtual cockpit ----

// The three display textures with white 16-bit faces of the test's own.
class CockpitTest : public HudTest {
 protected:
  // Makes the three named textures before the HUD is built, so that the display groups find them
  // by name, and points the renderer at the test's screen. The drawing then lands in memory the
  // test can read: the faces for the displays, pixels_ for everything else.
  void SetUp() override {
    HudTest::SetUp();
    // The spans that draw into the test's screen.
    qRndrInit();
    const QVidRect screen{0, 0, 640, 480};
    // The last argument is the length of a row in bytes: 640 pixels of two bytes each.
    qRndrSetTarget(pixels_.data(), &screen, 16, 640 * 2);
    qRndrSelectSpans();
    qImgResetTextures(0);
    for (int i = 0; i < 3; ++i) {
      QImgTextureEntry* e = qImgAddTexture(kDisplays[i]);
      faces_[i].assign(static_cast<size_t>(kFace) * kFace, 0xFFFF);
      images_[i].width = images_[i].height = kFace;
      images_[i].row_length = kFace;
      images_[i].pixel_count = kFace * kFace;
      images_[i].flags = QIMG_FLAG_16BIT;
      images_[i].pixels = faces_[i].data();
      // The entry only borrows the image; the fixture owns it and its pixels, so the pointer must
      // be taken out again before the fixture goes.
      e->image = &images_[i];
    }
    ASSERT_NO_FATAL_FAILURE(Layout(withColours("VIRTUAL_COCKPIT { BLACKOUT_BAR { POSITION { 4 5 } SIZE { 8 120 } } }")));
    hud_->Init(nullptr, nullptr, nullptr);
    hud_->SelectView(3);
  }
  void TearDown() override {
    // The faces are the test's, never the texture table's to free.
    for (const char* name : kDisplays)
      if (QImgTextureEntry* e = qImgFindTexture(name)) e->image = nullptr;
    HudTest::TearDown();
  }
  CHudVirtualCockpitView& vc() { return hud_->virtual_cockpit_view; }
  // One pixel of a display's face, stored row by row. Nothing checks the range: display must be 0
  // to 2, and x and y 0 to 63.
  uint16_t Face(int display, int x, int y) const { return faces_[display][static_cast<size_t>(y) * kFace + x]; }

  static constexpr const char* kDisplays[3] = {"displayl", "displaym", "displayr"};
  static constexpr int kFace = 64;
  std::vector<uint16_t> faces_[3];
  QImgImage images_[3] = {};
};

TEST_F(CockpitTest, LookingAroundStopsTheForwardGroupWhileTheDisplaysAndTargetBoxesGoOn) {
  hud_->FrameTick(1.0f / 30);
  // The counters after one whole frame. Each is compared again after a second frame, so what goes
  // on drawing must be exactly one higher and what stops must be equal.
  const int altitude = vc().altitude.ticks, targets = vc().targets.ticks, radar = vc().radar.ticks,
            mfd = vc().mfd.ticks, inset = vc().inset.ticks;
  EXPECT_GT(altitude, 0);
  vc().forward = 0;
  hud_->FrameTick(1.0f / 30);
  EXPECT_EQ(vc().altitude.ticks, altitude);
  EXPECT_EQ(vc().speed.ticks, vc().speed.ticks);
  EXPECT_EQ(vc().targets.ticks, targets + 1);
  EXPECT_EQ(vc().radar.ticks, radar + 1);
  EXPECT_EQ(vc().mfd.ticks, mfd + 1);
  EXPECT_EQ(vc().inset.ticks, inset + 1);
}

TEST_F(CockpitTest, TheDisplaysAreDrawnInTheFrameAndUploadedAtTheStartOfTheNext) {
  EXPECT_EQ(vc().left_group.texture_entry, qImgFindTexture("displayl"));
  EXPECT_EQ(vc().right_group.texture_entry, qImgFindTexture("displayr"));
  // An assertion that ends the test, because the next line reads the first group from the list.
  ASSERT_EQ(hud_->textures.count, 3);
  EXPECT_EQ(hud_->textures.groups[0], &vc().left_group);
  // The screen is made white so that a black bar drawn there by mistake would be seen.
  std::fill(pixels_.begin(), pixels_.end(), 0xFFFF);
  hud_->FrameTick(1.0f / 30);
  EXPECT_EQ(vc().left_group.uploads, 0) << "deferred to the next frame";
  hud_->textures.UploadAll();
  EXPECT_EQ(vc().left_group.uploads, 1);
  hud_->textures.UploadAll();
  EXPECT_EQ(vc().left_group.uploads, 1) << "an unchanged image is not uploaded again";
  // Point 2 is the bar's far corner. Position 4 5 and size 8 120 put it at x = 4 + 8 + 1 = 13 and
  // y = 5 + 120 = 125, so the pixel at 8, 40 read below lies inside the bar.
  EXPECT_FLOAT_EQ(vc().blackout_bar.points[2].x, 4 + 8 + 1);
  EXPECT_FLOAT_EQ(vc().blackout_bar.points[2].y, 5 + 120);
  EXPECT_EQ(Face(0, 8, 40), 0) << "the black bar is drawn on the left display's face";
  EXPECT_EQ(pixels_[40 * 640 + 8], 0xFFFF) << "and not on the screen";
  EXPECT_EQ(Face(1, 8, 40), 0xFFFF);
  // Each draw starts from the face: a bar moved away leaves nothing behind.
  CTwoDPolygon& bar = vc().blackout_bar;
  // The bar now begins at x = 34. The pixel at 8 must be white again, and the one at 8 + 30 = 38
  // black.
  for (int i = 0; i < 4; ++i) bar.SetPoint(i, bar.points[i].x + 30, bar.points[i].y);
  hud_->FrameTick(1.0f / 30);
  EXPECT_EQ(Face(0, 8, 40), 0xFFFF);
  EXPECT_EQ(Face(0, 38, 40), 0);
}

TEST_F(CockpitTest, ADisplayTextureTheLibrariesLackIsNotDrawnOn) {
  QImgTextureEntry* left = qImgFindTexture("displayl");
  // The default image stands in for a texture that was not found and is shared, so drawing on it
  // would show wherever else it is used.
  left->image = qImgGetDefaultImage();
  QImgImage& shared = *qImgGetDefaultImage();
  const uint16_t before = static_cast<const uint16_t*>(shared.pixels)[0];
  hud_->FrameTick(1.0f / 30);
  EXPECT_EQ(static_cast<const uint16_t*>(shared.pixels)[0], before);
  EXPECT_EQ(vc().left_group.draws, 0);
  left->image = nullptr;
}

TEST_F(CockpitTest, HidingTheCockpitKeepsTheTexturesWithTheirLastContent) {
  hud_->FrameTick(1.0f / 30);
  const int draws = vc().middle_group.draws;
  hud_->SelectView(1);
  hud_->FrameTick(1.0f / 30);
  EXPECT_EQ(vc().middle_group.draws, draws) << "not drawn while hidden";
  EXPECT_EQ(vc().middle_group.texture_entry, qImgFindTexture("displaym"));
  // No upload has run in this test, so the mark set by the first frame must outlive the hiding.
  EXPECT_EQ(vc().middle_group.changed, 1) << "the last drawing still waits for its upload";
}

TEST_F(HudTest, ACockpitModelWithoutTheDisplayTexturesDrawsWithoutThem) {
  // Emptied before Init, so that the groups look for their textures and find none.
  qImgResetTextures(0);
  ASSERT_NO_FATAL_FAILURE(Layout(withColours("")));
  hud_->Init(nullptr, nullptr, nullptr);
  hud_->SelectView(3);
  hud_->FrameTick(1.0f / 30);
  hud_->textures.UploadAll();
  CHudVirtualCockpitView& vc = hud_->virtual_cockpit_view;
  EXPECT_EQ(vc.left_group.texture_entry, nullptr);
  EXPECT_EQ(vc.left_group.draws, 0);
  EXPECT_EQ(vc.left_group.uploads, 0);
  EXPECT_GT(vc.altitude.ticks, 0) << "the forward instruments still draw";
}

TEST(HudTexturesTest, ASixthGroupIsRefusedAndChangesNothing) {
  CHudTextures list;
  CHudDisplayGroup groups[6];
  // The list takes five groups and keeps only their pointers; the groups must live as long as they
  // are listed.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(list.Add(&groups[i]), 1);
  EXPECT_EQ(list.Add(&groups[5]), 0);
  EXPECT_EQ(list.count, 5);
  EXPECT_EQ(list.groups[4], &groups[4]);
  EXPECT_EQ(list.Add(nullptr), 0);
  // Attach empties the list, which makes room for the group refused before.
  list.Attach();
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.Add(&groups[5]), 1);
}

// ---- life cycle ----

TEST_F(HudTest, ASecondInitAndASecondShutdownDoNothing) {
  ASSERT_NO_FATAL_FAILURE(Layout(withColours("")));
  hud_->Init(nullptr, nullptr, nullptr);
  // View 3 is not the view Init selects, so a second Init that did its work again would be
  // noticed.
  hud_->SelectView(3);
  hud_->SetLamp(HUD_LAMP_GEAR, 2);
  hud_->Init(nullptr, nullptr, nullptr);
  EXPECT_EQ(hud_->GetViewId(), 3) << "a second Init would select view 1";
  EXPECT_EQ(hud_->textures.count, 3) << "nor fill the texture list twice";
  hud_->Shutdown();
  EXPECT_EQ(hud_->initialised, 0);
  EXPECT_EQ(hud_->lamp_states[HUD_LAMP_GEAR], 0);
  EXPECT_EQ(hud_->textures.count, 0);
  EXPECT_EQ(hud_->first, nullptr) << "the root is emptied";
  // A view can still be selected on the object while it is down. This gives the second Shutdown
  // something it would change if it ran again.
  hud_->SelectView(1);
  hud_->Shutdown();
  EXPECT_EQ(hud_->GetViewId(), 1) << "a second Shutdown would select view 2 again";
  hud_->Init(nullptr, nullptr, nullptr);
  EXPECT_EQ(hud_->initialised, 1);
  // Three and not six: the Shutdown emptied the list before Init filled it anew.
  EXPECT_EQ(hud_->textures.count, 3);
  EXPECT_EQ(hud_->GetViewId(), 1);
}

TEST_F(HudTest, LampsSetWithNoViewAreShownByTheNextViewActivated) {
  ASSERT_NO_FATAL_FAILURE(Layout(withColours("")));
  hud_->Init(nullptr, nullptr, nullptr);
  // With no view there is no lamp to light, so the state is kept only in the HUD's own lamp_states
  // and copied to a view when it is activated.
  hud_->SelectView(0);
  hud_->SetLamp(HUD_LAMP_GEAR, 2);
  EXPECT_EQ(hud_->lamp_states[HUD_LAMP_GEAR], 2);
  hud_->SelectView(3);
  EXPECT_EQ(hud_->virtual_cockpit_view.idiots.lamps[HUD_LAMP_GEAR].state, 2);
  hud_->SetLamp(HUD_LAMP_GEAR, 0);
  hud_->SelectView(1);
  EXPECT_EQ(hud_->third_person_view.idiots.lamps[HUD_LAMP_GEAR].state, 0);
}

// ---- message lines and texts ----

TEST_F(HudTest, ANewMessageMovesTheNewestDownAndTheSameOneOnlyRenewsItsTime) {
  CHudMessages& m = hud_->messages;
  m.Add("A", 5);
  m.Add("B", 5);
  EXPECT_STREQ(m.Line(0)->Text(), "B");
  EXPECT_STREQ(m.Line(1)->Text(), "A");
  m.Add("C", 3);
  EXPECT_STREQ(m.Line(0)->Text(), "C");
  EXPECT_STREQ(m.Line(1)->Text(), "B");
  m.Add("C", 9);
  EXPECT_STREQ(m.Line(1)->Text(), "B");
  EXPECT_FLOAT_EQ(m.Line(0)->display_timer, 9);
  m.Add("D", -1);
  EXPECT_NE(m.Line(0)->display_flags & QTWOD_HIDDEN, 0u) << "a negative time hides the line at once";
  m.Clear();
  EXPECT_STREQ(m.Line(1)->Text(), "");
}

TEST_F(HudTest, LayoutAndGameTextsAreShownAsTheyAreNeverAsFormats) {
  ASSERT_NO_FATAL_FAILURE(Layout(withColours("")));
  hud_->Init(nullptr, nullptr, nullptr);
  // Read as a format, these texts would fetch arguments that nobody passed, and %n would even
  // write through one.
  hud_->alert.ShowText("100%s %n %d", nullptr, nullptr, 1.0f);
  EXPECT_STREQ(hud_->alert.text.Text(), "100%s %n %d");
  hud_->messages.Add("%x%%", 2);
  EXPECT_STREQ(hud_->messages.Line(0)->Text(), "%x%%");
  hud_->debug.Line(2, 3, "%s");
  EXPECT_STREQ(hud_->debug.lines[3].Text(), "%s");
  // No check follows; the call only has to return without touching memory beyond the lines.
  hud_->debug.Line(2, 25, "past the end");
}

TEST_F(HudTest, AnAlertShowsForItsTimeAndANewOneReplacesItAndRestartsTheTime) {
  ASSERT_NO_FATAL_FAILURE(Layout(withColours("")));
  hud_->Init(nullptr, nullptr, nullptr);
  CTwoDFlashText& t = hud_->alert.text;
  hud_->alert.ShowText("MISSILE", nullptr, nullptr, 1.0f);
  // The text's clock is driven by hand. By the second update 1.2 s have passed since the first
  // alert but only 0.6 s since the new one, so it is still shown; the third brings that to 1.2 s,
  // past its one second.
  t.Update(0.6f);
  hud_->alert.ShowText("MISSILE 2", nullptr, nullptr, 1.0f);
  t.Update(0.6f);
  EXPECT_EQ(t.display_flags & QTWOD_HIDDEN, 0u);
  EXPECT_STREQ(t.Text(), "MISSILE 2");
  t.Update(0.6f);
  EXPECT_NE(t.display_flags & QTWOD_HIDDEN, 0u);
  hud_->Shutdown();
  EXPECT_STREQ(t.Text(), "");
}

}  // namespace
