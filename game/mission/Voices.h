// The voice table: the game's one-shot speech and warnings. Each caller
// reserves a voice id; a sound played again under an id that still sounds
// only moves and lasts longer instead of starting twice.
#pragma once
#include <cstdint>

#include "qMath/qMath.h"

struct QSndSound;
struct QSndVoice;

enum : int { VOICE_SLOTS = 15 };

struct VoiceSlot {
  int32_t id = 0;
  QSndVoice* voice = nullptr;  // null when free
  float expiry = 0;
};

struct VoiceTable {
  float clock = 0;  // seconds
  VoiceSlot slots[VOICE_SLOTS];
  int32_t next_id = 0;
};
extern VoiceTable g_voice_table;

// The in-game state's pause, above the mission (it holds paused sounds: the
// clock stands); filled at start by the program's links.
struct VoiceCalls {
  bool (*SoundsPaused)();
};
extern VoiceCalls voice_calls;

// ResetVoices, FlushVoices (MissionContent.h) and AdvanceVoiceClock
// (Mission.h) are the table's too.
int NewVoiceId();
// The 3D-sound result; 0 when nothing plays (no free slot, or the sound does
// not start).
int PlayVoice(int id, QSndSound* sound, float seconds, const Vec3* position, const Vec3* velocity);
void StopExpiredVoices();
// A sound by name under the one voice id kept for that name, at the player.
void PlayNamedVoice(const char* name);

