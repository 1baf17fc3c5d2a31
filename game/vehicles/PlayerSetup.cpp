/*
 * Builds a mission's vehicles and hands one of them to the player. PlayerSetupWith first caches
 * the world's nodes, animations, soils and sounds in g_setup, then loads the tuning and the
 * vehicle types, and only then places the records, since placing reads all of these.
 * CreateVehicleFromRecord and SpawnVehicle take the same path: find a node by name or copy the
 * type's, place it, make a vehicle from the type, and let InitVehicleInstance read the pose back
 * from the node. Records name their targets by text, resolved once the whole list stands, so a
 * record may name a later one. The lighting and the ground phases' shared record are filled at the
 * end from the same handles.
 */
#include "game/flight/FlightModel.h"
#include "game/vehicles/PlayerSetup.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

#include "game/flight/GroundContact.h"
#include "game/flight/VehicleParts.h"
#include "game/hud/Hud.h"
#include "game/vehicles/CameraViews.h"
#include "game/vehicles/PlayerControls.h"
#include "game/vehicles/PlayerPlacement.h"
#include "game/vehicles/VehicleMotion.h"
#include "game/vehicles/Vehicles.h"
#include "game/weapons/Weapons.h"
#include "game/world/World.h"
#include "qClass/kwCamera.h"
#include "qClass/kwCopy.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwLight.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwQuery.h"
#include "qClass/kwTransform.h"
#include "qClass/kwWorld.h"
#include "qEffect/qEffAnim.h"
#include "qError/qError.h"
#include "qMath/qMath.h"
#include "qModel/kModMaterial.h"
#include "qModel/kModel.h"
#include "qSound/qSound.h"
#include "qUtil/qUtlList.h"
#include "qUtil/qUtlRandom.h"
#include "qVideo/qVideo.h"
#include "qWeapon/qWeapon.h"

// Entries stay null when the mission's world lacks the thing looked up, so readers must test them.
// The process node is kept when the set-up runs again.
SetupHandles g_setup = {};
PlayerSetupOptions g_setup_options;

namespace {

// A vehicle whose node bears this name gets the player's hit handler; it is also the target of a
// wingman whose record names none.
constexpr const char* kPlayerNode = "pilotjet_00";
// Reach of the ground probe both above and below the record's height, so the segment is 1000 long.
constexpr float kGroundProbe = 500;
constexpr int kProcessPriority = 4;
// Counts on through repeated set-ups and is not reset, so a replacement aircraft gets an id
// different from the one it replaces.
int32_t g_next_vehicle_id = 0;

// The order is the index into g_setup.wingman, so an entry moved here changes which sound a caller
// gets.
const char* const kWingmanSounds[12] = {
    "sg_wingman_greeting",  "sg_wingman_clean_clear", "sg_wingman_kill",         "sg_wingman_congrats",
    "sg_wingman_kilo_mike_alpha", "sg_wingman_winchester", "sg_wingman_unable",   "sg_wingman_response",
    "sg_wingman_disengage", "sg_wingman_punchingout", "sg_wingman_shortrange",   "sg_wingman_longrange"};

// Uniform in 0..1 from the engine's generator.
float uniform() { return static_cast<float>(qUtlRand()) / static_cast<float>(QUTL_RAND_MAX); }

Node* findNode(const char* name) { return kwListFindNode(KW_LIST_ALL, name); }
// The named call only begins the search and its result is dropped; the node returned comes from
// the following call with null. The two must stay together and in this order.
Node* findPrefix(const char* name) {
  kwListFindPrefix(name, KW_LIST_ALL);
  return kwListFindPrefix(nullptr, KW_LIST_ALL);
}
// Null in gives null out, so lookups can be chained on a node that may be missing.
Node* sub(Node* node, const char* name) { return node ? kwNodeFindSubNodeEx(node, name, 0, 0) : nullptr; }
bool hardwarePath() { return qVidHardwareMode != 0; }

// Returns without touching anything, so a hit on a net peer's node changes no state here.
int ignoreHits(void*, WeaponDef*, const WeaponHit*, float) { return 0; }

// The player's handler sits on its "healthy" child, every other on the node.
void setHitHandler(CVehicle* v, bool player) {
  // The node's own handler is cleared first, so that the player's hits come through the healthy
  // child alone. healthy_node is set here, ahead of InitVehicleInstance, which then keeps it.
  if (player) {
    qWepClearHitHandler(v->node);
    v->healthy_node = sub(v->node, "healthy");
    if (v->healthy_node) qWepSetHitHandler(v, v->healthy_node, OnPlayerHit);
    HudMapFollowVehicle(v);
  } else if (IsNetPeerNodeName(v->node_name.c_str())) {
    qWepSetHitHandler(v, v->node, ignoreHits);
  } else {
    qWepSetHitHandler(v, v->node, OnVehicleHit);
  }
}

// Appending keeps creation order in the vehicle list, and PlaceVehicles relies on that by taking
// the first entry as the player's. The node fields are written after the type is copied in, so
// they describe this vehicle and not its type. owns_node records whether the node was copied for
// it or found in the world.
CVehicle* newVehicle(const CVehicle* type, Node* node, bool built) {
  auto* v = new CVehicle;
  InitVehicle(v);
  VehicleListAppend(v);
  CopyVehicleType(v, type);
  v->type_name = type->type_name;
  v->owns_node = built;
  v->node = node;
  v->node_name = node->desc;
  return v;
}

// Rotation is in radians. This must run before InitVehicleInstance, which takes position and
// angles from the node.
void placeNode(Node* node, const Vec3& at, const Angles& rotation) {
  kwNodeSetActive(node, 1);
  kwObject3DTranslate(node, at.x, at.y, at.z);
  kwObject3DRotate(node, rotation.x, rotation.y, rotation.z);
}

// The ground under a ground vehicle's record within the probe's reach, the
// hit nearest the record's height; the height kept without one.
float groundHeight(Node* node, const Vec3& at, float mode_alt) {
  if (!g_setup.world) return at.y;
  // The vehicle's own surfaces are taken out of the probe, or it could find itself as its ground.
  // Both flags are set again before any return.
  kwNodeSetIntersectSurface(node, 0);
  kwNodeSetAltitudeSurface(node, 0);
  KWHitList hits{};
  const int found = kwDISegment(g_setup.world, &hits, at.x, at.y + kGroundProbe, at.z, at.x, at.y - kGroundProbe, at.z);
  kwNodeSetIntersectSurface(node, 1);
  kwNodeSetAltitudeSurface(node, 1);
  // Without a hit the record's height comes back as it is, with no mode_alt added.
  if (found != 0 || hits.count <= 0) return at.y;
  // For a record at 100 with hits at 130 and 95, the second is 5 away against 30, so the result is
  // 95 plus mode_alt. This keeps a vehicle under a bridge from being put on top of it.
  float best = hits.hits[0].point.y;
  for (int i = 1; i < hits.count && i < KW_MAX_HITS; ++i)
    if (std::fabs(hits.hits[i].point.y - at.y) < std::fabs(best - at.y)) best = hits.hits[i].point.y;
  return best + mode_alt;
}

// The route net's graph and zones; without the net the id is dropped, or
// kept when asked.
void applyNet(CVehicle* v, bool keep_missing = false) {
  RouteNetInfo net{};
  if (!g_setup_options.find_net || !g_setup_options.find_net(v->route_net, v->position, &net)) {
    if (!keep_missing) v->route_net = -1;
    return;
  }
  v->route_node = net.nearest_vertex;
  v->route_next = net.next_edge;
  // A net raises the vehicle to AI only when it gives both a vertex to start from and an edge to
  // follow; otherwise the state set by the caller stands.
  if (net.nearest_vertex >= 0 && net.next_edge >= 0) v->state = VEHICLE_AI;
  // Net types 0 to 3 map to AI states 0, 2, 3 and 4; state 1 is not reached from a net. Any other
  // type leaves the state alone.
  static const int32_t kAiStates[4] = {0, 2, 3, 4};
  if (net.type >= 0 && net.type < 4) v->ai_state = kAiStates[net.type];
  // Zero in the net's zone means not given and leaves the vehicle's value, so a net cannot set a
  // bound to exactly 0.
  auto replace = [](RangeCylinder* zone, const RangeCylinder& from) {
    if (from.radius_sq != 0) zone->radius_sq = from.radius_sq;
    if (from.top != 0) zone->top = from.top;
    if (from.bottom != 0) zone->bottom = from.bottom;
  };
  replace(&v->attack_zone, net.attack_zone);
  replace(&v->return_zone, net.return_zone);
}

// The product of the object3d transforms from below the vehicle's node down
// to the node (first parents); the identity when the node is not under it.
Matrix34 transformBelow(Node* top, Node* node) {
  // Collected from the node upwards, then multiplied in reverse so that the transform nearest the
  // top comes first.
  std::vector<Node*> chain;
  for (Node* n = node; n && n != top; n = n->parent_count > 0 ? n->parents[0] : nullptr) chain.push_back(n);
  Matrix34 out;
  qMthMatrixFromAngles(&out, 0, 0, 0);
  out.t = {0, 0, 0};
  // The climb also ends at a root, so the last node's parent is compared with the top to tell a
  // true descendant from a stranger. An empty chain means the node is null or the top itself.
  if (chain.empty() || chain.back()->parent_count <= 0 || chain.back()->parents[0] != top) return out;
  // The product builds up in out between push and pop; the two must stay paired to leave the
  // matrix stack as it was. Nodes without a matrix of their own add nothing.
  qMthPush(&out);
  qMthLoadIdentity();
  for (auto n = chain.rbegin(); n != chain.rend(); ++n)
    if (Matrix34* local = kwObject3DGetMatrix(*n)) qMthMultiply(local, 1);
  qMthPop();
  return out;
}

void findGunMount(CVehicle* v, GunMount* m, Node* part) {
  m->turret_node = part ? kwNodeFindDescendant(part, "turret") : nullptr;
  m->gun_node = part ? kwNodeFindDescendant(part, "gun") : nullptr;
  // Without a firepoint the muzzle lies one unit ahead of the gun, forward being negative z.
  m->muzzle_offset = {0, 0, -1};
  if (Node* fire = m->gun_node ? kwNodeFindDescendant(m->gun_node, "firepoint") : nullptr)
    kwObject3DGetTranslate(fire, &m->muzzle_offset.x, &m->muzzle_offset.y, &m->muzzle_offset.z);
  // Guns of the "mmcp" vehicles fire straight from their nodes; the others
  // through their rest transform in the vehicle's frame.
  m->kind = std::strncmp(v->node->desc, "mmcp", 4) != 0 ? 1 : 0;
  // Taken once from the pose at set-up; for kind 0 the transform is left unset by this function.
  if (m->kind && m->gun_node) m->transform = transformBelow(v->node, m->gun_node);
}

// The tracks' and morphs' nodes; the four tracks of an "mmcp" vehicle each
// get their own model so that each scrolls its texture alone.
void findTracks(CVehicle* v) {
  v->morph_nodes[0] = sub(v->node, "right_morphs");
  v->morph_nodes[1] = sub(v->node, "left_morphs");
  const char* const tracks[6] = {"rtracks", "ltracks", "mmcp_track1", "mmcp_track2", "mmcp_track3", "mmcp_track4"};
  for (int i = 0; i < 6; ++i) v->track_nodes[i] = sub(v->node, tracks[i]);
  // The first of the four tracks decides: without it the vehicle is not of that kind and keeps its
  // shared models.
  if (!v->track_nodes[2]) return;
  for (int i = 2; i < 6; ++i)
    if (Node* track = v->track_nodes[i]; track && track->graphics_data)
      if (Model3D* own = kModModel3DCopy(track->graphics_data, 0)) kwNodeSetGraphics(track, own);
}

// Looks for lcontrail0 to lcontrail9, then the same for the right side, and fills six slots
// without gaps. With lcontrail0, lcontrail2 and rcontrail0 present, they take slots 0, 1 and 2;
// six on the left would leave no room for the right.
void findContrails(CVehicle* v) {
  int n = 0;
  for (char side : {'l', 'r'})
    for (char digit = '0'; digit <= '9' && n < 6; ++digit) {
      const char name[] = {side, 'c', 'o', 'n', 't', 'r', 'a', 'i', 'l', digit, 0};
      if (Node* trail = sub(v->node, name)) v->contrail_nodes[n++] = trail;
    }
}

// Scales by a random factor from 1 - k to 1 + k: with k 0.15, a value of 100 ends between 85 and
// 115.
void vary(float* value, float k) { *value *= 1 + k * (2 * uniform() - 1); }

// Also fills g_exhaust and g_player_cockpit. It needs g_setup_options already stored, for the
// voice id.
void findHandles(Node* world, Node* camera) {
  SetupHandles& h = g_setup;
  h.world = world;
  h.camera = camera;
  h.camera2 = findNode("camera2");
  h.cloud_floor = findNode("cloud_floor");
  h.sun = findNode("sun");
  h.bam_healthy = findNode("bam_healthy");
  h.zone1_camera = qEffAnimFind("zone1_camera");
  h.zone2_camera = qEffAnimFind("zone2_camera");
  h.soil_airstrip = kModFindSoil("airstrip");
  h.soil_carrier = kModFindSoil("carrier");
  h.soil_bridge = kModFindSoil("bridge");
  h.soil_opensesame = kModFindSoil("opensesame");
  h.soil_death = kModFindSoil("death");
  h.soil_arrester = kModFindSoil("arrester");
  h.soil_fury_airstrip = kModFindSoil("fury_airstrip");
  h.carrier = findNode("acarrier_01");
  h.carrier_healthy = sub(h.carrier, "healthy");
  h.landing_vector1 = sub(h.carrier, "landing_vector1");
  h.landing_vector1b = sub(h.carrier, "landing_vector1b");
  g_exhaust.open_anim = qEffAnimFind("open_pilotjetexhaust");
  g_exhaust.close_anim = qEffAnimFind("close_pilotjetexhaust");
  h.carrier_launch = qEffAnimFind("carrier_launch");
  h.carrier_land = qEffAnimFind("carrier_land");
  h.takefury = qEffAnimFind("takefury");
  h.midair_start = qEffAnimFind("pilotjetmidair_start");
  h.flare = qEffAnimFind("flare.flt");
  h.chaff = qEffAnimFind("chaf.flt");
  h.chaff_sound = qSndFind("snd_chaff");
  // These lookups run before any record is placed, so they see the player's node as it stands in
  // the loaded world.
  h.player_node = findNode(kPlayerNode);
  h.player_healthy = sub(h.player_node, "healthy");
  h.cockpit1 = sub(h.player_node, "cockpit1");
  h.cockpit2 = sub(h.player_node, "cockpit2");
  h.g372 = sub(h.player_node, "g372");
  h.cockpit_camera = sub(h.player_node, "cockpit_camera");
  h.cockpit_eye = {0, 0, 0};
  if (h.cockpit_camera) kwObject3DGetTranslate(h.cockpit_camera, &h.cockpit_eye.x, &h.cockpit_eye.y, &h.cockpit_eye.z);
  g_player_cockpit = {h.player_healthy, h.cockpit1, h.g372};
  h.rlauncher = findNode("rlauncher");
  h.mdbs = findNode("mdbs");
  h.runway_launch = qSndFind("runway_launch_sg");
  h.carrier_launch_sound = qSndFind("carrier_launch_sg");
  h.gear_warning = qSndFind("sg_gear_warning");
  h.stall_warning = qSndFind("snd_stall_warning");
  h.warning_voice_id = TakeVoiceId(g_setup_options.vehicles);
  for (int i = 0; i < 12; ++i) h.wingman[i] = qSndFind(kWingmanSounds[i]);
  h.rogue_warning = qSndFind("snd_group_rogue_warning");
  h.is_rogue = qSndFind("snd_ostrevin_is_rogue");
  h.wandering = qSndFind("sg_wandering");
}

// Unit direction from the first marker to the second, flattened to the horizontal. For an offset
// of (3, 10, 4) the height is dropped and the length is 5, giving (0.6, 0, 0.8). It stays zero
// when a marker is missing or the two stand one above the other.
void findLandingDirection() {
  SetupHandles& h = g_setup;
  h.landing_direction = {0, 0, 0};
  if (!h.landing_vector1 || !h.landing_vector1b) return;
  Vec3 a, b;
  kwNodeGetWorldPosition(h.landing_vector1, &a);
  kwNodeGetWorldPosition(h.landing_vector1b, &b);
  Vec3 d = {b.x - a.x, 0, b.z - a.z};
  if (qMthNormalize(&d) > 0) h.landing_direction = d;
}

// The ground phases see the set-up's soils, carrier and tuning through
// their own record.
void shareWithGroundPhases() {
  // Copies values, so it has to run after the handles, the tuning and the landing direction are
  // ready; a later change to one of them does not reach g_ground by itself.
  const SetupHandles& h = g_setup;
  g_ground.world = h.world;
  g_ground.soil_airstrip = h.soil_airstrip;
  g_ground.soil_carrier = h.soil_carrier;
  g_ground.soil_arrester = h.soil_arrester;
  g_ground.soil_fury_airstrip = h.soil_fury_airstrip;
  g_ground.carrier_healthy = h.carrier_healthy;
  g_ground.landing_direction = h.landing_direction;
  g_ground.carrier_launch = h.carrier_launch;
  g_ground.carrier_land = h.carrier_land;
  g_ground.takefury = h.takefury;
  g_ground.lift_off_pitch = g_player_tuning.lift_off_pitch;
  g_ground.lift_off_control_pitch = g_player_tuning.lift_off_control_pitch;
  g_ground.take_off_accel_scale = g_player_tuning.take_off_accel_scale;
}

// The ground vehicles' models react to the soils they stand on.
void shareWithGroundVehicles() {
  // The initialiser is positional: its order must match the fields of g_ground_soils.
  const SetupHandles& h = g_setup;
  g_ground_soils = {h.soil_bridge, kModFindSoil("water"), kModFindSoil("quicksand"), kModFindSoil("lava"),
                    h.soil_death, h.soil_opensesame};
}

void buildJammers() {
  // Lists of an earlier set-up go first. The refs are allocated one by one below, hence their own
  // freeing function.
  g_jammer_refs = FreeTargetRefs(g_jammer_refs);
  g_jammers = qListFree(g_jammers);
  g_jammer_refs = qListNew();
  g_jammers = qListNew();
  for (const std::string& name : g_setup_options.radar_jammers) {
    Node* healthy = sub(findNode(name.c_str()), "healthy");
    if (!healthy) continue;
    // The two lists run in opposite orders: names A, B give A, B here and B, A in the refs. Do not
    // pair them by index.
    qListAppend(g_jammers, healthy);
    qListPrepend(g_jammer_refs, new TargetRef{TARGET_JAMMER, healthy});
  }
}

// Asked only while a mission's records are placed; SpawnVehicle and SwitchPlayerPlane create
// vehicles without this test.
bool skipped(const CVehicle* type) {
  if (type->mode == MODE_WINGMAN && g_setup_options.action_switch) return true;
  if ((type->mode == MODE_TANK || type->mode == MODE_SHIP) && g_setup_options.ground_target_a) return true;
  return false;
}

void placeRecords(const std::vector<CCEVeh>& records) {
  for (const CCEVeh& record : records) {
    if (record.name.empty() || !record.active) continue;
    // The type is what stands before the last underscore: pilotjet_00 gives pilotjet. Searching
    // from the end lets a type's own name contain underscores; a record without one is passed
    // over.
    const size_t underscore = record.name.rfind('_');
    if (underscore == std::string::npos) continue;
    const std::string type_name = record.name.substr(0, underscore);
    const CVehicle* type = FindVehicleType(type_name.c_str());
    if (!type || skipped(type)) continue;
    // The result can be ignored: a new vehicle has put itself in the list, and a failure has been
    // reported and does not stop the remaining records.
    CreateVehicleFromRecord(type, record);
  }
}

void resolveTargets() {
  for (CVehicle* v = g_vehicle_list.first; v; v = v->next) {
    if (v->pending_target_name.empty()) continue;
    const std::string& name = v->pending_target_name;
    // An exact match among the vehicles wins; only then is the name tried as a prefix over the
    // world's nodes.
    CVehicle* found = nullptr;
    for (CVehicle* w = g_vehicle_list.first; w && !found; w = w->next)
      if (w->node_name == name) found = w;
    if (found) v->target = {TARGET_VEHICLE, found};
    else if (Node* node = findPrefix(name.c_str())) v->target = {TARGET_TAGGED, node};
    // Cleared even when nothing was found, so the name is tried once and the target then stays as
    // it was.
    v->pending_target_name.clear();
  }
}

void setUpPlayer(CVehicle* player) {
  MakePlayersAircraft(player, true);
  // It starts on the deck or the runway, its gear and flaps down.
  ResetGearAndFlaps(player, true);
}

void lightsUnsaturated() {
  for (KWListCell* c = kwListHead(KW_LIST_LIGHTS); c; c = c->next) kwLightSetSaturated(c->node, 0);
}

}  // namespace

// Used at set-up and again by SwitchPlayerPlane, which passes false so that the AI groups are not
// built a second time. It must run for each new player's aircraft, because the effects are given
// the address of its position and its zones. The live state replaces the one InitVehicleInstance
// left.
void MakePlayersAircraft(CVehicle* player, bool build_groups) {
  g_current_vehicle = g_viewed_vehicle = g_player_vehicle = player;
  player->state = VEHICLE_LIVE;
  // The main camera and the effects see from the player's zone.
  qEffSetViewerPosition(&player->position);
  qEffSetViewerZones(player->zone);
  if (g_setup.camera) kwCameraSetZone(g_setup.camera, player->zone);
  LoadPlayerStations(player);
  if (build_groups && g_setup_options.build_ai_groups) g_setup_options.build_ai_groups();
  // The HUD takes a fraction; a maximum of 0 shows 0 instead of dividing by it.
  HudSetHealth(player->health_max != 0 ? player->health / player->health_max : 0);
  // Slots 0 and 1, engine and wind, are set in InitVehicleInstance, so only 2 to 6 are filled
  // here.
  SetVehicleSound(player, 4, "snd_gunup");
  SetVehicleSound(player, 5, "snd_gundown");
  SetVehicleSound(player, 6, "snd_gunside");
  SetVehicleSound(player, 2, "snd_veh_collide1");
  SetVehicleSound(player, 3, "snd_veh_land1");
  player->sound_pitch_scale = 0.35f;
  player->sound_volume_scale = 0.9f;
}

// True for "net" followed by digits alone: net12 passes, while net, net1a and network do not.
bool IsNetPeerNodeName(const char* name) {
  if (!name || std::strncmp(name, "net", 3) != 0 || !name[3]) return false;
  // The cast matters: isdigit is undefined for a negative char.
  for (const char* c = name + 3; *c; ++c)
    if (!std::isdigit(static_cast<unsigned char>(*c))) return false;
  return true;
}

void PlayerSetupWith(Node* world, Node* camera, const PlayerSetupOptions& options) {
  if (hardwarePath()) lightsUnsaturated();
  // Stored before the rest, because the handles, jammers, record placing and lighting read the
  // options from here.
  g_setup_options = options;
  g_vehicle_world = world;
  // Reset before any vehicle is made, since the AI wake times are counted from this clock.
  g_vehicle_clock = 0;
  g_blackout_level = g_redout_level = 0;
  InitCameras();
  // The main camera stays where the world script put it until the camera
  // views take it over.
  findHandles(world, camera);
  // The cloud band, the dense middle of the weather's cloud layer; without
  // clouds it is empty.
  g_setup.cloud_band_bottom = g_setup.cloud_band_top = 0;
  if (g_view_weather.clouds_on) {
    // With clouds from 1000 to 2000 and a thickness of 400, the middle is 1500 and the band runs
    // from 1300 to 1700.
    const float middle = g_view_weather.cloud_bottom + (g_view_weather.cloud_top - g_view_weather.cloud_bottom) / 2;
    g_setup.cloud_band_bottom = middle - g_view_weather.cloud_thickness / 2;
    g_setup.cloud_band_top = middle + g_view_weather.cloud_thickness / 2;
  }
  // Made once and kept, so a second set-up does not add a second per-frame driver.
  if (!g_setup.process_node) {
    g_setup.process_node = kwObject3DNew();
    kwNodeSetActionPriority(g_setup.process_node, kProcessPriority);
    kwNodeSetActionCallback(g_setup.process_node, [](Node*) { player_event_calls.UpdateVehicles(); });
  }
  g_setup.wandering_time = g_vehicle_clock;
  LoadPlayerTuning(options.vehicles);
  g_control_mode = 3;
  for (Animation* a = qEffAnimNextWithCallback(nullptr); a; a = qEffAnimNextWithCallback(a))
    qEffAnimSetCallback(a, player_event_calls.OnPlayerAnimEvent, nullptr);
  buildJammers();
  // Records find their types by name, so the types must be loaded before PlaceVehicles runs.
  LoadVehicleTypes(options.vehicles);
  // Stands in for missing placements, leaving it to PlaceVehicles to report that there is no
  // aircraft.
  static const std::vector<CCEVeh> kNone;
  // Only success guarantees g_player_vehicle, which this block dereferences; the lighting and
  // sharing below run either way.
  if (PlaceVehicles(options.placements ? *options.placements : kNone) == 0) {
    // The switch copies the fury's model parts itself, so the explicit copy is needed only for the
    // other type.
    if (options.use_fury) SwitchPlayerPlane(true);
    else CopyModelParts(findNode("pilotjet_model"), g_player_vehicle->node);
    RegisterPlayerCommands();
    // Network value B: 0 keeps the radar off its shortest range.
    if (options.network_b == 0) HudSetRadarMinRange(1);
    else if (options.network_b == 1) HudSetRadarMinRange(0);
  }
  SetTimeOfDayLighting(1);
  // Must come before shareWithGroundPhases, which copies the direction.
  findLandingDirection();
  shareWithGroundPhases();
  shareWithGroundVehicles();
  ResetPlayerControls();
}

// Returns 0, or -1 when the vehicle list is empty. The first vehicle in the list becomes the
// player's, so the order of the records matters.
int PlaceVehicles(const std::vector<CCEVeh>& records) {
  placeRecords(records);
  resolveTargets();
  CVehicle* player = g_vehicle_list.first;
  if (!player) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "The mission places no vehicle: there is no player's aircraft.");
    return -1;
  }
  setUpPlayer(player);
  return 0;
}

void TurnOnPlayer(CVehicle* v) {
  v->route_net = 1;
  // Set before applyNet, which lifts it to AI only if net 1 offers a vertex and an edge. Passing
  // true keeps the id 1 even when the net is not found.
  v->state = VEHICLE_DEAD;
  applyNet(v, true);
  v->mode = MODE_JET;
  v->pending_target_name = kPlayerNode;
  // Set directly, because the pending names are resolved only during PlaceVehicles.
  v->target = {TARGET_VEHICLE, g_player_vehicle};
}

// Null when the type's node, the world or the copy is missing; callers treat that as no vehicle.
Node* BuildVehicleNode(const char* type_node_name, const char* new_name) {
  Node* source = type_node_name ? findNode(type_node_name) : nullptr;
  if (!source || !g_setup.world) return nullptr;
  Node* copy = kwNodeCopyTree(source, 0, 0);
  if (!copy) return nullptr;
  // Until the world has accepted it the copy has no parent, so a refusal means deleting it here or
  // leaking the tree.
  if (kwWorldAddChild(g_setup.world, copy) != 0) {
    kwNodeDeleteTree(copy);
    return nullptr;
  }
  kwNodeSetDescription(copy, new_name);
  return copy;
}

// Unlike a record, this takes angles in radians, keeps the given height without probing for
// ground, and leaves health as the type has it. An existing node of that name is reused and moved;
// null comes back when the type is unknown or no node can be had.
CVehicle* SpawnVehicle(const char* type_name, const char* node_name, int32_t net, const Vec3& position,
                       const Angles& rotation, int32_t team, int32_t group) {
  const CVehicle* type = FindVehicleType(type_name);
  if (!type) return nullptr;
  Node* node = node_name ? findNode(node_name) : nullptr;
  bool built = false;
  if (!node) {
    node = BuildVehicleNode(type->node_name.c_str(), node_name);
    built = node != nullptr;
  }
  if (!node) return nullptr;
  placeNode(node, position, rotation);
  CVehicle* v = newVehicle(type, node, built);
  // The net, like the hit handler below, must be in place before InitVehicleInstance, which looks
  // the net up.
  v->route_net = net;
  SetVehicleTeam(v, team);
  v->group = group;
  setHitHandler(v, v->node_name == kPlayerNode);
  InitVehicleInstance(v);
  return v;
}

// Returns null after reporting when no node can be found or built. The target is only noted by
// name here, for resolveTargets.
CVehicle* CreateVehicleFromRecord(const CVehicle* type, const CCEVeh& record) {
  Node* node = findNode(record.name.c_str());
  bool built = false;
  if (!node) {
    node = BuildVehicleNode(type->node_name.c_str(), record.name.c_str());
    built = node != nullptr;
  }
  if (!node) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "%s: cannot find or build node for vehicle.", record.name.c_str());
    return nullptr;
  }
  Vec3 at = record.position;
  if (type->mode == MODE_TANK || type->mode == MODE_SHIP) at.y = groundHeight(node, at, type->mode_alt);
  // The record's yaw is in degrees: 90 becomes about 1.571 radians. Pitch and roll start at 0.
  placeNode(node, at, {0, record.yaw * kQMthPi / 180.0f, 0});
  CVehicle* v = newVehicle(type, node, built);
  SetVehicleTeam(v, record.team);
  v->group = record.group;
  std::string target = record.target_name;
  if (target.empty() && v->mode == MODE_WINGMAN) target = kPlayerNode;
  v->pending_target_name = target;
  // Only the first wingman that follows the player takes this place; later ones leave it alone.
  if (v->mode == MODE_WINGMAN && target == kPlayerNode && !g_wingman_vehicle) g_wingman_vehicle = v;
  // Zero or less keeps the health of the type.
  if (record.health > 0) v->health_max = v->health = record.health;
  // No nets means -1, one is taken as it is, and several are drawn from at random: with three nets
  // a draw of 7 picks index 1.
  if (record.nets.empty()) v->route_net = -1;
  else if (record.nets.size() == 1) v->route_net = record.nets[0];
  else v->route_net = record.nets[static_cast<size_t>(qUtlRand()) % record.nets.size()];
  setHitHandler(v, record.name == kPlayerNode);
  InitVehicleInstance(v);
  return v;
}

// Expects the node placed, the type copied, and the net and hit handler set. The order inside
// matters too: the state is settled from mode and net before the AI fields, and the random spread
// near the end depends on it.
void InitVehicleInstance(CVehicle* v) {
  v->id = g_next_vehicle_id++;
  Node* node = v->node;
  kwNodeGetWorldPosition(node, &v->position);
  // A starting value for the whole array; the points the type defines are overwritten further
  // down.
  for (Vec3& p : v->contact_prev_points) p = v->position;
  kwObject3DGetRotate(node, &v->angles.x, &v->angles.y, &v->angles.z);
  v->start_angles = v->angles;
  // The quaternion takes heading before pitch, while the matrix call below takes pitch before
  // heading.
  qMthQuatFromAngles(&v->orientation, v->angles.y, v->angles.x, v->angles.z);
  qMthMatrixFromAngles(&v->matrix, v->angles.x, v->angles.y, v->angles.z);
  v->matrix.t = v->position;
  // The matrix rows are the vehicle's axes: row 1 is up and row 2 points backwards, hence the
  // sign. With no rotation forward is (0, 0, -1).
  v->up = {v->matrix.r[1][0], v->matrix.r[1][1], v->matrix.r[1][2]};
  v->forward = {-v->matrix.r[2][0], -v->matrix.r[2][1], -v->matrix.r[2][2]};
  v->heading_dir = {v->forward.x, 0, v->forward.z};
  qMthNormalize(&v->heading_dir);

  // A wingman is AI even without a net; the others stay dead unless applyNet raises them.
  v->state = v->mode == MODE_WINGMAN ? VEHICLE_AI : VEHICLE_DEAD;
  if (v->route_net >= 0) applyNet(v);
  if (v->state == VEHICLE_AI) {
    v->ai_home_state = v->ai_state;
    if (v->mode != MODE_SHIP && v->healthy_node) kwNodeSetAltitudeSurface(v->healthy_node, 0);
    // Linked to itself, a group of one. The random wake time, up to 10 ahead, spreads the vehicles
    // out instead of waking them together.
    v->group_next = v;
    v->ai_wake_time = g_vehicle_clock + 10 * uniform();
  }
  v->shadow_node = sub(node, v->mode == MODE_JET ? "pilotjetshadow" : "shadow");
  v->wake_node = sub(node, "ec_wake");
  v->plow_node = sub(node, "ec_plow");

  v->gun_mount_count = 0;
  for (const GunEntry& entry : v->guns) {
    if (v->gun_mount_count >= VEHICLE_GUNS) break;
    GunMount& m = v->gun_mounts[v->gun_mount_count++];
    m.yaw_min = entry.yaw_min, m.yaw_max = entry.yaw_max, m.pitch_min = entry.pitch_min, m.pitch_max = entry.pitch_max;
    findGunMount(v, &m, sub(node, entry.part_name.c_str()));
  }
  // If a slot is left, one more mount is searched over the whole vehicle, so a type without gun
  // entries still gets mount 0.
  if (v->gun_mount_count < VEHICLE_GUNS) findGunMount(v, &v->gun_mounts[v->gun_mount_count++], node);

  v->target_offset = {0, 0, 0};
  if (Node* target = sub(node, "target")) {
    kwObject3DGetTranslate(target, &v->target_offset.x, &v->target_offset.y, &v->target_offset.z);
    // The node only marks the aiming point, so it is switched off once its offset is read.
    kwNodeSetActive(target, 0);
  }
  v->target_point = {v->position.x + v->target_offset.x, v->position.y + v->target_offset.y,
                     v->position.z + v->target_offset.z};
  if (!v->healthy_node) v->healthy_node = sub(node, "healthy");
  const char* const surfaces[4] = {"l_elevator", "r_elevator", "l_rudder_rotate", "r_rudder_rotate"};
  for (int i = 0; i < 4; ++i) v->control_surface_nodes[i] = sub(node, surfaces[i]);
  // Reached when only the catch-all mount exists and it found no gun. A missing left missile node
  // falls back to the firepoint, and a missing right one to the left.
  if (v->gun_mount_count < 2 && !v->gun_mounts[0].gun_node) {
    v->firepoint_node = sub(node, "firepoint");
    v->left_missile_node = sub(node, "lmissile");
    if (!v->left_missile_node) v->left_missile_node = v->firepoint_node;
    v->right_missile_node = sub(node, "rmissile");
    if (!v->right_missile_node) v->right_missile_node = v->left_missile_node;
  }
  findContrails(v);
  FindPylonNodes(v);
  FindGearNodes(v);
  FindFlapNodes(v);
  FindAfterburnerNodes(v);
  findTracks(v);
  if (v->node_anim) qEffAnimStop(v->node_anim, node);
  for (DestroyablePart& part : v->destroyable_parts) {
    part.part_node = sub(node, part.part_name.c_str());
    part.remaining = part.value;
    if (part.animation && part.part_node) qEffAnimStop(part.animation, part.part_node);
  }
  // The bound on the array guards against a count larger than its size.
  for (int i = 0; i < v->collision_point_count && i < VEHICLE_COLLISION_POINTS; ++i)
    v->contact_prev_points[i] = {v->collision_points[i].x + v->position.x, v->collision_points[i].y + v->position.y,
                                 v->collision_points[i].z + v->position.z};
  if (!g_vehicle_refs) g_vehicle_refs = qListNew();
  if (!g_vehicle_refs) {
    qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "ERROR: Unable to create vehicle que.");
    return;
  }
  // Prepended, so this list runs newest first, the reverse of the vehicle list.
  qListPrepend(g_vehicle_refs, new TargetRef{TARGET_VEHICLE, v});
  v->zone[0] = 1;
  v->zone[1] = 0;
  if (v->node) kwNodeSetZone(v->node, v->zone[1]);
  if (v->mode == MODE_JET || v->mode == MODE_WINGMAN) {
    if (!v->engine_sound_name.empty()) SetVehicleSound(v, 0, v->engine_sound_name.c_str());
    if (!v->wind_sound_name.empty()) SetVehicleSound(v, 1, v->wind_sound_name.c_str());
    v->sound_pitch_scale = 0.35f;
    v->sound_volume_scale = 0.9f;
  }
  // Drawn even for a type that is already smart, so the flag does not shift the random sequence. A
  // fraction of 0.3 makes about three in ten of the others smart.
  const float u = uniform();
  v->is_smart = v->smart || u < g_player_tuning_now.fraction_smart_now;
  if (v->is_smart) {
    v->attack_angle = 0;
  } else {
    // Separate initialisers fix the order of the draws. The angle falls within a full turn; with
    // u2 0.4 the time limit is 30, and u3 0.5 then gives 15.
    const float u1 = uniform(), u2 = uniform(), u3 = uniform();
    v->attack_angle = u1 * 2 * kQMthPi;
    v->attack_angle_time = u3 * (24 + 15 * u2);
  }
  if (v->state == VEHICLE_AI && (v->mode == MODE_JET || v->mode == MODE_HELI || v->mode == MODE_WINGMAN)) {
    // The maximum is varied first and then copied, so the vehicle starts at full health. A
    // record's health has been applied by now and is varied with it.
    vary(&v->health_max, 0.15f);
    v->health = v->health_max;
    vary(&v->jet_params.fd_speed, 0.05f);
    vary(&v->jet_params.thrust_factor, 0.05f);
    vary(&v->jet_params.pitch_torque, 0.1f);
    vary(&v->jet_params.roll_torque, 0.1f);
    vary(&v->jet_params.top_mach, 0.05f);
    vary(&v->rates[0], 0.1f);
    vary(&v->rates[1], 0.1f);
    vary(&v->turns[0], 0.1f);
    vary(&v->turns[1], 0.1f);
  }
  v->start_anim_node = v->start_anim_node_name.empty() ? nullptr : sub(node, v->start_anim_node_name.c_str());
  if (!v->start_anim_node) v->start_anim_node = node;
  // Each run keeps the index of its animation; empty entries are passed over.
  for (int i = 0; i < v->start_anim_count && i < VEHICLE_START_ANIMS; ++i)
    if (v->start_anims[i]) v->start_anim_runs[i] = qEffAnimActivate(v->start_anims[i], v->start_anim_node, 0, 0, 0);
}

// Layer 1 is below the clouds, any other value above. It can be called again when the layer
// changes, since it works only from the stored options and handles.
void SetTimeOfDayLighting(int layer) {
  // The hundreds of the mission id: 312 belongs to theatre 3.
  const int theatre = g_setup_options.mission_id / 100;
  const int v = g_setup_options.time_of_day;
  const bool below = layer == 1;
  float far_clip = 0, fog_start = 0, fog_end = 0;
  if (v == 0) {
    // Under setting 0 the first two theatres keep what they have, while 3 and higher get the
    // values below.
    if (theatre < 3) return;
    if (hardwarePath()) {
      if (below) far_clip = 4000, fog_start = 500, fog_end = 3640;
      else far_clip = 12000, fog_start = 4000, fog_end = 12000;
    } else {
      if (below) far_clip = 2000, fog_start = 1000, fog_end = 1640;
      else far_clip = 6000, fog_start = 5000, fog_end = 6000;
    }
  } else {
    // Settings and theatres without values of their own keep the daylight.
    if (v < 1 || v > 3 || theatre < 1 || theatre > 3) return;
    struct Base {
      float far_clip, start, end;
    };
    // The first three rows are theatres 1 to 3; the fourth is theatre 3 above the clouds, the only
    // one with a separate row for that layer.
    static const Base kTheatres[4] = {{8000, 4000, 7640}, {6000, 2000, 5640}, {4000, 1000, 3640}, {10000, 7000, 9640}};
    const Base& b = kTheatres[theatre == 3 && !below ? 3 : theatre - 1];
    // One row per setting and one column each for far clip, fog start and fog end. Theatre 2 at
    // setting 1 gets 6000 * 0.56 = 3360, 2000 * 0.48 = 960 and 5640 * 0.55 = 3102. The fog ends
    // before the far clip, so distant things fade out before they are cut off.
    static const float kScale[3][3] = {{0.56f, 0.48f, 0.55f}, {0.78f, 0.74f, 0.78f}, {1, 1, 1}};
    far_clip = b.far_clip * kScale[v - 1][0];
    fog_start = b.start * kScale[v - 1][1];
    fog_end = b.end * kScale[v - 1][2];
  }
  if (g_setup.world) kwWorldSetFogRange(g_setup.world, fog_start, fog_end);
  for (Node* camera : {g_setup.camera, g_setup.camera2}) {
    // The near clip is read first only to be written back unchanged; a camera that is missing or
    // cannot be read is left alone.
    float near_clip = 0, old_far = 0;
    if (camera && kwCameraGetNearFarClip(camera, &near_clip, &old_far) == 0)
      kwCameraSetNearFarClip(camera, near_clip, far_clip);
  }
}
