// The pilots' guns and weapon choice: the mounts' aim points and the slot
// that fires, by range, kind and the target's kind.
#include <algorithm>
#include <cmath>

#include "game/ai/Ai.h"
#include "game/ai/AiVec.h"
#include "game/weapons/Weapons.h"
#include "game/world/World.h"
#include "qMath/qMath.h"

using namespace ai;

namespace {

// A mount's aim point lies this far along its firing direction.
constexpr float kAimDistance = 100;
// A helicopter cannot fire its gun while its first mount points higher.
constexpr float kHeliGunUpLimit = 0.342f;
// A tank's cannon reaches aircraft no higher and no faster than these.
constexpr float kTankGunCeiling = 45.72f;
constexpr float kTankGunSpeedSq = 133.95747f;
constexpr float kCannonSoundSeconds = 0.5f;

float muzzleSpeed(const WeaponDef* weapon, float* range) {
  float speed = 0, r = 0;
  if (!weapon || !WeaponBallistics(weapon, &speed, &r)) speed = r = 0;
  if (range) *range = r;
  return speed;
}

uint32_t traitsOf(const WeaponDef* weapon) {
  return weapon ? WeaponTraitFlags(weapon) : 0;
}

bool isAircraftMode(int32_t mode) { return mode == MODE_JET || mode == MODE_HELI || mode == MODE_WINGMAN; }

// A tank's cannon passes over an aircraft out of its reach.
bool beyondTankGun(const CVehicle* v) {
  if (v->mode != MODE_TANK || v->current_target.kind != TARGET_VEHICLE || !v->current_target.object) return false;
  const auto* t = static_cast<const CVehicle*>(v->current_target.object);
  if (!isAircraftMode(t->mode)) return false;
  return t->position.y > kTankGunCeiling || qMthVecDot(t->velocity, t->velocity) > kTankGunSpeedSq;
}

}  // namespace

bool ComputeGunAimPoints(CVehicle* v) {
  if (v->fixed_wing) return true;
  const int mounts = std::min(v->gun_mount_count, static_cast<int32_t>(VEHICLE_GUNS));
  if (!v->current_target.object) {
    const Vec3 ahead = qMthVecScale(Forward(v), kAimDistance);
    for (int i = 0; i < mounts; ++i) v->gun_mounts[i].aim_point = qMthVecAdd(v->gun_mounts[i].muzzle_position, ahead);
    return true;
  }
  if (!v->current_slot) return false;
  const float speed = muzzleSpeed(v->current_slot->weapon, nullptr);
  const Vec3 target = v->current_target.Position();
  const Vec3 relative = qMthVecSub(v->current_target.Velocity(), v->velocity);
  bool any = false;
  for (int i = 0; i < mounts; ++i) {
    GunMount& m = v->gun_mounts[i];
    Vec3 dir;
    if (AISolveIntercept(m.muzzle_position, target, speed, relative, &dir, nullptr) == 0) continue;
    m.aim_point = qMthVecAdd(m.muzzle_position, qMthVecScale(dir, kAimDistance));
    any = true;
  }
  return any;
}

int AIFireWeapon(CVehicle* v, bool allow_cannon, float distance_sq, float ahead, bool allow_missiles) {
  const float now = g_vehicle_clock;
  if (!v->current_slot) return AI_CANNOT_FIRE;
  if ((v->fixed_wing && !(ahead > 0.75f)) || v->current_target.IsDestroyed()) return AI_NOT_NOW;
  bool has_missiles = false;
  int missile = -1, cannon = -1;
  float missile_range = 0;
  for (int i = 0; i < VEHICLE_WEAPON_SLOTS && cannon < 0; ++i) {
    const WeaponSlot& s = v->weapon_slots[i];
    if (!(s.flags & SLOT_USABLE) || !s.weapon || !(s.rounds > 0)) continue;
    const bool is_cannon = (traitsOf(s.weapon) & WEAPON_CANNON) != 0;
    if (!is_cannon) {
      has_missiles = true;
      if (!allow_missiles) continue;
    }
    if (!(s.min_range_sq <= distance_sq && distance_sq <= s.max_range_sq && now >= s.next_fire_time)) continue;
    if (!is_cannon) {
      float range = 0;
      muzzleSpeed(s.weapon, &range);
      if (now >= v->next_missile_time && (missile < 0 || range < missile_range)) missile = i, missile_range = range;
      continue;
    }
    if (!allow_cannon) continue;
    if (v->mode == MODE_HELI && v->gun_mount_count > 0 && v->gun_mounts[0].fire_direction.y > kHeliGunUpLimit)
      return AI_CANNOT_FIRE;
    if (beyondTankGun(v)) continue;
    cannon = i;
  }
  const int chosen = cannon >= 0 ? cannon : missile;
  if (chosen < 0) return has_missiles ? AI_NOT_NOW : AI_CANNOT_FIRE;

  WeaponSlot& s = v->weapon_slots[chosen];
  SelectWeaponSlot(v, chosen);
  v->current_slot = &s;
  v->current_slot_index = chosen;
  if (chosen != cannon) v->next_missile_time = now + s.fire_interval;
  if (s.rounds > 0) {
    if (s.shell_sound) ai_calls.PlayVoice(s.shell_sound, s.shell_voice_id, 0, &v->position, &v->velocity);
    if (chosen == cannon && v->cannon_sound)
      ai_calls.PlayVoice(v->cannon_sound, v->cannon_voice_id, kCannonSoundSeconds, &v->position, &v->velocity);
  }
  if (now < s.next_fire_time) return AI_NOT_NOW;
  v->fire_request = 1;
  s.next_fire_time = now + s.fire_interval;
  const bool homing = (traitsOf(s.weapon) & (WEAPON_HEAT_SEEKING | WEAPON_RADAR_SEEKING)) != 0;
  auto* target = v->current_target.kind == TARGET_VEHICLE ? static_cast<CVehicle*>(v->current_target.object) : nullptr;
  v->lock_target_position = homing && target ? &target->target_point : nullptr;
  v->lock_target_velocity = homing && target ? &target->velocity : nullptr;
  return AI_FIRED;
}

int WingmanFireWeapon(CVehicle* w, float distance_sq, float dot_back) {
  ComputeGunAimPoints(w);
  switch (AIFireWeapon(w, true, distance_sq, dot_back, true)) {
    case AI_FIRED: return w->current_slot_index;
    case AI_CANNOT_FIRE: return -1;
    default: return -2;
  }
}
