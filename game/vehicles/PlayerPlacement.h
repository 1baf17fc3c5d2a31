// Putting the player's aircraft into the world: the respawn after a crash or
// from the launch list, the placement in flight, the stations' load, node
// paths, and what the vehicles reach in the rooms above.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/world/Vehicle.h"

struct Animation;
struct Node;

// A node path: name parts, each looked up under the node found so far; a
// part ending in "*" matches by prefix.
using NodePath = std::vector<std::string>;

// One launch point: met when every required path resolves to an active node
// (none required: always met) and the start path resolves.
struct LaunchEntry {
  std::vector<NodePath> required;
  NodePath start;
};

// The mission's start state in the air.
struct PlayerInitState {
  bool present = false;
  Vec3 position = {0, 0, 0};
  Angles angles = {0, 0, 0};  // radians: x pitch, y heading, z roll
  float throttle = 0;
  float speed = 0;
  float fuel = 1;  // fraction of the capacity
};

// What the mission tells the placement, from its objectives and options.
struct PlayerMission {
  std::vector<LaunchEntry> launch;
  PlayerInitState init;
  int32_t station_weapons[VEHICLE_STATIONS] = {-1, -1, -1, -1, -1, -1, -1};
  int32_t loadout[VEHICLE_STATIONS] = {-1, -1, -1, -1, -1, -1, -1};  // rounds, -1 none
  bool offer_loadout = true;  // the loadout screen at the start
  int32_t lives = 0;
  // The game options the placement and the commands read.
  bool guns_only = false;
  bool default_view = true;  // HUD view 2 rather than 1
  int32_t skill = 0;
  bool network = false;
  // The mission's loss animation running now, or null.
  Animation* loss_run = nullptr;
};
extern PlayerMission g_player_mission;

// The rooms above the vehicles that the placement, the commands, the set-up
// and the mission's animation events reach; the program's links fill every
// entry at start.
struct PlayerEventCalls {
  // The in-game state's sounds: paused (kept), and resumed and freed.
  void (*ResumePausedSounds)();
  void (*PauseSounds)();
  void (*OpenLoadout)();
  // The mission menu, in its in-mission form (mode 1).
  void (*GoToMainMenu)(int mode);
  // The AI's weapon choice for the wingman against its target: the weapon
  // slot fired, -1 no usable weapon, -2 unable.
  int (*WingmanFireWeapon)(CVehicle* wingman, float distance_sq, float dot_back);
  // The mission's per-frame driver on the set-up's process node, and its
  // game events on the animations that carry them.
  void (*UpdateVehicles)();
  void (*OnPlayerAnimEvent)(Animation* activation, void* user, int code);
};
extern PlayerEventCalls player_event_calls;

// The common reset of the aircraft before it is put back.
void ResetPlayerState(CVehicle* v);
// restore_init: from the mission's start state in the air; else a dead
// aircraft is lifted and relaunched where it is, a living one starts from
// the launch list at start_index.
void RespawnPlayer(bool restore_init, int start_index);
// In flight at the point (a throttle above 1 is the afterburner, 1.75).
void PlacePlayer(const Vec3& position, const Angles& angles, float speed, float throttle);
// From the first usable launch entry at index or after; false (the aircraft
// stays) when none is usable.
bool PlacePlayerAtStart(const std::vector<LaunchEntry>& list, int start_index);
// One part under the node found so far (null: among all nodes, where the
// part must be unique).
Node* ResolveNodePathPart(Node* under, const std::string& part);
// Null when a part is not found.
Node* ResolveNodePath(const NodePath& path);
bool RequiredPathsMet(const std::vector<NodePath>& paths);
// The rounds of a station's count on its two pylons: stations 2 to 5 split
// them, the first pylon taking the larger half; the others carry them all
// on the first.
void StationRounds(int station, int count, int out[2]);
// Landed and stopped for rearming: at rest on the spot node (null: where it
// stands), gear down, on the ground.
void LandedForRearm(Node* spot);
// The HUD on with its view, when no HUD view is selected.
void EnsureHudShown();
