// The sound module's shared state and the steps its pieces call in each other.
#pragma once
#include <cstddef>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/plat_dsound.h"
#include "qSound/qSndGroup.h"
#include "qSound/qSound.h"

struct QList;

// A request waiting in the queue; `volume` is already the play volume.
struct QSndQueueEntry {
  QSndSound* sound;
  float volume;
  int32_t has_position;
  int32_t has_velocity;
  Vec3 position;
  Vec3 velocity;
  int32_t start_offset;  // bytes
  float deadline;        // queue clock at queueing + the sound's queue_delay
};

// A captured voice, by its sound and its place there (0 the primary, i the
// duplicate i - 1), so a snapshot held across an unload points at nothing freed.
struct QSndCapture {
  QSndSound* sound;
  int32_t voice_index;
};

struct QSndSnapshot {
  float master_volume;  // at capture
  uint32_t sets_generation;
  std::vector<QSndCapture> voices;
};

// A CD track named by CD_TRACKS.
struct QSndCdTrack {
  char* name;  // owned
  int32_t track;
};

// A voice's volume moving toward a target, in hundredths of a decibel.
struct QSndFade {
  float target;
  float current;
  QSndVoice* voice;
  int32_t stop_at_end;
};

struct QSndState {
  int32_t initialised = 0;
  int32_t device_open = 0;
  PlatWindow* window = nullptr;
  PlatDSound* device = nullptr;
  PlatDSBuffer* primary = nullptr;
  PlatDSCaps caps{};
  // Point at the settings' values, or at the module's own fallbacks below.
  int32_t* detail_level = nullptr;
  int32_t* mute_setting = nullptr;
  float* master_volume = nullptr;
  int32_t own_detail_level = 0;
  int32_t own_mute = 0;
  float own_master_volume = 1.0f;
  int32_t mute_count = 0;
  QList* sound_path = nullptr;
  QRdrNode* config = nullptr;  // kept: sounds and groups borrow its strings
  float speed_of_sound = 345.0f;  // world units per second
  float inverse_speed = 1.0f / 345.0f;
  std::vector<QSndSet*> sets;
  // Counts the times every set was freed: snapshots older than that are void.
  uint32_t sets_generation = 0;
  QList* queue = nullptr;
  float queue_clock = 0.0f;
  float next_start = 0.0f;
  QSndVoice* queued_voice = nullptr;
  Matrix34 listener{};
  Vec3 listener_velocity{};
  int32_t listener_set = 0;
  int32_t use_archives = 1;
  // The one sound whose cues are followed, its voice and the next cue.
  QSndSound* cue_sound = nullptr;
  QSndVoice* cue_voice = nullptr;
  int32_t cue_next = 0;
  // Sound groups: definitions (newest first), players newest first, the
  // players kept for reuse, the node whose callback ticks them and the
  // player that leaves the running list at the end of this tick.
  QList* groups = nullptr;
  std::vector<QSndGroupPlayer*> running;
  std::vector<QSndGroupPlayer*> free_players;
  std::vector<QSndGroupPlayer*> ticking;  // the running list as a tick began
  Node* group_node = nullptr;
  QSndGroupPlayer* marked = nullptr;
  // CD audio: the device is open with a disc in it, its MCI id (0 closed),
  // the disc's tracks, the track last sought, the one after the last to play,
  // the play mode (2 one track, 5 one track repeated, else to the end).
  int32_t cd_open = 0;
  uint16_t cd_device = 0;
  int32_t cd_tracks = 0;
  int32_t cd_current = 1;
  int32_t cd_end = 1;
  int32_t cd_mode = 2;
  std::vector<QSndCdTrack> cd_names;
  std::vector<QSndFade*> fades;           // active
  std::vector<QSndFade*> fades_finished;  // ended, kept until the clear
};

extern QSndState qsnd;

// One lock over the module's public calls: the loading screen's thread plays
// sounds while the main thread loads. Recursive, since public calls nest.
std::recursive_mutex& _qSndLock();
#define QSND_GUARD std::lock_guard<std::recursive_mutex> qsnd_guard_(_qSndLock())

// Tests: shuts the module down and forgets it was initialised.
void _qSndReset();
// The halves of qSndLoadConfig: the device (sets the open flag; 0 when it
// fails) and the configuration tree, which the module keeps.
int _qSndOpenDevice();
void _qSndReadConfig(QRdrNode* root);
// At start-up: the calls the scene graph's sound nodes and listener make.
void _qSndInstallSceneOps();

inline bool _qSndOn() { return qsnd.initialised && qsnd.device_open; }
inline bool _qSndMuted() { return qsnd.mute_count > 0; }

// The kind word of a handle or a sound, read without assuming which record
// it is: voices and group players, sounds and groups share their first words.
inline int32_t _qSndHandleKind(const QSndVoice* handle) {
  int32_t kind;
  std::memcpy(&kind, reinterpret_cast<const char*>(handle) + offsetof(QSndVoice, kind), sizeof kind);
  return kind;
}
inline int32_t _qSndSoundKind(const QSndSound* sound) {
  int32_t kind;
  std::memcpy(&kind, reinterpret_cast<const char*>(sound) + offsetof(QSndSound, kind), sizeof kind);
  return kind;
}

// Truncates toward zero into lo..hi; NaN gives `otherwise`. A float outside
// an integer's range has no defined conversion, so every volume, pan and
// frequency the module computes passes here.
int32_t _qSndTruncClamp(float value, int32_t lo, int32_t hi, int32_t otherwise);

// Reading list nodes of the configuration: the element count of a list (0
// for anything else) and element i (1 the first) as a number or a string.
int _qSndElementCount(const QRdrNode* list);
bool _qSndNumberAt(const QRdrNode* list, int index, float* out);
const char* _qSndStringAt(const QRdrNode* list, int index);

// Every voice of every loaded sound, primary first, set by set.
template <class F>
void _qSndForEachVoice(F f) {
  for (QSndSet* set : qsnd.sets)
    for (int i = 0; i < set->count; ++i) {
      QSndSound* s = &set->sounds[i];
      if (s->kind != 0 || !s->voice.buffer) continue;
      f(s, &s->voice);
      for (int k = 0; k < s->dup_count; ++k)
        if (s->dups[k]) f(s, s->dups[k]);
    }
}

// Device steps shared by the pieces; each reports a failure by name.
bool _qSndBufferPlaying(PlatDSBuffer* buffer);
// Restores a buffer whose status says lost; false on a device error.
bool _qSndRestoreIfLost(PlatDSBuffer* buffer);

// Sets.
void _qSndFreeAllSets();
// Before a sound's buffers go: everything that holds its voices lets go.
void _qSndForgetSound(QSndSound* sound);

// Playback steps the queue and groups share.
QSndVoice* qSndStartVoice(QSndSound* sound, float volume, const Vec3* position, const Vec3* velocity,
                          int32_t start_offset);
QSndVoice* qSndGetFreeVoice(QSndSound* sound);
// Ends cue tracking when it follows the sound (or any sound, for null).
void _qSndCueForget(QSndSound* sound);
// The per-frame cue step of qSndUpdate.
void _qSndCueUpdate();

// Queue.
void qSndQueue(QSndSound* sound, const Vec3* position, float volume, const Vec3* velocity, int32_t start_offset);
// Drops every queued request of the sound and forgets the queued voice when
// it is one of the sound's.
void _qSndQueueDropSound(QSndSound* sound);
// Empties the queue, freeing its entries; the list itself stays.
void _qSndQueueClear();

// Groups: every player lets go of the sound's voices.
void _qSndGroupDropSound(QSndSound* sound);

// Fades. Nothing in the system makes one: tests make theirs here. The target
// is clamped to -10000..0; null for a group player or a voice without a buffer.
QSndFade* _qSndFadeNew(QSndVoice* voice, float target, int stop_at_end);
// Drops every fade of the sound's voices.
void _qSndFadeDropSound(QSndSound* sound);
