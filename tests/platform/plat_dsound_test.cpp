/*
 * Checks a software sound layer by mixing its buffers into memory and reading back the samples, so
 * no audio device has to be heard. The fixture owns one sound object per test; a helper fills a
 * buffer through lock and unlock, and another pulls a given number of stereo frames out of the
 * mixer. Time passes only as frames are mixed, which makes play positions and buffer ends exact.
 * Faults and call counters are set through free functions that take no sound object, so the
 * fixture clears faults around each test.
 */
#include "platform/plat_dsound.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class DSound : public ::testing::Test {
 protected:
  void SetUp() override {
    // Cleared before the object is made, because a fault still pending on creation would fail the
    // assertion on the next line.
    platDSClearFaults();
    ASSERT_EQ(platDSCreate(&ds_), DS_OK);
  }
  void TearDown() override {
    platDSRelease(ds_);
    platDSClearFaults();
  }

  // A 16-bit buffer of `frames` frames, every sample `value`.
  PlatDSBuffer* make(int frames, int16_t value, uint32_t flags = PLAT_DSBCAPS_CTRLVOLUME | PLAT_DSBCAPS_CTRLPAN |
                                                                    PLAT_DSBCAPS_CTRLFREQUENCY,
                     int channels = 1, int rate = PLAT_DS_MIX_RATE) {
    // The byte rate and block alignment are derived from the channels, at two bytes a sample,
    // because creation refuses a block alignment that does not match. Two channels give an
    // alignment of 4.
    PlatWaveFormat f{PLAT_WAVE_FORMAT_PCM, static_cast<uint16_t>(channels), static_cast<uint32_t>(rate),
                     static_cast<uint32_t>(rate * 2 * channels), static_cast<uint16_t>(2 * channels), 16};
    PlatDSBufferDesc desc;
    desc.flags = flags;
    desc.buffer_bytes = static_cast<uint32_t>(frames * 2 * channels);
    desc.format = &f;
    PlatDSBuffer* b = nullptr;
    EXPECT_EQ(platDSCreateSoundBuffer(ds_, desc, &b), DS_OK);
    if (!b) return nullptr;
    void* p1;
    void* p2;
    uint32_t n1, n2;
    // The entire-buffer flag makes the zero offset and zero length irrelevant: the first region
    // covers the whole buffer, so filling that one alone is enough.
    EXPECT_EQ(platDSBufferLock(b, 0, 0, &p1, &n1, &p2, &n2, PLAT_DSBLOCK_ENTIREBUFFER), DS_OK);
    auto* s = static_cast<uint8_t*>(p1);
    for (uint32_t i = 0; i + 1 < n1; i += 2) {
      // Samples are stored low byte first. 1000, for example, is 0x03E8 and goes in as 0xE8, 0x03.
      s[i] = static_cast<uint8_t>(value & 0xFF);
      s[i + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
    }
    EXPECT_EQ(platDSBufferUnlock(b, p1, n1, p2, n2), DS_OK);
    return b;
  }

  std::vector<int16_t> mix(int frames) {
    // The output is stereo, left at 2 * i and right at 2 * i + 1. It starts out as 12345 so that a
    // test expecting 0 proves the mixer wrote silence and did not just leave the memory alone.
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2, 12345);
    platDSMix(ds_, out.data(), frames);
    return out;
  }

  PlatDSound* ds_ = nullptr;
};

TEST(DSoundNames, EveryResultHasItsName) {
  EXPECT_STREQ(platDSResultName(DSERR_BUFFERLOST), "DSERR_BUFFERLOST");
  EXPECT_STREQ(platDSResultName(DSERR_INVALIDPARAM), "DSERR_INVALIDPARAM");
  EXPECT_STREQ(platDSResultName(DS_OK), "DS_OK");
  // An unknown code gives a null pointer and no placeholder text, so a caller has to check before
  // printing it.
  EXPECT_EQ(platDSResultName(0x1234), nullptr);
}

TEST_F(DSound, ALockPastTheEndWrapsIntoASecondRegion) {
  PlatDSBuffer* b = make(50, 0);  // 100 bytes
  void* p1;
  void* p2;
  uint32_t n1, n2;
  // Byte 80 plus 40 runs 20 bytes past the end of 100, so the lock splits into 80 to 99 and 0 to
  // 19. The pointer difference of 80 below shows that the second region is the buffer's start.
  ASSERT_EQ(platDSBufferLock(b, 80, 40, &p1, &n1, &p2, &n2, 0), DS_OK);
  EXPECT_EQ(n1, 20u);
  EXPECT_EQ(n2, 20u);
  EXPECT_EQ(static_cast<uint8_t*>(p1) - static_cast<uint8_t*>(p2), 80);
  // Both pointers are kept because the refused lock below is handed the same variables, and the
  // unlock needs the original regions.
  void* tail = p1;
  void* head = p2;
  EXPECT_EQ(platDSBufferLock(b, 0, 10, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDCALL);  // already locked
  ASSERT_EQ(platDSBufferUnlock(b, tail, 20, head, 20), DS_OK);
  ASSERT_EQ(platDSBufferLock(b, 10, 20, &p1, &n1, &p2, &n2, 0), DS_OK);
  EXPECT_EQ(n1, 20u);
  EXPECT_EQ(p2, nullptr);
  EXPECT_EQ(n2, 0u);
  uint8_t outside[4];
  // A pointer from outside the buffer is refused and the lock stays held; the unlock that follows,
  // with the right pointer, still succeeds.
  EXPECT_EQ(platDSBufferUnlock(b, outside, 4, nullptr, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(platDSBufferUnlock(b, p1, n1, nullptr, 0), DS_OK);
  // An offset equal to the size is already out of range. A length may wrap round but may not
  // exceed the buffer, so 101 of 100 bytes is refused too.
  EXPECT_EQ(platDSBufferLock(b, 100, 4, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(platDSBufferLock(b, 0, 101, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
}

TEST_F(DSound, BuffersAreRefusedForBadDescriptions) {
  // One 16-bit channel takes 2 bytes a frame, and 22050 frames make 44100 bytes a second. Each bad
  // format below changes a single field of this one, so only that field can cause the refusal.
  PlatWaveFormat good{PLAT_WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16};
  PlatWaveFormat three = good;
  three.channels = 3;
  PlatWaveFormat adpcm = good;
  adpcm.format_tag = 2;
  PlatWaveFormat misaligned = good;
  misaligned.block_align = 4;
  const struct {
    uint32_t flags, bytes;
    const PlatWaveFormat* format;
    int32_t result;
  } cases[] = {{0, 100, &good, DS_OK},
               {0, 0, &good, DSERR_INVALIDPARAM},
               {0, 100, nullptr, DSERR_INVALIDPARAM},
               {0, 100, &three, DSERR_BADFORMAT},
               {0, 100, &adpcm, DSERR_BADFORMAT},
               {0, 100, &misaligned, DSERR_BADFORMAT},
               {PLAT_DSBCAPS_PRIMARYBUFFER, 0, nullptr, DS_OK},
               {PLAT_DSBCAPS_PRIMARYBUFFER, 100, &good, DSERR_INVALIDPARAM}};
  for (const auto& c : cases) {
    PlatDSBufferDesc desc;
    desc.flags = c.flags;
    desc.buffer_bytes = c.bytes;
    desc.format = c.format;
    PlatDSBuffer* b = nullptr;
    EXPECT_EQ(platDSCreateSoundBuffer(ds_, desc, &b), c.result);
    EXPECT_EQ(b != nullptr, c.result == DS_OK);
  }
}

TEST_F(DSound, ControlsTheBufferWasNotMadeWithAreUnavailable) {
  // With no control flags, values that are in range are still refused, so the error comes from the
  // missing capability and not from the argument.
  PlatDSBuffer* b = make(10, 0, 0);
  EXPECT_EQ(platDSBufferSetVolume(b, -100), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(platDSBufferSetPan(b, 100), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(platDSBufferSetFrequency(b, 11025), DSERR_CONTROLUNAVAIL);
  PlatDSBuffer* c = make(10, 0);
  // Volume only attenuates: 0 is the top and -10000 the bottom, so 1 and -10001 fall just outside.
  // Pan ends at 10000 in the same way.
  EXPECT_EQ(platDSBufferSetVolume(c, 1), DSERR_INVALIDPARAM);
  EXPECT_EQ(platDSBufferSetVolume(c, -10001), DSERR_INVALIDPARAM);
  EXPECT_EQ(platDSBufferSetPan(c, 10001), DSERR_INVALIDPARAM);
  EXPECT_EQ(platDSBufferSetFrequency(c, 99), DSERR_INVALIDPARAM);
  EXPECT_EQ(platDSBufferSetFrequency(c, 90000), DS_OK);
  uint32_t hz = 0;
  EXPECT_EQ(platDSBufferGetFrequency(c, &hz), DS_OK);
  EXPECT_EQ(hz, 90000u);
  EXPECT_EQ(platDSBufferSetFrequency(c, 0), DS_OK);  // back to the format's rate
  platDSBufferGetFrequency(c, &hz);
  EXPECT_EQ(hz, static_cast<uint32_t>(PLAT_DS_MIX_RATE));
}

// The gain is 10 to the power of value / 2000, so -2000 gives 0.1 and turns 10000 into 1000, and a
// pan of -4000 gives 0.01 on the right, leaving 100. Pan never raises the nearer channel; it only
// lowers the other one.
TEST_F(DSound, TheMixerAppliesVolumeAndPanInHundredthsOfADecibel) {
  PlatDSBuffer* b = make(1000, 10000);
  const struct {
    int32_t volume, pan;
    int16_t left, right;
  } cases[] = {{0, 0, 10000, 10000},
               {-2000, 0, 1000, 1000},  // 20 dB down is a tenth
               {0, 2000, 1000, 10000},  // pan right takes the left channel down
               {0, -4000, 10000, 100},
               {-10000, 0, 0, 0}};
  for (const auto& c : cases) {
    platDSBufferSetVolume(b, c.volume);
    platDSBufferSetPan(b, c.pan);
    platDSBufferSetCurrentPosition(b, 0);
    ASSERT_EQ(platDSBufferPlay(b, 0), DS_OK);
    std::vector<int16_t> out = mix(4);
    // A difference of one is allowed for rounding when the gain is applied.
    EXPECT_NEAR(out[0], c.left, 1) << c.volume << " " << c.pan;
    EXPECT_NEAR(out[1], c.right, 1) << c.volume << " " << c.pan;
  }
}

TEST_F(DSound, BuffersSumAndClipAndEightBitSamplesAreCentredOn128) {
  PlatWaveFormat f8{PLAT_WAVE_FORMAT_PCM, 1, PLAT_DS_MIX_RATE, PLAT_DS_MIX_RATE, 1, 8};
  PlatDSBufferDesc desc;
  desc.flags = PLAT_DSBCAPS_CTRLVOLUME;
  desc.buffer_bytes = 10;
  desc.format = &f8;
  PlatDSBuffer* b8 = nullptr;
  ASSERT_EQ(platDSCreateSoundBuffer(ds_, desc, &b8), DS_OK);
  void* p1;
  void* p2;
  uint32_t n1, n2;
  platDSBufferLock(b8, 0, 0, &p1, &n1, &p2, &n2, PLAT_DSBLOCK_ENTIREBUFFER);
  // An 8-bit sample is unsigned with silence at 128, so 192 becomes (192 - 128) * 256 = 16384.
  std::memset(p1, 128 + 64, n1);  // +64 is 16384 in 16-bit terms
  platDSBufferUnlock(b8, p1, n1, p2, n2);
  platDSBufferPlay(b8, 0);
  std::vector<int16_t> only8 = mix(1);
  EXPECT_EQ(only8[0], 16384);
  // The first mix moved the buffer on by a frame; it goes back to the start before both are mixed.
  // The sum of 46384 must stop at 32767, since wrapping round would turn it negative.
  platDSBufferSetCurrentPosition(b8, 0);
  // Both playing: 30000 + 16384 clips.
  PlatDSBuffer* loud = make(10, 30000);
  platDSBufferPlay(loud, 0);
  platDSBufferPlay(b8, 0);
  std::vector<int16_t> both = mix(1);
  EXPECT_EQ(both[0], 32767);
}

TEST_F(DSound, ABufferStopsAtItsEndUnlessItLoopsAndRateSetsThePace) {
  PlatDSBuffer* once = make(4, 1000);
  platDSBufferPlay(once, 0);
  std::vector<int16_t> out = mix(6);
  // Index 6 is the left sample of frame 3, the last one held, and index 8 that of frame 4, past
  // the end.
  EXPECT_EQ(out[2 * 3], 1000);
  EXPECT_EQ(out[2 * 4], 0);  // ended after four frames
  // Both start at values other than 0, so the zeros expected below must have been written by the
  // calls. A buffer that runs out also rewinds to its start.
  uint32_t status = 1, play = 7;
  platDSBufferGetStatus(once, &status);
  EXPECT_EQ(status, 0u);
  platDSBufferGetCurrentPosition(once, &play, nullptr);
  EXPECT_EQ(play, 0u);

  PlatDSBuffer* loop = make(4, 500);
  platDSBufferPlay(loop, PLAT_DSBPLAY_LOOPING);
  mix(6);
  platDSBufferGetStatus(loop, &status);
  EXPECT_EQ(status, PLAT_DSBSTATUS_PLAYING | PLAT_DSBSTATUS_LOOPING);
  platDSBufferGetCurrentPosition(loop, &play, nullptr);
  EXPECT_EQ(play, 2u * 2);  // six frames into four: frame 2
  platDSBufferStop(loop);

  PlatDSBuffer* slow = make(100, 0);
  // At half the mixer's rate 20 output frames use up 10 source frames, which is byte 20 at 2 bytes
  // a frame.
  platDSBufferSetFrequency(slow, PLAT_DS_MIX_RATE / 2);
  platDSBufferPlay(slow, 0);
  mix(20);
  platDSBufferGetCurrentPosition(slow, &play, nullptr);
  EXPECT_EQ(play, 10u * 2);
}

// Two frames, 0 and 1000, play at half the mixer's rate, so the source position goes 0, 0.5, 1,
// 1.5, 2. At 1.5 the second frame is blended with itself when playing once, giving 1000, and with
// frame 0 when looping, giving 500.
TEST_F(DSound, ResamplingInterpolatesBetweenFramesAndNeverReadsPastTheLast) {
  const struct {
    uint32_t flags;
    std::vector<int16_t> left;
  } cases[] = {
      {0, {0, 500, 1000, 1000, 0}},                     // the last frame holds, then the end
      {PLAT_DSBPLAY_LOOPING, {0, 500, 1000, 500, 0}},  // the frame after the last is the first
  };
  for (const auto& c : cases) {
    PlatDSBuffer* b = make(2, 0, PLAT_DSBCAPS_CTRLVOLUME | PLAT_DSBCAPS_CTRLFREQUENCY, 1, PLAT_DS_MIX_RATE / 2);
    void* p1;
    void* p2;
    uint32_t n1, n2;
    // Offset 2 is the second frame; the first keeps the 0 that the helper wrote.
    platDSBufferLock(b, 2, 2, &p1, &n1, &p2, &n2, 0);
    static_cast<uint8_t*>(p1)[0] = 1000 & 0xFF;
    static_cast<uint8_t*>(p1)[1] = 1000 >> 8;
    platDSBufferUnlock(b, p1, n1, p2, n2);
    platDSBufferPlay(b, c.flags);
    std::vector<int16_t> out = mix(5);
    for (size_t i = 0; i < c.left.size(); ++i) {
      EXPECT_EQ(out[2 * i], c.left[i]) << c.flags << " " << i;
      EXPECT_EQ(out[2 * i + 1], c.left[i]);
    }
    platDSBufferRelease(b);
  }
}

// A size that is no multiple of the frame is cut down: 7 bytes of 4-byte frames keep 4. Setting
// position 3 there lands on 0, the start of the frame holding that byte, and position 4 is refused
// as the end.
TEST_F(DSound, BuffersHoldWholeFramesAndPositionsRoundDownToAFrame) {
  const struct {
    int channels, bits;
    uint32_t bytes, kept;
  } cases[] = {{1, 16, 101, 100}, {2, 16, 7, 4}, {2, 8, 5, 4}, {1, 8, 5, 5}};
  for (const auto& c : cases) {
    auto align = static_cast<uint16_t>(c.channels * c.bits / 8);
    PlatWaveFormat f{PLAT_WAVE_FORMAT_PCM, static_cast<uint16_t>(c.channels), 22050, 22050u * align, align,
                     static_cast<uint16_t>(c.bits)};
    PlatDSBufferDesc desc;
    desc.flags = PLAT_DSBCAPS_CTRLVOLUME;
    desc.buffer_bytes = c.bytes;
    desc.format = &f;
    PlatDSBuffer* b = nullptr;
    ASSERT_EQ(platDSCreateSoundBuffer(ds_, desc, &b), DS_OK);
    EXPECT_EQ(platDSBufferBytes(b), c.kept);
    uint32_t play = 0;
    EXPECT_EQ(platDSBufferSetCurrentPosition(b, c.kept - 1), DS_OK);
    platDSBufferGetCurrentPosition(b, &play, nullptr);
    EXPECT_EQ(play, c.kept - align);
    EXPECT_EQ(platDSBufferSetCurrentPosition(b, c.kept), DSERR_INVALIDPARAM);
    platDSBufferPlay(b, 0);
    mix(4);  // the last frame and beyond: the sanitizers watch the reads
    platDSBufferRelease(b);
  }
}

TEST_F(DSound, ADuplicateSharesTheDataButPlaysOnItsOwn) {
  PlatDSBuffer* b = make(10, 2000);
  platDSBufferSetVolume(b, -2000);
  PlatDSBuffer* d = nullptr;
  // The duplicate takes over the volume of the moment, after which each has its own. Had the
  // original's -2000 still applied, the mix below would give 200 and not 2000.
  ASSERT_EQ(platDSDuplicateSoundBuffer(ds_, b, &d), DS_OK);
  int32_t volume = 0;
  platDSBufferGetVolume(d, &volume);
  EXPECT_EQ(volume, -2000);
  platDSBufferSetVolume(d, 0);
  // Byte 8 is frame 4, so one mixed frame moves the duplicate to byte 10 while the original stays
  // stopped.
  platDSBufferSetCurrentPosition(d, 8);
  platDSBufferPlay(d, 0);
  std::vector<int16_t> out = mix(1);
  EXPECT_EQ(out[0], 2000);
  uint32_t status = 0, play = 0;
  platDSBufferGetStatus(b, &status);
  EXPECT_EQ(status, 0u);
  platDSBufferGetCurrentPosition(d, &play, nullptr);
  EXPECT_EQ(play, 10u);
  EXPECT_EQ(platDSBufferCount(ds_), 2);
  platDSBufferRelease(b);  // the duplicate keeps the data alive
  platDSBufferPlay(d, 0);
  EXPECT_EQ(mix(1)[0], 2000);
}

TEST_F(DSound, ALostBufferRefusesLockAndPlayUntilRestoredAndKeepsItsContents) {
  PlatDSBuffer* b = make(10, 3000);
  platDSBufferPlay(b, PLAT_DSBPLAY_LOOPING);
  // This particular result does more than fail one call: it puts the buffer into the lost state.
  // The fault is used up by the volume call, yet lock and play keep failing until the restore.
  platDSInjectFault(PlatDSOp::SetVolume, DSERR_BUFFERLOST, 1);
  EXPECT_EQ(platDSBufferSetVolume(b, -100), DSERR_BUFFERLOST);
  uint32_t status = 0;
  platDSBufferGetStatus(b, &status);
  EXPECT_EQ(status, PLAT_DSBSTATUS_BUFFERLOST);  // it stopped too
  void* p1;
  void* p2;
  uint32_t n1, n2;
  EXPECT_EQ(platDSBufferLock(b, 0, 0, &p1, &n1, &p2, &n2, PLAT_DSBLOCK_ENTIREBUFFER), DSERR_BUFFERLOST);
  EXPECT_EQ(platDSBufferPlay(b, 0), DSERR_BUFFERLOST);
  EXPECT_EQ(mix(1)[0], 0);
  platDSResetCounters();
  EXPECT_EQ(platDSBufferRestore(b), DS_OK);
  EXPECT_EQ(platDSCallCount(PlatDSOp::Restore), 1);
  EXPECT_EQ(platDSBufferPlay(b, 0), DS_OK);
  // The full 3000 also shows that the failed volume call changed nothing; at -100 it would be
  // about 2674.
  EXPECT_EQ(mix(1)[0], 3000);
}

TEST_F(DSound, InjectedFaultsFailThatManyCallsAndThenClear) {
  PlatDSBuffer* b = make(10, 0);
  platDSInjectFault(PlatDSOp::Play, DSERR_GENERIC, 2);
  EXPECT_EQ(platDSBufferPlay(b, 0), DSERR_GENERIC);
  EXPECT_EQ(platDSBufferPlay(b, 0), DSERR_GENERIC);
  EXPECT_EQ(platDSBufferPlay(b, 0), DS_OK);
  platDSInjectFault(PlatDSOp::Create, DSERR_NODRIVER, 1);
  // A pointer that is not null to begin with, so the check below proves that a failed creation
  // writes null into it.
  PlatDSound* other = reinterpret_cast<PlatDSound*>(1);
  EXPECT_EQ(platDSCreate(&other), DSERR_NODRIVER);
  EXPECT_EQ(other, nullptr);
}

}  // namespace
