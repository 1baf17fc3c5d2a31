// The order of the application's start, engine start and shutdown, and of
// the in-game state's enter and flying frame, against recording calls: each
// call is logged with its text and number arguments and answers what the
// case gives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "game/app/Vantir2App.h"
#include "game/app/Vantir2Calls.h"
#include "game/call_recorder.h"
#include "game/mission/Mission.h"
#include "game/settings/Settings.h"
#include "game/world/World.h"
#include "platform/plat_time.h"
#include "platform/plat_window.h"
#include "qVideo/qVideo.h"

namespace {

using call_recorder::Calls;

// These four names are references into call_recorder, so the whole program's recorder shares one
// log and one set of answers. A test that does not clear them would see what the test before it
// left behind.
Calls& g_calls = call_recorder::calls;
// Answers by call name, used up from the front before g_answer is asked. One queued 0 for
// LoadSettings makes the first call fail, and the next call gets the 1 from g_answer.
auto& g_queued = call_recorder::queued;
// The standing answer of a call by name, which holds for as many calls as are made once its queue
// is empty.
auto& g_answer = call_recorder::answer;
char& g_snapshot_storage = call_recorder::pointer_storage;

// Expands against a variable that must be named calls, which is why recordAll's parameter has that
// name. Each field name is written once and serves both as the table entry and as the text in the
// log.
#define RECORD(field) CALL_RECORDER_FIELD(calls, Vantir2Calls, field)

// Replaces each listed entry of the table with one that logs its name and arguments and then
// answers from the queue or from g_answer. An entry that is not listed here keeps its present
// function and leaves no trace in the log, so a new table entry needs a line here before a case
// can expect it.
void recordAll(Vantir2Calls& calls) {
  RECORD(ActivatePreviousInstance);
  RECORD(SetScreenSaverRunning);
  RECORD(QLocLoadLibrary);
  RECORD(QLocFreeLibrary);
  RECORD(qAppInitSettings);
  RECORD(qAppFreeSettings);
  RECORD(qInCreateCommandMap);
  RECORD(qInDestroyCommandMap);
  RECORD(qAppCreateSaveRegistry);
  RECORD(qAppFreeSaveRegistry);
  RECORD(qEffSetSaveEnabled);
  RECORD(qEffSetRecordActivations);
  RECORD(qEffSetReportActivations);
  RECORD(qDecSetSaveEnabled);
  RECORD(kwSetSaveEnable);
  RECORD(qListPoolInit);
  RECORD(qListPoolFree);
  RECORD(qUtlPathListAdd);
  RECORD(qRdrInit);
  RECORD(qRdrOpenArchive);
  RECORD(qRdrShutdown);
  RECORD(qRdrCloseArchives);
  RECORD(LoadSettings);
  RECORD(SaveSettings);
  RECORD(SetHUDFlag);
  RECORD(SetFullScreen);
  RECORD(SetVideoMode);
  RECORD(MessageBox);
  RECORD(CQGameApp_InitInstance);
  RECORD(ReportDamagedPilots);
  RECORD(FileExists);
  RECORD(RunInitScript);
  RECORD(CQGameApp_InitEngine);
  RECORD(ResetTurrets);
  RECORD(OpenGameVideo);
  RECORD(qImgInit);
  RECORD(qInInit);
  RECORD(SetJoystick);
  RECORD(qInMouseSetArea);
  RECORD(kwNodeArrayInit);
  RECORD(qImgReset);
  RECORD(kModModel3DPoolInit);
  RECORD(qUtlSetRunning);
  RECORD(FreeVehicles);
  RECORD(CMission_End);
  RECORD(qSndCdStop);
  RECORD(FreeTurrets);
  RECORD(qDecShutdown);
  RECORD(CQGameApp_ShutdownEngine);
  RECORD(ResetInterp);
  RECORD(qVidOpen);
  RECORD(qRndrSetTarget);
  RECORD(qRndrSetStride);
  RECORD(PrepareVideoMode);
  RECORD(ApplyChosenVideoMode);
  RECORD(qVidSetClearEnable);
  RECORD(qVidClearRender);
  RECORD(qVidClearBack);
  RECORD(qVidPresent);
  RECORD(kModSetVertexShading);
  RECORD(BriefingSetProgress);
  RECORD(BriefingSetLabel);
  RECORD(ShowSplashBackground);
  RECORD(ShowCursor);
  RECORD(qSndLoadConfig);
  RECORD(CreateNewGameScreen);
  RECORD(BriefingStart);
  RECORD(qSndUnloadSet);
  RECORD(qSndLoadSet);
  RECORD(BriefingGo);
  RECORD(CMission_Start);
  RECORD(LoadCameraParams);
  RECORD(qTwoDSetEffectRect);
  RECORD(SetZoneMode);
  RECORD(BriefingStop);
  RECORD(PumpEvents);
  RECORD(Sleep);
  RECORD(qInMouseCentre);
  RECORD(kwCameraSetUserPointer);
  RECORD(kwCameraSetObjectHSETest);
  RECORD(HudShow);
  RECORD(qVidSetSwapMode);
  RECORD(HudTickTextures);
  RECORD(qUtlTimerUpdate);
  RECORD(qSndUpdate);
  RECORD(CMission_TickEndDelay);
  RECORD(qInNextKey);
  RECORD(qEffAnimStop);
  RECORD(qInFlush);
  RECORD(qInKbdPollDispatch);
  RECORD(kwListRunFrame);
  RECORD(qVidSetClearColor);
  RECORD(UpdateGunAimPoint);
  RECORD(qRndrSetEffectTarget);
  RECORD(qTwoDSetEffectTarget);
  RECORD(DrawViewEffects);
  RECORD(qVidCopyRenderToBack);
  RECORD(HudGetViewId);
  RECORD(GetViewType);
  RECORD(CockpitPass);
  RECORD(UpdateEnemyGenerators);
  RECORD(CReinforcements_Update);
  RECORD(BuildTargetList);
  RECORD(AdvanceVoiceClock);
  RECORD(ExpireDecoys);
  RECORD(qInKeyState);
  RECORD(qInKbdFlush);
  RECORD(qInKbdTakeHeld);
  RECORD(CMission_UpdateObjectives);
  RECORD(qRndrClearLightPoints);
  RECORD(qVidLockRender);
  RECORD(qRndrSetClipSize);
  RECORD(qRndrDrawLightPoints);
  RECORD(HudFrameTick);
  RECORD(ConsoleFrame);
  RECORD(qVidUnlockRender);
  RECORD(CMission_PlayDebrief);
  RECORD(GoToMainMenu);
  RECORD(qSndCapturePlaying);
  RECORD(qSndStopCaptured);
  RECORD(qSndRestartCaptured);
  RECORD(qSndFreeCaptured);
  RECORD(qVidGetDeviceCount);
  RECORD(qVidGetDriverCount);
  RECORD(qVidSelectDevice);
  RECORD(qVidGetDeviceNameAt);
  RECORD(qVidGetDeviceDescriptionAt);
  RECORD(qVidGetTextureMemory);
  RECORD(qEffSetDisplayLevel);
  RECORD(StartGame);
  RECORD(CQFmvPlayer_Play);
  RECORD(PlayMusic);
  RECORD(qImgAddPath);
  RECORD(CreateFrontEndScreens);
  RECORD(DestroyFrontEndScreens);
  RECORD(ShutdownEngine);
  RECORD(qSndCloseDevice);
  RECORD(qTwoDSetDoubleBuffered);
  RECORD(qInPushCommandMap);
  RECORD(qInPopCommandMap);
  RECORD(qInPoll);
  RECORD(qInMouseUseBegin);
  RECORD(qInMouseUseEnd);
  RECORD(LoadDialogScreen);
  RECORD(DrawDialogScreen);
  RECORD(HudScoreboardSetBlend);
  RECORD(HudScoreboardTick);
  RECORD(HudScoreboardLocalLeads);
  RECORD(qVidLockBack);
  RECORD(qVidUnlockBack);
  RECORD(ShowMultiplayerScreen);
  RECORD(PlayerNameDialog);
  RECORD(ReplaceState);
}

// Gives each test a fresh application over a table of recording calls. The log holds what the code
// under test asked for, in order, and the cases compare the whole list, so an added, dropped or
// moved call fails them.
class CallOrder : public ::testing::Test {
 protected:
  // Copied while the fixture is being constructed, which is before SetUp overwrites the table.
  // Taken any later, it would save the recorders and TearDown could not bring the real calls back.
  Vantir2Calls saved = vantir2_calls;
  Vantir2App app;

  // The recorders go in first, then the log and both answer stores are emptied, and last the
  // globals that the states read are put back to a known start, because they outlive a single
  // test.
  void SetUp() override {
    recordAll(vantir2_calls);
    g_calls.clear();
    g_queued.clear();
    // With these answers a start, an enter and a frame run through without a fault. The timer's
    // 0.05 is the frame length that comes back in AdvanceVoiceClock(0.05) and in flight_seconds. A
    // case changes one entry to bring about its fault.
    g_answer = {{"ActivatePreviousInstance", 1}, {"QLocLoadLibrary", 1}, {"LoadSettings", 1},
                {"CQGameApp_InitInstance", 1}, {"CQGameApp_InitEngine", 1}, {"CMission_Start", 1}, {"qInNextKey", 0},
                {"qUtlTimerUpdate", 0.05}};
    // This is the function itself and not the table's entry, so it leaves nothing in the log. It
    // sets the mode that the start-up later passes on as SetVideoMode(5).
    SetVideoMode(5);
    g_mission = CMission{};
    g_mission.SetMission(1, 1);
    // The base archive joins the engine's start only where a case asks.
    g_mission.use_archives = 0;
    g_player_vehicle = nullptr;
    g_game_over_anim = nullptr;
    g_present_skip = 0;
    qVidFrameCounter = 0;
  }
  // Puts the real table back for later tests in the same program and drops the pointers a case has
  // set. RunFrameCase points g_player_vehicle at a local vehicle, which is gone by the time this
  // runs.
  void TearDown() override {
    vantir2_calls = saved;
    g_player_vehicle = nullptr;
    g_game_over_anim = nullptr;
    g_present_skip = 0;
  }
};

// ---- Start-up ----

const Calls kStartUp = {"ActivatePreviousInstance",
                        "SetScreenSaverRunning(1)",
                        "QLocLoadLibrary(Messages.dll)",
                        "qAppInitSettings(Quellmarch,VantirEmberGateDemo,0.169)",
                        "qInCreateCommandMap(600)",
                        "qAppCreateSaveRegistry",
                        "qEffSetSaveEnabled(1)",
                        "qEffSetRecordActivations(0)",
                        "qEffSetReportActivations(0)",
                        "qDecSetSaveEnabled(0)",
                        "kwSetSaveEnable(0)",
                        "qListPoolInit(512)",
                        "qUtlPathListAdd(qbd)",
                        "qRdrInit(..\\data\\common\\qrdr)",
                        "LoadSettings",
                        "SetHUDFlag(1)",
                        "SetFullScreen(1)",
                        "SetVideoMode(5)",
                        "CQGameApp_InitInstance",
                        "ReportDamagedPilots"};

// Copies the list up to and including the first call that begins with the given text, or the whole
// list if none does. Matching the beginning lets "CMission_Start" find "CMission_Start(0)", but a
// name that also begins an earlier call would cut the list too soon.
Calls upTo(const Calls& calls, const std::string& last) {
  Calls out;
  for (const std::string& c : calls) {
    out.push_back(c);
    if (c.rfind(last, 0) == 0) break;  // the call, whatever its arguments
  }
  return out;
}

// The log is compared as a whole, so this case fixes both the set of calls and their order. The
// fault cases below reuse the same list, cut at the call that fails.
TEST_F(CallOrder, InitInstanceSetsUpEverythingBeforeTheFrameInItsOrder) {
  EXPECT_EQ(app.InitInstance(), 1);
  EXPECT_EQ(g_calls, kStartUp);
  EXPECT_EQ(app.class_registered, 1);
}

// One way for a start to go wrong. The expected log is the normal start-up cut after the failing
// call, followed by tail, so a case spells out just what differs from a good start.
struct StartFault {
  const char* name;
  const char* failing;  // the call that answers 0
  int times;            // how often it does
  Calls tail;           // the calls after the start-up's calls up to and including the failing one
  const char* stderr_text;  // null: the start goes on
};

// Takes the recorders from CallOrder and adds the case as a parameter. Both bases are needed,
// since the parameter interface alone brings no fixture.
class StartFaults : public CallOrder, public ::testing::WithParamInterface<StartFault> {};

// Every refused start ends with a line on stderr and InitInstance 0, which
// the program turns into a non-zero exit code.
TEST_P(StartFaults, EndTheStartWithALineOnStderr) {
  const StartFault& f = GetParam();
  // Queues as many zeros as the case asks for. With times 1 the second LoadSettings falls back to
  // the 1 in g_answer and the start goes on; with times 2 the retry fails as well and the start
  // ends.
  g_queued[f.failing] = std::deque<double>(static_cast<size_t>(f.times), 0.0);
  testing::internal::CaptureStderr();
  const int started = app.InitInstance();
  const std::string err = testing::internal::GetCapturedStderr();
  // A null stderr_text marks the case that recovers, so it expects 1 from InitInstance, while a
  // case with a text expects 0.
  EXPECT_EQ(started, f.stderr_text ? 0 : 1);
  // For LoadSettings the cut comes after its first call, so the opening of the base archive and
  // the second LoadSettings have to stand in the case's tail.
  Calls want = upTo(kStartUp, f.failing);
  want.insert(want.end(), f.tail.begin(), f.tail.end());
  EXPECT_EQ(g_calls, want);
  if (f.stderr_text) EXPECT_NE(err.find(f.stderr_text), std::string::npos) << err;
  else EXPECT_EQ(err, "");
}

// The name of each case becomes part of the test's name, so it has to be unique in this list and
// made of letters, digits or underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(
    Faults, StartFaults,
    ::testing::Values(
        StartFault{"SecondInstance", "ActivatePreviousInstance", 1, {}, ""},
        StartFault{"NoMessageLibrary", "QLocLoadLibrary", 1, {}, "Messages.dll is missing"},
        StartFault{"SettingsFromTheBaseArchive",
                   "LoadSettings",
                   1,
                   {"qRdrOpenArchive(qbd\\qrdr.qbd,1)", "LoadSettings", "SetHUDFlag(1)", "SetFullScreen(1)",
                    "SetVideoMode(5)", "CQGameApp_InitInstance", "ReportDamagedPilots"},
                   nullptr},
        StartFault{"CorruptedDatabase",
                   "LoadSettings",
                   2,
                   {"qRdrOpenArchive(qbd\\qrdr.qbd,1)", "LoadSettings",
                    "MessageBox(,Database is corrupted. Re-installation may be necessary)"},
                   "detail.qrd"},
        StartFault{"NoMainWindow", "CQGameApp_InitInstance", 1, {}, "cannot open the main window"}),
    [](const testing::TestParamInfo<StartFault>& info) { return std::string(info.param.name); });

// ---- The engine's start and shutdown ----

const Calls kEngineStart = {"qUtlPathListAdd(qbd)",
                            "FileExists(support\\init_kq.kw)",
                            "qRdrInit(..\\data\\common\\qrdr)",
                            "CQGameApp_InitEngine",
                            "ResetTurrets",
                            "OpenGameVideo",
                            "qImgInit(fonts.qrd,1)",
                            "qInInit",
                            "SetJoystick(1)",
                            "qInMouseSetArea(640,480)",
                            "kwNodeArrayInit",
                            "qImgReset(1)",
                            "kModModel3DPoolInit",
                            "qUtlSetRunning(1)"};

// What ShutdownEngine logs when it is run itself. CMission_End comes after FreeVehicles, and the
// archives are closed after the engine is down. A failed video open is expected to run this same
// list.
const Calls kShutdown = {"FreeVehicles", "CMission_End", "qSndCdStop", "FreeTurrets", "qDecShutdown", "qRdrShutdown",
                         "CQGameApp_ShutdownEngine", "ResetInterp", "qRdrCloseArchives(1)", "qUtlSetRunning(0)"};

// ResetTurrets has no answer set, so it gives 0 and the turret line reads PASSED. The output is
// captured because the two lines it prints are part of what is checked, along with the result 2.
TEST_F(CallOrder, InitEngineStartsTheModulesThenTheVideoThenWhatNeedsIt) {
  testing::internal::CaptureStdout();
  const int started = app.InitEngine(nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "turret:    PASSED\ndshell(void): STARTING\n");
  EXPECT_EQ(started, 2);
  EXPECT_EQ(g_calls, kEngineStart);
}

// A non-zero answer from ResetTurrets turns the printed line into FAILED but does not stop the
// start: the result is still 2 and the remaining calls still follow.
TEST_F(CallOrder, TheStartScriptAndTheBaseArchiveJoinTheStartWhenAskedFor) {
  g_answer["FileExists"] = 1;
  g_answer["ResetTurrets"] = 5;
  g_mission.use_archives = 1;
  testing::internal::CaptureStdout();
  const int started = app.InitEngine(nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "turret:    FAILED\ndshell(void): STARTING\n");
  EXPECT_EQ(started, 2);
  Calls want = kEngineStart;
  // The positions count from the front and the second allows for the first. Index 2 puts the
  // script right after FileExists, which moves qRdrInit to index 3, so index 4 puts the archive
  // right after qRdrInit. Swapping the two inserts would put the archive in the wrong place.
  want.insert(want.begin() + 2, "RunInitScript(support\\init_kq.kw)");
  want.insert(want.begin() + 4, "qRdrOpenArchive(qbd\\qrdr.qbd,1)");
  EXPECT_EQ(g_calls, want);
}

// Calls the member directly, so the single steps are logged. Where a state goes through the table
// instead, the log holds just the one word ShutdownEngine.
TEST_F(CallOrder, ShutdownEngineFreesTheGameThenTheEngineThenTheArchives) {
  app.ShutdownEngine();
  EXPECT_EQ(g_calls, kShutdown);
}

// A failed video open says so, shuts the engine down and leaves the start-up
// as it was (settings, messages and command map stay): the next start works.
TEST_F(CallOrder, AFailedVideoOpenGoesBackToBeforeTheStartSoThatARetryWorks) {
  // Any answer other than 0 is a failed open here. The single 7 is used up by the first start, so
  // the second one gets 0 and succeeds without further set-up.
  g_queued["OpenGameVideo"] = {7};
  testing::internal::CaptureStdout();
  const int first = app.StartGame();
  testing::internal::GetCapturedStdout();
  // StartGame answers 1 after the failure as well as after the success, so the result does not
  // tell them apart. The checks on active, transitions and engine_running do.
  EXPECT_EQ(first, 1);
  Calls want = upTo(kEngineStart, "OpenGameVideo");
  want.push_back("MessageBox(Video Error:,Failed to initalize video device)");
  want.insert(want.end(), kShutdown.begin(), kShutdown.end());
  EXPECT_EQ(g_calls, want);
  EXPECT_EQ(app.active, 0);
  EXPECT_TRUE(app.transitions.empty());
  EXPECT_EQ(app.engine_running, 0);

  // The log is emptied so that the second start can be compared with the full list. It must repeat
  // every step, because the shutdown after the failure undid the first attempt.
  g_calls.clear();
  testing::internal::CaptureStdout();
  const int second = app.StartGame();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(second, 1);
  EXPECT_EQ(g_calls, kEngineStart);
  EXPECT_EQ(app.active, 1);
  ASSERT_EQ(app.transitions.size(), 1u);
  EXPECT_EQ(app.transitions.front().target, &app.demo_intro_state);  // "&New Game" starts with the introduction
  EXPECT_EQ(g_mission.GetMissionId(), 101);
}

// InitInstance runs first because the teardown depends on what was set up. The second exit logs
// nothing but the screen saver call, which shows that the settings, lists and command map are not
// freed twice.
TEST_F(CallOrder, ExitTearsDownOnceWhatTheStartSetUp) {
  ASSERT_EQ(app.InitInstance(), 1);
  g_calls.clear();
  app.ExitInstance();
  const Calls want = {"SaveSettings",          "qAppFreeSettings", "qRdrShutdown",         "qListPoolFree",
                      "qAppFreeSaveRegistry", "QLocFreeLibrary",  "qInDestroyCommandMap", "SetScreenSaverRunning(0)"};
  EXPECT_EQ(g_calls, want);
  g_calls.clear();
  app.ExitInstance();
  EXPECT_EQ(g_calls, Calls{"SetScreenSaverRunning(0)"});
}

// ---- The in-game state ----

const Calls kEnterHead = {"ApplyChosenVideoMode",
                          "kModSetVertexShading(0)",
                          "qUtlPathListAdd(qbd)",
                          "BriefingSetProgress(0)",
                          "ShowSplashBackground(null)",
                          "ShowCursor(1)",
                          "qSndLoadConfig(sounds.qrd)",
                          "CreateNewGameScreen",
                          "BriefingStart(1,1)",
                          "BriefingSetProgress(0.1)",
                          "qSndUnloadSet(DIALOG)",
                          "qSndLoadSet(COMMON)",
                          "BriefingGo",
                          "CMission_Start(0)",
                          "LoadCameraParams",
                          "qTwoDSetEffectRect(0)",
                          "BriefingSetProgress(0.8)",
                          "SetZoneMode(0)",
                          "BriefingSetProgress(0.9)",
                          "BriefingSetLabel()",  // message 8215: "" without the library
                          "BriefingSetProgress(1)",
                          "BriefingStop(1)"};
// What follows the wait, however the wait ended: the window-closing case expects these calls too.
const Calls kEnterTail = {"qInMouseCentre", "qInKbdFlush", "qVidPresent(1,0)", "ShowCursor(0)", "HudShow",
                          "qVidSetSwapMode(1)"};

// One course of the wait for a key at the end of Enter. keys and pumps are the answers that
// qInNextKey and PumpEvents give in turn, and wait is the part of the log between the head and the
// tail.
struct KeyWait {
  const char* name;
  std::deque<double> keys, pumps;
  Calls wait;
};

// Each case differs only in the wait, so the long head and tail are shared and checked again for
// all of them.
class EnterKeyWait : public CallOrder, public ::testing::WithParamInterface<KeyWait> {};

TEST_P(EnterKeyWait, LoadsTheMissionThenWaitsForAKeyOrTheWindowsEnd) {
  g_queued["qInNextKey"] = GetParam().keys;
  g_queued["PumpEvents"] = GetParam().pumps;
  // The counters start out dirty so that the zeros checked below can come from nothing but Enter's
  // reset. Left at 3 seconds and 9 frames, they would distort the frame rate that Exit prints.
  app.in_game_state.flight_seconds = 3;
  app.in_game_state.flight_frames = 9;
  qVidFrameCounter = 9;
  EXPECT_EQ(app.in_game_state.Enter(), 1);
  Calls want = kEnterHead;
  want.insert(want.end(), GetParam().wait.begin(), GetParam().wait.end());
  want.insert(want.end(), kEnterTail.begin(), kEnterTail.end());
  EXPECT_EQ(g_calls, want);
  EXPECT_EQ(app.in_game_state.flight_seconds, 0);
  EXPECT_EQ(app.in_game_state.flight_frames, 0u);
  EXPECT_EQ(qVidFrameCounter, 0u);
  EXPECT_EQ(app.world_loaded, 1);
  EXPECT_EQ(app.in_game_state.active, 1);
}

// A world that cannot load ends the enter there and, with no page to go
// back to, the program with exit code 1.
TEST_F(CallOrder, AMissionThatCannotLoadEndsTheEnterAndTheProgram) {
  // The 0 overrides SetUp's answer for this test alone, as SetUp assigns the whole map again
  // before the next one.
  g_answer["CMission_Start"] = 0;
  // Empties the message queue first. A quit message left by earlier code would otherwise be read
  // below as the result of this failure.
  PlatMessage m;
  while (platPeekMessage(&m, true)) {
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(app.in_game_state.Enter(), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("the mission cannot be loaded"), std::string::npos);
  // The briefing goes at once, without its script.
  Calls want = upTo(kEnterHead, "CMission_Start");
  want.push_back("BriefingStop(0)");
  want.push_back("MessageBox(Mission Error,The mission cannot be loaded: kelvo.err says why)");
  EXPECT_EQ(g_calls, want);
  // Stays at -1 if no quit message arrives, so a missing quit cannot pass for an exit code. The
  // loop takes all the messages out, which also keeps the quit from reaching later tests.
  int64_t code = -1;
  while (platPeekMessage(&m, true))
    if (m.message == PLAT_WM_QUIT) code = m.wparam;
  EXPECT_EQ(code, 1);
}

// With keys 0, 0, 57 there are three polls and two rounds of PumpEvents and Sleep between them. In
// the closing case the second PumpEvents answers 1, which ends the wait at once, without the sleep
// and without another poll.
INSTANTIATE_TEST_SUITE_P(
    Waits, EnterKeyWait,
    ::testing::Values(KeyWait{"KeyAlreadyPressed", {32}, {}, {"qInNextKey(0)"}},
                      KeyWait{"KeyAfterTwoWaits",
                              {0, 0, 57},
                              {0, 0},
                              {"qInNextKey(0)", "PumpEvents", "Sleep(100)", "qInNextKey(0)", "PumpEvents", "Sleep(100)",
                               "qInNextKey(0)"}},
                      KeyWait{"WindowClosing", {0, 0}, {0, 1},
                              {"qInNextKey(0)", "PumpEvents", "Sleep(100)", "qInNextKey(0)", "PumpEvents"}}),
    [](const testing::TestParamInfo<KeyWait>& info) { return std::string(info.param.name); });

// The frame's calls, by stretch.
const Calls kFrameHead = {"HudTickTextures", "qUtlTimerUpdate", "qSndUpdate(0,1)"};
// The middle of a frame with HudGetViewId answering 0, so no view type is asked for and no cockpit
// pass runs. The clearing is switched on just around qVidClearBack, and the targets are set before
// DrawViewEffects.
const Calls kFrameWorld = {"qInKbdPollDispatch",    "kwListRunFrame",      "qVidSetClearEnable(1)",
                           "qVidClearBack",         "qVidSetClearEnable(0)", "qRndrSetTarget(16,0)", "UpdateGunAimPoint",
                           "qRndrSetEffectTarget(0,0,0)", "qTwoDSetEffectTarget(0,0,0)", "qTwoDSetEffectRect(0)",
                           "DrawViewEffects(1)",    "HudGetViewId",        "UpdateEnemyGenerators",
                           "CReinforcements_Update", "BuildTargetList",    "AdvanceVoiceClock(0.05)",
                           "ExpireDecoys"};
// The end of a frame that was not left by escape. The present comes last, after the light points
// and the HUD have been drawn.
const Calls kFrameTail = {"qRndrSetTarget(16,0)", "qRndrDrawLightPoints(0,1)", "HudFrameTick", "qVidPresent(1,0)"};

// Strings lists together in the order given. A part can be a braced list holding a single call,
// which lets a case slip one extra step between two shared stretches.
Calls join(std::initializer_list<Calls> parts) {
  Calls out;
  for (const Calls& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// One frame's conditions with the result and the calls expected. The results seen here are 0 to
// fly on, 1 to go to the debrief and 3 to go to the main menu, and Tick turns them into the next
// step.
struct Frame {
  const char* name;
  bool ended, dead;
  int escape_state;  // what qInKeyState(1) answers
  int result;
  Calls want;
};

class RunFrameCase : public CallOrder, public ::testing::WithParamInterface<Frame> {};

// One frame is run from zeroed counters, so the time must be exactly the timer's 0.05 and the
// frame count 1. That holds even for a frame left early by escape.
TEST_P(RunFrameCase, RunsItsStepsInOrder) {
  const Frame& f = GetParam();
  // The vehicle lives on this function's stack. The global pointer is good until the function
  // returns, and TearDown clears it afterwards.
  CVehicle player;
  player.state = f.dead ? VEHICLE_DEAD : VEHICLE_LIVE;
  g_player_vehicle = &player;
  g_mission.ended = f.ended;
  g_answer["qInKeyState"] = f.escape_state;
  EXPECT_EQ(app.in_game_state.RunFrame(), f.result);
  EXPECT_EQ(g_calls, f.want);
  EXPECT_FLOAT_EQ(app.in_game_state.flight_seconds, 0.05f);
  EXPECT_EQ(app.in_game_state.flight_frames, 1u);
}

// After an escape the keyboard is flushed and the frame stops there: the objectives are not
// updated and nothing is presented, so the cases with this part have no kFrameTail.
const Calls kEscape = {"qInKeyState(1)", "qInKbdFlush"};
const Calls kNoEscape = {"qInKeyState(1)", "CMission_UpdateObjectives"};

// Key states 1, 2 and 3 count as escape, while 0 and 0x10 do not. Escape leads to 3 in flight but
// to 1 once the mission has ended. With a dead player the key is not even asked for, so the answer
// 1 in that case has no effect.
INSTANTIATE_TEST_SUITE_P(
    Frames, RunFrameCase,
    ::testing::Values(
        Frame{"Flying", false, false, 0, 0, join({kFrameHead, kFrameWorld, kNoEscape, kFrameTail})},
        Frame{"ReleasedEscapeIsNoEscape", false, false, 0x10, 0, join({kFrameHead, kFrameWorld, kNoEscape, kFrameTail})},
        Frame{"EscapeWhileFlying", false, false, 1, 3, join({kFrameHead, kFrameWorld, kEscape})},
        Frame{"EscapeHeldWhileFlying", false, false, 2, 3, join({kFrameHead, kFrameWorld, kEscape})},
        Frame{"EndedCountsTheEndDelay", true, false, 0, 1,
              join({kFrameHead, {"CMission_TickEndDelay(0.05)"}, kFrameWorld, kNoEscape, kFrameTail})},
        Frame{"EscapeAfterTheEndLeadsToTheDebrief", true, false, 3, 1,
              join({kFrameHead, {"CMission_TickEndDelay(0.05)"}, kFrameWorld, kEscape})},
        Frame{"DeadPlayerSkipsEndDelayEscapeAndObjectives", true, true, 1, 1,
              join({kFrameHead, kFrameWorld, kFrameTail})}),
    [](const testing::TestParamInfo<Frame>& info) { return std::string(info.param.name); });

// The skip counts down from 1 to 0 and leaves out just the present; the rest of the frame still
// runs. The second frame, with the counter at 0, presents again. No player vehicle is set here,
// and the frame still runs its objectives step.
TEST_F(CallOrder, APresentSkipHidesOneFrameOnly) {
  g_present_skip = 1;
  app.in_game_state.RunFrame();
  EXPECT_EQ(g_present_skip, 0);
  EXPECT_EQ(g_calls, join({kFrameHead, kFrameWorld, kNoEscape, {"qRndrSetTarget(16,0)", "qRndrDrawLightPoints(0,1)",
                                                                 "HudFrameTick"}}));
  g_calls.clear();
  app.in_game_state.RunFrame();
  EXPECT_EQ(g_calls, join({kFrameHead, kFrameWorld, kNoEscape, kFrameTail}));
}

TEST_F(CallOrder, AKeyStopsTheGameOverAnimation) {
  // The code needs an address that is not null, not a real animation. qEffAnimStop is a recorder
  // here, so the storage behind the pointer is not used as an animation.
  Animation* anim = reinterpret_cast<Animation*>(&g_snapshot_storage);
  g_game_over_anim = anim;
  // The first frame reads 0 and leaves the animation alone, and the second reads 28 and stops it.
  // The key is polled right after the frame's head, and just while an animation is set, which is
  // why the other frame cases have no qInNextKey.
  g_queued["qInNextKey"] = {0, 28};
  app.in_game_state.RunFrame();
  EXPECT_EQ(g_game_over_anim, anim);
  EXPECT_EQ(g_calls, join({kFrameHead, {"qInNextKey(0)"}, kFrameWorld, kNoEscape, kFrameTail}));
  g_calls.clear();
  app.in_game_state.RunFrame();
  EXPECT_EQ(g_game_over_anim, nullptr);
  EXPECT_EQ(g_calls, join({kFrameHead, {"qInNextKey(0)", "qEffAnimStop", "qInFlush"}, kFrameWorld, kNoEscape,
                           kFrameTail}));
}

TEST_F(CallOrder, TheVirtualCockpitAddsItsPassUnlessTheViewHasNoCockpit) {
  // A view id other than 0 makes the frame ask for the view's type, which the plain frame cases
  // with 0 do not do.
  g_answer["HudGetViewId"] = 3;
  for (int view : {0, 8}) {
    SCOPED_TRACE(view);
    g_calls.clear();
    g_answer["GetViewType"] = view;
    app.in_game_state.RunFrame();
    Calls world = kFrameWorld;
    auto at = std::find(world.begin(), world.end(), "HudGetViewId") + 1;
    // Inserting can move the vector's storage, so the iterator is taken again from the result. One
    // past it is the place right after GetViewType, where the cockpit pass belongs; view type 8
    // gets none.
    at = world.insert(at, "GetViewType") + 1;
    if (view != 8) world.insert(at, "CockpitPass");
    EXPECT_EQ(g_calls, join({kFrameHead, world, kNoEscape, kFrameTail}));
  }
}

// An inactive window: no frame, and the clock does not move.
TEST_F(CallOrder, TickRunsNoFrameWhileInactiveAndTurnsResultsIntoTheNextRoad) {
  CInGameState& s = app.in_game_state;
  // While inactive, Tick must return before it touches the timer. The empty log and the flight
  // time of 0 both show that.
  s.OnActivate(0);
  EXPECT_EQ(s.Tick(), 0);
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(s.flight_seconds, 0);

  s.OnActivate(1);
  // An ended mission gives frame result 1, which Tick turns into the debrief. Further down, escape
  // in a running mission gives 3, which becomes GoToMainMenu(1). Tick itself answers 0 each time.
  g_mission.ended = 1;
  EXPECT_EQ(s.Tick(), 0);
  EXPECT_EQ(g_calls.back(), "CMission_PlayDebrief");
  g_calls.clear();
  g_mission.ended = 0;
  g_answer["qInKeyState"] = 1;
  EXPECT_EQ(s.Tick(), 0);
  EXPECT_EQ(g_calls.back(), "GoToMainMenu(1)");
}

TEST_F(CallOrder, ExitReportsTheFrameRateOnlyAfterFrames) {
  CInGameState& s = app.in_game_state;
  testing::internal::CaptureStdout();
  s.Exit();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // The swap mode is put back even if no frame was flown; just the printed line depends on the
  // frame count, which also keeps the rate from being divided by zero seconds.
  EXPECT_EQ(g_calls, Calls{"qVidSetSwapMode(0)"});
  s.flight_seconds = 0.5f;
  s.flight_frames = 30;
  // The rate comes from the state's own counters: 30 frames in 0.5 seconds give 60. Had the video
  // counter been used, 90 frames would have given 180.
  qVidFrameCounter = 90;  // the pages' frames count for nothing
  testing::internal::CaptureStdout();
  s.Exit();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "dsh fps: 60.000000\n");
}

TEST_F(CallOrder, APageOnTopPausesTheSoundsAndItsLeavingRestartsThem) {
  CInGameState& s = app.in_game_state;
  // The non-zero answer stands for a captured set of sounds. The state holds it in paused_sounds
  // from the pause until Resume restarts and frees it.
  g_answer["qSndCapturePlaying"] = 1;
  s.Suspend(0);
  EXPECT_EQ(g_calls, (Calls{"qSndCapturePlaying", "qSndStopCaptured", "qSndLoadSet(DIALOG)"}));
  g_calls.clear();
  s.PauseSounds();  // already paused: nothing more is captured
  EXPECT_TRUE(g_calls.empty());
  s.Suspend(0);  // an older set is restarted and dropped first
  EXPECT_EQ(g_calls, (Calls{"qSndRestartCaptured", "qSndFreeCaptured", "qSndCapturePlaying", "qSndStopCaptured",
                            "qSndLoadSet(DIALOG)"}));
  g_calls.clear();
  s.Resume(0);
  EXPECT_EQ(g_calls, (Calls{"qSndUnloadSet(DIALOG)", "qSndRestartCaptured", "qSndFreeCaptured", "qInKbdTakeHeld"}));
  // With the set let go, the second Resume below restarts and frees nothing. It still unloads the
  // dialog sounds and takes over the held keys.
  EXPECT_EQ(s.paused_sounds, nullptr);
  g_calls.clear();
  s.Resume(0);
  EXPECT_EQ(g_calls, (Calls{"qSndUnloadSet(DIALOG)", "qInKbdTakeHeld"}));
}

// Closing the program exits the states on the stack, so the in-game state
// reports its frame rate at the quit.
TEST_F(CallOrder, TheExitLeavesTheStatesOnTheStack) {
  // The stack is filled by hand to skip the transitions. The exit then has to leave the state,
  // which prints 20 frames over 1 second as 20, and bring top_index down to -1.
  app.stack[0] = &app.in_game_state;
  app.top_index = 0;
  app.in_game_state.flight_seconds = 1;
  app.in_game_state.flight_frames = 20;
  testing::internal::CaptureStdout();
  app.ExitInstance();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "dsh fps: 20.000000\n");
  EXPECT_EQ(app.top_index, -1);
  EXPECT_EQ(g_calls.front(), "qVidSetSwapMode(0)");
}

}  // namespace

namespace {

// ---- The other states ----

CQGameState* g_replaced = nullptr;

// Adds to CallOrder a record of which state was asked for. The log alone holds just the word
// ReplaceState, so the target is kept in g_replaced and compared by address.
class OtherStates : public CallOrder {
 protected:
  // The base SetUp has to run first: it fills the whole table with recorders and would overwrite
  // this replacement for ReplaceState.
  void SetUp() override {
    CallOrder::SetUp();
    g_replaced = nullptr;
    vantir2_calls.ReplaceState = [](CQGameState* target) {
      g_calls.push_back("ReplaceState");
      g_replaced = target;
    };
  }
  // The manual clock belongs to the platform layer and not to the fixture, so it would stay on for
  // later tests. Turning it off here also covers a test that stopped at a failed ASSERT.
  void TearDown() override {
    platClockSetManual(false);
    CallOrder::TearDown();
  }
};

// These steps go through the table, so the engine's shutdown appears as one entry and not as the
// list in kShutdown.
const Calls kQuitShutdown = {"DestroyFrontEndScreens", "ShutdownEngine", "qSndCloseDevice"};

// The main menu's quit sets the flag: the quit state shuts nothing down, and
// the exit still saves the settings and stops the engine, once each.
TEST_F(OtherStates, QuittingWithTheFlagSetRunsNoShutdownAndTheExitTearsDownOnce) {
  ASSERT_EQ(app.InitInstance(), 1);
  // Set by hand, since InitInstance does not start the engine. It makes the exit run the engine's
  // shutdown, and one FreeVehicles in the log stands for one such run.
  app.engine_running = 1;
  app.quitting = 1;
  g_calls.clear();
  EXPECT_EQ(app.quit_state.Enter(), 1);
  EXPECT_TRUE(g_calls.empty()) << g_calls.front();
  // The quit state's Tick answers 1, unlike the other states here, whose Tick is expected to
  // answer 0.
  EXPECT_EQ(app.quit_state.Tick(), 1);
  app.ExitInstance();
  EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "FreeVehicles"), 1);
  EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "SaveSettings"), 1);
  g_calls.clear();
  app.ExitInstance();
  EXPECT_EQ(g_calls, Calls{"SetScreenSaverRunning(0)"});
}

TEST_F(OtherStates, QuittingWithoutTheFlagShutsTheEngineAndTheSoundDown) {
  app.quitting = 0;
  EXPECT_EQ(app.quit_state.Enter(), 1);
  EXPECT_EQ(g_calls, kQuitShutdown);
}

TEST_F(OtherStates, TheFastStartTargetsTheBackBufferThenGivesWayToTheInGameState) {
  EXPECT_EQ(app.fast_start_state.Enter(), 1);
  EXPECT_EQ(g_calls, (Calls{"qRndrSetTarget(16,0)", "qTwoDSetEffectTarget(640,480,0)", "qRndrSetStride(1)"}));
  g_calls.clear();
  // Enter just sets the render targets. The change of state waits for the first Tick, which goes
  // through ReplaceState and so ends up in g_replaced.
  EXPECT_EQ(app.fast_start_state.Tick(), 0);
  EXPECT_EQ(g_replaced, &app.in_game_state);
}

// Both sequences and the music are played from inside Enter, so the screens exist by the time the
// first Tick goes to the main menu.
TEST_F(OtherStates, TheIntroductionPlaysBothSequencesAroundTheMusicThenBuildsTheScreens) {
  EXPECT_EQ(app.demo_intro_state.Enter(), 1);
  EXPECT_EQ(g_calls, (Calls{"qSndLoadConfig(sounds.qrd)", "CQFmvPlayer_Play(fmv.qrd,DEMO_INTRO)",
                            "PlayMusic(fmv_snd_music)", "CQFmvPlayer_Play(fmv.qrd,DEMO_STANDBY)",
                            "qImgAddPath(..\\data\\common\\images\\dialog\\shared)", "qRndrSetTarget(16,0)",
                            "qSndLoadSet(DIALOG)", "CreateFrontEndScreens"}));
  g_calls.clear();
  EXPECT_EQ(app.demo_intro_state.Tick(), 0);
  EXPECT_EQ(g_calls, Calls{"GoToMainMenu(0)"});
}

// result is what the dialog answers, and flies tells whether the game then starts. With false the
// state goes back to the introduction.
struct DialogCase {
  const char* name;
  int result;
  bool flies;
};

class DialogResult : public OtherStates, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(DialogResult, ChoosesTheNextState) {
  g_answer["PlayerNameDialog"] = GetParam().result;
  EXPECT_EQ(app.dialog_state.Tick(), 0);
  // The two states have different types, so one side is cast to the common base pointer; without
  // it the conditional expression would have no type that fits both.
  EXPECT_EQ(g_replaced, GetParam().flies ? static_cast<CQGameState*>(&app.in_game_state) : &app.demo_intro_state);
}

INSTANTIATE_TEST_SUITE_P(States, DialogResult,
                         ::testing::Values(DialogCase{"Ok", 1, true}, DialogCase{"Cancel", 2, false}),
                         [](const testing::TestParamInfo<DialogCase>& info) { return std::string(info.param.name); });

// The screen's clock is the monotonic one: started just before the 32-bit
// millisecond tick wraps, it neither ends early nor stops at the wrap.
TEST_F(OtherStates, TheAfterActionScreenLeftAloneFor600SecondsEndsAfterAPauseWithTheCursorShown) {
  platClockSetManual(true);
  // Worked out in 64 bits to stop 1000 ms short of the wrap. At a tick of 5000 this gives
  // 4294967296 - 5000 - 1000 = 4294961296 ms, so the tick then stands at 4294966296 and wraps
  // during the screen's first second. The clock is advanced in microseconds, hence the factor
  // 1000.
  const uint64_t to_wrap_ms = (uint64_t{1} << 32) - platTickCount() - 1000;
  platClockAdvance(to_wrap_ms * 1000);
  g_answer["LoadDialogScreen"] = 1;
  CAfterActionState& s = app.after_action_state;
  ASSERT_EQ(s.Enter(), 1);
  EXPECT_EQ(g_calls, (Calls{"qVidSetSwapMode(0)", "qTwoDSetDoubleBuffered(0)", "qRndrSetTarget(16,0)",
                            "qSndLoadSet(DIALOG)", "qInPushCommandMap", "HudScoreboardSetBlend(0)",
                            "LoadDialogScreen(AFTERACTION,2)", "qInMouseUseBegin", "HudScoreboardLocalLeads"}));
  ASSERT_NE(g_after_action_screen, nullptr);
  EXPECT_EQ(g_after_action_screen->loaded, 1);
  // Takes 600 steps of one second. The screen must still be up at exactly 600, so the limit has to
  // be passed and not just reached. The log is cleared in each step, which leaves the calls of the
  // last one for the check after the loop.
  for (int step = 0; step < 600; ++step) {
    platClockAdvance(1000000);
    g_calls.clear();
    s.Tick();
    ASSERT_EQ(g_replaced, nullptr) << "ended after " << step + 1 << " s";
  }
  EXPECT_EQ(g_calls, (Calls{"qInPoll(0)", "qUtlTimerUpdate", "HudScoreboardSetBlend(1)", "qVidLockBack",
                            "DrawDialogScreen(1)", "HudScoreboardTick(1)", "qVidUnlockBack", "qVidPresent(1,1)"}));
  // A tenth of a second takes the clock to 600.1, past the limit. The same 0.1 is handed to the
  // drawing and the scoreboard as the step's length.
  platClockAdvance(100000);
  g_calls.clear();
  s.Tick();
  EXPECT_NEAR(s.screen->clock, 600.1, 1e-6);
  // The sleep is recorded and not waited for, so the test does not take five seconds. The cursor
  // is shown just around that pause, and the change of state comes after it.
  EXPECT_EQ(g_calls, (Calls{"qInPoll(0)", "qUtlTimerUpdate", "HudScoreboardSetBlend(1)", "qVidLockBack",
                            "DrawDialogScreen(0.1)", "HudScoreboardTick(0.1)", "qVidUnlockBack", "qVidPresent(1,1)",
                            "ShowCursor(1)", "Sleep(5000)", "ShowCursor(0)", "ReplaceState"}));
  EXPECT_EQ(g_replaced, &app.quit_state);
  g_calls.clear();
  s.Exit();
  // Exit takes back what Enter set up: the mouse use, the command map and the dialog sounds. It
  // also clears the global screen pointer, so that pointer may be used just between Enter and
  // Exit.
  EXPECT_EQ(g_calls, (Calls{"qInMouseUseEnd", "qInPopCommandMap", "Sleep(1000)", "qSndUnloadSet(DIALOG)"}));
  EXPECT_EQ(g_after_action_screen, nullptr);
}

TEST_F(OtherStates, TheAfterActionButtonsGoToTheMultiplayerPageOrTheQuit) {
  CAfterActionState& s = app.after_action_state;
  ASSERT_EQ(s.Enter(), 1);
  g_calls.clear();
  // The handlers are called directly, without drawing the page or polling input. This one opens
  // the multiplayer page through the table, while the exit button changes the state.
  s.screen->new_game.OnClick();
  EXPECT_EQ(g_calls, Calls{"ShowMultiplayerScreen"});
  s.screen->exit_button.OnClick();
  EXPECT_EQ(g_replaced, &app.quit_state);
  s.Exit();
}

// The scoreboard slides into the page's layout over the first second, and
// only a local player who leads may start the next game.
TEST_F(OtherStates, TheAfterActionScoreboardBlendsInAndTheNewGameButtonFollowsTheLead) {
  platClockSetManual(true);
  for (const int leads : {0, 1}) {
    // Set before Enter, because that is where the lead is asked for and the button's enabled flag
    // is fixed.
    g_answer["HudScoreboardLocalLeads"] = leads;
    CAfterActionState& s = app.after_action_state;
    ASSERT_EQ(s.Enter(), 1);
    EXPECT_EQ(s.screen->new_game.enabled, leads);
    g_calls.clear();
    // A quarter of a second gives a blend of 0.25. The two seconds added below bring the clock to
    // 2.25, and the blend is held at 1.
    platClockAdvance(250000);
    s.Tick();
    EXPECT_NE(std::find(g_calls.begin(), g_calls.end(), "HudScoreboardSetBlend(0.25)"), g_calls.end());
    platClockAdvance(2000000);
    g_calls.clear();
    s.Tick();
    EXPECT_NE(std::find(g_calls.begin(), g_calls.end(), "HudScoreboardSetBlend(1)"), g_calls.end());
    // Each round has to leave the page before the next one enters it, so the second Enter starts
    // with a new clock and asks for the lead again.
    s.Exit();
  }
}

}  // namespace
