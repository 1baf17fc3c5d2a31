// The game's weapon layer, targets, decoys and turrets as the application
// and the flying frame call them.
#pragma once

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
void UpdateWeapons(CVehicle* vehicle);
// The weapon's muzzle speed and range; false when it has none.
bool WeaponBallistics(const WeaponDef* weapon, float* velocity, float* range);
