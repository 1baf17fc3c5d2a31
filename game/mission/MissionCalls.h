// Every call the mission's start, load, restart, unload and end make into
// the engine and the other rooms, through one table: the program runs the
// real calls, and the call-order tests put recording ones in their place. Each entry carries the
// name of the call it makes.
#pragma once
#include <cstdint>

struct Animation;
struct CVehicle;
struct Node;
struct QSndSound;
struct QSndVoice;
struct ViewRect;

struct MissionCalls {
  // The briefing and loading screen: its gauge steps, each with a 100 ms wait.
  void (*BriefingStart)(int theatre, int mission);
  void (*BriefingGo)();
  void (*BriefingSetProgress)(float progress);
  void (*BriefingSetLabel)(const char* text);
  // 1 when a key answered the briefing's prompt: the key wait is over.
  int (*BriefingStop)(int wait_script);
  // The key wait after loading.
  int (*qInNextKey)(int wait);
  // One pass of it: the platform's events pumped; 1 when the window has
  // closed or is closing, or a key went down.
  int (*PumpEvents)();
  void (*Sleep)(int ms);
  void (*qInKbdFlush)();
  void (*qInMouseCentre)();

  // The world.
  int (*qImgFreeTextures)();
  int (*qImgReset)(int add_texture_library);
  int (*qImgAddPath)(const char* directories);
  // On the game interpreter.
  void (*CQInterp_Define)(const char* name);
  int (*CQInterp_RunFile)(const char* path);
  int (*qImgLoadTextures)();
  void (*kwListStepAll)();
  int (*kwListPurgeDeleted)();
  Node* (*kwListFindNode)(int list, const char* name);
  void (*BindRenderNode)(const char* name);
  void (*BindDisplayNode)(const char* name);
  void (*BindCameraNode)(const char* name);
  int (*qRdrSetPath)(const char* dirs);
  void (*qRdrCloseArchives)(int all);
  int (*qRdrOpenArchive)(const char* path, int persistent);
  int (*qEffLoadEffects)(Node* world, Node* camera, const char* file);
  void (*HudInit)(const ViewRect* display, const ViewRect* window, Node* world);
  void (*LoadMissionMap)(int theatre);
  void (*SetMapPageWorld)(Node* world);
  void (*HudMapSetWorld)(Node* world);
  int (*qInSetCommandCallback)(int command, void (*callback)(int command));

  // The load.
  void (*RequestNetGameInfo)();
  int (*qSndLoadSet)(const char* name);
  int (*qSndUnloadSet)(const char* name);
  void (*ReadObjectives)(const char* file);
  void (*FreeObjectives)();
  int (*CWeather_Load)(const char* file);
  void (*CWeather_Enable)(int on);
  void (*CWeather_Free)();
  int (*qDecInit)(Node* world);
  int (*qDecShutdown)();
  void (*qEffSetAnimEnabled)(int on);
  void (*qEffSetWorld)(Node* world);
  void (*qEffSetCopyNodeTrees)(int on);
  int (*qEffAnimLoadAll)(const char* file);
  void (*qWepLoad)(Node* world, const char* file, int network);
  void (*ReadTurrets)(const char* file);
  void (*FreeTurrets)();
  void (*DisableTurrets)();
  void (*ReadIlsSettings)();
  void (*LoadMissionRecords)(int with_routes, int id);
  void (*FreeMissionRecords)(int with_routes);
  void (*ResetVoices)();
  void (*FlushVoices)();
  void (*PlayerSetup)(Node* world, Node* camera);
  void (*CollectTaggedNodes)();
  void (*BuildMissionTags)();
  void (*FreeMissionTags)();
  void (*FreeTaggedNodes)();
  void (*LoadEnemyGenerators)(const char* file);
  void (*ResetEnemyGenerators)();
  void (*EnableEnemyGenerators)(int on);
  void (*FreeEnemyGenerators)();
  void (*CReinforcements_Setup)();
  void (*CReinforcements_Free)();
  void (*AIDisableAll)();
  void (*StartDecoys)();
  void (*FreeDecoys)();
  void (*ResetKillCounts)();
  void (*RegisterNetHandlers)();
  void (*StartNetGame)();
  void (*FreeNetPeers)();
  void (*ShutdownNetGame)();
  void (*SetPlayerLives)(int count);
  void (*FitBounds)();
  void (*HudMapFollowVehicle)(CVehicle* vehicle);
  int (*qVidGetDepthBits)();
  int (*kwCameraGetNearFarClip)(Node* camera, float* near_clip, float* far_clip);
  int (*kwCameraSetNearFarClip)(Node* camera, float near_clip, float far_clip);

  // The restart.
  void (*ShowSplashBackground)(const char* text);
  void (*qSndStopAll)();
  void (*qEffAnimResetAll)(int restart);
  void (*qWepRecallAll)();
  void (*FreeVehicles)();
  void (*ResetWindowCamera)();
  void (*SetHUDFlag)(int on);
  void (*HudSelectView)(int view);

  // The unload and the world's shutdown.
  void (*HudTimerCommand)(int op);
  void (*qWepUnload)();
  void (*qEffAnimFreeAll)();
  void (*qEffAnimEndAll)(int immediate);
  int (*kwDeleteAllNodes)();
  int (*kModFreeModels)();
  int (*kModFreeMaterials)();
  int (*kModResetSoils)();
  void (*qEffFreeEffects)();

  // Counters, the flight's start and the end.
  void (*ClearWeaponHitCount)();
  void (*SetDoubleSpeed)(int on);
  void (*SetScore)(int value);
  int (*GetScore)();
  void (*HudSetHealth)(float fraction);
  void (*ResetDebriefValues)(int all);
  void (*ResetValueTotals)();
  void (*HudClearDebugLines)();
  QSndVoice* (*qSndPlay)(QSndSound* sound, float volume);
  Animation* (*qEffAnimFind)(const char* name);
  void (*qEffAnimStop)(Animation* animation, Node* node);
  void (*CycleObjectiveView)();
  int (*HudGetMfdPage)();
  void (*HudSetMfdPage)(int page);

  // After the end: the win or loss animation started on no node; every
  // playing sound stopped (the in-game state's pause, then its free); the
  // debrief page, or in a network game the after-action page instead.
  Animation* (*qEffAnimActivate)(Animation* animation);
  void (*StopPlayingSounds)();
  void (*GoToDebrief)();
  void (*ShowAfterAction)();
};

// The mission's calls into the rooms below; the calls above it (the
// briefing, the splash, the debrief and the sounds' stop) are null here and
// filled by the program's links.
extern const MissionCalls kMissionCalls;
// What the mission calls, installed at start; tests put others in.
extern MissionCalls mission_calls;

// The key wait's pass over the platform's events (MissionCalls::PumpEvents):
// the in-game state's wait uses it too.
int MissionPumpEvents();
// The host's own options as the network game's settings.
struct NetGameSettings;
void NetHostSettings(NetGameSettings* out);
// The loss animation the mission file names, started; the mission's own end
// animation while it plays; null without one.
struct Animation;
Animation* StartMissionLossAnimation();
// The turrets and the enemy generators stopped (false) or started.
void EnableOpponents(bool on);
