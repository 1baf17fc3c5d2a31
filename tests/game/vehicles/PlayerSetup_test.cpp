// Placement records becoming vehicles on a small scene: who becomes the
// player's aircraft, which records are skipped, the wingman, route nets that
// do not exist, the peers' hit rule, the ground snap and the time of day;
// the gun mounts' rest transforms and the tracks' own models; the switch to
// the second aircraft and a vehicle turned on the player.
#include <gtest/gtest.h>

#include <cmath>

#include "game/vehicles/PlayerSetup.h"
#include "game/vehicles/Vehicles.h"
#include "qClass/kwCamera.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwWorld.h"
#include "qEffect/qEffAnim.h"
#include "qError/qError.h"
#include "qModel/kModel.h"
#include "qUtil/qUtlList.h"
#include "qUtil/qUtlRandom.h"
#include "qVideo/qVideo.h"
#include "flat_ground.h"
#include "vehicle_tree.h"

namespace {

// Fills only the fields the placement tests vary. Position and the rest keep CCEVeh's own
// defaults, so a test that cares where a vehicle stands sets the position on the returned record.
CCEVeh record(const char* name, std::vector<int32_t> nets = {}, const char* target = "") {
  CCEVeh r;
  r.name = name;
  r.nets = std::move(nets);
  r.target_name = target;
  return r;
}

// Gives each test a world, six vehicle types and one scene node for four of them. mmcp and fury
// get no node here, so the tests that need scene parts for them build their own under the names
// those tests rely on.
class PlayerSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world_ = OpenSetupScene();
    tree_ = CompileTree(R"({ {
        pilotjet { mode jet }
        fighter_a { mode jet }
        wing_a { mode wingman }
        tank_a { guns { { cannon } } }
        mmcp { }
        fury { mode jet }
      } })");
    ASSERT_EQ(ReadVehicleTypes(tree_.get(), {}), 6);
    // These nodes carry the bare type name. Several tests place records such as fighter_a_01
    // without ever adding a node of that name.
    for (const char* source : {"pilotjet", "fighter_a", "wing_a", "tank_a"}) node(source);
    // Placement draws random values, so a fixed seed makes each run start from the same sequence.
    qUtlSRand(7);
  }
  // Vehicles go first, while the nodes and models they refer to still exist. The globals outlive a
  // test, so the vehicle pointers and the options, including any find_net a test installed, are
  // cleared by hand.
  void TearDown() override {
    FreeVehicles();
    g_player_vehicle = g_current_vehicle = g_viewed_vehicle = nullptr;
    g_setup = {};
    g_setup_options = {};
    kwNodeArrayShutdown();
    kModShutdown();
  }

  // Without a parent the node hangs directly under the world; with one it becomes a part of that
  // object, which is how the tests build guns, pylons and tracks beneath a vehicle.
  Node* node(const char* name, Node* parent = nullptr) {
    Node* n = kwObject3DNew();
    kwNodeSetDescription(n, name);
    if (parent) kwObject3DAddChild(parent, n);
    else kwWorldAddChild(world_, n);
    return n;
  }
  // Walks the list from first to last, so a comparison with its result checks the order of the
  // vehicles as well as which ones exist.
  static std::vector<std::string> names() {
    std::vector<std::string> out;
    for (CVehicle* v = g_vehicle_list.first; v; v = v->next) out.push_back(v->node_name);
    return out;
  }

  Node* world_ = nullptr;
  // A member rather than a local of SetUp, so the compiled tree lasts until after TearDown has
  // freed the vehicles.
  RdrTree tree_;
};

// "tank" matches no type because the type is called tank_a, and nosuch has no type either. Both
// are passed over without failing the call, so the second record is the first to yield a vehicle.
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
  // The report counter runs on across tests, so only the difference from this starting value means
  // anything.
  const int before = qErrReportCount();
  EXPECT_EQ(PlaceVehicles({record("tank"), record("nosuch_01")}), -1);
  EXPECT_EQ(g_player_vehicle, nullptr);
  EXPECT_EQ(qErrReportCount(), before + 1);
}

// Three wingmen: the first two name no target, while the third names a fighter whose record comes
// after its own.
TEST_F(PlayerSetupTest, TheFirstWingmanWithoutATargetFollowsThePlayer) {
  ASSERT_EQ(PlaceVehicles({record("pilotjet_00"), record("wing_a_01"), record("wing_a_02"),
                           record("wing_a_03", {}, "fighter_a_01"), record("fighter_a_01")}),
            0);
  ASSERT_NE(g_wingman_vehicle, nullptr);
  EXPECT_EQ(g_wingman_vehicle->node_name, "wing_a_01");
  CVehicle* second = g_wingman_vehicle->next;
  EXPECT_EQ(second->target.object, g_player_vehicle);
  // This is wing_a_03, aimed at the last vehicle in the list. Its target did not exist when its
  // own record was reached, so a name can only be resolved once the later records are placed.
  EXPECT_EQ(second->next->target.object, g_vehicle_list.last);
  EXPECT_EQ(second->state, VEHICLE_AI);
  EXPECT_TRUE(second->pending_target_name.empty());
}

// Only net 4 exists here. The vehicle asking for net 9 ends with route_net -1 and inert, while the
// one on net 4 wakes as an AI vehicle and takes its attack zone from the net instead of from its
// type.
TEST_F(PlayerSetupTest, AnUnknownNetLeavesTheVehicleInertWithItsTypesZones) {
  g_setup_options.find_net = [](int32_t id, const Vec3&, RouteNetInfo* out) {
    if (id != 4) return false;
    *out = {.type = 1, .nearest_vertex = 0, .next_edge = 2, .attack_zone = {900, 0, 0}, .return_zone = {}};
    return true;
  };
  // Taken from the type before placement, as the value the vehicle without a net must still have
  // afterwards.
  const float attack = FindVehicleType("fighter_a")->attack_zone.radius_sq;
  ASSERT_EQ(PlaceVehicles({record("pilotjet_00"), record("fighter_a_01", {9}), record("fighter_a_02", {4})}), 0);
  CVehicle* lost = g_player_vehicle->next;
  EXPECT_EQ(lost->route_net, -1);
  EXPECT_EQ(lost->state, VEHICLE_DEAD);
  EXPECT_FLOAT_EQ(lost->attack_zone.radius_sq, attack);
  CVehicle* routed = lost->next;
  EXPECT_EQ(routed->state, VEHICLE_AI);
  // Net type 1 goes with ai_state 2 here; in the test of TurnOnPlayer below, type 2 goes with
  // ai_state 3.
  EXPECT_EQ(routed->ai_state, 2);
  // The zone holds a squared radius, so the net's 900 stands for 30 units and is taken over
  // without squaring it again.
  EXPECT_FLOAT_EQ(routed->attack_zone.radius_sq, 900);
}

TEST_F(PlayerSetupTest, TheSameGeneratorStartGivesTheSameVehicles) {
  // Each call reseeds and rebuilds everything, so both start from the same generator state. The
  // vehicles are freed before tree_ is replaced by a new tree.
  auto draw = [&] {
    qUtlSRand(11);
    FreeVehicles();
    tree_ = CompileTree("{ { pilotjet { mode jet } fighter_a { mode jet } } }");
    ReadVehicleTypes(tree_.get(), {});
    // Accepts every id, so which of the nets 1, 2 and 3 the fighter gets depends on the random
    // draw alone.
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
  // Vector equality compares the floats exactly. One extra or reordered draw during placement in
  // only one of the runs would show up here.
  EXPECT_EQ(draw(), first);
  // Which net is drawn is left open; it only has to be one of the three in the record.
  EXPECT_GE(first[0], 1);
  EXPECT_LE(first[0], 3);
}

// The name must begin with "net" and go on with digits. cabinet_01 and hornet_02 contain "net"
// further in, netting goes on with letters, and a bare "net" has no number.
TEST(NetPeerNames, OnlyNetFollowedByDigitsIsARemotePeer) {
  EXPECT_TRUE(IsNetPeerNodeName("net0"));
  EXPECT_TRUE(IsNetPeerNodeName("net12"));
  EXPECT_FALSE(IsNetPeerNodeName("net"));
  EXPECT_FALSE(IsNetPeerNodeName("cabinet_01"));
  EXPECT_FALSE(IsNetPeerNodeName("netting"));
  EXPECT_FALSE(IsNetPeerNodeName("hornet_02"));
}

// The hundreds of mission_id select the theatre: 305 is the third, 210 the second, and 5 gives
// zero, which is out of range. Layer 1 is below and 2 above; hardware 0 is software rendering.
struct LightingCase {
  const char* label;
  int time_of_day, mission_id, layer, hardware;
  float far_clip, fog_start, fog_end;  // 0: the daylight kept
};
// GoogleTest finds this overload by argument lookup and prints the label of a failing case instead
// of its raw bytes.
void PrintTo(const LightingCase& c, std::ostream* os) { *os << c.label; }

class LightingTest : public PlayerSetupTest, public ::testing::WithParamInterface<LightingCase> {};

TEST_P(LightingTest, TheTimeOfDaySetsFogAndFarClipOrKeepsTheDaylight) {
  const LightingCase& c = GetParam();
  Node* camera = kwCameraNew();
  ASSERT_NE(camera, nullptr);
  // 777 is none of the far clips the cases expect, so a kept value cannot be mistaken for one that
  // was set. The near clip of 2 has to survive in every case.
  kwCameraSetNearFarClip(camera, 2, 777);
  g_setup.camera = camera;
  g_setup_options.time_of_day = c.time_of_day;
  g_setup_options.mission_id = c.mission_id;
  // The mode is a global that TearDown does not restore, so it is put back right after the call,
  // before any expectation is checked.
  const int32_t hardware = qVidHardwareMode;
  qVidHardwareMode = c.hardware;
  SetTimeOfDayLighting(c.layer);
  qVidHardwareMode = hardware;
  float near_clip = 0, far_clip = 0;
  kwCameraGetNearFarClip(camera, &near_clip, &far_clip);
  EXPECT_FLOAT_EQ(near_clip, 2);
  // A far_clip of 0 in the case means the camera must still have 777. For dusk_first the expected
  // value is 8000 * 0.56 = 4480.
  EXPECT_FLOAT_EQ(far_clip, c.far_clip == 0 ? 777 : c.far_clip);
}

// Normal time keeps the daylight in the first theatre but not in the third, where layer and
// hardware also matter: 2000 below in software, 12000 above in hardware. The last three rows are
// an unknown time setting and theatres nine and zero, which must change nothing.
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

TEST_F(PlayerSetupTest, GunsRestInTheVehiclesFrameExceptOnMmcpVehiclesWhoseTracksGetTheirOwnModels) {
  // The tank's cannon part carries a turret and, 1 up, its gun.
  Node* tank = node("tank_a_01");
  Node* cannon = node("cannon", tank);
  kwObject3DTranslate(cannon, 2, 0, 0);
  // The turret has no offset of its own, so the gun's place in the tank's frame is the cannon's
  // (2, 0, 0) plus the gun's (0, 1, -3), which gives the (2, 1, -3) expected below.
  Node* gun = node("gun", node("turret", cannon));
  kwObject3DTranslate(gun, 0, 1, -3);
  Node* mmcp = node("mmcp_01");
  node("gun", node("turret", mmcp));
  // All four tracks start on this one model, so the checks at the end can tell whether each was
  // given its own.
  Model3D* shared = kModModel3DNew();
  for (const char* name : {"mmcp_track1", "mmcp_track2", "mmcp_track3", "mmcp_track4"})
    kwNodeSetGraphics(node(name, mmcp), shared);
  ASSERT_EQ(PlaceVehicles({record("pilotjet_00"), record("tank_a_01"), record("mmcp_01")}), 0);
  CVehicle* t = g_player_vehicle->next;
  ASSERT_EQ(t->gun_mount_count, 2);
  EXPECT_EQ(t->gun_mounts[0].gun_node, gun);
  EXPECT_EQ(t->gun_mounts[0].kind, 1);
  EXPECT_NEAR(t->gun_mounts[0].transform.t.x, 2, 1e-5f);
  EXPECT_NEAR(t->gun_mounts[0].transform.t.y, 1, 1e-5f);
  EXPECT_NEAR(t->gun_mounts[0].transform.t.z, -3, 1e-5f);
  CVehicle* m = t->next;
  EXPECT_EQ(m->gun_mounts[0].kind, 0);
  ASSERT_NE(m->gun_mounts[0].gun_node, nullptr);
  // Slots 2 to 5 are the four tracks. Each must have left the shared model, and the inner loop
  // compares it with the slots before it, so all six pairs are covered.
  for (int i = 2; i < 6; ++i) {
    ASSERT_NE(m->track_nodes[i], nullptr);
    EXPECT_NE(m->track_nodes[i]->graphics_data, shared) << i;
    for (int k = 2; k < i; ++k) EXPECT_NE(m->track_nodes[i]->graphics_data, m->track_nodes[k]->graphics_data);
  }
}

// Left stations 1 to 5 take indices 0 to 4 and right ones 5 to 9, so lpylon2 is index 1 and
// rpylon5 is index 9. Within a station the letter picks the slot: none is 0, b is 1 and c is 2,
// except at station 2, whose slot 0 is lettered a.
TEST_F(PlayerSetupTest, PylonsAreFoundByStationSideAndLetterWithStationTwoLetteredThroughout) {
  Node* jet = node("pilotjet_00");
  Node* l1 = node("lpylon1", jet);
  Node* l1b = node("lpylon1b", jet);
  node("lpylon2", jet);  // station 2's first node is "lpylon2a"
  Node* l2a = node("lpylon2a", jet);
  Node* r5c = node("rpylon5c", jet);
  ASSERT_EQ(PlaceVehicles({record("pilotjet_00")}), 0);
  const Pylon* p = g_player_vehicle->pylons;
  EXPECT_EQ(p[0].pylon_nodes[0], l1);
  EXPECT_EQ(p[0].pylon_nodes[1], l1b);
  EXPECT_EQ(p[0].pylon_nodes[2], nullptr);
  EXPECT_EQ(p[1].pylon_nodes[0], l2a);
  // rpylon5c lands in slot 2 although rpylon5 and rpylon5b do not exist: slots follow the letter
  // and are not closed up.
  EXPECT_EQ(p[9].pylon_nodes[2], r5c);
  EXPECT_EQ(p[5].pylon_nodes[0], nullptr);
}

TEST_F(PlayerSetupTest, TheSecondAircraftTakesThePlayersNodePlaceAndHuntersOnceAndItsModels) {
  Node* jet = node("pilotjet_00");
  CCEVeh player = record("pilotjet_00");
  // A place away from the origin, so that the new aircraft can be seen to have inherited it.
  player.position = {30, 12, 40};
  Node* healthy = node("healthy", jet);
  Model3D* fury_body = kModModel3DNew();
  Node* fury_model = node("fury_model");
  // The second aircraft's look comes from this separate model node. Its healthy part's graphics
  // must end up on the part of the same name under the player's node.
  kwNodeSetGraphics(node("healthy", fury_model), fury_body);
  ASSERT_EQ(PlaceVehicles({player, record("fighter_a_01", {}, "pilotjet_00")}), 0);
  CVehicle* hunter = g_player_vehicle->next;
  ASSERT_TRUE(SwitchPlayerPlane(true));
  CVehicle* fury = g_player_vehicle;
  EXPECT_EQ(fury->type_name, "fury");
  EXPECT_TRUE(fury->is_fury);
  EXPECT_EQ(fury->node, jet);
  EXPECT_NEAR(fury->position.x, 30, 1e-4f);
  EXPECT_NEAR(fury->position.y, 12, 1e-4f);
  // The hunter was aimed at the first aircraft. Its pointer must move to the new one, or it would
  // go on referring to a vehicle that has left the list.
  EXPECT_EQ(hunter->target.object, fury);
  EXPECT_EQ(healthy->graphics_data, fury_body);
  EXPECT_EQ(g_current_vehicle, fury);
  const int32_t id = fury->id;
  // A repeated switch reports success but does nothing. The id is compared because a newly made
  // vehicle could reuse the old address, and the count of 2 shows that the first aircraft was
  // replaced rather than kept beside the second.
  ASSERT_TRUE(SwitchPlayerPlane(true));
  EXPECT_EQ(g_player_vehicle->id, id);
  EXPECT_EQ(g_vehicle_list.count, 2);
}

// tank_a's type names no mode and its record no net, so the jet mode, net 1 and the target all
// come from TurnOnPlayer.
TEST_F(PlayerSetupTest, AVehicleTurnedOnThePlayerHuntsItOnNetOne) {
  g_setup_options.find_net = [](int32_t id, const Vec3&, RouteNetInfo* out) {
    if (id != 1) return false;
    *out = {.type = 2, .nearest_vertex = 3, .next_edge = 4, .attack_zone = {}, .return_zone = {}};
    return true;
  };
  ASSERT_EQ(PlaceVehicles({record("pilotjet_00"), record("tank_a_01")}), 0);
  CVehicle* v = g_player_vehicle->next;
  TurnOnPlayer(v);
  EXPECT_EQ(v->mode, MODE_JET);
  EXPECT_EQ(v->route_net, 1);
  EXPECT_EQ(v->state, VEHICLE_AI);
  EXPECT_EQ(v->ai_state, 3);
  // The route starts at the net's nearest vertex, 3, not at its next edge, 4.
  EXPECT_EQ(v->route_node, 3);
  EXPECT_EQ(v->target.object, g_player_vehicle);
  EXPECT_EQ(v->pending_target_name, "pilotjet_00");
  // Without a net 1 it keeps the id and stays inert.
  g_setup_options.find_net = nullptr;
  TurnOnPlayer(v);
  // Unlike placement, which turns an unknown net into -1, this path leaves the requested id in
  // place, so a route_net of 1 alone does not prove that the net exists.
  EXPECT_EQ(v->route_net, 1);
  EXPECT_EQ(v->state, VEHICLE_DEAD);
}

// Tanks and ships placed on the ground nearest their record's height within
// 500 units, plus their type's height above it; no ground keeps the height.
struct GroundSnapCase {
  const char* label;
  float record_y;
  // Heights of the flat grounds to build; an empty list means no ground at all.
  std::vector<float> grounds;
  float want_y;  // before the type's height
};
void PrintTo(const GroundSnapCase& c, std::ostream* os) { *os << c.label; }

class GroundSnapTest : public FlatGroundScene, public ::testing::WithParamInterface<GroundSnapCase> {
 protected:
  // The base scene has to be set up first, because it makes the world handed to g_setup here.
  void SetUp() override {
    FlatGroundScene::SetUp();
    qListPoolInit(256);
    g_setup = {};
    g_setup.world = world;
    g_setup_options = {};
    tree_ = CompileTree("{ { ship_a { mode ship mode_alt 1.5 } tank_a { } } }");
    ASSERT_EQ(ReadVehicleTypes(tree_.get(), {}), 2);
  }
  // Vehicles are freed before the base class takes down the world their nodes hang in.
  void TearDown() override {
    FreeVehicles();
    g_setup = {};
    FlatGroundScene::TearDown();
  }
  RdrTree tree_;
};

TEST_P(GroundSnapTest, AShipSitsOnTheGroundNearestItsRecordWithinFiveHundredUnits) {
  const GroundSnapCase& c = GetParam();
  for (float y : c.grounds) ground(y);
  Node* ship = kwObject3DNew();
  kwNodeSetDescription(ship, "ship_a_01");
  kwNodeAddChild(world, ship);
  CCEVeh r = record("ship_a_01");
  r.position = {100, c.record_y, -50};
  const CVehicle* type = FindVehicleType("ship_a");
  // Calls the single-record step directly, so no player is needed and only the placing of this one
  // ship is tested.
  CVehicle* v = CreateVehicleFromRecord(type, r);
  ASSERT_NE(v, nullptr);
  // A want_y equal to the record's height marks a case without a snap, where the type's height is
  // not added either. Otherwise it is: nearest_of_two expects 300 + 1.5 = 301.5.
  const float want = c.grounds.empty() || c.want_y == c.record_y ? c.record_y : c.want_y + type->mode_alt;
  EXPECT_NEAR(v->position.y, want, 1e-3f);
  EXPECT_NE(ship->flags & KW_INTERSECT_SURFACE, 0u);  // switched on again
}

// From 250 the grounds at 0 and 300 are 250 and 50 away, so the upper one wins; the search
// therefore looks up as well as down. From 600 the ground at 0 is past the 500 limit, while from
// 490 it is still reached.
INSTANTIATE_TEST_SUITE_P(Cases, GroundSnapTest,
                         ::testing::Values(GroundSnapCase{"sea_level_below", 40, {0}, 0},
                                           GroundSnapCase{"four_hundred_ninety_below", 490, {0}, 0},
                                           GroundSnapCase{"beyond_reach_keeps_height", 600, {0}, 600},
                                           GroundSnapCase{"nearest_of_two", 250, {0, 300}, 300},
                                           GroundSnapCase{"ground_above_within_reach", 100, {450}, 450},
                                           GroundSnapCase{"no_ground", 75, {}, 75}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
