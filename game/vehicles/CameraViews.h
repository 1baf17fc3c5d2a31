// The camera views: the main camera following the viewed vehicle in one of
// eleven view types, the cockpit's look keys and padlock, the window camera
// ("camera2" drawn into "window1") with its recent targets, and the tint of
// sun glare, clouds, blackout and redout over each frame.
#pragma once
#include <cstdint>

#include "game/world/Vehicle.h"
#include "qMath/qMath.h"

struct Node;

enum : int32_t {
  VIEW_CHASE = 0,
  VIEW_HIGH = 1,
  VIEW_FRONT = 2,
  VIEW_SIDE = 3,
  VIEW_SIDE_OPPOSITE = 4,
  VIEW_WATCH = 5,
  VIEW_COCKPIT = 6,
  VIEW_DEATH = 7,
  VIEW_COCKPIT_HUD = 8,
  VIEW_ORBIT = 9,
  VIEW_FLYBY = 10,
  VIEW_TYPES = 11
};

// "camparam.qrd"; every key is one number, a missing one keeps its default.
struct CameraParams {
  float dist = 3;
  float dist_factor = 0.01f;
  float dist_vary = 0.1f;
  float dist_catch_up = 1;
  float dist_min = 1.7f, dist_max = 5;
  float back_dist_min = 2.5f, back_dist_max = 5;
  float pos_catch_up = 2;
  float height_factor = 0.1f;  // read; nothing uses it
  float look_catch_up = 3;
  float death_interval = 5;
  float death_z = 0;
  float death_x = 50;
  float death_alt = 20;
  float death_min_alt = 30;
  float crash_horiz = 30;
  float crash_y = 35;
  float crash_chord_y = 100;
  float crash_min_elev = 30;
  float flyby_watch_time = 6;
  float flyby_switch_dist = 150;
};
extern CameraParams g_camera_params;
struct QRdrNode;
// The keys of one "camparam.qrd" tree over the present values; a distance or
// a time of 0 or below is refused (reported) and keeps its value.
void ReadCameraParams(QRdrNode* tree);

struct ViewState {
  int32_t type = VIEW_COCKPIT;
  bool cut = false;
  int32_t last_hud_type = VIEW_COCKPIT;
  float look_yaw = 0, look_pitch = 0;
  float look_yaw_target = 0, look_pitch_target = 0;
  bool free_look = true;
  bool padlock = false;
  Quaternion place = {1, 0, 0, 0};
  Quaternion look = {1, 0, 0, 0};
  float smoothed_speed = 0;
  Vec3 fixed_point = {0, 0, 0};
  bool side_flag = false;
  float side_heading = 0;
  float orbit_angle = 0, orbit_target = 0;
  float flyby_switch_time = 0;
  Vec3 sky_reference = {0, 0, 0};
  Vec3 last_camera_position = {0, 0, 0};
  float camera_speed = 0;
  int32_t reset_for_id = -1;  // the vehicle the placement was last reset for
  Vec3 padlock_last_position = {0, 0, 0};
  bool padlock_target_died = false;
};
extern ViewState g_view;

// What the cloud tint reads of the weather (its owner fills it when the
// weather is loaded); without clouds the band is never entered. The
// particles are set only while the weather is enabled.
class CTwoDSnowFX;
struct ViewWeather {
  bool clouds_on = false;
  float cloud_bottom = 0, cloud_top = 0, cloud_thickness = 0;
  CTwoDSnowFX* particles = nullptr;
};
extern ViewWeather g_view_weather;

// One of the window camera's three recent targets. It keeps what the view
// needs of its target's node, so a target freed meanwhile is still shown
// until the slot expires without being read again.
struct RecentTarget {
  TargetRef target;
  int32_t vehicle_id = -1;
  float expiry = 0;
  bool destroyed = false;
  Vec3 position = {0, 0, 0};
  Matrix34 orientation = {};
  float radius = 0;
};

enum : int32_t { WINDOW_OFF = 0, WINDOW_TRACKING = 1, WINDOW_TARGETS = 4, WINDOW_OBJECTIVE = 5, WINDOW_MARKER = 7 };
enum { RECENT_TARGET_SLOTS = 3 };

// The objective views belong to the mission; the program's links fill these
// at start.
struct WindowCameraMission {
  // The objective at index + 1000 (or the next that qualifies), shown;
  // false when none does. Writes the index shown.
  bool (*SelectObjectiveView)(int index, int direction, int* shown);
  void (*StopObjectiveView)();
  // The selected marker through the mission's objective camera.
  void (*ApplyObjectiveCameraView)(int marker);
};
extern WindowCameraMission g_window_camera_mission;

struct WindowCamera {
  Node* camera = nullptr;
  Node* window = nullptr;
  int32_t mode = WINDOW_MARKER;
  int32_t chosen_mode = WINDOW_MARKER;
  int32_t kept_mode = WINDOW_OFF;
  bool tracking = false;
  float track_time = 0;
  Vec3 track_point = {0, 0, 0};
  int32_t objective_index = -1;
  RecentTarget slots[RECENT_TARGET_SLOTS];
  int32_t last_slot = 0;
  Vec3 saved_position = {0, 0, 0};
  Angles saved_rotation = {0, 0, 0};
  float saved_zoom = 1, saved_lod = 1;
  float stored_zoom = 100;
  bool shown = false;  // something was placed in view this frame
};
extern WindowCamera g_window_camera;

void InitCameras();
void ReleaseCameras();
void SetViewType(int type);
// F8: 0 -> 8 -> 6 -> 0; from any other view back to the last HUD view.
void CycleView();
void ResetViewCamera(CVehicle* vehicle);
void UpdateViewedVehicleCamera(CVehicle* vehicle);
// The cockpit views' look direction from the hat or the keypad, the padlock.
void LookKeysAndPadlock(CVehicle* vehicle);
// The keypad's look keys held: bit i for keypad i + 1.
unsigned ReadLookKeys();
// The same from a hat angle (hundredths of a degree clockwise, 0xFFFF
// centred) and the keypad's keys, over dt seconds.
void LookWith(CVehicle* vehicle, int hat, unsigned keys, float dt);
// The callback of the view and look commands 45 to 53: not while the
// player is dead.
void OnViewKey(int command);
// The look modes ended from outside the keys (the HUD's start and end):
// the padlock lets go of the player's target; free look gives way to the
// snap views.
void EndPadlock();
void EndFreeLook();
// The HUD built (HudInit) with the inset in the mode the player last chose,
// and the padlock ended when a new one was: a new HUD has no lock yet for it
// to follow.
struct ViewRect;
void OpenHud(const ViewRect* display, const ViewRect* window, Node* world);
// The HUD torn down (HudShutdown), and with it the free look and the
// padlock that its views held.
void CloseHud();

void SetWindowCameraMode(int mode);
int GetWindowCameraMode();
int GetSelectedWindowCameraMode();
void NextWindowCameraMode();
void PrevWindowCameraMode();
void TrackLaunchedWeapon(CVehicle* vehicle, float speed);
void UpdateWindowCameraTarget();
void UpdateWindowCamera(CVehicle* vehicle);
// A camera near a that shows b filling its view; false when no clear place
// was found (the camera then only turns towards b).
bool PlaceFlybyCamera(Node* a, Node* b, Node* camera, int fixed_zoom, float zoom);
void ZoomToObject(Node* camera, const Vec3& c, const Vec3& pb, float size, int fixed_zoom, float zoom);

// 0..1: how deep the camera height lies in the cloud layer, with its flicker.
float CloudVisibility(float height, float speed, float dt);
// 0..1 glare of the sun seen from the camera.
float SunGlare(Node* camera, Node* sun);
// The full-screen tint for cloud or glare alpha a with blackout b and
// redout r: false when none is drawn.
bool ViewTint(float a, float blackout, float redout, int rgb[3], float* alpha);
