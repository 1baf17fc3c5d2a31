// Screens read from screen files: the origin of each video mode, the list
// limits, texts drawn as written, captured and skipped backgrounds, the
// background sounds, primitives, and missing files and sections.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "screen_fixture.h"

namespace {

// Builds screens from short screen-file texts and checks the fields they leave and the pixels they
// draw. A test's tree() text goes to LoadSection, which reads the named section. Its last argument
// is 1 to skip the background capture and 0 to take it. BindButton and BindPrimitive then connect
// elements owned by the test to entries of that section by name, so they run while the tree is
// still loaded. Where a test goes on to draw, SetActive and frame() follow, and back() reads the
// result from the back buffer that the fixture shares with the screen.
struct OriginCase {
  int vmode, dy;
};

class ScreenOriginTest : public ScreenFixture, public ::testing::WithParamInterface<OriginCase> {};

// The button adds its bitmap offset to its own position before the origin: 100 + 5 gives x 105. In
// mode 6, where dy is 60, y is 200 + 6 + 60 = 266, while base_y leaves the bitmap offset out and
// stays at 260.
TEST_P(ScreenOriginTest, EveryFilePositionMovesByTheModesOriginExceptAOneElementImage) {
  CTwoDScreen s(GetParam().vmode);
  s.LoadSection(tree("{ PAGE { BACKGROUND_IMAGES { { back 10 30 } { back } }"
                     " BACKGROUND_TEXT { { \"Title\" 15 35 0 } }"
                     " BUTTONS { OK { POSITION { 100 200 } BITMAP { btn 5 6 } } } } }"),
                "PAGE", 1);
  CTwoDButton ok;
  s.BindButton(&ok, "OK");
  const int dy = GetParam().dy;
  EXPECT_EQ(s.images[0].x, 10);
  EXPECT_EQ(s.images[0].y, 30 + dy);
  EXPECT_EQ(s.images[1].x, 0);  // a name only: no position, no origin
  EXPECT_EQ(s.images[1].y, 0);
  EXPECT_EQ(s.texts[0].x, 15);
  EXPECT_EQ(s.texts[0].y, 35 + dy);
  EXPECT_EQ(ok.x, 105);
  EXPECT_EQ(ok.y, 206 + dy);
  EXPECT_EQ(ok.base_y, 200 + dy);
}

INSTANTIATE_TEST_SUITE_P(VModes, ScreenOriginTest,
                         ::testing::Values(OriginCase{2, -40}, OriginCase{4, -40}, OriginCase{3, 0}, OriginCase{5, 0},
                                           OriginCase{6, 60}, OriginCase{7, 144}, OriginCase{9, 0}));

// Joins the entries into one braced list, so a count of 2 gives "KEY { a b }". The entry callback
// receives the index, which lets a test number its fonts or texts.
std::string list(const char* key, int n, const std::function<std::string(int)>& entry) {
  std::string s = std::string(key) + " {";
  for (int i = 0; i < n; ++i) s += " " + entry(i);
  return s + " }";
}

// Each list is written longer than the loader takes, and the checks sit on both sides of the
// limit: 19 fonts, 19 images, 9 videos and 49 texts are kept. A null parent marks a slot that no
// entry filled.
TEST_F(ScreenFixture, ListsLongerThanTheirSlotsKeepTheirLimitsAndBadFontNumbersAreIgnored) {
  // Fonts 19, 18, ... 0, then 0 to 5 again: only the first 19 entries count,
  // so slot 0 stays unused.
  std::string text = "{ PAGE { " +
                     list("FONTS", 25, [](int i) { return "{ " + std::to_string(i < 20 ? 19 - i : i - 20) + " Arial 12 { 1 2 3 } }"; }) +
                     list("BACKGROUND_IMAGES", 25, [](int) { return std::string("{ back 0 0 }"); }) +
                     list("BACKGROUND_VIDEOS", 12, [](int) { return std::string("{ \"nothing.avi\" 0 0 }"); }) +
                     list("BACKGROUND_TEXT", 60, [](int i) { return "{ \"t" + std::to_string(i) + "\" 0 0 1 }"; }) + " } }";
  CTwoDScreen s;
  s.LoadSection(tree(text), "PAGE", 1);
  EXPECT_EQ(s.fonts[0].used, 0);
  for (int i = 1; i < CTwoDScreen::kFonts; ++i) EXPECT_EQ(s.fonts[i].used, 1) << i;
  // The file gives red, green, blue as 1 2 3 and the colour is stored with red in the lowest byte,
  // hence 0x030201.
  EXPECT_EQ(s.fonts[7].text_color, 0x030201u);
  EXPECT_EQ(s.images[18].parent, &s);
  EXPECT_EQ(s.images[19].parent, nullptr);
  EXPECT_EQ(s.videos[8].parent, &s);
  EXPECT_EQ(s.videos[9].parent, nullptr);
  // Entries fill the slots in file order, so the 49th text, t48, is the last one taken and slot 49
  // stays empty.
  EXPECT_STREQ(s.texts[48].Text(), "t48");
  EXPECT_EQ(s.texts[49].parent, nullptr);
  EXPECT_EQ(s.videos[0].stream, nullptr);  // no movie: the element only erases

  // Numbers outside 0..19 are reported and touch no slot.
  const int reports = qErrReportCount();
  CTwoDScreen bad;
  bad.LoadSection(tree("{ PAGE { FONTS { { 20 Arial 12 { 1 2 3 } } { -1 Arial 12 { 1 2 3 } } }"
                       " BACKGROUND_TEXT { { \"a\" 0 0 20 } { \"b\" 0 0 -5 } } } }"),
                  "PAGE", 1);
  // Two font entries and two text entries name a bad number, which makes four reports. The texts
  // are still built, as the next check shows, so a bad font number costs a text its font but not
  // its place.
  EXPECT_EQ(qErrReportCount(), reports + 4 + 2);  // and the two texts lack a translation
  EXPECT_STREQ(bad.texts[1].Text(), "b");
}

// Two colour groups in a font entry mean text colour and background colour and make the font
// opaque; a single group leaves it transparent. The shadow, weight and alignment after them may be
// left out, as font 4 does, and its weight is then 500. The text names font 2 by its last number
// and takes over that font's look.
TEST_F(ScreenFixture, AFontEntryGivesItsColoursShadowWeightAndAlignmentToTheTexts) {
  CTwoDScreen s;
  s.LoadSection(tree("{ PAGE { FONTS { { 2 Arial 14 { { 255 0 0 } { 0 0 255 } } 1 700 RIGHT }"
                     " { 3 Verdana 10 { 0 255 0 } 0 400 SIDEWAYS } { 4 Arial 9 { 9 9 9 } } }"
                     " BACKGROUND_TEXT { { \"x\" 1 2 2 } } } }"),
                "PAGE", 1);
  const CTwoDScreenFont& f = s.fonts[2];
  EXPECT_EQ(f.background_mode, QTWOD_BACK_OPAQUE);
  EXPECT_EQ(f.text_color, 0x0000FFu);
  EXPECT_EQ(f.background_color, 0xFF0000u);
  EXPECT_EQ(f.shadow, 1);
  EXPECT_EQ(f.weight, 700);
  EXPECT_EQ(f.alignment, QTWOD_ALIGN_RIGHT);
  EXPECT_EQ(s.fonts[3].alignment, QTWOD_ALIGN_LEFT);  // an unknown word keeps the slot's
  EXPECT_EQ(s.fonts[3].background_mode, QTWOD_BACK_TRANSPARENT);
  EXPECT_EQ(s.fonts[4].weight, 500);
  const CTwoDFlashText& t = s.texts[0];
  EXPECT_EQ(t.alignment, QTWOD_ALIGN_RIGHT);
  EXPECT_EQ(t.top_color, 0x0000FFu);
  EXPECT_EQ(t.bottom_color, 0x0000FFu);
  EXPECT_EQ(t.shadow_dx, 1);
  EXPECT_EQ(t.background_mode, QTWOD_BACK_OPAQUE);
  s.EndLoad();
  EXPECT_EQ(s.fonts[2].face, nullptr);  // the faces went with the tree
}

// The strings hold format specifiers that would read absent arguments if a text were passed on as
// a format. They also cover both ways to write a label: directly inside LABEL, or as a list of
// braced entries as in ROLLOVER. Either way one label results.
TEST_F(ScreenFixture, TextsAndLabelsWithPercentSignsAreDrawnAsWritten) {
  CTwoDScreen s;
  s.LoadSection(tree("{ PAGE { BACKGROUND_TEXT { { \"100% %s %n %d\" 0 0 0 } }"
                     " BUTTONS { B { LABEL { \"%s%s%n\" 0 0 0 0 } ROLLOVER { LABEL { { \"%x\" 0 0 0 0 } } } } } } }"),
                "PAGE", 1);
  CTwoDButton b;
  s.BindButton(&b, "B");
  EXPECT_STREQ(s.texts[0].Text(), "100% %s %n %d");
  ASSERT_EQ(b.normal_labels.size(), 1u);
  EXPECT_STREQ(b.normal_labels[0]->Text(), "%s%s%n");
  ASSERT_EQ(b.rollover_labels.size(), 1u);
  EXPECT_STREQ(b.rollover_labels[0]->Text(), "%x");
}

// The buffer is filled before loading because the capture reads what is there at that moment.
// Pixel (12, 22) lies inside the image placed at (10, 20), so it shows 0x00F0 in the backdrop and
// 0x1111 in the page.
TEST_F(ScreenFixture, ACapturedPageKeepsTheBufferBeforeAndAfterItsBackgroundWasDrawn) {
  fillBack(0x00F0);
  CTwoDScreen s;
  s.LoadSection(tree("{ PAGE { BACKGROUND_IMAGES { { back 10 20 } }"
                     " BUTTONS { OK { BITMAP { btn 100 100 } } T { BITMAP { btn 200 100 } } } } }"),
                "PAGE", 0);
  CTwoDButton ok;
  CTwoDToggleButton toggle;
  s.BindButton(&ok, "OK");
  s.BindButton(&toggle, "T");
  EXPECT_EQ(toggle.background, s.page);  // a variant erases from the page too
  EXPECT_EQ(toggle.background_rect.left, 200);
  ASSERT_NE(s.backdrop, nullptr);
  ASSERT_NE(s.page, nullptr);
  // The row length counts 16-bit pixels, not bytes, so it is used as an index without halving.
  auto at = [](QImgImage* i, int x, int y) { return static_cast<uint16_t*>(i->pixels)[y * i->row_length + x]; };
  EXPECT_EQ(at(s.backdrop, 12, 22), 0x00F0);
  EXPECT_EQ(at(s.page, 12, 22), 0x1111);
  EXPECT_EQ(back(12, 22), 0x00F0);  // the backdrop is put back after the capture
  EXPECT_EQ(ok.background, s.page);
  EXPECT_EQ(ok.background_rect.left, 100);
  EXPECT_EQ(ok.background_rect.bottom, 120);
}

// Without a page image a button has no patch to restore, so a change in its look must bring back
// the background by drawing it again. The test proves this by spoiling one background pixel far
// from the button and looking for its return.
TEST_F(ScreenFixture, ASkippedCaptureDrawsNothingAtLoadAndRedrawsTheBackgroundUnderAChangingButton) {
  fillBack(0x00F0);
  CTwoDScreen s;
  s.LoadSection(tree("{ PAGE { BACKGROUND_IMAGES { { back 0 0 } }"
                     " BUTTONS { OK { BITMAP { btn 100 100 } ROLLOVER { BITMAP btn_roll } } } } }"),
                "PAGE", 1);
  CTwoDButton ok;
  s.BindButton(&ok, "OK");
  s.EndLoad();
  EXPECT_EQ(s.backdrop, nullptr);
  EXPECT_EQ(s.page, nullptr);
  EXPECT_EQ(ok.background, nullptr);  // nothing to erase from
  EXPECT_EQ(back(5, 5), 0x00F0);
  s.SetActive(1);
  frame(s, 0, 300);
  EXPECT_EQ(back(5, 5), 0x1111);
  EXPECT_EQ(back(101, 101), 0x2222);
  frame(s, 0, 300);
  // The pitch is in bytes and is halved to step through 16-bit pixels. The spoiled pixel (5, 5) is
  // outside the button at (100, 100), so restoring the button's own area alone would leave it at
  // 0.
  qVidGetBackPixels()[5 * (qVidGetBackPitch() / 2) + 5] = 0;  // something drew over the page
  frame(s, 110, 110);  // the rollover dirties the button: the whole page is drawn again
  EXPECT_EQ(back(5, 5), 0x1111);
  EXPECT_EQ(back(101, 101), 0x3333);
}

// The sound is put straight into the slot, without a screen file. A second activation without a
// stop between must still leave a playing voice in the slot.
TEST_F(ScreenFixture, ActivatingRestartsTheBackgroundSoundsAndDeactivatingStopsThem) {
  CTwoDScreen s;
  s.sounds[0].sound = sound();
  s.sounds[0].volume = 0.5f;
  ASSERT_NE(s.sounds[0].sound, nullptr);
  s.SetActive(1);
  QSndVoice* first = s.sounds[0].voice;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(qSndIsPlaying(first), 1);
  s.SetActive(1);
  ASSERT_NE(s.sounds[0].voice, nullptr);
  EXPECT_EQ(qSndIsPlaying(s.sounds[0].voice), 1);
  EXPECT_EQ(s.sounds[1].voice, nullptr);  // an empty slot plays nothing
  // The voice is remembered before deactivating, because the slot is cleared then and could no
  // longer tell whether the voice really stopped.
  QSndVoice* second = s.sounds[0].voice;
  s.SetActive(0);
  EXPECT_EQ(s.sounds[0].voice, nullptr);
  EXPECT_EQ(qSndIsPlaying(second), 0);
  EXPECT_EQ(s.active, 0);
  qSndDestroy(s.sounds[0].sound);
  // The test made the sound and destroys it itself, so the slot is emptied to keep the screen from
  // holding a destroyed sound when it goes out of scope.
  s.sounds[0].sound = nullptr;
}

// A line as the primitive keys see it.
struct ScreenTestLine : CTwoDElement {
  // The end point as the key callback hands it over, in screen coordinates; the start is the
  // element's own x and y.
  int ex = 0, ey = 0;
  uint32_t colour = 0;
};
// The callbacks for the colour and for the two end points, in that order. Both cast the element to
// ScreenTestLine without a check, so this table may be bound only with elements of that type.
const CTwoDLineKeys kScreenTestLineKeys = {
    [](CTwoDElement* e, uint32_t c) { static_cast<ScreenTestLine*>(e)->colour = c; },
    [](CTwoDElement* e, int x0, int y0, int x1, int y1) {
      auto* l = static_cast<ScreenTestLine*>(e);
      l->SetPosition(x0, y0);
      l->ex = x1;
      l->ey = y1;
    }};

// Mode 6 has an origin of 60. REL starts at y 20 + 60 = 80 and ends 7 below at 87, so the origin
// enters its end through the start. ABS starts at 80 too but ends at 70 exactly as written.
TEST_F(ScreenFixture, EndpAbsIgnoresTheOriginWhilePositionAndEndpRelRespectIt) {
  CTwoDScreen s(6);
  s.LoadSection(tree("{ PAGE { FONTS { { 1 Arial 12 { 10 20 30 } } } PRIMITIVES {"
                     " REL { POSITION { 10 20 } ENDP_REL { 5 7 } COLOR { 255 255 255 } }"
                     " ABS { POSITION { 10 20 } ENDP_ABS { 50 70 } }"
                     " TXT { POSITION { 1 2 } WORDWRAP { 80 40 } FONT 1 }"
                     " PIC { BITMAP ptr POSITION { 3 4 } } } } }"),
                "PAGE", 1);
  ScreenTestLine rel, abs, missing;
  CTwoDText text;
  CTwoDControl pic;
  s.BindPrimitive(&rel, "REL", &kScreenTestLineKeys);
  s.BindPrimitive(&abs, "ABS", &kScreenTestLineKeys);
  s.BindPrimitive(&text, "TXT");
  s.BindPrimitive(&pic, "PIC");
  s.BindPrimitive(&missing, "NOPE", &kScreenTestLineKeys);
  EXPECT_EQ(rel.x, 10);
  EXPECT_EQ(rel.y, 80);
  EXPECT_EQ(rel.ex, 15);
  EXPECT_EQ(rel.ey, 87);
  EXPECT_EQ(rel.colour, qVidPackColor(255, 255, 255));
  EXPECT_EQ(abs.y, 80);
  EXPECT_EQ(abs.ex, 50);
  EXPECT_EQ(abs.ey, 70);
  // The two dirty bits are masked out, so the check covers just the lasting flags.
  EXPECT_EQ(abs.display_flags & ~(QTWOD_DIRTY_A | QTWOD_DIRTY_B), static_cast<uint32_t>(QTWOD_REDRAW_ON_DIRTY));
  EXPECT_EQ(text.y, 62);
  EXPECT_EQ(text.wrap, 1);
  EXPECT_EQ(text.wrap_rect.right, 80);
  // The font's 10 20 30 with red in the lowest byte is 0x1E140A. The line's colour above is
  // instead packed for the display.
  EXPECT_EQ(text.top_color, 0x1E140Au);
  ASSERT_NE(pic.image, nullptr);
  EXPECT_EQ(pic.image->width, 8);
  EXPECT_EQ(pic.y, 64);
  EXPECT_EQ(missing.parent, nullptr);
  EXPECT_EQ(rel.parent, &s);
}

// The two failures differ in what they return: a missing file gives null, while a missing section
// in a loaded tree gives a non-null result and an empty page. OTHER holds an OK button and a
// cursor to show that names outside the requested section are not picked up.
TEST_F(ScreenFixture, AMissingFileOrSectionBuildsNothingAndEveryBindDoesNothing) {
  qRdrInit("");
  CTwoDScreen none;
  EXPECT_EQ(none.Load("nosuch.qrd", "PAGE", 0), nullptr);
  CTwoDButton b;
  none.BindButton(&b, "OK");
  EXPECT_EQ(b.parent, nullptr);
  EXPECT_EQ(none.first, nullptr);
  EXPECT_EQ(none.backdrop, nullptr);

  CTwoDScreen empty;
  EXPECT_NE(empty.LoadSection(tree("{ OTHER { BUTTONS { OK { BITMAP btn } } CURSOR { BITMAP ptr } } }"), "PAGE", 0),
            nullptr);
  empty.BindButton(&b, "OK");
  ScreenTestLine line;
  empty.BindPrimitive(&line, "OK", &kScreenTestLineKeys);
  EXPECT_EQ(b.parent, nullptr);
  EXPECT_EQ(line.parent, nullptr);
  EXPECT_EQ(empty.first, nullptr);
  EXPECT_EQ(empty.cursor, nullptr);
  empty.SetActive(1);
  frame(empty, 10, 10);  // an empty page runs
  qRdrShutdown();
}

// The pointer bitmap is 8 wide, so centring on 100 puts its left edge at 100 - 4 = 96, and GetX
// adds the half back.
TEST_F(ScreenFixture, TheCursorEntryLoadsTheBitmapCentresItAndTurnsCaptureOff) {
  CTwoDScreen s;
  s.LoadSection(tree("{ PAGE { CURSOR { BITMAP ptr CENTER 1 CAPTURE 0 } } }"), "PAGE", 1);
  EXPECT_EQ(s.cursor, &s.screen_cursor);
  ASSERT_NE(s.screen_cursor.image, nullptr);
  EXPECT_EQ(s.screen_cursor.centred, 1);
  EXPECT_EQ(s.screen_cursor.save_image, nullptr);
  s.screen_cursor.SetPosition(100, 100);
  EXPECT_EQ(s.screen_cursor.x, 96);
  EXPECT_EQ(s.screen_cursor.GetX(), 100);
}

// The fill between loading and activating makes any patch saved at load time stale. If the first
// frame restored that patch, 0x0101 would appear over the new picture.
TEST_F(ScreenFixture, APageActivatedOverAnotherPicturePutsBackNothingItsCursorSavedBefore) {
  fillBack(0x0101);
  CTwoDScreen s;
  s.LoadSection(tree("{ PAGE { CURSOR { BITMAP ptr CAPTURE 1 } } }"), "PAGE", 1);
  fillBack(0x0202);  // the page below, drawn since
  s.SetActive(1);
  frame(s, 200, 200);
  EXPECT_EQ(back(0, 0), 0x0202) << "no patch of the old picture where the cursor was made";
  EXPECT_EQ(back(200, 200), 0x7777);
  frame(s, 300, 300);
  EXPECT_EQ(back(200, 200), 0x0202) << "the patch saved this time is put back";
  s.SetActive(0);
}

// The 8 x 8 pointer at (-5, -5) has three columns and rows on screen, so its source rectangle
// starts at 5 and ends at 8. The saved patch must be cut in the same way, or restoring it would
// put pixels in the wrong place.
TEST_F(ScreenFixture, ACursorLeavingTheTopLeftCornerIsDrawnAndRestoredCut) {
  fillBack(0x0101);
  QImgImage* ptr = qImgFind("ptr");
  ASSERT_NE(ptr, nullptr);
  CTwoDCursor c(nullptr, 1);
  c.SetImage(ptr);
  // These calls go straight to the cursor instead of through frame(), so the test holds the lock
  // itself until the last of them is done.
  qVidLockBack();
  target();
  c.SetPosition(-5, -5);
  EXPECT_EQ(c.background, c.save_image);
  EXPECT_EQ(c.background_rect.left, 5);
  EXPECT_EQ(c.background_rect.top, 5);
  EXPECT_EQ(c.background_rect.right, 8);
  c.Render();
  EXPECT_EQ(back(0, 0), 0x7777);
  EXPECT_EQ(back(2, 2), 0x7777);
  EXPECT_EQ(back(3, 3), 0x0101);  // only the last three rows and columns show
  c.DrawBackground();
  EXPECT_EQ(back(0, 0), 0x0101);
  c.SetCapture(0);
  EXPECT_EQ(c.save_image, nullptr);
  EXPECT_EQ(c.background, nullptr);
  qVidUnlockBack();
  // The cursor lets go of the image before the test releases what qImgFind gave it.
  c.SetImage(nullptr);
  qImgRelease(ptr);
}

}  // namespace
