// The textured rasterisers: texture planes with and without a mapping
// record, the perspective segments and their lengths, the texture sizes the
// routines serve, frames chosen by texel density, the keyed and translucent
// paths against the span buffer, the lit paths, and one golden image per
// rasteriser in each screen format.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qImage/qImage.h"
#include "qImage/qImgTexture.h"
#include "qMath/qMath.h"
#include "qRender/qRndrScan.h"
#include "render_fixture.h"
#include "test_golden.h"

namespace {

using V = QRndrScreenVertex;

enum class Kind { Textured, Blend, Key, KeyBlend, Lit };
const char* kindName(Kind k) {
  switch (k) {
    case Kind::Textured: return "Textured";
    case Kind::Blend: return "Blend";
    case Kind::Key: return "Key";
    case Kind::KeyBlend: return "KeyBlend";
    case Kind::Lit: return "Lit";
  }
  return "";
}
constexpr Kind kAllKinds[] = {Kind::Textured, Kind::Blend, Kind::Key, Kind::KeyBlend, Kind::Lit};

// A texture entry over an image the test owns, prepared as a software texture.
struct Texture {
  TestImage data;
  QImgTextureEntry entry{};
  QImgTextureEntry* get() { return &entry; }

  static std::unique_ptr<Texture> make16(int w, int h, uint16_t (*texel)(int x, int y, int w)) {
    auto t = std::make_unique<Texture>();
    t->data = TestImage::make16(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) t->data.pixels[static_cast<size_t>(y) * w + x] = texel(x, y, w);
    t->finish();
    return t;
  }
  static std::unique_ptr<Texture> makePalette(int w, int h, int shade_sets) {
    auto t = std::make_unique<Texture>();
    t->data = TestImage::makePalette(w, h);
    t->data.palette.assign(static_cast<size_t>(QIMG_PALETTE_BASE + QIMG_SHADE_SET_SIZE * shade_sets), 0);
    for (size_t i = 0; i < t->data.indices.size(); ++i) t->data.indices[i] = static_cast<uint8_t>(1 + i % 200);
    // Entry idx of table block b (0 the base colours) is 0x4000 + b x 256 + idx.
    for (size_t i = 0; i < t->data.palette.size(); ++i) t->data.palette[i] = static_cast<uint16_t>(0x4000 + i);
    t->finish();
    return t;
  }
  void finish() {
    data.rebind();
    qRndrPrepareTexture(&data.image);
    entry.image = &data.image;
    entry.state = QIMG_TEX_LOADED;
  }
};

// Every texel distinct and non-zero.
uint16_t uniqueTexel(int x, int y, int w) { return static_cast<uint16_t>(0x0100 + y * w + x); }

// One call of a recording span routine.
struct Call {
  int x, count;
  int32_t u, v, du, dv;
  int32_t level, level_step;
};

class TexRasterTest : public RenderTest {
 protected:
  static constexpr int kW = 64, kH = 48;
  void SetUp() override {
    RenderTest::SetUp();
    target.select();
    qRndrSelectSpans();
    qRndrHseOpen(kH);
    qRndrSetAdaptiveCorrection(0, 0, 0.0f);  // fixed segments unless a test asks
    qRndrSetPerspectiveDeltaX(8);
    calls().clear();
    base() = target.pixels();
  }
  void TearDown() override { qImgFreePalettes(); }

  static std::vector<Call>& calls() {
    static std::vector<Call> c;
    return c;
  }
  static uint16_t*& base() {
    static uint16_t* b = nullptr;
    return b;
  }
  static Call record(int32_t u, int32_t v, int count) {
    const QRndrTexSpanState& t = qRndrState.tex;
    int x = static_cast<int>((t.span_dest - base()) % kW);
    return Call{x, count, u, v, t.du, t.dv, t.level, t.level_step};
  }
  static void recordTex(int32_t u, int32_t v, int count, int) { calls().push_back(record(u, v, count)); }
  static void recordLit(uint16_t*, int, int32_t, int32_t) {}
  // Every texture entry of the table records instead of drawing.
  void recording() {
    QRndrSpanRoutines& r = qRndrState.spans;
    r.fill_tex = r.fill_pal = r.blend_tex = r.blend_pal = r.key_tex = r.key_pal = r.key_tex_mask = r.key_pal_mask =
        r.keyblend_tex = r.keyblend_pal = r.keyblend_tex_mask = r.keyblend_pal_mask = recordTex;
    r.lit_blend = recordLit;
  }

  static std::vector<V> rect(float x0, float y0, float x1, float y1, float w0 = 1.0f, float w1 = 1.0f) {
    return {{x0, y0, w0}, {x1, y0, w1}, {x1, y1, w1}, {x0, y1, w0}};
  }
  // uv of the first three vertices of rect(): u0..u1 left to right, v0..v1 top to bottom.
  static std::vector<QVidUV> rectUV(float u0, float v0, float u1, float v1) { return {{u0, v0}, {u1, v0}, {u1, v1}}; }

  static void draw(Kind k, QImgTextureEntry* t, const std::vector<V>& v, const V* plane, const QVidUV* uv,
                   const Vec3* mapping = nullptr, const float* intensities = nullptr) {
    static const float kNone[3] = {0.0f, 0.0f, 0.0f};
    const int n = static_cast<int>(v.size());
    switch (k) {
      case Kind::Textured: qRndrRasterTextured(t, v.data(), mapping, plane, uv, n, -1); break;
      case Kind::Blend: qRndrRasterTexturedBlend(t, v.data(), mapping, plane, uv, n, 255, -1); break;
      case Kind::Key: qRndrRasterTexturedKey(t, v.data(), plane, uv, n, -1); break;
      case Kind::KeyBlend: qRndrRasterTexturedKeyBlend(t, v.data(), plane, uv, n, 1.0f, -1); break;
      case Kind::Lit:
        qRndrRasterTexturedLit(t, v.data(), mapping, plane, uv, intensities ? intensities : kNone, n, 0, -1);
        break;
    }
  }
  static void draw(Kind k, QImgTextureEntry* t, const std::vector<V>& v, const std::vector<QVidUV>& uv) {
    draw(k, t, v, v.data(), uv.data());
  }
  int countNot(uint16_t value) {
    int n = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) n += target.at(x, y) != value;
    return n;
  }
  TestTarget target{kW, kH};
};

// ---- Texture planes ----

TEST_F(TexRasterTest, ADegeneratePlaneTriangleGivesTheFirstVertexsTexelEverywhere) {
  auto tex = Texture::make16(8, 8, uniqueTexel);
  // Collinear: D = 0, so s, t and w keep the first vertex's values.
  const V plane[3] = {{0, 0, 0.5f}, {10, 10, 0.7f}, {20, 20, 0.9f}};
  const QVidUV uv[3] = {{0.3f, 0.6f}, {0.9f, 0.1f}, {0.5f, 0.5f}};
  const uint16_t expected = uniqueTexel(2, 4, 8);  // trunc(0.3 x 8), trunc(0.6 x 8)
  for (Kind k : kAllKinds) {
    SCOPED_TRACE(kindName(k));
    target = TestTarget(kW, kH);
    target.select();
    qRndrHseReset();
    draw(k, tex->get(), rect(4, 4, 20, 12), plane, uv);
    for (int y = 4; y < 12; ++y)
      for (int x = 4; x < 20; ++x) ASSERT_EQ(target.at(x, y), expected) << x << "," << y;
    EXPECT_EQ(countNot(0), 16 * 8);
  }
}

TEST_F(TexRasterTest, CoordinatesFarOutsideTheTextureWrapAsTheirLowBits) {
  // u from 512 to 514 over 16 pixels of an 8-wide texture: 4096 texels,
  // exactly 2^32 in 12.20, lie beyond the coordinates of the plain case.
  auto tex = Texture::make16(8, 8, uniqueTexel);
  for (Kind k : kAllKinds) {
    SCOPED_TRACE(kindName(k));
    std::vector<std::vector<uint16_t>> images;
    for (float offset : {0.0f, 512.0f, -512.0f, 1536.0f}) {
      target = TestTarget(kW, kH);
      target.select();
      qRndrHseReset();
      draw(k, tex->get(), rect(0, 0, 16, 8), rectUV(offset, 0.0f, offset + 2.0f, 1.0f));
      images.push_back(target.copy());
    }
    EXPECT_NE(countNot(0), 0);
    for (size_t i = 1; i < images.size(); ++i) EXPECT_EQ(images[i], images[0]) << "offset " << i;
  }
}

TEST_F(TexRasterTest, AMappingRecordMapsAsTheProjectedPlaneTriangleDoes) {
  qMthSetProjection(0, 0, 32, 24, 1.0f, 1.0f, 1.0f, 1.0f);
  auto tex = Texture::make16(16, 16, uniqueTexel);
  // A floor going away from the camera, seen from above.
  const Vec3 camera[4] = {{-3, 1, 2}, {3, 1, 2}, {3, 1, 8}, {-3, 1, 8}};
  Vec3 screen[4];
  qMthProjectPoints(camera, screen, 4);
  std::vector<V> v;
  for (const Vec3& p : screen) v.push_back({p.x, p.y, p.z});
  const QVidUV uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (Kind k : {Kind::Textured, Kind::Blend, Kind::Lit}) {
    SCOPED_TRACE(kindName(k));
    std::vector<uint16_t> by_plane, by_mapping;
    for (int pass = 0; pass < 2; ++pass) {
      target = TestTarget(kW, kH);
      target.select();
      qRndrHseReset();
      draw(k, tex->get(), v, v.data(), uv, pass ? camera : nullptr);
      (pass ? by_mapping : by_plane) = target.copy();
    }
    int drawn = 0, differ = 0;
    for (size_t i = 0; i < by_plane.size(); ++i) {
      drawn += by_plane[i] != 0;
      differ += by_plane[i] != by_mapping[i];
    }
    EXPECT_GT(drawn, 300);
    // Only pixels on a texel boundary may round the other way.
    EXPECT_LT(differ, drawn / 20);
  }
}

// ---- Perspective segments ----

// Half a texel a pixel from u = 0 at x = 2: pixel x has u = (x - 1.5) / 2.
int32_t U(int x) { return static_cast<int32_t>((x - 1.5) * 0.5 * (1 << 20)); }

struct SegmentCase {
  Kind kind;
  int width;  // pixels of the one-row piece from x = 2
  std::vector<int> counts;
  std::vector<int32_t> starts;
};

class SegmentTest : public TexRasterTest, public ::testing::WithParamInterface<SegmentCase> {};

TEST_P(SegmentTest, PiecesAreCutIntoSegmentsOfTheLengthAndTheRest) {
  const SegmentCase& c = GetParam();
  auto tex = Texture::make16(8, 8, uniqueTexel);
  recording();
  const float x1 = 2.0f + static_cast<float>(c.width);
  draw(c.kind, tex->get(), rect(2, 3, x1, 4), rectUV(0.0f, 0.0f, static_cast<float>(c.width) / 16.0f, 0.0f));
  const std::vector<Call>& got = calls();
  ASSERT_EQ(got.size(), c.counts.size());
  int x = 2;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].x, x) << i;
    EXPECT_EQ(got[i].count, c.counts[i]) << i;
    EXPECT_EQ(got[i].u, c.starts[i]) << i;
    EXPECT_EQ(got[i].v, 0) << i;
    x += got[i].count;
  }
  EXPECT_EQ(x, 2 + c.width);
}

// Segments of 8 pixels. The opaque and lit rasterisers start each segment
// one step on, the translucent one at its start; the keyed ones take the
// piece whole, exact at its two ends.
INSTANTIATE_TEST_SUITE_P(
    Rasterisers, SegmentTest,
    ::testing::Values(SegmentCase{Kind::Textured, 9, {8, 1}, {U(3), U(10)}},  // L + 1: full segment and 1 pixel
                      // A last segment of 8 ends on its last pixel: 7 half texels in 8 steps.
                      SegmentCase{Kind::Textured, 8, {8}, {U(2) + 7 * (1 << 19) / 8}},
                      SegmentCase{Kind::Textured, 17, {8, 8, 1}, {U(3), U(11), U(18)}},
                      SegmentCase{Kind::Lit, 9, {8, 1}, {U(3), U(10)}},
                      SegmentCase{Kind::Blend, 9, {8, 1}, {U(2), U(10)}},
                      SegmentCase{Kind::Blend, 12, {8, 4}, {U(2), U(10)}},
                      SegmentCase{Kind::Key, 20, {20}, {U(2)}}, SegmentCase{Kind::KeyBlend, 20, {20}, {U(2)}}),
    [](const testing::TestParamInfo<SegmentCase>& info) {
      return std::string(kindName(info.param.kind)) + "Width" + std::to_string(info.param.width);
    });

TEST_F(TexRasterTest, StepsAreExactBetweenSegmentEndsAndTheKeyedStepSpansThePiece) {
  auto tex = Texture::make16(8, 8, uniqueTexel);
  recording();
  draw(Kind::Textured, tex->get(), rect(2, 3, 11, 4), rectUV(0.0f, 0.0f, 9.0f / 16.0f, 0.0f));
  ASSERT_EQ(calls().size(), 2u);
  EXPECT_EQ(calls()[0].du, 1 << 19);
  EXPECT_EQ(calls()[1].du, 0);  // one pixel: its own coordinates, exactly
  calls().clear();
  qRndrHseReset();
  // Keyed: (u(x1) - u(x0)) / n over n = 9 pixels, to the nearest 12.20 unit.
  draw(Kind::Key, tex->get(), rect(2, 3, 11, 4), rectUV(0.0f, 0.0f, 9.0f / 16.0f, 0.0f));
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].du, (8 * (1 << 19) + 4) / 9);
}

struct LengthCase {
  const char* what;
  int shortest, longest;
  float factor;
  float w_left, w_right;
  int span;  // the perspective span length
  std::vector<int> counts;
};

class SegmentLengthTest : public TexRasterTest, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(SegmentLengthTest, TheAdaptiveLengthFollowsTheDepthSlope) {
  const LengthCase& c = GetParam();
  auto tex = Texture::make16(8, 8, uniqueTexel);
  recording();
  qRndrSetPerspectiveDeltaX(c.span);
  qRndrSetAdaptiveCorrection(c.shortest, c.longest, c.factor);
  draw(Kind::Textured, tex->get(), rect(2, 3, 62, 4, c.w_left, c.w_right), rectUV(0, 0, 1, 0));
  std::vector<int> counts;
  for (const Call& call : calls()) counts.push_back(call.count);
  EXPECT_EQ(counts, c.counts);
}

// A 60-pixel piece. With w from 1 to 0.5 across it dw/dx = -1/120 and the
// smallest vertex w is 0.5: 0.5 x 0.1 x 120 = 6 pixels.
INSTANTIATE_TEST_SUITE_P(
    Lengths, SegmentLengthTest,
    ::testing::Values(
        LengthCase{"FlatDepthTakesTheMaximum", 32, 512, 0.1f, 1, 1, 32, {60}},
        LengthCase{"FlatDepthTakesTheShortMaximum", 16, 40, 0.1f, 1, 1, 32, {40, 20}},
        LengthCase{"SlopeBetweenTheBounds", 4, 64, 0.1f, 1, 0.5f, 32, std::vector<int>(10, 6)},
        LengthCase{"SlopeBelowTheMinimum", 16, 64, 0.1f, 1, 0.5f, 32, {16, 16, 16, 12}},
        LengthCase{"SlopeAboveTheMaximum", 1, 4, 0.1f, 1, 0.5f, 32, std::vector<int>(15, 4)},
        LengthCase{"MinimumZeroTakesTheSpanLength", 0, 512, 0.1f, 1, 0.5f, 16, {16, 16, 16, 12}},
        LengthCase{"NegativeBoundsStillAdvance", -3, -3, 0.1f, 1, 0.5f, 32, std::vector<int>(60, 1)},
        LengthCase{"ARoundedZeroStillAdvances", -1, 512, 1e-9f, 1, 0.5f, 32, std::vector<int>(60, 1)}),
    [](const testing::TestParamInfo<LengthCase>& info) { return info.param.what; });

// ---- Texture sizes ----

struct SizeCase {
  Kind kind;
  int w, h;
  bool draws;
};

class TextureSizeTest : public TexRasterTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(TextureSizeTest, OnlyTheSizesTheRoutinesServeAreDrawn) {
  const SizeCase& c = GetParam();
  auto tex = Texture::make16(c.w, c.h, [](int, int, int) -> uint16_t { return 0x7777; });
  draw(c.kind, tex->get(), rect(0, 0, 16, 8), rectUV(0, 0, 1, 1));
  EXPECT_EQ(countNot(0), c.draws ? 16 * 8 : 0);
  EXPECT_TRUE(target.guardsIntact());
}

// The opaque, keyed and lit fills serve widths 8 to 1024; the translucent
// one any width; nothing beyond 2048 either way.
INSTANTIATE_TEST_SUITE_P(
    Sizes, TextureSizeTest,
    ::testing::Values(SizeCase{Kind::Textured, 4, 4, false}, SizeCase{Kind::Textured, 1024, 2, true},
                      SizeCase{Kind::Textured, 2048, 2, false}, SizeCase{Kind::Key, 4, 4, false},
                      SizeCase{Kind::Key, 1024, 2, true}, SizeCase{Kind::Lit, 4, 4, false},
                      SizeCase{Kind::Lit, 8, 8, true}, SizeCase{Kind::Blend, 4, 4, true},
                      SizeCase{Kind::Blend, 2048, 1, true}, SizeCase{Kind::Blend, 4096, 1, false},
                      SizeCase{Kind::Blend, 8, 2048, true}, SizeCase{Kind::Blend, 8, 4096, false}),
    [](const testing::TestParamInfo<SizeCase>& info) {
      return std::string(kindName(info.param.kind)) + std::to_string(info.param.w) + "x" +
             std::to_string(info.param.h);
    });

TEST_F(TexRasterTest, ImagesNotPreparedOrMissingDrawNothing) {
  auto tex = Texture::make16(8, 8, uniqueTexel);
  const std::vector<V> r = rect(0, 0, 16, 8);
  const std::vector<QVidUV> uv = rectUV(0, 0, 1, 1);
  // Masks that reach past the pixels: an image resized under its old fields.
  tex->data.image.u_mask = 15;
  tex->data.image.v_shift = 16;
  for (Kind k : kAllKinds) draw(k, tex->get(), r, uv);
  tex->data.image.u_mask = 7;
  tex->data.image.v_shift = 17;
  tex->data.image.v_mask = 15 << 20;
  for (Kind k : kAllKinds) draw(k, tex->get(), r, uv);
  QImgTextureEntry empty{};
  for (Kind k : kAllKinds) {
    draw(k, &empty, r, uv);
    draw(k, nullptr, r, uv);
    draw(k, tex->get(), r, r.data(), nullptr);
  }
  EXPECT_EQ(countNot(0), 0);
  EXPECT_TRUE(target.guardsIntact());
}

// ---- Frames by texel density ----

TEST_F(TexRasterTest, TheFrameFollowsTheTexelsPerPixelAndDrawsAtItsOwnScale) {
  // A chain of 64, 32 and 16 texels wide, each one colour.
  std::unique_ptr<Texture> frames[3];
  for (int i = 0; i < 3; ++i) {
    int size = 64 >> i;
    frames[i] = Texture::make16(size, size, [](int x, int, int w) -> uint16_t {
      return static_cast<uint16_t>(w << 8 | (x & 1));
    });
    frames[i]->data.image.frame_ratio = static_cast<float>(64 / size);
  }
  frames[0]->entry.next = frames[1]->get();
  frames[1]->entry.next = frames[2]->get();
  struct Case {
    float pixels;  // the first frame's 64 texels fall over this many pixels
    int frame;
  } cases[] = {{64, 0}, {128, 0}, {48, 0}, {40, 1}, {32, 1}, {16, 2}, {8, 2}, {2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pixels);
    const std::vector<V> r = rect(0, 0, c.pixels, c.pixels);
    const std::vector<QVidUV> uv = rectUV(0, 0, 1, 1);
    const float W = 64;
    QRndrTexGradients g{qRndrMakePlane(r.data(), 1, 1, 1), qRndrMakePlane(r.data(), 0, W, W),
                        qRndrMakePlane(r.data(), 0, 0, W)};
    EXPECT_EQ(qRndrPolygonTexture(frames[0]->get(), r.data(), &g), &frames[c.frame]->data.image);
  }
  // Drawn at 32 pixels: frame 1 at its own scale, one texel a pixel (each
  // pixel one step on, as the full opaque segments go).
  draw(Kind::Textured, frames[0]->get(), rect(0, 0, 32, 32), rectUV(0, 0, 1, 1));
  for (int x = 0; x < 24; ++x) EXPECT_EQ(target.at(x, 5), 32 << 8 | ((x + 1) & 1)) << x;
  EXPECT_EQ(qRndrPolygonTexture(nullptr, nullptr, nullptr), qImgGetDefaultImage());
}

// ---- Keyed and translucent against the span buffer ----

TEST_F(TexRasterTest, KeyedAndTranslucentPolygonsShowWhereNotHiddenAndHideNothing) {
  auto tex = Texture::make16(8, 8, uniqueTexel);
  const uint16_t kNear = 0x1111, kLater = 0x2222;
  for (Kind k : {Kind::Key, Kind::KeyBlend, Kind::Blend}) {
    SCOPED_TRACE(kindName(k));
    target = TestTarget(kW, kH);
    target.select();
    qRndrHseReset();
    const std::vector<V> near = rect(0, 0, 8, 8, 2, 2);
    qRndrRasterFlat(near.data(), near.data(), 4, kNear);
    draw(k, tex->get(), rect(0, 0, 16, 8, 1, 1), rectUV(0, 0, 2, 1));
    for (int x = 0; x < 16; ++x) {
      if (x < 8) EXPECT_EQ(target.at(x, 3), kNear) << x;
      else EXPECT_EQ(target.at(x, 3) & 0xFFF8, uniqueTexel(0, 3, 8)) << x;  // a texel of row 3
    }
    // An opaque polygon between the two still covers the textured one.
    const std::vector<V> later = rect(0, 0, 16, 8, 1.5f, 1.5f);
    qRndrRasterFlat(later.data(), later.data(), 4, kLater);
    for (int x = 0; x < 16; ++x) EXPECT_EQ(target.at(x, 3), x < 8 ? kNear : kLater) << x;
  }
}

TEST_F(TexRasterTest, WithTheTransparencyBitClearATranslucentPolygonIsDrawnOpaqueTheSameWayRound) {
  auto tex = Texture::make16(8, 8, uniqueTexel);
  // In perspective, so a flip of either axis would show.
  const std::vector<V> floor = {{4, 4, 0.3f}, {40, 6, 0.3f}, {60, 40, 1.0f}, {2, 44, 1.0f}};
  const QVidUV uv[3] = {{0, 0}, {2, 0}, {2, 3}};
  std::vector<uint16_t> images[2];
  for (int bit = 0; bit < 2; ++bit) {
    target = TestTarget(kW, kH);
    target.select();
    qRndrState.gfx_flags_builtin = bit ? -1 : ~2;
    qRndrSelectSpans();
    EXPECT_EQ(qRndrGetSpanRoutines()->blend_tex == qRndrFillTex, bit == 0);
    qRndrHseReset();
    qRndrRasterTexturedBlend(tex->get(), floor.data(), nullptr, floor.data(), uv, 4, 255, -1);
    images[bit] = target.copy();
  }
  EXPECT_GT(countNot(0), 1000);
  EXPECT_EQ(images[0], images[1]);
}

// ---- Lit ----

TEST_F(TexRasterTest, LitSixteenBitTexturesBlendTowardTheBlendColourByIntensity) {
  auto tex = Texture::make16(8, 8, [](int, int, int) -> uint16_t { return 0x0000 | 10 << 11 | 20 << 5 | 10; });
  qRndrState.blend.r = 1.0f;
  qRndrBuildColorRamp(&qRndrState.blend, 0xF800, 0x07E0, 0x001F);
  const std::vector<V> r = rect(0, 0, 33, 4);
  // 0 at the left to 255 at the right edge.
  const float intensities[3] = {0.0f, 255.0f, 255.0f};
  qRndrRasterTexturedLit(tex->get(), r.data(), nullptr, r.data(), rectUV(0, 0, 1, 1).data(), intensities, 4, 0, -1);
  const uint16_t texel = 10 << 11 | 20 << 5 | 10;
  EXPECT_EQ(target.at(0, 1), texel);  // below 8: untouched
  int last_red = 10;
  for (int x = 2; x < 33; ++x) {
    int red = target.at(x, 1) >> 11;
    EXPECT_GE(red, last_red) << x;  // brighter toward the white blend colour
    last_red = red;
  }
  EXPECT_GE(last_red, 30);
}

TEST_F(TexRasterTest, LitPaletteTexturesTakeTheShadeSetOrTheLevelOrTheBaseColours) {
  const QImgShadeSet set{0, 0, 0, 1, 1, 1, 0, 1};
  ASSERT_EQ(qImgAddShadeSet(&set), 0);
  auto tex = Texture::makePalette(8, 8, 1);
  // Pixel 7 of row 1 is the last of its segment, exactly on texel (7, 1).
  const uint8_t index = tex->data.indices[8 * 1 + 7];
  const std::vector<V> r = rect(0, 0, 8, 4);
  const float intensities[3] = {100.0f, 100.0f, 100.0f};  // shade level 100 / 8 = 12
  auto drawLit = [&](int level) {
    qRndrHseReset();
    qRndrRasterTexturedLit(tex->get(), r.data(), nullptr, r.data(), rectUV(0, 0, 1, 0.5f).data(), intensities, 4, 0,
                           level);
    return target.at(7, 1);
  };
  // The second shade set: its level 12, no blend after.
  qRndrState.fx.shade_set = 0;
  EXPECT_EQ(drawLit(-1), 0x4000 + QIMG_PALETTE_BASE + 12 * 256 + index);
  // No second set, and none toward the blend colour: the base colour, then
  // the lit blend toward the blend colour.
  qRndrState.fx.shade_set = -1;
  qRndrBuildColorRamp(&qRndrState.blend, 0, 0, 0);
  qRndrState.blend.r = 0.3f;
  uint16_t expected = static_cast<uint16_t>(0x4000 + index);
  qRndrFillLit565(&expected, 1, 100 << 16, 0);
  EXPECT_EQ(drawLit(-1), expected);
  // The set toward the blend colour when it is the one found.
  qRndrState.blend.r = qRndrState.blend.g = qRndrState.blend.b = 1.0f;
  EXPECT_EQ(drawLit(-1), 0x4000 + QIMG_PALETTE_BASE + 12 * 256 + index);
  // A shade index draws that level's colours, then blends.
  qRndrBuildColorRamp(&qRndrState.blend, 0, 0, 0);
  expected = static_cast<uint16_t>(0x4000 + 256 * (3 + 1) + index);
  qRndrFillLit565(&expected, 1, 100 << 16, 0);
  EXPECT_EQ(drawLit(3), expected);
  // An index no shade set holds falls back to the base colours.
  expected = static_cast<uint16_t>(0x4000 + index);
  qRndrFillLit565(&expected, 1, 100 << 16, 0);
  EXPECT_EQ(drawLit(32), expected);
}

TEST_F(TexRasterTest, LitTrianglesOfOneFanReuseThePreviousMappingOfTheSameTexture) {
  auto tex = Texture::make16(8, 8, uniqueTexel);
  auto other = Texture::make16(8, 8, [](int x, int y, int w) { return static_cast<uint16_t>(0x2000 + y * w + x); });
  const float none[3] = {0, 0, 0};
  // A quad as a fan of two triangles over one plane triangle.
  const std::vector<V> left = {{0, 0, 1}, {16, 0, 1}, {0, 8, 1}}, right = {{16, 0, 1}, {16, 8, 1}, {0, 8, 1}};
  const std::vector<QVidUV> uv = {{0, 0}, {2, 0}, {0, 1}}, wrong = {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}};
  auto fan = [&](Texture& second, const std::vector<QVidUV>& coords, int same) {
    target = TestTarget(kW, kH);
    target.select();
    qRndrHseReset();
    qRndrRasterTexturedLit(tex->get(), left.data(), nullptr, left.data(), uv.data(), none, 3, 0, -1);
    qRndrRasterTexturedLit(second.get(), right.data(), nullptr, left.data(), coords.data(), none, 3, same, -1);
    return target.copy();
  };
  const std::vector<uint16_t> whole = fan(*tex, uv, 0);
  EXPECT_EQ(fan(*tex, wrong, 1), whole);  // the uv are not read again
  EXPECT_NE(fan(*tex, wrong, 0), whole);
  // Another texture computes its own.
  EXPECT_EQ(fan(*other, wrong, 1), fan(*other, wrong, 0));
}

// ---- Golden images ----

constexpr int kGoldenW = 32, kGoldenH = 24;

// A floor in perspective in a 16-bit texture with a graded mask, a palette
// texture's triangle, and a nearer flat polygon over both, drawn with one
// rasteriser.
std::string drawGolden(Kind kind, bool f555) {
  renderSetFormat(f555);
  qRndrInit();
  TestTarget target(kGoldenW, kGoldenH);
  for (int y = 0; y < kGoldenH; ++y)
    for (int x = 0; x < kGoldenW; ++x) target.at(x, y) = static_cast<uint16_t>(qVidPackColor(x * 8, y * 10, 90));
  target.select();
  qRndrSelectSpans();
  qRndrHseOpen(kGoldenH);
  const QImgShadeSet set{0, 0, 0, 0.9f, 0.6f, 0.2f, 0, 1};
  qImgAddShadeSet(&set);

  auto floor = Texture::make16(8, 8, [](int x, int y, int) -> uint16_t {
    return static_cast<uint16_t>((x ^ y) & 1 ? qVidPackColor(230, 200, 40) : qVidPackColor(30, 90 + x * 20, 200));
  });
  floor->data.pixels[9] = 0;  // keyed where there is no mask
  floor->data.addMask();
  for (size_t i = 0; i < floor->data.mask.size(); ++i) floor->data.mask[i] = static_cast<uint8_t>(i * 37);
  if (kind != Kind::Key && kind != Kind::KeyBlend) {
    floor->data.image.mask = nullptr;
    floor->data.image.flags &= static_cast<uint8_t>(~QIMG_FLAG_TRANSPARENT);
  }
  auto pal = Texture::makePalette(16, 16, 1);
  for (size_t i = 0; i < pal->data.indices.size(); ++i) pal->data.indices[i] = static_cast<uint8_t>((i * 7) % 64);
  for (int c = 0; c < 256; ++c)
    pal->data.palette[static_cast<size_t>(c)] = static_cast<uint16_t>(qVidPackColor(c * 4, 255 - c * 3, c * 2));
  for (int level = 0; level < QIMG_SHADE_LEVELS; ++level)
    qImgShadePalette(&set, pal->data.palette.data(), 256, level,
                     pal->data.palette.data() + QIMG_PALETTE_BASE + level * 256);

  qRndrSetAdaptiveCorrection(8, 64, 0.1f);
  QRndrColorRamp& blend = qRndrState.blend;
  blend.r = 0.9f;
  blend.g = 0.6f;
  blend.b = 0.2f;
  const uint32_t b = qVidPackColor(230, 150, 50);
  qRndrBuildColorRamp(&blend, static_cast<int32_t>(b & (f555 ? 0x7C00 : 0xF800)),
                      static_cast<int32_t>(b & (f555 ? 0x03E0 : 0x07E0)), static_cast<int32_t>(b & 0x1F));

  const std::vector<V> ground = {{0, 24, 1.0f}, {6, 6, 0.15f}, {26, 6, 0.15f}, {32, 24, 1.0f}};
  const std::vector<QVidUV> ground_uv = {{0, 4}, {0, 0}, {4, 0}};
  const std::vector<V> tri = {{14, 2, 0.5f}, {30, 10, 0.6f}, {18, 20, 0.4f}};
  const std::vector<QVidUV> tri_uv = {{0, 0}, {1, 0.2f}, {0.3f, 1}};
  const float ground_light[3] = {240, 20, 120}, tri_light[3] = {30, 200, 255};
  const std::vector<V> near = {{2, 2, 3.0f}, {12, 4, 3.0f}, {4, 14, 3.0f}};
  qRndrRasterFlat(near.data(), near.data(), 3, qVidPackColor(200, 40, 40));
  switch (kind) {
    case Kind::Textured:
      qRndrRasterTextured(floor->get(), ground.data(), nullptr, ground.data(), ground_uv.data(), 4, -1);
      qRndrRasterTextured(pal->get(), tri.data(), nullptr, tri.data(), tri_uv.data(), 3, 20);
      break;
    case Kind::Blend:
      qRndrRasterTexturedBlend(floor->get(), ground.data(), nullptr, ground.data(), ground_uv.data(), 4, 150, -1);
      qRndrRasterTexturedBlend(pal->get(), tri.data(), nullptr, tri.data(), tri_uv.data(), 3, 90, -1);
      break;
    case Kind::Key:
      qRndrRasterTexturedKey(floor->get(), ground.data(), ground.data(), ground_uv.data(), 4, -1);
      qRndrRasterTexturedKey(pal->get(), tri.data(), tri.data(), tri_uv.data(), 3, -1);
      break;
    case Kind::KeyBlend:
      qRndrRasterTexturedKeyBlend(floor->get(), ground.data(), ground.data(), ground_uv.data(), 4, 0.7f, -1);
      qRndrRasterTexturedKeyBlend(pal->get(), tri.data(), tri.data(), tri_uv.data(), 3, 0.4f, -1);
      break;
    case Kind::Lit:
      qRndrRasterTexturedLit(floor->get(), ground.data(), nullptr, ground.data(), ground_uv.data(), ground_light, 4, 0,
                             -1);
      qRndrRasterTexturedLit(pal->get(), tri.data(), nullptr, tri.data(), tri_uv.data(), tri_light, 3, 0, -1);
      break;
  }
  EXPECT_TRUE(target.guardsIntact());
  std::string out = goldenDump(kGoldenW, kGoldenH, [&](int x, int y) { return target.at(x, y); });
  qImgFreePalettes();
  return out;
}

struct GoldenCase {
  Kind kind;
  bool f555;
};

class TexGoldenTest : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(TexGoldenTest, TheSceneDrawsTheSamePixelsOnEveryRun) {
  const GoldenCase c = GetParam();
  std::string first = drawGolden(c.kind, c.f555);
  EXPECT_EQ(drawGolden(c.kind, c.f555), first);
  std::string name = std::string("texture_") + kindName(c.kind) + (c.f555 ? "_555.txt" : "_565.txt");
  goldenExpect(std::string(KELVO_GOLDEN_DIR) + "/" + name, first);
}

std::vector<GoldenCase> goldenCases() {
  std::vector<GoldenCase> out;
  for (Kind k : kAllKinds)
    for (bool f555 : {false, true}) out.push_back({k, f555});
  return out;
}

INSTANTIATE_TEST_SUITE_P(RasterisersAndFormats, TexGoldenTest, ::testing::ValuesIn(goldenCases()),
                         [](const testing::TestParamInfo<GoldenCase>& info) {
                           return std::string(kindName(info.param.kind)) + (info.param.f555 ? "555" : "565");
                         });

}  // namespace
