// The road after a mission's end against recording calls: the end delay,
// the weather off, the win or loss animation (or none on an airstrip), the
// sounds stopped, and the debrief.
#include <gtest/gtest.h>

#include "app/qAppSettings.h"
#include "game/call_recorder.h"
#include "game/mission/Mission.h"
#include "game/mission/MissionCalls.h"
#include "game/settings/Settings.h"
#include "game/world/World.h"

namespace {

namespace rec = call_recorder;
using rec::Calls;

// The mission's outside calls are swapped for recorders, so a test sets the mission's state, calls
// PlayDebrief and compares the names and order of the calls it made. Recorded answers decide
// whether an animation is found and starts. The tests cover a won or lost mission, the surface
// under the player, the end delay, a mission with no animation and the network game's different
// last page.
struct EndCase {
  const char* name;
  int won;
  int32_t surface;
  int loss_anim_on_runway;
  int fake_dynamics;
  bool anim_starts;
  Calls calls;
};
// GoogleTest finds this by overload and prints the case's name in place of its raw bytes.
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

const Calls kEndAnimated = {"CWeather_Enable(0)", "StopPlayingSounds", "qEffAnimFind(lost)", "qEffAnimActivate"};
const Calls kEndStraightToDebrief = {"CWeather_Enable(0)", "StopPlayingSounds", "GoToDebrief"};

class MissionEnd : public ::testing::TestWithParam<EndCase> {
 protected:
  void SetUp() override {
    // The call table is global, so the original is kept and put back in TearDown for the tests
    // that follow.
    saved_ = mission_calls;
    MissionCalls& calls = mission_calls;
    CALL_RECORDER_FIELD(calls, MissionCalls, CWeather_Enable);
    CALL_RECORDER_FIELD(calls, MissionCalls, qEffAnimFind);
    CALL_RECORDER_FIELD(calls, MissionCalls, qEffAnimActivate);
    CALL_RECORDER_FIELD(calls, MissionCalls, StopPlayingSounds);
    CALL_RECORDER_FIELD(calls, MissionCalls, GoToDebrief);
    CALL_RECORDER_FIELD(calls, MissionCalls, ShowAfterAction);
    rec::clear();
    g_mission = CMission{};
    g_mission.file_values.win_anim = "won";
    g_mission.file_values.loss_anim = "lost";
    g_player_vehicle = &player_;
  }
  void TearDown() override {
    mission_calls = saved_;
    g_mission = CMission{};
    g_player_vehicle = nullptr;
  }

  CVehicle player_{};
  MissionCalls saved_{};
};

TEST_P(MissionEnd, TheEndAnimationOrTheDebrief) {
  const EndCase& c = GetParam();
  g_mission.won = c.won;
  g_mission.lost = !c.won;
  g_mission.file_values.loss_anim_on_runway = c.loss_anim_on_runway;
  player_.surface_class = c.surface;
  player_.fake_dynamics = c.fake_dynamics;
  // The animation is found in each case; whether it starts is the case's choice, and a failed
  // start must fall through to the debrief.
  rec::answer = {{"qEffAnimFind", 1}, {"qEffAnimActivate", c.anim_starts ? 1 : 0}};
  g_mission.PlayDebrief();
  EXPECT_EQ(rec::calls, c.calls);
  // While the animation runs, each frame only keeps the weather off: its
  // last event opens the debrief.
  if (c.anim_starts && c.calls.size() == kEndAnimated.size()) {
    rec::calls.clear();
    // The second call stands for the next frame: it must neither start the animation again nor
    // open the debrief.
    g_mission.PlayDebrief();
    EXPECT_EQ(rec::calls, Calls{"CWeather_Enable(0)"});
  }
}

INSTANTIATE_TEST_SUITE_P(
    Endings, MissionEnd,
    ::testing::Values(
        EndCase{"WonPlaysTheWinAnimation", 1, SURFACE_NONE, 0, 0, true,
                {"CWeather_Enable(0)", "StopPlayingSounds", "qEffAnimFind(won)", "qEffAnimActivate"}},
        EndCase{"LostInTheAirPlaysTheLossAnimation", 0, SURFACE_NONE, 0, 0, true, kEndAnimated},
        EndCase{"LostOnTheDeckPlaysTheLossAnimation", 0, SURFACE_DECK, 0, 0, true, kEndAnimated},
        EndCase{"LostOnAnAirstripGoesStraightToTheDebrief", 0, SURFACE_AIRSTRIP, 0, 0, true, kEndStraightToDebrief},
        EndCase{"LostOnAnAirstripWithTheKeyAnimates", 0, SURFACE_AIRSTRIP, 1, 0, true, kEndAnimated},
        EndCase{"LostOnAnAirstripOnFakeDynamicsAnimates", 0, SURFACE_AIRSTRIP, 0, 1, true, kEndAnimated},
        EndCase{"AnAnimationThatDoesNotStartOpensTheDebrief", 0, SURFACE_NONE, 0, 0, false,
                {"CWeather_Enable(0)", "StopPlayingSounds", "qEffAnimFind(lost)", "qEffAnimActivate", "GoToDebrief"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MissionEnd, NothingHappensWhileTheEndDelayRuns) {
  g_mission.won = 1;
  // With time left on the delay, not even the weather is touched.
  g_mission.end_delay = 0.5f;
  g_mission.PlayDebrief();
  EXPECT_TRUE(rec::calls.empty());
}

TEST_F(MissionEnd, AMissionWithoutAnAnimationOpensTheDebriefAtOnce) {
  g_mission.won = 1;
  // With an empty name no animation is looked up at all, so the calls equal those of the airstrip
  // case.
  g_mission.file_values.win_anim.clear();
  g_mission.PlayDebrief();
  EXPECT_EQ(rec::calls, kEndStraightToDebrief);
}

// The end animation's last event takes the same last step as the road: in a
// network game the after-action page, never the single player's debrief.
TEST_F(MissionEnd, TheLastStepIsTheAfterActionPageInANetworkGame) {
  qAppAddSetting("Network", QSETTING_INT, 4, QSETTING_TRANSIENT);
  for (const int network : {0, 1}) {
    SetNetwork(network);
    rec::clear();
    // First the last step by itself, as the animation's end takes it, then below the same step
    // reached through PlayDebrief.
    CMission::ShowDebrief();
    EXPECT_EQ(rec::calls, Calls{network ? "ShowAfterAction" : "GoToDebrief"});
    g_mission.won = 1;
    g_mission.file_values.win_anim.clear();
    rec::clear();
    g_mission.PlayDebrief();
    // Only the last call is compared, since the weather and sound calls come before it.
    EXPECT_EQ(rec::calls.back(), network ? "ShowAfterAction" : "GoToDebrief");
  }
  qAppFreeSettings();
}

}  // namespace
