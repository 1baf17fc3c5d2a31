/*
 * Checks the sound module's volume fades and its sounds streamed from memory, reading results back
 * from the device. The fade tests play a voice from a loaded set, step time by hand and compare
 * the buffer's volume. The stream tests hand raw sample bytes to a looped buffer, which the caller
 * must then keep refilling while the memory mixer reads it. Both work on the one global qsnd,
 * which the fixture resets before and after each test, so a set or a stream has to be made anew in
 * each.
 */
#include <cstring>

#include "qUtil/qUtlRandom.h"
#include "qUtil/qUtlTimer.h"
#include "sound_fixture.h"

namespace {

class Fades : public SoundTest {
 protected:
  // The base SetUp comes first, since it resets the sound module and the reader that start() then
  // uses. Sound a is looped so that its voice stops only when something stops it, never because
  // the wave ran out.
  void SetUp() override {
    SoundTest::SetUp();
    writeLoose("a.wav", wave(kWavMedium, 0.5f, 22050));
    start("M { { a \"a.wav\" LOOPED } { b \"a.wav\" } }");
    ASSERT_EQ(qSndLoadSet("M"), 1);
  }
};

TEST_F(Fades, AFadeMoves2500ASecondTowardItsTargetAndNeverPastIt) {
  const struct {
    float target;
    int32_t from;
    std::vector<int32_t> steps;  // the volume after each half second
  } cases[] = {
      {-3000.0f, 0, {-1250, -2500, -3000, -3000}},
      {-20000.0f, -8000, {-9250, -10000}},  // clamped when made: it ends at silence
      {500.0f, -2000, {-750, 0}},           // and at full volume
      {-1000.0f, -1000, {-1000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    QSndVoice* v = qSndPlay(qSndFind("a"), 1.0f);
    // Sets the starting point directly. From 0, half a second at 2500 a second gives -1250, then
    // -2500, and the third step would reach -3750 but is held at the target of -3000.
    v->volume = c.from;
    QSndFade* f = _qSndFadeNew(v, c.target, 0);
    ASSERT_NE(f, nullptr);
    for (int32_t expected : c.steps) {
      qSndFadeUpdate(0.5f);
      EXPECT_EQ(bufferVolume(v), expected);
    }
    EXPECT_TRUE(qsnd.fades.empty());  // ended, and so off the active list
    EXPECT_TRUE(playing(v));
    qSndStop(v);
  }
  // Ended fades gather on this list, one for each of the four cases.
  EXPECT_EQ(qsnd.fades_finished.size(), 4u);
}

TEST_F(Fades, AFadeThatEndsStopsItsVoiceWhenAskedAndRunsInTheUpdate) {
  QSndVoice* v = qSndPlay(qSndFind("a"), 1.0f);
  ASSERT_NE(_qSndFadeNew(v, -2500.0f, 1), nullptr);
  // Two updates of half a second cover the 2500 down to the target: the first leaves the voice at
  // -1250 and playing, the second ends the fade and stops it.
  qutl_frame_time = 0.5f;
  qSndUpdate(0, 0);
  EXPECT_TRUE(playing(v));
  qSndUpdate(0, 0);
  EXPECT_FALSE(playing(v));
  EXPECT_EQ(_qSndFadeNew(nullptr, 0.0f, 0), nullptr);
  QSndVoice player{};
  player.kind = 1;
  EXPECT_EQ(_qSndFadeNew(&player, 0.0f, 0), nullptr);
}

TEST_F(Fades, AFadeWhoseVoiceGoesWithItsSetIsDroppedFirst) {
  QSndSound* a = qSndFind("a");
  qSndPlay(a, 1.0f);
  QSndVoice* dup = qSndPlay(a, 1.0f);  // a duplicate: freed with the set
  ASSERT_NE(dup, &a->voice);
  _qSndFadeNew(dup, -5000.0f, 1);
  _qSndFadeNew(&qSndFind("b")->voice, -5000.0f, 0);
  qSndUnloadSet("M");
  EXPECT_TRUE(qsnd.fades.empty());
  // A fade still listed here would touch the duplicate voice that went with its set.
  qSndFadeUpdate(1.0f);
  EXPECT_EQ(qSndLoadSet("M"), 1);
  QSndVoice* v = qSndPlay(qSndFind("a"), 1.0f);
  // Made with 0, so the stop checked below comes from the clearing and not from the fade's own
  // flag.
  _qSndFadeNew(v, -5000.0f, 0);
  qSndFadeClearAll();  // the shutdown step: active fades stop their voices
  EXPECT_FALSE(playing(v));
  EXPECT_TRUE(qsnd.fades.empty());
}

using Streams = SoundTest;

PlatWaveFormat pcm(uint16_t channels, uint32_t rate, uint16_t bits) {
  auto align = static_cast<uint16_t>(channels * bits / 8);
  return PlatWaveFormat{PLAT_WAVE_FORMAT_PCM, channels, rate, rate * align, align, bits};
}

TEST_F(Streams, OnlyFormatsAndSizesTheDeviceTakesMakeAStream) {
  start("M { }");
  std::vector<uint8_t> data(4096, 0);
  PlatWaveFormat adpcm = pcm(2, 22050, 16);
  adpcm.format_tag = 2;
  PlatWaveFormat misaligned = pcm(2, 22050, 16);
  misaligned.block_align = 2;
  // Each refused row has one thing wrong. The 4092 bytes are whole frames of 6 for both three
  // channels and 24 bits, so the size is not what fails there; 4094 bytes are not whole frames of
  // 4.
  const struct {
    PlatWaveFormat format;
    uint32_t bytes;
    bool made;
  } cases[] = {
      {pcm(2, 44100, 16), 4096, true},   {pcm(1, 11025, 8), 5, true},     {adpcm, 4096, false},
      {pcm(3, 22050, 16), 4092, false},  {pcm(2, 22050, 24), 4092, false}, {pcm(1, 50, 8), 100, false},
      {pcm(1, 200000, 16), 100, false},  {misaligned, 4096, false},        {pcm(2, 44100, 16), 0, false},
      {pcm(2, 44100, 16), 4094, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.format.channels << "x" << c.format.bits_per_sample << " at "
                                    << c.format.samples_per_sec << ", " << c.bytes << " bytes");
    // Compared as a difference, so that only this call's report counts: one for a refusal, none
    // for a stream that is made.
    int reports = qErrReportCount();
    QSndSound* s = qSndCreateFromMemory(&c.format, data.data(), c.bytes);
    EXPECT_EQ(s != nullptr, c.made);
    EXPECT_EQ(qErrReportCount(), reports + (c.made ? 0 : 1));
    if (s) {
      EXPECT_EQ(s->flags, QSND_LOOPED | QSND_STREAMED | QSND_LOADED);
      EXPECT_NE(platDSBufferFlags(s->voice.buffer) & PLAT_DSBCAPS_GETCURRENTPOSITION2, 0u);
      EXPECT_EQ(qSndDestroy(s), 1);
    }
  }
  EXPECT_EQ(qSndCreateFromMemory(nullptr, data.data(), 4), nullptr);
  PlatWaveFormat good = pcm(1, 22050, 16);
  EXPECT_EQ(qSndCreateFromMemory(&good, nullptr, 4), nullptr);
  EXPECT_EQ(platDSBufferCount(qsnd.device), 1);  // the primary alone: nothing leaked
}

TEST_F(Streams, AMovieStreamRefilledBehindTheCursorMixesIntoExactlyItsSamples) {
  start("M { }");
  const int kRate = 44100;
  // 44100 frames of 4 bytes are 176400, so a half is 88200 bytes or 30 mixes of 735 frames. The
  // cursor therefore cannot skip a half between two checks.
  const uint32_t kBytes = kRate * 4;  // one second of 16-bit stereo
  const uint32_t kHalf = kBytes / 2;
  std::vector<uint8_t> source(static_cast<size_t>(10 * kRate) * 4);
  qUtlSRand(5);
  for (uint8_t& b : source) b = static_cast<uint8_t>(qUtlRand());
  PlatWaveFormat f = pcm(2, kRate, 16);
  QSndSound* s = qSndCreateFromMemory(&f, source.data(), kBytes);
  ASSERT_NE(s, nullptr);
  ASSERT_NE(qSndPlay(s, 1.0f), nullptr);
  size_t next = kBytes;  // what the buffer takes next
  // Both halves start out filled. With the cursor in half 0, the half behind it counts as 1, which
  // equals this, so nothing is written until the cursor enters half 1.
  int refilled = 1;      // the half written last
  std::vector<int16_t> out;
  const int kFrame = kRate / 60;
  while (out.size() < source.size() / 2) {
    std::vector<int16_t> chunk = mix(kFrame);
    out.insert(out.end(), chunk.begin(), chunk.end());
    // The half the cursor has left is refilled, once per crossing.
    int cursor_half = qSndGetPosition(s) < kHalf ? 0 : 1;
    int left = 1 - cursor_half;
    if (left == refilled) continue;
    void* p1;
    void* p2;
    uint32_t n1, n2;
    ASSERT_EQ(qSndLock(s, left * kHalf, kHalf, &p1, &p2, &n1, &n2), 1);
    ASSERT_EQ(n1, kHalf);
    // The inner min keeps the unsigned subtraction from wrapping once next has passed the end of
    // the source; take is then 0 and the zeroed half plays as silence.
    size_t take = std::min<size_t>(kHalf, source.size() - std::min(next, source.size()));
    std::memset(p1, 0, n1);
    if (take) std::memcpy(p1, source.data() + next, take);
    next += kHalf;
    ASSERT_EQ(qSndUnlock(s, p1, p2, n1, 0), 1);
    refilled = left;
  }
  out.resize(source.size() / 2);
  for (size_t i = 0; i < out.size(); ++i) {
    // Low byte first: 0x34 then 0x12 is the sample 0x1234.
    auto expected = static_cast<int16_t>(source[2 * i] | (source[2 * i + 1] << 8));
    ASSERT_EQ(out[i], expected) << "sample " << i << " of " << out.size();
  }
  platDSInjectFault(PlatDSOp::GetPosition, DSERR_GENERIC, 1);
  EXPECT_EQ(qSndGetPosition(s), 0u);
  EXPECT_EQ(qSndDestroy(s), 1);
}

TEST_F(Streams, OnlyStreamedSoundsAreDestroyed) {
  writeLoose("a.wav", wave());
  start("M { { a \"a.wav\" } }");
  qSndLoadSet("M");
  EXPECT_EQ(qSndDestroy(qSndFind("a")), 0);  // it lives in its set
  EXPECT_EQ(qSndDestroy(nullptr), 0);
  EXPECT_NE(qSndFind("a"), nullptr);
}

}  // namespace
