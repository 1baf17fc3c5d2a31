// No AI pilots yet: nothing is computer-flown and no groups are formed.
#include "game/ai/Ai.h"

void AIDisableAll() {}
void AIBuildGroups() {}
