// The whole program run in a test's child process, in a mirror of the run
// tree (test_run_mirror.h): its logs, settings and lock land in the mirror,
// the mirror's keys are played, and every frame is 1/30 s on the platform's
// manual clock.
#pragma once
#include <cstdlib>
#include <filesystem>

#include "game/app/Vantir2App.h"
#include "game/app/Vantir2Calls.h"
#include "game/mission/Mission.h"
#include "platform/plat_time.h"
#include "platform/plat_window.h"
#include "qUtil/qUtlTimer.h"

// Before the program is made.
inline void ProgramChildStart(const std::filesystem::path& mirror) {
  std::filesystem::current_path(mirror / "game");
  for (const char* v : {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME"}) setenv(v, mirror.c_str(), 1);
  // Space again and again: it passes each loading screen's key wait.
  setenv("KELVO_INPUT_SCRIPT", (mirror / "keys.txt").c_str(), 1);
  setenv("KELVO_QUIT_AFTER_MS", "900000", 1);
  platShutdown();
  platClockSetManual(true);
  g_mission = CMission{};
  // The engine's timer on that clock, so its total runs with the frames.
  vantir2_calls.qUtlTimerUpdate = [] {
    platClockAdvance(33333);
    qUtlTimerUpdate();
    qutl_frame_time = 1.0f / 30;
    return qutl_frame_time;
  };
}

// A bounded number of the program's frames; false when the program ended.
inline bool ProgramFrames(Vantir2App& app, int frames) {
  for (int i = 0; i < frames; ++i) {
    int result = 0;
    if (app.RunPass(&result)) return false;
  }
  return true;
}
