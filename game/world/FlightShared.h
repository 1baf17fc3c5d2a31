// What the flight model takes from the rooms above it: the game options it
// flies by, which the mission copies in at set-up, and the calls it makes
// into the loadout screen, the mission, the sounds and the views, which the
// program's links install.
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
  // The camera's view type: the afterburner's shimmer shows in the outside
  // views only.
  int (*view_type)();
  // The in-flight loadout screen.
  void (*push_loadout_state)();
  // A named sound under the voice kept for that warning.
  void (*play_voice)(const char* sound_name);
  // The crash death's effects on the mission, the view and the sounds.
  void (*stop_mission_timer)();
  void (*set_view_type)(int view);
  void (*pause_sounds)();
  // The value of the mission tag of the node or its nearest tagged parent;
  // false when none has one.
  bool (*find_mission_tag)(Node* node, int32_t* value);
};
extern FlightCalls g_flight_calls;
