// The ENet transport's packet readers: what the writers make reads back as
// it was written, and a packet that breaks the wire's rules is refused
// whole, whichever peer sent it.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/plat_net_wire.h"

namespace {

// Four letters are given and the language fills the other twelve bytes with zero, so all 16 can be
// compared.
const uint8_t kApplication[16] = {'w', 'i', 'r', 'e'};

// A valid session that the tests share. Those that need a bad one change a single part of a copy,
// so this one has to stay acceptable to the readers.
PlatNetSessionDesc session() {
  PlatNetSessionDesc d;
  std::memcpy(d.application, kApplication, 16);
  d.instance[3] = 9;
  d.name = "dogfight";
  d.max_players = 4;
  d.current_players = 2;
  d.groups = {{7, "red"}};
  d.players = {"host", "ace"};
  return d;
}

PlatNetHello hello(const std::string& name) {
  PlatNetHello h;
  std::memcpy(h.application, kApplication, 16);
  h.name = name;
  return h;
}

// This and the next four wrappers give the readers one common signature, so a BadPacket can hold
// any of them. The decoded value is dropped; only acceptance counts.
bool helloRead(const std::vector<uint8_t>& p) {
  PlatNetHello h;
  return platNetGetHello(p.data(), p.size(), &h);
}
bool requestRead(const std::vector<uint8_t>& p) {
  PlatNetRequest r;
  return platNetGetRequest(p.data(), p.size(), &r);
}
bool welcomeRead(const std::vector<uint8_t>& p) {
  PlatNetWelcome w;
  return platNetGetWelcome(p.data(), p.size(), &w);
}
bool eventRead(const std::vector<uint8_t>& p) {
  PlatNetEvent e;
  return platNetGetEvent(p.data(), p.size(), &e);
}
bool answerRead(const std::vector<uint8_t>& p) {
  PlatNetAnswer a;
  return platNetGetAnswer(p.data(), p.size(), &a);
}

// Takes the packet by value, so the added byte does not reach the caller's copy. Readers have to
// use up the whole packet, and one byte left over is enough to refuse it.
std::vector<uint8_t> plus(std::vector<uint8_t> p, uint8_t extra) {
  p.push_back(extra);
  return p;
}

TEST(PacketReaders, ReadBackWhatTheWritersWrite) {
  const std::vector<uint8_t> h = platNetPutHello(hello("ace"));
  PlatNetHello hb;
  ASSERT_TRUE(platNetGetHello(h.data(), h.size(), &hb));
  EXPECT_EQ(hb.name, "ace");
  EXPECT_EQ(std::memcmp(hb.application, kApplication, 16), 0);

  // The word 0x1234 and the payload travel separately, and the payload has to come back with its
  // exact length.
  const std::vector<uint8_t> m = platNetPutRequest({PLAT_NET_OP_MESSAGE, 0x1234, {}, {1, 2, 3}});
  PlatNetRequest mb;
  ASSERT_TRUE(platNetGetRequest(m.data(), m.size(), &mb));
  EXPECT_EQ(mb.word, 0x1234u);
  EXPECT_EQ(mb.bytes, (std::vector<uint8_t>{1, 2, 3}));

  const std::vector<uint8_t> w = platNetPutWelcome({5, 6, session()});
  PlatNetWelcome wb;
  ASSERT_TRUE(platNetGetWelcome(w.data(), w.size(), &wb));
  EXPECT_EQ(wb.id, 5u);
  EXPECT_EQ(wb.host, 6u);
  EXPECT_EQ(wb.session.groups, session().groups);
  EXPECT_EQ(wb.session.players, session().players);

  const std::vector<uint8_t> e = platNetPutEvent({PlatNetEventType::DATA_SET, 0, 5, {}, {7, 0, 0, 0}});
  PlatNetEvent eb;
  ASSERT_TRUE(platNetGetEvent(e.data(), e.size(), &eb));
  EXPECT_EQ(eb.type, PlatNetEventType::DATA_SET);
  EXPECT_EQ(eb.data, (std::vector<uint8_t>{7, 0, 0, 0}));

  const std::vector<uint8_t> a = platNetPutAnswer({2300, session()});
  PlatNetAnswer ab;
  ASSERT_TRUE(platNetGetAnswer(a.data(), a.size(), &ab));
  EXPECT_EQ(ab.port, 2300);
  EXPECT_EQ(ab.session.name, "dogfight");

  const std::vector<uint8_t> q = platNetPutQuery(kApplication);
  EXPECT_TRUE(platNetIsQuery(q.data(), q.size(), kApplication));
  // Differs from the first byte on, so the query must be refused for an application it does not
  // name.
  const uint8_t other[16] = {'o'};
  EXPECT_FALSE(platNetIsQuery(q.data(), q.size(), other));
}

struct BadPacket {
  const char* name;
  // Reader and packet are functions, so the packet is built when its test runs and not while the
  // suite is registered. nineTeams needs this, as it makes checks of its own.
  std::function<bool(const std::vector<uint8_t>&)> read;
  std::function<std::vector<uint8_t>()> packet;
};

class BadPacketRefused : public ::testing::TestWithParam<BadPacket> {};

TEST_P(BadPacketRefused, Whole) { EXPECT_FALSE(GetParam().read(GetParam().packet())) << GetParam().name; }

// A welcome telling nine teams: the writer writes eight at the most, so the
// ninth is put in by hand before the (empty) player list.
std::vector<uint8_t> nineTeams() {
  // Without players the list is a single count byte at the very end, which gives the ninth team a
  // known place to go.
  PlatNetSessionDesc d = session();
  d.players.clear();
  // The session already has one team, so numbers 10 to 16 add seven and make eight.
  for (uint32_t g = 10; d.groups.size() < 8; ++g) d.groups.emplace_back(g, "t");
  std::vector<uint8_t> p = platNetPutWelcome({5, 6, d});
  // Sums the fields before the team count: 1 + 4 + 4 + 16 + 16 + 4 + 4 + 1 is 50, and the eight
  // letters of "dogfight" make it 58. A change to the welcome's layout has to be followed here;
  // the next check catches a wrong offset.
  const size_t count = 1 + 4 + 4 + 16 + 16 + 4 + 4 + 1 + d.name.size();
  EXPECT_EQ(p[count], 8);
  EXPECT_TRUE(welcomeRead(p));  // eight are taken
  p[count] = 9;
  // Six bytes make one team: a 4-byte number, low byte first, a name length of 1 and the letter.
  // They go in front of the final byte, the player count. With the count raised to 9 the packet is
  // well formed apart from having too many teams.
  p.insert(p.end() - 1, {99, 0, 0, 0, 1, 't'});
  return p;
}

// The session-lost and host events can be encoded by the writer, yet the reader must refuse them
// from the wire. The tests are named by index because the descriptions contain spaces, which
// GoogleTest does not allow in names.
INSTANTIATE_TEST_SUITE_P(
    Packets, BadPacketRefused,
    ::testing::Values(
        BadPacket{"a hello with a byte over", helloRead, [] { return plus(platNetPutHello(hello("ace")), 0); }},
        BadPacket{"a hello whose name holds a NUL", helloRead,
                  [] { return platNetPutHello(hello(std::string("a\0e", 3))); }},
        BadPacket{"a hello cut short", helloRead,
                  [] {
                    std::vector<uint8_t> p = platNetPutHello(hello("ace"));
                    p.pop_back();
                    return p;
                  }},
        BadPacket{"a request of no known op", requestRead, [] { return std::vector<uint8_t>{'Z', 0, 0, 0, 0}; }},
        BadPacket{"a team request with a byte over", requestRead,
                  [] { return plus(platNetPutRequest({PLAT_NET_OP_ADD, 7, {}, {}}), 0); }},
        BadPacket{"a message without its addressee", requestRead, [] { return std::vector<uint8_t>{'M', 1, 2}; }},
        BadPacket{"a welcome naming the joiner as the host", welcomeRead,
                  [] { return platNetPutWelcome({5, 5, session()}); }},
        BadPacket{"a welcome of nine teams", welcomeRead, nineTeams},
        BadPacket{"an event saying the session is lost", eventRead,
                  [] { return platNetPutEvent({PlatNetEventType::SESSION_LOST, 0, 0, {}, {}}); }},
        BadPacket{"an event saying this peer hosts", eventRead,
                  [] { return platNetPutEvent({PlatNetEventType::HOST, 0, 5, {}, {}}); }},
        BadPacket{"an event with a byte over", eventRead,
                  [] { return plus(platNetPutEvent({PlatNetEventType::DATA, 6, 0, {}, {1}}), 0); }},
        BadPacket{"an answer without a port", answerRead, [] { return platNetPutAnswer({0, session()}); }},
        BadPacket{"an answer of a session for one player", answerRead,
                  [] {
                    // Only the limit changes: current_players stays 2, so the packet also tells of
                    // more players than it allows.
                    PlatNetSessionDesc d = session();
                    d.max_players = 1;
                    return platNetPutAnswer({2300, d});
                  }}),
    [](const testing::TestParamInfo<BadPacket>& info) { return "Packet" + std::to_string(info.index); });

}  // namespace
