// The game's dialogs headless: the modal loop driven by posted window
// messages, the message box's answers, the skinned controls drawn into
// memory surfaces, the definition and template readers, and the golden
// pictures of the About box and the player-name dialog.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/qTwoD/screen_fixture.h"
#include "game/frontend/AboutDialog.h"
#include "game/frontend/Dialogs.h"
#include "game/frontend/Frontend.h"
#include "game/frontend/FrontendScreens.h"
#include "game/frontend/InstantAction.h"
#include "game/frontend/StartupState.h"
#include "game/frontend/InputNameDialog.h"
#include "platform/plat_cursor.h"
#include "platform/plat_file.h"
#include "platform/plat_text.h"
#include "platform/plat_time.h"
#include "platform/plat_window.h"
#include "test_golden.h"

namespace {

// Runs the dialogs in two ways. Tests of the modal loop fill g_dlg_steps and open a box; the loop
// calls dlgHook on each pass, a step posts messages to the main window, and the box takes them
// until it ends with an answer. Other tests create a dialog or control, pass messages straight to
// HandleMessage or draw into a CDlgDC, and look at the fields and pixels. DialogTest sets the run
// directory, the hook and an empty queue before a box opens, and takes the hook out afterwards.
constexpr int kEnter = 40, kEscape = 41, kTab = 43, kBackspace = 42;

// What each pass of the modal loop does, in order; a loop that outlives its
// script is closed so that no test can hang.
std::vector<std::function<void(CDlgCmn*)>> g_dlg_steps;
// Whether the pointer was shown at each pass; the last entry tells of the pass just before the box
// ended.
std::vector<bool> g_dlg_cursor;

// Installed as before_pump by DialogTest. Passes after the last step do nothing, which gives the
// loop time to take the posted messages. Past pass 50 the box is ended with -2, an answer that no
// test expects, so a script that fails to close its box shows up as a wrong result.
void dlgHook(CDlgCmn* d, int pass) {
  g_dlg_cursor.push_back(platCursorShown());
  if (pass < static_cast<int>(g_dlg_steps.size())) g_dlg_steps[static_cast<size_t>(pass)](d);
  else if (pass > 50) d->EndDialog(-2);
}

// Only queues the two messages; the dialog sees them when the loop next pumps, after the step has
// returned.
void dlgKey(int usage) {
  platPostMessage(platMainWindow(), PLAT_WM_KEYDOWN, usage, 0);
  platPostMessage(platMainWindow(), PLAT_WM_KEYUP, usage, 0);
}

// Packs y above the low 16 bits and x into them: (60, 30) becomes 30 * 65536 + 60 = 1966140. x
// must lie between 0 and 65535, or it would spill into y.
int64_t dlgPos(int x, int y) { return (int64_t{y} << 16) | x; }

// A left click at the centre of the control, in window pixels.
void dlgClick(CDlgCmn* d, int id) {
  const CDlgControl* c = d->GetDlgItem(id);
  // A failed ASSERT leaves only this function. No click is posted then, and the box runs on until
  // dlgHook ends it.
  ASSERT_NE(c, nullptr) << id;
  // Control rectangles are relative to the client area, so its corner is added to get window
  // pixels.
  const int x = d->ClientLeft() + (c->rect.left + c->rect.right) / 2;
  const int y = d->ClientTop() + (c->rect.top + c->rect.bottom) / 2;
  platPostMessage(platMainWindow(), PLAT_WM_MOUSEDOWN, 0, dlgPos(x, y));
  platPostMessage(platMainWindow(), PLAT_WM_MOUSEUP, 0, dlgPos(x, y));
}

// The input messages still queued (each taken off the queue).
int dlgInputLeft() {
  int n = 0;
  PlatMessage m;
  // Empties the queue of every kind of message but counts just those from the first key message to
  // the mouse wheel. A close or quit message is taken off as well, so a test that looks for one
  // must not call this first.
  while (platPeekMessage(&m, true))
    if (m.message >= PLAT_WM_KEYDOWN && m.message <= PLAT_WM_MOUSEWHEEL) ++n;
  return n;
}

// A bitmap of a single colour, so that one pixel is enough to tell which image was drawn.
QAppBitmap dlgSolid(int w, int h, uint16_t colour) {
  QAppBitmap b;
  b.width = w, b.height = h;
  b.pixels.assign(static_cast<size_t>(w) * h, colour);
  return b;
}

int dlgCount(CDlgDC& dc, uint16_t colour) {
  int n = 0;
  for (int y = 0; y < dc.height; ++y)
    for (int x = 0; x < dc.width; ++x) n += *dc.Pixel(x, y) == colour;
  return n;
}

class DialogTest : public ScreenFixture {
 protected:
  // The run directory becomes the working directory because the dialogs' files are found from
  // there, and the old one is kept for TearDown. The steps and cursor records are globals, so
  // those of the test before are cleared, and messages still queued are thrown away. The fill
  // gives the surface around a box a colour that can be checked.
  void SetUp() override {
    ScreenFixture::SetUp();
    ASSERT_TRUE(openDemoScreens());
    saved_dir_ = platWorkingDir();
    ASSERT_EQ(platSetWorkingDir(KELVO_RUN_DIR), 0);
    platClockSetManual(true);
    g_dlg_steps.clear();
    g_dlg_cursor.clear();
    g_dialog_host.before_pump = dlgHook;
    dlgInputLeft();
    fillBack(0x18E3);
  }
  void TearDown() override {
    // Put back to its defaults so that the hook does not act on dialogs opened by later tests.
    g_dialog_host = DialogHost();
    platClockSetManual(false);
    platSetWorkingDir(saved_dir_.c_str());
    ScreenFixture::TearDown();
  }
  std::string saved_dir_;
};

// ---- The message box ----

struct BoxCase {
  const char* name;
  unsigned type;
  // Run on the second pass of the loop.
  std::function<void(CDlgCmn*)> input;
  int answer;
};

class MessageBoxAnswers : public DialogTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(MessageBoxAnswers, TheChosenButtonComesBackAndNoInputIsLeft) {
  const bool cursor_before = platCursorShown();
  // The first pass posts nothing, so the input is queued while the box is already up and not
  // before it.
  g_dlg_steps = {[](CDlgCmn*) {}, GetParam().input};
  EXPECT_EQ(GameMessageBox(nullptr, "The text of the box, long enough to wrap onto a second line of the box.",
                           "Caption", GetParam().type),
            GetParam().answer);
  EXPECT_EQ(dlgInputLeft(), 0);
  ASSERT_FALSE(g_dlg_cursor.empty());
  EXPECT_TRUE(g_dlg_cursor.back()) << "the pointer shows while the box is up";
  EXPECT_EQ(platCursorShown(), cursor_before);
  EXPECT_FALSE(DialogIsRunning());
}

// Enter presses the default button, which MB_DEFBUTTON2 moves to the second. Escape gives Cancel
// where there is one, No in a Yes/No box and OK in a box with OK alone. In the last case Tab moves
// the focus from OK to Cancel, and Enter then presses the focused button. The names become part of
// the test names, so they must differ and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Boxes, MessageBoxAnswers,
    ::testing::Values(BoxCase{"OkEnter", MB_OK, [](CDlgCmn*) { dlgKey(kEnter); }, IDOK},
                      BoxCase{"OkEscape", MB_OK | MB_ICONINFORMATION, [](CDlgCmn*) { dlgKey(kEscape); }, IDOK},
                      BoxCase{"OkCancelEscape", MB_OKCANCEL, [](CDlgCmn*) { dlgKey(kEscape); }, IDCANCEL},
                      BoxCase{"OkCancelClickCancel", MB_OKCANCEL | MB_ICONWARNING, [](CDlgCmn* d) { dlgClick(d, IDCANCEL); },
                              IDCANCEL},
                      BoxCase{"YesNoEnter", MB_YESNO | MB_ICONQUESTION, [](CDlgCmn*) { dlgKey(kEnter); }, IDYES},
                      BoxCase{"YesNoSecondDefault", MB_YESNO | MB_DEFBUTTON2, [](CDlgCmn*) { dlgKey(kEnter); }, IDNO},
                      BoxCase{"YesNoEscape", MB_YESNO, [](CDlgCmn*) { dlgKey(kEscape); }, IDNO},
                      BoxCase{"YesNoClickNo", MB_YESNO | MB_ICONERROR, [](CDlgCmn* d) { dlgClick(d, IDNO); }, IDNO},
                      BoxCase{"TabThenEnter", MB_OKCANCEL, [](CDlgCmn*) { dlgKey(kTab), dlgKey(kEnter); }, IDCANCEL}),
    [](const ::testing::TestParamInfo<BoxCase>& i) { return std::string(i.param.name); });

TEST_F(DialogTest, APressThatLeavesTheButtonIsNoClick) {
  g_dlg_steps = {[](CDlgCmn*) {},
                 [](CDlgCmn* d) {
                   const CDlgControl* ok = d->GetDlgItem(IDOK);
                   const int x = d->ClientLeft() + ok->rect.left + 5, y = d->ClientTop() + ok->rect.top + 5;
                   // The press lands 5 pixels inside OK's corner and the release at (5, 5), away
                   // from the button. Had it counted as a click the answer would be IDOK; the
                   // Escape of the next pass makes it IDCANCEL.
                   platPostMessage(platMainWindow(), PLAT_WM_MOUSEDOWN, 0, dlgPos(x, y));
                   platPostMessage(platMainWindow(), PLAT_WM_MOUSEMOVE, 5, 5);
                   platPostMessage(platMainWindow(), PLAT_WM_MOUSEUP, 0, dlgPos(5, 5));
                 },
                 [](CDlgCmn*) { dlgKey(kEscape); }};
  EXPECT_EQ(GameMessageBox(nullptr, "Sure?", "Caption", MB_OKCANCEL), IDCANCEL);
}

TEST_F(DialogTest, AWindowCloseEndsTheBoxWithCancelAndTheCloseGoesOn) {
  g_dlg_steps = {[](CDlgCmn*) { platPostMessage(platMainWindow(), PLAT_WM_CLOSE, 0, 0); }};
  // The answer is IDCANCEL although a Yes/No box has no such button, so a caller can tell a
  // closing window from a No. The close message must be in the queue again for the game's own
  // loop.
  EXPECT_EQ(GameMessageBox(nullptr, "Quit?", "Caption", MB_YESNO), IDCANCEL);
  PlatMessage m;
  bool close_queued = false;
  while (platPeekMessage(&m, true)) close_queued |= m.message == PLAT_WM_CLOSE;
  EXPECT_TRUE(close_queued);
}

TEST_F(DialogTest, AQuitDuringTheLoopEndsItAndIsPostedAgain) {
  g_dlg_steps = {[](CDlgCmn*) { platPostQuitMessage(3); }};
  // Escape would give IDOK in this box, so IDCANCEL shows that the quit ended it. The exit code 3
  // has to survive in the message posted again.
  EXPECT_EQ(GameMessageBox(nullptr, "Quit?", "Caption", MB_OK), IDCANCEL);
  PlatMessage m;
  bool quit = false;
  while (platPeekMessage(&m, true)) quit |= m.message == PLAT_WM_QUIT && m.wparam == 3;
  EXPECT_TRUE(quit);
}

TEST_F(DialogTest, InputQueuedBeforeTheBoxNeverReachesIt) {
  // If this key reached the box it would answer IDCANCEL; the Enter posted on the second pass is
  // the first input it may see.
  dlgKey(kEscape);
  g_dlg_steps = {[](CDlgCmn*) {}, [](CDlgCmn*) { dlgKey(kEnter); }};
  EXPECT_EQ(GameMessageBox(nullptr, "Sure?", "Caption", MB_OKCANCEL), IDOK);
}

TEST_F(DialogTest, ADialogOpenedWhileOneRunsIsRefusedWithTheDefault) {
  // Static because the step captures nothing. They are set again on the next line since a static
  // is initialised just once, even when the test is repeated in one run.
  static int inner_box = 0, inner_dialog = 0;
  inner_box = inner_dialog = 0;
  g_dlg_steps = {[](CDlgCmn*) {
    // Captured so that what the refused box writes does not end up in the test's output.
    testing::internal::CaptureStderr();
    inner_box = GameMessageBox(nullptr, "Inner", "Inner", MB_YESNO | MB_DEFBUTTON2);
    testing::internal::GetCapturedStderr();
    inner_dialog = CAboutDialog().DoModal();
    // Ends the outer box, which must still work after both refusals.
    dlgKey(kEnter);
  }};
  EXPECT_EQ(GameMessageBox(nullptr, "Outer", "Outer", MB_OK), IDOK);
  EXPECT_EQ(inner_box, IDNO);
  EXPECT_EQ(inner_dialog, -1);
}

TEST_F(DialogTest, WithoutAWindowTheBoxWritesToStandardErrorAndGivesTheDefault) {
  platWindowDestroy(window);
  // The window is gone, so the pointer is cleared before the fixture's TearDown can use it.
  // Without a window the box gives its default, the first button, and a dialog gives -1.
  window = nullptr;
  testing::internal::CaptureStderr();
  EXPECT_EQ(GameMessageBox(nullptr, "No display", "Start-up", MB_YESNO), IDYES);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Start-up: No display"), std::string::npos);
  EXPECT_EQ(CAboutDialog().DoModal(), -1);
}

// ---- The About box ----

TEST_F(DialogTest, TheAboutBoxOverTheGameClosesWithOk) {
  static std::string picture;
  picture.clear();
  g_dlg_steps = {[](CDlgCmn*) {},
                 [](CDlgCmn* d) {
                   const DlgRect w = d->window;
                   // The picture is taken inside the loop, while the box is still on the surface,
                   // with (0, 0) at the window's corner. The click that closes the box is posted
                   // after that.
                   picture = goldenDump(w.Width(), w.Height(), [&](int x, int y) { return back(w.left + x, w.top + y); });
                   EXPECT_EQ(back(w.left - 1, w.top), 0x18E3) << "the game stays visible around the box";
                   dlgClick(d, IDOK);
                 }};
  CAboutDialog about;
  // The dialog object outlives its window, so its caption and controls can still be read once
  // DoModal has returned.
  EXPECT_EQ(about.DoModal(), IDOK);
  EXPECT_EQ(about.caption, "About Vantir II: Ember Gate");
  ASSERT_NE(about.GetDlgItem(120), nullptr);
  EXPECT_EQ(about.GetDlgItem(120)->text, "Vantir II: Ember Gate");
  EXPECT_EQ(dlgInputLeft(), 0);
  goldenExpect(KELVO_GOLDEN_DIR "/about_box.txt", picture);
}

// ---- The player-name dialog ----

class InputNameTest : public DialogTest {
 protected:
  // Create builds the dialog without the modal loop, so messages handed to HandleMessage take
  // effect at once and no queue is involved. The base SetUp must run first, as it sets the
  // directory the files are read from.
  void SetUp() override {
    DialogTest::SetUp();
    ASSERT_TRUE(dialog.Create());
  }
  void click(int x, int y) {
    PlatMessage m;
    m.window = platMainWindow();
    // Positions are given from the dialog's corner and turned into the packed window pixels a
    // mouse message carries. Press and release fall on the same point, which makes a click.
    m.lparam = dlgPos(dialog.window.left + x, dialog.window.top + y);
    m.message = PLAT_WM_MOUSEDOWN;
    dialog.HandleMessage(m);
    m.message = PLAT_WM_MOUSEUP;
    dialog.HandleMessage(m);
  }
  void clickControl(int id) {
    const CDlgControl* c = dialog.GetDlgItem(id);
    ASSERT_NE(c, nullptr);
    click((c->rect.left + c->rect.right) / 2, (c->rect.top + c->rect.bottom) / 2);
  }
  CInputNameDialog dialog;
};

TEST_F(InputNameTest, TheSkinPlacesTheControlsAndTheDialogSitsOnTheBottom) {
  EXPECT_EQ(dialog.window.Width(), 520);
  EXPECT_EQ(dialog.window.Height(), 340);
  // At 340 high the window spans 140 to 480. Its left edge is (640 - 520) / 2 = 60, which centres
  // it.
  EXPECT_EQ(dialog.window.bottom, 480);
  EXPECT_EQ(dialog.window.left, 60);
  // The lookup must give the member objects themselves and not other controls with the same id,
  // because the tests and the dialog read their state from the members.
  EXPECT_EQ(dialog.GetDlgItem(IDOK), &dialog.start_button);
  EXPECT_EQ(dialog.GetDlgItem(40117), &dialog.melt);
  EXPECT_EQ(dialog.GetDlgItem(40115), &dialog.name_edit);
  EXPECT_EQ(dialog.melt.rect.left, 298);
  EXPECT_EQ(dialog.melt.rect.Width(), 180) << "sized to its up image";
  EXPECT_EQ(dialog.name_edit.rect.Width(), 200);
  EXPECT_EQ(dialog.melt.sel_color, 0x5AE6FFu);
  EXPECT_EQ(dialog.name_edit.text, kDefaultPilotName);
  EXPECT_TRUE(dialog.hot.IsChecked());
  EXPECT_FALSE(dialog.melt.IsChecked() || dialog.nuclear.IsChecked());
  EXPECT_EQ(dialog.definition, nullptr) << "the definition is freed once read";
}

TEST_F(InputNameTest, MeltUnchecksTheOthersAndASecondClickKeepsIt) {
  // The second round clicks a box that is already checked: it stays checked, so one of the three
  // is chosen at all times.
  for (int n = 0; n < 2; ++n) {
    clickControl(40117);
    EXPECT_TRUE(dialog.melt.IsChecked()) << n;
    EXPECT_FALSE(dialog.hot.IsChecked()) << n;
    EXPECT_FALSE(dialog.nuclear.IsChecked()) << n;
  }
  clickControl(40118);
  EXPECT_TRUE(dialog.nuclear.IsChecked());
  EXPECT_FALSE(dialog.melt.IsChecked());
}

TEST_F(InputNameTest, AClickOutsideTheOutlineMisses) {
  const struct {
    int x, y;
    bool inside;
  } cases[] = {{1, 1, false}, {518, 2, false}, {2, 338, false}, {518, 338, false}, {260, 170, true}, {13, 1, true}, {1, 13, true}};
  for (const auto& c : cases)
    EXPECT_EQ(dialog.HitTest(dialog.window.left + c.x, dialog.window.top + c.y), c.inside) << c.x << "," << c.y;
  // The Back button reaches into the cut corner's row: a press there misses.
  dialog.back_button.region.Clear();
  dialog.back_button.rect = {0, 0, 96, 32};
  click(1, 1);
  EXPECT_FALSE(dialog.ended);
}

TEST_F(InputNameTest, TheNameTakesPrintableCharactersUpToItsLimitAndTellsWhenItLosesTheFocus) {
  dialog.SetFocus(&dialog.name_edit);
  PlatMessage m;
  m.window = platMainWindow();
  m.message = PLAT_WM_KEYDOWN;
  // Five backspaces are enough to empty the default name. Erasing works on key messages, while the
  // characters below arrive as PLAT_WM_CHAR.
  for (int k = 0; k < 5; ++k) {
    m.wparam = kBackspace;
    dialog.HandleMessage(m);
  }
  EXPECT_EQ(dialog.name_edit.text, "");
  m.message = PLAT_WM_CHAR;
  // The control character 0x07 and 0xE9, which lies beyond ASCII, are dropped; the other four make
  // "A/ b".
  for (int c : {int{'A'}, int{'/'}, 0x07, 0xE9, int{' '}, int{'b'}}) {
    m.wparam = c;
    dialog.HandleMessage(m);
  }
  EXPECT_EQ(dialog.name_edit.text, "A/ b");
  // The message still holds 'b' from the loop above. Sixty more on top of four would make 64
  // characters, and the edit stops at its limit.
  for (int k = 0; k < 60; ++k) dialog.HandleMessage(m);
  EXPECT_EQ(static_cast<int>(dialog.name_edit.text.size()), CDlgEdit::kMaxLength);
  // OnNotify is overridden to record which control reported the loss of focus; Tab then moves the
  // focus away from the edit.
  struct Notices : CInputNameDialog {
    void OnNotify(int id, int code) override {
      if (code == DLG_EN_KILLFOCUS) killed = id;
    }
    int killed = 0;
  } notices;
  ASSERT_TRUE(notices.Create());
  notices.SetFocus(&notices.name_edit);
  m.message = PLAT_WM_KEYDOWN;
  m.wparam = kTab;
  notices.HandleMessage(m);
  EXPECT_EQ(notices.killed, CInputNameDialog::kNameEdit);
}

TEST_F(InputNameTest, OkKeepsTheNameAndTheChoice) {
  dialog.name_edit.text = "Kestrel";
  clickControl(40118);
  clickControl(IDOK);
  EXPECT_TRUE(dialog.ended);
  EXPECT_EQ(dialog.result, IDOK);
  // The edit's text and the checked box are copied into name and difficulty when OK is pressed, so
  // the caller can read them afterwards. Control 40118, the nuclear box, gives 2.
  EXPECT_EQ(dialog.name, "Kestrel");
  EXPECT_EQ(dialog.difficulty, 2);
}

TEST_F(InputNameTest, ThePlayerNameDialogLooksAsItDid) {
  ASSERT_NE(dialog.movie, nullptr) << "the movie plays in its rectangle";
  // Both boxes are set by hand, so the picture does not depend on the handling of clicks.
  dialog.melt.SetChecked(true);
  dialog.hot.SetChecked(false);
  CDlgDC dc(dialog.window.Width(), dialog.window.Height());
  dialog.Render(dc);
  // Every third pixel: enough to show a moved control or a lost text.
  goldenExpect(KELVO_GOLDEN_DIR "/input_name_dialog.txt",
               goldenDump(dc.width / 3, dc.height / 3, [&](int x, int y) { return *dc.Pixel(x * 3, y * 3); }));
}

TEST_F(DialogTest, AMissingDefinitionLeavesTheDialogUnshaped) {
  CBackgroundDialog d(0, nullptr);
  d.window = {0, 0, 200, 100};
  const int reports = qErrReportCount();
  // A failed load gives -1 and a report, and leaves the window at the size it had, without region
  // or background.
  EXPECT_EQ(d.LoadDefinition("no_such_dialog.qrd"), -1);
  EXPECT_GT(qErrReportCount(), reports);
  EXPECT_TRUE(d.region.Empty());
  EXPECT_FALSE(d.background.Loaded());
  EXPECT_EQ(d.window.Width(), 200);
}

// ---- Skin values ----

TEST_F(DialogTest, SkinValuesWithTheWrongNumberOfElementsAreIgnored) {
  // Colours need three values and points two. Here textcolor has two, selcolor four and position
  // three, while bgcolor and size are right.
  QRdrNode* root = tree(R"({ BUTTONS { Ok {
      textcolor { 1 2 }  bgcolor { 10 20 30 }  position { 1 2 3 }  size { 40 50 }  selcolor { 1 2 3 4 }
    } }
    OUTLINE { { 0 0 } { 10 0 } } })");
  CBackgroundDialog d(0, nullptr);
  d.LoadDefinitionTree(root);
  QRdrNode* entry = SkinEntry(d.definition, "Ok");
  ASSERT_NE(entry, nullptr);
  // An arbitrary start value: a refused read must leave the caller's variable as it was, so a
  // default set beforehand survives.
  uint32_t colour = 0xABCDEF;
  EXPECT_FALSE(SkinColor(entry, "textcolor", &colour));
  EXPECT_FALSE(SkinColor(entry, "selcolor", &colour));
  EXPECT_EQ(colour, 0xABCDEFu);
  EXPECT_TRUE(SkinColor(entry, "bgcolor", &colour));
  // The first value goes into the lowest byte: 10, 20, 30 are 0x0A, 0x14, 0x1E and make 0x1E140A.
  EXPECT_EQ(colour, 0x1E140Au);
  DlgPoint p{7, 7};
  EXPECT_FALSE(SkinPoint(entry, "position", &p));
  EXPECT_EQ(p.x, 7);
  EXPECT_TRUE(SkinPoint(entry, "size", &p));
  EXPECT_EQ(p.y, 50);
  EXPECT_TRUE(d.region.Empty()) << "two outline points make no region";
}

TEST(DialogRegion, TheWindingRuleDecidesWhatIsInside) {
  CDlgRegion square;
  ASSERT_TRUE(square.Set({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
  // A five-pointed star drawn in one stroke: its centre is wound twice,
  // inside by the winding rule (outside by alternate filling).
  CDlgRegion star;
  ASSERT_TRUE(star.Set({{50, 0}, {79, 90}, {2, 35}, {97, 35}, {21, 90}}));
  // The left and top edges belong to the region and the right and bottom ones do not: a square
  // from 0 to 10 holds 0 and 9 but not 10. (49, 50) is the star's centre, and the points near x 5
  // and 95 lie between its arms.
  const struct {
    const CDlgRegion* region;
    int x, y;
    bool inside;
  } cases[] = {{&square, 0, 0, true},    {&square, 9, 9, true},   {&square, 10, 5, false}, {&square, -1, 5, false},
               {&star, 49, 50, true},    {&star, 50, 5, true},    {&star, 5, 80, false},   {&star, 95, 80, false}};
  for (const auto& c : cases) EXPECT_EQ(c.region->Contains(c.x, c.y), c.inside) << c.x << "," << c.y;
  CDlgRegion line;
  // Two points enclose nothing, so Set refuses them and the region stays empty.
  EXPECT_FALSE(line.Set({{0, 0}, {5, 5}}));
  EXPECT_TRUE(line.Empty());
  EXPECT_FALSE(line.Contains(1, 1));
}

TEST(SkinBitmap, DrawMaskedKeepsTheBackgroundUnderWhiteAndShowsTheImageUnderBlack) {
  CSkinBitmap b;
  b.image = dlgSolid(4, 1, 0x1234);
  b.mask = dlgSolid(4, 1, 0);
  b.mask.pixels = {0xFFFF, 0x0000, 0xF0F0, 0x0F0F};
  CDlgDC dc(4, 1);
  for (int x = 0; x < 4; ++x) *dc.Pixel(x, 0) = 0xABCD;
  b.Draw(dc, 0, 0);
  // Each bit set in the mask keeps the background's bit and each clear bit takes the image's. For
  // the mask 0xF0F0 the background 0xABCD gives A and C and the image 0x1234 gives 2 and 4, so the
  // result is 0xA2C4; the opposite mask gives 0x1B3D.
  const uint16_t want[4] = {0xABCD, 0x1234, static_cast<uint16_t>(((0xABCD ^ 0x1234) & 0xF0F0) ^ 0x1234),
                            static_cast<uint16_t>(((0xABCD ^ 0x1234) & 0x0F0F) ^ 0x1234)};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(*dc.Pixel(x, 0), want[x]) << x;
  // Without a mask the image is copied whole; off the surface nothing is written.
  b.mask = QAppBitmap();
  // The image is 4 wide and starts at 2, so its last two columns fall beyond the surface and must
  // be clipped.
  b.Draw(dc, 2, 0);
  EXPECT_EQ(*dc.Pixel(1, 0), 0x1234);
  EXPECT_EQ(*dc.Pixel(3, 0), 0x1234);
}

// ---- The slide-in ----

struct SlideCase {
  int start_height, ticks;
  std::vector<int> heights;  // after each tick
  // Whether the timer still runs after the last tick.
  bool timer_after;
};

class SlideIn : public ::testing::TestWithParam<SlideCase> {};

TEST_P(SlideIn, GrowsTwentyPixelsATickAndStopsAtTheBackgroundHeight) {
  CBackgroundDialog d(0, nullptr);
  d.bitmap_height = 300;
  // The window starts with its bottom at 480 and its top as far above as the case asks; growing
  // moves the top alone.
  d.window = {0, 480 - GetParam().start_height, 100, 480};
  d.SetTimer(0, 10);
  for (int t = 0; t < GetParam().ticks; ++t) {
    d.OnTimer(0);
    EXPECT_EQ(d.window.Height(), GetParam().heights[static_cast<size_t>(t)]) << "tick " << t + 1;
    EXPECT_EQ(d.window.bottom, 480) << "the bottom stays";
  }
  EXPECT_EQ(d.HasTimer(0), GetParam().timer_after);
}

// A tick that finds the window lower than 300 adds 20; one that finds it at 300 or more sets it to
// 300 and stops the timer. So from 100 the tenth tick reaches 300 with the timer still on and the
// eleventh stops it. From 290 the first tick overshoots to 310 and the second brings it back.
INSTANTIATE_TEST_SUITE_P(Heights, SlideIn,
                         ::testing::Values(SlideCase{100, 10, {120, 140, 160, 180, 200, 220, 240, 260, 280, 300}, true},
                                           SlideCase{100, 11, {120, 140, 160, 180, 200, 220, 240, 260, 280, 300, 300}, false},
                                           SlideCase{290, 1, {310}, true}, SlideCase{290, 2, {310, 300}, false}));

// ---- The bitmap button and check box ----

class BmpButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    font = platTextCreateFont("Arial", -12, 400, false);
    button.font = font;
    button.rect = {0, 0, 60, 20};
    button.text_color = 0xFFFFFF;
    button.owner_drawn = true;
  }
  void TearDown() override { platTextDeleteFont(font); }
  // Clears the surface and draws the button at rest unless an item with other states is given. The
  // pointer returned is the fixture's one surface, so read the result before the next call draws
  // over it.
  CDlgDC* draw(CBmpButton& b, DlgDrawItem item = {}) {
    dc.FillPixel({0, 0, 60, 20}, 0);
    item.dc = &dc;
    item.rect = b.rect;
    b.DrawItem(item);
    return &dc;
  }
  PlatFont* font = nullptr;
  CBmpButton button;
  CDlgDC dc{60, 20};
};

TEST_F(BmpButtonTest, NoTextIsDrawnForAnEmptyTextOrOneBeginningWithAnUnderscore) {
  button.up.image = dlgSolid(60, 20, 0x1111);
  const struct {
    const char* text;
    bool drawn;
  } cases[] = {{"", false}, {"_x", false}, {"_", false}, {"Go", true}, {"&Play", true}};
  for (const auto& c : cases) {
    button.text = c.text;
    // The up image covers all 1200 pixels, so fewer pixels of its colour mean that text was drawn
    // over it.
    EXPECT_EQ(dlgCount(*draw(button), 0x1111) < 60 * 20, c.drawn) << '"' << c.text << '"';
  }
}

struct StateCase {
  // The first three are the states of the item drawn, the next three tell which images the button
  // has. Each image has its own colour, so the last field names the one that must appear.
  bool selected, focus, disabled;
  bool have_down, have_focus, have_disabled;
  uint16_t shown;
};

class BmpButtonStates : public BmpButtonTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(BmpButtonStates, DrawItemFallsBackInItsOrder) {
  const StateCase& c = GetParam();
  // Without text the pixel at the centre shows the image itself.
  button.text.clear();
  button.up.image = dlgSolid(60, 20, 0x1000);
  if (c.have_down) button.down.image = dlgSolid(60, 20, 0x2000);
  if (c.have_focus) button.focused.image = dlgSolid(60, 20, 0x3000);
  if (c.have_disabled) button.disabled.image = dlgSolid(60, 20, 0x4000);
  DlgDrawItem item;
  item.selected = c.selected, item.focus = c.focus, item.disabled = c.disabled;
  EXPECT_EQ(*draw(button, item)->Pixel(30, 10), c.shown);
}

// A pressed button shows its down image even when it is focused and disabled as well. Without that
// image it shows the focus image if it has the focus, and the up image if not. A focused, disabled
// button without a focus image shows the disabled one, and a state with no image of its own ends
// at the up image.
INSTANTIATE_TEST_SUITE_P(Order, BmpButtonStates,
                         ::testing::Values(StateCase{false, false, false, true, true, true, 0x1000},
                                           StateCase{true, true, true, true, true, true, 0x2000},
                                           StateCase{true, true, false, false, true, true, 0x3000},
                                           StateCase{true, false, false, false, true, true, 0x1000},
                                           StateCase{false, true, true, true, false, true, 0x4000},
                                           StateCase{false, false, true, true, true, false, 0x1000},
                                           StateCase{false, true, false, true, false, false, 0x1000}));

TEST_F(BmpButtonTest, ACheckedBoxDrawsItsDownImageInTheSelectedColour) {
  CBmpCheckbox box;
  box.font = font;
  box.rect = {0, 0, 60, 20};
  box.owner_drawn = true;
  box.text = "Melt";
  box.up.image = dlgSolid(60, 20, 0x1000);
  box.down.image = dlgSolid(60, 20, 0x2000);
  box.text_color = 0xFF0000;
  box.SetSelColor(0x00FFFF);
  for (bool checked : {false, true}) {
    box.SetChecked(checked);
    CDlgDC* out = draw(box);
    EXPECT_EQ(*out->Pixel(0, 0), checked ? 0x2000 : 0x1000) << checked;
    // DlgPixel turns the colour into the surface's 16-bit form, so that it can be compared with
    // the pixels drawn.
    EXPECT_EQ(dlgCount(*out, DlgPixel(0x00FFFF)) > 0, checked) << checked;
    EXPECT_EQ(dlgCount(*out, DlgPixel(0xFF0000)) > 0, !checked) << checked;
  }
}

TEST_F(BmpButtonTest, ThePressedTextMovesByTheShift) {
  // Both states use the same image, so the first column that differs from its colour is the text's
  // left edge. If no text were drawn both searches would give -1, and the check for a shift of 5
  // would not hold.
  button.up.image = button.down.image = dlgSolid(60, 20, 0x1000);
  button.text = "I";
  button.shift_x = 5, button.shift_y = 0;
  auto leftmost = [&](CDlgDC* out) {
    for (int x = 0; x < 60; ++x)
      for (int y = 0; y < 20; ++y)
        if (*out->Pixel(x, y) != 0x1000) return x;
    return -1;
  };
  const int rest = leftmost(draw(button));
  DlgDrawItem pressed;
  pressed.selected = true;
  EXPECT_EQ(leftmost(draw(button, pressed)), rest + 5);
}

// ---- Lists ----

TEST_F(DialogTest, AComboBoxKeepsItsSelectionsDataOnceTheWindowIsGone) {
  CDlgCmn d;
  d.window = {0, 0, 300, 200};
  // The dialog takes ownership of the control, and the pointer stays good for as long as d lives.
  auto* combo = static_cast<CItemDataComboBox*>(d.AddControl(std::make_unique<CItemDataComboBox>()));
  combo->kind = DlgKind::ComboBox;
  combo->rect = {10, 10, 150, 30};
  combo->AddString("Carrier", 11);
  combo->AddString("Runway", 22);
  combo->AddString("Tower", 33);
  PlatMessage m;
  m.window = platMainWindow();
  auto press = [&](int x, int y) {
    m.lparam = dlgPos(d.ClientLeft() + x, d.ClientTop() + y);
    m.message = PLAT_WM_MOUSEDOWN;
    d.HandleMessage(m);
    m.message = PLAT_WM_MOUSEUP;
    d.HandleMessage(m);
  };
  press(20, 20);
  ASSERT_TRUE(combo->open);
  const DlgRect list = combo->ListRect();
  // The middle of the second row: 2 pixels into the list, one whole row down, then half a row.
  press(20, list.top + 2 + combo->RowHeight() + combo->RowHeight() / 2);  // the second row
  EXPECT_FALSE(combo->open);
  EXPECT_EQ(combo->GetCurSel(), 1);
  d.OnDestroy();
  EXPECT_TRUE(combo->kept);
  EXPECT_EQ(combo->kept_data, 22u);
  // There are three rows, so 7 is no selection, and the second OnDestroy must drop the value 22
  // kept by the first.
  combo->SetCurSel(7);
  d.OnDestroy();
  EXPECT_FALSE(combo->kept) << "no selection keeps nothing";
}

// ---- The start-up state ----

TEST_F(DialogTest, TheStartUpStateBuildsTheFrontEndAndGoesOnToInstantAction) {
  CStartupState state;
  EXPECT_EQ(state.Enter(), 1);
  EXPECT_EQ(state.painting, 0);
  EXPECT_EQ(state.background, nullptr) << "the picture is released once shown";
  EXPECT_NE(g_main_menu_state.screens[0], nullptr) << "the front-end screens are built";
  // Set to a value that Tick does not leave, so that the 1 checked below must have come from Tick.
  g_instant_action_mode = -1;
  EXPECT_EQ(state.Tick(), 0);
  EXPECT_EQ(g_instant_action_mode, 1);
  // Enter built the front-end screens into globals, so they are torn down here and do not reach
  // later tests.
  DestroyFrontEndScreens();
}

// ---- Templates ----

TEST(DialogTemplate, TheDemoTemplatesRead) {
  const std::string saved = platWorkingDir();
  ASSERT_EQ(platSetWorkingDir(KELVO_RUN_DIR), 0);
  DlgTemplate about, name;
  // EXPECT and not ASSERT, so that a failed load still goes on to the line that restores the
  // working directory.
  EXPECT_TRUE(DlgTemplateLoad(103, &about));
  EXPECT_TRUE(DlgTemplateLoad(102, &name));
  platSetWorkingDir(saved.c_str());
  EXPECT_EQ(about.caption, "About Vantir II: Ember Gate");
  std::vector<int> ids;
  for (const DlgControlTemplate& c : name.controls) ids.push_back(c.id);
  // These ids must be present in the name dialog's template; other controls may stand beside them.
  for (int id : {1, 2, 40115, 40116, 40117, 40118}) EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
}

TEST(DialogTemplate, ABadTemplateIsRefusedWithItsReason) {
  // The id -1 appears twice here and is accepted, while the id 7 given twice further down is
  // refused.
  const std::string good_controls = "CONTROLS { { 1 DEFPUSHBUTTON \"&OK\" { 1 2 30 20 } } { -1 LTEXT \"a\" { 0 0 5 5 } } "
                                    "{ -1 LTEXT \"b\" { 0 0 5 5 } } }";
  const struct {
    std::string text;
    const char* reason;  // null: it reads
  } cases[] = {
      {"{ ID 5 SIZE { 100 50 } " + good_controls + " }", nullptr},
      {"{ SIZE { 100 50 } " + good_controls + " }", "ID"},
      {"{ ID 5 SIZE { 100 } " + good_controls + " }", "SIZE"},
      {"{ ID 5 SIZE { 100 5000 } " + good_controls + " }", "SIZE"},
      {"{ ID 5 SIZE { 100 50 } }", "CONTROLS"},
      {"{ ID 5 SIZE { 100 50 } CONTROLS { { 1 BUTTONISH \"x\" { 0 0 1 1 } } } }", "unknown control kind"},
      {"{ ID 5 SIZE { 100 50 } CONTROLS { { 1 LTEXT \"x\" { 0 0 1 } } } }", "rectangle"},
      {"{ ID 5 SIZE { 100 50 } CONTROLS { { 1 LTEXT \"x\" { 0 0 1 -4 } } } }", "out of range"},
      {"{ ID 5 SIZE { 100 50 } CONTROLS { { 7 LTEXT \"x\" { 0 0 1 1 } } { 7 LTEXT \"y\" { 0 0 1 1 } } } }", "twice"},
      {"{ ID 5 SIZE { 100 50 } FONT { \"Arial\" 0 } " + good_controls + " }", "FONT"},
      {"{ ID 5 SIZE { 100 50 } CONTROLS { { 1 LTEXT 12 { 0 0 1 1 } } } }", "text"},
  };
  for (const auto& c : cases) {
    std::string error;
    QRdrNode* root = qrdCompileTree(c.text, "template.qrd", &error);
    ASSERT_NE(root, nullptr) << error;
    DlgTemplate t;
    // A marker: if the read is refused it must still be 99, which shows that the template was not
    // partly filled in.
    t.id = 99;
    const int ok = DlgTemplateRead(root, &t, &error);
    qRdrFree(root);
    EXPECT_EQ(ok, c.reason ? 0 : 1) << c.text;
    if (c.reason) {
      // The reason is looked for inside the message, so the rest of the wording may change.
      EXPECT_NE(error.find(c.reason), std::string::npos) << error;
      EXPECT_EQ(t.id, 99) << "a refused template changes nothing";
    }
  }
}

}  // namespace
