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

// No stations, target list or damage yet: nothing is loaded, every target
// is in plain view, and health only changes by hand.
int LoadStation(CVehicle* v, int station, int weapon_number, const int*) {
  if (v && station >= 0 && station < VEHICLE_STATIONS) v->loadout[station] = weapon_number;
  return 0;
}
void ApplyLoadout(CVehicle*) {}
void InitStationSelection(CVehicle*) {}
void RemovePylonStores(CVehicle*) {}
void NextStation(int, CVehicle*) {}
void CycleWeaponInClass(CVehicle*) {}
void AutoAdvanceStation(CVehicle*) {}
bool PlayerCanSee(Node*, const Vec3&) { return true; }
TargetRef* CycleTarget(TargetRef*, int) { return nullptr; }
TargetRef* CurrentTarget() { return nullptr; }
void AddHealth(CVehicle* v, float add, bool set) {
  if (!v) return;
  float h = set ? add : v->health + add;
  v->health = h < 0 ? 0 : h > v->health_max ? v->health_max : h;
}
void ExplodeVehicle(CVehicle* v) {
  if (v) v->state = VEHICLE_DEAD;
}
void ScoreVehicleKill(CVehicle* v) { ExplodeVehicle(v); }
void AddFriendlyFireDamage(float) {}
