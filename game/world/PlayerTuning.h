// "player.qrd"'s values as every room reads them: the vehicles room reads
// the file, the flight model and the ground phases fly by it.
#pragma once
#include <cstdint>

struct QSndSound;

// Global flight tuning, AI shares, jammer radii, friendly-fire
// limits and two warning sounds. Speeds in world units per second, angles
// in radians or as cosines where said.
struct PlayerTuning {
  float rogue_damage[2] = {60, 90};  // warning level, rogue level
  float nom_gravity = 0.98f;
  float min_ai_active_dist = 0;
  float turn_fade_in = 5.144f;
  float turn_fade_out = 20.576f;
  float yaw_low_speed = 0.05f;
  float yaw_high_speed = 0.1f;
  float yaw_fade_in = 5.144f;
  float yaw_max = 11.574f;
  float yaw_fade_out = 23.148f;
  float stall_mag = 0.45f;
  float lift_off_pitch = 0.0698132f;
  float lift_off_control_pitch = 0.3f;
  float take_off_accel_scale = 0.8f;
  float blackout_g = 7.5f, blackout_onset_rate = 0.5f, blackout_recovery_rate = 0.66f;  // rates: 1 / seconds
  float redout_g = -3, redout_onset_rate = 0.5f, redout_recovery_rate = 0.66f;
  float max_aoa_cos = 0.85f;
  float lift_aoa_cos[2] = {0.98f, 0.96f};
  float high_gs[2] = {5, 9};
  float low_gs[2] = {-5, 0};
  float lift_accel_rate = 1.2f;
  float flaps_break_pressure = 95.08f;
  float speed_brake_drag = 1.5f;
  float gear_drag = 0.25f;
  float flaps_drag = 1.5f;
  float drag_factor = 3;
  float drag_fade_speed = 18.004f;
  float fraction_smart[3] = {0.1f, 0.25f, 0.4f};  // per skill band
  float enemy_cm_usage[3][5] = {
      {1, 2, 0, 2.5f, 350 * 350}, {1.5f, 1.5f, 0.5f, 3, 400 * 400}, {2, 1, 0.75f, 3.5f, 450 * 450}};
  float jammer_radius_sq[3] = {3000.0f * 3000, 4000.0f * 4000, 5000.0f * 5000};
  QSndSound* killed_enemy_sg = nullptr;
  QSndSound* locked_on_us_sg = nullptr;
  QSndSound* locked_on_them_sg = nullptr;
  int32_t locked_on_us_voice_id = 0;
  int32_t locked_on_them_voice_id = 0;
};
// The band of the skill in effect; kept over a load whose skill has none.
struct PlayerTuningNow {
  float fraction_smart_now = 0.25f;
  float enemy_cm_usage_now[5] = {1.5f, 1.5f, 0.5f, 3, 400 * 400};
  float jammer_radius_sq_now = 4000.0f * 4000;
};
extern PlayerTuning g_player_tuning;
extern PlayerTuningNow g_player_tuning_now;
