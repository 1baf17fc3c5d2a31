// The player put back into play and the animation events: each event code
// against a recording game, the respawn's three roads, the placement in
// flight, the launch list's paths, the stations' halves and the switch of
// aircraft with every reference to the old one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/app/GameLinks.h"
#include "game/flight/FlightModel.h"
#include "game/flight/VehicleParts.h"
#include "game/vehicles/CameraViews.h"
#include "game/vehicles/LandingApproach.h"
#include "game/vehicles/PlayerPlacement.h"
#include "game/vehicles/PlayerSetup.h"
#include "game/vehicles/Vehicles.h"
#include "game/world/World.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwWorld.h"
#include "qEffect/qEffAnim.h"
#include "qError/qError.h"
#include "qModel/kModel.h"
#include "qUtil/qUtlList.h"
#include "vehicle_tree.h"

namespace player_events_test {

// Runs the player's event handler, respawn, placement, station loading and aircraft switch against
// a small scene of one player and two other vehicles. SetUp puts kRecording into
// player_event_calls, so game actions started by an event only add their names to this list, in
// call order. An event case arranges the state, fires OnPlayerAnimEvent once, then checks both the
// state and the recorded calls. The other tests call the placement functions directly and look at
// the vehicle. Nearly everything they touch is global, so SetUp and TearDown must reset it between
// tests.
std::vector<std::string> g_calls;
// Only the address of this animation matters: it stands for a loss run under way, or for some
// activation other than the one that fired. With g_loss_available false the recorder returns null
// instead, which leads to the debrief.
Animation g_loss_run{};
bool g_loss_available = true;

// The members are plain function pointers, so the lambdas can capture nothing and have to keep
// their state at namespace scope.
const PlayerEventCalls kRecording = {
    .ResumePausedSounds = [] { g_calls.push_back("ResumePausedSounds"); },
    .PauseSounds = [] { g_calls.push_back("PauseSounds"); },
    .BeginFlight = [] { g_calls.push_back("BeginFlight"); },
    .NetRespawn = [](CVehicle*) { g_calls.push_back("NetRespawn"); },
    .StartLossAnimation =
        []() -> Animation* {
      // The call is recorded before the outcome is chosen, so a failed attempt still shows up
      // ahead of the Debrief that follows it.
      g_calls.push_back("StartLossAnimation");
      return g_loss_available ? &g_loss_run : nullptr;
    },
    .Debrief = [] { g_calls.push_back("Debrief"); },
    .EnableOpponents = [](bool on) { g_calls.push_back(on ? "EnableOpponents(1)" : "EnableOpponents(0)"); },
    .OnNetEdgeNodeDestroyed =
        [](Node* n) { g_calls.push_back(std::string("OnNetEdgeNodeDestroyed(") + (n ? n->desc : "") + ")"); },
    .OpenLoadout = [] { g_calls.push_back("OpenLoadout"); },
    .GoToMainMenu = [](int) { g_calls.push_back("GoToMainMenu"); },
    .WingmanFireWeapon = [](CVehicle*, float, float) {
      g_calls.push_back("WingmanFireWeapon");
      return -2;
    },
};

float speed(const CVehicle* v) {
  return std::sqrt(v->velocity.x * v->velocity.x + v->velocity.y * v->velocity.y + v->velocity.z * v->velocity.z);
}
// The speed along the nose.
float forwardSpeed(const CVehicle* v) {
  // Dot product of the velocity with the forward vector. When it equals speed(), the whole
  // velocity lies along the nose with no sideways or backward part, which is why tests compare
  // both.
  return v->velocity.x * v->forward.x + v->velocity.y * v->forward.y + v->velocity.z * v->forward.z;
}

class PlayerPlacementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The world comes first, because node() hangs parentless nodes under it.
    world_ = OpenSetupScene();
    g_player_mission = {};
    g_calls.clear();
    g_loss_available = true;
    g_present_skip = 0;
    player_event_calls = kRecording;
    // The four types match the 4 expected from ReadVehicleTypes below. fury is there for the
    // switch of aircraft, although no vehicle of that type is placed here. The tree is a member,
    // so it lives as long as the fixture.
    tree_ = CompileTree(R"({ {
        pilotjet { mode jet }
        fury { mode jet }
        fighter_a { mode jet }
        tank_a { }
      } })");
    ASSERT_EQ(ReadVehicleTypes(tree_.get(), {}), 4);
    // Nodes are made for three type names and for the player's own pilotjet_00, but not for
    // fighter_a_01 or tank_a_01. Those two vehicles are later found through their node names.
    for (const char* source : {"pilotjet", "fighter_a", "tank_a"}) node(source);
    node("pilotjet_00");
    CCEVeh player, fighter, tank;
    player.name = "pilotjet_00";
    player.position = {5, 7, 9};
    fighter.name = "fighter_a_01";
    tank.name = "tank_a_01";
    ASSERT_EQ(PlaceVehicles({player, fighter, tank}), 0);
    player_ = g_player_vehicle;
    // Round limits turn fractions into easy amounts: a start fuel of 0.5 becomes 50, and a full
    // refill gives fuel 100 and health 50.
    player_->fuel_capacity = 100;
    player_->health_max = 50;
  }
  void TearDown() override {
    // The vehicles go first, while the nodes they point to still exist; the node array and the
    // models are shut down last. The three vehicle pointers are cleared right after, since they
    // would point at freed vehicles.
    FreeVehicles();
    g_player_vehicle = g_current_vehicle = g_viewed_vehicle = nullptr;
    g_setup = {};
    g_setup_options = {};
    g_player_mission = {};
    // Puts the program's own calls back, so that no later test records into g_calls by accident.
    player_event_calls = ProgramLinks().events;
    g_hold_animation = nullptr;
    g_window_camera = WindowCamera{};
    kwNodeArrayShutdown();
    kModShutdown();
  }

  // The position is relative to the parent if there is one, otherwise to the world. Names need not
  // be unique: the launch cases make two nodes called twin on purpose.
  Node* node(const char* name, Node* parent = nullptr, Vec3 at = {0, 0, 0}) {
    Node* n = kwObject3DNew();
    kwNodeSetDescription(n, name);
    if (parent) kwObject3DAddChild(parent, n);
    else kwWorldAddChild(world_, n);
    kwObject3DTranslate(n, at.x, at.y, at.z);
    return n;
  }
  // Returns the first match in list order, or null if there is none. Callers here use the result
  // unchecked, so they may ask only for names that SetUp has placed.
  CVehicle* vehicleNamed(const char* name) {
    for (CVehicle* v = g_vehicle_list.first; v; v = v->next)
      if (v->node_name == name) return v;
    return nullptr;
  }
  // A launch point on the carrier's deck.
  void deckLaunch(Vec3 at = {50, 3, 60}) {
    // The carrier stays at the origin, so the spot's own offset is also its world position: by
    // default the player ends at (50, 3, 60). The launch entry requires no nodes, and its path
    // gives the carrier by prefix and then the spot below it.
    Node* carrier = node("acarrier_01");
    node("deck_spot", carrier, at);
    g_player_mission.launch = {{{}, {"acarrier*", "deck_spot"}}};
  }

  Node* world_ = nullptr;
  RdrTree tree_;
  CVehicle* player_ = nullptr;
};

// ---- The events, one row per code ----

struct EventCase {
  // The label serves only the reader of the table; the test's name is made from the code and the
  // row's index.
  const char* label;
  int code;
  const char* animation;  // the activation's name
  // arrange runs before the event and gets the fixture, so that it can add nodes. check runs after
  // it and gets whichever aircraft is then the player's, which need not be the one arrange saw.
  void (*arrange)(PlayerPlacementTest*, CVehicle* player, Animation* activation);
  void (*check)(CVehicle* player, Animation* activation);
  // Compared as a whole, so an extra, missing or reordered call fails the case. An empty list
  // means that the event must make none of the recorded calls.
  std::vector<std::string> calls;
};

// The rows' lambdas lie outside the class and cannot reach the fixture's protected helpers, so
// these are made public here. The lambdas cast the fixture pointer down to this type, which holds
// because only this suite's test runs them.
class PlayerEvent : public PlayerPlacementTest, public ::testing::WithParamInterface<EventCase> {
 public:
  using PlayerPlacementTest::deckLaunch;
  using PlayerPlacementTest::node;
  using PlayerPlacementTest::vehicleNamed;
};

void none(PlayerPlacementTest*, CVehicle*, Animation*) {}

const EventCase kEvents[] = {
    {"releases the hold of its own activation", 0, "a",
     [](PlayerPlacementTest*, CVehicle*, Animation* a) { g_hold_animation = a; },
     [](CVehicle*, Animation*) { EXPECT_EQ(g_hold_animation, nullptr); }, {}},
    {"keeps the hold of another activation", 0, "a",
     [](PlayerPlacementTest*, CVehicle*, Animation*) { g_hold_animation = &g_loss_run; },
     [](CVehicle*, Animation*) { EXPECT_EQ(g_hold_animation, &g_loss_run); }, {}},
    {"the loss run skips a present and views the player", 1, "mission_lost",
     [](PlayerPlacementTest*, CVehicle*, Animation* a) {
       // The activation itself is made the loss run, unlike in the next row, where no loss run is
       // set and no present may be skipped. Clearing the viewed vehicle makes sure that the event
       // has to set it.
       g_player_mission.loss_run = a;
       g_viewed_vehicle = nullptr;
     },
     [](CVehicle* p, Animation*) {
       EXPECT_EQ(g_present_skip, 1);
       EXPECT_EQ(g_viewed_vehicle, p);
     },
     {}},
    {"another run views the player without a skip", 1, "a",
     [](PlayerPlacementTest*, CVehicle*, Animation*) { g_viewed_vehicle = nullptr; },
     [](CVehicle* p, Animation*) {
       EXPECT_EQ(g_present_skip, 0);
       EXPECT_EQ(g_viewed_vehicle, p);
     },
     {}},
    {"no vehicle is viewed", 2, "a", none, [](CVehicle*, Animation*) { EXPECT_EQ(g_viewed_vehicle, nullptr); }, {}},
    {"the flight starts from the launch list", 10, "mission_launch",
     [](PlayerPlacementTest* t, CVehicle* p, Animation*) {
       // The player gets a velocity before the event, so the check for speed 0 proves that the
       // launch stops the aircraft as well as moving it.
       static_cast<PlayerEvent*>(t)->deckLaunch();
       p->velocity = {1, 2, 3};
     },
     [](CVehicle* p, Animation*) {
       EXPECT_NEAR(p->position.x, 50, 1e-4f);
       EXPECT_NEAR(p->position.z, 60, 1e-4f);
       EXPECT_EQ(speed(p), 0);
       EXPECT_EQ(p->state, VEHICLE_LIVE);
       EXPECT_TRUE(p->gear_down);
       EXPECT_EQ(g_present_skip, 1);
     },
     {"ResumePausedSounds", "BeginFlight"}},
    {"the aircraft goes to an animation", 11, "carrier_launch",
     [](PlayerPlacementTest*, CVehicle*, Animation*) { g_blackout_level = g_redout_level = 0.5f; },
     [](CVehicle* p, Animation*) {
       // VEHICLE_DEAD also marks an aircraft that an animation carries, not only a crashed one.
       // Code 951 makes it live again when the animation lets go.
       EXPECT_EQ(p->state, VEHICLE_DEAD);
       EXPECT_EQ(g_blackout_level, 0);
       EXPECT_EQ(g_redout_level, 0);
     },
     {}},
    {"a crash starts the loss animation", 12, "a",
     [](PlayerPlacementTest*, CVehicle* p, Animation*) { p->state = VEHICLE_DEAD; },
     [](CVehicle*, Animation*) { EXPECT_EQ(g_player_mission.loss_run, &g_loss_run); },
     {"StartLossAnimation", "PauseSounds"}},
    {"while the loss animation runs no second starts", 12, "a",
     [](PlayerPlacementTest*, CVehicle* p, Animation*) {
       // A loss run already under way blocks the whole reaction: no second start, no pause of the
       // sounds and no debrief.
       p->state = VEHICLE_DEAD;
       g_player_mission.loss_run = &g_loss_run;
     },
     [](CVehicle*, Animation*) { EXPECT_EQ(g_player_mission.loss_run, &g_loss_run); }, {}},
    {"a crash without a loss animation debriefs", 12, "a",
     [](PlayerPlacementTest*, CVehicle* p, Animation*) {
       p->state = VEHICLE_DEAD;
       g_loss_available = false;
     },
     [](CVehicle*, Animation*) { EXPECT_EQ(g_player_mission.loss_run, nullptr); }, {"StartLossAnimation", "Debrief"}},
    {"a living player has not crashed", 12, "a", none, [](CVehicle*, Animation*) {}, {}},
    {"the debrief", 13, "mission_won", none, [](CVehicle*, Animation*) { EXPECT_EQ(g_present_skip, 1); }, {"Debrief"}},
    {"the world holds", 20, "a", none, [](CVehicle*, Animation* a) { EXPECT_EQ(g_hold_animation, a); }, {}},
    {"projectiles are recalled", 86, "a", none,
     [](CVehicle* p, Animation*) { EXPECT_EQ(p->state, VEHICLE_LIVE); }, {}},
    {"gear and flaps go up", 912, "a", [](PlayerPlacementTest*, CVehicle* p, Animation*) { ResetGearAndFlaps(p, true); },
     [](CVehicle* p, Animation*) {
       EXPECT_FALSE(p->gear_down);
       EXPECT_FALSE(p->flaps_down);
     },
     {}},
    {"the opponents stop", 913, "a", none, [](CVehicle*, Animation*) {}, {"EnableOpponents(0)"}},
    {"the opponents start", 914, "mission_launch", none, [](CVehicle*, Animation*) {}, {"EnableOpponents(1)"}},
    // Started by its trigger's hits, the fall's loaded root is the world.
    {"a route edge's node is destroyed", 950, "bridge_fall",
     [](PlayerPlacementTest* t, CVehicle*, Animation* a) {
       // Trigger and root get different names, so the recorded argument shows which of them the
       // event passed on.
       a->trigger = static_cast<PlayerEvent*>(t)->node("bridge_01");
       a->root = static_cast<PlayerEvent*>(t)->node("world1");
     },
     [](CVehicle*, Animation*) {}, {"OnNetEdgeNodeDestroyed(bridge_01)"}},
    {"the catapult lets go along the nose", 951, "carrier_launch",
     [](PlayerPlacementTest*, CVehicle* p, Animation*) { p->state = VEHICLE_DEAD; },
     [](CVehicle* p, Animation*) {
       // The aircraft starts dead and must come out live. Equal values for forward and total speed
       // mean that the release gives no sideways push.
       EXPECT_EQ(p->state, VEHICLE_LIVE);
       EXPECT_NEAR(forwardSpeed(p), 6.43f, 1e-3f);
       EXPECT_NEAR(speed(p), 6.43f, 1e-3f);
       EXPECT_EQ(g_present_skip, 1);
     },
     {}},
    {"the mid-air start lets go at the start speed", 951, "pilotjetmidair_start",
     [](PlayerPlacementTest*, CVehicle*, Animation*) { g_player_mission.init.speed = 30; },
     [](CVehicle* p, Animation*) { EXPECT_NEAR(forwardSpeed(p), 30, 1e-3f); }, {}},
    {"the mid-air start restores the start state", 952, "pilotjetmidair_start",
     [](PlayerPlacementTest*, CVehicle*, Animation*) {
       // The yaw of 1 turns the nose away from the axes, so a speed of 40 along it shows that the
       // angles were applied before the velocity was made. The fuel of 0.5 is a share of the
       // capacity: 0.5 of 100 gives 50.
       g_player_mission.init = {.present = true, .position = {0, 500, 0}, .angles = {0, 1, 0}, .throttle = 0.7f,
                                .speed = 40, .fuel = 0.5f};
     },
     [](CVehicle* p, Animation*) {
       // The event uses up the start state: present goes false once it has been applied.
       EXPECT_FALSE(g_player_mission.init.present);
       EXPECT_EQ(p->state, VEHICLE_DEAD);  // and handed to the animation
       EXPECT_NEAR(p->position.y, 500, 1e-4f);
       EXPECT_NEAR(forwardSpeed(p), 40, 1e-3f);
       EXPECT_FLOAT_EQ(p->throttle_command, 0.7f);
       EXPECT_NEAR(p->fuel, 50, 1e-4f);
       EXPECT_FALSE(p->gear_down);
     },
     {}},
    {"its vehicle stops", 960, "a",
     [](PlayerPlacementTest* t, CVehicle*, Animation* a) {
       CVehicle* tank = static_cast<PlayerEvent*>(t)->vehicleNamed("tank_a_01");
       // All four values start at 3, since values that were already zero would let the check pass
       // without the event doing anything.
       tank->rates[1] = tank->max_drive_speed = tank->turns[1] = tank->max_turn_rate = 3;
       a->root = tank->node;
     },
     [](CVehicle*, Animation* a) {
       const CVehicle* tank = FindVehicleByNode(a->root);
       EXPECT_EQ(tank->rates[1] + tank->max_drive_speed + tank->turns[1] + tank->max_turn_rate, 0);
     },
     {}},
    {"its vehicle stops, tracks aside", 961, "a",
     [](PlayerPlacementTest* t, CVehicle*, Animation* a) {
       a->root = static_cast<PlayerEvent*>(t)->vehicleNamed("tank_a_01")->node;
     },
     [](CVehicle*, Animation* a) { EXPECT_EQ(FindVehicleByNode(a->root)->max_drive_speed, 0); }, {}},
    {"its vehicle moves again", 962, "a",
     [](PlayerPlacementTest* t, CVehicle*, Animation* a) {
       a->root = static_cast<PlayerEvent*>(t)->vehicleNamed("tank_a_01")->node;
     },
     [](CVehicle*, Animation* a) {
       const CVehicle* tank = FindVehicleByNode(a->root);
       // The case never sets these four values itself; the drive pair must read 9 and the turn
       // pair 5 after the event.
       EXPECT_EQ(tank->rates[1], 9);
       EXPECT_EQ(tank->max_drive_speed, 9);
       EXPECT_EQ(tank->turns[1], 5);
       EXPECT_EQ(tank->max_turn_rate, 5);
     },
     {}},
    {"its vehicle hides from sensors", 963, "a",
     [](PlayerPlacementTest* t, CVehicle*, Animation* a) {
       a->root = static_cast<PlayerEvent*>(t)->vehicleNamed("tank_a_01")->node;
     },
     [](CVehicle*, Animation* a) { EXPECT_TRUE(FindVehicleByNode(a->root)->hidden_from_sensors); }, {}},
    {"its vehicle shows to sensors", 964, "a",
     [](PlayerPlacementTest* t, CVehicle*, Animation* a) {
       CVehicle* tank = static_cast<PlayerEvent*>(t)->vehicleNamed("tank_a_01");
       // Hidden first, so that the event has something to undo.
       tank->hidden_from_sensors = true;
       a->root = tank->node;
     },
     [](CVehicle*, Animation* a) { EXPECT_FALSE(FindVehicleByNode(a->root)->hidden_from_sensors); }, {}},
    {"the second aircraft, inert", 965, "takefury", none,
     [](CVehicle*, Animation*) {
       // Reads the global rather than its argument's name to stress that the player's aircraft has
       // been replaced. The new one stays dead, that is inert, until something releases it.
       EXPECT_TRUE(g_player_vehicle->is_fury);
       EXPECT_EQ(g_player_vehicle->state, VEHICLE_DEAD);
     },
     {}},
    {"a refuelling restart loads its own stations for once", 966, "a",
     [](PlayerPlacementTest* t, CVehicle*, Animation*) {
       static_cast<PlayerEvent*>(t)->deckLaunch();
       // Three entries that cannot resolve are put in front, which moves the deck entry to index
       // 3. The player must still arrive at its x of 50.
       g_player_mission.launch.insert(g_player_mission.launch.begin(), 3, LaunchEntry{{{"nowhere"}}, {"nowhere"}});
       // The mission's own choice is 9 on every station. The event must load 1, 3, 4 and 7 onto
       // the aircraft yet leave this choice and offer_loadout as they were, so the special load
       // lasts for one start only.
       std::fill(g_player_mission.station_weapons, g_player_mission.station_weapons + VEHICLE_STATIONS, 9);
       g_player_mission.offer_loadout = true;
     },
     [](CVehicle* p, Animation*) {
       EXPECT_EQ(std::vector<int>(p->loadout, p->loadout + VEHICLE_STATIONS),
                 (std::vector<int>{1, 3, 4, 7, -1, -1, -1}));
       // A quarter of the capacity of 100, not a full tank.
       EXPECT_NEAR(p->fuel, 25, 1e-4f);
       EXPECT_NEAR(p->position.x, 50, 1e-4f);  // from the fourth entry on
       EXPECT_EQ(g_player_mission.station_weapons[0], 9);
       EXPECT_TRUE(g_player_mission.offer_loadout);
       EXPECT_EQ(g_present_skip, 1);
     },
     {}},
    {"landed on the carrier: rearm on the spot of the carrier's landing zone", 999, "carrier_land",
     [](PlayerPlacementTest* t, CVehicle* p, Animation*) {
       // No node called acarrier_01 exists in this case. The spot is reached by name: the landing
       // site's name matches the zone's node name, and that zone lists deck_spot, which stands at
       // (10, 20, 30).
       static_cast<PlayerEvent*>(t)->node("deck_spot", nullptr, {10, 20, 30});
       g_landing_sites.Clear();
       g_landing_sites.Add(LandingSite{}, "acarrier_01");
       g_landing_zones = {{"Carrier", {"deck_spot"}, "acarrier_01"}};
       g_approach_lz_node = nullptr;
       // Speed, dead state and afterburner are all set against the expected result, so each must
       // be changed by the event.
       p->velocity = {0, 0, -5};
       p->state = VEHICLE_DEAD;
       p->afterburner = true;
     },
     [](CVehicle* p, Animation*) {
       EXPECT_NEAR(p->position.x, 10, 1e-4f);
       EXPECT_NEAR(p->position.z, 30, 1e-4f);
       EXPECT_EQ(speed(p), 0);
       EXPECT_EQ(p->state, VEHICLE_LIVE);
       EXPECT_FALSE(p->afterburner);
       EXPECT_TRUE(p->gear_down);
       EXPECT_EQ(p->throttle_command, 0);
       // The fixture's TearDown does not touch the landing tables, so the only case that fills
       // them empties them here.
       g_landing_sites.Clear();
       g_landing_zones.clear();
       g_approach_lz_node = nullptr;
     },
     {"OpenLoadout"}},
};

TEST_P(PlayerEvent, ActsOnTheGame) {
  const EventCase& c = GetParam();
  Animation activation{};
  // At most one byte less than the array is copied. The activation was zeroed above, so the last
  // byte stays 0 and even a cut name is terminated.
  std::strncpy(activation.name, c.animation, sizeof activation.name - 1);
  c.arrange(this, player_, &activation);
  // Drops anything recorded while the case was being arranged, so only the event's own calls are
  // compared.
  g_calls.clear();
  OnPlayerAnimEvent(&activation, nullptr, c.code);
  // The player is read again after the event, because code 965 puts another aircraft in place of
  // player_.
  c.check(g_player_vehicle, &activation);
  EXPECT_EQ(g_calls, c.calls);
}

INSTANTIATE_TEST_SUITE_P(Codes, PlayerEvent, ::testing::ValuesIn(kEvents),
                         [](const ::testing::TestParamInfo<EventCase>& i) {
                           // Codes such as 0, 12 and 951 occur in several rows, so the index keeps
                           // the names unique. The labels hold spaces and punctuation, which
                           // GoogleTest does not accept in a test name.
                           return "Code" + std::to_string(i.param.code) + "_" + std::to_string(i.index);
                         });

TEST_F(PlayerPlacementTest, AnUnknownCodeIsReportedAndChangesNothing) {
  Animation activation{};
  // The report counter is not reset between tests, so only its growth counts: four unknown codes,
  // four reports. The codes include one in a gap between known ones (3), one past the last (1951)
  // and a negative one.
  const int before = qErrReportCount();
  const Vec3 at = player_->position;
  for (int code : {3, 951 + 1000, -1, 100000}) OnPlayerAnimEvent(&activation, nullptr, code);
  EXPECT_EQ(qErrReportCount(), before + 4);
  EXPECT_EQ(player_->position.x, at.x);
  EXPECT_EQ(player_->state, VEHICLE_LIVE);
  EXPECT_TRUE(g_calls.empty());
}

// ---- The respawn ----

struct RespawnCase {
  const char* label;
  // Together with the state this picks the road: true restores the start state, while false
  // relaunches a dead aircraft in the air and sends a living one to the launch list.
  bool restore_init;
  int32_t state;
  Vec3 want_position;
  float want_speed, want_throttle;
  bool want_gear_down;
};

class Respawn : public PlayerPlacementTest, public ::testing::WithParamInterface<RespawnCase> {};

// The first row follows from the player's place at (5, 7, 9): only the height changes, 7 + 100 =
// 107. The other two take their places from the deck spot and from the start state.
const RespawnCase kRespawns[] = {
    {"a crash relaunches 100 units up", false, VEHICLE_DEAD, {5, 107, 9}, 20, 0.4f, false},
    {"a living aircraft starts from the launch list", false, VEHICLE_LIVE, {50, 3, 60}, 0, 0, true},
    {"the start state in the air", true, VEHICLE_DEAD, {1, 300, 2}, 35, 0.8f, false},
};

TEST_P(Respawn, PutsThePlayerBackByItsRoad) {
  const RespawnCase& c = GetParam();
  // Both the launch list and the start state are filled in for every row, so a respawn that took
  // the wrong road would end at another row's position.
  deckLaunch();
  g_player_mission.init = {.present = true, .position = {1, 300, 2}, .angles = {0, 0.5f, 0}, .throttle = 0.8f,
                           .speed = 35, .fuel = 1};
  player_->state = c.state;
  // Damage, an open speed brake and a chaff limit of 12 are set up so that the common part of the
  // respawn has something to repair, close and refill.
  player_->airframe_condition = 0;
  player_->speed_brake = true;
  player_->chaff_max = 12;
  g_player_mission.offer_loadout = false;
  RespawnPlayer(c.restore_init, 0);
  EXPECT_NEAR(player_->position.x, c.want_position.x, 1e-4f) << c.label;
  EXPECT_NEAR(player_->position.y, c.want_position.y, 1e-4f) << c.label;
  EXPECT_NEAR(player_->position.z, c.want_position.z, 1e-4f) << c.label;
  EXPECT_NEAR(speed(player_), c.want_speed, 1e-3f) << c.label;
  EXPECT_NEAR(forwardSpeed(player_), c.want_speed, 1e-3f) << c.label;
  EXPECT_FLOAT_EQ(player_->throttle_command, c.want_throttle) << c.label;
  // The actual throttle must match the command at once, without running up to it.
  EXPECT_FLOAT_EQ(player_->throttle, c.want_throttle) << c.label;
  EXPECT_EQ(player_->gear_down, c.want_gear_down) << c.label;
  // The common part of every road.
  EXPECT_EQ(player_->state, VEHICLE_LIVE);
  EXPECT_EQ(player_->airframe_condition, 1.0f);
  EXPECT_FALSE(player_->speed_brake);
  EXPECT_EQ(player_->chaff, 12);
  EXPECT_EQ(player_->health, 50);
  EXPECT_EQ(player_->fuel, 100);
  EXPECT_EQ(player_->flap_speed_limit, 16);
  // The stored contact points have to follow the aircraft to its new height rather than stay at
  // the old one; one of them is checked.
  EXPECT_EQ(player_->contact_prev_points[3].y, player_->position.y);
}

INSTANTIATE_TEST_SUITE_P(Roads, Respawn, ::testing::ValuesIn(kRespawns));

// ---- The launch list ----

struct LaunchCase {
  const char* label;
  std::vector<LaunchEntry> list;
  int start_index;
  float want_x;  // 5: the aircraft stayed where it was
};

class LaunchList : public PlayerPlacementTest, public ::testing::WithParamInterface<LaunchCase> {
 protected:
  // Two carriers whose names share a prefix, each with a spot; a bridge
  // that is destroyed (inactive) and one that stands.
  void SetUp() override {
    PlayerPlacementTest::SetUp();
    // Both carriers stay at the origin, so x tells where the player went: 100 or 200 for a spot, 0
    // for a bare carrier.
    node("spot_a", node("carrier_1"), {100, 0, 0});
    node("spot_b", node("carrier_2"), {200, 0, 0});
    node("twin", nullptr, {300, 0, 0});
    node("twin", nullptr, {400, 0, 0});
    kwNodeSetActive(node("bridge_01"), 0);
    node("bridge_02");
  }
};

// An entry holds the paths of nodes that must stand, then the path to start from. In the second
// row bridge_01 is inactive, which rules out the first entry and also the second, as one destroyed
// node among several is enough. The third needs only bridge_02 and gives 200. In the
// fourth-to-last kind of path, a star matches by prefix but must still leave a single node.
const LaunchCase kLaunches[] = {
    {"the first entry", {{{}, {"carrier_1", "spot_a"}}}, 0, 100},
    {"entries needing destroyed nodes are passed over",
     {{{{"bridge_01"}}, {"carrier_1", "spot_a"}}, {{{"bridge_02"}, {"bridge_01"}}, {"carrier_1", "spot_a"}},
      {{{"bridge_02"}}, {"carrier_2", "spot_b"}}},
     0,
     200},
    {"an ambiguous first part does not resolve: the next entry", {{{}, {"twin"}}, {{}, {"carrier_2", "spot_b"}}}, 0, 200},
    {"a prefix that two nodes share is ambiguous as well", {{{}, {"carrier*", "spot_a"}}, {{}, {"carrier_2"}}}, 0, 0},
    {"a prefix under a unique first part", {{{}, {"carrier_2", "spot*"}}}, 0, 200},
    {"a required path that does not resolve", {{{{"nowhere"}}, {"carrier_1", "spot_a"}}}, 0, 5},
    {"from the start index on", {{{}, {"carrier_1", "spot_a"}}, {{}, {"carrier_2", "spot_b"}}}, 1, 200},
    {"none usable leaves the aircraft", {{{}, {"twin"}}, {{}, {}}}, 0, 5},
};

TEST_P(LaunchList, StartsAtTheFirstUsableEntry) {
  const LaunchCase& c = GetParam();
  const bool placed = PlacePlayerAtStart(c.list, c.start_index);
  // The x of 5 doubles as the sign for "not placed", so no usable start in the table may lie at x
  // 5.
  EXPECT_EQ(placed, c.want_x != 5) << c.label;
  EXPECT_NEAR(player_->position.x, c.want_x, 1e-4f) << c.label;
  float x = 0, y = 0, z = 0;
  kwObject3DGetTranslate(player_->node, &x, &y, &z);
  EXPECT_NEAR(x, c.want_x, 1e-4f) << "the node goes with it: " << c.label;
}

INSTANTIATE_TEST_SUITE_P(Entries, LaunchList, ::testing::ValuesIn(kLaunches));

// ---- In flight ----

struct PlaceCase {
  float throttle, want_command;
  bool want_afterburner;
};

class PlaceInFlight : public PlayerPlacementTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(PlaceInFlight, AThrottleAboveOneIsTheAfterburner) {
  const PlaceCase& c = GetParam();
  // Starting from dead shows that the placement itself makes the aircraft live.
  player_->state = VEHICLE_DEAD;
  PlacePlayer({10, 400, 20}, {0, 1.5f, 0}, 60, c.throttle);
  EXPECT_FLOAT_EQ(player_->throttle_command, c.want_command);
  EXPECT_EQ(player_->afterburner, c.want_afterburner);
  EXPECT_NEAR(forwardSpeed(player_), 60, 1e-3f);
  EXPECT_NEAR(player_->position.y, 400, 1e-4f);
  EXPECT_EQ(player_->state, VEHICLE_LIVE);
  EXPECT_FALSE(player_->gear_down);
}

// Exactly 1.0 is still plain full throttle; only above it does the afterburner light, and 1.2 is
// then turned into a command of 1.75.
INSTANTIATE_TEST_SUITE_P(Throttles, PlaceInFlight,
                         ::testing::Values(PlaceCase{1.2f, 1.75f, true}, PlaceCase{1.0f, 1.0f, false},
                                           PlaceCase{0.5f, 0.5f, false}));

// ---- The stations ----

TEST(StationRoundsTest, PairedStationsSplitTheLargerHalfFirst) {
  struct Row {
    int station, count, first, second;
  };
  // Stations 2, 3 and 5 split: 5 rounds become 3 and 2, and a single round goes to the first half.
  // Stations 0, 1 and 6 put the whole count into the first value and 0 into the second.
  for (const Row& r : {Row{3, 5, 3, 2}, Row{2, 4, 2, 2}, Row{5, 1, 1, 0}, Row{0, 5, 5, 0}, Row{1, 2, 2, 0},
                       Row{6, 3, 3, 0}}) {
    // Neither value can be a real result, so a half that StationRounds failed to write would show.
    int out[2] = {-9, -9};
    StationRounds(r.station, r.count, out);
    EXPECT_EQ(out[0], r.first) << "station " << r.station;
    EXPECT_EQ(out[1], r.second) << "station " << r.station;
  }
}

TEST_F(PlayerPlacementTest, GunsOnlyHangsTanksOnTheMiddleStations) {
  // Every station starts with 4, so the result shows what guns_only changes: stations 0 and 1 keep
  // it, 4 and 6 get 18, and 2, 3 and 5 get -1.
  std::fill(g_player_mission.station_weapons, g_player_mission.station_weapons + VEHICLE_STATIONS, 4);
  g_player_mission.guns_only = true;
  LoadPlayerStations(player_);
  EXPECT_EQ(std::vector<int>(player_->loadout, player_->loadout + VEHICLE_STATIONS),
            (std::vector<int>{4, 4, -1, -1, 18, -1, 18}));
}

// ---- The switch ----

TEST_F(PlayerPlacementTest, TheSwitchMovesEveryReferenceToTheNewAircraftAndHappensOnce) {
  // Used only to set up references before the switch; afterwards the checks compare with the new
  // aircraft and never look into the old one.
  CVehicle* old = player_;
  CVehicle* hunter = vehicleNamed("fighter_a_01");
  CVehicle* tank = vehicleNamed("tank_a_01");
  hunter->target = hunter->current_target = {TARGET_VEHICLE, old};
  // These point at members inside the old aircraft, so replacing the target alone would leave them
  // on the wrong vehicle's data.
  hunter->lock_target_position = &old->position;
  hunter->lock_target_velocity = &old->velocity;
  tank->padlock_target = {TARGET_VEHICLE, old};
  tank->locked_target = old;
  g_window_camera.slots[1].target = {TARGET_VEHICLE, old};
  g_window_camera.slots[1].vehicle_id = old->id;
  // A slot that watches another vehicle is the counter-check: the switch must leave it on the
  // tank.
  g_window_camera.slots[2].target = {TARGET_VEHICLE, tank};
  ASSERT_TRUE(SwitchPlayerPlane(true));
  CVehicle* fury = g_player_vehicle;
  ASSERT_NE(fury, nullptr);
  EXPECT_TRUE(fury->is_fury);
  EXPECT_EQ(hunter->target.object, fury);
  EXPECT_EQ(hunter->current_target.object, fury);
  EXPECT_EQ(hunter->lock_target_position, &fury->position);
  EXPECT_EQ(hunter->lock_target_velocity, &fury->velocity);
  EXPECT_EQ(tank->padlock_target.object, fury);
  EXPECT_EQ(tank->locked_target, fury);
  EXPECT_EQ(g_window_camera.slots[1].target.object, fury);
  EXPECT_EQ(g_window_camera.slots[1].vehicle_id, fury->id);
  EXPECT_EQ(g_window_camera.slots[2].target.object, tank);
  EXPECT_EQ(g_viewed_vehicle, fury);
  // Taken after the first switch. The second call must report success as well, yet keep the same
  // aircraft and add no vehicle to the list.
  const int count = g_vehicle_list.count;
  const int32_t id = fury->id;
  ASSERT_TRUE(SwitchPlayerPlane(true));
  EXPECT_EQ(g_player_vehicle->id, id);
  EXPECT_EQ(g_vehicle_list.count, count);
}

}  // namespace player_events_test
