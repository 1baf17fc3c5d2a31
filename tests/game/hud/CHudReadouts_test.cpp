// The altitude, fuel and weapon readouts: their texts, the descent warning
// and the fuel warnings with their lamp and sounds, played by a sound
// device in memory. The lamps are the program HUD's, switched on for the
// test without its views.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/qSound/sound_fixture.h"
#include "engine_scene.h"
#include "game/polygon_world.h"
#include "game/hud/CHud.h"
#include "game/hud/CHudAltitude.h"
#include "game/hud/CHudArmorFuel.h"
#include "game/hud/CHudCurrentWeapons.h"
#include "game/world/Vehicle.h"
#include "qClass/kwNode.h"

namespace {

// The fixture starts a sound system with three named sounds, raises the program HUD's initialised
// flag for the lamps, and reads and wires the three elements by hand. The elements point at the
// fixture's own CHud, while lamp() and lamps() look at HudInstance(); a test drives an element and
// then checks its text, the shared lamp states and the voices that play. SetUp attaches only the
// altitude and fuel elements, so a test of the weapon texts attaches that one itself.
class ReadoutTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    writeLoose("a.wav", wave());
    ASSERT_NO_FATAL_FAILURE(start("H { { snd_lowfuel \"a.wav\" } { snd_bingofuel \"a.wav\" } { low_alt_sg \"a.wav\" } }"));
    ASSERT_EQ(qSndLoadSet("H"), 1);
    HudInstance().initialised = 1;
    lamps(0);
    // A global outlives the test that wrote it; left as it was, the altitude state of one test
    // would be the starting point of the next.
    g_hud_altitude = {};
    for (CHudElement* e : {static_cast<CHudElement*>(&altitude_), static_cast<CHudElement*>(&fuel_),
                           static_cast<CHudElement*>(&weapons_)})
      e->Read(nullptr);
    altitude_.hud = fuel_.hud = weapons_.hud = hud_.get();
    altitude_.Attach();
    fuel_.Attach();
  }
  // HudInstance() is shared by the whole program, so its lamps and its initialised flag are put
  // back before the next test sees them.
  void TearDown() override {
    lamps(0);
    HudInstance().initialised = 0;
    SoundTest::TearDown();
  }
  static void lamps(int state) {
    for (int32_t& s : HudInstance().lamp_states) s = state;
  }
  static int lamp(int which) { return HudInstance().lamp_states[which]; }
  // Counts the voices playing now under a sound's name. The name has to tell them apart, since all
  // the sounds are made from the same a.wav.
  static int readoutPlaying(const char* name) {
    int n = 0;
    _qSndForEachVoice([&](QSndSound* s, QSndVoice* voice) {
      if (std::strcmp(s->name, name) == 0 && qSndIsPlaying(voice) == 1) ++n;
    });
    return n;
  }

  // On the heap: a HUD of over a megabyte inside the fixture puts the
  // parameter base too far from the object's start for the sanitizer's
  // type check.
  std::unique_ptr<CHud> hud_ = std::make_unique<CHud>();
  CHudAltitude altitude_;
  CHudArmorFuel fuel_;
  CHudCurrentWeapons weapons_;
};

struct AltitudeCase {
  const char* name;
  float radar, y;
  const char* thousands;
  const char* units;
  bool r_shown;
};

class AltitudeTextTest : public ReadoutTest, public ::testing::WithParamInterface<AltitudeCase> {};

TEST_P(AltitudeTextTest, ShowsThousandsAndUnitsLessEightFeet) {
  const AltitudeCase& c = GetParam();
  altitude_.ShowAltitude(c.radar, c.y);
  EXPECT_STREQ(altitude_.thousands_text.Text(), c.thousands);
  EXPECT_STREQ(altitude_.units_text.Text(), c.units);
  EXPECT_EQ(!(altitude_.r_text.display_flags & QTWOD_HIDDEN), c.r_shown);
}

// The thousands and the units are separate texts. 300 units are about 9842 ft; less eight that is
// 9834, shown as " 9" and "834". Below a thousand the first text is empty and the units are padded
// with spaces, above it with zeros: 1050 - 8 = 1042 gives " 1" and "042". Fractions are cut, not
// rounded: 12 units give about 385.7 and show 385. The R is hidden whenever the height y is shown
// in place of the radar value.
INSTANTIATE_TEST_SUITE_P(
    Cases, AltitudeTextTest,
    ::testing::Values(AltitudeCase{"FortyUnitsOverTheGround", 40 * kHudFeetPerUnit, 100, " 1", "304", true},
                      AltitudeCase{"SevenFeetClampsToZero", 7, 0, "", "  0", true},
                      AltitudeCase{"NoGroundShowsTheHeight", kHudNoGroundFeet, 300, " 9", "834", false},
                      AltitudeCase{"UnitsKeepTheirZeros", 1050, 0, " 1", "042", true},
                      AltitudeCase{"FarAboveTheRadar", 20000, 12, "", "385", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReadoutTest, AFastDescentWithTheGearUpWarnsAtEachTestAndTheGearDownNever) {
  for (bool gear_down : {false, true}) {
    SCOPED_TRACE(gear_down ? "gear down" : "gear up");
    g_hud_altitude = {};
    // The second round gets a new sound system; a voice still playing from the gear-up round would
    // otherwise be counted against the gear-down one.
    _qSndReset();
    ASSERT_NO_FATAL_FAILURE(start("H { { low_alt_sg \"a.wav\" } }"));
    ASSERT_EQ(qSndLoadSet("H"), 1);
    altitude_.Detach();
    altitude_.Attach();
    altitude_.DescentTest(900, 1.01f, gear_down);  // the first test: 900 ft
    altitude_.DescentTest(700, 1.0f, gear_down);   // not more than a second yet
    EXPECT_EQ(altitude_.warning, 0);
    altitude_.DescentTest(700, 1.0f / 30, gear_down);  // -200 ft over 1.03 s: 3.6 s to go
    EXPECT_EQ(altitude_.warning, gear_down ? 0 : 1);
    EXPECT_EQ(lamp(HUD_LAMP_ALTITUDE), gear_down ? 0 : 1);
    EXPECT_EQ(readoutPlaying("low_alt_sg"), gear_down ? 0 : 1);
  }
}

TEST_F(ReadoutTest, ASlowDescentOrAClimbClearsTheWarning) {
  // 200 ft lost in 1.01 s is about 198 ft a second, which leaves some 3.5 s from 700 ft and raises
  // the warning that the next steps clear.
  altitude_.DescentTest(900, 1.01f, false);
  altitude_.DescentTest(700, 1.01f, false);
  ASSERT_EQ(altitude_.warning, 1);
  altitude_.DescentTest(690, 1.01f, false);  // 10 ft a second: 69 s to go
  EXPECT_EQ(altitude_.warning, 0);
  EXPECT_EQ(altitude_.descending, 1);
  EXPECT_EQ(lamp(HUD_LAMP_ALTITUDE), 0);
  // The lamp is already dark here, so all lamps are lit first; otherwise the last check would hold
  // even if a climb never touched the lamp.
  lamps(1);
  altitude_.DescentTest(800, 1.01f, false);
  EXPECT_EQ(altitude_.descending, 0);
  EXPECT_EQ(lamp(HUD_LAMP_ALTITUDE), 0);
}

TEST_F(ReadoutTest, TheProbeLeavesTheVehiclesAltitudeSurfaceAsItWas) {
  Node node{};
  CVehicle v{};
  v.node = &node;
  v.position = {0, 30, 0};
  // Both states of the flag are tried, because a probe that ended by simply setting or clearing it
  // would still pass one of the two rounds.
  for (uint32_t flags : {0u, static_cast<uint32_t>(KW_ALTITUDE_SURFACE)}) {
    node.flags = flags;
    EXPECT_EQ(HudProbeRadarAltitude(nullptr, &v), kHudNoGroundFeet);
    EXPECT_EQ(node.flags, flags);
  }
}

// Over two floors and under a roof (a bridge, the cloud layer): the feet
// over the higher floor; the roof above is no ground, nor is one alone.
TEST(RadarProbeTest, ReadsTheHighestSurfaceBelowTheAircraftAndNoneAboveIt) {
  EngineSceneOptions options;
  options.node_pool = 64;
  EngineScene scene(options);
  Node* world = polygon_world::NewWorld(100);
  Material* m = polygon_world::SoilMaterial(0);
  polygon_world::Place(world, polygon_world::Floor(m, 100, 100), 0, 0, 0);
  polygon_world::Place(world, polygon_world::Floor(m, 100, 100), 0, 5, 0);
  polygon_world::Place(world, polygon_world::Floor(m, 100, 100), 0, 100, 0);
  CVehicle v{};
  // At height 45 the floor at 5 is 40 units below and the one at 0 is 45 below, so taking the
  // wrong floor changes the result. The roof at 100 must not count.
  v.position = {50, 45, -50};
  EXPECT_FLOAT_EQ(HudProbeRadarAltitude(world, &v), 40 * kHudFeetPerUnit);
  // Now all three surfaces are above the aircraft.
  v.position.y = -10;
  EXPECT_EQ(HudProbeRadarAltitude(world, &v), kHudNoGroundFeet);
}

TEST_F(ReadoutTest, LowThenBingoKeepsTheLampSteadyAndPlaysEachSoundOnce) {
  fuel_.SetLowFuel(1);
  // The repeated call must not start a second voice; the count of one below depends on it.
  fuel_.SetLowFuel(1);
  EXPECT_EQ(lamp(HUD_LAMP_FUEL), 2);
  // Bingo alone would set the lamp to 1, flashing, but the low warning holds it at 2, steady, for
  // as long as it is on.
  fuel_.SetBingoFuel(1);
  fuel_.SetBingoFuel(1);
  EXPECT_EQ(lamp(HUD_LAMP_FUEL), 2);
  EXPECT_EQ(readoutPlaying("snd_lowfuel"), 1);
  EXPECT_EQ(readoutPlaying("snd_bingofuel"), 1);
  fuel_.SetLowFuel(0);
  EXPECT_EQ(lamp(HUD_LAMP_FUEL), 1) << "bingo alone flashes";
  fuel_.SetBingoFuel(0);
  EXPECT_EQ(lamp(HUD_LAMP_FUEL), 0);
}

TEST_F(ReadoutTest, BingoAloneFlashesAndEndsDarkOrSteadyByTheLowWarning) {
  fuel_.SetBingoFuel(1);
  EXPECT_EQ(lamp(HUD_LAMP_FUEL), 1);
  EXPECT_EQ(readoutPlaying("snd_lowfuel"), 0);
  fuel_.SetLowFuel(1);
  EXPECT_EQ(lamp(HUD_LAMP_FUEL), 2);
  fuel_.SetBingoFuel(0);
  EXPECT_EQ(lamp(HUD_LAMP_FUEL), 2);
  // The low warning is still on at this point, so the check shows that Detach itself clears it.
  fuel_.Detach();
  EXPECT_EQ(fuel_.low_fuel, 0);
  EXPECT_EQ(fuel_.bingo_fuel, 0);
}

// A fraction of a full tank and the percent text expected for it. 0.996 is 99.6 and rounds up to
// 100, 0.004 is 0.4 and rounds to 0. 0.125 is exactly 12.5 in binary, so it shows that a half goes
// up to 13 and not to the even 12.
struct FuelCase {
  float fraction;
  const char* text;
};
class FuelTextTest : public ReadoutTest, public ::testing::WithParamInterface<FuelCase> {};
TEST_P(FuelTextTest, ShowsTheRoundedPercent) {
  fuel_.SetFuel(GetParam().fraction);
  EXPECT_STREQ(fuel_.value_text.Text(), GetParam().text);
  // The fraction is also kept unrounded in a global, which is how an element shown later learns
  // the fuel without being told.
  EXPECT_EQ(g_hud_last_fuel, GetParam().fraction);
}
INSTANTIATE_TEST_SUITE_P(Cases, FuelTextTest,
                         ::testing::Values(FuelCase{0.996f, "100"}, FuelCase{0.004f, "0"}, FuelCase{0.5f, "50"},
                                           FuelCase{0.125f, "13"}));

TEST_F(ReadoutTest, AShownViewTakesTheLastFuelGiven) {
  CHudArmorFuel other;
  other.Read(nullptr);
  other.hud = hud_.get();
  other.Attach();
  fuel_.SetFuel(0.42f);
  // This element never had a SetFuel of its own; the 42 can only come from the value that the
  // other element's call left behind.
  other.Show();
  EXPECT_STREQ(other.value_text.Text(), "42");
}

TEST_F(ReadoutTest, WeaponTextsShowTheirValuesAsGiven) {
  weapons_.Attach();
  weapons_.SetGunCount(250);
  weapons_.SetMissileName("100% SRM");  // a data text is never a format
  // A null name is accepted and gives an empty text.
  weapons_.SetGunName(nullptr);
  EXPECT_STREQ(weapons_.gun_count.Text(), "250");
  EXPECT_STREQ(weapons_.missile_name.Text(), "100% SRM");
  EXPECT_STREQ(weapons_.gun_name.Text(), "");
  EXPECT_EQ(weapons_.gun_count.alignment, QTWOD_ALIGN_RIGHT);
  EXPECT_EQ(weapons_.gun_name.alignment, QTWOD_ALIGN_LEFT);
}

}  // namespace
