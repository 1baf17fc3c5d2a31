// Activation records and the animations' save chunks: the recording and
// reporting rules with their overrides, the growing table, the checked
// replay, and saves that come back as they were written while tampered or
// cut chunks are skipped and the rest loads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/CQSaveRegistry.h"
#include "engine/qClass/kwSceneFixture.h"
#include "platform/plat_file.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwLight.h"
#include "qClass/kwSound.h"
#include "qClass/kwWorld.h"
#include "qEffect/qEffActivation.h"
#include "qEffect/qEffAnim.h"
#include "qEffect/qEffAnimRun.h"
#include "qEffect/qEffect.h"
#include "qReader/CQarFile.h"
#include "qClass/kwList.h"
#include "qUtil/qUtlRandom.h"
#include "qUtil/qUtlTimer.h"
#include "test_files.h"
#include "test_temp_dir.h"
#include "tools/qanim/qanim_text.h"

namespace {

// "spin" holds node states, a light and two sequences; "plain" nothing;
// "forced" records whatever the switch says, "barred" never does.
const char* kSource = R"({ ANIMATIONS {
  { NAME spin ROOT crate NODE_STATES { crate part } LIGHTS { lamp } SOUND_NODES { snd_hum }
    SEQUENCES {
      { NAME main EVENTS { { game_callback VALUE 1 } { game_callback TIME 1.0 VALUE 2 }
                           { game_callback TIME 2.0 VALUE 3 } } }
      { NAME second EVENTS { { game_callback VALUE 4 } } } } }
  { NAME plain ROOT box }
  { NAME forced ROOT pod FLAGS { RECORD_OVERRIDE RECORD } NODE_STATES { pod } }
  { NAME barred ROOT rig FLAGS { RECORD_OVERRIDE } NODE_STATES { rig } }
  { NAME walk ROOT cart NODE_STATES { wheel }
    SEQUENCES {
      { NAME roll EVENTS {
          { transform_blend FLAGS { TRANSLATE } NODE wheel TRANSLATE_START { 0.0 0.0 0.0 }
            TRANSLATE_END { 4.0 0.0 0.0 } TRANSLATE_RATE { 2.0 0.0 0.0 } DURATION 2.0 }
          { transform_blend FLAGS { TRANSLATE } NODE wheel TRANSLATE_START { 4.0 0.0 0.0 }
            TRANSLATE_END { 4.0 3.0 0.0 } TRANSLATE_RATE { 0.0 1.0 0.0 } DURATION 3.0 } } }
      { NAME fade EVENTS {
          { opacity_fade TIME 0.3 NODE wheel START_ON 1 END_ON 1 START 1.0 END 0.0 RATE -0.25 DURATION 4.0 } } } } }
  { NAME drop ROOT loose SEQUENCES { { NAME fall EVENTS { { game_callback TIME 5.0 VALUE 1 } } } } }
} })";

using Chunks = std::map<std::string, std::vector<uint8_t>>;

// The callback's records are kept as bare pointers, and the tests only count them. Growth of the
// activation table therefore does no harm here, but reading through these pointers later could.
std::vector<ActivationRecord*> g_reported;
void collect(ActivationRecord* r) { g_reported.push_back(r); }

// Each test gets a fresh node pool, registry, animation file and loaded animation table. The
// switches and the callback are process-wide, so SetUp sets them all again instead of relying on
// what the previous test left.
class ActivationTest : public kwtest::SceneTest {
 protected:
  std::string anim_path, save_path, again_path;
  Node* first = nullptr;  // holds pool index 0, which records treat as none
  Node* crate = nullptr;
  Node* part = nullptr;
  Node* box = nullptr;
  Node* pod = nullptr;
  Node* rig = nullptr;
  Node* cart = nullptr;
  Node* wheel = nullptr;
  Node* loose = nullptr;
  Animation* spin = nullptr;
  Animation* plain = nullptr;
  Animation* forced = nullptr;
  Animation* barred = nullptr;

  void SetUp() override {
    SceneTest::SetUp();
    // The registry and the save switch must be ready before qEffInit, because that call registers
    // the chunk handlers, and only while saving is on.
    qAppCreateSaveRegistry();
    qEffSetSaveEnabled(1);
    qEffSetRecordActivations(1);
    qEffSetReportActivations(1);
    qEffSetActivationCallback(nullptr);
    g_reported.clear();
    qEffInit();
    anim_path = scratch("anim.qbd");
    save_path = scratch("first.sav");
    again_path = scratch("again.sav");
    // Made before the other nodes so that it takes pool index 0. A crate made first would get that
    // index, and its starts would leave no records.
    first = object("first");
    // The roots stand in a world, so that a start adds no tree of its own.
    Node* w = kwWorldNew();
    kwNodeSetDescription(w, "world1");
    qEffSetWorld(w);
    crate = object("crate");
    part = object("part");
    kwNodeAddChild(crate, part);
    box = object("box");
    pod = object("pod");
    rig = object("rig");
    cart = object("cart");
    wheel = object("wheel");
    kwNodeAddChild(cart, wheel);
    // Only the roots are attached here; part and wheel come along below crate and cart.
    for (Node* n : {crate, box, pod, rig, cart}) kwNodeAddChild(w, n);
    loose = object("loose");  // outside the world: each start adds its tree
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(qanimCompile({{kSource, "t.qanim", "", 0}}, {}, &bytes, &error)) << error;
    ASSERT_TRUE(testWriteFile(anim_path, bytes));
    qEffAnimSetFile(anim_path.c_str());
    ASSERT_EQ(qEffAnimLoadAll(nullptr), 0);
    // These point into the loaded animation table. Another qEffInit or qEffAnimFreeAll frees that
    // table, after which an animation has to be looked up again.
    spin = qEffAnimFind("spin");
    plain = qEffAnimFind("plain");
    forced = qEffAnimFind("forced");
    barred = qEffAnimFind("barred");
    ASSERT_TRUE(spin && plain && forced && barred);
  }
  void TearDown() override {
    // Shutdown runs while the nodes still exist; SceneTest::TearDown comes last.
    qEffShutdown();
    qEffSetActivationCallback(nullptr);
    qAppFreeSaveRegistry();
    qutl_frame_time = 0;
    SceneTest::TearDown();
  }

  std::string scratch(const char* what) const { return (dir_.path() / what).string(); }
  TestTempDir dir_{"act"};  // short: the animation file's name has a limit

  // A start that leaves its record whether or not the start records it.
  Animation* startRecorded(Animation* a, Node* node) {
    // The count tells whether the start already left a record, so none is written twice. The
    // explicit call obeys the same switches and overrides as the start, so it adds an entry only
    // where recording is allowed for this animation.
    int before = qEffActivationCount();
    Animation* run = qEffAnimActivate(a, node, 0, 0, 0);
    if (qEffActivationCount() == before) qEffRecordActivate(a, node, {0, 0, 0});
    return run;
  }

  void stopRecorded(Animation* a, Node* node) {
    // Works like startRecorded: the reset record is written by hand only if the stop did not add
    // one itself.
    int before = qEffActivationCount();
    qEffAnimStop(a, node);
    if (qEffActivationCount() == before) qEffRecordReset(a, node);
  }

  static Chunks read(const std::string& path) {
    Chunks out;
    std::vector<uint8_t> bytes;
    CQarFile archive;
    // A file that can't be read gives an empty map instead of a failure, so callers notice it
    // through missing chunks or a count of 0.
    if (!platReadFile(path.c_str(), bytes) || !archive.OpenRead(path.c_str())) return out;
    for (int i = 0; i < archive.count; ++i) {
      const QarEntry& e = archive.entries[i];
      // The bytes are cut straight from the file by offset and size, so comparisons see exactly
      // what was written and not what a reader made of it.
      out[e.name] = std::vector<uint8_t>(bytes.begin() + e.offset, bytes.begin() + e.offset + e.size);
    }
    return out;
  }
  static std::vector<uint8_t> fileBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    platReadFile(path.c_str(), bytes);
    return bytes;
  }
  static int count(const Chunks& chunks, const std::string& prefix) {
    int n = 0;
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. "Anim/" therefore does not count "AnimActivation/" chunks. The comparison adds 1 or 0.
    for (const auto& [name, bytes] : chunks) n += name.rfind(prefix, 0) == 0;
    return n;
  }
  // "spin" running mid-way: its main sequence at its second event, clocks
  // and counters that a fresh start would not have.
  void runSpinMidway() {
    // An ASSERT in a helper returns from the helper only, so a failed start leaves the remaining
    // fields unset while the calling test goes on.
    ASSERT_NE(startRecorded(spin, nullptr), nullptr);
    spin->state = QEFF_ANIM_RUNNING;
    // The clock values here are binary fractions such as 1.75 and 0.75, which a float holds
    // exactly, so the tests can compare them with EXPECT_EQ after a load.
    spin->clock = 1.75f;
    spin->damage_left = 3.5f;
    spin->velocity = {0.5f, 0, -1};
    spin->activation_node = box;
    spin->activation_position = {1, 2, 3};
    AnimSequence& s = spin->sequences[0];
    // The 32-bit value at offset 4 of an event record is the record's size. Adding the first
    // record's size to the start of the events gives the second event.
    s.current = s.events + qEffAnimI32(s.events, 4);
    s.run_state = QEFF_SEQ_IN_EVENT;
    s.seq_clock = 1.75f;
    s.event_clock = 0.75f;
    s.loop_time = 4;
    s.loop_count = 2;
    // The two sequences are left in different states, so a load that gave both the same state
    // would be noticed.
    spin->sequences[1].run_state = QEFF_SEQ_FINISHED;
  }
};

// ---- Recording and reporting

struct RuleCase {
  const char* name;
  int record, report;
  uint32_t flags;        // set on the animation
  bool first_node;       // started at the node of pool index 0
  // Kept means that the record stays in the table, reported that the callback received it. The two
  // are independent: a record can be reported without being kept.
  bool kept, reported;
};

class RecordingRules : public ActivationTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(RecordingRules, EveryFormObeysBothSwitchesAndTheOverrides) {
  const RuleCase& c = GetParam();
  qEffSetRecordActivations(c.record);
  qEffSetReportActivations(c.report);
  qEffSetActivationCallback(collect);
  // The flags are added to those the animation was loaded with; the next test loads the animations
  // afresh, so nothing has to be undone.
  plain->flags |= c.flags;
  Node* at = c.first_node ? first : box;
  ASSERT_EQ(kwNodeToIndex(first), 0);
  const Vec3 v{1, 2, 3};
  // The order of the calls is part of the check: the kinds run from 1 to 5 in this order, which is
  // why record i is expected to have kind i + 1.
  ActivationRecord* made[] = {
      qEffRecordActivateAt(plain, at, v, v, v),
      qEffRecordActivate(plain, at, v),
      qEffRecordActivateRelative(plain, at, pod, v, v),
      qEffRecordActivateTargeted(plain, at, pod, v, rig, v),
      qEffRecordReset(plain, at),
  };
  // A caller gets a record back if it was kept or reported, and null only if neither happened.
  for (ActivationRecord* r : made) EXPECT_EQ(r != nullptr, c.kept || c.reported);
  EXPECT_EQ(qEffActivationCount(), c.kept ? 5 : 0);
  EXPECT_EQ(g_reported.size(), c.reported ? 5u : 0u);
  if (c.kept) {
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(qEffActivationAt(i)->kind, i + 1);
      // The number equals the table index here because the table was empty before the first call.
      EXPECT_EQ(qEffActivationAt(i)->number, i);
      EXPECT_STREQ(qEffActivationAt(i)->animation, "plain");
    }
  }
}

// Each public form once, each start followed by a stop.
void startAndStopEveryForm(Animation* a, Node* at, Node* reference, Node* target) {
  // Each start is followed by its stop, so the next form finds the animation idle and does not
  // have to create a second instance.
  Vec3 v{0, 1, 0};
  ASSERT_NE(qEffAnimActivateAt(a, at, 1, 2, 3, 0, 0, 0, 0, 0, 0), nullptr);
  qEffAnimStop(a, at);
  ASSERT_NE(qEffAnimActivate(a, at, 0, 0, 0), nullptr);
  qEffAnimStop(a, at);
  ASSERT_NE(qEffAnimActivateRelative(a, at, reference, &v, &v), nullptr);
  qEffAnimStop(a, at);
  ASSERT_NE(qEffAnimActivateTargeted(a, at, reference, &v, target, &v), nullptr);
  qEffAnimStop(a, at);
}

TEST_F(ActivationTest, WithRecordingOffStartsAndStopsOfEveryFormLeaveNoRecord) {
  qEffSetRecordActivations(0);
  qEffSetReportActivations(0);
  // The calls go through the public starts and stops, not the recording functions, so this also
  // covers the recording calls made inside them.
  startAndStopEveryForm(plain, box, pod, rig);
  EXPECT_EQ(qEffActivationCount(), 0);
}

TEST_F(ActivationTest, WithRecordingOnEveryPublicStartAndStopLeavesARecordOfItsKind) {
  qEffSetReportActivations(0);
  startAndStopEveryForm(plain, box, pod, rig);
  std::vector<int> kinds;
  for (int i = 0; i < qEffActivationCount(); ++i) kinds.push_back(qEffActivationAt(i)->kind);
  // Four starts and four stops give eight records, with a reset after each start.
  EXPECT_EQ(kinds, (std::vector<int>{QEFF_ACTIVATE_AT, QEFF_ACTIVATE_RESET, QEFF_ACTIVATE_NODE, QEFF_ACTIVATE_RESET,
                                     QEFF_ACTIVATE_RELATIVE, QEFF_ACTIVATE_RESET, QEFF_ACTIVATE_TARGETED,
                                     QEFF_ACTIVATE_RESET}));
  // Index 4 is the third start, the relative one, and its first parameter is the index of the
  // reference node.
  EXPECT_EQ(qEffActivationAt(4)->params[0], kwNodeToIndex(pod));
}

// The columns are the record switch, the report switch, the animation's flags, whether node index
// 0 is used, and the expected kept and reported. An override flag makes the animation's own RECORD
// or REPORT bit decide in place of the switch: the override without the bit means no. Index 0 and
// an added root suppress both results, but a record override still keeps a record at index 0.
INSTANTIATE_TEST_SUITE_P(
    Switches, RecordingRules,
    ::testing::Values(RuleCase{"RecordOnly", 1, 0, 0, false, true, false},
                      RuleCase{"BothOff", 0, 0, 0, false, false, false},
                      RuleCase{"ReportOnlyGivesTheRecordBackUnkept", 0, 1, 0, false, false, true},
                      RuleCase{"BothOn", 1, 1, 0, false, true, true},
                      RuleCase{"RecordOverrideOn", 0, 0, QEFF_ANIM_RECORD_OVERRIDE | QEFF_ANIM_RECORD, false, true,
                               false},
                      RuleCase{"RecordOverrideOff", 1, 0, QEFF_ANIM_RECORD_OVERRIDE, false, false, false},
                      RuleCase{"ReportOverrideOn", 0, 0, QEFF_ANIM_REPORT_OVERRIDE | QEFF_ANIM_REPORT, false, false,
                               true},
                      RuleCase{"ReportOverrideOff", 1, 1, QEFF_ANIM_REPORT_OVERRIDE, false, true, false},
                      RuleCase{"RootAddedToTheWorld", 1, 1, QEFF_ANIM_ROOT_ADDED, false, false, false},
                      RuleCase{"NodeOfIndexZero", 1, 1, 0, true, false, false},
                      RuleCase{"OverrideIgnoresTheNodeIndex", 0, 0, QEFF_ANIM_RECORD_OVERRIDE | QEFF_ANIM_RECORD,
                               true, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActivationTest, ARecordCarriesItsNodeIndicesAndParametersByKind) {
  // A targeted record packs two node and position groups: params 0 to 3 hold the reference node
  // and its position, params 4 to 7 the target and its position. Positions are stored as the bit
  // patterns of floats in integer slots, hence the bit_cast.
  ActivationRecord* r = qEffRecordActivateTargeted(plain, box, pod, {1, 2, 3}, rig, {4, 5, 6});
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->node_index, kwNodeToIndex(box));
  EXPECT_EQ(r->params[0], kwNodeToIndex(pod));
  EXPECT_EQ(std::bit_cast<float>(r->params[3]), 3.0f);
  EXPECT_EQ(r->params[4], kwNodeToIndex(rig));
  EXPECT_EQ(std::bit_cast<float>(r->params[7]), 6.0f);
  // Without a node the index is -1, which differs from the pool index 0. This form has no
  // reference node, so its position begins at params[0] and z is in params[2].
  r = qEffRecordActivate(plain, nullptr, {7, 8, 9});
  EXPECT_EQ(r->node_index, -1);
  EXPECT_EQ(std::bit_cast<float>(r->params[2]), 9.0f);
}

TEST_F(ActivationTest, TheTableDoublesWhenFullAndKeepsEveryRecordInOrder) {
  // One more than twice the first size makes the table grow twice, so records copied by an earlier
  // growth must survive a later one too.
  const int n = 2 * QEFF_ACTIVATION_TABLE_SIZE + 1;
  for (int i = 0; i < n; ++i) qEffRecordActivate(plain, box, {static_cast<float>(i), 0, 0});
  ASSERT_EQ(qEffActivationCount(), n);
  const int size = QEFF_ACTIVATION_TABLE_SIZE;
  // The first and last record and the two on either side of the first growth: the places where a
  // wrong copy would show.
  for (int i : {0, size - 1, size, n - 1}) {
    EXPECT_EQ(qEffActivationAt(i)->number, i);
    EXPECT_EQ(std::bit_cast<float>(qEffActivationAt(i)->params[0]), static_cast<float>(i));
  }
  // The count itself is one past the last valid index and must give null.
  EXPECT_EQ(qEffActivationAt(n), nullptr);
}

// A host whose callback starts another animation, as a peer that answers.
Animation* g_answer = nullptr;
void answer(ActivationRecord*) {
  Animation* a = g_answer;
  // Cleared before the nested call, because that record is reported as well and comes back into
  // this function. Otherwise each answer would cause another without end.
  g_answer = nullptr;
  if (a) qEffRecordActivate(a, nullptr, {0, 0, 0});
}

TEST_F(ActivationTest, ARecordComesBackWholeWhenTheCallbackGrowsTheTable) {
  qEffSetReportActivations(0);
  // Reporting is off while the table is filled to one below its size, so the callback answers only
  // the record that takes the last place.
  for (int i = 0; i < QEFF_ACTIVATION_TABLE_SIZE - 1; ++i) qEffRecordActivate(plain, nullptr, {0, 0, 0});
  qEffSetReportActivations(1);
  qEffSetActivationCallback(answer);
  g_answer = spin;
  ActivationRecord* r = qEffRecordActivate(plain, box, {0, 0, 0});  // fills the table; the answer grows it
  ASSERT_NE(r, nullptr);
  // The returned record must still be readable after the nested call moved the table to larger
  // storage; a pointer taken before the growth would refer to the old one.
  EXPECT_EQ(r->number, QEFF_ACTIVATION_TABLE_SIZE - 1);
  EXPECT_EQ(r->node_index, kwNodeToIndex(box));
  // The filling gives size - 1 records, the outer call one and the answer one, so the count is
  // size + 1 and the answer sits at index size.
  EXPECT_EQ(qEffActivationCount(), QEFF_ACTIVATION_TABLE_SIZE + 1);
  EXPECT_STREQ(qEffActivationAt(QEFF_ACTIVATION_TABLE_SIZE)->animation, "spin");
}

// ---- Replay

struct BadRecord {
  const char* name;
  // A plain function pointer is enough, since the lambdas below capture nothing.
  void (*spoil)(ActivationRecord& r);
};

class ReplayRefuses : public ActivationTest, public ::testing::WithParamInterface<BadRecord> {};

TEST_P(ReplayRefuses, ARecordThatFailsItsCheckIssuesNothing) {
  // A copy is spoiled, so the record in the table stays intact. The relative form is used because
  // it has a reference node that one of the cases can break.
  ActivationRecord r = *qEffRecordActivateRelative(plain, box, pod, {1, 1, 1}, {0, 0, 0});
  GetParam().spoil(r);
  // Both directions must check the record before acting, and the state shows that a refused record
  // started nothing.
  EXPECT_EQ(qEffProcessActivationRecord(&r), -1);
  EXPECT_EQ(qEffResetActivationRecord(&r), -1);
  EXPECT_EQ(plain->state, QEFF_ANIM_IDLE);
}

// Valid kinds are 1 to 5, so 0 and 6 lie just outside. The name filled with 'a' has no terminator
// within its array. An index of 1 << 20 lies beyond the pool, while the last pool slot is in range
// but holds no node, so a range check alone would not be enough.
INSTANTIATE_TEST_SUITE_P(
    Checks, ReplayRefuses,
    ::testing::Values(BadRecord{"KindZero", [](ActivationRecord& r) { r.kind = 0; }},
                      BadRecord{"KindSix", [](ActivationRecord& r) { r.kind = 6; }},
                      BadRecord{"UnknownAnimation", [](ActivationRecord& r) { std::strcpy(r.animation, "ghost"); }},
                      BadRecord{"UnterminatedName",
                                [](ActivationRecord& r) { std::memset(r.animation, 'a', sizeof r.animation); }},
                      BadRecord{"NodeOutsideThePool", [](ActivationRecord& r) { r.node_index = 1 << 20; }},
                      BadRecord{"FreeNode", [](ActivationRecord& r) { r.node_index = kwNodeArraySize() - 1; }},
                      BadRecord{"DeadReferenceNode", [](ActivationRecord& r) { r.params[0] = 1 << 20; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActivationTest, AnInvalidAnimationIsNotReissued) {
  // The record is made while the animation is still valid, so only the later state can be the
  // cause of the refusal.
  ActivationRecord r = *qEffRecordActivate(plain, box, {0, 0, 0});
  plain->state = QEFF_ANIM_INVALID;
  EXPECT_EQ(qEffProcessActivationRecord(&r), -1);
}

TEST_F(ActivationTest, AReplayedRecordStartsItsFormAndAResetRecordStops) {
  ActivationRecord r = *qEffRecordActivateRelative(plain, box, pod, {1, 2, 3}, {0, 0, 0});
  ASSERT_EQ(qEffProcessActivationRecord(&r), 0);
  EXPECT_EQ(plain->state, QEFF_ANIM_RUNNING);
  // For a relative start the reference node becomes the activation node, not the node that was
  // started.
  EXPECT_EQ(plain->activation_node, pod);
  EXPECT_EQ(plain->activation_position.z, 3.0f);
  ActivationRecord stop = *qEffRecordReset(plain, box);
  EXPECT_EQ(qEffProcessActivationRecord(&stop), 0);
  EXPECT_EQ(plain->state, QEFF_ANIM_IDLE);
  // Replaying does not use a record up: the same one starts the animation again.
  // qEffResetActivationRecord then takes this start record and stops what it names.
  ASSERT_EQ(qEffProcessActivationRecord(&r), 0);
  EXPECT_EQ(qEffResetActivationRecord(&r), 0);
  EXPECT_EQ(plain->state, QEFF_ANIM_IDLE);
}

// ---- Saves

TEST_F(ActivationTest, SaveLoadAndSaveAgainGiveTheSameBytes) {
  runSpinMidway();
  // Start, stop and start again, so that the order of the records matters: replaying them out of
  // order could leave the animation stopped.
  startRecorded(plain, box);
  stopRecorded(plain, box);
  startRecorded(plain, box);
  startRecorded(forced, nullptr);
  // part is among the node states of "spin", so its position and opacity go into that animation's
  // chunk.
  translate(part, 4, 5, 6);
  kwObject3DSetOpacityIsSet(part, 1);
  kwObject3DSetOpacity(part, 0.25f);
  ASSERT_EQ(qAppSaveGame(save_path.c_str()), 1);
  // Everything the save holds is changed before it is loaded.
  qEffAnimStop(spin, nullptr);
  qEffAnimStop(plain, box);
  spin->sequences[0].current = spin->sequences[0].events;
  translate(part, 0, 0, 0);
  kwObject3DSetOpacityIsSet(part, 0);
  ASSERT_EQ(qAppLoadGame(save_path.c_str()), 1);
  ASSERT_EQ(qAppSaveGame(again_path.c_str()), 1);
  Chunks first_save = read(save_path), second = read(again_path);
  // One record for spin, three for plain and one for forced make five. Index 2 is therefore
  // plain's stop, and three animations are running at the time of the save.
  EXPECT_EQ(count(first_save, "AnimActivation/"), 5);
  EXPECT_EQ(qEffActivationAt(2)->kind, QEFF_ACTIVATE_RESET);
  EXPECT_EQ(plain->state, QEFF_ANIM_RUNNING);
  EXPECT_EQ(count(first_save, "RunningAnim/"), 3);
  // The comparison by chunk shows which contents differ; the one of the file bytes also covers the
  // archive around them.
  EXPECT_EQ(first_save, second);
  EXPECT_EQ(fileBytes(save_path), fileBytes(again_path));
}

TEST_F(ActivationTest, ARunningAnimationComesBackAtTheSameEventWithTheSameClocks) {
  // Without records: RunningAnim alone brings it back.
  runSpinMidway();
  qEffClearActivations();
  const AnimSequence saved = spin->sequences[0];
  // The position is kept as an offset from the events, because a saved pointer would mean nothing
  // after a load.
  const ptrdiff_t offset = saved.current - saved.events;
  ASSERT_EQ(qAppSaveGame(save_path.c_str()), 1);
  qEffAnimStop(spin, nullptr);
  spin->sequences[0].current = spin->sequences[0].events;
  spin->sequences[0].seq_clock = 0;
  spin->clock = 0;
  ASSERT_EQ(qAppLoadGame(save_path.c_str()), 1);
  EXPECT_EQ(spin->state, QEFF_ANIM_RUNNING);
  // Setting the state is not enough: the load must also put the tick back on the action node, as a
  // normal start does.
  EXPECT_EQ(spin->action_node->action_callback, qEffAnimTick);
  EXPECT_EQ(spin->clock, 1.75f);
  EXPECT_EQ(spin->damage_left, 3.5f);
  EXPECT_EQ(spin->velocity.z, -1.0f);
  EXPECT_EQ(spin->activation_node, box);
  EXPECT_EQ(spin->activation_position.y, 2.0f);
  const AnimSequence& s = spin->sequences[0];
  EXPECT_EQ(s.current - s.events, offset);
  EXPECT_EQ(s.run_state, QEFF_SEQ_IN_EVENT);
  EXPECT_EQ(s.seq_clock, saved.seq_clock);
  EXPECT_EQ(s.event_clock, saved.event_clock);
  EXPECT_EQ(s.loop_time, saved.loop_time);
  EXPECT_EQ(s.loop_count, saved.loop_count);
  EXPECT_EQ(spin->sequences[1].run_state, QEFF_SEQ_FINISHED);
}

TEST_F(ActivationTest, ARunningInstanceOnACopiedTreeIsCreatedAgainByTheLoad) {
  Animation* drop = qEffAnimFind("drop");
  ASSERT_NE(drop, nullptr);
  // The first start uses the loaded animation itself. The second finds it running and gets a new
  // instance with its own copy of the tree.
  ASSERT_EQ(qEffAnimActivateAt(drop, nullptr, 1, 2, 3, 0, 0, 0, 0, 0, 0), drop);
  Animation* copy = qEffAnimActivateAt(drop, nullptr, 4, 5, 6, 0, 0, 0, 0, 0, 0);
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy, drop);
  ASSERT_TRUE(copy->flags & QEFF_ANIM_TREE_COPIED);
  // Different clocks let the end of the test tell the two instances apart.
  drop->clock = 1.5f;
  copy->clock = 2.5f;
  // Without records: RunningAnim alone brings both back.
  qEffClearActivations();
  ASSERT_EQ(qAppSaveGame(save_path.c_str()), 1);
  EXPECT_EQ(count(read(save_path), "Running"), 2);
  // A fresh session: the copy and its tree are gone.
  qEffAnimStop(copy, nullptr);
  qEffAnimStop(drop, nullptr);
  ASSERT_EQ(loose->parent_count, 0);
  // This frees the table, so drop and copy must not be used any more; drop is looked up again
  // below, and its empty instance chain shows that the copy is gone.
  qEffAnimFreeAll();
  ASSERT_EQ(qEffAnimLoadAll(nullptr), 0);
  drop = qEffAnimFind("drop");
  ASSERT_NE(drop, nullptr);
  ASSERT_EQ(drop->next_instance, nullptr);
  ASSERT_EQ(qAppLoadGame(save_path.c_str()), 1);
  std::vector<float> clocks;
  // Instances hang from the loaded animation through next_instance. Each needs its tree in the
  // world, and the original must come first with its own clock, followed by the copy.
  for (Animation* i = drop; i; i = i->next_instance) {
    EXPECT_EQ(i->state, QEFF_ANIM_RUNNING);
    EXPECT_EQ(kwNodeGetRoot(i->root), qEffGetWorld());
    clocks.push_back(i->clock);
  }
  EXPECT_EQ(clocks, (std::vector<float>{1.5f, 2.5f}));
}

// Frames of every running animation, as the world step runs them.
void frames(int n) {
  qutl_frame_time = 0.1f;
  for (int i = 0; i < n; ++i) {
    // The total time moves with the frame time, so code that reads either clock sees the same
    // progress.
    qutl_total_time += qutl_frame_time;
    kwListRunFrame();
  }
}

// What is compared between the saved and the unsaved run. Events are offsets, not pointers, and
// the two array places belong to the sequences "roll" and "fade".
struct Pose {
  Vec3 at{};
  float opacity = 0;
  ptrdiff_t event[2] = {};
  float seq_clock[2] = {};
  float clock = 0;
};
void expectSame(const Pose& a, const Pose& b) {
  // A tolerance of 0: the continued run has to reach the same floats, not merely close ones.
  kwtest::expectVec(a.at, b.at.x, b.at.y, b.at.z, 0);
  EXPECT_EQ(a.opacity, b.opacity);
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(a.event[k], b.event[k]) << k;
    EXPECT_EQ(a.seq_clock[k], b.seq_clock[k]) << k;
  }
  EXPECT_EQ(a.clock, b.clock);
}

Pose pose(Node* wheel, const Animation* walk) {
  Pose p;
  kwObject3DGetTranslate(wheel, &p.at.x, &p.at.y, &p.at.z);
  kwObject3DGetOpacity(wheel, &p.opacity);
  for (int k = 0; k < 2; ++k) {
    p.event[k] = walk->sequences[k].current - walk->sequences[k].events;
    p.seq_clock[k] = walk->sequences[k].seq_clock;
  }
  p.clock = walk->clock;
  return p;
}

TEST_F(ActivationTest, AfterALoadAnAnimationRunsOnToTheSameTransformsAsAnUnsavedRun) {
  Animation* walk = qEffAnimFind("walk");
  ASSERT_NE(startRecorded(walk, nullptr), nullptr);
  // Seven frames reach 0.7 s: the first move lasts 2 s, and the fade began at 0.3 s.
  frames(7);  // inside the first move and the fade
  ASSERT_EQ(qAppSaveGame(save_path.c_str()), 1);
  // Another 25 frames reach 3.2 s, beyond the first move's 2 s but within the second, which lasts
  // 3 s.
  frames(25);  // past the first move into the second
  const Pose unsaved = pose(wheel, walk);
  ASSERT_GT(unsaved.event[0], 0);  // it moved on to the second move
  ASSERT_LT(unsaved.opacity, 1.0f);
  ASSERT_EQ(qAppLoadGame(save_path.c_str()), 1);
  // The load went back to the state at 0.7 s, so the same 25 frames are run again for a fair
  // comparison.
  frames(25);
  expectSame(pose(wheel, walk), unsaved);
}

TEST_F(ActivationTest, ALitLightAndASoundingNodeComeBackInPlaceBelowTheirParents) {
  runSpinMidway();
  // The first named light and sound node are entry 1 of their arrays, not entry 0.
  Node* lamp = spin->lights[1].node;
  Node* hum = spin->sound_nodes[1].node;
  kwNodeAddChild(part, lamp);
  kwLightSetTranslate(lamp, 1, 2, 3);
  kwNodeSetActive(lamp, 1);
  // The node is placed by hand, so the flag that marks it as in the world has to be set by hand
  // too.
  spin->lights[1].in_world = 1;
  kwNodeAddChild(crate, hum);
  kwSoundSetTranslate(hum, 4, 5, 6);
  spin->sound_nodes[1].in_world = 1;
  ASSERT_EQ(qAppSaveGame(save_path.c_str()), 1);
  // Parent, position and active flag are all undone, so whatever is right after the load came from
  // the save.
  kwNodeDetach(lamp);
  kwLightSetTranslate(lamp, 0, 0, 0);
  kwNodeSetActive(lamp, 0);
  kwNodeDetach(hum);
  kwSoundSetTranslate(hum, 0, 0, 0);
  ASSERT_EQ(qAppLoadGame(save_path.c_str()), 1);
  // Exactly one parent: the load must attach the node once, not add it beside an earlier
  // attachment.
  ASSERT_EQ(lamp->parent_count, 1);
  EXPECT_EQ(lamp->parents[0], part);
  EXPECT_TRUE(lamp->flags & KW_ACTIVE);
  kwtest::expectVec(static_cast<Light*>(lamp->class_data)->translate, 1, 2, 3);
  EXPECT_EQ(spin->lights[1].in_world, 1);
  ASSERT_EQ(hum->parent_count, 1);
  EXPECT_EQ(hum->parents[0], crate);
  Vec3 at{};
  kwSoundGetTranslate(hum, &at.x, &at.y, &at.z);
  kwtest::expectVec(at, 4, 5, 6);
  EXPECT_EQ(spin->sound_nodes[1].in_world, 1);
}

TEST_F(ActivationTest, SavedNodeStatesAreAppliedWithTheirOpacity) {
  qEffSetRecordActivations(0);  // as the game sets it: only "forced" is saved
  translate(pod, 7, 8, 9);
  rotate(pod, 0.5f, 0, 0);
  kwObject3DSetOpacityIsSet(pod, 1);
  kwObject3DSetOpacity(pod, 0.5f);
  // "forced" was never started here, so there is no running state that could bring pod back; the
  // node states in its Anim chunk have to.
  ASSERT_EQ(qAppSaveGame(save_path.c_str()), 1);
  translate(pod, 0, 0, 0);
  rotate(pod, 0, 0, 0);
  kwObject3DSetOpacity(pod, 1);
  kwObject3DSetOpacityIsSet(pod, 0);
  ASSERT_EQ(qAppLoadGame(save_path.c_str()), 1);
  kwtest::expectVec(rec(pod)->matrix.t, 7, 8, 9);
  EXPECT_EQ(rec(pod)->rotate.x, 0.5f);
  // The switch and the value are separate: the opacity of 0.5 must come back together with the
  // flag that turns it on.
  EXPECT_TRUE(rec(pod)->object_flags & KW_OBJ_OPACITY_ON);
  EXPECT_EQ(rec(pod)->opacity, 0.5f);
}

// What a saved game holds: RunningAnim and Anim take an animation when its
// starts would be recorded, so with recording off, as the game sets it,
// only animations whose own flags force recording are saved.
struct HoldCase {
  const char* name;
  int record;
  const char* animation;
  bool held;
};

class WhatASaveHolds : public ActivationTest, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(WhatASaveHolds, RunningAndAnimChunksFollowTheRecordingDecision) {
  const HoldCase& c = GetParam();
  qEffSetRecordActivations(c.record);
  Animation* a = qEffAnimFind(c.animation);
  ASSERT_NE(qEffAnimActivate(a, nullptr, 0, 0, 0), nullptr);
  ASSERT_EQ(qAppSaveGame(save_path.c_str()), 1);
  Chunks chunks = read(save_path);
  char key[32];
  // Chunk names carry the table index. "plain" is entry 2, which gives Anim0002 here and
  // Running002 below.
  std::snprintf(key, sizeof key, "Anim/Anim%04d", static_cast<int>(a - qEffAnimTable()));
  EXPECT_EQ(chunks.count(key), c.held ? 1u : 0u);
  std::snprintf(key, sizeof key, "RunningAnim/Running%03d", static_cast<int>(a - qEffAnimTable()));
  EXPECT_EQ(chunks.count(key), c.held ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Recordable, WhatASaveHolds,
                         ::testing::Values(HoldCase{"OffPlain", 0, "plain", false},
                                           HoldCase{"OffForced", 0, "forced", true},
                                           HoldCase{"OffBarred", 0, "barred", false},
                                           HoldCase{"OnPlain", 1, "plain", true},
                                           HoldCase{"OnForced", 1, "forced", true},
                                           HoldCase{"OnBarred", 1, "barred", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActivationTest, AGameSavedWithoutRecordsStillRestoresMarkedAnimations) {
  // A previous load restored "plain" from its records and left the mark.
  qEffSetRecordActivations(0);
  plain->flags |= QEFF_ANIM_RECORD_OVERRIDE | QEFF_ANIM_RECORD;
  ASSERT_EQ(qAppSaveGame(save_path.c_str()), 1);  // plain idle, no records kept
  ASSERT_EQ(count(read(save_path), "AnimActivation/"), 0);
  // Set after the save, so the flag exists only in the session and the load has to find the
  // animation by it.
  plain->flags |= QEFF_ANIM_RESTORED;
  _qEffAnimActivate(plain, nullptr, 0, 0, 0);
  ASSERT_EQ(qAppLoadGame(save_path.c_str()), 1);
  // The save has plain idle and no record of it, so the load must stop it because of the mark
  // alone and then remove the mark.
  EXPECT_EQ(plain->state, QEFF_ANIM_IDLE);
  EXPECT_FALSE(plain->flags & QEFF_ANIM_RESTORED);
}

TEST_F(ActivationTest, ALoadStopsTheRecordedAnimationsAndEmptiesTheTable) {
  startRecorded(plain, box);
  ASSERT_EQ(qAppSaveGame(save_path.c_str()), 1);
  qEffAnimStop(plain, box);
  qEffClearActivations();
  startRecorded(spin, nullptr);  // of this session, not of the save
  // Plain runs again before the load, so the table holds records of this session that must not mix
  // with the one in the save.
  qEffAnimActivate(plain, box, 0, 0, 0);
  ASSERT_EQ(qAppLoadGame(save_path.c_str()), 1);
  EXPECT_EQ(spin->state, QEFF_ANIM_IDLE);
  // Only the saved record may remain. Spin was recorded in this session and is stopped, while
  // plain is started again from its saved record.
  ASSERT_EQ(qEffActivationCount(), 1);
  EXPECT_STREQ(qEffActivationAt(0)->animation, "plain");
  EXPECT_EQ(plain->state, QEFF_ANIM_RUNNING);
}

// ---- Bad chunks

struct Tamper {
  const char* name;
  const char* chunk;  // the name's prefix in the save
  // Where the bytes go, from the chunk's start (negative: from its end).
  int offset;
  std::vector<uint8_t> bytes;
  // The default of -1 means no cut, since 0 would be a valid size.
  int cut = -1;  // the size the chunk is cut to
};

class TamperedChunks : public ActivationTest, public ::testing::WithParamInterface<Tamper> {};

TEST_P(TamperedChunks, ASpoiledChunkIsSkippedAndTheOthersLoad) {
  const Tamper& t = GetParam();
  runSpinMidway();
  startRecorded(plain, box);
  translate(pod, 1, 1, 1);
  ASSERT_EQ(qAppSaveGame(save_path.c_str()), 1);
  Chunks chunks = read(save_path);
  qEffAnimStop(spin, nullptr);
  qEffAnimStop(plain, box);
  translate(pod, 0, 0, 0);

  // Fed to the loaders without the registry, in the save's order.
  qEffBeginAnimLoad();
  struct Loader {
    const char* prefix;
    // The same order as the registry's: records first, then the running state laid over them, then
    // the node states. The map is sorted and the numbers are zero-padded, so chunks of one kind
    // also come in the order of their index.
    QLoadFunc load;
  } loaders[] = {{"AnimActivation/", qEffLoadActivation},
                 {"RunningAnim/", qEffLoadRunningAnim},
                 {"Anim/", qEffLoadAnimState}};
  bool spoiled = false;
  for (const Loader& l : loaders) {
    for (auto& [name, bytes] : chunks) {
      if (name.rfind(l.prefix, 0) != 0) continue;
      // A copy, so the chunk in the map keeps its saved bytes.
      std::vector<uint8_t> data = bytes;
      // Only the first chunk that matches is spoiled; the others must load as usual.
      if (name.rfind(t.chunk, 0) == 0 && !spoiled) {
        spoiled = true;
        // The cut comes first, so a negative offset would count from the shortened end.
        if (t.cut >= 0) data.resize(static_cast<size_t>(t.cut));
        // A negative offset counts from the chunk's end.
        size_t at = t.offset < 0 ? data.size() - static_cast<size_t>(-t.offset) : static_cast<size_t>(t.offset);
        // at() throws when a case points outside its chunk, so a wrong offset fails the test
        // instead of writing past the data.
        for (size_t k = 0; k < t.bytes.size(); ++k) data.at(at + k) = t.bytes[k];
      }
      // Loaders get the key without its section, for example "Running001" and not
      // "RunningAnim/Running001".
      std::string key = name.substr(std::strlen(l.prefix));
      l.load(nullptr, key.c_str(), data.data(), static_cast<int>(data.size()), nullptr);
    }
  }
  ASSERT_TRUE(spoiled);
  // "pod" has its own Anim chunk; it loads whichever chunk was spoiled.
  kwtest::expectVec(rec(pod)->matrix.t, 1, 1, 1);
  const std::string what = t.chunk;
  if (what == "AnimActivation/Activation0000") {
    // Spin's record was skipped whole and added no entry, so the count is 1 and not 2.
    EXPECT_EQ(qEffActivationCount(), 1);  // only plain's record
    EXPECT_EQ(plain->state, QEFF_ANIM_RUNNING);
  }
  if (what == "RunningAnim/Running001") {
    // Spin's record started it again, but not at the saved event.
    EXPECT_EQ(spin->sequences[0].current, spin->sequences[0].events);
    EXPECT_EQ(plain->state, QEFF_ANIM_RUNNING);
  }
}

// Spin is table entry 1: its record is Activation0000, its running chunk
// Running001; pod is "forced", entry 3.
std::vector<uint8_t> nan() { return {0x00, 0x00, 0xC0, 0x7F}; }
std::vector<uint8_t> i32(int32_t v) {
  // The shifts are done on the unsigned value, lowest byte first: -5 becomes FB FF FF FF.
  auto u = static_cast<uint32_t>(v);
  return {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
          static_cast<uint8_t>(u >> 24)};
}

// The offsets follow the chunk layouts. An activation has 88 fixed bytes and then its node states,
// so 87 is one byte short and 88 is the first state's node index. A running chunk has 104 fixed
// bytes, and its first event begins 64 bytes after them, so 103 and 104 + 64 + 10 cut it in the
// fixed part and inside the events. Lights and sound nodes come last and are reached from the end.
INSTANTIATE_TEST_SUITE_P(
    Faults, TamperedChunks,
    ::testing::Values(
        Tamper{"ActivationCut", "AnimActivation/Activation0000", 0, {}, 87},
        Tamper{"ActivationLongerThanItsStates", "AnimActivation/Activation0000", 85, {3}},
        Tamper{"ActivationKindNine", "AnimActivation/Activation0000", 0, {9}},
        Tamper{"ActivationUnterminatedName", "AnimActivation/Activation0000", 8,
               std::vector<uint8_t>(32, 'x')},
        Tamper{"ActivationDeadNode", "AnimActivation/Activation0000", 40, i32(1 << 20)},
        Tamper{"ActivationStateOnAFreeNode", "AnimActivation/Activation0000", 88, i32(200)},
        Tamper{"ActivationStateOfAnotherNode", "AnimActivation/Activation0000", 88, i32(0)},
        Tamper{"ActivationNaNTranslation", "AnimActivation/Activation0000", 88 + 12, nan()},
        Tamper{"RunningCut", "RunningAnim/Running001", 0, {}, 103},
        Tamper{"RunningCutInItsEvents", "RunningAnim/Running001", 0, {}, 104 + 64 + 10},
        Tamper{"RunningIndexOutOfTable", "RunningAnim/Running001", 0, i32(77)},
        Tamper{"RunningOtherName", "RunningAnim/Running001", 8, {'s', 'p', 'u', 'n'}},
        Tamper{"RunningDeadRoot", "RunningAnim/Running001", 40, i32(-5)},
        Tamper{"RunningNotRunning", "RunningAnim/Running001", 76, {QEFF_ANIM_IDLE}},
        Tamper{"RunningNaNClock", "RunningAnim/Running001", 80, nan()},
        Tamper{"RunningSequenceCount", "RunningAnim/Running001", 100, {3}},
        Tamper{"RunningLightCount", "RunningAnim/Running001", 101, {5}},
        Tamper{"RunningEventSize", "RunningAnim/Running001", 104 + 60, i32(8)},
        Tamper{"RunningEventPastItsData", "RunningAnim/Running001", 104 + 52, i32(4000)},
        Tamper{"RunningEventOffBoundary", "RunningAnim/Running001", 104 + 52, i32(6)},
        Tamper{"RunningEventTypeZero", "RunningAnim/Running001", 104 + 64, {0}},
        Tamper{"RunningEventSizeRunsPastTheData", "RunningAnim/Running001", 104 + 64 + 4, i32(999)},
        Tamper{"RunningLightDeadParent", "RunningAnim/Running001", -60 - 4, i32(1 << 20)},
        Tamper{"RunningSoundNodeDeadParent", "RunningAnim/Running001", -4, i32(1 << 20)},
        Tamper{"RunningSoundNodeNaNPosition", "RunningAnim/Running001", -16, nan()},
        Tamper{"AnimCut", "Anim/Anim0001", 0, {}, 40},
        Tamper{"AnimOtherIndex", "Anim/Anim0001", 80, i32(2)},
        Tamper{"AnimNodeStateOfAPlainNode", "Anim/Anim0001", 88, i32(0x7FFFFFFF)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActivationTest, ChunksOfAnotherSessionsAnimationsAreSkipped) {
  std::vector<uint8_t> anim(88, 0);
  std::memcpy(anim.data(), "ghost", 5);
  // The low byte of the index at offset 80. The index fits a loaded animation but the name does
  // not, so a loader that trusted the index alone would change spin.
  anim[80] = 1;  // spin's index, another name
  qEffBeginAnimLoad();
  // All three loaders return 0 for a chunk they skip, so one foreign chunk does not end the whole
  // load.
  EXPECT_EQ(qEffLoadAnimState(nullptr, "Anim0001", anim.data(), static_cast<int>(anim.size()), nullptr), 0);
  EXPECT_EQ(qEffLoadRunningAnim(nullptr, "Running001", anim.data(), static_cast<int>(anim.size()), nullptr), 0);
  EXPECT_EQ(qEffLoadActivation(nullptr, "Activation0000", anim.data(), static_cast<int>(anim.size()), nullptr), 0);
  EXPECT_EQ(spin->state, QEFF_ANIM_IDLE);
  EXPECT_EQ(qEffActivationCount(), 0);
}

// ---- Start-up

TEST_F(ActivationTest, InitRegistersTheChunksOnlyWhileSavingIsOn) {
  auto names = [] {
    std::vector<std::pair<std::string, int>> out;
    for (const QSaveHandler* h : qAppGetSaveRegistry()->handlers) out.emplace_back(h->name, h->order);
    return out;
  };
  using V = std::vector<std::pair<std::string, int>>;
  // The ascending orders put the records before the running states and those before the node
  // states.
  EXPECT_EQ(names(), (V{{"AnimActivation", 50}, {"RunningAnim", 51}, {"Anim", 52}}));
  EXPECT_EQ(qEffInit(), 0);  // a second start registers nothing twice
  EXPECT_EQ(names().size(), 3u);
  // A new, empty registry, because the old one already holds the three handlers and would hide
  // whether the next qEffInit adds any.
  qAppFreeSaveRegistry();
  qAppCreateSaveRegistry();
  // The setter returns the previous value: 1 here, and 0 when saving is turned on again below.
  EXPECT_EQ(qEffSetSaveEnabled(0), 1);
  EXPECT_EQ(qEffInit(), 0);
  EXPECT_TRUE(names().empty());
  EXPECT_EQ(qEffSetSaveEnabled(1), 0);
  // From here on the fixture's pointers such as spin and plain are no longer valid.
  EXPECT_EQ(qEffAnimCount(), 0);  // the start frees the loaded animations
}

TEST_F(ActivationTest, InitFillsTheRandomTableThatAFixedSeedRepeats) {
  qUtlSRand(7);
  qEffAnimFillRandom();
  std::vector<float> a, b;
  for (int i = 0; i < 200; ++i) a.push_back(qEffAnimRandom());
  // Seeding and filling again must also bring the drawing back to the same place, or the second
  // series would differ from the first.
  qUtlSRand(7);
  qEffAnimFillRandom();
  for (int i = 0; i < 200; ++i) b.push_back(qEffAnimRandom());
  EXPECT_EQ(a, b);
  for (float v : a) {
    // Both ends are allowed, so code that uses the value to pick an index must be ready for
    // exactly 1.
    EXPECT_GE(v, 0.0f);
    EXPECT_LE(v, 1.0f);
  }
}

}  // namespace
