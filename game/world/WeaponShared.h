// What the weapon layer takes from the rooms above it: the mission's tags on
// ground objects, the views, the enemy generators, the impact push and the
// network game, installed by the program's links; the player's loadout
// table.
#pragma once
#include <cstdint>

#include "game/world/Vehicle.h"
#include "qMath/qMath.h"

struct CVehicle;
struct Node;
struct QSndSound;

// A ground object's mission tag.
struct MissionTagInfo {
  bool has_position;
  Vec3 position;
  int32_t code;        // side: 1 allied
  uint8_t class_byte;  // 0: a site
};

// The weapon layer's calls into the rooms above, filled at start by the
// program's links.
struct WeaponCalls {
  // The tag of the node or of its nearest tagged parent; false without one.
  bool (*mission_tag)(Node* node, MissionTagInfo* out);
  void (*set_view_type)(int view);
  void (*spawn_assassins)(int count);
  // The vehicle becomes an AI jet that hunts the player.
  void (*turn_on_player)(CVehicle* vehicle);
  // A push away from a hit: linear and angular scales.
  void (*apply_impact_push)(CVehicle* vehicle, const Vec3& direction, float linear, float angular);
  // The network game: the killer of the player's aircraft, and the name of a
  // peer's vehicle.
  void (*send_net_kill)(CVehicle* killer);
  const char* (*net_peer_name)(CVehicle* vehicle);
  // The vehicle's enemy generator has one live vehicle less.
  void (*generator_lost)(CVehicle* vehicle);
  // The player's blackout and redout gone.
  void (*reset_blackout)();
  // The gun's aim point when the gun ray met something.
  bool (*gun_aim_point)(Vec3* out);
  // A sound under a voice id for some seconds at a place moving with a
  // velocity (the missile warning).
  void (*play_voice)(QSndSound* sound, int voice_id, float seconds, const Vec3* position,
                     const Vec3* velocity);
  // The nearest enemy of the team from the point (the AI's search).
  TargetRef (*find_nearest_enemy)(const Vec3& point, int32_t team, bool only_above, bool horizontal);
};
extern WeaponCalls g_weapon_calls;

// The game options the weapons fire by, copied in at set-up.
struct WeaponOptions {
  bool unlimited_gun_ammo = false;
  bool unlimited_missiles = false;
  bool unlimited_countermeasures = false;
  bool no_ground_defences = false;  // the instant-action choice: no turrets
};
extern WeaponOptions g_weapon_options;

// The player's stations as the mission (or the loadout screen) chose them:
// weapon numbers per station (-1 empty) and the rounds (-1 the defaults).
struct PlayerLoadout {
  int32_t weapons[7];
  int32_t counts[7];
};
extern PlayerLoadout g_player_loadout;
// The demo jet's: the cannon on both guns (one slot: 600 shells), two
// short-range missiles a side on stations 2 and 3, station 4 empty, two
// bombs a side on 5 and two radar missiles on the centre's one pylon.
inline constexpr PlayerLoadout kDefaultPlayerLoadout = {{1, 1, 4, 4, -1, 5, 6}, {600, 600, 2, 2, -1, 2, 2}};

