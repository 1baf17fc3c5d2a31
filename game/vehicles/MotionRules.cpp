// The turn and speed rules the non-jet models share, with skidding, and
// the plane and impact routines of the ground models.
#include <algorithm>
#include <cmath>

#include "game/flight/FlightModel.h"
#include "game/vehicles/VehicleMove.h"
#include "game/vehicles/VehicleMotion.h"
#include "game/world/Vehicle.h"
#include "game/world/World.h"
#include "qClass/kwObject3D.h"
#include "qMath/qMath.h"

// Steps the speeds, heading and position of a ground vehicle through one frame, with side slip
// kept apart from drive. The turn rate and the drive and side speeds come first; then the heading
// turns, the speeds become a world velocity, and a closing step carries the contact points and
// scene node along. That step also stores the heading that the next frame's skid test compares
// against. Positive drive_speed moves against heading_dir, so many signs look reversed.
GroundSoils g_ground_soils;
MotionCalls g_motion_calls;

namespace {

constexpr float kTwoPi = 2 * kQMthPi;

float sign(float x) { return x > 0 ? 1.0f : (x < 0 ? -1.0f : 0.0f); }

}  // namespace

// Takes off one turn at most, so the input must lie within two turns of zero: 6.5 becomes about
// 0.217.
float WrapTwoPi(float heading) {
  if (heading > kTwoPi) heading -= kTwoPi;
  else if (heading < -kTwoPi) heading += kTwoPi;
  return heading;
}

void DriveSpeedRule(CVehicle* v, float dt, float factor) {
  const float damp = qMthFastExpNeg(v->rate_damping[1] * dt);
  if (v->drive_input == 0) {
    v->drive_speed *= damp;
    return;
  }
  // Equal signs mean the control works against the motion, because positive control lowers
  // drive_speed; damping then helps the braking.
  if (v->drive_speed * v->drive_control > 0) v->drive_speed *= damp;
  // The limit shrinks with the control: half control caps the speed at half of max_drive_speed,
  // and a faster vehicle is cut to that at once.
  const float limit = std::fabs(v->drive_control * v->max_drive_speed);
  v->drive_speed = std::clamp(v->drive_speed - v->rates[0] * dt * factor * v->drive_control, -limit, limit);
}

void UpdateTurnRate(CVehicle* v) {
  const float dt = g_vehicle_dt;
  if (v->roll_input == 0) {
    v->turn_rate *= qMthFastExpNeg(v->turn_damping * dt);
    return;
  }
  // Steering the other way drops the old turn at once instead of working it off.
  if (v->roll_control * v->turn_rate < 0) v->turn_rate = 0;
  const float limit = std::fabs(v->max_turn_rate);
  v->turn_rate = std::clamp(v->turn_rate + v->turns[0] * dt * v->roll_control, -limit, limit);
}

void UpdateDriveSpeed(CVehicle* v) {
  if (v->skidding) {
    UpdateSkid(v);
    return;
  }
  const float dt = g_vehicle_dt;
  DriveSpeedRule(v, dt, 1);
  const float a = v == g_player_vehicle ? SkidAcceleration(v) : 0;
  if (a != 0) {
    const float side = v->side_speed + a * dt;
    // A side speed that would change sign stops at zero, so friction cannot push the vehicle back
    // the other way.
    v->side_speed = v->side_speed != 0 && side * v->side_speed < 0 ? 0 : side;
  } else if (v->side_speed != 0) {
    v->side_speed *= qMthFastExpNeg(v->rate_damping[0] * dt);
  }
  if (std::fabs(v->side_speed) < 0.01f) v->side_speed = 0;
}

// Adds the sideways pull of the slope to that of the turn, taken from the heading change since the
// last frame, and subtracts friction. From rest the need must exceed friction[0]: with 0.5 there,
// a need of 0.7 sets skidding and returns 0.2, while 0.4 returns 0.
float SkidAcceleration(CVehicle* v) {
  const float dt = g_vehicle_dt;
  if (dt < 1e-7f) return 0;
  const Vec3& l = v->last_heading_dir;
  const Vec3& h = v->heading_dir;
  const float turn_y = l.z * h.x - l.x * h.z;
  const float need = qMthMatrixRow(v->matrix, 0).y * -0.98f + -v->drive_speed * turn_y / dt;
  if (v->side_speed != 0) return need - v->friction[1] * sign(v->side_speed);
  if (std::fabs(need) > v->friction[0]) {
    v->skidding = 1;
    return need - v->friction[0] * sign(need);
  }
  return 0;
}

// Undoes MoveOnFrameSpeeds, exactly so only while heading_dir is level and of unit length.
void FrameSpeedsFromVelocity(CVehicle* v) {
  const float hx = v->heading_dir.x, hz = v->heading_dir.z;
  v->drive_speed = -(hx * v->velocity.x + hz * v->velocity.z);
  v->side_speed = -hz * v->velocity.x + hx * v->velocity.z;
}

void UpdateSkid(CVehicle* v) {
  const float dt = g_vehicle_dt;
  FrameSpeedsFromVelocity(v);
  const float limit = std::fabs(v->max_drive_speed);
  v->drive_speed = std::clamp(v->drive_speed - v->rates[0] * v->drive_control * dt, -limit, limit);
  const float before = v->side_speed;
  v->side_speed += SkidAcceleration(v) * dt;
  // A skid starts from zero side speed, so zero beforehand does not end it; reaching or crossing
  // zero later does.
  if (before * v->side_speed < 0 || (before != 0 && v->side_speed == 0)) {
    v->skidding = 0;
    v->side_speed = 0;
  }
}

void AdvanceOnGround(CVehicle* v) {
  const float dt = g_vehicle_dt;
  v->angles.y = WrapTwoPi(v->angles.y + v->turn_rate * dt);
  v->start_angles = v->angles;
  qMthMatrixFromAngles(&v->matrix, v->angles.x, v->angles.y, v->angles.z);
  v->matrix.t = v->position;
  UpdateBodyAxes(v);
}

// Only x and z are moved here; climb_speed goes into the velocity, but the height is left to the
// caller.
void MoveOnFrameSpeeds(CVehicle* v) {
  const float dt = g_vehicle_dt;
  const Vec3& h = v->heading_dir;
  v->velocity.x = -h.z * v->side_speed - h.x * v->drive_speed;
  v->velocity.z = -h.z * v->drive_speed + h.x * v->side_speed;
  v->velocity.y = v->climb_speed;
  v->position.x += v->velocity.x * dt;
  v->position.z += v->velocity.z * dt;
  v->matrix.t = v->position;
}

void CarryContactPoints(CVehicle* v) {
  const int n = std::clamp(v->collision_point_count, 0, static_cast<int32_t>(VEHICLE_COLLISION_POINTS));
  for (int i = 0; i < n; ++i) v->contact_points[i] = qMthTransformPoint(v->matrix, v->collision_points[i]);
}

void FinishGroundFrame(CVehicle* v) {
  v->matrix.t = v->position;
  CarryContactPoints(v);
  std::copy(v->contact_points, v->contact_points + VEHICLE_COLLISION_POINTS, v->contact_prev_points);
  if (v->node) {
    // Read before the node is moved, so prev_matrix keeps the placement of the frame before.
    if (const Matrix34* local = kwObject3DGetMatrix(v->node)) v->prev_matrix = *local;
    kwObject3DRotate(v->node, v->angles.x, v->angles.y, v->angles.z);
    kwObject3DTranslate(v->node, v->position.x, v->position.y, v->position.z);
  } else {
    v->prev_matrix = v->matrix;
  }
  v->target_point = qMthVecAdd(v->position, v->target_offset);
  v->last_heading_dir = v->heading_dir;
}

void PlaneHeightAt(Vec3* p, const Vec3& q, const Vec3& n) {
  if (std::fabs(n.y) < 1e-6f) {
    p->y = q.y;
    return;
  }
  // Solves the plane equation for y: with normal (0.6, 0.8, 0) and p 4 units along x from q, the
  // height is 3 below q.
  p->y = q.y - (n.x * (p->x - q.x) + n.z * (p->z - q.z)) / n.y;
}

void AlignForwardToGround(CVehicle* v) {
  const Vec3 f = qMthVecSub(v->heading_dir, qMthVecScale(v->up, qMthVecDot(v->heading_dir, v->up)));
  // Heading straight along the normal leaves no direction in the plane.
  if (qMthVecLength(f) < 1e-6f) return;
  v->forward = f;
  qMthNormalize(&v->forward);
}

// Rows are right, up and backward; forward must already be perpendicular to up, as
// AlignForwardToGround leaves it.
void MatrixFromForwardUp(CVehicle* v) {
  const Vec3 right = qMthVecCross(v->forward, v->up);
  for (int j = 0; j < 3; ++j) {
    v->matrix.r[0][j] = (&right.x)[j];
    v->matrix.r[1][j] = (&v->up.x)[j];
    v->matrix.r[2][j] = -(&v->forward.x)[j];
  }
  v->matrix.t = v->position;
}

void ApplyImpactPush(CVehicle* v, const Vec3& dir, float a, float b) {
  const Matrix34* m = v->node ? kwObject3DGetMatrix(v->node) : nullptr;
  const Matrix34& frame = m ? *m : v->matrix;
  const Vec3 local = qMthRotateVectorInverse(frame, dir);
  v->angles.x -= local.z * a;
  v->angles.z += local.x * a;
  v->side_speed -= local.x * b;
  v->drive_speed -= local.z * b;
}
