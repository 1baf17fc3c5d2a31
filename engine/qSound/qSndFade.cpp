// Volume fades: a voice's volume moved toward a target each frame.
#include <algorithm>

#include "qSound/qSndInternal.h"

namespace {

constexpr float kFadeRate = 2500.0f;  // hundredths of a decibel per second
constexpr float kSilent = static_cast<float>(PLAT_DSBVOLUME_MIN);

float clampVolume(float v) { return v > kSilent ? (v < 0.0f ? v : 0.0f) : kSilent; }  // NaN silent

// Moves the fade one frame on; true when it has reached its target.
bool stepFade(QSndFade* f, float frame_time) {
  float step = kFadeRate * frame_time;
  if (!(step >= 0.0f)) step = 0.0f;
  f->current = f->current < f->target ? std::min(f->current + step, f->target) : std::max(f->current - step, f->target);
  f->current = clampVolume(f->current);
  QSndVoice* v = f->voice;
  v->volume = _qSndTruncClamp(f->current, PLAT_DSBVOLUME_MIN, 0, PLAT_DSBVOLUME_MIN);
  qSndDsError(platDSBufferSetVolume(v->buffer, _qSndMuted() ? PLAT_DSBVOLUME_MIN : v->volume), __FILE__, __LINE__);
  if (f->current != f->target) return false;
  if (f->stop_at_end) qSndStop(v);
  return true;
}

template <class F>
void dropIf(std::vector<QSndFade*>* list, F drop) {
  list->erase(std::remove_if(list->begin(), list->end(),
                             [&drop](QSndFade* f) {
                               if (!drop(f)) return false;
                               delete f;
                               return true;
                             }),
              list->end());
}

}  // namespace

QSndFade* _qSndFadeNew(QSndVoice* voice, float target, int stop_at_end) {
  QSND_GUARD;
  if (!_qSndOn() || !voice || _qSndHandleKind(voice) != 0 || !voice->buffer) return nullptr;
  // Outside the range the current volume is held in, a target is never reached.
  auto* f = new QSndFade{clampVolume(target), clampVolume(static_cast<float>(voice->volume)), voice, stop_at_end};
  qsnd.fades.push_back(f);
  return f;
}

void qSndFadeUpdate(float frame_time) {
  QSND_GUARD;
  std::vector<QSndFade*> ended;
  for (QSndFade* f : qsnd.fades)
    if (stepFade(f, frame_time)) ended.push_back(f);
  for (QSndFade* f : ended) {
    qsnd.fades.erase(std::find(qsnd.fades.begin(), qsnd.fades.end(), f));
    qsnd.fades_finished.push_back(f);
  }
}

void qSndFadeClearAll() {
  QSND_GUARD;
  for (QSndFade* f : qsnd.fades) qSndStop(f->voice);
  dropIf(&qsnd.fades, [](QSndFade*) { return true; });
  dropIf(&qsnd.fades_finished, [](QSndFade*) { return true; });
}

void _qSndFadeDropSound(QSndSound* sound) {
  auto owned = [sound](QSndFade* f) { return f->voice->owner == sound; };
  dropIf(&qsnd.fades, owned);
  dropIf(&qsnd.fades_finished, owned);
}
