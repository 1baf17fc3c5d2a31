// The game options record: its reset, and its save chunk "OPTIONS" written
// field by field and read back, any other size refused.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/mission/GameSetup.h"
#include "qUtil/qUtlBytes.h"

namespace {

// Records are turned into their save bytes and compared in that form, which covers the saved
// fields at once. The tests set out from a record changed away from its reset values, then check
// the reset, the byte layout, a full round trip and the refusal of wrong sizes. The enemy types
// stay outside the chunk and are compared on their own.
std::vector<uint8_t> chunkOf(const CGameSetup& setup) {
  QUtlByteWriter out;
  setup.WriteChunk(out);
  return out.bytes();
}

// Each value set here differs from what Reset gives, so a field that is not reset, written or read
// back shows up in a test.
CGameSetup changed() {
  CGameSetup s;
  s.Reset();
  s.enemy_types = {"mig29", "su27"};
  s.reinforcement_level = 2;
  s.skill = 3;
  s.player_speed = 0;
  s.ground_target_a = 1;
  s.guns_only = 1;
  s.unlimited_fuel = 1;
  s.no_time_limit = 0;
  s.time_limit = 600.0f;
  s.action_switch = 1;
  s.network_value_a = 0;
  s.altitude_factor = 40000.0f;
  s.network_value_b = 0;
  s.network_flag = 1;
  s.time_of_day = 2;
  s.weather = 1;
  return s;
}

TEST(GameSetup, ResetGivesNoEnemyTypesNoTimeLimitOf300SecondsAndTheOptionBytesOn) {
  CGameSetup s = changed();
  s.Reset();
  EXPECT_TRUE(s.enemy_types.empty());
  EXPECT_EQ(s.no_time_limit, 1);
  EXPECT_FLOAT_EQ(s.time_limit, 300.0f);
  EXPECT_EQ(s.reinforcement_level, 1);
  EXPECT_EQ(s.skill, 0);
  for (uint8_t flag : {s.player_speed, s.spare_flag, s.brs, s.auto_chaff_flares, s.auto_gear, s.default_view})
    EXPECT_EQ(flag, 1);
  for (uint8_t flag : {s.ground_target_a, s.ground_target_b, s.guns_only, s.unlimited_ammo_a, s.unlimited_ammo_b,
                       s.unlimited_countermeasures, s.unlimited_fuel, s.action_switch, s.network_flag, s.weather})
    EXPECT_EQ(flag, 0);
  EXPECT_EQ(s.network_value_a, 2);
  EXPECT_FLOAT_EQ(s.altitude_factor, 52000.0f);
  EXPECT_EQ(s.network_value_b, 1);
  EXPECT_EQ(s.time_of_day, 0);
}

TEST(GameSetup, TheChunkIs60BytesWithTheFieldsAtTheirOffsetsAndTheListWordZero) {
  const std::vector<uint8_t> chunk = chunkOf(changed());
  ASSERT_EQ(chunk.size(), 60u);
  QUtlByteReader in(chunk.data(), chunk.size());
  // The record has two enemy types, yet the word in the list's place is zero: the names are not
  // saved.
  EXPECT_EQ(in.get_u32(), 0u);
  EXPECT_EQ(in.get_i32(), 2);  // 4 reinforcement level
  EXPECT_EQ(in.get_i32(), 3);  // 8 skill
  EXPECT_EQ(chunk[12], 0);     // player speed
  EXPECT_EQ(chunk[18], 1);     // ground-target switch A
  EXPECT_EQ(chunk[20], 1);     // guns only
  EXPECT_EQ(chunk[24], 1);     // unlimited fuel
  EXPECT_EQ(chunk[25], 0);     // no time limit
  float time_limit = 0;
  std::memcpy(&time_limit, &chunk[28], 4);
  EXPECT_FLOAT_EQ(time_limit, 600.0f);
  EXPECT_EQ(chunk[32], 1);  // action switch
  EXPECT_EQ(chunk[48], 1);  // network flag
  EXPECT_EQ(chunk[52], 2);  // time of day
  EXPECT_EQ(chunk[56], 1);  // weather
  // The filler bytes must be zero, or equal records could give different chunks and the byte
  // comparisons below would fail.
  for (int pad : {26, 27, 33, 34, 35, 49, 50, 51, 57, 58, 59}) EXPECT_EQ(chunk[pad], 0) << pad;
}

TEST(GameSetup, AChunkReadBackGivesEveryFieldButTheRecordKeepsItsOwnEnemyTypes) {
  const CGameSetup source = changed();
  const std::vector<uint8_t> chunk = chunkOf(source);
  CGameSetup read;
  read.Reset();
  read.enemy_types = {"tu22"};
  ASSERT_EQ(read.LoadChunk(chunk.data(), chunk.size()), 0);
  // Writing the loaded record again and comparing the bytes checks the saved fields together.
  EXPECT_EQ(chunkOf(read), chunk);
  EXPECT_EQ(read.enemy_types, std::vector<std::string>{"tu22"});
}

TEST(GameSetup, AChunkOfAnyOtherSizeIsRefusedAndTheRecordKeepsItsResetValues) {
  std::vector<uint8_t> chunk = chunkOf(changed());
  CGameSetup reset;
  reset.Reset();
  for (size_t size : {size_t{0}, size_t{59}, size_t{61}}) {
    // The sizes run from empty to 59 and 61, one byte either side of 60. The new bytes are 0xff,
    // so a load that took them before refusing would leave traces in the record.
    chunk.resize(size, 0xff);
    CGameSetup s;
    s.Reset();
    EXPECT_EQ(s.LoadChunk(chunk.data(), chunk.size()), -1) << size;
    EXPECT_EQ(chunkOf(s), chunkOf(reset)) << size;
  }
  CGameSetup s;
  // A null pointer is refused even with the right size.
  EXPECT_EQ(s.LoadChunk(nullptr, 60), -1);
}

}  // namespace
