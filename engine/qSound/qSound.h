// The sound module: the device and "sounds.qrd", sound sets loaded by detail
// level from the sound archives or loose wave files, their buffers, and
// playback: voices, software 3D against one listener, the queue, pause and
// mute. Volumes are linear 0..1 here and hundredths of a decibel inside.
// Every call answers its failure value while sound is off (not initialised,
// or the device not open).
#pragma once
#include <cstdint>

#include "qMath/qMath.h"

struct PlatWindow;
struct PlatDSBuffer;
struct PlatWaveFormat;
struct QRdrNode;
struct QSndSound;
struct QSndSnapshot;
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

// One playing instance of a sound. `kind` 1 marks a group player, which
// begins with the same two words, so one handle type serves both: every call
// that takes a voice takes a player.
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

// ---- Playback ----

// Starts the sound (flat) or a group player at volume x its own VOLUME x the
// master volume; null for an unloaded or queued sound. All six voices busy:
// the primary restarts for the new request.
QSndVoice* qSndPlay(QSndSound* sound, float volume);
// As qSndPlay at a position (null: flat) with a velocity (null: kept). A
// non-looped sound beyond its range does not start (null); a looped one
// starts silent.
QSndVoice* qSndPlay3D(QSndSound* sound, const Vec3* position, float volume, const Vec3* velocity);
// Linear 0..1 to hundredths of a decibel: 1 and above 0, 1/1024 and below -10000.
int32_t qSndVolumeToDb(float volume);
// Applies a position and velocity (null keeps the stored one) and the
// listener: distance attenuation, pan and, with doppler set, the frequency
// shift on the buffer's present frequency, so callers set the base frequency
// first each frame. 1 applied, 0 silenced beyond range or a device error, -1
// a group player or a voice without a buffer. Each frame for moving sources.
int qSndSet3D(QSndVoice* voice, const Vec3* position, const Vec3* velocity, int doppler);
// The listener's matrix (row 0 its right-hand direction, t its position) and
// velocity; null keeps what was given before. The camera calls it as it sets up.
int qSndSetListener(const Matrix34* matrix, const Vec3* velocity);
// volume x the master volume (not the sound's own VOLUME); 0 for a group player.
int qSndSetVolume(QSndVoice* voice, float volume);
// 0..1 over the sound's frequency range (20000..90000 Hz); needs FREQUENCY.
// -1 for a group player, 0 on a device error.
int qSndSetFrequency(QSndVoice* voice, float x);
// A reserved voice is never given to another play. The sound node reserves
// the voice it plays and releases it when it stops. 0 when nothing changed.
int qSndLockVoice(QSndVoice* voice);
int qSndUnlockVoice(QSndVoice* voice);
// 1 while it plays, 0 when not; -1 for sound off or null.
int qSndIsPlaying(QSndVoice* handle);
// 0 for a stopped voice; for a group player 1 when it was running, else 0;
// -1 for sound off, null or a voice without a buffer.
int qSndStop(QSndVoice* handle);
// Once per frame: fades, cues and, with run_queue set, the queue. The first
// argument is for a back end this build does not have. The flying state
// passes (0, queued sounds allowed now); the loading screen's thread (1, 0).
void qSndUpdate(int skip_commit, int run_queue);

// Pause is capture + stop, resume restart + free; silencing for a movie or a
// debrief is capture + stop + free. Restart plays each captured voice again
// from its start, its volume moved by the master volume's change since the
// capture. Null snapshots are accepted; all but capture give 1.
QSndSnapshot* qSndCapturePlaying();
int qSndStopCaptured(QSndSnapshot* snapshot);
int qSndRestartCaptured(QSndSnapshot* snapshot);
int qSndFreeCaptured(QSndSnapshot* snapshot);

// Raises (non-zero) or lowers the mute count, never below 0, writes the
// MuteSound setting and re-applies every playing voice's volume. Whether
// sound was muted before; 0 before qSndInit. The MuteSound setter calls it.
int qSndMute(int raise);
int qSndIsMuted();
// Drops every queued request, stops every group player and restores the
// groups' play counts. The mission restart calls it.
void qSndStopAll();

// ---- CD audio, fades and streamed sounds ----

// Opens the "cdaudio" device and reads the CD_TRACKS list (null: none); 1
// when it is open with a disc in it (also when it already was), else 0 with
// the device closed. The configuration read calls it.
int qSndCdOpen(QRdrNode* tracks);
// Stops and closes the device and forgets the track names; 1.
int qSndCdClose();
// 0 when the CD is not open; else stops it; 1. The game's shutdown calls it.
int qSndCdStop();
// Seeks to the track and plays it: mode 2 that track, 5 that track again
// and again, any other mode to the end of the disc. 0 when the CD is not
// open or a command fails.
int qSndCdPlayTrack(int track, int mode);
// The application's MCI notice (flags, device id), before the state's own
// handler: a track in mode 5 that ended well plays again.
void qSndCdNotify(int flags, int device_id);
// Prints "file(line): MCIError [text]" on standard error; 0.
int qSndMciError(uint32_t code, const char* source_file, int line);

// Once per frame from qSndUpdate: every fade steps 2500 hundredths of a
// decibel per second toward its target.
void qSndFadeUpdate(float frame_time);
// At shutdown: stops every active fade's voice and frees every fade.
void qSndFadeClearAll();

// A looping sound of its own (in no set) over a copy of `bytes` of PCM data
// in the given format, for the movie player to refill while it plays. Null
// for a format the device does not take (8- or 16-bit PCM, 1 or 2 channels,
// a rate within the device's, a matching block alignment) or a size that is
// 0 or not whole blocks.
QSndSound* qSndCreateFromMemory(const PlatWaveFormat* format, const void* data, uint32_t bytes);
// Releases and frees a sound made by qSndCreateFromMemory; 0 for any other.
int qSndDestroy(QSndSound* sound);
// Locks `bytes` from `offset` of the sound's buffer: one region, or two when
// the range wraps past the end (the second from the start). 1, or 0 after
// reporting the device's error. A lock waits at most one mixer block.
int qSndLock(QSndSound* sound, uint32_t offset, uint32_t bytes, void** first, void** second, uint32_t* first_bytes,
             uint32_t* second_bytes);
// Unlocks with the lengths written; 1 or 0.
int qSndUnlock(QSndSound* sound, void* first, void* second, uint32_t first_bytes, uint32_t second_bytes);
// The play cursor in bytes; 0 when the query fails.
uint32_t qSndGetPosition(QSndSound* sound);
