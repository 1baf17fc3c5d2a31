// The per-frame driver of every vehicle: the vehicle clock, which vehicles
// take part in a frame, their movement, and the player's per-frame tasks;
// and the gun ray that places the HUD pipper.
#pragma once
#include <cstdint>

#include "game/world/World.h"
#include "qMath/qMath.h"

struct Animation;
struct CVehicle;
struct Node;
struct TargetRef;
struct WeaponDef;

// What the driver calls in other rooms, through one table that the
// program's links fill at start; the tests put recording calls in.
struct VehicleDriverCalls {
  void (*qInKbdPollDispatch)();
  void (*PlayerControls)(CVehicle* vehicle);
  void (*PlayerWeaponInput)();
  void (*AIAvoidGround)(CVehicle* vehicle);
  void (*AIUpdate)(CVehicle* vehicle);
  void (*UpdateGunMount)(CVehicle* vehicle, int mount);
  void (*UpdateWeapons)(CVehicle* vehicle);
  void (*UpdateEngineSound)(CVehicle* vehicle);
  void (*UpdateShadow)(CVehicle* vehicle);
  void (*SmoothRemoteVehicle)(CVehicle* vehicle);
  void (*PlaceRespawn)(CVehicle* vehicle);
  void (*SendVehicleState)(CVehicle* vehicle);
  void (*HudUpdateMarkers)(int marker);
  void (*HudSetAimpoint)(int mode, int hit, const Matrix34* matrix, const Vec3* far_point, const Vec3* near_point);
  void (*UpdateCockpitInstruments)(CVehicle* vehicle, int active_count);
  void (*UpdateViewedVehicleCamera)(CVehicle* vehicle);
  void (*FlyJet)(CVehicle* vehicle);
  // The selected weapon's muzzle speed and range; false without them.
  bool (*WeaponBallistics)(const WeaponDef* weapon, float* velocity, float* range);
  int (*GetNetwork)();
  void (*PlayWanderWarning)();
  // The mission's animation events 913 and 914: the AI pilots stop and wake.
  void (*AIDisableAll)();
  void (*AIEnableAll)();
};
extern VehicleDriverCalls vehicle_driver_calls;
// The wandering warning's sound.
void PlayWanderWarning();

// What the mission tells the driver of the wandering warning (its start
// state PLAYER_INIT and WANDERING_WARNING): no warning while the radius is 0.
struct DriverMission {
  int32_t player_init = 0;
  float wander_radius_sq = 0;
  Vec3 wander_centre = {0, 0, 0};
};
extern DriverMission g_driver_mission;

extern int32_t g_active_vehicle_count;
extern int32_t g_visited_vehicle_count;
extern int32_t g_ground_check_index;
// While set the world stands still: only the clock, the camera and the
// player's shadow go on. The in-game frame clears it on a key press.
// Set while the in-flight loadout screen is open: no engine sounds.
extern bool g_loadout_open;
extern int32_t g_aim_hit;
extern Vec3 g_aim_point;

void MoveVehicle(CVehicle* vehicle);
// A step along the velocity alone (a stand-in model for the tests).
void MoveOnVelocity(CVehicle* vehicle);

// A point of the vehicle's frame in the world: p.R + t.
inline Vec3 CarryPoint(const Matrix34& m, const Vec3& p) {
  return {p.x * m.r[0][0] + p.y * m.r[1][0] + p.z * m.r[2][0] + m.t.x,
          p.x * m.r[0][1] + p.y * m.r[1][1] + p.z * m.r[2][1] + m.t.y,
          p.x * m.r[0][2] + p.y * m.r[1][2] + p.z * m.r[2][2] + m.t.z};
}

// A vehicle target still in the vehicle list with the same id: freed
// vehicles are never read through an old pointer.
bool TargetVehicleAlive(const TargetRef& target, int32_t id);
