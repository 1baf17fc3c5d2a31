// The animation events against the real game: each event code's effect on
// the player's aircraft, the vehicles, the AI, the turrets, the route nets
// and the mission, the debrief and loadout pages asked of the program's
// application, and the in-game state's hold on the sounds, which play on the
// sound module's memory device; then a run of events in turn.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "game/ai/RouteGraph.h"
#include "game/app/GameLinks.h"
#include "game/app/Vantir2App.h"
#include "game/flight/FlightModel.h"
#include "game/frontend/Debrief.h"
#include "game/frontend/Loadout.h"
#include "game/mission/Mission.h"
#include "game/mission/MissionCalls.h"
#include "game/mission/PlayerEvents.h"
#include "game/mission/VehicleDriver.h"
#include "game/vehicles/LandingApproach.h"
#include "game/flight/VehicleParts.h"
#include "game/weapons/Weapons.h"
#include "game/vehicles/player_placement_fixture.h"
#include "engine/qSound/sound_fixture.h"
#include "qEffect/qEffAnim.h"
#include "qError/qError.h"
#include "qReader/qRdr.h"
#include "qSound/qSound.h"

namespace player_events_test {

// The rows' second animation, distinct from the activation. Only its address is compared, to tell
// "this activation" from "some other run" in the hold and in the loss run.
Animation g_loss_run{};

// Finds the opponent by walking the live vehicle list. The check functions receive only the player
// and the activation, and being plain function pointers they capture nothing, so the fixture's own
// lookup is out of their reach. Returns null when no vehicle has the name; the rows dereference
// the result directly, so the fighter must still be listed after the event.
CVehicle* fighter() {
  for (CVehicle* v = g_vehicle_list.first; v; v = v->next)
    if (v->node_name == "fighter_a_01") return v;
  return nullptr;
}

using StateRequests = std::vector<std::pair<int, CQGameState*>>;

// The placed aircraft under the program's application and its links, so
// that the pages are asked of the application and the sounds held by its
// in-game state as in play; a looped sound plays on the memory device.
class PlayerEventsTest : public PlayerPlacementTest {
 protected:
  // The order matters: the sound file is written before the module starts on the definitions that
  // name it, and the set is loaded before a test can find its sound. The program's links go in
  // after the base's set-up, so they are what the events call whatever the base has installed.
  void SetUp() override {
    sounds_.Open();
    sounds_.writeLoose("a.wav", SoundDevice::wave());
    // A fatal assertion inside a helper returns only from that helper; the wrapper makes it end
    // this set-up as well, so no later step runs on a sound module that failed to start.
    ASSERT_NO_FATAL_FAILURE(sounds_.start("E { { engine_loop \"a.wav\" \"LOOPED\" } }"));
    ASSERT_EQ(qSndLoadSet("E"), 1);
    ASSERT_NO_FATAL_FAILURE(PlayerPlacementTest::SetUp());
    mission_calls = ProgramLinks().mission;
    player_event_calls = ProgramLinks().events;
    // With neither an end animation nor a named loss animation left, a crash finds nothing to play
    // unless a row sets one. The row in which a crash goes straight to the debrief depends on
    // this.
    g_mission.end_anim = nullptr;
    g_mission.file_values.loss_anim.clear();
    g_loadout_open = false;
  }
  // The game's state is global and outlives the fixture, so what the events change is put back for
  // the next test. The sound device closes last, after the held voices have been freed and the
  // base has taken its world down.
  void TearDown() override {
    app_.in_game_state.FreePausedSounds();
    g_loadout_open = false;
    mission_calls = ProgramLinks().mission;
    g_hold_animation = nullptr;
    g_mission.end_anim = nullptr;
    g_mission.mission_clock = 0;
    g_mission.won = g_mission.lost = g_mission.ended = 0;
    FreeTurrets();
    FreeRouteGraphs();
    PlayerPlacementTest::TearDown();
    sounds_.Close();
  }
  // The looped sound started; ASSERT_NE in the caller.
  static QSndVoice* playSound() { return qSndPlay(qSndFind("engine_loop"), 1.0f); }
  // Net 1 of three vertices in a row; its second edge runs over the node
  // "bridge_01".
  void bridgeNet() {
    // Built as a local net, then copied into the global list, which it replaces entirely.
    RouteGraph g;
    g.net_id = 1;
    g.vertices.resize(3);
    for (int i = 0; i < 3; ++i) g.vertices[i].position = {100.0f * i, 0, 0};
    g.edges = {{0, 1, "", {0, 0, 0}, 100, 0, false}, {1, 2, "bridge_01", {0, 0, 0}, 100, 0, false}};
    // Edge indices grouped by vertex, each edge listed once for each of its two ends. A vertex
    // owns the slice that begins at first and is degree long: vertex 0 has {0}, vertex 1 has {0,
    // 1}, vertex 2 has {1}. Changing the edges means rebuilding this array and the slices
    // together.
    g.adjacency = {0, 0, 1, 1};
    g.vertices[0].first = 0, g.vertices[0].degree = 1;
    g.vertices[1].first = 1, g.vertices[1].degree = 2;
    g.vertices[2].first = 3, g.vertices[2].degree = 1;
    g_route_graphs = {g};
    // Binds the copy in the global list, not the local g, since the copy is the net that the event
    // will look at.
    BindNetEdgeNodes(g_route_graphs[0]);
  }
  // The turrets' tick, with no turret on it.
  void turrets() {
    QRdrNode none{};
    ReadTurretList(&none);
  }
  // The state changes queued on the application, as kind and target.
  StateRequests requests() const {
    // Reduces each transition to a pair that compares with ==, keeping the queue's order, so one
    // comparison covers the count, the kind, the target and the sequence.
    StateRequests out;
    for (const QStateTransition& t : app_.transitions) out.emplace_back(t.kind, t.target);
    return out;
  }

  SoundDevice sounds_;
  Vantir2App app_;
};

// ---- The events, one row per code ----

// What an event does besides its own effects: the in-game state's sounds
// held or let go, or the loadout page.
enum Aside { kNothing, kPausesSounds, kResumesSounds, kOpensLoadout };

// One row of the table. arrange runs before the event and check after it; aside and debriefs are
// judged by the test body itself, so a row with an empty check still proves that no page was
// pushed and no sound disturbed. The functions take the base fixture because PlayerEvent, whose
// parameter contains this type, can only be declared later. A row's {} for aside means kNothing.
struct EventCase {
  const char* label;
  int code;
  const char* animation;  // the activation's name
  void (*arrange)(PlayerPlacementTest*, CVehicle* player, Animation* activation);
  void (*check)(CVehicle* player, Animation* activation);
  Aside aside;
  bool debriefs = false;  // the debrief page is pushed
};

// GoogleTest finds this by argument-dependent lookup and prints the label in a failure, where it
// would otherwise dump the struct's bytes.
void PrintTo(const EventCase& c, std::ostream* os) { *os << c.label; }

// Each event from sounds that play and from sounds the in-game state holds
// paused, so that both a stray pause and a stray resume show.
using EventRun = std::tuple<EventCase, bool>;

// The using declarations make protected helpers public, because the rows' lambdas are not members
// of the fixture. Their static_cast to PlayerEvent holds because the test body passes its own this
// to arrange; a test on another fixture must not reuse these rows.
class PlayerEvent : public PlayerEventsTest, public ::testing::WithParamInterface<EventRun> {
 public:
  using PlayerPlacementTest::deckLaunch;
  using PlayerPlacementTest::node;
  using PlayerPlacementTest::vehicleNamed;
  using PlayerEventsTest::bridgeNet;
  using PlayerEventsTest::turrets;
};

void none(PlayerPlacementTest*, CVehicle*, Animation*) {}

// A code has several rows where its effect depends on the activation's name or on the state it
// finds. Where an effect is to clear or set something, the rows mostly arrange the opposite first,
// so that the result can only come from the event.
const EventCase kEvents[] = {
    {"releases the hold of its own activation", 0, "a",
     [](PlayerPlacementTest*, CVehicle*, Animation* a) { g_hold_animation = a; },
     [](CVehicle*, Animation*) { EXPECT_EQ(g_hold_animation, nullptr); }, {}},
    {"keeps the hold of another activation", 0, "a",
     [](PlayerPlacementTest*, CVehicle*, Animation*) { g_hold_animation = &g_loss_run; },
     [](CVehicle*, Animation*) { EXPECT_EQ(g_hold_animation, &g_loss_run); }, {}},
    {"the loss run skips a present and views the player", 1, "mission_lost",
     [](PlayerPlacementTest*, CVehicle*, Animation* a) {
       // Makes the activation itself the loss run, which is what earns the skipped present; the
       // next row leaves this out and expects no skip for the same code.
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
       static_cast<PlayerEvent*>(t)->deckLaunch();
       // Speed, clock and end flags all start nonzero, so the zeros checked afterwards show a real
       // reset.
       p->velocity = {1, 2, 3};
       g_mission.mission_clock = 40;
       g_mission.lost = g_mission.ended = 1;
     },
     [](CVehicle* p, Animation*) {
       EXPECT_NEAR(p->position.x, 50, 1e-4f);
       EXPECT_NEAR(p->position.z, 60, 1e-4f);
       EXPECT_EQ(speed(p), 0);
       EXPECT_EQ(p->state, VEHICLE_LIVE);
       EXPECT_TRUE(p->gear_down);
       EXPECT_EQ(g_present_skip, 1);
       // The mission's flight begins: its clock and its end start afresh.
       EXPECT_EQ(g_mission.mission_clock, 0);
       EXPECT_EQ(g_mission.lost + g_mission.ended, 0);
     },
     kResumesSounds},
    {"the aircraft goes to an animation", 11, "carrier_launch",
     [](PlayerPlacementTest*, CVehicle*, Animation*) { g_blackout_level = g_redout_level = 0.5f; },
     [](CVehicle* p, Animation*) {
       // This state does not only mean a crash: an aircraft carried by an animation has it too,
       // until code 951 makes it live again.
       EXPECT_EQ(p->state, VEHICLE_DEAD);
       EXPECT_EQ(g_blackout_level, 0);
       EXPECT_EQ(g_redout_level, 0);
     },
     {}},
    // The mission's own end animation playing is the loss run.
    {"a crash starts the loss animation", 12, "a",
     [](PlayerPlacementTest*, CVehicle* p, Animation*) {
       p->state = VEHICLE_DEAD;
       g_mission.end_anim = &g_loss_run;
     },
     [](CVehicle*, Animation*) { EXPECT_EQ(g_player_mission.loss_run, &g_loss_run); },
     kPausesSounds},
    {"while the loss animation runs no second starts", 12, "a",
     [](PlayerPlacementTest*, CVehicle* p, Animation*) {
       p->state = VEHICLE_DEAD;
       // No end animation is set here, so an event that overlooked the run in progress would
       // behave as in the next row and push the debrief. The row expects no page and no pause.
       g_player_mission.loss_run = &g_loss_run;
     },
     [](CVehicle*, Animation*) { EXPECT_EQ(g_player_mission.loss_run, &g_loss_run); }, {}},
    {"a crash without a loss animation debriefs", 12, "a",
     [](PlayerPlacementTest*, CVehicle* p, Animation*) { p->state = VEHICLE_DEAD; },
     [](CVehicle*, Animation*) { EXPECT_EQ(g_player_mission.loss_run, nullptr); }, {}, true},
    {"a living player has not crashed", 12, "a", none, [](CVehicle*, Animation*) {}, {}},
    {"the debrief", 13, "mission_won", none, [](CVehicle*, Animation*) { EXPECT_EQ(g_present_skip, 1); }, {}, true},
    {"the world holds", 20, "a", none, [](CVehicle*, Animation* a) { EXPECT_EQ(g_hold_animation, a); }, {}},
    {"projectiles are recalled", 86, "a", none,
     [](CVehicle* p, Animation*) { EXPECT_EQ(p->state, VEHICLE_LIVE); }, {}},
    {"gear and flaps go up", 912, "a", [](PlayerPlacementTest*, CVehicle* p, Animation*) { ResetGearAndFlaps(p, true); },
     [](CVehicle* p, Animation*) {
       EXPECT_FALSE(p->gear_down);
       EXPECT_FALSE(p->flaps_down);
     },
     {}},
    {"the opponents stop", 913, "a",
     [](PlayerPlacementTest* t, CVehicle*, Animation*) {
       static_cast<PlayerEvent*>(t)->vehicleNamed("fighter_a_01")->state = VEHICLE_AI;
       static_cast<PlayerEvent*>(t)->turrets();
     },
     [](CVehicle*, Animation*) {
       EXPECT_EQ(fighter()->ai_disabled, 1);
       EXPECT_FALSE(TurretsEnabled());
     },
     {}},
    {"the opponents start", 914, "mission_launch",
     [](PlayerPlacementTest* t, CVehicle*, Animation*) {
       CVehicle* fighter = static_cast<PlayerEvent*>(t)->vehicleNamed("fighter_a_01");
       fighter->state = VEHICLE_AI;
       fighter->ai_disabled = 1;
       static_cast<PlayerEvent*>(t)->turrets();
       // Switched off by hand, so that finding the turrets enabled afterwards is the event's
       // doing.
       DisableTurrets();
     },
     [](CVehicle*, Animation*) {
       EXPECT_EQ(fighter()->ai_disabled, 0);
       EXPECT_TRUE(TurretsEnabled());
     },
     {}},
    // Started by its trigger's hits, the fall's loaded root is the world.
    {"a route edge's node is destroyed", 950, "bridge_fall",
     [](PlayerPlacementTest* t, CVehicle*, Animation* a) {
       // The net's edge knows the node only by name until bridgeNet binds it, so the node is put
       // in place before the net.
       a->trigger = static_cast<PlayerEvent*>(t)->node("bridge_01");
       a->root = static_cast<PlayerEvent*>(t)->node("world1");
       static_cast<PlayerEvent*>(t)->bridgeNet();
     },
     [](CVehicle*, Animation*) {
       ASSERT_NE(FindRouteGraph(1), nullptr);
       EXPECT_TRUE(FindRouteGraph(1)->edges[1].blocked);
       EXPECT_FALSE(FindRouteGraph(1)->edges[0].blocked);
     },
     {}},
    {"the catapult lets go along the nose", 951, "carrier_launch",
     [](PlayerPlacementTest*, CVehicle* p, Animation*) { p->state = VEHICLE_DEAD; },
     [](CVehicle* p, Animation*) {
       EXPECT_EQ(p->state, VEHICLE_LIVE);
       EXPECT_NEAR(forwardSpeed(p), 6.43f, 1e-3f);
       // The whole speed equals the part along the nose, which leaves no sideways or vertical
       // motion.
       EXPECT_NEAR(speed(p), 6.43f, 1e-3f);
       EXPECT_EQ(g_present_skip, 1);
     },
     {}},
    {"the mid-air start lets go at the start speed", 951, "pilotjetmidair_start",
     [](PlayerPlacementTest*, CVehicle*, Animation*) { g_player_mission.init.speed = 30; },
     [](CVehicle* p, Animation*) { EXPECT_NEAR(forwardSpeed(p), 30, 1e-3f); }, {}},
    {"the mid-air start restores the start state", 952, "pilotjetmidair_start",
     [](PlayerPlacementTest*, CVehicle*, Animation*) {
       g_player_mission.init = {.present = true, .position = {0, 500, 0}, .angles = {0, 1, 0}, .throttle = 0.7f,
                                .speed = 40, .fuel = 0.5f};
     },
     [](CVehicle* p, Animation*) {
       // The start state is used up by the event.
       EXPECT_FALSE(g_player_mission.init.present);
       EXPECT_EQ(p->state, VEHICLE_DEAD);  // and handed to the animation
       EXPECT_NEAR(p->position.y, 500, 1e-4f);
       // The start is turned by 1 radian, so the velocity has to follow the restored heading: 40
       // units a second along the unturned axis would show here as 40 * cos(1), about 21.6.
       EXPECT_NEAR(forwardSpeed(p), 40, 1e-3f);
       EXPECT_FLOAT_EQ(p->throttle_command, 0.7f);
       // The start state gives fuel as a share of the aircraft's full load: 0.5 comes out as 50,
       // against a load of 100.
       EXPECT_NEAR(p->fuel, 50, 1e-4f);
       EXPECT_FALSE(p->gear_down);
     },
     {}},
    {"its vehicle stops", 960, "a",
     [](PlayerPlacementTest* t, CVehicle*, Animation* a) {
       CVehicle* tank = static_cast<PlayerEvent*>(t)->vehicleNamed("tank_a_01");
       tank->rates[1] = tank->max_drive_speed = tank->turns[1] = tank->max_turn_rate = 3;
       // The vehicle events know their vehicle only through the activation's root, so the root
       // must be that vehicle's own node; the check finds the tank again the same way.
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
       tank->hidden_from_sensors = true;
       a->root = tank->node;
     },
     [](CVehicle*, Animation* a) { EXPECT_FALSE(FindVehicleByNode(a->root)->hidden_from_sensors); }, {}},
    {"the second aircraft, inert", 965, "takefury", none,
     [](CVehicle*, Animation*) {
       EXPECT_TRUE(g_player_vehicle->is_fury);
       EXPECT_EQ(g_player_vehicle->state, VEHICLE_DEAD);
     },
     {}},
    {"a refuelling restart loads its own stations for once", 966, "a",
     [](PlayerPlacementTest* t, CVehicle*, Animation*) {
       static_cast<PlayerEvent*>(t)->deckLaunch();
       // Pushes the deck's own entry from first to fourth place. The three entries in front name
       // another node, so arriving at x = 50 shows that the restart did not take its place from
       // them.
       g_player_mission.launch.insert(g_player_mission.launch.begin(), 3, LaunchEntry{{{"nowhere"}}, {"nowhere"}});
       // Fills the player's chosen stations with a value that the expected loadout does not
       // contain. The aircraft must come out with the restart's own set while the choice still
       // reads 9, so the choice serves again at the next ordinary start.
       std::fill(g_player_mission.station_weapons, g_player_mission.station_weapons + VEHICLE_STATIONS, 9);
       g_player_mission.offer_loadout = true;
     },
     [](CVehicle* p, Animation*) {
       EXPECT_EQ(std::vector<int>(p->loadout, p->loadout + VEHICLE_STATIONS),
                 (std::vector<int>{1, 3, 4, 7, -1, -1, -1}));
       EXPECT_NEAR(p->fuel, 25, 1e-4f);
       EXPECT_NEAR(p->position.x, 50, 1e-4f);  // from the fourth entry on
       EXPECT_EQ(g_player_mission.station_weapons[0], 9);
       EXPECT_TRUE(g_player_mission.offer_loadout);
       EXPECT_EQ(g_present_skip, 1);
     },
     {}},
    {"landed on the carrier: rearm on the spot of the carrier's landing zone", 999, "carrier_land",
     [](PlayerPlacementTest* t, CVehicle* p, Animation*) {
       static_cast<PlayerEvent*>(t)->node("deck_spot", nullptr, {10, 20, 30});
       g_landing_sites.Clear();
       g_landing_sites.Add(LandingSite{}, "acarrier_01");
       // The zone and the site share the name "acarrier_01", and that is the link to the deck
       // spot: the approach node is cleared below, so no earlier approach can supply the place.
       g_landing_zones = {{"Carrier", {"deck_spot"}, "acarrier_01"}};
       g_approach_lz_node = nullptr;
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
       // The sites and zones are emptied here because this fixture's TearDown does not touch them.
       // The checks above are non-fatal, so this is reached even when one fails.
       g_landing_sites.Clear();
       g_landing_zones.clear();
       g_approach_lz_node = nullptr;
     },
     kOpensLoadout},
};

// Arranges the row, starts the loop and puts it in the wanted state, raises the event, then checks
// the row's effects, the sound and the page requests.
TEST_P(PlayerEvent, ActsOnTheGame) {
  const auto& [c, held] = GetParam();
  Animation activation{};
  // The activation is zeroed and one byte is held back, so the name stays terminated even if it
  // fills the array.
  std::strncpy(activation.name, c.animation, sizeof activation.name - 1);
  c.arrange(this, player_, &activation);
  QSndVoice* sound = playSound();
  ASSERT_NE(sound, nullptr);
  if (held) app_.in_game_state.PauseSounds();
  ASSERT_EQ(qSndIsPlaying(sound), held ? 0 : 1);
  OnPlayerAnimEvent(&activation, nullptr, c.code);
  // Passes the current player vehicle, not the fixture's pointer, because code 965 can put the
  // player in another aircraft.
  c.check(g_player_vehicle, &activation);
  // A pause stops what plays and holds it; a resume plays it again; the
  // debrief silences what plays without holding it.
  const bool paused = c.aside == kPausesSounds || (held && c.aside != kResumesSounds);
  // Traced through: a crash that starts the loss run leaves the loop held from either start; the
  // flight's start leaves nothing held from either; a debrief keeps a loop that was already held
  // but holds nothing if it was playing.
  EXPECT_EQ(app_.in_game_state.paused_sounds != nullptr, paused);
  // The condition groups as (paused || debriefs), so a debrief expects silence even where nothing
  // is held.
  EXPECT_EQ(qSndIsPlaying(sound), paused || c.debriefs ? 0 : 1);
  StateRequests pages;
  if (c.debriefs) pages.emplace_back(QSTATE_PUSH, &g_debrief_state);
  if (c.aside == kOpensLoadout) pages.emplace_back(QSTATE_PUSH, &g_loadout_state);
  // The expected list is empty for most rows, so a page that no row asked for fails here too.
  EXPECT_EQ(requests(), pages);
}

// Each row runs twice, playing first and then held. The index is part of the name because test
// names must be unique and several rows share a code; the labels contain spaces, which a test name
// may not. The first row gives Code0_0_SoundsPlaying and Code0_1_SoundsHeld.
INSTANTIATE_TEST_SUITE_P(Codes, PlayerEvent, ::testing::Combine(::testing::ValuesIn(kEvents), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<EventRun>& i) {
                           return "Code" + std::to_string(std::get<0>(i.param).code) + "_" + std::to_string(i.index) +
                                  (std::get<1>(i.param) ? "_SoundsHeld" : "_SoundsPlaying");
                         });

TEST_F(PlayerEventsTest, AnUnknownCodeIsReportedAndChangesNothing) {
  Animation activation{};
  // The count is compared as a difference, so reports made before this point do not matter.
  const int before = qErrReportCount();
  const Vec3 at = player_->position;
  QSndVoice* sound = playSound();
  ASSERT_NE(sound, nullptr);
  // A gap between known codes, a known code plus 1000, a negative and a large value: none may be
  // mistaken for a neighbour or a shortened form of a real code.
  const int codes[] = {3, 951 + 1000, -1, 100000};
  for (int code : codes) OnPlayerAnimEvent(&activation, nullptr, code);
  EXPECT_EQ(qSndIsPlaying(sound), 1);
  EXPECT_EQ(app_.in_game_state.paused_sounds, nullptr);
  // Held sounds stay held.
  app_.in_game_state.PauseSounds();
  for (int code : codes) OnPlayerAnimEvent(&activation, nullptr, code);
  EXPECT_EQ(qSndIsPlaying(sound), 0);
  EXPECT_NE(app_.in_game_state.paused_sounds, nullptr);
  // Four codes in each of two rounds, one report for each call.
  EXPECT_EQ(qErrReportCount(), before + 8);
  EXPECT_EQ(player_->position.x, at.x);
  EXPECT_EQ(player_->state, VEHICLE_LIVE);
  EXPECT_TRUE(requests().empty());
}

// The events in the order a launch, a hold and a switch raise them.
TEST_F(PlayerEventsTest, AnimationEventsHoldTheWorldHandTheAircraftOverAndSwitchIt) {
  // The second animation exists only to have a different address, for the attempt to release a
  // hold that it does not own.
  Animation first{}, second{};
  Animation* a = &first;
  Animation* b = &second;
  OnPlayerAnimEvent(a, nullptr, 20);
  EXPECT_EQ(g_hold_animation, a);
  OnPlayerAnimEvent(b, nullptr, 0);
  EXPECT_EQ(g_hold_animation, a);  // only the holding run releases
  OnPlayerAnimEvent(a, nullptr, 0);
  EXPECT_EQ(g_hold_animation, nullptr);
  g_blackout_level = 0.5f;
  OnPlayerAnimEvent(a, nullptr, 11);
  EXPECT_EQ(g_player_vehicle->state, VEHICLE_DEAD);
  EXPECT_EQ(g_blackout_level, 0);
  // The catapult lets go: live again, rolling along the nose.
  OnPlayerAnimEvent(a, nullptr, 951);
  // Code 951 depends on the activation's name: under the mid-air start's name it would give the
  // start state's speed, and this activation does not carry that name, so the catapult's speed is
  // expected.
  const CVehicle* p = g_player_vehicle;
  EXPECT_EQ(p->state, VEHICLE_LIVE);
  EXPECT_NEAR(forwardSpeed(p), 6.43f, 1e-3f);
  EXPECT_NEAR(speed(p), 6.43f, 1e-3f);
  OnPlayerAnimEvent(a, nullptr, 912);
  EXPECT_FALSE(g_player_vehicle->gear_down);
  OnPlayerAnimEvent(a, nullptr, 965);
  // Read through the global again, since the switch may leave p pointing at the earlier aircraft.
  // Code 951 had made the player live, so the dead state below comes from the switch.
  EXPECT_TRUE(g_player_vehicle->is_fury);
  EXPECT_EQ(g_player_vehicle->state, VEHICLE_DEAD);
  OnPlayerAnimEvent(a, nullptr, 2);
  EXPECT_EQ(g_viewed_vehicle, nullptr);
}

}  // namespace player_events_test
