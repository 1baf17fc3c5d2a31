// The HUD's calls whose instruments are not built yet: each does nothing.
#include "game/hud/Hud.h"

void LoadMissionMap(int) {}
void SetMapPageWorld(Node*) {}
void HudMapSetWorld(Node*) {}
void FitBounds() {}
void HudTimerCommand(int) {}
void HudSetSpeed(int, int, float) {}
void HudSetLives(int) {}

void HudUpdateMarkers(int) {}
void HudSetAimpoint(int, int, const Matrix34*, const Vec3*, const Vec3*) {}
void HudSetInsetMode(int) {}
int HudSelectedMarker() { return -1; }
void HudAddTarget(TargetRef*) {}
void HudSetLockedTarget(TargetRef*) {}
void HudScaleLockedTarget() {}
