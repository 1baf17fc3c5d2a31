// The image blit: clipping of the source to the image and of the
// destination to the clip, masks, colour keys, palettes, the block copy,
// the route through an image's own surface, and rectangles of any size.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "qUtil/qUtlRandom.h"
#include "render_fixture.h"

namespace {

// A 16-bit image whose pixel at (x, y) is its own coordinate, never 0.
TestImage numbered(int width, int height) {
  // Row y + 1 sits in the high byte and column x + 1 in the low one: (5, 3) holds 0x0406. This
  // works for sides up to 255; beyond that the parts would mix or fall off the top.
  TestImage t = TestImage::make16(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) t.pixels[static_cast<size_t>(y) * width + x] = static_cast<uint16_t>(((y + 1) << 8) | (x + 1));
  return t;
}

uint16_t number(int x, int y) { return static_cast<uint16_t>(((y + 1) << 8) | (x + 1)); }

TEST_F(RenderTest, AnImageLandsAtItsPlaceAndIsClippedToTheTarget) {
  TestTarget t(16, 8);
  t.select();
  TestImage img = numbered(6, 4);
  // Columns 0 to 2 of the image land on 13 to 15, and its rows 2 and 3 on rows 0 and 1; the rest
  // falls outside.
  qRndrBlitSoftware(&img.image, 13, -2, 0, nullptr);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      bool inside = x >= 13 && y < 2;
      EXPECT_EQ(t.at(x, y), inside ? number(x - 13, y + 2) : 0) << x << "," << y;
    }
  EXPECT_TRUE(t.guardsIntact());
}

TEST_F(RenderTest, ASourceRectangleOutsideTheImageIsClippedAndMovesTheDestination) {
  TestTarget t(16, 16);
  t.select();
  TestImage img = numbered(6, 4);
  QVidRect src{-3, -2, 40, 3};  // 43 wide, of which columns 0..5 and rows 0..2 exist
  // Cutting 3 columns and 2 rows off the source's top left moves the destination from (2, 5) to
  // (5, 7). Without that shift the image would slide toward its clipped corner.
  qRndrBlitSoftware(&img.image, 2, 5, 0, &src);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      bool inside = x >= 5 && x < 11 && y >= 7 && y < 10;
      EXPECT_EQ(t.at(x, y), inside ? number(x - 5, y - 7) : 0) << x << "," << y;
    }
}

TEST_F(RenderTest, SourcesOver2048DrawNothing) {
  TestTarget t(8, 8);
  t.select();
  TestImage img = numbered(4, 4);
  // The first two are one over the limit and the third has its right edge left of its left one.
  // The limit is tested on the rectangle as given: once clipped to the image, the first two would
  // be a drawable 4 by 4.
  QVidRect too_wide{0, 0, 2049, 4}, too_high{0, 0, 4, 2049}, backwards{3, 0, 1, 4};
  qRndrBlitSoftware(&img.image, 0, 0, 0, &too_wide);
  qRndrBlitSoftware(&img.image, 0, 0, 0, &too_high);
  qRndrBlitSoftware(&img.image, 0, 0, 0, &backwards);
  EXPECT_EQ(t.at(0, 0), 0);
  QVidRect widest{0, 0, 2048, 4};
  qRndrBlitSoftware(&img.image, 0, 0, 0, &widest);
  EXPECT_EQ(t.at(3, 3), number(3, 3));
}

TEST_F(RenderTest, MaskValuesLeaveBlendOrWriteByTheFormatsThresholds) {
  struct Case {
    bool f555;
    int m;
    enum { kLeave, kBlend, kWrite } expect;
  } cases[] = {{false, 0, Case::kLeave},   {false, 3, Case::kLeave},  {false, 4, Case::kBlend},
               {false, 128, Case::kBlend}, {false, 251, Case::kBlend}, {false, 252, Case::kWrite},
               {true, 7, Case::kLeave},    {true, 8, Case::kBlend},   {true, 251, Case::kBlend},
               {true, 252, Case::kWrite}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.f555 ? "555 " : "565 ") << c.m);
    start(c.f555);
    const uint16_t under = c.f555 ? 0x7FFF : 0xFFFF;
    TestTarget t(2, 1, 0, under);
    t.select();
    TestImage img = TestImage::make16(2, 1);
    img.addMask();
    img.pixels = {0x0000, 0x4210};
    // Below 4 in 565 and below 8 in 555 the pixel is left, from 252 on the source is written, and
    // in between they are blended. Both pixels carry the same mask value, over a black and a grey
    // source.
    img.mask = {static_cast<uint8_t>(c.m), static_cast<uint8_t>(c.m)};
    img.rebind();
    qRndrBlitSoftware(&img.image, 0, 0, 0, nullptr);
    for (int x = 0; x < 2; ++x) {
      uint16_t want = c.expect == Case::kLeave   ? under
                      : c.expect == Case::kWrite ? img.pixels[x]
                                                 : referenceBlend(img.pixels[x], under, c.m, c.f555);
      EXPECT_EQ(t.at(x, 0), want) << "pixel " << x;
    }
  }
}

TEST_F(RenderTest, ADarkerMaskedSourceLowersEveryChannelWithoutBorrowing) {
  for (bool f555 : {false, true}) {
    start(f555);
    TestTarget t(1, 1, 0, 0x0421);  // 1 in each channel's lowest bit (565: red 0, green 33, blue 1)
    t.select();
    TestImage img = TestImage::make16(1, 1);
    img.addMask();
    // 200 lies in the blending range of both formats. The black source is below the pixel beneath,
    // so a difference taken on the packed word could borrow across channels.
    img.mask = {200};
    img.rebind();
    qRndrBlitSoftware(&img.image, 0, 0, 0, nullptr);
    EXPECT_EQ(t.at(0, 0), referenceBlend(0, 0x0421, 200, f555)) << f555;
  }
}

TEST_F(RenderTest, TransparentImagesSkipTheirKey) {
  TestTarget t(4, 1, 0, 0x1111);
  t.select();
  TestImage img = TestImage::make16(4, 1);
  // 0x0000 is drawn: only the key passed to the blit, 0x00AA, is left out, and zero has no special
  // meaning.
  img.pixels = {0x0000, 0x00AA, 0x0BBB, 0x00AA};
  img.image.flags |= QIMG_FLAG_TRANSPARENT;
  qRndrBlitSoftware(&img.image, 0, 0, 0x00AA, nullptr);
  EXPECT_EQ(t.copy(), (std::vector<uint16_t>{0x0000, 0x1111, 0x0BBB, 0x1111}));

  TestTarget p(4, 1, 0, 0x1111);
  p.select();
  TestImage pal = TestImage::makePalette(4, 1);
  // Index 200 lies above 127, so an index read as a signed byte would miss its palette entry.
  pal.indices = {0, 7, 200, 7};
  pal.palette[0] = 0x0F0F;
  pal.palette[7] = 0x0777;
  pal.palette[200] = 0xC8C8;
  pal.image.flags |= QIMG_FLAG_TRANSPARENT;
  pal.rebind();
  qRndrBlitSoftware(&pal.image, 0, 0, 7, nullptr);  // the index is compared, the colour written
  EXPECT_EQ(p.copy(), (std::vector<uint16_t>{0x0F0F, 0x1111, 0xC8C8, 0x1111}));
  // Without the transparent flag the key means nothing.
  pal.image.flags &= static_cast<uint8_t>(~QIMG_FLAG_TRANSPARENT);
  qRndrBlitSoftware(&pal.image, 0, 0, 7, nullptr);
  EXPECT_EQ(p.copy(), (std::vector<uint16_t>{0x0F0F, 0x0777, 0xC8C8, 0x0777}));
}

TEST_F(RenderTest, AMaskedPaletteImageBlendsItsPaletteColours) {
  TestTarget t(2, 1, 0, 0xFFFF);
  t.select();
  TestImage pal = TestImage::makePalette(2, 1);
  pal.indices = {1, 2};
  pal.palette[1] = 0xF800;
  pal.palette[2] = 0x001F;
  pal.addMask();
  pal.mask = {255, 100};
  pal.rebind();
  qRndrBlitSoftware(&pal.image, 0, 0, 0, nullptr);
  EXPECT_EQ(t.at(0, 0), 0xF800);
  EXPECT_EQ(t.at(1, 0), referenceBlend(0x001F, 0xFFFF, 100, false));
}

TEST_F(RenderTest, TheBlockCopyAndTheRowCopyGiveTheSamePixels) {
  // Image rows as long as target rows, drawn over whole rows: one block.
  TestImage img = numbered(24, 10);
  // Starting at row 1, the ten image rows leave rows 0 and 11 untouched, so a block copy one row
  // too long would show at row 11.
  TestTarget block(24, 12);
  block.select();
  qRndrBlitSoftware(&img.image, 0, 1, 0, nullptr);
  // The same through a target whose rows are longer: row by row.
  TestTarget rows(24, 12, 8);
  rows.select();
  qRndrBlitSoftware(&img.image, 0, 1, 0, nullptr);
  EXPECT_EQ(block.copy(), rows.copy());
  EXPECT_EQ(block.at(23, 10), number(23, 9));
  EXPECT_EQ(block.at(0, 11), 0);
  EXPECT_TRUE(block.guardsIntact());
  EXPECT_TRUE(rows.guardsIntact());
}

TEST_F(RenderTest, NothingIsDrawnWithoutATargetOrWithAnUnusableImage) {
  TestImage img = numbered(4, 4);
  qRndrBlitSoftware(&img.image, 0, 0, 0, nullptr);  // no target yet
  TestTarget t(4, 4);
  t.select();
  TestImage pal = TestImage::makePalette(4, 4);
  pal.image.palette = nullptr;
  qRndrBlitSoftware(&pal.image, 0, 0, 0, nullptr);
  TestImage eight = numbered(4, 4);
  eight.image.flags = 0;  // 8-bit pixels without a palette
  qRndrBlitSoftware(&eight.image, 0, 0, 0, nullptr);
  qRndrBlit(nullptr, 0, 0, 0, nullptr);
  EXPECT_EQ(t.copy(), std::vector<uint16_t>(16, 0));
}

// Rectangles from data (glyphs, screen files, script windows) can be anything.
int wildCoordinate() {
  // The ends of int, where a sum or difference of two sides overflows, and both sides of the 2048
  // limit on the source size.
  static const int kEdges[] = {INT_MIN, INT_MIN + 1, -2049, -2048, -1, 0, 1, 2047, 2048, 2049, INT_MAX - 1, INT_MAX};
  switch (qUtlRand() % 4) {
    case 0: return kEdges[qUtlRand() % (sizeof kEdges / sizeof kEdges[0])];
    case 1: return qUtlRand() % 80 - 20;
    case 2: return (qUtlRand() << 16 | qUtlRand()) - (1 << 30);
    default: return qUtlRand() % 5000 - 2500;
  }
}

// About a third are palette images and about a third have a mask; of those without one, half are
// transparent. The sides are 1 to 40, never 0.
TestImage randomImage() {
  int w = 1 + qUtlRand() % 40, h = 1 + qUtlRand() % 40;
  TestImage img = qUtlRand() % 3 == 0 ? TestImage::makePalette(w, h) : TestImage::make16(w, h);
  for (auto& p : img.pixels) p = static_cast<uint16_t>(qUtlRand());
  for (auto& i : img.indices) i = static_cast<uint8_t>(qUtlRand());
  for (auto& c : img.palette) c = static_cast<uint16_t>(qUtlRand());
  if (qUtlRand() % 3 == 0) {
    img.addMask();
    for (auto& m : img.mask) m = static_cast<uint8_t>(qUtlRand());
  } else if (qUtlRand() % 2) {
    img.image.flags |= QIMG_FLAG_TRANSPARENT;
  }
  img.rebind();
  return img;
}

TEST_F(RenderTest, NoRectangleHoweverWildTouchesMemoryOutsideTheTarget) {
  qUtlSRand(19);
  int drawn = 0;
  for (int round = 0; round < 3000; ++round) {
    // Rounds 0, 1000 and 2000 switch to 555 and rounds 500, 1500 and 2500 to 565, so both formats
    // see 1500 rounds.
    if (round % 500 == 0) start(round % 1000 == 0);
    TestTarget t(1 + qUtlRand() % 48, 1 + qUtlRand() % 48, qUtlRand() % 3);
    // A clip rectangle from data too: the pitch bounds its width, and the
    // height the test keeps within the rows it owns.
    bool wild_clip = qUtlRand() % 2;
    // The remainder by 64 is taken before std::abs, so INT_MIN becomes 0 instead of overflowing.
    // The height is thus at most 63 and is then cut to the rows of the target.
    QVidRect clip{0, 0, wild_clip ? wildCoordinate() : t.width(),
                  std::min(t.height(), wild_clip ? std::abs(wildCoordinate() % 64) : t.height())};
    qRndrSetTarget(t.pixels(), &clip, 16, t.pitch());
    int w, h;
    // The size the renderer accepted, which can differ from the clip asked for. This size, not the
    // rectangle, marks where pixels may change.
    qRndrGetTarget(&w, &h, nullptr, nullptr);
    ASSERT_LE(w, t.pitch() / 2);
    std::vector<uint16_t> before = t.memory();
    TestImage img = randomImage();
    QVidRect src{wildCoordinate(), wildCoordinate(), wildCoordinate(), wildCoordinate()};
    // About half the rounds use a modest rectangle, so that it overlaps an image of up to 40 by 40
    // and something is left after clipping.
    if (qUtlRand() % 2) src = QVidRect{qUtlRand() % 8 - 4, qUtlRand() % 8 - 4, qUtlRand() % 50, qUtlRand() % 50};
    bool wild_place = qUtlRand() % 2;
    int x = wild_place ? wildCoordinate() : qUtlRand() % (t.width() + 20) - 10;
    int y = wild_place ? wildCoordinate() : qUtlRand() % (t.height() + 20) - 10;
    qRndrBlitSoftware(&img.image, x, y, qUtlRand(), qUtlRand() % 4 ? &src : nullptr);
    ASSERT_TRUE(t.unchangedOutside(before, w, h)) << "round " << round;
    // Counts the rounds that changed something; a blit that rejected everything would otherwise
    // pass.
    drawn += t.memory() != before;
  }
  EXPECT_GT(drawn, 300);  // the rectangles are wild, yet many still draw
}

TEST_F(RenderVideoTest, WildBlitsIntoTheLockedRenderBufferStayInsideIt) {
  ASSERT_EQ(open(QVID_320x200x16), 0);
  qUtlSRand(2105);
  for (int round = 0; round < 400; ++round) {
    ASSERT_EQ(qVidLockRender(), 0);
    QVidRect clip{wildCoordinate(), wildCoordinate(), wildCoordinate(), wildCoordinate()};
    // All four sides are wild here, unlike in the test above, so the size of the locked buffer
    // itself has to bound the clip.
    qRndrSetTarget(qVidGetRenderPixels(), &clip, 16, qVidGetRenderPitch());
    int w, h;
    qRndrGetTarget(&w, &h, nullptr, nullptr);
    ASSERT_LE(w, 320);
    ASSERT_LE(h, 200);
    TestImage img = randomImage();
    QVidRect src{wildCoordinate(), wildCoordinate(), wildCoordinate(), wildCoordinate()};
    qRndrBlit(&img.image, wildCoordinate(), wildCoordinate(), 0, &src);
    qRndrBlit(&img.image, qUtlRand() % 400 - 40, qUtlRand() % 300 - 40, 0, nullptr);
    qVidUnlockRender();
  }
}

TEST_F(RenderVideoTest, AnImageWithItsOwnSurfaceGoesThroughTheVideoLayerOnTheBackBufferOnly) {
  ASSERT_EQ(open(QVID_320x200x16), 0);  // pixel-doubled modes give images surfaces
  TestImage img = numbered(8, 8);
  ASSERT_NE(qVidImageSurfaceNew(&img.image), nullptr);
  ASSERT_EQ(qVidLockBack(), 0);
  // The mode is 320x200 but pixel-doubled, so the back buffer is 640 by 400.
  QVidRect screen{0, 0, 640, 400};
  qRndrSetTarget(qVidGetBackPixels(), &screen, 16, qVidGetBackPitch());
  // Reset after locking and selecting, so that the count covers the blit alone.
  platDDResetCounters();
  qRndrBlit(&img.image, 3, 4, 0, nullptr);
  EXPECT_EQ(platDDCallCount(PlatDDOp::Blt), 1);
  const QVidBuffer* back = qVidGetBuffer(QVID_BUFFER_BACK);
  auto at = [](const QVidBuffer* b, int x, int y) {
    // The pitch is in bytes, so the row is found with a byte pointer before the column is counted
    // in 16-bit pixels.
    return reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(b->pixels) + y * b->pitch)[x];
  };
  EXPECT_EQ(at(back, 3 + 7, 4 + 7), number(7, 7));
  // The render buffer is drawn in software.
  ASSERT_EQ(qVidLockRender(), 0);
  QVidRect view{0, 0, 320, 200};
  qRndrSetTarget(qVidGetRenderPixels(), &view, 16, qVidGetRenderPitch());
  platDDResetCounters();
  // The same image still owns its surface; only the target differs, and that decides the route.
  qRndrBlit(&img.image, 1, 1, 0, nullptr);
  EXPECT_EQ(platDDCallCount(PlatDDOp::Blt), 0);
  EXPECT_EQ(at(qVidGetBuffer(QVID_BUFFER_RENDER), 1, 1), number(0, 0));
  qVidUnlockRender();
  qVidImageSurfaceFree(&img.image);
}

}  // namespace
