// What the game events of the mission's animations do to the player's
// aircraft, to the vehicles they run on and to the mission.
#include "game/mission/PlayerEvents.h"

#include <cstring>
#include <vector>

#include "game/ai/Ai.h"
#include "game/ai/RouteGraph.h"
#include "game/mission/Mission.h"
#include "game/mission/MissionCalls.h"
#include "game/mission/VehicleDriver.h"
#include "game/netgame/Netgame.h"

#include "game/flight/Flight.h"
#include "game/flight/FlightModel.h"
#include "game/hud/CHudView.h"
#include "game/hud/Hud.h"
#include "game/vehicles/CameraViews.h"
#include "game/vehicles/LandingApproach.h"
#include "game/vehicles/PlayerControls.h"
#include "game/vehicles/PlayerPlacement.h"
#include "game/vehicles/PlayerSetup.h"
#include "game/flight/VehicleParts.h"
#include "game/vehicles/Vehicles.h"
#include "game/settings/Settings.h"
#include "game/world/MissionLog.h"
#include "game/world/World.h"
#include "game/weapons/Weapons.h"
#include "qClass/kwList.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwTransform.h"
#include "qError/qError.h"
#include "qInput/qInput.h"
#include "qModel/kModel.h"
#include "qEffect/qEffAnim.h"
#include "qUtil/qLoc.h"

namespace {

// The catapult stroke hands the jet back at this speed along its nose.
constexpr float kLaunchReleaseSpeed = 6.43f;
constexpr float kStoppedRate = 0, kMovingRate = 9, kMovingTurn = 5;
// The refuelling restart's loadout on the first four stations.
constexpr int32_t kRefuelWeapons[VEHICLE_STATIONS] = {1, 3, 4, 7, -1, -1, -1};
constexpr int32_t kRefuelRounds[4] = {200, 0, 2, 2};
constexpr int kRefuelStart = 3;
constexpr float kRefuelFuelShare = 0.25f;

CVehicle* ownerOf(Animation* activation) {
  Node* node = activation ? qEffAnimGetNode(activation) : nullptr;
  return node ? FindVehicleByNode(node) : nullptr;
}

bool named(const Animation* activation, const char* name) {
  return activation && std::strcmp(activation->name, name) == 0;
}

void setMovement(CVehicle* v, float speed, float turn) {
  v->rates[1] = v->max_drive_speed = speed;
  v->turns[1] = v->max_turn_rate = turn;
}

// The four tracks of an "mmcp" vehicle have models of their own.
void stopTrackScroll(CVehicle* v) {
  for (int i = 2; i < 6; ++i)
    if (Node* track = v->track_nodes[i]; track && track->graphics_data)
      track->graphics_data->scroll_rate_1 = track->graphics_data->scroll_rate_2 = 0;
}

// The aircraft is the animation's: inert, no blackout, no HUD.
void handToAnimation(CVehicle* player) {
  if (player) player->state = VEHICLE_DEAD;
  g_blackout_level = g_redout_level = 0;
  SetHUDFlag(0);
  HudSelectView(0);
}

// The catapult animation (or the mid-air start) lets go of the player's
// aircraft: it leaves the animation's parent for the world's root where the
// animation put it, and flies on from there.
void releaseLaunch(CVehicle* v, Animation* activation) {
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
  const float speed = named(activation, "pilotjetmidair_start") ? g_player_mission.init.speed : kLaunchReleaseSpeed;
  v->velocity = {v->forward.x * speed, v->forward.y * speed, v->forward.z * speed};
  // The stroke began the flight (which readies the aircraft on the deck);
  // what it lets go of is launched, and the take-off run carries it on.
  if (named(activation, "carrier_launch")) v->catapult_launched = true;
  LogMissionEvent(v->catapult_launched ? "launch: the player leaves the catapult" : "launch: the player starts in the air");
  // The view the stroke hid comes back. A stroke begun as the loadout page
  // took the HUD away saved none: the page's take-off gives the flight its
  // view, now or, while the page stays open, when it closes.
  if (g_launch_saved_hud_view != HUD_VIEW_NONE) HudSelectView(g_launch_saved_hud_view);
  else if (!g_loadout_open) EnsureHudShown();
  // The pilot's word that the flight has begun, once the jet is clear of
  // the deck; a start in the air is clear at once.
  g_airborne_word_height = v->catapult_launched ? v->position.y : v->position.y - 1000;
  if (g_window_camera.window) kwNodeSetActive(g_window_camera.window, g_launch_saved_window_active ? 1 : 0);
  // What was pressed during the stroke is dropped, but a key still held acts
  // now that the controls are the pilot's.
  qInFlush();
  qInKbdTakeHeld();
  g_present_skip = 1;
}

// After a crash: the network's respawn, or the loss animation, or the debrief.
void afterCrash(CVehicle* player, Animation* activation) {
  if (!player || player->state != VEHICLE_DEAD) return;
  const PlayerEventCalls& C = player_event_calls;
  if (GetNetwork()) {
    if (g_hold_animation == activation) g_hold_animation = nullptr;
    NetRespawnLocalPlayer();
    return;
  }
  if (player->healthy_node) kwNodeSetActive(player->healthy_node, 0);
  if (g_player_mission.loss_run) return;
  Animation* run = StartMissionLossAnimation();
  if (run) {
    g_player_mission.loss_run = run;
    C.PauseSounds();
  } else {
    CMission::ShowDebrief();
  }
}

// Refuelled on the ground: a fixed loadout for this start only.
void refuelRestart() {
  EnsureHudShown();
  SyncPlayerFromNode();
  PlayerMission& m = g_player_mission;
  const PlayerMission saved = m;
  std::copy(kRefuelWeapons, kRefuelWeapons + VEHICLE_STATIONS, m.station_weapons);
  std::copy(kRefuelRounds, kRefuelRounds + 4, m.loadout);
  m.offer_loadout = false;
  RespawnPlayer(false, kRefuelStart);
  if (g_player_vehicle) g_player_vehicle->fuel *= kRefuelFuelShare;
  std::copy(saved.station_weapons, saved.station_weapons + VEHICLE_STATIONS, m.station_weapons);
  std::copy(saved.loadout, saved.loadout + VEHICLE_STATIONS, m.loadout);
  m.offer_loadout = saved.offer_loadout;
  g_present_skip = 1;
}

void startFlight() {
  const PlayerEventCalls& C = player_event_calls;
  C.ResumePausedSounds();
  EnsureHudShown();
  SyncPlayerFromNode();
  // The catapult's stroke starts the flight from the deck the jet already
  // left the loadout on: the page is not offered again.
  PlayerMission& m = g_player_mission;
  const bool offer = m.offer_loadout;
  if (g_player_vehicle && g_player_vehicle->catapult_launched) m.offer_loadout = false;
  if (!GetNetwork()) RespawnPlayer(false, 0);
  m.offer_loadout = offer;
  g_mission.BeginFlight();
  g_present_skip = 1;
}

// The node an animation's fall destroys: the one it was started on; else,
// for one its trigger's hits started, that trigger; else the node its root
// names (the loaded root is the top of that node's tree, the world).
Node* destroyedNode(Animation* a) {
  if (a->activation_node) return a->activation_node;
  if (a->trigger) return a->trigger;
  return a->root_name[0] ? kwListFindNode(KW_LIST_ALL, a->root_name) : qEffAnimGetNode(a);
}

}  // namespace

void OnPlayerAnimEvent(Animation* activation, void*, int code) {
  CVehicle* player = g_player_vehicle;
  const PlayerEventCalls& C = player_event_calls;
  switch (code) {
    case 0:
      if (g_hold_animation && g_hold_animation == activation) g_hold_animation = nullptr;
      break;
    case 1:
      if (activation && activation == g_player_mission.loss_run) g_present_skip = 1;
      EnsureHudShown();
      g_viewed_vehicle = player;
      break;
    case 2:
      g_viewed_vehicle = nullptr;
      break;
    case 10:
      startFlight();
      break;
    case 11:
      handToAnimation(player);
      break;
    case 12:
      afterCrash(player, activation);
      break;
    case 13: {
      // The loss animation ends here too: a wreck taken back from its node
      // stays a wreck, or the sea under it would count the crash again.
      const bool wrecked = player && player->state == VEHICLE_DEAD && g_player_mission.loss_run;
      SyncPlayerFromNode();
      if (wrecked) player->state = VEHICLE_DEAD;
      g_present_skip = 1;
      CMission::ShowDebrief();
      break;
    }
    case 20:
      g_hold_animation = activation;
      break;
    case 86:
      RecallWeapons();
      break;
    case 912:
      if (player) ResetGearAndFlaps(player, false);
      break;
    case 913:
    case 914:
      // The AI pilots stop or wake; then the turrets and the generators.
      if (code == 913) AIDisableAll();
      else AIEnableAll();
      EnableOpponents(code == 914);
      code == 913 ? DisableTurrets() : EnableTurrets();
      break;
    case 950:
      if (activation) OnNetEdgeNodeDestroyed(destroyedNode(activation));
      break;
    case 951:
      if (player) releaseLaunch(player, activation);
      break;
    case 952:
      RespawnPlayer(true, 0);
      g_launch_saved_hud_view = HudGetViewId();
      handToAnimation(g_player_vehicle);
      break;
    case 960:
    case 961:
      if (CVehicle* v = ownerOf(activation)) {
        setMovement(v, kStoppedRate, 0);
        if (code == 960) stopTrackScroll(v);
      }
      break;
    case 962:
      if (CVehicle* v = ownerOf(activation)) setMovement(v, kMovingRate, kMovingTurn);
      break;
    case 963:
    case 964:
      if (CVehicle* v = ownerOf(activation)) v->hidden_from_sensors = code == 963;
      break;
    case 965:
      SwitchPlayerPlane(true);
      if (g_player_vehicle) g_player_vehicle->state = VEHICLE_DEAD;
      g_blackout_level = g_redout_level = 0;
      break;
    case 966:
      refuelRestart();
      break;
    case 999:
      // The carrier's approach chooses its landing zone, whose node is the
      // spot; any other landing keeps the zone of the approach flown.
      if (named(activation, "carrier_land")) {
        ResetLandingApproach();
        SetApproachSite(FindLandingSite("acarrier_01"));
      }
      LandedForRearm(g_approach_lz_node);
      C.OpenLoadout();
      break;
    default:
      qErrReport(QERR_DATA, __FILE__, __LINE__, "%s: game event %d is not one the game knows; ignored.",
                 activation ? activation->name : "(none)", code);
      break;
  }
}
