// Animations run frame by frame through their action nodes: loops,
// condition blocks, waiting starts, the reset sequence, instances with
// clocks of their own and a seeded run that repeats.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/qEffect/anim_scene.h"
#include "qUtil/qUtlRandom.h"

namespace {

using animtest::AnimSceneTest;
using animtest::anims;

// Shared by the tests here and filled by keep, a plain function that is given no fixture; SetUp
// empties it before each test.
std::vector<int> values;
void keep(Animation*, void*, int value) { values.push_back(value); }

class AnimFlowTest : public AnimSceneTest {
 protected:
  void SetUp() override {
    AnimSceneTest::SetUp();
    values.clear();
  }
  // One frame of every running animation's action node, as the world step runs them.
  void frame(float seconds) {
    qutl_frame_time = seconds;
    // Nodes are collected before any of them runs, because a callback may start or end animations
    // and so change the instance lists being walked.
    std::vector<Node*> nodes;
    // Entry 0 holds no animation; the first one in a file is entry 1. Further instances hang off
    // an entry through next_instance.
    for (int i = 1; i < qEffAnimCount(); ++i)
      for (Animation* a = &qEffAnimTable()[i]; a; a = a->next_instance)
        if (a->action_node && a->action_node->action_callback) nodes.push_back(a->action_node);
    // The callback is tested again, since a node that ran earlier in this frame may have stopped
    // this animation.
    for (Node* n : nodes)
      if (n->action_callback) n->action_callback(n);
  }
  // Wraps the events in one sequence of an animation named a. The extra text goes in ahead of
  // SEQUENCES, for blocks such as RESET. ASSERT cannot be used in a function that returns a value,
  // hence EXPECT.
  Animation* loadOne(const std::string& events, const std::string& extra = "") {
    EXPECT_EQ(load(anims("{ NAME a ROOT tank_a FLAGS { CALLBACK } " + extra + " SEQUENCES { { NAME s EVENTS { " +
                         events + " } } } }")),
              0);
    Animation* a = qEffAnimFind("a");
    qEffAnimSetCallback(a, keep, nullptr);
    return a;
  }
};

}  // namespace

TEST_F(AnimFlowTest, ALoopOfCountMinusOneRunsOnePassAFrameForEver) {
  Animation* a = loadOne("{ game_callback VALUE 1 } { loop FLAGS { COUNT } LIMIT -1 }");
  ASSERT_EQ(qEffAnimActivate(a, nullptr, 0, 0, 0), a);
  for (int i = 0; i < 300; ++i) frame(0.1f);
  EXPECT_EQ(a->state, QEFF_ANIM_RUNNING);
  // Each frame records one 1 and then waits at the loop. Exactly 300 entries also means that the 0
  // sent when an animation ends never came.
  EXPECT_EQ(values.size(), 300u);
}

TEST_F(AnimFlowTest, ALoopWithTimeLimitZeroFinishesAtOnceAndTheAnimationEnds) {
  Animation* a = loadOne("{ game_callback VALUE 1 } { loop FLAGS { TIME } LIMIT 0.0 } { game_callback VALUE 2 }");
  ASSERT_EQ(qEffAnimActivate(a, nullptr, 0, 0, 0), a);
  frame(0.1f);
  frame(0.1f);
  // The last 0 is what the callback gets when the animation ends. A second pass of the loop would
  // have recorded another 1.
  EXPECT_EQ(values, (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(a->state, QEFF_ANIM_IDLE);
}

TEST_F(AnimFlowTest, AFailedConditionWithoutAMarkerEndsTheSequence) {
  qEffSetDisplayLevel(0);
  Animation* a = loadOne("{ game_callback VALUE 1 } { if FLAGS { DISPLAY_LEVEL } THRESHOLD 2.0 }"
                         " { game_callback VALUE 2 } { game_callback VALUE 3 }");
  ASSERT_EQ(qEffAnimActivate(a, nullptr, 0, 0, 0), a);
  frame(0.1f);
  frame(0.1f);
  // Level 0 is below 2.0 and there is no else or end_if to jump to, so 2 and 3 are both skipped.
  EXPECT_EQ(values, (std::vector<int>{1, 0}));
}

TEST_F(AnimFlowTest, AnElseIfChainRunsOneBranchThenWhatFollowsTheBlock) {
  for (int level = 0; level <= 3; ++level) {
    qEffSetDisplayLevel(level);
    Animation* a = loadOne(
        "{ if FLAGS { DISPLAY_LEVEL } THRESHOLD 3.0 } { game_callback VALUE 30 }"
        " { else_if FLAGS { DISPLAY_LEVEL } THRESHOLD 2.0 } { game_callback VALUE 20 }"
        " { else_if FLAGS { DISPLAY_LEVEL } THRESHOLD 1.0 } { game_callback VALUE 10 }"
        " { else } { game_callback VALUE 5 } { end_if } { game_callback VALUE 99 }");
    values.clear();
    ASSERT_EQ(qEffAnimActivate(a, nullptr, 0, 0, 0), a);
    frame(0.1f);
    // Indexed by level. At level 2 the test against 3.0 fails, the one against 2.0 passes and
    // records 20, and the branch for 1.0 is skipped although it would pass too.
    int expected[] = {5, 10, 20, 30};
    EXPECT_EQ(values, (std::vector<int>{expected[level], 99, 0})) << level;
    qEffAnimFreeAll();
  }
}

TEST_F(AnimFlowTest, AWaitingStartHoldsItsSequenceUntilTheChildHasFinished) {
  ASSERT_EQ(load(anims("{ NAME parent ROOT tank_a FLAGS { CALLBACK } CHILDREN { { NAME slot } } SEQUENCES { { NAME s"
                       "  EVENTS { { start_animation ANIMATION child NODE tank_b FLAGS { WAIT } CHILD slot }"
                       "           { game_callback VALUE 7 } } } } }"
                       "{ NAME child ROOT tank_b SEQUENCES { { NAME s EVENTS { { game_callback FROM ANIMATION TIME 1.0 VALUE 1 } } } } }")),
            0);
  Animation* parent = qEffAnimFind("parent");
  Animation* child = qEffAnimFind("child");
  qEffAnimSetCallback(parent, keep, nullptr);
  // Adding 100 keeps the child's values apart from the parent's in the shared vector, so its event
  // with VALUE 1 shows up as 101.
  qEffAnimSetCallback(child, [](Animation*, void*, int v) { values.push_back(100 + v); }, nullptr);
  ASSERT_EQ(qEffAnimActivate(parent, nullptr, 0, 0, 0), parent);
  for (int i = 0; i < 5; ++i) frame(0.25f);
  EXPECT_TRUE(values.empty() || values.back() != 7);
  for (int i = 0; i < 6; ++i) frame(0.25f);
  ASSERT_FALSE(values.empty());
  EXPECT_EQ(child->state, QEFF_ANIM_IDLE);
  std::vector<int> order;
  // Only the order of the child's event and the parent's next event matters, so other values, such
  // as the parent's ending 0, are dropped.
  for (int v : values)
    if (v == 101 || v == 7) order.push_back(v);
  EXPECT_EQ(order, (std::vector<int>{101, 7}));
}

TEST_F(AnimFlowTest, TwoInstancesKeepTheirOwnClocksAndEventState) {
  Animation* a = loadOne("{ game_callback FROM ANIMATION TIME 1.0 VALUE 1 } { game_callback FROM ANIMATION TIME 2.0 VALUE 2 }");
  // Static, so that the lambda can use it without a capture; one with a capture would not convert
  // to a plain function pointer.
  static std::vector<std::pair<Animation*, int>> seen;
  seen.clear();
  qEffAnimSetCallback(a, [](Animation* x, void*, int v) { seen.push_back({x, v}); }, nullptr);
  ASSERT_EQ(qEffAnimActivate(a, tank[0], 0, 0, 0), a);
  for (int i = 0; i < 3; ++i) frame(0.5f);  // 1.5 s: its first event has run
  Animation* b = qEffAnimActivate(a, tank[1], 0, 0, 0);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(b, a);
  // Four more frames of 0.5 s take a from 1.5 s past its event at 2.0 s, while b starts from zero
  // and reaches 1.0 s in the second and 2.0 s in the fourth. With a shared clock b would fire too
  // early.
  for (int i = 0; i < 4; ++i) frame(0.5f);
  using P = std::pair<Animation*, int>;
  EXPECT_EQ(seen, (std::vector<P>{{a, 1}, {a, 2}, {a, 0}, {b, 1}, {b, 2}, {b, 0}}));
}

TEST_F(AnimFlowTest, AFixedSeedRepeatsARun) {
  auto run = [&] {
    Animation* a = loadOne(
        "{ if FLAGS { RANDOM } THRESHOLD 0.5 } { game_callback VALUE 1 } { else } { game_callback VALUE 2 }"
        " { end_if } { loop FLAGS { COUNT } LIMIT 50 }");
    values.clear();
    // The seed is set before the random values are filled, so that both runs begin from the same
    // state.
    qUtlSRand(77);
    qEffAnimFillRandom();
    qEffAnimActivate(a, nullptr, 0, 0, 0);
    for (int i = 0; i < 60; ++i) frame(0.05f);
    std::vector<int> out = values;
    qEffAnimFreeAll();
    return out;
  };
  std::vector<int> first = run();
  EXPECT_EQ(first.size(), 51u);  // fifty passes and the end
  EXPECT_EQ(run(), first);
}

TEST_F(AnimFlowTest, AResetSequenceThatTakesTimeRunsFrameByFrameAndCannotResetItselfAgain) {
  Animation* a = loadOne("{ game_callback FROM ANIMATION TIME 50.0 VALUE 1 }",
                         "RESET { NAME r EVENTS { { game_callback VALUE 7 } { stop_animation ANIMATION a }"
                         "  { end_animation ANIMATION a } { game_callback TIME 1.0 VALUE 8 } } }");
  ASSERT_EQ(qEffAnimActivate(a, nullptr, 0, 0, 0), a);
  frame(0.1f);
  // Stopping runs the reset sequence at once up to its timed event, which records the 7. The stop
  // and end events that name a itself neither restart the sequence, which would add a second 7,
  // nor cut it short, which would lose the 8.
  qEffAnimStop(a, nullptr);
  EXPECT_EQ(values, (std::vector<int>{7}));
  EXPECT_NE(a->state, QEFF_ANIM_IDLE);  // resetting
  EXPECT_EQ(qEffAnimActivate(a, nullptr, 0, 0, 0), nullptr);
  for (int i = 0; i < 3; ++i) frame(0.5f);
  EXPECT_EQ(values, (std::vector<int>{7, 8}));
  EXPECT_EQ(a->state, QEFF_ANIM_IDLE);
  // Once the reset is over the node no longer ticks, and the animation can be activated again,
  // which was refused with a null result during the reset.
  EXPECT_EQ(a->action_node->action_callback, nullptr);
  EXPECT_EQ(qEffAnimActivate(a, nullptr, 0, 0, 0), a);
}
