// The animation runner over a small world: the shared time budget, start
// kinds and waiting sequences, timed events that end on their end values,
// the ballistic motion, paths, aim and stretch, the staggered triggers, and
// what a corrupt sequence or an unmovable node does.
#include <cmath>
#include <string>

#include "anim_run_fixture.h"
#include "qEffect/qEffAnimHandlers.h"
#include "qClass/kwCamera.h"
#include "qClass/kwLight.h"
#include "qClass/kwSound.h"
#include "qError/qError.h"

namespace {

std::string anim(const std::string& name, const std::string& sequences, const std::string& extra = "") {
  // Equal root names bind successive nodes of that name: a second animation names its own.
  std::string root = extra.find("ROOT") == std::string::npos ? " ROOT world1 " : " ";
  return "{ NAME " + name + root + extra + " SEQUENCES { " + sequences + " } }";
}
std::string seq(const std::string& events, const std::string& extra = "") {
  return "{ NAME s" + std::to_string(std::hash<std::string>{}(events) % 1000) + " " + extra + " EVENTS { " + events +
         " } }";
}

}  // namespace

TEST_F(AnimRunTest, AnEventStartedInThePastRunsInTheFirstFrameAndTheNextSeesTheBudgetLeft) {
  Node* box = object("box");
  // The first blend was due 0.05 s in and takes 0.02 s of the frame's 0.1 s.
  ASSERT_EQ(load(anim("a", seq("{ transform_blend FROM ANIMATION TIME 0.05 FLAGS { TRANSLATE } NODE box"
                               "    TRANSLATE_END { 1.0 0.0 0.0 } TRANSLATE_RATE { 50.0 0.0 0.0 } DURATION 0.02 }"
                               "{ transform_blend FLAGS { TRANSLATE } NODE box TRANSLATE_START { 1.0 0.0 0.0 }"
                               "    TRANSLATE_END { 1.0 9.0 0.0 } TRANSLATE_RATE { 0.0 1.0 0.0 } DURATION 9.0 }"))),
            0);
  run("a");
  frames(1);
  EXPECT_NEAR(at(box).x, 1.0f, 1e-5f);
  // A late start still counts from the frame's start: the rest is 0.08 s.
  EXPECT_NEAR(at(box).y, 0.1f - 0.02f, 1e-5f);
}

TEST_F(AnimRunTest, EventsWaitForTheClockTheirStartKindNames) {
  Node* box = object("box");
  ASSERT_EQ(load(anim("a", seq("{ translate TIME 0.25 FROM SEQUENCE NODE box OFFSET { 1.0 0.0 0.0 } }"
                               "{ translate TIME 0.25 NODE box OFFSET { 2.0 0.0 0.0 } }"))),
            0);
  run("a");
  frames(2);
  EXPECT_EQ(at(box).x, 0.0f);  // a first event timed from its sequence still sees the time pass
  frames(1);
  EXPECT_EQ(at(box).x, 1.0f);
  frames(2);
  EXPECT_EQ(at(box).x, 1.0f);
  frames(1);
  EXPECT_EQ(at(box).x, 2.0f);
}

// Mixed start kinds at frames of 0.1 s: each event is a game callback whose
// value is its place, and the frames it ran in are kept.
struct StartKindCase {
  const char* what;
  const char* events;
  std::vector<int> frames;  // the frame each event runs in, from 1
};

class StartKinds : public AnimRunTest, public ::testing::WithParamInterface<StartKindCase> {};

static std::vector<std::pair<int, int>> g_ran;  // (frame, value)
static int g_frame = 0;

TEST_P(StartKinds, EachEventRunsInTheFrameItsClockReachesItsStart) {
  const StartKindCase& c = GetParam();
  ASSERT_EQ(load(anim("a", seq(c.events))), 0);
  Animation* a = run("a");
  ASSERT_NE(a, nullptr);
  g_ran.clear();
  a->callback = [](Animation*, void*, int v) {
    if (v) g_ran.push_back({g_frame, v});
  };
  for (g_frame = 1; g_frame <= 12; ++g_frame) frames(1);
  std::vector<std::pair<int, int>> expected;
  for (size_t i = 0; i < c.frames.size(); ++i) expected.push_back({c.frames[i], static_cast<int>(i + 1)});
  EXPECT_EQ(g_ran, expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Runner, StartKinds,
    ::testing::Values(
        // The first event's start sets the sequence clock to the frame's budget.
        StartKindCase{"animation time, then sequence time",
                      "{ game_callback FROM ANIMATION TIME 0.45 VALUE 1 }"
                      "{ game_callback FROM SEQUENCE TIME 0.15 VALUE 2 }",
                      {5, 6}},
        StartKindCase{"a late first event timed from its sequence",
                      "{ game_callback FROM SEQUENCE TIME 0.25 VALUE 1 }"
                      "{ game_callback FROM SEQUENCE TIME 0.25 VALUE 2 }",
                      {3, 5}},
        StartKindCase{"a late first event timed from the previous one",
                      "{ game_callback TIME 0.35 VALUE 1 }"
                      "{ game_callback FROM SEQUENCE TIME 0.05 VALUE 2 }"
                      "{ game_callback FROM ANIMATION TIME 0.55 VALUE 3 }",
                      {4, 4, 6}},
        StartKindCase{"a first event due at once",
                      "{ game_callback VALUE 1 }"
                      "{ game_callback TIME 0.15 VALUE 2 }"
                      "{ game_callback FROM SEQUENCE TIME 0.35 VALUE 3 }"
                      "{ game_callback FROM ANIMATION TIME 0.35 VALUE 4 }",
                      {1, 3, 4, 4}}));

TEST_F(AnimRunTest, ATransformBlendStartsOnItsStartValuesAndEndsOnItsEndValues) {
  Node* box = object("box", {5, 2, 0});
  kwObject3DRotate(box, 0.5f, 0, 0);
  ASSERT_EQ(load(anim("a", seq("{ transform_blend FLAGS { TRANSLATE ROTATE } NODE box"
                               "  TRANSLATE_START { 1.0 0.0 0.0 } TRANSLATE_END { 4.0 0.0 -1.0 }"
                               "  TRANSLATE_RATE { 10.0 0.0 -4.0 } ROTATE_START { 0.0 1.0 0.0 }"
                               "  ROTATE_END { 0.0 2.0 0.0 } ROTATE_RATE { 0.0 2.0 0.0 } DURATION 0.25 }"))),
            0);
  run("a");
  frames(1);
  // The start values, then one step at the rates.
  EXPECT_NEAR(at(box).x, 1.0f + 10.0f * 0.1f, 1e-5f);
  EXPECT_NEAR(at(box).y, 0.0f, 1e-5f);
  Vec3 turn{};
  kwObject3DGetRotate(box, &turn.x, &turn.y, &turn.z);
  EXPECT_NEAR(turn.x, 0.0f, 1e-5f);
  EXPECT_NEAR(turn.y, 1.0f + 2.0f * 0.1f, 1e-5f);
  frames(2);
  // The end values themselves, wherever the node stood before.
  kwtest::expectVec(at(box), 4, 0, -1);
  kwObject3DGetRotate(box, &turn.x, &turn.y, &turn.z);
  kwtest::expectVec(turn, 0, 2, 0);
}

TEST_F(AnimRunTest, AWaitingSequenceDoesNothingUntilSetReady) {
  Node* box = object("box");
  ASSERT_EQ(load(anim("a", seq("{ node_active NODE box ACTIVE 0 }", "WAITING 1") +
                               seq("{ translate NODE box OFFSET { 3.0 0.0 0.0 } }"))),
            0);
  Animation* a = run("a");
  frames(3);
  EXPECT_TRUE(box->flags & KW_ACTIVE);
  EXPECT_EQ(at(box).x, 3.0f);
  EXPECT_EQ(a->sequences[0].run_state, QEFF_SEQ_WAITING);
  // A waiting sequence counts as finished: the animation ended, and without
  // an end delay that stops it at once.
  EXPECT_EQ(a->state, QEFF_ANIM_IDLE);
}

TEST_F(AnimRunTest, EveryAnimationFinishedCallsTheGameThenEnds) {
  ASSERT_EQ(load(anim("a", seq("{ scale NODE ground SCALE { 2.0 2.0 2.0 } }") +
                               seq("{ scale TIME 0.35 NODE ground SCALE { 3.0 3.0 3.0 } }"))),
            0);
  Animation* a = run("a");
  static int calls, value;
  calls = 0, value = -1;
  a->callback = [](Animation*, void*, int v) { ++calls, value = v; };
  frames(3);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(a->state, QEFF_ANIM_RUNNING);
  frames(1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(a->state, QEFF_ANIM_IDLE);  // ended without an end delay: stopped
  frames(3);
  EXPECT_EQ(calls, 1);
}

// Timed events: each lasts 0.25 s at frames of 0.1 s, so the third frame
// ends it exactly on its end values and hands the last 0.05 s to the probe.
struct TimedCase {
  const char* what;
  char kind;  // what to check: s scale, t translation, o opacity, c camera
  const char* event;
  float duration;
};

class TimedEvent : public AnimRunTest, public ::testing::WithParamInterface<TimedCase> {};

TEST_P(TimedEvent, EndsExactlyOnItsEndValuesAndHandsTheRestOfTheBudgetOn) {
  const TimedCase& c = GetParam();
  Node* box = object("box");
  Node* probe = object("probe");
  Node* cam = kwCameraNew();
  kwNodeSetDescription(cam, "cam");
  kwObject3DSetOpacityIsSet(box, 1);
  std::string timed = std::string(c.event) + " DURATION " + std::to_string(c.duration) + " }";
  ASSERT_EQ(load(anim("a", seq(timed + "{ transform_blend FLAGS { TRANSLATE } NODE probe"
                                       "  TRANSLATE_END { 9.0 0.0 0.0 } TRANSLATE_RATE { 1.0 0.0 0.0 } DURATION 9.0 }"))),
            0);
  run("a");
  const int frames_needed = c.duration > 0 ? 3 : 1;
  frames(frames_needed - 1);
  EXPECT_EQ(at(probe).x, 0.0f) << c.what;
  frames(1);
  const float rest = c.duration > 0 ? 0.3f - c.duration : 0.1f;
  EXPECT_NEAR(at(probe).x, rest, 1e-5f) << c.what;
  float v = 0, w = 0;
  Vec3 s{};
  switch (c.kind) {
    case 's':  // scale
      kwObject3DGetScale(box, &s.x, &s.y, &s.z);
      EXPECT_EQ(s.x, 2.0f);
      EXPECT_EQ(s.z, 0.5f);
      break;
    case 'o':  // opacity fade
      kwObject3DGetOpacity(box, &v);
      EXPECT_EQ(v, 0.25f);
      EXPECT_FALSE(static_cast<Object3D*>(box->class_data)->object_flags & KW_OBJ_OPACITY_ON);
      break;
    case 'c':  // camera ramp
      kwCameraGetNearFarClip(cam, &v, &w);
      EXPECT_EQ(v, 3.0f);
      kwCameraGetZoom(cam, &v, &w);
      EXPECT_EQ(w, 2.0f);
      break;
    case 't':  // translate blend
      EXPECT_NEAR(at(box).x, 4.0f, 1e-5f);
      EXPECT_NEAR(at(box).z, -1.0f, 1e-5f);
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runner, TimedEvent,
    ::testing::Values(
        TimedCase{"scale blend", 's', "{ transform_blend FLAGS { SCALE } NODE box SCALE_START { 1.0 1.0 1.0 }"
                                 "  SCALE_END { 2.0 2.0 0.5 } SCALE_RATE { 4.0 4.0 -2.0 }", 0.25f},
        TimedCase{"translate blend", 't', "{ transform_blend FLAGS { TRANSLATE } NODE box TRANSLATE_START { 1.0 0.0 0.0 }"
                                     "  TRANSLATE_END { 4.0 0.0 -1.0 } TRANSLATE_RATE { 12.0 0.0 -4.0 }", 0.25f},
        TimedCase{"opacity fade", 'o', "{ opacity_fade NODE box START_ON 1 END_ON 0 START 1.0 END 0.25 RATE -3.0", 0.25f},
        TimedCase{"camera ramp", 'c', "{ camera_ramp NODE cam FLAGS { NEAR FAR ZOOM_V } NEAR { 1.0 3.0 8.0 }"
                                 "  FAR { 100.0 200.0 400.0 } ZOOM_V { 1.0 2.0 4.0 }", 0.25f},
        TimedCase{"zero-length scale blend", 's', "{ transform_blend FLAGS { SCALE } NODE box SCALE_START { 1.0 1.0 1.0 }"
                                             "  SCALE_END { 2.0 2.0 0.5 } SCALE_RATE { 4.0 4.0 -2.0 }", 0.0f},
        TimedCase{"zero-length opacity fade", 'o', "{ opacity_fade NODE box START_ON 1 END_ON 0 START 1.0 END 0.25", 0.0f}));

TEST_F(AnimRunTest, AMotionLandingKeepsAFifthOfItsSpeedStillGrowingAndStaysOnTheGround) {
  Node* rock = object("rock", {0, 10, 0});
  ASSERT_EQ(load(anim("a", seq("{ motion NODE rock FLAGS { GROUND GIVEN START_SEQUENCE LANDING_SOUND }"
                               "  VELOCITY { 0.0 -50.0 0.0 } GRAVITY -10.0 SOUND snd_thud SEQUENCE after"
                               "  FULL_VOLUME_SPEED 0.0 }") +
                           "{ NAME after WAITING 1 EVENTS { { node_active NODE rock ACTIVE 0 } } }")),
            0);
  Animation* a = run("a");
  QSndSound* thud = qSndFind("snd_thud");
  ASSERT_NE(thud, nullptr);
  frames(1);
  EXPECT_NEAR(at(rock).y, 5.0f, 1e-5f);
  EXPECT_FALSE(playing(&thud->voice));
  frames(1);  // this step would pass 0.1 below the ground: it stops on it
  EXPECT_EQ(at(rock).y, 0.0f);
  const uint8_t* r = a->sequences[0].events;
  // A fifth of the landing speed, still downward, and then the frame's gravity.
  EXPECT_NEAR(qEffAnimF32(r, 92), 0.2f * -51.0f - 1.0f, 1e-4f);
  EXPECT_TRUE(playing(&thud->voice));
  EXPECT_EQ(thud->voice.volume, 0);  // no full-volume speed: full volume
  EXPECT_FALSE(rock->flags & KW_ACTIVE);  // the landing started the waiting sequence
  frames(1);  // lands again at 11.2, above the acceleration's 10: a fifth of it again
  EXPECT_EQ(at(rock).y, 0.0f);
  EXPECT_NEAR(qEffAnimF32(r, 92), 0.2f * -11.2f - 1.0f, 1e-4f);
  EXPECT_EQ(a->sequences[0].run_state, QEFF_SEQ_IN_EVENT);
  frames(1);  // 3.24 is below the acceleration: the motion completes on the ground
  EXPECT_EQ(at(rock).y, 0.0f);
  EXPECT_EQ(a->sequences[0].run_state, QEFF_SEQ_FINISHED);
}

TEST_F(AnimRunTest, ARandomLaunchFollowsTheTableAndFallsForFifteenSecondsWithoutGround) {
  kwNodeDeleteChild(world, ground);
  Node* rock = object("rock");
  ASSERT_EQ(load(anim("a", seq("{ motion NODE rock FLAGS { GROUND RANDOM } HEADING { 90.0 90.0 }"
                               "  ELEVATION { 45.0 45.0 } SPEED { 10.0 10.0 } GRAVITY -1.0 }"))),
            0);
  Animation* a = run("a");
  frames(1);
  // Heading 90 degrees faces -x; half of the speed is up, half along the ground.
  EXPECT_NEAR(at(rock).x, -0.5f, 1e-5f);
  EXPECT_NEAR(at(rock).y, 0.5f, 1e-5f);
  EXPECT_NEAR(at(rock).z, 0.0f, 1e-5f);
  frames(149);
  EXPECT_NE(a->sequences[0].run_state, QEFF_SEQ_FINISHED);
  frames(60);
  EXPECT_EQ(a->sequences[0].run_state, QEFF_SEQ_FINISHED);
}

TEST_F(AnimRunTest, APathRunsThroughThreeSegmentsAndTurnsAboutTheNodesOwnAxes) {
  Node* box = object("box");
  // Along x, then continuing up along y, then a turn: heading a quarter turn,
  // pitching about its own x axis as the start left it.
  const float c = std::cos(0.7853982f), s = std::sin(0.7853982f);
  std::string quarter = std::to_string(c) + " 0.0 " + std::to_string(s) + " 0.0";
  ASSERT_EQ(load(anim("a", seq("{ path NODE box SEGMENTS {"
                               "  { START 0.0 END 1.0 TRANSLATE { 0.0 0.0 0.0 1.0 0.0 0.0 } }"
                               "  { START 1.0 END 2.0 TRANSLATE { 7.0 7.0 7.0 0.0 1.0 0.0 } }"
                               "  { START 2.0 END 3.0 ROTATE { " + quarter + " 0.5 0.0 0.0 } } } }"
                               "{ transform_blend FLAGS { SCALE } NODE box SCALE_START { 1.0 1.0 1.0 }"
                               "  SCALE_END { 9.0 1.0 1.0 } SCALE_RATE { 1.0 0.0 0.0 } DURATION 8.0 }"))),
            0);
  run("a");
  frames(5);
  kwtest::expectVec(at(box), 0.5f, 0, 0);
  frames(10);
  kwtest::expectVec(at(box), 1.0f, 0.5f, 0);  // the second segment goes on from where the first stopped
  frames(10);
  Angles r{};
  kwObject3DGetRotate(box, &r.x, &r.y, &r.z);
  EXPECT_NEAR(r.x, 0.25f, 1e-4f);
  EXPECT_NEAR(r.y, 1.5707963f, 1e-4f);
  EXPECT_NEAR(r.z, 0.0f, 1e-4f);
  kwtest::expectVec(at(box), 1.0f, 1.0f, 0);
  frames(6);  // 3.1 s: the path ended at 3.0 and handed 0.1 s on
  kwObject3DGetRotate(box, &r.x, &r.y, &r.z);
  EXPECT_NEAR(r.x, 0.5f, 1e-4f);
  float sx = 0, sy = 0, sz = 0;
  kwObject3DGetScale(box, &sx, &sy, &sz);
  EXPECT_NEAR(sx, 1.1f, 1e-4f);
}

TEST_F(AnimRunTest, AimAndStretchSpansTheEndsAndAFrozenEndStaysWhereItWas) {
  Node* beam = object("beam");
  Node* from = object("from", {0, 0, 0});
  Node* to = object("to", {0, 0, -16});
  Node* free_beam = object("free_beam");
  ASSERT_EQ(load(anim("a", seq("{ aim_stretch NODE beam START_REFERENCE from END_REFERENCE to"
                               "  FLAGS { START_NODE END_NODE FREEZE_START FREEZE_END } DURATION 0.25 }") +
                               seq("{ aim_stretch NODE free_beam START_REFERENCE from END_REFERENCE to"
                                   "  FLAGS { START_NODE END_NODE END_FRACTION_FIXED } END_FRACTION { 0.25 0.0 }"
                                   "  DURATION 0.25 }"))),
            0);
  Animation* a = run("a");
  frames(1);
  float sx, sy, sz;
  kwObject3DGetScale(beam, &sx, &sy, &sz);
  EXPECT_EQ(sz, 16.0f);
  kwObject3DGetScale(free_beam, &sx, &sy, &sz);
  EXPECT_EQ(sz, 4.0f);
  kwObject3DTranslate(from, 4, 0, 0);
  kwObject3DTranslate(to, 4, 0, -64);
  frames(1);
  kwtest::expectVec(at(beam), 0, 0, 0);
  kwObject3DGetScale(beam, &sx, &sy, &sz);
  EXPECT_EQ(sz, 16.0f);
  kwtest::expectVec(at(free_beam), 4, 0, 0);
  kwObject3DGetScale(free_beam, &sx, &sy, &sz);
  EXPECT_EQ(sz, 16.0f);
  Angles r{};
  kwObject3DGetRotate(free_beam, &r.x, &r.y, &r.z);
  EXPECT_NEAR(r.y, 0.0f, 1e-5f);
  frames(1);
  EXPECT_EQ(a->sequences[0].run_state, QEFF_SEQ_FINISHED);
}

TEST_F(AnimRunTest, ALoopingAimFreezesFromItsAuthoredPointOnEveryPass) {
  Node* beam = object("beam");
  Node* from = object("from", {2, 0, 0});
  object("to", {2, 0, -16});
  ASSERT_EQ(load(anim("a", seq("{ aim_stretch NODE beam START_REFERENCE from END_REFERENCE to"
                               "  FLAGS { START_NODE START_POINT FREEZE_START END_NODE } START_POINT { 1.0 0.0 0.0 }"
                               "  DURATION 0.25 }"
                               "{ loop FLAGS { COUNT } LIMIT -1 }"))),
            0);
  Animation* a = run("a");
  // A pass takes three frames; the reference moves in the middle of each,
  // which the frozen start ignores until the next pass takes it again.
  float from_x = 2, start_x = 0;
  for (int i = 0; i < 12; ++i) {
    if (i % 3 == 0) start_x = from_x + 1;
    if (i % 3 == 1) kwObject3DTranslate(from, from_x = 2.0f + 4.0f * i, 0, 0);
    frames(1);
    EXPECT_EQ(at(beam).x, start_x) << "frame " << i;
  }
  // The record still holds the authored point.
  Vec3 authored = qEffAnimVec(a->sequences[0].events, 24);
  kwtest::expectVec(authored, 1, 0, 0);
}

// Range, zone and node-flag triggers: a waiting animation tests again after
// a countdown taken from a counter that steps 1..10, so two waiting
// animations test on different frames.
TEST_F(AnimRunTest, WaitingTriggersTestOnStaggeredFrames) {
  object("box");
  const std::string range = "TRIGGER box FLAGS { RANGE_TRIGGER } RANGE_MIN_SQUARED 4.0 RANGE_MAX_SQUARED 100.0";
  ASSERT_EQ(load(anim("a", seq("{ scale TIME 99.0 NODE box SCALE { 1.0 1.0 1.0 } }"), range) +
                 anim("b", seq("{ scale TIME 99.0 NODE box SCALE { 1.0 1.0 1.0 } }"), "ROOT ground " + range)),
            0);
  Animation* a = run("a");
  Animation* b = run("b");
  frames(1);
  EXPECT_EQ(a->clock, 0.0f);  // no viewer yet: no test, no countdown
  EXPECT_EQ(a->trigger_countdown, 0);
  qEffAnim.global.viewer_position_set = 1;
  qEffAnim.global.viewer_position = {0, 0, 10};  // the maximum is excluded
  frames(1);
  EXPECT_GE(a->trigger_countdown, 1);
  EXPECT_LE(a->trigger_countdown, 10);
  EXPECT_NE(a->trigger_countdown, b->trigger_countdown);
  const int wait_a = a->trigger_countdown, wait_b = b->trigger_countdown;
  qEffAnim.global.viewer_position = {0, 0, 2};  // the minimum is included
  int started_a = -1, started_b = -1;
  for (int f = 1; f <= 12; ++f) {
    frames(1);
    if (started_a < 0 && a->clock > 0) started_a = f;
    if (started_b < 0 && b->clock > 0) started_b = f;
  }
  EXPECT_EQ(started_a, wait_a + 1);
  EXPECT_EQ(started_b, wait_b + 1);
  EXPECT_NEAR(a->clock, 0.1f * (12 - wait_a), 1e-4f);
}

TEST_F(AnimRunTest, ZoneAndNodeFlagTriggersWaitAndTheDrawnMarkIsConsumed) {
  Node* box = object("box");
  kwNodeSetZone(box, 3);
  ASSERT_EQ(load(anim("z", seq("{ scale TIME 99.0 NODE box SCALE { 1.0 1.0 1.0 } }"),
                      "TRIGGER box FLAGS { ZONE_TRIGGER }") +
                 anim("d", seq("{ scale TIME 99.0 NODE box SCALE { 1.0 1.0 1.0 } }"),
                      "ROOT ground TRIGGER box FLAGS { NODE_FLAG_TRIGGER }")),
            0);
  Animation* z = run("z");
  Animation* d = run("d");
  qEffAnim.global.viewer_zones_set = 1;
  const uint8_t elsewhere[4] = {2, 1, 2, 0};
  std::copy(elsewhere, elsewhere + 4, qEffAnim.global.viewer_zones);
  frames(1);
  EXPECT_EQ(z->clock, 0.0f);
  EXPECT_EQ(d->clock, 0.0f);
  const uint8_t here[4] = {2, 1, 3, 0};
  std::copy(here, here + 4, qEffAnim.global.viewer_zones);
  z->trigger_countdown = d->trigger_countdown = 0;
  box->flags |= KW_DRAWN;
  frames(1);
  EXPECT_NEAR(z->clock, 0.1f, 1e-6f);
  EXPECT_NEAR(d->clock, 0.1f, 1e-6f);
  EXPECT_FALSE(box->flags & KW_DRAWN);
  frames(1);
  EXPECT_NEAR(d->clock, 0.1f, 1e-6f);  // not drawn since: waits again
  // Zone 255 is no zone the viewer can be in: the trigger waits.
  kwNodeSetZone(box, 255);
  z->trigger_countdown = 0;
  const float clock = z->clock;
  frames(1);
  EXPECT_EQ(z->clock, clock);
}

// A sequence the runner cannot run: the animation becomes invalid, the
// sequence finished, reported once, and the others run on.
struct CorruptCase {
  const char* what;
  int offset;
  uint8_t value;
};

class CorruptSequence : public AnimRunTest, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(CorruptSequence, IsFinishedAndReportedOnceWhileTheOthersRunOn) {
  Node* box = object("box");
  ASSERT_EQ(load(anim("a", seq("{ translate TIME 0.15 NODE box OFFSET { 1.0 0.0 0.0 } }") +
                               seq("{ translate TIME 0.35 NODE box OFFSET { 0.0 0.0 5.0 } }"))),
            0);
  Animation* a = run("a");
  frames(1);
  a->sequences[0].events[GetParam().offset] = GetParam().value;
  int reports = qErrReportCount();
  frames(1);
  EXPECT_EQ(qErrReportCount(), reports + 2) << GetParam().what;  // the runner's and the tick's
  EXPECT_EQ(a->state, QEFF_ANIM_INVALID);
  EXPECT_EQ(a->sequences[0].run_state, QEFF_SEQ_FINISHED);
  EXPECT_EQ(at(box).x, 0.0f);
  frames(5);
  EXPECT_EQ(qErrReportCount(), reports + 2);
  EXPECT_EQ(at(box).z, 5.0f);
  // Once every sequence is done an invalid animation stops ticking.
  EXPECT_EQ(a->action_node->action_callback, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Runner, CorruptSequence,
                         ::testing::Values(CorruptCase{"type 0", 0, 0}, CorruptCase{"type 29", 0, 29},
                                           CorruptCase{"type 42", 0, 42}, CorruptCase{"start kind 0", 1, 0},
                                           CorruptCase{"start kind 4", 1, 4}));

TEST_F(AnimRunTest, MovesOfANodeThatIsNeitherCameraNorObjectDoNothing) {
  ASSERT_EQ(load(anim("a", seq("{ translate NODE lamp OFFSET { 1.0 0.0 0.0 } }"
                               "{ rotate NODE lamp ANGLES { 1.0 0.0 0.0 } }"
                               "{ transform_blend FLAGS { TRANSLATE ROTATE SCALE OPACITY } NODE lamp"
                               "  TRANSLATE_RATE { 1.0 0.0 0.0 } DURATION 0.1 }"
                               "{ motion NODE lamp FLAGS { GIVEN SPIN GROW FADE } VELOCITY { 1.0 0.0 0.0 }"
                               "  TIME_LIMIT 0.1 }"
                               "{ path NODE lamp SEGMENTS { { START 0.0 END 0.1 TRANSLATE { 1.0 1.0 1.0 1.0 1.0 1.0 } } } }"
                               "{ aim_stretch NODE lamp DURATION 0.0 }"),
                      "LIGHTS { lamp }")),
            0);
  Animation* a = run("a");
  int reports = qErrReportCount();
  frames(3);
  EXPECT_EQ(qErrReportCount(), reports);
  EXPECT_EQ(a->state, QEFF_ANIM_IDLE);  // ended and, without an end delay, stopped
  Light* l = static_cast<Light*>(a->lights[1].node->class_data);
  kwtest::expectVec(l->translate, 0, 0, 0);
}

TEST_F(AnimRunTest, SoundsPlayAtTheirNodeAndSoundNodesAndLightsJoinTheWorldWhileActive) {
  object("box", {0, 0, -100});
  ASSERT_EQ(load(anim("a", seq("{ sound SOUND snd_thud NODE box OFFSET { 0.0 0.0 -28.0 } }"
                               "{ sound_node SOUND_NODE snd_thud ACTIVE 1 FLAGS { RELATIVE } REFERENCE box"
                               "  POSITION { 1.0 0.0 0.0 } }"
                               "{ light LIGHT lamp ACTIVE 1 POINT_SOURCE 1 FLAGS { POSITION RANGES COLOUR }"
                               "  POSITION { 0.0 5.0 0.0 } RANGES { 20.0 10.0 } COLOUR { 1.0 0.5 0.25 } }"
                               "{ light_ramp LIGHT lamp RANGE_RATES { 10.0 10.0 } COLOUR_RATE { 0.0 1.0 0.0 }"
                               "  DURATION 0.2 }"
                               "{ sound_node TIME 0.2 SOUND_NODE snd_thud ACTIVE 0 }"
                               "{ light LIGHT lamp ACTIVE 0 }"),
                      "LIGHTS { lamp } SOUND_NODES { snd_thud }")),
            0);
  Animation* a = run("a");
  QSndSound* thud = qSndFind("snd_thud");
  frames(1);
  ASSERT_TRUE(playing(&thud->voice));
  kwtest::expectVec(thud->voice.position, 0, 0, -128);
  Node* hum = a->sound_nodes[1].node;
  Node* lamp = a->lights[1].node;
  World* w = static_cast<World*>(world->class_data);
  EXPECT_TRUE(hum->flags & KW_ACTIVE);
  EXPECT_EQ(w->sound_count, 1);
  EXPECT_EQ(w->light_count, 1);
  kwtest::expectVec(static_cast<Sound*>(hum->class_data)->translate, 1, 0, -100);
  float n = 0, f = 0;
  kwLightGetRanges(lamp, &n, &f);
  EXPECT_NEAR(n, 11.0f, 1e-5f);  // 10 and 20, grown for the 0.1 s left of the frame
  EXPECT_NEAR(f, 21.0f, 1e-5f);
  frames(1);
  kwLightGetRanges(lamp, &n, &f);
  EXPECT_NEAR(n, 12.0f, 1e-5f);
  Vec3 c{};
  kwLightGetColor(lamp, &c.x, &c.y, &c.z);
  EXPECT_NEAR(c.y, 0.7f, 1e-5f);
  frames(3);
  EXPECT_FALSE(hum->flags & KW_ACTIVE);
  EXPECT_EQ(w->sound_count, 0);
  EXPECT_EQ(w->light_count, 0);
}

TEST_F(AnimRunTest, InstantEventsSetWhatTheyNameInOneFrame) {
  Node* box = object("box");
  Node* arm = object("arm");
  Node* hand = object("hand");
  kwObject3DRotate(arm, 0, 0.5f, 0);
  Node* cam = kwCameraNew();
  kwNodeSetDescription(cam, "cam");
  ASSERT_EQ(load(anim("a", seq("{ rotate NODE box ANGLES { 0.1 0.2 0.0 } }"
                               "{ rotate FLAGS { RELATIVE } NODE box ANGLES { 0.1 0.0 0.0 } }"
                               "{ rotate FLAGS { ADD_REFERENCE RELATIVE } NODE hand ANGLES { 0.0 0.25 0.0 } REFERENCE arm }"
                               "{ rotate NODE cam ANGLES { 0.0 1.0 0.0 } }"
                               "{ opacity ON 1 SET_VALUE 1 OPACITY 0.5 NODE box }"
                               "{ add_child PARENT arm CHILD hand }"
                               "{ add_child PARENT arm CHILD hand }"
                               "{ delete_child PARENT world1 CHILD hand }"
                               "{ camera_set NODE cam FLAGS { NEAR FOV_V LOD } NEAR 2.5 FOV_V 0.75 LOD 2.0 FAR 99.0 }"
                               "{ node_active NODE -100 ACTIVE 0 }"))),
            0);
  float n = 0, f = 0;
  kwCameraGetNearFarClip(cam, &n, &f);
  const float far_before = f;
  Animation* a = run("a");
  frames(1);
  Angles r{};
  kwObject3DGetRotate(box, &r.x, &r.y, &r.z);
  kwtest::expectVec(r, 0.2f, 0.2f, 0);
  kwObject3DGetRotate(hand, &r.x, &r.y, &r.z);
  EXPECT_NEAR(r.y, 0.75f, 1e-6f);  // its own nothing, the arm's 0.5 and the event's 0.25
  kwCameraGetRotate(cam, &r.x, &r.y, &r.z);
  EXPECT_EQ(r.y, 1.0f);
  float o = 0;
  kwObject3DGetOpacity(box, &o);
  EXPECT_EQ(o, 0.5f);
  EXPECT_TRUE(static_cast<Object3D*>(box->class_data)->object_flags & KW_OBJ_OPACITY_ON);
  ASSERT_EQ(arm->child_count, 1);  // linked once
  EXPECT_EQ(arm->children[0], hand);
  EXPECT_EQ(hand->parent_count, 1);  // and no longer the world's
  kwCameraGetNearFarClip(cam, &n, &f);
  EXPECT_EQ(n, 2.5f);
  EXPECT_EQ(f, far_before);  // not flagged
  float h = 0, v = 0;
  kwCameraGetFOV(cam, &h, &v);
  EXPECT_EQ(v, 0.75f);
  kwCameraGetLODMultiplier(cam, &h);
  EXPECT_EQ(h, 2.0f);
  EXPECT_FALSE(a->root->flags & KW_ACTIVE);
}

TEST_F(AnimRunTest, ATargetedStartPassesItsReferenceTargetAndPointsAndKeepsTheInstance) {
  Node* gun = object("gun", {10, 0, 0});
  Node* tank = object("tank", {0, 0, -50});
  ASSERT_EQ(load(anim("shooter", seq("{ targeted_animation ANIMATION shell CHILD slot REFERENCE gun TARGET tank"
                                     "  FLAGS { REFERENCE_NODE POSITION REFERENCE_BY_NODE TARGET_NODE VECTOR }"
                                     "  POSITION { 0.0 1.0 0.0 } VECTOR { 0.0 0.0 -2.0 } }"
                                     "{ scale TIME 99.0 NODE gun SCALE { 1.0 1.0 1.0 } }"),
                      "CHILDREN { { NAME slot } }") +
                 anim("shell", seq("{ scale TIME 99.0 NODE gun SCALE { 1.0 1.0 1.0 } }"), "ROOT ground")),
            0);
  Animation* shooter = run("shooter");
  frames(1);
  Animation* shell = qEffAnimFind("shell");
  EXPECT_EQ(shell->state, QEFF_ANIM_RUNNING);
  EXPECT_EQ(shell->activation_node, gun);
  EXPECT_EQ(shell->activation_target, tank);
  kwtest::expectVec(shell->activation_position, 10, 1, 0);  // the point carried by the gun into the world
  kwtest::expectVec(shell->activation_vector, 0, 0, -2);
  EXPECT_EQ(shooter->children[1].instance, shell);
}

TEST_F(AnimRunTest, TheDebugFrameMarksTheNextFrameOnly) {
  ASSERT_EQ(load(anim("a", seq("{ scale TIME 99.0 NODE ground SCALE { 1.0 1.0 1.0 } }"))), 0);
  run("a");
  frames(1);
  qEffAnimSetDebugFrame();
  testing::internal::CaptureStdout();
  frames(1);
  std::string marked = testing::internal::GetCapturedStdout();
  EXPECT_NE(marked.find("Animation a: clock 0.200"), std::string::npos) << marked;
  testing::internal::CaptureStdout();
  frames(1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}
