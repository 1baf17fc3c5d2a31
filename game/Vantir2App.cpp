// The game's application object and frame, reduced to the shell's needs.
#include "game/Vantir2App.h"

#include <cstdlib>

#include "app/qAppSeams.h"
#include "qError/qError.h"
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
  qUtlSetOutOfMemoryHandler(OnOutOfMemory);
  if (!CQGameApp::InitInstance()) return 0;
  platPostMessage(GetFrame()->GetSafeHwnd(), PLAT_WM_COMMAND, VANTIR_CMD_NEW_GAME, 0);
  return 1;
}

void Vantir2App::OnOutOfMemory() {
  qVidFlipToGDI();
  platBeep();
  platMessageBox(Vantir2Message(128), Vantir2Message(129), PLAT_MB_ICONERROR);
  std::exit(1);
}

// Until the message library is loaded by the game, the texts of
// data/messages/app.msg.
const char* Vantir2Message(int id) {
  switch (id) {
    case 128: return "Out of Memory";
    case 129: return "The program has run out of memory and must close. Closing other programs may help.";
    default: return "";
  }
}
