// The mission's weather, tags, generators, and reinforcements until
// they are built: no weather or enemy comes.
#include <cstdio>

#include "game/hud/Hud.h"
#include "game/mission/Mission.h"
#include "game/mission/MissionContent.h"

void CWeather::Load(const char*) {}
void CWeather::Enable(int) {}
void CWeather::Free() {}

void CollectTaggedNodes() {}
void BuildMissionTags() {}
void FreeMissionTags() {}
void FreeTaggedNodes() {}

void LoadEnemyGenerators(const char*) {}
void ResetEnemyGenerators() {}
void EnableEnemyGenerators(int) {}
void FreeEnemyGenerators() {}
CEnemyGenerator* FindEnemyGenerator(const char*) { return nullptr; }
void AddGeneratorSpawn(CEnemyGenerator*) {}
int GeneratorSpawnsLeft(CEnemyGenerator*) { return 0; }
void UpdateEnemyGenerators() {}

void CReinforcements::Setup() {}
void CReinforcements::Free() {}
void CReinforcements::Update() {}

// Until the debrief page exists: once the end delay has run, the outcome is
// a line in the output log and the mission starts again, the jet on the
// deck for the catapult.
void CMission::PlayDebrief() {
  if (end_delay > 0) return;
  std::printf("%s\n", won ? "mission won" : "mission lost");
  std::fflush(stdout);
  HudShutdown();
  Restart();
}
