// Our DirectSound: one device with its primary buffer, secondary buffers of
// PCM data (locked in up to two regions, as a ring), duplicates that share a
// buffer's data, and play/stop/position/volume/pan/frequency per buffer.
// Every buffer is mixed into one 16-bit stereo stream: into memory headless
// (tests pull it with platDSMix), through SDL audio when the window runs on
// SDL. Every call takes the layer's lock, because SDL mixes on its own thread.
#pragma once
#include <cstdint>

struct PlatWindow;
struct PlatDSound;
struct PlatDSBuffer;

// The result words of the DirectSound header, by name.
#define PLAT_DS_RESULTS(X)                                                            \
  X(DSERR_ALLOCATED, 0x8878000Au) X(DSERR_CONTROLUNAVAIL, 0x8878001Eu)               \
  X(DSERR_INVALIDPARAM, 0x80070057u) X(DSERR_INVALIDCALL, 0x88780032u)               \
  X(DSERR_GENERIC, 0x80004005u) X(DSERR_PRIOLEVELNEEDED, 0x88780046u)                \
  X(DSERR_OUTOFMEMORY, 0x8007000Eu) X(DSERR_BADFORMAT, 0x88780064u)                  \
  X(DSERR_UNSUPPORTED, 0x80004001u) X(DSERR_NODRIVER, 0x88780078u)                   \
  X(DSERR_ALREADYINITIALIZED, 0x88780082u) X(DSERR_NOAGGREGATION, 0x80040110u)       \
  X(DSERR_BUFFERLOST, 0x88780096u) X(DSERR_OTHERAPPHASPRIO, 0x887800A0u)

#define PLAT_DS_ENUM_ENTRY(name, code) name = static_cast<int32_t>(code),
enum : int32_t { DS_OK = 0, PLAT_DS_RESULTS(PLAT_DS_ENUM_ENTRY) };
#undef PLAT_DS_ENUM_ENTRY

// The symbolic name of a result; null for a value that is not one of ours.
const char* platDSResultName(int32_t result);

// Buffer description flags.
inline constexpr uint32_t PLAT_DSBCAPS_PRIMARYBUFFER = 0x1;
inline constexpr uint32_t PLAT_DSBCAPS_STATIC = 0x2;
inline constexpr uint32_t PLAT_DSBCAPS_LOCSOFTWARE = 0x8;
inline constexpr uint32_t PLAT_DSBCAPS_CTRLFREQUENCY = 0x20;
inline constexpr uint32_t PLAT_DSBCAPS_CTRLPAN = 0x40;
inline constexpr uint32_t PLAT_DSBCAPS_CTRLVOLUME = 0x80;
inline constexpr uint32_t PLAT_DSBCAPS_GETCURRENTPOSITION2 = 0x10000;

inline constexpr uint32_t PLAT_DSSCL_NORMAL = 1;
inline constexpr uint32_t PLAT_DSBPLAY_LOOPING = 0x1;
inline constexpr uint32_t PLAT_DSBLOCK_ENTIREBUFFER = 0x2;
// Status bits.
inline constexpr uint32_t PLAT_DSBSTATUS_PLAYING = 0x1;
inline constexpr uint32_t PLAT_DSBSTATUS_BUFFERLOST = 0x2;
inline constexpr uint32_t PLAT_DSBSTATUS_LOOPING = 0x4;

inline constexpr int PLAT_DSBVOLUME_MIN = -10000;  // hundredths of a decibel
inline constexpr int PLAT_DSBPAN_LEFT = -10000;
inline constexpr int PLAT_DSBPAN_RIGHT = 10000;
inline constexpr uint32_t PLAT_DSBFREQUENCY_MIN = 100;
inline constexpr uint32_t PLAT_DSBFREQUENCY_MAX = 100000;

inline constexpr uint16_t PLAT_WAVE_FORMAT_PCM = 1;

// The wave format record as the "fmt " chunk stores it.
struct PlatWaveFormat {
  uint16_t format_tag = PLAT_WAVE_FORMAT_PCM;
  uint16_t channels = 1;
  uint32_t samples_per_sec = 22050;
  uint32_t avg_bytes_per_sec = 44100;
  uint16_t block_align = 2;
  uint16_t bits_per_sample = 16;
};

struct PlatDSBufferDesc {
  uint32_t size = 20;  // the record's size as the caller states it
  uint32_t flags = 0;
  uint32_t buffer_bytes = 0;              // 0 for the primary buffer
  const PlatWaveFormat* format = nullptr;  // null for the primary buffer
};

// What the device reports; the size field is the caller's (96).
struct PlatDSCaps {
  uint32_t size = 0;
  uint32_t flags = 0;
  uint32_t min_secondary_rate = PLAT_DSBFREQUENCY_MIN;
  uint32_t max_secondary_rate = PLAT_DSBFREQUENCY_MAX;
  uint32_t max_hw_mixing_buffers = 0;
  uint32_t total_hw_mem_bytes = 0;
  uint32_t free_hw_mem_bytes = 0;
};

// ---- Fault injection and the mixer (tests) ----

enum class PlatDSOp {
  Create, Cooperative, GetCaps, CreateBuffer, Duplicate, Lock, Unlock, Play, Stop, GetStatus, Restore,
  SetPosition, GetPosition, SetVolume, SetPan, SetFrequency, GetFrequency, Count
};
// The next `times` calls of `op` fail with `result`. DSERR_BUFFERLOST also
// marks the buffer lost: it stops, and Lock and Play fail with it until Restore.
// A failed call changes nothing else.
void platDSInjectFault(PlatDSOp op, int32_t result, int times);
void platDSClearFaults();
// Calls of `op` since the last reset (failed ones included).
int platDSCallCount(PlatDSOp op);
void platDSResetCounters();
// Marks a buffer lost at once, as when another program takes the device.
void platDSMarkLost(PlatDSBuffer* buffer);
// The next `count` secondary buffers are lost as soon as they are created.
void platDSLoseNewBuffers(int count);

// The mixed stream's rate; frames are interleaved left/right int16 pairs.
inline constexpr int PLAT_DS_MIX_RATE = 44100;
// Mixes the next `frames` frames of every playing buffer of the device into
// out (2 x frames samples) and advances the buffers, as the audio thread does:
// resampled to the mix rate by linear interpolation, in blocks that each hold
// the layer's lock once. Headless this is the only thing that moves play
// positions.
void platDSMix(PlatDSound* ds, int16_t* out, int frames);

// ---- Device ----

// The default device. It opens SDL audio only when the platform runs on SDL;
// otherwise, and when SDL has no audio, it mixes only through platDSMix.
int32_t platDSCreate(PlatDSound** out);
// Releases the device and every buffer still made from it.
void platDSRelease(PlatDSound* ds);
int32_t platDSSetCooperativeLevel(PlatDSound* ds, PlatWindow* window, uint32_t level);
int32_t platDSGetCaps(PlatDSound* ds, PlatDSCaps* caps);
// PRIMARYBUFFER in the flags makes the device's primary buffer (no data; its
// format is the mixer's). Else a secondary buffer of buffer_bytes of silence
// in the given PCM format (8 or 16 bits, 1 or 2 channels), cut to whole
// frames (a partial frame at the end is dropped).
int32_t platDSCreateSoundBuffer(PlatDSound* ds, const PlatDSBufferDesc& desc, PlatDSBuffer** out);
// A new buffer over the same data, with its own position, volume and state.
int32_t platDSDuplicateSoundBuffer(PlatDSound* ds, PlatDSBuffer* original, PlatDSBuffer** out);
void platDSBufferRelease(PlatDSBuffer* buffer);

// ---- Buffers ----

// Locks `bytes` from `offset` (ENTIREBUFFER: all of it); a range that runs past
// the end wraps: the second region is the part from the start, else null/0.
int32_t platDSBufferLock(PlatDSBuffer* buffer, uint32_t offset, uint32_t bytes, void** region1, uint32_t* bytes1,
                         void** region2, uint32_t* bytes2, uint32_t flags);
int32_t platDSBufferUnlock(PlatDSBuffer* buffer, void* region1, uint32_t bytes1, void* region2, uint32_t bytes2);
int32_t platDSBufferPlay(PlatDSBuffer* buffer, uint32_t flags);
int32_t platDSBufferStop(PlatDSBuffer* buffer);
int32_t platDSBufferGetStatus(PlatDSBuffer* buffer, uint32_t* status);
// Clears a buffer's lost state; its memory, and so its contents, were kept.
int32_t platDSBufferRestore(PlatDSBuffer* buffer);
// Play cursor in bytes; the write cursor is the play cursor here. An offset
// inside a frame starts at that frame.
int32_t platDSBufferSetCurrentPosition(PlatDSBuffer* buffer, uint32_t offset);
int32_t platDSBufferGetCurrentPosition(PlatDSBuffer* buffer, uint32_t* play, uint32_t* write);
// Hundredths of a decibel, -10000..0; needs CTRLVOLUME.
int32_t platDSBufferSetVolume(PlatDSBuffer* buffer, int32_t volume);
int32_t platDSBufferGetVolume(PlatDSBuffer* buffer, int32_t* volume);
// -10000 (left only) .. 10000 (right only); needs CTRLPAN.
int32_t platDSBufferSetPan(PlatDSBuffer* buffer, int32_t pan);
int32_t platDSBufferGetPan(PlatDSBuffer* buffer, int32_t* pan);
// Hz, 100..100000; needs CTRLFREQUENCY.
int32_t platDSBufferSetFrequency(PlatDSBuffer* buffer, uint32_t hz);
int32_t platDSBufferGetFrequency(PlatDSBuffer* buffer, uint32_t* hz);
// Flags and format the buffer was made with, and its size in bytes (tests).
uint32_t platDSBufferFlags(const PlatDSBuffer* buffer);
uint32_t platDSBufferBytes(const PlatDSBuffer* buffer);
PlatWaveFormat platDSBufferFormat(const PlatDSBuffer* buffer);
// Buffers alive on the device, primary included (tests check releases).
int platDSBufferCount(PlatDSound* ds);
