// A test application over a headless window, with states that record every
// operation the shell calls on them.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/shell/CQGameApp.h"
#include "app/shell/CQGameFrame.h"
#include "platform/plat_time.h"
#include "platform/plat_window.h"
#include "qUtil/qUtlRunning.h"

namespace apptest {

// Drives a CQGameApp one loop pass at a time over a 64 by 48 headless window and logs the calls
// made on the way. States and app append text such as "a.Enter" or "OnIdleWait(1)" to this one
// shared list, so a test can compare the order of calls across several objects. SetUp empties the
// list and starts the app; enter() then stacks the states and empties the list again, so that only
// later calls remain.
inline std::vector<std::string> g_events;

class RecordingState : public CQGameState {
 public:
  explicit RecordingState(std::string name) : name_(std::move(name)) {}
  void OnActivate(int code) override { note("OnActivate", code); }
  void OnQueued() override { note("OnQueued"); }
  int Enter() override {
    note("Enter");
    return enter_result;
  }
  int Tick() override {
    note("Tick");
    // Runs after the note, so whatever the callback logs comes behind this Tick.
    if (on_tick) on_tick();
    return tick_result;
  }
  void OnLeaving() override { note("OnLeaving"); }
  void Exit() override { note("Exit"); }
  void Suspend(int p) override { note("Suspend", p); }
  void Resume(int p) override { note("Resume", p); }
  int OnMciNotify(int w, int) override {
    note("OnMciNotify", w);
    return mci_result;
  }
  int PacedByDisplay() override { return paced; }

  int enter_result = 1;
  int tick_result = 0;
  int mci_result = 5;
  int paced = 1;
  std::function<void()> on_tick;

 private:
  void note(const char* what) { g_events.push_back(name_ + "." + what); }
  void note(const char* what, int value) { g_events.push_back(name_ + "." + what + "(" + std::to_string(value) + ")"); }
  std::string name_;
};

class TestFrame : public CQGameFrame {
 public:
  TestFrame() : CQGameFrame(nullptr) { Create("test", 64, 48); }  // no logs: the runner keeps its streams
};

class TestApp : public CQGameApp {
 public:
  CQGameFrame* CreateMainFrame() override { return new TestFrame; }
  int ExitInstance() override {
    ++exits;
    return 7;
  }
  int InitEngine(PlatWindow*) override {
    g_events.push_back("InitEngine");
    return init_result;
  }
  void ShutdownEngine() override { g_events.push_back("ShutdownEngine"); }
  void OnIdleWait(int first) override { g_events.push_back("OnIdleWait(" + std::to_string(first) + ")"); }

  int exits = 0;
  int init_result = 1;
};

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platShutdown();
    platClockSetManual(true);
    unsetenv("KELVO_QUIT_AFTER_MS");
    qutl_running = 0;
    g_events.clear();
    app = new TestApp;
    // A failure here makes gtest skip the test body, but TearDown still runs and deletes the app.
    ASSERT_EQ(app->InitInstance(), 1);
  }
  void TearDown() override {
    // The app goes first, before the platform is shut down under it.
    delete app;
    platShutdown();
    platClockSetManual(false);
    qutl_running = 0;
  }
  // Runs one pass of the loop; fails the test when the program ends.
  void pass() {
    int result = 0;
    // An ASSERT in a helper returns from the helper only; the calling test goes on.
    ASSERT_FALSE(app->RunPass(&result));
  }
  // Enters the states bottom to top, with the events of doing so dropped.
  void enter(std::initializer_list<RecordingState*> states) {
    app->Activate();
    bool first = true;
    for (RecordingState* s : states) {
      // The first state replaces, the others are pushed, and each gets its own pass before the
      // next one is requested.
      if (first) app->ReplaceState(s, 0);
      else app->PushState(s, 0);
      first = false;
      pass();
    }
    g_events.clear();
  }

  TestApp* app = nullptr;
};

}  // namespace apptest
