// Golden images of whole frames: a 16-bit frame compared with a PNG kept
// beside the tests, where it can be looked at, exactly or within a stated
// tolerance. KELVO_UPDATE_GOLDEN=1 writes them anew after a deliberate
// change; on a mismatch the frame and a difference image (differing pixels
// red, the rest dimmed) are written into the working directory.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "qVideo/qVideo.h"
#include "qimg_png.h"

// The w x h pixels (rows `pitch` pixels apart) in the video layer's pixel
// format, as 8-bit colours.
inline QimgRgba goldenRgba(const uint16_t* pixels, int pitch, int w, int h) {
  uint32_t masks[3];
  qVidGetPixelMasks(&masks[0], &masks[1], &masks[2]);
  QimgRgba out;
  out.width = w;
  out.height = h;
  out.rgba.resize(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t p = pixels[static_cast<size_t>(y) * pitch + x];
      uint8_t* o = &out.rgba[(static_cast<size_t>(y) * w + x) * 4];
      for (int c = 0; c < 3; ++c) {
        const uint32_t mask = masks[c];
        const int low = mask ? __builtin_ctz(mask) : 0;
        const uint32_t top = mask >> low;
        o[c] = static_cast<uint8_t>(top ? ((p & mask) >> low) * 255 / top : 0);
      }
      o[3] = 255;
    }
  return out;
}

inline void goldenWritePng(const std::string& path, const QimgRgba& image) {
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(qimgWritePng(image, bytes, error)) << error;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(static_cast<bool>(out)) << path;
}

// How far a frame may be from its golden: a pixel matches when none of its
// channels is more than `levels` away, and the frame when no more than
// `share` of its pixels do not match. The default asks for equality.
struct GoldenTolerance {
  int levels = 0;
  double share = 0;
};

// A rectangle (x, y, w, h) of a frame.
inline QimgRgba goldenCrop(const QimgRgba& frame, int x, int y, int w, int h) {
  QimgRgba out;
  out.width = w;
  out.height = h;
  out.rgba.resize(static_cast<size_t>(w) * h * 4);
  for (int row = 0; row < h; ++row)
    std::copy_n(&frame.rgba[(static_cast<size_t>(y + row) * frame.width + x) * 4], static_cast<size_t>(w) * 4,
                &out.rgba[static_cast<size_t>(row) * w * 4]);
  return out;
}

// The PNG at `path`; an empty image (width 0) with a failure when it cannot
// be read.
inline QimgRgba goldenReadPng(const std::string& path) {
  QimgRgba image;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "no golden image " << path << " (KELVO_UPDATE_GOLDEN=1 writes it)";
    return image;
  }
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string error;
  if (!qimgReadPng(bytes, image, error)) {
    ADD_FAILURE() << path << ": " << error;
    image = {};
  }
  return image;
}

// The share of the frame's pixels that do not match the expected image of
// the same size within `levels`; the differing pixels red in `diff`, the
// rest dimmed.
inline double goldenDifference(const QimgRgba& frame, const QimgRgba& expected, int levels, QimgRgba* diff) {
  *diff = frame;
  size_t differing = 0;
  for (size_t i = 0; i < frame.rgba.size(); i += 4) {
    bool same = true;
    for (int c = 0; c < 3; ++c) same = same && std::abs(frame.rgba[i + c] - expected.rgba[i + c]) <= levels;
    differing += same ? 0 : 1;
    for (int c = 0; c < 3; ++c)
      diff->rgba[i + c] = same ? static_cast<uint8_t>(frame.rgba[i + c] / 4) : c == 0 ? 255 : 0;
  }
  const size_t pixels = frame.rgba.size() / 4;
  return pixels ? static_cast<double>(differing) / static_cast<double>(pixels) : 0;
}

// Expects the frame to match the PNG at `path` within the tolerance; with
// KELVO_UPDATE_GOLDEN=1 writes it instead and skips the test, unless the
// frame may only be compared (`writes` false: another frame is the golden).
// A mismatch writes the frame and the difference image into the working
// directory, named after the golden, or after `name` when given.
inline void goldenExpectPng(const std::string& path, const QimgRgba& frame, GoldenTolerance tolerance = {},
                            bool writes = true, const std::string& name = "") {
  const char* update = std::getenv("KELVO_UPDATE_GOLDEN");
  if (writes && update && std::string(update) == "1") {
    ASSERT_NO_FATAL_FAILURE(goldenWritePng(path, frame));
    GTEST_SKIP() << "wrote " << path;
  }
  const QimgRgba expected = goldenReadPng(path);
  if (!expected.width) return;
  ASSERT_EQ(expected.width, frame.width) << path;
  ASSERT_EQ(expected.height, frame.height) << path;
  QimgRgba diff;
  const double share = goldenDifference(frame, expected, tolerance.levels, &diff);
  const size_t differing = static_cast<size_t>(std::lround(share * static_cast<double>(frame.rgba.size() / 4)));
  if (share > tolerance.share) {
    const std::string out = std::filesystem::current_path().string() + "/" +
                            (name.empty() ? std::filesystem::path(path).stem().string() : name);
    goldenWritePng(out + ".actual.png", frame);
    goldenWritePng(out + ".diff.png", diff);
    ADD_FAILURE() << differing << " pixels (" << share * 100 << " %) differ by more than " << tolerance.levels
                  << " levels from " << path << " (" << tolerance.share * 100 << " % allowed); see " << out
                  << ".actual.png and .diff.png";
  }
}
