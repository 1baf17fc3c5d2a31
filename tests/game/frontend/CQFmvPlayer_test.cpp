// The movie sequences on the headless video, sound and input layers and the
// manual clock: what plays, for how long, and what a key does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/qTwoD/screen_fixture.h"
#include "game/mission/MissionCalls.h"
#include "qFMV/CQFmvPlayer.h"
#include "platform/plat_dinput.h"
#include "platform/plat_inputscript.h"
#include "platform/plat_mci.h"
#include "platform/plat_time.h"
#include "qInput/qInput.h"
#include "qReader/CQarFile.h"
#include "tools/qavi/avi_write.h"
#include "tools/qrd/qrd_text.h"
#include "tools/wavgen/wav_write.h"

namespace {

// A sound name of exactly fifty characters.
std::string fmvLongName() { return "fmv_long" + std::string(42, 'x'); }

class FmvPlayerTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    platMciReset();
    platDIScriptReset();
    platClockSetManual(true);
    ASSERT_EQ(qInInit(window, nullptr), 0);
    qRdrInit("");
    // A set "FMV" with one sound, found in this test's directory.
    ASSERT_TRUE(testWriteFile(file("tone.wav"), wavEncode(kWavMedium, std::vector<float>(22050, 0.3f))));
    archive("snd.qbd", "sounds.qrd",
            "{ SYNTAX 2 SOUND_PATH \"" + dir() + "\" SETS { FMV { { fmv_tone \"tone.wav\" LOOPED } { " +
                fmvLongName() + " \"tone.wav\" LOOPED } } } }");
    ASSERT_EQ(qSndInit(nullptr), 1);
    ASSERT_EQ(qSndLoadConfig(nullptr, "sounds.qrd"), 1);
  }
  void TearDown() override {
    platInputScriptClear();
    qInShutdown();
    platDIScriptReset();
    platMciReset();
    platClockSetManual(false);
    ScreenFixture::TearDown();
  }

  std::string dir() const { return dir_.path().string(); }
  std::string file(const std::string& name) const { return (dir_.path() / name).string(); }
  void archive(const std::string& qbd, const std::string& entry, const std::string& text) {
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(qrdCompile(text, entry, &bytes, &error)) << error;
    CQarFile qar;
    ASSERT_EQ(qar.Create(file(qbd).c_str()), 1);
    ASSERT_EQ(qar.AddEntry(entry.c_str(), bytes.data(), static_cast<int>(bytes.size())), 1);
    ASSERT_EQ(qar.Close(), 1);
    ASSERT_EQ(qRdrOpenArchive(file(qbd).c_str(), 0), 1);
  }
  // "fmv.qrd" with the movie path set to this test's directory.
  void definitions(const std::string& sequences) {
    archive("fmv" + std::to_string(defs_++) + ".qbd", "fmv.qrd",
            "{ FMV_PATH \"" + dir() + "\" " + sequences + " }");
  }
  // A movie of `frames` frames at 10 (or `rate`) a second, with a second of streamed-size sound.
  void movie(const std::string& name, int frames, bool sound, uint32_t rate = 10) {
    AviMovie m;
    m.width = 16;
    m.height = 12;
    m.rate = rate;
    m.palette = {0x000000, 0xFFFFFF};
    for (int f = 0; f < frames; ++f) {
      std::vector<uint8_t> idx(16 * 12, static_cast<uint8_t>(f % 2));
      m.frames.push_back(aviEncodeRle8(idx.data(), 16, 12, nullptr));
    }
    if (sound) {
      m.audio_format = PlatWaveFormat{PLAT_WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16};
      m.audio.assign(static_cast<size_t>(44100) * frames / 10, 1);
    }
    ASSERT_TRUE(testWriteFile(file(name), aviWrite(m)));
  }
  // Plays the sequence with the program's event pump, which brings the
  // window's keys; the seconds it took on the manual clock.
  double play(const char* sequence, CQFmvPlayer* player = nullptr) {
    CQFmvPlayer own(nullptr, nullptr, nullptr, MissionPumpEvents);
    CQFmvPlayer& p = player ? *player : own;
    uint64_t t0 = platTimeMicros();
    EXPECT_EQ(p.Play("fmv.qrd", sequence), 1);
    return static_cast<double>(platTimeMicros() - t0) / 1e6;
  }
  int defs_ = 0;
};

TEST_F(FmvPlayerTest, AMissingSequenceLoadsNothingAndAMissingFileGivesMinusOne) {
  definitions("S { { WAIT 1.0 } } T { { WAIT 1.0 } 5 { WAIT 2.0 } }");
  CQFmvPlayer p;
  EXPECT_EQ(p.Load("fmv.qrd", "NOT_THERE"), 0);
  EXPECT_EQ(p.GetActionCount(), 0);
  EXPECT_EQ(play("NOT_THERE"), 0.0);
  int reports = qErrReportCount();
  EXPECT_EQ(p.Load("other.qrd", "S"), -1);
  EXPECT_EQ(qErrReportCount(), reports + 1);
  // An item that is not a list ends the load; what came before it stays.
  CQFmvPlayer q;
  EXPECT_EQ(q.Load("fmv.qrd", "T"), 0);
  EXPECT_EQ(q.GetActionCount(), 1);
}

// The program's record of what played: each sequence with actions, by name,
// at the clock it began; a missing one is not there.
TEST_F(FmvPlayerTest, EachSequenceThatPlaysIsKeptByNameAtTheClockItBegan) {
  definitions("FIRST { { WAIT 1.0 } } SECOND { { WAIT 0.5 } }");
  const size_t before = qFmvStartedSequences().size();
  const uint64_t start = platTimeMicros();
  play("FIRST");
  play("NOT_THERE");
  play("SECOND");
  const std::vector<QFmvStarted>& started = qFmvStartedSequences();
  ASSERT_EQ(started.size(), before + 2);
  EXPECT_EQ(started[before].sequence, "FIRST");
  EXPECT_EQ(started[before].at_us, start);
  EXPECT_EQ(started[before + 1].sequence, "SECOND");
  EXPECT_NEAR(static_cast<double>(started[before + 1].at_us - start) / 1e6, 1.0, 0.021);
}

TEST_F(FmvPlayerTest, AWaitOfTwoAfterAThreeSecondMovieEndsAtFiveSeconds) {
  movie("m.avi", 30, true);
  definitions("S { { PLAYAVI \"m.avi\" 1 } { WAIT 2.0 } }");
  uint32_t presents = qVidFrameCounter;
  EXPECT_NEAR(play("S"), 5.0, 0.021);
  EXPECT_GE(qVidFrameCounter - presents, 30u);  // every frame shown, then the wait's present
}

TEST_F(FmvPlayerTest, AnUnknownKeywordBetweenTwoImagesIsSkipped) {
  definitions("S { { SHOWIMAGE back } { SPIN 3 } { SHOWIMAGE btn } }");
  CQFmvPlayer p;
  EXPECT_EQ(p.Load("fmv.qrd", "S"), 3);
  EXPECT_EQ(p.GetActionCount(), 2);
  EXPECT_LE(play("S", &p), 0.05);  // back to back, a frame each
  EXPECT_EQ(back(0, 0), 0x2222);
  EXPECT_EQ(back(50, 25), 0x1111);  // btn is smaller than back
}

TEST_F(FmvPlayerTest, AFadeFromBlackEndsOnThePicture) {
  definitions("S { { LOADIMAGE back } { FADEOUT { 0 0 0 } 0.5 1.0 } } T { { FADEIN { 0 0 0 } 0.5 1.0 } }");
  EXPECT_NEAR(play("S"), 0.5, 0.021);
  EXPECT_EQ(back(0, 0), 0x1111);
  EXPECT_NEAR(play("T"), 0.5, 0.021);
  EXPECT_EQ(back(0, 0), 0);
}

struct FmvKeyCase {
  const char* name;
  const char* first;  // the action the key interrupts
};

class FmvKeyTest : public FmvPlayerTest, public ::testing::WithParamInterface<FmvKeyCase> {};

TEST_P(FmvKeyTest, AKeyDuringAnyActionEndsTheWholeSequence) {
  movie("m.avi", 30, true);
  definitions(std::string("S { { PLAYSOUND fmv_tone } ") + GetParam().first + " { SHOWIMAGE btn } { WAIT 5.0 } }");
  fillBack(0);
  platInputScriptLoadText("500 key 57 down\n600 key 57 up\n", "keys", platTimeMicros());
  EXPECT_NEAR(play("S"), 0.5, 0.021);
  EXPECT_NE(back(0, 0), 0x2222) << "the action after it never began";
  QSndSound* tone = qSndFind("fmv_tone");
  ASSERT_NE(tone, nullptr);
  EXPECT_NE(qSndIsPlaying(&tone->voice), 1) << "the sounds stop with it";
}

INSTANTIATE_TEST_SUITE_P(Actions, FmvKeyTest,
                         ::testing::Values(FmvKeyCase{"wait", "{ WAIT 3.0 }"},
                                           FmvKeyCase{"movie", "{ PLAYAVI \"m.avi\" 1 }"},
                                           FmvKeyCase{"fade", "{ FADEIN { 255 255 255 } 3.0 1.0 }"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The key that ends one sequence (on the keyboard and in the window's
// messages, as a real key comes) is used up: the next plays whole, as the
// stand-by loop does after a key skips the introduction.
TEST_F(FmvPlayerTest, TheKeyThatEndsASequenceLeavesTheNextToPlayWhole) {
  definitions("S { { WAIT 3.0 } } T { { WAIT 1.0 } }");
  platInputScriptLoadText("500 key 57 down\n600 key 57 up\n", "keys", platTimeMicros());
  EXPECT_NEAR(play("S"), 0.5, 0.021);
  EXPECT_NEAR(play("T"), 1.0, 0.021);
}

// The player takes its event pump from the program: a pump that reports the
// window closing ends the sequence as a key does; without one only keys do.
int g_fmv_pumps = 0;
TEST_F(FmvPlayerTest, ThePumpItIsGivenEndsTheSequenceWhenTheWindowCloses) {
  definitions("S { { WAIT 2.0 } }");
  g_fmv_pumps = 0;
  CQFmvPlayer closing(nullptr, nullptr, nullptr, [] { return ++g_fmv_pumps > 10 ? 1 : 0; });
  EXPECT_LT(play("S", &closing), 0.5);
  EXPECT_EQ(g_fmv_pumps, 11);
  CQFmvPlayer plain;
  EXPECT_NEAR(play("S", &plain), 2.0, 0.021);
}

TEST_F(FmvPlayerTest, AnMciMovieBlocksUntilItEndsAndEscapeCutsIt) {
  movie("clip.avi", 20, false);
  definitions("S { { PLAYMCI \"clip.avi\" } { WAIT 1.0 } }");
  EXPECT_NEAR(play("S"), 3.0, 0.03);
  EXPECT_EQ(back(0, 0), 0xFFFF);  // its last frame stays
  platInputScriptLoadText("700 key 1 down\n750 key 1 up\n", "keys", platTimeMicros());
  // Escape breaks the movie, and as a key of the sequence it ends the rest too.
  EXPECT_NEAR(play("S"), 0.7, 0.03);
}

TEST_F(FmvPlayerTest, ASoundNameIsCutToFiftyCharacters) {
  definitions("S { { PLAYSOUND \"" + fmvLongName() + "tail_past_fifty\" } }");
  play("S");
  QSndSound* s = qSndFind(fmvLongName().c_str());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(qSndIsPlaying(&s->voice), 1);
}

TEST_F(FmvPlayerTest, TheDemoSequencesNameMoviesTheRunTreeHolds) {
  ASSERT_EQ(qRdrOpenArchive(KELVO_RUN_DIR "/qbd/qrdr.qbd", 0), 1);
  CQFmvPlayer intro, standby;
  EXPECT_EQ(intro.Load("fmv.qrd", "DEMO_INTRO"), 4);
  EXPECT_EQ(standby.Load("fmv.qrd", "DEMO_STANDBY"), 3);
  uintmax_t bytes = 0;
  for (const char* name : {"intro.avi", "lightningAVI.avi", "standby.avi"}) {
    SCOPED_TRACE(name);
    std::string path = std::string(KELVO_DATA_DIR "/movies/") + name;
    int r = -1;
    PlatAvi* avi = platAviOpen(path.c_str(), &r);
    ASSERT_NE(avi, nullptr) << platAviResultText(r);
    PlatAviVideoInfo v;
    ASSERT_EQ(platAviVideo(avi, &v), PLAT_AVI_OK);
    EXPECT_LE(v.width, 320);
    EXPECT_LE(v.frames * v.header.scale / v.header.rate, 5u);  // a few seconds
    EXPECT_EQ(platAviAudio(avi, nullptr) == PLAT_AVI_OK, std::string(name) == "intro.avi");
    platAviClose(avi);
    bytes += std::filesystem::file_size(path);
  }
  EXPECT_LT(bytes, 2u << 20);
}

// The introduction shows its scene: a sky over the sea, the carrier's grey
// hull across the middle of the picture, and the light jet leaving the deck
// to climb into the sky, larger and higher by the last frame.
TEST(IntroMovie, ItsFramesShowTheCarrierAtSeaAndTheJetClimbingAway) {
  int r = -1;
  PlatAvi* avi = platAviOpen(KELVO_DATA_DIR "/movies/intro.avi", &r);
  ASSERT_NE(avi, nullptr) << platAviResultText(r);
  PlatAviVideoInfo v;
  ASSERT_EQ(platAviVideo(avi, &v), PLAT_AVI_OK);
  PlatAviDecoder* decoder = platAviDecompressBegin(avi, 0xF800, 0x07E0, 0x001F, &r);
  ASSERT_NE(decoder, nullptr) << platAviResultText(r);
  const int w = v.width, h = v.height;
  std::vector<uint16_t> picture(static_cast<size_t>(w * h));
  int first_jet = 0, last_jet = 0;
  for (uint32_t f = 0; f < v.frames; ++f) {
    SCOPED_TRACE(f);
    const uint8_t* data = nullptr;
    uint32_t bytes = 0;
    ASSERT_EQ(platAviFrameView(avi, f, &data, &bytes), PLAT_AVI_OK);
    ASSERT_EQ(platAviDecompress(decoder, data, bytes, picture.data(), w * 2), PLAT_AVI_OK);
    auto rgb = [&](int x, int y, int c[3]) {
      const uint16_t p = picture[static_cast<size_t>(y * w + x)];
      c[0] = (p >> 11) << 3, c[1] = ((p >> 5) & 63) << 2, c[2] = (p & 31) << 3;
    };
    int c[3];
    rgb(w / 2, 2, c);
    EXPECT_GT(c[2], c[0] + 40) << "the sky";
    rgb(w / 2, h - 3, c);
    EXPECT_GT(c[2], c[0] + 40) << "the sea";
    int hull_rows = 0, jet = 0;
    for (int y = 0; y < h; ++y) {
      int hull = 0;
      for (int x = 0; x < w; ++x) {
        rgb(x, y, c);
        const int hi = std::max({c[0], c[1], c[2]}), lo = std::min({c[0], c[1], c[2]});
        if (hi - lo <= 24 && hi >= 48 && hi <= 128) ++hull;
        if (hi - lo <= 40 && lo >= 110 && y < h * 2 / 5) ++jet;  // above the horizon
      }
      hull_rows += hull > w / 2;
    }
    EXPECT_GE(hull_rows, h / 20) << "the carrier's hull across the picture";
    if (f == 0) first_jet = jet;
    last_jet = jet;
  }
  EXPECT_GT(last_jet, w * h / 200) << "the jet in the sky at the end";
  EXPECT_LT(first_jet, last_jet / 4) << "the jet starts on the deck";
  platAviDecompressEnd(decoder);
  platAviClose(avi);
}

class TwoDFaults : public FmvPlayerTest {};

TEST_F(TwoDFaults, AMovieTooFastToTimeIsSkippedAndTheSequenceGoesOn) {
  // 3000 frames a second: no frame time in whole milliseconds.
  movie("fast.avi", 30, false, 3000);
  movie("slow.avi", 10, false, 10);
  definitions("S { { PLAYAVI \"fast.avi\" } { WAIT 1.0 } { PLAYAVI \"slow.avi\" } }");
  // The refusal itself is the stream's case (fmv_stream_test); here the
  // sequence must go on and end, no division and no hang. Loaded runs have
  // shown a few hundredths more on the manual clock, hence the margin.
  EXPECT_NEAR(play("S"), 2.0, 0.05);
}

}  // namespace
