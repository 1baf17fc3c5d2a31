// Two whole game instances on the loopback, each in a child process with its
// own mirror of the run tree: the lobby's roads into one session (the host
// opens it from the main menu's multiplayer page with the creation dialog's
// choices, the other finds it in the session dialog and joins the team
// "Red"), the passes of the program at a fixed frame time, and the fork of
// the two children with a pipe each way between them.
#pragma once
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/app/Vantir2App.h"
#include "game/app/Vantir2Calls.h"
#include "game/frontend/FrontendScreens.h"
#include "game/frontend/Multiplayer.h"
#include "game/frontend/MultiplayerDialogs.h"
#include "game/hud/CHud.h"
#include "game/mission/Mission.h"
#include "game/netgame/Netgame.h"
#include "game/settings/Settings.h"
#include "game/weapons/Weapons.h"
#include "game/world/World.h"
#include "platform/plat_window.h"
#include "qClass/kwTransform.h"
#include "qNetwork/qNetwork.h"
#include "qUtil/qUtlTimer.h"
#include "qWeapon/qWeapon.h"
#include "free_ports.h"
#include "test_run_mirror.h"
#include "test_temp_dir.h"

namespace net_two_copies {

inline constexpr float kDt = 1.0f / 30;
using Clock = std::chrono::steady_clock;

// The children's exit codes for the steps the helpers take.
enum : int { kOk = 0, kNoStart = 2, kNoLobby = 3, kNoSession = 4, kPassFailed = 5 };

inline bool Pass(Vantir2App& app) {
  int result = 0;
  return app.RunPass(&result) == 0;
}

// Passes until `done`, at most until the deadline.
template <class Done>
bool PassUntil(Vantir2App& app, Clock::time_point deadline, Done done) {
  while (!done()) {
    if (Clock::now() > deadline || !Pass(app)) return false;
  }
  return true;
}

inline void PressEnter() {
  platPostMessage(platMainWindow(), PLAT_WM_KEYDOWN, 40, 0);
  platPostMessage(platMainWindow(), PLAT_WM_KEYUP, 40, 0);
}

// The dialogs as a player answers them: the creation dialog's choices as
// they stand; in the session dialog, once the session is listed, the team
// "Red" and Enter, which joins. Neither waits past the deadline.
inline Clock::time_point g_dialog_deadline;
inline void AnswerDialogs(CDlgCmn* d, int pass) {
  if (Clock::now() > g_dialog_deadline) {
    d->EndDialog(IDCANCEL);
    return;
  }
  if (d->template_id == 174 && pass == 1) PressEnter();
  auto* m = dynamic_cast<CMultiMissionsDialog*>(d);
  if (m && m->session_count > 0 && m->team_edit && m->team_edit->text != "Red") {
    m->team_edit->text = "Red";
    PressEnter();
  }
}

// The main menu's multiplayer page, then the session opened or joined.
inline int ThroughTheLobby(Vantir2App& app, bool host, Clock::time_point deadline) {
  auto on_menu = [&] { return app.GetCurrentState() == &g_main_menu_state && g_main_menu_state.Current(); };
  if (!PassUntil(app, deadline, on_menu)) return kNoLobby;
  CMainMenuScreen* menu = g_main_menu_state.Current();
  if (!menu->multiplayer.image) return kNoLobby;
  menu->multiplayer.OnClick();
  if (!PassUntil(app, deadline, [&] { return app.GetCurrentState() == &g_multiplayer_state; })) return kNoLobby;
  auto* page = static_cast<CMultiplayerScreen*>(g_multiplayer_state.screen);
  if (!page || !page->play.image || !page->new_session.image) return kNoLobby;
  g_dialog_deadline = deadline;
  g_dialog_host.before_pump = AnswerDialogs;
  (host ? page->new_session : page->play).OnClick();
  // The page runs its dialog at its next tick; the road then loads the mission.
  if (!PassUntil(app, deadline, [&] { return qNetInSession() && GetNetwork(); })) return kNoSession;
  g_dialog_host = DialogHost();
  if (qNetIsHost() != (host ? 1 : 0)) return kNoSession;
  return kOk;
}

// The other player's peer with its jet, or null.
inline NetPeer* OtherPeer() {
  for (int i = 0; i < NetPeerCount(); ++i)
    if (NetPeerAt(i)->id != qNetGetLocalId() && NetPeerAt(i)->vehicle) return NetPeerAt(i);
  return nullptr;
}

// The player's jet shot down by a shell of the other's gun: the hit goes
// through the jet's own damage code, which reports the kill; the crash's
// own respawn follows.
inline void ShotDownBy(const NetPeer& other) {
  CVehicle* jet = g_player_vehicle;
  WeaponDef* gun = other.vehicle->weapon_slots[other.vehicle->loadout[0]].weapon;
  if (!gun || !jet || !jet->healthy_node) return;
  KWHit h{};
  h.node = jet->healthy_node;
  kwNodeGetWorldPosition(h.node, &h.point);
  qWepDispatchHit(gun, other.vehicle->node, h.point, &h, jet->health_max * 2);
}

// The host's kills on this copy's scoreboard; -1 while the host is not on it.
inline int HostKills() {
  for (const CHudNetplay::Entry& e : HudInstance().scoreboard.entries)
    if (static_cast<uint32_t>(e.id) == qNetGetHostId()) return e.kills;
  return -1;
}

// A child's own run tree, settings and input, at the fixed frame time.
inline void ChildSetUp(const std::filesystem::path& mirror) {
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

// The keys of a child's mirror: Space every 0.3 s for a minute, which passes
// the introduction's movies.
inline void WriteIntroKeys(const std::filesystem::path& mirror) {
  std::string text;
  for (int ms = 300; ms < 60000; ms += 300)
    text += std::to_string(ms) + " key 57 down\n" + std::to_string(ms + 50) + " key 57 up\n";
  std::ofstream(mirror / "keys.txt") << text;
}

// The two children's exit codes.
struct TwoCopiesEnd {
  bool exited = false;  // both ended by an exit of their own
  int host = -1, client = -1;
};

// The host and the client forked, each `fly(host, its mirror, ports, pipe to
// the other, pipe from it)` in its own mirror (the one from the other set
// not to block); waits for both.
template <class Fly>
TwoCopiesEnd RunTwoCopies(Fly fly) {
  TwoCopiesEnd end;
  TestTempDir host_dir{"net_host"}, client_dir{"net_client"};
  for (const TestTempDir* d : {&host_dir, &client_dir}) {
    MirrorRunTree(d->path());
    WriteIntroKeys(d->path());
  }
  uint16_t ports[2] = {};
  int to_client[2], to_host[2];
  if (!FreeNetPorts(ports) || pipe(to_client) != 0 || pipe(to_host) != 0) return end;
  for (int fd : {to_client[0], to_host[0]}) fcntl(fd, F_SETFL, O_NONBLOCK);
  const pid_t host = fork();
  if (host == 0) std::_Exit(fly(true, host_dir.path(), ports, to_client[1], to_host[0]));
  const pid_t client = host > 0 ? fork() : -1;
  if (client == 0) std::_Exit(fly(false, client_dir.path(), ports, to_host[1], to_client[0]));
  for (int fd : {to_client[0], to_client[1], to_host[0], to_host[1]}) close(fd);
  int host_status = 0, client_status = 0;
  const bool host_waited = host > 0 && waitpid(host, &host_status, 0) == host;
  const bool client_waited = client > 0 && waitpid(client, &client_status, 0) == client;
  end.exited = host_waited && client_waited && WIFEXITED(host_status) && WIFEXITED(client_status);
  if (end.exited) {
    end.host = WEXITSTATUS(host_status);
    end.client = WEXITSTATUS(client_status);
  }
  return end;
}

}  // namespace net_two_copies
