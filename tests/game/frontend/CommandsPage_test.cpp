// The command-binding page on the default command table: its lists, the
// captures of keys and mouse buttons, Escape, right clicks, the mouse lock,
// and the bindings reaching the flight's map once the page is left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/frontend/Commands.h"
#include "settings_pages_fixture.h"

namespace {

// Scan codes of the default table.
constexpr int kUpKey = 200, kDownKey = 208, kLeftKey = 203, kEscapeKey = 1, kJKey = 36, kYawLeftKey2 = 82,
              kYawRightKey2 = 83;
// Commands of the first set: nose down and up, roll left, yaw left and right.
constexpr int kNoseDown = 1, kNoseUp = 2, kRollLeft = 3, kYawLeft = 5, kYawRight = 6;

class CommandsPageTest : public SettingsPagesTest {
 protected:
  void SetUp() override {
    SettingsPagesTest::SetUp();
    g_command_mouse_lock = 0;
    // The page below it pushed a copy of the map, as the menu's pages do.
    qInPushCommandMap(nullptr);
    ASSERT_EQ(g_commands_state.Enter(), 1);
    page = g_commands_state.page;
    ASSERT_NE(page, nullptr);
  }
  void TearDown() override {
    if (g_commands_state.page) g_commands_state.Exit();
    qInPopCommandMap();
    SettingsPagesTest::TearDown();
  }
  // Shows the command's row of the set shown.
  void select(int command) {
    for (size_t r = 0; r < page->rows.size(); ++r)
      if (page->rows[r].command == command) return page->ShowCommand(static_cast<int>(r));
    FAIL() << "command " << command << " is not in the set";
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) g_commands_state.Tick();
  }
  // A key captured into the list for the command.
  void captureKey(int command, int list, int key) {
    select(command);
    page->lists[list].OnClick();
    ASSERT_EQ(page->capture, list);
    tap(key);
    frames(1);
  }

  CCommandsScreen* page = nullptr;
};

TEST_F(CommandsPageTest, TheFiveListsShowTheFirstSetInStep) {
  ASSERT_FALSE(page->rows.empty());
  EXPECT_EQ(page->rows[0].command, kNoseDown);
  EXPECT_EQ(page->rows[0].texts[COMMAND_LIST_NAME], "Nose down");
  EXPECT_EQ(page->rows[0].texts[COMMAND_LIST_KEY1], "UP");
  for (const CCommandList& l : page->lists) {
    EXPECT_EQ(l.items.size(), page->rows.size());
    EXPECT_EQ(l.selected_index, 0);
  }
  EXPECT_STREQ(page->description.Text(), "Pushes the nose down while held.");
  EXPECT_EQ(page->set_cycle.count, GetCommandSetCount());
  // The previous set of the first is the last; the next of the last the first.
  page->prev_set.OnClick();
  EXPECT_EQ(page->set, GetCommandSetCount() - 1);
  EXPECT_EQ(page->set_cycle.index, page->set);
  page->next_set.OnClick();
  EXPECT_EQ(page->set, 0);
  page->prev_command.OnClick();
  EXPECT_EQ(page->row, 0) << "no wrap before the first command";
  page->next_command.OnClick();
  EXPECT_EQ(page->row, 1);
  page->lists[COMMAND_LIST_NAME].rows[3]->OnClick();  // the row just above the selected line
  EXPECT_EQ(page->row, 0);
  for (const CCommandList& l : page->lists) EXPECT_EQ(l.selected_index, 0);
}

TEST_F(CommandsPageTest, ACommandNameOrDescriptionIsShownAsWritten) {
  std::string written(50, 'n');
  written.replace(0, 6, "%s %d ");
  qInSetCommand(kNoseDown, written.c_str(), 0, 0, 0, 0);
  page->ShowSet(0);
  ASSERT_EQ(page->rows[0].command, kNoseDown);
  EXPECT_EQ(page->rows[0].texts[COMMAND_LIST_NAME], written.substr(0, kCommandNameMax));
  EXPECT_STREQ(page->lists[COMMAND_LIST_NAME].selected_row.Text(), written.substr(0, kCommandNameMax).c_str());
}

struct KeyMoveCase {
  const char* what;
  int list, key;
  int loser;          // the command the key leaves
  int loser_list;     // and which of its bindings
};

class CommandsKeyMove : public CommandsPageTest, public ::testing::WithParamInterface<KeyMoveCase> {};

TEST_P(CommandsKeyMove, AKeyBoundLeavesTheCommandThatHadIt) {
  const KeyMoveCase& c = GetParam();
  captureKey(kNoseDown, c.list, c.key);
  EXPECT_EQ(page->capture, 0);
  EXPECT_EQ(c.list == COMMAND_LIST_KEY1 ? qInGetKey1(kNoseDown) : qInGetKey2(kNoseDown), c.key);
  EXPECT_EQ(c.loser_list == COMMAND_LIST_KEY1 ? qInGetKey1(c.loser) : qInGetKey2(c.loser), 0);
  if (c.list == COMMAND_LIST_KEY1) {
    EXPECT_EQ(qInFindCommandByKey1(c.key), kNoseDown);
  }
  EXPECT_EQ(page->SelectedCommand(), kNoseDown) << "the bound command stays selected";
}

INSTANTIATE_TEST_SUITE_P(
    Moves, CommandsKeyMove,
    ::testing::Values(KeyMoveCase{"primary over primary", COMMAND_LIST_KEY1, kDownKey, kNoseUp, COMMAND_LIST_KEY1},
                      KeyMoveCase{"primary over a lone secondary", COMMAND_LIST_KEY1, kYawLeftKey2, kYawLeft,
                                  COMMAND_LIST_KEY2},
                      KeyMoveCase{"secondary over secondary", COMMAND_LIST_KEY2, kYawRightKey2, kYawRight,
                                  COMMAND_LIST_KEY2},
                      KeyMoveCase{"secondary over a lone primary", COMMAND_LIST_KEY2, kLeftKey, kRollLeft,
                                  COMMAND_LIST_KEY1}));

TEST_F(CommandsPageTest, AKeyStoredOnTwoCommandsLeavesBoth) {
  CQCommandMap* map = qInGetCommandMap();
  map->SetBinding(kYawLeft, (map->GetBinding(kYawLeft) & ~QIN_BIND_KEY_MASK) | kJKey);
  map->SetBinding(kYawRight, (map->GetBinding(kYawRight) & ~QIN_BIND_KEY_MASK) | kJKey);
  map->Rebuild();
  captureKey(kNoseDown, COMMAND_LIST_KEY1, kJKey);
  EXPECT_EQ(qInGetKey1(kNoseDown), kJKey);
  EXPECT_EQ(qInGetKey1(kYawLeft), 0);
  EXPECT_EQ(qInGetKey1(kYawRight), 0);
}

TEST_F(CommandsPageTest, EscapeOrLeavingDuringACaptureChangesNothing) {
  const std::vector<QInBinding> before = words();
  for (int list : {COMMAND_LIST_KEY1, COMMAND_LIST_KEY2, COMMAND_LIST_JOYSTICK, COMMAND_LIST_MOUSE}) {
    captureKey(kNoseDown, list, kEscapeKey);
    EXPECT_EQ(page->capture, 0) << list;
    tap(kDownKey);  // after the capture: no binding
    frames(1);
    EXPECT_EQ(words(), before) << list;
  }
  select(kNoseDown);
  page->lists[COMMAND_LIST_KEY1].OnClick();
  g_commands_state.Exit();  // left mid-capture
  tap(kDownKey);
  EXPECT_EQ(words(), before);
  ASSERT_EQ(g_commands_state.Enter(), 1);
  page = g_commands_state.page;
  EXPECT_EQ(page->capture, 0);
}

TEST_F(CommandsPageTest, ARightClickClearsThatBindingOfTheSelectedCommand) {
  select(kYawLeft);
  ASSERT_NE(qInGetKey2(kYawLeft), 0);
  page->lists[COMMAND_LIST_KEY2].OnRightClick();
  EXPECT_EQ(qInGetKey2(kYawLeft), 0);
  EXPECT_NE(qInGetKey1(kYawLeft), 0) << "the other key stays";
  EXPECT_EQ(page->rows[static_cast<size_t>(page->row)].texts[COMMAND_LIST_KEY2], "");
  const std::vector<QInBinding> before = words();
  page->lists[COMMAND_LIST_NAME].OnRightClick();
  EXPECT_EQ(words(), before) << "the name list binds nothing";
}

TEST_F(CommandsPageTest, AfterAMouseBindingTheMouseListIgnoresClicksForTenFrames) {
  platDIScriptMouseMove(-2000, -2000, 0);  // the cursor off every list
  frames(1);
  select(kNoseDown);
  page->lists[COMMAND_LIST_MOUSE].OnClick();
  ASSERT_EQ(page->capture, COMMAND_LIST_MOUSE);
  platDIScriptMouseButton(1, true);  // the right button, held until it is taken
  for (int frame = 0; frame < 3 && page->capture; ++frame) frames(1);
  platDIScriptMouseButton(1, false);
  ASSERT_EQ(page->capture, 0);
  EXPECT_EQ(qInGetMouseButton(kNoseDown), 2);
  EXPECT_EQ(g_command_mouse_lock, kMouseLockFrames);
  for (int frame = 0; frame < kMouseLockFrames; ++frame) {
    page->lists[COMMAND_LIST_MOUSE].OnClick();
    page->lists[COMMAND_LIST_MOUSE].OnRightClick();
    EXPECT_EQ(page->capture, 0) << frame;
    EXPECT_EQ(qInGetMouseButton(kNoseDown), 2) << frame;
    frames(1);
  }
  page->lists[COMMAND_LIST_MOUSE].OnClick();
  EXPECT_EQ(page->capture, COMMAND_LIST_MOUSE);
}

int g_commands_fired = 0;

TEST_F(CommandsPageTest, TheNewBindingsWorkInFlightOnceThePageIsLeft) {
  captureKey(kNoseDown, COMMAND_LIST_KEY1, kJKey);
  ASSERT_EQ(qInGetKey1(kNoseDown), kJKey);
  g_commands_state.Exit();
  qInPopCommandMap();  // the pages below are left: the flight's map is current
  EXPECT_EQ(qInFindCommandByKey1(kJKey), kNoseDown);
  EXPECT_EQ(qInFindCommandByKey1(kUpKey), 0) << "the old key is free";
  g_commands_fired = 0;
  ASSERT_EQ(qInSetCommandCallback(kNoseDown, [](int) { ++g_commands_fired; }), 1);
  qInKbdUseBegin();
  tap(kJKey);
  qInKbdPollDispatch();
  EXPECT_EQ(g_commands_fired, 1);
  // The binding is the stored setting's, which the registry keeps.
  const QSetting* stored = qAppFindSetting("CmdMap");
  ASSERT_NE(stored, nullptr);
  const uint8_t* word = stored->value.blob + 4 * kNoseDown;
  EXPECT_EQ(word[0] | (word[1] & 0x7) << 8, kJKey);
  qInPushCommandMap(nullptr);  // for TearDown's pop
}

}  // namespace
