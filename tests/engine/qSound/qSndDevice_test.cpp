/*
 * Covers the life of the sound module and the reading of its configuration. qSndInit finds the
 * settings and succeeds once; qSndLoadConfig then opens the device, fills qsnd.sets and is refused
 * until the device is closed again. The tests write small configurations through the fixture and
 * inspect the global qsnd and its sounds directly. Entries come in two syntaxes, keyed and
 * positional, which differ in their defaults as well as their layout. Device faults are injected
 * for one call, so a later load in the same test can show recovery.
 */
#include <cmath>
#include <cstring>

#include "sound_fixture.h"

namespace {

using Device = SoundTest;

TEST_F(Device, ASecondInitReturns0AndKeepsTheFirstState) {
  int32_t* lod = nullptr;
  ASSERT_EQ(qSndInit(nullptr), 1);
  lod = qsnd.detail_level;
  QList* queue = qsnd.queue;
  // The second window differs from the first, so an overwritten state would show 0x10 instead of
  // null.
  EXPECT_EQ(qSndInit(reinterpret_cast<PlatWindow*>(0x10)), 0);
  EXPECT_EQ(qsnd.detail_level, lod);
  EXPECT_EQ(qsnd.queue, queue);
  EXPECT_EQ(qsnd.window, nullptr);
}

TEST_F(Device, WithoutSettingsTheModuleUsesItsOwnHighDetailUnmutedFullVolume) {
  ASSERT_EQ(qSndInit(nullptr), 1);
  // The setting pointers can be followed even when no settings are registered, because they then
  // lead to values held by the module. Setting the master volume writes through the same pointer.
  EXPECT_EQ(*qsnd.detail_level, 0);
  EXPECT_EQ(*qsnd.mute_setting, 0);
  EXPECT_EQ(qsnd.mute_count, 0);
  EXPECT_EQ(*qsnd.master_volume, 1.0f);
  EXPECT_EQ(qSndSetMasterVolume(0.25f), 0.25f);
  EXPECT_EQ(*qsnd.master_volume, 0.25f);
}

TEST_F(Device, TheSettingsValuesAreReadAndWrittenInPlace) {
  // Settings must exist before qSndInit, which takes pointers to their values. The mute count
  // starts from MuteSound, so a value of 1 begins muted.
  qAppAddSetting("SoundLOD", QSETTING_INT, 4, QSETTING_TRANSIENT)->value.i = 2;
  qAppAddSetting("MuteSound", QSETTING_INT, 4, QSETTING_TRANSIENT)->value.i = 1;
  QSetting* volume = qAppAddSetting("SoundVolume", QSETTING_FLOAT, 4, QSETTING_TRANSIENT);
  volume->value.f = 0.75f;
  ASSERT_EQ(qSndInit(nullptr), 1);
  EXPECT_EQ(*qsnd.detail_level, 2);
  EXPECT_EQ(qsnd.mute_count, 1);
  EXPECT_EQ(*qsnd.master_volume, 0.75f);
  // The write lands in the setting itself, so there is no second copy of the volume to keep in
  // step.
  qSndSetMasterVolume(0.5f);
  EXPECT_EQ(volume->value.f, 0.5f);
}

TEST_F(Device, LoadConfigIsRefusedBeforeInitAndOnAnOpenDevice) {
  configSets("MENU { { snd_a \"a.wav\" } }");
  EXPECT_EQ(qSndLoadConfig(nullptr, "sounds.qrd"), 0);
  EXPECT_EQ(qsnd.device, nullptr);
  ASSERT_EQ(qSndInit(nullptr), 1);
  ASSERT_EQ(qSndLoadConfig(nullptr, "sounds.qrd"), 1);
  // Refusing the second load keeps the sets from being read in twice. Closing the device empties
  // them, and after that a load is accepted again.
  EXPECT_EQ(qSndLoadConfig(nullptr, "sounds.qrd"), 0);
  EXPECT_EQ(qsnd.sets.size(), 1u);  // nothing read twice
  EXPECT_EQ(qSndCloseDevice(), 1);
  EXPECT_EQ(qSndCloseDevice(), 0);
  EXPECT_TRUE(qsnd.sets.empty());
  EXPECT_EQ(qSndLoadConfig(nullptr, "sounds.qrd"), 1);
  EXPECT_EQ(qsnd.sets.size(), 1u);
}

TEST_F(Device, AMissingConfigurationIsReportedAndLeavesTheDeviceOpen) {
  ASSERT_EQ(qSndInit(nullptr), 1);
  int reports = qErrReportCount();
  // The file is looked for after the device has opened. Unlike a failing device step, a missing
  // file therefore leaves the device open, and even a good configuration is refused until it is
  // closed.
  EXPECT_EQ(qSndLoadConfig(nullptr, "nothere.qrd"), 0);
  EXPECT_GT(qErrReportCount(), reports);
  EXPECT_EQ(qsnd.device_open, 1);
  EXPECT_NE(qsnd.device, nullptr);
  EXPECT_TRUE(qsnd.sets.empty());
  configSets("MENU { }");
  EXPECT_EQ(qSndLoadConfig(nullptr, "sounds.qrd"), 0);  // refused until the device closes
  qSndCloseDevice();
  EXPECT_EQ(qSndLoadConfig(nullptr, "sounds.qrd"), 1);
}

TEST_F(Device, EachFailingDeviceStepIsNamedAndLeavesSoundOff) {
  // Each row fails a different step of opening the device. Whatever the earlier steps made has to
  // be undone, since the device must be null again and the next row starts from a closed one.
  const struct {
    PlatDSOp op;
    int32_t code;
  } cases[] = {{PlatDSOp::Create, DSERR_NODRIVER},
               {PlatDSOp::Cooperative, DSERR_PRIOLEVELNEEDED},
               {PlatDSOp::GetCaps, DSERR_GENERIC},
               {PlatDSOp::CreateBuffer, DSERR_OUTOFMEMORY}};
  ASSERT_EQ(qSndInit(nullptr), 1);
  configSets("MENU { { snd_a \"a.wav\" } }");
  for (const auto& c : cases) {
    SCOPED_TRACE(platDSResultName(c.code));
    platDSInjectFault(c.op, c.code, 1);
    int reports = qErrReportCount();
    EXPECT_EQ(qSndLoadConfig(nullptr, "sounds.qrd"), 0);
    // One failure gives one report, so the error is not repeated on its way up.
    EXPECT_EQ(qErrReportCount(), reports + 1);
    EXPECT_EQ(qsnd.device_open, 0);
    EXPECT_EQ(qsnd.device, nullptr);
    EXPECT_EQ(qSndFind("snd_a"), nullptr);
  }
  EXPECT_EQ(qSndLoadConfig(nullptr, "sounds.qrd"), 1);  // the device comes back once it can
}

TEST_F(Device, DsErrorNamesEveryResultAndCallsTheRestUnknown) {
  // The last row matches no known code and so checks the fallback name.
  const struct {
    int32_t code;
    const char* name;
  } cases[] = {{DSERR_ALLOCATED, "DSERR_ALLOCATED"},        {DSERR_CONTROLUNAVAIL, "DSERR_CONTROLUNAVAIL"},
               {DSERR_INVALIDPARAM, "DSERR_INVALIDPARAM"},  {DSERR_INVALIDCALL, "DSERR_INVALIDCALL"},
               {DSERR_GENERIC, "DSERR_GENERIC"},            {DSERR_PRIOLEVELNEEDED, "DSERR_PRIOLEVELNEEDED"},
               {DSERR_OUTOFMEMORY, "DSERR_OUTOFMEMORY"},    {DSERR_BADFORMAT, "DSERR_BADFORMAT"},
               {DSERR_UNSUPPORTED, "DSERR_UNSUPPORTED"},    {DSERR_NODRIVER, "DSERR_NODRIVER"},
               {DSERR_ALREADYINITIALIZED, "DSERR_ALREADYINITIALIZED"},
               {DSERR_NOAGGREGATION, "DSERR_NOAGGREGATION"}, {DSERR_BUFFERLOST, "DSERR_BUFFERLOST"},
               {DSERR_OTHERAPPHASPRIO, "DSERR_OTHERAPPHASPRIO"}, {0x12345, "UNKNOWN"}};
  for (const auto& c : cases) {
    EXPECT_STREQ(qSndDsErrorName(c.code), c.name);
    int reports = qErrReportCount();
    // A failure is reported and gives 0, while DS_OK gives 1 without a report, so callers can test
    // the return value directly.
    EXPECT_EQ(qSndDsError(c.code, __FILE__, __LINE__), 0);
    EXPECT_EQ(qErrReportCount(), reports + 1);
  }
  int reports = qErrReportCount();
  EXPECT_EQ(qSndDsError(DS_OK, __FILE__, __LINE__), 1);
  EXPECT_EQ(qErrReportCount(), reports);
}

TEST_F(Device, AKeyedEntryWithOnlyItsNamesTakesEveryDefault) {
  start("MENU { { snd_a \"a.wav\" } }");
  QSndSound* s = sound("MENU", 0);
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s->name, "snd_a");
  EXPECT_STREQ(s->file, "a.wav");
  EXPECT_EQ(s->kind, 0);
  EXPECT_EQ(s->flags, 0u);
  EXPECT_EQ(s->volume, 1.0f);
  EXPECT_EQ(s->range_min, 50.0f);
  EXPECT_EQ(s->range_max, 400.0f);
  EXPECT_EQ(s->queue_delay, 5.0f);
  EXPECT_EQ(s->a3d_dist, 1.0f);
  EXPECT_EQ(s->freq_min, 20000.0f);
  EXPECT_EQ(s->freq_max, 90000.0f);
  // With no file named for a detail level, the format of that level is still filled in: 44100 Hz
  // 16-bit stereo for high, down to 11025 Hz 8-bit mono for low.
  EXPECT_EQ(s->high_file, nullptr);
  EXPECT_EQ(s->high_rate, 44100);
  EXPECT_EQ(s->high_bits, 16);
  EXPECT_EQ(s->high_channels, 2);
  EXPECT_EQ(s->med_rate, 22050);
  EXPECT_EQ(s->med_bits, 16);
  EXPECT_EQ(s->med_channels, 1);
  EXPECT_EQ(s->low_rate, 11025);
  EXPECT_EQ(s->low_bits, 8);
  EXPECT_EQ(s->low_channels, 1);
}

TEST_F(Device, KeyedEntriesReadTheirKeysInAnyOrder) {
  start(
      "MENU {"
      "  { s1 \"a.wav\" RANGE { 10.0 20.0 } }"
      "  { s2 \"a.wav\" VOLUME 1.5 }"
      "  { s3 \"a.wav\" VOLUME -1 }"
      "  { s4 \"a.wav\" QUEUE {} }"
      "  { s5 \"a.wav\" QUEUE { 2.5 } LOOPED }"
      "  { s6 \"a.wav\" FREQUENCY HARDWARE PURGEABLE VOICE \"3D\" }"
      "  { s7 \"a.wav\" HIGH \"hi.wav\" LOW { 8000 8 1 } A3DDIST 3 LOOPED }"
      "}");
  // The rows follow s1 to s7. RANGE alone turns on QSND_3D; volumes of 1.5 and -1 are held to 1
  // and 0; an empty QUEUE keeps the 5 s delay, where QUEUE { 2.5 } replaces it.
  const struct {
    uint32_t flags;
    float volume, range_min, range_max, queue_delay;
  } want[] = {{QSND_3D, 1.0f, 10.0f, 20.0f, 5.0f},
              {0, 1.0f, 50.0f, 400.0f, 5.0f},
              {0, 0.0f, 50.0f, 400.0f, 5.0f},
              {QSND_QUEUE, 1.0f, 50.0f, 400.0f, 5.0f},
              {QSND_QUEUE | QSND_LOOPED, 1.0f, 50.0f, 400.0f, 2.5f},
              {QSND_FREQUENCY | QSND_HARDWARE | QSND_PURGEABLE | QSND_VOICE | QSND_3D, 1.0f, 50.0f, 400.0f, 5.0f},
              {QSND_LOOPED, 1.0f, 50.0f, 400.0f, 5.0f}};
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i + 1);
    QSndSound* s = sound("MENU", i);
    EXPECT_EQ(s->flags, want[i].flags);
    EXPECT_EQ(s->volume, want[i].volume);
    EXPECT_EQ(s->range_min, want[i].range_min);
    EXPECT_EQ(s->range_max, want[i].range_max);
    EXPECT_EQ(s->queue_delay, want[i].queue_delay);
  }
  QSndSound* s7 = sound("MENU", 6);
  EXPECT_STREQ(s7->high_file, "hi.wav");
  // Naming a file for a level clears its format to 0, while a list of numbers sets the format and
  // leaves the file null.
  EXPECT_EQ(s7->high_rate, 0);
  EXPECT_EQ(s7->high_channels, 0);
  EXPECT_EQ(s7->low_file, nullptr);
  EXPECT_EQ(s7->low_rate, 8000);
  EXPECT_EQ(s7->a3d_dist, 3.0f);
}

TEST_F(Device, PositionalEntriesTakeVolumeFlagsAndAnOptionalRange) {
  start(
      "A {"
      "  { p1 \"a.wav\" 0.5 TRUE FALSE TRUE 10.0 90.0 }"
      "  { p2 \"a.wav\" FALSE TRUE true }"
      "  { p3 \"a.wav\" TRUE TRUE TRUE 10.0 }"
      "  { p4 \"a.wav\" 2.5 FALSE FALSE FALSE }"
      "  { p5 \"a.wav\" float(0x7FC00000) FALSE FALSE FALSE }"
      "}",
      1);
  // The order is volume, looped, 3D, purgeable, then the two ranges, so TRUE FALSE TRUE gives
  // looped and purgeable without 3D.
  QSndSound* p1 = sound("A", 0);
  EXPECT_EQ(p1->volume, 0.5f);
  EXPECT_EQ(p1->flags, QSND_LOOPED | QSND_PURGEABLE);
  EXPECT_EQ(p1->range_min, 10.0f);
  EXPECT_EQ(p1->range_max, 90.0f);
  // The queue delay and A3D distance stay 0 here, where the keyed syntax would give 5 and 1.
  EXPECT_EQ(p1->queue_delay, 0.0f);
  EXPECT_EQ(p1->a3d_dist, 0.0f);
  EXPECT_EQ(p1->med_rate, 22050);
  QSndSound* p2 = sound("A", 1);
  // The volume may be left out; a first item that is already a flag leaves it at 1 and is read as
  // looped.
  EXPECT_EQ(p2->volume, 1.0f);
  EXPECT_EQ(p2->flags, QSND_3D);  // "true" is not "TRUE"
  QSndSound* p3 = sound("A", 2);
  EXPECT_EQ(p3->flags, QSND_LOOPED | QSND_3D | QSND_PURGEABLE);
  EXPECT_EQ(p3->range_min, 50.0f);  // one number is not a range
  EXPECT_EQ(p3->range_max, 400.0f);
  EXPECT_EQ(sound("A", 3)->volume, 1.0f);  // held to 0..1 as in the keyed syntax
  // Ordered comparisons with a NaN are false, so a careless clamp would pass it through to the
  // mixer.
  EXPECT_EQ(sound("A", 4)->volume, 0.0f);  // not a number: silence
}

TEST_F(Device, APositionalEntryWithoutItsFlagsIsReportedNotOverread) {
  int reports = qErrReportCount();
  start("A { { p1 \"a.wav\" 0.5 TRUE } }", 1);
  EXPECT_GT(qErrReportCount(), reports);
  // The flag that was present still counts, and the two absent ones read as off.
  EXPECT_EQ(sound("A", 0)->flags, QSND_LOOPED);
}

TEST_F(Device, AnUnknownSyntaxReadsNothingAndStillSucceeds) {
  ASSERT_EQ(qSndInit(nullptr), 1);
  config("{ SYNTAX 3 SPEED_OF_SOUND 10.0 SETS { MENU { { snd_a \"a.wav\" } } } }");
  EXPECT_EQ(qSndLoadConfig(nullptr, "sounds.qrd"), 1);
  EXPECT_TRUE(qsnd.sets.empty());
  // SPEED_OF_SOUND is skipped along with the sets, so the default 345 stays in place of 10.
  EXPECT_EQ(qSndGetSpeedOfSound(), 345.0f);
}

TEST_F(Device, TheConfigurationSetsTheSpeedOfSoundAndItsInverse) {
  ASSERT_EQ(qSndInit(nullptr), 1);
  EXPECT_EQ(qSndGetSpeedOfSound(), 345.0f);
  config("{ SYNTAX 2 SPEED_OF_SOUND 34.5 SETS { } }");
  ASSERT_EQ(qSndLoadConfig(nullptr, "sounds.qrd"), 1);
  EXPECT_EQ(qSndGetSpeedOfSound(), 34.5f);
  // The inverse is stored beside the speed and has to change with it.
  EXPECT_EQ(qsnd.inverse_speed, 1.0f / 34.5f);
}

TEST_F(Device, MalformedSetsAreSkippedWithAReport) {
  int reports = qErrReportCount();
  // Bad items inside a set keep their slots: the sound, the 7 and the { 12 } make a count of 3,
  // the last two with null names. A set whose name is a number is passed over, and reading goes on
  // with GOOD.
  start("MENU { { snd_a \"a.wav\" } 7 { 12 } } 5 { } GOOD { { snd_b \"b.wav\" } }");
  EXPECT_GT(qErrReportCount(), reports);
  ASSERT_NE(qSndFindSet("MENU"), nullptr);
  EXPECT_EQ(qSndFindSet("MENU")->count, 3);
  EXPECT_EQ(sound("MENU", 1)->name, nullptr);
  EXPECT_EQ(sound("MENU", 2)->name, nullptr);
  EXPECT_STREQ(sound("GOOD", 0)->name, "snd_b");
}

TEST_F(Device, ShutdownFreesTheSetsAndTheirBuffersAndKeepsTheModuleInitialised) {
  writeLoose("a.wav", wave());
  start("MENU { { snd_a \"a.wav\" } }");
  // Loading the set first gives the shutdown a real buffer to free.
  ASSERT_EQ(qSndLoadSet("MENU"), 1);
  ASSERT_NE(qSndFind("snd_a"), nullptr);
  EXPECT_EQ(qSndShutdown(), 1);
  EXPECT_TRUE(qsnd.sets.empty());
  EXPECT_EQ(qsnd.device, nullptr);
  EXPECT_EQ(qsnd.config, nullptr);
  EXPECT_EQ(qsnd.sound_path, nullptr);
  // Shutdown releases what was loaded but leaves the module initialised, so another qSndInit
  // returns 0. A lookup after it finds nothing.
  EXPECT_EQ(qsnd.initialised, 1);
  EXPECT_EQ(qSndInit(nullptr), 0);
  EXPECT_EQ(qSndFind("snd_a"), nullptr);
}

}  // namespace
