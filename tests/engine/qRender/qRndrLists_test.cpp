// The polygon lists, light points and lens flares: which polygons are drawn
// at once and which wait, the far-to-near order and its ties, full lists,
// the overwrite list over everything, the cull of hidden light points, the
// flare sources among the first 64 points, the flare fade and its sprites,
// and one scene to golden pixels on each of the software and Direct3D paths.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "qError/qError.h"
#include "qImage/qImage.h"
#include "qImage/qImgTexture.h"
#include "qMath/qMath.h"
#include "qVideo/qVidInternal.h"
#include "render_fixture.h"
#include "test_golden.h"

namespace {

// Reports are echoed so their text can be read back.
const int g_verbose_errors = (setenv("KELVO_ERRORS", "1", 1), 0);

using V = QRndrScreenVertex;
QRndrLists& L = qRndrState.lists;

// A texture entry over an image the test owns: one colour, optionally with
// a mask (transparent texels), prepared as a software texture.
struct Texture {
  TestImage data;
  QImgTextureEntry entry{};
  Texture(int size, uint16_t colour, bool masked) {
    data = TestImage::make16(size, size);
    for (auto& p : data.pixels) p = colour;
    if (masked) data.addMask();
    data.rebind();
    qRndrPrepareTexture(&data.image);
    entry.image = &data.image;
    entry.state = QIMG_TEX_LOADED;
  }
};

std::vector<V> rect(float x0, float y0, float x1, float y1, float w) {
  return {{x0, y0, w}, {x1, y0, w}, {x1, y1, w}, {x0, y1, w}};
}
const QVidUV kUV[3] = {{0, 0}, {1, 0}, {1, 1}};

// The colours a recording blend fill was called with, in order.
std::vector<uint32_t>& blended() {
  static std::vector<uint32_t> c;
  return c;
}
void recordBlend(uint32_t colour, int, int) {
  if (blended().empty() || blended().back() != colour) blended().push_back(colour);
}

class ListTest : public RenderTest {
 protected:
  static constexpr int kW = 64, kH = 48;
  void SetUp() override {
    (void)g_verbose_errors;
    RenderTest::SetUp();
    target.select();
    qRndrSelectSpans();
    qRndrHseOpen(kH);
    qRndrSetAdaptiveCorrection(0, 0, 0.0f);
    qMthSetProjection(0, 0, kW / 2.0f, kH / 2.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    blended().clear();
  }
  int holding(uint16_t colour) {
    int n = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) n += target.at(x, y) == colour;
    return n;
  }
  void flat(const std::vector<V>& v, uint32_t colour, int alpha, int overwrite = 0) {
    qRndrSubmitFlat(v.data(), v.data(), colour, alpha, static_cast<int>(v.size()), overwrite);
  }
  void textured(const std::vector<V>& v, Texture& t, float alpha, int overwrite = 0) {
    qRndrSubmitTextured(v.data(), nullptr, v.data(), kUV, static_cast<int>(v.size()), &t.entry, alpha, overwrite);
  }
  TestTarget target{kW, kH};
};

// ---- Routing and order ----

TEST_F(ListTest, TransparentPolygonsAreDrawnFarthestFirstAndTiesInReverseSubmissionOrder) {
  qRndrState.spans.fill_flat_blend = recordBlend;
  struct Case {
    const char* what;
    std::vector<float> w;  // polygon i has colour i + 1
    std::vector<uint32_t> order;
  } cases[] = {
      {"0.3, 0.1, 0.2", {0.3f, 0.1f, 0.2f}, {2, 3, 1}},
      {"equal w", {0.5f, 0.5f}, {2, 1}},
      {"ties among others", {0.2f, 0.4f, 0.2f, 0.1f}, {4, 3, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    blended().clear();
    for (size_t i = 0; i < c.w.size(); ++i) flat(rect(4, 4, 12, 12, c.w[i]), static_cast<uint32_t>(i + 1), 100);
    EXPECT_TRUE(blended().empty());  // nothing before the flush
    qRndrFlushTransparent();
    EXPECT_EQ(blended(), c.order);
    EXPECT_EQ(L.transparent_count, 0);
  }
}

TEST_F(ListTest, AFlatPolygonOfAlpha255IsDrawnAtOnceAnd254Waits) {
  flat(rect(0, 0, 8, 8, 1), 0x1234, 255);
  EXPECT_EQ(holding(0x1234), 64);
  EXPECT_EQ(L.transparent_count, 0);
  flat(rect(8, 0, 16, 8, 1), 0xF800, 254);
  EXPECT_EQ(L.transparent_count, 1);
  EXPECT_EQ(target.at(10, 4), 0);
  qRndrFlushTransparent();
  EXPECT_EQ(target.at(10, 4), 0xF800);  // 254 copies the colour
}

TEST_F(ListTest, TexturedPolygonsWaitUnlessOpaqueAndWithoutTransparentTexels) {
  Texture plain(8, 0x07E0, false), keyed(8, 0x001F, true);
  struct Case {
    const char* what;
    Texture* texture;
    float alpha;
    bool at_once;
    float stored;
  } cases[] = {
      {"opaque", &plain, 1.0f, true, 0},
      {"translucent: its alpha x 255, truncated", &plain, 0.5f, false, 127.0f},
      {"transparent texels keep the float alpha", &keyed, 1.0f, false, 1.0f},
      {"translucent with transparent texels", &keyed, 0.25f, false, 0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    target = TestTarget(kW, kH);
    target.select();
    qRndrHseReset();
    textured(rect(0, 0, 8, 8, 1), *c.texture, c.alpha);
    EXPECT_EQ(kW * kH - holding(0), c.at_once ? 64 : 0);
    ASSERT_EQ(L.transparent_count, c.at_once ? 0 : 1);
    if (!c.at_once) {
      EXPECT_FLOAT_EQ(L.transparent[0].alpha, c.stored);
    }
    qRndrFlushTransparent();
    EXPECT_EQ(kW * kH - holding(0), 64);
  }
}

TEST_F(ListTest, TexturedPolygonsWithoutATextureAreDroppedRatherThanListedAsFlat) {
  const std::vector<V> r = rect(0, 0, 8, 8, 1);
  const float shades[4] = {0, 0, 0, 0};
  for (int overwrite = 0; overwrite < 2; ++overwrite) {
    qRndrSubmitTextured(r.data(), nullptr, r.data(), kUV, 4, nullptr, 0.5f, overwrite);
    qRndrSubmitTexturedLit(r.data(), nullptr, r.data(), kUV, shades, 0, 4, nullptr, 0, overwrite);
  }
  EXPECT_EQ(L.transparent_count + L.overwrite_count, 0);
  // Nor are polygons the lists cannot hold.
  std::vector<V> many(QRNDR_MAX_POLY_VERTICES + 1, V{1, 1, 1});
  qRndrSubmitFlat(many.data(), many.data(), 0x1234, 100, static_cast<int>(many.size()), 0);
  EXPECT_EQ(L.transparent_count, 0);
}

TEST_F(ListTest, TheThreeHundredAndFiftyFirstPolygonOfAListIsReportedAndDropped) {
  for (int overwrite = 0; overwrite < 2; ++overwrite) {
    for (int i = 0; i < QRNDR_MAX_TRANSPARENT_POLYS; ++i) flat(rect(0, 0, 2, 2, 1), 0x1111, 100, overwrite);
    int reports = qErrReportCount();
    testing::internal::CaptureStderr();
    flat(rect(0, 0, 2, 2, 1), 0x1111, 100, overwrite);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(qErrReportCount(), reports + 1);
    EXPECT_NE(err.find(overwrite ? "Not enough MAX_OVERWRITE_POLYS: need 350" : "Not enough MAX_TRANSPARENT_POLYS: need 350"),
              std::string::npos)
        << err;
    EXPECT_EQ(overwrite ? L.overwrite_count : L.transparent_count, 350);
    qRndrFlushTransparent();
    qRndrFlushOverwrite();
  }
}

TEST_F(ListTest, OverwritePolygonsAreDrawnOverNearerSceneryInSubmissionOrder) {
  Texture plain(8, 0x07E0, false), keyed(8, 0x001F, true);
  const std::vector<V> wall = rect(0, 0, 64, 16, 5.0f);  // nearer than anything below
  flat(wall, 0x1111, 255);
  flat(rect(0, 0, 8, 8, 0.1f), 0xF800, 255, 1);
  textured(rect(8, 0, 16, 8, 0.1f), plain, 1.0f, 1);
  textured(rect(16, 0, 24, 8, 0.1f), keyed, 1.0f, 1);
  const float shades[4] = {0, 0, 0, 0};
  qRndrSubmitTexturedLit(rect(24, 0, 32, 8, 0.1f).data(), nullptr, rect(24, 0, 32, 8, 0.1f).data(), kUV, shades, 0, 4,
                         &plain.entry, 0, 1);
  // Two in one place: the later one wins.
  flat(rect(32, 0, 40, 8, 0.1f), 0x0001, 255, 1);
  flat(rect(32, 0, 40, 8, 0.05f), 0x0002, 255, 1);
  EXPECT_EQ(L.overwrite_count, 6);
  EXPECT_EQ(holding(0x1111), 64 * 16);
  qRndrFlushOverwrite();
  EXPECT_EQ(target.at(4, 4), 0xF800);
  EXPECT_EQ(target.at(12, 4), 0x07E0);
  EXPECT_EQ(target.at(20, 4), 0x001F);
  EXPECT_EQ(target.at(28, 4), 0x07E0);
  EXPECT_EQ(target.at(36, 4), 0x0002);
  EXPECT_EQ(target.at(44, 4), 0x1111);
  // The ordinary routines are back: a polygon behind the wall stays hidden.
  EXPECT_EQ(qRndrState.hse.insert, qRndrHseInsert);
  EXPECT_EQ(qRndrState.hse.query, qRndrHseQuery);
  flat(rect(40, 0, 48, 8, 0.1f), 0x2222, 255);
  EXPECT_EQ(holding(0x2222), 0);
}

TEST_F(ListTest, ListEntriesAreDrawnWithTheDepthValuesTheyWereSubmittedWith) {
  // Behind a wall at w 1, but brought in front of it by its depth scale.
  flat(rect(0, 0, 16, 16, 1.0f), 0x1111, 255);
  qRndrDepthScale = 3.0f;
  qRndrDepthOffset = 0.0f;
  flat(rect(0, 0, 8, 8, 0.5f), 0xF800, 254);
  qRndrDepthScale = 1.0f;
  qRndrFlushTransparent();
  EXPECT_EQ(target.at(4, 4), 0xF800);
  EXPECT_FLOAT_EQ(qRndrDepthScale, 3.0f);
}

TEST_F(ListTest, LitTexturesAreDrawnAsAFanAndPaletteOnesShadeTowardThePolygonLight) {
  const QImgShadeSet set{0, 0, 0, 1.0f, 0.5f, 0.0f, 0, 1};
  ASSERT_EQ(qImgAddShadeSet(&set), 0);
  TestImage pal = TestImage::makePalette(8, 8);
  pal.palette.assign(QIMG_PALETTE_BASE + QIMG_SHADE_SET_SIZE, 0);
  for (size_t i = 0; i < pal.palette.size(); ++i) pal.palette[i] = static_cast<uint16_t>(0x4000 + i);
  for (auto& i : pal.indices) i = 5;
  pal.rebind();
  qRndrPrepareTexture(&pal.image);
  QImgTextureEntry entry{};
  entry.image = &pal.image;
  qRndrState.poly_light.r = 1.0f;
  qRndrState.poly_light.g = 0.5f;
  qRndrState.poly_light.b = 0.0f;
  // A pentagon: three triangles from vertex 0, all drawn.
  const std::vector<V> v = {{2, 2, 1}, {20, 2, 1}, {24, 12, 1}, {12, 22, 1}, {0, 12, 1}};
  const float shades[5] = {200, 200, 200, 200, 200};
  qRndrSubmitTexturedLit(v.data(), nullptr, v.data(), kUV, shades, 0, 5, &entry, 0, 0);
  // Level trunc(200 / 8) = 25 of the set found toward the polygon light,
  // then lit toward the blend colour by the intensity.
  uint16_t shaded = static_cast<uint16_t>(0x4000 + 256 * (25 + 1) + 5);
  qRndrFillLit565(&shaded, 1, 200 << 16, 0);
  EXPECT_EQ(target.at(4, 11), shaded);
  EXPECT_EQ(target.at(19, 6), shaded);
  EXPECT_EQ(target.at(12, 18), shaded);
  // vary keeps the current shade (none): no set lies toward the blend
  // colour, so the base colour, lit.
  target = TestTarget(kW, kH);
  target.select();
  qRndrHseReset();
  qRndrSubmitTexturedLit(v.data(), nullptr, v.data(), kUV, shades, 0, 5, &entry, 1, 0);
  uint16_t base = 0x4000 + 5;
  qRndrFillLit565(&base, 1, 200 << 16, 0);
  EXPECT_EQ(target.at(12, 10), base);
  qImgFreePalettes();
}

// ---- Light points ----

QRndrFlareRecord kFlaring{1, 5.0f, 20.0f};
QRndrFlareRecord kPlain{0, 5.0f, 20.0f};

TEST_F(ListTest, LightPointsTakeTheDepthValuesAndStopAt650) {
  qRndrDepthScale = 2.0f;
  qRndrDepthOffset = 0.5f;
  const Vec3 p{3.5f, 4.5f, 0.25f};
  for (int i = 0; i < 700; ++i) qRndrAddLightPoint(&p, 0x1234, &kPlain);
  EXPECT_EQ(qRndrGetLightPointCount(), QRNDR_MAX_LIGHT_POINTS);
  EXPECT_FLOAT_EQ(L.points[0].depth, 1.0f);
  EXPECT_EQ(L.points[649].colour, 0x1234);
  qRndrClearLightPoints();
  EXPECT_EQ(qRndrGetLightPointCount(), 0);
}

TEST_F(ListTest, TheCullRemovesHiddenPointsAndOnlyTheFirst64CanFlare) {
  flat(rect(0, 0, 16, 16, 1.0f), 0x1111, 255);
  const Vec3 hidden{4.5f, 4.5f, 0.5f}, seen{30.5f, 4.5f, 0.5f}, nearer{5.5f, 5.5f, 2.0f};
  qRndrAddLightPoint(&hidden, 1, &kFlaring);  // 0: behind the polygon
  qRndrAddLightPoint(&seen, 2, &kFlaring);    // 1
  qRndrAddLightPoint(&nearer, 3, &kPlain);    // 2: in front, no flare
  for (int i = 3; i < 70; ++i) qRndrAddLightPoint(&seen, 100 + i, &kFlaring);
  // A hidden point's place goes to the last one, which is tested next.
  qRndrCullLightPoints(0);
  EXPECT_EQ(qRndrGetLightPointCount(), 69);
  EXPECT_EQ(L.points[0].colour, 169);
  EXPECT_EQ(L.points[2].colour, 3);
  // Of the 69 visible points, the first 64 less the one without a flare.
  EXPECT_EQ(L.flare_count, 63);
  for (int i = 0; i < L.flare_count; ++i) EXPECT_LT(L.flare_sources[i] - L.points, 64);
  // The hardware path collects without a cull, from the given point on.
  EXPECT_EQ(qRndrCollectFlares(0), 63);
  EXPECT_EQ(qRndrCollectFlares(60), 4);
  EXPECT_EQ(qRndrCollectFlares(64), 0);
  // A point of depth 0 never flares.
  qRndrClearLightPoints();
  const Vec3 at_zero{30.5f, 4.5f, 0.0f};
  qRndrAddLightPoint(&at_zero, 1, &kFlaring);
  EXPECT_EQ(qRndrCollectFlares(0), 0);
}

TEST_F(ListTest, DrawingTheLightPointsEmptiesTheListAndEndsTheTint) {
  const Vec3 p{3.5f, 4.5f, 0.25f};
  qRndrAddLightPoint(&p, 0x1234, nullptr);
  qRndrState.fx.tint_pending = 1;
  qRndrDrawLightPoints(0, 1.0f);
  EXPECT_EQ(qRndrGetLightPointCount(), 0);
  EXPECT_EQ(qRndrState.fx.tint_pending, 0);
}

TEST_F(ListTest, AFlareSourceGivesBackItsWorldPosition) {
  const Matrix34 turned{{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}, {5, 6, 7}};
  qMthSetCamera(&turned);
  const Vec3 plain{10.0f, 10.0f, 0.5f}, p{40.0f, 12.0f, 0.25f};
  qRndrAddLightPoint(&plain, 1, &kPlain);
  qRndrAddLightPoint(&p, 1, &kFlaring);
  ASSERT_EQ(qRndrCollectFlares(0), 1);
  Vec3 world{}, expected{};
  qRndrGetFlareSource(0, &world);
  qMthUnprojectPoints(&p, &expected, 1);
  EXPECT_FLOAT_EQ(world.x, expected.x);
  EXPECT_FLOAT_EQ(world.y, expected.y);
  EXPECT_FLOAT_EQ(world.z, expected.z);
  Vec3 untouched{7, 7, 7};
  qRndrGetFlareSource(1, &untouched);
  EXPECT_FLOAT_EQ(untouched.x, 7.0f);
}

// ---- Lens flares ----

class FlareTest : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    for (int i = 0; i < 4; ++i) textures.push_back(std::make_unique<Texture>(8, kColours[i], false));
  }
  void setAll() {
    for (int i = 0; i < 4; ++i) qRndrSetFlareTexture(i, &textures[static_cast<size_t>(i)]->entry);
  }
  // One flaring point at (8, 8) of the 64 x 48 view, at distance d.
  void flareAt(float d) {
    qRndrClearLightPoints();
    const Vec3 p{8.0f, 8.0f, 1.0f / d};
    qRndrAddLightPoint(&p, 1, &kFlaring);
    qRndrCullLightPoints(0);
    qRndrDrawFlares();
    qRndrFlushTransparent();
  }
  static constexpr uint16_t kColours[4] = {0x0801, 0x1002, 0x2004, 0x4008};
  std::vector<std::unique_ptr<Texture>> textures;
};

TEST_F(FlareTest, ThreeOfTheFourTexturesSetDrawNoFlares) {
  for (int i = 0; i < 3; ++i) qRndrSetFlareTexture(i, &textures[static_cast<size_t>(i)]->entry);
  qRndrSetFlareTexture(4, &textures[3]->entry);   // no such slot
  qRndrSetFlareTexture(-1, &textures[3]->entry);
  flareAt(5.0f);
  EXPECT_EQ(holding(0), kW * kH);
  EXPECT_EQ(L.flare_count, 0);  // the sources are cleared all the same
  qRndrSetFlareTexture(3, &textures[3]->entry);
  flareAt(5.0f);
  EXPECT_GT(holding(kColours[0]), 0);
}

TEST_F(FlareTest, FlaresFadeBetweenTheNearAndTheFarDistance) {
  setAll();
  // s = view width 64 x fade / 32: sprites of half-size 2s, 2s, s and 3s
  // at the point, halfway to the centre, a tenth of the way and mirrored.
  struct Case {
    float d;
    int point_sprite;  // pixels of the first sprite
  } cases[] = {{20.0f, 0}, {25.0f, 0}, {5.0f, 8 * 8}, {2.0f, 8 * 8}, {12.5f, 4 * 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d);
    target = TestTarget(kW, kH);
    target.select();
    qRndrHseReset();
    flareAt(c.d);
    EXPECT_EQ(holding(kColours[0]), c.point_sprite);
    EXPECT_EQ(holding(kColours[1]) > 0, c.point_sprite > 0);
    EXPECT_EQ(holding(kColours[3]) > 0, c.point_sprite > 0);
    EXPECT_TRUE(target.guardsIntact());
  }
}

TEST_F(FlareTest, SpritesAreClippedToTheViewAndVanishBeyondIt) {
  setAll();
  const QVidRect view{0, 0, kW, kH};
  struct Case {
    const char* what;
    float x, y, h;
    int pixels;
  } cases[] = {
      {"inside", 20, 20, 4, 64},
      {"clipped at the left", 1, 20, 4, 5 * 8},
      {"clipped at the right edge less one", 62, 20, 4, 5 * 8},
      {"beyond the right", kW + 3.0f, 20, 4, 0},
      {"below one pixel", 20, 20, 0.9f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    target = TestTarget(kW, kH);
    target.select();
    qRndrHseReset();
    const Vec3 centre{c.x, c.y, 0};
    qRndrDrawFlareSprite(&centre, &textures[0]->entry, c.h, &view);
    EXPECT_EQ(holding(kColours[0]), c.pixels);
    EXPECT_FLOAT_EQ(qRndrDepthScale, 1.0f);
    EXPECT_EQ(qRndrState.fx.shade_index, -1);
  }
}

TEST_F(FlareTest, AHiddenPointIsCulledAndDrawsNoFlare) {
  setAll();
  flat(rect(0, 0, 16, 16, 1.0f), 0x1111, 255);
  flareAt(5.0f);  // depth 0.2, behind the polygon
  EXPECT_EQ(qRndrGetLightPointCount(), 0);
  for (uint16_t c : kColours) EXPECT_EQ(holding(c), 0);
}

// ---- A scene to golden pixels on both paths ----

constexpr int kGoldenW = 32, kGoldenH = 24;

// A round glow with a graded mask, and three plain flare textures.
std::vector<std::unique_ptr<Texture>> flareTextures() {
  std::vector<std::unique_ptr<Texture>> t;
  const uint32_t colours[4] = {qVidPackColor(255, 240, 200), qVidPackColor(120, 200, 255), qVidPackColor(255, 120, 60),
                               qVidPackColor(160, 255, 160)};
  for (int i = 0; i < 4; ++i) t.push_back(std::make_unique<Texture>(8, static_cast<uint16_t>(colours[i]), i == 0));
  TestImage& glow = t[0]->data;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      int r2 = (2 * x - 7) * (2 * x - 7) + (2 * y - 7) * (2 * y - 7);
      glow.mask[static_cast<size_t>(y * 8 + x)] = static_cast<uint8_t>(r2 >= 64 ? 0 : 255 - r2 * 4);
    }
  return t;
}

const QRndrFlareRecord kLamp{1, 5.0f, 40.0f};

// The software view: a wall, two translucent panes and a translucent sign,
// an overwrite strip, a lamp that flares and one behind the wall.
std::string drawSoftwareScene(bool f555) {
  renderSetFormat(f555);
  qRndrInit();
  TestTarget target(kGoldenW, kGoldenH);
  for (int y = 0; y < kGoldenH; ++y)
    for (int x = 0; x < kGoldenW; ++x) target.at(x, y) = static_cast<uint16_t>(qVidPackColor(16, 16 + y * 4, 48));
  target.select();
  qRndrSelectSpans();
  qRndrHseOpen(kGoldenH);
  qMthSetProjection(0, 0, kGoldenW / 2.0f, kGoldenH / 2.0f, 1.0f, 1.0f, 1.0f, 1.0f);
  auto flare = flareTextures();
  for (int i = 0; i < 4; ++i) qRndrSetFlareTexture(i, &flare[static_cast<size_t>(i)]->entry);
  Texture sign(8, static_cast<uint16_t>(qVidPackColor(240, 240, 240)), false);
  for (int i = 0; i < 64; i += 3) sign.data.pixels[static_cast<size_t>(i)] = static_cast<uint16_t>(qVidPackColor(20, 20, 200));

  qRndrHseReset();
  const int before = qRndrGetLightPointCount();
  const std::vector<V> wall = {{2, 2, 0.5f}, {14, 3, 0.5f}, {13, 15, 0.5f}, {3, 14, 0.5f}};
  qRndrSubmitFlat(wall.data(), wall.data(), qVidPackColor(180, 60, 60), 255, 4, 0);
  const std::vector<V> pane = {{8, 6, 0.7f}, {24, 6, 0.7f}, {24, 20, 0.7f}, {8, 20, 0.7f}};
  qRndrSubmitFlat(pane.data(), pane.data(), qVidPackColor(60, 255, 60), 90, 4, 0);
  const std::vector<V> pane2 = {{12, 10, 0.8f}, {28, 12, 0.8f}, {20, 22, 0.8f}};
  qRndrSubmitFlat(pane2.data(), pane2.data(), qVidPackColor(255, 60, 20), 120, 3, 0);
  const std::vector<V> board = {{16, 1, 0.3f}, {30, 1, 0.3f}, {30, 9, 0.3f}, {16, 9, 0.3f}};
  qRndrSubmitTextured(board.data(), nullptr, board.data(), kUV, 4, &sign.entry, 0.6f, 0);
  const std::vector<V> strip = {{0, 20, 0.05f}, {32, 20, 0.05f}, {32, 24, 0.05f}, {0, 24, 0.05f}};
  qRndrSubmitFlat(strip.data(), strip.data(), qVidPackColor(40, 40, 40), 255, 4, 1);
  const Vec3 lamp{22.5f, 4.5f, 0.25f}, behind{6.5f, 8.5f, 0.2f};
  qRndrAddLightPoint(&lamp, static_cast<int>(qVidPackColor(255, 255, 0)), &kLamp);
  qRndrAddLightPoint(&behind, static_cast<int>(qVidPackColor(255, 0, 255)), &kLamp);
  qRndrFlushTransparent();
  qRndrFlushOverwrite();
  qRndrCullLightPoints(before);
  EXPECT_EQ(qRndrGetLightPointCount(), 1);
  qRndrDrawFlares();
  qRndrFlushTransparent();
  qRndrClearLightPoints();
  EXPECT_TRUE(target.guardsIntact());
  return goldenDump(kGoldenW, kGoldenH, [&](int x, int y) { return target.at(x, y); });
}

// The same scene through the Direct3D driver: its queues for the polygons,
// the renderer's light points for the flare test and its sprites.
class HardwareSceneTest : public RenderVideoTest {
 protected:
  // The driver type outlives the close; the other tests draw in software.
  void TearDown() override {
    RenderVideoTest::TearDown();
    qVidHardwareMode = 0;
  }
  std::string drawHardwareScene(bool f555) {
    PlatDDConfig c = platDDDefaultConfig();
    c.format555 = f555;
    platDDSetConfig(c);
    testing::internal::CaptureStdout();
    qVidInitState();
    qVidSelectDevice(0);
    testing::internal::GetCapturedStdout();
    qRndrInit();
    EXPECT_EQ(qVidOpen(window, 1, 1, QVID_640x480x16), 0);
    qRndrSetupAfterOpen();
    qMthSetProjection(0, 0, kGoldenW / 2.0f, kGoldenH / 2.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    auto flare = flareTextures();
    std::vector<QVidTexture*> uploaded;
    for (int i = 0; i < 4; ++i) {
      QImgImage* image = &flare[static_cast<size_t>(i)]->data.image;
      flare[static_cast<size_t>(i)]->entry.texture = qVidUploadTexture("flare", image, i == 0, 0, 0);
      uploaded.push_back(flare[static_cast<size_t>(i)]->entry.texture);
      qRndrSetFlareTexture(i, &flare[static_cast<size_t>(i)]->entry);
    }
    qVidSetClearColor(qVidPackColor(16, 16, 48));
    qVidClearRender(nullptr);
    qVidBeginScene();
    const int before = qRndrGetLightPointCount();
    const std::vector<Vec3> wall = {{2, 2, 0.5f}, {14, 3, 0.5f}, {13, 15, 0.5f}, {3, 14, 0.5f}};
    qVidDrawPolyFlat(wall.data(), qVidPackColor(180, 60, 60), 255, 4, 0, 0);
    const std::vector<Vec3> pane = {{8, 6, 0.7f}, {24, 6, 0.7f}, {24, 20, 0.7f}, {8, 20, 0.7f}};
    qVidDrawPolyFlat(pane.data(), qVidPackColor(60, 255, 60), 90, 4, 0, 0);
    const std::vector<Vec3> pane2 = {{12, 10, 0.8f}, {28, 12, 0.8f}, {20, 22, 0.8f}};
    qVidDrawPolyFlat(pane2.data(), qVidPackColor(255, 60, 20), 120, 3, 0, 0);
    const Vec3 lamp{22.5f, 4.5f, 0.25f};
    qVidDrawPoint(&lamp, qVidPackColor(255, 255, 0));
    qRndrAddLightPoint(&lamp, static_cast<int>(qVidPackColor(255, 255, 0)), &kLamp);
    qVidFlushTransparent();
    qVidFlushOverwrite();
    const int sources = qRndrCollectFlares(before);
    EXPECT_EQ(sources, 1);
    for (int i = 0; i < sources; ++i) qRndrDrawFlare(i);  // nothing in the way of the ray
    qVidFlushTransparent();
    qVidFlushOverwrite();
    qVidEndScene();
    qRndrClearLightPoints();
    PlatDDLocked m = platDDSurfaceMemory(qVidState.render.surface);
    std::string out = goldenDump(kGoldenW, kGoldenH, [&](int x, int y) { return m.pixels[y * (m.pitch / 2) + x]; });
    for (QVidTexture* t : uploaded) qVidTextureFree(t);
    qVidClose();
    return out;
  }
};

class SoftwareSceneTest : public ::testing::TestWithParam<bool> {};

TEST_P(SoftwareSceneTest, TheSceneDrawsTheSamePixelsOnEveryRun) {
  std::string first = drawSoftwareScene(GetParam());
  EXPECT_EQ(drawSoftwareScene(GetParam()), first);
  goldenExpect(std::string(KELVO_GOLDEN_DIR) + (GetParam() ? "/lists_software_555.txt" : "/lists_software_565.txt"),
               first);
}

class HardwareSceneFormatTest : public HardwareSceneTest, public ::testing::WithParamInterface<bool> {};

TEST_P(HardwareSceneFormatTest, TheSceneDrawsTheSamePixelsOnEveryRun) {
  std::string first = drawHardwareScene(GetParam());
  EXPECT_EQ(drawHardwareScene(GetParam()), first);
  goldenExpect(std::string(KELVO_GOLDEN_DIR) + (GetParam() ? "/lists_d3d_555.txt" : "/lists_d3d_565.txt"), first);
}

auto formatName = [](const testing::TestParamInfo<bool>& info) { return info.param ? "Format555" : "Format565"; };
INSTANTIATE_TEST_SUITE_P(ScreenFormats, SoftwareSceneTest, ::testing::Values(false, true), formatName);
INSTANTIATE_TEST_SUITE_P(ScreenFormats, HardwareSceneFormatTest, ::testing::Values(false, true), formatName);

}  // namespace
