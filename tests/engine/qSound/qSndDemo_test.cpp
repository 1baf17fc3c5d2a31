// The shipped "sounds.qrd" with the three built sound archives, read from the
// run tree as the program reads them.
#include <cstdlib>
#include <filesystem>

#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qUtil/qUtlRandom.h"
#include "qUtil/qUtlTimer.h"
#include "sound_fixture.h"

namespace {

class DemoSounds : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    before_ = std::filesystem::current_path();
    // The archive and configuration are named by relative paths. The working directory belongs to
    // the whole process, so TearDown puts the old one back for later tests.
    std::filesystem::current_path(KELVO_RUN_DIR);
    ASSERT_EQ(qRdrOpenArchive("qbd\\qrdr.qbd", 1), 1);
  }
  void TearDown() override {
    std::filesystem::current_path(before_);
    SoundTest::TearDown();
  }

  // The loudest sample of the next frames.
  static int peak(int frames) {
    int top = 0;
    for (int16_t s : mix(frames)) top = std::max(top, std::abs(static_cast<int>(s)));
    return top;
  }

  std::filesystem::path before_;
};

TEST_F(DemoSounds, EverySoundOfEverySetPlaysFromTheArchiveOfEachDetailLevel) {
  const struct {
    int lod;
    uint32_t rate;
  } levels[] = {{0, 44100}, {1, 22050}, {2, 11025}};
  for (const auto& level : levels) {
    SCOPED_TRACE(level.lod);
    // A second qSndInit is refused, so the module is reset and its settings freed before each
    // level; otherwise the new SoundLOD would not be picked up.
    _qSndReset();
    qAppFreeSettings();
    qAppAddSetting("SoundLOD", QSETTING_INT, 4, QSETTING_TRANSIENT)->value.i = level.lod;
    ASSERT_EQ(qSndInit(nullptr), 1);
    int reports = qErrReportCount();
    ASSERT_EQ(qSndLoadConfig(nullptr, "sounds.qrd"), 1);
    ASSERT_FALSE(qsnd.sets.empty());
    listenAt({0, 0, 0});
    qutl_frame_time = 0.1f;
    for (QSndSet* set : qsnd.sets) {
      ASSERT_EQ(qSndLoadSet(set->name), 1) << set->name;
      for (int i = 0; i < set->count; ++i) {
        QSndSound* s = &set->sounds[i];
        SCOPED_TRACE(s->name);
        ASSERT_NE(s->flags & QSND_LOADED, 0u);
        EXPECT_EQ(platDSBufferFormat(s->voice.buffer).samples_per_sec, level.rate);
        // A 3D sound at its minimum range has not begun to fade with distance, so one loudness
        // floor serves for both kinds.
        Vec3 at{0, 0, -s->range_min};
        QSndVoice* v = (s->flags & QSND_3D) ? qSndPlay3D(s, &at, 1.0f, nullptr) : qSndPlay(s, 1.0f);
        // A queued sound gives no voice when played; the update starts it and leaves the voice in
        // queued_voice.
        if (s->flags & QSND_QUEUE) {
          EXPECT_EQ(v, nullptr);
          qSndUpdate(0, 1);
          v = qsnd.queued_voice;
        }
        ASSERT_NE(v, nullptr);
        EXPECT_GT(peak(2205), 1000);
        qSndStop(v);
        mix(64);
      }
    }
    EXPECT_EQ(qErrReportCount(), reports);
  }
}

TEST_F(DemoSounds, EveryDemoGroupLoadsWithoutAReportAndPlays) {
  kwSetSaveEnable(0);
  // Groups run from a scene-graph node, so the pool must exist before one is played.
  kwSetNodeArraySize(16);
  kwNodeArrayInit();
  ASSERT_EQ(qSndInit(nullptr), 1);
  int reports = qErrReportCount();
  ASSERT_EQ(qSndLoadConfig(nullptr, "sounds.qrd"), 1);
  EXPECT_EQ(qErrReportCount(), reports);
  ASSERT_EQ(qSndLoadSet("COMMON"), 1);
  // A fixed seed makes the weighted picks the same on every run.
  qUtlSRand(1);
  qutl_frame_time = 0.125f;
  for (const char* name :
       {"carrier_launch_sg", "runway_launch_sg", "sg_gear_warning", "sg_wandering", "sg_wingman_greeting"}) {
    SCOPED_TRACE(name);
    QSndSound* g = qSndFind(name);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->kind, 1);
    QSndVoice* h = qSndPlay(g, 1.0f);
    ASSERT_NE(h, nullptr);
    int loudest = 0;
    // 80 steps of 0.125 s cover 10 s, with about 44100 * 0.125 = 5512 frames mixed in each, so
    // delayed entries get time to sound.
    for (int frame = 0; frame < 80; ++frame) {
      kwListRunFrame();
      loudest = std::max(loudest, peak(5512));
    }
    EXPECT_GT(loudest, 1000);
    qSndStop(h);
    kwListRunFrame();
  }
  EXPECT_EQ(qErrReportCount(), reports);
  // The reset comes first because the group node lives in the pool that is shut down next.
  _qSndReset();
  kwNodeArrayShutdown();
  kwSetSaveEnable(1);
}

}  // namespace
