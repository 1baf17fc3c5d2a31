// The network game over the demo world: the game runs as one peer of an
// in-memory session, the others are bare peers whose messages the tests
// write and whose received messages they read.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/qNetwork/net_fixture.h"
#include "game/app/GameLinks.h"
#include "game/demo/demo_player.h"
#include "game/hud/CHud.h"
#include "game/netgame/Netgame.h"
#include "game/settings/Settings.h"
#include "app/qAppSettings.h"
#include "test_temp_dir.h"
#include "game/weapons/Weapons.h"
#include "game/world/WeaponShared.h"
#include "qReader/qRdr.h"
#include "qUtil/qUtlTimer.h"
#include "qVideo/qVideo.h"
#include "qWeapon/qWeapon.h"

inline float net_test_countdown = 0;
inline std::vector<std::string> net_test_fatal;

class NetGameTest : public DemoPlayerTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DemoPlayerTest::SetUp());
    ASSERT_NO_FATAL_FAILURE(LoadDemoAnimations());
    ASSERT_EQ(qRdrOpenArchive("qbd\\c1\\m01\\qrdr.qbd", 0), 1);
    qWepInit();
    LoadWeapons(demo_.world, "weapons.qrd", 1);
    g_player_loadout = kDefaultPlayerLoadout;
    player_ = SetUpJetOnDeck();
    ASSERT_NE(player_, nullptr);
    ApplyLoadout(player_);
    // A network game, in a settings store of the test's own.
    setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
    qAppInitSettings("KelvoNetTest", "Net", "1");
    ASSERT_EQ(LoadSettings(nullptr), 1);
    SetNetwork(1);
    net_seen.clear();
    net_test_fatal.clear();
    net_test_countdown = 0;
    // A network game's links, its countdown, box and waits the test's own.
    GameLinks links = ProgramLinks(GameLinkSet::kNetwork);
    links.net.set_countdown = [](float s) { net_test_countdown = s; };
    links.net.get_remaining = [] { return net_test_countdown; };
    links.net.host_settings = kNoCall;
    links.net.fatal = [](const char*, const char* text, int) { net_test_fatal.push_back(text); };
    links.net.pump_events = kNoCall;
    links.net.sleep_ms = kNoCall;
    InstallGameLinks(links);
    qVidFrameCounter = 100;
    HudInstance().scoreboard.entries.clear();
  }
  void TearDown() override {
    if (started_) peers_->with(me_, [] {
        FreeNetPeers();
        ShutdownNetGame();
      });
    peers_.reset();
    hub_.reset();
    FreeVehicles();
    qWepUnload();
    SetNetwork(0);
    qAppFreeSettings();
    InstallGameLinks(ProgramLinks());
    DemoPlayerTest::TearDown();
  }

  // A session of n players, all in one team: the game is player `me`, the
  // host is player 0.
  void open(int players, int me) {
    me_ = me;
    hub_ = std::make_unique<PlatNetMemoryHub>("Net Test", 8);
    peers_ = std::make_unique<NetPeers>();
    for (int i = 0; i < players; ++i) {
      const std::string name = "pilot" + std::to_string(i);
      peers_->add(hub_->join(name).release(), name);
      if (i != me)
        for (int16_t kind : {8, 9, 10, 11, 15, 16, 17}) qNetAddHandler(kind, netRecord);
    }
    peers_->settle();
    peers_->with(0, [] { return qNetCreateGroup("Blue"); });
    peers_->settle();
    uint32_t group = 0;
    const char* name = nullptr;
    peers_->with(0, [&] { return qNetFirstGroup(&group, &name); });
    for (int i = 0; i < players; ++i) peers_->with(i, [&] { return qNetJoinGroup(group); });
    peers_->settle();
  }
  // The mission's network phases of the load, as the game's peer.
  void start() {
    started_ = true;
    peers_->with(me_, [] {
      RequestNetGameInfo();
      RegisterNetHandlers();
      StartNetGame();
    });
  }
  template <typename F>
  auto game(F f) {
    return peers_->with(me_, f);
  }
  uint32_t id(int i) { return peers_->id(i); }
  // A bare peer broadcasts the bytes; every peer then receives.
  void send(int from, const std::vector<uint8_t>& bytes, bool settle = true) {
    peers_->with(from, [&] { return qNetBroadcast(bytes.data(), static_cast<int>(bytes.size())); });
    if (settle) peers_->settle();
  }
  NetVehicleState state(int from, const Vec3& at) {
    NetVehicleState s;
    s.sender = id(from);
    s.position = at;
    s.health = 100;
    return s;
  }
  // What a bare peer received of a kind.
  std::vector<std::vector<uint8_t>> seen(int peer, int kind) {
    std::vector<std::vector<uint8_t>> out;
    for (const NetSeen& s : net_seen)
      if (s.peer == peers_->contexts[static_cast<size_t>(peer)] && s.kind == kind) out.push_back(s.bytes);
    return out;
  }

  CVehicle* player_ = nullptr;
  std::unique_ptr<PlatNetMemoryHub> hub_;
  std::unique_ptr<NetPeers> peers_;
  int me_ = 0;
  bool started_ = false;
  TestTempDir config_{"net_config"};
};
