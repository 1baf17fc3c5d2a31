// The thirty weapon slots of a vehicle type, from its "weapons" entries.
#include <cstring>

#include "game/weapons/Weapons.h"
#include "qClass/kwNode.h"
#include "qError/qError.h"
#include "qSound/qSound.h"
#include "qWeapon/qWeapon.h"

namespace {

// Fills a vehicle type's weapon slots from its entries, with the two digits of each weapon's name
// choosing the slot. ReadVehicleWeapons first resets the slots, then has WeaponNumberOf check each
// name, looks the weapon up and copies its numbers over. The first entry accepted also becomes the
// type's current slot.
constexpr const char* kShellSounds[4] = {"snd_rabbit_shell", "snd_bronco_shell", "snd_bull_shell", "snd_exp_shell"};

bool keepsOnlyCannons(const CVehicle* type) {
  return type->mode == MODE_JET || type->mode == MODE_HELI || type->mode == MODE_WINGMAN;
}

void activate(Node* node) {
  if (node) kwNodeSetActive(node, 1);
}

}  // namespace

int WeaponNumberOf(const char* name) {
  // Exactly two digits are required, so "wep_7" and "wep_007" both give -1.
  if (!name || std::strncmp(name, "wep_", 4) != 0 || std::strlen(name) != 6) return -1;
  if (name[4] < '0' || name[4] > '9' || name[5] < '0' || name[5] > '9') return -1;
  const int number = (name[4] - '0') * 10 + (name[5] - '0');
  return number < VEHICLE_WEAPON_SLOTS ? number : -1;
}

int ReadVehicleWeapons(CVehicle* type, const VehicleWeaponEntry* entries, int count, bool guns_only,
                       int (*new_voice_id)()) {
  if (!type) return 0;
  for (int i = 0; i < VEHICLE_WEAPON_SLOTS; ++i) {
    WeaponSlot& s = type->weapon_slots[i];
    s.number = i;
    // Clearing first means that a slot no entry names ends up unusable and without rounds.
    s.flags &= ~SLOT_USABLE;
    s.rounds = 0;
    s.flash_node = s.second_node = nullptr;
  }
  int taken = 0;
  bool first = true;
  for (int i = 0; i < count; ++i) {
    const VehicleWeaponEntry& e = entries[i];
    const int number = WeaponNumberOf(e.name);
    if (number < 0) {
      qErrReport(QERR_DATA, __FILE__, __LINE__, "Vehicle type %s: weapon \"%s\" is not wep_00 to wep_%02d: skipped",
                 type->type_name.c_str(), e.name ? e.name : "", VEHICLE_WEAPON_SLOTS - 1);
      continue;
    }
    WeaponDef* weapon = qWepFind(e.name);
    // An undefined weapon has no trait flags, so it is dropped here as well. Dropped entries are
    // not counted and cannot become the current slot.
    if (guns_only && keepsOnlyCannons(type) && !(WeaponTraitFlags(weapon) & WEAPON_CANNON)) continue;
    WeaponSlot& s = type->weapon_slots[number];
    s.weapon = weapon;
    // Mode 0 or an undefined weapon still fills the slot and counts as taken, but with no rounds
    // and no usable flag.
    const bool usable = e.mode != 0 && weapon;
    if (usable) s.flags |= SLOT_USABLE;
    else s.flags &= ~SLOT_USABLE;
    s.rounds = usable ? e.rounds : 0;
    s.next_fire_time = 0;
    s.fire_interval = e.fire_interval;
    // The factor 0.01 on the square divides the range by ten: 500 is stored as 2500, the square of
    // 50.
    s.min_range_sq = e.min_range * e.min_range * 0.01f;
    s.max_range_sq = e.max_range * e.max_range * 0.01f;
    s.flags &= ~SLOT_MUZZLE_FLASH;
    // Bit 0 of the value; a number past the integers has none.
    if (e.flash >= 0 && e.flash < 1e9f && (static_cast<int32_t>(e.flash) & 1)) s.flags |= SLOT_MUZZLE_FLASH;
    // The bound matches the four names in kShellSounds.
    if (number < 4) {
      s.shell_sound = qSndFind(kShellSounds[number]);
      s.shell_voice_id = new_voice_id ? new_voice_id() : 0;
    } else {
      s.shell_sound = nullptr;
      s.shell_voice_id = 0;
    }
    if (first) {
      type->current_slot = &s;
      type->current_slot_index = number;
      first = false;
    }
    ++taken;
  }
  if (!first && type->current_slot) {
    activate(type->current_slot->flash_node);
    activate(type->current_slot->second_node);
  }
  return taken;
}
