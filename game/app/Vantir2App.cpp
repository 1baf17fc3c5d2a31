// The game's application object and frame: the start-up, the engine's start
// and shutdown, and the program's exit.
#include "game/app/Vantir2App.h"

#include <cstdio>
#include <cstdlib>

#include "game/app/DebugCommands.h"
#include "game/app/RepeatableRun.h"
#include "game/app/Vantir2Calls.h"
#include "game/frontend/Briefing.h"
#include "game/frontend/Debrief.h"
#include "game/frontend/Frontend.h"
#include "game/frontend/FrontendScreens.h"
#include "game/frontend/Loadout.h"
#include "game/mission/Mission.h"
#include "game/mission/MissionCalls.h"
#include "game/mission/ScriptCommands.h"
#include "game/mission/Voices.h"
#include "game/settings/Settings.h"
#include "platform/plat_instance.h"
#include "platform/plat_window.h"
#include "qError/qError.h"
#include "qNetwork/qNetwork.h"
#include "qUtil/qLoc.h"
#include "qUtil/qUtlMemory.h"
#include "qUtil/qUtlRunning.h"
#include "qVideo/qVideo.h"

namespace {

Vantir2Calls& C = vantir2_calls;
Vantir2App* g_app = nullptr;

}  // namespace

Vantir2App* TheApp() { return g_app; }

const char* GetVersionString() {
  static char text[16];
  std::snprintf(text, sizeof text, "%.3f", 0.169);
  return text;
}

Vantir2App::Vantir2App() {
  g_app = this;
  SetFastStart(0);
  initial_state = &demo_intro_state;
  // Until the main menu chooses, a fast start flies the first demo mission.
  g_mission.SetMission(1, 1);
  g_frontend.app = this;
  g_frontend.mission_start = &fast_start_state;
  g_frontend.in_game = &in_game_state;
  g_frontend.quit = &quit_state;
  g_frontend.free_paused_sounds = [] {
    if (Vantir2App* app = TheApp()) app->in_game_state.FreePausedSounds();
  };
  // The briefing's frames run on the program's clock, and the mission's
  // load reports its steps to the briefing.
  g_briefing_host.frame_time = [] { return vantir2_calls.qUtlTimerUpdate(); };
  // While the mission loads the network's messages are taken between frames
  // on the main thread (the settings' requests, the slot tables).
  g_briefing_host.net_receive = [] { qNetReceive(-1); };
}

Vantir2App::~Vantir2App() {
  if (g_frontend.app == this) g_frontend = FrontendLinks();
  platInstanceLockRelease(instance_lock_);
  if (g_app == this) g_app = nullptr;
}

void Vantir2App::AfterPass() { RepeatableRunAfterPass(); }

void Vantir2App::SetFastStart(int flag) {
  initial_state = flag ? static_cast<CQGameState*>(&fast_start_state) : &startup_state;
}

int Vantir2App::ActivatePreviousInstance() {
  bool elsewhere = false;
  PlatInstanceLock* lock = platInstanceLockTake(kVantir2LockName, &elsewhere);
  if (!lock) {
    std::fprintf(stderr, "kelvo: the game is already running (%s is locked); this copy ends\n",
                 platInstanceLockPathFor(kVantir2LockName).c_str());
    return 0;
  }
  platInstanceLockRelease(instance_lock_);
  instance_lock_ = lock;
  return 1;
}

int Vantir2App::InitInstance() {
  if (!C.ActivatePreviousInstance()) return 0;
  class_registered = 1;
  C.SetScreenSaverRunning(true);
  if (!C.QLocLoadLibrary("Messages.dll")) {
    std::fprintf(stderr, "kelvo: the message library Messages.dll is missing or unreadable\n");
    return 0;
  }
  qUtlSetOutOfMemoryHandler(OnOutOfMemory);
  C.qAppInitSettings("Quellmarch", "VantirEmberGateDemo", GetVersionString());
  C.qInCreateCommandMap(600);
  // Saved games hold the animations only.
  C.qAppCreateSaveRegistry();
  C.qEffSetSaveEnabled(1);
  C.qEffSetRecordActivations(0);
  C.qEffSetReportActivations(0);
  C.qDecSetSaveEnabled(0);
  C.kwSetSaveEnable(0);
  C.qListPoolInit(512);
  C.qUtlPathListAdd("qbd");
  C.qRdrInit("..\\data\\common\\qrdr");
  if (!C.LoadSettings()) {
    C.qRdrOpenArchive("qbd\\qrdr.qbd", 1);
    if (!C.LoadSettings()) {
      C.MessageBox(Vantir2Message(2), "Database is corrupted. Re-installation may be necessary", PLAT_MB_OK);
      std::fprintf(stderr, "kelvo: the settings' database detail.qrd is in neither the reader path nor qbd\\qrdr.qbd\n");
      return 0;
    }
  }
  settings_loaded = 1;
  // The full HUD and full screen are on at every start, whatever was stored.
  C.SetHUDFlag(1);
  C.SetFullScreen(1);
  C.SetVideoMode(GetChosenVideoMode());
  if (!C.CQGameApp_InitInstance(this)) {
    std::fprintf(stderr, "kelvo: cannot open the main window\n");
    return 0;
  }
  // With the logs open, which hold what the settings' load said too.
  C.ReportDamagedPilots();
  if (auto* frame = static_cast<Vantir2Frame*>(GetFrame())) RunStartCommands(frame);
  return 1;
}

// The options' commands as the menu would issue them; the start waits for
// the run loop, so that the splash shows first.
void Vantir2App::RunStartCommands(Vantir2Frame* frame) {
  for (const StartCommand& c : options.commands) {
    // A game file gone since the command line was read starts nothing.
    if (c.id == CMD_OPEN) {
      if (!frame->OnOpen(options.world)) return;
      continue;
    }
    const int now = c.id == CMD_JOYSTICK ? GetJoystick() != 0 : c.id == CMD_FULL_HUD ? GetHUDFlag() != 0 : -1;
    if (c.want < 0 || c.want != now) frame->Vantir2Commands::OnCommand(c.id);
  }
  if (options.instant_action_theatre) g_mission.SetMission(options.instant_action_theatre, kInstantActionMission);
  if (options.start) platPostMessage(frame->GetSafeHwnd(), PLAT_WM_COMMAND, options.start, 0);
  if (options.menu) frame->OpenMenu();
}

int Vantir2App::StartGame() {
  CQGameFrame* frame = GetFrame();
  if (InitEngine(frame ? frame->GetSafeHwnd() : nullptr)) EnterInitialState();
  else ShutdownEngine();
  return 1;
}

int Vantir2App::InitEngine(PlatWindow* window) {
  C.qUtlPathListAdd("qbd");
  if (C.FileExists("support\\init_kq.kw")) C.RunInitScript("support\\init_kq.kw");
  C.qRdrInit("..\\data\\common\\qrdr");
  if (g_mission.use_archives) C.qRdrOpenArchive("qbd\\qrdr.qbd", 1);
  C.CQGameApp_InitEngine(this, window);
  engine_running = 1;
  static_cast<CGameInterp&>(GameInterp()).debug_commands = options.debug_commands;
  std::printf("turret:    %s\n", C.ResetTurrets() == 0 ? "PASSED" : "FAILED");
  std::printf("dshell(void): STARTING\n");
  std::fflush(stdout);
  if (C.OpenGameVideo(window) != 0) {
    C.MessageBox("Video Error:", "Failed to initalize video device", PLAT_MB_ICONERROR);
    return 0;
  }
  C.qImgInit("fonts.qrd", 1);
  C.qInInit(window, instance);
  C.SetJoystick(GetJoystick());
  const ViewRect* display = GetDisplay();
  C.qInMouseSetArea(display->width, display->height);
  C.kwNodeArrayInit();
  C.qImgReset(1);
  C.kModModel3DPoolInit();
  C.qUtlSetRunning(1);
  return 2;
}

// Each step may run twice (a failed start, then the exit): every one of
// them does nothing the second time.
void Vantir2App::ShutdownEngine() {
  engine_running = 0;
  C.FreeVehicles();
  C.CMission_End();
  if (GetCDAudio()) C.qSndCdStop();
  C.FreeTurrets();
  C.qDecShutdown();
  C.qRdrShutdown();
  C.CQGameApp_ShutdownEngine(this);
  C.ResetInterp();
  C.qRdrCloseArchives(1);
  C.qUtlSetRunning(0);
}

int Vantir2App::ExitInstance() {
  // The states on the stack leave, top first (the in-game state reports its
  // frame rate), then an engine that still runs stops.
  while (top_index >= 0) {
    CQGameState* state = stack[top_index];
    stack[top_index--] = nullptr;
    state->Exit();
  }
  if (engine_running) ShutdownEngine();
  if (class_registered) {
    class_registered = 0;
    // Only settings that were read are written back.
    if (settings_loaded) C.SaveSettings();
    settings_loaded = 0;
    C.qAppFreeSettings();
    C.qRdrShutdown();
    C.qListPoolFree();
    C.qAppFreeSaveRegistry();
    C.QLocFreeLibrary();
    C.qInDestroyCommandMap();
  }
  C.SetScreenSaverRunning(false);
  return CQGameApp::ExitInstance();
}

int OpenGameVideo(PlatWindow* window) {
  int r = C.qVidOpen(window, GetD3DFlag(), GetFullScreen(), GetVMode());
  if (r != 0 && r != QVID_ERR_ALREADY_OPEN) {
    std::printf("Error opening video... ABORTING RUN\n");
    std::fflush(stdout);
    return r;
  }
  C.PrepareVideoMode();
  return 0;
}

void Vantir2App::OnOutOfMemory() {
  // Standard error first: the message box may itself need memory.
  std::fprintf(stderr, "%s: %s\n", Vantir2Message(128), Vantir2Message(129));
  std::fflush(stderr);
  qVidFlipToGDI();
  platBeep();
  platMessageBox(Vantir2Message(128), Vantir2Message(129), PLAT_MB_ICONERROR);
  std::exit(1);
}

// The library's text; the out-of-memory box's own English when the library
// lacks it, and "" for any other missing message.
const char* Vantir2Message(int id) {
  const char* text = QLocMessage(id);
  if (text && *text) return text;
  switch (id) {
    case 128: return "Memory Error";
    case 129: return "Fatal out-of-memory error, Freeing some disk space may help";
    default: return "";
  }
}
