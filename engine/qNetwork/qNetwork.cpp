// The layer's state as one context, the check every received message passes,
// the receive loop with its notices, the handler registry and the slots.
#include "qNetwork/qNetwork.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <list>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/plat_net.h"
#include "platform/plat_window.h"
#include "qError/qError.h"
#include "qUtil/qUtlBytes.h"
#include "qUtil/qUtlString.h"

// Keeps one peer's view of a network session and moves messages between a transport and registered
// handlers. Sessions are found by discovery, then hosted or joined; both ways end in qNetConnect,
// which resets the records and takes over the transport. From then on qNetReceive must be called
// regularly: it polls events, updates players and groups, checks peer messages and dispatches
// them. The host hands out player and team slots and broadcasts them as whole tables, which
// clients apply through two built-in handlers. All state lives in the current context, which can
// be swapped.
struct QNetContext {
  std::unique_ptr<PlatNetTransport> transport;
  int connected = 0, in_session = 0, is_host = 0, session_lost = 0;
  QNetSession session{};
  int has_session = 0;
  // Kept apart from players, which holds remote peers only; lookups that should cover both go
  // through findPlayerOrLocal.
  std::unique_ptr<QNetPlayer> local;
  std::vector<QNetSession> sessions;
  // 0 means discovery is not set up, and qNetEnumSessions then finds nothing.
  uint16_t discovery_port = 0;
  std::vector<std::string> discovery_addresses;
  uint32_t discovery_ms = 1000;
  // With a time of 0: the socket that keeps asking between enumerations.
  std::unique_ptr<PlatNetDiscovery> discovery;
  // Records are held by pointer: a player's team points into the group list.
  std::vector<std::unique_ptr<QNetGroup>> groups;
  // An index, not an iterator, so groups added during a walk with qNetNextGroup do not invalidate
  // it.
  size_t group_cursor = 0;
  std::vector<std::unique_ptr<QNetPlayer>> players;
  // Counts the local player too, hence the start at 1: with two remote players it is 3 while
  // players.size() is 2.
  int player_count = 1;
  // A flag per slot, 0 for free and 1 for taken; the owner is found only through the player
  // records.
  int32_t player_slots[QNET_SLOTS] = {};
  // Unlike player_slots this holds the owning group's id, with 0 for free, so no group may have
  // the id 0.
  uint32_t team_slots[QNET_SLOTS] = {};
  // A list: the record qNetAddHandler returns stays where it is.
  std::list<QNetHandler> handlers;
  // Never grows past the largest message: a peer's size field is not trusted.
  std::vector<uint8_t> buffer;
  // Counts refused system events as well as refused messages, and is not reset by qNetConnect.
  int dropped = 0;
  const QNetConnection* connection = nullptr;
};

namespace {

// Built on first use, so callers that never create a context still have one.
QNetContext& defaultContext() {
  static QNetContext context;
  return context;
}
QNetContext* current = nullptr;
// Looked up afresh at each call, so a switch by qNetUseContext takes effect at once for code that
// does not already hold a reference.
QNetContext& C() { return current ? *current : defaultContext(); }

bool validSlot(int32_t slot) { return slot >= 0 && slot < QNET_SLOTS; }

void dropped() { ++C().dropped; }

void onPlayerSlots(uint32_t, const QNetMessage* message);
void onGroupSlots(uint32_t, const QNetMessage* message);

// The local player is not in the players list, so slot tables and name queries that may mention it
// have to check it first.
QNetPlayer* findPlayerOrLocal(uint32_t id) {
  if (C().local && C().local->id == id) return C().local.get();
  return qNetFindPlayer(id);
}

// Team data names a known group by its 4-byte id.
QNetGroup* teamOf(const std::vector<uint8_t>& data) {
  if (data.size() != PLAT_NET_TEAM_DATA) return nullptr;
  QUtlByteReader in(data.data(), data.size());
  const uint32_t group = in.get_u32();
  // Gives null both for id 0 and for an id not yet announced, so a group must be created here
  // before team data can refer to it.
  return group ? qNetFindGroup(group) : nullptr;
}

// Copies without a bound of its own. Both callers pass either empty data or data that teamOf
// accepted, which is exactly PLAT_NET_TEAM_DATA bytes long.
void setData(QNetPlayer* p, const std::vector<uint8_t>& data, QNetGroup* team) {
  if (!data.empty()) std::memcpy(p->data, data.data(), data.size());
  p->data_size = static_cast<int32_t>(data.size());
  p->team = team;
}

// Builds a message of a header alone, with 0 in its sender field; the player or group concerned
// travels as the callback's first argument instead.
void dispatchNotice(int kind, uint32_t about) {
  const QNetMessage notice{static_cast<int16_t>(kind), QNET_HEADER_SIZE, 0};
  qNetDispatch(about, &notice);
}

// A system event from the transport; 1 when it counted as a message.
int handleSystem(PlatNetEvent& e) {
  QNetContext& c = C();
  switch (e.type) {
    case PlatNetEventType::PLAYER_CREATED: {
      QNetGroup* team = teamOf(e.data);
      // Refuses id 0, an id already known (the local one included), a bad name, and data that
      // names no known group. Empty data is fine and means the player has no team yet.
      if (e.id == 0 || findPlayerOrLocal(e.id) || !platNetNameValid(e.name) || (!e.data.empty() && !team)) {
        dropped();
        return 0;
      }
      auto p = std::make_unique<QNetPlayer>();
      p->id = e.id;
      qUtlStringCopy(p->short_name, e.name.c_str(), QNET_NAME_SIZE);
      qUtlStringCopy(p->long_name, e.name.c_str(), QNET_NAME_SIZE);
      // -1 marks a player without a slot; qNetSendPlayerSlots allocates one only for this value.
      p->slot = -1;
      setData(p.get(), e.data, team);
      c.players.push_back(std::move(p));
      ++c.player_count;
      dispatchNotice(QNET_NOTE_PLAYER_CREATED, e.id);
      // Comes after the notice, so handlers of the notice see the new record while its slot is
      // still -1.
      if (c.is_host) qNetSendPlayerSlots(e.id);
      return 1;
    }
    case PlatNetEventType::GROUP_CREATED:
      // The list a host hands out is bounded; more is no session's.
      if (e.id == 0 || !platNetNameValid(e.name) ||
          (!qNetFindGroup(e.id) && c.groups.size() >= static_cast<size_t>(PLAT_NET_MAX_GROUPS))) {
        dropped();
        return 0;
      }
      // A repeated announcement keeps the existing record, since players' team pointers may refer
      // to it, but still lets the host send its table again.
      if (!qNetFindGroup(e.id)) {
        auto g = std::make_unique<QNetGroup>();
        qUtlStringCopy(g->name, e.name.c_str(), QNET_NAME_SIZE);
        g->id = e.id;
        g->slot = -1;
        c.groups.push_back(std::move(g));
      }
      if (c.is_host) qNetSendGroupSlots(e.id);
      return 1;
    case PlatNetEventType::PLAYER_DESTROYED:
      if (!qNetFindPlayer(e.id)) {
        dropped();
        return 0;
      }
      // The notice goes first, so that its handlers still find the record.
      dispatchNotice(QNET_NOTE_PLAYER_DESTROYED, e.id);
      qNetRemovePlayer(e.id);
      // Undoes the increment made at creation; the lookup above ensures it happens once per known
      // player.
      --c.player_count;
      return 1;
    case PlatNetEventType::GROUP_DESTROYED:
      if (!qNetFindGroup(e.id)) {
        dropped();
        return 0;
      }
      dispatchNotice(QNET_NOTE_GROUP_DESTROYED, e.id);
      qNetFreeGroupSlot(e.id);
      return 1;
    case PlatNetEventType::ADD_TO_GROUP:
      // The id is taken as the group's. A group still without a slot gets one here, and the table
      // goes out again.
      if (c.is_host) qNetSendGroupSlots(e.id);
      return 1;
    case PlatNetEventType::DELETE_FROM_GROUP:
      return 1;
    case PlatNetEventType::SESSION_LOST:
      // Only the flag changes: the transport stays in place until qNetShutdown or the next
      // qNetConnect, and the caller learns of the loss through qNetSessionLost.
      c.session_lost = 1;
      platMessageBox("Kelvo Network Error", "Network Session Has Been Lost!", PLAT_MB_OK);
      return 1;
    case PlatNetEventType::HOST:
      // The one place that sets the host flag. Hosting a session is therefore not enough:
      // qNetReceive must run and take this event before slots are handed out.
      c.is_host = 1;
      // The host takes its own slot first: clients learn it from the table.
      if (c.local && c.local->slot < 0) c.local->slot = qNetAllocPlayerSlot();
      return 1;
    case PlatNetEventType::DATA_SET: {
      // Searches remote players only; the local player's data is written directly by
      // qNetSetLocalData.
      QNetPlayer* p = qNetFindPlayer(e.id);
      QNetGroup* team = teamOf(e.data);
      if (!p || !team) {
        dropped();
        return 0;
      }
      setData(p, e.data, team);
      dispatchNotice(QNET_NOTE_DATA_SET, e.id);
      return 1;
    }
    case PlatNetEventType::NAME_SET: {
      QNetPlayer* p = qNetFindPlayer(e.id);
      if (!p || !platNetNameValid(e.name)) {
        dropped();
        return 0;
      }
      qUtlStringCopy(p->short_name, e.name.c_str(), QNET_NAME_SIZE);
      qUtlStringCopy(p->long_name, e.name.c_str(), QNET_NAME_SIZE);
      dispatchNotice(QNET_NOTE_NAME_SET, e.id);
      return 1;
    }
    case PlatNetEventType::DATA:
      break;
  }
  return 0;
}

// Broadcasts a header, an entry count and then one id and slot pair per entry. The layout has to
// match what qNetValidate checks and forEachEntry reads.
void putSlotTable(int kind, const std::vector<std::pair<uint32_t, int32_t>>& entries) {
  QUtlByteWriter out;
  const int n = std::min<int>(static_cast<int>(entries.size()), QNET_SLOTS);
  out.put_i16(static_cast<int16_t>(kind));
  // The header and the count take 12 bytes and each entry 8, so two entries give 28. The receiver
  // refuses the table if this differs from the real length.
  out.put_i16(static_cast<int16_t>(8 * n + 12));
  out.put_u32(qNetGetLocalId());
  out.put_i32(n);
  for (int i = 0; i < n; ++i) {
    out.put_u32(entries[i].first);
    out.put_i32(entries[i].second);
  }
  qNetBroadcast(out.bytes().data(), static_cast<int>(out.size()));
}

// Entries of a table that passed qNetValidate.
template <typename F>
void forEachEntry(const QNetMessage* message, F f) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(message);
  // Reads start behind the header and rely on the declared size and the count having been checked,
  // since nothing is tested again here.
  QUtlByteReader in(bytes + QNET_HEADER_SIZE, static_cast<size_t>(message->size) - QNET_HEADER_SIZE);
  const int32_t n = in.get_i32();
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t id = in.get_u32();
    const int32_t slot = in.get_i32();
    f(id, slot);
  }
}

void onPlayerSlots(uint32_t, const QNetMessage* message) {
  forEachEntry(message, [](uint32_t id, int32_t slot) {
    if (QNetPlayer* p = findPlayerOrLocal(id)) {
      p->slot = slot;
      // Marking the slot taken on clients too means that a client which later becomes host does
      // not hand out a slot already in use.
      if (validSlot(slot)) C().player_slots[slot] = 1;
    }
  });
}

void onGroupSlots(uint32_t, const QNetMessage* message) {
  forEachEntry(message, [](uint32_t id, int32_t slot) {
    if (QNetGroup* g = qNetFindGroup(id)) {
      g->slot = slot;
      // Stores the id rather than a flag, which is what lets qNetGetTeamSlot and qNetGetTeamGroup
      // translate in both directions.
      if (validSlot(slot)) C().team_slots[slot] = id;
    }
  });
}

}  // namespace

QNetContext* qNetCreateContext() { return new QNetContext(); }

// Takes only contexts made by qNetCreateContext. qNetCurrentContext may return the static default,
// which must not be deleted. If the context is in use, the default one takes over.
void qNetDestroyContext(QNetContext* context) {
  if (current == context) current = nullptr;
  delete context;
}

QNetContext* qNetCurrentContext() { return &C(); }

// Null selects the default context. The return value is never null, so passing it back later
// restores the earlier state even if that was the default.
QNetContext* qNetUseContext(QNetContext* context) {
  QNetContext* previous = &C();
  current = context;
  return previous;
}

const QNetConnection kConnections[] = {{"Local Area Network (UDP)"}};

int qNetEnumConnections() { return static_cast<int>(std::size(kConnections)); }

const QNetConnection* qNetGetConnection(int index) {
  return index >= 0 && index < qNetEnumConnections() ? &kConnections[index] : nullptr;
}

// Compares addresses, not names, so only a pointer obtained from qNetGetConnection is accepted; a
// copy of the record is refused.
int qNetSelectConnection(const QNetConnection* connection) {
  for (const QNetConnection& k : kConnections)
    if (connection == &k) {
      C().connection = connection;
      return 1;
    }
  return 0;
}

const QNetConnection* qNetSelectedConnection() { return C().connection; }

// Owns the transport from the reset below on. If it returns 0 because the name is null, the
// transport still belongs to the caller, which is why the host and join paths check the name
// before they release theirs.
int qNetConnect(PlatNetTransport* transport, const char* player_name) {
  QNetContext& c = C();
  if (!transport || !player_name) return 0;
  // A new session starts from nothing: an earlier one's players would pass
  // the message check, its slots stay taken and its host flag would stay.
  c.players.clear();
  c.groups.clear();
  c.group_cursor = 0;
  c.player_count = 1;
  std::fill(std::begin(c.player_slots), std::end(c.player_slots), 0);
  std::fill(std::begin(c.team_slots), std::end(c.team_slots), 0u);
  c.is_host = 0;
  c.transport.reset(transport);
  // Refers into the new transport, so the values are copied into the session record rather than
  // kept by reference.
  const PlatNetSessionDesc& desc = transport->session();
  c.session = QNetSession{};
  std::memcpy(c.session.instance, desc.instance, sizeof c.session.instance);
  qUtlStringCopy(c.session.name, desc.name.c_str(), QNET_NAME_SIZE);
  c.session.max_players = desc.max_players;
  c.session.current_players = desc.current_players;
  c.has_session = 1;
  c.local = std::make_unique<QNetPlayer>();
  c.local->id = transport->localId();
  qUtlStringCopy(c.local->short_name, player_name, QNET_NAME_SIZE);
  qUtlStringCopy(c.local->long_name, player_name, QNET_NAME_SIZE);
  // No slot yet: the host takes one at its HOST event, a client gets one from the host's table.
  c.local->slot = -1;
  c.connected = c.in_session = 1;
  c.session_lost = 0;
  // Registered like any other handler, so slot tables take the ordinary receive path. qNetShutdown
  // removes the same two pairs.
  qNetAddHandler(QNET_MSG_PLAYER_SLOTS, onPlayerSlots);
  qNetAddHandler(QNET_MSG_TEAM_SLOTS, onGroupSlots);
  return 1;
}

// Ends the traffic but leaves the player, group and session records readable; the next qNetConnect
// clears them.
void qNetShutdown() {
  QNetContext& c = C();
  c.transport.reset();
  c.connected = c.in_session = 0;
  qNetRemoveHandler(QNET_MSG_PLAYER_SLOTS, onPlayerSlots);
  qNetRemoveHandler(QNET_MSG_TEAM_SLOTS, onGroupSlots);
}

int qNetSessionLost() { return C().session_lost; }

const uint8_t QNET_APPLICATION[16] = {'K', 'e', 'l', 'v', 'o', ' ', 'c', 'a', 'r', 'r', 'i', 'e', 'r', ' ', '1', 0};

// A joiner waits this long for the host's welcome; then also the silence
// after which the host counts as gone.
constexpr uint32_t kJoinTimeoutMs = 5000;

int qNetHostSession(const char* session_name, int max_players, const char* player_name, uint16_t session_port,
                    uint16_t discovery_port) {
  if (!session_name || !player_name) return 0;
  PlatNetHostOptions o;
  o.session_name = session_name;
  o.max_players = max_players;
  std::memcpy(o.application, QNET_APPLICATION, 16);
  o.player_name = player_name;
  o.session_port = session_port;
  o.discovery_port = discovery_port;
  o.timeout_ms = kJoinTimeoutMs;
  int32_t r = DP_OK;
  std::unique_ptr<PlatNetEnetTransport> t = platNetHostSession(o, &r);
  // A missing transport counts as failure even when the result says DP_OK, in which case nothing
  // is reported.
  if (!qNetCheck(r, __FILE__, __LINE__) || !t) return 0;
  return qNetConnect(t.release(), player_name);
}

// Copies the address strings, so the caller's array need not outlive the call. Null entries are
// skipped, and a null array leaves the list empty. A time of 0 selects the mode that does not wait
// for answers.
void qNetSetDiscovery(uint16_t port, const char* const* addresses, int count, uint32_t time_ms) {
  QNetContext& c = C();
  c.discovery_port = port;
  c.discovery_addresses.clear();
  for (int i = 0; i < count && addresses; ++i)
    if (addresses[i]) c.discovery_addresses.emplace_back(addresses[i]);
  c.discovery_ms = time_ms;
}

namespace {
// The answers of one round: collected for the time set, or, with none, the
// answers to the last round's query, and the next query sent.
std::vector<PlatNetSessionDesc> discoverRound(QNetContext& c) {
  if (c.discovery_ms) return platNetDiscover(QNET_APPLICATION, c.discovery_port, c.discovery_addresses, c.discovery_ms);
  // The socket is kept between rounds, because answers to one round's query are read in the next.
  // A changed port or address list needs a new one.
  if (!c.discovery || !c.discovery->sameTarget(c.discovery_port, c.discovery_addresses))
    c.discovery = std::make_unique<PlatNetDiscovery>(QNET_APPLICATION, c.discovery_port, c.discovery_addresses);
  c.discovery->collect(0);
  // The answers are taken out before clear(), and the query goes last, so each round starts from
  // an empty list and a session that stops answering drops out.
  std::vector<PlatNetSessionDesc> found = c.discovery->sessions();
  c.discovery->clear();
  c.discovery->query();
  return found;
}

// The window's pending messages while a join waits, its keys and clicks
// dropped; true once it is closing (the close stays queued for the main loop).
bool pumpWhileWaiting() {
  PlatMessage m;
  while (platPeekMessage(&m, false)) {
    // Peeked without removal, so returning here leaves the message in the queue; the call below
    // removes the others.
    if (m.message == PLAT_WM_CLOSE || m.message == PLAT_WM_QUIT) return true;
    platPeekMessage(&m, true);
    if (m.message < PLAT_WM_KEYDOWN || m.message > PLAT_WM_MOUSEWHEEL) platDispatchMessage(&m);
  }
  return false;
}
}  // namespace

// Replaces the whole list, so indexes and name pointers from an earlier enumeration no longer
// hold. Returns the number of sessions found, 0 when no discovery port is set.
int qNetEnumSessions() {
  QNetContext& c = C();
  c.sessions.clear();
  if (!c.discovery_port) return 0;
  for (const PlatNetSessionDesc& d : discoverRound(c)) {
    QNetSession s{};
    std::memcpy(s.instance, d.instance, sizeof s.instance);
    qUtlStringCopy(s.name, d.name.c_str(), sizeof s.name);
    s.max_players = d.max_players;
    s.current_players = d.current_players;
    qUtlStringCopy(s.address, d.address.c_str(), sizeof s.address);
    for (const auto& [id, name] : d.groups) {
      // The record has fixed arrays, so groups beyond QNET_LISTED are left out, as are player
      // names below. current_players is copied separately and can be larger than the number of
      // names listed.
      if (s.group_count >= QNET_LISTED) break;
      QNetGroup& g = s.groups[s.group_count++];
      g.id = id;
      qUtlStringCopy(g.name, name.c_str(), QNET_NAME_SIZE);
      g.slot = -1;
    }
    for (const std::string& name : d.players) {
      if (s.listed_players >= QNET_LISTED) break;
      qUtlStringCopy(s.players[s.listed_players++], name.c_str(), QNET_NAME_SIZE);
    }
    c.sessions.push_back(s);
  }
  return static_cast<int>(c.sessions.size());
}

// Blocks until the host's welcome, the timeout or the closing of the window. Until release() the
// transport belongs to the local pointer, so each early return destroys it and leaves the current
// session as it was.
int qNetJoinSession(int index, const char* player_name) {
  QNetContext& c = C();
  if (index < 0 || index >= static_cast<int>(c.sessions.size()) || !player_name) return 0;
  const std::string address = c.sessions[index].address;
  // Splits at the last colon, so colons inside the host part survive: an address ending in ":4000"
  // gives port 4000 and everything before it as the host.
  const size_t colon = address.rfind(':');
  if (colon == std::string::npos) return 0;
  const int port = std::atoi(address.c_str() + colon + 1);
  // atoi gives 0 for text that is not a number, so this also catches a malformed port.
  if (port <= 0 || port > 65535) return 0;
  int32_t r = DP_OK;
  std::unique_ptr<PlatNetEnetTransport> t = platNetJoinSession(address.substr(0, colon), static_cast<uint16_t>(port),
                                                               QNET_APPLICATION, player_name, kJoinTimeoutMs, &r);
  if (!qNetCheck(r, __FILE__, __LINE__) || !t) return 0;
  // Uses the steady clock, so a change of the system time cannot shorten or stretch the wait.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kJoinTimeoutMs);
  while (t->service() != 1) {
    if (std::chrono::steady_clock::now() >= end) return qNetCheck(DPERR_TIMEOUT, __FILE__, __LINE__);
    if (pumpWhileWaiting()) return 0;
    // Yields the processor between polls; without it the loop would spin for the whole wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return qNetConnect(t.release(), player_name);
}

namespace {
// The n-th session of the last enumeration: reading it never enumerates
// again, so a refresh's lines all come from one answer.
const QNetSession* sessionAt(int index) {
  const auto& list = C().sessions;
  return index >= 0 && index < static_cast<int>(list.size()) ? &list[static_cast<size_t>(index)] : nullptr;
}
}  // namespace

// The pointer leads into the session list and is valid until the next qNetEnumSessions; null for
// an index out of range.
const char* qNetSessionName(int index) {
  const QNetSession* s = sessionAt(index);
  return s ? s->name : nullptr;
}

// Leaves both outputs untouched when the index is out of range, so callers should preset them.
void qNetSessionPlayers(int index, int32_t* cur, int32_t* maximum) {
  const QNetSession* s = sessionAt(index);
  if (!s) return;
  if (cur) *cur = s->current_players;
  if (maximum) *maximum = s->max_players;
}

const char* qNetSessionPlayerName(int index, int i) {
  const QNetSession* s = sessionAt(index);
  // Bounded by the names actually stored, not by current_players, so a caller counting up to the
  // latter must expect null.
  return s && i >= 0 && i < s->listed_players ? s->players[i] : nullptr;
}

// Adds no record itself: the group appears in the list when its GROUP_CREATED event comes through
// qNetReceive.
int qNetCreateGroup(const char* name) {
  if (!C().transport || !name) return 0;
  return qNetCheck(C().transport->createGroup(name), __FILE__, __LINE__);
}

// The group must already be known here. Peers learn the choice from the local player's data, which
// carries the group id in the form teamOf reads; the local team pointer is set directly because
// DATA_SET handles remote players only.
int qNetJoinGroup(uint32_t group_id) {
  QNetContext& c = C();
  QNetGroup* g = qNetFindGroup(group_id);
  if (!c.transport || !c.local || !g) return 0;
  if (!qNetCheck(c.transport->addToGroup(group_id), __FILE__, __LINE__)) return 0;
  c.local->team = g;
  QUtlByteWriter out;
  out.put_u32(group_id);
  return qNetSetLocalData(out.bytes().data(), static_cast<int32_t>(out.size()));
}

// A negative index asks about the current session and changes nothing. Any other index replaces
// the group list with that session's groups, so earlier group pointers and all team pointers are
// gone afterwards.
int qNetEnumGroups(int index) {
  // Groups of the current session are learnt as they are made; another
  // session's are those its answer listed.
  QNetContext& c = C();
  if (index < 0) return c.has_session ? static_cast<int>(c.groups.size()) : 0;
  qNetClearGroups();
  const QNetSession* s = sessionAt(index);
  if (!s) return 0;
  // Copied, because the next enumeration clears the session list these records come from.
  for (int i = 0; i < s->group_count; ++i) c.groups.push_back(std::make_unique<QNetGroup>(s->groups[i]));
  return static_cast<int>(c.groups.size());
}

// Team pointers are cleared before the records they refer to are destroyed; otherwise they would
// dangle.
void qNetClearGroups() {
  QNetContext& c = C();
  for (auto& p : c.players) p->team = nullptr;
  if (c.local) c.local->team = nullptr;
  c.groups.clear();
  c.group_cursor = 0;
}

int qNetFirstGroup(uint32_t* group_id, const char** name) {
  C().group_cursor = 0;
  return qNetNextGroup(group_id, name);
}

// Both outputs are written on every call, so neither may be null. At the end of the list they
// become 0 and null and the result is 0.
int qNetNextGroup(uint32_t* group_id, const char** name) {
  QNetContext& c = C();
  if (c.group_cursor >= c.groups.size()) {
    *group_id = 0;
    *name = nullptr;
    return 0;
  }
  const QNetGroup& g = *c.groups[c.group_cursor++];
  *group_id = g.id;
  *name = g.name;
  return 1;
}

QNetGroup* qNetFindGroup(uint32_t group_id) {
  for (auto& g : C().groups)
    if (g->id == group_id) return g.get();
  return nullptr;
}

QNetPlayer* qNetFindPlayer(uint32_t player_id) {
  for (auto& p : C().players)
    if (p->id == player_id) return p.get();
  return nullptr;
}

int qNetGetPlayerName(uint32_t player_id, char* buffer, int length) {
  const QNetPlayer* p = findPlayerOrLocal(player_id);
  if (!p || !buffer || length <= 0) return 0;
  qUtlStringCopy(buffer, p->short_name, static_cast<size_t>(length));
  return 1;
}

// Can be called twice: with a null or too small buffer it returns 0 and puts the needed size in
// *size, then a call with enough room copies the data and returns 1.
int qNetGetPlayerData(uint32_t player_id, void* buffer, int32_t* size) {
  const QNetPlayer* p = findPlayerOrLocal(player_id);
  if (!p || !size) return 0;
  if (!buffer || *size < p->data_size) {
    *size = p->data_size;
    return 0;
  }
  if (p->data_size) std::memcpy(buffer, p->data, static_cast<size_t>(p->data_size));
  *size = p->data_size;
  return 1;
}

int qNetSetLocalData(const void* data, int32_t size) {
  QNetContext& c = C();
  if (!c.transport || !c.local || size < 0 || size > static_cast<int32_t>(PLAT_NET_TEAM_DATA) || (size && !data))
    return 0;
  // The local copy is updated before the transport is told, so it holds the new data even if the
  // transport then reports an error.
  if (size) std::memcpy(c.local->data, data, static_cast<size_t>(size));
  c.local->data_size = size;
  return qNetCheck(c.transport->setPlayerData(static_cast<const uint8_t*>(data), static_cast<size_t>(size)),
                   __FILE__, __LINE__);
}

int qNetGetPlayerCount() { return C().player_count; }
int qNetGetRemoteCount() { return static_cast<int>(C().players.size()); }
uint32_t qNetGetLocalId() { return C().local ? C().local->id : 0; }
int qNetGetLocalSlot() { return C().local ? C().local->slot : -1; }

int qNetGetLocalTeamSlot() {
  const QNetPlayer* p = C().local.get();
  return p && p->team ? p->team->slot : -1;
}

int qNetGetPlayerSlot(uint32_t player_id) {
  const QNetPlayer* p = findPlayerOrLocal(player_id);
  return p ? p->slot : -1;
}

int qNetGetTeamSlot(uint32_t group_id) {
  // Free entries hold 0, so without this test id 0 would match the first free slot.
  if (group_id == 0) return -1;
  for (int i = 0; i < QNET_SLOTS; ++i)
    if (C().team_slots[i] == group_id) return i;
  return -1;
}

uint32_t qNetGetTeamGroup(int slot) { return validSlot(slot) ? C().team_slots[slot] : 0; }
int qNetIsHost() { return C().is_host; }
uint32_t qNetGetHostId() { return C().transport ? C().transport->hostId() : 0; }
int qNetGetMaxPlayers() { return C().has_session ? C().session.max_players : 0; }
int qNetInSession() { return C().connected && C().in_session; }

// Takes the lowest free slot below max_players, capped at the table size. With four players
// allowed and at least four table entries, slots 0 to 3 go out and a fifth request gets -1.
int qNetAllocPlayerSlot() {
  QNetContext& c = C();
  if (!c.has_session) return -1;
  const int limit = std::clamp<int>(c.session.max_players, 0, QNET_SLOTS);
  for (int i = 0; i < limit; ++i)
    if (c.player_slots[i] == 0) {
      c.player_slots[i] = 1;
      return i;
    }
  return -1;
}

// Does not look for a slot the group may already hold, so callers must ask only while its slot is
// -1. The limit is the session's player maximum here too.
int qNetAllocGroupSlot(uint32_t group_id) {
  QNetContext& c = C();
  if (!c.has_session || group_id == 0) return -1;
  const int limit = std::clamp<int>(c.session.max_players, 0, QNET_SLOTS);
  for (int i = 0; i < limit; ++i)
    if (c.team_slots[i] == 0) {
      c.team_slots[i] = group_id;
      return i;
    }
  return -1;
}

void qNetRemovePlayer(uint32_t player_id) {
  QNetContext& c = C();
  auto it = std::find_if(c.players.begin(), c.players.end(), [&](auto& p) { return p->id == player_id; });
  if (it == c.players.end()) return;
  // The slot is freed before the erase because its number is read from the record, which the erase
  // destroys along with the validity of pointers to it.
  if (validSlot((*it)->slot)) c.player_slots[(*it)->slot] = 0;
  c.players.erase(it);
}

// Clears the entry only while it still names this group, so a slot that has passed to another
// keeps its owner. The record itself stays in the list, so players' team pointers to it remain
// valid.
void qNetFreeGroupSlot(uint32_t group_id) {
  QNetGroup* g = qNetFindGroup(group_id);
  if (g && validSlot(g->slot) && C().team_slots[g->slot] == group_id) C().team_slots[g->slot] = 0;
}

// Sends the full table, not just the new entry, so a player who has just joined also learns the
// slots of everyone before. Does nothing on clients or for an unknown id.
void qNetSendPlayerSlots(uint32_t player_id) {
  QNetContext& c = C();
  QNetPlayer* p = qNetFindPlayer(player_id);
  if (!c.is_host || !p) return;
  if (p->slot == -1) p->slot = qNetAllocPlayerSlot();
  // Only handed-out slots travel: a client drops a table naming any other.
  std::vector<std::pair<uint32_t, int32_t>> entries;
  if (c.local && validSlot(c.local->slot)) entries.emplace_back(c.local->id, c.local->slot);
  for (auto& q : c.players)
    if (validSlot(q->slot)) entries.emplace_back(q->id, q->slot);
  putSlotTable(QNET_MSG_PLAYER_SLOTS, entries);
}

void qNetSendGroupSlots(uint32_t group_id) {
  QNetContext& c = C();
  QNetGroup* g = qNetFindGroup(group_id);
  if (!c.is_host || !g) return;
  if (g->slot == -1) g->slot = qNetAllocGroupSlot(group_id);
  std::vector<std::pair<uint32_t, int32_t>> entries;
  // A group for which no slot was left keeps -1 and is not listed.
  for (auto& q : c.groups)
    if (validSlot(q->slot)) entries.emplace_back(q->id, q->slot);
  putSlotTable(QNET_MSG_TEAM_SLOTS, entries);
}

int qNetSend(const void* message, int size, int guaranteed, uint32_t to_player) {
  QNetContext& c = C();
  if (!c.transport || !message || size < 0) return 0;
  qNetCheck(c.transport->send(to_player, static_cast<const uint8_t*>(message), static_cast<size_t>(size),
                              guaranteed != 0),
            __FILE__, __LINE__);
  return 0;
}

int qNetBroadcast(const void* message, int size) { return qNetSend(message, size, 1, 0); }

// Relies on the size field covering the whole message, header included, as the receiver compares
// it with the length that arrived.
int qNetBroadcastMsg(const QNetMessage* message) { return qNetBroadcast(message, message->size); }

// Accepts a peer's message only if its header agrees with what the transport reports. It changes
// no state, so a refused message leaves no trace beyond the caller's drop count.
int qNetValidate(uint32_t stamped, const uint8_t* bytes, int size) {
  if (!bytes || size < QNET_HEADER_SIZE || size > QNET_MAX_MESSAGE) return 0;
  QUtlByteReader in(bytes, static_cast<size_t>(size));
  const int16_t kind = in.get_i16();
  const int16_t declared = in.get_i16();
  const uint32_t sender = in.get_u32();
  // The sender written in the message must match the one the transport stamped and be a known
  // remote player, so data that arrives before the player's creation event is refused.
  if (declared != size || sender == 0 || sender != stamped || !qNetFindPlayer(sender)) return 0;
  // Notices are made locally by dispatchNotice; refusing their kinds here keeps a peer from
  // imitating one. The test needs the notice kinds to stay numbered in one unbroken range.
  if (kind >= QNET_NOTE_PLAYER_CREATED && kind <= QNET_NOTE_NAME_SET) return 0;
  if (kind == QNET_MSG_PLAYER_SLOTS || kind == QNET_MSG_TEAM_SLOTS) {
    // Slots are the host's to give, so a table from any other player is refused.
    if (!C().transport || sender != C().transport->hostId()) return 0;
    const int32_t n = in.get_i32();
    // The count must fit the real length exactly: two entries need 28 bytes. A message too short
    // to hold the count fails as well, since the smallest valid table is 12 bytes.
    if (n < 0 || n > QNET_SLOTS || size != 12 + 8 * n) return 0;
    for (int32_t i = 0; i < n; ++i) {
      in.get_u32();
      // Every slot is checked before the table is dispatched, so the handlers apply it whole or
      // not at all.
      if (!validSlot(in.get_i32())) return 0;
    }
  }
  return in.ok() ? 1 : 0;
}

int qNetDroppedCount() { return C().dropped; }

// Returns the number of accepted events and messages. A max of 0 or less empties the queue;
// refused items do not count towards max.
int qNetReceive(int max) {
  QNetContext& c = C();
  if (!c.connected || !c.transport) return 0;
  int count = 0;
  PlatNetEvent e;
  // Handlers may send or even shut the session down: the transport is looked up each pass.
  while (c.transport && c.transport->poll(&e)) {
    if (e.type != PlatNetEventType::DATA) {
      count += handleSystem(e);
    } else {
      // An oversized packet becomes one more than the limit, so qNetValidate refuses it and a huge
      // length never has to fit an int.
      const int size = e.data.size() > QNET_MAX_MESSAGE ? QNET_MAX_MESSAGE + 1 : static_cast<int>(e.data.size());
      if (!qNetValidate(e.from, e.data.data(), size)) {
        dropped();
        continue;
      }
      // An aligned copy for the handlers, never longer than the cap.
      c.buffer.assign(e.data.begin(), e.data.end());
      ++count;
      qNetDispatch(e.from, reinterpret_cast<const QNetMessage*>(c.buffer.data()));
    }
    if (max > 0 && count >= max) break;
  }
  return count;
}

// Registering the same pair twice makes the callback run twice; handlers run in the order they
// were added.
QNetHandler* qNetAddHandler(int16_t kind, QNetCallback callback) {
  C().handlers.push_back(QNetHandler{kind, callback});
  return &C().handlers.back();
}

// Removes every entry with this kind and callback, duplicates included, and returns 1 even when
// there was none. Pointers to removed records become invalid.
int qNetRemoveHandler(int16_t kind, QNetCallback callback) {
  C().handlers.remove_if([&](const QNetHandler& h) { return h.kind == kind && h.callback == callback; });
  return 1;
}

void qNetDispatch(uint32_t sender, const QNetMessage* message) {
  for (const QNetHandler& h : C().handlers)
    if (h.kind == message->kind) h.callback(sender, message);
}

// Anything other than DP_OK counts as failure, positive codes included. The report carries the
// caller's file and line, so call it where the result arises; the 1 or 0 can be returned directly.
int qNetCheck(int32_t result, const char* source_file, int line) {
  if (result == DP_OK) return 1;
  qErrReport(QERR_INTERNAL, source_file, line, "DirectPlay Error (0x%08x)[%s]", static_cast<unsigned>(result),
             qNetErrorName(result));
  return 0;
}
