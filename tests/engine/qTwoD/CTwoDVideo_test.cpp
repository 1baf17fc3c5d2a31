// The background video element: its movie loops with the element's clock
// and is drawn with its transparent colour over the erased patch.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/qRender/render_fixture.h"
#include "engine/qTwoD/twod_fixture.h"
#include "qTwoD/CTwoDVideo.h"
#include "qVideo/qVideo.h"
#include "test_temp_dir.h"
#include "tools/qavi/avi_write.h"

namespace {

// The movie decodes into the open display's pixel format.
class TwoDVideoTest : public RenderVideoTest {
 protected:
  void SetUp() override {
    RenderVideoTest::SetUp();
    ASSERT_EQ(open(QVID_640x480x16), 0);
    twodStartRenderer(target);
  }
  void TearDown() override { RenderVideoTest::TearDown(); }

  // 50 frames of 4 x 2 at 10 a second: frame 0 red, the others green, the
  // left column of each black (the transparent colour).
  void writeMovie() {
    AviMovie m;
    m.width = 4;
    m.height = 2;
    m.rate = 10;
    m.palette = {0x000000, 0xFF0000, 0x00FF00};
    for (int f = 0; f < 50; ++f) {
      const uint8_t c = f == 0 ? 1 : 2;
      std::vector<uint8_t> idx = {0, c, c, c, 0, c, c, c};
      m.frames.push_back(aviEncodeRle8(idx.data(), 4, 2, nullptr));
    }
    const std::vector<uint8_t> bytes = aviWrite(m);
    FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  uint16_t at(int x, int y) { return target.at(x, y); }
  void fill(uint16_t c) {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) target.at(x, y) = c;
  }

  static constexpr int kW = 16, kH = 8;
  TestTarget target{kW, kH};
  TestTempDir dir_;  // each test its own, as ctest runs them side by side
  std::string file = (dir_.path() / "twod_video.avi").string();
};

TEST_F(TwoDVideoTest, TheMovieLoopsWithTheClockAndDrawsAroundItsTransparentColour) {
  writeMovie();
  CTwoDVideo v;
  v.x = 3;
  v.y = 2;
  ASSERT_EQ(v.Open(file.c_str()), 1);
  v.SetColorKey(qVidPackColor(0, 0, 0));
  const uint16_t red = qVidPackColor(255, 0, 0), green = qVidPackColor(0, 255, 0), grey = 0x1234;
  // t = 0, 0.5 .. 4.5, then 5.0 wraps to the first frame again.
  const struct {
    int updates;
    uint16_t colour;
  } steps[] = {{1, red}, {1, green}, {8, green}, {1, red}, {1, green}};
  for (const auto& s : steps) {
    for (int i = 0; i < s.updates; ++i) v.Update(0.5f);
    fill(grey);
    v.Render();
    EXPECT_EQ(at(4, 2), s.colour);
    EXPECT_EQ(at(6, 3), s.colour);
    EXPECT_EQ(at(3, 2), grey);  // transparent
    EXPECT_EQ(at(7, 2), grey);  // beside the frame
  }
}

TEST_F(TwoDVideoTest, AMissingFileLeavesNoStreamAndDrawsNothing) {
  CTwoDVideo v;
  EXPECT_EQ(v.Open((file + ".none").c_str()), 0);
  EXPECT_EQ(v.stream, nullptr);
  v.Update(1.0f);
  fill(7);
  v.Render();
  EXPECT_EQ(at(0, 0), 7);
}

}  // namespace
