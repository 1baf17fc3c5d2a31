// The per-frame driver of every vehicle: the vehicle clock, which vehicles
// take part in a frame, their AI, movement and weapons, and the player's
// per-frame tasks; the vehicles' set-up hangs it on its process node.
#pragma once
#include <cstdint>

#include "game/world/World.h"
#include "qMath/qMath.h"

struct Animation;

// What the mission tells the driver of the wandering warning (its start
// state PLAYER_INIT and WANDERING_WARNING): no warning while the radius is 0.
struct DriverMission {
  int32_t player_init = 0;
  float wander_radius_sq = 0;
  Vec3 wander_centre = {0, 0, 0};
};
extern DriverMission g_driver_mission;

extern int32_t g_active_vehicle_count;
extern int32_t g_visited_vehicle_count;
extern int32_t g_ground_check_index;
// Set while the in-flight loadout screen is open: no engine sounds.
extern bool g_loadout_open;
// The running player animation during which the world stands still, or
// null: only the clock, the camera and the player's shadow go on. The
// animation events set and clear it.
extern Animation* g_hold_animation;

void UpdateVehicles();
