// The enemy generators over a small base (a hangar with its path of three
// points) and two named nets, spawning the vehicles' own way from the types'
// models into a world: which entries the reader keeps, the door and group rules on
// a stepped clock, failed spawns, the healthy part and the finders; then the
// reinforcements' ring and the assassins on the seeded random generator.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <list>
#include <string>
#include <vector>

#include "game/game_links.h"
#include "game/ai/RouteGraph.h"
#include "game/ai/RouteRecords.h"
#include "game/mission/EnemySpawns.h"
#include "game/mission/Mission.h"
#include "game/vehicles/PlayerSetup.h"
#include "game/vehicles/VehicleMotion.h"
#include "game/vehicles/vehicle_tree.h"
#include "game/vehicles/VehicleTypes.h"
#include "game/vehicles/Vehicles.h"
#include "game/world/Vehicle.h"
#include "game/world/WeaponShared.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwList.h"
#include "qClass/kwWorld.h"
#include "qEffect/qEffAnim.h"
#include "qEffect/qEffect.h"
#include "qError/qError.h"
#include "qMath/qMath.h"
#include "qReader/qRdr.h"
#include "qUtil/qUtlList.h"
#include "qUtil/qUtlRandom.h"
#include "qUtil/qUtlTimer.h"
#include "test_files.h"
#include "tools/qanim/qanim_text.h"
#include "tools/qrd/qrd_text.h"

namespace {

// A vehicle as the spawn made it, read from the vehicle list right after.
struct EsSpawned {
  // The strings and numbers are copies and outlive the vehicle; the pointer is good only while the
  // vehicle list still holds it, so later lookups go by id.
  std::string type, name;
  int32_t net;
  Vec3 position;
  int32_t team, group;
  CVehicle* vehicle;
  int32_t id;
};

// A net of one edge, from the origin to (10, 0, 0).
std::unique_ptr<CCENet> lineNet() {
  // The caller owns the net. The parse is checked with EXPECT because ASSERT cannot be used in a
  // function that returns a value.
  auto net = std::make_unique<CCENet>();
  RdrTree tree = CompileTree("{ 0 { 0 1 } 10.0 0.0 0.0 0.0 0.0 0.0 0.0 { {0.0 0.0 0.0} {10.0 0.0 0.0} } { {0 1} } }");
  EXPECT_EQ(net->Parse(tree.get()), 1);
  return net;
}

// Tests feed entry text to the real reader, step the clock by hand and learn what was spawned by
// looking at the global vehicle list. Since generators, nets, types and the world are globals,
// SetUp builds them anew and TearDown empties them.
class EnemySpawnsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qListPoolInit(256);
    kwSetSaveEnable(0);
    kwSetNodeArraySize(128);
    ASSERT_EQ(kwNodeArrayInit(), 0);
    // The program's own links are put in, because tests call through them: generator_lost for a
    // lost vehicle, OpenGeneratorDoorAbove for the door.
    g_weapon_calls = ProgramLinks().weapon;
    g_motion_calls = ProgramLinks().motion;
    g_nets = {};
    // Entries name nets by text but vehicles carry the number, so "fighter patrol" is expected
    // below as net 1 and "south road" as net 2.
    g_nets.entries.push_back({1, "fighter patrol", lineNet()});
    g_nets.entries.push_back({2, "south road", lineNet()});
    // As the mission's set-up: a vehicle sent onto a net takes its route.
    ASSERT_EQ(BuildRouteGraphs(), 0);
    g_setup_options.find_net = FindRouteNet;
    // The world the spawns' nodes are built into, with the types' models.
    g_setup.world = kwWorldNew();
    kwNodeSetDescription(g_setup.world, "world1");
    // The assassin's type stays nameless until a test gives it its name.
    for (const auto& [index, name] : {std::pair{0, "assassin"}, {1, "tank_a"}, {2, "heli_a"}}) {
      // Type 0 is the assassin's jet, 1 the tank and 2 the helicopter. The model made for each
      // carries the type's node_name, such as "tank_a_model".
      CVehicle* type = GetVehicleType(index);
      if (index != 0) type->type_name = name;
      type->node_name = std::string(name) + "_model";
      type->mode = index == 2 ? MODE_HELI : index == 0 ? MODE_JET : MODE_TANK;
      MakeNode(type->node_name.c_str(), {0, 0, 0});
    }
    // Half a second is exact in binary, so summed frame times hit 24 and 28 without rounding and
    // can be compared for equality.
    qutl_frame_time = 0.5f;
    qutl_total_time = 0;
    // The path points below are offsets from this base: the last, at z -100, lies at -1100 - 100 =
    // -1200 in the world.
    base_ = MakeNode("hangar_01", {-1500, 0, -1100});
    healthy_ = MakeNode("healthy", {0, 0, 0}, base_);
    Node* path = MakeNode("ha_01_aipath", {0, 0, 0}, base_);
    MakeNode("ha_01_aip0", {0, 0, 0}, path);
    MakeNode("ha_01_aip1", {0, 0, -40}, path);
    MakeNode("ha_01_aip2", {0, 0, -100}, path);
  }
  void TearDown() override {
    FreeEnemyGenerators();
    CReinforcements::Free();
    // The player is a member of the fixture, not a spawned vehicle, so it must leave the list
    // before the loop destroys what remains there.
    VehicleListRemove(&player_);
    while (g_vehicle_list.first) DestroyVehicle(g_vehicle_list.first);
    g_player_vehicle = nullptr;
    g_weapon_calls = ProgramLinks().weapon;
    g_motion_calls = ProgramLinks().motion;
    FreeRouteGraphs();
    g_nets = {};
    g_setup_options = {};
    g_setup.world = nullptr;
    g_mission.game_setup.enemy_types.clear();
    FreeVehicleTypes();
    kwNodeArrayShutdown();
  }
  // The vehicles the list gained since the last look, recorded in order.
  void Watch() {
    // next_id_ marks how far the list has been recorded: after id 4 it is 5, and lower ids are
    // passed over. This relies on newer vehicles having higher ids and standing later in the list.
    for (CVehicle* v = g_vehicle_list.first; v; v = v->next) {
      if (v == &player_ || v->id < next_id_) continue;
      spawned_.push_back({v->type_name, v->node_name, v->route_net, v->position, v->team, v->group, v, v->id});
      next_id_ = v->id + 1;
    }
  }
  const std::vector<EsSpawned>& Spawned() {
    // Looking first makes the record current even when a test ran updates by itself. A reference
    // to an element holds only until another vehicle is recorded, as the vector may then move.
    Watch();
    return spawned_;
  }
  // The recorded vehicles the list no longer holds.
  std::vector<int32_t> Destroyed() {
    Watch();
    std::vector<int32_t> gone;
    for (const EsSpawned& s : spawned_) {
      bool held = false;
      // The comparison is by id, since the recorded pointer may be dangling by now and its address
      // may belong to a newer vehicle.
      for (CVehicle* v = g_vehicle_list.first; v && !held; v = v->next) held = v != &player_ && v->id == s.id;
      if (!held) gone.push_back(s.id);
    }
    return gone;
  }
  // While set, the tanks' type is unknown: their spawn makes nothing.
  void FailSpawns(bool fail) { GetVehicleType(1)->type_name = fail ? "tank_unknown" : "tank_a"; }
  // The position is relative to the parent. Without a parent the node is left unattached.
  Node* MakeNode(const char* name, Vec3 at, Node* parent = nullptr) {
    Node* n = kwObject3DNew();
    kwNodeSetDescription(n, name);
    kwObject3DTranslate(n, at.x, at.y, at.z);
    if (parent) kwNodeAddChild(parent, n);
    return n;
  }
  // The generators of an "egen.qrd" whose entry list holds the entries.
  size_t Read(const std::string& entries) {
    // The entries take the full way from text through compiled bytes to a tree. The tree is freed
    // before returning, so tests see the generators without it. The result is the number of
    // generators kept, not of entries given.
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(qrdCompile("{ { " + entries + " } }", "egen.qrd", &bytes, &error)) << error;
    QRdrNode tree{};
    EXPECT_GT(qRdrRead(bytes, &tree), 0);
    ReadEnemyGenerators(&tree, "egen.qrd");
    qRdrFreeNode(&tree);
    return EnemyGenerators().size();
  }
  // The generator stays owned by the global list. A dropped entry gives null, so callers check the
  // pointer before using it.
  CEnemyGenerator* ReadOne(const std::string& entry) {
    EXPECT_EQ(Read(entry), 1u);
    return EnemyGenerators().empty() ? nullptr : EnemyGenerators()[0].get();
  }
  // Frames of the frame time until `seconds` have passed.
  void Run(float seconds) {
    // The small tolerance stops rounding in t from adding a frame: Run(60) makes 120 updates of
    // 0.5 s. The engine's total time stands still here; Step below is the one that moves it.
    for (float t = 0; t < seconds - 1e-4f; t += qutl_frame_time) {
      UpdateEnemyGenerators();
      Watch();
    }
  }

  std::vector<EsSpawned> spawned_;
  // The lowest id not yet recorded.
  int32_t next_id_ = 0;
  // In the vehicle list only for the reinforcement tests; Watch and Destroyed leave it out by its
  // address.
  CVehicle player_;
  Node* base_ = nullptr;
  Node* healthy_ = nullptr;
};

// The demo entry: team 2, group 0, total 6, limit 2, groups of 2 every 20 s, 4 s apart.
const std::string kHangar = R"({ "hangar_01" "tank_a" 2 0 6 2 2 20.0 4.0 "cyclic" { "south road" } })";

// The counts are five values in the entry's order: total, limit, group size, wait between groups
// and interval within a group. "6 2 2 20.0 4.0" gives the demo entry again.
std::string hangarWith(const std::string& counts) {
  return R"({ "hangar_01" "tank_a" 2 0 )" + counts + R"( "cyclic" { "south road" } })";
}

// The name becomes the test's suffix and also picks out the one case that needs a second base. A
// kept count of 0 means that a report is expected too.
struct EntryCase {
  const char* name;
  std::string entry;
  size_t kept;
};

class GeneratorEntryTest : public EnemySpawnsTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(GeneratorEntryTest, BadEntriesAreDroppedWithAReport) {
  const EntryCase& c = GetParam();
  // The second node must exist before the read, which then finds two bases of one name and drops
  // an entry that is otherwise good.
  if (std::string(c.name) == "TwoBasesOfTheName") MakeNode("hangar_01", {0, 0, 0});
  const int reports = qErrReportCount();
  EXPECT_EQ(Read(c.entry), c.kept);
  if (c.kept == 0) {
    EXPECT_GT(qErrReportCount(), reports);
  }
}

// The item count matters: ten items, without the list of nets, are refused, eleven are the demo
// entry, and a twelfth, used in the next test, names a target.
INSTANTIATE_TEST_SUITE_P(
    Entries, GeneratorEntryTest,
    ::testing::Values(
        EntryCase{"TheDemoEntryIsKept", kHangar, 1},
        EntryCase{"ANameOfFourCharacters", R"({ "ha01" "tank_a" 2 0 6 2 2 20.0 4.0 "c" { "south road" } })", 0},
        EntryCase{"TenItems", R"({ "hangar_01" "tank_a" 2 0 6 2 2 20.0 4.0 "c" })", 0},
        EntryCase{"GroupSizeZero", hangarWith("6 2 0 20.0 4.0"), 0},
        EntryCase{"NegativeTotal", hangarWith("-1 2 2 20.0 4.0"), 0},
        EntryCase{"NegativeLimit", hangarWith("6 -1 2 20.0 4.0"), 0},
        EntryCase{"NegativeInterval", hangarWith("6 2 2 20.0 -4.0"), 0},
        EntryCase{"ATotalThatIsNoWholeNumber", hangarWith("6.5 2 2 20.0 4.0"), 0},
        EntryCase{"NoPathNodeBelowTheBase", R"({ "hangar_99" "tank_a" 2 0 6 2 2 20.0 4.0 "c" { "south road" } })", 0},
        EntryCase{"TwoBasesOfTheName", kHangar, 0},
        EntryCase{"OnlyUnknownNets", R"({ "hangar_01" "tank_a" 2 0 6 2 2 20.0 4.0 "c" { "no road" } })", 0},
        EntryCase{"ABadEntryDoesNotStopTheNext", std::string(R"({ "ha01" })") + " " + kHangar, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EnemySpawnsTest, AKeptEntryHasItsPathNetsAndWaitsDisabledBehindAClosedDoor) {
  CEnemyGenerator* g = ReadOne(
      R"({ "hangar_01" "tank_a" 2 5 6 2 2 20.0 4.0 "Random" { "no road" "south road" "fighter patrol" } "pilotjet_00" })");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->base_node, base_);
  EXPECT_EQ(g->healthy_node, healthy_);
  ASSERT_EQ(g->path.size(), 3u);
  EXPECT_FLOAT_EQ(g->path[2].x, -1500);
  EXPECT_FLOAT_EQ(g->path[2].z, -1200);
  // The unknown "no road" is passed over and the other two keep the entry's order, so the
  // generator survives with nets 2 and 1.
  EXPECT_EQ(g->nets, (std::vector<int32_t>{2, 1}));
  EXPECT_EQ(g->pick_mode, GENERATOR_PICK_RANDOM);
  EXPECT_EQ(g->target_name, "pilotjet_00");
  EXPECT_EQ(g->group, 5);
  EXPECT_EQ(g->remaining, 6);
  // The first spawn waits for both times of the entry: 20 s between groups plus 4 s within a
  // group.
  EXPECT_FLOAT_EQ(g->next_spawn_time, 24.0f);
  EXPECT_FALSE(g->enabled);
  EXPECT_EQ(g->door_state, DOOR_CLOSED);
  // Well past the 24 s at which an enabled generator would have spawned.
  Run(60);
  EXPECT_TRUE(Spawned().empty());
}

TEST_F(EnemySpawnsTest, TheDoorOpensBeforeEachSpawnAndClosesOnceTheNextIsFarOff) {
  CEnemyGenerator* g = ReadOne(kHangar);
  ASSERT_NE(g, nullptr);
  EnableEnemyGenerators(1);
  std::vector<std::pair<float, int>> doors;  // time, new state
  std::vector<float> spawns;
  float t = 0;
  for (int frame = 0; frame < 160; ++frame) {
    // Door state and count are taken before the update, so a change is booked to the frame that
    // made it. 160 frames of 0.5 s cover 80 s.
    const int door = g->door_state;
    const size_t count = Spawned().size();
    UpdateEnemyGenerators();
    t += qutl_frame_time;
    if (g->door_state != door) doors.emplace_back(t, g->door_state);
    if (Spawned().size() != count) spawns.push_back(t);
  }
  // Two out at 24 and 28 s; then the limit holds the next group back.
  ASSERT_EQ(spawns, (std::vector<float>{24.0f, 28.0f}));
  // No door animations are loaded in this fixture, so the door goes straight between closed and
  // open, with no opening or closing state to count.
  ASSERT_EQ(doors.size(), 2u);
  EXPECT_EQ(doors[0].second, DOOR_OPEN);
  EXPECT_GE(doors[0].first, 24.0f - 4.0f);
  EXPECT_EQ(doors[1].second, DOOR_CLOSED);
  // The door shuts 5 s after the last spawn, at 33 s.
  EXPECT_FLOAT_EQ(doors[1].first, 28.0f + 5.0f);
  // Two live vehicles fill the limit of 2, and 6 - 2 = 4 are left to come.
  EXPECT_EQ(g->live, 2);
  EXPECT_EQ(g->remaining, 4);
  EXPECT_EQ(Spawned()[0].name, "tank_a_eg0");
  EXPECT_EQ(Spawned()[1].name, "tank_a_eg1");
  EXPECT_EQ(Spawned()[0].net, 2);
  EXPECT_EQ(Spawned()[0].team, 2);
  // Each vehicle leaves along the path from its first point.
  const CVehicle& first = *Spawned()[0].vehicle;
  EXPECT_EQ(first.generator, g);
  EXPECT_TRUE(first.on_path);
  EXPECT_EQ(first.path_point_count, 3);
  EXPECT_FLOAT_EQ(Spawned()[0].position.z, -1100);

  // Both lost: the next group comes out a whole wait after the last spawn.
  // The program's link: a lost vehicle counts down its generator.
  for (const EsSpawned& s : Spawned()) g_weapon_calls.generator_lost(s.vehicle);
  EXPECT_EQ(g->live, 0);
  Run(40);
  EXPECT_EQ(Spawned().size(), 4u);
  // The number in the name runs on across groups: the first group took 0 and 1, the second 2 and
  // 3.
  EXPECT_EQ(Spawned()[3].name, "tank_a_eg3");
}

TEST_F(EnemySpawnsTest, ALimitBelowTheGroupSizeNeverSpawns) {
  // A total of 6, a limit of 2 and groups of 3. A group has to fit under the limit as a whole, so
  // not even two vehicles come out, and the door has no reason to open.
  CEnemyGenerator* g = ReadOne(hangarWith("6 2 3 1.0 1.0"));
  ASSERT_NE(g, nullptr);
  EnableEnemyGenerators(1);
  Run(120);
  EXPECT_TRUE(Spawned().empty());
  EXPECT_EQ(g->door_state, DOOR_CLOSED);
}

TEST_F(EnemySpawnsTest, AFailedSpawnLeavesLiveAndRemainingAsTheyWere) {
  CEnemyGenerator* g = ReadOne(kHangar);
  ASSERT_NE(g, nullptr);
  EnableEnemyGenerators(1);
  FailSpawns(true);
  const int reports = qErrReportCount();
  // The first spawn falls due at 24 s, so the failure lasts for most of the 80 s, yet a single
  // report is made.
  Run(80);
  EXPECT_EQ(g->live, 0);
  EXPECT_EQ(g->remaining, 6);
  EXPECT_EQ(g->group_counter, 0);
  EXPECT_EQ(qErrReportCount(), reports + 1);
  FailSpawns(false);
  // Stepping frame by frame and stopping at the first vehicle catches the counts after exactly one
  // spawn: 1 live and 6 - 1 = 5 remaining. Run could let the second of the group out as well.
  for (int frame = 0; frame < 100 && Spawned().empty(); ++frame) UpdateEnemyGenerators();
  ASSERT_FALSE(Spawned().empty());
  // The failed spawn used up no number, so the first vehicle is still 0.
  EXPECT_EQ(Spawned()[0].name, "tank_a_eg0");
  EXPECT_EQ(g->live, 1);
  EXPECT_EQ(g->remaining, 5);
}

TEST_F(EnemySpawnsTest, ADestroyedBaseDisablesItsGeneratorForGood) {
  CEnemyGenerator* g = ReadOne(kHangar);
  ASSERT_NE(g, nullptr);
  EnableEnemyGenerators(1);
  Run(10);
  // An inactive healthy part stands for a destroyed base; the next update notices it and disables
  // the generator.
  kwNodeSetActive(healthy_, 0);
  UpdateEnemyGenerators();
  EXPECT_FALSE(g->enabled);
  EXPECT_EQ(GeneratorSpawnsLeft(g), 0);
  // Making the part active again does not bring the generator back, even over 60 s.
  kwNodeSetActive(healthy_, 1);
  Run(60);
  EXPECT_FALSE(g->enabled);
  EXPECT_TRUE(Spawned().empty());
}

TEST_F(EnemySpawnsTest, NetsArePickedInTurnOrAtRandom) {
  ASSERT_EQ(Read(R"({ "hangar_01" "tank_a" 2 0 9 9 1 0.0 1.0 "cyclic" { "south road" "fighter patrol" } })"), 1u);
  CEnemyGenerator* g = EnemyGenerators()[0].get();
  // Spawn is called directly on a generator that was not enabled. It goes by neither the clock nor
  // the limits: 3 vehicles here and 8 below make 11, above the entry's total of 9.
  for (int k = 0; k < 3; ++k) g->Spawn();
  ASSERT_EQ(Spawned().size(), 3u);
  EXPECT_EQ(Spawned()[0].net, 2);
  EXPECT_EQ(Spawned()[1].net, 1);
  // With two nets the turn is back at the first on the third spawn.
  EXPECT_EQ(Spawned()[2].net, 2);
  // The pick is the spawn's first draw; the vehicle's own set-up draws more,
  // so each spawn starts from a seed of its own.
  g->pick_mode = GENERATOR_PICK_RANDOM;
  std::vector<int32_t> expected, picked;
  for (unsigned seed = 7; seed < 15; ++seed) {
    qUtlSRand(seed);
    // The same seed is set twice: once to work out the pick by hand, as the first draw modulo the
    // two nets, and once for the spawn itself.
    expected.push_back(g->nets[static_cast<size_t>(qUtlRand()) % 2]);
    qUtlSRand(seed);
    ASSERT_NE(g->Spawn(), nullptr);
    picked.push_back(Spawned().back().net);
  }
  EXPECT_EQ(picked, expected);
}

TEST_F(EnemySpawnsTest, FindersResetsAndTheDoorSoilReachTheGenerator) {
  Node* inside = MakeNode("hangar_floor", {0, 0, 0}, base_);
  CEnemyGenerator* g = ReadOne(kHangar);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(FindEnemyGenerator("hangar_01"), g);
  EXPECT_EQ(FindEnemyGenerator("hangar_02"), nullptr);
  // This finder takes the base node alone; the floor below it needs the one that climbs the
  // parents.
  EXPECT_EQ(FindEnemyGeneratorOfNode(base_), g);
  EXPECT_EQ(FindEnemyGeneratorOfNode(inside), nullptr);
  EXPECT_EQ(FindEnemyGeneratorAbove(inside), g);
  // A disabled generator has no spawns left to offer, although its remaining count is 6.
  EXPECT_EQ(GeneratorSpawnsLeft(g), 0);
  EnableEnemyGenerators(1);
  // One spawn is added to the 6 remaining, giving 7; the call with null changes nothing.
  AddGeneratorSpawn(g);
  AddGeneratorSpawn(nullptr);
  EXPECT_EQ(GeneratorSpawnsLeft(g), 7);
  // The soil node is enough to find the door, as the link climbs from it to the hangar. The
  // vehicle may be null here.
  g_motion_calls.OpenGeneratorDoorAbove(nullptr, inside);
  EXPECT_EQ(g->door_state, DOOR_OPEN);
  // Event 0 is the animation's end and settles the door's state; the next call shows that another
  // event number leaves it alone.
  OnGeneratorDoorClosed(nullptr, g, 0);
  EXPECT_EQ(g->door_state, DOOR_CLOSED);
  OnGeneratorDoorOpened(nullptr, g, 914);  // an event, not the end
  EXPECT_EQ(g->door_state, DOOR_CLOSED);
  Run(30);
  EXPECT_EQ(g->live, 2);
  ResetEnemyGenerators();
  // The reset goes back to the entry's total, so the spawn added above is gone too.
  EXPECT_EQ(g->remaining, 6);
  EXPECT_EQ(g->live, 0);
  EXPECT_EQ(g->spawn_clock, 0);
  EXPECT_FLOAT_EQ(g->next_spawn_time, 24.0f);
}

// ---- the demo's door animations

// The hangar in a world, with its door and the demo's door animations.
class GeneratorDoorTest : public EnemySpawnsTest {
 protected:
  // The base fixture goes first, as it makes the hangar that is hung into this world. The
  // animations are loaded before a test reads its generator, which must have both of them right
  // after the read.
  void SetUp() override {
    EnemySpawnsTest::SetUp();
    qEffInit();
    world1_ = kwWorldNew();
    kwNodeSetDescription(world1_, "world1");
    kwNodeAddChild(world1_, base_);
    door_ = MakeNode("hanga_door", {0, 0, 30}, base_);
    qEffSetWorld(world1_);
    std::ifstream in(KELVO_ANIM_SOURCE_DIR "/generators.qanim");
    std::stringstream text;
    text << in.rdbuf();
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(qanimCompile({{text.str(), "generators.qanim", "anim\\generators.qanim", 0}}, {}, &bytes, &error))
        << error;
    // The animation loader takes a path, so the compiled bytes go through a temporary file, which
    // TearDown removes.
    path_ = testTempPath("generators", ".qbd");
    ASSERT_TRUE(testWriteFile(path_, bytes));
    ASSERT_EQ(qEffAnimSetFile(path_.c_str()), 0);
    ASSERT_EQ(qEffAnimLoadAll(nullptr), 0);
  }
  void TearDown() override {
    // The generators hold pointers to the animations and so go before them. The base TearDown
    // frees the generators once more, on a list that is already empty.
    FreeEnemyGenerators();
    qEffAnimFreeAll();
    qEffShutdown();
    std::remove(path_.c_str());
    EnemySpawnsTest::TearDown();
  }
  // Frames of the animations for some seconds.
  void Animate(float seconds) {
    for (float t = 0; t < seconds; t += 0.1f) {
      // The frame time of 0.5 s is replaced for these frames. Only the engine's frame list runs,
      // not the generators' update, so a door that changes state here does so through its
      // animation.
      qutl_frame_time = 0.1f;
      kwListRunFrame();
    }
  }
  // The height is relative to the hangar, 0 when the door is down.
  float DoorHeight() const {
    float x = 0, y = 0, z = 0;
    kwObject3DGetTranslate(door_, &x, &y, &z);
    return y;
  }
  Node* world1_ = nullptr;
  Node* door_ = nullptr;
  std::string path_;
};

TEST_F(GeneratorDoorTest, TheDoorIsOpenOnlyOnceItsAnimationHasRaisedIt) {
  CEnemyGenerator* g = ReadOne(kHangar);
  ASSERT_NE(g, nullptr);
  ASSERT_NE(g->open_anim, nullptr);
  ASSERT_NE(g->close_anim, nullptr);
  g->OpenDoor();
  EXPECT_EQ(g->door_state, DOOR_OPENING);
  // One second is too short for the animation and three in all are enough; the state must wait for
  // the end and not follow the call to OpenDoor.
  Animate(1.0f);
  EXPECT_EQ(g->door_state, DOOR_OPENING);
  Animate(2.0f);
  EXPECT_EQ(g->door_state, DOOR_OPEN);
  EXPECT_NEAR(DoorHeight(), 27, 0.01f);
  g->CloseDoor();
  EXPECT_EQ(g->door_state, DOOR_CLOSING);
  Animate(3.0f);
  EXPECT_EQ(g->door_state, DOOR_CLOSED);
  EXPECT_NEAR(DoorHeight(), 0, 0.01f);
}

// ---- reinforcements and assassins

class ReinforcementsTest : public EnemySpawnsTest {
 protected:
  void SetUp() override {
    EnemySpawnsTest::SetUp();
    player_.position = {100, 10, 100};
    player_.angles = {0, 0.5f, 0};
    player_.state = VEHICLE_LIVE;
    VehicleListAppend(&player_);
    g_player_vehicle = &player_;
    // A fixed seed makes the random places on the ring the same in every run.
    qUtlSRand(3);
  }
  // Frames of 0.5 s on the engine's clock.
  void Step(float seconds) {
    for (float t = 0; t < seconds - 1e-4f; t += 0.5f) {
      // The reinforcements go by the engine's total time, so the clock moves before the update.
      qutl_total_time += 0.5f;
      CReinforcements::Update();
      Watch();
    }
  }
  // A null slot is free, so this counts the vehicles now out, while Spawned also counts those
  // already lost.
  size_t Held() const {
    size_t n = 0;
    for (CVehicle* v : Reinforcements().slots) n += v != nullptr;
    return n;
  }
};

struct LevelCase {
  const char* name;
  int level;
  bool with_types;
  int slots;
};

class ReinforcementLevelTest : public ReinforcementsTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(ReinforcementLevelTest, TheLevelAndTheTypesGiveTheSlots) {
  const LevelCase& c = GetParam();
  // Types and level are set before Setup, which works out the slots from both. Without types the
  // list is empty, as TearDown clears it after each test.
  if (c.with_types) g_mission.game_setup.enemy_types = {"tank_a", "heli_a"};
  g_mission.game_setup.reinforcement_level = c.level;
  CReinforcements::Setup();
  EXPECT_EQ(Reinforcements().slot_count, c.slots);
  // Long enough to fill the slots one by one; with none lost, no replacement adds to the count.
  Step(60);
  EXPECT_EQ(Spawned().size(), static_cast<size_t>(c.slots));
}

INSTANTIATE_TEST_SUITE_P(Levels, ReinforcementLevelTest,
                         ::testing::Values(LevelCase{"NoneAtLevel0", 0, true, 0}, LevelCase{"FourAtLevel1", 1, true, 4},
                                           LevelCase{"FiveAtLevel2", 2, true, 5},
                                           LevelCase{"NoTypesNoneAtLevel1", 1, false, 0},
                                           LevelCase{"NoTypesNoneAtLevel2", 2, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReinforcementsTest, LevelTwoKeepsFiveOnTheRingAndReplacesOneThatStraysAfterTheInterval) {
  g_mission.game_setup.enemy_types = {"tank_a"};
  g_mission.game_setup.reinforcement_level = 2;
  CReinforcements::Setup();
  // Nothing has come at 2.0 s; the first is there at 2.5 s.
  Step(2.0f);
  EXPECT_TRUE(Spawned().empty());
  Step(0.5f);
  ASSERT_EQ(Spawned().size(), 1u);
  const EsSpawned& first = Spawned()[0];
  EXPECT_EQ(first.name, "tank_a_re1");
  EXPECT_EQ(first.net, 1);
  EXPECT_EQ(first.team, TEAM_ENEMY);
  EXPECT_NEAR(std::hypot(first.position.x - 100, first.position.z - 100), 2000, 0.5f);
  EXPECT_FLOAT_EQ(first.position.y, 30);
  // Within a quarter turn of the player's heading (forward is -z).
  const float bearing = std::atan2(-(first.position.x - 100), -(first.position.z - 100));
  EXPECT_LE(std::fabs(bearing - 0.5f), kQMthPi / 2 + 1e-3f);
  EXPECT_EQ(Spawned()[0].vehicle->target.object, &player_);
  Step(30);
  EXPECT_EQ(Spawned().size(), 5u);
  EXPECT_EQ(Held(), 5u);

  CVehicle* stray = Reinforcements().slots[2];
  // 3001 from the player along x, far outside the ring of 2000.
  stray->position = {100 + 3001, 10, 100};
  // The id is copied now because the next step destroys the vehicle and leaves the pointer
  // dangling.
  const int32_t stray_id = stray->id;
  Step(0.5f);
  ASSERT_EQ(Destroyed(), std::vector<int32_t>{stray_id});
  EXPECT_EQ(Held(), 4u);
  // The freed slot waits like the first one did: still empty after 2.0 s, filled after 2.5 s. That
  // makes 5 + 1 = 6 vehicles spawned in all.
  Step(2.0f);
  EXPECT_EQ(Held(), 4u);
  Step(0.5f);
  EXPECT_EQ(Held(), 5u);
  EXPECT_EQ(Spawned().size(), 6u);

  // A dead one goes too, wherever it is.
  Reinforcements().slots[0]->state = VEHICLE_DEAD;
  Step(0.5f);
  EXPECT_EQ(Destroyed().size(), 2u);
}

TEST_F(ReinforcementsTest, ATypeNoVehicleFileDefinesIsReportedAndLeftOffTheList) {
  g_mission.game_setup.enemy_types = {"fighter_x", "tank_a", "heli_z"};
  g_mission.game_setup.reinforcement_level = 1;
  const int reports = qErrReportCount();
  CReinforcements::Setup();
  // Two of the three names are unknown, one report for each. Setup takes them out of the mission's
  // own list, so later picks cannot meet them.
  EXPECT_EQ(qErrReportCount(), reports + 2);
  EXPECT_EQ(g_mission.game_setup.enemy_types, (std::vector<std::string>{"tank_a"}));
  Step(60);
  ASSERT_EQ(Spawned().size(), 4u);
  for (const EsSpawned& s : Spawned()) EXPECT_EQ(s.type, "tank_a");
  // None defined: no slot at all.
  g_mission.game_setup.enemy_types = {"fighter_x"};
  CReinforcements::Setup();
  EXPECT_EQ(Reinforcements().slot_count, 0);
}

TEST_F(ReinforcementsTest, WithoutAnAssassinTypeNoneIsSentAndOneReportIsMade) {
  const int reports = qErrReportCount();
  // Type 0 has no name in this test, so the lookup fails; three assassins asked for still make one
  // report.
  SpawnAssassins(3);
  EXPECT_TRUE(Spawned().empty());
  EXPECT_EQ(qErrReportCount(), reports + 1);
}

TEST_F(ReinforcementsTest, AssassinsComeFromAroundThePlayerOnItsSideAgainstIt) {
  // The type must have its name before the spawn looks for it.
  GetVehicleType(0)->type_name = "assassin";
  SpawnAssassins(3);
  ASSERT_EQ(Spawned().size(), 3u);
  for (const EsSpawned& s : Spawned()) {
    EXPECT_EQ(s.type, "assassin");
    // They carry the player's own side, yet their target is the player.
    EXPECT_EQ(s.team, TEAM_ALLIED);
    EXPECT_EQ(s.net, 1);
    EXPECT_NEAR(std::hypot(s.position.x - 100, s.position.z - 100), 2000, 0.5f);
  }
  // rfind from position 0 gives 0 only when the name begins with this prefix; what follows it must
  // differ between vehicles.
  EXPECT_EQ(Spawned()[0].name.rfind("assassin_ga", 0), 0u);
  EXPECT_NE(Spawned()[0].name, Spawned()[1].name);
  for (const EsSpawned& s : Spawned()) EXPECT_EQ(s.vehicle->target.object, &player_);
}

}  // namespace
