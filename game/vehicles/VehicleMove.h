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

// A vehicle target still in the vehicle list with the same id: freed
// vehicles are never read through an old pointer.
bool TargetVehicleAlive(const TargetRef& target, int32_t id);
