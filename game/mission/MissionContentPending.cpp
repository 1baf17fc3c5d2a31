// The mission's tags, generators, and reinforcements until they are
// built: no enemy comes.
#include "game/mission/Mission.h"
#include "game/mission/MissionContent.h"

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

void CMission::PlayDebrief() {}
