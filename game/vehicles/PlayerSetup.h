// The vehicles' part of a mission after its world has loaded: the handles the
// cameras, landing and warnings look up, the vehicle types, every placed
// vehicle and the player's aircraft; and how one vehicle comes into being.
#pragma once
#include <cstdint>
#include <vector>

#include "game/vehicles/VehicleTypes.h"
#include "game/world/Placement.h"
#include "game/world/Vehicle.h"

struct Animation;
struct Node;
struct QSndSound;

// A route net as the vehicles' set-up reads it: its type and the zone values
// that replace the vehicle type's where non-zero.
struct RouteNetInfo {
  int32_t type;
  int32_t nearest_vertex;  // to the vehicle, -1 for none
  int32_t next_edge;       // from it, -1 for none
  RangeCylinder attack_zone, return_zone;
};

// What the mission gives its set-up.
struct PlayerSetupOptions {
  VehicleSetupOptions vehicles;
  int32_t mission_id = 0;       // theatre x 100 + mission
  int32_t time_of_day = 0;      // 0 normal, 1..3 darker
  bool action_switch = false;   // wingman-mode types are not placed
  bool ground_target_a = false; // tank and ship types are not placed
  int32_t network_b = 1;        // 0: the radar's minimum-range mode on
  bool use_fury = false;
  std::vector<std::string> radar_jammers;
  const std::vector<CCEVeh>* placements = nullptr;
  // The net of the id near the point, or false when no net has that id.
  bool (*find_net)(int32_t id, const Vec3& near, RouteNetInfo* out) = nullptr;
  // The AI room's groups, built once the player's aircraft is known.
  void (*build_ai_groups)() = nullptr;
};

// The handles found by name at set-up; null where the world lacks them.
struct SetupHandles {
  Node* world, *camera;
  Node* camera2, *cloud_floor, *sun, *bam_healthy;
  Animation* zone1_camera, *zone2_camera;
  int32_t soil_airstrip, soil_carrier, soil_bridge, soil_opensesame, soil_death, soil_arrester, soil_fury_airstrip;
  Node* carrier, *carrier_healthy, *landing_vector1, *landing_vector1b;
  Animation* carrier_launch, *carrier_land, *takefury, *midair_start;
  Animation* flare, *chaff;
  QSndSound* chaff_sound;
  Node* player_node, *player_healthy, *cockpit1, *cockpit2, *g372, *cockpit_camera;
  Vec3 cockpit_eye;
  Node* rlauncher, *mdbs;
  QSndSound* runway_launch, *carrier_launch_sound, *gear_warning, *stall_warning;
  int32_t warning_voice_id;
  QSndSound* wingman[12];
  QSndSound* rogue_warning, *is_rogue, *wandering;
  float cloud_band_bottom, cloud_band_top;
  Vec3 landing_direction;
  float wandering_time;
  Node* process_node;
};
extern SetupHandles g_setup;
extern PlayerSetupOptions g_setup_options;

// The set-up. Without any vehicle it reports and leaves no player's
// aircraft; nothing that follows may then assume one.
void PlayerSetupWith(Node* world, Node* camera, const PlayerSetupOptions& options);

// The types loaded: every placement that makes a vehicle does, targets are
// resolved and the first vehicle becomes the player's aircraft. -1, reported,
// when none was made.
int PlaceVehicles(const std::vector<CCEVeh>& records);

// The vehicle becomes the current, viewed and player's aircraft, live, with
// its stations, (when asked) the AI groups, the HUD health and its sounds.
void MakePlayersAircraft(CVehicle* player, bool build_groups);

CVehicle* SpawnVehicle(const char* type_name, const char* node_name, int32_t net, const Vec3& position,
                       const Angles& rotation, int32_t team, int32_t group);
CVehicle* CreateVehicleFromRecord(const CVehicle* type, const CCEVeh& record);
Node* BuildVehicleNode(const char* type_node_name, const char* new_name);
void InitVehicleInstance(CVehicle* v);
// Fog and view distances for the layer: 1 below the clouds, 2 above.
void SetTimeOfDayLighting(int layer);
// Whether a node name is a remote peer's ("net" followed by digits).
bool IsNetPeerNodeName(const char* name);
// Makes the vehicle an AI jet on route net 1 that hunts the player's aircraft.
void TurnOnPlayer(CVehicle* v);

// The controls' mode: its bit of value 2 steers by the mouse; 3 after the
// set-up, the loadout screen changes it.
extern int32_t g_control_mode;
// For every node of the source tree, the target's child of the same name
// takes the source's model, and so on down.
void CopyModelParts(Node* source, Node* target);
// The player's aircraft becomes the second type ("fury") or the first
// ("pilotjet") on the same node; false without the type or an aircraft.
bool SwitchPlayerPlane(bool to_fury);
