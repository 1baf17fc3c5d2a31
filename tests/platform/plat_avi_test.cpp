/*
 * Builds small AVI movies in memory, opens them through the platAvi calls and checks the decoded
 * pixels, the sound samples or the result code. The picture tests share one path: a colour index
 * per pixel goes into an AviMovie, aviWrite turns that into file bytes, and the decoder's 16-bit
 * screen is compared with colours computed from the same index. The damage tests overwrite bytes
 * of a sound file between writing and opening, and expect the failure at one given step. A movie
 * is opened before its decoder begins, and the decoder ends before the movie is closed.
 */
#include "platform/plat_avi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "avi_write.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Channel masks given to the decoder as the screen layout. They must agree with aviPack565, which
// computes the expected pixels.
constexpr uint32_t kR565 = 0xF800, kG565 = 0x07E0, kB565 = 0x001F;

// Keeps the top 5, 6 and 5 bits of a 0xRRGGBB colour. Pure green 0x00FF00 shifted right by 10 and
// masked gives 63, which lands at bit 5 as 0x07E0.
uint16_t aviPack565(uint32_t rgb) {
  return static_cast<uint16_t>((rgb >> 19 & 31) << 11 | (rgb >> 10 & 63) << 5 | (rgb >> 3 & 31));
}

// Colours every format holds exactly: full and empty channels.
const uint32_t kAviColours[4] = {0x000000, 0xFF0000, 0x00FF00, 0xFFFFFF};

// A 5 x 3 picture (odd width: rows need padding), colour index (x + y + f) % 4.
constexpr int kW = 5, kH = 3;
// Adding f moves the pattern by one colour per frame, so every pixel differs from the frame before
// and a stale or repeated frame cannot pass.
int aviIndexAt(int x, int y, int f) { return (x + y + f) % 4; }

struct FormatCase {
  const char* name;
  uint16_t bits;
  uint32_t compression;
  bool index;
};

// Fills both an index picture and a packed pixel picture. The 8-bit formats use the first with the
// palette, the 16 and 24-bit ones use the second.
AviMovie aviMovieOf(const FormatCase& c, int frames) {
  AviMovie m;
  m.width = kW;
  m.height = kH;
  m.bit_count = c.bits;
  m.compression = c.compression;
  m.index = c.index;
  if (c.bits == 8) m.palette.assign(kAviColours, kAviColours + 4);
  for (int f = 0; f < frames; ++f) {
    Bytes idx(kW * kH), px;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        int i = aviIndexAt(x, y, f);
        idx[static_cast<size_t>(y * kW + x)] = static_cast<uint8_t>(i);
        uint32_t rgb = kAviColours[i];
        if (c.bits == 16) {
          // Uncompressed 16-bit AVI pixels are 5-5-5, so only the bitfields case packs six bits of
          // green.
          uint16_t p = c.compression == PLAT_BI_BITFIELDS ? aviPack565(rgb)
                                                          : static_cast<uint16_t>((rgb >> 19 & 31) << 10 |
                                                                                  (rgb >> 11 & 31) << 5 | (rgb >> 3 & 31));
          // Low byte first, as the file stores 16-bit pixels.
          px.push_back(static_cast<uint8_t>(p));
          px.push_back(static_cast<uint8_t>(p >> 8));
        } else if (c.bits == 24) {
          // 24-bit pixels are stored blue, green, red.
          px.insert(px.end(), {static_cast<uint8_t>(rgb), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb >> 16)});
        }
      }
    // With no previous picture given, each frame is encoded on its own. The delta test passes the
    // earlier picture instead.
    if (c.compression == PLAT_BI_RLE8) m.frames.push_back(aviEncodeRle8(idx.data(), kW, kH, nullptr));
    else if (c.bits == 8) m.frames.push_back(aviPackRows(idx.data(), kW, kH, 1));
    else m.frames.push_back(aviPackRows(px.data(), kW, kH, c.bits / 8));
  }
  return m;
}

// Every frame of the movie decoded into a 5-6-5 screen.
std::vector<std::vector<uint16_t>> aviDecodeAll(PlatAvi* avi) {
  // The checks here are EXPECT because ASSERT cannot be used in a function that returns a value.
  // If no decoder is made the loop does not run, and the empty result fails the caller's frame
  // count.
  PlatAviVideoInfo v;
  EXPECT_EQ(platAviVideo(avi, &v), PLAT_AVI_OK);
  int r = -1;
  PlatAviDecoder* d = platAviDecompressBegin(avi, kR565, kG565, kB565, &r);
  EXPECT_EQ(r, PLAT_AVI_OK);
  std::vector<std::vector<uint16_t>> out;
  // One screen serves all frames, so pixels that a delta frame skips keep their earlier value. The
  // fill 0x1234 is none of the four test colours, so a pixel never written shows up as a mismatch.
  std::vector<uint16_t> screen(static_cast<size_t>(v.width * v.height), 0x1234);
  Bytes buffer(v.buffer_bytes);
  for (uint32_t f = 0; f < v.frames && d; ++f) {
    uint32_t n = 0;
    EXPECT_EQ(platAviReadFrame(avi, f, buffer.data(), static_cast<uint32_t>(buffer.size()), &n), PLAT_AVI_OK);
    EXPECT_EQ(platAviDecompress(d, buffer.data(), n, screen.data(), v.width * 2), PLAT_AVI_OK);
    out.push_back(screen);
  }
  platAviDecompressEnd(d);
  return out;
}

class AviFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(AviFormats, EveryFrameDecodesTopDownIntoTheScreenFormat) {
  AviMovie m = aviMovieOf(GetParam(), 3);
  int r = -1;
  PlatAvi* avi = platAviOpenMemory(aviWrite(m), &r);
  ASSERT_NE(avi, nullptr) << platAviResultText(r);
  auto frames = aviDecodeAll(avi);
  ASSERT_EQ(frames.size(), 3u);
  for (int f = 0; f < 3; ++f)
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        ASSERT_EQ(frames[static_cast<size_t>(f)][static_cast<size_t>(y * kW + x)], aviPack565(kAviColours[aviIndexAt(x, y, f)]))
            << "frame " << f << " at " << x << "," << y;
  EXPECT_EQ(platAviAudio(avi, nullptr), PLAT_AVI_ERR_NO_STREAM);  // a silent movie
  platAviClose(avi);
}

// The names become part of the test names and must stay unique. The two rle8 cases differ only in
// whether the movie asks for an index.
INSTANTIATE_TEST_SUITE_P(Formats, AviFormats,
                         ::testing::Values(FormatCase{"rgb8", 8, PLAT_BI_RGB, true},
                                           FormatCase{"rle8", 8, PLAT_BI_RLE8, true},
                                           FormatCase{"rle8_scanned", 8, PLAT_BI_RLE8, false},
                                           FormatCase{"rgb16", 16, PLAT_BI_RGB, true},
                                           FormatCase{"bitfields16", 16, PLAT_BI_BITFIELDS, false},
                                           FormatCase{"rgb24", 24, PLAT_BI_RGB, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AviScreens, AFiveFiveFiveScreenGetsTheSameColoursFromEverySixteenBitFormat) {
  for (FormatCase c : {FormatCase{"rgb16", 16, PLAT_BI_RGB, true}, FormatCase{"bitfields16", 16, PLAT_BI_BITFIELDS, true}}) {
    SCOPED_TRACE(c.name);
    PlatAvi* avi = platAviOpenMemory(aviWrite(aviMovieOf(c, 1)), nullptr);
    ASSERT_NE(avi, nullptr);
    PlatAviDecoder* d = platAviDecompressBegin(avi, 0x7C00, 0x03E0, 0x001F, nullptr);
    ASSERT_NE(d, nullptr);
    const uint8_t* data = nullptr;
    uint32_t n = 0;
    ASSERT_EQ(platAviFrameView(avi, 0, &data, &n), PLAT_AVI_OK);
    std::vector<uint16_t> screen(kW * kH);
    ASSERT_EQ(platAviDecompress(d, data, n, screen.data(), kW * 2), PLAT_AVI_OK);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        uint32_t rgb = kAviColours[aviIndexAt(x, y, 0)];
        // Expected 5-5-5 pixel: green 0x00FF00 gives 31 at bit 5, or 0x03E0. The bitfields movie
        // holds six green bits, so it must lose one on the way here.
        auto expected = static_cast<uint16_t>((rgb >> 19 & 31) << 10 | (rgb >> 11 & 31) << 5 | (rgb >> 3 & 31));
        EXPECT_EQ(screen[static_cast<size_t>(y * kW + x)], expected) << x << "," << y;
      }
    platAviDecompressEnd(d);
    platAviClose(avi);
  }
}

TEST(AviRle, ADeltaFrameKeepsThePixelsItSkips) {
  AviMovie m;
  m.width = 40;
  m.height = 2;
  m.palette.assign(kAviColours, kAviColours + 4);
  // The pictures differ in two pixels only: 5 is column 5 of the top row, 70 is column 30 of the
  // second.
  Bytes a(80, 1), b = a;
  b[5] = 2;
  b[70] = 3;
  m.frames.push_back(aviEncodeRle8(a.data(), 40, 2, nullptr));
  m.frames.push_back(aviEncodeRle8(b.data(), 40, 2, a.data()));
  EXPECT_LT(m.frames[1].size(), 20u);  // skips, not the whole picture again
  PlatAvi* avi = platAviOpenMemory(aviWrite(m), nullptr);
  ASSERT_NE(avi, nullptr);
  auto frames = aviDecodeAll(avi);
  ASSERT_EQ(frames.size(), 2u);
  for (size_t i = 0; i < 80; ++i) EXPECT_EQ(frames[1][i], aviPack565(kAviColours[b[i]])) << i;
  platAviClose(avi);
}

// Mono 16-bit sound in which each sample's value is its own index, low byte first, so a test can
// tell exactly which sample it got. Values repeat from 65536 samples on.
AviMovie aviWithSound(uint32_t samples) {
  AviMovie m = aviMovieOf({"rle8", 8, PLAT_BI_RLE8, true}, 4);
  m.audio_format = PlatWaveFormat{PLAT_WAVE_FORMAT_PCM, 1, 11025, 22050, 2, 16};
  for (uint32_t i = 0; i < samples; ++i) {
    m.audio.push_back(static_cast<uint8_t>(i));
    m.audio.push_back(static_cast<uint8_t>(i >> 8));
  }
  return m;
}

TEST(AviAudio, SamplesReadByRangeAcrossChunksAndSilencePastTheEnd) {
  PlatAvi* avi = platAviOpenMemory(aviWrite(aviWithSound(3000)), nullptr);
  ASSERT_NE(avi, nullptr);
  PlatAviAudioInfo a;
  ASSERT_EQ(platAviAudio(avi, &a), PLAT_AVI_OK);
  EXPECT_EQ(a.samples, 3000u);
  EXPECT_EQ(a.format.samples_per_sec, 11025u);
  // The filler is neither 0 nor in 2500 to 2999, so an entry left unwritten fails the comparison.
  std::vector<uint16_t> out(1000, 0xBEEF);
  uint32_t read = 0;
  // From inside the first chunk (11025 / 15 samples a frame) over the next ones, past the end.
  ASSERT_EQ(platAviReadAudio(avi, 2500, 1000, out.data(), 2000, &read), PLAT_AVI_OK);
  // Samples 2500 to 2999 exist, so 500 are counted and the other 500 entries must be zeroed.
  EXPECT_EQ(read, 500u);
  for (uint32_t i = 0; i < 1000; ++i) ASSERT_EQ(out[i], i < 500 ? 2500 + i : 0u) << i;
  // 1001 two-byte samples need 2002 bytes, two more than the stated buffer size.
  EXPECT_EQ(platAviReadAudio(avi, 0, 1001, out.data(), 2000, &read), PLAT_AVI_ERR_TOO_BIG);
  platAviClose(avi);
}

// ---- Damaged files: each one fails cleanly where it is found ----

size_t aviFind(const Bytes& b, const char* id, size_t from = 0) {
  // Adding 4 to i, rather than subtracting it from the size, keeps the bound right for files
  // shorter than 4 bytes. A miss records a failure and still returns 0.
  for (size_t i = from; i + 4 <= b.size(); ++i)
    if (std::memcmp(&b[i], id, 4) == 0) return i;
  ADD_FAILURE() << "no " << id;
  return 0;
}
// Overwrites four bytes in place, lowest first, without changing the file size. The four bytes
// from at must already exist.
void aviPut32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

struct DamageCase {
  const char* name;
  void (*damage)(Bytes& file);
  int open, video, decode;  // where it fails: the open, the video stream, the first frame's decode
};

// A chunk is a four-letter id, a 4-byte size and then its data, so an id's position + 4 is the
// size field and + 8 the first data byte; the further offsets count from there. For example, 200
// as the first byte of 00dc becomes an RLE run of 200 pixels in a 5-pixel row.
const DamageCase kDamage[] = {
    {"truncated_movi", [](Bytes& b) { b.resize(aviFind(b, "movi") + 40); }, PLAT_AVI_ERR_DAMAGED, 0, 0},
    {"chunk_past_its_list",
     [](Bytes& b) { aviPut32(b, aviFind(b, "00dc") + 4, 100000); }, PLAT_AVI_ERR_DAMAGED, 0, 0},
    {"header_past_the_file", [](Bytes& b) { aviPut32(b, 4, static_cast<uint32_t>(b.size())); }, PLAT_AVI_ERR_DAMAGED, 0, 0},
    {"not_riff", [](Bytes& b) { b[0] = 'X'; }, PLAT_AVI_ERR_DAMAGED, 0, 0},
    {"short_avih", [](Bytes& b) { aviPut32(b, aviFind(b, "avih") + 4, 8); }, PLAT_AVI_ERR_DAMAGED, 0, 0},
    {"zero_rate", [](Bytes& b) { aviPut32(b, aviFind(b, "strh") + 8 + 24, 0); }, 0, PLAT_AVI_ERR_DAMAGED, 0},
    {"zero_scale", [](Bytes& b) { aviPut32(b, aviFind(b, "strh") + 8 + 20, 0); }, 0, PLAT_AVI_ERR_DAMAGED, 0},
    {"frame_time_rounds_to_zero",
     [](Bytes& b) {
       // One frame lasts 1000 / 2001, just under half a millisecond, which rounds to 0 although
       // neither scale nor rate is zero.
       const size_t at = aviFind(b, "strh") + 8;
       aviPut32(b, at + 20, 1), aviPut32(b, at + 24, 2001);  // 2001 frames a second
     },
     0, PLAT_AVI_ERR_DAMAGED, 0},
    {"huge_width", [](Bytes& b) { aviPut32(b, aviFind(b, "strf") + 8 + 4, 1u << 20); }, 0, PLAT_AVI_ERR_DAMAGED, 0},
    {"huge_buffer", [](Bytes& b) { aviPut32(b, aviFind(b, "strh") + 8 + 36, 0x7FFFFFFF); }, 0, PLAT_AVI_ERR_DAMAGED, 0},
    {"palette_past_strf", [](Bytes& b) { aviPut32(b, aviFind(b, "strf") + 8 + 32, 255); }, 0, PLAT_AVI_ERR_DAMAGED, 0},
    {"unknown_format", [](Bytes& b) { aviPut32(b, aviFind(b, "strf") + 8 + 16, platFourCC('M', 'J', 'P', 'G')); }, 0,
     PLAT_AVI_ERR_UNSUPPORTED, 0},
    {"rle_run_past_the_row", [](Bytes& b) { b[aviFind(b, "00dc") + 8] = 200; }, 0, 0, PLAT_AVI_ERR_DECODE},
    {"rle_delta_past_the_frame",
     [](Bytes& b) {
       // 0 then 2 is the RLE8 code for a move, here 1 pixel across and 9 rows on, in a picture of
       // 3 rows.
       size_t at = aviFind(b, "00dc") + 8;
       b[at] = 0, b[at + 1] = 2, b[at + 2] = 1, b[at + 3] = 9;
     },
     0, 0, PLAT_AVI_ERR_DECODE},
    {"bad_index_is_scanned_past", [](Bytes& b) { aviPut32(b, aviFind(b, "idx1") + 8 + 8, 0xFFFFFF); }, 0, 0, 0},
};

class AviDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(AviDamage, FailsCleanlyWhereTheDamageIs) {
  const DamageCase& c = GetParam();
  Bytes file = aviWrite(aviMovieOf({"rle8", 8, PLAT_BI_RLE8, true}, 3));
  c.damage(file);
  int r = -1;
  PlatAvi* avi = platAviOpenMemory(file, &r);
  EXPECT_EQ(r, c.open);
  // A null movie is the expected end for the cases that fail at the open. Damage to the video
  // stream still leaves a movie, and shows up in platAviVideo below.
  if (!avi) return;
  PlatAviVideoInfo v;
  ASSERT_EQ(platAviVideo(avi, &v), c.video);
  PlatAviDecoder* d = platAviDecompressBegin(avi, kR565, kG565, kB565, nullptr);
  // A decoder must exist exactly when the video stream is accepted.
  EXPECT_EQ(d != nullptr, c.video == 0);
  if (c.video == 0) {
    Bytes buffer(v.buffer_bytes);
    uint32_t n = 0;
    // Reading hands over the encoded bytes, so it succeeds even for the cases whose RLE data is
    // bad; those fail only in the decode.
    ASSERT_EQ(platAviReadFrame(avi, 0, buffer.data(), static_cast<uint32_t>(buffer.size()), &n), PLAT_AVI_OK);
    // Kept apart because later reads are also given n to write to.
    const uint32_t whole = n;
    // Guards after the frame catch any write past it.
    std::vector<uint16_t> screen(kW * kH + 16, 0x5A5A);
    EXPECT_EQ(platAviDecompress(d, buffer.data(), n, screen.data(), kW * 2), c.decode);
    for (size_t i = kW * kH; i < screen.size(); ++i) EXPECT_EQ(screen[i], 0x5A5A);
    // The movie has frames 0 to 2, so 3 is the first number out of range.
    EXPECT_EQ(platAviReadFrame(avi, 3, buffer.data(), static_cast<uint32_t>(buffer.size()), &n), PLAT_AVI_ERR_RANGE);
    EXPECT_EQ(platAviReadFrame(avi, 0, buffer.data(), whole - 1, &n), PLAT_AVI_ERR_TOO_BIG);
    platAviDecompressEnd(d);
  }
  platAviClose(avi);
}

INSTANTIATE_TEST_SUITE_P(Files, AviDamage, ::testing::ValuesIn(kDamage),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AviOpen, AMissingFileIsAFileError) {
  int r = -1;
  EXPECT_EQ(platAviOpen("no\\such\\movie.avi", &r), nullptr);
  EXPECT_EQ(r, PLAT_AVI_ERR_FILE);
}

}  // namespace
