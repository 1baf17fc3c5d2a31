// The weapon layer's calls upward, the player's loadout and its counts.
#include "game/world/WeaponShared.h"

WeaponCalls g_weapon_calls;
WeaponOptions g_weapon_options;
PlayerLoadout g_player_loadout = kDefaultPlayerLoadout;

