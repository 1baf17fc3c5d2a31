// The instant-action pages, the credits, the high-score page and the debrief
// as the demo builds them, each whole frame compared with its PNG in golden/:
// drawn at VMode 5 from the demo's screen file and dialog images, the mouse
// away from every control, each option page over the instant-action page it
// pops up on.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "game/frontend/Credits.h"
#include "game/frontend/Debrief.h"
#include "game/frontend/Frontend.h"
#include "game/frontend/InstantAction.h"
#include "game/mission/GameSetup.h"
#include "game/mission/Mission.h"
#include "game/mission/MissionTimer.h"
#include "game/world/MissionStats.h"
#include "qUtil/qLoc.h"
#include "page_fixture.h"
#include "test_golden_png.h"

namespace {

struct PageCase {
  const char* name;
  // Draws the page, takes the back buffer into *frame, and leaves it.
  std::function<void(QimgRgba* frame)> draw;
};

void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

QimgRgba backBuffer() { return goldenRgba(qVidGetBackPixels(), qVidGetBackPitch() / 2, 640, 480); }

void instantAction(QimgRgba* frame) {
  ASSERT_EQ(InstantActionState().Enter(), 1);
  InstantActionState().Tick();
  *frame = backBuffer();
  InstantActionState().Exit();
}

// An option page pushed over the instant-action page.
void optionPage(CScreenState& page, QimgRgba* frame) {
  ASSERT_EQ(InstantActionState().Enter(), 1);
  InstantActionState().Tick();
  InstantActionState().Suspend(0);
  ASSERT_EQ(page.Enter(), 1);
  page.Tick();
  page.Tick();
  *frame = backBuffer();
  page.Exit();
  InstantActionState().Exit();
}

// Eight seconds into the scroll: the first texts are up in the window.
void credits(QimgRgba* frame) {
  ASSERT_EQ(CreditsState().Enter(), 1);
  for (int i = 0; i < 80; ++i) {
    qVidLockBack();
    CreditsState().screen->Update(0.1f);
    qVidUnlockBack();
  }
  *frame = backBuffer();
  CreditsState().Exit();
}

void highScore(QimgRgba* frame) {
  ASSERT_EQ(HighScoreState().Enter(), 1);
  HighScoreState().Tick();
  *frame = backBuffer();
  HighScoreState().Exit();
}

// A won flight of an hour and more: kills on both sides, shells and
// missiles fired, one primary and two secondary objectives done.
void debrief(QimgRgba* frame) {
  ASSERT_EQ(QLocLoadLibrary(KELVO_RUN_DIR "/Messages.dll"), 1);
  g_mission = CMission{};
  g_mission.theatre = 1;
  g_mission.mission = 1;
  g_mission.won = 1;
  g_mission_timer.Clear();
  g_mission_timer.elapsed = 3725.9f;
  ResetKillCounts();
  const int kills[][4] = {{KILL_AIR, 1, 1, 3}, {KILL_AIR, 1, 0, 1}, {KILL_GROUND, 1, 1, 2}, {KILL_SITES, 1, 1, 1},
                          {KILL_AIR, 0, 0, 1}, {KILL_SHIPS, 0, 0, 1}};
  for (const auto& k : kills)
    for (int i = 0; i < k[3]; ++i) CountKill(k[0], k[1], k[2]);
  for (int i = 0; i < 7; ++i) CountShot(0);
  for (int i = 0; i < 3; ++i) CountHit(0);
  for (int i = 0; i < 4; ++i) CountShot(1);
  for (int i = 0; i < 3; ++i) CountHit(1);
  ResetDebriefValues();
  SetPrimaryObjectivesDone(1);
  SetSecondaryObjectivesDone(2);
  testing::internal::CaptureStdout();  // the outcome line of the output log
  const int entered = g_debrief_state.Enter();
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(entered, 1);
  g_debrief_state.Tick();
  *frame = backBuffer();
  g_debrief_state.Exit();
  g_debrief_state.Destroy();
  g_mission = CMission{};
  QLocFreeLibrary();
}

class PagesGolden : public PageTest, public ::testing::WithParamInterface<PageCase> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PageTest::SetUp());
    qInGetMouseState()->x = qInGetMouseState()->y = -100;
    g_instant_theatre_index = 0;
    CreateInstantActionScreens();
  }
  void TearDown() override {
    DestroyInstantActionScreen();
    DestroyInstantActionPlayerScreen();
    DestroyInstantActionEnemyScreen();
    g_game_setup_front_end = GameSetupFrontEnd();
    PageTest::TearDown();
  }
};

TEST_P(PagesGolden, AsTheDemoDrawsIt) {
  QimgRgba frame;
  ASSERT_NO_FATAL_FAILURE(GetParam().draw(&frame));
  goldenExpectPng(std::string(KELVO_GOLDEN_DIR) + "/" + GetParam().name + ".png", frame);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PagesGolden,
    ::testing::Values(PageCase{"instant_action", instantAction},
                      PageCase{"instant_action_player", [](QimgRgba* f) { optionPage(InstantActionPlayerState(), f); }},
                      PageCase{"instant_action_enemy", [](QimgRgba* f) { optionPage(InstantActionEnemyState(), f); }},
                      PageCase{"credits", credits}, PageCase{"high_score", highScore},
                      PageCase{"debrief", debrief}),
    [](const testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

}  // namespace
