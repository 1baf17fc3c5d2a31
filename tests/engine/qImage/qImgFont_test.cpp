// Bitmap fonts: the glyph column scan on strips the font tool renders from a
// Debian face and read back as the engine reads image blocks, the scan's
// edge cases on strips built by hand, text measuring and the slots.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/plat_file.h"
#include "qError/qError.h"
#include "qImage/qImage.h"
#include "qImage/qImgFont.h"
#include "qImage/qImgInternal.h"
#include "qImage/qImgTexture.h"
#include "qReader/CQarFile.h"
#include "qReader/qRdr.h"
#include "qUtil/qUtlPath.h"
#include "qVideo/qVideo.h"
#include "qfont_render.h"
#include "qimg_block.h"
#include "test_files.h"
#include "test_temp_dir.h"
#include "tools/qrd/qrd_text.h"

namespace {

const char* const kFaces[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                              "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
                              "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"};

// The block as the engine reads it from a library.
QImgImage* readBlock(const QimgBlock& block);
QImgImage* readBlock(const QimgBlock& block) {
  std::vector<uint8_t> bytes = qimgBlockBytes(block);
  PlatMemFile* file = platMemFileOpen(bytes.data(), bytes.size(), "rb");
  QImgImage* image = qImgRead(platMemFileStream(file));
  platMemFileFree(file);
  return image;
}

// A strip by hand: glyph widths, each followed by `gaps` gap columns.
QimgBlock handStrip(const std::vector<int>& widths, int gaps, int width, int height = 5) {
  QimgBlock b;
  b.flags = 0x01;
  b.width = static_cast<int16_t>(width);
  b.height = static_cast<int16_t>(height);
  b.pixels.assign(static_cast<size_t>(width) * height, 0);
  int x = 0;
  for (int w : widths) {
    for (int i = 0; i < w && x < width; ++i, ++x) b.pixels[static_cast<size_t>(x % 2 ? 1 : height - 1) * width + x] = 0x1234;
    x += gaps;
  }
  return b;
}

class FontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qVidSetPixelFormat(5, 6, 5, 0xF800, 0x07E0, 0x001F);
    qImgInitFonts(nullptr);
  }
  void TearDown() override { qImgFreeFonts(); }

  // Puts a font of the image into slot n, as a load does.
  QImgFont* install(int n, QImgImage* image) {
    auto& t = qImgState.fonts;
    t.records.reserve(QIMG_FONT_SLOTS);
    t.records.push_back(QImgFont{});
    QImgFont* f = &t.records.back();
    f->image = image;
    qImgFontFindGlyphs(f);
    t.slots[n] = f;
    return f;
  }
};

TEST_F(FontTest, TheScanFindsEveryGlyphTheToolRendered) {
  for (const char* face : kFaces) {
    for (int size : {9, 12, 16}) {
      QfontOptions options;
      options.pixel_height = size;
      QfontStrip strip;
      std::string error;
      ASSERT_TRUE(qfontRender(face, options, strip, error)) << face << ": " << error;
      QImgImage* image = readBlock(strip.block);
      ASSERT_NE(image, nullptr);
      // Not transparent in the block, so a library lookup keeps the masked
      // pixels that hold blank columns inside glyphs.
      EXPECT_FALSE(image->flags & QIMG_FLAG_TRANSPARENT);
      ASSERT_TRUE(image->mask);
      QImgFont font{};
      font.image = image;
      EXPECT_EQ(qImgFontFindGlyphs(&font), 95) << face << " " << size;
      EXPECT_EQ(font.space_width, strip.space);
      // The glyphs lie edge to edge, each with its gap, and '"' is one glyph.
      int x = 0;
      for (int k = 0; k < QIMG_FONT_SCANNED; ++k) {
        EXPECT_EQ(font.glyphs[k].left, x) << face << " glyph " << k;
        EXPECT_GT(font.glyphs[k].right - font.glyphs[k].left, 1);
        EXPECT_EQ(font.glyphs[k].bottom, image->height - 1);
        x = font.glyphs[k].right;
      }
      EXPECT_EQ(x, strip.glyph_columns);
      EXPECT_EQ(font.glyphs[94].right - font.glyphs[94].left, 0);
      qImgRelease(image);
    }
  }
}

TEST_F(FontTest, TheToolPadsTheWidthSoTheSpaceComesOutAsAsked) {
  QfontOptions options;
  options.pixel_height = 12;
  for (int space : {7, 9, 12}) {
    options.space = space;
    QfontStrip strip;
    std::string error;
    ASSERT_TRUE(qfontRender(kFaces[0], options, strip, error)) << error;
    EXPECT_EQ(strip.space, space);
    EXPECT_EQ(strip.block.width / 95 - 1, space);
  }
  // Too narrow a space for the glyphs is refused, not silently widened.
  options.space = 1;
  QfontStrip strip;
  std::string error;
  EXPECT_FALSE(qfontRender(kFaces[0], options, strip, error));
  EXPECT_NE(error.find("columns"), std::string::npos);
  options.space = -1;
  EXPECT_FALSE(qfontRender("/nonexistent.ttf", options, strip, error));
}

// A face's bytes with big-endian 16-bit values changed in its tables: each
// change is (tag, offset in the table, value); a value at offset -1 goes into
// every long metric of "hmtx" (an advance each, four bytes apart).
struct FacePatch {
  const char* tag;
  int at;
  uint16_t value;
};

std::vector<uint8_t> patchedFace(const char* path, const std::vector<FacePatch>& patches) {
  std::vector<uint8_t> b;
  EXPECT_TRUE(platReadFile(path, b)) << path;
  auto get16 = [&](size_t at) { return static_cast<size_t>(b.at(at) << 8 | b.at(at + 1)); };
  auto find = [&](const char* tag) {
    for (size_t i = 0, n = get16(4); i < n; ++i)
      if (std::memcmp(&b.at(12 + 16 * i), tag, 4) == 0) return get16(12 + 16 * i + 8) << 16 | get16(12 + 16 * i + 10);
    ADD_FAILURE() << "no " << tag;
    return size_t{0};
  };
  for (const FacePatch& p : patches) {
    const size_t metrics = p.at < 0 ? get16(find("hhea") + 34) : 1;
    for (size_t i = 0; i < metrics; ++i) {
      const size_t at = find(p.tag) + (p.at < 0 ? 4 * i : static_cast<size_t>(p.at));
      b.at(at) = static_cast<uint8_t>(p.value >> 8);
      b.at(at + 1) = static_cast<uint8_t>(p.value);
    }
  }
  return b;
}

// What no real face asks for is refused before it is rendered: glyphs far
// beyond the em (a tiny unit square), a space of ten em, hinting that would
// set aside tens of thousands of twilight points, definitions or stack.
TEST_F(FontTest, TheToolRefusesAFaceThatAsksForFarMoreThanARealOne) {
  struct Case {
    const char* what;
    std::vector<FacePatch> patches;
    const char* error;  // nullptr: renders
  };
  const Case cases[] = {
      {"the face as it is", {}, nullptr},
      {"16 units to the em", {{"head", 18, 16}}, "reaches further than 8 em (72 pixels)"},
      {"a space of 10 em", {{"hmtx", -1, 20480}}, "the space is wider than 8 em"},
      {"20,000 twilight points", {{"maxp", 16, 20000}}, "hinting asks for more than 8192"},
      {"20,000 function definitions", {{"maxp", 20, 20000}}, "hinting asks for more than 8192"},
      {"65,535 stack elements", {{"maxp", 24, 65535}}, "hinting asks for more than 8192"},
  };
  const std::string path = testTempPath("face", ".ttf");
  for (const Case& c : cases) {
    ASSERT_TRUE(testWriteFile(path, patchedFace(kFaces[0], c.patches)));
    QfontOptions options;
    options.pixel_height = 9;
    QfontStrip strip;
    std::string error;
    const bool rendered = qfontRender(path, options, strip, error);
    if (!c.error) {
      EXPECT_TRUE(rendered) << c.what << ": " << error;
    } else {
      EXPECT_FALSE(rendered) << c.what;
      EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }
  }
  std::remove(path.c_str());
}

TEST_F(FontTest, TheScansEdgeCases) {
  struct Case {
    const char* what;
    std::vector<int> widths;
    int gaps, width;
    int result, space, first_advance;
  };
  const Case cases[] = {
      {"950 columns give a space of 9", {3, 3}, 1, 950, 3, 9, 4},
      {"three columns and two gaps advance 4", {3, 2}, 2, 200, 3, 1, 4},
      {"a glyph running into the edge ends there", {4}, 0, 4, 2, -1, 4},
      {"an empty strip has no glyphs", {}, 0, 190, 1, 1, 0},
      {"a strip that starts with gaps", {0, 5}, 3, 100, 2, 0, 6},
  };
  for (const Case& c : cases) {
    QImgImage* image = readBlock(handStrip(c.widths, c.gaps, c.width));
    QImgFont font{};
    font.image = image;
    EXPECT_EQ(qImgFontFindGlyphs(&font), c.result) << c.what;
    EXPECT_EQ(font.space_width, c.space) << c.what;
    EXPECT_EQ(font.glyphs[0].right - font.glyphs[0].left, c.first_advance) << c.what;
    // What the scan did not reach has no width.
    EXPECT_EQ(font.glyphs[c.result - 1].right - font.glyphs[c.result - 1].left, 0) << c.what;
    EXPECT_EQ(qImgFontIsGap(image, c.width), 0);
    EXPECT_EQ(qImgFontIsGap(image, -1), 0);
    qImgRelease(image);
  }
}

// An 8-bit strip without a palette has a byte a pixel: the scan reads its
// columns by bytes and never past its pixels.
TEST_F(FontTest, AnEightBitStripWithoutAPaletteIsScannedByItsBytes) {
  QimgBlock b;
  b.width = 8;
  b.height = 4;
  b.pixels.assign(32, 0);
  for (int y = 0; y < 4; ++y) b.pixels[static_cast<size_t>(y) * 8 + 3] = 0x55;
  QImgImage* image = readBlock(b);
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(qImgBytesPerPixel(image), 1);
  for (int column = 0; column < 8; ++column) EXPECT_EQ(qImgFontIsGap(image, column), column == 3 ? 0 : 1) << column;
  QImgFont font{};
  font.image = image;
  EXPECT_EQ(qImgFontFindGlyphs(&font), 2);
  EXPECT_EQ(font.glyphs[0].left, 3);
  EXPECT_EQ(font.glyphs[0].right, 5);
  qImgRelease(image);
}

TEST_F(FontTest, TextIsMeasuredByItsWidestLineAndItsLines) {
  // Glyph k is k % 5 + 1 columns wide, plus its gap.
  std::vector<int> widths;
  for (int k = 0; k < 94; ++k) widths.push_back(k % 5 + 1);
  QImgImage* image = readBlock(handStrip(widths, 1, 950, 7));
  install(0, image);
  auto advance = [](char c) { return (c - 33) % 5 + 2; };
  struct Case {
    const char* text;
    int width, height;
  };
  const Case cases[] = {
      {"", 0, 7},
      {"A", advance('A'), 7},
      {"A\nBC", advance('B') + advance('C'), 14},
      {"AAAA\nB", 4 * advance('A'), 14},
      {"A B", advance('A') + 9 + advance('B'), 7},
      {"\t\x80\xff", 3 * advance('!'), 7},
      {"A\r\r", advance('A'), 7},
      {"\x7f", 0, 7},
      {"\n\n", 0, 21},
  };
  for (const Case& c : cases) {
    int w = -1, h = -1;
    qImgTextSize(c.text, 0, &w, &h);
    EXPECT_EQ(w, c.width) << c.text;
    EXPECT_EQ(h, c.height) << c.text;
  }
}

TEST_F(FontTest, ABadOrEmptySlotGivesSlotZeroAndNoFontLeavesTheSizeAlone) {
  int w = 5, h = 6;
  qImgTextSize("abc", 0, &w, &h);
  EXPECT_EQ(w, 5);
  EXPECT_EQ(h, 6);
  EXPECT_EQ(qImgGetFont(0), nullptr);
  QImgFont* zero = install(0, readBlock(handStrip({2, 2}, 1, 190)));
  QImgFont* three = install(3, readBlock(handStrip({3}, 1, 190)));
  EXPECT_EQ(qImgGetFont(3), three);
  for (int n : {-1, 1, 19, 20, 1000}) EXPECT_EQ(qImgGetFont(n), zero) << n;
  EXPECT_EQ(qImgFreeFonts(), 1);
  EXPECT_EQ(qImgGetFont(3), nullptr);
}

// ---- Loading ----

// Fonts files in an archive the reader searches, font images in an image
// library of the test's directory.
class FontLoadTest : public FontTest {
 protected:
  void SetUp() override {
    FontTest::SetUp();
    qRdrShutdown();
    qRdrInit("");
    qImgAddPath(dir_.path().string().c_str());
  }
  void TearDown() override {
    FontTest::TearDown();
    qImgFreeTextures();
    qImgState.image_libraries.clear();
    qRdrShutdown();
    qUtlPathListFreeGlobal();
  }
  // An image library of strips whose first glyph is `tag` columns wide, so
  // the tests can tell the fonts apart.
  void library(const std::vector<std::pair<std::string, int>>& fonts) {
    QimgLibrary lib;
    for (const auto& [name, tag] : fonts) lib.entries.push_back({name, qimgBlockBytes(handStrip({tag, 2, 2}, 1, 190))});
    ASSERT_TRUE(testWriteFile((dir_.path() / "image.qbd").string(), qimgLibraryBytes(lib)));
    qImgAddImageLibrary("image", 0, 0);
  }
  void fontsFile(const std::string& text, const char* name = "fonts.qrd") {
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(qrdCompile(text, name, &bytes, &error)) << error;
    std::string archive = (dir_.path() / ("fonts" + std::to_string(archives_++) + ".qbd")).string();
    CQarFile qar;
    ASSERT_EQ(qar.Create(archive.c_str()), 1);
    ASSERT_EQ(qar.AddEntry(name, bytes.data(), static_cast<int>(bytes.size())), 1);
    ASSERT_EQ(qar.Close(), 1);
    ASSERT_EQ(qRdrOpenArchive(archive.c_str(), 0), 1);
  }
  // The first glyph's width of the font in slot n, -1 for none.
  static int tagOf(int n) {
    QImgFont* f = qImgGetFont(n);
    return f ? f->glyphs[0].right - f->glyphs[0].left - 1 : -1;
  }

  TestTempDir dir_;
  int archives_ = 0;
};

TEST_F(FontLoadTest, AMissingFileOrKeyIsReportedAndLeavesNoFonts) {
  library({{"plain", 3}});
  int reports = qErrReportCount();
  EXPECT_EQ(qImgLoadFonts("fonts.qrd"), -1);
  fontsFile("{ NOT_FONTS { \"plain\" } }");
  EXPECT_EQ(qImgLoadFonts("fonts.qrd"), -1);
  EXPECT_EQ(qErrReportCount(), reports + 2);
  EXPECT_EQ(qImgGetFont(0), nullptr);
}

TEST_F(FontLoadTest, ANameWithoutAnImageLeavesItsSlotToTheNextFont) {
  library({{"first", 1}, {"third", 3}});
  fontsFile("{ FONTS { \"first\" \"second\" \"third\" } }");
  ASSERT_EQ(qImgLoadFonts("fonts.qrd"), 0);
  EXPECT_EQ(tagOf(0), 1);
  EXPECT_EQ(tagOf(1), 3);
  EXPECT_EQ(tagOf(2), 3);
  EXPECT_EQ(qImgGetFont(1), qImgGetFont(2));
  // Marked transparent, so its mask or key leaves the background.
  EXPECT_TRUE(qImgGetFont(0)->image->flags & QIMG_FLAG_TRANSPARENT);
  // A short font is reported and kept: three glyphs here.
  EXPECT_EQ(qImgFontFindGlyphs(qImgGetFont(0)), 4);
}

TEST_F(FontLoadTest, NamesPastTheTwentiethAreIgnored) {
  std::vector<std::pair<std::string, int>> fonts;
  std::string names;
  for (int i = 0; i < 23; ++i) {
    fonts.push_back({"f" + std::to_string(i), i + 1});
    names += " \"f" + std::to_string(i) + "\"";
  }
  library(fonts);
  fontsFile("{ FONTS {" + names + " } }");
  ASSERT_EQ(qImgLoadFonts("fonts.qrd"), 0);
  for (int n = 0; n < QIMG_FONT_SLOTS; ++n) EXPECT_EQ(tagOf(n), n + 1);
  EXPECT_EQ(qImgState.fonts.records.size(), 20u);
  EXPECT_EQ(tagOf(20), 1);  // a bad slot: font 0
  // A second load replaces the first.
  fontsFile("{ FONTS { \"f5\" } }", "other.qrd");
  ASSERT_EQ(qImgLoadFonts("other.qrd"), 0);
  EXPECT_EQ(tagOf(0), 6);
  EXPECT_EQ(tagOf(7), 6);
}

TEST_F(FontLoadTest, TheDemoFontsAreFoundAndMeasureText) {
  ASSERT_EQ(qRdrOpenArchive(KELVO_RUN_DIR "/qbd/qrdr.qbd", 0), 1);
  qImgAddPath(KELVO_RUN_DIR "/qbd");
  qImgOpenImageLibraries(1);
  int reports = qErrReportCount();
  ASSERT_EQ(qImgLoadFonts("fonts.qrd"), 0);
  EXPECT_EQ(qErrReportCount(), reports);  // every font has all its glyphs
  for (int n = 0; n < 4; ++n) {
    QImgFont* f = qImgGetFont(n);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(qImgFontFindGlyphs(f), 95) << n;
  }
  EXPECT_NE(qImgGetFont(0), qImgGetFont(1));
  int w = 0, h = 0, w2 = 0, h2 = 0;
  qImgTextSize("Kelvo", 0, &w, &h);
  EXPECT_GT(w, 20);
  EXPECT_EQ(h, qImgGetFont(0)->image->height);
  qImgTextSize("Kelvo\nKelvo Kelvo", 0, &w2, &h2);
  EXPECT_GT(w2, 2 * w);
  EXPECT_EQ(h2, 2 * h);
}

}  // namespace
