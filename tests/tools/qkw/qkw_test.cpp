// qkw: an archived script runs exactly as its text does, and malformed
// sources fail the build instead of being archived cut.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "qInterp/CQInterp.h"
#include "test_temp_dir.h"

namespace {

// Runs a script without carrying out its commands: each becomes a line of its keyword and
// arguments joined by bars, so two runs can be compared as lists.
class Recorder : public CQInterp {
 public:
  Recorder() : CQInterp("out.qbd", ".") {}
  int HandleCommand(const char* keyword) override {
    std::string line = keyword;
    // Null ends the arguments, while an empty one is kept and shows as two bars in a row.
    for (const char* a = NextArg(); a; a = NextArg()) line += std::string("|") + a;
    lines.push_back(line);
    return 0;
  }
  std::vector<std::string> lines;
};

class QkwTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    // The working directory belongs to the whole process, so TearDown puts the old one back,
    // before dir_ is destroyed.
    std::filesystem::current_path(dir_.path());
    std::filesystem::create_directories("src/support");
  }
  void TearDown() override { std::filesystem::current_path(old_); }
  static void Write(const char* path, const std::string& text) {
    // Binary mode keeps the mixed line endings of the script as given.
    FILE* f = std::fopen(path, "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  static int Qkw(const std::string& args) {
    std::string cmd = std::string(KELVO_QKW) + " " + args + " 2>qkw.err";
    return std::system(cmd.c_str());
  }
  TestTempDir dir_;
  std::filesystem::path old_;
};

TEST_F(QkwTest, AnArchivedScriptRunsAsItsTextDoes) {
  const std::string text =
      "# comment\n\nset D w\r\nKey a, b,,c ,d\t%D%\nifdef NONE\nSkipped\nendif\nKey last";
  Write("src/support/s.kw", text);
  ASSERT_EQ(Qkw("out.qbd src support/s.kw"), 0);

  Recorder from_text;
  from_text.RunFile("src/support/s.kw");  // not listed under that path
  Recorder archived;
  // The backslash path must find the entry that was archived with a forward slash.
  ASSERT_EQ(archived.RunFile("support\\s.kw"), 1);
  EXPECT_NE(archived.archive_file, nullptr);
  EXPECT_EQ(archived.lines, from_text.lines);
  // Comparing the two runs alone would pass if both were wrong in the same way, so the lines are
  // also spelled out: %D% becomes w, the ifdef block is skipped, and the last line runs without a
  // newline.
  EXPECT_EQ(archived.lines, (std::vector<std::string>{"Key|a|b||c||d|w", "Key|last"}));
}

TEST_F(QkwTest, MalformedSourcesFailAndLeaveNoArchive) {
  Write("src/long.kw", "Key " + std::string(1100, 'x') + "\n");
  std::string many = "Key";
  for (int i = 0; i < 20; ++i) many += " a";
  Write("src/many.kw", many + "\n");
  // No earlier step leaves an out.qbd behind, so finding one means that a failed build wrote it.
  for (const char* script : {"long.kw", "many.kw", "missing.kw"}) {
    EXPECT_NE(Qkw(std::string("out.qbd src ") + script), 0) << script;
    EXPECT_FALSE(std::filesystem::exists("out.qbd")) << script;
  }
}

}  // namespace
