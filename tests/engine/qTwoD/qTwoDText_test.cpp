// Texts rendered through the platform's FreeType layer into their own
// images, in both screen formats: change detection, "%" and long texts, the
// gradient, the shadow, alignment, flashing, measuring, the text box's
// lines, and golden images of a shadowed gradient text and a text box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/qRender/render_fixture.h"
#include "platform/plat_text.h"
#include "qTwoD/qTwoD.h"
#include "test_golden.h"

namespace {

// The video layer's text context, stood in for by one the test owns in the
// format under test.
PlatTextDC* g_text_dc = nullptr;

// Lends out the one shared context, wiped first so that no ink of the previous text is left; the
// fill is larger than the context and so covers it all. Gives 0 without a context or an image, and
// leaves dc untouched then.
int testGetTextDC(QImgImage* image, PlatTextDC** dc) {
  if (!g_text_dc || !image) return 0;
  platTextDCFill(g_text_dc, 4096, 4096, 0);
  *dc = g_text_dc;
  return 1;
}

// The copy below reads no further than this, so a text under test has to fit into 512 by 128
// pixels.
constexpr int kTextDCWidth = 512, kTextDCHeight = 128;

// Every pixel of the context's corner, read without lending the bits out, so
// that the texts keep to the context's ink as they do on the video layer's.
int testTextDCToImage(QImgImage* image) {
  // The pitch is in bytes and the pixels have 16 bits, hence the halving below; the image's
  // row_length counts pixels.
  int pitch = 0;
  const int w = kTextDCWidth, h = kTextDCHeight;
  const uint16_t* bits = platTextDCInk(g_text_dc, &pitch, nullptr);
  auto* out = static_cast<uint16_t*>(image->pixels);
  // Limited to the smaller of context and image. Pixels of 0 are skipped and not copied, so
  // whatever the image held there stays: it has to be cleared before this call.
  for (int y = 0; y < std::min(h, static_cast<int>(image->height)); ++y)
    for (int x = 0; x < std::min(w, static_cast<int>(image->width)); ++x)
      if (uint16_t p = bits[static_cast<size_t>(y) * (pitch / 2) + x]) out[static_cast<size_t>(y) * image->row_length + x] = p;
  return 1;
}

// Red is in the lowest byte and blue in the third, so 0x00FFFF is red plus green, yellow.
constexpr uint32_t kRed = 0x0000FF, kBlue = 0xFF0000, kYellow = 0x00FFFF, kWhite = 0xFFFFFF;

// Puts the test's own context behind the driver table's two text entries. The table is global, so
// the entries are saved when the fixture is constructed, before SetUp replaces them, and TearDown
// puts them back.
class TextTest : public ::testing::Test {
 protected:
  void SetUp() override { useFormat(false); }
  void TearDown() override {
    QVidDriverTable.get_text_dc = saved_get;
    QVidDriverTable.text_dc_to_image = saved_copy;
    platTextDCDelete(g_text_dc);
    g_text_dc = nullptr;
    renderSetFormat(false);
    qTwoDSetDoubleBuffered(0);
  }
  // May be called again in the middle of a test: the old context is deleted, and context and
  // target are made anew for the other format. SetUp calls it for 565, when there is no context to
  // delete yet.
  void useFormat(bool f555) {
    format555 = f555;
    renderSetFormat(f555);
    qRndrInit();
    qRndrSelectSpans();
    platTextDCDelete(g_text_dc);
    // The masks must match the screen format, as the ink is copied into the images unconverted:
    // green has five bits in 555 and six in 565.
    g_text_dc = f555 ? platTextDCCreate(kTextDCWidth, kTextDCHeight, 0x7C00, 0x03E0, 0x001F)
                     : platTextDCCreate(kTextDCWidth, kTextDCHeight, 0xF800, 0x07E0, 0x001F);
    QVidDriverTable.get_text_dc = testGetTextDC;
    QVidDriverTable.text_dc_to_image = testTextDCToImage;
    target = TestTarget(kW, kH);
    target.select();
  }
  // Needs a text that has been rendered, since the image is read without a check. Rows are
  // row_length apart, which need not be the width.
  static uint16_t pixel(const CTwoDText& t, int x, int y) {
    return static_cast<const uint16_t*>(t.image->pixels)[static_cast<size_t>(y) * t.image->row_length + x];
  }
  // The rendered part of a text's image, row by row.
  static std::vector<uint16_t> rendered(const CTwoDText& t) {
    std::vector<uint16_t> out;
    for (int y = 0; y < t.rendered_height; ++y)
      for (int x = 0; x < t.rendered_width; ++x) out.push_back(pixel(t, x, y));
    return out;
  }
  // Takes the colour apart from the lowest byte up, red, green, blue, and packs it for the current
  // format, so the result is only good until the next useFormat.
  uint16_t pack(uint32_t colorref) const {
    return static_cast<uint16_t>(qVidPackColor(colorref & 0xFF, colorref >> 8 & 0xFF, colorref >> 16 & 0xFF));
  }

  static constexpr int kW = 160, kH = 48;
  bool format555 = false;
  TestTarget target{kW, kH};
  decltype(QVidDriverTable.get_text_dc) saved_get = QVidDriverTable.get_text_dc;
  decltype(QVidDriverTable.text_dc_to_image) saved_copy = QVidDriverTable.text_dc_to_image;
};

TEST_F(TextTest, TheSameTextTwiceDirtiesOncePercentIsShownAndLongTextsEndOnACharacter) {
  CTwoDText t;
  t.display_flags = QTWOD_REDRAW_ON_DIRTY;
  t.Printf("score %d", 10);
  // Both marks are taken back by hand, so that they stay clear only if the second, equal text sets
  // neither.
  t.display_flags &= ~(QTWOD_DIRTY_A | QTWOD_DIRTY_B);
  t.rerender = 0;
  t.Printf("score %d", 10);
  EXPECT_EQ(t.display_flags & QTWOD_DIRTY_A, 0u);
  EXPECT_EQ(t.rerender, 0);
  t.SetText("100%d %s");  // a text, not a format
  EXPECT_STREQ(t.Text(), "100%d %s");
  EXPECT_NE(t.display_flags & QTWOD_DIRTY_A, 0u);
  CTwoDLabel label("50%n%s", 0, 0, 0);
  EXPECT_STREQ(label.text, "50%n%s");

  // Cut at 255 bytes, never inside a two-byte character.
  const std::string e_acute = "\xC3\xA9";
  // The second case would need 254 + 2 = 256 bytes, so the character goes as a whole and 254
  // remain. In the third, 253 + 2 fill the 255 exactly and only the y is lost. The last drops a
  // three-byte character and keeps 253.
  struct Case {
    std::string in;
    size_t kept;
  } cases[] = {{std::string(400, 'x'), 255}, {std::string(254, 'x') + e_acute, 254},
               {std::string(253, 'x') + e_acute + "y", 255}, {std::string(252, 'x') + "\xE2\x82\xAC" + "z", 255},
               {std::string(253, 'x') + "\xE2\x82\xAC", 253}};
  for (const Case& c : cases) {
    t.Printf("%s", c.in.c_str());
    EXPECT_EQ(std::strlen(t.Text()), c.kept) << c.in.size();
    t.SetText(c.in.c_str());
    EXPECT_EQ(std::strlen(t.Text()), c.kept) << c.in.size();
  }
}

TEST_F(TextTest, AGradientGoesFromTheTopColourToTheBottomColourAtTheBaselineAndEqualColoursArePlain) {
  for (bool f555 : {false, true}) {
    SCOPED_TRACE(f555);
    useFormat(f555);
    CTwoDText t;
    t.CreateFont("Arial", 24, 400, 0, 0, 0, 2);
    t.SetColors(kRed, kBlue);
    t.SetText("Hg");
    t.RenderText();
    PlatTextMetrics m{};
    ASSERT_TRUE(platTextGetMetrics(t.GetFont(), &m));
    ASSERT_NE(t.image, nullptr);
    const uint16_t red = pack(kRed), blue = pack(kBlue);
    int first_row = -1, rows_mixed = 0;
    for (int y = 0; y < t.rendered_height; ++y) {
      std::vector<uint16_t> seen;
      for (int x = 0; x < t.rendered_width; ++x)
        if (uint16_t p = pixel(t, x, y)) seen.push_back(p);
      if (seen.empty()) continue;
      if (first_row < 0) first_row = y;
      for (uint16_t p : seen) ASSERT_EQ(p, seen[0]) << "one colour a row, row " << y;
      Channels c = splitPixel(seen[0], f555);
      // The gradient ends at the baseline, so every inked row from the ascent down has the plain
      // bottom colour.
      if (y >= m.ascent) {
        EXPECT_EQ(seen[0], blue) << "baseline and below, row " << y;
      }
      if (y == first_row) {
        EXPECT_GT(c.c[0], c.c[2]) << "mostly red at the top";
      }
      if (seen[0] != red && seen[0] != blue) ++rows_mixed;
    }
    // Rows of neither pure colour must exist, or a text split into a red and a blue half would
    // pass.
    EXPECT_GT(rows_mixed, 3);
    t.SetColors(kYellow, kYellow);
    t.RenderText();
    for (int y = 0; y < t.rendered_height; ++y)
      for (int x = 0; x < t.rendered_width; ++x)
        if (uint16_t p = pixel(t, x, y)) {
          ASSERT_EQ(p, pack(kYellow));
        }
  }
}

TEST_F(TextTest, AShadowAtOneOneMakesTheImageAPixelLargerAndLiesAPixelRightAndDown) {
  CTwoDText plain, shaded;
  for (CTwoDText* t : {&plain, &shaded}) {
    t->CreateFont("Verdana", 16, 700, 0, 0, 0, 2);
    t->SetText("Wx");
    t->RenderText();
  }
  shaded.shadow = 1;
  shaded.shadow_dx = shaded.shadow_dy = 1;
  // The shadow fields are set directly, so the text has to be told that its picture is out of date
  // before it is rendered again.
  shaded.MarkDirty();
  shaded.RenderText();
  EXPECT_EQ(shaded.rendered_width, plain.rendered_width + 1);
  EXPECT_EQ(shaded.rendered_height, plain.rendered_height + 1);
  const uint16_t white = pack(kWhite), dark = static_cast<uint16_t>(qVidPackColor(20, 20, 20));
  int shadow_pixels = 0;
  for (int y = 0; y < plain.rendered_height; ++y) {
    for (int x = 0; x < plain.rendered_width; ++x) {
      if (pixel(plain, x, y) != white) continue;
      EXPECT_EQ(pixel(shaded, x, y), white);
      // Stays inside the shaded image, which is one pixel larger each way. A neighbour that is
      // itself part of the letter is white, as the text lies over its shadow.
      uint16_t below = pixel(shaded, x + 1, y + 1);
      EXPECT_TRUE(below == white || below == dark);
      shadow_pixels += below == dark;
    }
  }
  // Without this the loop would also pass if every such neighbour were white and no shadow had
  // been drawn.
  EXPECT_GT(shadow_pixels, 0);
}

TEST_F(TextTest, ARightAlignedTextEndsAtItsAnchorAndACentredOneStraddlesIt) {
  CTwoDText t;
  t.CreateFont("Arial", 16, 400, 0, 0, 0, 2);
  t.SetText("Right");
  t.RenderText();
  const int w = t.rendered_width;
  // The expected left edge for an anchor at x 120: the full width before it, or half the width,
  // rounded down, before it.
  for (auto [align, left] : {std::pair{QTWOD_ALIGN_RIGHT, 120 - w}, {QTWOD_ALIGN_CENTRE, 120 - w / 2}}) {
    target = TestTarget(kW, kH);
    target.select();
    t.SetAlignment(align);
    t.SetPosition(120, 4);
    t.Render();
    // Alignment shifts only the drawing; the position stays the anchor.
    EXPECT_EQ(t.x, 120);
    for (int y = 0; y < t.rendered_height; ++y)
      for (int x = 0; x < w; ++x) ASSERT_EQ(target.at(left + x, 4 + y), pixel(t, x, y)) << align;
  }
}

TEST_F(TextTest, AShorterTextInTheSameImageLeavesNothingOfTheLongerOneAndDrawsAsAFreshText) {
  // Wrapped into a box and on one line; opaque, shadowed and aligned.
  struct Case {
    bool wrap, opaque;
    int align, shadow;
  } cases[] = {{false, false, QTWOD_ALIGN_LEFT, 0}, {true, false, QTWOD_ALIGN_LEFT, 1},
               {false, false, QTWOD_ALIGN_CENTRE, 1}, {true, false, QTWOD_ALIGN_RIGHT, 0},
               {false, true, QTWOD_ALIGN_LEFT, 0}, {true, true, QTWOD_ALIGN_CENTRE, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.wrap << c.opaque << c.align << c.shadow);
    CTwoDText reused, fresh;
    // Both texts get the same settings, so any difference later can only come from the longer text
    // that one of them held before.
    for (CTwoDText* t : {&reused, &fresh}) {
      t->CreateFont("Arial", 14, 400, 0, 0, 0, 2);
      t->SetColors(kYellow, kYellow);
      t->SetAlignment(c.align);
      t->shadow = c.shadow;
      t->shadow_dx = t->shadow_dy = 1;
      if (c.opaque) {
        t->background_mode = QTWOD_BACK_OPAQUE;
        t->background_color = kBlue;
      }
      if (c.wrap) {
        const QVidRect box{0, 0, 120, 40};
        t->SetWrapRect(&box);
      }
      t->SetPosition(140, 3);
    }
    reused.SetText("Wide words here, and a second line of them");
    reused.RenderText();
    reused.SetText("ij");
    fresh.SetText("ij");
    for (CTwoDText* t : {&reused, &fresh}) t->RenderText();
    ASSERT_EQ(reused.rendered_width, fresh.rendered_width);
    ASSERT_EQ(reused.rendered_height, fresh.rendered_height);
    EXPECT_EQ(rendered(reused), rendered(fresh));
    // The image may be larger than the part in use; the rest of it must be blank, with no ink left
    // of the longer text.
    for (int y = 0; y < reused.image->height; ++y)
      for (int x = 0; x < reused.image->width; ++x)
        if (x >= reused.rendered_width || y >= reused.rendered_height) {
          ASSERT_EQ(pixel(reused, x, y), 0) << x << "," << y;
        }
    std::vector<uint16_t> drawn[2];
    for (int i = 0; i < 2; ++i) {
      // The target is filled with 0x0841 and not 0, so a stray black pixel would show in the
      // comparison. The count below then makes sure that something was drawn at all.
      target = TestTarget(kW, kH, 0, 0x0841);
      target.select();
      (i == 0 ? reused : fresh).Render();
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) drawn[i].push_back(target.at(x, y));
      EXPECT_TRUE(target.guardsIntact());
    }
    EXPECT_EQ(drawn[0], drawn[1]);
    EXPECT_NE(std::count(drawn[1].begin(), drawn[1].end(), uint16_t{0x0841}), kW * kH);
  }
}

TEST_F(TextTest, MeasuringAPrefixCentringInASpanAndATextWithoutAFontDrawsInTheStockFace) {
  CTwoDText t;
  t.CreateFont("Arial", 14, 400, 0, 0, 0, 2);
  t.SetText("abc def");
  // Only the left and top are given; measuring fills in the other two from there. An empty prefix
  // has no width but still the height of a line.
  QVidRect r{10, 5, 0, 0};
  ASSERT_TRUE(t.MeasurePrefix(0, &r));
  EXPECT_EQ(r.right, 10);
  EXPECT_GT(r.bottom, 5);
  QVidRect three{10, 5, 0, 0}, all{10, 5, 0, 0};
  ASSERT_TRUE(t.MeasurePrefix(3, &three));
  ASSERT_TRUE(t.MeasurePrefix(7, &all));
  EXPECT_GT(three.right, 10);
  EXPECT_GT(all.right, three.right);
  // The text has seven characters, so a prefix of eight is refused.
  EXPECT_FALSE(t.MeasurePrefix(8, &r));

  t.RenderText();
  t.span_left = 100;
  t.span_right = 200;
  t.CentreInSpan();
  // Measuring began at x 10, so all.right - 10 is the text's width; half of what the span leaves
  // over goes before it.
  EXPECT_EQ(t.x, 100 + (200 - (all.right - 10) - 100) / 2);
  // With this set, SetText centres the text by itself. A letter narrower than 20 pixels in a span
  // of 100 starts beyond 140.
  t.centring = 1;
  t.SetText("a");
  EXPECT_GT(t.x, 140);

  CTwoDText stock;
  stock.SetFont(nullptr);
  stock.SetText("stock");
  stock.RenderText();
  ASSERT_NE(stock.image, nullptr);
  EXPECT_GT(stock.rendered_width, 0);
}

TEST_F(TextTest, TheSameFaceAndSizeShareTheirGlyphsAndAnUnchangedTextIsNotRenderedAgain) {
  CTwoDText a, b;
  a.CreateFont("Arial", 17, 400, 0, 0, 0, 2);
  b.CreateFont("Arial", 17, 400, 0, 0, 0, 2);
  a.SetText("glyphs");
  a.RenderText();
  // Counted once the first text has put its glyphs into the cache. The same word from another text
  // object adds no miss, and the question mark adds exactly one.
  long misses = platTextGlyphMisses();
  b.SetText("glyphs");
  b.RenderText();
  EXPECT_EQ(platTextGlyphMisses(), misses);
  b.SetText("glyphs?");
  b.RenderText();
  EXPECT_EQ(platTextGlyphMisses(), misses + 1);
}

TEST_F(TextTest, TwoThreadsRenderingTextsAtOnceGetTheImagesEachWouldAlone) {
  // Each call has a text object of its own and copies the pixels out before that object goes. The
  // context behind them is still shared by both threads, so one text's ink could end up in the
  // other's image if their renderings mixed.
  auto render = [](const char* text, int size) {
    CTwoDText t;
    t.CreateFont("Verdana", size, 400, 0, 0, 0, 2);
    t.SetColors(kRed, kBlue);
    t.SetText(text);
    t.RenderText();
    return rendered(t);
  };
  // The images to compare with are made before the second thread starts, while nothing else
  // renders.
  const std::vector<uint16_t> briefing = render("Briefing 0123", 15), loading = render("Loading \xC3\xA9\xC3\xA8", 19);
  std::vector<uint16_t> got_briefing, got_loading;
  bool same_briefing = true, same_loading = true;
  // Each thread writes only its own flag, and the results are checked after the join, when both
  // are final.
  std::thread other([&] {
    for (int i = 0; i < 40; ++i) same_loading = same_loading && render("Loading \xC3\xA9\xC3\xA8", 19) == loading;
  });
  for (int i = 0; i < 40; ++i) same_briefing = same_briefing && render("Briefing 0123", 15) == briefing;
  other.join();
  EXPECT_TRUE(same_briefing);
  EXPECT_TRUE(same_loading);
}

TEST_F(TextTest, ACopyDrawsTheSameWithAFontAndImageOfItsOwn) {
  // Held by pointer so that it can be destroyed while its copies live on.
  auto source = std::make_unique<CTwoDText>();
  source->CreateFont("Verdana", 13, 700, 0, 0, 0, 2);
  source->SetColors(kYellow, kRed);
  source->shadow = 1;
  source->shadow_dx = source->shadow_dy = 1;
  source->SetText("copied");
  source->RenderText();
  const std::vector<uint16_t> want = rendered(*source);
  CTwoDText copy(*source);
  CTwoDText assigned;
  assigned = *source;
  EXPECT_NE(copy.GetFont(), source->GetFont());
  source.reset();  // nothing of it is shared
  for (CTwoDText* t : {&copy, &assigned}) {
    EXPECT_STREQ(t->GetText(), "copied");
    // No RenderText comes before this: the copies must already have the picture in images of their
    // own.
    EXPECT_EQ(rendered(*t), want);
  }
}

// Counts the draws instead of making them, which shows in which updates Update calls Render.
class CountingFlash : public CTwoDFlashText {
 public:
  void Render() override { ++draws; }
  int draws = 0;
};

TEST_F(TextTest, AColourFlashSwapsEachHalfPeriodStopFlashRestoresAndABlinkSkipsEveryOtherHalf) {
  CountingFlash f;
  f.SetColors(kWhite, kRed);
  f.StartColorFlash(kYellow, 1.0f);
  std::vector<uint32_t> tops;
  // The updates fall at 0.3, 0.6, 0.9 and 1.2 s with a swap every 0.5 s, so the colours are white,
  // yellow, yellow and white. Every one of them draws: only a blink leaves draws out.
  for (int i = 0; i < 4; ++i) {
    f.Update(0.3f);
    tops.push_back(f.top_color);
  }
  EXPECT_EQ(tops, (std::vector<uint32_t>{kWhite, kYellow, kYellow, kWhite}));
  EXPECT_EQ(f.draws, 4);
  f.Update(0.3f);
  f.Update(0.3f);
  // Stopping is tested at 1.8 s, in the swapped half, since in the other half there would be
  // nothing to restore.
  ASSERT_EQ(f.top_color, kYellow);
  f.StopFlash();
  EXPECT_EQ(f.top_color, kWhite);
  EXPECT_EQ(f.bottom_color, kRed);

  CountingFlash b;
  b.StartBlink(0.7f);
  b.StartBlink(5.0f);  // already blinking: the period stays
  EXPECT_FLOAT_EQ(b.half_period, 0.35f);
  std::vector<int> drawn;
  for (int i = 1; i <= 10; ++i) {
    int before = b.draws;
    b.Update(0.1f);
    drawn.push_back(b.draws - before);
  }
  // 0.35 s shown, 0.35 s not drawn; the seventh update lands on the edge.
  drawn[6] = -1;
  EXPECT_EQ(drawn, (std::vector<int>{1, 1, 1, 0, 0, 0, -1, 1, 1, 1}));
  const int shown = b.draws;
  b.Show(0);
  b.Update(0.1f);
  EXPECT_EQ(b.draws, shown);
}

TEST_F(TextTest, TheTextBoxGrowsShrinksAndClearsItsLines) {
  CTwoDTextBox box(4);
  box.CreateFont("Arial", 12, 400, 0, 0, 0, 2);
  box.SetPosition(5, 10);
  for (int i = 1; i <= 3; ++i) box.Printf("line %d", i);
  box.SetLineCount(6);
  EXPECT_EQ(box.GetLineCount(), 6);
  // Growing from 4 to 6 lines makes index 4, the first added line, the current one, although only
  // three lines were printed.
  EXPECT_EQ(box.GetCurrentLine(), 4);
  EXPECT_STREQ(box.GetLine(2)->Text(), "line 3");
  const int h = box.GetHeight();
  EXPECT_EQ(box.GetLine(5)->y, 10 + 5 * h);
  EXPECT_EQ(box.GetLine(5)->GetFont() != nullptr, true);
  // Shrinking keeps the lines from the top and moves the current line back to the last one left.
  box.SetLineCount(2);
  EXPECT_EQ(box.GetCurrentLine(), 1);
  EXPECT_STREQ(box.GetLine(1)->Text(), "line 2");
  box.SetLineCount(2);  // the same count clears every line
  EXPECT_STREQ(box.GetLine(0)->Text(), "");
  EXPECT_NE(box.GetLine(1)->display_flags & QTWOD_HIDDEN, 0u);
  EXPECT_EQ(box.GetCurrentLine(), 0);
  box.Printf("again");
  box.ClearLines(1, 99);
  EXPECT_STREQ(box.GetLine(0)->Text(), "again");
  EXPECT_EQ(box.GetCurrentLine(), 1);
  box.ClearAll();
  EXPECT_STREQ(box.GetLine(0)->Text(), "");
  EXPECT_EQ(box.GetTotalHeight(), 2 * h);
}

// ---- Golden images, in both formats ----

class TextGoldenTest : public TextTest, public ::testing::WithParamInterface<bool> {
 protected:
  // Each format has a golden file of its own, such as gradient_text_555.txt, because the raw pixel
  // values differ.
  std::string name(const char* what) const { return std::string(what) + (GetParam() ? "_555" : "_565") + ".txt"; }
  // More than 100 drawn pixels are required first, so a blank picture fails even if the golden
  // file were blank too.
  std::string dump() {
    int drawn = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) drawn += target.at(x, y) != 0;
    EXPECT_GT(drawn, 100);
    return goldenDump(kW, kH, [&](int x, int y) { return target.at(x, y); });
  }
};

TEST_P(TextGoldenTest, AShadowedGradientText) {
  useFormat(GetParam());
  CTwoDText t;
  t.CreateFont("Arial", 26, 700, 0, 0, 0, 2);
  t.shadow = 1;
  t.shadow_dx = t.shadow_dy = 1;
  t.SetColors(kYellow, kRed);
  t.Printf("%s", "Ag 5%");
  t.SetPosition(4, 4);
  t.Render();
  EXPECT_TRUE(target.guardsIntact());
  goldenExpect(std::string(KELVO_GOLDEN_DIR) + "/" + name("gradient_text"), dump());
}

TEST_P(TextGoldenTest, ATextBox) {
  useFormat(GetParam());
  CTwoDTextBox box(3);
  box.CreateFont("Verdana", 11, 400, 0, 0, 0, 2);
  box.SetPosition(2, 2);
  const uint32_t colours[] = {kWhite, kYellow, kBlue, kRed};
  // Four lines go into a box of three, so the image also covers printing into a full box. The
  // colour is set before Printf, which moves the current line on.
  for (int i = 0; i < 4; ++i) {
    box.GetLine(box.GetCurrentLine())->SetColors(colours[i], colours[i]);
    box.Printf("Line %d of the box", i + 1);
  }
  box.Update(0.0f);
  EXPECT_TRUE(target.guardsIntact());
  goldenExpect(std::string(KELVO_GOLDEN_DIR) + "/" + name("text_box"), dump());
}

INSTANTIATE_TEST_SUITE_P(Formats, TextGoldenTest, ::testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "f555" : "f565"; });

}  // namespace
