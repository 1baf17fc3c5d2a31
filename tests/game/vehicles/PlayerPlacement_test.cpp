// The player put back into play: the respawn's three roads, the placement
// in flight, the launch list's paths, the stations' halves and the switch of
// aircraft with every reference to the old one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/flight/FlightModel.h"
#include "game/vehicles/PlayerPlacement.h"
#include "game/vehicles/PlayerSetup.h"
#include "game/flight/VehicleParts.h"
#include "game/world/World.h"
#include "player_placement_fixture.h"

namespace player_placement_test {

// ---- The respawn ----

struct RespawnCase {
  const char* label;
  // The flag is looked at together with the state: if it is false, a dead aircraft is relaunched
  // in the air and a living one goes to the launch list.
  bool restore_init;
  int32_t state;
  Vec3 want_position;
  float want_speed, want_throttle;
  bool want_gear_down;
};

class Respawn : public PlayerPlacementTest, public ::testing::WithParamInterface<RespawnCase> {};

// The relaunch keeps x and z and adds 100 to the height, so the first row's 107 relies on the
// fixture placing the player at (5, 7, 9).
const RespawnCase kRespawns[] = {
    {"a crash relaunches 100 units up", false, VEHICLE_DEAD, {5, 107, 9}, 20, 0.4f, false},
    {"a living aircraft starts from the launch list", false, VEHICLE_LIVE, {50, 3, 60}, 0, 0, true},
    {"the start state in the air", true, VEHICLE_DEAD, {1, 300, 2}, 35, 0.8f, false},
};

TEST_P(Respawn, PutsThePlayerBackByItsRoad) {
  const RespawnCase& c = GetParam();
  // Each row gets a launch list and a start state, used or not, so taking the wrong road shows in
  // the position.
  deckLaunch();
  g_player_mission.init = {.present = true, .position = {1, 300, 2}, .angles = {0, 0.5f, 0}, .throttle = 0.8f,
                           .speed = 35, .fuel = 1};
  player_->state = c.state;
  // These values differ from what the common checks expect, so a respawn that skipped one of them
  // would fail.
  player_->airframe_condition = 0;
  player_->speed_brake = true;
  player_->chaff_max = 12;
  g_player_mission.offer_loadout = false;
  RespawnPlayer(c.restore_init, 0);
  EXPECT_NEAR(player_->position.x, c.want_position.x, 1e-4f) << c.label;
  EXPECT_NEAR(player_->position.y, c.want_position.y, 1e-4f) << c.label;
  EXPECT_NEAR(player_->position.z, c.want_position.z, 1e-4f) << c.label;
  EXPECT_NEAR(speed(player_), c.want_speed, 1e-3f) << c.label;
  // Total and forward speed must agree, which leaves no part of the velocity across the nose.
  EXPECT_NEAR(forwardSpeed(player_), c.want_speed, 1e-3f) << c.label;
  EXPECT_FLOAT_EQ(player_->throttle_command, c.want_throttle) << c.label;
  EXPECT_FLOAT_EQ(player_->throttle, c.want_throttle) << c.label;
  EXPECT_EQ(player_->gear_down, c.want_gear_down) << c.label;
  // The common part of every road.
  EXPECT_EQ(player_->state, VEHICLE_LIVE);
  EXPECT_EQ(player_->airframe_condition, 1.0f);
  EXPECT_FALSE(player_->speed_brake);
  EXPECT_EQ(player_->chaff, 12);
  EXPECT_EQ(player_->health, 50);
  EXPECT_EQ(player_->fuel, 100);
  EXPECT_EQ(player_->flap_speed_limit, 16);
  // One stored contact point stands for the set: it has to be at the aircraft's new height.
  EXPECT_EQ(player_->contact_prev_points[3].y, player_->position.y);
}

INSTANTIATE_TEST_SUITE_P(Roads, Respawn, ::testing::ValuesIn(kRespawns));

// ---- The launch list ----

struct LaunchCase {
  const char* label;
  std::vector<LaunchEntry> list;
  int start_index;
  float want_x;  // 5: the aircraft stayed where it was
};

class LaunchList : public PlayerPlacementTest, public ::testing::WithParamInterface<LaunchCase> {
 protected:
  // Two carriers whose names share a prefix, each with a spot; a bridge
  // that is destroyed (inactive) and one that stands.
  void SetUp() override {
    // The base SetUp has to run first, since the nodes below are added to the scene it opens.
    PlayerPlacementTest::SetUp();
    node("spot_a", node("carrier_1"), {100, 0, 0});
    node("spot_b", node("carrier_2"), {200, 0, 0});
    // Two nodes with one name make the path ambiguous. Neither 300 nor 400 is ever an expected x,
    // so picking one of them fails the case.
    node("twin", nullptr, {300, 0, 0});
    node("twin", nullptr, {400, 0, 0});
    kwNodeSetActive(node("bridge_01"), 0);
    node("bridge_02");
  }
};

// Each entry lists the nodes it needs, then its path. "carrier*" fits both carriers and so fails,
// and the next entry wins with x 0, the carrier itself; "spot*" below carrier_2 fits one node and
// gives 200. If an entry needs several nodes, all of them must stand.
const LaunchCase kLaunches[] = {
    {"the first entry", {{{}, {"carrier_1", "spot_a"}}}, 0, 100},
    {"entries needing destroyed nodes are passed over",
     {{{{"bridge_01"}}, {"carrier_1", "spot_a"}}, {{{"bridge_02"}, {"bridge_01"}}, {"carrier_1", "spot_a"}},
      {{{"bridge_02"}}, {"carrier_2", "spot_b"}}},
     0,
     200},
    {"an ambiguous first part does not resolve: the next entry", {{{}, {"twin"}}, {{}, {"carrier_2", "spot_b"}}}, 0, 200},
    {"a prefix that two nodes share is ambiguous as well", {{{}, {"carrier*", "spot_a"}}, {{}, {"carrier_2"}}}, 0, 0},
    {"a prefix under a unique first part", {{{}, {"carrier_2", "spot*"}}}, 0, 200},
    {"a required path that does not resolve", {{{{"nowhere"}}, {"carrier_1", "spot_a"}}}, 0, 5},
    {"from the start index on", {{{}, {"carrier_1", "spot_a"}}, {{}, {"carrier_2", "spot_b"}}}, 1, 200},
    {"none usable leaves the aircraft", {{{}, {"twin"}}, {{}, {}}}, 0, 5},
};

TEST_P(LaunchList, StartsAtTheFirstUsableEntry) {
  const LaunchCase& c = GetParam();
  const bool placed = PlacePlayerAtStart(c.list, c.start_index);
  // An x of 5 means that nothing was placed, so the return value has to be false in just those
  // rows.
  EXPECT_EQ(placed, c.want_x != 5) << c.label;
  EXPECT_NEAR(player_->position.x, c.want_x, 1e-4f) << c.label;
  float x = 0, y = 0, z = 0;
  // The node's translation is read back separately, because the vehicle's position and its node
  // are two copies that must move together.
  kwObject3DGetTranslate(player_->node, &x, &y, &z);
  EXPECT_NEAR(x, c.want_x, 1e-4f) << "the node goes with it: " << c.label;
}

INSTANTIATE_TEST_SUITE_P(Entries, LaunchList, ::testing::ValuesIn(kLaunches));

// ---- In flight ----

struct PlaceCase {
  float throttle, want_command;
  bool want_afterburner;
};

class PlaceInFlight : public PlayerPlacementTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(PlaceInFlight, AThrottleAboveOneIsTheAfterburner) {
  const PlaceCase& c = GetParam();
  // The aircraft is dead beforehand, so the live state at the end comes from PlacePlayer.
  player_->state = VEHICLE_DEAD;
  PlacePlayer({10, 400, 20}, {0, 1.5f, 0}, 60, c.throttle);
  EXPECT_FLOAT_EQ(player_->throttle_command, c.want_command);
  EXPECT_EQ(player_->afterburner, c.want_afterburner);
  EXPECT_NEAR(forwardSpeed(player_), 60, 1e-3f);
  EXPECT_NEAR(player_->position.y, 400, 1e-4f);
  EXPECT_EQ(player_->state, VEHICLE_LIVE);
  EXPECT_FALSE(player_->gear_down);
}

// The limit itself is tested: 1.0 passes through unchanged without afterburner, while 1.2 lights
// it and gives the command 1.75.
INSTANTIATE_TEST_SUITE_P(Throttles, PlaceInFlight,
                         ::testing::Values(PlaceCase{1.2f, 1.75f, true}, PlaceCase{1.0f, 1.0f, false},
                                           PlaceCase{0.5f, 0.5f, false}));

// ---- The stations ----

TEST(StationRoundsTest, PairedStationsSplitTheLargerHalfFirst) {
  struct Row {
    int station, count, first, second;
  };
  // An odd count on a split station favours the first half, so 5 gives 3 and 2. On stations 0, 1
  // and 6 nothing is split and the second value is 0.
  for (const Row& r : {Row{3, 5, 3, 2}, Row{2, 4, 2, 2}, Row{5, 1, 1, 0}, Row{0, 5, 5, 0}, Row{1, 2, 2, 0},
                       Row{6, 3, 3, 0}}) {
    // Filled with a value that no row expects, so both halves must be written, even when the
    // second is 0.
    int out[2] = {-9, -9};
    StationRounds(r.station, r.count, out);
    EXPECT_EQ(out[0], r.first) << "station " << r.station;
    EXPECT_EQ(out[1], r.second) << "station " << r.station;
  }
}

TEST_F(PlayerPlacementTest, GunsOnlyHangsTanksOnTheMiddleStations) {
  // The same weapon everywhere makes the override visible: only stations 0 and 1 keep their 4,
  // while 4 and 6 change to 18 and the rest to -1.
  std::fill(g_player_mission.station_weapons, g_player_mission.station_weapons + VEHICLE_STATIONS, 4);
  g_player_mission.guns_only = true;
  LoadPlayerStations(player_);
  EXPECT_EQ(std::vector<int>(player_->loadout, player_->loadout + VEHICLE_STATIONS),
            (std::vector<int>{4, 4, -1, -1, 18, -1, 18}));
}

// ---- The switch ----

TEST_F(PlayerPlacementTest, TheSwitchMovesEveryReferenceToTheNewAircraftAndHappensOnce) {
  CVehicle* old = player_;
  CVehicle* hunter = vehicleNamed("fighter_a_01");
  CVehicle* tank = vehicleNamed("tank_a_01");
  // The references come in several forms: target records, a bare vehicle pointer, pointers to
  // members of the old aircraft and a stored id. Each form needs its own update in the switch.
  hunter->target = hunter->current_target = {TARGET_VEHICLE, old};
  hunter->lock_target_position = &old->position;
  hunter->lock_target_velocity = &old->velocity;
  tank->padlock_target = {TARGET_VEHICLE, old};
  tank->locked_target = old;
  g_window_camera.slots[1].target = {TARGET_VEHICLE, old};
  g_window_camera.slots[1].vehicle_id = old->id;
  // This slot follows the tank and must not be changed, which rules out a switch that redirects
  // every camera target.
  g_window_camera.slots[2].target = {TARGET_VEHICLE, tank};
  ASSERT_TRUE(SwitchPlayerPlane(true));
  CVehicle* fury = g_player_vehicle;
  ASSERT_NE(fury, nullptr);
  EXPECT_TRUE(fury->is_fury);
  EXPECT_EQ(hunter->target.object, fury);
  EXPECT_EQ(hunter->current_target.object, fury);
  EXPECT_EQ(hunter->lock_target_position, &fury->position);
  EXPECT_EQ(hunter->lock_target_velocity, &fury->velocity);
  EXPECT_EQ(tank->padlock_target.object, fury);
  EXPECT_EQ(tank->locked_target, fury);
  EXPECT_EQ(g_window_camera.slots[1].target.object, fury);
  EXPECT_EQ(g_window_camera.slots[1].vehicle_id, fury->id);
  EXPECT_EQ(g_window_camera.slots[2].target.object, tank);
  EXPECT_EQ(g_viewed_vehicle, fury);
  const int count = g_vehicle_list.count;
  const int32_t id = fury->id;
  // Asking again succeeds but does nothing: the player keeps the same id and the list its length.
  ASSERT_TRUE(SwitchPlayerPlane(true));
  EXPECT_EQ(g_player_vehicle->id, id);
  EXPECT_EQ(g_vehicle_list.count, count);
}

}  // namespace player_placement_test
