// Helicopters: heading, nose tilt and speed from the AI's commands, all
// weaker toward the type's flight ceiling.
#include <algorithm>
#include <cmath>

#include "game/flight/Flight.h"
#include "game/flight/FlightModel.h"
#include "game/vehicles/VehicleMove.h"
#include "game/vehicles/VehicleMotion.h"
#include "game/world/Vehicle.h"
#include "game/world/World.h"
#include "qClass/kwObject3D.h"
#include "qMath/qMath.h"

// Falls in a straight line from 1 at height zero to 0.15 at the ceiling, and stays there above it.
// With a ceiling of 400, height 200 gives 0.575. A type without a ceiling keeps full strength.
float HeliCeilingFactor(const CVehicle* v) {
  if (v->flight_ceiling <= 0) return 1;
  if (v->position.y >= v->flight_ceiling) return 0.15f;
  return v->position.y > 0 ? 1 - 0.85f * v->position.y / v->flight_ceiling : 1;
}

void FlyHeli(CVehicle* v) {
  const float dt = g_vehicle_dt;
  const float f = HeliCeilingFactor(v);
  // A reference into the vehicle, so the rate carries over to the next frame.
  float& yaw_rate = v->rate_work.y;
  const float yaw_damp = qMthFastExpNeg(v->turn_damping * dt);
  if (v->roll_input != 0) {
    // A turn against the command is damped first, so reversing is quicker than by the command
    // alone.
    if (v->roll_control * yaw_rate < 0) yaw_rate *= yaw_damp;
    const float limit = std::fabs(v->turns[1]);
    yaw_rate = std::clamp(yaw_rate + v->turns[0] * dt * f * v->roll_control, -limit, limit);
  } else {
    yaw_rate *= yaw_damp;
  }
  v->tilt += 2.5f * dt * f * (v->tilt_control - v->tilt);
  DriveSpeedRule(v, dt, f);
  v->angles.y = WrapTwoPi(v->angles.y + dt * yaw_rate);
  // Banks in proportion to speed times yaw rate: 20 and 0.5 aim at -1 radian. Height does not
  // weaken this.
  v->angles.z += 2.5f * dt * (-0.1f * v->drive_speed * yaw_rate - v->angles.z);

  const float ct = std::cos(v->tilt), heading = v->angles.y;
  // Positive tilt at forward speed sinks the helicopter.
  v->velocity = {v->drive_speed * ct * std::sin(heading), -v->drive_speed * std::sin(v->tilt),
                 v->drive_speed * ct * std::cos(heading)};
  const float horizontal = std::hypot(v->velocity.x, v->velocity.z);
  // The drawn pitch comes from the velocity, not from the tilt. Level flight at top speed gives
  // atan(1 / 1.5), about 34 degrees; backward flight mirrors it.
  v->angles.x = std::atan2(horizontal, v->velocity.y + 1.5f * v->rates[1]);
  if (!(v->drive_speed > 0)) v->angles.x = -v->angles.x;
  qMthMatrixFromAngles(&v->matrix, v->angles.x, v->angles.y, v->angles.z);
  v->max_drive_speed = v->rates[1];
  v->max_turn_rate = v->turns[1];
  // Small speeds in either direction settle to rest.
  for (float* c : {&v->velocity.x, &v->velocity.y, &v->velocity.z})
    if (std::fabs(*c) < 0.01f) *c = 0;

  Vec3 step = {v->velocity.x * dt, v->velocity.y * dt, v->velocity.z * dt};
  // The collision test needs the new attitude at the old position. It gets the step by pointer, so
  // the position is advanced only afterward.
  v->matrix.t = v->position;
  KWHit hit{};
  const bool crashed = GroundCollision(v, &step, &hit);
  v->position = {v->position.x + step.x, v->position.y + step.y, v->position.z + step.z};
  v->matrix.t = v->position;
  UpdateBodyAxes(v);
  if (v->node) {
    // Must be read before the node takes the new matrix.
    if (const Matrix34* local = kwObject3DGetMatrix(v->node)) v->prev_matrix = *local;
    kwObject3DSetMatrix(v->node, &v->matrix);
  } else {
    v->prev_matrix = v->matrix;
  }
  v->target_point = qMthTransformPoint(v->matrix, v->target_offset);
  v->last_heading_dir = v->heading_dir;
  // Left to last, so the crash finds the position, matrix and node up to date.
  if (crashed) CrashInto(v, hit);
}
