// The records every room of the game shares: the vehicles and the global
// vehicle pointers, the vehicle clock, target references and the mission's
// statistics, and the two frame globals the player's animation events set.
#pragma once
#include <cstdint>

struct Animation;
struct Node;
struct QList;

// VehicleState: live 0, AI-driven 1, remote 2, dead or inert 3.
enum : int32_t { VEHICLE_LIVE = 0, VEHICLE_AI = 1, VEHICLE_REMOTE = 2, VEHICLE_DEAD = 3 };

// What the rooms read of a vehicle so far.
struct CVehicle {
  int32_t state = VEHICLE_LIVE;
  Node* node = nullptr;
};

extern CVehicle* g_player_vehicle;
extern CVehicle* g_current_vehicle;  // driven by the controls
extern CVehicle* g_viewed_vehicle;   // followed by cameras and instruments
extern CVehicle* g_wingman_vehicle;
extern QList* g_vehicle_list;
extern float g_vehicle_clock;  // the time base of the AI's waits

// TargetRef kinds.
enum : int32_t { TARGET_VEHICLE = 0, TARGET_TAGGED = 1, TARGET_GROUND = 2, TARGET_SAM = 3, TARGET_JAMMER = 4 };
struct TargetRef {
  int32_t kind = TARGET_VEHICLE;
  void* object = nullptr;
};

struct MissionStats {
  int32_t kills = 0;
  int32_t shots = 0;
  int32_t hits = 0;
};
extern MissionStats g_mission_stats;

// The running game-over animation (while set no objective is updated and a
// key press stops it), and the frames not to present.
extern Animation* g_game_over_anim;
extern int32_t g_present_skip;

// The player lives while its vehicle is not dead; before a player vehicle
// exists (the demo missions) the player counts as living.
inline bool PlayerLives() { return !g_player_vehicle || g_player_vehicle->state != VEHICLE_DEAD; }
