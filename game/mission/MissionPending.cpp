// The missions until their load order exists: every mission flies the
// first demo world, has no objectives and never ends by itself; the
// interpreter is the engine's own.
#include "game/demo/DemoWorld.h"
#include "game/mission/Mission.h"
#include "qInterp/CQInterp.h"

CMission g_mission;

int CMission::Start(int) {
  ended = 0;
  DemoWorld world;
  loaded = DemoWorldBuild(&world) == 0;
  return loaded ? 0 : -1;
}

void CMission::End() { loaded = 0; }
void CMission::TickEndDelay(float) {}
void CMission::UpdateObjectives() {}
void CMission::PlayDebrief() {}

CQInterp& GameInterp() {
  static CQInterp interp(nullptr, nullptr);
  return interp;
}

void UpdateEnemyGenerators() {}
void CReinforcements::Update() {}
void AdvanceVoiceClock(float) {}
