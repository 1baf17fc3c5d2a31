// A hostile client over ENet on the loopback against a real host: silent
// connections cannot lock the session, a group flood neither holds the
// host's frame nor grows what peers are sent, and only a group's maker or
// the host destroys it. Every wait is bounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include <time.h>

#include "engine/qNetwork/net_fixture.h"
#include "platform/testing/plat_net_silent.h"

namespace hostile_peer_test {

using Clock = std::chrono::steady_clock;
// Long enough that a flooder stays while a loaded machine drains its queue.
constexpr uint32_t kTimeoutMs = 10000;

class HostilePeer : public ::testing::Test {
 protected:
  void SetUp() override {
    net_seen.clear();
    int32_t r = 0;
    auto t = netLoopbackHost("Hostile", 8, "host", kTimeoutMs, &r);
    ASSERT_NE(t, nullptr) << r;
    port_ = t->sessionPort();
    host_ = t.get();
    peers_.add(t.release(), "host");
    record();
  }
  static void record() {
    qNetAddHandler(QNET_MSG_GAME, netRecord);
    qNetAddHandler(QNET_NOTE_GROUP_DESTROYED, netRecord);
  }
  // This thread's processor time: what a pass costs, whatever else the
  // machine runs meanwhile.
  static double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
  }
  // Every peer receives until `done` or the time is up; the longest of
  // the host's passes goes to `longest` (the clients' own work is theirs).
  template <typename F>
  bool pump(F done, int limit_ms = 8000, double* longest = nullptr) {
    const auto end = Clock::now() + std::chrono::milliseconds(limit_ms);
    while (Clock::now() < end) {
      const double start = cpuMs();
      peers_.with(0, [] { return qNetReceive(-1); });
      if (longest) *longest = std::max(*longest, cpuMs() - start);
      for (int i = 1; i < static_cast<int>(peers_.contexts.size()); ++i) peers_.with(i, [] { return qNetReceive(-1); });
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  // A joiner through the layer; its transport stays reachable for the script.
  PlatNetTransport* join(const char* name) {
    int32_t r = 0;
    auto t = platNetJoinSession("127.0.0.1", port_, QNET_APPLICATION, name, kTimeoutMs, &r);
    if (!t) return nullptr;
    PlatNetTransport* raw = t.get();
    if (!pump([&] { return raw->service() == 1; })) return nullptr;
    peers_.add(t.release(), name);
    record();
    const uint32_t id = raw->localId();
    if (!pump([&] { return peers_.with(0, [&] { return qNetFindPlayer(id) != nullptr; }); })) return nullptr;
    return raw;
  }
  int groups(int peer) {
    return peers_.with(peer, [] { return qNetEnumGroups(-1); });
  }
  // The layer keeps a destroyed group's record: its notice tells.
  bool destroyed(int peer, uint32_t id) {
    for (const NetSeen& s : net_seen)
      if (s.peer == peers_.contexts[static_cast<size_t>(peer)] && s.kind == QNET_NOTE_GROUP_DESTROYED && s.sender == id)
        return true;
    return false;
  }
  uint32_t groupNamed(int peer, const char* name) {
    return peers_.with(peer, [&] {
      uint32_t id = 0;
      const char* each = nullptr;
      for (int ok = qNetFirstGroup(&id, &each); ok; ok = qNetNextGroup(&id, &each))
        if (each && std::strcmp(each, name) == 0) return id;
      return 0u;
    });
  }
  // A marker message from the peer, seen by the host once all it sent before is handled.
  bool marker(int peer, double* longest = nullptr) {
    const uint32_t from = peers_.id(peer);
    auto m = netMessage(QNET_MSG_GAME, from, 4);
    peers_.with(peer, [&] { return qNetSend(m.data(), static_cast<int>(m.size()), 1, 0); });
    return pump([&] {
      for (const NetSeen& s : net_seen)
        if (s.peer == peers_.contexts[0] && s.sender == from) return true;
      return false;
    }, 30000, longest);
  }
  NetPeers peers_;
  uint16_t port_ = 0;
  PlatNetTransport* host_ = nullptr;  // owned by peer 0's context
};

TEST_F(HostilePeer, SilentConnectionsNeitherLockTheSessionNorStay) {
  PlatNetSilentConnections silent(port_, 12);
  ASSERT_TRUE(silent.opened());
  ASSERT_TRUE(pump([&] {
    silent.service();
    return silent.connected == 12;
  }));
  // A real player gets in while all twelve are open.
  ASSERT_NE(join("real"), nullptr);
  silent.service();
  EXPECT_EQ(silent.dropped, 0);
  // Then the host drops each at its hello's deadline.
  EXPECT_TRUE(pump([&] {
    silent.service();
    return silent.dropped == 12;
  }));
  EXPECT_EQ(peers_.with(0, [] { return qNetGetPlayerCount(); }), 2);
  // A player who left gets back in.
  peers_.with(1, [] {
    qNetShutdown();
    return 0;
  });
  ASSERT_TRUE(pump([&] { return peers_.with(0, [] { return qNetGetPlayerCount(); }) == 1; }));
  EXPECT_NE(join("again"), nullptr);
}

TEST_F(HostilePeer, AGroupFloodIsBoundedAndNeverHoldsTheHostsFrame) {
  PlatNetTransport* flooder = join("flooder");
  ASSERT_NE(flooder, nullptr);
  peers_.with(0, [] { return qNetCreateGroup("Host team"); });
  double gap = 0;
  for (int round = 0; round < 4; ++round) {
    for (int i = 0; i < 10000; ++i) flooder->createGroup("g" + std::to_string(i));
    // Its requests are all handled once its next message arrives.
    ASSERT_TRUE(marker(1, &gap)) << "round " << round;
  }
  ASSERT_TRUE(pump([&] { return groups(1) == 1 + PLAT_NET_GROUPS_PER_MEMBER; }, 3000, &gap));
  EXPECT_EQ(groups(0), 1 + PLAT_NET_GROUPS_PER_MEMBER);
  EXPECT_LT(gap, 100.0) << "the host's longest pass, ms";
  // A later joiner learns the bounded list alone.
  ASSERT_NE(join("later"), nullptr);
  ASSERT_TRUE(pump([&] { return groups(2) == 1 + PLAT_NET_GROUPS_PER_MEMBER; }, 20000)) << "the later joiner knows " << groups(2);
}

TEST_F(HostilePeer, OnlyAGroupsMakerOrTheHostDestroysIt) {
  PlatNetTransport* maker = join("maker");
  PlatNetTransport* other = join("other");
  ASSERT_NE(maker, nullptr);
  ASSERT_NE(other, nullptr);
  peers_.with(0, [] { return qNetCreateGroup("Blue"); });
  maker->createGroup("Red");
  maker->createGroup("Green");
  ASSERT_TRUE(pump([&] { return groups(2) == 3; }));
  const uint32_t blue = groupNamed(2, "Blue"), red = groupNamed(2, "Red"), green = groupNamed(2, "Green");
  ASSERT_TRUE(blue && red && green);
  // Another member destroys nothing: neither the host's team nor the maker's.
  for (uint32_t g : {blue, red}) other->destroyGroup(g);
  ASSERT_TRUE(marker(2));
  pump([] { return false; }, 100);
  for (int peer = 0; peer < 3; ++peer)
    for (uint32_t g : {blue, red}) EXPECT_FALSE(destroyed(peer, g)) << peer;
  // Its maker and the host do.
  maker->destroyGroup(red);
  host_->destroyGroup(green);
  EXPECT_TRUE(pump([&] {
    for (int peer = 0; peer < 3; ++peer)
      if (!destroyed(peer, red) || !destroyed(peer, green)) return false;
    return true;
  }));
  // A maker's team that nobody is in goes when it leaves.
  maker->createGroup("Gold");
  ASSERT_TRUE(pump([&] { return groupNamed(2, "Gold") != 0; }));
  const uint32_t gold = groupNamed(2, "Gold");
  peers_.with(1, [] {
    qNetShutdown();
    return 0;
  });
  EXPECT_TRUE(pump([&] { return destroyed(2, gold) && destroyed(0, gold); }));
  EXPECT_FALSE(destroyed(2, blue));
}

}  // namespace hostile_peer_test
