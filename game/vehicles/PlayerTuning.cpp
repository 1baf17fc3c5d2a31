// "player.qrd": the global flight tuning, the AI's shares by skill band, the
// jammer radii, the friendly-fire limits and the two lock sounds.
#include <algorithm>
#include <cmath>

#include "game/vehicles/VehicleRead.h"
#include "game/vehicles/VehicleTypes.h"
#include "qError/qError.h"
#include "qMath/qMath.h"
#include "qReader/qRdr.h"
#include "qSound/qSound.h"

namespace {

constexpr float kKnots = 0.05144f;  // knots to world units per second

// Unless one number can be read for the key, the field keeps what it held, which is the
// PlayerTuning default because ReadPlayerTuning resets the record first. With kKnots as the scale,
// 300 in the file is stored as 15.432.
void scaled(QRdrNode* tree, const char* key, float* field, float scale) {
  float v;
  if (RdrKeyNumbers(tree, key, &v, 1) == 1) *field = v * scale;
}

// The key's list only when it holds exactly count numbers.
bool exactly(QRdrNode* tree, const char* key, float* out, int count) {
  // The items are counted as well as the numbers read, so a list with extra entries is refused
  // rather than cut short.
  QRdrNode* value = qRdrFindKey(tree, key);
  return static_cast<int>(RdrItems(value).size()) == count && RdrNumbers(value, out, count) == count;
}

// {g, seconds to full onset, seconds to recover}: the times kept as rates.
void readOnset(QRdrNode* tree, const char* key, float* g, float* onset_rate, float* recovery_rate) {
  // The list {5, 4, 2} gives a g of 5, an onset rate of 0.25 per second and a recovery rate of
  // 0.5. With only one or two numbers the g is taken and both rates stay.
  float v[3];
  const int n = RdrKeyNumbers(tree, key, v, 3);
  if (n > 0) *g = v[0];
  if (n < 3) return;
  // Either time is about to be a divisor. The g is already stored by now and is kept even when the
  // times are refused.
  if (v[1] == 0 || v[2] == 0) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "player.qrd: \"%s\" times must not be 0: the default rates stay", key);
    return;
  }
  *onset_rate = 1 / v[1];
  *recovery_rate = 1 / v[2];
}

QSndSound* sound(QRdrNode* tree, const char* key) {
  const char* name = RdrText(qRdrFindKey(tree, key));
  return name ? qSndFind(name) : nullptr;
}

void readKeys(QRdrNode* t, PlayerTuning* p) {
  float two[2];
  if (exactly(t, "rogue_damage", two, 2)) std::copy(two, two + 2, p->rogue_damage);
  scaled(t, "nom_gravity", &p->nom_gravity, 1);
  scaled(t, "min_ai_active_dist", &p->min_ai_active_dist, 1);
  // The pair is built aside, starting from the defaults, so a file that gives one key is checked
  // against the default of the other. Both fields change together or not at all.
  float fade[2] = {p->turn_fade_in, p->turn_fade_out};
  scaled(t, "turn_fade_in", &fade[0], kKnots);
  scaled(t, "turn_fade_out", &fade[1], kKnots);
  if (fade[0] == fade[1]) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "player.qrd: \"turn_fade_in\" equals \"turn_fade_out\": both defaults stay");
  } else {
    p->turn_fade_in = fade[0];
    p->turn_fade_out = fade[1];
  }
  scaled(t, "yaw_low_speed", &p->yaw_low_speed, 1);
  scaled(t, "yaw_high_speed", &p->yaw_high_speed, 1);
  scaled(t, "yaw_fade_in", &p->yaw_fade_in, kKnots);
  scaled(t, "yaw_max", &p->yaw_max, kKnots);
  scaled(t, "yaw_fade_out", &p->yaw_fade_out, kKnots);
  scaled(t, "stall_mag", &p->stall_mag, 1);
  scaled(t, "lift_off_pitch", &p->lift_off_pitch, kQMthDegree);
  scaled(t, "lift_off_control_pitch", &p->lift_off_control_pitch, kQMthDegree);
  scaled(t, "take_off_accel_scale", &p->take_off_accel_scale, 1);
  readOnset(t, "blackout", &p->blackout_g, &p->blackout_onset_rate, &p->blackout_recovery_rate);
  readOnset(t, "redout", &p->redout_g, &p->redout_onset_rate, &p->redout_recovery_rate);
  float angle;
  // The limit is kept as a cosine, which shrinks as the angle grows: 60 degrees is stored as 0.5,
  // and a steeper angle has a smaller cosine.
  if (RdrKeyNumbers(t, "maxAOA", &angle, 1) == 1) p->max_aoa_cos = std::cos(angle * kQMthDegree);
  if (RdrKeyNumbers(t, "liftAOAs", two, 2) == 2) {
    // The flight model divides by the cosines' difference.
    const float cos0 = std::cos(two[0] * kQMthDegree), cos1 = std::cos(two[1] * kQMthDegree);
    // The cosines are compared, not the angles, so 10 and -10 degrees are refused as well.
    if (cos0 == cos1) {
      qErrReport(QERR_DATA, __FILE__, __LINE__, "player.qrd: the two \"liftAOAs\" are equal: the defaults stay");
    } else {
      p->lift_aoa_cos[0] = cos0;
      p->lift_aoa_cos[1] = cos1;
    }
  }
  RdrKeyNumbers(t, "highGs", p->high_gs, 2);
  RdrKeyNumbers(t, "lowGs", p->low_gs, 2);
  scaled(t, "lift_accel_rate", &p->lift_accel_rate, 1);
  float speed;
  // The speed limit is stored as a pressure, the squared speed times a constant: 200 knots is
  // 10.288 units per second and gives about 0.2516.
  if (RdrKeyNumbers(t, "flaps_break_speed", &speed, 1) == 1)
    p->flaps_break_pressure = (kKnots * speed) * (kKnots * speed) * 0.002377f;
  scaled(t, "speed_brake_drag", &p->speed_brake_drag, 1);
  scaled(t, "gear_drag", &p->gear_drag, 1);
  scaled(t, "flaps_drag", &p->flaps_drag, 1);
  scaled(t, "drag_factor", &p->drag_factor, 1);
  scaled(t, "drag_fade_speed", &p->drag_fade_speed, kKnots);
  float three[3];
  if (exactly(t, "fraction_smart", three, 3)) std::copy(three, three + 3, p->fraction_smart);
  std::span<QRdrNode> bands = RdrItems(qRdrFindKey(t, "enemy_cm_usage"));
  // All three bands are read into scratch space first, so one band that is short or holds
  // something other than numbers leaves every default in place.
  float usage[3][5];
  bool whole = bands.size() == 3;
  for (size_t b = 0; whole && b < 3; ++b)
    whole = RdrItems(&bands[b]).size() == 5 && RdrNumbers(&bands[b], usage[b], 5) == 5;
  if (whole)
    for (int b = 0; b < 3; ++b) {
      // The fifth number of a band is kept squared: 30 in the file becomes 900.
      usage[b][4] *= usage[b][4];
      std::copy(usage[b], usage[b] + 5, p->enemy_cm_usage[b]);
    }
  if (exactly(t, "jammer_radius", three, 3))
    for (int i = 0; i < 3; ++i) p->jammer_radius_sq[i] = three[i] * three[i];
}

}  // namespace

// The record goes back to its defaults before any key is read, so nothing carries over from an
// earlier load. A null tree still gets the defaults and the skill band's shares, but no sounds or
// voice ids.
void ReadPlayerTuning(QRdrNode* tree, const VehicleSetupOptions& options) {
  PlayerTuning& p = g_player_tuning;
  p = PlayerTuning{};
  if (tree) readKeys(tree, &p);
  // Skill 0 and 2 are both normal: the second band.
  int band = -1;
  if (options.skill == 0 || options.skill == 2) band = 1;
  else if (options.skill == 1) band = 0;
  else if (options.skill == 3) band = 2;
  // A skill outside 0 to 3 leaves g_player_tuning_now as it was.
  if (band >= 0) {
    PlayerTuningNow& now = g_player_tuning_now;
    now.fraction_smart_now = p.fraction_smart[band];
    std::copy(p.enemy_cm_usage[band], p.enemy_cm_usage[band] + 5, now.enemy_cm_usage_now);
    now.jammer_radius_sq_now = p.jammer_radius_sq[band];
  }
  if (!tree) return;
  p.killed_enemy_sg = sound(tree, "killed_enemy_sg");
  p.locked_on_us_sg = sound(tree, "locked_on_us_sg");
  // An id is taken for each lock sound whether or not the sound itself was found.
  p.locked_on_us_voice_id = TakeVoiceId(options);
  p.locked_on_them_sg = sound(tree, "locked_on_them_sg");
  p.locked_on_them_voice_id = TakeVoiceId(options);
}

// A result of -1 means the file did not open; the tuning has been reset to defaults all the same
// and can be used.
int LoadPlayerTuning(const VehicleSetupOptions& options) {
  QRdrNode* tree = qRdrOpen("player.qrd", 0);
  const int found = tree ? 0 : -1;
  ReadPlayerTuning(tree, options);
  qRdrFree(tree);
  return found;
}
