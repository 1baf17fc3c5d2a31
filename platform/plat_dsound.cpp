// DirectSound stand-in: PCM buffers in memory, duplicates sharing data, fault
// injection, and the mixer that feeds SDL audio or, headless, the caller.
#include "platform/plat_dsound.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/plat_faults.h"
#include "platform/plat_window.h"

// One mixer block: the audio thread holds the layer's lock for one block at a
// time, so a lock or cursor query on the main thread waits at most that long.
constexpr int kMixBlock = 512;

// One device and the buffers made from it. The main thread and the audio callback both reach it,
// so its list and accumulator are used under g_lock.
struct PlatDSound {
  // Owned: a buffer leaves the list when it is released, and platDSRelease deletes those that
  // remain.
  std::vector<PlatDSBuffer*> buffers;
  PlatWindow* window = nullptr;
  uint32_t level = 0;
  // 0 when no SDL device is open; then only platDSMix moves the cursors.
  SDL_AudioDeviceID audio = 0;
  // Set once SDL's audio subsystem has started, even if opening the device then fails, so that
  // release shuts down exactly what was started.
  bool audio_subsystem = false;
  // The mixer's accumulator: made with the device, so mixing never allocates.
  std::array<float, 2 * kMixBlock> acc{};
};

// One buffer's play state over sample data that duplicates may share. The primary buffer has null
// data and 0 frames, so code that touches the data must rule it out first.
struct PlatDSBuffer {
  PlatDSound* ds = nullptr;
  uint32_t flags = 0;
  PlatWaveFormat format;
  std::shared_ptr<std::vector<uint8_t>> data;  // shared with duplicates; whole frames only
  uint32_t frames = 0;                         // data->size() / block_align
  bool lost = false;
  bool locked = false;
  bool playing = false;
  bool looping = false;
  // The whole frame is in the high half and the fraction in the low half: 1.5 frames is
  // 0x180000000. The whole part stays below frames, which mixBuffer relies on for its first read.
  uint64_t pos = 0;  // play cursor in frames, 32.32 fixed point
  int32_t volume = 0;
  int32_t pan = 0;
  uint32_t frequency = 0;
  // Derived when volume, pan or frequency are set, so the mixer reads them
  // once per block and never calls pow on the audio thread.
  float gain_left = 1.0f;
  float gain_right = 1.0f;
  // For a 22050 Hz buffer this is 0x80000000, half a source frame per output frame.
  uint64_t step = 0;  // source frames per output frame, 32.32
};

namespace {

// One lock for all devices. It also covers the fault table and g_lose_new.
std::recursive_mutex g_lock;
PlatFaults<PlatDSOp> g_faults;
int g_lose_new = 0;

using Guard = std::lock_guard<std::recursive_mutex>;

// Runs the fault check for one call; the caller must hold g_lock. A nonzero result is the injected
// failure, which callers return before they change any buffer state. A lost-buffer fault also
// marks the buffer here, so later Lock and Play calls fail without another fault.
int32_t enter(PlatDSOp op, PlatDSBuffer* buffer = nullptr) {
  int32_t r = g_faults.Enter(op);
  if (r == DSERR_BUFFERLOST && buffer) {
    buffer->lost = true;
    buffer->playing = false;
  }
  return r;
}

uint32_t frameBytes(const PlatDSBuffer* b) { return b->format.block_align; }
bool isPrimary(const PlatDSBuffer* b) { return (b->flags & PLAT_DSBCAPS_PRIMARYBUFFER) != 0; }

// Hundredths of a decibel to an amplitude factor: dividing by 2000 is decibels / 20, so -2000
// gives 10^-1 = 0.1. The minimum is cut to true silence instead of the small factor the formula
// would give.
float dbGain(int32_t hundredths) {
  if (hundredths <= PLAT_DSBVOLUME_MIN) return 0.0f;
  return std::pow(10.0f, static_cast<float>(hundredths) / 2000.0f);
}

// Pan only ever weakens the opposite side: pan 2000 leaves the right at the volume's gain and
// multiplies the left by 0.1. Must run after each change of volume or pan, since the mixer reads
// only the two gains.
void updateGains(PlatDSBuffer* b) {
  float gain = dbGain(b->volume);
  b->gain_left = gain * (b->pan > 0 ? dbGain(-b->pan) : 1.0f);
  b->gain_right = gain * (b->pan < 0 ? dbGain(b->pan) : 1.0f);
}

void setFrequency(PlatDSBuffer* b, uint32_t hz) {
  b->frequency = hz;
  // Widened before the shift, which would otherwise lose the rate's bits. At the mix rate the step
  // is exactly 1 << 32, so every source frame is used once.
  b->step = (static_cast<uint64_t>(hz) << 32) / PLAT_DS_MIX_RATE;
}

// One channel of one frame as a 16-bit value.
template <int Bits>
float sampleAt(const uint8_t* frame, int channel) {
  if constexpr (Bits == 8) {
    // 8-bit samples are unsigned with silence at 128, so 0 becomes -32768 and 255 becomes 32512.
    return (static_cast<float>(frame[channel]) - 128.0f) * 256.0f;
  } else {
    const uint8_t* s = frame + 2 * channel;
    // Little-endian bytes are joined unsigned and then read as signed: FF FF gives -1.
    return static_cast<float>(static_cast<int16_t>(static_cast<uint16_t>(s[0] | (s[1] << 8))));
  }
}

// Adds `frames` frames of the buffer into acc, interpolating linearly between
// source frames, and advances its cursor. The frame after the last is the
// first when looping, else the last again: nothing past the data is read.
template <int Bits, int Channels>
void mixBuffer(PlatDSBuffer* b, float* acc, int frames) {
  // Computed from the template arguments, not from block_align; the two agree because validFormat
  // insists on it.
  constexpr uint32_t kFrameBytes = Channels * Bits / 8;
  constexpr float kFraction = 1.0f / 4294967296.0f;
  const uint8_t* base = b->data->data();
  const uint32_t total = b->frames;
  const uint64_t step = b->step;
  const float left = b->gain_left;
  const float right = b->gain_right;
  const bool looping = b->looping;
  uint64_t pos = b->pos;
  for (int i = 0; i < frames; ++i) {
    auto i0 = static_cast<uint32_t>(pos >> 32);
    uint32_t i1 = i0 + 1;
    // A one-shot sound holds its last frame, so the blend there is between two equal samples.
    if (i1 >= total) i1 = looping ? 0 : i0;
    // The cast keeps the low 32 bits, the fraction, and the factor 2^-32 scales it to 0..1.
    float t = static_cast<float>(static_cast<uint32_t>(pos)) * kFraction;
    const uint8_t* f0 = base + static_cast<size_t>(i0) * kFrameBytes;
    const uint8_t* f1 = base + static_cast<size_t>(i1) * kFrameBytes;
    float l0 = sampleAt<Bits>(f0, 0);
    float l = l0 + (sampleAt<Bits>(f1, 0) - l0) * t;
    // A mono buffer feeds both sides, and the gains alone place it.
    float r = l;
    if constexpr (Channels == 2) {
      float r0 = sampleAt<Bits>(f0, 1);
      r = r0 + (sampleAt<Bits>(f1, 1) - r0) * t;
    }
    acc[2 * i] += l * left;
    acc[2 * i + 1] += r * right;
    pos += step;
    if ((pos >> 32) >= total) {
      if (!looping) {
        b->playing = false;
        // Back to the start, so the next Play begins the sound again; the rest of the block gets
        // nothing from this buffer.
        pos = 0;
        break;
      }
      // Keeps the fraction, so the loop does not drift: with 100 frames, 101.25 becomes 1.25. The
      // remainder is needed because a step can exceed the length of a very short buffer.
      pos = (((pos >> 32) % total) << 32) | (pos & 0xFFFFFFFFu);
    }
  }
  b->pos = pos;
}

// One block (frames <= kMixBlock) of every playing buffer into out.
void mixBlock(PlatDSound* ds, int16_t* out, int frames) {
  float* acc = ds->acc.data();
  // Only the samples of this block are cleared and later read, as the last block may be short.
  std::fill(acc, acc + 2 * frames, 0.0f);
  for (PlatDSBuffer* b : ds->buffers) {
    // The primary buffer has no data to read; it stands for the mixed stream itself.
    if (isPrimary(b) || !b->playing || b->lost) continue;
    if (b->frames == 0) {
      b->playing = false;
      continue;
    }
    bool stereo = b->format.channels == 2;
    if (b->format.bits_per_sample == 8) {
      if (stereo) mixBuffer<8, 2>(b, acc, frames);
      else mixBuffer<8, 1>(b, acc, frames);
    } else {
      if (stereo) mixBuffer<16, 2>(b, acc, frames);
      else mixBuffer<16, 1>(b, acc, frames);
    }
  }
  // Sums can pass the 16-bit range, and converting such a float directly would be undefined. Two
  // buffers at 20000 add up to 40000 and come out as 32767.
  for (int i = 0; i < 2 * frames; ++i) out[i] = static_cast<int16_t>(std::clamp(acc[i], -32768.0f, 32767.0f));
}

// Block by block, taking the lock for each.
void mixInBlocks(PlatDSound* ds, int16_t* out, int frames) {
  while (frames > 0) {
    // The accumulator holds kMixBlock frames, so longer requests must be split: 1200 frames go as
    // 512, 512 and 176.
    int n = std::min(frames, kMixBlock);
    {
      Guard lock(g_lock);
      mixBlock(ds, out, n);
    }
    out += 2 * n;
    frames -= n;
  }
}

void audioCallback(void* user, Uint8* stream, int len) {
  // SDL gives the length in bytes, and a stereo 16-bit frame takes 4: 2048 bytes are 512 frames.
  mixInBlocks(static_cast<PlatDSound*>(user), reinterpret_cast<int16_t*>(stream), len / 4);
}

// True when the machine has an ALSA playback device. Without one, SDL's
// ALSA driver would fill the error log with the library's complaints, so
// only the sound servers are tried (unless the user names a driver).
bool alsaPlaybackDevice() {
  std::error_code ignored;
  // With the error code, a missing directory gives an empty iteration instead of an exception, and
  // the answer is false.
  for (const auto& e : std::filesystem::directory_iterator("/dev/snd", ignored)) {
    std::string name = e.path().filename().string();
    // ALSA names its PCM nodes by card, device and direction: "pcmC0D0p" plays, "pcmC0D0c"
    // records.
    if (name.rfind("pcmC", 0) == 0 && !name.empty() && name.back() == 'p') return true;
  }
  return false;
}

void openAudio(PlatDSound* ds) {
  if (platBackend() != PlatBackend::Sdl) return;
  const char* chosen = std::getenv("SDL_AUDIODRIVER");
  // Has to come before the subsystem starts, because that is when SDL picks its driver.
  if ((!chosen || !*chosen) && !alsaPlaybackDevice()) SDL_SetHint(SDL_HINT_AUDIODRIVER, "pipewire,pulseaudio");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    // The program runs on without sound: one line says so.
    std::fprintf(stderr, "Sound is off: no sound device answered (%s)\n", SDL_GetError());
    std::fflush(stderr);
    return;
  }
  ds->audio_subsystem = true;
  SDL_AudioSpec want{};
  want.freq = PLAT_DS_MIX_RATE;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kMixBlock;
  want.callback = audioCallback;
  want.userdata = ds;
  // With no changes allowed and no obtained format asked for, SDL converts to the hardware's
  // format itself, so the callback can count on the format wanted here.
  ds->audio = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (ds->audio) {
    // SDL opens devices paused; from here on the callback can run.
    SDL_PauseAudioDevice(ds->audio, 0);
  } else {
    std::fprintf(stderr, "Sound is off: the sound device cannot be opened (%s)\n", SDL_GetError());
    std::fflush(stderr);
  }
}

bool validFormat(const PlatWaveFormat& f) {
  if (f.channels != 1 && f.channels != 2) return false;
  if (f.bits_per_sample != 8 && f.bits_per_sample != 16) return false;
  // 16-bit stereo must state 2 * 16 / 8 = 4. Frame counts come from block_align while the mixer
  // steps by channels and bits, so a mismatch would make it read past the data.
  if (f.block_align != f.channels * f.bits_per_sample / 8) return false;
  return f.samples_per_sec >= PLAT_DSBFREQUENCY_MIN && f.samples_per_sec <= PLAT_DSBFREQUENCY_MAX;
}

// Whether n bytes from p lie in the buffer's data; a range may end exactly at the data's end. Null
// passes only with 0 bytes, which is what Lock gives for a second region it did not need.
bool inside(const PlatDSBuffer* b, const void* p, uint32_t n) {
  if (!p) return n == 0;
  const uint8_t* base = b->data->data();
  const uint8_t* q = static_cast<const uint8_t*>(p);
  return q >= base && q + n <= base + b->data->size();
}

}  // namespace

const char* platDSResultName(int32_t result) {
  switch (result) {
// Each entry of the result list becomes one case, so a code added to the list gets its name here
// too.
#define PLAT_DS_NAME_CASE(name, code) \
  case name:                          \
    return #name;
    PLAT_DS_RESULTS(PLAT_DS_NAME_CASE)
#undef PLAT_DS_NAME_CASE
    case DS_OK:
      return "DS_OK";
    default:
      return nullptr;
  }
}

void platDSInjectFault(PlatDSOp op, int32_t result, int times) {
  Guard lock(g_lock);
  g_faults.Inject(op, result, times);
}

void platDSClearFaults() {
  Guard lock(g_lock);
  g_faults.Clear();
  g_lose_new = 0;
}

int platDSCallCount(PlatDSOp op) {
  Guard lock(g_lock);
  return g_faults.Calls(op);
}

void platDSResetCounters() {
  Guard lock(g_lock);
  g_faults.ResetCalls();
}

void platDSMarkLost(PlatDSBuffer* buffer) {
  Guard lock(g_lock);
  if (!buffer) return;
  buffer->lost = true;
  buffer->playing = false;
}

void platDSLoseNewBuffers(int count) {
  Guard lock(g_lock);
  g_lose_new = count;
}

void platDSMix(PlatDSound* ds, int16_t* out, int frames) {
  if (!ds || !out || frames <= 0) return;
  mixInBlocks(ds, out, frames);
}

int32_t platDSCreate(PlatDSound** out) {
  if (!out) return DSERR_INVALIDPARAM;
  *out = nullptr;
  {
    // The inner block ends the lock before the device is opened.
    Guard lock(g_lock);
    if (int32_t r = enter(PlatDSOp::Create)) return r;
  }
  auto* ds = new PlatDSound;
  openAudio(ds);  // outside the lock: SDL may call back at once
  *out = ds;
  return DS_OK;
}

void platDSRelease(PlatDSound* ds) {
  if (!ds) return;
  // Closing waits for the audio thread, which takes the lock: close first.
  if (ds->audio) SDL_CloseAudioDevice(ds->audio);
  // Follows the closing of the device, which belongs to the subsystem, and pairs with the one
  // successful start in openAudio.
  if (ds->audio_subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  Guard lock(g_lock);
  // Pointers to these buffers are invalid afterwards. Shared sample data goes with the last buffer
  // that holds it.
  for (PlatDSBuffer* b : ds->buffers) delete b;
  delete ds;
}

int32_t platDSSetCooperativeLevel(PlatDSound* ds, PlatWindow* window, uint32_t level) {
  Guard lock(g_lock);
  if (!ds) return DSERR_INVALIDPARAM;
  if (int32_t r = enter(PlatDSOp::Cooperative)) return r;
  ds->window = window;
  ds->level = level;
  return DS_OK;
}

int32_t platDSGetCaps(PlatDSound* ds, PlatDSCaps* caps) {
  Guard lock(g_lock);
  if (!ds || !caps || caps->size == 0) return DSERR_INVALIDPARAM;
  if (int32_t r = enter(PlatDSOp::GetCaps)) return r;
  // The reset below would clear the caller's size, so it is kept and put back.
  uint32_t size = caps->size;
  *caps = PlatDSCaps{};
  caps->size = size;
  return DS_OK;
}

int32_t platDSCreateSoundBuffer(PlatDSound* ds, const PlatDSBufferDesc& desc, PlatDSBuffer** out) {
  Guard lock(g_lock);
  if (!ds || !out) return DSERR_INVALIDPARAM;
  *out = nullptr;
  if (int32_t r = enter(PlatDSOp::CreateBuffer)) return r;
  // Held by the smart pointer until it joins the device's list, so the early returns below free
  // it.
  auto b = std::make_unique<PlatDSBuffer>();
  b->ds = ds;
  b->flags = desc.flags;
  if (desc.flags & PLAT_DSBCAPS_PRIMARYBUFFER) {
    // The primary buffer takes no size or format from the caller; any given is refused.
    if (desc.buffer_bytes != 0 || desc.format) return DSERR_INVALIDPARAM;
    b->format = PlatWaveFormat{PLAT_WAVE_FORMAT_PCM, 2, PLAT_DS_MIX_RATE, PLAT_DS_MIX_RATE * 4, 4, 16};
  } else {
    if (!desc.format || desc.buffer_bytes < 4 || desc.buffer_bytes > 0x0FFFFFFFu) return DSERR_INVALIDPARAM;
    if (desc.format->format_tag != PLAT_WAVE_FORMAT_PCM || !validFormat(*desc.format)) return DSERR_BADFORMAT;
    b->format = *desc.format;
    // A trailing partial frame would be read past: the buffer holds whole frames.
    b->frames = desc.buffer_bytes / frameBytes(b.get());
    if (b->frames == 0) return DSERR_INVALIDPARAM;
    // 10 bytes of 4-byte frames make 2 frames, so 8 bytes are allocated. Silence is 0x80 in
    // unsigned 8-bit data and 0 in 16-bit data.
    b->data = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(b->frames) * frameBytes(b.get()),
                                                     b->format.bits_per_sample == 8 ? 0x80 : 0);
    // Only secondary buffers that passed the checks use up the count.
    if (g_lose_new > 0) {
      --g_lose_new;
      b->lost = true;
    }
  }
  setFrequency(b.get(), b->format.samples_per_sec);
  *out = b.get();
  ds->buffers.push_back(b.release());
  return DS_OK;
}

int32_t platDSDuplicateSoundBuffer(PlatDSound* ds, PlatDSBuffer* original, PlatDSBuffer** out) {
  Guard lock(g_lock);
  if (!ds || !original || !out || isPrimary(original)) return DSERR_INVALIDPARAM;
  *out = nullptr;
  // The original is passed along, so an injected lost-buffer fault marks the original lost.
  if (int32_t r = enter(PlatDSOp::Duplicate, original)) return r;
  auto* b = new PlatDSBuffer;
  b->ds = ds;
  b->flags = original->flags;
  b->format = original->format;
  // Shares ownership instead of copying: data written through either buffer is heard in both, and
  // it outlives the original's release. Position, playing, looping, lost and locked keep their
  // defaults.
  b->data = original->data;
  b->frames = original->frames;
  b->volume = original->volume;
  b->pan = original->pan;
  // The gains are copied along with volume and pan, from which they were derived.
  b->gain_left = original->gain_left;
  b->gain_right = original->gain_right;
  setFrequency(b, original->frequency);
  ds->buffers.push_back(b);
  *out = b;
  return DS_OK;
}

void platDSBufferRelease(PlatDSBuffer* buffer) {
  Guard lock(g_lock);
  if (!buffer) return;
  auto& list = buffer->ds->buffers;
  // Taken off the list before it is deleted, all under the lock, so the mixer cannot meet a freed
  // buffer.
  list.erase(std::remove(list.begin(), list.end(), buffer), list.end());
  delete buffer;
}

int32_t platDSBufferLock(PlatDSBuffer* buffer, uint32_t offset, uint32_t bytes, void** region1, uint32_t* bytes1,
                         void** region2, uint32_t* bytes2, uint32_t flags) {
  Guard lock(g_lock);
  if (!buffer || !region1 || !bytes1 || isPrimary(buffer)) return DSERR_INVALIDPARAM;
  *region1 = nullptr;
  *bytes1 = 0;
  if (region2) *region2 = nullptr;
  if (bytes2) *bytes2 = 0;
  // The outputs are already cleared, so a failure from here on leaves the caller with null regions
  // and 0 bytes.
  if (int32_t r = enter(PlatDSOp::Lock, buffer)) return r;
  if (buffer->lost) return DSERR_BUFFERLOST;
  // A buffer can be locked once at a time; a second Lock fails until Unlock.
  if (buffer->locked) return DSERR_INVALIDCALL;
  auto size = static_cast<uint32_t>(buffer->data->size());
  if (flags & PLAT_DSBLOCK_ENTIREBUFFER) {
    offset = 0;
    bytes = size;
  }
  // As bytes cannot exceed size, a wrapped second region ends at or before offset and the regions
  // never overlap.
  if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
  // With size 1000, offset 900 and 300 bytes, the first region is 100 bytes at 900 and the second
  // 200 bytes from the start.
  uint32_t first = std::min(bytes, size - offset);
  // A caller that takes no second region gets an error for a wrapping range, not a shortened lock.
  if (first < bytes && (!region2 || !bytes2)) return DSERR_INVALIDPARAM;
  *region1 = buffer->data->data() + offset;
  *bytes1 = first;
  if (first < bytes) {
    *region2 = buffer->data->data();
    *bytes2 = bytes - first;
  }
  buffer->locked = true;
  return DS_OK;
}

int32_t platDSBufferUnlock(PlatDSBuffer* buffer, void* region1, uint32_t bytes1, void* region2, uint32_t bytes2) {
  Guard lock(g_lock);
  if (!buffer || isPrimary(buffer)) return DSERR_INVALIDPARAM;
  if (int32_t r = enter(PlatDSOp::Unlock, buffer)) return r;
  if (!buffer->locked) return DSERR_INVALIDCALL;
  // A refused region leaves the buffer locked, so the caller can try again. The lock gave out
  // pointers into the data itself, so nothing has to be copied back.
  if (!inside(buffer, region1, bytes1) || !inside(buffer, region2, bytes2)) return DSERR_INVALIDPARAM;
  buffer->locked = false;
  return DS_OK;
}

int32_t platDSBufferPlay(PlatDSBuffer* buffer, uint32_t flags) {
  Guard lock(g_lock);
  if (!buffer) return DSERR_INVALIDPARAM;
  if (int32_t r = enter(PlatDSOp::Play, buffer)) return r;
  if (buffer->lost) return DSERR_BUFFERLOST;
  if (isPrimary(buffer)) return DS_OK;  // the mixer always runs
  // The cursor is left alone: Play goes on from where Stop or SetCurrentPosition left it. On a
  // buffer already playing it only updates the looping state.
  buffer->playing = true;
  buffer->looping = (flags & PLAT_DSBPLAY_LOOPING) != 0;
  return DS_OK;
}

int32_t platDSBufferStop(PlatDSBuffer* buffer) {
  Guard lock(g_lock);
  if (!buffer) return DSERR_INVALIDPARAM;
  if (int32_t r = enter(PlatDSOp::Stop, buffer)) return r;
  // Keeps the cursor, unlike reaching the end, which sets it back to 0.
  buffer->playing = false;
  return DS_OK;
}

int32_t platDSBufferGetStatus(PlatDSBuffer* buffer, uint32_t* status) {
  Guard lock(g_lock);
  if (!buffer || !status) return DSERR_INVALIDPARAM;
  *status = 0;
  if (int32_t r = enter(PlatDSOp::GetStatus, buffer)) return r;
  if (buffer->lost) *status |= PLAT_DSBSTATUS_BUFFERLOST;
  // Looping is reported only while playing, although the flag itself outlasts a stop.
  if (buffer->playing) *status |= PLAT_DSBSTATUS_PLAYING | (buffer->looping ? PLAT_DSBSTATUS_LOOPING : 0);
  return DS_OK;
}

int32_t platDSBufferRestore(PlatDSBuffer* buffer) {
  Guard lock(g_lock);
  if (!buffer) return DSERR_INVALIDPARAM;
  if (int32_t r = enter(PlatDSOp::Restore, buffer)) return r;
  // The memory never really goes away here, so its contents survive.
  buffer->lost = false;
  // The buffer stays stopped; being lost ended its playback, so the caller has to call Play again.
  return DS_OK;
}

int32_t platDSBufferSetCurrentPosition(PlatDSBuffer* buffer, uint32_t offset) {
  Guard lock(g_lock);
  if (!buffer || isPrimary(buffer)) return DSERR_INVALIDPARAM;
  if (int32_t r = enter(PlatDSOp::SetPosition, buffer)) return r;
  // Inside a frame means that frame.
  uint32_t frame = offset / frameBytes(buffer);
  // Keeps the cursor inside the data for the mixer's next read. With 4-byte frames, offset 10 is
  // frame 2.
  if (frame >= buffer->frames) return DSERR_INVALIDPARAM;
  buffer->pos = static_cast<uint64_t>(frame) << 32;
  return DS_OK;
}

int32_t platDSBufferGetCurrentPosition(PlatDSBuffer* buffer, uint32_t* play, uint32_t* write) {
  Guard lock(g_lock);
  if (!buffer || isPrimary(buffer)) return DSERR_INVALIDPARAM;
  if (int32_t r = enter(PlatDSOp::GetPosition, buffer)) return r;
  // Reports whole frames and drops the fraction. The product fits 32 bits because creation limits
  // the buffer's size.
  uint32_t at = static_cast<uint32_t>(buffer->pos >> 32) * frameBytes(buffer);
  if (play) *play = at;
  if (write) *write = at;
  return DS_OK;
}

int32_t platDSBufferSetVolume(PlatDSBuffer* buffer, int32_t volume) {
  Guard lock(g_lock);
  if (!buffer) return DSERR_INVALIDPARAM;
  if (int32_t r = enter(PlatDSOp::SetVolume, buffer)) return r;
  // Comes after the fault check, so a call refused for the missing flag still counts as a call.
  if (!(buffer->flags & PLAT_DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
  if (volume < PLAT_DSBVOLUME_MIN || volume > 0) return DSERR_INVALIDPARAM;
  buffer->volume = volume;
  updateGains(buffer);
  return DS_OK;
}

// There is no operation for this in PlatDSOp, so it is neither counted nor open to injected
// faults; the same holds for GetPan.
int32_t platDSBufferGetVolume(PlatDSBuffer* buffer, int32_t* volume) {
  Guard lock(g_lock);
  if (!buffer || !volume) return DSERR_INVALIDPARAM;
  if (!(buffer->flags & PLAT_DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
  *volume = buffer->volume;
  return DS_OK;
}

int32_t platDSBufferSetPan(PlatDSBuffer* buffer, int32_t pan) {
  Guard lock(g_lock);
  if (!buffer) return DSERR_INVALIDPARAM;
  if (int32_t r = enter(PlatDSOp::SetPan, buffer)) return r;
  if (!(buffer->flags & PLAT_DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
  if (pan < PLAT_DSBPAN_LEFT || pan > PLAT_DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
  buffer->pan = pan;
  // Both gains are rebuilt from volume and pan together, so the order in which the two are set
  // does not matter.
  updateGains(buffer);
  return DS_OK;
}

int32_t platDSBufferGetPan(PlatDSBuffer* buffer, int32_t* pan) {
  Guard lock(g_lock);
  if (!buffer || !pan) return DSERR_INVALIDPARAM;
  if (!(buffer->flags & PLAT_DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
  *pan = buffer->pan;
  return DS_OK;
}

int32_t platDSBufferSetFrequency(PlatDSBuffer* buffer, uint32_t hz) {
  Guard lock(g_lock);
  if (!buffer) return DSERR_INVALIDPARAM;
  if (int32_t r = enter(PlatDSOp::SetFrequency, buffer)) return r;
  if (!(buffer->flags & PLAT_DSBCAPS_CTRLFREQUENCY) || isPrimary(buffer)) return DSERR_CONTROLUNAVAIL;
  // Must precede the range check, which would refuse 0.
  if (hz == 0) hz = buffer->format.samples_per_sec;  // DSBFREQUENCY_ORIGINAL
  if (hz < PLAT_DSBFREQUENCY_MIN || hz > PLAT_DSBFREQUENCY_MAX) return DSERR_INVALIDPARAM;
  // Changes only the step, so a playing sound shifts in pitch without jumping.
  setFrequency(buffer, hz);
  return DS_OK;
}

int32_t platDSBufferGetFrequency(PlatDSBuffer* buffer, uint32_t* hz) {
  Guard lock(g_lock);
  if (!buffer || !hz) return DSERR_INVALIDPARAM;
  if (int32_t r = enter(PlatDSOp::GetFrequency, buffer)) return r;
  if (!(buffer->flags & PLAT_DSBCAPS_CTRLFREQUENCY) || isPrimary(buffer)) return DSERR_CONTROLUNAVAIL;
  *hz = buffer->frequency;
  return DS_OK;
}

uint32_t platDSBufferFlags(const PlatDSBuffer* buffer) { return buffer ? buffer->flags : 0; }

// The size after cutting to whole frames, which can be less than was asked for; 0 for the primary
// buffer, which has no data.
uint32_t platDSBufferBytes(const PlatDSBuffer* buffer) {
  return buffer && buffer->data ? static_cast<uint32_t>(buffer->data->size()) : 0;
}

PlatWaveFormat platDSBufferFormat(const PlatDSBuffer* buffer) { return buffer ? buffer->format : PlatWaveFormat{}; }

// Duplicates count as buffers of their own, even though they share data.
int platDSBufferCount(PlatDSound* ds) {
  Guard lock(g_lock);
  return ds ? static_cast<int>(ds->buffers.size()) : 0;
}
