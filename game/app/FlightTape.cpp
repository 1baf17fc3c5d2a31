// The per-second tape of the flights.
#include "game/app/FlightTape.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "game/mission/Mission.h"
#include "game/world/Vehicle.h"
#include "game/world/World.h"
#include "qMath/qMath.h"
#include "qWeapon/qWeapon.h"

namespace {

struct TapeState {
  std::FILE* file = nullptr;
  int flights = 0;
  long long next_second = 0;
  float last_clock = 0;  // the mission's clock at the last frame
};
TapeState g_tape;

const char* objectiveState(ObjectiveState s) {
  switch (s) {
    case OBJ_DORMANT: return "dormant";
    case OBJ_AWAKE: return "awake";
    case OBJ_NAPPING: return "napping";
    case OBJ_DONE: return "done";
  }
  return "?";
}

// Two decimals: the tape shows a change the size of a frame's motion, and
// equal floats print alike.
std::string fixed(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(v));
  return text;
}

// What a weapon has left: the stores hung on the pylons for what pylons
// carry (the slot keeps one round as its mark), else the slot's rounds.
long roundsOf(const CVehicle& jet, const WeaponSlot& slot) {
  if (!(slot.weapon->flags & QWEP_RELOAD)) return static_cast<long>(slot.rounds);
  long hung = 0;
  for (const Pylon& p : jet.pylons)
    if (p.weapon == slot.weapon) hung += p.rounds;
  return hung;
}

std::string playerLine(const CVehicle* jet) {
  if (!jet) return "no aircraft";
  std::string s = "pos " + fixed(jet->position.x) + " " + fixed(jet->position.y) + " " + fixed(jet->position.z);
  const Vec3& v = jet->velocity;
  s += " speed " + fixed(qMthVecLength(v));
  s += " health " + fixed(jet->health) + " fuel " + fixed(jet->fuel) + " ammo";
  bool any = false;
  for (const WeaponSlot& slot : jet->weapon_slots) {
    if (!slot.weapon) continue;
    s += std::string(" ") + slot.weapon->key + "=" + std::to_string(roundsOf(*jet, slot));
    any = true;
  }
  if (!any) s += " none";
  // The player's own choice of target, the one the HUD locks.
  const TargetRef& target = jet->current_target;
  s += " target ";
  if (target.object)
    s += std::string("\"") + target.DisplayName() + "\" " + fixed(target.HealthRatio());
  else
    s += "none";
  return s;
}

}  // namespace

bool FlightTapeOpen(const char* path) {
  FlightTapeClose();
  g_tape.file = std::fopen(path, "w");
  if (!g_tape.file) std::fprintf(stderr, "kelvo: the tape %s cannot be written; no tape is kept\n", path);
  return g_tape.file != nullptr;
}

void FlightTapeBegin() {
  if (!g_tape.file) return;
  ++g_tape.flights;
  g_tape.next_second = static_cast<long long>(std::floor(g_vehicle_clock)) + 1;
  g_tape.last_clock = g_vehicle_clock;
  std::fprintf(g_tape.file, "flight %d theatre %d mission %d\n", g_tape.flights, g_mission.theatre, g_mission.mission);
  std::fflush(g_tape.file);
}

void FlightTapeFrame() {
  if (!g_tape.file || g_tape.flights == 0) return;
  // A restart flies the mission again from its clock's start.
  if (g_vehicle_clock < g_tape.last_clock) FlightTapeBegin();
  g_tape.last_clock = g_vehicle_clock;
  const float seconds = g_vehicle_clock;
  if (static_cast<double>(seconds) < static_cast<double>(g_tape.next_second)) return;
  std::string line = std::to_string(g_tape.next_second) + " " + playerLine(g_player_vehicle) + " objectives";
  for (int i = 0; i < g_mission.objective_count; ++i) {
    const CObjective& o = g_mission.objectives[i];
    line += " " + std::to_string(o.number) + ":" + objectiveState(o.state);
  }
  std::fprintf(g_tape.file, "%s\n", line.c_str());
  std::fflush(g_tape.file);
  g_tape.next_second = static_cast<long long>(std::floor(seconds)) + 1;
}

void FlightTapeClose() {
  if (g_tape.file) std::fclose(g_tape.file);
  g_tape = TapeState{};
}
