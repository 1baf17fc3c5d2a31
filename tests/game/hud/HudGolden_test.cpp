// The HUD drawn over the demo world as the program draws it: the software
// path at 640 x 480 (display mode 5), the demo world from a fixed camera, a
// layout compiled here, a fixed frame time of 1/30 s and frame count, and
// the random generator started from one value. Each scene's 16-bit frame is compared exactly with
// its PNG in golden/; KELVO_UPDATE_GOLDEN=1 writes them anew. On a mismatch
// the frame and a difference image (differing pixels red, the rest dimmed)
// are written beside the test program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/qAppSettings.h"
#include "game/demo/demo_screen.h"
#include "game/hud/CHud.h"
#include "game/settings/Settings.h"
#include "qClass/kwCamera.h"
#include "qClass/kwList.h"
#include "qReader/CQarFile.h"
#include "qReader/qRdr.h"
#include "qUtil/qUtlRandom.h"
#include "qimg_png.h"
#include "test_temp_dir.h"
#include "tools/qrd/qrd_text.h"

namespace {

constexpr float kFrameTime = 1.0f / 30;

// The parts of the HUD the scenes show: colours, the alert, the messages.
constexpr const char* kLayout = R"({
  HUD_COMMON {
    LIGHT_HUD_NORM { 24 240 16 } LIGHT_HUD_BRIGHT { 160 255 150 }
    DARK_HUD_NORM { 240 96 24 } DARK_HUD_BRIGHT { 255 160 90 }
    COLOR_RED { 255 32 32 } COLOR_BLUE { 32 96 255 }
  }
  ALERT { POSITION { 320 150 } TEXT_COLOR { 255 48 32 } TEXT_FONT { "verdana" 18 700 } }
  THIRD_PERSON {
    MESSAGES { LOC { 320 40 } FONT { "verdana" 14 600 0 } COLOR { 24 240 16 } }
  }
})";

QimgRgba toRgba() {
  const QVidBuffer* b = qVidGetBuffer(QVID_BUFFER_RENDER);
  PlatDDLocked m = platDDSurfaceMemory(b->surface);
  uint32_t masks[3];
  qVidGetPixelMasks(&masks[0], &masks[1], &masks[2]);
  QimgRgba out;
  out.width = DemoScreen::kWidth;
  out.height = DemoScreen::kHeight;
  out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      const uint32_t p = m.pixels[y * (m.pitch / 2) + x];
      uint8_t* o = &out.rgba[(static_cast<size_t>(y) * out.width + x) * 4];
      for (int c = 0; c < 3; ++c) {
        const uint32_t mask = masks[c];
        const int low = mask ? __builtin_ctz(mask) : 0;
        const uint32_t top = mask >> low;
        o[c] = static_cast<uint8_t>(top ? ((p & mask) >> low) * 255 / top : 0);
      }
      o[3] = 255;
    }
  return out;
}

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

void writePng(const std::string& path, const QimgRgba& image) {
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(qimgWritePng(image, bytes, error)) << error;
  ASSERT_TRUE(writeBytes(path, bytes)) << path;
}

void expectGolden(const std::string& name, const QimgRgba& frame) {
  const std::string golden = std::string(KELVO_GOLDEN_DIR) + "/" + name + ".png";
  const char* update = std::getenv("KELVO_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    ASSERT_NO_FATAL_FAILURE(writePng(golden, frame));
    GTEST_SKIP() << "wrote " << golden;
  }
  std::ifstream in(golden, std::ios::binary);
  ASSERT_TRUE(in) << "no golden image " << golden << " (KELVO_UPDATE_GOLDEN=1 writes it)";
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  QimgRgba expected;
  std::string error;
  ASSERT_TRUE(qimgReadPng(bytes, expected, error)) << error;
  ASSERT_EQ(expected.width, frame.width);
  ASSERT_EQ(expected.height, frame.height);
  size_t differing = 0;
  QimgRgba diff = frame;
  for (size_t i = 0; i < frame.rgba.size(); i += 4) {
    const bool same = std::equal(&frame.rgba[i], &frame.rgba[i] + 3, &expected.rgba[i]);
    differing += same ? 0 : 1;
    for (int c = 0; c < 3; ++c) diff.rgba[i + c] = same ? static_cast<uint8_t>(frame.rgba[i + c] / 4) : c == 0 ? 255 : 0;
  }
  if (differing) {
    const std::string out = std::filesystem::current_path().string() + "/" + name;
    writePng(out + ".actual.png", frame);
    writePng(out + ".diff.png", diff);
    ADD_FAILURE() << differing << " pixels differ from " << golden << "; see " << out << ".actual.png and .diff.png";
  }
}

class HudGoldenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
    ASSERT_NO_FATAL_FAILURE(screen_.Open("hud golden", 0));
    qRdrShutdown();
    qRdrInit("");
    ASSERT_EQ(qRdrOpenArchive("qbd\\qrdr.qbd", 1), 1);
    qAppInitSettings("KelvoHudGolden", "Hud", "1");
    ASSERT_EQ(LoadSettings(nullptr), 1);
    SetVideoMode(5);
    SetReplicate(0);
    SetNetwork(0);
    ASSERT_EQ(DemoWorldBuild(&demo_), 0);
    qRdrCloseArchives(1);
    ASSERT_NO_FATAL_FAILURE(layout());
    qUtlSRand(1);
    hud_.Init(nullptr, nullptr, demo_.world);
  }
  void TearDown() override {
    hud_.Shutdown();
    qRdrShutdown();
    qAppFreeSettings();
    kwNodeArrayShutdown();
    screen_.Close();
  }

  void layout() {
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(qrdCompile(kLayout, "hud_v2.qrd", &bytes, &error)) << error;
    const std::string archive = (dir_.path() / "hud.qbd").string();
    CQarFile qar;
    ASSERT_EQ(qar.Create(archive.c_str()), 1);
    ASSERT_EQ(qar.AddEntry("hud_v2.qrd", bytes.data(), static_cast<int>(bytes.size())), 1);
    ASSERT_EQ(qar.Close(), 1);
    ASSERT_EQ(qRdrOpenArchive(archive.c_str(), 0), 1);
  }

  // frames frames of the fixed view with the HUD over it; the last one's
  // pixels.
  QimgRgba run(int frames) {
    kwCameraSetTranslate(demo_.camera, 1330, 35, 150);
    kwCameraSetRotate(demo_.camera, -0.12f, -0.85f, 0);
    for (int i = 0; i < frames; ++i) {
      kwListRunFrame();
      DemoWorldDraw(demo_);
      if (qVidLockRender() != 0) {
        ADD_FAILURE() << "render buffer not locked";
        break;
      }
      QVidRect view{0, 0, qVidGetRenderWidth(), qVidGetRenderHeight()};
      qRndrSetTarget(qVidGetRenderPixels(), &view, 16, qVidGetRenderPitch());
      hud_.FrameTick(kFrameTime);
      qVidUnlockRender();
    }
    return toRgba();
  }

  TestTempDir config_{"hud_golden_config"};
  TestTempDir dir_;
  DemoScreen screen_;
  DemoWorld demo_;
  CHud hud_;
};

TEST_F(HudGoldenTest, TheAlertTextBlinksOverTheView) {
  hud_.Show();
  hud_.alert.ShowText("INCOMING MISSILE", nullptr, nullptr, 5.0f);
  expectGolden("hud_alert", run(3));
}

TEST_F(HudGoldenTest, TheFrameRateLineShowsTheRateOfTheLastSecond) {
  hud_.debug.DrawFpsLine(1, 0);
  expectGolden("hud_fps", run(40));
}

TEST_F(HudGoldenTest, MessagesTakeTheLightAndTheDarkColourSets) {
  hud_.Show();
  hud_.messages.Add("LIGHT SET", 5.0f)->SetColors(hud_.current.rgb, hud_.current.rgb);
  hud_.SetColorMode(0);
  hud_.messages.Add("DARK SET", 5.0f)->SetColors(hud_.current.rgb, hud_.current.rgb);
  expectGolden("hud_colour_sets", run(2));
}

}  // namespace
