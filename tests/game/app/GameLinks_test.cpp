// The program's links: its own install leaves no table entry empty, in a
// single-player and in a network game, and an entry missing at start ends
// the program with the entry's name.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/app/GameLinks.h"
#include "game/mission/MissionCalls.h"
#include "game/netgame/Netgame.h"
#include "game/world/WeaponShared.h"
#include "qError/qError.h"

namespace {

// Each test leaves the program's links installed, as it found them.
struct KeepLinks {
  // Being a destructor, this also runs when a failed ASSERT leaves the test early, so each test
  // declares it before it touches the tables.
  ~KeepLinks() { InstallGameLinks(ProgramLinks()); }
};

TEST(GameLinks, TheProgramsOwnInstallLeavesNoEntryEmpty) {
  KeepLinks keep;
  // The program's start (main.cpp), and a network game's links.
  InstallGameLinks(GameLinks{});
  // Proves that the check does report empty tables; otherwise the empty lists expected below would
  // mean nothing.
  ASSERT_FALSE(CheckGameLinks().empty());
  StartGameLinks(ProgramLinks());
  EXPECT_EQ(CheckGameLinks(), std::vector<std::string>{});
  StartGameLinks(ProgramLinks(GameLinkSet::kNetwork));
  EXPECT_EQ(CheckGameLinks(), std::vector<std::string>{});
}

TEST(GameLinks, EveryTableIsNamedAndEmptyOnesListEachEntry) {
  KeepLinks keep;
  InstallGameLinks(GameLinks{});
  const std::vector<std::string> missing = CheckGameLinks();
  // A sample of entries from each of the eight tables, matched as whole strings. Further missing
  // entries do not fail the test, so a new entry needs no change here.
  for (const char* name : {"vantir2_calls.RunInitScript not installed", "mission_calls.ShowSplashBackground not installed",
                           "g_flight_calls.pause_sounds not installed", "g_flight_calls.view_type not installed",
                           "g_weapon_calls.gun_aim_point not installed",
                           "player_event_calls.WingmanFireWeapon not installed",
                           "g_motion_calls.RejoinRouteNet not installed",
                           "g_window_camera_calls.set_window_camera_mode not installed",
                           "g_window_camera_calls.view_current_objective not installed",
                           "g_net_game_calls.debug_health not installed"})
    EXPECT_NE(std::find(missing.begin(), missing.end(), name), missing.end()) << name;
}

// One way to break the links and the report it must give. The lambdas capture nothing, so they
// convert to the plain function pointer.
struct MissingCase {
  void (*remove)(GameLinks* links);
  const char* said;
};

TEST(GameLinks, AMissingEntryEndsTheStartWithCodeOneNamingIt) {
  KeepLinks keep;
  const MissingCase cases[] = {
      {[](GameLinks* l) { l->flight.set_view_type = nullptr; }, "g_flight_calls.set_view_type not installed"},
      {[](GameLinks* l) { l->mission.ShowSplashBackground = nullptr; },
       "mission_calls.ShowSplashBackground not installed"},
      {[](GameLinks* l) { l->hud_window_camera.get_window_camera_mode = nullptr; },
       "g_window_camera_calls.get_window_camera_mode not installed"},
      {[](GameLinks* l) { l->net.fatal = nullptr; }, "g_net_game_calls.fatal not installed"},
      {[](GameLinks* l) { l->app.GoToMainMenu = nullptr; }, "vantir2_calls.GoToMainMenu not installed"},
      // The vehicles' set-up hangs the mission's driver on its process node.
      {[](GameLinks* l) { l->events.UpdateVehicles = nullptr; }, "player_event_calls.UpdateVehicles not installed"},
  };
  for (const MissingCase& c : cases) {
    SCOPED_TRACE(c.said);
    // A fresh copy for each case, so that exactly one entry is missing at a time.
    GameLinks links = ProgramLinks();
    c.remove(&links);
    InstallGameLinks(links);
    // The report count runs on through the whole process, so only its increase by one is compared.
    const int reports = qErrReportCount();
    EXPECT_EQ(CheckGameLinks(), std::vector<std::string>{c.said});
    EXPECT_EQ(qErrReportCount(), reports + 1);
    // StartGameLinks exits the process, so it runs in a child. Here the text is a pattern searched
    // for in the child's stderr, not an exact match as in the check above.
    EXPECT_EXIT(StartGameLinks(links), ::testing::ExitedWithCode(1), c.said);
  }
}

TEST(GameLinks, ANetworkGameTakesTheNetworksEntriesAndItsEndGivesThemBack) {
  KeepLinks keep;
  const GameLinks single = ProgramLinks(GameLinkSet::kNoNetwork);
  const GameLinks network = ProgramLinks(GameLinkSet::kNetwork);
  // If both sets held the same function, the comparisons below could not tell which one is
  // installed.
  ASSERT_NE(single.weapon.send_net_kill, network.weapon.send_net_kill);
  InstallGameLinks(single);
  // A single-player game names no peer.
  EXPECT_EQ(g_weapon_calls.net_peer_name(nullptr), nullptr);
  // The swap to the network's entries happens inside this call, which itself goes through the
  // installed table; the single-player links must therefore be in place first.
  mission_calls.RegisterNetHandlers();
  EXPECT_EQ(g_weapon_calls.send_net_kill, network.weapon.send_net_kill);
  EXPECT_EQ(g_weapon_calls.net_peer_name, network.weapon.net_peer_name);
  mission_calls.ShutdownNetGame();
  EXPECT_EQ(g_weapon_calls.send_net_kill, single.weapon.send_net_kill);
  EXPECT_EQ(g_weapon_calls.net_peer_name, single.weapon.net_peer_name);
}

}  // namespace
