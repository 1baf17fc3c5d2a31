// The HUD's calls whose instruments are not built yet: each does nothing.
#include "game/hud/Hud.h"

void HudUpdateMarkers(int) {}
int HudSelectedMarker() { return -1; }
// No landing site is known until the navigation markers are built.
float HudNearestLandingRange() { return 0; }
