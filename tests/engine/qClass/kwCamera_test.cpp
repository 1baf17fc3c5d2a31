// Camera nodes: defaults, field of view and zoom, the LOD factor, zone sets,
// transforms given by matrix or by angles, and the per-frame set-up with its
// listener, frustum hooks and footprint.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/qClass/kwModelCalls.h"
#include "kwSceneFixture.h"
#include "qClass/kwCamera.h"
#include "qClass/kwWindow.h"
#include "qUtil/qUtlTimer.h"

using namespace kwtest;

namespace {


// What the camera handed to the model library and to the sound module.
struct Calls {
  int set_frustum = 0;
  int transform_frustum = 0;
  std::vector<Vec3> velocities;
  std::vector<Vec3> listener_positions;
  float speed_of_sound = 340.0f;
};
// The hooks below are lambdas without captures, so they reach the running test's record only
// through this pointer. It is null outside a test, where a hook that ran would dereference it.
Calls* g_calls = nullptr;

const KWModelLibrary kModelHooks = [] {
  KWModelLibrary ops{};
  ops.set_frustum = [](Camera*) { ++g_calls->set_frustum; };
  ops.transform_frustum = [](Camera*) { ++g_calls->transform_frustum; };
  return ops;
}();

const KWSoundLibrary kSoundHooks = [] {
  KWSoundLibrary ops{};
  ops.get_speed_of_sound = [] { return g_calls->speed_of_sound; };
  ops.set_listener = [](const Matrix34* m, const Vec3* v) {
    // Both values are copied at the time of the call, so later frames do not change what an
    // earlier frame recorded.
    g_calls->listener_positions.push_back(m->t);
    g_calls->velocities.push_back(*v);
    return 1;
  };
  return ops;
}();

class Cameras : public SceneTest {
 protected:
  Calls calls;

  // The record is published before either library goes in, so a hook that fires always finds
  // somewhere to write.
  void SetUp() override {
    SceneTest::SetUp();
    g_calls = &calls;
    kwtest::installModelCalls(kModelHooks);
    kwSetSoundLibrary(&kSoundHooks);
  }
  // The sound hooks are taken out before their record goes away. The frame time is a global that
  // the listener test changes, so it returns to 0 for the next test.
  void TearDown() override {
    kwSetSoundLibrary(nullptr);
    g_calls = nullptr;
    qutl_frame_time = 0;
    SceneTest::TearDown();
  }

  // The cast is unchecked: the node must be a camera, as any other class keeps a different record
  // behind class_data.
  static Camera* cam(Node* n) { return static_cast<Camera*>(n->class_data); }
};

TEST_F(Cameras, ANewCameraHasTheDocumentedDefaultsAndIsOnTheCameraList) {
  Node* c = kwCameraNew();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->class_type, KW_CLASS_CAMERA);
  const Camera* r = cam(c);
  EXPECT_EQ(r->zoom_factor[0], 1.0f);
  EXPECT_EQ(r->zoom_factor[1], 1.0f);
  EXPECT_EQ(r->lod_multiplier, 0.0f);
  EXPECT_EQ(r->lod_factor, 0.0f);
  // Both dirty flags start at 1, so the first set-up computes the frustum without any setter
  // having been called.
  EXPECT_EQ(r->clip_points_dirty, 1);
  EXPECT_EQ(r->frustum_dirty, 1);
  EXPECT_EQ(r->frustum.rotated, 1);
  EXPECT_EQ(r->zone_set[0], 0);
  EXPECT_EQ(r->zone_set_active, 0);
  EXPECT_EQ(r->camera_flags, 0u);
  EXPECT_TRUE(onList(KW_LIST_CAMERAS, c));
  EXPECT_TRUE(onList(KW_LIST_ALL, c));
}

TEST_F(Cameras, TheFieldOfViewIsBaseOverZoomAndAZoomNeverWidensItPastTheLimit) {
  struct Case {
    float base, zoom;
    bool set_fov_last;  // the base is given after the zoom
    float want;
  };
  const Case cases[] = {
      {1.0f, 0.5f, false, 1.396f},  // 2.0 clamped by the zoom
      {2.0f, 1.0f, true, 2.0f},     // the base itself is not limited
      {1.0f, 2.0f, false, 0.5f},
      {1.2f, 0.0f, false, 1.2f},    // a zero zoom divides as 1
      {1.0f, 0.5f, true, 2.0f},     // the limit belongs to the zoom setter alone
  };
  for (const Case& k : cases) {
    Node* c = kwCameraNew();
    if (k.set_fov_last) {
      kwCameraSetZoom(c, k.zoom, k.zoom);
      kwCameraSetFOV(c, k.base, k.base);
    } else {
      kwCameraSetFOV(c, k.base, k.base);
      // A new camera already has both flags set. Clearing them after the base is given shows that
      // the zoom setter raises them by itself.
      cam(c)->frustum_dirty = cam(c)->clip_points_dirty = 0;
      kwCameraSetZoom(c, k.zoom, k.zoom);
    }
    const Camera* r = cam(c);
    // Base and zoom are the same on both axes, so one wanted value serves both. A base of 1.0 with
    // zoom 0.5 gives 2.0, cut to 1.396 when the zoom comes last and left at 2.0 when the base
    // does.
    EXPECT_NEAR(r->fov[0], k.want, 1e-6f) << k.base << " / " << k.zoom;
    EXPECT_NEAR(r->fov[1], k.want, 1e-6f);
    EXPECT_NEAR(r->half_fov[0], k.want / 2, 1e-6f);
    EXPECT_NEAR(r->inv_tan_half_fov[1], 1.0f / std::tan(k.want / 2), 1e-4f);
    EXPECT_EQ(r->frustum_dirty, 1);
    EXPECT_EQ(r->clip_points_dirty, 1);
    float h = 0, v = 0;
    kwCameraGetFOV(c, &h, &v);
    // The getter returns the base, not the zoomed angle: with base 1.0 and zoom 2.0 it gives 1.0
    // while fov[0] holds 0.5.
    EXPECT_EQ(h, k.base);
  }
}

TEST_F(Cameras, TheLodFactorIsTheInverseSquareAndAZeroMultiplierKeepsItAtZero) {
  Node* c = kwCameraNew();
  EXPECT_EQ(kwCameraSetLODMultiplier(c, 2.0f), KW_OK);
  EXPECT_FLOAT_EQ(cam(c)->lod_factor, 0.25f);
  // Setting 0 after 2 shows that the old factor of 0.25 is replaced. A plain 1 / (0 * 0) would be
  // infinite, so zero has to be handled apart.
  EXPECT_EQ(kwCameraSetLODMultiplier(c, 0.0f), KW_OK);
  EXPECT_EQ(cam(c)->lod_multiplier, 0.0f);
  EXPECT_EQ(cam(c)->lod_factor, 0.0f);
  EXPECT_FALSE(std::isinf(cam(c)->lod_factor));
}

TEST_F(Cameras, AZoneSetIsTakenOnlyWithOneToThreeZonesNoneOfThem255) {
  struct Case {
    // The first byte is the count and the zones follow it: {2, 3, 7, 0} means the two zones 3 and
    // 7.
    uint8_t set[4];
    bool taken;
  };
  const Case cases[] = {
      {{2, 3, 7, 0}, true},    {{1, 4, 0, 0}, true},   {{3, 1, 2, 9}, true},
      {{0, 3, 7, 0}, false},   {{2, 3, 255, 0}, false}, {{1, 255, 0, 0}, false},
      {{4, 1, 2, 3}, false},   // more zones than the set holds
      {{2, 3, 7, 255}, true},  // the byte past the count is not a zone
  };
  for (const Case& k : cases) {
    Node* c = kwCameraNew();
    // A refused set also returns KW_OK, so the result code tells the caller nothing;
    // zone_set_active shows whether the set was taken.
    EXPECT_EQ(kwCameraSetZone(c, k.set), KW_OK);
    const Camera* r = cam(c);
    EXPECT_EQ(r->zone_set_active, k.taken ? 1 : 0) << int(k.set[0]) << " " << int(k.set[1]);
    // A taken set is stored with all four bytes, including those past the count: {2, 3, 7, 255}
    // keeps its 255 although that byte is never a zone.
    if (k.taken)
      for (int i = 0; i < 4; ++i) EXPECT_EQ(r->zone_set[i], k.set[i]);
    else
      EXPECT_EQ(r->zone_set[0], 0);
  }
}

TEST_F(Cameras, AMatrixGivenCameraMovesItsMatrixRowAndKeepsItsRotation) {
  Node* c = kwCameraNew();
  Camera* r = cam(c);
  qMthMatrixFromAngles(&r->matrix, 0, kHalfPi, 0);
  r->matrix.t = {1, 2, 3};
  // The flag is raised by hand along with the matrix. From here on the translation setters and the
  // getter work on the matrix row instead of the translate field.
  r->camera_flags |= KW_CAM_MATRIX_GIVEN;
  const Matrix34 rotation = r->matrix;

  EXPECT_EQ(kwCameraSetTranslate(c, 5, 6, 7), KW_OK);
  expectVec(r->matrix.t, 5, 6, 7);
  expectVec(r->translate, 0, 0, 0);
  EXPECT_EQ(kwCameraAddTranslate(c, 1, 1, 1), KW_OK);
  float x, y, z;
  kwCameraGetTranslate(c, &x, &y, &z);
  expectVec({x, y, z}, 6, 7, 8);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(r->matrix.r[i][j], rotation.r[i][j]);

  ASSERT_EQ(kwCameraSetup(c), KW_OK);
  expectVec(r->world_translate, 6, 7, 8);
  // The camera looks along its negative z axis, so the view vector is the third matrix row with
  // its signs turned.
  expectVec(r->view_vector, -rotation.r[2][0], -rotation.r[2][1], -rotation.r[2][2]);

  // Angles take over again: the translation is the camera's own field.
  kwCameraSetRotate(c, 0, 0, 0);
  // Setting angles drops the given matrix, and the next set-up builds from the angles and the
  // translate field: position (9, 0, 0), facing (0, 0, -1).
  EXPECT_FALSE(r->camera_flags & KW_CAM_MATRIX_GIVEN);
  kwCameraSetTranslate(c, 9, 0, 0);
  kwCameraSetup(c);
  expectVec(r->world_translate, 9, 0, 0);
  expectVec(r->view_vector, 0, 0, -1);
}

TEST_F(Cameras, TheSetupGivesWorldValuesFootprintAndLeavesTheCallersTopAtIdentity) {
  Node* c = kwCameraNew();
  kwCameraSetTranslate(c, 10, 20, 30);
  kwCameraSetRotate(c, 0, kHalfPi, 0);  // heading 90 degrees: facing -x
  kwCameraSetNearFarClip(c, 1, 100);
  kwCameraSetFOV(c, 1.0f, 0.8f);

  Matrix34 level;
  // The set-up replaces the top of the matrix stack with the identity instead of restoring it, so
  // a caller that still needs its own top must push first, as here.
  qMthPush(&level);
  qMthLoadMatrix(&cam(c)->matrix);  // anything but the identity
  ASSERT_EQ(kwCameraSetup(c), KW_OK);
  EXPECT_TRUE(qMthTopIsIdentity());
  qMthPop();

  const Camera* r = cam(c);
  expectVec(r->world_translate, 10, 20, 30);
  expectVec(r->view_vector, -1, 0, 0);
  // Near and far points are the position plus the view vector times the clip distance: x is 10 - 1
  // = 9 and 10 - 100 = -90.
  expectVec(r->near_point, 9, 20, 30);
  expectVec(r->far_point, -90, 20, 30);
  EXPECT_NEAR(r->world_rotate.y, kHalfPi, 1e-5f);
  // Half of each field of view, 0.5 and 0.4, gives the extents at the far distance of 100: about
  // 54.6 and -42.3. The corners stay in camera space, which is why z is -100 although the camera
  // is turned towards -x.
  float d = std::tan(0.5f) * 100, e = -std::tan(0.4f) * 100;
  expectVec(r->far_corners[0], d, e, -100);
  expectVec(r->far_corners[1], -d, e, -100);
  expectVec(r->far_corners[2], d, -e, -100);
  expectVec(r->far_corners[3], -d, -e, -100);
  EXPECT_EQ(r->clip_points_dirty, 0);

  // An offset moves the world position alone.
  Vec3 offset = {0, 0, 500};
  kwCameraSetupOffset(c, &offset);
  expectVec(cam(c)->world_translate, 10, 20, 530);
  expectVec(cam(c)->view_vector, -1, 0, 0);
}

TEST_F(Cameras, TheFrustumIsRecomputedOnlyWhenDirtyAndTurnedToWorldSpaceEverySetup) {
  Node* c = kwCameraNew();
  kwCameraSetup(c);
  kwCameraSetup(c);
  // The first set-up finds the new camera dirty and computes the frustum; the second finds it
  // clean. The transform runs both times, because the camera may have moved without its shape
  // changing.
  EXPECT_EQ(calls.set_frustum, 1);
  EXPECT_EQ(calls.transform_frustum, 2);
  EXPECT_EQ(cam(c)->frustum_dirty, 0);
  kwCameraSetZoom(c, 2, 2);
  kwCameraSetup(c);
  EXPECT_EQ(calls.set_frustum, 2);
  EXPECT_EQ(calls.transform_frustum, 3);
}

TEST_F(Cameras, TheListenerVelocityFollowsTheCameraAndIsZeroedAtTheSpeedOfSound) {
  Node* c = kwCameraNew();
  kwCameraSetListener(c, 1);
  qutl_frame_time = 0.1f;
  struct Step {
    float x;  // the camera's x for this frame
    float dt;
    float want_vx;
  };
  // Velocity is the step in x over the frame time. The last position is kept even when the
  // velocity is zeroed: after the cut to 1000, the next frame measures 33 units in 0.1 s, which
  // gives 330 and not a jump from 10.
  const Step steps[] = {
      {0, 0.1f, 0},        // no earlier position yet
      {10, 0.1f, 100},     // 10 units in 0.1 s
      {1000, 0.1f, 0},     // a cut: 9900 units a second is past the speed of sound
      {1033, 0.1f, 330},   // just below it
      {1203, 0.5f, 0},     // exactly 340: not below it
      {1300, 0.0f, 0},     // a frame of no time
  };
  for (const Step& s : steps) {
    kwCameraSetTranslate(c, s.x, 0, 0);
    qutl_frame_time = s.dt;
    kwCameraSetup(c);
  }
  // The listener gets one call per set-up, also for frames whose velocity is zero. The check is an
  // ASSERT because the loop below indexes by frame.
  ASSERT_EQ(calls.velocities.size(), std::size(steps));
  for (size_t i = 0; i < std::size(steps); ++i) {
    EXPECT_NEAR(calls.velocities[i].x, steps[i].want_vx, 0.05f) << "frame " << i;
    EXPECT_NEAR(calls.listener_positions[i].x, steps[i].x, 1e-4f);
  }

  kwCameraSetListener(c, 0);
  // With the listener switched off, a further set-up adds no call, so the count stays where it
  // was.
  kwCameraSetup(c);
  EXPECT_EQ(calls.velocities.size(), std::size(steps));
}

TEST_F(Cameras, ACameraUnderAMovingObjectFollowsItAfterTheFlush) {
  Node* carrier = object("carrier");
  Node* c = kwCameraNew();
  kwNodeAddChild(carrier, c);
  kwCameraSetTranslate(c, 0, 5, 0);
  // Under a parent, a setter only marks the camera and queues it; the matrix is rebuilt when the
  // list is flushed.
  EXPECT_TRUE(cam(c)->camera_flags & KW_CAM_CHANGED);
  EXPECT_TRUE(c->flags & KW_ON_UPDATE_LIST);
  translate(carrier, 100, 0, 0);
  kwListFlushUpdates();
  EXPECT_FALSE(cam(c)->camera_flags & KW_CAM_CHANGED);
  expectVec(cam(c)->matrix.t, 0, 5, 0);  // rebuilt from the angles by the update
  kwCameraSetup(c);
  expectVec(cam(c)->world_translate, 100, 5, 0);

  // Only the carrier moves here and no camera setter is called, so the new x of 200 has to come
  // through the parent.
  translate(carrier, 200, 0, 0);
  kwListFlushUpdates();
  kwCameraSetup(c);
  expectVec(cam(c)->world_translate, 200, 5, 0);
}

TEST_F(Cameras, ARootCameraIsNotQueuedButItsChildrensCachedMatricesGoStale) {
  Node* c = kwCameraNew();
  Node* cockpit = object("cockpit");
  kwNodeAddChild(c, cockpit);
  translate(cockpit, 0, 0, -1);
  kwListFlushUpdates();
  Vec3 p;
  // Reading the position once fills the cached matrix. Without this read, the check after the move
  // could pass with a cache that was never marked stale.
  kwNodeGetWorldPosition(cockpit, &p);
  expectVec(p, 0, 0, -1);

  kwCameraSetTranslate(c, 50, 0, 0);
  EXPECT_FALSE(c->flags & KW_ON_UPDATE_LIST);
  EXPECT_FALSE(cam(c)->camera_flags & KW_CAM_CHANGED);
  kwNodeGetWorldPosition(cockpit, &p);
  // The cockpit sits at (0, 0, -1) below the camera, so moving the camera to x = 50 gives (50, 0,
  // -1), with no flush in between.
  expectVec(p, 50, 0, -1);
}

TEST_F(Cameras, WorldAndWindowMustBeNodesOfTheirClasses) {
  Node* c = kwCameraNew();
  Node* w = world("w");
  Node* win = kwWindowNew();
  Node* disp = kwDisplayNew();
  EXPECT_EQ(kwCameraCheckView(c), KW_NULL);  // neither set yet

  EXPECT_EQ(kwCameraSetWorld(c, win), KW_WRONG_CLASS);
  EXPECT_EQ(kwCameraSetWorld(c, nullptr), KW_NULL);
  EXPECT_EQ(kwCameraSetWorld(c, w), KW_OK);
  EXPECT_EQ(kwCameraGetWorld(c), w);
  EXPECT_EQ(kwCameraCheckView(c), KW_NULL);  // no window yet

  EXPECT_EQ(kwCameraSetWindow(c, disp), KW_WRONG_CLASS);
  EXPECT_EQ(kwCameraSetWindow(c, w), KW_WRONG_CLASS);
  EXPECT_EQ(kwCameraSetWindow(c, nullptr), KW_NULL);
  // The refused calls have left the field alone, so the window is still null.
  EXPECT_EQ(cam(c)->window, nullptr);
  EXPECT_EQ(kwCameraSetWindow(c, win), KW_OK);
  EXPECT_EQ(kwCameraCheckView(c), KW_OK);

  // A record that is not there is refused, not read.
  cam(c)->window = disp;
  // The window is put in behind the setter's back, so the view check has to test the class again
  // and cannot rely on the setter having done so.
  EXPECT_EQ(kwCameraCheckView(c), KW_WRONG_CLASS);
  cam(c)->window = win;
  Node* bare = named("bare");
  bare->class_type = KW_CLASS_WORLD;  // a world without its record
  cam(c)->world = bare;
  EXPECT_EQ(kwCameraCheckView(c), KW_NULL);
  // The hand-made state is undone before the fixture's teardown runs.
  bare->class_type = KW_CLASS_NODE;
  cam(c)->world = w;
}

TEST_F(Cameras, CameraOperationsRefuseOtherClassesAndNullNodes) {
  Node* win = kwWindowNew();
  float f;
  const uint8_t zones[4] = {1, 2, 0, 0};
  EXPECT_EQ(kwCameraSetTranslate(win, 1, 2, 3), KW_WRONG_CLASS);
  EXPECT_EQ(kwCameraGetRotate(win, &f, &f, &f), KW_WRONG_CLASS);
  EXPECT_EQ(kwCameraSetZone(win, zones), KW_WRONG_CLASS);
  EXPECT_EQ(kwCameraSetup(win), KW_WRONG_CLASS);
  EXPECT_EQ(kwCameraCheckView(win), KW_WRONG_CLASS);
  // This getter returns a node and has no room for an error code, so a wrong class shows as null.
  EXPECT_EQ(kwCameraGetWorld(win), nullptr);
  EXPECT_EQ(kwCameraSetup(nullptr), KW_NULL);
  EXPECT_EQ(kwCameraSetZoom(nullptr, 1, 1), KW_NULL);
  EXPECT_EQ(kwCameraCheckView(nullptr), KW_NULL);
}

}  // namespace
