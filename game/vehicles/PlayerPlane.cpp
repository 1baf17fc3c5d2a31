// The player's aircraft between its two types on the same node.
#include <cstring>

#include "game/hud/Hud.h"
#include "game/vehicles/CameraViews.h"
#include "game/vehicles/PlayerSetup.h"
#include "game/vehicles/Vehicles.h"
#include "game/world/World.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"

namespace {

constexpr float kRadiansToDegrees = 57.2957795f;

// The window camera's recent targets that showed the old aircraft show the new.
void moveWindowSlots(const CVehicle* from, CVehicle* to) {
  for (RecentTarget& slot : g_window_camera.slots)
    if (slot.target.kind == TARGET_VEHICLE && slot.target.object == from) {
      slot.target = {TARGET_VEHICLE, to};
      slot.vehicle_id = to->id;
    }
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
  // Everything that names the old aircraft is found before it goes (its
  // going clears it all) and given the new one afterwards.
  const VehicleReferenceSlots slots = FindVehicleReferences(old);
  const bool padlocked = g_view.padlock;
  DestroyVehicle(old);
  CVehicle* fresh = CreateVehicleFromRecord(type, record);
  if (!fresh) return false;
  moveWindowSlots(old, fresh);
  MoveVehicleReferences(slots, fresh);
  g_view.padlock = padlocked;
  MakePlayersAircraft(fresh, false);
  HudMapFollowVehicle(fresh);
  CopyModelParts(kwListFindNode(KW_LIST_ALL, to_fury ? "fury_model" : "pilotjet_model"), fresh->node);
  fresh->is_fury = to_fury;
  return true;
}
