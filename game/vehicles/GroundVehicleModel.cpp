// Tanks: the turn and speed rules on the ground, and a terrain model that
// stands the hull on four platform points, each with its own vertical speed.
#include <algorithm>
#include <cmath>

#include "game/flight/FlightModel.h"
#include "game/flight/GroundContact.h"
#include "game/flight/VehicleParts.h"
#include "game/vehicles/VehicleMove.h"
#include "game/vehicles/VehicleMotion.h"
#include "game/weapons/Weapons.h"
#include "game/world/Vehicle.h"
#include "game/world/World.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qMath/qMath.h"
#include "qModel/kModDecal.h"
#include "qModel/kModel.h"

namespace {

// Stands for "nothing under this point". It lies below every real height, so the first surface in
// reach beats it, and it also starts the water level that is raised by taking the maximum.
constexpr float kNoGround = -1e30f;
// A point on water rests this far under the surface: water at 10 counts as ground at 9.7.
constexpr float kWaterDepth = 0.3f;
// In radians, about 30 degrees.
constexpr float kMaxAirborneTilt = 0.5236f;
// Below this the three points lie on one line and give no attitude.
constexpr float kCollinear = 1e-5f;

// Closes the gap to the target exponentially, so the result hardly depends on the frame rate. With
// rate 3 and dt 0.1 about 74 percent of the gap remains, and a positive rate does not overshoot.
float ease(float value, float target, float rate, float dt) {
  return target + (value - target) * qMthFastExpNeg(rate * dt);
}

// A negative wanted soil matches nothing. Without that test a soil number left at -1 would match
// the -1 that marks a point with no hit.
bool isSoil(int32_t soil, int32_t wanted) { return wanted >= 0 && soil == wanted; }

// A point with no surface keeps kNoGround and soil -1. The water level is shared by the four
// points and is the highest one met.
struct PlatformProbe {
  float ground[4];
  int32_t soil[4];
  float water_level = kNoGround;
  int bridge_points = 0;
};

// The altitudes under the four points, the vehicle's own node and the
// player's left out.
void probePlatformPoints(CVehicle* v, PlatformProbe* out) {
  const float dt = g_vehicle_dt;
  Vec3 query[4];
  for (int i = 0; i < 4; ++i) {
    v->platform_world[i] = qMthTransformPoint(v->matrix, v->platform_points[i]);
    query[i] = v->platform_world[i];
    // The query starts one unit above where the point will be after this frame's vertical move, so
    // ground rising to meet the hull is still found.
    query[i].y += v->velocity.y * dt + 1;
    out->ground[i] = kNoGround;
    out->soil[i] = -1;
  }
  static KWHitList lists[4];
  // The lists are static and keep last frame's hits, so their counts must be cleared before the
  // query.
  for (KWHitList& l : lists) l.count = 0;
  Node* own = v->node;
  Node* player = g_player_vehicle && g_player_vehicle != v ? g_player_vehicle->node : nullptr;
  // Remembered so that only a node whose flag was set gets it back. With its own node left in, the
  // tank would find itself as ground and climb on it.
  const bool own_on = own && (own->flags & KW_ALTITUDE_SURFACE);
  const bool player_on = player && (player->flags & KW_ALTITUDE_SURFACE);
  if (own_on) kwNodeSetAltitudeSurface(own, 0);
  if (player_on) kwNodeSetAltitudeSurface(player, 0);
  const bool found = g_ground.world && kwDIAltitudeMulti(g_ground.world, query, 4, 0, lists) == 0;
  if (own_on) kwNodeSetAltitudeSurface(own, 1);
  if (player_on) kwNodeSetAltitudeSurface(player, 1);
  // This must stay below the two restores, or a failed query would leave both nodes out of later
  // altitude queries. The points then keep kNoGround and fall.
  if (!found) return;
  const GroundSoils& s = g_ground_soils;
  for (int i = 0; i < 4; ++i) {
    int index = -1;
    out->ground[i] = GroundHeightUnder(lists[i], v->platform_world[i].y, 4, s.water, &out->water_level, &index);
    if (index < 0) continue;
    const KWHit& hit = lists[i].hits[index];
    out->soil[i] = hit.polygon_attr;
    // The first point alone decides the vehicle's zone.
    if (i == 0) std::copy(hit.zone_set, hit.zone_set + 4, v->zone);
    if (isSoil(out->soil[i], s.bridge)) ++out->bridge_points;
    // In quicksand or lava at or under the water level the point is held just below the surface
    // instead of standing on the bottom.
    if ((isSoil(out->soil[i], s.quicksand) || isSoil(out->soil[i], s.lava)) && out->ground[i] <= out->water_level)
      out->ground[i] = out->water_level - kWaterDepth;
    if (isSoil(out->soil[i], s.opensesame)) g_motion_calls.OpenGeneratorDoorAbove(v, hit.node);
  }
}

// Soils that hurt: "death" within half a unit, "water" draining a fifth of
// the health a second. Applied once a frame, however many points touch.
void applyHarmfulSoils(CVehicle* v, const PlatformProbe& p) {
  bool death = false, water = false;
  for (int i = 0; i < 4; ++i) {
    if (p.ground[i] == kNoGround || v->platform_world[i].y - p.ground[i] > 0.5f) continue;
    death |= isSoil(p.soil[i], g_ground_soils.death);
    water |= isSoil(p.soil[i], g_ground_soils.water);
  }
  // Returns before the drain, so one frame cannot explode the vehicle twice.
  if (death) {
    ExplodeVehicle(v);
    return;
  }
  // A vehicle already at zero health is left alone, so the drain explodes it just once, on the
  // frame its health runs out. From full health that takes five seconds.
  if (!water || v->health <= 0) return;
  v->health -= v->health_max * 0.2f * g_vehicle_dt;
  if (v->health <= 0) {
    v->health = 0;
    ExplodeVehicle(v);
  }
}

// With off_when_zero a still track has its scrolling switched off, not merely set to zero speed.
void scrollTrack(Node* track, float value, bool off_when_zero) {
  if (!track || !track->graphics_data) return;
  if (off_when_zero && value == 0) {
    kModSetTextureScroll(track->graphics_data, 0, 0, 0);
    return;
  }
  kModSetTextureScroll(track->graphics_data, 1, value, 0);
  kModScrollTextures(track->graphics_data);
}

void scrollTracks(CVehicle* v) {
  // Turning speeds one side and slows the other: drive speed 10 with turn rate 1 gives right -7.75
  // and left -12.25. Turning on the spot runs the two sides in opposite directions.
  const float right = -v->drive_speed + 2.25f * v->turn_rate, left = -v->drive_speed - 2.25f * v->turn_rate;
  if (v->track_nodes[0] && v->track_nodes[1]) {
    scrollTrack(v->track_nodes[0], right * 1.72f, false);
    scrollTrack(v->track_nodes[1], left * 1.72f, false);
  }
  // Nodes 2 and 3 follow the right side, 4 and 5 the left. A type with no top speed leaves them
  // untouched.
  if (v->rates[1] != 0)
    for (int i = 2; i < 6; ++i) scrollTrack(v->track_nodes[i], (i < 4 ? right : left) * 0.03f, true);
}

}  // namespace

// Picks the highest surface not more than the tolerance above the given height. With height 10 and
// tolerance 4, hits at 5, 13 and 16 give 13, so a deck overhead is not taken for ground. With no
// such hit it returns kNoGround and index -1.
float GroundHeightUnder(const KWHitList& hits, float height, float tolerance, int32_t water_soil, float* water_level,
                        int* hit_index) {
  float best = kNoGround;
  *hit_index = -1;
  const int n = std::clamp(hits.count, 0, static_cast<int32_t>(KW_MAX_HITS));
  for (int i = 0; i < n; ++i) {
    float top = hits.hits[i].point.y;
    // Any water hit raises the water level, even one too high to stand on. Its top is lowered
    // before the reach test.
    if (isSoil(hits.hits[i].polygon_attr, water_soil)) {
      *water_level = std::max(*water_level, top);
      top -= kWaterDepth;
    }
    if (top <= height + tolerance && top > best) {
      best = top;
      *hit_index = i;
    }
  }
  return best;
}

// Moves one point for a frame. The height takes the old speed or snaps to the ground, while the
// speed only eases toward its target, which softens bumps.
void IntegratePlatformPoint(float* y, float* speed, float ground, bool* airborne, float gravity, float dt) {
  // The ground case divides by dt.
  if (dt <= 0) return;
  const float before = *y;
  const float moved = before + dt * *speed;
  float target;
  if (moved - dt * gravity * dt > ground) {
    target = *speed - dt * gravity;
    *y = moved;
    *airborne = true;
  } else {
    // Reads the airborne flag before it is cleared below. A point already down aims for the speed
    // that reaches the new ground: 0.2 higher in 0.05 seconds is 4 units a second. A landing point
    // aims near zero, but easing leaves it most of its falling speed, which FollowTerrain reads as
    // the landing speed.
    target = *airborne ? -dt * gravity : (ground - before) / dt;
    *y = ground;
    *airborne = false;
  }
  *speed = ease(*speed, target, 3, dt);
}

void FollowTerrain(CVehicle* v) {
  const float dt = g_vehicle_dt;
  PlatformProbe probe;
  probePlatformPoints(v, &probe);
  applyHarmfulSoils(v, probe);
  // Two or more points on a bridge cut both limits to a fifth.
  const bool crawl = probe.bridge_points > 1;
  v->max_drive_speed = crawl ? 0.2f * v->rates[1] : v->rates[1];
  v->max_turn_rate = crawl ? 0.2f * v->turns[1] : v->turns[1];

  // Three points fix a plane, so the one over the lowest ground is left out and the hull may
  // bridge a hole under it. On a tie the lower index is left out.
  int pivot = 0;
  for (int i = 1; i < 4; ++i)
    if (probe.ground[i] < probe.ground[pivot]) pivot = i;
  const bool was_airborne = v->airborne != 0;
  bool all_airborne = true;
  int first = -1;
  for (int i = 0; i < 4; ++i) {
    if (i == pivot) continue;
    if (first < 0) first = i;
    IntegratePlatformPoint(&v->platform_world[i].y, &v->platform_speed[i], probe.ground[i], &v->platform_airborne[i],
                           v->gravity, dt);
    all_airborne &= v->platform_airborne[i];
  }
  // One grounded point of the three is enough to count as on the ground.
  v->airborne = all_airborne ? 1 : 0;
  if (was_airborne && !v->airborne) {
    const float landing_speed = v->platform_speed[first];
    if (v->state != VEHICLE_LIVE) {
      if (landing_speed < -0.5f && v->route_net >= 0) g_motion_calls.RejoinRouteNet(v);
    } else {
      PlayVehicleSound(v, 3, std::fabs(landing_speed) * 0.1f);
    }
  }

  // The point with the smallest vertical speed becomes the reference that the other two are
  // measured against.
  int base = -1;
  for (int i = 0; i < 4; ++i)
    if (i != pivot && (base < 0 || std::fabs(v->platform_speed[i]) < std::fabs(v->platform_speed[base]))) base = i;
  // Takes the two remaining points in cyclic order: base 1 with pivot 2 gives 3 and 0.
  int others[2], k = 0;
  for (int step = 1; step < 4 && k < 2; ++step)
    if (const int i = (base + step) % 4; i != pivot) others[k++] = i;
  const int g = others[0], h = others[1];
  const float base_speed = v->platform_speed[base];
  v->velocity.y = base_speed;
  const Vec3 d1 = qMthVecSub(v->platform_points[g], v->platform_points[base]);
  const Vec3 d2 = qMthVecSub(v->platform_points[h], v->platform_points[base]);
  const float s1 = v->platform_speed[g] - base_speed, s2 = v->platform_speed[h] - base_speed;
  // Solves s = d.x * roll - d.z * pitch for the two arms at once. D is the determinant, near zero
  // when the points are in line; the old rates then stay as targets.
  const float D = d2.z * d1.x - d1.z * d2.x;
  float pitch_target = v->pitch_rate, roll_target = v->roll_rate;
  if (std::fabs(D) >= kCollinear) {
    pitch_target = (s1 * d2.x - s2 * d1.x) / D;
    roll_target = (s1 * d2.z - s2 * d1.z) / D;
  }
  if (v->airborne) pitch_target = -0.7f;
  v->pitch_rate = ease(v->pitch_rate, pitch_target, v->a_damping, dt);
  v->roll_rate = ease(v->roll_rate, roll_target, v->a_damping, dt);
  // Rebuilds the speeds from the eased rates, the left-out point's too, so that all four move as
  // one rigid plate next frame.
  for (int i : {g, h, pivot}) {
    const Vec3 d = qMthVecSub(v->platform_points[i], v->platform_points[base]);
    v->platform_speed[i] = d.x * v->roll_rate - d.z * v->pitch_rate + base_speed;
  }

  const Vec3 a = qMthVecSub(v->platform_world[g], v->platform_world[base]);
  const Vec3 b = qMthVecSub(v->platform_world[h], v->platform_world[base]);
  Vec3 n = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  // The sign of the cross product depends on the order of the points, so it is turned to face
  // upward.
  if (n.y < 0) n = qMthVecScale(n, -1);
  if (qMthNormalize(&n) > 1e-6f) v->up = n;
  PlaneHeightAt(&v->position, v->platform_world[base], v->up);
  AlignForwardToGround(v);
  MatrixFromForwardUp(v);
  // Turns the up vector back by the heading to read pitch and roll from it. At heading 0 an up of
  // (0, 0.866, 0.5) gives a pitch of 30 degrees.
  const float ch = std::cos(v->angles.y), sh = std::sin(v->angles.y);
  const float local_x = v->up.x * ch - v->up.z * sh, local_z = v->up.x * sh + v->up.z * ch;
  v->angles.x = qMthAsin(local_z);
  v->angles.z = qMthAsin(-local_x);
  // At the tilt limit the rate is zeroed too, or it would go on pushing against the limit.
  if (v->airborne) {
    if (std::fabs(v->angles.x) > kMaxAirborneTilt) {
      v->angles.x = std::clamp(v->angles.x, -kMaxAirborneTilt, kMaxAirborneTilt);
      v->pitch_rate = 0;
    }
    if (std::fabs(v->angles.z) > kMaxAirborneTilt) {
      v->angles.z = std::clamp(v->angles.z, -kMaxAirborneTilt, kMaxAirborneTilt);
      v->roll_rate = 0;
    }
  }
}

void DriveTank(CVehicle* v) {
  const float dt = g_vehicle_dt;
  // Without ground contact steering has no effect and the turn just dies away. This flag is still
  // last frame's; FollowTerrain sets the new one, which the shadow below uses.
  if (v->airborne) v->turn_rate *= qMthFastExpNeg(dt);
  else UpdateTurnRate(v);
  AdvanceOnGround(v);
  if (v->airborne) {
    // Halves both speeds in about 1.4 seconds in the air.
    const float decay = qMthFastExpNeg(0.5f * dt);
    v->side_speed *= decay;
    v->drive_speed *= decay;
  } else {
    UpdateDriveSpeed(v);
  }
  MoveOnFrameSpeeds(v);
  CarryContactPoints(v);
  ProbeAndRespond(v);
  FollowTerrain(v);
  if (v->shadow_node) kwNodeSetActive(v->shadow_node, v->airborne ? 0 : 1);
  FinishGroundFrame(v);
  scrollTracks(v);
}
