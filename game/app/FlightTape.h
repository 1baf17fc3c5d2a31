// KELVO_TAPE=file: a line per second of each flight (the player's position,
// speed, health, fuel, ammunition and target, and the objectives' states)
// after a line naming the flight. Two runs of the same recorded flight give
// the same tape; a change to what happens in it shows as a line that differs.
#pragma once

// Before the program starts; false (said on stderr) when the file cannot be
// written, and no tape is kept.
bool FlightTapeOpen(const char* path);
// When a flight's clock starts; a restart, whose mission clock starts
// again, begins a flight of its own.
void FlightTapeBegin();
// Each flying frame: a line whenever the mission's clock passes a whole
// second.
void FlightTapeFrame();
void FlightTapeClose();
