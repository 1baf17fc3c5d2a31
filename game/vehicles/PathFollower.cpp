// A vehicle led along a path: aircraft fly all of it, everything else one
// leg, and then their own model takes over.
#include <algorithm>
#include <cmath>

#include "game/vehicles/VehicleMove.h"
#include "game/vehicles/VehicleMotion.h"
#include "game/world/Vehicle.h"
#include "qClass/kwObject3D.h"
#include "qMath/qMath.h"
#include "qUtil/qUtlTimer.h"

namespace {

// Steers a vehicle at the next path point each frame, moves it and its node, and counts the points
// off as they come within 2 units horizontally. At the end, or at once when the path has no usable
// leg, the state is prepared for the vehicle's own model and on_path is cleared.
bool isAircraft(const CVehicle* v) { return v->mode == MODE_JET || v->mode == MODE_WINGMAN; }

void endPath(CVehicle* v) {
  qMthQuatFromAngles(&v->orientation, v->angles.y, v->angles.x, v->angles.z);
  if (isAircraft(v) || v->mode == MODE_HELI) v->velocity.y += 1;
  // Old contact points are drawn to the present position, so none stays behind where the path
  // began.
  std::fill(v->contact_prev_points, v->contact_prev_points + VEHICLE_COLLISION_POINTS, v->position);
  v->on_path = false;
}

}  // namespace

void FollowPath(CVehicle* v) {
  const int count = v->path_points ? v->path_point_count : 0;
  if (count < 2 || v->path_index < 0 || v->path_index + 1 >= count) {
    endPath(v);
    return;
  }
  const float t = qutl_frame_time;
  const bool aircraft = isAircraft(v);
  const bool near_end = v->path_index >= count - 2;
  const Vec3& here = v->path_points[v->path_index];
  Vec3 target = v->path_points[v->path_index + 1];
  if (aircraft && near_end) {
    Vec3 leg = qMthVecSub(target, here);
    // The last target lies 35 units past the final point, so aircraft fly through that point
    // before the path ends.
    if (qMthNormalize(&leg) > 0) target = qMthVecAddScaled(target, leg, 35);
  }
  target.y += 0.2f;
  const Vec3 d = {target.x - v->position.x, target.y - v->position.y, target.z - v->position.z};
  float turn = std::atan2(-d.x, -d.z) - v->angles.y;
  // Brings the error into half a turn either way, so the vehicle turns the shorter way round.
  turn = std::remainder(turn, 2 * kQMthPi);
  // The factor is 3 over pi: 60 degrees off or more gives the full 1 radian per second, 30 degrees
  // gives half.
  turn = std::clamp(turn * 0.95492965f, -1.0f, 1.0f);
  v->angles.y += turn * t;
  if (aircraft) v->drive_speed += 1.512042f * t;
  else v->drive_speed = 1.5432f;
  // Speed falls as the turn sharpens: at full turn the vehicle pivots on the spot.
  const float k = 1 - std::fabs(turn);
  v->velocity.x = -k * v->drive_speed * std::sin(v->angles.y);
  v->velocity.z = -k * v->drive_speed * std::cos(v->angles.y);
  v->velocity.y *= k;
  v->position = {v->position.x + v->velocity.x * t, v->position.y + v->velocity.y * t,
                 v->position.z + v->velocity.z * t};
  qMthMatrixFromAngles(&v->matrix, v->angles.x, v->angles.y, v->angles.z);
  v->matrix.t = v->position;
  if (v->node) kwObject3DSetMatrix(v->node, &v->matrix);
  v->target_point = qMthTransformPoint(v->matrix, v->target_offset);
  if (std::hypot(d.x, d.z) > 2) return;
  if (!aircraft || near_end) endPath(v);
  else ++v->path_index;
}
