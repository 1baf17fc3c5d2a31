// The image tool: PNG art through an image block and back to the same
// pixels on either screen format, and the art it refuses, with its reasons.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "qImage/qImage.h"
#include "qVideo/qVideo.h"
#include "qUtil/qUtlBytes.h"
#include "qimg_block.h"
#include "qimg_png.h"
#include "test_temp_dir.h"

namespace {

// Copies the top bits into the low ones so the ends of the range meet: 0 stays 0, 31 gives 248 | 7
// = 255, and 16 gives 128 | 4 = 132. The step must be 0 to 31.
uint8_t widen5(int v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); }
// The same for six bits: 63 gives 252 | 3 = 255. The step must be 0 to 63.
uint8_t widen6(int v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }

// A colour a screen of the format shows exactly, from the channel steps.
void putColour(QimgRgba& image, int i, int r, int g, int b, int a, QimgFormat format) {
  uint8_t* p = &image.rgba[static_cast<size_t>(i) * 4];
  // The masks wrap steps that are too large instead of spilling into other bits. A green step of
  // 40 stays 40 in 5-6-5 but becomes 8 in 5-5-5, so callers can pass 0 to 63 for either format.
  p[0] = widen5(r & 31);
  p[1] = format == QimgFormat::k565 ? widen6(g & 63) : widen5(g & 31);
  p[2] = widen5(b & 31);
  p[3] = static_cast<uint8_t>(a);
}

// The vector starts at zero, so every pixel is black with alpha 0 until it is written.
QimgRgba blank(int w, int h) { return QimgRgba{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)}; }

// Every step of every channel, with see-through and half-seen pixels.
QimgRgba allSteps(QimgFormat format, bool with_alpha) {
  // One row ramps red, one ramps green, and one mixes the three channels. Red has 32 steps across
  // 64 pixels, so each step appears twice; green takes all 64 in 5-6-5.
  QimgRgba image = blank(64, 3);
  for (int x = 0; x < 64; ++x) {
    // With alpha on, the columns repeat 0, 128, 255, 255.
    const int alpha = !with_alpha ? 255 : x % 4 == 0 ? 0 : x % 4 == 1 ? 128 : 255;
    putColour(image, x, x / 2, 0, 0, alpha, format);
    putColour(image, 64 + x, 0, x, 0, alpha, format);
    putColour(image, 128 + x, 31 - x / 2, x / 2, x / 2, alpha, format);
  }
  return image;
}

// 16 x 16 swatches, every one different: a library palette's source.
QimgRgba swatches(QimgFormat format) {
  QimgRgba image = blank(16, 16);
  // Red and green together identify i, so no two swatches match: i = 37 gives red 5, green 5, blue
  // 26. Green runs from 1 to 29, which fits five bits in both formats and also keeps black out of
  // the palette.
  for (int i = 0; i < 256; ++i) putColour(image, i, i % 32, (i / 32) * 4 + 1, 31 - i % 32, 255, format);
  return image;
}

// Pixels drawn from the swatches, some of them see-through.
QimgRgba fromSwatches(const QimgRgba& palette, bool with_alpha) {
  QimgRgba image = blank(20, 10);
  for (int i = 0; i < 200; ++i) {
    // 37 is odd and so shares no factor with 256, which makes the 200 pixels pick 200 different
    // swatches in scattered order; pixel 5 takes swatch 185.
    for (int k = 0; k < 3; ++k) image.rgba[i * 4 + k] = palette.rgba[((i * 37) % 256) * 4 + k];
    // A see-through pixel keeps its swatch colour, so only its alpha differs.
    image.rgba[i * 4 + 3] = with_alpha && i % 7 == 0 ? 0 : 255;
  }
  return image;
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writePng(const std::string& path, const QimgRgba& image) {
  std::vector<uint8_t> png;
  std::string error;
  // A failed assertion here leaves only this helper; the calling test carries on without the file.
  ASSERT_TRUE(qimgWritePng(image, png, error)) << error;
  writeBytes(path, png);
}

// The bitwise CRC-32 that PNG chunks use: start with all ones, shift right, invert at the end.
uint32_t crc32(const uint8_t* p, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    // 0u - (c & 1) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // applied without a branch.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

// A small PNG whose header claims other sides than its pixels have.
std::vector<uint8_t> claimingPng(uint32_t width, uint32_t height) {
  std::vector<uint8_t> png;
  std::string error;
  EXPECT_TRUE(qimgWritePng(blank(4, 4), png, error)) << error;
  // The header chunk: its length at 8, its type at 12, width and height at 16, its CRC at 29.
  for (int i = 0; i < 4; ++i) {
    // PNG stores numbers with the high byte first: 20000 is written as 00 00 4E 20.
    png[16 + i] = static_cast<uint8_t>(width >> (24 - 8 * i));
    png[20 + i] = static_cast<uint8_t>(height >> (24 - 8 * i));
  }
  // The CRC covers the four type bytes and the 13 header bytes, 17 in all. It has to be computed
  // after the sides are changed, so that the header still matches its CRC and the claimed size is
  // what gets judged.
  const uint32_t crc = crc32(&png[12], 17);
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
  return png;
}

class QimgTool : public ::testing::Test {
 protected:
  TestTempDir dir;
  std::string path(const std::string& name) const { return (dir.path() / name).string(); }
  // The tool's exit status; what it printed on stderr goes to message.
  int run(const std::string& args) {
    const std::string err = path("stderr.txt");
    // Paths and arguments reach the shell unquoted, so each must be a single word. Both stderr.txt
    // and message are replaced on every run; check message before running the tool again.
    int status = std::system((std::string(QIMG_PROGRAM) + " " + args + " 2> " + err).c_str());
    std::ifstream in(err);
    message.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string message;
};

// Selects the encoder's palette argument: none, "own", or the file of a library palette that is
// built first.
enum class Kind { k16Bit, kOwn, kShared };
struct RoundTrip {
  QimgFormat format;
  Kind kind;
  bool alpha;
  uint8_t flags;  // of the block as written
};

// QimgTool already derives from ::testing::Test, so the parameter comes in through the interface
// class; TestWithParam would bring in a second Test base.
class QimgRoundTrip : public QimgTool, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(QimgRoundTrip, PngThroughABlockComesBackWithTheSamePixels) {
  const RoundTrip& c = GetParam();
  const char* format = c.format == QimgFormat::k555 ? "555" : "565";
  const QimgRgba palette = swatches(c.format);
  // Shared art may use only colours of the palette, so it is drawn from the swatches. The other
  // kinds use the ramps, whose 64 x 3 = 192 pixels cannot exceed the 256 colours an own palette
  // may hold.
  const QimgRgba art = c.kind == Kind::kShared ? fromSwatches(palette, c.alpha) : allSteps(c.format, c.alpha);
  writePng(path("art.png"), art);
  // Tag 9 and the v clamp are there to be found again in the block, at bytes 8 and 14.
  std::string encode = std::string("encode --format ") + format + " --tag 9 --clamp v ";
  std::string decode = std::string("decode --format ") + format + " ";
  if (c.kind == Kind::kOwn) encode += "--palette own ";
  if (c.kind == Kind::kShared) {
    writePng(path("swatches.png"), palette);
    ASSERT_EQ(run(std::string("palette --format ") + format + " " + path("swatches.png") + " " + path("lib.pal")), 0)
        << message;
    // 256 colours of two bytes each.
    EXPECT_EQ(readBytes(path("lib.pal")).size(), 512u);
    encode += "--palette " + path("lib.pal") + " ";
    // Decoding needs the palette too, since a shared-palette block is refused without it.
    decode += "--palette " + path("lib.pal") + " ";
  }
  ASSERT_EQ(run(encode + path("art.png") + " " + path("art.blk")), 0) << message;
  const std::vector<uint8_t> block = readBytes(path("art.blk"));
  // This must stop the test on failure, because the checks below index up to byte 14.
  ASSERT_GE(block.size(), 16u);
  EXPECT_EQ(block[0], c.flags);
  EXPECT_EQ(block[8], 9);
  EXPECT_EQ(block[14], 2);

  ASSERT_EQ(run(decode + path("art.blk") + " " + path("back.png")), 0) << message;
  QimgRgba back;
  std::string error;
  ASSERT_TRUE(qimgReadPng(readBytes(path("back.png")), back, error)) << error;
  // The sizes have to agree before the loop, which indexes back by the positions in art.
  ASSERT_EQ(back.width, art.width);
  ASSERT_EQ(back.height, art.height);
  // Alpha is compared as well as colour, so half-seen pixels must return as 128 and see-through
  // pixels must keep the colour beneath them.
  for (size_t i = 0; i < art.rgba.size(); ++i)
    ASSERT_EQ(back.rgba[i], art.rgba[i]) << "pixel " << i / 4 << " channel " << i % 4;
}

constexpr uint8_t k16 = QIMG_FLAG_16BIT;
constexpr uint8_t kMasked = QIMG_FLAG_TRANSPARENT | QIMG_FLAG_MASK_FOLLOWS;
constexpr uint8_t kShared = QIMG_FLAG_SHARED_PALETTE;
// An own palette is tried only with opaque art, because the encoder refuses it for transparent
// art. Its expected flags are the same as for a block without a palette.
INSTANTIATE_TEST_SUITE_P(BothFormats, QimgRoundTrip,
                         ::testing::Values(RoundTrip{QimgFormat::k565, Kind::k16Bit, false, k16},
                                           RoundTrip{QimgFormat::k565, Kind::k16Bit, true, k16 | kMasked},
                                           RoundTrip{QimgFormat::k555, Kind::k16Bit, true, k16 | kMasked},
                                           RoundTrip{QimgFormat::k565, Kind::kOwn, false, k16},
                                           RoundTrip{QimgFormat::k555, Kind::kOwn, false, k16},
                                           RoundTrip{QimgFormat::k565, Kind::kShared, true, k16 | kShared | kMasked},
                                           RoundTrip{QimgFormat::k555, Kind::kShared, false, k16 | kShared}));

// A 5-5-5 block is a 5-6-5 block whose green the reader's conversion keeps
// whole: the engine shows the PNG's own colours on either screen.
TEST(QimgColours, FiveFiveFiveArtReadsExactlyOnAFiveFiveFiveScreen) {
  QimgRgba art = allSteps(QimgFormat::k555, false);
  QimgBlock block;
  std::string error;
  QimgOptions options;
  options.format = QimgFormat::k555;
  ASSERT_TRUE(qimgEncode(art, options, block, error)) << error;
  for (size_t i = 0; i < block.pixels.size(); ++i) {
    const uint8_t* p = &art.rgba[i * 4];
    const uint16_t screen = qImgConvert565To555(block.pixels[i]);
    // Shifting a widened byte right by three gives its step back: 17 widens to 140, and 140 >> 3
    // is 17. Red lands in bits 10 to 14, green in 5 to 9 and blue in 0 to 4.
    EXPECT_EQ(screen, ((p[0] >> 3) << 10) | ((p[1] >> 3) << 5) | (p[2] >> 3)) << i;
  }
  // Rounded to the nearest step, not cut.
  EXPECT_EQ(qimgPackColour(255, 255, 255, QimgFormat::k565), 0xFFFF);
  EXPECT_EQ(qimgPackColour(255, 255, 255, QimgFormat::k555), 0xFFFF);
  // The nearest steps are 5 * 31 / 255 = 0.61, up to 1; 3 * 63 / 255 = 0.74, up to 1; and 4 * 31 /
  // 255 = 0.49, down to 0. Cutting the low bits would give 0 for all three.
  EXPECT_EQ(qimgPackColour(5, 3, 4, QimgFormat::k565), (1 << 11) | (1 << 5));
  // Green 6 rounds to five-bit step 1, which sits in the upper five of the six green bits, hence
  // bit 6 and not bit 5.
  EXPECT_EQ(qimgPackColour(0, 6, 0, QimgFormat::k555), 1 << 6);
}

TEST_F(QimgTool, RefusesArtTheEngineCannotShowAndSaysWhy) {
  QimgRgba many = blank(20, 20);
  // All 400 colours differ, so the 257th is pixel 256. In a row of 20 that is 12 * 20 + 16, the
  // 16,12 the message must name.
  for (int i = 0; i < 400; ++i) putColour(many, i, i % 32, i / 32, 0, 255, QimgFormat::k565);
  QimgRgba holes = allSteps(QimgFormat::k565, true);
  QimgRgba stray = fromSwatches(swatches(QimgFormat::k565), false);
  // Index 5 lies in the first row, so the message must say 5,0.
  putColour(stray, 5, 0, 0, 0, 255, QimgFormat::k565);  // black is no swatch
  writePng(path("many.png"), many);
  writePng(path("holes.png"), holes);
  writePng(path("stray.png"), stray);
  writePng(path("swatches.png"), swatches(QimgFormat::k565));
  writeBytes(path("short.pal"), std::vector<uint8_t>(100));
  writeBytes(path("text.png"), {'n', 'o', 't', ' ', 'p', 'n', 'g'});
  writeBytes(path("vast.png"), claimingPng(20000, 20000));
  // 32767 x 513 is 16809471, just over the limit of 16777216, while 512 rows would still fit.
  // Neither side is extreme alone; the product has to be checked.
  writeBytes(path("wide.png"), claimingPng(32767, 513));
  ASSERT_EQ(run("palette " + path("swatches.png") + " " + path("lib.pal")), 0) << message;

  // Status 1 means the input was refused, and 2 means the command line itself was wrong. says
  // needs to be only a part of the message.
  struct Case {
    std::string args;
    int status;
    const char* says;
  } cases[] = {
      {"encode --palette own " + path("many.png") + " " + path("o.blk"), 1, "more than 256 colours at 16,12"},
      {"encode --palette own " + path("holes.png") + " " + path("o.blk"), 1, "cannot be transparent"},
      {"encode --palette " + path("lib.pal") + " " + path("stray.png") + " " + path("o.blk"), 1,
       "colour #000000 at 5,0 is not in the palette"},
      {"encode --palette " + path("short.pal") + " " + path("holes.png") + " " + path("o.blk"), 1, "512 bytes"},
      {"encode " + path("text.png") + " " + path("o.blk"), 1, "not a PNG"},
      {"encode " + path("vast.png") + " " + path("o.blk"), 1, "20000 x 20000 pixels: at most 16777216 pixels"},
      {"encode " + path("wide.png") + " " + path("o.blk"), 1, "32767 x 513 pixels: at most"},
      {"encode " + path("missing.png") + " " + path("o.blk"), 1, "cannot read"},
      {"palette " + path("many.png") + " " + path("o.pal"), 1, "1 to 256 pixels"},
      {"decode " + path("text.png") + " " + path("o.png"), 1, "not an image block"},
      {"encode --format 556 " + path("holes.png") + " " + path("o.blk"), 2, "usage"},
      {"encode " + path("holes.png"), 2, "usage"},
      {"shrink " + path("holes.png") + " " + path("o.blk"), 2, "usage"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.args), c.status) << c.args;
    EXPECT_NE(message.find(c.says), std::string::npos) << c.args << "\n" << message;
  }

  // A shared-palette block decodes only with its palette.
  ASSERT_EQ(run("encode --palette " + path("lib.pal") + " " + path("swatches.png") + " " + path("s.blk")), 0)
      << message;
  // The same block that was just encoded with lib.pal, now without it.
  EXPECT_EQ(run("decode " + path("s.blk") + " " + path("o.png")), 1);
  EXPECT_NE(message.find("give the palette"), std::string::npos) << message;
}

TEST_F(QimgTool, AScreenPaletteHoldsTheArtsColoursAsBytesThatTheVideoLayerLoads) {
  const QimgRgba art = swatches(QimgFormat::k565);
  writePng(path("swatches.png"), art);
  // Alpha stays 0 in all three pixels, yet the red set below must reach the palette: a screen
  // palette takes colours whatever their alpha.
  QimgRgba few = blank(3, 1);
  few.rgba[8] = 200;  // the third pixel's red
  writePng(path("few.png"), few);
  ASSERT_EQ(run("palette --screen " + path("swatches.png") + " " + path("screen.pal")), 0) << message;
  ASSERT_EQ(run("palette --screen " + path("few.png") + " " + path("few.pal")), 0) << message;
  // The --screen option belongs to the palette command, so encode answers with the usage status.
  EXPECT_EQ(run("encode --screen " + path("swatches.png") + " " + path("o.blk")), 2);

  const std::vector<uint8_t> pal = readBytes(path("screen.pal"));
  ASSERT_EQ(pal.size(), 768u);
  for (size_t i = 0; i < 256; ++i)
    for (size_t c = 0; c < 3; ++c) ASSERT_EQ(pal[i * 3 + c], art.rgba[i * 4 + c]) << i;
  std::vector<uint8_t> expected(768);
  // Entry 2 starts at byte 2 * 3 = 6.
  expected[6] = 200;  // and the entries past the art are black
  EXPECT_EQ(readBytes(path("few.pal")), expected);
  EXPECT_EQ(qVidLoadPalette(path("screen.pal").c_str()), 0);
  // One byte short, 767 of 768, is enough for the loader to refuse the file.
  writeBytes(path("short.pal"), std::vector<uint8_t>(pal.begin(), pal.end() - 1));
  EXPECT_EQ(qVidLoadPalette(path("short.pal").c_str()), QVID_ERR_PALETTE);
}

TEST_F(QimgTool, ALibraryPacksBlocksUnderTheirNamesWithThePalettesGiven) {
  writePng(path("swatches.png"), swatches(QimgFormat::k565));
  writePng(path("holes.png"), allSteps(QimgFormat::k565, true));
  ASSERT_EQ(run("palette " + path("swatches.png") + " " + path("lib.pal")), 0) << message;
  ASSERT_EQ(run("encode --palette " + path("lib.pal") + " " + path("swatches.png") + " " + path("s.blk")), 0);
  ASSERT_EQ(run("encode " + path("holes.png") + " " + path("h.blk")), 0) << message;
  // The suffix @0 ties the shared-palette block to the first --palette given. The other block
  // needs no palette and has no suffix, which the expected entry below records as -1.
  ASSERT_EQ(run("library --palette " + path("lib.pal") + " " + path("out.qbd") + " swatches=" + path("s.blk") +
                "@0 holes=" + path("h.blk")),
            0)
      << message;

  // What the engine's tests read: the writer's own layout.
  std::vector<uint8_t> pal = readBytes(path("lib.pal"));
  QimgLibrary expected;
  expected.palettes.emplace_back();
  QUtlByteReader colours(pal.data(), pal.size());
  // Two bytes make one colour, so the 512-byte file gives 256 entries.
  for (size_t i = 0; i < pal.size(); i += 2) expected.palettes[0].push_back(colours.get_u16());
  expected.entries = {{"swatches", readBytes(path("s.blk")), 0}, {"holes", readBytes(path("h.blk")), -1}};
  std::vector<uint8_t> bytes = readBytes(path("out.qbd"));
  EXPECT_EQ(bytes, qimgLibraryBytes(expected));
  QUtlByteReader r(bytes.data(), bytes.size());
  r.skip(4);
  EXPECT_EQ(r.get_u32(), 1u);  // type
  EXPECT_EQ(r.get_i32(), 1);   // palettes
  EXPECT_EQ(r.get_i32(), 2);   // entries
  // The entry table starts at byte 24. An entry takes 40 bytes: 32 for the name, four for the
  // block's offset and four for its palette index.
  r.seek(24);
  EXPECT_EQ(r.get_fixed_string(32), "swatches");
  // 24 + 80 + 512 = 616.
  EXPECT_EQ(r.get_u32(), 24u + 2 * 40 + 512);  // the first block follows the palettes
  EXPECT_EQ(r.get_i32(), 0);

  const std::string out = " " + path("o.qbd") + " ";
  // The name field has 32 bytes, but 31 characters are the most allowed, so 32 are refused. Names
  // that differ only in case, such as a and A, count as repeated.
  struct Case {
    std::string args;
    int status;
    const char* says;
  } cases[] = {
      {"library" + out + "swatches=" + path("s.blk"), 1, "name it with @N"},
      {"library --palette " + path("lib.pal") + out + "swatches=" + path("s.blk") + "@1", 1, "no palette 1"},
      {"library" + out + "a=" + path("h.blk") + " A=" + path("h.blk"), 1, "name given twice"},
      {"library" + out + std::string(32, 'n') + "=" + path("h.blk"), 1, "longer than 31"},
      {"library" + out + "a=" + path("missing.blk"), 1, "cannot read"},
      {"library" + out + path("h.blk"), 1, "NAME=BLOCK"},
      {"library" + out, 2, "usage"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.args), c.status) << c.args;
    EXPECT_NE(message.find(c.says), std::string::npos) << c.args << "\n" << message;
  }
}

}  // namespace
