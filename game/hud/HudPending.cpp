// No head-up display yet: nothing to upload or draw, and the view is the
// plain HUD view, never the virtual cockpit.
#include "game/hud/Hud.h"

void HudTickTextures() {}
void HudFrameTick() {}
void HudShow() {}
int HudGetViewId() { return 0; }
