// Two whole game instances, each the program in its own process with its own
// mirror of the run tree, meet through the lobby over ENet on the loopback:
// one opens a session from the main menu's multiplayer page with the
// creation dialog's choices, the other finds it in the session dialog and
// joins the team "Red"; both load the same mission and fly it together for
// a minute of flight at a fixed frame time: each sees the other's jet move
// and its missile launched, and a kill scores on both scoreboards; when the
// time runs out both end on the after-action page. Each draws the count
// line "net:2" on its screen while both fly.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "game/app/AppStates.h"
#include "game/app/Vantir2App.h"
#include "game/app/Vantir2Calls.h"
#include "game/frontend/Briefing.h"
#include "game/frontend/FrontendScreens.h"
#include "game/frontend/Multiplayer.h"
#include "game/frontend/MultiplayerDialogs.h"
#include "game/hud/CHud.h"
#include "game/mission/Mission.h"
#include "game/mission/MissionCalls.h"
#include "game/mission/MissionTimer.h"
#include "game/netgame/Netgame.h"
#include "game/settings/Settings.h"
#include "game/weapons/Weapons.h"
#include "game/world/World.h"
#include "platform/plat_net.h"
#include "platform/plat_window.h"
#include "qClass/kwQuery.h"
#include "qClass/kwTransform.h"
#include "qNetwork/qNetwork.h"
#include "qUtil/qUtlTimer.h"
#include "qWeapon/qWeapon.h"
#include "free_ports.h"
#include "game/net_line.h"
#include "test_run_mirror.h"
#include "test_temp_dir.h"

namespace net_demo_mission_test {

constexpr float kDt = 1.0f / 30;
// A minute of flight; the sanitizers' build, whose frames cost many times
// more, flies half of it and may take longer.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kFlightFrames = 30 * 30;
constexpr int kDeadlineSeconds = 480;
#else
constexpr int kFlightFrames = 60 * 30;
constexpr int kDeadlineSeconds = 240;
#endif
using Clock = std::chrono::steady_clock;

// The child's exit codes: each names the step that failed.
enum Exit : int {
  kOk = 0,
  kNoStart = 2,
  kNoLobby = 3,
  kNoSession = 4,
  kPassFailed = 5,
  kNoFlight = 6,
  kNeverSawTheOther = 7,
  kOtherStoodStill = 8,
  kNoRemoteMissile = 9,
  kNoScore = 10,
  kNotFinite = 11,
  kOtherMission = 12,
  kNoTeams = 13,
  kNoAfterAction = 14,
  kWrongLead = 15,
  kNoWorker = 16,
  kNetOffMain = 17,
  kNoNetLine = 18,
};

bool pass(Vantir2App& app) {
  int result = 0;
  return app.RunPass(&result) == 0;
}

// Passes until `done`, at most until the deadline.
template <class Done>
bool passUntil(Vantir2App& app, Clock::time_point deadline, Done done) {
  while (!done()) {
    if (Clock::now() > deadline || !pass(app)) return false;
  }
  return true;
}


void pressEnter() {
  platPostMessage(platMainWindow(), PLAT_WM_KEYDOWN, 40, 0);
  platPostMessage(platMainWindow(), PLAT_WM_KEYUP, 40, 0);
}

// The dialogs as a player answers them: the creation dialog's choices as
// they stand; in the session dialog, once the session is listed, the team
// "Red" and Enter, which joins. Neither waits past the test's deadline.
Clock::time_point g_dialog_deadline;
void answerDialogs(CDlgCmn* d, int pass) {
  if (Clock::now() > g_dialog_deadline) {
    d->EndDialog(IDCANCEL);
    return;
  }
  if (d->template_id == 174 && pass == 1) pressEnter();
  auto* m = dynamic_cast<CMultiMissionsDialog*>(d);
  if (m && m->session_count > 0 && m->team_edit && m->team_edit->text != "Red") {
    m->team_edit->text = "Red";
    pressEnter();
  }
}

// The main menu's multiplayer page, then the session opened or joined.
int throughTheLobby(Vantir2App& app, bool host, Clock::time_point deadline) {
  if (!passUntil(app, deadline, [&] { return app.GetCurrentState() == &g_main_menu_state && g_main_menu_state.Current(); }))
    return kNoLobby;
  CMainMenuScreen* menu = g_main_menu_state.Current();
  if (!menu->multiplayer.image) return kNoLobby;
  menu->multiplayer.OnClick();
  if (!passUntil(app, deadline, [&] { return app.GetCurrentState() == &g_multiplayer_state; })) return kNoLobby;
  auto* page = static_cast<CMultiplayerScreen*>(g_multiplayer_state.screen);
  if (!page || !page->play.image || !page->new_session.image) return kNoLobby;
  g_dialog_deadline = deadline;
  g_dialog_host.before_pump = answerDialogs;
  (host ? page->new_session : page->play).OnClick();
  // The page runs its dialog at its next tick; the road then loads the mission.
  if (!passUntil(app, deadline, [&] { return qNetInSession() && GetNetwork(); })) return kNoSession;
  g_dialog_host = DialogHost();
  if (qNetIsHost() != (host ? 1 : 0)) return kNoSession;
  return kOk;
}

// A projectile in flight whose owner word is the relayed launch's.
bool remoteMissileFlies() {
  for (int i = 0; i < qWepCount(); ++i)
    for (const Projectile* p = qWepGet(i)->active; p; p = p->next)
      if (p->owner_vehicle == reinterpret_cast<void*>(0x2000000)) return true;
  return false;
}

// The other player's peer, or null.
NetPeer* otherPeer() {
  for (int i = 0; i < NetPeerCount(); ++i)
    if (NetPeerAt(i)->id != qNetGetLocalId() && NetPeerAt(i)->vehicle) return NetPeerAt(i);
  return nullptr;
}

int hostKills() {
  for (const CHudNetplay::Entry& e : HudInstance().scoreboard.entries)
    if (static_cast<uint32_t>(e.id) == qNetGetHostId()) return e.kills;
  return -1;
}

// A child's own run tree, settings and input, at the fixed frame time.
void childSetUp(const std::filesystem::path& mirror) {
  std::filesystem::current_path(mirror / "game");
  setenv("XDG_RUNTIME_DIR", mirror.c_str(), 1);
  setenv("XDG_CONFIG_HOME", mirror.c_str(), 1);
  setenv("KELVO_INPUT_SCRIPT", (mirror / "keys.txt").c_str(), 1);
  setenv("KELVO_QUIT_AFTER_MS", "300000", 1);
  platShutdown();
  g_mission = CMission{};
  vantir2_calls.qUtlTimerUpdate = [] {
    qutl_frame_time = kDt;
    return kDt;
  };
}

int g_test_stderr = 2;

int fly(bool host, const std::filesystem::path& mirror, const uint16_t ports[2], int done_out, int done_in) {
  childSetUp(mirror);
  g_test_stderr = dup(2);
  Vantir2App app;
  if (!app.InitInstance()) return kNoStart;
  SetNetSessionPort(ports[0]);
  SetNetDiscoveryPort(ports[1]);
  const auto deadline = Clock::now() + std::chrono::seconds(kDeadlineSeconds);
  if (const int r = throughTheLobby(app, host, deadline); r != kOk) return r;
  if (!passUntil(app, deadline, [&] { return app.in_game_state.flight_seconds > 0; })) return kPassFailed;
  if (!g_player_vehicle || !g_mission.loaded) return kNoFlight;
  // Both fly the mission the host chose: the creation dialog's first location.
  if (g_mission.theatre != 1 || g_mission.mission != 1) return kOtherMission;
  if (qNetGetLocalTeamSlot() < 0) return kNoTeams;

  int seen_frames = 0, launches = 0, frame = 0;
  bool moved = false, saw_missile = false, killed = false, net_line = false;
  Vec3 first_seen = {0, 0, 0};
  // The flight, and then on until this side has seen everything and the
  // other side has said it has too.
  bool told = false, heard = false;
  while (frame < kFlightFrames || !told || !heard) {
    if (Clock::now() > deadline) break;
    if (!pass(app)) return kPassFailed;
    ++frame;
    if (NetPeer* other = otherPeer()) {
      const Vec3 p = other->vehicle->position;
      if (seen_frames++ == 0) first_seen = p;
      const float dx = p.x - first_seen.x, dz = p.z - first_seen.z;
      moved = moved || dx * dx + dz * dz > 50.0f * 50.0f;
      // Each side fires a missile once the other has been there two seconds,
      // and again every five seconds while it waits.
      if (launches < 4 && seen_frames % 150 == 60) {
        CVehicle* jet = g_player_vehicle;
        if (SelectWeaponSlot(jet, 4) || jet->current_slot == &jet->weapon_slots[4]) {
          jet->weapon_slots[4].rounds = 2;
          jet->fire_request = 1;
          UpdateWeapons(jet);
          ++launches;
        }
      }
      // The client is shot down by a shell of the host's jet once the host
      // knows it: the hit goes through the client's damage code, which
      // reports the kill; the crash's own respawn follows.
      if (!host && !killed && seen_frames == 200) {
        CVehicle* jet = g_player_vehicle;
        WeaponDef* cannon = other->vehicle->weapon_slots[other->vehicle->loadout[0]].weapon;
        if (cannon && jet->healthy_node) {
          KWHit h{};
          h.node = jet->healthy_node;
          kwNodeGetWorldPosition(h.node, &h.point);
          qWepDispatchHit(cannon, other->vehicle->node, h.point, &h, jet->health_max * 2);
        }
        killed = true;
      }
    }
    saw_missile = saw_missile || remoteMissileFlies();
    if (!net_line) {
      const TwoDDrawItem* line = NetLineRecord();
      // The count's own digit is what shows, not the line of one player.
      net_line = line && std::strcmp(line->text, "net:2") == 0 && TextShown(line->text, line->x, line->y, line->font) &&
                 !TextShown("net:1", line->x, line->y, line->font);
    }
    const bool done = moved && saw_missile && hostKills() >= 1 && frame >= kFlightFrames;
    if (done && !told) {
      const char byte = 'd';
      told = write(done_out, &byte, 1) == 1;
    }
    char byte = 0;
    if (!heard && read(done_in, &byte, 1) == 1) heard = true;
  }
  // What this side saw, for a failure's report (the program's own stderr
  // goes to its log).
  dprintf(g_test_stderr,
          "%s: %d frames, the other seen in %d, moved %d, its missile %d, the net line %d, the host's kills %d, "
          "%d peers\n",
          host ? "host" : "client", frame, seen_frames, moved ? 1 : 0, saw_missile ? 1 : 0, net_line ? 1 : 0,
          hostKills(), NetPeerCount());
  for (CVehicle* v = g_vehicle_list.first; v; v = v->next)
    if (!std::isfinite(v->position.x) || !std::isfinite(v->position.y) || !std::isfinite(v->position.z))
      return kNotFinite;
  if (seen_frames == 0) return kNeverSawTheOther;
  if (!moved) return kOtherStoodStill;
  if (!saw_missile) return kNoRemoteMissile;
  if (!net_line) return kNoNetLine;
  if (hostKills() < 1) return kNoScore;
  // The time runs out: the mission ends on the after-action page, whose
  // scoreboard leads with the host's kill, so only the host may start the
  // next game; its exit ends the program.
  g_mission_timer.SetCountdown(0.5f);
  if (!passUntil(app, deadline, [&] { return app.GetCurrentState() == &app.after_action_state; }))
    return kNoAfterAction;
  CAfterActionScreen* page = app.after_action_state.screen;
  if (!page || !page->loaded || !page->exit_button.image) return kNoAfterAction;
  if (page->new_game.enabled != (host ? 1 : 0)) return kWrongLead;
  // Neither leaves (which ends its session) before both are here.
  const char here = 'a';
  if (write(done_out, &here, 1) != 1) return kNoAfterAction;
  bool other_here = false;
  if (!passUntil(app, deadline, [&] {
        char b = 0;
        other_here = other_here || (read(done_in, &b, 1) == 1 && b == 'a');
        return other_here && page->clock > 1.5;
      }))
    return kNoAfterAction;
  page->exit_button.OnClick();
  int result = 0;
  bool ended = false;
  for (int i = 0; i < 100 && !ended; ++i) ended = app.RunPass(&result) != 0;
  app.ExitInstance();
  return ended ? kOk : kNoAfterAction;
}

void keys(const std::filesystem::path& mirror) {
  // Space every 0.3 s for a minute: it passes the introduction's movies.
  std::string text;
  for (int ms = 300; ms < 60000; ms += 300)
    text += std::to_string(ms) + " key 57 down\n" + std::to_string(ms + 50) + " key 57 up\n";
  std::ofstream(mirror / "keys.txt") << text;
}

TEST(NetDemoMission, TwoInstancesMeetInTheLobbyFlyTogetherSeeEachOtherAndScoreAKill) {
  TestTempDir host_dir{"net_host"}, client_dir{"net_client"};
  MirrorRunTree(host_dir.path());
  MirrorRunTree(client_dir.path());
  keys(host_dir.path());
  keys(client_dir.path());
  uint16_t ports[2] = {};
  ASSERT_TRUE(FreeNetPorts(ports));
  int to_client[2], to_host[2];
  ASSERT_EQ(pipe(to_client), 0);
  ASSERT_EQ(pipe(to_host), 0);
  for (int fd : {to_client[0], to_host[0]}) fcntl(fd, F_SETFL, O_NONBLOCK);
  const pid_t host = fork();
  ASSERT_GE(host, 0);
  if (host == 0) std::_Exit(fly(true, host_dir.path(), ports, to_client[1], to_host[0]));
  const pid_t client = fork();
  ASSERT_GE(client, 0);
  if (client == 0) std::_Exit(fly(false, client_dir.path(), ports, to_host[1], to_client[0]));
  for (int fd : {to_client[0], to_client[1], to_host[0], to_host[1]}) close(fd);
  int host_status = 0, client_status = 0;
  ASSERT_EQ(waitpid(host, &host_status, 0), host);
  ASSERT_EQ(waitpid(client, &client_status, 0), client);
  ASSERT_TRUE(WIFEXITED(host_status));
  ASSERT_TRUE(WIFEXITED(client_status));
  EXPECT_EQ(WEXITSTATUS(host_status), kOk) << "the host";
  EXPECT_EQ(WEXITSTATUS(client_status), kOk) << "the client";
}

// The load of a network mission on the loader's real worker thread, as a
// windowed run has it: the load's steps run on the worker, the network's
// phases (the settings' wait, the game's start with its waits and boxes)
// on the main thread before and after it.
std::thread::id g_main_thread;
std::atomic<int> g_steps_on_worker{0}, g_net_phases{0}, g_net_phases_off_main{0};
MissionCalls g_real_calls;

void onThread() {
  ++g_net_phases;
  if (std::this_thread::get_id() != g_main_thread) ++g_net_phases_off_main;
}

int loadOnTheWorker(const std::filesystem::path& mirror, const uint16_t ports[2]) {
  childSetUp(mirror);
  Vantir2App app;
  if (!app.InitInstance()) return kNoStart;
  SetNetSessionPort(ports[0]);
  SetNetDiscoveryPort(ports[1]);
  g_main_thread = std::this_thread::get_id();
  g_briefing_host.threaded = 1;
  g_real_calls = mission_calls;
  mission_calls.BriefingSetProgress = [](float f) {
    if (std::this_thread::get_id() != g_main_thread) ++g_steps_on_worker;
    g_real_calls.BriefingSetProgress(f);
  };
  mission_calls.RequestNetGameInfo = [] {
    onThread();
    g_real_calls.RequestNetGameInfo();
  };
  mission_calls.RegisterNetHandlers = [] {
    onThread();
    g_real_calls.RegisterNetHandlers();
  };
  mission_calls.StartNetGame = [] {
    onThread();
    g_real_calls.StartNetGame();
  };
  const auto deadline = Clock::now() + std::chrono::seconds(kDeadlineSeconds);
  if (const int r = throughTheLobby(app, true, deadline); r != kOk) return r;
  if (!passUntil(app, deadline, [&] { return app.in_game_state.flight_seconds > 0; })) return kPassFailed;
  if (!g_player_vehicle || !g_mission.loaded || NetPeerCount() != 1) return kNoFlight;
  if (g_steps_on_worker == 0) return kNoWorker;
  if (g_net_phases != 3 || g_net_phases_off_main != 0) return kNetOffMain;
  return kOk;
}

TEST(NetDemoMission, ANetworkMissionLoadsOnTheWorkerWithItsNetworkPhasesOnTheMainThread) {
  TestTempDir dir{"net_worker"};
  MirrorRunTree(dir.path());
  keys(dir.path());
  uint16_t ports[2] = {};
  ASSERT_TRUE(FreeNetPorts(ports));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) std::_Exit(loadOnTheWorker(dir.path(), ports));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kOk);
}

}  // namespace net_demo_mission_test
