// The movie tests: the sound module as its own tests start it, the headless
// video layer in 640 x 480, the manual clock, and movies written by the
// project's own writer into the test's directory.
#pragma once
#include "engine/qSound/sound_fixture.h"
#include "platform/plat_ddraw.h"
#include "platform/plat_dinput.h"
#include "platform/plat_inputscript.h"
#include "platform/plat_time.h"
#include "platform/plat_window.h"
#include "qFMV/qFMV.h"
#include "qUtil/qUtlRandom.h"
#include "qVideo/qVideo.h"
#include "tools/qavi/avi_write.h"

class FmvTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    platShutdown();
    platDDResetConfig();
    platDDClearFaults();
    platClockSetManual(true);
    window = platWindowCreate("movie test", 640, 480, platDefWindowProc, nullptr);
    ASSERT_NE(window, nullptr);
    testing::internal::CaptureStdout();
    qVidInitState();
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(qVidOpen(window, 0, 1, QVID_640x480x16), 0);
  }
  void TearDown() override {
    platInputScriptClear();
    qVidClose();
    platDDResetConfig();
    platClockSetManual(false);
    platShutdown();
    SoundTest::TearDown();
  }

  // frames of 8 x 6 in RLE8 at 15 a second, frame f filled with palette
  // colour f % 4, and sound when a format is given.
  static AviMovie fmvMovie(int frames, const PlatWaveFormat* sound = nullptr, double seconds = 0) {
    AviMovie m;
    m.width = 8;
    m.height = 6;
    m.palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    for (int f = 0; f < frames; ++f) {
      std::vector<uint8_t> idx(48, static_cast<uint8_t>(f % 4));
      m.frames.push_back(aviEncodeRle8(idx.data(), 8, 6, nullptr));
    }
    if (sound) {
      m.audio_format = *sound;
      size_t bytes = static_cast<size_t>(seconds * sound->avg_bytes_per_sec);
      bytes -= bytes % sound->block_align;
      qUtlSRand(7);
      for (size_t i = 0; i < bytes; ++i) m.audio.push_back(static_cast<uint8_t>(qUtlRand()));
    }
    return m;
  }
  std::string writeMovie(const std::string& name, const AviMovie& m) {
    writeLoose(name, aviWrite(m));
    return path(name);
  }

  PlatWindow* window = nullptr;
};
