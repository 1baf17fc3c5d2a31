// The multiplayer pages and the lobby's dialogs on the demo's screen file
// and templates: the pages' places by video mode, the confirmation's "No"
// back to a redrawn page, the session list's refresh and its selection, the
// join's checks, the names, the host's choices as the session's settings,
// and leaving a network game by the confirmation or by a lost session.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/qAppSettings.h"
#include "engine/qNetwork/net_fixture.h"
#include "game/app/GameLinks.h"
#include "game/frontend/Debrief.h"
#include "game/frontend/Frontend.h"
#include "game/frontend/FrontendScreens.h"
#include "game/frontend/Multiplayer.h"
#include "game/frontend/MultiplayerDialogs.h"
#include "game/mission/Mission.h"
#include "game/mission/MissionTimer.h"
#include "game/netgame/Netgame.h"
#include "game/settings/Settings.h"
#include "game/world/MissionStats.h"
#include "game/world/World.h"
#include "page_fixture.h"
#include "platform/plat_file.h"
#include "platform/plat_window.h"
#include "qInput/qInput.h"
#include "test_temp_dir.h"
#include "qUtil/qLoc.h"

namespace multiplayer_test {

// The network as the dialogs see it: sessions with their teams and players,
// the boxes shown, the account's name.
struct FakeSession {
  std::string name;
  int32_t current, maximum;
  std::vector<std::pair<uint32_t, std::string>> groups;
  std::vector<std::string> players;
};
struct FakeNet {
  std::vector<FakeSession> sessions;
  std::vector<std::pair<uint32_t, std::string>> groups;
  size_t cursor = 0;
  std::string account = "pilot";
  std::vector<std::string> boxes;
  int selected = 0;
};
FakeNet g_net;

const FakeSession* fakeSession(int i) {
  return i >= 0 && i < static_cast<int>(g_net.sessions.size()) ? &g_net.sessions[static_cast<size_t>(i)] : nullptr;
}

int fakeNextGroup(uint32_t* id, const char** name) {
  if (g_net.cursor >= g_net.groups.size()) return *id = 0, *name = nullptr, 0;
  *id = g_net.groups[g_net.cursor].first;
  *name = g_net.groups[g_net.cursor++].second.c_str();
  return 1;
}

const MultiplayerCalls kFakeCalls = {
    .enum_connections = qNetEnumConnections,
    .get_connection = qNetGetConnection,
    .select_connection = [](const QNetConnection*) { return ++g_net.selected, 1; },
    .enum_sessions = [] { return static_cast<int>(g_net.sessions.size()); },
    .session_name = [](int i) { return fakeSession(i) ? fakeSession(i)->name.c_str() : nullptr; },
    .session_players =
        [](int i, int32_t* current, int32_t* maximum) {
          if (const FakeSession* s = fakeSession(i)) *current = s->current, *maximum = s->maximum;
        },
    .session_player_name =
        [](int i, int k) {
          const FakeSession* s = fakeSession(i);
          return s && k >= 0 && k < static_cast<int>(s->players.size()) ? s->players[static_cast<size_t>(k)].c_str()
                                                                         : nullptr;
        },
    .enum_groups =
        [](int i) {
          g_net.groups = fakeSession(i) ? fakeSession(i)->groups : decltype(g_net.groups){};
          return static_cast<int>(g_net.groups.size());
        },
    .first_group = [](uint32_t* id, const char** name) { return g_net.cursor = 0, fakeNextGroup(id, name); },
    .next_group = fakeNextGroup,
    .user_name = [] { return g_net.account; },
    .message_box = [](const char* text, const char*, unsigned) { return g_net.boxes.push_back(text), int{IDOK}; },
};

std::vector<std::string> texts(const CDlgListBox* list) {
  std::vector<std::string> out;
  for (const auto& item : list->items) out.push_back(item.first);
  return out;
}

class MultiplayerTest : public PageTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PageTest::SetUp());
    ASSERT_EQ(QLocLoadLibrary(KELVO_RUN_DIR "/Messages.dll"), 1);
    saved_dir_ = platWorkingDir();
    ASSERT_EQ(platSetWorkingDir(KELVO_RUN_DIR), 0);
    g_net = FakeNet();
    g_multiplayer_calls = kFakeCalls;
    g_mission = CMission{};
    SetNetwork(0);
  }
  void TearDown() override {
    g_multiplayer_calls = ProgramLinks().multiplayer;
    SetNetwork(0);
    g_mission = CMission{};
    platSetWorkingDir(saved_dir_.c_str());
    QLocFreeLibrary();
    PageTest::TearDown();
  }
  std::string saved_dir_;
};

TEST(MultiplayerOrigins, ByVideoMode) {
  const struct {
    int vmode, exit_x, exit_y, lobby_x, lobby_y;
  } cases[] = {{2, 0, 108, 0, -40},   {4, 0, 108, 0, -40},    {3, 124, 148, 0, 0}, {5, 124, 148, 0, 0},
               {6, 236, 208, 112, 60}, {7, 316, 292, 192, 144}, {0, 9, 9, 9, 9},     {8, 9, 9, 9, 9}};
  for (const auto& c : cases) {
    int ex = 9, ey = 9, lx = 9, ly = 9;
    MultiExitOrigin(c.vmode, &ex, &ey);
    MultiplayerOrigin(c.vmode, &lx, &ly);
    EXPECT_EQ(ex, c.exit_x) << c.vmode;
    EXPECT_EQ(ey, c.exit_y) << c.vmode;
    EXPECT_EQ(lx, c.lobby_x) << c.vmode;
    EXPECT_EQ(ly, c.lobby_y) << c.vmode;
  }
}

TEST_F(MultiplayerTest, AtVMode6TheConfirmationMovesBy236And208AndTheLobbyBy112And60) {
  // VMode 0 keeps the screen's own origin, (0, 0): the section's places.
  CMultiExitScreen exit0(0), exit6(6);
  for (const auto* pair : {&exit0.yes, &exit0.no}) ASSERT_NE(pair->image, nullptr);
  EXPECT_EQ(exit6.yes.base_x - exit0.yes.base_x, 236);
  EXPECT_EQ(exit6.yes.base_y - exit0.yes.base_y, 208);
  EXPECT_EQ(exit6.no.base_y - exit0.no.base_y, 208);
  EXPECT_EQ(exit6.message.x - exit0.message.x, 236);
  EXPECT_EQ(exit6.message.y - exit0.message.y, 208);
  CMultiplayerScreen lobby0(0), lobby6(6);
  for (const auto& [at0, at6] : {std::pair{&lobby0.play, &lobby6.play}, std::pair{&lobby0.new_session, &lobby6.new_session},
                                 std::pair{&lobby0.back, &lobby6.back}}) {
    ASSERT_NE(at0->image, nullptr);
    EXPECT_EQ(at6->base_x - at0->base_x, 112);
    EXPECT_EQ(at6->base_y - at0->base_y, 60);
  }
}

// Every label of the pages and the dialogs is a text of the message table.
TEST_F(MultiplayerTest, EveryTextOfThePagesAndDialogsIsInTheMessageTable) {
  const int reports = qErrReportCount();
  {
    CMultiExitScreen exit(5);
    CMultiplayerScreen lobby(5);
    CMultiMissionsDialog missions("Maverick");
    ASSERT_TRUE(missions.Create());
    CGameCreationDialog creation("Maverick");
    ASSERT_TRUE(creation.Create());
    EXPECT_EQ(missions.caption, "Multi Player Missions");
    EXPECT_EQ(creation.caption, "Vantir: Multiplayer Game Creation");
  }
  EXPECT_EQ(qErrReportCount(), reports) << "kelvo.err names the texts";
}

TEST_F(MultiplayerTest, NoGoesBackWithParameterOneAndThePageBelowIsDrawnAgain) {
  g_mission.theatre = g_mission.mission = 1;
  g_player_vehicle = nullptr;
  g_mission_timer.Clear();
  ResetKillCounts();
  ResetDebriefValues();
  testing::internal::CaptureStdout();
  ASSERT_EQ(g_debrief_state.Enter(), 1);
  g_debrief_state.Tick();
  testing::internal::GetCapturedStdout();
  // A point of the debrief where the confirmation's panel lies.
  const int px = 124 + 10, py = 148 + 10;
  const uint16_t debrief = back(px, py);
  ShowMultiExit(QLocMessage(36989));
  EXPECT_EQ(taken(), (std::vector<std::pair<int, CQGameState*>>{{QSTATE_PUSH, &g_multi_exit_state}}));
  g_debrief_state.Suspend(0);
  ASSERT_EQ(g_multi_exit_state.Enter(), 1);
  g_multi_exit_state.Tick();
  auto* page = static_cast<CMultiExitScreen*>(g_multi_exit_state.screen);
  ASSERT_NE(page, nullptr);
  EXPECT_STREQ(page->message.Text(), QLocMessage(36989));
  EXPECT_NE(back(px, py), debrief) << "the panel lies over the debrief";
  page->no.OnClick();
  ASSERT_EQ(app.transitions.size(), 1u);
  EXPECT_EQ(app.transitions[0].kind, QSTATE_POP);
  EXPECT_EQ(app.transitions[0].param, 1);
  taken();
  g_multi_exit_state.Exit();
  EXPECT_EQ(g_multi_exit_state.screen, nullptr) << "built at every enter";
  g_debrief_state.Resume(1);
  EXPECT_NE(g_debrief_state.Page()->active, 0);
  EXPECT_EQ(back(px, py), debrief) << "the debrief is whole again";
  g_debrief_state.Exit();
  g_debrief_state.Destroy();
}

// ---- Dialog 136 ----

TEST_F(MultiplayerTest, ARefreshKeepsTheSelectedSessionWhileItsLineIsTheSameElseTakesTheFirst) {
  g_net.sessions = {{"Alpha", 1, 4, {{11, "Blue"}}, {"host"}},
                    {"Bravo", 2, 8, {{21, "Red"}, {22, "Gold"}}, {"boss", "wing"}}};
  CMultiMissionsDialog d("Maverick");
  ASSERT_TRUE(d.Create());
  // The one connection is chosen at once, and the sessions listed.
  EXPECT_EQ(g_net.selected, 1);
  EXPECT_EQ(texts(d.sessions), (std::vector<std::string>{"Alpha  (Player Count: 1 of 4 )", "Bravo  (Player Count: 2 of 8 )"}));
  EXPECT_EQ(d.sessions->GetCurSel(), 0);
  EXPECT_TRUE(d.GetDlgItem(IDC_MP_JOIN)->enabled);
  EXPECT_TRUE(d.GetDlgItem(IDC_MP_NEW_GAME)->enabled);
  EXPECT_TRUE(d.HasTimer(CMultiMissionsDialog::kSessionTimer));
  EXPECT_EQ(texts(d.teams), (std::vector<std::string>{"New Team", "Blue"}));

  d.sessions->SetCurSel(1);
  d.OnNotify(IDC_MP_SESSIONS, DLG_LBN_SELCHANGE);
  EXPECT_EQ(texts(d.teams), (std::vector<std::string>{"New Team", "Red", "Gold"}));
  EXPECT_EQ(d.teams->GetItemData(0), 0u);
  EXPECT_EQ(d.teams->GetItemData(2), 22u);
  EXPECT_EQ(texts(d.players), (std::vector<std::string>{"boss", "wing"}));
  d.teams->SetCurSel(2);
  d.OnTimer(CMultiMissionsDialog::kSessionTimer);
  EXPECT_EQ(d.sessions->GetCurSel(), 1) << "the same text: the same line";
  EXPECT_EQ(d.teams->GetCurSel(), 2) << "and the same team";
  EXPECT_EQ(d.session_count, 2);
  EXPECT_EQ(d.team_count, 2);

  g_net.sessions[1].current = 3;
  d.OnTimer(CMultiMissionsDialog::kSessionTimer);
  EXPECT_EQ(d.sessions->GetCurSel(), 0) << "the player count changed the line";
  EXPECT_EQ(texts(d.teams), (std::vector<std::string>{"New Team", "Blue"}));

  g_net.sessions.clear();
  d.OnTimer(CMultiMissionsDialog::kSessionTimer);
  EXPECT_TRUE(d.sessions->items.empty());
  EXPECT_FALSE(d.GetDlgItem(IDC_MP_JOIN)->enabled);
  EXPECT_EQ(texts(d.teams), (std::vector<std::string>{"New Team"}));
  EXPECT_TRUE(d.HasTimer(CMultiMissionsDialog::kSessionTimer)) << "the list goes on looking";
}

TEST_F(MultiplayerTest, NamesFromPeersAreShownAsTheyCameAndBounded) {
  const std::string long_name(120, 'n');
  g_net.sessions = {{"%s%n%d", 1, 2, {{5, long_name}}, {"%x%n"}}, {long_name, 1, 2, {}, {}}};
  CMultiMissionsDialog d("Maverick");
  ASSERT_TRUE(d.Create());
  EXPECT_EQ(d.sessions->items[0].first, "%s%n%d  (Player Count: 1 of 2 )");
  EXPECT_EQ(d.sessions->items[1].first, std::string(79, 'n') + "  (Player Count: 1 of 2 )");
  EXPECT_EQ(d.teams->items[1].first, std::string(79, 'n'));
  EXPECT_EQ(d.players->items[0].first, "%x%n");
}

TEST_F(MultiplayerTest, ARefusedJoinKeepsTheListRefreshing) {
  g_net.sessions = {{"Alpha", 1, 4, {{11, "Blue"}}, {}}};
  CMultiMissionsDialog d("Maverick");
  ASSERT_TRUE(d.Create());
  const struct {
    int team, session;
    const char* name;
    const char* box;
  } refusals[] = {{0, -1, "Maverick", "You must pick a session type!"},
                  {-1, 0, "Maverick", "You must pick a team!"},
                  {0, 0, "   ", "You must enter a name for yourself"}};
  for (const auto& r : refusals) {
    d.teams->SetCurSel(r.team);
    d.sessions->SetCurSel(r.session);
    d.player_edit->text = r.name;
    g_net.boxes.clear();
    d.OnCommand(IDC_MP_JOIN);
    EXPECT_EQ(g_net.boxes, std::vector<std::string>{r.box});
    EXPECT_FALSE(d.ended) << r.box;
    EXPECT_TRUE(d.HasTimer(CMultiMissionsDialog::kSessionTimer)) << r.box;
  }
  EXPECT_EQ(d.GetFocus(), d.player_edit) << "the nameless field has the focus back";
  // Then a join: the name trimmed, "New Team" (data 0), the account's name
  // for the blank team name.
  d.teams->SetCurSel(0);
  d.sessions->SetCurSel(0);
  d.player_edit->text = "  Goose ";
  d.OnCommand(IDC_MP_JOIN);
  EXPECT_TRUE(d.ended);
  EXPECT_EQ(d.result, IDOK);
  EXPECT_EQ(d.player_name, "Goose");
  EXPECT_EQ(d.session_index, 0);
  EXPECT_EQ(d.team_group, 0u);
  EXPECT_EQ(d.team_name, "pilot");
  EXPECT_FALSE(d.HasTimer(CMultiMissionsDialog::kSessionTimer));
}

TEST_F(MultiplayerTest, ABlankNewTeamNameBecomesTheAccountsName) {
  const struct {
    const char* account;
    std::string team;
  } cases[] = {{"pilot", "pilot"},
               {"  spaced name  ", "spaced name"},
               {"a\x7f" "b\tc", "abc"},
               {"", "Team"},
               {"\t\x01 ", "Team"}};
  for (const auto& c : cases) {
    g_net.account = c.account;
    CMultiMissionsDialog d("Maverick");
    ASSERT_TRUE(d.Create());
    d.team_edit->text = "   ";
    d.OnNotify(IDC_MP_NEW_TEAM_NAME, DLG_EN_KILLFOCUS);
    EXPECT_EQ(d.team_edit->text, c.team) << c.account;
  }
  // At most 79 characters of the account's name.
  EXPECT_EQ(AccountTeamName(std::string(120, 'k')), std::string(79, 'k'));
  // A typed name stays, trimmed.
  CMultiMissionsDialog d("Maverick");
  ASSERT_TRUE(d.Create());
  d.team_edit->text = " Red ";
  d.OnNotify(IDC_MP_NEW_TEAM_NAME, DLG_EN_KILLFOCUS);
  EXPECT_EQ(d.team_edit->text, "Red");
}

// ---- Dialog 174 ----

TEST_F(MultiplayerTest, TheCreationDialogsDefaultsAsTheSessionsSettings) {
  CGameCreationDialog d("Maverick");
  ASSERT_TRUE(d.Create());
  EXPECT_EQ(d.GetDlgItem(IDC_GC_SESSION_NAME)->text, "Maverick");
  d.OnCommand(IDOK);
  ASSERT_TRUE(d.ended);
  EXPECT_EQ(d.session_name, "Maverick");
  EXPECT_EQ(d.max_players, 8);
  const NetGameSettings s = d.Settings();
  EXPECT_EQ(std::vector<int32_t>(s.values, s.values + NET_SETTINGS_COUNT),
            (std::vector<int32_t>{1, 1, 10, 1, 1, 0, 1, 1, 0, 2, 1}));
}

TEST_F(MultiplayerTest, TheFieldsAndTheLocationAsTheSessionsSettings) {
  const struct {
    const char *players, *minutes;
    int location_row, max_players, minutes_value, theatre, mission;
  } cases[] = {{"4", "45", 1, 4, 45, 1, 5}, {"1", "0", 0, 2, 1, 1, 1}, {"9", "5000", 0, 8, 999, 1, 1},
               {"x", "abc", 1, 8, 10, 1, 5}, {"", "", 0, 8, 10, 1, 1}};
  for (const auto& c : cases) {
    CGameCreationDialog d("");
    ASSERT_TRUE(d.Create());
    d.GetDlgItem(IDC_GC_MAX_PLAYERS)->text = c.players;
    d.GetDlgItem(IDC_GC_TIME_LIMIT)->text = c.minutes;
    static_cast<CDlgComboBox*>(d.GetDlgItem(IDC_GC_LOCATION))->SetCurSel(c.location_row);
    d.OnCommand(IDOK);
    d.OnDestroy();
    const NetGameSettings s = d.Settings();
    EXPECT_EQ(d.max_players, c.max_players) << c.players;
    EXPECT_EQ(s.values[2], c.minutes_value) << c.minutes;
    EXPECT_EQ(s.values[0], c.theatre);
    EXPECT_EQ(s.values[1], c.mission);
    EXPECT_EQ(d.session_name, "Vantir") << "a blank name";
  }
}

class CreationGroup : public MultiplayerTest, public ::testing::WithParamInterface<GameCreationGroup> {};

// Each group's choice, by its place in the group, is the value of its index;
// choosing one clears the others of the group and no other group moves.
TEST_P(CreationGroup, EachChoiceIsItsPlaceInTheGroup) {
  const GameCreationGroup g = GetParam();
  for (int choice = 0; choice < g.choices; ++choice) {
    CGameCreationDialog d("Maverick");
    ASSERT_TRUE(d.Create());
    const NetGameSettings before = (d.OnCommand(IDOK), d.Settings());
    CGameCreationDialog e("Maverick");
    ASSERT_TRUE(e.Create());
    e.OnCommand(g.first_id + choice);
    for (int k = 0; k < g.choices; ++k) EXPECT_EQ(e.GetDlgItem(g.first_id + k)->checked, k == choice);
    e.OnCommand(IDOK);
    const NetGameSettings s = e.Settings();
    for (int i = 0; i < NET_SETTINGS_COUNT; ++i)
      EXPECT_EQ(s.values[i], i == g.index ? choice : before.values[i]) << "index " << i << " choice " << choice;
  }
}

INSTANTIATE_TEST_SUITE_P(Groups, CreationGroup, ::testing::ValuesIn(kGameCreationGroups),
                         [](const ::testing::TestParamInfo<GameCreationGroup>& i) {
                           return "Index" + std::to_string(i.param.index);
                         });

// ---- Leaving a network game ----

class NetLeaveTest : public MultiplayerTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(MultiplayerTest::SetUp());
    // The Network setting lives in the settings store, over a scratch registry.
    setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
    qAppInitSettings("QuellmarchTest", "Multiplayer", "1");
    qInCreateCommandMap(600);
    ASSERT_EQ(LoadSettings(nullptr), 1);
    hub_ = std::make_unique<PlatNetMemoryHub>("Leave", 4);
    peers_.add(hub_->join("host").release(), "host");
    me_ = peers_.add(hub_->join("me").release(), "me");
    peers_.settle();
    SetNetwork(1);
    ASSERT_EQ(GetNetwork(), 1);
  }
  void TearDown() override {
    qNetUseContext(nullptr);
    qInDestroyCommandMap();
    qAppFreeSettings();
    MultiplayerTest::TearDown();
  }
  TestTempDir config_{"multiplayer_config"};
  std::unique_ptr<PlatNetMemoryHub> hub_;
  NetPeers peers_;
  int me_ = 0;
};

TEST_F(NetLeaveTest, YesLeavesTheSessionAndTheNetworkSettingForTheMainMenu) {
  peers_.with(me_, [] { return qNetInSession(); });
  ShowMultiExit("Leave?");
  taken();
  ASSERT_EQ(g_multi_exit_state.Enter(), 1);
  static_cast<CMultiExitScreen*>(g_multi_exit_state.screen)->yes.OnClick();
  EXPECT_EQ(GetNetwork(), 0);
  EXPECT_EQ(qNetInSession(), 0);
  // The page goes first, then the main menu comes.
  EXPECT_EQ(taken(), (std::vector<std::pair<int, CQGameState*>>{{QSTATE_POP, nullptr}, {QSTATE_PUSH, &g_main_menu_state}}));
  EXPECT_EQ(g_main_menu_mode, 0);
  g_multi_exit_state.Exit();
  g_main_menu_state.DestroyScreens();
}

TEST_F(NetLeaveTest, ALostSessionEndsTheGameForTheLobbyOverTheMainMenu) {
  EXPECT_EQ(peers_.with(me_, [] { return LeaveLostNetGame(); }), 0) << "a session still there";
  EXPECT_TRUE(taken().empty());
  hub_->killHost();
  testing::internal::CaptureStderr();
  peers_.with(me_, [] { return qNetReceive(-1); });
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Network Session Has Been Lost!"), std::string::npos)
      << "the box";
  EXPECT_EQ(LeaveLostNetGame(), 1);
  EXPECT_EQ(GetNetwork(), 0);
  EXPECT_EQ(qNetInSession(), 0);
  EXPECT_EQ(taken(), (std::vector<std::pair<int, CQGameState*>>{{QSTATE_PUSH, &g_main_menu_state},
                                                                {QSTATE_PUSH, &g_multiplayer_state}}));
  EXPECT_EQ(g_main_menu_mode, 0);
  EXPECT_EQ(LeaveLostNetGame(), 0) << "once";
}

}  // namespace multiplayer_test
