// Starting, ending, resetting and stopping animations over a small scene:
// instances, roots added to the world, prerequisites, the end delay, damage
// triggers and the hooks the game sets.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/qEffect/anim_scene.h"
#include "qWeapon/qWeapon.h"

namespace {

using animtest::AnimSceneTest;
using animtest::anims;

// Adds nothing to the scene fixture. It only gives the plain tests a suite name of their own, next
// to the parameterised damage suite that shares the same scene.
class AnimStartTest : public AnimSceneTest {};

// `user` must point to an int that outlives the run, since each call adds one to it.
void countEnd(Animation*, void* user) { ++*static_cast<int*>(user); }

}  // namespace

// qEffAnimActivate returns the animation it started, or null for a refusal, so each expectation
// reads the outcome from the pointer. With -99 an end goes no further than ENDED, and only a stop
// brings the animation back to IDLE, where a start is accepted again.
TEST_F(AnimStartTest, AnEndDelayOfMinus99RefusesARestartWhileItRunsAndOnceItHasEnded) {
  ASSERT_EQ(load(anims("{ NAME hold ROOT tank_a END_DELAY -99.0 }"
                       "{ NAME plain ROOT tank_b }")),
            0);
  Animation* hold = qEffAnimFind("hold");
  ASSERT_EQ(qEffAnimActivate(hold, nullptr, 0, 0, 0), hold);
  EXPECT_EQ(qEffAnimActivate(hold, nullptr, 0, 0, 0), nullptr);
  // Naming another node does not help either: the -99 refusal comes instead of the extra instance
  // that a busy animation would otherwise get for a second node.
  EXPECT_EQ(qEffAnimActivate(hold, tank[1], 0, 0, 0), nullptr);
  qEffAnimEnd(hold);
  EXPECT_EQ(hold->state, QEFF_ANIM_ENDED);
  EXPECT_EQ(hold->action_node->action_callback, nullptr);
  EXPECT_EQ(qEffAnimActivate(hold, nullptr, 0, 0, 0), nullptr);
  qEffAnimStop(hold, nullptr);
  EXPECT_EQ(hold->state, QEFF_ANIM_IDLE);
  EXPECT_EQ(qEffAnimActivate(hold, nullptr, 0, 0, 0), hold);

  // Without -99 an ended animation starts again.
  Animation* plain = qEffAnimFind("plain");
  // An animation with no end delay is stopped as soon as it ends and would be IDLE here. A
  // negative delay other than -99 leaves it in ENDED, which is the state the restart has to be
  // tried from.
  plain->end_delay = -1;
  ASSERT_EQ(qEffAnimActivate(plain, nullptr, 0, 0, 0), plain);
  qEffAnimEnd(plain);
  EXPECT_EQ(plain->state, QEFF_ANIM_ENDED);
  EXPECT_EQ(qEffAnimActivate(plain, nullptr, 0, 0, 0), plain);
}

// An animation heads a chain of instances linked by next_instance, with one run per root node. A
// start on a node that already has a run is refused, a start on a new node takes a free instance
// or adds one, and each instance binds its node names under its own root.
TEST_F(AnimStartTest, ASecondNodeMakesAnInstanceWithItsOwnStateAndTheFirstNodeThenRefuses) {
  ASSERT_EQ(load(anims("{ NAME wave ROOT tank_a SEQUENCES { { NAME s EVENTS {"
                       "  { node_active ACTIVE 0 NODE turret } { game_callback VALUE 3 } } } } }")),
            0);
  Animation* wave = qEffAnimFind("wave");
  ASSERT_EQ(qEffAnimActivate(wave, tank[0], 0, 0, 0), wave);
  // The table entry for the name "turret" is bound when the run starts, by looking below the root
  // it was given. The same name therefore means turret[0] under tank[0] and turret[1] under
  // tank[1].
  ASSERT_EQ(wave->node_refs[1].node, turret[0]);
  EXPECT_EQ(qEffAnimActivate(wave, nullptr, 0, 0, 0), nullptr);  // busy, and no node to run on

  Animation* second = qEffAnimActivate(wave, tank[1], 0, 0, 0);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second, wave);
  EXPECT_EQ(wave->next_instance, second);
  EXPECT_EQ(second->state, QEFF_ANIM_RUNNING);
  EXPECT_EQ(second->root, tank[1]);
  EXPECT_EQ(second->node_refs[1].node, turret[1]);
  EXPECT_EQ(wave->node_refs[1].node, turret[0]);
  ASSERT_NE(second->action_node, nullptr);
  EXPECT_NE(second->action_node, wave->action_node);
  // The action node's environment data leads back to the instance, so a callback that is handed
  // only the node works on this run and not on the head of the chain.
  EXPECT_EQ(second->action_node->environment_data, second);
  EXPECT_EQ(qEffAnimActivate(wave, tank[0], 0, 0, 0), nullptr);
  EXPECT_EQ(qEffAnimActivate(wave, tank[1], 0, 0, 0), nullptr);

  // Clocks and event data are the instance's own.
  AnimSequence& mine = second->sequences[0];
  AnimSequence& first = wave->sequences[0];
  ASSERT_NE(mine.events, first.events);
  // The bytes start out equal although the two runs act on different turrets: what differs between
  // them is held in node_refs, not in the event records. The buffers must still be separate,
  // because a run writes into its own records.
  EXPECT_EQ(std::vector<uint8_t>(mine.events, mine.events + mine.event_size),
            std::vector<uint8_t>(first.events, first.events + first.event_size));
  mine.events[8] = 0x7f;
  mine.seq_clock = 4;
  second->clock = 5;
  EXPECT_NE(first.events[8], 0x7f);
  EXPECT_EQ(first.seq_clock, 0);
  EXPECT_EQ(wave->clock, 0);

  // A stop at a node stops the run there, and the free instance is taken next.
  qEffAnimStop(wave, tank[1]);
  // The stop was asked of `wave`, the head of the chain, but the node picks the run: the instance
  // rooted at tank[1] goes idle while the head keeps running.
  EXPECT_EQ(second->state, QEFF_ANIM_IDLE);
  EXPECT_EQ(wave->state, QEFF_ANIM_RUNNING);
  EXPECT_EQ(qEffAnimActivate(wave, tank[1], 0, 0, 0), second);
  // Taking the idle instance again keeps the chain at two. A null link here shows that no third
  // instance was appended.
  EXPECT_EQ(second->next_instance, nullptr);
}

TEST_F(AnimStartTest, ARootOutsideTheWorldIsAddedAtEachStartAndABusyOneRunsOnACopyOfItsTree) {
  // The baseline is taken before the load, so the comparison at the end covers whatever the
  // animations create: their action nodes as well as the copied trees.
  int baseline = kwNodeCountInUse();
  ASSERT_EQ(load(anims("{ NAME drop ROOT proto FLAGS { KEEP_ROTATION } SEQUENCES { { NAME s EVENTS {"
                       "  { node_active ACTIVE 0 NODE wing } } } } }")),
            0);
  Animation* drop = qEffAnimFind("drop");
  translate(proto, 5, 6, 7);
  rotate(proto, 0.5f, 0, 0);
  // The nine numbers are a position, a rotation and a velocity. The position 1, 2, 3 replaces the
  // 5, 6, 7 set above, while KEEP_ROTATION leaves the root's own 0.5 about x in place. The
  // velocity 0, 0, 2 is what sets QEFF_ANIM_HAS_VELOCITY.
  ASSERT_EQ(qEffAnimActivateAt(drop, nullptr, 1, 2, 3, 0, 0.25f, 0, 0, 0, 2), drop);
  EXPECT_TRUE(drop->flags & QEFF_ANIM_ROOT_ADDED);
  EXPECT_TRUE(drop->flags & QEFF_ANIM_HAS_VELOCITY);
  EXPECT_EQ(kwNodeGetRoot(proto), world1);
  kwtest::expectVec(rec(proto)->matrix.t, 1, 2, 3);
  EXPECT_FLOAT_EQ(rec(proto)->rotate.x, 0.5f);  // kept

  // No node is given and proto is already in use by the first run, so this start clones the tree
  // below proto and runs on the clone.
  Animation* copy = qEffAnimActivate(drop, nullptr, 0, 0, 0);
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy, drop);
  ASSERT_NE(copy->root, proto);
  EXPECT_TRUE(copy->flags & QEFF_ANIM_TREE_COPIED);
  EXPECT_EQ(kwNodeGetRoot(copy->root), world1);
  // The reference to "wing" has to resolve inside the clone. Bound to the original wing, the
  // copy's events would change the tree that the first run is using.
  EXPECT_TRUE(kwNodeHasAncestor(copy->node_refs[1].node, copy->root));
  // The velocity belongs to the start that passed it, so an instance made from `drop` must not
  // inherit the flag.
  EXPECT_FALSE(copy->flags & QEFF_ANIM_HAS_VELOCITY);
  // The next start while both run makes a third; a stopped one is taken again.
  Animation* third = qEffAnimActivate(drop, nullptr, 0, 0, 0);
  ASSERT_NE(third, nullptr);
  qEffAnimStop(copy, nullptr);
  // A stop takes the cloned root out of the world but keeps the tree with its instance, which is
  // why the next start can hand back the same copy.
  EXPECT_EQ(copy->root->parent_count, 0);
  EXPECT_EQ(qEffAnimActivate(drop, nullptr, 0, 0, 0), copy);

  qEffAnimStop(drop, nullptr);
  EXPECT_EQ(proto->parent_count, 0);
  EXPECT_FALSE(drop->flags & QEFF_ANIM_ROOT_ADDED);
  // `copy` and `third` are still running at this point, so freeing everything must also detach and
  // release the trees of live runs for the count to return to the baseline.
  qEffAnimFreeAll();
  EXPECT_EQ(kwNodeCountInUse(), baseline);
}

// proto has no parent, so a start must link it into the world. With no world set there is nothing
// to link it to, and the start returns null.
TEST_F(AnimStartTest, AStartWithoutAWorldForADetachedRootIsRefused) {
  ASSERT_EQ(load(anims("{ NAME drop ROOT proto }")), 0);
  qEffSetWorld(nullptr);
  EXPECT_EQ(qEffAnimActivate(qEffAnimFind("drop"), nullptr, 0, 0, 0), nullptr);
}

// One TRIGGER_KIND word and the callbacks it should install on the trigger node's damage handler:
// `hits` for the weapon hit callback, `effects` for the area effect callback.
struct DamageCase {
  const char* kind;
  bool hits;
  bool effects;
};

class AnimDamageTest : public AnimSceneTest, public ::testing::WithParamInterface<DamageCase> {};

// The points run 100, then 40 after the first 60, then 0 after the last 40, and reaching zero
// starts the animation. The steps in between leave the total at 40 for every kind, so the final 40
// always takes exactly what is left.
TEST_P(AnimDamageTest, DamageOfItsKindStartsTheAnimationOnceWhenThePointsRunOut) {
  const DamageCase& c = GetParam();
  ASSERT_EQ(load(anims(std::string("{ NAME blast ROOT proto TRIGGER wing DAMAGE 100.0 TRIGGER_KIND ") + c.kind +
                       " }")),
            0);
  Animation* blast = qEffAnimFind("blast");
  DamageHandler* h = wing->damage_handler;
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->hit != nullptr, c.hits);
  EXPECT_EQ(h->effect != nullptr, c.effects);
  EXPECT_EQ(qEffAnimGetMaxHealth(blast), 100.0f);

  WeaponHit hit{};
  WeaponHit ignored{};
  ignored.flags = QWEP_HIT_NOT_FOR_ANIMATIONS;
  // Through the hit callback where there is one, else as an area effect.
  auto damage = [&](float points, const WeaponHit* with = nullptr) {
    if (h->hit)
      h->hit(h->owner, nullptr, with ? with : &hit, points);
    else
      h->effect(h->effect_owner, points);
  };
  damage(60);
  EXPECT_EQ(qEffAnimGetHealth(blast), 40.0f);
  EXPECT_EQ(blast->state, QEFF_ANIM_IDLE);
  if (c.hits) {
    // Only the hit callback receives a WeaponHit, so the flag can be tried only where that
    // callback exists. Had these 60 points counted, the 40 left would have run out and the
    // animation would have started too early.
    damage(60, &ignored);
    EXPECT_EQ(qEffAnimGetHealth(blast), 40.0f);
  }
  if (c.hits && c.effects) {
    // With both callbacks installed, an area effect of 20 takes the points from 40 to 20, and the
    // hit of -20 gives them back, so the later 40 still meets 40.
    EXPECT_EQ(h->effect(h->effect_owner, 20), 20.0f);
    damage(-20);
  }
  damage(40);
  EXPECT_EQ(blast->state, QEFF_ANIM_RUNNING);
  EXPECT_EQ(proto->parent_count, 1);  // added to the world at the origin
  // Counted after the start, since starting may create nodes. Five further hits on spent points
  // must neither add an instance nor clone proto's tree, as a second start on a busy detached root
  // would.
  int nodes = kwNodeCountInUse();
  for (int i = 0; i < 5; ++i) damage(25);
  EXPECT_EQ(blast->next_instance, nullptr);
  EXPECT_EQ(kwNodeCountInUse(), nodes);
  // A reset gives the points back, and the handler comes off with the animation.
  qEffAnimStop(blast, nullptr);
  EXPECT_EQ(qEffAnimGetHealth(blast), 100.0f);
  qEffAnimFreeAll();
  EXPECT_EQ(wing->damage_handler, nullptr);
  EXPECT_EQ(proto->damage_handler, nullptr);
}

// The last argument names each case after its kind word, so a failure shows HITS, EFFECTS or
// DAMAGE instead of an index.
INSTANTIATE_TEST_SUITE_P(Kinds, AnimDamageTest,
                         ::testing::Values(DamageCase{"HITS", true, false}, DamageCase{"EFFECTS", false, true},
                                           DamageCase{"DAMAGE", true, true}),
                         [](const auto& info) { return std::string(info.param.kind); });

TEST_F(AnimStartTest, ResetWithRestorePutsBackTransformsAndActiveFlagsAndAnIdleResetStaysIdle) {
  ASSERT_EQ(load(anims("{ NAME move ROOT tank_a FLAGS { RESTORE_STATES } NODE_STATES { tank_a gun } }"
                       "{ NAME after ROOT tank_b PREREQUISITES { { ANIMATION move } } }")),
            0);
  Animation* move = qEffAnimFind("move");
  Animation* after = qEffAnimFind("after");
  EXPECT_EQ(qEffAnimActivate(after, nullptr, 0, 0, 0), nullptr);  // move has not started
  // The last argument asks for the saved states to be put back. Nothing has been saved before the
  // first start, and the call must still succeed. It also does not count as a start, so `after` is
  // refused again below.
  EXPECT_EQ(_qEffAnimReset(move, nullptr, 1), 0);
  EXPECT_EQ(move->state, QEFF_ANIM_IDLE);
  EXPECT_EQ(qEffAnimActivate(after, nullptr, 0, 0, 0), nullptr);

  translate(tank[0], 1, 2, 3);
  rotate(tank[0], 0.1f, 0.2f, 0.3f);
  kwObject3DScale(tank[0], 2, 2, 2);
  ASSERT_EQ(qEffAnimActivate(move, nullptr, 0, 0, 0), move);
  // `move` is running now, which meets the prerequisite that refused this start twice above.
  EXPECT_EQ(qEffAnimActivate(after, nullptr, 0, 0, 0), after);
  translate(tank[0], 9, 9, 9);
  rotate(tank[0], 0, 0, 0);
  kwObject3DScale(tank[0], 1, 1, 1);
  kwNodeSetActive(gun, 0);

  // Without restore the changes stay.
  ASSERT_EQ(_qEffAnimReset(move, nullptr, 0), 0);
  EXPECT_EQ(move->state, QEFF_ANIM_IDLE);
  kwtest::expectVec(rec(tank[0])->matrix.t, 9, 9, 9);
  // This start saves the states anew, over those of the first one. The stop therefore restores 9,
  // 9, 9 and an inactive gun, not the 1, 2, 3 and active gun of the earlier run.
  ASSERT_EQ(qEffAnimActivate(move, nullptr, 0, 0, 0), move);
  qEffAnimStop(move, nullptr);  // the states saved by this start
  kwtest::expectVec(rec(tank[0])->matrix.t, 9, 9, 9);
  EXPECT_FALSE(gun->flags & KW_ACTIVE);

  // Saved at this start, put back by the stop.
  translate(tank[0], 1, 2, 3);
  rotate(tank[0], 0.1f, 0.2f, 0.3f);
  kwObject3DScale(tank[0], 2, 2, 2);
  kwNodeSetActive(gun, 1);
  ASSERT_EQ(qEffAnimActivate(move, nullptr, 0, 0, 0), move);
  translate(tank[0], 9, 9, 9);
  rotate(tank[0], 0, 0, 0);
  kwObject3DScale(tank[0], 1, 1, 1);
  kwNodeSetActive(gun, 0);
  // The stop restores because the animation carries RESTORE_STATES, unlike the reset above, whose
  // zero argument left the changes alone. The gun's active flag comes back too, as NODE_STATES
  // lists the gun.
  qEffAnimStop(move, nullptr);
  EXPECT_EQ(move->state, QEFF_ANIM_IDLE);
  kwtest::expectVec(rec(tank[0])->matrix.t, 1, 2, 3);
  kwtest::expectVec(rec(tank[0])->rotate, 0.1f, 0.2f, 0.3f);
  kwtest::expectVec(rec(tank[0])->scale, 2, 2, 2);
  EXPECT_TRUE(gun->flags & KW_ACTIVE);
}

TEST_F(AnimStartTest, TheEndWaitsItsDelayAndAnImmediateEndAllStopsWithoutRecursing) {
  ASSERT_EQ(load(anims("{ NAME slow ROOT tank_a END_DELAY 0.5 }"
                       "{ NAME quick ROOT tank_b }"
                       "{ NAME held ROOT tank_a END_DELAY -1.0 }")),
            0);
  Animation* slow = qEffAnimFind("slow");
  Animation* quick = qEffAnimFind("quick");
  Animation* held = qEffAnimFind("held");
  int slow_ends = 0;
  ASSERT_EQ(qEffAnimActivate(slow, nullptr, 0, 0, 0), slow);
  qEffAnimSetEndCallback(slow, countEnd, &slow_ends);
  qEffAnimEnd(slow);
  EXPECT_EQ(slow->state, QEFF_ANIM_RUNNING);
  // Ending with a delay swaps the tick on the action node for another callback that counts the
  // delay down. The test calls it by hand, once for each frame.
  KWActionCallback delay = slow->action_node->action_callback;
  ASSERT_NE(delay, nullptr);
  EXPECT_NE(delay, qEffAnimTick);
  // The delay of 0.5 s outlasts the first call, which leaves 0.2 s, and runs out in the second,
  // which stops the animation and calls the end callback once.
  qutl_frame_time = 0.3f;
  delay(slow->action_node);
  EXPECT_EQ(slow->state, QEFF_ANIM_RUNNING);
  delay(slow->action_node);
  EXPECT_EQ(slow->state, QEFF_ANIM_IDLE);
  EXPECT_EQ(slow->action_node->action_callback, nullptr);
  EXPECT_EQ(slow_ends, 1);
  // The end callback belongs to that run alone.
  ASSERT_EQ(qEffAnimActivate(slow, nullptr, 0, 0, 0), slow);
  qEffAnimStop(slow, nullptr);
  EXPECT_EQ(slow_ends, 1);

  // With no frame time the 0.5 s of `slow` cannot run down, so finding it idle below shows that
  // the immediate end skipped the delay. A delay of -1 is no wait to skip: `held` stays in ENDED,
  // yet can be started again.
  qutl_frame_time = 0;
  for (Animation* a : {slow, quick, held}) ASSERT_EQ(qEffAnimActivate(a, nullptr, 0, 0, 0), a);
  qEffAnimEndAll(1);
  EXPECT_EQ(slow->state, QEFF_ANIM_IDLE);
  EXPECT_EQ(quick->state, QEFF_ANIM_IDLE);
  EXPECT_EQ(held->state, QEFF_ANIM_ENDED);
  EXPECT_EQ(qEffAnimActivate(held, nullptr, 0, 0, 0), held);
}

TEST_F(AnimStartTest, AMissionRestartStopsEverythingAndStartsTheLoadStartsAgain) {
  ASSERT_EQ(load(anims("{ NAME wake ROOT tank_a TRIGGER_KIND ON_LOAD }"
                       "{ NAME held ROOT tank_b END_DELAY -1.0 }")),
            0);
  Animation* wake = qEffAnimFind("wake");
  Animation* held = qEffAnimFind("held");
  // Nothing has activated `wake`; the load itself started it because of ON_LOAD.
  EXPECT_EQ(wake->state, QEFF_ANIM_RUNNING);
  ASSERT_EQ(qEffAnimActivate(held, nullptr, 0, 0, 0), held);
  // Zero only stops, and this includes `held`, whose negative delay would keep it from going idle
  // through an end. With 1 the ON_LOAD animations are then started again, while `held` waits for
  // an explicit start.
  qEffAnimResetAll(0);
  EXPECT_EQ(wake->state, QEFF_ANIM_IDLE);
  EXPECT_EQ(held->state, QEFF_ANIM_IDLE);
  qEffAnimResetAll(1);
  EXPECT_EQ(wake->state, QEFF_ANIM_RUNNING);
  EXPECT_EQ(held->state, QEFF_ANIM_IDLE);
}

TEST_F(AnimStartTest, StartsSetTheActivationFieldsAndTheGameHooksReachEveryInstance) {
  ASSERT_EQ(load(anims("{ NAME fly ROOT tank_a }")), 0);
  Animation* fly = qEffAnimFind("fly");
  // The velocity `slow` is not zero but small enough to be treated as none, so both the stored
  // velocity and its flag stay clear.
  Vec3 offset{1, 2, 3}, slow{0.001f, 0, 0}, vector{4, 5, 6};
  ASSERT_EQ(qEffAnimActivateRelative(fly, nullptr, turret[0], &offset, &slow), fly);
  EXPECT_EQ(fly->activation_node, turret[0]);
  kwtest::expectVec(fly->activation_position, 1, 2, 3);
  kwtest::expectVec(fly->velocity, 0, 0, 0);
  EXPECT_FALSE(fly->flags & QEFF_ANIM_HAS_VELOCITY);
  // `fly` is still running on tank_a, so the start on tank[1] yields a second instance. The null
  // offset is stored as a zero position.
  Animation* second = qEffAnimActivateTargeted(fly, tank[1], turret[1], nullptr, tank[0], &vector);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->activation_node, turret[1]);
  kwtest::expectVec(second->activation_position, 0, 0, 0);
  EXPECT_EQ(second->activation_target, tank[0]);
  kwtest::expectVec(second->activation_vector, 4, 5, 6);

  // A start at a point places the root there and clears every activation field.
  qEffAnimStop(fly, nullptr);
  // This run fills in the node, position, target and vector so that the start at a point has old
  // values to clear. Without it the checks below would pass on fields that were never set.
  ASSERT_EQ(qEffAnimActivateTargeted(fly, nullptr, turret[1], &offset, tank[0], &vector), fly);
  qEffAnimStop(fly, nullptr);
  ASSERT_EQ(qEffAnimActivateAt(fly, nullptr, 7, 8, 9, 0, 0, 0, 0, 0, 0), fly);
  EXPECT_EQ(fly->activation_node, nullptr);
  kwtest::expectVec(fly->activation_position, 0, 0, 0);
  EXPECT_EQ(fly->activation_target, nullptr);
  kwtest::expectVec(fly->activation_vector, 0, 0, 0);

  int user = 0;
  // The callback is set through the first instance only, and the user pointer must show up in the
  // second one as well.
  qEffAnimSetCallback(fly, [](Animation*, void*, int) {}, &user);
  EXPECT_EQ(second->callback_user, &user);
  EXPECT_EQ(qEffAnimGetHealth(nullptr), 0);

  // A zone list containing 255, which is no zone, is refused as a whole and the flag stays unset.
  // Replacing that entry with 8 makes the list acceptable.
  uint8_t zones[4] = {2, 7, 255, 0};
  qEffSetViewerZones(zones);
  EXPECT_FALSE(qEffAnim.global.viewer_zones_set);
  zones[2] = 8;
  qEffSetViewerZones(zones);
  EXPECT_TRUE(qEffAnim.global.viewer_zones_set);
}

// A prerequisite without OPTIONAL must hold for the start to go ahead. Optional ones are counted
// against PREREQUISITE_MINIMUM: the inactive gun gives `some` one of the two it needs, and
// starting `need` supplies the second.
TEST_F(AnimStartTest, NodePrerequisitesAndTheOptionalMinimumDecideAStart) {
  ASSERT_EQ(load(anims("{ NAME need ROOT tank_a PREREQUISITES { { NODE gun ACTIVE 0 } } }"
                       "{ NAME some ROOT tank_b PREREQUISITE_MINIMUM 2 PREREQUISITES {"
                       "  { NODE gun ACTIVE 0 OPTIONAL 1 } { ANIMATION need OPTIONAL 1 } } }")),
            0);
  Animation* need = qEffAnimFind("need");
  Animation* some = qEffAnimFind("some");
  EXPECT_EQ(qEffAnimActivate(need, nullptr, 0, 0, 0), nullptr);  // gun is active
  kwNodeSetActive(gun, 0);
  EXPECT_EQ(qEffAnimActivate(some, nullptr, 0, 0, 0), nullptr);  // one of two
  ASSERT_EQ(qEffAnimActivate(need, nullptr, 0, 0, 0), need);
  EXPECT_EQ(qEffAnimActivate(some, nullptr, 0, 0, 0), some);
}
