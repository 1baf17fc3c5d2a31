// The player's aircraft put back into play: the common reset, the respawn by
// its three roads, the placement in flight, the launch list's node paths and
// the stations' load from the mission's loadout.
#include "game/vehicles/PlayerPlacement.h"

#include <algorithm>
#include <cstring>

#include "game/flight/Flight.h"
#include "game/flight/FlightModel.h"
#include "game/flight/VehicleParts.h"
#include "game/hud/Hud.h"
#include "game/settings/Settings.h"
#include "game/vehicles/CameraViews.h"
#include "game/vehicles/Vehicles.h"
#include "game/weapons/Weapons.h"
#include "game/world/World.h"
#include "qClass/kwCopy.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwTransform.h"

// Puts the player's aircraft at a saved state, above its crash, at a launch entry or at a given
// place, and makes it ready to play. Each way clears the old state, sets position and angles,
// rebuilds the orientation and then brings contacts, control surfaces and node into line. Respawns
// and placements in flight also refill fuel, decoys and stations, while a landing for rearming
// does not. Start places are found by node paths, whose required nodes must be active.
PlayerMission g_player_mission;
PlayerEventCalls player_event_calls;

namespace {

constexpr float kCrashLift = 100;
constexpr float kCrashRelaunchSpeed = 20;
constexpr float kCrashRelaunchThrottle = 0.4f;
constexpr float kAfterburnerThrottle = 1.75f;
constexpr float kStartSpeedLimit = 16;
// The guns-only loadout of stations 2 to 6: fuel tanks on the middle pylons.
constexpr int32_t kGunsOnlyStations[5] = {-1, -1, 18, -1, 18};

// Call this after changing angles or position and before using forward: the callers build their
// velocity from the axes it refreshes.
void orient(CVehicle* v) {
  qMthQuatFromAngles(&v->orientation, v->angles.y, v->angles.x, v->angles.z);
  qMthQuatToMatrix(&v->orientation, &v->matrix);
  v->matrix.t = v->position;
  UpdateBodyAxes(v);
}

void placeNode(CVehicle* v) {
  if (!v->node) return;
  kwObject3DTranslate(v->node, v->position.x, v->position.y, v->position.z);
  kwObject3DRotate(v->node, v->angles.x, v->angles.y, v->angles.z);
}

// Without this the previous contact points would still lie where the aircraft was before it was
// moved.
void contactsAtPosition(CVehicle* v) {
  std::fill(v->contact_prev_points, v->contact_prev_points + VEHICLE_COLLISION_POINTS, v->position);
}

void partsFollow(CVehicle* v) {
  UpdateElevators(v);
  UpdateRudders(v);
  placeNode(v);
}

// Live, on nothing, at rest in its turn, both speed limits at their start.
void liveAtRest(CVehicle* v) {
  v->state = VEHICLE_LIVE;
  v->surface_class = SURFACE_NONE;
  v->catapult_launched = v->rearm_pending = false;
  // The throttle jumps straight to the command, so callers set throttle_command first.
  v->throttle = v->throttle_command;
  v->angular_momentum = v->angular_velocity = {0, 0, 0};
  v->flap_speed_limit = v->gear_speed_limit = kStartSpeedLimit;
}

// Decoys full, stations loaded, the tanks at fraction f plus the external
// fuel, health full, textures loaded, the ground looked at.
void refill(CVehicle* v, float f) {
  v->chaff = v->chaff_max;
  v->flares = v->flares_max;
  HudSetStationCount(7, v->chaff);
  HudSetStationCount(8, v->flares);
  LoadPlayerStations(v);
  // Only the internal tank is scaled: a capacity of 1000 at f 0.5 with 200 external gives 700. The
  // external fuel is read after the stations are loaded.
  v->fuel = v->fuel_capacity * f + v->external_fuel;
  AddHealth(v, v->health_max, true);
  if (v->node) kwNodeTreeLoadTextures(v->node);
  ProbeGround(v);
}

void viewFromCockpit(CVehicle* v, bool sync_hud) {
  // A camera that is watching another vehicle is left alone.
  if (g_viewed_vehicle != v) return;
  SetViewType(VIEW_COCKPIT);
  ResetViewCamera(v);
  if (sync_hud) SyncHudModeWithView();
}

bool nodeActive(const Node* n) { return n && (n->flags & KW_ACTIVE) != 0; }

bool nameMatches(const char* name, const std::string& part, bool prefix) {
  return prefix ? std::strncmp(name, part.c_str(), part.size()) == 0 : part == name;
}

}  // namespace

// Leaves position, velocity, fuel and weapons alone; the callers set those afterwards.
void ResetPlayerState(CVehicle* v) {
  std::fill(v->surface_angles, v->surface_angles + 6, 0.0f);
  v->afterburner = false;
  v->speed_brake = false;
  HudSetBrakeLamp(0);
  v->airframe_condition = 1.0f;
  v->gear_warned = false;
  g_blackout_level = g_redout_level = 0;
}

// A saved state wins over a crash, and a crash over a fresh start. The dead state must be tested
// before liveAtRest, which sets the aircraft live again.
void RespawnPlayer(bool restore_init, int start_index) {
  CVehicle* v = g_player_vehicle;
  if (!v) return;
  ResetPlayerState(v);
  float f = 1;
  if (restore_init) {
    PlayerInitState& init = g_player_mission.init;
    // The saved state is used once; while it is present, the catapult launch is also refused.
    init.present = false;
    v->position = init.position;
    v->angles = init.angles;
    orient(v);
    v->throttle_command = init.throttle;
    v->velocity = {v->forward.x * init.speed, v->forward.y * init.speed, v->forward.z * init.speed};
    ResetGearAndFlaps(v, false);
    f = init.fuel;
  } else if (v->state == VEHICLE_DEAD) {
    // The relaunch keeps the crash position and angles, only 100 units higher, and flies on along
    // the nose.
    v->position.y += kCrashLift;
    orient(v);
    v->throttle_command = kCrashRelaunchThrottle;
    v->velocity = {v->forward.x * kCrashRelaunchSpeed, v->forward.y * kCrashRelaunchSpeed,
                   v->forward.z * kCrashRelaunchSpeed};
    ResetGearAndFlaps(v, false);
  } else {
    v->throttle_command = 0;
    v->velocity = {0, 0, 0};
    // The result is not checked: when no launch entry can be used, the aircraft starts from where
    // it already is.
    PlacePlayerAtStart(g_player_mission.launch, start_index);
    ResetGearAndFlaps(v, true);
    SnapToGround(v);
    orient(v);
  }
  contactsAtPosition(v);
  partsFollow(v);
  liveAtRest(v);
  refill(v, f);
  // liveAtRest has set the surface to none, so an airstrip or deck seen here was found during
  // refill.
  if (v->surface_class == SURFACE_AIRSTRIP || v->surface_class == SURFACE_DECK) {
    if (v->surface_class == SURFACE_AIRSTRIP) {
      v->speed_brake = true;
      HudSetBrakeLamp(2);
    } else {
      // On the deck the throttle is full before the launch, replacing the zero set above.
      v->throttle_command = v->throttle = 1;
    }
    if (!g_player_mission.offer_loadout) viewFromCockpit(v, false);
    else player_event_calls.OpenLoadout();
  } else {
    viewFromCockpit(v, true);
  }
}

void PlacePlayer(const Vec3& position, const Angles& angles, float speed, float throttle) {
  CVehicle* v = g_player_vehicle;
  if (!v) return;
  ResetPlayerState(v);
  v->position = position;
  v->angles = angles;
  orient(v);
  v->afterburner = throttle > 1;
  // Anything above 1 means afterburner and becomes the fixed 1.75, so 1.2 gives 1.75 while 0.8
  // stays 0.8.
  v->throttle_command = v->afterburner ? kAfterburnerThrottle : throttle;
  v->velocity = {v->forward.x * speed, v->forward.y * speed, v->forward.z * speed};
  ResetGearAndFlaps(v, false);
  contactsAtPosition(v);
  partsFollow(v);
  liveAtRest(v);
  refill(v, 1);
  viewFromCockpit(v, true);
}

// Takes the place from the node first, then from the spot if its matrix can be read; with a null
// spot the node's place stands. Fuel, decoys and stations are not filled here.
void LandedForRearm(Node* spot) {
  CVehicle* v = g_player_vehicle;
  if (!v) return;
  SyncPlayerFromNode();
  ResetPlayerState(v);
  v->throttle_command = 0;
  v->velocity = {0, 0, 0};
  liveAtRest(v);
  Matrix34 m;
  if (spot && kwNodeGetWorldMatrix(spot, &m) == 0) {
    v->position = m.t;
    qMthMatrixToAngles(&m, &v->angles);
  }
  orient(v);
  placeNode(v);
  ResetGearAndFlaps(v, true);
  SnapToGround(v);
  contactsAtPosition(v);
  orient(v);
  partsFollow(v);
  if (v->node) kwNodeTreeLoadTextures(v->node);
  ProbeGround(v);
  g_present_skip = 1;
}

// A trailing star matches by prefix. With a parent the search runs below it, otherwise over the
// list of all nodes; an empty part finds nothing.
Node* ResolveNodePathPart(Node* under, const std::string& part) {
  if (part.empty()) return nullptr;
  const bool prefix = part.back() == '*';
  const std::string name = prefix ? part.substr(0, part.size() - 1) : part;
  if (under) return kwNodeFindSubNodeEx(under, name.c_str(), prefix ? 1 : 0, 0);
  // Among all nodes the first part names one node: a second match is an
  // ambiguous path, which does not resolve.
  Node* found = nullptr;
  for (KWListCell* c = kwListHead(KW_LIST_ALL); c; c = c->next) {
    if (c->deleted || !c->node || !nameMatches(c->node->desc, name, prefix)) continue;
    // The same node listed twice is no conflict; only a second, different node is.
    if (found && found != c->node) return nullptr;
    found = c->node;
  }
  return found;
}

Node* ResolveNodePath(const NodePath& path) {
  if (path.empty()) return nullptr;
  Node* at = nullptr;
  for (const std::string& part : path)
    if (!(at = ResolveNodePathPart(at, part))) return nullptr;
  return at;
}

// An empty list is met; a path that does not resolve counts the same as an inactive node.
bool RequiredPathsMet(const std::vector<NodePath>& paths) {
  for (const NodePath& p : paths)
    if (!nodeActive(ResolveNodePath(p))) return false;
  return true;
}

bool PlacePlayerAtStart(const std::vector<LaunchEntry>& list, int start_index) {
  CVehicle* v = g_player_vehicle;
  if (!v) return false;
  // Tries entries from start_index to the end without wrapping: index 2 in a list of four tries 2
  // and 3 only. A negative index starts at 0.
  for (size_t i = static_cast<size_t>(std::max(start_index, 0)); i < list.size(); ++i) {
    if (!RequiredPathsMet(list[i].required)) continue;
    Node* start = ResolveNodePath(list[i].start);
    Matrix34 m;
    if (!start || kwNodeGetWorldMatrix(start, &m) != 0) continue;
    v->position = m.t;
    qMthMatrixToAngles(&m, &v->angles);
    orient(v);
    placeNode(v);
    return true;
  }
  return false;
}

void StationRounds(int station, int count, int out[2]) {
  const bool paired = station >= 2 && station <= 5;
  // The first side gets the odd round: 5 on a paired station splits into 3 and 2.
  out[0] = paired ? count - count / 2 : count;
  out[1] = paired ? count / 2 : 0;
}

void LoadPlayerStations(CVehicle* v) {
  if (!v) return;
  const PlayerMission& m = g_player_mission;
  int32_t weapons[VEHICLE_STATIONS];
  std::copy(m.station_weapons, m.station_weapons + VEHICLE_STATIONS, weapons);
  // Works on a local copy, so the mission's own weapons stay as they were; stations 0 and 1 keep
  // theirs.
  if (m.guns_only) std::copy(kGunsOnlyStations, kGunsOnlyStations + 5, weapons + 2);
  for (int s = 0; s < VEHICLE_STATIONS; ++s) {
    const int count = m.loadout[s];
    // A count of -1 passes no counts at all, which differs from passing zeros.
    if (count == -1) {
      LoadStation(v, s, weapons[s], nullptr);
      continue;
    }
    int counts[2];
    StationRounds(s, count, counts);
    LoadStation(v, s, weapons[s], counts);
  }
  // Comes after the loop, so the selection starts from the finished load.
  InitStationSelection(v);
}

void SetPlayerLives(int count) {
  g_player_mission.lives = count;
  HudSetLives(count);
}

void EnsureHudShown() {
  // A view other than 0 is already showing and is kept.
  if (HudGetViewId() != 0) return;
  SetHUDFlag(1);
  HudSelectView(g_player_mission.default_view ? 2 : 1);
  HudShow();
}
