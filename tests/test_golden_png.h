// Golden images of whole frames: a 16-bit frame compared exactly with a PNG
// kept beside the tests, where it can be looked at. KELVO_UPDATE_GOLDEN=1
// writes them anew after a deliberate change; on a mismatch the frame and a
// difference image (differing pixels red, the rest dimmed) are written into
// the working directory.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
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

// Expects the frame to equal the PNG at `path`; with KELVO_UPDATE_GOLDEN=1
// writes it instead and skips the test.
inline void goldenExpectPng(const std::string& path, const QimgRgba& frame) {
  const char* update = std::getenv("KELVO_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    ASSERT_NO_FATAL_FAILURE(goldenWritePng(path, frame));
    GTEST_SKIP() << "wrote " << path;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "no golden image " << path << " (KELVO_UPDATE_GOLDEN=1 writes it)";
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  QimgRgba expected;
  std::string error;
  ASSERT_TRUE(qimgReadPng(bytes, expected, error)) << error;
  ASSERT_EQ(expected.width, frame.width);
  ASSERT_EQ(expected.height, frame.height);
  size_t differing = 0;
  QimgRgba diff = frame;
  for (size_t i = 0; i < frame.rgba.size(); i += 4) {
    const bool same = std::equal(&frame.rgba[i], &frame.rgba[i] + 3, &expected.rgba[i]);
    differing += same ? 0 : 1;
    for (int c = 0; c < 3; ++c) diff.rgba[i + c] = same ? static_cast<uint8_t>(frame.rgba[i + c] / 4) : c == 0 ? 255 : 0;
  }
  if (differing) {
    const std::string out =
        std::filesystem::current_path().string() + "/" + std::filesystem::path(path).stem().string();
    goldenWritePng(out + ".actual.png", frame);
    goldenWritePng(out + ".diff.png", diff);
    ADD_FAILURE() << differing << " pixels differ from " << path << "; see " << out << ".actual.png and .diff.png";
  }
}
