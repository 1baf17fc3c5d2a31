// The input module over a headless window and a scratch registry, with the
// global command map created as the game creates it.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "app/qAppSettings.h"
#include "platform/plat_dinput.h"
#include "platform/plat_registry.h"
#include "platform/plat_sysinfo.h"
#include "platform/plat_window.h"
#include "qInput/CQCommandMap.h"
#include "qInput/qInput.h"
#include "test_temp_dir.h"

namespace intest {

// Answers the settings store's probe at once.
class QuietMachine : public PlatSysSource {
 public:
  int cpuidSupported() override { return 0; }
  uint64_t perfFrequency() override { return 0; }
  uint64_t physicalMemory() override { return 64ull << 20; }
};

inline constexpr int kA = 30, kQ = 16, kS = 31, k1 = 2, kF1 = 59;
inline constexpr int kLShift = 42, kLCtrl = 29, kLAlt = 56;

class InputTest : public ::testing::Test {
 protected:
  TestTempDir dir;
  QuietMachine machine;
  PlatWindow* window = nullptr;

  void SetUp() override {
    platDIScriptReset();
    platRegSetRoot(dir.path().c_str());
    platSysSetSource(&machine);
    qAppInitSettings("Quellmarch", "VantirEmberGateDemo", "0.169");
    qInCreateCommandMap(600);
    window = platWindowCreate("input", 640, 480, platDefWindowProc, nullptr);
    ASSERT_NE(window, nullptr);
    attachDevices();
    ASSERT_EQ(qInInit(window, nullptr), 0);
  }
  void TearDown() override {
    qInShutdown();
    qInDestroyCommandMap();
    qAppFreeSettings();
    platDIScriptReset();
    platWindowDestroy(window);
    platShutdown();
    platSysSetSource(nullptr);
    platRegSetRoot(nullptr);
  }
  // Tests that need a joystick attach it here, before the module starts.
  virtual void attachDevices() {}

  static void key(int dik, bool down) { platDIScriptKey(dik, down); }
  static void tap(int dik) {
    key(dik, true);
    key(dik, false);
  }
};

// The commands a command callback was given, in order.
inline std::vector<int> g_commands;
inline void onCommand(int command) { g_commands.push_back(command); }

}  // namespace intest
