// No turrets, targets or decoys yet: the reset succeeds with none.
#include "game/weapons/Weapons.h"

int ResetTurrets() { return 0; }
void FreeTurrets() {}
void BuildTargetList() {}
void ExpireDecoys() {}
