// The game's start without its message library, and its fatal out-of-memory exit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "game/Vantir2App.h"
#include "platform/plat_window.h"
#include "qUtil/qUtlMemory.h"
#include "test_temp_dir.h"

namespace {

TEST(GameStart, WithoutMessagesDllTheProgramEndsBeforeItOpensItsWindow) {
  TestTempDir empty;
  std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(empty.path());
  {
    Vantir2App app;
    EXPECT_EQ(app.InitInstance(), 0);
    EXPECT_EQ(app.GetFrame(), nullptr);
    EXPECT_EQ(platMainWindow(), nullptr);
  }
  std::filesystem::current_path(before);
  platShutdown();
}

TEST(OutOfMemory, TheGameHandlerShowsMessages128And129AndEndsWithCode1) {
  EXPECT_EXIT(
      {
        qUtlSetOutOfMemoryHandler(Vantir2App::OnOutOfMemory);
        qUtlMalloc(-1);
      },
      ::testing::ExitedWithCode(1), "Memory Error: Fatal out-of-memory error");
}

}  // namespace
