// Firing: a vehicle's fire request turned into launches of its current
// slot, the cannons' aim, and the glide bomb's predicted impact.
#include <algorithm>
#include <cmath>

#include "game/settings/Settings.h"
#include "game/weapons/WeaponMath.h"
#include "game/weapons/WeaponsInternal.h"
#include "game/hud/Hud.h"
#include "game/world/WeaponShared.h"
#include "game/world/World.h"
#include "qClass/kwNode.h"
#include "qClass/kwQuery.h"
#include "qClass/kwTransform.h"
#include "qClass/kwObject3D.h"
#include "qMath/qMath.h"
#include "qWeapon/qWeapon.h"

namespace {

// Turns a vehicle's fire request into projectiles. UpdateWeapons checks the current slot, sets
// qWeapon's lock target, uses up the request and picks one of four ways to fire: cannon, launcher
// nodes, the player's pylons or a plain mount. Each of them ends in launch, which also gives the
// projectile its seeker. The lock target is shared by all vehicles, so it is set before firing and
// cleared afterwards. The glide bomb's prediction repeats the launch arithmetic of the pylons and
// has to change with it.
constexpr int kAimRing = 20;
// Homing works through pointers to positions, so an aim point has to outlive the call that fires.
// The ring keeps the last twenty; the next one overwrites the oldest.
Vec3 g_aim_ring[kAimRing];
int g_aim_ring_next = 0;
QWepLockPair g_lock_pair;
int g_lock_count = 1;

bool isPlayer(const CVehicle* v) { return v == g_player_vehicle; }

GunMount* mountOf(CVehicle* v, const WeaponSlot* slot) {
  if (v->gun_mount_count <= 0) return nullptr;
  // A gun index beyond the mounts falls back to the last one: index 5 with two mounts gives mount
  // 1.
  const int i = std::clamp(slot->gun_index, 0, std::min(v->gun_mount_count, static_cast<int>(VEHICLE_GUNS)) - 1);
  return &v->gun_mounts[i];
}

Vec3 nodePosition(Node* node, const Vec3& fallback) {
  Vec3 p = fallback;
  if (node) kwNodeGetWorldPosition(node, &p);
  return p;
}

Projectile* launch(WeaponDef* w, CVehicle* v, const Vec3& at, const Vec3& direction, const Vec3& velocity,
                   bool fire_sound) {
  // Written to the shared weapon definition, so it must be set before every launch or the previous
  // caller's choice would remain.
  w->fire.fire_sound = fire_sound ? 0 : -1;
  Projectile* p = qWepFire(w, v->node, nullptr, at, direction, velocity, v);
  if (p) AssignSeekerCallback(LauncherKind(v), w, p);
  return p;
}

void fireCannon(CVehicle* v, WeaponSlot* slot, GunMount* m) {
  WeaponDef* w = slot->weapon;
  Vec3 muzzle = m ? m->fire_position : v->position;
  // The fire point node takes precedence over the mount, and the mount over the vehicle's
  // position. Its translation is local and is carried into the world by the vehicle's matrix.
  if (v->firepoint_node) {
    Vec3 local = {0, 0, 0};
    kwObject3DGetTranslate(v->firepoint_node, &local.x, &local.y, &local.z);
    muzzle = qMthTransformPoint(v->matrix, local);
  }
  Vec3 direction;
  // A remote vehicle fires in its stored direction instead of aiming here.
  if (v->state == VEHICLE_REMOTE) direction = v->net_gun_direction;
  else ComputeGunFireDirection(v, muzzle, slot->gun_index, w, &direction);
  if (launch(w, v, muzzle, direction, v->velocity, isPlayer(v)) && isPlayer(v)) CountShot(w);
}

// A ship's missile toward a far target that something blocks goes straight up.
void shipClearance(CVehicle* v, const Vec3& at, Vec3* direction, Vec3* velocity) {
  if (v->mode != MODE_SHIP || !v->lock_target_position) return;
  const Vec3 to = qMthVecSub(*v->lock_target_position, at);
  const float distance = qMthVecLength(to);
  // Also keeps the division below away from zero.
  if (distance <= 25) return;
  // The test stops 25 short so that the target itself does not count as the obstacle: at distance
  // 100 the factor is 0.75.
  const Vec3 end = qMthVecAdd(at, qMthVecScale(to, (distance - 25) / distance));
  Vec3 hit;
  if (!SegmentHit(at, end, v->node, nullptr, &hit)) return;
  *direction = {0, 1, 0};
  velocity->y += 60;
}

void fireFromLaunchers(CVehicle* v, WeaponSlot* slot, GunMount* m) {
  Node* node = v->missile_node_toggle ? v->right_missile_node : v->left_missile_node;
  // Flips at each call, whether or not the launch succeeds, so shots alternate between the two
  // sides.
  v->missile_node_toggle = !v->missile_node_toggle;
  Vec3 at = node ? nodePosition(node, v->position) : m ? m->fire_position : v->position;
  const bool network = GetNetwork() != 0;
  Vec3 direction = network || !m ? v->forward : m->fire_direction;
  Vec3 velocity = v->velocity;
  shipClearance(v, at, &direction, &velocity);
  launch(slot->weapon, v, at, direction, velocity, false);
}

// The pylon of the selected station that fires: the one holding the weapon
// with rounds and more of them than the other.
Pylon* firingPylon(CVehicle* v, const WeaponDef* w) {
  const int s = v->selected_station;
  if (s < 0 || s > 4) return nullptr;
  Pylon* left = &v->pylons[s];
  // Stations 0 to 3 pair pylon s with s + 5, so station 2 uses 2 and 7. Station 4 has a single
  // pylon.
  Pylon* right = s < 4 ? &v->pylons[s + 5] : nullptr;
  auto holds = [w](const Pylon* p) { return p && p->weapon == w && p->rounds > 0; };
  // A tie goes to the left: from 3 and 3 the left fires, then the right with 3 against 2, so the
  // sides empty evenly.
  if (holds(left) && (!holds(right) || left->rounds >= right->rounds)) return left;
  return holds(right) ? right : nullptr;
}

void fireFromPylon(CVehicle* v, WeaponSlot* slot) {
  WeaponDef* w = slot->weapon;
  const uint32_t flags = WeaponTraitFlags(w);
  Pylon* pylon = firingPylon(v, w);
  if (!pylon) return;
  Node* node = pylon->pylon_nodes[2] ? pylon->pylon_nodes[2] : pylon->pylon_nodes[1] ? pylon->pylon_nodes[1] : pylon->pylon_nodes[0];
  const Vec3 at = nodePosition(node, v->position);
  const Vec3 direction = v->forward;
  Vec3 velocity = qMthVecSub(v->velocity, qMthVecScale(v->up, 0.6f));
  if (!(flags & WEAPON_GLIDE_BOMB)) velocity = qMthVecAdd(velocity, qMthVecScale(v->forward, 10));
  // A homing weapon without a target homes on where the gun ray met something.
  Vec3 aim;
  // Looks at the vehicle's own lock, not at what qWeapon was given, so a jammed weapon with a lock
  // does not fall back to the aim point.
  const bool saved_lock = v->lock_target_position != nullptr;
  if ((w->flags & QWEP_HOMING) && !saved_lock && g_weapon_calls.gun_aim_point(&aim)) {
    Vec3& kept = g_aim_ring[g_aim_ring_next];
    g_aim_ring_next = (g_aim_ring_next + 1) % kAimRing;
    kept = aim;
    g_lock_pair = {&kept, nullptr};
    qWepSetLockTarget(&g_lock_count, &g_lock_pair);
  }
  Projectile* p = launch(w, v, at, direction, velocity, true);
  if (p) {
    CountShot(w);
    float path = 0;
    Vec3 impact;
    if (slot->number == 27 && PredictGlideBombImpact(v, w, &impact, &path)) {
      // Sets the distance already travelled from the predicted path: a path of 40 gives 1480 and
      // one of 550 gives 1000. Beyond 1550 the projectile is left as launched.
      if (path <= 50) p->travelled = 1500 - path / 2;
      else if (path <= 1550) p->travelled = 1550 - path;
    }
  }
  bool launched = p != nullptr;
  // Slot 11 also launches the weapon of slot 19 four times, 5, 10, 15 and 20 above the launch
  // point. One success among the five is enough to use a round, and only one is used.
  if (slot->number == 11)
    if (WeaponDef* extra = v->weapon_slots[19].weapon)
      for (int k = 1; k <= 4; ++k)
        if (launch(extra, v, {at.x, at.y + 5.0f * k, at.z}, direction, velocity, false)) launched = true;
  if (!launched || g_weapon_options.unlimited_missiles) return;
  --pylon->rounds;
  const int station = v->selected_station + 2;  // the loadout's and the stores page's number
  HudSetStationCount(station, StationRounds(v, station));
  // Without a rack, the store whose index equals the new count goes: from 3 rounds to 2, store 2
  // is deleted.
  if (!pylon->rack && pylon->rounds < 3) DeleteStoreNode(pylon, pylon->rounds);
  if (WeaponTraitFlags(w) & WEAPON_ADDS_FUEL) DropFuelTank(v);
}

void fireFromMount(CVehicle* v, WeaponSlot* slot, GunMount* m) {
  const Vec3 at = m ? m->fire_position : v->position;
  const Vec3 direction = m ? m->fire_direction : v->forward;
  launch(slot->weapon, v, at, direction, v->velocity, false);
  if (m && (slot->flags & SLOT_MUZZLE_FLASH)) {
    m->flash_value = 1.5f;
    m->flash_node = slot->flash_node;
  }
}

}  // namespace

void UpdateWeapons(CVehicle* v) {
  if (!v) return;
  WeaponSlot* slot = v->current_slot;
  // Nothing current, or a slot without its weapon: nothing can fire.
  if (!slot || slot < v->weapon_slots || slot >= v->weapon_slots + VEHICLE_WEAPON_SLOTS || !slot->weapon) {
    // The request is dropped rather than kept, so it cannot fire later when another slot becomes
    // current.
    v->fire_request = 0;
    return;
  }
  WeaponDef* w = slot->weapon;
  const uint32_t flags = WeaponTraitFlags(w);
  GunMount* m = mountOf(v, slot);
  const bool player = isPlayer(v);
  if ((flags & WEAPON_CANNON) && v->state != VEHICLE_REMOTE && m && !m->ready) {
    v->fire_request = 0;
    return;
  }
  // Jamming takes away the lock of a radar seeker but does not stop it from being fired.
  const bool jammed =
      (flags & WEAPON_RADAR_SEEKING) && !(flags & WEAPON_CANT_JAM) && JammingFactorAt(v->position) != 0;
  if (!jammed && v->lock_target_position) {
    g_lock_pair = {v->lock_target_position, v->lock_target_velocity};
    qWepSetLockTarget(&g_lock_count, &g_lock_pair);
  } else {
    qWepSetLockTarget(nullptr, nullptr);
  }
  if (v->fire_request) {
    v->fire_request = 0;
    // Refreshed here because the firing functions read fire_position from the mount.
    if (m) GunMountMuzzlePosition(v, static_cast<int>(m - v->gun_mounts), &m->fire_position);
    if (slot->rounds <= 0) {
      qWepPlayNoAmmo();
    } else {
      const bool cannon = flags & WEAPON_CANNON;
      // Other vehicles count every shot in the slot. For the player only cannons do; fireFromPylon
      // takes missiles and bombs from the pylon.
      if (!player || (cannon && !g_weapon_options.unlimited_gun_ammo)) slot->rounds -= 1;
      if (player && cannon) HudSetStationCount(v->current_gun, static_cast<int>(slot->rounds));
      // Cannon is tested first, so a cannon that also has the reload flag never reaches the
      // launchers or pylons.
      if (cannon) fireCannon(v, slot, m);
      else if ((w->flags & QWEP_RELOAD) && !player) fireFromLaunchers(v, slot, m);
      else if (w->flags & QWEP_RELOAD) fireFromPylon(v, slot);
      else fireFromMount(v, slot, m);
    }
  }
  // Cleared so that the next vehicle to fire does not inherit this target.
  qWepSetLockTarget(nullptr, nullptr);
  if (player) AutoAdvanceStation(v);
  if (m) DecayMuzzleFlash(m, g_vehicle_dt);
}

// For the player, picks the target nearest to the nose within range and leads it, if that stays
// inside the weapon's cone. Other vehicles use their mount's direction, or the nose for fixed
// wings and invalid mounts.
void ComputeGunFireDirection(CVehicle* v, const Vec3& muzzle, int mount, const WeaponDef* w, Vec3* out) {
  if (isPlayer(v)) {
    Vec3 direction = v->forward;
    const float spread = w && w->traits ? -w->traits->cannon_spread : 1;  // the cosine
    const float range_sq = w ? w->range * w->range : 0;
    const TargetRef* best = nullptr;
    // Below any cosine, so the first target in range is always taken.
    float best_dot = -2;
    for (int i = 0; i < TargetCount(); ++i) {
      const TargetRef* t = TargetAt(i);
      const Vec3 to = qMthVecSub(t->Position(), muzzle);
      const float d2 = qMthVecDot(to, to);
      // Rules out a division by zero below. Without a weapon the range is 0 and no target
      // qualifies.
      if (d2 <= 0 || d2 > range_sq) continue;
      const float dot = qMthVecDot(to, v->forward) / std::sqrt(d2);
      if (dot > best_dot) best_dot = dot, best = t;
    }
    float t = 0;
    if (best && best_dot > spread && w) {
      const Vec3 d = qMthVecSub(best->Position(), muzzle);
      const Vec3 rv = qMthVecSub(best->Velocity(), v->velocity);
      if (wm::InterceptTime(d, rv, w->velocity, &t)) {
        // Aims where the target will be: offset (0, 0, 100) with relative velocity (10, 0, 0) and
        // t = 0.5 gives (5, 0, 100). The cone is tested again, as the lead can move the aim out of
        // it.
        const Vec3 aim = qMthVecNormalized(qMthVecAdd(d, qMthVecScale(rv, t)));
        if (qMthVecDot(aim, v->forward) > spread) direction = aim;
      }
    }
    if (GetNetwork() != 0) v->net_gun_direction = direction;
    *out = direction;
    return;
  }
  if (v->fixed_wing || mount < 0 || mount >= v->gun_mount_count || mount >= VEHICLE_GUNS) {
    *out = v->forward;
    return;
  }
  *out = qMthVecNormalized(v->gun_mounts[mount].fire_direction);
}

// Follows the fall in steps of one second and tests each piece for a hit. On false, out and
// path_length are left untouched.
bool PredictGlideBombImpact(CVehicle* v, const WeaponDef* w, Vec3* out, float* path_length) {
  if (!v || !w) return false;
  Vec3 velocity = qMthVecSub(v->velocity, qMthVecScale(v->up, 0.6f));
  // The launch gives a weapon that does not accelerate its own speed along
  // the nose (a bomb with gravity the square root of 2 x gravity x range):
  // without it the cross falls short of where the bomb lands.
  if (w->acceleration == 0 && !(w->flags & QWEP_INSTANT))
    velocity = qMthVecAdd(velocity, qMthVecScale(v->forward, w->velocity));
  Vec3 start = v->position;
  const int s = v->selected_station;
  if (s >= 0 && s <= 4) {
    const Pylon& left = v->pylons[s];
    const Pylon* right = s < 4 ? &v->pylons[s + 5] : nullptr;
    // Prefers the left pylon on a tie, as firingPylon does.
    const Pylon& p = right && right->rounds > left.rounds ? *right : left;
    if (p.pylon_nodes[0]) kwNodeGetWorldPosition(p.pylon_nodes[0], &start);
  }
  float length = 0;
  Vec3 previous = start;
  // A path that never falls (no speed, no gravity) ends after ten minutes.
  for (int t = 1; t <= 600; ++t) {
    const float ft = static_cast<float>(t);
    // Computed from the start each time, so errors do not add up: with gravity 10 the drop is 5
    // after one second and 20 after two.
    const Vec3 point = {start.x + velocity.x * ft, start.y + velocity.y * ft - w->gravity * ft * ft / 2,
                        start.z + velocity.z * ft};
    Vec3 hit;
    if (SegmentHit(previous, point, v->node, nullptr, &hit)) {
      length += qMthDistance(&previous, &hit);
      *out = hit;
      if (path_length) *path_length = length;
      return true;
    }
    length += qMthDistance(&previous, &point);
    // Checked after the hit test, so an impact within the step that passes the range still counts.
    if (length > w->range) return false;
    previous = point;
  }
  return false;
}
