// The credits page's scroll (its length by the rate, which texts show, the
// restart by a click) and the high-score page's way back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/frontend/Credits.h"
#include "game/frontend/Frontend.h"
#include "page_fixture.h"
#include "qSound/qSound.h"

namespace {

// Drives the pages by hand, with frames and updates, and reads the outcome from the page's fields,
// the back surface and app.transitions. The credits tests take either the demo's own section or
// one written by creditsSection, then move the page by Update, by setting position, or by placing
// the scroller directly. A page that is done only files a request in app.transitions, so a test
// that looks for a further request clears the list first. The state tests call Enter and Exit
// themselves, because a push here only records its target.
class CreditsTest : public PageTest {
 protected:
  // A page of one scroller: a 100-high window at (100, 100) and the keys given.
  static std::string creditsSection(const std::string& keys) {
    // Font 0 gives lines that fit the 100-high window; font 1, at 120 points, gives one that
    // cannot. The keys are spliced in beside POSITION and RECT, so an empty string leaves a
    // section with neither a rate nor texts.
    return "{ CREDITSPANEL { FONTS { { 0 Arial 16 { 255 255 255 } 0 600 LEFT } { 1 Arial 120 { 255 255 255 } 0 600 LEFT } }"
           " BUTTONS { CREDITS_SCREEN { POSITION { 100 100 } RECT { { 0 0 } { 200 100 } } " +
           keys + " } } } }";
  }
  // Frames of dt seconds until the page asks to close; the seconds it took,
  // or -1 when it has not after the limit.
  float creditsRunTime(CCreditsScreen& page, float dt, float limit) {
    page.SetActive(1);
    // The time returned is a multiple of dt, so it can pass the true end by up to one step. The
    // callers' tolerance of 0.15 covers a step of 0.1 and the rounding of the sum.
    for (float t = dt; t <= limit; t += dt) {
      frame(page, -100, -100);
      page.Update(dt);
      if (!app.transitions.empty()) return t;
    }
    return -1;
  }
};

TEST_F(CreditsTest, TheDemoCreditsRunTwentySecondsAndAFasterRateHalvesThat) {
  CCreditsScreen demo(5);
  EXPECT_EQ(demo.rate, 0.05f);
  EXPECT_FALSE(demo.scroller.lines.empty()) << "the demo's texts";
  const float demo_time = creditsRunTime(demo, 0.1f, 30);
  // The position runs from 0 to 1 at the rate per second: 1 / 0.05 gives 20 seconds, and the 0.1
  // of the page below gives 10.
  EXPECT_NEAR(demo_time, 20.0f, 0.15f);
  ASSERT_EQ(app.transitions.size(), 1u);
  EXPECT_EQ(app.transitions.front().kind, QSTATE_POP);
  // creditsRunTime stops at the first request it finds, so an old one left in the list would end
  // the fast page's run after a single step.
  app.transitions.clear();
  frame(demo, -100, -100);
  demo.Update(0.1f);
  EXPECT_TRUE(app.transitions.empty()) << "the page asks to close once";

  CCreditsScreen fast(5, tree(creditsSection("SCROLL_RATE 0.1 SCROLLING_TEXT { { { \"A\" 0 0 0 } } }")));
  EXPECT_EQ(fast.rate, 0.1f);
  EXPECT_NEAR(creditsRunTime(fast, 0.1f, 30), 10.0f, 0.15f);
}

TEST_F(CreditsTest, ARateOfZeroOrLessKeepsTheDefaultAndIsReported) {
  for (const char* rate : {"0", "-0.5", "0.0"}) {
    // Taken anew before each page, so that the report of one rate cannot stand in for that of the
    // next.
    const int reports = qErrReportCount();
    CCreditsScreen page(5, tree(creditsSection(std::string("SCROLL_RATE ") + rate)));
    EXPECT_EQ(page.rate, CCreditsScreen::kDefaultRate) << rate;
    EXPECT_GT(qErrReportCount(), reports) << rate;
  }
  CCreditsScreen none(5, tree(creditsSection("")));
  EXPECT_EQ(none.rate, CCreditsScreen::kDefaultRate);
}

TEST_F(CreditsTest, TextsStackByGroupAndShowOnlyWhollyInsideTheWindow) {
  CCreditsScreen page(5, tree(creditsSection("SCROLLING_TEXT { { { \"A\" 10 0 0 } { \"B\" 10 20 0 } } "
                                             "{ { \"C\" 30 5 0 } } { { \"Tall\" 0 0 1 } } }")));
  CCreditsScroller& s = page.scroller;
  ASSERT_EQ(s.lines.size(), 4u);
  EXPECT_EQ(s.window.left, 100);
  EXPECT_EQ(s.window.top, 100);
  EXPECT_EQ(s.window.bottom, 200);
  // The heights are read from the built texts, because they depend on the font and not on the
  // section. "B" starts 20 below the column's top, so the first group ends at 20 + b_height.
  const int b_height = s.lines[1].text->GetHeight(), c_height = s.lines[2].text->GetHeight();
  EXPECT_EQ(s.lines[2].y, 20 + b_height + 5) << "the second group starts below the first";
  EXPECT_EQ(s.total_height, 20 + b_height + 5 + c_height + s.lines[3].text->GetHeight());

  // The start: the column just below the window, nothing shown.
  s.Place(0);
  EXPECT_EQ(s.lines[0].text->x, 110);
  EXPECT_EQ(s.lines[0].text->y, 200);
  for (const auto& l : s.lines) EXPECT_TRUE(l.text->display_flags & QTWOD_HIDDEN);
  // The column's top at the window's top: the first group shows.
  const float p = 100.0f / static_cast<float>(s.total_height + 100);
  s.Place(p);
  EXPECT_EQ(s.lines[0].text->y, 100);
  EXPECT_FALSE(s.lines[0].text->display_flags & QTWOD_HIDDEN);
  EXPECT_FALSE(s.lines[1].text->display_flags & QTWOD_HIDDEN);
  // The 120-point text is taller than the window: never shown.
  ASSERT_GT(s.lines[3].text->GetHeight(), 100);
  for (int k = 0; k <= 400; ++k) {
    s.Place(static_cast<float>(k) / 400.0f);
    EXPECT_TRUE(s.lines[3].text->display_flags & QTWOD_HIDDEN) << k;
  }
}

TEST_F(CreditsTest, TheTextsDrawInsideTheWindowOnly) {
  CCreditsScreen page(5);
  page.SetActive(1);
  const QVidRect w = page.scroller.window;
  auto snapshot = [] {
    std::vector<uint16_t> pixels;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) pixels.push_back(back(x, y));
    return pixels;
  };
  frame(page, -100, -100);
  const std::vector<uint16_t> empty = snapshot();  // the column below the window
  page.position = 0.3f;
  frame(page, -100, -100);
  const std::vector<uint16_t> scrolled = snapshot();
  int inside = 0, outside = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      // Comparing with the picture taken at the start cancels the page's background, so only
      // pixels touched by the texts count. Both edges of the window are taken as inside.
      const bool changed = empty[y * 640 + x] != scrolled[y * 640 + x];
      const bool in = x >= w.left && x <= w.right && y >= w.top && y <= w.bottom;
      (in ? inside : outside) += changed;
    }
  EXPECT_GT(inside, 100) << "texts in the window";
  EXPECT_EQ(outside, 0);
}

TEST_F(CreditsTest, AClickOnTheScrollStartsItAgainFromTheBottom) {
  CCreditsScreen page(5, tree(creditsSection("SCROLLING_TEXT { { { \"A\" 0 0 0 } } }")));
  page.SetActive(1);
  page.position = 0.6f;
  // The point (150, 150) lies inside the window, and the button's state passes through 0, 1, 4 and
  // back to 0, one frame each.
  for (int left : {0, 1, 4, 0}) frame(page, 150, 150, left);
  EXPECT_EQ(page.position, 0.0f);
  // With no time passed the position stays 0, while the update still puts the texts where that
  // position wants them.
  page.Update(0.0f);
  EXPECT_EQ(page.scroller.lines[0].text->y, 200) << "the column below the window again";
  EXPECT_TRUE(app.transitions.empty());
}

TEST_F(CreditsTest, TheCreditsStateBuildsItsPageAtEnterAndFreesItAtExit) {
  CCreditsState& state = CreditsState();
  PushCreditsState();
  ASSERT_EQ(app.transitions.size(), 1u);
  EXPECT_EQ(app.transitions.front().target, &state);
  ASSERT_EQ(state.Enter(), 1);
  CCreditsScreen* first = state.screen;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->active, 1);
  state.Exit();
  EXPECT_EQ(state.screen, nullptr);
}

TEST_F(CreditsTest, TheHighScorePageLoadsTheDialogSoundsAndGoesBack) {
  qSndInit(nullptr);
  ASSERT_EQ(qSndLoadConfig(nullptr, "sounds.qrd"), 1);
  CHighScoreState& state = HighScoreState();
  PushHighScoreState();
  ASSERT_EQ(app.transitions.size(), 1u);
  EXPECT_EQ(app.transitions.front().target, &state);
  // Cleared so that the count of one further down is the button's request alone and not the push.
  app.transitions.clear();
  ASSERT_EQ(state.Enter(), 1);
  EXPECT_EQ(qSndFindSet("DIALOG")->loaded, 1);
  auto* page = static_cast<CHighScoreScreen*>(state.screen);
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page->main_button.image, nullptr) << "MAIN_BTN is bound";
  page->main_button.OnClick();
  ASSERT_EQ(app.transitions.size(), 1u);
  EXPECT_EQ(app.transitions.front().kind, QSTATE_POP);
  state.Exit();
  EXPECT_EQ(state.screen, nullptr) << "built at every enter, deleted at exit";
}

}  // namespace
