// No movies or dialogs yet: the movies play nothing. The About box is the
// layer's message box.
#include "game/frontend/Frontend.h"
#include "platform/plat_window.h"

void ShowMultiplayerScreen() {}

int CQFmvPlayer::Play(const char*, const char*) { return 1; }

int CAboutDialog::DoModal() {
  platMessageBox("About Vantir: Ember Gate", "VANTIR: Ember Gate Demo", PLAT_MB_OK);
  return PLAT_IDOK;
}

int CInputNameDialog::DoModal() { return 2; }
