// Ships and the "plane" mode: the turn and speed rules on a level hull,
// with the bow wave and the wake shown while under way.
#include <algorithm>
#include <cmath>

#include "game/vehicles/VehicleMotion.h"
#include "game/world/Vehicle.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"

void LevelShipAxes(CVehicle* v) {
  v->max_turn_rate = v->turns[1];
  v->up = {0, 1, 0};
  MatrixFromForwardUp(v);
  v->angles.x = 0;
  v->angles.z = 0;
}

void SailShip(CVehicle* v) {
  UpdateTurnRate(v);
  AdvanceOnGround(v);
  v->max_drive_speed = v->rates[1];
  UpdateDriveSpeed(v);
  MoveOnFrameSpeeds(v);
  CarryContactPoints(v);
  v->contact_clear = 1;
  v->forward = v->heading_dir;
  LevelShipAxes(v);
  FinishGroundFrame(v);
  const float speed = std::hypot(v->velocity.x, v->velocity.z);
  const bool under_way = speed > 0.1f;
  if (v->plow_node) kwNodeSetActive(v->plow_node, under_way ? 1 : 0);
  if (v->wake_node) {
    kwNodeSetActive(v->wake_node, under_way ? 1 : 0);
    if (under_way) {
      const float u = std::min((speed - 0.1f) * 1.1111112f, 1.0f);
      kwObject3DScale(v->wake_node, u, 1, u);
    }
  }
}
