// The vehicles' set-up over the demo world and the first theatre's vehicle
// files: the demo jet becomes the player's aircraft where the world put it,
// with its cockpit nodes, its gear found and down, and the carrier's
// landing direction; and the camera views of it, drawn as recorded (every
// eighth pixel of every eighth row of 640 x 480; KELVO_VIEW_DUMP=prefix
// writes each whole frame's pixels).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/demo/DemoWorld.h"
#include "game/demo/demo_screen.h"
#include "game/vehicles/CameraViews.h"
#include "game/vehicles/PlayerSetup.h"
#include "game/vehicles/VehicleDriver.h"
#include "game/vehicles/Vehicles.h"
#include "platform/plat_ddraw.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qEffect/qEffect.h"
#include "qReader/qRdr.h"
#include "qUtil/qUtlTimer.h"

namespace {

class DemoSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(screen_.Open("demo set-up", 0));
    qRdrShutdown();
    qRdrInit("");
    ASSERT_EQ(qRdrOpenArchive("qbd\\qrdr.qbd", 1), 1);
    ASSERT_EQ(qRdrOpenArchive("qbd\\c1\\qrdr.qbd", 1), 1);
    qEffInit();
    ASSERT_EQ(DemoWorldBuild(&demo_), 0);
  }
  void TearDown() override {
    FreeVehicles();
    g_player_vehicle = g_current_vehicle = g_viewed_vehicle = nullptr;
    g_setup = {};
    g_view = ViewState{};
    g_camera_params = CameraParams{};
    kwNodeArrayShutdown();
    qEffShutdown();
    qRdrShutdown();
    screen_.Close();
  }

  // The demo mission's jet on the deck as the player's aircraft.
  void placeJet() {
    CCEVeh jet;
    jet.name = "pilotjet_00";
    jet.position = {1495, 12, 40};
    jet.yaw = 10;
    records_ = {jet};
    PlayerSetupOptions options;
    options.mission_id = 101;
    options.placements = &records_;
    PlayerSetupWith(demo_.world, demo_.camera, options);
  }

  // A few frames of the view settled on the resting jet, then drawn.
  std::string frame(int view, const char* name) {
    SetViewType(view);
    ResetViewCamera(g_player_vehicle);
    qutl_frame_time = 1.0f / 30;
    for (int i = 0; i < 10; ++i) UpdateViewedVehicleCamera(g_player_vehicle);
    kwListRunFrame();
    DemoWorldDraw(demo_);
    const QVidBuffer* b = qVidGetBuffer(QVID_BUFFER_RENDER);
    PlatDDLocked m = platDDSurfaceMemory(b->surface);
    if (const char* dump = std::getenv("KELVO_VIEW_DUMP")) {
      if (FILE* f = std::fopen((std::string(dump) + name).c_str(), "wb")) {
        for (int y = 0; y < DemoScreen::kHeight; ++y) std::fwrite(m.pixels + y * (m.pitch / 2), 2, DemoScreen::kWidth, f);
        std::fclose(f);
      }
    }
    return DemoScreen::Dump(8);
  }

  DemoScreen screen_;
  DemoWorld demo_;
  std::vector<CCEVeh> records_;
};

TEST_F(DemoSetupTest, TheDemoJetIsThePlayersOnTheDeckWithItsGearDown) {
  placeJet();
  ASSERT_NE(g_player_vehicle, nullptr);
  EXPECT_EQ(g_player_vehicle->node_name, "pilotjet_00");
  EXPECT_EQ(g_player_vehicle->type_name, "pilotjet");
  EXPECT_NEAR(g_player_vehicle->position.x, 1495, 1e-3f);
  EXPECT_NEAR(g_player_vehicle->position.y, 12, 1e-3f);
  EXPECT_NE(g_setup.player_healthy, nullptr);
  EXPECT_NE(g_setup.cockpit1, nullptr);
  EXPECT_NE(g_setup.cockpit2, nullptr);
  EXPECT_NE(g_setup.g372, nullptr);
  EXPECT_NEAR(g_setup.cockpit_eye.z, -3.5f, 1e-5f);
  EXPECT_NE(g_setup.carrier, nullptr);
  EXPECT_EQ(g_player_vehicle->healthy_node, g_setup.player_healthy);

  const VehicleParts& parts = g_player_vehicle->parts;
  ASSERT_NE(parts.gear_on, nullptr);
  ASSERT_NE(parts.gear_off, nullptr);
  for (Node* part : parts.gear) EXPECT_NE(part, nullptr);
  EXPECT_TRUE(g_player_vehicle->gear_down);
  EXPECT_EQ(g_player_vehicle->gear_position, 1.0f);
  EXPECT_TRUE(parts.gear_on->flags & KW_ACTIVE);
  float pitch = 0, heading = 0, roll = 0;
  kwObject3DGetRotate(parts.gear[GEAR_LGEAR_01], &pitch, &heading, &roll);
  EXPECT_NEAR(pitch, 1.57f, 1e-5f);
}

// The chase distances of "camparam.qrd" keep the camera a few jet lengths
// behind the demo jet, outside its body.
TEST_F(DemoSetupTest, TheChaseViewOfTheJetOnTheDeckDrawsAsRecorded) {
  LoadCameraParams();
  placeJet();
  ASSERT_NE(g_player_vehicle, nullptr);
  const std::string first = frame(VIEW_CHASE, "chase");
  EXPECT_EQ(frame(VIEW_CHASE, "chase"), first);
  goldenExpect(std::string(KELVO_GOLDEN_DIR) + "/view_chase_sw.txt", first);
}

TEST_F(DemoSetupTest, TheCockpitViewFromTheJetOnTheDeckDrawsAsRecorded) {
  LoadCameraParams();
  placeJet();
  ASSERT_NE(g_player_vehicle, nullptr);
  goldenExpect(std::string(KELVO_GOLDEN_DIR) + "/view_cockpit_sw.txt", frame(VIEW_COCKPIT, "cockpit"));
}

// The gun ray leaves the jet's own body out: pointed down it meets the deck
// ahead, pointed up it meets nothing.
TEST_F(DemoSetupTest, TheGunRayMeetsTheDeckAheadAndNotTheJetItself) {
  placeJet();
  ASSERT_NE(g_player_vehicle, nullptr);
  CVehicle* jet = g_player_vehicle;
  static char weapon_stand_in[8];
  jet->current_slot_index = 0;
  jet->weapon_slots[0].weapon = reinterpret_cast<WeaponDef*>(weapon_stand_in);
  vehicle_driver_calls.WeaponBallistics = [](const WeaponDef*, float* velocity, float* range) {
    *velocity = 100;
    *range = 400;
    return true;
  };
  const Vec3 at = jet->position;
  for (float pitch : {-0.3f, 0.3f}) {
    qMthMatrixFromAngles(&jet->matrix, pitch, jet->angles.y, 0);
    jet->matrix.t = at;
    UpdateGunAimPoint();
    if (pitch < 0) {
      ASSERT_EQ(g_aim_hit, 1);
      EXPECT_GT(qMthDistance(&g_aim_point, &at), 1.0f);
      EXPECT_LT(g_aim_point.y, at.y);
    } else {
      EXPECT_EQ(g_aim_hit, 0);
    }
  }
  vehicle_driver_calls = kVehicleDriverCalls;
}

}  // namespace
