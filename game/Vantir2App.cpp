// The game's application object and frame, reduced to the shell's needs.
#include "game/Vantir2App.h"

#include <cstdio>
#include <cstdlib>

#include "app/qAppSeams.h"
#include "qError/qError.h"
#include "qUtil/qLoc.h"
#include "qUtil/qUtlMemory.h"
#include "qUtil/qUtlRunning.h"
#include "qUtil/qUtlTimer.h"

int CDemoIntroState::Tick() {
  qUtlTimerUpdate();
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

Vantir2App::Vantir2App() { initial_state = &demo_intro_state; }

int Vantir2App::InitInstance() {
  // The program's texts are in the library: without it the program ends
  // (the loader says why).
  if (!QLocLoadLibrary("Messages.dll")) return 0;
  qUtlSetOutOfMemoryHandler(OnOutOfMemory);
  if (!CQGameApp::InitInstance()) {
    std::fprintf(stderr, "kelvo: cannot open the main window\n");
    return 0;
  }
  platPostMessage(GetFrame()->GetSafeHwnd(), PLAT_WM_COMMAND, VANTIR_CMD_NEW_GAME, 0);
  return 1;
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
