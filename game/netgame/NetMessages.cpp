// Each kind's bytes, written and read field by field.
#include "game/netgame/NetMessages.h"

#include <cmath>

#include "qUtil/qUtlBytes.h"

namespace {

void putHeader(QUtlByteWriter& out, int16_t kind, int size, uint32_t sender) {
  out.put_i16(kind);
  out.put_i16(static_cast<int16_t>(size));
  out.put_u32(sender);
}

// The header of a message of the kind and the exact size; its sender.
bool getHeader(QUtlByteReader& in, int16_t kind, int size, uint32_t* sender) {
  if (static_cast<int>(in.size()) != size) return false;
  const int16_t k = in.get_i16();
  const int16_t declared = in.get_i16();
  *sender = in.get_u32();
  return in.ok() && k == kind && declared == size;
}

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool inWorld(const Vec3& v) {
  return finite(v) && std::fabs(v.x) <= kNetWorldLimit && std::fabs(v.y) <= kNetWorldLimit &&
         std::fabs(v.z) <= kNetWorldLimit;
}
bool unitQuaternion(const Quaternion& q) {
  if (!std::isfinite(q.w) || !std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z)) return false;
  const float n = q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z;
  return std::fabs(n - 1.0f) < 0.01f;
}
// A direction is a unit vector, or none at all while nothing fires along it.
bool direction(const Vec3& v, bool firing) {
  if (!finite(v)) return false;
  const float n = v.x * v.x + v.y * v.y + v.z * v.z;
  return (n == 0 && !firing) || std::fabs(n - 1.0f) < 0.01f;
}

QUtlByteReader reader(const uint8_t* bytes, int size) {
  return QUtlByteReader(bytes, bytes && size > 0 ? static_cast<size_t>(size) : 0);
}

}  // namespace

std::vector<uint8_t> NetWrite(const NetVehicleState& m) {
  QUtlByteWriter out;
  putHeader(out, NET_MSG_VEHICLE_STATE, NET_VEHICLE_STATE_SIZE, m.sender);
  out.put_vec3(m.position);
  out.put_f32(m.orientation.w);
  out.put_f32(m.orientation.x);
  out.put_f32(m.orientation.y);
  out.put_f32(m.orientation.z);
  out.put_vec3(m.velocity);
  out.put_f32(m.health);
  out.put_i16(m.gun_fired);
  out.put_i16(m.station_fired);
  out.put_vec3(m.aim_point);
  out.put_i32(m.target);
  out.put_vec3(m.gun_direction);
  return out.bytes();
}

bool NetRead(const uint8_t* bytes, int size, NetVehicleState* out) {
  QUtlByteReader in = reader(bytes, size);
  NetVehicleState m;
  if (!getHeader(in, NET_MSG_VEHICLE_STATE, NET_VEHICLE_STATE_SIZE, &m.sender)) return false;
  in.get_vec3(m.position);
  m.orientation.w = in.get_f32();
  m.orientation.x = in.get_f32();
  m.orientation.y = in.get_f32();
  m.orientation.z = in.get_f32();
  in.get_vec3(m.velocity);
  m.health = in.get_f32();
  m.gun_fired = in.get_i16();
  m.station_fired = in.get_i16();
  in.get_vec3(m.aim_point);
  m.target = in.get_i32();
  in.get_vec3(m.gun_direction);
  // Two guns, seven stations; speeds bounded as places are.
  if (!in.ok() || !inWorld(m.position) || !unitQuaternion(m.orientation) || !inWorld(m.velocity) ||
      !std::isfinite(m.health) || m.gun_fired < 0 || m.gun_fired > 2 || m.station_fired < 0 || m.station_fired > 7 ||
      !inWorld(m.aim_point) || !direction(m.gun_direction, m.gun_fired > 0))
    return false;
  *out = m;
  return true;
}

std::vector<uint8_t> NetWrite(const NetWeaponLaunch& m) {
  QUtlByteWriter out;
  putHeader(out, NET_MSG_WEAPON_LAUNCH, NET_WEAPON_LAUNCH_SIZE, m.sender);
  out.put_i16(m.weapon);
  out.put_zeros(2);
  out.put_i32(m.target_word);
  out.put_zeros(12);
  return out.bytes();
}

bool NetRead(const uint8_t* bytes, int size, NetWeaponLaunch* out) {
  QUtlByteReader in = reader(bytes, size);
  NetWeaponLaunch m;
  if (!getHeader(in, NET_MSG_WEAPON_LAUNCH, NET_WEAPON_LAUNCH_SIZE, &m.sender)) return false;
  m.weapon = in.get_i16();
  in.skip(2);
  in.get_i32();
  // The target word never travels into an owner word: a sender could name
  // any owner with it.
  m.target_word = 0;
  if (!in.ok() || m.weapon < 0 || m.weapon >= NET_WEAPON_NUMBERS) return false;
  *out = m;
  return true;
}

std::vector<uint8_t> NetWrite(const NetKillReport& m) {
  QUtlByteWriter out;
  putHeader(out, NET_MSG_KILL, NET_KILL_SIZE, m.sender);
  out.put_i32(m.killer);
  return out.bytes();
}

bool NetRead(const uint8_t* bytes, int size, NetKillReport* out) {
  QUtlByteReader in = reader(bytes, size);
  NetKillReport m;
  if (!getHeader(in, NET_MSG_KILL, NET_KILL_SIZE, &m.sender)) return false;
  m.killer = in.get_i32();
  if (!in.ok() || m.killer == 0 || static_cast<uint32_t>(m.killer) == m.sender) return false;
  *out = m;
  return true;
}

std::vector<uint8_t> NetWrite(const NetScoreTable& m) {
  const int n = m.count < 0 ? 0 : m.count > NET_SCORES_MAX ? NET_SCORES_MAX : m.count;
  QUtlByteWriter out;
  putHeader(out, NET_MSG_SCORES, 8 * n + 12, m.sender);
  out.put_i32(n);
  for (int i = 0; i < n; ++i) {
    out.put_i32(m.entries[i].id);
    out.put_i16(m.entries[i].score);
    out.put_zeros(2);
  }
  return out.bytes();
}

bool NetRead(const uint8_t* bytes, int size, NetScoreTable* out) {
  if (!bytes || size < 12) return false;
  QUtlByteReader count_in = reader(bytes + 8, 4);
  const int32_t n = count_in.get_i32();
  if (n < 0 || n > NET_SCORES_MAX) return false;
  QUtlByteReader in = reader(bytes, size);
  NetScoreTable m;
  if (!getHeader(in, NET_MSG_SCORES, 8 * n + 12, &m.sender)) return false;
  m.count = in.get_i32();
  for (int i = 0; i < n; ++i) {
    m.entries[i].id = in.get_i32();
    m.entries[i].score = in.get_i16();
    in.skip(2);
  }
  if (!in.ok()) return false;
  *out = m;
  return true;
}

std::vector<uint8_t> NetWrite(const NetInfoRequest& m) {
  QUtlByteWriter out;
  putHeader(out, NET_MSG_INFO_REQUEST, NET_INFO_REQUEST_SIZE, m.sender);
  return out.bytes();
}

bool NetRead(const uint8_t* bytes, int size, NetInfoRequest* out) {
  QUtlByteReader in = reader(bytes, size);
  NetInfoRequest m;
  if (!getHeader(in, NET_MSG_INFO_REQUEST, NET_INFO_REQUEST_SIZE, &m.sender)) return false;
  *out = m;
  return true;
}

std::vector<uint8_t> NetWrite(const NetSettingsMessage& m) {
  QUtlByteWriter out;
  putHeader(out, NET_MSG_SETTINGS, NET_SETTINGS_SIZE, m.sender);
  for (int32_t v : m.settings.values) out.put_i32(v);
  return out.bytes();
}

bool NetRead(const uint8_t* bytes, int size, NetSettingsMessage* out) {
  QUtlByteReader in = reader(bytes, size);
  NetSettingsMessage m;
  if (!getHeader(in, NET_MSG_SETTINGS, NET_SETTINGS_SIZE, &m.sender)) return false;
  for (int32_t& v : m.settings.values) v = in.get_i32();
  if (!in.ok()) return false;
  *out = m;
  return true;
}

std::vector<uint8_t> NetWrite(const NetClockMessage& m) {
  QUtlByteWriter out;
  putHeader(out, NET_MSG_CLOCK, NET_CLOCK_SIZE, m.sender);
  out.put_f32(m.seconds);
  out.put_i32(m.time_up);
  return out.bytes();
}

bool NetRead(const uint8_t* bytes, int size, NetClockMessage* out) {
  QUtlByteReader in = reader(bytes, size);
  NetClockMessage m;
  if (!getHeader(in, NET_MSG_CLOCK, NET_CLOCK_SIZE, &m.sender)) return false;
  m.seconds = in.get_f32();
  m.time_up = in.get_i32();
  if (!in.ok() || !std::isfinite(m.seconds) || (m.time_up != 0 && m.time_up != 1)) return false;
  *out = m;
  return true;
}
