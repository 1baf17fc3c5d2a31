// Our DirectDraw and text pieces: surfaces, blits, fills, flips, faults and glyphs.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/plat_ddraw.h"
#include "platform/plat_paint.h"
#include "platform/plat_text.h"
#include "platform/plat_window.h"

namespace {

// Each test gets one DirectDraw object under the default configuration. The fixture releases only
// that object, so a test must release the surfaces it creates itself.
class DDrawTest : public ::testing::Test {
 protected:
  // Shutting down first drops whatever an earlier test left in the platform, and the configuration
  // and counters are reset before the object is created. The assertion is fatal, so when creation
  // fails the test body does not run.
  void SetUp() override {
    platShutdown();
    platDDResetConfig();
    platDDResetCounters();
    ASSERT_EQ(platDDCreate(nullptr, &dd), DD_OK);
  }
  void TearDown() override {
    platDDRelease(dd);
    platDDResetConfig();
    platShutdown();
  }
  // The color key flag is set on each of these surfaces, with key 0 when the caller names none.
  // That does not change plain blits, because the key counts only when a blit asks for it. A
  // failure is reported with EXPECT, since ASSERT cannot be used in a function that returns a
  // value.
  PlatDDSurface* offscreen(int w, int h, uint16_t key = 0) {
    PlatDDSurfaceDesc d;
    d.flags = PLAT_DDSD_OFFSCREEN | PLAT_DDSD_COLORKEY;
    d.width = w;
    d.height = h;
    d.color_key = key;
    PlatDDSurface* s = nullptr;
    EXPECT_EQ(platDDCreateSurface(dd, d, &s), DD_OK);
    return s;
  }
  // The pitch counts bytes and may be larger than the row of pixels, so the row is found on a byte
  // pointer before the cast to 16-bit pixels. With a pitch of 24, pixel (2, 1) lies at byte 24 + 2
  // * 2 = 28. The result is a reference, good for reading and writing. Neither coordinate is
  // checked against the surface.
  static uint16_t& at(PlatDDSurface* s, int x, int y) {
    PlatDDLocked m = platDDSurfaceMemory(s);
    return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(m.pixels) + y * m.pitch)[x];
  }
  PlatDDraw* dd = nullptr;
};

TEST_F(DDrawTest, SurfaceMemoryStaysPutAcrossLocksRestoresAndFlips) {
  PlatDDConfig c = platDDDefaultConfig();
  // The padding has to be configured before the surface is created. Seven pixels of two bytes plus
  // 10 give a pitch of 24, so code that takes the pitch for width * 2 would show up.
  c.pitch_pad = 10;
  platDDSetConfig(c);
  PlatDDSurface* s = offscreen(7, 3);
  PlatDDLocked a, b;
  ASSERT_EQ(platDDSurfaceLock(s, &a), DD_OK);
  EXPECT_EQ(a.pitch, 7 * 2 + 10);
  // Locks do not nest: the second one is refused while the first is held, and one unlock is enough
  // to end it.
  EXPECT_EQ(platDDSurfaceLock(s, &b), DDERR_SURFACEBUSY);
  ASSERT_EQ(platDDSurfaceUnlock(s), DD_OK);
  EXPECT_EQ(platDDSurfaceUnlock(s), DDERR_NOTLOCKED);
  // The fault is armed for a single call, yet the loss it causes is a state of the surface. The
  // second failing lock below therefore comes from that state and not from the fault.
  platDDInjectFault(PlatDDOp::Lock, DDERR_SURFACELOST, 1);
  EXPECT_EQ(platDDSurfaceLock(s, &b), DDERR_SURFACELOST);
  EXPECT_TRUE(platDDSurfaceIsLost(s));
  EXPECT_EQ(platDDSurfaceLock(s, &b), DDERR_SURFACELOST);  // stays lost until restored
  ASSERT_EQ(platDDSurfaceRestore(s), DD_OK);
  ASSERT_EQ(platDDSurfaceLock(s, &b), DD_OK);
  // Callers may keep a pixel pointer across a loss and a restore, so the address must be the one
  // from the first lock.
  EXPECT_EQ(b.pixels, a.pixels);
  platDDSurfaceUnlock(s);
  platDDSurfaceRelease(s);
}

TEST_F(DDrawTest, StretchedBlitsPickTheNearestPixel) {
  PlatDDSurface* src = offscreen(2, 2);
  at(src, 0, 0) = 1;
  at(src, 1, 0) = 2;
  at(src, 0, 1) = 3;
  at(src, 1, 1) = 4;
  PlatDDSurface* big = offscreen(4, 4);
  // A null rectangle stands for the whole surface. Doubling takes source column x * 2 / 4, so
  // columns 0 to 3 read 0, 0, 1, 1.
  ASSERT_EQ(platDDBlt(big, nullptr, src, nullptr, PLAT_DDBLT_WAIT), DD_OK);
  const uint16_t doubled[4][4] = {{1, 1, 2, 2}, {1, 1, 2, 2}, {3, 3, 4, 4}, {3, 3, 4, 4}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(at(big, x, y), doubled[y][x]) << x << "," << y;
  // Halving reads columns and rows 0 and 2 only (1 * 4 / 2 = 2), so this 9 at (1, 2) must not
  // appear in the small surface. An average of neighbours would let it leak in.
  at(big, 1, 2) = 9;
  PlatDDSurface* small = offscreen(2, 2);
  ASSERT_EQ(platDDBlt(small, nullptr, big, nullptr, 0), DD_OK);
  EXPECT_EQ(at(small, 0, 0), 1);
  EXPECT_EQ(at(small, 1, 1), 4);
  // Both rectangles are 2 x 2, so this blit is one to one and offset by (1, 1). Pixel (0, 1) of
  // the small surface now comes from (1, 2), where the 9 was put.
  PlatDDRect part{1, 1, 3, 3}, whole{0, 0, 2, 2};
  ASSERT_EQ(platDDBlt(small, &whole, big, &part, 0), DD_OK);
  EXPECT_EQ(at(small, 0, 1), 9);
  // The rectangle runs to 5 on a surface of 4 x 4. Such a blit is refused as a whole and not
  // clipped to the part that fits.
  PlatDDRect outside{3, 3, 5, 5};
  EXPECT_EQ(platDDBlt(small, nullptr, big, &outside, 0), DDERR_INVALIDRECT);
  for (PlatDDSurface* s : {src, big, small}) platDDSurfaceRelease(s);
}

// Blits against the plain rule: destination pixel (x, y) of the rectangle
// takes source pixel (left + x * sw / dw, top + y * sh / dh), read before
// anything is written even within one surface. Sizes, shapes and overlaps
// that a faster copy could get wrong at the edges.
struct BlitCase {
  const char* name;
  int src_w, src_h, dst_w, dst_h;  // 0 x 0: within the source surface
  // Source and destination rectangles, with right and bottom exclusive.
  PlatDDRect s, d;
};

class BlitRuleTest : public DDrawTest, public ::testing::WithParamInterface<BlitCase> {};

TEST_P(BlitRuleTest, EveryPixelIsTheOneThePlainRuleNames) {
  const BlitCase& c = GetParam();
  PlatDDSurface* src = offscreen(c.src_w, c.src_h);
  bool within = c.dst_w == 0;
  PlatDDSurface* dst = within ? src : offscreen(c.dst_w, c.dst_h);
  // Neighbours always differ, by 1 along a row and by 1000 down a column, so a copy that is off by
  // one is noticed. On tall surfaces the value wraps at 65536: row 66 starts at 66001 - 65536 =
  // 465.
  for (int y = 0; y < c.src_h; ++y)
    for (int x = 0; x < c.src_w; ++x) at(src, x, y) = static_cast<uint16_t>(y * 1000 + x + 1);
  int dw = within ? c.src_w : c.dst_w, dh = within ? c.src_h : c.dst_h;
  // The source is copied out before the blit, because within one surface the blit overwrites it.
  // The expectation starts as the destination's present contents, so pixels outside the rectangle
  // are checked for being left alone.
  std::vector<uint16_t> before(static_cast<size_t>(c.src_w * c.src_h)), expect(static_cast<size_t>(dw * dh));
  for (int y = 0; y < c.src_h; ++y)
    for (int x = 0; x < c.src_w; ++x) before[static_cast<size_t>(y * c.src_w + x)] = at(src, x, y);
  for (int y = 0; y < dh; ++y)
    for (int x = 0; x < dw; ++x) expect[static_cast<size_t>(y * dw + x)] = at(dst, x, y);
  // The multiplication comes before the truncating division. From 3 columns to 7, x = 2 gives 6 /
  // 7 = 0, x = 3 gives 9 / 7 = 1 and x = 6 gives 18 / 7 = 2, so the last column is reached but
  // never passed.
  int rw = c.d.right - c.d.left, rh = c.d.bottom - c.d.top, sw = c.s.right - c.s.left, sh = c.s.bottom - c.s.top;
  for (int y = 0; y < rh; ++y)
    for (int x = 0; x < rw; ++x)
      expect[static_cast<size_t>((c.d.top + y) * dw + c.d.left + x)] =
          before[static_cast<size_t>((c.s.top + y * sh / rh) * c.src_w + c.s.left + x * sw / rw)];
  ASSERT_EQ(platDDBlt(dst, &c.d, src, &c.s, PLAT_DDBLT_WAIT), DD_OK);
  for (int y = 0; y < dh; ++y)
    for (int x = 0; x < dw; ++x) ASSERT_EQ(at(dst, x, y), expect[static_cast<size_t>(y * dw + x)]) << x << "," << y;
  // Within one surface dst and src are the same pointer, which must be released only once.
  if (!within) platDDSurfaceRelease(dst);
  platDDSurfaceRelease(src);
}

// The two unstretched cases within one surface shift in opposite directions: copying rows from the
// top would spoil the first, copying from the bottom the second. The stretched one cannot be saved
// by a choice of direction alone. The names become part of the test names, so they must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Shapes, BlitRuleTest,
    ::testing::Values(BlitCase{"whole_one_to_one", 640, 480, 640, 480, {0, 0, 640, 480}, {0, 0, 640, 480}},
                      BlitCase{"part_one_to_one", 33, 17, 40, 20, {3, 2, 30, 15}, {9, 4, 36, 17}},
                      BlitCase{"doubled", 320, 240, 640, 480, {0, 0, 320, 240}, {0, 0, 640, 480}},
                      BlitCase{"three_to_seven", 3, 5, 7, 11, {0, 0, 3, 5}, {0, 0, 7, 11}},
                      BlitCase{"seven_to_three", 7, 11, 3, 5, {0, 0, 7, 11}, {0, 0, 3, 5}},
                      BlitCase{"odd_shrink", 101, 37, 64, 64, {1, 2, 100, 37}, {5, 3, 62, 31}},
                      BlitCase{"within_down_right", 16, 16, 0, 0, {0, 0, 10, 10}, {3, 4, 13, 14}},
                      BlitCase{"within_up_left", 16, 16, 0, 0, {3, 4, 13, 14}, {0, 0, 10, 10}},
                      BlitCase{"within_stretched", 16, 16, 0, 0, {0, 0, 8, 8}, {2, 2, 16, 16}}),
    [](const ::testing::TestParamInfo<BlitCase>& info) { return std::string(info.param.name); });

// Fills of every start and length parity, in a colour of two equal bytes
// and of two different ones, leave the pixels beside them alone.
TEST_F(DDrawTest, FillsOfAnyStartAndLengthWriteExactlyTheirPixels) {
  for (uint16_t value : {0xABCD, 0x4242}) {
    for (int left = 0; left < 4; ++left) {
      // The length starts at 0, and such an empty rectangle must succeed without writing anything.
      // The right edge stops at 11, which leaves at least columns 11 and 12 untouched to catch a
      // fill that runs over.
      for (int right = left; right < 12; ++right) {
        // A new surface for each rectangle, so nothing from the previous fill remains. The check
        // relies on a new surface reading as 0. Rows 0 and 2 guard the filled row from above and
        // below.
        PlatDDSurface* s = offscreen(13, 3);
        PlatDDRect r{left, 1, right, 2};
        ASSERT_EQ(platDDColorFill(s, &r, value), DD_OK);
        for (int y = 0; y < 3; ++y)
          for (int x = 0; x < 13; ++x)
            ASSERT_EQ(at(s, x, y), (y == 1 && x >= left && x < right) ? value : 0)
                << value << " " << left << ".." << right << " at " << x << "," << y;
        platDDSurfaceRelease(s);
      }
    }
  }
}

TEST_F(DDrawTest, TheSourceKeySkipsKeyedPixelsOnlyWhenAsked) {
  PlatDDSurface* src = offscreen(2, 1, 0x0005);
  at(src, 0, 0) = 0x0005;
  at(src, 1, 0) = 0x0006;
  PlatDDSurface* dst = offscreen(2, 1);
  // The background differs from both source pixels, so a skipped pixel can be told from a copied
  // one.
  ASSERT_EQ(platDDColorFill(dst, nullptr, 0x7777), DD_OK);
  ASSERT_EQ(platDDBlt(dst, nullptr, src, nullptr, PLAT_DDBLT_KEYSRC), DD_OK);
  EXPECT_EQ(at(dst, 0, 0), 0x7777);
  EXPECT_EQ(at(dst, 1, 0), 0x0006);
  // The same blit without the flag copies the pixel that equals the key, although the surface
  // still has its key.
  ASSERT_EQ(platDDBlt(dst, nullptr, src, nullptr, 0), DD_OK);
  EXPECT_EQ(at(dst, 0, 0), 0x0005);
  platDDSurfaceRelease(src);
  platDDSurfaceRelease(dst);
}

TEST_F(DDrawTest, FillsCoverTheirRectangleAndDepthFillsNeedADepthSurface) {
  PlatDDSurface* s = offscreen(4, 4);
  // One row of two pixels, (1, 1) and (2, 1). The zeros expected at (3, 1) and (1, 2) show that
  // right and bottom are exclusive.
  PlatDDRect r{1, 1, 3, 2};
  ASSERT_EQ(platDDColorFill(s, &r, 0xABCD), DD_OK);
  EXPECT_EQ(at(s, 1, 1), 0xABCD);
  EXPECT_EQ(at(s, 2, 1), 0xABCD);
  EXPECT_EQ(at(s, 3, 1), 0);
  EXPECT_EQ(at(s, 1, 2), 0);
  // The type of the surface is checked before anything is written: a depth fill on a plain
  // offscreen surface is an error, not a color fill.
  EXPECT_EQ(platDDDepthFill(s, nullptr, 0), DDERR_INVALIDSURFACETYPE);
  PlatDDSurfaceDesc d;
  d.flags = PLAT_DDSD_ZBUFFER;
  d.width = d.height = 2;
  PlatDDSurface* z = nullptr;
  ASSERT_EQ(platDDCreateSurface(dd, d, &z), DD_OK);
  ASSERT_EQ(platDDDepthFill(z, nullptr, 0x1234), DD_OK);
  EXPECT_EQ(at(z, 1, 1), 0x1234);
  platDDSurfaceRelease(s);
  platDDSurfaceRelease(z);
}

TEST_F(DDrawTest, AFlipShowsTheBackAndLeavesItsContents) {
  // Level and mode come before the surface, whose description names no size. The primary takes 8 x
  // 4 from the display mode, which makes (7, 3) its last pixel.
  ASSERT_EQ(platDDSetCooperativeLevel(dd, nullptr, PLAT_DDSCL_EXCLUSIVE), DD_OK);
  ASSERT_EQ(platDDSetDisplayMode(dd, 8, 4, 16), DD_OK);
  PlatDDSurfaceDesc d;
  d.flags = PLAT_DDSD_PRIMARY | PLAT_DDSD_FLIP;
  PlatDDSurface* primary = nullptr;
  ASSERT_EQ(platDDCreateSurface(dd, d, &primary), DD_OK);
  PlatDDSurface* back = nullptr;
  ASSERT_EQ(platDDGetAttachedBack(primary, &back), DD_OK);
  at(back, 7, 3) = 0x4444;
  // The address is kept to show that a flip moves the picture and not the memory. Afterwards the
  // primary has the same pointer with the new contents, and the back still holds its own, so a
  // caller may go on drawing over the last frame.
  uint16_t* before = platDDSurfaceMemory(primary).pixels;
  unsigned shown = platDDPresentCount();
  ASSERT_EQ(platDDFlip(primary, 0), DD_OK);
  EXPECT_EQ(platDDPresentCount(), shown + 1);
  EXPECT_EQ(at(primary, 7, 3), 0x4444);
  EXPECT_EQ(at(back, 7, 3), 0x4444);
  EXPECT_EQ(platDDSurfaceMemory(primary).pixels, before);
  // A flip that reports it is still drawing can simply be repeated; the fault covers one call and
  // the next flip goes through.
  platDDInjectFault(PlatDDOp::Flip, DDERR_WASSTILLDRAWING, 1);
  EXPECT_EQ(platDDFlip(primary, 0), DDERR_WASSTILLDRAWING);
  EXPECT_EQ(platDDFlip(primary, 0), DD_OK);
  platDDSurfaceRelease(primary);  // takes the attached back with it
}

// In a window (SDL's dummy display and its software renderer), an idle page
// flips the same picture again and again: the window is neither painted nor
// compared again. A changed back, a primary written meanwhile, a window that
// lost what it showed or showed another picture: the flip shows the back.
TEST_F(DDrawTest, AFlipOfTheSamePictureLeavesTheWindowAsItIsUntilSomethingChanged) {
  // This runs in the process that the exit test starts, so the environment variables and the other
  // backend do not reach the remaining tests. The shutdown comes first because the backend must be
  // chosen anew under those variables.
  auto child = [] {
    platShutdown();
    setenv("KELVO_PLATFORM", "sdl", 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    PlatWindow* w = platWindowCreate("t", 8, 4, [](PlatWindow*, uint32_t, int64_t, int64_t) -> int64_t { return 0; },
                                     nullptr);
    if (!w || platBackend() != PlatBackend::Sdl) return 2;
    PlatDDraw* window_dd = nullptr;
    if (platDDCreate(nullptr, &window_dd) != DD_OK ||
        platDDSetCooperativeLevel(window_dd, w, PLAT_DDSCL_EXCLUSIVE) != DD_OK ||
        platDDSetDisplayMode(window_dd, 8, 4, 16) != DD_OK)
      return 3;
    PlatDDSurfaceDesc d;
    d.flags = PLAT_DDSD_PRIMARY | PLAT_DDSD_FLIP;
    PlatDDSurface* primary = nullptr;
    PlatDDSurface* back = nullptr;
    if (platDDCreateSurface(window_dd, d, &primary) != DD_OK || platDDGetAttachedBack(primary, &back) != DD_OK)
      return 4;
    // Paints that reached the window and pictures shown, over n flips.
    struct Seen {
      unsigned paints, shown;
      bool operator==(const Seen&) const = default;
    };
    // Counts are taken as differences around the flips, so paints made between two calls of this
    // helper are left out.
    auto flips = [&](int n) {
      const unsigned paints = platWindowPaintCount(), shown = platWindowShownCount();
      for (int i = 0; i < n; ++i) platDDFlip(primary, 0);
      return Seen{platWindowPaintCount() - paints, platWindowShownCount() - shown};
    };
    int failed = 0;
    // Each check shifts in one bit, 1 for a failure, so the result is 0 only when all held. With
    // the last check on the primary there are eight bits, which is all that an exit status
    // carries. A ninth would push the first one out.
    auto expect = [&](Seen got, Seen want) { failed = failed * 2 + !(got == want); };
    at(back, 7, 3) = 0x1111;
    expect(flips(1), {1, 1});
    // The back is unchanged since the previous flip, so three flips in a row cost no paint at all.
    expect(flips(3), {0, 0});
    at(back, 7, 3) = 0x2222;
    expect(flips(1), {1, 1});
    expect(flips(3), {0, 0});
    // The primary written and shown meanwhile: the flip puts the back over it.
    PlatDDLocked m;
    if (platDDSurfaceLock(primary, &m) != DD_OK) return 5;
    // Index 31 is pixel (7, 3), 3 * 8 + 7, which holds only while the rows have no padding.
    m.pixels[31] = 0x3333;
    platDDSurfaceUnlock(primary);
    // Two flips but one paint: the first puts the back over the written primary, and the second
    // finds nothing new.
    expect(flips(2), {1, 1});
    platWindowPaintLost();
    expect(flips(2), {1, 1});
    // Another picture goes into the same window behind the primary's back. Neither surface has
    // changed, so the flip must learn of it from the window.
    std::vector<uint16_t> other(8 * 4, 0x5555);
    platWindowPaintPixels(w, other.data(), 8, 4, 16, false);
    expect(flips(2), {1, 1});
    // The written 0x3333 must be gone from the primary too, and not just from the window.
    failed = failed * 2 + (at(primary, 7, 3) != 0x2222);
    // Everything released, so that the leak check at the exit finds nothing.
    platDDSurfaceRelease(primary);
    platDDRelease(window_dd);
    platWindowDestroy(w);
    platShutdown();
    return failed;
  };
  EXPECT_EXIT(std::exit(child()), ::testing::ExitedWithCode(0), "");
}

TEST_F(DDrawTest, TheScreenFormatFollowsTheConfiguration) {
  // Red and green differ between the layouts: 565 has six green bits, 555 has five and leaves the
  // top bit unused. Blue is the low five bits in both.
  struct Case {
    bool f555;
    uint32_t red, green;
  } cases[] = {{false, 0xF800, 0x07E0}, {true, 0x7C00, 0x03E0}};
  for (const Case& c : cases) {
    PlatDDConfig config = platDDDefaultConfig();
    config.format555 = c.f555;
    // The object already exists here, so the format must be taken from the configuration in force
    // when the surface is created.
    platDDSetConfig(config);
    PlatDDSurface* s = offscreen(1, 1);
    PlatDDPixelFormat f;
    ASSERT_EQ(platDDSurfaceGetPixelFormat(s, &f), DD_OK);
    EXPECT_EQ(f.red_mask, c.red);
    EXPECT_EQ(f.green_mask, c.green);
    EXPECT_EQ(f.blue_mask, 0x001Fu);
    platDDSurfaceRelease(s);
  }
}

TEST_F(DDrawTest, ResultsHaveTheirNamesAndOthersNone) {
  EXPECT_STREQ(platDDResultName(DDERR_SURFACELOST), "DDERR_SURFACELOST");
  EXPECT_STREQ(platDDResultName(DDERR_WASSTILLDRAWING), "DDERR_WASSTILLDRAWING");
  EXPECT_STREQ(platDDResultName(DDERR_INVALIDPARAMS), "DDERR_INVALIDPARAMS");
  EXPECT_STREQ(platDDResultName(D3DERR_SCENE_END_FAILED), "D3DERR_SCENE_END_FAILED");
  // Success and unknown codes both give null, so a caller has to test the name before printing it.
  EXPECT_EQ(platDDResultName(DD_OK), nullptr);
  EXPECT_EQ(platDDResultName(0x7), nullptr);
  EXPECT_NE(DDERR_SURFACELOST, DDERR_WASSTILLDRAWING);
}

TEST_F(DDrawTest, TheAdapterAndItsMemoryComeFromTheConfiguration) {
  PlatDDConfig c;
  PlatDDAdapterInfo a;
  a.has_guid = true;
  a.guid[0] = 9;
  a.name = "agp";
  a.nonlocal_driver = true;
  // The four figures all differ, so an answer taken from the wrong pair would be seen: asking for
  // textures must give 30 and 20, not 100 and 60.
  a.video_total = 100;
  a.video_free = 60;
  a.texture_total = 30;
  a.texture_free = 20;
  c.adapters.push_back(a);
  platDDSetConfig(c);
  PlatDDraw* other = nullptr;
  ASSERT_EQ(platDDCreate(a.guid, &other), DD_OK);
  PlatDDCaps driver, emulation;
  ASSERT_EQ(platDDGetCaps(other, &driver, &emulation), DD_OK);
  EXPECT_EQ(driver.caps2 & PLAT_DDCAPS2_NONLOCALVIDMEM, PLAT_DDCAPS2_NONLOCALVIDMEM);
  EXPECT_EQ(emulation.caps2, 0u);
  uint32_t total = 0, free = 0;
  ASSERT_EQ(platDDGetAvailableVidMem(other, PLAT_DDSCAPS_TEXTURE, &total, &free), DD_OK);
  EXPECT_EQ(total, 30u);
  EXPECT_EQ(free, 20u);
  // The first byte is 1 where the adapter has 9. An unknown identifier is refused and does not
  // fall back to the adapter that is there.
  uint8_t unknown[16] = {1};
  PlatDDraw* none = nullptr;
  EXPECT_EQ(platDDCreate(unknown, &none), DDERR_INVALIDDIRECTDRAWGUID);
  platDDRelease(other);
}

// ---- Text ----

TEST(PlatText, GlyphsAreMonochromeInTheTextColour) {
  PlatTextDC* dc = platTextDCCreate(80, 30, 0xF800, 0x07E0, 0x001F);
  ASSERT_NE(dc, nullptr);
  PlatFont* font = platTextCreateFont("Verdana", -18, 400, false);
  ASSERT_NE(font, nullptr);
  platTextSelectFont(dc, font);
  platTextSetColor(dc, 0x0000FF);  // COLORREF red
  PlatTextRect r{0, 0, 80, 30};
  platTextDraw(dc, "Wg", -1, &r, 0);
  int pitch = 0, w = 0, h = 0;
  uint16_t* bits = platTextDCBits(dc, &pitch, &w, &h);
  std::set<uint16_t> seen;
  for (int i = 0; i < w * h; ++i) seen.insert(bits[i]);
  // Equality with the set demands both values: black and full red must occur, and any blend from
  // smoothed edges would add a third. Red in the low byte of the color becomes the top five bits
  // of a 565 pixel.
  EXPECT_EQ(seen, (std::set<uint16_t>{0x0000, 0xF800}));
  platTextDeleteFont(font);
  platTextDCDelete(dc);
}

TEST(PlatText, WordBreakingWrapsAtSpacesAndMeasuringDrawsNothing) {
  PlatTextDC* dc = platTextDCCreate(200, 200, 0xF800, 0x07E0, 0x001F);
  PlatFont* font = platTextCreateFont("Arial", -12, 400, false);
  ASSERT_NE(font, nullptr);
  platTextSelectFont(dc, font);
  int line_w = 0, line_h = 0;
  platTextMeasure(dc, "one two three", -1, &line_w, &line_h);
  ASSERT_GT(line_h, 0);
  // With the measuring flag the bottom may start at 0. The call returns the height and sets the
  // right edge to the width of the text.
  PlatTextRect wide{0, 0, 200, 0};
  EXPECT_EQ(platTextDraw(dc, "one two three", -1, &wide, PLAT_DT_WORDBREAK | PLAT_DT_CALCRECT), line_h);
  EXPECT_EQ(wide.right, line_w);
  int word_w = 0;
  platTextMeasure(dc, "three", -1, &word_w, nullptr);
  // One pixel more than the word "three" needs, so each of the three words ends up on a line of
  // its own.
  PlatTextRect narrow{0, 0, word_w + 1, 0};
  EXPECT_EQ(platTextDraw(dc, "one two three", -1, &narrow, PLAT_DT_WORDBREAK | PLAT_DT_CALCRECT), 3 * line_h);
  // Without word breaking only line ends count, and "\r\n" is one break, not two: a, b and c make
  // three lines.
  PlatTextRect lines{0, 0, 200, 0};
  EXPECT_EQ(platTextDraw(dc, "a\nb\r\nc", -1, &lines, PLAT_DT_CALCRECT), 3 * line_h);
  int pitch = 0, w = 0, h = 0;
  uint16_t* bits = platTextDCBits(dc, &pitch, &w, &h);
  // Everything so far only measured, so the bitmap must still be black. A real draw added above
  // this loop would break the check.
  for (int i = 0; i < w * h; ++i) ASSERT_EQ(bits[i], 0);
  // Faces map to different fonts.
  PlatFont* verdana = platTextCreateFont("Verdana", -12, 400, false);
  platTextSelectFont(dc, verdana);
  int verdana_w = 0;
  platTextMeasure(dc, "one two three", -1, &verdana_w, nullptr);
  EXPECT_NE(verdana_w, line_w);
  platTextDeleteFont(verdana);
  platTextDeleteFont(font);
  platTextDCDelete(dc);
}

// Every pixel that is not black lies inside the ink the context reports.
void expectInkHoldsEveryLitPixel(PlatTextDC* dc, int w, int h) {
  int pitch = 0;
  PlatTextRect ink{};
  // The pitch is in bytes, hence the division by two below. The check goes one way only: the ink
  // may be larger than the lit pixels need, but never smaller.
  const uint16_t* bits = platTextDCInk(dc, &pitch, &ink);
  ASSERT_NE(bits, nullptr);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (bits[y * (pitch / 2) + x]) {
        ASSERT_TRUE(x >= ink.left && x < ink.right && y >= ink.top && y < ink.bottom) << x << "," << y;
      }
}

TEST(PlatText, GlyphsCutByTheBitmapsEdgesOrTheClipKeepTheirPixelsInside) {
  PlatFont* font = platTextCreateFont("Arial", -20, 700, false);
  ASSERT_NE(font, nullptr);
  PlatTextDC* whole = platTextDCCreate(200, 80, 0xF800, 0x07E0, 0x001F);
  platTextSelectFont(whole, font);
  // The reference text starts well inside a large bitmap. The comparison also reads pixels left of
  // and above this origin, so the margin has to be there.
  PlatTextRect at{60, 30, 200, 80};
  platTextDraw(whole, "Wgj", -1, &at, PLAT_DT_NOCLIP);
  int pitch = 0;
  const uint16_t* ref = platTextDCInk(whole, &pitch, nullptr);
  // The same text drawn off each edge of a small bitmap, and into a clip.
  struct Case {
    int left, top;
    unsigned format;
    PlatTextRect clip;  // in the small bitmap
  } cases[] = {{-9, -7, PLAT_DT_NOCLIP, {0, 0, 24, 16}},
               {12, 4, PLAT_DT_NOCLIP, {0, 0, 24, 16}},
               {-3, 2, 0, {-3, 2, 15, 11}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.left);
    PlatTextDC* small = platTextDCCreate(24, 16, 0xF800, 0x07E0, 0x001F);
    platTextSelectFont(small, font);
    // Without a format flag the rectangle itself is the clip. With clipping off it only gives the
    // origin, and the edges of the bitmap do the cutting.
    PlatTextRect r{c.left, c.top, c.format ? 200 : c.clip.right, c.format ? 80 : c.clip.bottom};
    platTextDraw(small, "Wgj", -1, &r, c.format);
    int small_pitch = 0;
    const uint16_t* bits = platTextDCInk(small, &small_pitch, nullptr);
    int lit = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 24; ++x) {
        const bool inside = x >= c.clip.left && x < c.clip.right && y >= c.clip.top && y < c.clip.bottom;
        // Both positions are taken relative to the start of the text. For the text drawn at (-9,
        // -7), pixel (0, 0) of the small bitmap matches (69, 37) of the reference.
        const uint16_t want = inside ? ref[(y - c.top + 30) * (pitch / 2) + x - c.left + 60] : 0;
        ASSERT_EQ(bits[y * (small_pitch / 2) + x], want) << x << "," << y;
        lit += want != 0;
      }
    // Without this a case in which no glyph reaches the small bitmap would pass by comparing black
    // with black.
    EXPECT_GT(lit, 0);
    // The font is shared by all the contexts, so each one lets go of it before being deleted, and
    // the font itself goes last.
    platTextSelectFont(small, nullptr);
    platTextDCDelete(small);
  }
  platTextSelectFont(whole, nullptr);
  platTextDCDelete(whole);
  platTextDeleteFont(font);
}

TEST(PlatText, TheInkHoldsWhatWasDrawnAndFilledAndClearingItLeavesTheBitmapBlack) {
  constexpr int kW = 120, kH = 60;
  PlatTextDC* dc = platTextDCCreate(kW, kH, 0xF800, 0x07E0, 0x001F);
  PlatFont* font = platTextCreateFont("Arial", -14, 400, true);
  ASSERT_NE(font, nullptr);
  platTextSelectFont(dc, font);
  PlatTextRect ink{1, 1, 1, 1};
  platTextDCInk(dc, nullptr, &ink);
  EXPECT_TRUE(ink.right <= ink.left || ink.bottom <= ink.top);  // a new context is black

  // Italic glyphs overhang their advance; the clip cuts the last word.
  PlatTextRect r{30, 20, 90, 60};
  platTextDraw(dc, "fj Wy tail", -1, &r, 0);
  platTextDCInk(dc, nullptr, &ink);
  EXPECT_GE(ink.left, 30);
  EXPECT_LE(ink.right, 90);
  EXPECT_GE(ink.top, 20);
  EXPECT_LT(ink.left, ink.right);
  expectInkHoldsEveryLitPixel(dc, kW, kH);

  // Black over part of the ink keeps it; over all of it the ink is gone.
  platTextDCFill(dc, 50, kH, 0);
  expectInkHoldsEveryLitPixel(dc, kW, kH);
  platTextDCFill(dc, kW, kH, 0);
  platTextDCInk(dc, nullptr, &ink);
  EXPECT_TRUE(ink.right <= ink.left || ink.bottom <= ink.top);
  int pitch = 0;
  const uint16_t* bits = platTextDCInk(dc, &pitch, &ink);
  for (int i = 0; i < kW * kH; ++i) ASSERT_EQ(bits[i], 0) << i;

  // A coloured fill is ink; a fill past the bitmap is clamped.
  platTextDCFill(dc, 10, 500, 0x1234);
  platTextDCInk(dc, nullptr, &ink);
  EXPECT_EQ(ink.left, 0);
  EXPECT_EQ(ink.top, 0);
  EXPECT_EQ(ink.right, 10);
  EXPECT_EQ(ink.bottom, kH);

  // Bits lent out for writing may hold anything: the ink is then the bitmap.
  int w = 0, h = 0;
  uint16_t* writable = platTextDCBits(dc, &pitch, &w, &h);
  writable[(kH - 1) * (pitch / 2) + kW - 1] = 0x0F0F;
  // The pixel was written through the pointer, where the context could not see it. Clearing must
  // reach it all the same, so the fill cannot confine itself to the ink it knew of before the bits
  // were lent.
  platTextDCFill(dc, kW, kH, 0);
  EXPECT_EQ(writable[(kH - 1) * (pitch / 2) + kW - 1], 0);
  // Written through the old pointer after the fill: the clearing does not end the loan, and the
  // ink must still cover this pixel.
  writable[5] = 0x0F0F;
  expectInkHoldsEveryLitPixel(dc, kW, kH);
  platTextSelectFont(dc, nullptr);
  platTextDeleteFont(font);
  platTextDCDelete(dc);
}

}  // namespace
