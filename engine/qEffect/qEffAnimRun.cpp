// The animation runner: the per-frame tick of a running animation (its
// range, zone and node-flag triggers, its clock, its end) and the sequence
// runner that steps through the event records with the frame's time budget.
#include <cstdio>

#include "qClass/kwNode.h"
#include "qClass/kwTransform.h"
#include "qEffect/qEffAnimFormat.h"
#include "qEffect/qEffAnimHandlers.h"
#include "qEffect/qEffAnimInternal.h"
#include "qEffect/qEffAnimRun.h"
#include "qEffect/qEffect.h"
#include "qError/qError.h"
#include "qUtil/qUtlTimer.h"

namespace {

// The debug marker: set to the frame after the keyword; every animation
// ticked in that frame prints its clock and sequence states.
struct DebugFrame {
  int pending = 0;
  float marked_at = 0;  // the frame clock when the keyword ran
  float frame = -1;     // the frame clock of the marked frame once it began
} debug_frame;

void report(const char* format, const char* a, const char* b = "") {
  qErrReport(QERR_INTERNAL, __FILE__, __LINE__, format, a, b);
}

// The staggered restart: waiting animations test on different frames.
void restartCountdown(Animation* a) {
  int& counter = qEffAnim.trigger_counter;
  if (counter < 1 || counter > 10) counter = 1;
  a->trigger_countdown = static_cast<uint8_t>(counter);
  counter = counter % 10 + 1;
}

bool zonesInclude(const uint8_t zones[4], int zone) {
  int count = zones[0] > 3 ? 3 : zones[0];
  for (int i = 1; i <= count; ++i)
    if (zones[i] == zone) return true;
  return false;
}

// 1 when the triggers let the animation run this frame.
bool triggersHold(Animation* a) {
  const uint32_t triggers = QEFF_ANIM_RANGE_TRIGGER | QEFF_ANIM_ZONE_TRIGGER | QEFF_ANIM_NODE_FLAG_TRIGGER;
  if (!(a->flags & triggers)) return true;
  if (a->trigger_countdown > 0) {
    --a->trigger_countdown;
    return false;
  }
  // Without a trigger node of its own the animation's node stands in.
  Node* trigger = a->trigger ? a->trigger : a->root;
  if (!trigger) return false;
  const AnimGlobalBlock& g = qEffAnim.global;
  if (a->flags & QEFF_ANIM_RANGE_TRIGGER) {
    if (!g.viewer_position_set) return false;
    Vec3 at{};
    kwNodeGetWorldPosition(trigger, &at);
    float d2 = qMthDistanceSquared(&at, &g.viewer_position);
    if (d2 < a->range_min_sq || d2 >= a->range_max_sq) {
      restartCountdown(a);
      return false;
    }
  }
  if (a->flags & QEFF_ANIM_ZONE_TRIGGER) {
    if (!g.viewer_zones_set) return false;
    if (!zonesInclude(g.viewer_zones, trigger->zone_id)) {
      restartCountdown(a);
      return false;
    }
  }
  if (a->flags & QEFF_ANIM_NODE_FLAG_TRIGGER) {
    if (!(trigger->flags & KW_DRAWN)) {
      restartCountdown(a);
      return false;
    }
    trigger->flags &= ~KW_DRAWN;  // consumed
  }
  return true;
}

bool debugThisFrame() {
  if (debug_frame.pending && qutl_total_time != debug_frame.marked_at) {
    debug_frame.pending = 0;
    debug_frame.frame = qutl_total_time;
  }
  return debug_frame.frame == qutl_total_time;
}

int failSequence(Animation* a, AnimSequence* s, const char* format) {
  report(format, a->name);
  s->run_state = QEFF_SEQ_FINISHED;
  return -1;
}

// The current record with its size, or null when it does not lie whole
// inside the sequence's data.
uint8_t* currentRecord(const AnimSequence* s, uint32_t* size) {
  uint8_t* rec = s->current;
  const uint8_t* end = s->events + s->event_size;
  if (rec < s->events || end - rec < QEFF_ANIM_EVENT_HEADER_BYTES) return nullptr;
  *size = static_cast<uint32_t>(qEffAnimI32(rec, 4));
  if (*size < QEFF_ANIM_EVENT_HEADER_BYTES || *size > static_cast<uint32_t>(end - rec)) return nullptr;
  return rec;
}

}  // namespace

void qEffAnimSetDebugFrame() {
  debug_frame.pending = 1;
  debug_frame.marked_at = qutl_total_time;
}

AnimEventHandler qEffAnimMotionHandler(int type) {
  static const AnimEventHandler kHandlers[] = {
      nullptr,           qEffEvSound,       qEffEvSoundNode,  qEffEvEffect,     qEffEvLight,
      qEffEvLightRamp,   qEffEvNodeActive,  qEffEvTranslate,  qEffEvScale,      qEffEvRotate,
      qEffEvMotion,      qEffEvBlend,       qEffEvPath,       qEffEvOpacity,    qEffEvOpacityFade,
      qEffEvAddChild,    qEffEvDeleteChild, qEffEvTexFrame,   qEffEvAimStretch, qEffEvTargeted,
      qEffEvCameraSet,   qEffEvCameraRamp,
  };
  // Type 0 is no event, as 29 is not.
  if (type < 1 || type >= static_cast<int>(std::size(kHandlers))) return nullptr;
  return kHandlers[type];
}

int qEffAnimRunSequence(Animation* a, AnimSequence* s) {
  if (!s) return -1;
  if (!a || !s->current || !s->events) {
    s->run_state = QEFF_SEQ_FINISHED;
    return -1;
  }
  uint8_t* const end = s->events + s->event_size;
  // A first event timed from the sequence or the previous event must see the
  // time pass while it waits, or it would never start; its start then sets
  // the sequence clock afresh.
  s->seq_clock += qeff_anim_budget;
  s->event_clock += qeff_anim_budget;
  // Every completed event steps forward, so one frame runs each record at
  // most once; a handler that moved the sequence back waits for the next frame.
  for (uint32_t steps = 0; steps <= s->event_size / QEFF_ANIM_EVENT_HEADER_BYTES; ++steps) {
    uint32_t size = 0;
    uint8_t* rec = currentRecord(s, &size);
    if (!rec) return failSequence(a, s, "Invalid Sequence Event\n  Animation: %s\n");
    if (s->run_state == QEFF_SEQ_READY) {
      float clock;
      switch (rec[1]) {
        case QEFF_START_ANIMATION:
          clock = a->clock;
          break;
        case QEFF_START_SEQUENCE:
          clock = s->seq_clock;
          break;
        case QEFF_START_PREVIOUS:
          clock = s->event_clock;
          break;
        default:
          return failSequence(a, s, "Invalid Start Time\n  Animation: %s\n");
      }
      if (qEffAnimF32(rec, 8) > clock) return 0;
      s->event_clock = qeff_anim_budget;
      if (rec == s->events) s->seq_clock = qeff_anim_budget;
    }
    int type = rec[0];
    AnimEventHandler handler = type <= 21 ? qEffAnimMotionHandler(type) : qEffAnimControlHandler(type);
    // The layout check keeps a record too short for its fields from a handler.
    const AnimEventLayout* layout = qEffAnimEventLayout(type);
    if (!handler || !layout || size < layout->size)
      return failSequence(a, s, "Invalid Sequence Event\n  Animation: %s\n");
    int result = handler(a, s, rec);
    if (result == QEFF_EVENT_FAILED) return failSequence(a, s, "Invalid Sequence Event\n  Animation: %s\n");
    if (result != QEFF_EVENT_DONE) {
      // A restart has set the state itself.
      if (result == QEFF_EVENT_CONTINUE) s->run_state = QEFF_SEQ_IN_EVENT;
      return 0;
    }
    // A handler may have stopped its own sequence, or moved it on to the
    // record it completes at (a condition skipping to its marker).
    if (s->run_state == QEFF_SEQ_FINISHED || s->run_state == QEFF_SEQ_WAITING) return 0;
    rec = currentRecord(s, &size);
    if (!rec) return failSequence(a, s, "Invalid Sequence Event\n  Animation: %s\n");
    uint8_t* next = rec + size;
    s->event_clock = 0;
    if (end - next >= QEFF_ANIM_EVENT_HEADER_BYTES) {
      s->current = next;
      s->run_state = QEFF_SEQ_READY;
      continue;
    }
    if (s->mode == QEFF_SEQ_MODE_REPEAT) {
      s->seq_clock = 0;
      s->current = s->events;
      s->run_state = s->mode;
      return 0;
    }
    s->run_state = QEFF_SEQ_FINISHED;
    return 0;
  }
  return 0;
}

void qEffAnimTick(Node* action_node) {
  Animation* a = action_node ? static_cast<Animation*>(action_node->environment_data) : nullptr;
  if (!a) return;
  if (!triggersHold(a)) return;
  const float frame = qutl_frame_time;
  a->clock += frame;
  bool finished = true;
  for (int i = 0; a->sequences && i < a->sequence_count; ++i) {
    AnimSequence* s = &a->sequences[i];
    qeff_anim_budget = frame;
    if (s->run_state == QEFF_SEQ_READY || s->run_state == QEFF_SEQ_IN_EVENT) {
      if (qEffAnimRunSequence(a, s) != 0) {
        // Finished, so reported once; the other sequences run on.
        a->state = QEFF_ANIM_INVALID;
        report("Corrupt animation:\n  Animation: %s; Sequence: %s\n", a->name, s->name);
      }
    }
    // A handler may have ended or stopped the animation and its sequences.
    if (!a->sequences) break;
    if (s->run_state == QEFF_SEQ_READY || s->run_state == QEFF_SEQ_IN_EVENT) finished = false;
  }
  if (debugThisFrame()) {
    std::printf("Animation %s: clock %.3f, state %d\n", a->name, a->clock, a->state);
    for (int i = 0; a->sequences && i < a->sequence_count; ++i)
      std::printf("  sequence %s: run state %d, clock %.3f\n", a->sequences[i].name, a->sequences[i].run_state,
                  a->sequences[i].seq_clock);
  }
  if (!finished || action_node->action_callback != qEffAnimTick || action_node->environment_data != a) return;
  if (a->callback) a->callback(a, a->callback_user, 0);
  if (a->state == QEFF_ANIM_INVALID) {
    // The end takes only a running animation: an invalid one stops ticking here.
    if (a->action_node == action_node && action_node->action_callback == qEffAnimTick)
      kwNodeSetActionCallback(action_node, nullptr);
    return;
  }
  qEffAnimEnd(a);
}
