// Sequence and animate nodes: entries, stepping order, ends and the animate track.
#include <gtest/gtest.h>

#include <vector>

#include "kwSceneFixture.h"
#include "qClass/kwSequence.h"
#include "qUtil/qUtlTimer.h"

using namespace kwtest;

namespace {

// Time in these tests is simulated: a test writes the length of the next frame in seconds to the
// global qutl_frame_time, calls the step, and reads the result straight from the node's SEQ
// record.
class Sequences : public SceneTest {
 protected:
  // The frame time is a global that outlives the fixture, so it goes back to zero here; otherwise
  // the last test's value would carry over into the next one.
  void TearDown() override {
    qutl_frame_time = 0;
    SceneTest::TearDown();
  }

  static SEQ* seq(Node* n) { return static_cast<SEQ*>(n->class_data); }

  // A sequence of `count` entries of `duration` seconds each, children named c0, c1, ...
  Node* sequence(int count, float duration, int loop, int repeat) {
    // Entry i is added at index i, which equals the current count, so each addition appends. The
    // name holds a single digit, so count must stay at 10 or below. Activation is needed because a
    // new sequence starts idle and would ignore its steps.
    Node* s = kwSequenceNew();
    kwNodeSetDescription(s, "seq");
    for (int i = 0; i < count; ++i) {
      char name[8] = {'c', static_cast<char>('0' + i), 0};
      EXPECT_EQ(kwSequenceAddChild(s, named(name), i, duration), KW_OK);
    }
    kwSequenceSetLoop(s, loop);
    kwSequenceSetRepeat(s, repeat);
    kwSequenceSetActive(s, 1);
    return s;
  }

  // The entry shown after each of `frames` steps of `dt` seconds.
  static std::vector<int> shown(Node* s, int frames, float dt) {
    std::vector<int> out;
    qutl_frame_time = dt;
    for (int i = 0; i < frames; ++i) {
      kwSequenceStep(s);
      out.push_back(seq(s)->current);
    }
    return out;
  }
};

// The exact list counts rely on the fresh pool that SetUp provides. A step of 1 means forwards; a
// sequence that has turned round holds -1.
TEST_F(Sequences, ANewSequenceIsIdleForwardsAndOnTheAllAndSequenceLists) {
  Node* s = kwSequenceNew();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->class_type, KW_CLASS_SEQ);
  const SEQ* r = seq(s);
  EXPECT_EQ(r->seq_active, 0);
  EXPECT_EQ(r->step, 1);
  EXPECT_EQ(r->current, 0);
  EXPECT_EQ(r->seq_count, 0);
  EXPECT_EQ(kwListCount(KW_LIST_ALL), 1);
  EXPECT_EQ(kwListCount(KW_LIST_SEQUENCES), 1);
}

// Inserting at an occupied index pushes the later entries back: a at 0 gives [a], b at 0 gives [b,
// a], c at 1 gives [b, c, a]. Each entry is also an ordinary child link, so child_count has to
// agree with seq_count.
TEST_F(Sequences, EntriesAreInsertedAtTheirIndexAndLinkedAsChildren) {
  Node* s = kwSequenceNew();
  Node* a = named("a");
  Node* b = named("b");
  Node* c = named("c");
  EXPECT_EQ(kwSequenceAddChild(s, a, 0, 1.0f), KW_OK);
  EXPECT_EQ(kwSequenceAddChild(s, b, 0, 2.0f), KW_OK);
  EXPECT_EQ(kwSequenceAddChild(s, c, 1, 3.0f), KW_OK);
  const KWSeqEntry* e = kwSequenceEntries(seq(s));
  ASSERT_EQ(seq(s)->seq_count, 3);
  EXPECT_EQ(e[0].child, b);
  EXPECT_EQ(e[0].duration, 2.0f);
  EXPECT_EQ(e[1].child, c);
  EXPECT_EQ(e[2].child, a);
  EXPECT_EQ(s->child_count, 3);
  EXPECT_EQ(a->parent_count, 1);
}

TEST_F(Sequences, BadAdditionsAreRefusedWithoutLinking) {
  Node* s = kwSequenceNew();
  Node* a = named("a");
  Node* plain = named("plain");
  EXPECT_EQ(kwSequenceAddChild(nullptr, a, 0, 1), KW_NULL);
  EXPECT_EQ(kwSequenceAddChild(s, nullptr, 0, 1), KW_NULL);
  EXPECT_EQ(kwSequenceAddChild(plain, a, 0, 1), KW_NULL);  // no sequence record
  // An index equal to the count would append; with no entries yet, 0 is the only valid index and 1
  // is already too far.
  EXPECT_EQ(kwSequenceAddChild(s, a, 1, 1), KW_REFUSED);   // past the end
  EXPECT_EQ(kwSequenceAddChild(s, a, -1, 1), KW_REFUSED);
  EXPECT_EQ(kwSequenceAddChild(s, s, 0, 1), KW_REFUSED);   // a cycle
  EXPECT_EQ(seq(s)->seq_count, 0);
  EXPECT_EQ(s->child_count, 0);
  EXPECT_EQ(a->parent_count, 0);
  // The generic link refuses sequences: entries would be missing.
  EXPECT_EQ(kwNodeAddChild(s, a), KW_REFUSED);
  EXPECT_EQ(s->child_count, 0);
}

TEST_F(Sequences, SettersStoreTheirValueAndRefuseNullNodesAndRecords) {
  Node* s = kwSequenceNew();
  // Four different values, so a setter that wrote to another setter's field would show up in the
  // checks below.
  EXPECT_EQ(kwSequenceSetActive(s, 1), KW_OK);
  EXPECT_EQ(kwSequenceSetRepeat(s, 2), KW_OK);
  EXPECT_EQ(kwSequenceSetLoop(s, 3), KW_OK);
  EXPECT_EQ(kwSequenceSetPause(s, 4), KW_OK);
  EXPECT_EQ(seq(s)->seq_active, 1);
  EXPECT_EQ(seq(s)->repeat, 2);
  EXPECT_EQ(seq(s)->loop, 3);
  EXPECT_EQ(seq(s)->pause, 4);
  Node* plain = named("plain");
  for (auto set : {kwSequenceSetActive, kwSequenceSetRepeat, kwSequenceSetLoop, kwSequenceSetPause}) {
    EXPECT_EQ(set(nullptr, 1), KW_NULL);
    EXPECT_EQ(set(plain, 1), KW_NULL);
  }
  EXPECT_EQ(kwSequenceStep(nullptr), KW_NULL);
}

TEST_F(Sequences, LoopingAndReversingSequencesShowEntriesInTheirOrder) {
  struct Case {
    int loop;
    std::vector<int> expect;
  } cases[] = {
      {1, {0, 1, 2, 0, 1, 2, 0, 1}},
      {0, {0, 1, 2, 2, 1, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    Node* s = sequence(3, 1.0f, c.loop, 1);
    // A frame ending exactly on a duration does not yet leave the entry, so
    // frame k shows the entry of second k.
    EXPECT_EQ(shown(s, 8, 1.0f), c.expect) << "loop " << c.loop;
    kwNodeFree(s);
  }
}

TEST_F(Sequences, OneLongFrameStepsOverSeveralEntries) {
  Node* s = sequence(4, 1.0f, 1, 1);
  // 2.5 seconds use up entries 0 and 1 at one second each and leave 0.5 in entry 2. The next frame
  // starts from that remainder: 0.5 + 3.0 = 3.5, which is three entries further with 0.5 left
  // again.
  qutl_frame_time = 2.5f;
  kwSequenceStep(s);
  EXPECT_EQ(seq(s)->current, 2);
  EXPECT_FLOAT_EQ(seq(s)->elapsed, 0.5f);
  qutl_frame_time = 3.0f;
  kwSequenceStep(s);  // 2 -> 3 -> 0 -> 1
  EXPECT_EQ(seq(s)->current, 1);
  EXPECT_FLOAT_EQ(seq(s)->elapsed, 0.5f);
}

TEST_F(Sequences, WithoutRepeatTheSequenceStopsAtItsFirstEnd) {
  Node* looped = sequence(3, 1.0f, 1, 0);
  Node* turned = sequence(3, 1.0f, 0, 0);
  qutl_frame_time = 10.0f;  // far past the end: nothing after the stop is stepped
  kwSequenceStep(looped);
  kwSequenceStep(turned);
  EXPECT_EQ(seq(looped)->seq_active, 0);
  EXPECT_EQ(seq(looped)->current, 0);  // wrapped
  EXPECT_EQ(seq(turned)->seq_active, 0);
  EXPECT_EQ(seq(turned)->current, 2);  // turned at the last entry
  EXPECT_EQ(seq(turned)->step, -1);
  int before = seq(turned)->current;
  kwSequenceStep(turned);
  EXPECT_EQ(seq(turned)->current, before);
}

TEST_F(Sequences, APausedOrInactiveSequenceKeepsItsTime) {
  Node* s = sequence(2, 1.0f, 1, 1);
  kwSequenceSetPause(s, 1);
  shown(s, 3, 1.0f);
  EXPECT_EQ(seq(s)->current, 0);
  EXPECT_EQ(seq(s)->elapsed, 0.0f);
  // Pause is cleared before the sequence is deactivated, so the second half shows that inactivity
  // alone holds the time.
  kwSequenceSetPause(s, 0);
  kwSequenceSetActive(s, 0);
  shown(s, 3, 1.0f);
  EXPECT_EQ(seq(s)->elapsed, 0.0f);
}

TEST_F(Sequences, EntriesTooShortToCountDoNotHangTheStep) {
  Node* zero = sequence(3, 0.0f, 1, 1);
  // Subtracting 1e-12 from 1.0f gives 1.0f again, because neighbouring floats there are about 6e-8
  // apart. A loop that only subtracted durations would make no progress on these entries, just as
  // with a duration of zero.
  Node* tiny = sequence(3, 1e-12f, 0, 1);
  qutl_frame_time = 1.0f;
  kwSequenceStep(zero);
  kwSequenceStep(tiny);
  EXPECT_EQ(seq(zero)->seq_active, 1);
  EXPECT_LE(seq(tiny)->elapsed, 1.0f);
  Node* empty = kwSequenceNew();
  kwSequenceSetActive(empty, 1);
  EXPECT_EQ(kwSequenceStep(empty), KW_OK);
}

TEST_F(Sequences, RemovingAnEntryClosesTheGapAndResetsACurrentPastTheEnd) {
  Node* s = sequence(3, 1.0f, 1, 1);
  KWSeqEntry* e = kwSequenceEntries(seq(s));
  // The children are saved first because the removal shifts the entries, after which index 1 holds
  // c2.
  Node* c0 = e[0].child;
  Node* c1 = e[1].child;
  Node* c2 = e[2].child;
  // Index 2 is valid for three entries but past the end once two remain, which is what forces the
  // reset to 0.
  seq(s)->current = 2;
  EXPECT_EQ(kwNodeDeleteChild(s, c1), KW_OK);  // the generic unlink goes through the sequence
  e = kwSequenceEntries(seq(s));
  ASSERT_EQ(seq(s)->seq_count, 2);
  EXPECT_EQ(e[0].child, c0);
  EXPECT_EQ(e[1].child, c2);
  EXPECT_EQ(seq(s)->current, 0);
  EXPECT_EQ(c1->parent_count, 0);
  EXPECT_EQ(kwSequenceDeleteChild(s, c1), KW_REFUSED);  // no longer linked
  EXPECT_EQ(seq(s)->seq_count, 2);
  EXPECT_EQ(kwNodeDetach(c2), KW_OK);
  EXPECT_EQ(seq(s)->seq_count, 1);
  EXPECT_EQ(kwSequenceEntries(seq(s))[0].child, c0);
}

TEST_F(Sequences, TheWorldStepAdvancesEverySequenceAndDeletingOneFreesItsEntries) {
  Node* s = sequence(2, 1.0f, 1, 1);
  Node* obj = object("caller");
  kwNodeSetActionCallback(obj, [](Node*) {});
  // 1.5 seconds outlast the first one-second entry and end inside the second, so a single frame is
  // enough to see the sequence advance.
  qutl_frame_time = 1.5f;
  kwListRunFrame();
  EXPECT_EQ(seq(s)->current, 1);
  EXPECT_EQ(kwListDeleteAll(KW_LIST_SEQUENCES), 0);
  EXPECT_EQ(kwListCount(KW_LIST_SEQUENCES), 0);
  EXPECT_EQ(kwNodeFindDescendant(s, "c0"), nullptr);
}

class Animates : public SceneTest {
 protected:
  Animate rec{};
  std::vector<KWAnimKey> keys;

  // Builds the node by hand around a zeroed record, with unit scale and an identity matrix. The
  // record borrows the storage of keys instead of copying it, so a test must fill keys before
  // calling this and must not resize it while the node is in use. SetUp clears the class ops, so
  // they are installed again here.
  Node* animateNode() {
    kwSequenceInstallClass();
    Node* n = named("anim");
    n->class_type = KW_CLASS_ANIMATE;
    auto* a = static_cast<Animate*>(qUtlCalloc(1, sizeof(Animate)));
    a->scale = {1, 1, 1};
    a->matrix = Matrix34{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}};
    a->keys = keys.data();
    a->key_count = static_cast<int32_t>(keys.size());
    a->flags = KW_ANIM_RUNNING;
    n->class_data = a;
    kwListAddFirst(KW_LIST_ANIMATES, n);
    return n;
  }
  static Animate* anim(Node* n) { return static_cast<Animate*>(n->class_data); }
  void TearDown() override {
    qutl_frame_time = 0;
    SceneTest::TearDown();
  }
};

TEST_F(Animates, ARunningTrackMovesItsNodeAndStopsAtTheLastKey) {
  // The last number of a key is the time taken to reach it from the key before, not a time since
  // the start. One second into the two-second stretch gives x = 5; at 2.5 seconds the track is
  // halfway through the final one-second stretch, so y = 2.
  keys = {{{0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 0}, {{0, 0, 0}, {10, 0, 0}, {1, 1, 1}, 2}, {{0, 0, 0}, {10, 4, 0}, {1, 1, 1}, 1}};
  Node* n = animateNode();
  qutl_frame_time = 1.0f;
  kwAnimateStep(n);
  EXPECT_FLOAT_EQ(anim(n)->translate.x, 5);
  // The step only changes the translation and queues the node; the matrix follows when the node is
  // updated.
  EXPECT_TRUE(n->flags & KW_ON_UPDATE_LIST);
  kwNodeUpdate(n);
  EXPECT_FLOAT_EQ(anim(n)->matrix.t.x, 5);  // the update rebuilt the local matrix
  qutl_frame_time = 1.5f;
  kwAnimateStep(n);
  EXPECT_FLOAT_EQ(anim(n)->translate.x, 10);
  EXPECT_FLOAT_EQ(anim(n)->translate.y, 2);
  qutl_frame_time = 5.0f;
  kwAnimateStep(n);
  EXPECT_FLOAT_EQ(anim(n)->translate.y, 4);
  EXPECT_FALSE(anim(n)->flags & KW_ANIM_RUNNING);
}

TEST_F(Animates, ALoopingTrackOfZeroLengthKeysEndsTheStep) {
  keys = {{{0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 0}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, 0}};
  Node* n = animateNode();
  // Passing zero-length keys uses up no frame time, so the step needs another way to end than
  // running out of time. It must still leave the node at the last key's x of 1.
  anim(n)->loops = -1;
  qutl_frame_time = 1.0f;
  EXPECT_EQ(kwAnimateStep(n), KW_OK);
  EXPECT_FLOAT_EQ(anim(n)->translate.x, 1);
}

TEST_F(Animates, LinksUnlinkAndFreeAsPlainNodesAndRefuseWithoutARecord) {
  keys = {};
  Node* n = animateNode();
  Node* c = named("child");
  EXPECT_EQ(kwAnimateAddChild(n, c), KW_OK);
  EXPECT_EQ(kwAnimateDeleteChild(n, c), KW_OK);
  Node* bare = named("bare");
  // This node has the animate type but no record, so the refusals below depend on the record and
  // not on the class type.
  bare->class_type = KW_CLASS_ANIMATE;
  EXPECT_EQ(kwAnimateDeleteChild(bare, c), KW_NULL);
  EXPECT_EQ(kwAnimateStep(bare), KW_NULL);
  kwAnimateStep(n);  // no track: stops running
  EXPECT_FALSE(anim(n)->flags & KW_ANIM_RUNNING);
  EXPECT_EQ(kwNodeFree(n), KW_OK);
  EXPECT_FALSE(kwNodeInUse(n));
}

}  // namespace
