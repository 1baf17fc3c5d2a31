// The vector elements, the flash image, the clip box and the timed draw
// list, drawn into a target of the test's own; golden images of the
// primitives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/qRender/render_fixture.h"
#include "engine/qTwoD/twod_fixture.h"
#include "qModel/kModView.h"
#include "qTwoD/qTwoD.h"
#include "qUtil/qUtlTimer.h"
#include "test_golden.h"

namespace {

// Each test gets a blank 48 by 32 target of its own, handed to the renderer before the body runs,
// so the pixels an element draws can be read straight back. The flash image and draw list fixtures
// build on it.
class PrimitivesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    twodStartRenderer(target);
  }
  // A pixel counts when it is not 0, so what is counted must be drawn in a colour other than 0.
  // Nothing clears the target between draws, so later counts include the earlier pixels.
  int lit() {
    int n = 0;
    for (uint16_t p : target.copy()) n += p != 0;
    return n;
  }
  static constexpr int kW = 48, kH = 32;
  TestTarget target{kW, kH};
};

// A hit needs a squared distance below 100: (59, 50) gives 81 and (57, 57) gives 98, while (60,
// 50) gives exactly 100 and (58, 58) gives 128.
TEST_F(PrimitivesTest, ACircleIsHitStrictlyInsideItsHitRadiusEvenWhenHidden) {
  CTwoDCircle c(50, 50, 10, 0xFFFF);
  ASSERT_EQ(c.hit_radius_squared, 100);
  // The two far points guard the arithmetic: 65536 squared is 2^32, whose low 32 bits are 0, the
  // same as at the centre, and -2147483647 - 50 does not even fit a 32-bit int before it is
  // squared.
  struct Case {
    int x, y, hit;
  } cases[] = {{59, 50, 1}, {60, 50, 0}, {50, 41, 1}, {50, 40, 0}, {57, 57, 1}, {58, 58, 0}, {50, 50, 1},
               // Far points must not wrap round into a hit.
               {50 + 65536, 50, 0}, {-2147483647, 50, 0}};
  for (const Case& k : cases) EXPECT_EQ(c.HitTest(k.x, k.y), k.hit) << k.x << "," << k.y;
  // Hiding does not switch the circle's test off, unlike the rectangle test of the base element,
  // which gives 0 once hidden.
  c.Show(0);
  EXPECT_EQ(c.HitTest(59, 50), 1);
}

// A polygon holds 21 points, index 0 to 20. Point 0 also becomes the element's position, cut to
// whole numbers: 4.7 and 5.2 give 4 and 5.
TEST_F(PrimitivesTest, PointsBeyondTheTwentyFirstChangeNothingThoughThePolygonMarksItselfDirty) {
  CTwoDPolygon polygon;
  polygon.SetPoint(0, 4.7f, 5.2f);
  EXPECT_EQ(polygon.x, 4);
  EXPECT_EQ(polygon.y, 5);
  // The count is the highest index set plus one, so it is 3 here although point 1 was never given.
  polygon.SetPoint(2, 9, 9);
  EXPECT_EQ(polygon.count, 3);
  // The flags are cleared before each call, so that a dirty mark seen afterwards can only come
  // from that call.
  polygon.display_flags = 0;
  for (int i : {25, 21, -1}) {
    polygon.SetPoint(i, 1, 1);
    EXPECT_EQ(polygon.count, 3);
    EXPECT_NE(polygon.display_flags & QTWOD_DIRTY_A, 0u) << i;
    polygon.display_flags = 0;
  }
  polygon.SetPoint(20, 1, 1);
  EXPECT_EQ(polygon.count, 21);

  CTwoDPolyline line;
  line.SetPoint(0, 3, 4);
  line.SetPoint(1, 10, 4);
  line.display_flags = 0;
  // The polyline turns the same indices down without marking itself dirty, which is where it
  // differs from the polygon. Its position still holds point 0.
  for (int i : {21, 25, -1}) line.SetPoint(i, 40, 30);
  EXPECT_EQ(line.count, 2);
  EXPECT_EQ(line.display_flags, 0u);
  EXPECT_EQ(line.x, 3);
  EXPECT_EQ(line.y, 4);
}

TEST_F(PrimitivesTest, APolylineOfOnePointDrawsNothingAndItsClipRectangleCutsEverySegment) {
  CTwoDPolyline line;
  line.colour = 0xFFFF;
  line.SetPoint(0, 5, 5);
  line.Render();
  EXPECT_EQ(lit(), 0);
  line.SetPoint(1, 40, 5);
  line.SetPoint(2, 40, 20);
  // Both edges of a clip rectangle belong to it, so x 20 is still drawn.
  const QVidRect clip{0, 0, 20, 31};
  line.clip_rect = &clip;
  line.Render();
  EXPECT_EQ(lit(), 16);  // x 5..20 of the first segment; the second lies outside
  line.clip_rect = nullptr;
  line.Render();
  // Unclipped, the first segment covers x 5..40, 36 pixels, among them the 16 already lit. The
  // second covers y 5..20, 16 pixels, but shares the corner (40, 5), which leaves 15 new ones.
  EXPECT_EQ(lit(), 36 + 15);
}

// A line with its clipping flag draws the part inside its own rectangle and
// gives the 2D clip box back to the view's screen clip.
TEST_F(PrimitivesTest, AClippedLineDrawsInsideItsRectangleAndRestoresTheViewsClip) {
  // Read before the line is drawn, as the values that the clip box must hold again afterwards.
  Vec3 view_min, view_max;
  kModGetScreenClip(&view_min, &view_max);
  CTwoDLine line(-10, 5, 30, 5, 0xFFFF);
  line.clipping = 1;
  const QVidRect clip{2, 0, 12, 20};
  line.clip_rect = &clip;
  line.Render();
  // x 2..12 with both ends included; the line itself runs from -10 to 30.
  EXPECT_EQ(lit(), 11);
  EXPECT_EQ(target.at(2, 5), 0xFFFF);
  EXPECT_EQ(target.at(12, 5), 0xFFFF);
  EXPECT_EQ(target.at(13, 5), 0);
  const QTwoDClipBox* box = qTwoDGetClipBox();
  EXPECT_EQ(box->min_x, static_cast<int>(view_min.x));
  EXPECT_EQ(box->max_x, static_cast<int>(view_max.x));
  // A line wholly outside its rectangle draws nothing.
  CTwoDLine outside(30, 1, 40, 1, 0xF800);
  outside.clipping = 1;
  outside.clip_rect = &clip;
  outside.Render();
  EXPECT_EQ(target.at(35, 1), 0);
}

// One segment and what clipping must make of it: the return value, whether each end was moved, and
// where the ends lie afterwards. The last two are compared only for an accepted segment, so
// refused rows leave them empty; z is not compared.
struct ClipCase {
  const char* name;
  Vec3 a, b;
  int result, moved_a, moved_b;
  Vec3 a_after, b_after;
};

class ClipLineTest : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipLineTest, TheSegmentIsCutToTheBoxAndEachMovedEndIsReported) {
  const Vec3 lo{0, 0, 0.5f}, hi{100, 50, 1.0f};
  // The box is state kept between calls and not an argument of the clip functions, so each test
  // that relies on it sets it first.
  qTwoDSetClipRect(&lo, &hi);
  const ClipCase& c = GetParam();
  // The ends are changed in place, so the test works on copies of the constant parameter. The
  // flags start at -1, which neither expected value matches, so a flag left unwritten fails.
  Vec3 a = c.a, b = c.b;
  int ma = -1, mb = -1;
  EXPECT_EQ(qTwoDClipLine(&a, &b, &ma, &mb), c.result);
  EXPECT_EQ(ma, c.moved_a);
  EXPECT_EQ(mb, c.moved_b);
  // The flags are checked for a refused segment too, but the contents of its ends are not.
  if (!c.result) return;
  EXPECT_FLOAT_EQ(a.x, c.a_after.x);
  EXPECT_FLOAT_EQ(a.y, c.a_after.y);
  EXPECT_FLOAT_EQ(b.x, c.b_after.x);
  EXPECT_FLOAT_EQ(b.y, c.b_after.y);
}

// acrossBoth climbs 50 over 200, a quarter per pixel, so y is 12.5 at x 0 and 37.5 at x 100.
// rightToTop touches the box only at the corner (100, 0): that is accepted, and both ends land
// there. pastCorner has y -10 at x 100 and reaches y 0 only at x 110, so it misses.
INSTANTIATE_TEST_SUITE_P(
    Segments, ClipLineTest,
    ::testing::Values(ClipCase{"leftEndIn", {-10, 5, 0}, {10, 5, 0}, 1, 1, 0, {0, 5, 0}, {10, 5, 0}},
                      ClipCase{"whollyLeft", {-10, 5, 0}, {-1, 40, 0}, 0, 1, 1, {}, {}},
                      ClipCase{"whollyBelow", {10, 60, 0}, {90, 51, 0}, 0, 1, 1, {}, {}},
                      ClipCase{"inside", {1, 1, 0}, {99, 49, 0}, 1, 0, 0, {1, 1, 0}, {99, 49, 0}},
                      ClipCase{"acrossBoth", {-50, 0, 0}, {150, 50, 0}, 1, 1, 1, {0, 12.5f, 0}, {100, 37.5f, 0}},
                      ClipCase{"rightToTop", {110, 10, 0}, {90, -10, 0}, 1, 1, 1, {100, 0, 0}, {100, 0, 0}},
                      ClipCase{"vertical", {20, -10, 0}, {20, 80, 0}, 1, 1, 1, {20, 0, 0}, {20, 50, 0}},
                      // Within x and y but missing the box past a corner.
                      ClipCase{"pastCorner", {90, -20, 0}, {130, 20, 0}, 0, 1, 1, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClipSegmentZTest, SegmentsWhollyBeforeOrBeyondAreRefusedAndOthersMovedOntoThePlanes) {
  const Vec3 lo{0, 0, 0.5f}, hi{100, 50, 1.0f};
  qTwoDSetClipRect(&lo, &hi);
  Vec3 a{0, 0, 0.1f}, b{10, 10, 0.4f};
  EXPECT_EQ(qTwoDClipSegmentZ(&a, &b), 0);
  a = {0, 0, 2}, b = {10, 10, 3};
  EXPECT_EQ(qTwoDClipSegmentZ(&a, &b), 0);
  // z goes from 0 to 2, so the near plane 0.5 is a quarter of the way, (2.5, 5), and the far plane
  // 1.0 is half of it, at x 5.
  a = {0, 0, 0}, b = {10, 20, 2};
  EXPECT_EQ(qTwoDClipSegmentZ(&a, &b), 1);
  EXPECT_FLOAT_EQ(a.z, 0.5f);
  EXPECT_FLOAT_EQ(a.x, 2.5f);
  EXPECT_FLOAT_EQ(a.y, 5.0f);
  EXPECT_FLOAT_EQ(b.z, 1.0f);
  EXPECT_FLOAT_EQ(b.x, 5.0f);
}

// ---- Flash image ----

class FlashImageTest : public PrimitivesTest {
 protected:
  TestImage a = TestImage::make16(2, 2), b = TestImage::make16(2, 2);
};

TEST_F(FlashImageTest, AnImageSwapShowsTheSecondImageEachHalfPeriodAndStopShowsTheFirst) {
  CTwoDFlashImage f;
  f.SetImage(&a.image);
  f.StartImageSwap(&b.image, 1.0f);
  EXPECT_EQ(f.half_period, 0.5f);
  // Time runs 0.25, 0.5, 0.625, 0.875, 1.125, 1.625 s; the second image shows after 0.5 up to 1.0
  // and again after 1.5. The steps are binary fractions, so the sums are exact and the edge at 0.5
  // is really met.
  struct Step {
    float dt;
    QImgImage* shown;
  } steps[] = {{0.25f, &a.image}, {0.25f, &a.image},  // at exactly 0.5 s the timer is 0, not yet below
               {0.125f, &b.image}, {0.25f, &b.image}, {0.25f, &a.image}, {0.5f, &b.image}};
  for (const Step& s : steps) {
    f.Update(s.dt);
    EXPECT_EQ(f.image, s.shown) << f.flash_timer;
  }
  // A second start while swapping changes nothing.
  f.StartImageSwap(&a.image, 4.0f);
  // Had the second start been taken, this would be 2.0.
  EXPECT_EQ(f.half_period, 0.5f);
  f.StopFlash();
  EXPECT_EQ(f.image, &a.image);
  EXPECT_EQ(f.mode, CTwoDFlashImage::kModeNone);
  EXPECT_EQ(f.flashing, 0);
}

TEST_F(FlashImageTest, ABlinkDrawsOnlyInItsOnPhaseAndAHiddenImageIsNotEvenErased) {
  a.pixels.assign(4, 0x07E0);
  CTwoDFlashImage f;
  f.SetImage(&a.image);
  f.SetPosition(1, 1);
  f.StartBlink(0.2f);
  f.Update(0.05f);
  EXPECT_EQ(target.at(1, 1), 0x07E0);
  // Update draws by itself. The pixel is blanked by hand, so that if it is green later the image
  // must have been drawn again.
  target.at(1, 1) = 0;
  f.Update(0.1f);  // timer below 0: the off phase
  EXPECT_EQ(f.phase, -1);
  EXPECT_EQ(target.at(1, 1), 0);
  f.Update(0.1f);
  EXPECT_EQ(f.phase, 1);
  EXPECT_EQ(target.at(1, 1), 0x07E0);
  // A frame longer than two half periods restarts the timer at a half period.
  f.Update(5.0f);
  EXPECT_FLOAT_EQ(f.flash_timer, 0.1f);
  // Not flashing it draws every update, but not while hidden.
  f.StopFlash();
  target.at(1, 1) = 0;
  f.Show(0);
  f.Update(0.01f);
  EXPECT_EQ(target.at(1, 1), 0);
  f.Show(1);
  f.Update(0.01f);
  EXPECT_EQ(target.at(1, 1), 0x07E0);
}

// ---- Offscreen group ----

TEST_F(PrimitivesTest, AnOffscreenGroupDrawsItsChildrenIntoItsImageAndGivesTheTargetBack) {
  TestImage picture = TestImage::make16(16, 12);
  CTwoDOffscreenGroup group;
  group.active = 1;
  group.image = &picture.image;
  CTwoDCircle dot(8, 6, 3, 0x07E0);
  group.Add(&dot);
  // With this set, Update redraws only a dirty group and clears the mark once it has drawn. The
  // first Update already finds the group dirty, without a MarkDirty from the test.
  group.redraw_when_dirty = 1;
  group.Update(0.1f);
  EXPECT_EQ(picture.pixels[6 * 16 + 8], 0x07E0);
  EXPECT_EQ(lit(), 0);  // nothing reached the screen's target
  EXPECT_EQ(group.dirty, 0);
  // Clean, it does not redraw; marked dirty, it does.
  picture.pixels.assign(picture.pixels.size(), 0);
  group.Update(0.1f);
  EXPECT_EQ(picture.pixels[6 * 16 + 8], 0);
  group.MarkDirty();
  group.Update(0.1f);
  EXPECT_EQ(picture.pixels[6 * 16 + 8], 0x07E0);
  // Drawing goes on into the screen's target as before.
  CTwoDCircle after(20, 20, 2, 0xFFFF);
  after.Render();
  EXPECT_EQ(target.at(20, 20), 0xFFFF);

  // 8-bit pixels cannot take 16-bit draws: nothing is drawn.
  TestImage indexed = TestImage::makePalette(16, 12);
  group.image = &indexed.image;
  // Turned off so that a clean group cannot be the reason why nothing is drawn; only the pixel
  // format is left to stop it.
  group.redraw_when_dirty = 0;
  group.Update(0.1f);
  for (uint8_t i : indexed.indices) ASSERT_EQ(i, 0);
  group.Remove(&dot);
}

// ---- Timed draw list ----

class DrawListTest : public PrimitivesTest {
 protected:
  void TearDown() override {
    while (TwoDDrawItem* i = TwoDDrawItem::Head()) TwoDDrawItem::Remove(i);
    // The frame time is a global that the list's timers count down by, so it must not carry over
    // into the next test.
    qutl_frame_time = 0;
  }
  // Only builds the record; the caller lists it with Add. A record meant to stay has its flags
  // cleared afterwards, since this one is always timed.
  static TwoDDrawItem pixel(int x, int y, float seconds) {
    TwoDDrawItem item;
    item.kind = QTWOD_ITEM_PIXEL;
    item.x = x;
    item.y = y;
    item.colour = 0xFFFF;
    item.flags = QTWOD_TIMED;
    item.timer = seconds;
    return item;
  }
};

TEST_F(DrawListTest, ATimedRecordIsDrawnEveryFrameUntilItsTimeIsUpThenExpiresAndLeaves) {
  TwoDDrawItem item = pixel(3, 3, 0.5f);
  TwoDDrawItem lasting = pixel(4, 4, 0);
  lasting.flags = 0;
  ASSERT_EQ(TwoDDrawItem::Add(&item), 1);
  EXPECT_EQ(TwoDDrawItem::Add(&item), 0);  // already listed
  TwoDDrawItem::Add(&lasting);
  EXPECT_EQ(TwoDDrawItem::Count(), 2);
  // The four frames begin with 0.5, 0.375, 0.25 and 0.125 s left. The last of them still draws,
  // then brings the timer to exactly 0, which expires the record and takes it off the list.
  qutl_frame_time = 0.125f;
  for (int frame = 0; frame < 4; ++frame) {
    target.at(3, 3) = 0;
    DrawTwoDItems();
    EXPECT_EQ(target.at(3, 3), 0xFFFF) << frame;
  }
  EXPECT_EQ(item.kind, QTWOD_ITEM_EXPIRED);
  EXPECT_EQ(TwoDDrawItem::Count(), 1);
  EXPECT_EQ(TwoDDrawItem::Head(), &lasting);
  target.at(3, 3) = 0;
  DrawTwoDItems();
  EXPECT_EQ(target.at(3, 3), 0);
  EXPECT_EQ(target.at(4, 4), 0xFFFF);
}

TEST_F(DrawListTest, ARecordWhoseTimeIsAlreadyUpIsNeverDrawnAndNeverKept) {
  // The first two have no time left when their first frame comes. The third has a full second, so
  // its expired kind alone must keep it from being drawn.
  TwoDDrawItem negative = pixel(1, 1, -0.5f), zero = pixel(2, 1, 0), again = pixel(3, 1, 1);
  again.kind = QTWOD_ITEM_EXPIRED;  // its creator listed it anew without a kind
  for (TwoDDrawItem* i : {&negative, &zero, &again}) TwoDDrawItem::Add(i);
  qutl_frame_time = 0.01f;
  DrawTwoDItems();
  EXPECT_EQ(lit(), 0);
  EXPECT_EQ(TwoDDrawItem::Count(), 0);
  EXPECT_EQ(negative.kind, QTWOD_ITEM_EXPIRED);
}

TEST_F(DrawListTest, RemoveFixesHeadAndTailAndARedrawOnDirtyRecordDrawsOncePerPage) {
  TwoDDrawItem a = pixel(1, 1, 0), b = pixel(2, 1, 0), c = pixel(3, 1, 0);
  for (TwoDDrawItem* i : {&a, &b, &c}) {
    i->flags = 0;
    TwoDDrawItem::Add(i);
  }
  // Remove gives the number of records left, 2 of 3 here, and 0 for a record that is not listed.
  EXPECT_EQ(TwoDDrawItem::Remove(&c), 2);
  EXPECT_EQ(TwoDDrawItem::Remove(&c), 0);
  EXPECT_EQ(TwoDDrawItem::Remove(&a), 1);
  EXPECT_EQ(TwoDDrawItem::Head(), &b);
  TwoDDrawItem::Add(&a);  // after b: the tail was fixed
  EXPECT_EQ(b.next, &a);
  EXPECT_EQ(a.next, nullptr);
  TwoDDrawItem::Remove(&a);
  TwoDDrawItem::Remove(&b);

  a.flags = QTWOD_REDRAW_ON_DIRTY;
  TwoDDrawItem::Add(&a);
  EXPECT_EQ(a.flags & (QTWOD_DIRTY_A | QTWOD_DIRTY_B), QTWOD_DIRTY_A | QTWOD_DIRTY_B);
  int drawn = 0;
  // Add set both dirty flags, one for each page. Each draw uses one up, so two of the four frames
  // draw and the rest leave the pixel blank.
  for (int frame = 0; frame < 4; ++frame) {
    target.at(1, 1) = 0;
    DrawTwoDItems();
    drawn += target.at(1, 1) != 0;
  }
  EXPECT_EQ(drawn, 2);
}

TEST_F(DrawListTest, EachKindDrawsWithItsPrimitiveAndEmptyOrMissingPayloadsDrawNothing) {
  TwoDDrawItem line;
  line.kind = QTWOD_ITEM_LINE;
  line.x = 0, line.y = 0, line.end_x = 9, line.end_y = 0, line.colour = 0xFFFF;
  DrawTwoDItem(&line);
  EXPECT_EQ(lit(), 10);

  // The box ends at x 4, so the clipped copy of the line adds 5 pixels, x 0..4, to the 10 already
  // lit.
  const Vec3 lo{0, 0, 0}, hi{4, 31, 1};
  qTwoDSetClipRect(&lo, &hi);
  TwoDDrawItem clipped = line;
  clipped.kind = QTWOD_ITEM_CLIPPED_LINE;
  clipped.y = clipped.end_y = 2;
  DrawTwoDItem(&clipped);
  EXPECT_EQ(lit(), 15);

  TwoDDrawItem poly;
  poly.kind = QTWOD_ITEM_POLYLINE;
  poly.polyline[0] = {0, 10};
  poly.polyline[1] = {20, 10};
  poly.point_count = 99;  // more than a record holds: the 21 it has, the rest zero
  poly.colour = 0xF800;
  const QVidRect clip{0, 0, 47, 31};
  poly.clip_rect = &clip;
  DrawTwoDItem(&poly);
  EXPECT_EQ(target.at(20, 10), 0xF800);

  TwoDDrawItem nothing[3];
  nothing[0].kind = QTWOD_ITEM_IMAGE;
  nothing[1].kind = QTWOD_ITEM_TEXT;
  nothing[2].kind = QTWOD_ITEM_TEXT_POINTER;
  // The target already holds the lines above, so the whole picture is compared and not a count,
  // which would miss a pixel that only changed colour.
  const std::vector<uint16_t> before = target.copy();
  for (const TwoDDrawItem& i : nothing) DrawTwoDItem(&i);
  EXPECT_EQ(target.copy(), before);
  EXPECT_TRUE(target.guardsIntact());
}

// ---- Golden images ----

TEST_F(PrimitivesTest, GoldenLinesCirclePolygonAndPolyline) {
  CTwoDLine solid(1, 1, 46, 12, 0xFFFF);
  CTwoDLine dashed(1, 30, 46, 20, 0x07E0);
  dashed.dashes = 4;
  CTwoDCircle circle(12, 16, 7, 0xF800);
  CTwoDPolygon polygon;
  polygon.colour = 0x001F;
  const float pts[][2] = {{26, 14}, {44, 18}, {38, 29}, {24, 26}};
  for (int i = 0; i < 4; ++i) polygon.SetPoint(i, pts[i][0], pts[i][1]);
  CTwoDPolyline poly;
  poly.colour = 0xFFE0;
  const int ppts[][2] = {{2, 4}, {20, 4}, {20, 10}, {8, 10}};
  for (int i = 0; i < 4; ++i) poly.SetPoint(i, ppts[i][0], ppts[i][1]);
  // The order is part of the golden image, as later elements cover earlier ones. The solid line
  // crosses the polyline's upright at x 20 near y 6, and the polyline, drawn last, keeps that
  // pixel.
  for (CTwoDElement* e : std::vector<CTwoDElement*>{&polygon, &circle, &solid, &dashed, &poly}) e->Render();
  EXPECT_TRUE(target.guardsIntact());
  goldenExpect(std::string(KELVO_GOLDEN_DIR) + "/primitives_565.txt",
               goldenDump(kW, kH, [&](int x, int y) { return target.at(x, y); }));
}

}  // namespace
