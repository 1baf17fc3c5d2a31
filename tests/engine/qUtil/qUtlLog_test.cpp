// The log files. The standard streams are redirected only in child processes,
// so the test runner keeps its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "platform/plat_stream.h"
#include "qError/qError.h"
#include "qUtil/qUtlLog.h"
#include "test_temp_dir.h"
#include "qUtil/qUtlRunning.h"

namespace {

// A file that cannot be opened gives an empty string, so a missing log fails the comparison with
// its header instead of needing a check of its own.
std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class LogTest : public ::testing::Test {
 protected:
  TestTempDir temp;
  // Declared after temp because members are initialised in declaration order and this one calls
  // temp.path().
  const std::filesystem::path& dir = temp.path();
};

TEST_F(LogTest, EachLogStartsWithTheHeaderAndReceivesItsStream) {
  std::string base = (dir / "kelvo").string();
  // The block runs in a child process and has to end in std::exit, since a death test whose
  // statement simply finishes counts as failed. The empty pattern accepts whatever the child
  // writes to standard error.
  EXPECT_EXIT(
      {
        qUtlOpenLogs(base.c_str());
        std::printf("kModInit:  PASSED\n");
        std::fprintf(stderr, "an error line\n");
        qUtlCloseLogs();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(slurp(base + ".out"), "File started\n---\nkModInit:  PASSED\n");
  EXPECT_EQ(slurp(base + ".err"), "File started\n---\nan error line\n");
}

TEST_F(LogTest, ALogThatCannotBeOpenedGoesToTheTemporaryDirectoryUnderTheUsersNumber) {
  // This local hides the fixture's temp; dir still refers to the fixture's directory.
  std::filesystem::path temp = dir / "temp";
  std::filesystem::create_directories(temp);
  // The parent directory does not exist, so opening the log there must fail and the fallback keeps
  // just the last part of the name, kelvo.
  std::string base = (dir / "no_such_dir" / "kelvo").string();
  EXPECT_EXIT(
      {
        setenv("TMPDIR", temp.c_str(), 1);
        qUtlOpenLogs(base.c_str());
        std::printf("out\n");
        qUtlCloseLogs();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  // The directory is shared: a second user's run must not meet the first one's files.
  std::string own = "kelvo-" + std::to_string(::getuid());
  EXPECT_EQ(slurp(temp / (own + ".out")), "File started\n---\nout\n");
  EXPECT_EQ(slurp(temp / (own + ".err")), "File started\n---\n");
}

// Two runs at once: the second leaves the first one's logs alone and
// writes its own beside them, named after its process.
TEST_F(LogTest, ALogAnotherRunHoldsIsLeftToItAndThisRunWritesBesideIt) {
  std::string base = (dir / "kelvo").string();
  // An ordinary stream plays the first run's part, so this process holds the log open without
  // giving up its own standard output.
  FILE* first = std::fopen((dir / "first").c_str(), "w");
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(platRedirectStream(first, (base + ".out").c_str()), 0);
  std::fputs("the first run\n", first);
  // Flushed before the child starts: a forked child inherits unwritten buffer contents and would
  // write them a second time on exit.
  std::fflush(first);
  EXPECT_EXIT(
      {
        qUtlOpenLogs(base.c_str());
        std::printf("the second run\n");
        qUtlCloseLogs();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  platRestoreStream(first);
  std::fclose(first);
  EXPECT_EQ(slurp(base + ".out"), "the first run\n");
  int beside = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    // The prefix takes 6 characters and the suffix 4, so a length above 10 demands something
    // between them. The matching .err file is passed over by its suffix.
    if (name.rfind("kelvo-", 0) == 0 && name.size() > 10 && name.substr(name.size() - 4) == ".out") {
      EXPECT_EQ(slurp(e.path()), "File started\n---\nthe second run\n");
      ++beside;
    }
  }
  EXPECT_EQ(beside, 1);
}

TEST_F(LogTest, WithKelvoErrorsADiagnosticReachesTheTerminalAsWellAsTheLog) {
  std::string base = (dir / "kelvo").string();
  // The death test's captured standard error stands for the terminal.
  EXPECT_EXIT(
      {
        setenv("KELVO_ERRORS", "1", 1);
        qUtlOpenLogs(base.c_str());
        qErrReport(QERR_DATA, "qRdrArchive.cpp", 12, "cannot open %s", "qbd\\qrdr.qbd");
        qUtlCloseLogs();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "qErr 0x200 qRdrArchive.cpp:12: cannot open qbd.qrdr.qbd");
  // The log is compared exactly, backslash included, while the pattern for the terminal uses a dot
  // there to match it without escaping.
  EXPECT_EQ(slurp(base + ".err"), "File started\n---\nqErr 0x200 qRdrArchive.cpp:12: cannot open qbd\\qrdr.qbd\n");
}

TEST_F(LogTest, WithoutKelvoErrorsNeitherTheTerminalNorTheLogHearsOfADiagnostic) {
  std::string base = (dir / "kelvo").string();
  // The anchored pattern is the real check: anything written to the terminal besides "end" would
  // break the match.
  EXPECT_EXIT(
      {
        unsetenv("KELVO_ERRORS");
        qUtlOpenLogs(base.c_str());
        qErrReport(QERR_DATA, "qRdrArchive.cpp", 12, "cannot open it");
        qUtlCloseLogs();
        std::fprintf(stderr, "end");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "^end$");
  EXPECT_EQ(slurp(base + ".err"), "File started\n---\n");
}

TEST_F(LogTest, ANameLongerThanAnyFixedBufferIsUsedWhole) {
  // 150 characters plus the suffix still fit the usual 255-character limit for one file name, so a
  // failure would come from the log code and not from the file system.
  std::string base = (dir / std::string(150, 'n')).string();
  EXPECT_EXIT(
      {
        qUtlOpenLogs(base.c_str());
        qUtlCloseLogs();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(slurp(base + ".out"), "File started\n---\n");
}

TEST_F(LogTest, ClosingTheLogsGivesTheStreamsBackAndANullNameOpensNothing) {
  std::string base = (dir / "kelvo").string();
  // The window pointer is a made-up non-null value. Opening with a null name must reset it while
  // leaving standard error alone, and the child reports the first through its exit code and the
  // second through its output.
  EXPECT_EXIT(
      {
        qUtlOpenLogs(base.c_str());
        qUtlCloseLogs();
        std::fprintf(stderr, "back on the terminal\n");
        qutl_main_window = reinterpret_cast<PlatWindow*>(8);
        qUtlOpenLogs(nullptr);
        std::fprintf(stderr, "still there\n");
        std::exit(qutl_main_window == nullptr ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "back on the terminal\nstill there");
  EXPECT_EQ(slurp(base + ".err"), "File started\n---\n");
}

}  // namespace
