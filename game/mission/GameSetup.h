// The options that shape the current mission (difficulty, ammunition and
// fuel rules, time limit, the instant-action choices, the values a network
// host sends), and their save chunk "OPTIONS".
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class QUtlByteWriter;

// The fields the chunk holds, in its order, at the defaults of Reset.
struct GameOptions {
  int32_t reinforcement_level = 1;  // 0 none, 1 light, 2 heavy
  int32_t skill = 0;                // 1 easy, 3 hard, 0 or 2 normal
  uint8_t player_speed = 1;
  uint8_t spare_flag = 1;
  uint8_t brs = 1;
  uint8_t auto_chaff_flares = 1;
  uint8_t auto_gear = 1;
  uint8_t default_view = 1;
  uint8_t ground_target_a = 0;  // tank and ship types are not placed
  uint8_t ground_target_b = 0;  // ground turrets
  uint8_t guns_only = 0;
  uint8_t unlimited_ammo_a = 0;
  uint8_t unlimited_ammo_b = 0;
  uint8_t unlimited_countermeasures = 0;
  uint8_t unlimited_fuel = 0;
  uint8_t no_time_limit = 1;
  float time_limit = 300.0f;  // seconds
  uint8_t action_switch = 0;  // wingman-mode types are not placed
  int32_t network_value_a = 2;  // the player's durability: health x 0.1, 0.5, 1.0
  float altitude_factor = 52000.0f;
  int32_t network_value_b = 1;  // 0: the HUD radar's minimum-range mode on
  uint8_t network_flag = 0;     // the player's jet parameters are scaled
  int32_t time_of_day = 0;
  uint8_t weather = 0;
};

// The chunk's bytes: the record as the file format has always laid it out.
inline constexpr int32_t kGameOptionsChunkSize = 60;
inline constexpr char kGameOptionsChunk[] = "OPTIONS";

class CGameSetup;
// The front end lies above the mission: it fills these when its pages are
// made, and each stays null until then.
struct GameSetupFrontEnd {
  void (*apply_options)(CGameSetup* setup) = nullptr;
  void (*apply_instant_action)(CGameSetup* setup) = nullptr;
};
extern GameSetupFrontEnd g_game_setup_front_end;

class CGameSetup : public GameOptions {
 public:
  // Every field at its default (a network game then applies what its host
  // sent), and the six option bytes from player speed to default view on.
  void Reset();
  // The front end's choices: the options page's when it exists, and with
  // instant set (mission 99) the instant-action pages' too.
  void ApplyFrontEndChoices(int instant);
  // The chunk, field by field; the enemy-type list's word is written as 0.
  void WriteChunk(QUtlByteWriter& out) const;
  // 0 with every field but the enemy types taken from the chunk; -1 for a
  // chunk of any other size than 60 bytes, the record unchanged.
  int LoadChunk(const void* data, size_t size);

  // Instant action's enemy types (at most eight), owned by the record.
  std::vector<std::string> enemy_types;
};
