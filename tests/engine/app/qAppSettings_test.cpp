// Settings register once by name, load only what fits, and go to the registry
// of their scope's hive.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/qAppSettings.h"
#include "app/qAppSysInfo.h"
#include "platform/plat_registry.h"
#include "platform/plat_sysinfo.h"
#include "qError/qError.h"
#include "test_temp_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kKey = "SOFTWARE\\Quellmarch\\VantirEmberGateDemo\\0.169";

// A machine that answers at once: no CPUID and nothing to time against.
class QuietMachine : public PlatSysSource {
 public:
  int cpuidSupported() override { return 0; }
  uint64_t perfFrequency() override { return 0; }
  uint64_t physicalMemory() override { return ram; }
  // In bytes: 64 << 20 is 64 MB. A test may change it before calling init() again.
  uint64_t ram = 64ull << 20;
};

class SettingsTest : public ::testing::Test {
 protected:
  TestTempDir scratch;
  // Built from scratch, so it has to stay declared after it: members are initialised in order of
  // declaration.
  fs::path root = scratch.path() / "registry";
  QuietMachine machine;

  void SetUp() override {
    qErrClearFileFaults();
    // The registry root and the machine are set before init(), because initialising already reads
    // the system record from the machine.
    platRegSetRoot(root.c_str());
    platSysSetSource(&machine);
    init();
  }
  void TearDown() override {
    qAppFreeSettings();
    // The machine is a member of the fixture, so the probe must let go of it before the fixture is
    // destroyed.
    platSysSetSource(nullptr);
    platRegSetRoot(nullptr);
  }
  static void init() { qAppInitSettings("Quellmarch", "VantirEmberGateDemo", "0.169"); }
  // The SOFTWARE level of kKey has no directory of its own; both hives share this directory, one
  // file each.
  fs::path keyDir() const { return root / "Quellmarch" / "VantirEmberGateDemo" / "0.169"; }
  // Reads the bytes unchanged. A file that cannot be opened gives an empty string, so a check that
  // some text is absent also holds when there is no file.
  static std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Stores raw values under both hives, as another program might have.
  static void store(PlatRegHive hive, const char* name, uint32_t type, std::vector<uint8_t> bytes) {
    // One call writes one value to the one hive given. Tests call this repeatedly for the same
    // hive and rely on the earlier values staying.
    PlatRegKey* key = platRegCreateKey(hive, kKey);
    ASSERT_NE(key, nullptr);
    ASSERT_EQ(platRegSetValue(key, name, type, bytes.data(), static_cast<uint32_t>(bytes.size())), PLAT_REG_OK);
    ASSERT_EQ(platRegCloseKey(key), PLAT_REG_OK);
  }
  // Loading needs the key in both hives, even when one of them holds no values, so tests that fill
  // a single hive start from here.
  static void makeBothKeys() {
    for (PlatRegHive hive : {PLAT_HKEY_CURRENT_USER, PLAT_HKEY_LOCAL_MACHINE})
      ASSERT_EQ(platRegCloseKey(platRegCreateKey(hive, kKey)), PLAT_REG_OK);
  }
};

struct Defaults {
  int32_t vmode;
  float volume;
  double gamma;
  const char* player;
  uint8_t fill;
  int32_t machine_word;
};

// Registers one setting of each kind, with MachineWord as the only one in the machine scope. Each
// default is written straight into the record, where a later load may replace it.
void registerAll(const Defaults& d) {
  qAppAddSetting("VMode", QSETTING_INT, 0, QSETTING_USER)->value.i = d.vmode;
  qAppAddSetting("SoundVolume", QSETTING_FLOAT, 0, QSETTING_USER)->value.f = d.volume;
  qAppAddSetting("Gamma", QSETTING_DOUBLE, 0, QSETTING_USER)->value.d = d.gamma;
  QSetting* name = qAppAddSetting("PlayerName", QSETTING_TEXT, 20, QSETTING_USER);
  // strncpy fills the rest of the 20 bytes with zeros. The name must be shorter than 20 characters
  // to keep its terminator, which the string comparisons need.
  std::strncpy(reinterpret_cast<char*>(name->value.blob), d.player, 20);
  QSetting* map = qAppAddSetting("CmdMap", QSETTING_BLOCK, 4 * 600, QSETTING_USER);
  // The bytes count up from fill and wrap at 256, so a shifted or shortened block shows up in the
  // comparison.
  for (int i = 0; i < 4 * 600; ++i) map->value.blob[i] = static_cast<uint8_t>(d.fill + i);
  qAppAddSetting("MachineWord", QSETTING_INT, 0, QSETTING_MACHINE)->value.i = d.machine_word;
}

TEST_F(SettingsTest, EveryKindRoundTripsThroughTheRegistry) {
  const Defaults saved{7, 0.25f, 2.2, "Maverick", 3, -123456};
  registerAll(saved);
  ASSERT_EQ(qAppSaveSettings(), 1);
  EXPECT_TRUE(fs::exists(keyDir() / "HKEY_CURRENT_USER.reg"));
  EXPECT_TRUE(fs::exists(keyDir() / "HKEY_LOCAL_MACHINE.reg"));
  const std::string user = slurp(keyDir() / "HKEY_CURRENT_USER.reg");
  EXPECT_NE(user.find("\"VMode\"=dword:00000007"), std::string::npos) << user;
  // 0.25f is 0x3e800000, stored as its four raw bytes with the lowest first.
  EXPECT_NE(user.find("\"SoundVolume\"=hex:00,00,80,3e"), std::string::npos) << user;
  EXPECT_EQ(user.find("MachineWord"), std::string::npos) << user;
  // -123456 as an unsigned 32-bit word: 0x100000000 - 0x1e240 = 0xfffe1dc0.
  EXPECT_NE(slurp(keyDir() / "HKEY_LOCAL_MACHINE.reg").find("\"MachineWord\"=dword:fffe1dc0"), std::string::npos);

  // The next run registers other defaults; the registry's values win.
  qAppFreeSettings();
  init();
  // Every default here differs from the saved value, so the checks below can only pass if the load
  // replaced it.
  registerAll(Defaults{5, 1.0f, 1.0, "Default", 0, 0});
  ASSERT_EQ(qAppLoadSettings(), 1);
  EXPECT_EQ(qAppFindSetting("VMode")->value.i, 7);
  EXPECT_EQ(qAppFindSetting("SoundVolume")->value.f, 0.25f);
  EXPECT_EQ(qAppFindSetting("Gamma")->value.d, 2.2);
  EXPECT_STREQ(reinterpret_cast<char*>(qAppFindSetting("PlayerName")->value.blob), "Maverick");
  const uint8_t* map = qAppFindSetting("CmdMap")->value.blob;
  EXPECT_EQ(map[0], 3);
  // 3 + 2399 = 2402, which wraps to 98 in a byte; this is the last of the 2400 bytes.
  EXPECT_EQ(map[2399], static_cast<uint8_t>(3 + 2399));
  EXPECT_EQ(qAppFindSetting("MachineWord")->value.i, -123456);
}

TEST_F(SettingsTest, ADuplicateRegistrationReturnsTheFirstRecordUnchanged) {
  QSetting* first = qAppAddSetting("VMode", QSETTING_INT, 0, QSETTING_USER);
  ASSERT_NE(first, nullptr);
  first->value.i = 5;
  QSetting* other = qAppAddSetting("Other", QSETTING_INT, 0, QSETTING_USER);
  // Kind, size and scope all differ from the first registration, and all three are ignored.
  QSetting* again = qAppAddSetting("VMode", QSETTING_BLOCK, 40, QSETTING_TRANSIENT);
  EXPECT_EQ(again, first);
  EXPECT_EQ(again->kind, QSETTING_INT);
  EXPECT_EQ(again->size, 4);
  EXPECT_EQ(again->scope, QSETTING_USER);
  EXPECT_EQ(again->value.i, 5);
  // The list runs from the last registered to the first, each name once.
  EXPECT_EQ(other->next, first);
  EXPECT_EQ(first->next, nullptr);
}

TEST_F(SettingsTest, SizesFollowTheKindAndUnusableRegistrationsAreRefused) {
  // The numeric kinds ignore the size argument: 99 here still gives the 4 bytes of an int.
  EXPECT_EQ(qAppAddSetting("Int", QSETTING_INT, 99, QSETTING_USER)->size, 4);
  EXPECT_EQ(qAppAddSetting("Float", QSETTING_FLOAT, 0, QSETTING_USER)->size, 4);
  EXPECT_EQ(qAppAddSetting("Double", QSETTING_DOUBLE, 3, QSETTING_USER)->size, 8);
  QSetting* blob = qAppAddSetting("Camera", QSETTING_BLOCK, 12, QSETTING_TRANSIENT);
  ASSERT_NE(blob, nullptr);
  EXPECT_EQ(blob->size, 12);
  // A new block starts zeroed, so a setting that is never loaded has a defined value.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(blob->value.blob[i], 0);

  struct Refused {
    const char* name;
    int kind, size;
  } refused[] = {{"Empty", QSETTING_BLOCK, 0}, {"EmptyText", QSETTING_TEXT, 0}, {"Negative", 5, -4},
                 {"KindTooHigh", 8, 4}, {"KindNegative", -1, 4}};
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(qAppAddSetting(r.name, r.kind, r.size, QSETTING_USER), nullptr);
    // A refused registration must not leave a half-made record in the list either.
    EXPECT_EQ(qAppFindSetting(r.name), nullptr);
  }
  EXPECT_EQ(qAppAddSetting(nullptr, QSETTING_INT, 0, QSETTING_USER), nullptr);
}

TEST_F(SettingsTest, FindMatchesTheNameExactly) {
  QSetting* vmode = qAppAddSetting("VMode", QSETTING_INT, 0, QSETTING_USER);
  EXPECT_EQ(qAppFindSetting("VMode"), vmode);
  // These differ by case, by a trailing space or by a missing last letter, so neither a case-blind
  // nor a prefix comparison would pass.
  for (const char* other : {"vmode", "VMODE", "VMode ", "VMod", ""}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(qAppFindSetting(other), nullptr);
  }
  EXPECT_EQ(qAppFindSetting(nullptr), nullptr);
}

TEST_F(SettingsTest, OnlyAStoredValueOfTheSettingsExactSizeLoads) {
  makeBothKeys();
  // The registry type is not compared, only the size.
  store(PLAT_HKEY_CURRENT_USER, "AsDword", PLAT_REG_DWORD, {9, 0, 0, 0});
  store(PLAT_HKEY_CURRENT_USER, "AsBinary", PLAT_REG_BINARY, {9, 0, 0, 0});
  // The first four bytes are those of a valid 9, so a load that cut the value down to size would
  // give 9 instead of the default.
  store(PLAT_HKEY_CURRENT_USER, "TooLong", PLAT_REG_BINARY, {9, 0, 0, 0, 0, 0, 0, 0});
  store(PLAT_HKEY_CURRENT_USER, "TooShort", PLAT_REG_BINARY, {9, 0});
  // The eight bytes of the double 1.0. A float setting takes four, and the value is not converted.
  store(PLAT_HKEY_CURRENT_USER, "FloatAsDouble", PLAT_REG_BINARY, {0, 0, 0, 0, 0, 0, 0xf0, 0x3f});
  // One byte short of the 20 registered below, so even text that would fit is not loaded.
  store(PLAT_HKEY_CURRENT_USER, "OldName", PLAT_REG_BINARY, std::vector<uint8_t>(19, 'x'));
  // Name and size fit, but the setting is registered for the user, so this hive is not searched
  // for it.
  store(PLAT_HKEY_LOCAL_MACHINE, "WrongHive", PLAT_REG_DWORD, {9, 0, 0, 0});

  for (const char* n : {"AsDword", "AsBinary", "TooLong", "TooShort", "WrongHive"})
    qAppAddSetting(n, QSETTING_INT, 0, QSETTING_USER)->value.i = 1;
  qAppAddSetting("FloatAsDouble", QSETTING_FLOAT, 0, QSETTING_USER)->value.f = 0.5f;
  QSetting* name = qAppAddSetting("OldName", QSETTING_TEXT, 20, QSETTING_USER);
  std::strcpy(reinterpret_cast<char*>(name->value.blob), "Default");

  // Values of the wrong size do not make the load fail; each such setting just keeps its default.
  ASSERT_EQ(qAppLoadSettings(), 1);
  EXPECT_EQ(qAppFindSetting("AsDword")->value.i, 9);
  EXPECT_EQ(qAppFindSetting("AsBinary")->value.i, 9);
  EXPECT_EQ(qAppFindSetting("TooLong")->value.i, 1);
  EXPECT_EQ(qAppFindSetting("TooShort")->value.i, 1);
  EXPECT_EQ(qAppFindSetting("WrongHive")->value.i, 1);
  EXPECT_EQ(qAppFindSetting("FloatAsDouble")->value.f, 0.5f);
  EXPECT_STREQ(reinterpret_cast<char*>(name->value.blob), "Default");
}

// A hive file with a line that cannot be read is named at the load (the
// value on it keeps its default, the others load) and again at the save,
// which keeps the damaged file aside.
TEST_F(SettingsTest, ADamagedHiveFileIsReportedAtTheLoadAndKeptAtTheSave) {
  makeBothKeys();
  const fs::path user = keyDir() / "HKEY_CURRENT_USER.reg";
  // zz is not hexadecimal, so exactly one of the two lines is unreadable, the count expected in
  // the message below.
  const std::string damaged = "\"Good\"=dword:00000009\n\"Bad\"=dword:zz\n";
  std::ofstream(user, std::ios::binary) << damaged;
  qAppAddSetting("Good", QSETTING_INT, 0, QSETTING_USER)->value.i = 1;
  qAppAddSetting("Bad", QSETTING_INT, 0, QSETTING_USER)->value.i = 1;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(qAppLoadSettings(), 1);
  const std::string load = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(qAppFindSetting("Good")->value.i, 9);
  EXPECT_EQ(qAppFindSetting("Bad")->value.i, 1);
  EXPECT_NE(load.find("kelvo: " + user.string() + ": damaged (unreadable lines: 1)"), std::string::npos) << load;

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(qAppSaveSettings(), 1);
  const std::string save = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(save.find("kelvo: " + user.string() + ": damaged: kept as " + user.string() + ".damaged"),
            std::string::npos)
      << save;
  EXPECT_EQ(slurp(user.string() + ".damaged"), damaged);
  // The save writes what the record holds. The load left Bad at its default 1, so that is what
  // replaces the unreadable line.
  EXPECT_NE(slurp(user).find("\"Bad\"=dword:00000001"), std::string::npos);

  // Rewritten, the file loads without a word.
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(qAppLoadSettings(), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// The machine's file is written before the user's, which is read only
// beside it; a file that cannot be written is said on the terminal and in
// the error log, and the save fails.
TEST_F(SettingsTest, TheMachinesFileGoesFirstAndAFailedWriteIsSaid) {
  makeBothKeys();
  qAppAddSetting("Mine", QSETTING_INT, 0, QSETTING_USER)->value.i = 3;
  qAppAddSetting("Ours", QSETTING_INT, 0, QSETTING_MACHINE)->value.i = 4;
  const fs::path user = keyDir() / "HKEY_CURRENT_USER.reg", machine = keyDir() / "HKEY_LOCAL_MACHINE.reg";
  ASSERT_EQ(qAppSaveSettings(), 1);
  // Equal times are allowed, since two quick writes can get the same time stamp.
  EXPECT_LE(fs::last_write_time(machine), fs::last_write_time(user));
  // A directory where the user's file is written first: that write fails.
  fs::create_directories(user.string() + ".tmp/x");
  // Taken after the save that worked, so it holds Mine as 3. Finding it unchanged later shows that
  // the failed save let nothing of the new 5 through.
  const std::string before = slurp(user);
  qAppFindSetting("Mine")->value.i = 5;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(qAppSaveSettings(), 0);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("kelvo: " + user.string() + ": could not be written"), std::string::npos) << said;
  EXPECT_EQ(slurp(user), before);
  fs::remove_all(user.string() + ".tmp");
}

TEST_F(SettingsTest, SettingsOfOtherScopesAreNeitherSavedNorLoaded) {
  qAppAddSetting("FullScreen", QSETTING_INT, 0, QSETTING_TRANSIENT)->value.i = 1;
  // A scope of -1 is still accepted at registration; such a setting lives in memory only, like a
  // transient one.
  qAppAddSetting("Odd", QSETTING_INT, 0, -1)->value.i = 1;
  qAppAddSetting("Window", QSETTING_BLOCK, 40, QSETTING_TRANSIENT);
  ASSERT_EQ(qAppSaveSettings(), 1);
  for (const char* hive : {"HKEY_CURRENT_USER.reg", "HKEY_LOCAL_MACHINE.reg"}) {
    const std::string text = slurp(keyDir() / hive);
    EXPECT_EQ(text.find("FullScreen"), std::string::npos) << text;
    EXPECT_EQ(text.find("Window"), std::string::npos) << text;
    EXPECT_EQ(text.find("Odd"), std::string::npos) << text;
  }
  // Planted in both hives with the right size of 4 bytes, so only the scope can keep this 0 from
  // replacing the 1.
  store(PLAT_HKEY_CURRENT_USER, "FullScreen", PLAT_REG_DWORD, {0, 0, 0, 0});
  store(PLAT_HKEY_LOCAL_MACHINE, "FullScreen", PLAT_REG_DWORD, {0, 0, 0, 0});
  ASSERT_EQ(qAppLoadSettings(), 1);
  EXPECT_EQ(qAppFindSetting("FullScreen")->value.i, 1);
}

TEST_F(SettingsTest, WithoutBothKeysNothingLoadsAndTheDefaultsStay) {
  qAppAddSetting("VMode", QSETTING_INT, 0, QSETTING_USER)->value.i = 5;
  EXPECT_EQ(qAppLoadSettings(), 0);  // the first run: no key at all
  EXPECT_EQ(qAppFindSetting("VMode")->value.i, 5);

  store(PLAT_HKEY_CURRENT_USER, "VMode", PLAT_REG_DWORD, {7, 0, 0, 0});
  EXPECT_EQ(qAppLoadSettings(), 0);  // the per-machine key is missing
  EXPECT_EQ(qAppFindSetting("VMode")->value.i, 5);

  // An empty key is enough: it adds no value, yet the user's 7 now loads.
  ASSERT_EQ(platRegCloseKey(platRegCreateKey(PLAT_HKEY_LOCAL_MACHINE, kKey)), PLAT_REG_OK);
  EXPECT_EQ(qAppLoadSettings(), 1);
  EXPECT_EQ(qAppFindSetting("VMode")->value.i, 7);
}

TEST_F(SettingsTest, AnUnusableConfigDirectoryFailsLoadAndSaveButKeepsTheValues) {
  fs::create_directories(root);
  std::ofstream(root / "plain-file") << "in the way";
  // The root is now a regular file, so no key directory can be made or found below it.
  platRegSetRoot((root / "plain-file").c_str());
  qAppAddSetting("VMode", QSETTING_INT, 0, QSETTING_USER)->value.i = 6;
  EXPECT_EQ(qAppSaveSettings(), 0);
  EXPECT_EQ(qAppLoadSettings(), 0);
  EXPECT_EQ(qAppFindSetting("VMode")->value.i, 6);
  EXPECT_EQ(slurp(root / "plain-file"), "in the way");
}

TEST_F(SettingsTest, AFailedSaveKeepsWhatWasWrittenToTheOtherHive) {
  qAppAddSetting("VMode", QSETTING_INT, 0, QSETTING_USER)->value.i = 6;
  qAppAddSetting("MachineWord", QSETTING_INT, 0, QSETTING_MACHINE)->value.i = 2;
  // The per-machine file cannot be replaced: a directory holds its temporary name.
  fs::create_directories(keyDir() / "HKEY_LOCAL_MACHINE.reg.tmp");
  // The machine's file is tried first and fails, but the user's is still written; the result is 0
  // if either fails.
  EXPECT_EQ(qAppSaveSettings(), 0);
  EXPECT_NE(slurp(keyDir() / "HKEY_CURRENT_USER.reg").find("\"VMode\"=dword:00000006"), std::string::npos);
  EXPECT_FALSE(fs::exists(keyDir() / "HKEY_LOCAL_MACHINE.reg"));
}

TEST_F(SettingsTest, TheStoreDoesNothingBeforeItIsInitialised) {
  // SetUp has already initialised the store, so freeing it brings back the state before that.
  qAppFreeSettings();
  EXPECT_EQ(qAppLoadSettings(), 0);
  EXPECT_EQ(qAppSaveSettings(), 0);
  // Neither the initialising in SetUp nor the two refused calls may create anything on disk.
  EXPECT_FALSE(fs::exists(root));
  qAppFreeSettings();  // a second free is harmless
}

TEST_F(SettingsTest, InitialisingFillsTheSystemRecord) {
  qAppAddSetting("VMode", QSETTING_INT, 0, QSETTING_USER);
  // SetUp has probed 64 MB already, so the 128 * 1024 = 131072 KB expected below shows that init()
  // reads the machine anew.
  machine.ram = 128ull << 20;
  init();
  EXPECT_EQ(qAppGetSystemInfo(nullptr)->ram_kb, 128 * 1024);
  EXPECT_EQ(qAppFindSetting("VMode"), nullptr);  // the list starts empty
}

}  // namespace
