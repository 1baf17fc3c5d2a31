// The per-frame projectile step: guidance, path tests against the world,
// detonation, area damage with its queue, impact effects by surface,
// craters and quicksand, and hits delivered to the damage handlers.
#include <algorithm>
#include <bit>
#include <cmath>

#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qMath/qMath.h"
#include "qModel/kModDecal.h"
#include "qModel/kModMaterial.h"
#include "qSound/qSound.h"
#include "qUtil/qUtlRandom.h"
#include "qUtil/qUtlTimer.h"
#include "qWeapon/qWepInternal.h"

namespace {

constexpr float kMineSpin = 3.4906585f;  // radians per second
// At or below this speed a mine stays where it touches. Each bounce leaves a quarter of the speed,
// so a mine at 10 goes to 2.5, 0.625 and 0.156 and rests at the fourth contact.
constexpr float kMineRestSpeed = 0.2f;
constexpr int kMaxBounces = 4;            // per step
constexpr float kBounceLift = 0.01f;      // off the surface, so the next test starts clear of it

bool hasHandler(const Node* n) { return n && n->damage_handler; }

void orient(Node* node, const Vec3& d) {
  // Pitch comes from the height of the direction, yaw from its ground part. Yaw 0 faces down the
  // negative z axis: (0, 0, -1) gives no turn at all.
  if (node) kwObject3DRotate(node, qMthAsin(d.y), std::atan2(-d.x, -d.z), 0);
}

void place(Projectile* p) {
  if (p->node) kwObject3DTranslate(p->node, p->position.x, p->position.y, p->position.z);
}

int proximity(WeaponDef* w, const Vec3& point, KWHitList* hits) {
  // Zeroed first, so a caller never sees stale hits when the search is not made or fails. The
  // result is clamped to the array, so it can serve as a loop bound.
  hits->count = 0;
  if (!qwep.world || !(w->impact_proximity > 0)) return 0;
  if (kwDIProximity(qwep.world, &point, nullptr, w->impact_proximity, 1, 0, hits) != 0) return 0;
  return std::clamp(hits->count, 0, static_cast<int>(KW_MAX_HITS));
}

// Area hits wait for the next weapon_tick instead of all landing in this one. A full queue
// delivers at once, so no hit is dropped for want of room, and CATCHES_FIRE weapons do not queue.
void queueOrDeliver(WeaponDef* w, Node* shooter, const Vec3& position, const KWHit& hit, float damage) {
  if ((w->flags & QWEP_CATCHES_FIRE) || qwep.pending_count >= QWEP_PENDING_HITS) {
    qWepDispatchHit(w, shooter, position, &hit, damage);
    return;
  }
  qwep.pending[qwep.pending_count++] = {w, shooter, position, hit, damage};
}

// Every found node but those of the excluded handler, its damage falling
// off with the gap to the blast (mines hit full).
void areaDamage(WeaponDef* w, Projectile* p, const KWHitList& hits, int found, const DamageHandler* excluded) {
  for (int i = 0; i < found; ++i) {
    const KWHit& hit = hits.hits[i];
    // The excluded handler belongs to the node that was hit directly and has had its damage
    // already. With no such handler nobody is left out.
    if (!hit.node || (excluded && hit.node->damage_handler == excluded)) continue;
    float damage = w->damage;
    if (!(w->flags & QWEP_MINE)) {
      const float gap = std::bit_cast<float>(hit.aux);
      // The gap is set against the squared radius: with a radius of 10, a gap value of 25 leaves 1
      // - 25/100 = 0.75 of the damage. A radius of 0 never gets here, as proximity() then finds
      // nothing.
      damage = (1.0f - gap / w->impact_proximity_sq) * w->damage;
    }
    queueOrDeliver(w, p->owner, p->position, hit, damage * p->damage_scale);
  }
}

void detonate(WeaponDef* w, Projectile* p) {
  // A made-up hit at the projectile's own place, for when it goes off without touching anything.
  // It has no material, so the impact uses the effects of soil 0.
  KWHit hit{};
  hit.point = p->position;
  hit.node = p->node;
  _qWepProcessImpact(w, p, &hit);
  if (!qwep.area_damage) return;
  KWHitList hits;
  if (const int found = proximity(w, p->position, &hits)) areaDamage(w, p, hits, found, nullptr);
}

void playRandom(QSndSound* const* sounds, int count, const Vec3& at, float volume) {
  if (count <= 0) return;
  // The slot may hold null for a sound that was not found at load time; then nothing is played.
  if (QSndSound* s = sounds[qUtlRand() % count]) qSndPlay3D(s, &at, volume, nullptr);
}

using Response = QWepResponse;
constexpr Response kImpact = QWEP_IMPACT;
Response surfaceResponse(WeaponDef* w, Projectile* p, const Vec3& start, const KWHit& hit, Vec3* direction) {
  return _qWepSurfaceResponse(w, p->position, start, hit, direction);
}
int segment(Projectile* p, const Vec3& start, const Vec3& end, KWHitList* hits, WeaponDef* w) {
  // A shootable projectile is hidden from its own path test along with its owner, as it could
  // otherwise hit itself.
  return _qWepSegment(w, p->owner, (w->flags & QWEP_SHOOTABLE) ? p->node : nullptr, start, end, hits);
}

void restMine(WeaponDef* w, Projectile* p, const Vec3& at) {
  // Speed 0 is the mark of a resting mine: stepProjectile sends it to restingMine, and
  // qWepDetonateAt looks for it.
  p->speed = 0;
  // From here on time is no longer an age but a deadline on the raw clock: with time 0 at clock
  // 1000, the mine goes off after 1120.
  if (qwep.network) p->time = qutl_raw_total_time + p->time + 120.0f;
  p->travelled = w->range;
  p->position = at;
  if (p->node) kwObject3DScale(p->node, 5, 5, 5);
}

// A mine's path: bounces off what reflects it, comes to rest when slow,
// goes off on a node with a handler. True when it is to be removed.
bool mineStep(WeaponDef* w, Projectile* p, Vec3 step) {
  Vec3 start = p->position;
  for (int bounce = 0; bounce < kMaxBounces; ++bounce) {
    KWHitList hits;
    const Vec3 end = qMthVecAdd(start, step);
    // Nonzero means a free path: the mine covers the rest of the step.
    if (segment(p, start, end, &hits, w) != 0) {
      p->position = end;
      return false;
    }
    // On a hit, count is the index of the nearest entry, not a number of entries.
    const KWHit hit = hits.hits[hits.count];
    Vec3 direction = p->direction;
    const float travelled = qMthVecLength(qMthVecSub(hit.point, start));
    const Response r = surfaceResponse(w, p, start, hit, &direction);
    if (r == kImpact) {
      p->position = hit.point;
      _qWepProcessImpact(w, p, &hit);
      return true;
    }
    if (p->speed <= kMineRestSpeed) {
      restMine(w, p, hit.point);
      return false;
    }
    const float old = p->speed;
    p->speed *= 0.25f;
    p->direction = direction;
    p->velocity = qMthVecScale(direction, p->speed);
    // Louder the faster it struck, from the speed before it was cut: full speed gives volume 1,
    // half speed 0.75.
    playRandom(w->flyout.bounce_sounds, w->flyout.bounce_sound_count, hit.point, (old / p->max_speed + 1) / 2);
    // The bounce also takes half of the way left in this step: a step of 2 that hits after 0.5
    // goes on for 0.75.
    const float remaining = std::max(qMthVecLength(step) - travelled, 0.0f) * 0.5f;
    step = qMthVecScale(direction, remaining);
    start = qMthVecAdd(hit.point, qMthVecScale(hit.normal, kBounceLift));
  }
  // Out of bounces for this step: the remaining way is dropped and the mine goes on from its last
  // contact next frame.
  p->position = start;
  return false;
}

// Step 5: a resting mine waits for something to come near.
bool restingMine(WeaponDef* w, Projectile* p) {
  bool fire = false;
  KWHitList hits;
  int found = 0;
  // In a network game the deadline set by restMine fires the mine even with nobody near.
  if (qwep.network && qutl_raw_total_time > p->time) {
    fire = true;
    found = proximity(w, p->position, &hits);
  } else if (!(w->flags & QWEP_REMOTE_DETONATE)) {
    found = proximity(w, p->position, &hits);
    // The owner alone does not set it off, but the owner together with something else does.
    fire = found > 1 || (found == 1 && hits.hits[0].node != p->owner);
  }
  if (!fire) {
    if (p->node) kwObject3DAddRotate(p->node, 0, kMineSpin * qutl_frame_time, 0);
    return false;
  }
  areaDamage(w, p, hits, found, nullptr);
  // The area damage has just been dealt, so it is switched off while qWepImpact does the surface
  // part; otherwise everything near would be hit twice. It must be switched on again before
  // returning.
  qwep.area_damage = 0;
  qWepImpact(w, p);
  qwep.area_damage = 1;
  return true;
}

// Step 6: the turn toward the target and the velocity it gives.
void guide(WeaponDef* w, Projectile* p, float dt) {
  // The caller has checked that target_position is not null.
  Vec3 u = qMthVecSub(*p->target_position, p->position);
  qMthNormalize(&u);
  if ((w->flags & QWEP_LEAD) && p->target_velocity) {
    Vec3 lead;
    // Without a solution for the meeting point, the aim stays on the target's present position.
    if (qMthIntersectRaySphere(&p->position, p->target_position, p->speed, p->target_velocity, &lead)) u = lead;
  }
  float c = 1.0f;
  // No turning while suspended, then the rate builds up: with a suspension of 1 and a lock_on of
  // 2, time 1.5 gives (1.5 - 1) / 2 = 0.25. As time is held at lock_on further down, this case
  // ends at 0.5. Without a suspension the full rate applies at once.
  if (p->time < w->turn_suspend_time) c = 0.0f;
  else if (w->turn_suspend_time > 0) c = (p->time - w->turn_suspend_time) / w->lock_on;
  const float turn = w->turn_rate * c * dt;

  if (w->flags & QWEP_TETHERED) {
    KWHitList ground{};
    if (qwep.world && kwDIAltitude(qwep.world, &ground, p->position.x, p->position.y, p->position.z) == 0 &&
        ground.count == 1) {
      const float h = p->position.y - ground.hits[0].point.y;
      // Kept on the weapon because stepProjectile uses it to cap the climb of this same step.
      w->tether_ground_height = h;
      // Within 5 of the ceiling the wanted direction may no longer rise.
      if (h > qwep.tether_ceiling - 5 && u.y > 0) u.y = 0;
      auto toward = [](float from, float to, float by) {
        // Moves one axis by at most the given amount and stops at the wanted value, so it cannot
        // swing past it.
        return from < to ? std::min(from + by, to) : std::max(from - by, to);
      };
      p->direction.x = toward(p->direction.x, u.x, turn);
      p->direction.y = toward(p->direction.y, u.y, turn);
      p->direction.z = toward(p->direction.z, u.z, w->pitch_rate * c * dt);
      qMthNormalize(&p->direction);
    } else {
      // With no single ground point below, the distance is set to the full range, so the range
      // check later in this step ends the flight.
      p->travelled = w->range;
    }
  } else {
    // The lower bound of 0 makes a target behind count as one at a right angle.
    const float cosine = std::clamp(qMthVecDot(p->direction, u), 0.0f, 1.0f);
    const float angle = qMthAcos(cosine);
    if (angle > 0) {
      if (turn >= angle) {
        p->direction = u;
      } else {
        Vec3 d;
        // The fraction of the turn made this frame: 0.1 of an angle of 0.4 is 0.25. A turn that
        // reaches the target is taken whole above, and an angle of 0 never comes to this division.
        qMthSlerpDirection(&p->direction, &u, turn / angle, &d);
        qMthNormalize(&d);
        p->direction = d;
      }
    }
  }
  if (p->time <= w->lock_on) {
    // The velocity inherited at launch fades out over lock_on: with a lock_on of 2, 0.75 of it is
    // left at time 0.5. The time is held at lock_on, where the share is 0.
    const float f = (w->lock_on - p->time) / w->lock_on;
    p->time = std::min(p->time + dt, w->lock_on);
    p->velocity = qMthVecAdd(qMthVecScale(p->direction, p->speed), qMthVecScale(p->launch_velocity, f));
  } else {
    p->velocity = qMthVecScale(p->direction, p->speed);
  }
  orient(p->node, p->direction);

  if (qwep.watched && qwep.watched != p->owner) {
    const Vec3* at = qwep.watched_position;
    // In a network game only a target within 5 of the watched position, summed over the axes,
    // raises the warning; otherwise another shooter's guided projectile is enough.
    const bool near = !qwep.network || (at && std::fabs(p->target_position->x - at->x) +
                                                      std::fabs(p->target_position->y - at->y) +
                                                      std::fabs(p->target_position->z - at->z) <=
                                                  5.0f);
    if (near) qwep.lock_warning = 1;
  }
}

// One projectile's step; true when it is to be removed.
bool stepProjectile(WeaponDef* w, Projectile* p, float dt) {
  // Runs first, so that a target it sets or drops counts in this very step.
  if (p->seeker) p->seeker(p, w);
  // Hits only lower the health; the projectile goes off here, at its own next step.
  if ((w->flags & QWEP_SHOOTABLE) && !(p->health > 0)) {
    detonate(w, p);
    return true;
  }
  if (p->speed == 0) return restingMine(w, p);

  const bool homing = (w->flags & QWEP_HOMING) && p->target_position;
  if (homing) guide(w, p, dt);

  Vec3 step;
  const bool instant = w->flags & QWEP_INSTANT;
  if (!instant) {
    if (!(w->flags & QWEP_MINE) && p->speed < p->max_speed) {
      p->speed = std::min(p->speed + w->acceleration * dt, p->max_speed);
      // An untethered homing projectile keeps the velocity guide() has just given it, since the
      // sum here would bring back the launch velocity in full.
      const bool recompute = !homing || (w->flags & QWEP_TETHERED);
      if (recompute) p->velocity = qMthVecAdd(p->launch_velocity, qMthVecScale(p->direction, p->speed));
    }
    p->velocity.y -= w->gravity * dt;
    step = qMthVecScale(p->velocity, dt);
    // Cuts the climb so that it ends at the ceiling: 98 above the ground under a ceiling of 100, a
    // rise of 5 becomes 2.
    if ((w->flags & QWEP_TETHERED) && step.y + w->tether_ground_height > qwep.tether_ceiling)
      step.y = qwep.tether_ceiling - w->tether_ground_height;

    const float moved = qMthVecLength(step);
    // For a mine this is a running average of the step lengths, not a sum: steps of 2 give 1, 1.5,
    // 1.75. A mine therefore does not use up its range by rolling on.
    p->travelled = (w->flags & QWEP_MINE) ? (p->travelled + moved) / 2 : p->travelled + moved;
    if (p->travelled >= w->range) {
      // At the end of its range a homing projectile goes off unless it EXPIRES; the others simply
      // vanish unless DETONATE_AT_RANGE is set.
      if (((w->flags & QWEP_HOMING) && !(w->flags & QWEP_EXPIRES)) || (w->flags & QWEP_DETONATE_AT_RANGE))
        detonate(w, p);
      return true;
    }
    if (homing && w->detonation_distance_sq > 0 &&
        qMthDistanceSquared(&p->position, p->target_position) <= w->detonation_distance_sq) {
      detonate(w, p);
      return true;
    }
  } else {
    // An instant shot tests its whole range in one step and is removed afterwards, hit or miss.
    step = qMthVecScale(p->direction, w->range);
  }

  if (w->flags & QWEP_MINE) {
    if (mineStep(w, p, step)) return true;
  } else {
    KWHitList hits;
    const Vec3 end = qMthVecAdd(p->position, step);
    if (segment(p, p->position, end, &hits, w) == 0) {
      const KWHit hit = hits.hits[hits.count];
      // Has to be noted before the position moves to the hit point. Recording then stays off until
      // the blast is done, so that hits delivered meanwhile do not overwrite this impact.
      if (qwep.recording) qwep.last_impact = {p->position, hit.point};
      p->position = hit.point;
      qwep.recording = 0;
      // Read before the impact is processed, because a handler may destroy the node. It keeps the
      // blast from hitting the same owner again.
      const DamageHandler* direct = hit.node ? hit.node->damage_handler : nullptr;
      _qWepProcessImpact(w, p, &hit);
      KWHitList near;
      if (const int found = proximity(w, hit.point, &near)) areaDamage(w, p, near, found, direct);
      qwep.recording = 1;
      return true;
    }
    p->position = end;
  }
  if (instant) return true;

  if (p->node) {
    if (w->gravity != 0 && !(w->flags & (QWEP_MINE | QWEP_FIXED_ROTATE))) orient(p->node, p->velocity);
    if ((w->flags & QWEP_MINE) && p->speed > 0) {
      if (p->mine_timer > 0) kwObject3DAddRotate(p->node, 0, kMineSpin * dt, 0);
      if (p->mine_timer < 1) {
        // Grows the mine from 1 to 5 times its size while the timer runs from 0 to 1, so 0.5 gives
        // 3. restMine sets the same final size.
        const float s = 1 + 4 * p->mine_timer;
        kwObject3DScale(p->node, s, s, s);
        p->mine_timer += dt;
      }
    }
  }
  place(p);
  return false;
}

}  // namespace

QWepResponse _qWepSurfaceResponse(WeaponDef* w, const Vec3& from, const Vec3& start, const KWHit& hit,
                                  Vec3* direction) {
  // A path that starts on the surface gives no usable approach, so it counts as a stop before
  // handlers or reflection are looked at.
  if (qMthVecLength(qMthVecSub(hit.point, start)) == 0) return QWEP_STOP;
  // A REMOTE_DETONATE weapon does not go off by touching a node with a handler. The direction is
  // written only when the answer is QWEP_REFLECT.
  if (!(w->flags & QWEP_REMOTE_DETONATE) && hasHandler(hit.node)) {
    if (qwep.recording) qwep.last_impact = {from, hit.point};
    return QWEP_IMPACT;
  }
  if (!(w->flags & QWEP_REFLECTS)) return QWEP_STOP;
  Vec3 reflected;
  qMthReflect(&hit.normal, direction, &reflected);
  qMthNormalize(&reflected);
  *direction = reflected;
  return QWEP_REFLECT;
}

// Gives 0 on a hit, with hits->count as the index of the nearest one, and 1 when the way is free
// or there is no world.
int _qWepSegment(WeaponDef* w, Node* owner, Node* own, const Vec3& start, const Vec3& end, KWHitList* hits) {
  if (!qwep.world) return 1;
  if (w->impact_type >= 0 && w->impact_type < KMOD_WRITE_SLOTS) kModSetWriteTextureType(w->impact_type);
  Node* out[2] = {owner, own};
  uint32_t kept[2] = {};
  for (int i = 0; i < 2; ++i) {
    if (!out[i]) continue;
    // Remembers whether the flag was set, so that the restore does not turn it on for a node that
    // never had it. It also works when both entries are the same node.
    kept[i] = out[i]->flags & KW_INTERSECT_SURFACE;
    out[i]->flags &= ~KW_INTERSECT_SURFACE;
  }
  kwDISetSkipFlags(KW_RAY_TRANSPARENT);
  const int result = kwDISegmentNearest(qwep.world, &start, &end, hits);
  // Set back at once, as the skip flags would otherwise apply to later ray tests too.
  kwDISetSkipFlags(0);
  for (int i = 0; i < 2; ++i)
    if (out[i]) out[i]->flags |= kept[i];
  // The index is checked here, so callers may use hits[count] directly after a 0.
  return result == 0 && hits->count >= 0 && hits->count < KW_MAX_HITS ? 0 : 1;
}

int _qWepProcessImpact(WeaponDef* w, Projectile* p, const KWHit* hit) {
  const int soil = hit->material ? hit->material->soil : 0;
  // Runs ahead of the damage, while the node that was hit is still as the path test found it.
  if (w->behaviour) w->behaviour(w, hit, p);
  // Read before the delivery: a handler may destroy the node it was hit on.
  const bool accepts = hit->node && (hit->node->flags & KW_CAN_MODIFY);
  const int result = qWepDispatchHit(w, p->owner, p->position, hit, p->damage_scale * w->damage);
  float size = std::min(qwep.max_crater_radius, w->impact_proximity / 2);
  // The random share is scaled by the shift of 15: a draw of 16384 with minimum 2 and span 4 gives
  // 2 + 2 = 4. The product is 64 bits wide so that a large span cannot overflow it.
  if (w->crater_sizes == 2)
    size = static_cast<float>(w->crater_min + static_cast<int32_t>((static_cast<int64_t>(qUtlRand()) * w->crater_span) >> 15));
  bool cut = false;
  if ((w->flags & QWEP_CRATER) && accepts && qwep_terrain.crater) cut = qwep_terrain.crater(hit, size) == 0;
  else if (!(w->flags & QWEP_CRATER) && (w->flags & QWEP_QUICKSAND) && soil == 0 && accepts && qwep_terrain.quicksand)
    qwep_terrain.quicksand(hit, size);
  if (w->impact.empty()) return result;
  // A soil number outside the list falls back to the default entry.
  const QWepEffect& e = w->impact[soil >= 0 && static_cast<size_t>(soil) < w->impact.size() ? static_cast<size_t>(soil) : 0];
  playRandom(e.sounds, e.sound_count, hit->point, 1.0f);
  // A crater that was really cut replaces the animation unless ANIMATION_ALWAYS is set, and a
  // handler that returns nonzero suppresses it.
  if (e.animation && qwep_effects.anim_at && (!cut || (w->flags & QWEP_ANIMATION_ALWAYS)) && result == 0)
    qwep_effects.anim_at(e.animation, nullptr, hit->point.x, hit->point.y, hit->point.z, 0, 0, 0, 0, 0, 0);
  if (e.effect >= 0 && qwep_effects.effect_spawn) qwep_effects.effect_spawn(e.effect, hit->point);
  return result;
}

int qWepDispatchHit(WeaponDef* w, Node* shooter, const Vec3& position, const KWHit* hit, float damage) {
  if (!w || !hit) return 0;
  // The scorch mark comes first and needs only a material, so bare ground without a node gets one
  // too.
  if (!(w->flags & QWEP_NO_SCORCH) && hit->material) kModWriteTexture(hit);
  Node* node = hit->node;
  // The node may have died since the hit was queued, so this is asked before its handler is read.
  // No handler gives 0, the same as a handler that returned 0.
  if (!_qWepNodeAlive(node) || !node->damage_handler) return 0;
  DamageHandler* h = node->damage_handler;
  if (h == QWEP_SHOOTABLE_PROJECTILE) {
    auto* target = static_cast<Projectile*>(node->environment_data);
    // The node's data is accepted only if it points into the pool. The health is merely lowered;
    // stepProjectile does the rest.
    if (target && target >= qwep.pool.data() && target < qwep.pool.data() + qwep.pool.size()) target->health -= damage;
    return 0;
  }
  int result = 0;
  if (h->hit) {
    if (qwep.recording) qwep.last_impact = {position, hit->point};
    qwep.last_shooter = shooter;
    if (qwep.ground_hit) qwep.ground_hit(h, node, damage, w);
    const WeaponHit wh{0, hit->point, node};
    result = h->hit(h->owner, w, &wh, damage);
    for (int i = 0; i < w->damage_anim_count; ++i) {
      // Plays the first entry whose health is 1 or more and stops; entries with a lower threshold
      // are passed over.
      if (w->damage_anims[i].health >= 1) {
        if (qwep_effects.anim_at)
          qwep_effects.anim_at(w->damage_anims[i].animation, nullptr, hit->point.x, hit->point.y, hit->point.z, 0, 0,
                               0, 0, 0, 0);
        break;
      }
    }
  }
  // Counts hits on nodes with a handler even if it has no hit callback. Hits on shootable
  // projectiles have returned earlier and do not count.
  if (shooter && shooter == qwep.watched) ++qwep.hit_count;
  return result;
}

void _qWepRemove(WeaponDef* w, Projectile* p) { qWepReleaseProjectile(w, p); }

void weapon_tick(Node*) {
  const float dt = qutl_frame_time;
  // The area hits of the last step, newest first.
  const int pending = qwep.pending_count;
  qwep.pending_count = 0;
  for (int i = pending - 1; i >= 0; --i) {
    const QWepPendingHit& h = qwep.pending[i];
    qWepDispatchHit(h.weapon, h.shooter, h.position, &h.hit, h.damage);
  }
  // Raised again by guide() during this tick and read after the loop.
  qwep.lock_warning = 0;
  for (WeaponDef& w : qwep.weapons) {
    // An empty key marks an unused weapon slot.
    if (!w.key[0]) continue;
    if (w.flags & QWEP_BEAM) {
      _qWepBeamTick(&w, dt);
      continue;
    }
    Projectile* p = w.active;
    while (p) {
      const bool remove = stepProjectile(&w, p, dt);
      if (!p->in_flight) break;  // a handler recalled it: the list has changed under us
      // Read after the step, because the step may change the list, and before the removal, which
      // releases p.
      Projectile* next = p->next;
      if (remove) _qWepRemove(&w, p);
      p = next;
    }
  }
  if (qwep.lock_warning && qutl_total_time >= qwep.next_lock_warning) {
    if (qwep.lock_on_warning) qSndPlay(qwep.lock_on_warning, 1.0f);
    // At most one warning every 5 seconds, however many projectiles are homing.
    qwep.next_lock_warning = qutl_total_time + 5.0f;
  }
}

int qWepImpact(WeaponDef* w, Projectile* p) {
  if (!w || !p) return 0;
  int hit_surface = 0;
  KWHitList hits;
  // Looks for the ground from 1 above to a tenth of the radius below, so a radius of 10 reaches
  // down 1. Starting above finds a surface the projectile lies on or has sunk into slightly.
  const Vec3 from = {p->position.x, p->position.y + 1, p->position.z};
  const Vec3 to = {p->position.x, p->position.y - w->impact_proximity * 0.1f, p->position.z};
  if (qwep.world && kwDISegmentNearest(qwep.world, &from, &to, &hits) == 0 && hits.count >= 0 &&
      hits.count < KW_MAX_HITS) {
    const KWHit hit = hits.hits[hits.count];
    _qWepProcessImpact(w, p, &hit);
    hit_surface = 1;
  }
  if (qwep.area_damage && w->impact_proximity > 0) {
    // Lifts the blast off the ground. The change stays in p, whose callers here either release it
    // or passed a temporary.
    p->position.y += 1;
    KWHitList near;
    if (const int found = proximity(w, p->position, &near)) areaDamage(w, p, near, found, nullptr);
  }
  return hit_surface;
}

int qWepImpactAt(WeaponDef* w, const Vec3& position) {
  Projectile t{};
  t.position = position;
  t.damage_scale = 1.0f;
  return qWepImpact(w, &t);
}

int qWepDetonateAt(WeaponDef* w, const Vec3* point, Node* owner) {
  if (!w) return 0;
  // With a point there is one blast there on behalf of owner. Without one, the resting projectiles
  // go off, those of owner or all of them if owner is null, and the result counts how many found a
  // surface.
  if (point) {
    Projectile t{};
    t.position = *point;
    t.owner = owner;
    t.damage_scale = 1.0f;
    return qWepImpact(w, &t);
  }
  int hits = 0;
  Projectile* p = w->active;
  while (p) {
    Projectile* next = p->next;
    if (p->speed == 0 && (!owner || p->owner == owner)) {
      hits += qWepImpact(w, p);
      // A handler may have recalled the projectile during the impact; its link then no longer
      // leads through this list. Otherwise next is read afresh, before the release.
      if (!p->in_flight) break;
      next = p->next;
      qWepReleaseProjectile(w, p);
    }
    p = next;
  }
  return hits;
}

float qWepAimElevation(WeaponDef* w, const Vec3& from, const Vec3& to, float* distance) {
  if (!w) return -1;
  const float d_sq = qMthDistanceSquared(&from, &to);
  const float d = qMthFastSqrt(d_sq);
  // Written even when the result is -1, so the caller has the distance in that case too.
  if (distance) *distance = d;
  if (w->gravity == 0) return -1;
  if (!(d_sq > 0)) return 0;  // on the target: nothing to lift
  // The slope to the target plus a lift that grows with distance: level ground, 100 away with a
  // range of 500, gives 0.24 * 0.2 = 0.048. Beyond the range only a mine gets an answer, with the
  // full lift of 0.24.
  if (d < w->range) return (to.y - from.y) / d + 0.24f * d / w->range;
  if (w->flags & QWEP_MINE) return (to.y - from.y) / d + 0.24f;
  return -1;
}

// Compares addresses, not values, and has to be called before the target or owner goes away, since
// projectiles and queued hits keep plain pointers to them. A null argument skips its part.
void qWepForgetTarget(const Vec3* position, const Vec3* velocity, Node* owner) {
  for (WeaponDef& w : qwep.weapons) {
    for (Projectile* p = w.active; p; p = p->next) {
      if (position && p->target_position == position) p->target_position = nullptr;
      if (velocity && p->target_velocity == velocity) p->target_velocity = nullptr;
      if (owner && p->owner == owner) p->owner = nullptr;
    }
  }
  if (qwep.lock_pair && position && qwep.lock_pair->position == position) qwep.lock_pair = nullptr;
  if (!owner) return;
  if (qwep.last_shooter == owner) qwep.last_shooter = nullptr;
  int kept = 0;
  for (int i = 0; i < qwep.pending_count; ++i) {
    QWepPendingHit h = qwep.pending[i];
    // Queued hits on the owner are dropped, those it fired are kept without a shooter. The queue
    // is packed in place and stays in order, as kept never runs ahead of i.
    if (h.hit.node == owner) continue;
    if (h.shooter == owner) h.shooter = nullptr;
    qwep.pending[kept++] = h;
  }
  qwep.pending_count = kept;
}

// Points at the live record, which later impacts overwrite; copy it to keep it.
const QWepLastImpact* qWepGetLastImpact() { return &qwep.last_impact; }
Node* qWepGetLastShooter() { return qwep.last_shooter; }
int qWepGetHitCount() { return qwep.hit_count; }
void qWepClearHitCount() { qwep.hit_count = 0; }
void qWepSetWatchedNode(Node* node, const Vec3* position) {
  qwep.watched = node;
  // Only the pointer is kept, so the position must outlive the watching. Null is allowed, but then
  // no lock warning is raised in a network game.
  qwep.watched_position = position;
}
int qWepPendingCount() { return qwep.pending_count; }
void qWepSetGroundHitCallback(QWepGroundHitCallback callback) { qwep.ground_hit = callback; }
