// The network layer over ENet on the loopback, every peer in this process:
// discovery, joining, guaranteed order, unreliable integrity, what a joiner
// learns, and how leaving and a lost host look. Every wait is bounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/qNetwork/net_fixture.h"

namespace {

const uint8_t* const kApp = QNET_APPLICATION;
constexpr uint32_t kTimeoutMs = 3000;

class EnetSession : public ::testing::Test {
 protected:
  void SetUp() override { net_seen.clear(); }
  // The ports are read while `t` still owns the transport, because `release()` empties it.
  // `host_transport` keeps a plain pointer so that a test can service the host outside its
  // context.
  void host(int max_players) {
    int32_t r = 0;
    auto t = netLoopbackHost("Loopback", max_players, "host", kTimeoutMs, &r);
    ASSERT_NE(t, nullptr) << r;
    session_port = t->sessionPort();
    discovery_port = t->discoveryPort();
    host_transport = t.get();
    connect(t.release(), "host");
  }
  // `peers.add` leaves the new context selected, so the handlers that follow are registered for
  // this peer. Adding them before it would put them on whichever context was current.
  void connect(PlatNetTransport* t, const char* name) {
    peers.add(t, name);
    qNetAddHandler(QNET_MSG_GAME, netRecord);
    // The loop covers the notices as one run of consecutive kinds, from player created to name
    // set, both ends included.
    for (int kind = QNET_NOTE_PLAYER_CREATED; kind <= QNET_NOTE_NAME_SET; ++kind)
      qNetAddHandler(static_cast<int16_t>(kind), netRecord);
  }
  // Every connected peer receives until `done` holds or the time is up.
  template <typename F>
  bool pump(F done, PlatNetTransport* extra = nullptr, int limit_ms = 5000) {
    // The steady clock keeps the limit right even if the system time is changed during a run.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
    while (std::chrono::steady_clock::now() < end) {
      // Contexts that never connected are received for as well; without a session the call returns
      // 0.
      for (int i = 0; i < static_cast<int>(peers.contexts.size()); ++i) peers.with(i, [] { return qNetReceive(-1); });
      // `extra` is a transport that no context owns yet, so no `qNetReceive` above would drive it.
      if (extra) extra->service();
      if (done()) return true;
      platSleepMs();
    }
    return false;
  }
  static void platSleepMs() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
  // Joins and waits for the host's welcome; false when it never came.
  bool join(const char* name, uint32_t timeout_ms = kTimeoutMs) {
    int32_t r = 0;
    auto t = platNetJoinSession("127.0.0.1", session_port, kApp, name, timeout_ms, &r);
    if (!t) return false;
    PlatNetTransport* raw = t.get();
    // Until the welcome comes `t` keeps ownership, so a timeout here frees the transport and adds
    // no peer. Only a welcomed transport is handed on by `release()`.
    if (!pump([&] { return raw->service() == 1; }, raw)) return false;
    connect(t.release(), name);
    return true;
  }
  // Matches by context pointer, so one broadcast heard by three peers counts once for each of
  // them. For a notice, `sender` is the id the notice is about, such as the player who was
  // destroyed.
  int seen(int peer, int kind, uint32_t sender) {
    int n = 0;
    for (const NetSeen& s : net_seen) n += s.peer == peers.contexts[peer] && s.kind == kind && s.sender == sender;
    return n;
  }
  NetPeers peers;
  uint16_t session_port = 0, discovery_port = 0;
  PlatNetTransport* host_transport = nullptr;  // owned by peer 0's context
};

TEST_F(EnetSession, DiscoveryFindsTheSessionByAddressAndByBroadcast) {
  host(4);
  for (const char* broadcast : {"", "127.255.255.255"}) {
    std::vector<std::string> addresses;
    // The list gets the loopback address only when the round has no broadcast address. In the
    // other round it stays empty, so an answer there can only have come by broadcast.
    if (!*broadcast) addresses.push_back("127.0.0.1");
    PlatNetDiscovery d(kApp, discovery_port, addresses, broadcast);
    d.query();
    // The query goes out once. The host answers it while `pump` receives for peer 0, and `collect`
    // then picks the answer up between passes.
    ASSERT_TRUE(pump([&] {
      d.collect(0);
      return !d.sessions().empty();
    })) << "broadcast " << broadcast;
    const PlatNetSessionDesc& s = d.sessions()[0];
    EXPECT_EQ(s.name, "Loopback");
    EXPECT_EQ(s.current_players, 1);
    EXPECT_EQ(s.max_players, 4);
    // The listed address carries the session port, which a joiner needs, not the discovery port
    // that was queried.
    EXPECT_EQ(s.address, "127.0.0.1:" + std::to_string(session_port));
  }
  // Another application's query goes unanswered.
  uint8_t other[16] = {'o'};
  PlatNetDiscovery d(other, discovery_port, {"127.0.0.1"}, "");
  d.query();
  // The condition never holds, so this runs for its full 300 ms and its false result is expected.
  // The host is serviced all that time, so an empty list means it declined to answer, not that it
  // had no chance.
  pump(
      [&] {
        d.collect(0);
        return false;
      },
      nullptr, 300);
  EXPECT_TRUE(d.sessions().empty());
}

// A session's answer lists its teams and players, so that a joiner can
// pick a team before it joins; the layer keeps them with the session.
TEST_F(EnetSession, DiscoveryTellsTheSessionsTeamsAndPlayers) {
  host(4);
  peers.with(0, [] { return qNetCreateGroup("Blue"); });
  peers.with(0, [] { return qNetCreateGroup("Red"); });
  ASSERT_TRUE(join("near"));
  // Waits until the host itself lists both groups, because the expected list is read from the host
  // just below.
  ASSERT_TRUE(pump([&] { return peers.with(0, [] { return qNetEnumGroups(-1); }) == 2; }));
  std::vector<std::pair<uint32_t, std::string>> groups;
  uint32_t id = 0;
  const char* name = nullptr;
  peers.with(0, [&] {
    // Each name is copied into a string at once, so the list doesn't depend on how long the layer
    // keeps its pointer valid.
    for (int ok = qNetFirstGroup(&id, &name); ok; ok = qNetNextGroup(&id, &name)) groups.emplace_back(id, name);
    return 0;
  });
  PlatNetDiscovery d(kApp, discovery_port, {"127.0.0.1"}, "");
  d.query();
  ASSERT_TRUE(pump([&] {
    d.collect(0);
    return !d.sessions().empty();
  }));
  EXPECT_EQ(d.sessions()[0].groups, groups);
  EXPECT_EQ(d.sessions()[0].players, (std::vector<std::string>{"host", "near"}));

  // The layer's enumeration waits for its answers; meanwhile the host's
  // transport answers on a thread of its own (nothing else touches it).
  peers.contexts.push_back(qNetCreateContext());
  // This context skips `peers.add` because it must look for sessions without being connected to
  // one. Being in `contexts`, it is still shut down and destroyed with the rest.
  const int looker = static_cast<int>(peers.contexts.size()) - 1;
  const char* loopback[] = {"127.0.0.1"};
  // Atomic because this thread clears it while the answering thread reads it.
  std::atomic<bool> looking{true};
  std::thread answers([&] {
    while (looking) {
      host_transport->service();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  const int found = peers.with(looker, [&] {
    qNetSetDiscovery(discovery_port, loopback, 1, 300);
    return qNetEnumSessions();
  });
  // The thread is stopped and joined before the next ASSERT. A failed ASSERT returns from the
  // test, and destroying a `std::thread` that is still joinable ends the whole program.
  looking = false;
  answers.join();
  ASSERT_EQ(found, 1);
  // This context has joined nothing, so the groups of session 0 can only come from the discovery
  // answer. The walk below then goes through that list.
  EXPECT_EQ(peers.with(looker, [] { return qNetEnumGroups(0); }), 2);
  peers.with(looker, [&] {
    EXPECT_EQ(qNetFirstGroup(&id, &name), 1);
    EXPECT_EQ(id, groups[0].first);
    EXPECT_STREQ(name, "Blue");
    EXPECT_EQ(qNetNextGroup(&id, &name), 1);
    EXPECT_STREQ(name, "Red");
    EXPECT_STREQ(qNetSessionPlayerName(0, 1), "near");
    // The two players have indexes 0 and 1, so 2 is the first index past the end and gives null.
    EXPECT_EQ(qNetSessionPlayerName(0, 2), nullptr);
    EXPECT_STREQ(qNetSessionName(0), "Loopback");
    return 0;
  });
}

// With no time to collect, an enumeration never waits: it lists the answers
// to the one before, so a dialog asking once a second keeps its frames.
TEST_F(EnetSession, AnEnumerationWithoutATimeNeverWaitsAndListsTheLastAnswers) {
  host(4);
  peers.contexts.push_back(qNetCreateContext());
  const int looker = static_cast<int>(peers.contexts.size()) - 1;
  const char* loopback[] = {"127.0.0.1"};
  peers.with(looker, [&] {
    // The last argument is the collecting time in milliseconds; 0 selects the mode that doesn't
    // wait.
    qNetSetDiscovery(discovery_port, loopback, 1, 0);
    return 0;
  });
  int found = 0;
  double longest_ms = 0;
  // The first look can only send a query, so finding nothing there is normal. Fifty rounds with 20
  // ms of pumping give the host about a second in which to answer.
  for (int round = 0; round < 50 && found == 0; ++round) {
    const auto start = std::chrono::steady_clock::now();
    found = peers.with(looker, [] { return qNetEnumSessions(); });
    // Keeps the slowest single call, since one long wait would be hidden in an average.
    longest_ms = std::max(
        longest_ms, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    // The host answers between the looks.
    pump([] { return false; }, nullptr, 20);
  }
  EXPECT_EQ(found, 1);
  EXPECT_LT(longest_ms, 50.0);
  EXPECT_STREQ(peers.with(looker, [] { return qNetSessionName(0); }), "Loopback");
  // A host that is gone is no longer listed.
  peers.with(0, [] {
    qNetShutdown();
    return 0;
  });
  // This look may still list answers to an earlier query, so its result is ignored. It sends a
  // fresh query that nobody answers, and the look after the pause must therefore find nothing.
  peers.with(looker, [] { return qNetEnumSessions(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(peers.with(looker, [] { return qNetEnumSessions(); }), 0);
}

TEST_F(EnetSession, GuaranteedMessagesArriveInOrderAndUnreliableOnesIntact) {
  host(2);
  ASSERT_TRUE(join("guest"));
  const uint32_t guest = peers.id(1);
  // The host has to know the guest first: a message whose sender isn't in the session is dropped.
  ASSERT_TRUE(pump([&] { return peers.with(0, [&] { return qNetFindPlayer(guest) != nullptr; }); }));
  constexpr int kCount = 200;
  for (int guaranteed = 1; guaranteed >= 0; --guaranteed) {
    net_seen.clear();
    for (int k = 0; k < kCount; ++k) {
      auto m = netMessage(QNET_MSG_GAME, guest, 1000);
      // Byte b holds k + b modulo 256, so both the message number and any damaged byte can be told
      // from the contents. Message 5 starts its payload at offset 8 with 13.
      for (size_t b = QNET_HEADER_SIZE; b < m.size(); ++b) m[b] = static_cast<uint8_t>(k + b);
      peers.with(1, [&] { return qNetSend(m.data(), static_cast<int>(m.size()), guaranteed, 0); });
    }
    // The result is ignored because unreliable messages may be lost, in which case this waits out
    // the full limit. The guaranteed pass checks its count below instead.
    pump([&] { return seen(0, QNET_MSG_GAME, guest) == kCount; });
    std::vector<int> order;
    for (const NetSeen& s : net_seen) {
      ASSERT_EQ(s.bytes.size(), 1008u);
      // Undoes the pattern: a first payload byte of 13 less the header's 8 gives message 5. With
      // 200 messages each k fits a byte and is recovered without ambiguity.
      const int k = static_cast<uint8_t>(s.bytes[QNET_HEADER_SIZE] - QNET_HEADER_SIZE);
      for (size_t b = QNET_HEADER_SIZE; b < s.bytes.size(); ++b)
        ASSERT_EQ(s.bytes[b], static_cast<uint8_t>(k + b)) << "message " << k;
      order.push_back(k);
    }
    if (guaranteed) {
      ASSERT_EQ(static_cast<int>(order.size()), kCount);
      for (int k = 0; k < kCount; ++k) EXPECT_EQ(order[k], k % 256);
    }
  }
}

TEST_F(EnetSession, FourPeersLearnPlayersAndGroupsAndABroadcastNeverReturns) {
  host(4);
  peers.with(0, [] { return qNetCreateGroup("Red"); });
  ASSERT_TRUE(join("one"));
  uint32_t red = 0;
  const char* name = nullptr;
  ASSERT_TRUE(pump([&] { return peers.with(1, [&] { return qNetFirstGroup(&red, &name); }) == 1; }));
  EXPECT_STREQ(name, "Red");
  // The team is joined before "two" and "three" arrive, so they must learn of it from what a
  // joiner is told, not from watching it happen.
  peers.with(1, [&] { return qNetJoinGroup(red); });
  ASSERT_TRUE(join("two"));
  ASSERT_TRUE(join("three"));
  const uint32_t one = peers.id(1);
  // Remote players, team membership and the last joiner's own slot are all waited for, since
  // knowing a player doesn't yet mean knowing its team.
  ASSERT_TRUE(pump([&] {
    for (int i = 0; i < 4; ++i)
      if (peers.with(i, [] { return qNetGetRemoteCount(); }) != 3) return false;
    QNetPlayer* p = peers.with(3, [&] { return qNetFindPlayer(one); });
    return p && p->team && peers.with(3, [] { return qNetGetPlayerSlot(qNetGetLocalId()); }) == 3;
  }));
  QNetPlayer* p = peers.with(3, [&] { return qNetFindPlayer(one); });
  EXPECT_STREQ(p->short_name, "one");
  EXPECT_EQ(p->team->id, red);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_EQ(peers.with(i, [&] { return qNetGetPlayerSlot(peers.id(j)); }), j);

  net_seen.clear();
  for (int sender = 0; sender < 4; ++sender) {
    auto m = netMessage(QNET_MSG_GAME, peers.id(sender), 2);
    peers.with(sender, [&] { return qNetBroadcastMsg(reinterpret_cast<const QNetMessage*>(m.data())); });
  }
  // Four senders with three listeners each make 12 deliveries. As each of the 12 pairs below must
  // count exactly one, no room is left for a sender's own copy.
  ASSERT_TRUE(pump([&] { return net_seen.size() == 12; }));
  for (int i = 0; i < 4; ++i)
    for (int sender = 0; sender < 4; ++sender)
      EXPECT_EQ(seen(i, QNET_MSG_GAME, peers.id(sender)), i == sender ? 0 : 1) << i << " from " << sender;
}

TEST_F(EnetSession, ALeavingPeerIsDestroyedAndALostHostEndsTheSession) {
  host(3);
  ASSERT_TRUE(join("one"));
  ASSERT_TRUE(join("two"));
  // Taken before peer 1 shuts down, because a context without a session reports id 0.
  const uint32_t one = peers.id(1);
  ASSERT_TRUE(pump([&] { return peers.with(2, [&] { return qNetFindPlayer(one) != nullptr; }); }));
  peers.with(1, [] { qNetShutdown(); });
  ASSERT_TRUE(pump([&] { return seen(0, QNET_NOTE_PLAYER_DESTROYED, one) == 1 && seen(2, QNET_NOTE_PLAYER_DESTROYED, one) == 1; }));
  EXPECT_EQ(peers.with(2, [] { return qNetGetPlayerCount(); }), 2);
  // A fourth player is refused while the session is full.
  ASSERT_TRUE(join("three"));
  int32_t r = 0;
  // The session holds three again: the host, "two" and "three". Joining a full session still
  // returns a transport; the refusal shows up later as a SESSION_LOST event.
  auto refused = platNetJoinSession("127.0.0.1", session_port, kApp, "four", kTimeoutMs, &r);
  ASSERT_NE(refused, nullptr);
  PlatNetEvent e;
  bool lost = false;
  // No context owns this transport, so its events are polled directly while `pump` keeps the host
  // running.
  EXPECT_TRUE(pump([&] {
    while (refused->poll(&e)) lost |= e.type == PlatNetEventType::SESSION_LOST;
    return lost;
  }));
  EXPECT_EQ(refused->localId(), 0u);

  peers.with(0, [] { qNetShutdown(); });
  EXPECT_TRUE(pump([&] { return peers.with(2, [] { return qNetSessionLost(); }) == 1; }));
}

// One joiner over its own context, for a process of its own.
struct EnetSessionPeer {
  NetPeers peers;
  bool run(uint16_t port, const char* name) {
    auto t = platNetJoinSession("127.0.0.1", port, kApp, name, kTimeoutMs, nullptr);
    if (!t) return false;
    PlatNetTransport* raw = t.get();
    if (!until([&] { return raw->service() == 1; })) return false;
    // From here the new context stays current, so the calls below need no `with`.
    peers.add(t.release(), name);
    qNetAddHandler(QNET_MSG_GAME, netRecord);
    // Three remotes are the host and the two other joiners, so the broadcast waits until this peer
    // knows everyone.
    if (!until([] { return qNetReceive(-1) >= 0 && qNetGetRemoteCount() == 3; })) return false;
    auto m = netMessage(QNET_MSG_GAME, qNetGetLocalId(), 4);
    qNetBroadcast(m.data(), static_cast<int>(m.size()));
    const uint32_t self = qNetGetLocalId();
    if (!until([] { return qNetReceive(-1) >= 0 && net_seen.size() >= 2; })) return false;
    // Give a stray copy of our own message time to show up.
    until([] { return qNetReceive(-1) < 0; }, 200);
    int own = 0, others = 0;
    // Only game messages are recorded here, and the host sends none, so the total is exactly the
    // joiners' broadcasts.
    for (const NetSeen& s : net_seen) (s.sender == self ? own : others) += 1;
    return own == 0 && others == 2;
  }
  template <typename F>
  static bool until(F done, int limit_ms = 8000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
    while (std::chrono::steady_clock::now() < end) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
};

// The host of another process: sends every game message back to its sender.
void echo(uint32_t sender, const QNetMessage* m) {
  std::vector<uint8_t> copy(reinterpret_cast<const uint8_t*>(m), reinterpret_cast<const uint8_t*>(m) + m->size);
  const uint32_t self = qNetGetLocalId();
  // The sender id sits at offset 4, after the 16-bit kind and size. It must become this host's own
  // id, since a message whose sender differs from the id stamped by the transport is dropped.
  std::memcpy(copy.data() + 4, &self, 4);
  qNetSend(copy.data(), static_cast<int>(copy.size()), 1, sender);
}

[[noreturn]] void hostProcess(int out, bool echoes = true) {
  PlatNetHostOptions o;
  o.session_name = "Elsewhere";
  o.max_players = 4;
  std::memcpy(o.application, kApp, 16);
  o.player_name = "far host";
  o.timeout_ms = kTimeoutMs;
  auto t = platNetHostSession(o, nullptr);
  if (!t) _exit(1);
  const uint16_t ports[2] = {t->sessionPort(), t->discoveryPort()};
  qNetUseContext(qNetCreateContext());
  qNetConnect(t.release(), "far host");
  if (echoes) qNetAddHandler(QNET_MSG_GAME, echo);
  // The ports are sent only after the session is open and the handler is set, so a parent that has
  // read them can join at once.
  if (write(out, ports, sizeof ports) != sizeof ports) _exit(1);
  // Bounded: the test kills it long before.
  for (int i = 0; i < 30000; ++i) {
    qNetReceive(-1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // `_exit` skips the exit handlers and buffered output that the child inherited from the test
  // process.
  _exit(0);
}

TEST_F(EnetSession, AHostInAnotherProcessIsFoundJoinedAndWhenKilledTheSessionIsLost) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    hostProcess(fds[1]);
  }
  // With the parent's write end closed, a child that dies early ends the pipe. The read then
  // returns 0 and `told` is false without waiting out the 5 seconds.
  close(fds[1]);
  uint16_t ports[2] = {};
  pollfd p{fds[0], POLLIN, 0};
  const bool told = poll(&p, 1, 5000) == 1 && read(fds[0], ports, sizeof ports) == sizeof ports;
  close(fds[0]);
  if (!told) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    FAIL() << "the host process never told its ports";
  }
  // The layer's own connect step: enumerate, then join the first found.
  peers.contexts.push_back(qNetCreateContext());
  qNetUseContext(peers.contexts.back());
  const char* loopback[] = {"127.0.0.1"};
  qNetSetDiscovery(ports[1], loopback, 1, 300);
  ASSERT_EQ(qNetEnumSessions(), 1);
  EXPECT_STREQ(qNetSessionName(0), "Elsewhere");
  int32_t current = 0, maximum = 0;
  qNetSessionPlayers(0, &current, &maximum);
  EXPECT_EQ(current, 1);
  EXPECT_EQ(maximum, 4);
  ASSERT_EQ(qNetJoinSession(0, "near"), 1);
  qNetAddHandler(QNET_MSG_GAME, netRecord);
  const uint32_t self = peers.id(0);
  // The joiner is peer 0 in this test, and its one remote player is the host.
  ASSERT_TRUE(pump([&] { return peers.with(0, [] { return qNetGetRemoteCount(); }) == 1; }));
  net_seen.clear();
  for (int k = 0; k < 50; ++k) {
    auto m = netMessage(QNET_MSG_GAME, self, 1);
    m[QNET_HEADER_SIZE] = static_cast<uint8_t>(k);
    peers.with(0, [&] { return qNetSend(m.data(), static_cast<int>(m.size()), 1, 0); });
  }
  EXPECT_TRUE(pump([&] { return net_seen.size() >= 50; }));
  // Echoed in order, each stamped with the far host's id.
  for (size_t k = 0; k < net_seen.size(); ++k) {
    EXPECT_EQ(net_seen[k].kind, QNET_MSG_GAME);
    EXPECT_EQ(net_seen[k].bytes[QNET_HEADER_SIZE], k);
    EXPECT_NE(net_seen[k].sender, self);
  }
  // SIGKILL gives the host no chance to say goodbye, so the loss has to be noticed by timeout.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  // The transport gives up after its 5 s timeout plus ENet's back-off; a loaded
  // machine (sanitizers, parallel tests) can stretch that well past 10 s.
  EXPECT_TRUE(pump([&] { return peers.with(0, [] { return qNetSessionLost(); }) == 1; }, nullptr, 30000));
}

// A peer of its own process: joins, waits to know all four players,
// broadcasts once and exits 0 when both other joiners' messages, and no copy
// of its own, came.
[[noreturn]] void joinerProcess(uint16_t port, const char* name) {
  // The fork copied the parent's memory, so records from earlier tests could be counted as
  // messages.
  net_seen.clear();
  EnetSessionPeer peer;
  _exit(peer.run(port, name) ? 0 : 1);
}

// Returns only in the parent, with -1 when the fork failed; both calls in the child branch end the
// process.
pid_t spawn(int out, bool host, uint16_t port = 0, const char* name = nullptr) {
  const pid_t pid = fork();
  if (pid == 0) {
    // Echoes are off because each joiner counts exactly two messages, and a host's reply would be
    // a third.
    if (host) hostProcess(out, false);
    joinerProcess(port, name);
  }
  return pid;
}

TEST_F(EnetSession, FourPeersInFourProcessesHearEachOtherOnce) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t host_pid = spawn(fds[1], true);
  ASSERT_GE(host_pid, 0);
  close(fds[1]);
  uint16_t ports[2] = {};
  pollfd p{fds[0], POLLIN, 0};
  const bool told = poll(&p, 1, 5000) == 1 && read(fds[0], ports, sizeof ports) == sizeof ports;
  close(fds[0]);
  std::vector<pid_t> joiners;
  if (told)
    for (const char* name : {"two", "three"}) joiners.push_back(spawn(-1, false, ports[0], name));
  EnetSessionPeer self;
  // The test process plays the third joiner itself, and doesn't try when the host never gave its
  // ports.
  const bool mine = told && self.run(ports[0], "one");
  int exits = 0;
  // The joiners are waited for before the host is killed, since they need it to finish.
  for (pid_t j : joiners) {
    int status = 0;
    waitpid(j, &status, 0);
    exits += WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  kill(host_pid, SIGKILL);
  waitpid(host_pid, nullptr, 0);
  // The checks come after each child has been reaped, so a failure leaves no process behind.
  ASSERT_TRUE(told);
  EXPECT_TRUE(mine);
  EXPECT_EQ(exits, 2);
}

}  // namespace
