// What the ground phases need of the mission, and the calls they make into
// the rooms above them. The player's set-up fills the first; the rooms that
// own the timer, the outcome, the views and the sounds fill the second.
#pragma once
#include <cstdint>

#include "qMath/qMath.h"

struct Animation;
struct CVehicle;
struct Node;

struct GroundSetup {
  Node* world = nullptr;  // what the probes and the collision sweeps search
  // Soil values of the landing surfaces, -1 where the mission has none.
  int32_t soil_airstrip = -1, soil_carrier = -1, soil_arrester = -1, soil_fury_airstrip = -1;
  Node* carrier_healthy = nullptr;  // the hook catches only while it is active
  Vec3 landing_direction = {};      // horizontal, unit; zero without one
  Animation* carrier_launch = nullptr, *carrier_land = nullptr, *takefury = nullptr;
  // The ground roll's tuning from the player file.
  float lift_off_pitch = 0.0698132f;       // radians
  float lift_off_control_pitch = 0.3f;
  float take_off_accel_scale = 0.8f;
};
extern GroundSetup g_ground;


// The flight model's forces as the ground phases take them: Aerodynamics,
// unless a test puts its own in its place.
using GroundForces = float (*)(CVehicle* vehicle, bool apply_lift, float demanded_g, float lift_share_x,
                               float lift_share_y, Vec3* out_force, float* out_g);
extern GroundForces g_ground_forces;
