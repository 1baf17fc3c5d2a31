// What the flight model takes from the rooms above it: the game options it
// flies by, which the mission copies in at set-up, and the calls it makes
// into the aircraft's parts, the loadout screen, the mission and the views,
// which their rooms install. A call left null does nothing.
#pragma once

#include <cstdint>

struct CVehicle;
struct Node;

struct FlightOptions {
  bool brs = true;               // the G display, blackout and redout
  bool unlimited_fuel = false;
  float altitude_factor = 52000;  // the atmosphere's altitude stretch
};
extern FlightOptions g_flight_options;

struct FlightCalls {
  void (*toggle_gear)(CVehicle*) = nullptr;
  void (*toggle_flaps)(CVehicle*) = nullptr;
  void (*update_shadow)(CVehicle*) = nullptr;
  void (*update_contrails)(CVehicle*) = nullptr;
  void (*update_gear)(CVehicle*) = nullptr;
  void (*update_flaps)(CVehicle*) = nullptr;
  void (*update_ailerons)(CVehicle*) = nullptr;
  void (*update_elevators)(CVehicle*) = nullptr;
  void (*update_rudders)(CVehicle*) = nullptr;
  void (*update_afterburner)(CVehicle*) = nullptr;
  // The in-flight loadout screen.
  void (*push_loadout_state)() = nullptr;
  // A named sound under the voice kept for that warning.
  void (*play_voice)(const char* sound_name) = nullptr;
  // The crash death's effects on the mission, the view and the sounds.
  void (*stop_mission_timer)() = nullptr;
  void (*set_mission_outcome)(int won) = nullptr;
  void (*set_view_type)(int view) = nullptr;
  void (*pause_sounds)() = nullptr;
  // The value of the mission tag of the node or its nearest tagged parent;
  // false when none has one.
  bool (*find_mission_tag)(Node* node, int32_t* value) = nullptr;
  // The kill counters: class 0 ground, 1 ship, 2 air; side 1 hostile.
  void (*count_kill)(int kill_class, int side, bool by_player) = nullptr;
};
extern FlightCalls g_flight_calls;
