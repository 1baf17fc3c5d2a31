// The queue of sounds that must not overlap (radio calls and the like) and
// the once-per-frame update that runs fades, cues and the queue.
#include "qSound/qSndInternal.h"
#include "qUtil/qUtlList.h"
#include "qUtil/qUtlMemory.h"
#include "qUtil/qUtlTimer.h"

namespace {

constexpr float kQueueGap = 0.5f;  // seconds of quiet between queued sounds

// The clock moves only when this runs, so deadlines stand still while qSndUpdate is told not to
// run the queue. The call that finds the voice ended only sets next_start: ending at clock 10.0,
// it lets the next request start from 10.5.
void runQueue() {
  qsnd.queue_clock += qutl_frame_time;
  if (qsnd.queued_voice) {
    if (qSndIsPlaying(qsnd.queued_voice)) return;
    qsnd.queued_voice = nullptr;
    qsnd.next_start = qsnd.queue_clock + kQueueGap;
    return;
  }
  if (qsnd.queue_clock < qsnd.next_start || !qsnd.queue) return;
  // Newest first: each request went to the head.
  while (qsnd.queue->count) {
    auto* e = static_cast<QSndQueueEntry*>(qListPopHead(qsnd.queue));
    // With queue_delay 2, a request made at clock 10 has deadline 12 and is dropped once the clock
    // reads 12 or more.
    if (e->deadline <= qsnd.queue_clock) {
      qUtlFree(e);
      continue;
    }
    qsnd.queued_voice = qSndStartVoice(e->sound, e->volume, e->has_position ? &e->position : nullptr,
                                       e->has_velocity ? &e->velocity : nullptr, e->start_offset);
    // The entry goes after the call, which was given pointers into it.
    qUtlFree(e);
    break;
  }
}

}  // namespace

void qSndQueue(QSndSound* sound, const Vec3* position, float volume, const Vec3* velocity, int32_t start_offset) {
  QSND_GUARD;
  if (!qsnd.queue || !sound) return;
  auto* e = static_cast<QSndQueueEntry*>(qUtlCalloc(1, sizeof(QSndQueueEntry)));
  e->sound = sound;
  e->volume = volume;
  e->has_position = position != nullptr;
  e->has_velocity = velocity != nullptr;
  if (position) e->position = *position;
  if (velocity) e->velocity = *velocity;
  e->start_offset = start_offset;
  // Measured on the queue's own clock, as runQueue compares it.
  e->deadline = qsnd.queue_clock + sound->queue_delay;
  qListPrepend(qsnd.queue, e);
}

void qSndUpdate(int, int run_queue) {
  QSND_GUARD;
  if (!_qSndOn()) return;
  qSndFadeUpdate(qutl_frame_time);
  _qSndCueUpdate();
  if (run_queue) runQueue();
}

void _qSndQueueDropSound(QSndSound* sound) {
  if (qsnd.queue) {
    for (QListNode* n = qsnd.queue->head; n && qsnd.queue->count;) {
      auto* e = static_cast<QSndQueueEntry*>(n->item);
      // The list is circular, so coming back to the head means the end; next is read before the
      // entry can be removed.
      QListNode* next = n->next == qsnd.queue->head ? nullptr : n->next;
      if (e->sound == sound) {
        qListRemove(qsnd.queue, e);
        qUtlFree(e);
      }
      n = next;
    }
  }
  // runQueue would otherwise go on polling a voice whose sound is being released.
  if (qsnd.queued_voice && qsnd.queued_voice->owner == sound) qsnd.queued_voice = nullptr;
}

void _qSndQueueClear() {
  if (qsnd.queue)
    while (qsnd.queue->count) qUtlFree(qListPopHead(qsnd.queue));
  qsnd.queued_voice = nullptr;
}
