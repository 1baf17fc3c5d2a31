// Bitmap text: glyphs blitted from their rectangles, spaces, line feeds back
// to the starting column, the first line's clip test and the fallbacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/plat_file.h"
#include "qImage/qImgInternal.h"
#include "qImage/qImgTexture.h"
#include "qReader/qRdr.h"
#include "qUtil/qUtlPath.h"
#include "qimg_block.h"
#include "render_fixture.h"

namespace {

constexpr int kLine = 6;  // the font image's height; its last row is never drawn

// Glyph k is k % 3 + 1 columns of colour k + 1 over the rows 0 .. 4 (mask
// 255) and blank in the last, then a gap; 950 columns, so a space of 9.
QImgImage* makeFontImage() {
  QimgBlock b;
  b.flags = 0x01 | 0x08;
  b.width = 950;
  b.height = kLine;
  b.pixels.assign(950 * kLine, 0);
  b.mask.assign(b.pixels.size(), 0);
  int x = 0;
  for (int k = 0; k < 94; ++k) {
    for (int i = 0; i <= k % 3; ++i, ++x)
      for (int y = 0; y < kLine - 1; ++y) {
        b.pixels[static_cast<size_t>(y) * 950 + x] = static_cast<uint16_t>(k + 1);
        b.mask[static_cast<size_t>(y) * 950 + x] = 255;
      }
    ++x;
  }
  std::vector<uint8_t> bytes = qimgBlockBytes(b);
  PlatMemFile* file = platMemFileOpen(bytes.data(), bytes.size(), "rb");
  QImgImage* image = qImgRead(platMemFileStream(file));
  platMemFileFree(file);
  image->flags |= QIMG_FLAG_TRANSPARENT;
  return image;
}

class TextTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    qImgFreeFonts();
    auto& t = qImgState.fonts;
    t.records.assign(1, QImgFont{});
    t.records[0].image = makeFontImage();
    qImgFontFindGlyphs(&t.records[0]);
    t.slots[0] = &t.records[0];
    target.select();
  }
  void TearDown() override { qImgFreeFonts(); }

  // Where glyph c sits: its first column x, its width and its colour.
  static int width(char c) { return (c - 33) % 3 + 1; }
  static uint16_t colour(char c) { return static_cast<uint16_t>(c - 33 + 1); }
  // Expects glyph c drawn with its top left at (x, y) and nothing beside it
  // on its rows inside its advance.
  void expectGlyph(char c, int x, int y) {
    for (int dy = 0; dy < kLine - 1; ++dy)
      for (int dx = 0; dx < width(c); ++dx) EXPECT_EQ(target.at(x + dx, y + dy), colour(c)) << c << " " << dx << "," << dy;
    EXPECT_EQ(target.at(x + width(c), y), 0) << c << ": its gap";
    EXPECT_EQ(target.at(x, y + kLine - 1), 0) << c << ": its last row";
  }
  int inked() {
    int n = 0;
    for (int y = 0; y < target.height(); ++y)
      for (int x = 0; x < target.width(); ++x) n += target.at(x, y) != 0;
    return n;
  }
  TestTarget target{64, 24, 2};
};

TEST_F(TextTest, GlyphsFollowEachOtherAndALineFeedReturnsToTheStartingColumn) {
  qRndrDrawText("AB C\r\nD\n\nE", 3, 0, 0);
  int x = 3;
  expectGlyph('A', x, 0);
  x += width('A') + 1;
  expectGlyph('B', x, 0);
  x += width('B') + 1 + 9;  // the space
  expectGlyph('C', x, 0);
  expectGlyph('D', 3, kLine);
  expectGlyph('E', 3, 3 * kLine);
  int want = 0;
  for (char c : std::string("ABCDE")) want += width(c) * (kLine - 1);
  EXPECT_EQ(inked(), want);
  EXPECT_TRUE(target.guardsIntact());
}

TEST_F(TextTest, CharactersWithoutAGlyphDrawTheExclamationMark) {
  qRndrDrawText("\t\x90", 0, 0, 0);
  expectGlyph('!', 0, 0);
  expectGlyph('!', width('!') + 1, 0);
}

TEST_F(TextTest, NothingIsDrawnWhenTheFirstLineReachesTheClipHeight) {
  qRndrDrawText("A", 0, 24 - kLine, 0);
  EXPECT_EQ(inked(), 0);
  qRndrDrawText("A", 0, 24 - kLine - 1, 0);
  expectGlyph('A', 0, 24 - kLine - 1);
  // Later lines are clipped by the blit.
  qRndrDrawText("B\nC\nD\nE", 40, 10, 0);
  expectGlyph('C', 40, 10 + kLine);
  EXPECT_TRUE(target.guardsIntact());
}

TEST_F(TextTest, ABadFontNumberDrawsInFontZeroAndNoFontDrawsNothing) {
  qRndrDrawText("A", 0, 0, 77);
  expectGlyph('A', 0, 0);
  qImgFreeFonts();
  qRndrDrawText("B", 10, 0, 0);
  qRndrDrawText(nullptr, 10, 0, 0);
  EXPECT_EQ(inked(), width('A') * (kLine - 1));
}

TEST_F(TextTest, TextRunningOffEveryEdgeStaysInsideTheTarget) {
  for (int x : {-100000, -3, 60, 2147483000})
    for (int y : {-2147483000, -4, 0, 17}) qRndrDrawText("WIDE TEXT\nMORE", x, y, 0);
  EXPECT_TRUE(target.guardsIntact());
}

// The fonts the program ships, found as the program finds them: the fonts
// file in the base archive, the images in the image library.
TEST(DemoTextTest, TheDemoFontsDrawTextInsideTheSizeTheyMeasure) {
  renderSetFormat(false);
  qRndrInit();
  TestTarget target(240, 60, 2);
  target.select();
  qRndrSelectSpans();
  qRdrShutdown();
  qRdrInit("");
  ASSERT_EQ(qRdrOpenArchive(KELVO_RUN_DIR "/qbd/qrdr.qbd", 0), 1);
  qImgAddPath(KELVO_RUN_DIR "/qbd");
  ASSERT_EQ(qImgInit("fonts.qrd", 1), 0);
  const char* text = "Kelvo 0.169\nHUD ALT 1200";
  for (int font = 0; font < 4; ++font) {
    ASSERT_NE(qImgGetFont(font), nullptr);
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 240; ++x) target.at(x, y) = 0;
    int w = 0, h = 0;
    qImgTextSize(text, font, &w, &h);
    qRndrDrawText(text, 3, 2, font);
    int inked = 0, outside = 0, second_line = 0;
    const int line = qImgGetFont(font)->image->height;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 240; ++x) {
        if (!target.at(x, y)) continue;
        ++inked;
        if (x < 3 || x >= 3 + w || y < 2 || y >= 2 + h) ++outside;
        if (y >= 2 + line) ++second_line;
      }
    EXPECT_GT(inked, 40) << font;
    EXPECT_GT(second_line, 10) << font;
    EXPECT_EQ(outside, 0) << font;
    EXPECT_TRUE(target.guardsIntact());
  }
  qImgShutdown();
  qRdrShutdown();
  qUtlPathListFreeGlobal();
}

}  // namespace
