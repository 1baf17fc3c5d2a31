// The missile warning as the program plays it: the voice the voice table
// holds under the warning's own id, sounding the player's warning sound.
#pragma once
#include "game/mission/Voices.h"
#include "game/world/PlayerTuning.h"
#include "qSound/qSound.h"

inline bool MissileWarningSounds() {
  const PlayerTuning& t = g_player_tuning;
  for (const VoiceSlot& s : g_voice_table.slots)
    if (s.voice && s.id == t.locked_on_us_voice_id)
      return t.locked_on_us_sg && s.voice->owner == t.locked_on_us_sg && qSndIsPlaying(s.voice) == 1;
  return false;
}
