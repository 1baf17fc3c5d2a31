// The network game's state: the peers and their remote vehicles, the spawn
// points, the host's settings and clock; the handlers of the game's kinds
// and what the driver, the weapons and the damage code call each frame.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "game/hud/CHudNetplay.h"
#include "game/hud/Hud.h"
#include "game/netgame/Netgame.h"
#include "game/vehicles/PlayerPlacement.h"
#include "game/vehicles/PlayerSetup.h"
#include "game/vehicles/VehicleMove.h"
#include "game/vehicles/Vehicles.h"
#include "game/weapons/Weapons.h"
#include "game/world/Vehicle.h"
#include "game/world/WeaponShared.h"
#include "platform/plat_time.h"
#include "platform/plat_window.h"
#include "qClass/kwCopy.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwWorld.h"
#include "qEffect/qEffAnim.h"
#include "qMath/qMath.h"
#include "qNetwork/qNetwork.h"
#include "qReader/qRdr.h"
#include "qTwoD/TwoDDrawItem.h"
#include "qUtil/qUtlString.h"
#include "qUtil/qUtlTimer.h"
#include "qVideo/qVideo.h"
#include "qWeapon/qWeapon.h"

namespace {

constexpr const char* kCaption = "Vantir Network Error";
// The figures agree on a world unit of about ten metres: 12,000 ft is some 3,657 m and is written
// 365.7.
constexpr float kRingRadius = 1853.1f;  // 10 nautical miles
constexpr float kRespawnHeight = 365.7f;  // 12,000 ft
constexpr float kRespawnSpeed = 25.7f;    // 500 knots
constexpr float kRespawnThrottle = 0.85f;
constexpr float kClockInterval = 30.0f;
constexpr int kRemoteRounds = 2000;
// The least time from a kill that counted to the victim's next life: a
// respawn's, so that one life gives one kill however often it is reported.
constexpr float kRespawnSeconds = 3.0f;
// The two launch words take the place of a weapon's owner pointer in OnWeaponLaunchHook, so an
// owner seen after a launch may be a word and must not be read as a vehicle.
constexpr intptr_t kLocalLaunchWord = 0x1000000;
constexpr int32_t kRemoteLaunchWord = 0x2000000;
// The settings' time limit: a session runs for a minute at least and never
// long enough for the seconds to lose precision.
constexpr int32_t kMinMinutes = 1, kMaxMinutes = 999;
constexpr int32_t kDefaultMinutes = 10;

// The one state all functions here share. It outlives a single mission: StartNetGame and
// FreeNetPeers reset parts of it, while the host's lobby choices stay until SetNetHostSettings
// replaces them.
struct NetGameState {
  // Held by pointer so that a peer's address stays the same when the vector grows; callers keep
  // plain NetPeer pointers until the peer is erased.
  std::vector<std::unique_ptr<NetPeer>> peers;
  std::vector<NetSpawnPoint> spawns;
  NetGameSettings settings;
  // On a client, set when the host's settings arrive; on a host, set when its lobby choices are in
  // use. ApplyNetGameSettings does nothing while it is 0.
  int received = 0;
  // The host's choices from the lobby, kept across its missions.
  NetGameSettings host_choices;
  int has_host_choices = 0;
  int time_up = 0;
  float next_clock_time = 0;
  int warned = 0;
  int last_count = 0;
  // The outgoing state, kept between frames: a shot noted on an odd frame waits here for the send
  // of the next even one.
  NetVehicleState state;
  TwoDDrawItem text_item;
  // Where the mission placed the local aircraft: the respawn without spawn points.
  Vec3 start_position = {0, 0, 0};
  float start_heading = 0;
  // The stores a jet of this mission carries (the most the local one has
  // held): what a remote jet may launch in one life.
  float stores[VEHICLE_WEAPON_SLOTS] = {};
};
NetGameState g;

const uint8_t kTeamColours[8][3] = {{129, 45, 45},  {45, 45, 129},  {45, 129, 45},  {129, 129, 45},
                                    {129, 45, 100}, {102, 129, 45}, {69, 124, 129}, {102, 45, 129}};

void fatal(const char* text) { g_net_game_calls.fatal(kCaption, text, 2); }
// A wait that ends because the host is gone ends nothing more: the flight's
// first frame leaves the lost session for the lobby.
void fatalUnlessLost(const char* text) {
  if (!qNetSessionLost()) fatal(text);
}
void pump() { g_net_game_calls.pump_events(); }
void sleepSecond() { g_net_game_calls.sleep_ms(1000); }
float remaining() { return g_net_game_calls.get_remaining(); }
void setCountdown(float seconds) { g_net_game_calls.set_countdown(seconds); }

// The second test also accepts a machine whose own id is the session's host id. The check for 0
// keeps two ids that are both still unknown from matching.
bool isHost() { return qNetIsHost() || (qNetGetLocalId() != 0 && qNetGetHostId() == qNetGetLocalId()); }
// An unknown host id is 0, so a sender of 0 is refused before the comparison.
bool fromHost(uint32_t sender) { return sender != 0 && sender == qNetGetHostId(); }

const uint8_t* bytesOf(const QNetMessage* m) { return reinterpret_cast<const uint8_t*>(m); }
template <typename T>
bool parse(const QNetMessage* m, T* out) {
  return m && NetRead(bytesOf(m), m->size, out);
}

void broadcast(const std::vector<uint8_t>& bytes) { qNetBroadcast(bytes.data(), static_cast<int>(bytes.size())); }

// Compares addresses and reads nothing through p, so it may be given a launch word or a pointer to
// a vehicle that is gone.
bool vehicleListed(const void* p) {
  for (const CVehicle* v = g_vehicle_list.first; v; v = v->next)
    if (v == p) return true;
  return false;
}

// The group is the player's four data bytes, lowest first: 1, 2, 0, 0 gives 513. The answer 0
// means not known yet, and UpdateNetPeer asks again while a peer's group is 0.
uint32_t teamGroupOf(uint32_t player_id) {
  uint8_t data[4] = {};
  int32_t size = sizeof data;
  if (!qNetGetPlayerData(player_id, data, &size) || size != 4) return 0;
  return static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 | static_cast<uint32_t>(data[2]) << 16 |
         static_cast<uint32_t>(data[3]) << 24;
}

// Red is in the lowest byte, as NetTeamColour packs it: 129 there becomes a tint of about 0.51. A
// colour of 0 stands for no team and leaves the node untouched.
void applyColour(const NetPeer& p) {
  if (!p.node || p.colour == 0) return;
  const Vec3 tint = {static_cast<float>(p.colour & 0xff) / 255.0f, static_cast<float>((p.colour >> 8) & 0xff) / 255.0f,
                     static_cast<float>((p.colour >> 16) & 0xff) / 255.0f};
  kwObject3DSetTint(p.node, &tint, 0.3f);
  kwObject3DSetTintIsSet(p.node, 1);
}

HudScorePlayer scorePlayer(const NetPeer& p) {
  return HudScorePlayer{static_cast<int32_t>(p.id), p.name, p.score, p.colour};
}

void showCount() {
  std::snprintf(g.text_item.text, sizeof g.text_item.text, "net:%d", g.last_count);
}

// Replaces the spawn points and returns their number. The old ones are cleared first, so a file
// that does not open leaves none.
int readSpawnPoints(const char* file) {
  g.spawns.clear();
  QRdrNode* root = qRdrOpen(file, 0);
  if (!root) return 0;
  if (root->type == QRDR_LIST && root->value.list) {
    // A list's first element holds its length with itself counted, so the entries run from 1 to n
    // - 1.
    const int n = root->value.list[0].value.i;
    for (int i = 1; i < n; ++i) {
      const QRdrNode& e = root->value.list[i];
      // A length of 5 is the count itself and four numbers: x, y, z and heading. Other entries are
      // skipped and the rest of the file is still read.
      if (e.type != QRDR_LIST || !e.value.list || e.value.list[0].value.i != 5) continue;
      float v[4];
      bool ok = true;
      for (int k = 0; k < 4; ++k) {
        const QRdrNode& x = e.value.list[k + 1];
        if (x.type == QRDR_FLOAT) v[k] = x.value.f;
        else if (x.type == QRDR_INT) v[k] = static_cast<float>(x.value.i);
        else ok = false;
        // ok is tested first because v[k] was not set when the element is no number. The limit
        // applies to the heading as well as to the position.
        if (ok && (!std::isfinite(v[k]) || std::fabs(v[k]) > kNetWorldLimit)) ok = false;
      }
      if (ok) g.spawns.push_back({v[0], v[1], v[2], v[3]});
    }
  }
  qRdrFree(root);
  return static_cast<int>(g.spawns.size());
}

void copyWeaponSlot(WeaponSlot& to, const WeaponSlot& from) {
  // The remote vehicle's own flash nodes stay: the player's belong to its jet.
  Node* flash = to.flash_node;
  Node* second = to.second_node;
  to = from;
  to.flash_node = flash;
  to.second_node = second;
}

// Makes the slot ready to fire at this moment. FireRemoteWeapon calls it before each remote shot,
// so neither an empty slot nor its waiting time holds back a shot the peer has reported.
void arm(WeaponSlot& s) {
  s.flags |= SLOT_USABLE;
  s.rounds = kRemoteRounds;
  s.next_fire_time = qutl_total_time;
}

bool isCannon(const WeaponSlot& s) { return s.weapon && (WeaponTraitFlags(s.weapon) & WEAPON_CANNON); }

// Keeps the highest count seen per slot, so what the local player has already fired takes nothing
// from a later peer: with 4 rounds at the start and 1 left when someone joins, that jet still gets
// 4.
void noteStores() {
  if (!g_player_vehicle) return;
  for (int i = 0; i < VEHICLE_WEAPON_SLOTS; ++i)
    g.stores[i] = std::max(g.stores[i], g_player_vehicle->weapon_slots[i].rounds);
}

// A remote jet's stores for a new life: its guns as before, every other
// weapon with the rounds a jet of the mission carries.
void loadStores(CVehicle* v) {
  for (int i = 0; i < VEHICLE_WEAPON_SLOTS; ++i) {
    WeaponSlot& s = v->weapon_slots[i];
    if (!s.weapon) continue;
    if (isCannon(s)) {
      arm(s);
      continue;
    }
    s.flags |= SLOT_USABLE;
    s.rounds = g.stores[i];
    // Zero drops any waiting time left from the last life, since OnNetWeaponLaunch refuses a
    // launch before this time.
    s.next_fire_time = 0;
  }
}

void UpdateNetPeer(NetPeer* peer, const NetVehicleState& m);

// Builds the jet for a player whose first state has come in: a copy of the wingman's node tree, a
// vehicle spawned at the reported pose, and weapon slots copied from the player's jet. The peer
// joins the list near the end, so an early return leaves no half-made peer behind.
void CreateNetPeer(uint32_t sender, const NetVehicleState& m) {
  // Only players of the session, and never more than it holds.
  if (!qNetFindPlayer(sender)) return;
  // The local player is in the list too and counts towards the limit; a limit below 1 is taken as
  // 1.
  const int limit = std::max(qNetGetMaxPlayers(), 1);
  if (static_cast<int>(g.peers.size()) >= limit) return;
  Node* source = kwListFindNode(KW_LIST_ALL, "wingman_01");
  Node* copy = source ? kwNodeCopyTree(source, 1, 0) : nullptr;
  if (!copy) {
    HudAddMessage("Failed to create Entity", 5);
    return;
  }
  HudAddMessage("Creating New Entity", 5);
  char node_name[32];
  std::snprintf(node_name, sizeof node_name, "net%u", sender);
  kwNodeSetDescription(copy, node_name);
  auto peer = std::make_unique<NetPeer>();
  peer->id = sender;
  peer->node = copy;
  peer->last_state = m;
  peer->team_group = teamGroupOf(sender);
  peer->team_slot = qNetGetTeamSlot(peer->team_group);
  // A slot still unknown is negative and counts as an enemy, even when the local slot is unknown
  // too and the two are equal.
  const int team = peer->team_slot >= 0 && peer->team_slot == qNetGetLocalTeamSlot() ? TEAM_ALLIED : TEAM_ENEMY;
  Angles angles = {0, 0, 0};
  qMthQuatToAngles(&m.orientation, &angles);
  CVehicle* v = SpawnVehicle("pilotjet", node_name, -1, m.position, angles, team, 0);
  if (!v) {
    // The copy would otherwise stay, and the next state's copy meet its name.
    kwNodeDeleteTree(copy);
    HudAddMessage("Failed to create Entity", 5);
    return;
  }
  v->node = copy;
  v->state = VEHICLE_REMOTE;
  v->node_anim = qEffAnimFind("mpwingman");
  peer->vehicle = v;
  peer->score = 0;
  // The copied tree is the jet's own: it goes when the jet goes.
  v->owns_node = true;
  // Must come before loadStores, which hands out g.stores: the player's jet may hold more now than
  // when last noted.
  noteStores();
  if (g_player_vehicle) {
    for (int i = 0; i < VEHICLE_WEAPON_SLOTS; ++i) copyWeaponSlot(v->weapon_slots[i], g_player_vehicle->weapon_slots[i]);
    // Its guns and stations name the slots as the player's jet does, or its gun fire finds no cannon.
    std::copy(std::begin(g_player_vehicle->loadout), std::end(g_player_vehicle->loadout), std::begin(v->loadout));
  }
  loadStores(v);
  // The copied slots select nothing yet; FireRemoteWeapon and OnNetWeaponLaunch choose the slot
  // for each shot.
  v->current_slot = nullptr;
  if (qNetGetPlayerName(sender, peer->name, sizeof peer->name)) HudAddMessage(peer->name, 5);
  if (copy->parent_count == 0 && g_setup.world) kwWorldAddChild(g_setup.world, copy);
  kwNodeSetActive(copy, 1);
  NetPeer* p = peer.get();
  g.peers.push_back(std::move(peer));
  // The newcomer gets the time left now instead of waiting up to kClockInterval for the next
  // regular clock.
  if (isHost()) SendNetClock();
  p->slot = qNetGetPlayerSlot(p->id);
  p->colour = NetTeamColour(p->team_slot);
  applyColour(*p);
  HudScoreboardAdd(scorePlayer(*p));
  // Applied once the peer is in the list and has its vehicle, so that the first state goes through
  // the same steps as the later ones.
  UpdateNetPeer(p, m);
}

// Takes over a received state. Velocity, health and shots are set at once, while the pose is
// stored as a target that SmoothRemoteVehicle approaches frame by frame.
void UpdateNetPeer(NetPeer* peer, const NetVehicleState& m) {
  peer->last_state = m;
  if (peer->slot < 0) peer->slot = qNetGetPlayerSlot(peer->id);
  // States sent before the victim knew of its death can still show health. With a kill at 100 s,
  // one arriving at 101 s leaves the peer down; from 103 s on, it starts a new life with full
  // stores.
  if (peer->down && m.health > 0 && qutl_total_time - peer->down_time >= kRespawnSeconds) {
    peer->down = false;
    if (peer->vehicle) loadStores(peer->vehicle);
  }
  // The player's data may arrive after the first state, so the group, slot and colour are looked
  // up again until the group is known.
  if (peer->team_group == 0) {
    peer->team_group = teamGroupOf(m.sender);
    peer->team_slot = qNetGetTeamSlot(peer->team_group);
    peer->colour = NetTeamColour(peer->team_slot);
    applyColour(*peer);
  }
  CVehicle* v = peer->vehicle;
  if (!v) return;
  // The end of the animation only sets this flag; the run is stopped here, outside the callback,
  // when the next state comes.
  if (v->net_anim_done) {
    if (v->node_anim) qEffAnimStop(v->node_anim, v->node);
    v->net_anim_done = false;
  }
  v->net_target_position = m.position;
  v->net_target_orientation = m.orientation;
  v->velocity = m.velocity;
  const int32_t frame = static_cast<int32_t>(qVidFrameCounter);
  if (v->net_counter_frame == frame) {
    // A zero never clears a counter set in the same frame.
    if (m.station_fired > 0) v->net_station_fired = m.station_fired;
    if (m.gun_fired > 0) v->net_gun_fired = m.gun_fired;
  } else {
    v->net_station_fired = m.station_fired;
    v->net_gun_fired = m.gun_fired;
    v->net_counter_frame = frame;
  }
  // A target is followed by its position on this machine, not the sender's. When the id has no
  // vehicle here, the last aim point stays.
  if (m.target != 0) {
    const NetPeer* t = FindNetPeer(static_cast<uint32_t>(m.target));
    if (t && t->vehicle) v->net_aim_point = t->vehicle->position;
  } else {
    v->net_aim_point = m.aim_point;
  }
  // Points into the vehicle itself, so the aim follows net_aim_point without being set again and
  // goes when the vehicle goes.
  v->lock_target_position = &v->net_aim_point;
  v->net_gun_direction = m.gun_direction;
  v->health = m.health;
}

// Erasing destroys the NetPeer, so pointers to it end here. The vehicle is not touched;
// OnNetPlayerLeft removes it beforehand.
void unlinkPeer(uint32_t id) {
  auto it = std::find_if(g.peers.begin(), g.peers.end(), [&](auto& p) { return p->id == id; });
  if (it != g.peers.end()) g.peers.erase(it);
}

struct HandlerEntry {
  int16_t kind;
  QNetCallback callback;
};
// The game's kinds in registration order; 10 and 11 with them, or remote
// kills would never score and clients never see the scores.
const HandlerEntry kGameHandlers[] = {{NET_MSG_VEHICLE_STATE, OnNetVehicleState},
                                      {NET_MSG_WEAPON_LAUNCH, OnNetWeaponLaunch},
                                      {NET_MSG_CLOCK, OnNetClock},
                                      {QNET_NOTE_PLAYER_DESTROYED, OnNetPlayerLeft},
                                      {NET_MSG_KILL, OnNetKill},
                                      {NET_MSG_SCORES, OnNetScores}};
// Registered earlier than the game's kinds, by RequestNetGameInfo, because settings are exchanged
// before StartNetGame. ShutdownNetGame removes both tables.
const HandlerEntry kInfoHandlers[] = {{NET_MSG_INFO_REQUEST, OnNetGameInfoRequest},
                                      {NET_MSG_SETTINGS, OnNetGameSettings}};

// user carries the peer's id, not a pointer, so a peer that has left in the meantime is simply not
// found.
void remoteAnimEnded(Animation* animation, void* user) {
  const NetPeer* p = FindNetPeer(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(user)));
  if (p && p->vehicle) OnRemoteAnimDone(animation, p->vehicle, 0);
}

// values[2] is the time limit in minutes: 0 becomes 1 and 5000 becomes 999. It is run wherever
// settings are taken over and once more before the countdown starts.
void clampSettings(NetGameSettings* s) {
  s->values[2] = std::clamp(s->values[2], kMinMinutes, kMaxMinutes);
}

}  // namespace

NetGameCalls g_net_game_calls;

void NetFatal(const char* caption, const char* text, int code) {
  platMessageBox(caption, text, PLAT_MB_OK);
  std::exit(code);
}

// Packs blue, green and red from high to low byte: slot 1, with 45, 45 and 129, gives 0x812D2D. A
// slot outside 0..7 gives 0, which applyColour reads as no colour.
uint32_t NetTeamColour(int slot) {
  if (slot < 0 || slot >= 8) return 0;
  const uint8_t* c = kTeamColours[slot];
  return static_cast<uint32_t>(c[2]) << 16 | static_cast<uint32_t>(c[1]) << 8 | c[0];
}

// Null withdraws the choices, and RequestNetGameInfo then takes the settings from the
// host_settings call.
void SetNetHostSettings(const NetGameSettings* settings) {
  g.has_host_choices = settings ? 1 : 0;
  g.host_choices = settings ? *settings : NetGameSettings{};
}

// Gets the host's settings ahead of the mission. It adds and removes its own handler, so
// RequestNetGameInfo need not have run. Returns 0 on timeout or a lost session and then leaves out
// as it was.
int FetchNetGameSettings(int seconds, NetGameSettings* out) {
  constexpr int kRoundMs = 50, kRoundsPerAsk = 1000 / kRoundMs;
  g.received = 0;
  qNetAddHandler(NET_MSG_SETTINGS, OnNetGameSettings);
  // Receives every 50 ms but asks every 20th round, once a second: 5 seconds make 100 rounds and 5
  // requests.
  for (int round = 0; round < seconds * kRoundsPerAsk && !g.received && !qNetSessionLost(); ++round) {
    // The host answers once its mission's load has begun: ask until then.
    if (round % kRoundsPerAsk == 0) broadcast(NetWrite(NetInfoRequest{qNetGetLocalId()}));
    qNetReceive(-1);
    if (g.received) break;
    pump();
    g_net_game_calls.sleep_ms(kRoundMs);
  }
  qNetRemoveHandler(NET_MSG_SETTINGS, OnNetGameSettings);
  const int got = g.received;
  if (got && out) *out = g.settings;
  // Cleared again, as ApplyNetGameSettings would take a leftover 1 for settings that belong to the
  // coming mission.
  g.received = 0;
  return got;
}

// Adds the settings handlers, then sees that g.settings is filled. A host does so itself and
// returns at once; a client waits up to 180 seconds for the host's answer.
void RequestNetGameInfo() {
  for (const HandlerEntry& h : kInfoHandlers) qNetAddHandler(h.kind, h.callback);
  if (isHost()) {
    // The host's own choices, so that the time limit is never an accidental 0.
    g.settings = NetGameSettings{};
    g.settings.values[2] = kDefaultMinutes;
    if (g.has_host_choices) {
      g.settings = g.host_choices;
      // The options read applies them here too, as on every client.
      g.received = 1;
    } else {
      g_net_game_calls.host_settings(&g.settings);
    }
    clampSettings(&g.settings);
    return;
  }
  if (!WaitNetGameInfo(180)) fatalUnlessLost("Game Info. Timeout (game exiting)");
}

// Sends one request, then receives once a second until the settings are in, the time is over or
// the session is lost. Returns 0 in the last two cases.
int WaitNetGameInfo(int seconds) {
  g.received = 0;
  broadcast(NetWrite(NetInfoRequest{qNetGetLocalId()}));
  for (int i = 0; i < seconds && !qNetSessionLost(); ++i) {
    qNetReceive(-1);
    if (g.received) return 1;
    pump();
    sleepSecond();
  }
  return g.received;
}

namespace {
// Rounds of receive and a second's sleep while the slot is still unknown.
int waitSlot(int seconds, int (*slot)()) {
  for (int i = 0; i < seconds && slot() < 0 && !qNetSessionLost(); ++i) {
    qNetReceive(-1);
    // Asked again right after receiving, so an index that has just come in does not cost another
    // second's sleep.
    if (slot() >= 0) break;
    pump();
    sleepSecond();
  }
  return slot();
}
}  // namespace

int WaitNetPlayerIndex(int seconds) { return waitSlot(seconds, qNetGetLocalSlot); }
int WaitNetTeamIndex(int seconds) { return waitSlot(seconds, qNetGetLocalTeamSlot); }

// Writes the settings into the mission's option fields. A value outside its listed choices leaves
// its field as the mission set it, and a null field is passed over.
void ApplyNetGameSettings(const NetGameOptionFields& f) {
  // A host applies only the choices it made in the lobby (received is set
  // for them alone); its mission's own options stay otherwise.
  if (!g.received) return;
  const int32_t* s = g.settings.values;
  // Casts to the field's own type, so one helper serves integer and float fields.
  auto set = [](auto* field, auto value) {
    if (field) *field = static_cast<std::remove_pointer_t<decltype(field)>>(value);
  };
  if (s[3] >= 0 && s[3] <= 2) set(f.network_value_a, s[3]);
  if (s[4] == 0) set(f.altitude_factor, 5000.0f);
  else if (s[4] == 1) set(f.altitude_factor, 52000.0f);
  if (s[5] == 0 || s[5] == 1) set(f.unlimited_fuel, s[5]);
  // Each choice writes all three weapon fields, so nothing of the mission's own weapon options
  // mixes with it.
  if (s[6] == 0) {
    set(f.guns_only, 1);
    set(f.unlimited_ammo_a, 1);
    set(f.unlimited_ammo_b, 0);
  } else if (s[6] == 1) {
    set(f.guns_only, 0);
    set(f.unlimited_ammo_a, 0);
    set(f.unlimited_ammo_b, 0);
  } else if (s[6] == 2) {
    set(f.guns_only, 0);
    set(f.unlimited_ammo_a, 1);
    set(f.unlimited_ammo_b, 1);
  }
  if (s[7] == 0 || s[7] == 1) set(f.network_value_b, s[7]);
  if (s[8] == 0 || s[8] == 1) set(f.network_flag, s[8]);
  // The setting counts from 0 and the field from 1: 0, 1, 2 become 1, 2, 3.
  if (s[9] >= 0 && s[9] <= 2) set(f.time_of_day, s[9] + 1);
  // This one is inverted: 0 switches the weather on and 1 switches it off.
  if (s[10] == 0) set(f.weather, 1);
  else if (s[10] == 1) set(f.weather, 0);
}

void RegisterNetHandlers() {
  for (const HandlerEntry& h : kGameHandlers) qNetAddHandler(h.kind, h.callback);
  qWepSetPreLaunchHook(OnWeaponLaunchHook);
}

// Turns the loaded mission into a network game: AI vehicles and turrets are put out of play, the
// spawn points read and the local player entered as the first peer. The settings must be in
// g.settings by now, as the countdown is taken from them.
void StartNetGame() {
  CVehicle* local = nullptr;
  for (CVehicle* v = g_vehicle_list.first; v; v = v->next) {
    if (v->state == VEHICLE_LIVE) local = v;
    else if (v->state == VEHICLE_AI) {
      // Detached so that the jet is no longer drawn; the vehicle itself stays in the list, marked
      // dead.
      if (v->node) kwNodeDetach(v->node);
      v->state = VEHICLE_DEAD;
    }
  }
  DisableTurrets();
  readSpawnPoints("net.qrd");
  g.text_item = TwoDDrawItem{};
  g.text_item.kind = QTWOD_ITEM_TEXT;
  g.text_item.x = 320;
  g.text_item.y = 450;
  showCount();
  TwoDDrawItem::Add(&g.text_item);

  auto peer = std::make_unique<NetPeer>();
  peer->vehicle = local;
  peer->node = local ? local->node : nullptr;
  peer->id = qNetGetLocalId();
  qNetGetPlayerName(peer->id, peer->name, sizeof peer->name);
  peer->slot = qNetGetLocalSlot();
  // A host without an index gives up at once, while a client receives for up to 60 seconds. If the
  // session is lost meanwhile, the slot stays negative and the set-up still runs to its end.
  if (peer->slot < 0) {
    if (isHost()) fatal("Host PlayerIndex Failure (game exiting)");
    else if ((peer->slot = WaitNetPlayerIndex(60)) < 0) fatalUnlessLost("Index Assignment Timeout (game exiting)");
  }
  peer->team_slot = qNetGetLocalTeamSlot();
  if (peer->team_slot < 0) {
    if (isHost()) fatal("Host Team Index Failure (game exiting)");
    else if ((peer->team_slot = WaitNetTeamIndex(60)) < 0)
      fatalUnlessLost("Index Assignment Timeout (game exiting)");
  }
  peer->team_group = qNetGetTeamGroup(peer->team_slot);
  peer->score = 0;
  peer->colour = NetTeamColour(peer->team_slot);
  if (local) {
    // The first placement is done as a respawn; PlaceRespawn clears the flag.
    local->net_respawn_pending = true;
    g.start_position = local->position;
    g.start_heading = local->angles.y;
  }
  // The counts of the last mission go first, since noteStores can only raise them.
  std::fill(std::begin(g.stores), std::end(g.stores), 0.0f);
  noteStores();
  applyColour(*peer);
  NetPeer* p = peer.get();
  g.peers.push_back(std::move(peer));
  clampSettings(&g.settings);
  // Minutes to seconds: the default of 10 gives 600.
  setCountdown(static_cast<float>(g.settings.values[2]) * 60.0f);
  g.time_up = 0;
  g.next_clock_time = 0;
  g.warned = 0;
  HudScoreboardAdd(scorePlayer(*p));
}

int ReadNetSpawnPoints(const char* file) { return readSpawnPoints(file); }

// The scoreboard rows go first, while the peers still hold their ids. The vehicles are not
// destroyed here, and the text item is taken off the draw list.
void FreeNetPeers() {
  for (auto& p : g.peers) HudScoreboardRemove(static_cast<int32_t>(p->id));
  g.spawns.clear();
  g.peers.clear();
  TwoDDrawItem::Remove(&g.text_item);
}

// Handlers and the launch hook come out before the network closes. Clearing received keeps this
// session's settings from being applied to a later game.
void ShutdownNetGame() {
  for (const HandlerEntry& h : kGameHandlers) qNetRemoveHandler(h.kind, h.callback);
  for (const HandlerEntry& h : kInfoHandlers) qNetRemoveHandler(h.kind, h.callback);
  qWepSetPreLaunchHook(nullptr);
  g.received = 0;
  qNetShutdown();
}

// Called with the local vehicle each frame; the state goes out every second frame. The clock's
// warning and the end of time are checked on the sending frames too.
int SendVehicleState(CVehicle* v) {
  const int count = qNetGetPlayerCount();
  if (count != g.last_count) {
    g.last_count = count;
    showCount();
  }
  NetVehicleState& s = g.state;
  // Odd frames send nothing but note the shots. Overwriting the counters here also clears what the
  // last even frame sent, so a shot is not sent again two frames later.
  if (qVidFrameCounter & 1) {
    s.gun_fired = v->net_gun_fired;
    s.station_fired = v->net_station_fired;
    // The direction goes with the counter, or the next send fires along an old one.
    if (v->net_gun_fired > 0) s.gun_direction = v->net_gun_direction;
    return 1;
  }
  s.sender = qNetGetLocalId();
  s.position = v->position;
  s.orientation = v->orientation;
  s.velocity = v->velocity;
  s.health = v->health;
  // A zero must not overwrite the counter here, or a shot noted on the odd frame before would be
  // lost.
  if (v->net_gun_fired > 0) {
    s.gun_fired = v->net_gun_fired;
    s.gun_direction = v->net_gun_direction;
  }
  if (const NetPeer* t = FindNetPeerByVehicle(v->locked_target)) s.target = static_cast<int32_t>(t->id);
  if (v->lock_target_position) s.aim_point = *v->lock_target_position;
  const std::vector<uint8_t> bytes = NetWrite(s);
  qNetSend(bytes.data(), static_cast<int>(bytes.size()), 0, 0);
  const float left = remaining();
  if (left < 60 && !g.warned) {
    HudAddMessage("60 Seconds to Go!!", 5);
    g.warned = 1;
  }
  // Less than one frame is left, so the time counts as up now rather than after the countdown has
  // passed 0.
  if (left < qutl_frame_time) g.time_up = 1;
  // The host repeats its clock every kClockInterval seconds, and with each sent state once time is
  // up, so that clients that missed one message still get the end.
  if (isHost() && (qutl_total_time >= g.next_clock_time || g.time_up)) SendNetClock();
  return 1;
}

// There is no separate message for joining: the first state from an unknown sender creates its
// peer. The local player's own states are ignored.
void OnNetVehicleState(uint32_t, const QNetMessage* message) {
  NetVehicleState m;
  if (!parse(message, &m) || m.sender == qNetGetLocalId()) return;
  if (NetPeer* p = FindNetPeer(m.sender)) UpdateNetPeer(p, m);
  else CreateNetPeer(m.sender, m);
}

NetPeer* FindNetPeer(uint32_t id) {
  for (auto& p : g.peers)
    if (p->id == id) return p.get();
  return nullptr;
}

NetPeer* FindNetPeerByVehicle(const CVehicle* v) {
  // Without this test a null vehicle would match the first peer that has none.
  if (!v) return nullptr;
  for (auto& p : g.peers)
    if (p->vehicle == v) return p.get();
  return nullptr;
}

int NetPeerCount() { return static_cast<int>(g.peers.size()); }
NetPeer* NetPeerAt(int i) { return i >= 0 && i < NetPeerCount() ? g.peers[static_cast<size_t>(i)].get() : nullptr; }
int NetSpawnPointCount() { return static_cast<int>(g.spawns.size()); }
// Null outside the list. The pointer holds until the points are read again or freed.
const NetSpawnPoint* NetSpawnPointAt(int i) {
  return i >= 0 && i < NetSpawnPointCount() ? &g.spawns[static_cast<size_t>(i)] : nullptr;
}
const NetGameSettings& NetGameCurrentSettings() { return g.settings; }
int NetGameTimeUp() { return g.time_up; }

// The text belongs to the peer and goes with it; a vehicle without a peer gives an empty name.
const char* GetNetPeerName(CVehicle* v) {
  const NetPeer* p = FindNetPeerByVehicle(v);
  return p ? p->name : "";
}

// Just notes the end for UpdateNetPeer to act on. End codes other than 0 are ignored.
void OnRemoteAnimDone(void*, CVehicle* v, int end_code) {
  if (v && end_code == 0) v->net_anim_done = true;
}

// Moves the jet 35% of the remaining way to the last reported position on each call: a gap of 100
// shrinks to 65, then 42.25. The matrix, node and direction vectors are then rebuilt from the new
// pose.
void SmoothRemoteVehicle(CVehicle* v) {
  if (!v) return;
  v->position = {0.65f * v->position.x + 0.35f * v->net_target_position.x,
                 0.65f * v->position.y + 0.35f * v->net_target_position.y,
                 0.65f * v->position.z + 0.35f * v->net_target_position.z};
  Quaternion q;
  qMthQuatSlerp(&v->orientation, &v->net_target_orientation, 0.65f, &q);
  v->orientation = q;
  qMthQuatToMatrix(&v->orientation, &v->matrix);
  v->matrix.t = v->position;
  if (v->node) kwObject3DSetMatrix(v->node, &v->matrix);
  v->up = {v->matrix.r[1][0], v->matrix.r[1][1], v->matrix.r[1][2]};
  v->forward = {-v->matrix.r[2][0], -v->matrix.r[2][1], -v->matrix.r[2][2]};
  Vec3 flat = {v->forward.x, 0, v->forward.z};
  const float n = std::sqrt(flat.x * flat.x + flat.z * flat.z);
  // A jet pointing straight up or down has no level direction, so it keeps its last one instead of
  // dividing by 0.
  if (n > 0) v->heading_dir = {flat.x / n, 0, flat.z / n};
  v->target_point = qMthTransformPoint(v->matrix, v->target_offset);
  // Remembered so that a run started by the death check can be told from one already going; just
  // the new one gets the end callback.
  Animation* before = v->node_anim_run;
  CheckRemoteVehicleDeath(v);
  // A new death run tells its end by the peer's id: the vehicle may be gone by then.
  if (v->node_anim_run && v->node_anim_run != before)
    if (const NetPeer* p = FindNetPeerByVehicle(v))
      qEffAnimSetEndCallback(v->node_anim_run, remoteAnimEnded, reinterpret_cast<void*>(static_cast<uintptr_t>(p->id)));
  // Comes last, so that a shot starts from the pose of this frame.
  FireRemoteWeapon(v);
}

// Plays the peer's gun shot. The counter is the gun's index plus 1, with 0 for no shot: a 1 looks
// up loadout[0] for the weapon slot to fire. It is cleared afterwards, so one report is used once.
void FireRemoteWeapon(CVehicle* v) {
  if (v->net_gun_fired > 0) {
    const int gun = v->net_gun_fired - 1;
    const int number = gun < VEHICLE_GUNS ? v->loadout[gun] : -1;
    // An empty or unknown loadout entry fires nothing.
    if (number >= 0 && number < VEHICLE_WEAPON_SLOTS) {
      v->current_gun = gun;
      v->current_slot_index = number;
      v->current_slot = &v->weapon_slots[number];
      arm(*v->current_slot);
      v->fire_request = 1;
      UpdateWeapons(v);
    }
    v->net_gun_fired = 0;
  }
  // Station shots are just cleared here, as launches come by their own message and
  // OnNetWeaponLaunch plays them.
  if (v->net_station_fired > 0) v->net_station_fired = 0;
}

// Places a new life. A player alone starts at a spawn point or, without any, above the mission's
// start; with others present it starts on a ring around their middle. Returns 0 and moves nothing
// when v belongs to no peer.
int PlaceRespawn(CVehicle* v) {
  NetPeer* peer = FindNetPeerByVehicle(v);
  if (g.peers.empty() || !peer) return 0;
  Vec3 position;
  Angles angles = {0, 0, 0.1f};
  if (g.peers.size() == 1) {
    if (!g.spawns.empty()) {
      // A slot beyond the list takes its last point.
      const size_t i = std::min<size_t>(peer->slot > 0 ? static_cast<size_t>(peer->slot) : 0, g.spawns.size() - 1);
      NetSpawnPoint& s = g.spawns[i];
      // Written through the reference, so the list's own point takes the respawn height, whatever
      // height the file gave.
      s.y = kRespawnHeight;
      position = {s.x, s.y, s.z};
      angles.y = s.heading * kQMthDegree;
    } else {
      position = {g.start_position.x, kRespawnHeight, g.start_position.z};
      angles.y = g.start_heading;
    }
  } else {
    // The middle is the average x and z of the other peers' vehicles. When none of them has one it
    // stays at 0, 0 and the ring lies around the origin.
    float cx = 0, cz = 0;
    int n = 0;
    for (auto& p : g.peers) {
      if (p.get() == peer || !p->vehicle) continue;
      cx += p->vehicle->position.x;
      cz += p->vehicle->position.z;
      ++n;
    }
    if (n) {
      cx /= static_cast<float>(n);
      cz /= static_cast<float>(n);
    }
    // 0.7854 is an eighth of a turn, so eight slots fill the ring and slot 8 meets slot 0. Slot 2
    // gives 90 degrees: the place is 1853.1 along z from the middle, with a heading of 0.
    const float a = static_cast<float>(peer->slot) * 0.7854f;
    position = {cx + kRingRadius * std::cos(a), kRespawnHeight, cz + kRingRadius * std::sin(a)};
    v->position = position;
    angles.y = 1.5708f - a;
  }
  PlacePlayer(position, angles, kRespawnSpeed, kRespawnThrottle);
  v->net_respawn_pending = false;
  return 1;
}

void NetRespawnLocalPlayer() {
  // Other peers are revived by UpdateNetPeer, but the local player's own states are ignored there,
  // so its flag has to be cleared here or no later kill would count.
  if (NetPeer* self = FindNetPeer(qNetGetLocalId())) self->down = false;
  g_net_game_calls.debug_health();
  if (g_player_vehicle) PlaceRespawn(g_player_vehicle);
}

// Returns 1 for cannons, for the player's launches and for launches being replayed for a peer, and
// 0 for other owners. For the latter two kinds of launch the owner is replaced by a launch word.
int OnWeaponLaunchHook(WeaponDef* weapon, void** owner) {
  if (WeaponTraitFlags(weapon) & WEAPON_CANNON) return 1;
  if (!owner || !*owner) return 0;
  if (*owner == g_player_vehicle) {
    // Tells the others before the owner is overwritten. A missing weapon gives -1, which
    // SendNetWeaponLaunch drops.
    SendNetWeaponLaunch(weapon ? WeaponNumberOf(weapon->key) : -1, 0);
    *owner = reinterpret_cast<void*>(kLocalLaunchWord);
    return 1;
  }
  // A word is no vehicle: only a listed vehicle is read.
  if (vehicleListed(*owner)) {
    const auto* v = static_cast<const CVehicle*>(*owner);
    // Set just for the time of the UpdateWeapons call in OnNetWeaponLaunch, so a remote jet's
    // launch passes here while a received message is being carried out.
    if (v->net_launch_word != 0) {
      *owner = reinterpret_cast<void*>(static_cast<intptr_t>(v->net_launch_word));
      return 1;
    }
  }
  return 0;
}

// Numbers outside the table are dropped unsent; cannon fire does not come this way but travels in
// the vehicle state.
void SendNetWeaponLaunch(int number, int32_t target_word) {
  if (number < 0 || number >= NET_WEAPON_NUMBERS) return;
  broadcast(NetWrite(NetWeaponLaunch{qNetGetLocalId(), static_cast<int16_t>(number), target_word}));
}

// Replays a peer's launch on its jet here: finds the slot holding that weapon number, checks it,
// and runs the weapon update with the launch word set.
void OnNetWeaponLaunch(uint32_t, const QNetMessage* message) {
  NetWeaponLaunch m;
  if (!parse(message, &m) || m.sender == qNetGetLocalId()) return;
  NetPeer* peer = FindNetPeer(m.sender);
  CVehicle* v = peer ? peer->vehicle : nullptr;
  if (!v) return;
  // Only what its jet carries, at the weapon's own rate: a peer's launches
  // never empty the projectile pool.
  WeaponSlot* slot = nullptr;
  for (int i = 0; i < VEHICLE_WEAPON_SLOTS && !slot; ++i)
    if (v->weapon_slots[i].weapon && v->weapon_slots[i].number == m.weapon) {
      slot = &v->weapon_slots[i];
      v->current_slot_index = i;
    }
  // A refused launch is dropped, not kept for later. Cannons are refused as their shots come with
  // the vehicle state.
  if (!slot || isCannon(*slot) || slot->rounds < 1 || qutl_total_time < slot->next_fire_time) return;
  v->current_slot = slot;
  slot->next_fire_time = qutl_total_time + slot->fire_interval;
  // The added bit makes the word nonzero even for a target word of 0, and OnWeaponLaunchHook needs
  // it nonzero to let the launch through.
  v->net_launch_word = m.target_word | kRemoteLaunchWord;
  v->fire_request = 1;
  UpdateWeapons(v);
  v->net_launch_word = 0;
}

// Run on the victim's machine when the local player dies. A null killer, the player itself or a
// vehicle of no peer reports nothing.
void SendNetKill(CVehicle* killer) {
  if (!killer || killer == g_player_vehicle) return;
  const NetPeer* k = FindNetPeerByVehicle(killer);
  if (!k) return;
  const std::vector<uint8_t> bytes = NetWrite(NetKillReport{qNetGetLocalId(), static_cast<int32_t>(k->id)});
  broadcast(bytes);
  std::vector<uint8_t> aligned(bytes);
  // The report is also handled here directly, so the local peer is marked down as on the other
  // machines. Should it arrive a second time, the down flag makes it count for nothing.
  OnNetKill(qNetGetLocalId(), reinterpret_cast<const QNetMessage*>(aligned.data()));
}

// Marks the victim down on each machine that gets the report, while the score is counted on the
// host alone and reaches the clients through OnNetScores.
void OnNetKill(uint32_t sender, const QNetMessage* message) {
  NetKillReport m;
  if (!parse(message, &m)) return;
  // Only the victim tells of its own death, once a life, and never by itself.
  if (m.sender != sender) return;
  NetPeer* victim = FindNetPeer(m.sender);
  NetPeer* killer = FindNetPeer(static_cast<uint32_t>(m.killer));
  if (!victim || !killer || victim == killer || !victim->vehicle || victim->down) return;
  victim->down = true;
  // Starts the wait of kRespawnSeconds during which UpdateNetPeer does not take a state with
  // health for a new life.
  victim->down_time = qutl_total_time;
  victim->vehicle->health = 0;
  if (isHost()) {
    ++killer->score;
    SendNetScores();
  }
}

void SendNetScores() {
  if (!isHost()) return;
  NetScoreTable t;
  t.sender = qNetGetLocalId();
  for (auto& p : g.peers) {
    if (t.count >= NET_SCORES_MAX) break;
    // The message holds 16 bits per score, so 40000 is sent as 32767. Peers beyond NET_SCORES_MAX
    // are left out.
    t.entries[t.count++] = {static_cast<int32_t>(p->id), static_cast<int16_t>(std::min(p->score, 32767))};
  }
  const std::vector<uint8_t> bytes = NetWrite(t);
  broadcast(bytes);
  std::vector<uint8_t> aligned(bytes);
  // The host reads its own table as the clients do, which is what brings its scoreboard up to
  // date.
  OnNetScores(qNetGetLocalId(), reinterpret_cast<const QNetMessage*>(aligned.data()));
}

// The table carries whole scores, not changes, so a lost one is made good by the next. Ids without
// a peer here are skipped.
void OnNetScores(uint32_t sender, const QNetMessage* message) {
  NetScoreTable t;
  if (!fromHost(sender) || !parse(message, &t)) return;
  for (int i = 0; i < t.count; ++i)
    if (NetPeer* p = FindNetPeer(static_cast<uint32_t>(t.entries[i].id))) {
      p->score = t.entries[i].score;
      HudScoreboardUpdate(scorePlayer(*p));
    }
}

// Only a host answers, and to all players at once; a client that already has the settings just
// takes them again.
void OnNetGameInfoRequest(uint32_t, const QNetMessage* message) {
  NetInfoRequest r;
  if (!isHost() || !parse(message, &r)) return;
  broadcast(NetWrite(NetSettingsMessage{qNetGetLocalId(), g.settings}));
}

// A host ignores settings from outside, as its own are the ones that count. The time limit is
// clamped again on arrival.
void OnNetGameSettings(uint32_t sender, const QNetMessage* message) {
  NetSettingsMessage m;
  if (isHost() || !fromHost(sender) || !parse(message, &m)) return;
  g.settings = m.settings;
  clampSettings(&g.settings);
  g.received = 1;
}

// Sends the time left and sets the next regular send, so a clock sent early for a newcomer also
// puts off the next one.
void SendNetClock() {
  if (!isHost()) return;
  broadcast(NetWrite(NetClockMessage{qNetGetLocalId(), remaining(), g.time_up ? 1 : 0}));
  g.next_clock_time = qutl_total_time + kClockInterval;
}

void OnNetClock(uint32_t sender, const QNetMessage* message) {
  NetClockMessage m;
  if (!fromHost(sender) || !parse(message, &m)) return;
  // Held to 0..59,940 seconds. The message's time-up flag is not used here: each client sets its
  // own in SendVehicleState once the countdown has run down.
  setCountdown(std::clamp(m.seconds, 0.0f, static_cast<float>(kMaxMinutes) * 60.0f));
}

// Removes a departed player in a fixed order: scoreboard row, explosion, animation, vehicle, peer.
// The animation is stopped while its node still exists, since the node goes with the vehicle, and
// the peer goes last because v is reached through it.
void OnNetPlayerLeft(uint32_t id, const QNetMessage*) {
  if (id == qNetGetLocalId()) return;
  NetPeer* p = FindNetPeer(id);
  if (!p) return;
  HudScoreboardRemove(static_cast<int32_t>(id));
  if (CVehicle* v = p->vehicle) {
    ExplodeVehicle(v);
    // Nothing of a player who left stays: its jet and its copied tree go
    // now, so joins and leaves never grow the vehicle list.
    if (v->node_anim_run) qEffAnimStop(v->node_anim_run, v->node);
    v->node_anim_run = nullptr;
    DestroyVehicle(v);
  }
  unlinkPeer(id);
}
