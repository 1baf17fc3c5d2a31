// The weapon module: weapon definitions read from "weapons.qrd", one pool
// of projectiles sized at load, their per-frame flight, impacts and the hits
// delivered to the damage handlers hung on scene nodes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "qMath/qMath.h"

struct Node;
struct WeaponDef;
struct Projectile;
struct QRdrNode;
struct QSndSound;
struct Animation;
struct Material;
struct KWHit;
struct WeaponTraits;  // the game's, filled by the extension reader

// What a hit callback is told of one projectile hit.
struct WeaponHit {
  uint32_t flags;
  Vec3 point;  // world space
  Node* node;  // the node hit
};
// WeaponHit::flags: a hit that animations take no damage from.
enum : uint32_t { QWEP_HIT_NOT_FOR_ANIMATIONS = 0x200 };

using QWepHitCallback = int (*)(void* owner, WeaponDef* weapon, const WeaponHit* hit, float damage);
// An area effect's damage; answers the damage points the owner has left.
using QWepEffectCallback = float (*)(void* owner, float damage);

// One record serves a node and every node below it that had none; the node
// word value 1 instead marks a projectile that can be shot down.
struct DamageHandler {
  void* owner;
  QWepHitCallback hit;
  void* effect_owner;
  QWepEffectCallback effect;
};
inline DamageHandler* const QWEP_SHOOTABLE_PROJECTILE = reinterpret_cast<DamageHandler*>(1);

// WeaponDef::flags.
enum : uint32_t {
  QWEP_REFLECTS = 0x1,
  QWEP_BEAM = 0x2,
  QWEP_SHOOTABLE = 0x4,
  QWEP_CRATER = 0x8,
  QWEP_HEAT = 0x20,
  QWEP_EXPIRES = 0x40,
  QWEP_FIXED_ROTATE = 0x80,
  QWEP_ORIENT_MODEL = 0x100,
  QWEP_FREEZE = 0x200,
  QWEP_INSTANT = 0x400,
  QWEP_DESIGNATE = 0x800,
  QWEP_CATCHES_FIRE = 0x1000,
  QWEP_MINE = 0x2000,
  QWEP_HOMING = 0x4000,
  QWEP_LEAD = 0x8000,
  QWEP_MULTI_TARGET = 0x10000,
  QWEP_QUICKSAND = 0x20000,
  QWEP_RELOAD = 0x40000,
  QWEP_REMOTE_DETONATE = 0x80000,
  QWEP_TETHERED = 0x100000,
  QWEP_NO_SCORCH = 0x200000,
  QWEP_ANIMATION_ALWAYS = 0x400000,
  QWEP_RELATIVE_SPEED = 0x800000,
  QWEP_DETONATE_AT_RANGE = 0x1000000
};

enum : int32_t {
  QWEP_VERSION = 2,
  QWEP_NAME_SIZE = 32,  // section keys and names, terminator included
  QWEP_FIRE_SOUNDS = 4,
  QWEP_BOUNCE_SOUNDS = 6,
  QWEP_DAMAGE_ANIMS = 4,
  // Every projectile holds a scene node for the whole mission, taken from
  // the node pool (8250 by default) beside the world's own: a file whose
  // rates and ranges ask for more gets this many and a report.
  QWEP_MAX_PROJECTILES = 1024,
  // Area hits waiting for the next step; a hit beyond them is delivered at once.
  QWEP_PENDING_HITS = 32,
  QWEP_GLOW_LIGHTS = 8,
  QWEP_BEAM_SEGMENTS = 4,  // a beam's straight pieces, reflections included
  QWEP_BEAM_TARGETS = 8,
  QWEP_BEAM_TARGETS_USED = 4,
  QWEP_SAVE_ORDER = 1000
};

// QWepEffect::flags.
enum : uint32_t { QWEP_EFFECT_RANDOM_ROTATE = 0x1 };

// FIRE, FLYOUT and each IMPACT entry. Missing names leave null handles
// (effect -1).
struct QWepEffect {
  uint32_t flags;
  Animation* animation;           // played at the point
  Animation* animation_attached;  // played attached to the projectile node
  Animation* model_animation;     // played on the projectile's model copy
  int32_t effect;                 // spawned at the point
  Node* model;                    // the projectile's visible model
  int32_t sound_count;
  QSndSound* sounds[QWEP_FIRE_SOUNDS];
  int32_t bounce_sound_count;
  QSndSound* bounce_sounds[QWEP_BOUNCE_SOUNDS];
  // Per-launch selectors of the FIRE record, each back to 0 after a launch.
  int32_t fire_sound;  // -1: none
  int32_t animation_slot;
  int32_t flyout_switch;
};

// Runs before each impact of the weapon is processed.
using QWepBehaviour = void (*)(WeaponDef* weapon, const KWHit* hit, Projectile* projectile);
// Called first in each step of a projectile.
using QWepSeeker = void (*)(Projectile* projectile, WeaponDef* weapon);

struct QWepDamageAnim {
  float health;
  Animation* animation;
};

struct QWepBeam;

struct WeaponDef {
  char key[QWEP_NAME_SIZE];  // the section key in BALLISTICS
  char name[QWEP_NAME_SIZE];
  std::string description;    // localised
  std::string military_name;  // localised
  int16_t index;
  float fire_interval;  // 1 / FIRE_RATE; 0 without one
  float ammo_limit;
  float range, range_sq;
  float velocity;
  float turn_rate, pitch_rate;  // radians per second
  float acceleration;
  float impact_proximity, impact_proximity_sq;
  float detonation_distance_sq;  // a designating beam: the designation time, seconds
  float damage;
  float gravity;
  float lock_on;
  float turn_suspend_time;
  float beam_width;
  uint32_t flags;
  Projectile* active;  // in flight
  QWepBeam* beams;     // a beam weapon's running instances
  int32_t flyout_health;
  QWepEffect fire;
  QWepEffect flyout;
  // One per soil of the material library, "default" first.
  std::vector<QWepEffect> impact;
  int32_t damage_anim_count;
  QWepDamageAnim damage_anims[QWEP_DAMAGE_ANIMS];
  Animation* kill_animation;
  int32_t impact_type;  // the write-texture slot
  int32_t crater_min, crater_span;
  int32_t crater_sizes;  // how many CRATER or QUICKSAND numbers were given
  float tint[6];
  float max_height;
  float tether_ground_height;  // of the last tethered projectile
  QWepBehaviour behaviour;
  WeaponTraits* traits;
  std::vector<Node*> model_cache;  // FLYOUT model copies not in flight
};

struct Projectile {
  Projectile* next;
  Node* owner;     // the launcher's node, left out of the projectile's own tests
  int32_t region;  // 4: the frame's own region set
  Node* node;      // "Projectile_%d"
  Animation* flyout_animation;
  Animation* attached_animation;
  Animation* model_animation;
  Node* model_copy;
  Vec3 launch_position;
  Vec3 launch_velocity;  // faded out over LOCK_ON for homing launches
  Vec3 direction;        // unit
  Vec3 position;
  Vec3 velocity;
  const Vec3* target_position;
  const Vec3* target_velocity;
  float time;  // since launch; stops at LOCK_ON
  float speed, max_speed;
  float travelled;
  float mine_timer;
  float health;
  float damage_scale;
  void* owner_vehicle;  // opaque to the module
  QWepSeeker seeker;
  void* decoy;
  int32_t in_flight;   // 1 on the active list of...
  WeaponDef* weapon;   // ...this weapon
};

// One running beam: laid every step from the origin along the direction, in
// segment nodes the module makes when the beam starts.
struct QWepBeam {
  QWepBeam* next;
  WeaponDef* weapon;
  Node* owner;  // left out of the first segment's test
  const Vec3* origin;
  const Vec3* direction;
  float length;
  float designation;  // seconds on the designated node
  float phase;
  int32_t segment_count;  // laid in the last step
  Node* segments[QWEP_BEAM_SEGMENTS];
  int32_t target_count;  // multi-target beams
  Vec3 targets[QWEP_BEAM_TARGETS];
};

// The target the next homing launches lock on to.
struct QWepLockPair {
  const Vec3* position;
  const Vec3* velocity;
};

// The last direct hit: where the projectile was and where it struck.
struct QWepLastImpact {
  Vec3 position;
  Vec3 point;
};

// The game's reader of its own section keys, given every section after the
// engine's keys; the free call (may be null) takes the traits back at unload.
using QWepExtensionReader = void (*)(QRdrNode* section, WeaponDef* weapon);
using QWepTraitsFree = void (*)(WeaponTraits* traits);
// The network game's hook before each launch; it may replace the owner
// vehicle. 0 cancels the launch.
using QWepPreLaunchHook = int (*)(WeaponDef* weapon, void** owner_vehicle);
using QWepGroundHitCallback = void (*)(DamageHandler* handler, Node* node, float damage, WeaponDef* weapon);

// ---- The modules above ----
// The animations and effects the weapons play, installed by qEffInit; the
// craters and quicksand they cut, installed by qDecInit. Entries left null
// play or cut nothing. qWepInit and qWepUnload keep them.
struct QWepEffectLibrary {
  Animation* (*anim_find)(const char* name);
  Animation* (*anim_at)(Animation* animation, Node* node, float px, float py, float pz, float rx, float ry, float rz,
                        float vx, float vy, float vz);
  Animation* (*anim_relative)(Animation* animation, Node* node, Node* reference, const Vec3* offset,
                              const Vec3* velocity);
  Animation* (*anim_targeted)(Animation* animation, Node* node, Node* reference, const Vec3* position, Node* target,
                              const Vec3* vector);
  void (*anim_stop)(Animation* animation, Node* node);
  int (*effect_find)(const char* name);
  void (*effect_spawn)(int index, const Vec3& position);
};
struct QWepTerrainLibrary {
  // A feature of that radius at the hit point on the hit's node and
  // material: 0 when it was cut.
  int (*crater)(const KWHit* hit, float radius);
  int (*quicksand)(const KWHit* hit, float radius);
};
void qWepSetEffectLibrary(const QWepEffectLibrary& library);
void qWepSetTerrainLibrary(const QWepTerrainLibrary& library);

// ---- Start, load and unload ----
// Among the engine module initialisers: resets the module (and registers its
// save handler when saving is on); always 0.
int qWepInit();
// Before qWepInit: a non-zero value makes it register the "Weapons" handler.
void qWepSetSaveEnabled(int on);
// In the engine shutdown: qWepUnload; 0.
int qWepShutdown();
// At mission load, after the world, the effects and the animations: reads
// the file and builds the pool. 0, or -1 (reported) with no weapons.
int qWepLoad(Node* world, const char* file_name, int network, QWepExtensionReader reader = nullptr,
             QWepTraitsFree free_traits = nullptr);
// At a mission's unload and at shutdown: every projectile recalled and every
// loaded weapon freed; the module is as qWepInit left it. Safe to repeat.
void qWepUnload();

// The eight "Thermal glow" lights, by qWepLoad and qWepUnload.
void qWepCreateGlowLights();
void qWepFreeGlowLights();

// ---- Definitions ----
// The definition of that section key (exact, the first), or null.
WeaponDef* qWepFind(const char* name);
int qWepCount();
WeaponDef* qWepGet(int index);  // null out of range
// The pool's size and how many projectiles are free.
int qWepPoolSize();
int qWepPoolFree();
void qWepSetBehaviour(WeaponDef* weapon, QWepBehaviour behaviour);

// ---- Launch ----
void qWepSetLockTarget(int* launch_count, QWepLockPair* pair);
void qWepSetPreLaunchHook(QWepPreLaunchHook hook);
// The next launch's damage scale (back to 1.0 after it).
void qWepSetDamageScale(float scale);
// 1, or 0 for a null weapon or an index beyond its FIRE sounds.
int qWepSelectFireSound(WeaponDef* weapon, int index);
// A projectile launched from the position along the (unit) direction; the
// given projectile or one of the pool. Null when the pool is empty, the
// weapon is a beam or the pre-launch hook refuses.
Projectile* qWepFire(WeaponDef* weapon, Node* owner, const int32_t* region, const Vec3& position,
                     const Vec3& direction, const Vec3& launch_velocity, void* owner_vehicle,
                     Projectile* projectile = nullptr);
void qWepReleaseProjectile(WeaponDef* weapon, Projectile* projectile);
// A beam of a beam weapon from the origin along the (unit) direction, both
// read every step until it stops; null for another weapon. The segment
// nodes show the FLYOUT model. Stopped by qWepStopBeam or at unload.
QWepBeam* qWepStartBeam(WeaponDef* weapon, Node* owner, const Vec3* origin, const Vec3* direction);
void qWepStopBeam(QWepBeam* beam);
// A multi-target beam's points this step (up to QWEP_BEAM_TARGETS).
void qWepSetBeamTargets(QWepBeam* beam, const Vec3* points, int count);
void qWepRecallProjectiles(WeaponDef* weapon);
// At mission restart and on the player's animation event.
void qWepRecallAll();
void qWepPlayNoAmmo();

// ---- Handlers ----
// The node's handler for its subtree with this hit callback, or the node's
// record completed when it has no hit callback yet (one that has is left
// alone); the node becomes a proximity node. 0, or -1 for a null node.
int qWepSetHitHandler(void* owner, Node* node, QWepHitCallback callback);
// The effect pair of the node's handler, made when it has none. 0, or -1.
int qWepSetEffectHandler(void* owner, Node* node, QWepEffectCallback callback);
// Detaches the node's handler from every node of the subtree that points to
// it and frees it.
void qWepClearHitHandler(Node* node);
void qWepSetGroundHitCallback(QWepGroundHitCallback callback);

// ---- Step, impacts and hits ----
// The process node's action callback, once a frame.
void weapon_tick(Node* node);
// With a point: the weapon's impact there for that owner. Without: every
// resting projectile of the weapon (of that owner, when one is given) goes
// off and is released. The number of hits.
int qWepDetonateAt(WeaponDef* weapon, const Vec3* point, Node* owner);
// The downward probe under the projectile: 1 when it hit a surface.
int qWepImpact(WeaponDef* weapon, Projectile* projectile);
// The weapon's impact at a world point without a projectile.
int qWepImpactAt(WeaponDef* weapon, const Vec3& position);
// The vertical aim term of a ballistic weapon from one point to another, or -1.
float qWepAimElevation(WeaponDef* weapon, const Vec3& from, const Vec3& to, float* distance);
// Every projectile in flight forgets these target pointers and, when given,
// that owner node: before a vehicle or node they name is freed.
void qWepForgetTarget(const Vec3* position, const Vec3* velocity, Node* owner = nullptr);
// One hit delivered to the hit node's handler: its result, or 0.
int qWepDispatchHit(WeaponDef* weapon, Node* shooter, const Vec3& position, const KWHit* hit, float damage);
const QWepLastImpact* qWepGetLastImpact();
Node* qWepGetLastShooter();
// The hit counter of the watched node's hits (the "WeaponData" chunk).
int qWepGetHitCount();
// The counter back to 0, at a mission's counter reset.
void qWepClearHitCount();
void qWepSetWatchedNode(Node* node, const Vec3* position);
// The queued area hits.
int qWepPendingCount();
