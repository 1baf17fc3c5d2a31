// The mission room's own parts that its load, restart and unload drive:
// objectives, weather, node tags, enemy generators and reinforcements, voices.
#pragma once
#include <cstdint>

#include "game/mission/EnemySpawns.h"
#include "game/mission/MissionTags.h"

// "objectives.qrd": the options record reset, the countdown cleared, the
// player's lives and the rest of the mission's objective values.
void ReadObjectives(const char* file);
void FreeObjectives();
// What the window camera asks of the objectives: the objective at code
// (or the next that qualifies) shown, false when none does; the view
// stopped; the marker shown through the objective camera.
bool ObjectiveWindowSelect(int code, int direction, int* shown);
void ObjectiveWindowStop();
void ObjectiveWindowMarker(int marker);

class CTwoDSnowFX;

// The mission's cloud layer and its falling snow or rain, from
// "weather.qrd". The view code reads the clouds through `g_view_weather`.
class CWeather {
 public:
  // 1 when the file was read or a default weather was made (the game
  // options' weather flag: snow in theatre 1, rain in theatre 3), else 0.
  // The weather before is freed first.
  static int Load(const char* file);
  // Shows or hides the particles.
  static void Enable(int on);
  static int IsEnabled();
  static void Free();

  static bool cloud_cover;
  static float top, bottom, thickness;
  static int32_t enabled;
  static CTwoDSnowFX* effect;  // owned; in the effect layer while it lives
};

void ResetVoices();
void FlushVoices();
