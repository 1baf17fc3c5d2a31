// The projectile step over the test world: range ends, homing turns, mine
// bounces, direct hits on a handler, area damage and its queue, craters, and
// the pointers a destroyed vehicle leaves behind.
#include <gtest/gtest.h>

#include <cmath>

#include "app/CQSaveRegistry.h"
#include "qClass/kwTransform.h"
#include "qMath/qMath.h"
#include "qUtil/qUtlRandom.h"
#include "weapon_fixture.h"

namespace {

using weptest::g_effects;
using weptest::g_hits;
using weptest::WeaponTest;

// Angle in radians between two unit vectors. The clamp matters for nearly equal directions, where
// rounding can push the dot product just above 1 and acos would return NaN.
float angleBetween(const Vec3& a, const Vec3& b) {
  return std::acos(std::clamp(a.x * b.x + a.y * b.y + a.z * b.z, -1.0f, 1.0f));
}

// A projectile flown out of its range, far from anything it could hit.
struct RangeEnd {
  // Added after the section's shared keys in the test body.
  const char* keys;
  bool detonates;
};
class RangeEndTest : public WeaponTest, public ::testing::WithParamInterface<RangeEnd> {};
// One step of 0.2 s at speed 100 covers 20 units, twice the range, so the flight ends in a single
// tick. The slot returns to the pool whether or not the shot detonates; only the effect list tells
// the two endings apart.
TEST_P(RangeEndTest, DetonatesOnlyAHomingWeaponThatDoesNotExpire) {
  WeaponDef* w = one(std::string("RANGE 10.0 VELOCITY 100.0 IMPACT { default { EFFECT boom } } ") + GetParam().keys);
  ASSERT_NE(w, nullptr);
  Vec3 far_away = {0, 900, -900};
  lockOn(&far_away, nullptr);
  ASSERT_NE(fire(w, {0, 300, 0}, {0, 1, 0}), nullptr);
  tick(0.2f);
  EXPECT_EQ(inFlight(w), 0);
  EXPECT_EQ(qWepPoolFree(), qWepPoolSize());
  EXPECT_EQ(g_effects, GetParam().detonates ? std::vector<std::string>{"effect 0"} : std::vector<std::string>{});
}
// The last case shows that EXPIRES suppresses the detonation for a tethered homing weapon too.
INSTANTIATE_TEST_SUITE_P(Weapons, RangeEndTest,
                         ::testing::Values(RangeEnd{"LOCK_ON 1.0", true}, RangeEnd{"LOCK_ON 1.0 EXPIRES 1", false},
                                           RangeEnd{"", false}, RangeEnd{"TETHER_GUIDED 1 LOCK_ON 1.0 EXPIRES 1", false}),
                         weptest::keysName<RangeEnd>);

TEST_F(WeaponTest, AMissileFliesStraightThroughItsTurnSuspensionThenTurnsAtAGrowingRate) {
  WeaponDef* w = one("LOCK_ON 2.0 TURN_SUSPEND_TIME 1.0 TURN_RATE 1.0 RANGE 100000.0 VELOCITY 1.0");
  ASSERT_NE(w, nullptr);
  Vec3 aside = {100000, 500, 0};  // square to the launch direction
  lockOn(&aside, nullptr);
  const Vec3 launch = {0, 0, -2};
  Projectile* p = fire(w, {0, 500, 0}, {0, 0, -1}, launch);
  ASSERT_NE(p, nullptr);
  const float dt = 0.25f;
  for (int k = 0; k < 12; ++k) {
    const float time = std::min(k * dt, 2.0f);
    EXPECT_FLOAT_EQ(p->time, time);
    // A copy, because the tick turns the direction in place.
    const Vec3 before = p->direction;
    tick(dt);
    // Uses the time from before the tick: a step turns at the rate its starting time gives.
    const float c = time < 1.0f ? 0.0f : (time - 1.0f) / 2.0f;
    EXPECT_NEAR(angleBetween(before, p->direction), 1.0f * c * dt, 1e-4f) << "step " << k;
    // The launch velocity's share fades from all of it to none at two seconds.
    const float f = (2.0f - time) / 2.0f;
    // Taking away speed * direction leaves only the share of the launch velocity: all of -2 at
    // time 0, half of it at time 1.
    EXPECT_NEAR(p->velocity.z - p->speed * p->direction.z, f * launch.z, 1e-5f) << "step " << k;
  }
  // Three seconds have been flown, but the projectile's clock stops at 2.
  EXPECT_FLOAT_EQ(p->time, 2.0f);
}

// Speed changes only at a bounce; gravity acts on the velocity alone, so the recorded list holds
// one entry per bounce. The first bounce takes 0.8 to 0.2. The next sets the speed to 0 instead of
// going on at 0.05.
TEST_F(WeaponTest, AMineBouncesAtAQuarterOfItsSpeedAndComesToRestWhenSlow) {
  WeaponDef* w = one("MINE 1 GRAVITY 1.0 RANGE 1000.0");
  ASSERT_NE(w, nullptr);
  Projectile* p = fire(w, {0, 0.1f, 300}, {0, -1, 0});
  ASSERT_NE(p, nullptr);
  // Speed and velocity are overwritten together, since a gravity weapon would otherwise leave at
  // the root of 2 * 1 * 1000, about 45.
  p->speed = 0.8f;
  p->velocity = {0, -0.8f, 0};
  std::vector<float> speeds = {p->speed};
  for (int i = 0; i < 60 && p->speed > 0; ++i) {
    tick(0.1f);
    if (p->speed != speeds.back()) speeds.push_back(p->speed);
  }
  EXPECT_EQ(speeds, (std::vector<float>{0.8f, 0.2f, 0.0f}));
  EXPECT_NEAR(p->position.y, 0.0f, 0.05f);
  EXPECT_EQ(inFlight(w), 1);  // resting, waiting for something to come near
  tick(0.1f);
  EXPECT_EQ(inFlight(w), 1);
}

// The shot descends 15 units per 100, so it meets the target's face at z = -95 about 5.75 units
// up. It covers 10 units a step and gets there in about ten of the twenty allowed. A direct hit
// delivers the full DAMAGE, with no falloff.
TEST_F(WeaponTest, AShotReachesTheHandlerOfTheNodeItHitsPastItsOwnLauncher) {
  WeaponDef* w = one("RANGE 500.0 VELOCITY 100.0 DAMAGE 0.25 IMPACT { default { EFFECT boom } }");
  ASSERT_NE(w, nullptr);
  // From inside the launcher's own cube, which the test leaves out.
  Vec3 d = {0, -15, -100};
  qMthNormalize(&d);
  ASSERT_NE(fire(w, {0, 20, 0}, d), nullptr);
  for (int i = 0; i < 20 && inFlight(w); ++i) tick(0.1f);
  ASSERT_EQ(g_hits.size(), 1u);
  EXPECT_EQ(g_hits[0].owner, &target_owner);
  EXPECT_EQ(g_hits[0].weapon, w);
  EXPECT_EQ(g_hits[0].damage, 0.25f);
  EXPECT_EQ(g_hits[0].hit.node, target);
  EXPECT_NEAR(g_hits[0].hit.point.z, -95.0f, 0.01f);
  EXPECT_EQ(qWepGetLastShooter(), shooter);
  EXPECT_NEAR(qWepGetLastImpact()->point.z, -95.0f, 0.01f);
  EXPECT_EQ(g_effects, std::vector<std::string>{"effect 0"});
  EXPECT_EQ(qWepPoolFree(), qWepPoolSize());
}

// At the default speed a 0.01 s step would cover only 1.2 units, yet the target 95 units away is
// hit. The pool has a single slot, so the second launch also proves that the first shot was
// released.
TEST_F(WeaponTest, AnInstantShotCrossesItsRangeInOneStep) {
  WeaponDef* w = one("INSTANT 1 RANGE 300.0");
  ASSERT_NE(w, nullptr);
  ASSERT_NE(fire(w, {0, 5, 0}, {0, 0, -1}), nullptr);
  tick(0.01f);
  ASSERT_EQ(g_hits.size(), 1u);
  EXPECT_EQ(inFlight(w), 0);
  ASSERT_NE(fire(w, {0, 5, 0}, {0, 0, 1}), nullptr);  // nothing that way: gone all the same
  tick(0.01f);
  EXPECT_EQ(inFlight(w), 0);
  EXPECT_EQ(g_hits.size(), 1u);
}

// The blast at z = -70 is ten units farther from the target than the one at -80. The queue is
// delivered newest first, so that later, weaker blast is g_hits[0]. With CATCHES_FIRE the hit
// bypasses the queue and arrives inside the qWepImpactAt call.
TEST_F(WeaponTest, AreaDamageFallsOffAndWaitsForTheNextStepUnlessTheWeaponCatchesFire) {
  WeaponDef* w = one("IMPACT_PROXIMITY 30.0 DAMAGE 1.0");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(qWepImpactAt(w, {0, 0.5f, -80}), 1);  // the probe finds the ground
  EXPECT_EQ(qWepImpactAt(w, {0, 0.5f, -70}), 1);
  EXPECT_TRUE(g_hits.empty());
  EXPECT_EQ(qWepPendingCount(), 2);
  tick(0.01f);
  ASSERT_EQ(g_hits.size(), 2u);
  // Newest first: the farther blast hurts less, and neither the full damage.
  EXPECT_LT(g_hits[0].damage, g_hits[1].damage);
  EXPECT_LT(g_hits[1].damage, 1.0f);
  EXPECT_GT(g_hits[0].damage, 0.0f);

  g_hits.clear();
  w = one("IMPACT_PROXIMITY 30.0 DAMAGE 1.0 CATCHES_FIRE 1");
  ASSERT_NE(w, nullptr);
  qWepImpactAt(w, {0, 0.5f, -80});
  EXPECT_EQ(g_hits.size(), 1u);
  EXPECT_EQ(qWepPendingCount(), 0);
}

// A full queue loses nothing: the extra hit reaches the handler at once, ahead of the older ones,
// and the queued hits stay for the next tick. That makes QWEP_PENDING_HITS + 1 in all.
TEST_F(WeaponTest, AnAreaHitBeyondTheFullQueueIsDeliveredAtOnce) {
  WeaponDef* w = one("IMPACT_PROXIMITY 30.0");
  ASSERT_NE(w, nullptr);
  for (int i = 0; i < QWEP_PENDING_HITS; ++i) qWepImpactAt(w, {0, 0.5f, -80});
  EXPECT_TRUE(g_hits.empty());
  qWepImpactAt(w, {0, 0.5f, -80});
  EXPECT_EQ(g_hits.size(), 1u);
  EXPECT_EQ(qWepPendingCount(), QWEP_PENDING_HITS);
  tick(0.01f);
  EXPECT_EQ(g_hits.size(), static_cast<size_t>(QWEP_PENDING_HITS + 1));
}

// Global because the terrain library takes a plain function pointer, which cannot capture; the
// test must clear it before use.
std::vector<float> g_craters;
int recordCrater(const KWHit*, float radius) {
  g_craters.push_back(radius);
  return 0;
}

TEST_F(WeaponTest, ACraterIsCutOnGroundThatTakesOneAtTheWeaponsSize) {
  g_craters.clear();
  qWepSetTerrainLibrary({recordCrater, nullptr});
  ASSERT_EQ(load("{ VERSION 2 MAX_CRATER_RADIUS 6.0 BALLISTICS {"
                 "  sized { CRATER { 4 8 } } by_blast { CRATER 1 IMPACT_PROXIMITY 20.0 } } }"),
            0);
  // A fixed seed makes the random radii the same in every run. CRATER { 4 8 } draws from 4 up to
  // but not including 8.
  qUtlSRand(7);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(qWepImpactAt(qWepFind("sized"), {0, -0.5f, 300}), 1) << i;
  qWepImpactAt(qWepFind("by_blast"), {0, 0.5f, 300});
  ASSERT_EQ(g_craters.size(), 21u);
  for (int i = 0; i < 20; ++i) {
    EXPECT_GE(g_craters[i], 4.0f);
    EXPECT_LT(g_craters[i], 8.0f);
  }
  // CRATER 1 gives no sizes, so the radius is half of IMPACT_PROXIMITY, 20 / 2 = 10, cut to
  // MAX_CRATER_RADIUS.
  EXPECT_EQ(g_craters[20], 6.0f);  // half the blast, within the largest crater
  // Ground that may not be modified gets no crater, so the count stays at 21.
  kwNodeSetCanModify(ground, 0);
  qWepImpactAt(qWepFind("sized"), {0, -0.5f, 300});
  EXPECT_EQ(g_craters.size(), 21u);
}

// Pointers are matched by address, and this must run before the vehicle's memory goes away, since
// projectiles and queued hits refer to it directly. The first call clears the target pair and the
// owner; the second names only the node that was hit and removes its queued damage.
TEST_F(WeaponTest, ProjectilesForgetADestroyedVehiclesPointersAndItsQueuedHits) {
  WeaponDef* w = one("LOCK_ON 1.0 RANGE 100000.0 VELOCITY 1.0 IMPACT_PROXIMITY 30.0");
  ASSERT_NE(w, nullptr);
  Vec3 at = {0, 500, -1000}, moving = {1, 0, 0};
  lockOn(&at, &moving);
  Projectile* p = fire(w, {0, 500, 0}, {0, 0, -1});
  ASSERT_EQ(p->target_position, &at);
  qWepImpactAt(w, {0, 0.5f, -80});
  ASSERT_EQ(qWepPendingCount(), 1);
  qWepForgetTarget(&at, &moving, shooter);
  EXPECT_EQ(p->target_position, nullptr);
  EXPECT_EQ(p->target_velocity, nullptr);
  EXPECT_EQ(p->owner, nullptr);
  qWepForgetTarget(nullptr, nullptr, target);
  EXPECT_EQ(qWepPendingCount(), 0);
  tick(0.1f);  // flies on straight
  EXPECT_TRUE(g_hits.empty());
  EXPECT_EQ(p->direction.z, -1.0f);
}

// The drone creeps at 0.001 so that it stays in the line of fire. The gun covers 500 * 0.1 = 50
// units in one step, enough for the 30 between them, and takes the health from 1 to 0.4. At zero
// health the drone goes off on the next step with its own impact effect, splash.
TEST_F(WeaponTest, AShootableProjectileLosesHealthToHitsAndGoesOffAtNone) {
  Node* model = kwObject3DNew();
  kwNodeSetDescription(model, "drone_model");
  kwNodeSetGraphics(model, cube(2));
  ASSERT_EQ(load("{ VERSION 2 BALLISTICS {"
                 "  drone { FLYOUT { MODEL drone_model } FLYOUT_HEALTH 1 RANGE 10000.0 VELOCITY 0.001 IMPACT { default { EFFECT splash } } }"
                 "  gun { DAMAGE 0.6 RANGE 100.0 VELOCITY 500.0 } } }"),
            0);
  Projectile* drone = qWepFire(qWepFind("drone"), nullptr, nullptr, {100, 300, -100}, {0, 0, -1}, {}, nullptr);
  ASSERT_NE(drone, nullptr);
  kwListFlushUpdates();
  ASSERT_NE(qWepFire(qWepFind("gun"), shooter, nullptr, {70, 300, -100}, {1, 0, 0}, {}, nullptr), nullptr);
  tick(0.1f);
  EXPECT_FLOAT_EQ(drone->health, 0.4f);
  EXPECT_EQ(inFlight(qWepFind("drone")), 1);
  drone->health = 0;
  tick(0.1f);
  EXPECT_EQ(inFlight(qWepFind("drone")), 0);
  EXPECT_EQ(g_effects, std::vector<std::string>{"effect 1"});
}

// A beam grows by dt * RANGE / (first BEAM number) a step: 0.05 * 200 / 0.5 = 20 units, so it
// needs five steps to reach the target at 95.
TEST_F(WeaponTest, ABeamGrowsTowardItsRangeAndBurnsWhatItRestsOn) {
  ASSERT_EQ(load("{ VERSION 2 BALLISTICS {"
                 "  laser { BEAM { 0.5 1.0 } RANGE 200.0 DAMAGE 2.0 }"
                 "  marker { BEAM 0.1 RANGE 200.0 DAMAGE 2.0 IMPACT { default { EFFECT boom } DESIGNATE { 1 1 1 1 1 0.5 } } }"
                 "} }"),
            0);
  WeaponDef* laser = qWepFind("laser");
  const Vec3 origin = {0, 5, 0}, ahead = {0, 0, -1};
  QWepBeam* beam = qWepStartBeam(laser, shooter, &origin, &ahead);
  ASSERT_NE(beam, nullptr);
  EXPECT_EQ(qWepFire(laser, shooter, nullptr, origin, ahead, {}, nullptr), nullptr);  // beams have no projectiles
  tick(0.05f);
  EXPECT_FLOAT_EQ(beam->length, 0.05f * 200 * 2);  // short of the target yet
  EXPECT_TRUE(g_hits.empty());
  for (int i = 0; i < 20; ++i) tick(0.05f);
  ASSERT_FALSE(g_hits.empty());
  // Cut to the target's face, 95 units out, and burning at the falloff there.
  EXPECT_NEAR(beam->length, 95.0f, 0.01f);
  // Falloff is half a cosine over the range and never below a quarter. At 95 of 200 it is about
  // 0.54, and DAMAGE counts per second, so one step does 2 * 0.05 * 0.54, about 0.054.
  const float k = std::max(0.25f, (std::cos(kQMthPi * 95 / 200) + 1) / 2);
  EXPECT_NEAR(g_hits.back().damage, 2.0f * 0.05f * k, 1e-5f);
  EXPECT_EQ(beam->segment_count, 1);
  qWepStopBeam(beam);
  EXPECT_EQ(laser->beams, nullptr);

  g_hits.clear();
  QWepBeam* designator = qWepStartBeam(qWepFind("marker"), shooter, &origin, &ahead);
  // BEAM 0.1 grows 100 units a step, so the marker rests on the target from its first tick and the
  // loop only waits for the designation.
  for (int i = 0; i < 40 && g_effects.empty(); ++i) tick(0.05f);
  ASSERT_EQ(g_effects, std::vector<std::string>{"effect 0"});  // the full impact at the designation time
  ASSERT_FALSE(g_hits.empty());
  // The final hit carries the whole DAMAGE, not scaled by the step time, and the designation then
  // starts again from zero.
  EXPECT_EQ(g_hits.back().damage, 2.0f);
  EXPECT_EQ(g_hits.front().damage, 0.0f);  // designating hurts nothing until then
  EXPECT_EQ(designator->designation, 0.0f);
}

// The registry must exist and saving must be on before qWepInit, which adds the handler that saves
// the count. Only hits whose shooter is the watched node count: three of the five, as the ground
// and a null shooter are ignored. Unloading zeroes the count, so the 3 read afterwards can only
// come from the file.
TEST_F(WeaponTest, TheWatchedNodesHitsCountAndTheCountIsSaved) {
  ASSERT_EQ(qAppCreateSaveRegistry(), 0);
  qWepSetSaveEnabled(1);
  qWepInit();  // now with its handler
  WeaponDef* w = one("DAMAGE 0.5");
  ASSERT_NE(w, nullptr);
  qWepSetWatchedNode(shooter, nullptr);
  KWHit hit{};
  hit.node = target;
  for (int i = 0; i < 3; ++i) qWepDispatchHit(w, shooter, {}, &hit, 0.5f);
  qWepDispatchHit(w, ground, {}, &hit, 0.5f);
  qWepDispatchHit(w, nullptr, {}, &hit, 0.5f);
  EXPECT_EQ(qWepGetHitCount(), 3);
  const std::string path = (dir_.path() / "hits.sav").string();
  EXPECT_EQ(qAppSaveGame(path.c_str()), 1);
  qWepUnload();
  EXPECT_EQ(qWepGetHitCount(), 0);
  EXPECT_EQ(qAppLoadGame(path.c_str()), 1);
  EXPECT_EQ(qWepGetHitCount(), 3);
  qWepClearHitCount();
  EXPECT_EQ(qWepGetHitCount(), 0);
  qWepSetSaveEnabled(0);
  qAppFreeSaveRegistry();
}

// The distance is the full one, the fast root of 40 * 40 + 10 * 10, and not the horizontal 40. The
// aim is the climb over that distance plus 0.24 of the share of the range used. A target out of
// range or a weapon without gravity gives -1, and a target at the muzzle gives 0 rather than a
// division by zero.
TEST_F(WeaponTest, BallisticAimNeedsGravityAndRange) {
  ASSERT_EQ(load("{ VERSION 2 BALLISTICS { bomb { GRAVITY 1.0 RANGE 100.0 } gun { RANGE 100.0 } } }"), 0);
  float d = 0;
  const float aim = qWepAimElevation(qWepFind("bomb"), {0, 0, 0}, {0, 10, -40}, &d);
  EXPECT_EQ(d, qMthFastSqrt(1700));
  EXPECT_FLOAT_EQ(aim, 10 / d + 0.24f * d / 100);
  EXPECT_EQ(qWepAimElevation(qWepFind("bomb"), {0, 0, 0}, {0, 0, -400}, &d), -1.0f);
  EXPECT_EQ(qWepAimElevation(qWepFind("gun"), {0, 0, 0}, {0, 0, -40}, &d), -1.0f);
  EXPECT_EQ(qWepAimElevation(qWepFind("bomb"), {1, 1, 1}, {1, 1, 1}, &d), 0.0f);
}

}  // namespace
