// Every vehicle of a mission moves here, once a frame, as the action callback
// of the player's process node.
#include "game/vehicles/VehicleDriver.h"

#include <cmath>

#include "game/flight/Flight.h"
#include "game/hud/Hud.h"
#include "game/settings/Settings.h"
#include "game/vehicles/CameraViews.h"
#include "game/vehicles/PlayerControls.h"
#include "game/vehicles/PlayerSetup.h"
#include "game/vehicles/VehicleMotion.h"
#include "game/vehicles/VehicleParts.h"
#include "game/vehicles/Vehicles.h"
#include "game/weapons/Weapons.h"
#include "game/world/World.h"
#include "qClass/kwCamera.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwQuery.h"
#include "qEffect/qEffAnim.h"
#include "qInput/qInput.h"
#include "qSound/qSound.h"
#include "qUtil/qUtlRandom.h"
#include "qUtil/qUtlTimer.h"

// While the second pass runs, this is also the slot number of the next active vehicle, which is
// how the ground check finds its turn.
int32_t g_active_vehicle_count = 0;
int32_t g_visited_vehicle_count = 0;
// The active slot whose AI aircraft checks the ground this frame. With three active vehicles it
// runs 0, 1, 2, 0, so the cost is one check a frame at most; a slot held by anything else uses up
// its turn.
int32_t g_ground_check_index = 0;
bool g_loadout_open = false;
int32_t g_aim_hit = 0;
Vec3 g_aim_point = {0, 0, 0};
DriverMission g_driver_mission;

namespace {

// Near the player an AI vehicle is hit-tested against its polygons.
constexpr float kPolygonTestRangeSq = 4900;
// A waking AI aircraft is kept within this height of the player.
constexpr float kWakeAltitudeBand = 304.8f;
constexpr float kAiPassiveSeconds = 2.0f;
constexpr float kWanderInterval = 180;
constexpr float kTwoPi = 6.2831855f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kEscortTolerance = 0.4f;
constexpr float kFarPoint = 10000;
constexpr float kNearPoint = 5;

// MODE_PLANE is left out on purpose of its movement: MoveVehicle sails it like a ship.
bool isAircraft(const CVehicle* v) { return v->mode == MODE_JET || v->mode == MODE_HELI || v->mode == MODE_WINGMAN; }

// Attack angle around the target, in [0, 2 pi).
float wrapTurn(float a) {
  while (a < 0) a += kTwoPi;
  while (a >= kTwoPi) a -= kTwoPi;
  // An angle of -pi/2 comes out as 3 pi/2, and a full turn as 0.
  return a;
}

bool targetsPlayer(const CVehicle* v) {
  return g_player_vehicle && v->current_target.kind == TARGET_VEHICLE && v->current_target.object == g_player_vehicle;
}

// The order matters: a disabled AI stays inactive whatever else holds, while a path, home state 4
// or a live target keeps a vehicle active even with no player's aircraft. The activation zone is
// only asked last.
bool activeAi(const CVehicle* v) {
  if (v->ai_disabled != 0) return false;
  if (v->on_path || v->ai_home_state == 4) return true;
  if (v->target.object && !v->target.IsDestroyed()) return true;
  if (!g_player_vehicle) return false;
  // The offset runs from the vehicle to the player, so the zone is centred on the vehicle.
  const Vec3 rel = {g_player_vehicle->position.x - v->position.x, g_player_vehicle->position.y - v->position.y,
                    g_player_vehicle->position.z - v->position.z};
  return v->activation_zone.Contains(rel);
}

// Called when a vehicle turns from inactive to active. The random share of its dwell keeps
// vehicles that wake together from acting together: at clock 100 with a dwell of 6, a draw of one
// half gives 103.
void wake(CVehicle* v) {
  const float r = static_cast<float>(qUtlRand()) / static_cast<float>(QUTL_RAND_MAX);
  v->ai_wake_time = g_vehicle_clock + r * v->not_pursuit_dwell;
  if (v->on_path || !isAircraft(v) || !g_player_vehicle) return;
  const float player_y = g_player_vehicle->position.y;
  // With the player at 1000, an aircraft at 2000 comes down to 1304.8 and one at 500 goes up to
  // 695.2.
  if (v->position.y > player_y + kWakeAltitudeBand) v->position.y = player_y + kWakeAltitudeBand;
  else if (v->position.y < player_y - kWakeAltitudeBand) v->position.y = player_y - kWakeAltitudeBand;
  v->matrix.t.y = v->position.y;
  // The previous points still lie at the old height; a sweep from them would cross everything the
  // jump in height passed over.
  for (int i = 0; i < v->collision_point_count && i < VEHICLE_COLLISION_POINTS; ++i)
    v->contact_prev_points[i] = v->position;
}

// Only the volume drops; the voices stay with the vehicle.
void silence(CVehicle* v) {
  for (QSndVoice* voice : {v->voices[0], v->voices[1]})
    if (voice) qSndSetVolume(voice, 0);
}

// Runs over the whole list before any vehicle moves, so a pending respawn is placed before the
// second pass handles that vehicle.
void firstPass(VehicleDriverCalls& C) {
  const bool network = C.GetNetwork() != 0;
  for (CVehicle* v = VehicleWalkFirst(); v; v = VehicleWalkNext()) {
    if (network && v->net_respawn_pending) C.PlaceRespawn(v);
    if (v->state == VEHICLE_AI && v->mode != MODE_SHIP && v->node && g_player_vehicle) {
      // The limit is 70 units, compared as squares.
      const bool near = qMthDistanceSquared(&v->position, &g_player_vehicle->position) < kPolygonTestRangeSq;
      kwNodeSetIntersectBBox(v->node, near ? 0 : 1);
    }
  }
}

struct EscortSlots {
  CVehicle* a = nullptr;
  CVehicle* b = nullptr;
};

// The order counts: the move comes first so that gun mounts and weapons work from this frame's
// position, and the player's weapon input comes before the weapons' update that follows it.
void runActive(VehicleDriverCalls& C, CVehicle* v, EscortSlots* escorts) {
  ++g_active_vehicle_count;
  if ((v->mode == MODE_JET || v->mode == MODE_HELI) && targetsPlayer(v)) {
    // The first two jets or helicopters found targeting the player become the escorts for this
    // frame. Later ones attack at angle 0 if smart and otherwise keep their angle.
    if (!escorts->a) escorts->a = v;
    else if (!escorts->b) escorts->b = v;
    else if (v->is_smart) v->attack_angle = 0;
  }
  MoveVehicle(v);
  for (int i = 0; i < v->gun_mount_count && i < VEHICLE_GUNS; ++i)
    C.UpdateGunMount(v, i);
  // The state is tested again because the move above comes after the test that made the vehicle
  // active.
  if (v == g_current_vehicle && v->state != VEHICLE_DEAD) C.PlayerWeaponInput();
  C.UpdateWeapons(v);
  if (!g_loadout_open) C.UpdateEngineSound(v);
}

void secondPass(VehicleDriverCalls& C, EscortSlots* escorts) {
  for (CVehicle* v = VehicleWalkFirst(); v; v = VehicleWalkNext()) {
    const bool was_active = v->active;
    ++g_visited_vehicle_count;
    switch (v->state) {
      case VEHICLE_DEAD: v->active = false; break;
      case VEHICLE_REMOTE:
        // The continue skips the rest of the loop, so a remote vehicle is neither moved by
        // MoveVehicle nor counted as active.
        C.SmoothRemoteVehicle(v);
        continue;
      case VEHICLE_AI:
        v->active = activeAi(v);
        if (v->active) {
          // The count has not yet been raised for this vehicle, so it equals the vehicle's own
          // slot.
          if (g_active_vehicle_count == g_ground_check_index && isAircraft(v)) C.AIAvoidGround(v);
          if (g_vehicle_clock > kAiPassiveSeconds) C.AIUpdate(v);
        }
        break;
      default: v->active = true; break;
    }
    // Only a change of activity silences or wakes. Waking comes before runActive, so the corrected
    // height is already used by this frame's move.
    if (v->active != was_active) {
      if (!v->active) silence(v);
      else wake(v);
    }
    if (v->active) runActive(C, v, escorts);
  }
}

// The two escorts fly on opposite sides of the player.
void placeEscorts(const EscortSlots& escorts) {
  if (!escorts.a || !escorts.b) return;
  const float a = wrapTurn(escorts.a->attack_angle);
  escorts.a->attack_angle = a;
  // The first escort keeps an angle within 0.4 of either side. At 1.5 it stays and the second gets
  // about 4.78; at 3 it is set to pi/2 and the second gets 3 pi/2.
  if (std::fabs(a - kHalfPi) >= kEscortTolerance && std::fabs(a - 3 * kHalfPi) >= kEscortTolerance)
    escorts.a->attack_angle = kHalfPi;
  escorts.b->attack_angle = kTwoPi - escorts.a->attack_angle;
  escorts.b->attack_angle_time = escorts.a->attack_angle_time;
}

void wanderingWarning(VehicleDriverCalls& C) {
  const DriverMission& m = g_driver_mission;
  CVehicle* p = g_player_vehicle;
  if (m.player_init != 0 || !p || p->state == VEHICLE_DEAD) return;
  // The time serves both as the earliest first warning and as the gap between later ones; a radius
  // of 0 turns the warning off.
  if (g_vehicle_clock <= g_setup.wandering_time || m.wander_radius_sq <= 0) return;
  // Height is ignored: only the distance over the ground counts.
  if (qMthDistanceSquaredXZ(&p->position, &m.wander_centre) <= m.wander_radius_sq) return;
  C.PlayWanderWarning();
  g_setup.wandering_time = g_vehicle_clock + kWanderInterval;
}

}  // namespace

void PlayWanderWarning() {
  if (g_setup.wandering) qSndPlay(g_setup.wandering, 1.0f);
}

VehicleDriverCalls vehicle_driver_calls;

bool TargetVehicleAlive(const TargetRef& t, int32_t id) {
  if (t.kind != TARGET_VEHICLE || !t.object) return t.object != nullptr;
  // The pointer is looked for in the list before anything is read through it, since the vehicle
  // may have been freed. The id then tells a new vehicle at the same address from the old one.
  for (const CVehicle* v = g_vehicle_list.first; v; v = v->next)
    if (v == t.object) return v->id == id;
  return false;
}

// One frame for all vehicles: controls first so that input steers this frame's move, then the two
// passes, then markers, camera, shadow and instruments, which need the final positions.
void UpdateVehicles() {
  VehicleDriverCalls& C = vehicle_driver_calls;
  VehicleSidesMayHaveChanged();
  g_vehicle_dt = qutl_frame_time;
  g_vehicle_clock += qutl_frame_time;
  C.qInKbdPollDispatch();
  // While animation is held nothing moves, but the clock has already advanced and the camera and
  // shadow still follow.
  if (g_hold_animation) {
    if (g_viewed_vehicle) C.UpdateViewedVehicleCamera(g_viewed_vehicle);
    if (g_player_vehicle) C.UpdateShadow(g_player_vehicle);
    return;
  }
  g_active_vehicle_count = 0;
  g_visited_vehicle_count = 0;
  if (g_current_vehicle) C.PlayerControls(g_current_vehicle);
  firstPass(C);
  EscortSlots escorts;
  secondPass(C, &escorts);
  placeEscorts(escorts);
  // Wrapped against this frame's count, so the index also recovers when the number of active
  // vehicles drops.
  if (++g_ground_check_index >= g_active_vehicle_count) g_ground_check_index = 0;
  C.HudUpdateMarkers(-1);
  if (g_viewed_vehicle) C.UpdateViewedVehicleCamera(g_viewed_vehicle);
  if (g_player_vehicle) C.UpdateShadow(g_player_vehicle);
  if (g_player_vehicle && C.GetNetwork()) C.SendVehicleState(g_player_vehicle);
  if (g_viewed_vehicle) C.UpdateCockpitInstruments(g_viewed_vehicle, g_active_vehicle_count);
  wanderingWarning(C);
}

// The position, the matrix's translation and the node are three copies of one place and are moved
// together here.
void MoveOnVelocity(CVehicle* v) {
  qMthAddScaled(&v->position, &v->velocity, g_vehicle_dt, &v->position);
  v->matrix.t = v->position;
  if (v->node) kwObject3DTranslate(v->node, v->position.x, v->position.y, v->position.z);
}

void MoveVehicle(CVehicle* v) {
  if (!v || v->state == VEHICLE_DEAD) return;
  // A path overrides the mode, and its early return also skips the viewer updates below.
  if (v->on_path) {
    FollowPath(v);
    return;
  }
  switch (v->mode) {
    case MODE_JET:
    case MODE_WINGMAN:
      vehicle_driver_calls.FlyJet(v);
      break;
    case MODE_HELI: FlyHeli(v); break;
    // A tank stands on exactly four platform points; without them it sails.
    case MODE_TANK:
      if (v->platform_point_count == 4) DriveTank(v);
      else SailShip(v);
      break;
    case MODE_SHIP:
    case MODE_PLANE: SailShip(v); break;
    // Other modes do not move, but a live vehicle still sets the viewer's position and zone.
    default: break;
  }
  if (v->state != VEHICLE_LIVE) return;
  qEffSetViewerPosition(&v->position);
  qEffSetViewerZones(v->zone);
  if (g_setup.camera) kwCameraSetZone(g_setup.camera, v->zone);
}

// Without a hit the output is left untouched, so the caller must test the result.
bool GunAimPoint(Vec3* out) {
  if (!g_aim_hit) return false;
  *out = g_aim_point;
  return true;
}

void UpdateGunAimPoint() {
  VehicleDriverCalls& C = vehicle_driver_calls;
  CVehicle* v = g_viewed_vehicle;
  // The pipper belongs to the selected gun, also while a missile is selected.
  const int slot = v && (v->current_gun == 0 || v->current_gun == 1) ? v->loadout[v->current_gun] : -1;
  if (slot < 0 || slot >= VEHICLE_WEAPON_SLOTS) return;
  const WeaponDef* weapon = v->weapon_slots[slot].weapon;
  float speed = 0, range = 0;
  if (!weapon || !C.WeaponBallistics(weapon, &speed, &range)) return;
  // The matrix's third row points backward, so it is negated.
  const Vec3 forward = {-v->matrix.r[2][0], -v->matrix.r[2][1], -v->matrix.r[2][2]};
  Vec3 d;
  // The shot inherits the vehicle's velocity: a sideways 20 against a shot speed of 200 leans the
  // line by about 5.7 degrees.
  qMthAddScaled(&v->velocity, &forward, speed, &d);
  qMthNormalize(&d);
  Vec3 s = v->position;
  if (v->firepoint_node) {
    Vec3 local;
    kwObject3DGetTranslate(v->firepoint_node, &local.x, &local.y, &local.z);
    s = CarryPoint(v->matrix, local);
  }
  Vec3 end, far_point, near_point;
  qMthAddScaled(&s, &d, range, &end);
  qMthAddScaled(&s, &d, kFarPoint, &far_point);
  qMthAddScaled(&s, &d, kNearPoint, &near_point);
  // The segment starts at the vehicle, which would otherwise be able to hit itself. This and the
  // first-hit setting are undone below, so no return may come between.
  if (v->node) kwNodeSetIntersectSurface(v->node, 0);
  kwDISetFirstHitOnly(1);
  KWHitList hits{};
  // A result of 0 means the query worked; with no world, 1 stands in and counts as no hit.
  const int found = g_setup.world ? kwDISegment(g_setup.world, &hits, s.x, s.y, s.z, end.x, end.y, end.z) : 1;
  g_aim_hit = found == 0 && hits.count > 0 ? 1 : 0;
  if (g_aim_hit) g_aim_point = hits.hits[0].point;
  kwDISetFirstHitOnly(0);
  if (v->node) kwNodeSetIntersectSurface(v->node, 1);
  // The two points lie on the shot's line at fixed distances, so the HUD gets a direction even
  // when nothing is hit.
  const int view = GetViewType();
  if (view == VIEW_CHASE || view == VIEW_COCKPIT || view == VIEW_COCKPIT_HUD)
    C.HudSetAimpoint(2, g_aim_hit, &v->matrix, &far_point, &near_point);
}
