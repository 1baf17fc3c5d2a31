// Gun mounts: where their muzzles are, how their turrets and guns turn
// toward the aim point within their limits, and the muzzle flash's decay.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "game/weapons/WeaponMath.h"
#include "game/weapons/Weapons.h"
#include "game/world/World.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwTransform.h"
#include "qMath/qMath.h"

namespace {

// The cosine below which a turning mount is not yet on its aim.
constexpr float kReadyCosine = 0.984808f;
// Without limits the vertical part of the aim stays in this band.
constexpr float kLowestY = -0.2588f, kHighestY = 0.5f;

GunMount* mountOf(CVehicle* v, int index) {
  if (!v || index < 0 || index >= VEHICLE_GUNS || index >= v->gun_mount_count) return nullptr;
  return &v->gun_mounts[index];
}

bool limited(float low, float high) { return low != high; }

}  // namespace

void GunMountMuzzlePosition(CVehicle* v, int index, Vec3* out) {
  GunMount* m = mountOf(v, index);
  if (!m) {
    if (v) *out = v->position;
    return;
  }
  if (!m->gun_node) {
    *out = v->position;
  } else if (m->kind == 0) {
    Matrix34 gun;
    kwNodeGetWorldMatrix(m->gun_node, &gun);
    *out = qMthTransformPoint(gun, m->muzzle_offset);
  } else {
    *out = qMthTransformPoint(v->matrix, qMthTransformPoint(m->transform, m->muzzle_offset));
  }
  m->muzzle_position = *out;
}

void UpdateGunMount(CVehicle* v, int index) {
  GunMount* m = mountOf(v, index);
  if (!m) return;
  m->ready = true;
  Vec3 muzzle;
  GunMountMuzzlePosition(v, index, &muzzle);
  m->fire_position = muzzle;
  const Vec3 desired_world = qMthVecNormalized(qMthVecSub(m->aim_point, muzzle));
  if (!m->turret_node && !m->gun_node) {
    m->fire_direction = desired_world;
    return;
  }
  Vec3 desired = qMthRotateVectorInverse(v->matrix, desired_world);
  if (limited(m->yaw_min, m->yaw_max) || limited(m->pitch_min, m->pitch_max)) {
    float pitch = std::asin(std::clamp(desired.y, -1.0f, 1.0f));
    float heading = std::atan2(-desired.x, -desired.z);
    if (limited(m->pitch_min, m->pitch_max)) pitch = std::clamp(pitch, m->pitch_min, m->pitch_max);
    if (limited(m->yaw_min, m->yaw_max)) heading = std::clamp(heading, m->yaw_min, m->yaw_max);
    desired = {-std::sin(heading) * std::cos(pitch), std::sin(pitch), -std::cos(heading) * std::cos(pitch)};
  } else if (desired.y < kLowestY || desired.y > kHighestY) {
    const float y = std::clamp(desired.y, kLowestY, kHighestY);
    const float horizontal = std::sqrt(desired.x * desired.x + desired.z * desired.z);
    const float k = horizontal > 0 ? std::sqrt(1 - y * y) / horizontal : 0;
    desired = {desired.x * k, y, desired.z * k};
  }
  const float k = std::exp(-4 * g_vehicle_dt);
  m->aim_direction = qMthVecNormalized(qMthVecAdd(qMthVecScale(m->aim_direction, k), qMthVecScale(desired, 1 - k)));
  if (qMthVecDot(m->aim_direction, desired) < kReadyCosine) m->ready = false;
  const Vec3& a = m->aim_direction;
  if (m->gun_node) kwObject3DRotate(m->gun_node, std::asin(std::clamp(a.y, -1.0f, 1.0f)), 0, 0);
  if (m->turret_node) kwObject3DRotate(m->turret_node, 0, std::atan2(-a.x, -a.z), 0);
  m->fire_direction = qMthRotateVector(v->matrix, m->aim_direction);
}

// exp(-8 t) from the float's bits, as the flash has always faded.
void DecayMuzzleFlash(GunMount* m, float dt) {
  if (!m || !m->flash_node || m->flash_value == 0) return;
  const float x = std::max(-8 * dt * 1.442695f, -126.0f);  // in powers of two
  const float fade = std::bit_cast<float>(static_cast<int32_t>((x + 127) * 8388608.0f));
  m->flash_value *= fade;
  if (m->flash_value < 0.01f) m->flash_value = 0;
  kwObject3DTranslate(m->flash_node, 0, 0, -m->flash_value);
}
