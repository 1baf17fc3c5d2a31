// The network layer over the in-memory transport: slots, the receive loop,
// handlers, notices, and the check that drops forged messages.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/qNetwork/net_fixture.h"
#include "qError/qError.h"

namespace {

// Drives the network layer through an in-memory hub, so delivery needs no sockets and no waiting.
// A test opens the hub, joins peers, whose indexes follow join order with the host first, and
// calls `settle` so that they learn of each other. Handlers record into the shared `net_seen`,
// which tests clear or count from a baseline. `inject` and the hub's own call place an event
// straight in front of one peer, which lets the forgery table present messages that the layer must
// refuse. A few tests use a bare context with no session at all.
class MemorySession : public ::testing::Test {
 protected:
  void SetUp() override { net_seen.clear(); }
  void open(int max_players) { hub = std::make_unique<PlatNetMemoryHub>("Test Session", max_players); }
  int join(const std::string& name) {
    PlatNetTransport* t = hub->join(name).release();
    // A refused join adds no context, so indexes keep matching the peers that did get in.
    if (!t) return -1;
    const int i = peers.add(t, name);
    qNetAddHandler(QNET_MSG_GAME, netRecord);
    // Starts at the slot tables, before the notices, because the group test counts how often a
    // table goes out.
    for (int kind = QNET_MSG_PLAYER_SLOTS; kind <= QNET_NOTE_NAME_SET; ++kind)
      qNetAddHandler(static_cast<int16_t>(kind), netRecord);
    return i;
  }
  void leave(int i) {
    peers.with(i, [] { qNetShutdown(); });
  }
  int seen(int peer, int kind, uint32_t sender) {
    int n = 0;
    for (const NetSeen& s : net_seen) n += s.peer == peers.contexts[peer] && s.kind == kind && s.sender == sender;
    return n;
  }
  // `stamped` is the sender the transport vouches for, while `bytes` carries the sender written in
  // the header. Being separate, the two can be made to disagree.
  void inject(int peer, uint32_t stamped, const std::vector<uint8_t>& bytes) {
    hub->inject(peers.id(peer), PlatNetEvent{PlatNetEventType::DATA, stamped, 0, {}, bytes});
  }
  // Declared before `peers` so that it is destroyed after them: members go in reverse order, and
  // shutting a context down still needs the hub its transport came from.
  std::unique_ptr<PlatNetMemoryHub> hub;
  NetPeers peers;
};

TEST_F(MemorySession, SlotsFillTheSessionAndAFullSessionGivesMinusOne) {
  open(4);
  for (const char* name : {"host", "one", "two", "three"}) join(name);
  peers.settle();
  for (int i = 0; i < 4; ++i) {
    // Every peer agrees on every slot, its own included.
    for (int j = 0; j < 4; ++j)
      EXPECT_EQ(peers.with(i, [&] { return qNetGetPlayerSlot(peers.id(j)); }), j) << "peer " << i << " of " << j;
  }
  // Four players fill the four slots, so there is none to give.
  EXPECT_EQ(peers.with(0, [] { return qNetAllocPlayerSlot(); }), -1);
  leave(1);
  peers.settle();
  // Slots 0, 2 and 3 stay taken: the next player gets 1, and then none is left.
  EXPECT_EQ(peers.with(0, [] { return qNetAllocPlayerSlot(); }), 1);
  // The call before took slot 1 although no player came with it. Allocation alone reserves a slot,
  // and the player count below stays at 3.
  EXPECT_EQ(peers.with(0, [] { return qNetAllocPlayerSlot(); }), -1);
  EXPECT_EQ(peers.with(0, [] { return qNetGetPlayerCount(); }), 3);
}

// A context that joins a second session keeps nothing of the first: its
// players, slots and host flag would let old ids through and fill the slots.
TEST_F(MemorySession, ASecondSessionStartsWithNothingOfTheFirst) {
  open(4);
  const int host = join("host");
  join("one");
  peers.settle();
  // Kept so that the second session can be asked about a player who belonged only to the first.
  const uint32_t old_player = peers.id(1);
  ASSERT_EQ(peers.with(host, [] { return qNetIsHost(); }), 1);
  ASSERT_EQ(peers.with(host, [] { return qNetGetRemoteCount(); }), 1);
  PlatNetMemoryHub second("Second", 4);
  // Joins first and so becomes the second session's host, which makes the context under test a
  // plain guest. No context runs for this transport, so nobody sends the guest a slot table.
  auto other_host = second.join("other host");
  ASSERT_NE(other_host, nullptr);
  // The same context is shut down and connected again, which is the case where leftovers could
  // survive.
  peers.with(host, [&] {
    qNetShutdown();
    return qNetConnect(second.join("host again").release(), "host again");
  });
  EXPECT_EQ(peers.with(host, [] { return qNetIsHost(); }), 0);
  EXPECT_EQ(peers.with(host, [&] { return qNetFindPlayer(old_player) != nullptr; }), false);
  // Nothing has been received yet, so the context knows only itself. The receive below brings in
  // the other host.
  EXPECT_EQ(peers.with(host, [] { return qNetGetPlayerCount(); }), 1);
  EXPECT_EQ(peers.with(host, [] { return qNetGetLocalSlot(); }), -1);
  EXPECT_EQ(peers.with(host, [] { return qNetEnumGroups(-1); }), 0);
  peers.with(host, [] { return qNetReceive(-1); });
  EXPECT_EQ(peers.with(host, [] { return qNetGetRemoteCount(); }), 1) << "the second session's host alone";
  // The second hub goes first: its peer may not outlive it.
  peers.with(host, [] {
    qNetShutdown();
    return 0;
  });
}

TEST_F(MemorySession, ReceiveTakesEveryPendingMessageOrAtMostN) {
  open(2);
  join("host");
  join("guest");
  peers.settle();
  const uint32_t guest = peers.id(1);
  auto game = netMessage(QNET_MSG_GAME, guest);
  for (int k = 0; k < 3; ++k) peers.with(1, [&] { return qNetBroadcast(game.data(), static_cast<int>(game.size())); });
  // An event that isn't a message also counts in the result: three game messages and this rename
  // make 4.
  hub->inject(peers.id(0), PlatNetEvent{PlatNetEventType::NAME_SET, 0, guest, "renamed", {}});
  EXPECT_EQ(peers.with(0, [] { return qNetReceive(-1); }), 4);
  EXPECT_EQ(seen(0, QNET_MSG_GAME, guest), 3);
  EXPECT_EQ(seen(0, QNET_NOTE_NAME_SET, guest), 1);

  for (int k = 0; k < 4; ++k) peers.with(1, [&] { return qNetBroadcast(game.data(), static_cast<int>(game.size())); });
  // Four messages taken at most two at a time give 2, 2 and then 0.
  EXPECT_EQ(peers.with(0, [] { return qNetReceive(2); }), 2);
  EXPECT_EQ(peers.with(0, [] { return qNetReceive(2); }), 2);
  EXPECT_EQ(peers.with(0, [] { return qNetReceive(2); }), 0);
}

TEST_F(MemorySession, HandlersRunInRegistrationOrderAndRemovalKeepsTheRest) {
  // Static so that lambdas without captures can reach it. It therefore keeps its contents between
  // runs and has to be cleared.
  static std::vector<int> order;
  order.clear();
  QNetCallback first = [](uint32_t, const QNetMessage*) { order.push_back(1); };
  QNetCallback second = [](uint32_t, const QNetMessage*) { order.push_back(2); };
  QNetCallback other = [](uint32_t, const QNetMessage*) { order.push_back(9); };
  QNetContext* c = qNetCreateContext();
  qNetUseContext(c);
  qNetAddHandler(8, first);
  qNetAddHandler(8, second);
  qNetAddHandler(9, other);
  const QNetMessage m{8, QNET_HEADER_SIZE, 1};
  // Dispatching directly needs no session. The handler for kind 9 must stay silent, so a 9 in
  // `order` would mean that kinds were mixed up.
  qNetDispatch(1, &m);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(qNetRemoveHandler(8, first), 1);
  order.clear();
  qNetDispatch(1, &m);
  EXPECT_EQ(order, (std::vector<int>{2}));
  // This context isn't in `peers`, so the test destroys it and then clears the current context,
  // which would otherwise still name it.
  qNetDestroyContext(c);
  qNetUseContext(nullptr);
}

TEST_F(MemorySession, AGroupCreatedTwiceIsRecordedOnceButItsTableGoesOutTwice) {
  open(2);
  join("host");
  join("guest");
  peers.settle();
  peers.with(0, [] { return qNetCreateGroup("Blue"); });
  peers.settle();
  uint32_t group = 0;
  const char* name = nullptr;
  ASSERT_EQ(peers.with(0, [&] { return qNetFirstGroup(&group, &name); }), 1);
  EXPECT_STREQ(name, "Blue");
  // A baseline taken after the first creation, so that only the table caused by the repeated event
  // is counted.
  const int tables = seen(1, QNET_MSG_TEAM_SLOTS, peers.id(0));
  // Hands the host a creation event with an id it already knows. The group count must stay at 1
  // while the guest receives one more table.
  hub->inject(peers.id(0), PlatNetEvent{PlatNetEventType::GROUP_CREATED, 0, group, "Blue", {}});
  peers.settle();
  EXPECT_EQ(peers.with(0, [] { return qNetEnumGroups(-1); }), 1);
  EXPECT_EQ(seen(1, QNET_MSG_TEAM_SLOTS, peers.id(0)), tables + 1);
  // Both peers hold the group in team slot 0, and group id 0 holds no slot.
  EXPECT_EQ(peers.with(1, [&] { return qNetGetTeamSlot(group); }), 0);
  EXPECT_EQ(peers.with(1, [] { return qNetGetTeamSlot(0); }), -1);
  EXPECT_EQ(peers.with(1, [] { return qNetGetTeamGroup(0); }), group);
  // Slots run from 0 to 31, so 32 is the first index out of range and gives no group.
  EXPECT_EQ(peers.with(1, [] { return qNetGetTeamGroup(32); }), 0u);
}

TEST_F(MemorySession, FourPeersLearnEachOtherAndTheirTeamsAndBroadcastsNeverLoopBack) {
  open(8);
  join("host");
  // Created before the others join, so each of them has to be told of it on arrival.
  peers.with(0, [] { return qNetCreateGroup("Red"); });
  join("one");
  peers.settle();
  uint32_t red = 0;
  const char* name = nullptr;
  peers.with(1, [&] { return qNetFirstGroup(&red, &name); });
  ASSERT_NE(red, 0u);
  peers.with(1, [&] { return qNetJoinGroup(red); });
  join("two");
  join("three");
  peers.settle();
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(peers.with(i, [] { return qNetGetRemoteCount(); }), 3);
    EXPECT_EQ(peers.with(i, [] { return qNetGetPlayerCount(); }), 4);
  }
  // A late joiner learnt the earlier player's team and name.
  const uint32_t one = peers.id(1);
  QNetPlayer* p = peers.with(3, [&] { return qNetFindPlayer(one); });
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p->short_name, "one");
  ASSERT_NE(p->team, nullptr);
  EXPECT_EQ(p->team->id, red);
  // Red is the only group, so it has the first team slot.
  EXPECT_EQ(peers.with(1, [] { return qNetGetLocalTeamSlot(); }), 0);

  // Clears the notices and tables from joining, leaving the broadcast as what is counted.
  net_seen.clear();
  auto game = netMessage(QNET_MSG_GAME, peers.id(2), 4);
  peers.with(2, [&] { return qNetBroadcast(game.data(), static_cast<int>(game.size())); });
  peers.settle();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(seen(i, QNET_MSG_GAME, peers.id(2)), i == 2 ? 0 : 1) << i;
}

TEST_F(MemorySession, ALeavingPeerGivesADestroyNoticeAndAGoneHostALostSession) {
  // Static so that the captureless handler below can write to it.
  static uint32_t found = 0;
  open(4);
  join("host");
  join("one");
  join("two");
  peers.settle();
  const uint32_t one = peers.id(1);
  // The notice comes before the record goes.
  peers.with(2, [] {
    // A second handler for a kind that already has the recorder; both run. It looks the player up
    // during the notice, when the record must still exist, and the lookup after `settle` must give
    // null.
    return qNetAddHandler(QNET_NOTE_PLAYER_DESTROYED,
                          [](uint32_t id, const QNetMessage*) { found = qNetFindPlayer(id) ? id : 0; });
  });
  leave(1);
  peers.settle();
  EXPECT_EQ(found, one);
  EXPECT_EQ(seen(2, QNET_NOTE_PLAYER_DESTROYED, one), 1);
  EXPECT_EQ(peers.with(2, [&] { return qNetFindPlayer(one); }), nullptr);
  leave(0);
  peers.settle();
  EXPECT_EQ(peers.with(2, [] { return qNetSessionLost(); }), 1);
}

TEST_F(MemorySession, ShortMessagesAreDroppedUncounted) {
  open(2);
  join("host");
  join("guest");
  peers.settle();
  const int before = peers.with(0, [] { return qNetDroppedCount(); });
  // The header takes 8 bytes. Three bytes end inside the size field, and seven are one short of a
  // full header.
  for (size_t n : {3u, 7u}) {
    auto m = netMessage(QNET_MSG_GAME, peers.id(1));
    m.resize(n);
    inject(0, peers.id(1), m);
  }
  // Dropped messages don't add to the receive result. They show only in the dropped count, which
  // rises by one for each.
  EXPECT_EQ(peers.with(0, [] { return qNetReceive(-1); }), 0);
  EXPECT_EQ(peers.with(0, [] { return qNetDroppedCount(); }), before + 2);
  EXPECT_EQ(seen(0, QNET_MSG_GAME, peers.id(1)), 0);
}

// A forged message: what reaches peer `to` (0 host, 1 and 2 clients).
struct Forgery {
  const char* name;
  int to;
  // A function, not a ready event, because player ids exist only once the test has joined its
  // peers.
  std::function<PlatNetEvent(uint32_t host, uint32_t one, uint32_t two)> make;
};

// GoogleTest finds this by name and prints the row's name instead of its raw bytes.
void PrintTo(const Forgery& f, std::ostream* os) { *os << f.name; }

// Wraps raw bytes as if they had come from `stamped`, leaving the header inside them as written.
PlatNetEvent data(uint32_t stamped, std::vector<uint8_t> bytes) {
  return PlatNetEvent{PlatNetEventType::DATA, stamped, 0, {}, std::move(bytes)};
}

// A slot table of n entries from `sender`, every slot `slot`.
std::vector<uint8_t> table(int kind, uint32_t sender, int n, int32_t slot, uint32_t id) {
  QUtlByteWriter out;
  out.put_i16(static_cast<int16_t>(kind));
  // The 8-byte header and the 4-byte count make 12, and each entry adds a 4-byte id and a 4-byte
  // slot. One entry gives 20 bytes, and 33 give 276.
  out.put_i16(static_cast<int16_t>(12 + 8 * n));
  out.put_u32(sender);
  out.put_i32(n);
  for (int i = 0; i < n; ++i) {
    out.put_u32(id);
    out.put_i32(slot);
  }
  return out.bytes();
}

// Rows that name a size pass it as the last argument of `netMessage`: with 4 payload bytes the
// true size is 12, so 16 and 8 are both wrong. Slot table rows aim at a limit of 32, with 33
// entries or index 32. Each row's name also becomes part of a test name, so it must be unique and
// use only letters, digits and underscores.
const Forgery kForgeries[] = {
    {"size_field_too_large", 0, [](uint32_t, uint32_t one, uint32_t) { return data(one, netMessage(8, one, 4, 16)); }},
    {"size_field_too_small", 0, [](uint32_t, uint32_t one, uint32_t) { return data(one, netMessage(8, one, 4, 8)); }},
    {"sender_not_the_stamped_id", 0,
     [](uint32_t, uint32_t one, uint32_t two) { return data(one, netMessage(8, two)); }},
    {"sender_zero", 0, [](uint32_t, uint32_t, uint32_t) { return data(0, netMessage(8, 0)); }},
    {"sender_not_in_the_session", 0,
     [](uint32_t, uint32_t, uint32_t) { return data(12345, netMessage(8, 12345)); }},
    {"kind_4_from_the_wire", 1, [](uint32_t host, uint32_t, uint32_t) { return data(host, netMessage(4, host)); }},
    {"kind_3_from_the_wire", 1, [](uint32_t host, uint32_t, uint32_t) { return data(host, netMessage(3, host)); }},
    {"kind_1_from_a_client", 1,
     [](uint32_t, uint32_t, uint32_t two) { return data(two, table(1, two, 1, 5, two)); }},
    {"kind_2_from_a_client", 0,
     [](uint32_t, uint32_t one, uint32_t) { return data(one, table(2, one, 0, 0, 0)); }},
    {"33_slot_entries", 1,
     [](uint32_t host, uint32_t, uint32_t two) { return data(host, table(1, host, 33, 1, two)); }},
    {"slot_index_32", 1, [](uint32_t host, uint32_t, uint32_t two) { return data(host, table(1, host, 1, 32, two)); }},
    {"slot_index_negative", 1,
     [](uint32_t host, uint32_t, uint32_t two) { return data(host, table(1, host, 1, -1, two)); }},
    {"table_size_not_12_plus_8n", 1,
     [](uint32_t host, uint32_t, uint32_t two) {
       auto t = table(1, host, 2, 1, two);
       // Two entries make 28 bytes. The size field is lowered to 20 and the data cut to match, so
       // the header agrees with the real length. Only the count, still 2, contradicts it, since
       // two entries need 28.
       t[2] = 20;  // says one entry, holds two
       t.resize(20);
       t[8] = 2;
       return data(host, t);
     }},
    {"oversized", 0,
     [](uint32_t, uint32_t one, uint32_t) {
       // The payload and the 8 header bytes come to 32768, one more than a signed 16-bit size can
       // hold. The field wraps to -32768 and can't match the real length.
       auto m = netMessage(8, one, 32760);
       return data(one, m);
     }},
    {"team_data_of_5_bytes", 1,
     [](uint32_t, uint32_t, uint32_t two) {
       // A group id takes 4 bytes, so 5 is the wrong length whatever the bytes say.
       return PlatNetEvent{PlatNetEventType::DATA_SET, 0, two, {}, {1, 0, 0, 0, 0}};
     }},
    {"team_data_naming_no_group", 1,
     [](uint32_t, uint32_t, uint32_t two) {
       // The length is right here, but this test creates no groups, so the id can't match one.
       return PlatNetEvent{PlatNetEventType::DATA_SET, 0, two, {}, {9, 9, 9, 9}};
     }},
    {"player_name_of_80_characters", 1,
     [](uint32_t, uint32_t, uint32_t) {
       // The id is new to the session, so the overlong name is what has to get the event refused.
       return PlatNetEvent{PlatNetEventType::PLAYER_CREATED, 0, 777, std::string(80, 'x'), {}};
     }},
};

class ForgedMessage : public MemorySession, public ::testing::WithParamInterface<Forgery> {};

TEST_P(ForgedMessage, IsDroppedCountedAndNeverDelivered) {
  open(4);
  join("host");
  join("one");
  join("two");
  peers.settle();
  // Joining has already recorded notices and tables, and the check below needs an empty list.
  net_seen.clear();
  const Forgery& f = GetParam();
  const int to = f.to;
  const int before = peers.with(to, [] { return qNetDroppedCount(); });
  const int slot_before = peers.with(to, [&] { return qNetGetPlayerSlot(peers.id(2)); });
  hub->inject(peers.id(to), f.make(peers.id(0), peers.id(1), peers.id(2)));
  // One event was waiting, so 0 means it was taken and refused, not handled.
  EXPECT_EQ(peers.with(to, [] { return qNetReceive(-1); }), 0);
  EXPECT_EQ(peers.with(to, [] { return qNetDroppedCount(); }), before + 1);
  // The message after `<<` is evaluated only when the check fails, so `front()` is never called on
  // an empty list.
  EXPECT_TRUE(net_seen.empty()) << net_seen.front().kind;
  EXPECT_EQ(peers.with(to, [&] { return qNetGetPlayerSlot(peers.id(2)); }), slot_before);
  // Accepting the created player with the long name would have made this 3.
  EXPECT_EQ(peers.with(to, [] { return qNetGetRemoteCount(); }), 2);
}

// Uses the row names instead of numbers, so a failing forgery can be read from the test's name.
INSTANTIATE_TEST_SUITE_P(Table, ForgedMessage, ::testing::ValuesIn(kForgeries),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NetErrorName, GivesThePublishedNameOrUnknown) {
  EXPECT_STREQ(qNetErrorName(DPERR_SESSIONLOST), "DPERR_SESSIONLOST");
  EXPECT_STREQ(qNetErrorName(DP_OK), "DP_OK");
  EXPECT_STREQ(qNetErrorName(DPERR_CONNECTIONLOST), "DPERR_CONNECTIONLOST");
  EXPECT_STREQ(qNetErrorName(platNetResult(2040)), "DPERR_CANTLOADSECURITYPACKAGE");
  EXPECT_STREQ(qNetErrorName(0x12345), "unknown");
  // The check returns 1 for success and 0 for an error code, the reverse of treating the code
  // itself as a truth value.
  EXPECT_EQ(qNetCheck(DP_OK, __FILE__, __LINE__), 1);
  EXPECT_EQ(qNetCheck(DPERR_TIMEOUT, __FILE__, __LINE__), 0);
}

TEST(NetContext, WithoutASessionNothingIsReceivedAndNoSlotIsGiven) {
  QNetContext* c = qNetCreateContext();
  qNetUseContext(c);
  // An empty queue gives 0 too, so this result alone doesn't tell a caller that there is no
  // session; `qNetInSession` does.
  EXPECT_EQ(qNetReceive(-1), 0);
  EXPECT_EQ(qNetAllocPlayerSlot(), -1);
  EXPECT_EQ(qNetGetLocalId(), 0u);
  EXPECT_EQ(qNetGetLocalSlot(), -1);
  EXPECT_EQ(qNetInSession(), 0);
  qNetDestroyContext(c);
  qNetUseContext(nullptr);
}

}  // namespace
