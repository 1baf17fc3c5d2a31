// Two whole game instances, each the program in its own process with its own
// mirror of the run tree, fly the first demo mission together over ENet on
// the loopback for 30 s of flight at a fixed frame time: each sees the
// other's jet move and its missile launched, and a kill scores on both
// scoreboards.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "game/app/Vantir2App.h"
#include "game/app/Vantir2Calls.h"
#include "game/hud/CHud.h"
#include "game/mission/Mission.h"
#include "game/netgame/Netgame.h"
#include "game/settings/Settings.h"
#include "game/weapons/Weapons.h"
#include "game/world/World.h"
#include "platform/plat_net.h"
#include "platform/plat_window.h"
#include "qNetwork/qNetwork.h"
#include "qUtil/qUtlTimer.h"
#include "qWeapon/qWeapon.h"
#include "test_run_mirror.h"
#include "test_temp_dir.h"

namespace net_demo_mission_test {

constexpr float kDt = 1.0f / 30;
constexpr int kFlightFrames = 30 * 30;
using Clock = std::chrono::steady_clock;

// The child's exit codes: each names the step that failed.
enum Exit : int {
  kOk = 0,
  kNoStart = 2,
  kNoSession = 3,
  kNoTeams = 4,
  kPassFailed = 5,
  kNoFlight = 6,
  kNeverSawTheOther = 7,
  kOtherStoodStill = 8,
  kNoRemoteMissile = 9,
  kNoScore = 10,
  kNotFinite = 11,
};

bool pass(Vantir2App& app) {
  int result = 0;
  return app.RunPass(&result) == 0;
}

// Receives for at most `ms` of real time until `done`.
template <class Done>
bool receiveUntil(int ms, Done done) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (Clock::now() > end) return false;
    qNetReceive(-1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

uint32_t groupNamed(const char* wanted) {
  uint32_t id = 0;
  const char* name = nullptr;
  for (int ok = qNetFirstGroup(&id, &name); ok; ok = qNetNextGroup(&id, &name))
    if (name && std::string(name) == wanted) return id;
  return 0;
}

// The session: the host opens it on a free port and tells the port through
// the pipe; the client joins. Two teams, Blue the host's and Red the client's.
int openSession(bool host, int port_pipe) {
  if (host) {
    PlatNetHostOptions o;
    o.session_name = "Net Demo";
    o.max_players = 2;
    std::memcpy(o.application, QNET_APPLICATION, 16);
    o.player_name = "hostpilot";
    int32_t r = 0;
    std::unique_ptr<PlatNetEnetTransport> t = platNetHostSession(o, &r);
    if (!t) return kNoSession;
    const uint16_t port = t->sessionPort();
    if (write(port_pipe, &port, sizeof port) != sizeof port) return kNoSession;
    if (!qNetConnect(t.release(), "hostpilot")) return kNoSession;
    if (!receiveUntil(20000, [] { return qNetGetRemoteCount() == 1; })) return kNoSession;
    qNetCreateGroup("Blue");
    qNetCreateGroup("Red");
    if (!receiveUntil(5000, [] { return groupNamed("Blue") && groupNamed("Red"); })) return kNoTeams;
    qNetJoinGroup(groupNamed("Blue"));
  } else {
    uint16_t port = 0;
    if (read(port_pipe, &port, sizeof port) != sizeof port) return kNoSession;
    int32_t r = 0;
    std::unique_ptr<PlatNetEnetTransport> t =
        platNetJoinSession("127.0.0.1", port, QNET_APPLICATION, "clientpilot", 5000, &r);
    if (!t) return kNoSession;
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (t->service() != 1) {
      if (Clock::now() > end) return kNoSession;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!qNetConnect(t.release(), "clientpilot")) return kNoSession;
    if (!receiveUntil(10000, [] { return groupNamed("Blue") && groupNamed("Red"); })) return kNoTeams;
    qNetJoinGroup(groupNamed("Red"));
  }
  return receiveUntil(10000, [] { return qNetGetLocalSlot() >= 0 && qNetGetLocalTeamSlot() >= 0; }) ? kOk : kNoTeams;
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

int fly(bool host, const std::filesystem::path& mirror, int port_pipe, int done_out, int done_in) {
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
  Vantir2App app;
  app.options.start = CMD_FAST_START;
  if (!app.InitInstance()) return kNoStart;
  if (const int r = openSession(host, port_pipe); r != kOk) return r;
  SetNetwork(1);
  const auto deadline = Clock::now() + std::chrono::seconds(120);
  while (app.in_game_state.flight_seconds <= 0) {
    if (Clock::now() > deadline || !pass(app)) return kPassFailed;
  }
  if (!g_player_vehicle || !g_mission.loaded) return kNoFlight;

  int seen_frames = 0, launches = 0, frame = 0;
  bool moved = false, saw_missile = false, killed = false;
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
        if (SelectWeaponSlot(jet, 2) || jet->current_slot == &jet->weapon_slots[2]) {
          jet->weapon_slots[2].rounds = 2;
          jet->fire_request = 1;
          UpdateWeapons(jet);
          ++launches;
        }
      }
      // The client is shot down by the host's jet once the host knows it.
      if (!host && !killed && seen_frames == 200) {
        SendNetKill(other->vehicle);
        NetRespawnLocalPlayer();
        killed = true;
      }
    }
    saw_missile = saw_missile || remoteMissileFlies();
    const bool done = moved && saw_missile && hostKills() == 1 && frame >= kFlightFrames;
    if (done && !told) {
      const char byte = 'd';
      told = write(done_out, &byte, 1) == 1;
    }
    char byte = 0;
    if (!heard && read(done_in, &byte, 1) == 1) heard = true;
  }
  for (CVehicle* v = g_vehicle_list.first; v; v = v->next)
    if (!std::isfinite(v->position.x) || !std::isfinite(v->position.y) || !std::isfinite(v->position.z))
      return kNotFinite;
  if (seen_frames == 0) return kNeverSawTheOther;
  if (!moved) return kOtherStoodStill;
  if (!saw_missile) return kNoRemoteMissile;
  if (hostKills() != 1) return kNoScore;
  // The other side may still be reading: both leave once both are done.
  app.ExitInstance();
  return kOk;
}

void keys(const std::filesystem::path& mirror) {
  // Space every 0.3 s for a minute: the key wait after a slow load passes too.
  std::string text;
  for (int ms = 300; ms < 60000; ms += 300)
    text += std::to_string(ms) + " key 57 down\n" + std::to_string(ms + 50) + " key 57 up\n";
  std::ofstream(mirror / "keys.txt") << text;
}

TEST(NetDemoMission, TwoInstancesFlyTogetherSeeEachOtherAndScoreAKill) {
  TestTempDir host_dir{"net_host"}, client_dir{"net_client"};
  MirrorRunTree(host_dir.path());
  MirrorRunTree(client_dir.path());
  keys(host_dir.path());
  keys(client_dir.path());
  int port[2], to_client[2], to_host[2];
  ASSERT_EQ(pipe(port), 0);
  ASSERT_EQ(pipe(to_client), 0);
  ASSERT_EQ(pipe(to_host), 0);
  for (int fd : {to_client[0], to_host[0]}) fcntl(fd, F_SETFL, O_NONBLOCK);
  const pid_t host = fork();
  ASSERT_GE(host, 0);
  if (host == 0) std::_Exit(fly(true, host_dir.path(), port[1], to_client[1], to_host[0]));
  const pid_t client = fork();
  ASSERT_GE(client, 0);
  if (client == 0) std::_Exit(fly(false, client_dir.path(), port[0], to_host[1], to_client[0]));
  for (int fd : {port[0], port[1], to_client[0], to_client[1], to_host[0], to_host[1]}) close(fd);
  int host_status = 0, client_status = 0;
  ASSERT_EQ(waitpid(host, &host_status, 0), host);
  ASSERT_EQ(waitpid(client, &client_status, 0), client);
  ASSERT_TRUE(WIFEXITED(host_status));
  ASSERT_TRUE(WIFEXITED(client_status));
  EXPECT_EQ(WEXITSTATUS(host_status), kOk) << "the host";
  EXPECT_EQ(WEXITSTATUS(client_status), kOk) << "the client";
}

}  // namespace net_demo_mission_test
