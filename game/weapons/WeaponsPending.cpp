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
void UpdateWeapons(CVehicle*) {}
bool WeaponBallistics(const WeaponDef*, float*, float*) { return false; }
