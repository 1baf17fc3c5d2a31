// Events 22-41 run on loaded records: sequence and animation control, loops,
// condition blocks (with the ground below the viewer or a node), the game
// callback, the screen events, messages, weapon impacts and the random table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/qClass/kwModelCalls.h"
#include "engine/qEffect/anim_scene.h"
#include "qClass/kwList.h"
#include "qClass/kwQuery.h"
#include "qUtil/qUtlRandom.h"
#include "qVideo/qVideo.h"

namespace {

using animtest::AnimSceneTest;
using animtest::anims;

// The tests load a small animation file, set the clocks that the runner would set, and pass one
// event at a time to runEvent. They then check its result code and where s.current was left. A
// finished event leaves current on a record that the runner still has to step past, so an expected
// index is one record before the next event to run.
class AnimControlTest : public AnimSceneTest {
 protected:
  // One animation "a" on tank_a with a sequence "s" of these events.
  Animation* loadEvents(const std::string& events, const std::string& extra = "") {
    // extra lands between ROOT and SEQUENCES, so it can add fields of the animation itself, such
    // as TRIGGER. The check is an EXPECT because gtest's ASSERT macros need a function returning
    // void; after a failed load the lookup still runs and callers get its result.
    EXPECT_EQ(load(anims("{ NAME a ROOT tank_a " + extra + " SEQUENCES { { NAME s EVENTS { " + events + " } } } }")),
              0);
    return qEffAnimFind("a");
  }
};

struct Call {
  Animation* animation;
  void* user;
  int value;
};
// File-wide because a plain function has no other place to leave its results; a test must clear it
// before it counts calls.
std::vector<Call> calls;
void recordCall(Animation* a, void* user, int value) { calls.push_back({a, user, value}); }

}  // namespace

TEST_F(AnimControlTest, ALoopOfCountMinusOneRunsForEverAndOneOfTimeZeroFinishesAtOnce) {
  Animation* a = loadEvents("{ loop FLAGS { COUNT } LIMIT -1 }");
  AnimSequence& s = a->sequences[0];
  // 40000 passes go beyond 32767, so a pass counter kept in a signed 16-bit value would overflow
  // inside this loop.
  for (int i = 0; i < 40000; ++i) {
    // Set to a non-zero value on every pass, so that the check for 0 below proves the restart
    // itself cleared the clock.
    s.seq_clock = 0.5f;
    ASSERT_EQ(runEvent(a, s), QEFF_EVENT_RESTARTED) << i;
    ASSERT_EQ(s.current, s.events);
    ASSERT_EQ(s.seq_clock, 0);
  }
  qEffAnimFreeAll();

  // A limit of zero is already reached with no time on the clock, so the very first call finishes.
  a = loadEvents("{ loop FLAGS { TIME } LIMIT 0.0 }");
  EXPECT_EQ(runEvent(a, a->sequences[0]), QEFF_EVENT_DONE);
  qEffAnimFreeAll();

  // A count of 3: two restarts, then on; the next pass loops as often again.
  a = loadEvents("{ loop FLAGS { COUNT } LIMIT 3 }");
  AnimSequence& c = a->sequences[0];
  // The second round proves that finishing resets the counter: restart, restart, done comes twice
  // from the same record.
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(runEvent(a, c), QEFF_EVENT_RESTARTED);
    EXPECT_EQ(runEvent(a, c), QEFF_EVENT_RESTARTED);
    EXPECT_EQ(runEvent(a, c), QEFF_EVENT_DONE);
  }
  qEffAnimFreeAll();

  // A time limit counts the passes' lengths.
  a = loadEvents("{ loop FLAGS { TIME } LIMIT 1.0 }");
  AnimSequence& t = a->sequences[0];
  // The passes add up to 0.4, 0.8 and 1.2 seconds. The first two are below the limit of 1.0 and
  // restart; the third is over it and finishes. The clock is set again before each call, as each
  // pass brings its own length.
  t.seq_clock = 0.4f;
  EXPECT_EQ(runEvent(a, t), QEFF_EVENT_RESTARTED);
  t.seq_clock = 0.4f;
  EXPECT_EQ(runEvent(a, t), QEFF_EVENT_RESTARTED);
  t.seq_clock = 0.4f;
  EXPECT_EQ(runEvent(a, t), QEFF_EVENT_DONE);
}

TEST_F(AnimControlTest, AFailingConditionWithoutAMarkerSkipsToTheEndOfTheSequence) {
  qEffSetDisplayLevel(0);
  Animation* a = loadEvents(
      "{ game_callback VALUE 1 } { if FLAGS { DISPLAY_LEVEL } THRESHOLD 2.0 } { game_callback VALUE 2 }"
      " { game_callback VALUE 3 }");
  AnimSequence& s = a->sequences[0];
  // Starts on the "if" at record 1. Level 0 is below 2.0 and no else or end_if follows, so the
  // search for a marker runs out and current is left on record 3, the last one, not behind it.
  s.current = record(s, 1);
  EXPECT_EQ(runEvent(a, s), QEFF_EVENT_DONE);
  EXPECT_EQ(indexOf(s, s.current), 3);  // the runner steps past the last record
  // Level 2 equals the threshold, which is enough. Current stays on the "if", so the next step
  // enters the branch at record 2.
  qEffSetDisplayLevel(2);
  s.current = record(s, 1);
  EXPECT_EQ(runEvent(a, s), QEFF_EVENT_DONE);
  EXPECT_EQ(indexOf(s, s.current), 1);
}

// The landing record is the marker whose test held, not the branch itself: level 2 lands on the
// else_if at 2, and the runner's step then reaches B at 3.
struct ChainCase {
  int level;
  int lands_on;  // the record the runner steps past
};

class AnimConditionChainTest : public AnimControlTest, public ::testing::WithParamInterface<ChainCase> {};

// 0 if >= 3, 1 A, 2 else if >= 2, 3 B, 4 else if >= 1, 5 C, 6 else, 7 D, 8 end if, 9 E
TEST_P(AnimConditionChainTest, AnElseIfChainRunsTheFirstBranchWhoseTestHolds) {
  Animation* a = loadEvents(
      "{ if FLAGS { DISPLAY_LEVEL } THRESHOLD 3.0 } { game_callback VALUE 1 }"
      " { else_if FLAGS { DISPLAY_LEVEL } THRESHOLD 2.0 } { game_callback VALUE 2 }"
      " { else_if FLAGS { DISPLAY_LEVEL } THRESHOLD 1.0 } { game_callback VALUE 3 }"
      " { else } { game_callback VALUE 4 } { end_if } { game_callback VALUE 5 }");
  AnimSequence& s = a->sequences[0];
  qEffSetDisplayLevel(GetParam().level);
  s.current = s.events;
  // One call settles the whole chain. At level 1 the tests at records 0 and 2 fail, the one at 4
  // holds, and current stops there.
  EXPECT_EQ(runEvent(a, s), QEFF_EVENT_DONE);
  EXPECT_EQ(indexOf(s, s.current), GetParam().lands_on);
  // The branch ends at the next marker, which skips past the end of the block.
  int marker = GetParam().lands_on + 2;
  if (marker < 8) {
    s.current = record(s, marker);
    EXPECT_EQ(runEvent(a, s), QEFF_EVENT_DONE);
    EXPECT_EQ(indexOf(s, s.current), 8);
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, AnimConditionChainTest,
                         ::testing::Values(ChainCase{3, 0}, ChainCase{2, 2}, ChainCase{1, 4}, ChainCase{0, 6}),
                         [](const auto& info) { return "level" + std::to_string(info.param.level); });

struct LevelCase {
  const char* name;
  int level;
  // Kept as text and put into the file as written, so values like 1.4e13 also pass through the
  // file reader.
  const char* threshold;
  bool holds;
};

class AnimDisplayLevelTest : public AnimControlTest, public ::testing::WithParamInterface<LevelCase> {};

// The threshold counts by its whole part, and one no int holds is compared as it is.
TEST_P(AnimDisplayLevelTest, TheDisplayLevelIsAtLeastTheThresholdsWholePart) {
  Animation* a = loadEvents(std::string("{ if FLAGS { DISPLAY_LEVEL } THRESHOLD ") + GetParam().threshold +
                            " } { game_callback VALUE 1 } { end_if }");
  AnimSequence& s = a->sequences[0];
  qEffSetDisplayLevel(GetParam().level);
  EXPECT_EQ(runEvent(a, s), QEFF_EVENT_DONE);
  // A test that holds stays on the "if" at 0; one that fails moves to the end_if at 2.
  EXPECT_EQ(indexOf(s, s.current), GetParam().holds ? 0 : 2);
}

// 1.9 counts as 1, so level 1 holds, and -0.5 counts as 0, so level 0 holds. Converting 1.4e13 to
// int would be undefined in C++, so it is compared as a float: even the largest int level is below
// it, and a level near the smallest is above -1.4e13.
INSTANTIATE_TEST_SUITE_P(Thresholds, AnimDisplayLevelTest,
                         ::testing::Values(LevelCase{"wholePartReached", 1, "1.9", true},
                                           LevelCase{"nextWholeNumber", 1, "2.0", false},
                                           LevelCase{"negativeFraction", 0, "-0.5", true},
                                           LevelCase{"beyondIntAbove", 2147483647, "1.4e13", false},
                                           LevelCase{"beyondIntBelow", -2147483647, "-1.4e13", true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct WildGlowCase {
  const char* name;
  const char* fields;
  int x, y, outer, amplitude;
};

class AnimWildGlowTest : public AnimControlTest, public ::testing::WithParamInterface<WildGlowCase> {};

// Positions and sizes no int holds are held at +-2^30 rather than converted.
TEST_P(AnimWildGlowTest, AGlowBeyondAnyScreenIsHeldToWhatAnIntHolds) {
  Animation* a = loadEvents(std::string("{ glow ") + GetParam().fields + " DURATION 1.0 }");
  AnimSequence& s = a->sequences[0];
  qeff_anim_budget = 2.0f;
  // The clock is past the duration of 1.0, so this single call finishes the event and adds one
  // glow with its final values.
  s.event_clock = 2.0f;
  EXPECT_EQ(runEvent(a, s), QEFF_EVENT_DONE);
  ASSERT_EQ(qTwoDGetEffectLayer()->glow_count, 1);
  const CTwoDGlow& g = latestGlow();
  EXPECT_EQ(g.x, GetParam().x);
  EXPECT_EQ(g.y, GetParam().y);
  EXPECT_EQ(g.outer_radius, GetParam().outer);
  EXPECT_EQ(g.amplitude, GetParam().amplitude);
}

// 2^30 fits an int and, as a power of two, is exact in a float, so the tests can compare for
// equality.
constexpr int kHeld = 1 << 30;
// Without MOVING the first value of a field is used, with it the second is the end value. 3e9 is
// far smaller than 1e12 but still beyond an int, so it is held too. In the last case x comes
// through as 5 beside a held radius: each value is limited on its own.
INSTANTIATE_TEST_SUITE_P(
    Fields, AnimWildGlowTest,
    ::testing::Values(WildGlowCase{"standingFarRight", "SCREEN_X { 1e12 0.0 0.0 }", kHeld, 0, 0, 0},
                      WildGlowCase{"movingFarOff", "FLAGS { MOVING } SCREEN_X { 0.0 -1e12 0.0 } SCREEN_Y { 0.0 3e9 0.0 }",
                                   -kHeld, kHeld, 0, 0},
                      WildGlowCase{"hugeRadius", "FLAGS { MOVING } SCREEN_X { 5.0 5.0 0.0 } RADIUS { 1e12 1e12 0.0 }"
                                                 " AMPLITUDE { -1e12 -1e12 0.0 }",
                                   5, 0, kHeld, -kHeld}),
    [](const auto& info) { return std::string(info.param.name); });

// Both through the runner of a running animation, as a file brings them.
TEST_F(AnimControlTest, AFileOfWildThresholdAndGlowRunsItsFramesThroughTheRunner) {
  qEffSetDisplayLevel(3);
  // Level 3 fails the huge threshold, so the runner must skip the callback and pass the end_if
  // before it gets to the glow.
  Animation* a = loadEvents(
      "{ if FLAGS { DISPLAY_LEVEL } THRESHOLD 1.4e13 } { game_callback VALUE 1 } { end_if }"
      " { glow SCREEN_X { 1e12 1e12 0.0 } SCREEN_Y { -1e12 0.0 0.0 } DURATION 0.5 }");
  ASSERT_NE(a, nullptr);
  _qEffAnimActivate(a, nullptr, 0, 0, 0);
  qutl_frame_time = 0.25f;
  // Four frames of 0.25 make one second, enough to carry the runner through the glow of 0.5. The
  // test moves the clock itself before each frame, and kwListRunFrame then drives the activated
  // animation.
  for (int f = 0; f < 4; ++f) {
    qutl_total_time += qutl_frame_time;
    kwListRunFrame();
  }
  EXPECT_GE(qTwoDGetEffectLayer()->glow_count, 1);
  EXPECT_EQ(latestGlow().x, kHeld);
  EXPECT_EQ(latestGlow().y, -kHeld);
}

TEST_F(AnimControlTest, AStartAnimationEventWithFlag0x10WaitsWhileTheInstanceItStartedRuns) {
  ASSERT_EQ(load(anims("{ NAME parent ROOT tank_a CHILDREN { { NAME slot } } SEQUENCES { { NAME s EVENTS {"
                       "  { start_animation ANIMATION child NODE tank_b FLAGS { WAIT } CHILD slot }"
                       "  { start_animation ANIMATION other NODE tank_b CHILD slot } } } } }"
                       "{ NAME child ROOT tank_b }"
                       "{ NAME other ROOT tank_a END_DELAY -1.0 }")),
            0);
  Animation* parent = qEffAnimFind("parent");
  Animation* child = qEffAnimFind("child");
  ASSERT_EQ(qEffAnimActivate(parent, nullptr, 0, 0, 0), parent);
  AnimSequence& s = parent->sequences[0];
  // The first call starts the child on the record's node and stores it in the parent's slot, then
  // reports CONTINUE because WAIT is set.
  EXPECT_EQ(runEvent(parent, s), QEFF_EVENT_CONTINUE);
  EXPECT_EQ(child->state, QEFF_ANIM_RUNNING);
  EXPECT_EQ(child->root, tank[1]);
  EXPECT_EQ(parent->children[1].instance, child);
  s.run_state = QEFF_SEQ_IN_EVENT;  // as the runner leaves a continuing event
  EXPECT_EQ(runEvent(parent, s), QEFF_EVENT_CONTINUE);
  EXPECT_EQ(child->state, QEFF_ANIM_RUNNING);  // started once
  // Stopping the child is what ends the wait; the next call on the same record reports DONE.
  qEffAnimStop(child, nullptr);
  EXPECT_EQ(runEvent(parent, s), QEFF_EVENT_DONE);

  // Without the flag it completes at once; the finish of the parent leaves
  // a child that does not end with it.
  s.current = record(s, 1);
  // Back to READY so that record 1 counts as a new event and starts its animation, instead of
  // being taken for one already in progress.
  s.run_state = QEFF_SEQ_READY;
  EXPECT_EQ(runEvent(parent, s), QEFF_EVENT_DONE);
  Animation* other = qEffAnimFind("other");
  EXPECT_EQ(other->state, QEFF_ANIM_RUNNING);
  qEffAnimStop(parent, nullptr);
  EXPECT_EQ(other->state, QEFF_ANIM_RUNNING);
  // The slot lets go of the instance although it is still running, so the stopped parent keeps no
  // pointer to it.
  EXPECT_EQ(parent->children[1].instance, nullptr);
}

TEST_F(AnimControlTest, SequenceAndAnimationEventsStartStopEndAndMarkByName) {
  ASSERT_EQ(load(anims("{ NAME a ROOT tank_a SEQUENCES {"
                       "  { NAME s EVENTS { { start_sequence SEQUENCE w } { stop_sequence SEQUENCE r }"
                       "    { start_sequence SEQUENCE r } { end_animation ANIMATION b } { mark_animation ANIMATION b }"
                       "    { mark_animation ANIMATION c } { stop_animation ANIMATION b } { stop_sequence SEQUENCE s }"
                       "    { game_callback VALUE 1 } } }"
                       "  { NAME w WAITING 1 EVENTS { { game_callback VALUE 2 } } }"
                       "  { NAME r EVENTS { { game_callback VALUE 3 } } } } }"
                       "{ NAME b ROOT tank_b END_DELAY -1.0 }"
                       "{ NAME c ROOT tank_a }")),
            0);
  Animation* a = qEffAnimFind("a");
  Animation* b = qEffAnimFind("b");
  Animation* c = qEffAnimFind("c");
  ASSERT_EQ(qEffAnimActivate(a, nullptr, 0, 0, 0), a);
  ASSERT_EQ(qEffAnimActivate(b, nullptr, 0, 0, 0), b);
  AnimSequence* seq = a->sequences;
  EXPECT_EQ(seq[1].run_state, QEFF_SEQ_WAITING);  // as the file gives it, at every start
  // Does the runner's part by hand: runs the record, then moves current on by the int at byte 4,
  // the record's length in bytes.
  auto step = [&] {
    int result = runEvent(a, seq[0]);
    seq[0].current += qEffAnimI32(seq[0].current, 4);
    return result;
  };
  EXPECT_EQ(step(), QEFF_EVENT_DONE);
  // Starting a waiting sequence only makes it READY; its own events have not run yet.
  EXPECT_EQ(seq[1].run_state, QEFF_SEQ_READY);
  step();
  EXPECT_EQ(seq[2].run_state, QEFF_SEQ_FINISHED);
  step();
  EXPECT_EQ(seq[2].run_state, QEFF_SEQ_FINISHED);  // starts only a waiting one
  step();
  EXPECT_EQ(b->state, QEFF_ANIM_ENDED);
  step();
  EXPECT_EQ(b->state, QEFF_ANIM_ENDED_MARKED);
  step();
  // c was never started, but the mark takes hold all the same, and the activation below is refused
  // with a null result.
  EXPECT_EQ(c->state, QEFF_ANIM_ENDED_MARKED);
  EXPECT_EQ(qEffAnimActivate(c, nullptr, 0, 0, 0), nullptr);
  step();
  EXPECT_EQ(b->state, QEFF_ANIM_ENDED_MARKED);  // marked stays
  // Stopping its own sequence: the runner stops a sequence its handler finished.
  EXPECT_EQ(runEvent(a, seq[0]), QEFF_EVENT_DONE);
  EXPECT_EQ(seq[0].run_state, QEFF_SEQ_FINISHED);
  EXPECT_EQ(qEffAnimI32(record(seq[0], 0), 44), 1);  // bound once
}

TEST_F(AnimControlTest, TheGameCallbackEventReachesTheGameWithItsValue) {
  Animation* a = loadEvents("{ game_callback VALUE 914 }");
  int user = 0;
  calls.clear();
  // The user pointer must come back unchanged, so the address of a local serves as a value that
  // nothing else could match.
  qEffAnimSetCallback(a, recordCall, &user);
  EXPECT_EQ(runEvent(a, a->sequences[0]), QEFF_EVENT_DONE);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].animation, a);
  EXPECT_EQ(calls[0].user, &user);
  EXPECT_EQ(calls[0].value, 914);
}

TEST_F(AnimControlTest, AScreenFlashRampsItsColourAndEndsOnItsEndValues) {
  Animation* a = loadEvents(
      "{ screen_flash RED { 1.0 0.2 -1.0 } GREEN { 0.0 0.0 0.0 } BLUE { 2.0 0.0 0.0 } LENGTH { 0.5 0.25 0.0 }"
      "  DURATION 1.0 }");
  AnimSequence& s = a->sequences[0];
  // A colour field holds start, end and change per second. After 0.5 s red is 1.0 - 0.5 = 0.5,
  // packed as 128. Blue stays at 2.0 and is cut to 255, and the amount, with no change per second,
  // is still 0.5.
  qeff_anim_budget = 0.5f;
  s.event_clock = 0.5f;
  EXPECT_EQ(runEvent(a, s), QEFF_EVENT_CONTINUE);
  const CTwoDEffectFlash& flash = qTwoDGetEffectLayer()->flash;
  EXPECT_FALSE(flash.display_flags & QTWOD_HIDDEN);  // for the next layer update
  EXPECT_EQ(flash.colour, qVidPackColor(128, 0, 255));  // blue kept at most 1
  EXPECT_FLOAT_EQ(static_cast<float>(flash.amount), 0.5f);
  // Marks the event as already begun, so the second call goes on with it. The clock holds both
  // frames, 0.5 + 0.75 = 1.25, which is 0.25 beyond the duration.
  s.run_state = QEFF_SEQ_IN_EVENT;
  qeff_anim_budget = 0.75f;
  s.event_clock = 1.25f;
  EXPECT_EQ(runEvent(a, s), QEFF_EVENT_DONE);
  // The end value wins over the ramp: red would have reached 0.0 after one second, but 0.2 is
  // shown, packed as 51.
  EXPECT_EQ(flash.colour, qVidPackColor(51, 0, 0));
  EXPECT_FLOAT_EQ(static_cast<float>(flash.amount), 0.25f);
  EXPECT_FLOAT_EQ(qeff_anim_budget, 0.25f);  // the time beyond the duration goes back
}

TEST_F(AnimControlTest, AGlowOfDurationZeroAddsItsEndGlowWithoutDividingByItsDuration) {
  Vec3 viewer{0, 0, 10};
  qEffSetViewerPosition(&viewer);
  Animation* a = loadEvents(
      "{ glow FLAGS { MOVING RADII_FROM_DISTANCE } SCREEN_X { 10.0 30.0 5.0 } SCREEN_Y { 20.0 40.0 0.0 }"
      "  BASE_RADIUS { 1.0 2.0 } AMPLITUDE { 3.0 4.0 0.0 } WAVELENGTH { 5.5 6.5 0.0 } PHASE { 7.0 8.0 0.0 } }",
      "TRIGGER tank_a");
  AnimSequence& s = a->sequences[0];
  qeff_anim_budget = 0.1f;
  s.event_clock = 0.1f;
  EXPECT_EQ(runEvent(a, s), QEFF_EVENT_DONE);
  uint8_t* r = s.events;
  // Float division by zero raises no error but leaves an infinity or NaN behind, so the stored
  // value itself has to be checked.
  EXPECT_TRUE(std::isfinite(qEffAnimF32(r, 68)));
  EXPECT_EQ(qEffAnimF32(r, 68), 0.0f);
  ASSERT_EQ(qTwoDGetEffectLayer()->glow_count, 1);
  const CTwoDGlow& g = latestGlow();
  // The end value applies although the ramp would give only 10 + 5 * 0.1 = 10.5 at this clock.
  EXPECT_EQ(g.x, 30);
  EXPECT_EQ(g.y, 40);
  EXPECT_EQ(g.inner_radius, 0);
  EXPECT_EQ(g.amplitude, 4);
  // The end wavelength of 6.5 loses its fraction.
  EXPECT_EQ(g.wavelength, 6.0f);
  EXPECT_EQ(g.phase, 8.0f);
}

TEST_F(AnimControlTest, AGlowMovesAlongItsLineUntilItsDurationThenGivesBackTheRest) {
  Animation* a = loadEvents(
      "{ glow FLAGS { MOVING } SCREEN_X { 10.0 30.0 10.0 } SCREEN_Y { 20.0 20.0 0.0 } RADIUS { 4.0 8.0 2.0 }"
      "  DURATION 2.0 }");
  AnimSequence& s = a->sequences[0];
  // One second in, x is 10 + 10 * 1 = 20 and the radius 4 + 2 * 1 = 6. The event is not over, so
  // it uses up the whole budget.
  qeff_anim_budget = 1.0f;
  s.event_clock = 1.0f;
  EXPECT_EQ(runEvent(a, s), QEFF_EVENT_CONTINUE);
  EXPECT_EQ(latestGlow().x, 20);
  EXPECT_EQ(latestGlow().outer_radius, 6);
  EXPECT_EQ(qeff_anim_budget, 0);
  s.run_state = QEFF_SEQ_IN_EVENT;
  // The clock is now 1.0 + 1.5 = 2.5 against a duration of 2.0. The end values are shown and the
  // 0.5 left over stays in the budget for the events that follow.
  qeff_anim_budget = 1.5f;
  s.event_clock = 2.5f;
  EXPECT_EQ(runEvent(a, s), QEFF_EVENT_DONE);
  EXPECT_EQ(latestGlow().x, 30);
  EXPECT_EQ(latestGlow().outer_radius, 8);
  EXPECT_FLOAT_EQ(qeff_anim_budget, 0.5f);
}

TEST_F(AnimControlTest, AMessageShowsItsTextForThreeSeconds) {
  Animation* a = loadEvents("{ message TEXT \"Mission complete\" }");
  EXPECT_EQ(runEvent(a, a->sequences[0]), QEFF_EVENT_DONE);
  const CTwoDText& top = qTwoDGetMessageLines()->lines[0];
  EXPECT_FALSE(top.display_flags & QTWOD_HIDDEN);
  EXPECT_STREQ(top.Text(), "Mission complete");
  EXPECT_EQ(top.display_timer, 3.0f);
}

TEST_F(AnimControlTest, AWeaponNameFillingItsTenBytesIsReadNoFurther) {
  Animation* a = loadEvents("{ weapon_impact WEAPON gun NODE -200 }");
  AnimSequence& s = a->sequences[0];
  // The record's last bytes: a name without its terminator, then the node index.
  std::memset(s.events + 12, 'x', 10);
  EXPECT_EQ(runEvent(a, s), QEFF_EVENT_DONE);
}

TEST_F(AnimControlTest, WorldFogSetsWhatItsFlagsName) {
  Animation* a = loadEvents(
      "{ world_fog FLAGS { STATE RANGE } STATE 1 COLOUR { 0.5 0.5 0.5 } ALTITUDE { 1.0 2.0 } RANGE { 10.0 90.0 } }");
  Node* fogged = world1;
  // Gives the world a colour different from the record's 0.5, so that a colour written without its
  // flag would show.
  kwWorldSetFogColor(fogged, 0.1f, 0.2f, 0.3f);
  EXPECT_EQ(runEvent(a, a->sequences[0]), QEFF_EVENT_DONE);
  int state = 0;
  float n = 0, f = 0, r = 0, g = 0, b = 0;
  kwWorldGetFogState(fogged, &state);
  kwWorldGetFogRange(fogged, &n, &f);
  kwWorldGetFogColor(fogged, &r, &g, &b);
  EXPECT_EQ(state, 1);
  EXPECT_EQ(n, 10.0f);
  EXPECT_EQ(f, 90.0f);
  // Still the colour set above: the record carries COLOUR, but its flags name only STATE and
  // RANGE.
  EXPECT_FLOAT_EQ(r, 0.1f);
}

TEST_F(AnimControlTest, TheRandomTableLiesInZeroToOneAndAFixedSeedRepeatsARun) {
  Animation* a = loadEvents("{ if FLAGS { RANDOM } THRESHOLD 0.5 } { game_callback VALUE 1 } { end_if }");
  AnimSequence& s = a->sequences[0];
  // Current has to go back to the "if" before every draw, since a failed test leaves it on the
  // end_if. Each entry is 0 for held or 2 for failed.
  auto outcomes = [&] {
    std::vector<int> out;
    for (int i = 0; i < 450; ++i) {
      s.current = s.events;
      runEvent(a, s);
      out.push_back(indexOf(s, s.current));
    }
    return out;
  };
  qUtlSRand(1234);
  qEffAnimFillRandom();
  std::vector<int> first = outcomes();
  int taken = 0;
  for (int o : first) taken += o == 0;
  // About half of the 450 draws, some 225, should pass a threshold of 0.5; the bounds are wide
  // enough not to depend on the exact seed.
  EXPECT_GT(taken, 150);
  EXPECT_LT(taken, 300);
  // The same seed followed by a refill must repeat all 450 outcomes in the same order, not just
  // their total.
  qUtlSRand(1234);
  qEffAnimFillRandom();
  EXPECT_EQ(outcomes(), first);
  qUtlSRand(99);
  qEffAnimFillRandom();
  for (int i = 0; i < 200; ++i) {
    float v = qEffAnimRandom();
    // Both ends are allowed, so code that uses the value as an index or divides by it must cope
    // with exactly 0 and exactly 1.
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
  }
}

namespace {

// A ground at height 0 over x and z in -100..100 in world1, which the
// segment query meets where a segment crosses its top.
class AnimGroundTest : public AnimControlTest {
 protected:
  void SetUp() override {
    AnimControlTest::SetUp();
    // Built once and static, so the table outlives every test that installs it. Only the segment
    // query is filled in; the other entries stay zero.
    static const KWModelLibrary ops = [] {
      KWModelLibrary o{};
      o.segment = [](Model3D* m, KWHit* hit, const Vec3* from, const Vec3* to) {
        const float* box = kwtest::fake(m)->box;
        // The box is min x, y, z, then max x, y, z, so entry 4 is the top.
        const float top = box[4];
        // Only a segment that goes down through the top counts; one that starts below it misses.
        // Equal heights are ruled out here because the next line divides by their difference.
        if (from->y < top || to->y > top || from->y == to->y) return 0;
        // The share of the way down at which the top is met: from 5 to -5 with the top at 0 it is
        // 5 / 10 = 0.5, so x and z are taken halfway along.
        const float t = (from->y - top) / (from->y - to->y);
        const Vec3 p{from->x + (to->x - from->x) * t, top, from->z + (to->z - from->z) * t};
        if (p.x < box[0] || p.x > box[3] || p.z < box[2] || p.z > box[5]) return 0;
        hit->point = p;
        hit->normal = {0, 1, 0};
        return 1;
      };
      return o;
    }();
    kwtest::installModelCalls(ops);
    Node* ground = object("ground");
    kwNodeSetGraphics(ground, kwtest::asModel(&fakeModel({-100, -1, -100, 100, 0, 100})));
    kwNodeSetIntersectSurface(ground, 1);
    kwNodeAddChild(world1, ground);
  }
  void TearDown() override {
    AnimControlTest::TearDown();
  }

  // True when the block's test holds: the runner stays on the "if". The
  // viewer is set after the load, which takes the file's global block.
  bool holds(const std::string& test) {
    Animation* a = loadEvents("{ if " + test + " } { game_callback VALUE 1 } { end_if }");
    // The failed load has already been reported by loadEvents; this only avoids using a null
    // animation.
    if (!a) return false;
    qEffAnim.global.viewer_position_set = viewer_set;
    qEffAnim.global.viewer_position = viewer;
    AnimSequence& s = a->sequences[0];
    EXPECT_EQ(runEvent(a, s), QEFF_EVENT_DONE);
    // Read before the animations are freed, because s lies inside one of them. Freeing here lets a
    // test call holds again with another file that uses the same name.
    const bool held = indexOf(s, s.current) == 0;
    qEffAnimFreeAll();
    return held;
  }

  // No viewer unless a test sets one, and it must do so before it calls holds.
  int32_t viewer_set = 0;
  Vec3 viewer{0, 0, 0};
};

struct GroundCase {
  const char* what;
  Vec3 at;          // the viewer's place, and tank_a's
  float threshold;  // how far below the ground may be
  bool viewer_set;
  bool holds;
};

class AnimGroundCaseTest : public AnimGroundTest, public ::testing::WithParamInterface<GroundCase> {};

}  // namespace

TEST_P(AnimGroundCaseTest, TheGroundTestsHoldOnlyWithTheGroundWithinTheThresholdBelow) {
  const GroundCase& c = GetParam();
  viewer_set = c.viewer_set;
  viewer = c.at;
  // The tank stands at the viewer's place, so one expected result serves both tests; they differ
  // only when no viewer is set.
  kwObject3DTranslate(tank[0], c.at.x, c.at.y, c.at.z);
  const std::string threshold = " THRESHOLD " + std::to_string(c.threshold);
  EXPECT_EQ(holds("FLAGS { GROUND_BELOW_VIEWER }" + threshold), c.holds && c.viewer_set);
  // The node test looks below tank_a whatever the viewer.
  EXPECT_EQ(holds("FLAGS { GROUND_BELOW_NODE } NODE tank_a" + threshold), c.holds);
}

// From height 5 a reach of 10 gets down to -5 and meets the ground at 0, while a reach of 4 stops
// at 1. At x 150 the point lies outside the 100 limit, and from -5 the search starts below the
// top.
INSTANTIATE_TEST_SUITE_P(
    Grounds, AnimGroundCaseTest,
    ::testing::Values(GroundCase{"over the ground", {20, 5, -30}, 10, true, true},
                      GroundCase{"too high above it", {20, 5, -30}, 4, true, false},
                      GroundCase{"beside it", {150, 5, -30}, 10, true, false},
                      GroundCase{"below it", {20, -5, -30}, 10, true, false},
                      GroundCase{"over it with no viewer yet", {20, 5, -30}, 10, false, true}),
    [](const auto& info) {
      std::string n = info.param.what;
      // gtest accepts only letters, digits and underscores in these names, so the spaces must go.
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

TEST_F(AnimGroundTest, AGroundTestOnANodeThatIsNotThereFails) {
  // The record names no node, so there is no place to look down from, and the test must fail
  // rather than hold by default.
  EXPECT_FALSE(holds("FLAGS { GROUND_BELOW_NODE } THRESHOLD 10.0"));
}
