// The aircraft's parts moved down to the flight room, which moves them; this
// name stays for the files of this room that still include it here.
#pragma once
#include "game/flight/VehicleParts.h"
