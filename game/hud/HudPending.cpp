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
void HudSetFlapsLamp(int) {}

void HudSetGForce(float) {}
void HudAddMessage(const char*, float) {}
void HudAddColoredMessage(const char*, uint32_t, float, uint32_t) {}
uint32_t HudRedRgb() { return 0x0000ffu; }
void HudSetBrakeLamp(int) {}
void HudSetWepsModeLamp(int) {}
void HudSetTimeLamp(int) {}
void HudShowStoresPage(float) {}
void HudSelectStation(int) {}
