// Every game kind's bytes against their golden form, and the readers'
// refusal of malformed messages.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "game/netgame/NetMessages.h"

namespace {

// Takes two digits at a time, so "0a00" gives the bytes 10 and 0. A trailing odd digit is dropped,
// and std::stoi throws on a pair that does not start with a hex digit.
std::vector<uint8_t> msgFromHex(const std::string& hex) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// Little-endian: kind 8 and total size 84 (0x54) in two bytes each, then sender at byte 4,
// position at 8, orientation at 20, velocity at 36, health at 48, gun and station at 52 and 54,
// aim point at 56, target at 68, gun direction at 72. The malformed table patches by these
// offsets, so a change of layout must reach both.
const char kStateHex[] =
    "08005400040302010000c03f000000c0000096430000803f00000000000000000000000000000000000000000000ccc1000096420200"
    "0300000020410000a0410000f041070000000000000000000000000080bf";

// Must stay in step with kStateHex. The sender's four bytes all differ, so a wrong byte order
// shows up in the comparison.
NetVehicleState msgState() {
  NetVehicleState s;
  s.sender = 0x01020304;
  s.position = {1.5f, -2.0f, 300.0f};
  s.orientation = {1, 0, 0, 0};
  s.velocity = {0, 0, -25.5f};
  s.health = 75;
  s.gun_fired = 2;
  s.station_fired = 3;
  s.aim_point = {10, 20, 30};
  s.target = 7;
  s.gun_direction = {0, 0, -1};
  return s;
}

TEST(NetMessages, EveryKindWritesItsGoldenBytesAndReadsThemBack) {
  const std::vector<uint8_t> state = NetWrite(msgState());
  EXPECT_EQ(state, msgFromHex(kStateHex));
  NetVehicleState s;
  ASSERT_TRUE(NetRead(state.data(), static_cast<int>(state.size()), &s));
  EXPECT_EQ(s.sender, 0x01020304u);
  EXPECT_EQ(s.velocity.z, -25.5f);
  EXPECT_EQ(s.gun_fired, 2);
  EXPECT_EQ(s.station_fired, 3);
  EXPECT_EQ(s.target, 7);
  EXPECT_EQ(s.gun_direction.z, -1.0f);

  EXPECT_EQ(NetWrite(NetWeaponLaunch{5, 2, 0}), msgFromHex("09001c00050000000200000000000000000000000000000000000000"));
  EXPECT_EQ(NetWrite(NetKillReport{5, 9}), msgFromHex("0a000c000500000009000000"));
  NetScoreTable t;
  t.sender = 1;
  t.count = 2;
  // The score takes two bytes and two zero bytes follow it, so -1 ends as ffff0000. Each entry is
  // 8 bytes after a 12-byte head: 12 + 2 * 8 = 28, the 0x1c in the size field.
  t.entries[0] = {1, 3};
  t.entries[1] = {7, -1};
  EXPECT_EQ(NetWrite(t), msgFromHex("0b001c000100000002000000010000000300000007000000ffff0000"));
  EXPECT_EQ(NetWrite(NetInfoRequest{6}), msgFromHex("0f00080006000000"));
  NetSettingsMessage settings;
  settings.sender = 1;
  // Every slot gets its own index, so a shifted or swapped value shows. The golden bytes end at 10
  // (0x0a): 8 + 11 * 4 = 52, or 0x34. Another setting changes both the size and the tail.
  for (int i = 0; i < NET_SETTINGS_COUNT; ++i) settings.settings.values[i] = i;
  EXPECT_EQ(NetWrite(settings), msgFromHex("100034000100000000000000010000000200000003000000040000000500000006000000070000000800"
                                        "0000090000000a000000"));
  EXPECT_EQ(NetWrite(NetClockMessage{1, 123.5f, 1}), msgFromHex("11001000010000000000f74201000000"));

  NetScoreTable back;
  const auto tb = NetWrite(t);
  ASSERT_TRUE(NetRead(tb.data(), static_cast<int>(tb.size()), &back));
  EXPECT_EQ(back.count, 2);
  EXPECT_EQ(back.entries[1].id, 7);
  EXPECT_EQ(back.entries[1].score, -1);
  NetSettingsMessage sb;
  const auto bb = NetWrite(settings);
  ASSERT_TRUE(NetRead(bb.data(), static_cast<int>(bb.size()), &sb));
  EXPECT_EQ(sb.settings.values[10], 10);
  NetClockMessage cb;
  const auto cbb = NetWrite(NetClockMessage{1, 123.5f, 1});
  ASSERT_TRUE(NetRead(cbb.data(), static_cast<int>(cbb.size()), &cb));
  EXPECT_EQ(cb.seconds, 123.5f);
}

TEST(NetMessages, ALaunchsTargetWordIsForcedToZeroAndAScoreTableHoldsAtMostEight) {
  auto launch = NetWrite(NetWeaponLaunch{5, 3, 0});
  // Bytes 12 to 15 hold the target word. The message is still accepted: the reader clears the word
  // instead of refusing, and the weapon at byte 8 survives.
  launch[12] = 0x78;  // a forged target word
  launch[15] = 0x12;
  NetWeaponLaunch l;
  ASSERT_TRUE(NetRead(launch.data(), static_cast<int>(launch.size()), &l));
  EXPECT_EQ(l.target_word, 0);
  EXPECT_EQ(l.weapon, 3);

  NetScoreTable t;
  // Only the count is set. The writer caps it at eight entries, so the size is 76 bytes and not 12
  // + 40 * 8 = 332.
  t.count = 40;
  EXPECT_EQ(NetWrite(t).size(), 8u * 8 + 12);
}

// One malformed variant of a golden message: what is changed, and how.
struct MsgBad {
  const char* what;
  std::vector<uint8_t> bytes;
  // Selects the reader, not the kind inside the bytes. The two differ on purpose in the "state of
  // another kind" row.
  int16_t kind;
};

// Copies the float's memory as it is, so it fits the golden bytes on a little-endian host. The
// caller keeps `at` + 4 within the message.
std::vector<uint8_t> msgPatchFloat(std::vector<uint8_t> b, size_t at, float v) {
  std::memcpy(b.data() + at, &v, 4);
  return b;
}
// Low byte first, as in the golden strings; -1 becomes ff ff. The vector comes by value, so the
// shared golden state stays unchanged.
std::vector<uint8_t> msgPatch16(std::vector<uint8_t> b, size_t at, int16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
  return b;
}
// The size field follows `entries`, not `n`, so the count alone can be wrong: msgScores(3, 2)
// declares and holds 28 bytes but counts three entries.
std::vector<uint8_t> msgScores(int32_t n, size_t entries) {
  std::vector<uint8_t> b = msgPatch16(msgFromHex("0b000c000100000000000000"), 2, static_cast<int16_t>(12 + 8 * entries));
  b[8] = static_cast<uint8_t>(n);
  b.resize(12 + 8 * entries, 0);
  return b;
}

// A kind without a case goes to the clock reader, which would refuse it for the wrong reason, so a
// new kind needs its own case before its rows prove anything.
bool msgReads(const MsgBad& c) {
  const int size = static_cast<int>(c.bytes.size());
  const uint8_t* p = c.bytes.data();
  switch (c.kind) {
    case NET_MSG_VEHICLE_STATE: { NetVehicleState m; return NetRead(p, size, &m); }
    case NET_MSG_WEAPON_LAUNCH: { NetWeaponLaunch m; return NetRead(p, size, &m); }
    case NET_MSG_KILL: { NetKillReport m; return NetRead(p, size, &m); }
    case NET_MSG_SCORES: { NetScoreTable m; return NetRead(p, size, &m); }
    case NET_MSG_INFO_REQUEST: { NetInfoRequest m; return NetRead(p, size, &m); }
    case NET_MSG_SETTINGS: { NetSettingsMessage m; return NetRead(p, size, &m); }
    default: { NetClockMessage m; return NetRead(p, size, &m); }
  }
}

class NetMessagesMalformed : public ::testing::TestWithParam<MsgBad> {};

TEST_P(NetMessagesMalformed, IsRefused) { EXPECT_FALSE(msgReads(GetParam())) << GetParam().what; }

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const std::vector<uint8_t> kState = msgFromHex(kStateHex);

// Each row breaks one rule and leaves the rest valid, so a refusal points at that rule. Zeroing
// the float at 80 clears the only nonzero part of the gun direction while gun_fired stays 2. The
// request with a payload declares the 12 bytes it really has, so only a check against the kind's
// own size of 8 can refuse it. The empty row has size 0 and perhaps a null pointer, so the size
// must be tested before any byte is read.
INSTANTIATE_TEST_SUITE_P(
    Table, NetMessagesMalformed,
    ::testing::Values(
        MsgBad{"state one byte short", std::vector<uint8_t>(kState.begin(), kState.end() - 1), NET_MSG_VEHICLE_STATE},
        MsgBad{"state declaring 80 bytes", msgPatch16(kState, 2, 80), NET_MSG_VEHICLE_STATE},
        MsgBad{"state of another kind", msgPatch16(kState, 0, 9), NET_MSG_VEHICLE_STATE},
        MsgBad{"NaN position", msgPatchFloat(kState, 8, kNaN), NET_MSG_VEHICLE_STATE},
        MsgBad{"position beyond the world", msgPatchFloat(kState, 16, 3.0e7f), NET_MSG_VEHICLE_STATE},
        MsgBad{"quaternion not normalised", msgPatchFloat(kState, 20, 2.0f), NET_MSG_VEHICLE_STATE},
        MsgBad{"infinite velocity", msgPatchFloat(kState, 36, INFINITY), NET_MSG_VEHICLE_STATE},
        MsgBad{"NaN health", msgPatchFloat(kState, 48, kNaN), NET_MSG_VEHICLE_STATE},
        MsgBad{"gun 7", msgPatch16(kState, 52, 7), NET_MSG_VEHICLE_STATE},
        MsgBad{"negative station", msgPatch16(kState, 54, -1), NET_MSG_VEHICLE_STATE},
        MsgBad{"firing along no direction", msgPatchFloat(kState, 80, 0.0f), NET_MSG_VEHICLE_STATE},
        MsgBad{"weapon 30", msgPatch16(msgFromHex("09001c00050000000200000000000000000000000000000000000000"), 8, 30),
               NET_MSG_WEAPON_LAUNCH},
        MsgBad{"kill by nobody", msgFromHex("0a000c000500000000000000"), NET_MSG_KILL},
        MsgBad{"kill of oneself", msgFromHex("0a000c000500000005000000"), NET_MSG_KILL},
        MsgBad{"40 score entries", msgScores(40, 40), NET_MSG_SCORES},
        MsgBad{"score count past its entries", msgScores(3, 2), NET_MSG_SCORES},
        MsgBad{"negative score count", msgScores(-1, 0), NET_MSG_SCORES},
        MsgBad{"nine scores counted, eight sent", msgScores(9, 8), NET_MSG_SCORES},
        MsgBad{"request with a payload", msgFromHex("0f000c000600000000000000"), NET_MSG_INFO_REQUEST},
        MsgBad{"settings cut short", msgFromHex("10000c000100000000000000"), NET_MSG_SETTINGS},
        MsgBad{"clock of NaN seconds", msgPatchFloat(msgFromHex("11001000010000000000f74201000000"), 8, kNaN),
               NET_MSG_CLOCK},
        MsgBad{"clock flag 2", msgFromHex("11001000010000000000f74202000000"), NET_MSG_CLOCK},
        MsgBad{"empty", {}, NET_MSG_CLOCK}));

}  // namespace
