/*
 * Runs the script commands that the game adds to the engine's interpreter. A command is picked by
 * its first letter and then its full word, and takes its arguments from the interpreter one by
 * one. The sound commands share one list: entries are looked up when added, played in order with a
 * delay, and stopped through the voice kept from their last play. A word not handled here goes to
 * the debug commands if they are switched on, and is otherwise counted as a miss.
 */
#include "game/mission/ScriptCommands.h"

#include <cstring>

#include "game/mission/Mission.h"
#include "game/mission/Voices.h"
#include "platform/plat_time.h"
#include "qClass/kwList.h"
#include "qSound/qSound.h"
#include "qUtil/qUtlString.h"

GameInterpCalls g_game_interp_calls;

CGameInterp::CGameInterp() : CQInterp("interp.qbd", ".;qbd") {}

int CGameInterp::OnError(const char*) { return 0; }

void CGameInterp::AddSound(const char* name) {
  if (!name) return;
  GameSoundEntry e;
  qUtlStringCopy(e.name, name, sizeof e.name);
  e.sound = qSndFind(e.name);
  sounds.push_back(e);
}

void CGameInterp::DeleteSound(const char* name) {
  if (!name) return;
  // The key is cut to the same length as the stored names, so an overlong name still matches the
  // entry it made.
  char key[GAME_SOUND_NAME_MAX + 1] = {};
  qUtlStringCopy(key, name, sizeof key);
  // The last entry moves into the freed place and is looked at again.
  for (size_t i = 0; i < sounds.size();) {
    if (std::strcmp(sounds[i].name, key) != 0) {
      ++i;
      continue;
    }
    sounds[i] = sounds.back();
    sounds.pop_back();
  }
}

void CGameInterp::PlaySounds() {
  // Seconds to microseconds, 0.5 becoming 500000; a negative delay counts as none.
  const uint64_t delay = static_cast<uint64_t>((play_delay > 0 ? play_delay : 0) * 1e6);
  // The clock starts here, so the first sound waits the delay too. What remains is rounded up to
  // whole milliseconds: 1500 microseconds sleep for 2.
  uint64_t last = platTimeMicros();
  for (GameSoundEntry& e : sounds) {
    // Blocks the game, as the radio calls are meant to; sleeping, not spinning.
    for (uint64_t now = platTimeMicros(); now - last < delay; now = platTimeMicros())
      platSleep(static_cast<uint32_t>((delay - (now - last) + 999) / 1000));
    last = platTimeMicros();
    // Overwrites the voice of the previous play, so StopSounds reaches only the latest one.
    // Entries whose sound was not found still take up their delay.
    e.voice = e.sound ? qSndPlay(e.sound, 1.0f) : nullptr;
  }
}

void CGameInterp::StopSounds() {
  for (GameSoundEntry& e : sounds) {
    if (e.voice) qSndStop(e.voice);
    e.voice = nullptr;
  }
}

// Returns 0 when the line is used up and 1 when it is left for others. A word that matches no
// command in its letter's case must break, not return, to reach the debug commands.
int CGameInterp::HandleCommand(const char* keyword) {
  switch (keyword[0]) {
    case 'P':
      if (std::strcmp(keyword, "PrintTree") == 0) {
        const char* name = NextArg();
        Node* node = name ? kwListFindNode(KW_LIST_ALL, name) : nullptr;
        if (node) {
          Printf("Printing tree of node %x\n", static_cast<unsigned>(reinterpret_cast<uintptr_t>(node)));
          g_game_interp_calls.DumpNodeTree(this, node, 0);
        }
        return 0;
      }
      break;
    case 'e':
      // Closing the console does not consume the line: the handlers after
      // this one see it too.
      if (std::strcmp(keyword, "exit") == 0) g_game_interp_calls.ToggleConsole();
      break;
    case 'l':
      if (std::strcmp(keyword, "lSndAdd") == 0) {
        AddSound(NextArg());
        return 0;
      }
      if (std::strcmp(keyword, "lSndClear") == 0) {
        // This drops the voices along with the entries, so lSndStop has to come first if the
        // sounds are to be silenced.
        sounds.clear();
        return 0;
      }
      if (std::strcmp(keyword, "lSndDelete") == 0) {
        DeleteSound(NextArg());
        return 0;
      }
      if (std::strcmp(keyword, "lSndPlay") == 0) {
        PlaySounds();
        return 0;
      }
      if (std::strcmp(keyword, "lSndPlayDelay") == 0) {
        play_delay = NextArgFloat(play_delay);
        return 0;
      }
      if (std::strcmp(keyword, "lSndStop") == 0) {
        StopSounds();
        return 0;
      }
      break;
    default:
      break;
  }
  if (debug_commands && g_game_interp_calls.ExecuteDebugCommand(this, keyword) == 0)
    return 0;
  CountMiss();
  return 1;
}
