// The target boxes: the on-screen table, arrows, armour bars, the lock and
// the shoot cue, over a projection that puts each target where the test says.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/app/GameLinks.h"
#include "game/hud/CHudRadar.h"
#include "game/hud/CHudTargets.h"
#include "game/world/PlayerTuning.h"
#include "game/world/WeaponShared.h"
#include "hud_fixture.h"
#include "qError/qError.h"
#include "qImage/qImage.h"

namespace {

// The target point's x and y are its screen point, its z the edge code.
int targetsTestProject(const Vec3* world, Vec3* screen) {
  *screen = {world->x, world->y, 0};
  // The edge code travels in z, so a test can put a target at a chosen screen point and still have
  // the projection report it as out of view.
  return static_cast<int>(world->z);
}

// A global, because the voice hook is a plain function pointer and cannot reach the fixture. SetUp
// clears it for each test.
int g_targets_test_voices = 0;
void targetsTestVoice(QSndSound*, int, float, const Vec3*, const Vec3*) { ++g_targets_test_voices; }

// Runs CHudTargets on its own, with a contact table, a player and pictures that belong to the
// test. A frame goes in a fixed order: AddTarget for each candidate, SetLocked if there is a lock,
// then Update, which publishes the on-screen table and empties the boxes. Checks on a box
// therefore come before Update, and checks on the table or the remembered lock after it.
class HudTargetsTest : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    targets_.table = &table_;
    targets_.project = targetsTestProject;
    // Left, top, right and bottom of the area in which a target gets a box; outside it there is an
    // arrow or nothing. The last column and row belong to the area.
    const int clip[4] = {100, 50, 539, 429};
    std::copy(clip, clip + 4, targets_.clip_rect);
    // Percent of armour: below 60 the bar changes to the warning picture and below 30 to the
    // danger one.
    targets_.thresholds[0] = 60;
    targets_.thresholds[1] = 30;
    targets_.flash_rate = 0.5f;
    targets_.Attach();
    for (int i = 0; i < CHudTargets::kImages; ++i) {
      QImgImage* image = qImgNew();
      // Each picture its own size, so a test can tell which is shown.
      qImgSetSize(image, 10 + 2 * i, 8 + i);
      targets_.images[i] = image;
    }
    targets_.SetColors(0, 0xffffff);
    targets_.Show();
    g_player_vehicle = &player_;
    player_.surface_class = SURFACE_NONE;
    // The rounds are found in two steps: gun 0 leads to loadout[0], and the 1 stored there is the
    // weapon slot. The shoot test empties that same slot to take the cue away.
    player_.current_gun = 0;
    player_.loadout[0] = 1;
    player_.weapon_slots[1].rounds = 600;
    g_weapon_calls.play_voice = targetsTestVoice;
    // The address only has to be non-null. It does not point to a QSndSound, so it may be handed
    // on but not read through; the hook above ignores it.
    g_player_tuning.locked_on_them_sg = reinterpret_cast<QSndSound*>(&sound_);
    g_targets_test_voices = 0;
  }
  void TearDown() override {
    // The globals point at members of this fixture, or at the test's hook, and would dangle or
    // misdirect the next test if they were left set.
    g_player_vehicle = nullptr;
    g_weapon_calls.play_voice = ProgramLinks().weapon.play_voice;
    g_player_tuning.locked_on_them_sg = nullptr;
    // The widgets are detached while the HUD they hang on still exists, hence before the base
    // class's TearDown.
    targets_.Detach();
    HudTest::TearDown();
  }
  // A vehicle at that screen point and edge code.
  TargetRef* target(int x, int y, int code = 0, int team = TEAM_ENEMY, float health = 1) {
    auto v = std::make_unique<CVehicle>();
    v->target_point = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(code)};
    v->team = team;
    v->health_max = 100;
    v->health = health * 100;
    v->title = "BANDIT";
    // The reference takes the raw pointer before the vehicle is moved into its vector; after the
    // move v is null. Both vectors hold unique_ptr, so the returned pointer and the object in it
    // stay valid when the vectors grow.
    refs_.push_back(std::make_unique<TargetRef>(TargetRef{TARGET_VEHICLE, v.get()}));
    vehicles_.push_back(std::move(v));
    return refs_.back().get();
  }
  QImgImage* image(int which) const { return targets_.images[which]; }
  static bool shown(const CTwoDElement& e) { return !(e.display_flags & QTWOD_HIDDEN); }

  RadarContactTable table_;
  CHudTargets targets_;
  CVehicle player_;
  int sound_ = 0;
  std::vector<std::unique_ptr<CVehicle>> vehicles_;
  std::vector<std::unique_ptr<TargetRef>> refs_;
};

TEST_F(HudTargetsTest, TheSixtyFirstCandidateGetsNoBoxAndNoTableEntry) {
  std::vector<TargetRef*> all;
  // Each target has its own x, starting at 200, so the sixtieth can be recognised by x 259.
  for (int i = 0; i < 61; ++i) all.push_back(target(200 + i, 200));
  const int reports = qErrReportCount();
  for (TargetRef* t : all) targets_.AddTarget(t);
  EXPECT_EQ(targets_.box_count, HUD_TARGET_BOXES);
  EXPECT_EQ(qErrReportCount(), reports) << "a full frame is no fault";
  // The table is filled here and not in AddTarget, and the same call clears the boxes for the next
  // frame.
  targets_.Update(0.01f);
  ASSERT_EQ(g_hud_screen_targets.count, 60);
  EXPECT_EQ(g_hud_screen_targets.entries[59].target.object, all[59]->object) << "the sixtieth is published";
  EXPECT_EQ(g_hud_screen_targets.entries[59].x, 259);
  EXPECT_EQ(g_hud_screen_targets.entries[0].target.object, all[0]->object);
  for (const HudScreenTarget& e : g_hud_screen_targets.entries) EXPECT_NE(e.target.object, all[60]->object);
  EXPECT_EQ(targets_.box_count, 0) << "the boxes live for one frame";
  EXPECT_FALSE(shown(targets_.boxes[0].box_image));
  EXPECT_EQ(targets_.boxes[0].target.object, nullptr) << "no box keeps last frame's target";
}

// image_x and image_y are the picture's top left corner. A picture is centred on the target and
// then held inside the area: a box 10 x 8 on (300, 200) lies at (295, 196), and an arrow 16 wide
// at the right edge starts at 539 - 16 + 1 = 524.
struct EdgeCase {
  const char* name;
  int x, y, code, team;
  int arrow;  // the image shown, -1 for none
  int image_x, image_y;
};

class HudTargetsEdgeTest : public HudTargetsTest, public ::testing::WithParamInterface<EdgeCase> {};

// Two rows are easy to misread. A target beyond both the left and the top edge gets the top arrow.
// The one at (300, 429) lies inside the area, but its edge code is not zero, so it is treated as
// out of view and gets the bottom arrow.
TEST_P(HudTargetsEdgeTest, OnlyNonAlliedTargetsOutsideTheAreaGetTheArrowOfTheirEdge) {
  const EdgeCase& c = GetParam();
  targets_.AddTarget(target(c.x, c.y, c.code, c.team));
  const CHudTargetBox& b = targets_.boxes[0];
  // Rows without an arrow carry zeros for the position, which mean nothing, so the test ends here.
  if (c.arrow < 0) {
    EXPECT_FALSE(shown(b.box_image));
    return;
  }
  ASSERT_TRUE(shown(b.box_image));
  EXPECT_EQ(b.box_image.image, image(c.arrow));
  EXPECT_EQ(b.box_image.x, c.image_x);
  EXPECT_EQ(b.box_image.y, c.image_y);
}

// Arrow sizes: L_THREAT 14 x 10, R_THREAT 16 x 11, U_THREAT 18 x 12,
// D_THREAT 20 x 13; the area runs 100..539 by 50..429.
INSTANTIATE_TEST_SUITE_P(
    Edges, HudTargetsEdgeTest,
    ::testing::Values(EdgeCase{"enemy_left", 20, 200, 0, TEAM_ENEMY, CHudTargets::L_THREAT, 100, 195},
                      EdgeCase{"enemy_right_held_at_the_top", 600, 52, 0, TEAM_ENEMY, CHudTargets::R_THREAT, 524, 50},
                      EdgeCase{"enemy_below_held_at_the_right", 538, 500, 0, TEAM_ENEMY, CHudTargets::D_THREAT, 519, 417},
                      EdgeCase{"left_and_above_is_the_top", 20, 10, 0, TEAM_ENEMY, CHudTargets::U_THREAT, 100, 50},
                      EdgeCase{"rogue_behind", 300, 429, 8, TEAM_ROGUE, CHudTargets::D_THREAT, 290, 417},
                      EdgeCase{"allied_left", 20, 200, 0, TEAM_ALLIED, -1, 0, 0},
                      EdgeCase{"neutral_above", 300, 10, 0, TEAM_NEUTRAL, -1, 0, 0},
                      EdgeCase{"allied_in_view", 300, 200, 0, TEAM_ALLIED, CHudTargets::FOV_FRIEND, 285, 191},
                      EdgeCase{"enemy_in_view", 300, 200, 0, TEAM_ENEMY, CHudTargets::FOV_THREAT, 295, 196}),
    [](const auto& info) { return std::string(info.param.name); });

struct BarCase {
  float health;
  int bar;    // GOODBAR, WARNBAR or DANGERBAR
  int width;  // of the 10-pixel-wide FOV_THREAT box
};

class HudTargetsBarTest : public HudTargetsTest, public ::testing::WithParamInterface<BarCase> {};

// The full bar is the box width less one pixel at each side, 10 - 2 = 8. It is cut to the armour's
// share and rounded down: 0.45 x 8 = 3.6 gives 3, and 0.29 x 8 = 2.32 gives 2.
TEST_P(HudTargetsBarTest, TheArmourBarIsChosenByThresholdsAndCutToTheArmour) {
  const BarCase& c = GetParam();
  targets_.AddTarget(target(300, 200, 0, TEAM_ENEMY, c.health));
  const CHudTargetBox& b = targets_.boxes[0];
  EXPECT_EQ(b.bar.image, image(c.bar));
  EXPECT_EQ(b.bar_source.right, c.width);
  EXPECT_EQ(b.bar.x, b.box_image.x + 1);
  // 8 is the height of the FOV_THREAT picture: the bar lies 2 pixels below the box and the name 6
  // below it.
  EXPECT_EQ(b.bar.y, b.box_image.y + 8 + 2);
  EXPECT_STREQ(b.name.Text(), "BANDIT");
  EXPECT_EQ(b.name.y, b.box_image.y + 8 + 6);
}

INSTANTIATE_TEST_SUITE_P(Armour, HudTargetsBarTest,
                         ::testing::Values(BarCase{1.0f, CHudTargets::GOODBAR, 8}, BarCase{0.45f, CHudTargets::WARNBAR, 3},
                                           BarCase{0.29f, CHudTargets::DANGERBAR, 2},
                                           BarCase{0.0f, CHudTargets::DANGERBAR, 0}));

struct ShootCase {
  const char* name;
  int surface;
  float rounds;
  bool cue;
};

class HudTargetsShootTest : public HudTargetsTest, public ::testing::WithParamInterface<ShootCase> {};

TEST_P(HudTargetsShootTest, TheShootCueNeedsTheAirAndRoundsInTheSelectedGun) {
  const ShootCase& c = GetParam();
  player_.surface_class = c.surface;
  player_.weapon_slots[1].rounds = c.rounds;
  TargetRef* t = target(300, 200);
  targets_.AddTarget(t);
  // The target must have its box already, since the lock is drawn on that box. Cue and voice are
  // both given inside this call, so no Update is needed before the checks.
  targets_.SetLocked(t);
  EXPECT_EQ(g_targets_test_voices, c.cue ? 1 : 0);
  EXPECT_EQ(shown(targets_.shoot_text), c.cue);
  EXPECT_TRUE(shown(targets_.boxes[0].lock_image)) << "the lock shows all the same";
}

INSTANTIATE_TEST_SUITE_P(Cues, HudTargetsShootTest,
                         ::testing::Values(ShootCase{"airborne_with_rounds", SURFACE_NONE, 600, true},
                                           ShootCase{"on_the_deck", SURFACE_DECK, 600, false},
                                           ShootCase{"on_the_strip", SURFACE_AIRSTRIP, 600, false},
                                           ShootCase{"empty_gun", SURFACE_NONE, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Locked on one target for a second: the cue and its voice once, for half a
// second; a lock on another target gives them again.
TEST_F(HudTargetsTest, TheShootCueShowsOnceAsTheLockFallsOnATarget) {
  player_.surface_class = SURFACE_NONE;
  player_.weapon_slots[1].rounds = 600;
  TargetRef* first = target(300, 200);
  TargetRef* second = target(100, 100);
  // Thirty frames of 1/30 second make one second, twice the half second the cue lasts. The targets
  // are added again in each frame because Update empties the boxes.
  for (int frame = 0; frame < 30; ++frame) {
    targets_.AddTarget(first);
    targets_.AddTarget(second);
    targets_.SetLocked(first);
    // Looked at before the first Update, while none of the cue's time has passed.
    if (frame == 0) {
      EXPECT_TRUE(shown(targets_.shoot_text));
    }
    targets_.Update(1.0f / 30);
  }
  targets_.AddTarget(first);
  targets_.AddTarget(second);
  targets_.SetLocked(first);
  EXPECT_FALSE(shown(targets_.shoot_text)) << "a second into the lock";
  EXPECT_EQ(g_targets_test_voices, 1);
  targets_.Update(1.0f / 30);
  targets_.AddTarget(first);
  targets_.AddTarget(second);
  // The lock moves straight from one target to the other with no frame between them, so it is the
  // change of target that gives the cue again.
  targets_.SetLocked(second);
  EXPECT_TRUE(shown(targets_.shoot_text));
  EXPECT_EQ(g_targets_test_voices, 2);
}

TEST_F(HudTargetsTest, ALockBlinksOverTheLastBoxOfItsTargetAndAKillEndsIt) {
  TargetRef* t = target(300, 200);
  TargetRef* allied_off = target(20, 200, 0, TEAM_ALLIED);
  targets_.AddTarget(t);
  // The same target takes two boxes. The lock goes to the last of them and replaces its box
  // picture, so the two are not drawn over each other.
  targets_.AddTarget(t);
  targets_.SetLocked(t);
  ASSERT_EQ(targets_.locked_box, &targets_.boxes[1]);
  const CHudTargetBox& b = targets_.boxes[1];
  EXPECT_EQ(b.lock_image.image, image(CHudTargets::LOCKON_BITMAP));
  EXPECT_FALSE(shown(b.box_image));
  EXPECT_EQ(b.lock_image.mode, CTwoDFlashImage::kModeBlink);
  // The lock leaves the HUD in two places: the contact table and the player's own tracked target.
  EXPECT_EQ(table_.locked_vehicle, t->object);
  EXPECT_EQ(player_.padlock_target.object, t->object) << "the lock becomes the tracked target";
  targets_.Update(0.01f);
  EXPECT_EQ(targets_.last_locked, t->object);

  // Next frame the target is gone.
  static_cast<CVehicle*>(t->object)->state = VEHICLE_DEAD;
  // The dead target gets no box in this frame; the one box there belongs to another vehicle, and
  // the lock must not settle on it.
  targets_.AddTarget(allied_off);
  targets_.SetLocked(t);
  EXPECT_EQ(targets_.last_locked, nullptr);
  EXPECT_EQ(table_.locked_vehicle, nullptr);
  EXPECT_EQ(targets_.lock_widget, nullptr);
  // The blink goes back to its starting values, so the next lock begins with a full period.
  EXPECT_FLOAT_EQ(table_.lock_blink_time, 1.0f);
  EXPECT_EQ(table_.lock_blink_phase, 1);
}

TEST_F(HudTargetsTest, AnAlliedLockOffTheAreaShowsNothingAndIsForgotten) {
  TargetRef* t = target(20, 200, 0, TEAM_ALLIED);
  targets_.AddTarget(t);
  targets_.SetLocked(t);
  EXPECT_FALSE(shown(targets_.boxes[0].lock_image));
  // Update drops a lock whose picture is hidden. In the test above, where the picture was shown,
  // last_locked kept the target through the same call.
  targets_.Update(0.01f);
  EXPECT_EQ(targets_.last_locked, nullptr) << "a hidden lock is forgotten";
  EXPECT_FLOAT_EQ(table_.lock_blink_time, 1.0f);
}

TEST_F(HudTargetsTest, AnEnemyLockOffTheAreaShowsTheLockArrowOfItsEdge) {
  TargetRef* t = target(300, 500);
  targets_.AddTarget(t);
  targets_.SetLocked(t);
  const CHudClipImage& lock = targets_.boxes[0].lock_image;
  EXPECT_TRUE(shown(lock));
  EXPECT_EQ(lock.image, image(CHudTargets::D_LOCKON));
  // The bottom row 429 is part of the area, hence the + 1: a picture 13 high would start at 417.
  // The height is read from the picture because it depends on its index.
  EXPECT_EQ(lock.y, 429 - image(CHudTargets::D_LOCKON)->height + 1);
}

}  // namespace
