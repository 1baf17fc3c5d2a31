// Warnings as the program plays them, through its voice table.
#pragma once
#include "game/mission/Voices.h"
#include "game/world/PlayerTuning.h"
#include "qSound/qSound.h"

// The missile warning: the voice the table holds under the warning's own id,
// sounding the player's warning sound.
inline bool MissileWarningSounds() {
  const PlayerTuning& t = g_player_tuning;
  for (const VoiceSlot& s : g_voice_table.slots)
    if (s.voice && s.id == t.locked_on_us_voice_id)
      return t.locked_on_us_sg && s.voice->owner == t.locked_on_us_sg && qSndIsPlaying(s.voice) == 1;
  return false;
}

// A warning played by its sound's name (the flight model's stall warning):
// a voice of the table sounding that sound, whatever id the name keeps.
inline bool NamedWarningSounds(const char* name) {
  const QSndSound* sound = qSndFind(name);
  for (const VoiceSlot& s : g_voice_table.slots)
    if (s.voice && sound && s.voice->owner == sound && qSndIsPlaying(s.voice) == 1) return true;
  return false;
}
