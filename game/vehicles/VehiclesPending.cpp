// What the vehicles room has not built yet: the cockpit instruments, the
// HUD mode that follows the view, the carrier approach limits and the
// mission score.
#include "game/vehicles/Vehicles.h"

PlayerCockpitNodes g_player_cockpit = {};

void UpdateCockpitInstruments(CVehicle*, int) {}
void SyncHudModeWithView() {}

void ReadIlsSettings() {}
void SetScore(int) {}
