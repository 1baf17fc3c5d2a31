// A golden image of the main menu's first page as the demo content builds
// it: the screen file from the reader archive, the dialog image library,
// with the mouse resting on the first button.
#include <gtest/gtest.h>

#include <string>

#include "screen_fixture.h"
#include "test_golden.h"

namespace {

TEST_F(ScreenFixture, TheMainMenusFirstPageAtVMode5) {
  ASSERT_TRUE(openDemoScreens());
  fillBack(0);
  CTwoDScreen page(5);
  ASSERT_NE(page.Load("dialog.qrd", "MAINMENU0", 0), nullptr);
  ASSERT_NE(page.page, nullptr);
  CTwoDButton buttons[5];
  const char* names[] = {"NEWGAME_BTN", "MULTI_BTN_DEMO", "CONFIGURE_BTN", "CREDITS_BTN", "QUIT_BTN"};
  for (int i = 0; i < 5; ++i) {
    page.BindButton(&buttons[i], names[i]);
    ASSERT_NE(buttons[i].image, nullptr) << names[i];
  }
  page.EndLoad();
  ASSERT_EQ(page.cursor, &page.screen_cursor);
  page.SetActive(1);
  frame(page, 0, 470);
  frame(page, 150, 130);  // onto the first button: its rollover look, and the cursor
  frame(page, 150, 130);
  page.SetActive(0);
  // The panel with the title and the buttons, every second pixel.
  goldenExpect(std::string(KELVO_GOLDEN_DIR) + "/main_menu_0.txt",
               goldenDump(128, 160, [](int x, int y) { return back(36 + 2 * x, 40 + 2 * y); }));
}

}  // namespace
