// The network game: the host's settings and clock, one remote vehicle per
// other player moved towards the states it sends, launches repeated on the
// remote vehicles, kills reported and the host's scores. Every call runs on
// the main thread (the handlers inside qNetReceive) and does nothing outside
// a network game.
#pragma once
#include <cstdint>

#include "game/netgame/NetMessages.h"

struct CVehicle;
struct Node;
struct WeaponDef;

// The options record's fields the host's settings set, as the mission hands
// them over (any may be null: not applied).
struct NetGameOptionFields {
  int32_t* network_value_a = nullptr;
  float* altitude_factor = nullptr;
  uint8_t* unlimited_fuel = nullptr;
  uint8_t* guns_only = nullptr;
  uint8_t* unlimited_ammo_a = nullptr;
  uint8_t* unlimited_ammo_b = nullptr;
  int32_t* network_value_b = nullptr;
  uint8_t* network_flag = nullptr;
  int32_t* time_of_day = nullptr;
  uint8_t* weather = nullptr;
};

// What the network game needs of the rooms above it and of the platform,
// filled at start by the program's links (tests keep the fatal box and the
// waits from ending or stalling them).
struct NetGameCalls {
  void (*set_countdown)(float seconds);
  float (*get_remaining)();
  // The host's own choices (index 2 the time limit in minutes).
  void (*host_settings)(NetGameSettings* out);
  // The console's "health" command.
  void (*debug_health)();
  // A fatal box: shown, then the program ends with the code.
  void (*fatal)(const char* caption, const char* text, int code);
  // One pass of the window's events while a wait holds the load.
  void (*pump_events)();
  void (*sleep_ms)(int ms);
};
extern NetGameCalls g_net_game_calls;
// The program's fatal box: shown, then the program ends with the code.
void NetFatal(const char* caption, const char* text, int code);

struct NetPeer {
  uint32_t id = 0;
  uint32_t team_group = 0;
  NetVehicleState last_state;
  Node* node = nullptr;
  CVehicle* vehicle = nullptr;
  char name[64] = {};
  int32_t slot = -1;
  int32_t team_slot = -1;
  int32_t score = 0;
  uint32_t colour = 0;  // red low byte, then green, then blue
  // Its life ended with a kill that counted; the next begins with its own
  // state of a living jet, a respawn's time later.
  bool down = false;
  float down_time = 0;
};
struct NetSpawnPoint {
  float x = 0, y = 0, z = 0, heading = 0;  // heading in degrees
};

// What the settings' indexes 0 and 1 hold: the theatre and the mission
// every player of the session loads.
enum : int { NET_SETTING_THEATRE = 0, NET_SETTING_MISSION = 1, NET_SETTING_MINUTES = 2 };

// The host's own choices from the game-creation dialog (null: none, the
// mission's options then give them). With choices the host plays by them
// too, as every client does.
void SetNetHostSettings(const NetGameSettings* settings);
// A client before it loads anything: asks the host for its settings again
// every second and takes the first answer; 0 when none came within the
// seconds or the session was lost.
int FetchNetGameSettings(int seconds, NetGameSettings* out);

// The mission's load, options and unload.
void RequestNetGameInfo();
// The host's settings received so far go into the options record.
void ApplyNetGameSettings(const NetGameOptionFields& fields);
void RegisterNetHandlers();
void StartNetGame();
// "net.qrd" (or that file) into the spawn points, in file order; a missing
// file leaves none. Entries that are not four finite numbers in the world
// are skipped. The number read.
int ReadNetSpawnPoints(const char* file);
void FreeNetPeers();
void ShutdownNetGame();

// Waits of the load: rounds of one second each.
int WaitNetPlayerIndex(int seconds);
int WaitNetTeamIndex(int seconds);
int WaitNetGameInfo(int seconds);

// The driver's, the damage code's and the weapons' calls.
int SendVehicleState(CVehicle* aircraft);
void SmoothRemoteVehicle(CVehicle* vehicle);
void FireRemoteWeapon(CVehicle* vehicle);
int PlaceRespawn(CVehicle* vehicle);
void NetRespawnLocalPlayer();
int OnWeaponLaunchHook(WeaponDef* weapon, void** owner_word);
void SendNetWeaponLaunch(int weapon_number, int32_t target_word);
void SendNetKill(CVehicle* killer);
void SendNetScores();
void SendNetClock();
const char* GetNetPeerName(CVehicle* vehicle);
void OnRemoteAnimDone(void* animation, CVehicle* vehicle, int end_code);

// The peers, the spawn points and the settings.
NetPeer* FindNetPeer(uint32_t player_id);
NetPeer* FindNetPeerByVehicle(const CVehicle* vehicle);
int NetPeerCount();
NetPeer* NetPeerAt(int index);  // creation order, the local peer first
int NetSpawnPointCount();
const NetSpawnPoint* NetSpawnPointAt(int index);
const NetGameSettings& NetGameCurrentSettings();
int NetGameTimeUp();

// The handlers, as qNetReceive calls them.
void OnNetVehicleState(uint32_t sender, const struct QNetMessage* message);
void OnNetWeaponLaunch(uint32_t sender, const struct QNetMessage* message);
void OnNetKill(uint32_t sender, const struct QNetMessage* message);
void OnNetScores(uint32_t sender, const struct QNetMessage* message);
void OnNetGameInfoRequest(uint32_t sender, const struct QNetMessage* message);
void OnNetGameSettings(uint32_t sender, const struct QNetMessage* message);
void OnNetClock(uint32_t sender, const struct QNetMessage* message);
void OnNetPlayerLeft(uint32_t player_id, const struct QNetMessage* message);

// Team colours by team slot; 0 (no tint) outside 0..7.
uint32_t NetTeamColour(int team_slot);
