// The game's weapon layer, targets, decoys and turrets as the application
// and the flying frame call them.
#pragma once
#include <cstdint>
#include <list>

#include "game/world/Vehicle.h"

struct Node;
struct QRdrNode;
struct WeaponDef;
struct WeaponHit;
struct DamageHandler;
struct KWHit;
struct Projectile;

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
// The scene nodes the layer uses by name: the ground target "bam_healthy"
// (by prefix) and the rack models "rlauncher" and "mdbs".
void FindWeaponSceneNodes(Node* world);
// Every projectile in flight recalled.
void RecallWeapons();
// The weapon module's hit counter back to 0.
void ClearWeaponHitCount();
// The turrets of the file's "TURRET" section, made and (until the mission's
// animations wake them) disabled.
void ReadTurrets(const char* file);
// The turrets' frame step detached (event 913, load, restart) and attached
// again (event 914).
void DisableTurrets();
void EnableTurrets();
bool TurretsEnabled();
void StartDecoys();
void FreeDecoys();

// Flags of a weapon's traits, each set by its key's presence.
enum : uint32_t {
  WEAPON_AAM = 0x1,
  WEAPON_AGM = 0x2,
  WEAPON_HEAT_SEEKING = 0x4,
  WEAPON_RADAR_SEEKING = 0x8,
  WEAPON_ADDS_FUEL = 0x10,
  WEAPON_GLIDE_BOMB = 0x20,
  WEAPON_CANNON = 0x40,
  WEAPON_CANT_JAM = 0x80,
  WEAPON_LOCKS_SAM = 0x100,
  WEAPON_LOCKS_JAMMER = 0x200
};
enum { WEAPON_MILITARY_NAME_MAX = 19 };
// What the game reads into every weapon definition beside the engine's keys.
struct WeaponTraits {
  uint32_t flags;
  int32_t priority;  // lower is preferred
  float lock_on_range, lock_on_range_sq;
  float cannon_spread, pipper_spread;  // negated cosines
  char military_name[WEAPON_MILITARY_NAME_MAX + 1];
};
// The extension reader given to qWepLoad, and its free call.
void ReadWeaponTraits(QRdrNode* section, WeaponDef* weapon);
void FreeWeaponTraits(WeaponTraits* traits);
uint32_t WeaponTraitFlags(const WeaponDef* weapon);
// 0 when the weapon has no traits.
int32_t WeaponPriority(const WeaponDef* weapon);
// The weapon's muzzle speed and range; false when it has none.
bool WeaponBallistics(const WeaponDef* weapon, float* velocity, float* range);
// 0 (no active jammer near) to below 1 (on top of one).
float JammingFactorAt(const Vec3& position);

// One entry of a vehicle type's "weapons": {name mode rounds interval
// min_range max_range flash}.
struct VehicleWeaponEntry {
  const char* name;
  float mode, rounds, fire_interval, min_range, max_range, flash;
};
// The type's slots from its entries: an entry whose name is not "wep_NN"
// (NN 00 to 29) is reported and skipped. With guns only, jets, helicopters
// and wingmen keep only their cannons. The shell voices take their ids from
// `new_voice_id` (null: id 0). Returns the entries taken.
int ReadVehicleWeapons(CVehicle* type, const VehicleWeaponEntry* entries, int count, bool guns_only,
                       int (*new_voice_id)() = nullptr);
// "wep_NN" -> NN, or -1 for any other name.
int WeaponNumberOf(const char* name);

// The vehicle's pylon nodes not yet found, by name; its stores, weapons,
// rounds and racks cleared.
void FindPylonNodes(CVehicle* vehicle);

// The hit handlers of the player's aircraft and of every other vehicle, and
// the ground-hit callback run before every other handler.
int OnPlayerHit(void* vehicle, WeaponDef* weapon, const WeaponHit* hit, float damage);
int OnVehicleHit(void* vehicle, WeaponDef* weapon, const WeaponHit* hit, float damage);
void OnGroundObjectHit(DamageHandler* handler, Node* node, float damage, WeaponDef* weapon);

// Per frame, for each active vehicle: its gun mounts aimed, its weapons fired.
void UpdateGunMount(CVehicle* vehicle, int mount);
void GunMountMuzzlePosition(CVehicle* vehicle, int mount, Vec3* out);
// The flash fades and its node follows.
void DecayMuzzleFlash(GunMount* mount, float dt);
// The slot becomes current when it has a weapon, rounds and the usable flag;
// false when it is current already or cannot be. A null vehicle is the
// current vehicle.
bool SelectWeaponSlot(CVehicle* vehicle, int slot);
// The station's weapon (station 0-4, pylon stations 1-5) becomes current;
// false for an empty station.
bool SelectStation(CVehicle* vehicle, int station, bool allow_fuel_tanks);
// Fires the current slot when the fire request is set.
void UpdateWeapons(CVehicle* vehicle);
// The direction a cannon of the vehicle fires in from the muzzle.
void ComputeGunFireDirection(CVehicle* vehicle, const Vec3& muzzle, int mount, const WeaponDef* weapon, Vec3* out);
// Where a glide bomb of the selected station would land: false when its
// path meets nothing within the weapon's range.
bool PredictGlideBombImpact(CVehicle* vehicle, const WeaponDef* weapon, Vec3* out, float* path_length);
// The behaviours of "wep_25" and "wep_27": their submunitions released.
void DispenseSubmunitionsA(WeaponDef* weapon, const KWHit* hit, Projectile* projectile);
void DispenseSubmunitionsB(WeaponDef* weapon, const KWHit* hit, Projectile* projectile);

// Decoys: type 0 chaff, 1 flare. The player's count goes down unless the
// countermeasures are unlimited; the caller checks that one is left.
void ReleaseCountermeasure(CVehicle* vehicle, int type, float lifetime, float radius_sq);
// One released decoy; it stays where it was released until its expiry.
struct DecoyRecord {
  uint64_t serial;  // what a projectile following it remembers
  Node* owner;      // the releasing vehicle's node
  int32_t type;     // 1 flare, 0 chaff
  Vec3 position;
  Vec3 velocity;  // always zero
  float expiry;   // vehicle clock
  float radius_sq;
};
DecoyRecord* AddDecoy(Node* owner, int type, const Vec3& position, float lifetime, float radius_sq);
// True when the record's time was up and it was deleted.
bool ExpireDecoy(DecoyRecord* record);
// The decoys released and not expired, oldest first.
const std::list<DecoyRecord>& DecoyList();
// The decoy process node's callback: the frame's incoming list emptied.
void TickDecoys(Node* node);
// The decoy the projectile follows after this check, or null.
DecoyRecord* SeekerCheckDecoys(Projectile* projectile, int type);
void AddIncomingMissile(Projectile* projectile, int decoy_type, int flag, int launcher_kind);
// The seeker of a launch by launcher kind (0 enemy AI, 1 neutral or allied
// AI, 2 the player) from the weapon's traits; none for an unguided weapon.
void AssignSeekerCallback(int launcher_kind, const WeaponDef* weapon, Projectile* projectile);
int LauncherKind(const CVehicle* vehicle);
// Missiles of the wingman homing this frame.
int WingmanMissileCount();
// True while a missile the vehicle fired homes (the wingman's are counted).
bool OwnMissileInFlight(const CVehicle* vehicle);
// The frame's incoming missiles as the radar scope draws them, at most max;
// the count.
struct HudRadarMissile;
int RadarMissiles(HudRadarMissile* out, int max);
// A homing missile in flight this frame.
struct IncomingMissile {
  IncomingMissile* next;
  const Vec3* target;  // the position it homes on
  Vec3 position;
  float speed;
  uint8_t decoy_type;  // the decoy its seeker follows: 1 flare, 0 chaff
  uint8_t launcher_kind;
  Vec3 direction;  // unit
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
// The weapon of the selected station's left pylon while the station's
// pylons hold a round; null otherwise.
WeaponDef* StationWeapon(const CVehicle* vehicle);

// One segment test from the player to the point, the player's and the
// target's nodes ignored: true when nothing lies between.
bool PlayerCanSee(Node* target_node, const Vec3& point);
// The player's target list: the current target stepped by -1, 0 or +1
// from current (or null) among the valid candidates; null when none.
TargetRef* CycleTarget(TargetRef* current, int step);
TargetRef* CurrentTarget();
// The candidate whose HUD box lies nearest the HUD's reference point.
TargetRef* NearestTargetOnScreen();
// The target keys' choice becomes the current target (null keeps it); the
// next target list keeps it while the selected weapon can take it.
void SetCurrentTarget(TargetRef* target);
// That candidate becomes the current target (the nearest-target key).
void SelectNearestTargetOnScreen();
// The lock-on range of the vehicle's selected station while its weapon
// exists and its pylons hold rounds; 0 otherwise.
float SelectedStationLockRange(const CVehicle* vehicle);
// The frame's candidates (at most TARGET_LIST_MAX).
enum { TARGET_LIST_MAX = 60 };
int TargetCount();
TargetRef* TargetAt(int index);
// The list walk's callback: always 1, so that the walk goes on.
int AddTargetIfCandidate(TargetRef* target);
bool IsValidForSelectedWeapon(const TargetRef* target);
// The SAM sites' references (kind 3), filled by the turrets; may be null.
struct QList;
extern QList* g_sam_refs;
// The vehicle gone from the target list, the lock pair and every
// projectile's owner and target; run before it is freed.
void WeaponsForgetVehicle(CVehicle* vehicle);

// Health added (or, with set, replaced), clamped to 0..health_max.
void AddHealth(CVehicle* vehicle, float add, bool set);
void ExplodeVehicle(CVehicle* vehicle);
void ScoreVehicleKill(CVehicle* vehicle);
void CheckRemoteVehicleDeath(CVehicle* vehicle);
void AddFriendlyFireDamage(float damage);
// At player set-up: no friendly fire counted yet.
void ResetFriendlyFire();
struct FriendlyFire {
  float total;
  int32_t level;  // 0, 1 warned, 2 rogue
};
const FriendlyFire& GetFriendlyFire();

// A gun, missile site or mine standing in the world.
enum { TURRET_MAX = 129 };
struct Turret {
  bool alive = false;  // its parts and "healthy" found, not knocked out
  Node* node = nullptr;
  Node* healthy = nullptr;
  Vec3 position{}, fire_point{};
  Matrix34 world{};  // the node's at reading
  Node* deactivate = nullptr;
  Node* yaw = nullptr;
  Matrix34 yaw_local{};
  Node* pitch = nullptr;
  Matrix34 pitch_local{};
  Vec3 tip{};
  Vec3 aim{};  // world, unit
  Node* effect = nullptr;
  float effect_duration = 0;
  WeaponDef* weapon = nullptr;
  int32_t ammo = 50;  // kept, never counted
  float detection_range = 200.0f;
  bool aimed = false;
  Vec3 fire_direction{}, fire_position{};
  float fire_interval = 1.0f, next_fire_time = 0;
  float burst_left = 0, burst = 0, pause = 0;  // burst 0: no bursts
  bool in_burst = false;  // a burst's first shot fired, its pause not begun
  int32_t team = TEAM_ENEMY;
  float pitch_min = 0, pitch_max = 0, yaw_min = 0, yaw_max = 0;  // equal: no limit
  bool shoot_up_only = false;
  TargetRef target;  // this frame's, cleared after it
  Animation* mine = nullptr;
  int32_t shots = 0;
};
void ReadTurret(Turret* turret, Node* node, QRdrNode* section);
// The turrets of a read file's TURRET list appended, the SAM list made.
void ReadTurretList(QRdrNode* root);
void TickTurrets(Node* node);
void UpdateTurret(Turret* turret);
void AimTurret(Turret* turret);
int TurretCount();
Turret* TurretAt(int index);
