// KELVO_INPUT_SCRIPT=file: timed input lines played into the scripted-input
// calls of plat_dinput, on the clock of KELVO_QUIT_AFTER_MS (milliseconds
// after the main window opens). One event a line; '#' starts a comment, and
// a line of white space alone (vertical tab and form feed too) is blank:
//   <ms> key <DIK code> down|up
//   <ms> axis <joystick> X|Y|Z|RZ <raw -32768..32767>
//   <ms> button <joystick> <n from 0> down|up
//   <ms> hat <joystick> <n from 0> <hundredths of a degree, 0 ahead>|centre
//   <ms> mouse move <dx> <dy>
//   <ms> mouse to <x> <y>   (a pixel of the window's picture: the pointer put there)
//   <ms> mouse button <n from 0, 0 left> down|up
//   seed <n>   (a recording's: the run repeats from that generator start)
// Joysticks count from 0; the script attaches as many scripted joysticks as
// it names. Key lines also post the main window's key messages (the key's
// USB HID usage), and mouse lines move and press the window's pointer (its
// messages, which the game's dialogs read), held inside the window from its
// top-left corner: as with a real keyboard and mouse. A malformed line is reported on stderr and skipped.
#pragma once
#include <cstdint>
#include <string>

// Reads the script; events are due start_us + ms x 1000 on platTimeMicros's
// clock. Replaces any script loaded before. False (reported) when the file
// cannot be read.
bool platInputScriptLoad(const char* path, uint64_t start_us);
// The text of a script, reported under the given name.
void platInputScriptLoadText(const std::string& text, const char* name, uint64_t start_us);
// More lines for the script playing (or none), due from start_us, played
// and recorded as its own: input made up as the run goes (a test's pilot).
// Their joysticks must be attached already.
void platInputScriptAdd(const std::string& text, const char* name, uint64_t start_us);
// The script's "seed N" line: true with *seed; false when it has none (or
// a malformed one, reported on stderr, or the file cannot be read).
bool platInputScriptSeed(const char* path, uint32_t* seed);
// Plays every event due at now_us, in file order for equal times.
void platInputScriptPlay(uint64_t now_us);
// When the next event is due; UINT64_MAX when none is left.
uint64_t platInputScriptNextDue();
// Drops the script.
void platInputScriptClear();
