// The first theatre's vehicle and player files as the run tree holds them:
// each skill's file loads every demo type without a diagnostic, and the
// player's jet and the tuning come out as the game expects them.
#include <gtest/gtest.h>

#include "game/vehicles/VehicleTypes.h"
#include "qError/qError.h"
#include "qReader/qRdr.h"
#include "qUtil/qLoc.h"

namespace {

class DemoVehiclesTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    qRdrShutdown();
    qRdrInit("");
    ASSERT_EQ(qRdrOpenArchive(KELVO_RUN_DIR "/qbd/c1/qrdr.qbd", 0), 1);
    // The titles are localised, as in the program.
    ASSERT_EQ(QLocLoadLibrary(KELVO_RUN_DIR "/Messages.dll"), 1);
  }
  void TearDown() override {
    FreeVehicleTypes();
    g_player_tuning = PlayerTuning{};
    g_player_tuning_now = PlayerTuningNow{};
    qRdrShutdown();
    QLocFreeLibrary();
  }
};

TEST_P(DemoVehiclesTest, TheSkillsFilesLoadWithoutADiagnostic) {
  VehicleSetupOptions options;
  options.skill = GetParam();
  const int before = qErrReportCount();
  ASSERT_EQ(LoadPlayerTuning(options), 0);
  ASSERT_EQ(LoadVehicleTypes(options), 0);
  EXPECT_EQ(qErrReportCount(), before);

  ASSERT_EQ(g_vehicle_types.size(), 7u);
  // A kill message and a target box name each type.
  for (const auto& type : g_vehicle_types) EXPECT_FALSE(type->title.empty()) << type->type_name;
  const CVehicle* jet = FindVehicleType("pilotjet");
  ASSERT_NE(jet, nullptr);
  EXPECT_EQ(jet->mode, MODE_JET);
  EXPECT_TRUE(jet->fixed_wing);
  ASSERT_GE(jet->collision_point_count, 6);
  EXPECT_FLOAT_EQ(jet->collision_points[5].y, -0.22f);  // the wheels, gear down
  const JetParams defaults;
  EXPECT_FLOAT_EQ(jet->jet_params.veh_weight, defaults.veh_weight);
  EXPECT_FLOAT_EQ(jet->jet_params.rudder_torque, defaults.rudder_torque);
  EXPECT_FLOAT_EQ(jet->jet_params.top_mach, defaults.top_mach);
  EXPECT_EQ(jet->engine_sound_name, "snd_engine");
  EXPECT_EQ(FindVehicleType("fury")->mode, MODE_JET);
  EXPECT_EQ(FindVehicleType("fighter_a")->mode, MODE_JET);
  const CVehicle* heli = FindVehicleType("heli_a");
  EXPECT_EQ(heli->mode, MODE_HELI);
  EXPECT_TRUE(heli->wind_sound_name.empty());
  EXPECT_EQ(FindVehicleType("vtol_a")->mode, MODE_HELI);
  const CVehicle* tank = FindVehicleType("tank_a");
  ASSERT_NE(tank, nullptr);
  EXPECT_EQ(tank->mode, MODE_TANK);
  EXPECT_EQ(tank->platform_point_count, 4);
  EXPECT_EQ(tank->collision_point_count, 12);
  EXPECT_EQ(FindVehicleType("ship_a")->mode, MODE_SHIP);
  for (const auto& type : g_vehicle_types) {
    EXPECT_GE(type->activation_zone.top, g_player_tuning.min_ai_active_dist) << type->type_name;
    EXPECT_LE(type->pursuit_range_min_sq, type->pursuit_range_max_sq) << type->type_name;
    EXPECT_LE(type->friction[1], type->friction[0]) << type->type_name;
  }
  EXPECT_EQ(FindVehicleType("fighter_a")->smart, GetParam() == 3);

  // The player file states the built-in values.
  const PlayerTuning defaults_p;
  const PlayerTuning& p = g_player_tuning;
  EXPECT_NEAR(p.flaps_break_pressure, defaults_p.flaps_break_pressure, 0.01f);
  EXPECT_NEAR(p.turn_fade_out, defaults_p.turn_fade_out, 1e-4f);
  EXPECT_NEAR(p.max_aoa_cos, defaults_p.max_aoa_cos, 1e-3f);
  EXPECT_NEAR(p.lift_aoa_cos[1], defaults_p.lift_aoa_cos[1], 1e-3f);
  EXPECT_NEAR(p.lift_off_control_pitch, defaults_p.lift_off_control_pitch, 1e-4f);
  EXPECT_FLOAT_EQ(p.low_gs[0], defaults_p.low_gs[0]);
  EXPECT_FLOAT_EQ(p.low_gs[1], defaults_p.low_gs[1]);
  EXPECT_FLOAT_EQ(p.enemy_cm_usage[2][4], defaults_p.enemy_cm_usage[2][4]);
  EXPECT_FLOAT_EQ(p.jammer_radius_sq[0], defaults_p.jammer_radius_sq[0]);
}

INSTANTIATE_TEST_SUITE_P(Skills, DemoVehiclesTest, ::testing::Values(0, 1, 2, 3));

}  // namespace
