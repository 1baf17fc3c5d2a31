// The frame's menu model on a machine with as many 3D devices as a case
// gives (the headless platform's display configured with that many adapters,
// enumerated by the video layer), on the program's own links: the start's
// device choice, the marks the update handlers show, the command handlers
// (their boxes read back from the platform's record), and the command line
// that issues the same commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/qAppSettings.h"
#include "game/app/GameLinks.h"
#include "game/app/Vantir2App.h"
#include "game/app/Vantir2Frame.h"
#include "game/app/Vantir2Options.h"
#include "game/mission/Mission.h"
#include "game/settings/Settings.h"
#include "platform/plat_ddraw.h"
#include "platform/plat_window.h"
#include "qReader/qRdr.h"
#include "qVideo/qVideo.h"
#include "test_temp_dir.h"

namespace {

// Builds a known machine and known settings for each test. The menu model is constructed before
// SetUp runs, so each test that needs the start's choices calls InitMenu itself, after it has
// chosen its devices with machineWith.
class MenuModel : public ::testing::Test {
 protected:
  // Taken when the fixture is constructed, before SetUp changes the directory, so TearDown can go
  // back to it.
  std::filesystem::path before = std::filesystem::current_path();
  TestTempDir config;
  Vantir2Commands m;

  void SetUp() override {
    StartGameLinks(ProgramLinks());
    // Set before the settings are opened, so that they belong to the test's own temporary
    // directory. The change of directory likewise comes before the archive, whose path is
    // relative.
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    std::filesystem::current_path(KELVO_RUN_DIR);
    qRdrInit("");
    ASSERT_EQ(qRdrOpenArchive("qbd\\qrdr.qbd", 1), 1);
    qAppInitSettings("QuellmarchTest", "MenuModel", "1");
    ASSERT_EQ(LoadSettings(nullptr), 1);
    // The values the tests start from: full screen, mode 5 and CD track 1. Several expectations
    // below rely on them without setting them again.
    SetFullScreen(1);
    SetVideoMode(5);
    SetCDAudio(1);
    machineWith(0);
    boxes_before = platMessageBoxCount();
  }
  void TearDown() override {
    // The display is reset first and enumerated after, so that the video layer's device list
    // follows the default display again.
    platDDResetConfig();
    qVidEnumerateAll();
    qAppFreeSettings();
    qRdrShutdown();
    std::filesystem::current_path(before);
    unsetenv("XDG_CONFIG_HOME");
  }

  // The display with `devices` adapters, each with one 3D device: "card0"
  // "First", "card1" "Second", "card2" "Third"; none leaves one adapter
  // without a 3D device. The video layer enumerates them as at its start.
  static void machineWith(int devices) {
    // Three names, so `devices` may run from 0 to 3.
    static const char* const kNames[] = {"card0", "card1", "card2"};
    static const char* const kDescriptions[] = {"First", "Second", "Third"};
    PlatDDConfig config = platDDDefaultConfig();
    // The platform's default adapter serves as the pattern. It is copied out before the list is
    // cleared, because a reference into the list would not outlive that.
    PlatDDAdapterInfo adapter = config.adapters.at(0);
    config.adapters.clear();
    // At least one adapter is made even for 0 devices; that one loses its 3D devices below.
    for (int i = 0; i < std::max(devices, 1); ++i) {
      PlatDDAdapterInfo a = adapter;
      a.has_guid = true;
      // The first byte makes the identifiers differ: 0x10, 0x11 and 0x12 for the three cards.
      a.guid[0] = static_cast<uint8_t>(0x10 + i);
      a.name = kNames[i];
      a.description = kDescriptions[i];
      if (devices == 0) a.d3d_devices.clear();
      for (PlatD3DDeviceInfo& d : a.d3d_devices) d.description = std::string(kDescriptions[i]) + " 3D";
      config.adapters.push_back(a);
    }
    platDDSetConfig(config);
    ASSERT_EQ(qVidEnumerateAll(), 1);
    // Also proves that the pattern adapter brings exactly one 3D device, since two cards must
    // count as two. A failed ASSERT here leaves only this helper; the calling test goes on.
    ASSERT_EQ(qVidGetDeviceCount(), devices);
  }
  // The renderer the video layer will open: the 3D device's description, or
  // "Kelvo" for the software renderer.
  static std::string renderer() { return qVidGetDriverDescription(); }

  // The boxes the program showed since `boxes_before`, "caption: text" each.
  std::vector<std::string> boxesShown() const {
    const uint64_t shown = platMessageBoxCount() - boxes_before;
    // The platform's record holds boxes from earlier tests too, so only the newest ones are taken:
    // with 5 kept and 2 shown since the mark, the loop starts at index 3. The min keeps the
    // subtraction from going below zero when more were shown than are kept.
    const std::vector<PlatShownBox> kept = platLastMessageBoxes();
    EXPECT_LE(shown, kept.size()) << "more boxes than the platform keeps";
    std::vector<std::string> out;
    for (size_t i = kept.size() - std::min<size_t>(shown, kept.size()); i < kept.size(); ++i)
      out.push_back(kept[i].caption + ": " + kept[i].text);
    return out;
  }

  // The platform's count at the last mark. A test that shows boxes in several steps sets it anew
  // before each step.
  uint64_t boxes_before = 0;

  // An item the menu lacks is neither checked nor enabled, so a false answer does not prove that
  // the item is there; tests to which this matters ask Find as well.
  bool checked(int id) const { return m.menu.Find(id) && m.menu.Find(id)->checked; }
  bool enabled(int id) const { return m.menu.Find(id) && !m.menu.Find(id)->grayed; }
};

TEST_F(MenuModel, TwoDevicesCheckTheSecondAndTheSoftwareChoiceRestoresTheSavedValues) {
  machineWith(2);
  // The player's saved choice, a window in mode 3, differs from what the hardware start takes,
  // full screen in mode 5. This makes both the override and the later return visible.
  SetFullScreen(0);
  SetVideoMode(3);
  m.InitMenu();
  m.UpdateMenu();
  EXPECT_TRUE(checked(CMD_ACCELERATOR_2));
  EXPECT_FALSE(checked(CMD_ACCELERATOR_1));
  EXPECT_EQ(m.menu.Find(CMD_ACCELERATOR_2)->text, "Accelerator - Second(card1)");
  EXPECT_EQ(m.menu.Find(CMD_ACCELERATOR_3), nullptr);
  // The renderer goes by the 3D device's description, the menu line above by the adapter's
  // description and name.
  EXPECT_EQ(renderer(), "Second 3D");
  EXPECT_EQ(GetFullScreen(), 1);
  EXPECT_EQ(GetD3DFlag(), 1);
  EXPECT_EQ(GetVMode(), 5);
  EXPECT_TRUE(checked(CMD_VMODE_5));

  // Leaving the hardware renderer brings back the saved window and mode 3, not the values the
  // accelerator had put in their place.
  m.OnCommand(CMD_SOFTWARE);
  m.UpdateMenu();
  EXPECT_EQ(renderer(), "Kelvo");
  EXPECT_EQ(GetD3DFlag(), 0);
  EXPECT_EQ(GetFullScreen(), 0);
  EXPECT_EQ(GetVMode(), 3);
  EXPECT_TRUE(checked(CMD_SOFTWARE));
  EXPECT_FALSE(checked(CMD_ACCELERATOR_2));
  EXPECT_TRUE(checked(CMD_VMODE_3));  // the mode that will open
}

TEST_F(MenuModel, WithoutADeviceCard1ReadsNoneDisabledAndTheOtherCardsGo) {
  m.InitMenu();
  m.UpdateMenu();
  // An ASSERT, because the next line reads through the pointer. Card 1's line stays as a disabled
  // placeholder, while those of cards 2 and 3 are removed.
  ASSERT_NE(m.menu.Find(CMD_ACCELERATOR_1), nullptr);
  EXPECT_EQ(m.menu.Find(CMD_ACCELERATOR_1)->text, "None");
  EXPECT_FALSE(enabled(CMD_ACCELERATOR_1));
  EXPECT_EQ(m.menu.Find(CMD_ACCELERATOR_2), nullptr);
  EXPECT_EQ(m.menu.Find(CMD_ACCELERATOR_3), nullptr);
  EXPECT_TRUE(checked(CMD_SOFTWARE));
  EXPECT_EQ(m.menu.Find(CMD_SOFTWARE)->text, "Software - Kelvo");
  EXPECT_EQ(GetD3DFlag(), 0);
  EXPECT_EQ(GetVMode(), 5);
}

TEST_F(MenuModel, Track3AfterTrack1MovesTheCheckAndSetsCDAudio) {
  m.InitMenu();
  EXPECT_TRUE(checked(CMD_CD_DISABLED + 1));
  // Track n has the command CMD_CD_DISABLED + n, and n = 0 turns the music off. The check moves
  // within OnCommand itself, with no UpdateMenu in between.
  m.OnCommand(CMD_CD_DISABLED + 3);
  EXPECT_FALSE(checked(CMD_CD_DISABLED + 1));
  EXPECT_TRUE(checked(CMD_CD_DISABLED + 3));
  EXPECT_EQ(GetCDAudio(), 3);
  m.OnCommand(CMD_CD_DISABLED);
  EXPECT_FALSE(checked(CMD_CD_DISABLED + 3));
  EXPECT_EQ(GetCDAudio(), 0);
}

TEST_F(MenuModel, UnderHardware3DOnly640x400And640x480AreEnabled) {
  machineWith(1);
  // The full menu has to be in place before InitMenu and UpdateMenu, which work on whatever menu
  // the model holds.
  m.menu = BuildFullMenu();
  m.InitMenu();
  m.UpdateMenu();
  for (int mode = 2; mode <= 7; ++mode) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(enabled(VideoModeCommand(mode)), mode == 4 || mode == 5);
  }
  EXPECT_TRUE(checked(CMD_VMODE_5));
  EXPECT_TRUE(checked(CMD_FULLSCREEN));
  // Checked yet disabled: the hardware renderer runs full screen, and the player cannot turn that
  // off from the menu.
  EXPECT_FALSE(enabled(CMD_FULLSCREEN));
  EXPECT_FALSE(enabled(CMD_MULTIPLAYER));
  EXPECT_FALSE(enabled(CMD_INSTANT_ACTION));
}

// Modes 2 and 4 store VMode 0, which opens nothing of its own: the menu
// keeps the check on the mode the start will open.
TEST_F(MenuModel, AModeThatOpensNothingLeavesTheCheckOnTheModeThatWillOpen) {
  m.menu = BuildFullMenu();
  m.InitMenu();
  // Mode 3 is chosen first because it differs from the starting mode 5; a fall back to the start's
  // value would then show.
  m.OnCommand(CMD_VMODE_3);
  m.UpdateMenu();
  EXPECT_TRUE(checked(CMD_VMODE_3));
  EXPECT_FALSE(checked(CMD_VMODE_5));
  for (int id : {CMD_VMODE_4, CMD_VMODE_2}) {
    m.OnCommand(id);
    m.UpdateMenu();
    // The stored setting really becomes 0, while OpeningVideoMode still answers with the last mode
    // that can open, and the check follows that answer.
    EXPECT_EQ(qAppFindSetting("VMode")->value.i, 0);
    EXPECT_EQ(m.OpeningVideoMode(), 3);
    EXPECT_TRUE(checked(CMD_VMODE_3));
    EXPECT_FALSE(checked(id));
  }
}

TEST_F(MenuModel, AnAcceleratorTheMachineLacksChangesNothing) {
  machineWith(1);
  m.InitMenu();
  // Starting from the software renderer makes a wrong switch visible, both in the renderer's name
  // and in the 3D flag.
  m.OnCommand(CMD_SOFTWARE);
  m.OnCommand(CMD_ACCELERATOR_2);
  EXPECT_EQ(renderer(), "Kelvo");
  EXPECT_EQ(GetD3DFlag(), 0);
  m.OnCommand(CMD_ACCELERATOR_1);
  EXPECT_EQ(renderer(), "First 3D");
  EXPECT_EQ(GetD3DFlag(), 1);
}

// No application runs here, so the start has nothing to start and each
// command shows the mission it chooses; the fast start it asks for is flown
// in the program (MenuStart in the demo's tests).
TEST_F(MenuModel, TheThirtyInstantMissionsMapToTheirTheatresAndMissions) {
  // With an application present the command would go on to start a flight instead of only setting
  // the mission.
  ASSERT_EQ(TheApp(), nullptr);
  struct Range {
    int first, theatre;
  };
  // Each theatre has ten commands two apart, counted from its first: 40045 to 40063, 40065 to
  // 40083 and 40086 to 40104. Mission 3 of theatre 2 is 40065 + 2 * 2 = 40069.
  for (Range r : {Range{40045, 1}, Range{40065, 2}, Range{40086, 3}}) {
    for (int n = 1; n <= 10; ++n) {
      const int id = r.first + 2 * (n - 1);
      SCOPED_TRACE(id);
      // Cleared each time, so that a command that does nothing cannot pass on the values left by
      // the one before.
      g_mission = CMission{};
      EXPECT_EQ(m.OnCommand(id), 1);
      EXPECT_EQ(g_mission.theatre, r.theatre);
      EXPECT_EQ(g_mission.mission, n);
      EXPECT_EQ(InstantMissionCommand(r.theatre, n), id);
    }
  }
  int theatre = 0, mission = 0;
  // Ids just outside the ranges and between two missions. 40085 and 40106 would be an eleventh
  // mission of theatres 2 and 3, so the count must be limited as well as the step.
  for (int id : {40044, 40046, 40064, 40066, 40085, 40087, 40105, 40106})
    EXPECT_FALSE(InstantMissionOf(id, &theatre, &mission)) << id;
}

// The file dialog's "file and path must exist": a name that is no readable
// game file chooses nothing and says why.
TEST_F(MenuModel, OnlyAReadableGameFileBecomesTheChosenWorld) {
  TestTempDir dir;
  const std::string good = (dir.path() / "world.gs").string();
  const std::string text = (dir.path() / "world.txt").string();
  std::ofstream(good) << "world\n";
  std::ofstream(text) << "world\n";
  std::filesystem::create_directory(dir.path() / "folder.gs");
  // In turn: no such file, a readable file with the wrong extension, a directory with the right
  // one, and no name at all.
  for (const std::string& bad : {(dir.path() / "missing.gs").string(), text, (dir.path() / "folder.gs").string(),
                                 std::string()}) {
    SCOPED_TRACE(bad);
    // Marked anew for each name, so that each refusal must show exactly one box of its own.
    boxes_before = platMessageBoxCount();
    EXPECT_EQ(m.OnOpen(bad), 0);
    const std::vector<std::string> boxes = boxesShown();
    ASSERT_EQ(boxes.size(), 1u);
    // Only the caption and the start of the text are fixed; the reason after the file name may
    // differ from case to case.
    EXPECT_EQ(boxes[0].rfind("Vantir II: Ember Gate: The game file \"" + bad + "\" ", 0), 0u) << boxes[0];
    EXPECT_EQ(m.chosen_file, "");
  }
  boxes_before = platMessageBoxCount();
  EXPECT_EQ(m.OnOpen(good), 1);
  EXPECT_EQ(m.chosen_file, good);
  EXPECT_TRUE(boxesShown().empty());
}

TEST_F(MenuModel, TheManualCommandSaysTheHelpFileIsUnavailable) {
  m.OnCommand(CMD_MANUAL);
  EXPECT_EQ(boxesShown(), std::vector<std::string>{"Vantir II: Ember Gate Help: Help File Unavailable"});
}

// ---- The command line ----

struct OptionCase {
  const char* name;
  std::vector<const char*> args;
  // The wanted value is encoded as a negative number so that it cannot be taken for an id: off (0)
  // gives -10 and on (1) gives -11.
  std::vector<int> commands;  // ids; a toggle's wanted value follows as -(want + 10)
  // The command that starts the program's play, or 0 when the program is to wait in its menu.
  int start;
  // When false, only the failure and a message are checked; the other expected values are then
  // ignored.
  bool ok;
  int sortie = 0;  // the instant-action sortie's theatre
  long long seed = -1;  // a repeatable run's; -1 for none
};

class CommandLine : public ::testing::TestWithParam<OptionCase> {};

TEST_P(CommandLine, IssuesItsCommandsThenTheStart) {
  const OptionCase& c = GetParam();
  // The first argument is the program's name, as in main, so the options begin at index 1.
  std::vector<const char*> argv{"kelvo"};
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  Vantir2Options o;
  std::string error;
  ASSERT_EQ(ParseOptions(static_cast<int>(argv.size()), argv.data(), &o, &error), c.ok ? 1 : 0) << error;
  if (!c.ok) {
    EXPECT_FALSE(error.empty());
    return;
  }
  std::vector<int> got;
  for (const StartCommand& s : o.commands) {
    got.push_back(s.id);
    // A negative want marks a plain command with no on or off value, and nothing is added for it.
    if (s.want >= 0) got.push_back(-(s.want + 10));
  }
  EXPECT_EQ(got, c.commands);
  EXPECT_EQ(o.start, c.start);
  EXPECT_EQ(o.instant_action_theatre, c.sortie);
  EXPECT_EQ(o.seed, c.seed);
}

// Choosing a renderer also changes the video mode, so the renderer's command must come before the
// mode's, whatever order the user typed. A start given outright wins over --menu. The case names
// become test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Options, CommandLine,
    ::testing::Values(
        OptionCase{"NoneOpensTheMainMenu", {}, {}, CMD_NEW_GAME, true},
        OptionCase{"FastStartFliesAtOnce", {"--fast-start"}, {}, CMD_FAST_START, true},
        OptionCase{"MissionIsItsInstantCommand", {"--mission", "1", "5"}, {}, InstantMissionCommand(1, 5), true},
        OptionCase{"MissionNinetyNineIsTheSortieByFastStart", {"--mission", "1", "99"}, {}, CMD_FAST_START, true, 1},
        OptionCase{"NoMissionBetweenTenAndTheSortie", {"--mission", "1", "11"}, {}, 0, false},
        OptionCase{"NoMissionTheDemoDoesNotHold", {"--mission", "1", "2"}, {}, 0, false},
        OptionCase{"NoTheatreTheDemoDoesNotHold", {"--mission", "2", "1"}, {}, 0, false},
        OptionCase{"SettingsBeforeTheStart",
                   {"--mission", "1", "1", "--software", "--video-mode", "3", "--cd-track", "0"},
                   {CMD_SOFTWARE, CMD_VMODE_3, CMD_CD_DISABLED},
                   InstantMissionCommand(1, 1),
                   true},
        OptionCase{"ARendererAfterAVideoModeGoesBeforeIt",
                   {"--video-mode", "3", "--cd-track", "0", "--software"},
                   {CMD_SOFTWARE, CMD_VMODE_3, CMD_CD_DISABLED},
                   CMD_NEW_GAME,
                   true},
        OptionCase{"TogglesCarryWhatTheyWant",
                   {"--joystick", "off", "--full-hud", "on", "--accelerator", "2"},
                   {CMD_JOYSTICK, -10, CMD_FULL_HUD, -11, CMD_ACCELERATOR_2},
                   CMD_NEW_GAME,
                   true},
        OptionCase{"MenuWaitsForThePlayer", {"--menu", "--video-mode", "6"}, {CMD_VMODE_6}, 0, true},
        OptionCase{"MenuWithAnExplicitStart", {"--menu", "--fast-start"}, {}, CMD_FAST_START, true},
        OptionCase{"TheatreOutOfRange", {"--mission", "4", "1"}, {}, 0, false},
        OptionCase{"MissionWithoutItsNumber", {"--mission", "1"}, {}, 0, false},
        OptionCase{"VideoModeNotANumber", {"--video-mode", "5x"}, {}, 0, false},
        OptionCase{"JoystickNeitherOnNorOff", {"--joystick", "yes"}, {}, 0, false},
        OptionCase{"AMissingWorldFile", {"--world", "/nonexistent/world.gs"}, {}, 0, false},
        OptionCase{"SeedMakesTheRunRepeatable", {"--seed", "0", "--fast-start"}, {}, CMD_FAST_START, true, 0, 0},
        OptionCase{"SeedNotANumber", {"--seed", "-3"}, {}, 0, false},
        OptionCase{"SeedWithoutItsNumber", {"--seed"}, {}, 0, false},
        OptionCase{"AnUnknownOption", {"--fly"}, {}, 0, false}),
    [](const testing::TestParamInfo<OptionCase>& info) { return std::string(info.param.name); });

TEST(CommandLineHelp, ListsEveryOption) {
  const std::string help = OptionsHelpText();
  for (const char* option : {"--fast-start", "--mission T M", "--world", "--software", "--accelerator N",
                             "--video-mode N", "--cd-track N", "--joystick on|off", "--full-hud on|off", "--menu",
                             "--seed N", "--help"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
  const char* argv[] = {"kelvo", "--help"};
  Vantir2Options o;
  std::string error;
  // Asking for help is a successful parse that only sets a flag; acting on it is left to the
  // caller.
  ASSERT_EQ(ParseOptions(2, argv, &o, &error), 1);
  EXPECT_EQ(o.help, 1);
}

}  // namespace
