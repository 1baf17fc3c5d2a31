// The game's start without its message library, and its fatal out-of-memory exit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include <cstdlib>

#include "game/Vantir2App.h"
#include "platform/plat_window.h"
#include "qReader/qRdr.h"
#include "qSound/qSndInternal.h"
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

TEST(DemoIntro, EnteringReadsTheSoundConfigurationAndLoadsTheMenuSet) {
  std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(KELVO_RUN_DIR);
  qRdrInit("");
  ASSERT_EQ(qRdrOpenArchive("qbd\\qrdr.qbd", 1), 1);
  _qSndReset();
  ASSERT_EQ(qSndInit(nullptr), 1);
  CDemoIntroState intro;
  EXPECT_EQ(intro.Enter(), 1);
  ASSERT_NE(qSndFindSet("MENU"), nullptr);
  EXPECT_EQ(qSndFindSet("MENU")->loaded, 1);
  EXPECT_NE(qSndFind("snd_menu_click"), nullptr);
  EXPECT_EQ(qSndFind("snd_engine"), nullptr);  // the flying set waits for its state
  _qSndReset();
  qRdrShutdown();
  std::filesystem::current_path(before);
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

namespace {

// The game's frame opens the logs, so it runs in a child process: the test
// runner's own output stays where it was.
TEST(GameFrame, EscapeClosesTheWindowAndEndsTheLoop) {
  EXPECT_EXIT(
      {
        platShutdown();
        Vantir2Frame frame;
        PlatWindow* window = frame.GetSafeHwnd();
        if (!window) std::_Exit(2);
        platSendMessage(window, PLAT_WM_KEYDOWN, 41, 0);
        if (platMainWindow() != nullptr) std::_Exit(3);
        PlatMessage m;
        bool quit = false;
        while (platPeekMessage(&m, true))
          if (m.message == PLAT_WM_QUIT) quit = true;
        std::_Exit(quit ? 0 : 4);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
