// No head-up display yet: nothing to upload, draw or load, and the view is
// the plain HUD view, never the virtual cockpit.
#include "game/hud/Hud.h"

void HudTickTextures() {}
void HudFrameTick() {}
void HudShow() {}
int HudGetViewId() { return 0; }

void HudInit(const ViewRect*, const ViewRect*, Node*) {}
void LoadMissionMap(int) {}
void SetMapPageWorld(Node*) {}
void HudMapSetWorld(Node*) {}
void FitBounds() {}
void HudMapFollowVehicle(CVehicle*) {}
void HudTimerCommand(int) {}
void HudSelectView(int) {}
void HudClearDebugLines() {}
int HudGetMfdPage() { return 0; }
void HudSetMfdPage(int) {}
void HudSetGearLamp(int) {}
void HudSetHealth(float) {}
void HudSetRadarMinRange(int) {}
void HudSetFlapsLamp(int) {}
