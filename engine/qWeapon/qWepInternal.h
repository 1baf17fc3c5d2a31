// The weapon module's state, shared by its load, launch and step files.
#pragma once
#include <cstdint>
#include <vector>

#include "qClass/kwQuery.h"
#include "qWeapon/qWeapon.h"

struct QWepPendingHit {
  WeaponDef* weapon;
  Node* shooter;
  Vec3 position;
  KWHit hit;
  float damage;
};

struct QWepState {
  std::vector<WeaponDef> weapons;
  std::vector<Projectile> pool;
  Projectile* free_list = nullptr;
  int free_count = 0;
  Node* world = nullptr;
  Node* process = nullptr;
  QRdrNode* tree = nullptr;
  QSndSound* lock_on_warning = nullptr;
  QSndSound* no_ammo_warning = nullptr;
  QSndSound* trigger_inactive = nullptr;
  QSndSound* weapon_inactive = nullptr;
  float max_crater_radius = 30.0f;
  int* lock_count = nullptr;
  QWepLockPair* lock_pair = nullptr;
  int network = 0;
  QWepPreLaunchHook pre_launch = nullptr;
  QWepGroundHitCallback ground_hit = nullptr;
  QWepLastImpact last_impact{};
  int recording = 1;
  Node* last_shooter = nullptr;
  Node* watched = nullptr;
  const Vec3* watched_position = nullptr;
  int hit_count = 0;
  float next_lock_warning = 0.0f;
  int lock_warning = 0;
  float tether_ceiling = 30.0f;
  float damage_scale = 1.0f;
  int area_damage = 1;  // off while a resting mine's own impact runs
  int pending_count = 0;
  QWepPendingHit pending[QWEP_PENDING_HITS];
  Node* glow[QWEP_GLOW_LIGHTS] = {};
  QWepTraitsFree free_traits = nullptr;
  int save_registered = 0;
};

extern QWepState qwep;
extern int qwep_save_enabled;
extern QWepEffectLibrary qwep_effects;
extern QWepTerrainLibrary qwep_terrain;

// The report file of every message.
inline constexpr char QWEP_FILE[] = "qwep_init";

// qWepLoad after the file is read: the tree is the module's from here on
// (null: the file could not be read).
int _qWepLoadTree(Node* world, QRdrNode* tree, const char* file_name, int network, QWepExtensionReader reader,
                  QWepTraitsFree free_traits);
// Load: the reader of one section into a definition (defaults first).
void _qWepReadSection(QRdrNode* section, WeaponDef* w, QWepExtensionReader reader);
// Step: one projectile off its weapon's active list and back to the pool.
void _qWepRemove(WeaponDef* weapon, Projectile* p);
// A node that is still a live record of the scene graph.
bool _qWepNodeAlive(const Node* node);
// What a surface does to a projectile or beam that meets it: stop it, take
// the hit (a node with a handler), or reflect it (the direction is turned).
enum QWepResponse { QWEP_STOP, QWEP_IMPACT, QWEP_REFLECT };
QWepResponse _qWepSurfaceResponse(WeaponDef* w, const Vec3& from, const Vec3& start, const KWHit& hit, Vec3* direction);
// The nearest hit of a segment against the world, the owner's node and the
// projectile's own (either may be null) out of the test: 0 and hits->count
// the hit's index, or 1.
int _qWepSegment(WeaponDef* w, Node* owner, Node* own, const Vec3& start, const Vec3& end, KWHitList* hits);
// The step of one beam weapon's running beams.
void _qWepBeamTick(WeaponDef* w, float dt);
// Impact processing of one hit with the projectile that made it.
int _qWepProcessImpact(WeaponDef* w, Projectile* p, const KWHit* hit);
