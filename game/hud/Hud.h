// The head-up display as the flying frame drives it.
#pragma once
#include <cstdint>

struct CVehicle;
struct Node;
struct ViewRect;

// First in every flying frame: the cockpit-display textures drawn in the
// frame before are uploaded.
void HudTickTextures();
// After the 3D view: the current view and its elements tick and draw.
void HudFrameTick();
// The HUD becomes visible (the full HUD setting is on), or hidden (the
// loadout screen).
void HudShow();
void HudHide();
// The light or the dark colour set (the two colour keys).
void HudUseLightColors();
void HudUseDarkColors();
// The camera's: 1 while the virtual cockpit looks straight ahead.
void HudSetForwardView(int flag);
// The blinking alert text for that many seconds (< 0: until the next), and
// up to two sounds played once.
struct QSndSound;
void HudShowAlert(const char* text, QSndSound* sound1, QSndSound* sound2, float seconds);
// The frames-per-second line: 1 on, 0 off.
void DrawFpsLine(int op);
// Debug line index: 0 hidden, 1 shown, 2 shows the text.
void HudDebugLine(int op, int index, const char* text);
// The current HUD view: 3 is the virtual cockpit.
int HudGetViewId();
enum { HUD_VIEW_VIRTUAL_COCKPIT = 3 };
// The heading, in radians, of a rotation matrix: from its third row.
struct Matrix34;
float GetMatrixHeading(const Matrix34* matrix);

// The mission's load, restart and unload.
// The HUD's views made for the Display and Window rectangles over the world;
// 1 when a new HUD was built (it has no lock yet for the padlock to follow),
// 0 when one stood already.
int HudInit(const ViewRect* display, const ViewRect* window, Node* world);
// The mission's end: the HUD is torn down until the next HudInit; 1 when one
// stood (the look modes its views held end with it).
int HudShutdown();
// The map page: the theatre's map file, the world it shows, the bounds fitted
// to the mission, the vehicle it follows.
void LoadMissionMap(int theatre);
void SetMapPageWorld(Node* world);
void HudMapSetWorld(Node* world);
void FitBounds();
void HudMapFollowVehicle(CVehicle* vehicle);
// The countdown's display: 0 hide, 1 show, 2 render.
void HudTimerCommand(int op);
void HudSelectView(int view);
void HudClearDebugLines();
// The multi-function display's page.
// 0 stores, 1 damage, 2 objective list, 3 map; other pages are ignored.
int HudGetMfdPage();
void HudSetMfdPage(int page);
// The next page (0 after 3); the current and the previous page exchanged.
void HudNextMfdPage();
void HudSwapMfdPage();
// The GEAR and FLAPS lamps: 0 up, 1 moving, 2 down.
void HudSetGearLamp(int state);
void HudSetFlapsLamp(int state);
// The player's health on the HUD, 0..1.
void HudSetHealth(float fraction);

// The ground phases' and the controls' calls.
// The G display of the speed box.
void HudSetGForce(float g);
// The speed box, every frame: km/h and throttle percent (Mach unused).
void HudSetSpeed(int speed_kmh, int throttle_percent, float mach);
// The lives counter.
void HudSetLives(int count);
// A pilot message for that many seconds: in the HUD's normal colour, or in
// the given top and bottom colours (RGB words, red in the low byte).
void HudAddMessage(const char* text, float seconds);
void HudAddColoredMessage(const char* text, uint32_t top_color, float seconds, uint32_t bottom_color);
// A loading-status text: kept, not shown.
void HudPrintStatus(const char* text);
// The red colour of the kill messages.
uint32_t HudRedRgb();
// The BRAKE, WEPS_MODE and TIMEx2 lamps: 0 off, 2 on.
void HudSetBrakeLamp(int state);
void HudSetWepsModeLamp(int state);
void HudSetTimeLamp(int state);
// The stores page for that many seconds, and its highlighted station.
void HudShowStoresPage(float seconds);
void HudSelectStation(int station);

// The STALL lamp: 0 off, 2 lit.
void HudSetStallLamp(int state);
// The other lamps: 0 off, 1 flashing, 2 on.
void HudSetIlsLamp(int state);
void HudSetSysDmgLamp(int state);
void HudSetFuelLamp(int state);
void HudSetAltitudeLamp(int state);

// What the HUD was last told by the flight calls above, and how many
// messages it was given; the tests of the rooms above read it.
struct HudFlightReadout {
  float g_force = 0;
  int32_t stall_lamp = 0;
  int32_t message_count = 0;
  char last_text[256] = {};
  float last_seconds = 0;
  uint32_t last_colour = 0;
};
const HudFlightReadout& HudGetFlightReadout();
void HudResetFlightReadout();
// The navigation markers' screen places; -1 for every marker.
void HudUpdateMarkers(int marker);
// The gun's pipper on the current view. Mode 1 shows the aim point and the
// impact cross's group, 0 hides them; 2, every frame, stores the frame: hit
// (1: the gun ray hits within range), the aircraft's matrix and the ray's
// far and near points.
struct Matrix34;
struct Vec3;
void HudSetAimpoint(int mode, int hit, const Matrix34* matrix, const Vec3* far_point, const Vec3* near_point);
// The glide bomb's impact cross on the current view: shown, hidden, and its
// world point.
void HudShowGbMarker();
void HudHideGbMarker();
void HudSetGbMarkerPoint(float x, float y, float z);
// The cockpit feed's, every frame: the fuel gauge (fraction of full) and
// the two fuel warnings on the current view.
void HudSetFuelLevel(float fraction);
void HudSetLowFuelWarning(int on);
void HudSetBingoFuelWarning(int on);
// The feet over the ground at the last altitude probe; 6000 when it found
// nothing.
float GetRadarAltitude();
// The picture-in-picture inset's mode (the window camera's).
void HudSetInsetMode(int mode);
// Nautical miles to the nearest landing-zone marker; the largest float
// without one.
float HudNearestLandingRange();
// The index of the selected navigation marker, -1 for none.
int HudSelectedMarker();
// The radar's smallest selectable range index.
void HudSetRadarMinRange(int index);
// The radar's centre vehicle and jamming factor (0..1), every frame.
void HudSetOwnVehicle(CVehicle* vehicle);
// The vehicle the radar is centred on, null for none.
CVehicle* HudOwnVehicle();
// The HUD's pointers to a vehicle that goes (the radar's centre and lock, the
// map's arrow), cleared with the vehicle's other references.
void HudForgetVehicle(const CVehicle* vehicle);
// A vehicle still in the vehicle list: a pointer kept from an earlier frame
// is checked before it is followed.
bool HudVehicleListed(const CVehicle* vehicle);
void HudSetRadarJamming(float factor);
// The current view's radar one range up or down, wrapping.
void RadarRangeUp();
void RadarRangeDown();

// The weapon layer's calls: a station's names and count on the stores page,
// the frame's target boxes and the locked target.
void HudSetStationNames(int station, const char* description, const char* name, const char* military_name,
                        int aam);
void HudSetStationCount(int station, int count);
struct TargetRef;
void HudAddTarget(TargetRef* target);
void HudSetLockedTarget(TargetRef* target);
void HudScaleLockedTarget();
