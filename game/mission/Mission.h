// The one mission object: which mission (theatre and number), the game
// options, and the fixed order in which a mission's world and content are
// loaded, restarted and unloaded across the rooms; its end flags, end delay
// and lives. Also the game interpreter and the mission-scoped per-frame
// updates, as the application and the flying frame call them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/mission/GameSetup.h"
#include "game/mission/Objectives.h"
#include "game/mission/PilotFile.h"

class CQInterp;
struct Animation;
struct Node;
struct QRdrNode;
struct QSndSound;

// The mission number of an instant-action sortie, in any theatre.
inline constexpr int kInstantActionMission = 99;

// The per-mission extra win/loss test: 1 lost, 2 won, 0 undecided.
using MissionCheckFunction = int (*)();
// One entry per mission of the three theatres: theatre x 10 + mission - 11.
inline constexpr int kMissionCheckCount = 30;
// The check table's index of a mission, or -1 for anything outside theatres
// 1..3 and missions 1..10 (instant action, a mission not chosen yet).
int MissionCheckIndex(int theatre, int mission);

// The commands the mission answers once its world is loaded.
enum : int { MISSION_CMD_MFD_MAP = 66, MISSION_CMD_OBJECTIVE_VIEW = 63 };
// The multi-function display's page that command 66 toggles.
inline constexpr int kMfdMapPage = 3;

class CMission {
 public:
  CMission();

  // The world script "c%1d_m%02d_qbd.gs" (archives) or "c%1d_m%02d.gs", the
  // load script "support\c%d\load_m%02d.kw", the id theatre x 100 + mission.
  void SetMission(int theatre_number, int mission_number);
  int SetMissionId(int id);
  int GetMissionId() const { return mission_id; }
  // 1 with both when loaded, else 0 with -1 and -1.
  int GetLoadedMission(int* theatre_out, int* mission_out) const;
  // Frame command 101: the world script by name (null: none), no load script.
  void SetWorldScript(const char* name);

  // The world and the mission load; with own_loading_screen the briefing
  // screen shows them and a key ends the wait after. 1, or 0 when the world
  // script made no "world1" or "camera1": reported, and nothing is left loaded.
  int Start(int own_loading_screen);
  // The world script run and its nodes bound. 1, or 0 as for Start.
  int InitWorld();
  void SetReaderPaths();
  int Load();
  // The network phases of the load, on the main thread around a load on the
  // loader's worker (whose thread makes no window or message-box call and
  // never receives): Begin asks for the host's settings and waits for them,
  // End starts the network game once the load is done. A Load without them
  // runs both itself. Both do nothing outside a network game.
  void BeginNetworkLoad();
  void EndNetworkLoad();
  // The same mission again without reloading the world.
  int Restart();
  // Each of these does nothing when nothing is loaded, so a second is harmless.
  int Unload();
  void End();
  int ShutdownWorld();
  void Reset();
  void ClearCounters();
  int ClearWorld();

  // The player's launch animation: the flight and the countdown start.
  void BeginFlight();
  void Finish(int ended_flag, float delay);
  void TickEndDelay(float seconds) { end_delay -= seconds; }
  float GetEndDelay() const { return end_delay; }
  // The debrief's continue after a lost mission: fly on, the countdown no-loss.
  void ResumeAfterEnd();
  void RestoreAnims();
  // Commands 63 and 66.
  static void OnMissionKey(int command);
  // After Load and Restart; it does nothing.
  void OnMissionLoaded(int theatre_number, int mission_index) const;
  MissionCheckFunction GetCheckFunction() const { return check_function; }

  int IsWon() const { return won; }
  int IsLost() const { return lost; }
  int IsEnded() const { return ended; }
  void SetWon(int flag) { won = flag; }
  void SetLost(int flag) { lost = flag; }

  // "objectives.qrd": 0 read, 1 file missing (reported, no objectives), -1
  // a value of the wrong type (reported; nothing of the file is kept). The
  // options record is reset and refilled and the countdown set either way.
  int ReadObjectives(const char* file);
  // The same on a tree already read (null: the file is missing); `file`
  // names it in reports.
  int ReadObjectivesTree(QRdrNode* root, const char* file);
  void FreeObjectives();
  // The objectives' WAKEUP_GENERATOR names checked against the loaded
  // generators: a missing one is reported and dropped.
  void ResolveObjectiveGenerators();
  // Every frame while the player lives: the countdown and the clock, the
  // objectives' timers, at most one completion, the decision. 1 when the
  // mission has ended, now or before.
  int UpdateObjectives();
  // The first objective of the list (indices, -1 ends it, at most six) that
  // is not completed, woken; its index, or -1.
  int WakeObjective(const int32_t* list);
  // To napping (2) or done (3).
  void SleepObjective(int index, ObjectiveState state);
  int CountVisibleObjectives() const;
  // The window camera's objective view: code (index, or index + 1000 to
  // show it again), direction 0, +1 or -1. The viewed index, or -1.
  int SelectObjectiveView(int code, int direction, Node* camera, int* placed, Vec3* position, Vec3* angles);
  void ViewCurrentObjective();
  void StopObjectiveView();
  // The console's: the objective's view node on, its INACTIVE nodes off.
  void ShowObjectiveNodes(int index);
  // After the end: the debrief road, called every frame until it changes state.
  void PlayDebrief();
  // The road's last step, also the end animation's: the after-action page
  // in a network game, else the debrief.
  static void ShowDebrief();

  // The pilot file: "SavedGames\NAME" (the directory made when the name is
  // set; empty for no name or one that cannot name a file). Save: 1, or 0
  // when the file could not be written (the old one stays). Load: 1 read or
  // no name; 0 unreadable, the results cleared. Delete: 0 for no name.
  std::string SaveDirectory();
  int SavePilot();
  int LoadPilot();
  int DeletePilot();
  // A won campaign mission into the results when it beats the stored one,
  // then saved. 0 for a mission outside the campaign's theatres (instant
  // action, no mission set), -1 when the save failed, else 1.
  int RecordResult();
  // The campaign list: the current mission is its last entry; the position
  // is its last one; the next entry selected (0 at the end); the console's
  // jump, which selects the next entry too.
  int IsLastListedMission() const;
  int AtLastListEntry() const;
  int SelectNextMission();
  int JumpToMission(int n);
  // The next entry loaded on a fresh world: 1, or 0 when there is none.
  int LoadNextMission();
  // The debrief's next mission (next set, after a win) or a chosen mission
  // of the loaded theatre, loaded on the world as it is: 1, or 0 refused.
  int Continue(int next, int mission_number);

  PilotStatus pilot_status;

  CGameSetup game_setup;
  // What "objectives.qrd" sets.
  int32_t player_lives = 0;
  std::vector<std::string> restore_anims;
  QSndSound* mission_won_sound = nullptr;
  QSndSound* mission_lost_sound = nullptr;
  QSndSound* debrief_sound = nullptr;
  Animation* end_anim = nullptr;  // the running win or loss animation's activation
  float mission_clock = 0;
  MissionCheckFunction check_function = nullptr;
  // Compiled reader archives and animations; frame command 40107 toggles it.
  int32_t use_archives = 1;
  int32_t loaded = 0;
  // The network phases that BeginNetworkLoad took on: End starts the game.
  int32_t net_begun = 0, net_start_due = 0;
  // The world script has run and its scene is not yet shut down.
  int32_t world_loaded = 0;
  int32_t theatre = -1;
  int32_t mission = -1;
  int32_t mission_id = 0;
  std::string world_script;
  std::string load_script;
  std::string reader_path;
  Node* world = nullptr;
  Node* camera = nullptr;   // "camera1", the main camera
  Node* camera2 = nullptr;
  float end_delay = 0;
  int32_t objective_count = 0;
  CObjective objectives[kObjectiveSlots];
  MissionFileValues file_values;
  // Objectives won, shown on the debrief.
  int32_t primary_done = 0;
  int32_t secondary_done = 0;
  // The debrief's title message (16405 failed, 16406 complete); 0 none.
  int32_t mission_title = 0;
  int32_t viewed_objective = -1;
  Animation* view_animation = nullptr;  // the running view animation
  int32_t view_animation_index = -1;     // the objective it shows
  int32_t ended = 0;
  int32_t won = 0;
  int32_t lost = 0;
  // The MFD page command 66 gives back.
  int32_t previous_mfd_page = 0;

 private:
  // The briefing's script finished, then a key.
  void FinishLoadingScreen();
  void ShowLives();
  void SetupMap();
  void RaiseNearClips();
  int WakeOne(int index);
  void StopViewAnimationOf(int index);
  void CompleteObjective(int index);
  void TickObjectiveTimers(float dt);
  bool RefreshView(CObjective& objective);
  void Decide();
  // After the end: the objectives that decided stop being primary.
  void ReleasePrimaries();
};

extern CMission g_mission;

// The game's script interpreter: the compiled-script archive "interp.qbd"
// on the search path ".;qbd", then the text files.
CQInterp& GameInterp();

void UpdateEnemyGenerators();
class CReinforcements {
 public:
  static void Setup();
  static void Update();
  static void Free();
};
// The voices' clock advances by the frame time.
void AdvanceVoiceClock(float seconds);
