// Events 22-41: starting and stopping sequences and animations, the world's
// fog, loops, condition blocks, the game callback, screen flashes, glows,
// messages and weapon impacts.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "qClass/kwQuery.h"
#include "qClass/kwTransform.h"
#include "qClass/kwWorld.h"
#include "qEffect/qEffAnimInternal.h"
#include "qEffect/qEffAnimRun.h"
#include "qMath/qMthBound.h"
#include "qModel/kModView.h"
#include "qRender/qRender.h"
#include "qTwoD/CTwoDEffectLayer.h"
#include "qTwoD/CTwoDMessageLines.h"
#include "qUtil/qLoc.h"
#include "qVideo/qVideo.h"
#include "qWeapon/qWeapon.h"

namespace {

using R = uint8_t*;

// The clocks of a looping animation stay where a float still counts frames.
constexpr float kClockWrap = 86400.0f;

// Sequence and animation names are looked up on first use and the index is
// kept in the record (a copy of its own in each instance).
AnimSequence* boundSequence(Animation* a, R r, int name_at, int bound_at) {
  // Index 0 is a valid sequence, so an unbound record must hold a value outside the range, such as
  // the -1 the layout gives as default; zero would be taken as already bound.
  int index = qEffAnimI32(r, bound_at);
  if (index < 0 || index >= a->sequence_count) {
    index = -1;
    for (int i = 0; a->sequences && i < a->sequence_count; ++i)
      if (std::strncmp(a->sequences[i].name, reinterpret_cast<const char*>(r + name_at), QEFF_ANIM_NAME_SIZE) == 0) {
        index = i;
        break;
      }
    // A failed search writes nothing back, so the record stays unbound and the next call searches
    // again.
    if (index < 0) return nullptr;
    qEffAnimSetI32(r, bound_at, index);
  }
  return &a->sequences[index];
}

// The name field may fill all its bytes without a terminator, so it is copied into a buffer one
// byte longer and closed there before the lookup. The index is the entry's distance from the start
// of the table, or 0 when nothing is found.
Animation* findByName(R r, int name_at, int* index) {
  char name[QEFF_ANIM_NAME_SIZE + 1];
  std::memcpy(name, r + name_at, QEFF_ANIM_NAME_SIZE);
  name[QEFF_ANIM_NAME_SIZE] = 0;
  Animation* found = qEffAnimFind(name);
  *index = found ? static_cast<int>(found - qEffAnimTable()) : 0;
  return found;
}

// For records that keep the bound index in 16 bits. In start_animation the child slot follows
// directly at offset 50, so a 32-bit write at 48 would overwrite it.
Animation* boundAnimation16(R r, int name_at, int bound_at) {
  int index = qEffAnimI16(r, bound_at);
  // Index 0 counts as unbound here, unlike in boundSequence, which matches the layouts' default of
  // 0 for animations.
  if (index >= 1 && index < qEffAnimCount()) return &qEffAnimTable()[index];
  Animation* found = findByName(r, name_at, &index);
  if (found) qEffAnimSetI16(r, bound_at, static_cast<int16_t>(index));
  return found;
}

// The same lookup for the end, stop and mark records, whose bound index takes a whole word at
// offset 44.
Animation* boundAnimation32(R r, int name_at, int bound_at) {
  int index = qEffAnimI32(r, bound_at);
  if (index >= 1 && index < qEffAnimCount()) return &qEffAnimTable()[index];
  Animation* found = findByName(r, name_at, &index);
  if (found) qEffAnimSetI32(r, bound_at, index);
  return found;
}

// The record after r in its sequence, or null at the end (or at a record
// whose size would leave the data).
R nextRecord(const AnimSequence* s, R r) {
  // Read as unsigned, a negative size becomes a huge one and cannot pass as a small step
  // backwards. A size below the header, zero included, would stall the walk or land inside this
  // record.
  uint32_t size = static_cast<uint32_t>(qEffAnimI32(r, 4));
  if (size < QEFF_ANIM_EVENT_HEADER_BYTES) return nullptr;
  size_t at = static_cast<size_t>(r - s->events) + size;
  // The next header has to fit before its size field may be read.
  if (at + QEFF_ANIM_EVENT_HEADER_BYTES > s->event_size) return nullptr;
  R next = s->events + at;
  uint32_t next_size = static_cast<uint32_t>(qEffAnimI32(next, 4));
  // The next record must also fit whole. With 100 bytes of events, a record at 80 that claims 24
  // would end at 104, so the walk stops before it.
  if (next_size < QEFF_ANIM_EVENT_HEADER_BYTES || at + next_size > s->event_size) return nullptr;
  return next;
}

// The runner steps past the current record: making the last record current
// ends the sequence.
void skipToEnd(AnimSequence* s, R from) {
  // If nothing follows, the starting record is itself the last one and stays current.
  R last = from;
  for (R r = nextRecord(s, from); r; r = nextRecord(s, r)) last = r;
  s->current = last;
}

// Without a node the point comes back unchanged, so it is taken as a world position already.
// Passing a zero point gives the node's own origin in the world.
Vec3 worldPoint(Node* node, Vec3 local) {
  if (node) kwNodeLocalToWorld(node, &local);
  return local;
}

// Left squared to spare a root. conditionHolds compares it directly, so its viewer range threshold
// is a squared distance: 2500 stands for 50 units. glow takes the root itself.
float distanceSquared(const Vec3& a, const Vec3& b) {
  float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}

// Something below the point within `length` (a vertical segment query).
bool groundBelow(const Vec3& p, float length) {
  // With no world there is no ground, so conditions that ask for it fail.
  if (!qEffAnim.world) return false;
  KWHitList hits;
  hits.count = 0;
  return kwDISegment(qEffAnim.world, &hits, p.x, p.y, p.z, p.x, p.y - length, p.z) == 0 && hits.count > 0;
}

// Every test the flags name must hold; no flag is true.
bool conditionHolds(Animation* a, R r) {
  uint32_t flags = static_cast<uint32_t>(qEffAnimI32(r, 12));
  float threshold = qEffAnimF32(r, 20);
  const AnimGlobalBlock& g = qEffAnim.global;
  // Written as a negated comparison so that a threshold that is not a number fails the test.
  if ((flags & 0x1) && !(qEffAnimRandom() <= threshold)) return false;
  if (flags & 0x2) {
    // Without a known viewer position or a trigger node there is no distance to measure, and the
    // condition fails.
    if (!g.viewer_position_set || !a->trigger) return false;
    if (distanceSquared(worldPoint(a->trigger, {}), g.viewer_position) > threshold) return false;
  }
  // The threshold's whole part, compared as a float: a threshold need not fit an int.
  if ((flags & 0x4) && static_cast<double>(qEffAnim.display_level) < std::trunc(static_cast<double>(threshold)))
    return false;
  if ((flags & 0x8) && (!g.viewer_position_set || !groundBelow(g.viewer_position, threshold))) return false;
  if (flags & 0x10) {
    // A missing node has to be caught here, because worldPoint would otherwise return the world
    // origin and test the ground there.
    Node* node = qEffAnimEventNode(a, qEffAnimI32(r, 16));
    if (!node || !groundBelow(worldPoint(node, {}), threshold)) return false;
  }
  return true;
}

// Moves a sequence from waiting to ready and leaves any other state alone, so starting one that is
// already under way does not rewind it.
int startSequence(Animation* a, AnimSequence*, R r) {
  AnimSequence* target = boundSequence(a, r, 12, 44);
  if (target && target->run_state == QEFF_SEQ_WAITING) target->run_state = QEFF_SEQ_READY;
  return QEFF_EVENT_DONE;
}

int stopSequence(Animation* a, AnimSequence*, R r) {
  // Its own sequence too: the runner stops a sequence its handler finished.
  if (AnimSequence* target = boundSequence(a, r, 12, 44)) target->run_state = QEFF_SEQ_FINISHED;
  return QEFF_EVENT_DONE;
}

// Accepts null, so an empty child slot or a failed activation reads as not running. A marked
// animation still counts as running.
bool isRunning(const Animation* a) {
  return a && (a->state == QEFF_ANIM_RUNNING || a->state == QEFF_ANIM_RUNNING_MARKED);
}

// The activation happens on the event's first frame alone; later frames just poll the child slot.
// The event therefore stays current for as long as a waited-for instance runs, without starting a
// second one.
int startAnimation(Animation* a, AnimSequence* s, R r) {
  int16_t flags = qEffAnimI16(r, 46);
  int slot = qEffAnimI16(r, 50);
  // Slot 0 means no child, so usable slots run from 1 to child_count - 1.
  bool has_slot = a->children && slot >= 1 && slot < a->child_count;
  if (!qEffAnimFirstFrame(s)) {
    // Waiting for the instance it started (flag 0x10).
    return has_slot && isRunning(a->children[slot].instance) ? QEFF_EVENT_CONTINUE : QEFF_EVENT_DONE;
  }
  Animation* target = boundAnimation16(r, 12, 48);
  if (!target) return QEFF_EVENT_DONE;
  Node* node = qEffAnimEventNode(a, qEffAnimI16(r, 44));
  Node* reference = qEffAnimEventNode(a, qEffAnimI16(r, 52));
  Vec3 point = {qEffAnimF32(r, 56), qEffAnimF32(r, 60), qEffAnimF32(r, 64)};
  Vec3 offset = {qEffAnimF32(r, 68), qEffAnimF32(r, 72), qEffAnimF32(r, 76)};
  Animation* run;
  // AT_POINT is tested before RELATIVE and wins when both are set.
  if (flags & 0x1) {
    // The point goes through the reference node first and the offset is added afterwards, so the
    // offset is along world axes.
    Vec3 p = worldPoint(reference, point);
    if (flags & 0x4) p = {p.x + offset.x, p.y + offset.y, p.z + offset.z};
    run = _qEffAnimActivateAt(target, node, p.x, p.y, p.z, 0, 0, 0, 0, 0, 0);
  } else if (flags & 0x8) {
    // Here the point is handed over untransformed together with the reference, so the offset is
    // added in the same space as the point.
    Vec3 at = point;
    if (flags & 0x4) at = {at.x + offset.x, at.y + offset.y, at.z + offset.z};
    run = _qEffAnimActivateRelative(target, node, reference, &at, nullptr);
  } else {
    // With neither placement flag the new instance is given the velocity of the animation that
    // starts it.
    run = _qEffAnimActivate(target, node, a->velocity.x, a->velocity.y, a->velocity.z);
  }
  // The result is stored even when it is null, so that the slot does not go on pointing at an
  // earlier instance.
  if (has_slot) a->children[slot].instance = run;
  // Waiting needs the flag, a usable slot to find the instance again, and an instance that is
  // running now.
  if ((flags & 0x10) && has_slot && isRunning(run)) return QEFF_EVENT_CONTINUE;
  return QEFF_EVENT_DONE;
}

int endAnimation(Animation*, AnimSequence*, R r) {
  if (Animation* target = boundAnimation32(r, 12, 44)) qEffAnimEnd(target);
  return QEFF_EVENT_DONE;
}

int stopAnimation(Animation*, AnimSequence*, R r) {
  if (Animation* target = boundAnimation32(r, 12, 44)) qEffAnimStop(target, nullptr);
  return QEFF_EVENT_DONE;
}

int markAnimation(Animation*, AnimSequence*, R r) {
  Animation* target = boundAnimation32(r, 12, 44);
  if (!target || target->state == QEFF_ANIM_INVALID) return QEFF_EVENT_DONE;
  target->state = target->state == QEFF_ANIM_RUNNING ? QEFF_ANIM_RUNNING_MARKED : QEFF_ANIM_ENDED_MARKED;
  return QEFF_EVENT_DONE;
}

// Each flag applies its own group of values, and groups without a flag keep what the world already
// has.
int worldFog(Animation*, AnimSequence*, R r) {
  Node* world = qEffAnim.world;
  if (!world) return QEFF_EVENT_DONE;
  uint32_t flags = static_cast<uint32_t>(qEffAnimI32(r, 12));
  if (flags & 0x1) kwWorldSetFogState(world, qEffAnimI32(r, 48));
  if (flags & 0x2) kwWorldSetFogColor(world, qEffAnimF32(r, 52), qEffAnimF32(r, 56), qEffAnimF32(r, 60));
  if (flags & 0x4) kwWorldSetFogAltitude(world, qEffAnimF32(r, 64), qEffAnimF32(r, 68));
  if (flags & 0x8) kwWorldSetFogRange(world, qEffAnimF32(r, 72), qEffAnimF32(r, 76));
  return QEFF_EVENT_DONE;
}

// Ends a pass. It either lets the sequence go on past the loop or rewinds it to its first record.
// With neither flag set it never finishes by itself.
int loop(Animation* a, AnimSequence* s, R r) {
  uint32_t flags = static_cast<uint32_t>(qEffAnimI32(r, 12));
  // The count stops at the largest 16-bit value instead of overflowing in an endless loop, and can
  // still reach any limit the record can hold.
  if (s->loop_count < INT16_MAX) ++s->loop_count;
  // The length of this pass has to be added before the clock is cleared below.
  s->loop_time += s->seq_clock;
  bool finished = false;
  if (flags & 0x1) {
    // A limit of -1 loops for ever. The pass just ended is already counted, so a limit of 3 plays
    // the records three times in all: counts 1 and 2 restart, 3 finishes.
    int limit = qEffAnimI16(r, 16);
    finished = limit != -1 && s->loop_count >= limit;
  } else if (flags & 0x2) {
    // The same four bytes hold a float in this mode, and a negative one loops for ever. With a
    // limit of 2 and passes of 0.75, the totals are 0.75, 1.5 and 2.25, so the third pass is the
    // last.
    float limit = qEffAnimF32(r, 16);
    finished = limit >= 0 && s->loop_time >= limit;
  }
  if (finished) {
    // A sequence that comes round again loops as often again.
    s->loop_count = 0;
    s->loop_time = 0;
    return QEFF_EVENT_DONE;
  }
  // The current record is moved here, so the result must be RESTARTED: a DONE would make the
  // runner step past the first record.
  s->current = s->events;
  s->seq_clock = s->event_clock = 0;
  s->run_state = QEFF_SEQ_READY;
  if (a->clock >= kClockWrap) a->clock -= kClockWrap;
  return QEFF_EVENT_RESTARTED;
}

// A failed test skips to the next marker; an else-if marker is tested in turn.
int condition(Animation* a, AnimSequence* s, R r) {
  // Returning with the current record unchanged lets the runner step into the branch that follows.
  if (conditionHolds(a, r)) return QEFF_EVENT_DONE;
  for (R m = nextRecord(s, r); m; m = nextRecord(s, m)) {
    if (m[0] == QEFF_EV_ELSE_IF) {
      if (conditionHolds(a, m)) {
        // The marker becomes current and the runner steps past it, so the branch's first record is
        // next and elseMarker is not called for this marker.
        s->current = m;
        return QEFF_EVENT_DONE;
      }
    } else if (m[0] == QEFF_EV_ELSE || m[0] == QEFF_EV_END_IF) {
      s->current = m;
      return QEFF_EVENT_DONE;
    }
  }
  // No marker follows, so the rest of the sequence belongs to the failed branch.
  skipToEnd(s, r);
  return QEFF_EVENT_DONE;
}

// Reached in order, the branch before it ran: on past the block's end.
int elseMarker(Animation*, AnimSequence* s, R r) {
  for (R m = nextRecord(s, r); m; m = nextRecord(s, m))
    if (m[0] == QEFF_EV_END_IF) {
      s->current = m;
      return QEFF_EVENT_DONE;
    }
  skipToEnd(s, r);
  return QEFF_EVENT_DONE;
}

int marker(Animation*, AnimSequence*, R) { return QEFF_EVENT_DONE; }

int gameCallback(Animation* a, AnimSequence*, R r) {
  if (a->callback) a->callback(a, a->callback_user, qEffAnimI32(r, 12));
  return QEFF_EVENT_DONE;
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// A (start, end, rate) triple at time t, or its end once the event is done.
float ramp(R r, int at, float t, bool done) {
  // The end value is used as stored, so an overshoot of the last frame does not show. A start of 1
  // with a rate of -2 gives 0.5 at time 0.25.
  return done ? qEffAnimF32(r, at + 4) : qEffAnimF32(r, at) + qEffAnimF32(r, at + 8) * t;
}

int screenFlash(Animation*, AnimSequence* s, R r) {
  bool done = false;
  qEffAnimTimedStep(s, qEffAnimF32(r, 60), &done);
  float t = s->event_clock;
  int channel[3];
  // The three colour triples lie 12 bytes apart from offset 12. Clamping before scaling keeps a
  // channel within 0 to 255; 0.5 becomes 127.5 and rounds to 128.
  for (int i = 0; i < 3; ++i) channel[i] = static_cast<int>(std::lround(clamp01(ramp(r, 12 + 12 * i, t, done)) * 255));
  qTwoDFlashScreen(qVidPackColor(channel[0], channel[1], channel[2]), clamp01(ramp(r, 48, t, done)));
  return done ? QEFF_EVENT_DONE : QEFF_EVENT_CONTINUE;
}

// Draws one frame of the glow. Its place is fixed, moving across the screen or projected from a
// node, while radius, amplitude, wavelength and phase follow their own triples.
int glow(Animation* a, AnimSequence* s, R r) {
  int flags = qEffAnimI16(r, 12);
  float duration = qEffAnimF32(r, 108);
  if (qEffAnimFirstFrame(s) && (flags & 0x8)) {
    // Radii from the distance: nearer glows are larger on screen.
    const AnimGlobalBlock& g = qEffAnim.global;
    float d = g.viewer_position_set && a->trigger
                  ? qMthFastSqrt(distanceSquared(worldPoint(a->trigger, {}), g.viewer_position))
                  : 0;
    float sx = 1, sy = 1;
    qMthGetProjectionScale(&sx, &sy);
    int w = 0, h = 0, bits = 0, pitch = 0;
    qRndrGetTarget(&w, &h, &bits, &pitch);
    // A radius may reach a quarter of the target's larger side, 160 on a 640 by 480 target. The
    // cap is also the radius when the distance is zero or unknown, which avoids a division by
    // zero.
    float cap = static_cast<float>(std::max(w, h)) / 4;
    float r0 = d > 1e-6f ? std::min(qEffAnimF32(r, 52) / d * sx, cap) : cap;
    float r1 = d > 1e-6f ? std::min(qEffAnimF32(r, 56) / d * sx, cap) : cap;
    // The results overwrite the record's radius triple, so the ramp below reads them on this and
    // later frames. The base radii at 52 and 56 stay untouched for the next start.
    qEffAnimSetF32(r, 60, r0);
    qEffAnimSetF32(r, 64, r1);
    qEffAnimSetF32(r, 68, duration > 0 ? (r1 - r0) / duration : 0);
  }
  bool done = false;
  qEffAnimTimedStep(s, duration, &done);
  float t = s->event_clock;
  // Positions and sizes are held to what a screen can hold before they become ints.
  int x = qMthBoundedInt(qEffAnimF32(r, 28)), y = qMthBoundedInt(qEffAnimF32(r, 40));
  bool visible = true;
  // The node point takes precedence over MOVING when both flags are set.
  if (flags & 0x2) {
    Node* node = qEffAnimEventNode(a, qEffAnimI16(r, 14));
    Vec3 p = worldPoint(node, {qEffAnimF32(r, 16), qEffAnimF32(r, 20), qEffAnimF32(r, 24)});
    // Starts at zero so that x and y are defined even if the projection does not fill it in.
    Vec3 screen{};
    visible = node && kModProjectToEdge(&p, &screen) == 0;
    x = qMthBoundedInt(std::round(screen.x));
    y = qMthBoundedInt(std::round(screen.y));
  } else if (flags & 0x1) {
    x = qMthBoundedInt(std::round(ramp(r, 28, t, done)));
    y = qMthBoundedInt(std::round(ramp(r, 40, t, done)));
  }
  // A hidden glow is skipped for this frame but its time runs on, so it can appear later in the
  // event.
  if (visible)
    qTwoDAddGlow(x, y, 0, qMthBoundedInt(ramp(r, 60, t, done)), qMthBoundedInt(ramp(r, 72, t, done)),
                 static_cast<float>(qMthBoundedInt(ramp(r, 84, t, done))),
                 static_cast<float>(qMthBoundedInt(ramp(r, 96, t, done))));
  return done ? QEFF_EVENT_DONE : QEFF_EVENT_CONTINUE;
}

int message(Animation*, AnimSequence*, R r) {
  const AnimMessage* m = qEffAnimMessage(qEffAnimI32(r, 12));
  // A nonzero id selects the localized text; otherwise the message's own text is shown.
  if (m) qTwoDShowMessage(m->id ? QLocMessage(m->id) : m->text, 3.0f);
  return QEFF_EVENT_DONE;
}

// The weapon name may also fill its field without a terminator, so it is closed in a longer
// buffer. A name that finds no weapon has no effect.
int weaponImpact(Animation* a, AnimSequence*, R r) {
  char name[QEFF_ANIM_WEAPON_NAME_BYTES + 1];
  std::memcpy(name, r + 12, QEFF_ANIM_WEAPON_NAME_BYTES);
  name[QEFF_ANIM_WEAPON_NAME_BYTES] = 0;
  Node* node = qEffAnimEventNode(a, qEffAnimI16(r, 22));
  // The activation position is read as local to the node, or as a world position when there is
  // none.
  if (WeaponDef* weapon = qWepFind(name)) qWepImpactAt(weapon, worldPoint(node, a->activation_position));
  return QEFF_EVENT_DONE;
}

}  // namespace

// Gives the handler for an event type, or null for a type not listed here, so the result has to be
// tested before it is called.
AnimEventHandler qEffAnimControlHandler(int type) {
  switch (type) {
    case 22: return startSequence;
    case 23: return stopSequence;
    case 24: return startAnimation;
    case 25: return endAnimation;
    case 26: return stopAnimation;
    case 27: return markAnimation;
    case 28: return worldFog;
    case QEFF_EV_LOOP: return loop;
    case QEFF_EV_IF: return condition;
    case QEFF_EV_ELSE:
    // An else-if reached in order follows a branch that ran, so its test is not made; condition
    // makes that test itself while it searches.
    case QEFF_EV_ELSE_IF: return elseMarker;
    case QEFF_EV_END_IF:
    case 39:
    case 40: return marker;
    case 35: return gameCallback;
    case 36: return screenFlash;
    case 37: return glow;
    case QEFF_EV_MESSAGE: return message;
    case 41: return weaponImpact;
    default: return nullptr;
  }
}
