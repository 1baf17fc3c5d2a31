// The shared records before the vehicle list exists: every pointer empty,
// the clocks and counts at zero.
#include "game/world/World.h"

CVehicle* g_player_vehicle = nullptr;
CVehicle* g_current_vehicle = nullptr;
CVehicle* g_viewed_vehicle = nullptr;
CVehicle* g_wingman_vehicle = nullptr;
QList* g_vehicle_list = nullptr;
float g_vehicle_clock = 0;
MissionStats g_mission_stats;
Animation* g_game_over_anim = nullptr;
int32_t g_present_skip = 0;
