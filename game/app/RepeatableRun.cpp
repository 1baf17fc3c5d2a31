// The repeatable mode's hooks and its pace.
#include "game/app/RepeatableRun.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "game/app/Vantir2Calls.h"
#include "game/frontend/Briefing.h"
#include "game/mission/MissionCalls.h"
#include "game/mission/MissionContent.h"
#include "platform/plat_time.h"
#include "platform/plat_window.h"
#include "qDEClient/qDEClient.h"
#include "qEffect/qEffAnimRun.h"
#include "qUtil/qUtlRandom.h"
#include "qUtil/qUtlTimer.h"

namespace {

struct RepeatableState {
  bool on = false;
  uint32_t seed = 0;
  uint64_t pass_end_us = 0;  // the clock after the last pass
  std::chrono::steady_clock::time_point real_start;
};
RepeatableState g_repeat;

}  // namespace

void InstallRepeatableHooks(uint32_t seed) {
  g_repeat.seed = seed;
  // The weather's flakes are placed a step before the world's seeding, and
  // go on drawing from the generator while the mission flies.
  mission_calls.CWeather_Load = [](const char* file) {
    qUtlSRand(g_repeat.seed);
    return CWeather::Load(file);
  };
  mission_calls.qDecInit = [](Node* world) {
    const int result = ::qDecInit(world);
    qUtlSRand(g_repeat.seed);
    qEffAnimFillRandom();
    return result;
  };
  // The engine's timer steps too: the weapons' rates and the effects read
  // its total.
  vantir2_calls.qUtlTimerUpdate = [] {
    platClockAdvance(kRepeatableFrameMicros);
    ::qUtlTimerUpdate();
    qutl_frame_time = kRepeatableFrameSeconds;
    return kRepeatableFrameSeconds;
  };
}

void StartRepeatableRun(uint32_t seed) {
  platClockStartManual(0);
  InstallRepeatableHooks(seed);
  // A loading thread races the frames that show the briefing.
  g_briefing_host.threaded = 0;
  g_repeat.on = true;
  g_repeat.pass_end_us = platTimeMicros();
  g_repeat.real_start = std::chrono::steady_clock::now();
}

bool RepeatableRunOn() { return g_repeat.on; }

void RepeatableRunAfterPass() {
  if (!g_repeat.on) return;
  if (platTimeMicros() == g_repeat.pass_end_us) platClockAdvance(kRepeatableFrameMicros);
  g_repeat.pass_end_us = platTimeMicros();
  if (platBackend() != PlatBackend::Sdl) return;
  // The virtual clock runs from 0 with the real one; a pass that is ahead
  // waits, one that is behind does not catch up by skipping.
  const auto real = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                          g_repeat.real_start);
  const int64_t ahead = static_cast<int64_t>(g_repeat.pass_end_us) - real.count();
  if (ahead > 0) std::this_thread::sleep_for(std::chrono::microseconds(std::min<int64_t>(ahead, 100000)));
  else g_repeat.real_start += std::chrono::microseconds(-ahead);
}
