// Snapshots of the playing voices: pause and resume, and the silence before
// a movie or a debrief.
#include <cmath>

#include "qError/qError.h"
#include "qSound/qSndInternal.h"

namespace {

// The captured voice, or null when its sound lost its buffers since.
QSndVoice* resolve(const QSndSnapshot* snap, const QSndCapture& c) {
  // The generation is compared first, because after _qSndFreeAllSets c.sound may no longer be
  // read.
  if (snap->sets_generation != qsnd.sets_generation || !c.sound->voice.buffer) return nullptr;
  if (c.voice_index == 0) return &c.sound->voice;
  // Index 0 is the primary voice and k is dups[k - 1]. The bound matters because a release since
  // the capture may have removed the duplicates.
  return c.voice_index <= c.sound->dup_count ? c.sound->dups[c.voice_index - 1] : nullptr;
}

// The master volume's change since the capture, as hundredths of a decibel.
int32_t masterChange(float captured, float now) {
  // Equal volumes return early, which also keeps 0 / 0 out of the logarithm.
  if (captured == now) return 0;
  // Halving the master volume gives log2(0.5) = -1, so -1000, or 10 dB quieter.
  return _qSndTruncClamp(1000.0f * std::log2(now / captured), PLAT_DSBVOLUME_MIN, -PLAT_DSBVOLUME_MIN, 0);
}

}  // namespace

QSndSnapshot* qSndCapturePlaying() {
  QSND_GUARD;
  if (!_qSndOn()) return nullptr;
  // The caller owns the snapshot and gives it back with qSndFreeCaptured.
  auto* snap = new QSndSnapshot{*qsnd.master_volume, qsnd.sets_generation, {}};
  _qSndForEachVoice([snap](QSndSound* s, QSndVoice* v) {
    if (!_qSndBufferPlaying(v->buffer)) return;
    int index = 0;
    if (v != &s->voice)
      for (int k = 0; k < s->dup_count; ++k)
        if (s->dups[k] == v) index = k + 1;
    snap->voices.push_back(QSndCapture{s, index});
  });
  return snap;
}

int qSndStopCaptured(QSndSnapshot* snapshot) {
  QSND_GUARD;
  if (!snapshot || !_qSndOn()) return 1;
  // Voices that ended by themselves since the capture are skipped.
  for (const QSndCapture& c : snapshot->voices)
    if (QSndVoice* v = resolve(snapshot, c); v && _qSndBufferPlaying(v->buffer)) qSndStop(v);
  return 1;
}

int qSndRestartCaptured(QSndSnapshot* snapshot) {
  QSND_GUARD;
  if (!snapshot || !_qSndOn()) return 1;
  int32_t delta = masterChange(snapshot->master_volume, *qsnd.master_volume);
  for (const QSndCapture& c : snapshot->voices) {
    QSndVoice* v = resolve(snapshot, c);
    if (!v || !_qSndRestoreIfLost(v->buffer)) continue;
    int32_t volume = v->volume + delta;
    // Held to the device's range: -9500 with a change of -1000 stops at -10000, and -300 with
    // +1000 stops at 0.
    v->volume = volume < PLAT_DSBVOLUME_MIN ? PLAT_DSBVOLUME_MIN : (volume > 0 ? 0 : volume);
    // Done before the play call; the nulls keep the stored position and velocity, and no Doppler
    // shift is applied.
    qSndSet3D(v, nullptr, nullptr, 0);
    qSndDsError(platDSBufferSetCurrentPosition(v->buffer, 0), __FILE__, __LINE__);
    qSndDsError(platDSBufferPlay(v->buffer, (c.sound->flags & QSND_LOOPED) ? PLAT_DSBPLAY_LOOPING : 0), __FILE__,
                __LINE__);
  }
  return 1;
}

int qSndFreeCaptured(QSndSnapshot* snapshot) {
  QSND_GUARD;
  delete snapshot;
  return 1;
}
