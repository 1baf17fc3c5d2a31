// The game's own message kinds on the network layer: each record, its
// little-endian writer and its reader. A reader takes exactly the bytes of
// one message and refuses anything malformed (size, kind, values that are
// not finite or out of range); who may send a kind is the handlers' check.
#pragma once
#include <cstdint>
#include <vector>

#include "qMath/qMath.h"

enum : int16_t {
  NET_MSG_VEHICLE_STATE = 8,
  NET_MSG_WEAPON_LAUNCH = 9,
  NET_MSG_KILL = 10,
  NET_MSG_SCORES = 11,
  NET_MSG_INFO_REQUEST = 15,
  NET_MSG_SETTINGS = 16,
  NET_MSG_CLOCK = 17,
};
enum : int {
  NET_VEHICLE_STATE_SIZE = 84,
  NET_WEAPON_LAUNCH_SIZE = 28,
  NET_KILL_SIZE = 12,
  NET_INFO_REQUEST_SIZE = 8,
  NET_SETTINGS_SIZE = 52,
  NET_CLOCK_SIZE = 16,
  NET_SCORES_MAX = 8,  // a session never holds more players
  NET_SETTINGS_COUNT = 11,
  NET_WEAPON_NUMBERS = 30,
};
// A received coordinate beyond this is no place in any world.
inline constexpr float kNetWorldLimit = 1.0e6f;

struct NetVehicleState {
  uint32_t sender = 0;
  Vec3 position = {0, 0, 0};
  Quaternion orientation = {1, 0, 0, 0};
  Vec3 velocity = {0, 0, 0};
  float health = 0;
  int16_t gun_fired = 0;      // gun index + 1, 0 none
  int16_t station_fired = 0;  // station + 1, 0 none
  Vec3 aim_point = {0, 0, 0};
  int32_t target = 0;  // player id of the locked peer, 0 none
  Vec3 gun_direction = {0, 0, 0};
};
struct NetWeaponLaunch {
  uint32_t sender = 0;
  int16_t weapon = 0;
  int32_t target_word = 0;
};
struct NetKillReport {
  uint32_t sender = 0;  // the killed player
  int32_t killer = 0;
};
struct NetScoreEntry {
  int32_t id = 0;
  int16_t score = 0;
};
struct NetScoreTable {
  uint32_t sender = 0;
  int32_t count = 0;
  NetScoreEntry entries[NET_SCORES_MAX] = {};
};
struct NetGameSettings {
  int32_t values[NET_SETTINGS_COUNT] = {};
};
struct NetSettingsMessage {
  uint32_t sender = 0;
  NetGameSettings settings;
};
struct NetInfoRequest {
  uint32_t sender = 0;
};
struct NetClockMessage {
  uint32_t sender = 0;
  float seconds = 0;
  int32_t time_up = 0;
};

std::vector<uint8_t> NetWrite(const NetVehicleState& m);
std::vector<uint8_t> NetWrite(const NetWeaponLaunch& m);
std::vector<uint8_t> NetWrite(const NetKillReport& m);
std::vector<uint8_t> NetWrite(const NetScoreTable& m);  // count clamped to 0..8
std::vector<uint8_t> NetWrite(const NetInfoRequest& m);
std::vector<uint8_t> NetWrite(const NetSettingsMessage& m);
std::vector<uint8_t> NetWrite(const NetClockMessage& m);

bool NetRead(const uint8_t* bytes, int size, NetVehicleState* out);
bool NetRead(const uint8_t* bytes, int size, NetWeaponLaunch* out);
bool NetRead(const uint8_t* bytes, int size, NetKillReport* out);
bool NetRead(const uint8_t* bytes, int size, NetScoreTable* out);
bool NetRead(const uint8_t* bytes, int size, NetInfoRequest* out);
bool NetRead(const uint8_t* bytes, int size, NetSettingsMessage* out);
bool NetRead(const uint8_t* bytes, int size, NetClockMessage* out);
