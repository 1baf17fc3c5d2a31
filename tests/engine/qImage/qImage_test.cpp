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
#include "qimg_block.h"
#include "test_heap.h"

namespace {

// The pixel format is global state in the video module. Palette reading, pixel conversion and
// shading depend on it, so a test that switches to 5-5-5 relies on the fixture's reset() to put
// 5-6-5 back.
void use565() { qVidSetPixelFormat(5, 6, 5, 0xF800, 0x07E0, 0x001F); }
void use555() { qVidSetPixelFormat(5, 5, 5, 0x7C00, 0x03E0, 0x001F); }

// The level block of shade set s, level l, inside a palette buffer.
uint16_t* level(uint16_t* palette, int s, int l) { return palette + 256 + (s * 32 + l) * 256; }

// Blocks come from the image tool's writer; the bytes it leaves unread
// carry junk here, as blocks written by other tools may.
std::vector<uint8_t> blockBytes(const QimgBlock& block) {
  std::vector<uint8_t> bytes = qimgBlockBytes(block);
  // All four offsets lie inside the 16-byte header, so the junk never lands on pixel, mask or
  // palette data.
  bytes[1] = 0x11;
  bytes[9] = 0xAA;
  bytes[10] = 0xBB;
  bytes[11] = 0xCC;
  return bytes;
}

// A temporary file holding bytes, positioned at its start.
struct TempFile {
  FILE* f = std::tmpfile();
  // cut drops that many bytes from the tail. It must not exceed bytes.size(), since the
  // subtraction is unsigned; cutting the full size leaves an empty file.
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

// Shade sets, library palettes, the texture table and the pixel format are all process-wide. The
// tests expect the first set or palette they add to get index 0, so each one has to start and end
// with these cleared.
class ImageTest : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override {
    // Images still in the table are freed before reset() wipes the table, because the memset would
    // lose the last pointers to them. Entries without an image are fine here: qImgFree accepts
    // null.
    for (int i = 0; i < qImgTextureCount; ++i) {
      qImgFree(qImgTextureTable[i].image);
      qImgTextureTable[i].image = nullptr;
    }
    reset();
  }
  static void reset() {
    qImgFreePalettes();
    std::memset(qImgTextureTable, 0, sizeof qImgTextureTable);
    qImgTextureCount = 0;
    use565();
  }
};

// The fields are the first colour, the second colour, then the weight of each. With a first weight
// of 0, level 0 leaves the palette as it is; with a second weight of 1, level 31 is the second
// colour in full.
const QImgShadeSet kTowardBlue{0, 0, 0, 0, 0, 1, 0, 1};
const QImgShadeSet kTowardWhite{0, 0, 0, 1, 1, 1, 0, 1};

TEST_F(ImageTest, DefaultImageIsARedAndGreenCheckerboardThatReleaseKeeps) {
  QImgImage* d = qImgGetDefaultImage();
  ASSERT_EQ(d->width, 8);
  ASSERT_EQ(d->height, 8);
  EXPECT_EQ(d->pixel_count, 64);
  EXPECT_EQ(d->flags, 0x05);
  auto* px = static_cast<uint16_t*>(d->pixels);
  // Squares are two columns wide but one row tall. In 5-6-5, 0x03E0 is green 31 of 63, about half
  // brightness, not the full green 0x07E0.
  const uint16_t even[8] = {0xF800, 0xF800, 0x03E0, 0x03E0, 0xF800, 0xF800, 0x03E0, 0x03E0};
  const uint16_t odd[8] = {0x03E0, 0x03E0, 0xF800, 0xF800, 0x03E0, 0x03E0, 0xF800, 0xF800};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(px[y * 8 + x], (y % 2 ? odd : even)[x]) << x << "," << y;

  // The default image is shared, so release, free and resample must all leave it alone. The reads
  // of width, pixels and px[2] below would touch freed or replaced memory otherwise.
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
  // The tag keeps its low eight bits: 0x1FE becomes 0xFE.
  qImgSetTag(image, 0x1FE);
  EXPECT_EQ(image->tag, 0xFE);

  uint8_t mask[120] = {};
  uint16_t pixels[120] = {};
  // qImgSetPixels derives the transparent flag from whether a mask is given. It sets no ownership
  // flag, which is why stack buffers can be passed here.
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
  // The palette is marked both owned and shared, and shared has to win: it points at a stack array
  // that must not reach the heap's free.
  image->flags |= QIMG_FLAG_OWN_MASK | QIMG_FLAG_OWN_PALETTE | QIMG_FLAG_SHARED_PALETTE;
  qImgFreeBuffers(image);
  EXPECT_EQ(image->pixels, nullptr);
  EXPECT_EQ(image->mask, nullptr);
  EXPECT_EQ(image->palette, shared);
  // The ownership bits of the freed pixels and mask are cleared along with their pointers, so the
  // qImgFree below does not free them twice. The palette keeps its pointer and both its flags.
  EXPECT_EQ(image->flags, QIMG_FLAG_16BIT | QIMG_FLAG_OWN_PALETTE | QIMG_FLAG_SHARED_PALETTE);
  qImgFree(image);
}

PlatDDSurface* g_released_for = nullptr;
// Stands in for the driver's release call. It records the surface it was given and clears the
// image's pointer, so the test can tell that qImgFree went through the driver table.
PlatDDSurface* fakeSurfaceFree(QImgImage* image) {
  g_released_for = image->surface;
  image->surface = nullptr;
  return nullptr;
}

TEST_F(ImageTest, FreeReleasesTheImagesOwnSurfaceThroughTheDriverTable) {
  // The driver table is global, so the real entry is put back at the end. The checks in between
  // are EXPECTs, which do not leave the function, so the restore is reached even when one fails.
  auto saved = QVidDriverTable.image_surface_free;
  QVidDriverTable.image_surface_free = fakeSurfaceFree;
  QImgImage* image = image16(1, 1);
  // The address serves as an identity to compare and is not dereferenced as a surface.
  auto* surface = reinterpret_cast<PlatDDSurface*>(&image->row_length);  // any non-null token
  image->surface = surface;
  g_released_for = nullptr;
  EXPECT_EQ(qImgFree(image), 0);
  EXPECT_EQ(g_released_for, surface);
  QVidDriverTable.image_surface_free = saved;
}

TEST_F(ImageTest, SixteenBitBlockWithMaskReadsHeaderPixelsAndMask) {
  QimgBlock b;
  b.flags = QIMG_FLAG_16BIT | QIMG_FLAG_TRANSPARENT | QIMG_FLAG_MASK_FOLLOWS;
  b.width = 2;
  b.height = 2;
  b.tag = 7;
  b.hw_flags = 3;
  b.pixels = {0x1234, 0xFFFF, 0x07E0, 0x001F};
  b.mask = {1, 0, 1, 1};
  auto bytes = blockBytes(b);
  // The reader must stop right before this byte, so that blocks can follow one another in a
  // library.
  bytes.push_back(0x5A);  // the next block's first byte
  TempFile file(bytes);
  QImgImage* image = qImgRead(file.f);
  ASSERT_NE(image, nullptr);
  // 16 header bytes, 2 x 2 pixels of two bytes, and 4 mask bytes: 28.
  EXPECT_EQ(std::ftell(file.f), 16 + 8 + 4);
  EXPECT_EQ(image->width, 2);
  EXPECT_EQ(image->height, 2);
  EXPECT_EQ(image->pixel_count, 4);
  EXPECT_EQ(image->row_length, 2);
  EXPECT_EQ(image->tag, 7);
  EXPECT_EQ(image->hw_flags, 3);
  // The first three bits come from the block; 0x20 and 0x40 are added by the read, because the
  // image now owns its pixels and mask.
  EXPECT_EQ(image->flags, 0x01 | 0x02 | 0x08 | 0x20 | 0x40);
  auto* px = static_cast<uint16_t*>(image->pixels);
  EXPECT_EQ(px[0], 0x1234);
  EXPECT_EQ(px[1], 0xFFFF);
  ASSERT_NE(image->mask, nullptr);
  EXPECT_EQ(image->mask[1], 0);

  // Reading keeps the colour under a masked-out pixel, 0xFFFF here; this separate step zeroes it
  // where the mask is 0.
  qImgClearMaskedPixels(image);
  EXPECT_EQ(px[0], 0x1234);
  EXPECT_EQ(px[1], 0x0000);
  EXPECT_EQ(px[2], 0x07E0);
  EXPECT_EQ(px[3], 0x001F);
  qImgRelease(image);
}

TEST_F(ImageTest, On555ScreenSixteenBitPixelsAreConverted) {
  use555();
  QimgBlock b;
  b.flags = QIMG_FLAG_16BIT;
  b.width = 4;
  b.height = 1;
  // 0x1234 is r 2, g 17, b 20; 5-5-5 keeps g's top five bits (8).
  b.pixels = {0xFFFF, 0x07E0, 0x1234, 0xF800};
  TempFile file(blockBytes(b));
  QImgImage* image = qImgRead(file.f);
  ASSERT_NE(image, nullptr);
  auto* px = static_cast<uint16_t*>(image->pixels);
  EXPECT_EQ(px[0], 0x7FFF);
  EXPECT_EQ(px[1], 0x03E0);
  // Stored pixels are 5-6-5 whatever the screen uses. Red and blue keep their five bits and move
  // to the 5-5-5 positions, while green 17 loses its lowest bit and becomes 8.
  EXPECT_EQ(px[2], (2 << 10) | (8 << 5) | 20);
  EXPECT_EQ(px[3], 0x7C00);
  qImgRelease(image);
}

TEST_F(ImageTest, PaletteImageWithMaskComesOutEightBitOpaqueOwningPixelsAndPalette) {
  for (bool on555 : {false, true}) {
    SCOPED_TRACE(on555 ? "5-5-5" : "5-6-5");
    on555 ? use555() : use565();
    const QimgBlock b{.flags = QIMG_FLAG_16BIT | QIMG_FLAG_TRANSPARENT | QIMG_FLAG_MASK_FOLLOWS, .width = 3,
                  .height = 1, .palette_size = 2, .pixels = {1, 0, 1}, .mask = {0, 1, 1},
                  .palette = {0xF800, 0x07E0}};
    auto bytes = blockBytes(b);
    TempFile file(bytes);
    QImgImage* image = qImgRead(file.f);
    ASSERT_NE(image, nullptr);
    // The mask lies between the indices and the palette, so it has to be consumed even though a
    // palette image drops it. Without that, mask bytes would be taken for colours.
    EXPECT_EQ(std::ftell(file.f), static_cast<long>(bytes.size()));
    // The 16-bit, transparent and mask bits of the block are gone: the indices are one byte each
    // and no mask is kept. What remains is ownership of the palette and the pixels.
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
  QimgBlock b;
  b.flags = QIMG_FLAG_16BIT;
  b.width = 1;
  b.height = 1;
  b.palette_size = 1;
  b.pixels = {0};
  b.palette = {0xF800};
  TempFile file(blockBytes(b));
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
  // palette_size still says 256 although the block carries no colours. The shared flag tells the
  // reader not to look for any, and the palette stays null until a library palette is attached.
  const QimgBlock b{.flags = QIMG_FLAG_SHARED_PALETTE, .width = 2, .height = 1, .palette_size = 256, .pixels = {3, 4}};
  auto bytes = blockBytes(b);
  TempFile file(bytes);
  QImgImage* image = qImgRead(file.f);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(std::ftell(file.f), static_cast<long>(bytes.size()));
  EXPECT_EQ(image->palette, nullptr);
  EXPECT_EQ(image->flags, QIMG_FLAG_SHARED_PALETTE | QIMG_FLAG_OWN_PIXELS);
  qImgRelease(image);
}

TEST_F(ImageTest, ReadDataTakesOnlyTheImagesOwnPixelSize) {
  QimgBlock b;
  b.width = 2;
  b.height = 1;
  b.pixels = {9, 8};
  TempFile file(blockBytes(b));
  QImgImage* image = qImgNew();
  // The header read leaves the pixel buffer to the caller, so the test allocates one byte per
  // pixel itself.
  ASSERT_EQ(qImgReadHeader(file.f, image), 0);
  image->pixels = qUtlCalloc(2, 1);
  image->flags |= QIMG_FLAG_OWN_PIXELS;
  EXPECT_EQ(qImgReadData(file.f, image, 2), 0);  // wider than the image: nothing read
  // A skipped read returns 0 just like a completed one, so the file position is what shows that
  // nothing was consumed.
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

TEST_F(ImageTest, BadHeadersGiveNullAndClaimsBeyondTheFileAllocateNothing) {
  QimgBlock good;
  good.flags = QIMG_FLAG_16BIT;
  good.width = 2;
  good.height = 2;
  good.pixels = {1, 2, 3, 4};

  EXPECT_EQ(qImgRead(nullptr), nullptr);
  struct Case {
    const char* what;
    int16_t width, height, palette_size;
  } cases[] = {{"huge", 30000, 30000, 0}, {"no width", 0, 2, 0}, {"negative width", -5, 2, 0},
               {"negative palette", 2, 2, -1}};
  for (const Case& c : cases) {
    QimgBlock bad = good;
    bad.width = c.width;
    bad.height = c.height;
    bad.palette_size = c.palette_size;
    TempFile file(blockBytes(bad));
    EXPECT_EQ(qImgRead(file.f), nullptr) << c.what;
  }
}

// A palette image with a mask, read while shade sets exist: a cut anywhere,
// in any of its four parts, gives no image rather than a half-made one.
TEST_F(ImageTest, BlocksCutAnywhereGiveNoImage) {
  qImgAddShadeSet(&kTowardWhite);
  qImgAddShadeSet(&kTowardBlue);
  const QimgBlock palette{.flags = QIMG_FLAG_16BIT | QIMG_FLAG_TRANSPARENT | QIMG_FLAG_MASK_FOLLOWS, .width = 3,
                          .height = 2, .palette_size = 4, .pixels = {0, 1, 2, 3, 2, 1},
                          .mask = {1, 1, 0, 1, 1, 1}, .palette = {0xF800, 0x07E0, 0x001F, 0xFFFF}};
  const QimgBlock sixteen{.flags = QIMG_FLAG_16BIT | QIMG_FLAG_MASK_FOLLOWS, .width = 2, .height = 2,
                          .pixels = {1, 2, 3, 4}, .mask = {1, 1, 1, 1}};
  for (const QimgBlock* block : {&palette, &sixteen}) {
    const auto bytes = blockBytes(*block);
    // Indices take one byte and 16-bit pixels two: the palette block's pixels end at 16 + 6 = 22
    // and its mask at 28, the other block's at 24 and 28.
    const size_t pixels_end = 16 + block->pixels.size() * (block->palette_size ? 1 : 2);
    const size_t mask_end = pixels_end + block->mask.size();
    {
      // The uncut block must load first; otherwise the nulls below could come from a bad block and
      // not from the cut.
      TempFile whole(bytes);
      QImgImage* image = qImgRead(whole.f);
      ASSERT_NE(image, nullptr);
      qImgRelease(image);
    }
    // Runs from an empty file up to a block lacking just its last byte.
    for (size_t keep = 0; keep < bytes.size(); ++keep) {
      const char* part = keep < 16 ? "header" : keep < pixels_end ? "pixels" : keep < mask_end ? "mask" : "palette";
      TempFile file(bytes, bytes.size() - keep);
      EXPECT_EQ(qImgRead(file.f), nullptr) << "cut in the " << part << " after " << keep << " bytes";
    }
  }
}

TEST_F(ImageTest, ShadeLevelsOfTwoColourBlendsOn565) {
  // Halfway toward white at level 0 and halfway toward black at level 31:
  // black becomes 0.5 (127.5 -> 128 in every channel), then black again.
  const QImgShadeSet half{1, 1, 1, 0, 0, 0, 0.5f, 0.5f};
  uint16_t in[2] = {0x0000, 0xFFFF};
  uint16_t out[2] = {};
  qImgShadePalette(&half, in, 2, 0, out);
  // This is 0x8410. No masking is needed because the low three bits of 128 are zero, so the
  // shifted channels do not overlap.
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
  // Level 0 must give back the exact input, so expanding five bits to eight and packing them again
  // may not lose anything.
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
  // The same colours with another weight make a different set, so adding it would give it an index
  // of its own.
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

  // A library palette of 256 colours: the table extends it by set 0.
  auto* lib = static_cast<uint16_t*>(qUtlCalloc(256, 2));
  lib[0] = 0xF800;
  lib[255] = 0x001F;
  EXPECT_EQ(qImgAddLibraryPalette(lib), 0);
  // The table takes over the palette and may move it while extending it, so the pointer passed in
  // is stale and has to be fetched again.
  lib = qImgGetLibraryPalette(0);
  EXPECT_EQ(level(lib, 0, 31)[255], 0xFFFF);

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
  // Set 0 already exists, so the palette is brought up to one set by hand. Adding set 1 later
  // grows palettes that carry every earlier set.
  own->palette = qImgExtendPalette(own->palette, 2);
  QImgImage* plain = image16(1, 1);
  qImgTextureTable[0].image = shared;
  qImgTextureTable[1].image = own;
  qImgTextureTable[2].image = plain;
  // Entry 3 is counted but has a null image, which the walk over the table has to skip.
  qImgTextureCount = 4;

  EXPECT_EQ(qImgAddShadeSet(&kTowardWhite), 0);  // equal: nothing grows
  EXPECT_EQ(qImgGetLibraryPalette(0), lib);
  EXPECT_EQ(shared->palette, lib);

  EXPECT_EQ(qImgAddShadeSet(&kTowardBlue), 1);
  uint16_t* grown = qImgGetLibraryPalette(0);
  // Growing from 256 + 8192 to 256 + 16384 entries may move the palette, so each image pointing at
  // the old one has to follow.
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

// A library palette of 256 colours, red then blue, in the table.
uint16_t* addRedBluePalette() {
  auto* colours = static_cast<uint16_t*>(qUtlCalloc(256, 2));
  for (int i = 0; i < 256; ++i) colours[i] = i < 128 ? 0xF800 : 0x001F;
  return qImgGetLibraryPalette(qImgAddLibraryPalette(colours));
}

TEST_F(ImageTest, LibraryPalettesAddedAfterShadeSetsCarryEveryLevel) {
  qImgAddShadeSet(&kTowardWhite);
  qImgAddShadeSet(&kTowardBlue);
  EXPECT_EQ(qImgAddLibraryPalette(nullptr), -1);
  uint16_t* lib = addRedBluePalette();
  ASSERT_NE(lib, nullptr);
  EXPECT_EQ(level(lib, 0, 31)[0], 0xFFFF);
  EXPECT_EQ(level(lib, 1, 16)[0], 0x7810);
  EXPECT_EQ(level(lib, 1, 31)[255], 0x001F);
}

// Fonts and 2D art live outside the texture table: a set added while they
// point at a library palette, or own one, still reaches them.
TEST_F(ImageTest, ImagesOutsideTheTableReadEveryLevelAfterAThirdSet) {
  const QImgShadeSet toward_black{0, 0, 0, 0, 0, 0, 0, 1};
  qImgAddShadeSet(&kTowardWhite);
  qImgAddShadeSet(&kTowardBlue);
  QImgImage* font = qImgNew();
  qImgSetSize(font, 1, 1);
  font->palette_size = 256;
  font->flags = QIMG_FLAG_SHARED_PALETTE;
  font->palette = addRedBluePalette();
  const QimgBlock block{.flags = QIMG_FLAG_16BIT, .width = 1, .height = 1, .palette_size = 1, .pixels = {0},
                        .palette = {0xF800}};
  TempFile file(blockBytes(block));
  QImgImage* art = qImgRead(file.f);
  ASSERT_NE(art, nullptr);

  EXPECT_EQ(qImgAddShadeSet(&toward_black), 2);
  // Neither image is in qImgTextureTable, so a walk over that table alone would leave both on
  // palettes without the third set.
  EXPECT_EQ(font->palette, qImgGetLibraryPalette(0));
  for (QImgImage* image : {font, art}) {
    SCOPED_TRACE(image == font ? "library palette" : "own palette");
    EXPECT_EQ(image->palette[0], 0xF800);
    EXPECT_EQ(level(image->palette, 0, 31)[0], 0xFFFF);
    EXPECT_EQ(level(image->palette, 1, 16)[0], 0x7810);
    // Toward black at level 16: red 123.39 -> 123 keeps 120.
    EXPECT_EQ(level(image->palette, 2, 16)[0], 15 << 11);
    EXPECT_EQ(level(image->palette, 2, 31)[0], 0x0000);
  }
  EXPECT_EQ(level(font->palette, 2, 0)[255], 0x001F);
  // TearDown frees the images in the texture table and would miss these two.
  qImgFree(font);
  qImgRelease(art);
}

TEST_F(ImageTest, TenSetsLeaveOnePalettesWorthOfMemoryPerPalette) {
  constexpr int kPalettes = 4;
  constexpr int kSets = 10;
  for (int i = 0; i < kPalettes; ++i) addRedBluePalette();
  // Taken once the base palettes exist, so the difference covers just what the sets add.
  const size_t before = heapInUse();
  for (int s = 0; s < kSets; ++s) {
    // Red differs from set to set. An equal set would return an old index and grow nothing.
    const QImgShadeSet set{0, 0, 0, s / 10.0f, 0.5f, 1, 0, 1};
    ASSERT_EQ(qImgAddShadeSet(&set), s);
  }
  // At 32 x 256 two-byte entries a set, this is 4 * 8192 * 10 * 2 = 655,360 bytes.
  const size_t grown = kPalettes * size_t{QIMG_SHADE_SET_SIZE} * kSets * 2;
  // Room for the set array and for page rounding of the big blocks; a copy
  // kept of every older size would be several times the growth.
  const size_t slack = 64 * 1024;
  EXPECT_LE(heapInUse() - before, grown + slack);
  // Set 9 ends at red 0.9, green 0.5, blue 1: 28 << 11, 32 << 5 and 31 make 0xE41F.
  EXPECT_EQ(level(qImgGetLibraryPalette(3), 9, 31)[0], 0xE41F);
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
  // Ownership of the mask is claimed by hand, as qImgSetPixels does not do it; the pixels are
  // owned since image16.
  image->flags |= QIMG_FLAG_OWN_MASK;
  qImgResample(image, 32);
  ASSERT_EQ(image->width, 32);
  ASSERT_EQ(image->height, 32);
  EXPECT_EQ(image->pixel_count, 1024);
  EXPECT_EQ(image->row_length, 32);
  EXPECT_EQ(image->flags & (QIMG_FLAG_OWN_PIXELS | QIMG_FLAG_OWN_MASK), QIMG_FLAG_OWN_PIXELS | QIMG_FLAG_OWN_MASK);
  // Resampling replaces both buffers, so px and mask are stale from here on.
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
  // Columns 0 and 2 are taken and the single row is used twice. Indices are copied and not
  // blended, since a value between two indices would name an unrelated colour.
  const uint8_t want[4] = {1, 3, 1, 3};
  EXPECT_EQ(std::memcmp(image->pixels, want, 4), 0);
  qImgFree(image);
}

}  // namespace
