// What the vehicles room has not built yet: the commands' default keys, the
// player's controls and weapon keys, the cockpit instruments, the carrier
// approach limits, the player's stations and the mission counters.
#include "game/vehicles/Vehicles.h"

PlayerCockpitNodes g_player_cockpit = {};

void BuildDefaultCommands() {}

void PlayerControls(CVehicle*) {}
void PlayerWeaponInput(CVehicle*) {}
void UpdateCockpitInstruments(CVehicle*, int) {}

void ReadIlsSettings() {}
void LoadPlayerStations(CVehicle*) {}
void SetScore(int) {}
void SetPlayerLives(int) {}
void SetDoubleSpeed(int) {}
