// The briefing screen's script on a clock the test turns: the typed text and
// its beeps, the key waits, the sounds, the gauge's frames and fill.
#include <gtest/gtest.h>

#include <string>

#include "engine/qTwoD/screen_fixture.h"
#include "game/frontend/Briefing.h"

namespace {

// The gauge's twelve animation frames and its bar, beside the fixture's images.
class BriefingTest : public ScreenFixture {
 protected:
  // Writes the images as a library in the test's own directory and opens it under the file's base
  // name, "brftest". The two counters are static and outlive a test, so they are reset here.
  void SetUp() override {
    ScreenFixture::SetUp();
    QimgLibrary library;
    auto add = [&](const std::string& name, int w, int h) {
      QimgBlock b;
      b.flags = QIMG_FLAG_16BIT;
      b.width = static_cast<int16_t>(w);
      b.height = static_cast<int16_t>(h);
      b.pixels.assign(static_cast<size_t>(w) * h, 0x1234);
      library.entries.push_back({name, qimgBlockBytes(b), -1});
    };
    // Two more frames than the gauge takes, so that its limit of ten shows.
    for (int i = 1; i <= 12; ++i) add("spin" + std::to_string(i), 8, 8);
    add("bar", 100, 10);
    add("frame", 220, 120);
    ASSERT_TRUE(testWriteFile((dir_.path() / "brftest.qbd").string(), qimgLibraryBytes(library)));
    qImgAddImageLibrary("brftest", 0, 0);
    keys_at = -1;
    steps = 0;
  }
  // Wraps the given section in mission C1M1. The key source captures nothing and reads the static
  // counters at each call, so a test may set keys_at after building. Key 57 comes only on the
  // frame where steps equals keys_at; at -1 it never comes, since steps is never negative.
  std::unique_ptr<CBriefingScreen> build(const std::string& section) {
    auto s = std::make_unique<CBriefingScreen>(tree("{ C1M1 { " + section + " } }"), "C1M1", 5);
    s->next_key = [](int) { return steps == keys_at ? 57 : 0; };
    return s;
  }
  // Frames of dt until the script has ended, at most `limit`; the count.
  static int runScript(CBriefingScreen& s, float dt, int limit = 2000) {
    // The end is checked after the update, so the count includes the frame that ended the script.
    // -1 means it was still busy after the last allowed frame.
    s.StartScript(0);
    for (steps = 1; steps <= limit; ++steps) {
      frame(s, dt);
      if (!s.script_busy) return steps;
    }
    return -1;
  }
  // The back buffer has to stay locked, and set as the target, for as long as Update draws.
  static void frame(CBriefingScreen& s, float dt) {
    qVidLockBack();
    target();
    s.Update(dt);
    qVidUnlockBack();
  }
  static inline int keys_at = -1;
  static inline int steps = 0;
};

TEST_F(BriefingTest, ATickerOfNCharactersTakesNPlusOneStepsAndBeepsAsOftenTildeAndCaretBreakAndTab) {
  // Eight characters and one closing step make nine frames at one step a frame. The "%s" must come
  // through as plain text.
  auto s = build("SCRIPT { { OFFSET 10 10 } { TICKERTEXT \"ab~c^d%s\" 0.05 0 0 } }");
  EXPECT_EQ(runScript(*s, 0.05f), 9);
  EXPECT_EQ(s->beeps, 9);
  EXPECT_STREQ(s->message.Text(), "ab\nc\td%s");
  EXPECT_EQ(s->message.x, 10);
  // Half the delay a frame: two frames a character.
  auto slow = build("SCRIPT { { TICKERTEXT \"xyz\" 0.1 0 0 } }");
  // Three characters and the closing step are four steps of two frames each.
  EXPECT_EQ(runScript(*slow, 0.05f), 8);
  EXPECT_EQ(slow->beeps, 4);
}

TEST_F(BriefingTest, AFullTextTakesNoMoreCharactersButTheTickerStillRunsToItsEnd) {
  const std::string full(300, 'x');  // cut to 255 as it is read
  auto s = build("SCRIPT { { TICKERTEXT \"" + full + "\" 0.01 0 0 } { TICKERTEXT \"abc\" 0.01 0 0 } }");
  // The first ticker takes 255 + 1 steps. The second still takes 3 + 1, although the full text has
  // no room for its characters.
  EXPECT_EQ(runScript(*s, 0.01f), 256 + 4);
  EXPECT_EQ(std::string(s->message.Text()), std::string(255, 'x'));
  auto cleared = build("SCRIPT { { TICKERTEXT \"ab\" 0.01 0 0 } { CLEARTEXT } { TICKERTEXT \"c\" 0.01 0 0 } }");
  runScript(*cleared, 0.01f);
  EXPECT_STREQ(cleared->message.Text(), "c");
}

struct BriefingKeyCase {
  const char* name;
  float seconds;
  int key_at;    // the frame a key comes, -1 none
  int finished;  // the frame the wait ends, -1 not in 400
};
// Lets a failing case print its name instead of its raw bytes.
void PrintTo(const BriefingKeyCase& c, std::ostream* os) { *os << c.name; }

class BriefingKeyWait : public BriefingTest, public ::testing::WithParamInterface<BriefingKeyCase> {};

TEST_P(BriefingKeyWait, EndsAtItsTimeOrAtAKey) {
  const BriefingKeyCase& c = GetParam();
  auto s = build("PRIMITIVES { WAIT { POSITION { 100 100 } } } SCRIPT { { WAITFORKEY \"Press\" 50 60 " +
                 std::to_string(c.seconds) + " } }");
  keys_at = c.key_at;
  // An eighth of a second is exact in binary, so the sum does not drift: five seconds are 40
  // frames, and the wait ends on the 41st. The limit of 400 frames is 50 seconds.
  EXPECT_EQ(runScript(*s, 0.125f, 400), c.finished);
  EXPECT_STREQ(s->prompt.Text(), "Press");
  EXPECT_EQ(s->prompt.x, 50);  // placed without the offset
}

INSTANTIATE_TEST_SUITE_P(Waits, BriefingKeyWait,
                         ::testing::Values(BriefingKeyCase{"KeyOnlyWaitsWithoutEnd", -1, -1, -1},
                                           BriefingKeyCase{"KeyOnlyEndsAtTheKey", -1, 250, 250},
                                           BriefingKeyCase{"FiveSecondsEndBySelf", 5, -1, 41},
                                           BriefingKeyCase{"FiveSecondsEndAtAKey", 5, 7, 7}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BriefingTest, ASecondScriptSoundStopsTheFirst) {
  auto s = build("");
  QSndSound* a = sound();
  QSndSound* b = sound();
  s->PlayScriptSound(a, 1.0f);
  QSndVoice* first = s->script_voice;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(qSndIsPlaying(first), 1);
  s->PlayScriptSound(b, 1.0f);
  EXPECT_EQ(qSndIsPlaying(first), 0);
  EXPECT_EQ(qSndIsPlaying(s->script_voice), 1);
  // The screen goes first, while the sounds its voice plays still exist.
  s.reset();
  qSndDestroy(a);
  qSndDestroy(b);
}

TEST_F(BriefingTest, TheGaugeUsesTenOfTwelveFramesFillsWithTheProgressAndTakesTheLabel) {
  // The bar's place is relative to the bitmap's: 10 + 20 and 400 + 5. The long WAIT keeps the
  // script busy while the frames are drawn.
  auto s = build("TIMER { BITMAP spin BITMAPLOC { 10 400 } GUAGEBITMAP bar GUAGELOC { 20 5 } LABELLOC { 200 0 } }"
                 " SCRIPT { { WAIT 100 } }");
  ASSERT_NE(s->gauge, nullptr);
  EXPECT_EQ(s->gauge->frame_count, 10);
  EXPECT_EQ(s->gauge->gauge.x, 30);
  EXPECT_EQ(s->gauge->gauge.y, 405);
  s->SetProgress(0.5f);
  s->SetLabel("Loaded");
  frame(*s, 0.1f);  // the script has not started: the gauge rests
  EXPECT_EQ(s->gauge->source.right, 100);
  s->StartScript(0);
  frame(*s, 0.1f);
  // Half of the bar's 100 pixels. The progress and label set before the start were kept until now.
  EXPECT_EQ(s->gauge->source.right, 50);
  EXPECT_STREQ(s->gauge->label.Text(), "Loaded");
  EXPECT_EQ(s->StartScript(1), 0);  // a network game starts nothing
}

TEST_F(BriefingTest, AMissingSectionGivesAnEmptyScreenWhoseCallsDoNothing) {
  // The tree holds only C2M3 while the screen asks for C1M1, so there are no commands and no gauge
  // for the label to reach.
  auto s = std::make_unique<CBriefingScreen>(tree("{ C2M3 { SCRIPT { { WAIT 1 } } } }"), "C1M1", 5);
  EXPECT_TRUE(s->commands.empty());
  EXPECT_EQ(s->gauge, nullptr);
  s->SetLabel("x");
  s->StartScript(0);
  frame(*s, 0.1f);
  EXPECT_EQ(s->script_busy, 0);
}

TEST(BriefingMessagesBox, TheLinesMoveUpBeforeTheLastIsReached) {
  CBriefingMessages box;
  for (int i = 1; i <= 7; ++i) box.Printf("line %d", i);
  EXPECT_EQ(box.GetCurrentLine(), 4);
  EXPECT_STREQ(box.GetLine(0)->Text(), "line 4");
  EXPECT_STREQ(box.GetLine(3)->Text(), "line 7");
  EXPECT_STREQ(box.GetLine(4)->Text(), "");
  EXPECT_STREQ(box.GetLine(5)->Text(), "");
}

}  // namespace
