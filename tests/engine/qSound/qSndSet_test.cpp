/*
 * These tests cover how a sound set gets its waves and gives them up again. Each writes archives
 * or loose files, starts the module with a configuration text, loads a set by name and inspects
 * the sounds found and the buffers on the device. Sounds are found only while loaded, and a set
 * counts as loaded even when some or all of its waves failed. The number of device buffers serves
 * as the leak check, with 1 meaning that only the device's own primary is left.
 */
#include <cstring>

#include "sound_fixture.h"

namespace {

using Sets = SoundTest;

// The quality of the wave a sound's buffer was made from tells which archive served it.
uint32_t bufferRate(const char* name) {
  // High, medium and low waves run at 44100, 22050 and 11025 Hz. A sound that is not loaded gives
  // 0, which matches no real rate.
  QSndSound* s = qSndFind(name);
  return s ? platDSBufferFormat(s->voice.buffer).samples_per_sec : 0;
}

// Stores the detail level in the application setting, where 0 prefers high, 1 medium and 2 low.
void setLod(int lod) { qAppAddSetting("SoundLOD", QSETTING_INT, 4, QSETTING_TRANSIENT)->value.i = lod; }

TEST_F(Sets, ArchivesAreTriedFromTheDetailLevelsOwnOnwards) {
  // The search starts at the level's own archive, goes on to lower quality and then wraps round to
  // the highest.
  const struct {
    int lod;
    bool high, med, low;
    uint32_t rate;  // 0: nothing loads
  } cases[] = {
      {1, true, false, false, 44100},  // M, L, then H
      {1, true, false, true, 11025},   // L before H
      {0, true, true, true, 44100},
      {2, false, true, false, 22050},  // L, H, then M
      {5, true, false, true, 11025},   // beyond the levels: the lowest first
      {0, false, false, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "lod " << c.lod << " H" << c.high << " M" << c.med << " L" << c.low);
    TearDown();
    SetUp();
    // Archives written by the previous case stay on disk across the restart and would answer for a
    // level this case leaves out. Removing a file that does not exist does no harm.
    std::remove(path("soundsH.qbd").c_str());
    std::remove(path("soundsM.qbd").c_str());
    std::remove(path("soundsL.qbd").c_str());
    if (c.high) writeArchive(path("soundsH.qbd"), {{"a.wav", wave(kWavHigh)}});
    if (c.med) writeArchive(path("soundsM.qbd"), {{"a.wav", wave(kWavMedium)}});
    if (c.low) writeArchive(path("soundsL.qbd"), {{"a.wav", wave(kWavLow)}});
    setLod(c.lod);
    start("MENU { { snd_a \"a.wav\" } }");
    EXPECT_EQ(qSndLoadSet("MENU"), 1);
    EXPECT_EQ(bufferRate("snd_a"), c.rate);
    // The set is marked loaded even in the case where no archive exists and its only sound stayed
    // empty.
    EXPECT_EQ(qSndFindSet("MENU")->loaded, 1);
  }
}

TEST_F(Sets, SoundsMissingFromTheArchiveComeFromLooseFilesOrStayUnloaded) {
  writeArchive(path("soundsH.qbd"), {{"a.wav", wave(kWavHigh)}});
  writeLoose("a.wav", wave(kWavLow));
  writeLoose("b.wav", wave(kWavLow));
  start("MENU { { snd_a \"a.wav\" } { snd_b \"b.wav\" } { snd_c \"c.wav\" } }");
  EXPECT_EQ(qSndLoadSet("MENU"), 1);
  EXPECT_EQ(bufferRate("snd_a"), 44100u);  // the archive wins over the loose file
  EXPECT_EQ(bufferRate("snd_b"), 11025u);
  EXPECT_EQ(qSndFind("snd_c"), nullptr);
  // Reached by its index in the set, because a lookup by name passes over sounds that are not
  // loaded.
  EXPECT_EQ(sound("MENU", 2)->flags & QSND_LOADED, 0u);
  EXPECT_EQ(qSndFindSet("MENU")->loaded, 1);
}

TEST_F(Sets, WithArchivesSwitchedOffOnlyLooseFilesAreRead) {
  writeArchive(path("soundsH.qbd"), {{"a.wav", wave(kWavHigh)}, {"b.wav", wave(kWavHigh)}});
  writeLoose("a.wav", wave(kWavLow));
  start("MENU { { snd_a \"a.wav\" } { snd_b \"b.wav\" } }");
  qSndSetUseArchives(0);
  EXPECT_EQ(qSndLoadSet("MENU"), 1);
  EXPECT_EQ(bufferRate("snd_a"), 11025u);
  // The sound exists only in the archive, so with archives off it has no source.
  EXPECT_EQ(qSndFind("snd_b"), nullptr);
}

TEST_F(Sets, LoadAndUnloadFollowTheSetsLoadedFlag) {
  writeLoose("a.wav", wave());
  start("MENU { { snd_a \"a.wav\" } } OTHER { }");
  // A result of 0 means nothing was done: the set is unknown, not loaded yet, or, further down,
  // loaded already.
  EXPECT_EQ(qSndLoadSet("NOPE"), 0);
  EXPECT_EQ(qSndUnloadSet("MENU"), 0);
  EXPECT_EQ(qSndFind("snd_a"), nullptr);
  ASSERT_EQ(qSndLoadSet("MENU"), 1);
  QSndSound* a = qSndFind("snd_a");
  ASSERT_NE(a, nullptr);
  PlatDSBuffer* buffer = a->voice.buffer;
  EXPECT_EQ(qSndLoadSet("MENU"), 0);
  EXPECT_EQ(a->voice.buffer, buffer);  // unchanged
  EXPECT_EQ(qSndUnloadSet("MENU"), 1);
  EXPECT_EQ(qSndFind("snd_a"), nullptr);
  // The entry itself survives the unload with its buffer gone, which is what allows the set to be
  // loaded again.
  EXPECT_EQ(a->voice.buffer, nullptr);
  EXPECT_EQ(platDSBufferCount(qsnd.device), 1);  // the primary alone
  EXPECT_EQ(qSndLoadSet("MENU"), 1);
  EXPECT_NE(qSndFind("snd_a"), nullptr);
}

TEST_F(Sets, TheEarlierSetWinsASharedNameWhileBothAreLoaded) {
  writeLoose("a.wav", wave(kWavLow));
  writeLoose("b.wav", wave(kWavHigh));
  start("ONE { { snd_x \"a.wav\" } } TWO { { snd_x \"b.wav\" } }");
  // Loaded in the opposite order to the configuration, to show that the place in the configuration
  // decides and not the time of loading.
  qSndLoadSet("TWO");
  EXPECT_EQ(bufferRate("snd_x"), 44100u);
  qSndLoadSet("ONE");
  EXPECT_EQ(bufferRate("snd_x"), 11025u);
  qSndUnloadSet("ONE");
  EXPECT_EQ(bufferRate("snd_x"), 44100u);
}

TEST_F(Sets, FindIsExactAndAnswersNothingWhileTheDeviceIsClosed) {
  writeLoose("a.wav", wave());
  start("MENU { { snd_a \"a.wav\" } }");
  qSndLoadSet("MENU");
  EXPECT_NE(qSndFind("snd_a"), nullptr);
  EXPECT_EQ(qSndFind("SND_A"), nullptr);
  EXPECT_EQ(qSndFind(nullptr), nullptr);
  EXPECT_EQ(qSndFindSet("menu"), nullptr);
  qSndCloseDevice();
  EXPECT_EQ(qSndFind("snd_a"), nullptr);
}

TEST_F(Sets, TheBufferGetsTheControlsItsFlagsAskForAndTheWholeDataChunk) {
  writeLoose("a.wav", wave(kWavMedium, 0.5f, 300));
  start(
      "M {"
      "  { plain \"a.wav\" }"
      "  { pos \"a.wav\" \"3D\" FREQUENCY }"
      "  { soft \"a.wav\" PURGEABLE HARDWARE }"
      "  { hard \"a.wav\" HARDWARE }"
      "}");
  qSndLoadSet("M");
  // Every buffer here carries 0x80. HARDWARE alone adds 0x2, but together with PURGEABLE the
  // result is 0x8 instead, so PURGEABLE takes precedence.
  const struct {
    const char* name;
    uint32_t flags;
  } cases[] = {{"plain", 0x80}, {"pos", 0xC0 | 0x20}, {"soft", 0x80 | 0x8}, {"hard", 0x80 | 0x2}};
  std::vector<uint8_t> file = wave(kWavMedium, 0.5f, 300);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QSndSound* s = qSndFind(c.name);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(platDSBufferFlags(s->voice.buffer), c.flags);
    // 300 samples of 16-bit mono make 600 bytes.
    ASSERT_EQ(platDSBufferBytes(s->voice.buffer), 600u);
    void* p1;
    void* p2;
    uint32_t n1, n2;
    // With the entire-buffer flag the offset and size of 0 are ignored, and the first region
    // covers the whole buffer.
    ASSERT_EQ(platDSBufferLock(s->voice.buffer, 0, 0, &p1, &n1, &p2, &n2, PLAT_DSBLOCK_ENTIREBUFFER), DS_OK);
    // 12 bytes of RIFF header, 24 of format chunk, 8 of data chunk header.
    EXPECT_EQ(std::memcmp(p1, file.data() + 44, 600), 0);
    platDSBufferUnlock(s->voice.buffer, p1, n1, p2, n2);
    EXPECT_EQ(s->cue_count, 0);
    EXPECT_EQ(s->cue_times, nullptr);
  }
}

TEST_F(Sets, CuePointsBecomeSecondsWithTheLengthLast) {
  std::vector<float> samples(44100, 0.0f);  // 2 s at 22050 Hz
  writeLoose("cue.wav", wavEncode(kWavMedium, samples, {0, 11025, 22050}));
  start("M { { cued \"cue.wav\" } }");
  qSndLoadSet("M");
  QSndSound* s = qSndFind("cued");
  ASSERT_NE(s, nullptr);
  // Three cue points from the file plus the length of the wave, 44100 / 22050 = 2 s, as the
  // closing entry.
  ASSERT_EQ(s->cue_count, 4);
  EXPECT_EQ(s->cue_times[0], 0.0f);
  EXPECT_EQ(s->cue_times[1], 0.5f);
  EXPECT_EQ(s->cue_times[2], 1.0f);
  EXPECT_EQ(s->cue_times[3], 2.0f);
  EXPECT_EQ(s->cue_callback, nullptr);
}

TEST_F(Sets, WavesThatMakeNoBufferLeaveTheirSoundUnloadedWithAReport) {
  std::vector<uint8_t> short_fmt;
  // A format chunk of 12 bytes is shorter than the 16 a plain PCM format needs.
  wavAppendChunk(short_fmt, "fmt ", std::vector<uint8_t>(12, 1));
  wavAppendChunk(short_fmt, "data", std::vector<uint8_t>(64, 0));
  std::vector<uint8_t> cut = wave();
  // The data chunk's header now promises 10 bytes more than the file holds.
  cut.resize(cut.size() - 10);
  std::vector<uint8_t> odd_format = wave();
  // Byte 22 is the low byte of the channel count: 12 bytes of RIFF header, 8 of chunk header and 2
  // of format tag come before it.
  odd_format[22] = 3;  // three channels
  writeLoose("short.wav", wavWrap(short_fmt));
  writeLoose("cut.wav", cut);
  writeLoose("text.wav", {'h', 'e', 'l', 'l', 'o'});
  writeLoose("odd.wav", odd_format);
  writeLoose("empty.wav", {});
  start(
      "M { { s1 \"short.wav\" } { s2 \"cut.wav\" } { s3 \"text.wav\" } { s4 \"odd.wav\" } { s5 \"empty.wav\" } }");
  int reports = qErrReportCount();
  EXPECT_EQ(qSndLoadSet("M"), 1);
  // A lower bound, so the test does not insist on a separate report for each of the five files.
  EXPECT_GE(qErrReportCount(), reports + 4);
  for (const char* name : {"s1", "s2", "s3", "s4", "s5"}) EXPECT_EQ(qSndFind(name), nullptr) << name;
  EXPECT_EQ(platDSBufferCount(qsnd.device), 1);
}

TEST_F(Sets, ABufferLostAtCreationIsRestoredBeforeItIsFilled) {
  writeLoose("a.wav", wave());
  start("M { { snd_a \"a.wav\" } }");
  platDSLoseNewBuffers(1);
  // Cleared after the start, so that the count of restores covers the load alone.
  platDSResetCounters();
  qSndLoadSet("M");
  QSndSound* s = qSndFind("snd_a");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(platDSCallCount(PlatDSOp::Restore), 1);
  uint32_t status = 0;
  platDSBufferGetStatus(s->voice.buffer, &status);
  // No status bit is set: the buffer is neither lost nor playing.
  EXPECT_EQ(status, 0u);
}

TEST_F(Sets, DeviceFailuresWhileFillingABufferAreNamedAndTheSoundStaysUnloaded) {
  writeLoose("a.wav", wave());
  start("M { { snd_a \"a.wav\" } }");
  for (PlatDSOp op : {PlatDSOp::CreateBuffer, PlatDSOp::Lock, PlatDSOp::Unlock, PlatDSOp::SetPosition}) {
    SCOPED_TRACE(static_cast<int>(op));
    // A load whose only sound failed still marks the set loaded, so without this unload the next
    // load would refuse to run. On the first pass nothing is loaded and the call does nothing.
    qSndUnloadSet("M");
    platDSInjectFault(op, DSERR_BUFFERLOST, 1);
    int reports = qErrReportCount();
    EXPECT_EQ(qSndLoadSet("M"), 1);
    EXPECT_EQ(qSndFind("snd_a"), nullptr);
    EXPECT_GT(qErrReportCount(), reports);
  }
  qSndCloseDevice();  // a buffer kept from a failed fill goes with the set
}

TEST_F(Sets, ReleaseFreesDuplicatesCuesAndQualityNamesAndRefusesGroups) {
  writeLoose("a.wav", wavEncode(kWavMedium, std::vector<float>(100, 0.0f), {10}));
  start("M { { snd_a \"a.wav\" HIGH \"h.wav\" MED \"m.wav\" LOW \"l.wav\" } }");
  qSndLoadSet("M");
  QSndSound* s = qSndFind("snd_a");
  ASSERT_NE(s, nullptr);
  // The duplicate is built by hand with the module's own allocator, since the release below has to
  // free both the array and the voice.
  s->dups = static_cast<QSndVoice**>(qUtlCalloc(1, sizeof(QSndVoice*)));
  s->dups[0] = static_cast<QSndVoice*>(qUtlCalloc(1, sizeof(QSndVoice)));
  ASSERT_EQ(platDSDuplicateSoundBuffer(qsnd.device, s->voice.buffer, &s->dups[0]->buffer), DS_OK);
  s->dup_count = 1;
  // The device's primary, the sound's buffer and its duplicate.
  EXPECT_EQ(platDSBufferCount(qsnd.device), 3);
  EXPECT_EQ(qSndRelease(s), 1);
  EXPECT_EQ(platDSBufferCount(qsnd.device), 1);
  EXPECT_EQ(s->dup_count, 0);
  EXPECT_EQ(s->dups, nullptr);
  EXPECT_EQ(s->cue_times, nullptr);
  EXPECT_EQ(s->high_file, nullptr);
  EXPECT_EQ(s->flags & QSND_LOADED, 0u);
  EXPECT_EQ(qSndRelease(s), 1);  // nothing left to free
  EXPECT_EQ(qSndRelease(nullptr), 0);
  QSndSound group{};
  // A kind of 1 marks a group, which is refused with 0, the same answer as for a null sound.
  group.kind = 1;
  EXPECT_EQ(qSndRelease(&group), 0);
}

TEST_F(Sets, UnloadingASetDropsItsQueuedRequests) {
  writeLoose("a.wav", wave());
  writeLoose("b.wav", wave());
  start("M { { snd_a \"a.wav\" } } N { { snd_b \"b.wav\" } }");
  qSndLoadSet("M");
  qSndLoadSet("N");
  QSndSound* a = qSndFind("snd_a");
  QSndSound* b = qSndFind("snd_b");
  // The same sound is queued on both sides of the other set's entry, so the unload must go on past
  // its first match and keep the one in between.
  for (QSndSound* s : {a, b, a}) {
    auto* e = static_cast<QSndQueueEntry*>(qUtlCalloc(1, sizeof(QSndQueueEntry)));
    e->sound = s;
    qListPrepend(qsnd.queue, e);
  }
  a->voice.owner = a;  // as a start gives it
  qsnd.queued_voice = &a->voice;
  qSndUnloadSet("M");
  ASSERT_EQ(qListCount(qsnd.queue), 1);
  EXPECT_EQ(static_cast<QSndQueueEntry*>(qListGetAt(qsnd.queue, 0))->sound, b);
  EXPECT_EQ(qsnd.queued_voice, nullptr);
}

}  // namespace
