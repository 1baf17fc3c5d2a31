// The mission's debrief until it is built.
#include "game/mission/Mission.h"
#include "game/mission/MissionContent.h"

void CMission::PlayDebrief() {}
