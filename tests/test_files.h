// Scratch files for tests: a path in the temporary directory that no other
// test process uses, and whole-file writes of fixtures built in the test.
#pragma once
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/plat_file.h"

// Unique per process and test, since CTest runs tests side by side.
inline std::string testTempPath(const std::string& stem, const std::string& suffix) {
  // A parameterised test's name holds a '/'.
  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  for (char& c : name)
    if (c == '/') c = '_';
  return platTempDir() + "kelvo_" + stem + "_" + std::to_string(::getpid()) + "_" + name + suffix;
}

inline bool testWriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// A full disk while it lives: writes that would grow a file past `bytes`
// fail (the size limit, its signal ignored); the old limit comes back after.
class TestFullDisk {
 public:
  explicit TestFullDisk(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit full = saved_;
    full.rlim_cur = bytes;
    set_ = setrlimit(RLIMIT_FSIZE, &full) == 0;
  }
  ~TestFullDisk() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }
  bool set() const { return set_; }

 private:
  struct rlimit saved_ {};
  void (*previous_)(int) = nullptr;
  bool set_ = false;
};
