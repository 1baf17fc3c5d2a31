// The vehicle types: the prototype table, the vehicle file's general keys,
// platform keys and "jet_params", the file chosen by skill, and the player's
// own type adjusted by the game options.
#include "game/vehicles/VehicleTypes.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "game/vehicles/VehicleRead.h"
#include "game/weapons/Weapons.h"
#include "qEffect/qEffAnim.h"
#include "qError/qError.h"
#include "qMath/qMath.h"
#include "qReader/qRdr.h"
#include "qSound/qSound.h"
#include "qUtil/qLoc.h"

// Builds the table of prototype vehicles from a reader tree. LoadVehicleTypes opens the file for
// the skill, ReadVehicleTypes walks its pairs of name and section, and ReadVehicleType fills one
// prototype: general keys, then platform keys, then weapons. That order matters, as the platform
// keys look up an animation by the node name the general keys set. Defaults are written before the
// file's values, so a missing key keeps its default, and a malformed list entry is reported or
// passed over while the rest is still read. The player's type is adjusted last.
std::vector<std::unique_ptr<CVehicle>> g_vehicle_types;

// Grows the table up to the index: asking for 5 in an empty table makes six prototypes. Each is
// held by its own pointer, so the addresses handed out stay valid while the table grows.
CVehicle* GetVehicleType(int index) {
  if (index < 0) return nullptr;
  while (static_cast<int>(g_vehicle_types.size()) <= index) g_vehicle_types.push_back(std::make_unique<CVehicle>());
  return g_vehicle_types[index].get();
}

// Case is ignored, and of two types with the same name the one read first is found.
CVehicle* FindVehicleType(const char* name) {
  if (!name) return nullptr;
  for (auto& type : g_vehicle_types)
    if (strcasecmp(type->type_name.c_str(), name) == 0) return type.get();
  return nullptr;
}

// Destroys the prototypes, so every pointer got from GetVehicleType or FindVehicleType is dead
// afterwards; ReadVehicleTypes begins with this.
void FreeVehicleTypes() { g_vehicle_types.clear(); }

namespace {

// Positions in the file are tenths of a world unit.
constexpr float kFileUnit = 0.1f;

// The items of a list beyond max are dropped with one line naming the key.
std::span<QRdrNode> bounded(QRdrNode* value, size_t max, const char* key, const char* type) {
  std::span<QRdrNode> items = RdrItems(value);
  if (items.size() <= max) return items;
  qErrReport(QERR_DATA, __FILE__, __LINE__, "Vehicle type %s: \"%s\" has %zu entries, only %zu are read", type, key,
             items.size(), max);
  return items.first(max);
}

float keyNumber(QRdrNode* section, const char* key, float fallback) {
  // RdrKeyNumbers writes nothing when the key is absent or its value does not open with a number,
  // so the fallback survives both cases.
  float v = fallback;
  RdrKeyNumbers(section, key, &v, 1);
  return v;
}

// A count from a number of the file: a float past the int range would make
// the conversion undefined.
int32_t countOf(float v) {
  // The negated test also catches a NaN, which fails every comparison and ends as 0; -3e9 ends as
  // INT32_MIN.
  if (!(v > -2147483648.0f)) return v < 0 ? INT32_MIN : 0;
  return v < 2147483648.0f ? static_cast<int32_t>(v) : INT32_MAX;
}

// {r [top [bottom]]}: radius squared, top (r when absent), bottom (-r).
void readZone(QRdrNode* section, const char* key, RangeCylinder* zone) {
  float v[3];
  // Only the first n numbers of v are set, so the missing ones are derived from the radius: {1000
  // 500} gives a squared radius of 1000000, top 500 and bottom -1000.
  const int n = RdrKeyNumbers(section, key, v, 3);
  if (n == 0) return;
  *zone = {v[0] * v[0], n > 1 ? v[1] : v[0], n > 2 ? v[2] : -v[0]};
}

// An empty value list turns the sound off; a missing key keeps the default.
void readSoundName(QRdrNode* section, const char* key, std::string* name) {
  QRdrNode* value = qRdrFindKey(section, key);
  if (!value) return;
  const char* text = RdrText(value);
  *name = text ? text : "";
}

// A point list {x, y, z} ... in tenths; returns how many were read.
int readPoints(QRdrNode* section, const char* key, Vec3* points, size_t max, const char* type) {
  int count = 0;
  for (QRdrNode& item : bounded(qRdrFindKey(section, key), max, key, type)) {
    float p[3] = {0, 0, 0};
    // A bad point is left out and the later ones close up, so a point's index is its place among
    // the good ones, not in the file. A good {10 20 5} is stored as {1, 2, 0.5}.
    if (RdrNumbers(&item, p, 3) != 3) {
      qErrReport(QERR_DATA, __FILE__, __LINE__, "Vehicle type %s: a \"%s\" point is not {x y z}", type, key);
      continue;
    }
    points[count++] = {p[0] * kFileUnit, p[1] * kFileUnit, p[2] * kFileUnit};
  }
  return count;
}

void readDestroyableParts(QRdrNode* section, CVehicle* v) {
  for (QRdrNode& item : RdrItems(qRdrFindKey(section, "destroyable_parts"))) {
    std::span<QRdrNode> e = RdrItems(&item);
    // The size is tested first, which makes the three element reads after it valid for a short or
    // empty entry.
    if (e.size() < 3 || e[0].type != QRDR_STRING || !RdrIsNumber(&e[1]) || e[2].type != QRDR_STRING) {
      qErrReport(QERR_DATA, __FILE__, __LINE__, "Vehicle type %s: a destroyable part is not {part value animation}",
                 v->type_name.c_str());
      continue;
    }
    v->destroyable_parts.push_back({e[0].value.text, qEffAnimFind(e[2].value.text), RdrNumber(&e[1]), nullptr, 0});
  }
}

// "wep_NN", NN two digits: the weapon number, else -1.
int weaponNumber(const char* text) {
  // Exactly two digits are taken: "wep_07" is 7, while "wep_7" and "wep_007" are -1. The length
  // test also keeps the reads of text[4] and text[5] inside the string.
  if (strncmp(text, "wep_", 4) != 0 || strlen(text) != 6) return -1;
  if (text[4] < '0' || text[4] > '9' || text[5] < '0' || text[5] > '9') return -1;
  return (text[4] - '0') * 10 + (text[5] - '0');
}

// An entry is a part name followed by weapon names and axis limits in any order, such as {"turret"
// "wep_02" {"pitch" -10 45}}. Here slot 2 gets this gun's index and the gun gets its pitch range.
// When two guns name the same weapon, the later one takes the slot.
void readGuns(QRdrNode* section, CVehicle* v) {
  const char* type = v->type_name.c_str();
  for (QRdrNode& item : bounded(qRdrFindKey(section, "guns"), VEHICLE_GUNS, "guns", type)) {
    std::span<QRdrNode> e = RdrItems(&item);
    if (e.empty() || e[0].type != QRDR_STRING) {
      qErrReport(QERR_DATA, __FILE__, __LINE__, "Vehicle type %s: a gun entry does not start with its part name", type);
      continue;
    }
    // The place the gun will take at the push_back below. Skipped entries use up no index, so the
    // slots' gun_index values keep matching the guns list.
    const int index = static_cast<int>(v->guns.size());
    GunEntry gun{e[0].value.text, 0, 0, 0, 0};
    for (QRdrNode& x : e.subspan(1)) {
      if (x.type == QRDR_STRING) {
        const int number = weaponNumber(x.value.text);
        // The two digits can reach 99, so the number is held against the slot count before it
        // indexes weapon_slots. A text that is no weapon name gives -1 and is passed over
        // silently.
        if (number >= VEHICLE_WEAPON_SLOTS) {
          qErrReport(QERR_DATA, __FILE__, __LINE__, "Vehicle type %s: gun %s names %s, past the last weapon slot",
                     type, gun.part_name.c_str(), x.value.text);
        } else if (number >= 0) {
          v->weapon_slots[number].gun_index = index;
        }
        continue;
      }
      const char* axis = RdrText(&x);
      std::span<QRdrNode> limit = RdrItems(&x);
      float range[2];
      // An axis without both limits is ignored, and the gun keeps 0 for them. limit[0] is the axis
      // name itself, so the limits are items 1 and 2, in degrees.
      if (!axis || limit.size() < 3 || !RdrIsNumber(&limit[1]) || !RdrIsNumber(&limit[2])) continue;
      range[0] = RdrNumber(&limit[1]) * kQMthDegree;
      range[1] = RdrNumber(&limit[2]) * kQMthDegree;
      if (strcasecmp(axis, "pitch") == 0) {
        gun.pitch_min = range[0];
        gun.pitch_max = range[1];
      } else if (strcasecmp(axis, "yaw") == 0) {
        gun.yaw_min = range[0];
        gun.yaw_max = range[1];
      }
    }
    v->guns.push_back(std::move(gun));
  }
}

// Both counts only grow here and index fixed arrays, so they must be 0 on entry; ReadVehicleTypes
// sees to that by resetting the fields. The entries beyond an array's size are cut off by bounded.
void readStartAnims(QRdrNode* section, CVehicle* v) {
  const char* type = v->type_name.c_str();
  for (QRdrNode& item : bounded(qRdrFindKey(section, "start_anims"), VEHICLE_START_ANIMS, "start_anims", type)) {
    if (item.type != QRDR_STRING) continue;
    v->start_anims[v->start_anim_count++] = qEffAnimFind(item.value.text);
  }
  for (QRdrNode& item : bounded(qRdrFindKey(section, "injure_anims"), VEHICLE_INJURE_ANIMS, "injure_anims", type)) {
    std::span<QRdrNode> e = RdrItems(&item);
    if (e.size() < 2 || !RdrIsNumber(&e[0]) || e[1].type != QRDR_STRING) {
      qErrReport(QERR_DATA, __FILE__, __LINE__, "Vehicle type %s: an injure animation is not {health animation}", type);
      continue;
    }
    // The threshold and its animation share one index, so the count moves on only once both are
    // stored.
    v->injure_thresholds[v->injure_anim_count] = RdrNumber(&e[0]);
    v->injure_anims[v->injure_anim_count++] = qEffAnimFind(e[1].value.text);
  }
}

// The defaults come from literals, from the type name or from g_player_tuning, and each stands
// before the read that may replace it. Swapping such a pair would make the default win over the
// file.
void readGeneralKeys(QRdrNode* s, CVehicle* v, const VehicleSetupOptions& options) {
  if (const char* text = qRdrGetString(s, "nodename")) v->node_name = text;
  else v->node_name = v->type_name;
  if (const char* text = qRdrGetString(s, "title")) v->title = QLocString(text);
  v->smart = keyNumber(s, "smart", 0) != 0;
  readDestroyableParts(s, v);
  readGuns(s, v);
  v->flight_ceiling = keyNumber(s, "flight_ceiling", 1000);
  // The first number of a zone is a squared radius: 1000 here, 400 for the attack zone and 700 for
  // the return zone.
  v->activation_zone = {1000000, 1000, -1000};
  readZone(s, "activation", &v->activation_zone);
  // Comes after readZone, which would otherwise overwrite the widened zone with the file's.
  v->activation_zone.Widen(g_player_tuning.min_ai_active_dist);
  v->attack_zone = {160000, 400, -400};
  readZone(s, "attack", &v->attack_zone);
  float pursuit[2] = {5, 6};
  RdrKeyNumbers(s, "pursuit_range", pursuit, 2);
  // Squared first and then sorted, so the order in the file does not matter: {8 3} gives 9 and 64.
  // A single 8 is paired with the default 6 and gives 36 and 64.
  const float a = pursuit[0] * pursuit[0], b = pursuit[1] * pursuit[1];
  v->pursuit_range_min_sq = std::min(a, b);
  v->pursuit_range_max_sq = std::max(a, b);
  v->not_pursuit_dwell = keyNumber(s, "not_pursuit_dwell", 3);
  v->return_zone = {490000, 700, -700};
  readZone(s, "return_range", &v->return_zone);
  v->target_bias = keyNumber(s, "target_bias", 0);
  readStartAnims(s, v);
  if (const char* text = qRdrGetString(s, "startanim_nodename")) v->start_anim_node_name = text;
  v->engine_sound_name = "snd_amphib1";
  readSoundName(s, "engine_sound", &v->engine_sound_name);
  readSoundName(s, "wind_sound", &v->wind_sound_name);
  v->health_max = v->health = keyNumber(s, "health", 100);
  v->fuel_capacity = keyNumber(s, "fuel", 0);
  // fuel_capacity keeps the internal fuel alone, while the current and the maximum fuel also
  // include the external fuel.
  v->fuel_max = v->fuel = v->fuel_capacity + v->external_fuel;
  v->chaff_max = v->chaff = countOf(keyNumber(s, "chaff", 0));
  v->flares_max = v->flares = countOf(keyNumber(s, "flares", 0));
  v->gravity = keyNumber(s, "gravity", g_player_tuning.nom_gravity);
  if (const char* text = qRdrGetString(s, "cannon_sound")) {
    v->cannon_sound = qSndFind(text);
    // A voice id is drawn only by a type that has a cannon sound.
    v->cannon_voice_id = TakeVoiceId(options);
  }
  v->pitch_rate = v->turn_rate = v->roll_rate = 0;
  for (GunMount& mount : v->gun_mounts) mount.aim_direction = {0, 0, -1};
  v->current_slot_index = 1;
  v->invincible = 0;
  v->visible_to_player = false;
  v->attack_time = 60;
}

// The parameters are reset first, so a type without a "jet_params" section ends with the defaults
// of JetParams and nothing from an earlier reading.
void readJetParams(QRdrNode* section, JetParams* jet) {
  *jet = JetParams{};
  QRdrNode* s = qRdrFindKey(section, "jet_params");
  if (!s) return;
  struct Key {
    const char* name;
    float* field;
  };
  // Pairs each key with the field it fills. A new single-number parameter needs only a row here; a
  // key missing from the file leaves its field at the default.
  const Key keys[] = {{"roll_torque", &jet->roll_torque},
                      {"pitch_torque", &jet->pitch_torque},
                      {"rudder_torque", &jet->rudder_torque},
                      {"level_off_rate", &jet->level_off_rate},
                      {"return_rate", &jet->return_rate},
                      {"ang_momentum_damp", &jet->ang_momentum_damp},
                      {"fd_speed", &jet->fd_speed},
                      {"thrust_factor", &jet->thrust_factor},
                      {"veh_weight", &jet->veh_weight},
                      {"ref_area", &jet->ref_area},
                      {"max_pressure", &jet->max_pressure},
                      {"top_mach", &jet->top_mach}};
  for (const Key& k : keys) RdrKeyNumbers(s, k.name, k.field, 1);
  float inertia[3];
  // The three moments are taken together or not at all: with fewer than three numbers the default
  // stays whole.
  if (RdrKeyNumbers(s, "rec_moments_inertia", inertia, 3) == 3) jet->rec_moments_inertia = {inertia[0], inertia[1], inertia[2]};
}

// One row ties a mode's word in the file to the domain and wing kind that follow from it, so those
// two are not read from the file.
struct ModeWord {
  const char* word;
  int32_t mode;
  int32_t domain;
  bool fixed_wing;
};
// The tank row has to stay, as a type without a known mode word becomes a tank and takes its
// domain from here.
constexpr ModeWord kModes[] = {{"tank", MODE_TANK, DOMAIN_GROUND, false}, {"ship", MODE_SHIP, DOMAIN_SEA, false},
                               {"jet", MODE_JET, DOMAIN_AIR, true},       {"heli", MODE_HELI, DOMAIN_AIR, false},
                               {"wingman", MODE_WINGMAN, DOMAIN_AIR, true}, {"plane", MODE_PLANE, DOMAIN_AIR, true}};

void readPlatformKeys(QRdrNode* s, CVehicle* v) {
  const char* type = v->type_name.c_str();
  // Counts only well-formed points, so one bad point out of four leaves 3, and MoveVehicle then
  // moves a tank as a ship.
  v->platform_point_count = readPoints(s, "platform", v->platform_points, VEHICLE_PLATFORM_POINTS, type);
  for (bool& contact : v->platform_contacts) contact = false;
  v->collision_point_count = readPoints(s, "collision", v->collision_points, VEHICLE_COLLISION_POINTS, type);
  readJetParams(s, &v->jet_params);
  v->rates[0] = 10;
  v->rates[1] = 30;
  RdrKeyNumbers(s, "rates", v->rates, 2);
  // Taken after the "rates" key is read, so the file's second rate is the top speed, or 30 without
  // one.
  v->max_drive_speed = v->rates[1];
  v->friction[0] = 10000;
  v->friction[1] = 10;
  v->friction[2] = 0;
  RdrKeyNumbers(s, "friction", v->friction, 3);
  // Keeps the second friction below the first when the file has them reversed: {100 200} becomes
  // 100 and 90. It also applies to the default, so a lone 5 meets the default 10 and gives 4.5.
  if (v->friction[1] > v->friction[0]) v->friction[1] = 0.9f * v->friction[0];
  v->turns[0] = 0.6f;
  v->turns[1] = 2;
  RdrKeyNumbers(s, "turns", v->turns, 2);
  v->turn_damping = keyNumber(s, "turn_damping", 30);
  v->rate_damping[0] = v->rate_damping[1] = 30;
  RdrKeyNumbers(s, "rate_damping", v->rate_damping, 2);
  v->a_damping = keyNumber(s, "a_damping", 8);
  v->mass = keyNumber(s, "mass", 1);
  // The next step divides by the mass, so 0 is replaced before it.
  if (v->mass == 0) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Vehicle type %s: \"mass\" 0 is not a mass, 1 is taken", type);
    v->mass = 1;
  }
  v->inv_mass = 1 / v->mass;
  // Stands when the "mode" key is missing and also when its word matches no row of kModes.
  v->mode = MODE_TANK;
  if (const char* word = qRdrGetString(s, "mode"))
    for (const ModeWord& m : kModes)
      if (strcasecmp(word, m.word) == 0) v->mode = m.mode;
  // Searched by mode and not by word, so the default tank gets its domain and wing kind as well.
  for (const ModeWord& m : kModes)
    if (m.mode == v->mode) {
      v->domain = m.domain;
      v->fixed_wing = m.fixed_wing;
    }
  // Reported only when the file gives a mode; a type that is a tank by default passes without a
  // message.
  if (v->mode == MODE_TANK && qRdrGetString(s, "mode") && v->platform_point_count != 4)
    qErrReport(QERR_DATA, __FILE__, __LINE__,
               "Vehicle type %s: a tank stands on 4 \"platform\" points, not %d; it moves as a ship", type,
               static_cast<int>(v->platform_point_count));
  v->mode_alt = keyNumber(s, "mode_alt", 2);
  v->collision_d[0] = 0.5f;
  v->collision_d[1] = 0.15f;
  RdrKeyNumbers(s, "collision_d", v->collision_d, 2);
  // Needs the node name set by readGeneralKeys. Both animations start as the same one.
  v->node_anim = v->node_anim_crash = qEffAnimFind(v->node_name.c_str());
}

// "weapons": {name mode rounds interval min_range max_range flash} per weapon.
void readWeapons(QRdrNode* section, CVehicle* v, const VehicleSetupOptions& options) {
  // The entries are gathered first because ReadVehicleWeapons takes all of a type's weapons in one
  // call.
  std::vector<VehicleWeaponEntry> entries;
  for (QRdrNode& item : RdrItems(qRdrFindKey(section, "weapons"))) {
    std::span<QRdrNode> e = RdrItems(&item);
    // The size test comes first, so an empty or short entry is rejected before its elements are
    // touched. Beyond the name, all six values must be numbers.
    if (e.size() != 7 || e[0].type != QRDR_STRING ||
        !std::all_of(e.begin() + 1, e.end(), [](QRdrNode& x) { return RdrIsNumber(&x); })) {
      qErrReport(QERR_DATA, __FILE__, __LINE__,
                 "Vehicle type %s: a weapon is not {name mode rounds interval min_range max_range flash}",
                 v->type_name.c_str());
      continue;
    }
    entries.push_back({e[0].value.text, RdrNumber(&e[1]), RdrNumber(&e[2]), RdrNumber(&e[3]), RdrNumber(&e[4]),
                       RdrNumber(&e[5]), RdrNumber(&e[6])});
  }
  ReadVehicleWeapons(v, entries.data(), static_cast<int>(entries.size()), options.guns_only, options.new_voice_id);
}

}  // namespace

// Returns -1 for a bad name before anything in the prototype is changed, else 0, even when single
// entries were reported. The prototype should come in with fresh fields, since some lists and
// counts are added to and not cleared.
int ReadVehicleType(QRdrNode* section, CVehicle* prototype, const char* name, const VehicleSetupOptions& options) {
  // A null name counts as length 0 and is refused with the empty ones.
  const size_t length = name ? strlen(name) : 0;
  if (length == 0 || length > VEHICLE_TYPE_NAME_MAX) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Vehicle type name \"%s\" is not 1 to %d characters: type not read",
               name ? name : "", VEHICLE_TYPE_NAME_MAX);
    return -1;
  }
  prototype->type_name = name;
  readGeneralKeys(section, prototype, options);
  readPlatformKeys(section, prototype);
  readWeapons(section, prototype, options);
  return 0;
}

namespace {

// Scales the values in place, so it may run only once per reading; a second run would multiply
// them again. Without a type named "pilotjet" it does nothing.
void adjustPlayerType(const VehicleSetupOptions& options) {
  CVehicle* jet = FindVehicleType("pilotjet");
  if (!jet) return;
  constexpr float kDurability[] = {0.1f, 0.5f, 1.0f};
  // With health 100, durability 0 leaves 10, 1 leaves 50 and 2 keeps 100. A value outside 0 to 2
  // also changes nothing.
  if (options.durability >= 0 && options.durability <= 2) {
    jet->health_max *= kDurability[options.durability];
    jet->health *= kDurability[options.durability];
  }
  if (!options.performance) return;
  JetParams& p = jet->jet_params;
  p.pitch_torque *= 1.2f;
  p.roll_torque *= 1.17f;
  p.fd_speed *= 1.48f;
  p.thrust_factor *= 1.5f;
  p.veh_weight *= 0.94f;
  p.ref_area *= 1.03f;
  p.max_pressure *= 1.09f;
  p.top_mach *= 1.11f;
}

}  // namespace

// Replaces the whole table and returns how many types it now holds. The tree's first item must be
// a list of alternating names and sections; without it the table stays empty.
int ReadVehicleTypes(QRdrNode* tree, const VehicleSetupOptions& options) {
  FreeVehicleTypes();
  std::span<QRdrNode> top = RdrItems(tree);
  std::span<QRdrNode> pairs = top.empty() ? std::span<QRdrNode>{} : RdrItems(&top[0]);
  if (top.empty() || top[0].type != QRDR_LIST) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "The vehicle file does not open with its list of types");
    return 0;
  }
  int count = 0;
  // Written as i + 1 < size so that an empty list does not wrap around below zero; a last name
  // without a section is passed over.
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
    if (pairs[i].type != QRDR_STRING || pairs[i + 1].type != QRDR_LIST) {
      qErrReport(QERR_DATA, __FILE__, __LINE__, "Vehicle file entry %zu is not a type name and its section", i / 2);
      continue;
    }
    const char* name = pairs[i].value.text;
    // count moves on only after a success, so the next entry reuses the slot of a refused one and
    // the table has no gaps.
    CVehicle* prototype = GetVehicleType(count);
    // Puts the fields back to their defaults, which the counts and lists filled below rely on;
    // only the CVehicleFields part of the vehicle is assigned.
    static_cast<CVehicleFields&>(*prototype) = CVehicleFields{};
    if (ReadVehicleType(&pairs[i + 1], prototype, name, options) == 0) ++count;
  }
  // When the last entry was refused, its slot is still at the end of the table; this removes it.
  g_vehicle_types.resize(count);
  adjustPlayerType(options);
  return count;
}

// Skills other than 1 and 3 share the normal file.
const char* VehicleFileName(int skill) {
  if (skill == 1) return "vehicle_easy.qrd";
  if (skill == 3) return "vehicle_hard.qrd";
  return "vehicle.qrd";
}

int LoadVehicleTypes(const VehicleSetupOptions& options) {
  const char* file = VehicleFileName(options.skill);
  QRdrNode* tree = qRdrOpen(file, 0);
  if (!tree) {
    // A failed load also drops the types of an earlier one, so no stale table is left in use.
    FreeVehicleTypes();
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Failed to read %s: no vehicle types", file);
    return -1;
  }
  ReadVehicleTypes(tree, options);
  // Freed only now, since the names and texts used while reading point into the tree.
  qRdrFree(tree);
  return 0;
}
