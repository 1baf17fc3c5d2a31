// The jet flight model: a point mass with a quaternion attitude. Forces come
// from a standard atmosphere and Mach-dependent coefficient curves; the
// controls become angular impulses limited by speed, angle of attack and
// load factor. World units (10 m), seconds and radians outside; feet, feet
// per second and pounds per square foot inside the atmosphere and the
// curves. FlyJet and Aerodynamics are declared in Flight.h.
#pragma once

#include "game/flight/Flight.h"
#include "qMath/qMath.h"

struct CVehicle;

// Speed of sound (ft/s), air density (slug/ft3), temperature ratio.
struct AtmosphereRecord {
  float speed_of_sound;
  float density;
  float theta;
};

// Of the last Aerodynamics call: its aircraft's air, q (lb/ft2), Mach and
// q x reference area.
extern AtmosphereRecord g_atmosphere;
extern float g_dynamic_pressure, g_mach, g_pressure_area;
// The aircraft whose jet parameters the coefficient helpers read.
extern CVehicle* g_current_aircraft;
// 0..1, read by the view effects; the player's set-up and death reset them.
extern float g_blackout_level, g_redout_level;
// The handling aids' nose drop and bank return (debug commands change them).
extern float g_fall_off, g_bank_off;

// Seen from outside: the horizontal range within which another jet flies
// the full model, and the extra speed a far jet keeps over its throttle's.
inline constexpr float kFullModelRangeSq = 1000000;
inline constexpr float kFarJetExtraSpeed = 5;

AtmosphereRecord AtmosphereAtAltitude(float h_feet);
float DynamicPressure(const AtmosphereRecord& atm, float v_fps);
float MaxLiftCoefficient(float mach);
// The lift coefficient that carries g (clamped to -5..9), at most the
// limit of the flap factor; 0 when there is no dynamic pressure.
float LiftCoefficient(float mach, float q, float g, float flap);
float DragCoefficient(float mach, float cl);
float ThrustCoefficient(const AtmosphereRecord& atm, float mach);
bool IsOverspeed(const AtmosphereRecord& atm, float mach, float q);

// The lift at 9 G with the flaps as they stand, from the q and Mach of the
// last Aerodynamics call (which must have been this aircraft's).
float MaxLiftForce(CVehicle* vehicle);

struct ControlScales {
  float roll_pitch;
  float yaw;
  float rudder_display;
};
ControlScales ControlAuthority(float speed);

// The frame's linear acceleration and angular impulse (world axes), whether
// the aircraft stalls, and the scale of the rudders' display.
void FlightDynamics(CVehicle* vehicle, Vec3* linear_acceleration, Vec3* angular_impulse, bool* stall,
                    float* rudder_scale);

// forward, up and heading_dir from the matrix.
void UpdateBodyAxes(CVehicle* vehicle);
