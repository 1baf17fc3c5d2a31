// The real calls behind the mission's table. The front end's briefing and
// debrief and the application's splash lie above the mission: the program's
// links fill them.
#include "game/mission/MissionCalls.h"

#include "game/ai/Ai.h"
#include "game/ai/RouteGraph.h"
#include "game/flight/FlightModel.h"
#include "game/flight/VehicleParts.h"
#include "game/hud/Hud.h"
#include "game/mission/Mission.h"
#include "game/mission/MissionContent.h"
#include "game/mission/MissionTimer.h"
#include "game/mission/Voices.h"
#include "game/netgame/Netgame.h"
#include "game/settings/Settings.h"
#include "game/vehicles/CameraViews.h"
#include "game/vehicles/LandingApproach.h"
#include "game/vehicles/PlayerPlacement.h"
#include "game/vehicles/PlayerSetup.h"
#include "game/mission/VehicleDriver.h"
#include "game/flight/VehicleParts.h"
#include "game/vehicles/Vehicles.h"
#include "game/weapons/Weapons.h"
#include "game/world/FlightShared.h"
#include "game/world/MissionStats.h"
#include "game/world/WeaponShared.h"
#include "platform/plat_time.h"
#include "platform/plat_window.h"
#include "qClass/kwCamera.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qDEClient/qDEClient.h"
#include "qEffect/qEffAnim.h"
#include "qEffect/qEffect.h"
#include "qImage/qImgTexture.h"
#include "qInput/qInput.h"
#include "qInterp/CQInterp.h"
#include "qModel/kModMaterial.h"
#include "qModel/kModel.h"
#include "qReader/qRdr.h"
#include "qSound/qSound.h"
#include "qVideo/qVideo.h"
#include "qWeapon/qWeapon.h"

namespace {

// What "objectives.qrd" says of the player, as the placement reads it: the
// launch list, the start in the air, the stations and the loadout screen.
void placementFromObjectives() {
  const MissionFileValues& f = g_mission.file_values;
  PlayerMission& p = g_player_mission;
  p.launch.clear();
  for (const MissionLaunchEntry& e : f.launch) {
    LaunchEntry l;
    if (!e.healthy.empty()) l.required.push_back(e.healthy);
    l.start = e.start;
    p.launch.push_back(std::move(l));
  }
  const PlayerInit& init = f.player_init;
  p.init = PlayerInitState{};
  if (init.given) {
    p.init.present = true;
    p.init.position = init.position;
    p.init.angles = {init.angles.x, init.angles.y, init.angles.z};
    p.init.throttle = init.value_a;
    p.init.speed = init.value_b;
    p.init.fuel = init.value_c;
  }
  for (int s = 0; s < VEHICLE_STATIONS; ++s) {
    p.station_weapons[s] = f.weapons[s].weapon;
    p.loadout[s] = f.weapons[s].count;
  }
  p.offer_loadout = f.player_loadout != 0;
  p.loss_run = nullptr;
}

// What the driver's wandering warning reads of the mission: no warning for
// a mission that places the player from its player-init state.
void driverFromObjectives() {
  const MissionFileValues& f = g_mission.file_values;
  g_driver_mission.player_init = f.player_init.given ? 1 : 0;
  g_driver_mission.wander_radius_sq = f.wander_radius_sq;
  g_driver_mission.wander_centre = f.wander_centre;
}

// The vehicles' set-up with what the mission decides of it.
void playerSetup(Node* world, Node* camera) {
  const GameOptions& g = g_mission.game_setup;
  PlayerSetupOptions o;
  o.vehicles.skill = g.skill;
  o.vehicles.durability = g.network_value_a;
  o.vehicles.performance = g.network_flag != 0;
  o.vehicles.guns_only = g.guns_only != 0;
  o.vehicles.new_voice_id = NewVoiceId;
  // What the weapons fire by and their calls into the rooms above.
  g_weapon_options = {g.unlimited_ammo_a != 0, g.unlimited_ammo_b != 0, g.unlimited_countermeasures != 0,
                      g.ground_target_b != 0};
  ResetFriendlyFire();
  o.mission_id = g_mission.GetMissionId();
  o.time_of_day = g.time_of_day;
  o.action_switch = g.action_switch != 0;
  o.ground_target_a = g.ground_target_a != 0;
  o.network_b = g.network_value_b;
  o.placements = &MissionPlacements();
  o.find_net = FindRouteNet;
  o.build_ai_groups = AIBuildGroups;
  // What the flight model flies by and the aircraft parts it moves.
  g_flight_options = {g.brs != 0, g.unlimited_fuel != 0, g.altitude_factor};
  // What the player's placement and commands read of the options, and the
  // flight's start that the launch animation's event begins.
  g_player_mission.skill = g.skill;
  g_player_mission.guns_only = g.guns_only != 0;
  g_player_mission.default_view = g.default_view != 0;
  placementFromObjectives();
  driverFromObjectives();
  // The AI's ground objects are the mission's tags, which are built after
  // the set-up (BuildMissionTags fills the list again).
  g_ai_ground_objects.clear();
  // The stations load once, from the mission's values, when the set-up
  // makes the aircraft the player's.
  // The landing key's approach, against the launch entries' landing zones.
  g_landing_zones.clear();
  for (const MissionLaunchEntry& l : g_mission.file_values.launch)
    g_landing_zones.push_back({l.name, NodePath(l.start.begin(), l.start.end()), l.lz});
  PlayerSetupWith(world, camera, o);
  // Until the player's launch chooses the view, the flight starts in the
  // chase view.
  SetViewType(VIEW_CHASE);
  ResetViewCamera(g_player_vehicle);
}

}  // namespace

// The mission's loss animation on the world, when the file names one that
// was loaded. A crash while the mission's own end animation plays (the
// mission decided already) starts none: that one leads to the debrief.
Animation* StartMissionLossAnimation() {
  if (g_mission.end_anim) return g_mission.end_anim;
  const std::string& name = g_mission.file_values.loss_anim;
  Animation* animation = name.empty() ? nullptr : qEffAnimFind(name.c_str());
  return animation ? qEffAnimActivate(animation, nullptr, 0, 0, 0) : nullptr;
}

// The turrets have no start of their own yet, so only their stop is passed
// on; the AI pilots wake through the vehicle driver.
void EnableOpponents(bool on) {
  if (!on) DisableTurrets();
  EnableEnemyGenerators(on ? 1 : 0);
}

// Stops at a close, a quit or a key. A close or a quit stays queued for the
// main loop, so the window is still there for what follows the wait; the key
// is used up by the wait it ended (the window still hears it), so that it
// does not end the next wait as well.
int MissionPumpEvents() {
  PlatMessage m;
  while (platPeekMessage(&m, false)) {
    if (m.message == PLAT_WM_CLOSE || m.message == PLAT_WM_QUIT) return 1;
    platPeekMessage(&m, true);
    platDispatchMessage(&m);
    if (m.message == PLAT_WM_KEYDOWN) return 1;
  }
  return platMainWindow() ? 0 : 1;
}

// The host's own options as the network game's settings.
void NetHostSettings(NetGameSettings* out) {
  const GameOptions& g = g_mission.game_setup;
  int32_t* v = out->values;
  if (g.time_limit >= 60) v[2] = static_cast<int32_t>(g.time_limit / 60);
  v[3] = g.network_value_a;
  v[4] = g.altitude_factor == 5000.0f ? 0 : 1;
  v[5] = g.unlimited_fuel;
  v[6] = g.guns_only ? 0 : g.unlimited_ammo_b ? 2 : 1;
  v[7] = g.network_value_b;
  v[8] = g.network_flag;
  v[9] = g.time_of_day > 1 ? g.time_of_day - 1 : 0;
  v[10] = g.weather ? 0 : 1;
}


constexpr MissionCalls kMissionCalls = {
    // The front end's, from the program's links.
    .BriefingStart = nullptr,
    .BriefingGo = nullptr,
    .BriefingSetProgress = nullptr,
    .BriefingSetLabel = nullptr,
    .BriefingStop = nullptr,
    .qInNextKey = ::qInNextKey,
    .PumpEvents = MissionPumpEvents,
    .Sleep = [](int ms) { platSleep(static_cast<uint32_t>(ms)); },
    .qInKbdFlush = ::qInKbdFlush,
    .qInMouseCentre = ::qInMouseCentre,

    .qImgFreeTextures = ::qImgFreeTextures,
    .qImgReset = ::qImgReset,
    .qImgAddPath = ::qImgAddPath,
    .CQInterp_Define = [](const char* name) { GameInterp().Define(name); },
    .CQInterp_RunFile = [](const char* path) { return GameInterp().RunFile(path); },
    .qImgLoadTextures = ::qImgLoadTextures,
    .kwListStepAll = ::kwListStepAll,
    .kwListPurgeDeleted = ::kwListPurgeDeleted,
    .kwListFindNode = ::kwListFindNode,
    .BindRenderNode = ::BindRenderNode,
    .BindDisplayNode = ::BindDisplayNode,
    .BindCameraNode = ::BindCameraNode,
    .qRdrSetPath = ::qRdrSetPath,
    .qRdrCloseArchives = ::qRdrCloseArchives,
    .qRdrOpenArchive = ::qRdrOpenArchive,
    .qEffLoadEffects = ::qEffLoadEffects,
    .HudInit = ::OpenHud,
    .LoadMissionMap = ::LoadMissionMap,
    .SetMapPageWorld = ::SetMapPageWorld,
    .HudMapSetWorld = ::HudMapSetWorld,
    .qInSetCommandCallback = ::qInSetCommandCallback,

    .RequestNetGameInfo = ::RequestNetGameInfo,
    .qSndLoadSet = ::qSndLoadSet,
    .qSndUnloadSet = ::qSndUnloadSet,
    .ReadObjectives = ::ReadObjectives,
    .FreeObjectives = ::FreeObjectives,
    .CWeather_Load = CWeather::Load,
    .CWeather_Enable = CWeather::Enable,
    .CWeather_Free = CWeather::Free,
    .qDecInit = ::qDecInit,
    .qDecShutdown = ::qDecShutdown,
    .qEffSetAnimEnabled = ::qEffSetAnimEnabled,
    .qEffSetWorld = ::qEffSetWorld,
    .qEffSetCopyNodeTrees = ::qEffSetCopyNodeTrees,
    .qEffAnimLoadAll = ::qEffAnimLoadAll,
    .qWepLoad = ::LoadWeapons,
    .ReadTurrets = ::ReadTurrets,
    .FreeTurrets = ::FreeTurrets,
    .DisableTurrets = ::DisableTurrets,
    .ReadIlsSettings = ::ReadIlsSettings,
    .LoadMissionRecords = ::LoadMissionRecords,
    .FreeMissionRecords = ::FreeMissionRecords,
    .ResetVoices = ::ResetVoices,
    .FlushVoices = ::FlushVoices,
    .PlayerSetup = playerSetup,
    .CollectTaggedNodes = ::CollectTaggedNodes,
    .BuildMissionTags = ::BuildMissionTags,
    .FreeMissionTags = ::FreeMissionTags,
    .FreeTaggedNodes = ::FreeTaggedNodes,
    .LoadEnemyGenerators = ::LoadEnemyGenerators,
    .ResetEnemyGenerators = ::ResetEnemyGenerators,
    .EnableEnemyGenerators = ::EnableEnemyGenerators,
    .FreeEnemyGenerators = ::FreeEnemyGenerators,
    .CReinforcements_Setup = CReinforcements::Setup,
    .CReinforcements_Free = CReinforcements::Free,
    .AIDisableAll = ::AIDisableAll,
    .StartDecoys = ::StartDecoys,
    .FreeDecoys = ::FreeDecoys,
    .ResetKillCounts = ::ResetKillCounts,
    .RegisterNetHandlers = ::RegisterNetHandlers,
    .StartNetGame = ::StartNetGame,
    .FreeNetPeers = ::FreeNetPeers,
    .ShutdownNetGame = ::ShutdownNetGame,
    .SetPlayerLives = ::SetPlayerLives,
    .FitBounds = ::FitBounds,
    .HudMapFollowVehicle = ::HudMapFollowVehicle,
    .qVidGetDepthBits = ::qVidGetDepthBits,
    .kwCameraGetNearFarClip = ::kwCameraGetNearFarClip,
    .kwCameraSetNearFarClip = ::kwCameraSetNearFarClip,

    .ShowSplashBackground = nullptr,
    .qSndStopAll = ::qSndStopAll,
    .qEffAnimResetAll = ::qEffAnimResetAll,
    .qWepRecallAll = ::RecallWeapons,
    .FreeVehicles = ::FreeVehicles,
    .ResetWindowCamera = ::ResetWindowCamera,
    .SetHUDFlag = ::SetHUDFlag,
    .HudSelectView = ::HudSelectView,

    .HudTimerCommand = ::HudTimerCommand,
    .qWepUnload = ::qWepUnload,
    .qEffAnimFreeAll = ::qEffAnimFreeAll,
    .qEffAnimEndAll = ::qEffAnimEndAll,
    .kwDeleteAllNodes = ::kwDeleteAllNodes,
    .kModFreeModels = ::kModFreeModels,
    .kModFreeMaterials = ::kModFreeMaterials,
    .kModResetSoils = ::kModResetSoils,
    .qEffFreeEffects = ::qEffFreeEffects,

    .ClearWeaponHitCount = ::ClearWeaponHitCount,
    .SetDoubleSpeed = ::SetDoubleSpeed,
    .SetScore = ::SetScore,
    .GetScore = ::GetScore,
    .HudSetHealth = ::HudSetHealth,
    .ResetDebriefValues = [](int) { ::ResetDebriefValues(); },
    .ResetValueTotals = ::ResetValueTotals,
    .HudClearDebugLines = ::HudClearDebugLines,
    .qSndPlay = ::qSndPlay,
    .qEffAnimFind = ::qEffAnimFind,
    .qEffAnimStop = ::qEffAnimStop,
    .CycleObjectiveView = ::CycleObjectiveView,
    .HudGetMfdPage = ::HudGetMfdPage,
    .HudSetMfdPage = ::HudSetMfdPage,

    .qEffAnimActivate = [](Animation* animation) { return ::qEffAnimActivate(animation, nullptr, 0, 0, 0); },
    .StopPlayingSounds = nullptr,
    .GoToDebrief = nullptr,
    .ShowAfterAction = nullptr,
};

MissionCalls mission_calls = kMissionCalls;
