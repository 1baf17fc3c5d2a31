// No briefing screen or dialogs yet: loading shows nothing. The About box is
// the layer's message box.
#include "game/frontend/Frontend.h"
#include "platform/plat_window.h"

void BriefingSetProgress(float) {}
void BriefingSetLabel(const char*) {}
void BriefingStart(int, int) {}
void BriefingGo() {}
void BriefingStop(int) {}
void ShowMultiplayerScreen() {}

int CAboutDialog::DoModal() {
  platMessageBox("About Vantir: Ember Gate", "VANTIR: Ember Gate Demo", PLAT_MB_OK);
  return PLAT_IDOK;
}

int CInputNameDialog::DoModal() { return 2; }
