// No turrets yet: the reset succeeds with none.
#include "game/weapons/Weapons.h"

int ResetTurrets() { return 0; }
void FreeTurrets() {}
void ClearWeaponHitCount() {}
void ReadTurrets(const char*) {}
void DisableTurrets() {}
