// The records every room of the game shares: the vehicles and the global
// vehicle pointers, the vehicle clock, target references and the mission's
// statistics, and the two frame globals the player's animation events set.
#pragma once
#include <cstdint>

#include "game/world/MissionStats.h"
#include "game/world/Vehicle.h"

struct Animation;

extern float g_vehicle_clock;  // the time base of the AI's waits
// The frame time the driver read at its start; every movement model
// integrates with it.
extern float g_vehicle_dt;


// The running game-over animation (while set no objective is updated and a
// key press stops it), and the frames not to present.
extern Animation* g_game_over_anim;
extern int32_t g_present_skip;

// The player lives while its vehicle is not dead; before a player vehicle
// exists (the demo missions) the player counts as living.
inline bool PlayerLives() { return !g_player_vehicle || g_player_vehicle->state != VEHICLE_DEAD; }
