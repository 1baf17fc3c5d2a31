// The state in which a mission is flown: its enter loads the mission behind
// the loading screen, its tick runs one flying frame per pass of the main
// loop, and it pauses the game's sounds while a page lies on top of it.
#pragma once
#include <cstdint>

#include "app/shell/CQGameState.h"

struct QSndSnapshot;
struct QVidRect;
struct ViewRect;
class CQInterpConsole;

// RunFrame's results.
enum { FRAME_GO_ON = 0, FRAME_MISSION_ENDED = 1, FRAME_ESCAPE = 3 };

class CInGameState : public CQGameState {
 public:
  // A quit while a page lies over the flight leaves the state suspended,
  // its sounds' snapshot still held.
  ~CInGameState() override { FreePausedSounds(); }
  void OnActivate(int active) override;
  int Enter() override;
  int Tick() override;
  // The flight times itself by its frame timer (and the present's wait for
  // the display in a window); headless it runs as fast as it can.
  int PacedByDisplay() override { return 0; }
  void Exit() override;
  void Suspend(int) override;
  void Resume(int) override;

  int RunFrame();
  void PauseSounds();
  void ResumeSounds();
  void FreePausedSounds();

  ViewRect* display = nullptr;
  ViewRect* window = nullptr;
  ViewRect* render = nullptr;
  float flight_seconds = 0;
  // The flying frames since `Enter`: the rate at the quit is the flight's,
  // not that of the pages shown over it.
  uint32_t flight_frames = 0;
  QSndSnapshot* paused_sounds = nullptr;
  CQInterpConsole* console = nullptr;
  int32_t active = 0;

  // Opens the interpreter console on the game interpreter, or closes it.
  void ToggleConsole();

 private:
  void FetchRects();
  // The mission's load, which the briefing shows: 1 when it loaded.
  static int LoadMission(void* self);
};

// A settings rectangle as the video layer's.
QVidRect vidRect(const ViewRect* r);
// The splash image "vantir2d" over the back buffer, presented; the text is
// not used.
void ShowSplashBackground(const char* text);
// The cockpit subtree over the 3D view (the virtual cockpit's pass).
void DrawCockpitWindow(const ViewRect* window, const ViewRect* render);
