// The cockpit feed: what the instruments read of a vehicle, the bingo
// estimate's rhythm, the HUD mode each view asks for, and the viewed
// vehicle over two missions.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/vehicles/CameraViews.h"
#include "game/vehicles/CockpitFeed.h"
#include "game/vehicles/PlayerSetup.h"
#include "game/vehicles/Vehicles.h"
#include "game/world/Vehicle.h"
#include "game/world/MissionStats.h"
#include "qClass/kwCamera.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwWorld.h"
#include "qUtil/qUtlList.h"
#include "vehicle_tree.h"

namespace {

// A jet flying along -z at speed, with fuel and throttle.
std::unique_ptr<CVehicle> feedJet(float speed, float fuel, float throttle) {
  // The maximum fuel is fixed at 1000 and the health at 30 of 40, so the tests that use this jet
  // can expect a fuel fraction of fuel / 1000 and a health of 0.75.
  auto v = std::make_unique<CVehicle>();
  v->velocity = {0, 0, -speed};
  v->fuel = fuel;
  v->fuel_max = 1000;
  v->throttle = throttle;
  v->health = 30;
  v->health_max = 40;
  return v;
}

// Frames until the one that works the bingo warning out, which is read.
CockpitReadings feedBingoFrame(const CVehicle& v, float range) {
  // The bingo answer is carried from call to call, and a test can begin anywhere in the cycle. One
  // full cycle of calls must contain a due frame. If it does not, the test fails and gets empty
  // readings instead of looping forever.
  for (int i = 0; i < COCKPIT_BINGO_FRAMES; ++i) {
    const CockpitReadings r = ReadCockpitInstruments(v, false, range);
    if (r.bingo_due) return r;
  }
  ADD_FAILURE() << "no bingo frame within " << COCKPIT_BINGO_FRAMES;
  return {};
}

// 10 units a second shown as 360 km/h, which is 100 m/s, makes a unit ten metres. The expected
// Mach corresponds to a divisor of about 53.14 units a second: 10 / 53.14 = 0.188. The readings
// are returned by value, so the temporary jet may die at the end of the statement.
TEST(CockpitFeed, TenUnitsASecondShow360AtTheHudsMach) {
  const CockpitReadings r = ReadCockpitInstruments(*feedJet(10, 500, 0.5f), false, 0);
  EXPECT_EQ(r.speed_kmh, 360);
  EXPECT_NEAR(r.mach, 0.18818609f, 1e-6f);
  EXPECT_EQ(r.throttle_percent, 50);
  EXPECT_FLOAT_EQ(r.health, 0.75f);
  EXPECT_FLOAT_EQ(r.fuel_fraction, 0.5f);
}

struct LowFuelCase {
  float fuel;
  bool low;
};
class LowFuelTest : public ::testing::TestWithParam<LowFuelCase> {};
TEST_P(LowFuelTest, TheWarningIsOnBelowTheLimit) {
  EXPECT_EQ(ReadCockpitInstruments(*feedJet(50, GetParam().fuel, 0.5f), false, 0).low_fuel, GetParam().low);
}
// The limit itself is not low: 362.88 leaves the warning off and 362.8 turns it on. Speed and
// throttle stay the same throughout, so only the fuel decides.
INSTANTIATE_TEST_SUITE_P(Cases, LowFuelTest,
                         ::testing::Values(LowFuelCase{300, true}, LowFuelCase{362.88f, false}, LowFuelCase{362.8f, true},
                                           LowFuelCase{5000, false}));

struct BingoCase {
  const char* name;
  float speed, fuel, throttle, range;
  bool bingo;
};
class BingoTest : public ::testing::TestWithParam<BingoCase> {};
TEST_P(BingoTest, BingoIsOnWhenTheWayHomeAndAMinuteOutlastTheFuel) {
  const BingoCase& c = GetParam();
  // Only the due frame is compared, because the frames between estimates still carry the answer of
  // an earlier one.
  EXPECT_EQ(feedBingoFrame(*feedJet(c.speed, c.fuel, c.throttle), c.range).bingo, c.bingo);
}
// The 60 s reserve decides the close pair. From a range of 10 the jet needs 95 + 60 = 155 s, less
// than its 160 s of fuel, so the warning is off. From 11 it needs 104 + 60 = 164 s, so it is on.
// At the reserve, 140 / 2.5 = 56 s falls short of 60 even with no way to go.
INSTANTIATE_TEST_SUITE_P(
    Cases, BingoTest,
    ::testing::Values(
        // Half throttle: 400 / 2.5 = 160 s of fuel; home 10 / 0.105415 = 95 s.
        BingoCase{"CloseToHome", 50, 400, 0.5f, 10, false},
        BingoCase{"JustTooFar", 50, 400, 0.5f, 11, true},
        BingoCase{"FarFromHome", 50, 400, 0.5f, 20000, true},
        // Standing still the way home costs nothing: 150 s of fuel against 60.
        BingoCase{"StandingStill", 0.1f, 375, 0.5f, 1e7f, false},
        BingoCase{"StandingStillAtTheReserve", 0.1f, 140, 0.5f, 0, true},
        // No throttle: 500000 s.
        BingoCase{"NoThrottle", 50, 1, 0, 100, false},
        // The afterburner: 1000 / 7.5 = 133 s; home 20000 / 0.25 = 80000 s.
        BingoCase{"Afterburner", 50, 1000, 1.5f, 20000, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CockpitFeed, TheBingoWarningChangesOnlyEvery31stFrame) {
  const auto jet = feedJet(50, 400, 0.5f);
  const CVehicle& v = *jet;
  // Besides checking the answer, this lines the test up with the cycle. The helper stops on a due
  // frame, so the next one comes exactly COCKPIT_BINGO_FRAMES calls later.
  ASSERT_FALSE(feedBingoFrame(v, 10).bingo);
  // Far from home from the next frame on: on only at the 31st.
  for (int i = 1; i < COCKPIT_BINGO_FRAMES; ++i) {
    const CockpitReadings r = ReadCockpitInstruments(v, false, 20000);
    ASSERT_FALSE(r.bingo_due);
    EXPECT_FALSE(r.bingo) << "frame " << i;
  }
  // The loop made one call fewer than a full cycle, so this call is the due one and the first to
  // take the range of 20000 into account.
  const CockpitReadings r = ReadCockpitInstruments(v, false, 20000);
  EXPECT_TRUE(r.bingo_due);
  EXPECT_TRUE(r.bingo);
  EXPECT_TRUE(ReadCockpitInstruments(v, false, 10).bingo) << "and stays until the next estimate";
}

// With 1 unit of fuel and a range of 20000 both warnings would otherwise have cause to come on, so
// the unlimited flag alone must keep them off.
TEST(CockpitFeed, UnlimitedFuelSaysNothingOfTheFuel) {
  const CockpitReadings r = ReadCockpitInstruments(*feedJet(50, 1, 0.5f), true, 20000);
  EXPECT_TRUE(r.unlimited_fuel);
  EXPECT_FALSE(r.low_fuel);
  EXPECT_FALSE(r.bingo);
}

struct ModeCase {
  const char* name;
  int view;
  bool free_look;
  float yaw;
  bool replicate;
  int mode, aim_point, forward_view;
};
class HudModeTest : public ::testing::TestWithParam<ModeCase> {};
TEST_P(HudModeTest, EachViewAsksForItsMode) {
  const ModeCase& c = GetParam();
  // The argument after the yaw is 0 in every case, so among the look angles only the yaw separates
  // ahead from away.
  const HudModeChoice h = ChooseHudMode(c.view, c.free_look, c.yaw, 0, c.replicate);
  EXPECT_EQ(h.mode, c.mode);
  EXPECT_EQ(h.aim_point, c.aim_point);
  EXPECT_EQ(h.forward_view, c.forward_view);
}
// The limit of looking ahead lies between 0.0087 rad, about 0.498 degrees, and 0.01 rad, about
// 0.573. Looking away gives mode 3 with both flags 0, even when replicate is set. With a fixed
// look ahead the aim point is -1 in modes 1 and 2, but 1 in mode 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, HudModeTest,
    ::testing::Values(ModeCase{"Chase", VIEW_CHASE, true, 0, false, 1, -1, -1},
                      ModeCase{"Watch", VIEW_WATCH, true, 0, false, 1, 0, -1},
                      ModeCase{"CockpitAhead", VIEW_COCKPIT, true, 0, false, 3, 1, 1},
                      ModeCase{"CockpitAheadDoubled", VIEW_COCKPIT, true, 0, true, 2, 1, 1},
                      ModeCase{"CockpitHudAhead", VIEW_COCKPIT_HUD, true, 0, false, 1, 1, 1},
                      ModeCase{"CockpitLookingAway", VIEW_COCKPIT, true, 0.01f, true, 3, 0, 0},
                      ModeCase{"HalfADegreeIsStillAhead", VIEW_COCKPIT, true, 0.0087f, false, 3, 1, 1},
                      ModeCase{"FixedLookAhead", VIEW_COCKPIT, false, 0, false, 3, 1, 1},
                      ModeCase{"FixedLookAheadDoubled", VIEW_COCKPIT, false, 0, true, 2, -1, 1},
                      ModeCase{"FixedLookCockpitHud", VIEW_COCKPIT_HUD, false, 0, false, 1, -1, 1},
                      ModeCase{"FixedLookAway", VIEW_COCKPIT_HUD, false, -0.5f, false, 3, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CockpitFeed, TheScoreAddsUpFromItsStart) {
  SetScore(0);
  AddScore(40000);
  AddScore(2500);
  EXPECT_EQ(GetScore(), 42500);
  SetScore(7);
  EXPECT_EQ(GetScore(), 7);
  // The score is global, so it is put back to 0 for whatever test runs next.
  SetScore(0);
}

class ViewedVehicleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenSetupScene();
    g_setup.camera = kwCameraNew();
    g_view = ViewState{};
  }
  // Vehicles go first, while the node array that their nodes belong to still exists. The global
  // pointers are cleared next because they may point at vehicles just destroyed.
  void TearDown() override {
    while (g_vehicle_list.first) DestroyVehicle(g_vehicle_list.first);
    g_player_vehicle = g_current_vehicle = g_viewed_vehicle = nullptr;
    g_view = ViewState{};
    g_setup = {};
    kwNodeArrayShutdown();
    kModShutdown();
  }
  // The vehicle is allocated here but belongs to the vehicle list, which TearDown empties, so a
  // test must not delete it. It starts dead so that a change to live can be seen.
  static CVehicle* feedVehicle(int id) {
    auto* v = new CVehicle;
    v->id = id;
    v->state = VEHICLE_DEAD;
    v->node = kwObject3DNew();
    kwWorldAddChild(g_setup.world, v->node);
    qMthMatrixFromAngles(&v->matrix, 0, 0, 0);
    VehicleListAppend(v);
    return v;
  }
};

TEST_F(ViewedVehicleTest, ASecondMissionsPlayerBecomesCurrentAgainWhateverItsId) {
  CVehicle* player = feedVehicle(37);  // ids only grow: the second mission's first vehicle
  CVehicle* other = feedVehicle(0);
  g_player_vehicle = player;
  g_current_vehicle = other;
  MakeViewedVehicle(player);
  EXPECT_EQ(player->state, VEHICLE_LIVE);
  EXPECT_EQ(g_current_vehicle, player);
  EXPECT_EQ(g_viewed_vehicle, player);
  MakeViewedVehicle(other);
  EXPECT_EQ(g_viewed_vehicle, other);
  EXPECT_EQ(g_current_vehicle, player) << "another vehicle is only watched";
  EXPECT_EQ(other->state, VEHICLE_DEAD);
  // A null vehicle is ignored: the vehicle viewed before stays in view.
  MakeViewedVehicle(nullptr);
  EXPECT_EQ(g_viewed_vehicle, other);
}

}  // namespace
