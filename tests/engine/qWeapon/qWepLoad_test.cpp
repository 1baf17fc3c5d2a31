// The weapons file: its version, each section's defaults and flags, the
// values that something divides by, the pool sized from the rates and
// ranges, and launches from that pool.
#include <gtest/gtest.h>

#include <cstring>

#include "weapon_fixture.h"

namespace {

using weptest::WeaponTest;

// VERSION must be the integer 2: a 1, a missing key and the float 2.0 each fail the load with -1,
// and a failed load leaves no weapons and an empty pool.
TEST_F(WeaponTest, AFileOfAnotherVersionOrNoneLoadsNoWeapons) {
  for (const char* text : {"{ VERSION 1 BALLISTICS { w { } } }", "{ BALLISTICS { w { } } }",
                           "{ VERSION 2.0 BALLISTICS { w { } } }"}) {
    EXPECT_EQ(load(text), -1) << text;
    EXPECT_EQ(qWepFind("w"), nullptr) << text;
    EXPECT_EQ(qWepCount(), 0);
    EXPECT_EQ(qWepPoolSize(), 0);
  }
  qRdrCloseArchives(1);
  EXPECT_EQ(qWepLoad(world, "weapons.qrd", 0), -1);  // no archive holds it
}

// A section with no keys still gives a weapon. The derived range_sq follows the default range, 500
// * 500 = 250000, -1 marks an effect that is not set, and the impact table has one record per soil
// even without an IMPACT key.
TEST_F(WeaponTest, ASectionWithoutKeysTakesTheDefaults) {
  WeaponDef* w = one("");
  ASSERT_NE(w, nullptr);
  EXPECT_STREQ(w->name, "w");
  EXPECT_EQ(w->description, "w");
  EXPECT_EQ(w->military_name, "w");
  EXPECT_EQ(w->fire_interval, 0.0f);
  EXPECT_EQ(w->ammo_limit, 50.0f);
  EXPECT_EQ(w->range, 500.0f);
  EXPECT_EQ(w->range_sq, 250000.0f);
  EXPECT_EQ(w->velocity, 120.0f);
  EXPECT_FLOAT_EQ(w->turn_rate, 0.16f);
  EXPECT_FLOAT_EQ(w->pitch_rate, 0.16f);
  EXPECT_FLOAT_EQ(w->damage, 0.1f);
  EXPECT_EQ(w->beam_width, 1.0f);
  EXPECT_EQ(w->flags, 0u);
  EXPECT_EQ(w->fire.effect, -1);
  EXPECT_EQ(w->impact.size(), static_cast<size_t>(kModGetSoilCount()));
}

// A value of the wrong type leaves its field at the default without failing the load: here a word,
// a float for an integer key, an empty list and a list holding a word. The 100-letter name is cut
// to QWEP_NAME_SIZE - 1 letters, which leaves room for the terminator.
TEST_F(WeaponTest, WrongTypesKeepTheDefaultsAndLongNamesAreCut) {
  const std::string long_name(100, 'n');
  WeaponDef* w = one("NAME \"" + long_name + "\" RANGE fast AMMO_LIMIT 2.5 DAMAGE { } VELOCITY { x }");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(std::strlen(w->name), static_cast<size_t>(QWEP_NAME_SIZE - 1));
  EXPECT_EQ(w->range, 500.0f);
  EXPECT_EQ(w->ammo_limit, 50.0f);  // an integer key refuses a float
  EXPECT_FLOAT_EQ(w->damage, 0.1f);
  EXPECT_EQ(w->velocity, 120.0f);
}

TEST_F(WeaponTest, AGravityWeaponFliesAtTheFastRootOfTwiceGravityTimesRange) {
  WeaponDef* w = one("GRAVITY 10 RANGE 500 VELOCITY 40.0");
  ASSERT_NE(w, nullptr);
  // The true root of 2 * 10 * 500 is 100. The fast root gives 103.0625, so this exact comparison
  // pins the approximation as well, and a more precise root would fail it.
  EXPECT_EQ(w->velocity, 103.0625f);
  // The height comes from the VELOCITY in the file, v * v / (2 * g) = 1600 / 20 = 80, and not from
  // the speed that replaced it.
  EXPECT_EQ(w->max_height, 40.0f * 40.0f / 20.0f);
}

// Values that something divides by keep a safe default.
struct Divisor {
  const char* keys;
  // For a beam this is the reciprocal of the first BEAM number, so 4.0 gives 0.25 and a refused 0
  // leaves 1.
  float velocity;
  // Stays 0 while the section has no LOCK_ON; a zero or negative LOCK_ON gives 1.
  float lock_on;
  // The reciprocal of FIRE_RATE: 4 gives 0.25, and a rate of 0 leaves the interval at 0.
  float fire_interval;
};
class DivisorTest : public WeaponTest, public ::testing::WithParamInterface<Divisor> {};
TEST_P(DivisorTest, IsRefusedAndTheDefaultKept) {
  WeaponDef* w = one(GetParam().keys);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->velocity, GetParam().velocity);
  EXPECT_EQ(w->lock_on, GetParam().lock_on);
  EXPECT_EQ(w->fire_interval, GetParam().fire_interval);
}
INSTANTIATE_TEST_SUITE_P(Weapons, DivisorTest,
                         ::testing::Values(Divisor{"VELOCITY 0", 120, 0, 0}, Divisor{"VELOCITY -3.0", 120, 0, 0},
                                           Divisor{"BEAM 0", 1, 0, 0}, Divisor{"BEAM { 0.0 2.0 }", 1, 0, 0},
                                           Divisor{"BEAM 4.0", 0.25f, 0, 0}, Divisor{"LOCK_ON 0", 120, 1, 0},
                                           Divisor{"LOCK_ON -1.0", 120, 1, 0}, Divisor{"LOCK_ON 2", 120, 2, 0},
                                           Divisor{"FIRE_RATE 0", 120, 0, 0}, Divisor{"FIRE_RATE 4", 120, 0, 0.25f}),
                         weptest::keysName<Divisor>);

// Each key's flag bits, (value) keys by bit 0 of their integer.
struct FlagCase {
  const char* keys;
  uint32_t flags;
};
class FlagTest : public WeaponTest, public ::testing::WithParamInterface<FlagCase> {};
// Compares the whole flag word, so an extra bit fails a case just as a missing one does.
TEST_P(FlagTest, FollowsTheKeys) {
  WeaponDef* w = one(GetParam().keys);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->flags, GetParam().flags) << GetParam().keys;
}
// Some keys count by their presence, whatever the number: LOCK_ON_LEAD 0 and TETHER_GUIDED 0 still
// set their flags. EXPIRES 2 sets nothing because bit 0 of 2 is clear, yet CRATER { 4 8 } sets its
// flag although 4 is even. MINE 0 drops QWEP_MINE but keeps QWEP_REFLECTS. HEAT with three numbers
// instead of six gives only QWEP_NO_SCORCH, and a DESIGNATE after HEAT leaves neither heat bit.
INSTANTIATE_TEST_SUITE_P(
    Weapons, FlagTest,
    ::testing::Values(FlagCase{"BEAM { 2.0 1.0 1 }", QWEP_BEAM | QWEP_REFLECTS}, FlagCase{"BEAM 2.0", QWEP_BEAM},
                      FlagCase{"MINE 1", QWEP_MINE | QWEP_REFLECTS}, FlagCase{"MINE 0", QWEP_REFLECTS},
                      FlagCase{"FLYOUT_HEALTH 3", QWEP_SHOOTABLE}, FlagCase{"CRATER 0", 0},
                      FlagCase{"CRATER 1", QWEP_CRATER}, FlagCase{"CRATER { 4 8 }", QWEP_CRATER},
                      FlagCase{"QUICKSAND 2", QWEP_QUICKSAND}, FlagCase{"EXPIRES 1", QWEP_EXPIRES},
                      FlagCase{"EXPIRES 2", 0}, FlagCase{"FIXED_ROTATE 1", QWEP_FIXED_ROTATE},
                      FlagCase{"INSTANT 1", QWEP_INSTANT}, FlagCase{"CATCHES_FIRE 1", QWEP_CATCHES_FIRE},
                      FlagCase{"LOCK_ON 1.0", QWEP_HOMING}, FlagCase{"LOCK_ON 1.0 LOCK_ON_LEAD 0", QWEP_HOMING | QWEP_LEAD},
                      FlagCase{"MULTI_TARGET 1", QWEP_MULTI_TARGET}, FlagCase{"RELOAD 1", QWEP_RELOAD},
                      FlagCase{"REMOTE_DETONATE 1", QWEP_REMOTE_DETONATE}, FlagCase{"TETHER_GUIDED 0", QWEP_TETHERED},
                      FlagCase{"RELATIVE_SPEED 1", QWEP_RELATIVE_SPEED},
                      FlagCase{"IMPACT { HEAT { 1 2 3 4 5 6 } }", QWEP_HEAT | QWEP_NO_SCORCH},
                      FlagCase{"IMPACT { HEAT { 1 2 3 } }", QWEP_NO_SCORCH},
                      FlagCase{"IMPACT { FREEZE { 1 2 3 4 5 6 } }", QWEP_FREEZE | QWEP_NO_SCORCH},
                      FlagCase{"IMPACT { HEAT { 1 2 3 4 5 6 } DESIGNATE { 1 2 3 4 5 6 } }", QWEP_DESIGNATE},
                      FlagCase{"IMPACT { ANIMATION_ALWAYS 0 }", QWEP_ANIMATION_ALWAYS},
                      // A key inside an effect record is not the section's.
                      FlagCase{"FIRE { MINE 1 LOCK_ON 1 }", 0}),
                         weptest::keysName<FlagCase>);

TEST_F(WeaponTest, MultiNumberKeysTakeOneNumberOrAList) {
  WeaponDef* w = one("CRATER { 4 10 } IMPACT { DESIGNATE { 1.0 2.0 3.0 4.0 5.0 6.5 } }");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->crater_min, 4);
  // The second CRATER number is the upper bound and is stored as its distance from the first: 10 -
  // 4 = 6.
  EXPECT_EQ(w->crater_span, 6);
  // Five DESIGNATE numbers fill six slots: the third slot is 0, and 3, 4 and 5 each move up one
  // place.
  const float tint[6] = {1, 2, 0, 3, 4, 5};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(w->tint[i], tint[i]);
  // The sixth DESIGNATE number goes in as written, without being squared.
  EXPECT_EQ(w->detonation_distance_sq, 6.5f);
  w = one("BEAM 0.5");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->velocity, 2.0f);
  EXPECT_EQ(w->beam_width, 1.0f);
}

// Handles follow the fixture's effects, boom as 0 and splash as 1. The default record fills slot 0
// and water slot 1; the soils that the file does not name take the default's effect.
TEST_F(WeaponTest, ImpactRecordsFallBackToTheDefaultOne) {
  WeaponDef* w = one("IMPACT { default { EFFECT boom } water { EFFECT splash } } FIRE { EFFECT nothing }");
  ASSERT_NE(w, nullptr);
  ASSERT_GE(w->impact.size(), 6u);
  EXPECT_EQ(w->impact[0].effect, 0);
  EXPECT_EQ(w->impact[1].effect, 1);
  for (size_t s = 2; s < w->impact.size(); ++s) EXPECT_EQ(w->impact[s].effect, 0) << s;
  EXPECT_EQ(w->fire.effect, -1);  // a missing effect leaves no handle
}

// A weapon needs floor(RANGE / VELOCITY * FIRE_RATE) + 1 slots, its shots in flight at full fire.
// For the first section that is 400 / 200 * 50 = 100, plus 1. The pool is shared and holds the sum
// over the weapons.
TEST_F(WeaponTest, ThePoolHoldsEachWeaponsShotsInFlightWithinItsBound) {
  ASSERT_EQ(load("{ VERSION 2 BALLISTICS {"
                 "  a { RANGE 400.0 VELOCITY 200.0 FIRE_RATE 50.0 }"  // 100 + 1
                 "  b { RANGE 100.0 VELOCITY 30.0 FIRE_RATE 2.0 }"    // floor(6.67) + 1
                 "  c { }"                                            // no rate: 1
                 "  d { BEAM 1.0 FIRE_RATE 10.0 }"                    // beams: none
                 "} }"),
            0);
  EXPECT_EQ(qWepCount(), 4);
  EXPECT_EQ(qWepPoolSize(), 101 + 7 + 1);
  EXPECT_EQ(qWepPoolFree(), qWepPoolSize());
  EXPECT_EQ(qWepGet(3)->index, 3);
  // This asks for 1e9 / 1 * 1000 = 1e12 shots, more than a 32-bit integer holds, and the pool must
  // still stop at its bound.
  ASSERT_EQ(load("{ VERSION 2 BALLISTICS { a { RANGE 1e9 VELOCITY 1.0 FIRE_RATE 1000.0 } } }"), 0);
  EXPECT_EQ(qWepPoolSize(), QWEP_MAX_PROJECTILES);
}

// Lookup is case-sensitive and compares the whole key, so a prefix finds nothing. Of two sections
// with the same key the earlier one wins, and a null key returns null.
TEST_F(WeaponTest, FindTakesTheFirstExactKey) {
  ASSERT_EQ(load("{ VERSION 2 BALLISTICS { gun { RANGE 1.0 } Gun { RANGE 2.0 } gun { RANGE 3.0 } } }"), 0);
  EXPECT_EQ(qWepFind("gun")->range, 1.0f);
  EXPECT_EQ(qWepFind("Gun")->range, 2.0f);
  EXPECT_EQ(qWepFind("gu"), nullptr);
  EXPECT_EQ(qWepFind(nullptr), nullptr);
}

TEST_F(WeaponTest, AnEmptyPoolRefusesALaunchAndChangesNothing) {
  WeaponDef* w = one("RANGE 100.0");
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(qWepPoolSize(), 1);
  Projectile* p = fire(w, {0, 20, 0}, {0, 0, -1});
  ASSERT_NE(p, nullptr);
  const Projectile before = *p;
  const int children = world->child_count;
  // Set between the two launches to show that a refused launch does not use up the scale.
  qWepSetDamageScale(2.0f);
  EXPECT_EQ(fire(w, {5, 5, 5}, {1, 0, 0}), nullptr);
  EXPECT_EQ(inFlight(w), 1);
  EXPECT_EQ(qWepPoolFree(), 0);
  EXPECT_EQ(world->child_count, children);
  EXPECT_EQ(std::memcmp(&before, p, sizeof before), 0);
  qWepReleaseProjectile(w, p);
  EXPECT_EQ(qWepPoolFree(), 1);
  EXPECT_EQ(fire(w, {0, 20, 0}, {0, 0, -1})->damage_scale, 2.0f);  // the scale waited for this launch
}

// No section has a FIRE_RATE, so each adds one slot, just enough for the three shots that stay in
// flight here.
TEST_F(WeaponTest, ALaunchSetsSpeedAndVelocityByKind) {
  WeaponDef* plain = nullptr;
  ASSERT_EQ(load("{ VERSION 2 BALLISTICS {"
                 "  plain { VELOCITY 10.0 }"
                 "  rocket { VELOCITY 10.0 ACCELERATION 5.0 }"
                 "  relative { VELOCITY 10.0 ACCELERATION 5.0 RELATIVE_SPEED 1 }"
                 "} }"),
            0);
  plain = qWepFind("plain");
  const Vec3 launch = {0, 0, -4};
  Projectile* p = fire(plain, {0, 20, 0}, {0, 0, -1}, launch);
  EXPECT_EQ(p->speed, 10.0f);
  // The launcher's velocity is added to the weapon's own: -10 - 4 = -14.
  EXPECT_EQ(p->velocity.z, -14.0f);
  p = fire(qWepFind("rocket"), {0, 20, 0}, {0, 0, -1}, launch);
  // With ACCELERATION a shot starts almost at rest, so its velocity is the launcher's alone.
  EXPECT_FLOAT_EQ(p->speed, 0.0001f);
  EXPECT_EQ(p->velocity.z, -4.0f);
  p = fire(qWepFind("relative"), {0, 20, 0}, {0, 0, -1}, launch);
  // RELATIVE_SPEED moves the launcher's 4 units into the speed, 4 + 0.0001, and raises the top
  // speed to 10 + 4 = 14. The velocity starts at zero, so the launcher's motion is not counted
  // twice.
  EXPECT_FLOAT_EQ(p->speed, 4.0001f);
  EXPECT_EQ(p->max_speed, 14.0f);
  EXPECT_EQ(p->velocity.z, 0.0f);
  EXPECT_EQ(p->region, 4);
  EXPECT_EQ(p->owner, shooter);
}

// The projectile keeps the addresses of the target's position and velocity, so both must outlive
// it or be withdrawn. FIRE_RATE 10 makes room for the second launch: 500 / 120 * 10 gives 41 + 1
// slots.
TEST_F(WeaponTest, AHomingLaunchTakesTheLockPairOnceWhenTheCountIsPositive) {
  WeaponDef* w = one("LOCK_ON 2.0 FIRE_RATE 10.0");
  ASSERT_NE(w, nullptr);
  Vec3 at = {0, 5, -100}, moving = {1, 0, 0};
  lockOn(&at, &moving);
  Projectile* p = fire(w, {0, 20, 0}, {0, 0, -1}, {0, 0, -3});
  EXPECT_EQ(p->target_position, &at);
  EXPECT_EQ(p->target_velocity, &moving);
  EXPECT_EQ(p->launch_velocity.z, -3.0f);
  p = fire(w, {0, 20, 0}, {0, 0, -1}, {0, 0, -3});
  EXPECT_EQ(p->target_position, nullptr);  // the count went with the first launch
  EXPECT_EQ(p->launch_velocity.z, -3.0f);
}

}  // namespace
