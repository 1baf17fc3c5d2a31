// The game's start without its message library, a second copy, missing
// messages, the sounds under a page, and the fatal out-of-memory exit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include <cstdlib>
#include <memory>
#include <string>

#include "game/app/Vantir2App.h"
#include "game/frontend/Dialogs.h"
#include "game/frontend/FrontendScreens.h"
#include "game/mission/Mission.h"
#include "platform/plat_cursor.h"
#include "platform/plat_ddraw.h"
#include "platform/plat_file.h"
#include "platform/plat_window.h"
#include "qEffect/qEffAnim.h"
#include "qReader/qRdr.h"
#include "qSound/qSndInternal.h"
#include "qSound/qSound.h"
#include "qUtil/qLoc.h"
#include "qUtil/qUtlMemory.h"
#include "qUtil/qUtlRunning.h"
#include "qVideo/qVideo.h"
#include "test_run_mirror.h"
#include "test_temp_dir.h"

namespace {

// Each test that starts the application takes the single-instance lock in
// a runtime directory of its own: tests run side by side.
class OwnRuntimeDir {
 public:
  OwnRuntimeDir() {
    if (const char* v = std::getenv("XDG_RUNTIME_DIR")) had_ = true, old_ = v;
    setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1);
  }
  ~OwnRuntimeDir() {
    if (had_) setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
    else unsetenv("XDG_RUNTIME_DIR");
  }

 private:
  TestTempDir dir_;
  std::string old_;
  bool had_ = false;
};

TEST(GameStart, WithoutMessagesDllTheProgramEndsBeforeItOpensItsWindowAndSaysWhy) {
  OwnRuntimeDir runtime;
  TestTempDir empty;
  std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(empty.path());
  {
    Vantir2App app;
    testing::internal::CaptureStderr();
    EXPECT_EQ(app.InitInstance(), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Messages.dll is missing"), std::string::npos);
    EXPECT_EQ(app.GetFrame(), nullptr);
    EXPECT_EQ(platMainWindow(), nullptr);
    app.ExitInstance();  // nothing was read, so nothing is written back
  }
  std::filesystem::current_path(before);
  platShutdown();
}

TEST(GameStart, ASecondCopyIsRefusedWithALineOnStderrAndTheLockEndsWithItsHolder) {
  OwnRuntimeDir runtime;
  auto first = std::make_unique<Vantir2App>();
  EXPECT_EQ(first->ActivatePreviousInstance(), 1);
  {
    Vantir2App second;
    testing::internal::CaptureStderr();
    EXPECT_EQ(second.InitInstance(), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("already running"), std::string::npos);
    EXPECT_EQ(second.class_registered, 0);
  }
  first.reset();
  Vantir2App third;
  EXPECT_EQ(third.ActivatePreviousInstance(), 1);
}

// Messages the library lacks reach their callers as "", never null; the
// out-of-memory box keeps its English.
TEST(GameMessages, AMissingMessageIsEmpty) {
  std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(KELVO_RUN_DIR);
  ASSERT_EQ(QLocLoadLibrary("Messages.dll"), 1);
  for (int id : {1, 2, 18, 8215, 65000}) {
    SCOPED_TRACE(id);
    const char* text = Vantir2Message(id);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, QLocMessage(id));
  }
  EXPECT_STREQ(Vantir2Message(65000), "");
  EXPECT_STRNE(Vantir2Message(128), "");
  QLocFreeLibrary();
  EXPECT_STREQ(Vantir2Message(8215), "");
  EXPECT_STREQ(Vantir2Message(128), "Memory Error");
  std::filesystem::current_path(before);
}

// A page over the mission: the dialog sounds load with the demo's
// configuration, and go again when the page leaves.
TEST(InGameSounds, APageOnTopLoadsTheDialogSetAndItsLeavingUnloadsIt) {
  std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(KELVO_RUN_DIR);
  qRdrInit("");
  ASSERT_EQ(qRdrOpenArchive("qbd\\qrdr.qbd", 1), 1);
  _qSndReset();
  ASSERT_EQ(qSndInit(nullptr), 1);
  ASSERT_EQ(qSndLoadConfig(nullptr, "sounds.qrd"), 1);
  ASSERT_EQ(qSndLoadSet("COMMON"), 1);
  CInGameState state;
  state.Suspend(0);
  ASSERT_NE(qSndFindSet("DIALOG"), nullptr);
  EXPECT_EQ(qSndFindSet("DIALOG")->loaded, 1);
  EXPECT_NE(qSndFind("snd_dialog_click"), nullptr);
  state.Resume(0);
  EXPECT_EQ(qSndFindSet("DIALOG")->loaded, 0);
  EXPECT_EQ(qSndFindSet("COMMON")->loaded, 1);
  EXPECT_EQ(state.paused_sounds, nullptr);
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
// runner's own output stays where it was. Over the running game Escape is
// the game's (its in-flight menu), and the window stays.
TEST(GameFrame, OnTheSplashEscapeClosesTheWindowAndEndsTheLoopButNotOverTheRunningGame) {
  EXPECT_EXIT(
      {
        platShutdown();
        Vantir2Frame frame;
        PlatWindow* window = frame.GetSafeHwnd();
        if (!window) std::_Exit(2);
        qUtlSetRunning(1);
        platSendMessage(window, PLAT_WM_KEYDOWN, 41, 0);
        if (platMainWindow() != window) std::_Exit(5);
        qUtlSetRunning(0);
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

// On the splash F1 opens the menu, the arrows move in it, Escape closes the
// menu first and the window only then.
TEST(GameFrame, F1OpensTheMenuOverTheSplashAndEscapeClosesItBeforeTheWindow) {
  EXPECT_EXIT(
      {
        platShutdown();
        Vantir2Frame frame;
        PlatWindow* window = frame.GetSafeHwnd();
        if (!window) std::_Exit(2);
        platSendMessage(window, PLAT_WM_KEYDOWN, 58, 0);  // F1
        if (!frame.menu_open || frame.menu_popup != 0 || frame.menu_row != 0) std::_Exit(3);
        platSendMessage(window, PLAT_WM_KEYDOWN, 79, 0);  // Right: "Video Mode"
        platSendMessage(window, PLAT_WM_KEYDOWN, 81, 0);  // Down: past the greyed modes
        if (frame.menu_popup != 1 || frame.menu.popups[1].items[frame.menu_row].grayed) std::_Exit(4);
        platSendMessage(window, PLAT_WM_KEYDOWN, 41, 0);  // Escape
        if (frame.menu_open || platMainWindow() != window) std::_Exit(5);
        platSendMessage(window, PLAT_WM_KEYDOWN, 41, 0);
        std::_Exit(platMainWindow() == nullptr ? 0 : 6);
      },
      ::testing::ExitedWithCode(0), "");
}

// Over the running game Pause opens the About box: the pointer shows while
// it is up, OK closes it, and neither the click nor the key is left for the
// game.
TEST(GameFrame, PauseOverTheRunningGameOpensTheAboutBoxAndOkClosesIt) {
  TestTempDir dir;
  MirrorRunTree(dir.path());
  EXPECT_EXIT(
      {
        platShutdown();
        Vantir2Frame frame;
        PlatWindow* window = frame.GetSafeHwnd();
        if (!window) std::_Exit(3);
        if (platSetWorkingDir((dir.path() / "game").c_str()) != 0) std::_Exit(2);
        static int passes = 0;
        static bool pointer = false;
        g_dialog_host.before_pump = [](CDlgCmn* d, int pass) {
          passes = pass + 1;
          pointer = platCursorShown();
          if (pass != 1) return;
          const CDlgControl* ok = d->GetDlgItem(IDOK);
          const int64_t at = (int64_t{d->ClientTop() + ok->rect.top + 4} << 16) | (d->ClientLeft() + ok->rect.left + 4);
          platPostMessage(platMainWindow(), PLAT_WM_MOUSEDOWN, 0, at);
          platPostMessage(platMainWindow(), PLAT_WM_MOUSEUP, 0, at);
        };
        qUtlSetRunning(1);
        // The key comes up while the box is being opened.
        platPostMessage(window, PLAT_WM_KEYUP, 72, 0);
        platSendMessage(window, PLAT_WM_KEYDOWN, 72, 0);  // Pause
        if (passes != 2 || !pointer) std::_Exit(4);
        if (DialogIsRunning() || platCursorShown()) std::_Exit(5);
        PlatMessage m;
        while (platPeekMessage(&m, true))
          if (m.message >= PLAT_WM_KEYDOWN && m.message <= PLAT_WM_MOUSEWHEEL) std::_Exit(6);
        std::_Exit(platMainWindow() == window ? 0 : 7);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace

namespace {

// The whole program's road in a child process, in a mirror of the run tree
// (its logs go there): the start, the engine, the mission's load, a key
// after it, then flying frames that show the demo world on the screen.
TEST(GameRun, AKeyAfterTheLoadingStartsTheFlightThatShowsTheDemoWorld) {
  TestTempDir mirror;
  MirrorRunTree(mirror.path());
  EXPECT_EXIT(
      {
        std::filesystem::current_path(mirror.path() / "game");
        setenv("XDG_RUNTIME_DIR", mirror.path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", mirror.path().c_str(), 1);
        setenv("KELVO_INPUT_SCRIPT", (mirror.path() / "keys.txt").c_str(), 1);
        setenv("KELVO_QUIT_AFTER_MS", "30000", 1);
        platShutdown();
        // The mission object as the program starts with it, whatever the
        // cases before left in this process.
        g_mission = CMission{};
        Vantir2App app;
        app.options.start = CMD_FAST_START;
        if (!app.InitInstance()) std::_Exit(2);
        int result = 0;
        for (int pass = 0; pass < 100000 && app.in_game_state.flight_seconds < 0.5f; ++pass)
          if (app.RunPass(&result)) std::_Exit(3);
        if (app.in_game_state.flight_seconds < 0.5f) std::_Exit(4);
        // The first demo mission came from its scripts and archives: its
        // objectives (three lives, one in use) and its launch animation.
        if (!g_mission.loaded || g_mission.player_lives != 2 || !qEffAnimFind("mission_launch")) std::_Exit(8);
        // What the screen shows: sky, grass, sea and the carrier, not one colour.
        const QVidBuffer* primary = qVidGetBuffer(QVID_BUFFER_PRIMARY);
        if (!primary || !primary->surface) std::_Exit(5);
        PlatDDLocked m = platDDSurfaceMemory(primary->surface);
        std::set<uint16_t> colours;
        int lit = 0;
        for (int y = 0; y < 480; y += 4)
          for (int x = 0; x < 640; x += 4) {
            const uint16_t p = m.pixels[y * (m.pitch / 2) + x];
            colours.insert(p);
            lit += p != 0;
          }
        if (colours.size() < 8) std::_Exit(6);
        if (lit < 120 * 160 / 2) std::_Exit(7);
        app.ExitInstance();
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// Without options the program opens the main menu after the introduction
// and stays there: nothing flies until the player chooses.
TEST(GameRun, WithoutOptionsTheMainMenuShowsAndNothingFlies) {
  TestTempDir mirror;
  MirrorRunTree(mirror.path());
  EXPECT_EXIT(
      {
        std::filesystem::current_path(mirror.path() / "game");
        setenv("XDG_RUNTIME_DIR", mirror.path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", mirror.path().c_str(), 1);
        setenv("KELVO_QUIT_AFTER_MS", "30000", 1);
        platShutdown();
        g_mission = CMission{};
        Vantir2App app;
        if (!app.InitInstance()) std::_Exit(2);
        int result = 0;
        int pass = 0;
        for (; pass < 100000 && app.GetCurrentState() != &g_main_menu_state; ++pass)
          if (app.RunPass(&result)) std::_Exit(3);
        if (app.GetCurrentState() != &g_main_menu_state || g_main_menu_mode != 0) std::_Exit(4);
        for (int i = 0; i < 50; ++i)
          if (app.RunPass(&result)) std::_Exit(5);
        if (app.GetCurrentState() != &g_main_menu_state || g_mission.loaded || app.in_game_state.flight_seconds > 0)
          std::_Exit(6);
        // The menu's backdrop and buttons are on the screen.
        const QVidBuffer* primary = qVidGetBuffer(QVID_BUFFER_PRIMARY);
        if (!primary || !primary->surface) std::_Exit(7);
        PlatDDLocked m = platDDSurfaceMemory(primary->surface);
        std::set<uint16_t> colours;
        for (int y = 0; y < 480; y += 8)
          for (int x = 0; x < 640; x += 8) colours.insert(m.pixels[y * (m.pitch / 2) + x]);
        if (colours.size() < 8) std::_Exit(8);
        app.ExitInstance();
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
