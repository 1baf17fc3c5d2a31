// Beams: instances a beam weapon runs from an origin along a direction,
// laid every step segment by segment (reflecting surfaces start a new one),
// dealing damage over time, designating, or chaining through targets.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "qClass/kwHierarchy.h"
#include "qClass/kwLight.h"
#include "qClass/kwObject3D.h"
#include "qMath/qMath.h"
#include "qModel/kModMaterial.h"
#include "qSound/qSound.h"
#include "qUtil/qUtlRandom.h"
#include "qWeapon/qWepInternal.h"

namespace {

// This is 5 pi, so the brightness pulse that _qWepBeamTick takes from the phase runs 2.5 times a
// second.
constexpr float kPhaseRate = 15.707963f;  // radians per second
// A reflected segment starts this far off the surface along its normal; starting on the surface
// itself, its first test could meet that surface again.
constexpr float kReflectLift = 0.01f;

// Places one segment node. The direction must be unit length for the arcsine, and (0, 0, -1) gives
// no rotation, so the model's forward is -z. The length goes in as the z scale, which stretches
// the model along the beam. A segment whose node could not be made is skipped.
void show(WeaponDef* w, Node* n, const Vec3& start, const Vec3& dir, float len, float fade) {
  if (!_qWepNodeAlive(n)) return;
  kwNodeSetActive(n, 1);
  kwObject3DTranslate(n, start.x, start.y, start.z);
  kwObject3DRotate(n, qMthAsin(dir.y), std::atan2(-dir.x, -dir.z), 0);
  kwObject3DScale(n, w->beam_width, w->beam_width, len);
  kwObject3DSetOpacity(n, fade);
  kwObject3DSetOpacityIsSet(n, 1);
}

// A hit of a designating beam: the full impact once the designation time
// is reached, until then a hit of no damage with the light on the point.
void designate(WeaponDef* w, QWepBeam* b, const KWHit& hit, float dt) {
  // Seconds of contact add up here: with a threshold of 2 and steps of 0.05, the impact comes
  // after about 40 steps.
  b->designation += dt;
  if (b->designation >= w->detonation_distance_sq) {
    // Impact processing wants a projectile, so a local one carries the beam's origin and owner. It
    // is on no list and must not be released. Its damage scale has to be set, because the zeroed
    // record would hold 0.
    Projectile t{};
    t.position = *b->origin;
    t.owner = b->owner;
    t.damage_scale = 1.0f;
    _qWepProcessImpact(w, &t, &hit);
    b->designation = 0;
    return;
  }
  qWepDispatchHit(w, b->owner, *b->origin, &hit, 0.0f);
  if (_qWepNodeAlive(qwep.glow[0])) kwLightSetTranslate(qwep.glow[0], hit.point.x, hit.point.y, hit.point.z);
}

// Half a cosine wave: 1 at the muzzle, 0.5 at half the range and 0 at the full range. A weapon
// without a range gets no falloff.
float falloff(const WeaponDef* w, float distance) {
  return w->range > 0 ? (std::cos(kQMthPi * distance / w->range) + 1) / 2 : 1.0f;
}

// Along the direction, reflecting; the number of segments laid. Sets
// *designated when a designating beam rests on a handler.
int layStraight(WeaponDef* w, QWepBeam* b, float dt, float fade, bool* designated) {
  Vec3 start = *b->origin, dir = *b->direction;
  qMthNormalize(&dir);
  float travelled = 0, remaining = b->length;
  int laid = 0;
  while (laid < QWEP_BEAM_SEGMENTS && remaining > 0) {
    // The count goes up before the test below, so the first segment sees laid as 1.
    Node* seg = b->segments[laid++];
    const Vec3 end = qMthVecAdd(start, qMthVecScale(dir, remaining));
    KWHitList hits;
    float len = remaining;
    bool again = false;
    Vec3 next_dir = dir;
    KWHit hit{};
    // The owner is left out of the first segment only; after a reflection the beam can strike its
    // own shooter.
    if (_qWepSegment(w, laid == 1 ? b->owner : nullptr, nullptr, start, end, &hits) == 0) {
      hit = hits.hits[hits.count];
      len = qMthVecLength(qMthVecSub(hit.point, start));
      const QWepResponse r = _qWepSurfaceResponse(w, *b->origin, start, hit, &next_dir);
      if (r == QWEP_IMPACT) {
        if (w->flags & QWEP_DESIGNATE) {
          *designated = true;
          designate(w, b, hit, dt);
        } else {
          // Damage is per second and never falls below a quarter: 40 damage at half range in a
          // step of 0.05 gives 40 * 0.05 * 0.5 = 1.
          const float k = std::max(0.25f, falloff(w, travelled + len));
          qWepDispatchHit(w, b->owner, *b->origin, &hit, w->damage * dt * k);
        }
        // The reach is cut back to the hit. The tick lengthens it before the next laying, so the
        // beam tests past this point again and grows on once the obstacle has gone.
        b->length = travelled + len;
      } else if (r == QWEP_REFLECT) {
        // The reach stays uncut here: the next segment spends what is left of it.
        again = true;
      } else {
        b->length = travelled + len;  // no beam goes through what stops it
      }
    }
    show(w, seg, start, dir, len, fade);
    travelled += len;
    remaining -= len;
    if (!again) break;
    dir = next_dir;
    start = qMthVecAdd(hit.point, qMthVecScale(hit.normal, kReflectLift));
  }
  return laid;
}

// Maps the random number to an offset around zero: 0 gives -amount, 16384 gives 0.
float jitter(float amount) { return (qUtlRand() / 32768.0f * 2 - 1) * amount; }

// From the origin through the targets in order along the direction, to the
// farthest, each joint shaken sideways.
int layChain(WeaponDef* w, QWepBeam* b, float dt, float fade) {
  Vec3 dir = *b->direction;
  qMthNormalize(&dir);
  Vec3 points[QWEP_BEAM_TARGETS];
  const int n = std::min(b->target_count, static_cast<int>(QWEP_BEAM_TARGETS));
  // Sorting works on a copy, so the beam's own target order stays as it was set.
  std::copy(b->targets, b->targets + n, points);
  const Vec3 o = *b->origin;
  // Along the direction, nearest first (eight at most: an insertion sort).
  for (int i = 1; i < n; ++i)
    for (int j = i;
         j > 0 && qMthVecDot(qMthVecSub(points[j], o), dir) < qMthVecDot(qMthVecSub(points[j - 1], o), dir); --j)
      std::swap(points[j], points[j - 1]);
  // Of up to eight points, the four least far along the direction are used, which fills the four
  // segments.
  const int used = std::min(n, static_cast<int>(QWEP_BEAM_TARGETS_USED));
  // The joints: one target gets a shaken midpoint, more are joints themselves.
  Vec3 joints[QWEP_BEAM_TARGETS_USED + 1];
  int count = 0;
  joints[count++] = o;
  if (used == 1) {
    const Vec3 mid = qMthVecScale(qMthVecAdd(o, points[0]), 0.5f);
    // The midpoint shakes by up to a tenth of the distance on each axis: 2 units for a target 20
    // away.
    const float amount = 0.2f * qMthVecLength(qMthVecSub(points[0], o)) / 2;
    joints[count++] = {mid.x + jitter(amount), mid.y + jitter(amount), mid.z + jitter(amount)};
    joints[count++] = points[0];
  } else {
    // Each inner joint is shaken by the amount worked out for the joint before it, while the first
    // and last stay on their targets. With 10 units to the first target and 10 more to the second,
    // the second joint shakes by up to 1.0 and the third by up to 0.6.
    float amount = 0;
    for (int i = 0; i < used; ++i) {
      Vec3 p = points[i];
      if (i > 0 && i + 1 < used) p = {p.x + jitter(amount), p.y + jitter(amount), p.z + jitter(amount)};
      amount = 0.1f * qMthVecLength(qMthVecSub(points[i], joints[count - 1])) * std::pow(0.6f, static_cast<float>(i));
      if (count < QWEP_BEAM_SEGMENTS + 1) joints[count++] = p;
    }
  }
  int laid = 0;
  float travelled = 0;
  for (int i = 0; i + 1 < count && laid < QWEP_BEAM_SEGMENTS; ++i) {
    const Vec3 d = qMthVecSub(joints[i + 1], joints[i]);
    const float len = qMthVecLength(d);
    Vec3 unit = d;
    qMthNormalize(&unit);
    KWHitList hits;
    // A hit does not end the chain: the segment is drawn to its joint and the next one is still
    // laid. Only nodes with a handler take damage.
    if (_qWepSegment(w, i == 0 ? b->owner : nullptr, nullptr, joints[i], joints[i + 1], &hits) == 0) {
      const KWHit& hit = hits.hits[hits.count];
      if (hit.node && hit.node->damage_handler) {
        const float k = std::min(0.25f, falloff(w, travelled + qMthVecLength(qMthVecSub(hit.point, joints[i]))));
        qWepDispatchHit(w, b->owner, o, &hit, w->damage * dt * k);
        const int soil = hit.material ? hit.material->soil : 0;
        if (!w->impact.empty()) {
          // A soil number outside the impact table falls back to entry 0, the default soil.
          const QWepEffect& e = w->impact[soil > 0 && static_cast<size_t>(soil) < w->impact.size() ? soil : 0];
          if (e.sound_count > 0 && e.sounds[0]) qSndPlay3D(e.sounds[0], &hit.point, 1.0f, nullptr);
        }
      }
    }
    show(w, b->segments[laid++], joints[i], unit, len, fade);
    travelled += len;
  }
  return laid;
}

}  // namespace

// The two pointers are kept, not the vectors, so both must outlive the beam. The beam starts with
// length 0 and no targets; the tick finds it on the weapon's list and makes it grow.
QWepBeam* qWepStartBeam(WeaponDef* w, Node* owner, const Vec3* origin, const Vec3* direction) {
  if (!w || !(w->flags & QWEP_BEAM) || !origin || !direction) return nullptr;
  auto* b = new QWepBeam{};
  b->weapon = w;
  b->owner = owner;
  b->origin = origin;
  b->direction = direction;
  for (int i = 0; i < QWEP_BEAM_SEGMENTS; ++i) {
    Node* n = kwObject3DNew();
    b->segments[i] = n;
    if (!n) continue;
    char name[KW_NODE_DESC_SIZE];
    std::snprintf(name, sizeof name, "Beam_%d", i);
    kwNodeSetDescription(n, name);
    kwNodeSetIntersectSurface(n, 0);
    kwNodeSetAltitudeSurface(n, 0);
    if (w->flyout.model) kwNodeAddChild(n, w->flyout.model);
    // Hidden until the tick lays the segment.
    kwNodeSetActive(n, 0);
    if (qwep.world) kwNodeAddChild(qwep.world, n);
  }
  b->next = w->beams;
  w->beams = b;
  return b;
}

void qWepStopBeam(QWepBeam* b) {
  if (!b) return;
  if (WeaponDef* w = b->weapon) {
    for (QWepBeam** link = &w->beams; *link; link = &(*link)->next) {
      if (*link == b) {
        *link = b->next;
        break;
      }
    }
  }
  // Each node is emptied of the FLYOUT model it shares with the other segments before it is
  // deleted.
  for (Node* n : b->segments) {
    if (!_qWepNodeAlive(n)) continue;
    kwNodeDetach(n);
    while (n->child_count > 0) kwNodeDeleteChild(n, n->children[0]);
    kwNodeDeleteGeneric(n);
  }
  delete b;
}

// The points are copied, so the caller's array may go afterwards. A count of 12 becomes 8, and
// null points clear the targets, which sends a multi-target beam back to the straight layout.
void qWepSetBeamTargets(QWepBeam* b, const Vec3* points, int count) {
  if (!b) return;
  b->target_count = points ? std::clamp(count, 0, static_cast<int>(QWEP_BEAM_TARGETS)) : 0;
  std::copy(points, points + b->target_count, b->targets);
}

void _qWepBeamTick(WeaponDef* w, float dt) {
  for (QWepBeam* b = w->beams; b; b = b->next) {
    // The reach closes on the range by a share of the gap each step. With range 100, velocity 2
    // and steps of 0.1 it goes 0, 20, 36; the last 0.1 is taken in one jump.
    if (w->range - b->length > 0.1f) b->length = std::min(b->length + dt * (w->range - b->length) * w->velocity, w->range);
    else b->length = w->range;
    b->phase = std::fmod(b->phase + kPhaseRate * dt, 2 * kQMthPi);
    // The opacity swings between 0.25 and 0.75.
    const float fade = 0.5f + 0.25f * std::sin(b->phase);
    bool designated = false;
    const int laid = (w->flags & QWEP_MULTI_TARGET) && b->target_count > 0 ? layChain(w, b, dt, fade)
                                                                             : layStraight(w, b, dt, fade, &designated);
    b->segment_count = laid;
    // Off the target, the gathered time drains as fast as it grew: 1.5 seconds with half a second
    // away leaves 1.0.
    if (!designated && b->designation > 0) b->designation = std::max(0.0f, b->designation - dt);
    // Segments laid in an earlier step but not in this one would otherwise stay visible.
    for (int i = laid; i < QWEP_BEAM_SEGMENTS; ++i)
      if (_qWepNodeAlive(b->segments[i])) kwNodeSetActive(b->segments[i], 0);
  }
}
