// The flight's counters and the debrief's values.
#include "game/world/MissionStats.h"

#include <algorithm>
#include <cstdio>

#include "qUtil/qLoc.h"

MissionStats g_mission_stats;
DebriefValues g_debrief_values;

namespace {

constexpr int kMsgTitleWon = 28680;
constexpr int kMsgKilled = 28682;
constexpr int kMsgCameThrough = 28683;

// Maps class, side and by-player to the flat kills array, or to -1 when one is out of range: class
// 2, side 1, by-player 1 gives 2 * 4 + 1 * 2 + 1 = 11. CountKill and GetKillCount both go through
// it, so writing and reading agree on the layout.
int killIndex(int kill_class, int side, int by_player) {
  if (kill_class < 0 || kill_class >= kKillClasses || side < 0 || side > 1 || by_player < 0 || by_player > 1)
    return -1;
  return kill_class * 4 + side * 2 + by_player;
}

bool weaponClass(int c) { return c >= 0 && c < kWeaponClasses; }

// Any nonzero hostile selects row 1. The column is not checked here, so callers must keep it
// within 0 to 3.
void addValue(int hostile, int column, float value) {
  g_mission_stats.value_totals[hostile ? 1 : 0][column] += value;
}

// Both kinds of kill of one class and side: by others, by the player.
int allKills(int kill_class, int side) { return GetKillCount(kill_class, side, 0) + GetKillCount(kill_class, side, 1); }

}  // namespace

// Leaves the value totals and the score alone; ResetValueTotals and SetScore cover those.
void ResetKillCounts() {
  std::fill(std::begin(g_mission_stats.kills), std::end(g_mission_stats.kills), 0);
  std::fill(std::begin(g_mission_stats.shots), std::end(g_mission_stats.shots), 0);
  std::fill(std::begin(g_mission_stats.hits), std::end(g_mission_stats.hits), 0);
}

void CountKill(int kill_class, int side, int by_player) {
  const int i = killIndex(kill_class, side, by_player);
  if (i >= 0) ++g_mission_stats.kills[i];
}

int GetKillCount(int kill_class, int side, int by_player) {
  const int i = killIndex(kill_class, side, by_player);
  return i >= 0 ? g_mission_stats.kills[i] : 0;
}

void CountShot(int weapon_class) {
  if (weaponClass(weapon_class)) ++g_mission_stats.shots[weapon_class];
}
void CountHit(int weapon_class) {
  if (weaponClass(weapon_class)) ++g_mission_stats.hits[weapon_class];
}
int GetShotCount(int weapon_class) { return weaponClass(weapon_class) ? g_mission_stats.shots[weapon_class] : 0; }
int GetHitCount(int weapon_class) { return weaponClass(weapon_class) ? g_mission_stats.hits[weapon_class] : 0; }

void AddKillValueType2(int hostile, float value) { addValue(hostile, 0, value); }
void AddKillValueType3(int hostile, float value) { addValue(hostile, 1, value); }
void AddKillValueOther(int hostile, float value) { addValue(hostile, 2, value); }

void ResetValueTotals() {
  for (auto& row : g_mission_stats.value_totals) std::fill(std::begin(row), std::end(row), 0.0f);
}

void SetMissionOutcome(int outcome) {
  g_debrief_values.outcome = outcome ? 1 : 0;
  std::snprintf(g_debrief_values.outcome_text, sizeof g_debrief_values.outcome_text, "%s",
                QLocMessage(outcome ? kMsgCameThrough : kMsgKilled));
}

void SetMissionTitle(const char* text) {
  // Going through "%s" keeps percent signs in the text from being read as format directives.
  std::snprintf(g_debrief_values.title, sizeof g_debrief_values.title, "%s", text ? text : "");
}

// Slots 26 and 27 lie past the 25 that ComputeDebriefValues writes, so they survive it, but
// ResetDebriefValues clears them.
void SetPrimaryObjectivesDone(int n) { g_debrief_values.values[26] = n; }
void SetSecondaryObjectivesDone(int n) { g_debrief_values.values[27] = n; }

void ResetDebriefValues() {
  SetMissionTitle(QLocMessage(kMsgTitleWon));
  SetMissionOutcome(1);
  std::fill(std::begin(g_debrief_values.values), std::end(g_debrief_values.values), 0);
}

int DebriefHitRatio(int shots, int hits) {
  if (shots <= 0) return 0;
  // Widening to 64 bits before multiplying keeps large hit counts from overflowing. 3 hits from 8
  // shots give 300 / 8 = 37, the fraction dropped; 12 hits from 8 shots give 150, capped at 100.
  return static_cast<int>(std::min<int64_t>(100, int64_t{hits} * 100 / shots));
}

void ComputeDebriefValues() {
  int32_t* v = g_debrief_values.values;
  // Values 1 to 16: per side (hostile first), per class (air, ships, ground,
  // sites), the total and the player's share.
  const int classes[] = {KILL_AIR, KILL_SHIPS, KILL_GROUND, KILL_SITES};
  // The index runs on through both loops: two sides, four classes and two values each fill 1 to
  // 16, then three weapon classes with three values each fill 17 to 25. Adding a value to either
  // loop shifts every later number of the table.
  int n = 1;
  for (const int side : {1, 0})
    for (const int c : classes) {
      v[n++] = allKills(c, side);
      v[n++] = GetKillCount(c, side, 1);
    }
  // Values 17 to 25: per weapon class, fired, hit and the ratio.
  for (int w = 0; w < kWeaponClasses; ++w) {
    v[n++] = GetShotCount(w);
    v[n++] = GetHitCount(w);
    v[n++] = DebriefHitRatio(GetShotCount(w), GetHitCount(w));
  }
}

namespace {
int32_t g_score = 0;
}  // namespace

void SetScore(int value) { g_score = value; }
void AddScore(int value) { g_score += value; }
int GetScore() { return g_score; }
