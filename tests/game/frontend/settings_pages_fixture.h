// The settings pages under test: the demo's screen file and message table,
// the game settings and the default command table over a scratch registry,
// the input module on scripted devices, a save registry, and a scratch
// working directory for the pilots' saves.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "app/CQSaveRegistry.h"
#include "app/qAppSettings.h"
#include "app/shell/CQGameApp.h"
#include "engine/qTwoD/screen_fixture.h"
#include "game/frontend/FrontendScreens.h"
#include "game/mission/Mission.h"
#include "game/settings/Settings.h"
#include "game/vehicles/Commands.h"
#include "platform/plat_dinput.h"
#include "qInput/CQCommandMap.h"
#include "qInput/qInput.h"
#include "qUtil/qLoc.h"

class SettingsPagesApp : public CQGameApp {
 public:
  CQGameFrame* CreateMainFrame() override { return nullptr; }
};

class SettingsPagesTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
    std::filesystem::current_path(work_.path());
    platDIScriptReset();
    ASSERT_TRUE(openDemoScreens());
    ASSERT_EQ(QLocLoadLibrary(KELVO_RUN_DIR "/Messages.dll"), 1);
    qAppInitSettings("QuellmarchTest", "SettingsPages", "1");
    qInCreateCommandMap(600);
    ASSERT_EQ(LoadSettings(BuildDefaultCommands), 1);
    SetVideoMode(5);
    ASSERT_EQ(qInInit(window, nullptr), 0);
    qAppCreateSaveRegistry();
    g_frontend = FrontendLinks();
    g_frontend.app = &app;
  }
  void TearDown() override {
    g_frontend = FrontendLinks();
    qAppFreeSaveRegistry();
    qInShutdown();
    platDIScriptReset();
    SetVideoMode(5);  // the last mode set outlives the store
    qInDestroyCommandMap();
    qAppFreeSettings();
    QLocFreeLibrary();
    std::filesystem::current_path(before_);
    ScreenFixture::TearDown();
  }

  // The requests queued, as kinds, and then forgotten.
  std::vector<int> taken() {
    std::vector<int> out;
    for (const QStateTransition& t : app.transitions) out.push_back(t.kind);
    app.transitions.clear();
    return out;
  }
  // Every command's binding word of the current map.
  static std::vector<QInBinding> words() {
    std::vector<QInBinding> out;
    const CQCommandMap* map = qInGetCommandMap();
    for (int c = 0; map && c < map->count; ++c) out.push_back(map->GetBinding(c));
    return out;
  }
  static void tap(int dik) {
    platDIScriptKey(dik, true);
    platDIScriptKey(dik, false);
  }

  SettingsPagesApp app;
  std::filesystem::path before_ = std::filesystem::current_path();
  TestTempDir config_{"pages_config"};
  TestTempDir work_{"pages_work"};
};
