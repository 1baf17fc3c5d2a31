// Freeing vehicles: one at a time as the mission loses them, and all of them
// with their types at unload, restart and exit.
#include "game/flight/VehicleParts.h"
#include "game/hud/Hud.h"
#include "game/vehicles/CameraViews.h"
#include "game/vehicles/PlayerSetup.h"
#include "game/vehicles/VehicleTypes.h"
#include "game/vehicles/Vehicles.h"
#include "game/weapons/Weapons.h"
#include "game/world/Vehicle.h"
#include "game/world/WeaponShared.h"
#include "qClass/kwCopy.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwNode.h"
#include "qEffect/qEffAnim.h"
#include "qSound/qSound.h"
#include "qUtil/qUtlList.h"
#include "qWeapon/qWeapon.h"

void DestroyVehicle(CVehicle* v) {
  if (!v) return;
  if (v->state != VEHICLE_DEAD) {
    if (v->generator) g_weapon_calls.generator_lost(v);
    for (int i = 0; i < v->injure_anim_count; ++i)
      if (Animation*& run = v->injure_anim_runs[i]) {
        qEffAnimStop(run, v->node);
        run = nullptr;
      }
    for (int i = 0; i < v->start_anim_count; ++i)
      if (Animation*& run = v->start_anim_runs[i]) {
        qEffAnimEnd(run);
        run = nullptr;
      }
    for (QSndVoice* voice : {v->voices[0], v->voices[1]})
      if (voice) qSndSetVolume(voice, 0);
  }
  // The player's aircraft carries its handler on its "healthy" child, every
  // other vehicle on its node; which one is the player's goes by the node's
  // name, not by the list, so both places are cleared.
  VehicleListRemove(v);
  WeaponsForgetVehicle(v);
  VehicleForgetReferences(v);
  HudForgetVehicle(v);
  // Projectiles homing on it lose their target before its record goes.
  qWepForgetTarget(&v->position, &v->velocity, v->owns_node ? v->node : nullptr);
  qWepForgetTarget(&v->target_point, nullptr);
  qWepClearHitHandler(v->node);
  if (v->healthy_node) qWepClearHitHandler(v->healthy_node);
  RemovePylonStores(v);
  if (v->node) {
    kwNodeSetActive(v->node, 0);
    if (v->owns_node) {
      kwNodeDetach(v->node);
      kwNodeDeleteTree(v->node);
    }
  }
  // Its voices go back to the sound module with it.
  StopVehicleSounds(v);
  delete v;
}

void FreeVehicles() {
  ReleaseCameras();
  g_jammers = qListFree(g_jammers);
  g_jammer_refs = FreeTargetRefs(g_jammer_refs);
  while (g_vehicle_list.first) DestroyVehicle(g_vehicle_list.first);
  FreeVehicleTypes();
  g_wingman_vehicle = nullptr;
  g_vehicle_refs = FreeTargetRefs(g_vehicle_refs);
  if (g_setup.process_node) kwNodeDeleteGeneric(g_setup.process_node);
  g_setup.process_node = nullptr;
}
