// The command-line options and the frame commands they issue.
#include "game/app/Vantir2Options.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "game/app/Vantir2Frame.h"
#include "game/mission/Mission.h"
#include "game/mission/PilotFile.h"
#include "qUtil/qUtlString.h"

namespace {

// A whole number in [low, high]; false for anything else.
bool number(const char* text, int low, int high, int* out) { return qUtlParseInt(text, low, high, out) != 0; }

// The missions the demo content holds: the campaign's and the sortie.
bool demoMission(int theatre, int mission) {
  // Numbers that pass the range checks of --mission can still name a mission the demo lacks, so
  // both values are checked here as a pair.
  if (theatre != kCampaignTheatre) return false;
  if (mission == kInstantActionMission) return true;
  for (int m : kCampaignMissions)
    if (m == mission) return true;
  return false;
}

// The text is null when the option was the last argument; that counts as neither on nor off. *out
// changes only on success.
bool onOff(const char* text, int* out) {
  if (text && std::strcmp(text, "on") == 0) return *out = 1, true;
  if (text && std::strcmp(text, "off") == 0) return *out = 0, true;
  return false;
}

}  // namespace

// The ranges quoted here are plain text, repeated in the checks and error lines of ParseOptions; a
// change to one has to be made in the others.
const char* OptionsHelpText() {
  return "Usage: kelvo [options]\n"
         "Without options the introduction and then the main menu show.\n"
         "\n"
         "  --fast-start          fly the first demo mission (theatre 1, mission 1) straight away\n"
         "  --mission T M         start mission M of theatre T straight away: the demo holds theatre 1's\n"
         "                        missions 1 and 5, and 99, the instant-action sortie on its page's choices\n"
         "  --world FILE.gs       the game file the mission's world is read from\n"
         "  --software            draw with the software renderer\n"
         "  --accelerator N       draw through 3D device N (1-3)\n"
         "  --video-mode N        the video mode (2-7; 3 is 320x240 with the 2D cockpit, 5 640x480,\n"
         "                        6 800x600, 7 1024x768), after the renderer's choice\n"
         "  --cd-track N          the CD audio track (1-10), 0 for none\n"
         "  --joystick on|off     use the joystick\n"
         "  --full-hud on|off     the full head-up display\n"
         "  --menu                open the menu over the splash instead of starting (F1 opens it too)\n"
         "  --debug-commands      the console also takes the debug commands (win, health, whereis, ...)\n"
         "  --seed N              a repeatable run: a fixed frame on a virtual clock, the generator from\n"
         "                        N (0-2147483647), the mission loaded between frames\n"
         "  --help                show this text and exit\n";
}

// Reads the arguments left to right into a local copy. The first bad one returns 0 with *error set
// and leaves *out as it was.
int ParseOptions(int argc, const char* const* argv, Vantir2Options* out, std::string* error) {
  Vantir2Options o;
  int start = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    // The one or two arguments after the option, null past the end. An option that uses them must
    // advance i itself, or its value would be read as the next option.
    const char* a = i + 1 < argc ? argv[i + 1] : nullptr;
    const char* b = i + 2 < argc ? argv[i + 2] : nullptr;
    int n = 0, m = 0;
    if (name == "--help") {
      // Parsing goes on after this, so a bad option later on the line still makes the call fail.
      o.help = 1;
    } else if (name == "--menu") {
      o.menu = 1;
    } else if (name == "--debug-commands") {
      o.debug_commands = 1;
    } else if (name == "--seed") {
      if (!number(a, 0, 2147483647, &n)) {
        *error = "--seed takes a whole number (0-2147483647)";
        return 0;
      }
      // Zero is a valid seed, which is why -1 stands for none.
      o.seed = n;
      ++i;
    } else if (name == "--fast-start") {
      // The start is kept apart from the command list, so the last --fast-start or --mission on
      // the line decides it.
      start = CMD_FAST_START;
    } else if (name == "--software") {
      o.commands.push_back({CMD_SOFTWARE});
    } else if (name == "--mission") {
      // The order matters: demoMission reads n and m, which hold the parsed values only once both
      // number calls have succeeded.
      if (!number(a, 1, 3, &n) || !number(b, 1, kInstantActionMission, &m) || !demoMission(n, m)) {
        *error = "--mission takes theatre 1 and mission 1 or 5 (or 99 for instant action): the demo holds no other";
        return 0;
      }
      const bool sortie = m == kInstantActionMission;
      // The sortie has no menu command: the fast start flies the mission chosen before it.
      start = sortie ? CMD_FAST_START : InstantMissionCommand(n, m);
      // Set back to 0 for an ordinary mission, so a later --mission replaces an earlier sortie
      // completely.
      o.instant_action_theatre = sortie ? n : 0;
      i += 2;
    } else if (name == "--world") {
      std::string why;
      if (!a || !CheckWorldFile(a, &why)) {
        *error = a ? why : "--world takes a game file (*.gs)";
        return 0;
      }
      // The run tree becomes the working directory before the start.
      o.world = std::filesystem::absolute(a).string();
      o.commands.push_back({CMD_OPEN});
      ++i;
    } else if (name == "--accelerator") {
      if (!number(a, 1, 3, &n)) {
        *error = "--accelerator takes a 3D device number (1-3)";
        return 0;
      }
      // The three accelerator ids are consecutive: device 2 gives 40109 + 2 - 1 = 40110.
      o.commands.push_back({CMD_ACCELERATOR_1 + n - 1});
      ++i;
    } else if (name == "--video-mode") {
      if (!number(a, 2, 7, &n)) {
        *error = "--video-mode takes a video mode (2-7)";
        return 0;
      }
      // The range 2 to 7 matches the mode table exactly, so the id found here is never 0.
      o.commands.push_back({VideoModeCommand(n)});
      ++i;
    } else if (name == "--cd-track") {
      if (!number(a, 0, 10, &n)) {
        *error = "--cd-track takes a track (1-10) or 0";
        return 0;
      }
      // Track 0 gives the Disabled command itself, 40003; track 10 gives 40013.
      o.commands.push_back({CMD_CD_DISABLED + n});
      ++i;
    } else if (name == "--joystick" || name == "--full-hud") {
      if (!onOff(a, &n)) {
        *error = name + " takes on or off";
        return 0;
      }
      // These two carry a wanted state of 0 or 1; the other commands keep the default -1 and are
      // not toggles.
      o.commands.push_back({name == "--joystick" ? CMD_JOYSTICK : CMD_FULL_HUD, n});
      ++i;
    } else {
      *error = "unknown option " + name + " (kelvo --help lists them)";
      return 0;
    }
  }
  // An explicit start wins over --menu; --menu alone gives 0, and with neither the new game
  // command starts.
  o.start = start ? start : o.menu ? 0 : CMD_NEW_GAME;
  // A renderer given after a video mode goes before it: choosing one sets
  // the mode it restores or forces, and a --video-mode holds whatever the order.
  auto mode = std::find_if(o.commands.begin(), o.commands.end(), [](const StartCommand& c) { return VideoModeOf(c.id); });
  // Only the part from the first video mode onwards is reordered, and the order within each group
  // is kept. Thus --video-mode 5 --cd-track 3 --accelerator 2 turns from 521, 40006, 40110 into
  // 40110, 521, 40006. Without a video mode the range is empty and nothing moves.
  std::stable_partition(mode, o.commands.end(), [](const StartCommand& c) {
    return c.id == CMD_SOFTWARE || (c.id >= CMD_ACCELERATOR_1 && c.id <= CMD_ACCELERATOR_3);
  });
  *out = std::move(o);
  return 1;
}
