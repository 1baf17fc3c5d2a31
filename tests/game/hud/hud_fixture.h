// A fresh HUD over a layout compiled by the test: the layout's text is
// packed as "hud_v2.qrd" into an archive of the test's directory, the only
// one the reader searches.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/game_links.h"
#include "game/hud/CHud.h"
#include "game/hud/CHudInset.h"
#include "game/hud/CHudMapPage.h"
#include "game/hud/HudFacts.h"
#include "app/qAppSettings.h"
#include "game/settings/Settings.h"
#include "qImage/qImgTexture.h"
#include "qReader/CQarFile.h"
#include "qReader/qRdr.h"
#include "qRender/qRender.h"
#include "qVideo/qVideo.h"
#include "tools/qrd/qrd_text.h"
#include "test_temp_dir.h"

class HudTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
    qRdrShutdown();
    qRdrInit("");
    // The settings store, so that the display mode can be chosen; then only
    // the test's own archives are searched.
    ASSERT_EQ(qRdrOpenArchive(KELVO_RUN_DIR "/qbd/qrdr.qbd", 1), 1);
    qAppInitSettings("KelvoHudTest", "Hud", "1");
    ASSERT_EQ(LoadSettings(nullptr), 1);
    qRdrCloseArchives(1);
    SetVideoMode(5);
    SetReplicate(0);
    qVidSetPixelFormat(5, 6, 5, 0xF800, 0x07E0, 0x001F);
    SetNetwork(0);
    // The HUD alone: what the rooms above tell it reads as nothing, and
    // what it asks of them does nothing, until a test says otherwise.
    GameLinks links = ProgramLinks();
    links.hud_window_camera = NoCallsOf<WindowCameraCalls>();
    InstallGameLinks(links);
    HudFacts() = HudFrameFacts{};
    HudSetMissionId(0);
    HudSetChosenInsetMode(0);
    hud_ = std::make_unique<CHud>();
    // What the elements draw goes to a screen of the test's own.
    pixels_.assign(static_cast<size_t>(640) * 480, 0);
    const QVidRect screen{0, 0, 640, 480};
    qRndrSetTarget(pixels_.data(), &screen, 16, 640 * 2);
  }
  void TearDown() override {
    qRndrSetTarget(nullptr, nullptr, 0, 0);
    if (hud_) hud_->Shutdown();
    HudInstance().Shutdown();
    qImgResetTextures(0);
    qRdrShutdown();
    qAppFreeSettings();
    InstallGameLinks(ProgramLinks());
    HudFacts() = HudFrameFacts{};
    HudSetChosenInsetMode(HUD_INSET_MARKER);
  }

  // Call with ASSERT_NO_FATAL_FAILURE.
  void Layout(const std::string& text) {
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(qrdCompile(text, "hud_v2.qrd", &bytes, &error)) << error;
    const std::string archive = (dir_.path() / ("hud" + std::to_string(archives_++) + ".qbd")).string();
    CQarFile qar;
    ASSERT_EQ(qar.Create(archive.c_str()), 1);
    ASSERT_EQ(qar.AddEntry("hud_v2.qrd", bytes.data(), static_cast<int>(bytes.size())), 1);
    ASSERT_EQ(qar.Close(), 1);
    qRdrCloseArchives(1);
    ASSERT_EQ(qRdrOpenArchive(archive.c_str(), 0), 1);
  }


 public:
  static std::string DemoLayoutText() {
    std::ifstream in(KELVO_SOURCE_DIR "/data/qrdr/hud_v2.qrd");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

 protected:

  TestTempDir config_{"hud_config"};
  TestTempDir dir_;
  int archives_ = 0;
  std::unique_ptr<CHud> hud_;
  std::vector<uint16_t> pixels_;
};
