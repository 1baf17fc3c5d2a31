// No head-up display yet: nothing to upload, draw or load, and the view is
// the plain HUD view, never the virtual cockpit. The flight calls are kept
// so that what the display would show can be read back.
#include "game/hud/Hud.h"

#include <cstdio>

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

namespace {
HudFlightReadout g_readout;
}  // namespace

void HudAddMessage(const char* text, float seconds) { HudAddColoredMessage(text, 0, seconds, 0); }
void HudAddColoredMessage(const char* text, uint32_t top_color, float seconds, uint32_t) {
  ++g_readout.message_count;
  std::snprintf(g_readout.last_text, sizeof g_readout.last_text, "%s", text ? text : "");
  g_readout.last_seconds = seconds;
  g_readout.last_colour = top_color;
}
void HudSetGForce(float g) { g_readout.g_force = g; }
void HudSetStallLamp(int state) { g_readout.stall_lamp = state; }
const HudFlightReadout& HudGetFlightReadout() { return g_readout; }
void HudResetFlightReadout() { g_readout = {}; }
void HudUpdateMarkers(int) {}
void HudSetAimpoint(int, int, const Matrix34*, const Vec3*, const Vec3*) {}
void HudSetInsetMode(int) {}
int HudSelectedMarker() { return -1; }
uint32_t HudRedRgb() { return 0x0000ffu; }
void HudSetBrakeLamp(int) {}
void HudSetWepsModeLamp(int) {}
void HudSetTimeLamp(int) {}
void HudShowStoresPage(float) {}
void HudSelectStation(int) {}
void HudSetStationNames(int, const char*, const char*, const char*, int) {}
void HudSetStationCount(int, int) {}
void HudAddTarget(TargetRef*) {}
void HudSetLockedTarget(TargetRef*) {}
void HudScaleLockedTarget() {}
