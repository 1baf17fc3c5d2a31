// The session transport under the network layer: result codes, the events a
// peer receives, the transport interface, the star that the session host
// runs, and an in-memory hub whose peers live in one process (tests).
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Result codes by their published names: the facility word 0x8877 over the
// code, or the general COM failures for the few that reuse them.
constexpr int32_t platNetResult(int code) { return static_cast<int32_t>(0x88770000u | static_cast<uint32_t>(code)); }
enum : int32_t {
  DP_OK = 0,
  DPERR_GENERIC = static_cast<int32_t>(0x80004005u),
  DPERR_INVALIDPARAMS = static_cast<int32_t>(0x80070057u),
  DPERR_ACCESSDENIED = platNetResult(10),
  DPERR_BUFFERTOOSMALL = platNetResult(30),
  DPERR_CANTCREATEGROUP = platNetResult(50),
  DPERR_CANTCREATESESSION = platNetResult(70),
  DPERR_INVALIDPLAYER = platNetResult(150),
  DPERR_INVALIDGROUP = platNetResult(155),
  DPERR_NOCONNECTION = platNetResult(170),
  DPERR_NOMESSAGES = platNetResult(190),
  DPERR_NOSESSIONS = platNetResult(220),
  DPERR_SENDTOOBIG = platNetResult(230),
  DPERR_TIMEOUT = platNetResult(240),
  DPERR_UNAVAILABLE = platNetResult(250),
  DPERR_USERCANCEL = platNetResult(280),
  DPERR_SESSIONLOST = platNetResult(310),
  DPERR_NONEWPLAYERS = platNetResult(330),
  DPERR_CONNECTIONLOST = platNetResult(360),
};

// The largest message either end takes: the 16-bit size field's range. The
// receive side never allocates past it, whatever a peer announces.
enum : size_t { PLAT_NET_MAX_MESSAGE = 32767 };
// Names travel with at most 79 characters; team data is one group id.
enum : size_t { PLAT_NET_NAME_MAX = 79, PLAT_NET_TEAM_DATA = 4 };
enum : int { PLAT_NET_MIN_PLAYERS = 2, PLAT_NET_MAX_PLAYERS = 8 };
// Teams: a member keeps at most two that it made, the session at most
// sixteen, so that no member's requests can grow what every peer is sent.
enum : int { PLAT_NET_GROUPS_PER_MEMBER = 2, PLAT_NET_MAX_GROUPS = 16 };

enum class PlatNetEventType : uint8_t {
  DATA = 1,              // a message; `from` is the sender the host stamped
  PLAYER_CREATED,        // `id`, `name`, `data` (0 or 4 bytes)
  PLAYER_DESTROYED,      // `id`
  GROUP_CREATED,         // `id`, `name`
  GROUP_DESTROYED,       // `id`
  ADD_TO_GROUP,          // `id` the group, `from` the player
  DELETE_FROM_GROUP,     // `id` the group, `from` the player
  SESSION_LOST,          // the host is gone
  HOST,                  // this peer hosts the session
  DATA_SET,              // `id`, `data`
  NAME_SET,              // `id`, `name`
};

struct PlatNetEvent {
  PlatNetEventType type = PlatNetEventType::DATA;
  uint32_t from = 0;
  uint32_t id = 0;
  std::string name;
  std::vector<uint8_t> data;
  bool guaranteed = true;  // a relayed message's delivery
};

struct PlatNetSessionDesc {
  uint8_t instance[16] = {};
  uint8_t application[16] = {};
  std::string name;
  int32_t max_players = 0;
  int32_t current_players = 0;
  std::string address;  // where to join it: "host:port" (ENet), empty in memory
  // The host's roster as discovery tells it before anyone joins: the teams
  // and the players' names, each list at most PLAT_NET_MAX_PLAYERS long.
  std::vector<std::pair<uint32_t, std::string>> groups;
  std::vector<std::string> players;
};

// One peer's end of a session. Sends never reach the sender itself.
class PlatNetTransport {
 public:
  virtual ~PlatNetTransport() = default;
  virtual uint32_t localId() const = 0;
  virtual uint32_t hostId() const = 0;
  virtual const PlatNetSessionDesc& session() const = 0;
  // to 0: every other player. Result DP_OK or a DPERR_ code.
  virtual int32_t send(uint32_t to, const uint8_t* bytes, size_t size, bool guaranteed) = 0;
  // Takes the next pending event; false when none waits.
  virtual bool poll(PlatNetEvent* out) = 0;
  // Moves traffic without taking events; 1 once the session is joined (a
  // joiner is told its id by the host first).
  virtual int service() { return 1; }
  // The host makes the group and tells every peer (the caller too).
  virtual int32_t createGroup(const std::string& name) = 0;
  virtual int32_t destroyGroup(uint32_t group) = 0;
  virtual int32_t addToGroup(uint32_t group) = 0;
  // The local player's remote data, told to every other peer.
  virtual int32_t setPlayerData(const uint8_t* bytes, size_t size) = 0;
};

// The session as the host keeps it: who is in it, which groups exist, and
// the relay that stamps every message with the id of its sender. `deliver`
// carries an event to one member (the host's own included).
class PlatNetStar {
 public:
  using Deliver = std::function<void(uint32_t member, const PlatNetEvent&)>;
  PlatNetStar(PlatNetSessionDesc desc, Deliver deliver);
  PlatNetSessionDesc& desc() { return desc_; }
  // A new member with a fresh unique non-zero id, 0 when the session is full
  // or the name or data is out of bounds. The joiner is told every member
  // and group that exists, the others are told of the joiner.
  // `admitted` hears the id before the joiner's first delivery.
  uint32_t join(const std::string& name, const std::vector<uint8_t>& data,
                const std::function<void(uint32_t)>& admitted = {});
  void leave(uint32_t member);
  // The first member to join hosts: it may destroy any group.
  uint32_t hostMember() const { return host_; }
  // Relays a member's message (to 0 = every other member).
  int32_t relay(uint32_t from, uint32_t to, const uint8_t* bytes, size_t size, bool guaranteed = true);
  int32_t createGroup(uint32_t from, const std::string& name);
  int32_t destroyGroup(uint32_t from, uint32_t group);
  int32_t addToGroup(uint32_t from, uint32_t group);
  int32_t setData(uint32_t from, const std::vector<uint8_t>& data);
  bool isMember(uint32_t id) const { return members_.count(id) != 0; }
  std::vector<uint32_t> memberIds() const;

 private:
  struct Member {
    std::string name;
    std::vector<uint8_t> data;
    uint32_t group = 0;
    int groups_made = 0;
  };
  struct Group {
    std::string name;
    uint32_t maker = 0;
  };
  void removeGroup(uint32_t group);
  uint32_t freshId();
  void toAllBut(uint32_t except, const PlatNetEvent& e);
  // The description's roster after a change of members or groups.
  void roster();
  PlatNetSessionDesc desc_;
  Deliver deliver_;
  std::map<uint32_t, Member> members_;
  std::vector<uint32_t> order_;  // members in order of joining
  std::map<uint32_t, Group> groups_;
  std::vector<uint32_t> group_order_;
  uint32_t host_ = 0;
};

// Fills `out` with random bytes from the system's source.
void platNetRandom(uint8_t* out, size_t size);
bool platNetNameValid(const std::string& name);

// Peers in one process: the first to join hosts.
class PlatNetMemoryHub {
 public:
  PlatNetMemoryHub(const std::string& session_name, int max_players);
  ~PlatNetMemoryHub();
  // A new peer, null when the session is full or the name too long.
  std::unique_ptr<PlatNetTransport> join(const std::string& name, const std::vector<uint8_t>& data = {});
  // Tests: puts an event in a peer's queue as if it came from the wire.
  void inject(uint32_t member, const PlatNetEvent& e);
  // The host is gone: every other peer hears "session lost".
  void killHost();
  const PlatNetSessionDesc& desc();
  struct Peer;

 private:
  friend class PlatNetMemoryPeer;
  std::unique_ptr<PlatNetStar> star_;
  std::map<uint32_t, std::deque<PlatNetEvent>> queues_;
  uint32_t host_ = 0;
  bool host_gone_ = false;
};

// The transport on ENet: a star through the host. Channel 0 carries what is
// guaranteed (reliable, in order), channel 1 the rest. A peer that times out
// has left; a joiner whose host is gone has lost the session.
struct PlatNetHostOptions {
  std::string session_name;
  int max_players = PLAT_NET_MAX_PLAYERS;
  uint8_t application[16] = {};
  std::string player_name;
  uint16_t session_port = 0;    // 0: any free port (sessionPort() tells it)
  uint16_t discovery_port = 0;  // 0: any free port
  uint32_t timeout_ms = 5000;   // silence after which a peer is gone
  // A connection that has not said hello by then is dropped: ENet's pings
  // alone would keep it, and its place in the peer table, for ever.
  uint32_t hello_ms = 3000;
};
class PlatNetEnetTransport : public PlatNetTransport {
 public:
  virtual uint16_t sessionPort() const = 0;
  virtual uint16_t discoveryPort() const = 0;
};
// Null, with the code in `result`, when no socket could be had.
std::unique_ptr<PlatNetEnetTransport> platNetHostSession(const PlatNetHostOptions& options, int32_t* result);
// Starts joining: service() gives 1 once the host admitted the player; a
// refused or timed-out join ends in SESSION_LOST.
std::unique_ptr<PlatNetEnetTransport> platNetJoinSession(const std::string& host, uint16_t port,
                                                         const uint8_t application[16], const std::string& player_name,
                                                         uint32_t timeout_ms, int32_t* result);

// LAN discovery: queries to the broadcast address and to the given addresses
// on the discovery port; answers are collected as they come.
class PlatNetDiscovery {
 public:
  PlatNetDiscovery(const uint8_t application[16], uint16_t port, std::vector<std::string> addresses,
                   std::string broadcast = "255.255.255.255");
  ~PlatNetDiscovery();
  void query();
  // Takes the answers that arrived, waiting at most wait_ms for the first.
  void collect(uint32_t wait_ms);
  const std::vector<PlatNetSessionDesc>& sessions() const { return sessions_; }
  // Forgets the answers taken so far (a session gone stops being listed).
  void clear() { sessions_.clear(); }
  bool sameTarget(uint16_t port, const std::vector<std::string>& addresses) const {
    return port == port_ && addresses == addresses_;
  }

 private:
  struct Socket;
  std::unique_ptr<Socket> socket_;
  uint8_t application_[16];
  uint16_t port_;
  std::vector<std::string> addresses_;
  std::string broadcast_;
  std::vector<PlatNetSessionDesc> sessions_;
};
// Queries and collects for `time_ms` (a process with no host of its own).
std::vector<PlatNetSessionDesc> platNetDiscover(const uint8_t application[16], uint16_t port,
                                                const std::vector<std::string>& addresses, uint32_t time_ms);
