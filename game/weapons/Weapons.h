// The game's weapon layer, targets, decoys and turrets as the application
// and the flying frame call them.
#pragma once
#include <cstdint>

#include "game/world/Vehicle.h"

struct Node;

// The turrets of the "TURRET" section of "ai.qrd" made again; 0 on success.
int ResetTurrets();
void FreeTurrets();
// The frame's list of what can be targeted, built again.
void BuildTargetList();
// Decoys whose time is up are removed.
void ExpireDecoys();

// The mission's load, restart and unload.
// The weapon module's load of the definitions file over the world, with the
// game's per-weapon reader, ground-hit callback and dispensers.
void LoadWeapons(Node* world, const char* file, int network);
// Every projectile in flight recalled.
void RecallWeapons();
// The weapon module's hit counter back to 0.
void ClearWeaponHitCount();
// The turrets of the file's "TURRET" section, made and (until the mission's
// animations wake them) disabled.
void ReadTurrets(const char* file);
void DisableTurrets();
void StartDecoys();
void FreeDecoys();

// The vehicle's pylon nodes not yet found, by name; its stores, weapons,
// rounds and racks cleared.
struct CVehicle;
void FindPylonNodes(CVehicle* vehicle);

// The hit handlers of the player's aircraft and of every other vehicle.
struct WeaponDef;
struct WeaponHit;
int OnPlayerHit(void* vehicle, WeaponDef* weapon, const WeaponHit* hit, float damage);
int OnVehicleHit(void* vehicle, WeaponDef* weapon, const WeaponHit* hit, float damage);

// Per frame, for each active vehicle: its gun mounts aimed, its weapons fired.
struct CVehicle;
void UpdateGunMount(CVehicle* vehicle, int mount);
// The weapon's muzzle speed and range; false when it has none.
bool WeaponBallistics(const WeaponDef* weapon, float* velocity, float* range);

// The player's stations and fire keys.
// Flags of a weapon's traits.
enum : uint32_t {
  WEAPON_AAM = 0x1,
  WEAPON_AGM = 0x2,
  WEAPON_HEAT_SEEKING = 0x4,
  WEAPON_RADAR_SEEKING = 0x8,
  WEAPON_GLIDE_BOMB = 0x20,
  WEAPON_CANNON = 0x40
};
uint32_t WeaponTraitFlags(const WeaponDef* weapon);
// The slot becomes current when it has a weapon, rounds and the usable flag;
// false when it is current already or cannot be.
bool SelectWeaponSlot(CVehicle* vehicle, int slot);
// The station's weapon (station 0-4, pylon stations 1-5) becomes current;
// false for an empty station.
bool SelectStation(CVehicle* vehicle, int station, bool allow_fuel_tanks);
// Fires the current slot when the fire request is set.
void UpdateWeapons(CVehicle* vehicle);

// Decoys: type 0 chaff, 1 flare.
void ReleaseCountermeasure(CVehicle* vehicle, int type, float lifetime, float radius_sq);
// A homing missile in flight this frame.
struct IncomingMissile {
  IncomingMissile* next;
  const Vec3* target;  // the position it homes on
  Vec3 position;
  float speed;
  uint8_t decoy_type;  // the decoy its seeker follows: 1 flare, 0 chaff
  uint8_t launcher_kind;
};
// This frame's list; null when none homes.
extern IncomingMissile* g_incoming_missiles;

// The player's stations (station 0-6, weapon number or -1, counts per side
// or null for the defaults) -> the station's total rounds.
int LoadStation(CVehicle* vehicle, int station, int weapon_number, const int* counts);
// The player's loadout table on stations 0 to 6, then the first selection.
void ApplyLoadout(CVehicle* vehicle);
void InitStationSelection(CVehicle* vehicle);
void RemovePylonStores(CVehicle* vehicle);
void NextStation(int step, CVehicle* vehicle);
void CycleWeaponInClass(CVehicle* vehicle);
void AutoAdvanceStation(CVehicle* vehicle);

// One segment test from the player to the point, the player's and the
// target's nodes ignored: true when nothing lies between.
bool PlayerCanSee(Node* target_node, const Vec3& point);
// The player's target list: the current target stepped by -1, 0 or +1
// from current (or null) among the valid candidates; null when none.
TargetRef* CycleTarget(TargetRef* current, int step);
TargetRef* CurrentTarget();
// Health added (or, with set, replaced), clamped to 0..health_max.
void AddHealth(CVehicle* vehicle, float add, bool set);
void ExplodeVehicle(CVehicle* vehicle);
void ScoreVehicleKill(CVehicle* vehicle);
void AddFriendlyFireDamage(float damage);
