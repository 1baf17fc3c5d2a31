// Golden images: a small corner of 16-bit pixels as hex words, one row a
// line, compared with a file kept beside the tests. KELVO_UPDATE_GOLDEN=1
// writes the file anew after a deliberate change (the test is then skipped).
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

// width x height pixels from the top left; rows are pitch bytes apart.
inline std::string goldenHex(const uint16_t* pixels, int pitch, int width, int height) {
  std::ostringstream out;
  char word[8];
  for (int y = 0; y < height; ++y) {
    const uint16_t* row = reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(pixels) + y * pitch);
    for (int x = 0; x < width; ++x) {
      std::snprintf(word, sizeof word, x ? " %04x" : "%04x", row[x]);
      out << word;
    }
    out << '\n';
  }
  return out.str();
}

inline std::string goldenRead(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Call as the test's last step: it may skip the test.
inline void goldenCompare(const std::string& path, const std::string& pixels) {
  const char* update = std::getenv("KELVO_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    std::ofstream(path) << pixels;
    GTEST_SKIP() << "wrote " << path;
  }
  EXPECT_EQ(pixels, goldenRead(path)) << "golden file " << path;
}
