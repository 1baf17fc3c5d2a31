// The instant-action pages on the demo's screen file: what a mission gets
// without a click, the theatre's enemy presets, the typed time limit, the
// pop-ups' click-outside areas and the fight's road into the mission.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "game/frontend/Frontend.h"
#include "game/frontend/InstantAction.h"
#include "game/mission/Mission.h"
#include "page_fixture.h"

namespace {

// The fixture builds the three instant-action pages afresh for each test. A test drives them by
// calling OnClick on a control or by feeding mouse ticks to a state, then reads the outcome either
// from iaApplied, as a mission would get it, or from taken, as the state changes asked for.
class IaTest : public PageTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PageTest::SetUp());
    // Both roads lead to the same state object, so an expected &flight matches whichever of the
    // two the code picks.
    g_frontend.mission_start = &flight;
    g_frontend.in_game = &flight;
    // The theatre index is a global that the preset tests move, so it goes back to the first
    // theatre before the pages are built.
    g_instant_theatre_index = 0;
    CreateInstantActionScreen();
    CreateInstantActionPlayerScreen();
    CreateInstantActionEnemyScreen();
  }
  void TearDown() override {
    DestroyInstantActionScreen();
    DestroyInstantActionPlayerScreen();
    DestroyInstantActionEnemyScreen();
    // Clicks leave their choices in globals that outlive the pages. Without these two resets the
    // next test would start from this one's options and mission, and the built-in defaults could
    // not be checked.
    g_game_setup_front_end = GameSetupFrontEnd();
    g_mission = CMission{};
    PageTest::TearDown();
  }
  // The options record as an instant-action mission receives it.
  static CGameSetup iaApplied() {
    // The record is fresh and no page is passed to it, so whatever differs from Reset came through
    // the shared front-end choices. Each call gives a new snapshot; one taken earlier does not
    // follow later clicks.
    CGameSetup s;
    s.Reset();
    s.ApplyFrontEndChoices(1);
    return s;
  }
  static void iaTick(CScreenState& state, int x, int y, int left) {
    QInMouseState* m = qInGetMouseState();
    m->x = x, m->y = y, m->left = left;
    state.Tick();
  }
  static void iaClick(CScreenState& state, int x, int y) {
    // Hover, press (1), release (4), then up, one tick each. Ending on 0 lets the next click begin
    // with the button up.
    for (int left : {0, 1, 4, 0}) iaTick(state, x, y, left);
  }

  // Only its address matters here: the tests compare it with the requested state and never enter
  // it.
  CQGameState flight;
};

TEST_F(IaTest, WithoutAClickTheMissionGetsTheBuiltInChoices) {
  const CGameSetup s = iaApplied();
  EXPECT_EQ(s.reinforcement_level, 0);
  EXPECT_EQ(s.skill, 1);
  EXPECT_EQ(s.ground_target_a, 1);
  EXPECT_EQ(s.ground_target_b, 1);
  EXPECT_EQ(s.guns_only, 1);
  EXPECT_EQ(s.unlimited_ammo_a, 0);
  EXPECT_EQ(s.unlimited_ammo_b, 0);
  EXPECT_EQ(s.unlimited_fuel, 0);
  EXPECT_EQ(s.no_time_limit, 0);
  EXPECT_EQ(s.action_switch, 1);
  EXPECT_EQ(s.time_limit, 300.0f);
  // The four names come from the first theatre's preset, toggles 0, 2, 4 and 6.
  EXPECT_EQ(s.enemy_types, (std::vector<std::string>{"heli_a", "vtol_a", "fighter_a", "pilotjet"}));
  // A campaign mission keeps the record as it was.
  CGameSetup campaign;
  // With 0 the choices are not applied: skill stays at the 0 Reset gave it, where instant action
  // has 1.
  campaign.Reset();
  campaign.ApplyFrontEndChoices(0);
  EXPECT_TRUE(campaign.enemy_types.empty());
  EXPECT_EQ(campaign.skill, 0);
}

TEST_F(IaTest, TheOptionPagesChoicesReachTheRecord) {
  CInstantActionPlayerScreen* p = InstantActionPlayerScreen();
  CInstantActionEnemyScreen* e = InstantActionEnemyScreen();
  ASSERT_NE(p, nullptr);
  ASSERT_NE(e, nullptr);
  // The counts are asserted first because items[2] is used below.
  ASSERT_EQ(p->ord.count, 3);
  ASSERT_EQ(e->enemy_qty.count, 3);
  p->ord.items[2]->OnClick();
  p->fuel.items[1]->OnClick();
  p->action.items[1]->OnClick();
  e->enemy_qty.items[2]->OnClick();
  e->enemy_skill.items[2]->OnClick();
  e->ground_targets.items[1]->OnClick();
  CGameSetup s = iaApplied();
  EXPECT_EQ(s.guns_only, 0);
  EXPECT_EQ(s.unlimited_ammo_a, 1);
  EXPECT_EQ(s.unlimited_ammo_b, 1);
  EXPECT_EQ(s.unlimited_fuel, 1);
  EXPECT_EQ(s.action_switch, 0);
  EXPECT_EQ(s.reinforcement_level, 2);
  // The third skill item gives 3, not its index 2, while the third quantity item above gives 2.
  EXPECT_EQ(s.skill, 3);
  EXPECT_EQ(s.ground_target_a, 1);
  EXPECT_EQ(s.ground_target_b, 0);
  p->ord.items[1]->OnClick();
  e->ground_targets.items[2]->OnClick();
  s = iaApplied();
  // The middle ordnance item clears all three flags, so neither guns only nor unlimited ammunition
  // is on.
  EXPECT_EQ(s.guns_only + s.unlimited_ammo_a + s.unlimited_ammo_b, 0);
  EXPECT_EQ(s.ground_target_a + s.ground_target_b, 0);
}

// Leading digits count and trailing text is ignored, so "12x" is 12 * 60 = 720; text with no
// number gives 0. Negative minutes stay negative. The product is clamped to 32 bits: 35791394
// minutes would still fit as 2147483640, but 35791395 gives 2147483700 and becomes INT32_MAX.
TEST(InstantTimeLimit, MinutesTypedGiveBoundedSeconds) {
  const struct {
    const char* text;
    int32_t seconds;
  } cases[] = {{"12", 720},         {"5", 300},       {"x", 0},   {"", 0},      {"12x", 720},
               {"9999", 599940},    {" 3", 180},      {"-2", -120}, {"0", 0},
               {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN}, {"35791395", INT32_MAX}};
  for (const auto& c : cases) EXPECT_EQ(InstantTimeLimitSeconds(c.text), c.seconds) << '"' << c.text << '"';
  EXPECT_EQ(InstantTimeLimitSeconds(nullptr), 0);
}

TEST_F(IaTest, TheTimeEditGivesTheLimitAndHidesWithNoLimit) {
  CInstantActionPlayerScreen* p = InstantActionPlayerScreen();
  // The text counts without any click or confirmation: the next iaApplied already sees it.
  p->time_edit.SetText("12");
  EXPECT_EQ(iaApplied().time_limit, 720.0f);
  p->time_edit.SetText("x");
  EXPECT_EQ(iaApplied().time_limit, 0.0f);
  p->time.items[1]->OnClick();
  EXPECT_EQ(p->time_edit.active, 0);
  EXPECT_EQ(iaApplied().no_time_limit, 1);
  p->time.items[0]->OnClick();
  EXPECT_EQ(p->time_edit.active, 1);
}

// The theatre by its environment item, then "ENEMY_TYPE": the toggles' states
// and enabled flags, and the list a mission would get.
struct IaPresetCase {
  // The theatre is the zero-based environment item. Type item 0 is the fixed preset, whose toggles
  // are set but locked; item 1 clears them and unlocks just the theatre's own types.
  int theatre, type_item;
  int32_t state[8], enabled[8];
  std::vector<std::string> list;
};

class IaPresets : public IaTest, public ::testing::WithParamInterface<IaPresetCase> {};

TEST_P(IaPresets, TheEnemyTogglesFollowTheTheatre) {
  const IaPresetCase& c = GetParam();
  CInstantActionScreen* page = InstantActionScreen();
  CInstantActionEnemyScreen* e = InstantActionEnemyScreen();
  ASSERT_EQ(page->environment.count, 3);
  ASSERT_EQ(e->enemy_type.count, 2);
  // Another theatre first, so that the switch must replace its preset.
  page->environment.items[(c.theatre + 1) % 3]->OnClick();
  // The type is picked while the other theatre is still current, so the switch below must keep
  // that pick and still replace the toggles.
  e->enemy_type.items[c.type_item]->OnClick();
  page->environment.items[c.theatre]->OnClick();
  EXPECT_EQ(g_instant_theatre_index, c.theatre);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(e->enemies[i].state, c.state[i]) << "ENEMY" << i + 1;
    EXPECT_EQ(e->enemies[i].enabled, c.enabled[i]) << "ENEMY" << i + 1;
  }
  EXPECT_EQ(iaApplied().enemy_types, c.list);
}

// The list follows toggle order. In the third theatre toggles 0 to 3 give heli_a, heli_b, vtol_a
// and attack_a. Toggles 6 and 7 both yield "pilotjet", which is why the first two theatres' lists
// end alike.
INSTANTIATE_TEST_SUITE_P(
    Theatres, IaPresets,
    ::testing::Values(
        IaPresetCase{0, 0, {1, 0, 1, 0, 1, 0, 1, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, {"heli_a", "vtol_a", "fighter_a", "pilotjet"}},
        IaPresetCase{1, 0, {0, 1, 0, 1, 0, 1, 0, 1}, {0, 0, 0, 0, 0, 0, 0, 0}, {"heli_b", "attack_a", "fighter_b", "pilotjet"}},
        IaPresetCase{2, 0, {1, 1, 1, 1, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, {"heli_a", "heli_b", "vtol_a", "attack_a"}},
        IaPresetCase{0, 1, {0, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 1, 0, 1, 0, 1, 0}, {}},
        IaPresetCase{1, 1, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 0, 1, 0, 1, 0, 1}, {}},
        IaPresetCase{2, 1, {0, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 0, 0, 0, 0}, {}}));

TEST_F(IaTest, APickedToggleJoinsTheListAndADisabledOneCannotBeFlipped) {
  CInstantActionEnemyScreen* e = InstantActionEnemyScreen();
  e->enemies[1].OnClick();  // disabled under the preset
  EXPECT_EQ(e->enemies[1].state, 0);
  // Leaving the preset clears its four toggles, so the list below holds only what is clicked from
  // here on.
  e->enemy_type.items[1]->OnClick();
  e->enemies[4].OnClick();
  e->enemies[6].OnClick();
  e->enemies[1].OnClick();  // not one of the first theatre's types
  EXPECT_EQ(iaApplied().enemy_types, (std::vector<std::string>{"fighter_a", "pilotjet"}));
  EnemyToggleSet set;
  // Theatre indexes run from 0 to 2; one past either end is refused.
  EXPECT_FALSE(EnemyTogglesFor(3, 0, &set));
  EXPECT_FALSE(EnemyTogglesFor(-1, 1, &set));
}

// Edges are inclusive, so a picture whose bottom is 479 in a 480-high window leaves no area below.
// A picture with no width or with inverted edges yields no areas at all, rather than ones covering
// the window.
TEST(ClickOutside, TheAreasAroundThePictureAndNoneWhereEdgesTouch) {
  const struct {
    QVidRect picture;
    bool used[4];  // above, left, right, below
  } cases[] = {
      {{120, 130, 520, 350}, {true, true, true, true}},
      {{0, 0, 640, 480}, {false, false, false, false}},  // the whole window
      {{0, 100, 300, 200}, {true, false, true, true}},   // on the left edge
      {{100, 0, 300, 479}, {false, true, true, false}},  // top to bottom
      {{300, 200, 100, 100}, {false, false, false, false}},  // inverted
      {{100, 100, 100, 300}, {false, false, false, false}},  // no width
  };
  for (const auto& c : cases) {
    ClickOutsideRect out[4];
    ClickOutsideRects(640, 480, c.picture, out);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(out[i].used, c.used[i]) << c.picture.left << "," << c.picture.top << " area " << i;
      // The rectangle is checked only for a used area; nothing is expected of the others.
      if (out[i].used) {
        EXPECT_LE(out[i].rect.left, out[i].rect.right);
        EXPECT_LE(out[i].rect.top, out[i].rect.bottom);
      }
    }
  }
  ClickOutsideRect out[4];
  ClickOutsideRects(640, 480, {120, 130, 520, 350}, out);
  // The areas above and below span the full width, while the side ones keep to the picture's rows
  // 130 to 350, so no pixel belongs to two areas. The left one stops at 119 and the right one
  // starts at 521, just off the picture's own columns.
  const QVidRect expected[4] = {{0, 0, 639, 129}, {0, 130, 119, 350}, {521, 130, 639, 350}, {0, 351, 639, 479}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(out[i].rect.left, expected[i].left) << i;
    EXPECT_EQ(out[i].rect.top, expected[i].top) << i;
    EXPECT_EQ(out[i].rect.right, expected[i].right) << i;
    EXPECT_EQ(out[i].rect.bottom, expected[i].bottom) << i;
  }
}

TEST_F(IaTest, AClickOutsideThePopUpClosesItAndOneInsideDoesNot) {
  for (CScreenState* state : {&InstantActionPlayerState(), &InstantActionEnemyState()}) {
    ASSERT_EQ(state->Enter(), 1);
    iaClick(*state, 300, 140);  // on the panel, on no control
    EXPECT_TRUE(taken().empty());
    iaClick(*state, 10, 10);
    EXPECT_EQ(taken(), (std::vector<std::pair<int, CQGameState*>>{{QSTATE_POP, nullptr}}));
    // The pop was only recorded, not carried out, so the page still ticks and a second click asks
    // again. The previous taken emptied the list, hence exactly one request.
    iaClick(*state, 630, 240);
    EXPECT_EQ(taken().size(), 1u) << "the right-hand area";
    state->Exit();
  }
}

TEST_F(IaTest, TheOptionButtonsPushTheirPages) {
  CInstantActionScreen* page = InstantActionScreen();
  page->player_options.OnClick();
  page->enemy_options.OnClick();
  EXPECT_EQ(taken(), (std::vector<std::pair<int, CQGameState*>>{{QSTATE_PUSH, &InstantActionPlayerState()},
                                                                   {QSTATE_PUSH, &InstantActionEnemyState()}}));
  GoToInstantAction(2);
  EXPECT_EQ(g_instant_action_mode, 2);
  EXPECT_EQ(taken(), (std::vector<std::pair<int, CQGameState*>>{{QSTATE_PUSH, &InstantActionState()}}));
}

TEST_F(IaTest, FightWithoutAWorldFliesMission99OfTheChosenTheatre) {
  // The page lies on top of another state, as when opened from it: fight pops the page, then
  // replaces what was beneath with the mission start.
  app.stack[0] = &flight;
  app.stack[1] = &InstantActionState();
  app.top_index = 1;
  InstantActionScreen()->environment.items[2]->OnClick();
  InstantActionScreen()->fight.OnClick();
  // The third item has index 2 but the mission counts theatres from 1, so the id is 3 * 100 + 99 =
  // 399.
  EXPECT_EQ(g_mission.theatre, 3);
  EXPECT_EQ(g_mission.mission, 99);
  EXPECT_EQ(g_mission.GetMissionId(), 399);
  EXPECT_EQ(taken(), (std::vector<std::pair<int, CQGameState*>>{{QSTATE_POP, nullptr}, {QSTATE_REPLACE, &flight}}));
  // The stack is emptied by hand, so no pointer to the fixture's own flight is left in it when
  // TearDown runs.
  app.stack[0] = app.stack[1] = nullptr;
  app.top_index = -1;
}

}  // namespace
