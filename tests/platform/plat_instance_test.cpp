// One running copy: the lock file refuses a second holder, ends with its
// holder, and a file left behind never blocks.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/plat_instance.h"
#include "test_temp_dir.h"

namespace {

// Points XDG_RUNTIME_DIR at the temporary directory in `runtime`, so the lock files land there and
// not in the user's own runtime directory.
class InstanceLock : public ::testing::Test {
 protected:
  TestTempDir runtime;
  std::string old_runtime, old_tmp;
  // A variable that was unset differs from one set to empty text. The flags keep the two apart, so
  // TearDown knows whether to restore a value or unset the variable.
  bool had_runtime = false, had_tmp = false;

  void SetUp() override {
    if (const char* v = std::getenv("XDG_RUNTIME_DIR")) had_runtime = true, old_runtime = v;
    if (const char* v = std::getenv("TMPDIR")) had_tmp = true, old_tmp = v;
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  }
  void TearDown() override {
    if (had_runtime) setenv("XDG_RUNTIME_DIR", old_runtime.c_str(), 1);
    else unsetenv("XDG_RUNTIME_DIR");
    if (had_tmp) setenv("TMPDIR", old_tmp.c_str(), 1);
    else unsetenv("TMPDIR");
  }
};

TEST_F(InstanceLock, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
  // Starts as true so that the check for false shows the call wrote it.
  bool elsewhere = true;
  PlatInstanceLock* first = platInstanceLockTake("game.lock", &elsewhere);
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(elsewhere);
  EXPECT_EQ(platInstanceLockPathFor("game.lock"), (runtime.path() / "game.lock").string());
  EXPECT_TRUE(std::filesystem::exists(runtime.path() / "game.lock"));

  // Both takes come from one process, so the lock must conflict inside a process too. POSIX record
  // locks from fcntl would not do that on their own.
  EXPECT_EQ(platInstanceLockTake("game.lock", &elsewhere), nullptr);
  EXPECT_TRUE(elsewhere);
  // Another name is another program.
  PlatInstanceLock* other = platInstanceLockTake("other.lock", &elsewhere);
  EXPECT_NE(other, nullptr);
  platInstanceLockRelease(other);

  platInstanceLockRelease(first);
  PlatInstanceLock* again = platInstanceLockTake("game.lock", &elsewhere);
  EXPECT_NE(again, nullptr);
  EXPECT_FALSE(elsewhere);
  platInstanceLockRelease(again);
}

// A crash leaves the file: nobody holds it, so it blocks nothing; nor does
// a process that held it and ended.
TEST_F(InstanceLock, AFileLeftBehindOrAHolderThatEndedNeverBlocks) {
  // The unnamed stream closes at the end of this statement, so the file is complete before the
  // lock is tried.
  std::ofstream(runtime.path() / "game.lock") << "stale";
  bool elsewhere = true;
  PlatInstanceLock* lock = platInstanceLockTake("game.lock", &elsewhere);
  EXPECT_NE(lock, nullptr);
  platInstanceLockRelease(lock);

  // The block runs in a child process. _Exit skips destructors and exit handlers, so only the end
  // of the process can free the lock that the parent takes next.
  EXPECT_EXIT(
      {
        bool held = false;
        platInstanceLockTake("game.lock", &held);
        std::_Exit(0);  // ends holding it
      },
      ::testing::ExitedWithCode(0), "");
  lock = platInstanceLockTake("game.lock", &elsewhere);
  EXPECT_NE(lock, nullptr);
  platInstanceLockRelease(lock);
}

TEST_F(InstanceLock, WithoutARuntimeDirectoryTheTemporaryOneHoldsAPerUserName) {
  unsetenv("XDG_RUNTIME_DIR");
  setenv("TMPDIR", runtime.path().c_str(), 1);
  // For user id 1000 the name is game.lock-1000, which keeps users who share one temporary
  // directory apart.
  const std::string want = (runtime.path() / ("game.lock-" + std::to_string(getuid()))).string();
  EXPECT_EQ(platInstanceLockPathFor("game.lock"), want);
  bool elsewhere = true;
  PlatInstanceLock* lock = platInstanceLockTake("game.lock", &elsewhere);
  ASSERT_NE(lock, nullptr);
  EXPECT_TRUE(std::filesystem::exists(want));
  EXPECT_EQ(platInstanceLockTake("game.lock", &elsewhere), nullptr);
  platInstanceLockRelease(lock);
}

// A lock that cannot be made refuses nothing: the start goes on.
TEST_F(InstanceLock, ALockFileThatCannotBeMadeDoesNotRefuseTheStart) {
  // The directory "missing" is never created, so no file can be opened in it.
  setenv("XDG_RUNTIME_DIR", (runtime.path() / "missing").c_str(), 1);
  bool elsewhere = true;
  PlatInstanceLock* lock = platInstanceLockTake("game.lock", &elsewhere);
  EXPECT_NE(lock, nullptr);
  EXPECT_FALSE(elsewhere);
  platInstanceLockRelease(lock);
  // Releasing null has to be harmless, since a refused take returns null.
  platInstanceLockRelease(nullptr);
}

}  // namespace
