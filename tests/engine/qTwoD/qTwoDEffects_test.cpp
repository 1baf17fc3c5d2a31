// The effect layer's one-frame flash and glows, the effect elements, the
// message lines and the snow and rain particles; a golden snow frame.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/qRender/render_fixture.h"
#include "engine/qTwoD/twod_fixture.h"
#include "qClass/kwCamera.h"
#include "qClass/kwNode.h"
#include "qTwoD/qTwoD.h"
#include "qUtil/qUtlRandom.h"
#include "test_golden.h"

namespace {

// Draws the effect layer and the weather particles into a small 16-bit target in memory and checks
// pixels and element state; the message lines are checked by state alone. Flashes and glows are
// requested through free functions on one global layer, last for a single update and must be asked
// for again, so the fixture clears leftovers before and after a test. Particles move relative to a
// camera, and the previous camera position is shared by the whole class. A test that depends on
// exact motion therefore runs one update first to bring that position in line with its own camera.
constexpr uint16_t kFxWhite = 0xFFFF, kFxRed = 0xF800;

// The global layer drawing into the test's target; left with no target and
// no rectangles.
class EffectLayerTest : public ::testing::Test {
 protected:
  // The 2D layer and the renderer each hold a target of their own, so both are pointed at the same
  // pixels. That has to come before the update, which may still draw something left by an earlier
  // test.
  void SetUp() override {
    twodStartRenderer(target);
    layer = qTwoDGetEffectLayer();
    qTwoDSetEffectTarget(target.pixels(), kW, kH, target.pitch());
    qRndrSetEffectTarget(target.pixels(), kW, kH, target.pitch());
    qRndrEffectsAlloc();
    qTwoDUpdateEffects(0);  // nothing left shown from before
    qRndrDrawLightPoints(0, 1.0f);  // nor a tint
  }
  // The rectangles are kept by address, not copied, and here they belong to a test or to the
  // fixture. They and the target are taken back from the global layer before that memory goes
  // away.
  void TearDown() override {
    qTwoDSetEffectRect(0, nullptr);
    qTwoDSetEffectRect(1, nullptr);
    qTwoDUpdateEffects(0);
    qTwoDSetEffectTarget(nullptr, 0, 0, 0);
    qRndrDrawLightPoints(0, 1.0f);
    qRndrEffectsFree();
  }
  void fill(uint16_t p) {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) target.at(x, y) = p;
  }
  // One frame: the layer over the view, then the camera render's tint.
  void frame() {
    // The update has to come first: the flash hands over its tint there, and qRndrApplyTint then
    // puts it on the pixels.
    qTwoDUpdateEffects(0.02f);
    qRndrApplyTint();
    qRndrDrawLightPoints(0, 1.0f);  // ends this frame's tint
  }
  static constexpr int kW = 32, kH = 16;
  TestTarget target{kW, kH};
  CTwoDEffectLayer* layer = nullptr;
  // Tint rectangles: right inclusive, bottom exclusive.
  const QVidRect whole{0, 0, kW - 1, kH};
};

// A full-strength red flash turns white into pure red. The far corner (31, 15) is checked because
// the rectangle's right edge, 31, is included while its bottom edge, 16, is not.
TEST_F(EffectLayerTest, OneFlashTintsExactlyOneFrame) {
  qTwoDSetEffectRect(0, &whole);
  fill(kFxWhite);
  qTwoDFlashScreen(kFxRed, 1.0);
  frame();
  EXPECT_EQ(target.at(0, 0), kFxRed);
  EXPECT_EQ(target.at(kW - 1, kH - 1), kFxRed);
  EXPECT_TRUE(layer->flash.display_flags & QTWOD_HIDDEN);
  fill(kFxWhite);
  frame();
  EXPECT_EQ(target.at(5, 5), kFxWhite);
  // Asked for every frame, it lasts.
  for (int i = 0; i < 3; ++i) {
    // White is painted again on every pass, so the red must come from the new flash and not from
    // the pass before.
    fill(kFxWhite);
    qTwoDFlashScreen(kFxRed, 1.0);
    frame();
    EXPECT_EQ(target.at(5, 5), kFxRed);
  }
  EXPECT_TRUE(target.guardsIntact());
}

// Comparing the whole target shows that not a single pixel changed. The filter is a local added to
// a layer that outlives it, so it must be removed before the test ends.
TEST_F(EffectLayerTest, WithNeitherEffectRectangleSetFlashGlowAndFilterDrawNothing) {
  fill(kFxWhite);
  for (int y = 0; y < kH; y += 2) target.at(y, y) = kFxRed;  // something for a ripple to move
  const std::vector<uint16_t> before = target.copy();
  CTwoDGreenFilter filter;
  layer->Add(&filter);
  qTwoDFlashScreen(kFxRed, 1.0);
  qTwoDAddGlow(16, 8, 0, 6, 3, 2.0f, 1.0f);
  frame();
  EXPECT_EQ(target.copy(), before);
  layer->Remove(&filter);
}

// The left rectangle {0, 0, 3, 4} covers columns 0 to 3 and rows 0 to 3, so (3, 3) is green and
// (4, 0) is not. The second one likewise ends at (23, 13).
TEST_F(EffectLayerTest, EachSetRectangleIsDrawnOnceAndTheElementKeepsRectangleZero) {
  fill(kFxWhite);
  const QVidRect left{0, 0, 3, 4}, right{20, 10, 23, 14};
  qTwoDSetEffectRect(0, &left);
  qTwoDSetEffectRect(1, &right);
  CTwoDGreenFilter filter;
  layer->Add(&filter);
  frame();
  const uint16_t green = 0x07E0;
  EXPECT_EQ(target.at(0, 0), green);
  EXPECT_EQ(target.at(3, 3), green);
  EXPECT_EQ(target.at(4, 0), kFxWhite);
  EXPECT_EQ(target.at(23, 13), green);
  EXPECT_EQ(target.at(10, 8), kFxWhite);
  // The filter was drawn for both rectangles, yet afterwards it points at the first one again. The
  // comparison is by address.
  EXPECT_EQ(filter.effect_rect, &left);
  layer->Remove(&filter);
  // Without a layer it draws once over its own rectangle.
  fill(kFxWhite);
  // The filter has left the layer, so its own rectangle alone decides where Render draws, and the
  // layer's first rectangle stays white.
  filter.effect_rect = &right;
  filter.Render();
  EXPECT_EQ(target.at(20, 10), green);
  EXPECT_EQ(target.at(0, 0), kFxWhite);
}

// There are five slots. Glows 0 to 4 fill them in turn and glow 5 overwrites slot 4, which is why
// that slot holds x 50, y 5, radius 5 + 5 = 10 and phase 2.5. The count stops at 4, the index of
// the last slot, and not at 5.
TEST_F(EffectLayerTest, ASixthGlowInOneFrameReplacesTheFifthAndAllLastOneFrame) {
  for (int i = 0; i < 6; ++i) qTwoDAddGlow(10 * i, i, 1, 5 + i, 2, 3.0f, 0.5f * i);
  EXPECT_EQ(layer->glow_count, 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(layer->glows[i].x, 10 * i);
  const CTwoDGlow& fifth = layer->glows[4];
  EXPECT_EQ(fifth.x, 50);
  EXPECT_EQ(fifth.y, 5);
  EXPECT_EQ(fifth.outer_radius, 10);
  EXPECT_FLOAT_EQ(fifth.phase, 2.5f);
  for (const CTwoDGlow& g : layer->glows) EXPECT_FALSE(g.display_flags & QTWOD_HIDDEN);
  frame();
  // With the count back at 0, the next glow starts again in the first slot.
  EXPECT_EQ(layer->glow_count, 0);
  for (const CTwoDGlow& g : layer->glows) EXPECT_TRUE(g.display_flags & QTWOD_HIDDEN);
  qTwoDAddGlow(7, 7, 0, 4, 1, 2.0f, 0);
  EXPECT_EQ(layer->glows[0].x, 7);
}

// x * 64 + y gives every pixel a value of its own, as y stays below 16. A ripple that moves a
// pixel therefore shows as a difference, which a plain fill would hide. The guards catch writes
// beyond the target.
TEST_F(EffectLayerTest, AGlowRipplesOnlyInsideTheRectangle) {
  qTwoDSetEffectRect(0, &whole);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) target.at(x, y) = static_cast<uint16_t>(x * 64 + y);
  const std::vector<uint16_t> before = target.copy();
  qTwoDAddGlow(16, 8, 0, 7, 3, 1.5f, 0.7f);
  frame();
  EXPECT_NE(target.copy(), before);
  EXPECT_TRUE(target.guardsIntact());
}

// ---- Message lines ----

class MessageLinesTest : public ::testing::Test {
 protected:
  CTwoDMessageLines m;
  static bool shown(const CTwoDText& t) { return !(t.display_flags & QTWOD_HIDDEN); }
};

TEST_F(MessageLinesTest, ADifferentTextPushesTheLinesDownWithTheirTimeLeftAndColours) {
  EXPECT_EQ(m.active, 0);
  EXPECT_FALSE(shown(m.lines[0]));
  m.AddMessage("first", 3.0f);
  EXPECT_EQ(m.active, 1);
  EXPECT_FALSE(shown(m.lines[1]));  // nothing was shown to push down
  m.lines[0].display_timer = 2.0f;  // a second has passed
  m.lines[0].SetColors(0x0000FF, 0x00FF00);
  m.AddMessage("second", 3.0f);
  EXPECT_STREQ(m.lines[0].Text(), "second");
  EXPECT_EQ(m.lines[0].display_timer, 3.0f);
  EXPECT_STREQ(m.lines[1].Text(), "first");
  EXPECT_EQ(m.lines[1].display_timer, 2.0f);
  EXPECT_EQ(m.lines[1].top_color, 0x0000FFu);
  EXPECT_EQ(m.lines[1].bottom_color, 0x00FF00u);
  EXPECT_TRUE(shown(m.lines[1]));
  EXPECT_FALSE(shown(m.lines[2]));

  // The same text restarts only the top line's time.
  m.AddMessage("second", 5.0f);
  EXPECT_EQ(m.lines[0].display_timer, 5.0f);
  EXPECT_STREQ(m.lines[1].Text(), "first");
  EXPECT_FALSE(shown(m.lines[2]));

  // Past four lines the oldest is lost.
  for (const char* t : {"third", "fourth", "fifth"}) m.AddMessage(t, 1.0f);
  const char* expected[] = {"fifth", "fourth", "third", "second"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_STREQ(m.lines[i].Text(), expected[i]) << i;
    EXPECT_TRUE(shown(m.lines[i]));
  }
}

TEST_F(MessageLinesTest, AHiddenTopLineTakesTheTextAloneAndPercentSignsAreText) {
  m.AddMessage("one", 1.0f);
  m.AddMessage("two", 1.0f);
  m.Clear();
  for (const CTwoDText& t : m.lines) {
    EXPECT_FALSE(shown(t));
    EXPECT_STREQ(t.Text(), "");
  }
  m.AddMessage("100%s %d", 2.0f);
  EXPECT_STREQ(m.lines[0].Text(), "100%s %d");
  EXPECT_FALSE(shown(m.lines[1]));
  // A null message is accepted and stored as an empty text.
  m.AddMessage(nullptr, 1.0f);
  EXPECT_STREQ(m.lines[0].Text(), "");
}

// ---- Particles ----

struct Motion {
  // One case of motion. The camera moves by camera_step before each update, and fall and wind
  // speeds are given to the snow unscaled, while v is the resulting step worked out by hand.
  const char* name;
  Vec3 camera_step;
  float fall_speed, wind_angle, wind_speed;
  Vec3 v;  // the move of every flake per update
};

class ParticleTest : public ::testing::Test {
 protected:
  // The software driver is chosen before the spans are selected. The camera is a node, so the node
  // array must exist before kwCameraNew, and TearDown shuts down the array without freeing the
  // camera separately.
  void SetUp() override {
    qVidHardwareMode = QVID_DRIVER_SOFTWARE;
    renderSetFormat(false);
    qRndrInit();
    qRndrSelectSpans();
    qRndrSetEffectTarget(target.pixels(), kW, kH, target.pitch());
    kwNodeArrayInit();
    camera = kwCameraNew();
    ASSERT_NE(camera, nullptr);
  }
  void TearDown() override {
    qRndrSetEffectTarget(nullptr, 0, 0, 0);
    kwNodeArrayShutdown();
  }
  // The visible space widens with depth: at z 0.7 an x of 0.6 is inside, at z 0.5 it is outside.
  // Depths below 0.5 or above 1 are outside whatever x and y are.
  static bool inPyramid(Vec3 p) {
    return std::fabs(p.x) <= p.z && std::fabs(p.y) <= p.z && p.z >= 0.5f && p.z <= 1.0f;
  }
  static constexpr int kW = 64, kH = 48;
  TestTarget target{kW, kH};
  const QVidRect area{0, 0, kW, kH};
  Node* camera = nullptr;
};

class ParticleMotionTest : public ParticleTest, public ::testing::WithParamInterface<Motion> {};

// The time steps range from 0.01 to 1 and the expected move stays the same for all of them, so a
// step scaled by time would fail here. A flake is judged by where the move would take it: inside
// the pyramid it must be exactly there, outside it must have been given a new place.
TEST_P(ParticleMotionTest, EveryFlakeInsideMovesByTheSameStepWhateverTheFrameTimeAndOthersArePlacedAnew) {
  const Motion& c = GetParam();
  CTwoDSnow snow(300);
  snow.camera = camera;
  snow.clip_rect = &area;
  snow.fall_speed = c.fall_speed;
  snow.wind_angle = c.wind_angle;
  snow.wind_speed = c.wind_speed;
  snow.Update(0.1f);  // the class's previous camera position is now this camera's
  int placed_anew = 0;
  Vec3 at{};
  for (float dt : {0.01f, 1.0f, 0.25f, 0.05f}) {
    at = {at.x + c.camera_step.x, at.y + c.camera_step.y, at.z + c.camera_step.z};
    kwCameraSetTranslate(camera, at.x, at.y, at.z);
    // A copy is taken because Update replaces the current positions, and the old ones are needed
    // to work out the expected move.
    std::vector<Vec3> before(snow.positions[snow.current]);
    snow.Update(dt);
    for (int i = 0; i < snow.count; ++i) {
      const Vec3 o = before[i], n = snow.Current(i);
      const Vec3 moved{o.x + c.v.x, o.y + c.v.y, o.z + c.v.z};
      if (inPyramid(moved)) {
        EXPECT_NEAR(n.x, moved.x, 1e-5f) << i;
        EXPECT_NEAR(n.y, moved.y, 1e-5f) << i;
        EXPECT_NEAR(n.z, moved.z, 1e-5f) << i;
      } else {
        ++placed_anew;
        // The bounds for a new place are looser than the pyramid: x may reach 1.5 although z stops
        // at 1, so a new flake may start outside the view.
        EXPECT_GE(n.z, 0.5f);
        EXPECT_LE(n.z, 1.0f);
        EXPECT_GE(n.x, -1.0f);
        EXPECT_LE(n.x, 1.5f);
      }
    }
  }
  EXPECT_GT(placed_anew, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Motions, ParticleMotionTest,
    ::testing::Values(Motion{"falling", {0, 0, 0}, 1.0f, 0, 0, {0, 0.1f, 0}},
                      Motion{"wind", {0, 0, 0}, 0, 1.5707963f, 1.0f, {0.1f, 0, 0}},
                      Motion{"cameraForward", {0, 0, 1.0f}, 0, 0, 0, {0, 0, 0.1f}},
                      // Past a unit length the step is cut to one.
                      Motion{"fastCamera", {0, 0, 30.0f}, 0, 0, 0, {0, 0, 1.0f}}),
    [](const auto& info) { return std::string(info.param.name); });

// The flake is placed by hand between two updates. From (0, 0, 1) it falls to y 0.1, still inside
// the pyramid, so it moves on instead of being placed anew. With no wind the streak is vertical,
// and the width of 3.5 is truncated to 3.
TEST_F(ParticleTest, AStreakRunsFromTheFlakeAheadOfItBackToItInTheRecordFormat) {
  CTwoDSnow snow(1);
  snow.camera = camera;
  snow.clip_rect = &area;
  snow.wind_speed = 0;
  snow.intensity = 1;
  snow.Update(0.1f);
  snow.Current(0) = {0, 0, 1.0f};
  snow.Update(0.1f);
  const QRndrLineRecord& l = snow.lines[0];
  EXPECT_EQ(l.x, 32);   // (0.5 x 0 + 0.5) x 64
  EXPECT_EQ(l.y, 26);   // (0.5 x 0.1 + 0.5) x 48, truncated
  EXPECT_EQ(l.dx, 0);
  EXPECT_EQ(l.dy, -2);  // back to the flake at y 24
  EXPECT_EQ(l.colour, 0x7FFFu);
  EXPECT_FLOAT_EQ(l.alpha_end, 0.5f);
  EXPECT_FLOAT_EQ(l.alpha_start, 0.025f);
  EXPECT_EQ(l.width, 3);  // (1 + 1) x 3.5 x 0.5
}

TEST_F(ParticleTest, WithoutCameraOrWhileHiddenNothingMovesOrDrawsAndRainIsPlacedAnewEveryUpdate) {
  CTwoDSnow snow(50);
  snow.clip_rect = &area;
  snow.colour = kFxWhite;
  const std::vector<Vec3> start(snow.positions[snow.current]);
  snow.Update(0.1f);
  snow.camera = camera;
  snow.Show(0);
  snow.Update(0.1f);
  for (int i = 0; i < snow.count; ++i) EXPECT_EQ(snow.Current(i).y, start[i].y);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) ASSERT_EQ(target.at(x, y), 0);

  CTwoDRain rain(50);
  rain.camera = camera;
  rain.clip_rect = &area;
  rain.wind_speed = 0;
  rain.Update(0.1f);
  const std::vector<Vec3> before(rain.positions[rain.current]);
  rain.Update(0.1f);
  int moved_on = 0;
  for (int i = 0; i < rain.count; ++i) {
    moved_on += std::fabs(rain.Current(i).y - (before[i].y + 0.1f)) < 1e-6f;
    EXPECT_EQ(rain.lines[i].width, 1);
    EXPECT_TRUE(rain.Current(i).z >= 0.5f && rain.Current(i).z <= 1.0f);
  }
  EXPECT_EQ(moved_on, 0);
}

TEST_F(ParticleTest, GoldenSnowFrame) {
  {
    // The class's previous camera position, left by another test, made this one's.
    CTwoDSnow sync(1);
    sync.camera = camera;
    sync.clip_rect = &area;
    sync.Update(0);
  }
  // The seed is set before the snow is built, so that the starting places come from the same
  // random numbers on every run. Seeding later would change the picture.
  qUtlSRand(76);
  CTwoDSnow snow(40);
  snow.camera = camera;
  snow.clip_rect = &area;
  snow.colour = kFxWhite;
  snow.intensity = 1;
  snow.wind_angle = 0.6f;
  snow.wind_speed = 0.3f;
  snow.Update(0.05f);
  // The first update has drawn as well, so the target is cleared to leave the streaks of the
  // second update alone in the golden picture.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) target.at(x, y) = 0;
  snow.Update(0.05f);
  EXPECT_TRUE(target.guardsIntact());
  goldenExpect(std::string(KELVO_GOLDEN_DIR) + "/snow_frame_565.txt",
               goldenDump(kW, kH, [&](int x, int y) { return target.at(x, y); }));
}

}  // namespace
