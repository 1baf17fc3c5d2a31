// The default command table, its texts, and the key callbacks that refuse:
// the gear near the ground, broken flaps, the wingman in a steep dive.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "flat_ground.h"
#include "game/flight/VehicleParts.h"
#include "game/game_links.h"
#include "game/vehicles/Commands.h"
#include "game/vehicles/PlayerPlacement.h"
#include "game/vehicles/PlayerSetup.h"
#include "game/vehicles/Vehicles.h"
#include "qInput/qInput.h"
#include "qMath/qMath.h"
#include "qUtil/qLoc.h"

namespace commands_test {

class CommandTable : public ::testing::Test {
 protected:
  // The command map has to exist before the default commands are built into it, and the names and
  // descriptions need the message library. If the library fails to load, the assertion ends SetUp
  // and the test body does not run.
  void SetUp() override {
    ASSERT_EQ(QLocLoadLibrary(KELVO_RUN_DIR "/Messages.dll"), 1);
    qInCreateCommandMap(600);
    BuildDefaultCommands();
  }
  void TearDown() override {
    qInDestroyCommandMap();
    QLocFreeLibrary();
  }
};

TEST_F(CommandTable, FourSetsInOrderWithTheWingmanLast) {
  ASSERT_EQ(GetCommandSetCount(), 4);
  EXPECT_EQ(std::vector<int>({GetCommandCount(0), GetCommandCount(1), GetCommandCount(2), GetCommandCount(3)}),
            (std::vector<int>{26, 15, 25, 4}));
  std::vector<int> wingman;
  for (int i = 0; i < GetCommandCount(3); ++i) wingman.push_back(GetCommand(3, i));
  EXPECT_EQ(wingman, (std::vector<int>{39, 40, 41, 42}));
  EXPECT_EQ(GetCommand(0, 6), 38);  // level-off sits among the flying commands
  // The wingman set has four commands, so index 4 is one past its end, and set 7 does not exist.
  // Both give command 0, and a set name out of range gives an empty text, so callers need no
  // bounds check of their own.
  EXPECT_EQ(GetCommand(3, 4), 0);
  EXPECT_EQ(GetCommand(7, 0), 0);
  EXPECT_EQ(std::string(GetCommandSetName(3)), "Wingman");
  EXPECT_EQ(std::string(GetCommandSetName(4)), "");
}

TEST_F(CommandTable, NamesAndDescriptionsComeFromTheirMessages) {
  EXPECT_EQ(GetCommandNameId(39), 2220);
  const std::string description = GetCommandDescription(39);
  // Both sides are made into strings so that the texts are compared, not the pointers.
  EXPECT_EQ(description, std::string(QLocMessage(2476)));
  EXPECT_EQ(description, "Orders the wingman into formation, or to engage.");
  EXPECT_EQ(std::string(GetCommandName(50)), QLocMessage(28679));
  char name[80];
  qInGetCommandName(67, name, sizeof name);
  EXPECT_EQ(std::string(name), "Trigger");
  // Every command of a set has a name and a description.
  for (int set = 0; set < GetCommandSetCount(); ++set)
    for (int i = 0; i < GetCommandCount(set); ++i) {
      const int command = GetCommand(set, i);
      EXPECT_NE(std::string(GetCommandName(command)), "") << command;
      EXPECT_NE(std::string(GetCommandDescription(command)), "") << command;
    }
  // Commands of no set have neither.
  for (int command : {30, 63, 71, 77})
    EXPECT_EQ(std::string(GetCommandDescription(command)), "") << command;
}

TEST_F(CommandTable, DefaultKeysButtonsAndShiftedKeys) {
  struct Row {
    int command, key1, key2, joystick, mouse;
  };
  // A 0 means nothing is bound. The 0x400 bit marks the shifted key, which lets two commands share
  // one key: command 35 has 0x400 + 44 and command 36 has plain 44. Command 33 shows two keys for
  // one command, 29 and 157.
  for (const Row& r : {Row{34, 0x400 + 33, 0, 0, 0}, Row{35, 0x400 + 44, 0, 0, 0}, Row{33, 29, 157, 2, 2},
                       Row{67, 57, 0, 1, 1},
                       // Joystick button 3 is throttle-up's, as button 4 is throttle-down's;
                       // next-target keeps its key alone.
                       Row{36, 44, 0, 0, 0}, Row{8, 32, 13, 3, 0}, Row{9, 31, 12, 4, 0}, Row{73, 0, 0, 0, 0},
                       Row{50, 43, 0, 0, 0}, Row{42, 11, 0, 0, 0}, Row{30, 0, 0, 0, 0}}) {
    EXPECT_EQ(qInGetKey1(r.command), r.key1) << r.command;
    EXPECT_EQ(qInGetKey2(r.command), r.key2) << r.command;
    EXPECT_EQ(qInGetJoyButton(r.command), r.joystick) << r.command;
    EXPECT_EQ(qInGetMouseButton(r.command), r.mouse) << r.command;
  }
  // Built again, the sets do not grow.
  BuildDefaultCommands();
  // A build that appended to the old sets would give eight sets here, or eight commands in the
  // wingman's.
  EXPECT_EQ(GetCommandSetCount(), 4);
  EXPECT_EQ(GetCommandCount(3), 4);
}

// ---- The callbacks, on a player's aircraft over flat ground ----

std::vector<std::string> g_calls;

class CommandKeys : public FlatGroundScene {
 protected:
  // The base class goes first because it makes the world that g_setup takes below. The mission is
  // zeroed, so each test starts at skill 0. The game events are replaced by calls that do nothing,
  // so a key press reaches nothing outside the scene.
  void SetUp() override {
    FlatGroundScene::SetUp();
    ground(0);
    g_setup = {};
    g_setup.world = world;
    g_player_mission = {};
    g_calls.clear();
    player_event_calls = NoCallsOf<PlayerEventCalls>();
    player_.state = VEHICLE_LIVE;
    player_.airframe_condition = 1;
    player_.flap_speed_limit = player_.gear_speed_limit = 16;
    // The rows are the right, up and back axes. The identity therefore means level flight with the
    // nose along -z.
    player_.matrix = Matrix34{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}};
    g_player_vehicle = &player_;
  }
  // The player is a member of the fixture and the wingman a local of the test body, so neither
  // global pointer may outlive the test. The last call is set to null so that the next test can
  // tell silence from a call left over.
  void TearDown() override {
    g_player_vehicle = nullptr;
    g_wingman_vehicle = nullptr;
    g_setup = {};
    player_event_calls = ProgramLinks().events;
    g_wingman_last_call = nullptr;
    FlatGroundScene::TearDown();
  }
  // Diving at this many degrees: the back axis points up by its sine.
  void dive(float degrees) {
    // Only the up and back rows turn, about the right axis, and they stay of unit length and at
    // right angles. At 70 degrees the back axis is (0, 0.94, 0.34), at 50 degrees (0, 0.77, 0.64),
    // and at 0 the matrix is level again.
    const float a = degrees * kQMthPi / 180;
    player_.matrix.r[1][0] = 0, player_.matrix.r[1][1] = std::cos(a), player_.matrix.r[1][2] = -std::sin(a);
    player_.matrix.r[2][0] = 0, player_.matrix.r[2][1] = std::sin(a), player_.matrix.r[2][2] = std::cos(a);
  }

  CVehicle player_;
};

struct GearCase {
  const char* label;
  float height;
  bool gear_down;
  int fake_dynamics;
  bool want_down;
};

class GearKey : public CommandKeys, public ::testing::WithParamInterface<GearCase> {};

const GearCase kGear[] = {
    {"raising on the ground is refused", 0.5f, true, 0, true},
    {"raising just within a unit is refused", 0.99f, true, 0, true},
    {"raising in the air", 5, true, 0, false},
    {"lowering near the ground is never refused", 0.5f, false, 0, true},
    {"raising on the ground with faked dynamics", 0.5f, true, 1, false},
};

TEST_P(GearKey, TheGroundBelowKeepsTheGearDown) {
  const GearCase& c = GetParam();
  // The key toggles the gear, so each case first sets the state that the press is to leave.
  ResetGearAndFlaps(&player_, c.gear_down);
  player_.position = {0, c.height, 0};
  player_.fake_dynamics = c.fake_dynamics;
  OnCommandKey(19);
  EXPECT_EQ(player_.gear_down, c.want_down) << c.label;
}

INSTANTIATE_TEST_SUITE_P(Heights, GearKey, ::testing::ValuesIn(kGear));

// The key toggles the flaps, so they are reset to up before each press whose result must be down.
// The speed of 30 is far above the limit of 16. At skill 1 the press raises the limit to 33, a
// tenth above the speed flown, while at skill 0 it stays 16.
TEST_F(CommandKeys, BrokenFlapsNoLongerMoveAndTheLimitRisesOnlyAtSkillOne) {
  player_.position = {0, 100, 0};
  player_.velocity = {0, 0, -30};
  ResetGearAndFlaps(&player_, false);
  player_.airframe_condition = 0;
  OnCommandKey(18);
  EXPECT_FALSE(player_.flaps_down);
  player_.airframe_condition = 1;
  OnCommandKey(18);
  EXPECT_TRUE(player_.flaps_down);
  EXPECT_EQ(player_.flap_speed_limit, 16) << "skill 0 keeps the limit";
  ResetGearAndFlaps(&player_, false);
  g_player_mission.skill = 1;
  OnCommandKey(18);
  EXPECT_NEAR(player_.flap_speed_limit, 33, 1e-4f);
  OnCommandKey(19);  // lowering: the gear's limit rises likewise
  EXPECT_TRUE(player_.gear_down);
  EXPECT_NEAR(player_.gear_speed_limit, 33, 1e-4f);
  player_.state = VEHICLE_DEAD;
  ResetGearAndFlaps(&player_, false);
  OnCommandKey(18);
  EXPECT_FALSE(player_.flaps_down) << "not while dead";
}

struct BreakCase {
  const char* label;
  float dive_degrees;
  int command;
  bool engaged;
  int want_order;
  // The expected point is compared only when the order becomes 3, so the refused cases leave it at
  // 0.
  const char* want_call;  // null: silent
  float want_x, want_z;
};

class WingmanBreak : public CommandKeys, public ::testing::WithParamInterface<BreakCase> {};

// The player at (1000, 500, 2000), its back axis along +z when level.
const BreakCase kBreaks[] = {
    {"a 70-degree dive is refused", 70, 41, false, 1, "sg_wingman_kilo_mike_alpha", 0, 0},
    {"refused silently while engaged", 70, 41, true, 1, nullptr, 0, 0},
    {"level, to the left", 0, 41, false, 3, "sg_wingman_response", 1000 - 300, 2000 + 400},
    {"level, to the right", 0, 42, false, 3, "sg_wingman_response", 1000 + 300, 2000 + 400},
    {"a 50-degree dive is still flown", 50, 42, false, 3, "sg_wingman_response", 1000 + 300, 2000 + 400},
};

TEST_P(WingmanBreak, ASteepDiveIsRefused) {
  const BreakCase& c = GetParam();
  CVehicle wingman;
  // Order 1 puts the wingman under the player's orders. With order 0 the key would be ignored and
  // no case could get an answer.
  wingman.wingman_order = 1;
  wingman.wingman_engaged = c.engaged;
  g_wingman_vehicle = &wingman;
  player_.position = {1000, 500, 2000};
  dive(c.dive_degrees);
  OnCommandKey(c.command);
  EXPECT_EQ(wingman.wingman_order, c.want_order) << c.label;
  // EXPECT_STREQ takes null as equal only to null, so the silent case fails on any call, even an
  // empty one.
  EXPECT_STREQ(g_wingman_last_call, c.want_call) << c.label;
  if (c.want_order == 3) {
    EXPECT_NEAR(wingman.wingman_point.x, c.want_x, 1e-2f) << c.label;
    EXPECT_NEAR(wingman.wingman_point.z, c.want_z, 1e-2f) << c.label;
    EXPECT_NEAR(wingman.attack_zone.radius_sq, 250000, 1) << c.label;
  }
}

INSTANTIATE_TEST_SUITE_P(Dives, WingmanBreak, ::testing::ValuesIn(kBreaks));

TEST_F(CommandKeys, WingmanOrdersNeedAnOrderedWingman) {
  CVehicle wingman;
  g_wingman_vehicle = &wingman;
  OnCommandKey(39);  // order 0: not under the player's orders
  EXPECT_EQ(wingman.wingman_order, 0);
  EXPECT_EQ(g_wingman_last_call, nullptr);
  wingman.wingman_order = 1;
  OnCommandKey(39);
  EXPECT_EQ(wingman.wingman_order, 2);
  // The zone's radius is kept squared: 1e6 is a radius of 1000, twice that of the break order.
  EXPECT_NEAR(wingman.attack_zone.radius_sq, 1e6f, 1);
  EXPECT_STREQ(g_wingman_last_call, "sg_wingman_response");
  // The same key switches between orders 2 and 1, so a second press calls the wingman back.
  OnCommandKey(39);
  EXPECT_EQ(wingman.wingman_order, 1);
  EXPECT_STREQ(g_wingman_last_call, "sg_wingman_disengage");
  // An attack order without a target gets the same refusal call as a break in too steep a dive.
  OnCommandKey(40);  // no target to attack
  EXPECT_STREQ(g_wingman_last_call, "sg_wingman_kilo_mike_alpha");
}

}  // namespace commands_test
