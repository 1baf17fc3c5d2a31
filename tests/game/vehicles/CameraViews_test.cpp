// The camera views on a bare camera node: the chase and front distances
// against speed, the look's snap table and its ease at two frame rates, the
// fly-by's patience, the padlock's end, the window camera's recent targets,
// the tint, and the parameters file.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/app/GameLinks.h"
#include "game/flight/FlightModel.h"
#include "game/vehicles/CameraViews.h"
#include "game/vehicles/PlayerSetup.h"
#include "game/vehicles/VehicleMove.h"
#include "game/vehicles/Vehicles.h"
#include "game/hud/CHudTargets.h"
#include "game/weapons/Weapons.h"
#include "game/world/World.h"
#include "qClass/kwCamera.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwWorld.h"
#include "qError/qError.h"
#include "qMath/qMath.h"
#include "qReader/qRdr.h"
#include "qTwoD/CTwoDEffectLayer.h"
#include "qUtil/qUtlList.h"
#include "qUtil/qUtlRandom.h"
#include "qUtil/qUtlTimer.h"
#include "qVideo/qVideo.h"
#include "vehicle_tree.h"

namespace {

// The hat's value when it points nowhere, so that the keys alone decide. Other hat values are
// hundredths of a degree clockwise: 9000 asks for a yaw of -pi/2.
constexpr int kCentred = 0xFFFF;
// Keypad keys as LookWith takes them: bit i for keypad i + 1.
constexpr unsigned kp(int key) { return 1u << (key - 1); }

// Gives each test a fresh world, camera and view state, with one jet at (0, 100, 0) that is the
// player's, the current and the viewed vehicle at once. The code under test works on globals, so
// whatever a test changes beyond those reset here it must put back itself, as with g_aim_hit and
// g_view_weather.
class CameraViewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qListPoolInit(256);
    kwSetSaveEnable(0);
    kwSetNodeArraySize(256);
    ASSERT_EQ(kwNodeArrayInit(), 0);
    g_setup = {};
    g_setup.world = kwWorldNew();
    g_setup.camera = kwCameraNew();
    g_view = ViewState{};
    g_camera_params = CameraParams{};
    g_window_camera = WindowCamera{};
    g_vehicle_clock = 0;
    // A fixed seed makes every draw from this generator repeat from run to run, whichever tests
    // ran before.
    qUtlSRand(5);
    player_ = vehicle({0, 100, 0}, 0.3f);
    g_player_vehicle = g_current_vehicle = g_viewed_vehicle = player_;
  }
  // The vehicles go first, while the world and the node array still exist; the loop relies on
  // DestroyVehicle taking the vehicle off the list. The node array is shut down last, once no
  // global points at a node any more.
  void TearDown() override {
    while (g_vehicle_list.first) DestroyVehicle(g_vehicle_list.first);
    g_player_vehicle = g_current_vehicle = g_viewed_vehicle = nullptr;
    g_window_camera_mission = ProgramLinks().window_camera;
    g_window_camera = WindowCamera{};
    g_view = ViewState{};
    g_setup = {};
    g_vehicle_clock = 0;
    qutl_frame_time = 0;
    kwNodeArrayShutdown();
  }

  // Builds a live jet without running any flight code, so each copy of its pose is filled in by
  // hand and must agree with the others. The vehicle joins g_vehicle_list, through which TearDown
  // destroys it.
  static CVehicle* vehicle(Vec3 at, float heading) {
    auto* v = new CVehicle;
    v->state = VEHICLE_LIVE;
    v->mode = MODE_JET;
    v->node = kwObject3DNew();
    kwWorldAddChild(g_setup.world, v->node);
    kwObject3DTranslate(v->node, at.x, at.y, at.z);
    VehicleListAppend(v);
    // The two calls take the heading in different places: first for the quaternion, second for the
    // matrix.
    qMthQuatFromAngles(&v->orientation, heading, 0, 0);
    qMthMatrixFromAngles(&v->matrix, 0, heading, 0);
    v->position = v->matrix.t = at;
    // Forward is the negated third row, so heading 0 faces -z. That is why the tests put targets
    // at negative z.
    v->forward = {-v->matrix.r[2][0], -v->matrix.r[2][1], -v->matrix.r[2][2]};
    return v;
  }
  // Flying straight ahead at this speed (the vehicle itself stays put).
  void fly(float speed) { player_->velocity = {player_->forward.x * speed, 0, player_->forward.z * speed}; }
  // Steps the camera alone. The frame time and the clock are both set before each update, as eases
  // and timeouts may read either; the vehicle does not move unless the test moves it.
  static void frames(CVehicle* v, int n, float dt) {
    qutl_frame_time = dt;
    for (int i = 0; i < n; ++i) {
      g_vehicle_clock += dt;
      UpdateViewedVehicleCamera(v);
    }
  }
  // The offset is in world axes; tests project it on the vehicle's forward vector to tell ahead
  // from behind.
  Vec3 cameraOffset() const {
    Vec3 c;
    kwCameraGetTranslate(g_setup.camera, &c.x, &c.y, &c.z);
    return {c.x - player_->position.x, c.y - player_->position.y, c.z - player_->position.z};
  }
  Vec3 cameraAhead() const {
    Angles a;
    kwCameraGetRotate(g_setup.camera, &a.x, &a.y, &a.z);
    Vec3 f;
    qMthForwardVector(&a, &f);
    return f;
  }
  // The speed is set before the reset, so the camera starts from the distance that belongs to it.
  // The 30 frames, 1.5 s in all, then show that it holds there.
  float settledDistance(int view, float speed) {
    fly(speed);
    SetViewType(view);
    ResetViewCamera(player_);
    frames(player_, 30, 0.05f);
    const Vec3 o = cameraOffset();
    return std::sqrt(qMthVecDot(o, o));
  }

  CVehicle* player_ = nullptr;
};

// One steady state: a view, a speed and a base distance, with the distance they should give.
struct DistanceCase {
  int view;
  float speed;
  float dist;      // "dist"
  float expected;  // along the view's offset
};
class ChaseDistanceTest : public CameraViewsTest, public ::testing::WithParamInterface<DistanceCase> {};

TEST_P(ChaseDistanceTest, AtASteadySpeedTheDistanceStretchesWithinItsLimits) {
  const DistanceCase& c = GetParam();
  g_camera_params.dist = c.dist;
  // The chase offset also has a part across the forward axis, 0.15 of the distance. Its full
  // length is therefore about 1.011 times the part along the axis: 4 units behind measures 4.045.
  const float along = c.view == VIEW_CHASE ? std::sqrt(1 + 0.15f * 0.15f) : 1.0f;
  EXPECT_NEAR(settledDistance(c.view, c.speed), c.expected * along, 1e-3f);
  const Vec3 o = cameraOffset();
  if (c.view == VIEW_FRONT) {
    // Ahead of the vehicle, looking back at it.
    EXPECT_NEAR(qMthVecDot(o, player_->forward), c.expected, 1e-3f);
    EXPECT_NEAR(qMthVecDot(cameraAhead(), player_->forward), -1, 1e-3f);
  } else {
    EXPECT_NEAR(qMthVecDot(o, player_->forward), -c.expected, 1e-3f);
    // Above 0.99 means within about 8 degrees of the vehicle's own direction, which leaves room
    // for a slight tilt.
    EXPECT_GT(qMthVecDot(cameraAhead(), player_->forward), 0.99f);
  }
}
// Each unit of speed adds 0.01: 100 gives 3 + 1 = 4. At 250 the sum is 5.5 and the upper limit
// holds it at 5; the front view at 400 is held there too. A base of 1 is raised to the lower
// limit, 1.7 behind and 2.5 in front.
INSTANTIATE_TEST_SUITE_P(
    Speeds, ChaseDistanceTest,
    ::testing::Values(DistanceCase{VIEW_CHASE, 0, 3, 3}, DistanceCase{VIEW_CHASE, 100, 3, 4},
                      DistanceCase{VIEW_CHASE, 250, 3, 5}, DistanceCase{VIEW_CHASE, 0, 1, 1.7f},
                      DistanceCase{VIEW_FRONT, 0, 3, 3}, DistanceCase{VIEW_FRONT, 150, 3, 4.5f},
                      DistanceCase{VIEW_FRONT, 400, 3, 5}, DistanceCase{VIEW_FRONT, 0, 1, 2.5f}));

// The chase distance after a speed change and the look after a snap settle
// alike at 30 and at 200 frames per second, and as e^-(rate x time) says.
TEST_F(CameraViewsTest, DistanceAndLookSettleAlikeAt30And200FramesPerSecond) {
  // Settles at a standstill, jumps to speed 15 and runs one second cut into the given number of
  // frames. Dividing by the offset's length factor leaves the distance along the axis.
  auto distance_after_a_second = [&](int rate) {
    fly(0);
    SetViewType(VIEW_CHASE);
    ResetViewCamera(player_);
    fly(15);
    frames(player_, rate, 1.0f / rate);
    const Vec3 o = cameraOffset();
    return std::sqrt(qMthVecDot(o, o)) / std::sqrt(1 + 0.15f * 0.15f);
  };
  // Speed 15 stretches the steady distance to 3.15. On top comes an extra 1.5 that decays at rate
  // 1 and is down to 0.55 after a second, so about 3.70 is expected.
  const float exact = 3 + 0.15f + 1.5f * std::exp(-1.0f);
  EXPECT_NEAR(distance_after_a_second(30), exact, 0.03f);
  EXPECT_NEAR(distance_after_a_second(200), exact, 0.03f);

  auto yaw_after = [&](int rate) {
    g_view = ViewState{};
    g_view.free_look = false;
    // The integer division comes out even for both rates: 9 frames at 30 and 60 at 200, each 0.3
    // s.
    for (int i = 0; i < rate * 3 / 10; ++i) LookWith(player_, kCentred, kp(6), 1.0f / rate);
    return g_view.look_yaw;
  };
  // Key 6 snaps the target to -pi/2. At rate 5 the look covers 1 - e^-1.5, about 0.78 of the way,
  // in 0.3 s, which is -1.22.
  const float exact_yaw = -kQMthPi / 2 * (1 - std::exp(-5 * 0.3f));
  EXPECT_NEAR(yaw_after(30), exact_yaw, 0.01f);
  EXPECT_NEAR(yaw_after(200), exact_yaw, 0.01f);
}

TEST_F(CameraViewsTest, FromTheCockpitToTheChaseViewAndBackClearsTheLook) {
  SetViewType(VIEW_COCKPIT);
  // Both the look and its target are set, since a target left behind would ease the look away from
  // zero again.
  g_view.look_yaw = g_view.look_yaw_target = 1;
  g_view.look_pitch = g_view.look_pitch_target = 0.5f;
  SetViewType(VIEW_CHASE);
  EXPECT_TRUE(g_view.cut);  // 6 to 0 cuts
  SetViewType(VIEW_COCKPIT);
  EXPECT_EQ(g_view.look_yaw, 0);
  EXPECT_EQ(g_view.look_pitch, 0);
  EXPECT_EQ(g_view.look_yaw_target, 0);
  EXPECT_EQ(g_view.look_pitch_target, 0);
  EXPECT_EQ(g_view.last_hud_type, VIEW_COCKPIT);
}

struct BlendCase {
  int from, to;
  bool cut;
};
class ViewBlendTest : public CameraViewsTest, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(ViewBlendTest, SwitchesOutsideTheBlendTableCut) {
  // The starting view is written straight into the state, so that only the switch under test goes
  // through SetViewType.
  g_view.type = GetParam().from;
  SetViewType(GetParam().to);
  EXPECT_EQ(g_view.cut, GetParam().cut);
}
// Staying in the same view does not cut, as 1 to 1 and 10 to 10 show. Of the changes listed, 0 to
// 2, 8 to 9, 3 to 4 and 5 to 6 blend and the rest cut.
INSTANTIATE_TEST_SUITE_P(Table, ViewBlendTest,
                         ::testing::Values(BlendCase{0, 2, false}, BlendCase{8, 9, false}, BlendCase{0, 1, true},
                                           BlendCase{1, 1, false}, BlendCase{1, 0, true}, BlendCase{3, 4, false},
                                           BlendCase{4, 10, true}, BlendCase{5, 6, false}, BlendCase{7, 0, true},
                                           BlendCase{10, 10, false}, BlendCase{10, 0, true},
                                           BlendCase{9, 5, true}));

struct SnapCase {
  int hat;
  unsigned keys;
  float yaw, pitch;  // the look's targets
};
class SnapTest : public CameraViewsTest, public ::testing::WithParamInterface<SnapCase> {};

TEST_P(SnapTest, TheSnapViewsTakeTheirTargetsFromTheHatOrTheKeypad) {
  g_view.free_look = false;
  // Targets start away from zero, so the cases that expect 0 prove that the look is brought back
  // to the centre.
  g_view.look_yaw_target = g_view.look_pitch_target = 0.3f;
  LookWith(player_, GetParam().hat, GetParam().keys, 0.01f);
  EXPECT_NEAR(g_view.look_yaw_target, GetParam().yaw, 1e-5f);
  EXPECT_NEAR(g_view.look_pitch_target, GetParam().pitch, 1e-5f);
}
// Key 8 looks straight up and key 2 straight back, while 9 and 3 turn by 45 and 135 degrees with a
// pitch of 45. Opposite keys cancel, and a hat direction wins over the keypad. Hat 31500 gives -7
// pi/4, not wrapped to pi/4.
INSTANTIATE_TEST_SUITE_P(
    Keys, SnapTest,
    ::testing::Values(SnapCase{kCentred, kp(8), 0, kQMthPi / 2}, SnapCase{kCentred, kp(2), -kQMthPi, 0},
                      SnapCase{kCentred, kp(9), -kQMthPi / 4, kQMthPi / 4}, SnapCase{kCentred, kp(4) | kp(6), 0, 0},
                      SnapCase{kCentred, kp(5), 0, 0}, SnapCase{kCentred, 0, 0, 0},
                      SnapCase{kCentred, kp(3), -3 * kQMthPi / 4, kQMthPi / 4}, SnapCase{9000, kp(8), -kQMthPi / 2, 0},
                      SnapCase{0, 0, 0, kQMthPi / 2}, SnapCase{31500, 0, -7 * kQMthPi / 4, kQMthPi / 4}));

TEST_F(CameraViewsTest, FreeLookTurnsWhileTheKeyIsHeldAndStaysWhenItIsLetGo) {
  g_view.free_look = true;
  // Ten frames of 0.1 s at 2 radians per second make 2 radians, shared between the axes by 0.7071:
  // 1.414 each. That is still below the pitch limit of pi/2.
  for (int i = 0; i < 10; ++i) LookWith(player_, kCentred, kp(8) | kp(4), 0.1f);
  EXPECT_NEAR(g_view.look_pitch_target, std::min(2 * 0.7071068f, kQMthPi / 2), 1e-4f);
  EXPECT_NEAR(g_view.look_yaw_target, 2 * 0.7071068f, 1e-4f);
  // With no key held the target must stay; the snap views would return it to zero here.
  LookWith(player_, kCentred, 0, 0.1f);
  EXPECT_NEAR(g_view.look_yaw_target, 2 * 0.7071068f, 1e-4f);
}

// The loadout's preview: wherever the turn has brought it round the
// aircraft, the camera sits 2.2 units out at its place and looks at the
// aircraft with the horizon level.
TEST_F(CameraViewsTest, TheOrbitViewLooksLevelAtTheAircraftFromEveryPointOfItsTurn) {
  SetViewType(VIEW_ORBIT);
  ResetViewCamera(player_);
  for (const float turn : {0.0f, 4 * kQMthPi / 8, 3 * kQMthPi / 8, kQMthPi / 8, -kQMthPi / 4, kQMthPi}) {
    g_view.orbit_target = turn;
    // 4.5 s per stop lets the orbit's ease finish before the position is compared.
    frames(player_, 90, 0.05f);
    // In the vehicle's frame forward is -z, so turn 0 puts the camera 2.2 ahead, pi/2 puts it at
    // (2.2, -0.1, 0) beside the aircraft, and pi behind it.
    const Vec3 local = {2.2f * std::sin(turn), -0.1f, -2.2f * std::cos(turn)};
    const Vec3 at = qMthTransformPoint(player_->matrix, local);
    Vec3 c;
    kwCameraGetTranslate(g_setup.camera, &c.x, &c.y, &c.z);
    EXPECT_NEAR(c.x, at.x, 1e-3f) << turn;
    EXPECT_NEAR(c.z, at.z, 1e-3f) << turn;
    Angles a;
    kwCameraGetRotate(g_setup.camera, &a.x, &a.y, &a.z);
    EXPECT_NEAR(a.z, 0.0f, 1e-4f) << "rolled at " << turn;
    Vec3 to = {player_->position.x - c.x, player_->position.y - c.y, player_->position.z - c.z};
    qMthNormalize(&to);
    EXPECT_GT(qMthVecDot(cameraAhead(), to), 0.99f) << turn;
  }
}

TEST_F(CameraViewsTest, TheFlybyCameraStaysWhileTheVehicleIsWithin150Units) {
  SetViewType(VIEW_FLYBY);
  ResetViewCamera(player_);
  const Vec3 point = g_view.fixed_point;
  // The point is drawn on a sphere of radius 50 around a centre 20 above the vehicle, which stands
  // at height 100.
  EXPECT_NEAR(std::hypot(std::hypot(point.x, point.z), point.y - 100 - 20), 50, 1e-3f);
  for (int i = 0; i < 1000; ++i) {
    const float a = i * 0.05f;
    // Circles the point at its own height, so the distance is 140 in every frame. The camera has
    // to keep its place for 100 s of this.
    player_->position = {point.x + 140 * std::cos(a), point.y, point.z + 140 * std::sin(a)};
    frames(player_, 1, 0.1f);
    ASSERT_EQ(g_view.fixed_point.x, point.x) << i;
    ASSERT_EQ(g_view.fixed_point.z, point.z) << i;
  }
  // At 160 units the vehicle is past the limit of 150, and a single frame is enough to pick a new
  // point.
  player_->position = {point.x + 160, point.y, point.z};
  player_->matrix.t = player_->position;
  frames(player_, 1, 0.1f);
  EXPECT_NE(g_view.fixed_point.x, point.x);
}

// The parameter says whether the dead target is also freed while the padlock still holds.
class PadlockTest : public CameraViewsTest, public ::testing::WithParamInterface<bool> {};

// Freed or not after its death, the target ends the padlock 5 s later.
TEST_P(PadlockTest, PadlockOnATargetThatDiesEndsFiveSecondsLater) {
  CVehicle* target = vehicle({0, 150, -500}, 0);
  // The vehicle helper leaves target_point unset, so the test fills it in.
  target->target_point = target->position;
  player_->padlock_target = {TARGET_VEHICLE, target};
  g_view.padlock = true;
  // One frame on the live target, 50 units above the player, turns the look upwards before the
  // target dies.
  LookWith(player_, kCentred, 0, 0.1f);
  EXPECT_GT(g_view.look_pitch_target, 0);
  target->state = VEHICLE_DEAD;
  for (int i = 0; i < 49; ++i) {
    LookWith(player_, kCentred, 0, 0.1f);
    // Frees the target about 2.1 s after its death; from then on the look has to hold without the
    // vehicle.
    if (i == 20 && GetParam()) DestroyVehicle(target);
  }
  EXPECT_TRUE(g_view.padlock);
  EXPECT_GT(g_view.look_pitch_target, 0);
  // The loop reached 4.9 s. Two more frames make 5.1, so rounding in the summed frame times cannot
  // decide the result.
  LookWith(player_, kCentred, 0, 0.1f);
  LookWith(player_, kCentred, 0, 0.1f);
  EXPECT_FALSE(g_view.padlock);
  EXPECT_EQ(player_->padlock_target.object, nullptr);
  // The timer returns to zero, so a later padlock gets its full 5 s.
  EXPECT_EQ(player_->padlock_lost_time, 0);
}
INSTANTIATE_TEST_SUITE_P(Freed, PadlockTest, ::testing::Bool());

TEST_F(CameraViewsTest, ALookDirectionEndsThePadlock) {
  CVehicle* target = vehicle({0, 150, -500}, 0);
  player_->padlock_target = {TARGET_VEHICLE, target};
  g_view.padlock = true;
  LookWith(player_, kCentred, kp(4), 0.1f);
  EXPECT_FALSE(g_view.padlock);
  EXPECT_EQ(player_->padlock_target.object, nullptr);
}

class RecentTargetTest : public CameraViewsTest, public ::testing::WithParamInterface<bool> {};

// A kill stays in the window camera until its slot's 5 seconds run out,
// whether or not the vehicle is freed meanwhile.
TEST_P(RecentTargetTest, ADestroyedTargetStaysInTheWindowCameraUntilItsSlotExpires) {
  // The target list keeps this address, as the check against CurrentTarget shows, so the reference
  // must outlive the test's body.
  static TargetRef current;
  CVehicle* target = vehicle({0, 100, -300}, 0);
  target->team = TEAM_ENEMY;
  current = {TARGET_VEHICLE, target};
  g_window_camera.camera = kwCameraNew();
  // The target list's current target: the candidate whose HUD box is the
  // only one.
  AddTargetIfCandidate(&current);
  g_hud_screen_targets.count = 1;
  g_hud_screen_targets.entries[0] = {current, 0, 0};
  SelectNearestTargetOnScreen();
  // The HUD list is needed for the selection only; it is emptied so that no entry naming the
  // target remains once it is destroyed.
  g_hud_screen_targets.count = 0;
  ASSERT_EQ(CurrentTarget(), &current);
  SetWindowCameraMode(WINDOW_TARGETS);
  // The target has to be seen by one update while it is current; only then can the window go on
  // showing it after its death.
  frames(player_, 1, 0.1f);
  EXPECT_TRUE(g_window_camera.shown);
  target->state = VEHICLE_DEAD;
  // Either way the target list must drop the vehicle at once, so what the window shows afterwards
  // comes from its own recent targets.
  if (GetParam()) DestroyVehicle(target);
  else WeaponsForgetVehicle(target);
  ASSERT_EQ(CurrentTarget(), nullptr);
  // 4.8 s after the death the window still shows the kill; three more frames pass the 5 s.
  for (int i = 0; i < 48; ++i) {
    frames(player_, 1, 0.1f);
    ASSERT_TRUE(g_window_camera.shown) << i;
  }
  frames(player_, 3, 0.1f);
  EXPECT_FALSE(g_window_camera.shown);

  // Mode 0 shows nothing.
  SetWindowCameraMode(WINDOW_OFF);
  frames(player_, 1, 0.1f);
  EXPECT_FALSE(g_window_camera.shown);
}
INSTANTIATE_TEST_SUITE_P(Freed, RecentTargetTest, ::testing::Bool());

TEST_F(CameraViewsTest, TheWindowCameraKeysStepThroughItsModes) {
  SetWindowCameraMode(WINDOW_TARGETS);
  // Stepping back twice from the targets returns to them by way of the marker.
  PrevWindowCameraMode();
  EXPECT_EQ(GetWindowCameraMode(), WINDOW_MARKER);
  PrevWindowCameraMode();
  EXPECT_EQ(GetWindowCameraMode(), WINDOW_TARGETS);
  // The next-mode key works under the outside HUD only, which the HUD's
  // stand-in never selects.
  NextWindowCameraMode();
  EXPECT_EQ(GetWindowCameraMode(), WINDOW_TARGETS);

  // A launch is tracked only after the gun ray hit, and while it is no
  // other mode is taken.
  g_window_camera.camera = kwCameraNew();
  g_aim_hit = 0;
  TrackLaunchedWeapon(player_, 100);
  EXPECT_FALSE(g_window_camera.tracking);
  g_aim_hit = 1;
  g_aim_point = {0, 100, -400};
  // An easily recognised place, to check that the camera is put back when tracking ends.
  kwCameraSetTranslate(g_window_camera.camera, 5, 6, 7);
  TrackLaunchedWeapon(player_, 100);
  ASSERT_TRUE(g_window_camera.tracking);
  // The flight time to the aim point plus 3 s: 400 units at speed 100 give about 7 s. The expected
  // value uses the same fast root, because an exact one could differ by more than the comparison
  // allows.
  const float seconds = qMthFastSqrt(400 * 400) / 100 + 3;
  EXPECT_FLOAT_EQ(g_window_camera.track_time, seconds);
  EXPECT_EQ(GetWindowCameraMode(), WINDOW_TRACKING);
  // The mode asked for during tracking is dropped, not kept for later: the selected mode is still
  // the targets.
  SetWindowCameraMode(WINDOW_MARKER);
  EXPECT_EQ(GetSelectedWindowCameraMode(), WINDOW_TARGETS);
  // Stops about one frame short of the end, near 6.9 s; the two frames after that go past it.
  const int frames_within = static_cast<int>(seconds / 0.1f) - 1;
  frames(player_, frames_within, 0.1f);
  EXPECT_TRUE(g_window_camera.tracking);
  frames(player_, 2, 0.1f);
  EXPECT_FALSE(g_window_camera.tracking);
  Vec3 at;
  kwCameraGetTranslate(g_window_camera.camera, &at.x, &at.y, &at.z);
  EXPECT_EQ(at.x, 5);  // where it was before the launch
  EXPECT_EQ(at.z, 7);
  g_aim_hit = 0;
}

TEST_F(CameraViewsTest, TheCloudTintIsWhollyInsideTheBandAndFadesAtItsEdges) {
  g_view_weather = {true, 100, 200, 20, nullptr};
  // The solid band, 140 to 160, lies inside the cloud's 100 to 200. So 90 and 210 are outside the
  // cloud, 150 is in the band, and 115 is in the fading edge between.
  g_setup.cloud_band_bottom = 140;
  g_setup.cloud_band_top = 160;
  EXPECT_EQ(CloudVisibility(90, 50, 0.1f), 0);
  EXPECT_EQ(CloudVisibility(210, 50, 0.1f), 0);
  EXPECT_EQ(CloudVisibility(150, 50, 0.1f), 1);
  float low = 1, high = 0;
  // The result varies from call to call in the edge, so 200 samples are taken to find its spread.
  for (int i = 0; i < 200; ++i) {
    const float a = CloudVisibility(115, 50, 0.1f);
    low = std::min(low, a), high = std::max(high, a);
  }
  // The flicker moves the edge's tint between its two curves.
  EXPECT_GE(low, 0);
  EXPECT_LT(high, 1);
  EXPECT_GT(high - low, 0.05f);
  g_view_weather = {};
}

TEST_F(CameraViewsTest, ZoomMovesAFifthOfTheWayTowardsFillingTheViewWithTheObject) {
  Node* camera = g_setup.camera;
  kwCameraSetFOV(camera, 1.0f, 0.75f);
  g_window_camera.stored_zoom = 1;
  const Vec3 c = {0, 0, 0}, target = {0, 0, -64};  // 64 squared is a power of four: the fast root is exact
  ZoomToObject(camera, c, target, 0.85f, 0, 0.85f);  // size 1 seen from 64
  // The 1.0 is the field of view set above, divided by the angle the object covers, about 0.0312:
  // a zoom of 32 would fill the view. A fifth of the way there from 1 is about 7.2, and the detail
  // multiplier is three times that.
  const float fills = 1.0f / (2 * std::atan2(1.0f, 64.0f));
  float zoom = 0, unused = 0;
  kwCameraGetZoom(camera, &zoom, &unused);
  EXPECT_NEAR(zoom, 1 + 0.2f * (fills - 1), 1e-3f);
  float lod = 0;
  kwCameraGetLODMultiplier(camera, &lod);
  EXPECT_NEAR(lod, 3 * zoom, 1e-3f);
}

struct TintCase {
  float a, blackout, redout;
  int r, g, b;
  float alpha;
};
// Needs no world or camera, because ViewTint gets its levels as arguments and returns its result
// through them.
class TintTest : public ::testing::TestWithParam<TintCase> {};

TEST_P(TintTest, GlareBlackoutAndRedoutMixIntoOneTint) {
  const TintCase& c = GetParam();
  // Starts from values that no tint has, so an output left unwritten is noticed.
  int rgb[3] = {-1, -1, -1};
  float alpha = -1;
  ASSERT_TRUE(ViewTint(c.a, c.blackout, c.redout, rgb, &alpha));
  EXPECT_EQ(rgb[0], c.r);
  EXPECT_EQ(rgb[1], c.g);
  EXPECT_EQ(rgb[2], c.b);
  EXPECT_NEAR(alpha, c.alpha, 1e-5f);
}
// The strengths combine like layers: glare and blackout of 0.5 each leave 0.5 x 0.5 of the view,
// so alpha is 0.75. A full redout covers a full blackout.
INSTANTIATE_TEST_SUITE_P(Levels, TintTest,
                         ::testing::Values(TintCase{0, 1, 0, 0, 0, 0, 1}, TintCase{0, 0, 1, 255, 0, 0, 1},
                                           TintCase{1, 0, 0, 255, 255, 255, 1}, TintCase{0, 0.5f, 0, 64, 64, 64, 0.5f},
                                           TintCase{0.5f, 0.5f, 0, 128, 128, 128, 0.75f},
                                           TintCase{0, 1, 1, 255, 0, 0, 1}));

TEST_F(CameraViewsTest, WithoutGlareBlackoutOrRedoutNoTintIsDrawn) {
  int rgb[3];
  float alpha;
  EXPECT_FALSE(ViewTint(0, 0, 0, rgb, &alpha));
  // The view's render may draw and hide the flash: what it was given stays.
  CTwoDEffectFlash& flash = qTwoDGetEffectLayer()->flash;
  // Marker values: with nothing to tint, DrawViewEffects must leave the flash alone, and the
  // amount of -1 has to survive.
  flash.colour = 0x1234;
  flash.amount = -1;
  DrawViewEffects(0);
  EXPECT_EQ(flash.amount, -1);
  g_blackout_level = 1;
  DrawViewEffects(0);
  EXPECT_EQ(flash.colour, qVidPackColor(0, 0, 0));
  EXPECT_EQ(flash.amount, 1);
}

TEST(CameraParamsTest, AMissingFileKeepsEveryDefaultAndNonPositiveDistancesAndTimesAreRefused) {
  // A value other than the default shows that loading starts from the defaults and does not keep
  // what was there.
  g_camera_params.dist = 9;
  // Restarts the reader, so that no archive opened earlier can supply the file.
  qRdrShutdown();
  qRdrInit("");
  LoadCameraParams();
  const CameraParams defaults;
  EXPECT_EQ(g_camera_params.dist, defaults.dist);
  EXPECT_EQ(g_camera_params.flyby_switch_dist, defaults.flyby_switch_dist);

  // The zero dist_min and the negative flyby_watch_time are refused with one report each. A
  // negative death_z is accepted, a value in braces is read like a bare one, and a key without a
  // value keeps its default silently.
  RdrTree tree = CompileTree("{ dist 4 dist_min 0 flyby_watch_time -1 death_z -3 back_dist_max { 7 } look_catch_up }");
  // The count runs on through the whole program, so only the difference is meaningful.
  const int before = qErrReportCount();
  ReadCameraParams(tree.get());
  EXPECT_EQ(qErrReportCount() - before, 2);
  EXPECT_EQ(g_camera_params.dist, 4);
  EXPECT_EQ(g_camera_params.dist_min, defaults.dist_min);
  EXPECT_EQ(g_camera_params.flyby_watch_time, defaults.flyby_watch_time);
  EXPECT_EQ(g_camera_params.death_z, -3);
  EXPECT_EQ(g_camera_params.back_dist_max, 7);
  EXPECT_EQ(g_camera_params.look_catch_up, defaults.look_catch_up);

  // The first theatre's file sets every key without a diagnostic.
  ASSERT_EQ(qRdrOpenArchive(KELVO_RUN_DIR "/qbd/c1/qrdr.qbd", 0), 1);
  const int reports = qErrReportCount();
  LoadCameraParams();
  EXPECT_EQ(qErrReportCount(), reports);
  EXPECT_EQ(g_camera_params.dist, 18);
  EXPECT_EQ(g_camera_params.flyby_switch_dist, 150);
  // This test has no fixture to clean up after it, so it puts the defaults back for those that
  // follow.
  g_camera_params = CameraParams{};
  qRdrShutdown();
}

}  // namespace
