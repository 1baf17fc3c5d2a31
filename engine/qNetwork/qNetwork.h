// The network layer: sessions, teams (groups), remote players, the slot
// tables the host hands out, and the registry of message handlers. Its state
// is one context; the qNet calls work on the current one, so that several
// peers can live in one process.
#pragma once
#include <cstdint>

class PlatNetTransport;
struct QNetContext;

// The message header every message begins with (little-endian on the wire).
struct QNetMessage {
  int16_t kind;
  int16_t size;  // bytes, the header's 8 included
  int32_t sender;
};
enum : int {
  QNET_HEADER_SIZE = 8,
  QNET_MSG_PLAYER_SLOTS = 1,
  QNET_MSG_TEAM_SLOTS = 2,
  QNET_NOTE_PLAYER_CREATED = 3,  // kinds 3 to 7 are made locally, never sent
  QNET_NOTE_PLAYER_DESTROYED = 4,
  QNET_NOTE_GROUP_DESTROYED = 5,
  QNET_NOTE_DATA_SET = 6,
  QNET_NOTE_NAME_SET = 7,
  QNET_MSG_GAME = 8  // the game's kinds start here
};
// Both slot tables have 32 entries: the host never hands out more, and a
// received table of more entries is dropped.
enum : int { QNET_SLOTS = 32, QNET_NAME_SIZE = 80, QNET_MAX_MESSAGE = 32767 };

struct QNetGroup {
  char name[QNET_NAME_SIZE];
  uint32_t id;
  int32_t slot;  // -1 while unassigned
};

struct QNetPlayer {
  uint32_t id;
  char short_name[QNET_NAME_SIZE];
  char long_name[QNET_NAME_SIZE];
  QNetGroup* team;  // null until the player's team data names one
  int32_t slot;     // -1 while unassigned
  uint8_t data[4];  // remote data: the team's group id
  int32_t data_size;
};

// A session's description lists at most this many teams and players: a
// session never holds more players.
enum : int { QNET_LISTED = 8 };
struct QNetSession {
  uint8_t instance[16];
  char name[QNET_NAME_SIZE];
  int32_t max_players;
  int32_t current_players;
  char address[64];  // where to join it, "host:port"
  // The host's roster when the session answered.
  int32_t group_count;
  QNetGroup groups[QNET_LISTED];
  int32_t listed_players;
  char players[QNET_LISTED][QNET_NAME_SIZE];
};

// A way to reach sessions. This transport has one, the local network.
struct QNetConnection {
  const char* name;
};

using QNetCallback = void (*)(uint32_t sender, const QNetMessage* message);
struct QNetHandler {
  int16_t kind;
  QNetCallback callback;
};

// Contexts. A fresh context has no session; the program uses the default
// one, tests make one per peer and switch between them.
QNetContext* qNetCreateContext();
void qNetDestroyContext(QNetContext* context);
// Makes `context` current (null: the default one); returns the previous one.
QNetContext* qNetUseContext(QNetContext* context);
QNetContext* qNetCurrentContext();

// The connections: their number and each by its index (null outside).
int qNetEnumConnections();
const QNetConnection* qNetGetConnection(int index);
// Sessions are looked for and made through this connection from now: 1, or
// 0 for one that is not in the list.
int qNetSelectConnection(const QNetConnection* connection);
const QNetConnection* qNetSelectedConnection();

// The connect step: takes a joined transport (the context owns it from now),
// creates the local player's record, sets the connected and in-session
// flags and registers the handlers of kinds 1 and 2. Whatever an earlier
// session left (players, groups, slots, the host flag) is cleared first.
// 1 on success.
int qNetConnect(PlatNetTransport* transport, const char* player_name);
// The application id that sessions are created and looked for with.
extern const uint8_t QNET_APPLICATION[16];
// Leaves the session (the transport is closed), clears the flags and
// removes the layer's own handlers.
void qNetShutdown();
// 1 once the transport told of the host's loss (the box was shown).
int qNetSessionLost();
// Opens a session on ENet as its host (2 to 8 players, the settings'
// ports) and connects this context to it. 1 on success.
int qNetHostSession(const char* session_name, int max_players, const char* player_name, uint16_t session_port,
                    uint16_t discovery_port);
// Where sessions are looked for: the discovery port, addresses queried
// beside the broadcast address, and how long answers are collected. A time
// of 0 never waits: each enumeration lists the answers to the one before.
void qNetSetDiscovery(uint16_t port, const char* const* addresses, int count, uint32_t time_ms);
// Looks for sessions of this application: their number (0 when none
// answered). The list stays until the next call.
int qNetEnumSessions();
// Joins the n-th enumerated session, waiting a bounded time for the host's
// welcome (the window's messages dispatched meanwhile; a closing window
// ends the wait), and connects this context to it. 1 on success.
int qNetJoinSession(int index, const char* player_name);
const char* qNetSessionName(int index);
void qNetSessionPlayers(int index, int32_t* current, int32_t* maximum);
// The i-th player name the n-th enumerated session listed; null outside.
const char* qNetSessionPlayerName(int index, int i);

// Groups: made by the host of the session, learnt by every peer.
int qNetCreateGroup(const char* name);
int qNetJoinGroup(uint32_t group_id);
// index >= 0: the groups the n-th enumerated session listed become the group
// list; below 0: the current session's groups, the list as it is.
int qNetEnumGroups(int index);
void qNetClearGroups();
int qNetFirstGroup(uint32_t* group_id, const char** name);
int qNetNextGroup(uint32_t* group_id, const char** name);
QNetGroup* qNetFindGroup(uint32_t group_id);

// Players and slots.
QNetPlayer* qNetFindPlayer(uint32_t player_id);
int qNetGetPlayerName(uint32_t player_id, char* buffer, int length);
int qNetGetPlayerData(uint32_t player_id, void* buffer, int32_t* size);
int qNetSetLocalData(const void* data, int32_t size);
int qNetGetPlayerCount();
int qNetGetRemoteCount();
uint32_t qNetGetLocalId();
int qNetGetLocalSlot();
int qNetGetLocalTeamSlot();
int qNetGetPlayerSlot(uint32_t player_id);
int qNetGetTeamSlot(uint32_t group_id);
uint32_t qNetGetTeamGroup(int slot);
int qNetIsHost();
// The session's host as the transport names it (0 without a session), and
// the most players the session holds.
uint32_t qNetGetHostId();
int qNetGetMaxPlayers();
int qNetInSession();
// -1 when every slot is taken (0 is a real slot): "session full".
int qNetAllocPlayerSlot();
int qNetAllocGroupSlot(uint32_t group_id);
void qNetRemovePlayer(uint32_t player_id);
void qNetFreeGroupSlot(uint32_t group_id);
void qNetSendPlayerSlots(uint32_t player_id);
void qNetSendGroupSlots(uint32_t group_id);

// Messages. Sends are reported on failure and otherwise ignored (0).
int qNetSend(const void* message, int size, int guaranteed, uint32_t to_player);
int qNetBroadcast(const void* message, int size);
int qNetBroadcastMsg(const QNetMessage* message);
// Once per pass of the main loop (max -1) and in the loading screen's
// progress step: handles up to `max` pending messages (no limit when
// max <= 0); the number handled, 0 at once without a session. Every message
// is checked before a handler sees it; what fails is dropped and counted.
int qNetReceive(int max);
int qNetDroppedCount();
QNetHandler* qNetAddHandler(int16_t kind, QNetCallback callback);
int qNetRemoveHandler(int16_t kind, QNetCallback callback);
void qNetDispatch(uint32_t sender, const QNetMessage* message);

// The check of one received message: 1 when a handler may see it.
// `stamped` is the sender the transport vouches for.
int qNetValidate(uint32_t stamped, const uint8_t* bytes, int size);

// Diagnostics.
int qNetCheck(int32_t result, const char* source_file, int line);
const char* qNetErrorName(int32_t code);
