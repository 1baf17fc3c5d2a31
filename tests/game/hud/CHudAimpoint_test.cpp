// The attitude symbols under a fixed view: a camera at the origin, 640 x 480
// with a 90 degree horizontal field, so that a point (x, y, -z) ahead lands
// at (320 + 320 x / z, 240 - 320 y / z). The ladder's rungs, labels, dashes
// and ticks, the velocity circle, the impact cross and the layout's limits.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/qRender/render_fixture.h"
#include "game/hud/CHudAimpoint.h"
#include "game/hud/CHudGbMarker.h"
#include "game/world/Vehicle.h"
#include "hud_fixture.h"
#include "qError/qError.h"
#include "qMath/qMath.h"
#include "qModel/kModView.h"

namespace {


constexpr const char* kAimColours = R"(
  HUD_COMMON {
    LIGHT_HUD_NORM { 24 240 16 } LIGHT_HUD_BRIGHT { 160 255 150 }
    DARK_HUD_NORM { 240 96 24 } DARK_HUD_BRIGHT { 255 160 90 }
  })";

std::string aimLayout(const std::string& aimpoint) {
  return std::string("{") + kAimColours + " THIRD_PERSON { AIMPOINT { " + aimpoint +
         " } GBMARKER { CROSS_SIZE 4 CLIP_RECT { 0 0 640 480 } } } }";
}

// Eight pitch lines make four rungs of two halves. The rung, horizon and label expectations are
// worked out from PITCH_LINE's 20 and 80, and those of the circle and its lines from the VELOCITY
// keys, so a changed number here has to be followed through the tests.
constexpr const char* kAimLadder =
    "CLIP_RECT { 0 0 640 480 } PITCH_LINE_COUNT 8 PITCH_LINE { 20 0 80 0 } LABEL_OFFSET 0.5 "
    "TICK_LENGTH 0.2 HORIZON_WIDTH 1.0 VELOCITY_CIRCLE 4 "
    "VELOCITY_LINES { -8 0 -4 0 4 0 8 0 0 -4 0 -8 } LABEL_FONT { \"verdana\" 10 500 }";

// The camera of the test at the origin, turned by heading and pitch.
void aimTestView(float heading, float pitch = 0) {
  // Both angles are radians, while Frame takes its pitch in degrees. The reset comes first, so
  // that the clip depths and screen limits below are set on top of it.
  kModResetView();
  kModView.clip.min.z = 1;
  kModView.clip.max.z = 20000;
  kModView.point_min_x = kModView.point_min_y = 0;
  // A hair under 640, and the next under 480: a coordinate held to the limit and then truncated
  // gives 639 or 479, the target's last column or row.
  kModView.point_max_x = 639.999f;
  kModView.point_max_y = 479.999f;
  qMthSetProjection(0, 0, 320, 240, 1, 320.0f / 240.0f, 1, 20000);
  Matrix34 camera;
  qMthMatrixFromAngles(&camera, pitch, heading, 0);
  camera.t = {0, 0, 0};
  qMthSetCamera(&camera);
}

// Drives the aim point through a whole HUD: Build reads a layout and initialises the HUD, Frame
// stores one pose and updates the widget, and the test reads the resulting screen positions from
// the widget's fields. Build has to come before the first Frame. A test may change the view
// between the two, because the points are projected during Frame.
class AimpointTest : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    qRndrInit();
    qRndrSelectSpans();
    target_.select();
    aimTestView(0);
  }
  void TearDown() override {
    // VelocityTest points this global at a member of its own fixture, which dies with the test;
    // cleared here, it cannot lead the next test to a dead vehicle.
    g_player_vehicle = nullptr;
    kModResetView();
    HudTest::TearDown();
  }
  // Call with ASSERT_NO_FATAL_FAILURE.
  void Build(const std::string& aimpoint = kAimLadder) {
    // A fatal assertion inside Layout returns from Layout alone. The macro makes Build return as
    // well, and callers wrap Build for the same reason.
    ASSERT_NO_FATAL_FAILURE(Layout(aimLayout(aimpoint)));
    hud_->Init(nullptr, nullptr, nullptr);
    ASSERT_EQ(hud_->current_view, &hud_->third_person_view);
  }
  CHudAimpoint& aim() { return hud_->third_person_view.aimpoint; }
  // One frame of the aircraft at the origin pitched by degrees, the gun's
  // aim 500 ahead.
  void Frame(float pitch_degrees, int mode = 0) {
    Matrix34 m;
    qMthMatrixFromAngles(&m, pitch_degrees * kQMthDegree, 0, 0);
    m.t = {0, 0, 0};
    // Update uses up what StoreFrame left, so the two stay paired and in this order. Mode 1 stands
    // for a hit of the aim ray and 0 for a miss, which decides the marker's bitmap and the lines'
    // colour.
    aim().StoreFrame(mode, m, {0, 0, -500}, {0, 0, 0});
    aim().Update(1.0f / 30);
  }
  TestTarget target_{640, 480};
};

// The labels are the texts, not the signed angles: at pitch 0 the rungs stand at 10, 5, 0 and -5,
// and the last one still reads 5.
struct LadderCase {
  const char* name;
  float pitch;
  int labels[4];  // top rung first
};

class LadderTest : public AimpointTest, public ::testing::WithParamInterface<LadderCase> {};

// Rung r's right half ends at the template's outer x, shortened for the
// fives, at its angle; its label lies LABEL_OFFSET x scale of the half's
// length beyond, 1.25 for the fives.
TEST_P(LadderTest, RungsStandAtTheirAnglesWithTheirTemplatesAndLabels) {
  const LadderCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Build());
  Frame(c.pitch);
  for (int r = 0; r < 4; ++r) {
    SCOPED_TRACE("rung " + std::to_string(r));
    const int value = c.labels[r];
    const bool tens = value % 10 == 0;
    // Halves are stored in pairs, the right one at the even index and the left one at the odd, for
    // rungs and labels alike.
    CHudLine& right = aim().rungs[2 * r];
    CHudLine& left = aim().rungs[2 * r + 1];
    // The top rung lies 10 degrees above the base and the others follow in steps of 5. Pitch 12.4
    // has the base 10 and gives 20, 15, 10, 5; pitch -30 gives -20 down to -35, which still lands
    // on the screen at about y = 464.
    const int angle = CHudAimpoint::LadderBase(c.pitch) + 10 - 5 * r;
    const float a = static_cast<float>(angle) * kQMthDegree;
    // A rung lies 1000 units out at angle a, so its depth is 1000 cos a and its height 1000 sin a,
    // which leaves tan a for y. For the 10 degree rung z is about 985, and the inner end lands
    // near 320 + 6400 / 985 = 326.5.
    const float z = 1000 * std::cos(a);
    EXPECT_NEAR(right.x, 320 + 20.0f * 320 / z, 1.5f);
    EXPECT_NEAR(right.end_y, 240 - 320 * std::tan(a), 1.5f);
    if (value != 0) {  // the horizon reaches farther out
      EXPECT_NEAR(right.end_x, 320 + (tens ? 80.0f : 64.0f) * 320 / z, 1.5f);
      EXPECT_NEAR(left.end_x, 320 - (tens ? 80.0f : 64.0f) * 320 / z, 1.5f);
    }
    for (int h = 0; h < 2; ++h) {
      CHudClipText& label = aim().labels[2 * r + h];
      CHudLine& half = aim().rungs[2 * r + h];
      EXPECT_STREQ(label.Text(), std::to_string(value).c_str());
      // The half's own length: the horizon's end lies once more beyond it.
      const float dx = static_cast<float>(half.end_x - half.x) / (value == 0 ? 2.0f : 1.0f);
      // dx is positive on the right half and negative on the left, so one formula puts the label
      // beyond either end. The 1.25 is 80 / 64, the inverse of the fives' shortening.
      EXPECT_NEAR(label.x, half.end_x + 0.5f * (tens ? 1.0f : 1.25f) * dx, 1.0f);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, LadderTest,
                         ::testing::Values(LadderCase{"Climbing12_4", 12.4f, {20, 15, 10, 5}},
                                           LadderCase{"Level", 0.0f, {10, 5, 0, 5}},
                                           LadderCase{"Diving30", -30.0f, {20, 25, 30, 35}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AimpointTest, TheHorizonReachesOutByHorizonWidth) {
  ASSERT_NO_FATAL_FAILURE(Build());
  Frame(0);
  CHudLine& horizon = aim().rungs[4];  // 10, 5, then 0
  // The half from 20 to 80 ahead, then once more its length.
  EXPECT_NEAR(horizon.x, 320 + 20 * 0.32f, 1.0f);
  // At angle 0 the depth is the full 1000 and a unit is 0.32 pixels, so the end lies at 320 + 25.6
  // + 19.2 = 364.8.
  EXPECT_NEAR(horizon.end_x, 320 + 80 * 0.32f + 60 * 0.32f, 1.5f);
}

TEST_F(AimpointTest, BelowTheHorizonTheLightSetDashesInTheBrightColourAndTheDarkSetDrawsSolid) {
  ASSERT_NO_FATAL_FAILURE(Build());
  Frame(12.4f);
  // Index 6 belongs to the lowest rung, 5 degrees up in this frame and 35 down in the next. The
  // height is copied because the next Frame overwrites the same widget.
  const int up_tick = aim().rung_ticks[6].end_y - aim().rung_ticks[6].y;  // the 5 rung's right tick
  Frame(-30);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(aim().rungs[i].dashes, 11);
    EXPECT_EQ(aim().rung_ticks[i].dashes, 3);
    EXPECT_EQ(aim().rungs[i].colour, hud_->light_bright.pixel);
  }
  const int down_tick = aim().rung_ticks[6].end_y - aim().rung_ticks[6].y;
  EXPECT_LT(up_tick * down_tick, 0) << "the ticks point the other way below the horizon";
  // Mode 0 selects the dark set. The pitch stays at -30, so that the colour set alone accounts for
  // the solid lines.
  hud_->SetColorMode(0);
  Frame(-30);
  for (int i = 0; i < 8; ++i) {
    EXPECT_LT(aim().rungs[i].dashes, 2);
    EXPECT_LT(aim().rung_ticks[i].dashes, 2);
    EXPECT_EQ(aim().rungs[i].colour, hud_->dark_norm.pixel);
  }
}

struct LabelCase {
  int angle;
  int label;
};
// LadderLabel is static, so no HUD is built here. Past 90 the label is 180 less the angle's size:
// 95 and -95 both give 85, and 180 gives 0.
class LadderLabelTest : public ::testing::TestWithParam<LabelCase> {};
TEST_P(LadderLabelTest, LabelsAreNeverNegativeAndFoldPastTheVertical) {
  EXPECT_EQ(CHudAimpoint::LadderLabel(GetParam().angle), GetParam().label);
}
INSTANTIATE_TEST_SUITE_P(Cases, LadderLabelTest,
                         ::testing::Values(LabelCase{95, 85}, LabelCase{-10, 10}, LabelCase{-95, 85},
                                           LabelCase{90, 90}, LabelCase{0, 0}, LabelCase{180, 0}));

struct BaseCase {
  float pitch;
  int base;
};
// The halfway point decides: 12.4 is under 12.5 and gives 10, -2.6 is beyond -2.5 and gives -5.
// The base is not held at the vertical, so 92.6 gives 95 and the folding is left to LadderLabel.
class LadderBaseTest : public ::testing::TestWithParam<BaseCase> {};
TEST_P(LadderBaseTest, TheBaseIsTheNearestMultipleOfFive) {
  EXPECT_EQ(CHudAimpoint::LadderBase(GetParam().pitch), GetParam().base);
}
INSTANTIATE_TEST_SUITE_P(Cases, LadderBaseTest,
                         ::testing::Values(BaseCase{12.4f, 10}, BaseCase{-12.4f, -10}, BaseCase{2.4f, 0},
                                           BaseCase{-2.6f, -5}, BaseCase{92.6f, 95}));

TEST_F(AimpointTest, ARungLoopedPastTheVerticalReadsItsFoldedAngle) {
  ASSERT_NO_FATAL_FAILURE(Build("CLIP_RECT { 0 0 640 480 } PITCH_LINE_COUNT 2 PITCH_LINE { 20 0 80 0 }"));
  // One rung: at the base, 95 degrees, seen behind the vertical.
  aimTestView(kQMthPi, 85 * kQMthDegree);
  // 94 has the base 95, and 180 - 95 gives the label 85. The camera, turned half a circle and
  // raised 85 degrees, looks in that same direction.
  Frame(94);
  EXPECT_STREQ(aim().labels[0].Text(), "85");
}

// The last field says whether reading the keys must raise an error report, since not every
// correction does: 25 pitch lines cut to 20 are reported, while 7 raised to 8 and -4 taken as 0
// pass in silence.
struct CountCase {
  const char* name;
  const char* keys;
  int pitch_lines;
  int lines;
  bool reported;
};
class AimpointKeysTest : public AimpointTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(AimpointKeysTest, CountsAreHeldToTheWidgets) {
  const CountCase& c = GetParam();
  const int before = qErrReportCount();
  ASSERT_NO_FATAL_FAILURE(Build(c.keys));
  EXPECT_EQ(aim().pitch_line_count, c.pitch_lines);
  EXPECT_EQ(aim().line_count, c.lines);
  EXPECT_EQ(qErrReportCount() > before, c.reported);
  Frame(10);  // nothing reaches past the arrays
}

// A velocity circle wider than the screen is held to it: its square, the
// hit test's, never overflows.
TEST_F(AimpointTest, AVelocityCircleBeyondTheScreenIsHeldToIt) {
  const struct {
    const char* keys;
    int radius;
  } cases[] = {{"VELOCITY_CIRCLE 2000000000", CHudAimpoint::kMaxCircleRadius}, {"VELOCITY_CIRCLE -5", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    const int before = qErrReportCount();
    ASSERT_NO_FATAL_FAILURE(Build(c.keys));
    EXPECT_EQ(aim().velocity_circle.radius, c.radius);
    // The limit has to keep this product within an int; 2000000000 squared would lie far outside.
    EXPECT_EQ(aim().velocity_circle.hit_radius_squared, c.radius * c.radius);
    EXPECT_GT(qErrReportCount(), before);
    Frame(10);
    // The next round initialises the same HUD again, so this round's is shut down first.
    hud_->Shutdown();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AimpointKeysTest,
    ::testing::Values(CountCase{"SevenBecomesEight", "PITCH_LINE_COUNT 7", 8, 0, false},
                      CountCase{"TwentyFiveIsHeldToTwenty", "PITCH_LINE_COUNT 25", 20, 0, true},
                      CountCase{"NegativeIsNone", "PITCH_LINE_COUNT -4", 0, 0, false},
                      CountCase{"TenLinesKeepEight",
                                "LINES { {0 0 1 1} {0 0 1 1} {0 0 1 1} {0 0 1 1} {0 0 1 1} {0 0 1 1} {0 0 1 1} "
                                "{0 0 1 1} {0 0 1 1} {0 0 1 1} }",
                                0, 8, true},
                      CountCase{"ABadEntryIsSkipped", "LINES { {0 0 1 1} {0 \"x\" 1 1} {2 2 3 3.5} }", 0, 2, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The aircraft at the origin, standing still, the camera looking along +z.
class VelocityTest : public AimpointTest {
 protected:
  void SetUp() override {
    AimpointTest::SetUp();
    vehicle_.position = {0, 0, 0};
    vehicle_.velocity = {0, 0, 0};
    g_player_vehicle = &vehicle_;
    // The base fixture leaves a view along -z, so this half turn has to come after its SetUp.
    aimTestView(kQMthPi);
  }
  CVehicle vehicle_{};
};

TEST_F(VelocityTest, AZeroVelocityPutsTheCircleStraightAlongPlusZ) {
  ASSERT_NO_FATAL_FAILURE(Build());
  Frame(0);
  EXPECT_EQ(aim().velocity_circle.x, 320);
  EXPECT_EQ(aim().velocity_circle.y, 240);
  EXPECT_FALSE(aim().velocity_circle.display_flags & QTWOD_HIDDEN);
  EXPECT_EQ(aim().circle_valid, 1);
  // Screen y grows downwards, so the bottom is the centre 240 plus the radius 4. The lines are
  // offsets from the same centre: 320 - 8 = 312 and 240 - 8 = 232.
  EXPECT_EQ(aim().circle_y, 244) << "the circle's bottom";
  EXPECT_EQ(aim().velocity_lines[0].x, 312);
  EXPECT_EQ(aim().velocity_lines[2].end_y, 232);
}

TEST_F(VelocityTest, ACircleOnTheClipEdgeIsHiddenAndItsLinesStillDrawn) {
  ASSERT_NO_FATAL_FAILURE(Build());
  // Set after Build, since the layout brings a CLIP_RECT of its own. The circle's centre falls
  // exactly on this edge, which is enough to hide it; circle_valid stays 1, as it does not depend
  // on the circle being drawn.
  aim().clip_rect.left = 320;
  Frame(0);
  EXPECT_TRUE(aim().velocity_circle.display_flags & QTWOD_HIDDEN);
  for (CHudLine& l : aim().velocity_lines) EXPECT_FALSE(l.display_flags & QTWOD_HIDDEN);
  EXPECT_EQ(aim().circle_valid, 1);
}

TEST_F(VelocityTest, AVelocityBehindTheCameraHidesTheCircleAndItsGuide) {
  ASSERT_NO_FATAL_FAILURE(Build());
  vehicle_.velocity = {0, 0, -50};
  Frame(0);
  EXPECT_TRUE(aim().velocity_circle.display_flags & QTWOD_HIDDEN);
  EXPECT_EQ(aim().circle_valid, 0);
}

TEST_F(VelocityTest, TheCrossSitsAtItsPointWithTheGuideFromTheCircle) {
  ASSERT_NO_FATAL_FAILURE(Build());
  CHudGbMarker& gb = hud_->third_person_view.gb_marker;
  g_hud_aim.aimpoint_shown = 1;
  gb.ShowCross(1);
  gb.point = {100, -100, 1000};  // right and below, ahead along +z
  // Comes before the marker's Update, because the guide starts at the circle's bottom, which this
  // frame works out. At depth 1000, 100 units are 100 x 320 / 1000 = 32 pixels.
  Frame(0);
  gb.Update(1.0f / 30);
  EXPECT_EQ(gb.cross.pos_x, 320 - 32);  // the camera turned about: +x is to the left
  EXPECT_EQ(gb.cross.pos_y, 240 + 32);
  EXPECT_FALSE(gb.guide.display_flags & QTWOD_HIDDEN);
  EXPECT_EQ(gb.guide.x, 320);
  EXPECT_EQ(gb.guide.y, 244);
  EXPECT_EQ(gb.guide.end_x, 288);
  // Off the screen the cross goes until it is shown again.
  gb.point = {0, 0, -1000};
  gb.Update(1.0f / 30);
  EXPECT_TRUE(gb.cross.Hidden());
  gb.point = {100, -100, 1000};
  gb.Update(1.0f / 30);
  EXPECT_TRUE(gb.cross.Hidden());
  gb.ShowCross(1);
  gb.Update(1.0f / 30);
  EXPECT_FALSE(gb.cross.Hidden());
  // Without the aim point the marker is off.
  g_hud_aim.aimpoint_shown = 0;
  const int ticks = gb.ticks;
  gb.Update(1.0f / 30);
  EXPECT_EQ(gb.ticks, ticks);
}

TEST_F(AimpointTest, TheMarkerTakesTheFirstBitmapWhenTheRayHitsAndTheSecondWhenNot) {
  ASSERT_NO_FATAL_FAILURE(Build("CLIP_RECT { 0 0 640 480 } BITMAP { \"hit\" \"miss\" 0 0 } BITMAP2 { \"dark_hit\" }"));
  // These images live on the test's stack, so the widget's pointers to them are cleared at the
  // end, before the HUD is torn down. In bitmaps the first index is the colour set, the second 0
  // for a hit and 1 for a miss.
  QImgImage hit{}, miss{}, dark{};
  aim().bitmaps[0][0] = &hit;  // as if found at attach
  aim().bitmaps[0][1] = &miss;
  aim().bitmaps[1][0] = &dark;
  EXPECT_EQ(aim().bitmap_names[0][1], "miss");
  EXPECT_EQ(aim().bitmap_names[1][0], "dark_hit");
  Frame(0, 1);
  EXPECT_EQ(aim().marker.image, &hit);
  EXPECT_EQ(aim().marker.x, 320);
  EXPECT_EQ(aim().marker.y, 240);
  EXPECT_EQ(g_hud_aim.aim_screen_x, 320);
  Frame(0, 0);
  EXPECT_EQ(aim().marker.image, &miss);
  aim().SetColors(1);
  Frame(0, 1);
  EXPECT_EQ(aim().marker.image, &dark);
  aim().marker.SetImage(nullptr);
  for (auto& pair : aim().bitmaps)
    for (QImgImage*& i : pair) i = nullptr;
}

TEST_F(AimpointTest, TheLinesTurnWithTheAimFrameAndGoBlackOnAHit) {
  ASSERT_NO_FATAL_FAILURE(Build("CLIP_RECT { 0 0 640 480 } LINES { { -10 0 10 0 } { 0 -10 0 10 } }"));
  Frame(0, 0);
  // 500 ahead: 10 units are 6.4 pixels.
  EXPECT_NEAR(aim().lines[0].x, 320 - 6.4f, 1.0f);
  EXPECT_NEAR(aim().lines[0].end_x, 320 + 6.4f, 1.0f);
  // The template's y of -10 is below the centre, so on the screen it is added: 246.4.
  EXPECT_NEAR(aim().lines[1].y, 240 + 6.4f, 1.0f);
  EXPECT_EQ(aim().lines[0].colour, hud_->light_norm.pixel);
  Frame(0, 1);
  EXPECT_EQ(aim().lines[0].colour, 0u);
}

TEST_F(AimpointTest, WithoutAStoredFrameNothingMovesOrDraws) {
  ASSERT_NO_FATAL_FAILURE(Build());
  Frame(12.4f);
  // Frame has already used up its pose. These copies let the bare Update that follows be seen to
  // change neither value.
  const int ticks = aim().ticks, top = aim().rungs[0].end_y;
  aim().Update(1.0f / 30);
  EXPECT_EQ(aim().ticks, ticks);
  EXPECT_EQ(aim().rungs[0].end_y, top);
  EXPECT_EQ(aim().frame_stored, 0);
}

}  // namespace
