// Faults of the 2D library found in the running program: a timed flash text
// that drew once too few, a slider that read exact positions one too high and
// a background movie that ran by rounded milliseconds.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/qRender/render_fixture.h"
#include "engine/qTwoD/twod_fixture.h"
#include "qTwoD/CTwoDSlider.h"
#include "qTwoD/CTwoDText.h"
#include "qTwoD/CTwoDVideo.h"
#include "qVideo/qVideo.h"
#include "test_temp_dir.h"
#include "tools/qavi/avi_write.h"

namespace {

class TwoDFaults : public RenderVideoTest {
 protected:
  void SetUp() override {
    RenderVideoTest::SetUp();
    ASSERT_EQ(open(QVID_640x480x16), 0);
    twodStartRenderer(target);
  }
  static constexpr int kW = 8, kH = 4;
  TestTarget target{kW, kH};
  TestTempDir dir_;
};

class FaultDrawCount : public CTwoDElement {
 public:
  void Render() override { ++draws; }
  int draws = 0;
};

class FaultFlashCount : public CTwoDFlashText {
 public:
  void Render() override { ++draws; }
  int draws = 0;
};

TEST_F(TwoDFaults, ATimedFlashTextDrawsAsOftenAsATimedElementAndATimeOfZeroShowsOnce) {
  for (float seconds : {0.0f, 0.05f, 0.1f, 0.25f, 0.5f, 1.0f}) {
    FaultDrawCount element;
    FaultFlashCount text;
    element.SetTimer(seconds);
    text.SetTimer(seconds);
    for (int frame = 0; frame < 20; ++frame) {
      element.Update(0.1f);
      text.Update(0.1f);
    }
    EXPECT_EQ(text.draws, element.draws) << seconds << " s";
    EXPECT_GE(text.draws, 1) << seconds << " s";
    EXPECT_NE(text.display_flags & QTWOD_HIDDEN, 0u) << seconds << " s";
  }
  // A blinking timed text counts its time in the frames it skips too.
  FaultFlashCount blink;
  blink.StartBlink(0.25f);
  blink.SetTimer(0.5f);
  std::vector<int> drawn;
  for (int frame = 0; frame < 6; ++frame) {
    const int before = blink.draws;
    blink.Update(0.125f);
    drawn.push_back(blink.draws - before);
  }
  EXPECT_EQ(drawn, (std::vector<int>{1, 0, 1, 0, 0, 0}));
}

// A bare slider along x (or y) with the given travel and range.
void faultSlider(CTwoDSlider& s, int travel, int minimum, int maximum, bool vertical) {
  s.travel = vertical ? QVidRect{0, 10, 0, 10 + travel} : QVidRect{20, 0, 20 + travel, 0};
  s.travel_x = vertical ? 0 : travel;
  s.travel_y = vertical ? travel : 0;
  s.vertical = vertical ? 1 : 0;
  s.minimum = minimum;
  s.maximum = maximum;
}

TEST_F(TwoDFaults, TheSliderReadsBackEveryValueItCanHoldAndKeepsEveryPositionItReads) {
  const int travels[] = {1, 7, 50, 100, 101, 127, 255, 640};
  const struct {
    int minimum, maximum;
  } ranges[] = {{0, 1}, {0, 7}, {0, 100}, {1, 10}, {-50, 50}, {0, 255}, {-1000, -3}, {0, 1000}, {3, 3 + 640}};
  for (bool vertical : {false, true})
    for (int travel : travels)
      for (const auto& r : ranges) {
        CTwoDSlider s;
        faultSlider(s, travel, r.minimum, r.maximum, vertical);
        const int span = r.maximum - r.minimum;
        int* along = vertical ? &s.thumb.y : &s.thumb.x;
        const int start = vertical ? s.travel.top : s.travel.left;
        if (span <= travel) {
          // Every value has a position of its own.
          for (int v = r.minimum; v <= r.maximum; ++v) {
            s.SetValue(v);
            ASSERT_EQ(s.GetValue(), v) << "travel " << travel << " range " << r.minimum << ".." << r.maximum;
          }
        }
        if (span >= travel) {
          // Every position stands for a value that puts the thumb back there.
          for (int p = 0; p <= travel; ++p) {
            *along = start + p;
            s.SetValue(s.GetValue());
            ASSERT_EQ(*along - start, p) << "travel " << travel << " range " << r.minimum << ".." << r.maximum;
          }
        }
        s.SetValue(r.minimum);
        EXPECT_EQ(*along, start);
        s.SetValue(r.maximum);
        EXPECT_EQ(*along, start + travel);
      }
  // The case seen on the options page: travel 100, 0..100, 30 read as 31.
  CTwoDSlider s;
  faultSlider(s, 100, 0, 100, false);
  s.SetValue(30);
  EXPECT_EQ(s.GetValue(), 30);
}

TEST_F(TwoDFaults, ABackgroundMovieShowsTheFrameOfItsRateTimesTheTimeTruncated) {
  // 2000 frames of 4 x 1 at 29.97 a second; the first two pixels spell the
  // frame number in grey levels, base 16.
  AviMovie m;
  m.width = 4;
  m.height = 1;
  m.rate = 30000;
  m.scale = 1001;
  for (int i = 0; i < 16; ++i) m.palette.push_back(0x101010u * static_cast<uint32_t>(i));
  for (int f = 0; f < 2000; ++f) {
    std::vector<uint8_t> idx = {static_cast<uint8_t>(f % 16), static_cast<uint8_t>(f / 16 % 16), 0, 0};
    m.frames.push_back(aviEncodeRle8(idx.data(), 4, 1, nullptr));
  }
  const std::string file = (dir_.path() / "faults_video.avi").string();
  const std::vector<uint8_t> bytes = aviWrite(m);
  FILE* out = std::fopen(file.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);

  CTwoDVideo v;
  ASSERT_EQ(v.Open(file.c_str()), 1);
  auto shown = [&](int frame) {
    v.Render();
    const uint16_t low = qVidPackColor(16 * (frame % 16), 16 * (frame % 16), 16 * (frame % 16));
    const int h = frame / 16 % 16;
    const uint16_t high = qVidPackColor(16 * h, 16 * h, 16 * h);
    return target.at(0, 0) == low && target.at(1, 0) == high;
  };
  v.Update(60.0f);  // frame 0, then a minute passes
  v.Update(0.0f);
  // A minute at 29.97 a second is frame 1798; by 33 ms frames it was 1818.
  EXPECT_TRUE(shown(1798));
  EXPECT_FALSE(shown(1818));
}

}  // namespace
