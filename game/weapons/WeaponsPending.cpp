// No turrets or decoys yet: the reset succeeds with none, and a decoy
// release only counts down the player's stores.
#include "game/weapons/Weapons.h"

int ResetTurrets() { return 0; }
void FreeTurrets() {}
void ExpireDecoys() {}
void ClearWeaponHitCount() {}
void ReadTurrets(const char*) {}
void DisableTurrets() {}
void StartDecoys() {}
void FreeDecoys() {}
void ReleaseCountermeasure(CVehicle* v, int type, float, float) {
  if (v && v == g_player_vehicle) --(type == 1 ? v->flares : v->chaff);
}
IncomingMissile* g_incoming_missiles = nullptr;
