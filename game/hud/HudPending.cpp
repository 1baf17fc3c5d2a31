// No head-up display yet: nothing to upload, draw or load, and the view is
// the plain HUD view, never the virtual cockpit. The flight calls are kept
// so that what the display would show can be read back.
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

namespace {
HudFlightReadout g_readout;
}  // namespace

void HudAddMessage(int message_id, float seconds) { HudAddColoredMessage(message_id, seconds, 0, 0); }
void HudAddColoredMessage(int message_id, float seconds, uint32_t colour, uint32_t) {
  ++g_readout.message_count;
  g_readout.last_message = message_id;
  g_readout.last_seconds = seconds;
  g_readout.last_colour = colour;
}
void HudSetGForce(float g) { g_readout.g_force = g; }
void HudSetStallLamp(int state) { g_readout.stall_lamp = state; }
const HudFlightReadout& HudGetFlightReadout() { return g_readout; }
void HudResetFlightReadout() { g_readout = {}; }
void HudUpdateMarkers(int) {}
void HudSetAimpoint(int, int, const Matrix34*, const Vec3*, const Vec3*) {}
void HudSetInsetMode(int) {}
int HudSelectedMarker() { return -1; }
