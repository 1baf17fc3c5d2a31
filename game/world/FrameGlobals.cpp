// The flying frame's shared values: the vehicle clock and its frame time,
// the running game-over animation, the frames not to present.
#include "game/world/World.h"

float g_vehicle_clock = 0;
float g_vehicle_dt = 0;
Animation* g_game_over_anim = nullptr;
int32_t g_present_skip = 0;
