// The mission room's own parts that its load, restart and unload drive:
// objectives, weather, node tags, enemy generators and reinforcements, voices.
#pragma once
#include "game/mission/EnemySpawns.h"
#include "game/mission/MissionTags.h"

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

void ResetVoices();
void FlushVoices();
