// The one mission object, the game interpreter and the mission-scoped
// per-frame updates, as the application and the flying frame call them.
#pragma once
#include <cstdint>

class CQInterp;

class CMission {
 public:
  // theatre x 100 + mission; 99 is instant action.
  int Id() const { return theatre * 100 + number; }
  void Select(int theatre_number, int mission_number) {
    theatre = theatre_number;
    number = mission_number;
  }
  // The world and the mission load; own_loading_screen 0 when the caller
  // shows the loading screen. 0, or -1 when the world cannot be loaded.
  int Start(int own_loading_screen);
  // The mission's end: its content freed. Safe to repeat.
  void End();
  int HasEnded() const { return ended; }
  // While the player lives after the end: the end delay counts down.
  void TickEndDelay(float seconds);
  void UpdateObjectives();
  // After the end: the debrief road, called every frame until it changes state.
  void PlayDebrief();

  int32_t theatre = 0;
  int32_t number = 0;
  int32_t ended = 0;
  int32_t loaded = 0;
  // Frame command 40107: the engine start opens "qbd\qrdr.qbd" itself.
  int32_t use_archives = 0;
};

extern CMission g_mission;

// The game's script interpreter ("support\init_kq.kw", the console).
CQInterp& GameInterp();

void UpdateEnemyGenerators();
class CReinforcements {
 public:
  static void Update();
};
// The voices' clock advances by the frame time.
void AdvanceVoiceClock(float seconds);
