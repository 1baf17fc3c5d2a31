// The network game with the game as one peer of an in-memory session: the
// settings, remote vehicles and their smoothing, fire counters and aim
// points, relayed launches, respawns, kills and the host's scores, and the
// messages dropped.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "game/netgame/net_game_fixture.h"
#include "game/vehicles/PlayerSetup.h"
#include "game/world/Vehicle.h"
#include "qImage/qImgFont.h"
#include "qImage/qImage.h"
#include "qMath/qMath.h"
#include "qRender/qRender.h"
#include "qTwoD/TwoDDrawItem.h"

namespace {

constexpr float kHalfPi = 1.5708f;

TEST_F(NetGameTest, AClientTakesTheHostsSettingsClampedAndAppliesThem) {
  open(2, 1);
  NetSettingsMessage m;
  m.sender = id(0);
  m.settings.values[2] = 100000;  // minutes: clamped before they become seconds
  m.settings.values[6] = 2;
  m.settings.values[9] = 1;
  send(0, NetWrite(m), false);  // waiting when the client asks
  start();
  EXPECT_TRUE(net_test_fatal.empty());
  EXPECT_FLOAT_EQ(net_test_countdown, 999 * 60.0f);
  uint8_t guns_only = 1, ammo_a = 0, ammo_b = 0;
  int32_t time_of_day = 0;
  NetGameOptionFields f;
  f.guns_only = &guns_only;
  f.unlimited_ammo_a = &ammo_a;
  f.unlimited_ammo_b = &ammo_b;
  f.time_of_day = &time_of_day;
  game([&] {
    ApplyNetGameSettings(f);
    return 0;
  });
  EXPECT_EQ(guns_only, 0);
  EXPECT_EQ(ammo_a, 1);
  EXPECT_EQ(ammo_b, 1);
  EXPECT_EQ(time_of_day, 2);
  // The client asked for them.
  peers_->settle();
  EXPECT_EQ(seen(0, NET_MSG_INFO_REQUEST).size(), 1u);
}

TEST_F(NetGameTest, TheHostAnswersARequestWithItsOwnSettingsNeverAZeroTimeLimit) {
  open(2, 0);
  start();
  EXPECT_FLOAT_EQ(net_test_countdown, 10 * 60.0f);
  send(1, NetWrite(NetInfoRequest{id(1)}));
  const auto answers = seen(1, NET_MSG_SETTINGS);
  ASSERT_EQ(answers.size(), 1u);
  NetSettingsMessage m;
  ASSERT_TRUE(NetRead(answers[0].data(), static_cast<int>(answers[0].size()), &m));
  EXPECT_EQ(m.settings.values[2], 10);
}

// What the host chose in the lobby is what it answers with, and it flies by
// those choices itself; once the game is shut down nothing of them applies.
TEST_F(NetGameTest, TheHostsLobbyChoicesAreItsAnswerAndItsOwnOptions) {
  open(2, 0);
  NetGameSettings choices;
  const int32_t values[NET_SETTINGS_COUNT] = {1, 5, 25, 0, 0, 1, 0, 0, 1, 1, 0};
  std::copy(values, values + NET_SETTINGS_COUNT, choices.values);
  SetNetHostSettings(&choices);
  start();
  EXPECT_FLOAT_EQ(net_test_countdown, 25 * 60.0f);
  send(1, NetWrite(NetInfoRequest{id(1)}));
  const auto answers = seen(1, NET_MSG_SETTINGS);
  ASSERT_EQ(answers.size(), 1u);
  NetSettingsMessage m;
  ASSERT_TRUE(NetRead(answers[0].data(), static_cast<int>(answers[0].size()), &m));
  EXPECT_EQ(std::vector<int32_t>(m.settings.values, m.settings.values + NET_SETTINGS_COUNT),
            std::vector<int32_t>(values, values + NET_SETTINGS_COUNT));
  uint8_t fuel = 0, guns_only = 0, weather = 0;
  float altitude = 0;
  NetGameOptionFields f;
  f.unlimited_fuel = &fuel;
  f.guns_only = &guns_only;
  f.weather = &weather;
  f.altitude_factor = &altitude;
  game([&] {
    ApplyNetGameSettings(f);
    return 0;
  });
  EXPECT_EQ(fuel, 1);
  EXPECT_EQ(guns_only, 1);
  EXPECT_EQ(weather, 1);
  EXPECT_FLOAT_EQ(altitude, 5000.0f);
  game([] {
    ShutdownNetGame();
    return 0;
  });
  fuel = 0;
  game([&] {
    ApplyNetGameSettings(f);
    return 0;
  });
  EXPECT_EQ(fuel, 0) << "a later mission flown alone keeps its own options";
  SetNetHostSettings(nullptr);
}

// Before it loads, a client asks the host again each second until the
// settings come (the host answers once its own load has begun), and gives
// up after the seconds it was given.
TEST_F(NetGameTest, AClientInTheLobbyAsksAgainUntilTheHostAnswers) {
  open(2, 1);
  static std::function<void()> between;
  static int rounds = 0;
  rounds = 0;
  between = [this] {
    ++rounds;
    peers_->settle();
    // The host's answer once it has heard the third request.
    if (seen(0, NET_MSG_INFO_REQUEST).size() == 3 && rounds % 20 == 1) {
      NetSettingsMessage m;
      m.sender = id(0);
      m.settings.values[NET_SETTING_MISSION] = 5;
      send(0, NetWrite(m), false);
    }
  };
  g_net_game_calls.sleep_ms = [](int) { between(); };
  NetGameSettings got;
  EXPECT_EQ(game([&] { return FetchNetGameSettings(10, &got); }), 1);
  EXPECT_EQ(got.values[NET_SETTING_MISSION], 5);
  EXPECT_EQ(got.values[NET_SETTING_MINUTES], 1) << "held within the limits";
  EXPECT_EQ(seen(0, NET_MSG_INFO_REQUEST).size(), 3u);
  net_seen.clear();
  rounds = 0;
  EXPECT_EQ(game([&] { return FetchNetGameSettings(2, &got); }), 0) << "no answer";
  EXPECT_EQ(seen(0, NET_MSG_INFO_REQUEST).size(), 2u) << "one request a second";
}

// A host gone while a client loads ends the load's waits and nothing more:
// no fatal box, no exit; the flight's first frame leaves for the lobby.
TEST_F(NetGameTest, AHostGoneDuringTheLoadEndsTheWaitsButNotTheProgram) {
  open(2, 1);
  hub_->killHost();
  testing::internal::CaptureStderr();
  start();
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(net_test_fatal.empty()) << net_test_fatal.front();
  EXPECT_EQ(game([] { return qNetSessionLost(); }), 1);
}

TEST_F(NetGameTest, AFirstStateMakesATintedRemoteJetThatEasesTowardItsStates) {
  open(2, 0);
  start();
  ASSERT_EQ(NetPeerCount(), 1);
  EXPECT_EQ(NetPeerAt(0)->vehicle, player_);
  NetVehicleState s = state(1, {100, 200, 300});
  send(1, NetWrite(s));
  ASSERT_EQ(NetPeerCount(), 2);
  NetPeer* p = NetPeerAt(1);
  ASSERT_NE(p->vehicle, nullptr);
  EXPECT_EQ(p->id, id(1));
  EXPECT_STREQ(p->name, "pilot1");
  EXPECT_EQ(p->vehicle->state, VEHICLE_REMOTE);
  EXPECT_EQ(p->vehicle->team, TEAM_ALLIED);
  EXPECT_EQ(p->colour, NetTeamColour(0));
  EXPECT_EQ(p->colour, 45u << 16 | 45u << 8 | 129u);
  EXPECT_NE(p->vehicle->node_anim, nullptr);
  EXPECT_EQ(HudInstance().scoreboard.entries.size(), 2u);
  // The host's clock went to the newcomer.
  EXPECT_FALSE(seen(1, NET_MSG_CLOCK).empty());

  CVehicle* v = p->vehicle;
  v->position = {0, 0, 0};
  s.position = {100, 0, 0};
  send(1, NetWrite(s));
  SmoothRemoteVehicle(v);
  EXPECT_NEAR(v->position.x, 35.0f, 1e-3f);  // 35 % of the way each frame
  SmoothRemoteVehicle(v);
  EXPECT_NEAR(v->position.x, 35.0f + 0.35f * 65.0f, 1e-3f);
  // A second state from the same player makes no second jet.
  EXPECT_EQ(NetPeerCount(), 2);
}

TEST_F(NetGameTest, ADestroyedRemoteJetBurstsStaysRemoteAndItsRunStopsAtTheNextState) {
  open(2, 0);
  start();
  NetVehicleState s = state(1, {0, 300, 0});
  send(1, NetWrite(s));
  CVehicle* v = NetPeerAt(1)->vehicle;
  ASSERT_NE(v, nullptr);
  s.health = 0;
  send(1, NetWrite(s));
  SmoothRemoteVehicle(v);
  EXPECT_EQ(v->state, VEHICLE_REMOTE);
  EXPECT_EQ(v->health, v->health_max);
  ASSERT_NE(v->node_anim_run, nullptr);
  qEffAnimStop(v->node_anim, v->node);
  EXPECT_TRUE(v->net_anim_done);
  s.health = 100;
  send(1, NetWrite(s));
  EXPECT_FALSE(v->net_anim_done);
}

TEST_F(NetGameTest, ThreePlayersRespawnOnTheRingAroundTheOthers) {
  open(3, 2);
  send(0, NetWrite(NetSettingsMessage{id(0), {}}), false);
  start();
  ASSERT_TRUE(net_test_fatal.empty());
  ASSERT_EQ(NetPeerAt(0)->slot, 2);
  send(0, NetWrite(state(0, {0, 100, 0})));
  send(1, NetWrite(state(1, {1000, 100, 0})));
  ASSERT_EQ(NetPeerCount(), 3);
  NetPeerAt(1)->vehicle->position = {0, 100, 0};
  NetPeerAt(2)->vehicle->position = {1000, 100, 0};
  ASSERT_EQ(game([&] { return PlaceRespawn(player_); }), 1);
  EXPECT_NEAR(player_->position.x, 500 + 1853.1f * std::cos(kHalfPi), 0.05f);
  EXPECT_NEAR(player_->position.y, 365.7f, 1e-3f);
  EXPECT_NEAR(player_->position.z, 1853.1f * std::sin(kHalfPi), 0.05f);
  EXPECT_NEAR(player_->angles.y, 0.0f, 1e-3f);
  EXPECT_NEAR(player_->angles.z, 0.1f, 1e-6f);
  EXPECT_FALSE(player_->net_respawn_pending);
}

TEST_F(NetGameTest, ALonePlayerInSlotOneTakesTheSecondSpawnPoint) {
  open(2, 1);
  send(0, NetWrite(NetSettingsMessage{id(0), {}}), false);
  start();
  ASSERT_EQ(NetSpawnPointCount(), 4);
  ASSERT_EQ(NetPeerAt(0)->slot, 1);
  EXPECT_TRUE(player_->net_respawn_pending);
  ASSERT_EQ(game([&] { return PlaceRespawn(player_); }), 1);
  EXPECT_NEAR(player_->position.x, -1500, 1e-3f);
  EXPECT_NEAR(player_->position.y, 365.7f, 1e-3f);
  EXPECT_NEAR(player_->position.z, -600, 1e-3f);
  EXPECT_NEAR(player_->angles.y, kQMthPi, 1e-4f);
  EXPECT_NEAR(player_->angles.z, 0.1f, 1e-6f);
  // A vehicle without a peer is not placed.
  CVehicle* other = SpawnVehicle("fighter_a", "lone_fighter", -1, {0, 100, 0}, {0, 0, 0}, TEAM_ENEMY, 0);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(game([&] { return PlaceRespawn(other); }), 0);
}

TEST_F(NetGameTest, AnUnknownTargetIdKeepsTheAimPointAndAKnownOneAimsAtItsJet) {
  open(2, 0);
  start();
  NetVehicleState s = state(1, {0, 100, 0});
  s.aim_point = {10, 20, 30};
  send(1, NetWrite(s));
  CVehicle* v = NetPeerAt(1)->vehicle;
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->net_aim_point.z, 30.0f);
  EXPECT_EQ(v->lock_target_position, &v->net_aim_point);
  s.target = 4242;
  s.aim_point = {0, 0, 0};
  send(1, NetWrite(s));
  EXPECT_EQ(v->net_aim_point.x, 10.0f);
  EXPECT_EQ(v->net_aim_point.z, 30.0f);
  s.target = static_cast<int32_t>(id(0));
  send(1, NetWrite(s));
  EXPECT_EQ(v->net_aim_point.x, player_->position.x);
  EXPECT_EQ(v->net_aim_point.z, player_->position.z);
}

TEST_F(NetGameTest, GunTwoThenGunZeroInOneFrameFiresGunIndexOne) {
  open(2, 0);
  start();
  NetVehicleState s = state(1, {0, 100, 0});
  send(1, NetWrite(s));
  CVehicle* v = NetPeerAt(1)->vehicle;
  ASSERT_NE(v, nullptr);
  v->loadout[0] = v->loadout[1] = 1;
  qVidFrameCounter = 200;
  s.gun_fired = 2;
  s.gun_direction = {0, 0, -1};
  send(1, NetWrite(s), false);
  s.gun_fired = 0;
  send(1, NetWrite(s));
  EXPECT_EQ(v->net_gun_fired, 2);
  FireRemoteWeapon(v);
  EXPECT_EQ(v->current_gun, 1);
  EXPECT_EQ(v->current_slot, &v->weapon_slots[1]);
  EXPECT_EQ(v->net_gun_fired, 0);
  // In the next frame a zero is taken as it is.
  s.gun_fired = 1;
  send(1, NetWrite(s));
  qVidFrameCounter = 201;
  s.gun_fired = 0;
  send(1, NetWrite(s));
  EXPECT_EQ(v->net_gun_fired, 0);
}

TEST_F(NetGameTest, ALocalMissileFliesAsTheLocalWordAndRepeatsRemotelyAsTheRemoteWord) {
  open(2, 0);
  start();
  send(1, NetWrite(state(1, {0, 300, -500})));
  CVehicle* remote = NetPeerAt(1)->vehicle;
  ASSERT_NE(remote, nullptr);
  WeaponDef* missile = qWepFind("wep_04");
  ASSERT_NE(missile, nullptr);
  ASSERT_TRUE(SelectWeaponSlot(player_, 4));
  player_->fire_request = 1;
  game([&] {
    UpdateWeapons(player_);
    return 0;
  });
  ASSERT_NE(missile->active, nullptr);
  EXPECT_EQ(missile->active->owner_vehicle, reinterpret_cast<void*>(0x1000000));
  peers_->settle();
  const auto launches = seen(1, NET_MSG_WEAPON_LAUNCH);
  ASSERT_EQ(launches.size(), 1u);
  NetWeaponLaunch l;
  ASSERT_TRUE(NetRead(launches[0].data(), static_cast<int>(launches[0].size()), &l));
  EXPECT_EQ(l.weapon, 4);
  EXPECT_EQ(l.sender, id(0));

  // The other player's launch repeats on its remote jet.
  const Projectile* before = missile->active;
  send(1, NetWrite(NetWeaponLaunch{id(1), 4, 0}));
  ASSERT_NE(missile->active, before);
  EXPECT_EQ(missile->active->owner_vehicle, reinterpret_cast<void*>(0x2000000));
  EXPECT_EQ(remote->current_slot, &remote->weapon_slots[4]);
  EXPECT_EQ(remote->net_launch_word, 0);
}

TEST_F(NetGameTest, AnAiMissileIsCancelledAndItsGunFireIsNot) {
  open(2, 0);
  start();
  CVehicle* ai = SpawnVehicle("fighter_a", "net_ai", -1, {0, 300, 0}, {0, 0, 0}, TEAM_ENEMY, 0);
  ASSERT_NE(ai, nullptr);
  void* owner = ai;
  EXPECT_EQ(OnWeaponLaunchHook(qWepFind("wep_04"), &owner), 0);
  EXPECT_EQ(OnWeaponLaunchHook(qWepFind("wep_01"), &owner), 1);
  EXPECT_EQ(owner, ai);
  owner = nullptr;
  EXPECT_EQ(OnWeaponLaunchHook(qWepFind("wep_04"), &owner), 0);
  // A word is no vehicle: a submunition of a relayed launch is not read through it.
  owner = reinterpret_cast<void*>(0x2000000);
  EXPECT_EQ(OnWeaponLaunchHook(qWepFind("wep_04"), &owner), 0);
}

TEST_F(NetGameTest, AKillOfTheHostsMakingScoresOnTheHostAndReachesEveryClient) {
  open(3, 0);
  start();
  send(1, NetWrite(state(1, {0, 300, 0})));
  send(2, NetWrite(state(2, {500, 300, 0})));
  ASSERT_EQ(NetPeerCount(), 3);
  // Player 1 reports the host shot it down.
  send(1, NetWrite(NetKillReport{id(1), static_cast<int32_t>(id(0))}));
  EXPECT_EQ(NetPeerAt(0)->score, 1);
  EXPECT_EQ(NetPeerAt(1)->vehicle->health, 0);
  for (int client : {1, 2}) {
    const auto tables = seen(client, NET_MSG_SCORES);
    ASSERT_EQ(tables.size(), 1u) << client;
    NetScoreTable t;
    ASSERT_TRUE(NetRead(tables[0].data(), static_cast<int>(tables[0].size()), &t));
    ASSERT_EQ(t.count, 3);
    EXPECT_EQ(t.entries[0].id, static_cast<int32_t>(id(0)));
    EXPECT_EQ(t.entries[0].score, 1);
  }
  const CHudNetplay& board = HudInstance().scoreboard;
  ASSERT_EQ(board.entries.size(), 3u);
  EXPECT_EQ(board.entries[0].id, static_cast<int32_t>(id(0)));
  EXPECT_EQ(board.entries[0].kills, 1);

  // The host shot down by player 2's jet: reported, and scored at once.
  CVehicle* killer = NetPeerAt(2)->vehicle;
  game([&] {
    SendNetKill(killer);
    return 0;
  });
  peers_->settle();
  EXPECT_EQ(NetPeerAt(2)->score, 1);
  EXPECT_EQ(seen(1, NET_MSG_KILL).size(), 1u);
  EXPECT_EQ(seen(2, NET_MSG_KILL).size(), 2u);
}

TEST_F(NetGameTest, APlayerWhoLeavesLosesItsJetAndItsRow) {
  open(2, 0);
  start();
  send(1, NetWrite(state(1, {0, 300, 0})));
  CVehicle* v = NetPeerAt(1)->vehicle;
  ASSERT_NE(v, nullptr);
  peers_->with(1, [] {
    qNetShutdown();
    return 0;
  });
  hub_->inject(id(0), PlatNetEvent{PlatNetEventType::PLAYER_DESTROYED, 0, id(1), {}, {}});
  peers_->settle();
  EXPECT_EQ(NetPeerCount(), 1);
  EXPECT_EQ(HudInstance().scoreboard.entries.size(), 1u);
  // Its jet is gone from the list, freed with its tree.
  for (const CVehicle* w = g_vehicle_list.first; w; w = w->next) EXPECT_NE(w, v);
}

// Forged and malformed messages, each from a bare peer to the game as a
// client: none changes anything.
struct NetForged {
  const char* what;
  int from;  // 0 the host, 2 another client
  std::vector<uint8_t> (*bytes)(uint32_t host, uint32_t client, uint32_t game);
};

std::vector<uint8_t> netForgedSettings(uint32_t, uint32_t client, uint32_t) {
  NetSettingsMessage m;
  m.sender = client;
  m.settings.values[2] = 3;
  return NetWrite(m);
}
std::vector<uint8_t> netForgedNaN(uint32_t, uint32_t client, uint32_t) {
  NetVehicleState s;
  s.sender = client;
  auto b = NetWrite(s);
  const float nan = std::nanf("");
  std::memcpy(b.data() + 8, &nan, 4);
  return b;
}
std::vector<uint8_t> netForgedGun(uint32_t, uint32_t client, uint32_t) {
  NetVehicleState s;
  s.sender = client;
  auto b = NetWrite(s);
  b[52] = 7;
  return b;
}
std::vector<uint8_t> netForgedScores(uint32_t host, uint32_t, uint32_t) {
  std::vector<uint8_t> b = NetWrite(NetScoreTable{host, 0, {}});
  b.resize(12 + 8 * 40, 0);
  b[2] = static_cast<uint8_t>(b.size());
  b[3] = static_cast<uint8_t>(b.size() >> 8);
  b[8] = 40;
  return b;
}
std::vector<uint8_t> netForgedKill(uint32_t, uint32_t client, uint32_t) {
  return NetWrite(NetKillReport{client, 0x7777});
}
std::vector<uint8_t> netForgedClientScores(uint32_t, uint32_t client, uint32_t game) {
  NetScoreTable t;
  t.sender = client;
  t.count = 1;
  t.entries[0] = {static_cast<int32_t>(game), 9};
  return NetWrite(t);
}
std::vector<uint8_t> netForgedClock(uint32_t, uint32_t client, uint32_t) {
  return NetWrite(NetClockMessage{client, 1.0f, 0});
}

TEST_F(NetGameTest, ForgedAndMalformedMessagesAreDropped) {
  const NetForged cases[] = {
      {"a client's settings", 2, netForgedSettings},       {"a NaN position", 2, netForgedNaN},
      {"gun 7", 2, netForgedGun},                          {"40 score entries", 0, netForgedScores},
      {"a kill by an unknown player", 2, netForgedKill},   {"a client's scores", 2, netForgedClientScores},
      {"a client's clock", 2, netForgedClock},
  };
  open(3, 1);
  NetSettingsMessage m;
  m.sender = id(0);
  m.settings.values[2] = 5;
  send(0, NetWrite(m), false);  // waiting when the client asks
  start();
  ASSERT_FLOAT_EQ(net_test_countdown, 300.0f);
  for (const NetForged& c : cases) {
    SCOPED_TRACE(c.what);
    send(c.from, c.bytes(id(0), id(2), id(1)));
    EXPECT_EQ(NetPeerCount(), 1);
    EXPECT_EQ(NetGameCurrentSettings().values[2], 5);
    EXPECT_FLOAT_EQ(net_test_countdown, 300.0f);
    EXPECT_EQ(NetPeerAt(0)->score, 0);
    EXPECT_EQ(player_->health, player_->health_max);
  }
  // A state whose sender is no player of the session makes no jet.
  NetVehicleState s;
  s.sender = 0x5151;
  const auto b = NetWrite(s);
  game([&] {
    OnNetVehicleState(s.sender, reinterpret_cast<const QNetMessage*>(b.data()));
    return 0;
  });
  EXPECT_EQ(NetPeerCount(), 1);
}

TEST_F(NetGameTest, TheStateGoesOutEverySecondFrameWithTheGunAndTheLockedPeer) {
  open(2, 0);
  start();
  send(1, NetWrite(state(1, {0, 300, 0})));
  player_->locked_target = NetPeerAt(1)->vehicle;
  player_->net_gun_fired = 2;
  player_->net_gun_direction = {1, 0, 0};
  net_test_countdown = 100;
  qVidFrameCounter = 301;
  game([&] { return SendVehicleState(player_); });
  peers_->settle();
  EXPECT_TRUE(seen(1, NET_MSG_VEHICLE_STATE).empty());
  qVidFrameCounter = 302;
  player_->net_gun_fired = 0;
  game([&] { return SendVehicleState(player_); });
  peers_->settle();
  const auto states = seen(1, NET_MSG_VEHICLE_STATE);
  ASSERT_EQ(states.size(), 1u);
  NetVehicleState s;
  ASSERT_TRUE(NetRead(states[0].data(), static_cast<int>(states[0].size()), &s));
  EXPECT_EQ(s.gun_fired, 2);  // copied in the odd frame
  EXPECT_EQ(s.gun_direction.x, 1.0f);  // with the counter it travels with
  EXPECT_EQ(s.target, static_cast<int32_t>(id(1)));
  EXPECT_EQ(s.position.x, player_->position.x);
}

// The game's "net:%d" line is a record of the timed draw list, which the
// HUD's frame draws (16.101 step 2): it is drawn at 320,450 and leaves the
// list with the peers.
TEST_F(NetGameTest, TheNetLineIsOnTheDrawListTheHudDrawsUntilThePeersGo) {
  // The program's bitmap fonts, which the line is drawn in.
  ASSERT_EQ(qRdrOpenArchive("qbd\\qrdr.qbd", 0), 1);
  qImgInit(nullptr, 1);
  ASSERT_EQ(qImgLoadFonts("fonts.qrd"), 0);
  open(2, 1);
  start();
  const TwoDDrawItem* line = nullptr;
  for (const TwoDDrawItem* i = TwoDDrawItem::Head(); i; i = i->next)
    if (i->kind == QTWOD_ITEM_TEXT && std::strncmp(i->text, "net:", 4) == 0) line = i;
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->x, 320);
  EXPECT_EQ(line->y, 450);
  // Drawn into a cleared screen, the list marks the rows of the line.
  auto drawn = [] {
    qVidClearRender(nullptr);
    int marked = 0;
    if (qVidLockRender() != 0) return -1;
    const QVidRect view{0, 0, qVidGetRenderWidth(), qVidGetRenderHeight()};
    qRndrSetTarget(qVidGetRenderPixels(), &view, 16, qVidGetRenderPitch());
    auto at = [&](int x, int y) { return qVidGetRenderPixels()[y * (qVidGetRenderPitch() / 2) + x]; };
    const uint16_t cleared = at(320, 445);
    DrawTwoDItems();
    for (int y = 440; y < 470 && y < view.bottom; ++y)
      for (int x = 320; x < 400 && x < view.right; ++x)
        if (at(x, y) != cleared) ++marked;
    qVidUnlockRender();
    return marked;
  };
  EXPECT_GT(drawn(), 0);
  game([] { FreeNetPeers(); });
  for (const TwoDDrawItem* i = TwoDDrawItem::Head(); i; i = i->next) EXPECT_NE(i, line);
  EXPECT_EQ(drawn(), 0);
  qImgFreeFonts();
}

}  // namespace
