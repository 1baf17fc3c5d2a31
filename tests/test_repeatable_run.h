// The program's whole-mission runs the same on every machine and every
// run: each frame the same length, with the platform's manual clock (which
// the input script and the loading road read) moving with it, and the
// generator, which the engine seeds from the wall clock as the world loads,
// started from one fixed value instead, the effects' table with it. The
// weather's flakes, placed a step before, start from it too: they go on
// drawing from the generator while the mission flies.
#pragma once
#include <cstdint>

#include "game/app/Vantir2Calls.h"
#include "game/mission/MissionCalls.h"
#include "game/mission/MissionContent.h"
#include "platform/plat_time.h"
#include "qDEClient/qDEClient.h"
#include "qEffect/qEffAnimRun.h"
#include "qUtil/qUtlRandom.h"
#include "qUtil/qUtlTimer.h"

inline constexpr float kRunFrameSeconds = 1.0f / 30;
inline constexpr uint64_t kRunFrameMicros = 33333;
inline constexpr uint32_t kRunRandomStart = 1234;

// Before the program is made; the platform's clock already manual.
inline void MakeRunRepeatable() {
  mission_calls.CWeather_Load = [](const char* file) {
    qUtlSRand(kRunRandomStart);
    return CWeather::Load(file);
  };
  mission_calls.qDecInit = [](Node* world) {
    const int result = ::qDecInit(world);
    qUtlSRand(kRunRandomStart);
    qEffAnimFillRandom();
    return result;
  };
  vantir2_calls.qUtlTimerUpdate = [] {
    platClockAdvance(kRunFrameMicros);
    qutl_frame_time = kRunFrameSeconds;
    return kRunFrameSeconds;
  };
}
