// The multiplayer pages and the lobby's dialogs on the demo's screen file
// and templates, the sessions hosted on the network layer's loopback: the pages' places by video mode, the confirmation's "No"
// back to a redrawn page, the session list's refresh and its selection, the
// join's checks, the names, the host's choices as the session's settings,
// and leaving a network game by the confirmation or by a lost session.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <map>
#include <string>
#include <thread>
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
#include "platform/plat_sysinfo.h"
#include "platform/plat_window.h"
#include "qInput/qInput.h"
#include "test_temp_dir.h"
#include "qUtil/qLoc.h"

namespace multiplayer_test {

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
    g_mission = CMission{};
    SetNetwork(0);
  }
  void TearDown() override {
    SetNetwork(0);
    g_mission = CMission{};
    platSetWorkingDir(saved_dir_.c_str());
    QLocFreeLibrary();
    PageTest::TearDown();
  }
  std::string saved_dir_;
};

// Sessions hosted over ENet on the loopback in this process, which the
// dialogs, in the program's own network context, look for at the host's
// discovery port. An enumeration lists the answers to the one before, so the
// hosts answer between the dialog's looks.
class LobbyTest : public MultiplayerTest {
 protected:
  void TearDown() override {
    peers_.reset();
    qNetUseContext(nullptr);
    qNetSetDiscovery(0, nullptr, 0, 0);
    MultiplayerTest::TearDown();
  }
  // A session of that name and size whose host is the named player, with
  // the host's teams; the dialogs look for it from now.
  void Host(const char* session, int max_players, const char* player, const std::vector<std::string>& teams = {}) {
    peers_ = std::make_unique<NetPeers>();
    int32_t r = 0;
    auto t = netLoopbackHost(session, max_players, player, 3000, &r);
    ASSERT_NE(t, nullptr) << r;
    session_port_ = t->sessionPort();
    const uint16_t discovery = t->discoveryPort();
    host_ = t.get();
    peers_->add(t.release(), player);
    for (const std::string& team : teams) peers_->with(0, [&] { return qNetCreateGroup(team.c_str()); });
    Answer();
    const char* loopback[] = {"127.0.0.1"};
    qNetSetDiscovery(discovery, loopback, 1, 0);
  }
  // The host's teams' ids, in its order.
  std::vector<uint32_t> TeamIds() {
    std::vector<uint32_t> ids;
    peers_->with(0, [&] {
      uint32_t id = 0;
      const char* name = nullptr;
      qNetEnumGroups(-1);
      for (int ok = qNetFirstGroup(&id, &name); ok; ok = qNetNextGroup(&id, &name)) ids.push_back(id);
      return 0;
    });
    qNetUseContext(nullptr);
    return ids;
  }
  // A player joins the session; false when the host never welcomed it.
  bool Join(const char* name) {
    int32_t r = 0;
    auto t = platNetJoinSession("127.0.0.1", session_port_, QNET_APPLICATION, name, 3000, &r);
    if (!t) return false;
    PlatNetTransport* raw = t.get();
    bool welcomed = false;
    for (int round = 0; round < 2000 && !welcomed; ++round) {
      Answer();
      welcomed = raw->service() == 1;
    }
    if (welcomed) peers_->add(t.release(), name);
    qNetUseContext(nullptr);
    return welcomed;
  }
  // The host's session ends.
  void EndSession() {
    peers_->with(0, [] {
      qNetShutdown();
      return 0;
    });
    host_ = nullptr;
    qNetUseContext(nullptr);
  }
  // Every peer takes its messages and the host answers what was asked.
  void Answer() {
    if (peers_) peers_->settle();
    if (host_) host_->service();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    qNetUseContext(nullptr);
  }
  // The dialog's timer until its session lines are these, within a bound.
  bool LookUntil(CMultiMissionsDialog& d, const std::vector<std::string>& lines) {
    for (int round = 0; round < 500; ++round) {
      d.OnTimer(CMultiMissionsDialog::kSessionTimer);
      if (texts(d.sessions) == lines) return true;
      Answer();
    }
    return false;
  }
  std::unique_ptr<NetPeers> peers_;
  PlatNetEnetTransport* host_ = nullptr;  // owned by the host's context
  uint16_t session_port_ = 0;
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

TEST_F(LobbyTest, ARefreshKeepsTheSelectionWhileTheSessionsLineIsTheSameAndEmptiesWhenItEnds) {
  Host("Alpha", 4, "host", {"Red", "Gold"});
  const std::vector<uint32_t> teams = TeamIds();
  ASSERT_EQ(teams.size(), 2u);
  CMultiMissionsDialog d("Maverick");
  ASSERT_TRUE(d.Create());
  // The one connection is chosen at once, and the sessions looked for.
  EXPECT_EQ(qNetSelectedConnection(), qNetGetConnection(0));
  EXPECT_TRUE(d.HasTimer(CMultiMissionsDialog::kSessionTimer));
  ASSERT_TRUE(LookUntil(d, {"Alpha  (Player Count: 1 of 4 )"}));
  EXPECT_EQ(d.sessions->GetCurSel(), 0);
  EXPECT_TRUE(d.GetDlgItem(IDC_MP_JOIN)->enabled);
  EXPECT_TRUE(d.GetDlgItem(IDC_MP_NEW_GAME)->enabled);
  EXPECT_EQ(texts(d.teams), (std::vector<std::string>{"New Team", "Red", "Gold"}));
  EXPECT_EQ(d.teams->GetItemData(0), 0u);
  EXPECT_EQ(d.teams->GetItemData(2), teams[1]);
  EXPECT_EQ(texts(d.players), std::vector<std::string>{"host"});

  d.teams->SetCurSel(2);
  d.OnNotify(IDC_MP_SESSIONS, DLG_LBN_SELCHANGE);
  Answer();
  d.OnTimer(CMultiMissionsDialog::kSessionTimer);
  EXPECT_EQ(d.sessions->GetCurSel(), 0) << "the same text: the same line";
  EXPECT_EQ(d.teams->GetCurSel(), 2) << "and the same team";
  EXPECT_EQ(d.session_count, 1);
  EXPECT_EQ(d.team_count, 2);

  // A player joins: the line and the players change.
  ASSERT_TRUE(Join("wing"));
  ASSERT_TRUE(LookUntil(d, {"Alpha  (Player Count: 2 of 4 )"}));
  EXPECT_EQ(d.sessions->GetCurSel(), 0);
  EXPECT_EQ(texts(d.players), (std::vector<std::string>{"host", "wing"}));

  EndSession();
  ASSERT_TRUE(LookUntil(d, {}));
  EXPECT_FALSE(d.GetDlgItem(IDC_MP_JOIN)->enabled);
  EXPECT_EQ(texts(d.teams), (std::vector<std::string>{"New Team"}));
  EXPECT_TRUE(d.players->items.empty());
  EXPECT_TRUE(d.HasTimer(CMultiMissionsDialog::kSessionTimer)) << "the list goes on looking";
}

TEST_F(LobbyTest, NamesFromPeersAreShownAsTheyCameAndBounded) {
  const std::string long_name(120, 'n');
  Host(("%s%n%d" + long_name).c_str(), 2, "%x%n", {"%n%s team"});
  CMultiMissionsDialog d("Maverick");
  ASSERT_TRUE(d.Create());
  const std::string session = ("%s%n%d" + long_name).substr(0, 79);
  ASSERT_TRUE(LookUntil(d, {session + "  (Player Count: 1 of 2 )"}));
  ASSERT_EQ(d.teams->items.size(), 2u);
  EXPECT_EQ(d.teams->items[1].first, "%n%s team");
  ASSERT_EQ(d.players->items.size(), 1u);
  EXPECT_EQ(d.players->items[0].first, "%x%n");
}

TEST_F(LobbyTest, ARefusedJoinKeepsTheListRefreshing) {
  Host("Alpha", 4, "host", {"Blue"});
  CMultiMissionsDialog d("Maverick");
  ASSERT_TRUE(d.Create());
  ASSERT_TRUE(LookUntil(d, {"Alpha  (Player Count: 1 of 4 )"}));
  const struct {
    int team, session;
    const char* name;
    const char* box;
  } refusals[] = {{0, -1, "Maverick", "You must pick a session type!"},
                  {-1, 0, "Maverick", "You must pick a team!"},
                  {0, 0, "   ", "You must enter a name for yourself"}};
  // Each refusal is one error box over the game's window, answered at once.
  // The box's own caption: its text is localised apart from it.
  static std::vector<std::string> boxes;
  boxes.clear();
  g_dialog_host.before_pump = [](CDlgCmn* box, int pass) {
    if (pass == 0 && box->IsMessageBox()) boxes.push_back(box->caption);
    box->EndDialog(IDOK);
  };
  for (const auto& r : refusals) {
    d.teams->SetCurSel(r.team);
    d.sessions->SetCurSel(r.session);
    d.player_edit->text = r.name;
    boxes.clear();
    d.OnCommand(IDC_MP_JOIN);
    EXPECT_EQ(boxes, std::vector<std::string>{QLocString("Vantir Error")}) << r.box;
    EXPECT_FALSE(d.ended) << r.box;
    EXPECT_TRUE(d.HasTimer(CMultiMissionsDialog::kSessionTimer)) << r.box;
  }
  g_dialog_host.before_pump = nullptr;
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
  EXPECT_EQ(d.team_name, AccountTeamName(platUserName()));
  EXPECT_FALSE(d.HasTimer(CMultiMissionsDialog::kSessionTimer));
}

TEST_F(MultiplayerTest, ABlankNewTeamNameBecomesTheAccountsName) {
  // The account's name as a network name, "Team" when nothing is left.
  const struct {
    const char* account;
    std::string team;
  } cases[] = {{"pilot", "pilot"},
               {"  spaced name  ", "spaced name"},
               {"a\x7f" "b\tc", "abc"},
               {"", "Team"},
               {"\t\x01 ", "Team"}};
  for (const auto& c : cases) EXPECT_EQ(AccountTeamName(c.account), c.team) << c.account;
  // At most 79 characters of the account's name.
  EXPECT_EQ(AccountTeamName(std::string(120, 'k')), std::string(79, 'k'));
  // The dialog fills a blank field with this system's account.
  {
    CMultiMissionsDialog d("Maverick");
    ASSERT_TRUE(d.Create());
    d.team_edit->text = "   ";
    d.OnNotify(IDC_MP_NEW_TEAM_NAME, DLG_EN_KILLFOCUS);
    EXPECT_EQ(d.team_edit->text, AccountTeamName(platUserName()));
  }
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
