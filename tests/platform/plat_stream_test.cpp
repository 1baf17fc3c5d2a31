// Stream redirection into log files: only the user's own regular file is
// written, so a name planted in a shared directory cannot aim a run's log
// at another file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/plat_stream.h"
#include "test_temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void put(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

// A stream of the test's own, so the runner's standard streams stay put.
class StreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stream_ = std::fopen((dir() / "stream").c_str(), "w");
    ASSERT_NE(stream_, nullptr);
  }
  void TearDown() override {
    platRestoreStream(stream_);
    std::fclose(stream_);
  }
  const fs::path& dir() const { return temp_.path(); }

  TestTempDir temp_;
  FILE* stream_ = nullptr;
};

TEST_F(StreamTest, AnOwnFileIsTruncatedAndReceivesTheStreamUntilItIsRestored) {
  put(dir() / "log", "an older run's lines\n");
  ASSERT_EQ(platRedirectStream(stream_, (dir() / "log").c_str()), 0);
  std::fputs("new\n", stream_);
  platRestoreStream(stream_);
  std::fputs("back\n", stream_);
  std::fflush(stream_);
  EXPECT_EQ(slurp(dir() / "log"), "new\n");
  EXPECT_EQ(slurp(dir() / "stream"), "back\n");
}

// A second run at the same time meets the first one's lock and is told so;
// once the first gives its stream back, the file can be taken again.
TEST_F(StreamTest, AFileAnotherRedirectionHoldsIsRefusedUntilItIsGivenBack) {
  FILE* second = std::fopen((dir() / "second").c_str(), "w");
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(platRedirectStream(stream_, (dir() / "log").c_str()), 0);
  std::fputs("first\n", stream_);
  std::fflush(stream_);
  EXPECT_EQ(platRedirectStream(second, (dir() / "log").c_str()), -2);
  EXPECT_EQ(slurp(dir() / "log"), "first\n");
  platRestoreStream(stream_);
  EXPECT_EQ(platRedirectStream(second, (dir() / "log").c_str()), 0);
  platRestoreStream(second);
  std::fclose(second);
}

// What another user could leave under the log's name, made in `dir` as
// "log", aimed at the runner's file "victim" where it points anywhere.
enum class Planted { SymbolicLink, DanglingLink, HardLink, Fifo, Directory };

class PlantedLogTest : public StreamTest, public ::testing::WithParamInterface<Planted> {};

TEST_P(PlantedLogTest, IsRefusedAndTheFileItAimsAtIsLeftAsItWas) {
  fs::path log = dir() / "log", victim = dir() / "victim";
  put(victim, "the runner's own data\n");
  switch (GetParam()) {
    case Planted::SymbolicLink: fs::create_symlink(victim, log); break;
    case Planted::DanglingLink: fs::create_symlink(dir() / "made_by_the_run", log); break;
    case Planted::HardLink: fs::create_hard_link(victim, log); break;
    case Planted::Fifo: ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0); break;
    case Planted::Directory: fs::create_directory(log); break;
  }
  EXPECT_EQ(platRedirectStream(stream_, log.c_str()), -1);
  std::fputs("still here\n", stream_);
  std::fflush(stream_);
  EXPECT_EQ(slurp(victim), "the runner's own data\n");
  EXPECT_FALSE(fs::exists(dir() / "made_by_the_run"));
  EXPECT_EQ(slurp(dir() / "stream"), "still here\n");
}

INSTANTIATE_TEST_SUITE_P(Kinds, PlantedLogTest,
                         ::testing::Values(Planted::SymbolicLink, Planted::DanglingLink, Planted::HardLink,
                                           Planted::Fifo, Planted::Directory));

}  // namespace
