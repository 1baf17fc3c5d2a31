// The mission's weather and debrief until they are built: no weather comes.
#include "game/mission/Mission.h"
#include "game/mission/MissionContent.h"

void CWeather::Load(const char*) {}
void CWeather::Enable(int) {}
void CWeather::Free() {}

void CMission::PlayDebrief() {}
