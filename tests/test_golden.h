// Golden pixel files: a small region of 16-bit pixels as rows of hex words,
// kept beside the tests so a change of what is drawn shows in review.
// KELVO_UPDATE_GOLDEN=1 writes them anew after a deliberate change.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

// pixel(x, y) for each row of the w x h region, words separated by spaces.
template <class Pixel>
std::string goldenDump(int w, int h, Pixel pixel) {
  std::ostringstream out;
  char word[8];
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::snprintf(word, sizeof word, x ? " %04x" : "%04x", static_cast<unsigned>(static_cast<uint16_t>(pixel(x, y))));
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

// Expects the dump to equal the file; with KELVO_UPDATE_GOLDEN=1 writes it
// instead and skips the test.
inline void goldenExpect(const std::string& path, const std::string& dump) {
  const char* update = std::getenv("KELVO_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    std::ofstream(path) << dump;
    GTEST_SKIP() << "wrote " << path;
  }
  EXPECT_EQ(dump, goldenRead(path)) << "golden file " << path;
}
