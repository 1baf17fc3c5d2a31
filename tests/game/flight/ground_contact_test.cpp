// The ground phases over a small world: plain ground everywhere at height 0,
// an airstrip laid on it, a deck at height 20 with an arrester band, a wall.
// The aircraft's forces come from the test, so lift-off can be placed exactly.
#include <gtest/gtest.h>

#include <cmath>

#include "engine_scene.h"
#include "game/game_links.h"
#include "game/flight/Flight.h"
#include "game/flight/GroundContact.h"
#include "game/polygon_world.h"
#include "game/world/FlightShared.h"
#include "game/world/MissionStats.h"
#include "game/world/Vehicle.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwList.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwQuery.h"
#include "qClass/kwWorld.h"
#include "qMath/qMath.h"
#include "qModel/kModel.h"
#include "qUtil/qUtlTimer.h"

namespace ground_contact_test {

// One floor tile's side. The four by four tiles laid in SetUp cover x 0..400 and z 0..-400, so a
// test position has to stay inside that square to have ground below it.
constexpr float kCell = 100;
constexpr float kKnot = 0.05144f;  // units per second
constexpr int kAirstrip = 7, kCarrier = 8, kArrester = 9;
constexpr float kDeck = 20;

// The lift and force that testForces hands out. SetUp zeroes both, and a test changes them between
// calls to step the lift across a threshold.
float g_lift = 0;
Vec3 g_force = {};
// Stands in for Aerodynamics through g_ground_forces. It ignores the vehicle and the flight
// arguments, so speed and attitude cannot alter the lift. out_force must point somewhere, while
// out_g may be null.
float testForces(CVehicle*, bool, float, float, float, Vec3* out_force, float* out_g) {
  *out_force = g_force;
  if (out_g) *out_g = 0;
  return g_lift;
}

// Builds the small world and one live player jet with its gear down, and points the ground code's
// globals at them. Tests pose the jet with put, set the velocity, controls and surface class
// themselves, then call one ground function directly, so no full flight step runs in between.
class Ground : public ::testing::Test {
 protected:
  std::optional<EngineScene> scene;
  Node* world = nullptr;
  Node* healthy = nullptr;
  Node* wall_node = nullptr;
  CVehicle jet;

  void SetUp() override {
    EngineSceneOptions options;
    options.node_pool = 200;
    scene.emplace(options);
    kwDISetFirstHitOnly(0);
    world = polygon_world::NewWorld(kCell);
    for (int row = 0; row < 4; ++row)
      for (int col = 0; col < 4; ++col) place(floor(material(0), kCell, kCell), col * kCell, 0, -row * kCell);
    // The strip: x 0..100, z 0..-100. The deck: x 100..200, z -100..-200,
    // its arrester band the first 30 units.
    place(floor(material(kAirstrip), kCell, kCell), 0, 0.05f, 0);
    // The deck hangs over the plain ground, so the same x and z can mean deck or ground depending
    // on the jet's height.
    place(floor(material(kCarrier), kCell, kCell), kCell, kDeck, -kCell);
    // Raised 0.05 above the deck, as the strip is above the ground, so a downward probe meets the
    // band first. It covers z -100 to -130: a jet at z -110 is over it and one at -180 is not.
    place(floor(material(kArrester), kCell, 30), kCell, kDeck + 0.05f, -kCell);
    healthy = kwObject3DNew();
    kwNodeAddChild(world, healthy);
    // A wall across x = 350 facing -x, z 0..-400.
    wall_node = place(wall(material(0)), 350, 0, 0);
    kwListFlushUpdates();

    // Cleared as a whole first, so nothing a previous test left in the shared state survives into
    // this one.
    g_ground = {};
    g_ground.world = world;
    g_ground.soil_airstrip = kAirstrip;
    g_ground.soil_carrier = kCarrier;
    g_ground.soil_arrester = kArrester;
    g_ground.carrier_healthy = healthy;
    // The same way the nose points at heading 0, so in these tests the heading passed to put is
    // also the angle off the landing direction.
    g_ground.landing_direction = {0, 0, -1};
    g_flight_calls = NoCallsOf<FlightCalls>();
    g_ground_forces = testForces;
    g_lift = 0;
    g_force = {};
    qutl_frame_time = 0.05f;

    // The jet's own node carries a surface just under it, which the probes
    // must never see.
    jet.node = place(floor(material(kCarrier), 4, 4), 0, 0, 0);
    jet.mode = MODE_JET;
    jet.gear_position = 1;
    jet.state = VEHICLE_LIVE;
    g_player_vehicle = g_current_vehicle = g_viewed_vehicle = &jet;
  }
  // The globals hold the address of the fixture's own jet and of nodes in its scene, so they are
  // cleared before either goes away. The force hook goes back to Aerodynamics, or later tests in
  // the same program would keep the fixed lift.
  void TearDown() override {
    g_player_vehicle = g_current_vehicle = g_viewed_vehicle = g_wingman_vehicle = nullptr;
    g_ground_forces = Aerodynamics;
    g_ground = {};
    scene.reset();
  }

  static Material* material(int soil) { return polygon_world::SoilMaterial(soil); }
  static Model3D* quad(Material* m, Vec3 a, Vec3 b, Vec3 c, Vec3 d) { return polygon_world::Quad(m, a, b, c, d); }
  static Model3D* floor(Material* m, float dx, float dz) { return polygon_world::Floor(m, dx, dz); }
  static Model3D* wall(Material* m) { return quad(m, {0, 0, -4 * kCell}, {0, 0, 0}, {0, 50, 0}, {0, 50, -4 * kCell}); }
  Node* place(Model3D* model, float x, float y, float z) { return polygon_world::Place(world, model, x, y, z); }

  // The jet at a point with an attitude, its velocity along its nose unless given.
  void put(Vec3 p, float heading, float pitch = 0, float roll = 0) {
    jet.position = p;
    qMthQuatFromAngles(&jet.orientation, heading, pitch, roll);
    qMthQuatToMatrix(&jet.orientation, &jet.matrix);
    jet.matrix.t = p;
    // The nose is the negated third row of the matrix, so an unrotated jet looks along -z and its
    // speed down the strip is a negative z velocity.
    jet.forward = {-jet.matrix.r[2][0], -jet.matrix.r[2][1], -jet.matrix.r[2][2]};
    jet.up = {jet.matrix.r[1][0], jet.matrix.r[1][1], jet.matrix.r[1][2]};
    // Centres the jet's own 4 by 4 floor under it, half a unit down. At the usual height of 0.5
    // above a surface it lies level with that surface, so a probe that failed to skip the jet's
    // node could report deck soil.
    kwObject3DTranslate(jet.node, p.x - 2, p.y - 0.5f, p.z + 2);
    kwListFlushUpdates();
  }
  // Tests express lift as a fraction of this, so they hold for whatever weight the default
  // parameters carry.
  float weight() const { return jet.jet_params.veh_weight; }
  // The heading whose nose points along +x.
  static float east() {
    // Works out the sign of a quarter turn instead of assuming it: it builds the matrix for -90
    // degrees and returns that angle if the nose comes out along +x, else +90.
    Quaternion q;
    Matrix34 m;
    qMthQuatFromAngles(&q, -90 * kQMthDegree, 0, 0);
    qMthQuatToMatrix(&q, &m);
    return -m.r[2][0] > 0 ? -90 * kQMthDegree : 90 * kQMthDegree;
  }
};

TEST_F(Ground, TheProbeNamesTheSurfaceUnderTheWheelsAndNeverItsOwnNode) {
  put({50, 0.5f, -50}, 0);
  ProbeGround(&jet);
  EXPECT_EQ(jet.surface_class, SURFACE_AIRSTRIP);
  put({250, 0.5f, -250}, 0);
  ProbeGround(&jet);
  EXPECT_EQ(jet.surface_class, SURFACE_GROUND);  // the jet's own deck-soil floor is not seen
  put({150, kDeck + 0.5f, -180}, 0);
  ProbeGround(&jet);
  EXPECT_EQ(jet.surface_class, SURFACE_DECK);
  EXPECT_FALSE(jet.hook_ok);
  // Now below the deck, which is 18.5 units overhead and must not count. The jet's own deck-soil
  // floor is only half a unit down and must not count either.
  put({150, 1.5f, -180}, 0);
  ProbeGround(&jet);
  EXPECT_EQ(jet.surface_class, SURFACE_NONE);  // more than a unit above the ground
}

// Heading off the landing direction, whether the carrier is intact, and the hook.
struct HookCase {
  float degrees_off;
  bool intact;
  bool hook_ok;
};
class Hook : public Ground, public ::testing::WithParamInterface<HookCase> {};

TEST_P(Hook, CatchesOnlyWithinTwentyDegreesOfTheLandingDirectionOnAnIntactCarrier) {
  const HookCase c = GetParam();
  // The active flag of this node is what tells the ground code that the carrier is intact.
  kwNodeSetActive(healthy, c.intact ? 1 : 0);
  put({150, kDeck + 0.5f, -110}, c.degrees_off * kQMthDegree);
  ProbeGround(&jet);
  EXPECT_EQ(jet.surface_class, SURFACE_DECK);
  EXPECT_EQ(jet.hook_ok, c.hook_ok);
}
INSTANTIATE_TEST_SUITE_P(Cases, Hook,
                         ::testing::Values(HookCase{0, true, true}, HookCase{19, true, true},
                                           HookCase{-19, true, true}, HookCase{21, true, false},
                                           HookCase{180, true, false}, HookCase{0, false, false}));

// A touchdown on the airstrip with the lift below the weight.
struct TouchCase {
  const char* name;
  // The speed is along -z and the sink is positive downwards. For example, 150 knots becomes 150 *
  // 0.05144 = 7.716 units per second.
  float knots, sink, bank_degrees, gear;
  bool lands;
};
class Touch : public Ground, public ::testing::WithParamInterface<TouchCase> {};

TEST_P(Touch, LandsOnlyWithinTheSpeedSinkBankAndGearLimits) {
  const TouchCase c = GetParam();
  put({50, 0.5f, -50}, 0, 0, c.bank_degrees * kQMthDegree);
  jet.velocity = {0, -c.sink, -c.knots * kKnot};
  jet.gear_position = c.gear;
  // Starts airborne with the catapult flag set, so a landing has to change both, and a refused
  // touchdown can be told by the surface class staying NONE.
  jet.surface_class = SURFACE_NONE;
  jet.catapult_launched = true;
  EXPECT_EQ(TouchDown(&jet, 0.5f * weight()), c.lands) << c.name;
  EXPECT_EQ(jet.state, VEHICLE_LIVE) << c.name;
  if (c.lands) {
    EXPECT_EQ(jet.surface_class, SURFACE_AIRSTRIP);
    EXPECT_TRUE(jet.rearm_pending);
    EXPECT_FALSE(jet.catapult_launched);
    EXPECT_FLOAT_EQ(jet.gear_speed_limit, 16);
    Angles a;
    qMthMatrixToAngles(&jet.matrix, &a);
    EXPECT_NEAR(a.z, 0, 1e-4f);  // levelled
  } else {
    EXPECT_EQ(jet.surface_class, SURFACE_NONE) << c.name;
  }
}
// Each refused case breaks one limit and keeps the others. 199 and 201 knots bracket the speed
// limit closely; the sink and bank limits are bracketed more loosely, by 0.5 and 1.05 and by 5 and
// 21 degrees.
INSTANTIATE_TEST_SUITE_P(Cases, Touch,
                         ::testing::Values(TouchCase{"gentle", 150, 0.5f, 5, 1, true},
                                           TouchCase{"199 knots", 199, 0.5f, 0, 1, true},
                                           TouchCase{"201 knots", 201, 0.5f, 0, 1, false},
                                           TouchCase{"sinking 1.05", 150, 1.05f, 0, 1, false},
                                           TouchCase{"banked 21 degrees", 150, 0.5f, 21, 1, false},
                                           TouchCase{"gear not fully down", 150, 0.5f, 0, 0.9f, false}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so "199
                           // knots" becomes "199_knots". Two case names differing only in
                           // punctuation would collide.
                           std::string s = info.param.name;
                           for (char& ch : s)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return s;
                         });

TEST_F(Ground, TouchingOrdinaryGroundKillsAndAStillFlyingAircraftStaysAirborne) {
  put({250, 0.5f, -250}, 0);
  jet.velocity = {0, -0.5f, -100 * kKnot};
  jet.surface_class = SURFACE_NONE;
  // With lift to spare it just flies on over the ground.
  EXPECT_FALSE(TouchDown(&jet, weight()));
  EXPECT_EQ(jet.state, VEHICLE_LIVE);
  EXPECT_EQ(jet.surface_class, SURFACE_NONE);
  // Same pose and speed, with the lift now below the weight. Both calls return false, so only the
  // vehicle's state separates flying on from crashing.
  EXPECT_FALSE(TouchDown(&jet, 0.9f * weight()));
  EXPECT_EQ(jet.state, VEHICLE_DEAD);
}

TEST_F(Ground, TheDeckWithTheHookTrapsEvenWithLiftToSpareAndWithoutItAFastAircraftFliesOn) {
  put({150, kDeck + 0.5f, -110}, 0);
  jet.velocity = {0, -0.5f, -180 * kKnot};
  jet.surface_class = SURFACE_NONE;
  // Twice the weight would carry the jet on over plain ground. Here the hook decides first: the
  // jet is over the band, aligned, and the carrier is intact.
  EXPECT_TRUE(TouchDown(&jet, 2 * weight()));
  EXPECT_EQ(jet.surface_class, SURFACE_DECK);
  EXPECT_TRUE(jet.hook_ok);

  put({150, kDeck + 0.5f, -110}, 40 * kQMthDegree);  // misaligned: no hook
  jet.surface_class = SURFACE_NONE;
  EXPECT_FALSE(TouchDown(&jet, 2 * weight()));
  EXPECT_EQ(jet.surface_class, SURFACE_NONE);
  EXPECT_EQ(jet.state, VEHICLE_LIVE);
}

// The steps depend on one another: the exit point is stored when the surface changes from strip to
// ground, and later calls measure from it. With the exit at x 101, 115.5 is 14.5 units on and
// still rolling, while 116.5 is 15.5 units on and airborne.
TEST_F(Ground, RollingOffTheStripMarksTheExitAndFifteenUnitsOnTheAircraftIsAirborne) {
  // Heading +x, rolling slowly.
  const float east = Ground::east();
  put({95, 0.5f, -50}, east);
  jet.velocity = {1 * kKnot, 0, 0};
  jet.throttle_command = 0.5f;
  jet.surface_class = SURFACE_AIRSTRIP;
  Vec3 a;
  float steer;
  LandingRun(&jet, &a, &steer);
  EXPECT_EQ(jet.surface_class, SURFACE_AIRSTRIP);
  put({101, 0.5f, -50}, east);
  LandingRun(&jet, &a, &steer);
  EXPECT_EQ(jet.surface_class, SURFACE_GROUND);
  EXPECT_FLOAT_EQ(jet.runway_exit_x, 101);
  EXPECT_FLOAT_EQ(jet.runway_exit_z, -50);
  put({115.5f, 0.5f, -50}, east);
  LandingRun(&jet, &a, &steer);
  EXPECT_EQ(jet.surface_class, SURFACE_GROUND);
  put({116.5f, 0.5f, -50}, east);
  LandingRun(&jet, &a, &steer);
  EXPECT_EQ(jet.surface_class, SURFACE_NONE);
  EXPECT_EQ(jet.state, VEHICLE_LIVE);
}

struct LoopCase {
  float knots, degrees_off;
  bool destroyed;
};
class GroundLoop : public Ground, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(GroundLoop, ASkidOffTheNoseAboveTenKnotsDestroysTheAircraft) {
  const LoopCase c = GetParam();
  put({50, 0.5f, -50}, 0);
  const float off = c.degrees_off * kQMthDegree;
  // Turns the velocity away from the nose, which stays along -z. At 11 knots and 20 degrees this
  // gives about -0.194 in x and -0.532 in z, so the jet slides sideways as it rolls.
  jet.velocity = {-std::sin(off) * c.knots * kKnot, 0, -std::cos(off) * c.knots * kKnot};
  jet.throttle_command = 0.5f;
  jet.surface_class = SURFACE_AIRSTRIP;
  Vec3 a;
  float steer;
  LandingRun(&jet, &a, &steer);
  EXPECT_EQ(jet.state == VEHICLE_DEAD, c.destroyed);
}
// The first case exceeds both limits. The next two each drop one of them below its threshold, and
// the last shows that speed alone does no harm when the jet tracks straight.
INSTANTIATE_TEST_SUITE_P(Cases, GroundLoop,
                         ::testing::Values(LoopCase{11, 20, true}, LoopCase{11, 15, false}, LoopCase{9, 20, false},
                                           LoopCase{60, 0, false}));

TEST_F(Ground, TheCatapultLiftsOffAtElevenTenthsOfTheWeightNotBefore) {
  put({150, kDeck + 0.5f, -180}, 0);
  jet.surface_class = SURFACE_DECK;
  jet.catapult_launched = true;
  Vec3 a;
  g_lift = 1.099f * weight();
  TakeOffRun(&jet, &a);
  EXPECT_EQ(jet.surface_class, SURFACE_DECK);
  // The catapult's push along the nose, over the weight.
  EXPECT_NEAR(a.z, -200000 * 0.982f / weight(), 1e-3f);
  EXPECT_NEAR(a.x, 0, 1e-4f);
  g_lift = 1.1f * weight();
  TakeOffRun(&jet, &a);
  EXPECT_EQ(jet.surface_class, SURFACE_NONE);
}

TEST_F(Ground, TheGroundRollLiftsOffAtElevenTenthsOfTheWeightAndBrakesWithTheThrottleIdle) {
  put({50, 0.5f, -50}, 0);
  jet.velocity = {0, 0, -20 * kKnot};
  jet.surface_class = SURFACE_AIRSTRIP;
  Vec3 a;
  float steer;
  jet.throttle_command = 0;
  LandingRun(&jet, &a, &steer);
  EXPECT_GT(a.z, 0);  // braking against the roll
  EXPECT_EQ(jet.surface_class, SURFACE_AIRSTRIP);
  g_lift = 1.1f * weight();
  // Full roll input, so the zero steer checked below comes from having left the ground and not
  // from a centred control.
  jet.roll_control = 1;
  LandingRun(&jet, &a, &steer);
  EXPECT_EQ(jet.surface_class, SURFACE_NONE);
  EXPECT_EQ(steer, 0);
}

class Collision : public Ground {
 protected:
  // Collision points spread along the wings; the one given sticks out ahead.
  void points(int count, int ahead) {
    jet.collision_point_count = count;
    // With three points the x offsets are -0.1, 0 and 0.1; with fifteen they run from -0.7 to 0.7.
    // The body z is 0, so all of them trail the one set next, which is 3 units towards the nose.
    for (int i = 0; i < count; ++i) jet.collision_points[i] = {static_cast<float>(i - count / 2) * 0.1f, 1, 0};
    jet.collision_points[ahead] = {0, 1, -3};
  }
};

TEST_F(Collision, AHitStopsTheAircraftAtTheObstacleAndInvincibleOnlyReports) {
  const float east = Ground::east();
  for (bool invincible : {false, true}) {
    // The leading point starts at x 342, 8 units short of the wall. A step of 10 would take it to
    // 352, so a stopped jet keeps a step of about 8.
    put({339, 10, -200}, east);
    points(3, 1);
    jet.invincible = invincible;
    Vec3 step = {0, 0, 0};
    // The sweep runs from the points stored by the previous call. This zero step stores them at
    // the new pose; without it the sweep would start from wherever the last pass left them.
    EXPECT_FALSE(GroundCollision(&jet, &step, nullptr));  // settles the previous points
    step = {10, 0, 0};
    KWHit hit = {};
    EXPECT_TRUE(GroundCollision(&jet, &step, &hit)) << invincible;
    EXPECT_EQ(hit.node, wall_node);
    EXPECT_FLOAT_EQ(hit.point.x, 350);
    if (invincible) {
      EXPECT_FLOAT_EQ(step.x, 10);  // not stopped
    } else {
      // The nose point, 3 units ahead, ends on the wall.
      EXPECT_NEAR(jet.position.x + step.x + 3, 350, 1e-3f);
      EXPECT_GT(step.x, 0);
    }
    EXPECT_EQ(jet.state, VEHICLE_LIVE);
  }
}

TEST_F(Collision, EveryOneOfFifteenPointsIsSweptAndThePlayerOnTheDeckNeverCollides) {
  const float east = Ground::east();
  // Only the leading point can reach the wall within this step, so each pass shows that its index
  // is swept, including the first and the last of the fifteen.
  for (int ahead : {0, 11, 12, 14}) {
    put({339, 10, -200}, east);
    points(15, ahead);
    Vec3 step = {0, 0, 0};
    GroundCollision(&jet, &step, nullptr);
    step = {10, 0, 0};
    EXPECT_TRUE(GroundCollision(&jet, &step, nullptr)) << ahead;
    EXPECT_NEAR(jet.position.x + step.x + 3, 350, 1e-3f) << ahead;
  }
  put({339, 10, -200}, east);
  // The pose, points and step are those that hit the wall in the loop above, so the surface class
  // alone accounts for the missing collision.
  jet.surface_class = SURFACE_DECK;
  Vec3 step = {0, 0, 0};
  GroundCollision(&jet, &step, nullptr);
  step = {10, 0, 0};
  EXPECT_FALSE(GroundCollision(&jet, &step, nullptr));
}

TEST_F(Ground, KillingThePlayerStopsTheMissionOnceAndCountsOneKill) {
  // Static so that the lambdas below can reach them without a capture. They outlive the test body,
  // hence the explicit reset.
  static int stops, views;
  stops = views = 0;
  g_flight_calls.stop_mission_timer = [] { ++stops; };
  g_flight_calls.set_view_type = [](int view) { views += view == 5; };
  ResetKillCounts();
  ResetDebriefValues();
  // Outcome, wingman pointer and box flag all start at values the kill must change, so the checks
  // below cannot pass by default.
  g_debrief_values.outcome = 1;
  g_wingman_vehicle = &jet;
  kwNodeSetIntersectBBox(jet.node, 1);
  KillVehicle(&jet);
  // The second call must find the vehicle already dead and do nothing, or the timer stops, view
  // changes and kill count would double.
  KillVehicle(&jet);
  EXPECT_EQ(jet.state, VEHICLE_DEAD);
  EXPECT_EQ(g_wingman_vehicle, nullptr);
  EXPECT_FALSE(jet.node->flags & KW_INTERSECT_BBOX);
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(g_debrief_values.outcome, 0);
  EXPECT_EQ(views, 1);
  // One air kill, the player's own aircraft, on the side of the player.
  EXPECT_EQ(GetKillCount(KILL_AIR, 0, 1), 1);
  EXPECT_EQ(GetKillCount(KILL_AIR, 0, 0) + GetKillCount(KILL_AIR, 1, 0) + GetKillCount(KILL_AIR, 1, 1), 0);
}

TEST_F(Ground, SnapToGroundLiftsTheLowestCornerAndSyncTakesThePlayerFromItsNode) {
  CVehicle tank;
  // The lowest corners are 2 below the node's origin. Snapping therefore moves the origin from 5
  // to 5 + 2 = 7, which leaves those corners at height 5.
  tank.node = place(quad(material(0), {-1, -2, 0}, {1, -2, 0}, {1, -2, -1}, {-1, -2, -1}), 250, 5, -250);
  tank.position = {250, 5, -250};
  SnapToGround(&tank);
  EXPECT_FLOAT_EQ(tank.position.y, 7);
  float x, y, z;
  kwObject3DGetTranslate(tank.node, &x, &y, &z);
  EXPECT_FLOAT_EQ(y, 7);

  kwObject3DTranslate(jet.node, 12, 34, 56);
  kwObject3DRotate(jet.node, 0.1f, 0.2f, 0.3f);
  jet.state = VEHICLE_DEAD;
  // Only two points are in use, yet the check below reads slot 14: the sync resets the previous
  // points beyond the current count too.
  jet.collision_point_count = 2;
  SyncPlayerFromNode();
  EXPECT_FLOAT_EQ(jet.position.y, 34);
  EXPECT_FLOAT_EQ(jet.angles.y, 0.2f);
  EXPECT_FLOAT_EQ(jet.contact_prev_points[14].z, 56);
  EXPECT_EQ(jet.state, VEHICLE_LIVE);
}

}  // namespace ground_contact_test
