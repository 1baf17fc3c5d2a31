// The sound module: the device and "sounds.qrd", sound sets loaded by detail
// level from the sound archives or loose wave files, and their buffers.
// Volumes are linear 0..1 here and hundredths of a decibel inside.
#pragma once
#include <cstdint>

#include "qMath/qMath.h"

struct PlatWindow;
struct PlatDSBuffer;
struct QRdrNode;
struct QSndSound;
class CQWaveFile;

// Sound flag bits.
enum : uint32_t {
  QSND_LOOPED = 0x1,
  QSND_PURGEABLE = 0x2,  // buffer in software memory
  QSND_3D = 0x4,         // takes part in distance attenuation, panning and Doppler
  QSND_LOADED = 0x8,     // has a buffer: only loaded sounds are found and played
  QSND_VOICE = 0x10,
  QSND_FREQUENCY = 0x20,  // buffer with frequency control
  QSND_HARDWARE = 0x40,   // static buffer, unless PURGEABLE
  QSND_STREAMED = 0x100,  // looping buffer made from memory for movie audio
  QSND_QUEUE = 0x200      // plays through the queue
};

enum { QSND_MAX_DUPS = 5 };  // 1 primary + 5 duplicates: six plays of one sound at once

// One playing instance of a sound. `kind` 1 marks a group player, so one
// handle type serves both.
struct QSndVoice {
  int32_t reserved;
  int32_t kind;
  PlatDSBuffer* buffer;  // the sound's own for the primary voice, a duplicate otherwise
  Vec3 position;
  Vec3 velocity;
  int32_t volume;  // hundredths of a decibel: 0 loudest, -10000 silent
  int32_t positioned;
  QSndSound* owner;
};

using QSndCueCallback = void (*)(int cue, QSndSound* sound);

struct QSndSound {
  int32_t kind;      // 0 a sound; 1 a sound group, accepted wherever a sound is
  const char* file;  // borrowed from the configuration tree; also the archive entry name
  const char* name;  // borrowed
  uint32_t flags;
  float queue_delay;  // seconds a queued request may wait
  float volume;       // 0..1
  float range_min;    // world units
  float range_max;
  float freq_max;  // Hz
  float freq_min;
  float a3d_dist;
  QSndCueCallback cue_callback;
  float start_offset;  // seconds
  int32_t cue_count;
  float* cue_times;  // seconds: the cue positions, then the total length
  float* cue_deadlines;
  QSndVoice voice;
  int32_t dup_count;
  QSndVoice** dups;
  char* high_file;
  int32_t high_rate, high_bits, high_channels;
  char* med_file;
  int32_t med_rate, med_bits, med_channels;
  char* low_file;
  int32_t low_rate, low_bits, low_channels;
};

struct QSndSet {
  char* name;  // null when created without one
  int32_t count;
  QSndSound* sounds;
  int32_t loaded;
};

// ---- Device and configuration ----

// Once per run, at engine start: 1, or 0 when already initialised. The one
// module initialiser whose success is non-zero.
int qSndInit(PlatWindow* window);
// Opens the device for the window (null keeps the stored one) and reads the
// configuration. 1 on success; 0 when not initialised, already open, the
// device fails or the file is missing (the device then stays open).
int qSndLoadConfig(PlatWindow* window, const char* file_name);
// Frees groups, CD audio and every set, and closes the device; 0 when it was
// not open.
int qSndCloseDevice();
// The engine shutdown step; always 1. The module stays initialised.
int qSndShutdown();
// The CD-audio handler of the frame's MCI notifications (flags and device
// of the message), before the current state hears of them.
void qSndCdNotify(int flags, int device_id);
// The new master volume (the SoundVolume setting's value); applies to later plays.
float qSndSetMasterVolume(float volume);
float qSndGetSpeedOfSound();
void qSndSetSpeedOfSound(float speed);
// 1 for code 0; else reports the DirectSound error by name and returns 0,
// which callers return as their own failure.
int qSndDsError(int32_t code, const char* source_file, int line);
// The name of a DirectSound result, "UNKNOWN" for one that is not.
const char* qSndDsErrorName(int32_t code);

// ---- Sets, wave data and buffers ----

QSndSet* qSndCreateSet(const char* name, int count);
// 1 when this call loaded the set; 0 when it does not exist or is loaded.
int qSndLoadSet(const char* name);
// 1 when the set was loaded and is now unloaded, else 0.
int qSndUnloadSet(const char* name);
QSndSet* qSndFindSet(const char* name);
// The first loaded sound of that name, set by set; else the group of that
// name; null while the device is closed.
QSndSound* qSndFind(const char* name);
void qSndSetUseArchives(int use);
// 1 when the sound now has its buffer and cue table.
int qSndCreateBuffer(QSndSound* sound, CQWaveFile* wave);
// Frees the sound's buffers, duplicates, cue arrays and quality file names.
// 0 for null or a group.
int qSndRelease(QSndSound* sound);
