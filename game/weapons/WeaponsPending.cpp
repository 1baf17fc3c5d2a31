// The weapon module's hit counter is not kept yet.
#include "game/weapons/Weapons.h"

void ClearWeaponHitCount() {}
