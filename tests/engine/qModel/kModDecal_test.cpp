// Decals painted into writable textures (placement, crop, masks on both
// screen formats, refusals, the hardware texture's copy and its partial
// reload) and texture coordinates scrolled once a frame by whole repeats.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

#include "engine/qVideo/d3d_fixture.h"
#include "model_fixture.h"
#include "qClass/kwQuery.h"
#include "qImage/qImage.h"
#include "qImage/qImgTexture.h"
#include "qUtil/qUtlTimer.h"

namespace {

using d3d_test::makeImage;

// Never mistaken for a numbered decal pixel in the placement cases: decalTexel gives 0x1234 for
// column 0x33 of row 0x12, and no decal there is both that wide and that high.
constexpr uint16_t kWall = 0x1234;

// A loaded table entry holding the image (the table frees it).
QImgTextureEntry* entryWith(const char* name, QImgImage* image) {
  // The state is set by hand because no file is read; the entry then looks to the model code as if
  // its image had been loaded.
  QImgTextureEntry* e = qImgAddTexture(name);
  e->image = image;
  e->state = QIMG_TEX_LOADED;
  return e;
}

// Both flags are needed for a decal to be taken: the refusal cases clear one at a time and expect
// the wall unchanged. The reset comes first so that the flags are added to a defined state.
Material writable(QImgTextureEntry* entry) {
  Material m{};
  kModMatlReset(&m);
  m.flags |= KMOD_MATL_TEXTURED | KMOD_MATL_WRITABLE;
  m.texture = entry;
  return m;
}

// Every decal pixel names its own column and row, so a painted pixel tells
// where in the decal it came from.
uint16_t decalTexel(int x, int y) { return static_cast<uint16_t>(((y << 8) | x) + 1); }
// Pixel values start at 1, not 0, because a 0 pixel in a decal without a mask is see-through.
// Column 3 of row 2, for example, is 0x0204. Rows stay distinct as long as the decal is at most
// 255 pixels wide.
QImgImage* numberedDecal(int w, int h) {
  std::vector<uint16_t> pixels;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) pixels.push_back(decalTexel(x, y));
  return makeImage(w, h, pixels);
}

// Images here hold 16-bit pixels behind an untyped pointer. The rows follow each other without
// padding, so a pixel's index is y * width + x.
uint16_t* pixelsOf(const QImgImage* image) { return static_cast<uint16_t*>(image->pixels); }

class DecalTest : public ModelTest {
 protected:
  // With a frame time of 0 nothing scrolls until a test sets its own time step.
  void SetUp() override {
    ModelTest::SetUp();
    qutl_frame_time = 0;
  }
  // The clock and the frame counter are globals that outlive the fixture, so they go back to 0 for
  // the next test.
  void TearDown() override {
    qutl_frame_time = 0;
    qVidFrameCounter = 0;
    ModelTest::TearDown();
  }
  // A decal into slot 0 and a wall texture of kWall.
  void setUpHit(QImgImage* decal_image, int wall_w, int wall_h) {
    // The slot is selected before the map is set, because kModSetWriteTextureMap stores into
    // whichever slot is current. The single wall value fills the whole image. The table owns both
    // entries' images, so tests do not free them.
    decal = entryWith("hole", decal_image);
    wall = entryWith("wall", makeImage(wall_w, wall_h, {kWall}));
    kModSetWriteTextureType(0);
    kModSetWriteTextureMap(decal);
    material = writable(wall);
  }
  // What the weapons do with a segment query's hit on the material.
  void deliver() {
    // The rest of the hit stays zero; the place of the mark comes from the position set
    // beforehand, not from the hit.
    KWHit h{};
    h.material = &material;
    kModWriteTexture(&h);
  }
  // Position first, then delivery. The refusal test calls the two halves itself so that it can
  // spoil something in between.
  void hit(float u, float v) {
    kModSetWriteTexturePos(u, v);
    deliver();
  }
  uint16_t at(int x, int y) const { return pixelsOf(wall->image)[y * wall->image->width + x]; }

 public:  // what the refusal cases spoil
  // Public because a test body belongs to a class derived from DecalTest, and C++ does not let it
  // reach protected members through a plain DecalTest&, which is what the spoil functions receive.
  QImgTextureEntry* decal = nullptr;
  QImgTextureEntry* wall = nullptr;
  Material material{};
};

// ---- Placement ----

struct Placement {
  const char* name;
  int decal_w, decal_h, wall_w, wall_h;
  float u, v;
  // The rectangle is given after moving and cropping, in wall pixels.
  int left, top;        // where the painted rectangle starts
  // Non-zero where the decal is larger than the wall and its first columns or rows are cut away.
  int src_x, src_y;     // the decal pixel painted there
  int width, height;    // of the painted rectangle
  float wrapped_u;      // the hit coordinate kept afterwards
};

void PrintTo(const Placement& c, std::ostream* os) { *os << c.name; }

class DecalPlacementTest : public DecalTest, public testing::WithParamInterface<Placement> {};

TEST_P(DecalPlacementTest, TheDecalLandsWhereTheHitSaysMovedInsideOrCroppedToTheTexture) {
  // The whole wall is compared, not just the painted part, so a mark that spills into a
  // neighbouring row or column fails as well as one that is misplaced. ASSERT stops at the first
  // wrong pixel instead of reporting thousands.
  const Placement& c = GetParam();
  setUpHit(numberedDecal(c.decal_w, c.decal_h), c.wall_w, c.wall_h);
  hit(c.u, c.v);
  EXPECT_FLOAT_EQ(kModWriteU, c.wrapped_u);
  for (int y = 0; y < c.wall_h; ++y)
    for (int x = 0; x < c.wall_w; ++x) {
      // The rectangle is half open: left 48 with width 16 covers columns 48 to 63.
      const bool inside = x >= c.left && x < c.left + c.width && y >= c.top && y < c.top + c.height;
      const uint16_t expected = inside ? decalTexel(c.src_x + x - c.left, c.src_y + y - c.top) : kWall;
      ASSERT_EQ(at(x, y), expected) << "at " << x << ", " << y;
    }
}

// The decal is centred on the hit, then moved inside. At u 0.99 the hit is near column 63 of 64,
// so 16 columns would start at 55 and end past the edge; they start at 48 instead. At 2.3 the
// whole repeats drop out, 0.3 x 64 is about 19, and 19 - 8 gives column 11. A 128-wide decal loses
// (128 - 64) / 2 = 32 columns on the left, hence source column 32.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecalPlacementTest,
    testing::Values(
        Placement{"ends_flush_with_the_right_edge", 16, 16, 64, 64, 0.99f, 0.5f, 48, 24, 0, 0, 16, 16, 0.99f},
        Placement{"a_whole_repeat_further_on", 16, 16, 64, 64, 2.3f, 0.5f, 11, 24, 0, 0, 16, 16, 2.3f - 2.0f},
        Placement{"just_before_the_start_is_moved_to_column_0", 16, 16, 64, 64, -0.005f, 0.5f, 0, 24, 0, 0, 16, 16,
                  -0.005f},
        Placement{"wider_than_the_texture_is_cropped_to_its_middle", 128, 8, 64, 64, 0.5f, 0.5f, 0, 28, 32, 0, 64, 8,
                  0.5f},
        Placement{"taller_than_the_texture_is_cropped_likewise", 8, 128, 64, 64, 0.5f, 0.5f, 28, 0, 0, 32, 8, 64,
                  0.5f},
        // An odd difference: the crop keeps to the texture's 64 columns and
        // the last row, not one column more into the next row or past it.
        Placement{"one_column_wider_on_the_bottom_row", 65, 2, 64, 4, 0.5f, 1.0f, 0, 2, 0, 0, 64, 2, 0.5f},
        Placement{"a_huge_coordinate_wraps_without_looping_forever", 16, 16, 64, 64, 1.0e9f, 0.5f, 48, 24, 0, 0, 16,
                  16, 1.0f}),
    [](const testing::TestParamInfo<Placement>& info) { return std::string(info.param.name); });

// ---- Masks ----

struct MaskCase {
  bool f555;
  uint8_t mask;
  // The wall's pixel before the hit, the decal's single pixel, and the wall's pixel afterwards.
  uint16_t d, s, expected;
};

void PrintTo(const MaskCase& c, std::ostream* os) {
  *os << (c.f555 ? "555" : "565") << " mask " << int(c.mask);
}

class DecalMaskTest : public DecalTest, public testing::WithParamInterface<MaskCase> {};

TEST_P(DecalMaskTest, TheMaskBlendsEachChannelWithTheFormatsOwnLowerThreshold) {
  const MaskCase& c = GetParam();
  // The screen format is switched before the images are made and the decal is painted; the 5-6-5
  // cases keep the format the fixture starts with.
  if (c.f555) EngineScene::SetFormat(true);
  setUpHit(makeImage(1, 1, {c.s}, {c.mask}), 4, 4);
  // The wall's own kWall is overwritten so that the blend starts from the case's colour.
  for (int i = 0; i < 16; ++i) pixelsOf(wall->image)[i] = c.d;
  // Half of 4 is 2, so the 1 x 1 decal lands on pixel (2, 2).
  hit(0.5f, 0.5f);
  EXPECT_EQ(at(2, 2), c.expected);
  EXPECT_EQ(at(1, 2), c.d);  // the one pixel only
}

// Channels blend separately and fractions are cut off. White over black at mask 5 in 5-6-5 gives
// green about 63 x 5 / 256 = 1.2, so 1, while red and blue reach only 0.6, so 0: together 0x0020.
// At 128 the channels become 15, 31 and 15, which is 0x7BEF. Mask 251 still blends, leaving red at
// 30 of 31, but 252 already copies the decal pixel exactly.
INSTANTIATE_TEST_SUITE_P(Cases, DecalMaskTest,
                         testing::Values(
                             // 5-6-5: up to 3 leaves the pixel, 5 blends it already.
                             MaskCase{false, 0, 0x0000, 0xFFFF, 0x0000}, MaskCase{false, 3, 0x0000, 0xFFFF, 0x0000},
                             MaskCase{false, 5, 0x0000, 0xFFFF, 0x0020}, MaskCase{false, 128, 0x0000, 0xFFFF, 0x7BEF},
                             // Towards a darker decal the channels fall as far.
                             MaskCase{false, 128, 0xFFFF, 0x0000, 0x7BEF}, MaskCase{false, 251, 0x0000, 0xF800, 0xF000},
                             MaskCase{false, 252, 0x0000, 0xABCD, 0xABCD},
                             // 5-5-5: up to 7 leaves it.
                             MaskCase{true, 3, 0x0000, 0x7FFF, 0x0000}, MaskCase{true, 5, 0x0000, 0x7FFF, 0x0000},
                             MaskCase{true, 7, 0x0000, 0x7FFF, 0x0000}, MaskCase{true, 16, 0x0000, 0x7FFF, 0x0421},
                             MaskCase{true, 128, 0x0000, 0x7FFF, 0x3DEF}, MaskCase{true, 255, 0x1111, 0x2222, 0x2222}));

TEST_F(DecalTest, WithoutAMaskBlackDecalPixelsAreSeeThroughAndHitsAccumulate) {
  // The black pixel is on the left and the red one on the right, so each hit can mark just the
  // right-hand column of the two it covers.
  setUpHit(makeImage(2, 1, {0x0000, 0xF800}), 4, 1);
  hit(0.5f, 0.0f);  // columns 1 and 2
  EXPECT_EQ(at(1, 0), kWall);
  EXPECT_EQ(at(2, 0), 0xF800);
  hit(0.25f, 0.0f);  // columns 0 and 1: the earlier mark stays
  EXPECT_EQ(at(0, 0), kWall);
  EXPECT_EQ(at(1, 0), 0xF800);
  EXPECT_EQ(at(2, 0), 0xF800);
}

// ---- Refusals ----

TEST_F(DecalTest, WhatCannotTakeADecalIsLeftAlone) {
  // The spoilers are plain function pointers, which a lambda converts to only when it captures
  // nothing; that is why the fixture is passed in as an argument.
  struct Case {
    const char* name;
    void (*spoil)(DecalTest& t);
  } cases[] = {
      {"writing never enabled", [](DecalTest&) { kModWriteEnabled = 0; }},
      {"a cycle texture", [](DecalTest& t) { t.material.flags |= KMOD_MATL_CYCLE; }},
      {"not writable", [](DecalTest& t) { t.material.flags &= ~KMOD_MATL_WRITABLE; }},
      {"not textured", [](DecalTest& t) { t.material.flags &= ~KMOD_MATL_TEXTURED; }},
      {"a palette decal", [](DecalTest& t) { t.decal->image->palette_size = 256; }},
      {"a palette texture", [](DecalTest& t) { t.wall->image->palette_size = 256; }},
      {"no decal image", [](DecalTest& t) {
         // The pointer is cleared along with the release, so the table does not free the image
         // again when the next round empties it.
         qImgRelease(t.decal->image);
         t.decal->image = nullptr;
       }},
      {"an empty slot selected", [](DecalTest&) { kModSetWriteTextureType(2); }},
      {"a coordinate that is no number", [](DecalTest&) { kModWriteU = std::numeric_limits<float>::quiet_NaN(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each round starts afresh: the table frees the previous entries, kModInit clears the decal
    // state, and setUpHit enables writing again. Without this, one case's damage would carry over
    // and hide whether the next case is refused for its own reason.
    qImgFreeAll();
    kModInit();
    setUpHit(makeImage(2, 2, {0xFFFF}), 4, 4);
    // The position is set before the spoiling and deliver is used rather than hit, since hit would
    // set the coordinate again and wipe out the NaN case.
    kModSetWriteTexturePos(0.5f, 0.5f);
    c.spoil(*this);
    deliver();
    for (int i = 0; i < 16; ++i) ASSERT_EQ(pixelsOf(wall->image)[i], kWall) << i;
  }
  // A box face hit carries no material, and there may be no hit at all.
  const KWHit box{};
  kModWriteTexture(&box);
  kModWriteTexture(nullptr);
  for (int i = 0; i < 16; ++i) ASSERT_EQ(pixelsOf(wall->image)[i], kWall) << i;
}

TEST_F(DecalTest, TheSharedDefaultImageOfMissingTexturesTakesNoDecal) {
  setUpHit(makeImage(2, 2, {0xFFFF}), 4, 4);
  QImgImage* def = qImgGetDefaultImage();
  const std::vector<uint16_t> before(pixelsOf(def), pixelsOf(def) + def->pixel_count);
  // A copy on the stack, outside the table, so pointing it at the shared default image neither
  // loses the wall's own image nor makes the table free the default one.
  QImgTextureEntry missing = *wall;
  missing.image = def;
  material.texture = &missing;
  hit(0.5f, 0.5f);
  EXPECT_EQ(std::vector<uint16_t>(pixelsOf(def), pixelsOf(def) + def->pixel_count), before);
}

TEST_F(DecalTest, ASlotOutsideTheThreeIsRefusedAndTheSelectedOneKept) {
  QImgTextureEntry* a = entryWith("a", makeImage(1, 1, {1}));
  QImgTextureEntry* b = entryWith("b", makeImage(1, 1, {2}));
  kModSetWriteTextureType(1);
  kModSetWriteTextureMap(a);
  // Captured to keep the refusals' messages out of the test output; the text itself is not
  // checked.
  testing::internal::CaptureStderr();
  kModSetWriteTextureType(3);
  kModSetWriteTextureType(-1);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(kModWriteSlot, 1);
  // Landing in slot 1 and replacing a there proves that the refused calls left the selection
  // alone.
  kModSetWriteTextureMap(b);
  EXPECT_EQ(kModWriteTextures[0], nullptr);
  EXPECT_EQ(kModWriteTextures[1], b);
  EXPECT_EQ(kModWriteTextures[2], nullptr);
  EXPECT_EQ(kModIsWriteTexture(b), 1);
  EXPECT_EQ(kModIsWriteTexture(a), 0);
  EXPECT_EQ(kModIsWriteTexture(nullptr), 0);  // empty slots hold no entry
  EXPECT_EQ(kModWriteTextureEnabled(), 1);
  kModInit();
  EXPECT_EQ(kModWriteTextureEnabled(), 0);
  EXPECT_EQ(kModIsWriteTexture(b), 0);
}

// ---- The hardware texture ----

class HardwareDecalTest : public d3d_test::D3DDriverTest {
 protected:
  // The table is emptied first so that entries left by earlier tests cannot meet the names used
  // here.
  void SetUp() override {
    D3DDriverTest::SetUp();
    qImgFreeAll();
  }
  void TearDown() override {
    qImgFreeAll();  // frees the entries' textures while the layer is open
    D3DDriverTest::TearDown();
    // The mode is a global; left on, it would send later software tests down the hardware path.
    qVidHardwareMode = 0;
  }
  // The wall uploaded as the texture loader does, its pixels then dropped.
  void setUpHit(QImgImage* decal_image, QImgImage* wall_image) {
    kModInit();
    decal = entryWith("hole", decal_image);
    wall = entryWith("wall", wall_image);
    // The upload has to come before the buffers are freed, as it reads the pixels. Afterwards the
    // image keeps its size but no pixels, so a mark can show up only in the texture's surfaces.
    wall->texture = qVidUploadTexture("wall", wall_image, (wall_image->flags & QIMG_FLAG_TRANSPARENT) ? 1 : 0, 0, 0);
    qImgFreeBuffers(wall_image);
    kModSetWriteTextureMap(decal);
    material = writable(wall);
  }
  void hit(float u, float v) {
    KWHit h{};
    h.material = &material;
    kModSetWriteTexturePos(u, v);
    kModWriteTexture(&h);
  }
  // The pitch is the row length in bytes, hence the halving for 16-bit texels; it may be larger
  // than the width, so the width cannot stand in for it.
  static uint16_t texel(PlatDDSurface* s, int x, int y) {
    PlatDDLocked m = platDDSurfaceMemory(s);
    return m.pixels[y * (m.pitch / 2) + x];
  }
  static void setTexel(PlatDDSurface* s, int x, int y, uint16_t v) {
    PlatDDLocked m = platDDSurfaceMemory(s);
    m.pixels[y * (m.pitch / 2) + x] = v;
  }
  QImgTextureEntry* decal = nullptr;
  QImgTextureEntry* wall = nullptr;
  Material material{};
};

// Wall and decal pixels are given in the screen's format, but the expected texel is in the
// texture's, which differs once the wall is keyed or masked.
struct TextureKind {
  const char* name;
  bool f555;
  bool transparent, masked;
  uint16_t wall;     // the image pixel uploaded
  uint8_t mask;      // the decal's
  uint16_t decal;
  uint16_t texel;    // the painted texel in the texture's own format
};

void PrintTo(const TextureKind& c, std::ostream* os) { *os << c.name; }

class HardwareDecalKindTest : public HardwareDecalTest, public testing::WithParamInterface<TextureKind> {};

TEST_P(HardwareDecalKindTest, TheDecalIsPaintedIntoTheTexturesCopyInItsOwnFormat) {
  const TextureKind& c = GetParam();
  // The device must be open before setUpHit, which uploads the wall.
  ASSERT_EQ(open(config(c.f555)), 0);
  QImgImage* wall_image =
      makeImage(8, 8, {c.wall}, c.masked ? std::vector<uint8_t>{0x80} : std::vector<uint8_t>{}, c.transparent);
  setUpHit(makeImage(1, 1, {c.decal}, {c.mask}), wall_image);
  // A refused upload would hand back the shared default texture, which takes no decals, and the
  // checks below would then fail for a misleading reason.
  ASSERT_NE(wall->texture, qVidGetDefaultTexture());
  // Read back rather than taken from the case, because the upload may have converted the wall's
  // pixel to another format.
  const uint16_t untouched = texel(wall->texture->system_surface, 0, 0);
  hit(0.5f, 0.5f);
  // Both surfaces are checked: the mark goes into the system copy and must then be loaded into the
  // video surface.
  EXPECT_EQ(texel(wall->texture->system_surface, 4, 4), c.texel);
  EXPECT_EQ(texel(wall->texture->video_surface, 4, 4), c.texel);
  EXPECT_EQ(texel(wall->texture->system_surface, 3, 4), untouched);
}

// In 1-5-5-5 full red is 31 << 10 = 0x7C00, and the opaque bit makes it 0xFC00. The keyed blend of
// blue and red at 128 leaves 15 in each: 0x8000 + 0x3C00 + 0x000F = 0xBC0F. In 4-4-4-4 the wall's
// mask 0x80 becomes alpha 8 and full red becomes 15, hence 0x8F00 even though the decal's own mask
// is 255.
INSTANTIATE_TEST_SUITE_P(
    Cases, HardwareDecalKindTest,
    testing::Values(
        TextureKind{"opaque_565", false, false, false, 0x001F, 255, 0xF800, 0xF800},
        TextureKind{"opaque_555_blended", true, false, false, 0x0000, 128, 0x7FFF, 0x3DEF},
        // Colour-keyed 1-5-5-5: a key pixel painted becomes visible.
        TextureKind{"keyed_on_the_key", false, true, false, 0x0000, 255, 0xF800, 0xFC00},
        TextureKind{"keyed_blended", false, true, false, 0x001F, 128, 0xF800, 0xBC0F},
        // 4-4-4-4: the colour changes, the texture's opacity stays.
        TextureKind{"masked_keeps_its_alpha", false, true, true, 0x001F, 255, 0xF800, 0x8F00},
        TextureKind{"masked_555", true, true, true, 0x001F, 255, 0x7C00, 0x8F00}),
    [](const testing::TestParamInfo<TextureKind>& info) { return std::string(info.param.name); });

TEST_F(HardwareDecalTest, OnlyThePaintedRectangleIsLoadedAgain) {
  ASSERT_EQ(open(), 0);
  setUpHit(makeImage(2, 2, {0xFFFF}), makeImage(8, 8, {kWall}));
  QVidTexture* t = wall->texture;
  // This value exists in the system copy alone. A reload of the whole texture would carry it to
  // the video surface, where texel (0, 0) is still expected to be kWall.
  setTexel(t->system_surface, 0, 0, 0x0001);  // written behind the decal's back
  // The 2 x 2 decal is centred on texel 4, so it covers columns and rows 3 and 4; (5, 4) is the
  // first texel past its right edge.
  hit(0.5f, 0.5f);
  for (int y = 3; y < 5; ++y)
    for (int x = 3; x < 5; ++x) EXPECT_EQ(texel(t->video_surface, x, y), 0xFFFF);
  EXPECT_EQ(texel(t->video_surface, 0, 0), kWall);
  EXPECT_EQ(texel(t->video_surface, 5, 4), kWall);
}

TEST_F(HardwareDecalTest, AFailedLockOrTheDefaultTexturePaintsNothing) {
  ASSERT_EQ(open(), 0);
  setUpHit(makeImage(2, 2, {0xFFFF}), makeImage(8, 8, {kWall}));
  // The surface cannot be locked for painting, and the wall must come through the failed hit
  // unchanged.
  platDDInjectFault(PlatDDOp::Lock, DDERR_SURFACEBUSY, 1);
  testing::internal::CaptureStderr();
  hit(0.5f, 0.5f);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(texel(wall->texture->system_surface, 4, 4), kWall);

  // An image the device refused shares the default texture, which is 8 x 8
  // too: no mark may reach it.
  QVidTexture* def = qVidGetDefaultTexture();
  const uint16_t before = texel(def->system_surface, 4, 4);
  // The wall's own texture is freed before the entry is pointed elsewhere, as nothing else would
  // still refer to it.
  qVidTextureFree(wall->texture);
  wall->texture = def;
  hit(0.5f, 0.5f);
  EXPECT_EQ(texel(def->system_surface, 4, 4), before);
  // The entry lets go of the default texture without freeing it, because that texture is shared.
  wall->texture = nullptr;

  // Nor a texture whose image was replaced by one of another size.
  QImgImage* small = makeImage(4, 4, {kWall});
  // The entry's image still says 8 x 8 while the texture is now 4 x 4, so a position worked out
  // from the image would not fit the surface.
  wall->texture = qVidUploadTexture("small", small, 0, 0, 0);
  hit(0.5f, 0.5f);
  EXPECT_EQ(texel(wall->texture->system_surface, 2, 2), kWall);
  // This image never entered the table and is freed here; its texture belongs to the wall entry
  // and goes with the table in TearDown.
  qImgFree(small);
}

// ---- Texture scroll ----

struct Scroll {
  const char* name;
  int hardware;
  // Repeats per second: a rate of 0.2 over the test's half second moves a coordinate by 0.1.
  float rate_u, rate_v;
  std::vector<QVidUV> before, after;
};

void PrintTo(const Scroll& c, std::ostream* os) { *os << c.name; }

class ScrollTest : public DecalTest, public testing::WithParamInterface<Scroll> {};

TEST_P(ScrollTest, CoordinatesMoveByTheirRatesAndComeBackByWholeRepeats) {
  const Scroll& c = GetParam();
  QImgImage* image = makeImage(64, 16, {1});
  qRndrPrepareTexture(image);  // 64 x 16: 2048 texels are 32 repeats across, 128 down
  qVidHardwareMode = c.hardware;
  qutl_frame_time = 0.5f;
  // A copy, because the scroll changes the coordinates in place.
  std::vector<QVidUV> uvs = c.before;
  const float rates[2] = {c.rate_u, c.rate_v};
  kModScrollPolygonUV(image, uvs.data(), rates, static_cast<int>(uvs.size()));
  for (size_t k = 0; k < uvs.size(); ++k) {
    EXPECT_FLOAT_EQ(uvs[k].u, c.after[k].u) << k;
    EXPECT_FLOAT_EQ(uvs[k].v, c.after[k].v) << k;
  }
  // The image is not in the table, so the test frees it itself.
  qImgFree(image);
}

// One shift applies to the whole polygon, so its mapping keeps its shape, and being a whole number
// it leaves the picture the same. On the hardware path 1.5 moves to 1.7, whose ceiling 2 reaches
// the limit of 128 / 64 = 2, so the shift is -(1 + 2) = -3. Down a 16-row image, 126.5 moves to
// 127.5 and is shifted by -(127 + 128) = -255.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScrollTest,
    testing::Values(
        Scroll{"both_axes", 0, 0.2f, -0.4f, {{0.0f, 0.0f}, {1.0f, 1.0f}}, {{0.1f, -0.2f}, {1.1f, 0.8f}}},
        Scroll{"only_the_moving_axis_is_shifted", 0, 0.0f, 0.2f, {{40.0f, 0.0f}}, {{40.0f, 0.1f}}},
        Scroll{"nothing_without_rates", 0, 0.0f, 0.0f, {{40.0f, 200.0f}}, {{40.0f, 200.0f}}},
        // floor 31, ceil 33 reaches 32: shifted by -(31 + 32).
        Scroll{"past_the_top", 0, 0.4f, 0.0f, {{31.5f, 0.0f}, {31.9f, 0.0f}},
               {{31.7f - 63.0f, 0.0f}, {32.1f - 63.0f, 0.0f}}},
        // floor -33 is at or below -32: shifted by 32 - ceil(-31.3) = 63.
        Scroll{"past_the_bottom", 0, -0.4f, 0.0f, {{-31.9f, 0.0f}, {-31.1f, 0.0f}},
               {{-32.1f + 63.0f, 0.0f}, {-31.3f + 63.0f, 0.0f}}},
        // 16 rows: 128 repeats down.
        Scroll{"v_by_the_height", 0, 0.0f, 2.0f, {{0.0f, 126.5f}}, {{0.0f, 127.5f - 255.0f}}},
        // The hardware range is 128 texels: 2 repeats across.
        Scroll{"hardware_range", 1, 0.4f, 0.0f, {{1.5f, 0.0f}}, {{1.7f - 3.0f, 0.0f}}}),
    [](const testing::TestParamInfo<Scroll>& info) { return std::string(info.param.name); });

TEST_F(DecalTest, AModelSharedByNodesScrollsOncePerFrameAndOnlyItsTexturedPolygons) {
  Model3D* model = kModModel3DNew();
  ASSERT_NE(model, nullptr);
  Material tex = textured("stripes");
  Material plain = flat(10, 20, 30);
  const Vec3 tri[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const Vec3 tri2[3] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
  const QVidUV uv[3] = {{0, 0}, {1, 0}, {0, 1}};
  ASSERT_EQ(kModAddPolygonNoNormals(model, 3, tri, uv, 0, nullptr, nullptr, &tex, 0, 0, nullptr), 0);
  // The plain polygon is handed coordinates too, yet ends up storing none, as the last checks
  // show.
  ASSERT_EQ(kModAddPolygonNoNormals(model, 3, tri2, uv, 0, nullptr, nullptr, &plain, 0, 0, nullptr), 0);
  kModSetTextureScroll(model, 1, 1.0f, 0.5f);
  qutl_frame_time = 0.25f;
  qVidFrameCounter = 7;
  // Taken from the model rather than from uv, so the checks measure movement from what the polygon
  // actually stored.
  const std::vector<QVidUV> start = model->polygons[0].uvs;
  EXPECT_EQ(kModScrollTextures(model), 0);
  // The frame counter has not changed, so this call succeeds without moving anything; a second
  // step would put u at 0.5 instead of 0.25.
  EXPECT_EQ(kModScrollTextures(model), 0);  // a second node with the same model
  EXPECT_FLOAT_EQ(model->polygons[0].uvs[1].u, start[1].u + 0.25f);
  EXPECT_FLOAT_EQ(model->polygons[0].uvs[2].v, start[2].v + 0.125f);
  // The model remembers the frame it was last scrolled in, which is how the repeated call is
  // recognised.
  EXPECT_EQ(model->extra, 7u);
  ++qVidFrameCounter;
  EXPECT_EQ(kModScrollTextures(model), 0);
  // Two frames of 0.25 seconds at one repeat per second.
  EXPECT_FLOAT_EQ(model->polygons[0].uvs[1].u, start[1].u + 0.5f);
  EXPECT_TRUE(model->polygons[1].uvs.empty());  // untextured: nothing to move
  EXPECT_EQ(kModScrollTextures(nullptr), -1);
}

}  // namespace
