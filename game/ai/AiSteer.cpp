// How each kind of computer-driven vehicle steers toward a point and follows
// its route net, and the intercept solution the steering and the guns share.
// Headings are measured clockwise seen from above, 0 along -z; a positive
// turn control turns right, a positive roll control rolls left (the flight
// model's sense), a positive pitch control raises the nose.
#include <algorithm>
#include <cmath>

#include "game/ai/Ai.h"
#include "game/ai/AiVec.h"
#include "game/ai/RouteGraph.h"
#include "game/vehicles/PlayerControls.h"
#include "game/vehicles/VehicleMotion.h"
#include "game/world/World.h"
#include "qMath/qMath.h"
#include "qUtil/qUtlRandom.h"

using namespace ai;

// {spare, min speed, max speed, spare, roll band, heading tolerance, level
// band, control gain, along-track, cross-track, below threshold}.
const SteeringGain kFormationGain = {0.9f, 0.4f, 1.5f, 0.5f, 0.9f, 0.1f, 0.1f, 3.0f, 0.6f, 0.01f, 0.2f};
const SteeringGain kClimbGain = {0.9f, 0.5f, 1.3f, 0.5f, 0.9f, 0.1f, 0.1f, 3.0f, 0.6f, 0.01f, 0.2f};
const SteeringGain kPursuitGain = {0.9f, 0.5f, 1.2f, 0.5f, 0.8f, 0.3f, 0.1f, 1.0f, 0.6f, 0.01f, 0.2f};

namespace {

constexpr float kTwoPi = 2 * kQMthPi;
// Aircraft never steer for a point lower than this, and pull up below it.
constexpr float kLowestSteerHeight = 40;
// Farther than this from the player the throttle follows the turn.
constexpr float kFarFromPlayerSq = 1000.0f * 1000.0f;
// The nose counts as vertical beyond this part of the back axis.
constexpr float kVerticalNose = 0.99f;
// Nose more than 45 degrees up and slower than this: pushed down.
constexpr float kNoseHighBack = -0.707f;
constexpr float kNoseHighSpeed = 7.716f;
// The heading error in radians to a turn control: 3 / pi, full at 60 degrees.
constexpr float kTurnPerRadian = 0.95492965f;
// A jet arrives at a vertex within this squared horizontal distance at least.
constexpr float kJetArrivalSq = 6400;
constexpr float kClimbAbove = 1000;
// Below this sideways part a point below counts as straight below.
constexpr float kRollDeadBand = 0.1f;
constexpr float kProbeSeconds = 0.75f;

float wrapPi(float a) {
  if (!std::isfinite(a)) return 0;
  while (a > kQMthPi) a -= kTwoPi;
  while (a < -kQMthPi) a += kTwoPi;
  return a;
}

float headingOf(const Vec3& d) { return std::atan2(d.x, -d.z); }

// The vehicle's heading: its nose's horizontal part, else its heading_dir.
float vehicleHeading(const CVehicle* v) {
  const Vec3 f = Forward(v);
  if (f.x * f.x + f.z * f.z > kTinyLength * kTinyLength) return headingOf(f);
  return headingOf(v->heading_dir);
}

float finiteOr0(float x) { return std::isfinite(x) ? x : 0; }

void setShaped(float value, float* input, float* control) {
  *input = std::clamp(finiteOr0(value), -1.0f, 1.0f);
  *control = std::clamp(ShapeControlInput(*input, 0.5f, 1.0f), -1.0f, 1.0f);
}

}  // namespace

float FollowDistance(float speed) {
  if (speed <= 10.288f) return 45.72f;
  if (speed >= 20.576f) return 91.44f;
  return speed * 4.444012f;
}

int AISolveIntercept(const Vec3& from, const Vec3& target, float speed, const Vec3& tv, Vec3* first, Vec3* second) {
  // The shot leaves `from` at the speed and meets the target at time t:
  // |v t - D| = s t with D = from - target, so
  // (v.v - s^2) t^2 - 2 (v.D) t + D.D = 0.
  const Vec3 D = qMthVecSub(from, target);
  const float c = qMthVecDot(D, D);
  if (!(speed > 0) || !(c > kTinyLength * kTinyLength) || !qMthVecFinite(D) || !qMthVecFinite(tv)) return 0;
  const float a = qMthVecDot(tv, tv) - speed * speed;
  const float b = -2 * qMthVecDot(tv, D);
  float t[2];
  int n = 0;
  // Equal speeds leave a linear equation; a near-zero a would overflow the
  // quadratic's roots.
  if (std::fabs(a) <= 1e-6f * (speed * speed)) {
    if (b < 0) t[n++] = -c / b;
  } else {
    const float disc = b * b - 4 * a * c;
    if (disc < 0) return 0;
    const float r = std::sqrt(disc);
    float t1 = (-b - r) / (2 * a), t2 = (-b + r) / (2 * a);
    if (t1 > t2) std::swap(t1, t2);
    if (t1 > 0) t[n++] = t1;
    if (t2 > 0 && t2 != t1) t[n++] = t2;
  }
  Vec3 dirs[2];
  int found = 0;
  for (int i = 0; i < n; ++i) {
    Vec3 d = qMthVecSub(tv, qMthVecScale(D, 1 / t[i]));
    if (Unit(&d)) dirs[found++] = d;
  }
  if (found == 0) return 0;
  if (first) *first = dirs[0];
  if (found == 1) return 1;
  if (second) *second = dirs[1];
  return 3;
}

void AISteerAircraft(CVehicle* v, const Vec3& point, const Vec3& point_velocity, const SteeringGain& k, bool climb) {
  Vec3 P = point, V = qMthVecFinite(point_velocity) ? point_velocity : Vec3{0, 0, 0};
  if (!qMthVecFinite(P)) P = qMthVecAdd(v->position, qMthVecScale(Forward(v), 1000));
  if (P.y > v->flight_ceiling) {
    P.y = v->flight_ceiling;
    if (V.y > 0) V.y = 0;
  }
  if (P.y < kLowestSteerHeight) {
    P.y = kLowestSteerHeight;
    if (V.y < 0) V.y = 0;
  }
  const float fd = v->jet_params.fd_speed > 0 ? v->jet_params.fd_speed : 1;
  const Vec3 d = qMthVecSub(P, v->position);
  float wanted = fd;
  const float vs = qMthVecLength(V);
  if (vs > kTinyLength) {
    const float along = qMthVecDot(d, V) / vs;
    const float across = qMthFastSqrt(std::max(0.0f, qMthVecDot(d, d) - along * along));
    const float a = k.along_track_factor * along + vs, c = k.cross_track_factor * across;
    wanted = qMthFastSqrt(a * a + c * c);
  }
  wanted = std::clamp(finiteOr0(wanted), k.min_speed_factor * fd, k.max_speed_factor * fd);

  const Vec3 forward = Forward(v);
  Vec3 dir, s1, s2;
  switch (AISolveIntercept(v->position, P, wanted, V, &s1, &s2)) {
    case 1: dir = s1; break;
    case 3: dir = qMthVecDot(s1, forward) >= qMthVecDot(s2, forward) ? s1 : s2; break;
    default:
      dir = d;
      if (!Unit(&dir)) dir = forward;  // at the point: hold course
      break;
  }
  const Vec3 l = ToLocal(v, dir);

  float throttle = wanted / fd;
  const bool far = g_player_vehicle && g_player_vehicle != v &&
                   qMthDistanceSquared(&v->position, &g_player_vehicle->position) > kFarFromPlayerSq;
  if (v->fake_dynamics || far) throttle *= (4 - l.z) * 0.2f;

  const Vec3 right = Right(v), up = Up(v), back = Back(v);
  const bool vertical = std::fabs(back.y) > kVerticalNose;
  float roll = 0, pitch = 0;
  Vec3 aim = l;  // the direction steered for, in the vehicle's axes
  if (l.z > 0 && !climb) {
    // Behind: a break turn toward a heading of the pilot's choosing, flown
    // as a direction so that the bank settles once the turn is under way.
    if (!v->turn_chosen) {
      v->random_heading = kTwoPi * static_cast<float>(qUtlRand()) / (static_cast<float>(QUTL_RAND_MAX) + 1.0f);
      v->turn_chosen = true;
      v->heading_reached = false;
    }
    if (!v->heading_reached) {
      // Counter-clockwise here: a positive error turns left.
      const float error = wrapPi(v->random_heading + vehicleHeading(v));
      if (std::fabs(error) <= k.heading_tolerance) v->heading_reached = true;
      const Vec3 chosen = {-std::sin(v->random_heading), 0, -std::cos(v->random_heading)};
      aim = ToLocal(v, chosen);
    }
  } else {
    v->turn_chosen = false;
    v->heading_reached = false;
  }
  if (!vertical || !v->turn_chosen) {
    roll = -aim.x;
    // Full roll toward a point below; with it nearly straight below, the
    // roll under way goes on, or the commands would cancel each other.
    if (aim.y < -k.below_threshold)
      roll = std::fabs(aim.x) < kRollDeadBand && v->roll_input != 0 ? (v->roll_input > 0 ? 1.0f : -1.0f)
                                                                      : (aim.x >= 0 ? -1.0f : 1.0f);
    if (roll * right.y < 0 && std::fabs(roll) > k.roll_band) roll = roll > 0 ? 1.0f : -1.0f;
  }

  if (std::fabs(roll) > k.heading_tolerance) {
    pitch = 0;
  } else if (aim.z > 0) {
    pitch = climb ? (aim.y >= 0 ? 1.0f : -1.0f) : 1.0f;
  } else {
    pitch = aim.y;
    if (std::fabs(aim.y) <= k.level_band && !vertical) roll -= right.y;
  }
  // Low, or climbing clear of the ground with the nose below the horizon:
  // pull up when upright, else roll upright first. Levelling the wings
  // before the pull, as a turn does, would fly a dive on into the ground.
  if (v->position.y < kLowestSteerHeight || (climb && forward.y < 0)) {
    if (up.y > 0) {
      pitch = 1;
    } else {
      pitch = 0;
      roll = right.y > 0 ? -1.0f : 1.0f;
    }
  }
  if (back.y < kNoseHighBack && qMthVecDot(v->velocity, forward) < kNoseHighSpeed) {
    pitch = -1;
    throttle = k.max_speed_factor;
  }
  v->throttle_command = finiteOr0(throttle);
  setShaped(roll * k.control_gain, &v->roll_input, &v->roll_control);
  setShaped(pitch * k.control_gain, &v->pitch_input, &v->pitch_control);
}

namespace {

// The turn toward the point as a control in [-1, 1].
float turnToward(const CVehicle* v, const Vec3& point) {
  const Vec3 d = qMthVecSub(point, v->position);
  if (d.x * d.x + d.z * d.z <= kTinyLength * kTinyLength) return 0;  // on the point: hold course
  // A positive turn raises the models' heading angle, which swings the nose
  // from -z toward -x: the other way round from the bearing's sense.
  return std::clamp(wrapPi(vehicleHeading(v) - headingOf(d)) * kTurnPerRadian, -1.0f, 1.0f);
}

}  // namespace

void AISteerGroundVehicle(CVehicle* v, const Vec3& point, float* out_distance_sq, float* out_value) {
  Vec3 P = qMthVecFinite(point) ? point : v->position;
  if (P.y > v->flight_ceiling) P.y = v->flight_ceiling;
  const Vec3 d = qMthVecSub(P, v->position);
  const float g = turnToward(v, P);
  const float dist_sq = qMthVecDot(d, d);
  float throttle = 1 - g * g;
  if (v->ai_state == 1 && dist_sq <= v->pursuit_range_max_sq)
    throttle = dist_sq >= v->pursuit_range_min_sq ? 0 : g * g - 1;
  const float horizontal = std::sqrt(d.x * d.x + d.z * d.z);
  const float pitch = horizontal > kTinyLength || std::fabs(d.y) > kTinyLength ? std::atan2(d.y, horizontal) : 0;
  setShaped(throttle, &v->drive_input, &v->drive_control);
  setShaped(g, &v->roll_input, &v->roll_control);
  setShaped(pitch, &v->pitch_input, &v->pitch_control);
  // A helicopter climbs along its tilted axis: nose up toward a point above
  // while it runs forward (drive_speed below 0), nose down while it backs.
  if (v->mode == MODE_HELI) setShaped(v->drive_speed > 0 ? -pitch : pitch, &v->tilt_input, &v->tilt_control);
  if (out_distance_sq) *out_distance_sq = dist_sq;
  if (out_value) *out_value = g;
}

namespace {

// Tanks, ships and planes on a route: by the heading error alone.
void steerByHeading(CVehicle* v, const Vec3& point) {
  const float g = turnToward(v, point);
  setShaped(1 - std::fabs(g), &v->drive_input, &v->drive_control);
  setShaped(g, &v->roll_input, &v->roll_control);
}

float horizontalSq(const Vec3& a, const Vec3& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return dx * dx + dz * dz;
}

// The edge being followed, re-chosen when the slot is none or blocked;
// -1 when the vehicle must hold at its vertex.
int followedEdge(CVehicle* v, const RouteGraph& g) {
  const RouteVertex& at = g.vertices[static_cast<size_t>(v->route_node)];
  auto usable = [&](int slot) {
    if (slot < 0 || slot >= at.degree) return -1;
    const size_t a = static_cast<size_t>(at.first + slot);
    if (a >= g.adjacency.size()) return -1;
    const int e = g.adjacency[a];
    if (e < 0 || static_cast<size_t>(e) >= g.edges.size() || g.edges[static_cast<size_t>(e)].blocked) return -1;
    return e;
  };
  int e = usable(v->route_next);
  if (e >= 0) return e;
  v->route_next = g.ChooseNextEdge(v->route_node, -1);
  e = usable(v->route_next);
  // The choice fell on a blocked edge: the first open one instead.
  for (int slot = 0; e < 0 && slot < at.degree; ++slot)
    if ((e = usable(slot)) >= 0) v->route_next = slot;
  if (e < 0) v->route_next = -1;
  return e;
}

bool validVertex(const RouteGraph* g, int vertex) {
  return g && vertex >= 0 && static_cast<size_t>(vertex) < g->vertices.size();
}

}  // namespace

bool AINextRouteEdge(CVehicle* v) {
  RouteGraph* g = FindRouteGraph(v->route_net);
  if (!validVertex(g, v->route_node)) return false;
  const int e = followedEdge(v, *g);
  if (e < 0) return false;
  const RouteEdge& edge = g->edges[static_cast<size_t>(e)];
  v->route_node = edge.start == v->route_node ? edge.end : edge.start;
  v->route_next = g->ChooseNextEdge(v->route_node, e);
  return v->route_next >= 0;
}

// The tank's own contact probe: the ground under its path is no obstacle
// (a tank settling or driving downhill would skip vertex after vertex),
// only a wall, a ceiling or another vehicle is.
bool AIProbeAhead(CVehicle* v) {
  const Vec3 ahead[2] = {v->position, qMthVecAdd(v->position, qMthVecScale(v->velocity, kProbeSeconds))};
  const bool clear = ProbeContacts(v, ahead, 1);
  FreeContacts(v);
  return !clear;
}

bool AIFollowRoute(CVehicle* v) {
  RouteGraph* g = FindRouteGraph(v->route_net);
  if (!validVertex(g, v->route_node)) return false;
  const int e = followedEdge(v, *g);
  const RouteVertex& at = g->vertices[static_cast<size_t>(v->route_node)];
  // Without an open edge the vehicle holds at its vertex.
  Vec3 goal = at.position;
  float arrive_sq = -1;
  if (e >= 0) {
    const RouteEdge& edge = g->edges[static_cast<size_t>(e)];
    goal = g->vertices[static_cast<size_t>(edge.start == v->route_node ? edge.end : edge.start)].position;
    arrive_sq = edge.width_sq;
  }
  const Vec3 up = qMthVecAdd(v->position, {0, kClimbAbove, 0});
  switch (v->mode) {
    case MODE_JET:
    case MODE_WINGMAN:
      if (v->ai_substate == 0 || v->ai_substate == 3) AISteerAircraft(v, goal, {0, 0, 0}, kPursuitGain, false);
      else if (v->ai_substate == 2) AISteerAircraft(v, up, {0, 0, 0}, kClimbGain, true);
      else AISteerAircraft(v, v->ai_point, {0, 0, 0}, kClimbGain, false);
      if (arrive_sq >= 0) arrive_sq = std::max(arrive_sq, kJetArrivalSq);
      break;
    case MODE_HELI:
      if (v->ai_substate == 0 || v->ai_substate == 3) AISteerGroundVehicle(v, goal, nullptr, nullptr);
      else if (v->ai_substate == 2) AISteerGroundVehicle(v, up, nullptr, nullptr);
      else AISteerGroundVehicle(v, v->ai_point, nullptr, nullptr);
      break;
    default:
      if (v->mode == MODE_TANK && e >= 0 && AIProbeAhead(v)) return AINextRouteEdge(v);
      steerByHeading(v, goal);
      break;
  }
  if (e >= 0 && horizontalSq(v->position, goal) <= arrive_sq) return AINextRouteEdge(v);
  return e >= 0;
}
