// The vehicles' set-up over the demo world and the first theatre's vehicle
// files: the demo jet becomes the player's aircraft where the world put it,
// with its cockpit nodes, its gear found and down, and the carrier's
// landing direction; the demo mission's whole set-up, with its sounds,
// animations, soils and placements, as a log kept beside the tests; and the
// camera views of it, drawn as recorded (every eighth pixel of every eighth
// row of 640 x 480; KELVO_VIEW_DUMP=prefix writes each whole frame's pixels),
// and the HUD's projection after the window camera's picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "game/ai/Ai.h"
#include "game/ai/RouteGraph.h"
#include "game/app/GameLinks.h"
#include "game/demo/DemoWorld.h"
#include "game/demo/demo_player.h"
#include "game/demo/demo_screen.h"
#include "game/flight/VehicleParts.h"
#include "game/mission/Mission.h"
#include "game/mission/MissionCalls.h"
#include "game/vehicles/CameraViews.h"
#include "game/vehicles/PlayerSetup.h"
#include "game/mission/PlayerEvents.h"
#include "game/vehicles/VehicleMove.h"
#include "game/flight/VehicleParts.h"
#include "game/vehicles/Vehicles.h"
#include "game/weapons/Weapons.h"
#include "game/world/WeaponShared.h"
#include "platform/plat_ddraw.h"
#include "qWeapon/qWeapon.h"
#include "qClass/kwCamera.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwQuery.h"
#include "qEffect/qEffAnim.h"
#include "qEffect/qEffect.h"
#include "qModel/kModMaterial.h"
#include "qModel/kModView.h"
#include "qReader/qRdr.h"
#include "qSound/qSound.h"
#include "qUtil/qUtlTimer.h"
#include "test_golden.h"

namespace {

class DemoSetupTest : public DemoPlayerTest {
 protected:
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

  // The view's picture as 5-6-5 pixels, row by row.
  std::vector<uint16_t> pixels() {
    const QVidBuffer* b = qVidGetBuffer(QVID_BUFFER_RENDER);
    PlatDDLocked m = platDDSurfaceMemory(b->surface);
    std::vector<uint16_t> out;
    for (int y = 0; y < DemoScreen::kHeight; ++y)
      out.insert(out.end(), m.pixels + y * (m.pitch / 2), m.pixels + y * (m.pitch / 2) + DemoScreen::kWidth);
    return out;
  }

};

TEST_F(DemoSetupTest, TheDemoJetIsThePlayersOnTheDeckWithItsGearDown) {
  SetUpJetOnDeck();
  ASSERT_NE(g_player_vehicle, nullptr);
  EXPECT_EQ(g_player_vehicle->node_name, "pilotjet_00");
  EXPECT_EQ(g_player_vehicle->type_name, "pilotjet");
  EXPECT_NEAR(g_player_vehicle->position.x, 1495, 1e-3f);
  EXPECT_NEAR(g_player_vehicle->position.y, 12.22f, 1e-3f);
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
  SetUpJetOnDeck();
  ASSERT_NE(g_player_vehicle, nullptr);
  const std::string first = frame(VIEW_CHASE, "chase");
  EXPECT_EQ(frame(VIEW_CHASE, "chase"), first);
  goldenExpect(std::string(KELVO_GOLDEN_DIR) + "/view_chase_sw.txt", first);
}

// Seen from the chase camera, the jet's body (the pixels that change when it
// is hidden) is an aircraft's: its wings several times wider than the body
// between them, and twin fins standing apart above it. A box with wings, or
// no body at all, fails.
TEST_F(DemoSetupTest, TheChaseViewShowsTheJetsWingsAndTwinFins) {
  LoadCameraParams();
  SetUpJetOnDeck();
  ASSERT_NE(g_player_vehicle, nullptr);
  frame(VIEW_CHASE, "chase");
  const std::vector<uint16_t> with = pixels();
  kwNodeSetActive(g_setup.player_healthy, 0);
  frame(VIEW_CHASE, "chase");
  const std::vector<uint16_t> without = pixels();
  kwNodeSetActive(g_setup.player_healthy, 1);
  const int w = DemoScreen::kWidth, h = DemoScreen::kHeight;
  int top = h, bottom = -1, span = 0, span_row = -1;
  std::vector<int> runs(static_cast<size_t>(h)), widths(static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) {
    int left = w, right = -1;
    bool in = false;
    for (int x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y * w + x);
      const bool body = with[i] != without[i];
      if (body && !in) ++runs[static_cast<size_t>(y)];
      in = body;
      if (body) left = std::min(left, x), right = std::max(right, x);
    }
    if (right < 0) continue;
    top = std::min(top, y), bottom = y;
    widths[static_cast<size_t>(y)] = right - left + 1;
    if (right - left + 1 > span) span = right - left + 1, span_row = y;
  }
  ASSERT_GE(bottom - top, 40) << "the jet's body hardly shows";
  // The fins: the upper half above the widest row, two separate narrow runs.
  int fin_rows = 0, fin_width = 0;
  for (int y = top; y < top + (span_row - top) / 2; ++y)
    if (runs[static_cast<size_t>(y)] >= 2) ++fin_rows, fin_width = std::max(fin_width, widths[static_cast<size_t>(y)]);
  EXPECT_GE(fin_rows, (span_row - top) / 3) << "no twin fins above the wing";
  EXPECT_GE(span, 3 * fin_width) << "the wings are not much wider than the body and its fins";
  EXPECT_GT(span, w / 4);
}

TEST_F(DemoSetupTest, TheCockpitViewFromTheJetOnTheDeckDrawsAsRecorded) {
  LoadCameraParams();
  SetUpJetOnDeck();
  ASSERT_NE(g_player_vehicle, nullptr);
  goldenExpect(std::string(KELVO_GOLDEN_DIR) + "/view_cockpit_sw.txt", frame(VIEW_COCKPIT, "cockpit"));
}

// The HUD places its marks through the view drawn last: after the window
// camera's picture (another camera, in a quarter of the window) a point
// ahead of the main camera still lands in the middle of the screen.
TEST_F(DemoSetupTest, AfterTheWindowCamerasPictureTheHudProjectsThroughTheMainCamera) {
  LoadCameraParams();
  SetUpJetOnDeck();
  ASSERT_NE(g_player_vehicle, nullptr);
  SetViewType(VIEW_CHASE);
  ResetViewCamera(g_player_vehicle);
  qutl_frame_time = 1.0f / 30;
  for (int i = 0; i < 10; ++i) UpdateViewedVehicleCamera(g_player_vehicle);
  Node* window_camera = kwListFindNode(KW_LIST_CAMERAS, "camera2");
  ASSERT_NE(window_camera, nullptr);
  kwCameraSetTranslate(window_camera, 0, 300, 0);
  kwCameraSetRotate(window_camera, -1.2f, 2.0f, 0);
  g_window_camera.camera = window_camera;
  g_window_camera.window = demo_.window;
  g_window_camera.mode = WINDOW_MARKER;
  kwListRunFrame();
  g_window_camera.shown = true;  // as a marker's view would leave it
  DrawViewEffects(1);
  Vec3 at, ahead;
  Angles a;
  kwCameraGetTranslate(demo_.camera, &at.x, &at.y, &at.z);
  kwCameraGetRotate(demo_.camera, &a.x, &a.y, &a.z);
  qMthForwardVector(&a, &ahead);
  const Vec3 point = {at.x + ahead.x * 100, at.y + ahead.y * 100, at.z + ahead.z * 100};
  Vec3 screen;
  EXPECT_EQ(kModProjectToEdges(&point, &screen), 0);
  EXPECT_NEAR(screen.x, DemoScreen::kWidth / 2, 2);
  EXPECT_NEAR(screen.y, DemoScreen::kHeight / 2, 2);
  g_window_camera = WindowCamera{};
}

// The gun ray leaves the jet's own body out: with the demo's cannon on its
// gun station (its reach from the weapons file), pointed down it meets the
// deck ahead, pointed up it meets nothing.
TEST_F(DemoSetupTest, TheGunRayMeetsTheDeckAheadAndNotTheJetItself) {
  SetUpJetOnDeck();
  ASSERT_NE(g_player_vehicle, nullptr);
  CVehicle* jet = g_player_vehicle;
  qWepInit();
  LoadWeapons(demo_.world, "weapons.qrd", 0);
  WeaponDef* cannon = qWepFind("wep_01");
  ASSERT_NE(cannon, nullptr);
  jet->current_gun = 0;
  jet->loadout[0] = 0;
  jet->weapon_slots[0].weapon = cannon;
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
  jet->weapon_slots[0].weapon = nullptr;
  qWepUnload();
}

// The soils of the surfaces within a unit of a point, by name, as the
// ground probe meets them ("none" without one).
std::string soilUnder(Node* world, float x, float y, float z) {
  KWHitList hits{};
  if (kwDISegment(world, &hits, x, y + 1, z, x, y - 1, z) != 0 || hits.count <= 0) return "none";
  std::string soils;
  for (int i = 0; i < hits.count && i < KW_MAX_HITS; ++i) {
    const char* name = kModGetSoilName(hits.hits[i].polygon_attr);
    soils += (i ? " " : "") + std::string(name ? name : "?");
  }
  return soils;
}

TEST_F(DemoSetupTest, TheDemoMissionsSetUpFindsEveryHandleAsRecorded) {
  // As the mission loads it: its world script's soils, its sound sets, its
  // effects and animations, the placements.
  ASSERT_EQ(qSndInit(nullptr), 1);
  ASSERT_EQ(qSndLoadConfig(nullptr, "sounds.qrd"), 1);
  ASSERT_EQ(qSndLoadSet("COMMON"), 1);
  ASSERT_EQ(qSndLoadSet("C1M1"), 1);
  ASSERT_NO_FATAL_FAILURE(LoadDemoAnimations());
  ASSERT_EQ(qRdrOpenArchive("qbd\\c1\\m01\\qrdr.qbd", 1), 1);
  LoadMissionRecords(1, 101);
  PlayerSetupOptions options;
  options.mission_id = 101;
  options.placements = &MissionPlacements();
  options.find_net = FindRouteNet;
  PlayerSetupWith(demo_.world, demo_.camera, options);
  ASSERT_NE(g_player_vehicle, nullptr);

  const SetupHandles& h = g_setup;
  std::ostringstream log;
  auto line = [&](const char* name, const void* handle) { log << name << (handle ? " found\n" : " MISSING\n"); };
  auto soil = [&](const char* name, int index) { log << "soil " << name << (index >= 0 ? " found\n" : " MISSING\n"); };
  line("camera2", h.camera2);
  line("cloud_floor", h.cloud_floor);
  line("sun", h.sun);
  line("bam_healthy", h.bam_healthy);
  line("zone1_camera", h.zone1_camera);
  line("zone2_camera", h.zone2_camera);
  soil("airstrip", h.soil_airstrip);
  soil("carrier", h.soil_carrier);
  soil("bridge", h.soil_bridge);
  soil("opensesame", h.soil_opensesame);
  soil("death", h.soil_death);
  soil("arrester", h.soil_arrester);
  soil("fury_airstrip", h.soil_fury_airstrip);
  line("acarrier_01", h.carrier);
  line("acarrier_01/healthy", h.carrier_healthy);
  line("acarrier_01/landing_vector1", h.landing_vector1);
  line("acarrier_01/landing_vector1b", h.landing_vector1b);
  line("open_pilotjetexhaust", g_exhaust.open_anim);
  line("close_pilotjetexhaust", g_exhaust.close_anim);
  line("carrier_launch", h.carrier_launch);
  line("carrier_land", h.carrier_land);
  line("takefury", h.takefury);
  line("pilotjetmidair_start", h.midair_start);
  line("flare.flt", h.flare);
  line("chaf.flt", h.chaff);
  line("snd_chaff", h.chaff_sound);
  line("pilotjet_00", h.player_node);
  line("pilotjet_00/healthy", h.player_healthy);
  line("pilotjet_00/cockpit1", h.cockpit1);
  line("pilotjet_00/cockpit2", h.cockpit2);
  line("pilotjet_00/g372", h.g372);
  line("pilotjet_00/cockpit_camera", h.cockpit_camera);
  line("rlauncher", h.rlauncher);
  line("mdbs", h.mdbs);
  line("runway_launch_sg", h.runway_launch);
  line("carrier_launch_sg", h.carrier_launch_sound);
  line("sg_gear_warning", h.gear_warning);
  line("snd_stall_warning", h.stall_warning);
  const char* const wingman[12] = {"greeting",   "clean_clear", "kill",     "congrats",  "kilo_mike_alpha", "winchester",
                                   "unable",     "response",    "disengage", "punchingout", "shortrange",    "longrange"};
  for (int i = 0; i < 12; ++i) line(("sg_wingman_" + std::string(wingman[i])).c_str(), h.wingman[i]);
  line("snd_group_rogue_warning", h.rogue_warning);
  line("snd_ostrevin_is_rogue", h.is_rogue);
  line("sg_wandering", h.wandering);
  char text[160];
  std::snprintf(text, sizeof text, "cockpit eye %.2f %.2f %.2f\nlanding direction %.4f %.4f %.4f\n", h.cockpit_eye.x,
                h.cockpit_eye.y, h.cockpit_eye.z, h.landing_direction.x, h.landing_direction.y, h.landing_direction.z);
  log << text;
  int with_events = 0;
  for (Animation* a = qEffAnimNextWithCallback(nullptr); a; a = qEffAnimNextWithCallback(a))
    with_events += a->callback == OnPlayerAnimEvent;
  log << "control mode " << g_control_mode << "\nanimations with the game events " << with_events << "\n";
  for (CVehicle* v = g_vehicle_list.first; v; v = v->next) {
    std::snprintf(text, sizeof text, "vehicle %s type %s state %d net %d at %.2f %.2f %.2f%s%s\n", v->node_name.c_str(),
                  v->type_name.c_str(), v->state, v->route_net, v->position.x, v->position.y, v->position.z,
                  v->shadow_node ? " shadow" : "", v == g_player_vehicle ? " player" : "");
    log << text;
  }
  const VehicleParts& parts = g_player_vehicle->parts;
  int found = 0;
  for (Node* part : parts.gear) found += part != nullptr;
  for (Node* part : parts.flaps) found += part != nullptr;
  for (Node* part : parts.heat_shimmers) found += part != nullptr;
  for (Node* part : g_player_vehicle->control_surface_nodes) found += part != nullptr;
  for (Node* part : g_player_vehicle->contrail_nodes) found += part != nullptr;
  for (const Pylon& pylon : g_player_vehicle->pylons)
    for (Node* part : pylon.pylon_nodes) found += part != nullptr;
  log << "player parts " << found << (parts.flames ? " flames" : "") << (g_player_vehicle->firepoint_node ? " firepoint" : "")
      << (g_player_vehicle->left_missile_node ? " lmissile" : "") << (g_player_vehicle->right_missile_node ? " rmissile" : "")
      << "\n";
  // What the wheels stand on, and the two strips the ground contact tells apart.
  log << "soil of the deck beside the jet " << soilUnder(demo_.world, 1507, 12.5f, 40) << "\n";
  log << "soil under the arrester " << soilUnder(demo_.world, 1497, 12.5f, 70) << "\n";
  log << "soil under the runway " << soilUnder(demo_.world, -1500, 0.5f, 0) << "\n";
  goldenExpect(std::string(KELVO_GOLDEN_DIR) + "/demo_setup_log.txt", log.str());
  FreeMissionRecords(1);
}

// The mission's set-up hands the game options to the weapons: unlimited
// ammunition A and B, unlimited countermeasures, and the second ground-target
// switch, which removes the ground defences.
TEST_F(DemoSetupTest, TheMissionsSetUpFillsTheWeaponOptionsFromTheGameOptions) {
  GameOptions& g = g_mission.game_setup;
  const GameOptions saved = g;
  g.unlimited_ammo_a = 1, g.unlimited_ammo_b = 0, g.unlimited_countermeasures = 1, g.ground_target_b = 1;
  kMissionCalls.PlayerSetup(demo_.world, demo_.camera);
  EXPECT_TRUE(g_weapon_options.unlimited_gun_ammo);
  EXPECT_FALSE(g_weapon_options.unlimited_missiles);
  EXPECT_TRUE(g_weapon_options.unlimited_countermeasures);
  EXPECT_TRUE(g_weapon_options.no_ground_defences);
  g.unlimited_countermeasures = 0, g.ground_target_b = 0;
  kMissionCalls.PlayerSetup(demo_.world, demo_.camera);
  EXPECT_FALSE(g_weapon_options.unlimited_countermeasures);
  EXPECT_FALSE(g_weapon_options.no_ground_defences);
  g = saved;
  g_weapon_options = {};
}

}  // namespace
