// Hardware textures: the upload rules, the formats and both conversions,
// lock, reload and free, the default texture and failures on the way.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "d3d_fixture.h"

using namespace d3d_test;

namespace {

// Drives the texture calls of qVid against a simulated platform and checks the resulting surfaces
// texel by texel. A texture here is a pair of surfaces: an image is converted to 16-bit texels in
// the system copy, which is then loaded into the video copy used for drawing. The fixture's three
// helpers read a surface behind the texture calls, so a test can tell which of the two copies
// changed. Refused or failed uploads are recognised by getting the pointer of
// qVidGetDefaultTexture back, with the reason on stderr. A device has to be opened before anything
// is uploaded, and tests that need several devices free their textures and close one before
// opening the next.
class TextureTest : public D3DDriverTest {
 protected:
  static PlatDDLocked memoryOf(PlatDDSurface* s) { return platDDSurfaceMemory(s); }
  static uint16_t texel(PlatDDSurface* s, int x, int y) {
    // The pitch counts bytes and a texel takes two, so pitch / 2 is the step from one row to the
    // next in the uint16_t array. Using the width instead would go wrong on a surface whose rows
    // are padded.
    PlatDDLocked m = memoryOf(s);
    return m.pixels[y * (m.pitch / 2) + x];
  }
  static PlatDDPixelFormat formatOf(PlatDDSurface* s) {
    PlatDDPixelFormat f;
    EXPECT_EQ(platDDSurfaceGetPixelFormat(s, &f), DD_OK);
    return f;
  }
};

TEST(TexturePowerOfTwo, TheLargestPowerOfTwoNotAboveN) {
  // Zero and negative sizes give 1, so the result is a usable dimension for any int. INT_MAX gives
  // 1 << 30 because the next power, 2 to the 31st, does not fit in an int.
  const int cases[][2] = {{INT_MIN, 1}, {-5, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 2}, {255, 128},
                          {256, 256}, {511, 256}, {INT_MAX, 1 << 30}};
  for (const auto& c : cases) EXPECT_EQ(qVidPowerOfTwoBelow(c[0]), c[1]) << c[0];
}

TEST_F(TextureTest, TheUploadRulesRefuseWhatTheDeviceCannotTakeWithTheirMessages) {
  // The limits are inclusive: 256 passes a maximum of 256 and a ratio of 8 to 1 passes, while 512
  // and 16 to 1 do not. out_w and out_h matter only where message is null.
  struct Case {
    const char* name;
    uint32_t max_size;  // 0: the driver does not say, which is 256
    uint32_t texture_caps;
    int w, h;
    bool palette;
    bool resampler;
    const char* message;  // null: accepted
    int out_w, out_h;
  } cases[] = {
      {"512 on the default maximum", 0, 0, 512, 512, false, false,
       "Texture [tex] dimensions [512 x 512] are too large.  Using default texture.", 0, 0},
      {"256 on the default maximum", 0, 0, 256, 256, false, false, nullptr, 256, 256},
      {"64 x 48 on a power-of-two device", 1024, D3DPTEXTURECAPS_POW2, 64, 48, false, false,
       "Texture [tex] dimensions [64 x 48] are not power of 2.Using default texture.", 0, 0},
      {"64 x 48 elsewhere", 1024, 0, 64, 48, false, false, nullptr, 64, 48},
      {"8 to 1", 1024, 0, 128, 16, false, false, nullptr, 128, 16},
      {"16 to 1", 1024, 0, 256, 16, false, false,
       "Texture [tex] dimensions [256 x 16] have bad aspect ratio.Using default texture.", 0, 0},
      {"64 x 16 on a square-only device", 1024, D3DPTEXTURECAPS_SQUAREONLY, 64, 16, false, true, nullptr, 32, 32},
      {"square-only without a resampler", 1024, D3DPTEXTURECAPS_SQUAREONLY, 64, 16, false, false,
       "Texture [tex] dimensions [64 x 16] cannot be made square.  Using default texture.", 0, 0},
      {"a palette image", 1024, 0, 8, 8, true, false, "Texture [tex] Palettes not supported  Using default texture.",
       0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The size limits and capabilities belong to the device, so they must be in the configuration
    // before open, and each row gets a device of its own.
    PlatDDConfig cfg = config();
    cfg.adapters[0].d3d_devices[0].max_texture_width = c.max_size;
    cfg.adapters[0].d3d_devices[0].max_texture_height = c.max_size;
    cfg.adapters[0].d3d_devices[0].texture_caps = c.texture_caps;
    ASSERT_EQ(open(cfg), 0);
    // Resampling is a hook that may be null. Only the square-only rows depend on it: with it 64 x
    // 16 becomes 32 x 32, without it the same image is refused.
    qVidSetImageResample(c.resampler ? qImgResample : nullptr);
    QImgImage* image = makeImage(c.w, c.h, {0x1234});
    // Only the count is set here, no colour table is filled in. Images that bring their table are
    // accepted, as the palette test below shows.
    if (c.palette) image->palette_size = 256;
    testing::internal::CaptureStderr();
    QVidTexture* t = upload(image, 0, "tex");
    std::string errors = testing::internal::GetCapturedStderr();
    if (c.message) {
      EXPECT_EQ(t, qVidGetDefaultTexture());
      EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
      EXPECT_NE(errors.find("qErr 0x200"), std::string::npos);
    } else {
      ASSERT_NE(t, qVidGetDefaultTexture());
      PlatDDLocked m = memoryOf(t->video_surface);
      EXPECT_EQ(m.width, c.out_w);
      EXPECT_EQ(m.height, c.out_h);
      // The image passed in is itself resized, not a hidden copy: in the square-only row its width
      // goes from 64 to 32, so callers must not count on the old size after an upload.
      EXPECT_EQ(image->width, c.out_w);
      // The source has one colour throughout, so resampling cannot change it, and the last corner
      // shows that the conversion reached the end of the surface.
      EXPECT_EQ(texel(t->video_surface, m.width - 1, m.height - 1), 0x1234);
    }
    // Textures belong to the open device, so they are freed before qVidClose, and the list is
    // emptied so that nothing later frees them a second time.
    for (QVidTexture* u : textures) qVidTextureFree(u);
    textures.clear();
    qVidClose();
  }
}

// 8-bit indices into a palette of screen colours, the pixels owned.
QImgImage* makePaletteImage(int w, int h, const std::vector<uint8_t>& indices, const std::vector<uint16_t>& colours) {
  QImgImage* image = qImgNew();
  qImgSetSize(image, w, h);
  auto* p = static_cast<uint8_t*>(qUtlCalloc(w * h, 1));
  // The indices repeat in row order and must not be empty, since their count is the divisor. In a
  // 4 x 2 image with four indices both rows are alike: texel (3, 1) is i = 7, and 7 % 4 picks the
  // fourth.
  for (int i = 0; i < w * h; ++i) p[i] = indices[static_cast<size_t>(i) % indices.size()];
  image->pixels = p;
  image->palette_size = static_cast<int16_t>(colours.size());
  // The table has room for 256 zeroed entries however few colours are given, so any 8-bit index
  // stays inside it. That also limits colours to 256 entries.
  image->palette = static_cast<uint16_t*>(qUtlCalloc(256, 2));
  for (size_t i = 0; i < colours.size(); ++i) image->palette[i] = colours[i];
  // This assigns the flags outright, so a caller that wants a keyed image has to add
  // QIMG_FLAG_TRANSPARENT afterwards.
  image->flags = QIMG_FLAG_OWN_PIXELS | QIMG_FLAG_OWN_PALETTE;
  return image;
}

// The device takes no palettes: a palette image (the ground's, say) is
// looked up into screen colours on the way in, plain or keyed, and on a
// reload too, instead of drawing as the default texture's plaid.
TEST_F(TextureTest, APaletteImageIsUploadedAndReloadedInItsColours) {
  ASSERT_EQ(open(), 0);
  const std::vector<uint16_t> colours = {0x0000, 0x07E0, 0x8410, 0xF800};
  testing::internal::CaptureStderr();
  QVidTexture* plain = upload(makePaletteImage(4, 2, {1, 2, 3, 255}, colours), 0, "grass");
  QImgImage* keyed_image = makePaletteImage(2, 2, {0, 3}, colours);
  keyed_image->flags |= QIMG_FLAG_TRANSPARENT;
  QVidTexture* keyed = upload(keyed_image, 1, "keyed");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_NE(plain, qVidGetDefaultTexture());
  ASSERT_NE(keyed, qVidGetDefaultTexture());
  // The plain texture keeps its 5-6-5 colours unchanged. The keyed one is converted after the
  // lookup: 0xF800 has red 31, which becomes 31 << 10 = 0x7C00, and the alpha bit 0x8000 makes it
  // 0xFC00.
  struct Case {
    QVidTexture* t;
    int x, y;
    uint16_t texel;
  } cases[] = {{plain, 0, 0, 0x07E0}, {plain, 1, 0, 0x8410}, {plain, 2, 0, 0xF800},
               {plain, 3, 1, 0x0000},  // an index past the colours read meets the zeroed rest
               {keyed, 0, 0, 0x0000},  // colour 0 is the key: transparent in 1-5-5-5
               {keyed, 1, 0, 0xFC00}};
  for (const Case& c : cases) EXPECT_EQ(texel(c.t->video_surface, c.x, c.y), c.texel) << c.x << "," << c.y;
  // Index 3 everywhere turns the whole texture into 0xF800. Texel (1, 1) held index 2, colour
  // 0x8410, before, so the check cannot pass on stale contents.
  images.push_back(makePaletteImage(4, 2, {3}, colours));
  ASSERT_EQ(qVidTextureReload(plain, images.back()), 1);
  EXPECT_EQ(texel(plain->video_surface, 1, 1), 0xF800);
}

TEST_F(TextureTest, EachKindOfImageGetsItsFormatBlendAndAddressModes) {
  ASSERT_EQ(open(), 0);
  images.push_back(makeImage(2, 2, {0xFFFF}));
  // The last two arguments clamp u and v separately, 1 for clamp and 0 for wrap. The three uploads
  // use different pairs, so swapped axes would be noticed.
  QVidTexture* opaque = qVidUploadTexture("o", images.back(), 0, 1, 0);
  images.push_back(makeImage(2, 2, {0xFFFF}, {}, true));
  QVidTexture* keyed = qVidUploadTexture("k", images.back(), 1, 0, 1);
  images.push_back(makeImage(2, 2, {0xFFFF}, {128}, true));
  QVidTexture* masked = qVidUploadTexture("m", images.back(), 1, 0, 0);
  // These uploads call qVidUploadTexture directly, so the test enters the textures in the
  // fixture's list itself.
  textures.insert(textures.end(), {opaque, keyed, masked});
  struct Case {
    QVidTexture* t;
    int blend, u, v;
    PlatDDPixelFormat format;
  } cases[] = {{opaque, QVID_BLEND_DECAL, QVID_ADDRESS_CLAMP, QVID_ADDRESS_WRAP, {16, 0xF800, 0x07E0, 0x001F, 0}},
               {keyed, QVID_BLEND_DECAL_MASK, QVID_ADDRESS_WRAP, QVID_ADDRESS_CLAMP, {16, 0x7C00, 0x03E0, 0x001F, 0x8000}},
               {masked, QVID_BLEND_MODULATE_ALPHA, QVID_ADDRESS_WRAP, QVID_ADDRESS_WRAP,
                {16, 0x0F00, 0x00F0, 0x000F, 0xF000}}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.t->blend, c.blend);
    EXPECT_EQ(c.t->address_u, c.u);
    EXPECT_EQ(c.t->address_v, c.v);
    EXPECT_EQ(c.t->palette, nullptr);
    // Both copies must have the same format, because the load moves finished texels: opaque images
    // use 5-6-5, keyed ones 1-5-5-5 and masked ones 4-4-4-4.
    for (PlatDDSurface* s : {c.t->system_surface, c.t->video_surface}) {
      PlatDDPixelFormat f = formatOf(s);
      EXPECT_EQ(f.red_mask, c.format.red_mask);
      EXPECT_EQ(f.green_mask, c.format.green_mask);
      EXPECT_EQ(f.blue_mask, c.format.blue_mask);
      EXPECT_EQ(f.alpha_mask, c.format.alpha_mask);
    }
    EXPECT_EQ(platDDSurfacePlacement(c.t->system_surface), PlatDDPlacement::System);
    EXPECT_EQ(platDDSurfacePlacement(c.t->video_surface), PlatDDPlacement::Video);
  }
}

TEST_F(TextureTest, BothConversionsKeepTheTopBitsOfEachScreenFormat) {
  // Channels are cut by dropping low bits, without rounding. For 0x8410 under mask 0x30 that is 16
  // >> 1, 32 >> 2 and 16 >> 1, each 8, with 0x30 >> 4 = 3 as alpha, hence 0x3888. Without a mask
  // green gives 32 >> 1 = 16, the colour is 0x4210, and alpha makes it 0xC210.
  struct Case {
    bool format555;
    uint16_t pixel;
    uint8_t mask;  // 0: a keyed image without a mask
    uint16_t expected;
  } cases[] = {
      // 5-6-5 (16, 32, 16) and 5-5-5 (16, 16, 16): four top bits 8, 8, 8 under the mask's 3.
      {false, 0x8410, 0x30, 0x3888},
      {true, 0x4210, 0x30, 0x3888},
      {false, 0xFFFF, 0xFF, 0xFFFF},
      {true, 0x7FFF, 0x0F, 0x0FFF},
      // 1-5-5-5: five top bits of each channel, alpha for every pixel that is not 0.
      {false, 0x8410, 0, 0xC210},
      {true, 0x4210, 0, 0xC210},
      {false, 0x0020, 0, 0x8000},  // not black, though its colour is lost
      {false, 0x0000, 0, 0x0000},
      {true, 0x0000, 0, 0x0000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.format555 ? "555 " : "565 ") << std::hex << c.pixel);
    // The screen format decides how source pixels are read, and it is fixed when the device is
    // opened, so each row reopens it.
    ASSERT_EQ(open(config(c.format555)), 0);
    QImgImage* image = c.mask ? makeImage(3, 2, {c.pixel}, {c.mask}, true) : makeImage(3, 2, {c.pixel}, {}, true);
    QVidTexture* t = upload(image, 1);
    ASSERT_NE(t, qVidGetDefaultTexture());
    EXPECT_EQ(texel(t->system_surface, 2, 1), c.expected);
    EXPECT_EQ(texel(t->video_surface, 2, 1), c.expected);
    for (QVidTexture* u : textures) qVidTextureFree(u);
    textures.clear();
    qVidClose();
  }
}

TEST_F(TextureTest, AKeyedImageUploadsBlackAsClearAndEverythingElseAsOpaque) {
  ASSERT_EQ(open(), 0);
  QVidTexture* t = upload(makeImage(4, 1, {0x0000, 0xF800, 0x0000, 0x001F}, {}, true), 1);
  const uint16_t expected[4] = {0x0000, 0xFC00, 0x0000, 0x801F};
  // The alpha bit is compared by itself first, so a failure shows whether transparency or only the
  // colour went wrong.
  for (int x = 0; x < 4; ++x) EXPECT_EQ(texel(t->video_surface, x, 0) & 0x8000, expected[x] & 0x8000) << x;
  for (int x = 0; x < 4; ++x) EXPECT_EQ(texel(t->video_surface, x, 0), expected[x]) << x;
}

TEST_F(TextureTest, LockWritesTheSystemCopyAndReloadLoadsItForDrawing) {
  ASSERT_EQ(open(), 0);
  QVidTexture* t = upload(makeImage(4, 4, {0x1111}), 0);
  uint16_t* pixels = nullptr;
  int pitch = 0;
  ASSERT_EQ(qVidTextureLock(t, &pixels, &pitch), 1);
  // Four texels of two bytes make 8. The pitch is in bytes although pixels points to 16-bit
  // values, so pitch / 2 + 1 below is texel (1, 1).
  EXPECT_EQ(pitch, 8);
  EXPECT_EQ(qVidTextureLock(t, &pixels, &pitch), 0);  // already locked
  pixels[pitch / 2 + 1] = 0x2222;
  EXPECT_EQ(qVidTextureReload(t, nullptr), 0);  // the copy is still locked
  ASSERT_EQ(qVidTextureUnlock(t), 1);
  EXPECT_EQ(qVidTextureUnlock(t), 0);
  // Unlocking alone does not reach the drawn copy. It still holds the old colour until a reload,
  // which with a null image loads the system copy as it stands.
  EXPECT_EQ(texel(t->video_surface, 1, 1), 0x1111);
  ASSERT_EQ(qVidTextureReload(t, nullptr), 1);
  EXPECT_EQ(texel(t->video_surface, 1, 1), 0x2222);
  // Reloading an image copies it in first.
  images.push_back(makeImage(4, 4, {0x3333}));
  ASSERT_EQ(qVidTextureReload(t, images.back()), 1);
  EXPECT_EQ(texel(t->video_surface, 3, 3), 0x3333);
  // An image of another size or kind does not fit and leaves the texture as it was.
  struct Misfit {
    const char* name;
    QImgImage* image;
  } misfits[] = {{"larger", makeImage(8, 8, {0x4444})},
                 {"keyed", makeImage(4, 4, {0x4444}, {}, true)},
                 {"palette", makeImage(4, 4, {0x4444})}};
  misfits[2].image->palette_size = 16;
  for (const Misfit& m : misfits) {
    SCOPED_TRACE(m.name);
    images.push_back(m.image);
    testing::internal::CaptureStderr();
    EXPECT_EQ(qVidTextureReload(t, m.image), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("does not fit its texture"), std::string::npos);
    // The system copy is checked as well, since a refusal that came after the conversion had begun
    // would leave it changed, and the next plain reload would bring that to the screen.
    EXPECT_EQ(texel(t->system_surface, 3, 3), 0x3333);
    EXPECT_EQ(texel(t->video_surface, 3, 3), 0x3333);
  }
  // A masked texture takes a masked image: the mask is converted again.
  QVidTexture* m = upload(makeImage(2, 2, {0xFFFF}, {0xFF}, true), 1);
  images.push_back(makeImage(2, 2, {0xFFFF}, {0x10}, true));
  // The colour is the same in both images, so only alpha moves: 0x10 >> 4 = 1 turns 0xFFFF into
  // 0x1FFF.
  ASSERT_EQ(qVidTextureReload(m, images.back()), 1);
  EXPECT_EQ(texel(m->video_surface, 0, 0), 0x1FFF);
  EXPECT_EQ(qVidTextureReload(nullptr, nullptr), 0);
}

TEST_F(TextureTest, ARectangleReloadLoadsOnlyItsClippedPartAndReportsAFailedCopy) {
  ASSERT_EQ(open(), 0);
  QVidTexture* t = upload(makeImage(4, 4, {0x1111}), 0);
  PlatDDLocked copy = memoryOf(t->system_surface);
  // Writing straight into the system copy makes it differ from the video copy everywhere, so each
  // texel shows whether the rectangle loaded it.
  for (int i = 0; i < 16; ++i) copy.pixels[(i / 4) * (copy.pitch / 2) + i % 4] = 0x2222;
  int w = 0, h = 0;
  ASSERT_EQ(qVidTextureGetSize(t, &w, &h), 1);
  EXPECT_EQ(w, 4);
  EXPECT_EQ(h, 4);
  // Right and bottom edges are exclusive. Clipped to 4 x 4 this leaves columns 2 and 3 of row 3,
  // just two texels.
  const QVidRect corner{2, 3, 9, 9};  // reaches past the texture
  ASSERT_EQ(qVidTextureReloadRect(t, &corner), 1);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(texel(t->video_surface, x, y), x >= 2 && y >= 3 ? 0x2222 : 0x1111);
  // The right edge 0 excludes column 0, so nothing is left after clipping. That counts as success,
  // not as an error.
  const QVidRect outside{-5, -5, 0, 2};
  EXPECT_EQ(qVidTextureReloadRect(t, &outside), 1);  // nothing to load
  EXPECT_EQ(texel(t->video_surface, 0, 0), 0x1111);
  // The fault strikes one copy only, so the full reload further down works again without clearing
  // it.
  platDDInjectFault(PlatDDOp::Blt, DDERR_SURFACEBUSY, 1);
  testing::internal::CaptureStderr();
  const QVidRect all{0, 0, 4, 4};
  EXPECT_EQ(qVidTextureReloadRect(t, &all), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("DDERR_SURFACEBUSY"), std::string::npos);
  ASSERT_EQ(qVidTextureReloadRect(t, nullptr), 1);  // the whole texture
  EXPECT_EQ(texel(t->video_surface, 0, 0), 0x2222);
  EXPECT_EQ(qVidTextureReloadRect(nullptr, nullptr), 0);
  EXPECT_EQ(qVidTextureGetSize(nullptr, &w, &h), 0);
  // A failed size query also writes zero: w held 4 from the earlier call.
  EXPECT_EQ(w, 0);
}

TEST_F(TextureTest, TheDefaultTextureIsTheBuiltInCycleAndIsNeverFreedOrOverwritten) {
  ASSERT_EQ(open(), 0);
  QVidTexture* d = qVidGetDefaultTexture();
  ASSERT_NE(d, nullptr);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // The colour depends on x + y, which gives diagonal stripes: (0, 0) is 0xF800 and (1, 0) is
      // 0x03E0, the two texels checked again below.
      static const uint16_t cycle[4] = {0xF800, 0x03E0, 0x001F, 0x38E3};
      EXPECT_EQ(texel(d->video_surface, x, y), cycle[(x + y) % 4]) << x << "," << y;
    }
  EXPECT_EQ(qVidTextureFree(d), 0);
  EXPECT_EQ(qVidGetDefaultTexture(), d);
  // The image is all black, so an overwrite would show as 0x0000 at (0, 0).
  images.push_back(makeImage(8, 8, {0x0000}));
  EXPECT_EQ(qVidTextureReload(d, images.back()), 0);
  EXPECT_EQ(texel(d->video_surface, 0, 0), 0xF800);
  EXPECT_EQ(qVidTextureFree(nullptr), 0);
  // It stays through a mode change, which makes a new device.
  ASSERT_EQ(qVidSetMode(QVID_800x600x16), 0);
  // The pointer itself must survive, because callers compare against it to detect a failed upload.
  // The texel check then shows that its contents are there on the new device too.
  EXPECT_EQ(qVidGetDefaultTexture(), d);
  EXPECT_EQ(texel(d->video_surface, 1, 0), 0x03E0);
}

TEST_F(TextureTest, APlatformFailureOnTheWayGivesTheDefaultTextureAndReleasesThePieces) {
  ASSERT_EQ(open(), 0);
  // In upload order; the later ones have both surfaces to release.
  const PlatDDOp failing[] = {PlatDDOp::CreateSurface, PlatDDOp::Lock, PlatDDOp::D3DGetTexture,
                              PlatDDOp::D3DTextureLoad};
  for (PlatDDOp op : failing) {
    SCOPED_TRACE(static_cast<int>(op));
    QImgImage* image = makeImage(4, 4, {0x5555});
    images.push_back(image);
    // Each fault is armed for a single call, and cleared after the upload so that one left over
    // cannot hit the next round.
    platDDInjectFault(op, DDERR_OUTOFVIDEOMEMORY, 1);
    testing::internal::CaptureStderr();
    QVidTexture* t = qVidUploadTexture("fails", image, 0, 0, 0);
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(t, qVidGetDefaultTexture());
    EXPECT_NE(errors.find("DDERR_OUTOFVIDEOMEMORY"), std::string::npos);
    platDDClearFaults();
  }
  // A lost system copy is restored and locked again.
  platDDInjectFault(PlatDDOp::Lock, DDERR_SURFACELOST, 1);
  QVidTexture* t = upload(makeImage(4, 4, {0x5555}), 0);
  ASSERT_NE(t, qVidGetDefaultTexture());
  EXPECT_EQ(texel(t->video_surface, 0, 0), 0x5555);
}

TEST_F(TextureTest, ADeviceThatTexturesFromNonLocalMemoryGetsItsTexturesThere) {
  PlatDDConfig c = config();
  // The capability moves only the video copy. The system copy stays in system memory, where it can
  // be locked and rewritten.
  c.adapters[0].d3d_devices[0].dev_caps = D3DDEVCAPS_TEXTURENONLOCALVIDMEM;
  ASSERT_EQ(open(c), 0);
  QVidTexture* t = upload(makeImage(2, 2, {1}), 0);
  EXPECT_EQ(platDDSurfacePlacement(t->video_surface), PlatDDPlacement::NonLocal);
  EXPECT_EQ(platDDSurfacePlacement(t->system_surface), PlatDDPlacement::System);
}

}  // namespace
