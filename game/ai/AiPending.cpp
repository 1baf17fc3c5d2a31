// No AI pilots or route nets yet: a mission places no computer-flown vehicle.
#include "game/ai/Ai.h"

void LoadMissionRecords(int, int) {}
void FreeMissionRecords(int) {}
void AIDisableAll() {}
