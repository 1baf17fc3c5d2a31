// The shared records not built yet: the clocks and counts at zero, every
// pointer empty.
#include "game/world/World.h"

float g_vehicle_clock = 0;
float g_vehicle_dt = 0;
Animation* g_game_over_anim = nullptr;
int32_t g_present_skip = 0;
