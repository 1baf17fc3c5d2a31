// What the debrief shows of a flight: the kills by class, side and killer,
// the player's shots and hits by weapon class, the value of the vehicles the
// player destroyed, and the debrief's own values (outcome, title and the 27
// numbers of its table). The weapons, the flight and the objectives write
// them; the debrief page reads them.
#pragma once
#include <cstdint>

enum KillClass : int { KILL_GROUND = 0, KILL_SHIPS = 1, KILL_AIR = 2, KILL_SITES = 3 };
enum : int { kKillClasses = 4, kWeaponClasses = 3, kDebriefValueCount = 27 };

struct MissionStats {
  // class x 4 + side x 2 + by-player; side 1 a hostile victim.
  int32_t kills[kKillClasses * 4];
  int32_t shots[kWeaponClasses];  // 0 shells, 1 missiles, 2 bombs
  int32_t hits[kWeaponClasses];
  // Rows: others, hostile; columns: tanks, ships, other vehicles, unused.
  float value_totals[2][4];
};
extern MissionStats g_mission_stats;

// From mission load to mission load. Indices outside their ranges (class
// 0..3, side and by-player 0..1, weapon class 0..2) count nothing and read 0.
void ResetKillCounts();
void CountKill(int kill_class, int side, int by_player);
int GetKillCount(int kill_class, int side, int by_player);
void CountShot(int weapon_class);
void CountHit(int weapon_class);
int GetShotCount(int weapon_class);
int GetHitCount(int weapon_class);
void AddKillValueType2(int hostile, float value);  // tanks
void AddKillValueType3(int hostile, float value);  // ships
void AddKillValueOther(int hostile, float value);
void ResetValueTotals();

// The mission score, the one accumulator: 0 at the flight start, each kill
// adds its value, the mission's result reads it.
void SetScore(int value);
void AddScore(int value);
int GetScore();

struct DebriefValues {
  int32_t outcome;  // 1 the player came through, 0 killed
  char outcome_text[100];
  char title[101];
  int32_t values[kDebriefValueCount + 1];  // 1-based, as the table numbers them
};
extern DebriefValues g_debrief_values;

// Stores the outcome and its text (message 28683 for 1, 28682 for 0).
void SetMissionOutcome(int outcome);
// At most 100 characters of the text; null empties it.
void SetMissionTitle(const char* text);
void SetPrimaryObjectivesDone(int n);
void SetSecondaryObjectivesDone(int n);
// Title message 28680, outcome 1, every value 0.
void ResetDebriefValues();
// Values 1 to 25 from the counters.
void ComputeDebriefValues();
// Hits as a percentage of shots: 0 without shots, never above 100.
int DebriefHitRatio(int shots, int hits);
