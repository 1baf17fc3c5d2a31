// No ground phases yet: a jet finds no ground under it and hits nothing.
#include "game/flight/Flight.h"

#include "game/world/Vehicle.h"

void ProbeGround(CVehicle* vehicle) { vehicle->surface_class = 4; }
void SnapToGroundLevel(CVehicle*) {}
void TakeOffRun(CVehicle*, Vec3* linear_acceleration) { *linear_acceleration = {}; }
void LandingRun(CVehicle*, Vec3* linear_acceleration, float* steering_increment) {
  *linear_acceleration = {};
  *steering_increment = 0;
}
bool TouchDown(CVehicle*, float) { return false; }
bool GroundCollision(CVehicle*, Vec3*, KWHit*) { return false; }
void KillVehicle(CVehicle* vehicle) { vehicle->state = VEHICLE_DEAD; }
void SnapToGround(CVehicle*) {}
void SyncPlayerFromNode() {}
