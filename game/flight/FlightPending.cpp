// No flight model yet: a jet keeps what the driver gives it and its engine
// and wings give no force.
#include "game/flight/Flight.h"

#include "game/world/Vehicle.h"

void FlyJet(CVehicle*) {}
float Aerodynamics(CVehicle*, bool, float, float, float, Vec3* out_force, float* out_g) {
  *out_force = {};
  if (out_g) *out_g = 0;
  return 0;
}
