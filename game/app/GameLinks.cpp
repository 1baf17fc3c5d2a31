// The one place that joins the rooms: every link table filled from the
// rooms' own calls, installed whole, and checked before anything runs.
#include "game/app/GameLinks.h"

#include <cstdio>
#include <cstdlib>

#include "game/ai/RouteGraph.h"
#include "game/app/CInGameState.h"
#include "game/app/DebugCommands.h"
#include "game/app/GameLinkEntries.h"
#include "game/app/Vantir2App.h"
#include "game/flight/Flight.h"
#include "game/flight/FlightModel.h"
#include "game/flight/VehicleParts.h"
#include "game/frontend/Debrief.h"
#include "game/frontend/Frontend.h"
#include "game/frontend/Loadout.h"
#include "game/frontend/Multiplayer.h"
#include "game/hud/Hud.h"
#include "game/mission/Mission.h"
#include "game/mission/MissionContent.h"
#include "game/mission/MissionTags.h"
#include "game/mission/MissionTimer.h"
#include "game/mission/PlayerEvents.h"
#include "game/mission/VehicleDriver.h"
#include "game/mission/Objectives.h"
#include "game/settings/Settings.h"
#include "game/vehicles/PlayerControls.h"
#include "game/vehicles/PlayerSetup.h"
#include "game/vehicles/Vehicles.h"
#include "game/weapons/Weapons.h"
#include "platform/plat_time.h"
#include "qEffect/qEffAnim.h"
#include "qError/qError.h"
#include "qInput/qInput.h"
#include "qSound/qSound.h"

namespace {

// Each list names every entry of its table.
#define GAME_LINK_COUNT(entry) +1
// The list expands to one +1 per entry, so a list of three gives 0 +1 +1 +1 = 3, and the table
// must be exactly three function pointers in size. A member added to a table but not to its list
// therefore stops the build; otherwise CheckGameLinks would never look at it. This holds only
// while a table has nothing but function pointers in it.
#define GAME_LINK_SIZE(member, global, type, entries) \
  static_assert(sizeof(type) == (0 entries(GAME_LINK_COUNT)) * sizeof(void (*)()), #type " and its list differ");
GAME_LINK_TABLES(GAME_LINK_SIZE)
#undef GAME_LINK_SIZE

CInGameState* inGame() {
  // Null before the application object is made and after it is destroyed, so each caller tests the
  // result before using it.
  Vantir2App* app = TheApp();
  return app ? &app->in_game_state : nullptr;
}

void pauseSounds() {
  if (CInGameState* s = inGame()) s->PauseSounds();
}
void resumePausedSounds() {
  if (CInGameState* s = inGame()) s->ResumeSounds();
}

// The tables pass the sound first and PlayVoice takes the id first; this adapter swaps the two.
// The weapon and AI tables share it.
void playVoice(QSndSound* sound, int id, float seconds, const Vec3* position, const Vec3* velocity) {
  PlayVoice(id, sound, seconds, position, velocity);
}

// The network game's entries: a single-player game has no peer to tell, to
// smooth, to name or to respawn by.
struct NetworkEntries {
  void (*send_net_kill)(CVehicle*);
  const char* (*net_peer_name)(CVehicle*);
};
// These entries do nothing or answer null, but are not null themselves: CheckGameLinks counts a
// null entry as missing, and StartGameLinks would end the program over it.
const NetworkEntries kNoNetworkLinks = {
    .send_net_kill = [](CVehicle*) {},
    .net_peer_name = [](CVehicle*) -> const char* { return nullptr; },
};
const NetworkEntries kNetworkLinks = {
    .send_net_kill = ::SendNetKill,
    .net_peer_name = ::GetNetPeerName,
};

// Writes two entries of the live weapon table and leaves any GameLinks value as it was. It has to
// come after InstallGameLinks, which replaces the whole table and would undo the change.
void installNetworkEntries(const NetworkEntries& n) {
  g_weapon_calls.send_net_kill = n.send_net_kill;
  g_weapon_calls.net_peer_name = n.net_peer_name;
}

}  // namespace

// Builds the tables as a value and installs nothing. An entry left out of a braced list below
// becomes null without a compile error, and is found only by CheckGameLinks once installed.
GameLinks ProgramLinks(GameLinkSet set) {
  const NetworkEntries& n = set == GameLinkSet::kNetwork ? kNetworkLinks : kNoNetworkLinks;
  GameLinks l = {
      .app = kVantir2Calls,
      .mission = kMissionCalls,
      .flight =
          {
              .view_type = GetViewType,
              .push_loadout_state = PushLoadoutState,
              .play_voice = PlayNamedVoice,
              .stop_mission_timer = [] { g_mission_timer.Stop(); },
              .set_view_type = SetViewType,
              .pause_sounds = pauseSounds,
              .find_mission_tag = MissionTagValueOf,
          },
      .weapon =
          {
              .mission_tag = MissionTagInfoOf,
              .set_view_type = SetViewType,
              .spawn_assassins = SpawnAssassins,
              .turn_on_player = TurnOnPlayer,
              // The push takes its scales the other way round.
              .apply_impact_push = [](CVehicle* v, const Vec3& direction, float linear,
                                      float angular) { ApplyImpactPush(v, direction, angular, linear); },
              .send_net_kill = n.send_net_kill,
              .net_peer_name = n.net_peer_name,
              .generator_lost = GeneratorLostVehicle,
              .reset_blackout = [] { g_blackout_level = g_redout_level = 0; },
              .gun_aim_point = GunAimPoint,
              .play_voice = playVoice,
              .find_nearest_enemy = FindNearestEnemy,
          },
      .events =
          {
              .ResumePausedSounds = resumePausedSounds,
              .PauseSounds = pauseSounds,
              .OpenLoadout = PushLoadoutState,
              .GoToMainMenu = ::GoToMainMenu,
              .WingmanFireWeapon = WingmanFireWeapon,
              .UpdateVehicles = ::UpdateVehicles,
              .OnPlayerAnimEvent = ::OnPlayerAnimEvent,
          },
      .motion =
          {
              .RejoinRouteNet = RejoinRouteNet,
              .OpenGeneratorDoorAbove = OpenGeneratorDoorAbove,
          },
      .window_camera =
          {
              .SelectObjectiveView = ObjectiveWindowSelect,
              .StopObjectiveView = ObjectiveWindowStop,
              .ApplyObjectiveCameraView = ObjectiveWindowMarker,
          },
      .ai =
          {
              .PlayVoice = playVoice,
              .PlayNamedVoice = PlayNamedVoice,
          },
      .voice =
          {
              // The voices stand while the in-game state holds paused sounds.
              .SoundsPaused = [] {
                // The state is looked up at each call, not when the table is built, so the links
                // can be installed before the application exists. Until then the answer is false.
                const CInGameState* s = inGame();
                return s && s->paused_sounds != nullptr;
              },
          },
      .interp =
          {
              .ToggleConsole = [] {
                if (CInGameState* s = inGame()) s->ToggleConsole();
              },
              .ExecuteDebugCommand = ExecuteDebugCommand,
              .DumpNodeTree = DumpNodeTree,
          },
      .net =
          {
              .set_countdown = [](float seconds) { g_mission_timer.SetCountdown(seconds); },
              .get_remaining = [] { return g_mission_timer.GetRemaining(); },
              .host_settings = NetHostSettings,
              .debug_health = DebugRestoreHealth,
              .fatal = NetFatal,
              .pump_events = [] { PumpWindowEvents(); },
              .sleep_ms = [](int ms) { platSleep(static_cast<uint32_t>(ms)); },
          },
      .hud_window_camera =
          {
              .set_window_camera_mode = SetWindowCameraMode,
              .get_window_camera_mode = GetWindowCameraMode,
              .view_current_objective = [] { g_mission.ViewCurrentObjective(); },
          },
  };
  // The mission's calls above it: the front end's briefing and debrief, the
  // application's splash and sounds; the network's entries follow the game.
  MissionCalls& m = l.mission;
  // The mission table began as a copy of kMissionCalls; the assignments from here on replace
  // single entries of that copy, and the others keep their values.
  m.BriefingStart = ::BriefingStart;
  m.BriefingGo = ::BriefingGo;
  m.BriefingSetProgress = ::BriefingSetProgress;
  m.BriefingSetLabel = ::BriefingSetLabel;
  m.BriefingStop = ::BriefingStop;
  m.ShowSplashBackground = ::ShowSplashBackground;
  // Pausing comes first so that the sounds still playing are among the paused ones that are then
  // freed. In the other order they would be left paused and held.
  m.StopPlayingSounds = [] {
    if (CInGameState* s = inGame()) {
      s->PauseSounds();
      s->FreePausedSounds();
    }
  };
  m.GoToDebrief = ::GoToDebrief;
  m.ShowAfterAction = [] {
    // The state is a member of the application, so the pointer stays good as long as the
    // application does and must not be deleted.
    if (Vantir2App* app = TheApp()) app->ReplaceState(&app->after_action_state, 0);
  };
  // Only the network's entries change with the game's kind: the rest stay
  // as installed.
  m.RegisterNetHandlers = [] {
    ::RegisterNetHandlers();
    // The lambda becomes a plain function pointer and can't capture `set`, so it names the
    // network's table outright. A program started with kNoNetwork switches over here.
    installNetworkEntries(kNetworkLinks);
  };
  // The network is shut down before its entries go, so a kill told during the shutdown still
  // reaches the network's function. Afterwards the entries are the no-network ones, even if the
  // program started with kNetwork.
  m.ShutdownNetGame = [] {
    ::ShutdownNetGame();
    installNetworkEntries(kNoNetworkLinks);
  };
  return l;
}

void InstallGameLinks(const GameLinks& l) {
// Each table is copied by value, so `l` need not outlive the call, and anything changed earlier in
// a global table is lost.
#define GAME_LINK_INSTALL(member, global, type, entries) global = l.member;
  GAME_LINK_TABLES(GAME_LINK_INSTALL)
#undef GAME_LINK_INSTALL
}

// Reads the global tables, not a GameLinks value, so it is of use only after an install. It goes
// on past a null entry and returns them all.
std::vector<std::string> CheckGameLinks() {
  std::vector<std::string> missing;
  auto check = [&](bool set, const char* table, const char* entry) {
    if (set) return;
    // With gun_aim_point null in g_weapon_calls, the text is "g_weapon_calls.gun_aim_point not
    // installed".
    missing.push_back(std::string(table) + "." + entry + " not installed");
    qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "%s", missing.back().c_str());
  };
// Uses the `t` and `name` that the block in GAME_LINK_CHECK declares, so it works only inside that
// block. The braces there let every table reuse both names.
#define GAME_LINK_ENTRY(entry) check(t.entry != nullptr, name, #entry);
#define GAME_LINK_CHECK(member, global, type, entries) \
  {                                                   \
    const type& t = global;                           \
    const char* name = #global;                       \
    entries(GAME_LINK_ENTRY)                          \
  }
  GAME_LINK_TABLES(GAME_LINK_CHECK)
#undef GAME_LINK_CHECK
#undef GAME_LINK_ENTRY
  return missing;
}

void StartGameLinks(const GameLinks& links) {
  InstallGameLinks(links);
  // The check must follow the install, since it looks at what the globals now hold.
  const std::vector<std::string> missing = CheckGameLinks();
  if (missing.empty()) return;
  // Every missing entry is printed before the exit, so a single run shows the whole list.
  for (const std::string& m : missing) std::fprintf(stderr, "kelvo: %s\n", m.c_str());
  std::exit(1);
}
