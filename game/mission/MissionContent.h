// The mission room's own parts that its load, restart and unload drive:
// objectives, weather, node tags, enemy generators and reinforcements, voices.
#pragma once

// "objectives.qrd": the options record reset, the countdown cleared, the
// player's lives and the rest of the mission's objective values.
void ReadObjectives(const char* file);
void FreeObjectives();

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

void ResetVoices();
void FlushVoices();
