// One vehicle's movement by its model, and the gun ray that places the HUD
// pipper; the per-frame pass over every vehicle is the mission's driver.
#pragma once
#include <cstdint>

#include "game/world/World.h"
#include "qMath/qMath.h"

struct TargetRef;

// The last gun ray: 1 and the point it met, or 0.
extern int32_t g_aim_hit;
extern Vec3 g_aim_point;

void MoveVehicle(CVehicle* vehicle);

// A point of the vehicle's frame in the world: p.R + t.
inline Vec3 CarryPoint(const Matrix34& m, const Vec3& p) {
  return {p.x * m.r[0][0] + p.y * m.r[1][0] + p.z * m.r[2][0] + m.t.x,
          p.x * m.r[0][1] + p.y * m.r[1][1] + p.z * m.r[2][1] + m.t.y,
          p.x * m.r[0][2] + p.y * m.r[1][2] + p.z * m.r[2][2] + m.t.z};
}

// A vehicle target still in the vehicle list with the same id: freed
// vehicles are never read through an old pointer.
bool TargetVehicleAlive(const TargetRef& target, int32_t id);
