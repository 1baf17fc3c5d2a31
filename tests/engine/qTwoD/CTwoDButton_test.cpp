// Buttons bound from screen files: the rollover and pressed looks and
// sounds, disabled buttons, the cycle, fill, radio and toggle variants.
#include <gtest/gtest.h>

#include <string>

#include "screen_fixture.h"

namespace {

// Binds buttons to a page built from text. Call load() before using screen, which is null until
// then. The screen belongs to the fixture and so outlives the buttons, which are locals of each
// test.
class ButtonTest : public ScreenFixture {
 protected:
  // Wraps the button entries in a page named PAGE and makes it active. The names in the text, such
  // as OK, are the ones BindButton is given later.
  void load(const std::string& buttons, int vmode = 5) {
    screen = std::make_unique<CTwoDScreen>(vmode);
    screen->LoadSection(tree("{ PAGE { BUTTONS { " + buttons + " } } }"), "PAGE", 1);
    screen->SetActive(1);
  }
  // The test images are told apart by their first pixel. A missing image gives -1, which no 16-bit
  // pixel can equal.
  static int colour(const QImgImage* i) { return i ? static_cast<const uint16_t*>(i->pixels)[0] : -1; }
  std::unique_ptr<CTwoDScreen> screen;
};

// Counts the events that reach the page's override.
struct CountingButton : CTwoDButton {
  // Forwards to the base after counting, so the button still changes its look and plays its sound.
  void OnEnter() override {
    ++entered;
    CTwoDButton::OnEnter();
  }
  void OnClick() override {
    ++clicked;
    CTwoDButton::OnClick();
  }
  int entered = 0, clicked = 0;
};

// Follows one button through rest (0x2222), rollover (0x3333) and pressed (0x4444), with the voice
// checked at each change.
TEST_F(ButtonTest, RolloverShowsItsImageAndPlaysOnceLeavingKeepsTheSoundAndClickingStopsIt) {
  load("OK { POSITION { 100 100 } BITMAP btn ROLLOVER { BITMAP btn_roll } ACTIVATE { BITMAP btn_press } }");
  CountingButton b;
  screen->BindButton(&b, "OK");
  b.rollover_sound = sound();
  ASSERT_NE(b.rollover_sound, nullptr);
  EXPECT_EQ(colour(b.image), 0x2222);
  frame(*screen, 110, 110);
  frame(*screen, 111, 110);  // still inside: entered once
  EXPECT_EQ(b.entered, 1);
  EXPECT_EQ(colour(b.image), 0x3333);
  // Kept in a local because the button drops its own pointer on leaving, and the voice must still
  // be asked whether it plays.
  QSndVoice* voice = b.rollover_voice;
  ASSERT_NE(voice, nullptr);
  EXPECT_EQ(qSndIsPlaying(voice), 1);
  frame(*screen, 300, 300);
  EXPECT_EQ(colour(b.image), 0x2222);
  EXPECT_EQ(b.rollover_voice, nullptr);
  EXPECT_EQ(qSndIsPlaying(voice), 1);  // forgotten, not stopped
  frame(*screen, 110, 110);
  QSndVoice* again = b.rollover_voice;
  ASSERT_NE(again, nullptr);
  // The last argument, 4, makes this frame a click; the frames without it only move the mouse.
  frame(*screen, 110, 110, 4);
  EXPECT_EQ(b.clicked, 1);
  EXPECT_EQ(colour(b.image), 0x4444);
  EXPECT_EQ(b.rollover_voice, nullptr);
  EXPECT_EQ(qSndIsPlaying(again), 0);
  EXPECT_EQ(back(101, 101), 0x4444);
  // The test made this sound, so it destroys it, and clears the pointer so that the button is not
  // left holding a destroyed sound.
  qSndDestroy(b.rollover_sound);
  b.rollover_sound = nullptr;
}

TEST_F(ButtonTest, ADisabledButtonHasNoHitRectangleAndIsNeverEnteredOrClicked) {
  load("A { POSITION { 100 100 } BITMAP btn DISABLE { BITMAP btn_off } }"
       " B { POSITION { 200 100 } BITMAP btn }");
  CountingButton a, b;
  screen->BindButton(&a, "A");
  screen->BindButton(&b, "B");
  for (CountingButton* x : {&a, &b}) {
    // Setting the field is followed by RefreshEnabled, which brings the image into line with it;
    // the same pair enables the button again below.
    x->enabled = 0;
    x->RefreshEnabled();
    EXPECT_EQ(x->GetHitRect(), nullptr);
  }
  EXPECT_EQ(colour(a.image), 0x5555);
  EXPECT_EQ(b.image, nullptr);  // no disabled look: nothing but its labels
  frame(*screen, 0, 0);
  frame(*screen, 110, 110, 4);
  frame(*screen, 210, 110, 4);
  // The counters only go up, so a sum of zero means that each of them is zero.
  EXPECT_EQ(a.entered + a.clicked + b.entered + b.clicked, 0);
  a.enabled = 1;
  a.RefreshEnabled();
  EXPECT_EQ(colour(a.image), 0x2222);
  // One frame is enough for both events: the mouse arrives with the button down, so the button is
  // entered and clicked.
  frame(*screen, 110, 110, 4);
  EXPECT_EQ(a.entered, 1);
  EXPECT_EQ(a.clicked, 1);
}

TEST_F(ButtonTest, AButtonOfLabelsOnlyIsHitOnItsLabelsAndOneOfNothingNever) {
  load("L { POSITION { 50 60 } LABEL { { \"Load\" 0 0 0 0 } { \"Game\" 0 20 0 0 } } } E { POSITION { 10 10 } }");
  CountingButton l, e;
  screen->BindButton(&l, "L");
  screen->BindButton(&e, "E");
  const QVidRect* r = l.GetHitRect();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->left, 50);
  EXPECT_EQ(r->top, 60);
  EXPECT_GT(r->right, 50);
  // The bottom is the top plus the heights of both labels: two labels 12 high would give 84.
  EXPECT_EQ(r->bottom, 60 + l.normal_labels[0]->GetHeight() + l.normal_labels[1]->GetHeight());
  EXPECT_EQ(e.GetHitRect(), nullptr);
  frame(*screen, 52, 62, 4);
  frame(*screen, 12, 12, 4);
  EXPECT_EQ(l.clicked, 1);
  EXPECT_EQ(e.entered + e.clicked, 0);
}

TEST_F(ButtonTest, ACycleOfFourItemsWrapsAndClampsItsIndex) {
  load("C { POSITION { 10 10 } BITMAP btn CYCLE { { TEXT { \"One\" 0 0 0 0 } } { TEXT { \"Two\" 0 0 0 0 } }"
       " { TEXT { \"Three\" 0 0 0 0 } } { TEXT { \"Four%s\" 0 0 0 0 } BITMAP { ptr 1 1 } } } }");
  CTwoDCycleButton c;
  screen->BindButton(&c, "C");
  EXPECT_EQ(c.count, 4);
  std::vector<int> seen;
  // Clicks wrap round: from 0 the fourth click returns to 0 and the fifth gives 1. SetIndex below
  // clamps instead, so 9 becomes 3 and -2 becomes 0.
  for (int i = 0; i < 5; ++i) {
    c.OnClick();
    seen.push_back(c.index);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 0, 1}));
  c.SetIndex(0);
  c.SetIndex(9);
  EXPECT_EQ(c.index, 3);
  c.SetIndex(-2);
  EXPECT_EQ(c.index, 0);
  // The text must come through with its %s intact, so it cannot be treated as a format string.
  EXPECT_STREQ(c.item_texts[3]->Text(), "Four%s");
  c.SetIndex(3);
  // Update shows the current item's text and image and hides the other items. The image sits at
  // the button's 10 plus its own offset of 1.
  c.Update(0.0f);
  EXPECT_NE(c.item_texts[0]->display_flags & QTWOD_HIDDEN, 0u);
  EXPECT_EQ(c.item_texts[3]->display_flags & QTWOD_HIDDEN, 0u);
  EXPECT_EQ(c.item_images[3]->display_flags & QTWOD_HIDDEN, 0u);
  EXPECT_EQ(c.item_images[3]->x, 11);
  const int reports = qErrReportCount();
  // Indexes outside the item range are reported, once each, and add no item.
  c.SetItemText(20, "x", 0, 0);
  c.SetItemBitmap(-1, "ptr", 0, 0);
  EXPECT_EQ(qErrReportCount(), reports + 2);
  EXPECT_EQ(c.count, 4);
}

TEST_F(ButtonTest, UpdateFillSplitsTheFillImageAndTheOwnImageAtTheFraction) {
  load("F { POSITION { 20 30 } BITMAP back FILLBITMAP { fill 0 0 } }");
  CTwoDFillButton f;
  screen->BindButton(&f, "F");
  ASSERT_NE(f.fill_image, nullptr);
  ASSERT_NE(f.own_image, nullptr);
  // The split is the fraction of the fill image's width of 100, here 50. The fill image shows its
  // columns 0 to 50, and the button's own image, 64 wide, shows what is left, 50 to 64, drawn 50
  // to the right.
  f.UpdateFill(0.5f);
  EXPECT_EQ(f.filled_rect.left, 0);
  EXPECT_EQ(f.filled_rect.right, 50);
  EXPECT_EQ(f.filled_rect.bottom, 10);
  EXPECT_EQ(f.remaining_rect.left, 50);
  EXPECT_EQ(f.remaining_rect.right, 64);
  EXPECT_EQ(f.remaining_rect.bottom, 32);
  EXPECT_EQ(f.remaining_dx, 50);
  f.UpdateFill(2.0f);  // never past the fill image
  EXPECT_EQ(f.filled_rect.right, 100);
  EXPECT_EQ(f.fraction, 1.0f);
  // The split is now at 25. With the button at 20, the pixel at 46 is column 26 and shows the own
  // image, while 21 is column 1 and shows the fill.
  f.UpdateFill(0.25f);
  qVidLockBack();
  target();
  f.Render();
  qVidUnlockBack();
  EXPECT_EQ(back(21, 31), 0x6666);
  EXPECT_EQ(back(46, 31), 0x1111);
}

// The page's hook on the group.
struct CountingGroup : CTwoDRadioGroup {
  // Does not call the base, so the selection checked below has to be made outside this hook.
  void OnClick() override { ++hooks; }
  int hooks = 0;
};

TEST_F(ButtonTest, ClickingARadioItemSelectsItAloneAndCallsTheGroupHookOnce) {
  load("R { RADIO { { POSITION { 10 10 } BITMAP btn ACTIVATE { BITMAP btn_press } }"
       " { POSITION { 60 10 } BITMAP btn ACTIVATE { BITMAP btn_press } }"
       " { POSITION { 110 10 } BITMAP btn ACTIVATE { BITMAP btn_press } } } }");
  CountingGroup g;
  screen->BindButton(&g, "R");
  ASSERT_EQ(g.count, 3);
  EXPECT_EQ(g.parent, nullptr);  // only its items are on the page
  EXPECT_EQ(g.selected_index, 0);
  EXPECT_EQ(colour(g.items[0]->image), 0x4444);
  // Items are 40 wide and start at 10, 60 and 110, so 120 lies in the third and 70 in the second.
  frame(*screen, 120, 15);
  frame(*screen, 120, 15, 4);
  EXPECT_EQ(g.hooks, 1);
  EXPECT_EQ(g.selected_index, 2);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(g.items[i]->selected, i == 2) << i;
    EXPECT_EQ(colour(g.items[i]->image), i == 2 ? 0x4444 : 0x2222) << i;
  }
  // A click on a disabled item must leave both the selection and the hook count as they were.
  g.EnableItem(1, 0);
  frame(*screen, 70, 15, 4);
  EXPECT_EQ(g.hooks, 1);
  EXPECT_EQ(g.selected_index, 2);
}

TEST_F(ButtonTest, ARadioItemsMouseRectangleOffsetsItsButtonRectangle) {
  load("R { RADIO { { POSITION { 100 50 } BITMAP btn MOUSERECT { 5 10 20 30 } } { POSITION { 0 0 } BITMAP btn } } }");
  CTwoDRadioGroup g;
  screen->BindButton(&g, "R");
  const QVidRect* r = g.items[0]->GetHitRect();
  ASSERT_NE(r, nullptr);
  // The numbers fit top, left, height and width: 100 + 10 is 110, 50 + 5 is 55, 110 + 30 is 140
  // and 55 + 20 is 75.
  EXPECT_EQ(r->left, 110);
  EXPECT_EQ(r->top, 55);
  EXPECT_EQ(r->right, 140);
  EXPECT_EQ(r->bottom, 75);
  const QVidRect* plain = g.items[1]->GetHitRect();
  ASSERT_NE(plain, nullptr);
  // Without a mouse rectangle the whole bitmap is hit, here 40 wide from 0.
  EXPECT_EQ(plain->right, 40);
}

TEST_F(ButtonTest, AToggleShowsTheCheckedImageAndStateTextInStateZeroAndTheLoadedImageOtherwise) {
  load("T { POSITION { 10 10 } BITMAP btn CHECKED { BITMAP checked TEXT { \"On\" 50 0 0 0 } } }");
  CTwoDToggleButton t;
  screen->BindButton(&t, "T");
  ASSERT_NE(t.state_text, nullptr);
  // State 0 is the checked one: it shows the checked image and the text, and any click from state
  // 1 leads back to it.
  t.SetState(0);
  EXPECT_EQ(colour(t.image), 0x0888);
  EXPECT_EQ(t.state_text->display_flags & QTWOD_HIDDEN, 0u);
  EXPECT_EQ(t.SetState(1), 0);
  EXPECT_EQ(colour(t.image), 0x2222);
  EXPECT_NE(t.state_text->display_flags & QTWOD_HIDDEN, 0u);
  t.OnClick();
  EXPECT_EQ(t.state, 0);
  // OnClick is then called directly, past the screen's hit test, so the button itself has to
  // refuse it.
  t.enabled = 0;
  t.RefreshEnabled();
  t.OnClick();  // disabled: nothing changes
  EXPECT_EQ(t.state, 0);
}

}  // namespace
