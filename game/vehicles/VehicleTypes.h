// Vehicle types: the table of prototypes read from the vehicle file of the
// skill, the player file's global tuning, and freeing the mission's vehicles.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "game/world/PlayerTuning.h"
#include "game/world/Vehicle.h"

struct QRdrNode;
struct QSndSound;

// What the mission's game options decide of the vehicle files.
struct VehicleSetupOptions {
  int32_t skill = 0;        // 1 easy, 3 hard, 0 or 2 normal
  int32_t durability = 2;   // network value A: the player's health x 0.1, 0.5, 1.0
  bool performance = false; // network flag: the player's jet parameters scaled
  bool guns_only = false;   // jets, helicopters and wingmen keep only cannons
  int (*new_voice_id)() = nullptr;  // the voice table's; null gives id 0
};
inline int TakeVoiceId(const VehicleSetupOptions& options) { return options.new_voice_id ? options.new_voice_id() : 0; }

// The prototypes, each allocated on its own; g_vehicle_types.size() is the
// type count.
extern std::vector<std::unique_ptr<CVehicle>> g_vehicle_types;

// The prototype at index, the table grown to index + 1 with fresh records;
// null for a negative index.
CVehicle* GetVehicleType(int index);
// The first prototype whose type_name equals name ignoring case, or null.
CVehicle* FindVehicleType(const char* name);
// Every prototype freed; the table empty.
void FreeVehicleTypes();

// Type names are at most this long; a longer one is refused.
enum { VEHICLE_TYPE_NAME_MAX = 19 };
// Reads one type's section into the prototype (cleared by the caller): its
// name, the general keys, then the platform keys with "jet_params". 0, or -1
// for a name that is empty or too long (nothing else is then read).
int ReadVehicleType(QRdrNode* section, CVehicle* prototype, const char* name, const VehicleSetupOptions& options);
// Reads the types of a vehicle file's tree into an emptied table, then
// adjusts "pilotjet". Returns the number of types read.
int ReadVehicleTypes(QRdrNode* tree, const VehicleSetupOptions& options);
// "vehicle.qrd", "vehicle_easy.qrd" or "vehicle_hard.qrd" by skill.
const char* VehicleFileName(int skill);
// Opens the vehicle file of the skill and reads it: 0, or -1 (reported once)
// when it cannot be read, leaving no type; the mission's load then fails.
int LoadVehicleTypes(const VehicleSetupOptions& options);


// Resets the tuning to its defaults and reads a player file's tree over it
// (null: defaults only), then applies the skill's band and finds the sounds.
void ReadPlayerTuning(QRdrNode* tree, const VehicleSetupOptions& options);
// Opens "player.qrd", reads it and frees it: 0, or -1 when the file is missing.
int LoadPlayerTuning(const VehicleSetupOptions& options);
