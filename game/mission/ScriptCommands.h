// The game's script interpreter: the engine's, with a scene dump, the console
// toggle and a list of sounds played in sequence; the lines it does not know
// go to the debug commands while their switch is on.
#pragma once
#include <cstdint>
#include <vector>

#include "qInterp/CQInterp.h"

struct QSndSound;
struct QSndVoice;

enum : int { GAME_SOUND_NAME_MAX = 47 };

struct GameSoundEntry {
  char name[GAME_SOUND_NAME_MAX + 1] = {};
  QSndSound* sound = nullptr;
  QSndVoice* voice = nullptr;  // of the last play
};

// The rooms above the mission that the commands reach.
struct GameInterpCalls {
  void (*ToggleConsole)();
  // The command word; its arguments through the interpreter's NextArg.
  // 0 handled, 1 not a debug command.
  int (*ExecuteDebugCommand)(CQInterp* interp, const char* keyword);
  // PrintTree's dump.
  void (*DumpNodeTree)(CQInterp* interp, Node* node, int depth);
};
extern GameInterpCalls g_game_interp_calls;

class CGameInterp : public CQInterp {
 public:
  CGameInterp();
  int HandleCommand(const char* keyword) override;
  int OnError(const char* keyword) override;

  std::vector<GameSoundEntry> sounds;
  float play_delay = 0;  // seconds
  // Unknown lines to the debug commands: off unless the program is told
  // (its --debug-commands switch).
  int32_t debug_commands = 0;

 private:
  void AddSound(const char* name);
  void DeleteSound(const char* name);
  void PlaySounds();
  void StopSounds();
};

