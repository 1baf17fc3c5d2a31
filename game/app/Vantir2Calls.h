// Every call the application and the in-game state make into the engine and
// the rooms below, through one table: the program runs the real calls, and
// a test puts recording ones in their place to see the order of a start, a
// shutdown or a frame. Each entry carries the name of the call it makes.
#pragma once
#include <cstdint>

struct Animation;
struct Node;
struct PlatWindow;
struct QImgImage;
struct QSndSnapshot;
struct QVidRect;
struct ViewRect;
class CQInterpConsole;
class CTwoDButton;
class CTwoDScreen;
class CQGameApp;
class CQGameState;

struct Vantir2Calls {
  // Start-up and exit.
  int (*ActivatePreviousInstance)();
  void (*SetScreenSaverRunning)(bool running);
  int (*QLocLoadLibrary)(const char* name);
  int (*QLocFreeLibrary)();
  void (*qAppInitSettings)(const char* company, const char* product, const char* version);
  void (*qAppFreeSettings)();
  void (*qInCreateCommandMap)(int count);
  void (*qInDestroyCommandMap)();
  void (*qAppCreateSaveRegistry)();
  void (*qAppFreeSaveRegistry)();
  int (*qEffSetSaveEnabled)(int on);
  int (*qEffSetRecordActivations)(int on);
  int (*qEffSetReportActivations)(int on);
  void (*qDecSetSaveEnabled)(int32_t on);
  void (*kwSetSaveEnable)(int on);
  void (*qListPoolInit)(int count);
  void (*qListPoolFree)();
  void (*qUtlPathListAdd)(const char* dirs);
  int (*qRdrInit)(const char* dirs);
  int (*qRdrOpenArchive)(const char* path, int persistent);
  void (*qRdrShutdown)();
  void (*qRdrCloseArchives)(int all);
  int (*LoadSettings)();
  int (*SaveSettings)();
  void (*SetHUDFlag)(int on);
  void (*SetFullScreen)(int on);
  void (*SetVideoMode)(int mode);
  int (*MessageBox)(const char* caption, const char* text, unsigned flags);
  int (*CQGameApp_InitInstance)(CQGameApp* app);
  void (*ReportDamagedPilots)();

  // The engine's start and shutdown.
  int (*FileExists)(const char* path);
  int (*RunInitScript)(const char* path);
  int (*CQGameApp_InitEngine)(CQGameApp* app, PlatWindow* window);
  int (*ResetTurrets)();
  int (*OpenGameVideo)(PlatWindow* window);
  int (*qImgInit)(const char* fonts, int open_libraries);
  int (*qInInit)(PlatWindow* window, void* instance);
  void (*SetJoystick)(int on);
  void (*qInMouseSetArea)(int width, int height);
  int (*kwNodeArrayInit)();
  int (*qImgReset)(int add_texture_library);
  int (*kModModel3DPoolInit)();
  void (*qUtlSetRunning)(int on);
  void (*FreeVehicles)();
  void (*CMission_End)();
  int (*qSndCdStop)();
  void (*FreeTurrets)();
  int (*qDecShutdown)();
  void (*CQGameApp_ShutdownEngine)(CQGameApp* app);
  void (*ResetInterp)();

  // The video open.
  int (*qVidOpen)(PlatWindow* window, int driver_type, int full_screen, int mode);
  int (*qRndrSetTarget)(uint16_t* pixels, const QVidRect* rect, int bits, int pitch);
  void (*qRndrSetStride)(int stride);
  void (*PrepareVideoMode)();
  void (*ApplyChosenVideoMode)();
  int (*qVidSetClearEnable)(int on);
  int (*qVidClearRender)(const QVidRect* rect);
  int (*qVidClearBack)(const QVidRect* rect);
  int (*qVidPresent)(const QVidRect* src, const QVidRect* dst, int wait, int keep);

  // The in-game state's enter.
  void (*kModSetVertexShading)(int on);
  void (*BriefingSetProgress)(float progress);
  void (*BriefingSetLabel)(const char* text);
  void (*ShowSplashBackground)(const char* text);
  void (*ShowCursor)(int show);
  int (*qSndLoadConfig)(PlatWindow* window, const char* file);
  void (*CreateNewGameScreen)();
  void (*CreateInstantActionScreens)();
  void (*BriefingStart)(int theatre, int mission);
  int (*qSndUnloadSet)(const char* name);
  int (*qSndLoadSet)(const char* name);
  void (*BriefingGo)();
  // load(arg) behind the briefing, on a worker thread when one starts.
  int (*BriefingRunLoad)(int (*load)(void*), void* arg);
  int (*CMission_Start)(int own_loading_screen);
  void (*LoadCameraParams)();
  void (*qTwoDSetEffectRect)(int slot, const QVidRect* rect);
  void (*SetZoneMode)(int mode);
  // 1 when a key answered the briefing's prompt: the key wait is over.
  int (*BriefingStop)(int wait_script);
  // One pass of the key wait: the platform's events pumped; 1 when the
  // window has closed or is closing, or a key went down.
  int (*PumpEvents)();
  void (*Sleep)(int ms);
  void (*qInMouseCentre)();
  void (*kwCameraSetUserPointer)(void* pointer);
  void (*kwCameraSetObjectHSETest)(int on);
  void (*HudShow)();
  int (*qVidSetSwapMode)(int mode);

  // The flying frame.
  void (*HudTickTextures)();
  float (*qUtlTimerUpdate)();  // the frame time
  void (*qSndUpdate)(int skip_commit, int run_queue);
  void (*CMission_TickEndDelay)(float seconds);
  int (*qInNextKey)(int wait);
  void (*qEffAnimStop)(Animation* animation, Node* node);
  void (*qInFlush)();
  void (*qInKbdPollDispatch)();
  void (*kwListRunFrame)();
  void (*qVidSetClearColor)(uint32_t colour);
  void (*UpdateGunAimPoint)();
  void (*qRndrSetEffectTarget)(uint16_t* pixels, int width, int height, int pitch);
  void (*qTwoDSetEffectTarget)(uint16_t* pixels, int width, int height, int pitch);
  void (*DrawViewEffects)(int main_view);
  int (*qVidCopyRenderToBack)(const QVidRect* src, const QVidRect* dst);
  int (*HudGetViewId)();
  int (*GetViewType)();
  void (*CockpitPass)(const ViewRect* window, const ViewRect* render);
  void (*UpdateEnemyGenerators)();
  void (*CReinforcements_Update)();
  void (*BuildTargetList)();
  void (*AdvanceVoiceClock)(float seconds);
  void (*ExpireDecoys)();
  int (*qInKeyState)(int code);
  void (*qInKbdFlush)();
  void (*qInKbdTakeHeld)();
  void (*CMission_UpdateObjectives)();
  void (*qRndrClearLightPoints)();
  int (*qVidLockRender)();
  int (*qRndrSetClipSize)(const QVidRect* rect);
  void (*qRndrDrawLightPoints)(int y_offset, float scale);
  void (*HudFrameTick)();
  void (*ConsoleFrame)(CQInterpConsole* console);
  int (*qVidUnlockRender)();
  void (*CMission_PlayDebrief)();
  void (*GoToMainMenu)(int mode);

  // Sounds paused under a page.
  QSndSnapshot* (*qSndCapturePlaying)();
  int (*qSndStopCaptured)(QSndSnapshot* snapshot);
  int (*qSndRestartCaptured)(QSndSnapshot* snapshot);
  int (*qSndFreeCaptured)(QSndSnapshot* snapshot);

  // The frame's menu: the display devices and the start.
  int (*qVidGetDeviceCount)();
  int (*qVidGetDriverCount)();
  int (*qVidSelectDevice)(int n);
  const char* (*qVidGetDeviceNameAt)(int n);
  const char* (*qVidGetDeviceDescriptionAt)(int n);
  int (*qVidGetTextureMemory)(int device, uint32_t* total, uint32_t* free);
  void (*qEffSetDisplayLevel)(int level);
  int (*StartGame)();

  // The other states.
  void (*CQFmvPlayer_Play)(const char* file, const char* sequence);
  void (*PlayMusic)(const char* name);
  int (*qImgAddPath)(const char* dirs);
  void (*CreateFrontEndScreens)();
  void (*DestroyFrontEndScreens)();
  void (*ShutdownEngine)();
  int (*qSndCloseDevice)();
  void (*qTwoDSetDoubleBuffered)(int on);
  void (*qInPushCommandMap)();  // a new, empty map
  void (*qInPopCommandMap)();
  void (*qInPoll)(int dispatch);
  int (*qInMouseUseBegin)();
  int (*qInMouseUseEnd)();
  // The screen built from its section of "dialog.qrd", each button bound
  // to its name: 1 when the section holds every button named.
  int (*LoadDialogScreen)(CTwoDScreen* screen, const char* section, const char* const* names,
                          CTwoDButton* const* buttons, int count);
  // The screen's children updated and drawn, the back buffer locked.
  void (*DrawDialogScreen)(CTwoDScreen* screen, float seconds);
  void (*HudScoreboardSetBlend)(float f);
  void (*HudScoreboardTick)(float dt);
  int (*HudScoreboardLocalLeads)();
  int (*qVidLockBack)();
  int (*qVidUnlockBack)();
  void (*ShowMultiplayerScreen)();
  // A network game whose session is lost ends for the lobby: 1 when it did.
  int (*LeaveLostNetGame)();
  int (*PlayerNameDialog)();  // the dialog's result: 1 OK, 2 Cancel
  void (*ReplaceState)(CQGameState* target);
};

// The real calls.
extern const Vantir2Calls kVantir2Calls;
// What the application and its states call: the real calls unless a test
// put others in.
extern Vantir2Calls vantir2_calls;
