// One vehicle moved by its model, and the gun ray of the viewed vehicle.
#include "game/vehicles/VehicleMove.h"

#include "game/flight/Flight.h"
#include "game/hud/Hud.h"
#include "game/vehicles/CameraViews.h"
#include "game/vehicles/PlayerSetup.h"
#include "game/vehicles/VehicleMotion.h"
#include "game/vehicles/Vehicles.h"
#include "game/weapons/Weapons.h"
#include "game/world/World.h"
#include "qClass/kwCamera.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwQuery.h"
#include "qEffect/qEffAnim.h"
#include "qMath/qMath.h"

// Moves one vehicle by the model its mode selects, and casts the viewed vehicle's gun ray for the
// HUD. MoveVehicle runs the model first and then hands the new position and zone to the effects
// and the camera. UpdateGunAimPoint leaves its result in the two globals here, and GunAimPoint
// answers from them without casting anything, so its answer is as old as the last ray cast.
int32_t g_aim_hit = 0;
Vec3 g_aim_point = {0, 0, 0};

namespace {

constexpr float kFarPoint = 10000;
constexpr float kNearPoint = 5;

}  // namespace

// The list is searched by address before the id is read. A new vehicle at a freed one's address
// fails on the id; a target of another kind passes as long as it has an object.
bool TargetVehicleAlive(const TargetRef& t, int32_t id) {
  if (t.kind != TARGET_VEHICLE || !t.object) return t.object != nullptr;
  for (const CVehicle* v = g_vehicle_list.first; v; v = v->next)
    if (v == t.object) return v->id == id;
  return false;
}

void MoveVehicle(CVehicle* v) {
  if (!v || v->state == VEHICLE_DEAD) return;
  if (v->on_path) {
    FollowPath(v);
    return;
  }
  switch (v->mode) {
    case MODE_JET:
    case MODE_WINGMAN:
      FlyJet(v);
      break;
    case MODE_HELI: FlyHeli(v); break;
    // A tank stands on exactly four platform points; without them it sails.
    case MODE_TANK:
      if (v->platform_point_count == 4) DriveTank(v);
      else SailShip(v);
      break;
    case MODE_SHIP:
    case MODE_PLANE: SailShip(v); break;
    default: break;
  }
  if (v->state != VEHICLE_LIVE) return;
  qEffSetViewerPosition(&v->position);
  qEffSetViewerZones(v->zone);
  if (g_setup.camera) kwCameraSetZone(g_setup.camera, v->zone);
}

bool GunAimPoint(Vec3* out) {
  if (!g_aim_hit) return false;
  *out = g_aim_point;
  return true;
}

void UpdateGunAimPoint() {
  CVehicle* v = g_viewed_vehicle;
  // The pipper belongs to the selected gun, also while a missile is selected.
  const int slot = v && (v->current_gun == 0 || v->current_gun == 1) ? v->loadout[v->current_gun] : -1;
  if (slot < 0 || slot >= VEHICLE_WEAPON_SLOTS) return;
  const WeaponDef* weapon = v->weapon_slots[slot].weapon;
  float speed = 0, range = 0;
  if (!weapon || !WeaponBallistics(weapon, &speed, &range)) return;
  const Vec3 forward = {-v->matrix.r[2][0], -v->matrix.r[2][1], -v->matrix.r[2][2]};
  Vec3 d;
  // The round inherits the vehicle's velocity: at muzzle speed 1000 and a sideways drift of 100
  // the ray leans about 5.7 degrees off the nose.
  qMthAddScaled(&v->velocity, &forward, speed, &d);
  qMthNormalize(&d);
  Vec3 s = v->position;
  if (v->firepoint_node) {
    Vec3 local;
    kwObject3DGetTranslate(v->firepoint_node, &local.x, &local.y, &local.z);
    s = qMthTransformPoint(v->matrix, local);
  }
  Vec3 end, far_point, near_point;
  qMthAddScaled(&s, &d, range, &end);
  qMthAddScaled(&s, &d, kFarPoint, &far_point);
  qMthAddScaled(&s, &d, kNearPoint, &near_point);
  // The ray starts on the vehicle itself, so its own surfaces are switched off until the ray is
  // cast; a return added in between would leave them off.
  if (v->node) kwNodeSetIntersectSurface(v->node, 0);
  kwDISetFirstHitOnly(1);
  KWHitList hits{};
  // Without a world the 1 counts as a miss.
  const int found = g_setup.world ? kwDISegment(g_setup.world, &hits, s.x, s.y, s.z, end.x, end.y, end.z) : 1;
  g_aim_hit = found == 0 && hits.count > 0 ? 1 : 0;
  if (g_aim_hit) g_aim_point = hits.hits[0].point;
  kwDISetFirstHitOnly(0);
  if (v->node) kwNodeSetIntersectSurface(v->node, 1);
  const int view = GetViewType();
  if (view == VIEW_CHASE || view == VIEW_COCKPIT || view == VIEW_COCKPIT_HUD)
    HudSetAimpoint(2, g_aim_hit, &v->matrix, &far_point, &near_point);
}
