/*
 * Keeps a small fixed table of playing 3D sounds, each held under its caller's id until an expiry
 * time on the table's own clock. Playing under an id still in the table moves that sound and
 * renews its expiry; otherwise the first free slot takes it. The clock stands while sounds are
 * paused, and the expiries stand with it. Each step of the clock first stops what has run out.
 */
#include "game/mission/Voices.h"

#include <map>
#include <string>

#include "game/ai/Ai.h"
#include "game/mission/Mission.h"
#include "game/mission/MissionContent.h"
#include "game/world/FlightShared.h"
#include "game/world/Vehicle.h"
#include "game/world/WeaponShared.h"
#include "qSound/qSound.h"

VoiceTable g_voice_table;

VoiceCalls voice_calls;

namespace {

// A named warning lasts this long after its last call.
constexpr float kNamedVoiceSeconds = 0.5f;

// The ids the named voices keep; taken afresh after a reset.
std::map<std::string, int> named_ids;

}  // namespace

void ResetVoices() {
  VoiceTable& t = g_voice_table;
  for (VoiceSlot& s : t.slots) s.voice = nullptr;
  t.clock = 0;
  // The ids start over at 0, so the named ids are dropped as well: a kept one would meet a fresh
  // id of the same number.
  t.next_id = 0;
  named_ids.clear();
}

int NewVoiceId() { return g_voice_table.next_id++; }

int PlayVoice(int id, QSndSound* sound, float seconds, const Vec3* position, const Vec3* velocity) {
  VoiceTable& t = g_voice_table;
  for (VoiceSlot& s : t.slots) {
    if (!s.voice || s.id != id) continue;
    s.expiry = t.clock + seconds;
    return qSndSet3D(s.voice, position, velocity, 1);
  }
  for (VoiceSlot& s : t.slots) {
    if (s.voice) continue;
    QSndVoice* voice = sound ? qSndPlay(sound, 1.0f) : nullptr;
    if (!voice) return 0;
    s = {id, voice, t.clock + seconds};
    return qSndSet3D(voice, position, velocity, 1);
  }
  return 0;
}

void StopExpiredVoices() {
  VoiceTable& t = g_voice_table;
  for (VoiceSlot& s : t.slots) {
    if (!s.voice || !(s.expiry < t.clock)) continue;
    qSndStop(s.voice);
    s.voice = nullptr;
  }
}

void AdvanceVoiceClock(float seconds) {
  if (voice_calls.SoundsPaused()) return;
  // Expiry is tested before the step is added, so a voice is stopped by the call after the one
  // that passes its time.
  StopExpiredVoices();
  g_voice_table.clock += seconds;
}

void FlushVoices() {
  g_voice_table.clock += 1000;
  StopExpiredVoices();
}

void PlayNamedVoice(const char* name) {
  if (!name) return;
  auto it = named_ids.find(name);
  const int id = it != named_ids.end() ? it->second : (named_ids[name] = NewVoiceId());
  const CVehicle* p = g_player_vehicle;
  PlayVoice(id, qSndFind(name), kNamedVoiceSeconds, p ? &p->position : nullptr,
            p ? &p->velocity : nullptr);
}
