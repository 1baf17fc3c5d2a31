// The sound module's shared state and the steps its pieces call in each other.
#pragma once
#include <mutex>
#include <vector>

#include "platform/plat_dsound.h"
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
  QList* queue = nullptr;
  float queue_clock = 0.0f;
  float next_start = 0.0f;
  QSndVoice* queued_voice = nullptr;
  Matrix34 listener{};
  Vec3 listener_velocity{};
  int32_t listener_set = 0;
  int32_t use_archives = 1;
};

extern QSndState qsnd;

// One lock over the module's public calls: the loading screen's thread plays
// sounds while the main thread loads. Recursive, since public calls nest.
std::recursive_mutex& _qSndLock();
#define QSND_GUARD std::lock_guard<std::recursive_mutex> qsnd_guard_(_qSndLock())

// Tests: shuts the module down and forgets it was initialised.
void _qSndReset();

// Sets.
void _qSndFreeAllSets();
// Drops every queued request of the sound and forgets the queued voice when
// it is one of the sound's.
void _qSndQueueDropSound(QSndSound* sound);
// Empties the queue, freeing its entries; the list itself stays.
void _qSndQueueClear();

// Groups, CD audio and fades.
void qSndCdOpen(QRdrNode* tracks);
void qSndCdClose();
void qSndReadGroups(QRdrNode* groups);
QSndSound* qSndFindGroup(const char* name);
// Frees the group players, the group definitions and the group node.
void _qSndFreeGroups();
void _qSndDropFades();
