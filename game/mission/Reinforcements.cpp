// Instant action's reinforcements, kept on a ring around the player, and the
// assassins sent after a player gone rogue.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/mission/EnemySpawns.h"
#include "game/mission/Mission.h"
#include "game/vehicles/PlayerSetup.h"
#include "game/vehicles/VehicleTypes.h"
#include "game/vehicles/Vehicles.h"
#include "game/world/Vehicle.h"
#include "qClass/kwNode.h"
#include "qError/qError.h"
#include "qMath/qMath.h"
#include "qUtil/qUtlRandom.h"
#include "qUtil/qUtlTimer.h"

namespace {

constexpr int32_t kReinforcementNet = 1;
constexpr int32_t kAssassinNet = 1;

// The slots hold plain pointers. Setup and Free only forget them, while Update destroys a vehicle
// and empties its slot together.
ReinforcementState g_reinforcements;
int32_t g_assassin_counter = 0;

// A random number from 0 to 1; both sides are cast first so that the division is not a
// whole-number one.
float uniform() { return static_cast<float>(qUtlRand()) / static_cast<float>(QUTL_RAND_MAX); }

// The point `distance` from the player along the bearing (forward is -z at
// heading 0), no lower than the floor.
Vec3 onRing(const CVehicle* player, float bearing, float distance, float floor) {
  const Vec3& p = player->position;
  // At bearing 0 the point lies at z - distance, at a quarter turn at x - distance. A player below
  // the floor has the point lifted, which puts it further away than the distance.
  return {p.x - distance * std::sin(bearing), std::max(p.y, floor), p.z - distance * std::cos(bearing)};
}

// A vehicle on the ring turned towards the player, who becomes its target.
CVehicle* spawnTowardsPlayer(const char* type, const char* name, int32_t net, float bearing, int32_t team) {
  CVehicle* player = g_player_vehicle;
  const ReinforcementState& r = g_reinforcements;
  const Vec3 at = onRing(player, bearing, r.ring_radius, r.min_altitude);
  Angles angles = {0, 0, 0};
  qMthAnglesTo(&at, &player->position, &angles);
  CVehicle* v = SpawnVehicle(type, name, net, at, angles, team, 0);
  // A failed spawn comes back as null, so callers must check before they store the vehicle.
  if (v) v->target = {TARGET_VEHICLE, player};
  return v;
}

}  // namespace

const ReinforcementState& Reinforcements() { return g_reinforcements; }

void CReinforcements::Setup() {
  ReinforcementState& r = g_reinforcements;
  r.slots.clear();
  r.slot_count = 0;
  std::vector<std::string>& types = g_mission.game_setup.enemy_types;
  // Only what the mission's vehicle files define can be sent.
  std::erase_if(types, [](const std::string& type) {
    if (FindVehicleType(type.c_str())) return false;
    qErrReport(QERR_DATA, __FILE__, __LINE__, "No \"%s\" vehicle type: no reinforcement of it is sent.", type.c_str());
    return true;
  });
  // With no type left the slots stay empty as a list, and Update then finds no free slot and sends
  // nothing.
  r.type_count = static_cast<int32_t>(types.size());
  if (r.type_count == 0) return;
  switch (g_mission.game_setup.reinforcement_level) {
    case 1:
      r.slot_count = 4;
      r.interval = 5.0f;
      break;
    case 2:
      r.slot_count = 5;
      r.interval = 2.5f;
      break;
    // Any level other than 1 or 2 leaves no slots, which turns the reinforcements off.
    default: return;
  }
  r.slots.assign(static_cast<size_t>(r.slot_count), nullptr);
  r.next_spawn_time = qutl_total_time + r.interval;
}

void CReinforcements::Free() {
  g_reinforcements.slots.clear();
  g_reinforcements.slot_count = 0;
}

void CReinforcements::Update() {
  ReinforcementState& r = g_reinforcements;
  CVehicle* player = g_player_vehicle;
  // While every slot is taken the wait starts again, so that a slot freed
  // now is filled an interval later, not at once.
  bool empty_slot = false;
  for (CVehicle* v : r.slots) empty_slot |= v == nullptr;
  if (!empty_slot) r.next_spawn_time = qutl_total_time + r.interval;
  for (CVehicle*& v : r.slots) {
    if (v) {
      bool gone = v->state == VEHICLE_DEAD;
      // Without a player there is no distance to measure, so only dead vehicles are cleared away.
      if (player) {
        const float dx = v->position.x - player->position.x, dy = v->position.y - player->position.y,
                    dz = v->position.z - player->position.z;
        gone |= dx * dx + dy * dy + dz * dz > r.removal_distance_sq;
      }
      if (gone) {
        DestroyVehicle(v);
        // The loop variable is a reference, so this empties the slot itself and no later pass
        // touches the destroyed vehicle.
        v = nullptr;
      }
    }
    empty_slot |= v == nullptr;
  }
  const std::vector<std::string>& types = g_mission.game_setup.enemy_types;
  if (!player || !empty_slot || types.empty() || qutl_total_time < r.next_spawn_time) return;
  // The remainder gives an index from 0 to size - 1; the return above has already ruled out an
  // empty list, which would divide by zero.
  const std::string& type = types[static_cast<size_t>(qUtlRand()) % types.size()];
  char name[KW_NODE_DESC_SIZE];
  // The counter keeps rising, so two vehicles of one type get different names, such as "x_re4" and
  // "x_re5".
  std::snprintf(name, sizeof name, "%s_re%d", type.c_str(), r.name_counter++);
  // The spread is centred on the player's heading: with a spread of 2 and a draw of 0.25 the
  // bearing is 0.5 - 1, or half a radian to one side.
  const float bearing = player->angles.y + (uniform() * r.spread - r.spread / 2);
  // Set before the spawn is tried, so a failed one also waits a full interval instead of being
  // retried every frame.
  r.next_spawn_time = qutl_total_time + r.interval;
  CVehicle* v = spawnTowardsPlayer(type.c_str(), name, kReinforcementNet, bearing, TEAM_ENEMY);
  if (!v) return;
  // One vehicle is sent per call, into the first free slot; further free slots wait for later
  // intervals.
  for (CVehicle*& slot : r.slots)
    if (!slot) {
      slot = v;
      break;
    }
}

// Assassins share the ring's radius and floor with the reinforcements but take no slot, so Update
// neither removes nor replaces them.
void SpawnAssassins(int count) {
  if (!g_player_vehicle || count <= 0) return;
  if (!FindVehicleType("assassin")) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "No \"assassin\" vehicle type: no assassin is sent.");
    return;
  }
  for (int k = 0; k < count; ++k) {
    char name[KW_NODE_DESC_SIZE];
    std::snprintf(name, sizeof name, "assassin_ga%d", g_assassin_counter++);
    // A draw of 0 gives a quarter turn to one side, 0.5 dead ahead and 1 a quarter turn to the
    // other, so they appear in the half circle in front of the player.
    const float bearing = g_player_vehicle->angles.y - (kQMthPi / 2 - uniform() * kQMthPi);
    spawnTowardsPlayer("assassin", name, kAssassinNet, bearing, TEAM_ALLIED);
  }
}
