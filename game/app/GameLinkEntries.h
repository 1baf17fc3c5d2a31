// Every entry of every link table, by name: the start-up check names what is
// missing, and each list's length is checked against its table's size, so an
// entry added to a table and not here fails the build.
#pragma once

// Names the function tables that link the game's parts, as lists that the preprocessor can repeat
// in any form. Each list macro takes the name of another macro, X, and applies it to every entry,
// so one list can yield a count, a row of strings or a row of tests, depending on what X expands
// to. GAME_LINK_TABLES does the same one level up: its rows tie a short name to a table object,
// its type and its list. Nothing here makes code until another file expands it. A new entry goes
// into the table's type and its list together, and a new table also needs a row at the end.
#define VANTIR2CALLS_ENTRIES(X) \
  X(ActivatePreviousInstance) X(SetScreenSaverRunning) X(QLocLoadLibrary) X(QLocFreeLibrary) \
  X(qAppInitSettings) X(qAppFreeSettings) X(qInCreateCommandMap) X(qInDestroyCommandMap) \
  X(qAppCreateSaveRegistry) X(qAppFreeSaveRegistry) X(qEffSetSaveEnabled) X(qEffSetRecordActivations) \
  X(qEffSetReportActivations) X(qDecSetSaveEnabled) X(kwSetSaveEnable) X(qListPoolInit) X(qListPoolFree) \
  X(qUtlPathListAdd) X(qRdrInit) X(qRdrOpenArchive) X(qRdrShutdown) X(qRdrCloseArchives) X(LoadSettings) \
  X(SaveSettings) X(SetHUDFlag) X(SetFullScreen) X(SetVideoMode) X(MessageBox) X(CQGameApp_InitInstance) \
  X(ReportDamagedPilots) X(FileExists) X(RunInitScript) X(CQGameApp_InitEngine) X(ResetTurrets) \
  X(OpenGameVideo) X(qImgInit) X(qInInit) X(SetJoystick) X(qInMouseSetArea) X(kwNodeArrayInit) X(qImgReset) \
  X(kModModel3DPoolInit) \
  X(qUtlSetRunning) X(FreeVehicles) X(CMission_End) X(qSndCdStop) X(FreeTurrets) X(qDecShutdown) \
  X(CQGameApp_ShutdownEngine) X(ResetInterp) X(qVidOpen) X(qRndrSetTarget) X(qRndrSetStride) X(PrepareVideoMode) \
  X(ApplyChosenVideoMode) X(qVidSetClearEnable) X(qVidClearRender) X(qVidClearBack) X(qVidPresent) \
  X(kModSetVertexShading) X(BriefingSetProgress) X(BriefingSetLabel) X(ShowSplashBackground) X(ShowCursor) \
  X(qSndLoadConfig) X(CreateNewGameScreen) X(CreateInstantActionScreens) X(BriefingStart) X(qSndUnloadSet) \
  X(qSndLoadSet) X(BriefingGo) X(BriefingRunLoad) X(CMission_Start) X(LoadCameraParams) X(qTwoDSetEffectRect) \
  X(SetZoneMode) X(BriefingStop) X(PumpEvents) X(Sleep) X(qInMouseCentre) X(kwCameraSetUserPointer) \
  X(kwCameraSetObjectHSETest) X(HudShow) X(qVidSetSwapMode) X(HudTickTextures) X(qUtlTimerUpdate) X(qSndUpdate) \
  X(CMission_TickEndDelay) X(qInNextKey) X(qEffAnimStop) X(qInFlush) X(qInKbdPollDispatch) X(kwListRunFrame) \
  X(qVidSetClearColor) X(UpdateGunAimPoint) X(qRndrSetEffectTarget) X(qTwoDSetEffectTarget) X(DrawViewEffects) \
  X(qVidCopyRenderToBack) X(HudGetViewId) X(GetViewType) X(CockpitPass) X(UpdateEnemyGenerators) \
  X(CReinforcements_Update) X(BuildTargetList) X(AdvanceVoiceClock) X(ExpireDecoys) X(qInKeyState) \
  X(qInKbdFlush) X(qInKbdTakeHeld) X(CMission_UpdateObjectives) X(qRndrClearLightPoints) X(qVidLockRender) \
  X(qRndrSetClipSize) X(qRndrDrawLightPoints) X(HudFrameTick) X(ConsoleFrame) X(qVidUnlockRender) \
  X(CMission_PlayDebrief) X(GoToMainMenu) X(qSndCapturePlaying) X(qSndStopCaptured) X(qSndRestartCaptured) \
  X(qSndFreeCaptured) X(qVidGetDeviceCount) X(qVidGetDriverCount) X(qVidSelectDevice) X(qVidGetDeviceNameAt) \
  X(qVidGetDeviceDescriptionAt) X(qVidGetTextureMemory) X(qEffSetDisplayLevel) X(StartGame) X(CQFmvPlayer_Play) \
  X(PlayMusic) X(qImgAddPath) X(CreateFrontEndScreens) X(DestroyFrontEndScreens) X(ShutdownEngine) \
  X(qSndCloseDevice) X(qTwoDSetDoubleBuffered) X(qInPushCommandMap) X(qInPopCommandMap) X(qInPoll) \
  X(qInMouseUseBegin) X(qInMouseUseEnd) X(LoadDialogScreen) X(DrawDialogScreen) X(HudScoreboardSetBlend) \
  X(HudScoreboardTick) X(HudScoreboardLocalLeads) X(qVidLockBack) X(qVidUnlockBack) X(ShowMultiplayerScreen) \
  X(LeaveLostNetGame) X(PlayerNameDialog) X(ReplaceState)
// The backslashes join all these lines into one before comments are removed, so a // comment
// inside the list would swallow the entries after it, and a blank line would end it early. Names
// such as BriefingStart and qSndLoadSet also stand in the app list; the two belong to separate
// tables, and each needs its own entry.
#define MISSIONCALLS_ENTRIES(X) \
  X(BriefingStart) X(BriefingGo) X(BriefingSetProgress) X(BriefingSetLabel) X(BriefingStop) X(qInNextKey) \
  X(PumpEvents) X(Sleep) X(qInKbdFlush) X(qInMouseCentre) X(qImgFreeTextures) X(qImgReset) X(qImgAddPath) \
  X(CQInterp_Define) X(CQInterp_RunFile) X(qImgLoadTextures) X(kwListStepAll) X(kwListPurgeDeleted) \
  X(kwListFindNode) X(BindRenderNode) X(BindDisplayNode) X(BindCameraNode) X(qRdrSetPath) X(qRdrCloseArchives) \
  X(qRdrOpenArchive) X(qEffLoadEffects) X(HudInit) X(LoadMissionMap) X(SetMapPageWorld) X(HudMapSetWorld) \
  X(qInSetCommandCallback) X(RequestNetGameInfo) X(qSndLoadSet) X(qSndUnloadSet) X(ReadObjectives) \
  X(FreeObjectives) X(CWeather_Load) X(CWeather_Enable) X(CWeather_Free) X(qDecInit) X(qDecShutdown) \
  X(qEffSetAnimEnabled) X(qEffSetWorld) X(qEffSetCopyNodeTrees) X(qEffAnimLoadAll) X(qWepLoad) X(ReadTurrets) \
  X(FreeTurrets) X(DisableTurrets) X(ReadIlsSettings) X(LoadMissionRecords) X(FreeMissionRecords) \
  X(ResetVoices) X(FlushVoices) X(PlayerSetup) X(CollectTaggedNodes) X(BuildMissionTags) X(FreeMissionTags) \
  X(FreeTaggedNodes) X(LoadEnemyGenerators) X(ResetEnemyGenerators) X(EnableEnemyGenerators) \
  X(FreeEnemyGenerators) X(CReinforcements_Setup) X(CReinforcements_Free) X(AIDisableAll) X(StartDecoys) \
  X(FreeDecoys) X(ResetKillCounts) X(RegisterNetHandlers) X(StartNetGame) X(FreeNetPeers) X(ShutdownNetGame) \
  X(SetPlayerLives) X(FitBounds) X(HudMapFollowVehicle) X(qVidGetDepthBits) X(kwCameraGetNearFarClip) \
  X(kwCameraSetNearFarClip) X(ShowSplashBackground) X(qSndStopAll) X(qEffAnimResetAll) X(qWepRecallAll) \
  X(FreeVehicles) X(ResetWindowCamera) X(SetHUDFlag) X(HudSelectView) X(HudTimerCommand) X(qWepUnload) \
  X(qEffAnimFreeAll) X(qEffAnimEndAll) X(kwDeleteAllNodes) X(kModFreeModels) X(kModFreeMaterials) \
  X(kModResetSoils) X(qEffFreeEffects) X(ClearWeaponHitCount) X(SetDoubleSpeed) X(SetScore) X(GetScore) \
  X(HudSetHealth) X(ResetDebriefValues) X(ResetValueTotals) X(HudClearDebugLines) X(qSndPlay) X(qEffAnimFind) \
  X(qEffAnimStop) X(CycleObjectiveView) X(HudGetMfdPage) X(HudSetMfdPage) X(qEffAnimActivate) \
  X(StopPlayingSounds) X(GoToDebrief) X(ShowAfterAction)
// The spelling belongs to the table: this one and the weapon table use play_voice where the ai
// table uses PlayVoice, so an entry cannot be copied between lists unchanged.
#define FLIGHTCALLS_ENTRIES(X) \
  X(view_type) X(push_loadout_state) X(play_voice) X(stop_mission_timer) X(set_view_type) X(pause_sounds) X(find_mission_tag)
// A name should stand once in a list, because a length check counts entries: with X(name) defined
// as +1 this list adds up to 12, and a repeated name would make it 13.
#define WEAPONCALLS_ENTRIES(X) \
  X(mission_tag) X(set_view_type) X(spawn_assassins) X(turn_on_player) X(apply_impact_push) X(send_net_kill) \
  X(net_peer_name) X(generator_lost) X(reset_blackout) X(gun_aim_point) X(play_voice) X(find_nearest_enemy)
// The order of entries does not affect a count or a lookup by name; only an expansion that relies
// on position would notice a change.
#define PLAYEREVENTCALLS_ENTRIES(X) \
  X(ResumePausedSounds) X(PauseSounds) X(OpenLoadout) X(GoToMainMenu) X(WingmanFireWeapon) X(UpdateVehicles) \
  X(OnPlayerAnimEvent)
// A short list shows the expansion: with X(name) defined as #name followed by a comma, it becomes
// the two strings "RejoinRouteNet", "OpenGeneratorDoorAbove", which is how a check can print the
// name of an entry.
#define MOTIONCALLS_ENTRIES(X) \
  X(RejoinRouteNet) X(OpenGeneratorDoorAbove)
// Not to be confused with WINDOWCAMERACALLS_ENTRIES: the two belong to different types and have
// separate rows in GAME_LINK_TABLES, window_camera for this one and hud_window_camera for the
// other.
#define WINDOWCAMERAMISSION_ENTRIES(X) \
  X(SelectObjectiveView) X(StopObjectiveView) X(ApplyObjectiveCameraView)
#define AICALLS_ENTRIES(X) \
  X(PlayVoice) X(PlayNamedVoice)
// A table of one entry still gets a list and a row, so that the same expansion covers it as the
// long ones.
#define VOICECALLS_ENTRIES(X) \
  X(SoundsPaused)
// ExecuteDebugCommand and DumpNodeTree are also the names of functions in DebugCommands.cpp;
// renaming an entry means changing it in this list as well as in the table's type.
#define GAMEINTERPCALLS_ENTRIES(X) \
  X(ToggleConsole) X(ExecuteDebugCommand) X(DumpNodeTree)
// The last line of a list must not end in a backslash, or the line after it would be drawn into
// the macro.
#define NETGAMECALLS_ENTRIES(X) \
  X(set_countdown) X(get_remaining) X(host_settings) X(debug_health) X(fatal) X(pump_events) X(sleep_ms)
#define WINDOWCAMERACALLS_ENTRIES(X) \
  X(set_window_camera_mode) X(get_window_camera_mode) X(view_current_objective)

// Each row passes the name of a list macro without parentheses, so it arrives unexpanded and the
// receiving macro can apply it to a second macro of its own. That inner macro needs a different
// name from the outer one, since the preprocessor does not expand a macro again inside its own
// expansion. For the voice row the outer macro receives voice, voice_calls, VoiceCalls and
// VOICECALLS_ENTRIES, and applying the last to the inner macro yields one use, for SoundsPaused.
#define GAME_LINK_TABLES(X) \
  X(app, vantir2_calls, Vantir2Calls, VANTIR2CALLS_ENTRIES) \
  X(mission, mission_calls, MissionCalls, MISSIONCALLS_ENTRIES) \
  X(flight, g_flight_calls, FlightCalls, FLIGHTCALLS_ENTRIES) \
  X(weapon, g_weapon_calls, WeaponCalls, WEAPONCALLS_ENTRIES) \
  X(events, player_event_calls, PlayerEventCalls, PLAYEREVENTCALLS_ENTRIES) \
  X(motion, g_motion_calls, MotionCalls, MOTIONCALLS_ENTRIES) \
  X(window_camera, g_window_camera_mission, WindowCameraMission, WINDOWCAMERAMISSION_ENTRIES) \
  X(ai, ai_calls, AiCalls, AICALLS_ENTRIES) \
  X(voice, voice_calls, VoiceCalls, VOICECALLS_ENTRIES) \
  X(interp, g_game_interp_calls, GameInterpCalls, GAMEINTERPCALLS_ENTRIES) \
  X(net, g_net_game_calls, NetGameCalls, NETGAMECALLS_ENTRIES) \
  X(hud_window_camera, g_window_camera_calls, WindowCameraCalls, WINDOWCAMERACALLS_ENTRIES)
