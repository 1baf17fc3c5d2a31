// The player file: units and conversions, the lists read only when whole,
// values that later divide, and the skill's band of the AI values.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "game/vehicles/VehicleTypes.h"
#include "game/vehicles/vehicle_tree.h"
#include "qError/qError.h"

namespace {

class PlayerTuningTest : public ::testing::Test {
 protected:
  // Reading writes into two globals, the values as read and those in effect for the skill, so both
  // go back to their defaults between tests.
  void TearDown() override {
    g_player_tuning = PlayerTuning{};
    g_player_tuning_now = PlayerTuningNow{};
  }

  // Returns a reference to the global, so a second read changes what an earlier result shows. The
  // tree lasts only for this call, and errors_ counts only the reports made during it.
  const PlayerTuning& read(const std::string& text, int skill = 0) {
    RdrTree tree = CompileTree(text);
    VehicleSetupOptions options;
    options.skill = skill;
    const int before = qErrReportCount();
    ReadPlayerTuning(tree.get(), options);
    errors_ = qErrReportCount() - before;
    return g_player_tuning;
  }

  int errors_ = 0;
};

// Speeds are multiplied by 0.05144, so 100 becomes 5.144. Angles become radians, or cosines for
// the angles of attack: 60 degrees is stored as 0.5. Whole and decimal numbers are both accepted.
TEST_F(PlayerTuningTest, SpeedsAnglesAndTimesAreConverted) {
  const PlayerTuning& p = read(R"({ turn_fade_in 200 turn_fade_out 300.0 yaw_max 100 drag_fade_speed 100
      lift_off_pitch 90 maxAOA 60 liftAOAs { 0 90 } blackout { 8 2 4 } redout { -2.0 } flaps_break_speed 3888.0
      nom_gravity 1 lowGs { -4 } })");
  EXPECT_EQ(errors_, 0);
  EXPECT_FLOAT_EQ(p.turn_fade_in, 200 * 0.05144f);
  EXPECT_FLOAT_EQ(p.turn_fade_out, 300 * 0.05144f);
  EXPECT_FLOAT_EQ(p.yaw_max, 5.144f);
  EXPECT_FLOAT_EQ(p.drag_fade_speed, 5.144f);
  EXPECT_NEAR(p.lift_off_pitch, 1.5707963f, 1e-6);
  EXPECT_NEAR(p.max_aoa_cos, 0.5f, 1e-6);
  EXPECT_NEAR(p.lift_aoa_cos[0], 1, 1e-6);
  EXPECT_NEAR(p.lift_aoa_cos[1], 0, 1e-6);
  EXPECT_FLOAT_EQ(p.blackout_g, 8);
  // The file gives times and the tuning keeps rates, their reciprocals: 2 becomes 1/2 and 4
  // becomes 1/4. This is why a time of zero has to be refused.
  EXPECT_FLOAT_EQ(p.blackout_onset_rate, 0.5f);
  EXPECT_FLOAT_EQ(p.blackout_recovery_rate, 0.25f);
  EXPECT_FLOAT_EQ(p.redout_g, -2);
  // The file gives redout only its first value, so the onset rate here does not come from the
  // text.
  EXPECT_FLOAT_EQ(p.redout_onset_rate, 0.5f);
  EXPECT_NEAR(p.flaps_break_pressure, 95.08f, 0.01f);
  EXPECT_FLOAT_EQ(p.nom_gravity, 1);
  EXPECT_FLOAT_EQ(p.low_gs[0], -4);
  EXPECT_FLOAT_EQ(p.low_gs[1], 0);
}

// The error count separates two kinds of refusal: values that would later divide by zero are
// reported, while lists of the wrong length are dropped silently.
struct RefusedCase {
  const char* text;
  int errors;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.text; }

class PlayerTuningRefusedTest : public PlayerTuningTest, public ::testing::WithParamInterface<RefusedCase> {};

// Each of these would divide by zero later, or is a list of the wrong length:
// every default of the key stays.
TEST_P(PlayerTuningRefusedTest, KeepsTheDefaults) {
  const PlayerTuning& p = read(GetParam().text);
  // A freshly built object supplies the expected values, so this test need not change when a
  // default does.
  const PlayerTuning defaults;
  EXPECT_EQ(errors_, GetParam().errors);
  EXPECT_FLOAT_EQ(p.turn_fade_in, defaults.turn_fade_in);
  EXPECT_FLOAT_EQ(p.turn_fade_out, defaults.turn_fade_out);
  EXPECT_FLOAT_EQ(p.blackout_onset_rate, defaults.blackout_onset_rate);
  EXPECT_FLOAT_EQ(p.blackout_recovery_rate, defaults.blackout_recovery_rate);
  EXPECT_FLOAT_EQ(p.redout_recovery_rate, defaults.redout_recovery_rate);
  EXPECT_FLOAT_EQ(p.lift_aoa_cos[0], defaults.lift_aoa_cos[0]);
  EXPECT_FLOAT_EQ(p.lift_aoa_cos[1], defaults.lift_aoa_cos[1]);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(p.fraction_smart[i], defaults.fraction_smart[i]);
    EXPECT_FLOAT_EQ(p.jammer_radius_sq[i], defaults.jammer_radius_sq[i]);
    // The last of the five columns is checked in each row, so a table with one bad row must not
    // leave its good rows behind.
    EXPECT_FLOAT_EQ(p.enemy_cm_usage[i][4], defaults.enemy_cm_usage[i][4]);
  }
  EXPECT_FLOAT_EQ(p.rogue_damage[1], defaults.rogue_damage[1]);
}

// Equal fade speeds leave a range of zero, and so do 10 and -10 degrees, whose cosines are the
// same. The second case breaks two keys and so expects two reports. The usage table must have
// three rows of five: a short third row or a missing one refuses it whole.
INSTANTIATE_TEST_SUITE_P(
    Values, PlayerTuningRefusedTest,
    ::testing::Values(RefusedCase{"{ turn_fade_in 150 turn_fade_out 150.0 }", 1},
                      RefusedCase{"{ blackout { 9 0 1 } redout { -3 1 0.0 } }", 2},
                      RefusedCase{"{ liftAOAs { 10 10.0 } }", 1},
                      RefusedCase{"{ liftAOAs { 10 -10 } }", 1},  // equal cosines
                      RefusedCase{"{ fraction_smart { 0.5 0.6 } }", 0},
                      RefusedCase{"{ fraction_smart { 0.5 0.6 0.7 0.8 } jammer_radius { 1 2 } }", 0},
                      RefusedCase{"{ rogue_damage { 1 2 3 } }", 0},
                      RefusedCase{"{ enemy_cm_usage { { 1 2 3 4 5 } { 1 2 3 4 5 } { 1 2 3 4 } } }", 0},
                      RefusedCase{"{ enemy_cm_usage { { 1 2 3 4 5 } { 1 2 3 4 5 } } }", 0}));

struct BandCase {
  int skill;
  float fraction_smart;
  float jammer_radius_sq;
  float usage_first;
};
void PrintTo(const BandCase& c, std::ostream* os) { *os << "skill " << c.skill; }

class PlayerTuningBandTest : public PlayerTuningTest, public ::testing::WithParamInterface<BandCase> {};

TEST_P(PlayerTuningBandTest, TheSkillPicksTheBand) {
  const BandCase& c = GetParam();
  // The fifth usage values repeat the jammer radii, so one expected square serves both: at skill
  // 3, 30 * 30 = 900.
  read(R"({ fraction_smart { 0.1 0.5 0.9 } jammer_radius { 10 20 30 }
            enemy_cm_usage { { 1 0 0 0 10 } { 2 0 0 0 20 } { 3 0 0 0 30.0 } } })", c.skill);
  EXPECT_FLOAT_EQ(g_player_tuning_now.fraction_smart_now, c.fraction_smart);
  EXPECT_FLOAT_EQ(g_player_tuning_now.jammer_radius_sq_now, c.jammer_radius_sq);
  EXPECT_FLOAT_EQ(g_player_tuning_now.enemy_cm_usage_now[0], c.usage_first);
  EXPECT_FLOAT_EQ(g_player_tuning_now.enemy_cm_usage_now[4], c.jammer_radius_sq);  // also squared
}

// Skills 1, 2 and 3 take the first, second and third band; skill 0 shares the middle one with
// skill 2.
INSTANTIATE_TEST_SUITE_P(Skills, PlayerTuningBandTest,
                         ::testing::Values(BandCase{0, 0.5f, 400, 2}, BandCase{1, 0.1f, 100, 1},
                                           BandCase{2, 0.5f, 400, 2}, BandCase{3, 0.9f, 900, 3}));

// There is no band for skill 4. The second read still replaces the stored table, so its first
// entry is 0.2, but the value in effect stays at the 0.9 that skill 3 picked before.
TEST_F(PlayerTuningTest, ASkillWithoutABandKeepsTheValuesInEffect) {
  read("{ fraction_smart { 0.1 0.5 0.9 } }", 3);
  read("{ fraction_smart { 0.2 0.3 0.4 } }", 4);
  EXPECT_FLOAT_EQ(g_player_tuning_now.fraction_smart_now, 0.9f);
  EXPECT_FLOAT_EQ(g_player_tuning.fraction_smart[0], 0.2f);
}

TEST_F(PlayerTuningTest, WithoutAFileEveryValueIsItsDefault) {
  // Puts a value other than the default in place first, so that the read without a tree has
  // something to undo.
  read("{ stall_mag 9 }");
  ReadPlayerTuning(nullptr, {});
  EXPECT_FLOAT_EQ(g_player_tuning.stall_mag, 0.45f);
  EXPECT_FLOAT_EQ(g_player_tuning_now.fraction_smart_now, 0.25f);
  EXPECT_FLOAT_EQ(g_player_tuning_now.jammer_radius_sq_now, 4000.0f * 4000);
}

}  // namespace
