// The 2D primitives: the pixels of lines, dashes, circles and fills, clipped
// lines and what clipping to the target leaves unchanged, clip polygons in
// the span buffer, light points, the colour hysteresis, and random
// primitives with wild coordinates that must stay inside the target.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "qError/qError.h"
#include "qRender/qRndrDisc.h"
#include "qUtil/qUtlRandom.h"
#include "render_fixture.h"

namespace {

using Points = std::set<std::pair<int, int>>;

constexpr uint16_t kInk = 0xFFFF;

class TwoDTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    use(32, 24);
  }
  // Replaces the target, so whatever was drawn on the old one is gone and must be collected first.
  // The padding lengthens the rows beyond the visible width; with 0, one row runs straight into
  // the next.
  void use(int w, int h, int pad = 2) {
    target = TestTarget(w, h, pad);
    target.select();
    qRndrSelectSpans();  // the 2D entries come with a 16-bit target
  }
  // The pixels that differ from the blank target.
  Points inked() {
    Points out;
    for (int y = 0; y < target.height(); ++y)
      for (int x = 0; x < target.width(); ++x)
        if (target.at(x, y) != 0) out.insert({x, y});
    return out;
  }
  TestTarget target{32, 24, 2};
};

// ---- The examples, as one table of pixels ----

struct PixelCase {
  const char* name;
  // A callable rather than a finished result: the table is built during static initialisation,
  // before a target has been selected, so the drawing has to wait until the test runs it.
  std::function<void()> draw;
  Points want;
};

Points row(int y, int from, int to) {
  Points p;
  for (int x = from; x <= to; ++x) p.insert({x, y});
  return p;
}

Points rows(int y0, int y1, int from, int to) {
  Points p;
  for (int y = y0; y <= y1; ++y) p.merge(row(y, from, to));
  return p;
}

Points dashes() {
  Points p;
  // Runs of 11 pixels take turns, starting with an inked one: 0..10, 22..32, 44..54, 66..76 and
  // 88..98 are drawn. Pixel 99 falls in run 9, an odd one, and stays blank.
  for (int x = 0; x < 100; ++x)
    if ((x / 11) % 2 == 0) p.insert({x, 3});
  return p;
}

// The expected pixels never come from the drawing code. Lines include both end points, while
// polygon fills stop short of their right and bottom edges, so a change in either rule shows up
// here.
const PixelCase kPixelCases[] = {
    {"ShallowLine", [] { qRndrLine(0, 0, 3, 1, kInk); }, {{0, 0}, {1, 0}, {2, 0}, {3, 1}}},
    {"DiagonalStepsAlongY", [] { qRndrLine(0, 0, 2, 2, kInk); }, {{0, 0}, {1, 1}, {2, 2}}},
    {"SteepLine", [] { qRndrLine(5, 1, 6, 5, kInk); }, {{5, 1}, {5, 2}, {5, 3}, {6, 4}, {6, 5}}},
    {"OnePointLine", [] { qRndrLine(7, 7, 7, 7, kInk); }, {{7, 7}}},
    {"TenDashesOfAHundredPixels", [] { qRndrDashedLine(0, 3, 99, 3, kInk, 10); }, dashes()},
    {"NoDashesIsSolid", [] { qRndrDashedLine(0, 3, 9, 3, kInk, 0); }, row(3, 0, 9)},
    {"CircleOfRadiusOne", [] { qRndrCircle(5, 5, 1, kInk, 0); }, {{4, 5}, {6, 5}, {5, 4}, {5, 6}}},
    {"CircleOfRadiusZero", [] { qRndrCircle(5, 5, 0, kInk, 0); }, {}},
    {"CircleOfRadiusTwo", [] { qRndrCircle(5, 5, 2, kInk, 0); },
     {{3, 5}, {7, 5}, {5, 3}, {5, 7}, {3, 4}, {3, 6}, {7, 4}, {7, 6}, {4, 3}, {6, 3}, {4, 7}, {6, 7}}},
    {"DiscOfRadiusZero", [] { qRndrFillCircle(5, 5, 0, kInk, 0); }, {}},
    {"DiscOfRadiusOne", [] { qRndrFillCircle(5, 5, 1, kInk, 0); }, {{4, 5}, {5, 5}, {6, 5}, {5, 4}, {5, 6}}},
    {"DiscOfRadiusTwo",
     [] { qRndrFillCircle(5, 5, 2, kInk, 0); },
     [] {
       Points p = rows(4, 6, 3, 7);
       p.merge(row(3, 4, 6));
       p.merge(row(7, 4, 6));
       return p;
     }()},
    {"FillLeavesTheLastPixelOfEachRow",
     [] {
       // x runs from 0.5 to 4.5 and y from 1.5 to 3.5, yet only columns 0 to 2 of rows 1 and 2 are
       // expected: four units of width give three pixels, and row 3 is not started.
       Vec3 v[4] = {{0.5f, 1.5f, 0}, {4.5f, 1.5f, 0}, {4.5f, 3.5f, 0}, {0.5f, 3.5f, 0}};
       qRndrFillPolygon2D(v, 4, kInk);
     },
     rows(1, 2, 0, 2)},
    {"FillDropsRepeatedVertices",
     [] {
       Vec3 v[7] = {{2, 2, 0}, {2, 2, 0}, {6, 2, 0}, {6, 5, 0}, {6, 5, 0}, {2, 5, 0}, {2, 2, 0}};
       qRndrFillPolygon2D(v, 7, kInk);
     },
     rows(2, 4, 2, 4)},
    {"FillOfTwoDistinctVertices",
     [] {
       Vec3 v[3] = {{2, 2, 0}, {2, 2, 0}, {8, 8, 0}};
       qRndrFillPolygon2D(v, 3, kInk);
     },
     {}},
    {"PolylineLeftOfItsRectangle",
     [] {
       // The count passed below is of segments, not points, so two points make 1. Both x values, 0
       // and 1, lie left of the rectangle's edge at 2.
       QRndrPoint p[2] = {{0, 4}, {1, 9}};
       QVidRect r{2, 2, 10, 10};
       qRndrPolyline(p, 1, &r, kInk);
     },
     {}},
    {"PolylineCutAtTheEdges",
     [] {
       // The first segment runs along y = 5 and is cut to columns 2 to 10, right edge included.
       // The second lies at x = 15, beyond the rectangle, and adds nothing.
       QRndrPoint p[3] = {{0, 5}, {15, 5}, {15, 20}};
       QVidRect r{2, 2, 10, 10};
       qRndrPolyline(p, 2, &r, kInk);
     },
     row(5, 2, 10)},
    {"PolylineCutOnBothAxes",
     [] {
       // On the diagonal the tighter limit wins at each end: top 3 comes after left 2, and bottom
       // 8 before right 10, which leaves (3, 3) to (8, 8).
       QRndrPoint p[2] = {{0, 0}, {12, 12}};
       QVidRect r{2, 3, 10, 8};
       qRndrPolyline(p, 1, &r, kInk);
     },
     {{3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}}},
};

class PixelCaseTest : public TwoDTest, public ::testing::WithParamInterface<PixelCase> {};

TEST_P(PixelCaseTest, DrawsExactlyThesePixels) {
  use(128, 16);
  GetParam().draw();
  EXPECT_EQ(inked(), GetParam().want);
  EXPECT_TRUE(target.guardsIntact());
}

INSTANTIATE_TEST_SUITE_P(Examples, PixelCaseTest, ::testing::ValuesIn(kPixelCases),
                         [](const testing::TestParamInfo<PixelCase>& info) { return std::string(info.param.name); });

// ---- Clipping to the target changes nothing that is visible ----

// The primitive drawn into a large target, shifted by (ox, oy), and cropped
// to the small one must give the same pixels as drawing it into the small
// one: the closed-form skips of lines and circles start where a walk from
// the first end would be.
TEST_F(TwoDTest, APrimitiveCutByTheTargetKeepsThePixelsOfTheWholeOne) {
  // Coordinates run from -200 to 239, so shifted by 300 they lie from 100 to 539, inside the large
  // target. A circle may still be cut by its border, but not in the window read back from 300 on.
  constexpr int kSmallW = 40, kSmallH = 30, kOff = 300, kBig = 640;
  qUtlSRand(7);
  auto coord = [] { return qUtlRand() % 440 - 200; };
  for (int i = 0; i < 300; ++i) {
    // Declarators are initialised left to right, so the seed fixes which value goes to which name.
    // The values are kept because both draws below must use the same ones.
    int a = coord(), b = coord(), c = coord(), d = coord();
    int dashes = qUtlRand() % 12, radius = qUtlRand() % 250;
    int kind = i % 3;
    auto draw = [&](int o) {
      if (kind == 0) qRndrLine(a + o, b + o, c + o, d + o, kInk);
      else if (kind == 1) qRndrDashedLine(a + o, b + o, c + o, d + o, kInk, dashes);
      else qRndrCircle(a + o, b + o, radius, kInk, 0);
    };
    use(kBig, kBig, 0);
    draw(kOff);
    Points whole;
    for (int y = 0; y < kSmallH; ++y)
      for (int x = 0; x < kSmallW; ++x)
        if (target.at(x + kOff, y + kOff)) whole.insert({x, y});
    use(kSmallW, kSmallH);
    draw(0);
    ASSERT_EQ(inked(), whole) << "case " << i << " kind " << kind;
    ASSERT_TRUE(target.guardsIntact());
  }
}

// The disc holds its outline and, row by row, nothing outside it; cut by
// the target it keeps the pixels of the whole one, and a radius far beyond
// the target fills what the target shows of it.
TEST_F(TwoDTest, ADiscFillsExactlyBetweenItsOutlinesEndsOnEveryRow) {
  constexpr int kW = 64, kH = 48;
  for (int radius : {1, 3, 7, 12, 20}) {  // whole inside the target
    SCOPED_TRACE(radius);
    use(kW, kH, 0);
    qRndrCircle(32, 24, radius, kInk, 0);
    Points outline = inked();
    use(kW, kH, 0);
    qRndrFillCircle(32, 24, radius, kInk, 0);
    Points disc = inked();
    Points want;
    for (int y = 0; y < kH; ++y) {
      // The empty range of a row that the outline does not touch: from = 64 and to = -1 keep the
      // loop below from inserting anything.
      int from = kW, to = -1;
      for (const auto& pt : outline)
        if (pt.second == y) {
          from = std::min(from, pt.first);
          to = std::max(to, pt.first);
        }
      for (int x = from; x <= to; ++x) want.insert({x, y});
    }
    EXPECT_EQ(disc, want);
    // Cut by the target's corner: the same pixels as the part of the whole.
    use(kW, kH, 0);
    // The centre moves from (32, 24) to (4, 3), that is by -28 and -21. The whole disc shifted by
    // the same amounts, without its negative coordinates, is what must remain; even radius 20
    // stays clear of the right and bottom edges.
    qRndrFillCircle(4, 3, radius, kInk, 0);
    Points cut = inked();
    Points shifted;
    for (const auto& pt : disc)
      if (pt.first - 28 >= 0 && pt.second - 21 >= 0) shifted.insert({pt.first - 28, pt.second - 21});
    EXPECT_EQ(cut, shifted);
    EXPECT_TRUE(target.guardsIntact());
  }
  use(kW, kH, 0);
  // The radius squared is 2 to the 58th, far beyond 32 bits. The target lies wholly inside this
  // disc and must come out full.
  qRndrFillCircle(10, 10, 1 << 29, kInk, 0);
  EXPECT_EQ(inked(), rows(0, kH - 1, 0, kW - 1));
  EXPECT_TRUE(target.guardsIntact());
}

// ---- Clip polygons ----

class ClipPolygonTest : public TwoDTest {
 protected:
  void SetUp() override {
    TwoDTest::SetUp();
    // The span buffer gets 24 rows to match the target. Opening it also empties the list of clip
    // polygons, so no test inherits them from another.
    qRndrHseOpen(24);
  }
  // An opaque quad over x 0..32, y 0..24 at depth w: the pixels it shows.
  Points drawQuad(float w) {
    use(32, 24);
    QRndrScreenVertex v[4] = {{0, 0, w}, {32, 0, w}, {32, 24, w}, {0, 24, w}};
    qRndrRasterFlat(v, v, 4, kInk);
    return inked();
  }
};

TEST_F(ClipPolygonTest, AtMostSevenAreKeptWithAtMostEightVerticesEach) {
  Vec3 v[10];
  for (int i = 0; i < 10; ++i) v[i] = Vec3{static_cast<float>(i), static_cast<float>(i * i), 0.5f};
  for (int i = 1; i <= 7; ++i) EXPECT_EQ(qRndrAddClipPolygon(v, 10), i);
  EXPECT_EQ(qRndrAddClipPolygon(v, 3), 7);
  EXPECT_EQ(qRndrState.clip_polygon_count, 7);
  EXPECT_EQ(qRndrState.clip_polygons[0].count, 8);
  EXPECT_EQ(qRndrState.clip_polygons[0].v[7].y, 49.0f);
  qRndrClearClipPolygons();
  EXPECT_EQ(qRndrAddClipPolygon(v, 3), 1);
  qRndrHseOpen(24);
  EXPECT_EQ(qRndrState.clip_polygon_count, 0);
}

TEST_F(ClipPolygonTest, EveryResetHidesWhatLiesBehindTheClipPolygons) {
  // Eight columns by six rows, 48 of the 768 pixels, at depth 0.5. A larger w is nearer, so a quad
  // at 0.25 is hidden in the window and one at 0.75 covers it.
  Vec3 window[4] = {{4, 2, 0.5f}, {12, 2, 0.5f}, {12, 8, 0.5f}, {4, 8, 0.5f}};
  qRndrAddClipPolygon(window, 4);
  qRndrHseReset();
  Points behind = drawQuad(0.25f);
  // Columns 4 .. 11 of rows 2 .. 7 stay clear.
  EXPECT_EQ(behind.size(), 32u * 24u - 8u * 6u);
  EXPECT_FALSE(behind.count({4, 2}));
  EXPECT_FALSE(behind.count({11, 7}));
  EXPECT_TRUE(behind.count({12, 7}));
  EXPECT_TRUE(behind.count({4, 8}));
  // A nearer polygon still covers it; after a reset the window is back.
  qRndrHseReset();
  EXPECT_EQ(drawQuad(0.75f).size(), 32u * 24u);
  qRndrHseReset();
  EXPECT_EQ(drawQuad(0.25f), behind);
}

TEST_F(ClipPolygonTest, WildClipPolygonsStayWithinTheSpanBuffer) {
  Vec3 wild[4] = {{-1e9f, -1e9f, 0.5f}, {1e9f, -1e9f, 0.5f}, {1e9f, 1e9f, 0.5f}, {-1e9f, 1e9f, 0.5f}};
  qRndrAddClipPolygon(wild, 4);
  qRndrHseReset();
  EXPECT_TRUE(drawQuad(0.25f).empty());
}

// ---- Light points ----

TEST_F(TwoDTest, ALightPointIsDrawnOnlyStrictlyInsideTheClip) {
  // The position is truncated, so (3.5, 4.9) lands on (3, 4). Without a light record the point is
  // not faded.
  QRndrLightPoint p{3.5f, 4.9f, 0.5f, 0x1234, nullptr};
  qRndrDrawLightPoint(&p, 0, 1.0f);
  EXPECT_EQ(inked(), (Points{{3, 4}}));
  // Without padding, column 32 of row 3 is the same memory as column 0 of row 4, so a point let
  // through one past the right edge would show in inked().
  use(32, 24, 0);
  for (QRndrLightPoint edge : {QRndrLightPoint{32.0f, 3.0f, 0.5f, 0x1234, nullptr},
                               QRndrLightPoint{3.0f, 24.0f, 0.5f, 0x1234, nullptr},
                               QRndrLightPoint{-0.5f + -1.0f, 3.0f, 0.5f, 0x1234, nullptr},
                               QRndrLightPoint{1e30f, NAN, 0.5f, 0x1234, nullptr}})
    qRndrDrawLightPoint(&edge, 0, 1.0f);
  EXPECT_TRUE(inked().empty());
  EXPECT_TRUE(target.guardsIntact());
  // Pixel-doubled: the position scales, the offset follows.
  QRndrLightPoint half{5.0f, 3.0f, 0.5f, 0x1234, nullptr};
  // The scale comes before the offset, which applies to y: 5 * 2 = 10 and 3 * 2 + 1 = 7. Adding
  // the offset first would give 8.
  qRndrDrawLightPoint(&half, 1, 2.0f);
  EXPECT_EQ(inked(), (Points{{10, 7}}));
}

TEST_F(TwoDTest, ALightPointFadesBetweenItsLightsNearAndFarDistances) {
  const QRndrFlareRecord light{1, 10.0f, 20.0f};
  const uint16_t under = 0x4208;
  struct Case {
    float depth;
    int alpha;  // -1 not drawn, 256 written
  };
  // Distance 1 / depth; 255 at the near distance down to 0 at the far one.
  const Case cases[] = {{0.0f, -1}, {1.0f / 20.0f, -1}, {1.0f / 30.0f, -1}, {1.0f / 10.0f, 256},
                        {1.0f / 5.0f, 256}, {1.0f / 15.0f, 127}, {1.0f / 19.9f, -1}};
  // At distance 15 the alpha is 255 * (20 - 15) / (20 - 10) = 127.5, cut to 127. At 19.9 it is
  // about 2, too faint to be blended, so the pixel stays as it was.
  for (const Case& c : cases) {
    use(8, 8);
    target.at(2, 2) = under;
    QRndrLightPoint p{2.0f, 2.0f, c.depth, 0xFFFF, &light};
    qRndrDrawLightPoint(&p, 0, 1.0f);
    uint16_t want = c.alpha < 0 ? under : c.alpha == 256 ? 0xFFFF : referenceBlend(0xFFFF, under, c.alpha, false);
    EXPECT_EQ(target.at(2, 2), want) << c.depth;
  }
}

TEST_F(TwoDTest, APendingTintColoursTheLightPoints) {
  // The effects get a small buffer of their own while the points are drawn into the fixture's
  // target, so the tint can show there only through the colour of the points.
  uint16_t buffer[4] = {};
  qRndrSetEffectTarget(buffer, 2, 2, 4);
  QRndrLightPoint p{1.0f, 1.0f, 0.5f, 0xFFFF, nullptr};
  qRndrSetTint(0x0000, nullptr, 0.5);
  qRndrDrawLightPoint(&p, 0, 1.0f);
  // Half strength is 0.5 * 255 = 127.5, cut to 127, and the tint is blended over the point's
  // white, not over the pixel beneath.
  EXPECT_EQ(target.at(1, 1), referenceBlend(0x0000, 0xFFFF, 127, false));
  qRndrSetTint(0x001F, nullptr, 1.0);
  qRndrDrawLightPoint(&p, 0, 1.0f);
  EXPECT_EQ(target.at(1, 1), 0x001F);
  qRndrSetTint(0x001F, nullptr, 0.01);  // a = 2: the point's own colour
  qRndrDrawLightPoint(&p, 0, 1.0f);
  EXPECT_EQ(target.at(1, 1), 0xFFFF);
  qRndrEffectsReset();
}

// ---- Colour state ----

TEST_F(TwoDTest, AColourMovesOnlyByAHundredthOrMore) {
  Vec3 grey{0.04f, 0.04f, 0.04f};
  qRndrSetFogColor(&grey);
  const QRndrColorRamp before = qRndrState.fog;
  Vec3 close{0.041f, 0.04f, 0.04f};
  qRndrSetFogColor(&close);
  EXPECT_EQ(qRndrState.fog.r, before.r);
  Vec3 moved{0.06f, 0.04f, 0.04f};
  qRndrSetFogColor(&moved);
  EXPECT_EQ(qRndrState.fog.r, 0.06f);
  // Clamped in place, and packed for the screen.
  Vec3 wild{-3.0f, 7.0f, NAN};
  qRndrSetLightColor(&wild);
  // The caller's own vector is clamped, not just the stored copy. Below 0 becomes 0, above 1
  // becomes 1 and NaN becomes 0, which packs to pure green in 565.
  EXPECT_EQ(wild.x, 0.0f);
  EXPECT_EQ(wild.y, 1.0f);
  EXPECT_EQ(wild.z, 0.0f);
  EXPECT_EQ(qRndrState.light.packed, 0x07E0);
  // The blend colour follows only a change of a hundredth too.
  qRndrUseLightColor();
  EXPECT_EQ(qRndrState.blend.packed, 0x07E0);
  Vec3 near_green{0.005f, 1.0f, 0.005f};
  qRndrSetPolygonLightColor(&near_green);
  qRndrUsePolygonLightColor();
  EXPECT_EQ(qRndrState.blend.r, 0.0f);
  qRndrUseFogColor();
  EXPECT_EQ(qRndrState.blend.packed, qRndrState.fog.packed);
}

TEST_F(TwoDTest, BlendingAPixelTowardADarkerColourBorrowsFromNoChannel) {
  for (bool f555 : {false, true}) {
    start(f555);
    Vec3 dark{0.0f, 0.0f, 0.0f};
    qRndrSetLightColor(&dark);
    qRndrUseLightColor();
    // Black is below 9, 10 and 11, so the difference is negative in each channel; taken on one
    // packed word it could borrow from the neighbouring channel.
    const uint16_t pixel = joinPixel(Channels{{9, 10, 11}}, f555);
    for (int amount : {0, 1, 100, 128, 255, 256}) {
      uint16_t p = pixel;
      qRndrBlendPixel(&p, amount);
      EXPECT_EQ(p, referenceBlend(0, pixel, amount, f555)) << f555 << " " << amount;
    }
  }
}

// ---- Faults ----

TEST_F(TwoDTest, A2DPolygonOfMoreThan64VerticesIsRefusedWithAReport) {
  // One vertex over the limit. The points lie on a circle of radius 10 around (16, 12), inside the
  // target, so only the count can be the cause of the refusal.
  std::vector<Vec3> v(65);
  for (int i = 0; i < 65; ++i) {
    float a = static_cast<float>(i) * 6.2831853f / 65.0f;
    v[i] = Vec3{16 + 10 * std::cos(a), 12 + 10 * std::sin(a), 0};
  }
  int reports = qErrReportCount();
  qRndrFillPolygon2D(v.data(), 65, kInk);
  EXPECT_EQ(qErrReportCount(), reports + 1);
  EXPECT_TRUE(inked().empty());
  qRndrFillPolygon2D(v.data(), 64, kInk);
  EXPECT_FALSE(inked().empty());
}

TEST_F(TwoDTest, RandomPrimitivesWithWildCoordinatesStayInsideTheTarget) {
  // Near INT_MIN and INT_MAX a plain difference of two coordinates overflows, 65536 no longer fits
  // 16 bits, and 31 to 33 sit at the target's right edge.
  const int wild[] = {INT_MIN, INT_MIN + 1, -2000000000, -65536, -33, -1, 0, 1, 5, 31, 32, 33, 1000, 65536,
                      1 << 30, INT_MAX - 1, INT_MAX};
  const int n = sizeof wild / sizeof wild[0];
  // One draw in three is near the target, from -20 to 59, so that some primitives are really drawn
  // rather than rejected outright.
  auto pick = [&] { return qUtlRand() % 3 == 0 ? qUtlRand() % 80 - 20 : wild[qUtlRand() % n]; };
  auto pickf = [&] { return static_cast<float>(pick()) * (qUtlRand() % 2 ? 1.0f : 0.37f); };
  qUtlSRand(2024);
  // Thick lines draw into the effect target rather than the render target, so both are pointed at
  // the same memory and the guards watch both.
  qRndrSetEffectTarget(target.pixels(), target.width(), target.height(), target.pitch());
  for (int i = 0; i < 3000; ++i) {
    const uint32_t colour = static_cast<uint32_t>(qUtlRand());
    QVidRect r{pick(), pick(), pick(), pick()};
    switch (i % 8) {
      case 0: qRndrLine(pick(), pick(), pick(), pick(), colour); break;
      case 1: qRndrDashedLine(pick(), pick(), pick(), pick(), colour, pick()); break;
      case 2: {
        QRndrPoint p[4] = {{pick(), pick()}, {pick(), pick()}, {pick(), pick()}, {pick(), pick()}};
        qRndrPolyline(p, 3, &r, colour);
        break;
      }
      case 3: qRndrPixel(pick(), pick(), colour); break;
      case 4: qRndrCircle(pick(), pick(), pick(), colour, 0); break;
      case 5: {
        Vec3 v[5];
        for (Vec3& p : v) p = Vec3{pickf(), pickf(), 0.0f};
        qRndrFillPolygon2D(v, 3 + qUtlRand() % 3, colour);
        break;
      }
      case 6: {
        QRndrFlareRecord light{1, pickf(), pickf()};
        QRndrLightPoint p{pickf(), pickf(), pickf(), static_cast<int32_t>(colour), qUtlRand() % 2 ? &light : nullptr};
        qRndrDrawLightPoint(&p, pick(), pickf());
        break;
      }
      case 7: qRndrThickLine(&r, pick(), pick(), pick(), pick(), colour, 1.0f, 0.2f, pick() % 9); break;
    }
    ASSERT_TRUE(target.guardsIntact()) << "step " << i;
  }
  qRndrEffectsReset();
}

}  // namespace
