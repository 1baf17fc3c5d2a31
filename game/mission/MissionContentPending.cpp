// The mission's weather, generators, and reinforcements until
// they are built: no weather or enemy comes.
#include "game/mission/Mission.h"
#include "game/mission/MissionContent.h"

void CWeather::Load(const char*) {}
void CWeather::Enable(int) {}
void CWeather::Free() {}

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

void CMission::PlayDebrief() {}
