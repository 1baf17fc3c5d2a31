// A jet on the vehicle file's and the player file's defaults, flying in an
// empty world at a fixed frame time, for the flight model's tests and its
// benchmark.
#pragma once
#include <cmath>
#include <memory>

#include "../game_links.h"
#include "game/flight/FlightModel.h"
#include "game/hud/Hud.h"
#include "game/world/FlightShared.h"
#include "game/world/PlayerTuning.h"
#include "game/world/World.h"

struct TestJetSpec {
  Vec3 position = {0, 100, 0};
  Vec3 velocity = {0, 0, 0};  // world axes
  float heading = 0, pitch = 0, roll = 0;  // radians
  float throttle = 0;                      // also the command
  float roll_control = 0, pitch_control = 0, yaw_control = 0;
  bool player = true;
};

inline constexpr float kTestDt = 1.0f / 60;
inline constexpr float kKnot = 0.05144f;  // units per second
inline constexpr float kUnitsPerFoot = 0.03048f;

// Every global the model reads back at its defaults, with no player.
inline void ResetFlightGlobals(float dt = kTestDt) {
  g_player_tuning = PlayerTuning{};
  g_flight_options = FlightOptions{};
  g_flight_calls = NoCallsOf<FlightCalls>();
  g_vehicle_dt = dt;
  g_player_vehicle = nullptr;
  g_blackout_level = g_redout_level = 0;
  g_fall_off = 0.05f;
  g_bank_off = 0.125f;
  g_current_aircraft = nullptr;
  HudResetFlightReadout();
}

// Airborne (no ground under it), sound airframe, gear and flaps up, a full
// tank; the player's aircraft when the shape says so.
inline std::unique_ptr<CVehicle> MakeTestJet(const TestJetSpec& shape) {
  auto v = std::make_unique<CVehicle>();
  v->type_name = "pilotjet";
  v->mode = MODE_JET;
  v->fixed_wing = true;
  v->jet_params = JetParams{};
  v->rates[0] = 10;
  v->rates[1] = 30;
  v->airframe_condition = 1;
  v->surface_class = SURFACE_NONE;
  v->fuel_capacity = v->fuel_max = v->fuel = 10000;
  v->health_max = v->health = 100;
  v->throttle = v->throttle_command = shape.throttle;
  v->roll_control = shape.roll_control;
  v->pitch_control = shape.pitch_control;
  v->yaw_control = shape.yaw_control;
  qMthQuatFromAngles(&v->orientation, shape.heading, shape.pitch, shape.roll);
  qMthQuatToMatrix(&v->orientation, &v->matrix);
  v->position = shape.position;
  v->matrix.t = shape.position;
  v->prev_matrix = v->matrix;
  UpdateBodyAxes(v.get());
  v->last_heading_dir = v->heading_dir;
  v->velocity = shape.velocity;
  if (shape.player) g_player_vehicle = v.get();
  return v;
}

// Level flight along the nose.
inline TestJetSpec LevelSpec(float speed, float height_feet = 0, float throttle = 0) {
  TestJetSpec s;
  s.position = {0, height_feet * kUnitsPerFoot, 0};
  s.velocity = {0, 0, -speed};
  s.throttle = throttle;
  return s;
}

inline float Speed(const CVehicle& v) {
  return std::sqrt(v.velocity.x * v.velocity.x + v.velocity.y * v.velocity.y + v.velocity.z * v.velocity.z);
}
