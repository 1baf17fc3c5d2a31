/*
 * Defines the fixture's shutdown counter, which starts at zero before main runs.
 */
#include "weapon_calls.h"

int weapon_shutdown_calls = 0;
