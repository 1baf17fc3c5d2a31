// Our CPU 3D device, pixel by pixel against the rules its header writes
// down: coverage, shading, depth, texture blends and filters, fog, blending,
// dither, wire frame, points and the calls it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/plat_d3d.h"
#include "platform/plat_ddraw.h"
#include "platform/plat_window.h"

namespace {

// Draws small shapes through a CPU 3D device onto a 16 x 16 5-6-5 target and compares the stored
// colours and depths with values worked out by hand, or with a second draw that must match. The
// fixture builds the chain of draw object, colour surface, attached depth surface, 3D object and
// device, and opens a scene, so each test starts ready to draw. Tests set render states, send
// vertices through the draw call and read the results straight from surface memory. States, depths
// and textures last until the end of a test, so later steps in a test build on earlier ones.
constexpr int W = 16, H = 16;

// Cuts the low bits off, as the target stores them, so an expected value matches every result in
// the same step: red 200 becomes 25 and matches 200 to 207. Channels must lie in 0..255, since
// nothing masks them.
uint16_t rgb565(int r, int g, int b) {
  return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}
// Nothing masks the channels, so a value above 255 would spill into the next higher one. The casts
// come before the shifts because an alpha of 128 or more shifted by 24 does not fit a signed int.
uint32_t argb(int a, int r, int g, int b) {
  return (static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) |
         static_cast<uint32_t>(b);
}

// The fog factor travels in the top byte of the specular colour, whose red, green and blue stay 0.
// The default of 255 means no fog, and an rhw of 1 at all corners leaves perspective correction
// without effect.
PlatD3DTLVertex vtx(float x, float y, float z, uint32_t color, float u = 0, float v = 0, int fog = 255,
                    float rhw = 1.0f) {
  return PlatD3DTLVertex{x, y, z, rhw, color, static_cast<uint32_t>(fog) << 24, u, v};
}

// A quad as a fan, corners clockwise from the top left.
std::vector<PlatD3DTLVertex> quad(float x0, float y0, float x1, float y1, float z, uint32_t color, float u0 = 0,
                                  float v0 = 0, float u1 = 1, float v1 = 1) {
  // The fan splits this into (0, 1, 2) and (0, 2, 3), so the shared diagonal runs from the top
  // left to the bottom right. The top left corner is the first vertex of both triangles.
  return {vtx(x0, y0, z, color, u0, v0), vtx(x1, y0, z, color, u1, v0), vtx(x1, y1, z, color, u1, v1),
          vtx(x0, y1, z, color, u0, v1)};
}

// The masks stand in the order red, green, blue, alpha. An alpha mask of 0, as in k565, makes a
// texture without alpha, and the blend tests expect the vertex alpha to be used for it.
const PlatDDPixelFormat k1555{16, 0x7C00, 0x03E0, 0x001F, 0x8000};
const PlatDDPixelFormat k4444{16, 0x0F00, 0x00F0, 0x000F, 0xF000};
const PlatDDPixelFormat k565{16, 0xF800, 0x07E0, 0x001F, 0};

// Owns one device with its surfaces for the length of a test. The helpers read and write surface
// memory directly, without a lock, which lets them look at the target while the scene is open.
class D3DTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platShutdown();
    platDDResetConfig();
    platDDSetConfig(platDDDefaultConfig());
    PlatDDConfig c = platDDDefaultConfig();
    // The expected colours are all built by rgb565, so the target must be 5-6-5 and not 5-5-5. The
    // configuration has to be set before platDDCreate and the surfaces that follow it.
    c.format555 = false;
    platDDSetConfig(c);
    ASSERT_EQ(platDDCreate(nullptr, &dd), DD_OK);
    PlatDDSurfaceDesc d;
    d.flags = PLAT_DDSD_OFFSCREEN | PLAT_DDSD_3DDEVICE;
    d.width = W;
    d.height = H;
    ASSERT_EQ(platDDCreateSurface(dd, d, &target), DD_OK);
    // Only the flags change: the descriptor keeps the width and height of the target, so the depth
    // surface has the same size.
    d.flags = PLAT_DDSD_ZBUFFER;
    ASSERT_EQ(platDDCreateSurface(dd, d, &zbuf), DD_OK);
    // The depth surface is attached before the device is created, because the device then starts
    // with its depth test on. StatesRefuseValuesTheyDoNotTakeAndKeepTheOldOne checks that starting
    // value.
    ASSERT_EQ(platDDSurfaceAddAttached(target, zbuf), DD_OK);
    ASSERT_EQ(platD3DCreate(dd, &d3d), DD_OK);
    ASSERT_EQ(platD3DCreateDevice(d3d, nullptr, target, &device), DD_OK);
    ASSERT_EQ(platD3DDeviceBeginScene(device), DD_OK);
    // The engine's depth rule: the depth surface starts at 0, the far value.
    ASSERT_EQ(platD3DDeviceSetRenderState(device, D3DRENDERSTATE_ZFUNC, D3DCMP_GREATEREQUAL), DD_OK);
  }
  // Releases in the reverse order of creation: texture interfaces before their surfaces, the
  // device before the 3D object and the surfaces it draws to, the draw object last. Resetting the
  // configuration keeps one test's settings out of the next.
  void TearDown() override {
    for (PlatD3DTexture* t : textures) platD3DTextureRelease(t);
    for (PlatDDSurface* s : texture_surfaces) platDDSurfaceRelease(s);
    platD3DDeviceRelease(device);
    platD3DRelease(d3d);
    platDDSurfaceRelease(zbuf);
    platDDSurfaceRelease(target);
    platDDRelease(dd);
    platDDResetConfig();
    platShutdown();
  }
  // A failed ASSERT in a helper leaves only the helper, so the test is marked as failed but goes
  // on with the next line. The same holds for fill.
  void state(uint32_t s, uint32_t v) { ASSERT_EQ(platD3DDeviceSetRenderState(device, s, v), DD_OK); }
  // Hands back the raw result code, so a test can expect a refusal as well as DD_OK.
  int32_t fan(const std::vector<PlatD3DTLVertex>& v) {
    return platD3DDeviceDrawPrimitive(device, D3DPT_TRIANGLEFAN, v.data(), static_cast<int>(v.size()));
  }
  // The pitch counts bytes and a pixel takes two, hence the division. Rows must be stepped by the
  // pitch and not by W, because a row may be longer than its visible pixels.
  uint16_t px(int x, int y) const { return platDDSurfaceMemory(target).pixels[y * (platDDSurfaceMemory(target).pitch / 2) + x]; }
  // The reference points into the surface's own memory, not into the local descriptor, so it stays
  // good after the return and assigning to it changes the stored depth.
  uint16_t& zat(int x, int y) {
    PlatDDLocked m = platDDSurfaceMemory(zbuf);
    return m.pixels[y * (m.pitch / 2) + x];
  }
  void fill(uint16_t value) {
    // Touches colour only. Depths of earlier draws stay, and a repeated draw at the same depth
    // still shows because the fixture's GREATEREQUAL lets equal depths pass. Use clear where the
    // depths must start over.
    ASSERT_EQ(platDDColorFill(target, nullptr, value), DD_OK);
  }
  // Every pixel's colour and depth, row by row.
  std::vector<uint16_t> pixelsAndDepths() {
    // Pixel i = y * W + x puts its colour at index 2 * i and its depth at 2 * i + 1; the
    // comparison loops rely on this layout.
    std::vector<uint16_t> out;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) out.insert(out.end(), {px(x, y), zat(x, y)});
    return out;
  }
  // Colour 0 and depth 0, the far value, everywhere.
  void clear() {
    fill(0);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) zat(x, y) = 0;
  }
  // A texture of w x h texels in the given format, rows top first.
  PlatD3DTexture* texture(int w, int h, const PlatDDPixelFormat& format, const std::vector<uint16_t>& texels) {
    // The texels vector must hold at least w * h values. Checks here are EXPECT and not ASSERT,
    // because a fatal gtest check can't stand in a function that returns a value.
    PlatDDSurfaceDesc d;
    d.flags = PLAT_DDSD_TEXTURE | PLAT_DDSD_PIXELFORMAT;
    d.width = w;
    d.height = h;
    d.format = format;
    PlatDDSurface* s = nullptr;
    EXPECT_EQ(platDDCreateSurface(dd, d, &s), DD_OK);
    PlatDDLocked m = platDDSurfaceMemory(s);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) m.pixels[y * (m.pitch / 2) + x] = texels[static_cast<size_t>(y * w + x)];
    PlatD3DTexture* t = nullptr;
    EXPECT_EQ(platD3DTextureFromSurface(s, &t), DD_OK);
    // The fixture keeps both the surface and the texture interface and releases them in TearDown,
    // so a test must not release the returned pointer itself.
    texture_surfaces.push_back(s);
    textures.push_back(t);
    return t;
  }
  // Pixels of the covered mask of a draw: each covered pixel once.
  std::vector<int> coverage() const {
    // A pixel counts as covered when it is not 0, so the target must have been filled with 0 and
    // the drawn colour must not cut down to 0. The indices come out in ascending order, which lets
    // tests compare them with a list built row by row.
    std::vector<int> out;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        if (px(x, y)) out.push_back(y * W + x);
    return out;
  }

  PlatDDraw* dd = nullptr;
  PlatDDSurface* target = nullptr;
  PlatDDSurface* zbuf = nullptr;
  PlatD3D* d3d = nullptr;
  PlatD3DDevice* device = nullptr;
  // Both lists grow together, one entry in each for every call of texture().
  std::vector<PlatD3DTexture*> textures;
  std::vector<PlatDDSurface*> texture_surfaces;
};

// ---- Coverage ----

TEST_F(D3DTest, EdgesThroughPixelCentresCoverLeftAndTopButNotRightAndBottom) {
  // x from 2.5 to 5.5 and y from 1.5 to 3.5 run through pixel centres.
  std::vector<int> expected;
  // Pixel x has its centre at x + 0.5. Column 2 lies on the left edge at 2.5 and is in, column 5
  // lies on the right edge at 5.5 and is out; likewise row 1 is in and row 3 is out. That leaves 3
  // x 2 pixels.
  for (int y = 1; y < 3; ++y)
    for (int x = 2; x < 5; ++x) expected.push_back(y * W + x);
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "counter-clockwise" : "clockwise");
    fill(0);
    auto q = quad(2.5f, 1.5f, 5.5f, 3.5f, 0.5f, argb(255, 255, 255, 255));
    // Swapping the second and fourth corners turns the winding round without moving the shape, so
    // coverage must depend neither on the winding nor on the order in which an edge's ends are
    // given.
    if (reversed) std::swap(q[1], q[3]);
    ASSERT_EQ(fan(q), DD_OK);
    EXPECT_EQ(coverage(), expected);
  }
}

TEST_F(D3DTest, TrianglesSharingAnEdgeCoverEachPixelOnceWithoutGaps) {
  // Additive blending shows a pixel drawn twice as a doubled value.
  state(D3DRENDERSTATE_ZENABLE, 0);
  // With factors ONE and ONE a pixel on a shared edge that both triangles drew would hold 128 per
  // channel instead of 64, which the exact comparison below catches.
  state(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
  state(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
  state(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
  fill(0);
  uint32_t c = argb(255, 64, 64, 64);
  // A convex pentagon gives three triangles with two shared diagonals. The uneven fractions give
  // the edges varied slopes instead of running them along pixel rows or centres.
  std::vector<PlatD3DTLVertex> fan5 = {vtx(1.3f, 0.7f, 0.5f, c), vtx(9.6f, 2.2f, 0.5f, c), vtx(12.1f, 9.9f, 0.5f, c),
                                       vtx(6.0f, 14.2f, 0.5f, c), vtx(0.4f, 7.5f, 0.5f, c)};
  ASSERT_EQ(fan(fan5), DD_OK);
  int covered = 0;
  for (int y = 0; y < H; ++y) {
    // On a row without any covered pixel first stays -1, and the gap check below is skipped.
    int first = -1, last = -1;
    for (int x = 0; x < W; ++x) {
      uint16_t p = px(x, y);
      if (!p) continue;
      EXPECT_EQ(p, rgb565(64, 64, 64)) << "pixel " << x << "," << y;
      if (first < 0) first = x;
      last = x;
      ++covered;
    }
    // A convex polygon covers one run per row: no crack along the diagonals.
    for (int x = first; first >= 0 && x <= last; ++x) EXPECT_NE(px(x, y), 0) << "gap at " << x << "," << y;
  }
  // The pentagon's area is about 103 pixels, so 80 leaves room for edge pixels while still
  // catching a missing triangle.
  EXPECT_GT(covered, 80);
}

TEST_F(D3DTest, DegenerateFarAndNonFiniteTrianglesDrawNothing) {
  fill(0);
  uint32_t c = argb(255, 255, 255, 255);
  // The three points lie on one line, so the area is zero. Such a triangle, like the two after it,
  // is dropped silently: the call still answers DD_OK.
  ASSERT_EQ(fan({vtx(1, 1, 0.5f, c), vtx(5, 5, 0.5f, c), vtx(9, 9, 0.5f, c)}), DD_OK);
  // One corner at x = 2000000 drops the whole triangle, even though part of it would lie on the
  // target. Compare the viewport test, where corners 100 pixels outside are merely clipped.
  ASSERT_EQ(fan({vtx(1, 1, 0.5f, c), vtx(2e6f, 1, 0.5f, c), vtx(1, 9, 0.5f, c)}), DD_OK);
  ASSERT_EQ(fan({vtx(1, 1, 0.5f, c), vtx(NAN, 1, 0.5f, c), vtx(1, 9, 0.5f, c)}), DD_OK);
  EXPECT_TRUE(coverage().empty());
}

TEST_F(D3DTest, TheViewportClipsDrawing) {
  fill(0);
  // The fields are left, top, width and height, so columns 4 to 6 and rows 5 to 6 remain, six
  // pixels in all.
  ASSERT_EQ(platD3DDeviceSetViewport(device, PlatD3DViewport{4, 5, 3, 2}), DD_OK);
  ASSERT_EQ(fan(quad(-100, -100, 100, 100, 0.5f, argb(255, 255, 255, 255))), DD_OK);
  std::vector<int> expected;
  for (int y = 5; y < 7; ++y)
    for (int x = 4; x < 7; ++x) expected.push_back(y * W + x);
  EXPECT_EQ(coverage(), expected);
  // A viewport without width is refused outright; it is not taken as one that clips everything.
  EXPECT_EQ(platD3DDeviceSetViewport(device, PlatD3DViewport{0, 0, 0, 4}), DDERR_INVALIDPARAMS);
}

// ---- Shading ----

TEST_F(D3DTest, GouraudInterpolatesAtPixelCentresAndFlatTakesTheFirstVertex) {
  state(D3DRENDERSTATE_ZENABLE, 0);
  std::vector<PlatD3DTLVertex> tri = {vtx(0, 0, 0.5f, argb(255, 255, 0, 0)), vtx(8, 0, 0.5f, argb(255, 0, 255, 0)),
                                      vtx(0, 8, 0.5f, argb(255, 0, 0, 255))};
  ASSERT_EQ(fan(tri), DD_OK);
  // At (1.5, 1.5) the weights are 0.625, 0.1875, 0.1875.
  EXPECT_EQ(px(1, 1), rgb565(159, 48, 48));
  // At (4.5, 0.5): 0.375, 0.5625, 0.0625 -> 95.6, 143.4, 15.9.
  EXPECT_EQ(px(4, 0), rgb565(96, 143, 16));
  // Flat shading gives the whole triangle the first vertex's red. Pixel (5, 1) lies toward the
  // green corner, where interpolation would have given mostly green.
  state(D3DRENDERSTATE_SHADEMODE, D3DSHADE_FLAT);
  fill(0);
  ASSERT_EQ(fan(tri), DD_OK);
  EXPECT_EQ(px(1, 1), rgb565(255, 0, 0));
  EXPECT_EQ(px(5, 1), rgb565(255, 0, 0));
}

TEST_F(D3DTest, FogBlendsTowardTheFogColourByTheInterpolatedFactorInBothShadeModes) {
  state(D3DRENDERSTATE_ZENABLE, 0);
  state(D3DRENDERSTATE_FOGENABLE, 1);
  state(D3DRENDERSTATE_FOGCOLOR, 0x0000FF);
  uint32_t c = argb(255, 200, 100, 0);
  // Uniform factor 64: (200*64 + 127) / 255 = 50, (100*64 + 127) / 255 = 25, (255*191 + 127) / 255 = 191.
  ASSERT_EQ(fan({vtx(0, 0, 0.5f, c, 0, 0, 64), vtx(4, 0, 0.5f, c, 0, 0, 64), vtx(0, 4, 0.5f, c, 0, 0, 64)}), DD_OK);
  EXPECT_EQ(px(0, 0), rgb565(50, 25, 191));
  // No fog at factor 255; the factor is interpolated under flat shading too.
  state(D3DRENDERSTATE_SHADEMODE, D3DSHADE_FLAT);
  fill(0);
  ASSERT_EQ(fan({vtx(0, 0, 0.5f, c, 0, 0, 255), vtx(16, 0, 0.5f, c, 0, 0, 0), vtx(0, 16, 0.5f, c, 0, 0, 255)}),
            DD_OK);
  // At (0.5, 0.5) the factor is 0.96875 * 255 = 247.03, at (12.5, 0.5) 0.21875 * 255 = 55.78.
  EXPECT_EQ(px(0, 0), rgb565(194, 97, 8));
  // The factor 55.78 rounds to 56, then (200*56 + 127) / 255 = 44, (100*56 + 127) / 255 = 22 and
  // (255*199 + 127) / 255 = 199. The 127 makes the integer division round to the nearest value.
  EXPECT_EQ(px(12, 0), rgb565(44, 22, 199));
  state(D3DRENDERSTATE_FOGENABLE, 0);
  fill(0);
  // A factor of 0 would turn the pixel into pure fog colour, so getting the vertex colour back
  // shows that the factor is ignored while fog is off.
  ASSERT_EQ(fan({vtx(0, 0, 0.5f, c, 0, 0, 0), vtx(4, 0, 0.5f, c, 0, 0, 0), vtx(0, 4, 0.5f, c, 0, 0, 0)}), DD_OK);
  EXPECT_EQ(px(0, 0), rgb565(200, 100, 0));
}

TEST_F(D3DTest, SpecularIsAddedOnlyWhenEnabled) {
  state(D3DRENDERSTATE_ZENABLE, 0);
  PlatD3DTLVertex v[3] = {vtx(0, 0, 0.5f, argb(255, 100, 200, 0)), vtx(4, 0, 0.5f, argb(255, 100, 200, 0)),
                          vtx(0, 4, 0.5f, argb(255, 100, 200, 0))};
  // This replaces the whole word, the fog byte in the top included. That does no harm here, as fog
  // is never enabled in this test.
  for (PlatD3DTLVertex& p : v) p.specular = argb(255, 20, 100, 30);
  ASSERT_EQ(platD3DDeviceDrawPrimitive(device, D3DPT_TRIANGLEFAN, v, 3), DD_OK);
  EXPECT_EQ(px(0, 0), rgb565(100, 200, 0));
  state(D3DRENDERSTATE_SPECULARENABLE, 1);
  ASSERT_EQ(platD3DDeviceDrawPrimitive(device, D3DPT_TRIANGLEFAN, v, 3), DD_OK);
  // Each channel is added and held at 255: 100 + 20 = 120, 200 + 100 = 300 is cut to 255, and 0 +
  // 30 = 30.
  EXPECT_EQ(px(0, 0), rgb565(120, 255, 30));
}

// The fogged, depth-tested draws that most of a scene is made of, flat or
// textured, give the pixels and depths they give with a specular colour of
// zero added.
TEST_F(D3DTest, AZeroSpecularChangesNoPixelOrDepthOfFoggedDepthTestedDraws) {
  state(D3DRENDERSTATE_FOGENABLE, 1);
  state(D3DRENDERSTATE_FOGCOLOR, 0x4080C0);
  state(D3DRENDERSTATE_TEXTUREPERSPECTIVE, 1);
  state(D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_LINEAR);
  state(D3DRENDERSTATE_TEXTUREMIN, D3DFILTER_LINEAR);
  state(D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_MODULATE);
  std::vector<uint16_t> texels(16);
  for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<uint16_t>(i * 4099 + 17);
  PlatD3DTexture* tex = texture(4, 4, k565, texels);
  // The vertices' specular colour is 0 (vtx puts only the fog factor there).
  const std::vector<PlatD3DTLVertex> flat = {vtx(0.3f, 0.2f, 0.6f, argb(255, 250, 20, 90), 0, 0, 255),
                                             vtx(15.7f, 3.1f, 0.2f, argb(255, 10, 200, 30), 0, 0, 40),
                                             vtx(2.2f, 15.6f, 0.9f, argb(255, 90, 90, 250), 0, 0, 160)};
  const std::vector<PlatD3DTLVertex> textured = {vtx(1.1f, 1.3f, 0.3f, argb(255, 255, 128, 64), 0, 0, 200, 1.0f),
                                                 vtx(14.6f, 2.4f, 0.8f, argb(255, 64, 255, 128), 3, 0, 90, 0.3f),
                                                 vtx(13.2f, 14.9f, 0.5f, argb(255, 128, 64, 255), 3, 3, 20, 0.5f),
                                                 vtx(0.4f, 12.7f, 0.7f, argb(255, 200, 200, 200), 0, 3, 255, 0.8f)};
  // Draws the same two fans each time, starting from cleared colour and depth, so that only the
  // specular switch differs. The texture is taken off before the flat fan because the previous run
  // leaves it set.
  auto scene = [&](uint32_t specular) {
    clear();
    state(D3DRENDERSTATE_SPECULARENABLE, specular);
    state(D3DRENDERSTATE_SHADEMODE, D3DSHADE_FLAT);
    EXPECT_EQ(platD3DDeviceSetTexture(device, nullptr), DD_OK);
    EXPECT_EQ(fan(flat), DD_OK);
    // Across the first: in front of it in places, behind it in others.
    state(D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD);
    EXPECT_EQ(platD3DDeviceSetTexture(device, tex), DD_OK);
    EXPECT_EQ(fan(textured), DD_OK);
    return pixelsAndDepths();
  };
  // Both runs must agree in every value, depths included. The coverage check that follows looks at
  // the target as the second run left it.
  const std::vector<uint16_t> plain = scene(0);
  EXPECT_EQ(plain, scene(1));
  // Not a match of empty targets: most of it is drawn.
  EXPECT_GT(coverage().size(), static_cast<size_t>(W * H / 2));
}

// The textured kind fetches several texels at once where the texture wraps
// both ways at a power-of-two size: whatever the coordinates, filter and
// address modes, it gives the texels the general path fetches one by one
// (a zero specular colour sends the same draw there).
TEST_F(D3DTest, TheFoggedTexturedKindFetchesTheTexelsTheGeneralPathFetches) {
  // The u and v values count repeats of the texture. In the far case -9000.6 * 8 is texel -72004.8
  // and 8200.2 * 4 is texel 32800.8, outside the 16-bit signed range, so wrapping must still work
  // there. The minified cases run 5.3 * 8 = 42.4 texels across fewer than 16 pixels.
  struct Case {
    const char* what;
    int width, height;
    float u0, v0, u1, v1;  // at the top-left and bottom-right corners
    uint32_t perspective, address_u;
    bool clear = false;  // a fog factor of 255 at every corner
  } cases[] = {
      {"magnified, perspective", 8, 4, 0.1f, 0.2f, 0.9f, 1.7f, 1, D3DTADDRESS_WRAP},
      {"magnified, affine", 8, 4, -0.3f, 0.1f, 1.4f, 0.8f, 0, D3DTADDRESS_WRAP},
      {"minified to the nearest texel", 8, 4, 0.0f, 0.0f, 5.3f, 9.1f, 1, D3DTADDRESS_WRAP},
      {"far past the texture's 2^16th repeat", 8, 4, -9000.6f, 8200.2f, -8999.2f, 8201.5f, 1, D3DTADDRESS_WRAP},
      {"clamped along u", 8, 4, -0.4f, 0.0f, 1.3f, 2.0f, 1, D3DTADDRESS_CLAMP},
      {"a width that is not a power of two", 6, 4, -0.2f, 0.0f, 1.6f, 1.0f, 1, D3DTADDRESS_WRAP},
      {"magnified, no fog at any corner", 8, 4, 0.1f, 0.2f, 0.9f, 1.7f, 1, D3DTADDRESS_WRAP, true},
      {"minified, no fog at any corner", 8, 4, 0.0f, 0.0f, 5.3f, 9.1f, 1, D3DTADDRESS_WRAP, true},
  };
  state(D3DRENDERSTATE_FOGENABLE, 1);
  state(D3DRENDERSTATE_FOGCOLOR, 0x30A050);
  state(D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_LINEAR);
  state(D3DRENDERSTATE_TEXTUREMIN, D3DFILTER_LINEAR);
  state(D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_MODULATE);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint16_t> texels(static_cast<size_t>(c.width * c.height));
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<uint16_t>(i * 7919 + 4093);
    // Each case gets a new texture, since the sizes differ; all of them live until TearDown.
    ASSERT_EQ(platD3DDeviceSetTexture(device, texture(c.width, c.height, k565, texels)), DD_OK);
    state(D3DRENDERSTATE_TEXTUREPERSPECTIVE, c.perspective);
    state(D3DRENDERSTATE_TEXTUREADDRESSU, c.address_u);
    // The second and third corners are shifted by fractions of these spans, so u and v both change
    // along slanted directions instead of following rows and columns.
    const float du = c.u1 - c.u0, dv = c.v1 - c.v0;
    std::vector<PlatD3DTLVertex> face = {
        vtx(0.2f, 0.4f, 0.3f, argb(255, 255, 200, 64), c.u0, c.v0, 230, 1.0f),
        vtx(15.8f, 1.1f, 0.8f, argb(255, 64, 255, 128), c.u1, c.v0 + 0.1f * dv, 90, 0.4f),
        vtx(15.1f, 15.7f, 0.5f, argb(255, 128, 64, 255), c.u1 - 0.05f * du, c.v1, 20, 0.6f),
        vtx(0.6f, 14.9f, 0.7f, argb(255, 220, 220, 220), c.u0, c.v1, 255, 0.9f)};
    if (c.clear)
      for (PlatD3DTLVertex& v : face) v.specular = 255u << 24;
    auto draw = [&](uint32_t specular) {
      clear();
      state(D3DRENDERSTATE_SPECULARENABLE, specular);
      EXPECT_EQ(fan(face), DD_OK);
      return pixelsAndDepths();
    };
    // The two calls run in this order, so the target holds the second picture when coverage()
    // reads it below.
    const std::vector<uint16_t> kind = draw(0), general = draw(1);
    for (int i = 0; i < W * H; ++i) {
      ASSERT_EQ(kind[2 * i], general[2 * i]) << "pixel " << i % W << ", " << i / W;
      ASSERT_EQ(kind[2 * i + 1], general[2 * i + 1]) << "depth " << i % W << ", " << i / W;
    }
    EXPECT_GT(coverage().size(), static_cast<size_t>(W * H / 2));
  }
}

// The translucent kind (the texel's alpha times the diffuse alpha, blended
// over the target, fogged, depth-tested without depth writes) gives the
// pixels and depths of the general path, magnified (bilinear) and minified.
TEST_F(D3DTest, TheTranslucentKindBlendsAsTheGeneralPathDoes) {
  state(D3DRENDERSTATE_FOGENABLE, 1);
  state(D3DRENDERSTATE_FOGCOLOR, 0x5090D0);
  state(D3DRENDERSTATE_TEXTUREPERSPECTIVE, 1);
  state(D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_LINEAR);
  state(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
  state(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
  std::vector<uint16_t> texels(16);
  for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<uint16_t>(i * 6151 + 977);
  PlatD3DTexture* tex = texture(4, 4, k4444, texels);
  const std::vector<PlatD3DTLVertex> back = {vtx(0, 0, 0.5f, argb(255, 200, 40, 90)), vtx(16, 0, 0.2f, argb(255, 30, 220, 60)),
                                             vtx(16, 16, 0.8f, argb(255, 60, 60, 240)), vtx(0, 16, 0.5f, argb(255, 250, 250, 0))};
  // One repeat spreads 4 texels over about 15 pixels and magnifies. Seven repeats put 28 texels
  // there, nearly two a pixel, and minify.
  for (float repeat : {1.0f, 7.0f}) {
    SCOPED_TRACE(repeat > 1 ? "minified" : "magnified");
    const std::vector<PlatD3DTLVertex> face = {
        vtx(0.4f, 0.6f, 0.3f, argb(200, 255, 200, 64), 0, 0, 230, 1.0f),
        vtx(15.6f, 1.2f, 0.7f, argb(90, 64, 255, 128), repeat, 0, 60, 0.4f),
        vtx(14.8f, 15.5f, 0.6f, argb(255, 128, 64, 255), repeat, repeat, 20, 0.6f),
        vtx(1.1f, 14.2f, 0.4f, argb(30, 220, 220, 220), 0, repeat, 255, 0.9f)};
    // Every state that the translucent draw changes is set again first, because the second run
    // starts with what the first one left. If depth writes stayed off, for example, the background
    // would leave its depths at 0 and the face would no longer be hidden by it.
    auto draw = [&](uint32_t specular) {
      clear();
      state(D3DRENDERSTATE_SPECULARENABLE, 0);
      state(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
      state(D3DRENDERSTATE_ZWRITEENABLE, 1);
      EXPECT_EQ(platD3DDeviceSetTexture(device, nullptr), DD_OK);
      EXPECT_EQ(fan(back), DD_OK);
      state(D3DRENDERSTATE_SPECULARENABLE, specular);
      state(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
      // The face is tested against the background's depths but must not replace them. At the top
      // left it lies behind (0.3 against 0.5), at the top right in front (0.7 against 0.2), so
      // both outcomes occur.
      state(D3DRENDERSTATE_ZWRITEENABLE, 0);
      state(D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_MODULATEALPHA);
      EXPECT_EQ(platD3DDeviceSetTexture(device, tex), DD_OK);
      EXPECT_EQ(fan(face), DD_OK);
      state(D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_MODULATE);
      return pixelsAndDepths();
    };
    const std::vector<uint16_t> kind = draw(0), general = draw(1);
    for (int i = 0; i < W * H; ++i) {
      ASSERT_EQ(kind[2 * i], general[2 * i]) << "pixel " << i % W << ", " << i / W;
      ASSERT_EQ(kind[2 * i + 1], general[2 * i + 1]) << "depth " << i % W << ", " << i / W;
    }
  }
}

// ---- Depth ----

TEST_F(D3DTest, DepthTestsAndWritesFollowZFuncZWriteAndZEnable) {
  uint32_t red = argb(255, 255, 0, 0), green = argb(255, 0, 255, 0), blue = argb(255, 0, 0, 255);
  // Larger depths are nearer under the fixture's GREATEREQUAL, and the cleared depth 0 is the
  // farthest. That is why 0.8 hides 0.4 in the next draw.
  ASSERT_EQ(fan(quad(0, 0, 4, 4, 0.8f, red)), DD_OK);
  EXPECT_EQ(zat(1, 1), 52428);  // trunc(0.8 * 65535 + 0.5)
  ASSERT_EQ(fan(quad(0, 0, 4, 4, 0.4f, green)), DD_OK);  // farther: hidden
  EXPECT_EQ(px(1, 1), rgb565(255, 0, 0));
  ASSERT_EQ(fan(quad(0, 0, 4, 4, 0.8f, blue)), DD_OK);  // equal depth passes
  EXPECT_EQ(px(1, 1), rgb565(0, 0, 255));
  // ALWAYS lets the draw at 0.1 through although 0.8 is stored there. With writes off the stored
  // depth must survive, which separates the test from the write.
  state(D3DRENDERSTATE_ZFUNC, D3DCMP_ALWAYS);
  state(D3DRENDERSTATE_ZWRITEENABLE, 0);
  ASSERT_EQ(fan(quad(0, 0, 4, 4, 0.1f, green)), DD_OK);
  EXPECT_EQ(px(1, 1), rgb565(0, 255, 0));
  EXPECT_EQ(zat(1, 1), 52428);  // not written
  state(D3DRENDERSTATE_ZFUNC, D3DCMP_GREATEREQUAL);
  state(D3DRENDERSTATE_ZWRITEENABLE, 1);
  state(D3DRENDERSTATE_ZENABLE, 0);
  ASSERT_EQ(fan(quad(0, 0, 4, 4, 0.1f, red)), DD_OK);  // no test, no write
  EXPECT_EQ(px(1, 1), rgb565(255, 0, 0));
  EXPECT_EQ(zat(1, 1), 52428);
  // Depths outside 0..1 are clamped.
  state(D3DRENDERSTATE_ZENABLE, 1);
  // 7.0 is held at 1.0 and stored as 65535; converting it unclamped would not fit the 16-bit
  // depth.
  ASSERT_EQ(fan(quad(0, 0, 4, 4, 7.0f, blue)), DD_OK);
  EXPECT_EQ(zat(1, 1), 65535);
}

// The fogged kind tests four depths at once: under every ZFUNC, against
// depths equal to, above and below its own, it keeps the pixels and depths
// the general path keeps (a zero specular colour sends the same draw there).
TEST_F(D3DTest, TheFoggedKindTestsDepthsAsTheGeneralPathDoesUnderEveryZFunc) {
  state(D3DRENDERSTATE_FOGENABLE, 1);
  state(D3DRENDERSTATE_FOGCOLOR, 0x204060);
  state(D3DRENDERSTATE_SHADEMODE, D3DSHADE_FLAT);
  const std::vector<PlatD3DTLVertex> face = {vtx(0.1f, 0.3f, 0.2f, argb(255, 250, 30, 90), 0, 0, 200),
                                             vtx(15.9f, 0.8f, 0.9f, argb(255, 10, 200, 30), 0, 0, 200),
                                             vtx(15.4f, 15.8f, 0.5f, argb(255, 90, 90, 250), 0, 0, 200),
                                             vtx(0.3f, 15.2f, 0.4f, argb(255, 90, 90, 250), 0, 0, 200)};
  // The same positions give the same depths as the first face, so wherever a depth isn't moved
  // below, the second draw meets exactly its own value. That tells GREATER from GREATEREQUAL and
  // LESS from LESSEQUAL.
  std::vector<PlatD3DTLVertex> second = face;
  for (PlatD3DTLVertex& v : second) v.color = argb(255, 40, 250, 250);
  // The comparison functions are consecutive numbers from NEVER to ALWAYS, so the loop visits
  // every one of them.
  for (uint32_t func = D3DCMP_NEVER; func <= D3DCMP_ALWAYS; ++func) {
    SCOPED_TRACE("ZFUNC " + std::to_string(func));
    // Every other function with a fog factor of 255 at every corner.
    for (PlatD3DTLVertex& v : second) v.specular = (func % 2 ? 255u : 200u) << 24;
    // The first face is laid down under ALWAYS, whatever function is being tested. Its depths run
    // from about 0.2 to 0.9 of 65535, so moving them by 300 can't wrap. Pixels outside the face
    // may wrap from 0 to 65236, equally in both runs, and the second face doesn't cover them.
    auto scene = [&](uint32_t specular) {
      clear();
      state(D3DRENDERSTATE_SPECULARENABLE, specular);
      state(D3DRENDERSTATE_ZFUNC, D3DCMP_ALWAYS);
      EXPECT_EQ(fan(face), DD_OK);
      // A third of the depths moved off the face's own, up or down.
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
          if ((x + y) % 3 == 1) zat(x, y) = static_cast<uint16_t>(zat(x, y) + ((x & 1) ? 300 : -300));
      state(D3DRENDERSTATE_ZFUNC, func);
      EXPECT_EQ(fan(second), DD_OK);
      return pixelsAndDepths();
    };
    const std::vector<uint16_t> kind = scene(0), general = scene(1);
    for (int i = 0; i < W * H; ++i) {
      ASSERT_EQ(kind[2 * i], general[2 * i]) << "pixel " << i % W << ", " << i / W;
      ASSERT_EQ(kind[2 * i + 1], general[2 * i + 1]) << "depth " << i % W << ", " << i / W;
    }
  }
}

// ---- Alpha blending and dither ----

TEST_F(D3DTest, SourceAlphaBlendingMixesWithTheWidenedDestination) {
  state(D3DRENDERSTATE_ZENABLE, 0);
  state(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
  state(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
  fill(0xFFFF);
  // An alpha of 128 has no effect until blending is enabled; the next draw repeats the same quad
  // with it on.
  ASSERT_EQ(fan(quad(0, 0, 4, 4, 0.5f, argb(128, 255, 0, 0))), DD_OK);
  EXPECT_EQ(px(1, 1), rgb565(255, 0, 0));  // blending off
  fill(0xFFFF);
  state(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
  ASSERT_EQ(fan(quad(0, 0, 4, 4, 0.5f, argb(128, 255, 0, 0))), DD_OK);
  // 255*128/255 + 255*127/255 = 255; 0 + 127; 0 + 127.
  EXPECT_EQ(px(1, 1), rgb565(255, 127, 127));
  // A destination 5-6-5 pixel widens by repeating its bits: 0x0841 is (8, 8, 8).
  fill(0x0841);
  ASSERT_EQ(fan(quad(0, 0, 4, 4, 0.5f, argb(64, 0, 0, 200))), DD_OK);
  // 8*191/255 = 6; 200*64/255 + 6 = 56.
  EXPECT_EQ(px(1, 1), rgb565(6, 6, 56));
}

TEST_F(D3DTest, DitherAddsTheOrderedMatrixBeforeCuttingTheBits) {
  state(D3DRENDERSTATE_ZENABLE, 0);
  state(D3DRENDERSTATE_DITHERENABLE, 1);
  // 100 is 12 * 8 + 4, halfway through a 5-bit step, so adding 4 or more carries into the next:
  // 100 + 4 = 104 and 104 >> 3 = 13. At (0, 0) the matrix adds 0 and gives 12, at (1, 0) it adds 8
  // >> 1 = 4 and gives 13.
  ASSERT_EQ(fan(quad(0, 0, 4, 4, 0.5f, argb(255, 100, 0, 0))), DD_OK);
  // Red keeps 5 bits: 100 >> 3 = 12, and 13 where the matrix value >> 1 is at least 4.
  const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(px(x, y) >> 11, (bayer[y][x] >> 1) >= 4 ? 13 : 12) << x << "," << y;
}

// ---- Textures ----

TEST_F(D3DTest, TextureBlendsCombineTexelAndDiffuseAsWrittenDown) {
  state(D3DRENDERSTATE_ZENABLE, 0);
  // One texel of each format, drawn over a white destination.
  struct Case {
    // The texel is written in the texture's own format, while expected is the 5-6-5 value of the
    // target. The white destination makes a skipped or fully transparent pixel show up as 0xFFFF.
    const char* name;
    PlatDDPixelFormat format;
    uint16_t texel;
    uint32_t blend;
    uint32_t diffuse;
    bool alpha_blend;
    uint16_t expected;
  } cases[] = {
      {"decal 565", k565, rgb565(200, 100, 40), D3DTBLEND_DECAL, argb(255, 10, 10, 10), false, rgb565(200, 100, 40)},
      // 0x6 in 4 bits is 0x66; red 0xA -> 0xAA = 170 modulated by 128 -> 85.
      {"modulate 4444 takes the texel alpha", k4444, 0x6A00, D3DTBLEND_MODULATE, argb(255, 128, 128, 128), true,
       static_cast<uint16_t>(rgb565(85 * 102 / 255 + 255 * 153 / 255, 255 * 153 / 255, 255 * 153 / 255))},
      {"modulate 565 takes the vertex alpha", k565, rgb565(255, 255, 255), D3DTBLEND_MODULATE,
       argb(0, 128, 64, 32), true, 0xFFFF},
      // Alpha 0xF * 51 / 255 = 51: blue 255*51/255 + 255*204/255 = 255; red 0 + 204.
      {"modulate alpha 4444", k4444, 0xF00F, D3DTBLEND_MODULATEALPHA, argb(51, 255, 255, 255), true,
       rgb565(204, 204, 255)},
      {"decal mask writes an opaque 1555 texel", k1555, 0xFC00, D3DTBLEND_DECALMASK, argb(0, 0, 0, 0), true,
       rgb565(255, 0, 0)},
      {"decal mask skips a clear 1555 texel", k1555, 0x7C00, D3DTBLEND_DECALMASK, argb(255, 0, 0, 0), false, 0xFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fill(0xFFFF);
    state(D3DRENDERSTATE_ALPHABLENDENABLE, c.alpha_blend ? 1 : 0);
    state(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    state(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    state(D3DRENDERSTATE_TEXTUREMAPBLEND, c.blend);
    // With a single texel every sample reads the same value, so neither coordinates nor filtering
    // can affect the result.
    ASSERT_EQ(platD3DDeviceSetTexture(device, texture(1, 1, c.format, {c.texel})), DD_OK);
    ASSERT_EQ(fan(quad(0, 0, 4, 4, 0.5f, c.diffuse)), DD_OK);
    EXPECT_EQ(px(1, 1), c.expected);
  }
}

// More formats than the device keeps decoded for the texture loads: every
// one widens its channels by repeating their bits.
TEST_F(D3DTest, TexelsOfManyFormatsWidenByRepeatingTheirBits) {
  state(D3DRENDERSTATE_ZENABLE, 0);
  state(D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_DECAL);
  // Bit i of the widened byte (from the top) is bit i mod `bits` of the value.
  auto widen = [](uint32_t value, int bits) {
    // The three bits 101 repeat as 10110110, which is 182. Repeating the bits takes a full value
    // to 255 and keeps 0 at 0, whatever the width.
    int out = 0;
    for (int i = 0; i < 8; ++i) out |= static_cast<int>((value >> (bits - 1 - i % bits)) & 1) << (7 - i);
    return out;
  };
  const struct {
    int r, g, b;
  } formats[] = {{5, 6, 5}, {5, 5, 5}, {4, 4, 4}, {3, 3, 2}, {2, 3, 3}, {6, 5, 5},
                 {1, 1, 1}, {3, 2, 3}, {2, 2, 2}, {7, 5, 4}, {4, 6, 6}};
  for (const auto& f : formats) {
    SCOPED_TRACE(testing::Message() << f.r << "-" << f.g << "-" << f.b);
    // Blue takes the lowest bits, green those above and red the next. The widths of a format must
    // add up to 16 or less to fit a texel.
    const uint32_t blue_mask = (1u << f.b) - 1, green_mask = ((1u << f.g) - 1) << f.b,
                   red_mask = ((1u << f.r) - 1) << (f.b + f.g);
    // Takes the leading bits of three different patterns, so swapped channels or a wrong shift
    // show. For 5-6-5 they are 10101, 110011 and 10011, or 21, 51 and 19, which widen to 173, 207
    // and 156.
    const uint32_t r = (0xAAAAu >> (16 - f.r)), g = (0xCCCCu >> (16 - f.g)), b = (0x9999u >> (16 - f.b));
    const uint16_t texel = static_cast<uint16_t>(r << (f.b + f.g) | g << f.b | b);
    fill(0);
    ASSERT_EQ(platD3DDeviceSetTexture(device, texture(1, 1, {16, red_mask, green_mask, blue_mask, 0}, {texel})), DD_OK);
    ASSERT_EQ(fan(quad(0, 0, 2, 2, 0.5f, 0xFFFFFFFF)), DD_OK);
    EXPECT_EQ(px(1, 1), rgb565(widen(r, f.r), widen(g, f.g), widen(b, f.b)));
  }
}

TEST_F(D3DTest, ADecalMaskTexelWithAlphaBitZeroWritesNeitherColourNorDepth) {
  state(D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_DECALMASK);
  fill(rgb565(0, 0, 255));
  // Left texel opaque green, right texel clear.
  ASSERT_EQ(platD3DDeviceSetTexture(device, texture(2, 1, k1555, {0x83E0, 0x03E0})), DD_OK);
  // Two texels over eight pixels give each texel four columns, so pixel 1 samples the opaque one
  // and pixel 6 the clear one.
  ASSERT_EQ(fan(quad(0, 0, 8, 2, 0.7f, argb(255, 255, 255, 255))), DD_OK);
  EXPECT_EQ(px(1, 0), rgb565(0, 255, 0));
  // The product must be formed in double precision. 0.7f is slightly below 0.7, so it gives
  // 45874.4992 and, with 0.5 added, cuts to 45874; in single precision the product would round to
  // 45874.5 and end as 45875.
  EXPECT_EQ(zat(1, 0), static_cast<uint16_t>(static_cast<double>(0.7f) * 65535.0 + 0.5));
  EXPECT_EQ(px(6, 0), rgb565(0, 0, 255));
  // The depth is still the starting 0, so a later draw behind the clear texel isn't hidden by it.
  EXPECT_EQ(zat(6, 0), 0);
}

TEST_F(D3DTest, BilinearFilteringWeighsTheFourTexelsAndAddressModesPickThem) {
  state(D3DRENDERSTATE_ZENABLE, 0);
  state(D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_DECAL);
  state(D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_LINEAR);
  ASSERT_EQ(platD3DDeviceSetTexture(device, texture(2, 1, k565, {0x0000, 0xFFFF})), DD_OK);
  // Eight pixels over the two texels: sample points -0.375, -0.125, ... 1.375.
  struct Case {
    uint32_t address;
    int grey[8];
  } cases[] = {{D3DTADDRESS_CLAMP, {0, 0, 32, 96, 159, 223, 255, 255}},
               {D3DTADDRESS_WRAP, {96, 32, 32, 96, 159, 223, 223, 159}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address == D3DTADDRESS_CLAMP ? "clamp" : "wrap");
    state(D3DRENDERSTATE_TEXTUREADDRESSU, c.address);
    // Pixel x samples at (x + 0.5) / 4 - 0.5 texels. Pixel 0 is at -0.375: clamped it reads black
    // twice and gives 0, wrapped it takes 0.375 of the white texel and gives 96. Pixel 7 at 1.375
    // gives 255 clamped, but 0.625 * 255 = 159 wrapped.
    ASSERT_EQ(fan(quad(0, 0, 8, 1, 0.5f, 0xFFFFFFFF)), DD_OK);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(px(x, 0), rgb565(c.grey[x], c.grey[x], c.grey[x])) << "pixel " << x;
  }
  // Two texels a pixel minify: the nearest texel stands, whatever the
  // minification filter asks; the samples fall on texels 1, 3, 5, 7 (wrapped:
  // the white one).
  state(D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_NEAREST);
  state(D3DRENDERSTATE_TEXTUREMIN, D3DFILTER_LINEAR);
  // Black and white averaged would come out grey, so pure white shows that a single texel was
  // taken.
  ASSERT_EQ(fan(quad(0, 0, 4, 1, 0.5f, 0xFFFFFFFF, 0, 0, 4, 1)), DD_OK);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(px(x, 0), rgb565(255, 255, 255)) << "pixel " << x;
}

TEST_F(D3DTest, PerspectiveCorrectionFollowsRhwAndIsAffineWithoutIt) {
  state(D3DRENDERSTATE_ZENABLE, 0);
  state(D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_DECAL);
  // The texel's value is its own index, which fits the five blue bits, so a decal pixel read back
  // tells directly which texel was sampled.
  std::vector<uint16_t> ramp(16);
  for (int i = 0; i < 16; ++i) ramp[static_cast<size_t>(i)] = static_cast<uint16_t>(i);
  ASSERT_EQ(platD3DDeviceSetTexture(device, texture(16, 1, k565, ramp)), DD_OK);
  // The left edge is four times nearer than the right.
  auto strip = [](void) {
    std::vector<PlatD3DTLVertex> v = {vtx(0, 0, 0.5f, 0xFFFFFFFF, 0, 0, 255, 1.0f),
                                      vtx(16, 0, 0.5f, 0xFFFFFFFF, 1, 0, 255, 0.25f),
                                      vtx(16, 1, 0.5f, 0xFFFFFFFF, 1, 1, 255, 0.25f),
                                      vtx(0, 1, 0.5f, 0xFFFFFFFF, 0, 1, 255, 1.0f)};
    return v;
  };
  // The fan's diagonal splits the row into the runs 0-7 and 8-15; each is
  // perspective-correct at its ends (and would be every 16th pixel), linear
  // between.
  auto exact = [](int x) {
    // Interpolates u * rhw and rhw linearly and divides them. For x = 8, t is 0.53125 and the
    // result 2.125 / 0.6015625 = 3.53, while the affine value would be 8.5.
    double t = (x + 0.5) / 16.0;
    return 16.0 * t * 0.25 / ((1 - t) + t * 0.25);
  };
  for (int perspective : {0, 1}) {
    SCOPED_TRACE(perspective ? "perspective" : "affine");
    state(D3DRENDERSTATE_TEXTUREPERSPECTIVE, static_cast<uint32_t>(perspective));
    ASSERT_EQ(fan(strip()), DD_OK);
    for (int x = 0; x < 16; ++x) {
      double texel = (x + 0.5);
      if (perspective) {
        // The expected value is linear between the ends of a run, not exact at each pixel. For x =
        // 12 it lies 4/7 of the way from 3.53 to 14.17, at 9.61, so texel 9 is expected where the
        // exact formula gives 7.55.
        int a = x < 8 ? 0 : 8, b = x < 8 ? 7 : 15;
        texel = exact(a) + (exact(b) - exact(a)) * (x - a) / (b - a);
      }
      // Near a whole number the smallest rounding difference could pick either neighbour, so such
      // a pixel proves nothing.
      if (std::fabs(texel - std::round(texel)) < 0.01) continue;  // too close to a texel edge to call
      EXPECT_EQ(px(x, 0), static_cast<uint16_t>(std::floor(texel))) << "pixel " << x;
    }
  }
}

TEST_F(D3DTest, TextureLoadCopiesOnlyBetweenTexturesOfOneSizeAndFormat) {
  // The load takes the destination first and the source second. Texture d holds as many texels as
  // a, but in a 4 x 1 shape, so an equal amount of data is not enough for a copy.
  PlatD3DTexture* a = texture(2, 2, k1555, {1, 2, 3, 4});
  PlatD3DTexture* b = texture(2, 2, k1555, {0, 0, 0, 0});
  PlatD3DTexture* c = texture(2, 2, k4444, {0, 0, 0, 0});
  PlatD3DTexture* d = texture(4, 1, k1555, {0, 0, 0, 0});
  ASSERT_EQ(platD3DTextureLoad(b, a), DD_OK);
  PlatDDLocked m = platDDSurfaceMemory(platD3DTextureSurface(b));
  // One pitch down and one to the right is the last texel, so the copy went through the second row
  // too.
  EXPECT_EQ(m.pixels[m.pitch / 2 + 1], 4);
  EXPECT_EQ(platD3DTextureLoad(c, a), D3DERR_TEXTURE_LOAD_FAILED);
  EXPECT_EQ(platD3DTextureLoad(d, a), D3DERR_TEXTURE_LOAD_FAILED);
  PlatDDLocked l;
  // A locked source blocks the load. The lock is given back below, before TearDown releases the
  // surface.
  ASSERT_EQ(platDDSurfaceLock(platD3DTextureSurface(a), &l), DD_OK);
  EXPECT_EQ(platD3DTextureLoad(b, a), DDERR_SURFACEBUSY);
  platDDSurfaceUnlock(platD3DTextureSurface(a));
  // Only texture surfaces have a texture interface.
  PlatD3DTexture* none = nullptr;
  EXPECT_EQ(platD3DTextureFromSurface(target, &none), D3DERR_TEXTURE_NO_SUPPORT);
  EXPECT_EQ(none, nullptr);
}

// A texture loaded again, as the HUD's displays are every frame, draws as a
// new texture with the same texels would: rows that changed, rows that did
// not, and the first row where a wrapped bilinear sample meets it again
// below the last.
TEST_F(D3DTest, ATextureLoadedAgainDrawsAsANewTextureWithItsTexels) {
  // The engine's textured draw: modulated, fogged, depth-tested.
  state(D3DRENDERSTATE_FOGENABLE, 1);
  state(D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_LINEAR);
  const uint16_t k = 0x0000, w = 0xFFFF, r = 0xF800;
  PlatD3DTexture* source = texture(2, 2, k565, {k, k, k, k});
  PlatD3DTexture* loaded = texture(2, 2, k565, {k, k, k, k});
  // Clears before each draw, so the order in which the two pictures of a comparison are made
  // doesn't matter.
  auto picture = [&](PlatD3DTexture* t) {
    clear();
    EXPECT_EQ(platD3DDeviceSetTexture(device, t), DD_OK);
    EXPECT_EQ(fan(quad(0, 0, 8, 8, 0.5f, 0xFFFFFFFF)), DD_OK);
    return pixelsAndDepths();
  };
  // Consecutive entries change only the first row, nothing at all, or both rows. Over 8 pixels the
  // last pixel row samples at 1.375 and mixes the second texel row with the first, so a change of
  // the first row alone must reach the bottom of the picture as well.
  const std::vector<uint16_t> steps[] = {
      {k, k, k, k}, {w, w, k, k}, {w, w, k, k}, {k, k, w, r}, {r, k, w, r}, {w, w, w, w}, {k, k, k, k}};
  for (const std::vector<uint16_t>& texels : steps) {
    SCOPED_TRACE(::testing::PrintToString(texels));
    // Only the source's memory is rewritten; the texture being drawn changes through the load
    // alone.
    PlatDDLocked m = platDDSurfaceMemory(platD3DTextureSurface(source));
    for (int i = 0; i < 4; ++i) m.pixels[(i / 2) * (m.pitch / 2) + i % 2] = texels[static_cast<size_t>(i)];
    ASSERT_EQ(platD3DTextureLoad(loaded, source), DD_OK);
    // The reference is a new texture at every step, so nothing kept from an earlier load can
    // affect it.
    EXPECT_EQ(picture(loaded), picture(texture(2, 2, k565, texels)));
  }
}

// ---- Wire frame and points ----

TEST_F(D3DTest, WireFrameDrawsTheEdgesAndLeavesTheInside) {
  state(D3DRENDERSTATE_ZENABLE, 0);
  state(D3DRENDERSTATE_FILLMODE, D3DFILL_WIREFRAME);
  fill(0);
  ASSERT_EQ(fan({vtx(1, 1, 0.5f, 0xFFFFFFFF), vtx(9, 1, 0.5f, 0xFFFFFFFF), vtx(1, 9, 0.5f, 0xFFFFFFFF)}), DD_OK);
  for (int i = 1; i <= 9; ++i) {
    EXPECT_NE(px(i, 1), 0) << "top " << i;
    EXPECT_NE(px(1, i), 0) << "left " << i;
    EXPECT_NE(px(i, 10 - i), 0) << "diagonal " << i;
  }
  EXPECT_EQ(px(3, 3), 0);
  // Each edge covers 9 pixels, both ends included, and the three corners are shared: 3 * 9 - 3 =
  // 24. The exact count also rules out stray pixels beside the lines.
  EXPECT_EQ(coverage().size(), 24u);
}

TEST_F(D3DTest, APointCoversThePixelItFallsInWithItsOwnColourAndDepth) {
  fill(0);
  // The position is cut down and not rounded: 3.99 falls in column 3. The two points differ in
  // colour and depth, so neither may take its values from the other.
  PlatD3DTLVertex p[2] = {vtx(3.99f, 2.0f, 0.5f, argb(255, 0, 255, 0)), vtx(15.5f, 15.5f, 0.25f, argb(255, 255, 0, 0))};
  ASSERT_EQ(platD3DDeviceDrawPrimitive(device, D3DPT_POINTLIST, p, 2), DD_OK);
  EXPECT_EQ(px(3, 2), rgb565(0, 255, 0));
  EXPECT_EQ(px(15, 15), rgb565(255, 0, 0));
  // 0.5 * 65535 + 0.5 = 32768, the same conversion as for triangles.
  EXPECT_EQ(zat(3, 2), 32768);
  EXPECT_EQ(coverage().size(), 2u);
}

// ---- Calls refused ----

TEST_F(D3DTest, DrawingNeedsAnOpenSceneAndAnUnlockedLiveTarget) {
  auto q = quad(0, 0, 4, 4, 0.5f, 0xFFFFFFFF);
  // SetUp has already opened the scene, so a second begin is refused.
  EXPECT_EQ(platD3DDeviceBeginScene(device), D3DERR_SCENE_IN_SCENE);
  PlatDDLocked l;
  ASSERT_EQ(platDDSurfaceLock(target, &l), DD_OK);
  EXPECT_EQ(fan(q), DDERR_SURFACEBUSY);
  platDDSurfaceUnlock(target);
  // The fault is injected for one draw only, yet it leaves the target lost, so the draw after it
  // fails by itself.
  platDDInjectFault(PlatDDOp::D3DDraw, DDERR_SURFACELOST, 1);
  EXPECT_EQ(fan(q), DDERR_SURFACELOST);
  EXPECT_EQ(fan(q), DDERR_SURFACELOST);  // stays lost until restored
  ASSERT_EQ(platDDSurfaceRestore(target), DD_OK);
  EXPECT_EQ(fan(q), DD_OK);
  // A fan needs at least three vertices; too few are an error here, unlike a triangle without
  // area, which is accepted and draws nothing.
  EXPECT_EQ(platD3DDeviceDrawPrimitive(device, D3DPT_TRIANGLEFAN, q.data(), 2), DDERR_INVALIDPARAMS);
  EXPECT_EQ(platD3DDeviceDrawPrimitive(device, 4, q.data(), 4), D3DERR_INVALIDPRIMITIVETYPE);
  ASSERT_EQ(platD3DDeviceEndScene(device), DD_OK);
  EXPECT_EQ(platD3DDeviceEndScene(device), D3DERR_SCENE_NOT_IN_SCENE);
  EXPECT_EQ(fan(q), D3DERR_SCENE_NOT_IN_SCENE);
}

TEST_F(D3DTest, StatesRefuseValuesTheyDoNotTakeAndKeepTheOldOne) {
  uint32_t v = 0;
  EXPECT_EQ(platD3DDeviceSetRenderState(device, D3DRENDERSTATE_SRCBLEND, 3), DDERR_INVALIDPARAMS);
  EXPECT_EQ(platD3DDeviceSetRenderState(device, D3DRENDERSTATE_CULLMODE, 3), DDERR_INVALIDPARAMS);
  // A state the device doesn't know answers DDERR_UNSUPPORTED, while a known state with a bad
  // value answers DDERR_INVALIDPARAMS.
  EXPECT_EQ(platD3DDeviceSetRenderState(device, 1, 0), DDERR_UNSUPPORTED);
  EXPECT_EQ(platD3DDeviceSetRenderState(device, 9999, 0), DDERR_UNSUPPORTED);
  ASSERT_EQ(platD3DDeviceGetRenderState(device, D3DRENDERSTATE_SRCBLEND, &v), DD_OK);
  // Still the starting value, since the fixture sets no state but ZFUNC. The refused 3 must not
  // have been stored.
  EXPECT_EQ(v, D3DBLEND_ONE);
  ASSERT_EQ(platD3DDeviceGetRenderState(device, D3DRENDERSTATE_SHADEMODE, &v), DD_OK);
  EXPECT_EQ(v, D3DSHADE_GOURAUD);
  ASSERT_EQ(platD3DDeviceGetRenderState(device, D3DRENDERSTATE_ZENABLE, &v), DD_OK);
  EXPECT_EQ(v, 1u);  // on, since a depth surface is attached
  EXPECT_EQ(platD3DDeviceSetLightState(device, D3DLIGHTSTATE_FOGMODE, 9), DDERR_INVALIDPARAMS);
  ASSERT_EQ(platD3DDeviceSetLightState(device, D3DLIGHTSTATE_FOGMODE, D3DFOG_LINEAR), DD_OK);
  ASSERT_EQ(platD3DDeviceGetLightState(device, D3DLIGHTSTATE_FOGMODE, &v), DD_OK);
  EXPECT_EQ(v, D3DFOG_LINEAR);
  // A valid value that fails for another reason must leave the old one in place too, which the
  // read back confirms.
  platDDInjectFault(PlatDDOp::D3DRenderState, DDERR_GENERIC, 1);
  EXPECT_EQ(platD3DDeviceSetRenderState(device, D3DRENDERSTATE_SRCBLEND, D3DBLEND_ZERO), DDERR_GENERIC);
  ASSERT_EQ(platD3DDeviceGetRenderState(device, D3DRENDERSTATE_SRCBLEND, &v), DD_OK);
  EXPECT_EQ(v, D3DBLEND_ONE);
}

TEST_F(D3DTest, DevicesComeFromTheAdapterConfigurationAndNeedARenderableTarget) {
  PlatDDConfig c = platDDDefaultConfig();
  // A reference into c, so the changes below alter the configuration that is then set.
  PlatD3DDeviceInfo& info = c.adapters[0].d3d_devices[0];
  info.texture_caps = D3DPTEXTURECAPS_SQUAREONLY;
  info.z_formats = {PlatDDZFormat{DDPF_ZBUFFER | DDPF_STENCILBUFFER, 16}, PlatDDZFormat{DDPF_ZBUFFER, 16}};
  // Set after the 3D object exists, and the calls below still see it: the formats are listed as
  // configured here and in the same order, the one with stencil first.
  platDDSetConfig(c);
  std::vector<uint32_t> flags;
  ASSERT_EQ(platD3DEnumZBufferFormats(
                d3d, nullptr,
                [](const PlatDDZFormat& f, void* ctx) {
                  static_cast<std::vector<uint32_t>*>(ctx)->push_back(f.flags);
                  return true;
                },
                &flags),
            DD_OK);
  EXPECT_EQ(flags, (std::vector<uint32_t>{DDPF_ZBUFFER | DDPF_STENCILBUFFER, DDPF_ZBUFFER}));
  PlatD3DDevice* second = nullptr;
  // A device identifier of 16 bytes that fits no configured device. A null one, as SetUp passes,
  // is accepted instead.
  uint8_t wrong[16] = {9};
  EXPECT_EQ(platD3DCreateDevice(d3d, wrong, target, &second), D3DERR_INVALID_DEVICE);
  EXPECT_EQ(platD3DCreateDevice(d3d, nullptr, zbuf, &second), DDERR_INVALIDSURFACETYPE);
  ASSERT_EQ(platD3DCreateDevice(d3d, c.adapters[0].d3d_devices[0].guid, target, &second), DD_OK);
  PlatD3DDeviceDesc hw{}, emulation{};
  ASSERT_EQ(platD3DDeviceGetCaps(second, &hw, &emulation), DD_OK);
  EXPECT_EQ(hw.texture_caps, D3DPTEXTURECAPS_SQUAREONLY);
  // Only texture_caps was changed above, so the width comes from the default configuration. The
  // emulation description reports no texture size at all.
  EXPECT_EQ(hw.max_texture_width, 1024u);
  EXPECT_EQ(emulation.max_texture_width, 0u);
  // TearDown releases only the fixture's own device, so this one has to be released here.
  platD3DDeviceRelease(second);
  // A depth surface must match its target and attaches once.
  EXPECT_EQ(platDDSurfaceAddAttached(target, zbuf), DDERR_SURFACEALREADYATTACHED);
}

}  // namespace
