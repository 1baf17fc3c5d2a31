// The demo world with the first theatre's vehicle files, and the demo jet
// set up as the player's aircraft on the carrier's deck.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/demo/DemoWorld.h"
#include "game/demo/demo_screen.h"
#include "game/flight/Flight.h"
#include "game/flight/VehicleParts.h"
#include "game/game_links.h"
#include "game/vehicles/CameraViews.h"
#include "game/vehicles/PlayerControls.h"
#include "game/vehicles/PlayerSetup.h"
#include "game/mission/VehicleDriver.h"
#include "game/vehicles/VehicleMove.h"
#include "game/vehicles/Vehicles.h"
#include "game/world/World.h"
#include "platform/plat_dinput.h"
#include "qClass/kwNode.h"
#include "qEffect/qEffAnim.h"
#include "qEffect/qEffect.h"
#include "qInput/qInput.h"
#include "qModel/kModMaterial.h"
#include "qReader/qRdr.h"
#include "qSound/qSound.h"
#include "qTwoD/CTwoDEffectLayer.h"

class DemoPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(screen_.Open("demo set-up", driver_));
    qRdrShutdown();
    qRdrInit("");
    ASSERT_EQ(qRdrOpenArchive("qbd\\qrdr.qbd", 1), 1);
    ASSERT_EQ(qRdrOpenArchive("qbd\\c1\\qrdr.qbd", 1), 1);
    qEffInit();
    ASSERT_EQ(DemoWorldBuild(&demo_), 0);
    kModLoadSoils("soils.qrd");  // as the mission's world script loads them
  }
  void TearDown() override {
    FreeVehicles();
    qEffAnimFreeAll();
    qSndShutdown();
    kModResetSoils();
    g_player_vehicle = g_current_vehicle = g_viewed_vehicle = nullptr;
    g_setup = {};
    g_view = ViewState{};
    g_camera_params = CameraParams{};
    kwNodeArrayShutdown();
    qEffShutdown();
    qRdrShutdown();
    screen_.Close();
  }

  // The set-up with the demo jet on the deck; the player's aircraft or null.
  CVehicle* SetUpJetOnDeck() {
    CCEVeh jet;
    jet.name = "pilotjet_00";
    jet.position = {1495, 12.22f, 40};
    jet.yaw = 10;
    const std::vector<CCEVeh> records = {jet};
    PlayerSetupOptions options;
    options.mission_id = 101;
    options.placements = &records;
    // Voice ids as the voice table gives them, each its own.
    options.vehicles.new_voice_id = [] {
      static int next = 1;
      return next++;
    };
    PlayerSetupWith(demo_.world, demo_.camera, options);
    return g_player_vehicle;
  }

  // The demo effects over the world and the demo animations loaded.
  void LoadDemoAnimations() {
    ASSERT_EQ(qEffLoadEffects(demo_.world, demo_.camera, "effects.qrd"), 0);
    qEffSetWorld(demo_.world);
    ASSERT_EQ(qEffAnimSetFile(KELVO_DATA_DIR "/anim/demo.qbd"), 0);
    ASSERT_EQ(qEffAnimLoadAll(nullptr), 0);
  }

  // One frame of the main 3D view as the in-game frame draws it on either
  // path: the viewed vehicle's camera, then the view with its effects into
  // the render buffer; its pixels, row after row. On the software path the
  // effect layer covers `effect_area` when given (as a page's preview does),
  // else the whole view.
  static std::vector<uint16_t> ViewFrame(CVehicle* viewed, const QVidRect* effect_area = nullptr) {
    qutl_frame_time = 1.0f / 30;
    UpdateViewedVehicleCamera(viewed);
    qVidClearRender(nullptr);
    std::vector<uint16_t> pixels;
    const QVidRect view{0, 0, qVidGetRenderWidth(), qVidGetRenderHeight()};
    if (qVidHardwareMode) DrawViewEffects(0);
    if (qVidLockRender() != 0) {
      ADD_FAILURE() << "render buffer not locked";
      return pixels;
    }
    if (!qVidHardwareMode) {
      qRndrSetTarget(qVidGetRenderPixels(), &view, 16, qVidGetRenderPitch());
      qTwoDSetEffectTarget(qVidGetRenderPixels(), view.right, view.bottom, qVidGetRenderPitch());
      qTwoDSetEffectRect(0, effect_area ? effect_area : &view);
      DrawViewEffects(0);
      qTwoDSetEffectRect(0, nullptr);
    }
    for (int y = 0; y < view.bottom; ++y)
      for (int x = 0; x < view.right; ++x) pixels.push_back(qVidGetRenderPixels()[y * (qVidGetRenderPitch() / 2) + x]);
    qVidUnlockRender();
    return pixels;
  }

  // The screen's path, set before SetUp: 0 software, 1 Direct3D.
  int driver_ = 0;
  DemoScreen screen_;
  DemoWorld demo_;
};

// The same with the input module open on the default command table, its
// keys pressed by script.
class DemoFlightTest : public DemoPlayerTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DemoPlayerTest::SetUp());
    platDIScriptReset();
    qInCreateCommandMap(600);
    BuildDefaultCommands();
    ASSERT_GE(qInInit(screen_.Window(), nullptr), 0);
  }
  void TearDown() override {
    qInShutdown();
    qInDestroyCommandMap();
    DemoPlayerTest::TearDown();
  }
  // One thirtieth of a second: the keys read, the controls, the flight
  // model, the gear and the fire keys.
  static void FlyFrame(CVehicle* jet) {
    qutl_frame_time = g_vehicle_dt = 1.0f / 30;
    qInKbdPoll(0);
    PlayerControls(jet);
    FlyJet(jet);
    UpdateGear(jet);
    PlayerWeaponInput();
    g_vehicle_clock += 1.0f / 30;
  }
};
