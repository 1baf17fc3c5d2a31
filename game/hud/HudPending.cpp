// The HUD's calls whose instruments are not built yet: each does nothing.
#include "game/hud/Hud.h"

void LoadMissionMap(int) {}
void SetMapPageWorld(Node*) {}
void HudMapSetWorld(Node*) {}
void FitBounds() {}
void HudMapFollowVehicle(CVehicle*) {}
void HudTimerCommand(int) {}
int HudGetMfdPage() { return 0; }
void HudSetMfdPage(int) {}
void HudSetHealth(float) {}

void HudUpdateMarkers(int) {}
void HudSetAimpoint(int, int, const Matrix34*, const Vec3*, const Vec3*) {}
void HudSetInsetMode(int) {}
int HudSelectedMarker() { return -1; }
void HudShowStoresPage(float) {}
void HudSelectStation(int) {}
void HudSetStationNames(int, const char*, const char*, const char*, int) {}
void HudSetStationCount(int, int) {}
