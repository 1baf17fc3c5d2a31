// No dialogs yet. The About box is the layer's message box.
#include "game/frontend/Frontend.h"
#include "platform/plat_window.h"

void ShowMultiplayerScreen() {}

void PushHighScoreState() {}

int CAboutDialog::DoModal() {
  platMessageBox("About Vantir: Ember Gate", "VANTIR: Ember Gate Demo", PLAT_MB_OK);
  return PLAT_IDOK;
}

int CInputNameDialog::DoModal() { return 2; }
