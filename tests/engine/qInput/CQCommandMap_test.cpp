// Command maps: binding moves codes between commands, words persist in the
// "CmdMap" setting, pushed copies stay private, and the name tables.
#include <cstring>
#include <string>
#include <vector>

#include "input_fixture.h"

using namespace intest;

namespace {

// Exercises the binding table through the qIn calls, checking results with the getters, the
// reverse lookups from code to command and the raw bytes of the setting. The base fixture creates
// a map of 600 commands and this one empties g_commands, the list onCommand appends to. Key
// callbacks are observed by scripting key events first and then calling qInKbdPollDispatch. The
// registry path below is built from the three names the fixture gives qAppInitSettings and must
// change with them, or the wrong-sized value would be planted where the load does not look.
constexpr const char* kKey = "SOFTWARE\\Quellmarch\\VantirEmberGateDemo\\0.169";

class CommandMapTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    g_commands.clear();
  }
  // The setting's little-endian word of a command.
  static uint32_t storedWord(int command) {
    // Each command owns four bytes, so command 12 starts at byte 48. Assembling the word byte by
    // byte gives the same result on any host, and the top byte is widened to unsigned first
    // because shifting an int by 24 could reach the sign bit.
    const uint8_t* p = qAppFindSetting("CmdMap")->value.blob + 4 * command;
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
  }
};

// Within one table a code belongs to one command and a command has one code, so a bind may have to
// evict on both sides: kQ leaves command 3 for 7, and later loses 7 to kA.
TEST_F(CommandMapTest, BindingACodeMovesItFromTheCommandThatHadIt) {
  qInSetKey1(kQ, 3);
  qInSetKey1(kQ, 7);
  EXPECT_EQ(qInGetKey1(3), 0);
  EXPECT_EQ(qInGetKey1(7), kQ);
  EXPECT_EQ(qInFindCommandByKey1(kQ), 7);
  qInSetKey2(kQ, 5);  // key2 is a table of its own
  EXPECT_EQ(qInGetKey1(7), kQ);
  EXPECT_EQ(qInFindCommandByKey2(kQ), 5);
  // Rebinding a command frees its old code.
  qInSetKey1(kA, 7);
  EXPECT_EQ(qInFindCommandByKey1(kQ), 0);
  EXPECT_EQ(qInFindCommandByKey1(kA), 7);
  // Code 0 unbinds a command, command 0 unbinds a code.
  qInSetJoyButton(4, 9);
  qInSetJoyButton(0, 9);
  EXPECT_EQ(qInGetJoyButton(9), 0);
  EXPECT_EQ(qInFindCommandByJoyButton(4), 0);
  qInSetMouseButton(2, 9);
  qInSetMouseButton(2, 0);
  EXPECT_EQ(qInGetMouseButton(9), 0);
  EXPECT_EQ(qInFindCommandByMouseButton(2), 0);
}

TEST_F(CommandMapTest, CodesAndCommandsOutsideTheMapBindNothing) {
  qInSetKey1(QIN_KEY_CODES, 7);  // 11 bits could hold it; the key table cannot
  qInSetKey1(kQ, 600);
  qInSetKey1(kQ, -1);
  // A joystick code has four bits in the word and a mouse code two, so 16 and 4 are the first
  // values that would spill into the bits above.
  qInSetJoyButton(16, 7);
  qInSetMouseButton(4, 7);
  EXPECT_EQ(qInGetKey1(7), 0);
  EXPECT_EQ(qInGetJoyButton(7), 0);
  EXPECT_EQ(qInGetMouseButton(7), 0);
  EXPECT_EQ(qInFindCommandByKey1(kQ), 0);
  // 600 is one past the last command, so queries for it answer 0 just as the bind above was
  // dropped.
  EXPECT_EQ(qInGetKey1(600), 0);
  EXPECT_EQ(qInCommandState(600), 0);
}

TEST_F(CommandMapTest, TheWordsAreTheCmdMapSettingsBytes) {
  const QSetting* s = qAppFindSetting("CmdMap");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->size, 2400);
  EXPECT_EQ(s->scope, QSETTING_USER);
  qInSetCommand(12, "Flaps", kQ, QIN_SHIFT | kF1, 2, 2);
  // Key1 sits at bit 0, key2 at bit 11, the joystick button at bit 22 and the mouse button at bit
  // 26: 0x10 + 0x21D800 + 0x800000 + 0x8000000 = 0x8A1D810.
  EXPECT_EQ(storedWord(12), 0x8A1D810u);
  EXPECT_EQ(storedWord(0), 0u);
  char name[80];
  qInGetCommandName(12, name, sizeof name);
  EXPECT_STREQ(name, "Flaps");
  qInSetCommand(12, "", 0, 0, 0, 0);  // an empty name keeps the old one
  qInGetCommandName(12, name, sizeof name);
  EXPECT_STREQ(name, "Flaps");
  EXPECT_EQ(storedWord(12), 0u);
  std::string longName(120, 'x');
  qInSetCommand(13, longName.c_str(), 0, 0, 0, 0);
  qInGetCommandName(13, name, sizeof name);
  EXPECT_EQ(std::strlen(name), 79u);
}

TEST_F(CommandMapTest, BindingsSurviveASaveAndLoadAndAWrongSizedValueIsIgnored) {
  qInSetCommand(20, nullptr, kS, 0, 1, 3);
  ASSERT_EQ(qAppSaveSettings(), 1);
  // The map's words are the setting's bytes, so the map goes before the store, as in TearDown.
  // What the new pair then loads can only come from the registry.
  qInDestroyCommandMap();
  qAppFreeSettings();

  qAppInitSettings("Quellmarch", "VantirEmberGateDemo", "0.169");
  qInCreateCommandMap(600);
  qInSetKey1(kA, 21);  // a default the stored map does not have
  ASSERT_EQ(qAppLoadSettings(), 1);
  qInRebuildCommandMap();
  EXPECT_EQ(qInGetKey1(20), kS);
  EXPECT_EQ(qInGetMouseButton(20), 3);
  EXPECT_EQ(qInFindCommandByKey1(kS), 20);
  EXPECT_EQ(qInFindCommandByKey1(kA), 0);

  // A value of another program's layout: 2396 bytes.
  PlatRegKey* key = platRegCreateKey(PLAT_HKEY_CURRENT_USER, kKey);
  ASSERT_NE(key, nullptr);
  // One word short of the 600 commands. Filled with 0xFF, even a partial copy would overwrite the
  // bindings checked below.
  std::vector<uint8_t> bytes(2396, 0xFF);
  ASSERT_EQ(platRegSetValue(key, "CmdMap", PLAT_REG_BINARY, bytes.data(), 2396), PLAT_REG_OK);
  platRegCloseKey(key);
  qInSetKey1(kA, 21);
  ASSERT_EQ(qAppLoadSettings(), 1);
  qInRebuildCommandMap();
  EXPECT_EQ(qInGetKey1(21), kA);
  EXPECT_EQ(qInGetKey1(20), kS);
}

TEST_F(CommandMapTest, CallbacksNeedAKeyAndFireOncePerPress) {
  qInSetCommand(8, nullptr, 0, 0, 0, 2);
  // A command with only a mouse button has no key to hang the callback on, so registration answers
  // 0.
  EXPECT_EQ(qInSetCommandCallback(8, onCommand), 0);
  qInSetCommand(9, nullptr, kQ, QIN_CTRL | kA, 0, 0);
  EXPECT_EQ(qInSetCommandCallback(9, onCommand), 1);
  tap(kQ);
  key(kLCtrl, true);
  tap(kA);
  key(kLCtrl, false);
  qInKbdPollDispatch();
  // Both keys of command 9 were pressed once, kQ bare and kA under Ctrl, hence two calls.
  EXPECT_EQ(g_commands, (std::vector<int>{9, 9}));
  EXPECT_EQ(qInCommandState(9), 0);  // the dispatch consumed the presses

  // A rebuild registers the callbacks again.
  qInRebuildCommandMap();
  g_commands.clear();
  tap(kQ);
  qInKbdPollDispatch();
  EXPECT_EQ(g_commands, std::vector<int>{9});
}

TEST_F(CommandMapTest, CommandStateCombinesItsKeysAndButtons) {
  qInSetCommand(30, nullptr, kQ, kS, 0, 1);
  key(kQ, true);
  key(kS, true);
  key(kS, false);
  qInKbdPoll(0);
  // The states are ORed: kQ is newly pressed (1) and kS was pressed and released between polls
  // (5). Reading advances both, to 2 and 0, so the second call gives 2.
  EXPECT_EQ(qInCommandState(30), 1 | 5);
  EXPECT_EQ(qInCommandState(30), 2);
  platDIScriptMouseButton(0, true);
  qInMouseRead(nullptr);
  EXPECT_EQ(qInCommandState(30), 2 | 1);
}

TEST_F(CommandMapTest, APushedCopyIsPrivateAndThePopRestoresTheGlobalMap) {
  qInSetCommand(40, "Eject", kQ, 0, 0, 0);
  qInSetCommandCallback(40, onCommand);
  CQCommandMap* global = qInGetCommandMap();
  qInPushCommandMap(nullptr);
  CQCommandMap* copy = qInGetCommandMap();
  ASSERT_NE(copy, global);
  EXPECT_EQ(copy->owned, 1);
  EXPECT_EQ(qInGetKey1(40), kQ);
  char name[80];
  qInGetCommandName(40, name, sizeof name);
  EXPECT_STREQ(name, "Eject");
  qInSetKey1(kA, 40);
  qInRebuildCommandMap();  // a new binding drives its callback after a rebuild
  tap(kA);
  qInKbdPollDispatch();
  EXPECT_EQ(g_commands, std::vector<int>{40});
  EXPECT_EQ(storedWord(40), static_cast<uint32_t>(kQ));  // the setting is untouched

  qInPopCommandMap();
  EXPECT_EQ(qInGetCommandMap(), global);
  EXPECT_EQ(qInGetKey1(40), kQ);
  g_commands.clear();
  tap(kA);
  // Both keys are tapped so that a leftover of the popped copy's kA binding would show up as a
  // second 40.
  tap(kQ);
  qInKbdPollDispatch();
  EXPECT_EQ(g_commands, std::vector<int>{40});  // only Q drives it again
  qInPopCommandMap();  // without a push: the global map stays
  EXPECT_EQ(qInGetCommandMap(), global);
}

TEST_F(CommandMapTest, ClearingTheMapDropsEveryBindingAndCallback) {
  qInSetCommand(50, nullptr, kQ, 0, 3, 1);
  qInSetCommandCallback(50, onCommand);
  qInClearCommandMap();
  EXPECT_EQ(storedWord(50), 0u);
  EXPECT_EQ(qInFindCommandByKey1(kQ), 0);
  EXPECT_EQ(qInFindCommandByJoyButton(3), 0);
  tap(kQ);
  qInKbdPollDispatch();
  EXPECT_TRUE(g_commands.empty());
}

TEST(CommandNames, KeyNamesCarryTheirModifierPrefixes) {
  struct Case {
    int code;
    const char* name;
  } cases[] = {{QIN_CTRL | QIN_SHIFT | kF1, "Ctrl-Shift-F1"},
               {QIN_ALT | QIN_CTRL | QIN_SHIFT | 221, "Ctrl-Alt-Shift-APPS"},
               {1, "ESCAPE"}, {11, "0"}, {83, "DECIMAL"}, {88, "F12"}, {184, "RMENU"},
               {kQ, "Q"}, {0, ""}, {84, ""}, {QIN_SHIFT | 222, ""}};
  char out[32];
  for (const Case& c : cases) EXPECT_STREQ(qInKeyName(c.code, out, sizeof out), c.name) << c.code;
  char small[6];
  // Six bytes hold the five characters of the prefix and the terminator, so the key's own name is
  // cut off.
  EXPECT_STREQ(qInKeyName(QIN_CTRL | kF1, small, sizeof small), "Ctrl-");
  EXPECT_STREQ(qInJoyButtonName(8, out, sizeof out), "Button 8");
  EXPECT_STREQ(qInJoyButtonName(9, out, sizeof out), "");
  EXPECT_STREQ(qInMouseButtonName(3, out, sizeof out), "Middle");
  EXPECT_STREQ(qInMouseButtonName(0, out, sizeof out), "");
}

TEST(CommandNames, KeysGiveTheirUsLayoutCharacters) {
  struct Case {
    int code, ascii;
  } cases[] = {{2, '1'},       {11, '0'},     {16, 'q'},       {QIN_SHIFT | 16, 'Q'}, {30, 'a'},
               {44, 'z'},      {50, 'm'},     {14, 8},         {28, 13},              {57, ' '},
               {41, '~'},      {43, '\\'},    {71, '7'},       {78, '+'},             {83, '.'},
               {203, 2},       {211, 127},    {156, 13},       {QIN_SHIFT | 3, '@'},  {QIN_SHIFT | 40, '"'},
               {QIN_SHIFT | 43, '|'}, {QIN_SHIFT | 53, '?'}, {QIN_SHIFT | 71, '7'}, {QIN_CTRL | 16, 'q'},
               {29, 0},        {59, 0}};
  for (const Case& c : cases) EXPECT_EQ(qInKeyToAscii(c.code), c.ascii) << c.code;
}

}  // namespace
