// The road from the lobby's dialogs into a network game and back out: the
// session hosted or joined with a team, the host's settings, the mission
// started through the loading road, and the leaving.
#include <cstdio>

#include "app/shell/CQGameApp.h"
#include "game/frontend/Frontend.h"
#include "game/frontend/Multiplayer.h"
#include "game/frontend/MultiplayerDialogs.h"
#include "game/hud/Hud.h"
#include "game/mission/Mission.h"
#include "game/mission/PilotFile.h"
#include "game/netgame/Netgame.h"
#include "game/settings/Settings.h"
#include "game/vehicles/CameraViews.h"
#include "platform/plat_sysinfo.h"
#include "platform/plat_time.h"
#include "platform/plat_window.h"
#include "qNetwork/qNetwork.h"

namespace {

constexpr char kNetCaption[] = "Vantir Network Error";
constexpr char kCannotHost[] = "The session could not be created.";
constexpr char kCannotJoin[] = "The session could not be joined.";
constexpr char kNoSettings[] = "The host sent no game settings.";
constexpr char kUnknownMission[] = "The host's mission is not on this machine.";
// How long each step waits on the network: the roster and the team come
// within milliseconds on a LAN; the host answers for its settings once its
// own load has begun.
constexpr int kRosterMs = 5000, kTeamMs = 10000, kSettingsSeconds = 60;
// The dialog asks once a second and lists the answers to the last asking:
// the main thread never waits for them.
constexpr uint32_t kDiscoveryMs = 0;

// Receives until `done`, for at most ms; false as well once the session is
// lost or the window is closing.
template <class Done>
bool waitFor(int ms, Done done) {
  const uint64_t end = platTimeMicros() + static_cast<uint64_t>(ms) * 1000;
  for (;;) {
    qNetReceive(-1);
    if (done()) return true;
    if (qNetSessionLost() || PumpWindowEvents() || platTimeMicros() >= end) return false;
    platSleep(5);
  }
}

// The session given up, with a box unless the layer's own loss box said it.
int fail(const char* text) {
  const int lost = qNetSessionLost();
  LeaveNetGame();
  if (!lost) MultiplayerMessageBox(text, kNetCaption, MB_OK | MB_ICONERROR);
  return 0;
}

uint32_t groupNamed(const std::string& name) {
  uint32_t id = 0;
  const char* each = nullptr;
  for (int ok = qNetFirstGroup(&id, &each); ok; ok = qNetNextGroup(&id, &each))
    if (each && name == each) return id;
  return 0;
}

// The team of that name, made when the session has none: one name is one
// team, whoever typed it.
uint32_t teamNamed(const std::string& name) {
  if (const uint32_t id = groupNamed(name)) return id;
  if (!qNetCreateGroup(name.c_str())) return 0;
  uint32_t id = 0;
  waitFor(kTeamMs, [&] { return (id = groupNamed(name)) != 0; });
  return id;
}

// Joined to the team, and both slots handed out by the host.
bool joinTeam(uint32_t group) {
  if (!group || !qNetJoinGroup(group)) return false;
  return waitFor(kTeamMs, [] { return qNetGetLocalSlot() >= 0 && qNetGetLocalTeamSlot() >= 0; });
}

bool knownMission(int theatre, int mission) {
  if (theatre != kCampaignTheatre) return false;
  for (int m : kCampaignMissions)
    if (m == mission) return true;
  return false;
}

// The mission flown so far unloaded, the flight's paused sounds first: they
// are of the mission's sound set.
void endMission() {
  if (g_frontend.free_paused_sounds) g_frontend.free_paused_sounds();
  g_mission.End();
}

// The session's mission on a fresh world, through the loading road of a
// first flight: the in-game state's enter loads it behind the briefing.
void startMission(int theatre, int mission) {
  endMission();
  if (g_mission.world_loaded) g_mission.ShutdownWorld();
  // The HUD is built again with the load, with the scoreboard of a network game.
  SetHUDFlag(0);
  HudSelectView(0);
  CloseHud();
  SetNetwork(1);
  g_mission.SetMission(theatre, mission);
  CQGameApp* app = g_frontend.app;
  if (!app) return;
  app->PopToState(nullptr, 0);
  if (g_frontend.mission_start) app->ReplaceState(g_frontend.mission_start, 0);
}

void lookOnTheLan() {
  const char* loopback[] = {"127.0.0.1"};
  qNetSetDiscovery(static_cast<uint16_t>(GetNetDiscoveryPort()), loopback, 1, kDiscoveryMs);
}

}  // namespace

// The window's own events while the lobby waits; input waits for the page.
// 1 when a close is pending (left queued for the main loop).
int PumpWindowEvents() {
  PlatMessage m;
  while (platPeekMessage(&m, false)) {
    if (m.message == PLAT_WM_CLOSE || m.message == PLAT_WM_QUIT) return 1;
    platPeekMessage(&m, true);
    if (m.message < PLAT_WM_KEYDOWN || m.message > PLAT_WM_MOUSEWHEEL) platDispatchMessage(&m);
  }
  return 0;
}

std::string DefaultPlayerName() {
  const char* pilot = GetPlayerName();
  std::string name = NetNameFromText(pilot ? pilot : "");
  if (name.empty()) name = NetNameFromText(platUserName());
  return name.empty() ? "Player" : name;
}

void RunJoinDialog() {
  // The dialog's lists are of sessions not joined: a game still on ends.
  LeaveNetGame();
  lookOnTheLan();
  CMultiMissionsDialog dialog(DefaultPlayerName());
  if (dialog.DoModal() != IDOK) return;
  if (dialog.new_game) {
    RunHostDialog(dialog.player_name, dialog.team_name);
    return;
  }
  JoinNetGame(dialog.session_index, dialog.team_group, dialog.team_name, dialog.player_name);
}

void RunHostDialog(const std::string& player_name, const std::string& team_name) {
  CGameCreationDialog dialog(player_name);
  if (dialog.DoModal() != IDOK) return;
  HostNetGame(dialog.Settings(), dialog.session_name, dialog.max_players, player_name, team_name);
}

int JoinNetGame(int session_index, uint32_t team_group, const std::string& team_name,
                const std::string& player_name) {
  LeaveNetGame();
  const std::string session = NetNameFromText(qNetSessionName(session_index) ? qNetSessionName(session_index) : "");
  if (!qNetJoinSession(session_index, player_name.c_str())) return fail(kCannotJoin);
  // The host tells every team before any player: once the first player's
  // record is here, the teams are all known.
  if (!waitFor(kRosterMs, [] { return qNetGetRemoteCount() > 0; })) return fail(kCannotJoin);
  // A chosen team gone meanwhile: the typed name's.
  const std::string team = team_name.empty() ? AccountTeamName(platUserName()) : team_name;
  const uint32_t group = team_group && qNetFindGroup(team_group) ? team_group : teamNamed(team);
  if (!joinTeam(group)) return fail(kCannotJoin);
  NetGameSettings settings;
  if (!FetchNetGameSettings(kSettingsSeconds, &settings)) return fail(kNoSettings);
  const int theatre = settings.values[NET_SETTING_THEATRE], mission = settings.values[NET_SETTING_MISSION];
  if (!knownMission(theatre, mission)) return fail(kUnknownMission);
  const QNetGroup* joined = qNetFindGroup(group);
  std::printf("network game: joined \"%s\" in team \"%s\" (theatre %d, mission %d)\n", session.c_str(),
              joined ? NetNameFromText(joined->name).c_str() : "", theatre, mission);
  std::fflush(stdout);
  SetNetHostSettings(nullptr);
  startMission(theatre, mission);
  return 1;
}

int HostNetGame(const NetGameSettings& settings, const std::string& session_name, int max_players,
                const std::string& player_name, const std::string& team_name) {
  LeaveNetGame();
  const int theatre = settings.values[NET_SETTING_THEATRE], mission = settings.values[NET_SETTING_MISSION];
  if (!knownMission(theatre, mission)) return fail(kUnknownMission);
  if (!qNetSelectedConnection()) qNetSelectConnection(qNetGetConnection(0));
  if (!qNetHostSession(session_name.c_str(), max_players, player_name.c_str(),
                       static_cast<uint16_t>(GetNetSessionPort()), static_cast<uint16_t>(GetNetDiscoveryPort())))
    return fail(kCannotHost);
  // The host's own notice first: its flag, and its slot taken.
  if (!waitFor(kRosterMs, [] { return qNetIsHost() != 0; })) return fail(kCannotHost);
  const std::string team = team_name.empty() ? AccountTeamName(platUserName()) : team_name;
  if (!joinTeam(teamNamed(team))) return fail(kCannotHost);
  SetNetHostSettings(&settings);
  std::printf("network game: hosting \"%s\" in team \"%s\" (theatre %d, mission %d)\n", session_name.c_str(),
              team.c_str(), theatre, mission);
  std::fflush(stdout);
  startMission(theatre, mission);
  return 1;
}

void LeaveNetGame() {
  if (GetNetwork()) {
    // The mission's unload frees the peers and shuts the network game down.
    endMission();
    SetNetwork(0);
  }
  // A session with no mission of its own yet (a join given up).
  if (qNetInSession()) {
    FreeNetPeers();
    ShutdownNetGame();
  }
  SetNetHostSettings(nullptr);
}

int LeaveLostNetGame() {
  if (!GetNetwork() || !qNetSessionLost()) return 0;
  SetHUDFlag(0);
  HudSelectView(0);
  CloseHud();
  LeaveNetGame();
  GoToMainMenu(0);
  ShowMultiplayerScreen();
  return 1;
}
