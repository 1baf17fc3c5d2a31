// The compound controls: the edit field's filter, focus and keys, the
// list box's rows around the selected line, the slider's steps, values
// and drag.
#include <gtest/gtest.h>

#include <string>

#include "screen_fixture.h"

namespace {

// Builds the page for the compound controls. As with plain buttons, load() must run before a
// control is bound, because it makes the screen.
class CompoundTest : public ScreenFixture {
 protected:
  void load(const std::string& buttons) {
    screen = std::make_unique<CTwoDScreen>(5);
    screen->LoadSection(tree("{ PAGE { BUTTONS { " + buttons + " } } }"), "PAGE", 1);
    screen->SetActive(1);
  }
  std::unique_ptr<CTwoDScreen> screen;
};

struct CompoundField : CTwoDEditField {
  void OnEnterKey() override { ++enters; }
  int enters = 0;
};

// One run of the filter: the characters typed, in order, and the text the field should hold
// afterwards.
struct CompoundFilterCase {
  const char* name;
  int numeric;
  const char* typed;
  const char* kept;
};
// Found by the test framework when it prints a parameter, so a failure shows the case's name
// instead of raw bytes.
void PrintTo(const CompoundFilterCase& c, std::ostream* os) { *os << c.name; }

class CompoundFilter : public ::testing::TestWithParam<CompoundFilterCase> {};

TEST_P(CompoundFilter, TheFieldKeepsWhatItsFilterAccepts) {
  const CompoundFilterCase& c = GetParam();
  CompoundField f;
  f.numeric_only = static_cast<uint8_t>(c.numeric);
  // The cast keeps characters above 127 from turning negative where char is signed.
  for (const char* p = c.typed; *p; ++p) f.OnChar(static_cast<unsigned char>(*p));
  EXPECT_STREQ(f.GetText(), c.kept);
}

// Code 2 moves the cursor left, so after "12" two of them put it at the start and the 9 gives
// "912". That literal is split because "\x029" would be read as a single escape. The last argument
// names each test after its case.
INSTANTIATE_TEST_SUITE_P(Filters, CompoundFilter,
                         ::testing::Values(CompoundFilterCase{"NumericDropsLetters", 1, "1a-2.5b", "1-2.5"},
                                           CompoundFilterCase{"NumericTakesBackspace", 1, "12\b3", "13"},
                                           CompoundFilterCase{"NumericTakesCursorKeys", 1, "12\x02\x02" "9", "912"},
                                           CompoundFilterCase{"PlainTakesAll", 0, "a-1 b", "a-1 b"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CompoundEditField, EnterReachesThePageEscapeDoesNothingAndOnlyTheHolderRemovesTheHook) {
  CompoundField a;
  a.numeric_only = 1;
  a.SetText("42");
  // Codes 13 and 27 are Enter and Escape. Neither may enter the text, even though Enter calls the
  // page's override.
  a.OnChar(13);
  a.OnChar(27);
  EXPECT_EQ(a.enters, 1);
  EXPECT_STREQ(a.GetText(), "42");
  EXPECT_EQ(a.editor.GetCursor(), 2);
  {
    // Lives in an inner scope so that it is destroyed while it holds the hook and a still exists.
    CompoundField b;
    a.SetFocus(1);
    EXPECT_EQ(CTwoDEditField::HookHolder(), &a);
    b.SetFocus(1);  // the last focus takes the keys
    EXPECT_EQ(CTwoDEditField::HookHolder(), &b);
    a.SetFocus(0);  // a does not hold it: b keeps it
    EXPECT_EQ(CTwoDEditField::HookHolder(), &b);
  }  // b gives it back as it goes
  EXPECT_EQ(CTwoDEditField::HookHolder(), nullptr);
  a.SetFocus(1);
  a.SetFocus(0);
  EXPECT_EQ(CTwoDEditField::HookHolder(), nullptr);
}

TEST_F(CompoundTest, AFocusedFieldPutsTheCaretAfterTheCursorsTextAndAHiddenOneShowsNone) {
  load("NAME { POSITION { 100 100 } LABEL { \"\" 4 2 0 0 } } BARE { POSITION { 100 200 } }");
  CompoundField f, bare;
  screen->BindButton(&f, "NAME");
  screen->BindButton(&bare, "BARE");
  f.SetText("abc");
  f.SetFocus(1);
  // The caret is placed during a frame, so each change to the field needs one before the caret is
  // read.
  frame(*screen, 0, 0);
  EXPECT_EQ(f.caret.display_flags & QTWOD_HIDDEN, 0u);
  const int after_three = f.caret.cx;
  // The text starts at 104, the field's 100 plus the label's offset of 4, and the caret must stand
  // beyond it.
  EXPECT_GT(after_three, 104);
  f.OnChar(2);  // cursor left: the caret moves back
  frame(*screen, 0, 0);
  EXPECT_LT(f.caret.cx, after_three);
  EXPECT_GT(f.caret.height, 0);
  f.SetActive(0);
  frame(*screen, 0, 0);
  EXPECT_NE(f.caret.display_flags & QTWOD_HIDDEN, 0u);
  f.SetFocus(0);
  bare.SetFocus(1);  // no label: no text and no caret
  frame(*screen, 0, 0);
  EXPECT_NE(bare.caret.display_flags & QTWOD_HIDDEN, 0u);
  // Gives the key hook back, as it is shared by all edit fields.
  bare.SetFocus(0);
}

TEST(CompoundCaret, BlinksEachHalfPeriodAndIsAnIBeamOfThirteenPoints) {
  CTwoDCaret c;
  // The outline runs from 2 left of the centre, 10 - 2 = 8, and its last point returns to that x.
  // The lowest row is 20 + 8 - 1 = 27.
  c.SetShape(10, 20, 2, 8);
  ASSERT_EQ(c.count, 13);
  EXPECT_EQ(c.points[0].x, 8);
  EXPECT_EQ(c.points[4].y, 27);
  EXPECT_EQ(c.points[12].x, 8);
  c.blinking = 1;
  c.Update(0.3f);
  EXPECT_EQ(c.phase, 1);
  // The 0.3 seconds so far fall short of the 0.35 half period and 0.4 passes it. The timer then
  // restarts at the full 0.35, with the overshoot dropped.
  c.Update(0.1f);
  EXPECT_EQ(c.phase, -1);
  EXPECT_FLOAT_EQ(c.blink_timer, 0.35f);
}

TEST_F(CompoundTest, FiveRowsTwoAboveScrolledToTheFirstItemHideTheRowsAbove) {
  load("LIST { POSITION { 100 200 } SPACING 15 LIST_OFFSET { { 0 0 } { 5 0 } } LISTSIZE { 5 2 } }");
  CTwoDListBox list;
  screen->BindButton(&list, "LIST");
  // The selected line is a separate row between these five. Two rows lie above it at 200 - 30 and
  // 200 - 15, and the other three start at 200 + 15, shifted right by the second offset of 5.
  ASSERT_EQ(list.rows.size(), 5u);
  EXPECT_EQ(list.rows[0]->y, 170);
  EXPECT_EQ(list.rows[1]->y, 185);
  EXPECT_EQ(list.selected_row.y, 200);
  EXPECT_EQ(list.rows[2]->y, 215);
  EXPECT_EQ(list.rows[2]->x, 105);
  const char* texts[] = {"alpha", "bravo %s %d", "charlie", "delta", "echo"};
  for (const char* t : texts) list.items.push_back({t});
  // With item 0 on the line, the two rows above would need items -2 and -1 and are hidden. The
  // rows below show items 1 to 3, so "echo" is out of view.
  list.ScrollTo(0);
  EXPECT_NE(list.rows[0]->display_flags & QTWOD_HIDDEN, 0u);
  EXPECT_NE(list.rows[1]->display_flags & QTWOD_HIDDEN, 0u);
  EXPECT_STREQ(list.selected_row.Text(), "alpha");
  EXPECT_STREQ(list.rows[2]->Text(), "bravo %s %d");  // drawn as written
  EXPECT_STREQ(list.rows[4]->Text(), "delta");
  EXPECT_EQ(list.rows[4]->item_index, 3);
  // A click on a row puts its item on the selected line.
  list.rows[3]->OnClick();
  EXPECT_EQ(list.selected_index, 2);
  EXPECT_STREQ(list.selected_row.Text(), "charlie");
  EXPECT_STREQ(list.rows[1]->Text(), "bravo %s %d");
  list.items.clear();
  list.ScrollTo(1);  // no items: every row hidden, the line kept
  for (auto& r : list.rows) EXPECT_NE(r->display_flags & QTWOD_HIDDEN, 0u);
  EXPECT_STREQ(list.selected_row.Text(), "charlie");
  // The index is stored as asked even with no items, so it is not proof that such an item exists.
  EXPECT_EQ(list.selected_index, 1);
}

TEST_F(CompoundTest, AListWithoutAListSizeHasNoRows) {
  load("LIST { POSITION { 100 200 } SPACING 12 }");
  CTwoDListBox list;
  screen->BindButton(&list, "LIST");
  EXPECT_TRUE(list.rows.empty());
  EXPECT_EQ(list.spacing, 12);
  // With no list size the selected line is not put on the page either, though the spacing is still
  // read.
  EXPECT_EQ(list.selected_row.parent, nullptr);
}

struct CompoundSlider : CTwoDSlider {
  void OnValueChanged() override { ++changes; }
  int changes = 0;
};

// The "ptr" thumb is 8 x 8: a travel 108 wide leaves 100 pixels.
constexpr const char* kCompoundSlider =
    "VOL { POSITION { 0 0 } THUMB_TRAVEL { 100 50 208 58 }"
    " THUMB { POSITION { 100 50 } NORMAL { ICON ptr } }"
    " INCREMENT { POSITION { 220 50 } NORMAL { ICON btn } }"
    " DECREMENT { POSITION { 60 50 } NORMAL { ICON btn } } }";

TEST_F(CompoundTest, StepButtonsMoveATenthOfTheTravelAndStopAtEitherEnd) {
  load(kCompoundSlider);
  CompoundSlider s;
  screen->BindButton(&s, "VOL");
  ASSERT_EQ(s.loaded, 1);
  EXPECT_EQ(s.vertical, 0);
  EXPECT_EQ(s.travel_x, 100);
  s.decrement.OnClick();
  EXPECT_EQ(s.thumb.x, 100);  // held at the start
  s.increment.OnClick();
  EXPECT_EQ(s.thumb.x, 110);
  // Nine of these steps of 10 take the thumb from 110 to 200; the other three are held there.
  for (int i = 0; i < 12; ++i) s.increment.OnClick();
  EXPECT_EQ(s.thumb.x, 200);  // the end less the thumb's width
  s.decrement.OnClick();
  EXPECT_EQ(s.thumb.x, 190);
  // All 15 clicks count, including those that could not move the thumb.
  EXPECT_EQ(s.changes, 15);
}

TEST_F(CompoundTest, ValuesMapToTheEndsGetValueRoundsUpAndAnEmptyRangeGivesTheStart) {
  load(kCompoundSlider);
  CompoundSlider s;
  screen->BindButton(&s, "VOL");
  s.minimum = 0, s.maximum = 7;
  s.SetValue(0);
  EXPECT_EQ(s.thumb.x, 100);
  s.SetValue(7);
  EXPECT_EQ(s.thumb.x, 200);
  s.SetValue(99);
  EXPECT_EQ(s.thumb.x, 200);
  s.SetValue(-5);
  EXPECT_EQ(s.thumb.x, 100);
  // Moving the thumb directly shows that GetValue works from its position and not from the number
  // last set.
  s.thumb.SetX(101);  // 0.07 of 7 is 0.49: rounded up to 1
  EXPECT_EQ(s.GetValue(), 1);
  // A range of zero width must not be divided by; the value is then the minimum, 3.
  s.minimum = s.maximum = 3;
  s.SetValue(3);
  EXPECT_EQ(s.thumb.x, 100);
  EXPECT_EQ(s.GetValue(), 3);
}

TEST_F(CompoundTest, TheFirstDragAfterEnteringTheThumbOnlyGrabs) {
  load(kCompoundSlider);
  CompoundSlider s;
  screen->BindButton(&s, "VOL");
  s.thumb.OnEnter();
  // This drag only records where the thumb was taken hold of, 150. The next one, at 170, moves it
  // by the difference of 20, and the one at 400 would move it by 230 more but is held at 200.
  s.thumb.OnDrag(150, 55);
  EXPECT_EQ(s.thumb.x, 100);
  EXPECT_EQ(s.changes, 0);
  s.thumb.OnDrag(170, 90);  // along the axis only
  EXPECT_EQ(s.thumb.x, 120);
  EXPECT_EQ(s.thumb.y, 50);
  s.thumb.OnDrag(400, 90);
  EXPECT_EQ(s.thumb.x, 200);
  s.thumb.OnRelease();
  s.thumb.OnDrag(0, 0);
  EXPECT_EQ(s.thumb.x, 200);
  // Only the two drags that moved the thumb count, not the grab or the drag after the release.
  EXPECT_EQ(s.changes, 2);
}

// The slider is never bound to a page, so it has no travel to place a thumb on. SetValue(6) has
// nothing to keep the value in, and GetValue falls back to the minimum of 4.
TEST(CompoundSliderBare, ASliderWithNoTravelGivesItsMinimum) {
  CTwoDSlider s;
  s.minimum = 4, s.maximum = 9;
  s.SetValue(6);
  EXPECT_EQ(s.GetValue(), 4);
}

}  // namespace
