// What lies under the player's wheels and what happens there: the probe,
// the catapult run, the ground roll, touchdown, the collision sweep of the
// collision points and crash death.
#include "game/flight/GroundContact.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/flight/Flight.h"
#include "game/flight/FlightModel.h"
#include "game/hud/Hud.h"
#include "game/settings/Settings.h"
#include "game/world/FlightShared.h"
#include "game/world/MissionLog.h"
#include "game/world/MissionStats.h"
#include "game/world/Vehicle.h"
#include "qClass/kwCopy.h"
#include "qClass/kwList.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwQuery.h"
#include "qClass/kwTransform.h"
#include "qEffect/qEffAnim.h"
#include "qInput/qInput.h"
#include "qMath/qMath.h"
#include "qSound/qSound.h"
#include "qUtil/qLoc.h"
#include "qUtil/qUtlTimer.h"
#include "qWeapon/qWeapon.h"

// Finds the surface under an aircraft with a short vertical segment and acts on it: launch, roll,
// landing, collision and death. surface_class is the shared state that passes control along.
// TouchDown leaves a deck or strip class behind, the flight model's ground phase then calls
// TakeOffRun or LandingRun, and these set SURFACE_NONE at lift-off to return the aircraft to the
// flight model. GroundCollision sweeps the collision points between frames, and its hit goes to
// CrashInto, which ends in killVehicle.
GroundSetup g_ground;
GroundForces g_ground_forces = Aerodynamics;

namespace {

// A game bit of the node flags: the vehicle's own node while its queries run.
constexpr uint32_t kOwnNode = 0x10000000;
constexpr float kCosTwentyDegrees = 0.93969f;
constexpr float kTwentyDegrees = 0.349065850399f;
constexpr float kTwoHundredKnotsSquared = 105.842949f;
constexpr float kTenKnots = 0.5144f;
constexpr float kTwoKnots = 0.10288f;
// Lift-off needs 1.1 times the weight, while TouchDown without a hook needs less than 1.0. In
// between a rolling jet keeps rolling and a flying one keeps flying, so the state does not
// flicker.
constexpr float kLiftOff = 1.1f;
// In the unit of veh_weight: a weight of 40000 gives 5 G, or 4.91 units/s2.
constexpr float kCatapultForce = 200000;
constexpr float kForceToAcceleration = 0.982f;
// The blow that what a crash flies into takes.
constexpr float kCrashDamage = 100;

// A negative wanted value matches nothing, even a polygon whose own attribute is the same negative
// number.
bool matches(int32_t soil, int32_t wanted) { return wanted >= 0 && soil == wanted; }

float weightOf(const CVehicle* v) { return v->jet_params.veh_weight; }

// The query runs without the vehicle's own node in the world.
struct ExcludeOwnNode {
  Node* node;
  explicit ExcludeOwnNode(Node* n) : node(n) {
    if (node) node->flags |= kOwnNode;
    kwDISetSkipFlags(kOwnNode);
  }
  // Clearing the bit in the destructor covers early exits too; a bit left set would hide this
  // vehicle from later queries that skip it.
  ~ExcludeOwnNode() {
    if (node) node->flags &= ~kOwnNode;
  }
};

// The two-unit vertical segment around a point; 0 with hits.
int castDown(const CVehicle* v, const Vec3& p, KWHitList* hits) {
  // Emptied first, so a caller finds no stale hits when there is no world or the query fails.
  hits->count = 0;
  if (!g_ground.world) return 1;
  ExcludeOwnNode exclude(v->node);
  const int r = kwDISegment(g_ground.world, hits, p.x, p.y + 1, p.z, p.x, p.y - 1, p.z);
  return r == 0 && hits->count > 0 ? 0 : 1;
}

Node* groundLevelPart(const CVehicle* v) { return v->node ? kwNodeFindSubNodeEx(v->node, "ground_level", 0, 0) : nullptr; }

void rebuildMatrix(CVehicle* v) {
  qMthQuatToMatrix(&v->orientation, &v->matrix);
  v->matrix.t = v->position;
}

float presentHeading(const CVehicle* v) {
  Angles a;
  qMthMatrixToAngles(&v->matrix, &a);
  return a.y;
}

// Force over the weight, as the ground phases turn it into acceleration.
Vec3 accelerationOf(const CVehicle* v, const Vec3& force) {
  // A weight of zero or less gives no acceleration instead of a division by zero.
  const float w = weightOf(v);
  return w > 0 ? qMthVecScale(force, kForceToAcceleration / w) : Vec3{};
}

bool liftsOff(const CVehicle* v, float lift) { return lift >= kLiftOff * weightOf(v); }

void startAnimation(Animation* animation, Node* node) {
  if (animation) qEffAnimActivate(animation, node, 0, 0, 0);
}

// The attitude that the ground roll eases the aircraft toward.
void easeAttitude(CVehicle* v, float lift, float dt) {
  // The pitch target does not go below level, so pushing the stick cannot drive the nose into the
  // ground.
  float pitch = std::max(0.0f, (v->pitch_input * g_ground.lift_off_control_pitch + 1) * g_ground.lift_off_pitch);
  float roll = v->roll_input * 0.125f;
  const float w = kLiftOff * weightOf(v);
  // Short of lift-off the attitude follows the share of lift: at half the lift needed, half the
  // pitch and roll.
  if (lift < w && w > 0) {
    pitch *= lift / w;
    roll *= lift / w;
  }
  Quaternion target, delta;
  // The target takes the present heading, so easing leaves the steering alone.
  qMthQuatFromAngles(&target, presentHeading(v), pitch, roll);
  qMthQuatMultiplyConjugate(&target, &v->orientation, &delta);
  // Raising the remaining rotation to dt covers that fraction of it: 2% in a frame of 0.02 s.
  qMthQuatPower(&delta, &delta, dt);
  qMthQuatMultiply(&delta, &v->orientation, &v->orientation);
  qMthQuatNormalize(&v->orientation, &v->orientation);
  rebuildMatrix(v);
}

int killClass(const CVehicle* v) {
  if (v->mode == MODE_TANK) return 0;
  if (v->mode == MODE_SHIP) return 1;
  return 2;
}

}  // namespace

void ProbeGround(CVehicle* v) {
  KWHitList hits;
  const bool hit = castDown(v, v->position, &hits) == 0;
  // Cleared before the hit test, so the flags describe this cast alone, also when it finds
  // nothing.
  v->hook_ok = v->on_fury_strip = v->on_tagged_ground = false;
  if (!hit) {
    v->surface_class = SURFACE_NONE;
    return;
  }
  int32_t result = SURFACE_GROUND;
  for (int i = 0; i < hits.count; ++i) {
    const KWHit& h = hits.hits[i];
    const int32_t soil = h.polygon_attr;
    // The hook counts while the carrier's healthy node is active and the level heading is within
    // 20 degrees of the landing direction. This sets the flag alone; the deck class needs a hit on
    // soil_carrier in the same cast.
    if (matches(soil, g_ground.soil_arrester) && g_ground.carrier_healthy &&
        (g_ground.carrier_healthy->flags & KW_ACTIVE)) {
      Vec3 f = {v->forward.x, 0, v->forward.z};
      qMthNormalize(&f);
      if (f.x * g_ground.landing_direction.x + f.z * g_ground.landing_direction.z > kCosTwentyDegrees) v->hook_ok = true;
    }
    if (matches(soil, g_ground.soil_fury_airstrip)) {
      v->on_fury_strip = true;
      result = SURFACE_AIRSTRIP;
    }
    int32_t tag = 0;
    // A mission tag above 1 marks ground where the flight model does not open the loadout; network
    // games skip the lookup.
    if (!GetNetwork() && g_flight_calls.find_mission_tag(h.node, &tag) && tag > 1)
      v->on_tagged_ground = true;
    // Among several hits the last one on a strip or carrier decides. A strip followed by the
    // carrier gives the deck, the reverse order gives the strip, and other soils leave the result
    // as it is.
    if (matches(soil, g_ground.soil_airstrip)) result = SURFACE_AIRSTRIP;
    if (matches(soil, g_ground.soil_carrier)) result = SURFACE_DECK;
  }
  v->surface_class = result;
}

void SnapToGroundLevel(CVehicle* v) {
  // Pending node updates are flushed before the part's world position is read, so the gap is
  // measured from the current pose.
  kwListFlushUpdates();
  Vec3 reference = v->position;
  Node* part = groundLevelPart(v);
  if (part) kwNodeGetWorldPosition(part, &reference);
  else if (v->node) kwNodeGetWorldPosition(v->node, &reference);
  KWHitList hits;
  if (castDown(v, v->position, &hits) != 0) return;
  // Closes a fraction of the gap equal to the frame time: 0.5 units at 0.02 s moves 0.01. The
  // aircraft settles instead of jumping.
  v->position.y += (hits.hits[0].point.y - reference.y) * qutl_frame_time;
}

void TakeOffRun(CVehicle* v, Vec3* linear_acceleration) {
  // Running off the deck's end makes the probe find no ground, and the resulting SURFACE_NONE ends
  // the run even without enough lift.
  ProbeGround(v);
  Vec3 force = {};
  // Asks for lift at 9 G but without applying it, so force holds thrust and drag while the return
  // value tells how close lift-off is.
  const float lift = g_ground_forces(v, false, 9, 0, 0, &force, nullptr);
  qMthAddScaled(&force, &v->forward, kCatapultForce, &force);
  *linear_acceleration = accelerationOf(v, force);
  if (liftsOff(v, lift)) v->surface_class = SURFACE_NONE;
  HudSetGForce(1.0f);
}

void LandingRun(CVehicle* v, Vec3* linear_acceleration, float* steering_increment) {
  const float dt = qutl_frame_time;
  // Kept before the probe overwrites it; the change from strip to plain ground is what marks the
  // runway exit.
  const int32_t old_surface = v->surface_class;
  ProbeGround(v);
  if (v->surface_class == SURFACE_GROUND) {
    if (old_surface == SURFACE_AIRSTRIP) {
      v->runway_exit_x = v->position.x;
      v->runway_exit_z = v->position.z;
      HudAddMessage(QLocMessage(16407), 10);
    } else {
      const float dx = v->position.x - v->runway_exit_x, dz = v->position.z - v->runway_exit_z;
      // More than 15 units (150 m) from the exit point the roll ends. The flight model then takes
      // over, and its TouchDown treats plain ground as a crash.
      if (dx * dx + dz * dz > 225) v->surface_class = SURFACE_NONE;
    }
  }

  // A four-axis joystick steers with the yaw control; other input steers with roll.
  const bool rudder = GetJoystick() && qInJoyPresent() && qInJoyAxisCount() == 4;
  const float control = rudder ? v->yaw_control : v->roll_control;
  *steering_increment = control != 0 ? v->jet_params.roll_torque * dt * control : 0;

  Vec3 force = {};
  const float lift = g_ground_forces(v, false, 9, 0, 0, &force, nullptr);
  Vec3 a = accelerationOf(v, force);
  a.y = 0;
  // Only acceleration along the motion is scaled; when drag outweighs thrust, the slowing keeps
  // its natural strength.
  if (qMthVecDot(a, v->velocity) > 0) a = qMthVecScale(a, g_ground.take_off_accel_scale);

  if (liftsOff(v, lift)) {
    *steering_increment = 0;
    v->surface_class = SURFACE_NONE;
  } else {
    SnapToGroundLevel(v);
    const float w = kLiftOff * weightOf(v);
    // Grip falls from 1 with no lift to 0 at lift-off. With lift at 0.55 of the weight it is 0.5,
    // and steering keeps a quarter.
    const float grip = w > 0 ? (w - lift) / w : 0;
    *steering_increment *= grip * grip;
    const float s = qMthVecLength(v->velocity);
    if (s > 0 && dt > 0) {
      // The acceleration that would swing the velocity onto the nose within one frame. Capping it
      // at 0.8 times the grip lets a fast or light aircraft skid.
      Vec3 side = {(v->forward.x * s - v->velocity.x) / dt, (v->forward.y * s - v->velocity.y) / dt,
                   (v->forward.z * s - v->velocity.z) / dt};
      const float limit = 0.8f * grip, length = qMthVecLength(side);
      if (length > limit && length > 0) side = qMthVecScale(side, limit / length);
      a.x += side.x;
      a.z += side.z;
    }
    // A skid more than about 18 degrees off the nose is a ground loop.
    if (s > kTenKnots && qMthVecDot(v->forward, v->velocity) < 0.95f * s) KillVehicle(v);
    // Below two knots with the throttle open there is no rolling friction, so the aircraft can
    // start to move. A closed throttle brakes at 0.6 instead of 0.2, before the tuning scale and
    // grip.
    if (s >= kTwoKnots || (s > 0 && v->throttle_command == 0)) {
      const float b = v->throttle_command == 0 ? -0.6f : -0.2f;
      const Vec3 brake = qMthVecScale(v->velocity, b * g_ground.take_off_accel_scale * grip * grip / s);
      a.x += brake.x;
      a.z += brake.z;
    }
  }
  *linear_acceleration = a;
  // Comes after the lift-off test because the attitude depends on the same lift; FlyJet refreshes
  // the body axes later in the frame.
  easeAttitude(v, lift, dt);
  HudSetGForce(1.0f);
}

bool TouchDown(CVehicle* v, float lift_max) {
  if (v->gear_position < 1) return false;
  // A landing must be slower than 200 knots and sink less than 1.04 units/s (10.4 m/s). Written as
  // negated tests, so a value that is not a number also refuses the landing.
  if (!(qMthVecDot(v->velocity, v->velocity) < kTwoHundredKnotsSquared) || !(v->velocity.y > -1.04f)) return false;
  Angles a;
  qMthMatrixToAngles(&v->matrix, &a);
  if (!(std::fabs(a.z) < kTwentyDegrees) || !(std::fabs(a.x) < kTwentyDegrees)) return false;
  ProbeGround(v);
  // Unless the hook catches on the deck, a wing that can still carry the weight keeps flying. The
  // class that the probe just wrote must be undone, or the ground phase would seize the aircraft
  // on the next frame.
  if (!(v->surface_class == SURFACE_DECK && v->hook_ok) && lift_max >= weightOf(v)) {
    v->surface_class = SURFACE_NONE;
    return false;
  }
  if (v->surface_class == SURFACE_GROUND) {
    KillVehicle(v);
    return false;
  }
  if (v->surface_class == SURFACE_NONE) return false;

  // Sets the aircraft level on its heading and drops its angular momentum, so no rotation from the
  // flight survives into the roll.
  qMthQuatFromAngles(&v->orientation, a.y, 0, 0);
  rebuildMatrix(v);
  v->angular_momentum = {};
  // Back to the state before a launch: on the deck the ground phase now brings the aircraft to
  // rest, and the loadout opens when it stops.
  v->catapult_launched = false;
  v->rearm_pending = true;
  // Automatic gear and flaps will retract above 16 units/s, about 311 knots, after the next
  // take-off.
  v->flap_speed_limit = v->gear_speed_limit = 16;
  if (QSndSound* skid = qSndFind("snd_landskid")) qSndPlay(skid, 1.0f);
  v->speed_brake = false;
  HudSetBrakeLamp(0);
  if (v->on_fury_strip && !v->is_fury) {
    g_flight_calls.pause_sounds();
    startAnimation(g_ground.takefury, v->node);
  }
  if (v->hook_ok) startAnimation(g_ground.carrier_land, v->node);
  return true;
}

bool GroundCollision(CVehicle* v, Vec3* step, KWHit* hit) {
  // The deck's own height easing handles the player here, so standing on the carrier is not taken
  // for a collision.
  if (v == g_player_vehicle && v->surface_class == SURFACE_DECK) return false;
  // Bounded by the array size, so a bad count cannot run past the collision points.
  const int n = std::clamp(v->collision_point_count, 0, static_cast<int32_t>(VEHICLE_COLLISION_POINTS));
  for (int i = 0; i < n; ++i) {
    Vec3 p = v->collision_points[i];
    const Matrix34& m = v->matrix;
    // Where the point will be after the full step: turned by this frame's new attitude, then moved
    // by position and step.
    v->contact_points[i] = {p.x * m.r[0][0] + p.y * m.r[1][0] + p.z * m.r[2][0] + v->position.x + step->x,
                            p.x * m.r[0][1] + p.y * m.r[1][1] + p.z * m.r[2][1] + v->position.y + step->y,
                            p.x * m.r[0][2] + p.y * m.r[1][2] + p.z * m.r[2][2] + v->position.z + step->z};
  }
  bool collided = false;
  // The query takes at most 12 segments: the points go in batches.
  for (int first = 0; first < n && !collided && g_ground.world; first += KW_MAX_QUERY_SEGMENTS) {
    const int count = std::min(n - first, static_cast<int>(KW_MAX_QUERY_SEGMENTS));
    Vec3 ends[2 * KW_MAX_QUERY_SEGMENTS];
    for (int k = 0; k < count; ++k) {
      // Each segment runs from last frame's place to the new one, so a fast jet cannot jump over a
      // thin obstacle.
      ends[2 * k] = v->contact_prev_points[first + k];
      ends[2 * k + 1] = v->contact_points[first + k];
    }
    // Static because of its size; the lists are reused by each call, so the hits must be read
    // before the next query.
    static KWHitList lists[KW_MAX_QUERY_SEGMENTS];
    {
      // The inner scope ends the exclusion as soon as the query is done.
      ExcludeOwnNode exclude(v->node);
      if (kwDISegmentMulti(g_ground.world, ends, 2 * count, lists) != 0) continue;
    }
    for (int k = 0; k < count && !collided; ++k) {
      const KWHitList& list = lists[k];
      if (list.count <= 0) continue;
      // The hit nearest the segment's start is where the point meets the obstacle.
      int nearest = 0;
      for (int j = 1; j < std::min(list.count, static_cast<int32_t>(KW_MAX_HITS)); ++j)
        if (qMthDistanceSquared(&ends[2 * k], &list.hits[j].point) <
            qMthDistanceSquared(&ends[2 * k], &list.hits[nearest].point))
          nearest = j;
      const KWHit& h = list.hits[nearest];
      // Shifts the step so that the colliding point ends on the hit: a point 0.2 below the surface
      // raises step.y by 0.2. An invincible vehicle keeps its full step, yet the collision is
      // still reported.
      if (!v->invincible) {
        const Vec3& point = v->contact_points[first + k];
        step->x += h.point.x - point.x;
        step->y += h.point.y - point.y;
        step->z += h.point.z - point.z;
      }
      if (hit) *hit = h;
      collided = true;
    }
  }
  // Next frame's segments start where these end, so the sweep has no gaps between frames.
  std::copy(v->contact_points, v->contact_points + n, v->contact_prev_points);
  return collided;
}

namespace {

// What the crash line calls a vehicle.
std::string crashName(const CVehicle* v) { return v == g_player_vehicle ? "the player" : v->node_name; }

void killVehicle(CVehicle* v, const CVehicle* struck) {
  // Killing twice would count the kill twice.
  if (v->state == VEHICLE_DEAD) return;
  const bool player = v == g_player_vehicle;
  if (struck)
    LogMissionEvent("crash: %s collides with %s", crashName(v).c_str(), crashName(struck).c_str());
  else
    LogMissionEvent("crash: %s hits the %s", crashName(v).c_str(),
                    v->surface_class == SURFACE_DECK ? "carrier" : "ground or the sea");
  if (player) SetMissionEndCause("the jet crashed");
  // A message is shown when a wingman dies that had the player as its target.
  if (v->mode == MODE_WINGMAN && g_player_vehicle && v->target.kind == TARGET_VEHICLE &&
      v->target.object == g_player_vehicle)
    HudAddColoredMessage(QLocMessage(41026), HudRedRgb(), 2.5f, HudRedRgb());
  if (player) {
    g_blackout_level = g_redout_level = 0;
    g_flight_calls.stop_mission_timer();
    HudAddMessage(QLocMessage(4099), 2);
    SetMissionOutcome(0);
  }
  // Dropped here so that the dead wingman is no longer found through the global.
  if (g_wingman_vehicle == v) g_wingman_vehicle = nullptr;
  if (v == g_viewed_vehicle) {
    g_flight_calls.set_view_type(5);
    if (player) HudSelectView(0);
  }
  // Set before the crash animation starts; from here on another kill of this vehicle returns at
  // the top.
  v->state = VEHICLE_DEAD;
  if (v->node) kwNodeSetIntersectBBox(v->node, 0);
  // The run pointers are cleared once stopped, so they are not stopped a second time.
  for (Animation*& run : v->injure_anim_runs) {
    if (run) qEffAnimStop(run, v->node);
    run = nullptr;
  }
  for (Animation*& run : v->start_anim_runs) {
    if (run) qEffAnimEnd(run);
    run = nullptr;
  }
  for (int slot : {0, 1})
    if (v->voices[slot]) qSndSetVolume(v->voices[slot], 0);
  startAnimation(v->node_anim_crash, v->node);
  // The player's death counts as a loss and that of a vehicle beyond the allied team as a kill; an
  // allied death counts as neither.
  if (player) CountKill(killClass(v), 0, 1);
  else if (v->team > TEAM_ALLIED) CountKill(killClass(v), 1, 0);
}

}  // namespace

void KillVehicle(CVehicle* v) { killVehicle(v, nullptr); }

void CrashInto(CVehicle* v, const KWHit& hit) {
  CVehicle* struck = hit.node ? FindVehicleByNode(hit.node) : nullptr;
  // The vehicle itself or a wreck does not count as the other party, so the crash is then logged
  // as one with the ground.
  if (struck == v || (struck && struck->state == VEHICLE_DEAD)) struck = nullptr;
  // Read before killVehicle changes the state. Without it the dying vehicle would deal no blow,
  // and testing it keeps one already dead from dealing blows again.
  const bool alive = v->state != VEHICLE_DEAD;
  if (!v->invincible) killVehicle(v, struck);
  // What the player flew into takes a blow of its own, and so does the
  // other aircraft of a collision, whoever flew into whom.
  if (alive && hit.node && (v == g_player_vehicle || struck))
    qWepDispatchHit(qWepFind("wep_29"), v->node, v->position, &hit, kCrashDamage);
}

void SnapToGround(CVehicle* v) {
  kwListFlushUpdates();
  if (!v->node) return;
  float lowest;
  Node* part = v == g_player_vehicle ? groundLevelPart(v) : nullptr;
  if (part) {
    Vec3 p;
    kwNodeGetWorldPosition(part, &p);
    lowest = p.y;
  } else {
    float box[6];
    Matrix34 m;
    // Without a box or world matrix the lowest point is unknown, and the vehicle stays where it
    // is.
    if (kwNodeGetBBox(v->node, box) != 0 || kwNodeGetWorldMatrix(v->node, &m) != 0) return;
    Vec3 corners[8];
    qMthTransformBox(&m, box, corners);
    // The box is turned into world space first, since a tilted vehicle's lowest corner need not be
    // a bottom corner of its own box.
    lowest = corners[0].y;
    for (const Vec3& c : corners) lowest = std::min(lowest, c.y);
  }
  if (lowest >= v->position.y) return;
  // Raises the vehicle by the depth of its lowest point below its origin: at height 5 with the
  // lowest point at 4.2 it moves to 5.8, and that point then rests at 5.
  v->position.y += v->position.y - lowest;
  kwObject3DTranslate(v->node, v->position.x, v->position.y, v->position.z);
}

void SyncPlayerFromNode() {
  CVehicle* v = g_player_vehicle;
  if (!v || !v->node) return;
  kwObject3DGetTranslate(v->node, &v->position.x, &v->position.y, &v->position.z);
  kwObject3DGetRotate(v->node, &v->angles.x, &v->angles.y, &v->angles.z);
  // Starts the sweep history at the aircraft's own position; points from an earlier place would
  // draw long segments through the world and report false collisions.
  std::fill(v->contact_prev_points, v->contact_prev_points + VEHICLE_COLLISION_POINTS, v->position);
  v->state = VEHICLE_LIVE;
}
