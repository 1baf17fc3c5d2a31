// The game's application object and frame, reduced to the shell's needs.
#include "game/Vantir2App.h"

#include <cstdio>
#include <cstdlib>

#include "app/CQSaveRegistry.h"
#include "app/qAppSettings.h"
#include "game/DemoWorld.h"
#include "platform/plat_window.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qDEClient/qDEClient.h"
#include "qEffect/qEffActivation.h"
#include "qError/qError.h"
#include "qModel/kModel.h"
#include "qReader/qRdr.h"
#include "qRender/qRender.h"
#include "qSound/qSound.h"
#include "qUtil/qLoc.h"
#include "qUtil/qUtlMemory.h"
#include "qUtil/qUtlRunning.h"
#include "qUtil/qUtlTimer.h"
#include "qVideo/qVideo.h"

int CDemoIntroState::Enter() {
  // Without sound the introduction still runs.
  if (qSndLoadConfig(qutl_main_window, "sounds.qrd")) qSndLoadSet("MENU");
  // Without a video mode there is nothing to show the world in.
  if (qVidGetRenderWidth() <= 0) return 1;
  if (!kwIsInitialized()) kwNodeArrayInit();
  kModModel3DPoolInit();
  DemoWorldOpenRenderer();
  world_ready = DemoWorldBuild(&world) == 0;
  std::printf("Demo world on the %s path: %s\n", qVidHardwareMode ? "Direct3D" : "software",
              world_ready ? "built" : "FAILED");
  std::fflush(stdout);
  return 1;
}

int CDemoIntroState::Tick() {
  qUtlTimerUpdate();
  if (!world_ready) return 0;
  DemoWorldFly(world, qutl_total_time);
  kwListRunFrame();
  DemoWorldDraw(world);
  DemoWorldPresent();
  return 0;
}

Vantir2Frame::Vantir2Frame() : CQGameFrame("kelvo") {
  if (!Create(GetTitle().c_str(), 640, 480)) return;
  qErrInit(GetSafeHwnd(), 0, "vantir.err");
  qutl_main_window = GetSafeHwnd();
}

void Vantir2Frame::OnCommand(int id) {
  if (id == VANTIR_CMD_NEW_GAME && app) static_cast<Vantir2App*>(app)->StartGame();
}

// Until the front end has its own keys, Escape leaves the (full-screen) program.
int64_t Vantir2Frame::WindowProc(uint32_t message, int64_t wparam, int64_t lparam) {
  constexpr int64_t kKeyEscape = 41;  // USB HID usage
  if (message == PLAT_WM_KEYDOWN && wparam == kKeyEscape) {
    OnClose();
    return 0;
  }
  return CQGameFrame::WindowProc(message, wparam, lparam);
}

Vantir2App::Vantir2App() { initial_state = &demo_intro_state; }

int Vantir2App::InitInstance() {
  // The program's texts are in the library: without it the program ends
  // (the loader says why).
  if (!QLocLoadLibrary("Messages.dll")) return 0;
  qUtlSetOutOfMemoryHandler(OnOutOfMemory);
  // Saved games hold the animations only: activations are neither recorded
  // nor reported, and the terrain features and the scene keep no chunks.
  qAppCreateSaveRegistry();
  qEffSetSaveEnabled(1);
  qEffSetRecordActivations(0);
  qEffSetReportActivations(0);
  qDecSetSaveEnabled(0);
  kwSetSaveEnable(0);
  if (!CQGameApp::InitInstance()) {
    std::fprintf(stderr, "kelvo: cannot open the main window\n");
    return 0;
  }
  platPostMessage(GetFrame()->GetSafeHwnd(), PLAT_WM_COMMAND, VANTIR_CMD_NEW_GAME, 0);
  return 1;
}

int Vantir2App::ExitInstance() {
  if (engine_running) {
    engine_running = false;
    ShutdownEngine();
  }
  qAppFreeSaveRegistry();
  return CQGameApp::ExitInstance();
}

int Vantir2App::InitEngine(PlatWindow* window) {
  if (!CQGameApp::InitEngine(window)) return 0;
  // The base reader archive: every record file the states read comes from it.
  qRdrOpenArchive("qbd\\qrdr.qbd", 1);
  RegisterVideoSettings();
  if (OpenGameVideo(window) != 0) {
    platMessageBox("Video Error:", "Failed to initalize video device", PLAT_MB_ICONERROR);
    return 0;
  }
  engine_running = true;
  return 1;
}

namespace {
int settingOr(const char* name, int fallback) {
  QSetting* s = qAppFindSetting(name);
  return s && s->kind == QSETTING_INT ? s->value.i : fallback;
}
}  // namespace

void RegisterVideoSettings() {
  if (qAppFindSetting("VMode")) return;
  qAppInitSettings("Quellmarch", "VantirEmberGateDemo", "0.169");
  qAppAddSetting("D3DFlag", QSETTING_INT, 4, QSETTING_USER)->value.i = 0;
  qAppAddSetting("VMode", QSETTING_INT, 4, QSETTING_USER)->value.i = QVID_640x480x16;
  qAppLoadSettings();
}

int OpenGameVideo(PlatWindow* window) {
  // The game forces full screen at every start, whatever the registry held.
  int r = qVidOpen(window, settingOr("D3DFlag", 0), 1, settingOr("VMode", QVID_640x480x16));
  if (r != 0 && r != QVID_ERR_ALREADY_OPEN) {
    std::printf("Error opening video... ABORTING RUN\n");
    std::fflush(stdout);
    return r;
  }
  // Both pages of a flipping chain start black.
  int old = qVidSetClearEnable(1);
  qVidClearRender(nullptr);
  qVidClearBack(nullptr);
  qVidPresent(nullptr, nullptr, 1, 1);
  qVidClearBack(nullptr);
  qVidPresent(nullptr, nullptr, 1, 1);
  qVidSetClearEnable(old);
  return 0;
}

void Vantir2App::OnOutOfMemory() {
  qVidFlipToGDI();
  platBeep();
  platMessageBox(Vantir2Message(128), Vantir2Message(129), PLAT_MB_ICONERROR);
  std::exit(1);
}

// The message library's text, or the library's English text when it is
// missing: the out-of-memory box must say something.
const char* Vantir2Message(int id) {
  const char* text = QLocMessage(id);
  if (text && *text) return text;
  switch (id) {
    case 128: return "Memory Error";
    case 129: return "Fatal out-of-memory error, Freeing some disk space may help";
    default: return "";
  }
}
