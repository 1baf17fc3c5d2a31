#include <cmath>

#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qUtil/qUtlRandom.h"
#include "qUtil/qUtlTimer.h"
#include "sound_fixture.h"

namespace {

// A scene-graph pool for the group node, and sounds of one 0.2 s wave.
class Groups : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    kwSetSaveEnable(0);
    kwSetNodeArraySize(32);
    kwNodeArrayInit();
    qutl_frame_time = 0.125f;
  }
  void TearDown() override {
    SoundTest::TearDown();
    kwNodeArrayShutdown();
    kwSetSaveEnable(1);
  }

  // Sounds a, b and c in set M, and the groups given.
  void load(const std::string& groups) {
    writeLoose("a.wav", wave(kWavMedium, 0.5f, 4410));
    ASSERT_EQ(qSndInit(nullptr), 1);
    config("{ SYNTAX 2 SOUND_PATH \"" + dir() +
           "\" SETS { M { { a \"a.wav\" } { b \"a.wav\" } { c \"a.wav\" } { loop \"a.wav\" LOOPED } } }"
           " SOUND_GROUPS { " + groups + " } }");
    ASSERT_EQ(qSndLoadConfig(nullptr, "sounds.qrd"), 1);
    ASSERT_EQ(qSndLoadSet("M"), 1);
  }

  static QSndGroup* group(const char* name) { return reinterpret_cast<QSndGroup*>(qSndFindGroup(name)); }
  static QSndGroupPlayer* player(QSndVoice* v) { return reinterpret_cast<QSndGroupPlayer*>(v); }
  static QSndVoice* voiceOf(const char* sound) { return &qSndFind(sound)->voice; }

  // One world step, then `frames` of the mixer (a 0.2 s sound is 8820 frames).
  static void tick(int frames = 0) {
    kwListRunFrame();
    if (frames) mix(frames);
  }

  // The seed after which the engine's generator first gives `value`.
  static uint32_t seedFor(int value) {
    for (uint32_t s = 0;; ++s) {
      qUtlSRand(s);
      if (qUtlRand() == value) {
        qUtlSRand(s);
        return s;
      }
    }
  }
};

TEST_F(Groups, DefinitionsReadTheirKeysEntriesAndSequences) {
  load(
      "{ g DELAY_REPEAT 1.5 DELAY_TERMINATION 2 DYNAMIC_WEIGHTS 3.0 REPEAT 2.7 PLAY_SOLO"
      "  { a WEIGHT 10 DELAY_PLAY 0.25 PLAY_COUNT 1.6 PLAY_SOLO { b DELAY_PLAY 1 } c PLAY_COUNT 65539 } }"
      "{ h REPEAT -1 { a } }"
      "{ h { c } }"
      "{ k DYNAMIC_WEIGHTS -0.5 { { a WEIGHT 5 } { b } } }");
  QSndGroup* g = group("g");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->kind, 1);
  EXPECT_EQ(g->delay_repeat, 1.5f);
  EXPECT_EQ(g->delay_termination, 2.0f);
  EXPECT_EQ(g->dynamic, 1);
  EXPECT_EQ(g->dynamic_factor, 1.0f);
  EXPECT_EQ(g->repeat, 2);
  EXPECT_EQ(g->solo, 1);
  ASSERT_EQ(g->entry_count, 1);
  const QSndGroupEntry& a = g->entries[0];
  EXPECT_STREQ(a.sound_name, "a");
  EXPECT_EQ(a.weight, 10.0f);
  EXPECT_EQ(a.delay_play, 0.25f);
  EXPECT_EQ(a.play_count, 2);
  EXPECT_EQ(a.remaining, 2);
  EXPECT_EQ(a.solo, 1);
  // The rest of the list after a nested one fills the entry that follows.
  ASSERT_NE(a.next, nullptr);
  EXPECT_STREQ(a.next->sound_name, "c");
  EXPECT_EQ(a.next->delay_play, 1.0f);
  EXPECT_EQ(a.next->play_count, 3);  // the low 16 bits of 65539
  EXPECT_EQ(a.next->next, nullptr);
  // The later definition of a name is found first.
  QSndGroup* h = group("h");
  ASSERT_EQ(h->entry_count, 1);
  EXPECT_STREQ(h->entries[0].sound_name, "c");
  EXPECT_EQ(h->entries[0].play_count, -1);
  EXPECT_EQ(reinterpret_cast<QSndGroup*>(qSndFind("h")), h);
  // A list first in an entry's list fills that entry itself.
  QSndGroup* k = group("k");
  EXPECT_EQ(k->dynamic_factor, 0.0f);
  ASSERT_EQ(k->entry_count, 1);
  EXPECT_STREQ(k->entries[0].sound_name, "a");
  EXPECT_EQ(k->entries[0].weight, 5.0f);
  ASSERT_NE(k->entries[0].next, nullptr);
  EXPECT_STREQ(k->entries[0].next->sound_name, "b");
}

TEST_F(Groups, BadValuesAreReportedWithTheNameReadSoFarAndIgnored) {
  const struct {
    const char* text;
    const char* key;
  } cases[] = {{"{ g DELAY_REPEAT x { a } }", "DELAY_REPEAT"},
               {"{ g DELAY_TERMINATION { } { a } }", "DELAY_TERMINATION"},
               {"{ g DYNAMIC_WEIGHTS y { a } }", "DYNAMIC_WEIGHTS"},
               {"{ g REPEAT \"z\" { a } }", "REPEAT"},
               {"{ g { a DELAY_PLAY q } }", "DELAY_PLAY"},
               {"{ g { a PLAY_COUNT q } }", "PLAY_COUNT"},
               {"{ g { a WEIGHT } }", "WEIGHT"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TearDown();
    SetUp();
    int reports = qErrReportCount();
    load(c.text);
    EXPECT_EQ(qErrReportCount(), reports + 1);
    QSndGroup* g = group("g");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->delay_repeat, 0.0f);
    EXPECT_EQ(g->repeat, 0);
    EXPECT_STREQ(g->entries[0].sound_name, "a");  // the bad value was not taken as a name
    EXPECT_EQ(g->entries[0].delay_play, 0.0f);
    EXPECT_EQ(g->entries[0].play_count, -1);
  }
}

TEST_F(Groups, AGroupThatReachesItselfIsRefusedAndOneThatNestsAnotherPlaysIt) {
  int reports = qErrReportCount();
  // The last "hidden" plays itself; refused, it uncovers the first, which loops through "via".
  load(
      "{ loop1 { loop2 } } { loop2 { b } { loop1 } } { self { self } } { outer { inner } } { inner { a } }"
      "{ hidden { via } } { via { hidden } } { hidden { hidden } }");
  EXPECT_EQ(qErrReportCount(), reports + 6);
  EXPECT_EQ(qSndFind("hidden"), nullptr);
  EXPECT_EQ(qSndFind("via"), nullptr);
  EXPECT_EQ(qSndFind("loop1"), nullptr);
  EXPECT_EQ(qSndFind("loop2"), nullptr);
  EXPECT_EQ(qSndFind("self"), nullptr);
  QSndVoice* outer = qSndPlay(qSndFind("outer"), 1.0f);
  ASSERT_NE(outer, nullptr);
  tick();
  ASSERT_EQ(player(outer)->voice_count, 1);
  QSndVoice* inner = player(outer)->voices[0];
  EXPECT_EQ(_qSndHandleKind(inner), 1);
  EXPECT_EQ(player(inner)->group, group("inner"));
  tick();  // the inner player starts its sound on the next step
  EXPECT_TRUE(playing(voiceOf("a")));
  EXPECT_EQ(qSndIsPlaying(outer), 1);
  EXPECT_EQ(qSndStop(outer), 1);
  EXPECT_FALSE(playing(voiceOf("a")));
}

TEST_F(Groups, UnsetWeightsAreSharedAndThePickFollowsTheWeights) {
  load("{ even { a } { b WEIGHT 50 } { c WEIGHT 50 } } { w { a WEIGHT 10 } { b WEIGHT 20 } { c WEIGHT 70 } }");
  QSndGroup* even = group("even");
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(even->entries[i].weight, 33.33f, 0.01f);
  QSndGroup* w = group("w");
  const struct {
    int draw;
    int entry;
  } cases[] = {{0, 0}, {3276, 0}, {3400, 1}, {9800, 1}, {10000, 2}, {32767, 2}};
  for (const auto& c : cases) {
    seedFor(c.draw);
    EXPECT_EQ(qSndGroupPick(w), &w->entries[c.entry]) << c.draw;
  }
  // Used-up entries take no part; with none left nothing is picked.
  w->entries[2].remaining = 0;
  seedFor(32767);
  EXPECT_EQ(qSndGroupPick(w), &w->entries[1]);
  w->entries[0].remaining = w->entries[1].remaining = 0;
  EXPECT_EQ(qSndGroupPick(w), nullptr);
}

TEST_F(Groups, DynamicWeightsFavourWhatHasNotPlayed) {
  load("{ half DYNAMIC_WEIGHTS 0.5 { a WEIGHT 50 } { b WEIGHT 50 } } { zero DYNAMIC_WEIGHTS 0 { a WEIGHT 50 } { b WEIGHT 50 } }");
  QSndGroup* half = group("half");
  seedFor(0);
  EXPECT_EQ(qSndGroupPick(half), &half->entries[0]);
  EXPECT_NEAR(half->entries[0].weight, 33.33f, 0.01f);
  EXPECT_NEAR(half->entries[1].weight, 66.67f, 0.01f);
  QSndGroup* zero = group("zero");
  seedFor(0);
  EXPECT_EQ(qSndGroupPick(zero), &zero->entries[0]);
  EXPECT_EQ(zero->entries[0].weight, 0.0f);
  EXPECT_EQ(zero->entries[1].weight, 100.0f);
  seedFor(32767);
  EXPECT_EQ(qSndGroupPick(zero), &zero->entries[1]);
  EXPECT_NEAR(zero->entries[0].weight, 100.0f, 1e-3f);  // floored back to 0.001, then scaled
  EXPECT_EQ(zero->entries[1].weight, 0.0f);
}

TEST_F(Groups, APlayCountOutlastsRepeatsAndAnEndlessGroupRunsUntilStopped) {
  load("{ once REPEAT 3 { a PLAY_COUNT 1 } } { endless REPEAT -1 DELAY_REPEAT 0.25 { b } }");
  QSndVoice* once = qSndPlay(qSndFind("once"), 1.0f);
  int starts = 0;
  for (int frame = 0; frame < 40; ++frame) {
    bool before = playing(voiceOf("a"));
    tick();
    if (!before && playing(voiceOf("a"))) ++starts;
    mix(5512);  // a frame's worth at 0.125 s
  }
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(qsnd.running.size(), 0u);  // finished and recycled
  EXPECT_EQ(qSndIsPlaying(once), 0);
  // Its count is restored by a stop of everything.
  qSndStopAll();
  EXPECT_EQ(group("once")->entries[0].remaining, 1);

  QSndVoice* endless = qSndPlay(qSndFind("endless"), 1.0f);
  starts = 0;
  for (int frame = 0; frame < 80; ++frame) {
    bool before = playing(voiceOf("b"));
    tick();
    if (!before && playing(voiceOf("b"))) ++starts;
    mix(5512);
  }
  EXPECT_GE(starts, 20);  // every three frames: play, and 0.25 s before the pick
  EXPECT_EQ(qsnd.running.size(), 1u);
  EXPECT_EQ(qSndStop(endless), 1);
  EXPECT_EQ(player(endless)->state, QSND_GROUP_FINISHED);
  tick();
  EXPECT_EQ(qSndStop(endless), 0);  // recycled: no longer running
}

TEST_F(Groups, SoloGroupsSilentEntriesAndTheWaitBetweenEntries) {
  load(
      "{ solo PLAY_SOLO { a } } "
      "{ seq { a PLAY_SOLO { NULL DELAY_PLAY 0.5 { b } } } } "
      "{ silence DELAY_TERMINATION 0.5 { NULL DELAY_PLAY 0.25 } }");
  QSndVoice* first = qSndPlay(qSndFind("solo"), 1.0f);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(qSndPlay(qSndFind("solo"), 1.0f), nullptr);

  QSndVoice* seq = qSndPlay(qSndFind("seq"), 1.0f);
  tick();  // both groups start a; seq waits for it to end
  QSndGroupPlayer* p = player(seq);
  EXPECT_EQ(p->voice_count, 1);
  mix(8820);
  EXPECT_FALSE(playing(voiceOf("a")));
  EXPECT_EQ(qSndIsPlaying(seq), 0);  // between entries, nothing plays
  for (int frame = 0; frame < 3; ++frame) tick();
  EXPECT_FALSE(playing(voiceOf("b")));  // the silent entry's 0.5 s
  tick();
  EXPECT_TRUE(playing(voiceOf("b")));
  EXPECT_EQ(qSndIsPlaying(seq), 1);

  QSndVoice* silence = qSndPlay(qSndFind("silence"), 1.0f);
  for (int frame = 0; frame < 4; ++frame) {
    tick();
    EXPECT_EQ(player(silence)->voice_count, 0);
  }
  EXPECT_EQ(player(silence)->state, QSND_GROUP_DELAY_TERMINATION);
}

TEST_F(Groups, AGroupPlaysAgainAfterTheSceneIsEmptied) {
  load("{ g { a } }");
  ASSERT_NE(qSndPlay(qSndFind("g"), 1.0f), nullptr);
  Node* old_node = qsnd.group_node;
  ASSERT_NE(old_node, nullptr);
  mix(8820);
  kwDeleteAllNodes();
  tick();
  // A new world takes the records, the old group node's among them.
  std::vector<Node*> world;
  for (int i = 0; i < 8; ++i) world.push_back(kwNodeNew());
  EXPECT_TRUE(std::find(world.begin(), world.end(), old_node) != world.end());
  QSndVoice* again = qSndPlay(qSndFind("g"), 1.0f);
  ASSERT_NE(again, nullptr);
  EXPECT_NE(qsnd.group_node, old_node);
  tick();
  EXPECT_TRUE(playing(voiceOf("a")));
  // Freeing the groups deletes their own node and none of the world's.
  Node* group_node = qsnd.group_node;
  qSndCloseDevice();
  EXPECT_FALSE(kwNodeInUse(group_node));
  for (Node* n : world) EXPECT_TRUE(kwNodeInUse(n));
}

TEST_F(Groups, WithoutASceneGraphNothingPlays) {
  load("{ g { a } }");
  kwNodeArrayShutdown();
  EXPECT_EQ(qSndPlay(qSndFind("g"), 1.0f), nullptr);
  kwNodeArrayInit();
}

TEST_F(Groups, UnloadingASetUnderARunningPlayerLeavesItNothingToRead) {
  load("{ g REPEAT -1 { loop } }");
  QSndSound* loop = qSndFind("loop");
  qSndPlay(loop, 1.0f);  // the primary: the group's play takes a duplicate
  Vec3 at{1, 2, 3};
  QSndVoice* h = qSndPlay3D(qSndFind("g"), &at, 1.0f, nullptr);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(player(h)->positioned, 1);
  tick();
  ASSERT_EQ(player(h)->voice_count, 1);
  EXPECT_EQ(player(h)->voices[0], loop->dups[0]);
  qSndUnloadSet("M");  // frees the duplicate
  EXPECT_EQ(player(h)->voice_count, 0);
  for (int frame = 0; frame < 8; ++frame) tick(100);
  EXPECT_EQ(qSndStop(h), 1);
}

}  // namespace
