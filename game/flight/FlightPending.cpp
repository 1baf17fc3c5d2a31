// No flight model yet: a jet keeps what the driver gives it and finds no
// ground under it.
#include "game/flight/Flight.h"

#include "game/world/Vehicle.h"
#include "game/world/World.h"

void FlyJet(CVehicle*) {}
void ProbeGround(CVehicle* vehicle) { vehicle->surface_class = 4; }
void SnapToGround(CVehicle*) {}
void KillVehicle(CVehicle* vehicle) { vehicle->state = VEHICLE_DEAD; }
void SyncPlayerFromNode() {}
