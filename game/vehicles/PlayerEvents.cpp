// The player's aircraft between its two types, and what the game events of
// the mission's animations do to it and to the vehicles they run on.
#include <cstring>
#include <vector>

#include "game/flight/Flight.h"
#include "game/flight/FlightModel.h"
#include "game/hud/Hud.h"
#include "game/vehicles/PlayerControls.h"
#include "game/vehicles/PlayerSetup.h"
#include "game/vehicles/VehicleDriver.h"
#include "game/vehicles/VehicleParts.h"
#include "game/vehicles/Vehicles.h"
#include "game/world/World.h"
#include "game/weapons/Weapons.h"
#include "qClass/kwList.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwTransform.h"
#include "qInput/qInput.h"
#include "qEffect/qEffAnim.h"

int32_t g_control_mode = 0;
Animation* g_hold_animation = nullptr;

namespace {

constexpr float kRadiansToDegrees = 57.2957795f;
// The catapult stroke hands the jet back at this speed along its nose.
constexpr float kLaunchReleaseSpeed = 6.43f;

CVehicle* ownerOf(Animation* activation) {
  Node* node = activation ? qEffAnimGetNode(activation) : nullptr;
  return node ? FindVehicleByNode(node) : nullptr;
}

void setMovement(CVehicle* v, float speed, float turn) {
  v->rates[1] = v->max_drive_speed = speed;
  v->turns[1] = v->max_turn_rate = turn;
}

// The catapult animation lets go of the player's aircraft: it leaves the
// animation's parent for the world's root where the animation put it, and
// flies on from there.
void releaseLaunch(CVehicle* v) {
  Node* node = v->node;
  if (!node) return;
  Matrix34 m;
  if (kwNodeGetWorldMatrix(node, &m) != 0) return;
  Angles a;
  qMthMatrixToAngles(&m, &a);
  Node* root = g_setup.world ? g_setup.world : g_vehicle_world;
  if (root && !(node->parent_count == 1 && node->parents[0] == root)) {
    kwNodeDetach(node);
    kwNodeAddChild(root, node);
  }
  kwObject3DTranslate(node, m.t.x, m.t.y, m.t.z);
  kwObject3DRotate(node, a.x, a.y, a.z);
  SyncPlayerFromNode();
  qMthQuatFromAngles(&v->orientation, v->angles.y, v->angles.x, v->angles.z);
  qMthQuatToMatrix(&v->orientation, &v->matrix);
  v->matrix.t = v->position;
  UpdateBodyAxes(v);
  v->velocity = {v->forward.x * kLaunchReleaseSpeed, v->forward.y * kLaunchReleaseSpeed,
                 v->forward.z * kLaunchReleaseSpeed};
  HudSelectView(g_launch_saved_hud_view);
  qInFlush();
  g_present_skip = 1;
}

}  // namespace

void CopyModelParts(Node* source, Node* target) {
  if (!source || !target) return;
  for (int i = 0; i < source->child_count; ++i) {
    Node* from = source->children[i];
    Node* to = nullptr;
    for (int k = 0; k < target->child_count && !to; ++k)
      if (std::strcmp(target->children[k]->desc, from->desc) == 0) to = target->children[k];
    if (!to) continue;
    if (from->graphics_data) kwNodeSetGraphics(to, from->graphics_data);
    CopyModelParts(from, to);
  }
}

bool SwitchPlayerPlane(bool to_fury) {
  CVehicle* old = g_player_vehicle;
  if (!old) return false;
  if (old->is_fury == to_fury) return true;
  const CVehicle* type = FindVehicleType(to_fury ? "fury" : "pilotjet");
  if (!type) return false;
  // The new aircraft stands where the old one stood: a record left at its
  // defaults would put it at the world's origin.
  CCEVeh record;
  record.name = "pilotjet_00";
  record.team = old->team;
  record.position = old->position;
  record.yaw = old->angles.y * kRadiansToDegrees;
  std::vector<CVehicle*> hunters;
  for (CVehicle* v = g_vehicle_list.first; v; v = v->next)
    if (v != old && v->target.object == old) hunters.push_back(v);
  DestroyVehicle(old);
  CVehicle* fresh = CreateVehicleFromRecord(type, record);
  if (!fresh) return false;
  for (CVehicle* v : hunters) v->target = {TARGET_VEHICLE, fresh};
  MakePlayersAircraft(fresh, false);
  CopyModelParts(kwListFindNode(KW_LIST_ALL, to_fury ? "fury_model" : "pilotjet_model"), fresh->node);
  fresh->is_fury = to_fury;
  return true;
}

void OnPlayerAnimEvent(Animation* activation, void*, int code) {
  CVehicle* player = g_player_vehicle;
  switch (code) {
    case 0:
      if (g_hold_animation && g_hold_animation == activation) g_hold_animation = nullptr;
      break;
    case 2:
      g_viewed_vehicle = nullptr;
      break;
    case 11:
      if (player) player->state = VEHICLE_DEAD;
      g_blackout_level = g_redout_level = 0;
      HudSelectView(0);
      break;
    case 20:
      g_hold_animation = activation;
      break;
    case 951:
      if (player) releaseLaunch(player);
      break;
    case 86:
      RecallWeapons();
      break;
    case 912:
      if (player) ResetGearAndFlaps(player, false);
      break;
    case 960:
    case 961:
      if (CVehicle* v = ownerOf(activation)) setMovement(v, 0, 0);
      break;
    case 962:
      if (CVehicle* v = ownerOf(activation)) setMovement(v, 9, 5);
      break;
    case 963:
    case 964:
      if (CVehicle* v = ownerOf(activation)) v->hidden_from_sensors = code == 963;
      break;
    case 913:
    case 914:
      if (void (*ai)() = code == 913 ? vehicle_driver_calls.AIDisableAll : vehicle_driver_calls.AIEnableAll) ai();
      break;
    case 965:
      SwitchPlayerPlane(true);
      if (g_player_vehicle) g_player_vehicle->state = VEHICLE_DEAD;
      g_blackout_level = g_redout_level = 0;
      break;
    default:
      // The flight's start, the launch release, the respawns, the rearming,
      // the debrief, the turret switches and the route edges wait for
      // the rooms that do them.
      break;
  }
}
