// What the vehicles room has not built yet: the commands' default keys, the
// player's controls and weapon keys, the cockpit instruments, the carrier
// approach limits, the player's stations and the mission counters.
#include "game/vehicles/Vehicles.h"
#include "qInput/qInput.h"
#include "qUtil/qLoc.h"

PlayerCockpitNodes g_player_cockpit = {};

namespace {

// The camera views' commands until the whole table is built: the view keys
// F8 to F12 and backslash, the look modes K, L and J, the keypad's looks.
void addViewCommands() {
  struct ViewCommand {
    int command, name_id, key;
  };
  static const ViewCommand kViews[] = {{45, 2217, 66}, {46, 2213, 67}, {47, 2214, 68}, {48, 2215, 87},
                                       {49, 2216, 88}, {50, 28679, 43}, {51, 2200, 37}, {53, 2252, 36},
                                       {52, 2201, 38}, {54, 2202, 79}, {55, 2203, 80}, {56, 2204, 81},
                                       {57, 2205, 75}, {58, 2206, 76}, {59, 2207, 77}, {60, 2208, 71},
                                       {61, 2209, 72}, {62, 2210, 73}};
  for (const ViewCommand& c : kViews) qInSetCommand(c.command, QLocMessage(c.name_id), c.key, 0, 0, 0);
}

}  // namespace

void BuildDefaultCommands() { addViewCommands(); }

void PlayerControls(CVehicle*) {}
void PlayerWeaponInput(CVehicle*) {}
void UpdateCockpitInstruments(CVehicle*, int) {}

void ReadIlsSettings() {}
void LoadPlayerStations(CVehicle*) {}
void RegisterPlayerCommands() {}
void SetScore(int) {}
void SetPlayerLives(int) {}
void SetDoubleSpeed(int) {}
