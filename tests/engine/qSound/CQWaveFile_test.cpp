/*
 * Checks how CQWaveFile turns RIFF bytes into pointers and counts, and how it loads a wave from
 * disk or from an archive. The parse tests build chunk images in memory; Parsed plants a copy in
 * an unloaded wave and calls Parse directly, so they need no file. Positions are then measured
 * from the start of that copy. The last test uses the SoundTest fixture to write one wave both
 * loose and packed, and compares the two loads byte for byte.
 */
#include "qSound/CQWaveFile.h"

#include <cstring>

#include "qUtil/qUtlBytes.h"
#include "sound_fixture.h"

namespace {

std::vector<uint8_t> body(size_t n, uint8_t fill) { return std::vector<uint8_t>(n, fill); }

// Parses the bytes as a wave read from disk would be.
struct Parsed {
  explicit Parsed(const std::vector<uint8_t>& bytes) : wave(nullptr, 0) {
    // Empty input still gets one allocated byte, so bytes is a real pointer and the file_size of 0
    // is what tells Parse that there is nothing to read.
    wave.bytes = static_cast<uint8_t*>(qUtlCalloc(bytes.empty() ? 1 : static_cast<int>(bytes.size()), 1));
    if (!bytes.empty()) std::memcpy(wave.bytes, bytes.data(), bytes.size());
    wave.file_size = static_cast<int32_t>(bytes.size());
    result = wave.Parse();
  }
  size_t offset(const uint8_t* p) const { return static_cast<size_t>(p - wave.bytes); }
  CQWaveFile wave;
  int result;
};

// The claimed count is independent of the records written, so a test can make the two disagree.
// Each record takes 24 bytes, and the position goes into both its second and its last word.
std::vector<uint8_t> cueBody(uint32_t claimed, std::vector<uint32_t> positions) {
  QUtlByteWriter w;
  w.put_u32(claimed);
  for (uint32_t p : positions) {
    w.put_u32(1);
    w.put_u32(p);
    w.put_bytes("data", 4);
    w.put_u32(0);
    w.put_u32(0);
    w.put_u32(p);
  }
  return w.bytes();
}

TEST(WaveParse, APlainWaveGivesItsFormatAndData) {
  Parsed p(wavEncode(kWavLow, std::vector<float>(33, 0.0f)));
  EXPECT_EQ(p.result, 1);
  ASSERT_NE(p.wave.format, nullptr);
  EXPECT_EQ(p.wave.format->format_tag, 1);
  EXPECT_EQ(p.wave.format->channels, 1);
  EXPECT_EQ(p.wave.format->samples_per_sec, 11025u);
  EXPECT_EQ(p.wave.format->avg_bytes_per_sec, 11025u);
  EXPECT_EQ(p.wave.format->block_align, 1);
  EXPECT_EQ(p.wave.format->bits_per_sample, 8);
  EXPECT_EQ(p.wave.data_size, 33u);
  // The data pointer leads into the loaded bytes: 12 for the RIFF header, 8 + 16 for the format
  // chunk and 8 for the data header make 44.
  EXPECT_EQ(p.offset(p.wave.data), 44u);
}

TEST(WaveParse, TheChunkWalkKeepsFirstChunksSkipsOthersAndPadsOddSizes) {
  std::vector<uint8_t> c;
  wavAppendChunk(c, "LIST", body(5, 9));  // odd: one pad byte follows
  wavAppendChunk(c, "fmt ", wavFormatBody(kWavMedium));
  wavAppendChunk(c, "data", body(6, 1));
  // The second pair differs on purpose: a rate of 11025 or a size of 8 would show that a later
  // chunk had replaced the first.
  wavAppendChunk(c, "fmt ", wavFormatBody(kWavLow));
  wavAppendChunk(c, "data", body(8, 2));
  Parsed p(wavWrap(c));
  ASSERT_NE(p.wave.format, nullptr);
  EXPECT_EQ(p.wave.format->samples_per_sec, 22050u);
  EXPECT_EQ(p.wave.data_size, 6u);
  // 12 header, LIST 8 + 5 + 1, fmt 8 + 16, data header 8.
  EXPECT_EQ(p.offset(p.wave.data), 12u + 14 + 24 + 8);
}

TEST(WaveParse, AShortFormatChunkEndsTheWalk) {
  std::vector<uint8_t> c;
  // 12 bytes are fewer than the 16 of a plain format body. The data chunk behind it is well
  // formed, so a null data pointer shows that the walk stopped instead of skipping on.
  wavAppendChunk(c, "fmt ", body(12, 1));
  wavAppendChunk(c, "data", body(8, 2));
  Parsed p(wavWrap(c));
  EXPECT_EQ(p.result, 1);
  EXPECT_EQ(p.wave.format, nullptr);
  EXPECT_EQ(p.wave.data, nullptr);
}

TEST(WaveParse, FilesThatAreNotRiffWaveParseToNothing) {
  std::vector<uint8_t> avi = wavEncode(kWavLow, {0.0f});
  std::memcpy(avi.data() + 8, "AVI ", 4);
  // The three inputs fail in different ways: the wrong form type at byte 8, a file shorter than
  // the 12-byte header, and no RIFF tag at all. Parse still returns 1 for them; the null pointers
  // are the sign that nothing was found.
  for (const auto& bytes : {avi, std::vector<uint8_t>{'R', 'I', 'F', 'F'}, std::vector<uint8_t>(40, 0)}) {
    Parsed p(bytes);
    EXPECT_EQ(p.result, 1);
    EXPECT_EQ(p.wave.format, nullptr);
    EXPECT_EQ(p.wave.data, nullptr);
  }
  Parsed none(std::vector<uint8_t>{});
  EXPECT_EQ(none.result, 0);
}

TEST(WaveParse, AChunkRunningPastTheEndIsReportedAndNotTaken) {
  std::vector<uint8_t> cut = wavEncode(kWavMedium, std::vector<float>(50, 0.0f));
  // 50 samples of two bytes claim 100 bytes of data, and only 99 remain.
  cut.resize(cut.size() - 1);
  std::vector<uint8_t> header_cut = wavEncode(kWavMedium, {});
  header_cut.resize(header_cut.size() - 3);  // the data chunk's size word is cut
  for (const auto& bytes : {cut, header_cut}) {
    int reports = qErrReportCount();
    Parsed p(bytes);
    EXPECT_EQ(p.result, 1);
    EXPECT_NE(p.wave.format, nullptr);
    EXPECT_EQ(p.wave.data, nullptr);
    EXPECT_EQ(p.wave.data_size, 0u);
    EXPECT_EQ(qErrReportCount(), reports + 1);
  }
}

TEST(WaveParse, ARiffSizeBeyondTheFileWalksOnlyWhatIsThere) {
  std::vector<uint8_t> bytes = wavEncode(kWavMedium, std::vector<float>(4, 0.0f));
  // Bytes 4 to 7 are the RIFF size, here 0xFFFFFFFF, so the walk has to be bounded by file_size
  // instead.
  bytes[4] = bytes[5] = bytes[6] = bytes[7] = 0xFF;
  Parsed p(bytes);
  EXPECT_NE(p.wave.data, nullptr);
  EXPECT_EQ(p.wave.data_size, 8u);
}

TEST(WaveParse, CuePointsBeyondTheChunkAreNotCounted) {
  // The count is the smaller of the claim and the records present: a claim of 1000000 with two
  // records gives 2, and a claim of 0 hides the one record that is there.
  const struct {
    uint32_t claimed;
    std::vector<uint32_t> positions;
    int count;
  } cases[] = {{3, {5, 6, 7}, 3}, {1000000, {5, 6}, 2}, {0xFFFFFFFF, {}, 0}, {0, {5}, 0}};
  for (const auto& c : cases) {
    std::vector<uint8_t> chunks;
    wavAppendChunk(chunks, "fmt ", wavFormatBody(kWavMedium));
    wavAppendChunk(chunks, "cue ", cueBody(c.claimed, c.positions));
    wavAppendChunk(chunks, "cue ", cueBody(1, {99}));  // only the first is taken
    wavAppendChunk(chunks, "data", body(4, 0));
    Parsed p(wavWrap(chunks));
    ASSERT_EQ(p.wave.cue_count, c.count);
    for (int i = 0; i < c.count; ++i) EXPECT_EQ(p.wave.CuePosition(i), c.positions[i]);
    // An index one past the last cue point answers 0.
    EXPECT_EQ(p.wave.CuePosition(c.count), 0u);
  }
}

class WaveFiles : public SoundTest {};

TEST_F(WaveFiles, ReadFileAndReadArchiveLoadTheSameWave) {
  std::vector<uint8_t> bytes = wave(kWavHigh, 0.5f, 10);
  writeLoose("a.wav", bytes);
  writeArchive(path("w.qbd"), {{"a.wav", bytes}});
  CQWaveFile loose(path("a.wav").c_str(), 1);
  EXPECT_EQ(loose.loaded, 1);
  EXPECT_EQ(loose.file_size, static_cast<int32_t>(bytes.size()));
  EXPECT_EQ(loose.ReadFile(), 1);  // already loaded
  CQarFile qar;
  ASSERT_EQ(qar.OpenRead(path("w.qbd").c_str()), 1);
  // The archive finds "a.wav" under another case. The second argument of 0 leaves the loading to
  // ReadArchive, where 1 loads in the constructor.
  CQWaveFile packed("A.WAV", 0);
  EXPECT_EQ(packed.loaded, 0);
  EXPECT_EQ(packed.ReadArchive(&qar), 1);
  ASSERT_EQ(packed.data_size, loose.data_size);
  EXPECT_EQ(std::memcmp(packed.data, loose.data, loose.data_size), 0);
  CQWaveFile absent("b.wav", 0);
  EXPECT_EQ(absent.ReadArchive(&qar), 0);
  CQWaveFile missing(path("b.wav").c_str(), 1);
  EXPECT_EQ(missing.loaded, 0);
  CQWaveFile nameless(nullptr, 1);
  EXPECT_EQ(nameless.ReadFile(), 0);
  // Unload drops the bytes and the pointers into them but keeps the path.
  EXPECT_EQ(loose.Unload(), 1);
  EXPECT_EQ(loose.bytes, nullptr);
  EXPECT_EQ(loose.data, nullptr);
  EXPECT_NE(loose.path, nullptr);
}

}  // namespace
