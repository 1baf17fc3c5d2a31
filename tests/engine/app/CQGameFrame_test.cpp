// The frame window: activation and paint forwarding, and its bitmap reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app_fixture.h"
#include "platform/plat_paint.h"
#include "qUtil/qUtlBytes.h"
#include "test_temp_dir.h"

namespace apptest {
namespace {

using Events = std::vector<std::string>;

// A state that notes the application's active flag as it hears of an activation.
class FlagState : public CQGameState {
 public:
  explicit FlagState(CQGameApp* app) : app_(app) {}
  // Stores the flag as it stands during the call, which reveals whether the application changes it
  // before or after telling the state.
  void OnActivate(int code) override { seen.push_back({code, app_->active}); }
  // Pairs of activation code and active flag, in order of arrival.
  std::vector<std::pair<int, int>> seen;

 private:
  CQGameApp* app_;
};

TEST_F(AppTest, ActivationBeforeTheEngineStartsStillSwitchesTheActiveFlag) {
  PlatWindow* w = app->GetFrame()->GetSafeHwnd();
  // There is no state on the stack here, so the flag has to follow the message by itself.
  platSendMessage(w, PLAT_WM_ACTIVATE, 0, 0);
  EXPECT_EQ(app->active, 0);
  platSendMessage(w, PLAT_WM_ACTIVATE, 1, 0);
  EXPECT_EQ(app->active, 1);
}

TEST_F(AppTest, TheTopStateHearsOfAnActivationBeforeTheFlagChanges) {
  FlagState s(app);
  app->Activate();
  app->ReplaceState(&s, 0);
  pass();
  pass();
  PlatWindow* w = app->GetFrame()->GetSafeHwnd();
  platSendMessage(w, PLAT_WM_ACTIVATE, 0, 0);
  platSendMessage(w, PLAT_WM_ACTIVATE, 2, 0);
  ASSERT_EQ(s.seen.size(), 2u);
  // The state hears of the deactivation, code 0, while the flag is still 1.
  EXPECT_EQ(s.seen[0], std::make_pair(0, 1));
  // Code 2 arrives while the flag is still 0. It then counts as active like code 1, as the last
  // check shows.
  EXPECT_EQ(s.seen[1], std::make_pair(2, 0));
  EXPECT_EQ(app->active, 1);
}

TEST_F(AppTest, TheSplashIsPaintedUntilTheEngineRunsAndNeverAfter) {
  CQGameFrame* frame = app->GetFrame();
  frame->splash.width = 64;
  frame->splash.height = 48;
  frame->splash.pixels.assign(64 * 48, 0x1234);
  unsigned before = platWindowPaintCount();
  platSendMessage(frame->GetSafeHwnd(), PLAT_WM_PAINT, 0, 0);
  EXPECT_EQ(platWindowPaintCount(), before + 1);
  // The running flag alone stops the painting: the splash keeps its pixels, yet the next paint
  // message leaves the count as it was.
  qUtlSetRunning(1);
  platSendMessage(frame->GetSafeHwnd(), PLAT_WM_PAINT, 0, 0);
  EXPECT_EQ(platWindowPaintCount(), before + 1);
}

// A 24-bit BMP written from the format: rows bottom to top, padded to 4 bytes.
std::vector<uint8_t> bmp24(int width, int height, const std::vector<uint32_t>& rgb_bottom_up) {
  // Rounds the row up to a multiple of 4 bytes: width 1 gives 3, stored as 4, and width 4 gives
  // 12, which stays 12.
  uint32_t row = (width * 3 + 3) & ~3u;
  // A negative height marks a top-down bitmap; its size is the row count.
  uint32_t rows = static_cast<uint32_t>(height < 0 ? -height : height);
  QUtlByteWriter w;
  // Little-endian, so the file starts with the bytes 'B' and 'M'.
  w.put_u16(0x4D42);
  // The pixels follow a 14-byte file header and a 40-byte info header. A 4 by 4 image takes 54 +
  // 48 = 102 bytes.
  w.put_u32(54 + row * rows);
  w.put_u32(0);
  w.put_u32(54);
  w.put_u32(40);
  w.put_i32(width);
  w.put_i32(height);
  w.put_u16(1);
  w.put_u16(24);
  w.put_u32(0);
  w.put_u32(row * rows);
  // The four info header fields left at zero: two resolutions and two colour counts.
  w.put_zeros(16);
  for (uint32_t y = 0; y < rows; ++y) {
    for (int x = 0; x < width; ++x) {
      uint32_t c = rgb_bottom_up[y * width + x];
      // Colours come in as 0xRRGGBB, while the format stores blue first, then green, then red.
      w.put_u8(c & 0xFF);
      w.put_u8((c >> 8) & 0xFF);
      w.put_u8((c >> 16) & 0xFF);
    }
    w.put_zeros(row - width * 3);
  }
  return w.bytes();
}

class BitmapTest : public ::testing::Test {
 protected:
  // Each call overwrites the same file, so load one bitmap before writing the next.
  std::string write(const std::vector<uint8_t>& bytes) {
    std::string path = (dir / "b.bmp").string();
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
  }
  TestTempDir temp;
  // Refers into temp, so it must stay declared after it.
  const std::filesystem::path& dir = temp.path();
};

TEST_F(BitmapTest, A24BitBitmapReadsTopRowFirstInTheScreenFormat) {
  // Bottom row: red, green; top row: blue, white. 3 bytes of padding per row.
  QAppBitmap b = qAppLoadBitmap(write(bmp24(2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF})).c_str());
  ASSERT_EQ(b.width, 2);
  ASSERT_EQ(b.height, 2);
  // Pixels are 5-6-5: blue 0x001F, white 0xFFFF, red 0xF800, green 0x07E0. The row stored last
  // comes out first.
  EXPECT_EQ(b.pixels, (std::vector<uint16_t>{0x001F, 0xFFFF, 0xF800, 0x07E0}));
}

TEST_F(BitmapTest, ATopDownBitmapKeepsItsRowOrder) {
  QAppBitmap b = qAppLoadBitmap(write(bmp24(1, -2, {0xFF0000, 0x0000FF})).c_str());
  EXPECT_EQ(b.pixels, (std::vector<uint16_t>{0xF800, 0x001F}));
}

TEST_F(BitmapTest, MissingTruncatedOrForeignFilesGiveAnEmptyBitmap) {
  EXPECT_TRUE(qAppLoadBitmap((dir / "none.bmp").string().c_str()).empty());
  std::vector<uint8_t> good = bmp24(4, 4, std::vector<uint32_t>(16, 0x808080));
  // One byte short at the end of the pixel data; the headers are intact.
  std::vector<uint8_t> truncated(good.begin(), good.end() - 1);
  EXPECT_TRUE(qAppLoadBitmap(write(truncated).c_str()).empty());
  std::vector<uint8_t> huge = good;
  // Bytes 18 to 21 hold the width, lowest byte first.
  huge[18] = 0xFF, huge[19] = 0xFF, huge[20] = 0xFF, huge[21] = 0x7F;  // width 2^31 - 1
  EXPECT_TRUE(qAppLoadBitmap(write(huge).c_str()).empty());
  std::vector<uint8_t> eight_bit = good;
  // Byte 28 is the low byte of the bit depth, 24 in the good file.
  eight_bit[28] = 8;
  EXPECT_TRUE(qAppLoadBitmap(write(eight_bit).c_str()).empty());
  std::vector<uint8_t> foreign = good;
  foreign[0] = 'P';
  EXPECT_TRUE(qAppLoadBitmap(write(foreign).c_str()).empty());
}

TEST(SplashResource, TheBuildDrawsAScreenSizedBitmapTheFrameCanRead) {
  QAppBitmap b = qAppLoadBitmap(KELVO_RUN_DIR "/resources/GAMEBMP.bmp");
  EXPECT_EQ(b.width, 640);
  EXPECT_EQ(b.height, 480);
}

}  // namespace
}  // namespace apptest
