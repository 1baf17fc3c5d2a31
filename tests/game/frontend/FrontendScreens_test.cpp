// The page states on the demo's screen file: the main menu in its modes, its
// buttons' roads, and the closing image's wait on a clock the test turns.
#include <gtest/gtest.h>

#include <string>

#include "game/frontend/Credits.h"
#include "game/frontend/Frontend.h"
#include "game/frontend/FrontendScreens.h"
#include "game/frontend/InstantAction.h"
#include "game/frontend/Multiplayer.h"
#include "game/frontend/NewGame.h"
#include "game/mission/Mission.h"
#include "game/mission/MissionCalls.h"
#include "game/settings/Settings.h"
#include "game/world/World.h"
#include "page_fixture.h"
#include "qSound/qSound.h"
#include "qUtil/qLoc.h"
#include "test_golden.h"

namespace {

uint64_t g_now = 0;

class MenuTest : public PageTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PageTest::SetUp());
    g_mission.loaded = 0;
    g_now = 1000;
    g_frontend.quit = &quit;
    g_frontend.mission_start = &flight;
    g_frontend.free_paused_sounds = [] { ++freed; };
    g_frontend.now_ms = [] { return g_now; };
    freed = 0;
    g_main_menu_skip_present = 0;
    fillBack(0);
  }
  void TearDown() override {
    g_main_menu_state.DestroyScreens();
    g_mission.loaded = 0;
    SetVideoMode(5);
    PageTest::TearDown();
  }
  // The menu entered in a mode and ticked once, the mouse away from it.
  CMainMenuScreen* openMenu(int mode) {
    GoToMainMenu(mode);
    taken();
    EXPECT_EQ(g_main_menu_state.Enter(), 1);
    tickAt(0, 470);
    return g_main_menu_state.Current();
  }
  void tickAt(int x, int y, int left = 0) {
    QInMouseState* m = qInGetMouseState();
    m->x = x, m->y = y, m->left = left;
    g_main_menu_state.Tick();
  }
  // Onto the point, down (1), released (4), up again.
  void clickAt(int x, int y) {
    for (int left : {0, 1, 4, 0}) tickAt(x, y, left);
  }

  CQGameState quit, flight;
  static inline int freed = 0;
};

TEST(TimedImage, ItsWaitInMilliseconds) {
  const struct {
    float seconds;
    uint64_t ms;
  } cases[] = {{0.0f, 10000}, {-1.0f, 10000}, {-0.5f, 10000}, {2.5f, 2500}, {10.0f, 10000}, {0.25f, 250}};
  for (const auto& c : cases) EXPECT_EQ(TimedImageDuration(c.seconds), c.ms) << c.seconds;
}

TEST_F(MenuTest, QuitShowsTheClosingImageForExactlyTenSecondsWhateverTheInput) {
  CMainMenuScreen* menu = openMenu(0);
  ASSERT_NE(menu, nullptr);
  menu->quit.OnClick();
  EXPECT_EQ(app.quitting, 1);
  EXPECT_EQ(freed, 1);
  // The pop first, then the closing image: two passes of the run loop.
  const auto requests = taken();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].first, QSTATE_POP);
  EXPECT_EQ(requests[1], std::make_pair(int{QSTATE_PUSH}, static_cast<CQGameState*>(&g_timed_image_state)));
  g_main_menu_state.Exit();

  // Just below a 32-bit millisecond counter's wrap: the deadline lies past it.
  g_now = 0xFFFFFFFFull - 100;
  ASSERT_EQ(g_timed_image_state.Enter(), 1);
  ASSERT_NE(g_timed_image_state.image, nullptr);
  EXPECT_NE(back(320, 240), 0) << "market1 is on the screen";
  for (uint64_t t : {uint64_t{0}, uint64_t{101}, uint64_t{5000}, uint64_t{9999}}) {
    g_now = 0xFFFFFFFFull - 100 + t;
    QInMouseState* m = qInGetMouseState();
    m->left = 1;  // a click (and anything else) shortens nothing
    g_timed_image_state.Tick();
    EXPECT_TRUE(taken().empty()) << t;
  }
  g_now = 0xFFFFFFFFull - 100 + 10000;
  g_timed_image_state.Tick();
  EXPECT_EQ(taken(), (std::vector<std::pair<int, CQGameState*>>{{QSTATE_REPLACE, &quit}}));
  g_now += 5000;
  g_timed_image_state.Tick();
  EXPECT_TRUE(taken().empty()) << "the move on is asked for once";
  g_timed_image_state.Exit();
}

TEST_F(MenuTest, WithoutTheReplaceFlagTheImageIsPoppedAndTheNextPushed) {
  ShowTimedImage(&flight, 0, 2.5f);
  taken();
  ASSERT_EQ(g_timed_image_state.Enter(), 1);
  g_now += 2499;
  g_timed_image_state.Tick();
  EXPECT_TRUE(taken().empty());
  g_now += 1;
  g_timed_image_state.Tick();
  EXPECT_EQ(taken(), (std::vector<std::pair<int, CQGameState*>>{{QSTATE_POP, nullptr}, {QSTATE_PUSH, &flight}}));
  g_timed_image_state.Exit();
}

// The resume button's centre in the demo's "MAINMENU1".
constexpr int kFirstX = 160, kFirstY = 136, kSecondY = 184;

TEST_F(MenuTest, WithoutAMissionResumeIsHiddenAndDeafAndRestartDoesNothing) {
  CMainMenuScreen* menu = openMenu(1);
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(menu->resume_mission.image, nullptr);
  const uint16_t backdrop = back(kFirstX, kFirstY - 10);
  clickAt(kFirstX, kFirstY);
  EXPECT_TRUE(taken().empty());
  EXPECT_EQ(back(kFirstX, kFirstY - 10), backdrop) << "no button drawn where resume would be";
  clickAt(kFirstX, kSecondY);  // restart
  EXPECT_TRUE(taken().empty());
  EXPECT_EQ(g_main_menu_skip_present, 0);
  EXPECT_EQ(freed, 0);

  g_mission.loaded = 1;
  tickAt(0, 470);
  EXPECT_NE(back(kFirstX, kFirstY - 10), backdrop) << "the button shows with a mission";
  clickAt(kFirstX, kFirstY);
  EXPECT_EQ(taken(), (std::vector<std::pair<int, CQGameState*>>{{QSTATE_POP, nullptr}}));
  g_main_menu_state.Exit();
}

TEST_F(MenuTest, TheSkipFlagHidesExactlyOnePageFlip) {
  openMenu(1);
  g_main_menu_skip_present = 1;
  const uint32_t before = qVidFrameCounter;
  tickAt(0, 470);
  EXPECT_EQ(qVidFrameCounter, before);
  EXPECT_EQ(g_main_menu_skip_present, 0);
  tickAt(0, 470);
  EXPECT_EQ(qVidFrameCounter, before + 1);
  g_main_menu_state.Exit();
}

TEST_F(MenuTest, RestartFromTheMenuRestartsTheMissionAndSkipsTheMenusFlip) {
  static int splashes = 0;
  splashes = 0;
  const MissionCalls saved = mission_calls;
  mission_calls.ShowSplashBackground = [](const char*) { ++splashes; };
  g_mission.loaded = 1;
  CVehicle jet;  // the restart placed the player's aircraft
  g_player_vehicle = &jet;
  openMenu(1);
  const uint32_t before = qVidFrameCounter;
  clickAt(kFirstX, kSecondY);  // restart: its click lands in the release tick
  g_player_vehicle = nullptr;
  mission_calls = saved;
  EXPECT_EQ(splashes, 1) << "the mission's restart ran once";
  EXPECT_EQ(freed, 1) << "the paused sounds are freed";
  EXPECT_EQ(taken(), (std::vector<std::pair<int, CQGameState*>>{{QSTATE_POP, nullptr}}));
  // Four ticks of the click, one of them without its flip.
  EXPECT_EQ(qVidFrameCounter, before + 3);
  EXPECT_EQ(g_main_menu_skip_present, 0);
  g_main_menu_state.Exit();
}

// Which pages load the "DIALOG" sounds at enter: the menu, instant action and
// high score do; the option pop-ups and the credits do not.
TEST_F(MenuTest, ThePagesThatLoadTheDialogSounds) {
  qSndInit(nullptr);
  ASSERT_EQ(qSndLoadConfig(nullptr, "sounds.qrd"), 1);
  const struct {
    CQGameState* state;
    int loads;
  } pages[] = {{&g_main_menu_state, 1},          {&InstantActionState(), 1}, {&InstantActionPlayerState(), 0},
               {&InstantActionEnemyState(), 0}, {&CreditsState(), 0},       {&HighScoreState(), 1}};
  for (const auto& p : pages) {
    qSndUnloadSet("DIALOG");
    ASSERT_EQ(p.state->Enter(), 1);
    EXPECT_EQ(qSndFindSet("DIALOG")->loaded, p.loads) << (&p - pages);
    p.state->Exit();
  }
  DestroyInstantActionScreen();
  DestroyInstantActionPlayerScreen();
  DestroyInstantActionEnemyScreen();
}

// Every title and label of the front end's pages is a text of the message
// table, so none is drawn unlocalised.
TEST_F(MenuTest, EveryTextOfThePagesIsInTheMessageTable) {
  ASSERT_EQ(QLocLoadLibrary(KELVO_RUN_DIR "/Messages.dll"), 1);
  const int reports = qErrReportCount();
  {
    CMainMenuScreen menus[] = {{0, 5}, {1, 5}, {2, 5}};
    CInstantActionScreen instant(5);
    CInstantActionPlayerScreen player(5);
    CInstantActionEnemyScreen enemy(5);
    CCreditsScreen credits(5);
    CHighScoreScreen high_score(5);
  }
  EXPECT_EQ(qErrReportCount(), reports) << "kelvo.err names the texts";
  QLocFreeLibrary();
}

TEST(MainMenuOrigin, ByVideoMode) {
  const struct {
    int vmode, x, y;
  } cases[] = {{2, 0, -40}, {4, 0, -40}, {3, 0, 0}, {5, 0, 0}, {6, 112, 60}, {7, 192, 144}, {0, 9, 9}, {8, 9, 9}};
  for (const auto& c : cases) {
    int x = 9, y = 9;
    MainMenuOrigin(c.vmode, &x, &y);
    EXPECT_EQ(x, c.x) << c.vmode;
    EXPECT_EQ(y, c.y) << c.vmode;
  }
}

TEST_F(MenuTest, VMode6ShiftsEveryElementAndTheDefaultIs5) {
  CMainMenuScreen at5(0, 5), at6(0, 6);
  const CTwoDButton* pairs[][2] = {{&at5.new_game, &at6.new_game}, {&at5.quit, &at6.quit}, {&at5.credits, &at6.credits}};
  for (const auto& p : pairs) {
    ASSERT_NE(p[0]->image, nullptr);
    EXPECT_EQ(p[1]->base_x - p[0]->base_x, 112);
    EXPECT_EQ(p[1]->base_y - p[0]->base_y, 60);
  }
  EXPECT_EQ(at6.texts[0].x - at5.texts[0].x, 112) << "the title text too";
  EXPECT_EQ(at6.texts[0].y - at5.texts[0].y, 60);
  // Without a stored VMode the settings answer 5, and the menu's screens
  // are placed as at 5.
  ASSERT_EQ(GetVMode(), 5);
  g_main_menu_state.CreateScreens();
  EXPECT_EQ(g_main_menu_state.screens[0]->new_game.base_x, at5.new_game.base_x);
  EXPECT_EQ(g_main_menu_state.screens[0]->new_game.base_y, at5.new_game.base_y);
}

TEST_F(MenuTest, EnteringTwiceReusesTheScreens) {
  CreateFrontEndScreens();
  CMainMenuScreen* first[3] = {g_main_menu_state.screens[0], g_main_menu_state.screens[1],
                               g_main_menu_state.screens[2]};
  for (CMainMenuScreen* s : first) ASSERT_NE(s, nullptr);
  openMenu(0);
  g_main_menu_state.Exit();
  openMenu(1);
  g_main_menu_state.Exit();
  for (int m = 0; m < 3; ++m) EXPECT_EQ(g_main_menu_state.screens[m], first[m]);
  DestroyFrontEndScreens();
  for (CMainMenuScreen* s : g_main_menu_state.screens) EXPECT_EQ(s, nullptr);
}

TEST_F(MenuTest, TheMenusLoopingSoundPlaysOnAcrossFrames) {
  CMainMenuScreen* menu = openMenu(0);
  menu->sounds[0].sound = sound();
  g_main_menu_state.Suspend(0);
  g_main_menu_state.Resume(0);  // activates the screen, so the sound starts
  QSndVoice* voice = menu->sounds[0].voice;
  ASSERT_NE(voice, nullptr);
  for (int i = 0; i < 3; ++i) tickAt(0, 470);
  EXPECT_EQ(menu->sounds[0].voice, voice) << "the same voice, not restarted each frame";
  g_main_menu_mode = 1;  // a new mode: its screen takes over
  tickAt(0, 470);
  EXPECT_EQ(menu->sounds[0].voice, nullptr);
  g_main_menu_state.Exit();
  qSndDestroy(menu->sounds[0].sound);
  menu->sounds[0].sound = nullptr;
}

TEST_F(MenuTest, NewGameOpensTheNewGamePageWhoseStartFliesTheFirstDemoMission) {
  CMainMenuScreen* menu = openMenu(0);
  g_mission.SetMission(2, 3);
  menu->new_game.OnClick();
  EXPECT_EQ(taken(), (std::vector<std::pair<int, CQGameState*>>{{QSTATE_PUSH, &g_new_game_state}}));
  g_main_menu_state.Suspend(0);
  ASSERT_EQ(g_new_game_state.Enter(), 1);
  g_new_game_state.Page()->start.OnClick();
  EXPECT_EQ(taken(), (std::vector<std::pair<int, CQGameState*>>{{QSTATE_REPLACE, &flight}}));
  EXPECT_EQ(g_mission.theatre, 1);
  EXPECT_EQ(g_mission.mission, 1);
  g_new_game_state.Exit();
  g_new_game_state.Destroy();
  g_main_menu_state.Exit();
}

// The start menu's multiplayer button opens the lobby; in a mission the
// main-menu button asks first, on the confirmation page.
TEST_F(MenuTest, MultiplayerOpensTheLobbyAndMainMenuAsksBeforeLeavingTheMission) {
  ASSERT_EQ(QLocLoadLibrary(KELVO_RUN_DIR "/Messages.dll"), 1);
  CMainMenuScreen* menu = openMenu(0);
  ASSERT_NE(menu->multiplayer.image, nullptr) << "the section binds MULTI_BTN_DEMO";
  menu->multiplayer.OnClick();
  EXPECT_EQ(taken(), (std::vector<std::pair<int, CQGameState*>>{{QSTATE_PUSH, &g_multiplayer_state}}));
  g_main_menu_state.Exit();

  g_mission.loaded = 1;
  menu = openMenu(1);
  ASSERT_NE(menu->main_menu.image, nullptr);
  menu->main_menu.OnClick();
  EXPECT_EQ(taken(), (std::vector<std::pair<int, CQGameState*>>{{QSTATE_POP, nullptr}, {QSTATE_PUSH, &g_multi_exit_state}}));
  EXPECT_STREQ(g_multi_exit_text, QLocMessage(36989));
  EXPECT_EQ(g_main_menu_mode, 1) << "the mode stays until the answer";
  g_main_menu_state.Exit();
  QLocFreeLibrary();
}

class MenuGolden : public MenuTest, public ::testing::WithParamInterface<int> {};

TEST_P(MenuGolden, EachModeAsTheDemoBuildsIt) {
  g_mission.loaded = 1;
  openMenu(GetParam());
  tickAt(kFirstX, kFirstY);  // the first button's rollover look, and the cursor
  tickAt(kFirstX, kFirstY);
  g_main_menu_state.Exit();
  goldenExpect(std::string(KELVO_GOLDEN_DIR) + "/main_menu_mode" + std::to_string(GetParam()) + ".txt",
               goldenDump(128, 160, [](int x, int y) { return back(36 + 2 * x, 40 + 2 * y); }));
}

INSTANTIATE_TEST_SUITE_P(Modes, MenuGolden, ::testing::Values(0, 1, 2));

}  // namespace
