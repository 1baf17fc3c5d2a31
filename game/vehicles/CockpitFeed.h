// The cockpit feed's arithmetic, apart from its pushes into the HUD: what
// the instruments show of a vehicle this frame, and which HUD mode a
// camera view asks for.
#pragma once
#include <cstdint>

struct CVehicle;

// The fuel a low-fuel warning starts below, in the vehicle's fuel units.
inline constexpr float kLowFuel = 362.88f;
// The bingo estimate is worked out on every 31st frame only.
enum { COCKPIT_BINGO_FRAMES = 31 };

struct CockpitReadings {
  float health = 0;  // 0..1
  int32_t speed_kmh = 0;
  int32_t throttle_percent = 0;
  float mach = 0;
  bool unlimited_fuel = false;  // then only both warnings go off
  float fuel_fraction = 0;
  bool low_fuel = false;
  bool bingo_due = false;  // this frame worked the bingo warning out
  bool bingo = false;
};

// One frame's readings: the bingo frame counter moves on. landing_range:
// world units to the nearest landing site.
CockpitReadings ReadCockpitInstruments(const CVehicle& vehicle, bool unlimited_fuel, float landing_range);

// What a view asks of the HUD: its mode (1 outside, 2 the 2D cockpit, 3 the
// virtual cockpit), the aim point (1 shown, 0 hidden, -1 left as it is) and
// the forward view (the same).
struct HudModeChoice {
  int32_t mode = 1;
  int32_t aim_point = -1;
  int32_t forward_view = -1;
};
// view: the main view type; free_look: the free look or the padlock is on;
// the look angles in radians; replicate: the pixel-doubled display.
HudModeChoice ChooseHudMode(int view, bool free_look, float look_yaw, float look_pitch, bool replicate);

