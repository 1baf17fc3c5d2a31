// No front-end screens, movies or dialogs yet: loading shows nothing, the
// movies play nothing, and without a main menu to go to the program ends as
// when its window closes. The About box is the layer's message box.
#include "game/frontend/Frontend.h"
#include "platform/plat_window.h"

void BriefingSetProgress(float) {}
void BriefingSetLabel(const char*) {}
void BriefingStart(int, int) {}
void BriefingGo() {}
void BriefingStop(int) {}
void CreateNewGameScreen() {}
void CreateFrontEndScreens() {}
void DestroyFrontEndScreens() {}
void ShowMultiplayerScreen() {}

void GoToMainMenu(int) {
  if (PlatWindow* main = platMainWindow()) platPostMessage(main, PLAT_WM_CLOSE, 0, 0);
}

int CQFmvPlayer::Play(const char*, const char*) { return 1; }

int CAboutDialog::DoModal() {
  platMessageBox("About Vantir: Ember Gate", "VANTIR: Ember Gate Demo", PLAT_MB_OK);
  return PLAT_IDOK;
}

int CInputNameDialog::DoModal() { return 2; }
