/*
 * Exercises movie playback at two levels: CQAviStream, which hands out one picture per call and
 * feeds a sound ring, and CQMciPlayer, whose Play runs a whole range before it returns. The movies
 * are generated, with a picture colour of frame index modulo 4, so a single pixel tells which
 * frame was decoded. ReadFrame drives a stream: it decodes one picture, returns the index of the
 * one after it and keeps the ring filled, so the sound tests alternate mixing with reading.
 * Failures are judged by return values and by how far the error report count moves.
 */
#include <cstring>

#include "fmv_fixture.h"

namespace {

constexpr PlatWaveFormat kFmvStereo{PLAT_WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16};

TEST_F(FmvTest, ThirtyFramesCountOneToTwentyNineThenWrapToZero) {
  start("M { }");
  CQAviStream s(writeMovie("a.avi", fmvMovie(30)).c_str(), 0);
  ASSERT_TRUE(s.HasVideo());
  EXPECT_EQ(s.GetFrameCount(), 30);
  EXPECT_EQ(s.GetMsPerFrame(), 67);  // (15 / 2 + 1000) / 15
  // The result is the index of the frame to come, not of the one just decoded: when this returns
  // 29, the pixels are those of frame 28.
  for (int i = 1; i <= 29; ++i) ASSERT_EQ(s.ReadFrame(-1), i);
  EXPECT_EQ(s.GetPixels()[0], qVidPackColor(0, 0, 0));  // frame 28, colour 28 % 4
  EXPECT_EQ(s.ReadFrame(-1), 0);
  EXPECT_EQ(s.GetPixels()[0], qVidPackColor(255, 0, 0));
  EXPECT_EQ(s.ReadFrame(-1), 1);  // round again from the first frame
  EXPECT_EQ(s.GetPixels()[47], qVidPackColor(0, 0, 0));
  // An explicit index decodes that frame and moves the position with it, so the result is again
  // one more than the frame shown.
  EXPECT_EQ(s.ReadFrame(2), 3);
  EXPECT_EQ(s.GetPixels()[5], qVidPackColor(0, 255, 0));
}

TEST_F(FmvTest, AMovieWithoutSoundPlaysSilently) {
  start("M { }");
  int reports = qErrReportCount();
  CQAviStream s(writeMovie("a.avi", fmvMovie(3)).c_str(), 1);
  EXPECT_FALSE(s.HasAudio());
  EXPECT_EQ(s.ReadFrame(-1), 1);
  EXPECT_EQ(s.GetVoice(), nullptr);
  EXPECT_EQ(qErrReportCount(), reports);
}

TEST_F(FmvTest, AStreamedSoundIsRefilledOncePerHalfAndPlaysExactlyItsSamples) {
  start("M { }");
  AviMovie m = fmvMovie(45, &kFmvStereo, 3.0);
  m.suggested_audio_bytes = 44100;  // a quarter of a second: the ring holds half a second
  CQAviStream s(writeMovie("a.avi", m).c_str(), 1);
  ASSERT_TRUE(s.HasAudio());
  const uint32_t half = 44100;
  ASSERT_EQ(s.ReadFrame(-1), 1);  // the sound starts
  std::vector<int16_t> out;
  int crossings = 0, half_now = 0;
  const int per_frame = 44100 / 15;
  for (int f = 1; f < 45; ++f) {
    // One picture lasts 176400 / 15 = 11760 bytes of sound, well under the 44100 of a half, so no
    // half can be passed unseen between two looks. The look comes before ReadFrame, which does the
    // refill that the crossing calls for. The 44 steps play 517440 bytes, which makes 11
    // crossings.
    std::vector<int16_t> chunk = mix(per_frame);
    out.insert(out.end(), chunk.begin(), chunk.end());
    int h = qSndGetPosition(s.GetSound()) < half ? 0 : 1;
    crossings += h != half_now;
    half_now = h;
    s.ReadFrame(-1);
  }
  EXPECT_EQ(s.GetRefills(), crossings);
  EXPECT_GE(crossings, 10);
  for (size_t i = 0; i < out.size(); ++i) {
    // The movie holds its sound as bytes, low byte first, so sample i is built from bytes 2i and
    // 2i + 1.
    auto expected = static_cast<int16_t>(m.audio[2 * i] | (m.audio[2 * i + 1] << 8));
    ASSERT_EQ(out[i], expected) << "sample " << i;
  }
}

TEST_F(FmvTest, AReadPastTheSoundsEndAndAFailedRefillGiveSilence) {
  start("M { }");
  AviMovie m = fmvMovie(30, &kFmvStereo, 0.3);  // the pictures last longer than the sound
  m.suggested_audio_bytes = 44100;
  CQAviStream s(writeMovie("a.avi", m).c_str(), 1);
  ASSERT_TRUE(s.HasAudio());
  s.ReadFrame(-1);
  std::vector<int16_t> out;
  for (int f = 1; f < 30; ++f) {
    std::vector<int16_t> chunk = mix(44100 / 15);
    out.insert(out.end(), chunk.begin(), chunk.end());
    s.ReadFrame(-1);
  }
  // Everything after the 0.3 s of sound is silence, never a repeat of the ring.
  for (size_t i = m.audio.size() / 2; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << i;
  // A refill that cannot lock the ring stops the voice.
  platDSInjectFault(PlatDSOp::Lock, DSERR_GENERIC, 1);
  EXPECT_EQ(s.RefillAudio(0, 44100), 0);
  EXPECT_NE(qSndIsPlaying(s.GetVoice()), 1);
}

TEST_F(FmvTest, ADamagedOrMissingMovieHasNoVideoAndReadsNoFrame) {
  start("M { }");
  std::vector<uint8_t> bytes = aviWrite(fmvMovie(3));
  bytes.resize(bytes.size() / 2);
  writeLoose("cut.avi", bytes);
  for (std::string file : {path("cut.avi"), path("none.avi")}) {
    // Taken afresh for each file: opening and the ReadFrame after it may add only one report
    // between them.
    int reports = qErrReportCount();
    CQAviStream s(file.c_str(), 1);
    EXPECT_FALSE(s.HasVideo());
    EXPECT_FALSE(s.HasAudio());
    EXPECT_EQ(s.ReadFrame(-1), 0);
    EXPECT_EQ(qErrReportCount(), reports + 1);
  }
}

// ---- The MCI movie device ----

TEST_F(FmvTest, AnMciPlayToMinusOnePlaysToTheEndAtTheMoviesRate) {
  CQMciPlayer p(writeMovie("a.avi", fmvMovie(15)).c_str(), window);
  QVidRect r{0, 0, 320, 240};
  p.SetDestRect(&r);
  uint32_t presents = qVidFrameCounter;
  uint64_t t0 = platTimeMicros();
  EXPECT_EQ(p.Play(0, -1, 0), 1);
  // Each of the 15 frames is presented exactly once, with no extra present at the start or end.
  EXPECT_EQ(qVidFrameCounter - presents, 15u);
  EXPECT_NEAR(static_cast<double>(platTimeMicros() - t0), 1e6, 20e3);  // 15 frames at 15 a second
  EXPECT_EQ(qVidGetBackPixels()[0], qVidPackColor(0, 255, 0));         // the last frame, colour 14 % 4
  EXPECT_EQ(p.Stop(), 0);
  EXPECT_EQ(p.GetDeviceId(), 0);
}

TEST_F(FmvTest, EscapeBreaksARepeatingMciPlay) {
  CQMciPlayer p(writeMovie("a.avi", fmvMovie(15)).c_str(), window);
  // The movie lasts one second, so a key at 2500 ms falls in the middle of the third round.
  // Breaking off still counts as a successful play, hence the 1 below.
  platInputScriptLoadText("2500 key 1 down\n2600 key 1 up\n", "keys", platTimeMicros());
  uint64_t t0 = platTimeMicros();
  EXPECT_EQ(p.Play(0, -1, 1), 1);
  EXPECT_NEAR(static_cast<double>(platTimeMicros() - t0), 2.5e6, 20e3);
  p.Stop();
}

TEST_F(FmvTest, MciErrorsAreReportedAndEndThePlay) {
  int reports = qErrReportCount();
  CQMciPlayer missing(path("none.avi").c_str(), window);
  EXPECT_EQ(missing.Play(0, -1, 0), 0);
  EXPECT_EQ(qErrReportCount(), reports + 1);
  CQMciPlayer p(writeMovie("a.avi", fmvMovie(5)).c_str(), window);
  EXPECT_EQ(p.Play(0, 9, 0), 0);  // past the end
  EXPECT_EQ(qErrReportCount(), reports + 2);
  p.Stop();
  EXPECT_EQ(p.ReportError(12345), 0);  // no text: "Unknown Error ID"
  EXPECT_EQ(qErrReportCount(), reports + 3);
}

}  // namespace

namespace {

class TwoDFaults : public FmvTest {};

TEST_F(TwoDFaults, AStreamWhoseFrameTimeRoundsToNothingIsRefusedAndFramesFollowTheExactRate) {
  start("M { }");
  // 2001 frames a second: (2001 / 2 + 1000) / 2001 ms rounds to 0.
  AviMovie fast = fmvMovie(3);
  fast.rate = 2001;
  int reports = qErrReportCount();
  CQAviStream refused(writeMovie("fast.avi", fast).c_str(), 0);
  EXPECT_FALSE(refused.HasVideo());
  EXPECT_EQ(refused.ReadFrame(-1), 0);
  EXPECT_EQ(refused.FrameAt(10.0), 0.0);
  EXPECT_EQ(qErrReportCount(), reports + 1);
  // 2000 a second still has a frame time of 1 ms.
  fast.rate = 2000;
  CQAviStream kept(writeMovie("edge.avi", fast).c_str(), 0);
  EXPECT_TRUE(kept.HasVideo());
  EXPECT_EQ(kept.GetMsPerFrame(), 1);

  AviMovie ntsc = fmvMovie(3);
  ntsc.rate = 30000;
  ntsc.scale = 1001;
  CQAviStream s(writeMovie("ntsc.avi", ntsc).c_str(), 0);
  ASSERT_TRUE(s.HasVideo());
  EXPECT_EQ(s.GetMsPerFrame(), 33);
  EXPECT_EQ(s.FrameAt(60.0), 1798.0);  // not 60000 / 33 = 1818
  // A time exactly on a frame boundary must give that frame: a product that rounds to just under 7
  // may not drop to 6.
  EXPECT_EQ(s.FrameAt(1001.0 / 30000.0 * 7), 7.0);
  EXPECT_EQ(s.FrameAt(0.0), 0.0);
}

}  // namespace
