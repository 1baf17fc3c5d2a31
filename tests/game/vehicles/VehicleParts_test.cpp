// The moving parts and the loops of a vehicle on a real scene and the sound
// module's memory device: the gear's travel, key and sound, the loops near
// and far from the player, the afterburner and the contrails; and the
// shadow over a flat ground.
#include <cmath>

#include "engine/qSound/sound_fixture.h"
#include "game/flight/FlightModel.h"
#include "game/flight/VehicleParts.h"
#include "game/vehicles/Vehicles.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwTransform.h"
#include "qUtil/qUtlTimer.h"
#include "flat_ground.h"

namespace {

// Runs the gear, flap, engine sound, afterburner, contrail and shadow updates on hand-built
// vehicles and reads the results back from scene nodes, voices and vehicle fields. The jet fixture
// brings up sound first, then the node array, then a sound set and a fixed frame time. Its jets
// get their named part nodes before the Find calls run and join the global vehicle list, which the
// teardown empties while nodes and sound are still up. The shadow tests use a separate flat scene
// and a vehicle held by the fixture, which stays off that list. The global player vehicle decides
// whether a jet is treated as the player's or another's.
Node* child(Node* parent, const char* name) {
  Node* n = kwObject3DNew();
  kwNodeSetDescription(n, name);
  if (parent) kwObject3DAddChild(parent, n);
  return n;
}

// Tests this node's own flag and does not look at its parents.
bool active(Node* n) { return (n->flags & KW_ACTIVE) != 0; }

Vec3 rotation(Node* n) {
  Vec3 r{};
  kwObject3DGetRotate(n, &r.x, &r.y, &r.z);
  return r;
}

class VehiclePartsTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    qListPoolInit(64);
    kwSetSaveEnable(0);
    kwSetNodeArraySize(4096);
    ASSERT_EQ(kwNodeArrayInit(), 0);
    writeLoose("a.wav", wave());
    // All four sounds share one wave file. Only the engine and wind entries are LOOPED with a
    // frequency range, as the pitch of the engine loop is what the fuel test measures.
    start("V { { snd_engine \"a.wav\" LOOPED FREQUENCY RANGE { 20 400 } }"
          " { snd_wind \"a.wav\" LOOPED FREQUENCY RANGE { 20 400 } }"
          " { snd_landing_gear \"a.wav\" } { snd_flaps \"a.wav\" } }");
    ASSERT_EQ(qSndLoadSet("V"), 1);
    // At 0.1 s a frame one UpdateGear call moves the gear by 0.025, so the whole travel takes 40
    // calls. The loops of 45 leave room for rounding and show that the position stops at its end.
    qutl_frame_time = 0.1f;
  }
  // The loop ends only because DestroyVehicle takes each vehicle off the list. It has to run
  // before the node array and the sound module go down, since the jets hold nodes and voices. The
  // player pointer is cleared so that it does not outlive the vehicle it named.
  void TearDown() override {
    while (g_vehicle_list.first) DestroyVehicle(g_vehicle_list.first);
    g_player_vehicle = nullptr;
    g_exhaust = ExhaustState{};
    kwNodeArrayShutdown();
    SoundTest::TearDown();
  }

  // A jet with the gear and flap sets of the demo model, gear up.
  CVehicle* jet() {
    // A test does not delete its jet: the vehicle goes on the global list at the end of this
    // method, and DestroyVehicle ends it, either in the test or in TearDown.
    auto* v = new CVehicle;
    InitVehicle(v);
    v->mode = MODE_JET;
    v->active = true;
    v->state = VEHICLE_AI;
    v->node = child(nullptr, "jet");
    Node* on = child(v->node, "lg_on");
    child(v->node, "lg_off");
    for (const char* name : {"ldoor_01", "ldoor_02", "rdoor_01", "rdoor_02", "cdoor_01", "cdoor_02", "cdoor_03", "cgear"})
      child(on, name);
    // The second leg part hangs under the first, so it is carried along when the first one turns.
    child(child(on, "lgear_01"), "lgear_02");
    child(child(on, "rgear_01"), "rgear_02");
    Node* flaps = child(v->node, "flaps_on");
    child(flaps, "lflaps");
    child(flaps, "rflaps");
    child(v->node, "flaps_off");
    child(v->node, "flames");
    // The nodes above have to exist by now, since these calls fill v->parts from the tree under
    // v->node.
    FindGearNodes(v);
    FindFlapNodes(v);
    FindAfterburnerNodes(v);
    // False starts the jet with its gear up and lg_on inactive, which the gear test checks before
    // its first key.
    ResetGearAndFlaps(v, false);
    SetVehicleSound(v, 0, "snd_engine");
    SetVehicleSound(v, 1, "snd_wind");
    v->sound_volume_scale = 0.9f;
    v->fuel = 100;
    VehicleListAppend(v);
    return v;
  }

  // Counts the voices that report playing, over all vehicles together. A null name counts every
  // sound, so the loop tests compare counts before and after instead of expecting a fixed number.
  static int playing(const char* name) {
    int n = 0;
    _qSndForEachVoice([&](QSndSound* s, QSndVoice* voice) {
      if ((!name || std::strcmp(s->name, name) == 0) && qSndIsPlaying(voice) == 1) ++n;
    });
    return n;
  }
};

TEST_F(VehiclePartsTest, TheGearComesDownOnceWithOneSoundAndIgnoresTheKeyMidTravel) {
  CVehicle* v = jet();
  ASSERT_NE(v->parts.gear[GEAR_RGEAR_02], nullptr);
  EXPECT_FALSE(active(v->parts.gear_on));
  ToggleGear(v);
  ASSERT_TRUE(v->gear_down);
  UpdateGear(v);
  EXPECT_TRUE(active(v->parts.gear_on));
  EXPECT_FALSE(active(v->parts.gear_off));
  EXPECT_EQ(playing("snd_landing_gear"), 0);  // 0.025: short of an eighth
  ToggleGear(v);
  EXPECT_TRUE(v->gear_down);  // moving: the key does nothing
  // With the step before, these make twenty: 20 x 0.025 = 0.5. The gear reaches an eighth of its
  // travel around the fifth step, and a count of 1 here and at the end shows that crossing it
  // plays the sound a single time.
  for (int i = 0; i < 19; ++i) UpdateGear(v);
  EXPECT_NEAR(v->gear_position, 0.5f, 1e-5f);
  EXPECT_EQ(playing("snd_landing_gear"), 1);
  Vec3 door = rotation(v->parts.gear[GEAR_CDOOR_03]);
  EXPECT_NEAR(door.z, 1.57f, 1e-5f);
  // The expected angle treats the first leg part as turning between positions 0.125 and 1. At 0.5
  // it has covered 0.375 of 0.875, and 1.1428572 is 1 / 0.875, so the angle is about 0.673 of the
  // full 1.57.
  EXPECT_NEAR(rotation(v->parts.gear[GEAR_LGEAR_01]).x, 1.57f * 0.375f * 1.1428572f, 1e-5f);
  // The second leg part has not begun to turn at half travel; its full 1.047 is checked at the
  // end.
  EXPECT_NEAR(rotation(v->parts.gear[GEAR_LGEAR_02]).z, 0, 1e-6f);
  for (int i = 0; i < 45; ++i) UpdateGear(v);
  EXPECT_EQ(v->gear_position, 1.0f);
  EXPECT_EQ(playing("snd_landing_gear"), 1);
  EXPECT_NEAR(rotation(v->parts.gear[GEAR_LGEAR_02]).z, 1.047f, 1e-5f);
  // The right leg mirrors the left, hence the opposite sign.
  EXPECT_NEAR(rotation(v->parts.gear[GEAR_RGEAR_02]).z, -1.047f, 1e-5f);
  EXPECT_NEAR(rotation(v->parts.gear[GEAR_CGEAR]).x, -0.96f, 1e-5f);

  // Raising: its sound at once, then the sets swap back at the end.
  v->gear_warned = true;
  ToggleGear(v);
  EXPECT_FALSE(v->gear_warned);
  // The count is 2 because the voice from the lowering still reports playing.
  EXPECT_EQ(playing("snd_landing_gear"), 2);
  for (int i = 0; i < 45; ++i) UpdateGear(v);
  EXPECT_EQ(v->gear_position, 0.0f);
  EXPECT_FALSE(active(v->parts.gear_on));
  EXPECT_TRUE(active(v->parts.gear_off));
}

TEST_F(VehiclePartsTest, FlapsMoveOnlyWithAnIntactAirframe) {
  CVehicle* v = jet();
  v->airframe_condition = 0;
  // The key is pressed once, while the airframe is at 0. UpdateFlaps then leaves the position
  // alone but the request is kept, so restoring the condition to 1 lets the same press finish the
  // travel.
  ToggleFlaps(v);
  UpdateFlaps(v);
  EXPECT_EQ(v->flap_position, 0.0f);
  v->airframe_condition = 1;
  for (int i = 0; i < 45; ++i) UpdateFlaps(v);
  EXPECT_EQ(v->flap_position, 1.0f);
  EXPECT_NEAR(rotation(v->parts.flaps[FLAP_L]).x, 0.5f, 1e-6f);
  EXPECT_EQ(playing("snd_flaps"), 1);
}

// The flight model's frame moves the parts itself: the gear and flaps
// travel, the flaps only with an intact airframe.
TEST_F(VehiclePartsTest, TheFlightModelsFrameMovesTheGearAndTheFlaps) {
  CVehicle* v = jet();
  v->position = {0, 300, 0};
  v->velocity = {0, 0, -60};
  v->matrix.t = v->position;
  g_vehicle_dt = 0.1f;
  ToggleGear(v);
  ToggleFlaps(v);
  v->airframe_condition = 0;
  for (int i = 0; i < 10; ++i) FlyJet(v);
  // Ten frames of 0.1 s at a quarter of the travel per second give 0.25. The damaged airframe
  // holds back the flaps but not the gear.
  EXPECT_NEAR(v->gear_position, 10 * 0.25f * 0.1f, 1e-4f);
  EXPECT_EQ(v->flap_position, 0.0f);
  v->airframe_condition = 1;
  for (int i = 0; i < 10; ++i) FlyJet(v);
  EXPECT_GT(v->flap_position, 0.0f);
  EXPECT_TRUE(active(v->parts.gear_on));
  // The step is a global, so it is put back for the tests that follow.
  g_vehicle_dt = 0;
}

TEST_F(VehiclePartsTest, AJetBeyondAHundredUnitsIsSilentAndRestartsBothLoopsWhenBack) {
  CVehicle* player = jet();
  g_player_vehicle = player;
  CVehicle* v = jet();
  v->position = {99, 0, 0};
  UpdateEngineSound(v);
  ASSERT_NE(v->voices[0], nullptr);
  ASSERT_NE(v->voices[1], nullptr);
  const int loops = playing(nullptr);
  v->position = {0, 0, 101};
  UpdateEngineSound(v);
  EXPECT_EQ(v->voices[0], nullptr);
  EXPECT_EQ(v->voices[1], nullptr);
  EXPECT_EQ(playing(nullptr), loops - 2);
  // The distance is measured in a straight line: 60 and 60 give about 84.9, inside the range,
  // although the two add up to 120.
  v->position = {0, 60, 60};
  UpdateEngineSound(v);
  EXPECT_NE(v->voices[0], nullptr);
  EXPECT_NE(v->voices[1], nullptr);
  EXPECT_EQ(playing(nullptr), loops);
}

TEST_F(VehiclePartsTest, ThePlayersEngineDropsToItsIdleNoteWithoutFuel) {
  CVehicle* v = jet();
  g_player_vehicle = v;
  uint32_t idle = 0, full = 0, dry = 0;
  v->throttle_command = -1;
  UpdateEngineSound(v);
  ASSERT_NE(v->voices[0], nullptr);
  platDSBufferGetFrequency(v->voices[0]->buffer, &idle);
  const int32_t idle_volume = bufferVolume(v->voices[0]);
  v->throttle_command = 1;
  UpdateEngineSound(v);
  platDSBufferGetFrequency(v->voices[0]->buffer, &full);
  // The command stays at full and only the fuel changes, so the drop to the idle frequency and
  // volume comes from the empty tank alone.
  v->fuel = 0;
  UpdateEngineSound(v);
  platDSBufferGetFrequency(v->voices[0]->buffer, &dry);
  EXPECT_GT(full, idle);
  EXPECT_EQ(dry, idle);
  EXPECT_EQ(bufferVolume(v->voices[0]), idle_volume);
}

TEST_F(VehiclePartsTest, AThousandSpawnsAndFreesLeaveTheVoicesAsTheyWere) {
  CVehicle* player = jet();
  g_player_vehicle = player;
  const int before = playing(nullptr);
  // Each jet builds 20 nodes, so a thousand of them need 20000 against an array sized for 4096.
  // The loop therefore leans on DestroyVehicle giving back nodes as well as voices. At 10 units
  // from the player every jet is near enough to start its loops.
  for (int i = 0; i < 1000; ++i) {
    CVehicle* v = jet();
    v->position = {10, 0, 0};
    UpdateEngineSound(v);
    ASSERT_NE(v->voices[0], nullptr) << i;
    DestroyVehicle(v);
  }
  EXPECT_EQ(playing(nullptr), before);
}

TEST_F(VehiclePartsTest, OtherAircraftShowTheirFlamesAboveHalfThrottle) {
  CVehicle* v = jet();
  Node* flames = v->parts.flames;
  // No player vehicle is set, so v counts as another aircraft. Exactly one half is still too
  // little: the bound itself shows no flames.
  v->throttle = 0.5f;
  UpdateAfterburner(v);
  EXPECT_FALSE(active(flames));
  v->throttle = 0.7f;
  UpdateAfterburner(v);
  EXPECT_TRUE(active(flames));
  float opacity = 0, sx, sy, sz;
  kwObject3DGetOpacity(flames, &opacity);
  EXPECT_NEAR(opacity, 0.5f, 1e-5f);
  kwObject3DGetScale(flames, &sx, &sy, &sz);
  // The length of 0.2 equals the throttle's excess over one half, 0.7 - 0.5.
  EXPECT_NEAR(sz, 0.2f, 1e-5f);
}

TEST_F(VehiclePartsTest, ThePlayersExhaustOpensAboveFullThrottleAndClosesBelow) {
  CVehicle* v = jet();
  g_player_vehicle = v;
  v->throttle = 1.5f;
  UpdateAfterburner(v);  // no animations: each move ends at once
  EXPECT_EQ(g_exhaust.state, EXHAUST_OPEN);
  EXPECT_TRUE(active(v->parts.flames));
  // A throttle of exactly 1 already closes the exhaust; it has to be above full to stay open.
  v->throttle = 1;
  UpdateAfterburner(v);
  EXPECT_EQ(g_exhaust.state, EXHAUST_CLOSED);
  EXPECT_FALSE(active(v->parts.flames));
}

// The label also becomes part of the test's name, so it must be unique and use only letters,
// digits and underscores.
struct ContrailCase {
  const char* label;
  Vec3 velocity;
  bool shown;
};
void PrintTo(const ContrailCase& c, std::ostream* os) { *os << c.label; }

class ContrailTest : public VehiclePartsTest, public ::testing::WithParamInterface<ContrailCase> {};

// Each hidden case fails for its own reason. Slow is about 21.8 degrees off, 4 down for 10 ahead,
// so only its speed stops it. Straight is fast but has no angle. Nine degrees at about 200 units a
// second leaves 4.5 after halving, which is too little, while twenty degrees at about 106 is
// enough.
TEST_P(ContrailTest, ContrailsNeedSpeedAndAnAngleOfAttack) {
  CVehicle* v = jet();
  v->contrail_nodes[0] = child(v->node, "lcontrail0");
  kwObject3DTranslate(v->contrail_nodes[0], -5, 0, 0);
  v->forward = {0, 0, -1};
  qMthMatrixFromAngles(&v->matrix, 0, 0, 0);
  v->velocity = GetParam().velocity;
  UpdateContrails(v);
  EXPECT_EQ(active(v->contrail_nodes[0]), GetParam().shown);
}

// Half of the flight direction's angle counts: 20 degrees off gives 10.
INSTANTIATE_TEST_SUITE_P(Cases, ContrailTest,
                         ::testing::Values(ContrailCase{"slow", {0, -4, -10}, false},
                                           ContrailCase{"straight", {0, 0, -200}, false},
                                           ContrailCase{"nine_degrees_off", {0, -0.158f * 200, -200}, false},
                                           ContrailCase{"twenty_degrees_off", {0, -0.364f * 100, -100}, true}),
                         [](const auto& info) { return std::string(info.param.label); });

struct ShadowCase {
  const char* label;
  float height;    // of the vehicle above the ground
  bool shown;
  float opacity;   // 1: opaque, the node's opacity off
};
void PrintTo(const ShadowCase& c, std::ostream* os) { *os << c.label; }

class ShadowTest : public FlatGroundScene, public ::testing::WithParamInterface<ShadowCase> {
 protected:
  // The globals point at the scene's world and at v_, so they are cleared before the base class
  // takes the nodes down.
  void TearDown() override {
    g_vehicle_world = nullptr;
    g_player_vehicle = nullptr;
    FlatGroundScene::TearDown();
  }
  // A jet over ground at height 5, its shadow a part of its node.
  CVehicle* over(float height) {
    ground(5);
    v_.mode = MODE_JET;
    v_.node = child(nullptr, "jet");
    kwNodeAddChild(world, v_.node);
    v_.shadow_node = child(v_.node, "pilotjetshadow");
    v_.healthy_node = child(v_.node, "healthy");
    kwObject3DTranslate(v_.node, 10, 5 + height, 20);
    // The vehicle's own position and matrix repeat the node's translation, so a query that starts
    // from either begins at the same place.
    v_.position = {10, 5 + height, 20};
    qMthMatrixFromAngles(&v_.matrix, 0, 0, 0);
    v_.matrix.t = v_.position;
    g_vehicle_world = world;
    return &v_;
  }
  // A node whose opacity flag is off reads as 1, whatever value its field still holds. The node
  // must be an Object3D, as its class data is cast without a check.
  static float opacity(Node* n) {
    const auto* o = static_cast<const Object3D*>(n->class_data);
    return (o->object_flags & KW_OBJ_OPACITY_ON) ? o->opacity : 1.0f;
  }
  CVehicle v_{};
};

TEST_P(ShadowTest, TheShadowFadesFromTwentyToAHundredUnitsUpAndIsGoneAbove) {
  const ShadowCase& c = GetParam();
  CVehicle* v = over(c.height);
  // A second frame starts from where the first left the shadow: on the ground.
  for (int frame = 0; frame < 2; ++frame) {
    UpdateShadow(v);
    EXPECT_EQ(active(v->shadow_node), c.shown) << frame;
    if (!c.shown) continue;
    // The fade is linear over the 80 units from 20 to 100: at 60 up it is 40 / 80 = 0.5, and at 99
    // up 1 / 80 = 0.0125.
    EXPECT_NEAR(opacity(v->shadow_node), c.opacity, 1e-5f) << frame;
    Vec3 at{};
    kwObject3DGetTranslate(v->shadow_node, &at.x, &at.y, &at.z);
    // The shadow's translation is relative to the jet. With the ground at 5 and the jet at 25, the
    // ground lies at -20.
    EXPECT_NEAR(at.y, -c.height, 1e-3f) << frame;  // laid on the ground
  }
}

// The heights sit on both sides of each bound: 20 is still opaque, 99 still shows and 100 is
// already hidden.
INSTANTIATE_TEST_SUITE_P(Heights, ShadowTest,
                         ::testing::Values(ShadowCase{"on_the_ground", 0.2f, true, 1},
                                           ShadowCase{"twenty_up", 20, true, 1},
                                           ShadowCase{"sixty_up", 60, true, 0.5f},
                                           ShadowCase{"ninety_nine_up", 99, true, 0.0125f},
                                           ShadowCase{"a_hundred_up", 100, false, 0},
                                           ShadowCase{"a_hundred_and_twenty_up", 120, false, 0}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ShadowTest, ThePlayersShadowGoesWithItsHealthyPartAndTheHeightIsTheWorlds) {
  CVehicle* v = over(10);
  g_player_vehicle = v;
  UpdateShadow(v);
  EXPECT_TRUE(active(v->shadow_node));
  kwNodeSetActive(v->healthy_node, 0);
  UpdateShadow(v);
  EXPECT_FALSE(active(v->shadow_node));
  // Over a ground 120 units up the vehicle is 10 above it but 130 high.
  g_player_vehicle = nullptr;
  // This adds a second ground and leaves the one at 5 in place.
  ground(125);
  kwObject3DTranslate(v->node, 10, 135, 20);
  UpdateShadow(v);
  EXPECT_FALSE(active(v->shadow_node));
}

}  // namespace
