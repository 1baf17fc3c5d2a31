// Every vehicle of a mission moves here, once a frame, as the action callback
// of the player's process node.
#include "game/mission/VehicleDriver.h"

#include <cmath>

#include "game/ai/Ai.h"
#include "game/flight/VehicleParts.h"
#include "game/hud/Hud.h"
#include "game/netgame/Netgame.h"
#include "game/settings/Settings.h"
#include "game/vehicles/CameraViews.h"
#include "game/vehicles/PlayerControls.h"
#include "game/vehicles/PlayerSetup.h"
#include "game/vehicles/VehicleMove.h"
#include "game/vehicles/Vehicles.h"
#include "game/weapons/Weapons.h"
#include "game/world/World.h"
#include "qClass/kwNode.h"
#include "qInput/qInput.h"
#include "qMath/qMath.h"
#include "qSound/qSound.h"
#include "qUtil/qUtlRandom.h"
#include "qUtil/qUtlTimer.h"

int32_t g_active_vehicle_count = 0;
int32_t g_visited_vehicle_count = 0;
// Which active vehicle gets the ground check this frame; the check goes round them one a frame to
// spread its cost.
int32_t g_ground_check_index = 0;
bool g_loadout_open = false;
// While this is set, UpdateVehicles moves nothing and refreshes only the camera and the shadow.
Animation* g_hold_animation = nullptr;
DriverMission g_driver_mission;

namespace {

// Near the player an AI vehicle is hit-tested against its polygons.
constexpr float kPolygonTestRangeSq = 4900;
// A waking AI aircraft is kept within this height of the player.
constexpr float kWakeAltitudeBand = 304.8f;
constexpr float kAiPassiveSeconds = 2.0f;
constexpr float kWanderInterval = 180;
constexpr float kTwoPi = 2 * kQMthPi;
constexpr float kHalfPi = kQMthPi / 2;
constexpr float kEscortTolerance = 0.4f;

bool isAircraft(const CVehicle* v) { return v->mode == MODE_JET || v->mode == MODE_HELI || v->mode == MODE_WINGMAN; }

// Attack angle around the target, in [0, 2 pi).
float wrapTurn(float a) {
  while (a < 0) a += kTwoPi;
  while (a >= kTwoPi) a -= kTwoPi;
  // The result is within one turn: -1 comes out as about 5.28 and 7 as about 0.72.
  return a;
}

bool targetsPlayer(const CVehicle* v) {
  return g_player_vehicle && v->current_target.kind == TARGET_VEHICLE && v->current_target.object == g_player_vehicle;
}

// The tests run from strongest to weakest: a disabled AI is never active, one on a path is active
// wherever the player is, and one with a live target likewise. Only then does the player's offset
// from the vehicle decide, against its activation zone.
bool activeAi(const CVehicle* v) {
  if (v->ai_disabled != 0) return false;
  if (v->on_path || v->ai_home_state == 4) return true;
  if (v->target.object && !v->target.IsDestroyed()) return true;
  if (!g_player_vehicle) return false;
  const Vec3 rel = qMthVecSub(g_player_vehicle->position, v->position);
  return v->activation_zone.Contains(rel);
}

void wake(CVehicle* v) {
  const float r = static_cast<float>(qUtlRand()) / static_cast<float>(QUTL_RAND_MAX);
  // The random share of the dwell keeps vehicles that wake together from sharing one wake time.
  v->ai_wake_time = g_vehicle_clock + r * v->not_pursuit_dwell;
  if (v->on_path || !isAircraft(v) || !g_player_vehicle) return;
  const float player_y = g_player_vehicle->position.y;
  // With the player at 1000, an aircraft at 1500 is brought down to 1304.8 and one at 500 is
  // raised to 695.2.
  if (v->position.y > player_y + kWakeAltitudeBand) v->position.y = player_y + kWakeAltitudeBand;
  else if (v->position.y < player_y - kWakeAltitudeBand) v->position.y = player_y - kWakeAltitudeBand;
  // The matrix and the previous contact points hold positions of their own, so they have to follow
  // the jump in height or they would still describe the old place.
  v->matrix.t.y = v->position.y;
  for (int i = 0; i < v->collision_point_count && i < VEHICLE_COLLISION_POINTS; ++i)
    v->contact_prev_points[i] = v->position;
}

// The voices are only turned down, not stopped, so they remain there for the vehicle's next
// waking.
void silence(CVehicle* v) {
  for (QSndVoice* voice : {v->voices[0], v->voices[1]})
    if (voice) qSndSetVolume(voice, 0);
}

void firstPass() {
  const bool network = GetNetwork() != 0;
  for (CVehicle* v = VehicleWalkFirst(); v; v = VehicleWalkNext()) {
    // Respawns are placed before the distance is taken, so that the test below sees the new
    // position.
    if (network && v->net_respawn_pending) PlaceRespawn(v);
    if (v->state == VEHICLE_AI && v->mode != MODE_SHIP && v->node && g_player_vehicle) {
      const bool near = qMthDistanceSquared(&v->position, &g_player_vehicle->position) < kPolygonTestRangeSq;
      // The limit is a squared distance, so polygons are used within 70 units and the bounding box
      // beyond.
      kwNodeSetIntersectBBox(v->node, near ? 0 : 1);
    }
  }
}

struct EscortSlots {
  CVehicle* a = nullptr;
  CVehicle* b = nullptr;
};

// The first two jets or helicopters of the walk that target the player become the escorts; smart
// ones after them get attack angle 0.
void runActive(CVehicle* v, EscortSlots* escorts) {
  ++g_active_vehicle_count;
  if ((v->mode == MODE_JET || v->mode == MODE_HELI) && targetsPlayer(v)) {
    if (!escorts->a) escorts->a = v;
    else if (!escorts->b) escorts->b = v;
    else if (v->is_smart) v->attack_angle = 0;
  }
  // The move comes first, so that guns and weapons work from this frame's position.
  MoveVehicle(v);
  for (int i = 0; i < v->gun_mount_count && i < VEHICLE_GUNS; ++i)
    UpdateGunMount(v, i);
  if (v == g_current_vehicle && v->state != VEHICLE_DEAD) PlayerWeaponInput();
  UpdateWeapons(v);
  if (!g_loadout_open) UpdateEngineSound(v);
}

void secondPass(EscortSlots* escorts) {
  for (CVehicle* v = VehicleWalkFirst(); v; v = VehicleWalkNext()) {
    const bool was_active = v->active;
    ++g_visited_vehicle_count;
    switch (v->state) {
      case VEHICLE_DEAD: v->active = false; break;
      case VEHICLE_REMOTE:
        SmoothRemoteVehicle(v);
        // Skips the rest of the loop: a remote vehicle is only smoothed, never woken, silenced or
        // counted as active.
        continue;
      case VEHICLE_AI:
        v->active = activeAi(v);
        if (v->active) {
          // The count still excludes this vehicle, so it serves as its index: a check index of 2
          // picks the third active one. If that one is no aircraft, the turn passes unused.
          if (g_active_vehicle_count == g_ground_check_index && isAircraft(v)) AIAvoidGround(v);
          if (g_vehicle_clock > kAiPassiveSeconds) AIUpdate(v);
        }
        break;
      default: v->active = true; break;
    }
    // Waking and silencing happen only on a change, so the height limit and the new wake time are
    // not applied every frame.
    if (v->active != was_active) {
      if (!v->active) silence(v);
      else wake(v);
    }
    if (v->active) runActive(v, escorts);
  }
}

// The two escorts fly on opposite sides of the player.
void placeEscorts(const EscortSlots& escorts) {
  if (!escorts.a || !escorts.b) return;
  const float a = wrapTurn(escorts.a->attack_angle);
  escorts.a->attack_angle = a;
  if (std::fabs(a - kHalfPi) >= kEscortTolerance && std::fabs(a - 3 * kHalfPi) >= kEscortTolerance)
    escorts.a->attack_angle = kHalfPi;
  // An angle of 1.5 is within 0.4 of a quarter turn and is kept, giving the other escort about
  // 4.78. An angle of 3 is near neither side, so the pair gets a quarter and three quarters of a
  // turn.
  escorts.b->attack_angle = kTwoPi - escorts.a->attack_angle;
  escorts.b->attack_angle_time = escorts.a->attack_angle_time;
}

void wanderingWarning() {
  const DriverMission& m = g_driver_mission;
  CVehicle* p = g_player_vehicle;
  if (m.player_init != 0 || !p || p->state == VEHICLE_DEAD) return;
  if (g_vehicle_clock <= g_setup.wandering_time || m.wander_radius_sq <= 0) return;
  // Height is left out, so climbing alone never sets off the warning.
  if (qMthDistanceSquaredXZ(&p->position, &m.wander_centre) <= m.wander_radius_sq) return;
  if (g_setup.wandering) qSndPlay(g_setup.wandering, 1.0f);
  // The next warning is put off by the interval even when there is no sound to play.
  g_setup.wandering_time = g_vehicle_clock + kWanderInterval;
}

}  // namespace

void UpdateVehicles() {
  VehicleSidesMayHaveChanged();
  g_vehicle_dt = qutl_frame_time;
  g_vehicle_clock += qutl_frame_time;
  // Polled before the hold is tested, so keys are still dispatched while an animation holds the
  // vehicles. The clock above also runs on during a hold.
  qInKbdPollDispatch();
  if (g_hold_animation) {
    if (g_viewed_vehicle) UpdateViewedVehicleCamera(g_viewed_vehicle);
    if (g_player_vehicle) UpdateShadow(g_player_vehicle);
    return;
  }
  g_active_vehicle_count = 0;
  g_visited_vehicle_count = 0;
  if (g_current_vehicle) PlayerControls(g_current_vehicle);
  firstPass();
  EscortSlots escorts;
  secondPass(&escorts);
  // This needs the whole pass to have found both escorts, so the new angles first affect the next
  // frame's moves.
  placeEscorts(escorts);
  // With three active vehicles the index runs 0, 1, 2, 0; the comparison also brings it back when
  // the number of active ones has dropped.
  if (++g_ground_check_index >= g_active_vehicle_count) g_ground_check_index = 0;
  HudUpdateMarkers(-1);
  if (g_viewed_vehicle) UpdateViewedVehicleCamera(g_viewed_vehicle);
  if (g_player_vehicle) UpdateShadow(g_player_vehicle);
  // Sent after the pass, so the other players get the position just reached.
  if (g_player_vehicle && GetNetwork()) SendVehicleState(g_player_vehicle);
  if (g_viewed_vehicle) UpdateCockpitInstruments(g_viewed_vehicle, g_active_vehicle_count);
  wanderingWarning();
}
