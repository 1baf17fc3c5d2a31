// The interpreter console driven by scripted keys: typed lines run and
// print into the text box, the prompt cannot be edited away, recall, the
// typing sound, opening and closing, and what it draws over a frame.
#include <string>

#include "engine/qInput/input_fixture.h"
#include "engine/qSound/sound_fixture.h"
#include "platform/plat_ddraw.h"
#include "qClass/kwNode.h"
#include "qInterp/CQInterp.h"
#include "qInterp/CQInterpConsole.h"
#include "qRender/qRender.h"
#include "qTwoD/CTwoDEffectLayer.h"
#include "test_golden.h"

namespace {

// The arrow and Delete codes are extended keys: the plain scan code plus 128, so Delete is 83 +
// 128 = 211.
constexpr int kReturn = 28, kEscape = 1, kBackspace = 14, kDelete = 211, kLeft = 203, kRight = 205, kUp = 200;
constexpr int kBackslash = 43;

// Scan code and Shift of each character the console's keys can type.
struct Stroke {
  int code;
  bool shift;
};
// Letters and digits are found by position, since neighbouring keys of a row have consecutive scan
// codes. 'W' is lowered to 'w', found in row 1 at index 1, and becomes code 16 + 1 = 17 with
// Shift.
Stroke strokeFor(char c) {
  static const char* const kRows[] = {"1234567890-=", "qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static const int kStarts[] = {2, 16, 30, 44};
  bool shift = c >= 'A' && c <= 'Z';
  char lower = shift ? static_cast<char>(c - 'A' + 'a') : c;
  if (c == ' ') return {57, false};
  if (c == '.') return {52, false};
  if (c == '/') return {53, false};
  if (c == '?') return {53, true};
  // Shifted symbols are not in the rows, so each names its base key: '_' is the '-' key, row 0
  // index 10, 2 + 10 = 12, and '+' is the '=' key after it.
  if (c == '_') return {12, true};
  if (c == '+') return {13, true};
  for (int r = 0; r < 4; ++r)
    for (int i = 0; kRows[r][i]; ++i)
      if (kRows[r][i] == lower) return {kStarts[r] + i, shift};
  // ADD_FAILURE marks the test failed but does not leave the function, so a stroke still has to be
  // returned.
  ADD_FAILURE() << "no key types '" << c << "'";
  return {0, false};
}

class ConsoleTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    platDIScriptReset();
    platRegSetRoot(dir().c_str());
    // Only the address of machine_ is handed over, so TearDown takes it back before the fixture
    // and its members are destroyed.
    platSysSetSource(&machine_);
    qAppInitSettings("Quellmarch", "VantirEmberGateDemo", "0.169");
    qInCreateCommandMap(600);
    window = platWindowCreate("console", 640, 480, platDefWindowProc, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(qInInit(window, nullptr), 0);
  }
  void TearDown() override {
    // The console goes first, while the input system and the command map it gives back still
    // exist. On a test that already closed it, the reset does nothing.
    console.reset();
    qInShutdown();
    qInDestroyCommandMap();
    platDIScriptReset();
    platWindowDestroy(window);
    platShutdown();
    platSysSetSource(nullptr);
    platRegSetRoot(nullptr);
    SoundTest::TearDown();
  }

  void open() { console = std::make_unique<CQInterpConsole>(&interp); }

  // One key at a time, each dispatched before the next.
  static void press(int code, bool shift = false) {
    // Shift goes down before the key and up after it, so the key's own events arrive while Shift
    // is held. One poll then dispatches the whole group.
    if (shift) platDIScriptKey(intest::kLShift, true);
    platDIScriptKey(code, true);
    platDIScriptKey(code, false);
    if (shift) platDIScriptKey(intest::kLShift, false);
    qInKbdPollDispatch();
  }
  static void type(const std::string& text) {
    for (char c : text) {
      Stroke s = strokeFor(c);
      press(s.code, s.shift);
    }
  }

  std::string line(int i) { return console->GetLine(i)->Text(); }
  std::string current() { return console->GetCurrentText(); }
  std::string edited() { return console->Editor()->GetText(); }
  int cursor() { return console->Editor()->GetCursor(); }

  intest::QuietMachine machine_;
  PlatWindow* window = nullptr;
  CQInterp interp{"none.qbd", "."};
  // Declared after interp so that it is destroyed before it: the console holds a pointer to the
  // interpreter and detaches from it on closing.
  std::unique_ptr<CQInterpConsole> console;
};

TEST_F(ConsoleTest, ATypedLineRunsAndItsOutputLandsInTheTextBoxUnderANewPrompt) {
  open();
  EXPECT_EQ(line(0), "Kelvo Interpreter");
  EXPECT_EQ(current(), "> ");
  type("who");
  EXPECT_EQ(current(), "> who");
  press(kReturn);
  EXPECT_EQ(line(1), "> who");
  EXPECT_EQ(line(2), "0 Macros");
  EXPECT_EQ(line(3), "0 Variables");
  EXPECT_EQ(line(4), "> ");
  EXPECT_EQ(console->GetCurrentLine(), 4);
  EXPECT_EQ(edited(), "> ");
  EXPECT_EQ(cursor(), 2);

  // Shifted keys type their characters; a full box scrolls up by one.
  for (int i = 0; i < 30; ++i) {
    type("set A_" + std::to_string(i % 10) + " X");
    press(kReturn);
  }
  EXPECT_EQ(console->GetCurrentLine(), QINTERP_CONSOLE_LINES - 1);
  EXPECT_EQ(line(QINTERP_CONSOLE_LINES - 2), "> set A_9 X");
  EXPECT_EQ(current(), "> ");
  EXPECT_EQ(std::string(interp.FindMacro("A_9")), "X");
}

TEST_F(ConsoleTest, ReturnOnAnEmptyPromptOnlyOpensANewOne) {
  open();
  press(kReturn);
  EXPECT_EQ(line(1), "> ");
  EXPECT_EQ(line(2), "> ");
  EXPECT_EQ(console->GetCurrentLine(), 2);
  EXPECT_EQ(std::string(console->Recall()), "> ");
}

TEST_F(ConsoleTest, BackspaceAndCursorLeftStopAtThePrompt) {
  open();
  for (int i = 0; i < 3; ++i) press(kBackspace);
  EXPECT_EQ(current(), "> ");
  type("ab");
  // Two steps bring the cursor from 4 to 2, right behind the prompt; the other three must change
  // nothing.
  for (int i = 0; i < 5; ++i) press(kLeft);
  EXPECT_EQ(cursor(), 2);
  press(kBackspace);
  EXPECT_EQ(current(), "> ab");
  press(kDelete);  // the editor's own delete at the cursor
  EXPECT_EQ(current(), "> b");
  // The cursor moves from 2 to 3, past the b, so the first backspace removes it and the second
  // meets the prompt.
  press(kRight);
  press(kBackspace);
  press(kBackspace);
  EXPECT_EQ(current(), "> ");
  EXPECT_EQ(cursor(), 2);
  type("xy");
  // Escape drops the typed text but keeps the same line: the current line is still 1, with no new
  // prompt below.
  press(kEscape);
  EXPECT_EQ(current(), "> ");
  EXPECT_EQ(edited(), "> ");
  EXPECT_EQ(console->GetCurrentLine(), 1);
}

TEST_F(ConsoleTest, CursorUpBringsBackTheLastLineReadyToEditAndRun) {
  open();
  type("set k 1");
  press(kReturn);
  press(kUp);
  EXPECT_EQ(current(), "> set k 1");
  // The cursor lands at the end of the recalled text, prompt included: 2 for "> " plus 7 for "set
  // k 1".
  EXPECT_EQ(cursor(), 9);
  press(kBackspace);
  type("2");
  press(kReturn);
  EXPECT_EQ(std::string(interp.FindMacro("k")), "2");
  EXPECT_EQ(std::string(console->Recall()), "> set k 2");
}

class ClosingConsole : public CQInterpConsole {
 public:
  using CQInterpConsole::CQInterpConsole;
  // Counts instead of closing, so the test can see that the key reaches the virtual method and
  // that the console stays usable.
  void Close() override { ++closes; }
  int closes = 0;
};

TEST_F(ConsoleTest, ShiftWithBackslashOnlyCallsTheCloseASubclassMayOverride) {
  open();
  type("ab");
  press(kBackslash, true);
  EXPECT_EQ(current(), "> ab");
  EXPECT_EQ(cursor(), 4);
  press(kBackslash);
  EXPECT_EQ(current(), "> ab\\");
  // The first console hands the keyboard back before the second takes it. The second is a local,
  // so it is gone before TearDown shuts the input down.
  console.reset();

  ClosingConsole closing(&interp);
  press(kBackslash, true);
  EXPECT_EQ(closing.closes, 1);
  EXPECT_EQ(std::string(closing.GetCurrentText()), "> ");
}

TEST_F(ConsoleTest, TheTypingSoundPlaysForEachKeyAndItsAbsenceOnlySilencesThem) {
  // Without the sound loaded the keys still type.
  open();
  type("ab");
  EXPECT_EQ(current(), "> ab");
  console.reset();

  std::vector<float> samples(2000, 0.5f);
  writeLoose("ricochet.wav", wavEncode(kWavMedium, samples));
  start("FLYING { { snd_ricochet1 \"ricochet.wav\" } }");
  ASSERT_EQ(qSndLoadSet("FLYING"), 1);
  open();
  mix(64);
  type("a");
  EXPECT_EQ(current(), "> a");
  int peak = 0;
  for (int16_t s : mix(256)) peak = std::max(peak, std::abs(static_cast<int>(s)));
  // Half amplitude, played at a fifth of the volume.
  EXPECT_GT(peak, 300);
  // A sample of 0.5 is about 16383 in 16 bits, so a fifth of it is 3276. The lower bound proves
  // that something played, the upper one that it was turned down.
  EXPECT_LT(peak, 16383 / 5);
}

TEST_F(ConsoleTest, OpeningTakesTheKeyboardAndOutputAndClosingGivesThemBack) {
  CQCommandMap* game = qInGetCommandMap();
  // The game's command sits on the A key, which the console binds as well. The same press
  // therefore shows which of the two maps is current.
  qInSetCommand(5, "fire", intest::kA, 0, 0, 0);
  int fired = 0;
  static int* s_fired = &fired;
  qInSetCommandCallback(5, [](int) { ++*s_fired; });

  open();
  CQCommandMap* mine = qInGetCommandMap();
  EXPECT_NE(mine, game);
  EXPECT_EQ(console->CommandMap(), mine);
  EXPECT_EQ(interp.print_callback, &CQInterpConsole::Print);
  EXPECT_EQ(interp.console_attached, 1);
  EXPECT_EQ(CQInterpConsole::Current(), console.get());
  CTwoDEffectLayer* layer = qTwoDGetEffectLayer();
  EXPECT_EQ(layer->last, console.get());
  // The addresses are compared, not the values: the layer refers to the console's own rectangle,
  // which is why closing must clear the entry.
  ASSERT_EQ(layer->GetEffectRect(0), &console->ScreenRect());
  const QVidRect& r = console->ScreenRect();
  // The 320 pixels from 160 to 480 are centred across the 640 wide window. The height is not fixed
  // but follows the console's total.
  EXPECT_EQ(r.left, 160);
  EXPECT_EQ(r.top, 100);
  EXPECT_EQ(r.right, 480);
  EXPECT_EQ(r.bottom, 100 + console->GetTotalHeight());
  for (int c = 1; c <= QINTERP_CONSOLE_COMMANDS; ++c) {
    char name[kQInNameSize];
    qInGetCommandName(c, name, sizeof name);
    ASSERT_EQ(std::string(name), "interp") << c;
  }
  EXPECT_EQ(qInGetKey1(1), intest::kA);
  EXPECT_EQ(qInGetKey1(88), QIN_SHIFT | kBackslash);
  press(intest::kA);
  EXPECT_EQ(fired, 0);

  console.reset();
  EXPECT_EQ(qInGetCommandMap(), game);
  EXPECT_EQ(interp.print_callback, nullptr);
  EXPECT_EQ(interp.console_attached, 0);
  EXPECT_EQ(CQInterpConsole::Current(), nullptr);
  EXPECT_EQ(layer->GetEffectRect(0), nullptr);
  EXPECT_FALSE(layer->FindPrev(nullptr, nullptr));
  for (CTwoDElement* e = layer->first; e; e = e->next) EXPECT_NE(e->parent, nullptr);
  press(intest::kA);
  EXPECT_EQ(fired, 1);
  interp.ExecuteLine("who");  // prints nowhere, and nothing breaks
}

// A host whose "exit" closes the console it was typed into, as the game's
// does, and passes the line on.
class ExitInterp : public CQInterp {
 public:
  ExitInterp() : CQInterp("none.qbd", ".") {}
  int HandleCommand(const char* keyword) override {
    // The reset destroys the console while its own key handler is still waiting for this line to
    // finish. Once the line returns, that handler must not touch the console's members again.
    if (std::string(keyword) == "exit" && console) console->reset();
    return CQInterp::HandleCommand(keyword);
  }
  std::unique_ptr<CQInterpConsole>* console = nullptr;
};

TEST_F(ConsoleTest, ALineThatClosesTheConsoleLeavesNothingOfItBehind) {
  CQCommandMap* game = qInGetCommandMap();
  ExitInterp host;
  host.console = &console;
  console = std::make_unique<CQInterpConsole>(&host);
  type("exit");
  press(kReturn);
  EXPECT_EQ(console, nullptr);
  EXPECT_EQ(CQInterpConsole::Current(), nullptr);
  EXPECT_EQ(qInGetCommandMap(), game);
  EXPECT_EQ(host.print_callback, nullptr);
  // These keys come after the console is gone; they would reach freed memory if a binding or
  // callback of it had survived.
  type("who");
  press(kReturn);
}

TEST_F(ConsoleTest, TypedAndPrintedLinesStopAtTheEditorsCapacity) {
  open();
  type(std::string(300, 'q'));
  // The size counts the terminating zero, and the prompt takes two of the characters left, so the
  // typed text gets the size minus 3.
  EXPECT_EQ(edited().size(), QINTERP_CONSOLE_EDIT_SIZE - 1u);
  EXPECT_EQ(current().size(), QINTERP_CONSOLE_EDIT_SIZE - 1u);
  press(kReturn);
  EXPECT_EQ(std::string(console->Recall()).size(), QINTERP_CONSOLE_EDIT_SIZE - 1u);
  EXPECT_EQ(line(1).size(), QINTERP_CONSOLE_EDIT_SIZE - 1u);
  // This print comes from outside any typed line. It still lands above the prompt, which moves
  // down and stays empty.
  interp.Printf("%s\n", std::string(1000, 'z').c_str());
  EXPECT_EQ(line(3).size(), QINTERP_CONSOLE_EDIT_SIZE - 1u);
  EXPECT_EQ(current(), "> ");
  press(kUp);
  EXPECT_EQ(current().size(), QINTERP_CONSOLE_EDIT_SIZE - 1u);
  EXPECT_EQ(cursor(), QINTERP_CONSOLE_EDIT_SIZE - 1);
}

TEST_F(ConsoleTest, ATypedEngineKeywordRunsAndItsOutputLandsInTheTextBox) {
  // Drops any node array left from before, so that the new size applies and exactly the three
  // nodes made here are in use.
  kwNodeArrayShutdown();
  kwSetNodeArraySize(64);
  ASSERT_EQ(kwNodeArrayInit(), 0);
  for (int i = 0; i < 3; ++i) ASSERT_NE(kwNodeNew(), nullptr);
  open();
  type("CountUsedNodes");
  press(kReturn);
  EXPECT_EQ(line(1), "> CountUsedNodes");
  EXPECT_EQ(line(2), "# of nodes in used list = 3");
  EXPECT_EQ(line(3), "> ");
  EXPECT_EQ(console->GetCurrentLine(), 3);
  console.reset();
  kwNodeArrayShutdown();
}

// The console over a frame cleared to black, in the headless 640 x 480 mode.
class ConsoleImageTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    platDDResetConfig();
    platDDSetConfig(platDDDefaultConfig());
    // Captures and discards what the video setup prints, to keep it out of the test's output.
    testing::internal::CaptureStdout();
    qVidInitState();
    testing::internal::GetCapturedStdout();
    qRndrInit();
    ASSERT_EQ(qVidOpen(window, 0, 1, QVID_640x480x16), 0);
    qRndrSetupAfterOpen();
  }
  void TearDown() override {
    // Closes the console while the video mode is still open; the base TearDown then finds it empty
    // and destroys the window only after qVidClose.
    console.reset();
    qVidClose();
    platDDResetConfig();
    ConsoleTest::TearDown();
  }
};

TEST_F(ConsoleImageTest, TheConsoleDrawsItsLinesInGreenInsideItsRectangleOnly) {
  open();
  type("who");
  press(kReturn);
  type("CountUsedNodes");
  ASSERT_EQ(qVidClearBack(nullptr), 0);
  ASSERT_EQ(qVidLockBack(), 0);
  const QVidBuffer* back = qVidGetBuffer(QVID_BUFFER_BACK);
  // The clip rectangle is the whole back buffer, so a pixel drawn outside the console's rectangle
  // shows up instead of being clipped away.
  QVidRect whole{0, 0, back->width, back->height};
  qRndrSetTarget(back->pixels, &whole, 16, back->pitch);
  console->Render();
  auto at = [&](int x, int y) {
    // The pitch is in bytes, so the row is found through a byte pointer and only then indexed in
    // 16-bit pixels.
    return reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(back->pixels) + y * back->pitch)[x];
  };
  const QVidRect& r = console->ScreenRect();
  int green = 0;
  for (int y = 0; y < back->height; ++y) {
    for (int x = 0; x < back->width; ++x) {
      uint16_t p = at(x, y);
      bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
      if (!inside) {
        ASSERT_EQ(p, 0) << x << "," << y;
      }
      if (p) {
        ASSERT_EQ(p, qVidPackColor(0, 255, 0)) << x << "," << y;
      }
      green += p != 0;
    }
  }
  // The checks above would also pass on an empty frame; this one demands that text was really
  // drawn.
  EXPECT_GT(green, 200);
  // Five lines hold text: the title, the typed who, its two output lines and the line being typed.
  // The sixth row covers the space just below them.
  int rows = 6 * console->GetHeight();
  goldenExpect(std::string(KELVO_GOLDEN_DIR) + "/console.txt",
               goldenDump(QINTERP_CONSOLE_WIDTH, rows, [&](int x, int y) { return at(r.left + x, r.top + y); }));
  qVidUnlockBack();
}

}  // namespace
