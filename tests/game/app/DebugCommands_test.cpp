// The console's debug commands through the game interpreter: strict
// arguments, the switch that keeps them off, whereis and the scene dump
// as the output log shows them.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "game/app/DebugCommands.h"
#include "game/app/GameLinks.h"
#include "game/flight/FlightModel.h"
#include "game/mission/Mission.h"
#include "game/mission/ScriptCommands.h"
#include "game/world/Vehicle.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qUtil/qUtlList.h"

namespace {

// The interpreter's print callback is a plain function with no object to write to, so the output
// gathers in this global. SetUp empties it, and a test that compares the exact text of a later
// command empties it again first.
std::string g_debug_log;

void logInto(const char* format, va_list args) {
  // One print longer than 1023 characters is cut here; vsnprintf still ends the text with a null,
  // so the append stops inside the buffer.
  char text[1024];
  std::vsnprintf(text, sizeof text, format, args);
  g_debug_log += text;
}

class DebugCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qListPoolInit(256);
    kwSetSaveEnable(0);
    kwSetNodeArraySize(64);
    ASSERT_EQ(kwNodeArrayInit(), 0);
    g_game_interp_calls = ProgramLinks().interp;
    interp_.print_callback = logInto;
    interp_.debug_commands = 1;
    g_debug_log.clear();
    // fall_off works on a global, so its value is kept here and put back in TearDown for the tests
    // that follow.
    saved_fall_off_ = g_fall_off;
  }
  void TearDown() override {
    g_fall_off = saved_fall_off_;
    // A test may have pointed these at a vehicle on its own stack, which is gone by the time
    // TearDown runs.
    g_player_vehicle = g_viewed_vehicle = nullptr;
    g_mission.loaded = g_mission.won = g_mission.lost = 0;
    g_game_interp_calls = ProgramLinks().interp;
    kwNodeArrayShutdown();
  }
  Node* MakeNode(const char* name, Node* parent = nullptr) {
    Node* n = kwObject3DNew();
    kwNodeSetDescription(n, name);
    if (parent) kwNodeAddChild(parent, n);
    return n;
  }
  // The tests ignore the result and judge a command by the globals it changes or by the log.
  int Run(const char* line) { return interp_.ExecuteLine(line); }

  CGameInterp interp_;
  float saved_fall_off_ = 0;
};

TEST_F(DebugCommandsTest, AnArgumentIsTakenOnlyWhenItIsExactlyOneNumber) {
  g_fall_off = 0.25f;
  // In turn: no argument, a word, two numbers, a number beyond the range of a float (about
  // 3.4e38), and one that is not a number. Each must leave 0.25 in place.
  for (const char* bad : {"fall_off", "fall_off abc", "fall_off 0.5 1", "fall_off 1e99", "fall_off nan"}) {
    Run(bad);
    EXPECT_FLOAT_EQ(g_fall_off, 0.25f) << bad;
  }
  Run("fall_off 0.5");
  EXPECT_FLOAT_EQ(g_fall_off, 0.5f);
}

TEST_F(DebugCommandsTest, TheSwitchKeepsEveryCommandOff) {
  g_fall_off = 0.25f;
  // With a mission loaded "win" would take effect, so only the switch can hold it back; the same
  // line succeeds below once the switch is on again.
  g_mission.loaded = 1;
  interp_.debug_commands = 0;
  Run("fall_off 0.5");
  Run("win");
  EXPECT_FLOAT_EQ(g_fall_off, 0.25f);
  EXPECT_EQ(g_mission.won, 0);
  interp_.debug_commands = 1;
  Run("win");
  EXPECT_EQ(g_mission.won, 1);
}

TEST_F(DebugCommandsTest, UnknownWordsAreNotDebugCommands) {
  CQInterp plain("", "");
  EXPECT_EQ(ExecuteDebugCommand(&plain, "no_such_command"), 1);
  EXPECT_EQ(ExecuteDebugCommand(&plain, "Win"), 1);  // case-sensitive
  // 0 means that the word was recognised, not that it had an effect: no mission is loaded here.
  EXPECT_EQ(ExecuteDebugCommand(&plain, "win"), 0);
}

TEST_F(DebugCommandsTest, CommandsThatNeedAPlayerOrAMissionDoNothingWithout) {
  for (const char* line : {"health", "damage", "fuel", "ammo", "die", "ifon", "fd on", "invincible on", "win", "lose",
                           "mission 2", "objective 0", "wingman", "afteraction"})
    Run(line);
  EXPECT_EQ(g_mission.won, 0);
  EXPECT_EQ(g_mission.lost, 0);
}

TEST_F(DebugCommandsTest, HealthOnALivePlayerOnlyRestoresHealth) {
  CVehicle player{};
  player.state = VEHICLE_LIVE;
  player.health_max = 100;
  player.health = 30;
  player.fuel_max = 900;
  g_player_vehicle = g_viewed_vehicle = &player;
  Run("health");
  EXPECT_FLOAT_EQ(player.health, 100);
  EXPECT_EQ(player.state, VEHICLE_LIVE);
  Run("damage");
  EXPECT_FLOAT_EQ(player.health, 90);
  Run("fuel");
  EXPECT_FLOAT_EQ(player.fuel, 900);
  Run("invincible on");
  EXPECT_EQ(player.invincible, 1);
  // A word that is neither on nor off leaves the flag alone; if it were read as off, the flag
  // would drop to 0.
  Run("invincible maybe");
  EXPECT_EQ(player.invincible, 1);
  Run("fd on");
  EXPECT_EQ(player.fake_dynamics, 1);
  Run("fd off");
  EXPECT_EQ(player.fake_dynamics, 0);
}

TEST_F(DebugCommandsTest, WhereisStopsAtTheFirstMissingChild) {
  Node* world = MakeNode("world1");
  Node* tower = MakeNode("tower", world);
  kwObject3DTranslate(tower, 10, 20, 30);
  Run("whereis world1 tower");
  EXPECT_NE(g_debug_log.find("Translation   :     10.000     20.000     30.000"), std::string::npos) << g_debug_log;
  // The parent was never moved, so the world position equals the tower's own translation.
  EXPECT_NE(g_debug_log.find("World position:     10.000     20.000     30.000"), std::string::npos) << g_debug_log;
  g_debug_log.clear();
  Run("whereis world1 nothere tower");
  EXPECT_EQ(g_debug_log, "nothere: can't find node.\n");
}

TEST_F(DebugCommandsTest, TheDumpIndentsEachLevelByFourSpaces) {
  Node* root = MakeNode("root");
  Node* child = MakeNode("child", root);
  Node* grandchild = MakeNode("grandchild", child);
  kwObject3DTranslate(grandchild, 1, 2, 3);
  kwObject3DRotate(child, 0.5f, 0, 0);
  // The flag is the node's own: the inactive child is still printed and descended into, and its
  // grandchild stays active.
  kwNodeSetActive(child, 0);
  Run("PrintTree root");
  ASSERT_EQ(g_debug_log.rfind("Printing tree of node ", 0), 0u) << g_debug_log;
  // Only the start of the heading line is checked; the comparison begins after its line break.
  const std::string dump = g_debug_log.substr(g_debug_log.find('\n') + 1);
  EXPECT_EQ(dump,
            "root (active) (pos [0.00 0.00 0.00])\n"
            "    child (inactive) (mtx)\n"
            "        grandchild (active) (pos [1.00 2.00 3.00])\n");
}

}  // namespace
