// The session transport on ENet: the host runs the star and relays, a joiner
// talks to the host alone; LAN discovery over a datagram socket of its own.
#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>

#include "platform/plat_net.h"
#include "platform/plat_net_wire.h"

namespace {

// The channel carries meaning as well as order: the host reads a request's delivery from the
// channel it arrived on.
enum : uint8_t { CHANNEL_GUARANTEED = 0, CHANNEL_UNRELIABLE = 1, CHANNELS = 2 };
// These go out as the data word of an ENet disconnect. The joiner does not read the word: any
// disconnect ends in lose().
enum : uint32_t { REFUSED_FULL = 1, REFUSED_APPLICATION = 2, REFUSED_SILENT = 3 };
// Room for the largest message and its op and address.
constexpr size_t kMaxPacket = PLAT_NET_MAX_MESSAGE + 16;
// The host's peer table: the players and room for connections still to say
// hello, which are dropped at their deadline.
constexpr size_t kHostPeers = PLAT_NET_MAX_PLAYERS + 40;
// Events one service takes: a flooding peer's backlog waits for the next
// frame instead of holding this one (ENet serves its peers in turn).
constexpr int kEventsPerService = 256;
using SteadyClock = std::chrono::steady_clock;

// ENet must be initialised before its other calls, so hosting, joining and discovery each come
// through here first. call_once makes repeated and concurrent starts harmless.
void enetStart() {
  static std::once_flag once;
  std::call_once(once, [] { enet_initialize(); });
}

// ENet copies the bytes, so a temporary vector will do. A successful enet_peer_send takes
// ownership of the packet; after a failed one it is still ours and would leak if not destroyed
// here.
void sendPacket(ENetPeer* peer, const std::vector<uint8_t>& bytes, bool guaranteed) {
  ENetPacket* packet =
      enet_packet_create(bytes.data(), bytes.size(), guaranteed ? ENET_PACKET_FLAG_RELIABLE : 0);
  if (packet && enet_peer_send(peer, guaranteed ? CHANNEL_GUARANTEED : CHANNEL_UNRELIABLE, packet) < 0)
    enet_packet_destroy(packet);
}

// Both ends are made here because their settings must agree: the checksum is a field in each ENet
// datagram, and an end without it would misread the other's traffic. The two zeros leave bandwidth
// unlimited.
ENetHost* makeHost(const ENetAddress* address, size_t peers) {
  ENetHost* host = enet_host_create(address, peers, CHANNELS, 0, 0);
  if (host) {
    // A message request adds 5 bytes to its payload (op 1, addressee 4). A data event with an
    // empty name adds 13 (op 1, type 1, from 4, id 4, name length 1, data length 2). Both fit the
    // 16 spare bytes.
    host->maximumPacketSize = kMaxPacket;
    // A damaged datagram is dropped by the checksum, never delivered.
    host->checksum = enet_crc32;
  }
  return host;
}

// What both ends share: the ENet host, the ids, the session description and the queue of events
// for the caller. The derived classes fill the queue from service(), and poll() empties it.
class EnetBase : public PlatNetEnetTransport {
 public:
  // Runs after the derived destructor, which still needs host_ to send its disconnects.
  ~EnetBase() override {
    if (host_) enet_host_destroy(host_);
  }
  uint32_t localId() const override { return id_; }
  uint32_t hostId() const override { return host_id_; }
  const PlatNetSessionDesc& session() const override { return desc_; }
  uint16_t sessionPort() const override {
    ENetAddress a{};
    // Asks the socket instead of repeating the option, so a session opened on port 0 reports the
    // port the system chose.
    return host_ && enet_socket_get_address(host_->socket, &a) == 0 ? a.port : 0;
  }
  // Each call services the network before it looks at the queue, then hands out at most one event.
  // On false, `out` is left untouched.
  bool poll(PlatNetEvent* out) override {
    service();
    if (queue_.empty()) return false;
    *out = std::move(queue_.front());
    queue_.pop_front();
    return true;
  }

 protected:
  ENetHost* host_ = nullptr;
  // An id of 0 means not in a session yet; the joiner's ready() relies on it.
  uint32_t id_ = 0, host_id_ = 0, timeout_ms_ = 5000;
  PlatNetSessionDesc desc_;
  std::deque<PlatNetEvent> queue_;
};

// Every member's traffic passes through star_, the host's own included. The star calls deliver()
// once for each recipient, which either queues the event here or sends it to a peer.
class EnetHost final : public EnetBase {
 public:
  // Only copies options; whatever can fail waits for open().
  explicit EnetHost(const PlatNetHostOptions& o) {
    timeout_ms_ = o.timeout_ms;
    hello_ms_ = o.hello_ms;
    desc_.name = o.session_name.substr(0, PLAT_NET_NAME_MAX);
    desc_.max_players = o.max_players;
    std::memcpy(desc_.application, o.application, 16);
    // A random instance tells sessions apart even when their names match; discovery merges answers
    // by it.
    platNetRandom(desc_.instance, 16);
    player_name_ = o.player_name;
  }
  // Members learn of the end at once instead of waiting for their timeout. The base destructor
  // destroys the ENet host afterwards.
  ~EnetHost() override {
    if (discovery_ != ENET_SOCKET_NULL) enet_socket_destroy(discovery_);
    if (host_) {
      for (auto& [id, peer] : peers_) enet_peer_disconnect_now(peer, 0);
      enet_host_flush(host_);
    }
  }
  // May return with only part of the work done. The caller then drops the object, and the
  // destructors release whatever was made.
  int32_t open(uint16_t port, uint16_t discovery_port) {
    ENetAddress a{};
    a.host = ENET_HOST_ANY;
    a.port = port;
    host_ = makeHost(&a, kHostPeers);
    if (!host_) return DPERR_CANTCREATESESSION;
    star_ = std::make_unique<PlatNetStar>(desc_, [this](uint32_t m, const PlatNetEvent& e) { deliver(m, e); });
    // The host joins its own star first, so its id is also the host id. Until this returns, id_ is
    // 0 and peers_ is empty, so deliver() drops anything addressed to the new member.
    id_ = host_id_ = star_->join(player_name_, {});
    if (!id_) return DPERR_INVALIDPARAMS;
    // Made locally, since platNetGetEvent refuses this type from the wire.
    queue_.push_back(PlatNetEvent{PlatNetEventType::HOST, 0, id_, {}, {}});
    desc_ = star_->desc();
    discovery_ = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    if (discovery_ == ENET_SOCKET_NULL) return DPERR_CANTCREATESESSION;
    enet_socket_set_option(discovery_, ENET_SOCKOPT_NONBLOCK, 1);
    // Has to be set before the bind to have an effect.
    enet_socket_set_option(discovery_, ENET_SOCKOPT_REUSEADDR, 1);
    ENetAddress d{};
    d.host = ENET_HOST_ANY;
    d.port = discovery_port;
    if (enet_socket_bind(discovery_, &d) != 0) return DPERR_CANTCREATESESSION;
    return DP_OK;
  }
  uint16_t discoveryPort() const override {
    ENetAddress a{};
    return discovery_ != ENET_SOCKET_NULL && enet_socket_get_address(discovery_, &a) == 0 ? a.port : 0;
  }
  // The host's own message takes the same relay as a member's, with id_ as its sender. The flush
  // sends it now, not at the next service.
  int32_t send(uint32_t to, const uint8_t* bytes, size_t size, bool guaranteed) override {
    const int32_t r = star_->relay(id_, to, bytes, size, guaranteed);
    enet_host_flush(host_);
    return r;
  }
  int32_t createGroup(const std::string& name) override { return flushed(star_->createGroup(id_, name)); }
  int32_t destroyGroup(uint32_t group) override { return flushed(star_->destroyGroup(id_, group)); }
  int32_t addToGroup(uint32_t group) override { return flushed(star_->addToGroup(id_, group)); }
  int32_t setPlayerData(const uint8_t* bytes, size_t size) override {
    return flushed(star_->setData(id_, std::vector<uint8_t>(bytes, bytes + size)));
  }
  // The order matters. Hellos are taken before dropSilent(), so one that is already waiting in the
  // socket can still beat its deadline. The description is copied last, so session() shows this
  // round's joins and leaves.
  int service() override {
    answerQueries();
    ENetEvent e;
    // A zero timeout never blocks; no event and an error both end the loop. With 300 events
    // pending, 256 are taken now and 44 wait for the next call.
    for (int taken = 0; host_ && taken < kEventsPerService && enet_host_service(host_, &e, 0) > 0; ++taken) {
      switch (e.type) {
        case ENET_EVENT_TYPE_CONNECT:
          // The 0 keeps ENet's default retry limit. With equal minimum and maximum, a peer that
          // leaves reliable traffic unacknowledged for timeout_ms_ is dropped.
          enet_peer_timeout(e.peer, 0, timeout_ms_, timeout_ms_);
          // ENet reuses peer slots, so an earlier connection's id must not be taken for this
          // one's.
          e.peer->data = nullptr;
          waiting_[e.peer] = SteadyClock::now() + std::chrono::milliseconds(hello_ms_);
          break;
        case ENET_EVENT_TYPE_RECEIVE:
          fromPeer(e.peer, e.channelID == CHANNEL_GUARANTEED, e.packet->data, e.packet->dataLength);
          // fromPeer() reads the packet's bytes in place, so the packet is destroyed only after it
          // returns.
          enet_packet_destroy(e.packet);
          break;
        case ENET_EVENT_TYPE_DISCONNECT:
          // The peer may have gone before its hello. Its deadline must go too, or dropSilent()
          // would later act on a slot that may hold someone else.
          waiting_.erase(e.peer);
          if (const uint32_t id = memberOf(e.peer)) {
            // Erased before leave(), so whatever the star still delivers to the leaver finds no
            // peer and is dropped.
            peers_.erase(id);
            star_->leave(id);
          }
          e.peer->data = nullptr;
          break;
        case ENET_EVENT_TYPE_NONE:
          break;
      }
    }
    dropSilent();
    enet_host_flush(host_);
    desc_ = star_->desc();
    return 1;
  }

 private:
  // Lets a star call and its flush fit in one return: the star has already queued its packets when
  // this runs.
  int32_t flushed(int32_t r) {
    enet_host_flush(host_);
    return r;
  }
  // Connections past their hello's deadline lose their place at once.
  void dropSilent() {
    const auto now = SteadyClock::now();
    for (auto it = waiting_.begin(); it != waiting_.end();) {
      // With hello_ms_ at 3000, a peer that connected at 10.0 s is kept while the clock is before
      // 13.0 s and dropped by the first service from then on.
      if (it->second > now) {
        ++it;
        continue;
      }
      // enet_peer_disconnect_now raises no disconnect event on this end, so the entry is erased
      // here.
      enet_peer_disconnect_now(it->first, REFUSED_SILENT);
      it = waiting_.erase(it);
    }
  }
  // A peer's member id lives in its data word: 0 until its hello.
  static uint32_t memberOf(ENetPeer* peer) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(peer->data));
  }
  // The star's outlet. Events for the host itself go to its queue, the rest to the member's peer.
  // Joins, leaves and other non-data events always go guaranteed; data keeps the delivery its
  // sender chose.
  void deliver(uint32_t member, const PlatNetEvent& e) {
    if (member == id_) {
      queue_.push_back(e);
      return;
    }
    auto it = peers_.find(member);
    if (it == peers_.end()) return;
    sendPacket(it->second, platNetPutEvent(e), e.type != PlatNetEventType::DATA || e.guaranteed);
  }
  // A peer without a member id may only say hello; after admission its packets are read as
  // requests. A second hello then fails, because platNetGetRequest does not know its op.
  void fromPeer(ENetPeer* peer, bool guaranteed, const uint8_t* p, size_t n) {
    const uint32_t member = memberOf(peer);
    if (!member) {
      // One hello: whatever it says, the connection's wait is over.
      waiting_.erase(peer);
      PlatNetHello hello;
      if (!platNetGetHello(p, n, &hello) || std::memcmp(hello.application, desc_.application, 16) != 0) {
        // The "later" form sends what is already queued for the peer before it disconnects.
        enet_peer_disconnect_later(peer, REFUSED_APPLICATION);
        return;
      }
      // The callback registers the peer and queues the welcome while join() is still running.
      // Events the star delivers to the new member after it therefore follow the welcome on the
      // same ordered channel. Registering after join() would lose them, and a joiner ignores
      // anything ahead of the welcome.
      const uint32_t id = star_->join(hello.name, {}, [&](uint32_t admitted) {
        peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(admitted));
        peers_[admitted] = peer;
        // Uses the star's description, since desc_ is only refreshed at the end of service().
        sendPacket(peer, platNetPutWelcome({admitted, id_, star_->desc()}), true);
      });
      if (!id) enet_peer_disconnect_later(peer, REFUSED_FULL);
      return;
    }
    // A malformed request is ignored: only the star's own checks pass it on.
    // The channel a message came on is the delivery it asked for.
    PlatNetRequest request;
    if (platNetGetRequest(p, n, &request)) platNetStarRequest(*star_, member, guaranteed, request);
  }
  void answerQueries() {
    if (discovery_ == ENET_SOCKET_NULL) return;
    // At most 16 datagrams a service, so a burst of queries cannot hold the frame.
    for (int i = 0; i < 16; ++i) {
      uint8_t buf[64];
      ENetBuffer b{buf, sizeof buf};
      ENetAddress from{};
      const int n = enet_socket_receive(discovery_, &from, &b, 1);
      if (n <= 0) return;
      if (!platNetIsQuery(buf, static_cast<size_t>(n), desc_.application)) continue;
      // Carries the session's port, not the discovery port; the asker takes the IP from the
      // datagram's source.
      std::vector<uint8_t> answer = platNetPutAnswer({sessionPort(), star_->desc()});
      ENetBuffer reply{answer.data(), answer.size()};
      enet_socket_send(discovery_, &from, &reply, 1);
    }
  }
  std::unique_ptr<PlatNetStar> star_;
  // Admitted remote members only, never the host's own id. It must stay in step with the id in
  // each peer's data word.
  std::map<uint32_t, ENetPeer*> peers_;
  // Connections that have not said hello, with their deadline.
  std::map<ENetPeer*, SteadyClock::time_point> waiting_;
  uint32_t hello_ms_ = 3000;
  std::string player_name_;
  ENetSocket discovery_ = ENET_SOCKET_NULL;
};

// Joining takes several services: open() starts the connection, the connect event sends the hello,
// and the welcome sets id_. Only then is ready() true and are requests accepted.
class EnetJoiner final : public EnetBase {
 public:
  ~EnetJoiner() override {
    // After lose() server_ is null, as there is no connection left to close.
    if (host_ && server_) {
      enet_peer_disconnect_now(server_, 0);
      enet_host_flush(host_);
    }
  }
  // DP_OK means the attempt has begun, not that the host admitted us. The caller keeps servicing
  // until service() returns nonzero or SESSION_LOST is queued.
  int32_t open(const std::string& address, uint16_t port, const uint8_t application[16], const std::string& name,
               uint32_t timeout_ms) {
    if (!platNetNameValid(name)) return DPERR_INVALIDPARAMS;
    timeout_ms_ = timeout_ms;
    std::memcpy(application_, application, 16);
    name_ = name;
    // No address, as this end only connects out; its one peer is the host.
    host_ = makeHost(nullptr, 1);
    if (!host_) return DPERR_NOCONNECTION;
    ENetAddress a{};
    if (enet_address_set_host(&a, address.c_str()) != 0) return DPERR_INVALIDPARAMS;
    a.port = port;
    server_ = enet_host_connect(host_, &a, CHANNELS, 0);
    if (!server_) return DPERR_NOCONNECTION;
    // Comes after the connect because the peer exists only then. It also covers the attempt
    // itself, so a host that never answers ends in SESSION_LOST.
    enet_peer_timeout(server_, 0, timeout_ms_, timeout_ms_);
    enet_host_flush(host_);
    return DP_OK;
  }
  uint16_t discoveryPort() const override { return 0; }
  int32_t send(uint32_t to, const uint8_t* bytes, size_t size, bool guaranteed) override {
    if (!ready()) return lost_ ? DPERR_SESSIONLOST : DPERR_NOCONNECTION;
    // Checked here because the host sends no reply to a request it refuses.
    if (size > PLAT_NET_MAX_MESSAGE) return DPERR_SENDTOOBIG;
    return toHost({PLAT_NET_OP_MESSAGE, to, {}, std::vector<uint8_t>(bytes, bytes + size)}, guaranteed);
  }
  int32_t createGroup(const std::string& name) override {
    if (!platNetNameValid(name)) return DPERR_INVALIDPARAMS;
    return toHost({PLAT_NET_OP_GROUP, 0, name, {}}, true);
  }
  int32_t destroyGroup(uint32_t group) override { return toHost({PLAT_NET_OP_UNGROUP, group, {}, {}}, true); }
  int32_t addToGroup(uint32_t group) override { return toHost({PLAT_NET_OP_ADD, group, {}, {}}, true); }
  int32_t setPlayerData(const uint8_t* bytes, size_t size) override {
    if (size > PLAT_NET_TEAM_DATA) return DPERR_INVALIDPARAMS;
    return toHost({PLAT_NET_OP_DATA, 0, {}, std::vector<uint8_t>(bytes, bytes + size)}, true);
  }
  int service() override {
    ENetEvent e;
    // Needs no event cap, with a single peer. It stops once lost_ is set.
    while (host_ && !lost_ && enet_host_service(host_, &e, 0) > 0) {
      switch (e.type) {
        case ENET_EVENT_TYPE_CONNECT: {
          PlatNetHello hello;
          std::memcpy(hello.application, application_, 16);
          hello.name = name_;
          // Must be the first packet and guaranteed: the host reads a connection's first packet as
          // its hello and drops the peer if none comes in time.
          sendPacket(server_, platNetPutHello(hello), true);
          break;
        }
        case ENET_EVENT_TYPE_RECEIVE:
          fromHost(e.packet->data, e.packet->dataLength);
          enet_packet_destroy(e.packet);
          break;
        case ENET_EVENT_TYPE_DISCONNECT:
          lose();
          break;
        case ENET_EVENT_TYPE_NONE:
          break;
      }
    }
    if (host_) enet_host_flush(host_);
    return ready();
  }

 private:
  bool ready() const { return id_ != 0 && !lost_; }
  // Queues SESSION_LOST once, behind events already received. id_ keeps its value, so ready() has
  // to check lost_ as well.
  void lose() {
    if (lost_) return;
    lost_ = true;
    server_ = nullptr;
    queue_.push_back(PlatNetEvent{PlatNetEventType::SESSION_LOST, 0, 0, {}, {}});
  }
  // DP_OK says only that the request was handed to ENet. The star's verdict stays on the host.
  int32_t toHost(const PlatNetRequest& request, bool guaranteed) {
    if (!ready()) return lost_ ? DPERR_SESSIONLOST : DPERR_NOCONNECTION;
    sendPacket(server_, platNetPutRequest(request), guaranteed);
    enet_host_flush(host_);
    return DP_OK;
  }
  void fromHost(const uint8_t* p, size_t n) {
    // An unguaranteed event can overtake the welcome; it is dropped here.
    if (!id_) {
      // Nothing before the welcome counts.
      PlatNetWelcome welcome;
      if (!platNetGetWelcome(p, n, &welcome)) return;
      id_ = welcome.id;
      host_id_ = welcome.host;
      // A snapshot from the moment of joining; later events do not change it.
      desc_ = std::move(welcome.session);
      return;
    }
    PlatNetEvent e;
    if (!platNetGetEvent(p, n, &e)) return;
    // What the host stamped is the sender; the layer checks the header against it.
    queue_.push_back(std::move(e));
  }
  ENetPeer* server_ = nullptr;
  uint8_t application_[16] = {};
  std::string name_;
  bool lost_ = false;
};

}  // namespace

// The code goes to `result`, when given, on success and failure alike. On failure the transport is
// destroyed here, which closes its sockets.
std::unique_ptr<PlatNetEnetTransport> platNetHostSession(const PlatNetHostOptions& options, int32_t* result) {
  enetStart();
  auto t = std::make_unique<EnetHost>(options);
  const int32_t r = t->open(options.session_port, options.discovery_port);
  if (result) *result = r;
  if (r != DP_OK) return nullptr;
  return t;
}

// A returned transport is still connecting; see EnetJoiner::open for when it is ready.
std::unique_ptr<PlatNetEnetTransport> platNetJoinSession(const std::string& host, uint16_t port,
                                                         const uint8_t application[16], const std::string& player_name,
                                                         uint32_t timeout_ms, int32_t* result) {
  enetStart();
  auto t = std::make_unique<EnetJoiner>();
  const int32_t r = t->open(host, port, application, player_name, timeout_ms);
  if (result) *result = r;
  if (r != DP_OK) return nullptr;
  return t;
}

// Owns the socket, so discovery needs no ENet type in its interface.
struct PlatNetDiscovery::Socket {
  ENetSocket s = ENET_SOCKET_NULL;
  ~Socket() {
    if (s != ENET_SOCKET_NULL) enet_socket_destroy(s);
  }
};

// If the socket cannot be made, query() and collect() do nothing.
PlatNetDiscovery::PlatNetDiscovery(const uint8_t application[16], uint16_t port, std::vector<std::string> addresses,
                                   std::string broadcast)
    : socket_(std::make_unique<Socket>()), port_(port), addresses_(std::move(addresses)),
      broadcast_(std::move(broadcast)) {
  enetStart();
  std::memcpy(application_, application, 16);
  socket_->s = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
  if (socket_->s == ENET_SOCKET_NULL) return;
  enet_socket_set_option(socket_->s, ENET_SOCKOPT_NONBLOCK, 1);
  // Without this option the system refuses sends to a broadcast address.
  enet_socket_set_option(socket_->s, ENET_SOCKOPT_BROADCAST, 1);
  ENetAddress any{};
  any.host = ENET_HOST_ANY;
  // Any free port will do, since hosts answer to the query's source; port_ is only where queries
  // are sent.
  any.port = 0;
  enet_socket_bind(socket_->s, &any);
}

// Defined here, where Socket is complete, as unique_ptr needs in order to delete it.
PlatNetDiscovery::~PlatNetDiscovery() = default;

// Sends one datagram to each address and returns without waiting; collect() picks up the answers.
void PlatNetDiscovery::query() {
  if (socket_->s == ENET_SOCKET_NULL) return;
  std::vector<uint8_t> q = platNetPutQuery(application_);
  std::vector<std::string> to = addresses_;
  if (!broadcast_.empty()) to.push_back(broadcast_);
  for (const std::string& name : to) {
    ENetAddress a{};
    // Tries a numeric address first, then a name lookup, which may block. An address that fails
    // both is skipped.
    if (enet_address_set_host_ip(&a, name.c_str()) != 0 && enet_address_set_host(&a, name.c_str()) != 0) continue;
    a.port = port_;
    ENetBuffer b{q.data(), q.size()};
    enet_socket_send(socket_->s, &a, &b, 1);
  }
}

// Waits at most once, for the first datagram, then drains what has arrived. With wait_ms 0 it does
// not wait.
void PlatNetDiscovery::collect(uint32_t wait_ms) {
  if (socket_->s == ENET_SOCKET_NULL) return;
  enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
  if (wait_ms) enet_socket_wait(socket_->s, &condition, wait_ms);
  for (;;) {
    // The answer's largest: the description with eight teams and eight players.
    uint8_t buf[2048];
    ENetBuffer b{buf, sizeof buf};
    ENetAddress from{};
    const int n = enet_socket_receive(socket_->s, &from, &b, 1);
    if (n <= 0) return;
    PlatNetAnswer answer;
    if (!platNetGetAnswer(buf, static_cast<size_t>(n), &answer)) continue;
    PlatNetSessionDesc& d = answer.session;
    if (std::memcmp(d.application, application_, 16) != 0) continue;
    char ip[64] = {};
    enet_address_get_host_ip(&from, ip, sizeof ip);
    // The address is where the answer came from, joined to the port it names; nothing in the
    // datagram supplies the IP.
    d.address = std::string(ip) + ":" + std::to_string(answer.port);
    bool known = false;
    // A session reached both directly and by broadcast answers twice but is listed once, with its
    // latest address.
    for (PlatNetSessionDesc& s : sessions_)
      if (std::memcmp(s.instance, d.instance, 16) == 0) {
        s = d;  // the latest answer's player counts
        known = true;
      }
    if (!known) sessions_.push_back(d);
  }
}

// Asks once, then collects in waits of up to 50 ms, so it can overrun time_ms by about one wait.
// With time_ms 0 it returns without collecting.
std::vector<PlatNetSessionDesc> platNetDiscover(const uint8_t application[16], uint16_t port,
                                                const std::vector<std::string>& addresses, uint32_t time_ms) {
  PlatNetDiscovery d(application, port, addresses);
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(time_ms);
  d.query();
  while (std::chrono::steady_clock::now() < end) d.collect(50);
  return d.sessions();
}
