// The game settings: defaults by machine from the detail file, the registry
// round trip, and what each setter does besides storing.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/qAppSettings.h"
#include "app/qAppSysInfo.h"
#include "game/settings/Settings.h"
#include "platform/plat_registry.h"
#include "platform/plat_sysinfo.h"
#include "qClass/kwCamera.h"
#include "qClass/kwLight.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwWindow.h"
#include "qEffect/qEffAnim.h"
#include "qError/qError.h"
#include "qInput/qInput.h"
#include "qReader/CQarFile.h"
#include "qReader/qRdr.h"
#include "qSound/qSndInternal.h"
#include "qSound/qSound.h"
#include "test_temp_dir.h"
#include "tools/qrd/qrd_text.h"

namespace fs = std::filesystem;

namespace {

// These tests run the settings module against a registry and a detail file made in a temporary
// directory, on a machine whose record the test writes itself. The usual order is start(), which
// opens the store and sets the machine, then detail(), which supplies the defaults, then store()
// where a value should already be in the registry, and last LoadSettings. That call takes the
// defaults by machine, runs the caller's command callback and then lays the registry over both.
// After it the tests call setters and look at the stored values, the rectangles, the scene nodes,
// or the sound and input modules.
constexpr const char* kKey = "SOFTWARE\\Quellmarch\\VantirEmberGateDemo\\0.169";

// A machine that answers the probe at once; the test then sets the record.
class QuickProbe : public PlatSysSource {
 public:
  int cpuidSupported() override { return 0; }
  uint64_t perfFrequency() override { return 0; }
  uint64_t physicalMemory() override { return 0; }
};

// The processor class is not a field: start() gives 6 to each machine.
struct DemoMachine {
  int cpu_mhz, ram_kb;
  uint32_t flags;
};

class SettingsTest : public ::testing::Test {
 protected:
  TestTempDir scratch;
  // Built from scratch, so it must be declared after it. The registry's files stay inside the
  // temporary directory.
  fs::path root = scratch.path() / "registry";
  QuickProbe probe;

  void SetUp() override {
    // The registry root and the probe are set before start() opens the store.
    platRegSetRoot(root.c_str());
    platSysSetSource(&probe);
    // The reader starts over, so archives opened by an earlier test are not searched.
    qRdrShutdown();
    qRdrInit("");
    start();
  }
  void TearDown() override {
    _qSndReset();  // the sound module points into the store's settings
    qAppFreeSettings();
    qRdrShutdown();
    // The probe is a member and dies after this method, so the platform must not keep pointing at
    // it.
    platSysSetSource(nullptr);
    platRegSetRoot(nullptr);
  }

  // A fresh settings store on a machine of today.
  static void start(DemoMachine m = {3000, 16 * 1024 * 1024, QSYS_FLAG_MMX}) {
    // The same three names make up kKey and the path in userFile(). If they part, values written
    // by store() are not the ones LoadSettings reads.
    qAppInitSettings("Quellmarch", "VantirEmberGateDemo", "0.169");
    // The returned pointer is the module's own record, so writing through it changes the machine
    // that the detail rules see. This has to happen before LoadSettings.
    QSysInfo* info = qAppGetSystemInfo(nullptr);
    info->cpu_class = 6;
    info->cpu_mhz = m.cpu_mhz;
    info->ram_kb = m.ram_kb;
    info->flags = m.flags;
  }

  // The text as "detail.qrd", in the one archive the reader searches.
  void detail(const std::string& text) {
    std::vector<uint8_t> bytes;
    std::string error;
    // A failed ASSERT here leaves only detail(), not the test that called it. The test's own check
    // of LoadSettings then fails too, since without a detail file it returns 0.
    ASSERT_TRUE(qrdCompile(text, "detail.qrd", &bytes, &error)) << error;
    // The counter gives each call a new file name, so a second text in one test does not overwrite
    // an archive that is still open.
    const std::string archive = (scratch.path() / ("detail" + std::to_string(archives_++) + ".qbd")).string();
    CQarFile qar;
    ASSERT_EQ(qar.Create(archive.c_str()), 1);
    ASSERT_EQ(qar.AddEntry("detail.qrd", bytes.data(), static_cast<int>(bytes.size())), 1);
    // The archive has to be closed, and so complete, before the reader opens it below.
    ASSERT_EQ(qar.Close(), 1);
    // The earlier archives are closed first, so "detail.qrd" can come only from the new one.
    qRdrCloseArchives(1);
    ASSERT_EQ(qRdrOpenArchive(archive.c_str(), 0), 1);
  }

  // Reads the integer member of the value, so it suits int settings only. An unknown name fails
  // the test and gives -1 instead of following a null pointer.
  static int stored(const char* name) {
    QSetting* s = qAppFindSetting(name);
    EXPECT_NE(s, nullptr) << name;
    return s ? s->value.i : -1;
  }

  fs::path userFile() const { return root / "Quellmarch" / "VantirEmberGateDemo" / "0.169" / "HKEY_CURRENT_USER.reg"; }
  static std::string slurp(const fs::path& p) {
    // Binary mode, so that two readings of the file compare byte for byte.
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // The key is created in both hives, but the value goes to the user's alone. A DWORD is given as
  // its bytes, lowest first: {6, 0, 0, 0} is 6. Call it before LoadSettings, which reads the
  // registry.
  static void store(const char* name, uint32_t type, const std::vector<uint8_t>& bytes) {
    for (PlatRegHive hive : {PLAT_HKEY_CURRENT_USER, PLAT_HKEY_LOCAL_MACHINE}) {
      PlatRegKey* key = platRegCreateKey(hive, kKey);
      ASSERT_NE(key, nullptr);
      if (hive == PLAT_HKEY_CURRENT_USER) {
        ASSERT_EQ(platRegSetValue(key, name, type, bytes.data(), static_cast<uint32_t>(bytes.size())), PLAT_REG_OK);
      }
      ASSERT_EQ(platRegCloseKey(key), PLAT_REG_OK);
    }
  }

 private:
  int archives_ = 0;
};

TEST_F(SettingsTest, WithoutTheDetailFileNothingIsRegistered) {
  // The load gives up with 0 before it registers a setting, so even a setting that needs no rule
  // cannot be found afterwards.
  EXPECT_EQ(LoadSettings(nullptr), 0);
  EXPECT_EQ(qAppFindSetting("HWCardFlag"), nullptr);
  EXPECT_EQ(qAppFindSetting("VMode"), nullptr);
}

// The demo's own detail file, as the program's base archive holds it.
struct MachineDefaults {
  const char* what;
  DemoMachine machine;
  // The expected values. Those ending in _sw belong to the software family, and replicate is 1
  // where the picture is rendered at half size.
  int effects_sw, object_lod_sw, texture_sw, sound_lod, vmode, gfx_sw, replicate;
};

// A clock of 0 is not taken for a slow machine: that row gets the defaults of "Today" except for
// 0x04 in the graphics flags, 0x1B instead of 0x1F. Only "Small" falls to mode 3, and with it to
// replicate.
const MachineDefaults kMachines[] = {
    {"Today", {3000, 16 * 1024 * 1024, QSYS_FLAG_MMX}, 0, 0, 0, 0, 5, 0x1F, 0},
    {"ClockNotMeasured", {0, 1024 * 1024, 0}, 0, 0, 0, 0, 5, 0x1B, 0},
    {"Middling", {120, 65536, 0}, 1, 1, 0, 0, 5, 0x0B, 0},
    {"Small", {66, 8192, 0}, 2, 2, 4, 2, 3, 0, 1},
};

void PrintTo(const MachineDefaults& m, std::ostream* os) { *os << m.what; }

// WithParamInterface adds just the parameter. TestWithParam would bring a second ::testing::Test
// base beside the one in SettingsTest.
class DemoDetailFile : public SettingsTest, public ::testing::WithParamInterface<MachineDefaults> {};

TEST_P(DemoDetailFile, GivesTheMachineItsDefaults) {
  const MachineDefaults& m = GetParam();
  // SetUp has already started the store with today's machine, so the row's machine must replace it
  // before the load.
  start(m.machine);
  // This archive comes from the run tree, not from detail(), so the test needs that tree in place.
  ASSERT_EQ(qRdrOpenArchive(KELVO_RUN_DIR "/qbd/qrdr.qbd", 1), 1);
  ASSERT_EQ(LoadSettings(nullptr), 1);
  EXPECT_EQ(stored("EffectsLevel_SW"), m.effects_sw);
  EXPECT_EQ(stored("ObjectLOD_SW"), m.object_lod_sw);
  EXPECT_EQ(stored("TextureMemory_SW"), m.texture_sw);
  EXPECT_EQ(stored("SoundLOD"), m.sound_lod);
  EXPECT_EQ(stored("VMode"), m.vmode);
  EXPECT_EQ(stored("GfxFlags_SW"), m.gfx_sw);
  EXPECT_EQ(GetReplicate(), m.replicate);
  // The same for all rows: mode 3 renders 320 columns but still shows them on a display of 640.
  EXPECT_EQ(GetDisplayWidth(), 640);
}

INSTANTIATE_TEST_SUITE_P(Machines, DemoDetailFile, ::testing::ValuesIn(kMachines),
                         [](const ::testing::TestParamInfo<MachineDefaults>& info) { return std::string(info.param.what); });

// The text gives the two families different values, so a key read for the wrong family shows up in
// the stored settings.
TEST_F(SettingsTest, EachFamilyTakesItsOwnKeysAndTheSelectorEndsAtTheStoredFlag) {
  detail("{ EffectsLevel_SW { { DEFAULT 2 } } EffectsLevel_HW { { DEFAULT 1 } }"
         "  GlobalLight_SW { { DEFAULT TRUE } } GlobalLight_HW { { DEFAULT FALSE } } Lighting { { DEFAULT FALSE } }"
         "  AllVideoBuffer { { DEFAULT TRUE } } ObjectLOD_HW { { DEFAULT 2 } } }");
  store("HWCardFlag", PLAT_REG_DWORD, {0, 0, 0, 0});
  ASSERT_EQ(LoadSettings(nullptr), 1);
  EXPECT_EQ(stored("EffectsLevel_SW"), 2);
  EXPECT_EQ(stored("EffectsLevel_HW"), 1);
  // MMX comes from the machine's flags, and transparency and perspective are on although the text
  // does not name them. Global light follows each family's own key, so only the software flags
  // have it, while the single AllVideoBuffer key reaches both.
  EXPECT_EQ(stored("GfxFlags_SW"), GFX_MMX | GFX_TRANSPARENCY | GFX_PERSPECTIVE | GFX_GLOBAL_LIGHT | GFX_ALL_VIDEO_BUFFER);
  EXPECT_EQ(stored("GfxFlags_HW"), GFX_MMX | GFX_TRANSPARENCY | GFX_PERSPECTIVE | GFX_ALL_VIDEO_BUFFER);
  EXPECT_EQ(stored("ObjectLOD_SW"), 0);
  EXPECT_EQ(stored("ObjectLOD_HW"), 2);
  EXPECT_EQ(GetHWCardFlag(), 0);
  SetTextureMemory(3);  // the stored flag 0 chose the software family
  EXPECT_EQ(stored("TextureMemory_SW"), 3);
  EXPECT_EQ(stored("TextureMemory_HW"), 0);
  // From here the setter writes the hardware family, and the software value 3 set above must
  // survive.
  SetHWCardFlag(1);
  SetTextureMemory(4);
  EXPECT_EQ(stored("TextureMemory_HW"), 4);
  EXPECT_EQ(stored("TextureMemory_SW"), 3);
}

TEST_F(SettingsTest, TheDefaultCommandsAreBuiltBeforeTheRegistryIsRead) {
  detail("{ }");
  store("VMode", PLAT_REG_DWORD, {6, 0, 0, 0});
  // Static, because a lambda without captures cannot reach a local variable. It is reset below
  // since a static keeps its value when the test is repeated in one process.
  static int vmode_seen;
  vmode_seen = -1;
  ASSERT_EQ(LoadSettings([] { vmode_seen = qAppFindSetting("VMode")->value.i; }), 1);
  // The callback ran while the mode was still the default 5. The stored 6 arrived only after it.
  EXPECT_EQ(vmode_seen, 5);
  EXPECT_EQ(stored("VMode"), 6);
}

// A stored setting of every kind, each changed from its default.
struct StoredValue {
  const char* name;
  // Functions without captures, run in the order of the table.
  void (*set)();
  int value;  // of an int setting
};

// The order matters: HWCardFlag goes to 0 first, so the setters after it that serve two families
// write the _SW settings named here.
const StoredValue kStored[] = {
    {"HWCardFlag", [] { SetHWCardFlag(0); }, 0},
    {"EffectsLevel_SW", [] { SetEffectsLevel(2); }, 2},
    {"GfxFlags_SW", [] { SetGfxFlags(0x10002); }, 0x10002},
    {"ObjectLOD_SW", [] { SetObjectLOD(1); }, 1},
    {"TextureMemory_SW", [] { SetTextureMemory(3); }, 3},
    {"GameCtlOptions", [] { SetGameCtlOptions(3); }, 3},
    {"GameIntensity", [] { SetGameIntensity(2); }, 2},
    {"MuteSound", [] { SetMuteSound(1); }, 1},
    {"SoundLOD", [] { SetSoundLOD(2); }, 2},
    {"D3DFlag", [] { SetD3DFlag(0); }, 0},
    {"CDAudio", [] { SetCDAudio(7); }, 7},
    {"Joystick", [] { SetJoystick(0); }, 0},
    {"NetSessionPort", [] { SetNetSessionPort(50000); }, 50000},
    {"NetDiscoveryPort", [] { SetNetDiscoveryPort(50001); }, 50001},
    {"BRS", [] { SetBRS(0); }, 0},
    {"Ammo", [] { SetAmmo(1); }, 1},
    {"Fuel", [] { SetFuel(1); }, 1},
    {"AutoChaffFlares", [] { SetAutoChaffFlares(1); }, 1},
    {"AutoGear", [] { SetAutoGear(1); }, 1},
    {"DefaultView", [] { SetDefaultView(4); }, 4},
    {"EnemySkill", [] { SetEnemySkill(2); }, 2},
    {"PlayerSpeed", [] { SetPlayerSpeed(3); }, 3},
    {"VMode", [] { SetVideoMode(7); }, 7},
};

TEST_F(SettingsTest, ARegistryRoundTripKeepsTheStoredSettingsAndDropsTheOthers) {
  detail("{ }");
  ASSERT_EQ(LoadSettings(nullptr), 1);
  // The hardware family is filled first, because the first row of kStored turns the selector back
  // to 0.
  SetHWCardFlag(1);
  SetEffectsLevel(1);  // the _HW family, written before the selector goes back to 0
  SetGfxFlags(GFX_LIGHTING);
  for (const StoredValue& v : kStored) v.set();
  SetSoundVolume(0.25f);
  SetPlayerName("Maverick");
  // From here to SetNetListen each setting is moved away from its default, so finding the default
  // after the reload proves that it was not kept.
  SetFullScreen(0);
  SetHUDFlag(0);
  SetHWAPI(2);
  SetJoystickNumAxes(4);
  SetJoystickNumButtons(8);
  SetNetwork(1);
  SetNetListen(1);
  ASSERT_EQ(SaveSettings(), 1);
  // Read before the second start, so this is exactly what the save wrote.
  const std::string file = slurp(userFile());
  for (const char* transient : {"FullScreen", "HUDFlag", "HWAPI", "JoystickNumAxes", "JoystickNumButtons", "Network",
                                "NetListen", "Replicate", "VStride"})
    EXPECT_EQ(file.find(std::string("\"") + transient + "\""), std::string::npos) << transient;

  // Freeing the store and starting again stands for a new run of the program: what the load finds
  // now can only come from the registry's files.
  qAppFreeSettings();
  start();
  ASSERT_EQ(LoadSettings(nullptr), 1);
  for (const StoredValue& v : kStored) EXPECT_EQ(stored(v.name), v.value) << v.name;
  // Both families come back, although the selector was 0 when they were saved.
  EXPECT_EQ(stored("EffectsLevel_HW"), 1);
  EXPECT_EQ(stored("GfxFlags_HW"), GFX_LIGHTING);
  EXPECT_FLOAT_EQ(qAppFindSetting("SoundVolume")->value.f, 0.25f);
  EXPECT_STREQ(GetPlayerName(), "Maverick");
  EXPECT_EQ(GetFullScreen(), 1);
  EXPECT_EQ(GetHUDFlag(), 1);
  EXPECT_EQ(stored("HWAPI"), 0);
  EXPECT_EQ(stored("JoystickNumAxes"), 0);
  EXPECT_EQ(stored("JoystickNumButtons"), 0);
  EXPECT_EQ(GetNetwork(), 0);
  EXPECT_EQ(stored("NetListen"), 0);
  EXPECT_EQ(GetVStride(), 1);
}

TEST_F(SettingsTest, NetworkPortsDefaultAndAPortOutOfRangeGivesTheDefault) {
  detail("{ }");
  ASSERT_EQ(LoadSettings(nullptr), 1);
  EXPECT_EQ(GetNetSessionPort(), NET_DEFAULT_SESSION_PORT);
  EXPECT_EQ(GetNetDiscoveryPort(), NET_DEFAULT_DISCOVERY_PORT);
  // Neither 0 nor 70000 can be used as a UDP port, the highest being 65535. The getters answer
  // with the default for both.
  SetNetSessionPort(0);
  SetNetDiscoveryPort(70000);
  EXPECT_EQ(GetNetSessionPort(), NET_DEFAULT_SESSION_PORT);
  EXPECT_EQ(GetNetDiscoveryPort(), NET_DEFAULT_DISCOVERY_PORT);
}

TEST_F(SettingsTest, SaveTurnsTheNetworkOffAndAFailedWriteKeepsTheOldFile) {
  detail("{ }");
  ASSERT_EQ(LoadSettings(nullptr), 1);
  // The first save succeeds and leaves the file that the failed one must not touch.
  ASSERT_EQ(SaveSettings(), 1);
  const std::string before = slurp(userFile());
  SetNetwork(1);
  // A changed setting, so a write that got through would alter the file and fail the comparison
  // below.
  SetCDAudio(9);
  // The user's file cannot be replaced: a directory holds its temporary name.
  fs::create_directories(userFile().string() + ".tmp");
  const int reports = qErrReportCount();
  EXPECT_EQ(SaveSettings(), 0);
  EXPECT_GT(qErrReportCount(), reports);
  // The network is switched off even though the save failed.
  EXPECT_EQ(GetNetwork(), 0);
  EXPECT_EQ(slurp(userFile()), before);
}

// Stored names that must not come back as they are.
struct StoredName {
  const char* what;
  std::vector<uint8_t> bytes;
};

// Each row breaks one rule. The first fills all 20 bytes and leaves no room for the terminator,
// the second has the right size and a terminator but contains a slash, and the third is a proper
// string in a block of 4 bytes instead of 20.
const StoredName kBadNames[] = {
    {"NoTerminatorInItsBlock", std::vector<uint8_t>(20, 'a')},
    {"ASeparator", {'.', '.', '/', 'x', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"AWrongSize", {'A', 'c', 'e', 0}},
};

void PrintTo(const StoredName& n, std::ostream* os) { *os << n.what; }

class StoredPlayerName : public SettingsTest, public ::testing::WithParamInterface<StoredName> {};

TEST_P(StoredPlayerName, GoesBackToTheDefault) {
  detail("{ }");
  // Stored before the load, since the name is checked as it comes from the registry.
  store("PlayerName", PLAT_REG_BINARY, GetParam().bytes);
  ASSERT_EQ(LoadSettings(nullptr), 1);
  EXPECT_STREQ(GetPlayerName(), "");  // message 18 of a missing message library
}

INSTANTIATE_TEST_SUITE_P(Names, StoredPlayerName, ::testing::ValuesIn(kBadNames),
                         [](const ::testing::TestParamInfo<StoredName>& info) { return std::string(info.param.what); });

TEST_F(SettingsTest, APlayerNameKeepsNineteenCharactersAndItsTerminator) {
  detail("{ }");
  ASSERT_EQ(LoadSettings(nullptr), 1);
  SetPlayerName("ABCDEFGHIJKLMNOPQRST");  // 20: one too many
  // The block holds 20 bytes, so the twentieth character, T, gives way to the terminator.
  EXPECT_STREQ(GetPlayerName(), "ABCDEFGHIJKLMNOPQRS");
  SetPlayerName("Ace");
  EXPECT_STREQ(GetPlayerName(), "Ace");
  const QSetting* s = qAppFindSetting("PlayerName");
  EXPECT_EQ(s->size, PLAYER_NAME_SIZE);
  // "Ace" takes 3 of the 20 bytes, and the other 17 must be zero. Otherwise the tail of the longer
  // name set before would be saved along with it.
  EXPECT_EQ(std::vector<uint8_t>(s->value.blob + 3, s->value.blob + PLAYER_NAME_SIZE), std::vector<uint8_t>(17, 0));
  SetPlayerName(nullptr);
  EXPECT_STREQ(GetPlayerName(), "");
}

// The render size is what the game draws, width and height are the window and the display. They
// differ only in mode 3, which draws 320 x 240 for 640 x 480 and so needs replicate.
struct Mode {
  int mode, render_w, render_h, width, height, replicate;
};

void PrintTo(const Mode& m, std::ostream* os) { *os << "VMode " << m.mode; }

class VideoMode : public SettingsTest, public ::testing::WithParamInterface<Mode> {};

TEST_P(VideoMode, SizesTheRectanglesAndReplicate) {
  const Mode& m = GetParam();
  detail("{ }");
  ASSERT_EQ(LoadSettings(nullptr), 1);
  // A depth other than 16, so the check below shows that SetVideoMode sets it.
  SetDisplayDepth(8);
  SetVideoMode(m.mode);
  EXPECT_EQ(GetVMode(), m.mode);
  const ViewRect* r = GetRender();
  EXPECT_EQ(r->width, m.render_w);
  // last_row is the last row inside the rectangle, 239 for a height of 240, while the window's
  // bottom below is one past its last row.
  EXPECT_EQ(r->last_row, m.render_h - 1);
  EXPECT_EQ(GetWindowWidth(), m.width);
  EXPECT_EQ(GetWindow()->bottom, m.height);
  EXPECT_EQ(GetDisplayHeight(), m.height);
  EXPECT_EQ(GetDisplayDepth(), 16);
  EXPECT_EQ(GetReplicate(), m.replicate);
}

INSTANTIATE_TEST_SUITE_P(Modes, VideoMode,
                         ::testing::Values(Mode{3, 320, 240, 640, 480, 1}, Mode{5, 640, 480, 640, 480, 0},
                                           Mode{6, 800, 600, 800, 600, 0}, Mode{7, 1024, 768, 1024, 768, 0}),
                         [](const ::testing::TestParamInfo<Mode>& info) { return "VMode" + std::to_string(info.param.mode); });

TEST_F(SettingsTest, AnUnknownModeStoresZeroAndLeavesTheRectanglesForTheVideoOpen) {
  detail("{ }");
  ASSERT_EQ(LoadSettings(nullptr), 1);
  SetVideoMode(6);
  // Moves the rectangle off the place that mode 6 gave it, so a rectangle rebuilt by the next call
  // would not compare equal.
  SetRenderOrigin(10, 20);
  const ViewRect render = *GetRender();
  // Mode 4 is not among the known ones: the stored setting becomes 0, while the rectangles and the
  // window keep the 800 x 600 of mode 6.
  SetVideoMode(4);
  EXPECT_EQ(stored("VMode"), 0);
  EXPECT_EQ(std::memcmp(&render, GetRender(), sizeof render), 0);
  EXPECT_EQ(GetWindowWidth(), 800);
  EXPECT_EQ(GetVMode(), 6);  // what the video opens: the rectangles' mode
}

TEST_F(SettingsTest, AStoredUnknownModeOpensTheDetailFilesMode) {
  detail("{ VMode { { DEFAULT QVID_320x240x16 } } }");
  store("VMode", PLAT_REG_DWORD, {0, 0, 0, 0});
  ASSERT_EQ(LoadSettings(nullptr), 1);
  // The stored 0 names no mode that can be opened, so the choice falls back to the detail file's
  // rule, which gives 3 rather than the usual default 5.
  EXPECT_EQ(GetChosenVideoMode(), 3);
  SetVideoMode(GetChosenVideoMode());  // as the start does
  EXPECT_EQ(GetVMode(), 3);
  EXPECT_EQ(GetRender()->width, 320);
}

TEST_F(SettingsTest, WithReplicateADisplayPointMapsIntoTheHalfSizeRender) {
  detail("{ }");
  ASSERT_EQ(LoadSettings(nullptr), 1);
  SetVideoMode(3);
  // Half of (640, 480) is (320, 240), one past the last pixel of the render, so the result is held
  // to (319, 239).
  ViewPoint p = MapDisplayPointToRender({640, 480});
  EXPECT_FLOAT_EQ(p.x, 319);
  EXPECT_FLOAT_EQ(p.y, 239);
  p = MapDisplayPointToRender({100, 51});
  EXPECT_FLOAT_EQ(p.x, 50);
  // 51 / 2 keeps its half: points are not rounded to whole pixels.
  EXPECT_FLOAT_EQ(p.y, 25.5f);
  SetVideoMode(5);
  // Without replicate the point passes through unchanged and is not held to the rectangle.
  // ViewRectClampPoint below does that: -3 becomes 0 and 9000 becomes 479.
  p = MapDisplayPointToRender({640, 480});
  EXPECT_FLOAT_EQ(p.x, 640);
  EXPECT_FLOAT_EQ(p.y, 480);
  p = ViewRectClampPoint(GetRender(), {-3, 9000});
  EXPECT_FLOAT_EQ(p.x, 0);
  EXPECT_FLOAT_EQ(p.y, 479);
}

TEST_F(SettingsTest, TheEffectsLevelSetsTheDisplayLevelOnlyForItsThreeLevels) {
  detail("{ }");
  ASSERT_EQ(LoadSettings(nullptr), 1);
  // Selects the software family, which is the one read back below.
  SetHWCardFlag(0);
  // The two scales run in opposite directions: effects level 0 is display level 2, and effects
  // level 2 is display level 0.
  const int display[] = {2, 1, 0};
  for (int level = 0; level < 3; ++level) {
    SetEffectsLevel(level);
    EXPECT_EQ(qEffGetDisplayLevel(), display[level]) << level;
  }
  // A fourth level is stored as given, but the display level stays at the 0 that level 2 left.
  SetEffectsLevel(3);
  EXPECT_EQ(stored("EffectsLevel_SW"), 3);
  EXPECT_EQ(qEffGetDisplayLevel(), 0);
}

TEST_F(SettingsTest, TheSoundModuleHearsOnlyChangesOfTheMute) {
  detail("{ }");
  ASSERT_EQ(LoadSettings(nullptr), 1);
  ASSERT_EQ(qSndInit(nullptr), 1);
  SetMuteSound(1);
  // Repeats the value already set. If it reached the sound module as a second mute, the single
  // unmute below would not be enough to clear it.
  SetMuteSound(1);
  EXPECT_EQ(qSndIsMuted(), 1);
  SetMuteSound(0);
  EXPECT_EQ(qSndIsMuted(), 0);
  SetMuteSound(0);
  SetMuteSound(1);  // an unmute too many would have swallowed this one
  EXPECT_EQ(qSndIsMuted(), 1);
  EXPECT_EQ(stored("MuteSound"), 1);
}

// A fixture with an empty node array and loaded settings, for the setters that act on scene nodes.
// The nodes are found by their description, so leftovers from another test could be picked up
// instead.
class SceneSettings : public SettingsTest {
 protected:
  void SetUp() override {
    // The base comes first, as detail() and LoadSettings need its reader and store.
    SettingsTest::SetUp();
    kwNodeArrayShutdown();
    kwNodeArrayInit();
    detail("{ }");
    ASSERT_EQ(LoadSettings(nullptr), 1);
  }
  void TearDown() override {
    kwNodeArrayShutdown();
    SettingsTest::TearDown();
  }
};

TEST_F(SceneSettings, TheSunlightFollowsTheGlobalLightFlagValueSixteen) {
  Node* sun = kwLightNew();
  kwNodeSetDescription(sun, "sunlight");
  SetGfxFlags(GFX_GLOBAL_LIGHT);
  EXPECT_TRUE(sun->flags & KW_ACTIVE);
  SetGfxFlags(0x10000);  // bit number 16 is AllVideoBuffer, not the light
  EXPECT_FALSE(sun->flags & KW_ACTIVE);
  // Other flags set at the same time do not disturb the light.
  SetGfxFlags(GFX_GLOBAL_LIGHT | GFX_LIGHTING);
  EXPECT_TRUE(sun->flags & KW_ACTIVE);
}

TEST_F(SceneSettings, TheBoundCameraTakesTheRenderShapeAndTheObjectLOD) {
  Node* camera = kwCameraNew();
  kwNodeSetDescription(camera, "camera1");
  kwCameraSetFOV(camera, 1.0f, 0.6f);
  const int reports = qErrReportCount();
  // A name that no node carries is reported as an error and leaves no camera bound.
  BindCameraNode("nowhere");
  EXPECT_GT(qErrReportCount(), reports);
  EXPECT_EQ(GetCameraNode(), nullptr);
  BindCameraNode("camera1");
  ASSERT_EQ(GetCameraNode(), camera);
  float h = 0, v = 0;
  kwCameraGetFOV(camera, &h, &v);
  // Binding keeps the vertical angle and works out the horizontal one from the shape of the
  // render: 0.6 * 640 / 480 = 0.8, in place of the 1.0 set above.
  EXPECT_FLOAT_EQ(h, 0.6f * 640 / 480);
  EXPECT_FLOAT_EQ(v, 0.6f);
  // Levels 0 to 2 lower the multiplier step by step. Level 3 is outside them and gives 1.0 again,
  // not the 0.5 of the level before.
  const float multiplier[] = {1.0f, 0.75f, 0.5f, 1.0f};
  for (int level = 0; level < 4; ++level) {
    SetObjectLOD(level);
    float m = 0;
    kwCameraGetLODMultiplier(camera, &m);
    EXPECT_FLOAT_EQ(m, multiplier[level]) << level;
  }
}

TEST_F(SceneSettings, BoundWindowAndDisplayNodesFollowTheirRectangles) {
  Node* window = kwWindowNew();
  kwNodeSetDescription(window, "window1");
  Node* display = kwDisplayNew();
  kwNodeSetDescription(display, "display1");
  // The mode is set before the nodes are bound, so the 320 x 240 read below shows that binding
  // itself hands the rectangle to the node.
  SetVideoMode(3);
  BindRenderNode("window1");
  BindDisplayNode("display1");
  int w = 0, h = 0, x = -1, y = -1;
  kwWindowGetResolution(window, &w, &h);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 240);
  // After binding, each change of the rectangle goes on to the node at once.
  SetRenderOrigin(8, 4);
  SetRenderSize(300, 200);
  kwWindowGetOrigin(window, &x, &y);
  kwWindowGetResolution(window, &w, &h);
  EXPECT_EQ(x, 8);
  EXPECT_EQ(y, 4);
  EXPECT_EQ(w, 300);
  // 8 + 300 = 308: right is one past the last column, unlike last_column, which is 599 for a width
  // of 600.
  EXPECT_EQ(GetRender()->right, 308);
  EXPECT_EQ(GetRender()->node, window);
  SetDisplaySize(600, 400);
  EXPECT_EQ(GetDisplay()->node, display);
  EXPECT_EQ(GetDisplay()->last_column, 599);
  // A new start clears every node word.
  qAppFreeSettings();
  start();
  ASSERT_EQ(LoadSettings(nullptr), 1);
  EXPECT_EQ(GetRender()->node, nullptr);
  EXPECT_EQ(GetDisplay()->node, nullptr);
}

// A stored "CmdMap" from another build: its words apply as far as both maps
// reach, words for commands the table does not name or with bits no binding
// has are dropped, and the commands the store does not reach keep their
// defaults.
struct StoredCommands {
  const char* label;
  int stored_words;  // words the block holds
  int extra_bytes;   // a tail shorter than a word
  // A word whose command lies beyond stored_words is not written into the block.
  uint32_t word5, word7, word9;  // the stored words of commands 5, 7 and 9
  // The keys expected after the load. Command 7 has no entry in the table, so it stays 0 even
  // where a word was stored for it. The value for 50 counts only when the stored map does not
  // reach that command.
  int want_key5, want_key7, want_key9, want_key50;
};

constexpr int kMapCommands = 100;
// None of these equals a default key (51, 20 or 77), so each result tells whether it came from the
// store or from the table.
constexpr uint32_t kKeyA = 30, kKeyB = 48, kKeyC = 46;

// With 40 words the store reaches commands 5 and 9 but not 50, and three more bytes make a block
// of 163 whose tail is ignored. A word with the bit 0x80000000 is dropped whole, so command 5
// keeps 51 instead of taking the 30 in its low bits. With 8 words command 9 is out of reach and
// keeps 20.
const StoredCommands kStoredCommands[] = {
    {"the same size", kMapCommands, 0, kKeyA, kKeyB, kKeyC, 30, 0, 46, 77},
    {"an older, shorter map", 40, 0, kKeyA, 0, kKeyC, 30, 0, 46, 77},
    {"a longer map", 800, 0, kKeyA, 0, kKeyC, 30, 0, 46, 77},
    {"a size of no whole words", 40, 3, kKeyA, 0, kKeyC, 30, 0, 46, 77},
    {"a word with bits no binding has", 40, 0, kKeyA | 0x80000000u, 0, kKeyC, 51, 0, 46, 77},
    {"a map too short to reach command 9", 8, 0, kKeyA, 0, kKeyC, 30, 0, 20, 77},
};

class StoredCommandMap : public SettingsTest, public ::testing::WithParamInterface<StoredCommands> {
 protected:
  void TearDown() override {
    // Destroys the map that the test body creates.
    qInDestroyCommandMap();
    SettingsTest::TearDown();
  }
  // Commands 5, 9 and 50 are the table's; 7 is none.
  static void defaults() {
    // Runs inside LoadSettings, before the stored words are applied, so these bindings are the
    // ones the store is laid over.
    qInClearCommandMap();
    qInSetCommand(5, "Five", 51, 0, 0, 0);
    qInSetCommand(9, "Nine", 20, 0, 0, 0);
    qInSetCommand(50, "Fifty", 77, 0, 0, 0);
  }
};

TEST_P(StoredCommandMap, LoadsBoundedOverTheDefaults) {
  const StoredCommands& c = GetParam();
  detail("{ }");
  std::vector<uint8_t> block(static_cast<size_t>(c.stored_words) * 4 + c.extra_bytes, 0);
  // Writes a word into the block lowest byte first, and skips a command that the block is too
  // short for, such as 9 in a block of 8 words.
  auto put = [&](int command, uint32_t word) {
    if (command >= c.stored_words) return;
    for (int i = 0; i < 4; ++i) block[command * 4 + i] = static_cast<uint8_t>(word >> (8 * i));
  };
  put(5, c.word5);
  put(7, c.word7);
  put(9, c.word9);
  if (c.stored_words > 50) put(50, 0);  // stored unbound: the store wins where it reaches
  store("CmdMap", PLAT_REG_BINARY, block);
  // The map must exist before the load, because the callback fills it and the stored words then go
  // into it.
  qInCreateCommandMap(kMapCommands);
  ASSERT_EQ(LoadSettings(defaults), 1);
  EXPECT_EQ(qInGetKey1(5), c.want_key5) << c.label;
  EXPECT_EQ(qInGetKey1(7), c.want_key7) << c.label;
  EXPECT_EQ(qInGetKey1(9), c.want_key9) << c.label;
  EXPECT_EQ(qInGetKey1(50), c.stored_words > 50 ? 0 : c.want_key50) << c.label;
  // Looking up by key must agree with the binding, whether that key came from the store (30) or
  // from the defaults (51).
  EXPECT_EQ(qInFindCommandByKey1(static_cast<int>(qInGetKey1(5))), 5) << c.label;
}

// The labels contain spaces and commas, which gtest does not accept in a test name, so the cases
// are named by their index and the label appears in the failure messages.
INSTANTIATE_TEST_SUITE_P(CmdMap, StoredCommandMap, ::testing::ValuesIn(kStoredCommands),
                         [](const ::testing::TestParamInfo<StoredCommands>& i) { return "Case" + std::to_string(i.index); });

}  // namespace
