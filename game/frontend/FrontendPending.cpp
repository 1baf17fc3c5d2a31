// No briefing screen, movies or dialogs yet: loading shows nothing and the
// movies play nothing. The About box is the layer's message box.
#include "game/frontend/Frontend.h"
#include "platform/plat_window.h"

void BriefingSetProgress(float) {}
void BriefingSetLabel(const char*) {}
void BriefingStart(int, int) {}
void BriefingGo() {}
void BriefingStop(int) {}
void ShowMultiplayerScreen() {}

int CQFmvPlayer::Play(const char*, const char*) { return 1; }

int CAboutDialog::DoModal() {
  platMessageBox("About Vantir: Ember Gate", "VANTIR: Ember Gate Demo", PLAT_MB_OK);
  return PLAT_IDOK;
}

int CInputNameDialog::DoModal() { return 2; }
