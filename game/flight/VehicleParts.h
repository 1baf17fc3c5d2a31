// A vehicle's initial tail values and sound slots, its engine and wind
// loops, and the aircraft parts that move: gear and doors, flaps, control
// surfaces, afterburner flames and shimmer, contrails and the ground shadow.
#pragma once
#include <cstdint>

#include "game/world/Vehicle.h"

struct Animation;

// Within this distance of the player's aircraft a jet's loops play.
inline constexpr float kEngineSoundRange = 100;

void InitVehicle(CVehicle* v);
// The seven voices and slots cleared (the voices are not stopped).
void ResetVehicleSounds(CVehicle* v);
// Every voice the vehicle holds stopped and cleared.
void StopVehicleSounds(CVehicle* v);
void PlayVehicleSound(CVehicle* v, int slot, float volume);
void SetVehicleSound(CVehicle* v, int slot, const char* name);
void UpdateEngineSound(CVehicle* v);

void FindGearNodes(CVehicle* v);
void FindFlapNodes(CVehicle* v);
void FindAfterburnerNodes(CVehicle* v);

void ToggleGear(CVehicle* v);
void ToggleFlaps(CVehicle* v);
void ResetGearAndFlaps(CVehicle* v, bool down);
void UpdateGear(CVehicle* v);
void UpdateFlaps(CVehicle* v);
void UpdateAilerons(CVehicle* v);
void UpdateElevators(CVehicle* v);
void UpdateRudders(CVehicle* v);
void UpdateAfterburner(CVehicle* v);
void UpdateContrails(CVehicle* v);
void UpdateShadow(CVehicle* v);

// The player's exhaust: 0 closed, 1 opening, 2 open, 3 closing, and the
// shimmer's phase; the two animations are found at the player's set-up.
enum : int32_t { EXHAUST_CLOSED, EXHAUST_OPENING, EXHAUST_OPEN, EXHAUST_CLOSING };
struct ExhaustState {
  int32_t state = EXHAUST_CLOSED;
  float phase = 0;
  Animation* open_anim = nullptr;
  Animation* close_anim = nullptr;
};
extern ExhaustState g_exhaust;
// The world the shadow's ground query runs in; set by the player's set-up.
extern Node* g_vehicle_world;
