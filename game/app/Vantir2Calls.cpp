// The real calls behind the application's table.
#include "game/app/Vantir2Calls.h"

#include "app/shell/CQGameApp.h"
#include "app/CQSaveRegistry.h"
#include "app/qAppSettings.h"
#include "game/app/CInGameState.h"
#include "game/app/HudFrameFacts.h"
#include "game/app/Vantir2App.h"
#include "game/frontend/Briefing.h"
#include "game/frontend/Configure.h"
#include "game/frontend/Frontend.h"
#include "game/frontend/FrontendScreens.h"
#include "game/hud/CHudNetplay.h"
#include "game/hud/Hud.h"
#include "game/mission/Mission.h"
#include "game/mission/MissionCalls.h"
#include "game/mission/PilotFile.h"
#include "game/settings/Settings.h"
#include "game/vehicles/Vehicles.h"
#include "game/weapons/Weapons.h"
#include "platform/plat_ddraw.h"
#include "platform/plat_file.h"
#include "platform/plat_instance.h"
#include "platform/plat_time.h"
#include "platform/plat_window.h"
#include "qClass/kwCamera.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwRender.h"
#include "qDEClient/qDEClient.h"
#include "qEffect/qEffActivation.h"
#include "qEffect/qEffAnim.h"
#include "qError/qError.h"
#include "qImage/qImage.h"
#include "qImage/qImgTexture.h"
#include "qInput/qInput.h"
#include "qInterp/CQInterp.h"
#include "qInterp/CQInterpConsole.h"
#include "qModel/kModel.h"
#include "qModel/kModRegionCulling.h"
#include "qReader/qRdr.h"
#include "qRender/qRender.h"
#include "qSound/qSound.h"
#include "qTwoD/CTwoDEffectLayer.h"
#include "qTwoD/CTwoDElement.h"
#include "qUtil/qLoc.h"
#include "qUtil/qUtlList.h"
#include "qUtil/qUtlPath.h"
#include "qUtil/qUtlRunning.h"
#include "qUtil/qUtlTimer.h"
#include "qVideo/qVideo.h"

namespace {

// The music of the introduction: the voice it plays stops before it starts
// again; the main menu stops it too.
void playMusic(const char* name) {
  // The name is looked up before anything else happens, so an unknown name returns with the
  // current voice still playing and g_intro_music unchanged.
  QSndSound* sound = qSndFind(name);
  if (!sound) return;
  // The old voice has to stop before the next line overwrites g_intro_music. After that this
  // function would hold no handle to it, and two pieces could sound together.
  if (g_intro_music) qSndStop(g_intro_music);
  // The voice is kept at full volume 1.0 in the shared g_intro_music, which is how the next call
  // finds the one to stop.
  g_intro_music = qSndPlay(sound, 1.0f);
}

// Loads one section of dialog.qrd into the screen, then ties buttons[i] to the entry called
// names[i]. The two arrays run in parallel and must each hold at least count entries. The result
// is 1 only when the section loaded and every name was found; with a count of 0 it depends on the
// load alone.
int loadDialogScreen(CTwoDScreen* screen, const char* section, const char* const* names, CTwoDButton* const* buttons,
                     int count) {
  // The pointer from Load is reduced to 1 or 0 here. From then on found serves both as the loop's
  // guard and as the result.
  int found = screen->Load("dialog.qrd", section, 0) != nullptr;
  if (!found) qErrReport(QERR_DATA, __FILE__, __LINE__, "No screen %s in dialog.qrd", section);
  // Testing found in the condition skips the loop after a failed load and ends it at the first
  // missing button. With three names and the second one missing, i = 0 is bound, i = 1 is reported
  // and clears found, and the third is never looked at.
  for (int i = 0; found && i < count; ++i) {
    // The entry is looked up before it is bound, so a missing one is reported by name and its
    // button is left unbound. Buttons bound in earlier passes stay bound even though the function
    // then returns 0.
    if (!screen->FindEntry("BUTTONS", names[i])) {
      qErrReport(QERR_DATA, __FILE__, __LINE__, "No button %s in the screen %s of dialog.qrd", names[i], section);
      found = 0;
    }
    screen->BindButton(buttons[i], names[i]);
  }
  // Reached on success and on failure alike, since no path above returns early. A caller that gets
  // 0 therefore has a screen that still went through this step.
  FinishScreenLoad(screen);
  return found;
}

}  // namespace

// Entries whose signature matches point straight at the engine's function. The others are lambdas
// without captures, which convert to plain function pointers; they fix an argument, drop a result
// or reach a member of an object. Those written app->CQGameApp::X() name the base class's version,
// so a derived application can call them from its own override without coming back to itself.
// Designated initializers must follow the order of the fields in the header, so a new entry goes
// at the same place in both. The header's extern declaration gives this constant external linkage.
constexpr Vantir2Calls kVantir2Calls = {
    .ActivatePreviousInstance = [] { return TheApp() ? TheApp()->ActivatePreviousInstance() : 1; },
    .SetScreenSaverRunning = platSetScreenSaverRunning,
    .QLocLoadLibrary = ::QLocLoadLibrary,
    .QLocFreeLibrary = ::QLocFreeLibrary,
    .qAppInitSettings = [](const char* company, const char* product, const char* version) { ::qAppInitSettings(company, product, version); },
    .qAppFreeSettings = ::qAppFreeSettings,
    .qInCreateCommandMap = ::qInCreateCommandMap,
    .qInDestroyCommandMap = ::qInDestroyCommandMap,
    .qAppCreateSaveRegistry = [] { ::qAppCreateSaveRegistry(); },
    .qAppFreeSaveRegistry = ::qAppFreeSaveRegistry,
    .qEffSetSaveEnabled = ::qEffSetSaveEnabled,
    .qEffSetRecordActivations = ::qEffSetRecordActivations,
    .qEffSetReportActivations = ::qEffSetReportActivations,
    .qDecSetSaveEnabled = ::qDecSetSaveEnabled,
    .kwSetSaveEnable = ::kwSetSaveEnable,
    .qListPoolInit = [](int count) { ::qListPoolInit(count); },
    .qListPoolFree = ::qListPoolFree,
    .qUtlPathListAdd = [](const char* dirs) { ::qUtlPathListAdd(nullptr, dirs); },
    .qRdrInit = ::qRdrInit,
    .qRdrOpenArchive = ::qRdrOpenArchive,
    .qRdrShutdown = ::qRdrShutdown,
    .qRdrCloseArchives = ::qRdrCloseArchives,
    .LoadSettings = [] { return ::LoadSettings(BuildDefaultCommands); },
    .SaveSettings = ::SaveSettings,
    .SetHUDFlag = ::SetHUDFlag,
    .SetFullScreen = ::SetFullScreen,
    .SetVideoMode = ::SetVideoMode,
    .MessageBox = platMessageBox,
    .CQGameApp_InitInstance = [](CQGameApp* app) { return app->CQGameApp::InitInstance(); },
    .ReportDamagedPilots = ::ReportDamagedPilots,
    .FileExists = platPathExists,
    .RunInitScript = [](const char* path) { return GameInterp().RunFile(path); },
    .CQGameApp_InitEngine = [](CQGameApp* app, PlatWindow* window) { return app->CQGameApp::InitEngine(window); },
    .ResetTurrets = ::ResetTurrets,
    .OpenGameVideo = ::OpenGameVideo,
    .qImgInit = ::qImgInit,
    .qInInit = ::qInInit,
    .SetJoystick = ::SetJoystick,
    .qInMouseSetArea = ::qInMouseSetArea,
    .kwNodeArrayInit = ::kwNodeArrayInit,
    .qImgReset = ::qImgReset,
    .kModModel3DPoolInit = ::kModModel3DPoolInit,
    .qUtlSetRunning = ::qUtlSetRunning,
    .FreeVehicles = ::FreeVehicles,
    .CMission_End = [] { g_mission.End(); },
    .qSndCdStop = ::qSndCdStop,
    .FreeTurrets = ::FreeTurrets,
    .qDecShutdown = ::qDecShutdown,
    .CQGameApp_ShutdownEngine = [](CQGameApp* app) { app->CQGameApp::ShutdownEngine(); },
    .ResetInterp = [] { GameInterp().Reset(); },
    .qVidOpen = ::qVidOpen,
    .qRndrSetTarget = ::qRndrSetTarget,
    .qRndrSetStride = ::qRndrSetStride,
    .PrepareVideoMode = ::PrepareVideoMode,
    .ApplyChosenVideoMode = ::ApplyChosenVideoMode,
    .qVidSetClearEnable = ::qVidSetClearEnable,
    .qVidClearRender = ::qVidClearRender,
    .qVidClearBack = ::qVidClearBack,
    .qVidPresent = ::qVidPresent,
    .kModSetVertexShading = ::kModSetVertexShading,
    .BriefingSetProgress = ::BriefingSetProgress,
    .BriefingSetLabel = ::BriefingSetLabel,
    .ShowSplashBackground = ::ShowSplashBackground,
    .ShowCursor = [](int show) { platDDShowCursor(show != 0); },
    .qSndLoadConfig = ::qSndLoadConfig,
    .CreateNewGameScreen = ::CreateNewGameScreen,
    .CreateInstantActionScreens = ::CreateInstantActionScreens,
    .BriefingStart = ::BriefingStart,
    .qSndUnloadSet = ::qSndUnloadSet,
    .qSndLoadSet = ::qSndLoadSet,
    .BriefingGo = ::BriefingGo,
    .BriefingRunLoad = ::BriefingRunLoad,
    // A mission whose own files are gone places no aircraft for the player:
    // nothing to fly, so it did not load (its world goes at the program's end).
    .CMission_Start =
        [](int own_loading_screen) {
          // A mission that does not start returns 0 without a report from here. Only a start that
          // succeeded goes on to the aircraft test.
          if (!g_mission.Start(own_loading_screen)) return 0;
          // The aircraft can only be judged after Start has run. Whatever nonzero value Start
          // gave, the caller sees exactly 1.
          if (g_player_vehicle) return 1;
          qErrReport(QERR_MISSING, __FILE__, __LINE__, "The mission placed no aircraft for the player.");
          // The mission is not ended on this path: Start has succeeded, yet the caller is told 0.
          // Code that reacts to the 0 must not take it to mean that nothing was started.
          return 0;
        },
    .LoadCameraParams = ::LoadCameraParams,
    .qTwoDSetEffectRect = ::qTwoDSetEffectRect,
    .SetZoneMode = [](int mode) { kModRegionCulling = mode; },
    .BriefingStop = ::BriefingStop,
    .PumpEvents = MissionPumpEvents,
    .Sleep = [](int ms) { platSleep(static_cast<uint32_t>(ms)); },
    .qInMouseCentre = ::qInMouseCentre,
    .kwCameraSetUserPointer = ::kwCameraSetUserPointer,
    .kwCameraSetObjectHSETest = ::kwCameraSetObjectHSETest,
    .HudShow = ::HudShow,
    .qVidSetSwapMode = ::qVidSetSwapMode,
    .HudTickTextures = ::HudTickTextures,
    .qUtlTimerUpdate = [] {
        ::qUtlTimerUpdate();
        // The global is read after the update, so the caller gets the time as this update left it
        // and not the one from the frame before.
        return qutl_frame_time;
      },
    .qSndUpdate = ::qSndUpdate,
    .CMission_TickEndDelay = [](float seconds) { g_mission.TickEndDelay(seconds); },
    .qInNextKey = ::qInNextKey,
    .qEffAnimStop = ::qEffAnimStop,
    .qInFlush = ::qInFlush,
    .qInKbdPollDispatch = ::qInKbdPollDispatch,
    .kwListRunFrame = ::kwListRunFrame,
    .qVidSetClearColor = ::qVidSetClearColor,
    .UpdateGunAimPoint = ::UpdateGunAimPoint,
    .qRndrSetEffectTarget = ::qRndrSetEffectTarget,
    .qTwoDSetEffectTarget = ::qTwoDSetEffectTarget,
    .DrawViewEffects = ::DrawViewEffects,
    .qVidCopyRenderToBack = ::qVidCopyRenderToBack,
    .HudGetViewId = ::HudGetViewId,
    .GetViewType = ::GetViewType,
    .CockpitPass = DrawCockpitWindow,
    .UpdateEnemyGenerators = ::UpdateEnemyGenerators,
    .CReinforcements_Update = CReinforcements::Update,
    .BuildTargetList = ::BuildTargetList,
    .AdvanceVoiceClock = ::AdvanceVoiceClock,
    .ExpireDecoys = ::ExpireDecoys,
    .qInKeyState = ::qInKeyState,
    .qInKbdFlush = ::qInKbdFlush,
    .qInKbdTakeHeld = ::qInKbdTakeHeld,
    .CMission_UpdateObjectives = [] { g_mission.UpdateObjectives(); },
    .qRndrClearLightPoints = ::qRndrClearLightPoints,
    .qVidLockRender = ::qVidLockRender,
    .qRndrSetClipSize = ::qRndrSetClipSize,
    .qRndrDrawLightPoints = ::qRndrDrawLightPoints,
    // The HUD is told the frame's facts just before it ticks, and what it
    // asked of the rooms above is done once it returns.
    .HudFrameTick =
        [] {
          TellHudFrameFacts();
          ::HudFrameTick();
          SettleHudFrame();
        },
    .ConsoleFrame = [](CQInterpConsole* console) { console->Render(); },
    .qVidUnlockRender = ::qVidUnlockRender,
    .CMission_PlayDebrief = [] { g_mission.PlayDebrief(); },
    .GoToMainMenu = ::GoToMainMenu,
    .qSndCapturePlaying = ::qSndCapturePlaying,
    .qSndStopCaptured = ::qSndStopCaptured,
    .qSndRestartCaptured = ::qSndRestartCaptured,
    .qSndFreeCaptured = ::qSndFreeCaptured,
    .qVidGetDeviceCount = ::qVidGetDeviceCount,
    .qVidGetDriverCount = ::qVidGetDriverCount,
    .qVidSelectDevice = ::qVidSelectDevice,
    .qVidGetDeviceNameAt = ::qVidGetDeviceNameAt,
    .qVidGetDeviceDescriptionAt = ::qVidGetDeviceDescriptionAt,
    .qVidGetTextureMemory = ::qVidGetTextureMemory,
    .qEffSetDisplayLevel = ::qEffSetDisplayLevel,
    .StartGame = [] { return TheApp() ? TheApp()->StartGame() : 0; },
    .CQFmvPlayer_Play =
        [](const char* file, const char* sequence) {
          // The player is a temporary that lives until the end of this statement, so it is
          // destroyed as soon as Play returns and nothing is kept between two films. It is given
          // the same event pump as the PumpEvents entry.
          CQFmvPlayer(nullptr, nullptr, nullptr, MissionPumpEvents).Play(file, sequence);
        },
    .PlayMusic = playMusic,
    .qImgAddPath = ::qImgAddPath,
    .CreateFrontEndScreens = ::CreateFrontEndScreens,
    .DestroyFrontEndScreens = ::DestroyFrontEndScreens,
    .ShutdownEngine = [] {
        // This goes through the application object itself, while the CQGameApp_ShutdownEngine
        // entry names the base class's part. Swapping the two would change which shutdown steps
        // run. Without an application the call does nothing.
        if (TheApp()) TheApp()->ShutdownEngine();
      },
    .qSndCloseDevice = ::qSndCloseDevice,
    .qTwoDSetDoubleBuffered = ::qTwoDSetDoubleBuffered,
    .qInPushCommandMap = [] {
        ::qInPushCommandMap(nullptr);
        ::qInClearCommandMap();
      },
    .qInPopCommandMap = ::qInPopCommandMap,
    .qInPoll = ::qInPoll,
    .qInMouseUseBegin = ::qInMouseUseBegin,
    .qInMouseUseEnd = ::qInMouseUseEnd,
    .LoadDialogScreen = loadDialogScreen,
    .DrawDialogScreen = [](CTwoDScreen* screen, float seconds) { screen->CTwoDScreen::Update(seconds); },
    .HudScoreboardSetBlend = ::HudScoreboardSetBlend,
    .HudScoreboardTick = ::HudScoreboardTick,
    .HudScoreboardLocalLeads = ::HudScoreboardLocalLeads,
    .qVidLockBack = ::qVidLockBack,
    .qVidUnlockBack = ::qVidUnlockBack,
    .ShowMultiplayerScreen = ::ShowMultiplayerScreen,
    .LeaveLostNetGame = ::LeaveLostNetGame,
    .PlayerNameDialog = [] { return CInputNameDialog().DoModal(); },
    .ReplaceState = [](CQGameState* target) {
        // The table offers only the target; the second argument is fixed at 0 for every caller.
        // Without an application the request is dropped, and the caller is not told.
        if (TheApp()) TheApp()->ReplaceState(target, 0);
      },
};

// This is a separate, writable copy, so replacing an entry leaves kVantir2Calls intact and
// assigning the constant again restores the whole table. Its initializer is a constant, so the
// table is filled before any dynamic initializer runs, and code called from a static constructor
// already finds its entries set.
Vantir2Calls vantir2_calls = kVantir2Calls;
