// The warning lamps' three states over their two bitmaps, the panel's read
// and the alert text's time.
#include <gtest/gtest.h>

#include <vector>

#include "game/hud/Hud.h"
#include "hud_fixture.h"
#include "qImage/qImage.h"

namespace {

// Checks the warning lamps, first as a single lamp and then as the panel inside the HUD, and the
// alert text. A lamp holds two bitmaps, the one shown and the one waiting, and a change of state
// or a flash exchanges them. The table gives a lamp its states in turn and compares both pointers,
// so an exchange too many shows up as swapped images. The HUD tests go through Layout and then
// Init, and let time pass by calling Update with seconds.
struct LampCase {
  const char* name;
  std::vector<int> states;  // given in turn
  bool on_shown;            // BITMAP_ON is the image shown after
  bool flashing;
  int state;
};

class LampTransitionTest : public ::testing::TestWithParam<LampCase> {
 protected:
  void SetUp() override {
    off_ = qImgNew();
    on_ = qImgNew();
    // The lamp starts in its off state, with the off bitmap shown and the on bitmap waiting.
    lamp_.SetImage(off_);
    lamp_.other_image = on_;
    lamp_.flash_period = 0.6f;
  }
  void TearDown() override {
    // The lamp is a member and outlives this call, so it stops flashing and gives up its shown
    // image before the two bitmaps are freed.
    lamp_.StopFlash();
    lamp_.SetImage(nullptr);
    qImgFree(off_);
    qImgFree(on_);
  }
  QImgImage* off_ = nullptr;
  QImgImage* on_ = nullptr;
  CHudLamp lamp_;
};

TEST_P(LampTransitionTest, EachStateShowsItsBitmap) {
  const LampCase& c = GetParam();
  // The same lamp takes the states one after another, since the result depends on what is showing
  // before.
  for (int s : c.states) lamp_.SetState(s);
  EXPECT_EQ(lamp_.image, c.on_shown ? on_ : off_);
  EXPECT_EQ(lamp_.other_image, c.on_shown ? off_ : on_) << "the other bitmap waits for the next exchange";
  EXPECT_EQ(lamp_.mode == CTwoDFlashImage::kModeSwap, c.flashing);
  EXPECT_EQ(lamp_.state, c.state);
}

// 0 is off, 2 is on, and the other values tried here, 1, 7 and -3, flash and are stored as 1. A
// flash begins on the off bitmap even when the lamp was on, so {2, 1} ends with the off bitmap
// shown.
INSTANTIATE_TEST_SUITE_P(
    Lamps, LampTransitionTest,
    ::testing::Values(LampCase{"on", {2}, true, false, 2}, LampCase{"on_twice_exchanges_once", {2, 2}, true, false, 2},
                      LampCase{"flashing_then_on_stops_the_flash", {1, 2}, true, false, 2},
                      LampCase{"off_from_on", {2, 0}, false, false, 0},
                      LampCase{"flashing_starts_from_off", {1}, false, true, 1},
                      LampCase{"flashing_from_on", {2, 1}, false, true, 1},
                      LampCase{"off_from_flashing", {1, 0}, false, false, 0},
                      LampCase{"flashing_twice", {1, 1}, false, true, 1},
                      LampCase{"other_values_flash", {7}, false, true, 1},
                      LampCase{"negative_values_flash", {-3}, false, true, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LampTransitionTest, AFlashingLampShowsEachBitmapForHalfThePeriod) {
  lamp_.SetState(1);
  lamp_.Update(0.2f);
  EXPECT_EQ(lamp_.image, off_);
  // 0.4 seconds have passed, more than half of the 0.6 second period. The next step reaches 0.7,
  // past the whole period, and the off bitmap is back.
  lamp_.Update(0.2f);
  EXPECT_EQ(lamp_.image, on_);
  lamp_.Update(0.3f);
  EXPECT_EQ(lamp_.image, off_);
  lamp_.Update(0.2f);
  lamp_.SetState(2);
  EXPECT_EQ(lamp_.image, on_) << "stopping in the on phase still ends on BITMAP_ON";
  lamp_.SetState(0);
  EXPECT_EQ(lamp_.image, off_);
}

// ---- the panel in the HUD ----

constexpr const char* kLampLayout = R"({
  THIRD_PERSON {
    ALTITUDE { ALT1 { 1 2 } }
    IDIOTS {
      WEPS_MODE { POSITION { 150 440 } FLASHRATE 0.6 }
      GEAR { POSITION { 286 440 } FLASHRATE { 0.8 } }
      ALTITUDE { POSITION { 456 440 } FLASHRATE 0.6 }
      HR { GEAR { POSITION { 457 704 } } }
    }
  }
})";

TEST_F(HudTest, TheLampBlocksPlaceTheirLampsAndTheModeBlockMovesThem) {
  // The video mode is set before the layout is read, and in this mode the HR block's position
  // replaces the base one for GEAR.
  SetVideoMode(7);
  ASSERT_NO_FATAL_FAILURE(Layout(kLampLayout));
  hud_->Init(nullptr, nullptr, nullptr);
  const CHudIdiots& idiots = hud_->third_person_view.idiots;
  EXPECT_EQ(idiots.lamps[HUD_LAMP_WEPS_MODE].x, 150);
  EXPECT_EQ(idiots.lamps[HUD_LAMP_GEAR].x, 457);
  EXPECT_EQ(idiots.lamps[HUD_LAMP_GEAR].y, 704);
  EXPECT_FLOAT_EQ(idiots.lamps[HUD_LAMP_GEAR].flash_period, 0.8f) << "the HR block keeps the base rate";
  // The name ALTITUDE stands twice in the section; the lamp must take the one inside IDIOTS.
  EXPECT_EQ(idiots.lamps[HUD_LAMP_ALTITUDE].x, 456) << "the ALTITUDE instrument's block is not the lamp's";
  // ILS has no block in this layout, so its place stays at 0.
  EXPECT_EQ(idiots.lamps[HUD_LAMP_ILS].x, 0);
}

TEST_F(HudTest, ATornDownViewSwitchesItsLampsOff) {
  ASSERT_NO_FATAL_FAILURE(Layout(kLampLayout));
  hud_->Init(nullptr, nullptr, nullptr);
  hud_->SetLamp(HUD_LAMP_FUEL, 1);
  // Makes sure the lamp really flashes first, or the checks after Shutdown would prove nothing.
  ASSERT_EQ(hud_->third_person_view.idiots.lamps[HUD_LAMP_FUEL].state, 1);
  hud_->Shutdown();
  EXPECT_EQ(hud_->third_person_view.idiots.lamps[HUD_LAMP_FUEL].state, 0);
  EXPECT_EQ(hud_->third_person_view.idiots.lamps[HUD_LAMP_FUEL].mode, CTwoDFlashImage::kModeNone);
}

// ---- the alert ----

TEST_F(HudTest, AnAlertHidesAfterItsTimeAndANewOneStartsTheTimeAgain) {
  ASSERT_NO_FATAL_FAILURE(Layout("{ ALERT { POSITION { 320 150 } TEXT_FONT { \"verdana\" 18 700 } } }"));
  hud_->Init(nullptr, nullptr, nullptr);
  hud_->Show();
  CTwoDFlashText& text = hud_->alert.text;
  hud_->alert.ShowText("INCOMING %s%n", nullptr, nullptr, 1.0f);
  EXPECT_STREQ(text.Text(), "INCOMING %s%n") << "the text is no format";
  hud_->Update(0.6f);
  EXPECT_FALSE(text.display_flags & QTWOD_HIDDEN);
  hud_->alert.ShowText("AGAIN", nullptr, nullptr, 1.0f);
  // 1.2 seconds after the first alert but 0.6 after the second, so the text still shows. Another
  // 0.5 makes 1.1 and hides it.
  hud_->Update(0.6f);
  EXPECT_FALSE(text.display_flags & QTWOD_HIDDEN) << "the second call gave a whole second again";
  EXPECT_STREQ(text.Text(), "AGAIN");
  hud_->Update(0.5f);
  EXPECT_TRUE(text.display_flags & QTWOD_HIDDEN);
  hud_->alert.ShowText("STAYS", nullptr, nullptr, -1.0f);
  hud_->Update(5.0f);
  EXPECT_FALSE(text.display_flags & QTWOD_HIDDEN) << "a negative time keeps it until the next call";
}

}  // namespace
