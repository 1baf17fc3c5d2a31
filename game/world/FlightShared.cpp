// The records the flight model shares with the rooms above it.
#include "game/world/FlightShared.h"

#include "game/world/PlayerTuning.h"

PlayerTuning g_player_tuning;
PlayerTuningNow g_player_tuning_now;
FlightOptions g_flight_options;
FlightCalls g_flight_calls;
