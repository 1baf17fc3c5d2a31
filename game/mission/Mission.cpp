// The mission object: its names and paths, and the orders of the start,
// load, restart, unload and end.
#include "game/mission/Mission.h"

#include <cstdio>

#include "game/hud/CHudMapPage.h"
#include "game/mission/MissionCalls.h"
#include "game/mission/MissionContent.h"
#include "game/mission/MissionTimer.h"
#include "game/mission/ScriptCommands.h"
#include "game/settings/Settings.h"
#include "game/world/MissionLog.h"
#include "game/world/World.h"
#include "qClass/kwList.h"
#include "qError/qError.h"
#include "qInterp/CQInterp.h"
#include "qUtil/qLoc.h"
#include "qVideo/qVideo.h"

CMission g_mission;

namespace {

// The other modules are mostly reached through this table of calls, so the orders below can be
// read as plain lists of steps.
MissionCalls& C = mission_calls;

// Below this the 16-bit depth buffer cannot tell near surfaces apart.
constexpr float kMinNearClip16 = 0.8f;
constexpr int kMaxDepthBitsForNearClip = 16;
constexpr float kEndDelay = 3.0f;
constexpr int kLoadedLabel = 8215;
constexpr int kKeyWaitMs = 100;

// No mission has an extra test of its own yet.
int noCheck() { return 0; }
// Thirty places, ten missions for each of three theatres, in the order MissionCheckIndex gives.
constexpr MissionCheckFunction kCheckFunctions[kMissionCheckCount] = {
    noCheck, noCheck, noCheck, noCheck, noCheck, noCheck, noCheck, noCheck, noCheck, noCheck,
    noCheck, noCheck, noCheck, noCheck, noCheck, noCheck, noCheck, noCheck, noCheck, noCheck,
    noCheck, noCheck, noCheck, noCheck, noCheck, noCheck, noCheck, noCheck, noCheck, noCheck};

// Arguments beyond those the format names are ignored, so one function serves formats with one to
// four numbers.
std::string format(const char* fmt, int a, int b = 0, int c = 0, int d = 0) {
  char text[160];
  std::snprintf(text, sizeof text, fmt, a, b, c, d);
  return text;
}

std::string soundSet(int theatre, int mission) { return format("C%dM%d", theatre, mission); }

void defineHardware() {
  if (qVidHardwareMode) C.CQInterp_Define("HARDWARE");
}

}  // namespace

int MissionCheckIndex(int theatre, int mission) {
  if (theatre < 1 || theatre > 3 || mission < 1 || mission > 10) return -1;
  // Theatre 1 mission 1 gives 0, theatre 2 mission 3 gives 20 + 3 - 11 = 12, and theatre 3 mission
  // 10 gives 29, the last place in the table.
  return theatre * 10 + mission - 11;
}

// Nothing is called here: the object is built before any module is.
CMission::CMission() = default;

// For theatre 2, mission 3 the world script is "c2_m03.gs" ("c2_m03_qbd.gs" with archives), the
// load script "support\\c2\\load_m03.kw" and the id 203. use_archives is read here, so it must be
// set before.
void CMission::SetMission(int theatre_number, int mission_number) {
  theatre = theatre_number;
  mission = mission_number;
  world_script = format(use_archives ? "c%1d_m%02d_qbd.gs" : "c%1d_m%02d.gs", theatre, mission);
  load_script = format("support\\c%d\\load_m%02d.kw", theatre, mission);
  SetMissionId(theatre * 100 + mission);
}

int CMission::SetMissionId(int id) {
  mission_id = id;
  HudSetMissionId(id);
  return 1;
}

int CMission::GetLoadedMission(int* theatre_out, int* mission_out) const {
  *theatre_out = loaded ? theatre : -1;
  *mission_out = loaded ? mission : -1;
  return loaded ? 1 : 0;
}

// Replaces the script SetMission chose, so it must come after it. With the load script cleared,
// Load and Restart run none.
void CMission::SetWorldScript(const char* name) {
  world_script = name ? name : "";
  load_script.clear();
}

int CMission::Start(int own_loading_screen) {
  if (own_loading_screen) {
    C.BriefingStart(theatre, mission);
    C.BriefingGo();
    C.BriefingSetProgress(0.2f);
  }
  if (!InitWorld()) {
    // The caller goes back: nothing of the world stays.
    if (own_loading_screen) C.BriefingStop(0);
    // Unload returns at once when no mission was loaded, so the world and the fields are cleared
    // by the two calls after it.
    Unload();
    ShutdownWorld();
    Reset();
    return 0;
  }
  ClearCounters();
  Load();
  if (own_loading_screen) {
    C.BriefingSetLabel(QLocMessage(kLoadedLabel));
    C.BriefingSetProgress(1.0f);
    // Only here: without its own screen the load may run on the loading
    // thread, which makes no input call; the caller's key wait does this.
    FinishLoadingScreen();
  }
  return 1;
}

void CMission::FinishLoadingScreen() {
  // The key that answered the briefing's prompt is the one waited for.
  const int answered = C.BriefingStop(1);
  // Without an earlier answer this polls every 100 ms; a nonzero result from PumpEvents ends the
  // wait as well.
  while (!answered && !C.qInNextKey(0)) {
    if (C.PumpEvents()) break;
    C.Sleep(kKeyWaitMs);
  }
  // Drops keys still queued, so that the one pressed here is not taken for a flight command.
  C.qInKbdFlush();
  C.qInMouseCentre();
}

int CMission::InitWorld() {
  C.qImgFreeTextures();
  C.qImgReset(1);
  C.BriefingSetProgress(0.1f);
  C.qImgAddPath("..\\data\\common\\textures;..\\data\\common\\effects\\textures");
  defineHardware();
  // Set before the script runs, so that ShutdownWorld also clears away a world whose loading
  // failed halfway.
  world_loaded = 1;
  C.CQInterp_RunFile(world_script.c_str());
  C.BriefingSetProgress(0.2f);
  C.BriefingSetProgress(0.3f);
  C.qImgLoadTextures();
  C.kwListStepAll();
  // Deleted nodes are purged before the lookups below, so that none of them is taken for the world
  // or a camera.
  C.kwListPurgeDeleted();
  C.BriefingSetProgress(0.4f);
  world = C.kwListFindNode(KW_LIST_WORLDS, "world1");
  camera = C.kwListFindNode(KW_LIST_CAMERAS, "camera1");
  camera2 = C.kwListFindNode(KW_LIST_CAMERAS, "camera2");
  // Every later call takes the world and the main camera: without them the
  // mission cannot load. Without "camera2" only its near clip is skipped.
  if (!world || !camera) {
    qErrReport(QERR_MISSING, __FILE__, __LINE__, "The world script %s made no \"%s\": the mission cannot load.",
               world_script.empty() ? "(none)" : world_script.c_str(), world ? "camera1" : "world1");
    return 0;
  }
  C.BindRenderNode("window1");
  C.BindDisplayNode("display");
  C.BindCameraNode("camera1");
  // Must come before "effects.qrd" is read, which is looked for along this path.
  SetReaderPaths();
  C.qEffLoadEffects(world, camera, "effects.qrd");
  C.HudInit(GetDisplay(), GetWindow(), world);
  // The id is theatre * 100 + mission, so 203 gives theatre 2.
  C.LoadMissionMap(mission_id / 100);
  C.SetMapPageWorld(world);
  C.HudMapSetWorld(world);
  C.qInSetCommandCallback(MISSION_CMD_MFD_MAP, OnMissionKey);
  C.qInSetCommandCallback(MISSION_CMD_OBJECTIVE_VIEW, OnMissionKey);
  return 1;
}

void CMission::SetReaderPaths() {
  reader_path = format("..\\data\\common\\qrdr;..\\data\\c%d\\qrdr;..\\data\\c%d\\qrdr\\nets;..\\data\\c%d\\m%02d\\qrdr",
                       theatre, theatre, theatre, mission);
  C.qRdrSetPath(reader_path.c_str());
  if (!use_archives) return;
  // InitWorld and Load both come through here; closing first keeps the second call from opening
  // the same archives twice.
  C.qRdrCloseArchives(0);
  C.qRdrOpenArchive(format("qbd\\c%d\\m%02d\\qrdr.qbd", theatre, mission).c_str(), 0);
  C.qRdrOpenArchive(format("qbd\\c%d\\qrdr.qbd", theatre).c_str(), 0);
}

// With EndNetworkLoad this brackets a Load: net_begun makes Load leave the handlers and the start
// of the net game alone and merely note them as due. Without the bracket, Load does both itself.
void CMission::BeginNetworkLoad() {
  net_begun = net_start_due = 0;
  if (!GetNetwork()) return;
  C.RequestNetGameInfo();
  net_begun = 1;
}

void CMission::EndNetworkLoad() {
  // Kept before the flags are cleared; when no Load has set it, nothing is started.
  const int due = net_start_due;
  net_begun = net_start_due = 0;
  if (!due) return;
  C.RegisterNetHandlers();
  C.StartNetGame();
}

int CMission::Load() {
  const int network = GetNetwork();
  if (network && !net_begun) C.RequestNetGameInfo();
  ClearCounters();
  g_mission_timer.Stop();
  C.qSndLoadSet(soundSet(theatre, mission).c_str());
  C.BriefingSetProgress(0.5f);
  const int check = MissionCheckIndex(theatre, mission);
  // A mission outside the table, such as one run from a named world script, gets no check
  // function.
  check_function = check >= 0 ? kCheckFunctions[check] : nullptr;
  SetReaderPaths();
  defineHardware();
  if (!load_script.empty()) C.CQInterp_RunFile(load_script.c_str());
  C.ReadObjectives("objectives.qrd");
  C.BriefingSetProgress(0.6f);
  C.CWeather_Load("weather.qrd");
  C.qDecInit(world);
  C.qEffSetAnimEnabled(use_archives);
  C.qEffSetWorld(world);
  C.qEffSetCopyNodeTrees(0);
  C.qEffAnimLoadAll("anim.qrd");
  C.qWepLoad(world, "weapons.qrd", network);
  C.ReadTurrets("ai.qrd");
  C.BriefingSetProgress(0.7f);
  C.ReadIlsSettings();
  C.LoadMissionRecords(1, mission_id);
  C.ResetVoices();
  C.PlayerSetup(world, camera);
  C.CollectTaggedNodes();
  C.BuildMissionTags();
  C.LoadEnemyGenerators("egen.qrd");
  // Waits for "egen.qrd": the objectives were read before the generators existed.
  ResolveObjectiveGenerators();
  C.CReinforcements_Setup();
  // The AI, turrets and generators are switched off once they have been set up, so nothing acts
  // while loading goes on.
  C.AIDisableAll();
  C.DisableTurrets();
  C.EnableEnemyGenerators(0);
  C.StartDecoys();
  C.ResetKillCounts();
  if (network && net_begun) {
    net_start_due = 1;
  } else if (network) {
    C.RegisterNetHandlers();
    C.StartNetGame();
  }
  ShowLives();
  SetupMap();
  RaiseNearClips();
  OnMissionLoaded(theatre, mission - 1);
  RestoreAnims();
  C.BriefingSetProgress(0.8f);
  loaded = 1;
  return 1;
}

// The life now in use is taken off what "objectives.qrd" gave.
void CMission::ShowLives() {
  // Takes one life at each call, so it must follow a fresh reading of the objectives: 3 lives
  // given leave 2 to spare. ClearCounters has zeroed the count before each reading.
  --player_lives;
  C.SetPlayerLives(player_lives);
}

void CMission::SetupMap() {
  C.HudInit(GetDisplay(), GetWindow(), world);
  C.LoadMissionMap(mission_id / 100);
  C.SetMapPageWorld(world);
  C.HudMapSetWorld(world);
  C.FitBounds();
  // Needs the vehicle PlayerSetup made, so Load and Restart call this function after it.
  C.HudMapFollowVehicle(g_player_vehicle);
}

void CMission::RaiseNearClips() {
  if (C.qVidGetDepthBits() > kMaxDepthBitsForNearClip) return;
  Node* second = C.kwListFindNode(KW_LIST_ALL, "camera2");
  for (Node* node : {camera, second}) {
    float near_clip = 0, far_clip = 0;
    // A camera that is missing or whose clips cannot be read is skipped. A near clip of 0.5
    // becomes 0.8, one of 1.0 stays, and the far clip is kept.
    if (!node || C.kwCameraGetNearFarClip(node, &near_clip, &far_clip) != 0) continue;
    if (near_clip < kMinNearClip16) C.kwCameraSetNearFarClip(node, kMinNearClip16, far_clip);
  }
}

void CMission::OnMissionLoaded(int, int) const {}

// Keeps the world, the effects and the generators, and builds the rest of the mission anew: the
// old objectives, turrets, records, tags and vehicles are freed before their files are read again.
int CMission::Restart() {
  C.ShowSplashBackground(nullptr);
  C.CWeather_Enable(0);
  C.qSndStopAll();
  C.qEffAnimResetAll(1);
  C.qWepRecallAll();
  ClearCounters();
  if (!load_script.empty()) C.CQInterp_RunFile(load_script.c_str());
  C.FreeObjectives();
  C.FreeTurrets();
  C.CReinforcements_Free();
  C.FreeMissionRecords(1);
  C.FlushVoices();
  C.FreeDecoys();
  C.FreeMissionTags();
  C.FreeVehicles();
  C.ResetWindowCamera();
  C.ReadObjectives("objectives.qrd");
  // Can follow the objectives directly here, since the generators were kept from the load.
  ResolveObjectiveGenerators();
  C.ReadTurrets("ai.qrd");
  C.LoadMissionRecords(1, mission_id);
  C.ResetVoices();
  C.PlayerSetup(world, camera);
  C.BuildMissionTags();
  C.CReinforcements_Setup();
  // The generators are rewound and not read again; the vehicles they had released went with
  // FreeVehicles above.
  C.ResetEnemyGenerators();
  C.AIDisableAll();
  C.DisableTurrets();
  C.EnableEnemyGenerators(0);
  C.StartDecoys();
  C.ResetKillCounts();
  ShowLives();
  LogMissionEvent("restart: the mission starts again, spare lives %d", player_lives);
  C.SetHUDFlag(0);
  C.HudSelectView(0);
  // Inert until its launch animation places it again.
  if (g_player_vehicle) g_player_vehicle->state = VEHICLE_DEAD;
  OnMissionLoaded(theatre, mission - 1);
  RestoreAnims();
  SetupMap();
  return 1;
}

int CMission::Unload() {
  if (!loaded) return 1;
  C.HudTimerCommand(0);
  // The set's name is built anew from theatre and mission, so SetMission must not change them
  // between Load and Unload.
  C.qSndUnloadSet(soundSet(theatre, mission).c_str());
  check_function = nullptr;
  C.qRdrCloseArchives(0);
  C.FreeObjectives();
  C.CWeather_Free();
  C.qDecShutdown();
  C.FreeTurrets();
  C.FreeMissionRecords(1);
  if (GetNetwork()) {
    C.FreeNetPeers();
    C.ShutdownNetGame();
  }
  C.FreeVehicles();
  C.FreeMissionTags();
  C.FreeTaggedNodes();
  // After FreeVehicles, because vehicles point into the generators' paths, and before
  // qEffAnimFreeAll, because the door callbacks are taken back from animations that still exist.
  C.FreeEnemyGenerators();
  C.FreeDecoys();
  C.FlushVoices();
  C.qWepUnload();
  C.qEffAnimFreeAll();
  Reset();
  return 1;
}

void CMission::Reset() {
  end_anim = 0;
  loaded = 0;
  // The world script and the mission numbers stay, but the load script goes: SetMission has to run
  // again before a load that needs it.
  load_script.clear();
  ended = won = lost = 0;
  check_function = nullptr;
  restore_anims.clear();
  objective_count = 0;
  C.CWeather_Free();
}

int CMission::ShutdownWorld() {
  if (!world_loaded) return 1;
  C.qImgFreeTextures();
  C.kwDeleteAllNodes();
  C.kModFreeModels();
  C.kModFreeMaterials();
  C.kModResetSoils();
  // The nodes were deleted above; the map page and the HUD map are told below, so that they hold
  // no pointer to the old world.
  world = camera = camera2 = nullptr;
  C.qEffFreeEffects();
  C.SetMapPageWorld(nullptr);
  C.HudMapSetWorld(nullptr);
  world_loaded = 0;
  return 1;
}

void CMission::End() {
  if (!loaded) return;
  // The animations are ended while the mission's objects still exist; Unload frees both.
  C.qEffAnimEndAll(1);
  Unload();
  ShutdownWorld();
  loaded = 0;
}

void CMission::ClearCounters() {
  player_lives = 0;
  won = lost = ended = 0;
  end_anim = 0;
  C.ClearWeaponHitCount();
  C.SetDoubleSpeed(0);
}

int CMission::ClearWorld() {
  Reset();
  world_script.clear();
  // Forgets the nodes without deleting them; world_loaded is untouched, so ShutdownWorld can still
  // do that.
  world = camera = camera2 = nullptr;
  return 1;
}

void CMission::BeginFlight() {
  mission_clock = 0;
  end_delay = kEndDelay;
  won = lost = ended = 0;
  ResetMissionEndCause();
  debrief_sound = nullptr;
  C.SetScore(0);
  C.ResetDebriefValues(1);
  C.ResetValueTotals();
  C.HudClearDebugLines();
  C.CWeather_Enable(1);
  // A mission without time on its timer leaves it stopped and its display off.
  if (g_mission_timer.GetRemaining() > 0) {
    g_mission_timer.Start();
    C.HudTimerCommand(1);
  }
}

void CMission::Finish(int ended_flag, float delay) {
  ended = ended_flag ? 1 : 0;
  if (ended) {
    // The won flag picks the sound, so it must be set before Finish is called.
    QSndSound* sound = won ? mission_won_sound : mission_lost_sound;
    if (sound) C.qSndPlay(sound, 1.0f);
  }
  end_delay = delay;
}

void CMission::ResumeAfterEnd() {
  end_anim = 0;
  g_mission_timer.SetNoLoss(1);
  lost = won = 0;
  // With 0 this clears the ended flag, plays no sound and puts the end delay back to 3 seconds.
  Finish(0, kEndDelay);
  ReleasePrimaries();
}

void CMission::RestoreAnims() {
  for (const std::string& name : restore_anims)
    if (Animation* animation = C.qEffAnimFind(name.c_str())) C.qEffAnimStop(animation, nullptr);
}

void CMission::OnMissionKey(int command) {
  if (command == MISSION_CMD_OBJECTIVE_VIEW) {
    if (PlayerLives()) C.CycleObjectiveView();
  } else if (command == MISSION_CMD_MFD_MAP) {
    const int page = C.HudGetMfdPage();
    if (page == kMfdMapPage) {
      // The second press goes back: from page 2 the first press stores 2 and shows the map, the
      // next shows page 2 again.
      C.HudSetMfdPage(g_mission.previous_mfd_page);
    } else {
      g_mission.previous_mfd_page = page;
      C.HudSetMfdPage(kMfdMapPage);
    }
  }
}

CQInterp& GameInterp() {
  // Built at the first call and not at program start, so it does not depend on the order in which
  // global objects are made.
  static CGameInterp interp;
  return interp;
}
