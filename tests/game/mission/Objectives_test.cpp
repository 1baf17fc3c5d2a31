// The objectives on trees compiled in memory, with the frame time, the
// nodes' activity and the vehicle list set by each test: completion order,
// the decision, the countdown's expiry, the links and timers, the faults of
// numbers out of range, travellers, empty group views and wrong value types,
// the inactive lists' node table, the window camera's view of a marker, and
// the first demo mission's file as the program's archive holds it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include <list>
#include <string>
#include <utility>
#include <vector>

#include "game/hud/CHud.h"
#include "game/hud/CHudMarkers.h"
#include "game/hud/CHudObjListPage.h"
#include "game/hud/CHudObjectives.h"
#include "game/hud/HudLayout.h"
#include "game/hud/Hud.h"
#include "game/mission/Mission.h"
#include "game/mission/MissionTimer.h"
#include "game/world/World.h"
#include "qClass/kwCamera.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qError/qError.h"
#include "qMath/qMath.h"
#include "qReader/qRdr.h"
#include "qUtil/qLoc.h"
#include "qUtil/qUtlList.h"
#include "qUtil/qUtlTimer.h"
#include "tools/qrd/qrd_text.h"

namespace {

class ObjectivesTest : public ::testing::Test {
 protected:
  // Sets the mission's globals by hand, as no mission is loaded here. A null check function leaves
  // the decision to the objectives, and the empty front end means no options are applied. The
  // frame time goes back to 0.1 s because some tests change it.
  void SetUp() override {
    qListPoolInit(256);
    kwSetSaveEnable(0);
    kwSetNodeArraySize(64);
    ASSERT_EQ(kwNodeArrayInit(), 0);
    g_mission.theatre = 1;
    g_mission.mission = 1;
    g_mission.ended = g_mission.won = g_mission.lost = 0;
    g_mission.mission_clock = 0;
    g_mission.check_function = nullptr;
    g_game_setup_front_end = {};
    qutl_frame_time = 0.1f;
  }
  // The vehicles leave the global list before the fixture destroys them, and the objectives are
  // freed while the nodes still exist.
  void TearDown() override {
    g_mission.FreeObjectives();
    for (CVehicle& v : vehicles) VehicleListRemove(&v);
    g_player_vehicle = nullptr;
    kwNodeArrayShutdown();
  }

  // Takes the text through the whole route, from compiler to binary reader to the mission, and
  // returns the mission's result: 0 when read, -1 for a wrong value type. It uses EXPECT because
  // an ASSERT cannot stand in a function that returns a value.
  int Read(const std::string& text) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(qrdCompile(text, "objectives.qrd", &bytes, &error)) << error;
    QRdrNode tree{};
    EXPECT_GT(qRdrRead(bytes, &tree), 0);
    const int result = g_mission.ReadObjectivesTree(&tree, "objectives.qrd");
    // The tree is freed right after the read, so whatever the mission keeps must not point into
    // it.
    qRdrFreeNode(&tree);
    return result;
  }
  Node* MakeNode(const char* name, bool active = true, Node* parent = nullptr) {
    Node* n = kwObject3DNew();
    kwNodeSetDescription(n, name);
    kwNodeSetActive(n, active ? 1 : 0);
    if (parent) kwNodeAddChild(parent, n);
    return n;
  }
  CVehicle* AddVehicle(int group, Vec3 position, int state = VEHICLE_AI) {
    CVehicle& v = vehicles.emplace_back();
    // The new vehicle is already counted, so ids start at 1 and do not clash with -1, which means
    // no vehicle.
    v.id = static_cast<int32_t>(vehicles.size());
    v.group = group;
    v.position = position;
    v.state = state;
    VehicleListAppend(&v);
    return &v;
  }
  // Frames until the mission ends or the count runs out; the frames run.
  int RunFrames(int count) {
    // Counts only the frames that did not end the mission. It returns 0 if the first frame ends
    // it, and the full count if none does.
    int k = 0;
    while (k < count && !g_mission.UpdateObjectives()) ++k;
    return k;
  }
  // Takes an index from 0, while the file numbers objectives from 1, so OBJECTIVE1 is Obj(0).
  // Index 24 is the spare slot behind the 24 usable ones.
  const CObjective& Obj(int index) { return g_mission.objectives[index]; }

  // A std::list keeps its elements in place as it grows. The vehicle list and the tests hold
  // pointers to these vehicles, which a std::vector would break when it reallocates.
  std::list<CVehicle> vehicles;
};

// Each objective completes once its node "a", "b" or "c" is inactive.
std::string nodeObjectives(const std::string& first, const std::string& second) {
  // The two arguments go in ahead of the condition, so a caller can add key words such as PRIMARY
  // WON. Both objectives are invisible and need no further texts.
  return "{ OBJECTIVE1 { \"one\" INVISIBLE " + first + " INACTIVE1 { a } }\n" + "  OBJECTIVE2 { \"two\" INVISIBLE " +
         second + " INACTIVE1 { b } } }";
}

TEST_F(ObjectivesTest, TwoConditionsInOneFrameCompleteInConsecutiveFramesLowerIndexFirst) {
  MakeNode("a", false);
  MakeNode("b", false);
  ASSERT_EQ(Read(nodeObjectives("", "")), 0);
  ASSERT_EQ(g_mission.objective_count, 2);
  // Both conditions already hold, yet a frame completes only one objective. The first frame takes
  // index 0 and the second takes index 1.
  EXPECT_EQ(g_mission.UpdateObjectives(), 0);
  EXPECT_TRUE(Obj(0).completed);
  EXPECT_FALSE(Obj(1).completed);
  EXPECT_EQ(g_mission.UpdateObjectives(), 0);
  EXPECT_TRUE(Obj(1).completed);
  EXPECT_EQ(Obj(1).state, OBJ_DONE);
}

struct DecisionCase {
  const char* name;
  bool won_node_gone, lost_node_gone;
  int won, lost;
};

class DecisionTest : public ObjectivesTest, public ::testing::WithParamInterface<DecisionCase> {};

TEST_P(DecisionTest, TheWonAndTheLostPrimaryDecideAlone) {
  const DecisionCase& c = GetParam();
  // A node that is gone is made inactive from the start, so its objective completes in the very
  // first frame.
  MakeNode("a", !c.won_node_gone);
  MakeNode("b", !c.lost_node_gone);
  ASSERT_EQ(Read(nodeObjectives("PRIMARY WON", "PRIMARY LOST")), 0);
  const int frames = RunFrames(5);
  EXPECT_EQ(g_mission.IsWon(), c.won);
  EXPECT_EQ(g_mission.IsLost(), c.lost);
  EXPECT_EQ(g_mission.IsEnded(), c.won || c.lost);
  if (c.won || c.lost) {
    EXPECT_EQ(frames, 0);  // the deciding frame itself ends it
    EXPECT_EQ(g_mission.mission_title, c.lost ? 16405 : 16406);
    EXPECT_FALSE(g_mission_timer.IsRunning());
  }
  // Completing the lost primary ends the mission but does not count as a primary done.
  EXPECT_EQ(g_mission.primary_done, c.won);
}

INSTANTIATE_TEST_SUITE_P(Cases, DecisionTest,
                         ::testing::Values(DecisionCase{"won", true, false, 1, 0},
                                           DecisionCase{"lost", false, true, 0, 1},
                                           DecisionCase{"neither", false, false, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ObjectivesTest, CountdownExpiryEndsTheMissionWithoutTheWonFlagOnlyAboveMinusOne) {
  ASSERT_EQ(Read("{ MISSION_TIMER 1 OBJECTIVE1 { \"one\" INVISIBLE PRIMARY WON } }"), 0);
  EXPECT_FLOAT_EQ(g_mission_timer.GetRemaining(), 1.0f);
  g_mission_timer.Start();
  const int messages = HudGetFlightReadout().message_count;
  // The time left goes from 1 to 0.4 and then to -0.2. The second frame is past zero but above -1,
  // so it ends the mission, without a win and with two new messages.
  qutl_frame_time = 0.6f;
  EXPECT_EQ(g_mission.UpdateObjectives(), 0);
  EXPECT_EQ(g_mission.UpdateObjectives(), 1);
  EXPECT_TRUE(g_mission.IsEnded());
  EXPECT_FALSE(g_mission.IsWon());
  EXPECT_FALSE(g_mission_timer.IsRunning());
  EXPECT_EQ(HudGetFlightReadout().message_count, messages + 2);
  EXPECT_FLOAT_EQ(HudGetFlightReadout().last_seconds, 5.0f);

  // Time that ran out by more than a second at the check ends nothing.
  ASSERT_EQ(Read("{ MISSION_TIMER 1 }"), 0);
  // The first part left the mission ended, so the flag is cleared by hand. One frame of 2.5 s then
  // takes the time from 1 to -1.5, below the limit of -1, and the mission goes on.
  g_mission.ended = 0;
  g_mission_timer.Start();
  qutl_frame_time = 2.5f;
  EXPECT_EQ(g_mission.UpdateObjectives(), 0);
  EXPECT_FALSE(g_mission.IsEnded());
}

TEST_F(ObjectivesTest, InstantWinOnASecondaryWinsAndCountsAsPrimary) {
  MakeNode("a", false);
  MakeNode("b", true);
  ASSERT_EQ(Read(nodeObjectives("INSTANTWIN", "PRIMARY WON")), 0);
  // The first objective is not primary and the winning primary is still open, yet its INSTANTWIN
  // ends the mission in the same frame and is counted under the primaries.
  EXPECT_EQ(g_mission.UpdateObjectives(), 1);
  EXPECT_TRUE(g_mission.IsWon());
  EXPECT_EQ(g_mission.primary_done, 1);
  EXPECT_EQ(g_mission.secondary_done, 0);
}

TEST_F(ObjectivesTest, WakeObjectiveOnAnAllCompletedListWakesNothing) {
  ASSERT_EQ(Read("{ OBJECTIVE1 { \"a\" INVISIBLE BEGIN_DORMANT { -1 } } OBJECTIVE2 { \"b\" INVISIBLE } }"), 0);
  g_mission.objectives[0].completed = g_mission.objectives[1].completed = true;
  // The list holds indices from 0, not the file's numbers, and -1 fills the unused places.
  const int32_t list[kWakeListSize] = {0, 1, -1, -1, -1, -1};
  EXPECT_EQ(g_mission.WakeObjective(list), -1);
  EXPECT_EQ(Obj(0).state, OBJ_DORMANT);
  // Index 0 is still completed and is passed over. Index 1 is done but not completed, so it is the
  // one woken, and its index is returned.
  g_mission.objectives[1].completed = false;
  g_mission.objectives[1].state = OBJ_DONE;
  EXPECT_EQ(g_mission.WakeObjective(list), 1);
  EXPECT_EQ(Obj(1).state, OBJ_AWAKE);
}

TEST_F(ObjectivesTest, ThirtySectionsKeepTwentyFour) {
  std::string text = "{";
  for (int n = 1; n <= 30; ++n) text += " OBJECTIVE" + std::to_string(n) + " { \"x\" INVISIBLE }";
  const int reports = qErrReportCount();
  ASSERT_EQ(Read(text + " }"), 0);
  // Sections past the 24th are dropped with a report, and the read still succeeds. Slot 23 holds
  // number 24, and the spare slot after it stays empty.
  EXPECT_EQ(g_mission.objective_count, 24);
  EXPECT_EQ(Obj(23).number, 24);
  EXPECT_EQ(Obj(24).number, 0);
  EXPECT_GT(qErrReportCount(), reports);
}

TEST_F(ObjectivesTest, BeginDormantWakesNapsWakesAgainAndEnds) {
  // Wake at 2 s, nap after 3 s awake for 1 s, end at 10 s; its naps and its
  // end wake objective 2.
  ASSERT_EQ(Read("{ OBJECTIVE1 { \"a\" INVISIBLE BEGIN_DORMANT { 2.0 3.0 1.0 10.0 } WAKE_OBJECTIVE_WHEN_I_SLEEP { 2 } }"
                 "  OBJECTIVE2 { \"b\" INVISIBLE BEGIN_DORMANT { -1 } } }"),
            0);
  // Whole seconds make the timeline readable. Objective 1 shows awake at 2, naps 3 s later at 5,
  // is awake at 6, naps again at 9 and is done at 10. Its first nap, at 5, wakes objective 2,
  // which would otherwise sleep on because of its -1.
  qutl_frame_time = 1.0f;
  struct Step {
    float clock;
    ObjectiveState state, other;
  };
  // The clock after each frame; the timers ran against the clock before it.
  const Step steps[] = {{1, OBJ_DORMANT, OBJ_DORMANT}, {2, OBJ_AWAKE, OBJ_DORMANT}, {3, OBJ_AWAKE, OBJ_DORMANT},
                        {4, OBJ_AWAKE, OBJ_DORMANT},   {5, OBJ_NAPPING, OBJ_AWAKE},   {6, OBJ_AWAKE, OBJ_AWAKE},
                        {7, OBJ_AWAKE, OBJ_AWAKE},     {8, OBJ_AWAKE, OBJ_AWAKE},     {9, OBJ_NAPPING, OBJ_AWAKE},
                        {10, OBJ_DONE, OBJ_AWAKE},     {11, OBJ_DONE, OBJ_AWAKE}};
  for (const Step& s : steps) {
    g_mission.UpdateObjectives();
    EXPECT_FLOAT_EQ(g_mission.mission_clock, s.clock);
    EXPECT_EQ(Obj(0).state, s.state) << "at " << s.clock;
    EXPECT_EQ(Obj(1).state, s.other) << "at " << s.clock;
  }
  // Running out of its time makes the objective done, which is not the same as completed.
  EXPECT_FALSE(Obj(0).completed);
}

TEST_F(ObjectivesTest, NapOnCompletionRearmsTheNappedObjective) {
  // Node "a" stays active at first, so that objective 1 completes alone and is already done when
  // objective 2 puts it to sleep.
  Node* a = MakeNode("a", true);
  MakeNode("b", false);
  ASSERT_EQ(Read("{ OBJECTIVE1 { \"one\" INVISIBLE INACTIVE1 { b } }"
                 "  OBJECTIVE2 { \"two\" INVISIBLE INACTIVE1 { a } NAP_OBJECTIVE_WHEN_I_COMPLETE { 1 0.5 } } }"),
            0);
  g_mission.UpdateObjectives();
  ASSERT_TRUE(Obj(0).completed);
  kwNodeSetActive(a, 0);
  g_mission.UpdateObjectives();
  ASSERT_TRUE(Obj(1).completed);
  // The nap also takes back the completion, otherwise the objective could not complete a second
  // time.
  EXPECT_EQ(Obj(0).state, OBJ_NAPPING);
  EXPECT_FALSE(Obj(0).completed);
  EXPECT_FLOAT_EQ(Obj(0).nap_length, 0.5f);
  // After one frame 0.3 s of the 0.5 s have passed and it still naps. The second frame makes 0.6
  // s, and waking and completing happen in that same frame.
  qutl_frame_time = 0.3f;
  g_mission.UpdateObjectives();
  EXPECT_EQ(Obj(0).state, OBJ_NAPPING);
  // Awake again after 0.6 s, and "b" still gone: it completes a second time.
  g_mission.UpdateObjectives();
  EXPECT_TRUE(Obj(0).completed);
  EXPECT_EQ(Obj(0).state, OBJ_DONE);
}

struct RangeCase {
  const char* name;
  const char* link;
};

class OutOfRangeTest : public ObjectivesTest, public ::testing::WithParamInterface<RangeCase> {};

// Each case pairs a bad number with a valid link to objective 2. The bad one has to be reported
// and dropped, and the valid one has to work, which shows when objective 1 completes and wakes
// objective 2.
TEST_P(OutOfRangeTest, AnObjectiveNumberOutsideTheListIsReportedAndIgnored) {
  MakeNode("a", false);
  const int reports = qErrReportCount();
  ASSERT_EQ(Read(std::string("{ OBJECTIVE1 { \"one\" INVISIBLE INACTIVE1 { a } ") + GetParam().link +
                 " }  OBJECTIVE2 { \"two\" INVISIBLE BEGIN_DORMANT { -1 } } }"),
            0);
  EXPECT_GT(qErrReportCount(), reports);
  // A reference to the live objective, so the check after the update sees the new state.
  const CObjective& o = Obj(0);
  EXPECT_EQ(o.tick_depends_on, -1);
  EXPECT_EQ(o.sleep_on_complete, -1);
  EXPECT_EQ(o.nap_on_complete, -1);
  EXPECT_EQ(o.make_primary, -1);
  EXPECT_EQ(o.hide_obj, -1);
  EXPECT_EQ(o.wake_on_complete[0], 1);  // the valid number of a list stays
  g_mission.UpdateObjectives();
  EXPECT_TRUE(o.completed);
  EXPECT_EQ(Obj(1).state, OBJ_AWAKE);
  EXPECT_EQ(Obj(24).number, 0);  // the spare slot was never touched
}

// The file counts from 1, so 0 and -1 are as wrong as 99. The limit is the number of objectives
// read, not the size of the array: 3 would fit the array but is refused, since this text has only
// two. Number 25 would be index 24, the spare slot.
INSTANTIATE_TEST_SUITE_P(Keys, OutOfRangeTest,
                         ::testing::Values(RangeCase{"wake", "WAKE_OBJECTIVE { 25 2 0 }"},
                                           RangeCase{"tick", "TICK_DEPENDS_ON_OBJ 3 WAKE_OBJECTIVE { 2 }"},
                                           RangeCase{"sleep", "SLEEP_OBJECTIVE_WHEN_I_COMPLETE 26 WAKE_OBJECTIVE { 2 }"},
                                           RangeCase{"nap", "NAP_OBJECTIVE_WHEN_I_COMPLETE { -1 2.0 } WAKE_OBJECTIVE { 2 }"},
                                           RangeCase{"primary", "MAKE_PRIMARY 0 WAKE_OBJECTIVE { 2 }"},
                                           RangeCase{"hide", "HIDE_OBJ 99 WAKE_OBJECTIVE { 2 }"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ObjectivesTest, ATravellerOfAGroupCountsOnce) {
  // Two vehicles of group 2 must leave 10 units round the origin.
  ASSERT_EQ(Read("{ OBJECTIVE1 { \"one\" INVISIBLE TRAVELERS { 2 { 0.0 0.0 0.0 } 10.0 2 } } }"), 0);
  // This vehicle is 50 units out and has left the circle. The second one, 1 unit out, has not, and
  // the one of group 3 does not count although it is 80 units away.
  AddVehicle(2, {50, 0, 0});
  CVehicle* second = AddVehicle(2, {1, 0, 0});
  AddVehicle(3, {80, 0, 0});  // another group
  // Five frames see the same vehicle outside, and arrived must still be 1. If each frame counted
  // it again, the two travellers needed would be reached by one vehicle alone.
  for (int k = 0; k < 5; ++k) g_mission.UpdateObjectives();
  EXPECT_FALSE(Obj(0).completed);
  EXPECT_EQ(Obj(0).arrived, 1);
  // At 30 units the second vehicle is outside the radius of 10 too, which makes two and completes
  // the objective.
  second->position = {0, 0, 30};
  g_mission.UpdateObjectives();
  EXPECT_TRUE(Obj(0).completed);
}

TEST_F(ObjectivesTest, AnEmptyGroupViewIsSkippedAndTheLaterObjectivesGoOn) {
  MakeNode("b", false);
  ASSERT_EQ(Read("{ OBJECTIVE1 { \"img\" \"\" \"\" \"\" VIEW_VEH_GROUP 5 }"
                 "  OBJECTIVE2 { \"two\" INVISIBLE INACTIVE1 { b } } }"),
            0);
  ASSERT_TRUE(Obj(0).has_view);
  // Group 5 has no vehicle yet. The view has to be passed over without leaving the loop, or
  // objective 2 would not complete in this frame.
  EXPECT_EQ(g_mission.UpdateObjectives(), 0);
  EXPECT_TRUE(Obj(1).completed);
  EXPECT_EQ(Obj(0).view_vehicle_id, -1);
  // The group is looked up anew in each frame, so a vehicle that appears later is taken as the
  // view.
  CVehicle* v = AddVehicle(5, {0, 0, 0});
  g_mission.UpdateObjectives();
  EXPECT_EQ(Obj(0).view_vehicle_id, v->id);
}

struct WrongTypeCase {
  const char* name;
  const char* text;
};

class WrongTypeTest : public ObjectivesTest, public ::testing::WithParamInterface<WrongTypeCase> {};

TEST_P(WrongTypeTest, AValueOfTheWrongTypeFailsTheReadAndKeepsNothing) {
  const std::string good = "PLAYER_LIVES 4 RESTORE_ANIMS { x } OBJECTIVE1 { \"one\" INVISIBLE PRIMARY WON } ";
  // A good read comes first, so that there is a timer, an objective, lives and animations which
  // the failed read must clear.
  ASSERT_EQ(Read("{ MISSION_TIMER 50 " + good + "}"), 0);
  ASSERT_EQ(g_mission.objective_count, 1);
  // The wrong value comes first, where the lookup finds it.
  EXPECT_EQ(Read(std::string("{ ") + GetParam().text + " " + good + "}"), -1);
  EXPECT_EQ(g_mission.objective_count, 0);
  // The loop covers the whole array and not just the count, so an old objective left in a slot
  // would be found.
  for (const CObjective& o : g_mission.objectives) EXPECT_EQ(o.number, 0);
  EXPECT_EQ(g_mission.player_lives, 1);
  EXPECT_TRUE(g_mission.restore_anims.empty());
  EXPECT_FLOAT_EQ(g_mission_timer.GetRemaining(), 0.0f);  // the options' (no limit)
  // An update after a failed read has no objectives to go through, and it must not end the
  // mission.
  EXPECT_EQ(g_mission.UpdateObjectives(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, WrongTypeTest,
    ::testing::Values(WrongTypeCase{"timer", "MISSION_TIMER { soon }"},
                      WrongTypeCase{"travelers", "OBJECTIVE2 { \"t\" INVISIBLE TRAVELERS { 1 { 0.0 x 0.0 } 5.0 } }"},
                      WrongTypeCase{"reset", "OBJECTIVE2 { \"t\" INVISIBLE RESET_TIMER later }"},
                      WrongTypeCase{"dormant", "OBJECTIVE2 { \"t\" INVISIBLE BEGIN_DORMANT { 1.0 two } }"},
                      WrongTypeCase{"nap", "OBJECTIVE2 { \"t\" INVISIBLE NAP_OBJECTIVE_WHEN_I_COMPLETE { 1 long } }"},
                      WrongTypeCase{"view", "OBJECTIVE2 { \"t\" INVISIBLE VIEW_FROM_DELTA { 1.0 up 2.0 } }"},
                      WrongTypeCase{"adjust", "OBJECTIVE2 { \"t\" INVISIBLE ADJUST_TIMER_WHEN_I_COMPLETE { SET x } }"}),
    [](const auto& info) { return std::string(info.param.name); });

// The other keys keep the read going: a float counts by its whole part, any
// other value and a marker without its position are left out.
TEST_F(ObjectivesTest, OtherKeysOfTheWrongTypeAreLeftOutAndTheReadGoesOn) {
  // The 3.0 lives count as 3, and MAKE_PRIMARY 2.0 becomes index 1. The word given to USE_FURY is
  // left out and the value stays 0. MARKER0 has no position and is dropped, so MARKER1 is the
  // first entry.
  ASSERT_EQ(Read("{ PLAYER_LIVES 3.0 PLAYER_LOADOUT 0.0 USE_FURY fury MARKER0 { DESC \"no place\" } "
                 "MARKER1 { DESC \"here\" POS { 1.0 2.0 3.0 } } "
                 "OBJECTIVE1 { \"one\" INVISIBLE MAKE_PRIMARY 2.0 } OBJECTIVE2 { \"two\" INVISIBLE WON } }"),
            0);
  EXPECT_EQ(g_mission.objective_count, 2);
  EXPECT_EQ(g_mission.player_lives, 3);
  EXPECT_EQ(g_mission.file_values.player_loadout, 0);
  EXPECT_EQ(g_mission.file_values.use_fury, 0);
  ASSERT_EQ(g_mission.file_values.markers.size(), 1u);
  EXPECT_FLOAT_EQ(g_mission.file_values.markers[0].position.y, 2.0f);
  EXPECT_EQ(Obj(0).make_primary, 1);
}

TEST_F(ObjectivesTest, TextsOfTheFileAreShownAsTheyStand) {
  MakeNode("a", false);
  // The last of the four texts is shown on completion. The percent signs must arrive unchanged:
  // used as a printf format, %s and %n would read and write memory through arguments that are not
  // there.
  ASSERT_EQ(Read("{ OBJECTIVE1 { \"img\" \"%s\" \"%n\" \"%s%n%x done\" INACTIVE1 { a } } }"), 0);
  g_mission.UpdateObjectives();
  ASSERT_TRUE(Obj(0).completed);
  EXPECT_STREQ(HudGetFlightReadout().last_text, "%s%n%x done");
  EXPECT_FLOAT_EQ(HudGetFlightReadout().last_seconds, 3.0f);
}

TEST_F(ObjectivesTest, TextsAreCollapsed) {
  // Newlines at the start vanish and the others become a space. A space already next to a newline
  // does not give a second one.
  EXPECT_EQ(CollapseObjectiveText("\n\nFly\nhome \nnow\n done"), "Fly home now done");
}

TEST_F(ObjectivesTest, EveryReadResetsAndRefillsTheOptions) {
  // The front end is a set of function pointers, filled here with lambdas that capture nothing.
  // The options set the skill, and the instant action part sets a limit of 120 seconds.
  g_game_setup_front_end.apply_options = [](CGameSetup* s) { s->skill = 2; };
  g_game_setup_front_end.apply_instant_action = [](CGameSetup* s) {
    s->no_time_limit = 0;
    s->time_limit = 120;
  };
  // A value left from an earlier setup. The read has to reset the setup before the options are
  // applied, or this 1 would stay.
  g_mission.game_setup.unlimited_fuel = 1;
  ASSERT_EQ(Read("{}"), 0);
  EXPECT_EQ(g_mission.game_setup.skill, 2);
  EXPECT_EQ(g_mission.game_setup.unlimited_fuel, 0);
  EXPECT_FLOAT_EQ(g_mission_timer.GetRemaining(), 0.0f);
  // Mission 99 is the instant action, and only there does its limit of 120 seconds apply. For
  // mission 1 the same front end left the timer at 0.
  g_mission.mission = 99;
  ASSERT_EQ(Read("{}"), 0);
  EXPECT_FLOAT_EQ(g_mission_timer.GetRemaining(), 120.0f);
  // The timer of the file comes after the options and replaces their 120 with 30, this time with
  // no-loss.
  ASSERT_EQ(Read("{ MISSION_TIMER { 30 NOLOSS } }"), 0);
  EXPECT_FLOAT_EQ(g_mission_timer.GetRemaining(), 30.0f);
  EXPECT_EQ(g_mission_timer.no_loss, 1);
  // A missing file: reported, no objectives, the options' countdown.
  const int reports = qErrReportCount();
  // A missing file returns 1, unlike the -1 of a wrong value type. It leaves one life and no
  // objectives.
  EXPECT_EQ(g_mission.ReadObjectives("missing.qrd"), 1);
  EXPECT_GT(qErrReportCount(), reports);
  EXPECT_EQ(g_mission.objective_count, 0);
  EXPECT_EQ(g_mission.player_lives, 1);
  EXPECT_FLOAT_EQ(g_mission_timer.GetRemaining(), 120.0f);
}

TEST_F(ObjectivesTest, ResumeAfterAWinReleasesTheWinningPrimaries) {
  MakeNode("a", false);
  MakeNode("b", true);
  ASSERT_EQ(Read(nodeObjectives("PRIMARY WON", "PRIMARY LOST")), 0);
  ASSERT_EQ(g_mission.UpdateObjectives(), 1);
  // The completed winning objective loses its primary mark, so it cannot decide the mission again.
  // The losing one keeps its mark and can still end the resumed mission.
  g_mission.ResumeAfterEnd();
  EXPECT_FALSE(g_mission.IsEnded());
  EXPECT_FALSE(Obj(0).primary);
  EXPECT_TRUE(Obj(1).primary);
  EXPECT_EQ(g_mission.UpdateObjectives(), 0);  // no decision without a completion
}

TEST_F(ObjectivesTest, TheObjectiveViewCyclesOverTheAwakeVisibleUnfinishedViews) {
  ASSERT_EQ(Read("{ OBJECTIVE1 { \"i\" \"\" \"\" \"\" VIEW_OBJ_POS { 10.0 0.0 0.0 } }"
                 "  OBJECTIVE2 { \"hidden\" INVISIBLE VIEW_OBJ_POS { 0.0 0.0 0.0 } }"
                 "  OBJECTIVE3 { \"i\" \"\" \"\" \"\" VIEW_OBJ_POS { 0.0 5.0 0.0 }"
                 "    VIEW_FROM_POS { 1.0 2.0 3.0 0.0 90.0 0.0 } }"
                 "  OBJECTIVE4 { \"i\" \"\" \"\" \"\" VIEW_OBJ_POS { 0.0 5.0 0.0 } BEGIN_DORMANT { -1 } } }"),
            0);
  // Only objectives 1 and 3 count: the second is invisible and the fourth is dormant.
  EXPECT_EQ(g_mission.CountVisibleObjectives(), 2);
  int placed = 0;
  Vec3 at{}, angles{};
  EXPECT_EQ(g_mission.SelectObjectiveView(0, 0, nullptr, &placed, &at, &angles), 0);
  EXPECT_EQ(placed, 1);
  EXPECT_FLOAT_EQ(at.y, 20.0f);  // 20 above and 20 along z when the file gives no camera
  EXPECT_FLOAT_EQ(at.z, 20.0f);
  // One step on from index 0 passes over the invisible index 1 and gives index 2. Its view has its
  // own camera, whose angles stand in degrees in the file and come out in radians, so 90 becomes
  // pi/2.
  EXPECT_EQ(g_mission.SelectObjectiveView(0, 1, nullptr, &placed, &at, &angles), 2);
  EXPECT_FLOAT_EQ(at.x, 1.0f);
  EXPECT_NEAR(angles.y, kQMthPi / 2, 1e-5f);
  EXPECT_EQ(g_mission.SelectObjectiveView(2, 1, nullptr, &placed, &at, &angles), 0);  // round past the last
  // 1002 without a step gives index 2, and the position and angles may be null when the caller
  // does not need them.
  EXPECT_EQ(g_mission.SelectObjectiveView(1002, 0, nullptr, &placed, nullptr, nullptr), 2);
  // With both views completed nothing is left to show. The result is -1, and the remembered view
  // is cleared as well.
  g_mission.objectives[0].completed = g_mission.objectives[2].completed = true;
  EXPECT_EQ(g_mission.SelectObjectiveView(0, 0, nullptr, &placed, &at, &angles), -1);
  EXPECT_EQ(g_mission.viewed_objective, -1);
}

TEST_F(ObjectivesTest, TheInactiveListsRecordTheirNodesUnderTheirObjectivesIndex) {
  // The table is a global shared with the HUD, so it is emptied before the test. It is emptied
  // again at the end, so that no pointer to this test's nodes stays behind.
  g_hud_objective_nodes = {};
  Node* a = MakeNode("a");
  Node* b = MakeNode("b");
  Node* c = MakeNode("c");
  ASSERT_EQ(Read("{ OBJECTIVE1 { \"one\" INVISIBLE INACTIVE1 { a } INACTIVE2 { missing } INACTIVE3 { b } }"
                 "  OBJECTIVE2 { \"two\" INVISIBLE INACTIVE1 { c } } }"),
            0);
  EXPECT_EQ(g_hud_objective_nodes.slots[0][0], a);
  EXPECT_EQ(g_hud_objective_nodes.slots[0][1], b) << "a node not found takes no slot";
  EXPECT_EQ(g_hud_objective_nodes.slots[1][0], c);
  EXPECT_EQ(g_hud_objective_nodes.last_objective, 1);
  g_hud_objective_nodes = {};
}

// The window camera on a marker: the caption for its first seconds, then
// the label, in the inset; the camera at the marker's viewpoint, zoomed so
// that a marker with a target fills the view.
TEST_F(ObjectivesTest, TheWindowCameraShowsAMarkerFromItsViewpointWithItsCaptionThenItsLabel) {
  // The caption is written to the inset of the current view, which exists only once the HUD is set
  // up.
  HudInit(nullptr, nullptr, nullptr);
  ASSERT_NE(HudInstance().current_view, nullptr);
  // Points at the inset's own buffer, so the same pointer shows the new text after each call
  // below.
  const char* inset = HudInstance().current_view->GetInset()->text_buffer;
  Node* camera = kwCameraNew();
  const float hfov = 0.8f;
  kwCameraSetFOV(camera, hfov, 0.6f);
  CHudMarker m;
  m.label = "PRI Bunker";
  m.description = "Destroy the bunker";
  m.caption_time = 8;
  m.view_from = {0, 10, 0};
  m.view_angles = {0.1f, 0.2f, 0};
  m.position = {0, 10, -100};
  m.radius = 2;
  // Each call takes one frame from the caption time. The first leaves 8 - 5 = 3 seconds and shows
  // the description, the second takes it below zero and the label follows.
  qutl_frame_time = 5;
  ApplyObjectiveCameraView(&m, 0, camera);
  EXPECT_STREQ(inset, "Destroy the bunker");
  float x = 0, y = 0, z = 0, zoom = 0, v = 0, lod = 0;
  kwCameraGetTranslate(camera, &x, &y, &z);
  EXPECT_FLOAT_EQ(y, 10);
  kwCameraGetRotate(camera, &x, &y, &z);
  EXPECT_FLOAT_EQ(y, 0.2f);
  kwCameraGetZoom(camera, &zoom, &v);
  EXPECT_FLOAT_EQ(zoom, 1) << "no target: the zoom is left alone";
  ApplyObjectiveCameraView(&m, 0, camera);
  EXPECT_STREQ(inset, "PRI Bunker") << "the caption's time has run out";
  m.description.clear();
  m.caption_time = 8;
  ApplyObjectiveCameraView(&m, 0, camera);
  EXPECT_STREQ(inset, "PRI Bunker") << "without a description the label stands in";

  // The object's size is the radius with the fixed-zoom flag, else the
  // radius times (2 - zoom); its angle from 100 units gives the zoom.
  m.target_count = 1;
  for (const int fixed : {1, 0}) {
    m.fixed_zoom = fixed;
    m.zoom = 0.5f;
    ApplyObjectiveCameraView(&m, 0, camera);
    // With the fixed-zoom flag the size is the radius of 2, otherwise 2 * (2 - 0.5) = 3. Seen from
    // 100 units, that gives a zoom of about 20 and about 13.3. The larger object needs less zoom.
    const float size = fixed ? 2.0f : 3.0f;
    // The distance goes through qMthFastSqrt here as well, so that a small error of that root does
    // not fail the comparison.
    const float want = hfov / (2 * std::atan2(size, qMthFastSqrt(100.0f * 100.0f)));
    kwCameraGetZoom(camera, &zoom, &v);
    kwCameraGetLODMultiplier(camera, &lod);
    EXPECT_FLOAT_EQ(zoom, want) << fixed;
    // The detail multiplier follows the zoom at three times its value, about 60 in the fixed case.
    EXPECT_FLOAT_EQ(lod, 3 * want) << fixed;
  }
  HudShutdown();
}

// The rows of the objective list page filled from the markers, with the
// page's font as the installed layout gives it: how far each name reaches
// past the right edge of the page's 150-pixel picture (negative inside).
std::vector<std::pair<std::string, int>> listNameOverruns() {
  // The layout comes from the open archives, so the caller has to open the one that holds it
  // first.
  QRdrNode* layout = qRdrOpen("hud_v2.qrd", 0);
  EXPECT_NE(layout, nullptr);
  CHudObjListPage page;
  QRdrNode* block = layout ? HudFindBlock(layout, "OBJ_LIST") : nullptr;
  EXPECT_TRUE(block && HudReadFont(block, "TEXT_FONT", 31, &page.font));
  // The font has been read into the page by now, so the layout can go before the rows are filled.
  qRdrFree(layout);
  page.AttachAt(0, 0);
  page.Fill();
  std::vector<std::pair<std::string, int>> out;
  // The limit lies 3 pixels inside the picture. With the page at x 0 it is 147, so a name that
  // starts at 20 and is 120 wide gives -7 and fits.
  const int right = page.x + 150 - 3;
  for (int j = 0; j < HUD_OBJLIST_SHOWN; ++j) {
    CTwoDText& t = page.rows[j].name_text;
    // Rows without an objective are hidden. They are left out, so the result holds only the names
    // that are shown.
    if (t.display_flags & QTWOD_HIDDEN) continue;
    t.GetHeight();  // renders the text, so that its width is known
    EXPECT_GT(t.rendered_width, 0) << t.Text();
    out.emplace_back(t.Text(), t.x + t.rendered_width - right);
  }
  return out;
}

TEST_F(ObjectivesTest, TheDemoMissionLoadsWithoutAReportAndIsWonOnceItsEnemiesAreGone) {
  ASSERT_EQ(QLocLoadLibrary(KELVO_RUN_DIR "/Messages.dll"), 1);
  // Starting the reader again drops its earlier paths and archives, so the objectives can only
  // come from the mission's archive opened next.
  qRdrShutdown();
  qRdrInit("");
  ASSERT_EQ(qRdrOpenArchive(KELVO_RUN_DIR "/qbd/c1/m01/qrdr.qbd", 0), 1);
  // The demo world's nodes the objectives name (the ground target's part
  // comes with the weapon layer's world; made here).
  Node* carrier = MakeNode("acarrier_01");
  MakeNode("healthy", true, carrier);
  Node* target = MakeNode("bam_healthy");
  MakeNode("pilotjet_00");
  // Both enemies are in group 1 and alive, so the objective to clear the sky stays open until
  // their state is changed below.
  CVehicle* fighter = AddVehicle(1, {400, 300, -2000});
  CVehicle* heli = AddVehicle(1, {-600, 150, -1500});
  const int reports = qErrReportCount();
  // The objective pictures are looked for as the program does, from its
  // working directory.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(KELVO_RUN_DIR);
  const int read = g_mission.ReadObjectives("objectives.qrd");
  // The working directory belongs to the whole process. It is put back before the result is
  // asserted, because a failed ASSERT leaves the test at once and would keep the wrong directory
  // for the tests that follow.
  std::filesystem::current_path(before);
  ASSERT_EQ(read, 0);
  EXPECT_EQ(qErrReportCount(), reports);
  ASSERT_EQ(g_mission.objective_count, 4);
  // The visible objectives, the carrier's landing zone (the strip is not in
  // this world) and the two waypoints, the first primary selected.
  std::vector<std::string> labels;
  for (int i = 0; i < HudMarkerCount(); ++i) labels.push_back(HudGetMarker(i)->label);
  EXPECT_EQ(labels, (std::vector<std::string>{"PRI Hit the bunker.", "SEC Return to ship.",
                                              "LZ Carrier", "WP Patrol circuit", "WP SAM site"}));
  EXPECT_EQ(HudSelectedMarker(), 0);
  // Each name fits the list page (the layout is in the program's own
  // archive).
  ASSERT_EQ(qRdrOpenArchive(KELVO_RUN_DIR "/qbd/qrdr.qbd", 0), 1);
  const std::vector<std::pair<std::string, int>> overruns = listNameOverruns();
  ASSERT_FALSE(overruns.empty());
  EXPECT_EQ(overruns[0].first, "Hit the bunker.");
  for (const auto& [name, overrun] : overruns) EXPECT_LE(overrun, 0) << name;
  {
    CTwoDText t;
    t.CreateFont("verdana", 11, 700, 0, 0, 0, 0);
    for (const char* c : {"Land on deck.", "Back to the ship.", "Return to ship.", "Save the carrier.", "Keep the carrier.", "Guard the deck.", "Fly home.", "Land on the deck.", "Bomb the bunker", "Protect the ship."}) {
      t.SetText(c); t.GetHeight(); std::printf("WIDTH %d %s\n", t.rendered_width, c);
    }
  }
  EXPECT_EQ(HudGetMarker(0)->description, "The bunker west of the carrier.");
  // This is the file's own count. The one that Load takes off does not show, as only the
  // objectives were read here.
  EXPECT_EQ(g_mission.player_lives, 3);
  EXPECT_EQ(g_mission.file_values.win_anim, "mission_won");
  EXPECT_EQ(g_mission.file_values.loss_anim, "mission_lost");
  EXPECT_EQ(Obj(0).lines[0], "Clear the sky.");
  EXPECT_EQ(Obj(3).state, OBJ_DORMANT);

  EXPECT_EQ(RunFrames(10), 10);  // the enemies and the target stand
  // Both primary conditions become true together, but a frame completes only one objective. The
  // first frame therefore ends nothing and the second one wins, which RunFrames reports as 1.
  fighter->state = heli->state = VEHICLE_DEAD;
  kwNodeSetActive(target, 0);
  EXPECT_EQ(RunFrames(10), 1);
  EXPECT_TRUE(g_mission.IsWon());
  EXPECT_FALSE(g_mission.IsLost());
  EXPECT_EQ(Obj(3).state, OBJ_AWAKE);  // the way home woke with the sky clear
  EXPECT_EQ(g_mission.primary_done, 2);
  // The way home, listed now, fits too.
  const std::vector<std::pair<std::string, int>> home = listNameOverruns();
  ASSERT_FALSE(home.empty());
  // The bunker is done and no longer listed, so the objective that just woke moves up to the first
  // row.
  EXPECT_EQ(home[0].first, "Return to ship.");
  for (const auto& [name, overrun] : home) EXPECT_LE(overrun, 0) << name;
  // The archives and the message library are global to the process, so they are closed for the
  // tests that follow.
  qRdrShutdown();
  QLocFreeLibrary();
}

}  // namespace
