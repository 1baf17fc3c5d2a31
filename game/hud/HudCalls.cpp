// The HUD's free calls on the program's HUD. Each is safe at any time: before
// HudInit, after HudShutdown and with no current view it does nothing (the
// lamps still keep their states while the HUD is built).
#include "game/hud/CHud.h"
#include "game/hud/CHudMarkers.h"
#include "game/hud/Hud.h"
#include "game/hud/HudFacts.h"
#include "qMath/qMath.h"
#include "qUtil/qUtlTimer.h"

#include <cmath>
#include <cstdio>

namespace {
HudFlightReadout g_readout;
HudFrameFacts g_facts;

// Checking initialised first matters because a HUD that has been shut down can still hold a
// current_view. Callers get null for both "not built" and "no view", so one test covers the two
// cases.
CHudView* view() {
  CHud& hud = HudInstance();
  return hud.initialised ? hud.current_view : nullptr;
}
}  // namespace

HudFrameFacts& HudFacts() { return g_facts; }

int HudInit(const ViewRect* display, const ViewRect* window, Node* world) {
  return HudInstance().Init(display, window, world);
}
int HudShutdown() { return HudInstance().Shutdown(); }

void HudShow() {
  if (HudInstance().initialised) HudInstance().Show();
}
void HudHide() {
  if (HudInstance().initialised) HudInstance().Hide();
}
void HudUseLightColors() {
  if (HudInstance().initialised) HudInstance().SetColorMode(1);
}
void HudUseDarkColors() {
  if (HudInstance().initialised) HudInstance().SetColorMode(0);
}
void HudSelectView(int id) {
  if (HudInstance().initialised) HudInstance().SelectView(id);
}
// The view a torn-down HUD keeps for the next mission is nobody's business.
int HudGetViewId() { return HudInstance().initialised ? HudInstance().GetViewId() : HUD_VIEW_NONE; }
void HudFrameTick() { HudInstance().FrameTick(qutl_frame_time); }
void HudTickTextures() {
  // Uploads wait for a built HUD; with none standing the call returns without touching the
  // textures.
  if (HudInstance().initialised) HudInstance().textures.UploadAll();
}

void HudSetForwardView(int flag) {
  CHud& hud = HudInstance();
  if (!hud.initialised) return;
  // The flag is held twice, by the view and by its own targets element, and the two must be
  // written together or they would disagree about looking ahead.
  hud.virtual_cockpit_view.forward = flag;
  hud.virtual_cockpit_view.targets.forward = flag;
}

void HudShowAlert(const char* text, QSndSound* sound1, QSndSound* sound2, float seconds) {
  if (HudInstance().initialised) HudInstance().alert.ShowText(text, sound1, sound2, seconds);
}

void DrawFpsLine(int op) {
  // An op of 2 stops here; the other values go on to the debug object.
  if (HudInstance().initialised && op != 2) HudInstance().debug.DrawFpsLine(op, 0);
}
void HudDebugLine(int op, int index, const char* text) { HudInstance().debug.Line(op, index, text); }
void HudClearDebugLines() { HudInstance().debug.ClearLines(); }

// The readout keeps what the flight told the HUD, built or not: the tests
// of the rooms above read it.
void HudAddMessage(const char* text, float seconds) {
  // The same colour is passed for top and bottom, so the message has a single colour.
  HudAddColoredMessage(text, HudInstance().current.rgb, seconds, HudInstance().current.rgb);
}
void HudAddColoredMessage(const char* text, uint32_t top_color, float seconds, uint32_t bottom_color) {
  // The readout is filled before the initialised test, so a message counts even with no HUD to
  // show it. A null text is recorded as an empty string, and a text over 255 characters is cut to
  // fit with its terminator. Of the two colours only the top one is kept.
  ++g_readout.message_count;
  std::snprintf(g_readout.last_text, sizeof g_readout.last_text, "%s", text ? text : "");
  g_readout.last_seconds = seconds;
  g_readout.last_colour = top_color;
  CHud& hud = HudInstance();
  if (!hud.initialised) return;
  hud.messages.Add(text, seconds)->SetColors(top_color, bottom_color);
}
uint32_t HudRedRgb() { return HudInstance().red_rgb; }

void HudSetGForce(float g) {
  // Stored before the view is looked up, so the readout has the value even when no speed box takes
  // it.
  g_readout.g_force = g;
  if (CHudView* v = view()) v->GetSpeed()->SetG(g);
}
const HudFlightReadout& HudGetFlightReadout() { return g_readout; }
// Assigning an empty record restores the member defaults: zero counts and an empty last text.
void HudResetFlightReadout() { g_readout = {}; }

void HudSetWepsModeLamp(int state) { HudInstance().SetLamp(HUD_LAMP_WEPS_MODE, state); }
void HudSetIlsLamp(int state) { HudInstance().SetLamp(HUD_LAMP_ILS, state); }
void HudSetStallLamp(int state) {
  g_readout.stall_lamp = state;
  CHud& hud = HudInstance();
  // Only a change reaches SetLamp, unlike the other lamp calls, which pass every state on. If
  // state 2 arrives twice running, the second call just rewrites the readout.
  if (state != hud.lamp_states[HUD_LAMP_STALL]) hud.SetLamp(HUD_LAMP_STALL, state);
}
void HudSetSysDmgLamp(int state) { HudInstance().SetLamp(HUD_LAMP_SYSDMG, state); }
void HudSetGearLamp(int state) { HudInstance().SetLamp(HUD_LAMP_GEAR, state); }
void HudSetFlapsLamp(int state) { HudInstance().SetLamp(HUD_LAMP_FLAPS, state); }
void HudSetBrakeLamp(int state) { HudInstance().SetLamp(HUD_LAMP_BRAKE, state); }
void HudSetFuelLamp(int state) { HudInstance().SetLamp(HUD_LAMP_FUEL, state); }
void HudSetTimeLamp(int state) { HudInstance().SetLamp(HUD_LAMP_TIME, state); }
void HudSetAltitudeLamp(int state) { HudInstance().SetLamp(HUD_LAMP_ALTITUDE, state); }

// The result lies between -pi and pi. A third row of (-1, 0, 0) gives 0, and (0, 0, -1) gives
// atan2(1, 0), a quarter turn or about 1.57. A null matrix also gives 0, which a caller cannot
// tell from a true heading of 0.
float GetMatrixHeading(const Matrix34* m) { return m ? std::atan2(-m->r[2][2], -m->r[2][0]) : 0.0f; }
