// The computer-controlled pilots and their route networks as the mission's
// load, restart and unload call them, and the pilots' steps as the vehicle
// driver calls them. The pilots write only a vehicle's control inputs, its
// target fields and its fire request; the movement models and the weapon
// layer act on them.
#pragma once
#include <cstdint>
#include <vector>

#include "game/world/Placement.h"
#include "game/world/Vehicle.h"

struct QSndSound;

// The mission's vehicle placement and route records; with_routes 1 also
// the route nets, net types, nodes and the nets' graphs. id: theatre x 100
// + mission.
void LoadMissionRecords(int with_routes, int id);
void FreeMissionRecords(int with_routes);

// The mission's vehicle placements, in file order, until the records are
// freed.
const std::vector<CCEVeh>& MissionPlacements();

// The pilots' voices, which the mission above plays: filled at start by the
// program's links.
struct AiCalls {
  // A sound under a voice id for some seconds at a place moving with a
  // velocity; and a named wingman line.
  void (*PlayVoice)(QSndSound* sound, int voice_id, float seconds, const Vec3* position, const Vec3* velocity);
  void (*PlayNamedVoice)(const char* name);
};
extern AiCalls ai_calls;
// True when the segment hits the world, the vehicle's own node ignored.
bool AISegmentHits(const CVehicle* vehicle, const Vec3& from, const Vec3& to);

// The mission's tagged ground objects that count as enemies (their nodes),
// filled by the mission; the nearest-enemy search reads the alive ones.
extern std::vector<Node*> g_ai_ground_objects;

// One steering record: speed limits as factors of the jet's cruise speed,
// bands as cosines or unit-vector parts, and the control gain.
struct SteeringGain {
  float spare0;
  float min_speed_factor, max_speed_factor;
  float spare3;
  float roll_band, heading_tolerance, level_band, control_gain;
  float along_track_factor, cross_track_factor, below_threshold;
};
extern const SteeringGain kFormationGain, kClimbGain, kPursuitGain;

// How far behind (or ahead of) a leader or target moving at the speed a
// follower keeps.
float FollowDistance(float speed);

// One AI step of the vehicle.
void AIUpdate(CVehicle* vehicle);
// The terrain look-ahead: sub-state 2 (climbing) while a hit lies ahead.
void AIAvoidGround(CVehicle* vehicle);
// The nearest alive vehicle (kind 0) or ground object (kind 1) of another
// side than the team, neither neutral; a null object when none. Only above:
// candidates below the point are skipped. Horizontal: the distance leaves
// out the height. Vehicles add their target bias.
TargetRef FindNearestEnemy(const Vec3& point, int32_t team, bool only_above, bool horizontal);
void AIAcquireTarget(CVehicle* vehicle, const Vec3& search_point);
bool AIStartAttack(CVehicle* vehicle);
bool AIAttackTarget(CVehicle* vehicle);
bool AIEngageAndAlertGroup(CVehicle* vehicle);
bool AIEngageTarget(CVehicle* vehicle);
bool AIFollowRoute(CVehicle* vehicle);
bool AINextRouteEdge(CVehicle* vehicle);
// True when the way ahead (0.75 s on the velocity) is blocked.
bool AIProbeAhead(CVehicle* vehicle);
void AIWingmanUpdate(CVehicle* vehicle);
void AIEvadeMissiles(CVehicle* vehicle);
void AIJoinFormation(CVehicle* vehicle);
void AISteerAircraft(CVehicle* vehicle, const Vec3& point, const Vec3& point_velocity, const SteeringGain& gain,
                     bool climb);
void AISteerGroundVehicle(CVehicle* vehicle, const Vec3& point, float* out_distance_sq, float* out_value);
bool ComputeGunAimPoints(CVehicle* vehicle);
// 0 fired, 1 cannot, 2 not now.
enum { AI_FIRED = 0, AI_CANNOT_FIRE = 1, AI_NOT_NOW = 2 };
// The player's order to the wingman to attack its target: the weapon slot
// fired, -1 without a usable weapon, -2 unable now.
int WingmanFireWeapon(CVehicle* wingman, float distance_sq, float dot_back);
int AIFireWeapon(CVehicle* vehicle, bool allow_cannon, float distance_sq, float ahead, bool allow_missiles);
// Directions from `from` at the speed that meet the target moving with its
// velocity: 0 none, 1 one (first), 3 two (first the earlier meeting).
int AISolveIntercept(const Vec3& from, const Vec3& target, float speed, const Vec3& target_velocity, Vec3* first,
                     Vec3* second);

// Every AI pilot waits until the mission's animations wake it (event 913,
// the load and the restart); AIEnableAll wakes them (event 914).
void AIDisableAll();
void AIEnableAll();
// The AI's groups of the vehicles on each route net.
void AIBuildGroups();
