// Playback: voices, the play calls, volume in decibels, software 3D against
// the listener, the voice setters, reservation, stop, cues and the mute.
#include <cmath>

#include "qError/qError.h"
#include "qMath/qMath.h"
#include "qSound/qSndInternal.h"
#include "qUtil/qUtlMemory.h"
#include "qUtil/qUtlTimer.h"

namespace {

constexpr int32_t SILENT = PLAT_DSBVOLUME_MIN;
constexpr int32_t PAN_SPAN = 1600;       // pan of a source straight to one side
constexpr float DB_PER_RANGE = -600.0f;  // attenuation per range_min of distance beyond range_min

// A RANGE minimum of 0 would divide by zero: one centimetre is the least.
constexpr float kMinRange = 0.001f;

bool dsOk(int32_t code, int line) { return qSndDsError(code, __FILE__, line) != 0; }

bool hasPan(const QSndSound* s) { return (s->flags & QSND_3D) != 0; }
bool hasFrequency(const QSndSound* s) { return (s->flags & QSND_FREQUENCY) != 0; }

// The voice's volume as it stands, muted or not; a buffer without pan control
// (every sound that is not 3D) gets its volume all the same.
int applyFlat(QSndVoice* v) {
  if (hasPan(v->owner) && !dsOk(platDSBufferSetPan(v->buffer, 0), __LINE__)) return 0;
  return dsOk(platDSBufferSetVolume(v->buffer, _qSndMuted() ? SILENT : v->volume), __LINE__) ? 1 : 0;
}

int applyPositioned(QSndVoice* v, int doppler) {
  QSndSound* s = v->owner;
  int32_t base = _qSndMuted() ? SILENT : v->volume;
  Vec3 d = qMthVecSub(v->position, qsnd.listener.t);
  float sq = qMthVecDot(d, d);
  float range_min = s->range_min > kMinRange ? s->range_min : kMinRange;
  float distance, inverse;
  int32_t pan = 0;
  if (sq == 0.0f) {
    distance = range_min;
    inverse = 1.0f / range_min;
  } else {
    distance = qMthFastSqrt(sq);
    inverse = 1.0f / distance;
    const Vec3 right{qsnd.listener.r[0][0], qsnd.listener.r[0][1], qsnd.listener.r[0][2]};
    pan = _qSndTruncClamp(qMthVecDot(d, right) * inverse * static_cast<float>(PAN_SPAN), -PAN_SPAN, PAN_SPAN, 0);
  }
  // Also a position that is not a number: it is nowhere audible.
  if (!(distance <= s->range_max)) {
    dsOk(platDSBufferSetVolume(v->buffer, SILENT), __LINE__);
    return 0;
  }
  if (distance >= range_min) {
    int32_t fall = _qSndTruncClamp((distance / range_min - 1.0f) * DB_PER_RANGE, SILENT, 0, SILENT);
    base = base + fall < SILENT ? SILENT : base + fall;
  }
  // Without frequency control there is nothing to shift.
  if (doppler && hasFrequency(s)) {
    Vec3 r = qMthVecSub(v->velocity, qsnd.listener_velocity);
    float factor = 1.0f - qMthVecDot(r, d) * inverse * qsnd.inverse_speed;
    // Receding at the speed of sound or faster: as low as the device goes.
    if (!(factor > 0.0f)) factor = 0.0f;
    uint32_t hz = 0;
    if (!dsOk(platDSBufferGetFrequency(v->buffer, &hz), __LINE__)) return 0;
    auto shifted = static_cast<uint32_t>(
        _qSndTruncClamp(static_cast<float>(hz) * factor, PLAT_DSBFREQUENCY_MIN, PLAT_DSBFREQUENCY_MAX,
                        static_cast<int32_t>(hz)));
    if (!dsOk(platDSBufferSetFrequency(v->buffer, shifted), __LINE__)) return 0;
  }
  if (!dsOk(platDSBufferSetPan(v->buffer, pan), __LINE__)) return 0;
  return dsOk(platDSBufferSetVolume(v->buffer, base), __LINE__) ? 1 : 0;
}

bool usableVoice(QSndVoice* v) { return v && _qSndHandleKind(v) == 0 && v->buffer && v->owner; }

QSndVoice* newDuplicate(QSndSound* s) {
  if (!s->dups) s->dups = static_cast<QSndVoice**>(qUtlCalloc(QSND_MAX_DUPS, sizeof(QSndVoice*)));
  auto* v = static_cast<QSndVoice*>(qUtlCalloc(1, sizeof(QSndVoice)));
  if (!dsOk(platDSDuplicateSoundBuffer(qsnd.device, s->voice.buffer, &v->buffer), __LINE__)) {
    qUtlFree(v);
    return nullptr;
  }
  v->owner = s;
  s->dups[s->dup_count++] = v;
  return v;
}

}  // namespace

int32_t _qSndTruncClamp(float value, int32_t lo, int32_t hi, int32_t otherwise) {
  if (std::isnan(value)) return otherwise;
  if (value <= static_cast<float>(lo)) return lo;
  if (value >= static_cast<float>(hi)) return hi;
  return static_cast<int32_t>(value);
}

bool _qSndBufferPlaying(PlatDSBuffer* buffer) {
  uint32_t status = 0;
  return buffer && platDSBufferGetStatus(buffer, &status) == DS_OK && (status & PLAT_DSBSTATUS_PLAYING);
}

bool _qSndRestoreIfLost(PlatDSBuffer* buffer) {
  uint32_t status = 0;
  if (!dsOk(platDSBufferGetStatus(buffer, &status), __LINE__)) return false;
  return !(status & PLAT_DSBSTATUS_BUFFERLOST) || dsOk(platDSBufferRestore(buffer), __LINE__);
}

int32_t qSndVolumeToDb(float volume) {
  if (volume >= 1.0f) return 0;
  if (!(volume > 1.0f / 1024.0f)) return SILENT;  // NaN too
  float db = 1000.0f * std::log2(volume);
  return static_cast<int32_t>(db - 0.5f);
}

QSndVoice* qSndGetFreeVoice(QSndSound* sound) {
  QSND_GUARD;
  if (!sound || sound->kind != 0 || !sound->voice.buffer) return nullptr;
  if (!sound->voice.reserved && !_qSndBufferPlaying(sound->voice.buffer)) return &sound->voice;
  for (int i = 0; i < sound->dup_count; ++i) {
    QSndVoice* v = sound->dups[i];
    if (v && !v->reserved && !_qSndBufferPlaying(v->buffer)) return v;
  }
  if (sound->dup_count < QSND_MAX_DUPS) return newDuplicate(sound);
  return nullptr;
}

QSndVoice* qSndStartVoice(QSndSound* sound, float volume, const Vec3* position, const Vec3* velocity,
                          int32_t start_offset) {
  QSND_GUARD;
  int32_t db = qSndVolumeToDb(volume);
  if (!_qSndOn() || !sound || sound->kind != 0) return nullptr;
  QSndVoice* v = qSndGetFreeVoice(sound);
  if (!v || !v->buffer) v = &sound->voice;  // every voice busy: the primary starts over
  if (!v->buffer) return nullptr;
  v->kind = 0;
  v->owner = sound;
  if (!_qSndRestoreIfLost(v->buffer)) return nullptr;
  v->volume = db;
  // A sound that is not 3D plays flat wherever it is asked to play: a
  // position would leave it without its volume.
  if (position && (sound->flags & QSND_3D)) {
    if (qSndSet3D(v, position, velocity, 0) == 0 && !(sound->flags & QSND_LOOPED)) return nullptr;
  } else {
    // A flat play: an earlier position of this voice no longer applies.
    v->positioned = 0;
    applyFlat(v);
  }
  dsOk(platDSBufferSetCurrentPosition(v->buffer, static_cast<uint32_t>(start_offset)), __LINE__);
  if (sound->cue_count > 0 && sound->cue_callback) {
    for (int i = 0; i < sound->cue_count; ++i)
      sound->cue_deadlines[i] = sound->cue_times[i] + qutl_raw_total_time - sound->start_offset;
    qsnd.cue_sound = sound;
    qsnd.cue_voice = v;
    qsnd.cue_next = 0;
  }
  dsOk(platDSBufferPlay(v->buffer, (sound->flags & QSND_LOOPED) ? PLAT_DSBPLAY_LOOPING : 0), __LINE__);
  return v;
}

QSndVoice* qSndPlay3D(QSndSound* sound, const Vec3* position, float volume, const Vec3* velocity) {
  QSND_GUARD;
  if (!_qSndOn() || !sound) return nullptr;
  if (_qSndSoundKind(sound) == 1) return qSndGroupPlay(sound, 1, volume, position, velocity);
  if (sound->kind != 0 || !(sound->flags & QSND_LOADED)) return nullptr;
  sound->start_offset = 0.0f;
  float play_volume = sound->volume * volume * *qsnd.master_volume;
  if (sound->flags & QSND_QUEUE) {
    if (sound->flags & QSND_LOOPED)
      qErrReport(QERR_DATA, __FILE__, __LINE__, "%s: queued sound is also looped.", sound->name ? sound->name : "");
    qSndQueue(sound, position, play_volume, velocity, 0);
    return nullptr;
  }
  return qSndStartVoice(sound, play_volume, position, velocity, 0);
}

QSndVoice* qSndPlay(QSndSound* sound, float volume) {
  QSND_GUARD;
  if (!_qSndOn() || !sound) return nullptr;
  if (_qSndSoundKind(sound) == 1) return qSndGroupPlay(sound, 0, volume, nullptr, nullptr);
  return qSndPlay3D(sound, nullptr, volume, nullptr);
}

int qSndSet3D(QSndVoice* voice, const Vec3* position, const Vec3* velocity, int doppler) {
  QSND_GUARD;
  if (!_qSndOn() || !usableVoice(voice)) return -1;
  // Not positional: a position changes nothing.
  if (position && !(voice->owner->flags & QSND_3D)) return 1;
  if (!qsnd.listener_set || (!voice->positioned && !position)) return applyFlat(voice);
  if (position) {
    voice->position = *position;
    voice->positioned = 1;
  }
  if (velocity) voice->velocity = *velocity;
  return applyPositioned(voice, doppler);
}

int qSndSetListener(const Matrix34* matrix, const Vec3* velocity) {
  QSND_GUARD;
  if (matrix) qsnd.listener = *matrix;
  if (velocity) qsnd.listener_velocity = *velocity;
  qsnd.listener_set = 1;
  return 1;
}

int qSndSetVolume(QSndVoice* voice, float volume) {
  QSND_GUARD;
  if (!_qSndOn() || !voice) return -1;
  if (_qSndHandleKind(voice) == 1) return 0;
  voice->volume = qSndVolumeToDb(volume * *qsnd.master_volume);
  return qSndSet3D(voice, nullptr, nullptr, 0);
}

int qSndSetFrequency(QSndVoice* voice, float x) {
  QSND_GUARD;
  if (!_qSndOn() || !voice || _qSndHandleKind(voice) == 1) return -1;
  if (!usableVoice(voice)) return 0;
  if (!(x > 0.0f)) x = 0.0f;  // NaN too
  if (x > 1.0f) x = 1.0f;
  const QSndSound* s = voice->owner;
  int32_t hz = _qSndTruncClamp(s->freq_min + x * (s->freq_max - s->freq_min), PLAT_DSBFREQUENCY_MIN,
                               PLAT_DSBFREQUENCY_MAX, PLAT_DSBFREQUENCY_MIN);
  return dsOk(platDSBufferSetFrequency(voice->buffer, static_cast<uint32_t>(hz)), __LINE__) ? 1 : 0;
}

int qSndLockVoice(QSndVoice* voice) {
  QSND_GUARD;
  if (!_qSndOn() || !voice || voice->reserved) return 0;
  voice->reserved = 1;
  return 1;
}

int qSndUnlockVoice(QSndVoice* voice) {
  QSND_GUARD;
  if (!_qSndOn() || !voice || !voice->reserved) return 0;
  voice->reserved = 0;
  return 1;
}

int qSndIsPlaying(QSndVoice* handle) {
  QSND_GUARD;
  if (!_qSndOn() || !handle) return -1;
  if (_qSndHandleKind(handle) == 1) return qSndGroupIsPlaying(handle);
  return _qSndBufferPlaying(handle->buffer) ? 1 : 0;
}

int qSndStop(QSndVoice* handle) {
  QSND_GUARD;
  if (!_qSndOn() || !handle) return -1;
  if (_qSndHandleKind(handle) == 1) return qSndGroupStop(handle);
  if (!handle->buffer) return -1;
  if (handle->owner) _qSndCueForget(handle->owner);
  uint32_t status = 0;
  if (platDSBufferGetStatus(handle->buffer, &status) == DS_OK && status == PLAT_DSBSTATUS_BUFFERLOST)
    dsOk(platDSBufferRestore(handle->buffer), __LINE__);
  dsOk(platDSBufferStop(handle->buffer), __LINE__);
  return 0;
}

void _qSndCueForget(QSndSound* sound) {
  if (!sound || qsnd.cue_sound == sound) {
    qsnd.cue_sound = nullptr;
    qsnd.cue_voice = nullptr;
    qsnd.cue_next = 0;
  }
}

// Cues fire at their deadlines against the raw clock. Nothing installs a cue
// callback today, so this stays quiet.
void _qSndCueUpdate() {
  QSndSound* s = qsnd.cue_sound;
  if (!s || !s->cue_deadlines || qsnd.cue_next >= s->cue_count) return;
  if (qutl_raw_total_time < s->cue_deadlines[qsnd.cue_next]) return;
  int cue = qsnd.cue_next;
  if (++qsnd.cue_next >= s->cue_count) _qSndCueForget(nullptr);
  if (s->cue_callback) s->cue_callback(cue, s);
}

int qSndMute(int raise) {
  QSND_GUARD;
  if (!qsnd.initialised) return 0;
  int was = _qSndMuted() ? 1 : 0;
  qsnd.mute_count += raise ? 1 : -1;
  // An unmute without its mute must not swallow the next mute.
  if (qsnd.mute_count < 0) qsnd.mute_count = 0;
  *qsnd.mute_setting = _qSndMuted() ? 1 : 0;
  if (_qSndOn())
    _qSndForEachVoice([](QSndSound*, QSndVoice* v) {
      if (_qSndBufferPlaying(v->buffer)) qSndSet3D(v, nullptr, nullptr, 0);
    });
  return was;
}

int qSndIsMuted() {
  QSND_GUARD;
  return qsnd.initialised && _qSndMuted() ? 1 : 0;
}

void qSndStopAll() {
  QSND_GUARD;
  if (!_qSndOn()) return;
  _qSndQueueClear();
  qSndGroupStopAll();
  qSndGroupResetCounts();
}
