// How jets fly and meet the ground: the flight model and the ground phases
// under the player's wheels. The per-frame driver calls FlyJet; the flight
// model calls the ground phases.
#pragma once

struct CVehicle;
struct KWHit;
struct Vec3;

// One frame of a jet or the wingman, on the driver's frame time.
void FlyJet(CVehicle* vehicle);
// Thrust, drag and, when asked, lift for the demanded G; returns the lift.
// The ground phases call it with no lift at 9 G.
float Aerodynamics(CVehicle* vehicle, bool apply_lift, float demanded_g, float lift_share_x,
                   float lift_share_y, Vec3* out_force, float* out_g);

// The ground phases. ProbeGround sets the vehicle's surface class and its
// hook, strip and tagged-ground flags.
void ProbeGround(CVehicle* vehicle);
// Eases the vehicle's height toward the ground under its "ground_level" part.
void SnapToGroundLevel(CVehicle* vehicle);
// The catapult run, after the launch.
void TakeOffRun(CVehicle* vehicle, Vec3* linear_acceleration);
// The ground roll on the strip or other ground.
void LandingRun(CVehicle* vehicle, Vec3* linear_acceleration, float* steering_increment);
// True when the aircraft has just landed; lift_max is the lift at 9 G.
bool TouchDown(CVehicle* vehicle, float lift_max);
// True when a collision point hit something during this frame's step, which
// it may shorten; the hit is copied out when asked.
bool GroundCollision(CVehicle* vehicle, Vec3* step, KWHit* hit);
// Crash death.
void KillVehicle(CVehicle* vehicle);
// A collision the step found (GroundCollision's hit): the vehicle's crash
// death unless it is invincible, then the blow of the weapon "wep_29" to
// what it flew into when that is the player's, or another vehicle's (both
// aircraft of a collision suffer it), and the one line that tells it.
void CrashInto(CVehicle* vehicle, const KWHit& hit);
// Lifts a vehicle so that its lowest point is at its height.
void SnapToGround(CVehicle* vehicle);
// The player's position and angles from its scene node.
void SyncPlayerFromNode();
