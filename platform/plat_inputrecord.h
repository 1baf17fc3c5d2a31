// KELVO_RECORD_INPUT=file: the player's input of a run written as an input
// script (plat_inputscript.h), so that KELVO_INPUT_SCRIPT plays it back. The
// file opens with "# kelvo OPTIONS" (the command line to replay it with) and
// "seed N" (the generator's start, which also makes the replay repeatable);
// then one event a line, at milliseconds after the main window opened.
// Keys, mouse moves and buttons, joystick axes (X, Y, Z, RZ), buttons and
// hats are written as they reach the game, from the devices or from a script.
#pragma once
#include <cstdint>
#include <string>

// Before the main window opens; false (said on stderr) when the file cannot
// be written. Replaces a recording opened before.
bool platInputRecordOpen(const char* path, const std::string& command_line, uint32_t seed);
// When the main window opens: the events' times count from opened_us.
void platInputRecordStart(uint64_t opened_us);
bool platInputRecording();
// One event each, at platTimeMicros's now; nothing while no recording runs.
void platInputRecordKey(int dik, bool down);
void platInputRecordAxis(int joystick, const char* axis, int raw);
void platInputRecordButton(int joystick, int button, bool down);
// A hat's way as the devices give it (0xFFFFFFFF centred).
void platInputRecordHat(int joystick, int hat, uint32_t pov);
void platInputRecordMouseMove(int dx, int dy);
// The pointer put at a pixel of the window's picture (the system pointer's
// place in a window).
void platInputRecordMousePlace(int x, int y);
void platInputRecordMouseButton(int button, bool down);
// Ends the recording (the file is whole after each line).
void platInputRecordClose();
