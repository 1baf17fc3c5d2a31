// Image records, data blocks, masks, conversions, resampling, shade sets and
// the palette table. Expected colours are worked out by hand from the 8-bit
// channels the screen format keeps.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "qImage/qImage.h"
#include "qImage/qImgTexture.h"
#include "qUtil/qUtlBytes.h"
#include "qUtil/qUtlMemory.h"
#include "qVideo/qVideo.h"

namespace {

void use565() { qVidSetPixelFormat(5, 6, 5, 0xF800, 0x07E0, 0x001F); }
void use555() { qVidSetPixelFormat(5, 5, 5, 0x7C00, 0x03E0, 0x001F); }

// The level block of shade set s, level l, inside a palette buffer.
uint16_t* level(uint16_t* palette, int s, int l) { return palette + 256 + (s * 32 + l) * 256; }

struct Block {
  uint8_t flags = 0;
  int16_t width = 0, height = 0;
  uint8_t tag = 0;
  int16_t palette_size = 0;
  uint16_t hw_flags = 0;
  std::vector<uint16_t> pixels16{};
  std::vector<uint8_t> pixels8{};
  std::vector<uint8_t> mask{};
  std::vector<uint16_t> palette{};
  std::vector<uint8_t> bytes() const {
    QUtlByteWriter w;
    w.put_u8(flags);
    w.put_zeros(3);
    w.put_i16(width);
    w.put_i16(height);
    w.put_u8(tag);
    w.put_u8(0xAA);  // unread bytes carry junk
    w.put_u8(0xBB);
    w.put_u8(0xCC);
    w.put_i16(palette_size);
    w.put_u16(hw_flags);
    for (uint16_t v : pixels16) w.put_u16(v);
    w.put_bytes(pixels8.data(), pixels8.size());
    w.put_bytes(mask.data(), mask.size());
    for (uint16_t v : palette) w.put_u16(v);
    return w.bytes();
  }
};

// A temporary file holding bytes, positioned at its start.
struct TempFile {
  FILE* f = std::tmpfile();
  explicit TempFile(const std::vector<uint8_t>& bytes, size_t cut = 0) {
    std::fwrite(bytes.data(), 1, bytes.size() - cut, f);
    std::rewind(f);
  }
  ~TempFile() { std::fclose(f); }
};

// An image owning a fresh 16-bit pixel buffer.
QImgImage* image16(int w, int h) {
  QImgImage* image = qImgNew();
  qImgSetSize(image, w, h);
  image->flags = QIMG_FLAG_16BIT | QIMG_FLAG_OWN_PIXELS;
  image->pixels = qUtlCalloc(w * h, 2);
  return image;
}

class ImageTest : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override {
    for (int i = 0; i < qImgTextureCount; ++i) qImgFree(qImgTextureTable[i].image);
    reset();
  }
  static void reset() {
    qImgFreePalettes();
    std::memset(qImgTextureTable, 0, sizeof qImgTextureTable);
    qImgTextureCount = 0;
    use565();
  }
};

const QImgShadeSet kTowardBlue{0, 0, 0, 0, 0, 1, 0, 1};
const QImgShadeSet kTowardWhite{0, 0, 0, 1, 1, 1, 0, 1};

TEST_F(ImageTest, DefaultImageIsARedAndGreenCheckerboardThatReleaseKeeps) {
  QImgImage* d = qImgGetDefaultImage();
  ASSERT_EQ(d->width, 8);
  ASSERT_EQ(d->height, 8);
  EXPECT_EQ(d->pixel_count, 64);
  EXPECT_EQ(d->flags, 0x05);
  auto* px = static_cast<uint16_t*>(d->pixels);
  const uint16_t even[8] = {0xF800, 0xF800, 0x03E0, 0x03E0, 0xF800, 0xF800, 0x03E0, 0x03E0};
  const uint16_t odd[8] = {0x03E0, 0x03E0, 0xF800, 0xF800, 0x03E0, 0x03E0, 0xF800, 0xF800};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(px[y * 8 + x], (y % 2 ? odd : even)[x]) << x << "," << y;

  EXPECT_EQ(qImgRelease(d), nullptr);
  EXPECT_EQ(qImgFree(d), 0);
  qImgResample(d, 4);
  EXPECT_EQ(d->width, 8);
  EXPECT_EQ(d->pixels, px);
  EXPECT_EQ(px[2], 0x03E0);
  EXPECT_EQ(qImgFree(nullptr), 0);
}

TEST_F(ImageTest, SizesFlagsAndBytesPerPixel) {
  QImgImage* image = qImgNew();
  qImgSetSize(image, 40, 3);
  EXPECT_EQ(image->pixel_count, 120);
  EXPECT_EQ(image->row_length, 40);
  qImgSetFlags(image, QIMG_FLAG_16BIT);
  EXPECT_EQ(qImgBytesPerPixel(image), 2);
  EXPECT_EQ(qImgByteSize(image), 240);
  image->palette_size = 16;  // indices are one byte whatever the flag says
  EXPECT_EQ(qImgByteSize(image), 120);
  qImgSetFlags(image, 0);
  EXPECT_EQ(qImgBytesPerPixel(image), 1);
  qImgSetTag(image, 0x1FE);
  EXPECT_EQ(image->tag, 0xFE);

  uint8_t mask[120] = {};
  uint16_t pixels[120] = {};
  qImgSetPixels(image, pixels, nullptr);
  EXPECT_EQ(image->flags & QIMG_FLAG_TRANSPARENT, 0);
  qImgSetPixels(image, pixels, mask);
  EXPECT_EQ(image->flags, QIMG_FLAG_TRANSPARENT);
  qImgFree(image);  // owns nothing: the stack buffers stay untouched
}

TEST_F(ImageTest, FreeBuffersFreesOnlyWhatTheImageOwnsAndNeverASharedPalette) {
  uint16_t shared[256] = {};
  QImgImage* image = image16(2, 2);
  image->mask = static_cast<uint8_t*>(qUtlCalloc(4, 1));
  image->palette = shared;
  image->flags |= QIMG_FLAG_OWN_MASK | QIMG_FLAG_OWN_PALETTE | QIMG_FLAG_SHARED_PALETTE;
  qImgFreeBuffers(image);
  EXPECT_EQ(image->pixels, nullptr);
  EXPECT_EQ(image->mask, nullptr);
  EXPECT_EQ(image->palette, shared);
  EXPECT_EQ(image->flags, QIMG_FLAG_16BIT | QIMG_FLAG_OWN_PALETTE | QIMG_FLAG_SHARED_PALETTE);
  qImgFree(image);
}

PlatDDSurface* g_released_for = nullptr;
PlatDDSurface* fakeSurfaceFree(QImgImage* image) {
  g_released_for = image->surface;
  image->surface = nullptr;
  return nullptr;
}

TEST_F(ImageTest, FreeReleasesTheImagesOwnSurfaceThroughTheDriverTable) {
  auto saved = QVidDriverTable.image_surface_free;
  QVidDriverTable.image_surface_free = fakeSurfaceFree;
  QImgImage* image = image16(1, 1);
  auto* surface = reinterpret_cast<PlatDDSurface*>(&image->row_length);  // any non-null token
  image->surface = surface;
  g_released_for = nullptr;
  EXPECT_EQ(qImgFree(image), 0);
  EXPECT_EQ(g_released_for, surface);
  QVidDriverTable.image_surface_free = saved;
}

TEST_F(ImageTest, SixteenBitBlockWithMaskReadsHeaderPixelsAndMask) {
  Block b;
  b.flags = QIMG_FLAG_16BIT | QIMG_FLAG_TRANSPARENT | QIMG_FLAG_MASK_FOLLOWS;
  b.width = 2;
  b.height = 2;
  b.tag = 7;
  b.hw_flags = 3;
  b.pixels16 = {0x1234, 0xFFFF, 0x07E0, 0x001F};
  b.mask = {1, 0, 1, 1};
  auto bytes = b.bytes();
  bytes.push_back(0x5A);  // the next block's first byte
  TempFile file(bytes);
  QImgImage* image = qImgRead(file.f);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(std::ftell(file.f), 16 + 8 + 4);
  EXPECT_EQ(image->width, 2);
  EXPECT_EQ(image->height, 2);
  EXPECT_EQ(image->pixel_count, 4);
  EXPECT_EQ(image->row_length, 2);
  EXPECT_EQ(image->tag, 7);
  EXPECT_EQ(image->hw_flags, 3);
  EXPECT_EQ(image->flags, 0x01 | 0x02 | 0x08 | 0x20 | 0x40);
  auto* px = static_cast<uint16_t*>(image->pixels);
  EXPECT_EQ(px[0], 0x1234);
  EXPECT_EQ(px[1], 0xFFFF);
  ASSERT_NE(image->mask, nullptr);
  EXPECT_EQ(image->mask[1], 0);

  qImgClearMaskedPixels(image);
  EXPECT_EQ(px[0], 0x1234);
  EXPECT_EQ(px[1], 0x0000);
  EXPECT_EQ(px[2], 0x07E0);
  EXPECT_EQ(px[3], 0x001F);
  qImgRelease(image);
}

TEST_F(ImageTest, On555ScreenSixteenBitPixelsAreConverted) {
  use555();
  Block b;
  b.flags = QIMG_FLAG_16BIT;
  b.width = 4;
  b.height = 1;
  // 0x1234 is r 2, g 17, b 20; 5-5-5 keeps g's top five bits (8).
  b.pixels16 = {0xFFFF, 0x07E0, 0x1234, 0xF800};
  TempFile file(b.bytes());
  QImgImage* image = qImgRead(file.f);
  ASSERT_NE(image, nullptr);
  auto* px = static_cast<uint16_t*>(image->pixels);
  EXPECT_EQ(px[0], 0x7FFF);
  EXPECT_EQ(px[1], 0x03E0);
  EXPECT_EQ(px[2], (2 << 10) | (8 << 5) | 20);
  EXPECT_EQ(px[3], 0x7C00);
  qImgRelease(image);
}

TEST_F(ImageTest, PaletteImageWithMaskComesOutEightBitOpaqueOwningPixelsAndPalette) {
  for (bool on555 : {false, true}) {
    SCOPED_TRACE(on555 ? "5-5-5" : "5-6-5");
    on555 ? use555() : use565();
    const Block b{.flags = QIMG_FLAG_16BIT | QIMG_FLAG_TRANSPARENT | QIMG_FLAG_MASK_FOLLOWS, .width = 3,
                  .height = 1, .palette_size = 2, .pixels8 = {1, 0, 1}, .mask = {0, 1, 1},
                  .palette = {0xF800, 0x07E0}};
    auto bytes = b.bytes();
    TempFile file(bytes);
    QImgImage* image = qImgRead(file.f);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(std::ftell(file.f), static_cast<long>(bytes.size()));
    EXPECT_EQ(image->flags, 0x80 | 0x20);
    EXPECT_EQ(qImgBytesPerPixel(image), 1);
    EXPECT_EQ(image->mask, nullptr);
    EXPECT_EQ(static_cast<uint8_t*>(image->pixels)[0], 1);
    EXPECT_EQ(image->palette[0], on555 ? 0x7C00 : 0xF800);
    EXPECT_EQ(image->palette[1], on555 ? 0x03E0 : 0x07E0);
    qImgClearMaskedPixels(image);  // palette images keep their indices
    EXPECT_EQ(static_cast<uint8_t*>(image->pixels)[0], 1);
    qImgRelease(image);
  }
}

TEST_F(ImageTest, PaletteReadOnAScreenWithShadeSetsCarriesEveryLevel) {
  qImgAddShadeSet(&kTowardWhite);
  qImgAddShadeSet(&kTowardBlue);
  Block b;
  b.flags = QIMG_FLAG_16BIT;
  b.width = 1;
  b.height = 1;
  b.palette_size = 1;
  b.pixels8 = {0};
  b.palette = {0xF800};
  TempFile file(b.bytes());
  QImgImage* image = qImgRead(file.f);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(level(image->palette, 0, 0)[0], 0xF800);
  EXPECT_EQ(level(image->palette, 0, 31)[0], 0xFFFF);
  // Toward blue at level 16: t = 0.516129, red 123.39 -> 123 keeps 120, blue 131.61 -> 132 keeps 16.
  EXPECT_EQ(level(image->palette, 1, 16)[0], 0x7810);
  EXPECT_EQ(level(image->palette, 1, 31)[0], 0x001F);
  qImgRelease(image);
}

TEST_F(ImageTest, SharedPaletteBlockReadsNoPaletteAndIsNotExtended) {
  qImgAddShadeSet(&kTowardWhite);
  const Block b{.flags = QIMG_FLAG_SHARED_PALETTE, .width = 2, .height = 1, .palette_size = 256, .pixels8 = {3, 4}};
  auto bytes = b.bytes();
  TempFile file(bytes);
  QImgImage* image = qImgRead(file.f);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(std::ftell(file.f), static_cast<long>(bytes.size()));
  EXPECT_EQ(image->palette, nullptr);
  EXPECT_EQ(image->flags, QIMG_FLAG_SHARED_PALETTE | QIMG_FLAG_OWN_PIXELS);
  qImgRelease(image);
}

TEST_F(ImageTest, ReadDataTakesOnlyTheImagesOwnPixelSize) {
  Block b;
  b.width = 2;
  b.height = 1;
  b.pixels8 = {9, 8};
  TempFile file(b.bytes());
  QImgImage* image = qImgNew();
  ASSERT_EQ(qImgReadHeader(file.f, image), 0);
  image->pixels = qUtlCalloc(2, 1);
  image->flags |= QIMG_FLAG_OWN_PIXELS;
  EXPECT_EQ(qImgReadData(file.f, image, 2), 0);  // wider than the image: nothing read
  EXPECT_EQ(std::ftell(file.f), 16);
  EXPECT_EQ(qImgReadData(file.f, image, 0), 0);
  EXPECT_EQ(static_cast<uint8_t*>(image->pixels)[1], 8);

  image->flags |= QIMG_FLAG_16BIT;
  EXPECT_EQ(qImgReadData(file.f, image, 1), -1);  // narrower than the image
  EXPECT_EQ(qImgReadData(nullptr, image, 0), -1);
  EXPECT_EQ(qImgReadHeader(nullptr, image), -1);
  EXPECT_EQ(qImgReadHeader(file.f, nullptr), -1);
  qImgFree(image);
}

TEST_F(ImageTest, BadOrCutBlocksGiveNullOrAPartImageNeverACrash) {
  Block good;
  good.flags = QIMG_FLAG_16BIT | QIMG_FLAG_MASK_FOLLOWS;
  good.width = 2;
  good.height = 2;
  good.pixels16 = {1, 2, 3, 4};
  good.mask = {1, 1, 1, 1};

  EXPECT_EQ(qImgRead(nullptr), nullptr);
  {
    TempFile header_cut(good.bytes(), good.bytes().size() - 10);
    EXPECT_EQ(qImgRead(header_cut.f), nullptr);
  }
  {
    // Pixels claimed beyond the end of the file are never allocated.
    Block huge = good;
    huge.width = 30000;
    huge.height = 30000;
    TempFile file(huge.bytes());
    EXPECT_EQ(qImgRead(file.f), nullptr);
  }
  for (int16_t w : {0, -5}) {
    Block bad = good;
    bad.width = w;
    TempFile file(bad.bytes());
    EXPECT_EQ(qImgRead(file.f), nullptr) << w;
  }
  {
    Block bad = good;
    bad.palette_size = -1;
    TempFile file(bad.bytes());
    EXPECT_EQ(qImgRead(file.f), nullptr);
  }
  {
    // The mask is cut short: the image comes back with its pixels.
    TempFile file(good.bytes(), 2);
    QImgImage* image = qImgRead(file.f);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(static_cast<uint16_t*>(image->pixels)[3], 4);
    qImgRelease(image);
  }
  {
    Block pal;
    pal.flags = QIMG_FLAG_16BIT;
    pal.width = 1;
    pal.height = 1;
    pal.palette_size = 4;
    pal.pixels8 = {2};
    pal.palette = {1, 2, 3, 4};
    TempFile file(pal.bytes(), 3);
    QImgImage* image = qImgRead(file.f);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->palette[0], 1);
    qImgRelease(image);
  }
}

TEST_F(ImageTest, ShadeLevelsOfTwoColourBlendsOn565) {
  // Halfway toward white at level 0 and halfway toward black at level 31:
  // black becomes 0.5 (127.5 -> 128 in every channel), then black again.
  const QImgShadeSet half{1, 1, 1, 0, 0, 0, 0.5f, 0.5f};
  uint16_t in[2] = {0x0000, 0xFFFF};
  uint16_t out[2] = {};
  qImgShadePalette(&half, in, 2, 0, out);
  EXPECT_EQ(out[0], (128 << 8) | (128 << 3) | (128 >> 3));
  EXPECT_EQ(out[1], 0xFFFF);
  qImgShadePalette(&half, in, 2, 31, out);
  EXPECT_EQ(out[0], 0x0000);
  // White pulled halfway to black: 0.5 again.
  EXPECT_EQ(out[1], 0x8410);
}

TEST_F(ImageTest, ShadeLevelsOn555ReadFiveBitGreen) {
  use555();
  uint16_t in[3] = {0x03E0, 0x7FFF, 0x7C00};
  uint16_t out[3] = {};
  qImgShadePalette(&kTowardBlue, in, 3, 0, out);
  EXPECT_EQ(out[0], 0x03E0);
  EXPECT_EQ(out[1], 0x7FFF);
  EXPECT_EQ(out[2], 0x7C00);
  qImgShadePalette(&kTowardBlue, in, 3, 31, out);
  for (uint16_t v : out) EXPECT_EQ(v, 0x001F);
  // Level 16 of green: 123.39 -> 123 keeps 120 (15 << 5); blue 132 keeps 16.
  qImgShadePalette(&kTowardBlue, in, 1, 16, out);
  EXPECT_EQ(out[0], (15 << 5) | 16);
}

TEST_F(ImageTest, ShadeSetsAreFoundOnlyByExactlyEqualFloats) {
  EXPECT_EQ(qImgFindShadeSetExact(&kTowardBlue), -1);
  EXPECT_EQ(qImgAddShadeSet(&kTowardWhite), 0);
  EXPECT_EQ(qImgAddShadeSet(&kTowardBlue), 1);
  EXPECT_EQ(qImgGetShadeSetCount(), 2);
  const float blue[3] = {0, 0, 1};
  const float nearly[3] = {0, 0, 0.999f};
  EXPECT_EQ(qImgFindShadeSet(blue), 1);
  EXPECT_EQ(qImgFindShadeSet(nearly), -1);
  QImgShadeSet heavier = kTowardBlue;
  heavier.second_weight = 0.75f;
  EXPECT_EQ(qImgFindShadeSetExact(&heavier), -1);
  ASSERT_NE(qImgGetShadeSet(1), nullptr);
  EXPECT_EQ(qImgGetShadeSet(1)->second_b, 1.0f);
  EXPECT_EQ(qImgGetShadeSet(2), nullptr);
}

TEST_F(ImageTest, ExtendPaletteWithoutSetsReturnsItUnchanged) {
  auto* palette = static_cast<uint16_t*>(qUtlCalloc(256, 2));
  EXPECT_EQ(qImgExtendPalette(palette, 256), palette);
  qUtlFree(palette);
}

TEST_F(ImageTest, AddingASetGrowsTextureAndLibraryPalettesAndRepointsTheirUsers) {
  EXPECT_EQ(qImgAddShadeSet(&kTowardWhite), 0);

  // A library palette of 256 colours, already extended by set 0.
  auto* lib = static_cast<uint16_t*>(qUtlCalloc(256, 2));
  lib[0] = 0xF800;
  lib[255] = 0x001F;
  lib = qImgExtendPalette(lib, 256);
  EXPECT_EQ(level(lib, 0, 31)[255], 0xFFFF);
  EXPECT_EQ(qImgAddLibraryPalette(lib), 0);

  // Texture 0 uses the library palette; texture 1 owns a two-colour palette;
  // texture 2 is a 16-bit image; entry 3 has no image.
  QImgImage* shared = qImgNew();
  qImgSetSize(shared, 1, 1);
  shared->palette_size = 256;
  shared->palette = lib;
  shared->flags = QIMG_FLAG_SHARED_PALETTE;
  QImgImage* own = qImgNew();
  qImgSetSize(own, 1, 1);
  own->palette_size = 2;
  own->palette = static_cast<uint16_t*>(qUtlCalloc(256, 2));
  own->palette[0] = 0x07E0;
  own->palette[1] = 0xFFFF;
  own->flags = QIMG_FLAG_OWN_PALETTE;
  own->palette = qImgExtendPalette(own->palette, 2);
  QImgImage* plain = image16(1, 1);
  qImgTextureTable[0].image = shared;
  qImgTextureTable[1].image = own;
  qImgTextureTable[2].image = plain;
  qImgTextureCount = 4;

  EXPECT_EQ(qImgAddShadeSet(&kTowardWhite), 0);  // equal: nothing grows
  EXPECT_EQ(qImgGetLibraryPalette(0), lib);
  EXPECT_EQ(shared->palette, lib);

  EXPECT_EQ(qImgAddShadeSet(&kTowardBlue), 1);
  uint16_t* grown = qImgGetLibraryPalette(0);
  EXPECT_EQ(shared->palette, grown);
  EXPECT_EQ(grown[0], 0xF800);
  EXPECT_EQ(level(grown, 0, 31)[0], 0xFFFF);
  EXPECT_EQ(level(grown, 1, 0)[0], 0xF800);
  EXPECT_EQ(level(grown, 1, 16)[0], 0x7810);
  EXPECT_EQ(level(grown, 1, 31)[255], 0x001F);
  // Green toward blue at level 16: green 123.39 -> 123 keeps 120 (15 << 5
  // in six bits is 30 << 5), blue 132 keeps 16.
  EXPECT_EQ(level(own->palette, 1, 16)[0], (30 << 5) | 16);
  EXPECT_EQ(level(own->palette, 1, 31)[1], 0x001F);
  EXPECT_EQ(level(own->palette, 0, 31)[0], 0xFFFF);
  EXPECT_EQ(plain->palette, nullptr);
  EXPECT_EQ(qImgGetLibraryPaletteCount(), 1);
}

TEST_F(ImageTest, ResampleToASquareTakesNearestRowsAndColumns) {
  // 64 x 16 to 32: every second column, every half row.
  QImgImage* image = image16(64, 16);
  auto* px = static_cast<uint16_t*>(image->pixels);
  auto* mask = static_cast<uint8_t*>(qUtlMalloc(64 * 16));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 64; ++x) {
      px[y * 64 + x] = static_cast<uint16_t>(y * 100 + x);
      mask[y * 64 + x] = static_cast<uint8_t>(x * 3 + y);
    }
  qImgSetPixels(image, px, mask);
  image->flags |= QIMG_FLAG_OWN_MASK;
  qImgResample(image, 32);
  ASSERT_EQ(image->width, 32);
  ASSERT_EQ(image->height, 32);
  EXPECT_EQ(image->pixel_count, 1024);
  EXPECT_EQ(image->row_length, 32);
  EXPECT_EQ(image->flags & (QIMG_FLAG_OWN_PIXELS | QIMG_FLAG_OWN_MASK), QIMG_FLAG_OWN_PIXELS | QIMG_FLAG_OWN_MASK);
  auto* out = static_cast<uint16_t*>(image->pixels);
  struct {
    int row, col;
    uint16_t value;
    uint8_t mask;
  } cases[] = {{0, 0, 0, 0}, {0, 31, 62, 186}, {1, 0, 0, 0}, {5, 3, 206, 20}, {31, 31, 1562, 201}};
  for (auto c : cases) {
    EXPECT_EQ(out[c.row * 32 + c.col], c.value) << c.row << "," << c.col;
    EXPECT_EQ(image->mask[c.row * 32 + c.col], c.mask) << c.row << "," << c.col;
  }
  qImgFree(image);

  // 2 x 2 up to 4: each source pixel fills a 2 x 2 block.
  QImgImage* small = image16(2, 2);
  uint16_t src[4] = {10, 20, 30, 40};
  std::memcpy(small->pixels, src, sizeof src);
  qImgResample(small, 4);
  const uint16_t want[16] = {10, 10, 20, 20, 10, 10, 20, 20, 30, 30, 40, 40, 30, 30, 40, 40};
  EXPECT_EQ(std::memcmp(small->pixels, want, sizeof want), 0);
  EXPECT_EQ(small->mask, nullptr);
  qImgFree(small);
}

TEST_F(ImageTest, ResampleOfAPaletteImageMovesItsIndices) {
  QImgImage* image = qImgNew();
  qImgSetSize(image, 4, 1);
  image->palette_size = 4;
  image->flags = QIMG_FLAG_OWN_PIXELS;
  auto* px = static_cast<uint8_t*>(qUtlMalloc(4));
  const uint8_t src[4] = {1, 2, 3, 4};
  std::memcpy(px, src, 4);
  image->pixels = px;
  qImgResample(image, 2);
  const uint8_t want[4] = {1, 3, 1, 3};
  EXPECT_EQ(std::memcmp(image->pixels, want, 4), 0);
  qImgFree(image);
}

}  // namespace
