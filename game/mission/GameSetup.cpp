// The game options record and its save chunk "OPTIONS".
#include "game/mission/GameSetup.h"

#include "game/netgame/Netgame.h"
#include "qUtil/qUtlBytes.h"
#include "qUtil/qUtlFields.h"

namespace {

// The chunk's one field list: writer, reader and size check.
constexpr void optionsFields(auto& io, auto& o) {
  // Each line stands for bytes of the chunk in their order, so moving, adding or resizing a field
  // changes the format.
  io.zeros(4);  // the enemy-type list: a pointer, meaningless in the file
  io.i32(o.reinforcement_level, "reinforcement_level");
  io.i32(o.skill, "skill");
  io.u8(o.player_speed, "player_speed");
  io.u8(o.spare_flag, "spare_flag");
  io.u8(o.brs, "brs");
  io.u8(o.auto_chaff_flares, "auto_chaff_flares");
  io.u8(o.auto_gear, "auto_gear");
  io.u8(o.default_view, "default_view");
  io.u8(o.ground_target_a, "ground_target_a");
  io.u8(o.ground_target_b, "ground_target_b");
  io.u8(o.guns_only, "guns_only");
  io.u8(o.unlimited_ammo_a, "unlimited_ammo_a");
  io.u8(o.unlimited_ammo_b, "unlimited_ammo_b");
  io.u8(o.unlimited_countermeasures, "unlimited_countermeasures");
  io.u8(o.unlimited_fuel, "unlimited_fuel");
  io.u8(o.no_time_limit, "no_time_limit");
  // Padding: 12 bytes and 14 single ones make 26, and two more put time_limit at 28, a multiple of
  // 4.
  io.zeros(2);
  io.f32(o.time_limit, "time_limit");
  io.u8(o.action_switch, "action_switch");
  io.zeros(3);
  io.i32(o.network_value_a, "network_value_a");
  io.f32(o.altitude_factor, "altitude_factor");
  io.i32(o.network_value_b, "network_value_b");
  io.u8(o.network_flag, "network_flag");
  io.zeros(3);
  io.i32(o.time_of_day, "time_of_day");
  io.u8(o.weather, "weather");
  io.zeros(3);
}

// A template's name cannot be passed as an argument; this lambda wraps it so that one object
// serves all three uses.
constexpr auto kFields = [](auto& io, auto& o) { optionsFields(io, o); };
static_assert(qUtlFieldSize<GameOptions>(kFields) == kGameOptionsChunkSize);

}  // namespace

void CGameSetup::Reset() {
  enemy_types.clear();
  // Assigns the base part alone, which is why the enemy types are cleared separately.
  static_cast<GameOptions&>(*this) = GameOptions{};
  // Comes after the defaults, which would otherwise overwrite the host's values.
  ApplyNetGameSettings({&network_value_a, &altitude_factor, &unlimited_fuel, &guns_only, &unlimited_ammo_a,
                        &unlimited_ammo_b, &network_value_b, &network_flag, &time_of_day, &weather});
  player_speed = spare_flag = brs = auto_chaff_flares = auto_gear = default_view = 1;
}

GameSetupFrontEnd g_game_setup_front_end;

void CGameSetup::ApplyFrontEndChoices(int instant) {
  if (g_game_setup_front_end.apply_options) g_game_setup_front_end.apply_options(this);
  // Runs second, so an instant-action choice wins over an options choice for the same field.
  if (instant && g_game_setup_front_end.apply_instant_action) g_game_setup_front_end.apply_instant_action(this);
}

void CGameSetup::WriteChunk(QUtlByteWriter& out) const {
  qUtlPutFields(out, static_cast<const GameOptions&>(*this), kFields);
}

int CGameSetup::LoadChunk(const void* data, size_t size) {
  if (!data || size != static_cast<size_t>(kGameOptionsChunkSize)) return -1;
  QUtlByteReader in(data, size);
  // Read into a separate record and then assigned to the base part, which leaves enemy_types as it
  // was.
  GameOptions read;
  qUtlGetFields(in, read, kFields);
  static_cast<GameOptions&>(*this) = read;
  return 0;
}
