// How jets fly and meet the ground: the flight model and the ground phases
// under the player's wheels. The per-frame driver calls FlyJet.
#pragma once

struct CVehicle;

// One frame of a jet or the wingman, on the driver's frame time.
void FlyJet(CVehicle* vehicle);

// The ground phases. ProbeGround sets the vehicle's surface class and its
// hook, strip and tagged-ground flags.
void ProbeGround(CVehicle* vehicle);
// Lifts a vehicle so that its lowest point is at its height.
void SnapToGround(CVehicle* vehicle);
// Crash death.
void KillVehicle(CVehicle* vehicle);
// The player's position and angles from its scene node.
void SyncPlayerFromNode();
