// No turrets, targets or decoys yet: the reset succeeds with none.
#include "game/weapons/Weapons.h"

int ResetTurrets() { return 0; }
void FreeTurrets() {}
void BuildTargetList() {}
void ExpireDecoys() {}
void LoadWeapons(Node*, const char*, int) {}
void RecallWeapons() {}
void ClearWeaponHitCount() {}
void ReadTurrets(const char*) {}
void DisableTurrets() {}
void StartDecoys() {}
void FreeDecoys() {}
// No damage yet: hits pass without effect.
int OnPlayerHit(void*, WeaponDef*, const WeaponHit*, float) { return 0; }
int OnVehicleHit(void*, WeaponDef*, const WeaponHit*, float) { return 0; }
// No weapon layer: mounts stay put, nothing fires, no weapon has a range.
void UpdateGunMount(CVehicle*, int) {}
bool WeaponBallistics(const WeaponDef*, float*, float*) { return false; }

// No weapon layer yet: no traits; a slot or station is selected by the plain
// rule, firing only clears nothing, and a decoy release only counts down the
// player's stores.
uint32_t WeaponTraitFlags(const WeaponDef*) { return 0; }
bool SelectWeaponSlot(CVehicle* v, int slot) {
  if (!v || slot < 0 || slot >= VEHICLE_WEAPON_SLOTS) return false;
  WeaponSlot* s = &v->weapon_slots[slot];
  if (v->current_slot == s || s->rounds <= 0 || !s->weapon || !(s->flags & SLOT_USABLE)) return false;
  v->current_slot = s;
  v->current_slot_index = slot;
  return true;
}
bool SelectStation(CVehicle* v, int station, bool) {
  if (!v || station < 0 || station > 4) return false;
  const int32_t slot = v->loadout[station + 2];
  if (slot < 0 || slot >= VEHICLE_WEAPON_SLOTS) return false;
  v->current_slot = &v->weapon_slots[slot];
  v->current_slot_index = slot;
  return true;
}
void UpdateWeapons(CVehicle*) {}
void ReleaseCountermeasure(CVehicle* v, int type, float, float) {
  if (v && v == g_player_vehicle) --(type == 1 ? v->flares : v->chaff);
}
IncomingMissile* g_incoming_missiles = nullptr;
