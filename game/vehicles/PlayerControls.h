// The player's stick, keys and fire keys, once per frame: control values,
// throttle, station selection, the catapult launch, automatic decoys and
// the double-speed key; then the shots and launches.
#pragma once

struct CVehicle;

// Commands of the command map that the controls read every frame.
enum : int {
  CMD_NOSE_DOWN = 1,
  CMD_NOSE_UP = 2,
  CMD_ROLL_LEFT = 3,
  CMD_ROLL_RIGHT = 4,
  CMD_YAW_LEFT = 5,
  CMD_YAW_RIGHT = 6,
  CMD_SPEED_BRAKE = 7,
  CMD_THROTTLE_UP = 8,
  CMD_THROTTLE_DOWN = 9,
  CMD_THROTTLE_IDLE = 10,  // presets 10 to 16
  CMD_THROTTLE_100 = 16,
  CMD_AFTERBURNER = 17,
  CMD_FLAPS = 18,
  CMD_GEAR = 19,
  CMD_CHAFF = 20,
  CMD_FLARE = 21,
  CMD_CHAFF_AND_FLARE = 22,
  CMD_GUN1 = 23,
  CMD_GUN2 = 24,
  CMD_STATION1 = 25,  // stations 1 to 5: 25 to 29
  CMD_FIRE_MISSILE = 33,
  CMD_FIRE_DOGFIGHT_MISSILE = 34,
  CMD_DOUBLE_SPEED = 64,
  CMD_TRIGGER = 67
};

// Does nothing for a null or dead vehicle.
void PlayerControls(CVehicle* vehicle);
// For the player's aircraft, after it has moved.
void PlayerWeaponInput();
// Decoys against the missiles homing on the vehicle (the AutoChaffFlares setting).
void AutoCountermeasures(CVehicle* vehicle);
// The response curve; it leaves the value as it is.
float ShapeControlInput(float value, float exponent = 0.5f, float scale = 1.0f);
// At every mission start: the next throttle-axis reading is only remembered.
void ResetPlayerControls();

// Which of the two station memories (air-to-air or air-to-ground) is in use.
bool PlayerStationClassAA();
void SetPlayerStationClassAA(bool aa);

// The HUD view before the catapult launch hid it; the launch animation's
// events bring it back.
extern int g_launch_saved_hud_view;
// And whether the window camera's window was shown.
extern bool g_launch_saved_window_active;
// The height a launch let the jet go at, while the word that it flies is
// still to come; below -1e30 when none is due.
extern float g_airborne_word_height;
inline constexpr float kNoAirborneWord = -1e30f;
