// The main camera's eleven views of the viewed vehicle, the cockpit's look
// and padlock, the window camera, and the view's tint. Every per-frame ease
// goes through qMthFastExpNeg of rate x frame time, so the views settle alike
// at any frame rate.
#include "game/vehicles/CameraViews.h"

#include <algorithm>
#include <cmath>

#include "game/flight/FlightModel.h"
#include "game/hud/CHudInset.h"
#include "game/hud/Hud.h"
#include "game/settings/Settings.h"
#include "game/vehicles/CockpitFeed.h"
#include "game/vehicles/PlayerSetup.h"
#include "game/vehicles/VehicleMove.h"
#include "game/vehicles/VehicleRead.h"
#include "game/vehicles/Vehicles.h"
#include "game/weapons/Weapons.h"
#include "game/world/World.h"
#include "qClass/kwCamera.h"
#include "qClass/kwCopy.h"
#include "qClass/kwList.h"
#include "qClass/kwLight.h"
#include "qClass/kwNode.h"
#include "qClass/kwQuery.h"
#include "qClass/kwRender.h"
#include "qClass/kwTransform.h"
#include "qClass/kwWindow.h"
#include "qEffect/qEffAnim.h"
#include "qError/qError.h"
#include "qInput/qInput.h"
#include "qMath/qMath.h"
#include "qModel/kModView.h"
#include "qReader/qRdr.h"
#include "qTwoD/CTwoDEffectLayer.h"
#include "qTwoD/CTwoDSnowFX.h"
#include "qUtil/qUtlRandom.h"
#include "qUtil/qUtlTimer.h"
#include "qVideo/qVideo.h"

// Holds built-in defaults until LoadCameraParams lays the file's keys over them. The view
// functions read it on each use, so a change takes effect at the next placement.
CameraParams g_camera_params;
// Carries the view from frame to frame: the chosen type, the two eased orientations, the fixed
// point of the standing cameras, and the look angles with their targets. A new type is only noted
// here by SetViewType; the camera itself moves at the next update.
ViewState g_view;
ViewWeather g_view_weather;
WindowCamera g_window_camera;
WindowCameraMission g_window_camera_mission;
// Copies of g_view.look_pitch and g_view.look_yaw in radians, rewritten at the end of each
// LookWith.
float g_cockpit_look_pitch = 0;
float g_cockpit_look_heading = 0;

namespace {

constexpr float kTwoPi = 2 * kQMthPi;
constexpr float kHalfPi = kQMthPi / 2;
// The cockpit's eye looks slightly down, except behind the 2D panel.
constexpr float kCockpitDip = -0.08203f;
constexpr int kHud2DCockpit = 2;
constexpr int kHudOutside = 1;
constexpr float kPadlockSeconds = 5;
// Compared with a squared distance, so no root is taken: the limit is about 1414 units.
constexpr float kPadlockRangeSq = 2000000;
constexpr float kSlotSeconds = 5;
constexpr float kSkyRise = 100;
// In units per second. A faster move between two frames is reported as speed 0 by
// UpdateViewedVehicleCamera, so the jump of a cut does not count as motion.
constexpr float kMaxCameraSpeed = 100;
constexpr float kOrbitRadius = 2.2f;
constexpr float kOrbitClearance = 0.9f;  // times the model's bounding radius
constexpr float kOrbitHeight = 0.3f;     // times the circle's radius
constexpr int kHatCentred = 0xFFFF;
constexpr float kGlareCos = 0.965926f;   // 15 degrees
constexpr float kGlareEdge = 0.3490658f; // 20 degrees
// The reciprocal of kGlareEdge, so glare is 1 - angle / 20 degrees: 1 with the sun dead centre,
// and 0.25 at the 15 degree limit where it cuts off. Change the two together.
constexpr float kGlareScale = 2.864789f;
constexpr float kFlybyRatio = 0.85f;
constexpr float kTrackAhead = 1.1f;
constexpr float kGroundMargin = 0.1f;
constexpr float kCameraClearance = 1.1f;
constexpr int kFlybyTries = 4;
// The look commands of the keypad, 1 to 9.
constexpr int kLookFirst = 54;
// The values must stay consecutive: kView1 to kView10 are 46 to 50 and index kViews in OnViewKey,
// the look commands take 51 to 53, and the keypad starts at 54 with kLookFirst.
enum { kCycleView = 45, kView1 = 46, kView2, kView3, kView4, kView10, kLookFree, kPadlock, kLookFollow };

// The gap to the target shrinks by e^(-rate x dt): from 0 to 1 at rate 3, a step of 0.1 s reaches
// about 0.26. With dt 0 the factor is e^0 = 1 and the value stays put.
float ease(float value, float target, float rate, float dt) {
  return target + (value - target) * qMthFastExpNeg(rate * dt);
}

void blend(Quaternion* q, const Quaternion& target, float rate, float dt) {
  // The slerp fraction is the part of the gap that ease would close in the same time. The result
  // is normalised because it is the start of the next frame's slerp, and rounding would otherwise
  // add up.
  qMthQuatSlerp(q, &target, 1 - qMthFastExpNeg(rate * dt), q);
  qMthQuatNormalize(q, q);
}

float wrapPi(float a) {
  while (a > kQMthPi) a -= kTwoPi;
  while (a < -kQMthPi) a += kTwoPi;
  return a;
}

// Towards the target along the shorter arc, then into -pi..pi.
float easeAngle(float value, float target, float rate, float dt) {
  // From 170 to -170 degrees the target becomes 190, so the value passes through 180 and wraps.
  // One added turn is also enough for the yaw targets of snapTargets, which run from 0 down to
  // -360 degrees while the value stays within -180 to 180.
  if (target - value > kQMthPi) target -= kTwoPi;
  else if (value - target > kQMthPi) target += kTwoPi;
  return wrapPi(ease(value, target, rate, dt));
}

float uniform() { return static_cast<float>(qUtlRand()) / static_cast<float>(QUTL_RAND_MAX); }

// The axis must have unit length. The scalar part comes first and uses half the angle, so a half
// turn about y is {0, 0, 1, 0}, the literal that trailingView uses.
Quaternion axisTurn(float angle, float ax, float ay, float az) {
  const float s = std::sin(angle / 2);
  return {std::cos(angle / 2), ax * s, ay * s, az * s};
}

Quaternion mul(const Quaternion& a, const Quaternion& b) {
  Quaternion out;
  qMthQuatMultiply(&a, &b, &out);
  return out;
}

Vec3 rotate(const Quaternion& q, const Vec3& v) {
  Vec3 out;
  qMthQuatRotate(&q, &v, &out);
  return out;
}
// Measured from +z towards +x, so (1, 0, 0) gives a quarter turn. The height is ignored, and a
// vertical vector has no useful heading.
float heading(const Vec3& v) { return std::atan2(v.x, v.z); }

void placeCamera(Node* camera, const Vec3& at, const Quaternion& q) {
  if (!camera) return;
  Angles a;
  qMthQuatToAngles(&q, &a);
  kwCameraSetTranslate(camera, at.x, at.y, at.z);
  kwCameraSetRotate(camera, a.x, a.y, a.z);
}

// Turned from the axis (0, 0, -1) to look from `from` at `to`.
void aimCamera(Node* camera, const Vec3& from, const Vec3& to) {
  Vec3 d = qMthVecSub(to, from);
  // When the two points coincide there is no direction to look in, and the camera keeps its former
  // place and turn.
  if (qMthNormalize(&d) <= 0) return;
  const Vec3 ahead = {0, 0, -1};
  Quaternion q;
  qMthQuatBetween(&ahead, &d, &q);
  placeCamera(camera, from, q);
}

// Level, from `from` at `to`: the shortest turn from (0, 0, -1) rolls the
// picture as the look swings round behind, so heading and pitch are taken
// apart and no roll is left.
void lookLevel(Node* camera, const Vec3& from, const Vec3& to) {
  Vec3 d = qMthVecSub(to, from);
  if (qMthNormalize(&d) <= 0) return;
  Quaternion q;
  // The camera looks along its own -z, so the heading is taken from the reversed direction: a look
  // along (0, 0, -1) comes out as heading 0 and pitch 0.
  qMthQuatFromTwoAngles(&q, heading({-d.x, -d.y, -d.z}), std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)));
  placeCamera(camera, from, q);
}

Node* mainCamera() {
  if (g_setup.camera) return g_setup.camera;
  return kwListFindNode(KW_LIST_CAMERAS, "camera1");
}

// Gives the origin when there is no camera.
Vec3 cameraPosition(Node* camera) {
  Vec3 p = {0, 0, 0};
  if (camera) kwCameraGetTranslate(camera, &p.x, &p.y, &p.z);
  return p;
}

float speedOf(const CVehicle* v) { return qMthVecLength(v->velocity); }

// The wreck's "piece1" part when a dead vehicle has one, else its position.
Vec3 watchedPoint(const CVehicle* v, bool dead_only) {
  // With dead_only false the part is used whatever the vehicle's state, as the death view asks. A
  // missing part, or a position query that does not return 0, falls back to the vehicle's
  // position.
  if (v->node && (!dead_only || v->state == VEHICLE_DEAD))
    if (Node* piece = kwNodeFindSubNodeEx(v->node, "piece1", 0, 0)) {
      Vec3 p;
      if (kwNodeGetWorldPosition(piece, &p) == 0) return p;
    }
  return v->position;
}

// The height kept above every ground found below the probe's start.
void raise(Vec3* p) {
  if (!g_setup.world) return;
  const CameraParams& k = g_camera_params;
  KWHitList hits{};
  // The probe starts above the point so that ground higher than the point itself is still found.
  // With y 10 and a chord of 50 it starts at 60: ground at 30 counts, while a surface at 80 is
  // overhead and is skipped below.
  const float top = p->y + k.crash_chord_y;
  if (kwDIAltitude(g_setup.world, &hits, p->x, top, p->z) != 0) return;
  for (int i = 0; i < hits.count && i < KW_MAX_HITS; ++i)
    if (hits.hits[i].point.y <= top) p->y = std::max(p->y, hits.hits[i].point.y + k.crash_min_elev);
}

// The highest ground straight below a point, plus the margin.
float cameraGroundClearance(const Vec3& p, float margin) {
  // Unlike raise, this looks down from the point itself. It can lift the height but not lower it,
  // and without a world or a hit the height comes back unchanged.
  if (!g_setup.world) return p.y;
  KWHitList hits{};
  kwDIAltitudeBelow(g_setup.world, &p, &hits);
  return hits.count > 0 ? std::max(p.y, hits.hits[0].point.y + margin) : p.y;
}

void placeWatchCamera(const CVehicle* v) {
  const CameraParams& k = g_camera_params;
  Vec3 back = qMthMatrixRow(v->matrix, 2);
  // Row 2 of the matrix points out of the tail. Dropping its height and normalising again makes
  // crash_horiz a level distance however the aircraft is pitched.
  back.y = 0;
  qMthNormalize(&back);
  Vec3 p = qMthVecAddScaled(v->position, back, k.crash_horiz);
  p.y += k.crash_y;
  // Has to follow the sideways move, because the ground is probed under the final x and z.
  raise(&p);
  g_view.fixed_point = p;
  g_view.place = g_view.look = v->orientation;
}

// Views 7 and 10: a point off the flight path, some seconds ahead.
void placeDeathCamera(const CVehicle* v, bool flyby) {
  const CameraParams& k = g_camera_params;
  const float a = uniform() * kTwoPi;
  // A random point on a circle of radius death_x around the nose axis, ahead of the vehicle
  // because forward is -z. At speed 40, with an interval of 2 and a death_z of 5, the circle lies
  // 85 units ahead.
  const Vec3 local = {k.death_x * std::cos(a), k.death_x * std::sin(a),
                      -(speedOf(v) * k.death_interval + k.death_z)};
  Vec3 p = qMthTransformPoint(v->matrix, local);
  // The lowest allowed height comes first and the ground second, so over high terrain the ground
  // decides.
  p.y = std::max(p.y + k.death_alt, k.death_min_alt);
  raise(&p);
  g_view.fixed_point = p;
  // The earliest time at which updateViewCamera may pick a new point; the vehicle must also have
  // gone far enough from this one.
  if (flyby) g_view.flyby_switch_time = g_vehicle_clock + k.flyby_watch_time;
}

// Blends the camera may make between the old type and the new one.
bool blends(int from, int to) {
  // The numbers are view types. A pair that is listed lets the eased orientations run on from the
  // old view; one that is not makes SetViewType ask for a cut. From type 0, type 2 blends and type
  // 3 cuts.
  auto in = [](int t, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), t) != set.end(); };
  switch (from) {
    case VIEW_CHASE:
    case VIEW_FRONT:
    case VIEW_COCKPIT_HUD: return in(to, {0, 2, 6, 8, 9});
    case VIEW_HIGH: return in(to, {1, 6, 9});
    case VIEW_SIDE:
    case VIEW_SIDE_OPPOSITE: return in(to, {3, 4, 6, 9});
    case VIEW_FLYBY: return in(to, {6, 9, 10});
    default: return in(to, {6, 9});
  }
}

bool hudView(int type) { return type == VIEW_CHASE || type == VIEW_COCKPIT || type == VIEW_COCKPIT_HUD; }

// Views 0 and 2: the distance stretches with speed and with its change.
float chaseDistance(int type, float v) {
  const CameraParams& k = g_camera_params;
  const float s = g_view.smoothed_speed;
  const float sign = type == VIEW_CHASE ? 1.0f : -1.0f;
  // The speed change pulls the two views opposite ways. With speed 50, smoothed 40, dist_vary 0.1,
  // dist_factor 0.02 and dist 10, the chase view gets 1 + 1 + 10 = 12 and the front view -1 + 1 +
  // 10 = 10.
  float d = sign * (v - s) * k.dist_vary + v * k.dist_factor + k.dist;
  const float lo = type == VIEW_CHASE ? k.dist_min : k.back_dist_min;
  const float hi = type == VIEW_CHASE ? k.dist_max : k.back_dist_max;
  // Written as plain tests, this stays defined even if the parameters put the minimum above the
  // maximum, which std::clamp does not allow.
  if (d > hi) d = hi;
  else if (d < lo) d = lo;
  return d;
}

// place turns the offset from the vehicle to the camera, and look is the way the camera faces.
// They are kept apart because each eases at its own rate.
struct Targets {
  Quaternion place, look;
};

// Views 3 and 4: the side of the flight path kept when the heading reverses.
Quaternion sideTarget(const CVehicle* v, bool reset) {
  const Vec3 back = qMthMatrixRow(v->matrix, 2), up = qMthMatrixRow(v->matrix, 1);
  float h = heading(back);
  // Within about 6 degrees of vertical the level part of the back axis is too short for a steady
  // heading, so the up axis supplies it. Nose up, that axis leans the way the tail pointed before
  // the climb.
  if (std::sqrt(back.x * back.x + back.z * back.z) <= 0.1f) h = back.y < 0 ? heading(up) : -heading(up);
  // Example: level with h = 0 the camera's heading is 76 degrees. Over the top of a loop h jumps
  // to 180, and 76 - 90 - 180 wraps to 166, which is over 90, so the flag flips. The side angle
  // becomes 360 and the new heading 104, on the same side as before. Without the flip the camera
  // would swing across the flight path.
  if (reset) g_view.side_flag = false;
  else if (std::fabs(wrapPi(g_view.side_heading + (g_view.side_flag ? kHalfPi : -kHalfPi) - h)) > kHalfPi)
    g_view.side_flag = !g_view.side_flag;
  const float a = g_view.side_flag ? h + kQMthPi : h;
  // The quarter of the back axis moves the camera about 14 degrees from square abeam towards the
  // tail.
  const Vec3 p = qMthVecAddScaled({std::cos(a), 0, -std::sin(a)}, back, 0.25f);
  g_view.side_heading = std::atan2(p.x, p.z);
  const float pitch = std::atan2(-p.y, std::sqrt(p.x * p.x + p.z * p.z));
  Quaternion q;
  qMthQuatFromTwoAngles(&q, g_view.side_heading, pitch);
  return q;
}

Targets viewTargets(const CVehicle* v, int type, const Vec3& high_offset, bool reset) {
  Targets t{v->orientation, v->orientation};
  if (type == VIEW_HIGH) {
    // No turn, so the high view's offset stays in world axes and does not swing round with the
    // aircraft.
    t.place = {1, 0, 0, 0};
    // Straight and level the offset is (0, 3, 0): atan2 gives -90 degrees and the pitch 270, the
    // same as -90, which looks straight down.
    const float pitch = kQMthPi - std::atan2(-high_offset.y, std::sqrt(high_offset.x * high_offset.x +
                                                                   high_offset.z * high_offset.z));
    qMthQuatFromTwoAngles(&t.look, heading(qMthMatrixRow(v->matrix, 2)), pitch);
  } else if (type == VIEW_SIDE || type == VIEW_SIDE_OPPOSITE) {
    t.place = t.look = sideTarget(v, reset);
  }
  return t;
}

// Gives a height of 3 when level and 2.7 when inverted, with a lean of up to 0.15 sideways in a
// bank.
Vec3 highOffset(const CVehicle* v) { return qMthVecAddScaled({0, 2.85f, 0}, qMthMatrixRow(v->matrix, 1), 0.15f); }

void trailingView(CVehicle* v, Node* camera, float dt, int type) {
  const CameraParams& k = g_camera_params;
  const float speed = speedOf(v);
  const bool chase = type == VIEW_CHASE || type == VIEW_FRONT;
  const float d = chase ? chaseDistance(type, speed) : speed * k.dist_factor + k.dist;
  // Updated after the distance is worked out, so chaseDistance compares this frame's speed with
  // the value smoothed up to the last frame.
  g_view.smoothed_speed = ease(g_view.smoothed_speed, speed, k.dist_catch_up, dt);
  const Vec3 high = highOffset(v);
  const Targets t = viewTargets(v, type, high, false);
  blend(&g_view.place, t.place, k.pos_catch_up, dt);
  blend(&g_view.look, t.look, k.look_catch_up, dt);
  Vec3 offset = {0, 0.15f, 1};
  Quaternion turn = {1, 0, 0, 0};
  switch (type) {
    // The components hold half the angle, so this tilts the look by -0.01 radian, a little over
    // half a degree.
    case VIEW_CHASE: turn = {std::cos(-0.005f), std::sin(-0.005f), 0, 0}; break;
    // The camera sits on the nose side, and the half turn about y makes it look back at the
    // aircraft. The opposite side view below pairs a negative offset with the same turn.
    case VIEW_FRONT: offset = {0, 0, -1}, turn = {0, 0, 1, 0}; break;
    case VIEW_HIGH: offset = high; break;
    case VIEW_SIDE: offset = {0, 0, 2}; break;
    default: offset = {0, 0, -2}, turn = {0, 0, 1, 0}; break;
  }
  // The offset is scaled by d, so the side views, with an offset of 2, stand twice as far off as
  // d. It starts from the wreck's part once the vehicle is dead.
  const Vec3 at = qMthVecAddScaled(watchedPoint(v, true), rotate(g_view.place, offset), d);
  placeCamera(camera, at, mul(g_view.look, turn));
}

void cockpitView(CVehicle* v, Node* camera) {
  const Vec3 eye = qMthTransformPoint(v->matrix, g_setup.cockpit_eye);
  // Yaw is applied before pitch, so the pitch turns about the axis already yawed and a raised
  // glance to the side does not roll the horizon.
  Quaternion q = mul(v->orientation, axisTurn(g_view.look_yaw, 0, 1, 0));
  q = mul(q, axisTurn(g_view.look_pitch, 1, 0, 0));
  if (HudGetViewId() != kHud2DCockpit) q = mul(q, axisTurn(kCockpitDip, 1, 0, 0));
  placeCamera(camera, eye, q);
  // Runs after the camera is placed, so the look angles worked out here show in the next frame.
  LookKeysAndPadlock(v);
  // Looking away turns the HUD's forward view off, and back ahead on.
  if (HudGetViewId() != 0) SyncHudModeWithView();
}

// The circle clears the aircraft's own model however large it is drawn (the
// demo jet is 12 units long), from a little above, so that the preview shows
// its top and side rather than its belly from between the wheels.
void orbitView(CVehicle* v, Node* camera, float dt) {
  g_view.orbit_angle = ease(g_view.orbit_angle, g_view.orbit_target, 3, dt);
  const float a = g_view.orbit_angle;
  // A model with a bounding radius of 6 gives a circle of 5.4; small models, and a vehicle without
  // a node, use 2.2.
  const float r = std::max(kOrbitRadius, v->node ? kOrbitClearance * v->node->bsphere_radius : 0.0f);
  // Angle 0 puts the camera ahead of the nose, as forward is -z. The point is in the aircraft's
  // own axes, so the camera banks and pitches round with it.
  const Vec3 at = qMthTransformPoint(v->matrix, {r * std::sin(a), kOrbitHeight * r, -r * std::cos(a)});
  Vec3 target = v->position;
  target.y += r * std::sin(5 * kQMthDegree);
  lookLevel(camera, at, target);
}

void updateViewCamera(CVehicle* v, Node* camera, float dt) {
  const int type = g_view.type;
  // A cut, or a vehicle other than the one last reset for, starts the view afresh. The reset
  // places the camera by calling this function again with dt 0, so nothing is left to do here.
  if (g_view.cut || g_view.reset_for_id != v->id) {
    ResetViewCamera(v);
    return;
  }
  switch (type) {
    case VIEW_COCKPIT:
    case VIEW_COCKPIT_HUD: cockpitView(v, camera); break;
    case VIEW_WATCH: aimCamera(camera, g_view.fixed_point, v->position); break;
    case VIEW_DEATH: aimCamera(camera, g_view.fixed_point, watchedPoint(v, false)); break;
    case VIEW_ORBIT: orbitView(v, camera, dt); break;
    case VIEW_FLYBY:
      // Both tests must pass: a slow vehicle keeps its camera after the watch time has run out,
      // and a fast one keeps it until the time is up.
      if (g_vehicle_clock > g_view.flyby_switch_time &&
          qMthDistance(&v->position, &g_view.fixed_point) > g_camera_params.flyby_switch_dist)
        placeDeathCamera(v, true);
      aimCamera(camera, g_view.fixed_point, v->position);
      break;
    default: trailingView(v, camera, dt, type); break;
  }
}

// The look direction of the hat, or of the keypad when it is centred; false
// without one.
bool lookDirection(int hat, unsigned keys, int* h, float* c, float* s) {
  // The hat reports hundredths of a degree clockwise from ahead. c is the forward share of the
  // direction and s the leftward share, so 9000, a push to the right, gives c 0 and s -1.
  if (hat != kHatCentred) {
    *h = hat;
    const float a = -static_cast<float>(hat) / 100 * kQMthDegree;
    *c = std::cos(a), *s = std::sin(a);
    return true;
  }
  // Offsets of the keys 1 to 9, as {left, forward}. Key 9 is {-1, 1} and comes out as 4500, the
  // same as the hat pushed up and right.
  static const int kKeys[9][2] = {{1, -1}, {0, -1}, {-1, -1}, {1, 0}, {0, 0}, {-1, 0}, {1, 1}, {0, 1}, {-1, 1}};
  int x = 0, y = 0;
  // Held keys add up: 8 with 6 gives the same direction as 9, while 4 with 6 cancels and counts as
  // no look at all, as does 5 alone.
  for (int i = 0; i < 9; ++i)
    if (keys & (1u << i)) x += kKeys[i][0], y += kKeys[i][1];
  if (x == 0 && y == 0) return false;
  *h = static_cast<int>(std::lround(-100 * std::atan2(static_cast<float>(x), static_cast<float>(y)) / kQMthDegree));
  const float n = std::sqrt(static_cast<float>(x * x + y * y));
  *c = y / n, *s = x / n;
  return true;
}

// Clears the view's flags and the vehicle's target together. The look angles are left as they are,
// for LookWith to ease from.
void endPadlock(CVehicle* v) {
  g_view.padlock = false;
  g_view.padlock_target_died = false;
  v->padlock_target = TargetRef{};
  v->padlock_lost_time = 0;
}

void padlockTargets(CVehicle* v, float dt) {
  // A reference to the vehicle's own field, which endPadlock clears. Nothing may use it after that
  // call, which is why the timeout returns at once and the range check comes last.
  const TargetRef& t = v->padlock_target;
  // A target freed after its death keeps counting from its last place.
  const bool died = t.object ? t.IsDestroyed() : g_view.padlock_target_died;
  if (died) {
    g_view.padlock_target_died = true;
    v->padlock_lost_time += dt;
    if (v->padlock_lost_time > kPadlockSeconds) {
      endPadlock(v);
      return;
    }
  }
  // No target and no remembered death: the look eases back to straight ahead.
  if (!t.object && !died) {
    g_view.look_pitch_target = g_view.look_yaw_target = 0;
    return;
  }
  // Refreshed only while the object exists, so after it is gone the view stays on the last known
  // place.
  if (t.object) g_view.padlock_last_position = t.Position();
  const Vec3 offset = qMthVecSub(g_view.padlock_last_position, v->position);
  const bool too_far = offset.x * offset.x + offset.y * offset.y > kPadlockRangeSq;
  // Dot products with the matrix rows turn the world offset into the aircraft's axes. A target to
  // the right gives local (r, 0, 0) and a yaw of -90 degrees; one dead ahead gives 0 for both
  // angles.
  const Vec3 local = {offset.x * v->matrix.r[0][0] + offset.y * v->matrix.r[0][1] + offset.z * v->matrix.r[0][2],
                      offset.x * v->matrix.r[1][0] + offset.y * v->matrix.r[1][1] + offset.z * v->matrix.r[1][2],
                      offset.x * v->matrix.r[2][0] + offset.y * v->matrix.r[2][1] + offset.z * v->matrix.r[2][2]};
  // Only targets level with the aircraft or above it, in its own axes, are followed; for one below
  // the view goes back to straight ahead.
  if (local.y >= 0) {
    g_view.look_pitch_target = std::atan2(local.y, std::sqrt(local.x * local.x + local.z * local.z));
    g_view.look_yaw_target = std::atan2(-local.x, -local.z);
  } else {
    g_view.look_pitch_target = g_view.look_yaw_target = 0;
  }
  if (too_far) endPadlock(v);
}

void snapTargets(bool look, int h) {
  if (!look) {
    g_view.look_pitch_target = g_view.look_yaw_target = 0;
    return;
  }
  // The keypad gives -18000 to 18000. Key 7 gives -4500, which becomes 31500: a pitch of 45
  // degrees and a yaw of -315, which easeAngle takes as 45 to the left.
  if (h < 0) h += 36000;
  g_view.look_yaw_target = -static_cast<float>(h) / 100 * kQMthDegree;
  auto diagonal = [h](int centre) { return h > centre - 10 && h < centre + 10; };
  // Looking ahead means straight up here: the forward key raises the view 90 degrees. The
  // diagonals raise it 45, and the sides and rear stay level.
  if (h < 10) g_view.look_pitch_target = kHalfPi;
  else if (diagonal(4500) || diagonal(13500) || diagonal(22500) || diagonal(31500))
    g_view.look_pitch_target = kQMthPi / 4;
  else g_view.look_pitch_target = 0;
}

// Clears the current angles with their targets, so the view is ahead at once instead of easing
// there.
void clearLook() {
  g_view.look_yaw = g_view.look_pitch = g_view.look_yaw_target = g_view.look_pitch_target = 0;
}

// The window camera's view of one recent target.
void showSlot(CVehicle* player, const RecentTarget& slot);
void refreshSlots();

}  // namespace

void LoadCameraParams() {
  // Back to the defaults first, so a missing file or key leaves a default and not a value from an
  // earlier load.
  g_camera_params = CameraParams{};
  if (QRdrNode* tree = qRdrOpen("camparam.qrd", 0)) {
    ReadCameraParams(tree);
    qRdrFree(tree);
  }
}

void ReadCameraParams(QRdrNode* tree) {
  CameraParams& p = g_camera_params;
  {
    // Ties a key of the file to the member it fills, so a new parameter needs one row in the table
    // and no further code.
    struct Key {
      const char* name;
      float CameraParams::*field;
      bool positive;  // a distance or a time
    };
    static const Key kKeys[] = {
        {"dist", &CameraParams::dist, true},
        {"dist_factor", &CameraParams::dist_factor, false},
        {"dist_vary", &CameraParams::dist_vary, false},
        {"dist_catch_up", &CameraParams::dist_catch_up, false},
        {"dist_min", &CameraParams::dist_min, true},
        {"dist_max", &CameraParams::dist_max, true},
        {"back_dist_min", &CameraParams::back_dist_min, true},
        {"back_dist_max", &CameraParams::back_dist_max, true},
        {"pos_catch_up", &CameraParams::pos_catch_up, false},
        {"height_factor", &CameraParams::height_factor, false},
        {"look_catch_up", &CameraParams::look_catch_up, false},
        {"death_interval", &CameraParams::death_interval, true},
        {"death_z", &CameraParams::death_z, false},
        {"death_x", &CameraParams::death_x, true},
        {"death_alt", &CameraParams::death_alt, false},
        {"death_min_alt", &CameraParams::death_min_alt, false},
        {"crash_horiz", &CameraParams::crash_horiz, true},
        {"crash_y", &CameraParams::crash_y, false},
        {"crash_chord_y", &CameraParams::crash_chord_y, true},
        {"crash_min_elev", &CameraParams::crash_min_elev, false},
        {"flyby_watch_time", &CameraParams::flyby_watch_time, true},
        {"flyby_switch_dist", &CameraParams::flyby_switch_dist, true},
    };
    for (const Key& key : kKeys) {
      float value;
      // A key that is absent, does not hold exactly one number, or is not finite is passed over
      // without a report, and the member keeps its value.
      if (RdrKeyNumbers(tree, key.name, &value, 1) != 1 || !std::isfinite(value)) continue;
      if (key.positive && value <= 0) {
        qErrReport(QERR_DATA, __FILE__, __LINE__, "camparam.qrd: \"%s\" must be above 0: its default stays", key.name);
        continue;
      }
      p.*key.field = value;
    }
  }
}

void InitCameras() {
  g_window_camera.camera = kwListFindNode(KW_LIST_CAMERAS, "camera2");
  g_window_camera.window = kwListFindNode(KW_LIST_WINDOWS, "window1");
  ResetWindowCamera();
}

// Drops the pointers only. UpdateWindowCamera looks both nodes up again when it finds them null.
void ReleaseCameras() {
  g_window_camera.camera = nullptr;
  g_window_camera.window = nullptr;
}

// Also puts the cockpit look back to free look without a padlock. The window's mode and chosen
// mode are left alone.
void ResetWindowCamera() {
  WindowCamera& w = g_window_camera;
  g_view.free_look = true;
  g_view.padlock = false;
  g_view.padlock_target_died = false;
  w.tracking = false;
  w.track_time = 0;
  w.objective_index = -1;
  for (RecentTarget& slot : w.slots) slot = RecentTarget{};
  w.last_slot = 0;
}

int GetViewType() { return g_view.type; }

void SetViewType(int type) {
  if (type < 0 || type >= VIEW_TYPES) return;
  const int old = g_view.type;
  // The flag is only raised here, so a cut still waiting survives a second change that would
  // blend. ResetViewCamera lowers it.
  if (!blends(old, type)) g_view.cut = true;
  g_view.type = type;
  if (hudView(type)) g_view.last_hud_type = type;
  // A view that the HUD goes with brings the aim point back, which the
  // outside views put away.
  if (hudView(type) || g_view.free_look || g_view.padlock) {
    HudSetForwardView(1);
    HudSetAimpoint(1, 0, nullptr, nullptr, nullptr);
  } else {
    HudSetAimpoint(0, 0, nullptr, nullptr, nullptr);
  }
  if (type == VIEW_COCKPIT && old != VIEW_COCKPIT) clearLook();
}

void CycleView() {
  // Goes round chase, cockpit with HUD, cockpit and back to chase. From an outside view it returns
  // to the last of these three that was in use.
  int next = g_view.last_hud_type;
  switch (g_view.type) {
    case VIEW_CHASE: next = VIEW_COCKPIT_HUD; break;
    case VIEW_COCKPIT_HUD: next = VIEW_COCKPIT; break;
    case VIEW_COCKPIT: next = VIEW_CHASE; break;
    default: break;
  }
  SetViewType(next);
  clearLook();
}

void ResetViewCamera(CVehicle* v) {
  if (!v) return;
  // Starts level with the real speed, so the distance does not stretch as if the aircraft had just
  // accelerated.
  g_view.smoothed_speed = speedOf(v);
  // This and the id must be set before updateViewCamera is called below. It tests both and would
  // call back here without end otherwise.
  g_view.cut = false;
  g_view.reset_for_id = v->id;
  switch (g_view.type) {
    case VIEW_CHASE:
    case VIEW_FRONT:
    case VIEW_HIGH:
    case VIEW_SIDE:
    case VIEW_SIDE_OPPOSITE: {
      const Targets t = viewTargets(v, g_view.type, highOffset(v), true);
      g_view.place = t.place;
      g_view.look = t.look;
      break;
    }
    case VIEW_WATCH: placeWatchCamera(v); break;
    case VIEW_DEATH: placeDeathCamera(v, false); break;
    case VIEW_FLYBY: placeDeathCamera(v, true); break;
    case VIEW_ORBIT: g_view.orbit_angle = g_view.orbit_target = 0; break;
    default: break;
  }
  // Applies the player's choice again, which gives an objective view that could not be found
  // earlier another try.
  SetWindowCameraMode(g_window_camera.chosen_mode);
  // With a dt of 0 the eases do not move, so the camera lands on the state set above.
  updateViewCamera(v, mainCamera(), 0);
  g_view.sky_reference = cameraPosition(mainCamera());
  g_view.sky_reference.y += kSkyRise;
}

// Bit i stands for keypad key i + 1, the order that lookDirection expects.
unsigned ReadLookKeys() {
  unsigned keys = 0;
  for (int i = 0; i < 9; ++i)
    if (qInCommandState(kLookFirst + i) & 3) keys |= 1u << i;
  return keys;
}

void LookKeysAndPadlock(CVehicle* v) { LookWith(v, qInJoyPov(0), ReadLookKeys(), qutl_frame_time); }

void LookWith(CVehicle* v, int hat, unsigned keys, float dt) {
  int h = 0;
  float c = 0, s = 0;
  const bool look = lookDirection(hat, keys, &h, &c, &s);
  if (g_view.padlock) {
    padlockTargets(v, dt);
    // Any look input breaks the padlock. The flag is tested again because padlockTargets may just
    // have ended it.
    if (look && g_view.padlock) endPadlock(v);
  } else if (g_view.free_look) {
    if (look) {
      // The look moves at 2 radians per second, so half a second sideways turns it about 57
      // degrees. Pitch is held between level and straight up, and releasing the keys leaves the
      // view where it is.
      g_view.look_pitch_target = std::clamp(g_view.look_pitch_target + 2 * c * dt, 0.0f, kHalfPi);
      g_view.look_yaw_target = wrapPi(g_view.look_yaw_target + 2 * s * dt);
    }
  } else {
    // Called without input too, which sets both targets to 0 and springs the view back ahead.
    snapTargets(look, h);
  }
  g_view.look_pitch = easeAngle(g_view.look_pitch, g_view.look_pitch_target, 3, dt);
  g_view.look_yaw = easeAngle(g_view.look_yaw, g_view.look_yaw_target, 5, dt);
  g_cockpit_look_pitch = g_view.look_pitch;
  g_cockpit_look_heading = g_view.look_yaw;
}

void OnViewKey(int command) {
  CVehicle* p = g_player_vehicle;
  if (!p || p->state == VEHICLE_DEAD) return;
  static const int kViews[5] = {VIEW_HIGH, VIEW_FRONT, VIEW_SIDE, VIEW_SIDE_OPPOSITE, VIEW_FLYBY};
  if (command == kCycleView) CycleView();
  else if (command >= kView1 && command <= kView10) SetViewType(kViews[command - kView1]);
  if (command == kLookFree || command == kLookFollow) {
    g_view.free_look = command == kLookFollow;
    endPadlock(p);
  } else if (command == kPadlock) {
    const TargetRef* locked = CurrentTarget();
    // The current lock comes first, and the vehicle's own target serves when there is none. With
    // neither, the key can still end a padlock but not start one.
    const TargetRef target = locked ? *locked : p->current_target;
    if (g_view.padlock) {
      endPadlock(p);
    } else if (target.object) {
      p->padlock_target = target;
      p->padlock_lost_time = 0;
      g_view.padlock = true;
      g_view.padlock_target_died = false;
    }
  }
}

void EndPadlock() {
  if (g_player_vehicle) {
    endPadlock(g_player_vehicle);
  } else {
    // Without a player there is no vehicle field to clear, so only the view's flags go.
    g_view.padlock = false;
    g_view.padlock_target_died = false;
  }
}

void EndFreeLook() { g_view.free_look = false; }

void OpenHud(const ViewRect* display, const ViewRect* window, Node* world) {
  HudSetChosenInsetMode(GetSelectedWindowCameraMode());
  if (HudInit(display, window, world)) EndPadlock();
}

void CloseHud() {
  if (!HudShutdown()) return;
  EndFreeLook();
  EndPadlock();
}

void UpdateViewedVehicleCamera(CVehicle* v) {
  if (!v) return;
  const float dt = qutl_frame_time;
  Node* camera = mainCamera();
  updateViewCamera(v, camera, dt);
  const Vec3 at = cameraPosition(camera);
  g_view.sky_reference = {at.x, at.y + kSkyRise, at.z};
  // With no time passed the speed is 0, not a division by zero. A move of 1 unit in 0.02 s gives
  // 50, while 3 units give 150, over the limit, and are reported as 0.
  const float moved = dt > 0 ? qMthDistance(&at, &g_view.last_camera_position) / dt : 0;
  g_view.camera_speed = moved > kMaxCameraSpeed ? 0 : moved;
  g_view.last_camera_position = at;
  if (CTwoDSnowFX* particles = g_view_weather.particles) {
    // Hidden from four fifths of the way up the cloud: with the cloud from 200 to 300, above 280.
    bool hide = g_view_weather.clouds_on &&
                at.y > g_view_weather.cloud_bottom + 0.8f * (g_view_weather.cloud_top - g_view_weather.cloud_bottom);
    if (!hide && g_setup.world) {
      // The player's own model must not count as a roof over the camera, so it is left out of the
      // probe and put back after it.
      if (g_player_vehicle && g_player_vehicle->node) kwNodeSetIntersectSurface(g_player_vehicle->node, 0);
      kwDISetSkipFlags(0x40000);
      kwDISetFirstHitOnly(1);
      KWHitList hits{};
      // A result of 0 means something was hit within 50 units overhead, so the particles are
      // hidden under cover.
      hide = kwDISegment(g_setup.world, &hits, at.x, at.y, at.z, at.x, at.y + 50, at.z) == 0;
      kwDISetFirstHitOnly(0);
      if (g_player_vehicle && g_player_vehicle->node) kwNodeSetIntersectSurface(g_player_vehicle->node, 1);
    }
    particles->Show(hide ? 0 : 1);
    if (!hide) particles->camera = camera;
  }
  UpdateWindowCamera(v);
}

// ---- the window camera

void SetWindowCameraMode(int mode) {
  WindowCamera& w = g_window_camera;
  // While a launched weapon is watched, requests are dropped, except the one to switch off.
  if (w.tracking && mode != WINDOW_OFF) return;
  if (mode < WINDOW_OFF || mode > WINDOW_MARKER) return;
  // chosen_mode keeps the request even if no objective is found and mode falls back to off, so
  // that ResetViewCamera can ask for it again.
  w.mode = w.chosen_mode = mode;
  if (mode == WINDOW_OBJECTIVE) {
    int shown = w.objective_index;
    if (g_window_camera_mission.SelectObjectiveView(std::max(w.objective_index, 0) + 1000, 0, &shown))
      w.objective_index = shown;
    else
      w.mode = WINDOW_OFF;
  }
}

int GetWindowCameraMode() { return g_window_camera.tracking ? WINDOW_TRACKING : g_window_camera.mode; }
int GetSelectedWindowCameraMode() { return g_window_camera.chosen_mode; }

namespace {

void resetZoom(Node* camera) {
  if (!camera) return;
  kwCameraSetZoom(camera, 1, 1);
  kwCameraSetLODMultiplier(camera, 1);
}

void stopObjectiveView() {
  g_window_camera_mission.StopObjectiveView();
}

}  // namespace

void NextWindowCameraMode() {
  WindowCamera& w = g_window_camera;
  if (HudGetViewId() != kHudOutside) return;
  if (w.mode == WINDOW_OFF) {
    // Switches the window back to the mode it had when it was turned off. The objective view is
    // not remembered this way.
    w.mode = w.kept_mode;
  } else if (w.mode == WINDOW_TARGETS || w.mode == WINDOW_MARKER) {
    w.kept_mode = w.mode;
    w.mode = WINDOW_OFF;
  }
  HudSetInsetMode(w.mode);
}

void PrevWindowCameraMode() {
  WindowCamera& w = g_window_camera;
  if (w.tracking) return;
  if (w.mode == WINDOW_TARGETS) {
    w.mode = WINDOW_MARKER;
    resetZoom(w.camera);
  } else if (w.mode == WINDOW_MARKER) {
    w.mode = WINDOW_TARGETS;
  } else {
    w.mode = w.chosen_mode;
  }
  HudSetInsetMode(w.mode);
}

// Toggles the objective view. chosen_mode is not touched, so leaving this view does not change the
// player's setting.
void CycleObjectiveView() {
  WindowCamera& w = g_window_camera;
  if (w.tracking) return;
  if (w.mode == WINDOW_OBJECTIVE) {
    stopObjectiveView();
    w.mode = WINDOW_OFF;
  } else {
    int shown = -1;
    const bool found = g_window_camera_mission.SelectObjectiveView(w.objective_index + 1000, 0, &shown);
    if (found) {
      w.objective_index = shown;
      w.mode = WINDOW_OBJECTIVE;
      resetZoom(w.camera);
    } else {
      w.mode = WINDOW_OFF;
    }
  }
  HudSetInsetMode(w.mode);
}

void TrackLaunchedWeapon(CVehicle* v, float speed) {
  WindowCamera& w = g_window_camera;
  if (!v || !w.camera || !g_aim_hit || w.mode == WINDOW_OFF) return;
  // Saved only for the first launch: a second one while tracking would save the tracking view's
  // zoom as the normal one.
  if (!w.tracking) {
    kwCameraGetTranslate(w.camera, &w.saved_position.x, &w.saved_position.y, &w.saved_position.z);
    kwCameraGetRotate(w.camera, &w.saved_rotation.x, &w.saved_rotation.y, &w.saved_rotation.z);
    float v_zoom = 1;
    kwCameraGetZoom(w.camera, &w.saved_zoom, &v_zoom);
    kwCameraGetLODMultiplier(w.camera, &w.saved_lod);
  }
  stopObjectiveView();
  w.tracking = true;
  w.track_point = g_aim_point;
  Vec3 from = v->position;
  if (v->firepoint_node) kwNodeGetWorldPosition(v->firepoint_node, &from);
  const float dist = qMthFastSqrt(qMthDistanceSquared(&from, &w.track_point));
  // A launch without a speed is watched for the last seconds alone.
  w.track_time = (speed > 0 ? dist / speed : 0) + 3;
  // The zoom grows with distance beyond 40 units and stays 1 below that; 600 units give 15.
  const float zoom = std::max(1.0f, 0.025f * dist);
  kwCameraSetZoom(w.camera, zoom, zoom);
  kwCameraSetLODMultiplier(w.camera, zoom);
}

void UpdateWindowCameraTarget() {
  WindowCamera& w = g_window_camera;
  if (w.tracking) return;
  HudHideInsetFrame();
  resetZoom(w.camera);
  stopObjectiveView();
  const int marker = HudSelectedMarker();
  // Without a selected marker, shown stays as the caller left it, and UpdateWindowCamera has set
  // it to false.
  if (marker < 0) return;
  g_window_camera_mission.ApplyObjectiveCameraView(marker);
  w.shown = true;
  w.mode = WINDOW_MARKER;
  HudSetInsetMode(WINDOW_MARKER);
}

namespace {

void refreshSlots() {
  for (RecentTarget& slot : g_window_camera.slots) {
    if (!slot.target.object) continue;
    // Tested before the object is used in any other way. Once it has gone only the pointer is
    // cleared: position and radius stay from the last frame, so the kill can still be shown.
    if (!TargetVehicleAlive(slot.target, slot.vehicle_id)) {
      slot.target.object = nullptr;
      slot.destroyed = true;
      continue;
    }
    slot.destroyed = slot.target.IsDestroyed();
    slot.position = slot.target.Position();
    if (Node* node = slot.target.Node()) {
      kwNodeGetWorldMatrix(node, &slot.orientation);
      slot.radius = node->bsphere_radius;
    }
  }
}

// Fills in neither position nor radius; refreshSlots has to run before the slot is shown, as
// showCurrentTarget does.
void fillSlot(RecentTarget* slot, const TargetRef& t) {
  *slot = RecentTarget{};
  slot->target = t;
  slot->vehicle_id = t.kind == TARGET_VEHICLE ? static_cast<const CVehicle*>(t.object)->id : -1;
  slot->expiry = g_vehicle_clock + kSlotSeconds;
}

bool placeFlyby(const Vec3& pa, Vec3 pb, float radius, Node* a, Node* b, Node* camera, int fixed_zoom, float zoom);

void showSlot(CVehicle* player, const RecentTarget& slot) {
  WindowCamera& w = g_window_camera;
  if (!player || !player->node) return;
  Vec3 pa;
  kwNodeGetWorldPosition(player->node, &pa);
  Node* b = slot.target.object ? slot.target.Node() : nullptr;
  placeFlyby(pa, slot.position, slot.radius, player->node, b, w.camera, 0, kFlybyRatio);
  // Set even when no clear spot was found, since placeFlyby then still turns the camera to the
  // target from where it stands.
  w.shown = true;
}

bool unexpired(const RecentTarget& slot) { return (slot.target.object || slot.destroyed) && slot.expiry > g_vehicle_clock; }

void showCurrentTarget(CVehicle* v) {
  WindowCamera& w = g_window_camera;
  const TargetRef* current = CurrentTarget();
  if (current && current->object) {
    RecentTarget* held = nullptr;
    for (RecentTarget& slot : w.slots)
      if (unexpired(slot) && slot.target.kind == current->kind && slot.target.object == current->object) held = &slot;
    if (held) {
      // Renewed on each frame that the target is current, so its slot is not the one reused and
      // the view lasts 5 seconds after the target is dropped.
      held->expiry = g_vehicle_clock + kSlotSeconds;
    } else {
      // A new target takes the slot that expires first: with expiries 12, 9 and 15, the one with
      // 9.
      int earliest = 0;
      for (int i = 1; i < RECENT_TARGET_SLOTS; ++i)
        if (w.slots[i].expiry < w.slots[earliest].expiry) earliest = i;
      held = &w.slots[earliest];
      fillSlot(held, *current);
      w.last_slot = earliest;
      refreshSlots();
    }
    showSlot(v, *held);
    return;
  }
  int latest = 0;
  for (int i = 1; i < RECENT_TARGET_SLOTS; ++i)
    if (w.slots[i].expiry > w.slots[latest].expiry) latest = i;
  if (unexpired(w.slots[latest])) showSlot(v, w.slots[latest]);
}

}  // namespace

void UpdateWindowCamera(CVehicle* v) {
  WindowCamera& w = g_window_camera;
  // Cleared each frame; drawWindowCamera draws nothing unless one of the paths below sets it
  // again.
  w.shown = false;
  if (!w.camera) w.camera = kwListFindNode(KW_LIST_CAMERAS, "camera2");
  if (!w.window) w.window = kwListFindNode(KW_LIST_WINDOWS, "window1");
  // Comes before the early return, so slots let go of dead objects even while the window is off.
  refreshSlots();
  if (w.mode == WINDOW_OFF || !w.camera) return;
  if (w.tracking) {
    w.track_time -= qutl_frame_time;
    if (w.track_time > 0) {
      Vec3 from = v->position;
      if (v->firepoint_node) kwNodeGetWorldPosition(v->firepoint_node, &from);
      aimCamera(w.camera, qMthVecAddScaled(from, v->forward, kTrackAhead), w.track_point);
      w.shown = true;
      return;
    }
    // The time is up: the camera gets back its saved place, turn and zoom, and the chosen mode
    // goes on in the same frame.
    w.tracking = false;
    kwCameraSetTranslate(w.camera, w.saved_position.x, w.saved_position.y, w.saved_position.z);
    kwCameraSetRotate(w.camera, w.saved_rotation.x, w.saved_rotation.y, w.saved_rotation.z);
    kwCameraSetZoom(w.camera, w.saved_zoom, w.saved_zoom);
    kwCameraSetLODMultiplier(w.camera, w.saved_lod);
  }
  // A kill stays in view until its slot expires.
  for (int k = 0; k < RECENT_TARGET_SLOTS; ++k) {
    const RecentTarget& slot = w.slots[(w.last_slot + k) % RECENT_TARGET_SLOTS];
    if (unexpired(slot) && slot.destroyed) {
      showSlot(v, slot);
      return;
    }
  }
  if (w.mode == WINDOW_TARGETS) {
    showCurrentTarget(v);
    if (!w.shown) UpdateWindowCameraTarget();
  } else if (w.mode == WINDOW_MARKER) {
    UpdateWindowCameraTarget();
  } else if (w.mode != WINDOW_OBJECTIVE) {
    w.mode = w.chosen_mode;
  }
}

// ---- fly-by placement

namespace {

float baseFov(Node* camera) {
  float h = 1, v = 1;
  kwCameraGetFOV(camera, &h, &v);
  return h;
}

bool segmentClear(const Vec3& from, const Vec3& to) {
  // A result other than 0 means nothing was hit. The caller has to make sure there is a world.
  KWHitList hits{};
  return kwDISegment(g_setup.world, &hits, from.x, from.y, from.z, to.x, to.y, to.z) != 0;
}

void turnTowards(Node* camera, const Vec3& from, const Vec3& to) {
  Angles a;
  qMthAnglesTo(&from, &to, &a);
  kwCameraSetRotate(camera, a.x, a.y, 0);
}

bool placeFlyby(const Vec3& pa, Vec3 pb, float radius, Node* a, Node* b, Node* camera, int fixed_zoom, float zoom) {
  if (!camera || !g_setup.world) return false;
  pb.y = cameraGroundClearance(pb, kGroundMargin);
  float s = radius < 0.01f ? 0.75f : radius;
  if (!fixed_zoom && zoom != 0) s /= zoom;
  // The distance at which the object fits the base field of view. Radius 6 with a zoom of 0.85
  // counts as 7.06; at a field of 1 radian that gives about 12.9 units, and 10 is the least.
  const float t = std::max(10.0f, s / std::tan(baseFov(camera) / 2));
  const float dist = qMthFastSqrt(qMthDistanceSquared(&pa, &pb));
  // The camera's place as a fraction of the way from pa to pb. With t 20 and 100 units between
  // them, f is 0.2 and it stands 20 units out from pa. With only 10 between them, f is -1: it
  // stands 10 behind pa, and so 20 from pb.
  float f = dist <= 0 ? 1 : (t <= dist ? t / dist : 1 - t / dist);
  const Vec3 span = qMthVecSub(pb, pa);
  Vec3 c = qMthVecAddScaled(pa, span, f);
  // Both models are switched off so that neither blocks the sight line. Only those that were
  // active are switched on again.
  const bool a_on = a && (a->flags & KW_ACTIVE), b_on = b && (b->flags & KW_ACTIVE);
  if (a_on) kwNodeSetActive(a, 0);
  if (b_on) kwNodeSetActive(b, 0);
  kwDISetFirstHitOnly(1);
  bool clear = false;
  for (int i = 0; i < kFlybyTries && !clear; ++i) {
    if (segmentClear(c, pb)) {
      // The first choice is the straight line. If it is blocked, a point 5 above the target is
      // tried, and failing that the camera moves 30 percent of the remaining way: f goes from 0.2
      // to 0.44 to 0.608, without reaching the target.
      clear = true;
    } else if (c.y < pb.y + 5 && segmentClear({c.x, pb.y + 5, c.z}, pb)) {
      c.y = pb.y + 5;
      clear = true;
    } else {
      f += 0.3f * (1 - f);
      c = qMthVecAddScaled(pa, span, f);
    }
  }
  // Has to come before the models are switched on again, or one of them could be taken for the
  // ground.
  c.y = cameraGroundClearance(c, kCameraClearance);
  if (a_on) kwNodeSetActive(a, 1);
  if (b_on) kwNodeSetActive(b, 1);
  kwDISetFirstHitOnly(0);
  if (clear) {
    kwCameraSetTranslate(camera, c.x, c.y, c.z);
    turnTowards(camera, c, pb);
    ZoomToObject(camera, c, pb, radius, fixed_zoom, zoom);
  } else {
    turnTowards(camera, cameraPosition(camera), pb);
  }
  return clear;
}

}  // namespace

bool PlaceFlybyCamera(Node* a, Node* b, Node* camera, int fixed_zoom, float zoom) {
  if (!a || !b) return false;
  Vec3 pa, pb;
  kwNodeGetWorldPosition(a, &pa);
  kwNodeGetWorldPosition(b, &pb);
  return placeFlyby(pa, pb, b->bsphere_radius, a, b, camera, fixed_zoom, zoom);
}

void ZoomToObject(Node* camera, const Vec3& c, const Vec3& pb, float size, int fixed_zoom, float zoom) {
  if (!camera) return;
  if (size < 0.01f) size = 0.75f;
  if (!fixed_zoom && zoom != 0) size /= zoom;
  const float fov = baseFov(camera);
  float a = 2 * std::atan2(size, qMthFastSqrt(qMthDistanceSquared(&pb, &c)));
  // With a fixed zoom, zoom is a share of the way from the base field to a tight fit: 0 leaves the
  // base field and 1 fills the view with the object.
  if (fixed_zoom) a = fov + (a - fov) * zoom;
  // A distant object's angle tends to 0, and this keeps the division below finite.
  a = std::max(a, 0.001f);
  float& stored = g_window_camera.stored_zoom;
  // Each call closes a fifth of the gap: from 1 towards 5 it goes to 1.8. The value is kept in
  // g_window_camera, so it carries over when the target changes.
  stored += 0.2f * (fov / a - stored);
  kwCameraSetZoom(camera, stored, stored);
  kwCameraSetLODMultiplier(camera, 3 * stored);
}

// ---- the tint and the window views

float CloudVisibility(float y, float speed, float dt) {
  // Kept between calls, so the shimmer at the cloud's edge runs on smoothly from frame to frame.
  static float flicker = 0, drift = 1;
  const ViewWeather& w = g_view_weather;
  const float band_bottom = g_setup.cloud_band_bottom, band_top = g_setup.cloud_band_top;
  if (y < w.cloud_bottom || y > w.cloud_top) return 0;
  if (y >= band_bottom && y <= band_top) return 1;
  float u = 0;
  // u runs from 0 at the cloud's outer edge to 1 at the solid band. An edge of no thickness counts
  // as 1 and avoids a division by zero.
  if (y < band_bottom) u = band_bottom > w.cloud_bottom ? (y - w.cloud_bottom) / (band_bottom - w.cloud_bottom) : 1;
  else u = w.cloud_top > band_top ? (w.cloud_top - y) / (w.cloud_top - band_top) : 1;
  // Two curves that meet at 1 where the band begins: halfway in, this one gives about 0.70 and the
  // next 0.27. flicker slides the result between them. The second goes below 0 near the outer
  // edge, hence the final clamp.
  const float f_curve = std::log(1 + 5 * u) / std::log(6.0f);
  const float g_curve = (std::atan((u - 0.5f) * 10) + 0.5f) / (std::atan(5.0f) + 0.5f);
  // Advances with distance flown, not time alone, so a craft at rest sees no shimmer. At full
  // drift one sweep takes 5 units, and a slow random drift stretches it to as much as 25.
  flicker += speed * dt * 0.2f * drift;
  if (flicker > 1) {
    flicker = 1;
    drift = -(0.2f + 0.8f * uniform());
  } else if (flicker < 0) {
    flicker = 0;
    drift = 0.2f + 0.8f * uniform();
  }
  return std::clamp(g_curve + (f_curve - g_curve) * flicker, 0.0f, 1.0f);
}

float SunGlare(Node* camera, Node* sun) {
  if (!camera || !sun) return 0;
  const Vec3 eye = cameraPosition(camera);
  Angles view;
  kwCameraGetRotate(camera, &view.x, &view.y, &view.z);
  Vec3 look;
  qMthForwardVector(&view, &look);
  Vec3 to_sun;
  if (sun->class_type == KW_CLASS_LIGHT) {
    // A directed light: the sun lies against its direction.
    Angles o = static_cast<Light*>(sun->class_data)->orientation;
    qMthForwardVector(&o, &to_sun);
    to_sun = {-to_sun.x, -to_sun.y, -to_sun.z};
  } else {
    Vec3 p;
    kwNodeGetWorldPosition(sun, &p);
    to_sun = qMthVecSub(p, eye);
  }
  if (qMthNormalize(&to_sun) <= 0) return 0;
  const float cosine = qMthVecDot(look, to_sun);
  if (cosine <= kGlareCos) return 0;
  const float angle = qMthAcos(cosine);
  const float glare = std::clamp((kGlareEdge - angle) * kGlareScale, 0.0f, 1.0f);
  const float elevation = qMthAsin(to_sun.y);
  // 0 for a sun overhead, 0.5 on the horizon and 1 straight below, so the glare keeps 100, 65 or
  // 30 percent of its strength.
  const float c = std::clamp((kHalfPi - elevation) / kQMthPi, 0.0f, 1.0f);
  return glare * (1 - 0.7f * c);
}

// Lays three tints over one another: a is white, b goes through grey to black, and r is red on
// top. Returns false, with rgb and alpha untouched, when none is above 0.
bool ViewTint(float a, float b, float r, int rgb[3], float* alpha) {
  if (a <= 0 && b <= 0 && r <= 0) return false;
  float colour[3];
  std::fill(colour, colour + 3, a > 0 ? 255.0f : 0.0f);
  // The joint cover of two layers: 0.5 and 0.5 give 0.75. Dividing by it gives the colour apart
  // from its alpha.
  const float a1 = b + a - b * a;
  // The grey is also scaled by 1 - b, so it darkens as it thickens: b 0.5 alone gives 64 at alpha
  // 0.5, and b 1 gives full black.
  if (a1 > 0)
    for (float& ch : colour) ch = ch * (1 - b) * a / a1 + 128 * (1 - b) * b / a1;
  const float a2 = r + a1 - r * a1;
  if (a2 > 0) {
    for (float& ch : colour) ch = ch * a1 * (1 - r) / a2;
    colour[0] += 255 * r / a2;
  }
  for (int i = 0; i < 3; ++i) rgb[i] = static_cast<int>(std::lround(std::clamp(colour[i], 0.0f, 255.0f)));
  *alpha = std::clamp(a2, 0.0f, 1.0f);
  return true;
}

namespace {

int g_cloud_layer = 0;

float cloudTint(Node* camera, float dt) {
  if (!g_view_weather.clouds_on) return 0;
  const float y = cameraPosition(camera).y;
  const float speed = g_player_vehicle ? speedOf(g_player_vehicle) : 0;
  const float a = CloudVisibility(y, speed, dt);
  if (g_setup.cloud_floor) kwNodeSetActive(g_setup.cloud_floor, 1);
  const int layer = y < g_setup.cloud_band_bottom ? 1 : 2;
  const uint8_t zones[4] = {2, 0, static_cast<uint8_t>(layer), 0};
  kwCameraSetZone(camera, zones);
  if (g_setup.camera2) kwCameraSetZone(g_setup.camera2, zones);
  // Starts the animation and the lighting only when the layer changes. The stored layer begins at
  // 0, which is neither layer, so the first call with clouds on sets them up.
  if (layer != g_cloud_layer) {
    g_cloud_layer = layer;
    if (Animation* anim = layer == 1 ? g_setup.zone1_camera : g_setup.zone2_camera) qEffAnimActivate(anim, nullptr, 0, 0, 0);
    SetTimeOfDayLighting(layer);
  }
  return a;
}

// The effect layer (the weather's particles, the tint, the glows) steps and
// draws with the main view alone, once a frame.
void render(Node* camera, int update_effects) {
  if (qVidHardwareMode) kwCameraRenderHardware(camera, update_effects);
  else kwCameraRender(camera, update_effects);
}

// The window camera's picture, where the HUD's inset placed its window (in
// the virtual cockpit, the part of the frame that its display copies), else
// a quarter of the view across in its upper right corner; drawn through
// "window1" resized for the render. The rectangle drawn, or false for none.
bool drawWindowCamera(bool into_cockpit, QVidRect* drawn) {
  WindowCamera& w = g_window_camera;
  if (!w.camera || !w.window || w.mode == WINDOW_OFF || !w.shown) return false;
  int x = 0, y = 0, width = 0, height = 0;
  kwWindowGetOrigin(w.window, &x, &y);
  kwWindowGetResolution(w.window, &width, &height);
  QVidRect r{};
  if (HudGetInsetRect(&r)) {
    // On screen the inset speaks in display pixels, the render in its own.
    const int scale = !into_cockpit && GetReplicate() ? 2 : 1;
    r = {r.left / scale, r.top / scale, r.right / scale, r.bottom / scale};
  } else if (into_cockpit) {
    return false;
  } else {
    // In a view of 640 by 480 the picture is 160 by 120, from x 472 to 632 and from y 8 to 128.
    const int inset_w = width / 4, inset_h = height / 4;
    r = {x + width - inset_w - 8, y + 8, x + width - 8, y + 8 + inset_h};
  }
  if (r.right <= r.left || r.bottom <= r.top) return false;
  Node* player = g_player_vehicle ? g_player_vehicle->node : nullptr;
  const bool player_on = player && (player->flags & KW_ACTIVE);
  // The player's model is left out of this picture and switched on again after it, if it was on.
  if (player_on) kwNodeSetActive(player, 0);
  // Clears the depth in this rectangle, so depths already drawn there do not hide parts of the
  // picture.
  if (qVidHardwareMode) qVidClearDepth(&r);
  kwWindowSetOrigin(w.window, r.left, r.top);
  kwWindowSetResolution(w.window, r.right - r.left, r.bottom - r.top);
  render(w.camera, 0);
  // The fallback rectangle is worked out from the window's own size, so a size left over from this
  // picture would shrink the next one.
  kwWindowSetOrigin(w.window, x, y);
  kwWindowSetResolution(w.window, width, height);
  if (player_on) kwNodeSetActive(player, 1);
  *drawn = r;
  return true;
}

// The HUD projects its marks through the view drawn last: after the window
// camera's picture, the main camera's view again (its matrix as this
// frame's render left it).
void mainViewAgain(Node* camera) {
  auto* cam = static_cast<Camera*>(camera->class_data);
  if (camera->class_type != KW_CLASS_CAMERA || !cam) return;
  qMthSetCamera(&cam->mtw_matrix);
  kModSetView(cam);
}

}  // namespace

void DrawViewEffects(int draw_window) {
  Node* camera = mainCamera();
  if (!camera) return;
  const float dt = qutl_frame_time;
  // Comes before any drawing, as it also sets the zones of the cameras and the lighting of the
  // cloud layer.
  float a = cloudTint(camera, dt);
  const float glare = SunGlare(camera, g_setup.sun);
  // Adds the glare to the part the cloud leaves open, so the sum stays within 1: 0.5 and 0.5 give
  // 0.75.
  a += glare * (1 - a);
  int rgb[3];
  float alpha = 0;
  if (ViewTint(a, g_blackout_level, g_redout_level, rgb, &alpha))
    qTwoDFlashScreen(qVidPackColor(rgb[0], rgb[1], rgb[2]), alpha);
  // Under the virtual cockpit the picture goes into the inset's display: it
  // is drawn first, copied, and its place cleared for the view ahead.
  const bool cockpit = HudGetViewId() == HUD_VIEW_VIRTUAL_COCKPIT && g_view.type != VIEW_COCKPIT_HUD;
  QVidRect drawn{};
  if (draw_window && cockpit && drawWindowCamera(true, &drawn)) {
    HudCaptureInsetTexture();
    if (qVidHardwareMode) {
      qVidClearRender(&drawn);
    } else {
      // The software path clears only while clearing is on, which the frame
      // turns off after its own clear: the picture would stay under the sky.
      const int clearing = qVidSetClearEnable(1);
      qVidClearBack(&drawn);
      qVidSetClearEnable(clearing);
    }
  }
  render(camera, 1);
  // Outside the virtual cockpit the picture goes on top of the finished main view, so it has to be
  // drawn after it.
  if (draw_window && !cockpit && drawWindowCamera(false, &drawn)) mainViewAgain(camera);
}
