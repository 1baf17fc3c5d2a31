// The weapon module is not in this build yet: its start-up and shutdown
// succeed and do nothing.
#include "qWeapon/qWeapon.h"

int qWepInit() { return 0; }
int qWepShutdown() { return 0; }
