// How helicopters, tanks, ships and path followers move: kinematic models
// steered by the AI's drive, roll and tilt values, the turn and speed rules
// they share, and the contact probe that keeps ground vehicles out of walls,
// overhangs and one another. One frame each, on the driver's frame time.
#pragma once
#include <cstdint>

#include "qClass/kwQuery.h"
#include "qMath/qMath.h"

struct CVehicle;

// Soil values of the surfaces the ground vehicles react to, -1 where the
// mission has none.
struct GroundSoils {
  int32_t bridge = -1, water = -1, quicksand = -1, lava = -1, death = -1, opensesame = -1;
};
extern GroundSoils g_ground_soils;

// Calls into rooms above the vehicles, filled at start by the program's links.
struct MotionCalls {
  // A tank set down off its route picks the nearest vertex of its net.
  void (*RejoinRouteNet)(CVehicle* vehicle);
  // Soil "opensesame" under a point: the door of the generator above it.
  void (*OpenGeneratorDoorAbove)(CVehicle* vehicle, Node* node);
};
extern MotionCalls g_motion_calls;

// 1, weakening to 0.15 from the ground up to the type's flight ceiling.
float HeliCeilingFactor(const CVehicle* vehicle);
void FlyHeli(CVehicle* vehicle);
void DriveTank(CVehicle* vehicle);
void SailShip(CVehicle* vehicle);
void FollowPath(CVehicle* vehicle);

// The shared rules.
void UpdateTurnRate(CVehicle* vehicle);
void UpdateDriveSpeed(CVehicle* vehicle);
float SkidAcceleration(CVehicle* vehicle);
void UpdateSkid(CVehicle* vehicle);
// drive_speed and side_speed from the world velocity, by the heading.
void FrameSpeedsFromVelocity(CVehicle* vehicle);
// A heading past +-2 pi brought back by one turn.
float WrapTwoPi(float heading);
// The speed command: damped, driven by the command scaled by factor, held
// within the command's share of the top speed.
void DriveSpeedRule(CVehicle* vehicle, float dt, float factor);
// A tank's or ship's heading advanced by its turn rate, its matrix and axes.
void AdvanceOnGround(CVehicle* vehicle);
// The world velocity from the frame speeds; x and z advanced.
void MoveOnFrameSpeeds(CVehicle* vehicle);
// contact_points = the collision points through the matrix.
void CarryContactPoints(CVehicle* vehicle);
// The last steps of a tank or ship frame: contact points, node, target point.
void FinishGroundFrame(CVehicle* vehicle);

// The tank's terrain model.
void FollowTerrain(CVehicle* vehicle);
// The height of the surface under one point: the highest whose top is no
// more than tolerance above it, a water surface 0.3 below its top (and the
// water level set); -1e30 and no index when none.
float GroundHeightUnder(const KWHitList& hits, float height, float tolerance, int32_t water_soil,
                        float* water_level, int* hit_index);
// One platform point's height and vertical speed against its ground.
void IntegratePlatformPoint(float* height, float* vertical_speed, float ground, bool* airborne, float gravity,
                            float dt);
void LevelShipAxes(CVehicle* vehicle);

// Geometry.
void PlaneHeightAt(Vec3* point, const Vec3& plane_point, const Vec3& normal);
void AlignForwardToGround(CVehicle* vehicle);
void MatrixFromForwardUp(CVehicle* vehicle);
// The push of a hit along a world direction.
void ApplyImpactPush(CVehicle* vehicle, const Vec3& direction, float angular_scale, float linear_scale);

// The contact probe. A record per hit, owned by its list, newest first.
struct Contact {
  KWHit hit;
  Vec3 start, end;  // the swept segment
  Vec3 position;    // the vehicle's, when it was swept
  Contact* next;
};
void ProbeAndRespond(CVehicle* vehicle);
void ProbeVehicleContacts(CVehicle* vehicle);
// Sweeps count segments (2 x count points); true when no list holds anything.
bool ProbeContacts(CVehicle* vehicle, const Vec3* segments, int count);
void ClassifyContact(CVehicle* vehicle, const KWHitList& hits, const Vec3& start, const Vec3& end);
void FreeContacts(CVehicle* vehicle);
void PushVehicle(CVehicle* vehicle, const Contact& contact);
void StopUnderCeiling(CVehicle* vehicle, const Contact& contact);
void SlideAlongWall(CVehicle* vehicle, const Contact& contact);
