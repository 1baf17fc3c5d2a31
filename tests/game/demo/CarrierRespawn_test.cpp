// A scripted life of the demo jet in the whole game loop: it crashes,
// comes back on the carrier's launch point with one life fewer, is put on
// the approach over the arrester and lands there (the landing animation
// stops it on its spot for rearming), and is launched from the catapult
// again.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "game/demo/demo_player.h"
#include "game/flight/Flight.h"
#include "game/mission/Mission.h"
#include "game/mission/VehicleDriver.h"
#include "game/flight/VehicleParts.h"
#include "game/vehicles/PlayerControls.h"
#include "game/vehicles/PlayerPlacement.h"
#include "game/weapons/Weapons.h"
#include "game/world/World.h"
#include "platform/plat_dinput.h"
#include "qClass/kwList.h"
#include "qClass/kwObject3D.h"
#include "qEffect/qEffAnim.h"
#include "qInput/qInput.h"
#include "qUtil/qUtlTimer.h"

namespace carrier_respawn_test {

constexpr int kSpace = 57;
constexpr float kDt = 1.0f / 30;

class CarrierRespawn : public DemoFlightTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DemoFlightTest::SetUp());
    ASSERT_NO_FATAL_FAILURE(LoadDemoAnimations());
    g_player_mission = {};
    g_player_mission.offer_loadout = false;
    g_player_mission.launch = {{{}, {"acarrier_01", "launch_01"}}};
  }
  void TearDown() override {
    g_player_mission = {};
    g_hold_animation = nullptr;
    DemoFlightTest::TearDown();
  }

  // One frame of the game's world step: the animations and the vehicle
  // driver on its process node.
  void frame() {
    qutl_frame_time = kDt;
    kwListRunFrame();
  }
  // Frames until the condition holds; false after the limit.
  template <class Until>
  bool run(int frames, Until until) {
    for (int i = 0; i < frames; ++i) {
      if (until()) return true;
      frame();
    }
    return until();
  }
  void press(int key) {
    platDIScriptKey(key, true);
    frame();
    platDIScriptKey(key, false);
    frame();
  }
};

TEST_F(CarrierRespawn, TheJetCrashesComesBackOnTheCarrierLandsOnTheArresterAndLaunchesAgain) {
  CVehicle* jet = SetUpJetOnDeck();
  ASSERT_NE(jet, nullptr);
  SetPlayerLives(2);
  const Vec3 deck_start = jet->position;
  // The mission's start: the opponents wake, the flight begins on the deck.
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_NEAR(jet->position.z, deck_start.z, 0.01f);

  // Low over the grass, nose down: into the ground.
  PlacePlayer({0, 40, 0}, {-0.6f, 0, 0}, 30, 1.0f);
  ASSERT_TRUE(run(30 * 20, [&] { return g_player_vehicle->state == VEHICLE_DEAD; })) << "no crash";
  jet = g_player_vehicle;

  // The revive as the mission does it: alive, one life taken, respawned.
  jet->state = VEHICLE_LIVE;
  kwNodeSetActive(jet->node, 1);
  SetPlayerLives(g_player_mission.lives - 1);
  RespawnPlayer(false, 0);
  EXPECT_EQ(g_player_mission.lives, 1);
  EXPECT_EQ(jet->state, VEHICLE_LIVE);
  EXPECT_NEAR(jet->position.x, deck_start.x, 0.01f);
  EXPECT_NEAR(jet->position.z, deck_start.z, 0.01f);
  EXPECT_EQ(jet->surface_class, SURFACE_DECK);
  EXPECT_TRUE(jet->gear_down);

  // On the approach: just above the arrester, flying toward the bow.
  PlacePlayer({1496, 13.8f, 92}, {-0.12f, 0, 0}, 7, 0.3f);
  ResetGearAndFlaps(jet, true);
  ASSERT_TRUE(run(30 * 10, [&] { return jet->rearm_pending || jet->state == VEHICLE_DEAD; }));
  ASSERT_TRUE(jet->rearm_pending) << "no touch-down on the arrester";
  EXPECT_TRUE(jet->hook_ok);
  // The landing animation takes the aircraft and stops it on its spot
  // (landing_vector1, 90 units astern of the carrier's centre), live and at
  // rest, gear down.
  ASSERT_TRUE(run(30, [&] { return jet->state == VEHICLE_DEAD; })) << "the landing animation did not take it";
  ASSERT_TRUE(run(30 * 5, [&] { return jet->state == VEHICLE_LIVE; })) << "not rearmed";
  EXPECT_NEAR(jet->position.z, 90, 0.5f);
  EXPECT_TRUE(jet->gear_down);
  EXPECT_EQ(jet->state, VEHICLE_LIVE);
  EXPECT_LT(std::sqrt(jet->velocity.x * jet->velocity.x + jet->velocity.z * jet->velocity.z), 0.5f);

  // Relaunched: the trigger starts the catapult stroke, which holds the
  // aircraft and lets go of it at the bow end, launched.
  run(10, [] { return false; });
  press(kSpace);
  ASSERT_TRUE(run(30 * 2, [&] { return jet->state == VEHICLE_DEAD; })) << "the stroke did not take the aircraft";
  ASSERT_TRUE(run(30 * 6, [&] { return jet->state == VEHICLE_LIVE; })) << "the stroke did not let go";
  EXPECT_TRUE(jet->catapult_launched);
  const Vec3 at_release = jet->position;
  // Past the bow (the deck ends 100 units ahead of the carrier's centre).
  ASSERT_TRUE(run(30 * 20, [&] { return jet->position.z < -110 || jet->state == VEHICLE_DEAD; }))
      << "not off the bow after the relaunch";
  EXPECT_LT(jet->position.z, at_release.z);
  EXPECT_EQ(jet->surface_class, SURFACE_NONE);
  EXPECT_EQ(jet->state, VEHICLE_LIVE);
  EXPECT_EQ(g_player_mission.lives, 1);
}

// Flown into the grass or into the sea, or shot down on the deck, and left
// dead, the jet's own crash animation bursts and smokes and then hands over
// to the mission's loss (the game's after-crash step), whose loss animation
// ends in the debrief: a crash never leaves the game with a dead player and
// nothing to follow.
struct CrashSite {
  const char* name;
  Vec3 at;
  bool shot_on_deck = false;  // killed by a hit while still on the deck, not flown
};
void PrintTo(const CrashSite& c, std::ostream* os) { *os << c.name; }

class CrashLoss : public CarrierRespawn, public ::testing::WithParamInterface<CrashSite> {};

TEST_P(CrashLoss, ACrashedJetThatIsNotRevivedStartsTheMissionsLoss) {
  CVehicle* jet = SetUpJetOnDeck();
  ASSERT_NE(jet, nullptr);
  // The mission file's loss animation, as its LOSS_ANIM names it.
  g_mission.file_values.loss_anim = "mission_lost";
  for (int i = 0; i < 30; ++i) frame();
  const CrashSite& c = GetParam();
  if (c.shot_on_deck) {
    ASSERT_EQ(jet->surface_class, SURFACE_DECK);
    EXPECT_EQ(OnPlayerHit(jet, nullptr, nullptr, 1e6f), 1);
  } else {
    PlacePlayer(c.at, {-0.6f, 0, 0}, 30, 1.0f);
  }
  ASSERT_TRUE(run(30 * 20, [&] { return g_player_vehicle->state == VEHICLE_DEAD; })) << "no crash";
  if (!c.shot_on_deck) {
    EXPECT_LT(g_player_vehicle->position.y, 5.0f) << "died in the air, not on the surface";
  }
  EXPECT_TRUE(run(30 * 6, [] { return g_player_mission.loss_run != nullptr; })) << "the crash led nowhere";
  if (g_player_mission.loss_run) {
    EXPECT_STREQ(g_player_mission.loss_run->name, "mission_lost");
  }
  g_mission.file_values.loss_anim.clear();
}

// The sea is the four eastern columns of tiles (x 1000 to 2000), the
// carrier at x 1495, z 40.
INSTANTIATE_TEST_SUITE_P(Surfaces, CrashLoss,
                         ::testing::Values(CrashSite{"IntoTheGrass", {0, 40, 0}}, CrashSite{"IntoTheSea", {1300, 40, -1200}},
                                           CrashSite{"ShotDownOnTheDeck", {}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace carrier_respawn_test
