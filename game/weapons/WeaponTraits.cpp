// The game's keys of every weapon definition, the weapon module's load with
// them, the jammers' effect on radar seekers and the two dispensers.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/weapons/WeaponMath.h"
#include "game/weapons/Weapons.h"
#include "game/world/PlayerTuning.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwTransform.h"
#include "qMath/qMath.h"
#include "qReader/qRdr.h"
#include "qUtil/qUtlList.h"
#include "qUtil/qUtlRandom.h"
#include "qWeapon/qWeapon.h"

// Attaches the game's own traits to each weapon definition and answers questions about them, such
// as flags, priority and ballistics. LoadWeapons starts it all: it passes the trait reader and its
// free call to the weapon module, then installs the ground-hit callback and the two dispensers and
// caches the scene nodes used by name. The dispensers share one helper that launches child
// projectiles from the parent's position. JammingFactorAt stands apart and measures how strongly
// the nearest active jammer acts on a point.
Node* g_weapon_world = nullptr;
Node* g_bam_healthy = nullptr;
Node* g_rack_models[2] = {};

namespace {


float spreadOf(QRdrNode* section, const char* key) {
  float degrees = 0;
  if (!qRdrGetFloat(section, key, &degrees)) return -1;  // cos 0: only dead ahead
  // Negated cosines grow with the angle: 0 degrees gives -1 and 60 degrees gives -0.5. A missing
  // key therefore means the narrowest spread.
  return -std::cos(degrees * kQMthDegree);
}

// A unit vector perpendicular to the direction, turned about it by a random
// angle.
Vec3 randomPerpendicular(const Vec3& direction) {
  // The helper axis must not lie near the direction, or the cross product would shrink towards
  // zero and could not be normalised. Steep directions therefore switch from Y to X.
  Vec3 helper = std::fabs(direction.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
  Vec3 a = {direction.y * helper.z - direction.z * helper.y, direction.z * helper.x - direction.x * helper.z,
            direction.x * helper.y - direction.y * helper.x};
  qMthNormalize(&a);
  // This has unit length without normalising only because the direction is a unit vector at right
  // angles to a.
  const Vec3 b = {direction.y * a.z - direction.z * a.y, direction.z * a.x - direction.x * a.z,
                  direction.x * a.y - direction.y * a.x};
  const float angle = static_cast<float>(qUtlRand()) / static_cast<float>(QUTL_RAND_MAX) * 6.2831853f;
  return qMthVecAdd(qMthVecScale(a, std::cos(angle)), qMthVecScale(b, std::sin(angle)));
}

// count projectiles of the child weapon from the parent's position.
void dispense(Projectile* parent, const char* child_name, int count, bool inherit_target, float spread) {
  WeaponDef* child = qWepFind(child_name);
  if (!parent || !child) return;
  const Vec3 direction = qMthVecNormalized(parent->velocity);
  for (int i = 0; i < count; ++i) {
    const Vec3 side = randomPerpendicular(direction);
    Vec3 velocity;
    // The spread has two meanings: here it is a sideways speed, while in the other case it
    // multiplies the parent's speed, so 2 at a speed of 100 adds 200 sideways.
    if (inherit_target) velocity = qMthVecAdd(qMthVecScale(direction, parent->speed), qMthVecScale(side, spread));
    else velocity = qMthVecAdd(parent->velocity, qMthVecScale(side, spread * parent->speed));
    child->fire.fire_sound = -1;
    Projectile* p = qWepFire(child, parent->owner, nullptr, parent->position, qMthVecNormalized(velocity), velocity,
                             parent->owner_vehicle);
    // One failed launch ends the whole release; the children already launched stay in flight.
    if (!p) break;
    if (inherit_target) {
      p->target_position = parent->target_position;
      p->target_velocity = parent->target_velocity;
    }
  }
}

}  // namespace

void ReadWeaponTraits(QRdrNode* section, WeaponDef* weapon) {
  if (!weapon) return;
  auto* t = new WeaponTraits{};
  static const struct {
    const char* key;
    uint32_t flag;
  } kFlags[] = {{"AAM", WEAPON_AAM},           {"AGM", WEAPON_AGM},
                {"HEAT_SEEKING", WEAPON_HEAT_SEEKING}, {"RADAR_SEEKING", WEAPON_RADAR_SEEKING},
                {"ADDS_FUEL", WEAPON_ADDS_FUEL}, {"GLIDE_BOMB", WEAPON_GLIDE_BOMB},
                {"CANNON", WEAPON_CANNON},     {"CANT_JAM", WEAPON_CANT_JAM},
                {"LOCKS_SAM", WEAPON_LOCKS_SAM}, {"LOCKS_JAMMER", WEAPON_LOCKS_JAMMER}};
  // Only the key's presence counts, so a key written with the value 0 still sets its flag.
  for (const auto& f : kFlags)
    if (qRdrFindKey(section, f.key)) t->flags |= f.flag;
  int priority = 0;
  if (qRdrGetInt(section, "PRIORITY", &priority)) t->priority = priority;
  qRdrGetFloat(section, "LOCK_ON_RANGE", &t->lock_on_range);
  t->lock_on_range_sq = t->lock_on_range * t->lock_on_range;
  t->cannon_spread = spreadOf(section, "CANNON_SPREAD");
  t->pipper_spread = spreadOf(section, "PIPPER_SPREAD");
  // The module has the name localised already; the traits keep a copy
  // within the stores page's width.
  std::snprintf(t->military_name, sizeof t->military_name, "%s", weapon->military_name.c_str());
  // The weapon owns its traits, so a second read frees the earlier ones before replacing them.
  if (weapon->traits) FreeWeaponTraits(weapon->traits);
  weapon->traits = t;
}

void FreeWeaponTraits(WeaponTraits* traits) { delete traits; }

// Null weapons and weapons without traits give 0, so callers can test a flag straight on a
// lookup's result.
uint32_t WeaponTraitFlags(const WeaponDef* weapon) { return weapon && weapon->traits ? weapon->traits->flags : 0; }
int32_t WeaponPriority(const WeaponDef* weapon) { return weapon && weapon->traits ? weapon->traits->priority : 0; }

bool WeaponBallistics(const WeaponDef* weapon, float* velocity, float* range) {
  // On false neither output is written.
  if (!weapon || weapon->velocity <= 0 || weapon->range <= 0) return false;
  *velocity = weapon->velocity;
  *range = weapon->range;
  return true;
}

float JammingFactorAt(const Vec3& position) {
  const float radius_sq = g_player_tuning_now.jammer_radius_sq_now;
  // A radius of zero must leave here, since the result is divided by its square.
  if (!g_jammers || radius_sq <= 0) return 0;
  // Starting at the radius itself makes jammers beyond it count for nothing: with none nearer the
  // result is 1 - 1 = 0. With a radius of 1000, an active jammer 500 away gives 1 - 0.25 = 0.75.
  // Height is ignored.
  float nearest = radius_sq;
  QListNode* n = g_jammers->head;
  for (int k = 0; k < g_jammers->count && n; ++k, n = n->next) {
    auto* healthy = static_cast<Node*>(n->item);
    if (!healthy || !(healthy->flags & KW_ACTIVE)) continue;
    Vec3 at = {0, 0, 0};
    kwNodeGetWorldPosition(healthy, &at);
    const float d = qMthDistanceSquaredXZ(&at, &position);
    if (d < nearest) nearest = d;
  }
  return 1 - nearest / radius_sq;
}

// Eight children take over the parent's target, whereas the ten of the other dispenser fly on
// without it.
void DispenseSubmunitionsA(WeaponDef*, const KWHit*, Projectile* p) { dispense(p, "wep_26", 8, true, 5); }
void DispenseSubmunitionsB(WeaponDef*, const KWHit*, Projectile* p) { dispense(p, "wep_28", 10, false, 2); }

void FindWeaponSceneNodes(Node*) {
  kwListFindPrefix("bam_healthy", KW_LIST_ALL);
  g_bam_healthy = kwListFindPrefix(nullptr, KW_LIST_ALL);
  g_rack_models[0] = kwListFindNode(KW_LIST_ALL, "rlauncher");
  g_rack_models[1] = kwListFindNode(KW_LIST_ALL, "mdbs");
}

void LoadWeapons(Node* world, const char* file, int network) {
  g_weapon_world = world;
  qWepLoad(world, file, network, ReadWeaponTraits, FreeWeaponTraits);
  qWepSetGroundHitCallback(OnGroundObjectHit);
  // The lookups need the definitions that qWepLoad has just read, so they must follow it. A file
  // without these weapons simply gets no dispenser.
  if (WeaponDef* w = qWepFind("wep_25")) qWepSetBehaviour(w, DispenseSubmunitionsA);
  if (WeaponDef* w = qWepFind("wep_27")) qWepSetBehaviour(w, DispenseSubmunitionsB);
  FindWeaponSceneNodes(world);
}

void RecallWeapons() { qWepRecallAll(); }
void ClearWeaponHitCount() { qWepClearHitCount(); }
