// The vehicle file's reader: keys, defaults and conversions of one type's
// section, the entries past a table's end, values that later divide, the
// file chosen by skill, and the game options' changes to the player's type.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "game/vehicles/vehicle_tree.h"
#include "game/vehicles/VehicleTypes.h"
#include "qError/qError.h"
#include "qReader/qRdr.h"

namespace {

// Compiles short vehicle texts in memory, runs the reader over them and checks the fields, tables
// and report counts that come out. The read helper empties the global type table, reads one
// section into type 0 and keeps the result code and the number of reports; the parameterised
// fixtures build on it. Tests of a whole file pass its tree to ReadVehicleTypes and look the types
// up by name. The reader fills the type table and takes some values from the player tuning, both
// globals, so teardown resets them. The last tests cover the choice of file by skill and a load
// that fails.
class VehicleTypeTest : public ::testing::Test {
 protected:
  void TearDown() override {
    FreeVehicleTypes();
    g_player_tuning = PlayerTuning{};
  }

  // One type read from its section's text; errors_ counts its diagnostics.
  CVehicle* read(const std::string& section, const char* name = "t", VehicleSetupOptions options = {}) {
    tree_ = CompileTree(section);
    // Emptying the table first makes GetVehicleType(0) hand out a fresh type, so nothing from an
    // earlier read in the same test carries over. It also means that a pointer returned by one
    // read must not be used after the next.
    FreeVehicleTypes();
    CVehicle* type = GetVehicleType(0);
    // The report counter runs on from test to test, so only the difference across the read counts.
    const int before = qErrReportCount();
    result_ = ReadVehicleType(tree_.get(), type, name, options);
    errors_ = qErrReportCount() - before;
    return type;
  }

  RdrTree tree_;
  // 0 when the type was read, -1 when it was refused.
  int result_ = 0;
  int errors_ = 0;
};

TEST_F(VehicleTypeTest, AnEmptySectionGivesEveryDefault) {
  // Gravity has no fixed default: without a gravity key it comes from the player tuning, which
  // therefore has to be set before the read.
  g_player_tuning.nom_gravity = 0.5f;
  CVehicle* v = read("{ }", "tank_a");
  EXPECT_EQ(result_, 0);
  EXPECT_EQ(errors_, 0);
  EXPECT_EQ(v->type_name, "tank_a");
  // Without a nodename key the node takes the type's own name.
  EXPECT_EQ(v->node_name, "tank_a");
  EXPECT_EQ(v->engine_sound_name, "snd_amphib1");
  EXPECT_TRUE(v->wind_sound_name.empty());
  EXPECT_EQ(v->mode, MODE_TANK);
  EXPECT_EQ(v->domain, DOMAIN_GROUND);
  EXPECT_FALSE(v->fixed_wing);
  EXPECT_FLOAT_EQ(v->health, 100);
  EXPECT_FLOAT_EQ(v->health_max, 100);
  EXPECT_FLOAT_EQ(v->gravity, 0.5f);
  EXPECT_FLOAT_EQ(v->flight_ceiling, 1000);
  // Ranges are kept squared: 25 and 36 stand for 5 and 6, and the activation zone's 1000000 for a
  // radius of 1000.
  EXPECT_FLOAT_EQ(v->pursuit_range_min_sq, 25);
  EXPECT_FLOAT_EQ(v->pursuit_range_max_sq, 36);
  EXPECT_FLOAT_EQ(v->activation_zone.radius_sq, 1000000);
  EXPECT_FLOAT_EQ(v->attack_zone.top, 400);
  EXPECT_FLOAT_EQ(v->return_zone.bottom, -700);
  EXPECT_FLOAT_EQ(v->friction[0], 10000);
  EXPECT_FLOAT_EQ(v->rates[1], 30);
  EXPECT_FLOAT_EQ(v->max_drive_speed, 30);
  EXPECT_FLOAT_EQ(v->mass, 1);
  EXPECT_FLOAT_EQ(v->inv_mass, 1);
  EXPECT_FLOAT_EQ(v->mode_alt, 2);
  EXPECT_FLOAT_EQ(v->collision_d[1], 0.15f);
  EXPECT_FLOAT_EQ(v->attack_time, 60);
  EXPECT_EQ(v->current_slot_index, 1);
  EXPECT_FLOAT_EQ(v->gun_mounts[2].aim_direction.z, -1);
  EXPECT_FLOAT_EQ(v->jet_params.veh_weight, 42500);
  EXPECT_FLOAT_EQ(v->jet_params.rec_moments_inertia.z, 1.3f);
}

TEST_F(VehicleTypeTest, KeysAreFoundAnywhereInTheSectionAndTakeIntegersOrFloats) {
  CVehicle* v = read(R"({ { health 50 } fuel 200.0 chaff 3 flares 4.0 nodename heli_model
                          engine_sound { } wind_sound { snd_wind } mass 4 gravity 1 })");
  // The health key sits one list deeper than the others and is still found.
  EXPECT_FLOAT_EQ(v->health, 50);
  // A single fuel key sets the capacity, the maximum and the current amount.
  EXPECT_FLOAT_EQ(v->fuel_capacity, 200);
  EXPECT_FLOAT_EQ(v->fuel_max, 200);
  EXPECT_FLOAT_EQ(v->fuel, 200);
  EXPECT_EQ(v->chaff, 3);
  // The float 4.0 becomes a whole count, just as fuel accepts a number with a decimal point.
  EXPECT_EQ(v->flares_max, 4);
  EXPECT_EQ(v->node_name, "heli_model");
  EXPECT_TRUE(v->engine_sound_name.empty());  // an empty list turns it off
  EXPECT_EQ(v->wind_sound_name, "snd_wind");
  EXPECT_FLOAT_EQ(v->inv_mass, 0.25f);
  EXPECT_FLOAT_EQ(v->gravity, 1);
}

TEST_F(VehicleTypeTest, CountsPastTheIntegerRangeStopAtItsEnds) {
  // Converting a float outside the int range is undefined behaviour in C++, so the value has to be
  // limited before it is converted. 1.0e30 ends as 2147483647 and its negative as the lowest int.
  CVehicle* v = read("{ chaff 1.0e30 flares -1.0e30 }");
  EXPECT_EQ(v->chaff, INT32_MAX);
  EXPECT_EQ(v->flares, INT32_MIN);
}

struct ModeCase {
  const char* word;
  int32_t mode;
  int32_t domain;
  bool fixed_wing;
};
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.word; }

class VehicleModeTest : public VehicleTypeTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(VehicleModeTest, TheModeWordGivesModeDomainAndWings) {
  const ModeCase& c = GetParam();
  CVehicle* v = read(std::string("{ mode ") + c.word + " }");
  EXPECT_EQ(v->mode, c.mode);
  EXPECT_EQ(v->domain, c.domain);
  EXPECT_EQ(v->fixed_wing, c.fixed_wing);
}

// The words are matched without regard to case, as HELI, jet and Wingman show. The last case gives
// the same tank on the ground that a section without a mode key gives.
INSTANTIATE_TEST_SUITE_P(Words, VehicleModeTest,
                         ::testing::Values(ModeCase{"HELI", MODE_HELI, DOMAIN_AIR, false},
                                           ModeCase{"jet", MODE_JET, DOMAIN_AIR, true},
                                           ModeCase{"Wingman", MODE_WINGMAN, DOMAIN_AIR, true},
                                           ModeCase{"plane", MODE_PLANE, DOMAIN_AIR, true},
                                           ModeCase{"ship", MODE_SHIP, DOMAIN_SEA, false},
                                           ModeCase{"hovercraft", MODE_TANK, DOMAIN_GROUND, false}));

struct NumbersCase {
  const char* section;
  // Chooses the fields that values copies out. Anything other than friction, pursuit or activation
  // reads the attack zone, so a new kind of list needs its own branch there.
  const char* what;
  float expected[3];
};
void PrintTo(const NumbersCase& c, std::ostream* os) { *os << c.section; }

class VehicleNumbersTest : public VehicleTypeTest, public ::testing::WithParamInterface<NumbersCase> {
 protected:
  static void values(const CVehicle* v, const std::string& what, float out[3]) {
    if (what == "friction") {
      for (int i = 0; i < 3; ++i) out[i] = v->friction[i];
    } else if (what == "pursuit") {
      out[0] = v->pursuit_range_min_sq;
      out[1] = v->pursuit_range_max_sq;
      // Pursuit has only two numbers; the third is set to 0 to match the 0 in the table.
      out[2] = 0;
    } else {
      const RangeCylinder& z = what == "activation" ? v->activation_zone : v->attack_zone;
      out[0] = z.radius_sq;
      out[1] = z.top;
      out[2] = z.bottom;
    }
  }
};

TEST_P(VehicleNumbersTest, ListsAreReadAndConverted) {
  const NumbersCase& c = GetParam();
  // The word widened inside a section is the test's own signal to raise the minimum active
  // distance to 100 before the read. The other cases run with 0.
  g_player_tuning.min_ai_active_dist = std::string(c.section).find("widened") != std::string::npos ? 100 : 0;
  CVehicle* v = read(c.section);
  float got[3];
  values(v, c.what, got);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(got[i], c.expected[i]) << c.section << " [" << i << "]";
}

// Pursuit ranges are put in order, so 6 5 and 5 6 give the same 25 and 36. A lone zone number
// serves as radius, top and negative bottom: 50 gives 2500, 50, -50. Attack 10 5 has no bottom,
// which becomes -10 from the radius. Widening to 100 raises each bound that falls short on its
// own: radius 500 stays at 250000, while top 20 and bottom -10 become 100 and -100. In friction a
// second value of 200 comes back as 90, while 50 is kept.
INSTANTIATE_TEST_SUITE_P(
    Keys, VehicleNumbersTest,
    ::testing::Values(NumbersCase{"{ friction { 100 200 5 } }", "friction", {100, 90, 5}},
                      NumbersCase{"{ friction { 100.0 50.0 5.0 } }", "friction", {100, 50, 5}},
                      NumbersCase{"{ pursuit_range { 6 5 } }", "pursuit", {25, 36, 0}},
                      NumbersCase{"{ pursuit_range { 5 6 } }", "pursuit", {25, 36, 0}},
                      NumbersCase{"{ activation { 50 } }", "activation", {2500, 50, -50}},
                      NumbersCase{"{ activation { 50 } widened }", "activation", {10000, 100, -100}},
                      NumbersCase{"{ activation { 500.0 20.0 -10.0 } widened }", "activation", {250000, 100, -100}},
                      NumbersCase{"{ activation 30 }", "activation", {900, 30, -30}},
                      NumbersCase{"{ attack { 10 5 } }", "attack", {100, 5, -10}}));

TEST_F(VehicleTypeTest, GunsTakeTheirLimitsInRadiansAndTheirWeaponSlots) {
  // Two reports in all mean that the roll limits and the second mention of slot 7, as wep_7 after
  // wep_07, pass without one. PITCH in capitals is read like the lower-case yaw.
  CVehicle* v = read(R"({ guns {
      { gun_nose { PITCH -10 20 } { yaw -90.0 90.0 } { roll 1 2 } wep_01 }
      { gun_tail wep_07 wep_7 wep_31 }
      { gun_left wep_03 }
      { gun_right wep_02 }
    } })");
  EXPECT_EQ(errors_, 2);  // the fourth gun and wep_31, one line each
  ASSERT_EQ(v->guns.size(), 3u);
  EXPECT_EQ(v->guns[0].part_name, "gun_nose");
  // The file gives degrees: -10 becomes -0.174533 and 20 becomes 0.349066.
  EXPECT_NEAR(v->guns[0].pitch_min, -0.174533f, 1e-5);
  EXPECT_NEAR(v->guns[0].pitch_max, 0.349066f, 1e-5);
  EXPECT_NEAR(v->guns[0].yaw_max, 1.570796f, 1e-5);
  // A gun without limits in its list keeps 0.
  EXPECT_EQ(v->guns[1].pitch_max, 0);
  EXPECT_EQ(v->weapon_slots[7].gun_index, 1);
  EXPECT_EQ(v->weapon_slots[3].gun_index, 2);
  EXPECT_EQ(v->weapon_slots[2].gun_index, 0);  // the fourth gun was not read
}

struct OverflowCase {
  const char* key;
  // The text of one table entry, repeated as often as the case asks for.
  const char* entry;
  int given;
  int kept;
};
void PrintTo(const OverflowCase& c, std::ostream* os) { *os << c.given << " " << c.key; }

class VehicleOverflowTest : public VehicleTypeTest, public ::testing::WithParamInterface<OverflowCase> {};

TEST_P(VehicleOverflowTest, EntriesPastATablesEndAreDroppedWithOneLine) {
  const OverflowCase& c = GetParam();
  std::string section = std::string("{ ") + c.key + " {";
  for (int i = 0; i < c.given; ++i) section += std::string(" ") + c.entry;
  CVehicle* v = read(section + " } }");
  // A table filled exactly to its end, as with 16 platform points, is not reported.
  EXPECT_EQ(errors_, c.given > c.kept ? 1 : 0);
  const std::string key = c.key;
  // The last branch takes any remaining key as injure_anims, so a new table in the cases needs a
  // branch of its own or the wrong count is compared.
  const int kept = key == "platform"      ? v->platform_point_count
                   : key == "collision"   ? v->collision_point_count
                   : key == "start_anims" ? v->start_anim_count
                                          : v->injure_anim_count;
  EXPECT_EQ(kept, c.kept);
}

// The cases with one entry too many keep a full table and lose just that entry. The limits differ:
// 16 platform points but 15 collision points.
INSTANTIATE_TEST_SUITE_P(Tables, VehicleOverflowTest,
                         ::testing::Values(OverflowCase{"platform", "{ 1 2 3 }", 17, 16},
                                           OverflowCase{"platform", "{ 1 2 3 }", 16, 16},
                                           OverflowCase{"collision", "{ 1.0 2.0 3.0 }", 16, 15},
                                           OverflowCase{"start_anims", "spin", 11, 10},
                                           OverflowCase{"injure_anims", "{ 50 smoke }", 6, 5}));

TEST_F(VehicleTypeTest, PointsAreReadInTenthsAndMalformedOnesAreSkipped) {
  // The file counts in tenths of a unit, so 10 -5 20.0 becomes 1, -0.5, 2. The entry with only two
  // numbers takes no place in the table and causes the single report.
  CVehicle* v = read("{ platform { { 10 -5 20.0 } { 1 2 } } collision { { 0 -2.2 0 } } }");
  EXPECT_EQ(errors_, 1);
  ASSERT_EQ(v->platform_point_count, 1);
  EXPECT_FLOAT_EQ(v->platform_points[0].x, 1);
  EXPECT_FLOAT_EQ(v->platform_points[0].y, -0.5f);
  EXPECT_FLOAT_EQ(v->platform_points[0].z, 2);
  EXPECT_FLOAT_EQ(v->collision_points[0].y, -0.22f);
}

TEST_F(VehicleTypeTest, AMassOfZeroKeepsTheDefaultWithALine) {
  // The inverse mass is derived by division, so zero cannot be accepted. Mass and inverse both
  // stay at 1 and still agree with each other.
  CVehicle* v = read("{ mass 0 }");
  EXPECT_EQ(errors_, 1);
  EXPECT_FLOAT_EQ(v->mass, 1);
  EXPECT_FLOAT_EQ(v->inv_mass, 1);
}

TEST_F(VehicleTypeTest, JetParamsAreReadFromTheirSectionOnly) {
  // Other keys of a type are found at any depth, but these count only inside jet_params. The ones
  // left out there, such as pitch_torque, keep their defaults.
  CVehicle* v = read("{ jet_params { roll_torque 6 rec_moments_inertia { 1 2 3 } top_mach 2.0 } fd_speed 9 }");
  EXPECT_FLOAT_EQ(v->jet_params.roll_torque, 6);
  EXPECT_FLOAT_EQ(v->jet_params.rec_moments_inertia.y, 2);
  EXPECT_FLOAT_EQ(v->jet_params.top_mach, 2);
  EXPECT_FLOAT_EQ(v->jet_params.fd_speed, 50);  // outside the section
  EXPECT_FLOAT_EQ(v->jet_params.pitch_torque, 2);
}

TEST_F(VehicleTypeTest, TypeNamesLongerThanNineteenCharactersAreRefused) {
  // This name has 19 letters, a to s, and is accepted; the next has 20 and is refused before the
  // type gets a name.
  read("{ health 5 }", "abcdefghijklmnopqrs");
  EXPECT_EQ(result_, 0);
  CVehicle* v = read("{ health 5 }", "abcdefghijklmnopqrst");
  EXPECT_EQ(result_, -1);
  EXPECT_EQ(errors_, 1);
  EXPECT_TRUE(v->type_name.empty());
}

TEST_F(VehicleTypeTest, AFileListsItsTypesInPairsAndSkipsWhatIsNotAPair) {
  // Only fighter_a and heli_a form usable pairs. The number, the name of 25 characters and the
  // name with no section after it are skipped, and heli_a shows that the walk finds its place
  // again after a bad pair. Three skipped entries leave two reports, so not every one is reported.
  RdrTree tree = CompileTree(R"({ {
      fighter_a { health 60 }
      7 { health 1 }
      heli_a { mode heli }
      much_too_long_a_type_name { }
      dangling
    } })");
  const int before = qErrReportCount();
  EXPECT_EQ(ReadVehicleTypes(tree.get(), {}), 2);
  EXPECT_EQ(qErrReportCount() - before, 2);
  ASSERT_EQ(g_vehicle_types.size(), 2u);
  // The lookup ignores case: the file spells this name in lower case.
  EXPECT_FLOAT_EQ(FindVehicleType("FIGHTER_A")->health, 60);
  EXPECT_EQ(FindVehicleType("heli_a")->mode, MODE_HELI);

  // Here the types stand directly in the outer list instead of in a list of their own, so none is
  // read. The two from the first file are gone as well, since each read starts by emptying the
  // table.
  RdrTree flat = CompileTree("{ fighter_a { } }");
  EXPECT_EQ(ReadVehicleTypes(flat.get(), {}), 0);
  EXPECT_TRUE(g_vehicle_types.empty());
}

struct PlayerTypeCase {
  int durability;
  bool performance;
  float health;
  float pitch_torque;
  float top_mach;
};
void PrintTo(const PlayerTypeCase& c, std::ostream* os) {
  *os << "durability " << c.durability << (c.performance ? ", performance" : "");
}

class PlayerTypeTest : public VehicleTypeTest, public ::testing::WithParamInterface<PlayerTypeCase> {};

TEST_P(PlayerTypeTest, TheGameOptionsScaleOnlyThePlayersType) {
  const PlayerTypeCase& c = GetParam();
  // The player's type is recognised by the name pilotjet. The second type starts with the same
  // health and serves as the control that the options must leave alone.
  RdrTree tree = CompileTree("{ { pilotjet { health 200 } fighter_a { health 200 } } }");
  VehicleSetupOptions options;
  options.durability = c.durability;
  options.performance = c.performance;
  ASSERT_EQ(ReadVehicleTypes(tree.get(), options), 2);
  const CVehicle* jet = FindVehicleType("pilotjet");
  EXPECT_FLOAT_EQ(jet->health, c.health);
  EXPECT_FLOAT_EQ(jet->health_max, c.health);
  EXPECT_FLOAT_EQ(jet->jet_params.pitch_torque, c.pitch_torque);
  EXPECT_FLOAT_EQ(jet->jet_params.top_mach, c.top_mach);
  if (c.performance) {
    // The expected values are written as default times factor, so 4, 50, 0.963, 42500, 608 and
    // 2200 are the values of a section without jet_params.
    EXPECT_FLOAT_EQ(jet->jet_params.roll_torque, 4 * 1.17f);
    EXPECT_FLOAT_EQ(jet->jet_params.fd_speed, 50 * 1.48f);
    EXPECT_FLOAT_EQ(jet->jet_params.thrust_factor, 0.963f * 1.5f);
    EXPECT_FLOAT_EQ(jet->jet_params.veh_weight, 42500 * 0.94f);
    EXPECT_FLOAT_EQ(jet->jet_params.ref_area, 608 * 1.03f);
    EXPECT_FLOAT_EQ(jet->jet_params.max_pressure, 2200 * 1.09f);
  }
  const CVehicle* other = FindVehicleType("fighter_a");
  EXPECT_FLOAT_EQ(other->health, 200);
  EXPECT_FLOAT_EQ(other->jet_params.pitch_torque, 2);
}

// Durability scales the health of 200: level 0 leaves a tenth, 20, level 1 half, 100, and level 2
// all of it. It does not touch the flight values; those change only with performance, where pitch
// torque goes from 2 to 2.4.
INSTANTIATE_TEST_SUITE_P(Options, PlayerTypeTest,
                         ::testing::Values(PlayerTypeCase{0, false, 20, 2, 1.8f},
                                           PlayerTypeCase{1, false, 100, 2, 1.8f},
                                           PlayerTypeCase{2, false, 200, 2, 1.8f},
                                           PlayerTypeCase{2, true, 200, 2.4f, 1.8f * 1.11f}));

// Only skills 1 and 3 have files of their own. The others tried here, including 7, which is past
// that range, get the plain file.
TEST(VehicleFileTest, TheSkillChoosesTheFile) {
  EXPECT_STREQ(VehicleFileName(0), "vehicle.qrd");
  EXPECT_STREQ(VehicleFileName(1), "vehicle_easy.qrd");
  EXPECT_STREQ(VehicleFileName(2), "vehicle.qrd");
  EXPECT_STREQ(VehicleFileName(3), "vehicle_hard.qrd");
  EXPECT_STREQ(VehicleFileName(7), "vehicle.qrd");
}

TEST(VehicleFileTest, AFileThatCannotBeOpenedLeavesNoTypeAndSaysSoOnce) {
  qRdrShutdown();
  qRdrInit("");
  // This puts a type in the table first, so that finding it empty at the end proves the failed
  // load cleared it.
  GetVehicleType(0)->type_name = "left_over";
  const int before = qErrReportCount();
  EXPECT_EQ(LoadVehicleTypes({}), -1);
  EXPECT_EQ(qErrReportCount() - before, 1);
  EXPECT_TRUE(g_vehicle_types.empty());
  qRdrShutdown();
}

}  // namespace
