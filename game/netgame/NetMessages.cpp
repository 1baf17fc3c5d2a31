// Each kind's bytes, from one field list per kind that serves the writer,
// the reader and the size check.
#include "game/netgame/NetMessages.h"

#include <algorithm>
#include <cmath>

#include "qMath/qMath.h"
#include "qUtil/qUtlBytes.h"
#include "qUtil/qUtlFields.h"

namespace {

// Every kind starts with its kind, its whole size and its sender.
struct NetHeader {
  int16_t kind = 0;
  int16_t size = 0;
  uint32_t sender = 0;
};
constexpr auto kHeaderFields = [](auto& io, auto& h) {
  io.i16(h.kind, "kind");
  io.i16(h.size, "size");
  io.u32(h.sender, "sender");
};
constexpr int kHeaderSize = qUtlFieldSize<NetHeader>(kHeaderFields);

// w first, as the record holds it.
constexpr void quaternionFields(auto& io, auto& q, const char* name) {
  io.open(name);
  io.f32(q.w, nullptr);
  io.f32(q.x, nullptr);
  io.f32(q.y, nullptr);
  io.f32(q.z, nullptr);
  io.close();
}

constexpr auto kVehicleStateFields = [](auto& io, auto& m) {
  qUtlFieldVec3(io, m.position, "position");
  quaternionFields(io, m.orientation, "orientation");
  qUtlFieldVec3(io, m.velocity, "velocity");
  io.f32(m.health, "health");
  io.i16(m.gun_fired, "gun_fired");
  io.i16(m.station_fired, "station_fired");
  qUtlFieldVec3(io, m.aim_point, "aim_point");
  io.i32(m.target, "target");
  qUtlFieldVec3(io, m.gun_direction, "gun_direction");
};
constexpr auto kWeaponLaunchFields = [](auto& io, auto& m) {
  io.i16(m.weapon, "weapon");
  io.zeros(2);
  io.i32(m.target_word, "target_word");
  io.zeros(12);
};
constexpr auto kKillFields = [](auto& io, auto& m) { io.i32(m.killer, "killer"); };
// The count as written; the entries that follow are never more than the
// table holds, whatever a received count says.
constexpr auto kScoresFields = [](auto& io, auto& m) {
  io.i32(m.count, "count");
  const int n = std::clamp<int32_t>(m.count, 0, NET_SCORES_MAX);
  for (int i = 0; i < n; ++i) {
    io.open("entry");
    io.i32(m.entries[i].id, nullptr);
    io.i16(m.entries[i].score, nullptr);
    io.zeros(2);
    io.close();
  }
};
constexpr auto kInfoRequestFields = [](auto&, auto&) {};
constexpr auto kSettingsFields = [](auto& io, auto& m) {
  io.open("settings");
  for (auto& v : m.settings.values) io.i32(v, nullptr);
  io.close();
};
constexpr auto kClockFields = [](auto& io, auto& m) {
  io.f32(m.seconds, "seconds");
  io.i32(m.time_up, "time_up");
};

template <typename M>
constexpr int messageSize(auto fields) {
  return kHeaderSize + qUtlFieldSize<M>(fields);
}
static_assert(messageSize<NetVehicleState>(kVehicleStateFields) == NET_VEHICLE_STATE_SIZE);
static_assert(messageSize<NetWeaponLaunch>(kWeaponLaunchFields) == NET_WEAPON_LAUNCH_SIZE);
static_assert(messageSize<NetKillReport>(kKillFields) == NET_KILL_SIZE);
static_assert(messageSize<NetInfoRequest>(kInfoRequestFields) == NET_INFO_REQUEST_SIZE);
static_assert(messageSize<NetSettingsMessage>(kSettingsFields) == NET_SETTINGS_SIZE);
static_assert(messageSize<NetClockMessage>(kClockFields) == NET_CLOCK_SIZE);

// The size goes in the header, so it is counted from the record itself: a
// score table's size follows its count.
template <typename M>
std::vector<uint8_t> putMessage(int16_t kind, const M& m, auto fields) {
  QUtlFieldCount count;
  fields(count, m);
  QUtlByteWriter out;
  const NetHeader h{kind, static_cast<int16_t>(kHeaderSize + count.n), m.sender};
  qUtlPutFields(out, h, kHeaderFields);
  qUtlPutFields(out, m, fields);
  return out.bytes();
}

// A message of the kind whose fields take exactly the bytes given, as its
// header says too; the caller checks the values.
template <typename M>
bool getMessage(const uint8_t* bytes, int size, int16_t kind, M* m, auto fields) {
  QUtlByteReader in(bytes, bytes && size > 0 ? static_cast<size_t>(size) : 0);
  NetHeader h;
  qUtlGetFields(in, h, kHeaderFields);
  m->sender = h.sender;
  qUtlGetFields(in, *m, fields);
  return in.ok() && in.remaining() == 0 && h.kind == kind && h.size == size;
}

bool inWorld(const Vec3& v) {
  return qMthVecFinite(v) && std::fabs(v.x) <= kNetWorldLimit && std::fabs(v.y) <= kNetWorldLimit &&
         std::fabs(v.z) <= kNetWorldLimit;
}
bool unitQuaternion(const Quaternion& q) {
  if (!std::isfinite(q.w) || !std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z)) return false;
  const float n = q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z;
  return std::fabs(n - 1.0f) < 0.01f;
}
// A direction is a unit vector, or none at all while nothing fires along it.
bool direction(const Vec3& v, bool firing) {
  if (!qMthVecFinite(v)) return false;
  const float n = qMthVecDot(v, v);
  return (n == 0 && !firing) || std::fabs(n - 1.0f) < 0.01f;
}

}  // namespace

std::vector<uint8_t> NetWrite(const NetVehicleState& m) {
  return putMessage(NET_MSG_VEHICLE_STATE, m, kVehicleStateFields);
}

bool NetRead(const uint8_t* bytes, int size, NetVehicleState* out) {
  NetVehicleState m;
  // Two guns, seven stations; speeds bounded as places are.
  if (!getMessage(bytes, size, NET_MSG_VEHICLE_STATE, &m, kVehicleStateFields) || !inWorld(m.position) ||
      !unitQuaternion(m.orientation) || !inWorld(m.velocity) || !std::isfinite(m.health) || m.gun_fired < 0 ||
      m.gun_fired > 2 || m.station_fired < 0 || m.station_fired > 7 || !inWorld(m.aim_point) ||
      !direction(m.gun_direction, m.gun_fired > 0))
    return false;
  *out = m;
  return true;
}

std::vector<uint8_t> NetWrite(const NetWeaponLaunch& m) {
  return putMessage(NET_MSG_WEAPON_LAUNCH, m, kWeaponLaunchFields);
}

bool NetRead(const uint8_t* bytes, int size, NetWeaponLaunch* out) {
  NetWeaponLaunch m;
  if (!getMessage(bytes, size, NET_MSG_WEAPON_LAUNCH, &m, kWeaponLaunchFields)) return false;
  // The target word never travels into an owner word: a sender could name
  // any owner with it.
  m.target_word = 0;
  if (m.weapon < 0 || m.weapon >= NET_WEAPON_NUMBERS) return false;
  *out = m;
  return true;
}

std::vector<uint8_t> NetWrite(const NetKillReport& m) { return putMessage(NET_MSG_KILL, m, kKillFields); }

bool NetRead(const uint8_t* bytes, int size, NetKillReport* out) {
  NetKillReport m;
  if (!getMessage(bytes, size, NET_MSG_KILL, &m, kKillFields) || m.killer == 0 ||
      static_cast<uint32_t>(m.killer) == m.sender)
    return false;
  *out = m;
  return true;
}

std::vector<uint8_t> NetWrite(const NetScoreTable& m) {
  NetScoreTable sent = m;
  sent.count = std::clamp<int32_t>(m.count, 0, NET_SCORES_MAX);
  return putMessage(NET_MSG_SCORES, sent, kScoresFields);
}

bool NetRead(const uint8_t* bytes, int size, NetScoreTable* out) {
  NetScoreTable m;
  if (!getMessage(bytes, size, NET_MSG_SCORES, &m, kScoresFields) || m.count < 0 || m.count > NET_SCORES_MAX)
    return false;
  *out = m;
  return true;
}

std::vector<uint8_t> NetWrite(const NetInfoRequest& m) {
  return putMessage(NET_MSG_INFO_REQUEST, m, kInfoRequestFields);
}

bool NetRead(const uint8_t* bytes, int size, NetInfoRequest* out) {
  NetInfoRequest m;
  if (!getMessage(bytes, size, NET_MSG_INFO_REQUEST, &m, kInfoRequestFields)) return false;
  *out = m;
  return true;
}

std::vector<uint8_t> NetWrite(const NetSettingsMessage& m) { return putMessage(NET_MSG_SETTINGS, m, kSettingsFields); }

bool NetRead(const uint8_t* bytes, int size, NetSettingsMessage* out) {
  NetSettingsMessage m;
  if (!getMessage(bytes, size, NET_MSG_SETTINGS, &m, kSettingsFields)) return false;
  *out = m;
  return true;
}

std::vector<uint8_t> NetWrite(const NetClockMessage& m) { return putMessage(NET_MSG_CLOCK, m, kClockFields); }

bool NetRead(const uint8_t* bytes, int size, NetClockMessage* out) {
  NetClockMessage m;
  if (!getMessage(bytes, size, NET_MSG_CLOCK, &m, kClockFields) || !std::isfinite(m.seconds) ||
      (m.time_up != 0 && m.time_up != 1))
    return false;
  *out = m;
  return true;
}
