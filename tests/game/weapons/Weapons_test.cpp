// The weapon layer over the demo world with the first theatre's weapons and
// vehicle types and the demo animations: the types' slots, the stations and
// their stores, the selection, gun mounts, the target list, damage and
// friendly fire, and a fighter shot down by the player's cannon and a
// missile, forgotten by everything once it is gone.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/app/GameLinks.h"
#include "game/demo/demo_player.h"
#include "game/weapons/Weapons.h"
#include "game/world/WeaponShared.h"
#include "game/world/World.h"
#include "game/world/MissionStats.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwTransform.h"
#include "qError/qError.h"
#include "qMath/qMath.h"
#include "qUtil/qLoc.h"
#include "qUtil/qUtlList.h"
#include "qUtil/qUtlTimer.h"
#include "qWeapon/qWeapon.h"

namespace {

int storeCount(const Pylon& p) {
  int n = 0;
  for (Node* s : p.store_nodes) n += s != nullptr;
  return n;
}

class WeaponsTest : public DemoPlayerTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DemoPlayerTest::SetUp());
    ASSERT_NO_FATAL_FAILURE(LoadDemoAnimations());
    qWepInit();
    LoadWeapons(demo_.world, "weapons.qrd", 0);
    ASSERT_NE(qWepFind("wep_01"), nullptr);
    SetScore(0);
    ResetFriendlyFire();
    ResetKillCounts();
    ResetValueTotals();
    g_player_loadout = kDefaultPlayerLoadout;
    player_ = SetUpJetOnDeck();
    ASSERT_NE(player_, nullptr);
    ApplyLoadout(player_);
    inFlight(player_, {0, 300, 0});
  }
  void TearDown() override {
    FreeVehicles();
    qWepUnload();
    g_weapon_calls = ProgramLinks().weapon;
    DemoPlayerTest::TearDown();
  }

  // Level flight toward -z at the point, node and record alike.
  static void inFlight(CVehicle* v, const Vec3& at) {
    v->position = at;
    v->matrix = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, at};
    v->forward = {0, 0, -1};
    v->up = {0, 1, 0};
    v->velocity = {0, 0, 0};
    v->target_point = {at.x + v->target_offset.x, at.y + v->target_offset.y, at.z + v->target_offset.z};
    kwObject3DTranslate(v->node, at.x, at.y, at.z);
    kwObject3DRotate(v->node, 0, 0, 0);
    kwListFlushUpdates();
  }

  CVehicle* fighter(const char* name, const Vec3& at, int team = TEAM_ENEMY) {
    CVehicle* v = SpawnVehicle("fighter_a", name, -1, at, {0, 0, 0}, team, 0);
    if (v) {
      v->state = VEHICLE_LIVE;
      inFlight(v, at);
    }
    return v;
  }

  // A shot of the current slot.
  void fire(CVehicle* v) {
    v->fire_request = 1;
    UpdateWeapons(v);
  }

  // The weapon module's steps until nothing flies or the time is up.
  static void fly(float seconds) {
    qutl_frame_time = 1.0f / 60;
    for (float t = 0; t < seconds; t += qutl_frame_time) {
      weapon_tick(nullptr);
      bool flying = qWepPendingCount() > 0;
      for (int i = 0; i < qWepCount(); ++i) flying |= qWepGet(i)->active != nullptr;
      if (!flying) return;
    }
  }

  // A hit as the module delivers it: on the node, from the shooter's node.
  static void hit(Node* shooter, Node* node, WeaponDef* w, float damage) {
    KWHit h{};
    h.node = node;
    kwNodeGetWorldPosition(node, &h.point);
    qWepDispatchHit(w, shooter, h.point, &h, damage);
  }

  CVehicle* player_ = nullptr;
};

TEST_F(WeaponsTest, TheDemoTypesFillTheirSlotsFromTheirWeapons) {
  const WeaponSlot& cannon = player_->weapon_slots[1];
  EXPECT_EQ(cannon.weapon, qWepFind("wep_01"));
  EXPECT_TRUE(cannon.flags & SLOT_USABLE);
  EXPECT_TRUE(cannon.flags & SLOT_MUZZLE_FLASH);
  EXPECT_FLOAT_EQ(cannon.fire_interval, 0.02f);
  EXPECT_FLOAT_EQ(cannon.max_range_sq, 400 * 400 * 0.01f);
  EXPECT_NE(cannon.shell_voice_id, 0);
  for (int n : {4, 5, 6}) EXPECT_EQ(player_->weapon_slots[n].weapon != nullptr, true) << n;
  EXPECT_EQ(player_->weapon_slots[11].weapon, nullptr);
  EXPECT_EQ(WeaponTraitFlags(cannon.weapon), WEAPON_CANNON);
  EXPECT_EQ(WeaponTraitFlags(qWepFind("wep_04")), WEAPON_AAM | WEAPON_HEAT_SEEKING);
  EXPECT_EQ(WeaponTraitFlags(qWepFind("wep_05")), WEAPON_AGM | WEAPON_GLIDE_BOMB);
  const WeaponTraits* t = qWepFind("wep_01")->traits;
  EXPECT_NEAR(t->cannon_spread, -std::cos(3 * kQMthDegree), 1e-6f);
  EXPECT_STREQ(t->military_name, "GN-20");
  EXPECT_FLOAT_EQ(qWepFind("wep_04")->traits->lock_on_range_sq, 1500.0f * 1500);
  const CVehicle* enemy = FindVehicleType("fighter_a");
  ASSERT_NE(enemy, nullptr);
  EXPECT_EQ(enemy->weapon_slots[11].weapon, qWepFind("wep_11"));
  EXPECT_EQ(enemy->weapon_slots[12].rounds, 2);
  EXPECT_FLOAT_EQ(enemy->weapon_slots[12].min_range_sq, 50 * 50 * 0.01f);
  EXPECT_EQ(enemy->current_slot, &enemy->weapon_slots[11]);
  // The player's default stations, the air-to-air one selected.
  EXPECT_EQ(player_->loadout[2], 4);
  EXPECT_EQ(player_->selected_station, 0);
  EXPECT_EQ(player_->selected_station_ag, 3);
  EXPECT_EQ(player_->current_slot, &player_->weapon_slots[1]);
  EXPECT_EQ(player_->pylons[0].rounds, 2);
  EXPECT_EQ(storeCount(player_->pylons[0]), 2);
  EXPECT_EQ(player_->weapon_slots[1].rounds, 600);
}

// A name that is not wep_00 .. wep_29 is reported and skipped: nothing is
// written past the thirty slots.
TEST_F(WeaponsTest, WeaponNamesOutsideTheSlotsAreRejectedWithAReport) {
  CVehicle type;
  type.type_name = "probe";
  type.mode = MODE_TANK;
  const VehicleWeaponEntry entries[] = {{"wep_30", 1, 5, 1, 0, 10, 0}, {"wep_99", 1, 5, 1, 0, 10, 0},
                                        {"wep_7", 1, 5, 1, 0, 10, 0},  {"wep_a1", 1, 5, 1, 0, 10, 0},
                                        {"cannon", 1, 5, 1, 0, 10, 0}, {"wep_011", 1, 5, 1, 0, 10, 0},
                                        {nullptr, 1, 5, 1, 0, 10, 0},  {"wep_11", 1, 7, 1, 0, 10, 0}};
  const int before = qErrReportCount();
  EXPECT_EQ(ReadVehicleWeapons(&type, entries, 8, false), 1);
  EXPECT_EQ(qErrReportCount() - before, 7);
  EXPECT_EQ(type.current_slot, &type.weapon_slots[11]);
  for (int i = 0; i < VEHICLE_WEAPON_SLOTS; ++i) EXPECT_EQ(type.weapon_slots[i].rounds, i == 11 ? 7 : 0) << i;
  EXPECT_EQ(WeaponNumberOf("wep_29"), 29);
  EXPECT_EQ(WeaponNumberOf("wep_30"), -1);
}

struct GunsOnlyCase {
  int mode;
  bool keeps_missile;
};
class GunsOnlyTest : public WeaponsTest, public ::testing::WithParamInterface<GunsOnlyCase> {};

TEST_P(GunsOnlyTest, JetsHelicoptersAndWingmenKeepOnlyTheirCannons) {
  CVehicle type;
  type.mode = GetParam().mode;
  const VehicleWeaponEntry entries[] = {{"wep_12", 1, 2, 2, 0, 1200, 0}, {"wep_11", 1, 400, 0.1f, 0, 300, 1}};
  ReadVehicleWeapons(&type, entries, 2, true);
  EXPECT_EQ(type.weapon_slots[12].rounds > 0, GetParam().keeps_missile);
  EXPECT_EQ(type.weapon_slots[11].rounds, 400);
  EXPECT_EQ(type.current_slot, &type.weapon_slots[GetParam().keeps_missile ? 12 : 11]);
}

INSTANTIATE_TEST_SUITE_P(Modes, GunsOnlyTest,
                         ::testing::Values(GunsOnlyCase{MODE_JET, false}, GunsOnlyCase{MODE_HELI, false},
                                           GunsOnlyCase{MODE_WINGMAN, false}, GunsOnlyCase{MODE_TANK, true},
                                           GunsOnlyCase{MODE_SHIP, true}));

struct CountCase {
  int station, weapon, left, right;
};
class DefaultCountTest : public WeaponsTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(DefaultCountTest, EachStationHasItsDefaultRounds) {
  const CountCase& c = GetParam();
  // Whatever its number, the slot holds a definition to hang.
  player_->weapon_slots[c.weapon].weapon = qWepFind("wep_04");
  EXPECT_EQ(LoadStation(player_, c.station, c.weapon, nullptr), c.left + c.right);
  EXPECT_EQ(player_->loadout[c.station], c.weapon);
  if (c.station < 2) {
    EXPECT_EQ(player_->weapon_slots[c.weapon].rounds, c.left);
    return;
  }
  const int s = c.station - 2;
  EXPECT_EQ(player_->pylons[s].rounds, c.left);
  EXPECT_EQ(player_->pylons[s + 5].rounds, c.station == 6 ? 0 : c.right);
  if (c.station == 6) {
    EXPECT_EQ(storeCount(player_->pylons[9]), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, DefaultCountTest,
    ::testing::Values(CountCase{0, 0, 1800, 0}, CountCase{0, 1, 600, 0}, CountCase{0, 5, 1000, 0},
                      CountCase{1, 2, 400, 0}, CountCase{1, 3, 300, 0}, CountCase{1, 9, 1000, 0},
                      CountCase{2, 4, 1, 1}, CountCase{2, 25, 1, 1}, CountCase{2, 6, 10, 10},
                      CountCase{3, 7, 2, 2}, CountCase{3, 14, 1, 1}, CountCase{3, 15, 3, 3}, CountCase{3, 8, 10, 10},
                      CountCase{4, 8, 8, 8}, CountCase{4, 15, 5, 5}, CountCase{4, 18, 1, 1}, CountCase{4, 25, 3, 3},
                      CountCase{5, 27, 2, 2}, CountCase{5, 5, 5, 5}, CountCase{5, 10, 4, 4}, CountCase{5, 14, 1, 1},
                      CountCase{5, 3, 10, 10}, CountCase{6, 11, 1, 0}, CountCase{6, 20, 1, 0},
                      CountCase{6, 3, 10, 0}));

TEST_F(WeaponsTest, GivenCountsReplaceTheDefaultsAndBadWeaponNumbersLeaveTheStationEmpty) {
  const int counts[2] = {3, -1};
  EXPECT_EQ(LoadStation(player_, 2, 4, counts), 3 + 1);
  EXPECT_EQ(storeCount(player_->pylons[0]), 3);
  const int before = qErrReportCount();
  for (int bad : {30, 99, -2}) {
    EXPECT_EQ(LoadStation(player_, 2, bad, nullptr), 0);
    EXPECT_EQ(player_->loadout[2], -1);
    EXPECT_EQ(player_->pylons[0].weapon, nullptr);
    EXPECT_EQ(storeCount(player_->pylons[0]), 0);
  }
  EXPECT_EQ(qErrReportCount() - before, 3);
  EXPECT_EQ(LoadStation(player_, 9, 4, nullptr), 0);
}

// Station 6 (the centre) hangs on its left pylon only.
TEST_F(WeaponsTest, StationSixNeverHasARightHandStore) {
  const int counts[2] = {2, 2};
  EXPECT_EQ(LoadStation(player_, 6, 4, counts), 2);
  EXPECT_EQ(player_->pylons[4].rounds, 2);
  EXPECT_EQ(storeCount(player_->pylons[4]), 1);  // its one store point
  EXPECT_EQ(storeCount(player_->pylons[9]), 0);
  EXPECT_EQ(player_->pylons[9].weapon, nullptr);
}

TEST_F(WeaponsTest, AFuelTankAddsAndTakes1479) {
  qWepFind("wep_05")->traits->flags |= WEAPON_ADDS_FUEL;
  LoadStation(player_, 5, -1, nullptr);
  player_->fuel = player_->fuel_capacity = 1000;
  player_->external_fuel = 0;
  const int counts[2] = {1, 1};
  EXPECT_EQ(LoadStation(player_, 5, 5, counts), 2);
  EXPECT_FLOAT_EQ(player_->external_fuel, 2 * 1479);
  EXPECT_FLOAT_EQ(player_->fuel_max, 2 * 1479 + 1000);
  EXPECT_FLOAT_EQ(player_->fuel, 1000 + 2 * 1479);
  EXPECT_FALSE(SelectStation(player_, 3, false));
  EXPECT_TRUE(SelectStation(player_, 3, true));
  player_->fuel = 2000;
  LoadStation(player_, 5, -1, nullptr);
  EXPECT_FLOAT_EQ(player_->external_fuel, 0);
  EXPECT_FLOAT_EQ(player_->fuel_max, 1000);
  EXPECT_FLOAT_EQ(player_->fuel, 0);
}

// An ordinary station shows each store until fewer than three remain, then
// loses one per shot; a rack keeps its stores until reloaded.
TEST_F(WeaponsTest, ARackKeepsItsStoresAndAnOrdinaryStationLosesOnePerShot) {
  const int counts[2] = {4, 0};
  LoadStation(player_, 2, 4, counts);
  LoadStation(player_, 3, 4, counts);
  ASSERT_TRUE(player_->pylons[1].rack);
  ASSERT_EQ(storeCount(player_->pylons[1]), 3);
  std::vector<int> ordinary, rack;
  for (int station : {0, 1})
    for (int shot = 0; shot < 4; ++shot) {
      player_->selected_station = station;
      ASSERT_TRUE(SelectStation(player_, station, false));
      fire(player_);
      (station == 0 ? ordinary : rack).push_back(storeCount(player_->pylons[station]));
      EXPECT_EQ(player_->pylons[station].rounds, 3 - shot);
    }
  EXPECT_EQ(ordinary, (std::vector<int>{3, 2, 1, 0}));
  EXPECT_EQ(rack, (std::vector<int>{3, 3, 3, 3}));
  EXPECT_EQ(GetShotCount(1), 8);
}

struct AdvanceCase {
  const char* name;
  int stations[5];  // weapon numbers on the selection stations, -1 empty
  int agm_priority;
  int expected;
};
class AutoAdvanceTest : public WeaponsTest, public ::testing::WithParamInterface<AdvanceCase> {};

// The last missile of the selected station moves the selection to the
// loaded station of the lowest PRIORITY, the other class only when its own
// has none.
TEST_P(AutoAdvanceTest, TheLastMissileSelectsTheBestStationLeft) {
  const AdvanceCase& c = GetParam();
  qWepFind("wep_05")->traits->priority = c.agm_priority;
  const int one[2] = {1, 0};
  for (int s = 0; s < 5; ++s) LoadStation(player_, s + 2, c.stations[s], s == 0 ? one : nullptr);
  player_->selected_station = 0;
  ASSERT_TRUE(SelectStation(player_, 0, false));
  fire(player_);
  EXPECT_EQ(player_->selected_station, c.expected) << c.name;
  if (c.expected >= 0 && c.stations[c.expected] == 5) {
    EXPECT_EQ(player_->selected_station_ag, c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AutoAdvanceTest,
    ::testing::Values(AdvanceCase{"same class, lowest priority", {6, 6, 4, 5, -1}, 5, 2},
                      AdvanceCase{"same class before a cheaper other class", {4, 5, 6, -1, -1}, 0, 2},
                      AdvanceCase{"the other class when none of its own", {4, -1, 5, -1, -1}, 5, 2},
                      AdvanceCase{"nothing left stays", {4, -1, -1, -1, -1}, 5, 0}),
    [](const ::testing::TestParamInfo<AdvanceCase>& info) {
      std::string n;
      for (const char* c = info.param.name; *c; ++c) n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return n;
    });

TEST_F(WeaponsTest, WithoutACurrentSlotNothingFires) {
  const int free = qWepPoolFree();
  player_->current_slot = nullptr;
  fire(player_);
  EXPECT_EQ(player_->fire_request, 0);
  EXPECT_EQ(qWepPoolFree(), free);
  // A slot without its weapon is no better.
  player_->current_slot = &player_->weapon_slots[20];
  fire(player_);
  EXPECT_EQ(qWepPoolFree(), free);
}

// A turret within its limits: the heading and pitch are clamped, the aim
// turns at exp(-4 t) and the mount is ready once within 0.984808 of it.
TEST_F(WeaponsTest, AGunMountTurnsWithinItsLimitsAndIsReadyOnceOnTarget) {
  CVehicle* v = fighter("fighter_a_07", {0, 300, -500});
  ASSERT_NE(v, nullptr);
  Node* turret = kwObject3DNew();
  Node* gun = kwObject3DNew();
  kwObject3DAddChild(v->node, turret);
  kwObject3DAddChild(turret, gun);
  GunMount& m = v->gun_mounts[0];
  v->gun_mount_count = 1;
  m.turret_node = turret;
  m.gun_node = gun;
  m.kind = 1;
  m.transform = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}};
  m.muzzle_offset = {0, 0, 0};
  m.yaw_min = -0.5f, m.yaw_max = 0.5f, m.pitch_min = 0, m.pitch_max = 0.3f;
  m.aim_direction = {0, 0, -1};
  // Far to the left and below: heading clamps to 0.5, pitch to 0.
  m.aim_point = {v->position.x - 1000, v->position.y - 200, v->position.z};
  g_vehicle_dt = 0.05f;
  UpdateGunMount(v, 0);
  EXPECT_FALSE(m.ready);
  int frames = 1;
  while (!m.ready && frames < 200) UpdateGunMount(v, 0), ++frames;
  ASSERT_TRUE(m.ready);
  const Vec3 want = {-std::sin(0.5f), 0, -std::cos(0.5f)};
  const float cosine = m.aim_direction.x * want.x + m.aim_direction.y * want.y + m.aim_direction.z * want.z;
  EXPECT_GE(cosine, 0.984808f);
  // One frame earlier it was not yet within the cone: the frames it takes
  // follow from k = exp(-4 dt) on the angle's chord.
  EXPECT_GT(frames, 2);
  EXPECT_NEAR(m.fire_direction.y, 0, 1e-5f);
  // Without limits the vertical part stays at most 0.5.
  m.yaw_min = m.yaw_max = m.pitch_min = m.pitch_max = 0;
  m.aim_point = {v->position.x, v->position.y + 1000, v->position.z - 10};
  for (int i = 0; i < 200; ++i) UpdateGunMount(v, 0);
  EXPECT_NEAR(m.aim_direction.y, 0.5f, 1e-3f);
  // A mount without turret and gun fires straight at its aim point.
  GunMount& plain = v->gun_mounts[1];
  v->gun_mount_count = 2;
  plain = GunMount{};
  plain.aim_point = {v->position.x + 10, v->position.y, v->position.z};
  UpdateGunMount(v, 1);
  EXPECT_TRUE(plain.ready);
  EXPECT_NEAR(plain.fire_direction.x, 1, 1e-5f);
}

// Sixty-one hostiles in range: the first sixty in list order are the
// candidates, and each has its line of sight tested on its turn only.
TEST_F(WeaponsTest, SixtyOneHostilesGiveSixtyCandidatesTestedInTurn) {
  std::vector<CVehicle*> hostiles;
  for (int i = 0; i < 61; ++i) {
    auto* v = new CVehicle;
    v->team = TEAM_ENEMY;
    v->position = v->target_point = {static_cast<float>(i) * 10 - 300, 300, -400};
    hostiles.push_back(v);
    qListAppend(g_vehicle_refs, new TargetRef{TARGET_VEHICLE, v});
  }
  BuildTargetList();
  EXPECT_EQ(TargetCount(), 60);
  for (int i = 0; i < 60; ++i) EXPECT_EQ(TargetAt(i)->object, hostiles[i]);
  EXPECT_EQ(TargetAt(60), nullptr);
  for (CVehicle* v : hostiles) v->visible_to_player = false;
  for (int frame = 1; frame <= 60; ++frame) {
    BuildTargetList();
    int seen = 0;
    for (CVehicle* v : hostiles) seen += v->visible_to_player;
    EXPECT_EQ(seen, frame);
  }
  EXPECT_FALSE(hostiles[60]->visible_to_player);
  for (CVehicle* v : hostiles) {
    WeaponsForgetVehicle(v);
    VehicleForgetReferences(v);
    delete v;
  }
  // The bunker, offered after the vehicles, was dropped from the full table.
  BuildTargetList();
  ASSERT_EQ(TargetCount(), 1);
  EXPECT_EQ(TargetAt(0)->kind, TARGET_GROUND);
}

TEST_F(WeaponsTest, AGlideBombStationHasNoTargetAndAMissileStationLocksAhead) {
  CVehicle* enemy = fighter("fighter_a_07", {0, 300, -300});
  ASSERT_NE(enemy, nullptr);
  BuildTargetList();
  ASSERT_EQ(CurrentTarget() ? CurrentTarget()->object : nullptr, enemy);
  EXPECT_EQ(player_->lock_target_position, &enemy->target_point);
  player_->selected_station = 3;  // the bomb
  BuildTargetList();
  EXPECT_EQ(CurrentTarget(), nullptr);
  EXPECT_EQ(player_->lock_target_position, nullptr);
  // Behind the aircraft nothing is valid for the missile either.
  player_->selected_station = 0;
  inFlight(enemy, {0, 300, 300});
  BuildTargetList();
  EXPECT_EQ(TargetCount(), 2);  // with the bunker, off to the side
  EXPECT_EQ(CurrentTarget(), nullptr);
}

// The cycle key steps through the valid candidates both ways, wrapping,
// and passes over one outside the missile's cone.
TEST_F(WeaponsTest, TheTargetKeyStepsThroughTheValidCandidatesAndWraps) {
  CVehicle* a = fighter("fighter_a_07", {-50, 300, -400});
  CVehicle* behind = fighter("fighter_a_08", {0, 300, 400});
  CVehicle* b = fighter("fighter_a_09", {50, 300, -400});
  ASSERT_TRUE(a && behind && b);
  BuildTargetList();
  TargetRef* first = CurrentTarget();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->object, behind);
  TargetRef* next = CycleTarget(first, 1);
  ASSERT_NE(next, nullptr);
  EXPECT_NE(next->object, first->object);
  EXPECT_NE(next->object, behind);
  EXPECT_EQ(CycleTarget(next, 1), first);
  EXPECT_EQ(CycleTarget(next, -1), first);
  EXPECT_EQ(CycleTarget(first, 0), first);
}

TEST_F(WeaponsTest, FriendlyFireCountsAtMostTheHealthLeftAndTurnsThePlayerRogue) {
  CVehicle* ally = fighter("fighter_a_07", {0, 300, -300}, TEAM_ALLIED);
  ASSERT_NE(ally, nullptr);
  ally->health = 30;
  hit(player_->node, ally->node, qWepFind("wep_06"), 100);
  EXPECT_FLOAT_EQ(GetFriendlyFire().total, 30);
  EXPECT_EQ(GetFriendlyFire().level, 0);
  EXPECT_EQ(ally->state, VEHICLE_DEAD);
  EXPECT_EQ(GetKillCount(KILL_AIR, 0, 1), 1);
  AddFriendlyFireDamage(31);
  EXPECT_EQ(GetFriendlyFire().level, 1);
  AddFriendlyFireDamage(30);
  EXPECT_EQ(GetFriendlyFire().level, 2);
  EXPECT_EQ(player_->team, TEAM_ROGUE);
}

// The allies' search for the nearest enemy sees the rogue player at once.
TEST_F(WeaponsTest, APlayerTurnedRogueIsTheAlliesNearestEnemy) {
  CVehicle* ally = fighter("fighter_a_07", {0, 300, -300}, TEAM_ALLIED);
  ASSERT_NE(ally, nullptr);
  player_->active = ally->active = true;
  const Vec3 from = {0, 300, -10};
  EXPECT_NE(g_weapon_calls.find_nearest_enemy(from, TEAM_ALLIED, false, false).object, player_);
  AddFriendlyFireDamage(1000);
  ASSERT_EQ(player_->team, TEAM_ROGUE);
  EXPECT_EQ(g_weapon_calls.find_nearest_enemy(from, TEAM_ALLIED, false, false).object, player_);
  EXPECT_EQ(g_weapon_calls.find_nearest_enemy(from, TEAM_ENEMY, false, false).object, player_);
}

TEST_F(WeaponsTest, ThePlayersOwnShotsNeverHarmIt) {
  CVehicle* enemy = fighter("fighter_a_07", {0, 300, -300});
  ASSERT_NE(enemy, nullptr);
  ASSERT_NE(player_->healthy_node, nullptr);
  const float health = player_->health;
  hit(player_->node, player_->healthy_node, qWepFind("wep_04"), 50);
  EXPECT_EQ(player_->health, health);
  hit(enemy->node, player_->healthy_node, qWepFind("wep_12"), 30);
  EXPECT_EQ(player_->health, health - 30);
  // Killed by the enemy: one allied aircraft lost, to no player, and the
  // debrief's outcome text says so.
  ASSERT_EQ(QLocLoadLibrary(KELVO_RUN_DIR "/Messages.dll"), 1);
  ResetDebriefValues();
  hit(enemy->node, player_->healthy_node, qWepFind("wep_12"), 1000);
  EXPECT_EQ(player_->health, 0);
  EXPECT_EQ(player_->state, VEHICLE_DEAD);
  EXPECT_EQ(GetKillCount(KILL_AIR, 0, 0), 1);
  EXPECT_EQ(GetKillCount(KILL_AIR, 0, 1), 0);
  EXPECT_EQ(g_debrief_values.outcome, 0);
  EXPECT_STREQ(g_debrief_values.outcome_text, QLocMessage(28682));
  EXPECT_STRNE(g_debrief_values.outcome_text, "");
  QLocFreeLibrary();
}

// The bunker's damage points run down with the player's hits; the hit that
// uses them up counts a site killed, and later hits count nothing more.
TEST_F(WeaponsTest, AGroundTargetLosesItsPointsAndCountsOneKill) {
  Node* bunker = kwListFindNode(KW_LIST_ALL, "bam_healthy");
  ASSERT_NE(bunker, nullptr);
  const TargetRef ref = {TARGET_GROUND, bunker};
  EXPECT_FLOAT_EQ(ref.HealthRatio(), 1);
  ASSERT_EQ(QLocLoadLibrary(KELVO_RUN_DIR "/Messages.dll"), 1);
  EXPECT_STREQ(ref.DisplayName(), "Ground target");
  QLocFreeLibrary();
  EXPECT_EQ(ref.Team(), TEAM_ENEMY);
  WeaponDef* bomb = qWepFind("wep_05");
  hit(player_->node, bunker, bomb, 30);
  EXPECT_FLOAT_EQ(ref.HealthRatio(), 20.0f / 50);
  EXPECT_EQ(GetKillCount(KILL_SITES, 1, 1), 0);
  hit(player_->node, bunker, bomb, 30);
  EXPECT_EQ(GetKillCount(KILL_SITES, 1, 1), 1);
  hit(player_->node, bunker, bomb, 30);
  EXPECT_EQ(GetKillCount(KILL_SITES, 1, 1), 1);
  EXPECT_EQ(GetHitCount(2), 3);
}

// The player's cannon, then a heat seeker's blast, bring down a demo fighter: its
// destruction animation runs, the kill and the score count, and once it is
// freed nothing of the weapons refers to it.
TEST_F(WeaponsTest, TheCannonAndAMissileKillAFighterThatIsThenForgotten) {
  CVehicle* enemy = fighter("fighter_a_07", {0, 300, -150});
  ASSERT_NE(enemy, nullptr);
  ASSERT_NE(enemy->node_anim, nullptr);
  const float full = enemy->health;
  BuildTargetList();
  ASSERT_EQ(CurrentTarget() ? CurrentTarget()->object : nullptr, enemy);
  // Ten shells.
  ASSERT_TRUE(SelectWeaponSlot(player_, 1) || player_->current_slot == &player_->weapon_slots[1]);
  for (int i = 0; i < 10; ++i) {
    UpdateGunMount(player_, 0);
    fire(player_);
    fly(0.1f);
  }
  fly(2);
  EXPECT_EQ(GetShotCount(0), 10);
  EXPECT_EQ(GetHitCount(0), 10);
  EXPECT_FLOAT_EQ(enemy->health, full - 10 * qWepFind("wep_01")->damage);
  EXPECT_EQ(player_->weapon_slots[1].rounds, 600 - 10);
  EXPECT_EQ(enemy->state, VEHICLE_LIVE);
  // The heat seeker on the selected station.
  ASSERT_TRUE(SelectStation(player_, 0, false));
  fire(player_);
  EXPECT_EQ(player_->pylons[0].rounds, 1);
  fly(10);
  ASSERT_EQ(enemy->state, VEHICLE_DEAD);
  EXPECT_NE(enemy->node_anim_run, nullptr);
  EXPECT_EQ(GetKillCount(KILL_AIR, 1, 1), 1);
  EXPECT_EQ(GetKillCount(KILL_AIR, 1, 0), 0);
  EXPECT_FLOAT_EQ(g_mission_stats.value_totals[1][2], full);
  EXPECT_EQ(GetScore(), static_cast<int>(full * 1000));
  EXPECT_EQ(GetHitCount(1), 1);

  // Only the bunker, off to the side, is left to target.
  auto refersToEnemy = [enemy] {
    for (int i = 0; i < TargetCount(); ++i)
      if (TargetAt(i)->object == enemy) return true;
    return false;
  };
  BuildTargetList();
  EXPECT_FALSE(refersToEnemy());
  EXPECT_EQ(CurrentTarget(), nullptr);
  EXPECT_EQ(player_->lock_target_position, nullptr);
  // An enemy missile of the fighter's in flight, and the fighter freed.
  enemy->current_slot = &enemy->weapon_slots[12];
  enemy->state = VEHICLE_AI;
  enemy->lock_target_position = &player_->target_point;
  fire(enemy);
  enemy->state = VEHICLE_DEAD;
  DestroyVehicle(enemy);
  for (int i = 0; i < qWepCount(); ++i)
    for (Projectile* p = qWepGet(i)->active; p; p = p->next) {
      EXPECT_NE(p->owner_vehicle, static_cast<void*>(enemy));
    }
  for (int i = 0; i < 3; ++i) BuildTargetList();
  EXPECT_FALSE(refersToEnemy());
  fly(1);
  EXPECT_EQ(player_->current_target.object, nullptr);
  for (CVehicle* v = g_vehicle_list.first; v; v = v->next) {
    EXPECT_NE(v->target.object, static_cast<void*>(enemy));
    EXPECT_NE(v->locked_target, enemy);
  }
}

// The heat seeker's target shot down by the cannon while the missile is on
// its way: the missile lets go of it and flies on unguided, and the wreck
// it may still meet counts no second kill nor score.
TEST_F(WeaponsTest, AMissileWhoseTargetDiesFliesOnUnguidedAndTheKillCountsOnce) {
  CVehicle* enemy = fighter("fighter_a_07", {0, 300, -900});
  ASSERT_NE(enemy, nullptr);
  BuildTargetList();
  ASSERT_EQ(CurrentTarget() ? CurrentTarget()->object : nullptr, enemy);
  ASSERT_TRUE(SelectStation(player_, 0, false));
  fire(player_);
  ASSERT_EQ(player_->pylons[0].rounds, 1);
  Projectile* missile = nullptr;
  for (int i = 0; i < qWepCount() && !missile; ++i)
    for (Projectile* p = qWepGet(i)->active; p; p = p->next)
      if (p->target_position) missile = p;
  ASSERT_NE(missile, nullptr) << "no homing missile in flight";
  qutl_frame_time = 1.0f / 60;
  for (int i = 0; i < 6; ++i) weapon_tick(nullptr);
  ASSERT_EQ(enemy->state, VEHICLE_LIVE) << "the missile arrived too soon";
  hit(player_->node, enemy->node, qWepFind("wep_01"), 1e6f);
  ASSERT_EQ(enemy->state, VEHICLE_DEAD);
  EXPECT_EQ(missile->target_position, nullptr);
  EXPECT_EQ(missile->target_velocity, nullptr);
  const int score = GetScore();
  fly(10);
  EXPECT_EQ(GetKillCount(KILL_AIR, 1, 1), 1);
  EXPECT_EQ(GetScore(), score);
  EXPECT_EQ(enemy->state, VEHICLE_DEAD);
  EXPECT_TRUE(std::isfinite(enemy->health));
}

}  // namespace
