// The mission room's own parts that its load, restart and unload drive:
// objectives, weather, node tags, enemy generators and reinforcements, voices.
#pragma once

// "objectives.qrd": the options record reset, the countdown cleared, the
// player's lives and the rest of the mission's objective values.
void ReadObjectives(const char* file);
void FreeObjectives();
// The window camera's objective views, joined once the mission's world is up.
void InstallObjectiveViews();

class CWeather {
 public:
  static void Load(const char* file);
  static void Enable(int on);
  static void Free();
};

void CollectTaggedNodes();
void BuildMissionTags();
void FreeMissionTags();
void FreeTaggedNodes();

void LoadEnemyGenerators(const char* file);
void ResetEnemyGenerators();
void EnableEnemyGenerators(int on);
void FreeEnemyGenerators();
struct CEnemyGenerator;
// The named generator, or null; one more spawn for it to make (null is
// ignored); the spawns it will still make while enabled (0 when disabled).
CEnemyGenerator* FindEnemyGenerator(const char* name);
void AddGeneratorSpawn(CEnemyGenerator* generator);
int GeneratorSpawnsLeft(CEnemyGenerator* generator);

void ResetVoices();
void FlushVoices();
