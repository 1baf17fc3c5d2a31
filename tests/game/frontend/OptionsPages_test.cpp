// The options page's cycles against the settings and the game options
// record, its save chunk and the pilot's archive, and the configure page.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/frontend/Configure.h"
#include "game/frontend/Options.h"
#include "game/mission/GameSetup.h"
#include "qError/qError.h"
#include "qReader/CQarFile.h"
#include "qUtil/qUtlBytes.h"
#include "settings_pages_fixture.h"

namespace {

namespace fs = std::filesystem;

class OptionsPageTest : public SettingsPagesTest {
 protected:
  void SetUp() override {
    SettingsPagesTest::SetUp();
    g_options_state.Create();
    page = g_options_state.Page();
    ASSERT_NE(page, nullptr);
  }
  void TearDown() override {
    g_options_state.Destroy();
    g_mission.game_setup.Reset();
    SettingsPagesTest::TearDown();
  }
  static std::vector<uint8_t> recordBytes() {
    QUtlByteWriter out;
    g_mission.game_setup.WriteChunk(out);
    return out.bytes();
  }
  // The "OPTIONS" chunk of the archive at path, empty when there is none.
  static std::vector<uint8_t> savedChunk(const std::string& path) {
    CQarFile archive;
    if (!archive.OpenRead(path.c_str())) return {};
    std::vector<uint8_t> bytes(256);
    int size = static_cast<int>(bytes.size());
    if (archive.ReadEntry("OPTIONS/OPTIONS", bytes.data(), &size) != 0) return {};
    bytes.resize(static_cast<size_t>(size));
    return bytes;
  }

  COptionsScreen* page = nullptr;
};

// A record of every field set away from its default, as the layout lays it
// out; its option bytes are ones the page can show (both ammunition
// switches alike, skill 3, the chase view).
const std::vector<uint8_t> kOptionsGoldenChunk = {
    0, 0, 0, 0,           // the enemy-type list: no meaning in the file
    2, 0, 0, 0,           // reinforcement level
    3, 0, 0, 0,           // skill
    0, 1, 0, 1, 0, 0,     // player speed, spare flag, BRS, auto chaff, auto gear, default view
    1, 0, 1, 1, 1, 1, 1,  // ground targets A and B, guns only, ammunition A and B, countermeasures, fuel
    0, 0, 0,              // no time limit, padding
    0, 0, 0x16, 0x44,     // time limit 600.0
    1, 0, 0, 0,           // action switch, padding
    1, 0, 0, 0,           // network value A
    0, 0x40, 0x1c, 0x47,  // altitude factor 40000.0
    0, 0, 0, 0,           // network value B
    1, 0, 0, 0,           // network flag, padding
    3, 0, 0, 0,           // time of day
    1, 0, 0, 0};          // weather, padding

struct OptionsItemCase {
  const char* cycle;
  int item;
  int setting;  // the value written to the setting and the record
};

class OptionsItemRoundTrip : public OptionsPageTest, public ::testing::WithParamInterface<OptionsItemCase> {};

TEST_P(OptionsItemRoundTrip, TheValueWrittenShowsBackAsTheSameItem) {
  const OptionsItemCase& c = GetParam();
  const bool is_skill = std::string(c.cycle) == "SKILL";
  CPageCycleButton& cycle = is_skill ? page->skill : page->view;
  cycle.SetIndex(c.item);
  ASSERT_EQ(cycle.index, c.item) << "the demo's cycle has the item";
  CGameSetup& record = g_mission.game_setup;
  ApplyOptionsScreen(&record);
  EXPECT_EQ(is_skill ? GetEnemySkill() : GetDefaultView(), c.setting);
  EXPECT_EQ(is_skill ? record.skill : record.default_view, c.setting);
  cycle.SetIndex(c.item == 0 ? 1 : 0);
  page->Refresh();
  EXPECT_EQ(cycle.index, c.item);
}

INSTANTIATE_TEST_SUITE_P(Items, OptionsItemRoundTrip,
                         ::testing::Values(OptionsItemCase{"SKILL", 0, 1}, OptionsItemCase{"SKILL", 1, 2},
                                           OptionsItemCase{"SKILL", 2, 3}, OptionsItemCase{"VIEW", 0, 1},
                                           OptionsItemCase{"VIEW", 1, 0}));

TEST_F(OptionsPageTest, TheMainMenusConfigureButtonOpensThisPage) {
  CMainMenuScreen menu(0, 5);
  menu.configure.OnClick();
  ASSERT_EQ(app.transitions.size(), 1u);
  EXPECT_EQ(app.transitions[0].kind, QSTATE_PUSH);
  EXPECT_EQ(app.transitions[0].target, &g_options_state);
  app.transitions.clear();
  ASSERT_EQ(g_options_state.Enter(), 1);
  EXPECT_EQ(g_options_state.Page(), page) << "the page built at the start is the one shown";
  g_options_state.Exit();
}

TEST_F(OptionsPageTest, AStoredSkillOfNoItemShowsAsNormal) {
  for (int stored : {0, 7, -1}) {
    SetEnemySkill(stored);
    page->Refresh();
    EXPECT_EQ(page->skill.index, 1) << stored;
  }
}

TEST_F(OptionsPageTest, EachOnOffCycleWritesItsSettingAndTheRecordAlike) {
  const struct {
    CPageCycleButton COptionsScreen::*cycle;
    int (*get)();
    std::vector<uint8_t GameOptions::*> fields;
  } cases[] = {
      {&COptionsScreen::speed, GetPlayerSpeed, {&GameOptions::player_speed}},
      {&COptionsScreen::ordnance, GetAmmo, {&GameOptions::unlimited_ammo_a, &GameOptions::unlimited_ammo_b}},
      {&COptionsScreen::fuel, GetFuel, {&GameOptions::unlimited_fuel}},
      {&COptionsScreen::brs, GetBRS, {&GameOptions::brs}},
      {&COptionsScreen::chaff, GetAutoChaffFlares, {&GameOptions::auto_chaff_flares}},
      {&COptionsScreen::gear, GetAutoGear, {&GameOptions::auto_gear}},
  };
  CGameSetup& record = g_mission.game_setup;
  for (int item : {1, 0}) {
    for (const auto& c : cases) (page->*c.cycle).SetIndex(item);
    ApplyOptionsScreen(&record);
    for (const auto& c : cases) {
      EXPECT_EQ(c.get(), item);
      for (auto field : c.fields) EXPECT_EQ(record.*field, item);
    }
  }
  EXPECT_EQ(record.guns_only, 0) << "ordnance leaves the instant-action switch";
}

TEST_F(OptionsPageTest, ResetShowsTheSettingsAgainAndBackAppliesThenPops) {
  page->fuel.SetIndex(1);
  page->reset.OnClick();
  EXPECT_EQ(page->fuel.index, GetFuel());
  page->fuel.OnClick();  // the next item
  ASSERT_EQ(page->fuel.index, 1);
  page->back.OnClick();
  EXPECT_EQ(GetFuel(), 1);
  EXPECT_EQ(g_mission.game_setup.unlimited_fuel, 1);
  EXPECT_EQ(taken(), std::vector<int>{QSTATE_POP});
  // A mission's load applies the page through the record's own call.
  g_mission.game_setup.Reset();
  g_mission.game_setup.ApplyFrontEndChoices(0);
  EXPECT_EQ(g_mission.game_setup.unlimited_fuel, 1);
}

TEST_F(OptionsPageTest, AnOptionLeftWithBackSurvivesQuittingAndStartingAgain) {
  const int fuel = 1 - GetFuel();
  page->fuel.SetIndex(fuel);
  page->back.OnClick();
  ASSERT_EQ(SaveSettings(), 1);
  // The program's end and its next start.
  g_options_state.Destroy();
  qInDestroyCommandMap();
  qAppFreeSettings();
  qAppInitSettings("QuellmarchTest", "SettingsPages", "1");
  qInCreateCommandMap(600);
  ASSERT_EQ(LoadSettings(BuildDefaultCommands), 1);
  g_options_state.Create();
  page = g_options_state.Page();
  EXPECT_EQ(page->fuel.index, fuel);
}

TEST_F(OptionsPageTest, TheChunkRoundTripsByteForByteAndKeepsTheRecordsEnemyTypes) {
  ASSERT_EQ(kOptionsGoldenChunk.size(), static_cast<size_t>(kGameOptionsChunkSize));
  g_mission.game_setup.enemy_types = {"mig29"};
  ASSERT_EQ(LoadOptionsChunk(nullptr, "OPTIONS", kOptionsGoldenChunk.data(), kGameOptionsChunkSize, nullptr), 0);
  EXPECT_EQ(g_mission.game_setup.enemy_types, std::vector<std::string>{"mig29"});
  EXPECT_EQ(page->skill.index, 2) << "the page shows what was loaded";
  EXPECT_EQ(page->view.index, 1);
  EXPECT_EQ(page->ordnance.index, 1);
  ASSERT_EQ(qAppSaveGame("saved"), 1);
  EXPECT_EQ(savedChunk("saved"), kOptionsGoldenChunk);
}

TEST_F(OptionsPageTest, AChunkOfAnyOtherSizeIsReportedAndChangesNothing) {
  page->speed.SetIndex(0);
  ApplyOptionsScreen(&g_mission.game_setup);
  const std::vector<uint8_t> before = recordBytes();
  const int speed_before = GetPlayerSpeed();
  for (size_t size : {size_t{59}, size_t{61}, size_t{0}}) {
    std::vector<uint8_t> chunk = kOptionsGoldenChunk;
    chunk.resize(size, 0xff);
    const int reports = qErrReportCount();
    EXPECT_EQ(LoadOptionsChunk(nullptr, "OPTIONS", chunk.data(), static_cast<int>(size), nullptr), -1) << size;
    EXPECT_EQ(qErrReportCount(), reports + 1) << size;
    EXPECT_EQ(recordBytes(), before) << size;
    EXPECT_EQ(GetPlayerSpeed(), speed_before) << size;
  }
  // A save that holds no chunk of the handler's: quietly nothing.
  const int reports = qErrReportCount();
  EXPECT_EQ(LoadOptionsChunk(nullptr, "", nullptr, 0, nullptr), -1);
  EXPECT_EQ(qErrReportCount(), reports);
  EXPECT_EQ(recordBytes(), before);
}

TEST_F(OptionsPageTest, SaveWithoutAUsablePilotNameWritesNothing) {
  for (const char* name : {"", "..", "a/b", "Ann.000"}) {
    SetPlayerName(name);
    page->save.OnClick();
    EXPECT_EQ(SavePilotOptions(), 0) << name;
    EXPECT_TRUE(!fs::exists("SavedGames") || fs::is_empty("SavedGames")) << name;
  }
}

TEST_F(OptionsPageTest, SaveThenLoadRestoresThePilotsOptions) {
  SetPlayerName("Ann");
  page->skill.SetIndex(2);
  page->gear.SetIndex(0);
  page->view.SetIndex(1);
  page->save.OnClick();
  ASSERT_TRUE(fs::exists(fs::path("SavedGames") / "Ann"));
  page->skill.SetIndex(0);
  page->gear.SetIndex(1);
  page->view.SetIndex(0);
  ApplyOptionsScreen(&g_mission.game_setup);
  page->load.OnClick();
  EXPECT_EQ(page->skill.index, 2);
  EXPECT_EQ(page->gear.index, 0);
  EXPECT_EQ(page->view.index, 1);
  EXPECT_EQ(GetEnemySkill(), 3);
  EXPECT_EQ(GetAutoGear(), 0);
  EXPECT_EQ(g_mission.game_setup.default_view, 0);
  // Another pilot's archive is not Ann's.
  SetPlayerName("Bob");
  EXPECT_EQ(LoadPilotOptions(), 0);
}

TEST_F(OptionsPageTest, ASaveThatFailsIsReportedAndKeepsTheOldArchive) {
  SetPlayerName("Ann");
  ASSERT_EQ(SavePilotOptions(), 1);
  const auto before = savedChunk("SavedGames/Ann");
  ASSERT_FALSE(before.empty());
  // A later handler whose chunk the archive cannot name fails the whole save.
  ASSERT_NE(qAppRegisterSaveHandler("Broken",
                                    [](QSaveContext* context, void*) {
                                      return qAppWriteSaveChunk(context, std::string(70, 'k').c_str(), "x", 1);
                                    },
                                    nullptr, OPTIONS_SAVE_ORDER + 1, nullptr),
            nullptr);
  page->skill.SetIndex(0);
  const int reports = qErrReportCount();
  EXPECT_EQ(SavePilotOptions(), 0);
  EXPECT_GT(qErrReportCount(), reports);
  EXPECT_EQ(savedChunk("SavedGames/Ann"), before);
}

// ---- The configure page ----

class ConfigurePageTest : public SettingsPagesTest {
 protected:
  void SetUp() override {
    SettingsPagesTest::SetUp();
    ASSERT_EQ(g_configure_state.Enter(), 1);
    page = g_configure_state.Page();
    ASSERT_NE(page, nullptr);
  }
  void TearDown() override {
    g_configure_state.Exit();
    SettingsPagesTest::TearDown();
  }
  // The page left and entered again, built from the settings as they are.
  void reenter() {
    g_configure_state.Exit();
    ASSERT_EQ(g_configure_state.Enter(), 1);
    page = g_configure_state.Page();
    ASSERT_NE(page, nullptr);
  }
  CConfigureScreen* page = nullptr;
};

// Each click shows the next item and chooses its mode for the next flight;
// the running mode and its rectangles stay until then.
TEST_F(ConfigurePageTest, ResolutionShowsTheChosenModeAndAClickChoosesTheNext) {
  EXPECT_EQ(page->resolution.index, 2) << "640 x 480 runs";
  const struct {
    int mode, item;
  } next[] = {{6, 3}, {7, 0}, {3, 1}, {5, 2}};
  for (const auto& n : next) {
    page->resolution.OnClick();
    EXPECT_EQ(page->resolution.index, n.item) << n.mode;
    EXPECT_EQ(GetChosenVideoMode(), n.mode);
    EXPECT_EQ(GetVMode(), 5);
    EXPECT_EQ(GetWindowWidth(), 640);
    EXPECT_EQ(GetReplicate(), 0);
  }
  ChooseVideoMode(7);
  reenter();
  EXPECT_EQ(page->resolution.index, 0) << "a page built again shows the choice";
}

TEST_F(ConfigurePageTest, DriverShowsTheSettingsFamilyInUseAndTheVolumesStartAt67) {
  EXPECT_EQ(page->driver.index, 0) << "the hardware family by default";
  page->driver.OnClick();
  EXPECT_EQ(page->driver.index, 1);
  EXPECT_EQ(GetHWCardFlag(), 0);
  reenter();
  EXPECT_EQ(page->driver.index, 1);
  page->driver.OnClick();
  EXPECT_EQ(GetHWCardFlag(), 1);
  for (CTwoDSlider* s : {&page->cd_volume, &page->sfx_volume}) {
    EXPECT_EQ(s->loaded, 1);
    EXPECT_EQ(s->GetValue(), 67);
  }
  page->back.OnClick();
  EXPECT_EQ(taken(), std::vector<int>{QSTATE_POP});
}

}  // namespace
