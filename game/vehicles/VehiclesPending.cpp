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

void UpdateCockpitInstruments(CVehicle*, int) {}

void ReadIlsSettings() {}
void LoadPlayerStations(CVehicle*) {}
void RegisterPlayerCommands() {}
void SetScore(int) {}
void SetPlayerLives(int) {}

// Until the whole command table: the flying, throttle, gear, flaps, launch,
// fire and view commands with their default keys, joystick and mouse buttons.
void BuildDefaultCommands() {
  struct Default {
    int command;
    const char* name;
    int key1, key2, joystick, mouse;
  };
  static const Default kDefaults[] = {
      {1, "NoseDown", 200, 0, 0, 0},        {2, "NoseUp", 208, 0, 0, 0},
      {3, "RollLeft", 203, 0, 0, 0},        {4, "RollRight", 205, 0, 0, 0},
      {5, "YawLeft", 51, 82, 0, 0},         {6, "YawRight", 52, 83, 0, 0},
      {38, "LevelOff", 50, 0, 0, 0},        {7, "SpeedBrake", 48, 211, 0, 0},
      {8, "ThrottleUp", 32, 13, 3, 0},      {9, "ThrottleDown", 31, 12, 4, 0},
      {10, "ThrottleIdle", 41, 0, 0, 0},    {11, "Throttle30", 2, 0, 0, 0},
      {12, "Throttle60", 3, 0, 0, 0},       {13, "Throttle70", 4, 0, 0, 0},
      {14, "Throttle80", 5, 0, 0, 0},       {15, "Throttle90", 6, 0, 0, 0},
      {16, "Throttle100", 7, 0, 0, 0},      {17, "Afterburner", 30, 207, 0, 0},
      {18, "Flaps", 33, 0, 0, 0},           {19, "Gear", 34, 0, 0, 0},
      {20, "Chaff", 46, 0, 0, 0},           {21, "Flare", 47, 0, 0, 0},
      {22, "ChaffAndFlare", 209, 0, 0, 0},  {64, "DoubleSpeed", 14, 0, 0, 0},
      {25, "Station1", 59, 0, 0, 0},        {26, "Station2", 60, 0, 0, 0},
      {27, "Station3", 61, 0, 0, 0},        {28, "Station4", 62, 0, 0, 0},
      {29, "Station5", 63, 0, 0, 0},        {23, "Gun1", 64, 0, 0, 0},
      {24, "Gun2", 65, 0, 0, 0},            {33, "FireMissile", 29, 157, 2, 2},
      {34, "FireDogfightMissile", 1057, 0, 0, 0}, {67, "Trigger", 57, 0, 1, 1},
  };
  qInClearCommandMap();
  for (const Default& d : kDefaults) qInSetCommand(d.command, d.name, d.key1, d.key2, d.joystick, d.mouse);
  addViewCommands();
}
