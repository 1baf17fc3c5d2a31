// The game's application and frame: as much as the shell needs to run until
// the game's own start-up arrives. The frame's "New Game" command starts the
// engine; the program queues it itself once the frame is up.
#pragma once
#include "app/shell/CQGameApp.h"
#include "app/shell/CQGameFrame.h"
#include "game/DemoWorld.h"

enum { VANTIR_CMD_NEW_GAME = 104 };

// The state the engine enters when it starts: it reads "sounds.qrd", loads
// the menu's sound set and, with a video mode open, builds the demo world
// and flies its camera along the world's fixed path every pass.
class CDemoIntroState : public CQGameState {
 public:
  int Enter() override;
  int Tick() override;

  DemoWorld world;
  bool world_ready = false;
};

class Vantir2Frame : public CQGameFrame {
 public:
  Vantir2Frame();
  std::string GetTitle() const override { return "Vantir II: Ember Gate"; }
  void OnCommand(int id) override;
  int64_t WindowProc(uint32_t message, int64_t wparam, int64_t lparam) override;
};

class Vantir2App : public CQGameApp {
 public:
  Vantir2App();
  int InitInstance() override;
  // The engine's start, then the one video open; 0 when the video cannot open.
  int InitEngine(PlatWindow* window) override;
  CQGameFrame* CreateMainFrame() override { return new Vantir2Frame; }
  void OnIdleWait(int) override {}
  // The frame's "New Game".
  int StartGame() {
    StartEngine();
    return 1;
  }
  // The end of the program: until the front end has its quit state, a
  // program that ends with the engine running shuts it down here.
  int ExitInstance() override;
  // The fatal allocation-failure handler: a box with messages 128 and 129,
  // then exit code 1.
  [[noreturn]] static void OnOutOfMemory();

  CDemoIntroState demo_intro_state;
  bool engine_running = false;  // InitEngine succeeded and nothing shut it down since
};

// Until the game registers its settings: "D3DFlag" (0 software, 1 Direct3D)
// and "VMode" (5, 640 x 480) in the user's hive of the registry, loaded
// from it when both hives' keys exist.
void RegisterVideoSettings();

// Opens the video layer with the D3DFlag, FullScreen and VMode settings and
// starts both pages black; 0, or the open's failure.
int OpenGameVideo(PlatWindow* window);

// The text of a message of the out-of-memory box (128 the caption, 129 the text).
const char* Vantir2Message(int id);
