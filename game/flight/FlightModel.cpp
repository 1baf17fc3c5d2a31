// The jet flight model and the simple speed follower of far jets.
#include "game/flight/FlightModel.h"

#include <algorithm>
#include <cmath>

#include "game/flight/VehicleParts.h"
#include "game/hud/Hud.h"
#include "game/settings/Settings.h"
#include "game/world/FlightShared.h"
#include "game/world/PlayerTuning.h"
#include "game/world/World.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwQuery.h"
#include "qMath/qMath.h"
#include "qSound/qSound.h"
#include "qUtil/qLoc.h"
#include "qWeapon/qWeapon.h"

// Moves a jet by one frame: fuel and throttle first, then either the ground phases or the flight
// model, then attitude, velocity, collision step and moving parts. FlyJet drives the rest;
// groundPhase takes the aided player's aircraft while surface_class names a surface, and
// FlightDynamics takes what is airborne. Aerodynamics leaves its air, q, Mach and pressure area in
// the globals below, and MaxLiftForce reads them, so it has to follow an Aerodynamics call for the
// same aircraft. FlightDynamics hands back an acceleration and an angular impulse, and FlyJet
// integrates both with g_vehicle_dt.
AtmosphereRecord g_atmosphere = {1116, 0.002377f, 1};
float g_dynamic_pressure = 0, g_mach = 0, g_pressure_area = 0;
CVehicle* g_current_aircraft = nullptr;
float g_blackout_level = 0, g_redout_level = 0;
float g_fall_off = 0.05f, g_bank_off = 0.125f;

namespace {

// World units are 10 m, so 0.982 is 9.82 m/s2. kPerGravity is its reciprocal; change the two
// together.
constexpr float kGravity = 0.982f;       // units per second squared
constexpr float kPerGravity = 1.01833f;  // an acceleration in G
constexpr float kFeetPerUnit = 32.8084f;
constexpr float kUnitsPerFoot = 0.03048f;
constexpr float kSeaLevelDensity = 0.002377f;
// Past about 53,500 ft the table's density turns negative, which would
// reverse lift and thrust; the air thins to this instead.
constexpr float kMinSigma = 1e-3f;

// Squared speeds of the gear warning (400 knots) and its re-arming (300).
constexpr float kGearWarnSpeedSq = 423.371796f;
constexpr float kGearRearmSpeedSq = 238.146622f;
constexpr int kMessageFlapsTorn = 4108;
constexpr int kMessageGearSpeed = 4110;
constexpr uint32_t kGearWarningColour = 0x2020ff;
constexpr float kMessageSeconds = 3;

bool isPlayer(const CVehicle* v) { return v == g_player_vehicle; }

// The rotation vector (half angle times axis) that turns unit a onto unit b.
Vec3 rotationLog(const Vec3& a, const Vec3& b) {
  // Where a and b coincide the result is the zero vector, so adding it to an impulse changes
  // nothing.
  Quaternion q;
  qMthQuatBetween(&a, &b, &q);
  Vec3 out;
  qMthQuatLog(&q, &out);
  return out;
}

// Linear from 0 at lo to 1 at hi, held outside.
float ramp(float s, float lo, float hi) {
  // Testing lo first also covers lo equal to hi: the ramp becomes a step and the division is not
  // reached.
  if (s <= lo) return 0;
  if (s >= hi) return 1;
  return (s - lo) / (hi - lo);
}

float moveToward(float value, float target, float step) {
  // The min and max stop the value at the target, so a long frame cannot overshoot it and
  // oscillate.
  if (value < target) return std::min(value + step, target);
  return std::max(value - step, target);
}

void playerDrag(float s, float* drag) {
  // The tuning factor applies in full up to 600 knots (30.864 units/s) and fades to none at 900
  // knots (46.296). With a factor of 0.8, a speed of 38.58 is halfway and scales drag by 0.9.
  float k = g_player_tuning.drag_factor;
  if (s <= 30.864f) {
    *drag *= k;
  } else if (s <= 46.296f) {
    *drag *= 1 + (k - 1) * (46.296f - s) / 15.432f;
  }
}

// Player only: the flaps tear off past their equivalent airspeed, and the
// gear warning sounds once until the speed has dropped back to 300 knots.
void airframeWarnings(CVehicle* v, float v2, float rho) {
  // Dividing the pressure limit by the density turns it into a squared speed, so thin air lets the
  // flaps survive a higher true speed. Condition 0 removes them from lift and drag in
  // Aerodynamics, and FlyJet then stops calling UpdateFlaps.
  if (v->flap_position > 0 && v->airframe_condition != 0 && !v->invincible &&
      g_player_tuning.flaps_break_pressure / rho < v2) {
    HudAddMessage(QLocMessage(kMessageFlapsTorn), kMessageSeconds);
    v->airframe_condition = 0;
  }
  // Between 300 and 400 knots neither branch acts, so a speed hovering around 400 does not repeat
  // the message and the sound.
  if (v->gear_warned) {
    if (v2 <= kGearRearmSpeedSq) v->gear_warned = false;
  } else if (v->gear_down && v2 > kGearWarnSpeedSq) {
    HudAddColoredMessage(QLocMessage(kMessageGearSpeed), kGearWarningColour, kMessageSeconds, kGearWarningColour);
    qSndPlay(qSndFind("sg_gear_warning"), 1.0f);
    v->gear_warned = true;
  }
}

// The lift the aircraft asks for: G and the lift's share along right and up.
void demandedLift(const CVehicle* v, float s, float* g, float* x, float* y) {
  *g = 0;
  *x = *y = 0.7f;
  // Below about 47 knots no lift is asked for; returning here also keeps the division by s further
  // down away from zero.
  if (s <= 2.4384f) return;
  const Vec3& V = v->velocity;
  // The wanted velocity is the present speed along the nose. Its difference from the real velocity
  // is the turn that the lift has to produce.
  Vec3 forward_s = qMthVecScale(v->forward, s);
  Vec3 wanted = forward_s;
  if (isPlayer(v)) {
    const PlayerTuning& p = g_player_tuning;
    float c = qMthVecDot(v->forward, V) / s;
    // Near the flight path (a cosine of at least lift_aoa_cos[0]) the player's lift only carries
    // the weight. Towards lift_aoa_cos[1] the demand blends over to the nose direction, which is
    // used in full beyond it. Entry 0 must be the larger cosine, or the blend divides by zero or
    // runs backwards.
    if (c >= p.lift_aoa_cos[0]) {
      wanted = V;
    } else if (c > p.lift_aoa_cos[1]) {
      float t = (p.lift_aoa_cos[0] - c) / (p.lift_aoa_cos[0] - p.lift_aoa_cos[1]);
      wanted = qMthVecAdd(qMthVecScale(forward_s, t), qMthVecScale(V, 1 - t));
    }
  }
  // Adding gravity makes the demand include holding the jet up. In level flight with the nose on
  // the path, d is (0, 0.982, 0), which gives 1 G with x = 0 and y = 1.
  Vec3 d = qMthVecScale(qMthVecSub(wanted, V), g_player_tuning.lift_accel_rate);
  d.y += kGravity;
  // The part along the nose is dropped, since lift acts across it. The G is a length and so never
  // negative; the direction of the pull is in the signs of x and y.
  float dx = qMthVecDot(d, qMthMatrixRow(v->matrix, 0)), dy = qMthVecDot(d, qMthMatrixRow(v->matrix, 1));
  if (dx == 0 && dy == 0) return;
  float len = std::sqrt(dx * dx + dy * dy);
  *g = len * kPerGravity;
  *x = dx / len;
  *y = dy / len;
}

// Blackout and redout follow the load factor; the HUD shows it.
void gEffects(const CVehicle* v, float g_now, float dt) {
  // With the simple dynamics g_now stays 0, so the display and both levels are cleared instead of
  // following it.
  if (v->fake_dynamics) {
    HudSetGForce(0);
    g_blackout_level = g_redout_level = 0;
    return;
  }
  // With the brs option off, the levels and the displayed G keep their last values.
  if (!g_flight_options.brs) return;
  const PlayerTuning& p = g_player_tuning;
  HudSetGForce(g_now);
  // Raising one level clears the other, so the two effects do not overlap. Onset and recovery are
  // rates per second, and the levels stay within 0 to 1.
  if (g_now > p.blackout_g) {
    g_blackout_level = std::min(1.0f, g_blackout_level + p.blackout_onset_rate * dt);
    g_redout_level = 0;
  } else {
    g_blackout_level = std::max(0.0f, g_blackout_level - p.blackout_recovery_rate * dt);
  }
  if (g_now < p.redout_g) {
    g_redout_level = std::min(1.0f, g_redout_level + p.redout_onset_rate * dt);
    g_blackout_level = 0;
  } else {
    g_redout_level = std::max(0.0f, g_redout_level - p.redout_recovery_rate * dt);
  }
}

// A control's impulse that would turn the nose further from the flight path
// than the path vector's side of it keeps only the authority's share.
float limited(float k, float path_side, float authority) { return k * path_side < 0 ? k * authority : k; }

}  // namespace

AtmosphereRecord AtmosphereAtAltitude(float h) {
  // Altitude is stretched by altitude_factor before the curves are read: with a factor of 50000,
  // 25000 ft reads as 37500. At or below zero the sea-level values apply, 1116 ft/s and 0.002377.
  float hp = h > 0 ? h * (1 + h / g_flight_options.altitude_factor) : 0;
  float theta, sigma;
  if (hp <= 36000) {
    theta = 1 - 7.237e-6f * hp;
    float t2 = theta * theta;
    sigma = t2 * t2;
  } else {
    theta = 0.7348f;
    sigma = (94186 - hp) / (6.746f * hp - 48262);
    // Both corrections join the lower branch at 65000: theta is 0.6698 + 0.065 = 0.7348, and the
    // term taken from sigma is practically zero.
    if (hp > 65000) {
      theta = 0.6698f + 1e-6f * hp;
      sigma -= 0.031202f - 4.8e-7f * hp;
    }
  }
  sigma = std::max(sigma, kMinSigma);
  // 558 * (1 + theta) is the straight-line approximation of 1116 times the square root of theta,
  // good while theta stays near 1.
  return {558 * (1 + theta), kSeaLevelDensity * sigma, theta};
}

// Density is in slug/ft3, so v must be in ft/s for a result in lb/ft2; callers convert from world
// units first.
float DynamicPressure(const AtmosphereRecord& atm, float v) { return 0.5f * atm.density * v * v; }

float MaxLiftCoefficient(float m) {
  // The limit falls as Mach rises: 1.35 at Mach 0.5, 0.3 at Mach 2, and a constant 0.2 past Mach
  // 3.
  if (m < 1.2f) return 1.5f - 0.3f * m;
  if (m <= 2) return 2.1f - 0.9f * m;
  if (m <= 3) return 0.5f - 0.1f * m;
  return 0.2f;
}

float LiftCoefficient(float m, float q, float g, float f) {
  // At rest the demanded coefficient is 0/0.
  if (q <= 0) return 0;
  const JetParams& jp = g_current_aircraft->jet_params;
  g = std::clamp(g, -5.0f, 9.0f);
  // This is the coefficient whose lift equals g times the weight. As q falls it grows without
  // bound, hence the clamp at 1.8.
  float cl = std::clamp(jp.veh_weight * g / (jp.ref_area * q), -1.8f, 1.8f);
  // Clean wings reach half the Mach limit, full flaps 1.2 times it. At Mach 0.5 that is 0.675
  // against 1.62. A demand above the cap is simply not met, which is what makes a slow jet stall.
  return std::min(cl, (0.5f + 0.7f * f) * MaxLiftCoefficient(m));
}

float DragCoefficient(float m, float cl) {
  float cd0;
  // Drag without lift is flat to Mach 0.9, peaks at about 0.047 at Mach 1.2 and eases to 0.031764
  // from Mach 3. The pieces meet at their borders; keep that when changing one, or drag will jump
  // there.
  if (m < 0.9f) cd0 = 0.021f;
  else if (m < 1.2f) cd0 = 0.08667f * m - 0.057f;
  else if (m < 3) cd0 = 0.05715f - 0.008462f * m;
  else cd0 = 0.031764f;
  float e;
  if (m <= 0.6f) e = 3.464f;
  else if (m <= 1.4f) e = 4.7f - 2.06f * m;
  else e = 2.53f - 0.5f * m;
  // Multiplied out, the lift-induced part is (cl / e) squared plus (cl / 1.6) to the fourth. At
  // Mach 0.5 with cl = 1 it is 0.083 + 0.153, so total drag is about 0.257; hard pulls cost far
  // more than gentle ones.
  float k = 1.6f / e;
  float c = 0.390625f * cl * cl;
  return cd0 + c * (k * k + c);
}

float ThrustCoefficient(const AtmosphereRecord& atm, float m) {
  float mp, e, c;
  if (m < 1.2f) {
    // The floor of 0.1 keeps the division by mp finite at rest, so a standing jet still has
    // thrust.
    mp = std::max(m, 0.1f);
    e = 1.41f * mp;
    c = 0.12f - mp / 60;
  } else {
    mp = m;
    e = 1.41f;
    c = 0.085f + 0.0125f * m;
  }
  float p = std::pow(1.33f * atm.theta, e);
  float x = mp >= 0.7f ? mp : 0.112f + 0.84f * mp;
  // Despite the name the result is a pressure, not a pure number: Aerodynamics multiplies it by
  // the reference area alone to get the force.
  return c * DynamicPressure(atm, atm.speed_of_sound * x) / (p * mp);
}

bool IsOverspeed(const AtmosphereRecord& atm, float m, float q) {
  const JetParams& jp = g_current_aircraft->jet_params;
  if (m > jp.top_mach) return true;
  // The root is the speed in ft/s at which q equals max_pressure, turned into Mach by the speed of
  // sound.
  return q > jp.max_pressure && m > std::sqrt(2 * jp.max_pressure / atm.density) / atm.speed_of_sound;
}

float Aerodynamics(CVehicle* v, bool apply_lift, float demanded_g, float x, float y, Vec3* out_force,
                   float* out_g) {
  // Set before the helpers run, because LiftCoefficient and IsOverspeed read this aircraft's
  // parameters through the global.
  g_current_aircraft = v;
  const JetParams& jp = v->jet_params;
  const Vec3& V = v->velocity;
  float v2 = qMthVecDot(V, V);
  float s = std::sqrt(v2);
  AtmosphereRecord atm = AtmosphereAtAltitude(v->position.y * kFeetPerUnit);
  g_atmosphere = atm;
  if (isPlayer(v)) airframeWarnings(v, v2, atm.density);

  // q takes the speed in ft/s, while Mach divides world speed by the speed of sound in world
  // units; both describe the same s.
  float q = DynamicPressure(atm, s * kFeetPerUnit);
  float m = s / (atm.speed_of_sound * kUnitsPerFoot);
  g_dynamic_pressure = q;
  g_mach = m;

  // A climbing nose loses thrust.
  float t = ThrustCoefficient(atm, m) * jp.thrust_factor * v->throttle * (1 - 0.2f * v->forward.y);
  // Overspeed cuts thrust to a fifth rather than limiting the speed, so drag brings the jet back
  // and a dive can still exceed the limit for a while.
  if (IsOverspeed(atm, m, q)) t *= 0.2f;

  float f = v->flap_position * v->airframe_condition;
  float cl = LiftCoefficient(m, q, demanded_g, f);
  // Only the share of lift along the aircraft's up axis counts as load factor, so a negative y
  // gives negative G.
  if (out_g) *out_g = jp.ref_area * cl * y * q / jp.veh_weight;

  const PlayerTuning& p = g_player_tuning;
  float cd = DragCoefficient(m, cl);
  float mult = 1;
  // Flap and gear drag fade in between 150 knots (7.716 units/s) and 300; at 11.574 half of it
  // applies. The speed brake works at any speed.
  if (s > 7.716f) {
    float r = std::min(1.0f, (s - 7.716f) / 7.716f);
    mult = 1 + r * (p.flaps_drag * f + v->gear_position * p.gear_drag);
  }
  if (v->speed_brake) mult += p.speed_brake_drag;

  g_pressure_area = q * jp.ref_area;
  float thrust = t * jp.ref_area;
  float drag = mult * cd * q * jp.ref_area;
  float lift = cl * q * jp.ref_area;

  Vec3 force = {0, 0, 0};
  if (s > 0.1f) {
    // Below the fade speed drag shrinks, and by the square while throttle is commanded. At half
    // the fade speed a quarter of the drag is left with throttle, half without, so an idle jet
    // slows sooner.
    if (p.drag_fade_speed > 0 && s < p.drag_fade_speed) {
      float r = s / p.drag_fade_speed;
      drag *= v->throttle_command != 0 ? r * r : r;
    }
    if (isPlayer(v)) playerDrag(s, &drag);
    force = qMthVecAddScaled(force, V, -drag / s);
  }
  force = qMthVecAddScaled(force, v->forward, thrust);
  // Weight goes in together with lift. The ground phases pass false and receive thrust and drag
  // alone, while the lift is still returned for their lift-off test.
  if (apply_lift) {
    force = qMthVecAddScaled(force, qMthMatrixRow(v->matrix, 0), lift * x);
    force = qMthVecAddScaled(force, qMthMatrixRow(v->matrix, 1), lift * y);
    force.y -= jp.veh_weight;
  }
  *out_force = force;
  return lift;
}

float MaxLiftForce(CVehicle* v) {
  g_current_aircraft = v;
  return LiftCoefficient(g_mach, g_dynamic_pressure, 9, v->flap_position) * g_pressure_area;
}

ControlScales ControlAuthority(float s) {
  const PlayerTuning& p = g_player_tuning;
  ControlScales out;
  // Roll and pitch have no authority up to turn_fade_in and full authority from turn_fade_out.
  out.roll_pitch = ramp(s, p.turn_fade_in, p.turn_fade_out);
  // Yaw runs from yaw_low_speed up to 1 at yaw_max and then to yaw_high_speed at yaw_fade_out. The
  // three speeds must ascend for the pieces to join.
  if (s <= p.yaw_fade_in) {
    out.yaw = p.yaw_low_speed;
  } else if (s <= p.yaw_max) {
    out.yaw = p.yaw_low_speed + (1 - p.yaw_low_speed) * ramp(s, p.yaw_fade_in, p.yaw_max);
  } else if (s < p.yaw_fade_out) {
    out.yaw = 1 + (p.yaw_high_speed - 1) * ramp(s, p.yaw_max, p.yaw_fade_out);
  } else {
    out.yaw = p.yaw_high_speed;
  }
  // The drawn rudders keep at least a fifth of their travel, so pedal input stays visible where
  // yaw has little effect.
  out.rudder_display = s <= p.yaw_max ? 1 : std::max(out.yaw, 0.2f);
  return out;
}

void FlightDynamics(CVehicle* v, Vec3* linear_acceleration, Vec3* angular_impulse, bool* stall,
                    float* rudder_scale) {
  const JetParams& jp = v->jet_params;
  const PlayerTuning& p = g_player_tuning;
  const float dt = g_vehicle_dt;
  const bool player = isPlayer(v);
  Vec3 la = {0, 0, 0}, J = {0, 0, 0};
  *stall = false;
  *rudder_scale = 1;
  const Vec3& V = v->velocity;
  float s = qMthVecLength(V);

  if (player && GetAutoGear()) {
    // The limits are set on touchdown. Testing gear_down and flaps_down keeps the toggles from
    // lowering the parts again on the next frame.
    if (s > v->gear_speed_limit && v->gear_down) ToggleGear(v);
    if (s > v->flap_speed_limit && v->flaps_down) ToggleFlaps(v);
  }

  // Without a player's aircraft every jet counts as near.
  bool simple = v->fake_dynamics != 0;
  if (!simple && !player && g_player_vehicle) {
    // Only horizontal distance counts, and the comparison is of squares: 1000000 is 1000 units, or
    // 10 km.
    float dx = v->position.x - g_player_vehicle->position.x, dz = v->position.z - g_player_vehicle->position.z;
    simple = dx * dx + dz * dz > kFullModelRangeSq;
  }

  float g_now = 0, lift_max = 0;
  if (simple) {
    float speed = jp.fd_speed * v->throttle + (player ? 0 : kFarJetExtraSpeed);
    // The acceleration equals the velocity error, so a frame of 0.02 s closes 2% of the gap and
    // the jet settles on its commanded speed within a few seconds.
    la = qMthVecSub(qMthVecScale(v->forward, speed), V);
  } else {
    float g, x, y;
    demandedLift(v, s, &g, &x, &y);
    Vec3 force;
    Aerodynamics(v, true, g, x, y, &force, &g_now);
    // Force over weight times gravity: a net force equal to the weight gives 0.982 units/s2.
    la = qMthVecScale(force, kGravity / jp.veh_weight);
    lift_max = MaxLiftForce(v);
    // Needs lift_max from this frame's Aerodynamics call. On touchdown both outputs are zeroed so
    // that no flight force acts on the landed aircraft; its velocity is kept for the ground roll.
    if (TouchDown(v, lift_max)) {
      *linear_acceleration = {0, 0, 0};
      *angular_impulse = {0, 0, 0};
      return;
    }
  }

  if (player) gEffects(v, g_now, dt);

  const Vec3 right = qMthMatrixRow(v->matrix, 0), up = qMthMatrixRow(v->matrix, 1), back = qMthMatrixRow(v->matrix, 2);
  // These defaults serve the simple model: full scales, and a zero path, against which limited
  // finds no opposing side and cuts nothing.
  float roll_pitch_scale = 1, yaw_scale = 1, authority = 1;
  Vec3 path = {0, 0, 0};
  if (!simple) {
    ControlScales cs = ControlAuthority(s);
    roll_pitch_scale = cs.roll_pitch;
    yaw_scale = cs.yaw;
    *rudder_scale = cs.rudder_display;
    authority = 0;
    if (s > 0) {
      Vec3 dir = qMthVecScale(V, 1 / s);
      // path turns the nose onto the direction of flight. A control impulse of the opposite sign
      // widens the angle of attack, and that is the kind authority holds back.
      path = rotationLog(v->forward, dir);
      float c = qMthVecDot(v->forward, dir);
      // Authority is 1 with the nose on the flight path and 0 at the largest angle of attack.
      if (c > p.max_aoa_cos) authority = (c - p.max_aoa_cos) / (1 - p.max_aoa_cos);
      // Past high_gs[0] or below low_gs[0] the load factor lowers authority as well, to 0 at the
      // second entry. Beyond that it goes negative, and limited then reverses the impulse and
      // brings the nose back.
      if (g_now > p.high_gs[0]) {
        authority = std::min(authority, (p.high_gs[1] - g_now) / (p.high_gs[1] - p.high_gs[0]));
      } else if (g_now < p.low_gs[0]) {
        authority = std::min(authority, (p.low_gs[1] - g_now) / (p.low_gs[1] - p.low_gs[0]));
      }
    }
  }
  const bool aided = player && !v->fake_dynamics;

  if (v->roll_control != 0) {
    float k = jp.roll_torque * dt * roll_pitch_scale * v->roll_control;
    // The player rolls about the flight path.
    if (aided && s > 0) J = qMthVecAddScaled(J, V, -k / s);
    else J = qMthVecAddScaled(J, back, k);
  }
  if (v->pitch_control != 0) {
    float k = jp.pitch_torque * dt * roll_pitch_scale * v->pitch_control;
    J = qMthVecAddScaled(J, right, limited(k, qMthVecDot(right, path), authority));
  }
  if (v->yaw_control != 0) {
    float k = jp.rudder_torque * dt * yaw_scale * v->yaw_control;
    J = qMthVecAddScaled(J, up, limited(k, qMthVecDot(up, path), authority));
  }
  if (!simple) {
    // Bank turns the aircraft about its up axis with the sign of right.y, while the pitch term
    // uses the magnitude and is the same for either wing. With right.y at -0.5 the rates are
    // -0.025 and 0.0625 per second.
    J = qMthVecAddScaled(J, up, dt * g_fall_off * right.y);
    float b = std::fabs(right.y) * dt * g_bank_off;
    if (up.y < 0) b -= dt * g_fall_off * up.y;
    J = qMthVecAddScaled(J, right, b);
  }
  // Lowered gear pitches against the bank term's direction, from nothing at 250 knots (12.86
  // units/s) to 0.2 per second at 800 (41.152).
  if (v->gear_position > 0 && !v->fake_dynamics && s > 12.86f) {
    float r = s > 41.152f ? 1 : (s - 12.86f) * 0.035345681f;
    J = qMthVecAddScaled(J, right, -0.2f * r * dt * v->gear_position);
  }
  // The nose is pulled towards the flight path at return_rate, so a released stick lets the angle
  // of attack die away.
  if (aided && s > 0) J = qMthVecAddScaled(J, path, jp.return_rate * dt);
  // Levelling waits until roll and pitch are both centred, so it does not fight the pilot, and it
  // obeys the same authority limit as the controls.
  if (v->level_off && v->roll_control == 0 && v->pitch_control == 0) {
    Vec3 level = qMthVecScale(rotationLog(up, Vec3{0, 1, 0}), jp.level_off_rate * dt);
    if (qMthVecDot(level, path) < 0) level = qMthVecScale(level, authority);
    J = qMthVecAdd(J, level);
  }
  // Stall means that even a 9 G demand cannot carry the weight. The aided test matters: lift_max
  // stays 0 in the simple model and would otherwise read as a stall.
  if (aided && lift_max <= jp.veh_weight) {
    // The nose drops toward straight down, faster the less lift is left.
    g_flight_calls.play_voice("snd_stall_warning");
    *stall = true;
    Vec3 down = rotationLog(v->forward, Vec3{0, -1, 0});
    float js = qMthVecDot(J, down);
    // First cancels whatever part of J works against the drop, so the controls cannot hold the
    // nose up. If down is zero then js is zero too, and the division is skipped. With half the
    // weight in lift, half of stall_mag is added.
    float h = js < 0 ? -js / qMthVecDot(down, down) : 0;
    h += (1 - lift_max / jp.veh_weight) * p.stall_mag * dt;
    J = qMthVecAddScaled(J, down, h);
  }
  *linear_acceleration = la;
  *angular_impulse = J;
}

void UpdateBodyAxes(CVehicle* v) {
  // Row 2 of the matrix points backwards, hence the sign. Call this after the matrix changes, or
  // forward and heading_dir lag behind the attitude.
  v->forward = qMthVecScale(qMthMatrixRow(v->matrix, 2), -1);
  v->up = qMthMatrixRow(v->matrix, 1);
  v->heading_dir = {v->forward.x, 0, v->forward.z};
  qMthNormalizeXZ(&v->heading_dir, &v->heading_dir);
}

namespace {

// The player on the ground: the deck before and after the launch, or the
// roll on the strip and other ground. False when airborne.
bool groundPhase(CVehicle* v, float dt, Vec3* la) {
  float v2 = qMthVecDot(v->velocity, v->velocity);
  int surface = v->surface_class;
  // TouchDown sets rearm_pending; the loadout opens once the aircraft has practically stopped
  // (under 0.01 units/s), and clearing the flag keeps it from opening each frame.
  if (v->rearm_pending && !v->on_tagged_ground && (surface == SURFACE_DECK || surface == SURFACE_AIRSTRIP) &&
      v2 < 0.0001f) {
    g_flight_calls.push_loadout_state();
    v->rearm_pending = false;
  }
  if (surface == SURFACE_DECK) {
    if (!v->catapult_launched) {
      *la = {0, 0, 0};
      // Before the launch the remaining speed decays exponentially while the height eases onto the
      // deck, so an arrested jet comes to rest here.
      v->velocity = qMthVecScale(v->velocity, qMthFastExpNeg(1.5f * dt));
      SnapToGroundLevel(v);
    } else {
      TakeOffRun(v, la);
    }
    v->angular_velocity = {0, 0, 0};
    return true;
  }
  if (surface == SURFACE_UNPROBED || surface == SURFACE_AIRSTRIP || surface == SURFACE_GROUND) {
    float increment = 0;
    LandingRun(v, la, &increment);
    v->turn_rate = (v->turn_rate + increment) * qMthFastExpNeg(v->jet_params.ang_momentum_damp * dt);
    // The yaw rate grows with speed, so a standing aircraft cannot turn on the spot. At 5 units/s
    // the turn rate is applied at half strength.
    v->angular_velocity = {0, 0.1f * std::sqrt(v2) * v->turn_rate, 0};
    return true;
  }
  return false;
}

}  // namespace

void FlyJet(CVehicle* v) {
  const float dt = g_vehicle_dt;
  const bool player = isPlayer(v);
  const bool aided = player && !v->fake_dynamics;

  bool throttle_held = false;
  if (aided && !g_flight_options.unlimited_fuel) {
    // An empty tank cuts both command and throttle and skips the easing below, so the engine stays
    // off whatever the pilot asks.
    if (v->fuel <= 0) {
      // Out of fuel on the deck before the launch: the loadout refuels.
      if (v->surface_class == SURFACE_DECK && !v->catapult_launched) {
        g_flight_calls.push_loadout_state();
      } else {
        v->throttle_command = v->throttle = 0;
      }
      throttle_held = true;
    } else {
      // Full throttle burns 5 units of fuel a second.
      v->fuel = std::max(0.0f, v->fuel - v->throttle * dt * 5);
    }
  }
  // At 0.5 a second, the throttle needs two seconds from idle to full.
  if (!throttle_held) v->throttle = moveToward(v->throttle, v->throttle_command, 0.5f * dt);

  if (player && v->surface_class == SURFACE_UNPROBED) {
    ProbeGround(v);
    // A start on plain ground is taken for the strip, so LandingRun's next probe records the exit
    // point from which it measures how far the aircraft has rolled.
    if (v->surface_class == SURFACE_GROUND) v->surface_class = SURFACE_AIRSTRIP;
  }

  Vec3 la = {0, 0, 0};
  bool stall = false;
  float rudder_scale = 1;
  if (!aided || !groundPhase(v, dt, &la)) {
    Vec3 J;
    FlightDynamics(v, &la, &J, &stall, &rudder_scale);
    const JetParams& jp = v->jet_params;
    // Momentum is kept in world axes and damped each frame. Projecting it onto the matrix rows and
    // scaling by the reciprocal inertias gives body rates; this needs the matrix from before this
    // frame's turn.
    v->angular_momentum = qMthVecScale(qMthVecAdd(v->angular_momentum, J), qMthFastExpNeg(jp.ang_momentum_damp * dt));
    const Vec3& L = v->angular_momentum;
    v->angular_velocity = {jp.rec_moments_inertia.x * qMthVecDot(L, qMthMatrixRow(v->matrix, 0)),
                           jp.rec_moments_inertia.y * qMthVecDot(L, qMthMatrixRow(v->matrix, 1)),
                           jp.rec_moments_inertia.z * qMthVecDot(L, qMthMatrixRow(v->matrix, 2))};
  }
  if (player) HudSetStallLamp(stall ? 2 : 0);

  // The attitude turns by the body rates carried into world axes.
  const Vec3& w = v->angular_velocity;
  Vec3 turn = qMthVecScale(qMthRotateVector(v->matrix, w), dt);
  Quaternion step_q, turned;
  qMthQuatExp(&turn, &step_q);
  // The step multiplies from the left because turn is in world axes. Normalizing afterwards keeps
  // rounding from building up in the orientation, from which the matrix is rebuilt.
  qMthQuatMultiply(&step_q, &v->orientation, &turned);
  qMthQuatNormalize(&turned, &v->orientation);
  qMthQuatToMatrix(&v->orientation, &v->matrix);
  UpdateBodyAxes(v);
  v->max_drive_speed = v->rates[1];

  v->velocity = qMthVecAddScaled(v->velocity, la, dt);
  // On a surface SnapToGroundLevel owns the height. The ground phases set SURFACE_NONE at
  // lift-off, so the climb may begin in that same frame.
  if (aided && v->surface_class != SURFACE_NONE) v->velocity.y = 0;
  // A dead band, so that a resting aircraft comes to rest exactly. It takes
  // the whole velocity only: zeroing each small component on its own would
  // swallow a climb that gains less than 0.01 units/s a frame, and the jet
  // would never leave the deck's height.
  const Vec3& V = v->velocity;
  if (std::fabs(V.x) < 0.01f && std::fabs(V.y) < 0.01f && std::fabs(V.z) < 0.01f) v->velocity = {0, 0, 0};

  Vec3 step = qMthVecScale(v->velocity, dt);
  KWHit hit = {};
  // Runs before the move, as it may shorten step so that the aircraft stops at the obstacle.
  bool crashed = GroundCollision(v, &step, &hit);
  v->position = qMthVecAdd(v->position, step);
  v->matrix.t = v->position;
  // The node still holds the previous frame's matrix, because the new one is written further down;
  // moving this after that write would lose it.
  if (const Matrix34* local = v->node ? kwObject3DGetMatrix(v->node) : nullptr) v->prev_matrix = *local;

  if (player) {
    const float pi = v->pitch_input, ri = v->roll_input;
    auto clampHalf = [](float a) { return std::clamp(a, -0.5f, 0.5f); };
    float rudder = v->yaw_input * rudder_scale * -0.52359879f;
    // Pitch moves the first pair together and roll moves them apart. With both inputs at 1 the
    // targets are -0.65, held to -0.5, and -0.35. The rudders reach 30 degrees.
    const float target[6] = {clampHalf(-0.5f * pi - 0.15f * ri), clampHalf(0.15f * ri - 0.5f * pi), rudder, rudder,
                             clampHalf(-0.3f * ri), clampHalf(0.3f * ri)};
    // An exponential ease makes the surfaces follow at the same pace at any frame rate.
    float ease = qMthFastExpNeg(2 * dt);
    for (int i = 0; i < 6; ++i) v->surface_angles[i] = target[i] + (v->surface_angles[i] - target[i]) * ease;
  }

  if (!player) UpdateShadow(v);
  UpdateContrails(v);
  UpdateGear(v);
  if (v->airframe_condition == 1.0f) UpdateFlaps(v);
  UpdateAilerons(v);
  UpdateElevators(v);
  UpdateRudders(v);
  UpdateAfterburner(v);

  if (v->node) kwObject3DSetMatrix(v->node, &v->matrix);
  const Vec3& o = v->target_offset;
  v->target_point = qMthTransformPoint(v->matrix, o);
  v->last_heading_dir = v->heading_dir;

  // Last, so that the crash animation and the blow use the node and position at the point of
  // impact.
  if (crashed) CrashInto(v, hit);
}
