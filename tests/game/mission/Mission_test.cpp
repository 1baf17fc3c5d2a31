// The mission's start, load, restart, unload and end against recording
// calls: the order of every call, the names and paths a mission gives them,
// the lives, the near clips of a 16-bit depth buffer, and a world script
// that makes no world.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "game/call_recorder.h"
#include "game/mission/Mission.h"
#include "game/mission/MissionCalls.h"
#include "game/mission/MissionTimer.h"
#include "game/world/World.h"
#include "qClass/kwList.h"
#include "qUtil/qLoc.h"
#include "qVideo/qVideo.h"

namespace {

namespace rec = call_recorder;
using rec::Calls;

// Scene nodes by name, as the world script left them (absent: null).
char g_node_storage[4];
// These pointers serve only as distinct identities to compare. Each points at a single char, so
// nothing under test may read a Node through them. The fourth byte stands in for a sound further
// down.
Node* const kWorld = reinterpret_cast<Node*>(&g_node_storage[0]);
Node* const kCamera1 = reinterpret_cast<Node*>(&g_node_storage[1]);
Node* const kCamera2 = reinterpret_cast<Node*>(&g_node_storage[2]);
std::map<std::string, Node*> g_nodes;
// Each camera's near and far clip.
std::map<Node*, std::pair<float, float>> g_clips;
// PLAYER_LIVES of the mission's objectives file.
int g_lives_in_file = 3;

#define RECORD(field) CALL_RECORDER_FIELD(calls, MissionCalls, field)

// Swaps the entries of the call table for recorders that log the name and arguments. The three at
// the end also act: they find nodes, give clips and set the lives, because the mission's own code
// depends on those results.
void recordAll(MissionCalls& calls) {
  RECORD(BriefingStart);
  RECORD(BriefingGo);
  RECORD(BriefingSetProgress);
  RECORD(BriefingSetLabel);
  RECORD(BriefingStop);
  RECORD(qInNextKey);
  RECORD(PumpEvents);
  RECORD(Sleep);
  RECORD(qInKbdFlush);
  RECORD(qInMouseCentre);
  RECORD(qImgFreeTextures);
  RECORD(qImgReset);
  RECORD(qImgAddPath);
  RECORD(CQInterp_Define);
  RECORD(CQInterp_RunFile);
  RECORD(qImgLoadTextures);
  RECORD(kwListStepAll);
  RECORD(kwListPurgeDeleted);
  RECORD(BindRenderNode);
  RECORD(BindDisplayNode);
  RECORD(BindCameraNode);
  RECORD(qRdrSetPath);
  RECORD(qRdrCloseArchives);
  RECORD(qRdrOpenArchive);
  RECORD(qEffLoadEffects);
  RECORD(HudInit);
  RECORD(LoadMissionMap);
  RECORD(SetMapPageWorld);
  RECORD(HudMapSetWorld);
  RECORD(qInSetCommandCallback);
  RECORD(RequestNetGameInfo);
  RECORD(qSndLoadSet);
  RECORD(qSndUnloadSet);
  RECORD(FreeObjectives);
  RECORD(CWeather_Load);
  RECORD(CWeather_Enable);
  RECORD(CWeather_Free);
  RECORD(qDecInit);
  RECORD(qDecShutdown);
  RECORD(qEffSetAnimEnabled);
  RECORD(qEffSetWorld);
  RECORD(qEffSetCopyNodeTrees);
  RECORD(qEffAnimLoadAll);
  RECORD(qWepLoad);
  RECORD(ReadTurrets);
  RECORD(FreeTurrets);
  RECORD(DisableTurrets);
  RECORD(ReadIlsSettings);
  RECORD(LoadMissionRecords);
  RECORD(FreeMissionRecords);
  RECORD(ResetVoices);
  RECORD(FlushVoices);
  RECORD(PlayerSetup);
  RECORD(CollectTaggedNodes);
  RECORD(BuildMissionTags);
  RECORD(FreeMissionTags);
  RECORD(FreeTaggedNodes);
  RECORD(LoadEnemyGenerators);
  RECORD(ResetEnemyGenerators);
  RECORD(EnableEnemyGenerators);
  RECORD(FreeEnemyGenerators);
  RECORD(CReinforcements_Setup);
  RECORD(CReinforcements_Free);
  RECORD(AIDisableAll);
  RECORD(StartDecoys);
  RECORD(FreeDecoys);
  RECORD(ResetKillCounts);
  RECORD(RegisterNetHandlers);
  RECORD(StartNetGame);
  RECORD(FreeNetPeers);
  RECORD(ShutdownNetGame);
  RECORD(SetPlayerLives);
  RECORD(FitBounds);
  RECORD(HudMapFollowVehicle);
  RECORD(qVidGetDepthBits);
  RECORD(kwCameraSetNearFarClip);
  RECORD(ShowSplashBackground);
  RECORD(qSndStopAll);
  RECORD(qEffAnimResetAll);
  RECORD(qWepRecallAll);
  RECORD(FreeVehicles);
  RECORD(ResetWindowCamera);
  RECORD(SetHUDFlag);
  RECORD(HudSelectView);
  RECORD(HudTimerCommand);
  RECORD(qWepUnload);
  RECORD(qEffAnimFreeAll);
  RECORD(qEffAnimEndAll);
  RECORD(kwDeleteAllNodes);
  RECORD(kModFreeModels);
  RECORD(kModFreeMaterials);
  RECORD(kModResetSoils);
  RECORD(qEffFreeEffects);
  RECORD(ClearWeaponHitCount);
  RECORD(SetDoubleSpeed);
  RECORD(SetScore);
  RECORD(ResetDebriefValues);
  RECORD(ResetValueTotals);
  RECORD(HudClearDebugLines);
  RECORD(qSndPlay);
  RECORD(qEffAnimFind);
  RECORD(qEffAnimStop);
  RECORD(CycleObjectiveView);
  RECORD(HudGetMfdPage);
  RECORD(HudSetMfdPage);
  calls.kwListFindNode = [](int list, const char* name) {
    rec::log("kwListFindNode", list, name);
    auto found = g_nodes.find(name);
    return found == g_nodes.end() ? nullptr : found->second;
  };
  calls.kwCameraGetNearFarClip = [](Node* camera, float* near_clip, float* far_clip) {
    rec::log("kwCameraGetNearFarClip");
    auto clip = g_clips.find(camera);
    // An unknown camera gives -1 and leaves both outputs as they were.
    if (clip == g_clips.end()) return -1;
    *near_clip = clip->second.first;
    *far_clip = clip->second.second;
    return 0;
  };
  // Writes the file's count anew on each read, as a real read would, so a test can tell one
  // subtraction per load from a count that shrinks with each restart.
  calls.ReadObjectives = [](const char* file) {
    rec::log("ReadObjectives", file);
    g_mission.player_lives = g_lives_in_file;
  };
}

const char kReaderPath[] = "qRdrSetPath(..\\data\\common\\qrdr;..\\data\\c1\\qrdr;..\\data\\c1\\qrdr\\nets;..\\data\\c1\\m01\\qrdr)";
// The open archives are closed first, then the mission's archive is opened ahead of the theatre's.
// These lists are built at start-up in the order they stand, so a list used inside another has to
// be declared above it.
const Calls kReaderPaths = {kReaderPath, "qRdrCloseArchives(0)", "qRdrOpenArchive(qbd\\c1\\m01\\qrdr.qbd,0)",
                            "qRdrOpenArchive(qbd\\c1\\qrdr.qbd,0)"};
const Calls kClearCounters = {"ClearWeaponHitCount", "SetDoubleSpeed(0)"};
const Calls kMap = {"HudInit", "LoadMissionMap(1)", "SetMapPageWorld", "HudMapSetWorld", "FitBounds", "HudMapFollowVehicle"};

// The left list is taken by value, so joining lists leaves the shared constants unchanged.
Calls operator+(Calls a, const Calls& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The world script runs before the textures load, and the nodes are looked up only after the list
// has been stepped and purged. The first fourteen entries end with the lookup of "camera2", and
// MissingNode cuts the list there, so keep that count in step when a call is added or removed.
const Calls kInitWorld = Calls{"qImgFreeTextures", "qImgReset(1)", "BriefingSetProgress(0.1)",
                               "qImgAddPath(..\\data\\common\\textures;..\\data\\common\\effects\\textures)",
                               "CQInterp_RunFile(c1_m01_qbd.gs)", "BriefingSetProgress(0.2)", "BriefingSetProgress(0.3)",
                               "qImgLoadTextures", "kwListStepAll", "kwListPurgeDeleted", "BriefingSetProgress(0.4)",
                               "kwListFindNode(13,world1)", "kwListFindNode(8,camera1)", "kwListFindNode(8,camera2)",
                               "BindRenderNode(window1)", "BindDisplayNode(display)", "BindCameraNode(camera1)"} +
                         kReaderPaths +
                         Calls{"qEffLoadEffects(effects.qrd)", "HudInit", "LoadMissionMap(1)", "SetMapPageWorld",
                               "HudMapSetWorld", "qInSetCommandCallback(66)", "qInSetCommandCallback(63)"};

// The content load. It clears the counters itself, so a full start shows that pair twice, once
// before the load and once as its first step. The tagged nodes are collected before the tags are
// built from them. The lives go out as 2, one below the 3 of the file, and the depth query near
// the end decides about the near clips.
const Calls kLoad = kClearCounters + Calls{"qSndLoadSet(C1M1)", "BriefingSetProgress(0.5)"} + kReaderPaths +
                    Calls{"CQInterp_RunFile(support\\c1\\load_m01.kw)",
                          "ReadObjectives(objectives.qrd)",
                          "BriefingSetProgress(0.6)",
                          "CWeather_Load(weather.qrd)",
                          "qDecInit",
                          "qEffSetAnimEnabled(1)",
                          "qEffSetWorld",
                          "qEffSetCopyNodeTrees(0)",
                          "qEffAnimLoadAll(anim.qrd)",
                          "qWepLoad(weapons.qrd,0)",
                          "ReadTurrets(ai.qrd)",
                          "BriefingSetProgress(0.7)",
                          "ReadIlsSettings",
                          "LoadMissionRecords(1,101)",
                          "ResetVoices",
                          "PlayerSetup",
                          "CollectTaggedNodes",
                          "BuildMissionTags",
                          "LoadEnemyGenerators(egen.qrd)",
                          "CReinforcements_Setup",
                          "AIDisableAll",
                          "DisableTurrets",
                          "EnableEnemyGenerators(0)",
                          "StartDecoys",
                          "ResetKillCounts",
                          "SetPlayerLives(2)"} +
                    kMap + Calls{"qVidGetDepthBits", "BriefingSetProgress(0.8)"};

// Compared with the load, a restart leaves out the sound set, the reader paths, the effects, the
// weapons and CollectTaggedNodes, since these stay loaded. The old records go before the
// objectives file is read again, and BuildMissionTags works from the list that was kept. The enemy
// generators are reset here, not loaded.
const Calls kRestart = Calls{"ShowSplashBackground(null)", "CWeather_Enable(0)", "qSndStopAll", "qEffAnimResetAll(1)",
                             "qWepRecallAll"} +
                       kClearCounters +
                       Calls{"CQInterp_RunFile(support\\c1\\load_m01.kw)",
                             "FreeObjectives",
                             "FreeTurrets",
                             "CReinforcements_Free",
                             "FreeMissionRecords(1)",
                             "FlushVoices",
                             "FreeDecoys",
                             "FreeMissionTags",
                             "FreeVehicles",
                             "ResetWindowCamera",
                             "ReadObjectives(objectives.qrd)",
                             "ReadTurrets(ai.qrd)",
                             "LoadMissionRecords(1,101)",
                             "ResetVoices",
                             "PlayerSetup",
                             "BuildMissionTags",
                             "CReinforcements_Setup",
                             "ResetEnemyGenerators",
                             "AIDisableAll",
                             "DisableTurrets",
                             "EnableEnemyGenerators(0)",
                             "StartDecoys",
                             "ResetKillCounts",
                             "SetPlayerLives(2)",
                             "SetHUDFlag(0)",
                             "HudSelectView(0)"} +
                       kMap;

// The tags go before the list of tagged nodes they were built from. CWeather_Free is expected
// twice, and because the lists are compared exactly, dropping or moving either call fails the
// tests.
const Calls kUnload = {"HudTimerCommand(0)", "qSndUnloadSet(C1M1)", "qRdrCloseArchives(0)", "FreeObjectives",
                       "CWeather_Free",      "qDecShutdown",        "FreeTurrets",          "FreeMissionRecords(1)",
                       "FreeVehicles",       "FreeMissionTags",     "FreeTaggedNodes",      "FreeEnemyGenerators",
                       "FreeDecoys",         "FlushVoices",         "qWepUnload",           "qEffAnimFreeAll",
                       "CWeather_Free"};

// The nodes are deleted before the models and materials. The two map calls come last, and the
// recorded text does not show which world they are given.
const Calls kShutdownWorld = {"qImgFreeTextures", "kwDeleteAllNodes", "kModFreeModels", "kModFreeMaterials",
                              "kModResetSoils",   "qEffFreeEffects",  "SetMapPageWorld", "HudMapSetWorld"};

const Calls kKeyWaitEnd = {"qInKbdFlush", "qInMouseCentre"};

class MissionOrder : public ::testing::Test {
 protected:
  // The real table is saved before the recorders go in. A 32-bit depth keeps the near clips
  // untouched, and a key answer of 1 ends the key wait at its first try. SetMission has to follow
  // the fresh CMission, which would otherwise wipe the names it sets.
  void SetUp() override {
    saved_ = mission_calls;
    recordAll(mission_calls);
    rec::clear();
    rec::answer = {{"qVidGetDepthBits", 32}, {"qInNextKey", 1}};
    g_nodes = {{"world1", kWorld}, {"camera1", kCamera1}, {"camera2", kCamera2}};
    g_clips = {{kCamera1, {1.0f, 1500.0f}}, {kCamera2, {1.0f, 1500.0f}}};
    g_lives_in_file = 3;
    g_mission = CMission{};
    g_mission.SetMission(1, 1);
    g_mission_timer.Clear();
    g_player_vehicle = nullptr;
    qVidHardwareMode = QVID_DRIVER_SOFTWARE;
  }
  // The call table is global, so it is put back for the tests that run after this one.
  void TearDown() override {
    mission_calls = saved_;
    g_mission = CMission{};
  }
  // Starts without the loading screen and drops the log, so that a test sees only its own calls. A
  // failed ASSERT here leaves just this helper, and the calling test still runs on.
  void StartLoaded() {
    ASSERT_EQ(g_mission.Start(0), 1);
    rec::calls.clear();
  }

 private:
  MissionCalls saved_{};
};

TEST_F(MissionOrder, StartRunsTheWorldThenTheCountersThenTheLoad) {
  EXPECT_EQ(g_mission.Start(0), 1);
  EXPECT_EQ(rec::calls, kInitWorld + kClearCounters + kLoad);
  EXPECT_EQ(g_mission.loaded, 1);
  EXPECT_EQ(g_mission.world, kWorld);
  EXPECT_EQ(g_mission.camera, kCamera1);
  int theatre = 0, mission = 0;
  // While a mission is loaded this returns 1 and writes its numbers. After End the same call
  // returns 0 and writes -1 to both.
  EXPECT_EQ(g_mission.GetLoadedMission(&theatre, &mission), 1);
  EXPECT_EQ(theatre, 1);
  EXPECT_EQ(mission, 1);
}

// With its own loading screen: the briefing around the load, then a key
// ends the wait, which pumps the events between tries.
TEST_F(MissionOrder, StartWithItsLoadingScreenWaitsForAKeyAfterTheBriefing) {
  // The queued answers are used up first: two tries without a key, then one with a key. So the log
  // holds two rounds of PumpEvents and Sleep(100), and the third try ends the wait.
  rec::queued["qInNextKey"] = {0, 0, 1};
  EXPECT_EQ(g_mission.Start(1), 1);
  const Calls briefing = {"BriefingStart(1,1)", "BriefingGo", "BriefingSetProgress(0.2)"};
  const Calls wait = {std::string("BriefingSetLabel(") + QLocMessage(8215) + ")",
                      "BriefingSetProgress(1)",
                      "BriefingStop(1)",
                      "qInNextKey(0)",
                      "PumpEvents",
                      "Sleep(100)",
                      "qInNextKey(0)",
                      "PumpEvents",
                      "Sleep(100)",
                      "qInNextKey(0)"};
  EXPECT_EQ(rec::calls, briefing + kInitWorld + kClearCounters + kLoad + wait + kKeyWaitEnd);
}

TEST_F(MissionOrder, AClosedWindowEndsTheKeyWait) {
  // No key ever comes, so only the answer of PumpEvents can end the loop. It does so before the
  // Sleep, and the start still counts as successful.
  rec::answer["qInNextKey"] = 0;
  rec::answer["PumpEvents"] = 1;
  EXPECT_EQ(g_mission.Start(1), 1);
  const Calls tail(rec::calls.end() - 4, rec::calls.end());
  EXPECT_EQ(tail, (Calls{"qInNextKey(0)", "PumpEvents", "qInKbdFlush", "qInMouseCentre"}));
}

TEST_F(MissionOrder, RestartReloadsTheContentButNotTheWorld) {
  StartLoaded();
  // FreeVehicles is only recorded here, so this local vehicle survives the restart and its state
  // can be checked afterwards.
  CVehicle player;
  g_player_vehicle = &player;
  EXPECT_EQ(g_mission.Restart(), 1);
  EXPECT_EQ(rec::calls, kRestart);
  // Inert until its launch animation places it again.
  EXPECT_EQ(player.state, VEHICLE_DEAD);
  // The global points at a local object, so it is cleared before that object goes out of scope.
  g_player_vehicle = nullptr;
}

TEST_F(MissionOrder, LivesShowOneLessThanTheFileAfterTheLoadAndAfterEachRestart) {
  StartLoaded();
  EXPECT_EQ(g_mission.player_lives, 2);
  // The restart reads 3 from the file again and takes one off, so the count stays at 2 and does
  // not fall to 1. With 5 in the file it becomes 4.
  g_mission.Restart();
  EXPECT_EQ(g_mission.player_lives, 2);
  g_lives_in_file = 5;
  g_mission.Restart();
  EXPECT_EQ(g_mission.player_lives, 4);
}

TEST_F(MissionOrder, UnloadFreesTheContentInItsOrderAndKeepsTheWorld) {
  StartLoaded();
  EXPECT_EQ(g_mission.Unload(), 1);
  EXPECT_EQ(rec::calls, kUnload);
  EXPECT_EQ(g_mission.loaded, 0);
  // Unload gives up the content only. The world stays loaded until ShutdownWorld, which End runs
  // after the unload.
  EXPECT_EQ(g_mission.world_loaded, 1);
  EXPECT_EQ(g_mission.load_script, "");
  EXPECT_EQ(g_mission.GetCheckFunction(), nullptr);
}

TEST_F(MissionOrder, EndEndsTheAnimationsThenUnloadsThenShutsTheWorldDown) {
  StartLoaded();
  g_mission.End();
  EXPECT_EQ(rec::calls, Calls{"qEffAnimEndAll(1)"} + kUnload + kShutdownWorld);
  EXPECT_EQ(g_mission.loaded, 0);
  EXPECT_EQ(g_mission.world, nullptr);
  EXPECT_EQ(g_mission.camera, nullptr);
  int theatre = 0, mission = 0;
  EXPECT_EQ(g_mission.GetLoadedMission(&theatre, &mission), 0);
  EXPECT_EQ(theatre, -1);
  EXPECT_EQ(mission, -1);
}

TEST_F(MissionOrder, NothingLoadedMeansUnloadEndAndShutdownDoNothingAndASecondEndIsHarmless) {
  // SetUp has named a mission but started none, so the three calls find nothing to free. The
  // second half repeats this after a real End, which must leave the flags in the same state.
  g_mission.Unload();
  g_mission.End();
  g_mission.ShutdownWorld();
  EXPECT_TRUE(rec::calls.empty());
  StartLoaded();
  g_mission.End();
  rec::calls.clear();
  g_mission.End();
  g_mission.Unload();
  g_mission.ShutdownWorld();
  EXPECT_TRUE(rec::calls.empty());
}

// The world script made no "world1" or no "camera1": the load does not run,
// what the script built goes, and the caller is told.
class MissingNode : public MissionOrder, public ::testing::WithParamInterface<const char*> {};

TEST_P(MissingNode, AWorldScriptWithoutItFailsTheStartWithNothingLeftLoaded) {
  g_nodes.erase(GetParam());
  EXPECT_EQ(g_mission.Start(1), 0);
  const Calls briefing = {"BriefingStart(1,1)", "BriefingGo", "BriefingSetProgress(0.2)"};
  // All three lookups run before the check, whichever node is missing. The start stops there,
  // before any node is bound.
  const Calls init(kInitWorld.begin(), kInitWorld.begin() + 14);
  // BriefingStop gets 0 here and 1 after a good load. The world is shut down although its load did
  // not finish, because the script has already run, and the counters and the content load are not
  // reached.
  EXPECT_EQ(rec::calls, briefing + init + Calls{"BriefingStop(0)"} + kShutdownWorld + Calls{"CWeather_Free"});
  EXPECT_EQ(g_mission.loaded, 0);
  EXPECT_EQ(g_mission.world_loaded, 0);
  EXPECT_EQ(g_mission.world, nullptr);
  EXPECT_EQ(g_mission.camera, nullptr);
  rec::calls.clear();
  // The failed start has cleaned up after itself, so a later End must not free anything a second
  // time.
  g_mission.End();
  EXPECT_TRUE(rec::calls.empty());
}

INSTANTIATE_TEST_SUITE_P(WorldOrMainCamera, MissingNode, ::testing::Values("world1", "camera1"));

struct ClipCase {
  int depth_bits;
  float near_clip;
  bool second_camera;
  Calls raised;
};

class NearClip : public MissionOrder, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(NearClip, ADepthBufferOf16BitsOrFewerRaisesANearClipBelowPoint8AndKeepsTheFarClip) {
  const ClipCase& c = GetParam();
  rec::answer["qVidGetDepthBits"] = c.depth_bits;
  if (!c.second_camera) g_nodes.erase("camera2");
  // The two cameras get different far clips, so a call that passed on the wrong camera's far clip
  // would show in the text.
  g_clips = {{kCamera1, {c.near_clip, 1500.0f}}, {kCamera2, {c.near_clip, 900.0f}}};
  ASSERT_EQ(g_mission.Start(0), 1);
  Calls sets;
  // Keeps only the calls that set a clip. The rest of the start's order is checked by the tests
  // above.
  for (const std::string& call : rec::calls)
    if (call.rfind("kwCameraSetNearFarClip", 0) == 0) sets.push_back(call);
  EXPECT_EQ(sets, c.raised);
}

// At 16 bits, 0.5 is raised to 0.8 with the far clips of 1500 and 900 kept, and 15 bits act the
// same. A near clip of 1.0 is already above the limit, and at 32 bits even 0.5 stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, NearClip,
    ::testing::Values(ClipCase{16, 0.5f, true, {"kwCameraSetNearFarClip(0.8,1500)", "kwCameraSetNearFarClip(0.8,900)"}},
                      ClipCase{15, 0.5f, true, {"kwCameraSetNearFarClip(0.8,1500)", "kwCameraSetNearFarClip(0.8,900)"}},
                      ClipCase{16, 1.0f, true, {}}, ClipCase{32, 0.5f, true, {}},
                      // Without "camera2" only its own clip is skipped.
                      ClipCase{16, 0.5f, false, {"kwCameraSetNearFarClip(0.8,1500)"}}));

struct NameCase {
  int use_archives;
  const char* world_script;
};

class MissionNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(MissionNames, SetMissionNamesTheWorldScriptByTheArchivesFlagAndTheLoadScript) {
  CMission m;
  // The flag is set before SetMission because the script names are formed in that call.
  m.use_archives = GetParam().use_archives;
  m.SetMission(1, 5);
  EXPECT_EQ(m.world_script, GetParam().world_script);
  EXPECT_EQ(m.load_script, "support\\c1\\load_m05.kw");
  // The id is theatre * 100 + mission, here 1 * 100 + 5.
  EXPECT_EQ(m.GetMissionId(), 105);
  // A null name empties the world script and the load script with it, and leaves no old name
  // behind.
  m.SetWorldScript(nullptr);
  EXPECT_EQ(m.world_script, "");
  EXPECT_EQ(m.load_script, "");
}

INSTANTIATE_TEST_SUITE_P(Flag, MissionNames,
                         ::testing::Values(NameCase{1, "c1_m05_qbd.gs"}, NameCase{0, "c1_m05.gs"}));

TEST(MissionCheck, OnlyTheThreeTheatresTenMissionsIndexTheTable) {
  struct Case {
    int theatre, mission, index;
  };
  // The index is (theatre - 1) * 10 + mission - 1, so 2,1 gives 10 and 3,10 gives 29. Theatre 0
  // with mission 11 would work out to 0, a valid index, so each number has to be checked by itself
  // and not just the result.
  const Case cases[] = {{1, 1, 0},  {1, 10, 9},  {2, 1, 10},  {3, 10, 29}, {-1, -1, -1}, {2, -1, -1},
                        {-1, 5, -1}, {1, 99, -1}, {4, 1, -1}, {0, 11, -1}, {3, 11, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(MissionCheckIndex(c.theatre, c.mission), c.index) << c.theatre << "," << c.mission;
}

TEST_F(MissionOrder, TheLoadTakesTheMissionsCheckFunctionAndInstantActionHasNone) {
  StartLoaded();
  ASSERT_NE(g_mission.GetCheckFunction(), nullptr);
  // The function is there to be called as soon as the load is done, and with nothing achieved yet
  // it answers 0.
  EXPECT_EQ(g_mission.GetCheckFunction()(), 0);
  g_mission.End();
  // Mission 99 lies outside the table of ten missions per theatre, so the load leaves the check
  // function null.
  g_mission.SetMission(1, 99);
  StartLoaded();
  EXPECT_EQ(g_mission.GetCheckFunction(), nullptr);
}

TEST_F(MissionOrder, TheFlightStartsTheCountdownOnlyWhenTimeIsLeft) {
  StartLoaded();
  // The timer was cleared in SetUp and the recorded file read sets no limit, so no time is left to
  // count. The flight begins without a timer command and with the end delay at 3 seconds.
  g_mission.BeginFlight();
  EXPECT_EQ(rec::calls, (Calls{"SetScore(0)", "ResetDebriefValues(1)", "ResetValueTotals", "HudClearDebugLines",
                               "CWeather_Enable(1)"}));
  EXPECT_EQ(g_mission_timer.IsRunning(), 0);
  EXPECT_FLOAT_EQ(g_mission.GetEndDelay(), 3.0f);
  rec::calls.clear();
  // With 120 seconds left, the same call also starts the timer and sends HudTimerCommand(1) as its
  // last call.
  g_mission_timer.SetCountdown(120);
  g_mission.BeginFlight();
  EXPECT_EQ(rec::calls.back(), "HudTimerCommand(1)");
  EXPECT_EQ(g_mission_timer.IsRunning(), 1);
}

TEST_F(MissionOrder, AFinishedMissionPlaysItsSoundAndResumingMakesTheCountdownNoLoss) {
  StartLoaded();
  QSndSound* won = reinterpret_cast<QSndSound*>(&g_node_storage[3]);
  g_mission.mission_won_sound = won;
  g_mission.SetWon(1);
  // Finish marks the mission as ended, takes 3 seconds as the end delay and plays the won sound.
  // One tick of 1 second then leaves 2.
  g_mission.Finish(1, 3.0f);
  EXPECT_EQ(rec::calls, Calls{"qSndPlay(1)"});
  EXPECT_EQ(g_mission.IsEnded(), 1);
  g_mission.TickEndDelay(1.0f);
  EXPECT_FLOAT_EQ(g_mission.GetEndDelay(), 2.0f);
  rec::calls.clear();
  g_mission.SetWon(0);
  g_mission.Finish(1, 3.0f);  // lost, and no lost sound
  EXPECT_TRUE(rec::calls.empty());
  // Resuming clears the ended and lost marks. With no-loss set, a countdown that reaches 0 no
  // longer expires, so it cannot end the resumed flight.
  g_mission.ResumeAfterEnd();
  EXPECT_EQ(g_mission.IsEnded(), 0);
  EXPECT_EQ(g_mission.IsLost(), 0);
  EXPECT_EQ(g_mission_timer.no_loss, 1);
}

TEST_F(MissionOrder, TheMapKeyTogglesTheMapPageAndGivesThePreviousOneBack) {
  // The first key finds page 1, keeps it and switches to the map, which is page 3. The second key
  // finds the map page showing and goes back to the kept page 1.
  rec::queued["HudGetMfdPage"] = {1, kMfdMapPage};
  CMission::OnMissionKey(MISSION_CMD_MFD_MAP);
  CMission::OnMissionKey(MISSION_CMD_MFD_MAP);
  CMission::OnMissionKey(MISSION_CMD_OBJECTIVE_VIEW);
  EXPECT_EQ(rec::calls, (Calls{"HudGetMfdPage", "HudSetMfdPage(3)", "HudGetMfdPage", "HudSetMfdPage(1)",
                               "CycleObjectiveView"}));
  rec::calls.clear();
  CVehicle dead;
  // With a dead player vehicle the objective key does nothing, while with no player vehicle at
  // all, as above, it works.
  dead.state = VEHICLE_DEAD;
  g_player_vehicle = &dead;
  CMission::OnMissionKey(MISSION_CMD_OBJECTIVE_VIEW);
  EXPECT_TRUE(rec::calls.empty());
  g_player_vehicle = nullptr;
}

}  // namespace
