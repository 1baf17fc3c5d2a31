// Two whole game instances, each the program in its own process with its own
// mirror of the run tree, meet through the lobby over ENet on the loopback:
// one opens a session from the main menu's multiplayer page with the
// creation dialog's choices, the other finds it in the session dialog and
// joins the team "Red"; both load the same mission and fly it together for
// a minute of flight at a fixed frame time: each sees the other's jet move
// and its missile launched, and a kill scores on both scoreboards; when the
// time runs out both end on the after-action page. Each draws the count
// line "net:2" on its screen while both fly.
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

#include "game/app/AppStates.h"
#include "game/frontend/Briefing.h"
#include "game/mission/MissionCalls.h"
#include "game/mission/MissionTimer.h"
#include "game/weapons/Weapons.h"
#include "game/world/World.h"
#include "platform/plat_net.h"
#include "qClass/kwQuery.h"
#include "qWeapon/qWeapon.h"
#include "game/net_line.h"
#include "net_two_copies.h"

namespace net_demo_mission_test {

using namespace net_two_copies;
// A minute of flight; the sanitizers' build, whose frames cost many times
// more, flies half of it and may take longer.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kFlightFrames = 30 * 30;
constexpr int kDeadlineSeconds = 480;
#else
constexpr int kFlightFrames = 60 * 30;
constexpr int kDeadlineSeconds = 240;
#endif
// The child's exit codes: each names the step that failed.
enum Exit : int {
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

// A projectile in flight whose owner word is the relayed launch's.
bool remoteMissileFlies() {
  for (int i = 0; i < qWepCount(); ++i)
    for (const Projectile* p = qWepGet(i)->active; p; p = p->next)
      if (p->owner_vehicle == reinterpret_cast<void*>(0x2000000)) return true;
  return false;
}

int g_test_stderr = 2;

int fly(bool host, const std::filesystem::path& mirror, const uint16_t ports[2], int done_out, int done_in) {
  ChildSetUp(mirror);
  g_test_stderr = dup(2);
  Vantir2App app;
  if (!app.InitInstance()) return kNoStart;
  SetNetSessionPort(ports[0]);
  SetNetDiscoveryPort(ports[1]);
  const auto deadline = Clock::now() + std::chrono::seconds(kDeadlineSeconds);
  if (const int r = ThroughTheLobby(app, host, deadline); r != kOk) return r;
  if (!PassUntil(app, deadline, [&] { return app.in_game_state.flight_seconds > 0; })) return kPassFailed;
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
    if (!Pass(app)) return kPassFailed;
    ++frame;
    if (NetPeer* other = OtherPeer()) {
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
      // The client is shot down by the host's jet once the host knows it.
      if (!host && !killed && seen_frames == 200) {
        ShotDownBy(*other);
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
    const bool done = moved && saw_missile && HostKills() >= 1 && frame >= kFlightFrames;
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
          HostKills(), NetPeerCount());
  for (CVehicle* v = g_vehicle_list.first; v; v = v->next)
    if (!std::isfinite(v->position.x) || !std::isfinite(v->position.y) || !std::isfinite(v->position.z))
      return kNotFinite;
  if (seen_frames == 0) return kNeverSawTheOther;
  if (!moved) return kOtherStoodStill;
  if (!saw_missile) return kNoRemoteMissile;
  if (!net_line) return kNoNetLine;
  if (HostKills() < 1) return kNoScore;
  // The time runs out: the mission ends on the after-action page, whose
  // scoreboard leads with the host's kill, so only the host may start the
  // next game; its exit ends the program.
  g_mission_timer.SetCountdown(0.5f);
  if (!PassUntil(app, deadline, [&] { return app.GetCurrentState() == &app.after_action_state; }))
    return kNoAfterAction;
  CAfterActionScreen* page = app.after_action_state.screen;
  if (!page || !page->loaded || !page->exit_button.image) return kNoAfterAction;
  if (page->new_game.enabled != (host ? 1 : 0)) return kWrongLead;
  // Neither leaves (which ends its session) before both are here.
  const char here = 'a';
  if (write(done_out, &here, 1) != 1) return kNoAfterAction;
  bool other_here = false;
  if (!PassUntil(app, deadline, [&] {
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
  if (!ended) return kNoAfterAction;
  return kOk;
}

TEST(NetDemoMission, TwoInstancesMeetInTheLobbyFlyTogetherSeeEachOtherAndScoreAKill) {
  const TwoCopiesEnd end = RunTwoCopies(fly);
  ASSERT_TRUE(end.exited);
  EXPECT_EQ(end.host, kOk) << "the host";
  EXPECT_EQ(end.client, kOk) << "the client";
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
  ChildSetUp(mirror);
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
  if (const int r = ThroughTheLobby(app, true, deadline); r != kOk) return r;
  if (!PassUntil(app, deadline, [&] { return app.in_game_state.flight_seconds > 0; })) return kPassFailed;
  if (!g_player_vehicle || !g_mission.loaded || NetPeerCount() != 1) return kNoFlight;
  if (g_steps_on_worker == 0) return kNoWorker;
  if (g_net_phases != 3 || g_net_phases_off_main != 0) return kNetOffMain;
  return kOk;
}

TEST(NetDemoMission, ANetworkMissionLoadsOnTheWorkerWithItsNetworkPhasesOnTheMainThread) {
  TestTempDir dir{"net_worker"};
  MirrorRunTree(dir.path());
  WriteIntroKeys(dir.path());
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
