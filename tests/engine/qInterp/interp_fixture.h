// A host interpreter that records what reaches its handlers, a print
// callback into a string, and a scratch directory the test runs in.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "qInterp/CQInterp.h"
#include "test_temp_dir.h"

inline std::string g_printed;

inline void testPrint(const char* format, va_list args) {
  char text[4096];
  std::vsnprintf(text, sizeof(text), format, args);
  g_printed += text;
}

class RecordingInterp : public CQInterp {
 public:
  explicit RecordingInterp(const char* archive = "interp.qbd", const char* path = ".")
      : CQInterp(archive, path) {
    print_callback = testPrint;
  }
  // Lines whose keyword is "Echo" are the host's; "Fail" reports an error.
  int HandleCommand(const char* keyword) override {
    std::string line = keyword;
    for (const char* a = NextArg(); a; a = NextArg()) line += std::string("|") + a;
    first.push_back(line);
    if (std::string(keyword) == "Echo") return 0;
    if (std::string(keyword) == "Fail") {
      ReportError("Fail failed\n");
      return 0;
    }
    if (!count_misses) return 1;
    return CQInterp::HandleCommand(keyword);
  }
  int HandleCommandLast(const char* keyword) override {
    last_args.push_back(NextArg() ? "arg" : "none");
    return CQInterp::HandleCommandLast(keyword);
  }
  int OnError(const char* keyword) override {
    errors.push_back(keyword);
    return 0;
  }

  bool count_misses = true;
  std::vector<std::string> first;  // keyword|arg|arg... as HandleCommand read them
  std::vector<std::string> last_args;
  std::vector<std::string> errors;
};

// Runs each test in its own empty directory, so relative script paths and
// the archive search path "." see only what the test writes.
class InterpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_dir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    g_printed.clear();
  }
  void TearDown() override { std::filesystem::current_path(old_dir_); }

  static void WriteText(const std::string& path, const std::string& text) {
    std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }

  // Runs the text as the script "s.kw".
  static int RunText(CQInterp& interp, const std::string& text) {
    WriteText("s.kw", text);
    return interp.RunFile("s.kw");
  }

  TestTempDir dir_;
  std::filesystem::path old_dir_;
};
