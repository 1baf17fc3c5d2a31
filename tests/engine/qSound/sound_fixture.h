// A fresh sound module per test, with "sounds.qrd" compiled from text into a
// reader archive and sound archives and wave files in the test's directory.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/qAppSettings.h"
#include "platform/plat_dsound.h"
#include "platform/plat_mci.h"
#include "qError/qError.h"
#include "qReader/CQarFile.h"
#include "qReader/qRdr.h"
#include "qSound/qSndInternal.h"
#include "qSound/qSound.h"
#include "qUtil/qUtlList.h"
#include "qUtil/qUtlMemory.h"
#include "tools/qrd/qrd_text.h"
#include "test_files.h"
#include "test_temp_dir.h"
#include "tools/wavgen/wav_write.h"

// The device itself, for a fixture that has another base to keep as a member.
class SoundDevice {
 public:
  void Open() {
    platDSClearFaults();
    platMciReset();
    _qSndReset();
    qAppFreeSettings();
    qRdrShutdown();
    qRdrInit("");
  }
  void Close() {
    _qSndReset();
    qAppFreeSettings();
    qRdrShutdown();
    platDSClearFaults();
    platMciReset();
  }

  std::string dir() const { return tmp_.path().string(); }
  std::string path(const std::string& name) const { return (tmp_.path() / name).string(); }

  // Compiles the text as "sounds.qrd" into an archive the reader searches.
  void config(const std::string& text) {
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(qrdCompile(text, "sounds.qrd", &bytes, &error)) << error;
    std::string archive = path("cfg" + std::to_string(configs_++) + ".qbd");
    writeArchive(archive, {{"sounds.qrd", bytes}});
    ASSERT_EQ(qRdrOpenArchive(archive.c_str(), 0), 1);
  }

  // A configuration whose sounds are found in this test's directory.
  void configSets(const std::string& sets, int syntax = 2) {
    config("{ SYNTAX " + std::to_string(syntax) + " SOUND_PATH \"" + dir() + "\" SETS { " + sets + " } }");
  }

  static void writeArchive(const std::string& file, const std::map<std::string, std::vector<uint8_t>>& entries) {
    CQarFile qar;
    ASSERT_EQ(qar.Create(file.c_str()), 1);
    for (const auto& [name, bytes] : entries)
      ASSERT_EQ(qar.AddEntry(name.c_str(), bytes.data(), static_cast<int>(bytes.size())), 1);
    ASSERT_EQ(qar.Close(), 1);
  }

  void writeLoose(const std::string& name, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(testWriteFile(path(name), bytes));
  }

  // A short wave whose first sample tells the fixtures apart.
  static std::vector<uint8_t> wave(const WavQuality& q = kWavMedium, float mark = 0.5f, int frames = 100) {
    std::vector<float> s(static_cast<size_t>(frames), 0.25f);
    s[0] = mark;
    return wavEncode(q, s);
  }

  void start(const std::string& sets, int syntax = 2) {
    ASSERT_EQ(qSndInit(nullptr), 1);
    configSets(sets, syntax);
    ASSERT_EQ(qSndLoadConfig(nullptr, "sounds.qrd"), 1);
  }

  QSndSound* sound(const char* set, int index) {
    QSndSet* s = qSndFindSet(set);
    return s && index < s->count ? &s->sounds[index] : nullptr;
  }

  // The next frames of the device's memory mixer, left and right interleaved.
  static std::vector<int16_t> mix(int frames) {
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    platDSMix(qsnd.device, out.data(), frames);
    return out;
  }

  static int32_t bufferVolume(QSndVoice* v) {
    int32_t volume = 1;
    platDSBufferGetVolume(v->buffer, &volume);
    return volume;
  }
  static int32_t bufferPan(QSndVoice* v) {
    int32_t pan = -1;
    platDSBufferGetPan(v->buffer, &pan);
    return pan;
  }
  static bool playing(QSndVoice* v) { return qSndIsPlaying(v) == 1; }

  // A listener at the position, facing -z with +x to its right.
  static void listenAt(Vec3 at, Vec3 velocity = {0, 0, 0}) {
    Matrix34 m{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, at};
    qSndSetListener(&m, &velocity);
  }

 private:
  TestTempDir tmp_;
  int configs_ = 0;
};

class SoundTest : public ::testing::Test, public SoundDevice {
 protected:
  void SetUp() override { Open(); }
  void TearDown() override { Close(); }
};
