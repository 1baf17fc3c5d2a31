// Renderer tests draw into buffers of their own, framed by guard bytes, in
// either screen format; some open the headless video layer instead.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/plat_ddraw.h"
#include "platform/plat_window.h"
#include "qRender/qRndrInternal.h"
#include "qRender/qRender.h"

// The video layer's screen format without opening it.
inline void renderSetFormat(bool f555) {
  if (f555) qVidSetPixelFormat(5, 5, 5, 0x7C00, 0x03E0, 0x001F);
  else qVidSetPixelFormat(5, 6, 5, 0xF800, 0x07E0, 0x001F);
}

// Channel values of a pixel: red, green, blue.
struct Channels {
  int c[3];
};
inline Channels splitPixel(uint16_t p, bool f555) {
  return f555 ? Channels{{p >> 10 & 31, p >> 5 & 31, p & 31}} : Channels{{p >> 11 & 31, p >> 5 & 63, p & 31}};
}
inline uint16_t joinPixel(Channels ch, bool f555) {
  return static_cast<uint16_t>(f555 ? ch.c[0] << 10 | ch.c[1] << 5 | ch.c[2] : ch.c[0] << 11 | ch.c[1] << 5 | ch.c[2]);
}

// Source s over d by a, one channel at a time and away from the renderer's
// own arithmetic.
inline uint16_t referenceBlend(uint16_t s, uint16_t d, int a, bool f555) {
  Channels cs = splitPixel(s, f555), cd = splitPixel(d, f555), out;
  for (int i = 0; i < 3; ++i) out.c[i] = cd.c[i] + static_cast<int>(std::floor((cs.c[i] - cd.c[i]) * a / 256.0));
  return joinPixel(out, f555);
}

// A 16-bit target of width x height with `pad` spare pixels per row and
// guard rows above and below, all filled with a pattern that drawing must
// leave alone outside the target.
class TestTarget {
 public:
  static constexpr uint16_t kGuard = 0xA5C3;
  static constexpr int kGuardRows = 2;

  TestTarget(int width, int height, int pad = 0, uint16_t fill = 0)
      : width_(width), height_(height), row_(width + pad),
        memory_(static_cast<size_t>(row_) * (height + 2 * kGuardRows), kGuard) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) at(x, y) = fill;
  }
  uint16_t* pixels() { return memory_.data() + static_cast<size_t>(row_) * kGuardRows; }
  int pitch() const { return row_ * 2; }
  int width() const { return width_; }
  int height() const { return height_; }
  uint16_t& at(int x, int y) { return pixels()[static_cast<size_t>(y) * row_ + x]; }
  // Makes this the renderer's 16-bit target, clipped to its own size.
  void select() {
    QVidRect r{0, 0, width_, height_};
    qRndrSetTarget(pixels(), &r, 16, pitch());
  }
  // True when every byte outside the width x height area still holds the guard.
  bool guardsIntact() const {
    for (size_t i = 0; i < memory_.size(); ++i) {
      long row = static_cast<long>(i / row_) - kGuardRows;
      long col = static_cast<long>(i % row_);
      bool inside = row >= 0 && row < height_ && col < width_;
      if (!inside && memory_[i] != kGuard) return false;
    }
    return true;
  }
  // Every word of the memory, guards and padding included.
  const std::vector<uint16_t>& memory() const { return memory_; }
  // True when nothing outside the first width x height pixels of the target
  // differs from the memory as it was.
  bool unchangedOutside(const std::vector<uint16_t>& before, int width, int height) const {
    for (size_t i = 0; i < memory_.size(); ++i) {
      long row = static_cast<long>(i / row_) - kGuardRows;
      long col = static_cast<long>(i % row_);
      bool inside = row >= 0 && row < height && col < width;
      if (!inside && memory_[i] != before[i]) return false;
    }
    return true;
  }
  std::vector<uint16_t> copy() {
    std::vector<uint16_t> out;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) out.push_back(at(x, y));
    return out;
  }

 private:
  int width_, height_, row_;
  std::vector<uint16_t> memory_;
};

// An image over pixels the test owns.
struct TestImage {
  QImgImage image{};
  std::vector<uint16_t> pixels;
  std::vector<uint8_t> indices;
  std::vector<uint8_t> mask;
  std::vector<uint16_t> palette;

  static TestImage make16(int width, int height) {
    TestImage t = sized(width, height);
    t.pixels.assign(static_cast<size_t>(width) * height, 0);
    t.image.pixels = t.pixels.data();
    return t;
  }
  static TestImage makePalette(int width, int height) {
    TestImage t = sized(width, height);
    t.image.palette_size = 256;
    t.indices.assign(static_cast<size_t>(width) * height, 0);
    t.palette.assign(256, 0);
    t.image.pixels = t.indices.data();
    t.image.palette = t.palette.data();
    return t;
  }
  static TestImage sized(int width, int height) {
    TestImage t;
    t.image.width = static_cast<int16_t>(width);
    t.image.height = static_cast<int16_t>(height);
    t.image.row_length = width;
    t.image.pixel_count = width * height;
    t.image.flags = QIMG_FLAG_16BIT;
    return t;
  }
  void addMask() {
    mask.assign(static_cast<size_t>(image.width) * image.height, 255);
    image.mask = mask.data();
    image.flags |= QIMG_FLAG_TRANSPARENT;
  }
  // The same pixels again after a move: the image points into its own vectors.
  void rebind() {
    image.pixels = indices.empty() ? static_cast<void*>(pixels.data()) : static_cast<void*>(indices.data());
    if (!mask.empty()) image.mask = mask.data();
    if (!palette.empty()) image.palette = palette.data();
  }
};

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override { start(false); }
  void start(bool f555) {
    renderSetFormat(f555);
    qRndrInit();
    qRndrSelectSpans();
  }
};

// The headless video layer, opened in one mode.
class RenderVideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platShutdown();
    platDDResetConfig();
    platDDClearFaults();
    window = platWindowCreate("render test", 640, 480, platDefWindowProc, nullptr);
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override {
    qVidClose();
    platDDResetConfig();
    platShutdown();
  }
  int open(int mode, bool f555 = false) {
    PlatDDConfig c = platDDDefaultConfig();
    c.format555 = f555;
    platDDSetConfig(c);
    testing::internal::CaptureStdout();
    qVidInitState();
    testing::internal::GetCapturedStdout();
    qRndrInit();
    int r = qVidOpen(window, 0, 1, mode);
    qRndrSetupAfterOpen();
    return r;
  }
  PlatWindow* window = nullptr;
};
