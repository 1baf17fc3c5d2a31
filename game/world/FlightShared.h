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
  void (*toggle_gear)(CVehicle*);
  void (*toggle_flaps)(CVehicle*);
  void (*update_shadow)(CVehicle*);
  void (*update_contrails)(CVehicle*);
  void (*update_gear)(CVehicle*);
  void (*update_flaps)(CVehicle*);
  void (*update_ailerons)(CVehicle*);
  void (*update_elevators)(CVehicle*);
  void (*update_rudders)(CVehicle*);
  void (*update_afterburner)(CVehicle*);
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
