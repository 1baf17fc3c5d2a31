// The program's command line: each option issues a frame command before the
// start, as the menu would.
#pragma once
#include <string>
#include <vector>

#include "game/app/Vantir2Menu.h"

// A command issued before the start. A toggle (want 0 or 1) is issued only
// when its setting differs from what is wanted.
struct StartCommand {
  int id = 0;
  int want = -1;
};

struct Vantir2Options {
  std::vector<StartCommand> commands;  // in the order given
  // The start command, issued last; 0 for none (the in-window menu starts).
  int start = CMD_NEW_GAME;
  // --mission T 99: the theatre of the instant-action sortie the fast start
  // flies; 0 for none.
  int instant_action_theatre = 0;
  std::string world;  // --world: the game file of command 101
  int menu = 0;       // --menu: the in-window menu opens over the splash
  int debug_commands = 0;  // --debug-commands: the console takes the debug commands
  int help = 0;
  // --seed N: the repeatable run (RepeatableRun.h) from that generator
  // start; -1 for none.
  long long seed = -1;
};

// 1 when every argument is understood; else 0 with one line in *error.
int ParseOptions(int argc, const char* const* argv, Vantir2Options* out, std::string* error);
// What --help prints.
const char* OptionsHelpText();
