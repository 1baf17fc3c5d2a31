// The flight's counters turned into the debrief's numbers, and the debrief
// page on the demo's screen file: its texts, its next-mission rule, its way
// to the main menu and its return from the pages above it.
#include <gtest/gtest.h>

#include <string>

#include "app/shell/CQGameApp.h"
#include "engine/qTwoD/screen_fixture.h"
#include "game/frontend/Debrief.h"
#include "game/frontend/Frontend.h"
#include "game/frontend/FrontendScreens.h"
#include "game/mission/Mission.h"
#include "game/mission/MissionTimer.h"
#include "game/settings/Settings.h"
#include "state_requests.h"
#include "game/world/MissionStats.h"
#include "game/world/World.h"
#include "qUtil/qLoc.h"

namespace {

// Fills the mission counters through CountKill, CountShot and CountHit, turns them into
// g_debrief_values with ComputeDebriefValues, and checks first the numbers and then the page that
// shows them. The counters, the debrief values, g_mission and the states are globals shared by the
// tests, so a test resets or sets what it reads. The page tests set these globals before they call
// Enter, since the page takes its texts from them, and enter again after a change.
struct DebriefKills {
  int kill_class, side, by_player, count;
};

// The counters as a flight leaves them, and the 25 values they give.
TEST(DebriefValuesTable, TheCountersGiveTheTableOfValues) {
  ResetKillCounts();
  const DebriefKills kills[] = {
      {KILL_AIR, 1, 0, 2},    {KILL_AIR, 1, 1, 3},    {KILL_SHIPS, 1, 1, 1},  {KILL_GROUND, 1, 0, 4},
      {KILL_GROUND, 1, 1, 5}, {KILL_SITES, 1, 1, 6},  {KILL_AIR, 0, 0, 7},    {KILL_AIR, 0, 1, 1},
      {KILL_SHIPS, 0, 0, 2},  {KILL_GROUND, 0, 1, 3}, {KILL_SITES, 0, 0, 1},  {KILL_SITES, 0, 1, 2},
  };
  // Side 1 is the enemy and side 0 the allies, and each class gives two values: all kills, then
  // the player's. Enemy aircraft are 2 by others and 3 by the player, which gives the pair 5, 3;
  // allied aircraft are 7 and 1, which gives 8, 1.
  for (const DebriefKills& k : kills)
    for (int i = 0; i < k.count; ++i) CountKill(k.kill_class, k.side, k.by_player);
  // Shells 7 fired, 3 hit; missiles none fired; bombs 2 fired and 5 hit
  // (a bomb's blast hits more than one).
  for (int i = 0; i < 7; ++i) CountShot(0);
  for (int i = 0; i < 3; ++i) CountHit(0);
  for (int i = 0; i < 2; ++i) CountShot(2);
  for (int i = 0; i < 5; ++i) CountHit(2);
  // The reset comes before the objectives are set, so that it cannot wipe the 2 that is expected
  // near the table's end.
  ResetDebriefValues();
  SetPrimaryObjectivesDone(2);
  ComputeDebriefValues();
  const int expected[kDebriefValueCount + 1] = {0,
                                                5, 3, 1, 1, 9, 5, 6, 6,    // enemy: air, ships, ground, sites
                                                8, 1, 2, 0, 3, 3, 3, 2,    // allied
                                                7, 3, 42, 0, 0, 0, 2, 5, 100,  // shells, missiles, bombs
                                                2, 0};
  // Values are numbered from 1; the leading 0 in the expected table only keeps the indices in
  // step.
  for (int v = 1; v <= kDebriefValueCount; ++v) EXPECT_EQ(g_debrief_values.values[v], expected[v]) << "value " << v;
}

TEST(DebriefValuesTable, HitRatios) {
  // The ratio is hits * 100 / shots, cut to a whole number and held to 100: 3 of 7 gives 42, and 5
  // of 3 gives 100. No shots give 0 even with hits counted. In the last case the product of
  // 2000000000 and 100 does not fit 32 bits, so it must be worked out in a wider type.
  const struct {
    int shots, hits, ratio;
  } cases[] = {{7, 3, 42}, {0, 0, 0}, {0, 4, 0}, {3, 5, 100}, {4, 4, 100}, {3, 1, 33}, {2000000000, 2000000000, 100}};
  for (const auto& c : cases) EXPECT_EQ(DebriefHitRatio(c.shots, c.hits), c.ratio) << c.shots << " " << c.hits;
}

// Indices outside their ranges neither count nor read anything, nor reach a
// neighbouring counter.
TEST(DebriefValuesTable, CounterIndicesOutsideTheirRangesAreIgnored) {
  ResetKillCounts();
  // Each index is tried just below and just above its range while the others stay valid. The last
  // entry pairs valid class and side values with a player flag one too high.
  const int bad[][3] = {{-1, 0, 0}, {4, 0, 0}, {0, -1, 0}, {0, 2, 0}, {0, 0, -1}, {0, 0, 2}, {3, 1, 2}};
  for (const auto& b : bad) {
    CountKill(b[0], b[1], b[2]);
    EXPECT_EQ(GetKillCount(b[0], b[1], b[2]), 0);
  }
  for (const int w : {-1, 3, 100}) {
    CountShot(w);
    CountHit(w);
    EXPECT_EQ(GetShotCount(w), 0);
    EXPECT_EQ(GetHitCount(w), 0);
  }
  // The array is read directly, because the getters turn bad indices away themselves and so could
  // not show a count that had landed in a neighbour's cell.
  for (int i = 0; i < kKillClasses * 4; ++i) EXPECT_EQ(g_mission_stats.kills[i], 0) << i;
  for (int w = 0; w < kWeaponClasses; ++w) EXPECT_EQ(GetShotCount(w) + GetHitCount(w), 0) << w;
}

TEST(DebriefValuesTable, TheTitleKeepsAtMostAHundredCharacters) {
  const std::string long_title(300, 'x');
  SetMissionTitle(long_title.c_str());
  EXPECT_EQ(std::string(g_debrief_values.title), std::string(100, 'x'));
  SetMissionTitle(nullptr);
  EXPECT_STREQ(g_debrief_values.title, "");
}

TEST(DebriefTexts, TheClockShowsWholeSeconds) {
  const struct {
    float seconds;
    // 3725.9 seconds are 1 hour, 2 minutes and 5.9 seconds, and the fraction is dropped, not
    // rounded. A negative time shows as zero, and 360000 seconds show that the hours may grow past
    // two digits.
    const char* text;
  } cases[] = {{3725.9f, "T 01:02:05"}, {0.0f, "T 00:00:00"}, {59.99f, "T 00:00:59"}, {-4.0f, "T 00:00:00"},
               {360000.0f, "T 100:00:00"}};
  char text[64];
  for (const auto& c : cases) {
    FormatDebriefClock(text, sizeof text, "T ", c.seconds);
    EXPECT_STREQ(text, c.text) << c.seconds;
  }
}

class DebriefMessages : public ::testing::Test {
 protected:
  // The expected texts are read from the same library as the ones under test, so these tests hold
  // whatever the wording is. It has to be loaded before the first QLocMessage.
  void SetUp() override { ASSERT_EQ(QLocLoadLibrary(KELVO_RUN_DIR "/Messages.dll"), 1); }
  void TearDown() override { QLocFreeLibrary(); }
};

TEST_F(DebriefMessages, OneObjectiveHasItsOwnTextOtherCountsTheirNumberInserted) {
  char text[256];
  // The first number is the message for exactly one objective, the second the message for other
  // counts, where %1 is replaced by the count. Zero takes the second form too.
  FormatObjectiveCount(text, sizeof text, 1, 32774, 16384);
  EXPECT_STREQ(text, QLocMessage(32774));
  EXPECT_STRNE(text, "");
  FormatObjectiveCount(text, sizeof text, 3, 32774, 16384);
  std::string many = QLocMessage(16384);
  // Checked first, since replace on a position of npos would throw.
  ASSERT_NE(many.find("%1"), std::string::npos);
  many.replace(many.find("%1"), 2, "3");
  EXPECT_EQ(std::string(text), many);
  FormatObjectiveCount(text, sizeof text, 0, 32775, 16385);
  EXPECT_NE(std::string(text).find('0'), std::string::npos);
}

TEST_F(DebriefMessages, TheOutcomeCarriesItsText) {
  SetMissionOutcome(0);
  EXPECT_EQ(g_debrief_values.outcome, 0);
  EXPECT_STREQ(g_debrief_values.outcome_text, QLocMessage(28682));
  SetMissionOutcome(1);
  EXPECT_STREQ(g_debrief_values.outcome_text, QLocMessage(28683));
  ResetDebriefValues();
  EXPECT_STREQ(g_debrief_values.title, QLocMessage(28680));
  EXPECT_EQ(g_debrief_values.outcome, 1);
}

class DebriefApp : public CQGameApp {
 public:
  // No frame window is made; the tests use the app as the place where the states file their
  // requests.
  CQGameFrame* CreateMainFrame() override { return nullptr; }
};

class DebriefPage : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    ASSERT_TRUE(openDemoScreens());
    ASSERT_EQ(QLocLoadLibrary(KELVO_RUN_DIR "/Messages.dll"), 1);
    // The message library above is loaded by now, because ResetDebriefValues further down takes
    // the title from message 28680. The mission is set to a won mission 1 of theatre 1, which the
    // tests then vary.
    SetVideoMode(5);
    g_frontend = FrontendLinks();
    g_frontend.app = &app;
    // A null vehicle does not count as a dead player: a won mission 1 still offers the next one in
    // the test of that button.
    g_player_vehicle = nullptr;
    g_mission = CMission{};
    g_mission.theatre = 1;
    g_mission.mission = 1;
    g_mission.won = 1;
    g_mission_timer.Clear();
    ResetKillCounts();
    ResetDebriefValues();
  }
  void TearDown() override {
    // Some tests never enter the state and one has already left it, so Exit is called only while a
    // page exists. The pages go before the links, the mission and the message library are reset.
    if (g_debrief_state.screen) g_debrief_state.Exit();
    g_debrief_state.Destroy();
    g_main_menu_state.DestroyScreens();
    g_frontend = FrontendLinks();
    g_mission = CMission{};
    QLocFreeLibrary();
    ScreenFixture::TearDown();
  }
  std::vector<std::pair<int, CQGameState*>> taken() { return TakeStateRequests(app); }
  CDebriefScreen* enter() {
    // EXPECT and not ASSERT, because an ASSERT can only stand in a function that returns nothing.
    // Callers get the page even when Enter gives another result.
    EXPECT_EQ(g_debrief_state.Enter(), 1);
    return g_debrief_state.Page();
  }

  DebriefApp app;
};

TEST_F(DebriefPage, GoToDebriefPushesThePage) {
  GoToDebrief();
  EXPECT_EQ(taken(), (std::vector<std::pair<int, CQGameState*>>{{QSTATE_PUSH, &g_debrief_state}}));
}

TEST_F(DebriefPage, TheTextsComeFromTheCountersTheObjectivesAndTheClock) {
  for (int i = 0; i < 7; ++i) CountShot(0);
  for (int i = 0; i < 3; ++i) CountHit(0);
  CountKill(KILL_AIR, 1, 1);
  SetPrimaryObjectivesDone(1);
  SetSecondaryObjectivesDone(3);
  CDebriefScreen* page = enter();
  ASSERT_NE(page, nullptr);
  // Text n of the page shows value n + 1 of the table, so counts[16] is value 17, the shells
  // fired, and counts[18] is their ratio, 3 of 7.
  EXPECT_STREQ(page->counts[0].Text(), "1");   // enemy aircraft, all
  EXPECT_STREQ(page->counts[1].Text(), "1");   // by the player
  EXPECT_STREQ(page->counts[16].Text(), "7");  // shells fired
  EXPECT_STREQ(page->counts[18].Text(), "42%");
  EXPECT_STREQ(page->counts[21].Text(), "0%");
  // One primary objective takes its own message as it stands, while three secondary ones take the
  // message with %1 filled in.
  EXPECT_STREQ(page->pri_obj.Text(), QLocMessage(32774));
  std::string three = QLocMessage(16385);
  three.replace(three.find("%1"), 2, "3");
  EXPECT_EQ(std::string(page->sec_obj.Text()), three);
  EXPECT_STREQ(page->mis_stat.Text(), QLocMessage(28680));
  EXPECT_STREQ(page->pil_stat.Text(), QLocMessage(28683));
  const std::string campaign = QLocMessage(12306), mission = QLocMessage(12305);
  // The theatre's number follows the campaign word and the mission's number the mission word;
  // SetUp makes both 1.
  EXPECT_EQ(std::string(page->miss_camp.Text()), campaign + " 1 " + mission + " 1");
  EXPECT_EQ(std::string(page->timer.Text()), std::string(QLocMessage(16386)) + "00:00:00");
  EXPECT_STREQ(page->spec_info.Text(), "");
  EXPECT_EQ(page->lines[0]->end_x - page->lines[0]->x, 130) << "the underline's ends are read";
}

// The next mission is offered only after a win, with the player alive,
// below the last mission of the list.
TEST_F(DebriefPage, NextMissionOnlyAfterAWinBelowTheLastListedMission) {
  const struct {
    int mission, won;
    bool enabled;
  } cases[] = {{1, 1, true}, {1, 0, false}, {5, 1, false}, {5, 0, false}};
  for (const auto& c : cases) {
    g_mission.mission = c.mission;
    g_mission.won = c.won;
    CDebriefScreen* page = enter();
    EXPECT_EQ(page->next_mission.enabled != 0, c.enabled) << c.mission << " " << c.won;
    // The state is left on each pass so that the next Enter builds its page from the changed
    // g_mission.
    g_debrief_state.Exit();
  }
}

TEST_F(DebriefPage, TheLastListedMissionLeavesForTheMainMenuWithoutAsking) {
  // The mission stays won, as SetUp left it, so the way out depends here on the mission's number
  // alone.
  g_mission.mission = 5;
  CDebriefScreen* page = enter();
  page->main_menu.OnClick();
  EXPECT_EQ(taken(), (std::vector<std::pair<int, CQGameState*>>{{QSTATE_PUSH, &g_main_menu_state}}));
  EXPECT_EQ(g_main_menu_mode, 0);
}

// Whatever the page above pops with, the debrief comes back live.
TEST_F(DebriefPage, ReturningFromThePilotLogLeavesThePageLive) {
  CDebriefScreen* page = enter();
  page->flight_log.OnClick();
  EXPECT_EQ(page->active, 0);
  for (const int param : {0, 1}) {
    // On the first pass the page is already inactive from the click on the log button, on the
    // second it is live again, so Suspend is tried on both.
    g_debrief_state.Suspend(0);
    EXPECT_EQ(page->active, 0);
    g_debrief_state.Resume(param);
    EXPECT_NE(page->active, 0) << param;
  }
}

}  // namespace
