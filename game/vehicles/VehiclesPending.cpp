// What the vehicles room has not built yet: the cockpit instruments, the
// HUD mode that follows the view and the mission score.
#include "game/vehicles/Vehicles.h"

PlayerCockpitNodes g_player_cockpit = {};

void UpdateCockpitInstruments(CVehicle*, int) {}
void SyncHudModeWithView() {}

void SetScore(int) {}
int GetScore() { return 0; }
