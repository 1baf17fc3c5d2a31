// Decoys and the frame's incoming missiles on hand-made projectiles: which
// decoy a seeker takes, what an expired or freed decoy leaves behind, and
// the one warning per frame.
#include <gtest/gtest.h>

#include <vector>

#include "game/app/GameLinks.h"
#include "game/weapons/Weapons.h"
#include "game/world/PlayerTuning.h"
#include "game/world/WeaponShared.h"
#include "game/world/World.h"
#include "qClass/kwNode.h"
#include "qWeapon/qWeapon.h"

namespace {

// Checks decoys, seekers and the list of incoming missiles on projectiles built by hand, without a
// scene. A test puts down decoys with AddDecoy, and SeekerCheckDecoys may then redirect missile_,
// whose target pointers start at the fixture's own target_ and target_velocity_. Time moves only
// when a test writes g_vehicle_clock, and ExpireDecoys has to run after that for an expiry to
// show. The replaced voice call logs its ids in g_decoy_voices, which SetUp empties.
std::vector<int> g_decoy_voices;

class DecoyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_vehicle_clock = 0;
    g_decoy_voices.clear();
    target_ = {0, 0, 0};
    missile_ = Projectile{};
    // The missile is 1000 from the target along z, so a decoy at z 100 is 900 from the missile and
    // 100 from the target.
    missile_.position = {0, 0, 1000};
    missile_.target_position = &target_;
    missile_.target_velocity = &target_velocity_;
    missile_.owner = &launcher_;
  }
  void TearDown() override {
    FreeDecoys();
    g_player_vehicle = nullptr;
    // A test may replace an entry of this shared table, so the whole table is put back for the
    // next one.
    g_weapon_calls = ProgramLinks().weapon;
    g_player_tuning.locked_on_us_sg = nullptr;
  }
  Vec3 target_{}, target_velocity_{};
  Node launcher_{}, other_{};
  Projectile missile_{};
};

struct SeekCase {
  const char* what;
  int seeker_type;  // 1 flare, 0 chaff
  int decoy_type;
  // True when the missile's own launcher dropped the decoy; such a decoy must be ignored even if
  // its kind and place fit.
  bool own_decoy;
  Vec3 at;
  bool followed;
};

class DecoySeekTest : public DecoyTest, public ::testing::WithParamInterface<SeekCase> {};

TEST_P(DecoySeekTest, TheSeekerTakesOnlyADecoyOfItsKindNotItsOwnNearerThanTheTarget) {
  const SeekCase& c = GetParam();
  // The last two arguments are the life and the squared radius around the target: 250000 is 500
  // squared. A decoy at z 600 is therefore too far out. One at z -400 is within the radius but
  // 1400 from the missile, against 1000 for the target.
  DecoyRecord* d = AddDecoy(c.own_decoy ? &launcher_ : &other_, c.decoy_type, c.at, 5, 250000);
  DecoyRecord* got = SeekerCheckDecoys(&missile_, c.seeker_type);
  EXPECT_EQ(got, c.followed ? d : nullptr);
  // The missile follows its target by address. When decoyed it points into the decoy's own record,
  // which is why the reference has to be dropped before that record is freed.
  EXPECT_EQ(missile_.target_position, c.followed ? &d->position : &target_);
  EXPECT_EQ(missile_.target_velocity, c.followed ? &d->velocity : &target_velocity_);
}

INSTANTIATE_TEST_SUITE_P(Cases, DecoySeekTest,
                         ::testing::Values(SeekCase{"flare_heat", 1, 1, false, {0, 0, 100}, true},
                                           SeekCase{"chaff_radar", 0, 0, false, {0, 0, 100}, true},
                                           SeekCase{"heat_ignores_chaff", 1, 0, false, {0, 0, 100}, false},
                                           SeekCase{"radar_ignores_flare", 0, 1, false, {0, 0, 100}, false},
                                           SeekCase{"own_launcher", 1, 1, true, {0, 0, 100}, false},
                                           // Inside the radius of the target but farther from the missile.
                                           SeekCase{"beyond_target", 1, 1, false, {0, 0, -400}, false},
                                           SeekCase{"outside_radius", 1, 1, false, {0, 0, 600}, false}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(DecoyTest, AnExpiredDecoyLeavesTheMissileUnguidedAndItDoesNotReacquire) {
  AddDecoy(&other_, 1, {0, 0, 100}, 5, 250000);
  ASSERT_NE(SeekerCheckDecoys(&missile_, 1), nullptr);
  // A life of 5 counted from clock 0 runs out at exactly 5.0: the decoy survives the call at 4.9
  // and goes in the next one.
  g_vehicle_clock = 4.9f;
  ExpireDecoys();
  EXPECT_NE(SeekerCheckDecoys(&missile_, 1), nullptr) << "still alive before its expiry";
  g_vehicle_clock = 5.0f;
  ExpireDecoys();
  EXPECT_EQ(SeekerCheckDecoys(&missile_, 1), nullptr);
  // Expiry does not give the missile its first target back; both pointers become null and it stays
  // unguided.
  EXPECT_EQ(missile_.target_position, nullptr);
  EXPECT_EQ(missile_.target_velocity, nullptr);
  EXPECT_EQ(missile_.decoy, nullptr);
  AddDecoy(&other_, 1, {0, 0, 100}, 5, 250000);
  EXPECT_EQ(SeekerCheckDecoys(&missile_, 1), nullptr) << "no target left to be decoyed from";
}

TEST_F(DecoyTest, ADecoyInAFreedRecordsPlaceIsNotTakenForTheOldOne) {
  AddDecoy(&other_, 1, {0, 0, 100}, 1, 250000);
  ASSERT_NE(SeekerCheckDecoys(&missile_, 1), nullptr);
  // The life of 1 is over, so the first record is freed before the second is added and its memory
  // may be used again.
  g_vehicle_clock = 1;
  ExpireDecoys();
  // Whatever address the new record gets, the missile's reference is gone.
  AddDecoy(&other_, 1, {0, 0, 100}, 5, 250000);
  EXPECT_EQ(SeekerCheckDecoys(&missile_, 1), nullptr);
  EXPECT_EQ(missile_.target_position, nullptr);
}

TEST_F(DecoyTest, FreeDecoysLeavesNoMissileFollowingAFreedDecoy) {
  AddDecoy(&other_, 0, {0, 0, 100}, 5, 250000);
  ASSERT_NE(SeekerCheckDecoys(&missile_, 0), nullptr);
  // The clock is still 0 here, so the decoy goes by the explicit call and not by its expiry.
  FreeDecoys();
  EXPECT_EQ(SeekerCheckDecoys(&missile_, 0), nullptr);
  EXPECT_EQ(missile_.target_position, nullptr);
}

TEST_F(DecoyTest, TwoMissilesOnThePlayerInOneFrameWarnOnceAndTheNextFrameAgain) {
  CVehicle player{};
  player.state = VEHICLE_LIVE;
  g_player_vehicle = &player;
  // The replaced play_voice ignores its sound argument, so any non-null address will do.
  QSndSound* warning = reinterpret_cast<QSndSound*>(&player);  // never played here
  g_player_tuning.locked_on_us_sg = warning;
  g_player_tuning.locked_on_us_voice_id = 7;
  g_weapon_calls.play_voice = [](QSndSound*, int id, float, const Vec3*, const Vec3*) {
    g_decoy_voices.push_back(id);
  };
  // The copies aim at two different fields of the same player, so a warning given once per target
  // address would sound twice.
  Projectile a = missile_, b = missile_;
  a.target_position = &player.position;
  b.target_position = &player.target_point;
  b.speed = 300;
  AddIncomingMissile(&a, 1, 0, 0);
  AddIncomingMissile(&b, 0, 0, 0);
  EXPECT_EQ(g_decoy_voices, std::vector<int>{7});
  ASSERT_NE(g_incoming_missiles, nullptr);
  // Entries keep the order of their arrival: a comes first, then b with its decoy type 0 and speed
  // 300.
  ASSERT_NE(g_incoming_missiles->next, nullptr);
  EXPECT_EQ(g_incoming_missiles->next->target, &player.target_point);
  EXPECT_EQ(g_incoming_missiles->next->decoy_type, 0);
  EXPECT_FLOAT_EQ(g_incoming_missiles->next->speed, 300);
  EXPECT_EQ(g_incoming_missiles->next->next, nullptr);
  // The tick closes the frame: it empties the list and lets the next missile warn again, which
  // brings the count of voices to two.
  TickDecoys(nullptr);
  EXPECT_EQ(g_incoming_missiles, nullptr);
  AddIncomingMissile(&a, 1, 0, 0);
  EXPECT_EQ(g_decoy_voices.size(), 2u);
  // A dead player is not warned.
  TickDecoys(nullptr);
  player.state = VEHICLE_DEAD;
  AddIncomingMissile(&a, 1, 0, 0);
  EXPECT_EQ(g_decoy_voices.size(), 2u);
}

struct SeekerCase {
  const char* what;
  int kind;
  uint32_t flags;
  bool has_seeker;
  // Compared only when has_seeker is true; the cannon's 0 is a filler.
  int decoy_type;
};

class SeekerAssignTest : public DecoyTest, public ::testing::WithParamInterface<SeekerCase> {};

// Heat seeking asks for decoy type 1, even when the radar flag is set beside it; radar alone asks
// for 0, and a cannon gets no seeker.
TEST_P(SeekerAssignTest, TheTraitsChooseTheSeekerAndItsEntryAsksForTheRightDecoy) {
  const SeekerCase& c = GetParam();
  WeaponTraits traits{};
  traits.flags = c.flags;
  WeaponDef w{};
  w.traits = &traits;
  AssignSeekerCallback(c.kind, &w, &missile_);
  ASSERT_EQ(missile_.seeker != nullptr, c.has_seeker);
  if (!c.has_seeker) return;
  // One call of the seeker enters the missile in the incoming list, where the decoy type it asks
  // for can be read.
  missile_.seeker(&missile_, &w);
  ASSERT_NE(g_incoming_missiles, nullptr);
  EXPECT_EQ(g_incoming_missiles->decoy_type, c.decoy_type);
  EXPECT_EQ(g_incoming_missiles->launcher_kind, c.kind);
  // The list is global, so it is emptied here to keep this missile out of the next case.
  TickDecoys(nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SeekerAssignTest,
    ::testing::Values(SeekerCase{"heat_enemy", 0, WEAPON_HEAT_SEEKING, true, 1},
                      SeekerCase{"heat_and_radar_player", 2, WEAPON_HEAT_SEEKING | WEAPON_RADAR_SEEKING, true, 1},
                      SeekerCase{"radar_allied", 1, WEAPON_RADAR_SEEKING, true, 0},
                      SeekerCase{"cannon", 2, WEAPON_CANNON, false, 0}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
