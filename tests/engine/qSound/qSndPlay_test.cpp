/*
 * These tests run the playback half of the sound module against a mock-like platform device whose
 * output can be mixed on demand. The fixture writes wave files, starts the module from a
 * configuration text and loads set "M"; a test then plays sounds and reads volume, pan, frequency
 * and cursor back from the voice's buffer, or counts samples in the mix. Time moves in two
 * independent ways: mixing frames advances the buffers, while the frame time and raw clock globals
 * drive the queue and the cues through the update call. Those globals outlive a test, so their
 * values carry over unless they are put back.
 */
#include <cmath>
#include <limits>
#include <numbers>

#include "qUtil/qUtlTimer.h"
#include "sound_fixture.h"

namespace {

// A sine of `hz` at the medium quality (22050 Hz mono), `seconds` long.
std::vector<uint8_t> sineWave(double hz, double seconds) {
  // The sample count truncates towards zero; one second gives exactly 22050 samples.
  std::vector<float> s(static_cast<size_t>(22050 * seconds));
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = 0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / 22050.0));
  return wavEncode(kWavMedium, s);
}

// Fixture for the playback tests. The module is not started by the set-up alone, which lets a test
// check the calls before any set is loaded.
class Play : public SoundTest {
 protected:
  // Set "M" of the given sounds, loaded; each reads "a.wav", one second long unless given.
  void loadSet(const std::string& sounds, const std::vector<uint8_t>& a = wave(kWavMedium, 0.5f, 22050)) {
    // The wave has to be on disk before the set loads, because the load reads it.
    writeLoose("a.wav", a);
    start("M { " + sounds + " }");
    // A failing ASSERT in a helper leaves only the helper, so the test body would still go on
    // after a failed load.
    ASSERT_EQ(qSndLoadSet("M"), 1);
  }
};

// Play cursor of the voice's buffer. The tests compare it only with 0, to tell a restart from a
// voice that has moved on.
uint32_t position(QSndVoice* v) {
  uint32_t play = 0;
  platDSBufferGetCurrentPosition(v->buffer, &play, nullptr);
  return play;
}

// Current playback rate of the buffer in hertz, which is how both the frequency setting and the
// Doppler shift become visible.
uint32_t frequency(QSndVoice* v) {
  uint32_t hz = 0;
  platDSBufferGetFrequency(v->buffer, &hz);
  return hz;
}

// Counts sign changes in the left channel of interleaved stereo. Zero counts as positive, and a
// sine gives two changes a cycle, so the count divided by twice the duration estimates the pitch.
// Fewer than two frames give 0.
int zeroCrossings(const std::vector<int16_t>& stereo) {
  int n = 0;
  for (size_t i = 2; i < stereo.size(); i += 2)
    if ((stereo[i - 2] < 0) != (stereo[i] < 0)) ++n;
  return n;
}

// The scale is 1000 times the base-2 logarithm, so each halving costs 1000: 0.25 gives -2000 and
// 0.7 gives -514.6, rounded to -515. Results stay between -10000 and 0, which is why 1.5 gives 0,
// and zero, negative and NaN inputs give the floor.
TEST(SoundVolume, LinearVolumesBecomeHundredthsOfADecibel) {
  const struct {
    float linear;
    int32_t db;
  } cases[] = {{1.0f, 0},        {1.5f, 0},     {0.5f, -1000}, {0.25f, -2000},
               {0.7f, -515},     {0.1f, -3322}, {1.0f / 1024.0f, -10000},
               {0.0f, -10000},   {-1.0f, -10000}, {std::numeric_limits<float>::quiet_NaN(), -10000}};
  for (const auto& c : cases) EXPECT_EQ(qSndVolumeToDb(c.linear), c.db) << c.linear;
}

TEST_F(Play, EveryCallAnswersItsFailureWhileSoundIsOff) {
  QSndVoice stray{};
  Vec3 at{0, 0, 0};
  EXPECT_EQ(qSndPlay(nullptr, 1.0f), nullptr);
  // Calls about a voice answer -1 while sound is off, which differs from the 0 and 1 that
  // qSndSet3D gives for a voice out of or within range.
  EXPECT_EQ(qSndIsPlaying(&stray), -1);
  EXPECT_EQ(qSndStop(&stray), -1);
  EXPECT_EQ(qSndSet3D(&stray, &at, nullptr, 1), -1);
  EXPECT_EQ(qSndMute(1), 0);
  EXPECT_EQ(qSndIsMuted(), 0);
  EXPECT_EQ(qSndCapturePlaying(), nullptr);
  // Having nothing to restart counts as success, so a caller that got no snapshot can pass the
  // null straight on.
  EXPECT_EQ(qSndRestartCaptured(nullptr), 1);
  qSndUpdate(0, 1);
  qSndStopAll();
  loadSet("{ snd_a \"a.wav\" }");
  QSndSound* a = qSndFind("snd_a");
  qSndCloseDevice();
  EXPECT_EQ(qSndPlay(a, 1.0f), nullptr);
  EXPECT_EQ(qSndIsPlaying(nullptr), -1);
}

// A sound owns one primary voice and grows duplicates on demand up to QSND_MAX_DUPS, here five. An
// idle, unreserved primary is preferred, then a duplicate; with all six busy the primary is
// started over.
TEST_F(Play, SixVoicesPlayOneSoundAndASeventhPlayRestartsThePrimary) {
  loadSet("{ snd_a \"a.wav\" }", sineWave(440, 1.0));
  QSndSound* a = qSndFind("snd_a");
  std::vector<QSndVoice*> voices;
  for (int i = 0; i < 6; ++i) voices.push_back(qSndPlay(a, 1.0f));
  EXPECT_EQ(voices[0], &a->voice);
  for (int i = 1; i < 6; ++i) {
    EXPECT_EQ(voices[i], a->dups[i - 1]);
    EXPECT_TRUE(playing(voices[i]));
  }
  EXPECT_EQ(a->dup_count, QSND_MAX_DUPS);
  // Without mixing, the cursor would still be at 0 and the restart below could not be told from a
  // voice left alone.
  mix(4410);
  EXPECT_GT(position(&a->voice), 0u);
  EXPECT_EQ(qSndPlay(a, 1.0f), &a->voice);
  EXPECT_EQ(position(&a->voice), 0u);
  EXPECT_EQ(a->dup_count, QSND_MAX_DUPS);
  // Six voices plus the device's own primary buffer, which is a different thing from the sound's
  // primary voice.
  EXPECT_EQ(platDSBufferCount(qsnd.device), 1 + 6);

  // A reserved voice is passed over, even when it is idle.
  for (QSndVoice* v : voices) qSndStop(v);
  EXPECT_EQ(qSndLockVoice(&a->voice), 1);
  EXPECT_EQ(qSndLockVoice(&a->voice), 0);
  // The primary is idle but reserved, so the first duplicate is taken although it comes later in
  // the order.
  EXPECT_EQ(qSndPlay(a, 1.0f), a->dups[0]);
  EXPECT_EQ(qSndUnlockVoice(&a->voice), 1);
  EXPECT_EQ(qSndUnlockVoice(&a->voice), 0);
  EXPECT_EQ(qSndPlay(a, 1.0f), &a->voice);
}

// Volume falls by 600 for each further multiple of the minimum distance: at 256 with a minimum of
// 64 it is (256 / 64 - 1) x -600 = -1800. Beyond the maximum a one-shot sound is refused, while a
// looped one starts silent so that it can fade in later.
TEST_F(Play, DistanceAttenuatesAndSilencesBeyondTheRange) {
  loadSet(
      "  { near \"a.wav\" RANGE { 64.0 512.0 } }"
      "  { looped \"a.wav\" LOOPED RANGE { 64.0 512.0 } }"
      "  { plain \"a.wav\" \"3D\" }"
      "  { zero \"a.wav\" RANGE { 0.0 100.0 } }");
  listenAt({0, 0, 0});
  // Computed distances are approximate, which the cases allow for. Both inexact values equal one
  // averaging step from 512: (512 + 400 x 400 / 512) / 2 = 412.25, and likewise 520 becomes
  // 520.0625. The powers of two come out exact.
  const struct {
    const char* name;
    float distance;
    bool starts;
    int32_t volume;
  } cases[] = {
      {"near", 0.0f, true, 0},       {"near", 64.0f, true, 0},        {"near", 256.0f, true, -1800},
      {"near", 512.0f, true, -4200}, {"near", 520.0f, false, -10000},  // computed 520.0625
      {"looped", 520.0f, true, -10000},                                // starts silent
      {"plain", 400.0f, false, -10000},                                // computed 412.25
      {"plain", 256.0f, true, -2472},                                  // (256 / 50 - 1) x -600
      {"zero", 10.0f, true, -10000},                                   // a minimum of 0 cannot divide
      {"zero", 0.0f, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " at " << c.distance);
    QSndSound* s = qSndFind(c.name);
    Vec3 at{0, 0, -c.distance};
    QSndVoice* v = qSndPlay3D(s, &at, 1.0f, nullptr);
    EXPECT_EQ(v != nullptr, c.starts);
    // Read from the primary and not from v, because v is null when the start is refused; the
    // silent volume is set on the buffer even then.
    EXPECT_EQ(bufferVolume(&s->voice), c.volume);
    if (v) {
      EXPECT_TRUE(playing(v));
      // Frees the primary for the next case of the same sound. Left playing, it would push that
      // case onto a duplicate and the volume check would read the wrong buffer.
      qSndStop(v);
    }
  }
  // The looped sound becomes audible when it comes into range.
  QSndSound* looped = qSndFind("looped");
  Vec3 far{0, 0, -600}, inside{0, 0, -128};
  QSndVoice* v = qSndPlay3D(looped, &far, 1.0f, nullptr);
  ASSERT_NE(v, nullptr);
  // The result tells whether the voice is within range: 0 at 600, past the maximum of 512, and 1
  // at 128, where the volume is (128 / 64 - 1) x -600.
  EXPECT_EQ(qSndSet3D(v, &far, nullptr, 0), 0);
  EXPECT_EQ(qSndSet3D(v, &inside, nullptr, 0), 1);
  EXPECT_EQ(bufferVolume(v), -600);
  // Moved by the listener alone.
  listenAt({0, 0, -128});
  // A null position keeps the one the voice already has, at z -128. The listener now stands on the
  // same spot, so the attenuation is gone.
  EXPECT_EQ(qSndSet3D(v, nullptr, nullptr, 0), 1);
  EXPECT_EQ(bufferVolume(v), 0);
}

TEST_F(Play, PanFollowsTheListenersRightHand) {
  loadSet("{ s \"a.wav\" \"3D\" } { flat \"a.wav\" }");
  QSndSound* s = qSndFind("s");
  Vec3 right{256, 0, 0};
  // Never told where the listener is: plain volume, centre pan.
  QSndVoice* v = qSndPlay3D(s, &right, 0.5f, nullptr);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(bufferVolume(v), -1000);
  EXPECT_EQ(bufferPan(v), 0);
  listenAt({0, 0, 0});
  // Only the sideways part of the direction pans. A source straight ahead or straight above stays
  // in the centre, and one fully to a side reaches 1600 either way.
  const struct {
    Vec3 at;
    int32_t pan;
  } cases[] = {{{256, 0, 0}, 1600}, {{-256, 0, 0}, -1600}, {{0, 0, -256}, 0}, {{0, 256, 0}, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(qSndSet3D(v, &c.at, nullptr, 0), 1);
    EXPECT_EQ(bufferPan(v), c.pan) << c.at.x << " " << c.at.y << " " << c.at.z;
  }
  // A flat play of the same voice is centred again.
  qSndStop(v);
  EXPECT_EQ(qSndPlay(s, 1.0f), v);
  EXPECT_EQ(bufferPan(v), 0);
}

TEST_F(Play, ASoundWithoutPanControlStillGetsItsVolume) {
  loadSet("{ flat \"a.wav\" VOLUME 0.5 }");
  listenAt({0, 0, 0});
  QSndSound* flat = qSndFind("flat");
  Vec3 at{300, 0, 0};
  // The position is ignored for a sound that is not 3D, so the volume is just the sound's own 0.5
  // times the 1.0 asked for.
  QSndVoice* v = qSndPlay3D(flat, &at, 1.0f, nullptr);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(bufferVolume(v), -1000);
  EXPECT_EQ(v->positioned, 0);
  qSndSetMasterVolume(0.5f);
  EXPECT_EQ(qSndSetVolume(v, 0.5f), 1);  // the sound's own VOLUME does not enter
  // Master 0.5 times voice 0.5 is 0.25, hence -2000. Had the sound's own 0.5 entered too, it would
  // be -3000.
  EXPECT_EQ(bufferVolume(v), -2000);
  // A position for a sound that is not 3D changes nothing, not even a
  // volume the buffer has not been given yet.
  v->volume = -3000;
  EXPECT_EQ(qSndSet3D(v, &at, nullptr, 1), 1);
  EXPECT_EQ(bufferVolume(v), -2000);
  EXPECT_EQ(v->positioned, 0);
  EXPECT_EQ(qSndSetFrequency(v, 0.5f), 0);  // no frequency control: a named device error
}

TEST_F(Play, FrequencySpansTheSoundsRangeAndDopplerIsClamped) {
  loadSet("{ s \"a.wav\" FREQUENCY RANGE { 10.0 1000.0 } }");
  QSndSound* s = qSndFind("s");
  listenAt({0, 0, 0});
  Vec3 at{0, 0, -64};  // a power of four away: the distance is exact
  QSndVoice* v = qSndPlay3D(s, &at, 1.0f, nullptr);
  ASSERT_NE(v, nullptr);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The setting maps 0 to 1 linearly onto 20000 to 90000 Hz, so 0.5 gives 20000 + 0.5 x 70000 =
  // 55000. Values outside are clamped, and NaN lands on the lower end.
  const struct {
    float x;
    uint32_t hz;
  } spans[] = {{0.5f, 55000}, {2.0f, 90000}, {-1.0f, 20000}, {nan, 20000}};
  for (const auto& c : spans) {
    EXPECT_EQ(qSndSetFrequency(v, c.x), 1);
    EXPECT_EQ(frequency(v), c.hz) << c.x;
  }
  // The base rate is scaled by 1 - speed / 345 and then held between 100 and 100000 Hz. At 172.5
  // the factor is 0.5; at 690 it is -1, which clamps to 100; approaching at 2000 from 90000 Hz it
  // is about 6.8, which clamps to 100000.
  const struct {
    float base;  // of the frequency range
    float speed;  // away from the listener, world units per second
    uint32_t hz;
  } shifts[] = {
      {0.0f, 0.0f, 20000},
      {0.0f, 172.5f, 10000},     // half the speed of sound away: half the pitch
      {0.0f, 690.0f, 100},       // receding faster than sound: as low as it goes
      {1.0f, -2000.0f, 100000},  // approaching fast: as high as it goes
  };
  for (const auto& c : shifts) {
    // The base is set again for each case, and the shift is taken from that base and not from the
    // rate left by the case before.
    qSndSetFrequency(v, c.base);
    Vec3 velocity{0, 0, -c.speed};
    EXPECT_EQ(qSndSet3D(v, &at, &velocity, 1), 1);
    EXPECT_NEAR(frequency(v), c.hz, 1) << c.speed;
  }
  // A position that is not a number is nowhere audible.
  Vec3 lost{nan, 0, 0};
  EXPECT_EQ(qSndSet3D(v, &lost, nullptr, 1), 0);
  EXPECT_EQ(bufferVolume(v), -10000);
  // Without a speed of sound there is no shift, rather than a division by zero.
  qSndSetSpeedOfSound(0.0f);
  qSndSetFrequency(v, 0.0f);
  Vec3 away{0, 0, -100};
  EXPECT_EQ(qSndSet3D(v, &at, &away, 1), 1);
  EXPECT_EQ(frequency(v), 20000u);
}

TEST_F(Play, InTheMixASourceOnTheRightIsLouderThereAndARecedingOneIsLower) {
  // The pitch of 441 Hz fits a whole number of cycles into the second, so the loop joins without a
  // click that could add crossings.
  loadSet("{ s \"a.wav\" FREQUENCY LOOPED RANGE { 50.0 1000.0 } }", sineWave(441, 1.0));
  QSndSound* s = qSndFind("s");
  listenAt({0, 0, 0});
  Vec3 right{100, 0, 0};
  QSndVoice* v = qSndPlay3D(s, &right, 1.0f, nullptr);
  ASSERT_NE(v, nullptr);
  std::vector<int16_t> out = mix(4410);
  // Samples are interleaved, left at even indexes and right at odd ones; the sums of magnitudes
  // stand in for loudness.
  double left = 0, right_sum = 0;
  for (size_t i = 0; i < out.size(); i += 2) {
    left += std::abs(out[i]);
    right_sum += std::abs(out[i + 1]);
  }
  // A pan of 1600 is 16 dB, an amplitude ratio of about 6.3, so a factor of 4 leaves room for
  // rounding.
  EXPECT_GT(right_sum, 4 * left);  // 16 dB

  Vec3 ahead{0, 0, -64};
  Vec3 still{0, 0, 0}, away{0, 0, -100};
  qSndSet3D(v, &ahead, &still, 1);
  // 8820 frames are 0.2 s at 44100 Hz, which holds 88.2 cycles and so about 176 crossings.
  int stationary = zeroCrossings(mix(8820));
  qSndSet3D(v, &ahead, &away, 1);
  int receding = zeroCrossings(mix(8820));
  EXPECT_NEAR(stationary, 2 * 441 * 8820 / 44100, 2);
  // Receding at 100 against a speed of sound of 345 lowers the pitch by 29 percent, from about 176
  // crossings to about 125.
  EXPECT_NEAR(receding, stationary * (1.0 - 100.0 / 345.0), 3);
}

TEST_F(Play, QueuedRequestsPlayNewestFirstHalfASecondApartAndStaleOnesDrop) {
  writeLoose("a.wav", wave(kWavMedium, 0.5f, 4410));  // 0.2 s
  const struct {
    float delay;  // of the older request
    bool older_plays;
  } cases[] = {{4.0f, true}, {0.5f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.delay);
    // Each case needs a fresh module, because the delay is read from the configuration. The wave
    // was written once before the loop and stays on disk across the restart.
    TearDown();
    SetUp();
    start("M { { older \"a.wav\" QUEUE { " + std::to_string(c.delay) +
          " } } { newer \"a.wav\" QUEUE { } } }");
    qSndLoadSet("M");
    QSndSound* older = qSndFind("older");
    QSndSound* newer = qSndFind("newer");
    // An eighth of a second is exact in binary, so the sums of frame times below hit 0.5 exactly.
    qutl_frame_time = 0.125f;
    // A queued sound has no voice yet when it is asked for, so a null result here is not a
    // failure.
    EXPECT_EQ(qSndPlay(older, 1.0f), nullptr);
    EXPECT_EQ(qSndPlay(newer, 1.0f), nullptr);
    EXPECT_EQ(qListCount(qsnd.queue), 2);
    qSndUpdate(0, 0);  // the queue is off
    EXPECT_FALSE(playing(&newer->voice));
    qSndUpdate(0, 1);
    EXPECT_TRUE(playing(&newer->voice));
    EXPECT_FALSE(playing(&older->voice));
    EXPECT_EQ(qsnd.queued_voice, &newer->voice);
    // Exactly the 0.2 s the sound lasts, so the voice runs out in the device before the module
    // looks at it again.
    mix(44100 / 5);
    EXPECT_FALSE(playing(&newer->voice));
    for (int frame = 0; frame < 4; ++frame) {  // the ending is noticed, then 0.375 s of quiet
      qSndUpdate(0, 1);
      EXPECT_FALSE(playing(&older->voice)) << frame;
    }
    // This frame brings the quiet to 4 x 0.125 = 0.5 s. The older request has by now waited longer
    // than 0.5 s, so the second case drops it, while a delay of 4 s keeps it alive. The queue ends
    // empty either way.
    qSndUpdate(0, 1);
    EXPECT_EQ(playing(&older->voice), c.older_plays);
    EXPECT_EQ(qListCount(qsnd.queue), 0);
  }
  // After a stop of everything the queue takes requests again.
  QSndSound* newer = qSndFind("newer");
  qSndPlay(newer, 1.0f);
  qSndStopAll();
  EXPECT_EQ(qListCount(qsnd.queue), 0);
  EXPECT_EQ(qsnd.queued_voice, nullptr);
  qSndPlay(newer, 1.0f);
  // One update is enough: the stop also cleared the wait between queued sounds.
  qSndUpdate(0, 1);
  EXPECT_TRUE(playing(&newer->voice));
}

TEST_F(Play, AQueuedSoundThatLoopsIsReportedAndQueued) {
  loadSet("{ q \"a.wav\" QUEUE { } LOOPED }", wave());
  int reports = qErrReportCount();
  EXPECT_EQ(qSndPlay(qSndFind("q"), 1.0f), nullptr);
  // The report is a warning only; the request joins the queue all the same.
  EXPECT_EQ(qErrReportCount(), reports + 1);
  EXPECT_EQ(qListCount(qsnd.queue), 1);
}

TEST_F(Play, TheMuteIsCountedAndNeverBelowZero) {
  QSetting* setting = qAppAddSetting("MuteSound", QSETTING_INT, 4, QSETTING_TRANSIENT);
  loadSet("{ a \"a.wav\" LOOPED }");
  QSndVoice* v = qSndPlay(qSndFind("a"), 0.5f);
  EXPECT_EQ(qSndMute(1), 0);
  EXPECT_EQ(qSndMute(1), 1);
  // The result is the muted state before the call and not the count: two mutes are outstanding
  // here, yet it is 1. The first unmute leaves one, so sound stays silent.
  EXPECT_EQ(qSndMute(0), 1);
  EXPECT_EQ(qSndIsMuted(), 1);
  EXPECT_EQ(setting->value.i, 1);
  EXPECT_EQ(bufferVolume(v), -10000);
  EXPECT_EQ(bufferVolume(qSndPlay(qSndFind("a"), 1.0f)), -10000);  // starts muted too
  EXPECT_EQ(qSndMute(0), 1);
  EXPECT_EQ(qSndIsMuted(), 0);
  EXPECT_EQ(setting->value.i, 0);
  // The voice kept its own 0.5 while muted, and the last unmute brings that back instead of full
  // volume.
  EXPECT_EQ(bufferVolume(v), -1000);
  // An unmute too many does not use up the next mute.
  EXPECT_EQ(qSndMute(0), 0);
  EXPECT_EQ(qSndMute(1), 0);
  EXPECT_EQ(qSndIsMuted(), 1);
}

TEST_F(Play, ResumeRestartsEachCapturedVoiceOnceWithTheMasterVolumesChange) {
  loadSet("{ loud \"a.wav\" LOOPED } { half \"a.wav\" } { idle \"a.wav\" }");
  QSndSound* loud = qSndFind("loud");
  QSndVoice* l1 = qSndPlay(loud, 1.0f);
  QSndVoice* l2 = qSndPlay(loud, 1.0f);
  QSndVoice* h = qSndPlay(qSndFind("half"), 0.5f);
  QSndVoice* idle = qSndPlay(qSndFind("idle"), 1.0f);
  // Stopped before the capture, so the snapshot does not hold it and the restart must leave it
  // silent.
  qSndStop(idle);
  // Moves the cursors off 0, so that the check below shows a restart from the beginning and not a
  // resume in place.
  mix(4410);
  QSndSnapshot* snap = qSndCapturePlaying();
  ASSERT_NE(snap, nullptr);
  EXPECT_EQ(qSndStopCaptured(snap), 1);
  for (QSndVoice* v : {l1, l2, h}) EXPECT_FALSE(playing(v));
  qSndSetMasterVolume(0.5f);
  EXPECT_EQ(qSndRestartCaptured(snap), 1);
  EXPECT_EQ(qSndFreeCaptured(snap), 1);
  for (QSndVoice* v : {l1, l2, h}) {
    EXPECT_TRUE(playing(v));
    EXPECT_EQ(position(v), 0u);
  }
  EXPECT_EQ(bufferVolume(l1), -1000);
  EXPECT_EQ(bufferVolume(l2), -1000);
  // Its own 0.5 times the new master of 0.5 gives 0.25, so the master's change is added to the
  // volume the voice had.
  EXPECT_EQ(bufferVolume(h), -2000);
  EXPECT_FALSE(playing(idle));
  EXPECT_EQ(qSndFreeCaptured(nullptr), 1);
}

TEST_F(Play, ASnapshotOutlivesTheVoicesItCaptured) {
  loadSet("{ a \"a.wav\" }");
  QSndSound* a = qSndFind("a");
  qSndPlay(a, 1.0f);
  qSndPlay(a, 1.0f);
  QSndSnapshot* snap = qSndCapturePlaying();
  qSndStopCaptured(snap);
  qSndUnloadSet("M");
  // The captured voices have no buffers now; they are skipped and the call still succeeds. The
  // pointer a remains usable, since unloading empties the sound but keeps its entry in the set.
  EXPECT_EQ(qSndRestartCaptured(snap), 1);
  qSndLoadSet("M");
  EXPECT_EQ(qSndRestartCaptured(snap), 1);  // the primary again; the duplicate is gone
  EXPECT_TRUE(playing(&a->voice));
  qSndCloseDevice();
  EXPECT_EQ(qSndStopCaptured(snap), 1);
  configSets("M { { a \"a.wav\" } }");
  ASSERT_EQ(qSndLoadConfig(nullptr, "sounds.qrd"), 1);
  qSndLoadSet("M");
  EXPECT_EQ(qSndRestartCaptured(snap), 1);  // every set was freed: nothing to restart
  // Looked up afresh, because closing the device freed the old entry that a pointed to.
  EXPECT_FALSE(playing(&qSndFind("a")->voice));
  qSndFreeCaptured(snap);
}

TEST_F(Play, CuesFireInOrderAgainstTheRawClock) {
  std::vector<float> samples(22050, 0.25f);
  // Cue points are sample positions: 0 and 11025 become 0 and 0.5 s, and the length of 1 s is
  // added as the last cue.
  loadSet("{ a \"a.wav\" }", wavEncode(kWavMedium, samples, {0, 11025}));
  QSndSound* a = qSndFind("a");
  // Static, because the callback is a plain function pointer and its lambda cannot capture a
  // local. It is cleared since it keeps its contents if the test runs again.
  static std::vector<int> fired;
  fired.clear();
  a->cue_callback = [](int cue, QSndSound*) { fired.push_back(cue); };
  // Cue times count from the raw clock at the start of play, so with a start at 10.0 they fall due
  // at 10.0, 10.5 and 11.0. Nothing is mixed here: the device's cursor plays no part.
  qutl_raw_total_time = 10.0f;
  QSndVoice* v = qSndPlay(a, 1.0f);
  qSndUpdate(0, 0);
  EXPECT_EQ(fired, std::vector<int>({0}));
  qutl_raw_total_time = 10.4f;
  qSndUpdate(0, 0);
  EXPECT_EQ(fired.size(), 1u);
  qutl_raw_total_time = 10.5f;
  qSndUpdate(0, 0);
  qutl_raw_total_time = 11.0f;
  qSndUpdate(0, 0);
  qSndUpdate(0, 0);
  EXPECT_EQ(fired, std::vector<int>({0, 1, 2}));  // the last cue is the end
  EXPECT_EQ(qsnd.cue_sound, nullptr);
  qSndPlay(a, 1.0f);
  qSndStop(v);  // stopping the tracked sound ends the tracking
  EXPECT_EQ(qsnd.cue_sound, nullptr);
  // The clock is global, so it is put back for the tests that follow.
  qutl_raw_total_time = 0.0f;
}

TEST_F(Play, AnOddLengthDataChunkPlaysItsWholeFramesOnly) {
  std::vector<uint8_t> chunks;
  wavAppendChunk(chunks, "fmt ", wavFormatBody(kWavMedium));
  // 101 bytes of 16-bit mono hold 50 whole frames and one byte over, which the buffer leaves out.
  // Two bytes of 0x10 read as the sample 0x1010.
  std::vector<uint8_t> data(101, 0x10);
  wavAppendChunk(chunks, "data", data);
  loadSet("{ a \"a.wav\" }", wavWrap(chunks));
  QSndSound* a = qSndFind("a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(platDSBufferBytes(a->voice.buffer), 100u);
  QSndVoice* v = qSndPlay(a, 1.0f);
  std::vector<int16_t> out = mix(120);
  EXPECT_EQ(out[2 * 99], 0x1010);
  EXPECT_EQ(out[2 * 100], 0);  // 50 frames at half the mix rate
  EXPECT_FALSE(playing(v));
}

}  // namespace
