// The computer-controlled pilots' step: which enemy to fight, when to attack
// and when to give up, evading missiles, formations, the wingman's orders,
// ground avoidance, and the mission's switches and groups.
#include <algorithm>
#include <cmath>
#include <vector>

#include "game/ai/Ai.h"
#include "game/ai/AiVec.h"
#include "game/ai/RouteGraph.h"
#include "game/vehicles/PlayerSetup.h"
#include "game/vehicles/VehicleMove.h"
#include "game/weapons/Weapons.h"
#include "game/world/FlightShared.h"
#include "game/world/PlayerTuning.h"
#include "game/world/WeaponShared.h"
#include "game/world/World.h"
#include "qClass/kwNode.h"
#include "qClass/kwQuery.h"
#include "qMath/qMath.h"
#include "qUtil/qUtlRandom.h"

using namespace ai;

std::vector<Node*> g_ai_ground_objects;

namespace {

// A float short of kQMthPi / 2: the pilots' recorded turns rest on it.
constexpr float kHalfPi = 1.5707963f;
constexpr float kClimbAbove = 1000;
// A wingman sent after another vehicle's target searches this far.
constexpr float kWingmanSearchRadiusSq = 1000000;
// Missiles nearer than this are evaded.
constexpr float kMissileThreatSq = 90000;
// Ground avoidance: always below 0, tested up to this height, this many
// seconds ahead on the velocity.
constexpr float kGroundTestHeight = 250;
constexpr float kGroundLookAhead = 6;
// Formation: leaders within this distance; unarmed vehicles rearm after.
constexpr float kFormationRangeSq = 1500.0f * 1500.0f;
constexpr float kRearmSeconds = 300;
// Disabled pilots wait this long.
constexpr float kDisabledWait = 3e10f;
constexpr float kEnableSpread = 10;

float uniform() { return static_cast<float>(qUtlRand()) / static_cast<float>(QUTL_RAND_MAX); }

bool sameTarget(const TargetRef& a, const TargetRef& b) { return a.object && a.object == b.object; }
CVehicle* targetVehicle(const TargetRef& t) {
  return t.kind == TARGET_VEHICLE ? static_cast<CVehicle*>(t.object) : nullptr;
}
bool isAir(const CVehicle* v) { return v->mode == MODE_JET || v->mode == MODE_HELI || v->mode == MODE_WINGMAN; }
bool alive(const CVehicle* v) { return v && v->state != VEHICLE_DEAD; }

// A destroyed target is let go at once: it is never flown after or fired at.
void dropDestroyed(CVehicle* v) {
  if (v->current_target.object && v->current_target.IsDestroyed()) v->current_target = {};
}

void endAttack(CVehicle* v) {
  v->ai_state = v->ai_home_state;
  v->ai_wake_time = g_vehicle_clock + v->not_pursuit_dwell;
}

// The route vertex the vehicle last left, else where it is.
Vec3 homePoint(const CVehicle* v) {
  const RouteGraph* g = FindRouteGraph(v->route_net);
  if (g && v->route_node >= 0 && static_cast<size_t>(v->route_node) < g->vertices.size())
    return g->vertices[static_cast<size_t>(v->route_node)].position;
  return v->position;
}

void beginAttack(CVehicle* v) {
  v->ai_state = 1;
  v->home_point = homePoint(v);
  v->ai_wake_time = g_vehicle_clock + v->attack_time;
}

float speedOf(const Vec3& velocity) { return qMthVecLength(velocity); }

// A vector turned by the angle around the vertical axis.
Vec3 turnedAroundY(const Vec3& d, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  return {d.x * c + d.z * s, d.y, -d.x * s + d.z * c};
}

// The pursuit point behind the target at its follow distance, turned by the
// pilot's attack angle, with the head-on correction; its velocity out.
Vec3 pursuitPoint(CVehicle* v, Vec3* point_velocity) {
  const TargetRef& t = v->current_target;
  const Vec3 tp = t.Position(), tv = t.Velocity();
  const Matrix34 tm = t.Orientation();
  const float tspeed = speedOf(tv);
  if (!v->is_smart && g_vehicle_clock >= v->attack_angle_time) {
    if (v->attack_angle < -kHalfPi || v->attack_angle >= kHalfPi)
      v->attack_angle =
          -kHalfPi + kQMthPi * static_cast<float>(qUtlRand()) / (static_cast<float>(QUTL_RAND_MAX) + 1.0f);
    else
      v->attack_angle += kQMthPi;
    v->attack_angle_time = g_vehicle_clock + 24 + 15 * uniform();
  }
  Vec3 behind = qMthMatrixRow(tm, 2);
  if (!Unit(&behind)) behind = {0, 0, 1};
  Vec3 point = qMthVecAdd(tp, qMthVecScale(turnedAroundY(behind, v->attack_angle), FollowDistance(tspeed)));
  *point_velocity = tv;
  Vec3 to = qMthVecSub(tp, v->position);
  const float own = speedOf(v->velocity);
  if (Unit(&to) && qMthVecDot(v->velocity, to) > 0.7f * own && qMthVecDot(tv, to) < -0.7f * tspeed) {
    Vec3 heading = v->velocity;
    if (Unit(&heading)) *point_velocity = qMthVecScale(heading, 25.72f);
    const float h = std::sqrt(to.x * to.x + to.z * to.z);
    if (own < 15.432f) point.y -= 0.3f * h;
    else if (own > 36.008f) point.y += 0.3f * h;
    else point.y += (0.029160187f * own - 0.75f) * h;
  }
  return point;
}

// The target's follow distance ahead of it.
Vec3 aheadOfTarget(const TargetRef& t) {
  Vec3 forward = qMthVecScale(qMthMatrixRow(t.Orientation(), 2), -1);
  if (!Unit(&forward)) forward = {0, 0, -1};
  return qMthVecAdd(t.Position(), qMthVecScale(forward, FollowDistance(speedOf(t.Velocity()))));
}

Vec3 climbPoint(const CVehicle* v) { return qMthVecAdd(v->position, {0, kClimbAbove, 0}); }

float aheadValue(const CVehicle* v, const Vec3& target) {
  Vec3 to = qMthVecSub(target, v->position);
  return Unit(&to) ? qMthVecDot(Forward(v), to) : 0;
}

// Ground vehicles turn toward the target (full turn when it is not ahead)
// and keep their pursuit ranges.
void chaseOnGround(CVehicle* v, const Vec3& target) {
  float dist_sq = 0, turn = 0;
  AISteerGroundVehicle(v, target, &dist_sq, &turn);
  if (aheadValue(v, target) < 0 && std::fabs(turn) > 0) turn = turn > 0 ? 1.0f : -1.0f;
  const float throttle = dist_sq > v->pursuit_range_max_sq ? 1.0f : dist_sq >= v->pursuit_range_min_sq ? 0.0f : -1.0f;
  v->roll_input = v->roll_control = turn;
  v->drive_input = v->drive_control = throttle;
}

// Turning in place toward the target.
void turnInPlace(CVehicle* v, const Vec3& target) {
  AISteerGroundVehicle(v, target, nullptr, nullptr);
  v->drive_input = v->drive_control = 0;
}

bool slotUsable(const WeaponSlot& s) { return (s.flags & SLOT_USABLE) && s.weapon; }

}  // namespace

bool AISegmentHits(const CVehicle* v, const Vec3& from, const Vec3& to) {
  Node* world = g_setup.world;
  if (!world) return false;
  if (v->node) kwNodeSetIntersectSurface(v->node, 0);
  kwDISetFirstHitOnly(1);
  KWHitList hits{};
  const int found = kwDISegment(world, &hits, from.x, from.y, from.z, to.x, to.y, to.z);
  kwDISetFirstHitOnly(0);
  if (v->node) kwNodeSetIntersectSurface(v->node, 1);
  return found == 0 && hits.count > 0;
}

AiCalls ai_calls;

namespace {

// The vehicles that may be a team's enemies (of another side, not neutral),
// in list order, kept by the searching team: most vehicles of a big fight
// are on one side, and their searches pass over each other without reading
// every record. Rebuilt when the sides' version has moved.
struct EnemyCandidates {
  int32_t team = TEAM_NEUTRAL;
  uint64_t version = 0;
  std::vector<CVehicle*> vehicles;
};
std::vector<EnemyCandidates> g_enemy_candidates;
// Turrets read their side from the mission: a few sides, never many.
constexpr size_t kKeptSides = 8;

const std::vector<CVehicle*>& enemyCandidates(int32_t team) {
  const uint64_t version = VehicleSidesVersion();
  auto kept = std::find_if(g_enemy_candidates.begin(), g_enemy_candidates.end(),
                           [&](const EnemyCandidates& c) { return c.team == team; });
  bool stale = kept == g_enemy_candidates.end();
  if (stale) {
    if (g_enemy_candidates.size() >= kKeptSides) g_enemy_candidates.clear();
    kept = g_enemy_candidates.insert(g_enemy_candidates.end(), EnemyCandidates{team, version, {}});
  }
  if (stale || kept->version != version) {
    kept->version = version;
    kept->vehicles.clear();
    for (CVehicle* v = g_vehicle_list.first; v; v = v->next)
      if (v->team != team && v->team != TEAM_NEUTRAL) kept->vehicles.push_back(v);
  }
  return kept->vehicles;
}

}  // namespace

TargetRef FindNearestEnemy(const Vec3& point, int32_t team, bool only_above, bool horizontal) {
  TargetRef best;
  float best_distance = 0;
  auto distance = [&](const Vec3& p) {
    return horizontal ? qMthDistanceXZ(&point, &p) : qMthDistance(&point, &p);
  };
  auto consider = [&](int32_t kind, void* object, int32_t side, const Vec3& p, float bias) {
    if (side == team || side == TEAM_NEUTRAL || team == TEAM_NEUTRAL) return;
    if (only_above && p.y < point.y) return;
    const float d = distance(p) + bias;
    if (!std::isfinite(d)) return;
    if (!best.object || d < best_distance) best = {kind, object}, best_distance = d;
  };
  for (CVehicle* v : enemyCandidates(team))
    if (v->state != VEHICLE_DEAD && v->active) consider(TARGET_VEHICLE, v, v->team, v->position, v->target_bias);
  for (Node* node : g_ai_ground_objects) {
    const TargetRef ref{TARGET_TAGGED, node};
    if (node && !ref.IsDestroyed()) consider(TARGET_TAGGED, node, ref.Team(), ref.Position(), 0);
  }
  return best;
}

void AIAcquireTarget(CVehicle* v, const Vec3& search_point) {
  v->current_target = FindNearestEnemy(search_point, v->team, false, false);
  if (!v->current_target.object) return;
  if (!v->attack_zone.Contains(qMthVecSub(v->current_target.Position(), search_point))) v->current_target = {};
}

bool AIStartAttack(CVehicle* v) {
  if (!v->current_target.object || v->current_target.IsDestroyed()) return false;
  if (!sameTarget(v->current_target, v->target)) {
    if (!(g_vehicle_clock > v->ai_wake_time)) return false;
    if (g_player_vehicle && v->current_target.object == g_player_vehicle && !v->visible_to_player) return false;
  }
  beginAttack(v);
  return true;
}

bool AIAttackTarget(CVehicle* v) {
  dropDestroyed(v);
  const TargetRef t = v->current_target;
  if (!t.object) {
    endAttack(v);
    return false;
  }
  const Vec3 tp = t.Position();
  Vec3 pv = {0, 0, 0};
  switch (v->mode) {
    case MODE_JET:
    case MODE_WINGMAN:
      switch (v->ai_substate) {
        case 0: {
          const Vec3 p = pursuitPoint(v, &pv);
          AISteerAircraft(v, p, pv, kPursuitGain, false);
          break;
        }
        case 2: AISteerAircraft(v, climbPoint(v), {0, 0, 0}, kClimbGain, true); break;
        case 3: {
          Vec3 p = aheadOfTarget(t);
          p.y = std::max(p.y, 30.0f);
          AISteerAircraft(v, p, t.Velocity(), kPursuitGain, false);
          Vec3 from_target = qMthVecSub(v->position, tp);
          if (Unit(&from_target) && qMthVecDot(from_target, qMthMatrixRow(t.Orientation(), 2)) < -0.75f) {
            v->roll_input = v->roll_control = 1;
            v->pitch_input = v->pitch_control = 0;
          }
          break;
        }
        default: AISteerAircraft(v, v->ai_point, {0, 0, 0}, kClimbGain, false); break;
      }
      break;
    case MODE_HELI:
      if (v->ai_substate == 0 || v->ai_substate == 3) {
        Vec3 p = pursuitPoint(v, &pv);
        p.y += 9.144f;
        AISteerGroundVehicle(v, p, nullptr, nullptr);
      } else if (v->ai_substate == 2) {
        AISteerGroundVehicle(v, climbPoint(v), nullptr, nullptr);
      } else {
        AISteerGroundVehicle(v, v->ai_point, nullptr, nullptr);
      }
      break;
    default: chaseOnGround(v, tp); break;
  }
  ComputeGunAimPoints(v);
  AIFireWeapon(v, true, qMthDistanceSquared(&v->position, &tp), aheadValue(v, tp), true);
  if (!sameTarget(v->current_target, v->target)) {
    const bool timed_out = g_vehicle_clock >= v->ai_wake_time;
    const bool gone = v->current_target.IsDestroyed();
    const bool strayed = !v->return_zone.Contains(qMthVecSub(v->position, v->home_point));
    const bool hurt = v->health < 0.5f * v->health_max;
    if (timed_out || gone || strayed || hurt) endAttack(v);
  }
  dropDestroyed(v);
  return true;
}

bool AIEngageAndAlertGroup(CVehicle* v) {
  const Vec3 tp = v->current_target.Position();
  turnInPlace(v, tp);
  ComputeGunAimPoints(v);
  if (!AIStartAttack(v)) return false;
  for (CVehicle* w = v->group_next; w && w != v; w = w->group_next)
    if (w->ai_state == 2) beginAttack(w);
  return true;
}

bool AIEngageTarget(CVehicle* v) {
  const Vec3 tp = v->current_target.Position();
  turnInPlace(v, tp);
  const bool aimed = ComputeGunAimPoints(v);
  AIFireWeapon(v, true, qMthDistanceSquaredXZ(&v->position, &tp), aheadValue(v, tp), true);
  return aimed;
}

void AIEvadeMissiles(CVehicle* v) {
  const IncomingMissile* m = g_incoming_missiles;
  for (; m; m = m->next)
    if ((m->target == &v->position || m->target == &v->target_point) &&
        qMthDistanceSquared(&m->position, &v->position) < kMissileThreatSq)
      break;
  if (!m) {
    v->ai_substate = 0;
    return;
  }
  const Vec3 d = qMthVecSub(m->position, v->position);
  const Vec3 b = Back(v);
  const float own_speed = speedOf(v->velocity);
  auto sideways = [&](float y) {
    if (b.x == 0 && b.z == 0) return Vec3{1, y, 0};
    const float c = d.x * b.z - d.z * b.x >= 0 ? 1.0f : -1.0f;
    return Vec3{c * b.z, y, -c * b.x};
  };
  const float db = qMthVecDot(d, b);
  Vec3 dir;
  if (db < -0.7f) {
    dir = sideways(v->position.y > 50 && d.y >= 0 ? -0.5f : 0.0f);
  } else if (db > 0.7f) {
    if (m->speed > own_speed) {
      dir = sideways(0.2f);
    } else {
      dir = qMthVecScale(d, -1);
      dir.y = d.y < 0 && d.y > -100 ? dir.y * (1 + 0.01f * d.y) : 0;
    }
  } else {
    dir = qMthVecScale(d, -1);
    if (d.y < 0) dir.y = d.y;
  }
  if (!Unit(&dir)) dir = Forward(v);
  v->ai_point = qMthVecAdd(v->position, qMthVecScale(dir, 1000));
  v->ai_substate = 1;

  const float closing = m->speed - own_speed;
  if (g_vehicle_clock < v->next_decoy_time || !(closing > 0)) return;
  float cm[5];
  std::copy(g_player_tuning_now.enemy_cm_usage_now, g_player_tuning_now.enemy_cm_usage_now + 5, cm);
  if (v->mode == MODE_WINGMAN) {
    cm[0] *= 1.5f;
    cm[1] *= 0.6f;
    cm[2] = 0.8f;
    cm[3] *= 1.1f;
    cm[4] *= 1.2f;
  }
  if (qMthVecLength(d) / closing >= cm[0]) return;
  v->next_decoy_time = g_vehicle_clock + cm[1];
  if (uniform() < cm[2]) ReleaseCountermeasure(v, m->decoy_type, cm[3], cm[4]);
}

void AIJoinFormation(CVehicle* v) {
  const float now = g_vehicle_clock;
  if (!v->unarmed) {
    bool rounds = false;
    for (const WeaponSlot& s : v->weapon_slots) rounds = rounds || (slotUsable(s) && s.rounds > 0);
    if (!rounds) {
      v->unarmed = true;
      v->rearm_time = now + kRearmSeconds;
    }
  } else if (now > v->rearm_time) {
    for (WeaponSlot& s : v->weapon_slots)
      if (slotUsable(s)) s.rounds = 1;
    v->unarmed = false;
  }
  if (!v->unarmed) {
    if (v->ai_substate == 4) v->ai_substate = 0;
    return;
  }
  if (v->ai_substate == 1 || v->ai_substate == 2) return;
  const RouteGraph* g = FindRouteGraph(v->route_net);
  if (g && g->style == 3) {
    v->ai_substate = 0;
    return;
  }
  CVehicle* leader = nullptr;
  float best = kFormationRangeSq;
  for (CVehicle* w = g_vehicle_list.first; w; w = w->next) {
    if (w == v || !alive(w) || !isAir(w) || w->team != v->team || w->ai_substate == 4) continue;
    const float d = qMthDistanceSquared(&v->position, &w->position);
    if (d <= best) best = d, leader = w;
  }
  if (!leader) return;
  v->ai_point = qMthVecAdd(leader->position, qMthVecScale(Forward(leader), FollowDistance(speedOf(leader->velocity))));
  v->ai_substate = 4;
}

void AIAvoidGround(CVehicle* v) {
  bool hit = v->position.y < 0;
  if (!hit && v->position.y <= kGroundTestHeight)
    hit = AISegmentHits(v, v->position, qMthVecAdd(v->position, qMthVecScale(v->velocity, kGroundLookAhead)));
  if (hit) v->ai_substate = 2;
  else if (v->ai_substate == 2) v->ai_substate = 0;
}

void AIWingmanUpdate(CVehicle* v) {
  CVehicle* leader = targetVehicle(v->target);
  if (v->target.object && v->target.object != g_player_vehicle) {
    v->wingman_order = 2;
    v->wingman_engaged = true;
  }
  if (v->ai_substate == 1) {
    AISteerAircraft(v, v->ai_point, {0, 0, 0}, kFormationGain, false);
    return;
  }
  if (v->ai_substate == 2) {
    AISteerAircraft(v, climbPoint(v), {0, 0, 0}, kClimbGain, true);
    return;
  }
  const TargetRef t = v->current_target;
  const bool has_target = t.object != nullptr;
  const Vec3 lp = leader ? leader->position : v->position;
  const Vec3 lv = leader ? leader->velocity : Vec3{0, 0, 0};
  auto formationPoint = [&] {
    if (!leader) return v->position;
    return qMthVecAdd(qMthVecAdd(lp, qMthVecScale(Right(leader), 4)), qMthVecScale(Back(leader), 1));
  };
  auto say = [](const char* line) {
    ai_calls.PlayNamedVoice(line);
  };
  Vec3 aim = formationPoint(), aim_velocity = lv;
  switch (v->wingman_order) {
    case 0: {
      if (alive(leader) && leader->airborne && qMthDistanceSquared(&v->position, &lp) < 500.0f * 500.0f &&
          qMthVecDot(v->velocity, v->velocity) > 44.718643f) {
        if (!v->wingman_greeted && !v->wingman_engaged) say("sg_wingman_greeting");
        v->wingman_greeted = true;
        v->wingman_order = 1;
      }
      aim = qMthVecAdd(lp, {0, 200, 0});
      if (has_target) {
        const Vec3 tp = t.Position();
        if (qMthDistanceSquared(&v->position, &tp) < 800.0f * 800.0f) aim = aheadOfTarget(t), aim_velocity = t.Velocity();
      }
      break;
    }
    case 1:
    case 4:
      if (v->wingman_order == 4 && qMthDistanceSquared(&v->position, &v->wingman_point) < 50.0f * 50.0f)
        v->wingman_order = 1;
      if (has_target) v->wingman_order = 2;
      break;
    case 2:
      if (has_target) {
        const float dy = 3 * (v->position.y - lp.y);
        const float limit = leader == g_player_vehicle ? 1440000.0f : 640000.0f;
        if (qMthDistanceSquaredXZ(&v->position, &lp) + dy * dy > limit) v->wingman_order = 1;
        aim = aheadOfTarget(t), aim_velocity = t.Velocity();
      } else {
        v->wingman_order = 1;
        if (!v->wingman_engaged && alive(leader)) {
          const TargetRef near = FindNearestEnemy(v->target_point, v->team, false, true);
          const Vec3 np = near.Position();
          if (!near.object || qMthDistanceXZ(&v->target_point, &np) > 1800)
            say("sg_wingman_clean_clear");
        }
      }
      break;
    case 3:
      if (has_target) v->wingman_order = 2;
      if (qMthDistanceSquared(&v->position, &v->wingman_point) < 50.0f * 50.0f) v->wingman_order = 4;
      aim = v->wingman_point, aim_velocity = {0, 0, 0};
      break;
    default: break;
  }
  AISteerAircraft(v, aim, aim_velocity, kFormationGain, false);
  if (!has_target || v->current_target.IsDestroyed()) return;
  const WeaponSlot* slot = v->current_slot;
  if (slot && slot->weapon && leader) {
    float speed = 0, range = 0;
    Vec3 a, b;
    if (WeaponBallistics(slot->weapon, &speed, &range)) {
      const int n = AISolveIntercept(v->position, lp, speed, qMthVecSub(lv, v->velocity), &a, &b);
      const Vec3 f = Forward(v);
      // The leader is in the line of fire.
      if ((n >= 1 && qMthVecDot(a, f) > 0.9f) || (n == 3 && qMthVecDot(b, f) > 0.9f)) return;
    }
  }
  ComputeGunAimPoints(v);
  const Vec3 tp = t.Position();
  const bool missiles = !OwnMissileInFlight(v);
  AIFireWeapon(v, true, qMthDistanceSquared(&v->position, &tp), aheadValue(v, tp), missiles);
}

void AIUpdate(CVehicle* v) {
  if (!v || v->on_path || v->state == VEHICLE_DEAD) return;
  const float now = g_vehicle_clock;
  dropDestroyed(v);
  Vec3 search = v->target_point;
  CVehicle* assigned = targetVehicle(v->target);
  if (v->mode == MODE_WINGMAN && assigned && assigned != g_player_vehicle) {
    search = assigned->target_point;
    v->attack_zone.radius_sq = kWingmanSearchRadiusSq;
  }
  AIAcquireTarget(v, search);
  if (!v->current_target.object) {
    if (v->mode != MODE_WINGMAN && v->target.object && !v->target.IsDestroyed()) v->current_target = v->target;
    else if (v->ai_state == 1) endAttack(v);
  }
  if (isAir(v) && v->ai_substate != 2) AIEvadeMissiles(v);
  if (v->mode == MODE_JET || v->mode == MODE_HELI) AIJoinFormation(v);
  if (v->mode == MODE_JET && !v->is_smart && now >= v->loiter_time) {
    const float r = uniform();
    if (v->ai_substate == 0) {
      v->ai_substate = 3;
      v->loiter_time = now + 50 + 20 * r;
    } else {
      if (v->ai_substate == 3) v->ai_substate = 0;
      v->loiter_time = now + 150 + 60 * r;
    }
  }
  if (v->mode == MODE_WINGMAN) {
    AIWingmanUpdate(v);
    return;
  }
  const bool has_target = v->current_target.object != nullptr;
  switch (v->ai_state) {
    case 1: AIAttackTarget(v); return;
    case 2:
      if (has_target) AIEngageAndAlertGroup(v);
      return;
    case 3:
      if (has_target) AIEngageTarget(v);
      return;
    case 0:
    case 4: break;
    default: return;
  }
  AIFollowRoute(v);
  if (!has_target) {
    ComputeGunAimPoints(v);
    return;
  }
  if ((v->mode == MODE_HELI && v->ai_state == 4) || v->mode == MODE_SHIP || v->mode == MODE_PLANE) {
    const Vec3 tp = v->current_target.Position();
    if (ComputeGunAimPoints(v)) AIFireWeapon(v, true, qMthDistanceSquared(&v->position, &tp), 0, true);
  } else {
    AIStartAttack(v);
  }
}

void AIDisableAll() {
  for (CVehicle* v = g_vehicle_list.first; v; v = v->next) {
    if (v->state != VEHICLE_AI) continue;
    if (v->ai_state == 1) v->ai_state = v->ai_home_state;
    v->ai_disabled = 1;
    v->ai_wake_time = g_vehicle_clock + kDisabledWait;
  }
}

void AIEnableAll() {
  for (CVehicle* v = g_vehicle_list.first; v; v = v->next) {
    if (v->state != VEHICLE_AI) continue;
    v->ai_disabled = 0;
    v->ai_wake_time = g_vehicle_clock + kEnableSpread * uniform();
  }
}

void AIBuildGroups() {
  for (CVehicle* v = g_vehicle_list.first; v; v = v->next) {
    if (!alive(v) || v->group_next != v || v->route_net < 0) continue;
    CVehicle* first = g_vehicle_list.first;
    while (first && first->route_net != v->route_net) first = first->next;
    if (!first || first == v) continue;
    v->group_next = first->group_next;
    first->group_next = v;
  }
}
