// The pilots over vehicles without scene nodes: the intercept solutions, the
// weapon choice, missile evasion, when an attack starts and ends, the
// unarmed jet's choice between route and formation, the nearest enemy, the
// route follower on blocked edges, and no value ever undefined.
#include <gtest/gtest.h>

#include "ai_fixture.h"

namespace {

// ---- AISolveIntercept ----

struct InterceptCase {
  const char* name;
  Vec3 target, velocity;
  float speed;
  int solutions;
  Vec3 first, second;  // expected unit directions
};

class InterceptTest : public ::testing::TestWithParam<InterceptCase> {};

TEST_P(InterceptTest, SolvesForTheMeetingDirections) {
  const InterceptCase& c = GetParam();
  Vec3 first = {9, 9, 9}, second = {9, 9, 9};
  const Vec3 from = {0, 0, 0};
  ASSERT_EQ(AISolveIntercept(from, c.target, c.speed, c.velocity, &first, &second), c.solutions);
  if (c.solutions >= 1) {
    EXPECT_NEAR(first.x, c.first.x, 1e-3f);
    EXPECT_NEAR(first.y, c.first.y, 1e-3f);
    EXPECT_NEAR(first.z, c.first.z, 1e-3f);
  }
  if (c.solutions == 3) {
    EXPECT_NEAR(second.x, c.second.x, 1e-3f);
    EXPECT_NEAR(second.z, c.second.z, 1e-3f);
  }
  if (c.solutions == 0) {
    EXPECT_FLOAT_EQ(first.x, 9);  // untouched
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InterceptTest,
    ::testing::Values(
        InterceptCase{"still_target", {0, 0, -100}, {0, 0, 0}, 10, 1, {0, 0, -1}, {}},
        InterceptCase{"faster_target_running_away", {0, 0, -100}, {0, 0, -20}, 10, 0, {}, {}},
        // A faster target coming past: met on its way in (t = 10/3) and again
        // on its way out (t = 10).
        InterceptCase{"faster_target_passing", {100, 0, 0}, {-20, 0, 0}, 10, 3, {1, 0, 0}, {-1, 0, 0}},
        InterceptCase{"crossing_target_leads", {0, 0, -100}, {6, 0, 0}, 10, 1, {0.6f, 0, -0.8f}, {}},
        // Equal speeds: the quadratic becomes linear (t = 5 coming in, none
        // going away).
        InterceptCase{"equal_speed_closing", {0, 0, -100}, {0, 0, 10}, 10, 1, {0, 0, -1}, {}},
        InterceptCase{"equal_speed_receding", {0, 0, -100}, {0, 0, -10}, 10, 0, {}, {}},
        InterceptCase{"equal_speed_crossing", {0, 0, -100}, {10, 0, 0}, 10, 0, {}, {}},
        InterceptCase{"target_at_the_origin", {0, 0, 0}, {5, 0, 0}, 10, 0, {}, {}},
        InterceptCase{"no_speed", {0, 0, -100}, {0, 0, 0}, 0, 0, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- AIFireWeapon ----

enum { CANNON = WEAPON_CANNON, AAM = WEAPON_AAM | WEAPON_HEAT_SEEKING, AGM = WEAPON_AGM };

struct FireCase {
  const char* name;
  int32_t mode;
  // Slots 0-2: traits (0 empty), max range; the target's height and speed.
  uint32_t traits[3];
  float max_range[3], range[3];
  float target_height, target_speed;
  bool allow_cannon, allow_missiles;
  float ahead;
  int result, slot;  // slot -1: the current slot stays
};

class FireTest : public AiFixture, public ::testing::WithParamInterface<FireCase> {};

TEST_P(FireTest, ChoosesTheSlotAndFires) {
  const FireCase& c = GetParam();
  CVehicle* v = Add(c.mode, TEAM_ENEMY, {0, 10, 0});
  CVehicle* target = Add(MODE_JET, TEAM_ALLIED, {0, c.target_height, -300}, {0, 0, -c.target_speed});
  v->current_target = {TARGET_VEHICLE, target};
  for (int i = 0; i < 3; ++i)
    if (c.traits[i]) Arm(v, i + 2, c.traits[i], 0, c.max_range[i], c.range[i]);
  if (!v->current_slot) v->current_slot = &v->weapon_slots[0];  // a current slot without a weapon
  const int before = v->current_slot_index;
  const float d_sq = qMthDistanceSquared(&v->position, &target->position);

  EXPECT_EQ(AIFireWeapon(v, c.allow_cannon, d_sq, c.ahead, c.allow_missiles), c.result);
  EXPECT_EQ(v->current_slot_index, c.slot >= 0 ? c.slot : before);
  EXPECT_EQ(v->fire_request, c.result == AI_FIRED ? 1 : 0);
  if (c.result == AI_FIRED) {
    const WeaponSlot& s = v->weapon_slots[c.slot];
    EXPECT_FLOAT_EQ(s.next_fire_time, g_vehicle_clock + s.fire_interval);
    const bool homing = (WeaponTraitFlags(s.weapon) & WEAPON_HEAT_SEEKING) != 0;
    EXPECT_EQ(v->lock_target_position, homing ? &target->target_point : nullptr);
    EXPECT_EQ(v->next_missile_time > g_vehicle_clock, homing);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FireTest,
    ::testing::Values(
        // The cannon in range wins over a missile in range.
        FireCase{"cannon_first", MODE_TANK, {AAM, CANNON, 0}, {1000, 1000, 0}, {}, 40, 5, true, true, 1, AI_FIRED, 3},
        // Among missiles in range the one of the smallest range.
        FireCase{"shortest_missile", MODE_HELI, {AAM, AGM, AAM}, {1000, 1000, 1000}, {900, 700, 400}, 40, 5, true,
                 true, 1, AI_FIRED, 4},
        FireCase{"missile_out_of_range", MODE_HELI, {AAM, AAM, 0}, {100, 1000, 0}, {50, 900, 0}, 40, 5, true, true,
                 1, AI_FIRED, 3},
        FireCase{"missiles_not_allowed", MODE_HELI, {AAM, 0, 0}, {1000, 0, 0}, {}, 40, 5, true, false, 1, AI_NOT_NOW,
                 -1},
        FireCase{"cannon_not_allowed", MODE_TANK, {CANNON, 0, 0}, {1000, 0, 0}, {}, 40, 5, false, true, 1,
                 AI_CANNOT_FIRE, -1},
        FireCase{"nothing_in_range", MODE_TANK, {CANNON, 0, 0}, {100, 0, 0}, {}, 40, 5, true, true, 1,
                 AI_CANNOT_FIRE, -1},
        // A tank's cannon reaches aircraft only at 45.72 or below and slower
        // than sqrt(133.95747).
        FireCase{"tank_jet_low_slow", MODE_TANK, {CANNON, 0, 0}, {1000, 0, 0}, {}, 45.72f, 11.5f, true, true, 1,
                 AI_FIRED, 2},
        FireCase{"tank_jet_high", MODE_TANK, {CANNON, 0, 0}, {1000, 0, 0}, {}, 46, 5, true, true, 1, AI_CANNOT_FIRE,
                 -1},
        FireCase{"tank_jet_fast", MODE_TANK, {CANNON, 0, 0}, {1000, 0, 0}, {}, 40, 11.6f, true, true, 1,
                 AI_CANNOT_FIRE, -1},
        FireCase{"tank_jet_high_with_missile", MODE_TANK, {CANNON, AAM, 0}, {1000, 1000, 0}, {}, 200, 5, true, true,
                 1, AI_FIRED, 3},
        // A fixed-wing shooter fires only at what lies ahead.
        FireCase{"jet_target_aside", MODE_JET, {CANNON, 0, 0}, {1000, 0, 0}, {}, 40, 5, true, true, 0.75f,
                 AI_NOT_NOW, -1},
        FireCase{"jet_target_ahead", MODE_JET, {CANNON, 0, 0}, {1000, 0, 0}, {}, 40, 5, true, true, 0.9f, AI_FIRED,
                 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AiFixture, FireWithoutASlotOrAtADestroyedTargetOrTooSoon) {
  CVehicle* v = Add(MODE_TANK, TEAM_ENEMY, {0, 0, 0});
  CVehicle* target = Add(MODE_TANK, TEAM_ALLIED, {0, 0, -100});
  v->current_target = {TARGET_VEHICLE, target};
  EXPECT_EQ(AIFireWeapon(v, true, 10000, 1, true), AI_CANNOT_FIRE);  // no current slot

  Arm(v, 0, AAM, 0, 1000);
  Arm(v, 1, AAM, 0, 1000, 500);
  EXPECT_EQ(AIFireWeapon(v, true, 10000, 1, true), AI_FIRED);
  EXPECT_EQ(v->current_slot_index, 1);
  // The next missile waits for the fired one's interval.
  v->fire_request = 0;
  EXPECT_EQ(AIFireWeapon(v, true, 10000, 1, true), AI_NOT_NOW);
  EXPECT_EQ(v->fire_request, 0);
  g_vehicle_clock += 1;
  EXPECT_EQ(AIFireWeapon(v, true, 10000, 1, true), AI_FIRED);

  target->state = VEHICLE_DEAD;
  v->fire_request = 0;
  g_vehicle_clock += 1;
  EXPECT_EQ(AIFireWeapon(v, true, 10000, 1, true), AI_NOT_NOW);
  EXPECT_EQ(v->fire_request, 0);
}

TEST_F(AiFixture, AHelicopterWhoseGunPointsUpCannotFireIt) {
  CVehicle* v = Add(MODE_HELI, TEAM_ENEMY, {0, 50, 0});
  v->current_target = {TARGET_VEHICLE, Add(MODE_TANK, TEAM_ALLIED, {0, 0, -100})};
  Arm(v, 0, CANNON, 0, 1000);
  v->gun_mount_count = 1;
  v->gun_mounts[0].fire_direction = {0, 0.35f, -0.94f};
  EXPECT_EQ(AIFireWeapon(v, true, 10000, 1, true), AI_CANNOT_FIRE);
  v->gun_mounts[0].fire_direction = {0, 0.3f, -0.95f};
  EXPECT_EQ(AIFireWeapon(v, true, 10000, 1, true), AI_FIRED);
}

// ---- Evasion ----

struct EvadeCase {
  float distance;
  bool evades;
};
class EvadeTest : public AiFixture, public ::testing::WithParamInterface<EvadeCase> {};

TEST_P(EvadeTest, AMissileWithin300UnitsIsEvadedWithDecoys) {
  CVehicle* v = Add(MODE_JET, TEAM_ENEMY, {0, 300, 0}, {0, 0, -50});
  g_player_tuning_now.enemy_cm_usage_now[0] = 100;  // seconds to impact below which decoys go
  g_player_tuning_now.enemy_cm_usage_now[2] = 1;    // always
  IncomingMissile m{};
  m.target = &v->position;
  m.position = {0, 300, GetParam().distance};  // behind, closing
  m.speed = 200;
  m.decoy_type = 1;
  g_incoming_missiles = &m;
  v->ai_substate = 3;
  AIEvadeMissiles(v);
  if (GetParam().evades) {
    EXPECT_EQ(v->ai_substate, 1);
    EXPECT_NEAR(qMthDistance(&v->ai_point, &v->position), 1000, 1e-2f);
    EXPECT_EQ(ReleasedDecoys(), std::vector<int>{1});
    EXPECT_FLOAT_EQ(v->next_decoy_time, g_vehicle_clock + g_player_tuning_now.enemy_cm_usage_now[1]);
  } else {
    EXPECT_EQ(v->ai_substate, 0);
    EXPECT_TRUE(ReleasedDecoys().empty());
  }
  // A missile homing on another vehicle is no threat.
  IncomingMissile other = m;
  Vec3 elsewhere = {0, 0, 0};
  other.target = &elsewhere;
  g_incoming_missiles = &other;
  AIEvadeMissiles(v);
  EXPECT_EQ(v->ai_substate, 0);
}

INSTANTIATE_TEST_SUITE_P(Distances, EvadeTest, ::testing::Values(EvadeCase{310, false}, EvadeCase{290, true}),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param.distance)); });

// ---- Attacks ----

TEST_F(AiFixture, TheUnseenPlayerIsNotAttackedButTheAssignedTargetIsAtOnce) {
  CVehicle* player = Add(MODE_JET, TEAM_ALLIED, {0, 300, -200}, {0, 0, -50});
  player->state = VEHICLE_LIVE;
  g_player_vehicle = player;
  CVehicle* jet = Add(MODE_JET, TEAM_ENEMY, {0, 300, 0}, {0, 0, -50});
  jet->ai_state = jet->ai_home_state = 4;
  jet->ai_wake_time = 0;
  jet->visible_to_player = false;
  AIUpdate(jet);
  EXPECT_EQ(jet->current_target.object, player);
  EXPECT_EQ(jet->ai_state, 4);
  jet->visible_to_player = true;
  AIUpdate(jet);
  EXPECT_EQ(jet->ai_state, 1);
  EXPECT_FLOAT_EQ(jet->ai_wake_time, g_vehicle_clock + jet->attack_time);

  // Assigned an allied tank beyond its attack zone, with its wait far off:
  // it attacks the tank at once, seen or not.
  CVehicle* hunter = Add(MODE_JET, TEAM_ENEMY, {5000, 300, 0}, {0, 0, -50});
  CVehicle* tank = Add(MODE_TANK, TEAM_ALLIED, {5000, 0, -3000});
  hunter->ai_state = hunter->ai_home_state = 4;
  hunter->ai_wake_time = 1e9f;
  hunter->target = {TARGET_VEHICLE, tank};
  AIUpdate(hunter);
  EXPECT_EQ(hunter->current_target.object, tank);
  EXPECT_EQ(hunter->ai_state, 1);
}

TEST_F(AiFixture, AnAttackOnATargetOfChanceEndsWhenItsTimeIsUpOrTheVehicleStrays) {
  CVehicle* jet = Add(MODE_JET, TEAM_ENEMY, {0, 300, 0}, {0, 0, -50});
  CVehicle* enemy = Add(MODE_JET, TEAM_ALLIED, {0, 300, -200}, {0, 0, -50});
  jet->ai_home_state = 4;
  jet->current_target = {TARGET_VEHICLE, enemy};
  ASSERT_TRUE(AIStartAttack(jet));
  EXPECT_EQ(jet->home_point.z, 0);
  AIAttackTarget(jet);
  EXPECT_EQ(jet->ai_state, 1);
  g_vehicle_clock += jet->attack_time;
  AIAttackTarget(jet);
  EXPECT_EQ(jet->ai_state, 4);
  EXPECT_FLOAT_EQ(jet->ai_wake_time, g_vehicle_clock + jet->not_pursuit_dwell);

  jet->ai_wake_time = g_vehicle_clock - 1;
  ASSERT_TRUE(AIStartAttack(jet));
  jet->position.x += 800;  // out of the 700-unit return zone around home
  AIAttackTarget(jet);
  EXPECT_EQ(jet->ai_state, 4);
}

TEST_F(AiFixture, ATargetDestroyedOrFreedDuringTheStepIsDroppedAtOnce) {
  CVehicle* jet = Add(MODE_JET, TEAM_ENEMY, {0, 300, 0}, {0, 0, -50});
  CVehicle* enemy = Add(MODE_JET, TEAM_ALLIED, {0, 300, -200}, {0, 0, -50});
  Arm(jet, 0, CANNON, 0, 1000);
  jet->ai_home_state = 4;
  jet->current_target = {TARGET_VEHICLE, enemy};
  ASSERT_TRUE(AIStartAttack(jet));
  enemy->state = VEHICLE_DEAD;
  AIUpdate(jet);
  EXPECT_EQ(jet->current_target.object, nullptr);
  EXPECT_EQ(jet->ai_state, 4);
  EXPECT_EQ(jet->fire_request, 0);

  CVehicle* second = Add(MODE_JET, TEAM_ALLIED, {0, 300, -150}, {0, 0, -50});
  jet->target = {TARGET_VEHICLE, second};
  AIUpdate(jet);
  ASSERT_EQ(jet->current_target.object, second);
  DestroyVehicle(second);  // its references go with it
  EXPECT_EQ(jet->current_target.object, nullptr);
  EXPECT_EQ(jet->target.object, nullptr);
  AIUpdate(jet);
  EXPECT_TRUE(ControlsFinite(jet));
}

TEST_F(AiFixture, AnEngagingGroupAttacksTogether) {
  CVehicle* a = Add(MODE_TANK, TEAM_ENEMY, {0, 0, 0});
  CVehicle* b = Add(MODE_TANK, TEAM_ENEMY, {50, 0, 0});
  CVehicle* c = Add(MODE_TANK, TEAM_ENEMY, {100, 0, 0});
  Add(MODE_TANK, TEAM_ALLIED, {0, 0, -100});
  for (CVehicle* v : {a, b, c}) v->route_net = 5, v->ai_state = v->ai_home_state = 2, v->ai_wake_time = 0;
  c->ai_state = 3;
  AIBuildGroups();
  EXPECT_EQ(a->group_next, c);
  EXPECT_EQ(c->group_next, b);
  EXPECT_EQ(b->group_next, a);
  AIUpdate(a);
  EXPECT_EQ(a->ai_state, 1);
  EXPECT_EQ(b->ai_state, 1);
  EXPECT_EQ(c->ai_state, 3);  // engaged in place: not alerted
  EXPECT_EQ(a->drive_control, 0);
}

// ---- Formation and routes ----

TEST_F(AiFixture, AnUnarmedJetKeepsAStyle3RouteButJoinsAFormationElsewhere) {
  Graph(1, 3, {{0, 300, 0}, {0, 300, -2000}, {2000, 300, -2000}}, {{0, 1}, {1, 2}}, {2});
  Graph(2, 0, {{0, 300, 0}, {0, 300, -2000}}, {{0, 1}});
  CVehicle* leader = Add(MODE_JET, TEAM_ENEMY, {100, 300, 0}, {0, 0, -30});
  Arm(leader, 0, CANNON, 0, 1000);
  CVehicle* jet = Add(MODE_JET, TEAM_ENEMY, {0, 300, 0}, {0, 0, -50});
  jet->jet_params.fd_speed = 50;
  jet->route_net = 1;
  jet->route_node = 0;
  jet->route_next = 0;
  jet->ai_state = jet->ai_home_state = 4;
  AIUpdate(jet);
  EXPECT_TRUE(jet->unarmed);
  EXPECT_FLOAT_EQ(jet->rearm_time, g_vehicle_clock + 300);
  EXPECT_EQ(jet->ai_substate, 0);
  // It steers for the route's next vertex, straight ahead: wings level.
  EXPECT_NEAR(jet->roll_control, 0, 1e-3f);

  jet->route_net = 2;
  AIUpdate(jet);
  EXPECT_EQ(jet->ai_substate, 4);
  EXPECT_NEAR(jet->ai_point.x, 100, 1e-3f);
  EXPECT_NEAR(jet->ai_point.z, -FollowDistance(30), 1e-2f);

  // Rearmed after its wait: one round per usable slot, out of formation.
  jet->weapon_slots[1].flags = SLOT_USABLE;
  jet->weapon_slots[1].weapon = leader->weapon_slots[0].weapon;
  g_vehicle_clock = jet->rearm_time + 1;
  AIUpdate(jet);
  EXPECT_FALSE(jet->unarmed);
  EXPECT_EQ(jet->weapon_slots[1].rounds, 1);
  EXPECT_EQ(jet->ai_substate, 0);
}

TEST_F(AiFixture, TheRouteFollowerHoldsAtABlockedEdgeAndTakesAnOpenOne) {
  Graph(1, 0, {{0, 0, 0}, {0, 0, -500}, {500, 0, 0}}, {{0, 1}, {0, 2}});
  CVehicle* tank = Add(MODE_TANK, TEAM_ENEMY, {0, 0, 0});
  tank->route_net = 1;
  tank->route_node = 0;
  tank->route_next = -1;
  RouteGraph* g = FindRouteGraph(1);
  g->edges[0].blocked = g->edges[1].blocked = true;
  EXPECT_FALSE(AIFollowRoute(tank));
  EXPECT_EQ(tank->route_next, -1);
  EXPECT_EQ(tank->route_node, 0);
  EXPECT_FALSE(AINextRouteEdge(tank));
  EXPECT_TRUE(ControlsFinite(tank));

  g->edges[1].blocked = false;
  for (int i = 0; i < 8; ++i) {
    tank->route_next = 0;  // the blocked edge's slot
    EXPECT_TRUE(AIFollowRoute(tank));
    EXPECT_EQ(tank->route_next, 1);
  }
  // Arrived at the open edge's end: the next edge is chosen there.
  tank->position = {500, 0, 0};
  EXPECT_TRUE(AIFollowRoute(tank));
  EXPECT_EQ(tank->route_node, 2);
  EXPECT_EQ(tank->route_next, 0);  // a dead end: back along the incoming edge
}

TEST_F(AiFixture, AJetOnItsRouteTakesTheNextEdgeWithin80Units) {
  Graph(1, 3, {{0, 300, 0}, {0, 300, -2000}, {2000, 300, -2000}}, {{0, 1}, {1, 2}}, {2});
  CVehicle* jet = Add(MODE_JET, TEAM_ENEMY, {70, 300, -2000}, {0, 0, -50});
  Arm(jet, 0, CANNON, 0, 1000);
  jet->route_net = 1;
  jet->route_node = 0;
  jet->route_next = 0;
  EXPECT_TRUE(AIFollowRoute(jet));
  EXPECT_EQ(jet->route_node, 1);
  EXPECT_EQ(FindRouteGraph(1)->adjacency[static_cast<size_t>(FindRouteGraph(1)->vertices[1].first + jet->route_next)], 1);
}

// ---- The nearest enemy ----

TEST_F(AiFixture, TheNearestEnemySkipsFriendsNeutralsTheDeadAndTheInactive) {
  const Vec3 at = {0, 100, 0};
  CVehicle* dead = Add(MODE_JET, TEAM_ALLIED, {0, 100, -10});
  dead->state = VEHICLE_DEAD;
  CVehicle* asleep = Add(MODE_JET, TEAM_ALLIED, {0, 100, -20});
  asleep->active = false;
  Add(MODE_JET, TEAM_NEUTRAL, {0, 100, -30});
  Add(MODE_JET, TEAM_ENEMY, {0, 100, -40});
  CVehicle* below = Add(MODE_TANK, TEAM_ALLIED, {0, 0, -50});
  CVehicle* far = Add(MODE_JET, TEAM_ALLIED, {0, 150, -200});
  EXPECT_EQ(FindNearestEnemy(at, TEAM_ENEMY, false, false).object, below);
  EXPECT_EQ(FindNearestEnemy(at, TEAM_ENEMY, true, false).object, far);
  EXPECT_EQ(FindNearestEnemy(at, TEAM_NEUTRAL, false, false).object, nullptr);
  // The target bias makes a vehicle count as farther.
  below->target_bias = 500;
  EXPECT_EQ(FindNearestEnemy(at, TEAM_ENEMY, false, false).object, far);
}

// The search keeps the vehicles of other sides from one search to the next:
// every change of the list or of a side must reach the next search.
TEST_F(AiFixture, TheNearestEnemyFollowsEveryChangeOfTheListAndOfTheSides) {
  const Vec3 at = {0, 100, 0};
  CVehicle* near = Add(MODE_JET, TEAM_ENEMY, {0, 100, -10});
  CVehicle* far = Add(MODE_JET, TEAM_ALLIED, {0, 100, -300});
  auto nearest = [&](int32_t team) { return FindNearestEnemy(at, team, false, false).object; };
  ASSERT_EQ(nearest(TEAM_ENEMY), far);
  SetVehicleTeam(near, TEAM_ROGUE);
  EXPECT_EQ(nearest(TEAM_ENEMY), near);
  EXPECT_EQ(nearest(TEAM_ROGUE), far);
  SetVehicleTeam(near, TEAM_ENEMY);
  EXPECT_EQ(nearest(TEAM_ENEMY), far);
  EXPECT_EQ(nearest(TEAM_ALLIED), near);
  // A side written straight into the record counts from the next frame.
  near->team = TEAM_ALLIED;
  VehicleSidesMayHaveChanged();
  EXPECT_EQ(nearest(TEAM_ENEMY), near);
  EXPECT_EQ(nearest(TEAM_ALLIED), nullptr);
  // A newcomer nearer still, then gone again.
  CVehicle* newcomer = Add(MODE_TANK, TEAM_ALLIED, {0, 100, -5});
  EXPECT_EQ(nearest(TEAM_ENEMY), newcomer);
  DestroyVehicle(newcomer);
  EXPECT_EQ(nearest(TEAM_ENEMY), near);
  // Dying and sleeping are read from the records at each search.
  near->state = VEHICLE_DEAD;
  EXPECT_EQ(nearest(TEAM_ENEMY), far);
  far->active = false;
  EXPECT_EQ(nearest(TEAM_ENEMY), nullptr);
}

// Of equally near enemies the first in the list wins, whatever its side.
TEST_F(AiFixture, OfEquallyNearEnemiesTheFirstInTheListWins) {
  const Vec3 at = {0, 100, 0};
  CVehicle* ally = Add(MODE_JET, TEAM_ALLIED, {-10, 100, 0});
  CVehicle* enemy = Add(MODE_JET, TEAM_ENEMY, {0, 100, 10});
  CVehicle* rogue = Add(MODE_JET, TEAM_ROGUE, {10, 100, 0});
  EXPECT_EQ(FindNearestEnemy(at, TEAM_ALLIED, false, false).object, enemy);
  EXPECT_EQ(FindNearestEnemy(at, TEAM_ENEMY, false, false).object, ally);
  SetVehicleTeam(enemy, TEAM_ALLIED);
  EXPECT_EQ(FindNearestEnemy(at, TEAM_ALLIED, false, false).object, rogue);
}

// ---- No undefined value reaches a vehicle ----

struct DegenerateCase {
  const char* name;
  int32_t mode;
  Vec3 velocity;
  bool point_is_self;  // else the target stands on the vehicle
};
class DegenerateTest : public AiFixture, public ::testing::WithParamInterface<DegenerateCase> {};

TEST_P(DegenerateTest, SteeringAtItselfHoldsCourse) {
  const DegenerateCase& c = GetParam();
  CVehicle* v = Add(c.mode, TEAM_ENEMY, {0, 300, 0}, c.velocity);
  v->jet_params.fd_speed = 50;
  const Vec3 self = v->position;
  if (c.mode == MODE_JET) AISteerAircraft(v, self, c.velocity, kPursuitGain, false);
  else AISteerGroundVehicle(v, self, nullptr, nullptr);
  EXPECT_TRUE(ControlsFinite(v));
  EXPECT_NEAR(v->roll_control, 0, 1e-3f);

  // A target on the very spot, attacked in every sub-state.
  CVehicle* t = Add(MODE_JET, TEAM_ALLIED, c.point_is_self ? self : Vec3{0, 300, 0}, c.velocity);
  Arm(v, 0, CANNON, 0, 1000);
  v->gun_mount_count = 1;
  v->gun_mounts[0].muzzle_position = self;
  v->current_target = {TARGET_VEHICLE, t};
  v->ai_state = 1;
  for (int sub : {0, 1, 2, 3, 4}) {
    v->ai_substate = sub;
    v->ai_point = self;
    AIAttackTarget(v);
    ASSERT_TRUE(ControlsFinite(v)) << "sub-state " << sub;
    EXPECT_TRUE(qMthVecFinite(v->gun_mounts[0].aim_point));
  }
  v->mode = MODE_WINGMAN;
  v->target = {TARGET_VEHICLE, t};
  for (int order : {0, 1, 2, 3, 4}) {
    v->wingman_order = order;
    v->wingman_point = self;
    AIWingmanUpdate(v);
    ASSERT_TRUE(ControlsFinite(v)) << "order " << order;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DegenerateTest,
                         ::testing::Values(DegenerateCase{"jet_still", MODE_JET, {0, 0, 0}, true},
                                           DegenerateCase{"jet_moving", MODE_JET, {0, 0, -50}, true},
                                           DegenerateCase{"heli_still", MODE_HELI, {0, 0, 0}, true},
                                           DegenerateCase{"tank_moving", MODE_TANK, {0, 0, -5}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Ground avoidance and the switches ----

TEST_F(AiFixture, GroundAheadStartsAClimbThatEndsWhenClear) {
  CVehicle* jet = Add(MODE_JET, TEAM_ENEMY, {0, 100, 0}, {0, -20, -50});
  AIAvoidGround(jet);
  EXPECT_EQ(jet->ai_substate, 2);
  jet->velocity = {0, 0, -50};
  AIAvoidGround(jet);
  EXPECT_EQ(jet->ai_substate, 0);
  // Below 0 is a hit without a segment test: here there is no ground to hit.
  jet->position.y = -1;
  g_setup.world = nullptr;
  AIAvoidGround(jet);
  EXPECT_EQ(jet->ai_substate, 2);
}

TEST_F(AiFixture, DisabledPilotsLeaveTheirAttackAndWakeWithinTenSeconds) {
  CVehicle* a = Add(MODE_JET, TEAM_ENEMY, {0, 300, 0});
  CVehicle* b = Add(MODE_HELI, TEAM_ENEMY, {0, 300, 0});
  CVehicle* player = Add(MODE_JET, TEAM_ALLIED, {0, 300, 0});
  player->state = VEHICLE_LIVE;
  a->ai_state = 1;
  a->ai_home_state = 4;
  AIDisableAll();
  EXPECT_EQ(a->ai_state, 4);
  for (CVehicle* v : {a, b}) {
    EXPECT_EQ(v->ai_disabled, 1);
    EXPECT_GT(v->ai_wake_time, 1e10f);
  }
  EXPECT_EQ(player->ai_disabled, 0);
  AIEnableAll();
  for (CVehicle* v : {a, b}) {
    EXPECT_EQ(v->ai_disabled, 0);
    EXPECT_GE(v->ai_wake_time, g_vehicle_clock);
    EXPECT_LE(v->ai_wake_time, g_vehicle_clock + 10);
  }
}

}  // namespace

namespace {

// ---- The wingman ----

TEST_F(AiFixture, TheWingmanGreetsJoinsGoesToItsPointAndReportsClear) {
  CVehicle* player = Add(MODE_JET, TEAM_ALLIED, {0, 300, 0}, {0, 0, -50});
  player->state = VEHICLE_LIVE;
  player->airborne = 1;
  g_player_vehicle = player;
  CVehicle* wing = Add(MODE_WINGMAN, TEAM_ALLIED, {100, 300, 100}, {0, 0, -50});
  wing->jet_params.fd_speed = 50;
  wing->target = {TARGET_VEHICLE, player};
  AIUpdate(wing);
  EXPECT_EQ(wing->wingman_order, 1);
  EXPECT_EQ(g_voices, std::vector<std::string>{"sg_wingman_greeting"});
  AIUpdate(wing);
  EXPECT_EQ(g_voices.size(), 1u);  // greeted once

  wing->wingman_order = 3;
  wing->wingman_point = {110, 300, 100};
  AIUpdate(wing);
  EXPECT_EQ(wing->wingman_order, 4);
  AIUpdate(wing);
  EXPECT_EQ(wing->wingman_order, 1);

  // Engaging with nothing left near: back to formation, "clean and clear".
  wing->wingman_order = 2;
  AIUpdate(wing);
  EXPECT_EQ(wing->wingman_order, 1);
  EXPECT_EQ(g_voices.back(), "sg_wingman_clean_clear");

  // An enemy in reach is engaged; the wingman holds its fire while the
  // player is in the line of fire.
  CVehicle* enemy = Add(MODE_JET, TEAM_ENEMY, {100, 300, -300}, {0, 0, -50});
  Arm(wing, 0, WEAPON_CANNON, 0, 1000, 1000, 400);
  wing->matrix = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, wing->position};
  player->position = player->target_point = {100, 300, -150};  // between the two
  AIUpdate(wing);
  EXPECT_EQ(wing->current_target.object, enemy);
  EXPECT_EQ(wing->wingman_order, 2);
  EXPECT_EQ(wing->fire_request, 0);
  player->position = player->target_point = {600, 300, 0};
  AIUpdate(wing);
  EXPECT_EQ(wing->fire_request, 1);
}

TEST_F(AiFixture, AGunMountLeadsAMovingTargetAndLooksAheadWithoutOne) {
  CVehicle* tank = Add(MODE_TANK, TEAM_ENEMY, {0, 0, 0});
  Arm(tank, 0, WEAPON_CANNON, 0, 1000, 1000, 100);
  tank->gun_mount_count = 1;
  tank->gun_mounts[0].muzzle_position = {0, 2, 0};
  EXPECT_TRUE(ComputeGunAimPoints(tank));
  EXPECT_NEAR(tank->gun_mounts[0].aim_point.z, -100, 1e-3f);  // straight ahead

  CVehicle* target = Add(MODE_TANK, TEAM_ALLIED, {0, 2, -300}, {60, 0, 0});
  tank->current_target = {TARGET_VEHICLE, target};
  ASSERT_TRUE(ComputeGunAimPoints(tank));
  const Vec3& aim = tank->gun_mounts[0].aim_point;
  EXPECT_NEAR(aim.x, 60, 1e-2f);  // 0.6 of the way sideways: the shot leads
  EXPECT_NEAR(aim.z, -80, 1e-2f);
  // Too fast to catch: no solution for the mount.
  target->velocity = {150, 0, 0};
  EXPECT_FALSE(ComputeGunAimPoints(tank));
}

}  // namespace
