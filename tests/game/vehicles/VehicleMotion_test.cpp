// The helicopter, tank, ship and path models and the ground vehicles'
// contact probe, on a small world: plain ground at height 0, a bridge strip,
// a water cell with no ground under it, a wall across x = 350 and an
// overhang three units up, at a fixed frame time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <set>

#include "engine_scene.h"
#include "game/app/GameLinks.h"
#include "game/flight/FlightModel.h"
#include "game/flight/GroundContact.h"
#include "game/polygon_world.h"
#include "game/vehicles/VehicleMove.h"
#include "game/vehicles/VehicleMotion.h"
#include "game/world/Vehicle.h"
#include "game/world/World.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwQuery.h"
#include "qClass/kwWorld.h"
#include "qMath/qMath.h"
#include "qModel/kModel.h"
#include "qUtil/qUtlTimer.h"

namespace vehicle_motion_test {

// The ground is a grid of four by four cells, so the world spans x 0 to 400 and z 0 to -400.
constexpr float kCell = 100;
// Soil numbers that tell the special surfaces from plain ground, which uses 0. SetUp hands the
// same values to g_ground_soils, and the two must agree for bridge and water to be recognised.
constexpr int kBridge = 3, kWater = 4;
constexpr float kWallX = 350;

// SetUp builds the world and one tank standing on it, and the tests then call a motion model frame
// by frame or the contact probe by itself. The models read their surroundings from globals
// (g_ground, g_ground_soils, g_motion_calls and the frame time), so these are set here and the
// ground ones cleared afterwards. At heading 0 the nose points toward -z, and driving forward is a
// negative drive speed. A test that changes a vehicle's points or pose calls put() again, or sets
// the matrices and contact points by hand.
class Motion : public ::testing::Test {
 protected:
  std::optional<EngineScene> scene;
  Node* world = nullptr;
  CVehicle tank;

  void SetUp() override {
    EngineSceneOptions options;
    options.node_pool = 200;
    scene.emplace(options);
    // A query has to report more than its first hit: the test with two walls on one segment counts
    // on getting both.
    kwDISetFirstHitOnly(0);
    world = polygon_world::NewWorld(kCell);
    // Ground everywhere but the water cell (x 300..400, z -300..-400).
    for (int row = 0; row < 4; ++row)
      for (int col = 0; col < 4; ++col)
        if (row != 3 || col != 3) place(floor(material(0), kCell, kCell), col * kCell, 0, -row * kCell);
    // The surface lies one unit below the ground around it, in the one cell the loop above leaves
    // out.
    place(floor(material(kWater), kCell, kCell), 3 * kCell, -1, -3 * kCell);
    // The bridge: x 0..100, z 0..-100, a little above the ground.
    place(floor(material(kBridge), kCell, kCell), 0, 0.05f, 0);
    // The wall, z -100..-300, and the overhang (facing down) over x 200..240, z -350..-390.
    place(quad(material(0), {0, 0, -3 * kCell}, {0, 0, -kCell}, {0, 50, -kCell}, {0, 50, -3 * kCell}), kWallX, 0, 0);
    place(quad(material(0), {0, 0, -40}, {40, 0, -40}, {40, 0, 0}, {0, 0, 0}), 200, 3, -350);
    kwListFlushUpdates();

    g_ground = {};
    g_ground.world = world;
    g_ground_soils = {};
    g_ground_soils.bridge = kBridge;
    g_ground_soils.water = kWater;
    g_motion_calls = ProgramLinks().motion;
    // Both clocks are kept equal, and a test that changes the frame rate has to set both.
    g_vehicle_dt = qutl_frame_time = 1.0f / 60;
    makeTank(&tank, {150, 0, -150}, 0);
  }
  void TearDown() override {
    // Cleared before the scene goes, so that g_ground does not keep a pointer to a world that no
    // longer exists.
    g_ground = {};
    g_ground_soils = {};
    g_player_vehicle = nullptr;
    scene.reset();
  }

  static Material* material(int soil) { return polygon_world::SoilMaterial(soil); }
  static Model3D* quad(Material* m, Vec3 a, Vec3 b, Vec3 c, Vec3 d) { return polygon_world::Quad(m, a, b, c, d); }
  static Model3D* floor(Material* m, float dx, float dz) { return polygon_world::Floor(m, dx, dz); }
  Node* place(Model3D* model, float x, float y, float z) { return polygon_world::Place(world, model, x, y, z); }

  // A tank 3 wide and 4 long: platform points at the corners in cyclic
  // order, hull points 0-2 in front, 3 and 5 behind, 4 on top, side probes.
  static void makeTank(CVehicle* v, Vec3 at, float heading) {
    v->mode = MODE_TANK;
    v->state = VEHICLE_AI;
    v->platform_point_count = 4;
    const Vec3 platform[4] = {{-1.5f, 0, -2}, {1.5f, 0, -2}, {1.5f, 0, 2}, {-1.5f, 0, 2}};
    std::copy(platform, platform + 4, v->platform_points);
    // Points 6 to 8 lie on the right at x 1.8 and 9 to 11 on the left, 0.3 outside the hull
    // corners at 1.5. The sweep cases name points by these indexes.
    const Vec3 hull[12] = {{-1.5f, 0.5f, -2.5f}, {0, 0.5f, -2.5f}, {1.5f, 0.5f, -2.5f}, {-1.5f, 0.5f, 2.5f},
                           {0, 2, 0},           {1.5f, 0.5f, 2.5f}, {1.8f, 0.5f, -1}, {1.8f, 0.5f, 0},
                           {1.8f, 0.5f, 1},     {-1.8f, 0.5f, -1}, {-1.8f, 0.5f, 0}, {-1.8f, 0.5f, 1}};
    std::copy(hull, hull + 12, v->collision_points);
    v->collision_point_count = 12;
    v->rates[0] = 2;
    v->rates[1] = 3;
    v->turns[0] = 1;
    v->turns[1] = 1;
    v->max_drive_speed = 3;
    v->max_turn_rate = 1;
    v->turn_damping = 30;
    v->rate_damping[0] = v->rate_damping[1] = 30;
    v->friction[0] = 10000;
    v->friction[1] = 10;
    v->gravity = 1;
    v->a_damping = 8;
    v->mass = v->inv_mass = 1;
    v->collision_d[0] = 0.5f;
    v->collision_d[1] = 0.15f;
    v->health = v->health_max = 100;
    v->route_net = -1;
    // Last, because put() carries the platform and collision points set above into the world.
    put(v, at, heading);
  }
  // Sets every part of the pose together, so the vehicle appears at rest with no trace of where it
  // was. The platform and collision points must already be filled in; after changing them, call
  // this again.
  static void put(CVehicle* v, Vec3 at, float heading) {
    v->position = at;
    v->angles = {0, heading, 0};
    v->start_angles = v->angles;
    qMthMatrixFromAngles(&v->matrix, 0, heading, 0);
    v->matrix.t = at;
    // With the previous matrix equal to the current one, the first frame sees no movement from the
    // old place.
    v->prev_matrix = v->matrix;
    UpdateBodyAxes(v);
    // Read only after UpdateBodyAxes has worked out heading_dir for the new angles.
    v->last_heading_dir = v->heading_dir;
    for (int i = 0; i < 4; ++i) {
      v->platform_world[i] = qMthTransformPoint(v->matrix, v->platform_points[i]);
      v->platform_speed[i] = 0;
      v->platform_airborne[i] = false;
    }
    CarryContactPoints(v);
    // The previous points equal the current ones, so a probe right after this would sweep segments
    // of no length and not cut through walls between the old place and the new.
    std::copy(v->contact_points, v->contact_points + VEHICLE_COLLISION_POINTS, v->contact_prev_points);
  }
  // A positive command drives forward (toward a negative drive speed).
  static void forward(CVehicle* v, float control = 1) {
    v->drive_input = 1;
    v->drive_control = control;
  }
  // Worked out from the matrix and the body points, not from the stored platform_world, so it
  // checks the pose the model really ended with.
  float lowestPoint(const CVehicle& v) const {
    float y = 1e9f;
    for (int i = 0; i < 4; ++i) y = std::min(y, qMthTransformPoint(v.matrix, v.platform_points[i]).y);
    return y;
  }
};

// ------------------------------------------------------------- helicopter

struct CeilingCase {
  // The expected factors fit 1 - 0.85 * height / ceiling, held at 0.15 from the ceiling upward.
  // Height 150 under a ceiling of 300 gives 1 - 0.425 = 0.575. A ceiling of 0 stands for no limit
  // and gives 1, with no division by it.
  float height, ceiling, factor;
};
class HeliCeiling : public Motion, public ::testing::WithParamInterface<CeilingCase> {};

TEST_P(HeliCeiling, TurnsAndAcceleratesByTheCeilingFactor) {
  const CeilingCase c = GetParam();
  CVehicle heli;
  heli.mode = MODE_HELI;
  heli.state = VEHICLE_AI;
  heli.flight_ceiling = c.ceiling;
  heli.rates[0] = 4;
  heli.rates[1] = 12;
  heli.max_drive_speed = 12;
  heli.turns[0] = 0.4f;
  heli.turns[1] = 1.2f;
  heli.position = {50, c.height, -50};
  EXPECT_FLOAT_EQ(HeliCeilingFactor(&heli), c.factor);
  heli.roll_input = heli.roll_control = 1;
  forward(&heli);
  FlyHeli(&heli);
  // One frame from rest, using the first entry of turns and rates. For the 0.575 case the turn is
  // 0.4 / 60 * 0.575, about 0.0038, and the drive speed -4 / 60 * 0.575, about -0.038.
  EXPECT_NEAR(heli.rate_work.y, 0.4f * g_vehicle_dt * c.factor, 1e-6f);
  EXPECT_NEAR(heli.drive_speed, -4 * g_vehicle_dt * c.factor, 1e-5f);
}
INSTANTIATE_TEST_SUITE_P(Cases, HeliCeiling,
                         ::testing::Values(CeilingCase{300, 300, 0.15f}, CeilingCase{400, 300, 0.15f},
                                           CeilingCase{150, 300, 0.575f}, CeilingCase{0, 300, 1},
                                           CeilingCase{150, 0, 1}));

TEST_F(Motion, AHelicopterFliesTowardNegativeAxesAndSettlesAtRest) {
  CVehicle heli;
  heli.mode = MODE_HELI;
  heli.state = VEHICLE_AI;
  heli.flight_ceiling = 300;
  heli.rates[0] = 4;
  heli.rates[1] = 12;
  heli.max_drive_speed = 12;
  heli.turns[1] = 1.2f;
  heli.rate_damping[1] = 1;
  heli.position = {200, 50, -200};
  heli.angles.y = kQMthPi / 4;  // the nose toward -x and -z
  forward(&heli);
  // Two seconds of flight under full forward command, then ten seconds with no drive input.
  for (int i = 0; i < 120; ++i) FlyHeli(&heli);
  EXPECT_LT(heli.position.x, 199);
  EXPECT_LT(heli.position.z, -201);
  heli.drive_input = 0;
  for (int i = 0; i < 600; ++i) FlyHeli(&heli);
  // Exactly zero, not just small: a speed that only decays would still leave a remainder after 600
  // frames, so the model has to snap it to rest.
  EXPECT_EQ(heli.velocity.x, 0);
  EXPECT_EQ(heli.velocity.z, 0);
  EXPECT_TRUE(qMthVecFinite(heli.position));
}

// ------------------------------------------------------------------ tanks

TEST_F(Motion, ATankOffTheGroundKeepsItsHeadingNosesDownAndStaysWithinThirtyDegrees) {
  Node* shadow = kwObject3DNew();
  tank.shadow_node = shadow;
  // Forty units up, high enough that the tank is still falling after the three seconds of the
  // loop, as the assertion on every frame demands.
  put(&tank, {150, 40, -150}, 0.3f);
  tank.airborne = 1;
  tank.drive_speed = -2;
  float last_pitch_rate = 0;
  for (int i = 0; i < 180; ++i) {
    DriveTank(&tank);
    ASSERT_TRUE(tank.airborne) << i;
    // The nose-down rate may not go below -0.7; the small margin is for rounding.
    EXPECT_GE(tank.pitch_rate, -0.7f - 1e-4f);
    // 0.5236 radians is thirty degrees, the limit for both pitch and roll.
    EXPECT_LE(std::fabs(tank.angles.x), 0.5236f + 1e-5f);
    EXPECT_LE(std::fabs(tank.angles.z), 0.5236f + 1e-5f);
    last_pitch_rate = tank.pitch_rate;
  }
  EXPECT_FLOAT_EQ(tank.angles.y, 0.3f);
  EXPECT_FALSE(shadow->flags & KW_ACTIVE);
  EXPECT_LT(tank.angles.x, -0.1f);  // the nose has dropped
  EXPECT_LE(last_pitch_rate, 0);
  // In the air the drive speed decays as exp(-0.5 * t). After 180 frames, three seconds, -2 has
  // become -2 * 0.223, about -0.446.
  EXPECT_NEAR(tank.drive_speed, -2 * std::exp(-0.5f * 3), 0.01f);
  EXPECT_LT(tank.velocity.y, 0);  // falling
}

struct BridgeCase {
  // The corners lie 1.5 to each side and 2 to front and back. At x 100 the two at 98.5 are on the
  // bridge and the two at 101.5 are off it. At x 100, z -100 only the corner at (98.5, -98) is on,
  // and one point is not enough.
  Vec3 at;
  bool crawls;
};
class Bridge : public Motion, public ::testing::WithParamInterface<BridgeCase> {};

TEST_P(Bridge, MoreThanOnePointOnTheBridgeGivesAFifthOfSpeedAndTurn) {
  const BridgeCase c = GetParam();
  put(&tank, c.at, 0);
  // FollowTerrain writes the lowered limits into the vehicle itself: 3 becomes 0.6 and 1 becomes
  // 0.2.
  FollowTerrain(&tank);
  EXPECT_FLOAT_EQ(tank.max_drive_speed, c.crawls ? 0.6f : 3);
  EXPECT_FLOAT_EQ(tank.max_turn_rate, c.crawls ? 0.2f : 1);
}
INSTANTIATE_TEST_SUITE_P(Cases, Bridge,
                         ::testing::Values(BridgeCase{{50, 0.05f, -50}, true},    // all four
                                           BridgeCase{{100, 0.05f, -50}, true},   // two
                                           BridgeCase{{100, 0.05f, -100}, false}, // one
                                           BridgeCase{{150, 0, -50}, false}));

TEST_F(Motion, ATankStandingInWaterIsDestroyedAfterFiveSeconds) {
  // The cell's surface is at -1, so the platform points start 0.3 below it.
  put(&tank, {350, -1.3f, -350}, 0);
  // 290 frames are about 4.83 seconds, just short of the limit. The 20 more allowed below reach
  // 310, about 5.17 seconds, so death has to fall between the two.
  for (int i = 0; i < 290; ++i) DriveTank(&tank);
  EXPECT_NE(tank.state, VEHICLE_DEAD);
  EXPECT_GT(tank.health, 0);
  for (int i = 0; i < 20 && tank.state != VEHICLE_DEAD; ++i) DriveTank(&tank);
  EXPECT_EQ(tank.state, VEHICLE_DEAD);
  EXPECT_EQ(tank.health, 0);
}

// Four points on one line span no plane, so no pitch or roll can be derived from them. The rates
// must stay as they were instead of picking up a division by zero, which would soon spread to
// position and up.
TEST_F(Motion, CollinearPlatformPointsKeepTheAttitudeRates) {
  const Vec3 line[4] = {{0, 0, -2}, {0, 0, -1}, {0, 0, 1}, {0, 0, 2}};
  std::copy(line, line + 4, tank.platform_points);
  // Called again after the points change, so that the world positions and contact points belong to
  // the new ones.
  put(&tank, {150, 0, -150}, 0);
  tank.pitch_rate = 0.1f;
  tank.roll_rate = -0.2f;
  for (int i = 0; i < 60; ++i) {
    FollowTerrain(&tank);
    ASSERT_TRUE(qMthVecFinite(tank.position) && qMthVecFinite(tank.up)) << i;
  }
  EXPECT_FLOAT_EQ(tank.pitch_rate, 0.1f);
  EXPECT_FLOAT_EQ(tank.roll_rate, -0.2f);
}

TEST_F(Motion, ATankMeetingAWallAtFortyFiveDegreesSlidesAndTurnsAway) {
  // The nose along (+x, -z), toward the wall at x = 350.
  put(&tank, {330, 0, -150}, -kQMthPi / 4);
  forward(&tank);
  float touch_z = 0;
  bool touched = false;
  for (int i = 0; i < 60 * 20; ++i) {
    DriveTank(&tank);
    // The ground's tilt may carry a corner a hair past the wall within a
    // frame; the next sweep takes it back.
    for (int k = 0; k < 6; ++k) ASSERT_LE(tank.contact_points[k].x, kWallX + 0.01f) << "frame " << i << " point " << k;
    // Taken only on the first frame with a contact, because touched is updated after this test. It
    // is the mark from which the slide along the wall is measured.
    if (!touched && !tank.contact_clear) touch_z = tank.position.z;
    touched |= !tank.contact_clear;
    ASSERT_TRUE(qMthVecFinite(tank.position)) << i;
  }
  EXPECT_TRUE(touched);
  EXPECT_LT(tank.position.z, touch_z - 1);  // slid along the wall
  EXPECT_LT(tank.forward.x, 0.6f);          // turned away from it (0.707 at the start)
}

// ---------------------------------------------------------------- contacts

// Collision points stacked along z at x 0 of a frame that moved from x 340
// to x 360 across the wall: every swept point hits it, and the hit's z
// names the point.
struct SweepCase {
  const char* name;
  float drive, side, turn;
  int points;
  std::set<int> swept;
};
// Each case sets only the frame speeds and the number of points; the geometry is the same for all,
// so the set of hits shows directly which points the probe chose.
class Sweep : public Motion, public ::testing::WithParamInterface<SweepCase> {};

TEST_P(Sweep, ChoosesThePointsFromTheFrameSpeeds) {
  const SweepCase c = GetParam();
  tank.collision_point_count = c.points;
  // The points run from z -110 to -220 at most, all within the wall's stretch from -100 to -300.
  for (int i = 0; i < c.points; ++i) tank.collision_points[i] = {0, 0.5f, -110.0f - 10 * i};
  tank.prev_matrix = Matrix34{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {340, 0, 0}};
  tank.matrix = Matrix34{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {360, 0, 0}};
  for (int i = 0; i < c.points; ++i) {
    tank.contact_prev_points[i] = qMthTransformPoint(tank.prev_matrix, tank.collision_points[i]);
    tank.contact_points[i] = qMthTransformPoint(tank.matrix, tank.collision_points[i]);
  }
  tank.drive_speed = c.drive;
  tank.side_speed = c.side;
  tank.turn_rate = c.turn;
  // Starts as clear, so a 0 afterwards must come from the probe having found something.
  tank.contact_clear = 1;
  ProbeVehicleContacts(&tank);
  std::set<int> swept;
  // Turns the hit's z back into the point's index: z -140 gives 30 / 10 = 3. The added half rounds
  // to the nearest whole number before the cast cuts off the fraction.
  for (const Contact* k = tank.contact_walls; k; k = k->next) swept.insert(static_cast<int>((-110 - k->hit.point.z) / 10 + 0.5f));
  EXPECT_EQ(swept, c.swept) << c.name;
  EXPECT_EQ(tank.contact_clear, c.swept.empty() ? 1 : 0) << c.name;
  // ProbeVehicleContacts leaves its contacts on the vehicle for the caller to answer and free.
  FreeContacts(&tank);
  EXPECT_EQ(tank.contact_walls, nullptr);
}
// Driving forward sweeps the front points and the top one, backing the rear points and the top
// one, and turning on the spot the four corners and the top, without the front middle. Sliding
// adds the side probes on the side moved toward: 6 to 8 for a positive side speed, 9 to 11 for a
// negative one. Points beyond collision_point_count are left out, so backing with four points
// leaves only 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, Sweep,
    ::testing::Values(SweepCase{"still", 0, 0, 0, 12, {}}, SweepCase{"backing", 1, 0, 0, 12, {3, 4, 5}},
                      SweepCase{"forward", -1, 0, 0, 12, {0, 1, 2, 4}},
                      SweepCase{"turning on the spot", 0, 0, 1, 12, {0, 2, 3, 4, 5}},
                      SweepCase{"sliding right", -1, 2, 0, 12, {0, 1, 2, 4, 6, 7, 8}},
                      SweepCase{"sliding left", -1, -2, 0, 12, {0, 1, 2, 4, 9, 10, 11}},
                      SweepCase{"sliding without side probes", -1, 2, 0, 6, {0, 1, 2, 4}},
                      SweepCase{"backing with four points", 1, 0, 0, 4, {3}}));

struct ClassCase {
  // The pairs close in on the limits. A normal with y 0.71 counts as ground and makes no contact,
  // while 0.70 is a wall. Facing down, y -0.95 is a ceiling but -0.85 is still a wall.
  Vec3 normal;
  int ceilings, walls;
};
class Classify : public Motion, public ::testing::WithParamInterface<ClassCase> {};

TEST_P(Classify, SortsHitsByTheSurfaceNormal) {
  const ClassCase c = GetParam();
  // A hand-made hit with nothing but a normal. The rest is zero, so it names no vehicle and
  // contact_vehicles stays empty.
  KWHitList hits{};
  hits.count = 1;
  hits.hits[0].normal = c.normal;
  ClassifyContact(&tank, hits, {0, 0, 0}, {1, 0, 0});
  int ceilings = 0, walls = 0;
  for (const Contact* k = tank.contact_ceilings; k; k = k->next) ++ceilings;
  for (const Contact* k = tank.contact_walls; k; k = k->next) ++walls;
  EXPECT_EQ(ceilings, c.ceilings);
  EXPECT_EQ(walls, c.walls);
  EXPECT_EQ(tank.contact_vehicles, nullptr);
  FreeContacts(&tank);
}
INSTANTIATE_TEST_SUITE_P(Cases, Classify,
                         ::testing::Values(ClassCase{{0, 1, 0}, 0, 0}, ClassCase{{0.7f, 0.71f, 0}, 0, 0},
                                           ClassCase{{0.72f, 0.70f, 0}, 0, 1}, ClassCase{{1, 0, 0}, 0, 1},
                                           ClassCase{{0, -0.95f, 0.3f}, 1, 0}, ClassCase{{0.5f, -0.85f, 0}, 0, 1}));

TEST_F(Motion, TwoWallsOnOneSegmentAreBothAnsweredAndNeitherIsPassed) {
  // A second wall two units behind the first. The point's move from x 345 to 355 crosses both, at
  // 350 and 352.
  place(quad(material(0), {0, 0, -3 * kCell}, {0, 0, -kCell}, {0, 50, -kCell}, {0, 50, -3 * kCell}), kWallX + 2, 0, 0);
  tank.collision_point_count = 1;
  tank.collision_points[0] = {0, 0.5f, 0};
  tank.position = {355, 0, -150};
  tank.matrix = Matrix34{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, tank.position};
  tank.contact_prev_points[0] = {345, 0.5f, -150};
  tank.contact_points[0] = {355, 0.5f, -150};
  tank.velocity = {10, 0, 0};
  // A negative drive speed makes the probe sweep the front points, and the single point here is
  // point 0.
  tank.drive_speed = -1;
  ProbeVehicleContacts(&tank);
  int walls = 0;
  for (const Contact* k = tank.contact_walls; k; k = k->next) ++walls;
  EXPECT_EQ(walls, 2);
  // Both contacts are answered before either is freed. Answering the wall at 352 must not leave
  // the point beyond the one at 350, and the velocity may turn round only once: a second
  // reflection at half would bring -5 back to 2.5.
  for (const Contact* k = tank.contact_walls; k; k = k->next) SlideAlongWall(&tank, *k);
  FreeContacts(&tank);
  // Back to just short of the nearer wall.
  EXPECT_LT(tank.contact_points[0].x, kWallX);
  EXPECT_GT(tank.contact_points[0].x, kWallX - 0.01f);
  // The point sits at x 0 of the body, so the vehicle must have been moved back by the same amount
  // as its point.
  EXPECT_FLOAT_EQ(tank.position.x, tank.contact_points[0].x);
  EXPECT_NEAR(tank.velocity.x, -5, 1e-4f);  // reflected once, at half
}

TEST_F(Motion, AnOverhangStopsTheClimbAndPutsTheHeightBack) {
  tank.collision_point_count = 5;
  // All five points are put in one place, so the result does not depend on which of them are
  // swept.
  for (int i = 0; i < 5; ++i) tank.collision_points[i] = {0, 2, 0};
  tank.prev_matrix.t = {220, 0.5f, -370};
  tank.position = tank.matrix.t = {220, 1.5f, -370};
  // Each point rises from 2.5 to 3.5 and so passes the overhang at 3, while the body itself goes
  // from 0.5 to 1.5.
  for (int i = 0; i < 5; ++i) {
    tank.contact_prev_points[i] = {220, 2.5f, -370};
    tank.contact_points[i] = {220, 3.5f, -370};
  }
  tank.velocity = {0, 1, 0};
  tank.climb_speed = 1;
  tank.platform_speed[0] = 0.5f;
  ProbeAndRespond(&tank);
  EXPECT_EQ(tank.contact_clear, 0);
  EXPECT_EQ(tank.contact_ceilings, nullptr);  // freed
  // A ceiling turns the climb fully round, 1 to -1, where the wall above gave back only half. The
  // speeds of the platform points are turned round too, or they would push the tank up again.
  EXPECT_FLOAT_EQ(tank.velocity.y, -1);
  EXPECT_FLOAT_EQ(tank.platform_speed[0], -0.5f);
  // The height returns to that of prev_matrix, and the contact points come down with it from 3.5
  // to 2.5.
  EXPECT_FLOAT_EQ(tank.position.y, 0.5f);
  EXPECT_FLOAT_EQ(tank.contact_points[4].y, 2.5f);
}

// ------------------------------------------------------------------ paths

TEST_F(Motion, AGroundVehicleLeavesItsPathAfterOneLegAndAnAircraftFliesEveryLeg) {
  // Four points make three legs of 30 units each: along -z, along +x and along -z again.
  const Vec3 path[4] = {{100, 0, -100}, {100, 0, -130}, {130, 0, -130}, {130, 0, -160}};
  CVehicle jet;
  jet.mode = MODE_JET;
  for (CVehicle* v : {&tank, &jet}) {
    v->position = path[0];
    v->angles = {};
    v->on_path = true;
    v->path_points = path;
    v->path_point_count = 4;
    v->path_index = 0;
  }
  // The loops stop after 6000 frames, 100 seconds, so a vehicle that never finishes fails the test
  // instead of hanging it.
  int frames = 0;
  while (tank.on_path && frames++ < 6000) FollowPath(&tank);
  EXPECT_FALSE(tank.on_path);
  EXPECT_EQ(tank.path_index, 0);
  // The tank left the path near its second point, (100, -130), the end of the first leg.
  EXPECT_LT(std::hypot(tank.position.x - 100, tank.position.z + 130), 2.5f);
  int most = 0;
  frames = 0;
  while (jet.on_path && frames++ < 6000) {
    FollowPath(&jet);
    // The highest index is kept because the value left after the path ends is not what is tested.
    // With legs 0 to 2, reaching 2 means the last leg was flown.
    most = std::max(most, jet.path_index);
    ASSERT_TRUE(qMthVecFinite(jet.position));
  }
  EXPECT_FALSE(jet.on_path);
  EXPECT_EQ(most, 2);
}

struct ShortPathCase {
  // A leg needs both the point at index and the one after it. With two points, index 1 has no end
  // point, 5 is past the array and -1 lies before it, so none of them may be used to read from the
  // path.
  int count, index;
};
class ShortPath : public Motion, public ::testing::WithParamInterface<ShortPathCase> {};

TEST_P(ShortPath, EndsAtOnceWithoutALegToFollow) {
  const ShortPathCase c = GetParam();
  const Vec3 path[2] = {{100, 0, -100}, {100, 0, -130}};
  tank.position = {150, 0, -150};
  tank.on_path = true;
  tank.path_points = c.count ? path : nullptr;
  tank.path_point_count = c.count;
  tank.path_index = c.index;
  FollowPath(&tank);
  EXPECT_FALSE(tank.on_path);
  // The vehicle stays where it was and is not pulled to the path's first point at x 100.
  EXPECT_FLOAT_EQ(tank.position.x, 150);
}
INSTANTIATE_TEST_SUITE_P(Cases, ShortPath,
                         ::testing::Values(ShortPathCase{0, 0}, ShortPathCase{1, 0}, ShortPathCase{2, 1},
                                           ShortPathCase{2, 5}, ShortPathCase{2, -1}));

// ------------------------------------------------------------- long runs

class LongRun : public Motion, public ::testing::WithParamInterface<int> {};

TEST_P(LongRun, SixtySecondsOfGroundVehiclesStayFiniteAndOnTheGround) {
  const int fps = GetParam();
  // Both clocks again, so that the models and anything else that reads the frame time run at the
  // tested rate.
  g_vehicle_dt = qutl_frame_time = 1.0f / fps;
  CVehicle ship, dropped;
  makeTank(&ship, {250, 0, -50}, 1);
  // Only the mode differs; the ship uses the tank's points and rates.
  ship.mode = MODE_SHIP;
  makeTank(&dropped, {50, 30, -250}, 0);
  dropped.airborne = 1;
  dropped.drive_speed = -2;
  dropped.side_speed = 1.5f;
  // A fixed seed, so that a failing frame comes up again on the next run.
  std::mt19937 random(81);
  std::uniform_real_distribution<float> command(-1, 1);
  const int frames = 60 * fps;
  float airborne_time = 0;
  for (int i = 0; i < frames; ++i) {
    // New commands once per simulated second, whatever the frame rate.
    if (i % fps == 0)
      for (CVehicle* v : {&tank, &ship}) {
        forward(v, command(random));
        v->roll_input = 1;
        v->roll_control = command(random);
      }
    DriveTank(&tank);
    SailShip(&ship);
    const bool was_airborne = dropped.airborne || i == 0;
    DriveTank(&dropped);
    // Counts only frames that both begin and end in the air, so the landing frame is left out.
    if (was_airborne && dropped.airborne) airborne_time += g_vehicle_dt;
    for (const CVehicle* v : {&tank, &ship, &dropped}) {
      ASSERT_TRUE(qMthVecFinite(v->position) && qMthVecFinite(v->velocity) && qMthVecFinite(v->up)) << fps << " fps, frame " << i;
      ASSERT_TRUE(std::isfinite(v->angles.x) && std::isfinite(v->angles.y) && std::isfinite(v->angles.z));
    }
    // The ship is left out of this check; only the two tanks are held to the ground, with 0.05
    // allowed for a corner dipping within a frame.
    ASSERT_GE(lowestPoint(tank), -0.05f) << fps << " fps, frame " << i;
    ASSERT_GE(lowestPoint(dropped), -0.05f) << fps << " fps, frame " << i;
    // By now fps + 1 frames have run. At 60 fps that is 61, which puts the drive speed near -1.203
    // against the -1.213 of an exact second, within the 0.02 allowed.
    if (i == fps) {
      // Still falling after a second: the airborne speeds decay at half a second's rate.
      ASSERT_TRUE(dropped.airborne);
      EXPECT_NEAR(dropped.drive_speed, -2 * std::exp(-0.5f), 0.02f);
      EXPECT_NEAR(dropped.side_speed, 1.5f * std::exp(-0.5f), 0.02f);
    }
  }
  EXPECT_GT(airborne_time, 1);
  EXPECT_FALSE(dropped.airborne);
  EXPECT_EQ(tank.state, VEHICLE_AI);
}
// Two frame rates against the same expectations, so a decay or limit that depended on the number
// of frames would show up.
INSTANTIATE_TEST_SUITE_P(Rates, LongRun, ::testing::Values(60, 144));

}  // namespace vehicle_motion_test
