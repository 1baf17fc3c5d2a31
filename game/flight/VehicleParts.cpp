/*
 * Turns a vehicle's state (gear and flap positions, surface angles, throttle, velocity) into node
 * rotations, visibility, lamps and sounds. The three find functions store part nodes in v->parts,
 * and the update functions read them from there, so the nodes must be found first. A toggle only
 * flips the wanted end state; the matching update then moves the position a step per call, using
 * qutl_frame_time. The exhaust state in g_exhaust is one per program and is driven only through
 * the player's branch of the afterburner update. The shadow additionally needs g_vehicle_world for
 * its ground query.
 */
#include "game/flight/VehicleParts.h"

#include <algorithm>
#include <cmath>

#include "game/hud/Hud.h"
#include "game/settings/Settings.h"
#include "game/world/FlightShared.h"
#include "qClass/kwCopy.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwQuery.h"
#include "qClass/kwTransform.h"
#include "qEffect/qEffAnim.h"
#include "qMath/qMath.h"
#include "qModel/kModView.h"
#include "qSound/qSound.h"
#include "qTwoD/CTwoDEffectLayer.h"
#include "qUtil/qUtlTimer.h"

ExhaustState g_exhaust;
Node* g_vehicle_world = nullptr;

namespace {

// A full travel from 0 to 1 takes four seconds.
constexpr float kPartTravelRate = 0.25f;  // of the whole travel per second
// Also the position at which setGearAngles starts to turn the legs, so lowering is heard as the
// legs begin to move.
constexpr float kGearSoundAt = 0.125f;
constexpr int kGearCollisionPoint = 5;    // the wheels' point
// The top is a world height of the vehicle; the other two are offsets from the vehicle to the
// ground, hence negative.
constexpr float kShadowTop = 120, kShadowDepth = -100, kShadowFadeFrom = -20;
constexpr float kContrailSpeed = 12;

// FindGearNodes stores nodes by this index and setGearAngles reads them by the GEAR_ constants, so
// both orders must agree. Each "_02" leg must directly follow its "_01" leg, because its parent is
// looked up at i - 1.
const char* const kGearNames[GEAR_PARTS] = {"cdoor_01", "cdoor_02", "cdoor_03", "cgear",   "ldoor_01", "ldoor_02",
                                            "lgear_01", "lgear_02", "rdoor_01", "rdoor_02", "rgear_01", "rgear_02"};

void show(Node* node, bool on) {
  if (node) kwNodeSetActive(node, on ? 1 : 0);
}
void rotate(Node* node, float pitch, float heading, float roll) {
  if (node) kwObject3DRotate(node, pitch, heading, roll);
}
// 0 at the closed end, 2 fully out, 1 anywhere between.
int lampState(float position) { return position <= 0 ? 0 : position >= 1 ? 2 : 1; }

void playAt(CVehicle* v, const char* name) {
  if (QSndSound* s = qSndFind(name)) qSndPlay3D(s, &v->position, 1.0f, nullptr);
}

// One position drives three overlapping stages: the doors (b) finish at 0.5, the legs (c) run from
// 0.125 to 1, and the lower leg parts (d) move only over the last fifth. At 0.5 this gives b = 1,
// c = 0.43, d = 0; at 0.9, d = 0.5.
void setGearAngles(CVehicle* v) {
  const float p = v->gear_position;
  const float b = std::min(1.0f, 2 * p);
  const float c = p > kGearSoundAt ? (p - kGearSoundAt) * 1.1428572f : 0;
  const float d = p > 0.8f ? 5 * p - 4 : 0;
  Node* const* g = v->parts.gear;
  rotate(g[GEAR_CDOOR_01], 0, 0, 1.3f * b);
  rotate(g[GEAR_CDOOR_02], 0, 0, -1.3f * b);
  rotate(g[GEAR_CDOOR_03], 0, 0, 1.57f * b);
  rotate(g[GEAR_CGEAR], -0.96f * c, 0, 0);
  rotate(g[GEAR_LDOOR_01], 0, 0, 1.3f * b);
  rotate(g[GEAR_LDOOR_02], 0, 0, -1.3f * b);
  rotate(g[GEAR_LGEAR_01], 1.57f * c, 0, 0);
  rotate(g[GEAR_LGEAR_02], 0, 0, 1.047f * d);
  rotate(g[GEAR_RDOOR_01], 0, 0, -1.3f * b);
  rotate(g[GEAR_RDOOR_02], 0, 0, 1.3f * b);
  rotate(g[GEAR_RGEAR_01], 1.57f * c, 0, 0);
  rotate(g[GEAR_RGEAR_02], 0, 0, -1.047f * d);
}

void setFlapAngles(CVehicle* v) {
  rotate(v->parts.flaps[FLAP_L], 0.5f * v->flap_position, 0, 0);
  rotate(v->parts.flaps[FLAP_R], 0.5f * v->flap_position, 0, 0);
}

// Only the player's wheel point moves, from y = -0.06 with the gear up to -0.22 with it down. The
// count test keeps the index inside the points the vehicle has.
void reachWheels(CVehicle* v) {
  if (v == g_player_vehicle && v->collision_point_count > kGearCollisionPoint)
    v->collision_points[kGearCollisionPoint].y = -0.06f - 0.16f * v->gear_position;
}

// One step of a part set's travel; true when it moved.
bool travel(float* position, bool down, Node* on_set, Node* off_set) {
  if (down && *position < 1) {
    // The node sets swap only at the closed end: the moving set appears as travel leaves 0 and
    // stays shown at every position above it.
    if (*position == 0) {
      show(on_set, true);
      show(off_set, false);
    }
    *position = std::min(1.0f, *position + kPartTravelRate * qutl_frame_time);
    return true;
  }
  if (!down && *position > 0) {
    *position = std::max(0.0f, *position - kPartTravelRate * qutl_frame_time);
    // The clamp above lands on exactly 0, so this comparison is reliable and the closed set
    // returns on the last step.
    if (*position == 0) {
      show(on_set, false);
      show(off_set, true);
    }
    return true;
  }
  return false;
}

// Exact comparison works because travel clamps to 0 and 1 and ResetGearAndFlaps writes those same
// values.
bool settled(float position, bool down) { return position == (down ? 1.0f : 0.0f); }

void showFlames(Node* flames, float b) {
  kwNodeSetActive(flames, 1);
  kwObject3DScale(flames, 1, 1, b);
  kwObject3DSetOpacityIsSet(flames, b < 0.4f ? 1 : 0);
  if (b < 0.4f) kwObject3DSetOpacity(flames, 2.5f * b);
}

void exhaustOpened(Animation*, void*) { g_exhaust.state = EXHAUST_OPEN; }
void exhaustClosed(Animation*, void*) { g_exhaust.state = EXHAUST_CLOSED; }

// The moving state is written before done can run, since done may be called at once and its final
// state must be the one that stays. Without an animation, or when activation fails, done is called
// directly so the exhaust cannot stay stuck between open and closed.
void startExhaust(CVehicle* v, Animation* anim, int32_t moving, QEffAnimEndCallback done) {
  g_exhaust.state = moving;
  if (!anim) {
    done(nullptr, nullptr);
    return;
  }
  if (Animation* run = qEffAnimActivate(anim, v->node, 0, 0, 0)) qEffAnimSetEndCallback(run, done, nullptr);
  else done(nullptr, nullptr);
}

}  // namespace

void InitVehicle(CVehicle* v) {
  v->next = nullptr;
  v->node_name.clear();
  v->title.clear();
  v->guns.clear();
  v->pending_target_name.clear();
  v->locked_target = nullptr;
  ResetVehicleSounds(v);
}

// The voice handles are forgotten here, so a vehicle whose loops still play needs
// StopVehicleSounds first or they can no longer be stopped through it.
void ResetVehicleSounds(CVehicle* v) {
  std::fill(std::begin(v->voices), std::end(v->voices), nullptr);
  std::fill(std::begin(v->sound_slots), std::end(v->sound_slots), nullptr);
  v->sound_pitch_scale = 0.35f;
  v->sound_volume_scale = 0.3f;
}

void StopVehicleSounds(CVehicle* v) {
  for (QSndVoice*& voice : v->voices) {
    if (voice) qSndStop(voice);
    voice = nullptr;
  }
}

// A slot out of range or without a sound is ignored. The new handle overwrites the old one without
// stopping it.
void PlayVehicleSound(CVehicle* v, int slot, float volume) {
  if (slot < 0 || slot >= VEHICLE_SOUND_SLOTS || !v->sound_slots[slot]) return;
  v->voices[slot] = qSndPlay3D(v->sound_slots[slot], &v->position, volume, nullptr);
}

// A null name empties the slot; a voice already playing from it is left alone.
void SetVehicleSound(CVehicle* v, int slot, const char* name) {
  if (slot < 0 || slot >= VEHICLE_SOUND_SLOTS) return;
  v->sound_slots[slot] = name ? qSndFind(name) : nullptr;
}

void UpdateEngineSound(CVehicle* v) {
  if (!v->active || v->state == VEHICLE_DEAD) return;
  // Other modes only adjust a loop started elsewhere. f is the speed as a share of rates[1], or 0
  // when that rate is 0; with the reset scales, half speed gives pitch 0.175 and volume 0.85.
  if (v->mode != MODE_JET && v->mode != MODE_WINGMAN) {
    if (!v->voices[0]) return;
    const float f = v->rates[1] != 0 ? std::fabs(v->drive_speed / v->rates[1]) : 0;
    qSndSetFrequency(v->voices[0], v->sound_pitch_scale * f);
    qSndSetVolume(v->voices[0], v->sound_volume_scale * f + 0.7f);
    return;
  }
  // The player is always near. Others are compared by squared distance, which saves a root, and
  // count as far when there is no player vehicle.
  bool near = v == g_player_vehicle;
  if (!near && g_player_vehicle) {
    const Vec3 d = qMthVecSub(v->position, g_player_vehicle->position);
    near = qMthVecDot(d, d) < kEngineSoundRange * kEngineSoundRange;
  }
  if (!near) {
    if (v->voices[0]) {
      qSndStop(v->voices[0]);
      if (v->voices[1]) qSndStop(v->voices[1]);
      v->voices[0] = v->voices[1] = nullptr;
    }
    return;
  }
  // Both loops start again when a jet comes back into range, because leaving it cleared the
  // handles.
  if (!v->voices[0]) {
    PlayVehicleSound(v, 0, 1.0f);
    PlayVehicleSound(v, 1, 1.0f);
  }
  if (QSndVoice* engine = v->voices[0]) {
    // A throttle command of -1 gives 0 and 1 gives 0.8; a player without fuel gets 0, which
    // silences the engine.
    const float d = v == g_player_vehicle && v->fuel <= 0 ? 0 : (v->throttle_command + 1) * 0.4f;
    const float f = std::clamp(v->sound_volume_scale * d, 0.0f, 1.0f);
    // 0.5819767 is 1 / (e - 1), so the curve still maps 0 to 0 and 1 to 1 but rises slowly at
    // first. With the reset scale, d = 0.8 gives f = 0.24 and a volume near 0.16.
    qSndSetVolume(engine, 0.5819767f * (std::exp(f) - 1));
    qSndSetFrequency(engine, v->sound_pitch_scale * d * 0.02f);
    qSndSet3D(engine, &v->position, &v->velocity, 1);
  }
  if (QSndVoice* wind = v->voices[1]) {
    const float s = qMthVecLength(v->velocity) / 60;
    qSndSetFrequency(wind, v->sound_pitch_scale * s * 0.3f);
    qSndSetVolume(wind, v->sound_volume_scale * s);
    qSndSet3D(wind, &v->position, &v->velocity, 1);
  }
}

void FindGearNodes(CVehicle* v) {
  VehicleParts& p = v->parts;
  p.gear_on = kwNodeFindSubNodeEx(v->node, "lg_on", 0, 0);
  p.gear_off = kwNodeFindSubNodeEx(v->node, "lg_off", 0, 0);
  for (int i = 0; i < GEAR_PARTS; ++i) {
    // The lower leg parts are searched for under the upper leg found one step earlier, so the loop
    // must run upwards. A missing parent leaves null, which rotate skips.
    const bool lower = i == GEAR_LGEAR_02 || i == GEAR_RGEAR_02;
    Node* parent = lower ? p.gear[i - 1] : p.gear_on;
    p.gear[i] = parent ? kwNodeFindSubNodeEx(parent, kGearNames[i], 0, 0) : nullptr;
  }
}

void FindFlapNodes(CVehicle* v) {
  VehicleParts& p = v->parts;
  p.flaps_on = kwNodeFindSubNodeEx(v->node, "flaps_on", 0, 0);
  p.flaps_off = kwNodeFindSubNodeEx(v->node, "flaps_off", 0, 0);
  // The order must match the FLAP_ constants. Ailerons exist in both node sets, as only the shown
  // set is worth turning.
  const char* const on[] = {"lflaps", "rflaps", "lf_aileron", "rf_aileron"};
  for (int i = 0; i < 4; ++i) p.flaps[i] = p.flaps_on ? kwNodeFindSubNodeEx(p.flaps_on, on[i], 0, 0) : nullptr;
  p.flaps[FLAP_OFF_AILERON_L] = p.flaps_off ? kwNodeFindSubNodeEx(p.flaps_off, "l_aileron", 0, 0) : nullptr;
  p.flaps[FLAP_OFF_AILERON_R] = p.flaps_off ? kwNodeFindSubNodeEx(p.flaps_off, "r_aileron", 0, 0) : nullptr;
}

void FindAfterburnerNodes(CVehicle* v) {
  VehicleParts& p = v->parts;
  p.flames = kwNodeFindSubNodeEx(v->node, "flames", 0, 0);
  char name[] = "heatshim1";
  for (int i = 0; i < VEHICLE_HEAT_SHIMMERS; ++i) {
    // Index 8 is the digit after the eight letters of "heatshim"; one digit is all this scheme can
    // hold.
    name[8] = static_cast<char>('1' + i);
    p.heat_shimmers[i] = kwNodeFindSubNodeEx(v->node, name, 0, 0);
  }
}

// Ignored while the gear is still travelling. Raising plays its sound here, whereas lowering waits
// for UpdateGear to reach kGearSoundAt.
void ToggleGear(CVehicle* v) {
  if (!settled(v->gear_position, v->gear_down)) return;
  if (v->gear_down) {
    playAt(v, "snd_landing_gear");
    v->gear_warned = false;
  }
  v->gear_down = !v->gear_down;
}

void ToggleFlaps(CVehicle* v) {
  if (!settled(v->flap_position, v->flaps_down)) return;
  v->flaps_down = !v->flaps_down;
  playAt(v, "snd_flaps");
}

// Jumps straight to an end position without sound, so node sets, angles, lamps and the wheel point
// are all set here rather than by travel.
void ResetGearAndFlaps(CVehicle* v, bool down) {
  v->gear_down = v->flaps_down = down;
  v->gear_position = v->flap_position = down ? 1.0f : 0.0f;
  show(v->parts.gear_on, down);
  show(v->parts.gear_off, !down);
  show(v->parts.flaps_on, down);
  show(v->parts.flaps_off, !down);
  setGearAngles(v);
  setFlapAngles(v);
  HudSetGearLamp(down ? 2 : 0);
  HudSetFlapsLamp(down ? 2 : 0);
  reachWheels(v);
}

void UpdateGear(CVehicle* v) {
  if (!v->parts.gear_on || !v->parts.gear_off) return;
  const float before = v->gear_position;
  if (travel(&v->gear_position, v->gear_down, v->parts.gear_on, v->parts.gear_off)) {
    // Comparing the positions before and after the step plays the sound once per lowering, for
    // example on the step from 0.12 to 0.14.
    if (v->gear_down && before < kGearSoundAt && v->gear_position >= kGearSoundAt) playAt(v, "snd_landing_gear");
    setGearAngles(v);
  }
  HudSetGearLamp(lampState(v->gear_position));
  reachWheels(v);
}

void UpdateFlaps(CVehicle* v) {
  // Any airframe condition other than exactly 1 freezes the flaps where they are, and the lamp
  // with them.
  if (v->airframe_condition != 1.0f || !v->parts.flaps_on || !v->parts.flaps_off) return;
  if (travel(&v->flap_position, v->flaps_down, v->parts.flaps_on, v->parts.flaps_off)) setFlapAngles(v);
  HudSetFlapsLamp(lampState(v->flap_position));
}

void UpdateAilerons(CVehicle* v) {
  const VehicleParts& p = v->parts;
  if (!p.flaps_on || !p.flaps_off) return;
  // Turns the pair in the set now shown. While the flaps are out the ailerons droop with them, by
  // up to 0.5 on top of their own angle.
  if (v->flap_position != 0) {
    rotate(p.flaps[FLAP_AILERON_L], v->surface_angles[4] + 0.5f * v->flap_position, 0, 0);
    rotate(p.flaps[FLAP_AILERON_R], v->surface_angles[5] + 0.5f * v->flap_position, 0, 0);
  } else {
    rotate(p.flaps[FLAP_OFF_AILERON_L], v->surface_angles[4], 0, 0);
    rotate(p.flaps[FLAP_OFF_AILERON_R], v->surface_angles[5], 0, 0);
  }
}

void UpdateElevators(CVehicle* v) {
  rotate(v->control_surface_nodes[0], v->surface_angles[0], 0, 0);
  rotate(v->control_surface_nodes[1], v->surface_angles[1], 0, 0);
}

void UpdateRudders(CVehicle* v) {
  rotate(v->control_surface_nodes[2], 0, v->surface_angles[2], 0);
  rotate(v->control_surface_nodes[3], 0, v->surface_angles[3], 0);
}

void UpdateAfterburner(CVehicle* v) {
  Node* flames = v->parts.flames;
  // Other vehicles show flames above half throttle; the player's need more than 1 and also run the
  // exhaust animation.
  if (v != g_player_vehicle) {
    if (!flames) return;
    if (v->throttle > 0.5f) showFlames(flames, v->throttle - 0.5f);
    else kwNodeSetActive(flames, 0);
    return;
  }
  g_exhaust.phase += 3 * qutl_frame_time;
  if (g_exhaust.phase >= 1) g_exhaust.phase -= 1;
  if (v->throttle <= 1) {
    if (flames) kwNodeSetActive(flames, 0);
    // Closing starts only from the open state. If the throttle drops during opening, the end
    // callback first sets open and a later call starts the closing.
    if (g_exhaust.state == EXHAUST_OPEN) startExhaust(v, g_exhaust.close_anim, EXHAUST_CLOSING, exhaustClosed);
    return;
  }
  if (g_exhaust.state == EXHAUST_CLOSED) startExhaust(v, g_exhaust.open_anim, EXHAUST_OPENING, exhaustOpened);
  if (flames) showFlames(flames, 2 * (v->throttle - 1));
  const int view = g_flight_calls.view_type();
  // Flames show in every view, but the shimmer below is drawn only in these view types.
  if (view != 0 && view != 3 && view != 4) return;
  for (int k = 0; k < VEHICLE_HEAT_SHIMMERS; ++k) {
    Node* shimmer = v->parts.heat_shimmers[k];
    if (!shimmer) continue;
    Vec3 world, screen;
    kwNodeGetWorldPosition(shimmer, &world);
    if (kModProjectToEdge(&world, &screen) != 0) continue;
    int x = static_cast<int>(screen.x), y = static_cast<int>(screen.y);
    if (GetReplicate()) {
      x *= 2;
      y *= 2;
    }
    // Neighbouring shimmers run four frames apart in a cycle of 16. At phase 0.9 the first shows
    // frame 14.4 and the second 18.4, wrapped to 2.4.
    const float frame = std::fmod(g_exhaust.phase * 16 + 4.0f * static_cast<float>(k), 16.0f);
    qTwoDAddGlow(x, y, 0, 8, 2, 16.0f, frame);
  }
}

// All trails are hidden first, so the early return and the skips below leave them off.
void UpdateContrails(CVehicle* v) {
  for (Node* trail : v->contrail_nodes)
    if (trail) kwNodeSetActive(trail, 0);
  const float speed = qMthVecLength(v->velocity);
  if (speed < kContrailSpeed) return;
  const Vec3 flight = {v->velocity.x / speed, v->velocity.y / speed, v->velocity.z / speed};
  Vec3 g;
  // Takes the direction halfway between flight path and nose, then gives it back the full speed.
  qMthSlerpDirection(&flight, &v->forward, 0.5f, &g);
  g = {g.x * speed, g.y * speed, g.z * speed};
  for (Node* trail : v->contrail_nodes) {
    if (!trail) continue;
    Vec3 at;
    kwNodeGetWorldPosition(trail, &at);
    const Vec3 r = qMthVecSub(at, v->position);
    // Rotation adds its own velocity at the trail's distance from the centre, so the two wings can
    // differ in a roll.
    const Vec3 spin = qMthVecCross(v->angular_velocity, r);
    const Vec3 w = {g.x + spin.x, g.y + spin.y, g.z + spin.z};
    const float c = qMthVecDot(w, v->forward), lw = qMthVecLength(w);
    // c / lw is the cosine of the angle between the local motion and the nose. Above 0.995 there
    // is no trail, below 0.96 it has full width, and between them it grows linearly: 0.98 gives
    // about 0.43.
    if (c > 0.995f * lw) continue;
    const float s = c < 0.96f * lw ? 1.0f : (c / lw - 0.995f) * -28.571407f;
    kwNodeSetActive(trail, 1);
    kwObject3DScale(trail, s, s, 1);
    // The trail's rotation is relative to the vehicle, so the motion is turned into its axes
    // first.
    const Vec3 origin = {0, 0, 0}, along = qMthRotateVectorInverse(v->matrix, w);
    Angles a;
    qMthAnglesTo(&origin, &along, &a);
    kwObject3DRotate(trail, a.x, a.y, a.z);
  }
}

void UpdateShadow(CVehicle* v) {
  Node* shadow = v->shadow_node;
  if (!shadow) return;
  const bool may = v != g_player_vehicle || (v->healthy_node && (v->healthy_node->flags & KW_ACTIVE));
  // From the vehicle's node, which the query leaves out with its parts: the
  // shadow itself lies on the ground after the first frame.
  Vec3 at;
  kwNodeGetWorldPosition(v->node, &at);
  KWHitList hits{};
  float h = 0;
  bool found = false;
  if (may && at.y < kShadowTop && g_vehicle_world) {
    // The query must not hit the vehicle itself. Its flags are saved and put back whole, so the
    // change lasts only for this call.
    const uint32_t flags = v->node->flags;
    kwNodeSetAltitudeSurface(v->node, 0);
    kwDIAltitudeBelow(g_vehicle_world, &at, &hits);
    v->node->flags = flags;
    if (hits.count > 0) {
      // Negative when the ground is below; anything deeper than 100 counts as no ground.
      h = hits.hits[0].point.y - at.y;
      found = h > kShadowDepth;
    }
  }
  if (!found) {
    kwNodeSetActive(shadow, 0);
    return;
  }
  kwNodeSetActive(shadow, 1);
  // Full down to 20 below, then fading to 0 at 100: a depth of 60 gives 0.5.
  const float opacity = h < kShadowFadeFrom ? (h - kShadowDepth) * 0.0125f : 1.0f;
  // The heading turned onto the ground's slope, then into the vehicle's axes.
  const Vec3 world_up = {0, 1, 0};
  Vec3 normal = hits.hits[0].normal;
  if (qMthNormalize(&normal) <= 0) normal = world_up;
  // The attitude from the matrix: the jets' flight model keeps only that.
  Angles attitude;
  qMthMatrixToAngles(&v->matrix, &attitude);
  Quaternion tilt, turn, laid;
  qMthQuatBetween(&world_up, &normal, &tilt);
  qMthQuatFromAngles(&turn, attitude.y, 0, 0);
  qMthQuatMultiply(&tilt, &turn, &laid);
  Matrix34 ground;
  qMthQuatToMatrix(&laid, &ground);
  Matrix34 local{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      float s = 0;
      // Multiplies by the transpose of the vehicle's matrix, which for a rotation is its inverse.
      // The result is the ground attitude relative to the vehicle, as the shadow node needs it.
      for (int k = 0; k < 3; ++k) s += ground.r[i][k] * v->matrix.r[j][k];
      local.r[i][j] = s;
    }
  Angles a;
  qMthMatrixToAngles(&local, &a);
  kwObject3DRotate(shadow, a.x, a.y, a.z);
  // The straight drop in world axes, turned into the vehicle's, keeps the shadow directly below
  // even in a bank.
  const Vec3 drop = qMthRotateVectorInverse(v->matrix, {0, h, 0});
  kwObject3DTranslate(shadow, drop.x, drop.y, drop.z);
  // Shrinks the shadow as the vehicle tilts and stretches it on a slope. A 60 degree bank over
  // flat ground gives 0.5, and 90 degrees stops at 0.2. The test on q avoids dividing by zero when
  // the normal lies along the axis.
  auto fit = [](float c, float k) {
    const float q = 1 - k * k;
    return std::clamp(q > 0 ? c / std::sqrt(q) : c * 1000, 0.2f, 1.0f);
  };
  kwObject3DScale(shadow, fit(std::fabs(std::cos(attitude.z)), normal.x), 1,
                  fit(std::cos(attitude.x), normal.z));
  kwObject3DSetOpacityIsSet(shadow, opacity < 1 ? 1 : 0);
  if (opacity < 1) kwObject3DSetOpacity(shadow, opacity);
}
