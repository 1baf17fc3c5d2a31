// The registry keeps typed values in readable per-hive files, survives bad
// content line by line and never replaces a file half-written.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/plat_registry.h"
#include "test_temp_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kKey = "SOFTWARE\\Quellmarch\\VantirEmberGateDemo\\0.169";

// Gives each test an empty registry root inside its own scratch folder, so a key exists only if
// that test made it. Tests either go through the platReg calls and then inspect the file, or plant
// a file with writeUserFile and see what the calls make of it.
class RegistryTest : public ::testing::Test {
 protected:
  TestTempDir scratch;
  // Initialised from scratch, so it must stay declared after it: members are built in declaration
  // order.
  fs::path root = scratch.path() / "registry";
  // Only names the root. The folder does not exist yet, so tests that plant something in it create
  // it first.
  void SetUp() override { platRegSetRoot(root.c_str()); }
  void TearDown() override { platRegSetRoot(nullptr); }
  // The key's leading SOFTWARE component has no folder of its own: SOFTWARE\Quellmarch\... is
  // stored at root/Quellmarch/... The hive picks the file name inside that folder, not the folder.
  fs::path keyDir() const { return root / "Quellmarch" / "VantirEmberGateDemo" / "0.169"; }
  fs::path userFile() const { return keyDir() / "HKEY_CURRENT_USER.reg"; }
  // Binary mode, so comparisons see the exact bytes, line endings included.
  static std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  void writeUserFile(const std::string& text) {
    fs::create_directories(keyDir());
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // test opens the key.
    std::ofstream(userFile(), std::ios::binary) << text;
  }
  // The stored bytes of a value, or an empty optional-like flag when missing.
  static bool query(PlatRegKey* key, const char* name, uint32_t* type, std::vector<uint8_t>* bytes) {
    // Asks twice: a null buffer yields the size, then a buffer of that size takes the bytes. The
    // 0xEE filling makes any byte the second call reports but does not write show up as a
    // mismatch.
    uint32_t size = 0;
    if (platRegQueryValue(key, name, type, nullptr, &size) != PLAT_REG_OK) return false;
    bytes->assign(size, 0xEE);
    return platRegQueryValue(key, name, type, bytes->data(), &size) == PLAT_REG_OK;
  }
};

TEST_F(RegistryTest, ValuesOfEveryShapeRoundTripThroughAReadableFile) {
  std::vector<uint8_t> block(40);
  // The cast wraps from i = 37 on (259 becomes 3), so the 40 bytes cover low and high values.
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 7);
  const uint8_t vmode[4] = {5, 0, 0, 0};
  const uint8_t volume[4] = {0x00, 0x00, 0x80, 0x3f};  // 1.0f
  // Least significant byte first, so the file must show the number as 12345678 and not in byte
  // order.
  const uint8_t big[4] = {0x78, 0x56, 0x34, 0x12};

  PlatRegKey* key = platRegCreateKey(PLAT_HKEY_CURRENT_USER, kKey);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(platRegSetValue(key, "VMode", PLAT_REG_DWORD, vmode, 4), PLAT_REG_OK);
  EXPECT_EQ(platRegSetValue(key, "Word", PLAT_REG_DWORD, big, 4), PLAT_REG_OK);
  EXPECT_EQ(platRegSetValue(key, "SoundVolume", PLAT_REG_BINARY, volume, 4), PLAT_REG_OK);
  EXPECT_EQ(platRegSetValue(key, "Render", PLAT_REG_BINARY, block.data(), 40), PLAT_REG_OK);
  // A null pointer is accepted when the size is 0; BadRequestsAreRefused covers null with a size
  // of 8.
  EXPECT_EQ(platRegSetValue(key, "Empty", PLAT_REG_BINARY, nullptr, 0), PLAT_REG_OK);
  EXPECT_EQ(platRegCloseKey(key), PLAT_REG_OK);

  // The file is read only after the close, because closing is what writes it and reports whether
  // that worked.
  const std::string text = slurp(userFile());
  EXPECT_NE(text.find("\"VMode\"=dword:00000005\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\"Word\"=dword:12345678\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\"SoundVolume\"=hex:00,00,80,3f\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\"Empty\"=hex:\n"), std::string::npos) << text;
  EXPECT_FALSE(fs::exists(userFile().string() + ".tmp"));

  // A fresh handle makes the values come back from the file's text rather than from the handle
  // that set them.
  key = platRegOpenKey(PLAT_HKEY_CURRENT_USER, kKey);
  ASSERT_NE(key, nullptr);
  struct Want {
    const char* name;
    uint32_t type;
    std::vector<uint8_t> bytes;
  } wants[] = {{"VMode", PLAT_REG_DWORD, {5, 0, 0, 0}},
               {"Word", PLAT_REG_DWORD, {0x78, 0x56, 0x34, 0x12}},
               {"SoundVolume", PLAT_REG_BINARY, {0x00, 0x00, 0x80, 0x3f}},
               {"Render", PLAT_REG_BINARY, block},
               {"Empty", PLAT_REG_BINARY, {}}};
  for (const Want& w : wants) {
    SCOPED_TRACE(w.name);
    uint32_t type = 0;
    std::vector<uint8_t> got;
    ASSERT_TRUE(query(key, w.name, &type, &got));
    EXPECT_EQ(type, w.type);
    EXPECT_EQ(got, w.bytes);
  }
  EXPECT_EQ(platRegCloseKey(key), PLAT_REG_OK);
}

TEST_F(RegistryTest, AKeyOpensOnlyOnceCreatedAndEachHiveKeepsItsOwnValues) {
  // Must run before anything is created: it shows that opening neither finds nor makes a key.
  EXPECT_EQ(platRegOpenKey(PLAT_HKEY_CURRENT_USER, kKey), nullptr);
  EXPECT_EQ(platRegOpenKey(PLAT_HKEY_LOCAL_MACHINE, kKey), nullptr);

  // A key created with no values still exists afterwards.
  ASSERT_EQ(platRegCloseKey(platRegCreateKey(PLAT_HKEY_LOCAL_MACHINE, kKey)), PLAT_REG_OK);
  EXPECT_TRUE(fs::exists(keyDir() / "HKEY_LOCAL_MACHINE.reg"));
  // Both hives share the folder, which now exists, so this proves that a key's existence goes by
  // its hive file and not by the folder.
  EXPECT_EQ(platRegOpenKey(PLAT_HKEY_CURRENT_USER, kKey), nullptr);

  const uint8_t one[4] = {1, 0, 0, 0}, two[4] = {2, 0, 0, 0};
  // Both handles are open at once on the same path and set the same value name, so any state
  // shared between hives would let one number overwrite the other.
  PlatRegKey* user = platRegCreateKey(PLAT_HKEY_CURRENT_USER, kKey);
  PlatRegKey* machine = platRegCreateKey(PLAT_HKEY_LOCAL_MACHINE, kKey);
  ASSERT_TRUE(user && machine);
  platRegSetValue(user, "Joystick", PLAT_REG_DWORD, one, 4);
  platRegSetValue(machine, "Joystick", PLAT_REG_DWORD, two, 4);
  EXPECT_EQ(platRegCloseKey(user), PLAT_REG_OK);
  EXPECT_EQ(platRegCloseKey(machine), PLAT_REG_OK);

  for (auto [hive, want] : {std::pair{PLAT_HKEY_CURRENT_USER, 1}, std::pair{PLAT_HKEY_LOCAL_MACHINE, 2}}) {
    PlatRegKey* key = platRegOpenKey(hive, kKey);
    ASSERT_NE(key, nullptr);
    std::vector<uint8_t> got;
    ASSERT_TRUE(query(key, "Joystick", nullptr, &got));
    EXPECT_EQ(got, (std::vector<uint8_t>{static_cast<uint8_t>(want), 0, 0, 0}));
    platRegCloseKey(key);
  }
}

TEST_F(RegistryTest, KeyComponentsAndValueNamesIgnoreLetterCase) {
  const uint8_t v[4] = {9, 0, 0, 0};
  PlatRegKey* key = platRegCreateKey(PLAT_HKEY_CURRENT_USER, kKey);
  platRegSetValue(key, "VMode", PLAT_REG_DWORD, v, 4);
  platRegCloseKey(key);

  // Differs from kKey in the case of several components, and the query below does the same for the
  // value name.
  key = platRegOpenKey(PLAT_HKEY_CURRENT_USER, "software\\QUELLMARCH\\vantiremberGateDemo\\0.169");
  ASSERT_NE(key, nullptr);
  std::vector<uint8_t> got;
  EXPECT_TRUE(query(key, "vmode", nullptr, &got));
  platRegCloseKey(key);

  // Setting a name spelt otherwise replaces the value rather than adding one.
  key = platRegCreateKey(PLAT_HKEY_CURRENT_USER, "Software\\quellmarch\\VantirEmberGateDemo\\0.169");
  ASSERT_NE(key, nullptr);
  const uint8_t w[4] = {3, 0, 0, 0};
  platRegSetValue(key, "VMODE", PLAT_REG_DWORD, w, 4);
  EXPECT_EQ(platRegCloseKey(key), PLAT_REG_OK);
  // On a case-sensitive file system a second spelling could make a second folder beside
  // Quellmarch. One entry under the root shows that the existing folder was reused.
  EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1);
  const std::string text = slurp(userFile());
  // The spelling first stored stays in the file; only the data changes, from 9 to 3.
  EXPECT_EQ(text.find("VMODE"), std::string::npos) << text;
  EXPECT_NE(text.find("\"VMode\"=dword:00000003"), std::string::npos) << text;
}

TEST_F(RegistryTest, ReopeningForChangeKeepsValuesNotSetAgain) {
  const uint8_t a[4] = {1, 0, 0, 0}, b[2] = {0xAB, 0xCD}, c[4] = {7, 0, 0, 0};
  PlatRegKey* key = platRegCreateKey(PLAT_HKEY_CURRENT_USER, kKey);
  platRegSetValue(key, "Kept", PLAT_REG_DWORD, a, 4);
  platRegSetValue(key, "Changed", PLAT_REG_BINARY, b, 2);
  platRegCloseKey(key);

  // Creating a key that exists loads its values first. Without that, the close would write a file
  // holding Changed alone.
  key = platRegCreateKey(PLAT_HKEY_CURRENT_USER, kKey);
  // Replaces a 2-byte binary value with a 4-byte dword, so the type and size must change along
  // with the data.
  platRegSetValue(key, "Changed", PLAT_REG_DWORD, c, 4);
  platRegCloseKey(key);

  key = platRegOpenKey(PLAT_HKEY_CURRENT_USER, kKey);
  uint32_t type = 0;
  std::vector<uint8_t> got;
  ASSERT_TRUE(query(key, "Kept", &type, &got));
  EXPECT_EQ(got, (std::vector<uint8_t>{1, 0, 0, 0}));
  ASSERT_TRUE(query(key, "Changed", &type, &got));
  EXPECT_EQ(type, PLAT_REG_DWORD);
  EXPECT_EQ(got, (std::vector<uint8_t>{7, 0, 0, 0}));
  platRegCloseKey(key);
}

TEST_F(RegistryTest, BadLinesAreSkippedOneByOneAndTheRestLoads) {
  // The opening comment ends in a backslash, which must not join Good1 to it. Line endings are
  // mixed on purpose, and Split is one value over two lines, so neither of its lines counts as
  // unread.
  std::string text =
      "; written by hand, ending in a backslash \\\r\n"
      "\"Good1\"=dword:0000002a\r\n"
      "\"BadHex\"=hex:0g,00\n"
      "\"OddDigits\"=hex:001\n"
      "\"TrailingComma\"=hex:01,02,\n"
      "\"TooLong\"=dword:123456789\n"
      "\"Text\"=sz:\"hello\"\n"
      "\"Unclosed=dword:00000001\n"
      "\"\"=dword:00000001\n"
      "NoQuotes=dword:00000001\n"
      "# another comment\n"
      "\"Good2\" = hex: 01, 02 ,03\n"
      "\"Split\"=hex:0a,0b,\\\n"
      "    0c,0d\n"
      "garbage \x01\x02\xff\n";
  // The length is given because the literal holds a zero byte: built from the pointer alone, the
  // string would stop after the first four characters. 22 counts everything up to and including
  // the newline.
  text += std::string("\"Nul\0\"=dword:00000001\n", 22);
  text += "\"CutShort\"=hex:01,\\\n";  // its continuation never came: Good3 stays a value of its own
  text += "\"Good3\"=dword:ff\n\"Last\"=hex:01,\\";  // a continuation cut off by the end
  writeUserFile(text);

  PlatRegKey* key = platRegOpenKey(PLAT_HKEY_CURRENT_USER, kKey);
  ASSERT_NE(key, nullptr);
  std::vector<uint8_t> got;
  ASSERT_TRUE(query(key, "Good1", nullptr, &got));
  EXPECT_EQ(got, (std::vector<uint8_t>{42, 0, 0, 0}));
  // Blanks around the equals sign and the commas are allowed.
  ASSERT_TRUE(query(key, "Good2", nullptr, &got));
  EXPECT_EQ(got, (std::vector<uint8_t>{1, 2, 3}));
  ASSERT_TRUE(query(key, "Split", nullptr, &got));
  EXPECT_EQ(got, (std::vector<uint8_t>{10, 11, 12, 13}));
  // A dword may have fewer than eight digits: ff reads as 255. TooLong, with nine, is refused.
  ASSERT_TRUE(query(key, "Good3", nullptr, &got));
  EXPECT_EQ(got, (std::vector<uint8_t>{255, 0, 0, 0}));
  // Nul is looked up by its first three letters, so a reader that cut the name at the zero byte
  // would be caught here.
  for (const char* bad : {"BadHex", "OddDigits", "TrailingComma", "TooLong", "Text", "Unclosed", "NoQuotes", "Nul", "CutShort", "Last"}) {
    SCOPED_TRACE(bad);
    uint32_t size = 0;
    EXPECT_EQ(platRegQueryValue(key, bad, nullptr, nullptr, &size), PLAT_REG_NOT_FOUND);
  }
  // Every line that held no value is counted, the empty name's too.
  EXPECT_EQ(platRegUnreadLines(key), 12);
  platRegCloseKey(key);
}

// A rewrite would lose what could not be read: the damaged file goes aside
// as it was, and the new file reads cleanly. A clean file leaves no copy.
TEST_F(RegistryTest, RewritingADamagedHiveKeepsTheDamagedFileBesideTheNewOne) {
  const uint8_t one[4] = {1, 0, 0, 0};
  // The damaged pass comes first and leaves a copy behind, so the removal below is what lets the
  // clean pass prove that no copy is made.
  for (const bool damaged : {true, false}) {
    SCOPED_TRACE(damaged ? "damaged" : "clean");
    const std::string text = std::string("\"Kept\"=dword:00000007\n") + (damaged ? "\"Cut\"=hex:01,\x01\n" : "");
    writeUserFile(text);
    fs::remove(userFile().string() + ".damaged");
    PlatRegKey* key = platRegCreateKey(PLAT_HKEY_CURRENT_USER, kKey);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(platRegUnreadLines(key), damaged ? 1 : 0);
    EXPECT_EQ(platRegKeyFile(key), userFile().string());
    // The path is reported for a clean file too; it says where a copy would go, not that one
    // exists.
    EXPECT_EQ(platRegDamagedCopy(key), userFile().string() + ".damaged");
    ASSERT_EQ(platRegSetValue(key, "New", PLAT_REG_DWORD, one, 4), PLAT_REG_OK);
    ASSERT_EQ(platRegCloseKey(key), PLAT_REG_OK);
    EXPECT_EQ(fs::exists(userFile().string() + ".damaged"), damaged);
    if (damaged) {
      // Compared byte for byte, since the unreadable line survives only in this copy.
      EXPECT_EQ(slurp(userFile().string() + ".damaged"), text);
    }
    key = platRegOpenKey(PLAT_HKEY_CURRENT_USER, kKey);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(platRegUnreadLines(key), 0);
    std::vector<uint8_t> got;
    EXPECT_TRUE(query(key, "Kept", nullptr, &got) && query(key, "New", nullptr, &got));
    platRegCloseKey(key);
  }
}

TEST_F(RegistryTest, NamesWithQuotesAndBackslashesSurviveTheFile) {
  // The name ends in a backslash, the hardest case: written as it is, it would stand right before
  // the closing quote and could be read as escaping it.
  const char* name = "a\"b\\c\\";
  const uint8_t v[1] = {0x5a};
  PlatRegKey* key = platRegCreateKey(PLAT_HKEY_CURRENT_USER, kKey);
  ASSERT_EQ(platRegSetValue(key, name, PLAT_REG_BINARY, v, 1), PLAT_REG_OK);
  platRegCloseKey(key);
  key = platRegOpenKey(PLAT_HKEY_CURRENT_USER, kKey);
  std::vector<uint8_t> got;
  EXPECT_TRUE(query(key, name, nullptr, &got));
  EXPECT_EQ(got, std::vector<uint8_t>{0x5a});
  platRegCloseKey(key);
}

TEST_F(RegistryTest, AShortBufferGetsTheSizeAndNoBytes) {
  const uint8_t v[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  PlatRegKey* key = platRegCreateKey(PLAT_HKEY_CURRENT_USER, kKey);
  platRegSetValue(key, "Eight", PLAT_REG_BINARY, v, 8);
  uint8_t buf[4] = {0, 0, 0, 0};
  uint32_t size = sizeof buf;
  // The value is queried through the handle that set it, before any close, so a set value is
  // visible at once. The size goes in as the room available (4) and comes out as the room needed
  // (8).
  EXPECT_EQ(platRegQueryValue(key, "Eight", nullptr, buf, &size), PLAT_REG_MORE_DATA);
  EXPECT_EQ(size, 8u);
  // The value's first byte is 1, so a partial copy would show here.
  EXPECT_EQ(buf[0], 0);
  size = 0;
  EXPECT_EQ(platRegQueryValue(key, "Missing", nullptr, nullptr, &size), PLAT_REG_NOT_FOUND);
  platRegCloseKey(key);
}

TEST_F(RegistryTest, BadRequestsAreRefused) {
  const uint8_t v[8] = {};
  // The paths hold a parent step, an empty middle component, a forward slash, a single dot, and an
  // empty first and last component. Each must be refused by both create and open.
  for (const char* path : {"SOFTWARE\\..\\kelvo_escape", "SOFTWARE\\a\\\\b", "SOFTWARE\\a/b", "a\\.", "\\a", "a\\b\\"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(platRegCreateKey(PLAT_HKEY_CURRENT_USER, path), nullptr);
    EXPECT_EQ(platRegOpenKey(PLAT_HKEY_CURRENT_USER, path), nullptr);
  }
  EXPECT_EQ(platRegCreateKey(PLAT_HKEY_CURRENT_USER, nullptr), nullptr);
  EXPECT_EQ(platRegCreateKey(static_cast<PlatRegHive>(7), kKey), nullptr);
  // With SOFTWARE dropped, the first path would climb from the root to its parent, so that is
  // where an escaped folder would appear.
  EXPECT_FALSE(fs::exists(root.parent_path() / "kelvo_escape"));

  PlatRegKey* key = platRegCreateKey(PLAT_HKEY_CURRENT_USER, kKey);
  ASSERT_NE(key, nullptr);
  // A dword takes exactly 4 bytes: both 2 and 8 are refused.
  EXPECT_EQ(platRegSetValue(key, "Short", PLAT_REG_DWORD, v, 2), PLAT_REG_FAILED);
  EXPECT_EQ(platRegSetValue(key, "Long", PLAT_REG_DWORD, v, 8), PLAT_REG_FAILED);
  EXPECT_EQ(platRegSetValue(key, "Text", 1, v, 8), PLAT_REG_FAILED);
  EXPECT_EQ(platRegSetValue(key, "", PLAT_REG_BINARY, v, 8), PLAT_REG_FAILED);
  // Values are stored by line, so a newline in a name would break its entry in two.
  EXPECT_EQ(platRegSetValue(key, "Line\nBreak", PLAT_REG_BINARY, v, 8), PLAT_REG_FAILED);
  EXPECT_EQ(platRegSetValue(key, "Null", PLAT_REG_BINARY, nullptr, 8), PLAT_REG_FAILED);
  // One byte over the limit, backed by a real buffer of that size, so the size alone is the reason
  // for the refusal.
  std::vector<uint8_t> huge(PLAT_REG_MAX_VALUE + 1);
  EXPECT_EQ(platRegSetValue(key, "Huge", PLAT_REG_BINARY, huge.data(), PLAT_REG_MAX_VALUE + 1), PLAT_REG_FAILED);
  platRegCloseKey(key);

  key = platRegOpenKey(PLAT_HKEY_CURRENT_USER, kKey);
  ASSERT_NE(key, nullptr);
  // The same type and size are accepted on a created key; the refusal comes from the handle having
  // been opened rather than created.
  EXPECT_EQ(platRegSetValue(key, "ReadOnly", PLAT_REG_BINARY, v, 8), PLAT_REG_FAILED);
  platRegCloseKey(key);
}

TEST_F(RegistryTest, ARootThatCannotHoldFoldersRefusesKeys) {
  fs::create_directories(root);
  std::ofstream(root / "plain-file") << "not a directory";
  // A path that runs through a regular file cannot be made into folders, whatever rights the test
  // runs with.
  platRegSetRoot((root / "plain-file" / "config").c_str());
  EXPECT_EQ(platRegCreateKey(PLAT_HKEY_CURRENT_USER, kKey), nullptr);
  EXPECT_EQ(platRegOpenKey(PLAT_HKEY_CURRENT_USER, kKey), nullptr);
}

TEST_F(RegistryTest, AHiveFileThatCannotBeReadIsNeitherOpenedNorReplaced) {
  // Reading this link fails even for root: the process's own memory at 0.
  fs::create_directories(keyDir());
  fs::create_symlink("/proc/self/mem", userFile());
  EXPECT_EQ(platRegOpenKey(PLAT_HKEY_CURRENT_USER, kKey), nullptr);
  // Creating must fail as well: starting from an empty key would replace contents that were never
  // read.
  EXPECT_EQ(platRegCreateKey(PLAT_HKEY_CURRENT_USER, kKey), nullptr);
  // Checks the link itself, because moving a new file into place would leave a regular file here.
  EXPECT_TRUE(fs::is_symlink(userFile()));
  EXPECT_FALSE(fs::exists(userFile().string() + ".tmp"));
}

TEST_F(RegistryTest, AFailedWriteLeavesTheOldFileWhole) {
  const uint8_t a[4] = {1, 0, 0, 0}, b[4] = {2, 0, 0, 0};
  PlatRegKey* key = platRegCreateKey(PLAT_HKEY_CURRENT_USER, kKey);
  platRegSetValue(key, "Value", PLAT_REG_DWORD, a, 4);
  ASSERT_EQ(platRegCloseKey(key), PLAT_REG_OK);
  const std::string before = slurp(userFile());

  // A directory where the temporary file goes makes the write fail.
  fs::create_directories(userFile().string() + ".tmp");
  key = platRegCreateKey(PLAT_HKEY_CURRENT_USER, kKey);
  // Creating still succeeds, as the old file reads well; the failure appears only at the close, so
  // callers must check that result.
  ASSERT_NE(key, nullptr);
  platRegSetValue(key, "Value", PLAT_REG_DWORD, b, 4);
  EXPECT_EQ(platRegCloseKey(key), PLAT_REG_FAILED);
  EXPECT_EQ(slurp(userFile()), before);
}

TEST_F(RegistryTest, TheDefaultRootFollowsTheConfigHomeRules) {
  // Drops the root set by SetUp, which would otherwise hide the environment.
  platRegSetRoot(nullptr);
  const char* old_xdg = std::getenv("XDG_CONFIG_HOME");
  const char* old_home = std::getenv("HOME");
  // Copied because setenv may invalidate what getenv returned. The old pointers serve afterwards
  // only to tell whether a variable was set.
  std::string saved_xdg = old_xdg ? old_xdg : "", saved_home = old_home ? old_home : "";

  ::setenv("HOME", "/home/pilot", 1);
  ::setenv("XDG_CONFIG_HOME", "/srv/conf", 1);
  // XDG_CONFIG_HOME is used as it stands, while HOME gets .config appended. The environment is
  // read again on each call, so the changes below take effect at once.
  EXPECT_EQ(platRegRoot(), "/srv/conf");
  ::setenv("XDG_CONFIG_HOME", "relative/conf", 1);  // not absolute: ignored
  EXPECT_EQ(platRegRoot(), "/home/pilot/.config");
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(platRegRoot(), "/home/pilot/.config");
  platRegSetRoot("/tmp/override");
  EXPECT_EQ(platRegRoot(), "/tmp/override");

  // No else is needed: the variable was already unset above, whereas HOME still holds the test's
  // value and must be restored or removed.
  if (old_xdg) ::setenv("XDG_CONFIG_HOME", saved_xdg.c_str(), 1);
  if (old_home)
    ::setenv("HOME", saved_home.c_str(), 1);
  else
    ::unsetenv("HOME");
  platRegSetRoot(root.c_str());
}

}  // namespace
