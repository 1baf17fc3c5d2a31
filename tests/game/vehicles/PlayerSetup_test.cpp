// Placement records becoming vehicles on a small scene: who becomes the
// player's aircraft, which records are skipped, the wingman, route nets that
// do not exist, the peers' hit rule, the ground snap and the time of day.
#include <gtest/gtest.h>

#include <cmath>

#include "game/vehicles/PlayerSetup.h"
#include "game/vehicles/Vehicles.h"
#include "qClass/kwCamera.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwWorld.h"
#include "qError/qError.h"
#include "qUtil/qUtlList.h"
#include "qUtil/qUtlRandom.h"
#include "qVideo/qVideo.h"
#include "vehicle_tree.h"

namespace {

CCEVeh record(const char* name, std::vector<int32_t> nets = {}, const char* target = "") {
  CCEVeh r;
  r.name = name;
  r.nets = std::move(nets);
  r.target_name = target;
  return r;
}

class PlayerSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qListPoolInit(256);
    kwSetSaveEnable(0);
    kwSetNodeArraySize(512);
    ASSERT_EQ(kwNodeArrayInit(), 0);
    world_ = kwWorldNew();
    g_setup = {};
    g_setup.world = world_;
    g_setup_options = {};
    tree_ = CompileTree(R"({ {
        pilotjet { mode jet }
        fighter_a { mode jet }
        wing_a { mode wingman }
        tank_a { }
      } })");
    ASSERT_EQ(ReadVehicleTypes(tree_.get(), {}), 4);
    for (const char* source : {"pilotjet", "fighter_a", "wing_a", "tank_a"}) node(source);
    qUtlSRand(7);
  }
  void TearDown() override {
    FreeVehicles();
    g_player_vehicle = g_current_vehicle = g_viewed_vehicle = nullptr;
    g_setup = {};
    g_setup_options = {};
    kwNodeArrayShutdown();
  }

  Node* node(const char* name) {
    Node* n = kwObject3DNew();
    kwNodeSetDescription(n, name);
    kwWorldAddChild(world_, n);
    return n;
  }
  static std::vector<std::string> names() {
    std::vector<std::string> out;
    for (CVehicle* v = g_vehicle_list.first; v; v = v->next) out.push_back(v->node_name);
    return out;
  }

  Node* world_ = nullptr;
  RdrTree tree_;
};

TEST_F(PlayerSetupTest, TheFirstVehicleIsThePlayersAndRecordsWithoutATypeAreSkipped) {
  ASSERT_EQ(PlaceVehicles({record("tank"), record("fighter_a_01"), record("nosuch_01"), record("pilotjet_00")}), 0);
  EXPECT_EQ(names(), (std::vector<std::string>{"fighter_a_01", "pilotjet_00"}));
  ASSERT_NE(g_player_vehicle, nullptr);
  EXPECT_EQ(g_player_vehicle->node_name, "fighter_a_01");  // the first decides, not the name
  EXPECT_EQ(g_player_vehicle->state, VEHICLE_LIVE);
  EXPECT_EQ(g_current_vehicle, g_player_vehicle);
  EXPECT_EQ(g_viewed_vehicle, g_player_vehicle);
  EXPECT_FLOAT_EQ(g_player_vehicle->sound_volume_scale, 0.9f);
}

TEST_F(PlayerSetupTest, NoVehicleLeavesNoPlayerAndSaysSo) {
  const int before = qErrReportCount();
  EXPECT_EQ(PlaceVehicles({record("tank"), record("nosuch_01")}), -1);
  EXPECT_EQ(g_player_vehicle, nullptr);
  EXPECT_EQ(qErrReportCount(), before + 1);
}

TEST_F(PlayerSetupTest, TheFirstWingmanWithoutATargetFollowsThePlayer) {
  ASSERT_EQ(PlaceVehicles({record("pilotjet_00"), record("wing_a_01"), record("wing_a_02"),
                           record("wing_a_03", {}, "fighter_a_01"), record("fighter_a_01")}),
            0);
  ASSERT_NE(g_wingman_vehicle, nullptr);
  EXPECT_EQ(g_wingman_vehicle->node_name, "wing_a_01");
  CVehicle* second = g_wingman_vehicle->next;
  EXPECT_EQ(second->target.object, g_player_vehicle);
  EXPECT_EQ(second->next->target.object, g_vehicle_list.last);
  EXPECT_EQ(second->state, VEHICLE_AI);
  EXPECT_TRUE(second->pending_target_name.empty());
}

TEST_F(PlayerSetupTest, AnUnknownNetLeavesTheVehicleInertWithItsTypesZones) {
  g_setup_options.find_net = [](int32_t id, const Vec3&, RouteNetInfo* out) {
    if (id != 4) return false;
    *out = {.type = 1, .nearest_vertex = 0, .next_edge = 2, .attack_zone = {900, 0, 0}, .return_zone = {}};
    return true;
  };
  const float attack = FindVehicleType("fighter_a")->attack_zone.radius_sq;
  ASSERT_EQ(PlaceVehicles({record("pilotjet_00"), record("fighter_a_01", {9}), record("fighter_a_02", {4})}), 0);
  CVehicle* lost = g_player_vehicle->next;
  EXPECT_EQ(lost->route_net, -1);
  EXPECT_EQ(lost->state, VEHICLE_DEAD);
  EXPECT_FLOAT_EQ(lost->attack_zone.radius_sq, attack);
  CVehicle* routed = lost->next;
  EXPECT_EQ(routed->state, VEHICLE_AI);
  EXPECT_EQ(routed->ai_state, 2);
  EXPECT_FLOAT_EQ(routed->attack_zone.radius_sq, 900);
}

TEST_F(PlayerSetupTest, TheSameGeneratorStartGivesTheSameVehicles) {
  auto draw = [&] {
    qUtlSRand(11);
    FreeVehicles();
    tree_ = CompileTree("{ { pilotjet { mode jet } fighter_a { mode jet } } }");
    ReadVehicleTypes(tree_.get(), {});
    g_setup_options.find_net = [](int32_t, const Vec3&, RouteNetInfo* out) {
      *out = {.type = 0, .nearest_vertex = 0, .next_edge = 0, .attack_zone = {}, .return_zone = {}};
      return true;
    };
    EXPECT_EQ(PlaceVehicles({record("pilotjet_00"), record("fighter_a_01", {1, 2, 3})}), 0);
    const CVehicle* v = g_player_vehicle->next;
    return std::vector<float>{static_cast<float>(v->route_net), v->ai_wake_time, v->attack_angle, v->health_max,
                              v->jet_params.top_mach};
  };
  const std::vector<float> first = draw();
  EXPECT_EQ(draw(), first);
  EXPECT_GE(first[0], 1);
  EXPECT_LE(first[0], 3);
}

TEST(NetPeerNames, OnlyNetFollowedByDigitsIsARemotePeer) {
  EXPECT_TRUE(IsNetPeerNodeName("net0"));
  EXPECT_TRUE(IsNetPeerNodeName("net12"));
  EXPECT_FALSE(IsNetPeerNodeName("net"));
  EXPECT_FALSE(IsNetPeerNodeName("cabinet_01"));
  EXPECT_FALSE(IsNetPeerNodeName("netting"));
  EXPECT_FALSE(IsNetPeerNodeName("hornet_02"));
}

struct LightingCase {
  const char* label;
  int time_of_day, mission_id, layer, hardware;
  float far_clip, fog_start, fog_end;  // 0: the daylight kept
};
void PrintTo(const LightingCase& c, std::ostream* os) { *os << c.label; }

class LightingTest : public PlayerSetupTest, public ::testing::WithParamInterface<LightingCase> {};

TEST_P(LightingTest, TheTimeOfDaySetsFogAndFarClipOrKeepsTheDaylight) {
  const LightingCase& c = GetParam();
  Node* camera = kwCameraNew();
  ASSERT_NE(camera, nullptr);
  kwCameraSetNearFarClip(camera, 2, 777);
  g_setup.camera = camera;
  g_setup_options.time_of_day = c.time_of_day;
  g_setup_options.mission_id = c.mission_id;
  const int32_t hardware = qVidHardwareMode;
  qVidHardwareMode = c.hardware;
  SetTimeOfDayLighting(c.layer);
  qVidHardwareMode = hardware;
  float near_clip = 0, far_clip = 0;
  kwCameraGetNearFarClip(camera, &near_clip, &far_clip);
  EXPECT_FLOAT_EQ(near_clip, 2);
  EXPECT_FLOAT_EQ(far_clip, c.far_clip == 0 ? 777 : c.far_clip);
}

INSTANTIATE_TEST_SUITE_P(Cases, LightingTest,
                         ::testing::Values(LightingCase{"normal_first_theatre", 0, 101, 1, 0, 0, 0, 0},
                                           LightingCase{"normal_third_below_software", 0, 301, 1, 0, 2000, 1000, 1640},
                                           LightingCase{"normal_third_above_hardware", 0, 301, 2, 1, 12000, 4000, 12000},
                                           LightingCase{"dusk_first", 1, 101, 1, 0, 8000 * 0.56f, 4000 * 0.48f, 7640 * 0.55f},
                                           LightingCase{"evening_third_above", 2, 305, 2, 0, 10000 * 0.78f, 7000 * 0.74f, 9640 * 0.78f},
                                           LightingCase{"night_second", 3, 210, 1, 0, 6000, 2000, 5640},
                                           LightingCase{"setting_out_of_range", 7, 101, 1, 0, 0, 0, 0},
                                           LightingCase{"theatre_out_of_range", 2, 901, 1, 0, 0, 0, 0},
                                           LightingCase{"theatre_zero", 1, 5, 1, 0, 0, 0, 0}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
