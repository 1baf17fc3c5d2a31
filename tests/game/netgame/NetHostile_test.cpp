// The network game as the host of a real session over ENet on the loopback,
// its clients scripted: a launch flood fires no more than a jet carries,
// kills count once a life and only on the victim's own word, a departed
// player's jet and tree are freed, and a kill through a weapon hit scores
// on both sides. Every wait is bounded.
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "game/netgame/net_game_fixture.h"
#include "game/vehicles/PlayerSetup.h"
#include "game/world/Vehicle.h"
#include "qClass/kwNode.h"
#include "qClass/kwTransform.h"

namespace net_hostile_test {

using Clock = std::chrono::steady_clock;
constexpr uint32_t kTimeoutMs = 3000;
const auto kRemoteWord = reinterpret_cast<void*>(0x2000000);

class HostilePeer : public NetGameTest {
 protected:
  // The game hosts; `players` - 1 clients join over the loopback, all in
  // the host's team.
  void openLoopback(int players) {
    me_ = 0;
    peers_ = std::make_unique<NetPeers>();
    int32_t r = 0;
    auto t = netLoopbackHost("Hostile", 8, "pilot0", kTimeoutMs, &r);
    ASSERT_NE(t, nullptr) << r;
    port_ = t->sessionPort();
    peers_->add(t.release(), "pilot0");
    qNetAddHandler(QNET_MSG_GAME_MARK, netRecord);
    for (int i = 1; i < players; ++i) ASSERT_GE(joinClient("pilot" + std::to_string(i)), 0);
    peers_->with(0, [] { return qNetCreateGroup("Blue"); });
    uint32_t group = 0;
    const char* name = nullptr;
    ASSERT_TRUE(until([&] {
      for (int i = 0; i < players; ++i)
        if (!peers_->with(i, [&] { return qNetFirstGroup(&group, &name); })) return false;
      return true;
    }));
    for (int i = 0; i < players; ++i) peers_->with(i, [&] { return qNetJoinGroup(group); });
    ASSERT_TRUE(until([&] {
      for (int i = 0; i < players; ++i)
        if (peers_->with(i, [] { return qNetGetLocalTeamSlot() < 0 || qNetGetLocalSlot() < 0; })) return false;
      return true;
    }));
  }
  // A scripted client: its index, or -1.
  int joinClient(const std::string& name) {
    auto t = platNetJoinSession("127.0.0.1", port_, QNET_APPLICATION, name, kTimeoutMs, nullptr);
    if (!t) return -1;
    PlatNetTransport* raw = t.get();
    if (!until([&] { return raw->service() == 1; })) return -1;
    const int i = peers_->add(t.release(), name);
    for (int16_t kind : {8, 9, 10, 11, 15, 16, 17}) qNetAddHandler(kind, netRecord);
    const uint32_t id = raw->localId();
    if (!until([&] { return game([&] { return qNetFindPlayer(id) != nullptr; }); })) return -1;
    return i;
  }
  template <typename F>
  bool until(F done, int limit_ms = 8000) {
    const auto end = Clock::now() + std::chrono::milliseconds(limit_ms);
    while (Clock::now() < end) {
      for (int i = 0; i < static_cast<int>(peers_->contexts.size()); ++i) peers_->with(i, [] { return qNetReceive(-1); });
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  // The client sends each message, then a mark; true once the game has
  // handled them all (the guaranteed channel keeps their order).
  bool deliver(int from, const std::vector<std::vector<uint8_t>>& messages) {
    for (const auto& m : messages)
      peers_->with(from, [&] { return qNetBroadcast(m.data(), static_cast<int>(m.size())); });
    const auto mark = netMessage(QNET_MSG_GAME_MARK, id(from), 4);
    const size_t before = marks(from);
    const uint32_t host = id(0);  // read first: id() switches the context
    peers_->with(from, [&] { return qNetSend(mark.data(), static_cast<int>(mark.size()), 1, host); });
    return until([&] { return marks(from) > before; }, 20000);
  }
  bool deliver(int from, const std::vector<uint8_t>& message, int times = 1) {
    return deliver(from, std::vector<std::vector<uint8_t>>(static_cast<size_t>(times), message));
  }
  size_t marks(int from) {
    size_t n = 0;
    for (const NetSeen& s : net_seen) n += s.peer == peers_->contexts[0] && s.kind == QNET_MSG_GAME_MARK && s.sender == id(from);
    return n;
  }
  static int remoteProjectiles() {
    int n = 0;
    for (int i = 0; i < qWepCount(); ++i)
      for (const Projectile* p = qWepGet(i)->active; p; p = p->next) n += p->owner_vehicle == kRemoteWord;
    return n;
  }
  static int vehicles() {
    int n = 0;
    for (const CVehicle* v = g_vehicle_list.first; v; v = v->next) ++n;
    return n;
  }
  // Past what the game's own kinds use: the scripted clients' mark.
  static constexpr int16_t QNET_MSG_GAME_MARK = 40;
  uint16_t port_ = 0;
};

TEST_F(HostilePeer, ALaunchFloodFiresNoMoreThanTheJetCarries) {
  openLoopback(2);
  start();
  ASSERT_TRUE(deliver(1, NetWrite(state(1, {0, 300, -500}))));
  CVehicle* remote = NetPeerAt(1)->vehicle;
  ASSERT_NE(remote, nullptr);
  const int carried = static_cast<int>(remote->weapon_slots[4].rounds);
  ASSERT_GT(carried, 0);
  ASSERT_LT(carried, 20);
  const int pool = qWepPoolFree();
  // Five bursts of a hundred launches, each a while after the last.
  for (int burst = 0; burst < 5; ++burst) {
    qutl_total_time += 10;
    ASSERT_TRUE(deliver(1, NetWrite(NetWeaponLaunch{id(1), 4, 0}), 100));
  }
  EXPECT_EQ(remoteProjectiles(), carried);
  EXPECT_EQ(qWepPoolFree(), pool - carried);
  // A new life after a kill that counted loads the stores again.
  ASSERT_TRUE(deliver(1, NetWrite(NetKillReport{id(1), static_cast<int32_t>(id(0))})));
  qutl_total_time += 10;
  ASSERT_TRUE(deliver(1, NetWrite(state(1, {0, 300, -500}))));
  ASSERT_TRUE(deliver(1, NetWrite(NetWeaponLaunch{id(1), 4, 0}), 50));
  EXPECT_EQ(remoteProjectiles(), carried + 1);
}

TEST_F(HostilePeer, AKillCountsOnceAVictimLifeAndOnlyOnTheVictimsWord) {
  openLoopback(3);
  start();
  ASSERT_TRUE(deliver(1, NetWrite(state(1, {0, 300, 0}))));
  ASSERT_TRUE(deliver(2, NetWrite(state(2, {500, 300, 0}))));
  ASSERT_EQ(NetPeerCount(), 3);
  NetPeer* one = FindNetPeer(id(1));
  NetPeer* two = FindNetPeer(id(2));
  // A thousand reports of one death give one kill.
  ASSERT_TRUE(deliver(1, NetWrite(NetKillReport{id(1), static_cast<int32_t>(id(2))}), 1000));
  EXPECT_EQ(two->score, 1);
  // Another member's fifty reports of its own death make no leader either.
  ASSERT_TRUE(deliver(2, NetWrite(NetKillReport{id(2), static_cast<int32_t>(id(1))}), 50));
  EXPECT_EQ(one->score, 1);
  // Forged: a death told in another's name, a kill by oneself.
  ASSERT_TRUE(deliver(2, {NetWrite(NetKillReport{id(1), static_cast<int32_t>(id(2))}),
                          NetWrite(NetKillReport{id(2), static_cast<int32_t>(id(2))})}));
  EXPECT_EQ(one->score, 1);
  EXPECT_EQ(two->score, 1);
  // A living state at once is no new life; one a respawn later is.
  ASSERT_TRUE(deliver(1, {NetWrite(state(1, {0, 300, 0})), NetWrite(NetKillReport{id(1), static_cast<int32_t>(id(2))})}));
  EXPECT_EQ(two->score, 1);
  qutl_total_time += 5;
  ASSERT_TRUE(deliver(1, {NetWrite(state(1, {0, 300, 0})), NetWrite(NetKillReport{id(1), static_cast<int32_t>(id(2))})}));
  EXPECT_EQ(two->score, 2);
  EXPECT_EQ(NetPeerAt(0)->score, 0);
}

TEST_F(HostilePeer, ADepartedPlayersJetAndItsTreeAreFreed) {
  openLoopback(2);
  start();
  ASSERT_TRUE(deliver(1, NetWrite(state(1, {0, 300, 0}))));
  const int vehicles_before = vehicles();
  const int nodes_before = kwNodeCountInUse();
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    const int c = joinClient("passer" + std::to_string(round));
    ASSERT_GE(c, 0);
    const uint32_t who = id(c);
    ASSERT_TRUE(deliver(c, NetWrite(state(c, {100.0f * static_cast<float>(round), 300, 0}))));
    ASSERT_NE(FindNetPeer(who), nullptr);
    ASSERT_EQ(vehicles(), vehicles_before + 1);
    peers_->with(c, [] {
      qNetShutdown();
      return 0;
    });
    ASSERT_TRUE(until([&] { return FindNetPeer(who) == nullptr; }));
  }
  EXPECT_EQ(vehicles(), vehicles_before);
  EXPECT_EQ(kwNodeCountInUse(), nodes_before);
  EXPECT_EQ(NetPeerCount(), 2);
}

// Two players: a cannon shell of the client's jet hits the host's; the hit
// goes through the host's damage code, which reports the kill.
TEST_F(HostilePeer, AKillByACannonHitScoresOnBothSides) {
  openLoopback(2);
  start();
  ASSERT_TRUE(deliver(1, NetWrite(state(1, {player_->position.x, player_->position.y + 3, player_->position.z + 40}))));
  CVehicle* remote = NetPeerAt(1)->vehicle;
  ASSERT_NE(remote, nullptr);
  WeaponDef* cannon = remote->weapon_slots[remote->loadout[0]].weapon;
  ASSERT_NE(cannon, nullptr);
  ASSERT_TRUE(WeaponTraitFlags(cannon) & WEAPON_CANNON);
  game([&] {
    KWHit h{};
    h.node = player_->healthy_node;
    kwNodeGetWorldPosition(h.node, &h.point);
    qWepDispatchHit(cannon, remote->node, h.point, &h, player_->health_max * 2);
    return 0;
  });
  EXPECT_EQ(player_->state, VEHICLE_DEAD);
  EXPECT_EQ(NetPeerAt(1)->score, 1);
  // The client heard of the kill and of the scores.
  ASSERT_TRUE(until([&] { return !seen(1, NET_MSG_SCORES).empty(); }));
  EXPECT_EQ(seen(1, NET_MSG_KILL).size(), 1u);
  NetScoreTable t;
  const auto table = seen(1, NET_MSG_SCORES).back();
  ASSERT_TRUE(NetRead(table.data(), static_cast<int>(table.size()), &t));
  ASSERT_EQ(t.count, 2);
  EXPECT_EQ(t.entries[1].id, static_cast<int32_t>(id(1)));
  EXPECT_EQ(t.entries[1].score, 1);
}

}  // namespace net_hostile_test
