// The program itself, twice, headless on the loopback, each in a mirror of
// the run tree with its own settings: driven only by timed clicks, one
// hosts from the main menu's multiplayer button (the lobby's New Session,
// then the creation dialog's Play), the other joins from the lobby's Play
// (the session dialog's Join, clicked until the session is listed). Both end
// by themselves with code 0 after flying the host's mission.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

#include "free_ports.h"
#include "test_run_mirror.h"
#include "test_temp_dir.h"

namespace net_program_test {

using Clock = std::chrono::steady_clock;

// The timeline stretches under the sanitizers, whose loads are slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kStretch = 3;
#else
constexpr int kStretch = 1;
#endif


// A left click at a point: the pointer to the corner first, then onto the
// point, a frame apart. The front end's pages scale a move by 1.3; the
// dialogs take the window's pointer as it is.
std::string click(int ms, int x, int y) {
  std::ostringstream s;
  s << ms << " mouse move -4000 -4000\n"
    << ms + 50 << " mouse move " << x << " " << y << "\n"
    << ms + 100 << " mouse button 0 down\n"
    << ms + 170 << " mouse button 0 up\n";
  return s.str();
}
std::string pageClick(int ms, int x, int y) { return click(ms, static_cast<int>(x / 1.3 + 0.5), static_cast<int>(y / 1.3 + 0.5)); }

// The places on the 640 x 480 screen at VMode 5: the buttons' centres in the
// pages' sections, and in the dialogs' templates as centred on the screen.
constexpr int kMultiplayerButton[2] = {160, 184};  // main menu "MULTI_BTN_DEMO"
constexpr int kPlayButton[2] = {160, 136};         // lobby "PLAY_BTN"
constexpr int kNewSessionButton[2] = {160, 184};   // lobby "NEW_SESS_BTN"
constexpr int kCreationPlay[2] = {466, 397};       // dialog 174's "Play"
constexpr int kJoinButton[2] = {360, 393};         // dialog 136's "Join"

struct Instance {
  explicit Instance(std::filesystem::path at) : root(std::move(at)) {}
  std::filesystem::path root;
  std::string keys;
  int quit_ms = 0;
  pid_t pid = -1;
  int status = 0;

  void prepare(const uint16_t ports[2]) {
    MirrorRunTree(root);
    // Space skips the introduction's movies.
    std::string text;
    for (int ms = 300; ms < 1500; ms += 300)
      text += std::to_string(ms) + " key 57 down\n" + std::to_string(ms + 50) + " key 57 up\n";
    std::ofstream(root / "keys.txt") << text << keys;
    const std::filesystem::path settings = root / "config" / "Quellmarch" / "VantirEmberGateDemo" / "0.169";
    std::filesystem::create_directories(settings);
    std::filesystem::create_directories(root / "runtime");
    std::ofstream(settings / "HKEY_LOCAL_MACHINE.reg");
    char line[96];
    std::ofstream reg(settings / "HKEY_CURRENT_USER.reg");
    std::snprintf(line, sizeof line, "\"NetSessionPort\"=dword:%08x\n\"NetDiscoveryPort\"=dword:%08x\n", ports[0],
                  ports[1]);
    reg << line;
  }
  void start() {
    pid = fork();
    if (pid != 0) return;
    std::filesystem::current_path(root / "game");
    setenv("KELVO_PLATFORM", "headless", 1);
    setenv("KELVO_QUIT_AFTER_MS", std::to_string(quit_ms).c_str(), 1);
    setenv("KELVO_INPUT_SCRIPT", (root / "keys.txt").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
    const std::string program = KELVO_BUILD_DIR "/bin/kelvo";
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Waits for the end, killing a run that outlives the bound.
  bool wait(Clock::time_point until) {
    for (;;) {
      if (waitpid(pid, &status, WNOHANG) == pid) return true;
      if (Clock::now() > until) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  std::string log(const char* name) const {
    std::ifstream in(root / "game" / name);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST(NetProgram, TheMainMenusMultiplayerButtonHostsAGameThatASecondCopyJoins) {
  uint16_t ports[2] = {};
  ASSERT_TRUE(FreeNetPorts(ports));
  TestTempDir host_dir{"lobby_host"}, client_dir{"lobby_client"};
  Instance host{host_dir.path()}, client{client_dir.path()};
  // Seconds on the window's clock: the main menu is up well before the
  // first click, however busy the machine.
  const int s = 1000 * kStretch;
  host.keys = pageClick(5 * s, kMultiplayerButton[0], kMultiplayerButton[1]) +
              pageClick(6 * s, kNewSessionButton[0], kNewSessionButton[1]) +
              click(7 * s, kCreationPlay[0], kCreationPlay[1]);
  client.keys = pageClick(5 * s, kMultiplayerButton[0], kMultiplayerButton[1]) +
                pageClick(6 * s, kPlayButton[0], kPlayButton[1]);
  // "Join" stays disabled until the host's session answers (once its
  // mission has loaded): clicked once a second until then; later clicks
  // land on the flight.
  for (int ms = 8 * s; ms <= 20 * s; ms += 1000) client.keys += click(ms, kJoinButton[0], kJoinButton[1]);
  client.quit_ms = 28 * s;
  host.quit_ms = 30 * s;
  host.prepare(ports);
  client.prepare(ports);
  host.start();
  ASSERT_GT(host.pid, 0);
  client.start();
  ASSERT_GT(client.pid, 0);
  const auto until = Clock::now() + std::chrono::seconds(60 * kStretch);
  const bool host_ended = host.wait(until), client_ended = client.wait(until);
  const std::string logs = "--- host\n" + host.log("kelvo.out") + host.log("kelvo.err") + "--- client\n" +
                           client.log("kelvo.out") + client.log("kelvo.err");
  ASSERT_TRUE(host_ended && client_ended) << logs;
  EXPECT_TRUE(WIFEXITED(host.status) && WEXITSTATUS(host.status) == 0) << logs;
  EXPECT_TRUE(WIFEXITED(client.status) && WEXITSTATUS(client.status) == 0) << logs;
  const std::string host_out = host.log("kelvo.out"), client_out = client.log("kelvo.out");
  EXPECT_NE(host_out.find("network game: hosting \""), std::string::npos) << logs;
  EXPECT_NE(host_out.find("(theatre 1, mission 1)"), std::string::npos) << logs;
  EXPECT_NE(client_out.find("network game: joined \""), std::string::npos) << logs;
  EXPECT_NE(client_out.find("(theatre 1, mission 1)"), std::string::npos) << logs;
  // Both flew: the flight's frame rate is reported at the end.
  EXPECT_NE(host_out.find("dsh fps: "), std::string::npos) << logs;
  EXPECT_NE(client_out.find("dsh fps: "), std::string::npos) << logs;
}

}  // namespace net_program_test
